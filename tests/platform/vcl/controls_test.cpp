#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"

using namespace talvex::vcl;

TEST(CheckBox, CheckedByProgramRunsOnClickOnlyWhenItChanges) {
    struct Case {
        bool start;
        bool set;
        int clicks;
    };
    for (const Case c : {Case{false, true, 1}, Case{true, false, 1}, Case{true, true, 0},
                         Case{false, false, 0}}) {
        Form f;
        auto& cb = f.add<CheckBox>("CheckBoxRepPrecos");
        cb.setChecked(c.start);
        int clicks = 0;
        bool seen = c.set;
        cb.onClick = [&] {
            ++clicks;
            seen = cb.checked();  // the handler sees the new value
        };
        cb.setChecked(c.set);
        EXPECT_EQ(clicks, c.clicks) << c.start << "->" << c.set;
        EXPECT_EQ(seen, c.set);
        EXPECT_EQ(cb.checked(), c.set);
    }
}

TEST(CheckBox, UserClickTogglesOnlyWhenUsable) {
    Form f;
    auto& cb = f.add<CheckBox>("cb");
    int clicks = 0;
    cb.onClick = [&] { ++clicks; };
    cb.userClick();  // the form is not showing yet
    EXPECT_FALSE(cb.checked());
    f.show();
    cb.userClick();
    EXPECT_TRUE(cb.checked());
    cb.setEnabled(false);
    cb.userClick();
    EXPECT_TRUE(cb.checked());
    EXPECT_EQ(clicks, 1);
}

// A click by program runs the handler whatever the state; a user's click needs the control
// (and its parents) visible and enabled.
TEST(Click, ByProgramAlwaysRunsByUserOnlyWhenUsable) {
    struct Case {
        bool visible, enabled, parentEnabled;
        int userClicks;
    };
    for (const Case c : {Case{true, true, true, 1}, Case{false, true, true, 0},
                         Case{true, false, true, 0}, Case{true, true, false, 0},
                         Case{false, false, false, 0}}) {
        Form f;
        auto& box = f.add<GroupBox>("box");
        auto& b = box.add<Button>("BitBtnRepCad");
        MainMenu& menu = f.make<MainMenu>("MainMenu1");
        MenuItem& top = menu.add("Arquivo", "Arquivo");
        MenuItem& item = top.add("Sair1", "Sair");
        b.setVisible(c.visible);
        b.setEnabled(c.enabled);
        box.setEnabled(c.parentEnabled);
        item.setVisible(c.visible);
        item.setEnabled(c.enabled);
        top.setEnabled(c.parentEnabled);
        int button = 0, menuClicks = 0;
        b.onClick = [&] { ++button; };
        item.onClick = [&] { ++menuClicks; };

        f.show();
        b.click();
        item.click();
        EXPECT_EQ(button, 1);
        EXPECT_EQ(menuClicks, 1);
        b.userClick();
        item.userClick();
        EXPECT_EQ(button, 1 + c.userClicks);
        EXPECT_EQ(menuClicks, 1 + c.userClicks);
    }
}

TEST(Button, ClickSetsTheFormsModalResultBeforeTheHandler) {
    Form f;
    auto& ok = f.add<Button>("OK");
    ok.setModalResult(mrOk);
    ModalResult during = mrNone;
    ok.onClick = [&] { during = f.modalResult(); };
    ok.click();
    EXPECT_EQ(during, mrOk);
}

TEST(Edit, CaseLimitAndChange) {
    Form f;
    auto& e = f.add<Edit>("XTEditEmpresaFC");
    std::vector<std::string> changes;
    e.onChange = [&] { changes.push_back(e.text()); };
    e.setCharCase(CharCase::Upper);
    e.setMaxLength(3);
    e.setText("ação");  // by program: case applied, not cut
    EXPECT_EQ(e.text(), "AÇÃO");
    e.setText("AÇÃO");  // same text: no change event
    e.userSetText("abcdef");
    EXPECT_EQ(e.text(), "ABC");
    f.show();
    e.setText("");
    f.userType("xyzw");  // typing stops at the limit
    EXPECT_EQ(e.text(), "XYZ");
    f.userType("\b");
    EXPECT_EQ(e.text(), "XY");
    e.setReadOnly(true);
    f.userType("q");
    EXPECT_EQ(e.text(), "XY");
    EXPECT_EQ(changes, (std::vector<std::string>{"AÇÃO", "ABC", "", "X", "XY", "XYZ", "XY"}));
}

// Selected characters (counted as characters, not bytes): a key typed takes their place within the
// limit, Backspace takes them away, and a text set anew leaves none selected.
TEST(Edit, TypingReplacesTheSelection) {
    Form f;
    auto& e = f.add<Edit>("EditInicio");
    f.show();
    e.setText("ação12");
    e.setSelection(1, 3);
    EXPECT_EQ(e.selText(), "ção");
    f.userType("x");
    EXPECT_EQ(e.text(), "ax12");
    EXPECT_EQ(e.selLength(), 0);
    e.selectAll();
    f.userType("\b");
    EXPECT_EQ(e.text(), "");
    e.setMaxLength(4);
    e.setText("1234");
    e.setSelection(2, 9);
    EXPECT_EQ(e.selText(), "34");
    f.userType("5");
    EXPECT_EQ(e.text(), "125");
    f.userType("67");
    EXPECT_EQ(e.text(), "1256");
    e.selectAll();
    e.setText("0102");
    EXPECT_EQ(e.selLength(), 0);
}

// Value shown in the display format; the text typed (thousands separators or not) reads back as
// the number, and what is no number as 0.
TEST(CurrencyEdit, ValueAndText) {
    Form f;
    auto& e = f.add<CurrencyEdit>("CurrencyEditAjustePreco");
    EXPECT_EQ(e.text(), "0,00");
    e.setValue(1234.5);
    EXPECT_EQ(e.text(), "1.234,50");
    EXPECT_DOUBLE_EQ(e.value(), 1234.5);
    e.setValue(-12.345);
    EXPECT_EQ(e.text(), "-12,35");
    const std::pair<const char*, double> digitados[] = {{"12,5", 12.5}, {"1.000,25", 1000.25}, {"", 0}, {"x", 0}};
    for (const auto& [texto, valor] : digitados) {
        e.userSetText(texto);
        EXPECT_DOUBLE_EQ(e.value(), valor) << texto;
    }
    e.setValue(7);
    e.setDisplayFormat("0.0");
    EXPECT_EQ(e.text(), "7,0");
}

TEST(ComboBox, PickOnlyListFollowsItems) {
    Form f;
    auto& c = f.add<ComboBox>("ComboBoxHora");
    c.setStyle(ComboStyle::DropDownList);
    for (int h = 1; h <= 24; ++h) c.items().add(std::to_string(h));
    int changes = 0;
    c.onChange = [&] { ++changes; };
    c.setText("7");
    EXPECT_EQ(c.itemIndex(), 6);
    c.setText("00");  // not an item: nothing picked
    EXPECT_EQ(c.itemIndex(), -1);
    EXPECT_EQ(c.text(), "");
    c.setItemIndex(18);
    EXPECT_EQ(c.text(), "19");
    EXPECT_EQ(changes, 0);  // by program: no OnChange
    f.show();
    c.userSelect(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(c.text(), "1");
    c.userSetText("5");  // pick only: typing ignored
    EXPECT_EQ(c.text(), "1");
}

TEST(ValueControls, RangesAndCells) {
    Form f;
    auto& pb = f.add<ProgressBar>("pb");
    pb.setMax(10);
    pb.setPosition(12);
    EXPECT_EQ(pb.position(), 10);
    pb.setMax(5);
    EXPECT_EQ(pb.position(), 5);

    auto& g = f.add<StringGrid>("grid");
    g.setColCount(3);
    g.setRowCount(2);
    g.setCells(2, 1, "x");
    g.setCells(3, 1, "ignored");
    EXPECT_EQ(g.cells(2, 1), "x");
    EXPECT_EQ(g.cells(3, 1), "");
    g.setRowCount(1);
    g.setRowCount(2);
    EXPECT_EQ(g.cells(2, 1), "");

    auto& cl = f.add<CheckListBox>("cl");
    cl.items().assign({"a", "b"});
    cl.setChecked(1, true);
    EXPECT_TRUE(cl.checked(1));
    EXPECT_FALSE(cl.checked(0));
    EXPECT_FALSE(cl.checked(5));

    auto& rg = f.add<RadioGroup>("rg");
    rg.items().assign({"x", "y"});
    int clicks = 0;
    rg.onClick = [&] { ++clicks; };
    rg.setItemIndex(1);
    rg.setItemIndex(1);
    EXPECT_EQ(clicks, 1);

    auto& de = f.add<DateEdit>("cxDateEditDataVerPreco");
    de.setDate(std::chrono::year{2025} / 3 / 9);
    EXPECT_EQ(de.text(), "09/03/2025");
    de.setText("31/02/2025");
    EXPECT_FALSE(de.date().has_value());
    de.setText("01/12/2024");
    EXPECT_EQ(de.date(), std::chrono::year{2024} / 12 / 1);

    auto& m = f.add<Memo>("MemoLog");
    m.lines().add("um");
    m.lines().add("dois");
    EXPECT_EQ(m.text(), "um\r\ndois");
    m.setText("a\nb\r\nc");
    EXPECT_EQ(m.lines().count(), 3);
}

TEST(PageControl, ActivePageAndHiddenTabs) {
    Form f;
    auto& pc = f.add<PageControl>("PageControlGeral");
    std::vector<TabSheet*> t;
    for (int i = 0; i < 4; ++i) t.push_back(&pc.addPage("Tab" + std::to_string(i)));
    EXPECT_EQ(pc.activePageIndex(), 0);  // the first page added becomes active
    int changes = 0;
    pc.onChange = [&] { ++changes; };

    pc.setActivePageIndex(2);
    EXPECT_EQ(pc.activePage(), t[2]);
    EXPECT_EQ(changes, 0);  // by program: no OnChange

    // Hiding the active page's tab moves to the next visible tab, or back from the last.
    t[2]->setTabVisible(false);
    EXPECT_EQ(pc.activePage(), t[3]);
    t[3]->setTabVisible(false);
    EXPECT_EQ(pc.activePage(), t[1]);
    EXPECT_EQ(pc.visibleTabs(), (std::vector<TabSheet*>{t[0], t[1]}));
    EXPECT_EQ(t[3]->pageIndex(), 3);

    // A hidden tab can still be made active by program, not by the user.
    pc.setActivePage(t[3]);
    EXPECT_EQ(pc.activePage(), t[3]);
    f.show();
    pc.userSelectPage(*t[2]);
    EXPECT_EQ(pc.activePage(), t[3]);
    bool allow = false;
    pc.onChanging = [&](bool& a) { a = allow; };
    pc.userSelectPage(*t[0]);
    EXPECT_EQ(pc.activePage(), t[3]);
    allow = true;
    pc.userSelectPage(*t[0]);
    EXPECT_EQ(pc.activePage(), t[0]);
    EXPECT_EQ(changes, 1);

    // Controls on a page that is not active are not showing.
    auto& e = t[1]->add<Edit>("e");
    EXPECT_FALSE(e.showing());
    pc.setActivePage(t[1]);
    EXPECT_TRUE(e.showing());
}

TEST(Component, OwnershipNamesAndNotifications) {
    Form f;
    f.setName("FPRIN");
    auto& panel = f.add<Panel>("PanelSobre");
    auto& label = panel.add<Label>("fcLabelVersao");
    EXPECT_EQ(label.owner(), &f);
    EXPECT_EQ(label.parent(), &panel);
    EXPECT_EQ(f.find<Label>("fcLabelVersao"), &label);
    EXPECT_EQ(f.find<Edit>("fcLabelVersao"), nullptr);
    EXPECT_THROW(f.get<Edit>("fcLabelVersao"), std::out_of_range);
    auto& menu = f.make<MainMenu>("MainMenu1");
    menu.add("MenuItemGeral", "Opções Gerais").add("Sub", "Sub");
    EXPECT_EQ(f.get<MenuItem>("Sub").parentItem(), &f.get<MenuItem>("MenuItemGeral"));
    EXPECT_EQ(menu.items().findCaption("Opções Gerais"), f.find<MenuItem>("MenuItemGeral"));

    std::vector<std::string> seen;
    const int id = label.subscribe(
        [&](Component& c, Property p) { seen.push_back(c.name() + "." + std::string(propertyName(p))); });
    label.setCaption("TAL - VEX");
    label.setCaption("TAL - VEX");
    label.setVisible(false);
    label.unsubscribe(id);
    label.setEnabled(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"fcLabelVersao.Caption", "fcLabelVersao.Visible"}));

    auto& other = f.add<Panel>("other");
    panel.sendToBack();
    EXPECT_EQ(f.controls().front(), &panel);
    panel.bringToFront();
    EXPECT_EQ(f.controls().back(), &panel);
    f.freeComponent(other);
    EXPECT_EQ(f.findComponent("other"), nullptr);
    EXPECT_EQ(f.controls().size(), 1u);
}
