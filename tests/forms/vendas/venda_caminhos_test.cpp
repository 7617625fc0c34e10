// Sequences of the paths that write a sale, as a store runs them: the fiscal books, the movement
// run, single copies, the proposal dialog, a run with a failing order, an eliminated order copied
// again, kills, lost groups (CaminhosFixture.h says what each sequence must leave).
#include <filesystem>
#include <string>
#include <vector>

#include "CaminhosFixture.h"
#include "forms/vendas/manutencao/Manutencao.h"
#include "framework/SqlLiterals.h"
#include "support/DiscoCheio.h"

namespace talvex::transfer::testing {
namespace {

// The fiscal books write each exit's sale under a drawn number first; the movement run finds them
// there. A sale the contingency database made itself holds one of the official numbers: the
// official sale of that number goes under another one, and the contingency's own stays as it was.
TEST_F(CaminhosDaVenda, FiscalBooksThenTheMovementRun) {
    if (IsSkipped()) return;
    const std::string tomado = vendas().at(2);
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, DATA_VENDA, NOTA_FISCAL, PROPOSTA, STATUS, "
                      "TOTAL_PEDIDO) VALUES ('001', '" + tomado + "', 'XPTO01', '2024/01/02', '0000000', 'N', 'E', 12.34)");
    const ResultadoCopia f = fiscais();
    ASSERT_TRUE(f.ok()) << f.primeiroErro;
    ASSERT_GT(f.copiados, 0);
    // Orders under numbers no official order has.
    EXPECT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PEDIDO > '0000060'"), 0);
    const auto r = movimento();
    ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
    EXPECT_EQ(rows(contingencia, "SELECT PEDIDO, TOTAL_PEDIDO FROM DBA.TBVENPEDIDO WHERE CLIENTE = 'XPTO01'"),
              (Rows{{tomado, "12.34"}}));
    confere();
    EXPECT_TRUE(log().empty()) << log().front();
}

TEST_F(CaminhosDaVenda, TheMovementRunThenFiscalBooks) {
    if (IsSkipped()) return;
    ASSERT_TRUE(semFalha(movimento()));
    const ResultadoCopia f = fiscais();
    ASSERT_TRUE(f.ok()) << f.primeiroErro;
    // Each exit's sale found under its own number: no order drawn.
    EXPECT_EQ(one(contingencia, "SELECT ULTIMO FROM DBA.TBGERULTIMOCODIGO"), "0");
    confere();
    EXPECT_TRUE(log().empty()) << log().front();
}

// Single copies of every sale, as an earlier version wrote them (no stock movements of their items,
// no carrier, vehicle or service invoice): the movement run gives each what it lacks.
TEST_F(CaminhosDaVenda, SingleCopiesThenThePeriodCopy) {
    if (IsSkipped()) return;
    for (const std::string& p : vendas()) ASSERT_TRUE(copia(p, false).copia.ok()) << p;
    ASSERT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX"), 0);
    run(contingencia, "DELETE FROM DBA.TBUNIMOV_ALMOX");
    run(contingencia, "UPDATE DBA.TBVENPEDIDO SET TRANSPORTADORA = NULL, VEICULO = NULL, NF_SERVICO = NULL");
    ASSERT_TRUE(semFalha(movimento()));
    confere();
    EXPECT_TRUE(log().empty()) << log().front();
}

// Sales sent as proposals first (under drawn numbers, keeping their documents): the fiscal books
// and the movement run find each and turn it into the sale it is, with its receivables.
TEST_F(CaminhosDaVenda, TheProposalDialogThenFiscalBooks) {
    if (IsSkipped()) return;
    const std::vector<std::string> v = vendas();
    ajustes.enviandopropostas = true;
    for (std::size_t i = 0; i < v.size(); i += 3) {
        const ResultadoVenda r = copia(v[i], true);
        ASSERT_TRUE(r.copia.ok()) << r.copia.primeiroErro;
        EXPECT_NE(r.pedido, v[i]);
    }
    ajustes.enviandopropostas = false;
    ASSERT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PROPOSTA = 'S'"), 0);
    ASSERT_TRUE(fiscais().ok());
    ASSERT_TRUE(semFalha(movimento()));
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PROPOSTA = 'S'"), 0);
    confere();
    EXPECT_TRUE(log().empty()) << log().front();
}

// One sale the contingency database refuses: its step ends there, the later steps copy the others
// one by one. The cause removed, the next run brings it and what the others lacked.
TEST_F(CaminhosDaVenda, ARunWithAFailingOrderThenTheCauseRemoved) {
    if (IsSkipped()) return;
    const std::string ruim = vendas().at(1);
    run(contingencia, "CREATE TABLE DBA.RECUSADO (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER RECUSA BEFORE INSERT ON DBA.TBVENPEDIDO_PARCELAS FOR EACH ROW WHEN (NEW.PEDIDO = '" +
                          ruim + "') BEGIN INSERT INTO DBA.RECUSADO (X) VALUES (NULL) END");
    ajustes.DesabilitarTrigger = false;
    const auto falha = movimento();
    EXPECT_FALSE(falha.total.ok());
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PEDIDO = '" + ruim + "'"), 0);
    run(contingencia, "DROP TRIGGER RECUSA");
    ajustes.DesabilitarTrigger = true;
    MemoLogExecucao.lines().clear();
    ASSERT_TRUE(semFalha(movimento()));
    confere();
    EXPECT_TRUE(log().empty()) << log().front();
}

// Sales eliminated in the contingency database come back whole with the next run. Nothing of them
// stays, neither what names their number nor the stock movements of their items (left behind,
// they would keep stock moved for a sale that is gone).
TEST_F(CaminhosDaVenda, EliminateThenCopyAgain) {
    if (IsSkipped()) return;
    ASSERT_TRUE(semFalha(movimento()));
    const std::vector<std::string> v = vendas();
    long long movimentos = 0;  // of the eliminated sales, before they went
    for (std::size_t i = 0; i < v.size(); i += 4) {
        const std::string& venda = v[i];
        const std::string pedido = LiteralTexto(venda);
        // Its items' movements, named by what they hang on.
        std::string itens = Literal(db::Value());
        for (const auto& r : rows(contingencia, "SELECT IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' "
                                                "AND PEDIDO = " + pedido + " AND IDENTIFICADOR <> 0"))
            itens += ", " + Literal(db::Value(static_cast<std::int64_t>(std::stoll(r[0]))));
        const std::string deMovimentos =
            "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = '001' AND IDENTIFICADOR IN (" + itens + ")";
        movimentos += conta(contingencia, deMovimentos);
        const ResultadoCopia e = tools::EliminaVendaEspecifica(ctx, venda);
        ASSERT_TRUE(e.ok()) << e.primeiroErro;
        for (const char* t : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENNFECORVANE", "TBVENNFCE", "TBVENPEDIDO_DOC_FISCAL"})
            EXPECT_EQ(conta(contingencia, std::string("SELECT COUNT(*) FROM DBA.") + t + " WHERE PEDIDO = " + pedido), 0)
                << t;
        EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBRECPREDATADO WHERE PEDIDO_VENDA = " + pedido), 0);
        EXPECT_EQ(conta(contingencia, deMovimentos), 0) << venda;
        // Nothing records it as a copy any more.
        EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TVFC_COPIA_PEDIDO WHERE EMPRESA = '001' AND PEDIDO = " +
                                          pedido),
                  0);
    }
    EXPECT_GT(movimentos, 0);
    MemoLogExecucao.lines().clear();  // the stock it could not give back, said
    ASSERT_TRUE(semFalha(movimento()));
    confere();
    EXPECT_TRUE(log().empty()) << log().front();
}

// Killed at any breath of the movement run (between rows, inside a sale's copies), without any
// clean-up, then run again: the same rows an undisturbed run leaves, the registers the sales call
// included (a product written without its sale would take the update path on the rerun).
TEST_F(CaminhosDaVenda, AKillAnywhereInTheMovementRunThenARerunEqualsAnUndisturbedRun) {
    if (IsSkipped()) return;
    namespace fs = std::filesystem;
    const fs::path arquivo = dir / "data" / "CONTINGENCIA.db", limpo = dir / "contingencia-inicial.db";
    contingencia.Close();
    fs::copy_file(arquivo, limpo);
    abre(contingencia, "CONTINGENCIA");
    ASSERT_TRUE(semFalha(movimento()));
    const auto esperado = retrato();
    int pontos = 0;
    for (int morte : {3, 8, 15, 24, 35, 48, 63, 80, 99, 120}) {
        SCOPED_TRACE(morte);
        contingencia.Close();
        fs::copy_file(limpo, arquivo, fs::copy_options::overwrite_existing);
        abre(contingencia, "CONTINGENCIA");
        if (morreNoBombeamento(morte, [&] { movimento(); })) ++pontos;
        MemoLogExecucao.lines().clear();
        ASSERT_TRUE(semFalha(movimento()));
        EXPECT_EQ(retrato(), esperado);
        EXPECT_EQ(fireTriggers(), "ON");
    }
    EXPECT_GE(pontos, 8);  // most of the points fell inside the run
}


// A run remembers the orders it found or made whole, so that a later step reads only their header.
// What the header lacks still arrives: the coupon of a sale with an invoice comes with the coupon
// step, after the invoice step wrote the sale without it.
TEST_F(CaminhosDaVenda, ALaterStepStillGivesARememberedOrderItsHeader) {
    if (IsSkipped()) return;
    const std::string p = one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE " + kVendas +
                                           " AND P.NOTA_FISCAL <> '0000000' AND P.NUMERO_ECF IS NULL");
    ASSERT_NE(p, "NULL");
    run(oficial, "UPDATE DBA.TBVENPEDIDO SET NUMERO_ECF = '777001', SERIE_ECF = 'SERIE-CAMINHOS' WHERE EMPRESA = '001' "
                 "AND PEDIDO = '" + p + "'");
    ASSERT_TRUE(semFalha(movimento()));
    EXPECT_EQ(rows(contingencia, "SELECT NUMERO_ECF, SERIE_ECF FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'"),
              (Rows{{"777001", "SERIE-CAMINHOS"}}));
}

// A sale the invoice step finds whole may still lack what the single copy writes (the Z reduction,
// which the invoice step leaves out): a later step's single copy of it in the same run gives it.
TEST_F(CaminhosDaVenda, ASaleWholeForTheInvoiceStepIsNotTakenForWholeByTheSingleCopy) {
    if (IsSkipped()) return;
    const std::string p = one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE " + kVendas +
                                           " AND P.NOTA_FISCAL <> '0000000' AND P.NUMERO_ECF IS NULL AND EXISTS (SELECT "
                                           "NULL FROM DBA.TBVENPEDIDO_DOC_FISCAL D WHERE D.EMPRESA = P.EMPRESA AND "
                                           "D.PEDIDO = P.PEDIDO)");
    ASSERT_NE(p, "NULL");
    const std::string reducao = one(oficial, "SELECT MIN(ID_ECFREDUCAO) FROM DBA.TBVENECF_REDUCAO WHERE EMPRESA = '001'");
    ASSERT_NE(reducao, "NULL");
    run(oficial, "UPDATE DBA.TBVENPEDIDO SET ID_ECFREDUCAO = " + reducao + " WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'");
    ASSERT_TRUE(semFalha(movimento()));
    const std::string doPedido = "SELECT ID_ECFREDUCAO FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'";
    ASSERT_EQ(one(contingencia, doPedido), reducao);
    run(contingencia, "UPDATE DBA.TBVENPEDIDO SET ID_ECFREDUCAO = NULL WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'");
    ASSERT_TRUE(semFalha(movimento()));
    EXPECT_EQ(one(contingencia, doPedido), reducao);
}

// Steps of one run copy a sale inside a transaction of their caller's, which is then undone: one the
// caller opened itself, one the frame opened. The last step copies the sale inside a transaction of
// the frame: it must not be taken for whole.
TEST_F(CaminhosDaVenda, ASaleWrittenInATransactionThatIsUndoneIsNotRememberedAsWhole) {
    if (IsSkipped()) return;
    const std::string p = vendas().at(0);
    const auto escreve = [&](ContextoCopia& c) {
        const ResultadoVenda v = VerificaVendaEspecifica(c, "001", p, false);
        EXPECT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
        return v.copia;
    };
    const std::vector<copiador::Passo> passos{
        {.nome = "Desfeito por fora", .copia = [&](ContextoCopia& c) {
             contingencia.StartTransaction();
             const ResultadoCopia r = escreve(c);
             contingencia.Rollback();
             return r;
         }},
        {.nome = "Desfeito pelo frame", .copia = [&](ContextoCopia& c) {
             copiador::Copiador base(c, {.passo = "Teste"});
             ResultadoCopia r;
             EXPECT_THROW(base.emTransacao([&] {
                 r = escreve(c);
                 throw std::runtime_error("desfeita");
             }),
                          std::runtime_error);
             return r;
         }},
        {.nome = "De novo", .copia = [&](ContextoCopia& c) {
             copiador::Copiador base(c, {.passo = "Teste"});
             ResultadoCopia r;
             base.emTransacao([&] { r = escreve(c); });
             return r;
         }}};
    const auto r = copiador::ExecutaPassos(ctx, passos, "Teste", {}, copiador::Painel::Movimentacao);
    EXPECT_TRUE(semFalha(r));
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'"), 1);
    EXPECT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'"), 0);
}

// A group commit the database undoes (a full disk) takes the sales it held: the run forgets them,
// and a later step of it writes them again once there is room.
TEST_F(CaminhosDaVenda, ALostGroupMakesTheRunForgetTheSalesItHeld) {
    if (IsSkipped()) return;
    const std::string p = vendas().at(0);
    run(contingencia, "CREATE TABLE DBA.GRANDE (X LONG VARCHAR)");
    const auto tamanho = std::filesystem::file_size(dir / "data" / "CONTINGENCIA.db");
    EXPECT_EQ(test::ComDiscoCheio(tamanho + (8 << 20), [&] {
                  const std::vector<copiador::Passo> passos{
                      {.nome = "Perdido", .copia = [&](ContextoCopia& c) {
                           ResultadoCopia v;
                           try {
                               db::CommitGroup grupo(contingencia, 1000000, std::chrono::hours(1));
                               v = VerificaVendaEspecifica(c, "001", p, false).copia;
                               EXPECT_TRUE(v.ok()) << v.primeiroErro;
                               for (int i = 0; i < 40; ++i)
                                   run(contingencia, "INSERT INTO DBA.GRANDE (X) VALUES (REPEAT('x', 1000000))");
                               grupo.end();
                               ADD_FAILURE() << "o grupo coube no disco";
                           } catch (const db::DbError&) {
                               // the group is gone, and the sale with it
                           }
                           test::DiscoLivre();
                           return v;
                       }},
                      {.nome = "De novo", .copia = [&](ContextoCopia& c) { return VerificaVendaEspecifica(c, "001", p, false).copia; }}};
                  const auto r = copiador::ExecutaPassos(ctx, passos, "Teste", {}, copiador::Painel::Movimentacao);
                  EXPECT_TRUE(semFalha(r));
                  EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.GRANDE"), 0);
                  EXPECT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' AND "
                                                "PEDIDO = '" + p + "'"),
                            0);
              }),
              0);
}


// With the triggers on, a trigger of the contingency database may change a product when an item that
// names it is written: each later item of the run that names the product overwrites it with the
// official values again, as a copy outside a run would. Every product then holds at most what the
// trigger added for one order's items.
TEST_F(CaminhosDaVenda, WithTheTriggersOnEachOrderOverwritesTheProductsItNamesAgain) {
    if (IsSkipped()) return;
    ajustes.DesabilitarTrigger = false;
    run(contingencia, "CREATE TRIGGER PESA AFTER INSERT ON DBA.TBVENITENSPEDIDO FOR EACH ROW BEGIN UPDATE DBA.TBESTPRODUTO "
                      "SET PESO_KG = PESO_KG + 1000 WHERE EMPRESA = NEW.EMPRESA AND CODIGO_INT = NEW.PRODUTO END");
    ASSERT_TRUE(semFalha(movimento()));
    std::map<std::string, long long> porPedido, noTotal;  // the most items of a product in one order; in all
    for (const auto& r : rows(oficial, "SELECT PRODUTO, PEDIDO, COUNT(*) FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' "
                                       "GROUP BY PRODUTO, PEDIDO")) {
        porPedido[r[0]] = std::max(porPedido[r[0]], std::stoll(r[2]));
        noTotal[r[0]] += std::stoll(r[2]);
    }
    std::map<std::string, double> oficiais;
    for (const auto& r : rows(oficial, "SELECT CODIGO_INT, PESO_KG FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001'"))
        oficiais[r[0]] = r[1] == "NULL" ? 0 : std::stod(r[1]);
    int comparados = 0;
    for (const auto& r : rows(contingencia, "SELECT CODIGO_INT, PESO_KG FROM DBA.TBESTPRODUTO WHERE EMPRESA = '001'")) {
        const auto p = porPedido.find(r[0]);
        // named by one order only, or of no weight (NULL grows by nothing)
        if (p == porPedido.end() || noTotal[r[0]] <= p->second || r[1] == "NULL") continue;
        ++comparados;
        EXPECT_LE(std::stod(r[1]) - oficiais[r[0]], 1000.0 * static_cast<double>(p->second) + 0.5) << r[0];
    }
    EXPECT_GT(comparados, 0);
}

}  // namespace
}  // namespace talvex::transfer::testing
