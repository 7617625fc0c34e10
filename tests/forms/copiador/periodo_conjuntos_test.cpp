// The rerun of the money and fiscal steps of the movement run: what the destination holds for the
// period is read in a few statements per step, so a period copied before sends no text per row; a
// row the destination lost between runs comes back whole, a write-off on an instalment of another
// order than the recorded copy is refused as before, and rows that only look alike stay two.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Passos.h"
#include "forms/execucao/Movimentacao.h"
#include "forms/execucao/PeriodoFixture.h"
#include "forms/financeiro/Baixas.h"
#include "forms/vendas/DocFiscal.h"
#include "forms/vendas/NfeSaida.h"
#include "platform/db/embedded/EmbeddedConnection.h"

namespace talvex::transfer::testing {
namespace {

// The steps read per period, each with its own name in the run.
const char* const kPassos[] = {"Baixas",   "Baixas Cheque", "Mov.Registradora", "Mov.Caixa",
                               "Mov.Rec",  "Doc.Fiscal",    "Dados PAF-ECF",    "Dados NFE-Saida",
                               "Vinculando VENDA-REDZ"};

class ConjuntosDoPeriodo : public PeriodoFixture {
protected:
    void SetUp() override {
        PeriodoFixture::SetUp();
        gera("400");
        ajustes.Vendas = ajustes.Cupom = ajustes.Baixas = ajustes.MovRegistradora = ajustes.MovCaixa = ajustes.MovRec =
            ajustes.DocFiscal = ajustes.DadosPAF = ajustes.MovNfeSAI = ajustes.VinculaReducao = true;
    }

    // Rows the destination lost between runs, each of a step read per period, come back as the source
    // holds them; an instalment that no longer reads as the official one is written again.
    void perdidasVoltamInteiras() {
        ASSERT_TRUE(executa().total.ok());
        const Rows documentos = rows(contingencia, "SELECT * FROM DBA.TBRECDOCUMENTO ORDER BY CLIENTE, SERIE, NR_DOCUMENTO, PARCELA");
        const Rows fiscais = rows(contingencia, "SELECT * FROM DBA.TBVENPEDIDO_DOC_FISCAL ORDER BY IDSEQPEDIDODOCFISCAL");
        const Rows nfe = rows(contingencia, "SELECT * FROM DBA.TBVENNFECORVANE ORDER BY PEDIDO");
        const Rows reducoes = rows(contingencia, "SELECT * FROM DBA.TBVENECF_REDUCAO ORDER BY ID_ECFREDUCAO");
        // One row in three of each table, every table a step reads for the period.
        run(contingencia, "DELETE FROM DBA.TBCXALANCTO_LIG_REC WHERE CODIGO - CODIGO / 3 * 3 = 0");
        run(contingencia, "DELETE FROM DBA.TBCXALANCTO WHERE CODIGO - CODIGO / 3 * 3 = 1");
        run(contingencia, "DELETE FROM DBA.TBVENMOVIMENTO WHERE OPERACAO - OPERACAO / 3 * 3 = 0");
        run(contingencia, "DELETE FROM DBA.TBVENFECHAMENTO WHERE FECHAMENTO - FECHAMENTO / 3 * 3 = 1");
        run(contingencia, "UPDATE DBA.TBVENMOVIMENTO SET FECHAMENTO = NULL WHERE OPERACAO - OPERACAO / 3 * 3 = 1");
        run(contingencia, "DELETE FROM DBA.TBVENPEDIDO_DOC_FISCAL WHERE IDSEQPEDIDODOCFISCAL - IDSEQPEDIDODOCFISCAL / 3 * 3 = 0 AND " +
                              noPeriodo("DATADOC"));
        run(contingencia, "DELETE FROM DBA.TBVENECF_REDUCAO WHERE ID_ECFREDUCAO - ID_ECFREDUCAO / 3 * 3 = 0");
        run(contingencia, "UPDATE DBA.TBVENNFECORVANE SET STATUS = 'X' WHERE PEDIDO IN (SELECT TOP 5 PEDIDO FROM "
                          "DBA.TBVENNFECORVANE WHERE EMPRESA = '001' ORDER BY PEDIDO)");
        for (const char* t : {"TBRECBAIXA", "TBRECDOCUMENTO", "TBRECORIGEM"})
            run(contingencia, std::string("DELETE FROM DBA.") + t + " X WHERE " + deSemPedido("X") +
                                  " AND X.NR_DOCUMENTO IN (SELECT TOP 3 O.NR_DOCUMENTO FROM DBA.TBRECORIGEM O WHERE "
                                  "O.PEDIDO_VENDA IS NULL ORDER BY O.NR_DOCUMENTO)");
        const std::string pagas = "EXISTS (SELECT NULL FROM DBA.TBRECBAIXA B WHERE B.EMPRESA = TBRECDOCUMENTO.EMPRESA AND "
                                  "B.CLIENTE = TBRECDOCUMENTO.CLIENTE AND B.SERIE = TBRECDOCUMENTO.SERIE AND B.NR_DOCUMENTO = "
                                  "TBRECDOCUMENTO.NR_DOCUMENTO AND B.PARCELA = TBRECDOCUMENTO.PARCELA AND " +
                                  noPeriodo("B.DATA_PAGAMENTO") + ") AND EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE "
                                  "O.EMPRESA = TBRECDOCUMENTO.EMPRESA AND O.CLIENTE = TBRECDOCUMENTO.CLIENTE AND O.SERIE = "
                                  "TBRECDOCUMENTO.SERIE AND O.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO AND EXISTS (SELECT NULL "
                                  "FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = O.EMPRESA AND P.PEDIDO = O.PEDIDO_VENDA AND "
                                  "(P.NOTA_FISCAL <> '0000000' OR P.SERIE_ECF IS NOT NULL)))";
        ASSERT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO WHERE " + pagas), 3);
        run(contingencia, "UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = 0, DATA_BAIXA = NULL WHERE " + pagas);

        const copiador::ResultadoPassos r = executa();
        ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
        confereCaixa();
        confere("TBCXALANCTO_LIG_REC", "EMPRESA = '001' AND " + noPeriodo("DATA"));
        confereMovimentos();
        confereReceber();
        EXPECT_EQ(rows(contingencia, "SELECT * FROM DBA.TBRECDOCUMENTO ORDER BY CLIENTE, SERIE, NR_DOCUMENTO, PARCELA"),
                  documentos);
        EXPECT_EQ(rows(contingencia, "SELECT * FROM DBA.TBVENPEDIDO_DOC_FISCAL ORDER BY IDSEQPEDIDODOCFISCAL"), fiscais);
        EXPECT_EQ(rows(contingencia, "SELECT * FROM DBA.TBVENNFECORVANE ORDER BY PEDIDO"), nfe);
        EXPECT_EQ(rows(contingencia, "SELECT * FROM DBA.TBVENECF_REDUCAO ORDER BY ID_ECFREDUCAO"), reducoes);
        EXPECT_EQ(fireTriggers(), "ON");
    }

    // Texts both databases ran so far (while watched).
    long long textos() {
        long long n = 0;
        for (db::Database* d : {&oficial, &contingencia})
            for (const auto& [sql, s] : dynamic_cast<db::EmbeddedConnection&>(d->connection()).scans()) n += s.executions;
        return n;
    }
    void observa(bool sim) {
        for (db::Database* d : {&oficial, &contingencia})
            dynamic_cast<db::EmbeddedConnection&>(d->connection()).watchScans(sim);
    }

    // The movement run; each step's texts counted while it ran, and its rows read. `contados`: the
    // steps again after the whole run, in the same run, and those counted: the orders the steps name
    // are known whole by then, so the order copy reads nothing and what is counted is the steps' own.
    copiador::ResultadoPassos executa(bool contados = false) {
        std::vector<copiador::Passo> passos = PassosMovimentacao();
        if (contados) {
            const std::vector<copiador::Passo> de_novo = PassosMovimentacao();
            for (copiador::Passo p : de_novo) {
                p.copia = [this, copia = p.copia, nome = p.nome](ContextoCopia& c) {
                    const long long antes = textos();
                    ResultadoCopia r = copia(c);
                    textosDoPasso[nome] = textos() - antes;
                    lidosDoPasso[nome] = r.lidos;
                    return r;
                };
                passos.push_back(std::move(p));
            }
        }
        return copiador::ExecutaPassos(ctx, passos, "Movimentação - 001", {}, copiador::Painel::Movimentacao);
    }

    std::map<std::string, long long> textosDoPasso, lidosDoPasso;
};
// A period copied before: no step above sends a text per row (its selection, its set reads and the
// frame's few remain), though each reads more rows than that.
TEST_F(ConjuntosDoPeriodo, TheRerunOfAnUnchangedPeriodSendsNoTextPerRow) {
    if (IsSkipped()) return;
    ASSERT_TRUE(executa().total.ok());
    // The sales of the cheques settled in the period, which the period's sales do not all bring.
    for (const auto& p : rows(oficial, "SELECT DISTINCT PEDIDO_VENDA FROM DBA.TBRECPREDATADO WHERE EMPRESA = '001' AND "
                                       "PEDIDO_VENDA IS NOT NULL AND " + noPeriodo("DATA_BAIXA")))
        ASSERT_TRUE(copia(p[0], false).copia.ok()) << p[0];
    observa(true);
    const copiador::ResultadoPassos r = executa(true);
    ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
    EXPECT_EQ(r.total.copiados, 0);
    for (const char* passo : kPassos) {
        SCOPED_TRACE(passo);
        EXPECT_LE(textosDoPasso[passo], 12) << lidosDoPasso[passo] << " linhas";
        // Rows enough that a text per row would be seen.
        EXPECT_GT(lidosDoPasso[passo], 12);
    }
}

TEST_F(ConjuntosDoPeriodo, RowsLostBetweenRunsComeBackWhole) {
    if (IsSkipped()) return;
    perdidasVoltamInteiras();
}

// With the triggers left on, a rerun leaves a write-off, a settled cheque, an NF-e record, a sale's
// invoice data and a cancelled sale that read as the official ones unsent only while their tables hold
// no update trigger there: an update fires one even when it changes nothing. Once they hold one (alone
// or with other events), each row's update is sent again and fires it once. With the run's switch on,
// the NF-e record's and the invoice data's updates (their statements never switch the triggers) are
// still sent and fire it; the others stay unsent.
TEST_F(ConjuntosDoPeriodo, UnchangedRowsAreUpdatedAgainWhereTheUpdateWouldFireTriggers) {
    if (IsSkipped()) return;
    ajustes.DesabilitarTrigger = false;
    ajustes.VendasCanc = true;
    ASSERT_TRUE(executa().total.ok());
    for (const auto& p : rows(oficial, "SELECT DISTINCT PEDIDO_VENDA FROM DBA.TBRECPREDATADO WHERE EMPRESA = '001' AND "
                                       "PEDIDO_VENDA IS NOT NULL AND " + noPeriodo("DATA_BAIXA")))
        ASSERT_TRUE(copia(p[0], false).copia.ok()) << p[0];
    ASSERT_TRUE(executa().total.ok());
    // Each step with the table its update writes, the trigger that sees it, what counts its updates
    // (the rows written again, or, for the cancelled sales (each is cancelled again, counted as passed
    // over), every one read), and whether its batch switches the triggers off with the run's switch.
    struct Passo {
        const char* nome;
        std::string tabela, gatilho;
        long long ResultadoCopia::*conta;
        bool desligaNoLote;
    };
    // The sales' triggers are of the columns each update sets: the invoice's of the invoice data, the
    // status of a cancellation, which only a cancellation sets then.
    const Passo passos[] = {
        {"Baixas", "TBRECDOCUMENTO", "BEFORE UPDATE", &ResultadoCopia::copiados, true},
        {"Baixas Cheque", "TBRECPREDATADO", "BEFORE DELETE, UPDATE", &ResultadoCopia::copiados, true},
        {"Dados NFE-Saida", "TBVENNFECORVANE", "BEFORE INSERT, UPDATE", &ResultadoCopia::copiados, false},
        {"Vendas N.F.", "TBVENPEDIDO", "BEFORE UPDATE OF NOTA_FISCAL", &ResultadoCopia::copiados, false},
        {"Vendas N.F. Canc.", "TBVENPEDIDO", "BEFORE UPDATE OF STATUS", &ResultadoCopia::lidos, true}};
    run(contingencia, "CREATE TABLE DBA.DISPAROS (PASSO VARCHAR(30) NOT NULL)");
    int gatilhos = 0;
    const auto gatilho = [&](const std::string& quando, const Passo& p) {
        run(contingencia, "CREATE TRIGGER TR_" + std::to_string(++gatilhos) + " " + quando + " ON DBA." + p.tabela +
                              " FOR EACH ROW BEGIN INSERT INTO DBA.DISPAROS (PASSO) VALUES ('" + p.nome + "') END");
    };
    const auto doPasso = [](const copiador::ResultadoPassos& r, const char* passo) {
        for (const auto& [nome, c] : r.passos)
            if (nome == passo) return c;
        ADD_FAILURE() << passo << " não rodou";
        return ResultadoCopia{};
    };
    const auto disparos = [&](const Passo& p) {
        return conta(contingencia, std::string("SELECT COUNT(*) FROM DBA.DISPAROS WHERE PASSO = '") + p.nome + "'");
    };
    // Triggers of inserts only: nothing to fire, nothing sent.
    for (const Passo& p : passos) gatilho("AFTER INSERT", p);
    copiador::ResultadoPassos r = executa();
    ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        EXPECT_EQ(doPasso(r, p.nome).copiados, 0);
        EXPECT_EQ(disparos(p), 0);
    }

    for (const Passo& p : passos) gatilho(p.gatilho, p);
    r = executa();
    ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        EXPECT_GT(doPasso(r, p.nome).*p.conta, 0);
        EXPECT_EQ(disparos(p), doPasso(r, p.nome).*p.conta);
    }
    EXPECT_NE(fireTriggers(), "OFF");

    ajustes.DesabilitarTrigger = true;
    run(contingencia, "DELETE FROM DBA.DISPAROS");
    r = executa();
    ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
    for (const Passo& p : passos) {
        SCOPED_TRACE(std::string(p.nome) + ", com a chave");
        if (p.desligaNoLote) {
            EXPECT_EQ(doPasso(r, p.nome).copiados, 0);
            EXPECT_EQ(disparos(p), 0);
        } else {
            EXPECT_GT(doPasso(r, p.nome).copiados, 0);
            EXPECT_EQ(disparos(p), doPasso(r, p.nome).copiados);
        }
    }
    EXPECT_EQ(fireTriggers(), "ON");
}

struct Limite {
    std::size_t antes = copiador::ConjuntoDoDestino::limite();
    explicit Limite(std::size_t n) { copiador::ConjuntoDoDestino::limite() = n; }
    ~Limite() { copiador::ConjuntoDoDestino::limite() = antes; }
};

// Sets longer than they may be held are left whole to the rows' own probes: the same rows come back.
TEST_F(ConjuntosDoPeriodo, SetsTooLongToHoldLeaveEveryRowToItsOwnProbes) {
    if (IsSkipped()) return;
    const Limite limite(2);
    perdidasVoltamInteiras();
}

// The write-offs of a period too long to hold, whose days are not, are read a day at a time: the
// same rows come back, and the official database is asked a few texts a day, not two per row.
TEST_F(ConjuntosDoPeriodo, AWriteOffPeriodTooLongToHoldIsReadADayAtATime) {
    if (IsSkipped()) return;
    const std::string pagas = " FROM DBA.TBRECBAIXA WHERE EMPRESA = '001' AND " + noPeriodo("DATA_PAGAMENTO");
    const long long todas = conta(oficial, "SELECT COUNT(*)" + pagas);
    const long long dias = conta(oficial, "SELECT COUNT(DISTINCT DATE(DATA_PAGAMENTO))" + pagas);
    const long long porDia =
        conta(oficial, "SELECT MAX(N) FROM (SELECT COUNT(*) AS N" + pagas + " GROUP BY DATE(DATA_PAGAMENTO)) D");
    ASSERT_GT(todas, porDia);
    const Limite limite(static_cast<std::size_t>(porDia));
    perdidasVoltamInteiras();

    auto& conexao = dynamic_cast<db::EmbeddedConnection&>(oficial.connection());
    conexao.watchScans(true);
    const ResultadoCopia b = VerificaBaixas(ctx, ajustes.Inicio, ajustes.Fim, &ProgressBarUni, false);
    ASSERT_TRUE(b.ok()) << b.primeiroErro;
    long long textos = 0;
    for (const auto& [sql, s] : conexao.scans()) textos += s.executions;
    conexao.watchScans(false);
    EXPECT_LE(textos, 3 * dias + 4) << textos << " textos, " << b.lidos << " linhas em " << dias << " dias";
    EXPECT_GT(b.lidos, 3 * dias + 4);
}

// A write-off there already whose instalment belongs to another order than the one the record names
// as its sale's copy is refused, whatever the instalment reads as.
TEST_F(ConjuntosDoPeriodo, AWriteOffOnAnotherOrdersInstalmentIsStillRefused) {
    if (IsSkipped()) return;
    ASSERT_TRUE(executa().total.ok());
    // An instalment of a sale's receivable paid in the period, its origin moved to another order there.
    const Rows alvo = rows(contingencia,
                           "SELECT TOP 1 B.CLIENTE, B.SERIE, B.NR_DOCUMENTO, B.PARCELA, O.PEDIDO_VENDA FROM DBA.TBRECBAIXA B JOIN "
                           "DBA.TBRECORIGEM O ON O.EMPRESA = B.EMPRESA AND O.CLIENTE = B.CLIENTE AND O.SERIE = B.SERIE AND "
                           "O.NR_DOCUMENTO = B.NR_DOCUMENTO WHERE B.EMPRESA = '001' AND O.PEDIDO_VENDA IS NOT NULL AND " +
                               noPeriodo("B.DATA_PAGAMENTO") + " ORDER BY B.NR_DOCUMENTO");
    ASSERT_EQ(alvo.size(), 1u);
    const std::string outro = one(contingencia, "SELECT MIN(PEDIDO) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO <> '" +
                                                    alvo[0][4] + "'");
    const std::string doc = "EMPRESA = '001' AND CLIENTE = '" + alvo[0][0] + "' AND SERIE = '" + alvo[0][1] +
                            "' AND NR_DOCUMENTO = '" + alvo[0][2] + "'";
    run(contingencia, "UPDATE DBA.TBRECORIGEM SET PEDIDO_VENDA = '" + outro + "' WHERE " + doc);
    run(contingencia, "UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = 0, DATA_BAIXA = NULL WHERE " + doc);
    const Rows antes = rows(contingencia, "SELECT * FROM DBA.TBRECDOCUMENTO WHERE " + doc);

    ajustes.Vendas = ajustes.Cupom = false;
    const ResultadoCopia b = VerificaBaixas(ctx, ajustes.Inicio, ajustes.Fim, &ProgressBarUni, false);
    ASSERT_TRUE(b.ok()) << b.primeiroErro;
    EXPECT_EQ(b.copiados, 0);
    EXPECT_EQ(rows(contingencia, "SELECT * FROM DBA.TBRECDOCUMENTO WHERE " + doc), antes);
}

// Receivables without an order whose numbers differ by a trailing blank are two for the engine: both
// arrive, a rerun leaves them two, and the one lost comes back though its look-alike is there. A
// number the destination holds in other case is the same for it: that row stays as it is.
TEST_F(ConjuntosDoPeriodo, RowsThatOnlyLookAlikeStayTwo) {
    if (IsSkipped()) return;
    const Rows o = rows(oficial, "SELECT TOP 1 CLIENTE, SERIE, NR_DOCUMENTO FROM DBA.TBRECORIGEM WHERE EMPRESA = '001' AND "
                                 "PEDIDO_VENDA IS NULL AND " + noPeriodo("DATA_EMISSAO") + " ORDER BY NR_DOCUMENTO");
    ASSERT_EQ(o.size(), 1u);
    const std::string doc = "EMPRESA = '001' AND CLIENTE = '" + o[0][0] + "' AND SERIE = '" + o[0][1] + "' AND ";
    const std::string colunas = "EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, TIPO_DOCUMENTO, DATA_EMISSAO, VALOR_DOCUMENTO, "
                                "QTDE_PARCELAS, USUARIO, COMPLEMENTO, ORIGEM, DATA_DIGITACAO";
    for (const char* numero : {"NR_DOCUMENTO || ' '", "'x' || NR_DOCUMENTO"})
        run(oficial, "INSERT INTO DBA.TBRECORIGEM (" + colunas + ") SELECT EMPRESA, CLIENTE, SERIE, " + numero +
                         ", TIPO_DOCUMENTO, DATA_EMISSAO, VALOR_DOCUMENTO, QTDE_PARCELAS, USUARIO, COMPLEMENTO, ORIGEM, "
                         "DATA_DIGITACAO FROM DBA.TBRECORIGEM WHERE " + doc + "NR_DOCUMENTO = '" + o[0][2] + "'");
    run(contingencia, "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, DATA_EMISSAO, VALOR_DOCUMENTO) "
                      "VALUES ('001', '" + o[0][0] + "', '" + o[0][1] + "', 'X" + o[0][2] + "', '2024/03/10', 1)");
    const std::string dois = doc + "NR_DOCUMENTO IN ('" + o[0][2] + "', '" + o[0][2] + " ')";
    const auto confereDois = [&] {
        EXPECT_EQ(linhas(contingencia, "TBRECORIGEM", "X." + doc + "X.NR_DOCUMENTO IN ('" + o[0][2] + "', '" + o[0][2] + " ')"),
                  2);
        EXPECT_EQ(rows(contingencia, "SELECT NR_DOCUMENTO, VALOR_DOCUMENTO FROM DBA.TBRECORIGEM WHERE " + doc +
                                         "NR_DOCUMENTO = 'x" + o[0][2] + "'"),
                  (Rows{{"X" + o[0][2], "1.00"}}));
        confere("TBRECORIGEM", dois, {},
                {"CONTRATO", "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "INDICE", "CONTA_CTB", "EMPRESA_APL", "CODIGO_APL",
                 "ID_MOV_CCUSTO", "PEDIDO_VENDA", "ID_RENEGOCIACAO", "ID_INTEGRACAO_CTB"},
                dois);
    };
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_TRUE(executa().total.ok());
        confereDois();
    }
    for (const std::string& numero : {o[0][2] + " ", o[0][2]}) {
        SCOPED_TRACE("'" + numero + "' perdido");
        for (const char* t : {"TBRECBAIXA", "TBRECDOCUMENTO", "TBRECORIGEM"})
            run(contingencia, std::string("DELETE FROM DBA.") + t + " WHERE " + doc + "NR_DOCUMENTO = '" + numero + "'");
        ASSERT_TRUE(executa().total.ok());
        confereDois();
    }
}

}  // namespace
}  // namespace talvex::transfer::testing
