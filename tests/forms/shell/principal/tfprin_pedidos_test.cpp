// The order list of the movement tab's company and period ("&Ver Pedido", outside the window's
// area) and the fiscal-printer coupon of an order, both reached from the form model: the list, its
// marks and search, an order's instalments; the coupon text against its expected file, the local
// coupon tables, the totalizer of every kind of item, the preview and its answer.
#include <gtest/gtest.h>

#include "forms/cupom/arquivo/LeituraCupom.h"
#include "forms/shell/principal/PedidosFixture.h"
#include "platform/text/Cp1252.h"

namespace talvex::testing {
namespace {

using Rows = db::testing::Rows;

class Pedidos : public PedidosFixture {
protected:
    TFPRIN& Lista(const std::string& inicio = "01/03/2025", const std::string& fim = "31/03/2025") {
        TFPRIN& f = Janela();
        f.EditInicio.setText(inicio);
        f.EditFim.setText(fim);
        return f;
    }
    static std::vector<std::string> Linha(const vcl::StringGrid& g, int r) {
        std::vector<std::string> l;
        for (int c = 0; c < g.colCount(); ++c) l.push_back(g.cells(c, r));
        return l;
    }
    static std::vector<std::vector<std::string>> Linhas(const vcl::StringGrid& g) {
        std::vector<std::vector<std::string>> t;
        for (int r = 0; r < g.rowCount(); ++r) t.push_back(Linha(g, r));
        return t;
    }
    // The coupon text as the coupon-file format writes it.
    static std::string Bytes(const vcl::Strings& s) {
        std::string b;
        for (const std::string& l : s.lines()) b += text::Utf8ToCp1252(l) + "\r\n";
        return b;
    }
    // The coupon of 0000201 with the altered items of the test.
    TFPRIN& Cupom(vcl::ModalResult resposta = vcl::mrYes) {
        Hoje(2025, 3, 20);
        TFPRIN& f = Janela();
        f.TipoImpressos = "C";
        f.GravaAlteracaoPedido("0000201", "00000010", "01", "P", 5, 1);
        f.GravaAlteracaoPedido("0000201", "00000020", "00", "00", 1, 35.9);
        f.GravaAlteracaoPedido("0000201", "00000030", "00", "00", 2, 12.5);
        f.GravaAlteracaoPedido("0000201", "00000050", "00", "00", 1200, 0.75);
        f.GravaAlteracaoPedido("0000202", "00000010", "01", "P", 7, 7);
        f.GravaAlteracaoPedido("0000201", "00000010", "01", "P", 3, 9.9);  // the last row of an item holds
        dialogs_.whileOpen = [&f, this](const vcl::DialogRecord&) {
            if (f.MemoCupom.visible()) previa = f.MemoCupom.lines().lines();
        };
        dialogs_.answer(resposta);
        f.ImprimeECF("ECF1", "0000201", "S");
        return f;
    }
    std::vector<std::string> previa;
};

TEST_F(Pedidos, TheListIsOutsideTheWindowAndItsGridHasNoHeight) {
    TFPRIN& f = Janela();
    EXPECT_EQ(f.BitBtnVer.caption(), "&Ver Pedido");
    EXPECT_EQ(f.BitBtnVer.left(), 1283);
    EXPECT_EQ(f.BitBtnVer.top(), 664);
    EXPECT_EQ(f.StringGridDados.height(), 0);
    EXPECT_FALSE(f.StringGridDados.visible());
    EXPECT_EQ(f.StringGridDados.colCount(), 8);
    for (int c : {0, 1, 2, 3}) EXPECT_EQ(f.StringGridDados.colWidth(c), (std::vector<int>{30, 77, 83, 480})[c]);
    EXPECT_TRUE(f.TipoImpressos.empty());
}

// Orders by order date and number, each once whatever its items; those with a coupon or an
// invoice, proposals, cancelled sales, natures without ICMS, sales outside the period and other
// companies' left out. A cash sale: one instalment due on the day, no instalment plan.
TEST_F(Pedidos, TheListHoldsThePeriodsOrdersWithoutCouponOrInvoice) {
    TFPRIN& f = Lista();
    f.TipoImpressos = "C";
    f.BitBtnVer.click();
    EXPECT_TRUE(mensagens().empty());
    EXPECT_EQ(Linhas(f.StringGridDados),
              (std::vector<std::vector<std::string>>{
                  {"", "Data Pedido", "N.º Pedido", "Nome do Cliente", "", "", "", ""},
                  {"", "01/03/2025", "0000210", "ANA D'ÁVILA", "", "0009", "000001", "N"},
                  {"", "03/03/2025", "0000201", "ANA D'ÁVILA", "", "0007", "000001", "S"},
                  {"", "04/03/2025", "0000202", "CONSUMIDOR JOSÉ", "", "0008", "", "N"},
                  {"", "12/03/2025", "0000211", "COMÉRCIO BOA ESPERANÇA LTDA", "", "0010", "000002", "N"},
              }));
    EXPECT_EQ(f.fcStatusBar.panels()[1], "N.º Pedidos: 000004");
    EXPECT_TRUE(f.TipoImpressos.empty());  // Revalidar, which nothing fills
}

TEST_F(Pedidos, TheChecksStopTheListWithTheirDialogs) {
    struct Caso {
        const char* inicio;
        const char* fim;
        const char* empresa;
        const char* mensagem;
    } casos[] = {
        {"31/02/2025", "31/03/2025", "001", "Erro: Favor Digite Data Valida!!!"},
        {"01/03/2025", "", "001", "Erro: Favor Digite Data Valida!!!"},
        {"31/03/2025", "01/03/2025", "001", "Erro: A Data Inicial não pode ser maior do que a Data Final!!!"},
        {"01/03/2025", "31/03/2025", "", "Erro: Favor Digitar um Código de Empresa!!!"},
        {"01/01/2024", "31/01/2024", "001", "Informação: Não existe Registros para esse periodo!!!"},
    };
    TFPRIN& f = Lista();
    f.BitBtnVer.click();
    const auto antes = Linhas(f.StringGridDados);
    for (const Caso& c : casos) {
        dialogs_.clear();
        f.EditInicio.setText(c.inicio);
        f.EditFim.setText(c.fim);
        f.XTEditEmpresa.setText(c.empresa);
        f.BitBtnVer.click();
        const auto m = mensagens();
        EXPECT_NE(std::find(m.begin(), m.end(), c.mensagem), m.end()) << c.inicio << " " << c.fim;
        EXPECT_EQ(Linhas(f.StringGridDados), antes) << c.mensagem;  // the grid keeps its content
    }
}

TEST_F(Pedidos, MarksAreToggledCountedAndDrawn) {
    TFPRIN& f = Lista();
    f.BitBtnVer.click();
    vcl::StringGrid& g = f.StringGridDados;
    g.setRow(2);
    g.onDblClick();
    EXPECT_EQ(g.cells(tools::ColMarca, 2), "M");
    EXPECT_EQ(f.fcStatusBar.panels()[2], "Sel: 000001");
    g.setRow(4);
    char espaco = ' ', letra = 'x';
    g.onKeyPress(letra);
    EXPECT_EQ(g.cells(tools::ColMarca, 4), "");
    g.onKeyPress(espaco);
    EXPECT_EQ(g.cells(tools::ColMarca, 4), "M");
    EXPECT_EQ(f.VerificaSelecionados(), 2);
    EXPECT_EQ(f.fcStatusBar.panels()[2], "Sel: 000002");
    g.setRow(2);
    g.onDblClick();
    EXPECT_EQ(g.cells(tools::ColMarca, 2), "");
    EXPECT_EQ(f.fcStatusBar.panels()[2], "Sel: 000001");

    const auto marca = tools::StringGridDadosDrawCell(g, 0, 4);
    ASSERT_TRUE(marca);
    EXPECT_EQ(marca->caractere, "ü");
    EXPECT_EQ(marca->fonte, "Wingdings");
    EXPECT_EQ(marca->tamanho, 13);
    EXPECT_TRUE(marca->negrito);
    EXPECT_EQ(marca->cor, 255u);
    EXPECT_EQ(marca->esquerda, 1);
    EXPECT_FALSE(tools::StringGridDadosDrawCell(g, 0, 2));
    EXPECT_FALSE(tools::StringGridDadosDrawCell(g, 1, 4));
    EXPECT_FALSE(tools::StringGridDadosDrawCell(g, 0, 0));
}

// From the row after the current one; from the first when the current one is the last; a
// cancelled box searches the last text again.
TEST_F(Pedidos, TheCustomerSearchFindsTheNextRowHoldingTheName) {
    TFPRIN& f = Lista();
    f.BitBtnVer.click();
    vcl::StringGrid& g = f.StringGridDados;
    g.setRow(1);
    dialogs_.answerText("boa");
    f.LocalizaCliente1Click();
    EXPECT_EQ(g.row(), 4);
    EXPECT_EQ(f.ClienteLocaliza, "BOA");
    dialogs_.answerText("ana");
    f.LocalizaCliente1Click();
    EXPECT_EQ(g.row(), 2);
    dialogs_.answerText(std::nullopt);
    f.LocalizaCliente1Click();
    EXPECT_EQ(g.row(), 2);  // no "ANA" after row 2
    EXPECT_EQ(dialogs_.records().back().defaultText, "ANA");
    EXPECT_EQ(dialogs_.records().back().caption, "Localizar cliente");
    EXPECT_EQ(dialogs_.records().back().text, "Informe o nome do cliente");
}

TEST_F(Pedidos, TheInstalmentsOfAnOrderFillAGrid) {
    TFPRIN& f = Janela();
    vcl::StringGrid grade;
    grade.setColCount(8);
    f.RetornaParcelasPedido("0000211", grade);
    EXPECT_EQ(grade.rowCount(), 3);
    EXPECT_EQ(Linha(grade, 1), (std::vector<std::string>{"", "33,00", "33,00", "S", "12/03/2025", "001", "33,00", "12/03/2025"}));
    EXPECT_EQ(Linha(grade, 2),
              (std::vector<std::string>{"", "1.234,50", "1.234,50", "N", "12/04/2025", "002", "1.200,00", "10/04/2025"}));
}

// The coupon-file format: the printer's brand and port, one line per item (the altered quantities
// and values, an item the memory leaves out is not sold), the trailer with the customer's
// identification, address, salesperson, user, condition and the observation on one line.
TEST_F(Pedidos, TheCouponTextWithTheAlteredItemsIsTheExpectedFile) {
    TFPRIN& f = Cupom();
    const std::string bytes = Bytes(*f.StringList);
    EXPECT_EQ(bytes, readText(fs::path(TALVEX_FIXTURES_DIR) / "pedidos" / "cupom_0000201.txt"));
    // What the coupon-file reader reads as a whole file.
    const cupom::ConteudoCupom lido = cupom::LeConteudoCupom(bytes);
    EXPECT_FALSE(lido.falha) << lido.falha->texto();
    const cupom::RodapeCupom rodape = cupom::RodapeDoCupom(lido.linhas);
    EXPECT_EQ(rodape.total, "990,60");
    EXPECT_EQ(rodape.vendedor, "0007");
    EXPECT_EQ(rodape.usuario, "MARIA");
    EXPECT_EQ(rodape.condicao, "A VISTA");
    EXPECT_TRUE(f.ImprimiuCupom);
    EXPECT_EQ(f.CodigoUltimoPedido, 1);
}

TEST_F(Pedidos, TheLocalTablesHoldTheCouponAndItsItems) {
    Cupom();
    EXPECT_EQ(local("SELECT ID_ECF, DATA, EMPRESA, PEDIDO, STATUS FROM ARQECF"),
              (Rows{{"1", "2025-03-20", "001", "0000201", "NULL"}}));
    EXPECT_EQ(local("SELECT ID_ECF, SEQUENCIA, PRODUTO, COR, TAMANHO, QUANTIDADE, VALOR_UNIT FROM ARQECFITENS ORDER BY 2"),
              (Rows{{"1", "1", "00000010", "01", "P", "3.0000", "9.9000"},
                    {"1", "2", "00000020", "00", "00", "1.0000", "35.9000"},
                    {"1", "3", "00000030", "00", "00", "2.0000", "12.5000"},
                    {"1", "4", "00000050", "00", "00", "1200.0000", "0.7500"}}));
}

TEST_F(Pedidos, TheCouponIsShownBeforeItIsSaved) {
    Cupom();
    const std::string tracos(40, '-');
    EXPECT_EQ(previa, (std::vector<std::string>{
                          tracos,
                          "CGC/CPF consumidor:                     ",
                          tracos,
                          "         CUPOM  FISCAL                 ",
                          "CODIGO         DESCRICÃO                ",
                          "QTD. VALOR UNITÁRIO        VALOR ITEM ST",
                          tracos,
                          "00000010      [CAMISA POLO FISCAL      ]",
                          "preco por unidade                  Valor",
                          "3,000 unid x     9,90=        29,70@01",
                          "       < ITEM 1>                       ",
                          "00000020      [REFRIGERANTE 2L         ]",
                          "preco por unidade                  Valor",
                          "1,000 unid x    35,90=        35,90@FF",
                          "       < ITEM 2>                       ",
                          "00000030      [LIVRO D'ÁGUA            ]",
                          "preco por unidade                  Valor",
                          "2,000 unid x    12,50=        25,00@II",
                          "       < ITEM 3>                       ",
                          "00000050      [KIT PRESENTE            ]",
                          "preco por unidade                  Valor",
                          "1.200,unid x     0,75=       900,00@II",
                          "       < ITEM 4>                       ",
                          "TOTAL    R$                       990,60",
                      }));
    const auto m = dialogs_.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "Salvar Cupom?");
    EXPECT_EQ(m[0].buttons, vcl::MsgButtons::YesNo);
}

// "No" leaves no row of that coupon; the order's earlier coupon stays.
TEST_F(Pedidos, ACouponRefusedLeavesNoLocalRows) {
    TFPRIN& f = Cupom();
    dialogs_.answer(vcl::mrNo);
    f.ImprimeECF("ECF1", "0000201", "S");
    EXPECT_FALSE(f.ImprimiuCupom);
    EXPECT_EQ(f.CodigoUltimoPedido, 2);
    EXPECT_EQ(local("SELECT ID_ECF FROM ARQECF"), (Rows{{"1"}}));
    EXPECT_EQ(local("SELECT DISTINCT ID_ECF FROM ARQECFITENS"), (Rows{{"1"}}));
    EXPECT_FALSE(f.MemoCupom.visible());
}

// The cash price of the price table; an item of no quantity neither in the text nor in the local
// items, and no sequence number used by it; no preview when the setting says so.
TEST_F(Pedidos, ACashSaleTakesThePriceTableAndSkipsItemsOfNoQuantity) {
    Config("[Inicial]\nUsuarioPadrao=MARIA\n[ConfigECF]\nSerieECF=ECF1\nMarcaECF=2\nPortaECF=COM3\n[ConfigGeral]\nVisualizaCupom=N");
    TFPRIN& f = Janela();
    f.TipoImpressos = "C";
    f.ImprimeECF("ECF1", "0000201", "S");
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_TRUE(f.ImprimiuCupom);
    const auto& l = f.StringList->lines();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], "2COM3");
    EXPECT_EQ(cupom::Campo(l[2], 5), "33,33");
    EXPECT_EQ(cupom::Campo(l[1], 4), "2,000");
    EXPECT_EQ(local("SELECT SEQUENCIA, PRODUTO FROM ARQECFITENS ORDER BY 1"),
              (Rows{{"1", "00000010"}, {"2", "00000020"}, {"3", "00000030"}, {"4", "00000050"}}));
    // Not a cash sale: the item's own price.
    f.ImprimeECF("ECF1", "0000201", "N");
    EXPECT_EQ(cupom::Campo(f.StringList->lines()[2], 5), "35,90");
}

// A missing totalizer stops the coupon with its box and takes away every local coupon of the order.
TEST_F(Pedidos, AnItemWithoutTotalizerStopsTheCoupon) {
    TFPRIN& f = Cupom();
    const auto c = db::openEmbedded(home_ / "QK" / "QK.db", "DBA");
    c->execute("INSERT INTO ARQECF (DATA, EMPRESA, PEDIDO) VALUES ('2025/03/01', '001', '0000211')");
    c->execute("INSERT INTO ARQECFITENS (ID_ECF, SEQUENCIA, PRODUTO) VALUES (2, 1, '00000080')");
    dialogs_.clear();
    f.ImprimeECF("ECF1", "0000211", "N");
    EXPECT_EQ(mensagens(), (std::vector<std::string>{
                               "Validação: O Produto 00000080 PERFUME IMPORTADO com a aliquota 25 não tem totalizador de "
                               "ecf definido, favor verificar o cupom não será gerado!"}));
    EXPECT_FALSE(f.ImprimiuCupom);
    EXPECT_EQ(local("SELECT PEDIDO FROM ARQECF ORDER BY ID_ECF"), (Rows{{"0000201"}}));
    EXPECT_EQ(local("SELECT DISTINCT ID_ECF FROM ARQECFITENS"), (Rows{{"1"}}));
}

TEST_F(Pedidos, AnOrderWithoutItemsIsRefused) {
    TFPRIN& f = Janela();
    for (const auto& [tipo, texto] : std::vector<std::pair<std::string, std::string>>{
             {"C", "Não há dados para emissão desse cupom fiscal."}, {"N", "Não há dados para emissão desse nota fiscal."}}) {
        f.TipoImpressos = tipo;
        try {
            f.ImprimeECF("ECF1", "0000210", "N");
            ADD_FAILURE() << tipo;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), texto);
        }
    }
    EXPECT_FALSE(fs::exists(home_ / "QK" / "QK.db") && !local("SELECT ID_ECF FROM ARQECF").empty());
}

// The printer's totalizer of an item, decided from the product's tax situation and rate: an ISS
// product the smallest ISS totalizer, a nature without ICMS non-incidence ("NN"), tax substitution
// "FF" (also for a product without a group), exemption "II" for a rate of zero or a composed
// product, otherwise the smallest totalizer of the rate and series; none for a rate it lacks.
TEST_F(Pedidos, TheTotalizerComesFromTheProductsTaxSituationAndRate) {
    TFPRIN& f = Janela();
    struct Caso {
        const char* serie;
        const char* produto;
        int natureza;
        double aliquota;
        const char* totalizador;
    } casos[] = {
        {"ECF1", "00000010", 5102, 17, "01"}, {"ECF1", "00000010", 5102, 12, "03"},
        {"ECF1", "00000010", 5102, 25, ""},   {"ECF1", "00000010", 5949, 17, "NN"},
        {"ECF1", "00000020", 5102, 17, "FF"}, {"ECF1", "00000070", 5102, 17, "FF"},
        {"ECF1", "00000030", 5102, 0, "II"},  {"ECF1", "00000050", 5102, 12, "II"},
        {"ECF1", "00000060", 5102, 5, "S1"},  {"ECF2", "00000010", 5102, 17, "00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(tools::RetornaTotalizador(f.QueryTrabalho, "001", c.serie, c.produto, db::Value(c.natureza), c.aliquota),
                  c.totalizador)
            << c.produto << " " << c.natureza << " " << c.aliquota;
}

// The identification line: CPF and RG up to eleven digits, CGC and I.E. beyond; the order's number
// after the name only when given; without the company's flags no address and no condition.
TEST_F(Pedidos, TheTrailerNamesTheBuyerAsTheDocumentSays) {
    TFPRIN& f = Janela();
    tools::ContextoCupomECF c = f.ContextoCupomECF();
    c.Empresa = "002";
    c.SisUsuario = "JOSÉ";
    struct Caso {
        const char* documento;
        const char* pedido;
        const char* identificacao;
        const char* nome;
    } casos[] = {
        {"123.456.789-09", "0000201", "CPF: 123.456.789-09 RG: 15.123", "NOME: ANA (0000201)"},
        {"1234567", "", "CPF: 1234567 RG: 15.123", "NOME: ANA"},
        {"12.345.678/0001-95", "0000009", "CGC: 12.345.678/0001-95 I.E.: 15.123", "NOME: ANA (0000009)"},
    };
    for (const Caso& k : casos) {
        cupom::VendaCupom v;
        tools::DadosEncerramento d;
        d.CPF = k.documento;
        d.InscEstadualRG = "15.123";
        d.Nome = "ANA";
        d.Pedido = k.pedido;
        d.Comissionado = "0001";
        d.CondicaoPagto = "A VISTA";
        d.Endereco = "RUA";
        d.ValorVista = 1234.5;
        tools::EncerraCupom(c, d, v);
        EXPECT_EQ(v.livre5, k.identificacao);
        EXPECT_EQ(v.campoCliente, k.nome);
        EXPECT_EQ(v.total, "1.234,50");
        EXPECT_EQ(v.depoisDoCliente, (std::vector<std::string>{"", "", ""}));
        EXPECT_FALSE(v.condicao);
        EXPECT_EQ(v.usuario, "JOSÉ");
    }
}

}  // namespace
}  // namespace talvex::testing
