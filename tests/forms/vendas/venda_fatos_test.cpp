// Every fact of a sale arrives, whichever step brings it: the period copies and the single copy write
// the same rows, column for column (the items' average tax-burden rate, the whole header); a present
// order gets what it lacks (its instalments, its NF-e record, its consumer, the rate of its items); a
// run with a failing order, its cause removed and run again, equals an undisturbed run; the link of
// coupon sales to Z reductions brings the fiscal documents of the sale the order is.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CaminhosFixture.h"
#include "VendasPeriodoFixture.h"
#include "forms/vendas/NfeSaida.h"
#include "forms/vendas/VendasPeriodo.h"

namespace talvex::transfer::testing {
namespace {

class FatosDaVenda : public CaminhosDaVenda {
protected:
    void SetUp() override {
        CaminhosDaVenda::SetUp();
        // The schema's optional columns, as the connection's probes find them on the fixture's.
        ajustes.ExisteLayoutCodigo = ajustes.UtilizaRegraicms = ajustes.ExisteFormOrigem = true;
    }
    // The contingency database as it is now, to start again from.
    void guarda() {
        contingencia.Close();
        std::filesystem::copy_file(dir / "data" / "CONTINGENCIA.db", dir / "guardado.db",
                                   std::filesystem::copy_options::overwrite_existing);
        abre(contingencia, "CONTINGENCIA");
    }
    void volta() {
        contingencia.Close();
        std::filesystem::copy_file(dir / "guardado.db", dir / "data" / "CONTINGENCIA.db",
                                   std::filesystem::copy_options::overwrite_existing);
        abre(contingencia, "CONTINGENCIA");
    }
    // The first rows of each table where two pictures differ, empty when they are equal.
    static std::string diferencas(const std::map<std::string, Rows>& a, const std::map<std::string, Rows>& b) {
        std::string d;
        const auto linha = [](const Rows::value_type& r) {
            std::string t;
            for (const std::string& v : r) t += v.substr(0, 40) + "|";
            return t;
        };
        for (const auto& [tabela, linhas] : a) {
            const Rows& outras = b.count(tabela) ? b.at(tabela) : Rows{};
            for (std::size_t i = 0; i < std::max(linhas.size(), outras.size()); ++i) {
                const std::string x = i < linhas.size() ? linha(linhas[i]) : "<nenhuma>";
                const std::string y = i < outras.size() ? linha(outras[i]) : "<nenhuma>";
                if (x == y) continue;
                d += tabela + " linha " + std::to_string(i) + ":\n  " + x + "\n  " + y + "\n";
                break;
            }
        }
        return d;
    }

    // Every row the copies of the sales write. The registers they call are left out: a salesperson
    // is written by its own copy without its system user, by a customer's copy with it, whichever
    // comes first.
    std::map<std::string, Rows> pedidos() { return RetratoDaVenda(contingencia); }
};

// The sales of the period written by the period copies, and the same sales written one by one by
// the single copy: the same rows in every table, column for column.
TEST_F(FatosDaVenda, ThePeriodCopiesAndTheSingleCopyWriteTheSameRows) {
    if (IsSkipped()) return;
    // A coupon sale whose NFC-e group holds values away from the columns' defaults (its number left
    // out: the coupon step, not the invoice step, writes it).
    const std::string cupom = one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE " + kVendas +
                                               " AND P.NUMERO_ECF IS NOT NULL AND P.NOTA_FISCAL = '0000000'");
    run(oficial, "UPDATE DBA.TBVENPEDIDO SET NFCE_AUTORIZADA = 'S', NFCE = 'S', CONTINGENCIA_NFCE = 'S', IMPRESSO_NFCE = "
                 "'S', AGUARDANDO_NFCE = 'S', NUMERO_NFCE = NULL, CHAVEACESSO_NFCE = 'CHAVE-NFCE-777' WHERE "
                 "EMPRESA = '001' AND PEDIDO = '" + cupom + "'");
    guarda();
    ASSERT_TRUE(VerificaNotas(ctx, "001").ok());
    ASSERT_TRUE(VerificaCupom(ctx, "001").ok());
    const auto periodo = pedidos();
    ASSERT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENITENSPEDIDO WHERE AliqMedTrib IS NOT NULL"), 0);
    volta();
    for (const std::string& p : vendas()) ASSERT_TRUE(copia(p, false).copia.ok()) << p;
    EXPECT_EQ(diferencas(pedidos(), periodo), "");
}

// An order already there without what its copy writes: the next run gives it its instalments, its
// NF-e record, its consumer, the average tax-burden rate of its items; then nothing more.
TEST_F(FatosDaVenda, APresentOrderGetsWhatItLacks) {
    if (IsSkipped()) return;
    ASSERT_TRUE(semFalha(movimento()));
    const auto inteiro = retrato();
    struct Caso {
        const char* o_que;
        std::string tira;
    };
    const auto de = [&](const std::string& condicao) {
        const std::string p = one(contingencia, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = '001' AND "
                                                "P.STATUS <> 'C' AND " + condicao);
        EXPECT_NE(p, "NULL") << condicao;
        return p;
    };
    const std::vector<Caso> casos{
        {"as parcelas", "DELETE FROM DBA.TBVENPEDIDO_PARCELAS WHERE EMPRESA = '001' AND PEDIDO = '" +
                            de("EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO_PARCELAS X WHERE X.EMPRESA = P.EMPRESA AND "
                               "X.PEDIDO = P.PEDIDO AND X.PARCELA = 2)") + "' AND PARCELA = 2"},
        {"o registro da NF-e", "DELETE FROM DBA.TBVENNFECORVANE WHERE EMPRESA = '001' AND PEDIDO = '" +
                                   de("EXISTS (SELECT NULL FROM DBA.TBVENNFECORVANE X WHERE X.EMPRESA = P.EMPRESA AND "
                                      "X.PEDIDO = P.PEDIDO)") + "'"},
        {"o consumidor", "DELETE FROM DBA.TBVENCONSUMIDOR WHERE EMPRESA = '001' AND PEDIDO = '" +
                             de("EXISTS (SELECT NULL FROM DBA.TBVENCONSUMIDOR X WHERE X.EMPRESA = P.EMPRESA AND "
                                "X.PEDIDO = P.PEDIDO)") + "'"},
        {"a alíquota média dos itens", "UPDATE DBA.TBVENITENSPEDIDO SET AliqMedTrib = NULL WHERE EMPRESA = '001' AND PEDIDO = '" +
                                           de("EXISTS (SELECT NULL FROM DBA.TBVENITENSPEDIDO X WHERE X.EMPRESA = P.EMPRESA "
                                              "AND X.PEDIDO = P.PEDIDO AND X.AliqMedTrib IS NOT NULL)") + "'"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.o_que);
        run(contingencia, c.tira);
        ASSERT_NE(retrato(), inteiro);
        // The period copies alone: no later step of the run brings it instead.
        const ResultadoCopia notas = VerificaNotas(ctx, "001"), cupom = VerificaCupom(ctx, "001");
        ASSERT_TRUE(notas.ok() && cupom.ok()) << notas.primeiroErro << cupom.primeiroErro;
        EXPECT_EQ(diferencas(retrato(), inteiro), "");
        EXPECT_EQ(notas.copiados + cupom.copiados, 1);
        EXPECT_EQ(VerificaNotas(ctx, "001").copiados + VerificaCupom(ctx, "001").copiados, 0);
    }
}

// One sale the contingency database refuses: the run ends its step there; the cause removed, the next
// run leaves every row an undisturbed run leaves, column for column.
TEST_F(FatosDaVenda, AFailingOrderThenItsCauseRemovedEqualsAnUndisturbedRun) {
    if (IsSkipped()) return;
    guarda();
    ASSERT_TRUE(semFalha(movimento()));
    const auto esperado = pedidos();
    volta();
    const std::string ruim = vendas().at(1);
    run(contingencia, "CREATE TABLE DBA.RECUSADO (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER RECUSA BEFORE INSERT ON DBA.TBVENPEDIDO_PARCELAS FOR EACH ROW WHEN (NEW.PEDIDO = '" +
                          ruim + "') BEGIN INSERT INTO DBA.RECUSADO (X) VALUES (NULL) END");
    ajustes.DesabilitarTrigger = false;
    EXPECT_FALSE(movimento().total.ok());
    run(contingencia, "DROP TRIGGER RECUSA");
    run(contingencia, "DROP TABLE DBA.RECUSADO");
    ajustes.DesabilitarTrigger = true;
    MemoLogExecucao.lines().clear();
    ASSERT_TRUE(semFalha(movimento()));
    EXPECT_EQ(diferencas(pedidos(), esperado), "");
}

// A coupon sale written under a drawn number (the fiscal books'), unlinked from its Z reduction and
// without its fiscal-document rows: the link gives it the reduction and the rows of the official
// sale the record says it is, not those of the official order of its number.
TEST_F(FatosDaVenda, TheLinkToTheReductionsBringsTheFiscalDocumentsOfTheSaleTheOrderIs) {
    if (IsSkipped()) return;
    ASSERT_TRUE(fiscais().ok());
    ASSERT_TRUE(semFalha(movimento()));
    const Rows sob = rows(contingencia, "SELECT R.PEDIDO, R.PEDIDO_ORIGEM FROM DBA.TVFC_COPIA_PEDIDO R JOIN DBA.TBVENPEDIDO P ON "
                                        "P.EMPRESA = R.EMPRESA AND P.PEDIDO = R.PEDIDO WHERE R.PEDIDO <> R.PEDIDO_ORIGEM AND "
                                        "P.ID_ECFREDUCAO IS NOT NULL AND P.ID_ECFREDUCAO <> 0 AND EXISTS (SELECT NULL FROM "
                                        "DBA.TBVENPEDIDO_DOC_FISCAL D WHERE D.EMPRESA = P.EMPRESA AND D.PEDIDO = P.PEDIDO) "
                                        "ORDER BY 1");
    ASSERT_FALSE(sob.empty());
    const std::string numero = sob[0][0];
    const auto inteiro = retrato();
    run(contingencia, "UPDATE DBA.TBVENPEDIDO SET ID_ECFREDUCAO = NULL WHERE EMPRESA = '001' AND PEDIDO = '" + numero + "'");
    run(contingencia, "DELETE FROM DBA.TBVENPEDIDO_DOC_FISCAL WHERE EMPRESA = '001' AND PEDIDO = '" + numero + "'");
    const ResultadoCopia r = VerificaCupomMFD(ctx, "001");
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(retrato(), inteiro);
}

}  // namespace
}  // namespace talvex::transfer::testing
