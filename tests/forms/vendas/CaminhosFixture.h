#pragma once
// One sale, whichever copies bring it and in whatever order a store runs them: the period copies,
// the fiscal books, single copies, the proposal dialog, maintenance. The generator's month of one
// company, every step that writes or names a sale ticked, and what a sequence must leave: every sale
// of the period in the contingency database once (as the record of the copies names it), with
// every row its source has, column for column, under whatever number it was written; a second run
// changes nothing. The contingency's counter starts behind the official numbers, as a fresh
// contingency database has it.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "forms/execucao/PeriodoFixture.h"
#include "RegrasDaVenda.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Passos.h"
#include "forms/execucao/Movimentacao.h"
#include "forms/vendas/LivrosFiscais.h"

namespace talvex::transfer::testing {

using namespace test::vira;

// The period's sales: the orders the period copies take, as a condition on the order P.
const std::string kVendas = "P.EMPRESA = '001' AND P.PROPOSTA = 'N' AND P.STATUS <> 'C' AND (P.NOTA_FISCAL <> '0000000' "
                            "OR P.NUMERO_NFCE IS NOT NULL OR P.NUMERO_ECF IS NOT NULL) AND P.DATA_VENDA >= '2024/03/01' "
                            "AND P.DATA_VENDA <= '2024/03/20'";

class CaminhosDaVenda : public PeriodoFixture {
protected:
    void SetUp() override {
        PeriodoFixture::SetUp();
        gera(linhas(), empresas());
        if (IsSkipped()) return;
        run(contingencia, "UPDATE DBA.TBGERULTIMOCODIGO SET ULTIMO = 0");
        ajustes.DtInicioFiscal = ajustes.Inicio;
        ajustes.DtFinalFiscal = ajustes.Fim;
        // Every step that writes or names a sale (the stock entries need the registers run first).
        for (bool AjustesCopia::*caixa :
             {&AjustesCopia::Vendas, &AjustesCopia::VendasCanc,
              &AjustesCopia::Cupom, &AjustesCopia::Baixas, &AjustesCopia::MovRegistradora, &AjustesCopia::MovCaixa,
              &AjustesCopia::MovRec, &AjustesCopia::DocFiscal, &AjustesCopia::DadosPAF, &AjustesCopia::MovNfeSAI,
              &AjustesCopia::VinculaReducao})
            ajustes.*caixa = true;
        ajustes.Automatico = true;
    }

    // The generator's rows (and orders) per table.
    virtual std::string linhas() const { return "60"; }
    virtual std::string empresas() const { return "1"; }

    copiador::ResultadoPassos movimento() {
        return copiador::ExecutaPassos(ctx, PassosMovimentacao(), "Movimentação - 001", {},
                                       copiador::Painel::Movimentacao);
    }
    ::testing::AssertionResult semFalha(const copiador::ResultadoPassos& r) {
        if (r.total.ok()) return ::testing::AssertionSuccess();
        auto f = ::testing::AssertionFailure() << r.total.primeiroErro;
        for (const std::string& l : log()) f << "\n" << l;
        return f;
    }
    ResultadoCopia fiscais() { return ReplicaLivrosFiscais(ctx, LabelInfo, ProgressBarUni); }
    std::vector<std::string> vendas() {
        std::vector<std::string> v;
        for (const auto& r : rows(oficial, "SELECT P.PEDIDO FROM DBA.TBVENPEDIDO P WHERE " + kVendas + " ORDER BY 1"))
            v.push_back(r[0]);
        return v;
    }

    // The record's copies of company `empresa`'s official orders in company `destino`: official number
    // -> number there. An official order named twice, or a number named for two, fails the test.
    std::map<std::string, std::string> copias(const std::string& empresa = "001", const std::string& destino = "001") {
        std::map<std::string, std::string> m;
        std::set<std::string> numeros;
        for (const auto& r : rows(contingencia, "SELECT PEDIDO_ORIGEM, PEDIDO FROM DBA.TVFC_COPIA_PEDIDO WHERE "
                                                "EMPRESA_ORIGEM = '" + empresa + "' AND EMPRESA = '" + destino +
                                                "' AND PEDIDO_ORIGEM IS NOT NULL")) {
            EXPECT_TRUE(m.emplace(r[0], r[1]).second) << "a venda " << r[0] << " está registrada duas vezes";
            EXPECT_TRUE(numeros.insert(r[1]).second) << "o pedido " << r[1] << " é a cópia de duas vendas";
        }
        return m;
    }

    // Every sale of the period once in the contingency database, through the record, its order there.
    void umaVezCada() {
        const std::map<std::string, std::string> m = copias();
        for (const std::string& v : vendas()) {
            const auto it = m.find(v);
            ASSERT_NE(it, m.end()) << "a venda " << v << " não está no banco de contingência";
            EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" +
                                              it->second + "'"),
                      1)
                << v;
        }
    }

    // The contingency's orders under the official numbers the record says they are copies of; every
    // other order out of the way (under numbers no official order has).
    void numerosOficiais() {
        const std::map<std::string, std::string> m = copias();
        std::map<std::string, std::string> para;  // contingency number -> official number
        for (const auto& [daVenda, numero] : m) para[numero] = daVenda;
        const auto renumera = [&](const std::string& de, const std::string& a) {
            for (const char* t : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENCONSUMIDOR", "TBVENNFECORVANE", "TBVENNFCE",
                                  "TBVENPEDIDO_PARCELAS", "TBVENPEDIDO_DOC_FISCAL", "TBVENMOVIMENTO"})
                run(contingencia, std::string("UPDATE DBA.") + t + " SET PEDIDO = '" + a + "' WHERE EMPRESA = '001' AND "
                                  "PEDIDO = '" + de + "'");
            for (const char* t : {"TBRECORIGEM", "TBRECPREDATADO"})
                run(contingencia, std::string("UPDATE DBA.") + t + " SET PEDIDO_VENDA = '" + a +
                                      "' WHERE EMPRESA = '001' AND PEDIDO_VENDA = '" + de + "'");
        };
        // Out of the way first (no official number looks like these), then to the official numbers.
        std::map<std::string, std::string> temporario;
        int n = 0;
        for (const auto& r : rows(contingencia, "SELECT PEDIDO FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001'")) {
            const auto it = para.find(r[0]);
            const std::string t = (it != para.end() ? "T" : "Z") + std::to_string(1000000 + ++n).substr(1);
            renumera(r[0], t);
            if (it != para.end()) temporario[t] = it->second;
        }
        for (const auto& [t, oficialDe] : temporario) renumera(t, oficialDe);
    }

    // Every sale of the period whole, each row against its source: what every copy writes the same
    // way compared, what depends on the copy that came first listed.
    void vendasInteiras() {
        // An order of the contingency database's own (out of the way, under a "Z" number) is no sale's copy.
        const auto naVenda = [](const std::string& tabela, const char* coluna = "PEDIDO") {
            return "EMPRESA = '001' AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = " + tabela +
                   ".EMPRESA AND P.PEDIDO = " + tabela + "." + coluna + " AND P.PEDIDO NOT LIKE 'Z%' AND " + kVendas + ")";
        };
        const auto confereTabela = [&](test::Conferencia c) {
            EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(), c));
        };
        std::map<std::string, test::Esperado> cabecalho{
            {"ID_INTEGRACAO_CTB", Nulo()},
            {"REGISTRADO", NaoComparada()},              // 'S', or the source's under a drawn number
            {"ID_ECFREDUCAO", NaoComparada()},           // the link to the reductions gives it later
            {"NRPROTOLOCOCANCELAMENTONFCE", NaoComparada()},  // the invoice update of a present order
            {"OBSERVACAO", ObservacaoAparada()}};
        for (const char* c : {"CODIGO_APL_PECA", "CODIGO_APL_SERVICO", "CODIGO_CCUSTO_PECA", "CODIGO_CCUSTO_SERVICO",
                              "COMISSAO_ADICIONAL", "EMPRESA_CCUSTO", "ID_MOV_CCUSTO", "MOTIVO_PERDA", "PEDIDO_ORIGEM",
                              "SEQUENCIA_SG_COMPL", "SG_INTERNA", "NFE_VOLUME", "NFE_ESPECIE", "NFE_MARCA", "NFE_NUMERO",
                              "NFE_PESO_BRUTO", "NFE_PESO_LIQUIDO", "USUARIO_TRANSMISSAO_CORVANE"})
            cabecalho[c] = Nulo();
        confereTabela({.tabela = "TBVENPEDIDO", .origem = naVenda("TBVENPEDIDO"), .excecoes = cabecalho});

        std::map<std::string, test::Esperado> item{{"ADICIONAL_SAIDA", Nulo()},
                                                   {"VALOR_IPI", Nulo()},
                                                   {"ALIQMEDTRIB", Nulo()},
                                                   {"COD_ST_ICMS", CstPelaAliquota("ALIQUOTA_ICMS")}};
        for (const char* c : {"CFOP", "CST_ICMS_ECF", "ALIQ_ICMS_ECF", "BASE_CALC_ICMS_ECF", "VALOR_ICMS_ECF"}) item[c] = Nulo();
        confereTabela({.tabela = "TBVENITENSPEDIDO", .origem = naVenda("TBVENITENSPEDIDO"), .excecoes = item});
        confereTabela({.tabela = "TBUNIMOV_ALMOX",
                       .origem = "EMPRESA = '001' AND IDENTIFICADOR <> 0 AND EXISTS (SELECT NULL FROM "
                                 "DBA.TBVENITENSPEDIDO I JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = I.EMPRESA AND P.PEDIDO = "
                                 "I.PEDIDO WHERE I.EMPRESA = TBUNIMOV_ALMOX.EMPRESA AND I.IDENTIFICADOR = "
                                 "TBUNIMOV_ALMOX.IDENTIFICADOR AND P.PEDIDO NOT LIKE 'Z%' AND " + kVendas + ")"});
        // An item of identifier 0 moved no stock: no movement of identifier 0 (another origin's) came with it.
        EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX WHERE IDENTIFICADOR = 0"), 0);
        const test::Esperado semRetorno = SemRetorno();
        confereTabela({.tabela = "TBVENNFECORVANE", .origem = naVenda("TBVENNFECORVANE"), .excecoes = {{"MENSAGEM", semRetorno}}});
        confereTabela({.tabela = "TBVENNFCE",
                       .origem = naVenda("TBVENNFCE"),
                       .chave = {"EMPRESA", "PEDIDO", "ULTIMA_CONSULTA", "STATUS"},
                       .excecoes = {{"MENSAGEM", semRetorno}}});
        confereTabela({.tabela = "TBVENCONSUMIDOR",
                       .origem = naVenda("TBVENCONSUMIDOR") + " AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO C WHERE "
                                 "C.EMPRESA = TBVENCONSUMIDOR.EMPRESA AND C.PEDIDO = TBVENCONSUMIDOR.PEDIDO AND "
                                 "(C.CLIENTE IS NULL OR C.CLIENTE = ''))",
                       .excecoes = {{"FAX", Nulo()}, {"CELULAR", Nulo()}, {"CONTATO", Nulo()}, {"NR_ENDERECO", Nulo()}}});
        confereTabela({.tabela = "TBVENPEDIDO_PARCELAS", .origem = naVenda("TBVENPEDIDO_PARCELAS")});
        confereTabela({.tabela = "TBVENPEDIDO_DOC_FISCAL",
                       .origem = naVenda("TBVENPEDIDO_DOC_FISCAL"),
                       .chave = {"EMPRESA", "PEDIDO", "TIPODOC", "DATADOC"},
                       .excecoes = {{"IDSEQPEDIDODOCFISCAL", NaoComparada()}}});
        std::map<std::string, test::Esperado> origem;
        for (const char* c : {"EMPRESA_CCUSTO", "CODIGO_CCUSTO", "INDICE", "CONTA_CTB", "EMPRESA_APL", "CODIGO_APL",
                              "ID_RENEGOCIACAO", "ID_INTEGRACAO_CTB", "DATA_DIGITACAO"})
            origem[c] = Nulo();
        confereTabela({.tabela = "TBRECORIGEM", .origem = naVenda("TBRECORIGEM", "PEDIDO_VENDA"), .excecoes = origem});
        const auto doReceber = [&](const std::string& x) {
            return "EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = " + x + ".EMPRESA AND O.CLIENTE = " + x +
                   ".CLIENTE AND O.SERIE = " + x + ".SERIE AND O.NR_DOCUMENTO = " + x + ".NR_DOCUMENTO AND " +
                   naVenda("O", "PEDIDO_VENDA") + ")";
        };
        // The block is not written by the copy: the destination's default.
        confereTabela({.tabela = "TBRECDOCUMENTO", .origem = doReceber("TBRECDOCUMENTO"),
                       .excecoes = {{"BLOQUEADO", Fixo(db::Value("N"))}, {"USUARIO_BLOQUEIO", Nulo()}}});
        std::map<std::string, test::Esperado> baixa;
        for (const char* c : {"CCUSTO_OUTROS", "ID_INTEGRACAO_CTB", "OBSERVACAO", "ID_RETORNO", "PAG_AUTORIZACAO", "PERMUTA"})
            baixa[c] = Nulo();
        for (const char* c : {"REGISTRADORA", "OPERACAO"}) baixa[c] = NaoComparada();  // the register step's own
        confereTabela({.tabela = "TBRECBAIXA", .origem = doReceber("TBRECBAIXA"), .excecoes = baixa});
        std::map<std::string, test::Esperado> cheque;
        for (const char* c : {"CONTA_CTB", "TRANSACAO", "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL",
                              "ID_MOV_CCUSTO", "ID_CUSTODIA", "ID_INTEGRACAO_CTB"})
            cheque[c] = Nulo();
        confereTabela({.tabela = "TBRECPREDATADO", .origem = naVenda("TBRECPREDATADO", "PEDIDO_VENDA"), .excecoes = cheque});
    }

    // What the movement run writes: the sales and what hangs on them, the registers they call, the
    // money movements.
    std::map<std::string, Rows> retrato() {
        std::map<std::string, Rows> r;
        for (const char* t : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBUNIMOV_ALMOX", "TBVENNFECORVANE", "TBVENNFCE",
                              "TBVENCONSUMIDOR", "TBVENPEDIDO_PARCELAS", "TBVENPEDIDO_DOC_FISCAL", "TBRECORIGEM",
                              "TBRECDOCUMENTO", "TBRECBAIXA", "TBRECPREDATADO", "TBESTPRODUTO", "TBESTCOMISSIONADO",
                              "TBUNICLIFOR", "TBUNICLIFORDADOS", "TBESTITENSTABELAPRECO", "TBCXALANCTO",
                              "TBCXALANCTO_LIG_REC", "TBVENMOVIMENTO", "TBVENFECHAMENTO", "TBVENECF_REDUCAO",
                              "TBVENECF_REDUCAO_TOTALIZADOR"})
            r[t] = rows(contingencia, std::string("SELECT * FROM DBA.") + t + " ORDER BY 1, 2, 3, 4");
        return r;
    }

    // After a sequence: each sale once, whole; the runs again write nothing.
    void confere() {
        umaVezCada();
        // As a store runs them: the fiscal books of the period too (a first time when the sequence
        // had them not), then both again.
        EXPECT_TRUE(fiscais().ok());
        const auto antes = retrato();
        const auto r = movimento();
        for (const auto& [passo, c] : r.passos) EXPECT_EQ(c.copiados, 0) << passo;
        EXPECT_EQ(fiscais().copiados, 0);
        EXPECT_EQ(retrato(), antes);
        // No row of the record names an order the contingency database does not hold.
        EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TVFC_COPIA_PEDIDO R WHERE NOT EXISTS (SELECT NULL FROM "
                                      "DBA.TBVENPEDIDO V WHERE V.EMPRESA = R.EMPRESA AND V.PEDIDO = R.PEDIDO)"),
                  0);
        numerosOficiais();
        vendasInteiras();
        EXPECT_EQ(fireTriggers(), "ON");
    }
};

}  // namespace talvex::transfer::testing
