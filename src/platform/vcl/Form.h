#pragma once
// Forms: the window and its dialogs, with focus, keys, modal show and close.
#include <string>
#include <vector>

#include "platform/vcl/Component.h"

namespace talvex::vcl {

class MainMenu;
class MenuItem;
class Form;

enum class CloseAction { None, Hide, Free, Minimize };
enum class BorderStyle { None, Single, Sizeable, Dialog };   // Single, Dialog: not resizable
enum class FormPosition { Designed, ScreenCenter };

// A long run that keeps the message pump going can be re-entered from a timer or a click.
// A form's RunState knows the controls and menu items that start such runs; while a
// RunGuard is held they are disabled, and closing the form waits for the run to end.
class RunState {
public:
    explicit RunState(Form& form) : form_(form) {}
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;
    void addStarter(Control& c);
    void addStarter(MenuItem& m);
    bool busy() const { return depth_ > 0; }

private:
    friend class RunGuard;
    struct Starter {
        Component* component;  // nullptr once freed
        int watch;
        bool saved;
    };
    void watchStarter(Component& c);
    void acquire();
    void release() noexcept;
    Form& form_;
    std::vector<Starter> starters_;
    int depth_ = 0;
};

class RunGuard {
public:
    explicit RunGuard(RunState& s) : state_(s) { state_.acquire(); }
    explicit RunGuard(Form& f);
    ~RunGuard() { state_.release(); }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    RunState& state_;
};

class Form : public Control {
public:
    Form();
    ~Form() override;

    int clientWidth() const { return width() - frameWidth_; }
    int clientHeight() const { return height() - frameHeight_; }
    void setClientWidth(int w) { setWidth(w + frameWidth_); }
    void setClientHeight(int h) { setHeight(h + frameHeight_); }
    // The frame's share of Width and Height (borders, title, menu); the view tells it.
    void setFrameSize(int w, int h);
    void setBounds(int left, int top, int width, int height) override;

    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle b);
    FormPosition position() const { return position_; }
    void setPosition(FormPosition p);
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool v);
    MainMenu* menu() const { return menu_; }
    void setMenu(MainMenu* m);

    // ---- focus
    Control* activeControl() const { return active_; }
    // Moves the focus: OnExit of the old control, then OnEnter of the new one.
    // False when the control cannot take the focus, or when OnExit kept it (SetFocus there
    // sends the focus where it says instead).
    bool setActiveControl(Control* c);
    // From the active control, to the next (or previous) control in tab order that can take
    // the focus and, with tabStopsOnly, has TabStop; wraps around.
    bool selectNext(bool forward, bool tabStopsOnly);
    bool selectNext(Control* current, bool forward, bool tabStopsOnly);
    Control* findNextControl(Control* current, bool forward, bool checkTabStop,
                             bool checkParent);
    void selectFirst();
    // Every control in tab order (each container followed by its own controls).
    std::vector<Control*> tabOrderList() const;

    // ---- life
    // Runs OnCreate; the form calls it once its controls exist.
    void doCreate();
    // Showing runs OnShow, then OnActivate, then focuses the first control when none has it.
    void activate();
    void close();
    bool closePending() const { return closePending_; }
    RunState& runState() { return runState_; }

    // ---- modal show (through the application's dialog service)
    ModalResult showModal();
    bool modal() const { return modal_; }
    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult r);
    // The modal protocol a dialog service drives: begin shows the form as modal; end runs
    // the close events and returns the result, or mrNone when OnClose kept the form open.
    void beginModal();
    ModalResult endModal(bool force = false);  // force: close even when OnClose says no

    // ---- keys: the focused control's keys pass through here
    // OnKeyPress of the form first when KeyPreview, then of the focused control; returns
    // the key left (0 when swallowed), without applying it.
    char keyPress(char key);
    // Menu short-cuts first, then OnKeyDown of the form (KeyPreview) and of the control.
    void keyDown(Word& key, ShiftState shift);

    // ---- input from a view
    // A key typed: routed as keyPress, then applied to the focused control.
    void userKeyPress(char key);
    // Keys in order, each as key down then (unless taken) key press.
    void userType(std::string_view keys);
    // A key pressed. True when it was taken before becoming a character (menu short-cut,
    // Tab, Enter on a focused or default button, Escape with a cancel button): then no
    // key press follows.
    bool userKeyDown(Word key, ShiftState shift = ssNone);
    void userClose() { close(); }
    void userResize(int width, int height) { setBounds(left(), top(), width, height); }

    NotifyEvent onCreate, onShow, onHide, onActivate, onDeactivate, onResize, onDestroy;
    std::function<void(CloseAction&)> onClose;
    std::function<void(bool& canClose)> onCloseQuery;

protected:
    void visibilityChanged() override;

private:
    friend class Control;
    void controlGone(Control* c);
    MainMenu* menu_ = nullptr;
    Control* active_ = nullptr;
    // While an OnExit handler runs: a focus it asks for replaces the one being moved to.
    bool saindo_ = false;
    Control* destino_ = nullptr;
    RunState runState_{*this};
    int frameWidth_ = 0, frameHeight_ = 0;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    FormPosition position_ = FormPosition::Designed;
    bool keyPreview_ = false;
    bool modal_ = false;
    bool closePending_ = false;
    bool closing_ = false;
    ModalResult modalResult_ = mrNone;
};

}  // namespace talvex::vcl
