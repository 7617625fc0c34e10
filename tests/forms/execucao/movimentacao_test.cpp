// The movement run's table of steps over the generator's data: each payment in the cash book once
// when the write-offs and the cash book go in the same run, and a write-off's register movement
// that holds an official movement's number making way for it.
#include <map>
#include <string>
#include <vector>

#include "PeriodoFixture.h"
#include "forms/copiador/Passos.h"
#include "forms/execucao/Movimentacao.h"
#include "forms/vendas/NfeSaida.h"

namespace talvex::transfer::testing {
namespace {

class Movimentacao : public PeriodoFixture {
protected:
    void SetUp() override {
        PeriodoFixture::SetUp();
        gera("60");
    }
    copiador::ResultadoPassos executa() {
        return copiador::ExecutaPassos(ctx, PassosMovimentacao(), "Movimentação - 001", {},
                                       copiador::Painel::Movimentacao);
    }
    long long copiadosEm(const copiador::ResultadoPassos& r, const std::string& passo) {
        for (const auto& [nome, p] : r.passos)
            if (nome == passo) return p.copiados;
        return -1;
    }
};

// The sales of the period's write-offs copied before they were paid: the write-offs then arrive with
// the period's cash book, and the contingency's cash book is the official one, entry for entry with
// its links, no entry booked a second time by the write-off copy.
TEST_F(Movimentacao, WriteOffsAndTheCashBookInOneRunBookEachPaymentOnce) {
    if (IsSkipped()) return;
    copiaVendasPagasEmCaixa();
    if (HasFatalFailure()) return;
    run(contingencia, "DELETE FROM DBA.TBRECBAIXA");
    run(contingencia, "UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = 0, DATA_BAIXA = NULL");
    ASSERT_EQ(linhas(contingencia, "TBCXALANCTO"), 0);

    ajustes.CaixaFinanceiro = "001";
    ajustes.HistoricoCaixa = "RECEBIMENTO";
    ajustes.Baixas = ajustes.MovCaixa = true;
    const copiador::ResultadoPassos r = executa();
    ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
    EXPECT_GT(copiadosEm(r, "Baixas"), 3);
    confereCaixa();
    confere("TBCXALANCTO_LIG_REC", "EMPRESA = '001' AND " + noPeriodo("DATA"));

    // Without the cash book in the run, the write-off books its payment as before.
    run(contingencia, "DELETE FROM DBA.TBRECBAIXA");
    run(contingencia, "DELETE FROM DBA.TBCXALANCTO_LIG_REC");
    run(contingencia, "DELETE FROM DBA.TBCXALANCTO");
    ajustes.MovCaixa = false;
    ASSERT_TRUE(executa().total.ok());
    EXPECT_EQ(linhas(contingencia, "TBCXALANCTO", "X.ORIGEM = 'REC' AND X.DATA = '2024/03/20'"),
              linhas(contingencia, "TBCXALANCTO_LIG_REC"));
    EXPECT_GT(linhas(contingencia, "TBCXALANCTO_LIG_REC"), 3);
    EXPECT_EQ(fireTriggers(), "ON");
}

// Every step ticked, with a financial cash: a cash write-off whose entry the official cash book lacks
// (taken out of it, or never booked there) gets the write-off copy's own entry and link; one whose
// official entry is there ends with that one, which replaced the write-off copy's. Either way each
// payment has one entry and one link, after the run and after a rerun, and nothing else is booked.
TEST_F(Movimentacao, ACashWriteOffIsBookedOnceWhetherOrNotTheOfficialCashBookHoldsItsEntry) {
    if (IsSkipped()) return;
    copiaVendasPagasEmCaixa();
    if (HasFatalFailure()) return;
    run(contingencia, "DELETE FROM DBA.TBRECBAIXA");
    run(contingencia, "UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = 0, DATA_BAIXA = NULL");
    // A write-off of an invoiced sale's receivable (X), the ones the write-off step takes.
    const auto daVenda = [](const std::string& x) {
        return "EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = O.EMPRESA AND P.PEDIDO = "
               "O.PEDIDO_VENDA WHERE O.EMPRESA = " + x + ".EMPRESA AND O.CLIENTE = " + x + ".CLIENTE AND O.SERIE = " + x +
               ".SERIE AND O.NR_DOCUMENTO = " + x + ".NR_DOCUMENTO AND (P.NOTA_FISCAL <> '0000000' OR P.SERIE_ECF IS NOT "
               "NULL))";
    };
    // The official entries of every other such payment of the period taken out, with their links.
    const std::string semOficial = "EMPRESA = '001' AND " + noPeriodo("DATA") + " AND CAST(CODIGO AS INTEGER) - CAST(CODIGO AS INTEGER) / 2 * 2 = 1 AND "
                                   "EXISTS (SELECT NULL FROM DBA.TBCXALANCTO_LIG_REC L WHERE L.EMPRESA = "
                                   "TBCXALANCTO.EMPRESA AND L.CAIXA = TBCXALANCTO.CAIXA AND L.DATA = TBCXALANCTO.DATA AND "
                                   "L.CODIGO = TBCXALANCTO.CODIGO AND " + daVenda("L") + ")";
    const Rows tiradas = rows(oficial, "SELECT CAIXA, DATA, CODIGO FROM DBA.TBCXALANCTO WHERE " + semOficial);
    ASSERT_GT(tiradas.size(), 3u);
    for (const char* t : {"TBCXALANCTO_LIG_REC", "TBCXALANCTO"})
        for (const Rows::value_type& k : tiradas)
            run(oficial, std::string("DELETE FROM DBA.") + t + " WHERE EMPRESA = '001' AND CAIXA = '" + k[0] +
                             "' AND DATA = '" + k[1] + "' AND CODIGO = '" + k[2] + "'");
    // The registers run has brought the natures of operation the stock entries name.
    test::runScriptText(contingencia.connection(),
                        test::geraDados(dir, "--rows 60 --companies 1 --today 2024-03-20 --tables TBESTNATUREZA"));
    ajustes.CaixaFinanceiro = "001";
    ajustes.HistoricoCaixa = "RECEBIMENTO";
    for (bool AjustesCopia::*caixa :
         {&AjustesCopia::EntradasNF, &AjustesCopia::EntradasNFCanc, &AjustesCopia::Vendas, &AjustesCopia::VendasCanc,
          &AjustesCopia::Cupom, &AjustesCopia::Baixas, &AjustesCopia::MovRegistradora, &AjustesCopia::MovCaixa,
          &AjustesCopia::MovRec, &AjustesCopia::DocFiscal, &AjustesCopia::DadosPAF, &AjustesCopia::MovNfeSAI,
          &AjustesCopia::VinculaReducao, &AjustesCopia::EstMensal})
        ajustes.*caixa = true;

    // The period's write-offs of invoiced sales paid in cash or by cheque, as the contingency database
    // holds them.
    const std::string pagas = "B.EMPRESA = '001' AND B.DINHEIRO + B.CHEQUE_AVISTA <> 0 AND " +
                              noPeriodo("B.DATA_PAGAMENTO") + " AND " + daVenda("B");
    const std::string daBaixa = "L.EMPRESA = B.EMPRESA AND L.CAIXA = '001' AND L.CLIENTE = B.CLIENTE AND L.SERIE = B.SERIE "
                                "AND L.NR_DOCUMENTO = B.NR_DOCUMENTO AND L.PARCELA = B.PARCELA AND L.DATA_PAGAMENTO = "
                                "B.DATA_PAGAMENTO";
    const std::string ligada = "EXISTS (SELECT NULL FROM DBA.TBCXALANCTO_LIG_REC L WHERE " + daBaixa +
                               " AND L.DATA = C.DATA AND L.CODIGO = C.CODIGO)";
    const auto doCaixa = [&] {
        std::vector<Rows> r;
        for (const char* t : {"TBCXALANCTO", "TBCXALANCTO_LIG_REC", "TBRECBAIXA"})
            r.push_back(rows(contingencia, std::string("SELECT * FROM DBA.") + t + " ORDER BY 1, 2, 3, 4, 5"));
        return r;
    };
    std::vector<Rows> primeira;
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const copiador::ResultadoPassos r = executa();
        ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
        ASSERT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBRECBAIXA B WHERE " + pagas), 3);
        // Each payment: one link of the box, and one entry linking it.
        EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBRECBAIXA B WHERE " + pagas +
                                          " AND ((SELECT COUNT(*) FROM DBA.TBCXALANCTO_LIG_REC L WHERE " + daBaixa +
                                          ") <> 1 OR (SELECT COUNT(*) FROM DBA.TBCXALANCTO C WHERE C.EMPRESA = B.EMPRESA "
                                          "AND C.CAIXA = '001' AND " + ligada + ") <> 1)"),
                  0);
        // The payments the official cash book lacks: the write-off copy's own entry, dated the day it ran.
        EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBRECBAIXA B WHERE " + pagas +
                                          " AND EXISTS (SELECT NULL FROM DBA.TBCXALANCTO C WHERE C.EMPRESA = B.EMPRESA AND "
                                          "C.CAIXA = '001' AND C.HISTORICO = 'RECEBIMENTO' AND C.DATA = '2024/03/20' AND " +
                                          ligada + ")"),
                  static_cast<long long>(tiradas.size()));
        // No receipt without its link, nor a link without its entry.
        EXPECT_EQ(linhas(contingencia, "TBCXALANCTO", "X.ORIGEM = 'REC' AND NOT EXISTS (SELECT NULL FROM "
                                                      "DBA.TBCXALANCTO_LIG_REC L WHERE L.EMPRESA = X.EMPRESA AND L.CAIXA = "
                                                      "X.CAIXA AND L.DATA = X.DATA AND L.CODIGO = X.CODIGO)"),
                  0);
        EXPECT_EQ(linhas(contingencia, "TBCXALANCTO_LIG_REC", "NOT EXISTS (SELECT NULL FROM DBA.TBCXALANCTO C WHERE "
                                                              "C.EMPRESA = X.EMPRESA AND C.CAIXA = X.CAIXA AND C.DATA = "
                                                              "X.DATA AND C.CODIGO = X.CODIGO)"),
                  0);
        // The official cash book's entries, each with its links, beside the write-off copy's own.
        const std::string oficiais = "(HISTORICO IS NULL OR HISTORICO <> 'RECEBIMENTO')";
        confere("TBCXALANCTO", "EMPRESA = '001' AND " + noPeriodo("DATA"), {},
                {"EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL", "ID_MOV_CCUSTO", "ID_TRANSFERENCIA",
                 "ID_INTEGRACAO_CTB", "CONTA_CTB"},
                oficiais);
        if (vez == 0) primeira = doCaixa();
        else EXPECT_EQ(doCaixa(), primeira);
    }
    EXPECT_EQ(fireTriggers(), "ON");
}

// The write-offs of the period arrive with their sales, before the write-off step. With a financial
// cash each one paid in cash or by cheque gets its cash entry and link once: the write-off copy's own,
// or, with the cash book in the run, the official ones with their official links, which replace the
// write-off copy's. A rerun books nothing.
TEST_F(Movimentacao, EveryWriteOffBroughtWithItsSaleHasItsCashEntryAndLinkOnce) {
    if (IsSkipped()) return;
    copiaVendasPagasEmCaixa();
    if (HasFatalFailure()) return;
    const std::string pagas = "EMPRESA = '001' AND " + noPeriodo("DATA_PAGAMENTO") +
                              " AND DINHEIRO + CHEQUE_AVISTA <> 0 AND EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O JOIN "
                              "DBA.TBVENPEDIDO P ON P.EMPRESA = O.EMPRESA AND P.PEDIDO = O.PEDIDO_VENDA WHERE O.EMPRESA = "
                              "TBRECBAIXA.EMPRESA AND O.CLIENTE = TBRECBAIXA.CLIENTE AND O.SERIE = TBRECBAIXA.SERIE AND "
                              "O.NR_DOCUMENTO = TBRECBAIXA.NR_DOCUMENTO AND (P.NOTA_FISCAL <> '0000000' OR P.SERIE_ECF IS "
                              "NOT NULL))";
    ASSERT_GT(linhas(contingencia, "TBRECBAIXA", "X.DINHEIRO + X.CHEQUE_AVISTA <> 0"), 3);
    ajustes.CaixaFinanceiro = "001";
    ajustes.HistoricoCaixa = "RECEBIMENTO";
    ajustes.Baixas = true;
    // Each write-off of the period paid in cash or by cheque: one link of the box, on an entry there.
    const auto umaVezCadaBaixa = [&] {
        EXPECT_EQ(conta(contingencia,
                        "SELECT COUNT(*) FROM DBA.TBRECBAIXA B WHERE B.EMPRESA = '001' AND B.DINHEIRO + B.CHEQUE_AVISTA "
                        "<> 0 AND " + noPeriodo("B.DATA_PAGAMENTO") + " AND (SELECT COUNT(*) FROM "
                        "DBA.TBCXALANCTO_LIG_REC L JOIN DBA.TBCXALANCTO C ON C.EMPRESA = L.EMPRESA AND C.CAIXA = "
                        "L.CAIXA AND C.DATA = L.DATA AND C.CODIGO = L.CODIGO WHERE L.EMPRESA = B.EMPRESA AND L.CAIXA = "
                        "'001' AND L.CLIENTE = B.CLIENTE AND L.SERIE = B.SERIE AND L.NR_DOCUMENTO = B.NR_DOCUMENTO AND "
                        "L.PARCELA = B.PARCELA AND L.DATA_PAGAMENTO = B.DATA_PAGAMENTO) <> 1"),
                  0);
    };
    // Without the cash book first; then with it, whose official entries replace the write-off copy's.
    ASSERT_EQ(linhas(contingencia, "TBCXALANCTO"), 0);
    for (const bool comCaixa : {false, true}) {
        SCOPED_TRACE(comCaixa ? "com Mov. Caixa" : "sem Mov. Caixa");
        ajustes.MovCaixa = comCaixa;
        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez);
            const copiador::ResultadoPassos r = executa();
            ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
            if (vez == 1) {
                EXPECT_EQ(r.total.copiados, 0);
            }
            umaVezCadaBaixa();
            if (comCaixa) {
                confereCaixa();
                confere("TBCXALANCTO_LIG_REC", "EMPRESA = '001' AND " + noPeriodo("DATA"));
                continue;
            }
            // The write-off copy's own: dated the day it runs, numbered by the cash book.
            namespace vira = test::vira;
            EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                            {.tabela = "TBCXALANCTO_LIG_REC",
                                             .tabelaOrigem = "TBRECBAIXA",
                                             .origem = pagas,
                                             .destino = "",
                                             .chave = {"CLIENTE", "SERIE", "NR_DOCUMENTO", "PARCELA", "DATA_PAGAMENTO"},
                                             .excecoes = {{"DATA", vira::Fixo(db::Date{2024, 3, 20})},
                                                          {"CAIXA", vira::Fixo("001")},
                                                          {"CODIGO", vira::NaoComparada()},
                                                          {"VALOR", vira::Coluna("VALOR_BAIXA")}}}));
            const auto com = [](const std::string& prefixo, const char* coluna) {
                return vira::Com([prefixo, coluna](const db::Value&, const test::Linha& l) {
                    return db::Value(prefixo + l[coluna].toText());
                });
            };
            std::map<std::string, test::Esperado> lancamento{
                {"CAIXA", vira::Fixo("001")},          {"DATA", vira::Fixo(db::Date{2024, 3, 20})},
                {"CODIGO", vira::NaoComparada()},      {"HISTORICO", vira::Fixo("RECEBIMENTO")},
                {"VALOR_DH", vira::Coluna("DINHEIRO")}, {"VALOR_CH", vira::Coluna("CHEQUE_AVISTA")},
                {"COMPLEMENTO1", com("REF. ", "NR_DOCUMENTO")}, {"COMPLEMENTO2", com("CLIENTE:", "CLIENTE")},
                {"DOCUMENTO", vira::Coluna("NR_DOCUMENTO")}, {"ORIGEM", vira::Fixo("REC")},
                {"USUARIO", vira::Fixo("MASTER")}};
            for (const char* c : {"AMORTIZACAO", "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL",
                                  "ID_MOV_CCUSTO", "ID_TRANSFERENCIA", "ID_INTEGRACAO_CTB", "CONTA_CTB", "DATA_DIGITACAO"})
                lancamento[c] = vira::Nulo();
            EXPECT_TRUE(test::ConfereLinhas(
                oficial.connection(), contingencia.connection(),
                {.tabela = "TBCXALANCTO",
                 .tabelaOrigem = "TBRECBAIXA",
                 .origem = pagas,
                 .sqlDestino = "SELECT C.*, L.CLIENTE, L.SERIE, L.NR_DOCUMENTO, L.PARCELA, L.DATA_PAGAMENTO FROM "
                               "DBA.TBCXALANCTO C JOIN DBA.TBCXALANCTO_LIG_REC L ON L.EMPRESA = C.EMPRESA AND L.CAIXA = "
                               "C.CAIXA AND L.DATA = C.DATA AND L.CODIGO = C.CODIGO",
                 .chave = {"CLIENTE", "SERIE", "NR_DOCUMENTO", "PARCELA", "DATA_PAGAMENTO"},
                 .excecoes = lancamento}));
            EXPECT_EQ(linhas(contingencia, "TBCXALANCTO"), linhas(contingencia, "TBCXALANCTO_LIG_REC"));
        }
    }
    // Official entries copied without their links (as before links were copied) get them.
    run(contingencia, "DELETE FROM DBA.TBCXALANCTO_LIG_REC");
    const copiador::ResultadoPassos r = executa();
    ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
    confereCaixa();
    confere("TBCXALANCTO_LIG_REC", "EMPRESA = '001' AND " + noPeriodo("DATA"));
    umaVezCadaBaixa();
    EXPECT_EQ(fireTriggers(), "ON");
}

// An order the contingency database refuses: the register movements and fiscal-document rows that
// name it are left out, its failure said once by each step, and every other row of both steps is
// copied.
TEST_F(Movimentacao, AFailingOrderLeavesEveryOtherRowOfTheRegisterAndFiscalDocumentStepsCopied) {
    if (IsSkipped()) return;
    const std::string docDoPeriodo = "EMPRESA = '001' AND " + noPeriodo("DATADOC");
    // The order with most fiscal-document rows among those of the period's register movements.
    const Rows candidatos = rows(oficial,
        "SELECT M.PEDIDO, (SELECT COUNT(*) FROM DBA.TBVENPEDIDO_DOC_FISCAL D WHERE D.EMPRESA = M.EMPRESA AND D.PEDIDO = "
        "M.PEDIDO AND DATE(D.DATADOC) >= '2024/03/01' AND DATE(D.DATADOC) <= '2024/03/20') AS N FROM DBA.TBVENMOVIMENTO "
        "M WHERE " + movimentoDoPeriodo("M") + " AND M.PEDIDO IS NOT NULL ORDER BY 2 DESC, 1");
    ASSERT_FALSE(candidatos.empty());
    const std::string ruim = candidatos[0][0];
    ASSERT_GT(std::stoll(candidatos[0][1]), 1);
    const std::string deRuim = "PEDIDO = '" + ruim + "'";
    const long long movimentos = linhas(oficial, "TBVENMOVIMENTO", movimentoDoPeriodo("X") + " AND X." + deRuim);
    const long long documentos = linhas(oficial, "TBVENPEDIDO_DOC_FISCAL", "X.EMPRESA = '001' AND " +
                                                                                noPeriodo("X.DATADOC") + " AND X." + deRuim);
    ASSERT_GT(linhas(oficial, "TBVENMOVIMENTO", movimentoDoPeriodo("X") + " AND X.PEDIDO > '" + ruim + "'"), 0);
    ASSERT_GT(linhas(oficial, "TBVENPEDIDO_DOC_FISCAL", "X.EMPRESA = '001' AND X.PEDIDO > '" + ruim + "'"), 0);
    run(contingencia, "CREATE TABLE DBA.RECUSADO (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER RECUSA BEFORE INSERT ON DBA.TBVENPEDIDO FOR EACH ROW WHEN (NEW.PEDIDO = '" + ruim +
                          "') BEGIN INSERT INTO DBA.RECUSADO (X) VALUES (NULL) END");
    ajustes.DesabilitarTrigger = false;
    ajustes.Automatico = true;
    ajustes.MovRegistradora = ajustes.DocFiscal = true;
    const copiador::ResultadoPassos r = executa();
    ASSERT_EQ(r.passos.size(), 2u);
    EXPECT_EQ(r.passos[0].second.falhas, movimentos);
    EXPECT_EQ(r.passos[1].second.falhas, documentos);
    EXPECT_FALSE(r.passos[0].second.interrompida);
    EXPECT_FALSE(r.passos[1].second.interrompida);
    confere("TBVENMOVIMENTO", movimentoDoPeriodo("TBVENMOVIMENTO") + " AND (PEDIDO IS NULL OR NOT " + deRuim + ")");
    confere("TBVENFECHAMENTO", "EXISTS (SELECT NULL FROM DBA.TBVENMOVIMENTO M WHERE M.REGISTRADORA = "
                               "TBVENFECHAMENTO.REGISTRADORA AND M.FECHAMENTO = TBVENFECHAMENTO.FECHAMENTO AND " +
                                   movimentoDoPeriodo("M") + " AND (M.PEDIDO IS NULL OR NOT M." + deRuim + "))");
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBVENPEDIDO_DOC_FISCAL",
                                     .origem = docDoPeriodo + " AND NOT " + deRuim,
                                     .destino = "EMPRESA = '001' AND " + noPeriodo("DATADOC"),
                                     .chave = {"EMPRESA", "PEDIDO", "TIPODOC", "DATADOC"},
                                     .excecoes = {{"IDSEQPEDIDODOCFISCAL", test::vira::NaoComparada()}}}));
    EXPECT_EQ(linhas(contingencia, "TBVENPEDIDO", "X." + deRuim), 0);
    // The order's own line, once in each step, and no other.
    EXPECT_TRUE(MemoLog.lines().lines().empty()) << MemoLog.lines().lines().front();
    const std::vector<std::string> l = log();
    ASSERT_EQ(l.size(), 2u);
    for (const std::string& linha : l)
        EXPECT_EQ(linha.rfind("Venda - TBVENPEDIDO (EMPRESA = '001', PEDIDO = '" + ruim + "'): ", 0), 0u) << linha;
    EXPECT_NE(fireTriggers(), "OFF");
}

// After a run, and after a second one in the same run of the window (the next company), the traces of
// the write-offs, the fiscal-document rows and the NF-e records hold the last batch each step built,
// though the rows they write came with their sales.
TEST_F(Movimentacao, TheStepsTracesHoldTheirLastBatchAfterEveryRun) {
    if (IsSkipped()) return;
    ajustes.Vendas = ajustes.Cupom = ajustes.Baixas = ajustes.DocFiscal = ajustes.MovNfeSAI = true;
    ContextoCopia& c = contexto();
    const std::string ultimoNfe = one(oficial, "SELECT MAX(N.PEDIDO) FROM DBA.TBVENNFECORVANE N WHERE N.EMPRESA = '001' "
                                               "AND N.ULTIMA_CONSULTA >= '2024/03/01' AND N.ULTIMA_CONSULTA < '2024/03/21'");
    ASSERT_NE(ultimoNfe, "NULL");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const copiador::ResultadoPassos r =
            copiador::ExecutaPassos(c, PassosMovimentacao(), "Movimentação - 001", {}, copiador::Painel::Movimentacao);
        ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
        EXPECT_NE(traco("LogErroReprocessamentoBaixas.txt").find("UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO"),
                  std::string::npos);
        EXPECT_NE(traco(kTracoDocFiscal).find("INSERT INTO dba.TBVENPEDIDO_DOC_FISCAL"), std::string::npos);
        EXPECT_NE(traco(kTracoNfe).find("UPDATE DBA.TBVENNFECORVANE SET"), std::string::npos) << traco(kTracoNfe);
        EXPECT_NE(traco(kTracoNfe).find("PEDIDO = '" + ultimoNfe + "'"), std::string::npos) << traco(kTracoNfe);
    }
}

// A write-off by value numbered its register movement in the contingency database with a number an
// official movement of the period holds: the official movement arrives whole under its number, the
// write-off's goes to the register's next number with its write-off row, and a rerun moves nothing.
TEST_F(Movimentacao, AWriteOffsRegisterMovementMakesWayForTheOfficialOne) {
    if (IsSkipped()) return;
    const Rows primeiro = rows(oficial, "SELECT REGISTRADORA, OPERACAO FROM DBA.TBVENMOVIMENTO WHERE " +
                                            movimentoDoPeriodo("TBVENMOVIMENTO") + " AND PEDIDO IS NULL ORDER BY 1, 2");
    ASSERT_FALSE(primeiro.empty());
    const std::string reg = primeiro[0][0], op = primeiro[0][1];
    run(contingencia,
        "INSERT INTO DBA.TBVENMOVIMENTO (EMPRESA,REGISTRADORA,OPERACAO,PEDIDO,DATA_REGISTRO,CHEQUE,DINHEIRO,PRODUTO,"
        "TROCO,HISTORICO_CXA,COMPLEMENTO,CARTAO_CREDITO,CARTAO_DEBITO,TIPO,USUARIO) VALUES ('001', '" +
            reg + "', " + op +
            ", NULL, '2024/03/19 09:00:00', 0, 0, 0, 0, NULL, 'BAIXA DO CONTAS A RECEBER', 0, 0, '6', 'MASTER')");
    run(contingencia,
        "INSERT INTO DBA.TBRECBAIXA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, VALOR_BAIXA, "
        "REGISTRADORA, OPERACAO, EMPRESA_BAIXA) VALUES ('001', '999999', '1', '0000001', '001', '2024/03/19 09:00:00', "
        "10, '" + reg + "', " + op + ", '001')");

    ajustes.MovRegistradora = true;
    const copiador::ResultadoPassos r = executa();
    ASSERT_TRUE(r.total.ok()) << r.total.primeiroErro;
    confere("TBVENMOVIMENTO", movimentoDoPeriodo("TBVENMOVIMENTO"), {}, {}, "TIPO <> '6'");
    const std::string baixa =
        "SELECT M.OPERACAO FROM DBA.TBVENMOVIMENTO M JOIN DBA.TBRECBAIXA B ON B.EMPRESA_BAIXA = M.EMPRESA AND "
        "B.REGISTRADORA = M.REGISTRADORA AND B.OPERACAO = M.OPERACAO WHERE M.TIPO = '6' AND M.REGISTRADORA = '" + reg + "'";
    const Rows depois = rows(contingencia, baixa);
    ASSERT_EQ(depois.size(), 1u);
    EXPECT_GT(std::stoll(depois[0][0]), std::stoll(op));
    EXPECT_EQ(linhas(contingencia, "TBVENMOVIMENTO", "X.TIPO = '6'"), 1);

    const copiador::ResultadoPassos de_novo = executa();
    EXPECT_TRUE(de_novo.total.ok()) << de_novo.total.primeiroErro;
    EXPECT_EQ(de_novo.total.copiados, 0);
    EXPECT_EQ(rows(contingencia, baixa), depois);
}

// The tab's boxes, each asking for its own step (the write-offs' box for two), under its caption and
// in the tab's order; a box alone runs its step alone.
TEST_F(Movimentacao, EachBoxRunsItsStepUnderItsCaptionInTheTabsOrder) {
    if (IsSkipped()) return;
    using A = AjustesCopia;
    struct Esperado {
        bool A::*caixa;
        const char* nome;
        const char* legenda;
    };
    const Esperado kPassos[] = {
        {&A::EntradasNF, "Entradas", "Entradas ->"},
        {&A::EntradasNFCanc, "Entradas Canc.", "Entradas Canc.->"},
        {&A::Vendas, "Vendas N.F.", "Vendas N.F.->"},
        {&A::VendasCanc, "Vendas N.F. Canc.", "Vendas N.F. Canc.->"},
        {&A::Cupom, "Vendas C.F.", "Vendas C.F. ->"},
        {&A::Baixas, "Baixas", "Baixas ->"},
        {&A::Baixas, "Baixas Cheque", "Baixas Cheque ->"},
        {&A::MovRegistradora, "Mov.Registradora", "Mov.Registradora ->"},
        {&A::MovCaixa, "Mov.Caixa", "Mov.Caixa ->"},
        {&A::MovRec, "Mov.Rec", "Mov.Rec ->"},
        {&A::DocFiscal, "Doc.Fiscal", "Doc.Fiscal ->"},
        {&A::DadosPAF, "Dados PAF-ECF", "Dados PAF-ECF ->"},
        {&A::MovNfeSAI, "Dados NFE-Saida", "Dados NFE-Saida ->"},
        {&A::VinculaReducao, "Vinculando VENDA-REDZ", "Vinculando VENDA-REDZ ->"},
        {&A::EstMensal, "Est. Mensal", "Est. Mensal ->"},
    };
    const std::vector<copiador::Passo> passos = PassosMovimentacao();
    ASSERT_EQ(passos.size(), std::size(kPassos));
    for (std::size_t i = 0; i < passos.size(); ++i) {
        SCOPED_TRACE(kPassos[i].nome);
        EXPECT_EQ(passos[i].nome, kPassos[i].nome);
        EXPECT_EQ(passos[i].legenda, kPassos[i].legenda);
        EXPECT_FALSE(passos[i].encerraNaFalha);
    }
    // Each box alone: the steps it asks for, and only them, run.
    for (const Esperado& e : kPassos) {
        SCOPED_TRACE(e.nome);
        AjustesCopia a;
        a.*e.caixa = true;
        std::vector<std::string> pedidos, esperados;
        for (const copiador::Passo& p : passos)
            if (copiador::Executa(p, a)) pedidos.push_back(p.nome);
        for (const Esperado& f : kPassos)
            if (f.caixa == e.caixa) esperados.push_back(f.nome);
        EXPECT_EQ(pedidos, esperados);
    }
    // The sales' box alone, run: its step alone writes, the invoice sales only.
    ajustes.Vendas = true;
    const auto r = executa();
    ASSERT_EQ(r.passos.size(), 1u);
    EXPECT_EQ(r.passos[0].first, "Vendas N.F.");
    EXPECT_GT(r.passos[0].second.copiados, 0);
    EXPECT_EQ(linhas(contingencia, "TBVENPEDIDO", "X.NOTA_FISCAL = '0000000' AND X.NUMERO_NFCE IS NULL"), 0);
    EXPECT_EQ(LabelInfo.caption().rfind("Enviando Ped.:", 0), 0u) << LabelInfo.caption();
}

}  // namespace
}  // namespace talvex::transfer::testing
