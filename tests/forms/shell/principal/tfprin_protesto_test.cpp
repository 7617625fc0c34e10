// The tab "Protesto" and the tool items of the menu as the main window offers them.
#include <gtest/gtest.h>

#include <algorithm>

#include "forms/shell/ShellFixture.h"
#include "platform/report/Saida.h"

namespace talvex::testing {
namespace {

class ProtestoJanela : public ShellFixture {};

TEST_F(ProtestoJanela, TheTabStartsEmptyWithTheDefaultCarrierAndPrintsThroughTheProgramsOutput) {
    // Guarda stands in for the report output. It counts the print calls and keeps the name and
    // title of the last document, so the test sees what would be printed without printing it.
    struct Guarda : report::Saida {
        int vezes = 0;
        std::string nome, titulo;
        void imprime(const report::Documento& d, const std::string& n) override {
            ++vezes;
            nome = n;
            titulo = d.titulo;
        }
    } saida;
    // usa is declared after saida, so it is destroyed first and never outlives the output it
    // installs.
    report::UsaSaida usa(saida);
    TFPRIN& f = Abre();
    EXPECT_EQ(f.EditDataInicialPro.text(), "");
    EXPECT_EQ(f.EditPortador.text(), "917");
    EXPECT_EQ(f.EditNomePortador.text(), "PORTADOR");
    // The protest grid is bound to the in-memory table of documents, which starts empty.
    EXPECT_EQ(f.cxGridViewProtesto.dataSet(), f.SQLMemTableDocProtesto.get());
    EXPECT_EQ(f.cxGridViewProtesto.columns().front().caption, "Sel");
    // The tab is made active before its print button is clicked, as an operator would have to do.
    f.PageControlGeral.setActivePage(&f.TabSheetProtesto);
    f.BitBtn14.userClick();
    EXPECT_EQ(saida.vezes, 1);
    EXPECT_EQ(saida.nome, "RelacaoProtesto");
    EXPECT_EQ(saida.titulo, "RELAÇÃO DE DOCUMENTOS ENVIO PARA PROTESTO");
    // With no document in the memory table, generating the file only reports that none was given.
    f.BitBtnGerarArqProtesto.userClick();
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back().text, "Nenhum doc informado!");
}

// The captions of the tab, left to right; the due-date pair says "Ven.:" before "Inicial:", both
// over the first date, apart.
TEST_F(ProtestoJanela, TheTabsCaptionsNameTheDueDates) {
    TFPRIN& f = Abre();
    std::vector<const vcl::Control*> rotulos;
    // Only the labels are kept; edits and other controls on the tab are ignored.
    for (const vcl::Control* c : f.TabSheetProtesto.controls())
        if (dynamic_cast<const vcl::Label*>(c)) rotulos.push_back(c);
    // A stable sort keeps labels that share a left edge in their original control order.
    std::stable_sort(rotulos.begin(), rotulos.end(), [](auto* a, auto* b) { return a->left() < b->left(); });
    std::vector<std::string> legendas;
    for (const vcl::Control* c : rotulos) legendas.push_back(dynamic_cast<const vcl::Label*>(c)->caption());
    EXPECT_EQ(legendas, (std::vector<std::string>{"Ven.:", "Inicial:", "Final:", "Local Cob.:", "Portador:",
                                                  "Agencia/Cód Cedente"}));
    const vcl::Control& ven = *rotulos[0];
    const vcl::Control& inicial = *rotulos[1];
    // "Ven.:" ends before "Inicial:" begins, so the two captions stand apart.
    EXPECT_LE(ven.left() + ven.width(), inicial.left());
    // The next two checks keep both captions within the horizontal span of the first date edit.
    EXPECT_GE(ven.left(), f.EditDataInicialPro.left());
    EXPECT_LE(inicial.left() + inicial.width(), f.EditDataInicialPro.left() + f.EditDataInicialPro.width());
    // Comparing with top + 1 allows the label's bottom to touch the edit's top, but not to overlap
    // it.
    EXPECT_LT(ven.top() + ven.height(), f.EditDataInicialPro.top() + 1);
}

TEST_F(ProtestoJanela, TheToolItemsOpenTheirDialogs) {
    TFPRIN& f = Abre();
    // Clearing first means only the dialogs opened by the three items are recorded.
    dialogs_.clear();
    f.MenuItemFaixaCodigo.onClick();
    f.MenuItemDifEst.onClick();
    f.MenuItemInvSubst.onClick();
    std::vector<std::string> abertos;
    // Only modal records count, in the order they were opened, so message boxes do not disturb the
    // expected list.
    for (const auto& r : dialogs_.records())
        if (r.kind == vcl::DialogRecord::Kind::Modal) abertos.push_back(r.caption);
    EXPECT_EQ(abertos, (std::vector<std::string>{"Configurar (Faixa de Codigo)", "Exibe Dif. Est.",
                                                 "Relação prod. InvSubst"}));
}

}  // namespace
}  // namespace talvex::testing
