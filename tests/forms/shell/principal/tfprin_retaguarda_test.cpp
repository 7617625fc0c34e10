// The back-office tools from the main window: the ECF items, the tabs "Atual. Preço" and "Gerar
// Dados", and the never-visible items of the monthly stock rebuild and the MFD import.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "forms/comum/TFrmPeriodo.h"
#include "forms/fiscal/GeraDados.h"
#include "forms/fiscal/Sped.h"
#include "forms/shell/ShellFixture.h"
#include "forms/shell/conexao/CredenciaisBD.h"
#include "platform/dbase/TabelaDbf.h"
#include "platform/rtl/DateTime.h"
#include "platform/text/Cp1252.h"
#include "support/ProgramasCompilados.h"

namespace talvex::testing {
namespace {

using Opcional = std::optional<std::string>;

// The fixture's helpers seed a database, answer the period dialog, read back the shown messages
// and list the files in home_.
class Retaguarda : public ShellFixture {
protected:
    // Each call opens its own connection to data/<banco>.db as DBA, and that connection ends when
    // the call returns.
    void executa(const char* banco, const std::string& sql) {
        auto c = db::openEmbedded(home_ / "data" / (std::string(banco) + ".db"), "DBA");
        c->execute(sql);
    }
    // The operator types the period and confirms it.
    void periodo(const char* inicio, const char* fim) {
        // [=] copies the two pointers. Callers pass string literals, which live as long as the
        // program, so the handler can run after periodo has returned.
        dialogs_.onForm("FrmPeriodo", [=](vcl::Form& form) {
            auto& p = dynamic_cast<tools::TFrmPeriodo&>(form);
            p.EditInicio.setText(inicio);
            p.EditFim.setText(fim);
            p.BitBtnOK.click();
        });
    }
    std::vector<std::string> mensagens() {
        std::vector<std::string> m;
        // Each message becomes "caption: text", for example "Confirmação: Deseja gerar o arquivo
        // pela impressora ecf tambem?".
        for (const auto& r : dialogs_.messages()) m.push_back(r.caption + ": " + r.text);
        return m;
    }
    // Only regular files directly in home_ are listed, and subdirectories are skipped. The sort
    // makes two listings comparable whatever order the directory iteration yields.
    std::vector<std::string> arquivosDaCasa() {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(home_))
            if (e.is_regular_file()) nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
};

// ---------------------------------------------------------------- ECF > RelSefazPA

constexpr const char* kVendas =
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, CPF_CGC) VALUES ('000001', 'MARIA', '529.982.247-25'), "
    "('000002', 'PADARIA', '11.222.333/0001-81'), ('000003', 'JOAO', '529.982.247-26')\n"
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001'), ('001', '000002'), ('001', '000003'), "
    "('002', '000001')\n"
    "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, DATA_VENDA, CLIENTE, STATUS, NUMERO_ECF, NUMERO_COO, SERIE_ECF) "
    "VALUES ('001', '0000001', '2024/03/05', '000001', 'E', '000101', '000101', 'AAA'), "
    "('001', '0000002', '2024/03/05', '000001', 'E', '000101', '000101', 'BBB'), "
    "('001', '0000003', '2024/03/10', '000001', 'C', '000120', '000120', 'AAA'), "
    "('001', '0000004', '2024/03/11', '000001', 'E', NULL, NULL, NULL), "
    "('001', '0000005', '2024/04/01', '000001', 'E', '000200', '000200', 'AAA'), "
    "('001', '0000006', '2024/03/20', '000002', 'E', '000150', '000150', 'AAA'), "
    "('001', '0000007', '2024/03/31', '000003', 'E', '000151', '000151', 'AAA'), "
    "('001', '0000008', '2024/02/29', '000001', 'E', '000090', '000090', 'AAA'), "
    "('002', '0000001', '2024/03/05', '000001', 'E', '000999', '000999', 'AAA')\n"
    "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, "
    "VALOR_UNIT_SUGERIDO, VALOR_UNIT_VENDIDO, BASE_CALC_ICMS_ECF, VALOR_ICMS_ECF) VALUES "
    "('001', '0000001', 'P1', '00', '00', '001', 2, 10, 9.5, 19, 3.23), "
    "('001', '0000002', 'P2', '00', '00', '001', 1, 1234567.89, 1234567.89, 1234567.89, 222222.22), "
    "('001', '0000003', 'P1', '00', '00', '001', 1, 5, 5, 5, 1), "
    "('001', '0000004', 'P1', '00', '00', '001', 1, 5, 5, 5, 1), "
    "('001', '0000005', 'P1', '00', '00', '001', 1, 5, 5, 5, 1), "
    "('001', '0000006', 'P3', '00', '00', '001', 1, 2000000, 500000, 500000, 90000), "
    "('001', '0000007', 'P1', '00', '00', '001', 1, 4, 4, 4, 0.68), "
    "('001', '0000007', 'P2', '00', '00', '002', 2, 3, 3, 6, 1.02), "
    "('001', '0000008', 'P1', '00', '00', '001', 1, 5, 5, 5, 1), "
    "('002', '0000001', 'P1', '00', '00', '001', 1, 5, 5, 5, 1)";

// The file of March, byte for byte: the destination company's coupons (the ones the contingency
// database holds) while the source company is another; two printers' coupons numbered 000101 are
// two lines; amounts of a million without separators, the discount with them; the cancelled coupon,
// the sale without printer and the sales outside the period left out.
TEST_F(Retaguarda, TheStateReportOfAMonthByteForByte) {
    // The coupons go into the contingency database only.
    executa("CONTINGENCIA", kVendas);
    TFPRIN& f = Abre();
    // The source company becomes 002 in both the window and the global. The report must still take
    // the destination company's coupons, as the comment above says.
    f.SisEmpresa = "002";
    SisCodEmpresa = "002";
    periodo("01/03/2024", "31/03/2024");
    // No to the question of also using the ECF printer, so only the file is made.
    dialogs_.answer(vcl::mrNo);
    f.MenuRelSefazPA1.click();
    const std::string esperado = readText(fs::path(TALVEX_FIXTURES_DIR) / "tools" / "NFC_032024_1.txt");
    EXPECT_EQ(LeArquivo(home_ / "NFC_032024_1.txt"), esperado);
    // Six lines are one heading, one trailer and four coupons. The coupons are 0000001 and 0000002
    // (same number 000101, two series), 0000006 and 0000007. Order 0000003 is cancelled, 0000004
    // has no printer, and 0000005 and 0000008 fall outside March.
    EXPECT_EQ(f.MemoLog.lines().count(), 6);
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Confirmação: Deseja gerar o arquivo pela impressora ecf tambem?"});

    // A later run of the same month replaces the file; Yes to the printer says it cannot.
    executa("CONTINGENCIA", "DELETE FROM DBA.TBVENITENSPEDIDO WHERE PEDIDO = '0000006'");
    dialogs_.clear();
    f.MenuRelSefazPA1.click();
    EXPECT_NE(LeArquivo(home_ / "NFC_032024_1.txt"), esperado);
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Confirmação: Deseja gerar o arquivo pela impressora ecf tambem?",
                                                     "ERRO: Erro de comunicação!"}));
}

// "&Sair", or closing the dialog, gives up: nothing is written; a period with no coupon gives the
// two lines of heading and trailer, named after the start date's month.
TEST_F(Retaguarda, TheStateReportGivenUpWritesNothing) {
    TFPRIN& f = Abre();
    const auto antes = arquivosDaCasa();
    dialogs_.onForm("FrmPeriodo", [](vcl::Form& form) {
        auto& p = dynamic_cast<tools::TFrmPeriodo&>(form);
        p.EditInicio.setText("01/03/2024");
        p.EditFim.setText("31/03/2024");
        p.BitBtn5.click();
    });
    f.MenuRelSefazPA1.click();
    // An empty handler leaves the dialog without any button pressed; this is the case of closing
    // it.
    dialogs_.onForm("FrmPeriodo", [](vcl::Form&) {});
    f.MenuRelSefazPA1.click();
    // Neither abandoned run may leave a new file in home_.
    EXPECT_EQ(arquivosDaCasa(), antes);
    EXPECT_TRUE(mensagens().empty());

    // The period spans January and February. The file is named after the start month, 012024, not
    // the end month.
    periodo("15/01/2024", "10/02/2024");
    dialogs_.answer(vcl::mrNo);
    f.MenuRelSefazPA1.click();
    // Without coupons there are only the heading and the trailer, each ended by CRLF.
    EXPECT_EQ(LeArquivo(home_ / "NFC_012024_1.txt"), "10|1|1.00|12345678000195|15.123.456-7|012024\r\n90|0|2\r\n");
}

// Sold below the suggested price, the coupon's discount is the difference and its sale value the
// net one; sold at it or above it, the discount is "0,00" and the sale value the gross one.
TEST_F(Retaguarda, TheStateReportsDiscountFollowsTheSuggestedPrice) {
    // Each case sells a quantity of 2. At a suggested price of 10 the gross is 20,00. Sold at 9.5
    // the total is 19,00, so the discount is 1,00. Sold at 12.5 the gross stays 20,00 with no
    // surcharge.
    const struct {
        const char* coo;
        const char* sugerido;
        const char* vendido;
        const char* valores;  // gross, discount, surcharge, sale value
    } casos[] = {
        {"000301", "10", "9.5", "20,00|1,00|0,00|19,00"},
        {"000302", "10", "10", "20,00|0,00|0,00|20,00"},
        {"000303", "10", "12.5", "20,00|0,00|0,00|20,00"},
    };
    TFPRIN& f = Abre();
    std::string sql;
    int pedido = 0;
    for (const auto& k : casos) {
        // Pedido 1 to 3 give the order numbers 0000301 to 0000303, dated the first to the third of
        // May.
        const std::string p = "000030" + std::to_string(++pedido);
        // The rows are written under the window's destination company, the one the report reads.
        // Base 7 and ICMS 1 appear in the line as "7,00|1,00".
        sql += "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, DATA_VENDA, CLIENTE, STATUS, NUMERO_ECF, NUMERO_COO, "
               "SERIE_ECF) VALUES ('" + f.SisEmpresaDestino + "', '" + p + "', '2024/05/0" + std::to_string(pedido) +
               "', NULL, 'E', '1', '" + k.coo + "', 'AAA')\n"
               "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, "
               "VALOR_UNIT_SUGERIDO, VALOR_UNIT_VENDIDO, BASE_CALC_ICMS_ECF, VALOR_ICMS_ECF) VALUES ('" +
               f.SisEmpresaDestino + "', '" + p + "', 'P1', '00', '00', '001', 2, " + k.sugerido + ", " + k.vendido +
               ", 7, 1)\n";
    }
    executa("CONTINGENCIA", sql);
    periodo("01/05/2024", "31/05/2024");
    dialogs_.answer(vcl::mrNo);
    f.MenuRelSefazPA1.click();
    const std::vector<std::string> linhas = f.MemoLog.lines().lines();
    // The expected count is the heading, one line per coupon and the trailer, so the coupon lines
    // sit at indexes 1 to 3.
    ASSERT_EQ(linhas.size(), std::size(casos) + 2);
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].coo);
        // The date is ddMMyyyy: i = 0 gives "01052024".
        const std::string data = "0" + std::to_string(i + 1) + "052024";
        EXPECT_EQ(linhas[i + 1], "20|2|2|2D||" + std::string(casos[i].coo) + "|" + data + "|" + data + "|||7,00|1,00|" +
                                     casos[i].valores);
    }
}

TEST_F(Retaguarda, ThePeriodDialog) {
    // The window is opened, but the dialog below is built directly with its own ScriptedDialogs.
    // Its messages are therefore read from d, not from dialogs_.
    Abre();
    vcl::ScriptedDialogs d;
    tools::TFrmPeriodo p(d);
    EXPECT_EQ(p.caption(), "Periodo");
    EXPECT_EQ(p.clientWidth(), 357);
    EXPECT_EQ(p.clientHeight(), 158);
    EXPECT_EQ(p.ComboBoxPerfil.text(), "A");
    EXPECT_EQ(p.ComboBoxPerfil.items().count(), 3);
    // Today is fixed after construction and before the exit handlers run, so the end filled in is
    // 20/03/2024.
    Hoje(2024, 3, 20);
    // Leaving a valid start with no end puts today there; an end before the start is warned about.
    p.EditInicio.setText("01032024");
    p.EditInicioExit();
    EXPECT_EQ(p.EditInicio.text(), "01/03/2024");
    EXPECT_EQ(p.EditFim.text(), "20/03/2024");
    p.EditFim.setText("31032024");
    p.EditFimExit();
    EXPECT_EQ(p.EditFim.text(), "31/03/2024");
    EXPECT_TRUE(d.messages().empty());
    // The start is moved past the end, and leaving the end field raises the warning about the
    // order of the dates.
    p.EditInicio.setText("01/04/2024");
    p.EditFimExit();
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_EQ(d.messages()[0].text, tools::TFrmPeriodo::MensagemInicioMaior);
    // "&OK" refuses that period, and an invalid date, and stays open.
    p.BitBtnOK.click();
    // 31/02/2024 is not a real date, so OK refuses it and the dialog stays open with mrNone.
    p.EditInicio.setText("31/02/2024");
    p.BitBtnOK.click();
    EXPECT_EQ(p.modalResult(), vcl::mrNone);
    EXPECT_EQ(d.messages().back().text, "Data inválida");
    p.EditInicio.setText("01/02/2024");
    // Item index 1 is profile "B"; the dialog starts on "A".
    p.ComboBoxPerfil.setItemIndex(1);
    p.EditEmpresa.setText("Comercial D'Ávila");
    p.EditIBGE.setText("1501402");
    p.BitBtnOK.click();
    EXPECT_EQ(p.modalResult(), vcl::mrOk);
    // What the SPED generation would take.
    const tools::EntradasSped e = tools::ColetaSped(p);
    EXPECT_EQ(e.Perfil, "B");
    EXPECT_EQ(e.NomeEmpresa, "Comercial D'Ávila");
    EXPECT_EQ(e.CodigoIbge, "1501402");
    EXPECT_EQ(e.DataInicial, "01022024");
    EXPECT_EQ(e.DataFinal, "31032024");
    EXPECT_EQ(e.ArquivoDestino, "SPED.txt");
    EXPECT_EQ(e.Cfop, "5102");
}

// ---------------------------------------------------------------- ECF > SPED

TEST_F(Retaguarda, TheSpedItemAsksForThePeriodAndWritesNothing) {
    TFPRIN& f = Abre();
    const auto antes = arquivosDaCasa();
    dialogs_.onForm("FrmPeriodo", [](vcl::Form& form) {
        auto& p = dynamic_cast<tools::TFrmPeriodo&>(form);
        p.EditInicio.setText("01/03/2024");
        p.EditFim.setText("31/03/2024");
        // Item index 2 is chosen before OK, and still no file appears in home_.
        p.ComboBoxPerfil.setItemIndex(2);
        p.BitBtnOK.click();
    });
    f.SPED1.click();
    EXPECT_EQ(arquivosDaCasa(), antes);
    EXPECT_TRUE(mensagens().empty());
    // The only record is the period dialog; no message box is shown.
    ASSERT_EQ(dialogs_.records().size(), 1u);
    EXPECT_EQ(dialogs_.records()[0].form, "FrmPeriodo");
}

// ---------------------------------------------------------------- Atual. Preço

TEST_F(Retaguarda, ThePriceAdjustmentTab) {
    // This setting is written before Abre and makes the tab visible.
    Config("[Inicial]\nHabilitarOpcoesAdicionar=S");
    TFPRIN& f = Abre();
    EXPECT_TRUE(f.TabSheetAtualizaPreco.tabVisible());
    f.PageControlGeral.setActivePage(&f.TabSheetAtualizaPreco);
    EXPECT_TRUE(f.CheckBoxAlteraPreco.checked());
    EXPECT_FALSE(f.CheckBoxAlterarDescFisc.checked());
    EXPECT_EQ(f.CurrencyEditAjustePreco.text(), "0,00");
    ASSERT_TRUE(f.EditNumeroNF.setFocus());
    // The letter is dropped and, once focus leaves, "4567" is zero-filled to nine digits.
    f.userType("45a67");
    ASSERT_TRUE(f.EditFornecedor.setFocus());
    EXPECT_EQ(f.EditNumeroNF.text(), "000004567");
    // Of the seven digits typed, only the first six remain in the supplier field.
    f.userType("1234567");
    f.EditSerieNF.setFocus();
    EXPECT_EQ(f.EditFornecedor.text(), "123456");
    // No to the confirmation, so the adjustment does not run and only the question is shown.
    dialogs_.answer(vcl::mrNo);
    f.BitBtn4.click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Confirmação: Deseja realizar o ajuste do preço?"});
}

// ---------------------------------------------------------------- Gerar Dados

constexpr const char* kCadastros =
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, FANTASIA, ENDERECO, BAIRRO, CEP, CODIGO_CIDADE, EMAIL, FONE, CPF_CGC) "
    "VALUES ('000001', 'José D''Ávila Conceição', 'Zé Ótica', 'Rua São João, 12', 'Nazaré', '66035000', 1, "
    "'ze@exemplo.com.br', '(91) 3222-1111', '529.982.247-25'), "
    "('000002', 'Inativo', NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL), "
    "('000003', 'Da Filial', NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL), "
    "('000004', 'Sem Cidade', NULL, NULL, NULL, NULL, NULL, NULL, NULL, '11.222.333/0001-81')\n"
    "INSERT INTO DBA.TBUNIPFISICA (CODIGO, RG, DATA_NASC) VALUES ('000001', '1234567 SSP/PA', '1980/02/29')\n"
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO, SITUACAO) VALUES ('001', '000001', 'A'), ('001', '000002', 'I'), "
    "('002', '000003', 'A'), ('001', '000004', 'A')\n"
    "INSERT INTO DBA.TBESTMARCA (CODIGO, DESCRICAO) VALUES ('M1', 'MARCA ÚNICA')\n"
    "INSERT INTO DBA.TBESTMEDIDA (CODIGO, DESCRICAO, ABREVIATURA) VALUES ('UN', 'UNIDADE', 'UN')\n"
    "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('01', 'AZUL')\n"
    "INSERT INTO DBA.TBESTCORTAMANHO (COR, TAMANHO, IDENTIFICADOR) VALUES ('01', 'M', 7), ('01', 'G', 8)\n"
    "INSERT INTO DBA.TBESTCORREL_NBM_NCM (ID_CORREL, ID_NBM_NCM, COD_NCM) VALUES ('C1', 'N1', '61091000')\n"
    "INSERT INTO DBA.TBESTREGRAICMSVENDA (EMPRESA, CODIGO, DESCRICAO, ID_REGRAICMSVENDA) VALUES ('001', 'R1', 'ST', 'R1')\n"
    "INSERT INTO DBA.TBESTREGRAICMSVENDAESTADO (EMPRESA, REGRA, UF, ID_REGRAICMSVENDA, UF_ORIGEM, UF_DESTINO, CST_ICMS, "
    "ALIQ_ICMS) VALUES ('001', 'R1', 'PA', 'R1', 'PA', 'PA', '060', 17), ('001', 'R1', 'SP', 'R1', 'PA', 'SP', '000', 7)\n"
    "INSERT INTO DBA.TBESTSITUACAO (EMPRESA, CODIGO, DESCRICAO, COD_ST, SUBST_TRIBUTARIA, TRIBUTADO, ISENTO, "
    "NAO_TRIBUTADO) VALUES ('001', 1, 'SUBSTITUIDO', '060', 'S', 'N', 'N', 'N'), ('001', 2, 'TRIBUTADO', '000', 'N', "
    "'S', 'N', 'N')\n"
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, CODIGO_BARRA, MARCA, MEDIDA, CUSTO_PRODUTO, "
    "ID_NBM_NCM, ID_REGRAICMSVENDA, STATUS) VALUES "
    "('001', '00000001', 'CAMISETA', '7891234567890', 'M1', 'UN', 12.345, 'N1', 'R1', 'A'), "
    "('001', '00000002', 'CALÇA', NULL, NULL, NULL, 80, NULL, NULL, 'A'), "
    "('001', '00000003', 'EXCLUIDO', NULL, NULL, NULL, 1, NULL, NULL, 'E'), "
    "('002', '00000009', 'OUTRA EMPRESA', NULL, NULL, NULL, 1, NULL, NULL, 'A')\n"
    "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO) VALUES ('001', '00000001', '01', 'M', 'N'), "
    "('001', '00000001', '01', 'G', 'S')\n"
    "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, STATUS, ID_TABPRECOVALORES) "
    "VALUES ('001', 1, '00000001', '01', 'M', 'A', 1), ('001', 2, '00000001', '01', 'M', 'A', 2)\n"
    "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO) VALUES (1, 39.9), "
    "(2, 99)\n"
    "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_ORIGEM, STATUS) VALUES "
    "('001', 1, '00000001', '01', 'M', 5, 'A'), ('001', 2, '00000001', '01', 'M', 2.5, 'A'), "
    "('001', 3, '00000001', '01', 'M', 100, 'E'), ('001', 1, '00000002', '00', '00', 3, 'A')";

// CampoEsperado holds the expected name, type, size and decimals of one DBF field.
struct CampoEsperado {
    const char* nome;
    dbase::TipoCampo tipo;
    int tamanho, decimais;
};

void ConfereCampos(const dbase::LeituraDbf& l, const std::vector<CampoEsperado>& esperados) {
    // The size is asserted first so the loop never indexes past the fields read. A failed ASSERT
    // returns only from this helper, and the test goes on.
    ASSERT_EQ(l.campos().size(), esperados.size());
    for (std::size_t i = 0; i < esperados.size(); ++i) {
        SCOPED_TRACE(esperados[i].nome);
        EXPECT_EQ(l.campos()[i].nome, esperados[i].nome);
        EXPECT_EQ(l.campos()[i].tipo, esperados[i].tipo);
        EXPECT_EQ(l.campos()[i].tamanho, esperados[i].tamanho);
        EXPECT_EQ(l.campos()[i].decimais, esperados[i].decimais);
    }
}

// Every field of every row, the rows in the order of their first field.
std::vector<std::vector<Opcional>> Linhas(const dbase::LeituraDbf& l) {
    // Rows are compared after sorting, so the order the utility wrote them in does not matter. An
    // empty Opcional stands for a field with no value and sorts before any string.
    std::vector<std::vector<Opcional>> linhas;
    for (int r = 0; r < l.linhas(); ++r) {
        std::vector<Opcional> linha;
        for (const auto& c : l.campos()) linha.push_back(l.valor(r, c.nome));
        linhas.push_back(std::move(linha));
    }
    std::sort(linhas.begin(), linhas.end());
    return linhas;
}

class GerarDados : public Retaguarda {
protected:
    // Each test starts from the seeded official database with the compiled utility, the DBF box
    // and both file boxes ticked.
    TFPRIN& prepara() {
        executa("OFICIAL", kCadastros);
        TFPRIN& f = Abre();
        f.ProgramaDescarga = test::Programa("talvexunload").string();
        f.CheckBoxArqDBFtxt.setChecked(true);
        f.CheckBoxArqClientes.setChecked(true);
        f.CheckBoxArqProdutos.setChecked(true);
        return f;
    }
};

using dbase::TipoCampo;

TEST_F(GerarDados, TheCustomersAndProductsReadBackFieldByField) {
    TALVEX_PRECISA_DE("talvexunload");
    TFPRIN& f = prepara();
    f.BitBtn8.click();
    // The first message is streamed only when the check fails, and then at least one message
    // exists.
    EXPECT_TRUE(mensagens().empty()) << mensagens().front();

    dbase::LeituraDbf clientes(home_ / "CLIENTES.DBF");
    ConfereCampos(clientes, {{"CODIGO", TipoCampo::Caractere, 6, 0},   {"NOME", TipoCampo::Caractere, 60, 0},
                             {"FANTASIA", TipoCampo::Caractere, 60, 0}, {"ENDRES", TipoCampo::Caractere, 60, 0},
                             {"BAIRES", TipoCampo::Caractere, 40, 0},   {"CEPRES", TipoCampo::Caractere, 10, 0},
                             {"CIDRES", TipoCampo::Caractere, 30, 0},   {"ESTADO", TipoCampo::Caractere, 2, 0},
                             {"EMAIL", TipoCampo::Caractere, 60, 0},    {"TELRES", TipoCampo::Caractere, 60, 0},
                             {"CPF", TipoCampo::Caractere, 18, 0},      {"RG", TipoCampo::Caractere, 30, 0},
                             {"DATANASC", TipoCampo::Data, 8, 0}});
    const Opcional n;
    // Customer 000002 is inactive and 000003 belongs to company 002, so both are left out. 000004
    // has no city, so its city and state are empty.
    EXPECT_EQ(Linhas(clientes),
              (std::vector<std::vector<Opcional>>{
                  {"000001", "José D'Ávila Conceição", "Zé Ótica", "Rua São João, 12", "Nazaré", "66035000", "Belém",
                   "PA", "ze@exemplo.com.br", "(91) 3222-1111", "529.982.247-25", "1234567 SSP/PA", "1980-02-29"},
                  {"000004", "Sem Cidade", n, n, n, n, n, n, n, n, "11.222.333/0001-81", n, n}}));
    // Accents are single Windows-1252 bytes.
    EXPECT_NE(LeArquivo(home_ / "CLIENTES.DBF").find("Jos\xE9 D'\xC1vila Concei\xE7\xE3o"), std::string::npos);

    dbase::LeituraDbf produtos(home_ / "PRODUTOS.DBF");
    ConfereCampos(produtos, {{"CODIGO", TipoCampo::Numero, 20, 0},     {"REF01", TipoCampo::Caractere, 13, 0},
                             {"DESCRICAO", TipoCampo::Caractere, 120, 0}, {"MARCA", TipoCampo::Caractere, 15, 0},
                             {"UNIDADE", TipoCampo::Caractere, 3, 0},     {"P_CUSTO", TipoCampo::Numero, 14, 2},
                             {"VENDA", TipoCampo::Numero, 14, 2},         {"VENDA2", TipoCampo::Numero, 14, 2},
                             {"ESTOQUE", TipoCampo::Numero, 12, 3},       {"TRIB", TipoCampo::Caractere, 1, 0},
                             {"CODTRIB", TipoCampo::Caractere, 2, 0},     {"NCM", TipoCampo::Caractere, 10, 0}});
    // The grid's deleted size is left out; the state rule of the company's own state (PA) gives the
    // substitution and 17 %; a product without a rule is taxed at the default code.
    EXPECT_EQ(Linhas(produtos),
              (std::vector<std::vector<Opcional>>{
                  {"10007", "7891234567890", "CAMISETA AZUL M", "MARCA ÚNICA", "UN", "12.35", "39.90", "39.90",
                   "7.500", "S", "03", "61091000"},
                  {"20000", n, "CALÇA", n, n, "80.00", "0.00", "0.00", "3.000", "T", "02", n}}));

    // The scripts stay beside the files, the last one in MemoLog.
    const auto script = [](std::vector<std::string> linhas) {
        std::string s;
        for (const auto& l : linhas) s += l + "\r\n";
        return text::Utf8ToCp1252(s);
    };
    EXPECT_EQ(LeArquivo(home_ / "Cliente.txt"), script(tools::ScriptClientes(home_, "001")));
    EXPECT_EQ(LeArquivo(home_ / "Produto.txt"), script(tools::ScriptProdutos(home_, "001", "001", "PA", true)));
    EXPECT_EQ(f.MemoLog.lines().lines(), tools::ScriptProdutos(home_, "001", "001", "PA", true));
}

// TRIB by the tax situation of the company's own state rule (taxed first, then exempt or not
// taxed, then substitution, else taxed) and CODTRIB by its rate.
TEST_F(GerarDados, TheTaxCodesFollowTheSituationAndTheRateOfTheStateRule) {
    TALVEX_PRECISA_DE("talvexunload");
    const struct {
        const char* subst;
        const char* tributado;
        const char* isento;
        const char* naoTributado;
        int aliquota;
        const char* trib;
        const char* codtrib;
    } casos[] = {
        {"N", "N", "S", "N", 7, "I", "01"},  {"N", "N", "N", "S", 25, "I", "04"}, {"N", "S", "S", "N", 12, "T", "02"},
        {"S", "N", "S", "N", 17, "I", "03"}, {"S", "N", "N", "N", 25, "S", "04"}, {"N", "N", "N", "N", 18, "T", "02"},
    };
    std::string sql;
    int n = 10;
    for (const auto& k : casos) {
        // i runs from "11" to "16". The CST "0" + i ties each rule to situation code i, and
        // product "000000" + i uses that rule.
        const std::string i = std::to_string(++n), regra = "R" + i, cst = "0" + i;
        sql += "INSERT INTO DBA.TBESTREGRAICMSVENDA (EMPRESA, CODIGO, DESCRICAO, ID_REGRAICMSVENDA) VALUES ('001', '" +
               regra + "', 'REGRA', '" + regra + "')\n"
               "INSERT INTO DBA.TBESTREGRAICMSVENDAESTADO (EMPRESA, REGRA, UF, ID_REGRAICMSVENDA, UF_ORIGEM, UF_DESTINO, "
               "CST_ICMS, ALIQ_ICMS) VALUES ('001', '" + regra + "', 'PA', '" + regra + "', 'PA', 'PA', '" + cst + "', " +
               std::to_string(k.aliquota) + ")\n"
               "INSERT INTO DBA.TBESTSITUACAO (EMPRESA, CODIGO, DESCRICAO, COD_ST, SUBST_TRIBUTARIA, TRIBUTADO, ISENTO, "
               "NAO_TRIBUTADO) VALUES ('001', " + i + ", 'SITUACAO', '" + cst + "', '" + k.subst + "', '" + k.tributado +
               "', '" + k.isento + "', '" + k.naoTributado + "')\n"
               "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, CUSTO_PRODUTO, ID_REGRAICMSVENDA, STATUS) "
               "VALUES ('001', '000000" + i + "', 'PRODUTO " + i + "', 1, '" + regra + "', 'A')\n";
    }
    TFPRIN& f = prepara();
    // The rules are inserted after the window opened, and the utility still finds them.
    executa("OFICIAL", sql);
    // Only the products file is needed here.
    f.CheckBoxArqClientes.setChecked(false);
    f.BitBtn8.click();
    ASSERT_TRUE(mensagens().empty()) << mensagens().front();
    dbase::LeituraDbf produtos(home_ / "PRODUTOS.DBF");
    std::map<std::string, std::pair<Opcional, Opcional>> codigos;
    for (int r = 0; r < produtos.linhas(); ++r)
        codigos[*produtos.valor(r, "CODIGO")] = {produtos.valor(r, "TRIB"), produtos.valor(r, "CODTRIB")};
    n = 10;
    for (const auto& k : casos) {
        // From the pattern above, product 11 with no grid is expected as "110000".
        const std::string codigo = std::to_string(++n) + "0000";
        SCOPED_TRACE(codigo);
        // Asserting the count first keeps operator[] from inserting a missing code as an empty
        // pair.
        ASSERT_EQ(codigos.count(codigo), 1u);
        EXPECT_EQ(codigos[codigo], std::make_pair(Opcional(k.trib), Opcional(k.codtrib)));
    }
}

// An unload that fails says so and leaves the earlier file whole; the other file is still written.
TEST_F(GerarDados, AFailingUnloadLeavesTheEarlierFileWhole) {
    TALVEX_PRECISA_DE("talvexunload");
    TFPRIN& f = prepara();
    f.BitBtn8.click();
    // The file from a first, successful run is kept to show that later failures leave it
    // untouched.
    const std::string clientes = LeArquivo(home_ / "CLIENTES.DBF");
    // A name the file's code page cannot hold stops the customers' table half-way; a query that
    // fails stops it before it starts.
    executa("OFICIAL", "UPDATE DBA.TBUNICLIFORDADOS SET NOME = 'Sem Cidade 日本' WHERE CODIGO = '000004'");
    // The product's new description shows that the products file is still rewritten when the
    // customers' file fails.
    executa("OFICIAL", "UPDATE DBA.TBESTPRODUTO SET DESCRICAO = 'CALÇA NOVA' WHERE CODIGO_INT = '00000002'");
    f.BitBtn8.click();
    ASSERT_EQ(mensagens().size(), 1u);
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix.
    EXPECT_EQ(mensagens()[0].rfind("Erro: CLIENTES.DBF não foi gerado: talvexunload: ", 0), 0u) << mensagens()[0];
    EXPECT_EQ(LeArquivo(home_ / "CLIENTES.DBF"), clientes);
    // Dropping FANTASIA makes the customers' query fail before any row is written.
    executa("OFICIAL", "ALTER TABLE DBA.TBUNICLIFORDADOS DROP FANTASIA");
    f.BitBtn8.click();
    // The messages were not cleared, so the second failure brings the total to two.
    EXPECT_EQ(mensagens().size(), 2u);
    EXPECT_EQ(LeArquivo(home_ / "CLIENTES.DBF"), clientes);
    // Row 1 is expected to be product 00000002.
    EXPECT_EQ(dbase::LeituraDbf(home_ / "PRODUTOS.DBF").valor(1, "DESCRICAO"), "CALÇA NOVA");
    // No file whose name holds ".~" may be left in home_.
    for (const auto& e : fs::directory_iterator(home_))
        EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

// The password reaches the utility on its standard input only: not in its parameters, not in a file.
TEST_F(GerarDados, ThePasswordIsInNoParameterAndNoFile) {
    TFPRIN& f = prepara();
    const fs::path falso = home_ / "utilitario.sh";
    std::ofstream(falso) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << (home_ / "parametros.out").string()
                         << "\"\ncat >> \"" << (home_ / "entrada.out").string() << "\"\n";
    // owner_all gives the owner execute permission, so the script can be launched.
    fs::permissions(falso, fs::perms::owner_all);
    f.ProgramaDescarga = falso.string();
    f.BitBtn8.click();
    const std::string senha(SenhaReservaBD);
    const std::string parametros = LeArquivo(home_ / "parametros.out");
    EXPECT_NE(parametros.find("eng=OFICIAL;uid=dba"), std::string::npos) << parametros;
    EXPECT_EQ(parametros.find(senha), std::string::npos);
    // One "pwd=" entry arrives per file, two in all, with nothing between them.
    EXPECT_EQ(LeArquivo(home_ / "entrada.out"), "pwd=" + senha + "pwd=" + senha);
    // entrada.out is removed so the scan below does not find the password it is meant to hold.
    fs::remove(home_ / "entrada.out");
    for (const auto& e : fs::recursive_directory_iterator(home_)) {
        // The database files under data are skipped; every other file in home_ must not contain
        // the password.
        if (!e.is_regular_file() || e.path().parent_path() == home_ / "data") continue;
        EXPECT_EQ(LeArquivo(e.path()).find(senha), std::string::npos) << e.path();
    }
}

// Both files carry in their header the day the utility made them.
TEST_F(GerarDados, TheFilesAreDatedTheDayTheyAreMade) {
    TALVEX_PRECISA_DE("talvexunload");
    TFPRIN& f = prepara();
    // A DBF header keeps the date of its last update in bytes 1 to 3, as year − 1900, month and
    // day.
    const auto dia = [] {
        const rtl::DateParts d = rtl::DecodeDate(rtl::SystemNow());
        return std::string({static_cast<char>(d.year - 1900), static_cast<char>(d.month), static_cast<char>(d.day)});
    };
    // The day is taken before and after the run, so a run that crosses midnight still matches one
    // of them.
    const std::string antes = dia();
    f.BitBtn8.click();
    const std::string depois = dia();
    for (const char* arquivo : {"CLIENTES.DBF", "PRODUTOS.DBF"}) {
        SCOPED_TRACE(arquivo);
        const std::string data = LeArquivo(home_ / arquivo).substr(1, 3);
        EXPECT_TRUE(data == antes || data == depois) << static_cast<int>(data[0]) << "-" << static_cast<int>(data[1])
                                                      << "-" << static_cast<int>(data[2]);
    }
}

// Without the DBF box, neither the script nor either file is written, even with both file boxes
// ticked.
TEST_F(GerarDados, NothingWithoutTheDbfBox) {
    TFPRIN& f = prepara();
    f.CheckBoxArqDBFtxt.setChecked(false);
    f.BitBtn8.click();
    EXPECT_FALSE(fs::exists(home_ / "Cliente.txt"));
    EXPECT_FALSE(fs::exists(home_ / "CLIENTES.DBF"));
    EXPECT_FALSE(fs::exists(home_ / "PRODUTOS.DBF"));
}

// ---------------------------------------------------------------- never-visible items

TEST_F(Retaguarda, TheMonthlyStockAndMfdItemsOpenTheirDialogs) {
    TFPRIN& f = Abre();
    f.ESTMES1.click();
    f.GeraparaBD1.click();
    // The two clicks give two records in click order. The first is checked by its caption, the
    // second by its form name.
    ASSERT_EQ(dialogs_.records().size(), 2u);
    EXPECT_EQ(dialogs_.records()[0].caption, "Rep Est Mes");
    EXPECT_EQ(dialogs_.records()[1].form, "FrmMFDBD");
}

}  // namespace
}  // namespace talvex::testing
