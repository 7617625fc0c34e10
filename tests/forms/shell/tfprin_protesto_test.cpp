// The tab "Protesto" and the tool items of the menu as the main window offers them.
#include <gtest/gtest.h>

#include "forms/shell/ShellFixture.h"
#include "platform/report/Saida.h"

namespace talvex::testing {
namespace {

class ProtestoJanela : public ShellFixture {};

TEST_F(ProtestoJanela, TheTabStartsEmptyWithTheDefaultCarrierAndPrintsThroughTheProgramsOutput) {
    struct Guarda : report::Saida {
        int vezes = 0;
        std::string nome, titulo;
        void imprime(const report::Documento& d, const std::string& n) override {
            ++vezes;
            nome = n;
            titulo = d.titulo;
        }
    } saida;
    report::UsaSaida usa(saida);
    TFPRIN& f = Abre();
    EXPECT_EQ(f.EditDataInicialPro.text(), "");
    EXPECT_EQ(f.EditPortador.text(), "917");
    EXPECT_EQ(f.EditNomePortador.text(), "PORTADOR");
    EXPECT_EQ(f.cxGridViewProtesto.dataSet(), f.SQLMemTableDocProtesto.get());
    EXPECT_EQ(f.cxGridViewProtesto.columns().front().caption, "Sel");
    f.PageControlGeral.setActivePage(&f.TabSheetProtesto);
    f.BitBtn14.userClick();
    EXPECT_EQ(saida.vezes, 1);
    EXPECT_EQ(saida.nome, "RelacaoProtesto");
    EXPECT_EQ(saida.titulo, "RELAÇÃO DE DOCUMENTOS ENVIO PARA PROTESTO");
    f.BitBtnGerarArqProtesto.userClick();
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back().text, "Nenhum doc informado!");
}

TEST_F(ProtestoJanela, TheToolItemsOpenTheirDialogs) {
    TFPRIN& f = Abre();
    dialogs_.clear();
    f.MenuItemFaixaCodigo.onClick();
    f.MenuItemDifEst.onClick();
    f.MenuItemInvSubst.onClick();
    std::vector<std::string> abertos;
    for (const auto& r : dialogs_.records())
        if (r.kind == vcl::DialogRecord::Kind::Modal) abertos.push_back(r.caption);
    EXPECT_EQ(abertos, (std::vector<std::string>{"Configurar (Faixa de Codigo)", "Exibe Dif. Est.",
                                                 "Relação prod. InvSubst"}));
}

}  // namespace
}  // namespace talvex::testing
