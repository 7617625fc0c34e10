/*
 * Builds a period's Sintegra text in memory and writes it in one call. GeraSintegra normalises the
 * company code and reconnects. It reads the company's same-state ICMS rate, then runs two grouped
 * selections on the one contingency query, copying each into a vector before the next reopens it.
 * Registro60R and Registro75 turn each row into a fixed-width line, using NumeroSintegra for every
 * amount, and the joined text is written in Windows-1252.
 */
#include "forms/fiscal/Sintegra.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "forms/comum/ContextoFerramentas.h"
#include "forms/settings/Validacao.h"
#include "framework/UniUteis.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/text/Cp1252.h"

namespace talvex::tools {

namespace {

// Both selections read the fiscal-printer sales (a printer series, no invoice) of the period.
const std::vector<std::string> kVendasEcf{
    "FROM DBA.TBVENPEDIDO",
    "JOIN DBA.TBVENITENSPEDIDO ON TBVENITENSPEDIDO.EMPRESA = TBVENPEDIDO.EMPRESA AND TBVENITENSPEDIDO.PEDIDO = "
    "TBVENPEDIDO.PEDIDO",
    "JOIN DBA.TBESTPRODUTO ON TBESTPRODUTO.EMPRESA = TBVENITENSPEDIDO.EMPRESA AND TBESTPRODUTO.CODIGO_INT = "
    "TBVENITENSPEDIDO.PRODUTO",
    "JOIN DBA.TBESTMEDIDA ON TBESTMEDIDA.CODIGO = TBESTPRODUTO.MEDIDA",
    "WHERE TBVENITENSPEDIDO.EMPRESA = :empresa AND TBVENPEDIDO.SERIE_ECF IS NOT NULL",
    "AND TBVENPEDIDO.NOTA_FISCAL = '0000000'",
    "AND TBVENPEDIDO.DATA_VENDA BETWEEN :DATA_VENDAI AND :DATA_VENDAF",
};

// Places the shared FROM, JOIN and WHERE lines between a selection's column list and its GROUP BY
// tail.
std::vector<std::string> comVendas(std::vector<std::string> inicio, std::vector<std::string> fim) {
    inicio.insert(inicio.end(), kVendasEcf.begin(), kVendasEcf.end());
    inicio.insert(inicio.end(), fim.begin(), fim.end());
    return inicio;
}

// Gives one row per product, colour and size: the summed quantity, the gross value as quantity
// times the sold unit price, and the summed ICMS base, each row feeding one 60R record.
const std::vector<std::string> kBuscaProdutoMes = comVendas(
    {"SELECT TBVENITENSPEDIDO.PRODUTO + TBVENITENSPEDIDO.COR + TBVENITENSPEDIDO.TAMANHO AS CODIGO_PRODUTO,",
     "SUM(TBVENITENSPEDIDO.QUANTIDADE) AS QUANTIDADE,",
     "SUM(TBVENITENSPEDIDO.QUANTIDADE * TBVENITENSPEDIDO.VALOR_UNIT_VENDIDO) AS VALOR_BRUTO,",
     "SUM(TBVENITENSPEDIDO.BASE_CALC_ICMS) AS BASE_CALC_ICMS"},
    {"GROUP BY TBVENITENSPEDIDO.PRODUTO, TBVENITENSPEDIDO.COR, TBVENITENSPEDIDO.TAMANHO",
     "ORDER BY TBVENITENSPEDIDO.PRODUTO, TBVENITENSPEDIDO.COR, TBVENITENSPEDIDO.TAMANHO"});

// Also groups by description, unit, IPI and base reduction so those columns can be selected; feeds
// the 75 records.
const std::vector<std::string> kTipo75 = comVendas(
    {"SELECT TBVENITENSPEDIDO.PRODUTO + TBVENITENSPEDIDO.COR + TBVENITENSPEDIDO.TAMANHO AS CODIGO_PRODUTO,",
     "TBESTPRODUTO.RED_BC_VEN_EST, TBESTPRODUTO.DESCRICAO, TBESTMEDIDA.ABREVIATURA, TBESTPRODUTO.IPI"},
    {"GROUP BY TBVENITENSPEDIDO.PRODUTO, TBVENITENSPEDIDO.COR, TBVENITENSPEDIDO.TAMANHO, TBESTPRODUTO.DESCRICAO,",
     "TBESTMEDIDA.ABREVIATURA, TBESTPRODUTO.IPI, TBESTPRODUTO.RED_BC_VEN_EST",
     "ORDER BY TBVENITENSPEDIDO.PRODUTO, TBVENITENSPEDIDO.COR, TBVENITENSPEDIDO.TAMANHO"});

void abreVendas(db::Query& q, const std::vector<std::string>& sql, const ContextoSintegra& c, rtl::TDateTime inicio,
                rtl::TDateTime fim) {
    q.Reset();
    q.SQL().setLines(sql);
    q.ParamByName("empresa").setAsString(c.Empresa);
    q.ParamByName("DATA_VENDAI").setAsDateTime(inicio);
    q.ParamByName("DATA_VENDAF").setAsDateTime(fim);
    q.Open();
}

// The company's state, then the rate of a sale inside it (0 without a rule).
double aliquotaPadrao(const ContextoSintegra& c) {
    // Runs two selections on the same query: the company's UF first, then the rule whose origin
    // and destination are both that UF. A company without a row leaves the UF empty.
    db::Query& q = c.QueryInfo;
    q.Reset();
    q.SQL().setLines({"select TBGEREMPRESA.CGC, TBGEREMPRESA.INSC_ESTADUAL, TBGEREMPRESA.RAZAO_SOCIAL, "
                      "TBGERCIDADE.NOME as CIDADE, TBGEREMPRESA.UF, TBGEREMPRESA.FONE",
                      "from dba.TBGEREMPRESA",
                      "left outer join dba.TBGERCIDADE on TBGERCIDADE.CODIGO = TBGEREMPRESA.CODIGO_CIDADE",
                      "where TBGEREMPRESA.CODIGO = :Codigo"});
    q.ParamByName("Codigo").setAsString(c.Empresa);
    q.Open();
    const std::string uf = q.Eof() ? std::string() : q.FieldByName("UF").AsString();
    q.Reset();
    q.SQL().setLines({"Select Aliquota_ICMS", "From dba.TBGERESTADOREGRAICMS where UF_ORIGEM = :UF AND UF_DESTINO = :UF "});
    PoeTexto(q, "UF", uf);
    q.Open();
    // Only the first field of the first row is read; without a rule, every record carries a rate
    // of 0.
    const double aliquota = q.Eof() ? 0 : q.Fields(0).AsFloat();
    q.Close();
    return aliquota;
}

std::string codigo14(const std::string& codigo) { return Alinha(codigo, walEsquerdo, 14); }

}  // namespace

// Takes the rounded text, drops the dot so the decimals become implied, then pads with zeros.
// Example: 12.5 with 2 decimals and width 13 gives 1250 with nine zeros in front, 0000000001250.
// The zero flag keeps a value that rounds to zero from getting a minus sign.
std::string NumeroSintegra(double valor, int decimais, int largura) {
    bool zero = false;
    std::string digitos = rtl::RoundedDecimalText(valor, decimais, &zero);
    std::erase(digitos, '.');
    const bool negativo = valor < 0 && !zero;
    // The minus takes one place of the field; the clamp at 0 keeps a width of 0, as used for the
    // rate, from wrapping when the value is negative.
    const std::size_t campo = static_cast<std::size_t>(std::max(largura - (negativo ? 1 : 0), 0));
    if (digitos.size() < campo) digitos.insert(0, campo - digitos.size(), '0');
    return negativo ? "-" + digitos : digitos;
}

std::string Registro60R(rtl::TDateTime inicio, const ProdutoMesSintegra& p, double aliquota) {
    const double base = p.baseIcms == 0 ? p.valorBruto : p.baseIcms;
    // Fields in order: 60R, the month as mmyyyy, the code, quantity with 3 decimals in 13 places,
    // gross and base with 2 decimals in 16 each, the rate in 4 places, then 54 spaces. A zero base
    // is written as the gross value.
    return "60R" + Alinha(rtl::FormatDateTime("mmyyyy", inicio), walEsquerdo, 6) + codigo14(p.codigo) +
           NumeroSintegra(p.quantidade, 3, 13) + NumeroSintegra(p.valorBruto, 2, 16) + NumeroSintegra(base, 2, 16) +
           Alinha(NumeroSintegra(aliquota, 2, 0), walEsquerdo, 4) + Espaco(54);
}

std::string Registro75(rtl::TDateTime inicio, rtl::TDateTime fim, const ProdutoSintegra& p, double aliquota) {
    const double reducao = p.reducao >= 100 ? 99 : p.reducao;
    // Fields in order: 75, start and end as yyyymmdd, the code, the fixed text VAZIO with three
    // spaces, then description in 53 and unit in 6. IPI, rate and the reduction (capped at 99)
    // follow with 2 decimals in 5 places each, then twelve zeros.
    return "75" + rtl::FormatDateTime("yyyymmdd", inicio) + rtl::FormatDateTime("yyyymmdd", fim) + codigo14(p.codigo) +
           "VAZIO   " + Alinha(p.descricao, walEsquerdo, 53) + Alinha(p.unidade, walEsquerdo, 6) +
           NumeroSintegra(p.ipi, 2, 5) + NumeroSintegra(aliquota, 2, 5) + NumeroSintegra(reducao, 2, 5) +
           "000000000000";
}

std::filesystem::path GeraSintegra(ContextoSintegra& c) {
    // The code names the file: nothing but the company's digits may reach its name.
    const std::optional<std::string> empresa = CodigoEmpresa(c.Empresa);
    // A code that CodigoEmpresa refuses ends the run before any connection or query. The accepted
    // form replaces c.Empresa, so the queries and the file name use the same code.
    if (!empresa) throw std::runtime_error("Código de empresa inválido: " + c.Empresa);
    c.Empresa = *empresa;
    c.reconecta();
    const rtl::TDateTime inicio = rtl::StrToDate(c.Inicio);
    const rtl::TDateTime fim = rtl::StrToDate(c.Fim);
    // The name carries today's date, not the period's, so a second run on the same day replaces
    // the first file.
    const std::filesystem::path caminho =
        c.Pasta / ("Sintegra_" + c.Empresa + "_" + rtl::FormatDateTime("ddmmyyyy", rtl::Now()) + ".txt");
    const double aliquota = aliquotaPadrao(c);
    c.LabelInfo.setCaption("Sintegra->");
    c.respira();

    db::Query& q = c.QueryContingencia;
    std::vector<ProdutoMesSintegra> mes;
    abreVendas(q, kBuscaProdutoMes, c, inicio, fim);
    for (; !q.Eof(); q.Next())
        mes.push_back({q.FieldByName("CODIGO_PRODUTO").AsString(), q.FieldByName("QUANTIDADE").AsFloat(),
                       q.FieldByName("VALOR_BRUTO").AsFloat(), q.FieldByName("BASE_CALC_ICMS").AsFloat()});
    std::vector<ProdutoSintegra> produtos;
    abreVendas(q, kTipo75, c, inicio, fim);
    for (; !q.Eof(); q.Next())
        produtos.push_back({q.FieldByName("CODIGO_PRODUTO").AsString(), q.FieldByName("DESCRICAO").AsString(),
                            q.FieldByName("ABREVIATURA").AsString(), q.FieldByName("IPI").AsFloat(),
                            q.FieldByName("RED_BC_VEN_EST").AsFloat()});
    q.Close();
    c.ProgressBarUni.setMax(static_cast<int>(mes.size() + produtos.size()));
    c.ProgressBarUni.setPosition(0);

    std::string texto;
    const auto linha = [&](const std::string& registro) {
        texto += registro + "\r\n";
        c.ProgressBarUni.stepBy(1);
        c.respira();
    };
    for (const ProdutoMesSintegra& p : mes) linha(Registro60R(inicio, p, aliquota));
    for (const ProdutoSintegra& p : produtos) linha(Registro75(inicio, fim, p, aliquota));
    // Written once, after every line is built, so a failure while reading or formatting writes
    // nothing.
    arquivo::GravaSubstituindo(caminho, text::Utf8ToCp1252(texto), 0644);
    c.Dialogos.messageBox("Foi gerado um arquivo com o nome de sintegra no c:\\ do computador!", "Informação",
                          vcl::MsgIcon::Information);
    return caminho;
}

}  // namespace talvex::tools
