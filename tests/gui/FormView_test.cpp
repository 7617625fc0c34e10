/*
 * Checks that FormView mirrors vcl model forms as Qt widgets in both directions. A fixture builds
 * an Application over a real-clock event loop with Qt dialogs, creates TestForm through it, and
 * attaches a view once the shared Qt application exists. Model changes such as captions, bounds,
 * visibility, and added or freed components must show in the widgets at once, while clicks, keys,
 * tab changes and closes must reach the model's handlers first. Further tests run model timers
 * under message boxes and modal forms, draw the other control kinds and screenshots, and check
 * that RunWindow hands back the application's dialog service whether it returns or throws.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QKeyEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include "gui/FormView.h"
#include "gui/LoopPump.h"
#include "gui/QtDialogs.h"
#include "gui/RunWindow.h"
#include "gui/Screenshot.h"
#include "QtApp.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

namespace {

using namespace talvex;
using talvex::gui::FormView;

using talvex::testing::qtApp;

// A model form with a menu, three tabs (one of them hidden) and four controls on the first tab.
// The counters enviadas and cliques record the menu and button handlers, so the tests can see that
// input reached the model.
struct TestForm : vcl::Form {
    vcl::MainMenu& menu = make<vcl::MainMenu>("MainMenu1");
    vcl::MenuItem& arquivo = menu.add("Arquivo1", "&Arquivo");
    vcl::MenuItem& envia = arquivo.add("EnviaProp1", "Envia Prop. (F10)");
    vcl::MenuItem& sair = menu.add("Sair1", "&Sair");
    vcl::PageControl& pages = add<vcl::PageControl>("PageControl1");
    vcl::TabSheet& geral = pages.addPage("TabSheetGeral");
    vcl::TabSheet& oculta = pages.addPage("TabSheetOculta");
    vcl::TabSheet& log = pages.addPage("TabSheetLog");
    vcl::CheckBox& check = geral.add<vcl::CheckBox>("CheckBoxRepPrecos");
    vcl::Label& label = geral.add<vcl::Label>("LabelStatus");
    vcl::Edit& edit = geral.add<vcl::Edit>("XTEditEmpresa");
    vcl::Button& button = geral.add<vcl::Button>("ButtonExecutar");
    int enviadas = 0, cliques = 0;

    TestForm() {
        setCaption("Transferência");
        setBorderStyle(vcl::BorderStyle::Single);
        setWidth(633);
        setHeight(344);
        setMenu(&menu);
        // F10 is the item's short-cut, so a key press in any widget can run onClick through the
        // model.
        envia.setShortCut(vcl::vk::F10);
        envia.onClick = [this] { ++enviadas; };
        pages.setAlign(vcl::Align::Client);
        geral.setCaption("Geral");
        oculta.setCaption("Oculta");
        oculta.setTabVisible(false);
        log.setCaption("Log");
        check.setCaption("Replicar preços");
        check.setBounds(16, 16, 200, 20);
        check.onClick = [this] { label.setCaption(check.checked() ? "Marcado" : "Desmarcado"); };
        label.setCaption("Aguardando");
        label.setBounds(16, 48, 200, 16);
        edit.setBounds(16, 72, 120, 21);
        // Setting the char to 0 swallows letters: typing a, 7, b, 8 leaves "78" in both the model
        // and the widget.
        edit.onKeyPress = [](char& k) {
            if (std::isalpha(static_cast<unsigned char>(k))) k = 0;
        };
        button.setCaption("Executar");
        button.setBounds(16, 104, 90, 25);
        button.onClick = [this] { ++cliques; };
    }
};

class FormViewTest : public ::testing::Test {
protected:
    // The form is created by the application before qtApp() runs. The FormView is made after it
    // because it builds widgets, and the form is shown once the view is watching.
    FormViewTest() : loop(clock), app(loop, dialogs), form(app.createForm<TestForm>()) {
        qtApp();
        view = std::make_unique<FormView>(form);
        form.show();
    }
    // Drops the view explicitly at the start of destruction, before any other member is torn down.
    ~FormViewTest() override { view.reset(); }

    template <class W>
    W* w(const vcl::Component& c) { return view->widgetAs<W>(c); }

    // sendEvent delivers the key synchronously, so its effects can be checked on return.
    void press(QWidget* target, int key, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &e);
    }

    // Declaration order matters here: the loop takes clock, app takes loop and dialogs, and form
    // is created by app, all in the constructor's initializer list.
    vcl::RealClock clock;
    vcl::EventLoop loop;
    gui::QtDialogs dialogs;
    vcl::Application app;
    TestForm& form;
    std::unique_ptr<FormView> view;
};

TEST_F(FormViewTest, WidgetTreeMatchesTheModel) {
    QWidget* win = view->window();
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle(), QString("Transferência"));
    // The model learns the menu bar's height: Width by Height is the window, the client
    // area is what is left below the menu.
    EXPECT_EQ(win->size(), QSize(633, 344));
    EXPECT_EQ(QSize(form.width(), form.height()), QSize(633, 344));
    EXPECT_EQ(view->client()->size(), QSize(form.clientWidth(), form.clientHeight()));
    EXPECT_EQ(view->client()->y(), view->menuBar()->height());
    EXPECT_EQ(win->minimumSize(), win->maximumSize()) << "a single border is not resizable";

    auto* tabs = w<QTabWidget>(form.pages);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->geometry(), view->client()->rect()) << "alClient fills the client area";
    ASSERT_EQ(tabs->count(), 3);
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) shown << tabs->tabText(i);
    EXPECT_EQ(shown, (QStringList{"Geral", "Log"}));
    // The first visible tab is current, and its widget is the one the view made for TabSheetGeral.
    EXPECT_EQ(tabs->currentWidget(), view->widget(form.geral));

    EXPECT_EQ(w<QCheckBox>(form.check)->text(), QString("Replicar preços"));
    EXPECT_EQ(w<QLabel>(form.label)->text(), QString("Aguardando"));
    EXPECT_EQ(w<QPushButton>(form.button)->geometry(), QRect(16, 104, 90, 25));
    EXPECT_EQ(w<QLineEdit>(form.edit)->parentWidget(), view->widget(form.geral));

    const auto top = view->menuBar()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QString("&Arquivo"));
    EXPECT_EQ(top[1]->text(), QString("&Sair"));
    ASSERT_NE(top[0]->menu(), nullptr);
    // The short-cut is shown after a tab in the action text, where Qt menus place accelerator
    // hints.
    EXPECT_EQ(view->action(form.envia)->text(), QString("Envia Prop. (F10)\tF10"));
}

TEST_F(FormViewTest, ModelChangesShowAtOnce) {
    // The menu grows, also from a click on one of its own items.
    form.envia.onClick = [this] { form.arquivo.add("Novo" + std::to_string(form.arquivo.count()), "Novo"); };
    view->action(form.envia)->trigger();
    view->action(form.envia)->trigger();
    // Runs the deleteLater deletions queued while the menu was changed from its own trigger, so
    // the menu is inspected without them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form.arquivo.count(), 3);
    ASSERT_NE(view->action(*form.arquivo.items()[2]), nullptr);
    QMenu* arquivo = view->menuBar()->actions()[0]->menu();
    ASSERT_NE(arquivo, nullptr);
    EXPECT_EQ(arquivo->actions().size(), 3);
    EXPECT_EQ(arquivo->actions()[2]->text(), QString("Novo"));

    auto* tabs = w<QTabWidget>(form.pages);
    form.oculta.setTabVisible(true);
    form.log.setTabVisible(false);
    EXPECT_TRUE(tabs->isTabVisible(1));
    EXPECT_FALSE(tabs->isTabVisible(2));
    // With TabSheetOculta shown and TabSheetLog hidden, the hidden-then-shown page maps to tab
    // index 1.
    form.pages.setActivePage(&form.oculta);
    EXPECT_EQ(tabs->currentIndex(), 1);

    form.edit.setText("001");
    form.edit.setReadOnly(true);
    form.button.setEnabled(false);
    form.label.setVisible(false);
    form.envia.setEnabled(false);
    form.sair.setVisible(false);
    form.button.setBounds(20, 110, 100, 30);
    EXPECT_EQ(w<QLineEdit>(form.edit)->text(), QString("001"));
    EXPECT_TRUE(w<QLineEdit>(form.edit)->isReadOnly());
    EXPECT_FALSE(w<QPushButton>(form.button)->isEnabled());
    // isHidden is used because the label was hidden explicitly, and isHidden reports that whatever
    // its ancestors' state.
    EXPECT_TRUE(w<QLabel>(form.label)->isHidden());
    EXPECT_FALSE(view->action(form.envia)->isEnabled());
    EXPECT_FALSE(view->action(form.sair)->isVisible());
    EXPECT_EQ(w<QPushButton>(form.button)->geometry(), QRect(20, 110, 100, 30));

    // A control added later, and one freed.
    auto& extra = form.log.add<vcl::Label>("LabelExtra");
    extra.setCaption("Novo");
    // A control added after the view was built gets its widget at once.
    ASSERT_NE(w<QLabel>(extra), nullptr);
    EXPECT_EQ(w<QLabel>(extra)->text(), QString("Novo"));
    QPointer<QPushButton> button = w<QPushButton>(form.button);
    // Freeing the model control queues its widget for deferred deletion, and flushing
    // DeferredDelete lets the QPointer see it gone.
    form.freeComponent(form.button);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
}

TEST_F(FormViewTest, WidgetInputReachesTheModel) {
    w<QCheckBox>(form.check)->click();
    // The widget click runs the model's onClick, and the caption it sets comes back to the label
    // widget.
    EXPECT_TRUE(form.check.checked());
    EXPECT_EQ(form.label.caption(), "Marcado");
    EXPECT_EQ(w<QLabel>(form.label)->text(), QString("Marcado"));

    w<QPushButton>(form.button)->click();
    EXPECT_EQ(form.cliques, 1);
    form.button.setEnabled(false);
    w<QPushButton>(form.button)->click();  // a disabled widget sends nothing
    EXPECT_EQ(form.cliques, 1);

    view->action(form.envia)->trigger();
    EXPECT_EQ(form.enviadas, 1);

    // A tab change made in the widget sets the model's active page.
    w<QTabWidget>(form.pages)->setCurrentIndex(2);
    EXPECT_EQ(form.pages.activePage(), &form.log);

    // Closing the window asks the form, which may say no.
    bool allow = false;
    // The handler answers through canClose. While allow is false, the window stays open and the
    // form stays visible.
    form.onCloseQuery = [&](bool& canClose) { canClose = allow; };
    view->window()->close();
    EXPECT_TRUE(view->window()->isVisible());
    EXPECT_TRUE(form.visible());
    allow = true;
    view->window()->close();
    EXPECT_FALSE(view->window()->isVisible());
    EXPECT_TRUE(app.terminated()) << "the main form closed";
}

// A selection the model makes (a date edit entered) is the widget's: the key typed replaces it in both.
TEST_F(FormViewTest, TheModelsSelectionIsTheWidgets) {
    QLineEdit* le = w<QLineEdit>(form.edit);
    form.edit.setFocus();
    form.edit.setText("0103");
    form.edit.selectAll();
    EXPECT_EQ(le->selectedText(), QString("0103"));
    // The selection set on the model is the widget's, so the typed 5 replaces "0103" instead of
    // being appended.
    press(le, Qt::Key_5, "5");
    EXPECT_EQ(le->text(), QString("5"));
    EXPECT_EQ(form.edit.text(), "5");
}

TEST_F(FormViewTest, KeysPassThroughTheModelFirst) {
    QLineEdit* le = w<QLineEdit>(form.edit);
    form.edit.setFocus();
    press(le, Qt::Key_A, "a");
    press(le, Qt::Key_7, "7");
    press(le, Qt::Key_B, "b");
    press(le, Qt::Key_8, "8");
    EXPECT_EQ(le->text(), QString("78")) << "letters swallowed by OnKeyPress never reach the widget";
    EXPECT_EQ(form.edit.text(), "78");

    press(le, Qt::Key_F10, {});  // the menu short-cut, run by the model
    EXPECT_EQ(form.enviadas, 1);

    // Enter moves on by the form's rule; the widget focus follows the model.
    form.setKeyPreview(true);
    form.onKeyPress = [this](char& k) {
        if (k == '\r') {
            form.selectNext(true, true);
            k = 0;
        }
    };
    // With KeyPreview on, the form's onKeyPress sees Enter first. selectNext moves focus from the
    // edit to the button, and k = 0 keeps Enter from reaching the edit.
    press(le, Qt::Key_Return, "\r");
    EXPECT_EQ(form.activeControl(), &form.button);
    EXPECT_EQ(view->window()->focusWidget(), view->widget(form.button));
    press(w<QPushButton>(form.button), Qt::Key_Return, "\r");  // Enter on a focused button clicks it
    EXPECT_EQ(form.cliques, 1);
}

TEST_F(FormViewTest, TimersFireWhileAMessageBoxIsOpen) {
    // The pump drives the model's event loop from Qt's, so the 10 ms timer keeps ticking while the
    // message box runs its own loop. The single shot at 200 ms reads the tick count before
    // answering No.
    gui::LoopPump pump(loop);
    auto& timer = form.make<vcl::Timer>("TimerAcesso");
    int ticks = 0;
    timer.setInterval(10);
    timer.onTimer = [&] { ++ticks; };
    int ticksWhenClosed = -1;
    QStringList texts;
    QTimer::singleShot(200, [&] {
        ticksWhenClosed = ticks;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Button texts are collected and sorted, so the check does not depend on the order Qt lays
        // them out.
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString("Não")) b->click();
    });
    const auto r = app.messageBox("Aguarde", "Teste", vcl::MsgIcon::Question, vcl::MsgButtons::YesNo);
    EXPECT_EQ(r, vcl::mrNo);
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Não", "Sim"}));
    // A 10 ms timer over 200 ms could tick up to twenty times; only three are required.
    EXPECT_GE(ticksWhenClosed, 3);
}

// A small dialog whose OK button carries mrOk, so a click on it ends showModal with that result.
struct AskForm : vcl::Form {
    vcl::Edit& codigo = add<vcl::Edit>("EditCodigo");
    vcl::Button& ok = add<vcl::Button>("BitBtnOk");
    AskForm() {
        setCaption("Código");
        setBorderStyle(vcl::BorderStyle::Dialog);
        setClientWidth(240);
        setClientHeight(90);
        codigo.setBounds(8, 8, 100, 21);
        ok.setCaption("OK");
        ok.setBounds(8, 48, 75, 25);
        ok.setModalResult(vcl::mrOk);
    }
};

TEST_F(FormViewTest, ModalFormRunsUntilItHasAResult) {
    gui::LoopPump pump(loop);
    auto& ask = app.createForm<AskForm>();
    int ticks = 0;
    auto& timer = ask.make<vcl::Timer>("TimerModal");
    timer.setInterval(10);
    timer.onTimer = [&] { ++ticks; };
    QTimer::singleShot(150, [&] {
        QWidget* win = QApplication::activeModalWidget();
        // A failed fatal assertion here only leaves the lambda, not the test.
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->windowTitle(), QString("Código"));
        auto* edit = win->findChild<QLineEdit*>();
        edit->setText("123");
        // In Qt, setText does not emit textEdited, so the signal is sent by hand to pass the text
        // on to the model.
        emit edit->textEdited("123");
        win->findChild<QPushButton*>()->click();
    });
    EXPECT_EQ(ask.showModal(), vcl::mrOk);
    EXPECT_EQ(ask.codigo.text(), "123");
    EXPECT_FALSE(ask.visible());
    // This timer belongs to the modal form and ticks while showModal runs.
    EXPECT_GE(ticks, 3);
}

// The boxes of start-up come before the window's pump exists: the models' timers still run.
TEST_F(FormViewTest, TimersFireUnderABoxBeforeAnyPumpExists) {
    // No LoopPump is made here, so the model's timers must run under the box without one, and none
    // is left behind afterwards.
    ASSERT_EQ(gui::LoopPump::current(), nullptr);
    auto& timer = form.make<vcl::Timer>("TimerAcesso");
    int ticks = 0;
    timer.setInterval(10);
    timer.onTimer = [&] { ++ticks; };
    int ticksWhenClosed = -1;
    QTimer::singleShot(200, [&] {
        ticksWhenClosed = ticks;
        // The first button closes the box; its result is not checked.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->buttons().front()->click();
    });
    app.messageBox("Aguarde", "Teste");
    EXPECT_GE(ticksWhenClosed, 3);
    EXPECT_EQ(gui::LoopPump::current(), nullptr);
}

// A handler frees controls; their widgets live on until Qt deletes them, and a signal they
// send meanwhile must not reach the freed models.
TEST_F(FormViewTest, FreedControlsWidgetsReachNothing) {
    QPointer<QPushButton> button = w<QPushButton>(form.button);
    QPointer<QCheckBox> check = w<QCheckBox>(form.check);
    QPointer<QLineEdit> edit = w<QLineEdit>(form.edit);
    ASSERT_TRUE(button && check && edit);
    form.freeComponent(form.button);
    form.freeComponent(form.check);
    form.freeComponent(form.edit);
    ASSERT_TRUE(button && check && edit);  // deleted later, by Qt's loop
    // Clicks and an edit on the orphaned widgets must leave the click counter and the label
    // caption as TestForm set them.
    button->click();
    check->click();
    emit edit->textEdited("123");
    EXPECT_EQ(form.cliques, 0);
    EXPECT_EQ(form.label.caption(), "Aguardando");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(button || check || edit);
}

// A timer frees a dialog while it is open (its owner closing): the modal run ends with Cancel.
TEST_F(FormViewTest, ModalFormFreedWhileOpenEndsTheRun) {
    gui::LoopPump pump(loop);
    // Made as a component of the main form, so freeComponent on the form can destroy it while its
    // showModal is running.
    AskForm* ask = &form.make<AskForm>("FrmOpcoes");
    auto& timer = form.make<vcl::Timer>("TimerAcesso");
    timer.setInterval(50);
    timer.onTimer = [&] {
        timer.setEnabled(false);
        // std::exchange nulls ask before the dialog is freed, so the guard and the final check
        // both see it gone. Disabling the timer makes this run once.
        if (ask) form.freeComponent(*std::exchange(ask, nullptr));
    };
    bool stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;  // still open: end it so the test reports instead of hanging
        // If the free never happens, mrAbort ends the run and the mrCancel check fails.
        if (ask) ask->setModalResult(vcl::mrAbort);
    });
    guard.start(3000);
    // ask is read before the call starts; the timer frees the dialog during the call.
    EXPECT_EQ(ask->showModal(), vcl::mrCancel);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(ask, nullptr);
}

// A long run started by a click breathes through Application::processMessages: the window
// keeps taking input, its starter is off, and a close asked meanwhile waits for the run's end.
TEST_F(FormViewTest, ARunThatPumpsLetsTheWindowBreatheAndItsCloseWaits) {
    gui::LoopPump pump(loop);
    // The button is registered as a starter, so a RunGuard disables it while the run lasts and
    // enables it again afterwards.
    form.runState().addStarter(form.button);
    bool sawClose = false, visibleAfterClose = false, starterOnDuringRun = true;
    form.button.onClick = [&] {
        vcl::RunGuard guard(form);
        starterOnDuringRun = w<QPushButton>(form.button)->isEnabled();
        // A zero-delay Qt timer fires only when events are processed, so sawClose shows that
        // processMessages let Qt's events through.
        QTimer::singleShot(0, [&] {
            sawClose = true;
            view->window()->close();  // the operator closes the window mid-run
        });
        // At most 200 passes of about 1 ms each, stopping early once the close was asked.
        for (int i = 0; i < 200 && !sawClose; ++i) {
            app.processMessages();
            QThread::msleep(1);
        }
        // Read while the guard is still alive: the close asked mid-run has not taken effect yet.
        visibleAfterClose = form.visible();
    };
    w<QPushButton>(form.button)->click();
    EXPECT_TRUE(sawClose) << "the window's events were not let through during the run";
    EXPECT_FALSE(starterOnDuringRun);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(form.visible());  // closed once the run ended
    EXPECT_TRUE(app.terminated());
    EXPECT_TRUE(w<QPushButton>(form.button)->isEnabled());
}

// The other kinds, each drawn by its widget and answering both ways.
struct KindsForm : vcl::Form {
    vcl::GroupBox& box = add<vcl::GroupBox>("GroupBoxOpcoes");
    vcl::RadioGroup& radio = box.add<vcl::RadioGroup>("RadioGroupModo");
    vcl::ComboBox& combo = box.add<vcl::ComboBox>("ComboBoxLoja");
    vcl::CheckListBox& list = box.add<vcl::CheckListBox>("CheckListBoxTabelas");
    vcl::Panel& panel = add<vcl::Panel>("PanelRodape");
    vcl::ProgressBar& bar = panel.add<vcl::ProgressBar>("ProgressBar1");
    vcl::Memo& memo = add<vcl::Memo>("MemoLogExecucao");
    vcl::StringGrid& grid = add<vcl::StringGrid>("StringGrid1");
    vcl::DateEdit& date = add<vcl::DateEdit>("DateEditInicio");
    int radioClicks = 0, comboChanges = 0, listChecks = 0;
    KindsForm() {
        setCaption("Tipos");
        setClientWidth(500);
        setClientHeight(330);
        box.setCaption("Opções");
        box.setBounds(8, 8, 240, 230);
        radio.setCaption("Modo");
        radio.setBounds(8, 20, 220, 70);
        radio.items().assign({"Manual", "Automático"});
        radio.onClick = [this] { ++radioClicks; };
        combo.setBounds(8, 96, 220, 21);
        combo.setStyle(vcl::ComboStyle::DropDownList);
        combo.items().assign({"Loja 1", "Loja 2", "Loja 3"});
        combo.onChange = [this] { ++comboChanges; };
        list.setBounds(8, 124, 220, 96);
        list.items().assign({"PRODUTOS", "CLIENTES"});
        list.onClickCheck = [this] { ++listChecks; };
        // Aligned to the bottom with height 40 in a 500 by 330 client area, the panel takes
        // QRect(0, 290, 500, 40), since 330 - 40 = 290.
        panel.setAlign(vcl::Align::Bottom);
        panel.setHeight(40);
        bar.setBounds(8, 10, 300, 18);
        memo.setBounds(256, 8, 236, 120);
        grid.setBounds(256, 136, 236, 100);
        grid.setColCount(2);
        grid.setRowCount(3);
        date.setBounds(8, 250, 90, 21);
    }
};

TEST_F(FormViewTest, EveryKindIsDrawnAndAnswers) {
    auto& k = app.createForm<KindsForm>();
    FormView kv(k);
    // A second view on a second form, owned by this test body.
    k.show();
    auto* radio = kv.widgetAs<QGroupBox>(k.radio);
    auto* combo = kv.widgetAs<QComboBox>(k.combo);
    auto* list = kv.widgetAs<QListWidget>(k.list);
    auto* panel = kv.widget(k.panel);
    auto* bar = kv.widgetAs<QProgressBar>(k.bar);
    auto* memo = kv.widgetAs<QPlainTextEdit>(k.memo);
    auto* grid = kv.widgetAs<QTableWidget>(k.grid);
    // The date edit is drawn as a QLineEdit.
    ASSERT_TRUE(radio && combo && list && panel && bar && memo && grid && kv.widgetAs<QLineEdit>(k.date));
    EXPECT_EQ(radio->parentWidget(), kv.widget(k.box));
    EXPECT_EQ(panel->geometry(), QRect(0, 290, 500, 40)) << "alBottom takes the bottom edge";

    // Every change below is made on the models only; the checks that follow read the widgets.
    k.radio.setItemIndex(1);
    k.combo.setItemIndex(2);
    k.list.setChecked(1, true);
    k.bar.setMax(50);
    k.bar.setPosition(25);
    k.memo.lines().add("Início");
    k.memo.lines().add("Fim");
    k.grid.setCells(1, 2, "R$ 1,00");
    k.date.setText("31/12/2025");
    const auto radios = radio->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_EQ(radios[1]->text(), QString("Automático"));
    EXPECT_TRUE(radios[1]->isChecked());
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), QString("Loja 3"));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(bar->maximum(), 50);
    EXPECT_EQ(bar->value(), 25);
    EXPECT_EQ(memo->toPlainText(), QString("Início\nFim"));
    ASSERT_NE(grid->item(2, 1), nullptr);
    EXPECT_EQ(grid->item(2, 1)->text(), QString("R$ 1,00"));
    EXPECT_EQ(kv.widgetAs<QLineEdit>(k.date)->text(), QString("31/12/2025"));
    EXPECT_EQ(k.radioClicks, 1) << "set by program, the model runs OnClick; the view adds none";

    // A click on the first radio sets index 0 and runs OnClick a second time. Activating combo
    // entry 0 runs onChange once.
    radios[0]->click();
    EXPECT_EQ(k.radio.itemIndex(), 0);
    EXPECT_EQ(k.radioClicks, 2);
    EXPECT_FALSE(radios[1]->isChecked());
    emit combo->activated(0);
    EXPECT_EQ(k.combo.itemIndex(), 0);
    EXPECT_EQ(k.comboChanges, 1);
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(k.list.checked(0));
    EXPECT_EQ(k.listChecks, 1);
    int selecionado = -1;
    // onClick is set only now, so the earlier setChecked and check-state changes did not call it.
    k.list.onClick = [&] { selecionado = k.list.itemIndex(); };
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(selecionado, 1);
    // Alignment and width set on the model after the cells exist still apply to the existing item.
    k.grid.setColAlignment(1, vcl::Alignment::Right);
    k.grid.setColWidth(1, 90);
    EXPECT_EQ(grid->item(2, 1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(grid->columnWidth(1), 90);

    const auto file = std::filesystem::path(TALVEX_BINARY_DIR) / "screenshots" / "formview_kinds.png";
    std::filesystem::create_directories(file.parent_path());
    // The picture is only written here, not compared.
    EXPECT_TRUE(gui::saveScreenshot(kv, file.string()));
}

// A run ends with its bars at maximum 0 ("Replicado com SUCESSO"): drawn as an empty bar, never as
// Qt's endless busy one, which is what a range with nothing in it means to Qt.
TEST_F(FormViewTest, AProgressBarWithAnEmptyRangeIsDrawnEmptyNotBusy) {
    auto& k = app.createForm<KindsForm>();
    FormView kv(k);
    k.show();
    auto* bar = kv.widgetAs<QProgressBar>(k.bar);
    ASSERT_TRUE(bar);
    k.bar.setMax(50);
    k.bar.setPosition(25);
    EXPECT_EQ(bar->value(), 25);
    // For each empty range, 0 and then 7, the widget must keep its minimum below its maximum and
    // show the minimum value, because Qt draws an equal minimum and maximum as a busy bar.
    for (int fim : {0, 7}) {
        SCOPED_TRACE(fim);
        k.bar.setMin(fim);
        k.bar.setMax(fim);
        k.bar.setPosition(fim);
        EXPECT_LT(bar->minimum(), bar->maximum()) << "a range Qt draws as busy";
        EXPECT_EQ(bar->value(), bar->minimum());
        // The minimum goes back to 0, so after the loop the range is 0 to 10 and position 4 lies
        // inside it.
        k.bar.setMin(0);
    }
    k.bar.setMax(10);
    k.bar.setPosition(4);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(bar->value(), 4);
}

TEST_F(FormViewTest, ScreenshotIsWritten) {
    form.setClientWidth(400);
    // A smaller layout puts the check box and the edit at fixed, separate places in the picture.
    form.setClientHeight(240);
    form.pages.setBounds(0, 0, 400, 200);
    form.check.setBounds(8, 8, 150, 17);
    form.edit.setBounds(8, 30, 100, 21);
    form.check.setChecked(true);
    const auto dir = std::filesystem::path(TALVEX_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const auto file = dir / "formview_test.png";
    // Removed first so that a file left by an earlier run cannot pass the check.
    std::filesystem::remove(file);
    ASSERT_TRUE(gui::saveScreenshot(*view, file.string()));
    // The file is the window as it is: unticked, the box's place changes and the edit's does not.
    const QImage marcado(QString::fromStdString(file.string()));
    form.check.setChecked(false);
    // The unticked state is grabbed straight from the window, to be compared with the file written
    // while ticked.
    const QImage desmarcado = view->window()->grab().toImage();
    auto lugar = [&](const QImage& i, QWidget* c) {
        // Crops a widget's area in window coordinates. Both images are first converted to RGB32,
        // so a loaded file and a grab compare by pixels rather than by format.
        return i.convertToFormat(QImage::Format_RGB32).copy(QRect(c->mapTo(view->window(), QPoint(0, 0)), c->size()));
    };
    QWidget* caixa = w<QCheckBox>(form.check);
    QWidget* texto = w<QLineEdit>(form.edit);
    EXPECT_EQ(marcado.size(), desmarcado.size());
    EXPECT_NE(lugar(marcado, caixa), lugar(desmarcado, caixa));
    EXPECT_EQ(lugar(marcado, texto), lugar(desmarcado, texto));

    // The picture drawn back by an image control; a missing file draws nothing.
    auto& image = form.log.add<vcl::Image>("ImageLogo");
    image.setBounds(0, 0, 100, 100);
    image.setPicture(file.string());
    EXPECT_FALSE(w<QLabel>(image)->pixmap().isNull());
    image.setPicture((dir / "nenhuma.png").string());
    // A file that does not exist leaves the label with a null pixmap.
    EXPECT_TRUE(w<QLabel>(image)->pixmap().isNull());
}

}  // namespace

namespace {

// A main form whose 30 ms timer records whether the running application's dialog service is
// QtDialogs, then closes the form, which ends RunWindow.
struct ClosingForm : talvex::vcl::Form {
    talvex::vcl::Timer& timer = make<talvex::vcl::Timer>("TimerFecha");
    bool boxesInQt = false;
    ClosingForm() {
        setCaption("Principal");
        setClientWidth(200);
        setClientHeight(100);
        timer.setInterval(30);
        timer.onTimer = [this] {
            boxesInQt = dynamic_cast<talvex::gui::QtDialogs*>(&talvex::vcl::Application::current()->dialogs());
            close();
        };
    }
};

TEST(RunWindow, RunsUntilTheMainFormCloses) {
    using namespace talvex;
    qtApp();
    vcl::RealClock clock;
    vcl::EventLoop loop(clock);
    vcl::ScriptedDialogs scripted;
    vcl::Application app(loop, scripted);
    auto& main = app.createForm<ClosingForm>();
    // argv needs a mutable char*, so the name is kept in a static char array.
    static char name[] = "talvexfc";
    char* argv[] = {name, nullptr};
    // RunWindow returns 0 once the main form has closed.
    EXPECT_EQ(gui::RunWindow(1, argv, app), 0);
    EXPECT_TRUE(app.terminated());
    EXPECT_TRUE(main.boxesInQt) << "boxes go to Qt while the window runs";
    // After RunWindow returns, the application is back on the scripted dialogs it was built with.
    EXPECT_EQ(&app.dialogs(), &scripted);
    main.setCaption("Fechando");  // told to nobody
}

}  // namespace

namespace {

// The window cannot be drawn (a model observer fails as the view sizes the form): the error
// leaves, the application keeps its own dialog service, not the window's gone one, and the
// form is no longer watched by the view that never was.
TEST(RunWindow, AnErrorOnTheWayOutGivesTheDialogsBack) {
    using namespace talvex;
    qtApp();
    // A manual clock, since nothing in this test waits on time.
    vcl::ManualClock clock;
    vcl::EventLoop loop(clock);
    vcl::ScriptedDialogs scripted;
    vcl::Application app(loop, scripted);
    auto& main = app.createForm<vcl::Form>();
    auto& menu = main.make<vcl::MainMenu>("MainMenu1");
    menu.add("Sair1", "Sair");
    main.setMenu(&menu);  // the view tells the form its menu's height
    // The observer throws as soon as the client size changes, which the view does while sizing the
    // form for its menu.
    main.subscribe([](vcl::Component&, vcl::Property p) {
        if (p == vcl::Property::ClientSize) throw std::runtime_error("sem tela");
    });
    static char name[] = "talvexfc";
    char* argv[] = {name, nullptr};
    EXPECT_THROW(gui::RunWindow(1, argv, app), std::runtime_error);
    // Even when RunWindow throws, the scripted dialogs are restored.
    EXPECT_EQ(&app.dialogs(), &scripted);
    main.setCaption("Fechando");  // told to nobody
}

}  // namespace
