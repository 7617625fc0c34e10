// One sale, whichever copies bring it and in whatever order a store runs them: the fiscal books,
// the movement run, single copies, the proposal dialog, a run with a failing order, an eliminated
// order copied again. After each sequence every sale of the period is in the contingency database
// once (no identifying key on two orders), with every row its source has, column for column, under
// whatever number it was written; and a second run changes nothing. The contingency's counter
// starts behind the official numbers, as a fresh contingency database has it.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PeriodoFixture.h"
#include "RegrasDaVenda.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Passos.h"
#include "forms/tools/pedidos/Manutencao.h"
#include "forms/transfer/fiscal/LivrosFiscais.h"
#include "forms/transfer/Movimentacao.h"
#include "framework/SqlLiterals.h"
#include "support/DiscoCheio.h"

namespace talvex::transfer::testing {
namespace {

using namespace test::vira;

// The period's sales: the orders the period copies take, as a condition on the order P.
const std::string kVendas = "P.EMPRESA = '001' AND P.PROPOSTA = 'N' AND P.STATUS <> 'C' AND (P.NOTA_FISCAL <> '0000000' "
                            "OR P.NUMERO_NFCE IS NOT NULL OR P.NUMERO_ECF IS NOT NULL) AND P.DATA_VENDA >= '2024/03/01' "
                            "AND P.DATA_VENDA <= '2024/03/20'";

// What the identifying keys of an order read, for the map of official to contingency numbers.
std::vector<std::string> marcas(const Rows::value_type& r) {
    // PEDIDO, CHAVE_ACESSO_DANFE, CHAVEACESSO_NFCE, NOTA_FISCAL, SERIE_NF, NUMERO_COO, DATA_VENDA
    std::vector<std::string> m;
    if (r[1] != "NULL") m.push_back("nfe " + r[1]);
    if (r[2] != "NULL") m.push_back("nfce " + r[2]);
    if (r[3] != "0000000" && r[3] != "NULL") m.push_back("nf " + r[3] + " " + r[4]);
    if (r[5] != "NULL") m.push_back("coo " + r[5] + " " + r[6]);
    return m;
}

class CaminhosDaVenda : public PeriodoFixture {
protected:
    void SetUp() override {
        PeriodoFixture::SetUp();
        gera("60");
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

    // Every identifying key once in the contingency database.
    void semChaveDupla() {
        for (const std::string& chave :
             {std::string("CHAVE_ACESSO_DANFE"), std::string("CHAVEACESSO_NFCE"), std::string("NOTA_FISCAL, SERIE_NF"),
              std::string("NUMERO_COO, DATA_VENDA")})
            EXPECT_EQ(rows(contingencia, "SELECT " + chave + ", COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND " +
                                             chave.substr(0, chave.find(',')) + " IS NOT NULL AND " +
                                             chave.substr(0, chave.find(',')) + " <> '0000000' GROUP BY " + chave +
                                             " HAVING COUNT(*) > 1"),
                      Rows{})
                << chave;
    }

    // The contingency's orders under their official numbers: each order whose keys are an official
    // sale's takes that sale's number (one order per sale, or the test fails); an order that is no
    // official sale goes out of the way.
    void numerosOficiais() {
        const std::string colunas = "SELECT PEDIDO, CHAVE_ACESSO_DANFE, CHAVEACESSO_NFCE, NOTA_FISCAL, SERIE_NF, "
                                    "NUMERO_COO, DATA_VENDA FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001'";
        std::map<std::string, std::string> daMarca;  // key -> official number
        std::set<std::string> semMarca;              // official orders nothing identifies
        for (const auto& r : rows(oficial, colunas)) {
            const auto m = marcas(r);
            if (m.empty()) semMarca.insert(r[0]);
            for (const std::string& k : m) daMarca[k] = r[0];
        }
        std::map<std::string, std::string> para;  // contingency number -> official number
        std::set<std::string> tomados;
        for (const auto& r : rows(contingencia, colunas)) {
            std::optional<std::string> oficialDe;
            for (const std::string& k : marcas(r))
                if (const auto it = daMarca.find(k); it != daMarca.end()) oficialDe = it->second;
            if (!oficialDe && marcas(r).empty() && semMarca.count(r[0])) oficialDe = r[0];
            if (!oficialDe) continue;
            EXPECT_TRUE(tomados.insert(*oficialDe).second) << "a venda " << *oficialDe << " está duas vezes";
            para[r[0]] = *oficialDe;
        }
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
        const auto naVenda = [](const std::string& tabela, const char* coluna = "PEDIDO") {
            return "EMPRESA = '001' AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = " + tabela +
                   ".EMPRESA AND P.PEDIDO = " + tabela + "." + coluna + " AND " + kVendas + ")";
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
                                 "TBUNIMOV_ALMOX.IDENTIFICADOR AND " + kVendas + ")"});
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
        confereTabela({.tabela = "TBRECDOCUMENTO", .origem = doReceber("TBRECDOCUMENTO"),
                       .excecoes = {{"USUARIO_BLOQUEIO", Nulo()}}});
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
        semChaveDupla();
        // As a store runs them: the fiscal books of the period too (a first time when the sequence
        // had them not), then both again.
        EXPECT_TRUE(fiscais().ok());
        const auto antes = retrato();
        const auto r = movimento();
        for (const auto& [passo, c] : r.passos) EXPECT_EQ(c.copiados, 0) << passo;
        EXPECT_EQ(fiscais().copiados, 0);
        EXPECT_EQ(retrato(), antes);
        numerosOficiais();
        vendasInteiras();
        EXPECT_EQ(fireTriggers(), "ON");
    }
};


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
