// The price files over the generator's two companies: company 001's items and every values row
// exported, sent through a real FTP server and read into the contingency database, every column of
// every row as the official one.
#include "forms/precos/arquivo/PrecoArquivoFixture.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::replication::testing {
namespace {

class PrecoArquivoGerado : public PrecoArquivoFixture {};

TEST_F(PrecoArquivoGerado, EveryValuesRowAndTheCompanysItemsArriveWhole) {
    TALVEX_PRECISA_DE("talvexgen");
    test::runScriptText(oficial.connection(), test::geraDados(dir, "--rows 30 --companies 2"));
    ASSERT_GT(test::Linhas(oficial, "TBESTITENSTABELAPRECO", "EMPRESA = '002'"), 0);
    ServidorFtp ftp(servidor, "loja", "segredo");
    configuraFtp(exporta, ftp.porta);
    configuraFtp(importa, ftp.porta);

    auto exp = contexto(exporta);
    const copiador::ResultadoCopia r = ReplicaPrecosArquivo(exp);
    ASSERT_TRUE(r.ok()) << r.primeiroErro;
    auto imp = contexto(importa);
    const ResultadoLeituraPreco lido = ButtonLerPrecoArqClick(imp);
    EXPECT_EQ(log(), std::vector<std::string>{});
    EXPECT_TRUE(lido.concluida);
    // The file's automatic-price flag is never read back.
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBESTITENSTABELAPRECOVALORES",
                                     .excecoes = {{"PRECO_VENDA_AUTOMATICO", test::vira::Fixo("N")}}}));
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBESTITENSTABELAPRECO", .origem = "EMPRESA = '001'", .destino = ""}));
    EXPECT_EQ(fireTriggers(), "ON");
}

}  // namespace
}  // namespace talvex::replication::testing
