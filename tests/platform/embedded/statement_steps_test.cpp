// The counts a watched connection keeps per statement: a probe on the whole key spends the same
// steps at every size of its table, one on the key's first column alone reads the whole range of
// that value, which the full-scan counter does not see and the steps do.
#include "platform/embedded/EmbeddedTestSupport.h"

namespace talvex::db::testing {
namespace {

class PassosPorComando : public EmbeddedTest {
protected:
    // Steps per execution of the keyed probe and of the range probe, each run twice, with `linhas`
    // rows of company '001' in the table.
    std::pair<double, double> passos(int linhas) {
        run("DELETE FROM T");
        for (int i = 0; i < linhas; ++i) run("INSERT INTO T (EMPRESA, CODIGO, NOME) VALUES ('001', " + std::to_string(i) + ", 'n')");
        reconnect();  // counts from nothing
        conn_->watchScans(true);
        for (int vez = 0; vez < 2; ++vez) {
            one("SELECT NULL FROM T WHERE EMPRESA = '001' AND CODIGO = 3");
            one("SELECT NULL FROM T WHERE EMPRESA = '001' AND NOME = 'x'");
        }
        conn_->watchScans(false);
        double chave = 0, faixa = 0;
        for (const auto& [sql, n] : conn_->scans()) {
            EXPECT_EQ(n.fullScanSteps, 0) << sql;
            (sql.find("CODIGO") != std::string::npos ? chave : faixa) = static_cast<double>(n.vmSteps) / static_cast<double>(n.executions);
        }
        return {chave, faixa};
    }
};

TEST_F(PassosPorComando, AKeyedProbeKeepsItsStepsARangeReadGrowsWithTheRows) {
    run("CREATE TABLE T (EMPRESA CHAR(3) NOT NULL, CODIGO INTEGER NOT NULL, NOME VARCHAR(10), PRIMARY KEY (EMPRESA, CODIGO))");
    const auto [chave10, faixa10] = passos(10);
    const auto [chave100, faixa100] = passos(100);
    EXPECT_GT(chave10, 0);
    EXPECT_EQ(chave100, chave10);
    EXPECT_GT(faixa100, 5 * faixa10);
}

}  // namespace
}  // namespace talvex::db::testing
