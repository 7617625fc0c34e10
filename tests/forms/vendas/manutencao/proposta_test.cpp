// "Envia. Prop." on real databases: the order looked up when its number is left, sent as an open
// proposal without receivables, its instalments and items rewritten where the contingency
// database has them, a success only after a copy that wrote or found the order.
#include <string>

#include "forms/vendas/VendaFixture.h"
#include "forms/vendas/manutencao/TFrmProposta.h"

namespace talvex::tools {
namespace {

using transfer::testing::Rows;

// Seeds the official database with two orders of company 001: 0000042, registered, with a named
// customer, a sale date, two instalments of 617.25 (1234.5 split in two), one item and a
// receivable origin row; and 0000043, an open proposal with no customer and no sale date. The
// contingency database gets a table and triggers that record the company and order of each updated
// instalment and item row, so the tests can see which order the follow-up updates reached.
class PropostaTest : public transfer::testing::VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        // The customer's name holds a doubled quote, so the displayed "Ana D'Ávila" shows the
        // quote survives both the insert and the lookup.
        for (const char* s : {
                 "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 5102, 'Venda')",
                 "INSERT INTO DBA.TBESTCONDICAOPAGTO (EMPRESA, CODIGO, DESCRICAO, CREDIARIO) VALUES ('001', 2, "
                 "'Crediário', 'S')",
                 "INSERT INTO DBA.TBESTTIPOCOMISSIONADO (CODIGO, DESCRICAO, TIPO) VALUES (3, 'Vendedor', 'E')",
                 "INSERT INTO DBA.TBESTCOMISSIONADO (EMPRESA, CODIGO, NOME, TIPO) VALUES ('001', '007', 'Rui', 3)",
                 "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000045', 'Ana D''Ávila')",
                 "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000045')",
                 "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, CONDICAO_PAGAMENTO, COMISSIONADO, "
                 "NATUREZA_OPERACAO, DATA_PEDIDO, DATA_VENDA, TOTAL_PEDIDO, STATUS, PROPOSTA, REGISTRADO) VALUES "
                 "('001', '0000042', '000045', 2, '007', 5102, '2024/03/01', '2024/03/19', 1234.5, 'E', 'N', 'S'), "
                 "('001', '0000043', NULL, 2, '007', 5102, '2024/03/01', NULL, 10, 'A', 'S', 'N')",
                 "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VALOR) VALUES ('001', '0000042', 1, "
                 "617.25), ('001', '0000042', 2, 617.25)",
                 "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS) VALUES ('001', '00000001', "
                 "'Tomada', 'A')",
                 "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, "
                 "VALOR_UNIT_VENDIDO, IDENTIFICADOR) VALUES ('001', '0000042', '00000001', '00', '', '001', 2, 617.25, 0)",
                 "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PEDIDO_VENDA) VALUES ('001', "
                 "'000045', 'NF', '0000042', '0000042')",
             })
            run(oficial, s);
        // What the follow-up updates touch, as the contingency database's triggers see it.
        run(contingencia, "CREATE TABLE DBA.ATUALIZADOS (TABELA VARCHAR(20), EMPRESA CHAR(3), PEDIDO CHAR(7))");
        // Each trigger fires once per updated row and only on UPDATE, so the copy's own inserts
        // leave no trace and two updated instalments give two PARCELAS rows.
        run(contingencia, "CREATE TRIGGER TR_PARCELAS AFTER UPDATE ON DBA.TBVENPEDIDO_PARCELAS REFERENCING NEW AS N FOR "
                          "EACH ROW BEGIN INSERT INTO DBA.ATUALIZADOS VALUES ('PARCELAS', N.EMPRESA, N.PEDIDO) END");
        run(contingencia, "CREATE TRIGGER TR_ITENS AFTER UPDATE ON DBA.TBVENITENSPEDIDO REFERENCING NEW AS N FOR "
                          "EACH ROW BEGIN INSERT INTO DBA.ATUALIZADOS VALUES ('ITENS', N.EMPRESA, N.PEDIDO) END");
        ajustes.enviandopropostas = true;
    }
    // Each call builds a new dialog and replaces the one held in d_, so a reference from an
    // earlier call must not be used after the next call. The origem flag maps to
    // SomentePropostaSequenciaOrigem, and destino sets both the fixture's destination company and
    // the dialog's own. The callback is how the dialog sends an order: it forwards company,
    // number, the new flag and the follow-up to VerificaVendaEspecifica on the fixture's context.
    TFrmProposta& dialogo(bool origem = false, const std::string& destino = "001") {
        SisEmpresaDestino = destino;
        d_ = std::make_unique<TFrmProposta>(QueryPesquisa, dialogs,
                                            AjustesProposta{.SisCodEmpresa = "001",
                                                            .SisCodEmpresaDestino = destino,
                                                            .SomentePropostaSequenciaOrigem = origem},
                                            [this](const std::string& e, const std::string& p, bool novo,
                                                   const transfer::DepoisDaVenda& depois) {
                                                return transfer::VerificaVendaEspecifica(ctx, e, p, novo, depois);
                                            });
        return *d_;
    }
    // The number typed and the edit left.
    void digita(TFrmProposta& d, const std::string& numero) {
        // The lookup runs in the exit handler, so the text is set first and the handler is then
        // called, as leaving the edit would; "42" comes back padded to "0000042".
        d.EditNrPedidoAltVenda.setText(numero);
        d.EditNrPedidoAltVendaExit();
    }
    // Flattens the recorded boxes into text and caption pairs, so a whole sequence of boxes
    // compares in one assertion.
    Rows mensagens() {
        Rows r;
        for (const auto& m : dialogs.messages()) r.push_back({m.text, m.caption});
        return r;
    }

private:
    // Owns the current dialog for the rest of the test; dialogo() replaces it.
    std::unique_ptr<TFrmProposta> d_;
};

TEST_F(PropostaTest, LeavingTheNumberShowsTheOrder) {
    TFrmProposta& d = dialogo();
    EXPECT_EQ(d.caption(), "Envia. Prop.");
    EXPECT_EQ(d.EditNrPedidoAltVenda.maxLength(), 7);
    // The three display fields are read-only and skipped by tab, so the only field the user types
    // in is the number.
    for (vcl::Edit* e : {&d.EditVerVenDtVenda, static_cast<vcl::Edit*>(&d.CurrencyEditVerVenTotalPedido), &d.Edit1})
        EXPECT_TRUE(e->readOnly() && !e->tabStop()) << e->name();
    digita(d, "42");
    EXPECT_EQ(d.EditNrPedidoAltVenda.text(), "0000042");
    EXPECT_EQ(d.EditVerVenDtVenda.text(), "19/03/2024");
    // 1234.5 is shown with a dot for thousands, a comma for decimals and two places.
    EXPECT_EQ(d.CurrencyEditVerVenTotalPedido.text(), "1.234,50");
    EXPECT_EQ(d.Edit1.text(), "Ana D'Ávila");
    // No customer, and no sale date.
    digita(d, "43");
    EXPECT_EQ(d.EditVerVenDtVenda.text(), "");
    // A NULL customer reads CONSUMIDOR and a NULL sale date an empty text, with no box shown.
    EXPECT_EQ(d.Edit1.text(), "CONSUMIDOR");
    EXPECT_TRUE(dialogs.messages().empty());
    // No order 44 exists: one "not found" box, and the number, customer and total are cleared to
    // empty and zero.
    digita(d, "44");
    EXPECT_EQ(mensagens(), (Rows{{"Pedido nao encontrado!", "informação"}}));
    EXPECT_EQ(d.EditNrPedidoAltVenda.text(), "");
    EXPECT_EQ(d.Edit1.text(), "");
    EXPECT_EQ(d.CurrencyEditVerVenTotalPedido.value(), 0);
    EXPECT_EQ(d.CurrencyEditVerVenTotalPedido.text(), "0,00");
}

TEST_F(PropostaTest, EnterGoesToTheNextControl) {
    TFrmProposta& d = dialogo();
    d.show();
    ASSERT_TRUE(d.EditNrPedidoAltVenda.setFocus());
    // The key handler takes Enter (13), zeroes the key so it goes no further, and moves focus to
    // the confirm button.
    char enter = 13;
    d.EditNrPedidoAltVendaKeyPress(enter);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(d.activeControl(), &d.BitBtn1);
}

// Sent as an open proposal without receivables under the number drawn (the destination company's
// first), and the follow-up updates reach that order of the destination company, not the number typed.
TEST_F(PropostaTest, ConfirmSendsAnOpenProposalAndUpdatesTheOrderItWrote) {
    // Destination 005 has no orders in the contingency database, so the order is written as its
    // 0000001, with no sale date, an order date of 2024-03-20 instead of the source's, and no
    // receivable row.
    TFrmProposta& d = dialogo(false, "005");
    d.show();
    digita(d, "42");
    d.BitBtn1.click();
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, PEDIDO, STATUS, PROPOSTA, REGISTRADO, DATA_VENDA, DATA_PEDIDO FROM "
                                 "DBA.TBVENPEDIDO"),
              (Rows{{"005", "0000001", "A", "S", "N", "NULL", "2024-03-20"}}));
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBRECORIGEM"), 0);
    // Two instalment updates and one item update, each under 005/0000001 and none under the typed
    // 001/0000042.
    EXPECT_EQ(rows(contingencia, "SELECT TABELA, EMPRESA, PEDIDO FROM DBA.ATUALIZADOS"),
              (Rows{{"PARCELAS", "005", "0000001"}, {"PARCELAS", "005", "0000001"}, {"ITENS", "005", "0000001"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, PEDIDO, PRODUTO, QUANTIDADE FROM DBA.TBVENITENSPEDIDO"),
              (Rows{{"005", "0000001", "00000001", "2.000"}}));
    EXPECT_EQ(mensagens(), (Rows{{"Proposta enviada com sucesso", "informação"}}));
    EXPECT_EQ(d.EditNrPedidoAltVenda.text(), "");
    EXPECT_EQ(d.Edit1.text(), "");
    EXPECT_EQ(d.activeControl(), &d.EditNrPedidoAltVenda);
    // The contingency database's triggers are on again after the send.
    EXPECT_EQ(fireTriggers(), "ON");

    // Keeping the source number.
    dialogs.clear();
    // With the origin flag set, the proposal keeps its source company and number, 001/0000043.
    TFrmProposta& mesmo = dialogo(true);
    digita(mesmo, "43");
    mesmo.BitBtn1.click();
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '0000043'"), "1");
    EXPECT_EQ(mensagens(), (Rows{{"Proposta enviada com sucesso", "informação"}}));
}

// A failed copy: its own box with the database's text, then nothing else; an order the official
// database lacks is not a proposal sent.
TEST_F(PropostaTest, NoSuccessAfterAFailureOrForNoOrder) {
    // An instalment row already under 0005001 in the contingency database makes this copy fail:
    // the only box is the copy's own, starting with kPrefixoVenda, and no success box follows.
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA) VALUES ('001', '0005001', 2)");
    TFrmProposta& d = dialogo();
    digita(d, "42");
    d.BitBtn1.click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text.rfind(transfer::kPrefixoVenda, 0), 0u) << dialogs.messages()[0].text;
    // The number stays in the edit for another try, and neither the order nor any follow-up update
    // is written.
    EXPECT_EQ(d.EditNrPedidoAltVenda.text(), "0000042");
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"), 0);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.ATUALIZADOS"), 0);

    dialogs.clear();
    // With an empty number the click finds no order: the "not found" box shows and no update runs.
    d.EditNrPedidoAltVenda.setText("");
    d.BitBtn1.click();
    EXPECT_EQ(mensagens(), (Rows{{"Pedido nao encontrado!", "informação"}}));
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.ATUALIZADOS"), 0);
}

// The follow-up updates are part of the order's transaction: the items' update failing after the
// instalments' leaves nothing of the order nor of the updates, is the copy's failure (its box, its
// run-log line) and no success; the edit keeps the number for another try.
TEST_F(PropostaTest, AFollowUpThatFailsUndoesTheOrderAndIsTheCopysFailure) {
    // MOTIVO is NOT NULL and the new item trigger inserts NULL into it, so the item update fails
    // with a message naming MOTIVO, after the instalment updates have already run.
    run(contingencia, "CREATE TABLE DBA.BLOQUEIO (MOTIVO VARCHAR(20) NOT NULL)");
    run(contingencia, "DROP TRIGGER TR_ITENS");
    run(contingencia, "CREATE TRIGGER TR_ITENS AFTER UPDATE ON DBA.TBVENITENSPEDIDO FOR EACH ROW BEGIN INSERT INTO "
                      "DBA.BLOQUEIO VALUES (NULL) END");
    TFrmProposta& d = dialogo();
    digita(d, "42");
    d.BitBtn1.click();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text.rfind(transfer::kPrefixoVenda, 0), 0u) << dialogs.messages()[0].text;
    EXPECT_NE(dialogs.messages()[0].text.find("MOTIVO"), std::string::npos) << dialogs.messages()[0].text;
    EXPECT_EQ(log().size(), 1u);
    EXPECT_EQ(d.EditNrPedidoAltVenda.text(), "0000042");
    // The order, its instalments, its items and the rows logged by the instalment trigger are all
    // gone, so the follow-up updates rolled back with the order as one transaction.
    for (const char* tabela : {"TBVENPEDIDO", "TBVENPEDIDO_PARCELAS", "TBVENITENSPEDIDO", "ATUALIZADOS"})
        EXPECT_EQ(conta(contingencia, std::string("SELECT COUNT(*) FROM DBA.") + tabela), 0) << tabela;
    // Triggers are back on even after the failed copy.
    EXPECT_EQ(fireTriggers(), "ON");
}

}  // namespace
}  // namespace talvex::tools
