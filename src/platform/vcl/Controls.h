#pragma once
// The kinds of control the system's forms are built from.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"

namespace talvex::vcl {

class Label : public Control {
public:
    bool canFocus() const override { return false; }  // not a window: never focused
};

class GroupBox : public Control {};

class Panel : public Control {};

// A picture, by file path (empty: none).
class Image : public Control {
public:
    const std::string& picture() const { return picture_; }
    void setPicture(std::string path);
    bool canFocus() const override { return false; }

private:
    std::string picture_;
};

enum class CharCase { Normal, Upper, Lower };

class Edit : public Control {
public:
    Edit() {
        tabStop_ = true;
        color_ = clWindow;
    }
    // Setting Text by program applies CharCase, runs OnChange when the text changes, and is
    // not cut to MaxLength (the limit holds for typing only, as on the original platform).
    void setText(std::string t) override;
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v);
    int maxLength() const { return maxLength_; }  // 0: no limit; counted in characters
    void setMaxLength(int v);
    CharCase charCase() const { return charCase_; }
    void setCharCase(CharCase c);

    // Input from a view: the text after the user edited it (limit and case applied).
    void userSetText(std::string t);

    // The selected characters: `selLength` of them from `selStart` (0 the first). A key typed
    // replaces them; a text set anew leaves none selected.
    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }
    void setSelection(int start, int length);
    void selectAll();
    std::string selText() const;

protected:
    void keyDefault(char key) override;
    bool textIsCaption() const override { return false; }

private:
    bool readOnly_ = false;
    int maxLength_ = 0;
    CharCase charCase_ = CharCase::Normal;
    int selStart_ = 0, selLength_ = 0;
};

class MaskEdit : public Edit {
public:
    const std::string& editMask() const { return editMask_; }
    void setEditMask(std::string m);

private:
    std::string editMask_;
};

// A date edit: Text holds "dd/mm/yyyy" (empty when no date).
class DateEdit : public MaskEdit {
public:
    DateEdit() { setEditMask("!99/99/9999;1;_"); }
    std::optional<std::chrono::year_month_day> date() const;
    void setDate(std::optional<std::chrono::year_month_day> d);
};

// A numeric edit: Value shown in its display format (",0.00;-,0.00"); the text typed reads back as
// a number ("1.234,5" is 1234.5), 0 when it is empty or no number.
class CurrencyEdit : public Edit {
public:
    CurrencyEdit() { setValue(0); }
    double value() const;
    void setValue(double v);
    const std::string& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(std::string f);

private:
    std::string displayFormat_ = ",0.00;-,0.00";
};

class CheckBox : public Control {
public:
    CheckBox() { tabStop_ = true; }
    bool checked() const { return checked_; }
    // Runs OnClick when the value changes, also when set by program.
    void setChecked(bool v);
    void userClick() override;  // toggles

private:
    bool checked_ = false;
};

class RadioGroup : public Control {
public:
    RadioGroup();
    Strings& items() { return items_; }
    const Strings& items() const { return items_; }
    int itemIndex() const { return itemIndex_; }
    // Runs OnClick when the index changes, also when set by program.
    void setItemIndex(int i);
    void userSelect(int i);

private:
    Strings items_;
    int itemIndex_ = -1;
};

enum class ComboStyle { DropDown, DropDownList };  // DropDownList: pick only

class ComboBox : public Control {
public:
    ComboBox();
    Strings& items() { return items_; }
    const Strings& items() const { return items_; }
    int itemIndex() const { return itemIndex_; }
    // By program: no OnChange, as on the original platform.
    void setItemIndex(int i);
    ComboStyle style() const { return style_; }
    void setStyle(ComboStyle s);
    // In a pick-only list, Text selects the equal item (or none).
    void setText(std::string t) override;

    void userSelect(int i);             // OnChange, then OnClick
    void userSetText(std::string t);    // typed text; ignored in a pick-only list

protected:
    bool textIsCaption() const override { return false; }

private:
    Strings items_;
    int itemIndex_ = -1;
    ComboStyle style_ = ComboStyle::DropDown;
};

class Button : public Control {
public:
    Button() { tabStop_ = true; }
    ModalResult modalResult() const { return modalResult_; }
    void setModalResult(ModalResult r);
    // Default: Enter anywhere on the form clicks it (unless another button has the focus).
    bool isDefault() const { return default_; }
    void setDefault(bool v);
    // Cancel: Escape anywhere on the form clicks it.
    bool cancel() const { return cancel_; }
    void setCancel(bool v);
    // Sets the form's ModalResult (when the button has one) and runs OnClick.
    void click() override;

private:
    ModalResult modalResult_ = mrNone;
    bool default_ = false, cancel_ = false;
};

using BitBtn = Button;  // a button with a glyph: the same to the system

class Memo : public Control {
public:
    Memo();
    Strings& lines() { return lines_; }
    const Strings& lines() const { return lines_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool v);
    // Text is the lines joined by "\r\n".
    void setText(std::string t) override;

private:
    Strings lines_;
    bool readOnly_ = false;
};

class ProgressBar : public Control {
public:
    int min() const { return min_; }
    int max() const { return max_; }
    int position() const { return position_; }
    void setMin(int v);
    void setMax(int v);
    void setPosition(int v);  // kept within [Min, Max]
    void stepBy(int delta) { setPosition(position_ + delta); }

private:
    int min_ = 0, max_ = 100, position_ = 0;
};

class StringGrid : public Control {
public:
    StringGrid();
    int rowCount() const { return rows_; }
    int colCount() const { return cols_; }
    void setRowCount(int n);
    void setColCount(int n);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    void setFixedRows(int n);
    void setFixedCols(int n);
    // Cells[col][row]; out of range reads "" and writes nothing.
    const std::string& cells(int col, int row) const;
    void setCells(int col, int row, std::string v);
    int row() const { return row_; }
    int col() const { return col_; }
    void setRow(int r);
    void setCol(int c);
    // Widths in pixels (0: the view's own) and how each column's texts are aligned.
    int colWidth(int c) const;
    void setColWidth(int c, int width);
    Alignment colAlignment(int c) const;
    void setColAlignment(int c, Alignment a);

private:
    void resize();
    int rows_ = 5, cols_ = 5, fixedRows_ = 1, fixedCols_ = 1, row_ = 1, col_ = 1;
    std::vector<std::vector<std::string>> cells_;  // [row][col]
    std::vector<int> widths_;
    std::vector<Alignment> alignments_;
};

class CheckListBox : public Control {
public:
    CheckListBox();
    Strings& items() { return items_; }
    const Strings& items() const { return items_; }
    bool checked(int i) const;
    void setChecked(int i, bool v);  // by program: no OnClickCheck
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i);
    NotifyEvent onClickCheck;
    void userToggle(int i);
    // A click on an item: it becomes the selected one, then OnClick.
    void userSelect(int i);

private:
    Strings items_;
    std::vector<bool> checked_;
    int itemIndex_ = -1;
};

// A status bar's panels, each a text.
class StatusBar : public Control {
public:
    StatusBar();
    Strings& panels() { return panels_; }
    const Strings& panels() const { return panels_; }
    bool canFocus() const override { return false; }

private:
    Strings panels_;
};

// A list of the files of one folder whose names match a mask ("P*.TXT"; "*" and "?", letters of
// either case, as the original platform's file system matches them), sorted by name.
class FileListBox : public Control {
public:
    FileListBox();
    const std::filesystem::path& directory() const { return directory_; }
    void setDirectory(std::filesystem::path dir);  // reads the folder again
    const std::string& mask() const { return mask_; }
    void setMask(std::string mask);
    // Reads the folder again: its regular files that match. Throws filesystem_error when the folder
    // cannot be read.
    void update();
    Strings& items() { return items_; }
    const Strings& items() const { return items_; }

private:
    std::filesystem::path directory_;
    std::string mask_ = "*.*";
    Strings items_;
};

class PageControl;

class TabSheet : public Control {
public:
    ~TabSheet() override;
    PageControl* pageControl() const { return pageControl_; }
    void setPageControl(PageControl* pc);
    int pageIndex() const;
    bool tabVisible() const { return tabVisible_; }
    void setTabVisible(bool v);
    bool canFocus() const override { return false; }

private:
    friend class PageControl;
    PageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
};

class PageControl : public Control {
public:
    PageControl() { tabStop_ = true; }
    ~PageControl() override;
    // Creates a tab sheet owned by the form, as the last page.
    TabSheet& addPage(std::string name);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    TabSheet& page(int i) const { return *pages_.at(static_cast<std::size_t>(i)); }
    const std::vector<TabSheet*>& pages() const { return pages_; }

    TabSheet* activePage() const { return active_; }
    // By program: no OnChanging/OnChange, as on the original platform.
    void setActivePage(TabSheet* p);
    int activePageIndex() const;
    void setActivePageIndex(int i);
    // Tabs the user can see, in page order.
    std::vector<TabSheet*> visibleTabs() const;

    std::function<void(bool& allowChange)> onChanging;

    // Input from a view: the user picked a tab. Runs OnChanging, then OnChange.
    void userSelectPage(TabSheet& p);

private:
    friend class TabSheet;
    void attach(TabSheet* p);
    void detach(TabSheet* p);
    void tabVisibilityChanged(TabSheet* p);
    std::vector<TabSheet*> pages_;
    TabSheet* active_ = nullptr;
};

}  // namespace talvex::vcl
