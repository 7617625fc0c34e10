// The price files through the main window: the button shown by the setting, the export as a step
// of the registers run and the import on the window's own databases, and the end of the program
// after an import that wrote every row.
#include "forms/shell/ShellFixture.h"
#include "platform/embedded/EmbeddedTestSupport.h"

namespace talvex::testing {
namespace {

class PrecoArquivoJanelaTest : public ShellFixture {};

TEST_F(PrecoArquivoJanelaTest, AnImportThatWroteEveryRowEndsTheProgram) {
    Config("[Inicial]\nUSAGravacaoTabPrecoTxt=S");
    db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA")
        ->execute("INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO) "
                  "VALUES (7, 10.5)\n"
                  "INSERT INTO DBA.TBESTITENSTABELAPRECO VALUES ('001', 1, '00000001', '00', '00', 'A', 7)");
    TFPRIN& f = Abre();
    ASSERT_TRUE(f.ButtonLerPrecoArq.visible());
    ASSERT_TRUE(f.CheckBoxGerarArquivo.checked());
    f.XTEditEmpresa.setText("1");
    f.XTEditEmpresaExit();
    f.EsperasPrecoArquivo = {.antesDoPacote = {}, .aposPacote = {}, .emUso = {}, .aposEnvio = {}, .aposBusca = {},
                             .resposta = {}, .aposDescompactar = {}};
    f.ProgramasPrecoArquivo.transferencia = "true";  // the package stays here
    // The export as the registers run makes it with "Gerar em Arquivo?" ticked.
    f.BitBtnRepCad.click();
    ASSERT_TRUE(f.UltimaReplicacao.ok()) << f.UltimaReplicacao.primeiroErro;
    ASSERT_TRUE(f.CheckBoxRepPrecos.checked());

    dialogs_.answer(vcl::mrNo);  // read the package at hand
    f.ButtonLerPrecoArq.userClick();
    EXPECT_EQ(db::testing::scalar(f.DatabaseContingencia.connection(),
                                  "SELECT PRECO_VENDA_INFORMADO FROM DBA.TBESTITENSTABELAPRECOVALORES"),
              "10.5000");
    EXPECT_EQ(dialogs_.messages().back().text, "Copia de preços do arquivo realizado com sucesso!");
    EXPECT_TRUE(app_->terminated());
}

}  // namespace
}  // namespace talvex::testing
