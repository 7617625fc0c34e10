/*
 * Builds the SQL for the receivable write-off copy and runs the period loop around it. The loop is
 * the selection and count of a period's write-offs, the lookup of the destination instalment, the
 * payments of one instalment, the period-wide set queries and the reads of a whole document. The
 * shared column and join line lists are pieced together by `origem`, and callers append their own
 * conditions after its WHERE. `CopiaDoPeriodo` computes the period in `prepara` before `contagem`
 * and `linhas` bind it, so `p` must be set before any selection text is made.
 */
#include "forms/financeiro/BaixasTextos.h"

#include <algorithm>
#include <vector>

#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

namespace {

using Linhas = std::vector<std::string>;

// The write-off columns shared by SelecionaBaixas and AbreDocumentoInteiro; the write-off's
// DATA_BAIXA is aliased DATA_BAIXA2 so the instalment's own DATA_BAIXA, also selected, keeps its
// name in the same row.
const Linhas kColunasMeio = {
    "TBRECBAIXA.DATA_PAGAMENTO,TBRECBAIXA.DATA_BAIXA AS DATA_BAIXA2,TBRECBAIXA.VALOR_BAIXA,TBRECBAIXA.JUROS,"
    "TBRECBAIXA.MULTA,TBRECBAIXA.DESCONTO,TBRECBAIXA.USUARIO,TBRECBAIXA.JUROS_ORIGINAL,TBRECBAIXA.MULTA_ORIGINAL,",
    "TBRECBAIXA.DESCONTO_ORIGINAL,TBRECBAIXA.AUTORIZADO,TBRECBAIXA.OUTROS,TBRECBAIXA.OUTROS_ORIGINAL,",
    "TBRECBAIXA.DINHEIRO,TBRECBAIXA.DEPOSITO,TBRECBAIXA.CREDITO_C_C,TBRECBAIXA.CHEQUE_AVISTA,TBRECBAIXA.PRE_DATADO,"
    "TBRECBAIXA.CARTAO_CREDITO,TBRECBAIXA.ORIGEM,TBRECBAIXA.DOCUMENTO,TBRECBAIXA.CCUSTO_OUTROS,",
};

// Matches a write-off to its instalment on the full five-part key, parcela included.
const Linhas kJuncaoBaixa = {
    "TBRECBAIXA.EMPRESA = TBRECDOCUMENTO.EMPRESA AND  ", "TBRECBAIXA.CLIENTE = TBRECDOCUMENTO.CLIENTE AND  ",
    "TBRECBAIXA.serie = TBRECDOCUMENTO.serie AND  ", "TBRECBAIXA.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO AND  ",
    "TBRECBAIXA.parcela = TBRECDOCUMENTO.Parcela "};

// Matches the origin on the document key without parcela, so every instalment of a document joins
// the same origin row.
const Linhas kJuncaoOrigem = {
    "TBRECORIGEM.EMPRESA = TBRECDOCUMENTO.EMPRESA AND  ", "TBRECORIGEM.CLIENTE = TBRECDOCUMENTO.CLIENTE AND  ",
    "TBRECORIGEM.serie = TBRECDOCUMENTO.serie AND  ", "TBRECORIGEM.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO  "};

void junta(Linhas& a, const Linhas& b) { a.insert(a.end(), b.begin(), b.end()); }

// With an end date both bounds compare DATE() of the column, so a write-off at any hour of the
// last day still counts; without one the raw column is compared, which lets a timestamp start from
// PeriodoDasBaixas select from that second on. DATAF appears in the text only when comFim,
// matching the binds.
std::string condicaoBaixa(const Periodo& p) {
    return p.comFim ? "AND (DATE(TBRECDOCUMENTO.DATA_baixa) >= :DATAI AND DATE(TBRECDOCUMENTO.DATA_baixa) <= :DATAF)"
                    : "AND TBRECDOCUMENTO.DATA_BAIXA >= :DATAI";
}

std::string condicaoPagamento(const Periodo& p) {
    return p.comFim ? "AND (DATE(DATA_PAGAMENTO) >= :DATAI AND DATE(DATA_PAGAMENTO) <= :DATAF)"
                    : "AND DATA_PAGAMENTO >= :DATAI";
}

// FROM, the joins (by document: only receivables of an invoiced order) and the company.
Linhas origem(bool porValor) {
    // Every caller appends conditions starting with AND, which relies on the WHERE being the last
    // line here.
    Linhas l{"FROM DBA.TBRECBAIXA", "INNER JOIN DBA.TBRECDOCUMENTO ON "};
    junta(l, kJuncaoBaixa);
    l.push_back("INNER JOIN DBA.TBRECORIGEM ON ");
    junta(l, kJuncaoOrigem);
    // By document only: the order must carry a fiscal note other than '0000000' or an ECF series,
    // otherwise the write-off is not selected at all.
    if (!porValor) {
        l.push_back("JOIN DBA.TBVENPEDIDO ON  TBVENPEDIDO.EMPRESA = TBRECORIGEM.EMPRESA AND ");
        l.push_back(" TBVENPEDIDO.PEDIDO = TBRECORIGEM.PEDIDO_VENDA AND (TBVENPEDIDO.NOTA_FISCAL <> '0000000' OR "
                    "TBVENPEDIDO.SERIE_ECF IS NOT NULL) ");
    }
    l.push_back("WHERE TBRECBAIXA.EMPRESA = :EMPRESA");
    return l;
}

// Keeps only the calendar date of a TDateTime, dropping the time part.
db::Value dia(rtl::TDateTime t) {
    const rtl::DateParts d = rtl::DecodeDate(t);
    return db::Date{d.year, d.month, d.day};
}

}  // namespace

// Reset clears the previous statement before the new lines go in; DATAF is bound only when the
// period has an end, since only then does the text name it.
void PoeSelecaoDoPeriodo(db::Query& q, std::vector<std::string> linhas, const std::string& empresa, const Periodo& p) {
    q.Reset();
    q.SQL().setLines(std::move(linhas));
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DATAI").setValue(p.inicio);
    if (p.comFim) q.ParamByName("DATAF").setValue(p.fim);
    Parametros(q.SQL());
}

// Three cases: an explicit DtI gives a closed period of dates; no DtI and no last write-off time
// gives an open period from today; otherwise an open period starting one second after the last
// time, as a timestamp.
Periodo PeriodoDasBaixas(const std::string& DtI, const std::string& DtF, const std::string& DtHoraUltimaBaixa) {
    if (!DtI.empty()) return {true, dia(rtl::StrToDate(DtI)), dia(rtl::StrToDate(DtF))};
    if (DtHoraUltimaBaixa.empty()) return {false, dia(rtl::Date()), {}};
    // Whole seconds: a fraction of a day would not give the next second back exactly.
    const rtl::TDateTime t = rtl::StrToDateTime(DtHoraUltimaBaixa);
    const rtl::TimeParts h = rtl::DecodeTime(t);
    rtl::DateParts d = rtl::DecodeDate(t);
    // Example: 10:15:30 gives 36931, rebuilt below as 10, 615 % 60 = 15, 31, that is 10:15:31.
    int segundo = h.hour * 3600 + h.minute * 60 + h.second + 1;
    // Example: 23:59:59 gives 86400, so the date moves to the next day at 00:00:00; EncodeDate
    // plus one crosses month and year ends.
    if (segundo == 86400) {
        d = rtl::DecodeDate(rtl::EncodeDate(d.year, d.month, d.day) + 1);
        segundo = 0;
    }
    return {false, db::Timestamp{{d.year, d.month, d.day}, {segundo / 3600, segundo / 60 % 60, segundo % 60, 0}}, {}};
}

void ContaBaixas(db::Query& q, const std::string& empresa, const Periodo& p, bool porValor) {
    // By value the count filters on the instalment's DATA_BAIXA; by document it filters on the
    // payment date.
    Linhas l{"SELECT COUNT(*) "};
    junta(l, origem(porValor));
    l.push_back(porValor ? condicaoBaixa(p) : condicaoPagamento(p));
    PoeSelecaoDoPeriodo(q, std::move(l), empresa, p);
}

// The first four columns are the write-off's key, followed by the shared columns, then the
// instalment and origin fields that Copia::uma reads (DATA_BAIXA, QTDE_PARCELAS, VALOR_AMORTIZADO,
// VALOR).
void SelecionaBaixas(db::Query& q, const std::string& empresa, const Periodo& p, bool porValor) {
    Linhas l{"SELECT ", "TBRECBAIXA.CLIENTE,TBRECBAIXA.NR_DOCUMENTO,TBRECBAIXA.PARCELA,TBRECBAIXA.SERIE,"};
    junta(l, kColunasMeio);
    junta(l, {"TBRECBAIXA.TROCO,TBRECBAIXA.MOTIVO_DESCONTO,TBRECBAIXA.TIPO_BAIXA,TBRECBAIXA.LOCAL_COBRANCA,"
              "TBRECBAIXA.REGISTRADORA, ",
              "TBRECDOCUMENTO.DATA_BAIXA,", "TBRECORIGEM.QTDE_PARCELAS,", "TBRECDOCUMENTO.VALOR_AMORTIZADO,",
              "TBRECDOCUMENTO.VALOR"});
    junta(l, origem(porValor));
    // By value both conditions apply, so a row needs its instalment written off and its payment
    // inside the period.
    if (porValor) l.push_back(condicaoBaixa(p));
    l.push_back(condicaoPagamento(p));
    // Rows come in payment order, which the day-at-a-time set reading in Baixas.cpp depends on to
    // reload only when the day changes.
    l.push_back("ORDER BY TBRECBAIXA.EMPRESA,TBRECBAIXA.DATA_PAGAMENTO ");
    PoeSelecaoDoPeriodo(q, std::move(l), empresa, p);
}

void AbreDestino(db::Query& d, db::Query& s, const std::string& empresaDestino, bool porValor,
                 const std::vector<db::Value>* pagamentos) {
    Linhas l;
    // By value only the first candidate is taken, and its parcela, nr_documento and serie are
    // selected so the caller can redirect the write-off there.
    if (porValor)
        l.push_back("SELECT top 1 TBRECDOCUMENTO.Data_Baixa,TBRECORIGEM.QTDE_PARCELAS,TBRECDOCUMENTO.VALOR_AMORTIZADO,"
                    "TBRECDOCUMENTO.VALOR,TBRECDOCUMENTO.parcela,TBRECDOCUMENTO.nr_documento,tbrecdocumento.serie "
                    "FROM DBA.TBRECDOCUMENTO ");
    else
        l.push_back("SELECT TBRECDOCUMENTO.Data_Baixa,TBRECORIGEM.QTDE_PARCELAS,TBRECDOCUMENTO.VALOR_AMORTIZADO,"
                    "TBRECDOCUMENTO.VALOR FROM DBA.TBRECDOCUMENTO ");
    l.push_back("INNER JOIN DBA.TBRECORIGEM ON ");
    junta(l, kJuncaoOrigem);
    if (porValor) {
        l.push_back("WHERE TBRECDOCUMENTO.EMPRESA = :EMPRESA AND TBRECDOCUMENTO.CLIENTE = :CLIENTE AND "
                    "TBRECDOCUMENTO.PARCELA = :parcela and TBRECDOCUMENTO.VALOR = :VALOR AND ");
        // Given payment dates, the target is the instalment already holding a write-off on one of
        // those dates, open or closed; without them it must still be open.
        if (pagamentos) {
            std::string lista;
            for (const db::Value& v : *pagamentos) lista += (lista.empty() ? "" : ",") + Literal(v);
            l.push_back("EXISTS (SELECT NULL FROM DBA.TBRECBAIXA WHERE TBRECBAIXA.EMPRESA = TBRECDOCUMENTO.EMPRESA AND "
                        "TBRECBAIXA.CLIENTE = TBRECDOCUMENTO.CLIENTE AND TBRECBAIXA.SERIE = TBRECDOCUMENTO.SERIE AND "
                        "TBRECBAIXA.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO AND TBRECBAIXA.PARCELA = "
                        "TBRECDOCUMENTO.PARCELA AND TBRECBAIXA.DATA_PAGAMENTO IN (" + lista + ")) ");
        } else {
            l.push_back("TBRECDOCUMENTO.DATA_BAIXA IS NULL ");
        }
        // Equal candidates: the same data always gives the same instalment.
        l.push_back("ORDER BY TBRECDOCUMENTO.DATA_VEN_UTIL,TBRECDOCUMENTO.NR_DOCUMENTO,TBRECDOCUMENTO.SERIE");
    } else {
        // By document the lookup returns every instalment of the same document, and the caller
        // only tests whether any exist and reads QTDE_PARCELAS.
        l.push_back("WHERE TBRECDOCUMENTO.EMPRESA = :EMPRESA AND TBRECDOCUMENTO.CLIENTE = :CLIENTE AND "
                    "TBRECDOCUMENTO.NR_DOCUMENTO = :NR_DOCUMENTO AND TBRECDOCUMENTO.SERIE = :SERIE ");
    }
    d.Reset();
    d.SQL().setLines(std::move(l));
    d.ParamByName("EMPRESA").setAsString(empresaDestino);
    d.ParamByName("CLIENTE").setValue(s.FieldByName("CLIENTE").value());
    if (porValor) {
        d.ParamByName("parcela").setValue(s.FieldByName("PARCELA").value());
        d.ParamByName("VALOR").setValue(s.FieldByName("VALOR").value());
    } else {
        d.ParamByName("NR_DOCUMENTO").setValue(s.FieldByName("NR_DOCUMENTO").value());
        d.ParamByName("SERIE").setValue(s.FieldByName("SERIE").value());
    }
    Parametros(d.SQL());
    d.Open();
}

// Collects the payment date of every write-off on the source row's instalment; the result is empty
// when the instalment has none.
std::vector<db::Value> PagamentosDaParcela(db::Query& q, db::Query& s, const std::string& empresa) {
    q.Reset();
    q.SQL().setLines({"SELECT DATA_PAGAMENTO FROM DBA.TBRECBAIXA WHERE EMPRESA = :EMPRESA AND CLIENTE = :CLIENTE AND "
                      "SERIE = :SERIE AND NR_DOCUMENTO = :NR_DOCUMENTO AND PARCELA = :PARCELA "});
    q.ParamByName("EMPRESA").setAsString(empresa);
    for (const char* c : {"CLIENTE", "SERIE", "NR_DOCUMENTO", "PARCELA"}) q.ParamByName(c).setValue(s.FieldByName(c).value());
    Parametros(q.SQL());
    std::vector<db::Value> v;
    for (q.Open(); !q.Eof(); q.Next()) v.push_back(q.Fields(0).value());
    q.Close();
    return v;
}

namespace {
// Binds the same parameters into a detached SqlText and returns its lines, so the statement
// travels as plain text to a caller that runs it on its own query.
std::vector<std::string> inlinado(std::vector<std::string> linhas, const std::string& empresa, const Periodo& p) {
    db::SqlText t;
    t.setLines(std::move(linhas));
    t.ParamByName("EMPRESA").setAsString(empresa);
    t.ParamByName("DATAI").setValue(p.inicio);
    if (p.comFim) t.ParamByName("DATAF").setValue(p.fim);
    Parametros(t);
    return t.Lines();
}
}  // namespace

std::vector<std::string> OrigensDoPeriodo(const std::string& empresa, const Periodo& p) {
    // The first three columns are the document key and the sale order follows, which Copia reads
    // as the set's key and its first field.
    Linhas l{"SELECT DISTINCT TBRECORIGEM.CLIENTE,TBRECORIGEM.SERIE,TBRECORIGEM.NR_DOCUMENTO,TBRECORIGEM.PEDIDO_VENDA "};
    junta(l, origem(false));
    l.push_back(condicaoPagamento(p));
    return inlinado(std::move(l), empresa, p);
}

std::vector<std::string> BaixasDoPeriodo(const std::string& empresa, const Periodo& p) {
    // Five key columns (the instalment plus payment date) come first, then the amortized value,
    // write-off date, instalment count and order; origem(true) leaves out the invoiced-order join.
    Linhas l{"SELECT TBRECBAIXA.CLIENTE,TBRECBAIXA.SERIE,TBRECBAIXA.NR_DOCUMENTO,TBRECBAIXA.PARCELA,"
             "TBRECBAIXA.DATA_PAGAMENTO,TBRECDOCUMENTO.VALOR_AMORTIZADO,TBRECDOCUMENTO.DATA_BAIXA,"
             "TBRECORIGEM.QTDE_PARCELAS,TBRECORIGEM.PEDIDO_VENDA "};
    junta(l, origem(true));
    l.push_back(condicaoPagamento(p));
    return inlinado(std::move(l), empresa, p);
}

// Reads every write-off within the period on any instalment of the source row's document, in
// payment order, so the whole document can be written instalment by instalment.
void AbreDocumentoInteiro(db::Query& q, db::Query& s, const std::string& empresa, const Periodo& p) {
    Linhas l{"SELECT ", "TBRECBAIXA.CLIENTE,TBRECBAIXA.NR_DOCUMENTO,TBRECBAIXA.PARCELA,TBRECBAIXA.SERIE,",
             "TBRECDOCUMENTO.VALOR_AMORTIZADO,TBRECDOCUMENTO.DATA_BAIXA,"};
    junta(l, kColunasMeio);
    junta(l, {"TBRECBAIXA.TROCO,TBRECBAIXA.MOTIVO_DESCONTO,TBRECBAIXA.TIPO_BAIXA,TBRECBAIXA.LOCAL_COBRANCA,"
              "TBRECBAIXA.REGISTRADORA ",
              "FROM DBA.TBRECDOCUMENTO ", "INNER JOIN DBA.TBRECBAIXA ON "});
    junta(l, kJuncaoBaixa);
    l.push_back("WHERE TBRECDOCUMENTO.EMPRESA = :EMPRESA AND TBRECDOCUMENTO.CLIENTE = :CLIENTE AND "
                "TBRECDOCUMENTO.NR_DOCUMENTO = :NR_DOCUMENTO AND TBRECDOCUMENTO.SERIE = :SERIE ");
    l.push_back(condicaoPagamento(p));
    l.push_back("ORDER BY TBRECBAIXA.DATA_PAGAMENTO ");
    q.Reset();
    q.SQL().setLines(std::move(l));
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("CLIENTE").setValue(s.FieldByName("CLIENTE").value());
    q.ParamByName("NR_DOCUMENTO").setValue(s.FieldByName("NR_DOCUMENTO").value());
    q.ParamByName("SERIE").setValue(s.FieldByName("SERIE").value());
    q.ParamByName("DATAI").setValue(p.inicio);
    if (p.comFim) q.ParamByName("DATAF").setValue(p.fim);
    Parametros(q.SQL());
    q.Open();
}

copiador::ResultadoCopia CopiaDoPeriodo(copiador::Copiador& base, db::Query& origem, Periodo& p, const std::string& DtI,
                                        const std::string& DtF, const std::string& ultima,
                                        const std::function<void(db::Query&, bool)>& selecao,
                                        const std::function<copiador::Desfecho()>& linha,
                                        const std::function<std::vector<std::string>(const std::string&)>& falha,
                                        const std::function<std::string()>& registro) {
    copiador::ContextoCopia& ctx = base.ctx;
    // probe(true) is switched on before the first row only, because the count and selection
    // callbacks switch it off to read the source.
    bool primeira = true;
    // A row's failure is said by its four lines, read from the row while it is being written.
    bool naLinha = false;
    // A failure outside a row, during preparation or selection, yields no lines; naLinha is
    // cleared after one use so a single failure is reported once.
    base.linhasDaFalha([&](const std::string&, const std::string& erro) {
        if (!naLinha) return std::vector<std::string>{};
        naLinha = false;
        return falha(erro);
    });
    return base.copia(
        {.query = &origem,
         .prepara =
             [&] {
                 p = PeriodoDasBaixas(DtI, DtF, ultima);
                 return true;
             },
         .contagem =
             [&](db::Query& q) {
                 ctx.probe(false);
                 selecao(q, true);
             },
         .linhas =
             [&](db::Query& q) {
                 ctx.probe(false);
                 selecao(q, false);
             }},
        [&] {
            if (primeira) ctx.probe(true);
            primeira = false;
            naLinha = true;
            const copiador::Desfecho d = linha();
            naLinha = false;
            return d;
        },
        registro);
}

std::vector<std::string> LinhasDaFalha(const std::string& cabeca, std::string registro, const std::string& erro) {
    // Four lines: the header, the record description, the error text and a blank separator.
    return {cabeca, std::move(registro), "Erro Ocorrido : " + erro, ""};
}

std::string RegistroDaBaixa(const std::string& cliente, const std::string& serie, const std::string& documento,
                            const std::string& pagamento) {
    return "Cliente : " + cliente + " " + "Serie : " + serie + " " + "Nr.Docto : " + documento + " " +
           "Dt. Pagamento: " + pagamento;
}

}  // namespace talvex::transfer
