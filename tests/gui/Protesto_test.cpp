// The tab "Protesto" drawn by the view: every caption, date, amount and total of the list shows
// whole in its column, none cut.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

#include "QtApp.h"
#include "forms/shell/ShellFixture.h"
#include "gui/FormView.h"

namespace {

using namespace talvex;

class ProtestoTest : public talvex::testing::ShellFixture {
protected:
    void TearDown() override {
        view_.reset();
        ShellFixture::TearDown();
    }
    std::unique_ptr<gui::FormView> view_;
};

// A row of the widest values each column holds: the longest series, instalment, document number
// (ten digits and the instalments 999A999) and customer code, two dates, amounts in the millions;
// the footer sums them past twenty million.
void Linha(db::MemTable& t, double valor, double pago) {
    t.append({{"Serie", "UNI"},       {"Parcela", "999"},       {"nrdocumento", "1234567890999A999"},
              {"cliente", "000001"},  {"Nomecliente", "José"},  {"Dataemissao", db::Date{2026, 12, 28}},
              {"datevencimento", db::Date{2026, 12, 30}},       {"valortitulo", valor},
              {"valorpago", pago},    {"SEL", "N"}});
}

TEST_F(ProtestoTest, EveryCaptionDateAmountAndTotalShowsWhole) {
    TFPRIN& f = Cria();
    talvex::testing::qtApp();
    view_ = std::make_unique<gui::FormView>(f);
    f.show();
    db::MemTable& t = *f.SQLMemTableDocProtesto;
    t.recreate();  // as "Filtrar" makes it
    Linha(t, 9999999.99, 8888888.88);
    Linha(t, 9999999.99, 8888888.88);
    Linha(t, 1234.56, 0);
    f.PageControlGeral.setActivePage(&f.TabSheetProtesto);

    QWidget* grade = view_->widget(f.cxGridViewProtesto);
    ASSERT_NE(grade, nullptr);
    auto* linhas = grade->findChild<QTableWidget*>(QStringLiteral("linhas"));
    auto* rodape = grade->findChild<QTableWidget*>(QStringLiteral("rodape"));
    ASSERT_TRUE(linhas && rodape);
    ASSERT_EQ(linhas->rowCount(), 3);
    QStyle* estilo = linhas->style();
    const int margemCelula = 2 * (estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, linhas) + 1);
    const int margemCabeca = 2 * estilo->pixelMetric(QStyle::PM_HeaderMargin, nullptr, linhas->horizontalHeader());
    const QFontMetrics celula(linhas->font()), cabeca(linhas->horizontalHeader()->font());
    const auto inteiro = [](const QFontMetrics& m, const QString& texto, int largura) {
        return m.elidedText(texto, Qt::ElideRight, largura) == texto;
    };
    for (int c = 0; c < linhas->columnCount(); ++c) {
        const QString caption = linhas->horizontalHeaderItem(c)->text();
        SCOPED_TRACE(caption.toStdString());
        const int largura = linhas->columnWidth(c);
        EXPECT_TRUE(inteiro(cabeca, caption, largura - margemCabeca)) << largura;
        if (caption == "Nome cliente" || caption == "Sel") continue;  // names are cut, as every grid cuts them
        for (int r = 0; r < linhas->rowCount(); ++r) {
            const QString texto = linhas->item(r, c)->text();
            EXPECT_TRUE(inteiro(celula, texto, largura - margemCelula)) << texto.toStdString() << " in " << largura;
        }
        const QString total = rodape->item(0, c)->text();
        EXPECT_TRUE(inteiro(QFontMetrics(rodape->font()), total, rodape->columnWidth(c) - margemCelula))
            << total.toStdString() << " in " << rodape->columnWidth(c);
    }
    // The amounts as the grid's format writes them.
    EXPECT_EQ(linhas->item(0, 8)->text(), "9.999.999,99");
    EXPECT_EQ(rodape->item(0, 8)->text(), "20.001.234,54");
}

}  // namespace
