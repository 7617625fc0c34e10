// The generator's stock entries of company 001 copied as the movement run does: the entries typed
// yesterday and today first, then a period that holds them all. Every open entry whose nature takes
// part in the fiscal books arrives whole (header, items, stock movements, instalments, additions)
// with its supplier, payment term and products; the other open entries when the fiscal flags are
// ignored; cancelled entries and other companies never. Nothing fails, and a
// second run writes nothing.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "EntradaFixture.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::transfer::testing {
namespace {

// The entry of a row of `tabela` (a table keyed by company, supplier, series and number) is
// selected: open, of company 001 and, unless every nature counts, of a nature in the fiscal books.
std::string selecionada(bool todas, const std::string& tabela = "X") {
    const std::string x = tabela + ".";
    return x + "EMPRESA = '001' AND EXISTS (SELECT NULL FROM DBA.TBESTENTRADA E JOIN DBA.TBESTNATUREZA N ON "
               "N.EMPRESA = E.EMPRESA AND N.CODIGO = E.COD_NAT_OPERACAO WHERE E.EMPRESA = " + x + "EMPRESA AND "
               "E.FORNECEDOR = " + x + "FORNECEDOR AND E.SERIE = " + x + "SERIE AND E.NUMERO_NF = " + x + "NUMERO_NF AND "
               "E.STATUS = 'A'" + (todas ? "" : " AND N.GERA_ICMS = 'S' AND N.INTEGRADO_ESF = 'S'") + ")";
}

// The first `n` characters of a text.
db::Value primeiros(const db::Value& v, std::size_t n) {
    if (v.isNull()) return v;
    const std::string t = v.toText();
    std::size_t i = 0;
    for (std::size_t k = 0; i < t.size() && k < n; ++k)
        do ++i;
        while (i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80);
    return db::Value(t.substr(0, i));
}

class EntradasGeradas : public EntradaFixture {
protected:
    void SetUp() override {
        EntradaFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen");
        const std::string args = "--rows 30 --companies 2 --today 2024-03-20";
        test::runScriptText(oficial.connection(), test::geraDados(dir, args));
        // The registers run has brought the natures of operation before any entry.
        test::runScriptText(contingencia.connection(), test::geraDados(dir, args + " --tables TBESTNATUREZA"));
    }
    long long entradas(bool todas, const std::string& desde = "2000/01/01") {
        return test::Linhas(oficial, "TBESTENTRADA X",
                            selecionada(todas) + " AND DATE(X.DATA_DIGITACAO) >= '" + desde + "'");
    }
    ResultadoCopia periodo(const char* inicio, bool todas, bool cancelada = false) {
        ajustes.Inicio = inicio;
        ajustes.Fim = "20/03/2024";
        ajustes.IgnorarEntradaESF = todas;
        ajustes.Automatico = true;
        return copia(cancelada);
    }
    // Every selected entry and its rows, each once, every column as the copy writes it; as cancelled
    // without stock movements from the registers run.
    void inteiras(bool todas, bool cancelada = false) {
        namespace vira = test::vira;
        const auto confere = [&](const char* tabela, std::map<std::string, test::Esperado> excecoes) {
            EXPECT_TRUE(test::ConfereLinhas(
                oficial.connection(), contingencia.connection(),
                {.tabela = tabela, .origem = selecionada(todas, tabela), .destino = "", .excecoes = excecoes}));
        };
        std::map<std::string, test::Esperado> cabecalho = {
            // The note as far as the selection reads it.
            {"OBSERVACAO", vira::Com([](const db::Value& v, const test::Linha&) { return primeiros(v, 255); })}};
        for (const char* c : {"AUTORIZACAO_COMPRA", "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "PEDIDO_DEVOLUCAO",
                              "ID_INTEGRACAO_CTB", "CONTA_CTB", "HISTORICO_CTB", "ID_CONFENTRADA", "ID_ENTRADA"})
            cabecalho[c] = vira::Nulo();  // links the contingency database cannot follow
        if (cancelada) cabecalho["STATUS"] = vira::Fixo("C");
        confere("TBESTENTRADA", cabecalho);
        // An item's tax situation: empty or "00" takes the default, a zero normal rate "060".
        confere("TBESTITENSENTRADA",
                {{"PRAZO_ULT_COMPRA_ANT", vira::Nulo()},
                 {"FP_PRAZO_ULT_COMPRA", vira::Nulo()},
                 {"CST_ICMS", vira::Com([](const db::Value& v, const test::Linha& l) {
                      if (l["ALIQUOTA_ICMS_NORMAL"].toText().find_first_not_of("0.") == std::string::npos)
                          return db::Value("060");
                      return v.isNull() || v.toText().empty() || v.toText() == "00" ? db::Value("000") : v;
                  })}});
        confere("TBESTENTRADA_PRAZOCOMPRA", {});
        confere("TBESTENTRADA_ADICIONAIS", {{"ID_INTEGRACAO_CTB", vira::Nulo()}});
        confere("TBESTENTRADA_ADICIONAIS_ITENS", {});
        const std::string movimentos = "EXISTS (SELECT NULL FROM DBA.TBESTITENSENTRADA X WHERE X.EMPRESA = "
                                       "TBUNIMOV_ALMOX.EMPRESA AND X.IDENTIFICADOR = TBUNIMOV_ALMOX.IDENTIFICADOR AND " +
                                       selecionada(todas) + ")";
        if (cancelada)
            EXPECT_EQ(conta(contingencia, "TBUNIMOV_ALMOX"), 0);
        else
            EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                            {.tabela = "TBUNIMOV_ALMOX", .origem = movimentos, .destino = ""}));
        // What the entries name was made present first (a cancelled copy is no open entry to find it by).
        if (!cancelada)
            iguais("SELECT T.EMPRESA, T.CODIGO, T.DESCRICAO, T.PARCELAS, T.USUARIO, T.CHEQUE_PREDATADO FROM "
                   "DBA.TBESTPRAZOCOMPRA T WHERE EXISTS (SELECT NULL FROM DBA.TBESTENTRADA X WHERE X.PRAZO_COMPRA = T.CODIGO "
                   "AND X.EMPRESA = T.EMPRESA AND " + selecionada(todas) + ") ORDER BY T.CODIGO");
        for (const char* faltando :
             {"SELECT COUNT(*) FROM DBA.TBESTENTRADA X WHERE NOT EXISTS (SELECT NULL FROM DBA.TBUNICLIFOR F WHERE "
              "F.EMPRESA = X.EMPRESA AND F.CODIGO = X.FORNECEDOR)",
              "SELECT COUNT(*) FROM DBA.TBESTITENSENTRADA X WHERE NOT EXISTS (SELECT NULL FROM DBA.TBESTPRODUTO P WHERE "
              "P.EMPRESA = X.EMPRESA AND P.CODIGO_INT = X.PRODUTO)"})
            EXPECT_EQ(one(contingencia, faltando), "0") << faltando;
    }
    void semFalha() {
        EXPECT_TRUE(log().empty()) << log().front();
        EXPECT_TRUE(MemoLog.lines().lines().empty()) << MemoLog.lines().lines().front();
        EXPECT_TRUE(dialogs.messages().empty());
    }
};

TEST_F(EntradasGeradas, EveryOpenEntryArrivesWholeOnceWithWhatItNames) {
    // What the copy must tell apart is there: entries of yesterday and today, outside the fiscal
    // books, cancelled, and of the other company.
    const long long ontemHoje = entradas(false, "2024/03/19"), fiscais = entradas(false), abertas = entradas(true);
    ASSERT_GT(ontemHoje, 0);
    ASSERT_GT(fiscais, ontemHoje);
    ASSERT_GT(abertas, fiscais);
    ASSERT_GT(test::Linhas(oficial, "TBESTENTRADA", "EMPRESA = '001' AND STATUS = 'C'"), 0);
    ASSERT_GT(test::Linhas(oficial, "TBESTENTRADA", "EMPRESA = '002'"), 0);

    // The schedule's period, from yesterday to today.
    ResultadoCopia r = periodo("19/03/2024", false);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, ontemHoje);
    semFalha();

    r = periodo("01/01/2000", false);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.lidos, fiscais);
    EXPECT_EQ(r.copiados, fiscais - ontemHoje);
    EXPECT_EQ(r.ignorados, ontemHoje);
    inteiras(false);
    semFalha();

    r = periodo("01/01/2000", false);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, 0);
    EXPECT_EQ(r.ignorados, fiscais);
    inteiras(false);

    r = periodo("01/01/2000", true);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, abertas - fiscais);
    EXPECT_EQ(r.ignorados, fiscais);
    inteiras(true);
    semFalha();
}

// The rows of the period's entries (items, instalments, additions, the items' stock movements) are
// read with their block, a statement per table, not per entry.
TEST_F(EntradasGeradas, TheEntriesRowsAreReadABlockAtATime) {
    auto& c = dynamic_cast<db::EmbeddedConnection&>(oficial.connection());
    c.watchScans(true);
    const ResultadoCopia r = periodo("01/01/2000", true);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    ASSERT_GT(r.copiados, 4);
    for (const auto& [sql, s] : c.scans())
        for (const char* tabela : {"TBESTITENSENTRADA", "TBESTENTRADA_PRAZOCOMPRA", "TBESTENTRADA_ADICIONAIS",
                                   "TBESTENTRADA_ADICIONAIS_ITENS", "TBUNIMOV_ALMOX"})
            if (sql.find(std::string("FROM \"") + tabela + "\"") != std::string::npos) {
                EXPECT_EQ(s.executions, 1) << sql;  // the period's entries are one block
            }
    inteiras(true);
    semFalha();
}

// Each entry is a transaction inside the run's commit group. The child copies and dies without any
// clean-up, as a killed process would, after some entries: run again, every entry arrives whole, once,
// as in an undisturbed run.
class EntradasInterrompidas : public EntradasGeradas, public ::testing::WithParamInterface<int> {};

TEST_P(EntradasInterrompidas, AKilledCopyRunAgainLeavesEveryEntryWholeOnce) {
    const long long fiscais = entradas(false);
    oficial.Close();
    contingencia.Close();
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        abre(oficial, "OFICIAL");
        abre(contingencia, "CONTINGENCIA");
        int n = 0;
        aoBombear = [&] {
            if (++n == GetParam()) _exit(0);
        };
        periodo("01/01/2000", false);
        _exit(1);
    }
    int estado = 0;
    waitpid(filho, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    abre(oficial, "OFICIAL");
    abre(contingencia, "CONTINGENCIA");
    EXPECT_LT(conta(contingencia, "TBESTENTRADA"), fiscais);
    const ResultadoCopia r = periodo("01/01/2000", false);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados + r.ignorados, fiscais);
    inteiras(false);
    semFalha();
}

INSTANTIATE_TEST_SUITE_P(Morte, EntradasInterrompidas, ::testing::Values(2, 7, 15));

// From the registers run the entries arrive as cancelled, without their stock movements.
TEST_F(EntradasGeradas, FromTheRegistersRunEveryOpenEntryArrivesCancelled) {
    const ResultadoCopia r = periodo("01/01/2000", false, true);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, entradas(false));
    inteiras(false, true);
    semFalha();
}

}  // namespace
}  // namespace talvex::transfer::testing

