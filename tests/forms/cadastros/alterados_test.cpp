// New and changed customers, their rule links and products handed to the single-record copies, and
// the description-prefix filter on each of its five selections.
#include <cerrno>
#include <cstring>
#include <fstream>

#include "forms/cadastros/Alterados.h"
#include "forms/cadastros/gerais/ReplicaCadastrosGerais.h"
#include "AlteradosFixture.h"
#include "forms/cadastros/FiltroSigla.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {
namespace {

using testing::kData;
using transfer::testing::Rows;

// Seeds the official database so that each row sits on one side of kData (2024/03/10). Customers
// 000001 to 000005 and products A to E each match one selection rule or miss all of them, so every
// count in the tests can be traced to specific rows.
class AlteradosTest : public testing::AlteradosFixture {
protected:
    void SetUp() override {
        // The base setup runs before any row is written here.
        AlteradosFixture::SetUp();
        // Customers: 1 registered long ago, 2 registered recently, 3 changed recently, 4 with a
        // recent credit authorization, 5 of another company.
        for (const char* c : {"000001", "000002", "000003", "000004", "000005"})
            run(oficial, std::string("INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, DATA_CADASTRO) VALUES ('") + c +
                             "', 'Cliente " + c + "', '2020/01/01')");
        // Registration on the day itself counts, because the selection compares with >=. This
        // moves 000002 in while every other customer keeps its 2020 date.
        run(oficial, "UPDATE DBA.TBUNICLIFORDADOS SET DATA_CADASTRO = '2024/03/10' WHERE CODIGO = '000002'");
        // 000003 is the only company-001 customer changed after the date. 000005 has a recent
        // change but belongs to company 002, so the EMPRESA = '001' condition keeps it out of
        // every run. The NULL change dates leave 000002 and 000004 to qualify by other rules.
        run(oficial, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO, DATA_ALTERACAO) VALUES ('001', '000001', '2020/01/01'), "
                     "('001', '000002', NULL), ('001', '000003', '2024/03/11 10:00'), ('001', '000004', NULL), "
                     "('002', '000005', '2024/03/11')");
        // 000004 qualifies only through this authorization on 2024/03/12. The 2020 authorization
        // of 000001 keeps that customer out.
        run(oficial, "INSERT INTO DBA.TBUNICLIFORCREDITO (EMPRESA, CODIGO, DATA_AUTORIZACAO) VALUES "
                     "('001', '000004', '2024/03/12'), ('001', '000001', '2020/01/01')");
        // Products: A active, B inactive, C changed recently, D registered recently.
        run(oficial, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS, DATA_CADASTRO) VALUES "
                     "('001', '0000000A', 'AB tomada', 'A', '2020/01/01'), ('001', '0000000B', 'Inativo', 'E', '2024/03/10'), "
                     "('001', '0000000C', 'Caixa AB', 'A', '2020/01/01'), ('001', '0000000D', 'Novo', 'A', '2024/03/10'), "
                     "('002', '0000000E', 'Outra', 'A', '2024/03/10')");
        // Product C's history row falls after the date, so it counts as changed. Product A's
        // history row is from 2020, so A does not.
        run(oficial, "INSERT INTO DBA.TBESTPRODUTOdadosant (EMPRESA, CODIGO_INT, DATAHORA) VALUES "
                     "('001', '0000000C', '2024/03/11 09:00'), ('001', '0000000A', '2020/02/01 09:00')");
    }
    // Reads rows from the contingency database, where the copies land.
    Rows contingenciaDe(const std::string& sql) { return rows(contingencia, sql); }
};

// With the date set, three customers qualify: 000002 by registration, 000003 by change and 000004
// by authorization. Each is counted once because the credit rule is an EXISTS and not a join.
TEST_F(AlteradosTest, CustomersRegisteredChangedOrAuthorizedSinceTheDateEachOnce) {
    ajustes.RepCliente = true;
    ajustes.CliAtualizar = true;
    ajustes.DataVerCli = kData;
    const copiador::ResultadoCopia r = ReplicaClientes(ctx);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.lidos, 3);
    EXPECT_EQ(contingenciaDe("SELECT CODIGO FROM TBUNICLIFORDADOS ORDER BY 1"), (Rows{{"000002"}, {"000003"}, {"000004"}}));
    // The customers' step ends with this caption without a final period. The products' step ends
    // with one that has it.
    EXPECT_EQ(LabelInfoCad.caption(), "Replicado com SUCESSO");
    // The selection text must match exactly, including the \r\n line ends and the date written as
    // 'yyyy/mm/dd'.
    EXPECT_EQ(QueryTrabalho.SQL().Text(),
              "SELECT TBUNICLIFORDADOS.CODIGO FROM dba.TBUNICLIFORDADOS JOIN dba.TBUNICLIFOR ON TBUNICLIFORDADOS.CODIGO = "
              "TBUNICLIFOR.CODIGO \r\nWHERE TBUNICLIFOR.EMPRESA = '001'  \r\nAND (\r\n (TBUNICLIFORDADOS.DATA_CADASTRO >= "
              "'2024/03/10') \r\nor \r\n ( (TBUNICLIFOR.DATA_ALTERACAO >= '2024/03/10') or  \r\n  exists (select null from "
              "dba.tbunicliforcredito where tbunicliforcredito.codigo = tbuniclifor.codigo and tbunicliforcredito.empresa = "
              "tbuniclifor.empresa and date(DATA_AUTORIZACAO) >= '2024/03/10') \r\n ) \r\n)\r\n");
}

// With no date set, every customer of company 001 is selected (000001 to 000004). Every product of
// 001 whose STATUS is not 'E' is selected too: A, C and D.
TEST_F(AlteradosTest, EmptyDatesSelectEveryCustomerAndProductOfTheCompany) {
    ajustes.RepCliente = true;
    ajustes.RepProduto = true;
    ajustes.ProdAtualizar = true;
    EXPECT_EQ(ReplicaClientes(ctx).lidos, 4);
    EXPECT_EQ(ReplicaProdutos(ctx).lidos, 3);  // the inactive one left out
    EXPECT_EQ(contingenciaDe("SELECT CODIGO_INT FROM TBESTPRODUTO ORDER BY 1"), (Rows{{"0000000A"}, {"0000000C"}, {"0000000D"}}));
    EXPECT_EQ(LabelInfoCad.caption(), "Replicado com SUCESSO.");
    // When inactive products are no longer ignored, B (STATUS 'E') joins A, C and D, giving 4.
    ajustes.IgnorarProdutosInativos = false;
    EXPECT_EQ(ReplicaProdutos(ctx).lidos, 4);
}

// Only "Atualizar Registros?" with a date: every product, the changed ones a second time, and the
// bar's maximum the sum of both counts.
TEST_F(AlteradosTest, ChangedProductsComeASecondTime) {
    ajustes.ProdAtualizar = true;
    ajustes.RepProduto = true;
    ajustes.DataVerProd = kData;
    int maximo = 0;
    // The hook records the bar's maximum whenever it is invoked during the copy.
    aoBombear = [&] { maximo = ProgressBarRepCad.max(); };
    // RepProduto is set back to false before the call, so only the update path runs. That gives A,
    // C and D, plus C again from the changed-since part: 4 read, and a maximum of 4.
    ajustes.RepProduto = false;
    const copiador::ResultadoCopia r = ReplicaProdutos(ctx);
    EXPECT_EQ(r.lidos, 4);
    EXPECT_EQ(maximo, 4);
    // UNION ALL keeps duplicates, which is why C is counted twice.
    EXPECT_EQ(QueryTrabalho.SQL().Text(),
              "SELECT CODIGO_INT FROM dba.TBESTPRODUTO \r\nWHERE EMPRESA = '001' AND STATUS <> 'E' \r\nUNION ALL \r\n"
              "SELECT CODIGO_INT FROM dba.TBESTPRODUTO \r\nWHERE EMPRESA = '001' and status <> 'E' AND EXISTS \r\n"
              "(SELECT NULL FROM dba.TBESTPRODUTOdadosant \r\nWHERE TBESTPRODUTOdadosant.EMPRESA = TBESTPRODUTO.EMPRESA AND "
              "\r\nTBESTPRODUTOdadosant.CODIGO_INT = TBESTPRODUTO.CODIGO_INT AND \r\nDATE(TBESTPRODUTOdadosant.DATAHORA) >= "
              "'2024/03/10') \r\n");
    // Reprocessing without "Replicar Produtos Novos?": nothing new goes in, the update path has nothing.
    EXPECT_EQ(contingenciaDe("SELECT COUNT(*) FROM TBESTPRODUTO"), (Rows{{"0"}}));
    // With new products on and the date set, the selection is D (registered on the day) and C
    // (changed since). B also has the day's date but is inactive.
    ajustes.RepProduto = true;
    EXPECT_EQ(ReplicaProdutos(ctx).lidos, 2);  // D registered since, C changed since
}

// Rule 7 exists in both databases. Only the active link of 000003 is selected; the link of 000001
// has STATUS 'I'. Customer 000003 is missing in the contingency database, so it is copied before
// its link is written.
TEST_F(AlteradosTest, ARuleLinkWhoseCustomerIsMissingIsWrittenAfterTheCustomer) {
    ajustes.RepCliente = true;
    run(oficial, "INSERT INTO DBA.TBVENREGRACOMERCIAL (CODIGO, DESCRICAO) VALUES (7, 'Atacado')");
    run(contingencia, "INSERT INTO DBA.TBVENREGRACOMERCIAL (CODIGO, DESCRICAO) VALUES (7, 'Atacado')");
    run(oficial, "INSERT INTO DBA.tbunicliforregracomercial (CLIENTE, ID_REGRACOMERCIAL, STATUS) VALUES "
                 "('000003', 7, 'A'), ('000001', 7, 'I')");
    const copiador::ResultadoCopia r = ReplicaRegraClientes(ctx);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(contingenciaDe("SELECT CLIENTE, ID_REGRACOMERCIAL, USUARIO, STATUS FROM tbunicliforregracomercial"),
              (Rows{{"000003", "7", "AUTOR", "A"}}));
    EXPECT_EQ(contingenciaDe("SELECT CODIGO FROM TBUNICLIFORDADOS"), (Rows{{"000003"}}));
    // The key joins reach TBUNICLIFOR, so the unqualified empresa filter applies to the company
    // rows.
    EXPECT_EQ(QueryTrabalho.SQL().Text(),
              "select tbunicliforregracomercial.* from dba.tbunicliforregracomercial \r\nkey join dba.tbuniclifordados \r\n"
              "key join dba.tbuniclifor \r\nwhere empresa = '001' AND tbunicliforregracomercial.STATUS = 'A' \r\n");
}

TEST_F(AlteradosTest, ARuleLinkThatCannotBeWrittenIsLogged) {
    run(oficial, "INSERT INTO DBA.TBVENREGRACOMERCIAL (CODIGO, DESCRICAO) VALUES (7, 'Atacado')");
    run(oficial, "INSERT INTO DBA.tbunicliforregracomercial (CLIENTE, ID_REGRACOMERCIAL, STATUS) VALUES ('000003', 7, 'A')");
    ajustes.RepCliente = true;
    // With the link table gone from the contingency database, both the customer copy and the link
    // insert fail.
    run(contingencia, "DROP TABLE DBA.tbunicliforregracomercial");
    const copiador::ResultadoCopia r = ReplicaRegraClientes(ctx);
    EXPECT_EQ(r.falhas, 2);  // the customer copy, which reads the links too, and the link itself
    ASSERT_FALSE(log().empty());
    // The log line starts with the step, the table and the link's key, followed by the error text.
    EXPECT_EQ(log().back().rfind("Regra do Cliente - tbunicliforregracomercial (CLIENTE = '000003', ID_REGRACOMERCIAL = 7): ", 0), 0u)
        << log().back();
    EXPECT_EQ(LabelInfoCad.caption(), kLegendaFalhas);
}

// Sqls cannot be written (a file in its place): one warning for the run, and every customer is
// copied all the same.
TEST_F(AlteradosTest, EveryCustomerIsCopiedWhenSqlsCannotBeWritten) {
    // A plain file at DirSql makes every path under it fail with ENOTDIR. The trace files cannot
    // be written, but the copy itself still proceeds.
    std::ofstream(DirSql) << "não é uma pasta";
    ajustes.RepCliente = true;
    const copiador::ResultadoCopia r = ReplicaClientes(ctx);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    // No date is set, so all four company-001 customers are copied.
    EXPECT_EQ(r.copiados, 4);
    EXPECT_EQ(conta(contingencia, "TBUNICLIFORDADOS"), 4);
    // Only one warning appears, even though four customers were copied without a trace.
    EXPECT_EQ(log(), std::vector<std::string>{"Aviso - Sqls: Não foi possível gravar o arquivo " + DirSql +
                                              "/VexFCLogCliente.txt: " + std::strerror(ENOTDIR) +
                                              "; a cópia continua sem guardar os textos em Sqls"});
}

// The count reads the same rows: the selection's failure is the step's one line.
TEST_F(AlteradosTest, ASelectionThatFailsSaysSo) {
    // Without the history table, the changed-since part of the UNION fails. The whole selection
    // reports one failure and no product is copied.
    run(oficial, "DROP TABLE DBA.TBESTPRODUTOdadosant");
    ajustes.ProdAtualizar = true;
    ajustes.DataVerProd = kData;
    const copiador::ResultadoCopia r = ReplicaProdutos(ctx);
    EXPECT_EQ(r.falhas, 1);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("Produto - seleção: ", 0), 0u) << log()[0];
    EXPECT_EQ(LabelInfoCad.caption(), kLegendaFalhas);
}

// The prefix filter applies to both parts of the products' selection: the new products and the
// changed ones. Of each part one product starts with the prefix and one does not.
TEST_F(AlteradosTest, ThePrefixFilterAppliesToNewAndChangedProducts) {
    // F is an old product with a recent change whose description starts with AB. G is new and
    // starts with AB. Against them, C carries AB elsewhere and D lacks it.
    run(oficial, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS, DATA_CADASTRO) VALUES "
                 "('001', '0000000F', 'AB mudou', 'A', '2020/01/01'), ('001', '0000000G', 'AB nova', 'A', '2024/03/10')");
    run(oficial, "INSERT INTO DBA.TBESTPRODUTOdadosant (EMPRESA, CODIGO_INT, DATAHORA) VALUES ('001', '0000000F', "
                 "'2024/03/11 09:00')");
    ajustes.RepProduto = ajustes.ProdAtualizar = true;
    ajustes.DataVerProd = kData;
    ajustes.SiglaProdutoREP = "AB";
    ajustes.QtdSiglaProdutoRep = 2;
    // Mode "1" keeps descriptions that do not start with the prefix, giving C and D. Mode "2"
    // keeps those that do, giving F and G. In both cases A (unchanged) and B (inactive) stay out,
    // so 2 rows are read.
    for (const auto& [modo, esperado] : {std::pair{"1", Rows{{"0000000C"}, {"0000000D"}}},
                                         std::pair{"2", Rows{{"0000000F"}, {"0000000G"}}}}) {
        SCOPED_TRACE(modo);
        // The contingency products are cleared before each mode, so each run inserts its two
        // products from nothing.
        run(contingencia, "DELETE FROM DBA.TBESTPRODUTO");
        ajustes.UsaSiglaProdutoRep = modo;
        const copiador::ResultadoCopia r = ReplicaProdutos(ctx);
        EXPECT_TRUE(r.ok()) << r.primeiroErro;
        EXPECT_EQ(r.lidos, 2);
        EXPECT_EQ(contingenciaDe("SELECT CODIGO_INT FROM TBESTPRODUTO ORDER BY 1"), esperado);
    }
}

// The count of 3 is longer than the two-letter prefix "AB".
TEST_F(AlteradosTest, AFilterThatCanNeverMatchIsReportedOnce) {
    ajustes.UsaSiglaProdutoRep = "2";
    ajustes.SiglaProdutoREP = "AB";
    ajustes.QtdSiglaProdutoRep = 3;
    ReplicaProdutos(ctx);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_NE(log()[0].find("não seleciona nenhum produto"), std::string::npos) << log()[0];
}

// ---- the prefix filter on each selection: a row of a product whose description starts with "AB"
// and one of a product that carries it elsewhere ----

struct SiglaCase {
    const char* name;
    const char* selecao;
    // Appends the prefix filter for one table's selection to the query text, using the given
    // settings.
    void (*membro)(db::Query&, const transfer::AjustesSigla&);
};
// Gives each parameter its name in test output.
void PrintTo(const SiglaCase& c, std::ostream* os) { *os << c.name; }
class Sigla : public AlteradosTest, public ::testing::WithParamInterface<SiglaCase> {};

// Each table gets one row for A ('AB tomada') and one for C ('Caixa AB'). Modes "N" and the
// unknown "X" leave both rows, giving 2. Modes "1" and "2" leave one each, giving 1.
TEST_P(Sigla, ThreeModes) {
    const SiglaCase& c = GetParam();
    run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO) VALUES ('001', 1, '0000000A', '00', '00'), ('001', 1, '0000000C', '00', '00')");
    run(oficial, "INSERT INTO DBA.TBESTFOR_PROD (EMPRESA, FORNECEDOR, PRODUTO) VALUES ('001', '000001', '0000000A'), "
                 "('001', '000001', '0000000C')");
    run(oficial, "INSERT INTO DBA.TBESTALMOX (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 1, 'Loja')");
    run(oficial, "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO) VALUES ('001', 1, '0000000A', '', ''), "
                 "('001', 1, '0000000C', '', '')");
    run(oficial, "INSERT INTO DBA.TBESTENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF) VALUES ('001', 'F1', '1', '1'), ('001', 'F1', '1', '2')");
    run(oficial, "INSERT INTO DBA.TBESTITENSENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, IDENTIFICADOR, PRODUTO) VALUES "
                 "('001', 'F1', '1', '1', 1, '0000000A'), ('001', 'F1', '1', '2', 1, '0000000C')");
    for (const auto& [modo, esperado] : {std::pair{"N", "2"}, std::pair{"1", "1"}, std::pair{"2", "1"}, std::pair{"X", "2"}}) {
        // The query is reset on every pass, so one mode's clause never stays in the next mode's
        // text.
        QueryTrabalho.Reset();
        QueryTrabalho.SQL().Add(c.selecao);
        // The filter clause is appended to the selection before the query is opened.
        c.membro(QueryTrabalho, {.UsaSiglaProdutoRep = modo, .SiglaProdutoREP = "AB", .QtdSiglaProdutoRep = 2});
        Parametros(QueryTrabalho.SQL());
        QueryTrabalho.Open();
        EXPECT_EQ(QueryTrabalho.Fields(0).AsString(), esperado) << modo;
        // Mode "1" keeps the product that carries the prefix elsewhere, "2" the one it starts.
        QueryTrabalho.Close();
    }
}

// Each selection counts only the rows of A and C in its table. The Produto selection names them by
// code because B, D and E share that table.
const SiglaCase kSiglas[] = {
    {"Produto", "SELECT COUNT(*) FROM dba.TBESTPRODUTO WHERE CODIGO_INT IN ('0000000A', '0000000C') ",
     transfer::AdicionaSiglaProdutoRep},
    {"Preco", "SELECT COUNT(*) FROM dba.TBESTITENSTABELAPRECO WHERE EMPRESA = '001' ", transfer::AdicionaSiglaPrecoRep},
    {"Entrada", "SELECT COUNT(*) FROM dba.TBESTENTRADA WHERE EMPRESA = '001' ", transfer::AdicionaSiglaEntradaRep},
    {"ForProd", "SELECT COUNT(*) FROM dba.TBESTFOR_PROD WHERE EMPRESA = '001' ", transfer::AdicionaSiglaForProdRep},
    {"Almox", "SELECT COUNT(*) FROM dba.TBESTPRODUTO_ALMOX WHERE EMPRESA = '001' ", transfer::AdicionaSiglaAlmoxRep},
};
// Each instance is named after its table.
INSTANTIATE_TEST_SUITE_P(Alterados, Sigla, ::testing::ValuesIn(kSiglas), [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace talvex::replication
