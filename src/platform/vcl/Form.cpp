#include "platform/vcl/Form.h"

#include <stdexcept>

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

namespace talvex::vcl {

// ---------------------------------------------------------------- RunState

// A starter may be freed while the form lives on (or while a run holds it off): it is
// forgotten then, never touched again.
void RunState::watchStarter(Component& c) {
    const std::size_t at = starters_.size();
    const int id = c.subscribe([this, at](Component&, Property p) {
        if (p == Property::Destroyed) starters_[at].component = nullptr;
    });
    starters_.push_back({&c, id, true});
}

void RunState::addStarter(Control& c) { watchStarter(c); }
void RunState::addStarter(MenuItem& m) { watchStarter(m); }

RunState::~RunState() {
    for (auto& s : starters_)
        if (s.component) s.component->unsubscribe(s.watch);
}

namespace {
bool starterEnabled(Component* c) {
    if (auto* ctl = dynamic_cast<Control*>(c)) return ctl->enabled();
    if (auto* mi = dynamic_cast<MenuItem*>(c)) return mi->enabled();
    return false;
}
void setStarterEnabled(Component* c, bool e) {
    if (auto* ctl = dynamic_cast<Control*>(c)) ctl->setEnabled(e);
    if (auto* mi = dynamic_cast<MenuItem*>(c)) mi->setEnabled(e);
}
}  // namespace

void RunState::acquire() {
    if (depth_++ > 0) return;
    for (auto& s : starters_) s.saved = s.component ? starterEnabled(s.component) : false;
    try {
        for (auto& s : starters_)
            if (s.component) setStarterEnabled(s.component, false);
    } catch (...) {
        // No run began: the starters get back their state, and the form is not left busy.
        depth_ = 0;
        for (auto& s : starters_)
            if (s.component) {
                try {
                    setStarterEnabled(s.component, s.saved);
                } catch (...) {
                }
            }
        throw;
    }
}

void RunState::release() noexcept {
    if (depth_ == 0 || --depth_ > 0) return;
    try {
        // Each starter gets back the state it had when the run began.
        for (auto& s : starters_)
            if (s.component) setStarterEnabled(s.component, s.saved);
        if (form_.closePending()) form_.close();
    } catch (...) {
        // Runs from a destructor: the error goes to the application's box, never further.
        try {
            if (Application* app = Application::current()) app->handleException(std::current_exception());
        } catch (...) {
        }
    }
}

RunGuard::RunGuard(Form& f) : RunGuard(f.runState()) {}

// ---------------------------------------------------------------- Form

Form::Form() { Control::setVisible(false); }

Form::~Form() {
    if (onDestroy) {
        try {
            onDestroy();
        } catch (...) {
        }
    }
}

void Form::setFrameSize(int w, int h) {
    frameWidth_ = w;
    frameHeight_ = h;
    changed(Property::ClientSize);
}

void Form::setBounds(int l, int t, int w, int h) {
    const bool resized = w != width() || h != height();
    Control::setBounds(l, t, w, h);
    if (!resized) return;
    changed(Property::ClientSize);
    if (onResize) onResize();
}

void Form::setBorderStyle(BorderStyle b) {
    if (b == borderStyle_) return;
    borderStyle_ = b;
    changed(Property::BorderStyle);
}

void Form::setPosition(FormPosition p) {
    if (p == position_) return;
    position_ = p;
    changed(Property::Position);
}

void Form::setKeyPreview(bool v) {
    if (v == keyPreview_) return;
    keyPreview_ = v;
    changed(Property::KeyPreview);
}

void Form::setMenu(MainMenu* m) {
    if (m == menu_) return;
    menu_ = m;
    changed(Property::Menu);
}

// ---- focus

bool Form::setActiveControl(Control* c) {
    if (saindo_) {
        if (c && (c->form() != this || !c->canFocus())) return false;
        destino_ = c;
        return true;
    }
    if (c == active_) return true;
    if (c && (c->form() != this || !c->canFocus())) return false;
    Control* old = active_;
    if (old && old->onExit) {
        // An exception here keeps the focus where it is; a SetFocus there sends it elsewhere.
        saindo_ = true;
        destino_ = c;
        try {
            old->onExit();
        } catch (...) {
            saindo_ = false;
            throw;
        }
        saindo_ = false;
        c = destino_;
        if (c == old) return false;
    }
    active_ = c;
    if (old) old->changed(Property::Focus);
    if (c) c->changed(Property::Focus);
    changed(Property::Focus);
    if (c && c->onEnter) c->onEnter();
    return true;
}

void Form::controlGone(Control* c) {
    for (Control* a = active_; a; a = a->parent())
        if (a == c) {
            active_ = nullptr;
            return;
        }
}

std::vector<Control*> Form::tabOrderList() const {
    std::vector<Control*> out;
    std::function<void(const Control*)> walk = [&](const Control* p) {
        for (Control* c : p->tabList_) {
            out.push_back(c);
            walk(c);
        }
    };
    walk(this);
    return out;
}

Control* Form::findNextControl(Control* current, bool forward, bool checkTabStop,
                               bool checkParent) {
    const auto list = tabOrderList();
    if (list.empty()) return nullptr;
    const int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<std::size_t>(i)] == current) start = i;
    if (start < 0) start = forward ? n - 1 : 0;
    int i = start;
    do {
        i = forward ? (i + 1) % n : (i + n - 1) % n;
        Control* c = list[static_cast<std::size_t>(i)];
        if (c->canFocus() && (!checkTabStop || c->tabStop()) && (!checkParent || c->parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

bool Form::selectNext(Control* current, bool forward, bool tabStopsOnly) {
    Control* next = findNextControl(current, forward, tabStopsOnly, !tabStopsOnly);
    return next && setActiveControl(next);
}

bool Form::selectNext(bool forward, bool tabStopsOnly) {
    return selectNext(active_, forward, tabStopsOnly);
}

void Form::selectFirst() {
    if (Control* c = findNextControl(nullptr, true, true, false)) setActiveControl(c);
}

// ---- life

void Form::doCreate() {
    if (onCreate) onCreate();
}

void Form::visibilityChanged() {
    if (visible()) {
        if (onShow) onShow();
        if (visible()) activate();
    } else if (onHide) {
        onHide();
    }
}

void Form::activate() {
    if (onActivate) onActivate();
    if (!active_) selectFirst();
}

void Form::close() {
    if (closing_) return;
    if (runState_.busy()) {
        closePending_ = true;
        return;
    }
    if (modal_) {
        setModalResult(mrCancel);
        return;
    }
    bool canClose = true;
    if (onCloseQuery) onCloseQuery(canClose);
    if (!canClose) return;
    CloseAction action = CloseAction::Hide;
    closing_ = true;
    try {
        if (onClose) onClose(action);
    } catch (...) {
        closing_ = false;
        throw;
    }
    closing_ = false;
    if (action == CloseAction::None) return;
    closePending_ = false;
    hide();
    Application* app = Application::current();
    if (app && app->mainForm() == this) app->terminate();
}

ModalResult Form::showModal() {
    Application* app = Application::current();
    if (!app) throw std::logic_error("Form::showModal without an application: " + name());
    return app->dialogs().showModal(*this);
}

void Form::setModalResult(ModalResult r) {
    if (r == modalResult_) return;
    modalResult_ = r;
    changed(Property::ModalResult);
}

void Form::beginModal() {
    modal_ = true;
    setModalResult(mrNone);
    if (visible()) {
        activate();
    } else {
        show();
    }
}

ModalResult Form::endModal(bool force) {
    if (!modal_) return modalResult_;
    bool canClose = true;
    CloseAction action = CloseAction::Hide;
    try {
        if (onCloseQuery) onCloseQuery(canClose);
        if (canClose && onClose) onClose(action);
    } catch (...) {
        // The modal show ends with the error: a form left modal could never be closed again.
        modal_ = false;
        if (modalResult_ == mrNone) setModalResult(mrCancel);
        hide();
        throw;
    }
    if (!force && (!canClose || action == CloseAction::None)) {
        setModalResult(mrNone);
        return mrNone;
    }
    if (modalResult_ == mrNone) setModalResult(mrCancel);
    modal_ = false;
    hide();
    return modalResult_;
}

// ---- keys

char Form::keyPress(char key) {
    if ((keyPreview_ || !active_) && onKeyPress) onKeyPress(key);
    if (key && active_ && active_->onKeyPress) active_->onKeyPress(key);
    return key;
}

void Form::keyDown(Word& key, ShiftState shift) {
    if (menu_ && menu_->isShortCut(makeShortCut(key, shift))) {
        key = 0;
        return;
    }
    if ((keyPreview_ || !active_) && onKeyDown) onKeyDown(key, shift);
    if (key && active_ && active_->onKeyDown) active_->onKeyDown(key, shift);
}

void Form::userKeyPress(char key) {
    const char left = keyPress(key);
    if (left && active_) active_->keyDefault(left);
}

bool Form::userKeyDown(Word key, ShiftState shift) {
    if (menu_ && menu_->isShortCut(makeShortCut(key, shift))) return true;
    if (!(shift & (ssCtrl | ssAlt))) {
        if (key == vk::Tab) {
            selectNext(!(shift & ssShift), true);
            return true;
        }
        if (shift == ssNone && (key == vk::Return || key == vk::Escape)) {
            // Enter clicks the focused button, else the default one; Escape the cancel one.
            auto* b = key == vk::Return ? dynamic_cast<Button*>(active_) : nullptr;
            if (!b)
                for (Control* c : tabOrderList())
                    if (auto* cand = dynamic_cast<Button*>(c);
                        cand && cand->canFocus() &&
                        (key == vk::Return ? cand->isDefault() : cand->cancel())) {
                        b = cand;
                        break;
                    }
            if (b && b->canFocus()) {
                b->click();
                return true;
            }
        }
    }
    keyDown(key, shift);
    return false;
}

void Form::userType(std::string_view keys) {
    for (char c : keys) {
        Word code = 0;
        const auto u = static_cast<unsigned char>(c);
        if (c >= 'a' && c <= 'z') code = static_cast<Word>(c - 32);
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') code = u;
        else if (c == '\r') code = vk::Return;
        else if (c == '\b') code = vk::Back;
        else if (c == '\x1b') code = vk::Escape;
        if (c == '\t') code = vk::Tab;
        if (code && userKeyDown(code)) continue;
        userKeyPress(c);
    }
}

}  // namespace talvex::vcl
