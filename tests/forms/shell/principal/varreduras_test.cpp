// The registers run with every copy ticked (general registers with their updates, customers and their
// rule links, products, prices, supplier links, stock entries and write-offs), and the movement run of
// a month with every step but the stock entries ticked, first and again, on the generator's data at
// two sizes. No statement of either database may spend steps scanning whole tables or filling
// automatic indexes that grow faster than the rows, nor, run once per row, spend more steps on each
// execution as the rows grow: that is a probe or a join without an index, or one that reads a whole
// range of its key (a company, a cash box) for one row, run once per row over a table that grows with
// the rows. With TALVEX_VARREDURAS set, every statement run more often at the larger size is listed
// with its growth of steps per execution.
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "forms/shell/ShellFixture.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "support/DadosGerados.h"

namespace talvex::testing {
namespace {

using Varreduras = std::map<std::string, db::EmbeddedConnection::Scans>;

// Statements known to grow, by the start of their translated text, each with its cause: its mend
// takes the entry away (an entry that no longer grows fails the test too).
// Statements known to grow with the rows, each with the cause that makes it grow; one that no
// longer grows fails the test too, so the list stays true. None today.
const std::vector<std::pair<std::string, std::string>> kConhecidas{};

const std::string* Conhecida(const std::string& sql) {
    for (const auto& conhecida : kConhecidas)
        if (sql.starts_with(conhecida.first)) return &conhecida.first;
    return nullptr;
}

// The statements of `maior` whose work grew faster than the rows from `menor` (`razao` times the
// rows), one line each.
std::string Crescem(const char* banco, const Varreduras& menor, const Varreduras& maior, double razao,
                    std::set<std::string>* conhecidas) {
    std::ostringstream crescem;
    const bool lista = std::getenv("TALVEX_VARREDURAS") != nullptr;
    for (const auto& [sql, n] : maior) {
        const auto antes = menor.find(sql);
        const db::EmbeddedConnection::Scans a = antes == menor.end() ? db::EmbeddedConnection::Scans{} : antes->second;
        // Whole-table scans: linear growth with a margin, and a floor for the small tables scanned as a whole.
        const long long passos = n.fullScanSteps + n.autoIndexRows, passosAntes = a.fullScanSteps + a.autoIndexRows;
        const bool varre = passos > 2000 && static_cast<double>(passos) > 2 * razao * static_cast<double>(passosAntes);
        // The steps of one execution, for a statement that runs more often with more rows: a quarter of
        // the rows' growth or more is a range read per row (a keyed probe stays within a fifth).
        const double porExecucao = static_cast<double>(n.vmSteps) / static_cast<double>(std::max(1LL, n.executions));
        const double porExecucaoAntes = static_cast<double>(a.vmSteps) / static_cast<double>(std::max(1LL, a.executions));
        const bool porLinha = a.executions > 0 && n.executions > a.executions;
        const bool cresce = porLinha && n.vmSteps > 20000 && porExecucao > (1 + (razao - 1) / 4) * porExecucaoAntes;
        if (lista && porLinha && porExecucaoAntes > 0)
            std::cout << banco << " " << porExecucao / porExecucaoAntes << " " << a.executions << "->" << n.executions
                      << " " << porExecucaoAntes << "->" << porExecucao << ": " << sql.substr(0, 300) << "\n";
        if (!varre && !cresce) continue;
        if (const std::string* c = Conhecida(sql)) {
            conhecidas->insert(*c);
            continue;
        }
        crescem << banco << ": " << a.executions << " -> " << n.executions << " execuções, passos por execução "
                << static_cast<long long>(porExecucaoAntes) << " -> " << static_cast<long long>(porExecucao) << ", de varredura "
                << passosAntes << " -> " << passos << " (índices automáticos " << n.autoIndexRows << "): " << sql << "\n";
    }
    return crescem.str();
}

class VarredurasTest : public ShellFixture {
protected:
    // Both databases made again from the generator's `args`, and the window opened on them with its
    // databases watched.
    TFPRIN& Prepara(const std::string& args) {
        app_.reset();
        for (const char* banco : {"OFICIAL", "CONTINGENCIA"})
            for (const char* sufixo : {".db", ".db-wal", ".db-shm"}) fs::remove(home_ / "data" / (std::string(banco) + sufixo));
        CriaBanco(home_ / "data" / "OFICIAL.db", "");
        CriaBanco(home_ / "data" / "CONTINGENCIA.db", "");
        test::runScriptText(*db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA"), test::geraDados(home_, args));
        test::runScriptText(*db::openEmbedded(home_ / "data" / "CONTINGENCIA.db", "DBA"),
                            test::geraDados(home_, args + " --tables TBGEREMPRESA,TBGERCIDADE"));
        TFPRIN& f = Abre();
        f.FazConecaoBD();
        oficial_ = &dynamic_cast<db::EmbeddedConnection&>(f.DatabaseBDQuorvel.connection());
        contingencia_ = &dynamic_cast<db::EmbeddedConnection&>(f.DatabaseContingencia.connection());
        oficial_->watchScans(true);
        contingencia_->watchScans(true);
        return f;
    }
    std::pair<Varreduras, Varreduras> Contagens() const { return {oficial_->scans(), contingencia_->scans()}; }

    // The registers run at `linhas` rows per table.
    std::pair<Varreduras, Varreduras> Cadastros(int linhas) {
        TFPRIN& f = Prepara("--rows " + std::to_string(linhas) + " --companies 2 --today 2024-03-10");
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
        return Contagens();
    }

    // The movement run of the generated month at `pedidos` orders, with the write-offs booked in the
    // cash box the cash book's receipts use, then again: each count the sum of both runs.
    std::pair<Varreduras, Varreduras> Movimentacao(int pedidos) {
        Config("[Inicial]\nCaixaFinanceiro=001\nHistoricoCaixa=RECEBIMENTO");
        TFPRIN& f = Prepara("--rows 20 --companies 1 --today 2024-03-20 --orders " + std::to_string(pedidos));
        f.XTEditEmpresa.setText("001");
        f.EditInicio.setText("20/02/2024");
        f.EditFim.setText("20/03/2024");
        // The entries need the natures of operation the registers run brings: the registers run's
        // own count covers them.
        f.CheckBoxEntradasNF.setChecked(false);
        for (vcl::CheckBox* c : {&f.CheckBoxEntradasNFCanc, &f.CheckBoxVendas, &f.CheckBoxVendasCanc, &f.CheckBoxCupom,
                                 &f.CheckBoxBaixas, &f.CheckBoxMovRegistradora, &f.CheckBoxMovCaixa, &f.CheckBoxMovRec,
                                 &f.CheckBoxDocFiscal, &f.CheckBoxDadosPAF, &f.CheckBoxMovNfeSAI, &f.CheckBoxVinculaReducao,
                                 &f.CheckBoxEstMensal})
            c->setChecked(true);
        f.SisEmpresaDestino = SisCodEmpresaDestino = "001";
        for (int vez = 0; vez < 2; ++vez) {
            f.BitBtnInicia.click();
            EXPECT_TRUE(f.UltimaMovimentacao.ok()) << f.UltimaMovimentacao.primeiroErro;
        }
        EXPECT_GT(std::stoll(db::testing::scalar(f.DatabaseContingencia.connection(), "SELECT COUNT(*) FROM DBA.TBVENPEDIDO")),
                  pedidos / 4);
        return Contagens();
    }

    db::EmbeddedConnection* oficial_ = nullptr;
    db::EmbeddedConnection* contingencia_ = nullptr;
};

// What grew in either database from the smaller run to the larger, less the known statements (those
// seen growing go to `conhecidas`).
std::string Crescimento(const std::pair<Varreduras, Varreduras>& menor, const std::pair<Varreduras, Varreduras>& maior,
                        double razao, std::set<std::string>& conhecidas) {
    EXPECT_FALSE(maior.first.empty());
    EXPECT_FALSE(maior.second.empty());
    return Crescem("oficial", menor.first, maior.first, razao, &conhecidas) +
           Crescem("contingência", menor.second, maior.second, razao, &conhecidas);
}

TEST_F(VarredurasTest, NoStatementOfTheRegistersRunGrowsFasterThanItsRows) {
    TALVEX_PRECISA_DE("talvexgen");
    Hoje(2024, 3, 10);
    constexpr int kMenor = 25, kMaior = 100;
    const auto menor = Cadastros(kMenor);
    const auto maior = Cadastros(kMaior);
    std::set<std::string> conhecidas;
    EXPECT_EQ(Crescimento(menor, maior, static_cast<double>(kMaior) / kMenor, conhecidas), "");
}

TEST_F(VarredurasTest, NoStatementOfTheMovementRunGrowsFasterThanItsOrders) {
    TALVEX_PRECISA_DE("talvexgen");
    Hoje(2024, 3, 20);
    constexpr int kMenor = 60, kMaior = 480;
    const auto menor = Movimentacao(kMenor);
    const auto maior = Movimentacao(kMaior);
    std::set<std::string> conhecidas;
    EXPECT_EQ(Crescimento(menor, maior, static_cast<double>(kMaior) / kMenor, conhecidas), "");
    for (const auto& [trecho, causa] : kConhecidas)
        EXPECT_TRUE(conhecidas.contains(trecho)) << "no longer grows (" << causa << "): take it out of kConhecidas: " << trecho;
}

}  // namespace
}  // namespace talvex::testing
