// The tab "Manutenção", hidden at every show and driven here through its buttons: an order of the
// contingency database eliminated with everything on it, marked cancelled, its items and its header
// altered; the official stock the items go back to, once whatever is pressed again; a failure
// midway leaves both databases as they were.
#include <gtest/gtest.h>

#include "forms/shell/principal/ManutencaoFixture.h"

namespace talvex::testing {
namespace {

using Rows = db::testing::Rows;

// The official stock with `devolvidas` given back to stock place 1 of company 001: product 10
// colour 01 size P and colour 02 size M.
Rows Estoque(const std::string& p01 = "10.000|5.000", const std::string& m02 = "20.000|7.000") {
    auto par = [](const std::string& s) { return std::make_pair(s.substr(0, s.find('|')), s.substr(s.find('|') + 1)); };
    return {{"001", "1", "00000010", "01", "P", par(p01).first, par(p01).second},
            {"001", "1", "00000010", "02", "M", par(m02).first, par(m02).second},
            {"001", "1", "00000020", "00", "00", "30.000", "9.000"},
            {"001", "2", "00000010", "01", "P", "40.000", "11.000"},
            {"002", "1", "00000010", "01", "P", "50.000", "13.000"}};
}

class Manutencao : public ManutencaoFixture {
public:  // the failure cases below use it
    using ManutencaoFixture::executa;

protected:
    void confirma(TFPRIN& f, vcl::Edit& e, const std::string& pedido) {
        e.setText(pedido);
        f.BitBtnManutencao.click();
    }
    Rows itens(const std::string& pedido = "0000101") {
        return linhas("CONTINGENCIA", "SELECT AGRUPAMENTO, QUANTIDADE, VALOR_UNIT_VENDIDO, STATUS FROM DBA.TBVENITENSPEDIDO "
                                      "WHERE EMPRESA = '001' AND PEDIDO = '" + pedido + "' ORDER BY 1");
    }
    Rows totais(const std::string& pedido = "0000101") {
        return linhas("CONTINGENCIA", "SELECT TOTAL_PECA, TOTAL_PEDIDO, BASE_CALC_ICMS, VALOR_ICMS, STATUS FROM "
                                      "DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + pedido + "'");
    }
    // "Ver Items" of the order.
    db::MemTable& carrega(TFPRIN& f, const std::string& pedido = "101") {
        f.EditNrPedAltItem.setText(pedido);
        f.BitBtnVerAlteraItem.click();
        return *f.SQLMemTableAlteraItemVen;
    }
};

TEST_F(Manutencao, TheTabIsHiddenAtEveryShowAndItsPagesAreThere) {
    TFPRIN& f = Aba(0);
    EXPECT_FALSE(f.TabSheetManutencao.tabVisible());
    std::vector<std::string> paginas;
    for (vcl::TabSheet* t : f.PageControlManutencao.pages()) paginas.push_back(t->caption());
    EXPECT_EQ(paginas, (std::vector<std::string>{"Elimina Ven.", "Status Canc.", "Altera Item Ven.", "Altera Ven."}));
    EXPECT_EQ(f.BitBtnManutencao.caption(), "Confirma manutenção");
    EXPECT_EQ(f.BitBtnLimpaManutencao.caption(), "Limpa dados");
    EXPECT_EQ(f.BitBtnVerAlteraItem.caption(), "Ver Items");
    EXPECT_EQ(f.BitBtnVerAlteraVen.caption(), "Ver Dados:");
    std::vector<std::string> colunas;
    for (const vcl::GridColumn& c : f.cxGridAlteraItem.columns()) colunas.push_back(c.caption);
    EXPECT_EQ(colunas, (std::vector<std::string>{"Seq", "Produto", "Qtd", "Valor Vendido", "Valor Sugerido", "Aliquota",
                                                 "Base Calc", "Valor Icms", "Totalizador", "Canc?"}));
    for (vcl::Edit* e : {&f.EditNrPedEliminaVen, &f.EditNrPedidoStatusCanc, &f.EditNrPedAltItem, &f.EditNrPedidoAltVenda}) {
        EXPECT_EQ(e->maxLength(), 7);
        char letra = 'a', digito = '7', volta = '\b';
        e->onKeyPress(letra);
        e->onKeyPress(digito);
        e->onKeyPress(volta);
        EXPECT_EQ(letra, 0);
        EXPECT_EQ(digito, '7');
        EXPECT_EQ(volta, '\b');
    }
}

// Everything of the order goes (a row of it in every table of the orders), nothing of the other
// orders or company; the items it sold give their quantity back to stock place 1 of the official
// database, the item cancelled before gives nothing. Pressed again, the order is not there and
// nothing moves.
TEST_F(Manutencao, EliminateTakesTheOrderWithEverythingOnItAndReturnsItsStock) {
    const auto outros = pedidos();
    const auto dele = pedidos("0000101", 501, true);
    for (std::size_t i = 0; i < dele.size(); ++i) ASSERT_FALSE(dele[i].empty()) << kTabelasDoPedido[i];
    TFPRIN& f = Aba(0);
    confirma(f, f.EditNrPedEliminaVen, "101");
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Pedido Eliminado com sucesso!"});
    EXPECT_EQ(f.EditNrPedEliminaVen.text(), "");
    const auto depois = pedidos("0000101", 501, true);
    for (std::size_t i = 0; i < depois.size(); ++i) EXPECT_EQ(depois[i], Rows{}) << kTabelasDoPedido[i];
    EXPECT_EQ(pedidos(), outros);
    EXPECT_EQ(estoque(), Estoque("8.000|7.000", "18.500|8.500"));
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_NE(LeArquivo(home_ / "Sqls" / "VexFCEliminaVenda.txt").find("SET OPTION DBA.FIRE_TRIGGERS = 'OFF'"),
              std::string::npos);
    EXPECT_NE(LeArquivo(home_ / "Sqls" / "VexFCDevolveEstoque.txt").find("update dba.TBESTPRODUTO_ALMOX"), std::string::npos);

    dialogs_.clear();
    confirma(f, f.EditNrPedEliminaVen, "101");
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Validação: Pedido não encontrado no banco de dados contigencia!"});
    EXPECT_EQ(f.EditNrPedEliminaVen.text(), "0000101");
    EXPECT_EQ(estoque(), Estoque("8.000|7.000", "18.500|8.500"));
}

// The receivables go with their occurrences and the order is marked; items, instalments, consumer,
// commissions, movement and fiscal records stay. A second press returns nothing: the order is
// cancelled already.
TEST_F(Manutencao, CancelMarksTheOrderAndReturnsItsStockOnce) {
    const auto outros = pedidos();
    const auto dele = pedidos("0000101", 501, true);
    TFPRIN& f = Aba(1);
    confirma(f, f.EditNrPedidoStatusCanc, "0000101");
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Pedido cancelado com sucesso!"});
    EXPECT_EQ(f.EditNrPedidoStatusCanc.text(), "");
    EXPECT_EQ(estoque(), Estoque("8.000|7.000", "18.500|8.500"));
    EXPECT_EQ(pedidos(), outros);
    const auto depois = pedidos("0000101", 501, true);
    for (std::size_t i = 0; i < std::size(kTabelasDoPedido); ++i) {
        const std::string t = kTabelasDoPedido[i];
        if (t == "TBRECORIGEM" || t == "TBRECDOCUMENTO" || t == "TBRECBAIXA" || t == "TBUNIBLOQUEIO" ||
            t == "TBRECDOCOCORRENCIA") {
            EXPECT_TRUE(depois[i].empty()) << t;
        } else if (t.rfind("TBVEN", 0) == 0 && t != "TBVENPEDIDO") {
            EXPECT_EQ(depois[i], dele[i]) << t;
        }
    }
    EXPECT_EQ(totais(), (Rows{{"70.25", "70.25", "70.25", "11.94", "C"}}));

    dialogs_.clear();
    confirma(f, f.EditNrPedidoStatusCanc, "101");
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Pedido cancelado com sucesso!"});
    EXPECT_EQ(estoque(), Estoque("8.000|7.000", "18.500|8.500"));
    // Eliminated afterwards, the cancelled order gives nothing back either.
    f.PageControlManutencao.setActivePageIndex(0);
    confirma(f, f.EditNrPedEliminaVen, "101");
    EXPECT_EQ(estoque(), Estoque("8.000|7.000", "18.500|8.500"));
    const auto fim = pedidos("0000101", 501, true);
    for (std::size_t i = 0; i < fim.size(); ++i) EXPECT_EQ(fim[i], Rows{}) << kTabelasDoPedido[i];
}

TEST_F(Manutencao, EliminatingAnOrderCancelledBeforeReturnsNothing) {
    TFPRIN& f = Aba(0);
    confirma(f, f.EditNrPedEliminaVen, "103");
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Pedido Eliminado com sucesso!"});
    for (const Rows& t : pedidos("0000103", 503, true)) EXPECT_TRUE(t.empty());
    EXPECT_EQ(estoque(), Estoque());
}

// "Ver Items" loads the order's items; the operator's edits mark their rows; "Confirma" writes the
// edited rows, an item cancelled now gives back what the sale took out, and the order's totals are
// those of the items it still sells.
TEST_F(Manutencao, AlterItemsWritesTheEditsReturnsACancelledItemAndTotalsTheRest) {
    TFPRIN& f = Aba(2);
    db::MemTable& t = carrega(f);
    EXPECT_EQ(f.EditNrPedAltItem.text(), "0000101");
    ASSERT_EQ(t.recordCount(), 3);
    std::vector<std::string> primeira;
    for (const db::Column& c : t.fields()) primeira.push_back(t.value(0, c.name).toText());
    EXPECT_EQ(primeira, (std::vector<std::string>{"001", "00000010", "01", "P", "CAMISA AZUL P", "2", "10.5", "11", "17",
                                                  "21", "3.57", "01", "N", "A", "N"}));
    EXPECT_EQ(t.value(2, "Canc").toText(), "S");
    EXPECT_EQ(t.value(2, "Status").toText(), "C");
    EXPECT_FALSE(f.TrazendoDados);

    t.setValue(0, "Canc", db::Value("S"));
    t.setValue(1, "Qtd", db::Value(3.0));
    t.setValue(1, "Valor", db::Value(18.0));
    EXPECT_EQ(t.value(0, "Alterou").toText(), "S");
    EXPECT_EQ(t.value(1, "Alterou").toText(), "S");
    EXPECT_EQ(t.value(2, "Alterou").toText(), "N");
    f.BitBtnManutencao.click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Pedido alterado com sucesso!"});
    EXPECT_EQ(itens(), (Rows{{"001", "2.000", "10.5000", "C"}, {"002", "3.000", "18.0000", "A"}, {"003", "4.000", "5.0000", "C"}}));
    EXPECT_EQ(totais(), (Rows{{"54.00", "54.00", "29.25", "4.97", "A"}}));
    EXPECT_EQ(estoque(), Estoque("8.000|7.000"));
    EXPECT_EQ(t.recordCount(), 0);  // "Limpa dados"
    EXPECT_EQ(f.EditNrPedAltItem.text(), "");

    // Loaded again: the item stays cancelled when "Canc?" is unticked, and gives nothing back again.
    dialogs_.clear();
    carrega(f);
    t.setValue(0, "Canc", db::Value("N"));
    f.BitBtnManutencao.click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Pedido alterado com sucesso!"});
    EXPECT_EQ(itens()[0], (std::vector<std::string>{"001", "2.000", "10.5000", "C"}));
    EXPECT_EQ(estoque(), Estoque("8.000|7.000"));
    EXPECT_EQ(totais(), (Rows{{"54.00", "54.00", "29.25", "4.97", "A"}}));
}

// Nothing loaded, an order whose items are gone, or another order typed since: nothing written, the
// totals kept, the operator told why, and the edits kept for the order they belong to, which they
// are written to once its number is back.
TEST_F(Manutencao, AlterItemsWithoutItemsLoadedWritesNothingAndSaysWhy) {
    TFPRIN& f = Aba(2);
    confirma(f, f.EditNrPedAltItem, "102");
    EXPECT_EQ(totais("0000102"), (Rows{{"70.25", "70.25", "70.25", "11.94", "A"}}));
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Validação: Nenhum item carregado: informe o pedido e clique em "
                                                    "\"Ver Items\" antes de confirmar. Nada foi alterado."});
    dialogs_.clear();
    executa("CONTINGENCIA", "DELETE FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '0000102'");
    EXPECT_EQ(carrega(f, "102").recordCount(), 0);
    f.BitBtnManutencao.click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Validação: O pedido 0000102 não tem itens no banco de contingência. "
                                                    "Nada foi alterado."});
    EXPECT_EQ(totais("0000102"), (Rows{{"70.25", "70.25", "70.25", "11.94", "A"}}));
    EXPECT_EQ(f.EditNrPedAltItem.text(), "0000102");
    dialogs_.clear();
    db::MemTable& t = carrega(f, "101");
    t.setValue(0, "Canc", db::Value("S"));
    confirma(f, f.EditNrPedAltItem, "102");
    EXPECT_EQ(totais("0000102"), (Rows{{"70.25", "70.25", "70.25", "11.94", "A"}}));
    EXPECT_EQ(totais("0000101"), (Rows{{"70.25", "70.25", "70.25", "11.94", "A"}}));
    EXPECT_EQ(estoque(), Estoque());
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Validação: Os itens carregados são do pedido 0000101, não do "
                                                    "pedido 0000102. Nada foi alterado."});
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.value(0, "Canc").toText(), "S");
    EXPECT_EQ(t.value(0, "Alterou").toText(), "S");

    dialogs_.clear();
    confirma(f, f.EditNrPedAltItem, "101");
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Pedido alterado com sucesso!"});
    EXPECT_EQ(itens()[0], (std::vector<std::string>{"001", "2.000", "10.5000", "C"}));
    EXPECT_EQ(estoque(), Estoque("8.000|7.000"));
    EXPECT_EQ(t.recordCount(), 0);
}

// The grid is how the operator edits: numbers typed as shown, the check box toggled.
TEST_F(Manutencao, TheGridEditsTheItemTable) {
    TFPRIN& f = Aba(2);
    f.TabSheetManutencao.setTabVisible(true);
    f.PageControlGeral.setActivePage(&f.TabSheetManutencao);
    db::MemTable& t = carrega(f);
    vcl::DBGrid& g = f.cxGridAlteraItem;
    EXPECT_EQ(g.displayText(0, 3), "10,5000");
    g.userSetText(1, 2, "1.234,5");
    EXPECT_EQ(t.value(1, "Qtd").toText(), "1234.5");
    EXPECT_EQ(t.value(1, "Alterou").toText(), "S");
    g.userToggle(0, 9);
    EXPECT_EQ(t.value(0, "Canc").toText(), "S");
    EXPECT_EQ(t.value(0, "Alterou").toText(), "S");
    EXPECT_THROW(g.userSetText(1, 3, "dez"), std::exception);
    EXPECT_EQ(t.value(1, "Valor").toText(), "19.5");
}

TEST_F(Manutencao, AlterHeaderWritesTheDataTyped) {
    TFPRIN& f = Aba(3);
    f.EditNrPedidoAltVenda.setText("101");
    f.BitBtnVerAlteraVen.click();
    EXPECT_EQ(f.EditVerVenDtVenda.text(), "10/03/2025");
    EXPECT_EQ(f.EditVerVenSerieCF.text(), "ECF1");
    EXPECT_EQ(f.EditVerVenNrCF.text(), "000111");
    EXPECT_EQ(f.EditNrCOO.text(), "000222");
    EXPECT_EQ(f.CurrencyEditVerVenTotalPedido.text(), "70,25");
    EXPECT_EQ(f.CurrencyEditVerPedValorIcms.value(), 11.94);
    f.EditVerVenDtVenda.setText("15/03/2025");
    f.EditVerVenSerieCF.setText("ECF2");
    f.EditVerVenNrCF.setText("000333");
    f.EditNrCOO.setText("");
    f.CurrencyEditVerVenTotalPedido.setValue(80);
    f.CurrencyEditVerVenBase.setValue(60);
    f.CurrencyEditVerPedValorIcms.setValue(10.2);
    f.BitBtnManutencao.click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Pedido alterado com sucesso!"});
    EXPECT_EQ(linhas("CONTINGENCIA", "SELECT DATA_VENDA, SERIE_ECF, NUMERO_ECF, NUMERO_COO, TOTAL_PECA, TOTAL_PEDIDO, "
                                     "BASE_CALC_ICMS, VALOR_ICMS FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = "
                                     "'0000101'"),
              (Rows{{"2025-03-15", "ECF2", "000333", "NULL", "80.00", "80.00", "60.00", "10.20"}}));
    EXPECT_EQ(totais("0000102"), (Rows{{"70.25", "70.25", "70.25", "11.94", "A"}}));
    for (vcl::Edit* e : {&f.EditNrPedidoAltVenda, &f.EditVerVenDtVenda, &f.EditVerVenSerieCF, &f.EditVerVenNrCF, &f.EditNrCOO})
        EXPECT_EQ(e->text(), "");
    EXPECT_EQ(f.CurrencyEditVerVenTotalPedido.value(), 0);
    EXPECT_EQ(estoque(), Estoque());

    dialogs_.clear();
    f.EditNrPedidoAltVenda.setText("999");
    f.BitBtnVerAlteraVen.click();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Validação: Pedido não encontrado no banco de dados contigencia!"});
}

// The official stock place of the second item returned cannot take its new balance (another row of
// company 003 has it and the balance is made unique), and then can again.
void RecusaOSegundoItem(Manutencao& m);
void AceitaOSegundoItem(Manutencao& m);

// A failure midway: a stock place the official database refuses to write after the first return,
// or a table of the contingency database that cannot be written. Both databases stay as they were,
// the failure is a box and a run-log line, the switch is on; pressed again once the cause is gone,
// the stock goes back once.
TEST_F(Manutencao, AFailureMidwayLeavesBothDatabasesAsTheyWere) {
    struct Caso {
        const char* nome;
        int pagina;
        std::function<void(Manutencao&)> estraga, conserta;
        const char* passo;
    } casos[] = {
        {"elimina, o banco oficial falha no segundo item", 0, RecusaOSegundoItem, AceitaOSegundoItem, "Elimina venda"},
        {"elimina, o banco de contingência falha", 0,
         // A row elsewhere that still names the order: its last delete is refused.
         [](Manutencao& m) {
             m.executa("CONTINGENCIA", "CREATE TABLE DBA.TRAVA (EMPRESA CHAR(3) NOT NULL, PEDIDO CHAR(7) NOT NULL, "
                                       "FOREIGN KEY (EMPRESA, PEDIDO) REFERENCES DBA.TBVENPEDIDO (EMPRESA, PEDIDO))");
             m.executa("CONTINGENCIA", "INSERT INTO DBA.TRAVA (EMPRESA, PEDIDO) VALUES ('001', '0000101')");
         },
         [](Manutencao& m) { m.executa("CONTINGENCIA", "DELETE FROM DBA.TRAVA"); },
         "Elimina venda"},
        {"cancela, o banco oficial falha no segundo item", 1, RecusaOSegundoItem, AceitaOSegundoItem, "Cancela venda"},
        {"altera itens, o banco oficial falha no segundo item", 2, RecusaOSegundoItem, AceitaOSegundoItem,
         "Altera item da venda"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();  // each case on databases of its own
        SetUp();
        const auto antes = tudo();
        c.estraga(*this);
        TFPRIN& f = Aba(c.pagina);
        executa("CONTINGENCIA", "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
        const auto pressiona = [&] {
            if (c.pagina == 0) confirma(f, f.EditNrPedEliminaVen, "101");
            if (c.pagina == 1) confirma(f, f.EditNrPedidoStatusCanc, "101");
            if (c.pagina == 2) {
                db::MemTable& t = carrega(f);
                t.setValue(0, "Canc", db::Value("S"));
                t.setValue(1, "Canc", db::Value("S"));
                f.BitBtnManutencao.click();
            }
        };
        pressiona();
        const auto m = mensagens();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].rfind("Validação: O Seguinte erro ocorreu: ", 0), 0u) << m[0];
        const auto log = f.MemoLogExecucao.lines().lines();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().rfind(std::string(c.passo) + " - TBVENPEDIDO (EMPRESA = '001', PEDIDO = '0000101'): ", 0), 0u)
            << log.back();
        EXPECT_EQ(tudo(), antes);
        EXPECT_EQ(estoque(), [&] {
            Rows e = Estoque();
            if (std::string(c.nome).find("oficial") != std::string::npos)
                e.push_back({"003", "1", "00000010", "01", "P", "18.500", "NULL"});
            return e;
        }());
        EXPECT_EQ(fireTriggers(), "ON");

        c.conserta(*this);
        dialogs_.clear();
        pressiona();
        EXPECT_EQ(mensagens().size(), 1u);
        EXPECT_EQ(mensagens().front().rfind("Informação: Pedido ", 0), 0u) << mensagens().front();
        pressiona();  // and once more: nothing goes back twice
        EXPECT_EQ(estoque(), Estoque("8.000|7.000", "18.500|8.500"));
    }
}

void RecusaOSegundoItem(Manutencao& m) {
    m.executa("OFICIAL", "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_BALANCO) "
                         "VALUES ('003', 1, '00000010', '01', 'P', 18.5)");
    m.executa("OFICIAL", "CREATE UNIQUE INDEX UQ_FALHA ON DBA.TBESTPRODUTO_ALMOX (ESTOQUE_BALANCO)");
}

void AceitaOSegundoItem(Manutencao& m) {
    m.executa("OFICIAL", "DROP INDEX DBA.TBESTPRODUTO_ALMOX.UQ_FALHA");
    m.executa("OFICIAL", "DELETE FROM DBA.TBESTPRODUTO_ALMOX WHERE EMPRESA = '003'");
}

}  // namespace
}  // namespace talvex::testing
