#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"

using namespace talvex::vcl;

namespace {

// A form whose key preview turns Enter into "next control", as the system's forms do, and
// that logs every exit and enter.
struct EnterForm : Form {
    std::vector<std::string> log;
    GroupBox& box = add<GroupBox>("box");
    Edit& a = box.add<Edit>("a");
    Label& label = box.add<Label>("label");
    Edit& b = box.add<Edit>("b");
    Button& hidden = add<Button>("hidden");
    CheckBox& disabled = add<CheckBox>("disabled");
    Edit& noStop = add<Edit>("noStop");
    Edit& c = add<Edit>("c");

    EnterForm() {
        setKeyPreview(true);
        hidden.setVisible(false);
        disabled.setEnabled(false);
        noStop.setTabStop(false);
        onKeyPress = [this](char& k) {
            if (k == '\r') {
                k = 0;
                selectNext(true, true);
            }
        };
        for (Control* ctl : std::vector<Control*>{&a, &b, &hidden, &disabled, &noStop, &c}) {
            ctl->onEnter = [this, ctl] { log.push_back("enter " + ctl->name()); };
            ctl->onExit = [this, ctl] { log.push_back("exit " + ctl->name()); };
        }
    }
};

}  // namespace

TEST(Focus, EnterMovesToNextTabStopSkippingHiddenDisabledAndNonStops) {
    EnterForm f;
    f.show();  // showing focuses the first tab-stop control
    EXPECT_EQ(f.activeControl(), &f.a);
    f.userType("\r");
    EXPECT_EQ(f.activeControl(), &f.b);
    f.userType("\r");
    EXPECT_EQ(f.activeControl(), &f.c);
    f.userType("\r");  // wraps around
    EXPECT_EQ(f.activeControl(), &f.a);
    EXPECT_EQ(f.a.text(), "");  // Enter never reached the edit
    EXPECT_EQ(f.log, (std::vector<std::string>{"enter a", "exit a", "enter b", "exit b", "enter c",
                                               "exit c", "enter a"}));
}

TEST(Focus, TabOrderBackwardsAndOrderChange) {
    EnterForm f;
    f.show();
    f.c.setTabOrder(0);  // c now comes before the group box
    f.setActiveControl(&f.a);
    f.userKeyDown(vk::Tab, ssShift);
    EXPECT_EQ(f.activeControl(), &f.c);
    f.userKeyDown(vk::Tab);
    EXPECT_EQ(f.activeControl(), &f.a);
    EXPECT_FALSE(f.setActiveControl(&f.hidden));
    EXPECT_FALSE(f.setActiveControl(&f.label));
    EXPECT_EQ(f.activeControl(), &f.a);
    f.box.setEnabled(false);  // a disabled container takes its controls out of the order
    f.selectNext(true, true);
    EXPECT_EQ(f.activeControl(), &f.c);
}

TEST(Focus, ExitHandlerThatThrowsKeepsTheFocus) {
    EnterForm f;
    f.show();
    f.a.onExit = [] { throw std::runtime_error("invalid"); };
    EXPECT_THROW(f.selectNext(true, true), std::runtime_error);
    EXPECT_EQ(f.activeControl(), &f.a);
}

TEST(Focus, SetFocusInAnExitHandlerDecidesWhereTheFocusGoes) {
    EnterForm f;
    f.show();
    f.setActiveControl(&f.a);
    f.a.onExit = [&] { f.a.setFocus(); };
    EXPECT_FALSE(f.setActiveControl(&f.c));
    EXPECT_EQ(f.activeControl(), &f.a);
    f.a.onExit = [&] { f.b.setFocus(); };
    f.setActiveControl(&f.c);
    EXPECT_EQ(f.activeControl(), &f.b);
}

// The key filter the system puts on its period and company edits: digits and Backspace pass.
TEST(Keys, FilterSwallowsAndPreviewSeesFirst) {
    EnterForm f;
    f.show();
    f.a.onKeyPress = [](char& k) {
        if (!(k >= '0' && k <= '9') && k != '\b') k = 0;
    };
    f.userType("7a-1\b2");
    EXPECT_EQ(f.a.text(), "72");

    // With key preview the form sees the key first; a key it swallows never reaches the edit.
    std::string order;
    f.onKeyPress = [&](char& k) {
        order += "form ";
        if (k == 'x') k = 0;
    };
    f.a.onKeyPress = [&](char&) { order += "edit "; };
    f.userType("x");
    f.userType("y");
    EXPECT_EQ(order, "form form edit ");
    EXPECT_EQ(f.a.text(), "72y");
    f.setKeyPreview(false);
    order.clear();
    f.userType("z");
    EXPECT_EQ(order, "edit ");
}

TEST(Keys, MenuShortCutRunsEnabledItemBeforeKeyDown) {
    EnterForm f;
    auto& menu = f.make<MainMenu>("MainMenu1");
    f.setMenu(&menu);
    auto& item = menu.add("EnviaProp1", "Envia Prop. (F10)");
    item.setShortCut(vk::F10);
    int clicks = 0, downs = 0;
    item.onClick = [&] { ++clicks; };
    f.onKeyDown = [&](Word&, ShiftState) { ++downs; };
    f.show();
    f.userKeyDown(vk::F10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 0);
    item.setEnabled(false);
    f.userKeyDown(vk::F10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(shortCutToText(item.shortCut()), "F10");
    EXPECT_EQ(shortCutToText(makeShortCut('S', ssCtrl)), "Ctrl+S");
}

// Enter on a focused button clicks it and never becomes a key press; elsewhere the default
// button takes Enter when there is one, and the cancel button takes Escape.
TEST(Keys, EnterAndEscapeOnButtons) {
    struct Case {
        const char* focus;
        bool withDefault;
        char key;
        const char* clicked;
        int keyPresses;
    };
    for (const Case c : {Case{"ok", false, '\r', "ok", 0}, Case{"edit", false, '\r', "", 1},
                         Case{"edit", true, '\r', "ok", 0}, Case{"sair", true, '\r', "sair", 0},
                         Case{"edit", false, '\x1b', "sair", 0}}) {
        Form f;
        auto& edit = f.add<Edit>("edit");
        auto& ok = f.add<Button>("ok");
        auto& sair = f.add<Button>("sair");
        ok.setDefault(c.withDefault);
        sair.setCancel(true);
        std::string clicked;
        int presses = 0;
        ok.onClick = [&] { clicked = "ok"; };
        sair.onClick = [&] { clicked = "sair"; };
        f.setKeyPreview(true);
        f.onKeyPress = [&](char&) { ++presses; };
        f.show();
        f.setActiveControl(f.find<Control>(c.focus));
        f.userType(std::string(1, c.key));
        EXPECT_EQ(clicked, c.clicked) << c.focus << " " << int(c.key);
        EXPECT_EQ(presses, c.keyPresses) << c.focus << " " << int(c.key);
        EXPECT_EQ(edit.text(), "");
    }
}

TEST(FormLife, ShowCloseAndResize) {
    Form f;
    std::vector<std::string> log;
    f.onShow = [&] { log.push_back("show"); };
    f.onActivate = [&] { log.push_back("activate"); };
    f.onClose = [&](CloseAction& a) {
        log.push_back("close");
        if (log.size() == 3) a = CloseAction::None;  // the first close is refused
    };
    f.onResize = [&] {
        log.push_back("resize");
        f.setBounds(f.left(), f.top(), 633, 344);
    };
    f.show();
    f.close();
    EXPECT_TRUE(f.visible());
    f.close();
    EXPECT_FALSE(f.visible());
    f.userResize(800, 600);
    EXPECT_EQ(f.width(), 633);
    EXPECT_EQ(f.height(), 344);
    f.setFrameSize(8, 50);
    EXPECT_EQ(f.clientHeight(), 294);
    EXPECT_EQ(log, (std::vector<std::string>{"show", "activate", "close", "close", "resize", "resize"}));
}
