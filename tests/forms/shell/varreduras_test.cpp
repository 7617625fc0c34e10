// The registers run with every copy ticked (general registers with their updates, customers and their
// rule links, products, prices, supplier links, stock entries and write-offs) on the generator's data
// at two sizes. No statement of either database may spend steps scanning whole tables or filling
// automatic indexes that grow faster than the rows: that is a probe or a join without an index, run
// once per row over a table that grows with the rows.
#include <map>
#include <sstream>

#include "ShellFixture.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "support/DadosGerados.h"

namespace talvex::testing {
namespace {

using Varreduras = std::map<std::string, db::EmbeddedConnection::Scans>;

constexpr int kMenor = 25, kMaior = 100;

class VarredurasTest : public ShellFixture {
protected:
    // Both databases made again with `linhas` rows per table, the run made with the scans watched.
    std::pair<Varreduras, Varreduras> roda(int linhas) {
        app_.reset();
        for (const char* banco : {"OFICIAL", "CONTINGENCIA"})
            for (const char* sufixo : {".db", ".db-wal", ".db-shm"}) fs::remove(home_ / "data" / (std::string(banco) + sufixo));
        const std::string args = "--rows " + std::to_string(linhas) + " --companies 2 --today 2024-03-10";
        CriaBanco(home_ / "data" / "OFICIAL.db", "");
        CriaBanco(home_ / "data" / "CONTINGENCIA.db", "");
        test::runScriptText(*db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA"), test::geraDados(home_, args));
        test::runScriptText(*db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA"),
                            test::geraDados(home_, args + " --tables TBGEREMPRESA,TBGERCIDADE"));
        TFPRIN& f = Abre();
        f.FazConecaoBD();
        auto& oficial = dynamic_cast<db::EmbeddedConnection&>(f.DatabaseBDQuorvel.connection());
        auto& contingencia = dynamic_cast<db::EmbeddedConnection&>(f.DatabaseContingencia.connection());
        oficial.watchScans(true);
        contingencia.watchScans(true);
        for (vcl::CheckBox* c : {&f.CheckBoxRepGerais, &f.CheckBoxAtualizaCadGerais, &f.CheckBoxRepCliente,
                                 &f.CheckBoxCliAtualizar, &f.CheckBoxRepRegraCli, &f.CheckBoxRepProduto, &f.CheckBoxProdAtualizar,
                                 &f.CheckBoxRepPrecos, &f.CheckBoxAtualizarPrecos, &f.CheckBoxReplicaForProd, &f.CheckBoxRepMovEnt,
                                 &f.CheckBoxBaixaValor})
            c->setChecked(true);
        for (vcl::Edit* e : {&f.EditDtInicioEnt, &f.EditDtInicioBaixa}) e->setText("01/01/2000");
        for (vcl::Edit* e : {&f.EditDtFinalEnt, &f.EditDtFinalBaixa}) e->setText("10/03/2024");
        f.BitBtnRepCad.click();
        EXPECT_TRUE(f.UltimaReplicacao.ok()) << f.UltimaReplicacao.primeiroErro;
        EXPECT_GT(std::stoll(db::testing::scalar(f.DatabaseContingencia.connection(), "SELECT COUNT(*) FROM DBA.TBESTPRODUTO")),
                  linhas / 2);
        return {oficial.scans(), contingencia.scans()};
    }
};

TEST_F(VarredurasTest, NoStatementScansMoreThanItsRowsGrow) {
    if (!test::geradorCompilado()) GTEST_SKIP() << "talvexgen não compilado";
    Hoje(2024, 3, 10);
    const auto [oficialMenor, contingenciaMenor] = roda(kMenor);
    const auto [oficialMaior, contingenciaMaior] = roda(kMaior);
    constexpr double kLinear = static_cast<double>(kMaior) / kMenor;
    std::ostringstream crescem;
    for (const auto& [nome, menor, maior] : {std::tuple{"oficial", &oficialMenor, &oficialMaior},
                                             std::tuple{"contingência", &contingenciaMenor, &contingenciaMaior}}) {
        ASSERT_FALSE(maior->empty());
        for (const auto& [sql, n] : *maior) {
            const long long passos = n.fullScanSteps + n.autoIndexRows;
            const auto antes = menor->find(sql);
            const long long passosAntes = antes == menor->end() ? 0 : antes->second.fullScanSteps + antes->second.autoIndexRows;
            // Linear growth with a margin, and a floor for the small tables scanned as a whole.
            if (passos > 2000 && static_cast<double>(passos) > 2 * kLinear * static_cast<double>(passosAntes))
                crescem << nome << ": " << passosAntes << " -> " << passos << " passos (" << n.executions
                        << " execuções, índices automáticos " << n.autoIndexRows << "): " << sql << "\n";
        }
    }
    EXPECT_TRUE(crescem.str().empty()) << crescem.str();
}

}  // namespace
}  // namespace talvex::testing
