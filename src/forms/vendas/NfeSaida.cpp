#include "forms/vendas/NfeSaida.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/LeituraEmBloco.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/vendas/DocFiscal.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "forms/vendas/Venda.h"
#include "forms/vendas/VendaIdentidade.h"
#include "forms/vendas/VendaPassos.h"
#include "forms/vendas/VendasPeriodoPassos.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// The day after `d`: a timestamp of the last day, at any hour, lies before it.
db::Value diaSeguinte(const db::Value& d) {
    const db::Date& dia = d.get<db::Date>();
    const rtl::DateParts p = rtl::DecodeDate(rtl::EncodeDate(dia.year, dia.month, dia.day) + 1);
    return db::Value(db::Date{p.year, p.month, p.day});
}

void selecaoNfe(db::Query& q, const std::string& empresa, const AjustesCopia& a) {
    const auto [inicio, fim] = vendas::Periodo(a);
    q.Reset();
    if (a.ExisteUltimaConsNFEOF && a.EXISTEUltimaConsNFEFC) {
        q.SQL().setLines({"SELECT * FROM DBA.TBVENNFECORVANE            ",
                          "WHERE EMPRESA = :EMPRESA AND (ULTIMA_CONSULTA  >= :DtIni AND ULTIMA_CONSULTA < :DtDepois) ",
                          "ORDER BY PEDIDO "});
        q.ParamByName("DtDepois").setValue(diaSeguinte(fim));
    } else {
        q.SQL().setLines({"SELECT TBVENNFECORVANE.* FROM DBA.TBVENNFECORVANE            ",
                          "JOIN DBA.TBVENPEDIDO ON TBVENPEDIDO.EMPRESA = TBVENNFECORVANE.EMPRESA AND TBVENPEDIDO.PEDIDO = "
                          "TBVENNFECORVANE.PEDIDO ",
                          "WHERE TBVENPEDIDO.EMPRESA = :EMPRESA AND (DATA_VENDA  >= :DtIni AND DATA_VENDA <= :DtFim) ",
                          "ORDER BY TBVENPEDIDO.Pedido "});
        q.ParamByName("DtFim").setValue(fim);
    }
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DtIni").setValue(inicio);
    Parametros(q.SQL());
}

// A column of the update: its parameter (none) or the literal it is set to.
struct Coluna {
    std::string nome;
    std::optional<std::string> literal;
};

std::vector<Coluna> colunasDaAtualizacao(const AjustesCopia& a) {
    const bool xml = a.CopiarInfoXMLDanfe;
    const bool longa = a.ExisteUltimaConsNFEOF && a.EXISTEUltimaConsNFEFC;
    std::vector<Coluna> c{{"STATUS", {}}, {"MENSAGEM", xml ? std::nullopt : std::optional<std::string>("'RETORNO NFE'")},
                          {"DANFE_IMPRESSO", {}}};
    for (const char* x : {"XML_DISTRIBUICAO", "XML_CANCELAMENTO", "XML_INUTILIZACAO"})
        c.push_back({x, xml ? std::nullopt : std::optional<std::string>("NULL")});
    if (longa)
        for (const char* x : {"ULTIMA_CONSULTA", "QTD_CONSULTAS", "ID_NIVEL"}) c.push_back({x, {}});
    return c;
}

// The source record's value of a column as the statements write it: a blank answer as 'SEM RETORNO'.
db::Value valor(db::Query& r, const std::string& coluna) {
    const db::Field& f = r.FieldByName(coluna);
    if (coluna == "MENSAGEM" &&
        (f.IsNull() || f.AsString().find_first_not_of(" \t\r\n") == std::string::npos))
        return db::Value(std::string("SEM RETORNO"));
    return f.value();
}

}  // namespace

ResultadoCopia VerificaNfeSaida(ContextoCopia& ctx, const std::string& pEmpresa) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    db::Query registros("QueryNfeSaida"), destinoQ("QueryNfeSaidaDestino"), pedidoQ("QueryNfeSaidaPedido");
    registros.DatabaseName = pedidoQ.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    destinoQ.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    Copiador base(ctx, {.passo = "Dados NFE-Saida",
                        .paraNaFalha = true,
                        .progresso = {.barra = &ctx.ProgressBarUni},
                        .traco = kTracoNfe});
    const std::vector<Coluna> colunas = colunasDaAtualizacao(a);

    auto nome = [&] {
        return NomeRegistro("TBVENNFECORVANE", {{"EMPRESA", db::Value(pEmpresa)}, {"PEDIDO", registros.FieldByName("PEDIDO").value()}});
    };
    auto chave = [&](db::Query& q, const std::string& tabela, const db::Value& pedido) {
        q.Reset();
        q.SQL().Add(" SELECT * FROM DBA." + tabela + " WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO ");
        q.ParamByName("EMPRESA").setAsString(destino);
        q.ParamByName("PEDIDO").setValue(pedido);
        Parametros(q.SQL());
        q.Open();
    };
    // The record as the destination holds it differs from what the update would write.
    auto difere = [&](db::Query& tem) {
        for (const Coluna& c : colunas) {
            const std::string escrito = c.literal ? *c.literal : Literal(valor(registros, c.nome));
            if (escrito != Literal(tem.FieldByName(c.nome).value())) return true;
        }
        return false;
    };
    // The same, for a record of the period's set (its columns in the order of `colunas`).
    auto difereDoPeriodo = [&](const ConjuntoDoDestino::Linha& tem) {
        for (std::size_t k = 0; k < colunas.size(); ++k) {
            const std::string escrito = colunas[k].literal ? *colunas[k].literal : Literal(valor(registros, colunas[k].nome));
            if (escrito != Literal(tem[k])) return true;
        }
        return false;
    };
    auto grava = [&](db::SqlText s, bool roda = true) {
        Parametros(s);
        Lote l(Gatilhos{});
        l << s;
        if (roda) base.grava(l, kTracoNfe, &destinoQ);
        else base.guarda(l, kTracoNfe);  // the trace keeps the last statement built
    };

    // What the period's records hold, read before the first row: the copies the record names for
    // their orders, and the destination's records of those copies. A record found there that reads as
    // the update would write it is left as it is without a probe of its own; anything else asks.
    ConjuntoDoDestino copias, doDestino;
    std::string comparadas;
    for (const Coluna& c : colunas) comparadas += ", " + c.nome;
    const auto carrega = [&] {
        std::vector<std::string> pedidos;
        selecaoNfe(pedidoQ, pEmpresa, a);
        for (pedidoQ.Open(); !pedidoQ.Eof(); pedidoQ.Next()) pedidos.push_back(pedidoQ.FieldByName("PEDIDO").value().toText());
        pedidoQ.Close();
        std::sort(pedidos.begin(), pedidos.end());
        pedidos.erase(std::unique(pedidos.begin(), pedidos.end()), pedidos.end());
        ctx.probe(true);
        venda::CopiasRegistradas(copias, destinoQ, pedidoQ, pEmpresa, destino, pedidos);
        std::vector<std::string> numeros;
        for (const auto& c : copias.linhas())
            if (!c.second[0].isNull()) numeros.push_back(c.second[0].toText());
        for (std::size_t i = 0; i < numeros.size(); i += 500) {
            std::string lista;
            for (std::size_t j = i; j < std::min(numeros.size(), i + 500); ++j)
                lista += (lista.empty() ? "" : ",") + LiteralTexto(numeros[j]);
            doDestino.carrega(destinoQ,
                              {"SELECT PEDIDO" + comparadas + " FROM DBA.TBVENNFECORVANE WHERE EMPRESA = " +
                               LiteralTexto(destino) + " AND PEDIDO IN (" + lista + ") "},
                              1, true);
        }
        ctx.probe(false);
    };
    return base.copia(
        {.query = &registros,
         .prepara =
             [&] {
                 venda::GaranteRegistro(ctx);
                 ctx.probe(false);
                 carrega();
                 return true;
             },
         .linhas = [&](db::Query& q) { selecaoNfe(q, pEmpresa, a); },
         .contaLinhas = true,
         .traco = kSelecaoNfe},
        [&] {
            const db::Value pedido = registros.FieldByName("PEDIDO").value();
            // The order under whatever number the contingency database holds it: the record's answer
            // from the period's set, or its own question.
            std::string numero;
            std::optional<bool> mudaDoPeriodo;
            if (const ConjuntoDoDestino::Linha* c = copias.procura({db::Value(pedido.toText())});
                c && !(*c)[0].isNull() && !(*c)[0].toText().empty()) {
                numero = copias.campo(*c, 0).AsString();
                if (const ConjuntoDoDestino::Linha* tem = doDestino.procura({db::Value(numero)}))
                    mudaDoPeriodo = difereDoPeriodo(*tem);
            }
            if (numero.empty()) {
                ctx.probe(false);
                numero = venda::CopiaNoDestino(base, pedidoQ, destinoQ, pEmpresa, pedido.toText(), destino);
            }
            ctx.probe(true);
            if (numero.empty()) {
                const ResultadoVenda v = VerificaVendaEspecifica(ctx, pEmpresa, pedido.toText(), false);
                if (!v.copia.ok()) throw FalhaRegistrada(v.copia.primeiroErro);
                return v.copia.copiados ? Desfecho::Copiado : Desfecho::Ignorado;
            }
            // One record's statement that fails is a failure of that record; the next goes on.
            try {
                bool temRegistro = true, muda = mudaDoPeriodo.value_or(false);
                if (!mudaDoPeriodo) {
                    chave(destinoQ, "TBVENNFECORVANE", db::Value(numero));
                    temRegistro = !destinoQ.Eof();
                    muda = temRegistro && difere(destinoQ);
                    destinoQ.Close();
                }
                if (!temRegistro) {
                    const venda::Fonte f{registros, registros, registros, pEmpresa, numero, false, a,
                                         venda::Forma::Notas};
                    grava(venda::RegistroNfe(f, registros, false));
                    return Desfecho::Copiado;
                }
                db::SqlText u;
                u.Add("UPDATE DBA.TBVENNFECORVANE SET ");
                for (std::size_t k = 0; k < colunas.size(); ++k)
                    u.Add(colunas[k].nome + " = " + (colunas[k].literal ? *colunas[k].literal : ":" + colunas[k].nome) +
                          (k + 1 < colunas.size() ? "," : " "));
                u.Add("WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO ");
                for (const Coluna& c : colunas)
                    if (!c.literal) u.ParamByName(c.nome).setValue(valor(registros, c.nome));
                u.ParamByName("EMPRESA").setAsString(destino);
                u.ParamByName("PEDIDO").setAsString(numero);
                // A record that reads as the update would write it is left as it is, unless the update
                // would fire triggers (its statement never switches them).
                const bool roda = muda || !base.igualDispensa("TBVENNFECORVANE", false);
                grava(std::move(u), roda);
                return roda ? Desfecho::Copiado : Desfecho::Ignorado;
            } catch (...) {
                destinoQ.Close();
                base.falha(nome());
                return Desfecho::SemPasso;
            }
        },
        nome);
}

namespace {

// The coupon sales of the contingency database each reduction of the period takes: its printer and
// day, no reduction yet, within its range of coupons when it has one. One statement for the period,
// the engine comparing as the probe of each reduction compared; the reduction's sales in order.
std::map<std::int64_t, std::vector<db::Value>> vendasDasReducoes(db::Query& q, const std::string& destino,
                                                                 const AjustesCopia& a) {
    const auto [inicio, fim] = vendas::Periodo(a);
    const std::string dias = " >= " + Literal(inicio) + " AND DATE(%) <= " + Literal(fim);
    const auto doPeriodo = [&](const std::string& coluna) {
        std::string d = "DATE(" + coluna + ")" + dias;
        d.replace(d.find('%'), 1, coluna);
        return d;
    };
    // Both sides are the period's, each read once: the sales are not read again for each reduction.
    PoeLiteral(q, {"SELECT R.ID_ECFREDUCAO, P.PEDIDO FROM ",
                   "(SELECT DISTINCT ID_ECFREDUCAO, SERIE_ECF, DATAMOV, COO_INICIAL, COO_FINAL FROM DBA.TBVENECF_REDUCAO "
                   "WHERE EMPRESA = " + LiteralTexto(destino) + " AND " + doPeriodo("DATAMOV") + ") R ",
                   "JOIN (SELECT DISTINCT PEDIDO, SERIE_ECF, DATA_VENDA, NUMERO_COO, NUMERO_ECF FROM DBA.TBVENPEDIDO "
                   "WHERE EMPRESA = " + LiteralTexto(destino) + " AND " + doPeriodo("DATA_VENDA") +
                       " AND (ID_ECFREDUCAO IS NULL OR ID_ECFREDUCAO = 0)) P ",
                   "ON P.SERIE_ECF = R.SERIE_ECF AND P.DATA_VENDA = R.DATAMOV ",
                   "WHERE (R.COO_INICIAL IS NULL OR R.COO_FINAL IS NULL OR ",
                   "CAST(COALESCE(P.NUMERO_COO, P.NUMERO_ECF) AS INTEGER) BETWEEN R.COO_INICIAL AND R.COO_FINAL) ",
                   "ORDER BY R.ID_ECFREDUCAO, P.PEDIDO "});
    q.Open();
    std::map<std::int64_t, std::vector<db::Value>> r;
    for (; !q.Eof(); q.Next()) r[q.Fields(0).AsInteger()].push_back(q.Fields(1).value());
    q.Close();
    return r;
}

// The official fiscal-document rows of the orders the period's reductions take, read ahead from the
// reduction of `id` on, for about 500 orders at a time: each order's own read (VerificaMovDocFisal)
// is then answered without a trip. The orders are found by the record, as the copy finds them.
class DocumentosEmBloco {
public:
    DocumentosEmBloco(copiador::ContextoCopia& ctx, const std::string& empresa,
                      const std::map<std::int64_t, std::vector<db::Value>>& vendas)
        : empresa_(empresa),
          destino_(ctx.ajustes.SisCodEmpresaDestino),
          vendas_(vendas),
          registro_("QueryVinculoRegistros"),
          oficial_("QueryVinculoDocumentos"),
          guarda_(oficial_) {
        registro_.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
        oficial_.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    }
    void antes(std::int64_t id) {
        if (id < lidasAte_) return;
        std::vector<db::Value> numeros;
        auto r = vendas_.lower_bound(id);
        for (; r != vendas_.end() && numeros.size() < 500; ++r)
            numeros.insert(numeros.end(), r->second.begin(), r->second.end());
        lidasAte_ = r == vendas_.end() ? std::numeric_limits<std::int64_t>::max() : r->first;
        if (numeros.empty()) return;
        std::set<std::string> origens;
        PoeLiteral(registro_, {"SELECT R.PEDIDO_ORIGEM FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA = " +
                               LiteralTexto(destino_) + " AND R.EMPRESA_ORIGEM = " + LiteralTexto(empresa_) +
                               " AND R.PEDIDO IN (" + ListaLiteral(numeros) + ")"});
        for (registro_.Open(); !registro_.Eof(); registro_.Next())
            if (const db::Value& o = registro_.Fields(0).value(); o.is<std::string>() && ChaveDoValor(o))
                origens.insert(o.get<std::string>());
        registro_.Close();
        if (origens.empty()) return;
        std::optional<LinhasEmBloco> l = LeEmBloco(oficial_, {"SELECT * FROM DBA.TBVENPEDIDO_DOC_FISCAL WHERE EMPRESA = " +
                                                             LiteralTexto(empresa_) + " AND PEDIDO IN (" +
                                                             ListaLiteral(origens) + ")"},
                                                   {"PEDIDO"});
        if (!l) return;
        for (const std::string& o : origens) {
            PoeDocFiscalDoPedido(oficial_, empresa_, o);
            oficial_.answerAhead(l->colunas, l->tira({*ChaveDoValor(db::Value(o))}));
        }
    }

private:
    std::string empresa_, destino_;
    const std::map<std::int64_t, std::vector<db::Value>>& vendas_;
    std::int64_t lidasAte_ = std::numeric_limits<std::int64_t>::min();  // the reductions before this one are read
    db::Query registro_, oficial_;
    LidasEmBlocoDaCopia guarda_;
};

}  // namespace

ResultadoCopia VerificaCupomMFD(ContextoCopia& ctx, const std::string& pEmpresa) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    db::Query reducoes("QueryVinculoReducoes"), vendasQ("QueryVinculoVendas"), lote("QueryVinculoLote");
    reducoes.DatabaseName = vendasQ.DatabaseName = lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    std::map<std::int64_t, std::vector<db::Value>> vendasDoPeriodo;  // reduction -> its sales
    std::set<std::string> ligadas;
    DocumentosEmBloco documentos(ctx, pEmpresa, vendasDoPeriodo);
    Copiador base(ctx, {.passo = "Vincula Red.Z",
                        .canal = {.memo = true, .prefixoMemo = kPrefixoVinculo},
                        .paraNaFalha = true,
                        .progresso = {.rotulo = &ctx.LabelInfo,
                                      .barra = &ctx.ProgressBarUni,
                                      .legendaDaLinha =
                                          [&](long long, long long) {
                                              return "Enviando REDUCAO Z.:" + reducoes.FieldByName("ID_ECFREDUCAO").AsString();
                                          }},
                        });
    return base.copia(
        {.query = &reducoes,
         .prepara =
             [&] {
                 ctx.probe(true);
                 venda::GaranteRegistro(ctx);
                 vendasDoPeriodo = vendasDasReducoes(vendasQ, destino, a);
                 return true;
             },
         .linhas =
             [&](db::Query& q) {
                 q.Reset();
                 q.SQL().setLines({"SELECT * FROM DBA.TBVENECF_REDUCAO ", "WHERE TBVENECF_REDUCAO.EMPRESA = :EMPRESA ",
                                   "  AND DATE(DATAMOV)  >= :DtIni ", "  AND DATE(DATAMOV) <= :DtFim ",
                                   "ORDER BY DATE(DATAMOV) "});
                 vendas::PoePeriodo(q, destino, a);
             },
         .contaLinhas = true,
         .traco = "vendacomcupom.txt"},
        [&] {
            // A sale a reduction before took in this run has one now: the next one does not take it.
            std::vector<db::Value> pedidos;
            const std::int64_t id = reducoes.FieldByName("ID_ECFREDUCAO").AsInteger();
            if (a.ExisteTabelaDocFiscal) {
                ctx.probe(false);
                documentos.antes(id);
                ctx.probe(true);
            }
            if (const auto v = vendasDoPeriodo.find(id);
                v != vendasDoPeriodo.end())
                for (const db::Value& p : v->second)
                    if (ligadas.insert(p.toText()).second) pedidos.push_back(p);
            for (const db::Value& pedido : pedidos) {
                db::SqlText u;
                u.Add("UPDATE DBA.TBVENPEDIDO SET ID_ECFREDUCAO = :IDECF WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO ");
                u.ParamByName("IDECF").setValue(reducoes.FieldByName("ID_ECFREDUCAO").value());
                u.ParamByName("EMPRESA").setAsString(destino);
                u.ParamByName("PEDIDO").setValue(pedido);
                Parametros(u);
                Lote l = base.lote();
                l.desliga("", "");
                l << u;
                l.liga("", "");
                base.grava(l, "", &lote);
                // The fiscal-document rows of the official order the record says it is: a sale of the
                // contingency database's own, or a coupon file's not yet found, has none to bring.
                const std::optional<venda::Registro> r = venda::RegistroDe(lote, destino, pedido.toText());
                if (a.ExisteTabelaDocFiscal && r && r->empresaOrigem == pEmpresa && !r->pedidoOrigem.empty()) {
                    const ResultadoCopia doc = VerificaMovDocFisal(ctx, pEmpresa, r->pedidoOrigem);
                    if (!doc.ok()) throw FalhaRegistrada(doc.primeiroErro);
                }
            }
            return pedidos.empty() ? Desfecho::Ignorado : Desfecho::Copiado;
        },
        [&] {
            return NomeRegistro("TBVENECF_REDUCAO", {{"EMPRESA", db::Value(destino)},
                                                     {"ID_ECFREDUCAO", reducoes.FieldByName("ID_ECFREDUCAO").value()}});
        });
}

}  // namespace talvex::transfer
