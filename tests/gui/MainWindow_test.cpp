// The main window drawn by the view: the widget tree shows what the model says, in each layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QTabWidget>

#include "QtApp.h"
#include "forms/shell/ShellFixture.h"
#include "gui/FormView.h"
#include "gui/Screenshot.h"

namespace {

using namespace talvex;
using talvex::gui::FormView;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

std::string ss(const QString& s) { return s.toStdString(); }

// The picture in the documentation is replaced only on request.
fs::path PictureFolder() {
    const char* docs = std::getenv("TALVEX_UPDATE_DOCS");
    fs::path out = docs && std::string(docs) == "1"
                       ? fs::path(TALVEX_FIXTURES_DIR).parent_path().parent_path() / "docs"
                       : fs::path(TALVEX_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    return out;
}

struct Layout {
    const char* name;
    const char* config;
};

const Layout kLayouts[] = {
    {"manual", "[Inicial]\nExecucaoAutomatica=N"},
    {"automatic", "[Inicial]\nExecucaoAutomatica=S\nHblAgn=SAG"},
    {"proposal-only", "[Inicial]\nSomenteProposta=S"},
    {"price-reader", "[Inicial]\nUSALerTabPrecoTxt=S"},
};

class MainWindowTest : public talvex::testing::ShellFixture {
protected:
    // Built as the program does: the window first, then the form's show steps.
    TFPRIN& Open(const Layout& l) {
        Config(l.config);
        TFPRIN& f = Cria();
        talvex::testing::qtApp();
        view_ = std::make_unique<FormView>(f);
        f.show();
        return f;
    }
    void TearDown() override {
        view_.reset();
        ShellFixture::TearDown();
    }
    void Close() {
        view_.reset();
        app_.reset();
    }

    std::unique_ptr<FormView> view_;
};

V ModelTabs(const TFPRIN& f) {
    V out;
    if (!f.PageControlGeral.visible()) return out;
    for (vcl::TabSheet* t : f.PageControlGeral.visibleTabs()) out.push_back(t->caption());
    return out;
}

V ShownTabs(const FormView& v, const TFPRIN& f) {
    V out;
    auto* tw = v.widgetAs<QTabWidget>(f.PageControlGeral);
    if (!tw || !tw->isVisibleTo(v.window())) return out;
    for (int i = 0; i < tw->count(); ++i)
        if (tw->isTabVisible(i)) out.push_back(ss(tw->tabText(i)));
    return out;
}

// Caption and enabled state of each visible top-level item; the short-cut after a tab is
// only shown, it is no part of the caption.
V ModelMenu(TFPRIN& f) {
    V out;
    for (vcl::MenuItem* m : f.MainMenu1.items().items())
        if (m->visible()) out.push_back(m->caption() + (m->enabled() ? "" : " (off)"));
    return out;
}

V ShownMenu(const FormView& v) {
    V out;
    for (QAction* a : v.menuBar()->actions())
        if (a->isVisible()) out.push_back(ss(a->text().section(QLatin1Char('\t'), 0, 0)) + (a->isEnabled() ? "" : " (off)"));
    return out;
}

// Controls whose widget is shown or hidden unlike the model says (tab sheets go by their tab).
V HiddenMismatches(const FormView& v, const vcl::Control& root) {
    V out;
    for (vcl::Control* c : root.controls()) {
        QWidget* w = v.widget(*c);
        if (!w) {
            out.push_back(c->name() + " has no widget");
            continue;
        }
        if (!dynamic_cast<vcl::TabSheet*>(c) && w->isHidden() == c->visible()) out.push_back(c->name());
        V inner = HiddenMismatches(v, *c);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

TEST_F(MainWindowTest, WidgetTreeMatchesTheModelInEachLayout) {
    const fs::path shots = fs::path(TALVEX_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        TFPRIN& f = Open(l);
        QWidget* w = view_->window();
        EXPECT_EQ(w->width(), 633);
        EXPECT_EQ(w->height(), 344);
        EXPECT_EQ(ModelTabs(f), ShownTabs(*view_, f));
        EXPECT_EQ(ModelMenu(f), ShownMenu(*view_));
        if (auto* tw = view_->widgetAs<QTabWidget>(f.PageControlGeral); tw && f.PageControlGeral.visible()) {
            EXPECT_EQ(tw->currentWidget(), view_->widget(*f.PageControlGeral.activePage()));
        }
        // Every item the model shows has room in the bar, none is folded away.
        for (QAction* a : view_->menuBar()->actions()) {
            if (a->isVisible()) {
                EXPECT_TRUE(view_->menuBar()->rect().contains(view_->menuBar()->actionGeometry(a))) << ss(a->text());
            }
        }
        EXPECT_EQ(HiddenMismatches(*view_, f), V{});
        EXPECT_TRUE(gui::saveScreenshot(*view_, (shots / (std::string(l.name) + ".png")).string()));
        Close();
    }
}

// Each tab of the manual layout with every option on, as a picture to look at, with every
// control inside its parent and the window.
TEST_F(MainWindowTest, EveryTabFitsTheWindow) {
    const Layout all{"all-tabs", "[Inicial]\nExecucaoAutomatica=N\nHabilitarOpcoesAdicionar=S\nMostraGerarDadosArquivo=S"};
    TFPRIN& f = Open(all);
    // Nine tabs are wider than the window: the bar scrolls, as the original's does.
    ASSERT_EQ(f.PageControlGeral.visibleTabs().size(), 9U);
    const fs::path shots = fs::path(TALVEX_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    const QRect window = view_->window()->rect();
    int n = 0;
    for (vcl::TabSheet* t : f.PageControlGeral.visibleTabs()) {
        SCOPED_TRACE(t->caption());
        f.PageControlGeral.setActivePage(t);
        std::vector<vcl::Control*> todo(t->controls().begin(), t->controls().end());
        while (!todo.empty()) {
            vcl::Control* c = todo.back();
            todo.pop_back();
            QWidget* child = view_->widget(*c);
            if (!child || !child->isVisibleTo(view_->window())) continue;
            const QRect r(child->mapTo(view_->window(), QPoint(0, 0)), child->size());
            EXPECT_TRUE(window.contains(r)) << c->name();
            QWidget* parent = child->parentWidget();
            EXPECT_TRUE(parent->rect().contains(child->geometry())) << c->name() << " leaves its parent";
            todo.insert(todo.end(), c->controls().begin(), c->controls().end());
        }
        EXPECT_TRUE(gui::saveScreenshot(*view_, (shots / ("tab" + std::to_string(++n) + ".png")).string()));
    }
}

// Points inside a control's widget, in window pixels, that nothing else covers.
std::vector<QPoint> Inside(const FormView& v, const vcl::Control& c) {
    QWidget* w = v.widget(c);
    if (!w) return {};
    const QRect r(w->mapTo(v.window(), QPoint(0, 0)), w->size());
    return {r.topLeft() + QPoint(4, 8), r.center(), r.bottomRight() - QPoint(4, 4)};
}

// White areas of the model are white on the screen: the "Sobre" panel, brought to the front,
// covers the coupon-file group under it; the proposal-only group fills the window.
TEST_F(MainWindowTest, WhiteAreasCoverWhatLiesUnder) {
    struct Case {
        const Layout& layout;
        vcl::Control& (*area)(TFPRIN&);
    };
    const Case cases[] = {
        {kLayouts[0], [](TFPRIN& f) -> vcl::Control& {
             f.PageControlGeral.setActivePage(&f.TabSheetFC);
             return f.GroupBoxEmpresaFC;
         }},
        {kLayouts[2], [](TFPRIN& f) -> vcl::Control& { return f.GroupBoxProposta; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        TFPRIN& f = Open(c.layout);
        const vcl::Control& area = c.area(f);
        const QImage img = view_->window()->grab().toImage();
        const std::vector<QPoint> points = Inside(*view_, area);
        ASSERT_FALSE(points.empty());
        for (QPoint p : points)
            EXPECT_EQ(img.pixelColor(p).name().toStdString(), "#ffffff") << p.x() << "," << p.y();
        Close();
    }
}

// The darkest grey inside a window rectangle: captions are drawn in near-black, disabled ones in
// a light grey, empty areas not at all.
int Darkest(const QImage& img, const QRect& r) {
    int darkest = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) darkest = std::min(darkest, qGray(img.pixel(x, y)));
    return darkest;
}

QRect InWindow(const FormView& v, const QWidget* w) { return {w->mapTo(v.window(), QPoint(0, 0)), w->size()}; }

// The documentation's picture: manual mode, "Cadastros" in front. The file holds the window as
// drawn: its size, the menu bar's captions, the captions of the tab's controls in black (the
// disabled box in grey), the empty date edits white inside.
TEST_F(MainWindowTest, PictureOfTheMainWindow) {
    TFPRIN& f = Open(kLayouts[0]);
    ASSERT_EQ(f.PageControlGeral.activePage(), &f.TabSheetCadastro);
    const fs::path file = PictureFolder() / "main-window.png";
    ASSERT_TRUE(gui::saveScreenshot(*view_, file.string()));
    QImage picture(QString::fromStdString(file.string()));
    ASSERT_FALSE(picture.isNull());
    picture = picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture.width(), 633);
    EXPECT_EQ(picture.height(), 344);
    EXPECT_EQ(picture, view_->window()->grab().toImage().convertToFormat(QImage::Format_RGB32));

    EXPECT_LT(Darkest(picture, InWindow(*view_, view_->menuBar())), 80) << "menu bar without captions";
    for (vcl::Control* c : std::initializer_list<vcl::Control*>{
             &f.CheckBoxRepGerais, &f.CheckBoxNBMNCM, &f.CheckBoxRepCliente, &f.CheckBoxRepProduto,
             &f.CheckBoxRepPrecos, &f.GroupBoxRepGerais, &f.GroupBoxPreco, &f.BitBtnRepCad, &f.BitBtn1}) {
        SCOPED_TRACE(c->name());
        QWidget* w = view_->widget(*c);
        ASSERT_TRUE(w && w->isVisibleTo(view_->window()));
        EXPECT_LT(Darkest(picture, InWindow(*view_, w)), 80) << "caption not drawn";
    }
    // A caption's own row: the box's label, clear of the group's frame.
    auto captionRow = [&](const vcl::Control& c) {
        const QRect r = InWindow(*view_, view_->widget(c));
        return QRect(r.left() + 20, r.top() + 2, r.width() - 24, r.height() - 4);
    };
    const int enabled = Darkest(picture, captionRow(f.CheckBoxNBMNCM));
    const int disabled = Darkest(picture, captionRow(f.CheckBoxInfoContabil));
    EXPECT_LT(enabled, 80);
    EXPECT_GT(disabled, 100) << "the disabled box drawn as enabled";
    EXPECT_LT(disabled, 250) << "the disabled box without its caption";
    for (vcl::Control* c : std::initializer_list<vcl::Control*>{&f.cxDateEditDataVerCli, &f.cxDateEditDataVerProd}) {
        SCOPED_TRACE(c->name());
        const QRect r = InWindow(*view_, view_->widget(*c));
        EXPECT_EQ(picture.pixelColor(r.center()).name().toStdString(), "#ffffff");
    }
}

}  // namespace
