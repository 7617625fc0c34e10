// The ICMS reprocessing of the movement tab's company and period: the procedure dba.REPROCESSAICMS
// created once in the contingency database and run per company, its results against items worked
// out by hand.
#include <gtest/gtest.h>

#include "forms/fiscal/ReprocessaIcms.h"
#include "forms/shell/principal/FiscalFixture.h"

namespace talvex::testing {

namespace {

// Both databases hold companies 001, 002 (Pará) and 025, past the first twenty.
constexpr const char* kEmpresa025 =
    "INSERT INTO DBA.TBGEREMPRESA (CODIGO, RAZAO_SOCIAL, CODIGO_CIDADE, UF) VALUES ('025', 'Filial 25', 1, 'PA')";

// Rates PA->PA 17 and PA->SP 12. Customers: 000001 in Belém (PA), 000002 in São Paulo, 000003 in
// São Paulo with the special regime (4 %, reduction 50). Products: A plain, B with its own rate 12
// (regime 2) and reductions 10 inside, 100 outside, C with reduction 20 inside. Every item starts
// with rate 1, base 2, value 3 and every order with totals 9.
constexpr const char* kVendas =
    "INSERT INTO DBA.TBGERCIDADE (CODIGO, NOME, ESTADO) VALUES (3, 'São Paulo', 'SP')\n"
    "INSERT INTO DBA.TBGERESTADOREGRAICMS (UF_ORIGEM, UF_DESTINO, ALIQUOTA_ICMS) VALUES ('PA', 'PA', 17), ('PA', 'SP', 12)\n"
    "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, GERA_ICMS, EMITE_ECF) VALUES "
    "('001', 1, 'VENDA', 'S', 'N'), ('001', 2, 'CUPOM', 'N', 'S'), ('001', 3, 'REMESSA', 'N', 'N'), "
    "('002', 1, 'VENDA', 'S', 'N'), ('025', 1, 'VENDA', 'S', 'N')\n"
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, CODIGO_CIDADE) VALUES ('000001', 'PARAENSE', 1), "
    "('000002', 'PAULISTA', 3), ('000003', 'ESPECIAL', 3)\n"
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO, ICMS_REGIME_ESPECIAL, REDUCAO_ICMS_REGIME_ESPECIAL, "
    "USA_ICMS_REGIME_ESPECIAL) VALUES ('001', '000001', 0, 0, 'N'), ('001', '000002', NULL, NULL, 'N'), "
    "('001', '000003', 4, 50, 'S')\n"
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, REGIME_ICMS_SAIDA, ALIQUOTA_ICMS, RED_BC_VEN_EST, "
    "RED_BC_VEN_FORA) VALUES ('001', '0000000A', 'A', '1', 0, 0, 0), ('001', '0000000B', 'B', '2', 12, 10, 100), "
    "('001', '0000000C', 'C', '1', NULL, 20, 0), ('002', '0000000A', 'A', '1', 0, 0, 0), "
    "('025', '0000000A', 'A', '1', 0, 0, 0)\n"
    "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, DATA_VENDA, STATUS, NATUREZA_OPERACAO, BASE_CALC_ICMS, "
    "VALOR_ICMS) VALUES ('001', '0000001', '000001', '2024/03/01', 'E', 1, 9, 9), "
    "('001', '0000002', '000002', '2024/03/06', 'E', 2, 9, 9), ('001', '0000003', '000003', '2024/03/07', 'E', 1, 9, 9), "
    "('001', '0000004', NULL, '2024/03/08', 'E', 1, 9, 9), ('001', '0000005', NULL, '2024/03/31', 'E', 1, 9, 9), "
    "('001', '0000006', '000001', '2024/03/10', 'C', 1, 9, 9), ('001', '0000007', '000001', '2024/03/10', 'E', 3, 9, 9), "
    "('001', '0000008', '000001', '2024/04/01', 'E', 1, 9, 9), ('002', '0000001', NULL, '2024/03/05', 'E', 1, 9, 9), "
    "('025', '0000001', NULL, '2024/03/05', 'E', 1, 9, 9)\n"
    "INSERT INTO DBA.TBVENCONSUMIDOR (EMPRESA, PEDIDO, NOME_CLIENTE, UF) VALUES ('001', '0000004', 'CONSUMIDOR', 'SP')\n"
    "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, "
    "VALOR_UNIT_VENDIDO, ALIQUOTA_ICMS, BASE_CALC_ICMS, VALOR_ICMS) VALUES "
    "('001', '0000001', '0000000A', '00', '00', '001', 3, 10.5, 1, 2, 3), "
    "('001', '0000001', '0000000B', '00', '00', '001', 0, 50, 1, 2, 3), "
    "('001', '0000001', '0000000C', '00', '00', '001', 2, 100, 1, 2, 3), "
    "('001', '0000002', '0000000A', '00', '00', '001', 1, 100, 1, 2, 3), "
    "('001', '0000002', '0000000B', '00', '00', '001', 2, 75, 1, 2, 3), "
    "('001', '0000003', '0000000A', '00', '00', '001', 4, 25, 1, 2, 3), "
    "('001', '0000003', '0000000B', '00', '00', '001', 1, 200, 1, 2, 3), "
    "('001', '0000004', '0000000C', '00', '00', '001', 1, 99.99, 1, 2, 3), "
    "('001', '0000005', '0000000C', '00', '00', '001', 3, 33.33, 1, 2, 3), "
    "('001', '0000006', '0000000A', '00', '00', '001', 1, 10, 1, 2, 3), "
    "('001', '0000007', '0000000A', '00', '00', '001', 1, 10, 1, 2, 3), "
    "('001', '0000008', '0000000A', '00', '00', '001', 1, 10, 1, 2, 3), "
    "('002', '0000001', '0000000A', '00', '00', '001', 2, 10, 1, 2, 3), "
    "('025', '0000001', '0000000A', '00', '00', '001', 1, 50, 1, 2, 3)";

constexpr const char* kItens =
    "SELECT EMPRESA, PEDIDO, PRODUTO, ALIQUOTA_ICMS, BASE_CALC_ICMS, VALOR_ICMS FROM DBA.TBVENITENSPEDIDO "
    "ORDER BY EMPRESA, PEDIDO, PRODUTO";
constexpr const char* kPedidos = "SELECT EMPRESA, PEDIDO, BASE_CALC_ICMS, VALOR_ICMS FROM DBA.TBVENPEDIDO ORDER BY EMPRESA, PEDIDO";

// Company 001 of March worked out by hand (rate, unit base, value; the order's base and value):
//  1 inside (PA): A 3 x 10.50 = 31.50, 17 % = 5.355 -> 5.36; B quantity 0 keeps its values (and adds 0);
//    C 2 x 100 less 20 % = 160.00 (unit 80.00), 17 % = 27.20.                      totals 191.50 / 32.56
//  2 outside (SP), a coupon nature: A 100.00 at 12 %; B its own 12 %, reduction 100 outside: 0.  100.00 / 12.00
//  3 special regime: A at the customer's 4 %, less 50 % = 50.00 (unit 12.50), 2.00; B its own 12 %
//    wins over the customer's rate, less 50 % = 100.00, 12.00.                       150.00 / 14.00
//  4 a consumer of SP, no customer: C 99.99 at 12 % = 11.9988 -> 12.00.               99.99 / 12.00
//  5 no customer nor consumer: inside; C 3 x 33.33 = 99.99 less 20 % = 79.992 -> 79.99 (unit 26.66),
//    17 % = 13.5983 -> 13.60.                                                        79.99 / 13.60
//  6 cancelled, 7 a nature without ICMS, 8 in April: as they were.
const Rows kItens001{
    {"001", "0000001", "0000000A", "17.00", "10.50", "5.36"},   {"001", "0000001", "0000000B", "1.00", "2.00", "3.00"},
    {"001", "0000001", "0000000C", "17.00", "80.00", "27.20"},  {"001", "0000002", "0000000A", "12.00", "100.00", "12.00"},
    {"001", "0000002", "0000000B", "12.00", "0.00", "0.00"},    {"001", "0000003", "0000000A", "4.00", "12.50", "2.00"},
    {"001", "0000003", "0000000B", "12.00", "100.00", "12.00"}, {"001", "0000004", "0000000C", "12.00", "99.99", "12.00"},
    {"001", "0000005", "0000000C", "17.00", "26.66", "13.60"},  {"001", "0000006", "0000000A", "1.00", "2.00", "3.00"},
    {"001", "0000007", "0000000A", "1.00", "2.00", "3.00"},     {"001", "0000008", "0000000A", "1.00", "2.00", "3.00"},
};
const Rows kPedidos001{
    {"001", "0000001", "191.50", "32.56"}, {"001", "0000002", "100.00", "12.00"}, {"001", "0000003", "150.00", "14.00"},
    {"001", "0000004", "99.99", "12.00"},  {"001", "0000005", "79.99", "13.60"},  {"001", "0000006", "9.00", "9.00"},
    {"001", "0000007", "9.00", "9.00"},    {"001", "0000008", "9.00", "9.00"},
};
const Rows kItensOutras{{"002", "0000001", "0000000A", "1.00", "2.00", "3.00"},
                        {"025", "0000001", "0000000A", "1.00", "2.00", "3.00"}};
const Rows kPedidosOutras{{"002", "0000001", "9.00", "9.00"}, {"025", "0000001", "9.00", "9.00"}};

Rows mais(Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ReprocessaIcms : public FiscalFixture {
protected:
    TFPRIN& Prepara() {
        for (const char* banco : {"OFICIAL", "CONTINGENCIA"}) executa(banco, kEmpresa025);
        executa("CONTINGENCIA", kVendas);
        TFPRIN& f = Abre();
        f.XTEditEmpresa.setText("1");
        f.EditInicio.setText("01/03/2024");
        f.EditFim.setText("31/03/2024");
        dialogs_.clear();
        return f;
    }
    std::string procedimentos() {
        return linhas("CONTINGENCIA", "SELECT COUNT(*) FROM dba.SYSOBJECTS WHERE NAME = 'REPROCESSAICMS'")[0][0];
    }
    std::string triggers() {
        return linhas("CONTINGENCIA",
                      "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'")[0][0];
    }
};

TEST_F(ReprocessaIcms, OneCompanyAgainstItemsWorkedOutByHand) {
    TFPRIN& f = Prepara();
    EXPECT_EQ(procedimentos(), "0");
    EXPECT_TRUE(f.ReprocessaICMS());
    EXPECT_EQ(procedimentos(), "1");
    EXPECT_EQ(linhas("CONTINGENCIA", kItens), mais(kItens001, kItensOutras));
    EXPECT_EQ(linhas("CONTINGENCIA", kPedidos), mais(kPedidos001, kPedidosOutras));
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Execucao Finalizada..."});
    EXPECT_EQ(triggers(), "ON");
    EXPECT_EQ(f.LabelInfoEmpresa.caption(), "EMPRESA (001) ->");
    EXPECT_EQ(f.ProgressBarEmp.max(), 0);

    // The procedure is there: a second run executes it and changes nothing.
    dialogs_.clear();
    EXPECT_TRUE(f.ReprocessaICMS());
    EXPECT_EQ(procedimentos(), "1");
    EXPECT_EQ(linhas("CONTINGENCIA", kItens), mais(kItens001, kItensOutras));
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Execucao Finalizada..."});
}

// May's sales, one rule each (rate, unit base, value per item; the order's base and value):
//  11 a price of four decimals is held at three: 100 x 10.005 = 1000.50 (unit 10.01), 17 % = 170.09.
//  12 a customer with a special rate of 4 and a special reduction of 50 but without the flag 'S':
//     the rate, not the reduction: 100.00, 4.00.
//  13 three lines of 33.335, each base rounded to 33.34 before it is added: 100.02, 17.01.
//  14 reductions of 120 and 100 inside: base and value 0.
//  15 a customer whose city's state is blank, 16 a consumer sale of blank state: inside, C less 20 %.
constexpr const char* kRegras =
    "INSERT INTO DBA.TBGERCIDADE (CODIGO, NOME, ESTADO) VALUES (4, 'Sem Estado', '  ')\n"
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, CODIGO_CIDADE) VALUES ('000004', 'SEM MARCA', 1), "
    "('000005', 'SEM UF', 4)\n"
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO, ICMS_REGIME_ESPECIAL, REDUCAO_ICMS_REGIME_ESPECIAL, "
    "USA_ICMS_REGIME_ESPECIAL) VALUES ('001', '000004', 4, 50, 'N'), ('001', '000005', 0, 0, 'N')\n"
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, REGIME_ICMS_SAIDA, ALIQUOTA_ICMS, RED_BC_VEN_EST, "
    "RED_BC_VEN_FORA) VALUES ('001', '0000000D', 'D', '1', 0, 120, 0), ('001', '0000000E', 'E', '1', 0, 100, 0)\n"
    "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, DATA_VENDA, STATUS, NATUREZA_OPERACAO, BASE_CALC_ICMS, "
    "VALOR_ICMS) VALUES ('001', '0000011', '000001', '2024/05/02', 'E', 1, 9, 9), "
    "('001', '0000012', '000004', '2024/05/02', 'E', 1, 9, 9), ('001', '0000013', '000001', '2024/05/03', 'E', 1, 9, 9), "
    "('001', '0000014', '000001', '2024/05/03', 'E', 1, 9, 9), ('001', '0000015', '000005', '2024/05/04', 'E', 1, 9, 9), "
    "('001', '0000016', NULL, '2024/05/04', 'E', 1, 9, 9)\n"
    "INSERT INTO DBA.TBVENCONSUMIDOR (EMPRESA, PEDIDO, NOME_CLIENTE, UF) VALUES ('001', '0000016', 'CONSUMIDOR', '  ')\n"
    "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, "
    "VALOR_UNIT_VENDIDO, ALIQUOTA_ICMS, BASE_CALC_ICMS, VALOR_ICMS) VALUES "
    "('001', '0000011', '0000000A', '00', '00', '001', 100, 10.0049, 1, 2, 3), "
    "('001', '0000012', '0000000A', '00', '00', '001', 1, 100, 1, 2, 3), "
    "('001', '0000013', '0000000A', '00', '00', '001', 1, 33.335, 1, 2, 3), "
    "('001', '0000013', '0000000A', '00', '00', '002', 1, 33.335, 1, 2, 3), "
    "('001', '0000013', '0000000A', '00', '00', '003', 1, 33.335, 1, 2, 3), "
    "('001', '0000014', '0000000D', '00', '00', '001', 2, 50, 1, 2, 3), "
    "('001', '0000014', '0000000E', '00', '00', '001', 1, 40, 1, 2, 3), "
    "('001', '0000015', '0000000C', '00', '00', '001', 1, 100, 1, 2, 3), "
    "('001', '0000016', '0000000C', '00', '00', '001', 1, 100, 1, 2, 3)";

TEST_F(ReprocessaIcms, EachRuleOfTheProcedureAgainstASaleOfItsOwn) {
    executa("CONTINGENCIA", kRegras);
    TFPRIN& f = Prepara();
    f.EditInicio.setText("01/05/2024");
    f.EditFim.setText("31/05/2024");
    EXPECT_TRUE(f.ReprocessaICMS());
    EXPECT_EQ(linhas("CONTINGENCIA",
                     "SELECT PEDIDO, PRODUTO, AGRUPAMENTO, ALIQUOTA_ICMS, BASE_CALC_ICMS, VALOR_ICMS FROM "
                     "DBA.TBVENITENSPEDIDO WHERE PEDIDO > '0000010' ORDER BY PEDIDO, PRODUTO, AGRUPAMENTO"),
              (Rows{{"0000011", "0000000A", "001", "17.00", "10.01", "170.09"},
                    {"0000012", "0000000A", "001", "4.00", "100.00", "4.00"},
                    {"0000013", "0000000A", "001", "17.00", "33.34", "5.67"},
                    {"0000013", "0000000A", "002", "17.00", "33.34", "5.67"},
                    {"0000013", "0000000A", "003", "17.00", "33.34", "5.67"},
                    {"0000014", "0000000D", "001", "17.00", "0.00", "0.00"},
                    {"0000014", "0000000E", "001", "17.00", "0.00", "0.00"},
                    {"0000015", "0000000C", "001", "17.00", "80.00", "13.60"},
                    {"0000016", "0000000C", "001", "17.00", "80.00", "13.60"}}));
    EXPECT_EQ(linhas("CONTINGENCIA", "SELECT PEDIDO, BASE_CALC_ICMS, VALOR_ICMS FROM DBA.TBVENPEDIDO WHERE PEDIDO > "
                                     "'0000010' ORDER BY PEDIDO"),
              (Rows{{"0000011", "1000.50", "170.09"},
                    {"0000012", "100.00", "4.00"},
                    {"0000013", "100.02", "17.01"},
                    {"0000014", "0.00", "0.00"},
                    {"0000015", "80.00", "13.60"},
                    {"0000016", "80.00", "13.60"}}));
}

// Every company of the official database, 025 among them; the window's company fields end as they
// were.
TEST_F(ReprocessaIcms, EveryCompanyTheOfficialDatabaseHolds) {
    TFPRIN& f = Prepara();
    f.CheckBoxTodasasEmpresas.setChecked(true);
    f.XTEditEmpresa.setText("001");
    f.SisEmpresa = "001";
    f.SisEmpresaDestino = "007";
    SisCodEmpresaDestino = "007";
    EXPECT_TRUE(f.ReprocessaICMS());
    EXPECT_EQ(linhas("CONTINGENCIA", kItens),
              mais(kItens001, {{"002", "0000001", "0000000A", "17.00", "10.00", "3.40"},
                               {"025", "0000001", "0000000A", "17.00", "50.00", "8.50"}}));
    EXPECT_EQ(linhas("CONTINGENCIA", kPedidos),
              mais(kPedidos001, {{"002", "0000001", "20.00", "3.40"}, {"025", "0000001", "50.00", "8.50"}}));
    EXPECT_EQ(f.LabelInfoEmpresa.caption(), "EMPRESA (025) ->");
    EXPECT_EQ(f.XTEditEmpresa.text(), "001");
    EXPECT_EQ(f.SisEmpresaDestino, "007");
    EXPECT_EQ(SisCodEmpresaDestino, "007");
    EXPECT_EQ(procedimentos(), "1");
}

// A procedure that fails for company 002: one box, 025 not reached, 001 keeps its results, the
// triggers on; the procedure found there is used, not made again.
TEST_F(ReprocessaIcms, AFailureEndsTheRunWithOneBox) {
    TFPRIN& f = Prepara();
    executa("CONTINGENCIA",
            "CREATE PROCEDURE dba.REPROCESSAICMS(@EMPRESAPAR CHAR(03),@DATAINICIAL DATETIME,@DATAFINAL DATETIME)\n"
            "AS\nBEGIN\n"
            "  UPDATE DBA.TBVENPEDIDO SET VALOR_ICMS = 1 WHERE EMPRESA = @EMPRESAPAR\n"
            "  IF @EMPRESAPAR = '002' raiserror 99999 'Falha da empresa 002'\n"
            "END");
    f.CheckBoxTodasasEmpresas.setChecked(true);
    EXPECT_FALSE(f.ReprocessaICMS());
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Validação: Ocorreu erro ao reprocessar ICMS: Falha da empresa 002"});
    EXPECT_EQ(linhas("CONTINGENCIA", "SELECT EMPRESA, COUNT(*) FROM DBA.TBVENPEDIDO WHERE VALOR_ICMS = 1 GROUP BY EMPRESA"),
              (Rows{{"001", "8"}}));
    EXPECT_EQ(triggers(), "ON");
    EXPECT_EQ(f.ProgressBarEmp.max(), 0);
    EXPECT_EQ(f.ProgressBarEmp.position(), 0);
}

}  // namespace
}  // namespace talvex::testing
