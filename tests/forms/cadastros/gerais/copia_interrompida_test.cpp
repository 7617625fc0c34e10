// A copy while another process holds the contingency database's write lock, and a copy killed
// part way: run again, the destination equals the source with every row once.

#include <chrono>
#include <future>
#include <thread>

#include "forms/cadastros/gerais/CadastrosGerais.h"
#include "forms/copiador/CopiaFixture.h"

namespace talvex::replication {
namespace {

using transfer::testing::CopiaFixture;
using transfer::testing::Rows;
using namespace std::chrono_literals;

constexpr int kLinhas = 2500;

class CopiaInterrompida : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        for (db::Database* d : {&oficial, &contingencia})
            run(*d, "CREATE TABLE DBA.TBMUITAS (EMPRESA CHAR(3) NOT NULL, CODIGO INTEGER NOT NULL, "
                    "DESCRICAO VARCHAR(40), PRIMARY KEY (EMPRESA, CODIGO))");
        run(oficial, "BEGIN DECLARE @i INTEGER; SET @i = 1; WHILE @i <= " + std::to_string(kLinhas) +
                         " BEGIN INSERT INTO DBA.TBMUITAS VALUES ('001', @i, 'linha ' || @i); SET @i = @i + 1 END END");
    }
    void mesmasLinhas() {
        const std::string sql = "SELECT EMPRESA, CODIGO, DESCRICAO FROM DBA.TBMUITAS ORDER BY 2";
        EXPECT_EQ(rows(contingencia, sql), rows(oficial, sql));
    }
};

TEST_F(CopiaInterrompida, AnotherProcessHoldingTheWriteLockMakesTheCopyWait) {
    std::promise<void> pronto;
    auto comecou = pronto.get_future();
    auto outro = std::async(std::launch::async, [this, p = std::move(pronto)]() mutable {
        auto c = db::openEmbedded(dir / "data" / "CONTINGENCIA.db", "DBA");
        c->begin();
        c->execute("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'outro')");
        p.set_value();
        std::this_thread::sleep_for(2000ms);
        c->commit();
    });
    comecou.wait();
    const ResultadoCopia r = GeraCadastros(ctx, "TBMUITAS", "", "", false, "");
    outro.get();
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, kLinhas);
    mesmasLinhas();
}

// The child copies and dies without any clean-up, as a killed process would, at points before,
// inside and after a group commit.
TEST_F(CopiaInterrompida, KilledCopyRunAgainLeavesEveryRowOnce) {
    for (int morte : {1, 700, 1000, 1001, 2400}) {
        SCOPED_TRACE(morte);
        ASSERT_TRUE(morreNoBombeamento(morte, [&] { GeraCadastros(ctx, "TBMUITAS", "", "", false, ""); }));
        EXPECT_LT(std::stoi(one(contingencia, "SELECT COUNT(*) FROM DBA.TBMUITAS")), kLinhas);
        const ResultadoCopia r = GeraCadastros(ctx, "TBMUITAS", "", "", false, "");
        EXPECT_TRUE(r.ok()) << r.primeiroErro;
        EXPECT_EQ(r.copiados + r.ignorados, kLinhas);
        mesmasLinhas();
        EXPECT_EQ(fireTriggers(), "ON");
        run(contingencia, "DELETE FROM DBA.TBMUITAS");
    }
}

}  // namespace
}  // namespace talvex::replication
