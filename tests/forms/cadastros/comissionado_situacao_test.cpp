// The single salesperson copy, the tax-situation update and the order probe, on the embedded
// engine with the business schema.
#include "forms/cadastros/Comissionado.h"
#include "forms/cadastros/SituacaoTributaria.h"
#include "forms/copiador/CopiaFixture.h"

namespace talvex::transfer {
namespace {

using testing::CopiaFixture;
using testing::Rows;

// Seeds the official database with salesperson type 3 and two salespeople of company 001: 007 with
// every column filled, and 008 with no type, user, e-mail or billing place.
class ComissionadoTest : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        run(oficial, "INSERT INTO DBA.TBESTTIPOCOMISSIONADO (CODIGO, DESCRICAO, USUARIO, TIPO) VALUES "
                     "(3, 'Vendedor externo', 'ana', 'E')");
        // 007's name carries an escaped quote and its e-mail a colon, so the cases also check that
        // these texts arrive unchanged.
        run(oficial, "INSERT INTO DBA.TBESTCOMISSIONADO (EMPRESA, CODIGO, NOME, ID_USUARIO, TIPO, EMAIL, LOCAL_COBRANCA) "
                     "VALUES ('001', '007', 'João D''Ávila', 12, 3, 'obs:joao@x.com', 4), "
                     "('001', '008', 'Sem tipo', NULL, NULL, NULL, NULL)");
    }
    // Ordered by company and code so the comparison with the expected Rows does not depend on the
    // engine's row order.
    Rows vendedores() {
        return rows(contingencia, "SELECT EMPRESA, CODIGO, NOME, ID_USUARIO, TIPO, EMAIL, LOCAL_COBRANCA FROM TBESTCOMISSIONADO ORDER BY 1, 2");
    }
    Rows tipos() { return rows(contingencia, "SELECT CODIGO, DESCRICAO, USUARIO, TIPO FROM TBESTTIPOCOMISSIONADO"); }
};

// One case: the SQL run on the contingency database beforehand (an empty string runs nothing), the
// code asked for, and the salesperson and type rows expected there afterwards.
struct VendedorCase {
    const char* name;
    const char* contingencia;  // rows there before
    const char* codigo;
    Rows vendedores;
    Rows tipos;
};
// Lets the framework print a case by its name in failure output.
void PrintTo(const VendedorCase& c, std::ostream* os) { *os << c.name; }

class VerificaComissionadoCase : public ComissionadoTest, public ::testing::WithParamInterface<VendedorCase> {};

TEST_P(VerificaComissionadoCase, CopiesTheSalespersonWithItsTypeWhenMissing) {
    const VendedorCase& c = GetParam();
    if (*c.contingencia) run(contingencia, c.contingencia);
    // The expected rows show EMPRESA rewritten from the source company 001 to this destination
    // company.
    SisEmpresaDestino = "005";
    EXPECT_TRUE(VerificaComissionado(ctx, "001", c.codigo, false).ok());
    EXPECT_EQ(vendedores(), c.vendedores);
    EXPECT_EQ(tipos(), c.tipos);
    // No case shows a box, not even the unknown code 099: a missing source row is not an error.
    EXPECT_TRUE(dialogs.messages().empty());
}

// Traced: with an empty contingency, 007 arrives as 005/007 with ID_USUARIO NULL and brings type 3
// along; an existing type 3 ('Outro') is kept as it is; an existing 005/007 ('Local') is left
// alone and no type is copied; 008, which has no type, and 099 copy nothing.
const VendedorCase kVendedores[] = {
    {"TypeMissingToo", "", "007",
     {{"005", "007", "João D'Ávila", "NULL", "3", "obs:joao@x.com", "4"}},
     {{"3", "Vendedor externo", "ana", "E"}}},
    {"TypeAlreadyThere", "INSERT INTO DBA.TBESTTIPOCOMISSIONADO (CODIGO, DESCRICAO) VALUES (3, 'Outro')", "007",
     {{"005", "007", "João D'Ávila", "NULL", "3", "obs:joao@x.com", "4"}},
     {{"3", "Outro", "NULL", "NULL"}}},
    {"AlreadyPresent",
     "INSERT INTO DBA.TBESTCOMISSIONADO (EMPRESA, CODIGO, NOME) VALUES ('005', '007', 'Local')", "007",
     {{"005", "007", "Local", "NULL", "NULL", "NULL", "NULL"}}, {}},
    {"WithoutTypeNotSelected", "", "008", {}, {}},
    {"UnknownCode", "", "099", {}, {}},
};
INSTANTIATE_TEST_SUITE_P(Comissionado, VerificaComissionadoCase, ::testing::ValuesIn(kVendedores),
                         [](const auto& i) { return std::string(i.param.name); });

// Dropping CPF_CNPJ makes the write fail; neither the salesperson nor its type remains, so both go
// in one batch that fails as a whole, and exactly one box reports it.
TEST_F(ComissionadoTest, FailingBatchShowsOneBoxAndWritesNeitherRow) {
    run(contingencia, "ALTER TABLE DBA.TBESTCOMISSIONADO DROP CPF_CNPJ");
    EXPECT_FALSE(VerificaComissionado(ctx, "001", "007", false).ok());
    EXPECT_EQ(vendedores(), Rows{});
    EXPECT_EQ(tipos(), Rows{});
    const auto m = dialogs.messages();
    ASSERT_EQ(m.size(), 1u);
    // rfind at position 0 returning 0 is a prefix test: the error text follows the fixed lead.
    EXPECT_EQ(m[0].text.rfind("O Seguinte Erro ao tentar salvar comissionado : ", 0), 0u) << m[0].text;
    EXPECT_EQ(m[0].caption, "Validação");
}

// The scripted answer "7" is padded to the three-digit code "007" before the copy.
TEST_F(ComissionadoTest, HandlerAsksForTheCodeAndPadsIt) {
    dialogs.answerText("7");
    CadastraComissionadoNovo1Click(ctx, "001");
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].caption, "Novo Comissionado");
    EXPECT_EQ(dialogs.records()[0].text, "Informe o Comissionado");
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO FROM TBESTCOMISSIONADO"), (Rows{{"007"}}));
}

// Text that is no number reaches the handler's own error box, with a different lead from the batch
// failure above.
TEST_F(ComissionadoTest, HandlerWithTextThatIsNoNumberShowsTheError) {
    dialogs.answerText("abc");
    CadastraComissionadoNovo1Click(ctx, "001");
    const auto m = dialogs.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text.rfind("O seguinte erro ocorreu : ", 0), 0u) << m[0].text;
}

// ---- tax situations ----

class SituacaoTest : public CopiaFixture {};

// Official rows of company 001 are matched by code against destination 005: code 1 takes
// DESCRICAO, SIGLA (NULL included) and COD_ST but keeps USUARIO 'zé'; code 2 exists only
// officially and is not inserted; code 3 exists only locally and stays; company 002's code 1 is
// ignored.
TEST_F(SituacaoTest, TaxSituationsUpdatedButNeverInserted) {
    run(oficial, "INSERT INTO DBA.TBESTSITUACAO (EMPRESA, CODIGO, DESCRICAO, SIGLA, COD_ST, USUARIO) VALUES "
                 "('001', 1, 'Tributado', NULL, '000', 'ana'), ('001', 2, 'Isento', 'I', '040', 'ana'), "
                 "('002', 1, 'Outra empresa', 'O', '090', 'ana')");
    run(contingencia, "INSERT INTO DBA.TBESTSITUACAO (EMPRESA, CODIGO, DESCRICAO, SIGLA, COD_ST, USUARIO) VALUES "
                      "('005', 1, 'Velho', 'T', '010', 'zé'), ('005', 3, 'Só aqui', 'S', '020', 'zé')");
    SisEmpresaDestino = "005";
    AtualizaSituacaoTributaria(ctx);
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO, DESCRICAO, SIGLA, COD_ST, USUARIO FROM TBESTSITUACAO ORDER BY 2"),
              (Rows{{"005", "1", "Tributado", "NULL", "000", "zé"}, {"005", "3", "Só aqui", "S", "020", "zé"}}));
}

// ---- order probe ----

struct PedidoCase {
    const char* name;
    const char* digitado;
    bool existe;
};
void PrintTo(const PedidoCase& c, std::ostream* os) { *os << c.name; }

class PedidoProbe : public CopiaFixture, public ::testing::WithParamInterface<PedidoCase> {};

TEST_P(PedidoProbe, LooksTheOrderUpPaddedAndSaysSoWhenMissing) {
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO) VALUES ('001', '0000123')");
    const PedidoCase& c = GetParam();
    // The order is stored zero-padded to seven digits: "123" is padded to "0000123" and found,
    // "124" is not, and an empty entry is not found either, answering false with the box rather
    // than throwing.
    EXPECT_EQ(PedidoExisteContigencia(ctx, c.digitado), c.existe);
    const auto m = dialogs.messages();
    ASSERT_EQ(m.size(), c.existe ? 0u : 1u);
    if (!c.existe) {
        EXPECT_EQ(m[0].text, "Pedido não encontrado no banco de dados contigencia!");
    }
}

const PedidoCase kPedidos[] = {
    {"Padded", "123", true}, {"AlreadyPadded", "0000123", true}, {"Missing", "124", false}, {"Empty", "", false}};
INSTANTIATE_TEST_SUITE_P(Pedido, PedidoProbe, ::testing::ValuesIn(kPedidos),
                         [](const auto& i) { return std::string(i.param.name); });

// Unlike the empty entry, "12a" fails conversion: one box is shown and then the exception leaves
// the call.
TEST_F(SituacaoTest, OrderProbeWithTextThatIsNoNumberShowsTheBoxThenThrows) {
    EXPECT_ANY_THROW(PedidoExisteContigencia(ctx, "12a"));
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

}  // namespace
}  // namespace talvex::transfer
