/*
 * Lists a company's orders that still await a fiscal document in StringGridDados, and lets the
 * operator mark them. BitBtnVerClick checks the dates and company, runs kPedidos through
 * QueryTrabalho and fills one row per order below header row 0. A double click or space toggles
 * the "M" in ColMarca. VerificaSelecionados recounts the marks into status panel 2, and
 * StringGridDadosDrawCell reports a mark to draw for marked rows. LocalizaCliente1Click searches
 * names downward from the current row. RetornaParcelasPedido fills another grid with one order's
 * instalments.
 */
#include "forms/cupom/ecf/ListaPedidos.h"

#include <vector>

#include "forms/comum/ContextoFerramentas.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/text/Ascii.h"

namespace talvex::tools {

namespace {

// Marks are compared with this text exactly, both when counting and when drawing.
const char* const kMarca = "M";
// These are the widths of the first four columns, which are the only ones PreparaGradeDados sizes.
constexpr int kLarguras[] = {30, 77, 83, 480};

// A cash sale: a condition of one instalment due on the day, no instalment plan, no pre-dated
// cheque, no billed customer.
const std::vector<std::string> kPedidos{
    "SELECT COALESCE(CD.NOME,VC.NOME_CLIENTE) AS NOME, P.PEDIDO, P.DATA_PEDIDO, CD.CODIGO AS CLIENTE, P.COMISSIONADO,",
    "       CASE WHEN EXISTS (SELECT NULL FROM DBA.TBESTCONDICAOPAGTO C JOIN DBA.TBESTLIGCONDICAO L",
    "                            ON L.EMPRESA = C.EMPRESA AND L.CONDICAO = C.CODIGO",
    "                         WHERE C.EMPRESA = P.EMPRESA AND C.CODIGO = P.CONDICAO_PAGAMENTO",
    "                           AND C.CREDIARIO <> 'S' AND C.CH_PREDATADO <> 'S' AND C.CLIENTE_FAT IS NULL",
    "                           AND C.QTD_PARCELAS = 1 AND L.PARCELA = '001' AND L.PRAZO_DIAS = 0)",
    "            THEN 'S' ELSE 'N' END AS AVISTA",
    "FROM DBA.TBVENPEDIDO P",
    "LEFT OUTER JOIN DBA.TBVENCONSUMIDOR VC ON VC.EMPRESA = P.EMPRESA AND VC.PEDIDO = P.PEDIDO",
    "LEFT OUTER JOIN DBA.TBVENITENSPEDIDO I ON I.EMPRESA = P.EMPRESA AND I.PEDIDO = P.PEDIDO",
    "LEFT OUTER JOIN DBA.TBUNICLIFORDADOS CD ON CD.CODIGO = P.CLIENTE",
    "JOIN DBA.TBESTNATUREZA NTZ ON NTZ.EMPRESA = P.EMPRESA AND NTZ.CODIGO = P.NATUREZA_OPERACAO",
    "WHERE P.PROPOSTA = 'N' AND NTZ.GERA_ICMS = 'S' AND P.DATA_VENDA BETWEEN :DtIni AND :DtFim",
    "  AND P.NUMERO_ECF IS NULL AND P.NOTA_FISCAL = '0000000' AND P.STATUS <> 'C' AND P.EMPRESA = :EMPRESA",
    "GROUP BY P.EMPRESA, CD.NOME, CD.CODIGO, VC.NOME_CLIENTE, P.PEDIDO, P.DATA_PEDIDO, P.COMISSIONADO,",
    "         P.CONDICAO_PAGAMENTO",
    "ORDER BY P.DATA_PEDIDO, P.PEDIDO",
};

void erro(ContextoListaPedidos& c, const std::string& texto) { c.Dialogos.messageBox(texto, "Erro", vcl::MsgIcon::Error); }

// Every cell empty and two rows left, as the grid helpers leave a grid they clear.
void limpa(vcl::StringGrid& g) {
    // The header cells are cleared too, before the grid shrinks to two rows: the header and one
    // blank row.
    for (int r = 0; r < g.rowCount(); ++r)
        for (int col = 0; col < g.colCount(); ++col) g.setCells(col, r, "");
    g.setRowCount(2);
}

// The count is padded with zeros to six digits, so 42 becomes "000042".
std::string seisDigitos(int n) { return StrZero(static_cast<double>(n), 6, 0); }

// Empty panels are added until index i exists. For example, setting panel 2 on a one-panel bar
// creates panels 1 and 2.
void painel(vcl::StatusBar& b, int i, std::string texto) {
    while (b.panels().count() <= i) b.panels().add("");
    b.panels().set(i, std::move(texto));
}

}  // namespace

void PreparaGradeDados(vcl::StringGrid& g) {
    g.setColCount(ColunasDados);
    g.setFixedCols(1);
    g.setRowCount(2);
    for (int i = 0; i < 4; ++i) g.setColWidth(i, kLarguras[i]);
}

void BitBtnVerClick(ContextoListaPedidos& c) {
    // TipoImpressos is copied from Revalidar each time the list is loaded.
    c.TipoImpressos = c.Revalidar;
    if (c.MudaRegistro) {
        c.MudaRegistro(true);
        c.MudaRegistro(false);
    }
    // Both dates are checked in order. On the first invalid one, the error is shown and focus goes
    // to EditInicio, even when it is EditFim that is wrong.
    for (vcl::Edit* e : {&c.EditInicio, &c.EditFim})
        if (!DataValida(e->text(), e, true)) {
            erro(c, "Favor Digite Data Valida!!!");
            c.EditInicio.setFocus();
            return;
        }
    const rtl::TDateTime inicio = rtl::StrToDate(c.EditInicio.text()), fim = rtl::StrToDate(c.EditFim.text());
    // Equal dates pass, which gives a one-day range.
    if (fim < inicio) {
        erro(c, "A Data Inicial não pode ser maior do que a Data Final!!!");
        return;
    }
    if (c.XTEditEmpresa.text().empty()) {
        erro(c, "Favor Digitar um Código de Empresa!!!");
        c.XTEditEmpresa.setFocus();
        return;
    }
    db::Query& q = c.QueryTrabalho;
    q.Reset();
    q.SQL().setLines(kPedidos);
    q.ParamByName("DtIni").setAsDate(inicio);
    q.ParamByName("DtFim").setAsDate(fim);
    q.ParamByName("EMPRESA").setAsString(c.XTEditEmpresa.text());
    Parametros(q.SQL());
    q.Open();
    struct Linha {
        std::string data, pedido, nome, comissionado, cliente, avista;
    };
    // Rows are copied out before the grid is touched. An empty result only shows the message and
    // leaves the grid with its previous rows.
    std::vector<Linha> linhas;
    for (; !q.Eof(); q.Next())
        linhas.push_back({q.FieldByName("DATA_PEDIDO").AsString(), q.FieldByName("PEDIDO").AsString(),
                          q.FieldByName("NOME").AsString(), q.FieldByName("COMISSIONADO").AsString(),
                          q.FieldByName("CLIENTE").AsString(), q.FieldByName("AVISTA").AsString()});
    q.Close();
    if (linhas.empty()) {
        c.Dialogos.messageBox("Não existe Registros para esse periodo!!!", "Informação", vcl::MsgIcon::Information);
        return;
    }
    vcl::StringGrid& g = c.StringGridDados;
    limpa(g);
    g.setCells(ColDataPedido, 0, "Data Pedido");
    g.setCells(ColPedido, 0, "N.º Pedido");
    g.setCells(ColNome, 0, "Nome do Cliente");
    // There is one row per order after the header, so 3 orders fill rows 1 to 3. Each mark starts
    // cleared.
    g.setRowCount(static_cast<int>(linhas.size()) + 1);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const Linha& l = linhas[i];
        g.setCells(ColDataPedido, r, l.data);
        g.setCells(ColPedido, r, l.pedido);
        g.setCells(ColNome, r, l.nome);
        g.setCells(ColMarca, r, "");
        g.setCells(ColComissionado, r, l.comissionado);
        g.setCells(ColCliente, r, l.cliente);
        g.setCells(ColAVista, r, l.avista);
    }
    painel(c.fcStatusBar, 1, "N.º Pedidos: " + seisDigitos(static_cast<int>(linhas.size())));
}

// The header row and out-of-range rows are ignored. Otherwise the mark flips and the selection
// count is refreshed.
void StringGridDadosDblClick(ContextoListaPedidos& c) {
    vcl::StringGrid& g = c.StringGridDados;
    const int r = g.row();
    if (r < 1 || r >= g.rowCount()) return;
    g.setCells(ColMarca, r, g.cells(ColMarca, r) == kMarca ? "" : kMarca);
    VerificaSelecionados(c);
}

void StringGridDadosKeyPress(ContextoListaPedidos& c, char& key) {
    if (key == ' ') StringGridDadosDblClick(c);
}

int VerificaSelecionados(ContextoListaPedidos& c) {
    const vcl::StringGrid& g = c.StringGridDados;
    int n = 0;
    // Only data rows whose mark is exactly kMarca are counted, and the count is both shown and
    // returned.
    for (int r = 1; r < g.rowCount(); ++r) n += g.cells(ColMarca, r) == kMarca;
    painel(c.fcStatusBar, 2, "Sel: " + seisDigitos(n));
    return n;
}

// Cancelling keeps the previous search text. The text is uppercased either way and found as a
// substring of the name cell as stored. From the last row, the search restarts after row 1. No
// match leaves the current row unchanged.
void LocalizaCliente1Click(ContextoListaPedidos& c) {
    const std::optional<std::string> resposta =
        c.Dialogos.inputQuery("Localizar cliente", "Informe o nome do cliente", c.ClienteLocaliza);
    if (resposta) c.ClienteLocaliza = *resposta;
    c.ClienteLocaliza = text::upperAscii(c.ClienteLocaliza);
    vcl::StringGrid& g = c.StringGridDados;
    if (g.row() >= g.rowCount() - 1) g.setRow(1);
    for (int r = g.row() + 1; r < g.rowCount(); ++r)
        if (g.cells(ColNome, r).find(c.ClienteLocaliza) != std::string::npos) {
            g.setRow(r);
            return;
        }
}

std::optional<MarcaDesenhada> StringGridDadosDrawCell(const vcl::StringGrid& g, int col, int row) {
    // A mark is drawn only in ColMarcado, on data rows whose ColMarca holds the mark.
    if (col != ColMarcado || row < 1 || g.cells(ColMarca, row) != kMarca) return std::nullopt;
    return MarcaDesenhada{};
}

// Columns 1 and 2 get the value, and column 3 gets "S" when the due-date text equals the sale-date
// text. Column 4 gets the due date, column 5 the three-digit instalment, column 6 the original
// value and column 7 the original due date. The grid grows to at least 8 columns as needed.
void RetornaParcelasPedido(db::Query& q, const std::string& Empresa, const std::string& Pedido, vcl::StringGrid& grade) {
    q.Reset();
    q.SQL().Add("SELECT TBVENPEDIDO_PARCELAS.PARCELA, TBVENPEDIDO_PARCELAS.VENCIMENTO, TBVENPEDIDO_PARCELAS.VALOR,");
    q.SQL().Add("       TBVENPEDIDO_PARCELAS.VENCIMENTO_ORIGINAL, TBVENPEDIDO_PARCELAS.VALOR_ORIGINAL, TBVENPEDIDO.DATA_VENDA");
    q.SQL().Add("FROM DBA.TBVENPEDIDO_PARCELAS JOIN DBA.TBVENPEDIDO ON TBVENPEDIDO.EMPRESA = TBVENPEDIDO_PARCELAS.EMPRESA");
    q.SQL().Add("     AND TBVENPEDIDO.PEDIDO = TBVENPEDIDO_PARCELAS.PEDIDO");
    q.SQL().Add("WHERE TBVENPEDIDO.EMPRESA = :EMPRESA AND TBVENPEDIDO.PEDIDO = :PEDIDO");
    q.SQL().Add("ORDER BY TBVENPEDIDO_PARCELAS.EMPRESA, TBVENPEDIDO_PARCELAS.PEDIDO, TBVENPEDIDO_PARCELAS.PARCELA");
    PoeTexto(q, "EMPRESA", Empresa);
    PoeTexto(q, "PEDIDO", Pedido);
    Parametros(q.SQL());
    const std::string mascara = FazMascara(2);
    int r = 1;
    for (q.Open(); !q.Eof(); q.Next(), ++r) {
        if (grade.rowCount() <= r) grade.setRowCount(r + 1);
        if (grade.colCount() < 8) grade.setColCount(8);
        auto f = [&](const char* n) -> db::Field& { return q.FieldByName(n); };
        grade.setCells(5, r, StrZero(static_cast<double>(f("PARCELA").AsInteger()), 3, 0));
        grade.setCells(4, r, f("VENCIMENTO").AsString());
        grade.setCells(1, r, rtl::FormatFloat(mascara, f("VALOR").AsFloat()));
        grade.setCells(2, r, rtl::FormatFloat(mascara, f("VALOR").AsFloat()));
        grade.setCells(7, r, f("VENCIMENTO_ORIGINAL").AsString());
        grade.setCells(6, r, rtl::FormatFloat(mascara, f("VALOR_ORIGINAL").AsFloat()));
        grade.setCells(3, r, f("VENCIMENTO").AsString() == f("DATA_VENDA").AsString() ? "S" : "N");
    }
    q.Close();
    // Rows beyond the last instalment are dropped, so two instalments leave 3 rows and none leaves
    // 1.
    grade.setRowCount(r);
}

}  // namespace talvex::tools
