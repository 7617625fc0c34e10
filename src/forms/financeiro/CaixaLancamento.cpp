/*
 * Gives the next cash-book entry code and the SQL texts that find a receivable's payment, and its
 * link rows, in the cash book. NovoCodigoCxaLancto takes the business procedure's answer and then
 * moves it past any code already booked. The other texts take their parameters from
 * ParametrosDoPagamento or ParametrosDaBaixa. The payment texts share one WHERE on the entry X,
 * and an official entry is told from an own one only by whether a link row exists.
 */
#include "forms/financeiro/CaixaLancamento.h"

#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex::transfer {

namespace {
void poe(db::Query& q, const std::string& empresa, const std::string& caixa, rtl::TDateTime data) {
    q.ParamByName("Empresa").setAsString(empresa);
    q.ParamByName("Caixa").setAsString(caixa);
    q.ParamByName("Data").setAsDate(data);
    Parametros(q.SQL());
}
}  // namespace

std::string NovoCodigoCxaLancto(db::Query& q, const std::string& Empresa, const std::string& Caixa, rtl::TDateTime Data) {
    q.Reset();
    q.SQL().setLines({"begin", "declare @NovoCodigo Integer",
                      "execute @NovoCodigo = dba.NovoCodigo_CxaLancto :Empresa, :Caixa, :Data",
                      "if (@NovoCodigo = -1) begin",
                      "   raiserror 99999 'Erro na atualização do próximo código de lançamento!'", "end",
                      "if @NovoCodigo <= 0 ", "   Set @NovoCodigo = 1 ", "select @NovoCodigo as NOVOCODIGO", "end"});
    poe(q, Empresa, Caixa, Data);
    // The procedure's own error is the one to report, not a missing column read afterwards.
    q.Open();
    // Padded to five digits: the procedure's 7 becomes "00007".
    std::string codigo = StrZero(static_cast<double>(q.FieldByName("NOVOCODIGO").AsInteger()), 5, 0);
    q.Close();

    q.Reset();
    q.SQL().setLines({"SELECT MAX(CODIGO) FROM dba.TBCXALANCTO WHERE EMPRESA = :EMPRESA AND DATA = :DATA AND CAIXA = :CAIXa "});
    poe(q, Empresa, Caixa, Data);
    q.Open();
    const db::Field& maior = q.Fields(0);
    // With no entry for that day, MAX gives null and the procedure's code stands; otherwise a
    // booked code at or above it wins: procedure 7 and MAX "00012" give 12 >= 7, so "00013".
    if (!maior.IsNull() && !maior.AsString().empty()) {
        const long long booked = rtl::StrToInt(maior.AsString());
        if (booked >= rtl::StrToInt(codigo)) codigo = StrZero(static_cast<double>(booked + 1), 5, 0);
    }
    q.Close();
    return codigo;
}

namespace {

// Correlated on the outer alias X, so it works only inside a text whose entry table is aliased X;
// it matches the link rows of that exact entry.
const char* const kLigacao =
    "SELECT NULL FROM DBA.TBCXALANCTO_LIG_REC L WHERE L.EMPRESA = X.EMPRESA AND L.CAIXA = X.CAIXA AND L.DATA = X.DATA "
    "AND L.CODIGO = X.CODIGO";

// Matches the entry by its content, not its key; a null cash or cheque part in the row counts as
// 0.
std::string doPagamento() {
    return "WHERE X.EMPRESA = :EMPRESA AND X.CAIXA = :CAIXA AND X.ORIGEM = 'REC' AND X.DOCUMENTO = :DOCUMENTO "
           "AND X.COMPLEMENTO2 = :COMPLEMENTO2 AND COALESCE(X.VALOR_DH, 0) = :VALOR_DH AND COALESCE(X.VALOR_CH, 0) = "
           ":VALOR_CH ";
}

// A null bound against COALESCE(..., 0) would never compare equal, so a missing part is sent as 0.
db::Value ouZero(const db::Value& v) { return v.isNull() ? db::Value(0) : v; }

}  // namespace

copiador::Chave ParametrosDoPagamento(const PagamentoNoCaixa& p) {
    return {{"EMPRESA", db::Value(p.empresa)},     {"CAIXA", db::Value(p.caixa)},
            {"DOCUMENTO", db::Value(p.documento)}, {"COMPLEMENTO2", db::Value(p.complemento2)},
            {"VALOR_DH", ouZero(p.dinheiro)},      {"VALOR_CH", ouZero(p.cheque)},
            {"DIA", p.dia}};
}

std::vector<std::string> LancamentoOficialDoPagamento() {
    return {"SELECT NULL FROM DBA.TBCXALANCTO X ", doPagamento(), "AND X.DATA = DATE(:DIA) ",
            std::string("AND NOT EXISTS (") + kLigacao + ")"};
}

// Not limited by X.DATA: the entry is found by its link's payment day, whatever day it was booked.
std::vector<std::string> LancamentosPropriosDoPagamento() {
    return {"SELECT X.DATA, X.CODIGO FROM DBA.TBCXALANCTO X ", doPagamento(),
            std::string("AND EXISTS (") + kLigacao + " AND DATE(L.DATA_PAGAMENTO) = DATE(:DIA)) ",
            "ORDER BY X.DATA, X.CODIGO"};
}

// DATA_PAGAMENTO is compared as an exact moment, and CAIXA is no condition, so links in any box
// come back.
std::vector<std::string> LigacoesDaBaixa() {
    return {"SELECT L.CAIXA, L.DATA, L.CODIGO FROM DBA.TBCXALANCTO_LIG_REC L WHERE L.EMPRESA = :EMPRESA "
            "AND L.CLIENTE = :CLIENTE AND L.SERIE = :SERIE AND L.NR_DOCUMENTO = :NR_DOCUMENTO AND L.PARCELA = :PARCELA "
            "AND L.DATA_PAGAMENTO = :DATA_PAGAMENTO "};
}

copiador::Chave ParametrosDaBaixa(const BaixaNoCaixa& b) {
    return {{"EMPRESA", db::Value(b.empresa)}, {"CLIENTE", b.cliente},   {"SERIE", b.serie},
            {"NR_DOCUMENTO", b.documento},     {"PARCELA", b.parcela},   {"DATA_PAGAMENTO", b.pagamento}};
}

std::vector<std::string> LancamentoLigado() {
    return {"SELECT NULL FROM DBA.TBCXALANCTO X WHERE X.EMPRESA = :EMPRESA AND X.CAIXA = :CAIXA AND X.DATA = :DATA "
            "AND X.CODIGO = :CODIGO ",
            std::string("AND EXISTS (") + kLigacao + ")"};
}

}  // namespace talvex::transfer
