// The movement run's table of steps over the generator's data: each payment in the cash book once
// when the write-offs and the cash book go in the same run, and a write-off's register movement
// that holds an official movement's number making way for it.
#include <string>
#include <vector>

#include "PeriodoFixture.h"
#include "forms/copiador/Passos.h"
#include "forms/transfer/Movimentacao.h"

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
// the period's cash book, and the contingency's cash book is the official one, entry for entry, no
// entry booked a second time by the write-off copy.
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
    EXPECT_EQ(linhas(contingencia, "TBCXALANCTO_LIG_REC"), 0);

    // Without the cash book in the run, the write-off books its payment as before.
    run(contingencia, "DELETE FROM DBA.TBRECBAIXA");
    run(contingencia, "DELETE FROM DBA.TBCXALANCTO");
    ajustes.MovCaixa = false;
    ASSERT_TRUE(executa().total.ok());
    EXPECT_EQ(linhas(contingencia, "TBCXALANCTO", "X.ORIGEM = 'REC' AND X.DATA = '2024/03/20'"),
              linhas(contingencia, "TBCXALANCTO_LIG_REC"));
    EXPECT_GT(linhas(contingencia, "TBCXALANCTO_LIG_REC"), 3);
    EXPECT_EQ(fireTriggers(), "ON");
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
