// "Envia Prop. (F10)" end to end: F10 opens the sending dialog on the window's own databases, the
// order typed there lands in the contingency database as an open proposal under a number drawn
// there, with the window's settings and its saved batch.
#include <string>

#include "forms/shell/ShellFixture.h"
#include "forms/vendas/manutencao/TFrmProposta.h"
#include "platform/embedded/EmbeddedTestSupport.h"

namespace talvex::testing {
namespace {

// The order 0000042 of customer 000045, with one installment and one receivable origin row, goes
// into the official database. The doubled quote in 'Ana D''Ávila' escapes the apostrophe inside
// the SQL literal, so the dialog is expected to show "Ana D'Ávila".
constexpr const char* DadosPedido =
    "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 5102, 'Venda')\n"
    "INSERT INTO DBA.TBESTCONDICAOPAGTO (EMPRESA, CODIGO, DESCRICAO, CREDIARIO) VALUES ('001', 2, 'Crediário', 'S')\n"
    "INSERT INTO DBA.TBESTTIPOCOMISSIONADO (CODIGO, DESCRICAO, TIPO) VALUES (3, 'Vendedor', 'E')\n"
    "INSERT INTO DBA.TBESTCOMISSIONADO (EMPRESA, CODIGO, NOME, TIPO) VALUES ('001', '007', 'Rui', 3)\n"
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000045', 'Ana D''Ávila')\n"
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000045')\n"
    "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, CONDICAO_PAGAMENTO, COMISSIONADO, NATUREZA_OPERACAO, "
    "DATA_PEDIDO, DATA_VENDA, TOTAL_PEDIDO, STATUS, PROPOSTA) VALUES ('001', '0000042', '000045', 2, '007', 5102, "
    "'2024/03/01', '2024/03/19', 99.9, 'E', 'N')\n"
    "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VALOR) VALUES ('001', '0000042', 1, 99.9)\n"
    "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PEDIDO_VENDA) VALUES ('001', '000045', 'NF', "
    "'0000042', '0000042')\n";

class PropostaJanelaTest : public ShellFixture {
protected:
    // The seeding runs after the base SetUp, which provides home_, and before any test calls Abre,
    // so the order is already there when the window opens.
    void SetUp() override {
        ShellFixture::SetUp();
        db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA")->execute(DadosPedido);
        // Fixing today at 2024-03-20 is what makes the expected DATA_PEDIDO 2024-03-20 rather than
        // the seeded order's own date of 2024/03/01.
        Hoje(2024, 3, 20);
    }
};

TEST_F(PropostaJanelaTest, F10SendsTheTypedOrderAsAnOpenProposal) {
    Config("[ConfigGeral]\nidImpresso=4");
    TFPRIN& f = Abre();
    // enviando records the window's flag while the dialog is still open. The checks below then
    // show that the flag is set only for the duration of the send.
    bool enviando = false;
    dialogs_.onForm("FrmProposta", [&](vcl::Form& form) {
        // The cast is to a reference, so a form of another type throws std::bad_cast instead of
        // giving a null pointer.
        auto& d = dynamic_cast<tools::TFrmProposta&>(form);
        enviando = f.enviandopropostas;
        // Typing "42" and running the exit handler is enough for the dialog to find order 0000042,
        // as the customer's name checked on the next line shows.
        d.EditNrPedidoAltVenda.setText("42");
        d.EditNrPedidoAltVendaExit();
        EXPECT_EQ(d.Edit1.text(), "Ana D'Ávila");
        d.BitBtn1.click();
        d.BitBtn2.click();
    });
    f.userKeyDown(vcl::vk::F10);
    EXPECT_TRUE(enviando);
    EXPECT_FALSE(f.enviandopropostas);
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back().text, "Proposta enviada com sucesso");
    // A separate connection reads what the send left in the contingency database.
    auto c = db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA");
    // The proposal is stored under 0000001, a number drawn in the contingency database, not under
    // the typed 0000042. It has STATUS 'A', PROPOSTA 'S', no sale date and today's order date, and
    // it keeps the total of 99.9 shown with two decimals.
    EXPECT_EQ(db::testing::rowsOf(*c, "SELECT EMPRESA, PEDIDO, STATUS, PROPOSTA, REGISTRADO, DATA_VENDA, DATA_PEDIDO, "
                                      "TOTAL_PEDIDO FROM DBA.TBVENPEDIDO"),
              (db::testing::Rows{{"001", "0000001", "A", "S", "N", "NULL", "2024-03-20", "99.90"}}));
    // The single installment is copied under the new number.
    EXPECT_EQ(db::testing::scalar(*c, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO_PARCELAS WHERE PEDIDO = '0000001'"), "1");
    // The receivable origin row is not copied.
    EXPECT_EQ(db::testing::scalar(*c, "SELECT COUNT(*) FROM DBA.TBRECORIGEM"), "0");
    EXPECT_EQ(db::testing::scalar(*c, "SELECT NOME FROM DBA.TBESTCOMISSIONADO"), "Rui");
    // The SQL log under Sqls must name the new number quoted as '0000001'.
    EXPECT_NE(LeArquivo(home_ / "Sqls" / "VEXFCLogVendaEspecifica.txt").find("'0000001'"), std::string::npos);
}

}  // namespace
}  // namespace talvex::testing
