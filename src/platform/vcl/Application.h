#pragma once
// The application: title, main form, the loop it runs on, the dialog service, and the
// handler of exceptions that reach the loop.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/EventLoop.h"
#include "platform/vcl/Form.h"

namespace talvex::vcl {

class Application {
public:
    // The newest application alive is the current one (forms close and show modally
    // through it).
    Application(EventLoop& loop, Dialogs& dialogs);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    static Application* current();

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    EventLoop& loop() { return loop_; }
    Dialogs& dialogs() { return *dialogs_; }
    void setDialogs(Dialogs& d) { dialogs_ = &d; }

    // Builds a form owned by the application and runs its OnCreate; the first form created
    // becomes the main form.
    template <class T, class... A>
    T& createForm(A&&... args) {
        auto f = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *f;
        forms_.push_back(std::move(f));
        if (!mainForm_) mainForm_ = &ref;
        try {
            ref.doCreate();
        } catch (...) {
            handleException(std::current_exception());
        }
        return ref;
    }
    Form* mainForm() const { return mainForm_; }
    void setMainForm(Form* f) { mainForm_ = f; }

    // Shows the main form and pumps until Terminate (closing the main form terminates).
    void run();
    // A run's breath: the window's input and painting, then what is due in the loop.
    void processMessages() {
        struct Conta {
            int& n;
            explicit Conta(int& c) : n(c) { ++n; }
            ~Conta() { --n; }
        } conta{breaths_};
        loop_.processHostEvents();
        loop_.processMessages();
    }
    // A timer fires inside a run's breath: the run is still going under it.
    bool breathing() const { return breaths_ > 0; }
    void terminate();
    bool terminated() const { return terminated_; }

    // An exception that reached the loop: OnException when set, else a message box with
    // the exception's text, the application's title and an error icon.
    void handleException(std::exception_ptr e);
    std::function<void(std::exception_ptr)> onException;

    // A plain message with the application's title as caption.
    void showMessage(const std::string& text) {
        dialogs_->messageBox(text, title_, MsgIcon::None, MsgButtons::Ok, 0);
    }
    ModalResult messageBox(const std::string& text, const std::string& caption,
                           MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok) {
        return dialogs_->messageBox(text, caption, icon, buttons, 0);
    }

private:
    EventLoop& loop_;
    Dialogs* dialogs_;
    Application* previous_;
    std::string title_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* mainForm_ = nullptr;
    int breaths_ = 0;
    bool terminated_ = false;
};

}  // namespace talvex::vcl
