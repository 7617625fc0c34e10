// The stock difference and the closed-inventory reports: the lines gathered from the databases and
// printed through the report layer, read back from the PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <tuple>

#include "forms/relatorios/RelatoriosFixture.h"
#include "forms/relatorios/TFInvSubst.h"
#include "forms/relatorios/TFrmDifEst.h"

namespace talvex::tools::testing {
namespace {

// Counts the non-overlapping matches of padrao in texto, read as an ECMAScript regular expression.
int Ocorrencias(const std::string& texto, const std::string& padrao) {
    const std::regex r(padrao);
    return static_cast<int>(std::distance(std::sregex_iterator(texto.begin(), texto.end(), r), std::sregex_iterator()));
}

// Groups, colours and products both databases share; each database adds its own stock.
constexpr const char* kCadastros =
    "INSERT INTO DBA.TBESTGRUPO (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', '001', 'Ferramentas'), ('001', '002', 'Tintas')\n"
    "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('01', 'Branco'), ('00', 'Sem cor')\n"
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, GRUPO, STATUS) VALUES "
    "('001', '00000001', 'Martelo', '001', 'A'), ('001', '00000002', 'Tinta', '002', 'A'), "
    "('001', '00000003', 'Serrote', '001', 'E'), ('001', '00000007', 'Parafuso', '001', 'A'), "
    "('001', '00000008', 'Parafuso', '001', 'A')\n"
    "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO) VALUES ('001', '00000002', '01', '18'), "
    "('001', '00000002', '02', '3L')\n";

// One stock row in warehouse 1 of company 001, with the quantity as the balance and zero as the
// origin. The trailing newline lets several rows join into one run call.
std::string Estoque(const char* produto, const char* cor, const char* tamanho, double qtd) {
    return "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_BALANCO, ESTOQUE_ORIGEM) "
           "VALUES ('001', 1, '" + std::string(produto) + "', '" + cor + "', '" + tamanho + "', " + std::to_string(qtd) +
           ", 0)\n";
}

// Besides the shared records, the contingency database alone has Alicate and the official database
// alone has Serra. Stock differs for Tinta's two grid rows: 5 against 2 and 7 against 9. Serrote
// has stock only in the contingency database.
class DifEst : public RelatoriosFixture {
protected:
    void SetUp() override {
        RelatoriosFixture::SetUp();
        run(oficial, kCadastros);
        run(contingencia, kCadastros);
        run(contingencia, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, GRUPO) VALUES "
                          "('001', '00000004', 'Alicate', '001')\n");
        run(oficial, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, GRUPO) VALUES "
                     "('001', '00000005', 'Serra', '001')\n");
        run(contingencia, Estoque("00000001", "00", "00", 10) + Estoque("00000002", "01", "18", 5) +
                              Estoque("00000002", "02", "3L", 7) + Estoque("00000004", "00", "00", 3) +
                              Estoque("00000003", "00", "00", 8));
        run(oficial, Estoque("00000001", "00", "00", 10) + Estoque("00000002", "01", "18", 2) +
                         Estoque("00000002", "02", "3L", 9) + Estoque("00000005", "00", "00", 4));
    }
    // Enough lines with a positive difference to cross a page.
    void muitos() {
        // Sixty products, 00000100 to 00000159, with stock 100 to 159 in the contingency database
        // only, so each difference is positive.
        std::string p, e;
        for (int i = 100; i < 160; ++i) {
            const std::string codigo = "00000" + std::to_string(i);
            p += "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, GRUPO) VALUES ('001', '" + codigo +
                 "', 'Pincel " + std::to_string(i) + "', '002')\n";
            e += Estoque(codigo.c_str(), "00", "00", i);
        }
        run(oficial, p);
        // The products go to both databases, but the stock only to the contingency database.
        run(contingencia, p + e);
    }
    // Both tests below read the company code 001 back in the printed and gathered rows.
    TFrmDifEst f{{contingencia, QueryPesquisa, QueryTrabalho, QueryContingencia, dialogs, "001", "001"}};
};

TEST_F(DifEst, TheComparisonHoldsEveryLineOfBothDatabases) {
    f.BitBtnProcessarClick();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Processado com sucesso!"});
    // After processing, the label returns to its idle caption.
    EXPECT_EQ(f.LabelInfo.caption(), "Aguardando...");
    const db::RowSet t = f.SQLMemTableRel->select("ORDER BY CodigoComposto");
    std::vector<std::vector<std::string>> v;
    for (int r = 0; r < t.recordCount(); ++r) {
        auto& l = v.emplace_back();
        for (const db::Column& c : t.fields()) l.push_back(t.value(r, c.name).toText());
    }
    using L = std::vector<std::string>;
    // Each line reads: code; description joined with colour and size; group name; an empty column;
    // contingency stock; official stock; code plus colour plus size; group code; difference. The
    // difference is contingency minus official, for example 5 − 2 = 3 and 0 − 4 = −4. Serrote,
    // status E, has no line.
    EXPECT_EQ(v, (std::vector<L>{
                     {"00000001", "Martelo  ", "Ferramentas", "", "10", "10", "000000010000", "001", "0"},
                     {"00000002", "Tinta Branco 18", "Tintas", "", "5", "2", "000000020118", "002", "3"},
                     {"00000002", "Tinta  3L", "Tintas", "", "7", "9", "00000002023L", "002", "-2"},
                     {"00000004", "Alicate  ", "Ferramentas", "", "3", "0", "000000040000", "001", "3"},
                     {"00000005", "Serra  ", "Ferramentas", "", "0", "4", "000000050000", "001", "-4"},
                     {"00000007", "Parafuso  ", "Ferramentas", "", "0", "0", "000000070000", "001", "0"},
                     {"00000008", "Parafuso  ", "Ferramentas", "", "0", "0", "000000080000", "001", "0"},
                 }));
}

TEST_F(DifEst, ThePrintoutHoldsThePositiveDifferencesInTheChosenOrderWithPageNumbers) {
    muitos();
    f.BitBtnProcessarClick();
    f.RadioGroupOrdem.setItemIndex(1);  // "Codigo Interno"
    f.BitBtnIniciaClick();
    ASSERT_EQ(saida().ultimo(), dir / "Relatorios" / "DiferencaEstoque.pdf");
    const std::string t = impresso();
    // Sixty Pincel lines plus Tinta Branco and Alicate are expected to fill two pages.
    EXPECT_EQ(test::PaginasDoPdf(saida().ultimo()), 2);
    for (const char* s : {"DEMONSTRATIVO DE DIFERENÇA", "Descrição do Produto", "Página 1 de 2", "Página 2 de 2",
                          "10/12/2026 14:30:05"})
        EXPECT_NE(t.find(s), std::string::npos) << s;
    // Amounts print with a comma and two decimals.
    EXPECT_EQ(Ocorrencias(t, R"(Tinta Branco 18\s+5,00\s+2,00\s+3,00)"), 1);
    EXPECT_EQ(Ocorrencias(t, R"(00000004\s+Alicate\s+3,00\s+0,00\s+3,00)"), 1);
    EXPECT_EQ(Ocorrencias(t, R"(Pincel 1\d\d\s)"), 60);
    // Zero and negative differences do not print: Martelo 0, Serra −4, Tinta 3L −2, Parafuso 0.
    // The space after Serra keeps the pattern off longer words.
    EXPECT_EQ(Ocorrencias(t, R"(Martelo|Serra |Tinta  ?3L|Parafuso)"), 0);
    EXPECT_LT(t.find("00000002"), t.find("00000004"));
    EXPECT_LT(t.find("00000004"), t.find("00000100"));
    test::PrimeiraPaginaPng(saida().ultimo(), test::PastaDasFiguras() / "stock-difference-report.png", 70);
}

// The printout's order as the radio group says, "Grupo" (group, then description) from the start.
TEST_F(DifEst, ThePrintoutFollowsTheChosenOrderGroupAndDescriptionAtStart) {
    std::string p;
    // Four more contingency-only products with stock 1 each, so all print. Two of them are in
    // group 001 and two in group 002.
    for (const auto& [codigo, descricao, grupo] : {std::tuple{"00000009", "Esmalte", "002"}, {"00000020", "Zarcao", "002"},
                                                   {"00000021", "Broca", "001"}, {"00000022", "Aguarras", "002"}})
        p += "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, GRUPO) VALUES ('001', '" + std::string(codigo) +
             "', '" + descricao + "', '" + grupo + "')\n" + Estoque(codigo, "00", "00", 1);
    run(contingencia, p);
    f.BitBtnProcessarClick();
    const struct {
        int item;
        std::vector<std::string> codigos;
    } casos[] = {
        {-1, {"00000004", "00000021", "00000022", "00000009", "00000002", "00000020"}},
        {1, {"00000002", "00000004", "00000009", "00000020", "00000021", "00000022"}},
        {2, {"00000022", "00000004", "00000021", "00000009", "00000002", "00000020"}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.item);
        if (k.item >= 0) f.RadioGroupOrdem.setItemIndex(k.item);
        f.BitBtnIniciaClick();
        const std::string t = impresso();
        std::vector<std::pair<std::size_t, std::string>> achados;
        // Each code's first position in the text is taken. After sorting, the codes that were
        // never found come last and are dropped, leaving the printed order.
        for (const std::string& c : k.codigos) achados.emplace_back(t.find(c), c);
        std::sort(achados.begin(), achados.end());
        std::vector<std::string> ordem;
        for (const auto& [pos, c] : achados)
            if (pos != std::string::npos) ordem.push_back(c);
        EXPECT_EQ(ordem, k.codigos);
    }
}

TEST_F(DifEst, AGroupCodeRestrictsThePrintoutAndNothingToShowIsSaid) {
    f.BitBtnProcessarClick();
    f.EditGrupoEspecifico.setText("2");
    f.EditGrupoEspecificoExit();
    // On leaving the field, a short group code is padded to three digits: 2 becomes 002.
    EXPECT_EQ(f.EditGrupoEspecifico.text(), "002");
    f.BitBtnIniciaClick();
    const std::string t = impresso();
    EXPECT_NE(t.find("Tinta Branco 18"), std::string::npos);
    EXPECT_EQ(t.find("Alicate"), std::string::npos);
    dialogs.clear();
    // With 50 on every official row, group 002's Tinta lines become 5 − 50 and 7 − 50. The filter
    // still keeps only that group, so no positive line is left.
    run(oficial, "UPDATE DBA.TBESTPRODUTO_ALMOX SET ESTOQUE_BALANCO = 50");
    f.BitBtnProcessarClick();
    // The dialog log is cleared so only the message from printing is checked.
    dialogs.clear();
    f.BitBtnIniciaClick();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Nenhuma informada encontrada para exibir!"});
}

// A text longer than its column keeps as many of its first characters as the column holds, each
// whole.
TEST_F(DifEst, ATextLongerThanItsColumnKeepsItsFirstCharactersWhole) {
    // A sixty-character description, so the colour pushes the text past its column.
    const std::string produto(60, 'P');
    run(contingencia, "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('07', 'Açaí-verde-limão')\n"
                      "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, GRUPO) VALUES ('001', '00000009', '" +
                          produto + "', '001')\n"
                      "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO) VALUES ('001', '00000009', "
                      "'07', 'GG', 'N')\n");
    f.BitBtnProcessarClick();
    const db::RowSet t = f.SQLMemTableRel->select("WHERE Produto = ?", {db::Value("00000009")});
    ASSERT_EQ(t.recordCount(), 1);
    // 60 characters, a space and nine of the colour's make 70. The size is cut entirely, and the
    // accented ç and í are kept as whole characters.
    EXPECT_EQ(t.value(0, "Descricao").toText(), produto + " Açaí-verd");
}

class InvSubst : public RelatoriosFixture {
protected:
    // March 2026 holds inventories 1 and 2 (type T) and 3 (type P). Inventory 4 closes on 1 April.
    void SetUp() override {
        RelatoriosFixture::SetUp();
        run(oficial, kCadastros);
        run(oficial,
            "INSERT INTO DBA.TBESTINVENTARIO (EMPRESA, NUMERO_INVENTARIO, TIPO_INVENTARIO, DATA_ENCERRAMENTO, USUARIO_ENCERROU) "
            "VALUES ('001', 1, 'T', '2026/03/05 10:00:00', 'ANA'), ('001', 2, 'T', '2026/03/20 23:59:00', 'BRUNO'), "
            "('001', 3, 'P', '2026/03/10 08:00:00', 'CARLA'), ('001', 4, 'T', '2026/04/01 00:00:00', 'DANI')\n"
            "INSERT INTO DBA.TBESTLOTEINVENTARIO (EMPRESA, NUMERO_INVENTARIO, CODIGO_PRODUTO, COR_PRODUTO, TAMANHO_PRODUTO, "
            "QTD_CONTADA, DIFERENCA) VALUES "
            "('001', 1, '00000007', '00', '00', 2, 0), ('001', 1, '00000008', '00', '00', 20, 1), "
            "('001', 2, '00000007', '00', '00', 3, -1), ('001', 2, '00000008', '00', '00', 30, 2), "
            "('001', 1, '00000002', '01', '18', 1234.5, -0.5), ('001', 2, '00000002', '02', '3L', 4, 0), "
            "('001', 2, '00000001', '00', '00', -1, 0), ('001', 3, '00000001', '00', '00', 100, 0), "
            "('001', 4, '00000001', '00', '00', 50, 0)\n");
        f.EditDtInicio.setText("01/03/2026");
        // Dates are typed as day/month/year.
        f.EditDtFinal.setText("31/03/2026");
    }
    TFInvSubst f{{contingencia, QueryPesquisa, QueryTrabalho, QueryContingencia, dialogs, "001", "001"}};
};

// Two products of one description counted twice each: one group each, headed once with the sum
// of its counts; a line without colour keeps its description.
TEST_F(InvSubst, EachProductColourAndSizeIsOneGroupWithItsSumAndItsInventories) {
    f.CheckBoxDetalhe.setChecked(true);
    f.BitBtnIniciaClick();
    ASSERT_EQ(saida().ultimo(), dir / "Relatorios" / "InventarioSubst.pdf");
    const std::string t = impresso();
    // Four groups: 00000007 (2 + 3 = 5), 00000008 (20 + 30 = 50), Tinta Branco 18 (1,234.5) and
    // Tinta 3L (4). Martelo's only line in inventory 1 or 2 counts −1, and no group of it prints.
    EXPECT_EQ(Ocorrencias(t, "Produto:"), 4);
    EXPECT_EQ(Ocorrencias(t, R"(Produto:\s+00000007\s+Parafuso\s+Qtd Contada\s+5,00)"), 1);
    EXPECT_EQ(Ocorrencias(t, R"(Produto:\s+00000008\s+Parafuso\s+Qtd Contada\s+50,00)"), 1);
    // Thousands are separated with a dot.
    EXPECT_EQ(Ocorrencias(t, R"(Produto:\s+00000002\s+Tinta Branco 18\s+Qtd Contada\s+1.234,50)"), 1);
    EXPECT_EQ(Ocorrencias(t, R"(Produto:\s+00000002\s+Tinta\s+3L\s+Qtd Contada\s+4,00)"), 1);
    // A detail line reads: closing date, inventory number, closing user, count, difference.
    EXPECT_EQ(Ocorrencias(t, R"(05/03/2026\s+1\s+ANA\s+20,00\s+1,00)"), 1);
    EXPECT_EQ(Ocorrencias(t, R"(20/03/2026\s+2\s+BRUNO\s+3,00\s+-1,00)"), 1);
    // Inventory 3 (type P) and inventory 4 (outside the period) print nothing.
    EXPECT_EQ(Ocorrencias(t, "CARLA|DANI|Martelo"), 0);
    EXPECT_NE(t.find("Página 1 de 1"), std::string::npos);
}

TEST_F(InvSubst, WithoutTheDetailOnlyTheGroupsPrintAndManyGroupsCrossPagesWholeWithTheirNumbers) {
    std::string p, l;
    for (int i = 100; i < 140; ++i) {
        const std::string codigo = "00000" + std::to_string(i);
        p += "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, GRUPO) VALUES ('001', '" + codigo +
             "', 'Broca " + std::to_string(i) + "', '001')\n";
        l += "INSERT INTO DBA.TBESTLOTEINVENTARIO (EMPRESA, NUMERO_INVENTARIO, CODIGO_PRODUTO, COR_PRODUTO, "
             "TAMANHO_PRODUTO, QTD_CONTADA, DIFERENCA) VALUES ('001', 1, '" + codigo + "', '00', '00', 1, 0), ('001', 2, '" +
             codigo + "', '00', '00', 2, 0)\n";
    }
    run(oficial, p + l);
    f.CheckBoxDetalhe.setChecked(true);
    f.BitBtnIniciaClick();
    const std::string comDetalhe = impresso();
    const int paginas = test::PaginasDoPdf(saida().ultimo());
    EXPECT_GE(paginas, 2);
    // The four shared groups plus forty Broca groups make 44.
    EXPECT_EQ(Ocorrencias(comDetalhe, "Produto:"), 44);
    EXPECT_EQ(Ocorrencias(comDetalhe, R"(Broca 1\d\d\s+Qtd Contada\s+3,00)"), 40);
    EXPECT_NE(comDetalhe.find("Página " + std::to_string(paginas) + " de " + std::to_string(paginas)), std::string::npos);
    // A group starts on a new page rather than leave its lines on the next one: no page opens with
    // lines of a group headed on the page before.
    std::size_t inicio = 0;
    // Pages are split at form feeds.
    for (std::size_t fim; (fim = comDetalhe.find('\f', inicio)) != std::string::npos; inicio = fim + 1) {
        const std::string pagina = comDetalhe.substr(inicio, fim - inicio);
        // On each page, the text before its first header must hold no March date, that is, no
        // detail line.
        EXPECT_EQ(Ocorrencias(pagina.substr(0, pagina.find("Produto:")), R"(\d\d/03/2026)"), 0);
    }
    test::PrimeiraPaginaPng(saida().ultimo(), test::PastaDasFiguras() / "closed-inventory-report.png", 70);

    f.CheckBoxDetalhe.setChecked(false);
    f.BitBtnIniciaClick();
    const std::string t = impresso();
    EXPECT_EQ(Ocorrencias(t, "Produto:"), 44);
    // Without the detail, no inventory user prints.
    EXPECT_EQ(Ocorrencias(t, "ANA|BRUNO"), 0);
}

// "Dados do FC" reads the contingency database instead of the official one, with the company of
// the official side there too.
TEST_F(InvSubst, DadosDoFcReadsTheContingencyDatabase) {
    run(contingencia, kCadastros);
    run(contingencia,
        "INSERT INTO DBA.TBESTINVENTARIO (EMPRESA, NUMERO_INVENTARIO, TIPO_INVENTARIO, DATA_ENCERRAMENTO, USUARIO_ENCERROU) "
        "VALUES ('001', 7, 'T', '2026/03/08 10:00:00', 'ZECA'), ('009', 8, 'T', '2026/03/09 10:00:00', 'OUTRA')\n"
        "INSERT INTO DBA.TBESTLOTEINVENTARIO (EMPRESA, NUMERO_INVENTARIO, CODIGO_PRODUTO, COR_PRODUTO, TAMANHO_PRODUTO, "
        "QTD_CONTADA, DIFERENCA) VALUES ('001', 7, '00000001', '00', '00', 77, 7), ('009', 8, '00000001', '00', '00', 88, 8)\n");
    run(contingencia, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, GRUPO) VALUES ('009', '00000001', "
                      "'Martelo', '001')\n");
    // Of the two company codes g is built with, the contingency printout shows only 001's
    // inventory 7, not 009's inventory 8.
    TFInvSubst g{{contingencia, QueryPesquisa, QueryTrabalho, QueryContingencia, dialogs, "001", "009"}};
    g.EditDtInicio.setText("01/03/2026");
    g.EditDtFinal.setText("31/03/2026");
    g.CheckBoxDetalhe.setChecked(true);
    g.BitBtnIniciaClick();
    // The check box is not set yet, so inventory 1 from the official database prints and the
    // contingency inventories do not.
    const std::string doOficial = impresso();
    EXPECT_GT(Ocorrencias(doOficial, R"(05/03/2026\s+1\s+ANA)"), 0);
    EXPECT_EQ(Ocorrencias(doOficial, "ZECA|OUTRA"), 0);
    g.CheckBoxFC.setChecked(true);
    g.BitBtnIniciaClick();
    const std::string fc = impresso();
    EXPECT_EQ(Ocorrencias(fc, R"(Produto:\s+00000001\s+Martelo\s+Qtd Contada\s+77,00)"), 1);
    EXPECT_EQ(Ocorrencias(fc, R"(08/03/2026\s+7\s+ZECA\s+77,00\s+7,00)"), 1);
    // Only inventory 7's single line, so a single group.
    EXPECT_EQ(Ocorrencias(fc, "Produto:"), 1);
    EXPECT_EQ(Ocorrencias(fc, "ANA|BRUNO|OUTRA|88,00"), 0);
}

TEST_F(InvSubst, APeriodWithoutInventoriesPrintsNothingAndABadDateIsAnError) {
    f.EditDtInicio.setText("01/01/2025");
    f.EditDtFinal.setText("31/01/2025");
    f.BitBtnIniciaClick();
    // With nothing to print, no PDF is written and no message is shown.
    EXPECT_TRUE(saida().ultimo().empty());
    EXPECT_TRUE(mensagens().empty());
    f.EditDtFinal.setText("");
    // An empty final date throws instead of printing.
    EXPECT_THROW(f.BitBtnIniciaClick(), std::exception);
}

}  // namespace
}  // namespace talvex::tools::testing
