// "Configurar (Faixa de Codigo)": the counters of both databases side by side, and the ticked
// contingency counters overwritten together after the question, never below the official ones.
#include <gtest/gtest.h>

#include "forms/cadastros/TFrmFaixaCodigo.h"
#include "forms/relatorios/RelatoriosFixture.h"

namespace talvex::tools::testing {
namespace {

// Both databases hold counters for company 001, the official ones higher (product 120 vs 100,
// current client code 250 vs 200), so the rule that a contingency counter may not go below the
// official one can be exercised.
class FaixaCodigo : public RelatoriosFixture {
protected:
    void SetUp() override {
        RelatoriosFixture::SetUp();
        // Builds one script, a statement per line: the product counter, the warehouse ident, two
        // order printouts of type '04' (ids 7 and 9), one note printout of type '01' and the
        // client/supplier code range.
        const auto dados = [](const char* produto, const char* ident, int ped1, int ped2, int nota, int atual) {
            return "INSERT INTO DBA.TBESTPARAMETRO (EMPRESA, PRODUTO) VALUES ('001', '" + std::string(produto) + "')\n" +
                   "INSERT INTO DBA.TBGEREMPRESA (CODIGO, RAZAO_SOCIAL, IDENT_ALMOX) VALUES ('001', 'Loja', '" + ident +
                   "')\n" + "INSERT INTO DBA.TBGERIMPRESSO (EMPRESA, ID_IMPRESSO, DESCRICAO, TIPO, ULTIMO_IMPRESSO) VALUES " +
                   "('001', 7, 'Pedido', '04', " + std::to_string(ped1) + "), ('001', 9, 'Pedido B', '04', " +
                   std::to_string(ped2) + "), ('001', 3, 'Nota', '01', " + std::to_string(nota) + ")\n" +
                   "INSERT INTO DBA.TBUNICLIFORFAIXACODIGO (EMPRESA, CODIGO_INICIAL, ULTIMO_CODIGO, CODIGO_FINAL) " +
                   "VALUES ('001', 1, " + std::to_string(atual) + ", 9999)\n";
        };
        run(oficial, dados("120", "500", 700, 990, 40, 250));
        run(contingencia, dados("100", "450", 650, 660, 30, 200));
    }
    // The contingency counters, in the dialog's order.
    Rows contadores() {
        // A single row; the order counters are listed by ID_IMPRESSO, so "650,660" is id 7 then id
        // 9.
        return rows(contingencia,
                    "SELECT (SELECT PRODUTO FROM DBA.TBESTPARAMETRO), (SELECT IDENT_ALMOX FROM DBA.TBGEREMPRESA), "
                    "(SELECT LIST(ULTIMO_IMPRESSO ORDER BY ID_IMPRESSO) FROM DBA.TBGERIMPRESSO WHERE TIPO = '04'), "
                    "(SELECT ULTIMO_IMPRESSO FROM DBA.TBGERIMPRESSO WHERE TIPO = '01'), "
                    "(SELECT CODIGO_INICIAL || '-' || ULTIMO_CODIGO || '-' || CODIGO_FINAL FROM DBA.TBUNICLIFORFAIXACODIGO)");
    }
    // Opens the dialog, lets `faz` act on it and returns whether it closed.
    bool abre(std::function<void(TFrmFaixaCodigo&)> faz) {
        // The last two arguments are the company read on the official side and the one read and
        // written on the contingency side, as the destination-company test below shows.
        TFrmFaixaCodigo f({contingencia, QueryPesquisa, QueryTrabalho, QueryContingencia, dialogs, "001", "001"});
        bool fechou = false;
        // The callback runs while the dialog is shown modally; fechou records whether the action
        // left a modal result, meaning the dialog closed.
        dialogs.onForm("FrmFaixaCodigo", [&](vcl::Form&) {
            faz(f);
            fechou = f.modalResult() != vcl::mrNone;
        });
        dialogs.showModal(f);
        return fechou;
    }
    // The seeded contingency counters, used to check that nothing was written.
    const Rows antes = {{"100", "450", "650,660", "30", "1-200-9999"}};
};

TEST_F(FaixaCodigo, BothDatabasesCountersAreShownAndTickingABoxOpensItsEdits) {
    abre([](TFrmFaixaCodigo& f) {
        EXPECT_EQ(f.caption(), "Configurar (Faixa de Codigo)");
        // Only the first order printout (id 7) is shown: 700 and 650, never 990 or 660.
        const std::vector<std::pair<vcl::Edit*, const char*>> esperado = {
            {&f.EditProdutoG, "120"}, {&f.EditIdentG, "500"},   {&f.EditPedidoG, "700"},   {&f.EditNotaG, "40"},
            {&f.EditInicialG, "1"},   {&f.EditAtualG, "250"},   {&f.EditFinalG, "9999"},   {&f.EditProdutoF, "100"},
            {&f.EditIdentF, "450"},   {&f.EditPedidoF, "650"},  {&f.EditNotaFiscalF, "30"}, {&f.EditInicialF, "1"},
            {&f.EditAtualF, "200"},   {&f.EditFinalF, "9999"}};
        for (auto [e, v] : esperado) EXPECT_EQ(e->text(), v) << e->name();
        // Official edits are read-only; contingency edits stay disabled until their box is ticked.
        EXPECT_TRUE(f.EditProdutoG.readOnly());
        EXPECT_FALSE(f.EditAtualF.enabled());
        // Ticking the client box enables its three range edits and no others.
        f.CheckBoxCliente.userClick();
        EXPECT_TRUE(f.EditInicialF.enabled() && f.EditAtualF.enabled() && f.EditFinalF.enabled());
        EXPECT_FALSE(f.EditProdutoF.enabled());
        // The key filter zeroes a letter, so only digits can be typed into a counter.
        char letra = 'x';
        f.EditPedidoF.onKeyPress(letra);
        EXPECT_EQ(letra, 0);
    });
}

TEST_F(FaixaCodigo, TheTickedCountersAreWrittenAfterTheQuestionAndOnlyTheFirstOrderCounter) {
    // Scripts Yes for the confirmation the save asks before writing.
    dialogs.answer(vcl::mrYes);
    EXPECT_TRUE(abre([](TFrmFaixaCodigo& f) {
        f.CheckBoxProduto.setChecked(true);
        f.EditProdutoF.setText("130");
        f.CheckBoxPedido.setChecked(true);
        f.EditPedidoF.setText("800");
        f.CheckBoxNota.setChecked(true);
        f.EditNotaFiscalF.setText("");  // cleared: left as it is
        f.EditIdentF.setText("999");    // not ticked
        f.BitBtn1.userClick();
    }));
    // Traced: product 130 is written, ident 450 is kept because its box is unticked, the order
    // counters read "800,660" since only id 7 is written, note 30 is kept because its edit was
    // empty, and the range is untouched; the official database still says 120.
    EXPECT_EQ(contadores(), (Rows{{"130", "450", "800,660", "30", "1-200-9999"}}));
    // Each message reads as caption, colon, text: the question first, then the success box.
    ASSERT_EQ(mensagens().size(), 2u);
    EXPECT_EQ(mensagens()[0], "Confirmação: Tem certeza que deseja continuar? a alteração das faixas de codigo implica "
                              "diretamente na gravação de cadastros e movimentos?");
    EXPECT_EQ(mensagens()[1], "Validação: Faixas de codigo alteradas com sucesso!");
    EXPECT_EQ(one(oficial, "SELECT PRODUTO FROM DBA.TBESTPARAMETRO"), "120");
}

// The official side is the official company's, the contingency side the destination company's:
// each database also holds the other company's counters, which are neither shown nor written.
TEST_F(FaixaCodigo, EachSideIsReadWithItsOwnCompanyAndOnlyTheDestinationsIsWritten) {
    // Another company's counters with values base+1 to base+7, so each shown value tells which
    // database and company it came from.
    const auto outra = [](const char* empresa, int base) {
        const auto n = [&](int k) { return std::to_string(base + k); };
        return std::string("INSERT INTO DBA.TBESTPARAMETRO (EMPRESA, PRODUTO) VALUES ('") + empresa + "', '" + n(1) +
               "')\nINSERT INTO DBA.TBGEREMPRESA (CODIGO, RAZAO_SOCIAL, IDENT_ALMOX) VALUES ('" + empresa + "', 'Filial', '" +
               n(2) + "')\nINSERT INTO DBA.TBGERIMPRESSO (EMPRESA, ID_IMPRESSO, DESCRICAO, TIPO, ULTIMO_IMPRESSO) VALUES ('" +
               empresa + "', 20, 'Pedido', '04', " + n(3) + "), ('" + empresa + "', 21, 'Nota', '01', " + n(4) +
               ")\nINSERT INTO DBA.TBUNICLIFORFAIXACODIGO (EMPRESA, CODIGO_INICIAL, ULTIMO_CODIGO, CODIGO_FINAL) VALUES ('" +
               empresa + "', " + n(5) + ", " + n(6) + ", " + n(7) + ")\n";
    };
    run(oficial, outra("005", 5000));
    run(contingencia, outra("005", 6000));
    const auto produtos = [&] { return rows(contingencia, "SELECT EMPRESA, PRODUTO FROM DBA.TBESTPARAMETRO ORDER BY EMPRESA"); };
    dialogs.answer(vcl::mrYes);
    TFrmFaixaCodigo f({contingencia, QueryPesquisa, QueryTrabalho, QueryContingencia, dialogs, "001", "005"});
    dialogs.onForm("FrmFaixaCodigo", [&](vcl::Form&) {
        // The official side shows company 001's values (120 and so on), the contingency side
        // company 005's (6001 to 6007).
        const std::vector<std::pair<vcl::Edit*, const char*>> esperado = {
            {&f.EditProdutoG, "120"},  {&f.EditIdentG, "500"},      {&f.EditPedidoG, "700"},  {&f.EditNotaG, "40"},
            {&f.EditInicialG, "1"},    {&f.EditAtualG, "250"},      {&f.EditFinalG, "9999"},  {&f.EditProdutoF, "6001"},
            {&f.EditIdentF, "6002"},   {&f.EditPedidoF, "6003"},    {&f.EditNotaFiscalF, "6004"},
            {&f.EditInicialF, "6005"}, {&f.EditAtualF, "6006"},     {&f.EditFinalF, "6007"}};
        for (auto [e, v] : esperado) EXPECT_EQ(e->text(), v) << e->name();
        f.CheckBoxProduto.setChecked(true);
        f.EditProdutoF.setText("6100");
        f.BitBtn1.userClick();
    });
    dialogs.showModal(f);
    // Only 005's product counter changes; contingency 001 keeps 100 and the official database is
    // untouched.
    EXPECT_EQ(produtos(), (Rows{{"001", "100"}, {"005", "6100"}}));
    EXPECT_EQ(rows(oficial, "SELECT EMPRESA, PRODUTO FROM DBA.TBESTPARAMETRO ORDER BY EMPRESA"),
              (Rows{{"001", "120"}, {"005", "5001"}}));
}

// The ticked counters are written together or not at all: a statement that fails undoes the ones
// before it.
TEST_F(FaixaCodigo, AStatementThatFailsUndoesTheCountersWrittenBeforeIt) {
    dialogs.answer(vcl::mrYes);
    // The failing statement's exception leaves the click and the modal dialog.
    EXPECT_THROW(abre([&](TFrmFaixaCodigo& f) {
                     f.CheckBoxProduto.setChecked(true);
                     f.EditProdutoF.setText("130");
                     f.CheckBoxAlmox.setChecked(true);
                     f.EditIdentF.setText("510");
                     f.CheckBoxCliente.setChecked(true);
                     f.EditAtualF.setText("260");
                     f.CheckBoxPedido.setChecked(true);
                     f.EditPedidoF.setText("800");
                     // The order counter, written after the others, cannot be.
                     run(contingencia, "DROP TABLE DBA.TBGERIMPRESSO\n");
                     f.BitBtn1.userClick();
                 }),
                 std::exception);
    // The dropped table rules out contadores(); product, ident and range are all back to their
    // seeded values, so the writes before the failure were rolled back.
    EXPECT_EQ(rows(contingencia,
                   "SELECT (SELECT PRODUTO FROM DBA.TBESTPARAMETRO), (SELECT IDENT_ALMOX FROM DBA.TBGEREMPRESA), "
                   "(SELECT CODIGO_INICIAL || '-' || ULTIMO_CODIGO || '-' || CODIGO_FINAL FROM DBA.TBUNICLIFORFAIXACODIGO)"),
              (Rows{{"100", "450", "1-200-9999"}}));
}

TEST_F(FaixaCodigo, AValueThatIsNoNumberOrBelowTheOfficialCounterIsRefusedAndNothingIsWritten) {
    // Traced: 240 is below the official 250 and refused, while 260 is accepted; an empty ticked
    // client edit is an error, unlike the cleared note edit in the test above.
    struct Caso {
        std::function<void(TFrmFaixaCodigo&)> poe;
        const char* mensagem;
    } casos[] = {
        {[](TFrmFaixaCodigo& f) { f.EditAtualF.setText("240"); },
         "Validação: Faixa de codigo Cliente Atual: 240 é menor que o do banco oficial (250)."},
        {[](TFrmFaixaCodigo& f) { f.EditFinalF.setText(""); },
         "Validação: Faixa de codigo Cliente Final: \"\" não é um número."},
        {[](TFrmFaixaCodigo& f) { f.EditInicialF.setText("1a"); },
         "Validação: Faixa de codigo Cliente Inicial: \"1a\" não é um número."},
    };
    // Each case sets a valid product and current code first, so the refusal must come before any
    // write.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // Clears the messages left by the previous case, since the fixture persists across the
        // loop.
        dialogs.clear();
        // False: after a refusal the dialog stays open.
        EXPECT_FALSE(abre([&](TFrmFaixaCodigo& f) {
            f.CheckBoxProduto.setChecked(true);
            f.EditProdutoF.setText("130");  // valid, and still not written
            f.CheckBoxCliente.setChecked(true);
            f.EditAtualF.setText("260");
            c.poe(f);
            f.BitBtn1.userClick();
        }));
        // The single message shows the check runs before the confirmation question, which is never
        // asked.
        EXPECT_EQ(mensagens(), std::vector<std::string>{c.mensagem});
        EXPECT_EQ(contadores(), antes);
    }
}

TEST_F(FaixaCodigo, DecliningTheQuestionWritesNothingAndNoBoxTickedWritesNothingButCloses) {
    dialogs.answer(vcl::mrNo);
    // Answering No leaves the dialog open and writes nothing.
    EXPECT_FALSE(abre([](TFrmFaixaCodigo& f) {
        f.CheckBoxProduto.setChecked(true);
        f.EditProdutoF.setText("130");
        f.BitBtn1.userClick();
    }));
    EXPECT_EQ(contadores(), antes);
    dialogs.clear();
    // With no box ticked the dialog closes and reports success without asking the question or
    // writing anything.
    EXPECT_TRUE(abre([](TFrmFaixaCodigo& f) { f.BitBtn1.userClick(); }));
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Validação: Faixas de codigo alteradas com sucesso!"});
    EXPECT_EQ(contadores(), antes);
}

}  // namespace
}  // namespace talvex::tools::testing
