// A folder of sample coupon files (talvexcupom over generated data: virtual and normal files, with
// and without an official order) reprocessed through the window: every file written as the order
// it shows, every file among the processed ones, and the same files again write nothing twice.
#include <gtest/gtest.h>

#include <cstdlib>

#include "forms/cupom/arquivo/LeituraCupom.h"
#include "forms/shell/principal/PedidoCupomFixture.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"
#include "support/DadosGerados.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// The tables an order's reprocessing writes to; Tudo dumps them to show that a second pass changes
// nothing.
const char* const TabelasDoPedido[] = {"TBVENPEDIDO",          "TBVENITENSPEDIDO", "TBVENCONSUMIDOR",
                                       "TBVENPEDIDO_PARCELAS", "TBRECORIGEM",      "TBRECDOCUMENTO",
                                       "TBRECBAIXA",           "TBUNICLIFOR",      "TBESTPRODUTO"};

class PastaDeAmostras : public PedidoCupomFixture {
protected:
    void SetUp() override {
        CupomFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen", "talvexcupom");
        const fs::path oficial = home_ / "data" / "OFICIAL.db", contingencia = home_ / "data" / "CONTINGENCIA.db";
        // Removed first because std::filesystem::copy_file, called without an overwrite option,
        // fails when the target already exists.
        for (const fs::path& b : {oficial, contingencia}) fs::remove(b);
        CriaBanco(oficial, "");
        // The fixed --today date matches the --hoje passed to talvexcupom, so the samples fall
        // within the generated data.
        runScriptText(*db::openEmbedded(oficial, "DBA"), test::geraDados(home_, "--rows 12 --companies 1 --today 2025-03-10"));
        // The contingency database as the registers run leaves it: the official one without its orders.
        fs::copy_file(oficial, contingencia);
        auto c = db::openEmbedded(contingencia, "DBA");
        // The orders and every row that hangs on them are emptied, with TBVENPEDIDO last after its
        // dependants.
        for (const char* t : {"TBVENITENSPEDIDO", "TBVENCONSUMIDOR", "TBVENPEDIDO_PARCELAS", "TBVENPEDIDO_DOC_FISCAL",
                              "TBVENNFECORVANE", "TBVENNFCE", "TBVENPEDIDO_RELACIONADOS", "TBRECBAIXA", "TBRECDOCOCORRENCIA",
                              "TBUNIBLOQUEIO", "TBRECDOCUMENTO", "TBRECORIGEM", "TBRECPREDATADO", "TBVENPEDIDO"})
            c->execute(std::string("DELETE FROM DBA.") + t);
        // Matches --companies 1 and the --empresa 001 given to talvexcupom.
        SisCodEmpresa = "001";
    }

    // Runs talvexcupom through the shell; it writes the samples into pasta and prints one "name
    // type" pair per file, redirected to amostras.txt, and only the names are kept.
    std::vector<std::string> Amostras(const fs::path& pasta) {
        const fs::path programa = test::Programa("talvexcupom");
        const fs::path lista = home_ / "amostras.txt";
        const std::string cmd = programa.string() + " --banco " + (home_ / "data" / "OFICIAL.db").string() +
                                " --empresa 001 --vendas 12 --seed 3 --hoje 2025-03-10 --pasta " + pasta.string() + " > " +
                                lista.string();
        // A non-zero status throws with the command line as its message, failing the test.
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error(cmd);
        std::istringstream in(test::readText(lista));
        std::vector<std::string> nomes;
        // Reads whitespace-separated pairs; a trailing lone token is dropped.
        for (std::string nome, tipo; in >> nome >> tipo;) nomes.push_back(nome);
        return nomes;
    }

    // Each table's name followed by its rows; ORDER BY 1, 2, 3 keeps the dump independent of
    // insertion order.
    std::string Tudo(db::Database& c) {
        std::string t;
        for (const char* n : TabelasDoPedido) t += std::string(n) + "\n" + Linha(c, std::string("SELECT * FROM DBA.") + n + " ORDER BY 1, 2, 3");
        return t;
    }

    // Reduces a masked number to text with two decimals, to compare with database values cut to
    // the same precision.
    static std::string Numero2(const std::string& texto) {
        return rtl::RoundedDecimalText(rtl::StrToFloat(DesmascaraNumero(texto)), 2);
    }
};

TEST_F(PastaDeAmostras, AFolderOfSampleFilesReprocessedValueForValue) {
    TFPRIN& f = AbreCom();
    // The samples go straight into the folder the window processes.
    const fs::path pasta = f.PastasFC.DirAProcessar;
    const std::vector<std::string> nomes = Amostras(pasta);
    // 12 is the --vendas count.
    ASSERT_EQ(nomes.size(), 12u);
    std::map<std::string, cupom::ConteudoCupom> arquivos;
    std::map<std::string, std::string> datas;
    for (const std::string& n : nomes) {
        // Read before Reprocessa moves the files away; each file's modification date is kept
        // because DATA_VENDA must equal it.
        arquivos[n] = cupom::LeArquivoCupom(pasta / n);
        datas[n] = rtl::FormatDateTime("yyyy-mm-dd", rtl::FileDateTime(pasta / n));
    }
    Reprocessa(f);
    // An empty log means no file failed.
    ASSERT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{});
    EXPECT_TRUE(Nomes(pasta).empty());
    EXPECT_TRUE(Nomes(f.PastasFC.DirNaoProcessados).empty());
    EXPECT_EQ(Nomes(f.PastasFC.DirProcessados), std::set<std::string>(nomes.begin(), nomes.end()));

    db::Database& c = f.DatabaseContingencia;
    db::Database& o = f.DatabaseBDQuorvel;
    int comOficial = 0;
    for (const std::string& n : nomes) {
        SCOPED_TRACE(n);
        const cupom::NomeCupom nome = *cupom::LeNomeCupom(n);
        const std::vector<cupom::ItemCupom> itens = cupom::ItensDoCupom(arquivos[n].linhas);
        const cupom::RodapeCupom rodape = cupom::RodapeDoCupom(arquivos[n].linhas);
        const std::string onde = " WHERE EMPRESA = '001' AND PEDIDO = '" + nome.pedido + "'";
        const Mapa cab = Colunas(c, "SELECT * FROM DBA.TBVENPEDIDO" + onde);
        ASSERT_FALSE(cab.empty());
        const Mapa oficial = Colunas(o, "SELECT * FROM DBA.TBVENPEDIDO" + onde);
        double soma = 0;
        for (std::size_t i = 0; i < itens.size(); ++i) {
            // The item's 1-based position, zero-filled to three digits: the first item is "001".
            const std::string agrupamento = StrZero(static_cast<double>(i + 1), 3, 0);
            const Mapa item = Colunas(c, "SELECT * FROM DBA.TBVENITENSPEDIDO" + onde + " AND AGRUPAMENTO = '" + agrupamento + "'");
            ASSERT_FALSE(item.empty()) << agrupamento;
            EXPECT_EQ(item.at("PRODUTO"), itens[i].produto);
            EXPECT_DOUBLE_EQ(std::stod(item.at("QUANTIDADE")), rtl::StrToFloat(DesmascaraNumero(itens[i].quantidade)));
            // The stored value loses its last two characters, so "12.3400" compares as "12.34"
            // with Numero2's text.
            EXPECT_EQ(item.at("VALOR_UNIT_VENDIDO").substr(0, item.at("VALOR_UNIT_VENDIDO").size() - 2),
                      Numero2(itens[i].valorUnitario));
            // Quantity times unit price, summed unrounded and rounded only when compared.
            soma += rtl::StrToFloat(DesmascaraNumero(itens[i].quantidade)) * rtl::StrToFloat(DesmascaraNumero(itens[i].valorUnitario));
        }
        EXPECT_EQ(db::testing::scalar(c.connection(), "SELECT COUNT(*) FROM DBA.TBVENITENSPEDIDO" + onde),
                  std::to_string(itens.size()));
        EXPECT_EQ(cab.at("NUMERO_ECF"), nome.cupom.empty() ? "NULL" : nome.cupom);
        EXPECT_EQ(cab.at("DATA_VENDA"), datas[n]);
        // A footer without a user expects "REPROCESSA".
        EXPECT_EQ(cab.at("USUARIO"), rodape.usuario.value_or("REPROCESSA"));
        // A virtual file takes its total from the footer; a normal one takes the sum of its items.
        EXPECT_EQ(cab.at("TOTAL_PEDIDO"), nome.virtual_ ? Numero2(rodape.total) : rtl::RoundedDecimalText(soma, 2));
        const std::string parcelas = db::testing::scalar(c.connection(), "SELECT SUM(VALOR) FROM DBA.TBVENPEDIDO_PARCELAS" + onde);
        if (nome.virtual_) {
            EXPECT_EQ(cab.at("CLIENTE"), "NULL");
        } else if (!oficial.empty()) {
            ++comOficial;
            // With an official order, client and nature come from it; an empty official client is
            // stored as NULL.
            EXPECT_EQ(cab.at("CLIENTE"), oficial.at("CLIENTE").empty() ? "NULL" : oficial.at("CLIENTE"));
            EXPECT_EQ(cab.at("NATUREZA_OPERACAO"), oficial.at("NATUREZA_OPERACAO"));
            EXPECT_EQ(parcelas, rtl::RoundedDecimalText(soma, 2));  // the official instalments share the items' total
            const std::string origem = "SELECT COUNT(*) FROM DBA.TBRECORIGEM WHERE EMPRESA = '001' AND PEDIDO_VENDA = '" + nome.pedido + "'";
            // One TBRECORIGEM row in the contingency database when the official one has any for
            // the order, none otherwise.
            EXPECT_EQ(db::testing::scalar(c.connection(), origem), db::testing::scalar(o.connection(), origem) == "0" ? "0" : "1");
        }
        if (nome.virtual_ || oficial.empty()) {
            // A virtual file, or one without an official order, gets a single instalment for the
            // footer total.
            EXPECT_EQ(parcelas, Numero2(rodape.total));  // one, of the sale total
        }
    }
    // With the fixed seed, at least three normal files must have an official order, so that branch
    // is exercised.
    EXPECT_GE(comOficial, 3);

    // The same files again: nothing written twice, each file once among the processed.
    const std::string antes = Tudo(c);
    // The processed files are moved back to feed the same files through a second time.
    for (const std::string& n : nomes) fs::rename(f.PastasFC.DirProcessados / n, pasta / n);
    Reprocessa(f);
    EXPECT_EQ(Tudo(c), antes);
    EXPECT_EQ(Nomes(f.PastasFC.DirProcessados), std::set<std::string>(nomes.begin(), nomes.end()));
    EXPECT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace talvex::testing
