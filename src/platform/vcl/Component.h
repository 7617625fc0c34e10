#pragma once
// Components and controls: the platform's object model that every form of the system is
// written against. A component has a name and an owner that frees it; a control also has a
// parent that shows it, a place, a tab order, and the common events.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Types.h"

namespace talvex::vcl {

class Form;

// std::function events: an empty one does nothing.
using NotifyEvent = std::function<void()>;
using KeyPressEvent = std::function<void(char& key)>;             // set key to 0 to swallow
using KeyEvent = std::function<void(Word& key, ShiftState shift)>;  // set key to 0 to swallow

class Component {
public:
    using Observer = std::function<void(Component&, Property)>;

    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name);
    Component* owner() const { return owner_; }

    // Owned components, in creation order. The owner frees them when it is freed.
    const std::vector<std::unique_ptr<Component>>& components() const { return owned_; }
    int componentCount() const { return static_cast<int>(owned_.size()); }
    // A component owned here (not deeper: each dialog keeps its own names); nullptr when none.
    Component* findComponent(std::string_view name) const;
    template <class T>
    T* find(std::string_view name) const { return dynamic_cast<T*>(findComponent(name)); }
    // The same, but a missing name or another kind throws std::out_of_range.
    template <class T>
    T& get(std::string_view name) const {
        if (T* c = find<T>(name)) return *c;
        missing(name);
    }

    // Takes ownership; returns the component.
    template <class T>
    T& adopt(std::unique_ptr<T> c) {
        T& ref = *c;
        insertComponent(std::unique_ptr<Component>(std::move(c)));
        return ref;
    }
    // Creates a default-constructed component owned here.
    template <class T>
    T& make(std::string name) {
        auto c = std::make_unique<T>();
        c->setName(std::move(name));
        return adopt(std::move(c));
    }
    // Frees an owned component now.
    void freeComponent(Component& c);

    // Property-change notification: a view subscribes and re-reads the property named.
    int subscribe(Observer o);
    void unsubscribe(int id);

protected:
    void changed(Property p);

private:
    [[noreturn]] static void missing(std::string_view name);
    void insertComponent(std::unique_ptr<Component> c);
    std::string name_;
    Component* owner_ = nullptr;
    std::vector<std::unique_ptr<Component>> owned_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserver_ = 1;
};

class Control : public Component {
public:
    Control() = default;
    ~Control() override;

    // Parent: the control that shows this one. Children are kept in z-order (last on top).
    Control* parent() const { return parent_; }
    void setParent(Control* p);
    const std::vector<Control*>& controls() const { return children_; }
    // Creates a control owned by this control's form (or by this control when it has none)
    // and placed on this control.
    template <class T>
    T& add(std::string name) {
        Component* o = ownerForChildren();
        T& c = o->make<T>(std::move(name));
        c.setParent(this);
        return c;
    }
    Form* form();  // the form this control is on (itself, for a form)

    bool visible() const { return visible_; }
    void setVisible(bool v);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Visible on screen: itself and every parent visible (a tab sheet only when active).
    bool showing() const;
    bool enabledAll() const;  // itself and every parent enabled
    virtual bool canFocus() const;

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v) { setBounds(v, top_, width_, height_); }
    void setTop(int v) { setBounds(left_, v, width_, height_); }
    void setWidth(int v) { setBounds(left_, top_, v, height_); }
    void setHeight(int v) { setBounds(left_, top_, width_, v); }
    virtual void setBounds(int left, int top, int width, int height);

    Align align() const { return align_; }
    // How the view places the control in its parent (alClient: fills it).
    void setAlign(Align a);
    Color color() const { return color_; }
    void setColor(Color c);

    // Tab order among the siblings; every control takes the next place when it gets a parent.
    int tabOrder() const;
    void setTabOrder(int order);
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool v);
    // Moves to the top of the siblings' z-order.
    void bringToFront();
    void sendToBack();

    // Caption (labels, buttons, group boxes, forms) and Text (edits) share one store here,
    // as on the original platform.
    const std::string& caption() const { return text_; }
    void setCaption(std::string c) { setText(std::move(c)); }
    const std::string& text() const { return text_; }
    virtual void setText(std::string t);

    bool focused();
    bool setFocus();  // false when the control cannot take the focus

    NotifyEvent onClick, onEnter, onExit, onChange, onDblClick;
    KeyPressEvent onKeyPress;
    KeyEvent onKeyDown, onKeyUp;

    // Runs the click as the platform does for a click of the user or by program: the
    // handler runs whatever the control's state.
    virtual void click();

    // ---- input from a view: what a user did. Ignored on a hidden or disabled control.
    virtual void userClick();
    // A key typed while this control has the focus; applies the key's default action.
    virtual void userKey(char key);
    void userFocus();

protected:
    virtual void keyDefault(char /*key*/) {}
    virtual void visibilityChanged() {}
    virtual bool textIsCaption() const { return true; }
    void notifyText() { changed(Property::Text); }
    std::string text_;
    bool tabStop_ = false;
    Color color_ = clBtnFace;

private:
    friend class Form;
    Component* ownerForChildren();
    Control* parent_ = nullptr;
    std::vector<Control*> children_;
    std::vector<Control*> tabList_;
    bool visible_ = true;
    bool enabled_ = true;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    Align align_ = Align::None;
};

// Where a control stands in its parent's client area.
struct Caixa {
    int left, top, width, height;
};

// A control on `parent` with its caption (Text for edits) and bounds, as a form declares its controls:
//   vcl::Edit& EditInicio = Poe<vcl::Edit>(*this, "EditInicio", "", {16, 28, 100, 21});
// A form of any namespace finds it through its parent's type.
template <class T>
T& Poe(Control& parent, std::string name, std::string caption, Caixa b) {
    T& c = parent.add<T>(std::move(name));
    if (!caption.empty()) c.setCaption(std::move(caption));
    c.setBounds(b.left, b.top, b.width, b.height);
    return c;
}

}  // namespace talvex::vcl
