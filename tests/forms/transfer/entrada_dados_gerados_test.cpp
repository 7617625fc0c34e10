// The generator's stock entries of company 001 copied as the movement run does: the entries typed
// yesterday and today first, then a period that holds them all. Every open entry whose nature takes
// part in the fiscal books arrives whole (header, items, stock movements, instalments, additions)
// with its supplier, payment term and products; the other open entries when the fiscal flags are
// ignored; cancelled entries and other companies never. Nothing fails, and a
// second run writes nothing.
#include <algorithm>

#include "EntradaFixture.h"
#include "support/DadosGerados.h"

namespace talvex::transfer::testing {
namespace {

// The entry of the row X (a table keyed by company, supplier, series and number) is selected:
// open, of company 001 and, unless every nature counts, of a nature in the fiscal books.
std::string selecionada(bool todas) {
    return std::string("X.EMPRESA = '001' AND EXISTS (SELECT NULL FROM DBA.TBESTENTRADA E JOIN DBA.TBESTNATUREZA N ON "
                       "N.EMPRESA = E.EMPRESA AND N.CODIGO = E.COD_NAT_OPERACAO WHERE E.EMPRESA = X.EMPRESA AND "
                       "E.FORNECEDOR = X.FORNECEDOR AND E.SERIE = X.SERIE AND E.NUMERO_NF = X.NUMERO_NF AND "
                       "E.STATUS = 'A'") +
           (todas ? "" : " AND N.GERA_ICMS = 'S' AND N.INTEGRADO_ESF = 'S'") + ")";
}

// Each table of an entry, its order, and the columns the copy writes otherwise than the source
// holds them (links the contingency database cannot follow, the tax situation's own rule).
struct Tabela {
    const char* nome;
    const char* ordem;
    std::vector<std::string> fora;
};
const Tabela kTabelas[] = {
    {"TBESTENTRADA", "FORNECEDOR, SERIE, NUMERO_NF",
     {"AUTORIZACAO_COMPRA", "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "PEDIDO_DEVOLUCAO", "ID_INTEGRACAO_CTB", "CONTA_CTB",
      "HISTORICO_CTB", "ID_CONFENTRADA", "ID_ENTRADA"}},
    {"TBESTITENSENTRADA", "IDENTIFICADOR", {"PRAZO_ULT_COMPRA_ANT", "FP_PRAZO_ULT_COMPRA", "CST_ICMS"}},
    {"TBESTENTRADA_PRAZOCOMPRA", "FORNECEDOR, SERIE, NUMERO_NF, PARCELA", {}},
    {"TBESTENTRADA_ADICIONAIS", "FORNECEDOR, SERIE, NUMERO_NF, ADICIONAL", {"ID_INTEGRACAO_CTB"}},
    {"TBESTENTRADA_ADICIONAIS_ITENS", "FORNECEDOR, SERIE, NUMERO_NF, ADICIONAL, PRODUTO, COR, TAMANHO", {}},
};

class EntradasGeradas : public EntradaFixture {
protected:
    void SetUp() override {
        EntradaFixture::SetUp();
        if (!test::geradorCompilado()) GTEST_SKIP() << "talvexgen não compilado";
        const std::string args = "--rows 30 --companies 2 --today 2024-03-20";
        test::runScriptText(oficial.connection(), test::geraDados(dir, args));
        // The registers run has brought the natures of operation before any entry.
        test::runScriptText(contingencia.connection(), test::geraDados(dir, args + " --tables TBESTNATUREZA"));
    }
    long long entradas(bool todas, const std::string& desde = "2000/01/01") {
        return test::Linhas(oficial, "TBESTENTRADA X",
                            selecionada(todas) + " AND DATE(X.DATA_DIGITACAO) >= '" + desde + "'");
    }
    ResultadoCopia periodo(const char* inicio, bool todas) {
        ajustes.Inicio = inicio;
        ajustes.Fim = "20/03/2024";
        ajustes.IgnorarEntradaESF = todas;
        ajustes.Automatico = true;
        return copia(false);
    }
    // Every selected entry and its rows as in the official database, each once.
    void inteiras(bool todas) {
        const std::string de = " X WHERE " + selecionada(todas);
        for (const Tabela& t : kTabelas) {
            std::string colunas;
            for (const auto& c : rows(oficial, std::string("SELECT COLUMN_NAME FROM SYSCOLUMN WHERE TABLE_ID = (SELECT "
                                                           "TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = '") +
                                                   t.nome + "') ORDER BY COLUMN_ID"))
                if (std::find(t.fora.begin(), t.fora.end(), c[0]) == t.fora.end())
                    colunas += (colunas.empty() ? "X." : ", X.") + c[0];
            iguais("SELECT " + colunas + " FROM DBA." + t.nome + de + " ORDER BY " + t.ordem);
        }
        iguais("SELECT M.* FROM DBA.TBUNIMOV_ALMOX M WHERE EXISTS (SELECT NULL FROM DBA.TBESTITENSENTRADA X WHERE "
               "X.EMPRESA = M.EMPRESA AND X.IDENTIFICADOR = M.IDENTIFICADOR AND " + selecionada(todas) +
               ") ORDER BY M.IDENTIFICADOR, M.ALMOX");
        // An item's tax situation: empty or "00" takes the default, a zero normal rate "060".
        const std::string itens = de + " ORDER BY X.IDENTIFICADOR";
        EXPECT_EQ(rows(contingencia, "SELECT X.IDENTIFICADOR, X.CST_ICMS FROM DBA.TBESTITENSENTRADA" + itens),
                  rows(oficial, "SELECT X.IDENTIFICADOR, CASE WHEN X.ALIQUOTA_ICMS_NORMAL = 0 THEN '060' WHEN "
                                "COALESCE(X.CST_ICMS, '') IN ('', '00') THEN '000' ELSE X.CST_ICMS END FROM "
                                "DBA.TBESTITENSENTRADA" + itens));
        // What the entries name was made present first.
        iguais("SELECT T.EMPRESA, T.CODIGO, T.DESCRICAO, T.PARCELAS, T.USUARIO, T.CHEQUE_PREDATADO FROM "
               "DBA.TBESTPRAZOCOMPRA T WHERE EXISTS (SELECT NULL FROM DBA.TBESTENTRADA X WHERE X.PRAZO_COMPRA = T.CODIGO "
               "AND X.EMPRESA = T.EMPRESA AND " + selecionada(todas) + ") ORDER BY T.CODIGO");
        for (const char* faltando :
             {"SELECT COUNT(*) FROM DBA.TBESTENTRADA X WHERE NOT EXISTS (SELECT NULL FROM DBA.TBUNICLIFOR F WHERE "
              "F.EMPRESA = X.EMPRESA AND F.CODIGO = X.FORNECEDOR)",
              "SELECT COUNT(*) FROM DBA.TBESTITENSENTRADA X WHERE NOT EXISTS (SELECT NULL FROM DBA.TBESTPRODUTO P WHERE "
              "P.EMPRESA = X.EMPRESA AND P.CODIGO_INT = X.PRODUTO)"})
            EXPECT_EQ(one(contingencia, faltando), "0") << faltando;
        EXPECT_EQ(conta(contingencia, "TBESTENTRADA"), entradas(todas));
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

}  // namespace
}  // namespace talvex::transfer::testing
