#include "platform/vcl/Controls.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>

#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/text/Ascii.h"
#include "platform/vcl/Form.h"

namespace talvex::vcl {

namespace {

// Upper/lower case for ASCII and the Latin-1 letters of Portuguese, in UTF-8.
std::string changeCase(std::string_view s, bool upper) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
            if (!upper && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
            out += static_cast<char>(c);
        } else if (c == 0xC3 && i + 1 < s.size()) {
            auto d = static_cast<unsigned char>(s[i + 1]);
            // U+00C0..U+00DE upper, U+00E0..U+00FE lower; U+00D7 and U+00F7 are signs.
            if (upper && d >= 0xA0 && d <= 0xBE && d != 0xB7) d = static_cast<unsigned char>(d - 0x20);
            if (!upper && d >= 0x80 && d <= 0x9E && d != 0x97) d = static_cast<unsigned char>(d + 0x20);
            out += static_cast<char>(c);
            out += static_cast<char>(d);
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::size_t charCount(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first n characters of a UTF-8 text.
std::string firstChars(std::string_view s, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return std::string(s.substr(0, i));
            ++chars;
        }
    }
    return std::string(s);
}

void dropLastChar(std::string& s) {
    while (!s.empty()) {
        const auto c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

// ---------------------------------------------------------------- Image

void Image::setPicture(std::string path) {
    if (path == picture_) return;
    picture_ = std::move(path);
    changed(Property::Picture);
}

// ---------------------------------------------------------------- Edit

void Edit::setText(std::string t) {
    if (charCase_ != CharCase::Normal) t = changeCase(t, charCase_ == CharCase::Upper);
    if (t == text_) return;
    text_ = std::move(t);
    selStart_ = selLength_ = 0;
    notifyText();
    if (onChange) onChange();
}

void Edit::setSelection(int start, int length) {
    const int total = static_cast<int>(charCount(text_));
    start = std::clamp(start, 0, total);
    length = std::clamp(length, 0, total - start);
    if (start == selStart_ && length == selLength_) return;
    selStart_ = start;
    selLength_ = length;
    changed(Property::Selection);
}

void Edit::selectAll() { setSelection(0, static_cast<int>(charCount(text_))); }

std::string Edit::selText() const {
    const std::string antes = firstChars(text_, static_cast<std::size_t>(selStart_));
    return firstChars(std::string_view(text_).substr(antes.size()), static_cast<std::size_t>(selLength_));
}

void Edit::setReadOnly(bool v) {
    if (v == readOnly_) return;
    readOnly_ = v;
    changed(Property::ReadOnly);
}

void Edit::setMaxLength(int v) {
    if (v == maxLength_) return;
    maxLength_ = v;
    changed(Property::MaxLength);
}

void Edit::setCharCase(CharCase c) {
    if (c == charCase_) return;
    charCase_ = c;
    changed(Property::CharCase);
    if (c != CharCase::Normal) setText(text_);
}

void Edit::userSetText(std::string t) {
    if (readOnly_ || !enabledAll()) return;
    if (maxLength_ > 0) t = firstChars(t, static_cast<std::size_t>(maxLength_));
    setText(std::move(t));
}

void Edit::keyDefault(char key) {
    if (readOnly_) return;
    if (selLength_ > 0 && (key == '\b' || static_cast<unsigned char>(key) >= 0x20)) {
        // The selection goes, and the key takes its place.
        const std::string antes = firstChars(text_, static_cast<std::size_t>(selStart_));
        const std::string depois(std::string_view(text_).substr(antes.size() + selText().size()));
        if (key == '\b') {
            setText(antes + depois);
            return;
        }
        if (maxLength_ > 0 && charCount(antes + depois) >= static_cast<std::size_t>(maxLength_)) return;
        setText(antes + key + depois);
        return;
    }
    if (key == '\b') {
        std::string t = text_;
        dropLastChar(t);
        setText(std::move(t));
        return;
    }
    if (static_cast<unsigned char>(key) < 0x20) return;  // Enter, Escape, Tab add nothing
    if (maxLength_ > 0 && charCount(text_) >= static_cast<std::size_t>(maxLength_)) return;
    setText(text_ + key);
}

// ---------------------------------------------------------------- MaskEdit, DateEdit

void MaskEdit::setEditMask(std::string m) {
    if (m == editMask_) return;
    editMask_ = std::move(m);
    changed(Property::EditMask);
}

std::optional<std::chrono::year_month_day> DateEdit::date() const {
    int d = 0, m = 0, y = 0;
    char tail = 0;
    if (std::sscanf(text().c_str(), "%2d/%2d/%4d%c", &d, &m, &y, &tail) != 3) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                    std::chrono::day{static_cast<unsigned>(d)}};
    if (!ymd.ok()) return std::nullopt;
    return ymd;
}

void DateEdit::setDate(std::optional<std::chrono::year_month_day> d) {
    if (!d) {
        setText("");
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", static_cast<unsigned>(d->day()),
                  static_cast<unsigned>(d->month()), static_cast<int>(d->year()));
    setText(buf);
}

// ---------------------------------------------------------------- CurrencyEdit

double CurrencyEdit::value() const {
    std::string t = text();
    std::erase(t, '.');
    return rtl::TryStrToFloat(t).value_or(0);
}

void CurrencyEdit::setValue(double v) { setText(rtl::FormatFloat(displayFormat_, v)); }

void CurrencyEdit::setDisplayFormat(std::string f) {
    const double v = value();
    displayFormat_ = std::move(f);
    setValue(v);
}

// ---------------------------------------------------------------- CheckBox

void CheckBox::setChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    changed(Property::Checked);
    click();
}

void CheckBox::userClick() {
    if (!showing() || !enabledAll()) return;
    setFocus();
    setChecked(!checked_);
}

// ---------------------------------------------------------------- RadioGroup

RadioGroup::RadioGroup() : items_([this] {
    if (itemIndex_ >= items_.count()) itemIndex_ = -1;
    changed(Property::Items);
}) {
    tabStop_ = true;
}

void RadioGroup::setItemIndex(int i) {
    if (i < -1 || i >= items_.count()) i = -1;
    if (i == itemIndex_) return;
    itemIndex_ = i;
    changed(Property::ItemIndex);
    if (i >= 0) click();
}

void RadioGroup::userSelect(int i) {
    if (!showing() || !enabledAll()) return;
    setItemIndex(i);
}

// ---------------------------------------------------------------- ComboBox

ComboBox::ComboBox() : items_([this] {
    if (itemIndex_ >= items_.count()) {
        itemIndex_ = -1;
        if (style_ == ComboStyle::DropDownList) Control::setText("");
    }
    changed(Property::Items);
}) {
    tabStop_ = true;
}

void ComboBox::setItemIndex(int i) {
    if (i < -1 || i >= items_.count()) i = -1;
    const bool moved = i != itemIndex_;
    itemIndex_ = i;
    if (i >= 0)
        Control::setText(items_[i]);
    else if (style_ == ComboStyle::DropDownList)
        Control::setText("");
    if (moved) changed(Property::ItemIndex);
}

void ComboBox::setStyle(ComboStyle s) {
    if (s == style_) return;
    style_ = s;
    changed(Property::Style);
    if (s == ComboStyle::DropDownList) setItemIndex(itemIndex_);
}

void ComboBox::setText(std::string t) {
    const int i = items_.indexOf(t);
    if (style_ == ComboStyle::DropDownList) {
        setItemIndex(i);
        return;
    }
    if (i != itemIndex_) {
        itemIndex_ = i;
        changed(Property::ItemIndex);
    }
    Control::setText(std::move(t));
}

void ComboBox::userSelect(int i) {
    if (!showing() || !enabledAll()) return;
    setItemIndex(i);
    if (onChange) onChange();
    click();
}

void ComboBox::userSetText(std::string t) {
    if (style_ == ComboStyle::DropDownList || !enabledAll()) return;
    setText(std::move(t));
    if (onChange) onChange();
}

// ---------------------------------------------------------------- Button

void Button::setModalResult(ModalResult r) {
    if (r == modalResult_) return;
    modalResult_ = r;
    changed(Property::ModalResult);
}

void Button::setDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    changed(Property::Style);
}

void Button::setCancel(bool v) {
    if (v == cancel_) return;
    cancel_ = v;
    changed(Property::Style);
}

void Button::click() {
    if (modalResult_ != mrNone)
        if (Form* f = form()) f->setModalResult(modalResult_);
    Control::click();
}

// ---------------------------------------------------------------- Memo

Memo::Memo() : lines_([this] {
    text_ = lines_.text();
    if (text_.size() >= 2) text_.resize(text_.size() - 2);
    changed(Property::Lines);
    if (onChange) onChange();
}) {
    tabStop_ = true;
}

void Memo::setReadOnly(bool v) {
    if (v == readOnly_) return;
    readOnly_ = v;
    changed(Property::ReadOnly);
}

void Memo::setText(std::string t) { lines_.setText(t); }

// ---------------------------------------------------------------- ProgressBar

void ProgressBar::setMin(int v) {
    if (v == min_) return;
    min_ = v;
    if (max_ < min_) max_ = min_;
    changed(Property::Min);
    setPosition(position_);
}

void ProgressBar::setMax(int v) {
    if (v == max_) return;
    max_ = v;
    if (min_ > max_) min_ = max_;
    changed(Property::Max);
    setPosition(position_);
}

void ProgressBar::setPosition(int v) {
    v = std::clamp(v, min_, max_);
    if (v == position_) return;
    position_ = v;
    changed(Property::Position);
}

// ---------------------------------------------------------------- StringGrid

StringGrid::StringGrid() {
    tabStop_ = true;
    resize();
}

void StringGrid::resize() {
    cells_.resize(static_cast<std::size_t>(rows_));
    for (auto& r : cells_) r.resize(static_cast<std::size_t>(cols_));
}

void StringGrid::setRowCount(int n) {
    n = std::max(n, 0);
    if (n == rows_) return;
    rows_ = n;
    resize();
    changed(Property::RowCount);
}

void StringGrid::setColCount(int n) {
    n = std::max(n, 0);
    if (n == cols_) return;
    cols_ = n;
    resize();
    changed(Property::ColCount);
}

void StringGrid::setFixedRows(int n) {
    fixedRows_ = std::max(n, 0);
    changed(Property::RowCount);
}

void StringGrid::setFixedCols(int n) {
    fixedCols_ = std::max(n, 0);
    changed(Property::ColCount);
}

const std::string& StringGrid::cells(int col, int row) const {
    static const std::string empty;
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return empty;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void StringGrid::setCells(int col, int row, std::string v) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    auto& cell = cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    if (cell == v) return;
    cell = std::move(v);
    changed(Property::Cells);
}

void StringGrid::setRow(int r) {
    if (r == row_ || r < 0 || r >= rows_) return;
    row_ = r;
    changed(Property::ItemIndex);
}

void StringGrid::setCol(int c) {
    if (c == col_ || c < 0 || c >= cols_) return;
    col_ = c;
    changed(Property::ItemIndex);
}

int StringGrid::colWidth(int c) const {
    return c >= 0 && c < static_cast<int>(widths_.size()) ? widths_[static_cast<std::size_t>(c)] : 0;
}

void StringGrid::setColWidth(int c, int width) {
    if (c < 0) return;
    if (c >= static_cast<int>(widths_.size())) widths_.resize(static_cast<std::size_t>(c) + 1, 0);
    widths_[static_cast<std::size_t>(c)] = width;
    changed(Property::ColCount);
}

Alignment StringGrid::colAlignment(int c) const {
    return c >= 0 && c < static_cast<int>(alignments_.size()) ? alignments_[static_cast<std::size_t>(c)]
                                                               : Alignment::Left;
}

void StringGrid::setColAlignment(int c, Alignment a) {
    if (c < 0) return;
    if (c >= static_cast<int>(alignments_.size())) alignments_.resize(static_cast<std::size_t>(c) + 1, Alignment::Left);
    alignments_[static_cast<std::size_t>(c)] = a;
    changed(Property::Cells);
}

// ---------------------------------------------------------------- CheckListBox

CheckListBox::CheckListBox() : items_([this] {
    checked_.resize(static_cast<std::size_t>(items_.count()), false);
    if (itemIndex_ >= items_.count()) itemIndex_ = -1;
    changed(Property::Items);
}) {
    tabStop_ = true;
}

bool CheckListBox::checked(int i) const {
    return i >= 0 && i < static_cast<int>(checked_.size()) && checked_[static_cast<std::size_t>(i)];
}

void CheckListBox::setChecked(int i, bool v) {
    if (i < 0 || i >= static_cast<int>(checked_.size())) return;
    if (checked_[static_cast<std::size_t>(i)] == v) return;
    checked_[static_cast<std::size_t>(i)] = v;
    changed(Property::Checked);
}

void CheckListBox::setItemIndex(int i) {
    if (i < -1 || i >= items_.count()) i = -1;
    if (i == itemIndex_) return;
    itemIndex_ = i;
    changed(Property::ItemIndex);
}

void CheckListBox::userToggle(int i) {
    if (!showing() || !enabledAll() || i < 0 || i >= items_.count()) return;
    setItemIndex(i);
    setChecked(i, !checked(i));
    if (onClickCheck) onClickCheck();
}

void CheckListBox::userSelect(int i) {
    if (!showing() || !enabledAll() || i < 0 || i >= items_.count()) return;
    setItemIndex(i);
    if (onClick) onClick();
}

// ---------------------------------------------------------------- StatusBar, FileListBox

StatusBar::StatusBar() : panels_([this] { changed(Property::Items); }) {}

FileListBox::FileListBox() : items_([this] { changed(Property::Items); }) { tabStop_ = true; }

void FileListBox::setDirectory(std::filesystem::path dir) {
    directory_ = std::move(dir);
    update();
}

void FileListBox::setMask(std::string mask) {
    mask_ = std::move(mask);
    if (!directory_.empty()) update();
}

void FileListBox::update() {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(directory_)) {
        std::error_code ec;
        if (!e.is_regular_file(ec)) continue;
        std::string nome = e.path().filename().string();
        if (::fnmatch(mask_.c_str(), nome.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) nomes.push_back(std::move(nome));
    }
    std::sort(nomes.begin(), nomes.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return text::upperAscii(x) < text::upperAscii(y); });
    });
    items_.assign(std::move(nomes));
}

// ---------------------------------------------------------------- TabSheet, PageControl

TabSheet::~TabSheet() {
    if (pageControl_) pageControl_->detach(this);
}

void TabSheet::setPageControl(PageControl* pc) {
    if (pc == pageControl_) return;
    if (pageControl_) pageControl_->detach(this);
    pageControl_ = pc;
    setParent(pc);
    if (pc) pc->attach(this);
}

int TabSheet::pageIndex() const {
    if (!pageControl_) return -1;
    const auto& p = pageControl_->pages();
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

void TabSheet::setTabVisible(bool v) {
    if (v == tabVisible_) return;
    tabVisible_ = v;
    changed(Property::TabVisible);
    if (pageControl_) pageControl_->tabVisibilityChanged(this);
}

PageControl::~PageControl() {
    for (TabSheet* p : pages_) p->pageControl_ = nullptr;
}

TabSheet& PageControl::addPage(std::string name) {
    Component* o = form();
    if (!o) o = this;
    auto& ts = o->make<TabSheet>(std::move(name));
    ts.setPageControl(this);
    return ts;
}

void PageControl::attach(TabSheet* p) {
    pages_.push_back(p);
    changed(Property::Children);
    if (!active_ && p->tabVisible()) setActivePage(p);
}

void PageControl::detach(TabSheet* p) {
    if (active_ == p) {
        active_ = nullptr;
        changed(Property::ActivePage);
    }
    std::erase(pages_, p);
    changed(Property::Children);
}

void PageControl::setActivePage(TabSheet* p) {
    if (p && p->pageControl() != this) return;
    if (p == active_) return;
    // A focused control on the page going away loses the focus.
    if (Form* f = form(); f && f->activeControl() && active_) {
        for (Control* c = f->activeControl(); c; c = c->parent())
            if (c == active_) {
                f->setActiveControl(nullptr);
                break;
            }
    }
    active_ = p;
    changed(Property::ActivePage);
}

int PageControl::activePageIndex() const { return active_ ? active_->pageIndex() : -1; }

void PageControl::setActivePageIndex(int i) {
    setActivePage(i >= 0 && i < pageCount() ? pages_[static_cast<std::size_t>(i)] : nullptr);
}

std::vector<TabSheet*> PageControl::visibleTabs() const {
    std::vector<TabSheet*> out;
    for (TabSheet* p : pages_)
        if (p->tabVisible()) out.push_back(p);
    return out;
}

// Hiding the active page's tab selects the tab now at the same place (the next one, or the
// last when it was last), as the original platform does.
void PageControl::tabVisibilityChanged(TabSheet* p) {
    changed(Property::TabVisible);
    if (p->tabVisible()) {
        if (!active_) setActivePage(p);
        return;
    }
    if (p != active_) return;
    const int idx = p->pageIndex();
    for (int i = idx + 1; i < pageCount(); ++i)
        if (pages_[static_cast<std::size_t>(i)]->tabVisible()) {
            setActivePage(pages_[static_cast<std::size_t>(i)]);
            return;
        }
    for (int i = idx - 1; i >= 0; --i)
        if (pages_[static_cast<std::size_t>(i)]->tabVisible()) {
            setActivePage(pages_[static_cast<std::size_t>(i)]);
            return;
        }
    setActivePage(nullptr);
}

void PageControl::userSelectPage(TabSheet& p) {
    if (!showing() || !enabledAll() || p.pageControl() != this || !p.tabVisible()) return;
    if (&p == active_) return;
    bool allow = true;
    if (onChanging) onChanging(allow);
    if (!allow) return;
    setActivePage(&p);
    if (onChange) onChange();
}

}  // namespace talvex::vcl
