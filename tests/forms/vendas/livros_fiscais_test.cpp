// The fiscal books copy over the generator's books of one company: every document with every row
// that hangs on it (the instalments of every invoice), every column as its source, the exit's
// identifier the contingency database's own (its items and invoices under it) and its order copied
// under a new number; a rerun writes nothing; a failing
// document is one line of Logs/ErroEntradaESF.txt, leaves nothing of itself, and the next is copied.
#include "VendasPeriodoFixture.h"
#include "forms/copiador/Copiador.h"
#include "forms/vendas/LivrosFiscais.h"

namespace talvex::transfer::testing {
namespace {

const char* const kTabelasDosLivros[] = {"TBESFENTRADA",     "TBESFENTRADAITENS",          "TBESFENTRADATRANSPORTE",
                                         "TBESFENTRADAFRETETOTALIZADOR", "TBESFSAIDA",  "TBESFSAIDAITENS",
                                         "TBESFSAIDATRANSPORTE", "TBESFFATURA",          "TBESFFATURAPARCELAS"};

// An exit document's items and invoices as the books tie them: by the document's key, not its identifier.
const std::string kItensDaSaida =
    "SELECT D.SERIE, D.NF, D.SERIE_ECF, D.NUMERO_ECF, I.SEQUENCIA, I.PRODUTO, I.COR, I.TAMANHO, I.QUANTIDADE, "
    "I.VALORUNITARIO, I.CST_ICMS, I.CFOP, I.TOTALIZADOR_ECF, I.VL_BC_ICMS, I.VL_ICMS, I.DESCRICAO_PRODUTO, "
    "I.OBSERVACAO, I.AJUSTE_DESCONTO, I.SERIE AS S2, I.NF AS N2 FROM DBA.TBESFSAIDAITENS I JOIN DBA.TBESFSAIDA D ON "
    "D.ID = I.ID_SAIDA WHERE NOT (D.NF = '000000' AND D.NUMERO_ECF IS NULL) ORDER BY 1, 2, 3, 4, 5";
const std::string kFaturasDaSaida =
    "SELECT D.SERIE, D.NF, D.SERIE_ECF, D.NUMERO_ECF, F.ID_FATURA, F.NUM_TIT, F.QTD_PARC, F.SERIE_SAIDA, F.NF_SAIDA "
    "FROM DBA.TBESFFATURA F JOIN DBA.TBESFSAIDA D ON D.ID = F.ID_SAIDA ORDER BY 5";

class LivrosFiscais : public VendasPeriodoFixture {
protected:
    void SetUp() override {
        VendasPeriodoFixture::SetUp();
        gera();
        ajustes.DtInicioFiscal = "01/01/2020";
        ajustes.DtFinalFiscal = "20/03/2024";
    }
    ResultadoCopia replica() { return ReplicaLivrosFiscais(ctx, LabelInfo, ProgressBarUni); }
    std::map<std::string, Rows> livros() {
        std::map<std::string, Rows> r;
        for (const char* t : kTabelasDosLivros) {
            r[t] = rows(contingencia, std::string("SELECT * FROM DBA.") + t);
            std::sort(r[t].begin(), r[t].end());
        }
        return r;
    }
    std::string erros() { return test::readText(dir / "Logs" / kArquivoErroESF); }
    // An exit's official identifier as the contingency's identifier of the same document (company,
    // series, number and printer); a row naming no exit keeps its NULL.
    test::Esperado idDaCopia() {
        const auto documentos = [](db::Database& d) {
            std::map<std::string, db::Value> porId, porDocumento;
            for (const test::Linha& l : test::conferencia::linhas(
                     d.connection(), "SELECT ID, EMPRESA, SERIE, NF, SERIE_ECF, NUMERO_ECF FROM DBA.TBESFSAIDA")) {
                std::string k;
                for (const char* c : {"EMPRESA", "SERIE", "NF", "SERIE_ECF", "NUMERO_ECF"})
                    k += test::conferencia::canonico(l[c]) + "|";
                porId[test::conferencia::canonico(l["ID"])] = db::Value(k);
                porDocumento[k] = l["ID"];
            }
            return std::pair{porId, porDocumento};
        };
        const auto documentoOficial = documentos(oficial).first;
        const auto idNaCopia = documentos(contingencia).second;
        return test::vira::Com([=](const db::Value& v, const test::Linha&) {
            if (v.isNull()) return v;
            const auto d = documentoOficial.find(test::conferencia::canonico(v));
            if (d == documentoOficial.end()) return db::Value("<sem saída oficial>");
            const auto id = idNaCopia.find(d->second.toText());
            return id == idNaCopia.end() ? db::Value("<sem cópia>") : id->second;
        });
    }
};

TEST_F(LivrosFiscais, EveryDocumentArrivesWithItsRowsAndARerunWritesNothing) {
    const ResultadoCopia r = replica();
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(LabelInfo.caption(), "Replicado com SUCESSO");
    using namespace test::vira;
    for (const char* t : {"TBESFENTRADA", "TBESFENTRADAITENS", "TBESFENTRADAFRETETOTALIZADOR", "TBESFSAIDATRANSPORTE"})
        EXPECT_TRUE(confere({.tabela = t, .origem = "EMPRESA = '001'"}));
    EXPECT_TRUE(confere({.tabela = "TBESFENTRADATRANSPORTE", .origem = "EMPRESA = '001'", .chave = {"EMPRESA", "SERIE", "NF", "FORNECEDOR"}}));
    // Every invoice with its instalments, the second invoice of a document too.
    ASSERT_GT(conta(oficial, "SELECT COUNT(*) FROM (SELECT NF_ENTRADA FROM DBA.TBESFFATURA WHERE NF_ENTRADA IS NOT NULL "
                             "GROUP BY SERIE_ENTRADA, NF_ENTRADA, FORNECEDOR HAVING COUNT(*) = 2) X"),
              0);
    ASSERT_GT(conta(oficial, "SELECT COUNT(*) FROM (SELECT ID_SAIDA FROM DBA.TBESFFATURA WHERE ID_SAIDA IS NOT NULL "
                             "GROUP BY ID_SAIDA HAVING COUNT(*) = 2) X"),
              0);
    EXPECT_TRUE(confere({.tabela = "TBESFFATURA", .origem = "EMPRESA = '001'", .excecoes = {{"ID_SAIDA", idDaCopia()}}}));
    EXPECT_TRUE(confere({.tabela = "TBESFFATURAPARCELAS", .origem = "EMPRESA = '001'"}));
    // The exits but those of no document ("000000" without a printer), each under an identifier of
    // the contingency database and with the number its order has there.
    const std::string comDocumento = "EMPRESA = '001' AND NOT (NF = '000000' AND NUMERO_ECF IS NULL)";
    ASSERT_GT(conta(oficial, "SELECT COUNT(*) FROM DBA.TBESFSAIDA WHERE NF = '000000' AND NUMERO_ECF IS NULL"), 0);
    EXPECT_TRUE(confere({.tabela = "TBESFSAIDA",
                         .origem = comDocumento,
                         .chave = {"EMPRESA", "SERIE", "NF", "SERIE_ECF", "NUMERO_ECF"},
                         .excecoes = {{"ID", NaoComparada()}, {"PEDIDO", NaoComparada()}}}));
    EXPECT_TRUE(confere({.tabela = "TBESFSAIDAITENS",
                         .origem = "ID_SAIDA IN (SELECT ID FROM DBA.TBESFSAIDA WHERE " + comDocumento + ")",
                         .destino = "",
                         .excecoes = {{"ID_SAIDA", idDaCopia()}}}));
    const long long comPedido = conta(oficial, "SELECT COUNT(*) FROM DBA.TBESFSAIDA WHERE " + comDocumento +
                                                   " AND PEDIDO IS NOT NULL AND PEDIDO <> ''");
    ASSERT_GT(comPedido, 0);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESFSAIDA D JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = "
                                  "D.EMPRESA AND P.PEDIDO = D.PEDIDO WHERE D.PEDIDO >= '0005001'"),
              comPedido);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"), comPedido);
    // The Z reduction of a printer's exit.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENECF_REDUCAO"),
              conta(oficial, "SELECT COUNT(DISTINCT ID_ECFREDUCAO) FROM DBA.TBESFSAIDA WHERE ID_ECFREDUCAO <> 0"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Logs" / kArquivoErroESF));

    const auto antes = livros();
    const auto pedidos = conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO");
    const ResultadoCopia outra = replica();
    EXPECT_TRUE(outra.ok()) << outra.primeiroErro;
    EXPECT_EQ(outra.copiados, 0);
    EXPECT_EQ(livros(), antes);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"), pedidos);
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(LivrosFiscais, AFailingDocumentIsALineOfTheErrorFileAndTheNextIsCopied) {
    // An entry whose second item the contingency database has already; an exit (with an order) one
    // of whose invoices it has already.
    const Rows entrada = rows(oficial, "SELECT SERIE, NF, FORNECEDOR FROM DBA.TBESFENTRADAITENS WHERE EMPRESA = '001' "
                                       "AND SEQUENCIA = 2 ORDER BY NF");
    ASSERT_FALSE(entrada.empty());
    run(contingencia, "INSERT INTO DBA.TBESFENTRADAITENS (EMPRESA, SERIE, NF, FORNECEDOR, SEQUENCIA) VALUES ('001', '" +
                          entrada[0][0] + "', '" + entrada[0][1] + "', '" + entrada[0][2] + "', 2)");
    const Rows saida = rows(oficial, "SELECT D.SERIE, D.NF, D.PEDIDO, F.ID_FATURA FROM DBA.TBESFSAIDA D JOIN "
                                     "DBA.TBESFFATURA F ON F.EMPRESA = D.EMPRESA AND F.ID_SAIDA = D.ID WHERE D.EMPRESA "
                                     "= '001' AND D.PEDIDO IS NOT NULL AND D.PEDIDO <> '' AND D.NF <> '000000' ORDER BY D.ID");
    ASSERT_FALSE(saida.empty());
    run(contingencia, "INSERT INTO DBA.TBESFFATURA (EMPRESA, ID_FATURA) VALUES ('001', " + saida[0][3] + ")");

    const ResultadoCopia r = replica();
    EXPECT_EQ(r.falhas, 2);
    EXPECT_EQ(LabelInfo.caption(), kLegendaFalhas);
    // Nothing of either: not the entry's first item, not the exit's order.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESFENTRADA WHERE NF = '" + entrada[0][1] + "' AND "
                                  "FORNECEDOR = '" + entrada[0][2] + "'"),
              0);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESFENTRADAITENS WHERE NF = '" + entrada[0][1] + "'"), 1);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESFSAIDA WHERE SERIE = '" + saida[0][0] + "' AND NF = '" +
                                      saida[0][1] + "'"),
              0);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"),
              conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESFSAIDA WHERE PEDIDO IS NOT NULL AND PEDIDO <> ''"));
    // The others are there.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESFENTRADA"),
              conta(oficial, "SELECT COUNT(*) FROM DBA.TBESFENTRADA") - 1);

    // One line per document, the entry's then the exit's, each with the database's own text.
    const std::string arquivo = erros();
    const std::string linhaEntrada = "Erro na nota: " + entrada[0][0] + " - " + entrada[0][1] + "(";
    const std::string linhaSaida = "Erro na nota: " + saida[0][0] + " - " + saida[0][1] + "(";
    ASSERT_EQ(arquivo.rfind(linhaEntrada, 0), 0u) << arquivo;
    const auto fimEntrada = arquivo.find(")\r\n");
    ASSERT_NE(fimEntrada, std::string::npos);
    EXPECT_EQ(arquivo.substr(fimEntrada + 3, linhaSaida.size()), linhaSaida) << arquivo;
    EXPECT_EQ(arquivo.substr(arquivo.size() - 3), ")\r\n");
    EXPECT_EQ(std::count(arquivo.begin(), arquivo.end(), '\n'), 2);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_NE(arquivo.find(r.primeiroErro), std::string::npos);
    // The box once per copy that failed.
    EXPECT_EQ(dialogs.messages().size(), 2u);
    for (const auto& m : dialogs.messages()) EXPECT_EQ(m.text, kAvisoErroESF);
    EXPECT_EQ(std::filesystem::status(dir / "Logs" / kArquivoErroESF).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Another writer adds an exit document between the copy's insert and its reading of the new
// identifier (a trigger of the contingency database stands in for it): the items still go to
// their own document.
TEST_F(LivrosFiscais, AnExitsIdentifierIsItsOwnWhateverIsWrittenBesideIt) {
    run(contingencia, "CREATE TRIGGER TR_OUTRA_SAIDA AFTER INSERT ON DBA.TBESFSAIDA REFERENCING NEW AS novo FOR EACH ROW "
                      "BEGIN INSERT INTO DBA.TBESFSAIDA (EMPRESA, SERIE, NF) SELECT '999', S.SERIE, S.NF FROM "
                      "DBA.TBESFSAIDA S WHERE S.ID = novo.ID AND S.EMPRESA = '001' END");
    ajustes.ESFMovEnt = false;
    const ResultadoCopia r = replica();
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    ASSERT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESFSAIDA WHERE EMPRESA = '999'"), 0);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESFSAIDAITENS I JOIN DBA.TBESFSAIDA D ON D.ID = I.ID_SAIDA "
                                  "WHERE D.EMPRESA <> '001'"),
              0);
    iguais(kItensDaSaida);
    iguais(kFaturasDaSaida);
}

TEST_F(LivrosFiscais, OnlyTheTicksAskedForAndAPeriodThatIsNoDateIsAFailure) {
    ajustes.ESFMovSaida = false;
    ajustes.ESFMovTranspEnt = false;
    ajustes.ESFMovFatEnt = false;
    ASSERT_TRUE(replica().ok());
    EXPECT_GT(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESFENTRADAITENS"), 0);
    for (const char* t : {"TBESFENTRADATRANSPORTE", "TBESFENTRADAFRETETOTALIZADOR", "TBESFFATURA", "TBESFSAIDA"})
        EXPECT_EQ(conta(contingencia, std::string("SELECT COUNT(*) FROM DBA.") + t), 0) << t;

    ajustes.DtFinalFiscal = "";
    const ResultadoCopia r = replica();
    EXPECT_EQ(r.falhas, 1);
    EXPECT_EQ(LabelInfo.caption(), kLegendaFalhas);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_NE(log()[0].find("Período inválido: Data Final \"\" não é uma data"), std::string::npos) << log()[0];
}

}  // namespace
}  // namespace talvex::transfer::testing
