// The six period copies as a table of steps of the movement run calls them, over the generator's
// data: for a destination company other than the source every row arrives under the destination's
// code and a rerun adds nothing; a run killed at any moment and run again leaves the destination as
// one run does.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "forms/copiador/Passos.h"
#include "forms/execucao/PeriodoFixture.h"

namespace talvex::transfer::testing {
namespace {

const char* const kTabelas[] = {"TBVENPEDIDO",    "TBVENITENSPEDIDO", "TBVENPEDIDO_PARCELAS", "TBRECORIGEM",
                                "TBRECDOCUMENTO", "TBRECBAIXA",       "TBRECPREDATADO",       "TBUNIMOV_ALMOX",
                                "TBVENMOVIMENTO", "TBVENFECHAMENTO",  "TBCXALANCTO",          "TBESTENTRADA",
                                "TBESTITENSENTRADA"};

class PeriodoCaixaRun : public PeriodoFixture {
protected:
    void SetUp() override {
        PeriodoFixture::SetUp();
        gera("60");
        if (IsSkipped()) return;
        // Entries copied earlier, some cancelled since.
        test::runScriptText(contingencia.connection(),
                            test::geraDados(dir, "--rows 60 --companies 1 --today 2024-03-20 --tables "
                                                 "TBESTENTRADA,TBESTITENSENTRADA"));
    }

    // The movement run's steps of cancellations, cheques, register and cash movements and receivables.
    static std::vector<copiador::Passo> passosDoCaixa() {
        return {{.nome = "Entradas Canc.", .copia = passos::EntradasCanceladas},
                {.nome = "Vendas N.F. Canc.", .copia = passos::VendasCanceladas},
                {.nome = "Baixas Cheque", .copia = passos::BaixasCheque},
                {.nome = "Mov.Registradora", .copia = passos::MovRegistradora},
                {.nome = "Mov.Caixa", .copia = passos::MovCaixa},
                {.nome = "Mov.Rec", .copia = passos::MovRec}};
    }
    copiador::ResultadoPassos executa() { return copiador::ExecutaPassos(ctx, passosDoCaixa(), "Movimento"); }

    // Every row of the tables the steps write, in a fixed order.
    std::map<std::string, Rows> destino() {
        std::map<std::string, Rows> d;
        for (const char* t : kTabelas) {
            Rows r = rows(contingencia, std::string("SELECT * FROM DBA.") + t);
            std::sort(r.begin(), r.end());
            d[t] = std::move(r);
        }
        return d;
    }
    std::map<std::string, long long> contagens() {
        std::map<std::string, long long> c;
        for (const char* t : kTabelas) c[t] = linhas(contingencia, t);
        return c;
    }
};

TEST_F(PeriodoCaixaRun, ADestinationCompanyGetsEveryRowUnderItsOwnCode) {
    SisEmpresaDestino = "002";
    const copiador::ResultadoPassos r = executa();
    ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
    ASSERT_EQ(r.passos.size(), 6u);
    for (const auto& [nome, passo] : r.passos) EXPECT_GT(passo.lidos, 0) << nome;
    confereMovimentos();
    confereCaixa();
    confereReceber();
    // Read from the source company, written for the destination: nothing under the source's code
    // but the entries copied before.
    for (const char* t : kTabelas) {
        const bool copiadaAntes = std::string(t) == "TBESTENTRADA" || std::string(t) == "TBESTITENSENTRADA";
        EXPECT_EQ(copiadaAntes ? 0 : linhas(contingencia, t, "X.EMPRESA = '001'"), 0) << t;
    }
    EXPECT_GT(linhas(contingencia, "TBVENPEDIDO", "X.EMPRESA = '002' AND X.STATUS = 'C'"), 0);

    const auto antes = contagens();
    const copiador::ResultadoPassos de_novo = executa();
    EXPECT_TRUE(de_novo.total.ok()) << de_novo.total.primeiroErro;
    EXPECT_EQ(de_novo.total.copiados, 0);
    EXPECT_EQ(contagens(), antes);
    EXPECT_EQ(fireTriggers(), "ON");
}

// The child runs the steps and dies without any clean-up at a row of each step; run again, the
// destination is what one whole run leaves.
TEST_F(PeriodoCaixaRun, AKilledRunRunAgainLeavesTheDestinationAsOneRunDoes) {
    const auto arquivo = dir / "data" / "CONTINGENCIA.db";
    const auto inicial = dir / "CONTINGENCIA.inicial";
    auto troca = [&](const std::filesystem::path& de, const std::filesystem::path& para) {
        oficial.Close();
        contingencia.Close();
        for (const char* sufixo : {"-wal", "-shm"}) std::filesystem::remove(para.string() + sufixo);
        std::filesystem::copy_file(de, para, std::filesystem::copy_options::overwrite_existing);
        abre(oficial, "OFICIAL");
        abre(contingencia, "CONTINGENCIA");
    };
    troca(arquivo, inicial);
    pumps = 0;
    ASSERT_TRUE(executa().total.ok());
    const int total = pumps;
    const auto umaVez = destino();
    ASSERT_GT(total, 20);

    for (const int morte : {1, total / 5, total / 2, total * 4 / 5, total - 1}) {
        SCOPED_TRACE(morte);
        troca(inicial, arquivo);
        ASSERT_TRUE(morreNoBombeamento(morte, [&] { executa(); }));
        const copiador::ResultadoPassos r = executa();
        EXPECT_TRUE(r.total.ok()) << r.total.primeiroErro;
        EXPECT_EQ(destino(), umaVez);
        EXPECT_EQ(fireTriggers(), "ON");
    }
}

}  // namespace
}  // namespace talvex::transfer::testing
