#include <map>
#include <optional>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/LeituraEmBloco.h"
#include "forms/copiador/PeriodoMovimento.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/financeiro/CaixaLancamento.h"
#include "forms/financeiro/MovimentoCaixa.h"
#include "forms/vendas/VendasPeriodoPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

const char* const kLancamento = "EMPRESA,DATA,CODIGO,VALOR_DH,VALOR_CH,HISTORICO,COMPLEMENTO1,COMPLEMENTO2,ORIGEM,"
                                "DOCUMENTO,USUARIO,AMORTIZACAO,EMPRESA_CCUSTO,CODIGO_CCUSTO,CAIXA,EMPRESA_APL,"
                                "CODIGO_APL,ID_MOV_CCUSTO,ID_TRANSFERENCIA,ID_INTEGRACAO_CTB,CONTA_CTB,DATA_DIGITACAO";
const char* const kChave = "EMPRESA = :EMPRESA AND DATA = :DATA AND CODIGO = :CODIGO AND CAIXA  = :CAIXA ";

std::optional<std::string> nulo(const std::string& coluna) {
    for (const char* c : {"EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL", "ID_MOV_CCUSTO",
                          "ID_TRANSFERENCIA", "ID_INTEGRACAO_CTB", "CONTA_CTB"})
        if (coluna == c) return "NULL";
    return std::nullopt;
}

const char* const kLigacao = "EMPRESA,DATA,CODIGO,CAIXA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,VALOR";
const char* const kChaveVinculada = "EMPRESA = :EMPRESA AND DATA = :DATA AND CODIGO = :CODIGO AND CAIXA = :CAIXA ";
// What an entry reads as: the columns the copy writes from the official one, its company aside.
const char* const kComparadas = "DATA,CODIGO,CAIXA,VALOR_DH,VALOR_CH,HISTORICO,COMPLEMENTO1,COMPLEMENTO2,ORIGEM,"
                                "DOCUMENTO,USUARIO,AMORTIZACAO,DATA_DIGITACAO";
using Leitura = std::vector<std::string>;

Leitura leitura(db::Query& q) {
    Leitura l;
    std::size_t b = 0;
    const std::string lista = kComparadas;
    for (std::size_t e; b <= lista.size(); b = e + 1) {
        e = lista.find(',', b);
        if (e == std::string::npos) e = lista.size();
        l.push_back(Literal(q.FieldByName(lista.substr(b, e - b)).value()));
    }
    return l;
}

// An entry's key in the destination, in the order the cash-book texts name it.
Chave chaveDe(const std::string& empresa, const db::Value& data, const db::Value& codigo, const db::Value& caixa) {
    return {{"EMPRESA", db::Value(empresa)}, {"DATA", data}, {"CODIGO", codigo}, {"CAIXA", caixa}};
}
bool mesmaChave(const Chave& a, const Chave& b) { return CondicaoDaChave(a) == CondicaoDaChave(b); }

const std::vector<std::string> kSelecao{
    "SELECT  * FROM dba.TBCXALANCTO ",
    "where EMPRESA = :EMPRESA AND (DATE(TBCXALANCTO.DATA)  >= :DtIni AND DATE(TBCXALANCTO.DATA) <= :DtFim) ",
    "ORDER BY DATA, CAIXA, CODIGO"};

// What the rows of a period hold on both sides, read in a few statements before the first row, so an
// entry copied before with every link it has is known without a statement of its own. Anything the
// sets cannot vouch for goes the way of one row, which asks the databases.
class CaixaDoPeriodo {
public:
    void carrega(ContextoCopia& ctx, db::Query& oficial, db::Query& destino, const std::string& empresa,
                 const std::string& empresaDestino) {
        const auto [inicio, fim] = vendas::Periodo(ctx.ajustes);
        const auto noPeriodo = [&](const std::string& coluna) {
            return "DATE(" + coluna + ") >= " + Literal(inicio) + " AND DATE(" + coluna + ") <= " + Literal(fim);
        };
        ctx.probe(false);
        // Each official entry with the number of its links, counted by the engine: the links read below
        // must be all of them.
        contagem_.carrega(oficial,
                          {"SELECT X.DATA, X.CODIGO, X.CAIXA, (SELECT COUNT(*) FROM dba.TBCXALANCTO_LIG_REC L WHERE "
                           "L.EMPRESA = X.EMPRESA AND L.DATA = X.DATA AND L.CODIGO = X.CODIGO AND L.CAIXA = X.CAIXA), " +
                               comparadas("X.") + " FROM dba.TBCXALANCTO X",
                           "WHERE X.EMPRESA = " + LiteralTexto(empresa) + " AND " + noPeriodo("X.DATA")},
                          3, false, [](ConjuntoDoDestino::Linha& l) {
                              l = {l[0], db::Value(juntas(leituraDe(ConjuntoDoDestino::Linha(l.begin() + 1, l.end()))))};
                          });
        ligacoesOficiais_.carrega(oficial,
                                  {"SELECT DATA, CODIGO, CAIXA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATE(DATA_PAGAMENTO) "
                                   "FROM dba.TBCXALANCTO_LIG_REC",
                                   "WHERE EMPRESA = " + LiteralTexto(empresa) + " AND " + noPeriodo("DATA")},
                                  7);
        ctx.probe(true);
        lancamentos_.carrega(destino,
                             {std::string("SELECT DATA, CODIGO, CAIXA, ") + kComparadas + " FROM dba.TBCXALANCTO",
                              "WHERE EMPRESA = " + LiteralTexto(empresaDestino) + " AND " + noPeriodo("DATA")},
                             3, false, [](ConjuntoDoDestino::Linha& l) { l = {db::Value(juntas(leituraDe(l)))}; });
        ligacoes_.carrega(destino,
                          {"SELECT DATA, CODIGO, CAIXA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA FROM dba.TBCXALANCTO_LIG_REC",
                           "WHERE EMPRESA = " + LiteralTexto(empresaDestino) + " AND " + noPeriodo("DATA")},
                          7);
        usavel_ = contagem_.completo() && ligacoesOficiais_.completo() && lancamentos_.completo() && ligacoes_.completo();
        // The destination's links of the days the period's payments were made, whatever the day of
        // their entry: every entry that could link one of these payments.
        std::optional<db::Value> primeiro, ultimo;
        for (const auto& l : ligacoesOficiais_.linhas()) {
            const db::Value& dia = l.second[0];
            if (dia.isNull()) continue;
            if (!dia.is<db::Date>()) usavel_ = false;
            if (!primeiro || ComparaChave({dia}, {*primeiro}) < 0) primeiro = dia;
            if (!ultimo || ComparaChave({dia}, {*ultimo}) > 0) ultimo = dia;
            if (!pagamento(l.first[3], l.first[4], l.first[5], l.first[6], dia)) usavel_ = false;
        }
        porPagamento_.clear();
        if (primeiro && usavel_) {
            ConjuntoDoDestino pagamentos;
            pagamentos.carrega(destino,
                               {"SELECT DATE(DATA_PAGAMENTO), CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA, CODIGO, CAIXA "
                                "FROM dba.TBCXALANCTO_LIG_REC",
                                "WHERE EMPRESA = " + LiteralTexto(empresaDestino) + " AND DATE(DATA_PAGAMENTO) >= " +
                                    Literal(*primeiro) + " AND DATE(DATA_PAGAMENTO) <= " + Literal(*ultimo)},
                               5);
            if (!pagamentos.completo()) usavel_ = false;
            for (const auto& l : pagamentos.linhas()) {
                const std::optional<std::string> d = pagamento(l.first[1], l.first[2], l.first[3], l.first[4], l.first[0]);
                if (!d) {
                    usavel_ = false;
                    break;
                }
                porPagamento_[*d].push_back(l.second);
            }
        }
        ctx.probe(false);
    }

    // Whether the entry of `k` (the selection's current row, `oficial` what it reads as) is in the
    // destination as the official one with every official link, and no other entry links its
    // payments: the row would write nothing.
    bool copiadoInteiro(const Chave& k, const Leitura& oficial, bool recebimento) const {
        if (!usavel_) return false;
        const ConjuntoDoDestino::Linha entrada{k[1].second, k[2].second, k[3].second};
        const ConjuntoDoDestino::Linha* contagem = contagem_.procura(entrada);
        const ConjuntoDoDestino::Linha* destino = lancamentos_.procura(entrada);
        if (!contagem || !destino || (*destino)[0].get<std::string>() != juntas(oficial)) return false;
        const auto [primeira, depois] = ligacoesOficiais_.comPrefixo(entrada);
        if ((*contagem)[0].isNull() || (*contagem)[0].toText() != std::to_string(depois - primeira)) return false;
        // A receipt without links is told apart by what it reads as: its own row asks.
        if (primeira == depois && recebimento) return false;
        for (auto l = primeira; l != depois; ++l) {
            if (!ligacoes_.procura(l->first)) return false;
            // Every link of that payment's day and document in the destination is this entry's.
            const db::Value& dia = l->second[0];
            if (dia.isNull()) continue;
            const auto outras =
                porPagamento_.find(*pagamento(l->first[3], l->first[4], l->first[5], l->first[6], dia));
            if (outras == porPagamento_.end()) return false;  // its own link is one of them
            // Another entry that links it is the official one of its key (as the row's own way tells
            // them), or the row asks.
            for (const ConjuntoDoDestino::Linha& e : outras->second) {
                if (ComparaChave(e, entrada) == 0) continue;
                const ConjuntoDoDestino::Linha* la = lancamentos_.procura(e);
                const ConjuntoDoDestino::Linha* lo = contagem_.procura(e);
                if (!la || !lo || (*la)[0] != (*lo)[1]) return false;
            }
        }
        return true;
    }

private:
    // A reading as one text: its literals, each with its length, so two readings are equal only when
    // every literal is.
    static std::string juntas(const Leitura& l) {
        std::string t;
        for (const std::string& x : l) t += std::to_string(x.size()) + ':' + x;
        return t;
    }
    // The compared columns, each prefixed.
    static std::string comparadas(const std::string& prefixo) {
        std::string l, c = kComparadas;
        for (std::size_t b = 0, e; b <= c.size(); b = e + 1) {
            e = c.find(',', b);
            if (e == std::string::npos) e = c.size();
            l += (l.empty() ? "" : ", ") + prefixo + c.substr(b, e - b);
        }
        return l;
    }
    // What an entry of the set reads as, as leitura() reads it from a query.
    static Leitura leituraDe(const ConjuntoDoDestino::Linha& valores) {
        Leitura l;
        for (const db::Value& v : valores) l.push_back(Literal(v));
        return l;
    }
    // A payment as a coarse key: its day and the instalment's texts (AcrescentaGrosseiro). None for a
    // value that is no text or day.
    static std::optional<std::string> pagamento(const db::Value& cliente, const db::Value& serie,
                                                const db::Value& documento, const db::Value& parcela,
                                                const db::Value& dia) {
        if (!dia.is<db::Date>()) return std::nullopt;
        std::string d = dia.toText();
        for (const db::Value* v : {&cliente, &serie, &documento, &parcela})
            if (!AcrescentaGrosseiro(d, *v)) return std::nullopt;
        return d;
    }
    ConjuntoDoDestino contagem_, ligacoesOficiais_, lancamentos_, ligacoes_;
    std::map<std::string, std::vector<ConjuntoDoDestino::Linha>> porPagamento_;
    bool usavel_ = true;
};

// The official links of the period's entries, read a day at a time: each entry's own read of its
// links is answered ahead.
class LigacoesDoDia {
public:
    LigacoesDoDia(db::Query& q, std::string empresa) : q_(q), empresa_(std::move(empresa)), guarda_(q) {}
    // Before an entry of day `data` reads its links.
    void antes(const db::Value& data) {
        const db::Value dia = data.is<db::Timestamp>() ? db::Value(data.get<db::Timestamp>().date) : data;
        if (!dia.is<db::Date>() || dia == lido_) return;
        lido_ = dia;
        std::optional<LinhasEmBloco> l =
            LeEmBloco(q_,
                      {"SELECT X.DATA, X.CODIGO, X.CAIXA, L.* FROM dba.TBCXALANCTO X LEFT OUTER JOIN dba.TBCXALANCTO_LIG_REC L "
                       "ON L.EMPRESA = X.EMPRESA AND L.DATA = X.DATA AND L.CODIGO = X.CODIGO AND L.CAIXA = X.CAIXA",
                       "WHERE X.EMPRESA = " + LiteralTexto(empresa_) + " AND DATE(X.DATA) = " + Literal(dia)},
                      {"DATA", "CODIGO", "CAIXA"}, 3);
        if (!l) return;
        for (const auto& [k, valores] : l->valoresDaChave) {
            PoeVinculado(q_, {std::string("SELECT * FROM dba.TBCXALANCTO_LIG_REC WHERE ") + kChaveVinculada},
                         {{"EMPRESA", db::Value(empresa_)}, {"DATA", valores[0]}, {"CODIGO", valores[1]}, {"CAIXA", valores[2]}});
            q_.answerAhead(l->colunas, l->tira(k));
        }
    }

private:
    db::Query& q_;
    std::string empresa_;
    LidasEmBlocoDaCopia guarda_;
    db::Value lido_;
};

}  // namespace

ResultadoCopia VerificaMovcAIXA(ContextoCopia& ctx, const std::string& pEmpresa) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    Copiador base(ctx, {.passo = "Mov. Caixa",
                        .registro = "TBCXALANCTO",
                        .canal = {.memo = true, .prefixoMemo = kPrefixoMovCaixa},
                        .paraNaFalha = true,
                        .progresso = {.barra = &ctx.ProgressBarUni, .zeraBarra = false},
                        // One statement, whole or not at all by itself: it keeps the commit group.
                        .escrita = Escrita::Simples,
                        .traco = kTracoMovCaixa});
    db::Query lancamentos("QueryMovCaixa"), sonda("QueryMovCaixaSonda"), ligacoes("QueryMovCaixaLigacoes"),
        oficialQ("QueryMovCaixaOficial");
    lancamentos.DatabaseName = ligacoes.DatabaseName = oficialQ.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    sonda.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    const Preenchimento regras{&destino, RegraObservacao::NaoSeAplica};
    const auto f = [&](const char* nome) -> const db::Field& { return lancamentos.FieldByName(nome); };
    auto chave = [&] { return chaveDe(destino, f("DATA").value(), f("CODIGO").value(), f("CAIXA").value()); };
    // The entry of a key as a database holds it (the official under the source company), or none.
    auto lancamento = [&](db::Query& q, const std::string& empresa, const Chave& k) -> std::optional<Leitura> {
        AbreVinculado(q, {std::string("SELECT ") + kComparadas + " FROM dba.TBCXALANCTO WHERE " + kChaveVinculada},
                      {{"EMPRESA", db::Value(empresa)}, {"DATA", k[1].second}, {"CODIGO", k[2].second},
                       {"CAIXA", k[3].second}});
        std::optional<Leitura> l;
        if (!q.Eof()) l = leitura(q);
        q.Close();
        return l;
    };
    // A candidate for the write-off copy's own entry is the official one when the official database
    // holds an entry under its key that reads as it.
    auto oficialNaChave = [&](const Chave& k, const Leitura& oficial) {
        const std::optional<Leitura> la = lancamento(sonda, destino, k);
        if (!la) return false;
        if (mesmaChave(k, chave())) return *la == oficial;
        const std::optional<Leitura> l = lancamento(oficialQ, pEmpresa, k);
        return l && *l == *la;
    };
    bool primeira = true;
    CaixaDoPeriodo doPeriodo;
    db::Query lidas("QueryMovCaixaEmBloco");
    lidas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    LigacoesDoDia doDia(lidas, pEmpresa);
    Selecao selecao = SelecaoDoPeriodo(ctx, lancamentos, kSelecao, pEmpresa, "DtIni", "DtFim");
    selecao.prepara = [&] {
        doPeriodo.carrega(ctx, oficialQ, sonda, pEmpresa, destino);
        return true;
    };
    return base.copia(
        selecao,
        [&] {
            if (primeira) ctx.probe(true);
            primeira = false;
            const Chave k = chave();
            const Leitura oficial = leitura(lancamentos);
            if (doPeriodo.copiadoInteiro(k, oficial, f("ORIGEM").AsString() == "REC")) return Desfecho::Ignorado;

            // The entry's official links, each written with it once.
            doDia.antes(k[1].second);
            std::vector<std::vector<std::string>> textosDasLigacoes;
            std::vector<Chave> chavesDasLigacoes;
            std::vector<BaixaNoCaixa> pagamentos;
            AbreVinculado(ligacoes, {std::string("SELECT * FROM dba.TBCXALANCTO_LIG_REC WHERE ") + kChaveVinculada},
                          {{"EMPRESA", db::Value(pEmpresa)}, {"DATA", k[1].second}, {"CODIGO", k[2].second},
                           {"CAIXA", k[3].second}});
            for (; !ligacoes.Eof(); ligacoes.Next()) {
                const auto l = [&](const char* nome) { return ligacoes.FieldByName(nome).value(); };
                Chave lk = k;
                for (const char* c : {"CLIENTE", "SERIE", "NR_DOCUMENTO", "PARCELA"}) lk.emplace_back(c, l(c));
                db::SqlText t;
                t.setLines({"IF NOT EXISTS (SELECT NULL FROM dba.TBCXALANCTO_LIG_REC WHERE " + CondicaoDaChave(lk) + ") ",
                            "INSERT INTO dba.TBCXALANCTO_LIG_REC", std::string("(") + kLigacao + ")", "VALUES",
                            "(" + ValoresDasColunas(kLigacao) + ")"});
                PreenchePorNome(t, ligacoes, regras);
                Parametros(t);
                textosDasLigacoes.push_back(t.Lines());
                chavesDasLigacoes.push_back(std::move(lk));
                pagamentos.push_back({.empresa = destino,
                                      .cliente = l("CLIENTE"),
                                      .serie = l("SERIE"),
                                      .documento = l("NR_DOCUMENTO"),
                                      .parcela = l("PARCELA"),
                                      .pagamento = l("DATA_PAGAMENTO")});
            }
            ligacoes.Close();

            // The write-off copy's own entries of the same payment: those linking its write-offs, in
            // whichever box, or, for a receipt without links, the earliest that reads as the same payment.
            std::vector<Chave> candidatas;
            const auto candidata = [&](const db::Value& caixa, const db::Value& data, const db::Value& codigo) {
                const Chave c = chaveDe(destino, data, codigo, caixa);
                for (const Chave& x : candidatas)
                    if (mesmaChave(x, c)) return;
                candidatas.push_back(c);
            };
            if (!pagamentos.empty()) {
                for (const BaixaNoCaixa& p : pagamentos) {
                    AbreVinculado(sonda, LigacoesDaBaixa(), ParametrosDaBaixa(p));
                    for (; !sonda.Eof(); sonda.Next())
                        candidata(sonda.Fields(0).value(), sonda.Fields(1).value(), sonda.Fields(2).value());
                    sonda.Close();
                }
            } else if (f("ORIGEM").AsString() == "REC") {
                AbreVinculado(sonda, LancamentosPropriosDoPagamento(),
                              ParametrosDoPagamento({.empresa = destino,
                                                     .caixa = f("CAIXA").AsString(),
                                                     .documento = f("DOCUMENTO").AsString(),
                                                     .complemento2 = f("COMPLEMENTO2").AsString(),
                                                     .dinheiro = f("VALOR_DH").value(),
                                                     .cheque = f("VALOR_CH").value(),
                                                     .dia = f("DATA").value()}));
                for (; !sonda.Eof(); sonda.Next())
                    candidata(f("CAIXA").value(), sonda.Fields(0).value(), sonda.Fields(1).value());
                sonda.Close();
            }
            std::vector<Chave> proprias;
            for (const Chave& c : candidatas) {
                if (oficialNaChave(c, oficial)) continue;
                proprias.push_back(c);
                if (pagamentos.empty()) break;  // the earliest
            }

            std::vector<std::string> linhas{"BEGIN"};
            bool propriaNaChave = false;
            for (const Chave& p : proprias) {
                // The official entry replaces it, in this text: the payment is booked once.
                propriaNaChave = propriaNaChave || mesmaChave(p, k);
                for (const char* tabela : {"TBCXALANCTO_LIG_REC", "TBCXALANCTO"})
                    linhas.push_back(std::string("DELETE FROM dba.") + tabela + " WHERE " + CondicaoDaChave(p));
            }
            bool jaCopiada = false;
            if (!propriaNaChave) {
                if (const std::optional<Leitura> la = lancamento(sonda, destino, k)) {
                    if (*la == oficial) {
                        jaCopiada = true;
                    } else {
                        // An entry without a link under the key is someone else's: left alone.
                        if (!base.existeComTexto(LancamentoLigado(), k)) return Desfecho::Ignorado;
                        // The write-off copy's own entry of another payment holds the official key: it
                        // moves to the next code of its day and box, its link rows with it.
                        const std::string novo = Literal(db::Value(
                            NovoCodigoCxaLancto(sonda, destino, f("CAIXA").AsString(), f("DATA").AsDateTime())));
                        for (const char* tabela : {"TBCXALANCTO_LIG_REC", "TBCXALANCTO"})
                            linhas.push_back(std::string("UPDATE dba.") + tabela + " SET CODIGO = " + novo + " WHERE " +
                                             CondicaoDaChave(k));
                    }
                }
            }
            if (jaCopiada) {
                // The official entry is there: only the links it lacks.
                for (std::size_t i = 0; i < chavesDasLigacoes.size(); ++i)
                    if (!base.existe(sonda, "TBCXALANCTO_LIG_REC", chavesDasLigacoes[i]))
                        linhas.insert(linhas.end(), textosDasLigacoes[i].begin(), textosDasLigacoes[i].end());
                if (linhas.size() == 1) return Desfecho::Ignorado;
            } else {
                // Guarded as well: the entry is booked once whatever ran between the lookup and the insert.
                db::SqlText t;
                t.setLines({std::string("IF NOT EXISTS (SELECT NULL FROM dba.TBCXALANCTO WHERE ") + kChave + ") BEGIN",
                            "INSERT INTO dba.TBCXALANCTO", std::string("(") + kLancamento + ")", "VALUES",
                            "(" + ValoresDasColunas(kLancamento, nulo) + ")", "END"});
                PreenchePorNome(t, lancamentos, regras);
                Parametros(t);
                if (linhas.size() == 1 && textosDasLigacoes.empty()) {
                    Lote l = base.lote();
                    l << t;
                    base.grava(l);
                    return Desfecho::Copiado;
                }
                for (const std::string& linha : t.Lines()) linhas.push_back(linha);
                for (const auto& texto : textosDasLigacoes) linhas.insert(linhas.end(), texto.begin(), texto.end());
            }
            linhas.push_back("END");
            Lote l = base.lote();
            l << linhas;
            base.grava(l);
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBCXALANCTO", chave()); });
}

}  // namespace talvex::transfer
