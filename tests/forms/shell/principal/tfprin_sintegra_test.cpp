// The Sintegra file of the movement tab's company and period: records 60R and 75 of the
// fiscal-printer sales of the contingency database, the rate of the company's state from the
// official one.
#include <gtest/gtest.h>

#include "forms/fiscal/Sintegra.h"
#include "forms/shell/principal/FiscalFixture.h"

namespace talvex::testing {
namespace {

constexpr const char* kRegras =
    "INSERT INTO DBA.TBGERESTADOREGRAICMS (UF_ORIGEM, UF_DESTINO, ALIQUOTA_ICMS) VALUES ('PA', 'PA', 17), "
    "('PA', 'SP', 12)";

// Coupon sales of company 001 from 15/03 to 10/04, and those the file leaves out: an invoice, a sale
// without a printer, sales the day before and after, another company's, a product without a unit.
// The cancelled coupon 0000002 is counted (the file sums what the printer recorded).
constexpr const char* kVendas =
    "INSERT INTO DBA.TBESTMEDIDA (CODIGO, DESCRICAO, ABREVIATURA) VALUES ('UN', 'UNIDADE', 'UN'), "
    "('CX', 'CAIXA', 'CAIXA1')\n"
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, MEDIDA, IPI, RED_BC_VEN_EST) VALUES "
    "('001', '00000001', 'CAMISA PÓLO AÇAÍ', 'UN', 5, 0), ('001', '00000002', 'FREEZER INDUSTRIAL', 'UN', 12.5, 100), "
    "('001', '00000003', 'PARAFUSO SEXTAVADO ZINCADO 1/4 X 2 POLEGADAS EM CAIXA C/100', 'CX', 0, 33.33), "
    "('001', '00000004', 'SEM MEDIDA', NULL, 0, 0), ('002', '00000001', 'OUTRA', 'UN', 1, 1)\n"
    "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, DATA_VENDA, STATUS, SERIE_ECF, NOTA_FISCAL) VALUES "
    "('001', '0000001', '2024/03/15', 'E', 'EC1', '0000000'), ('001', '0000002', '2024/04/10', 'C', 'EC1', '0000000'), "
    "('001', '0000003', '2024/03/20', 'E', 'EC2', '0000000'), ('001', '0000004', '2024/03/20', 'E', 'EC1', '0001234'), "
    "('001', '0000005', '2024/03/20', 'E', NULL, '0000000'), ('001', '0000006', '2024/03/14', 'E', 'EC1', '0000000'), "
    "('001', '0000007', '2024/04/11', 'E', 'EC1', '0000000'), ('002', '0000001', '2024/03/20', 'E', 'EC1', '0000000')\n"
    "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, "
    "VALOR_UNIT_VENDIDO, BASE_CALC_ICMS) VALUES "
    "('001', '0000001', '00000001', '01', 'P', '001', 2, 49.90, 99.80), "
    "('001', '0000001', '00000002', '00', '00', '001', 1, 1234567.89, NULL), "
    "('001', '0000002', '00000001', '01', 'P', '001', 1.5, 49.90, 74.85), "
    "('001', '0000002', '00000003', '01', 'GG', '001', 2, 10, 20), "
    "('001', '0000003', '00000002', '00', '00', '001', 2, 500000, 0), "
    "('001', '0000003', '00000003', '01', 'GG', '002', -5, 10, -50), "
    "('001', '0000003', '00000001', '02', 'M', '001', 1000000, 0.01, 10000), "
    "('001', '0000003', '00000004', '00', '00', '001', 1, 1, 1), "
    "('001', '0000004', '00000001', '01', 'P', '001', 9, 9, 9), ('001', '0000005', '00000001', '01', 'P', '001', 9, 9, 9), "
    "('001', '0000006', '00000001', '01', 'P', '001', 9, 9, 9), ('001', '0000007', '00000001', '01', 'P', '001', 9, 9, 9), "
    "('002', '0000001', '00000001', '01', 'P', '001', 9, 9, 9)";

class Sintegra : public FiscalFixture {
protected:
    TFPRIN& Periodo(const char* empresa, const char* inicio, const char* fim) {
        Hoje(2024, 4, 5);
        TFPRIN& f = Abre();
        f.XTEditEmpresa.setText(empresa);
        f.EditInicio.setText(inicio);
        f.EditFim.setText(fim);
        dialogs_.clear();
        return f;
    }
    fs::path arquivo() const { return home_ / "Sintegra_001_05042024.txt"; }
};

// The month's products by product, colour and size, then the products' table, byte for byte:
// amounts of a million and more, a negative sum (a return), a base of zero replaced by the gross
// value, accents in Windows-1252, a reduction of 100 written as 99.
TEST_F(Sintegra, TheFileOfAPeriodByteForByte) {
    executa("OFICIAL", kRegras);
    executa("CONTINGENCIA", kVendas);
    TFPRIN& f = Periodo("001", "15/03/2024", "10/04/2024");
    EXPECT_TRUE(f.GeraSintegra());
    EXPECT_EQ(LeArquivo(arquivo()),
              readText(fs::path(TALVEX_FIXTURES_DIR) / "sintegra" / "Sintegra_001_05042024.txt"));
    EXPECT_EQ(mensagens(),
              std::vector<std::string>{"Informação: Foi gerado um arquivo com o nome de sintegra no c:\\ do computador!"});
    EXPECT_EQ(f.LabelInfo.caption(), "Sintegra->");
    EXPECT_EQ(f.ProgressBarUni.max(), 8);
    EXPECT_EQ(f.ProgressBarUni.position(), 8);

    // A later file of the day replaces it whole.
    executa("CONTINGENCIA", "DELETE FROM DBA.TBVENITENSPEDIDO WHERE PEDIDO = '0000003'");
    f.GeraSintegra();
    const std::string segundo = LeArquivo(arquivo());
    EXPECT_EQ(segundo.size(), 6u * 128);
    EXPECT_EQ(segundo.substr(128, 36), "60R032024000000020000  0000000001000");
}

// A state without a rule writes the rate 0 (000 and a blank, 00000); a period without coupon sales
// gives an empty file and the same message.
TEST_F(Sintegra, NoRuleForTheStateAndNoSales) {
    executa("CONTINGENCIA", kVendas);
    TFPRIN& f = Periodo("001", "15/03/2024", "15/03/2024");
    f.GeraSintegra();
    const std::string texto = LeArquivo(arquivo());
    ASSERT_EQ(texto.size(), 4u * 128);
    EXPECT_EQ(texto.substr(68, 4), "000 ");
    EXPECT_EQ(texto.substr(2 * 128 + 104, 5), "00000");

    f.EditInicio.setText("01/01/2024");
    f.EditFim.setText("31/01/2024");
    dialogs_.clear();
    f.GeraSintegra();
    EXPECT_EQ(LeArquivo(arquivo()), "");
    EXPECT_EQ(mensagens(),
              std::vector<std::string>{"Informação: Foi gerado um arquivo com o nome de sintegra no c:\\ do computador!"});
}

// A period that is no date, or a company that is no code, stops before anything is written; an
// earlier file of the day stays.
TEST_F(Sintegra, AnInvalidPeriodWritesNothing) {
    executa("CONTINGENCIA", kVendas);
    TFPRIN& f = Periodo("001", "15/03/2024", "15/03/2024");
    f.GeraSintegra();
    const std::string antes = LeArquivo(arquivo());
    f.EditFim.setText("31/02/2024");
    EXPECT_THROW(f.GeraSintegra(), std::exception);
    EXPECT_EQ(LeArquivo(arquivo()), antes);
    // The company's code names the file: a text that is no code is refused, a short one padded.
    f.EditFim.setText("15/03/2024");
    f.XTEditEmpresa.setText("../1");
    EXPECT_THROW(f.GeraSintegra(), std::exception);
    EXPECT_EQ(LeArquivo(arquivo()), antes);
    fs::remove(arquivo());
    f.XTEditEmpresa.setText("1");
    f.GeraSintegra();
    EXPECT_EQ(LeArquivo(arquivo()), antes);
}

// Every amount from its number: thousands (a million and more) and negatives keep their digits
// and sign, a value that rounds to zero has no sign, digits longer than the field are written whole.
TEST(NumeroSintegra, FromTheNumber) {
    struct Caso {
        double valor;
        int decimais, largura;
        const char* esperado;
    };
    for (const Caso& c : {Caso{3.5, 3, 13, "0000000003500"}, Caso{1234567.5, 3, 13, "0001234567500"},
                          Caso{2234567.89, 2, 16, "0000000223456789"}, Caso{-3, 3, 13, "-000000003000"},
                          Caso{-1234567.891, 2, 16, "-000000123456789"}, Caso{-0.004, 2, 5, "00000"},
                          Caso{7, 2, 0, "700"}, Caso{0, 2, 0, "000"}, Caso{0.5, 2, 0, "050"},
                          Caso{12.5, 2, 5, "01250"}, Caso{1234567890123.45, 2, 13, "123456789012345"}}) {
        EXPECT_EQ(tools::NumeroSintegra(c.valor, c.decimais, c.largura), c.esperado) << c.valor;
    }
}

}  // namespace
}  // namespace talvex::testing
