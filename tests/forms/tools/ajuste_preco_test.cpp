// The tab "Atual. Preço": an entry invoice's products re-priced in the official database, their
// fiscal descriptions cut in the contingency database.
#include <gtest/gtest.h>

#include "FerramentasFixture.h"
#include "forms/tools/AjustePreco.h"

namespace talvex::tools::testing {
namespace {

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
        ContextoAjustePreco c{QueryTrabalho,
                              QueryPesquisa,
                              QueryPesquisaCont,
                              EditSerieNF,
                              EditNumeroNF,
                              EditFornecedor,
                              CurrencyEditAjustePreco,
                              CurrencyEditPercMinimo,
                              CurrencyEditPercMinimoLIb,
                              CheckBoxAlteraPreco,
                              CheckBoxAlterarDescFisc,
                              dialogs,
                              "001",
                              "001",
                              "001",
                              DesabilitarTrigger,
                              "DBA"};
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

// The official database's triggers fire on the re-pricing (its option is never switched off); a
// failure in the contingency database stops with the error, its triggers on, the price already
// written staying.
TEST_F(AjustePreco, TriggersFireOnTheOfficialDatabaseAndAreOnAgainAfterAFailure) {
    run(oficial, "CREATE TABLE DBA.LOG_PRECO (ID INTEGER, PRECO NUMERIC(15,4))");
    run(oficial, "CREATE TRIGGER TR_PRECO AFTER UPDATE ON DBA.TBESTITENSTABELAPRECOVALORES REFERENCING NEW AS novo "
                 "FOR EACH ROW BEGIN INSERT INTO DBA.LOG_PRECO (ID, PRECO) VALUES (novo.ID_TABPRECOVALORES, "
                 "novo.PRECO_VENDA_INFORMADO) END");
    CheckBoxAlterarDescFisc.setChecked(true);
    run(contingencia, "ALTER TABLE DBA.TBESTPRODUTO DROP DESCRICAO_FISCAL");
    EXPECT_ANY_THROW(ajusta());
    // The first item was re-priced (its trigger fired) before its description failed.
    EXPECT_EQ(rows(oficial, "SELECT ID, PRECO FROM DBA.LOG_PRECO ORDER BY 1"), (Rows{{"11", "110.9000"}}));
    EXPECT_EQ(precos()[2][1], "1.0000");
    EXPECT_EQ(fireTriggersOficial(), "<no row>");
    EXPECT_EQ(fireTriggers(), "ON");
    EXPECT_EQ(mensagens().size(), 1u);  // the question; no success after the failure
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
