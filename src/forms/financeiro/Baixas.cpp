#include "forms/financeiro/Baixas.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Valores.h"
#include "forms/financeiro/BaixasTextos.h"
#include "forms/financeiro/CaixaLancamento.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "forms/vendas/VendaIdentidade.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/FloatText.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

constexpr const char* kTraco = "LogErroReprocessamentoBaixas.txt";

// The instalment a write-off is written to; the customer is always the source one.
struct Alvo {
    std::string cliente, serie, documento, parcela;
};

Alvo alvoDe(db::Query& q) {
    return {q.FieldByName("CLIENTE").AsString(), q.FieldByName("SERIE").AsString(),
            q.FieldByName("NR_DOCUMENTO").AsString(), q.FieldByName("PARCELA").AsString()};
}

std::string chave(const std::string& empresa, const Alvo& k) {
    return "EMPRESA = " + LiteralTexto(empresa) + " AND CLIENTE = " + LiteralTexto(k.cliente) +
           " AND NR_DOCUMENTO = " + LiteralTexto(k.documento) + " AND SERIE = " + LiteralTexto(k.serie) +
           " AND PARCELA = " + LiteralTexto(k.parcela);
}

std::string valor(const db::Field& f) { return Literal(f.value()); }

std::string usuario(const AjustesCopia& a) { return a.SisUsuario.empty() ? "MASTER" : a.SisUsuario; }

// The cash entry of one write-off: its code is asked before the batch, the rows go inside the
// batch's guard.
struct Caixa {
    std::string codigo;
    db::Value hoje;
};

// One write-off's batch: the instalment's update; only when the write-off row is still missing, that
// row with its register movement; only when no entry (of any box) links the payment, the cash entry
// and its link. A rerun books nothing twice, whichever copy brought the write-off row.
void escreveLote(Lote& l, db::Query& s, const Alvo& k, const AjustesCopia& a, const std::string* registradora,
                 const std::optional<Caixa>& caixa) {
    const std::string& destino = a.SisCodEmpresaDestino;
    const auto f = [&](const char* nome) -> const db::Field& { return s.FieldByName(nome); };
    l << "BEGIN";
    l << ("UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = " + NumeroOuZero(f("VALOR_AMORTIZADO")) +
                      ",DATA_BAIXA = " + DataOuNulo(f("DATA_BAIXA")));
    l << ("WHERE " + chave(destino, k));
    l << ("if exists (SELECT NULL FROM DBA.TbRecDocumento WHERE " + chave(destino, k) + " ) begin ");
    l << ("   if not exists (SELECT NULL FROM DBA.TBrecBaixa Where " + chave(destino, k) +
                      " and data_pagamento = " + valor(f("DATA_PAGAMENTO")) + ") ");
    l << "   begin ";
    std::string operacao = "NULL";
    if (registradora) {
        const std::string empreg = "EMPRESA = " + LiteralTexto(a.EmpresaOrigem) + " AND REGISTRADORA = " +
                                   LiteralTexto(*registradora);
        l << "DECLARE @OPERACAO INTEGER";
        l << ("SELECT @OPERACAO = coalesce(max(Operacao), 0) + 1 FROM DBA.TBVenMovimento WHERE " + empreg);
        l << (
            "INSERT INTO DBA.TBVENMOVIMENTO (EMPRESA,REGISTRADORA,OPERACAO,PEDIDO,DATA_REGISTRO,CHEQUE,DINHEIRO,PRODUTO,"
            "TROCO,HISTORICO_CXA,COMPLEMENTO,CARTAO_CREDITO,CARTAO_DEBITO,TIPO,USUARIO) VALUES (" +
            LiteralTexto(a.EmpresaOrigem) + "," + LiteralTexto(*registradora) +
            ",@OPERACAO,NULL,Now(*),0,0,0,0,NULL,'BAIXA DO CONTAS A RECEBER',0,0,'6'," + LiteralTexto(usuario(a)) + ")");
        operacao = "@OPERACAO";
    }
    l << "INSERT INTO DBA.TBRECBAIXA ";
    l << (
        "(EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,DATA_BAIXA,VALOR_BAIXA,JUROS,MULTA,DESCONTO,USUARIO,"
        "JUROS_ORIGINAL,MULTA_ORIGINAL,DESCONTO_ORIGINAL,AUTORIZADO,OUTROS,OUTROS_ORIGINAL,");
    l << (
        "DINHEIRO,DEPOSITO,CREDITO_C_C,CHEQUE_AVISTA,PRE_DATADO,CARTAO_CREDITO,ORIGEM,DOCUMENTO,CCUSTO_OUTROS,"
        "REGISTRADORA,OPERACAO,TROCO,MOTIVO_DESCONTO,TIPO_BAIXA,LOCAL_COBRANCA,EMPRESA_BAIXA) ");
    l << ("VALUES (" + LiteralTexto(destino) + "," + LiteralTexto(k.cliente) + "," + LiteralTexto(k.serie) +
                      "," + LiteralTexto(k.documento) + "," + LiteralTexto(k.parcela) + "," +
                      valor(f("DATA_PAGAMENTO")) + "," + valor(f("DATA_BAIXA2")) + "," + valor(f("VALOR_BAIXA")) + "," +
                      valor(f("JUROS")) + "," + valor(f("MULTA")) + "," + valor(f("DESCONTO")) + "," +
                      Citado(f("USUARIO")) + ",");
    l << (NumeroOuZero(f("JUROS_ORIGINAL")) + "," + NumeroOuZero(f("MULTA_ORIGINAL")) + "," +
                      NumeroOuZero(f("DESCONTO_ORIGINAL")) + "," + valor(f("AUTORIZADO")) + "," +
                      NumeroOuZero(f("OUTROS")) + "," + NumeroOuZero(f("OUTROS_ORIGINAL")) + ",");
    l << (NumeroOuZero(f("DINHEIRO")) + "," + NumeroOuZero(f("DEPOSITO")) + "," +
                      NumeroOuZero(f("CREDITO_C_C")) + "," + NumeroOuZero(f("CHEQUE_AVISTA")) + "," +
                      NumeroOuZero(f("PRE_DATADO")) + "," + NumeroOuZero(f("CARTAO_CREDITO")) + "," +
                      TextoOuNulo(f("ORIGEM")) + "," + TextoOuNulo(f("DOCUMENTO")) + "," + valor(f("CCUSTO_OUTROS")) +
                      ",");
    l << ((registradora ? LiteralTexto(*registradora) : std::string("NULL")) + "," + operacao + "," +
                      NumeroOuZero(f("TROCO")) + "," + TextoOuNulo(f("MOTIVO_DESCONTO")) + "," +
                      TextoOuNulo(f("TIPO_BAIXA")) + "," + TextoOuNulo(f("LOCAL_COBRANCA")) + "," +
                      Quotedstr2(a.EmpresaOrigem) + ")");
    l << "   end ";
    if (caixa) {
        const std::string dia = Literal(caixa->hoje);
        l << ("   if not exists (SELECT NULL FROM DBA.TBCxaLancto_Lig_Rec Where " + chave(destino, k) +
              " and data_pagamento = " + valor(f("DATA_PAGAMENTO")) + ") ");
        l << "   begin ";
        l << (
            "INSERT INTO DBA.TBCxaLancto(Empresa, Caixa, Data, Codigo, Valor_DH, Valor_CH, Historico, Complemento1, "
            "Complemento2, Documento, Origem, Usuario) VALUES (" +
            LiteralTexto(destino) + ", " + LiteralTexto(a.CaixaFinanceiro) + ", " + dia + ", " +
            LiteralTexto(caixa->codigo) + ", " + NumeroOuZero(f("DINHEIRO")) + ", " + NumeroOuZero(f("CHEQUE_AVISTA")) +
            ", " + LiteralTexto(a.HistoricoCaixa) + ", " + LiteralTexto("REF. " + k.documento) + ", " +
            LiteralTexto("CLIENTE:" + k.cliente) + ", " + LiteralTexto(k.documento) + ", 'REC', " +
            LiteralTexto(usuario(a)) + ") ");
        l << (
            "insert into DBA.TBCxaLancto_Lig_Rec(EMPRESA, DATA, CODIGO, CAIXA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, "
            "DATA_PAGAMENTO, VALOR) Values(" +
            LiteralTexto(destino) + ", " + dia + ", " + LiteralTexto(caixa->codigo) + ", " +
            LiteralTexto(a.CaixaFinanceiro) + ", " + LiteralTexto(k.cliente) + ", " + LiteralTexto(k.serie) + ", " +
            LiteralTexto(k.documento) + ", " + LiteralTexto(k.parcela) + ", " + valor(f("DATA_PAGAMENTO")) + ", " +
            valor(f("VALOR_BAIXA")) + ")");
        l << "   end ";
    }
    l << "END";
    l << "END";
}

db::Value hoje() {
    const rtl::DateParts d = rtl::DecodeDate(rtl::Date());
    return db::Date{d.year, d.month, d.day};
}

class Copia {
public:
    Copia(Copiador& base, bool porValor) : base_(base), ctx_(base.ctx), a_(base.ajustes()), porValor_(porValor) {}

    db::Query* escrevendo = nullptr;  // the row whose batch is being built, for the error lines

    Desfecho uma(db::Query& s, const Periodo& p) {
        escrevendo = &s;
        if (inteiroRodou_) ctx_.probe(true);
        if (!porValor_) {
            conjuntosPara(s, p);
            if (const std::optional<Desfecho> d = peloPeriodo(s)) return *d;
        }
        db::Query& d = ctx_.QueryContingencia;
        if (porValor_) {
            // An instalment paid in parts: every part goes where its first went, however the first
            // left the instalment (closed, or a run stopped between them).
            ctx_.probe(false);
            const std::vector<db::Value> pagos = PagamentosDaParcela(ctx_.QueryPesquisa, s, a_.EmpresaOrigem);
            ctx_.probe(true);
            if (!pagos.empty()) AbreDestino(d, s, a_.SisCodEmpresaDestino, true, &pagos);
            if (pagos.empty() || d.Eof()) AbreDestino(d, s, a_.SisCodEmpresaDestino, true);
        } else {
            AbreDestino(d, s, a_.SisCodEmpresaDestino, false);
        }
        if (d.Eof()) {
            d.Close();
            return Desfecho::Ignorado;
        }
        if (!porValor_ && !daCopiaDaVenda(s)) {
            d.Close();
            return Desfecho::Ignorado;
        }
        const long long qtdeDestino = d.FieldByName("QTDE_PARCELAS").AsInteger();
        const long long qtdeOrigem = s.FieldByName("QTDE_PARCELAS").AsInteger();
        Alvo k = alvoDe(s);
        if (porValor_)
            k = {k.cliente, d.FieldByName("serie").AsString(), d.FieldByName("nr_documento").AsString(),
                 d.FieldByName("parcela").AsString()};
        d.Close();
        if (!porValor_ && qtdeOrigem > qtdeDestino) {
            // Only the last instalment, fully paid, takes the whole document over.
            if (rtl::StrToInt(s.FieldByName("PARCELA").AsString()) != qtdeOrigem ||
                s.FieldByName("VALOR").AsFloat() > s.FieldByName("VALOR_AMORTIZADO").AsFloat())
                return Desfecho::SemPasso;
            documentoInteiro(s, p);
            return Desfecho::Copiado;
        }
        std::optional<Caixa> caixa;
        const double pago = s.FieldByName("DINHEIRO").AsFloat() + s.FieldByName("CHEQUE_AVISTA").AsFloat();
        // A payment the cash box books already (this copy's own entry, or the official one the
        // cash-book copy brought) books nothing, whichever copy brought its write-off row: no
        // cash-entry code is taken for it (the business database's procedure may advance a counter).
        if (!a_.CaixaFinanceiro.empty() && pago != 0 && !ligada(s, k) && !oficialNoCaixa(s, k)) {
            const db::Value dia = hoje();
            caixa = Caixa{NovoCodigoCxaLancto(ctx_.QueryContingencia2, a_.SisCodEmpresaDestino, a_.CaixaFinanceiro,
                                              rtl::Date()),
                          dia};
        }
        // By document, a write-off there already on an instalment that reads as the official one, its
        // payment booked, has nothing left to write: its batch would set the instalment to what it
        // holds (unless that update would fire triggers). The batch still goes to the trace, which
        // keeps the last one built.
        if (!porValor_ && !caixa && base_.igualDispensa("TBRECDOCUMENTO") && baixaCopiada(s, k) &&
            parcelaComoOficial(s, k)) {
            base_.guarda(lote(s, k, nullptr, caixa), kTraco);
            return Desfecho::Ignorado;
        }
        const std::string* reg = nullptr;
        std::string registradora = s.FieldByName("REGISTRADORA").AsString();
        if (registradora.empty()) registradora = a_.Registradora;
        if (porValor_ && !registradora.empty()) reg = &registradora;
        executa(s, k, reg, caixa);
        return Desfecho::Copiado;
    }

private:
    // The period's sets, read before its first row. A period with more rows than a set holds is read
    // a day at a time instead (the rows come in the order of their payment): a statement or so per
    // day, not two trips to the official database per row. A row whose day is unknown asks the
    // databases itself.
    void conjuntosPara(db::Query& s, const Periodo& p) {
        if (!carregado_) {
            carregado_ = true;
            carregaPeriodo(p);
            porDia_ = !origens_.completo() || !baixas_.completo();
        }
        if (!porDia_) return;
        const db::Value pago = s.FieldByName("DATA_PAGAMENTO").value();
        std::optional<db::Value> d;
        if (pago.is<db::Timestamp>()) d = db::Value(pago.get<db::Timestamp>().date);
        else if (pago.is<db::Date>()) d = pago;
        if (d && dia_ == d) return;
        dia_ = d;
        if (d) {
            carregaPeriodo({true, *d, *d});
        } else {
            origens_.limpa();
            baixas_.limpa();
            registro_.limpa();
            documentos_.clear();
            documentosLidos_ = false;
        }
    }

    // By document, what the period's rows hold on both sides: which order each receivable is of in
    // the official database, the copy the record names for each of those orders, and the
    // destination's write-offs of the period with their instalment and origin.
    void carregaPeriodo(const Periodo& p) {
        registro_.limpa();
        documentos_.clear();
        documentosLidos_ = true;
        ctx_.probe(false);
        origens_.carrega(ctx_.QueryPesquisa, OrigensDoPeriodo(a_.EmpresaOrigem, p), 3);
        ctx_.probe(true);
        baixas_.carrega(ctx_.QueryContingencia2, BaixasDoPeriodo(a_.SisCodEmpresaDestino, p), 5);
        // The destination's documents of the numbers the period's write-offs name, as coarse keys:
        // none to go by when the period's origins were too many to hold.
        if (!origens_.completo()) documentosLidos_ = false;
        std::vector<std::string> numeros;
        for (const auto& o : origens_.linhas()) {
            if (!o.first[2].is<std::string>()) {
                documentosLidos_ = false;
                break;
            }
            numeros.push_back(LiteralTexto(o.first[2].get<std::string>()));
        }
        std::sort(numeros.begin(), numeros.end());
        numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
        db::Query& q = ctx_.QueryContingencia2;
        for (std::size_t i = 0; documentosLidos_ && i < numeros.size(); i += 500) {
            std::string lista;
            for (std::size_t j = i; j < std::min(numeros.size(), i + 500); ++j) lista += (lista.empty() ? "" : ",") + numeros[j];
            PoeLiteral(q, {"SELECT DISTINCT TBRECDOCUMENTO.CLIENTE, TBRECDOCUMENTO.SERIE, TBRECDOCUMENTO.NR_DOCUMENTO "
                           "FROM DBA.TBRECDOCUMENTO INNER JOIN DBA.TBRECORIGEM ON TBRECORIGEM.EMPRESA = "
                           "TBRECDOCUMENTO.EMPRESA AND TBRECORIGEM.CLIENTE = TBRECDOCUMENTO.CLIENTE AND TBRECORIGEM.SERIE = "
                           "TBRECDOCUMENTO.SERIE AND TBRECORIGEM.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO",
                           "WHERE TBRECDOCUMENTO.EMPRESA = " + LiteralTexto(a_.SisCodEmpresaDestino) +
                               " AND TBRECDOCUMENTO.NR_DOCUMENTO IN (" + lista + ")"});
            for (q.Open(); !q.Eof(); q.Next()) {
                const std::optional<std::string> c = grosseira(q.Fields(0).value(), q.Fields(1).value(), q.Fields(2).value());
                if (!c) documentosLidos_ = false;
                else documentos_.insert(*c);
            }
            q.Close();
        }
        std::vector<std::string> vendas;
        for (const auto& o : origens_.linhas())
            if (const db::Field v = origens_.campo(o.second, 0); !v.IsNull() && !v.AsString().empty())
                vendas.push_back(v.AsString());
        if (vendas.empty()) return;
        venda::GaranteRegistro(ctx_);
        db::Query oficial("QueryBaixaVendas");
        oficial.DatabaseName = ctx_.DatabaseBDQuorvel.DatabaseName;
        venda::CopiasRegistradas(registro_, ctx_.QueryContingencia2, oficial, a_.EmpresaOrigem, a_.SisCodEmpresaDestino,
                                 vendas);
    }

    // A document's key as a coarse text (AcrescentaGrosseiro). None for a value that is no text, or
    // when the period's documents could not be read as such.
    std::optional<std::string> grosseira(const db::Value& cliente, const db::Value& serie, const db::Value& documento) const {
        std::string d;
        for (const db::Value* v : {&cliente, &serie, &documento})
            if (!AcrescentaGrosseiro(d, *v)) return std::nullopt;
        return d;
    }
    std::optional<std::string> grosseira(db::Query& s) const {
        if (!documentosLidos_) return std::nullopt;
        return grosseira(s.FieldByName("CLIENTE").value(), s.FieldByName("SERIE").value(), s.FieldByName("NR_DOCUMENTO").value());
    }

    // What the row's own probes would say, when the period's sets hold every answer: a write-off
    // copied before onto the instalment of its sale's recorded copy, reading as the official one,
    // with nothing to book, is left as it is (its batch to the trace); one on an instalment of
    // another order is refused. Nothing when any answer is missing: the row asks the databases.
    std::optional<Desfecho> peloPeriodo(db::Query& s) {
        const Alvo k = alvoDe(s);
        const ConjuntoDoDestino::Linha* b =
            baixas_.procura({db::Value(k.cliente), db::Value(k.serie), db::Value(k.documento), db::Value(k.parcela),
                             s.FieldByName("DATA_PAGAMENTO").value()});
        const ConjuntoDoDestino::Linha* o = origens_.procura(
            {s.FieldByName("CLIENTE").value(), s.FieldByName("SERIE").value(), s.FieldByName("NR_DOCUMENTO").value()});
        // A document the destination holds no instalment of, under any spelling the engine would take
        // for its key, has nothing to write to.
        if (const std::optional<std::string> c = grosseira(s); c && !documentos_.contains(*c)) return Desfecho::Ignorado;
        if (!b || !o) return std::nullopt;
        const auto texto = [](const db::Field& f) { return f.IsNull() ? std::string() : f.AsString(); };
        if (const std::string venda = texto(origens_.campo(*o, 0)); !venda.empty()) {
            const ConjuntoDoDestino::Linha* r = registro_.procura({db::Value(venda)});
            if (!r) return std::nullopt;
            const std::string copia = texto(registro_.campo(*r, 0));
            if (copia.empty() || copia != texto(baixas_.campo(*b, 3))) return Desfecho::Ignorado;
        }
        if (s.FieldByName("QTDE_PARCELAS").AsInteger() > baixas_.campo(*b, 2).AsInteger()) return std::nullopt;
        const double pago = s.FieldByName("DINHEIRO").AsFloat() + s.FieldByName("CHEQUE_AVISTA").AsFloat();
        if (!a_.CaixaFinanceiro.empty() && pago != 0) return std::nullopt;
        if (NumeroOuZero(baixas_.campo(*b, 0)) != NumeroOuZero(s.FieldByName("VALOR_AMORTIZADO")) ||
            DataOuNulo(baixas_.campo(*b, 1)) != DataOuNulo(s.FieldByName("DATA_BAIXA")) ||
            !base_.igualDispensa("TBRECDOCUMENTO"))
            return std::nullopt;
        base_.guarda(lote(s, k, nullptr, std::nullopt), kTraco);
        return Desfecho::Ignorado;
    }

    // By document the write-off is of a sale's receivable: it goes to the instalment of that sale's
    // copy, never to one of another order that holds the same key in the contingency database.
    bool daCopiaDaVenda(db::Query& s) {
        const Chave origem{{"CLIENTE", s.FieldByName("CLIENTE").value()},
                           {"SERIE", s.FieldByName("SERIE").value()},
                           {"NR_DOCUMENTO", s.FieldByName("NR_DOCUMENTO").value()}};
        const auto pedidoDa = [&](db::Query& q, const std::string& empresa) {
            Chave k{{"EMPRESA", db::Value(empresa)}};
            k.insert(k.end(), origem.begin(), origem.end());
            PoeLiteral(q, LinhasDaChave("SELECT PEDIDO_VENDA FROM DBA.TBRECORIGEM", k));
            q.Open();
            const std::string p = q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
            q.Close();
            return p;
        };
        ctx_.probe(false);
        const std::string venda = pedidoDa(ctx_.QueryPesquisa, a_.EmpresaOrigem);
        ctx_.probe(true);
        if (venda.empty()) return true;
        venda::GaranteRegistro(ctx_);
        db::Query oficial("QueryBaixaVenda");
        oficial.DatabaseName = ctx_.DatabaseBDQuorvel.DatabaseName;
        const std::string copia =
            venda::CopiaNoDestino(base_, oficial, ctx_.QueryContingencia2, a_.EmpresaOrigem, venda, a_.SisCodEmpresaDestino);
        return !copia.empty() && copia == pedidoDa(ctx_.QueryContingencia2, a_.SisCodEmpresaDestino);
    }

    bool baixaCopiada(db::Query& s, const Alvo& k) {
        return base_.existe(ctx_.QueryContingencia2, "TBRECBAIXA",
                            {{"EMPRESA", db::Value(a_.SisCodEmpresaDestino)},
                             {"CLIENTE", db::Value(k.cliente)},
                             {"NR_DOCUMENTO", db::Value(k.documento)},
                             {"SERIE", db::Value(k.serie)},
                             {"PARCELA", db::Value(k.parcela)},
                             {"DATA_PAGAMENTO", s.FieldByName("DATA_PAGAMENTO").value()}});
    }

    bool parcelaComoOficial(db::Query& s, const Alvo& k) {
        db::Query& q = ctx_.QueryContingencia2;
        AbreVinculado(q, {"SELECT VALOR_AMORTIZADO, DATA_BAIXA FROM DBA.TBRECDOCUMENTO WHERE EMPRESA = :EMPRESA AND "
                          "CLIENTE = :CLIENTE AND SERIE = :SERIE AND NR_DOCUMENTO = :NR_DOCUMENTO AND PARCELA = :PARCELA"},
                      {{"EMPRESA", db::Value(a_.SisCodEmpresaDestino)},
                       {"CLIENTE", db::Value(k.cliente)},
                       {"SERIE", db::Value(k.serie)},
                       {"NR_DOCUMENTO", db::Value(k.documento)},
                       {"PARCELA", db::Value(k.parcela)}});
        const bool igual = !q.Eof() &&
                           NumeroOuZero(q.Fields(0)) == NumeroOuZero(s.FieldByName("VALOR_AMORTIZADO")) &&
                           DataOuNulo(q.Fields(1)) == DataOuNulo(s.FieldByName("DATA_BAIXA"));
        q.Close();
        return igual;
    }

    // An entry links the payment, in whichever box: under the instalment it goes to, or under the
    // official one (the official link the cash-book copy brought, by value another document's).
    bool ligada(db::Query& s, const Alvo& k) {
        const Alvo o = alvoDe(s);
        for (const Alvo* x : {&k, &o}) {
            if (x == &o && o.serie == k.serie && o.documento == k.documento && o.parcela == k.parcela) break;
            if (base_.existeComTexto(LigacoesDaBaixa(), ParametrosDaBaixa({.empresa = a_.SisCodEmpresaDestino,
                                                                           .cliente = db::Value(x->cliente),
                                                                           .serie = db::Value(x->serie),
                                                                           .documento = db::Value(x->documento),
                                                                           .parcela = db::Value(x->parcela),
                                                                           .pagamento = s.FieldByName("DATA_PAGAMENTO").value()})))
                return true;
        }
        return false;
    }

    // The official entry of the payment carries the official document.
    bool oficialNoCaixa(db::Query& s, const Alvo& k) {
        return base_.existeComTexto(LancamentoOficialDoPagamento(),
                                    ParametrosDoPagamento({.empresa = a_.SisCodEmpresaDestino,
                                                           .caixa = a_.CaixaFinanceiro,
                                                           .documento = s.FieldByName("NR_DOCUMENTO").AsString(),
                                                           .complemento2 = "CLIENTE:" + k.cliente,
                                                           .dinheiro = s.FieldByName("DINHEIRO").value(),
                                                           .cheque = s.FieldByName("CHEQUE_AVISTA").value(),
                                                           .dia = s.FieldByName("DATA_PAGAMENTO").value()}));
    }

    Lote lote(db::Query& s, const Alvo& k, const std::string* reg, const std::optional<Caixa>& caixa) {
        Lote l = base_.lote();
        l.desliga();
        escreveLote(l, s, k, a_, reg, caixa);
        l.liga();
        return l;
    }

    void executa(db::Query& s, const Alvo& k, const std::string* reg, const std::optional<Caixa>& caixa) {
        db::Query q("QueryBaixa");
        q.DatabaseName = ctx_.DatabaseContingencia.DatabaseName;
        Lote l = lote(s, k, reg, caixa);
        base_.grava(l, kTraco, &q);
    }

    void documentoInteiro(db::Query& s, const Periodo& p) {
        inteiroRodou_ = true;
        ctx_.probe(false);
        db::Query& doc = ctx_.QueryPesquisa;
        AbreDocumentoInteiro(doc, s, a_.EmpresaOrigem, p);
        ctx_.probe(true);
        for (; !doc.Eof(); doc.Next()) {
            escrevendo = &doc;
            executa(doc, alvoDe(doc), nullptr, std::nullopt);
        }
        doc.Close();
        escrevendo = &s;
    }

    Copiador& base_;
    ContextoCopia& ctx_;
    const AjustesCopia& a_;
    bool porValor_;
    bool inteiroRodou_ = false;
    bool carregado_ = false;
    bool porDia_ = false;
    std::optional<db::Value> dia_;  // the day the sets were read for, a day at a time
    ConjuntoDoDestino origens_, baixas_, registro_;
    bool documentosLidos_ = true;
    std::set<std::string> documentos_;  // the destination's documents of the period's numbers, coarse
};

}  // namespace

ResultadoCopia VerificaBaixas(ContextoCopia& ctx, const std::string& DtI, const std::string& DtF, vcl::ProgressBar* Pg,
                              bool PorValor) {
    const AjustesCopia& a = ctx.ajustes;
    Copiador base(ctx, {.passo = "Baixas",
                        .registro = "TBRECBAIXA",
                        .paraNaFalha = true,
                        .progresso = {.rotulo = PorValor ? &ctx.LabelInfoDocs : &ctx.LabelInfo,
                                      .barra = Pg,
                                      .legendaDoTotal = [](long long n) { return "Baixas (" + std::to_string(n) + ") ->"; },
                                      .legendaDaLinha =
                                          [](long long n, long long total) {
                                              return "Baixas(" + std::to_string(total) + "-" + std::to_string(n) + ") ->";
                                          },
                                      .mostraBarra = true,
                                      .depoisDaLinha = true}});
    base.apagaTraco(kTraco);
    Periodo p;
    Copia copia(base, PorValor);
    db::Query& s = ctx.QueryTrabalho;
    // A field of the row being written (a whole document's instalment, or the write-off).
    const auto campo = [&](const char* nome) {
        const db::Field* f = (copia.escrevendo ? *copia.escrevendo : s).FindField(nome);
        return f ? f->AsString() : std::string();
    };
    return CopiaDoPeriodo(
        base, s, p, DtI, DtF, a.DtHoraUltimaBaixa,
        [&](db::Query& q, bool contagem) {
            if (contagem)
                ContaBaixas(q, a.EmpresaOrigem, p, PorValor);
            else
                SelecionaBaixas(q, a.EmpresaOrigem, p, PorValor);
        },
        [&] { return copia.uma(s, p); },
        [&](const std::string& erro) {
            return LinhasDaFalha("Erro na baixa : ",
                                 RegistroDaBaixa(campo("CLIENTE"), campo("SERIE"), campo("NR_DOCUMENTO"),
                                                 campo("DATA_PAGAMENTO")),
                                 erro);
        },
        [&] {
            return NomeRegistro("TBRECBAIXA", {{"CLIENTE", db::Value(campo("CLIENTE"))},
                                               {"SERIE", db::Value(campo("SERIE"))},
                                               {"NR_DOCUMENTO", db::Value(campo("NR_DOCUMENTO"))},
                                               {"PARCELA", db::Value(campo("PARCELA"))}});
        });
}

}  // namespace talvex::transfer
