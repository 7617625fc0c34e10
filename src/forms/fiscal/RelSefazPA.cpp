/*
 * Builds a period's sales report line by line in MemoLog and then writes the memo's text to a
 * file. GeraRelSefaz clears the memo and adds the header line. It then runs the coupon query on
 * the contingency query, adds one type-20 line per row through linha20, and finishes with the
 * trailer holding the counts. DescontoRelSefaz formats an amount with FazMascara(2), ValorRelSefaz
 * strips every dot from that text, and linha20 uses the first only for the discount.
 * MenuRelSefazPA1Click asks for the period first and writes the file before asking about the
 * printer.
 */
#include "forms/fiscal/RelSefazPA.h"

#include <algorithm>

#include "forms/comum/TFrmPeriodo.h"
#include "framework/UniUteis.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/text/Cp1252.h"

namespace talvex::tools {

namespace {

// One line per coupon: a printer's coupon number is its own only with the printer (SERIE_ECF),
// so two printers' coupons of the same number stay two lines.
const std::vector<std::string> kCupons{
    "SELECT TBVENPEDIDO.NUMERO_COO, TBVENPEDIDO.DATA_VENDA, TBUNICLIFORDADOS.CPF_CGC, "
    "SUM(BASE_CALC_ICMS_ECF) AS BASE_CALC, SUM(VALOR_ICMS_ECF) AS VALOR_ICMS, "
    "SUM(VALOR_UNIT_SUGERIDO * QUANTIDADE) AS VALORBRUTO, SUM(VALOR_UNIT_VENDIDO * QUANTIDADE) AS VALORLIQUIDO",
    "FROM DBA.TBVENPEDIDO",
    "LEFT OUTER JOIN DBA.TBUNICLIFOR ON TBUNICLIFOR.EMPRESA = TBVENPEDIDO.EMPRESA AND TBVENPEDIDO.CLIENTE = "
    "TBUNICLIFOR.CODIGO",
    "LEFT OUTER JOIN DBA.TBUNICLIFORDADOS ON TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO",
    "JOIN DBA.TBVENITENSPEDIDO ON TBVENITENSPEDIDO.EMPRESA = TBVENPEDIDO.EMPRESA AND TBVENITENSPEDIDO.PEDIDO = "
    "TBVENPEDIDO.PEDIDO",
    "WHERE TBVENPEDIDO.EMPRESA = :Empresa AND TBVENPEDIDO.STATUS <> 'C' ",
    "AND NUMERO_ECF IS NOT NULL",
    "AND (DATA_VENDA >= :DataInicial AND DATA_VENDA <= :DataFinal) ",
    "GROUP BY TBVENPEDIDO.SERIE_ECF, TBVENPEDIDO.NUMERO_COO, TBVENPEDIDO.DATA_VENDA, TBUNICLIFORDADOS.CPF_CGC",
    "ORDER BY TBVENPEDIDO.DATA_VENDA, TBVENPEDIDO.SERIE_ECF, TBVENPEDIDO.NUMERO_COO",
};

// Each sum is rounded to cents before comparing. Bruto 100,00 and liquido 90,00 give discount
// 10,00 and sale 90,00. When liquido equals or exceeds bruto, the discount is 0,00 and the sale is
// reported at bruto.
std::string linha20(db::Query& q) {
    const double base = Arredonda(q.FieldByName("BASE_CALC").AsFloat(), 2);
    const double icms = Arredonda(q.FieldByName("VALOR_ICMS").AsFloat(), 2);
    const double bruto = Arredonda(q.FieldByName("VALORBRUTO").AsFloat(), 2);
    const double liquido = Arredonda(q.FieldByName("VALORLIQUIDO").AsFloat(), 2);
    std::string desconto = "0,00";
    double venda = bruto;
    if (bruto > liquido) {
        desconto = DescontoRelSefaz(Arredonda(bruto - liquido, 2));
        venda = liquido;
    }
    const std::string data = rtl::FormatDateTime("ddmmyyyy", q.FieldByName("DATA_VENDA").AsDateTime());
    const std::string documento = Desmascara(CPFCGC(q.FieldByName("CPF_CGC").AsString(), false, false));
    return "20|2|2|2D||" + q.FieldByName("NUMERO_COO").AsString() + "|" + data + "|" + data + "|" + documento + "||" +
           ValorRelSefaz(base) + "|" + ValorRelSefaz(icms) + "|" + ValorRelSefaz(bruto) + "|" + desconto + "|0,00|" +
           ValorRelSefaz(venda);
}

}  // namespace

std::string DescontoRelSefaz(double valor) { return rtl::FormatFloat(FazMascara(2), valor); }

std::string ValorRelSefaz(double valor) {
    // Every separator goes: only the first would leave 1234.567,89 for a million.
    std::string s = DescontoRelSefaz(valor);
    std::erase(s, '.');
    return s;
}

std::filesystem::path GeraRelSefaz(ContextoRelSefaz& c, rtl::TDateTime inicio, rtl::TDateTime fim) {
    // The file is named by the start's month and year only, so a period spanning several months
    // still gets one name.
    const std::string mesAno = rtl::FormatDateTime("mmyyyy", inicio);
    const std::filesystem::path caminho = c.Pasta / ("NFC_" + mesAno + "_1.txt");
    vcl::Strings& linhas = c.MemoLog.lines();
    linhas.clear();
    linhas.add("10|1|1.00|" + Desmascara(c.Cnpj) + "|" + c.InscricaoEstadual + "|" + mesAno);

    db::Query& q = c.QueryContingencia;
    q.Reset();
    q.SQL().setLines(kCupons);
    q.ParamByName("Empresa").setAsString(c.Empresa);
    // Both ends are bound as dates, and the query compares DATA_VENDA with them inclusively.
    q.ParamByName("DataInicial").setAsDate(inicio);
    q.ParamByName("DataFinal").setAsDate(fim);
    q.Open();
    int cupons = 0;
    for (; !q.Eof(); q.Next()) {
        linhas.add(linha20(q));
        ++cupons;
    }
    q.Close();
    // The trailer gives the count of type-20 lines and the count of all lines, header and trailer
    // included, so 3 coupons give "90|3|5".
    linhas.add("90|" + std::to_string(cupons) + "|" + std::to_string(cupons + 2));
    // Customers' tax numbers: readable by the owner only.
    talvex::arquivo::GravaSubstituindo(caminho, text::Utf8ToCp1252(linhas.text()));
    return caminho;
}

void MenuRelSefazPA1Click(ContextoRelSefaz& c) {
    TFrmPeriodo FrmPeriodo(c.Dialogos);
    // Giving up the period dialog writes nothing; otherwise the file is already written, whatever
    // the answer to the question.
    if (c.Dialogos.showModal(FrmPeriodo) != vcl::mrOk) return;
    GeraRelSefaz(c, FrmPeriodo.Inicio(), FrmPeriodo.Fim());
    if (c.Dialogos.messageBox("Deseja gerar o arquivo pela impressora ecf tambem?", "Confirmação",
                              vcl::MsgIcon::Question, vcl::MsgButtons::YesNo) != vcl::mrYes)
        return;
    // No fiscal printer is reachable from here.
    c.Dialogos.messageBox("Erro de comunicação!", "ERRO", vcl::MsgIcon::Information);
}

}  // namespace talvex::tools
