// The tab "Atual. Preço": an entry invoice's products re-priced in the official database, their
// fiscal descriptions cut in the contingency database.
#include <gtest/gtest.h>

#include <functional>

#include "forms/comum/FerramentasFixture.h"
#include "forms/precos/AjustePreco.h"

namespace talvex::tools::testing {
namespace {

using copiador::Lote;

class AjustePreco : public FerramentasFixture {
protected:
    void SetUp() override {
        FerramentasFixture::SetUp();
        run(oficial,
            "INSERT INTO DBA.TBESTENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, DATA_ENTRADA, STATUS) "
            "VALUES ('001', '00000123', '1', '000004567', '2024/03/05', 'A')");
        // P0000001 twice on the invoice; P0000003 has no price in the table; P0000004 rounds up to
        // a whole price before its cents are set.
        int id = 1;
        for (const char* p : {"P0000001", "P0000002", "P0000003", "P0000001", "P0000004"})
            run(oficial, std::string("INSERT INTO DBA.TBESTITENSENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, PRODUTO, "
                                     "COR, TAMANHO, QUANTIDADE, IDENTIFICADOR) VALUES ('001', '00000123', '1', "
                                     "'000004567', '") + p + "', '" + (p == std::string("P0000002") ? "01', 'M'" : "00', '00'") +
                             ", 1, " + std::to_string(id++) + ")");
        const char* produtos =
            "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, PRECO_REPOSICAO, FRETE_REPOSICAO, "
            "DESCRICAO_FISCAL) VALUES "
            "('001', 'P0000001', 'CAMISA POLO AZUL', 100, 0, 'CAMISA POLO AZUL'), "
            "('001', 'P0000002', '  BONÉ  INFANTIL ', 9.90, 0.09, 'BONÉ INFANTIL'), "
            "('001', 'P0000003', 'MEIA', 10, 0, 'MEIA'), "
            "('001', 'P0000004', 'CALÇA', 99.995, 0, 'CALÇA JEANS'), "
            "('002', 'P0000001', 'CAMISA POLO AZUL', 100, 0, 'CAMISA POLO AZUL')";
        run(oficial, produtos);
        run(contingencia, produtos);
        run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, STATUS, "
                     "ID_TABPRECOVALORES) VALUES ('001', 1, 'P0000001', '00', '00', 'A', 11), "
                     "('001', 1, 'P0000002', '01', 'M', 'A', 12), ('001', 1, 'P0000004', '00', '00', 'A', 14), "
                     "('001', 2, 'P0000001', '00', '00', 'A', 21), ('001', 1, 'OUTRO', '00', '00', 'A', 0)");
        for (int v : {0, 11, 12, 14, 21})
            run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO, "
                         "PRECO_VENDA_SUGERIDO, PRECO_VENDA_MINIMO, PRECO_VENDA_MINIMO_LIB, PERC_VENDA_MINIMO, "
                         "PERC_VENDA_MINIMO_LIB) VALUES (" + std::to_string(v) + ", 1, 1, 1, 1, 1, 1)");
        EditSerieNF.setText("1");
        EditNumeroNF.setText("000004567");
        EditFornecedor.setText("000123");
        CurrencyEditAjustePreco.setValue(10);
        CurrencyEditPercMinimo.setValue(10);
        CurrencyEditPercMinimoLIb.setValue(15);
        CheckBoxAlteraPreco.setChecked(true);
    }
    void ajusta() {
        ContextoAjustePreco c{contexto(),
                              EditSerieNF,
                              EditNumeroNF,
                              EditFornecedor,
                              CurrencyEditAjustePreco,
                              CurrencyEditPercMinimo,
                              CurrencyEditPercMinimoLIb,
                              CheckBoxAlteraPreco,
                              CheckBoxAlterarDescFisc,
                              "001"};
        BitBtn4Click(c);
    }
    Rows precos() {
        return rows(oficial, "SELECT ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO, PRECO_VENDA_SUGERIDO, PRECO_VENDA_MINIMO, "
                             "PRECO_VENDA_MINIMO_LIB, PERC_VENDA_MINIMO, PERC_VENDA_MINIMO_LIB "
                             "FROM DBA.TBESTITENSTABELAPRECOVALORES ORDER BY 1");
    }
    Rows descricoes() {
        return rows(contingencia, "SELECT EMPRESA, CODIGO_INT, DESCRICAO_FISCAL FROM DBA.TBESTPRODUTO ORDER BY 1, 2");
    }
    std::vector<std::string> mensagens() {
        std::vector<std::string> m;
        for (const auto& r : dialogs.messages()) m.push_back(r.caption + ": " + r.text);
        return m;
    }

    void confere(const struct CasoGatilhos& k);

public:  // the cases use these
    using FerramentasFixture::contingencia;
    using FerramentasFixture::oficial;
    using FerramentasFixture::run;

protected:
    vcl::Edit EditSerieNF, EditNumeroNF, EditFornecedor;
    vcl::CurrencyEdit CurrencyEditAjustePreco, CurrencyEditPercMinimo, CurrencyEditPercMinimoLIb;
    vcl::CheckBox CheckBoxAlteraPreco, CheckBoxAlterarDescFisc;
};

// Hand-computed: 100 + 10 % = 110 -> 110,90, minimums 110,90 - 11,09 and 110,90 - 16,64 (16,635);
// 9,99 + 1,00 (0,999) = 10,99 -> 10,90; 99,995 + 10,00 (9,9995) = 109,995 -> 110,00 -> 110,90. The
// other table's row and the row numbered 0 (the product without a price) stay as they were.
TEST_F(AjustePreco, TheInvoiceProductsGetCostPlusPercentWithCents90AndTheirMinimums) {
    ajusta();
    EXPECT_EQ(precos(), (Rows{{"0", "1.0000", "1.0000", "1.0000", "1.0000", "1.0000", "1.0000"},
                              {"11", "110.9000", "110.9000", "99.8100", "94.2600", "90.0000", "85.0000"},
                              {"12", "10.9000", "10.9000", "9.8100", "9.2600", "90.0000", "85.0000"},
                              {"14", "110.9000", "110.9000", "99.8100", "94.2600", "90.0000", "85.0000"},
                              {"21", "1.0000", "1.0000", "1.0000", "1.0000", "1.0000", "1.0000"}}));
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Confirmação: Deseja realizar o ajuste do preço?",
                                                     "Informação: Preços atualizados com sucesso!"}));
    // Not asked for: the descriptions stay.
    EXPECT_EQ(one(contingencia, "SELECT DESCRICAO_FISCAL FROM DBA.TBESTPRODUTO WHERE CODIGO_INT = 'P0000001' AND "
                                "EMPRESA = '001'"),
              "CAMISA POLO AZUL");
}

TEST_F(AjustePreco, TheRuleOnNumbers) {
    struct Caso {
        double custo, percentual, preco;
    } casos[] = {{123.45, 0, 123.90}, {123.5, 0, 123.90}, {123, 0, 123.90},     {123.99, 0, 123.90},
                 {0.5, 0, 0.90},      {99.995, 0, 100.90}, {1000000, 10, 1100000.90}, {10, 12.345, 11.90}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(PrecoAjustado(c.custo, c.percentual), c.preco) << c.custo;
    EXPECT_DOUBLE_EQ(PrecoMinimo(110.90, 15), 94.26);
    EXPECT_DOUBLE_EQ(PrecoMinimo(10.90, 0), 10.90);
    EXPECT_EQ(DescricaoFiscalCurta("  BONÉ  INFANTIL "), "BONÉ");
    EXPECT_EQ(DescricaoFiscalCurta("CALÇA"), "CALÇA");
    EXPECT_EQ(DescricaoFiscalCurta("   "), "");
}

// Asked for, the fiscal descriptions of the invoice's products are cut to their first word in the
// contingency database, the company's rows only; triggers are off for those batches and on again.
TEST_F(AjustePreco, TheFiscalDescriptionsAreCutInTheContingencyDatabase) {
    CheckBoxAlteraPreco.setChecked(false);
    CheckBoxAlterarDescFisc.setChecked(true);
    ajusta();
    EXPECT_EQ(descricoes(), (Rows{{"001", "P0000001", "CAMISA"},
                                  {"001", "P0000002", "BONÉ"},
                                  {"001", "P0000003", "MEIA"},
                                  {"001", "P0000004", "CALÇA"},
                                  {"002", "P0000001", "CAMISA POLO AZUL"}}));
    EXPECT_EQ(precos()[1][1], "1.0000");
    EXPECT_EQ(fireTriggers(), "ON");
}

// The batches as the Part's texts: the switch of the database each one writes, in its block.
TEST_F(AjustePreco, EachBatchCarriesTheSwitchOfTheDatabaseItWrites) {
    const auto texto = [](const Lote& l) {
        std::string t;
        for (const std::string& linha : l.linhas()) t += linha + "\r\n";
        return t;
    };
    const auto esperado = [](const char* nome) {
        return test::readText(std::filesystem::path(TALVEX_FIXTURES_DIR) / "tools" / nome);
    };
    Lote preco({true, "DBA"});
    LotePreco(preco, PrecoAjustado(100, 10), 10, 15, 11);
    EXPECT_EQ(texto(preco), esperado("ajuste_preco_oficial.txt"));
    Lote descricao({true, "DBA"});
    LoteDescricaoFiscal(descricao, "  D'ÁGUA:SANTA  INFANTIL ", "001", db::Value("P0000002"));
    EXPECT_EQ(texto(descricao), esperado("ajuste_preco_descricao.txt"));
    Lote semSwitch({false, "DBA"});
    LotePreco(semSwitch, 10.90, 0, 0, 12);
    EXPECT_EQ(texto(semSwitch).find("FIRE_TRIGGERS"), std::string::npos);
}

// Both databases' triggers are on after the adjustment, whichever way it ends. The option is 'OFF'
// beforehand on each database the adjustment writes: the embedded engine undoes a failing batch
// whole (its own switch with it), so only the frame's switch back leaves 'ON'; a database it never
// reached keeps its switch untouched. A failure is one run-log line naming the item, stops there
// and reaches the caller; no success follows.
struct CasoGatilhos {
    std::function<void(AjustePreco&)> estraga;
    bool falha;
    bool contingenciaEscrita;
    Rows precos;             // values rows 11, 12, 14
    const char* descricao;   // P0000001's fiscal description
};

void AjustePreco::confere(const CasoGatilhos& k) {
    CheckBoxAlterarDescFisc.setChecked(true);
    k.estraga(*this);
    run(oficial, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    if (k.contingenciaEscrita) run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    if (k.falha) {
        EXPECT_THROW(ajusta(), std::exception);
        ASSERT_EQ(log().size(), 1u);
        EXPECT_EQ(log()[0].rfind("Atual. Preço - TBESTITENSENTRADA (PRODUTO = 'P0000001', COR = '00', TAMANHO = '00'): ", 0),
                  0u)
            << log()[0];
        EXPECT_EQ(mensagens().back(), "Confirmação: Deseja realizar o ajuste do preço?");
    } else {
        EXPECT_NO_THROW(ajusta());
        EXPECT_EQ(log(), std::vector<std::string>{});
        EXPECT_EQ(mensagens().back(), "Informação: Preços atualizados com sucesso!");
    }
    EXPECT_EQ(fireTriggersOficial(), "ON");
    EXPECT_EQ(fireTriggers(), k.contingenciaEscrita ? "ON" : "");
    EXPECT_EQ(rows(oficial, "SELECT ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO FROM DBA.TBESTITENSTABELAPRECOVALORES "
                            "WHERE ID_TABPRECOVALORES IN (11, 12, 14) ORDER BY 1"),
              k.precos);
    EXPECT_EQ(one(contingencia, "SELECT DESCRICAO_FISCAL FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001' AND "
                                "CODIGO_INT = 'P0000001'"),
              k.descricao);
}

TEST_F(AjustePreco, BothDatabasesTriggersAreOnAfterTheAdjustment) {
    confere({[](AjustePreco&) {}, false, true, {{"11", "110.9000"}, {"12", "10.9000"}, {"14", "110.9000"}}, "CAMISA"});
}

// The first item's official batch fails: nothing of it written, the official triggers on again,
// the contingency database never reached.
TEST_F(AjustePreco, BothDatabasesTriggersAreOnAfterAFailingOfficialBatch) {
    confere({[](AjustePreco& f) {
                 f.run(f.oficial, "ALTER TABLE DBA.TBESTITENSTABELAPRECOVALORES DROP PERC_VENDA_MINIMO_LIB");
             },
             true, false, {{"11", "1.0000"}, {"12", "1.0000"}, {"14", "1.0000"}}, "CAMISA POLO AZUL"});
}

// The first item's contingency batch fails after its price was written: the price stays, the
// contingency triggers on again.
TEST_F(AjustePreco, BothDatabasesTriggersAreOnAfterAFailingContingencyBatch) {
    confere({[](AjustePreco& f) {
                 f.run(f.contingencia, "CREATE UNIQUE INDEX UQ_DESCRICAO ON DBA.TBESTPRODUTO (EMPRESA, DESCRICAO_FISCAL)");
                 f.run(f.contingencia, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, DESCRICAO_FISCAL) "
                                       "VALUES ('001', 'X', 'X', 'CAMISA')");
             },
             true, true, {{"11", "110.9000"}, {"12", "1.0000"}, {"14", "1.0000"}}, "CAMISA POLO AZUL"});
}

TEST_F(AjustePreco, AnInvoiceThatIsNotThereOrNotTypedChangesNothing) {
    EditNumeroNF.setText("000009999");
    ajusta();
    EditNumeroNF.setText("");
    ajusta();
    dialogs.answer(vcl::mrNo);
    ajusta();
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Confirmação: Deseja realizar o ajuste do preço?",
                                                     "Informação: NF de entrada não encontrada!",
                                                     "Confirmação: Deseja realizar o ajuste do preço?",
                                                     "Validação: Informe o número da NF e o fornecedor!",
                                                     "Confirmação: Deseja realizar o ajuste do preço?"}));
    EXPECT_EQ(precos()[1][1], "1.0000");
}

TEST_F(AjustePreco, TheInvoiceEditsAreZeroFilled) {
    vcl::Edit nf, fornecedor;
    nf.setText("4567");
    fornecedor.setText("123");
    EditNumeroNFExit(nf);
    EditFornecedorExit(fornecedor);
    EXPECT_EQ(nf.text(), "000004567");
    EXPECT_EQ(fornecedor.text(), "000123");
    nf.setText("");
    EditNumeroNFExit(nf);
    EXPECT_EQ(nf.text(), "");
}

}  // namespace
}  // namespace talvex::tools::testing
