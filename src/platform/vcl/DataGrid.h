#pragma once
// A grid over a data set: one row per record, columns naming fields, a check-box column and a
// date column the user edits, a footer of sums and counts, and a pop-up menu. What the user changes
// is posted to the data set at once.
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Menus.h"

namespace talvex::vcl {

// Items like the main menu's, shown on a control.
class PopupMenu : public MainMenu {};

enum class GridColumnKind { Text, Check, Date };

struct GridColumn {
    std::string field;
    std::string caption;
    int width = 64;
    GridColumnKind kind = GridColumnKind::Text;
    bool editable = false;
    bool alignRight = false;
    std::string displayFormat;  // numbers: a FormatFloat pattern
    std::string checkedValue = "S", uncheckedValue = "N";
};

enum class FooterKind { Sum, Count };

struct GridFooter {
    std::string field;  // shown under the column of this field
    FooterKind kind = FooterKind::Sum;
    std::string displayFormat;
};

class DBGrid : public Control {
public:
    DBGrid();
    ~DBGrid() override;

    db::DataSet* dataSet() const { return data_; }
    void setDataSet(db::DataSet* d);
    std::vector<GridColumn>& columns() { return columns_; }
    const std::vector<GridColumn>& columns() const { return columns_; }
    void addColumn(GridColumn c);
    void addFooter(GridFooter f);
    PopupMenu* popupMenu() const { return popup_; }
    void setPopupMenu(PopupMenu* m) { popup_ = m; }

    int rowCount() const { return data_ ? data_->recordCount() : 0; }
    // Dates "dd/mm/yyyy", numbers by the column's pattern, a check column its raw value.
    std::string displayText(int row, int col) const;
    bool checked(int row, int col) const;
    // The footer under a column, or "" when it has none.
    std::string footerText(int col) const;
    bool hasFooter() const { return !footers_.empty(); }

    // Input from a view. Ignored on a hidden or disabled grid and on columns not editable.
    void userToggle(int row, int col);
    // A date column: "" clears the date; a text that is no date is refused (EConvertError). A text
    // column over a number field takes the number the text shows ("1.234,5"; "" clears it), a
    // text that is no number refused the same way.
    void userSetText(int row, int col, const std::string& text);

private:
    bool accepts(int row, int col) const;
    db::DataSet* data_ = nullptr;
    int follow_ = 0;
    std::vector<GridColumn> columns_;
    std::vector<GridFooter> footers_;
    PopupMenu* popup_ = nullptr;
};

}  // namespace talvex::vcl
