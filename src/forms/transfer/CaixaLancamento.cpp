#include "forms/transfer/CaixaLancamento.h"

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
    std::string codigo = StrZero(static_cast<double>(q.FieldByName("NOVOCODIGO").AsInteger()), 5, 0);
    q.Close();

    q.Reset();
    q.SQL().setLines({"SELECT MAX(CODIGO) FROM dba.TBCXALANCTO WHERE EMPRESA = :EMPRESA AND DATA = :DATA AND CAIXA = :CAIXa "});
    poe(q, Empresa, Caixa, Data);
    q.Open();
    const db::Field& maior = q.Fields(0);
    if (!maior.IsNull() && !maior.AsString().empty()) {
        const long long booked = rtl::StrToInt(maior.AsString());
        if (booked >= rtl::StrToInt(codigo)) codigo = StrZero(static_cast<double>(booked + 1), 5, 0);
    }
    q.Close();
    return codigo;
}

}  // namespace talvex::transfer
