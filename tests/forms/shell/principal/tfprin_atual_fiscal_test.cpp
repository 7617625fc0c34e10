// The tab "Atual Fiscal", hidden at every show and driven here through its buttons: entry invoices
// of the contingency database cancelled, and the fiscal monthly stock of a month rebuilt from the
// fiscal books of a period.
#include <gtest/gtest.h>

#include "forms/shell/principal/FiscalFixture.h"

namespace talvex::testing {
namespace {

class AtualFiscal : public FiscalFixture {
protected:
    TFPRIN& Aba() {
        TFPRIN& f = Abre();
        SisCodEmpresa = "001";
        dialogs_.clear();
        return f;
    }
    Rows entradas() {
        return linhas("CONTINGENCIA", "SELECT EMPRESA, NUMERO_NF, STATUS, USUARIO FROM DBA.TBESTENTRADA ORDER BY EMPRESA, NUMERO_NF");
    }
};

constexpr const char* kEntradas =
    "INSERT INTO DBA.TBESTENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, DATA_ENTRADA, STATUS, USUARIO) VALUES "
    "('001', '00000005', '1', '000000777', '2024/03/10', 'A', 'ANA'), "
    "('001', '00000006', '1', '000000778', '2024/03/31', 'A', 'ANA'), "
    "('001', '00000006', '2', '000000779', '2024/04/01', 'A', 'ANA'), "
    "('001', '00000007', '1', '000000780', '2024/03/12', 'C', 'ANA'), "
    "('002', '00000005', '1', '000000781', '2024/03/10', 'A', 'ANA')";

TEST_F(AtualFiscal, TheTabIsHiddenAtEveryShowAndItsControlsAreThere) {
    TFPRIN& f = Aba();
    EXPECT_FALSE(f.TabSheetAtuaFiscal.tabVisible());
    EXPECT_EQ(f.BitBtn11.caption(), "&Excluir Nota");
    EXPECT_EQ(f.BitBtn12.caption(), "&Excluir Nota");
    EXPECT_EQ(f.BitBtn13.caption(), "&AtualizarInv.");
    EXPECT_EQ(f.LabelInfoNF.caption(), "Aguardando...");
    EXPECT_EQ(f.GroupBoxInventario.caption(), "Atualizar Inventario:");
    // Leaving a date edit writes the date; one that is none is refused and the focus comes back.
    f.EditDtInicialInv.setText("01012024");
    f.EditDtInicialInv.onExit();
    EXPECT_EQ(f.EditDtInicialInv.text(), "01/01/2024");
    f.EditDtFinalNF.setText("31022024");
    f.EditDtFinalNF.onExit();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Erro: Data Inválida"});
    f.EditDtFinalInv.setText("");
    f.EditDtFinalInv.onExit();
    EXPECT_EQ(f.EditDtFinalInv.text(), "");
    // The invoice number and the supplier are zero-filled on leaving them.
    f.Edit2.setText("777");
    f.Edit2.onExit();
    f.Edit3.setText("5");
    f.Edit3.onExit();
    EXPECT_EQ(f.Edit2.text(), "000000777");
    EXPECT_EQ(f.Edit3.text(), "000005");
}

// One invoice by series, number and supplier; not found when cancelled already or unknown; "No" does
// nothing.
TEST_F(AtualFiscal, CancelOneInvoice) {
    executa("CONTINGENCIA", kEntradas);
    TFPRIN& f = Aba();
    const Rows antes = entradas();
    f.Edit1.setText("1");
    f.Edit2.setText("777");
    f.Edit3.setText("5");
    dialogs_.answer(vcl::mrNo);
    f.BitBtn11.click();
    EXPECT_EQ(entradas(), antes);

    dialogs_.answer(vcl::mrYes);
    f.BitBtn11.click();
    EXPECT_EQ(entradas(), (Rows{{"001", "000000777", "C", "MASTER"},
                                {"001", "000000778", "A", "ANA"},
                                {"001", "000000779", "A", "ANA"},
                                {"001", "000000780", "C", "ANA"},
                                {"002", "000000781", "A", "ANA"}}));
    EXPECT_EQ(f.LabelInfoNF.caption(), "Aguardando...");
    for (const char* numero : {"777", "780", "999"}) {
        f.Edit2.setText(numero);
        f.Edit3.setText(numero == std::string("780") ? "7" : "5");
        dialogs_.answer(vcl::mrYes);
        f.BitBtn11.click();
    }
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Confirmação: Deseja realizar a exclusão da nota?",
                                                     "Confirmação: Deseja realizar a exclusão da nota?",
                                                     "Informação: Nota excluida com sucesso!",
                                                     "Confirmação: Deseja realizar a exclusão da nota?",
                                                     "Informação: NF de entrada não encontrada!",
                                                     "Confirmação: Deseja realizar a exclusão da nota?",
                                                     "Informação: NF de entrada não encontrada!",
                                                     "Confirmação: Deseja realizar a exclusão da nota?",
                                                     "Informação: NF de entrada não encontrada!"}));
}

// Every invoice of the company entered in the period and not cancelled; a second time there is none.
TEST_F(AtualFiscal, CancelTheInvoicesOfAPeriod) {
    executa("CONTINGENCIA", kEntradas);
    TFPRIN& f = Aba();
    f.EditDtInicialNF.setText("10/03/2024");
    f.EditDtFinalNF.setText("31/03/2024");
    dialogs_.answer(vcl::mrYes);
    f.BitBtn12.click();
    EXPECT_EQ(entradas(), (Rows{{"001", "000000777", "C", "MASTER"},
                                {"001", "000000778", "C", "MASTER"},
                                {"001", "000000779", "A", "ANA"},
                                {"001", "000000780", "C", "ANA"},
                                {"002", "000000781", "A", "ANA"}}));
    EXPECT_EQ(f.LabelInfoNF.caption(), "Aguardando...");
    dialogs_.answer(vcl::mrYes);
    f.BitBtn12.click();
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Confirmação: Deseja realizar a exclusão da nota?",
                                                     "Informação: Notas excluidas com sucesso!",
                                                     "Confirmação: Deseja realizar a exclusão da nota?",
                                                     "Informação: NF de entrada não encontrada no periodo escolhido!"}));
}

// January's exits and entries of the fiscal books: P1 01/P out 5 (a cancelled exit of 100 left out)
// and in 2; P1 02/M in 10 only; P2, without grades, out 3 (a cancelled entry of 50 left out); P3 of
// letter size GG out 2 (its excluded grade 09/XG is no row of its own). An exit of February is
// outside the period.
constexpr const char* kLivros =
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, CUSTO_PRODUTO, CUSTO_PRODUTO_CTB, PRECO_REPOSICAO, "
    "PRECO_REPOSICAO_CTB, CUSTO_FRETE, FRETE_REPOSICAO, CUSTO_PRODUTO_CMP, PRECO_REPOSICAO_CMP) VALUES "
    "('001', 'P1', 'UM', 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8), ('001', 'P2', 'DOIS', 2.1, 2.2, 2.3, 2.4, 2.5, 2.6, 2.7, 2.8), "
    "('001', 'P3', 'TRES', 3.1, 3.2, 3.3, 3.4, 3.5, 3.6, 3.7, 3.8), ('001', 'P4', 'PARADO', 4, 4, 4, 4, 4, 4, 4, 4)\n"
    "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO) VALUES ('001', 'P1', '01', 'P', 'N'), "
    "('001', 'P1', '02', 'M', 'N'), ('001', 'P3', '00', 'GG', 'N'), ('001', 'P3', '09', 'XG', 'S')\n"
    "INSERT INTO DBA.TBESFSAIDA (ID, EMPRESA, DT_DOC, COD_SIT) VALUES (1, '001', '2024/01/10', '00'), "
    "(2, '001', '2024/01/20', '02'), (3, '001', '2024/02/05', '00'), (4, '002', '2024/01/10', '00')\n"
    "INSERT INTO DBA.TBESFSAIDAITENS (EMPRESA, ID_SAIDA, SEQUENCIA, QUANTIDADE, PRODUTO, COR, TAMANHO) VALUES "
    "('001', 1, 1, 5, 'P1', '01', 'P'), ('001', 1, 2, 3, 'P2', '00', '00'), ('001', 1, 3, 2, 'P3', '00', 'GG'), "
    "('001', 2, 1, 100, 'P1', '01', 'P'), ('001', 3, 1, 100, 'P1', '02', 'M'), ('002', 4, 1, 100, 'P1', '01', 'P')\n"
    "INSERT INTO DBA.TBESFENTRADA (EMPRESA, SERIE, NF, FORNECEDOR, DATA_ENT, COD_SIT) VALUES "
    "('001', '1', '000000001', '00000005', '2024/01/15', '00'), ('001', '1', '000000002', '00000005', '2024/01/16', '02')\n"
    "INSERT INTO DBA.TBESFENTRADAITENS (EMPRESA, SERIE, NF, FORNECEDOR, SEQUENCIA, QUANTIDADE, PRODUTO, COR, TAMANHO) "
    "VALUES ('001', '1', '000000001', '00000005', 1, 2, 'P1', '01', 'P'), "
    "('001', '1', '000000001', '00000005', 2, 10, 'P1', '02', 'M'), "
    "('001', '1', '000000002', '00000005', 1, 50, 'P2', '00', '00')\n"
    // The month's rows as the table keeps them: P1 01/P moved; P4 not moved in the period; another
    // month and another company untouched.
    "INSERT INTO DBA.TBESFESTOQUEMENSAL (EMPRESA, ANO, MES, PRODUTO, COR, TAMANHO, CUSTO_PRODUTO, ESTOQUE_BALANCO, "
    "ESTOQUE_ORIGEM, USUARIO) VALUES ('001', '2024', '01', 'P1', '01', 'P', 9, 7, 8, 'ANA'), "
    "('001', '2024', '01', 'P4', '00', '00', 9, 4, 4, 'ANA'), ('001', '2024', '02', 'P1', '01', 'P', 9, 6, 6, 'ANA'), "
    "('002', '2024', '01', 'P1', '01', 'P', 9, 5, 5, 'ANA')";

constexpr const char* kMensal =
    "SELECT EMPRESA, ANO, MES, PRODUTO, COR, TAMANHO, CUSTO_PRODUTO, CUSTO_PRODUTO_CTB, PRECO_REPOSICAO, "
    "PRECO_REPOSICAO_CTB, CUSTO_FRETE, REPOSICAO_FRETE, ESTOQUE_BALANCO, ESTOQUE_ORIGEM, USUARIO, STATUS, "
    "CUSTO_PRODUTO_CMP, PRECO_REPOSICAO_CMP FROM DBA.TBESFESTOQUEMENSAL ORDER BY EMPRESA, ANO, MES, PRODUTO, COR, TAMANHO";

// The month typed "1" addresses the rows kept as "01"; each grade's stock is its exits less its
// entries; the rows made take the product's costs and are the grade listed only.
TEST_F(AtualFiscal, RebuildTheFiscalMonthlyStock) {
    executa("CONTINGENCIA", kLivros);
    TFPRIN& f = Aba();
    f.EditDtInicialInv.setText("01/01/2024");
    f.EditDtFinalInv.setText("31/01/2024");
    f.EditMesInv.setText("1");
    f.EditAnoInv.setText("2024");
    dialogs_.answer(vcl::mrYes);
    f.BitBtn13.click();
    EXPECT_EQ(
        linhas("CONTINGENCIA", kMensal),
        (Rows{{"001", "2024", "01", "P1", "01", "P", "9.0000", "NULL", "NULL", "NULL", "NULL", "NULL", "0.000", "3.000",
               "ANA", "A", "NULL", "NULL"},
              {"001", "2024", "01", "P1", "02", "M", "1.1000", "1.2000", "1.3000", "1.4000", "1.5000", "1.6000", "0.000",
               "-10.000", "MASTER", "A", "1.7000", "1.8000"},
              {"001", "2024", "01", "P2", "00", "00", "2.1000", "2.2000", "2.3000", "2.4000", "2.5000", "2.6000", "0.000",
               "3.000", "MASTER", "A", "2.7000", "2.8000"},
              {"001", "2024", "01", "P3", "00", "GG", "3.1000", "3.2000", "3.3000", "3.4000", "3.5000", "3.6000", "0.000",
               "2.000", "MASTER", "A", "3.7000", "3.8000"},
              {"001", "2024", "01", "P4", "00", "00", "9.0000", "NULL", "NULL", "NULL", "NULL", "NULL", "0.000", "0.000",
               "ANA", "A", "NULL", "NULL"},
              {"001", "2024", "02", "P1", "01", "P", "9.0000", "NULL", "NULL", "NULL", "NULL", "NULL", "6.000", "6.000",
               "ANA", "A", "NULL", "NULL"},
              {"002", "2024", "01", "P1", "01", "P", "9.0000", "NULL", "NULL", "NULL", "NULL", "NULL", "5.000", "5.000",
               "ANA", "A", "NULL", "NULL"}}));
    EXPECT_EQ(f.LabelInfoNF.caption(), "Aguardando...");
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Confirmação: Deseja realizar a atualizacao do inventario?"});

    // A period without movement zeroes the month and says so.
    f.EditDtInicialInv.setText("01/06/2024");
    f.EditDtFinalInv.setText("30/06/2024");
    dialogs_.clear();
    dialogs_.answer(vcl::mrYes);
    f.BitBtn13.click();
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Confirmação: Deseja realizar a atualizacao do inventario?",
                                                     "Informação: Não foram encontrados movimentação no periodo escolhido!"}));
    EXPECT_EQ(linhas("CONTINGENCIA", "SELECT COUNT(*) FROM DBA.TBESFESTOQUEMENSAL WHERE MES = '01' AND EMPRESA = '001' "
                                     "AND (ESTOQUE_ORIGEM <> 0 OR ESTOQUE_BALANCO <> 0)"),
              (Rows{{"0"}}));
}

// A product whose grades are none of them active ("S", or never marked) is moved as colour and
// size "00"; its row is made as "00" too, the inactive grades left out of the row's making.
TEST_F(AtualFiscal, TheRowMadeForAProductWithoutActiveGradesIsItsColourAndSize00) {
    executa("CONTINGENCIA",
            "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, CUSTO_PRODUTO, CUSTO_PRODUTO_CTB, "
            "PRECO_REPOSICAO, PRECO_REPOSICAO_CTB, CUSTO_FRETE, FRETE_REPOSICAO, CUSTO_PRODUTO_CMP, PRECO_REPOSICAO_CMP) "
            "VALUES ('001', 'P5', 'CINCO', 5.1, 5.2, 5.3, 5.4, 5.5, 5.6, 5.7, 5.8), "
            "('001', 'P6', 'SEIS', 6.1, 6.2, 6.3, 6.4, 6.5, 6.6, 6.7, 6.8)\n"
            "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO) VALUES ('001', 'P5', '01', 'P', 'S'), "
            "('001', 'P6', '02', 'M', NULL)\n"
            "INSERT INTO DBA.TBESFSAIDA (ID, EMPRESA, DT_DOC, COD_SIT) VALUES (1, '001', '2024/01/10', '00')\n"
            "INSERT INTO DBA.TBESFSAIDAITENS (EMPRESA, ID_SAIDA, SEQUENCIA, QUANTIDADE, PRODUTO, COR, TAMANHO) VALUES "
            "('001', 1, 1, 4, 'P5', '00', '00'), ('001', 1, 2, 6, 'P6', '00', '00')");
    TFPRIN& f = Aba();
    f.EditDtInicialInv.setText("01/01/2024");
    f.EditDtFinalInv.setText("31/01/2024");
    f.EditMesInv.setText("01");
    f.EditAnoInv.setText("2024");
    dialogs_.answer(vcl::mrYes);
    f.BitBtn13.click();
    EXPECT_EQ(linhas("CONTINGENCIA", kMensal),
              (Rows{{"001", "2024", "01", "P5", "00", "00", "5.1000", "5.2000", "5.3000", "5.4000", "5.5000", "5.6000",
                     "0.000", "4.000", "MASTER", "A", "5.7000", "5.8000"},
                    {"001", "2024", "01", "P6", "00", "00", "6.1000", "6.2000", "6.3000", "6.4000", "6.5000", "6.6000",
                     "0.000", "6.000", "MASTER", "A", "6.7000", "6.8000"}}));
}

// A month that is no month is refused before anything is written; a row that cannot be written
// leaves the month as it was (the zeroing and the rows before it undone).
TEST_F(AtualFiscal, ABadMonthOrAFailureLeavesTheMonthAsItWas) {
    executa("CONTINGENCIA", kLivros);
    TFPRIN& f = Aba();
    const Rows antes = linhas("CONTINGENCIA", kMensal);
    f.EditDtInicialInv.setText("01/01/2024");
    f.EditDtFinalInv.setText("31/01/2024");
    f.EditAnoInv.setText("2024");
    f.EditMesInv.setText("13");
    dialogs_.answer(vcl::mrYes);
    f.BitBtn13.click();
    EXPECT_EQ(mensagens().back(), "Validação: Informe o mês (1 a 12) e o ano do inventário!");

    // The rows to be made cannot be: P1 01/P is updated and the month zeroed before the failure.
    executa("CONTINGENCIA", "ALTER TABLE DBA.TBESTPRODUTO DROP CUSTO_PRODUTO_CMP");
    f.EditMesInv.setText("01");
    dialogs_.answer(vcl::mrYes);
    EXPECT_THROW(f.BitBtn13.click(), std::exception);
    EXPECT_EQ(linhas("CONTINGENCIA", kMensal), antes);
    EXPECT_EQ(f.LabelInfoNF.caption(), "Aguardando...");
}

}  // namespace
}  // namespace talvex::testing
