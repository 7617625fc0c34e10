#include "gui/FormView.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QProxyStyle>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/DataGridView.h"
#include "gui/LoopPump.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/DataGrid.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"

namespace talvex::gui {

using namespace talvex::vcl;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

QColor qcolor(Color c) {
    return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>(c & 0xFF));
}

// Tabs as narrow as the original's, so a page control with many pages shows them all in
// the form's width; one for the application, gone with it.
class TabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        if (m == PM_TabBarTabHSpace) return 12;
        return QProxyStyle::pixelMetric(m, o, w);
    }
};

QStyle* tabStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new TabStyle;
        style->setParent(qApp);
    }
    return style;
}

QString joinLines(const Strings& s) {
    QStringList l;
    for (const auto& line : s.lines()) l << qs(line);
    return l.join(QLatin1Char('\n'));
}

// The platform's key code of a Qt key; 0 when it has none.
Word virtualKey(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<Word>(vk::F1 + (key - Qt::Key_F1));
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<Word>(key);
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return vk::Return;
        case Qt::Key_Escape: return vk::Escape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return vk::Tab;
        case Qt::Key_Backspace: return vk::Back;
        case Qt::Key_Delete: return vk::Delete;
        case Qt::Key_Space: return vk::Space;
        case Qt::Key_Left: return vk::Left;
        case Qt::Key_Right: return vk::Right;
        case Qt::Key_Up: return vk::Up;
        case Qt::Key_Down: return vk::Down;
        default: return 0;
    }
}

ShiftState shiftState(const QKeyEvent* e) {
    ShiftState s = ssNone;
    if (e->modifiers() & Qt::ShiftModifier || e->key() == Qt::Key_Backtab) s |= ssShift;
    if (e->modifiers() & Qt::ControlModifier) s |= ssCtrl;
    if (e->modifiers() & Qt::AltModifier) s |= ssAlt;
    return s;
}

// Filters are plain overrides: no signals of our own, so no meta-object is needed.
class Filter : public QObject {
public:
    explicit Filter(std::function<bool(QObject*, QEvent*)> f) : f_(std::move(f)) {}
    bool eventFilter(QObject* o, QEvent* e) override { return f_(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> f_;
};

}  // namespace

class FormView::Impl {
public:
    explicit Impl(Form& f);
    // Draws the form: after construction, so that an error on the way (a model observer
    // failing) still runs the destructor, which lets go of the model and the filter.
    void build();
    ~Impl();

    Form* form_;
    std::unique_ptr<QWidget> window_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* client_ = nullptr;
    std::unique_ptr<Filter> filter_;
    std::vector<QPointer<QObject>> menuParts_;  // the menu's actions and pop-ups, made here

    struct Bound {
        QPointer<QWidget> widget;
        QPointer<QAction> action;
        bool item = false;  // a menu item's action, redone with the menu
    };
    std::unordered_map<const Component*, Bound> bound_;
    std::unordered_map<const Component*, int> subs_;
    std::unordered_map<const QObject*, Control*> owners_;  // widget -> control
    int applying_ = 0;  // > 0 while the model is copied into the widgets

    // ---- model -> widgets
    void watch(Component& c);
    void onChanged(Component& c, Property p);
    void dropped(const Component* c);
    QWidget* widgetOf(const Component* c) const {
        auto it = bound_.find(c);
        return it == bound_.end() ? nullptr : it->second.widget.data();
    }
    // Whether the control is still drawn by this widget: a control freed by a handler leaves
    // its widget behind until Qt deletes it, and a signal it sends then must not reach the model.
    bool drawnBy(const Component* c, const QObject* w) const {
        auto it = bound_.find(c);
        if (it == bound_.end() || !w) return false;
        return static_cast<const QObject*>(it->second.widget.data()) == w ||
               static_cast<const QObject*>(it->second.action.data()) == w;
    }
    QWidget* containerOf(Control* c) const {
        if (c == form_) return client_;
        return widgetOf(c);
    }
    void createControl(Control& c);
    QWidget* makeWidget(Control& c, QWidget* parent);
    void ensureChildren(Control& parent);
    void restack(Control& parent);
    void placeChildren(Control& parent);
    void apply(Control& c, Property p);
    void applyAll(Control& c);
    void applyForm(Property p);
    void layoutWindow();
    void syncTabs(PageControl& pc);
    void syncRadios(RadioGroup& rg);
    void syncGrid(StringGrid& g);
    void syncCheckList(CheckListBox& l);
    void syncFocus();

    // ---- menu
    void rebuildMenu();
    void addMenuItems(MenuItem& parent, QWidget* into);
    void applyItem(MenuItem& item);

    // ---- widgets -> model
    template <class F>
    void deliver(F&& f);
    Control* controlAt(QObject* o) const;
    bool filter(QObject* o, QEvent* e);
    bool keyPress(QWidget* w, QKeyEvent* e);
};

// ------------------------------------------------------------------ construction

FormView::Impl::Impl(Form& f) : form_(&f) {
    window_ = std::make_unique<QWidget>();
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    // The forms' bounds were laid out for an 8-point face at 96 dpi: 11 pixels keeps captions
    // inside their controls.
    QFont face = window_->font();
    face.setPixelSize(11);
    window_->setFont(face);
    // A group's caption sits on its frame line, so the controls at the top of a group clear it.
    // A style sheet keeps its own face, so the size is said there too; the bar's items are
    // narrower to leave room for all of them in the form's width.
    window_->setStyleSheet(QStringLiteral(
        "QWidget { font-size: 11px; } QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 4px; }"
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
        " padding: 0 2px; }"));
    menuBar_ = new QMenuBar(window_.get());
    menuBar_->setNativeMenuBar(false);
    client_ = new QWidget(window_.get());
    owners_[window_.get()] = form_;
    owners_[client_] = form_;
    bound_[form_].widget = window_.get();
}

void FormView::Impl::build() {
    filter_ = std::make_unique<Filter>([this](QObject* o, QEvent* e) { return filter(o, e); });
    // On the application: keys go to the focused widget, often an inner one (a combo's
    // edit), and every widget of this window is seen before it acts.
    qApp->installEventFilter(filter_.get());

    watch(*form_);
    ++applying_;
    for (Property p : {Property::Caption, Property::ClientSize, Property::BorderStyle, Property::Color,
                       Property::Enabled})
        applyForm(p);
    --applying_;
    rebuildMenu();
    ensureChildren(*form_);
    ++applying_;
    applyForm(Property::Visible);
    --applying_;
}

FormView::Impl::~Impl() {
    if (filter_) qApp->removeEventFilter(filter_.get());
    // Unsubscribe from the components still alive (the dropped ones are gone from subs_).
    auto subs = subs_;
    subs_.clear();
    for (auto& [c, id] : subs) const_cast<Component*>(c)->unsubscribe(id);
    bound_.clear();
    owners_.clear();
    window_.reset();
}

void FormView::Impl::watch(Component& c) {
    if (subs_.count(&c)) return;
    subs_[&c] = c.subscribe([this](Component& comp, Property p) { onChanged(comp, p); });
}

void FormView::Impl::dropped(const Component* c) {
    subs_.erase(c);
    auto it = bound_.find(c);
    if (it == bound_.end()) return;
    Bound b = it->second;
    bound_.erase(it);
    if (c == form_) {
        form_ = nullptr;
        if (window_) window_->hide();
        return;
    }
    if (b.widget) {
        owners_.erase(b.widget.data());
        b.widget->hide();
        b.widget->deleteLater();
    }
    if (b.action) b.action->setVisible(false);
}

void FormView::Impl::createControl(Control& c) {
    if (bound_.count(&c)) return;
    Control* parent = c.parent();
    QWidget* into = nullptr;
    if (!dynamic_cast<TabSheet*>(&c)) {
        into = parent ? containerOf(parent) : nullptr;
        if (!into) return;
    }
    QWidget* w = makeWidget(c, into);
    bound_[&c].widget = w;
    owners_[w] = &c;
    watch(c);
    ++applying_;
    applyAll(c);
    --applying_;
    ensureChildren(c);
}

QWidget* FormView::Impl::makeWidget(Control& c, QWidget* parent) {
    if (auto* pc = dynamic_cast<PageControl*>(&c)) {
        auto* t = new QTabWidget(parent);
        t->tabBar()->setStyle(tabStyle());
        QObject::connect(t, &QTabWidget::currentChanged, t, [this, pc, t](int i) {
            if (applying_ || i < 0 || !drawnBy(pc, t)) return;
            auto it = owners_.find(t->widget(i));
            auto* ts = it == owners_.end() ? nullptr : dynamic_cast<TabSheet*>(it->second);
            if (ts) deliver([pc, ts] { pc->userSelectPage(*ts); });
            if (bound_.count(pc)) syncTabs(*pc);
        });
        return t;
    }
    if (dynamic_cast<TabSheet*>(&c)) return new QWidget();
    if (auto* rg = dynamic_cast<RadioGroup*>(&c)) {
        auto* g = new QGroupBox(parent);
        auto* l = new QVBoxLayout(g);
        l->setContentsMargins(8, 4, 8, 4);
        l->setSpacing(0);
        (void)rg;
        return g;
    }
    if (dynamic_cast<GroupBox*>(&c)) return new QGroupBox(parent);
    if (dynamic_cast<Panel*>(&c)) {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Raised);
        return f;
    }
    if (dynamic_cast<Image*>(&c)) return new QLabel(parent);
    if (dynamic_cast<Label*>(&c)) return new QLabel(parent);
    if (auto* e = dynamic_cast<Edit*>(&c)) {
        auto* le = new QLineEdit(parent);
        QObject::connect(le, &QLineEdit::textEdited, le, [this, e, le](const QString& t) {
            if (applying_ || !drawnBy(e, le)) return;
            deliver([e, &t] { e->userSetText(ss(t)); });
            if (bound_.count(e) && le->text() != qs(e->text())) {
                ++applying_;  // the model refused the text (read-only, disabled): show its own
                apply(*e, Property::Text);
                --applying_;
            }
        });
        return le;
    }
    if (auto* cb = dynamic_cast<CheckBox*>(&c)) {
        auto* w = new QCheckBox(parent);
        QObject::connect(w, &QCheckBox::clicked, w, [this, cb, w] {
            if (applying_ || !drawnBy(cb, w)) return;
            deliver([cb] { cb->userClick(); });
            if (bound_.count(cb)) {
                QSignalBlocker b(w);
                w->setChecked(cb->checked());
            }
        });
        return w;
    }
    if (auto* cb = dynamic_cast<ComboBox*>(&c)) {
        auto* w = new QComboBox(parent);
        QObject::connect(w, &QComboBox::activated, w, [this, cb, w](int i) {
            if (applying_ || !drawnBy(cb, w)) return;
            deliver([cb, i] { cb->userSelect(i); });
            if (bound_.count(cb)) {
                QSignalBlocker b(w);
                w->setCurrentIndex(cb->itemIndex());
            }
        });
        return w;
    }
    if (auto* b = dynamic_cast<Button*>(&c)) {
        auto* w = new QPushButton(parent);
        w->setAutoDefault(false);
        QObject::connect(w, &QPushButton::clicked, w, [this, b, w] {
            if (applying_ || !drawnBy(b, w)) return;
            deliver([b] { b->userClick(); });
        });
        return w;
    }
    if (auto* m = dynamic_cast<Memo*>(&c)) {
        auto* w = new QPlainTextEdit(parent);
        QObject::connect(w, &QPlainTextEdit::textChanged, w, [this, m, w] {
            if (applying_ || !drawnBy(m, w) || m->readOnly() || !m->enabledAll()) return;
            const std::string t = ss(w->toPlainText());
            deliver([m, &t] { m->setText(t); });
        });
        return w;
    }
    if (dynamic_cast<ProgressBar*>(&c)) {
        auto* w = new QProgressBar(parent);
        w->setTextVisible(false);
        return w;
    }
    if (auto* g = dynamic_cast<DBGrid*>(&c))
        return makeDataGrid(*g, parent, [this](std::function<void()> f) { deliver(std::move(f)); });
    if (dynamic_cast<StringGrid*>(&c)) {
        auto* w = new QTableWidget(parent);
        w->horizontalHeader()->hide();
        w->verticalHeader()->hide();
        w->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return w;
    }
    if (auto* l = dynamic_cast<CheckListBox*>(&c)) {
        auto* w = new QListWidget(parent);
        QObject::connect(w, &QListWidget::itemChanged, w, [this, l, w](QListWidgetItem* item) {
            if (applying_ || !drawnBy(l, w)) return;
            const int i = w->row(item);
            const bool want = item->checkState() == Qt::Checked;
            if (want != l->checked(i)) deliver([l, i] { l->userToggle(i); });
            if (bound_.count(l)) syncCheckList(*l);
        });
        QObject::connect(w, &QListWidget::itemClicked, w, [this, l, w](QListWidgetItem* item) {
            if (applying_ || !drawnBy(l, w)) return;
            const int i = w->row(item);
            deliver([l, i] { l->userSelect(i); });
        });
        return w;
    }
    return new QWidget(parent);  // a kind the view does not know: a plain container
}

void FormView::Impl::ensureChildren(Control& parent) {
    for (Control* ch : parent.controls()) createControl(*ch);
    restack(parent);
    placeChildren(parent);
    if (auto* pc = dynamic_cast<PageControl*>(&parent)) syncTabs(*pc);
}

void FormView::Impl::restack(Control& parent) {
    if (dynamic_cast<PageControl*>(&parent)) return;
    for (Control* ch : parent.controls())
        if (QWidget* w = widgetOf(ch)) w->raise();
}

// Aligned controls take their edge of what is left of the parent, in order; alClient takes
// the rest. The others sit where their bounds say.
void FormView::Impl::placeChildren(Control& parent) {
    if (dynamic_cast<PageControl*>(&parent)) return;
    QWidget* box = containerOf(&parent);
    if (!box) return;
    QRect r = box->rect();
    if (qobject_cast<QGroupBox*>(box)) r.adjust(2, 16, -2, -2);
    std::vector<Control*> client;
    for (Align a : {Align::Top, Align::Bottom, Align::Left, Align::Right}) {
        for (Control* ch : parent.controls()) {
            if (ch->align() != a || !ch->visible()) continue;
            QWidget* w = widgetOf(ch);
            if (!w) continue;
            switch (a) {
                case Align::Top:
                    w->setGeometry(r.left(), r.top(), r.width(), ch->height());
                    r.setTop(r.top() + ch->height());
                    break;
                case Align::Bottom:
                    w->setGeometry(r.left(), r.bottom() + 1 - ch->height(), r.width(), ch->height());
                    r.setBottom(r.bottom() - ch->height());
                    break;
                case Align::Left:
                    w->setGeometry(r.left(), r.top(), ch->width(), r.height());
                    r.setLeft(r.left() + ch->width());
                    break;
                default:
                    w->setGeometry(r.right() + 1 - ch->width(), r.top(), ch->width(), r.height());
                    r.setRight(r.right() - ch->width());
                    break;
            }
        }
    }
    for (Control* ch : parent.controls()) {
        QWidget* w = widgetOf(ch);
        if (!w || dynamic_cast<TabSheet*>(ch)) continue;
        if (ch->align() == Align::Client) {
            w->setGeometry(r);
        } else if (ch->align() == Align::None) {
            if (dynamic_cast<Label*>(ch) && (ch->width() <= 0 || ch->height() <= 0)) {
                w->adjustSize();  // a label without a size takes its caption's
                w->move(ch->left(), ch->top());
            } else {
                w->setGeometry(ch->left(), ch->top(), ch->width(), ch->height());
            }
        }
    }
}

// ------------------------------------------------------------------ model -> widgets

void FormView::Impl::onChanged(Component& c, Property p) {
    if (p == Property::Destroyed) {
        dropped(&c);
        return;
    }
    ++applying_;
    try {
        if (&c == form_) {
            applyForm(p);
        } else if (auto* item = dynamic_cast<MenuItem*>(&c)) {
            if (p == Property::Children) rebuildMenu();
            else applyItem(*item);
        } else if (auto* ctl = dynamic_cast<Control*>(&c)) {
            apply(*ctl, p);
        }
    } catch (...) {
        --applying_;
        throw;
    }
    --applying_;
}

void FormView::Impl::applyForm(Property p) {
    if (!form_) return;
    switch (p) {
        case Property::Caption: window_->setWindowTitle(qs(form_->caption())); break;
        case Property::ClientSize:
        case Property::Bounds:
        case Property::BorderStyle: layoutWindow(); break;
        case Property::Menu: rebuildMenu(); break;
        case Property::Enabled: client_->setEnabled(form_->enabled()); break;
        case Property::Color:
            if (form_->color() != clBtnFace) {
                QPalette pal = client_->palette();
                pal.setColor(QPalette::Window, qcolor(form_->color()));
                client_->setPalette(pal);
                client_->setAutoFillBackground(true);
            }
            break;
        case Property::Visible:
            if (form_->visible() && !window_->isVisible()) {
                if (form_->position() == FormPosition::ScreenCenter) {
                    if (QScreen* s = QGuiApplication::primaryScreen()) {
                        QRect g = window_->frameGeometry();
                        g.moveCenter(s->availableGeometry().center());
                        window_->move(g.topLeft());
                    }
                } else {
                    window_->move(form_->left(), form_->top());
                }
                window_->show();
                syncFocus();
            } else if (!form_->visible() && window_->isVisible()) {
                window_->hide();
            }
            break;
        case Property::Children: ensureChildren(*form_); break;
        case Property::Focus: syncFocus(); break;
        default: break;
    }
}

// The client area is the model's ClientWidth by ClientHeight; the menu bar sits above it.
// The menu bar is the one part of the frame drawn inside the Qt window: the model learns
// its height, so that Width by Height is the window and ClientHeight what is left below it.
void FormView::Impl::layoutWindow() {
    if (!form_) return;
    const int mh = menuBar_->isHidden() ? 0 : menuBar_->sizeHint().height();
    if (form_->height() - form_->clientHeight() != mh) form_->setFrameSize(0, mh);  // comes back here
    const int w = std::max(form_->clientWidth(), 1), h = std::max(form_->clientHeight(), 1);
    menuBar_->setGeometry(0, 0, w, mh);
    client_->setGeometry(0, mh, w, h);
    if (form_->borderStyle() == BorderStyle::Sizeable) {
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window_->resize(w, h + mh);
    } else {
        window_->setFixedSize(w, h + mh);
    }
    placeChildren(*form_);
}

void FormView::Impl::apply(Control& c, Property p) {
    QWidget* w = widgetOf(&c);
    if (!w) return;
    switch (p) {
        case Property::Visible:
            if (!dynamic_cast<TabSheet*>(&c)) w->setVisible(c.visible());
            if (c.parent()) placeChildren(*c.parent());
            return;
        case Property::Enabled: w->setEnabled(c.enabled()); return;
        case Property::Bounds:
        case Property::Align:
            if (c.parent()) placeChildren(*c.parent());
            placeChildren(c);
            return;
        case Property::Children: ensureChildren(c); return;
        case Property::ZOrder:
            if (c.parent()) restack(*c.parent());
            return;
        case Property::Parent: {
            Control* parent = c.parent();
            if (auto* ts = dynamic_cast<TabSheet*>(&c)) {
                if (ts->pageControl()) syncTabs(*ts->pageControl());
                return;
            }
            QWidget* into = parent ? containerOf(parent) : nullptr;
            if (!into) {
                w->hide();
                return;
            }
            if (w->parentWidget() != into) {
                w->setParent(into);
                w->setVisible(c.visible());
            }
            placeChildren(*parent);
            restack(*parent);
            return;
        }
        case Property::Focus:
            if (c.focused()) syncFocus();
            return;
        case Property::Color:
            // A panel or group with its own colour hides what lies under it, as the model's
            // z-order says; without one it shows its parent's face.
            if (dynamic_cast<GroupBox*>(&c)) {
                // Under the window's style sheet a group draws its background from a sheet.
                w->setStyleSheet(c.color() == clBtnFace ? QString()
                                                        : QStringLiteral("QGroupBox { background-color: %1; }")
                                                              .arg(qcolor(c.color()).name()));
                return;
            }
            if (dynamic_cast<Panel*>(&c)) {
                QPalette pal = w->palette();
                pal.setColor(QPalette::Window, c.color() == clBtnFace ? QApplication::palette().color(QPalette::Window)
                                                                       : qcolor(c.color()));
                w->setPalette(pal);
                w->setAutoFillBackground(c.color() != clBtnFace);
                return;
            }
            break;
        default: break;
    }

    if (auto* pc = dynamic_cast<PageControl*>(&c)) {
        if (p == Property::TabVisible || p == Property::ActivePage) syncTabs(*pc);
    } else if (auto* ts = dynamic_cast<TabSheet*>(&c)) {
        if ((p == Property::Caption || p == Property::TabVisible) && ts->pageControl())
            syncTabs(*ts->pageControl());
    } else if (auto* rg = dynamic_cast<RadioGroup*>(&c)) {
        if (p == Property::Caption) static_cast<QGroupBox*>(w)->setTitle(qs(c.caption()));
        if (p == Property::Items || p == Property::ItemIndex) syncRadios(*rg);
    } else if (auto* gb = qobject_cast<QGroupBox*>(w)) {
        if (p == Property::Caption) gb->setTitle(qs(c.caption()));
    } else if (auto* img = dynamic_cast<Image*>(&c)) {
        if (p == Property::Picture) {
            auto* l = static_cast<QLabel*>(w);
            if (QFileInfo::exists(qs(img->picture()))) l->setPixmap(QPixmap(qs(img->picture())));
            else l->clear();
        }
    } else if (dynamic_cast<Label*>(&c)) {
        if (p == Property::Caption) {
            static_cast<QLabel*>(w)->setText(qs(c.caption()));
            if (c.width() <= 0 || c.height() <= 0) w->adjustSize();
        }
    } else if (auto* e = dynamic_cast<Edit*>(&c)) {
        auto* le = static_cast<QLineEdit*>(w);
        if (p == Property::Text && le->text() != qs(e->text())) {
            // A change of case keeps the caret where the user left it.
            const QString t = qs(e->text());
            const int pos = le->text().size() == t.size() ? le->cursorPosition() : static_cast<int>(t.size());
            QSignalBlocker b(le);
            le->setText(t);
            le->setCursorPosition(pos);
        }
        if (p == Property::Selection) {
            QSignalBlocker b(le);
            if (e->selLength() > 0) le->setSelection(e->selStart(), e->selLength());
            else if (le->hasSelectedText()) le->deselect();
        }
        if (p == Property::ReadOnly) le->setReadOnly(e->readOnly());
        if (p == Property::MaxLength) le->setMaxLength(e->maxLength() > 0 ? e->maxLength() : 32767);
        if (p == Property::Color) {
            QPalette pal = le->palette();
            pal.setColor(QPalette::Base, e->color() == clWindow ? QApplication::palette().color(QPalette::Base)
                                                                 : qcolor(e->color()));
            le->setPalette(pal);
        }
    } else if (auto* cb = dynamic_cast<CheckBox*>(&c)) {
        auto* box = static_cast<QCheckBox*>(w);
        if (p == Property::Caption) box->setText(qs(c.caption()));
        if (p == Property::Checked) {
            QSignalBlocker b(box);
            box->setChecked(cb->checked());
        }
    } else if (auto* co = dynamic_cast<ComboBox*>(&c)) {
        auto* box = static_cast<QComboBox*>(w);
        QSignalBlocker b(box);
        if (p == Property::Style) {
            box->setEditable(co->style() == ComboStyle::DropDown);
            if (QLineEdit* le = box->lineEdit(); le && !le->property("talvexBound").toBool()) {
                le->setProperty("talvexBound", true);
                QObject::connect(le, &QLineEdit::textEdited, le, [this, co, box](const QString& t) {
                    if (applying_ || !drawnBy(co, box)) return;
                    deliver([co, &t] { co->userSetText(ss(t)); });
                });
            }
        }
        if (p == Property::Items) {
            box->clear();
            for (const auto& s : co->items().lines()) box->addItem(qs(s));
        }
        if (p == Property::Items || p == Property::ItemIndex || p == Property::Style)
            box->setCurrentIndex(co->itemIndex());
        if (box->isEditable() && (p == Property::Text || p == Property::Items || p == Property::Style) &&
            box->currentText() != qs(co->text()))
            box->setEditText(qs(co->text()));
    } else if (dynamic_cast<Button*>(&c)) {
        if (p == Property::Caption) static_cast<QPushButton*>(w)->setText(qs(c.caption()));
    } else if (auto* m = dynamic_cast<Memo*>(&c)) {
        auto* ed = static_cast<QPlainTextEdit*>(w);
        if (p == Property::Lines) {
            const QString t = joinLines(m->lines());
            const QString shown = ed->toPlainText();
            if (shown != t) {
                // A log grows line by line: append instead of drawing it all again.
                if (!shown.isEmpty() && t.startsWith(shown) && t[shown.size()] == QLatin1Char('\n'))
                    ed->appendPlainText(t.mid(shown.size() + 1));
                else
                    ed->setPlainText(t);
                ed->verticalScrollBar()->setValue(ed->verticalScrollBar()->maximum());
            }
        }
        if (p == Property::ReadOnly) ed->setReadOnly(m->readOnly());
    } else if (auto* pb = dynamic_cast<ProgressBar*>(&c)) {
        auto* bar = static_cast<QProgressBar*>(w);
        // Qt draws an empty range as an endless busy bar; the model's is a bar with nothing to show.
        const bool vazia = pb->max() <= pb->min();
        if (p == Property::Min || p == Property::Max) bar->setRange(pb->min(), vazia ? pb->min() + 1 : pb->max());
        if (p == Property::Position || p == Property::Min || p == Property::Max)
            bar->setValue(vazia ? pb->min() : pb->position());
    } else if (auto* dg = dynamic_cast<DBGrid*>(&c)) {
        if (p == Property::Cells || p == Property::ColCount) syncDataGrid(*dg, w);
    } else if (auto* g = dynamic_cast<StringGrid*>(&c)) {
        if (p == Property::Cells || p == Property::RowCount || p == Property::ColCount) syncGrid(*g);
    } else if (auto* l = dynamic_cast<CheckListBox*>(&c)) {
        if (p == Property::Items || p == Property::Checked || p == Property::ItemIndex) syncCheckList(*l);
    } else if (qobject_cast<QFrame*>(w) && p == Property::Caption) {
        // A panel's caption is drawn by nobody in the system's forms; left out.
    }
}

void FormView::Impl::applyAll(Control& c) {
    for (Property p : {Property::Style, Property::Caption, Property::Text, Property::ReadOnly,
                       Property::MaxLength, Property::Color, Property::Checked, Property::Items,
                       Property::ItemIndex, Property::Lines, Property::Min, Property::Max,
                       Property::Position, Property::Cells, Property::Picture, Property::Enabled,
                       Property::Visible})
        apply(c, p);
    if (c.parent()) placeChildren(*c.parent());
}

void FormView::Impl::syncTabs(PageControl& pc) {
    auto* tw = qobject_cast<QTabWidget*>(widgetOf(&pc));
    if (!tw) return;
    ++applying_;
    QSignalBlocker b(tw);
    std::vector<std::pair<TabSheet*, QWidget*>> want;
    for (TabSheet* ts : pc.pages())
        if (QWidget* w = widgetOf(ts)) want.emplace_back(ts, w);
    bool same = tw->count() == static_cast<int>(want.size());
    for (int i = 0; same && i < tw->count(); ++i) same = tw->widget(i) == want[static_cast<std::size_t>(i)].second;
    if (!same) {
        while (tw->count() > 0) tw->removeTab(0);
        for (auto& [ts, w] : want) tw->addTab(w, qs(ts->caption()));
    }
    int current = -1;
    for (int i = 0; i < static_cast<int>(want.size()); ++i) {
        TabSheet* ts = want[static_cast<std::size_t>(i)].first;
        tw->setTabText(i, qs(ts->caption()));
        tw->setTabVisible(i, ts->tabVisible());
        if (ts == pc.activePage()) current = i;
    }
    if (current >= 0) tw->setCurrentIndex(current);
    for (auto& [ts, w] : want) placeChildren(*ts);
    --applying_;
}

void FormView::Impl::syncRadios(RadioGroup& rg) {
    auto* g = qobject_cast<QGroupBox*>(widgetOf(&rg));
    if (!g) return;
    auto buttons = g->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    if (static_cast<int>(buttons.size()) != rg.items().count()) {
        for (auto* b : buttons) delete b;
        buttons.clear();
        for (int i = 0; i < rg.items().count(); ++i) {
            auto* b = new QRadioButton(g);
            b->setAutoExclusive(false);
            g->layout()->addWidget(b);
            QObject::connect(b, &QRadioButton::clicked, b, [this, r = &rg, i, g] {
                if (applying_ || !drawnBy(r, g)) return;
                deliver([r, i] { r->userSelect(i); });
                if (bound_.count(r)) syncRadios(*r);
            });
            buttons.push_back(b);
        }
    }
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        QSignalBlocker b(buttons[i]);
        buttons[i]->setText(qs(rg.items()[i]));
        buttons[i]->setChecked(i == rg.itemIndex());
    }
}

void FormView::Impl::syncGrid(StringGrid& g) {
    auto* t = qobject_cast<QTableWidget*>(widgetOf(&g));
    if (!t) return;
    t->setRowCount(g.rowCount());
    t->setColumnCount(g.colCount());
    for (int c = 0; c < g.colCount(); ++c)
        if (g.colWidth(c) > 0) t->setColumnWidth(c, g.colWidth(c));
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < g.colCount(); ++c) {
            const QString v = qs(g.cells(c, r));
            const Qt::Alignment lado = g.colAlignment(c) == Alignment::Right    ? Qt::AlignRight
                                       : g.colAlignment(c) == Alignment::Center ? Qt::AlignHCenter
                                                                                : Qt::AlignLeft;
            if (QTableWidgetItem* it = t->item(r, c)) {
                if (it->text() != v) it->setText(v);
                it->setTextAlignment(lado | Qt::AlignVCenter);
            } else if (!v.isEmpty() || r < g.fixedRows() || c < g.fixedCols()) {
                auto* item = new QTableWidgetItem(v);
                item->setTextAlignment(lado | Qt::AlignVCenter);
                if (r < g.fixedRows() || c < g.fixedCols()) item->setBackground(qcolor(clBtnFace));
                t->setItem(r, c, item);
            }
        }
}

void FormView::Impl::syncCheckList(CheckListBox& l) {
    auto* w = qobject_cast<QListWidget*>(widgetOf(&l));
    if (!w) return;
    ++applying_;
    QSignalBlocker b(w);
    if (w->count() != l.items().count()) {
        w->clear();
        for (int i = 0; i < l.items().count(); ++i) {
            auto* item = new QListWidgetItem(w);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < l.items().count(); ++i) {
        QListWidgetItem* item = w->item(i);
        item->setText(qs(l.items()[i]));
        item->setCheckState(l.checked(i) ? Qt::Checked : Qt::Unchecked);
    }
    w->setCurrentRow(l.itemIndex());
    --applying_;
}

void FormView::Impl::syncFocus() {
    if (!form_ || !window_->isVisible()) return;
    Control* a = form_->activeControl();
    if (QWidget* w = a ? widgetOf(a) : nullptr; w && !w->hasFocus()) {
        ++applying_;
        w->setFocus(Qt::OtherFocusReason);
        --applying_;
    }
}

// ------------------------------------------------------------------ menu

void FormView::Impl::rebuildMenu() {
    menuBar_->clear();
    // Later: the rebuild may come from a click on one of these very actions.
    for (QObject* o : menuParts_)
        if (o) o->deleteLater();
    menuParts_.clear();
    for (auto it = bound_.begin(); it != bound_.end();) {
        if (it->second.item) it = bound_.erase(it);
        else ++it;
    }
    MainMenu* m = form_ ? form_->menu() : nullptr;
    menuBar_->setHidden(!m);
    if (m) {
        // The root item belongs to the menu, not to the form: watched for its item list only.
        watch(m->items());
        addMenuItems(m->items(), menuBar_);
    }
    layoutWindow();
}

void FormView::Impl::addMenuItems(MenuItem& parent, QWidget* into) {
    for (MenuItem* item : parent.items()) {
        watch(*item);
        QAction* a = nullptr;
        if (item->caption() == "-") {
            a = new QAction(into);
            menuParts_.push_back(a);
            a->setSeparator(true);
            into->addAction(a);
        } else if (item->count() > 0) {
            auto* sub = new QMenu(into);
            menuParts_.push_back(sub);
            a = sub->menuAction();
            // Opening an item with sub-items clicks it, as the platform does.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [this, item, sub] {
                if (!applying_ && drawnBy(item, sub->menuAction())) deliver([item] { item->userClick(); });
            });
            addMenuItems(*item, sub);
            into->addAction(a);
        } else {
            a = new QAction(into);
            menuParts_.push_back(a);
            QObject::connect(a, &QAction::triggered, a, [this, item, a] {
                if (applying_ || !drawnBy(item, a)) return;
                deliver([item] { item->userClick(); });
                if (bound_.count(item)) applyItem(*item);
            });
            into->addAction(a);
        }
        bound_[item].action = a;
        bound_[item].item = true;
        applyItem(*item);
    }
}

void FormView::Impl::applyItem(MenuItem& item) {
    auto it = bound_.find(&item);
    if (it == bound_.end() || !it->second.action) return;
    QAction* a = it->second.action;
    QString text = qs(item.caption());
    // The short-cut is shown only: the key itself goes to the form model, which runs it. The
    // bar has no room for it; there the caption says it.
    if (item.shortCut() && item.parentItem() && item.parentItem()->parentItem()) text += QLatin1Char('\t') + qs(shortCutToText(item.shortCut()));
    if (!a->isSeparator()) a->setText(text);
    a->setVisible(item.visible());
    a->setEnabled(item.enabled());
    a->setCheckable(item.checked());
    a->setChecked(item.checked());
}

// ------------------------------------------------------------------ widgets -> model

template <class F>
void FormView::Impl::deliver(F&& f) {
    try {
        f();
    } catch (...) {
        // A handler's error goes to the application's box, never through Qt.
        if (Application* app = Application::current()) app->handleException(std::current_exception());
        else qWarning("talvex: an event handler failed and no application shows the error");
    }
    if (LoopPump* pump = LoopPump::current()) pump->poke();  // input may have posted work
}

Control* FormView::Impl::controlAt(QObject* o) const {
    for (; o; o = o->parent()) {
        auto it = owners_.find(o);
        if (it != owners_.end()) return it->second;
        if (o == window_.get()) break;
    }
    return nullptr;
}

bool FormView::Impl::filter(QObject* o, QEvent* e) {
    if (!form_ || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (w->window() != window_.get()) return false;
    switch (e->type()) {
        case QEvent::KeyPress:
            return keyPress(w, static_cast<QKeyEvent*>(e));
        case QEvent::FocusIn: {
            if (applying_) return false;
            Control* c = controlAt(o);
            if (c && c != form_ && !c->focused()) deliver([c] { c->userFocus(); });
            return false;
        }
        case QEvent::Close:
            if (o != window_.get()) return false;
            deliver([this] { form_->userClose(); });
            if (form_ && form_->visible()) {
                e->ignore();
                return true;
            }
            return false;
        case QEvent::Resize:
            if (o == window_.get() && e->spontaneous() && !applying_ &&
                form_->borderStyle() == BorderStyle::Sizeable) {
                const int mh = menuBar_->isHidden() ? 0 : menuBar_->height();
                const QSize s = window_->size();
                deliver([this, s, mh] { form_->userResize(s.width(), s.height() - mh); });
                return false;
            }
            if (Control* c = owners_.count(o) ? owners_.at(o) : nullptr) {
                if (c == form_ && o == client_) placeChildren(*form_);
                else if (c != form_) placeChildren(*c);
            }
            return false;
        default: return false;
    }
}

// A key reaches the form model before the widget: the model may take it (short-cut, Tab,
// Enter on a button), swallow or change its character; only what is left goes to the widget.
bool FormView::Impl::keyPress(QWidget* w, QKeyEvent* e) {
    if (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w)) return false;
    Control* c = controlAt(w);
    if (!c) return false;
    if (c != form_ && form_->activeControl() != c) deliver([c] { c->userFocus(); });
    bool taken = false;
    if (const Word key = virtualKey(e->key()); key && form_) {
        const ShiftState shift = shiftState(e);
        deliver([&] { taken = form_->userKeyDown(key, shift); });
    }
    if (taken || !form_) return true;
    const QString text = e->text();
    if (text.size() != 1 || text[0].unicode() >= 0x100) {
        // Not a character the model reads: the widget handles it as is.
        static_cast<QObject*>(w)->event(e);
        return true;
    }
    const char ch = static_cast<char>(text[0].unicode());
    char left = ch;
    deliver([&] { left = form_->keyPress(ch); });
    if (!form_) return true;
    if (left == 0) return true;  // swallowed: the widget never sees it
    if (left != ch) {
        QKeyEvent changed(e->type(), e->key(), e->modifiers(),
                          QString(QChar(static_cast<unsigned char>(left))));
        static_cast<QObject*>(w)->event(&changed);  // an edit reports its new text itself (textEdited)
        return true;
    }
    // Handled here and not passed on: a parent must not see the same key a second time.
    static_cast<QObject*>(w)->event(e);
    return true;
}

// ------------------------------------------------------------------ FormView

FormView::FormView(Form& form) : d_(std::make_unique<Impl>(form)) { d_->build(); }
FormView::~FormView() = default;

Form& FormView::form() const { return *d_->form_; }
QWidget* FormView::window() const { return d_->window_.get(); }
QWidget* FormView::client() const { return d_->client_; }
QMenuBar* FormView::menuBar() const { return d_->menuBar_; }

QWidget* FormView::widget(const Component& control) const {
    if (&control == d_->form_) return d_->window_.get();
    return d_->widgetOf(&control);
}

QAction* FormView::action(const MenuItem& item) const {
    auto it = d_->bound_.find(&item);
    return it == d_->bound_.end() ? nullptr : it->second.action.data();
}

}  // namespace talvex::gui
