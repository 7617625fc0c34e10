#include "platform/vcl/DataGrid.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/text/Ascii.h"
#include "platform/rtl/FormatFloat.h"

namespace talvex::vcl {

DBGrid::DBGrid() {
    tabStop_ = true;
    color_ = clWindow;
}

DBGrid::~DBGrid() { setDataSet(nullptr); }

void DBGrid::setDataSet(db::DataSet* d) {
    if (data_) data_->unsubscribe(follow_);
    data_ = d;
    follow_ = data_ ? data_->subscribe([this] { changed(Property::Cells); }) : 0;
    changed(Property::Cells);
}

void DBGrid::addColumn(GridColumn c) {
    columns_.push_back(std::move(c));
    changed(Property::ColCount);
}

void DBGrid::addFooter(GridFooter f) {
    footers_.push_back(std::move(f));
    changed(Property::Cells);
}

namespace {
double number(const db::Value& v) {
    if (v.is<double>()) return v.get<double>();
    if (v.is<std::int64_t>()) return static_cast<double>(v.get<std::int64_t>());
    if (v.is<db::Decimal>()) return v.get<db::Decimal>().toDouble();
    return 0;
}
// A text typed into a column: a number field takes the number it shows ("1.234,5"; empty: null),
// any other field the text.
db::Value textValue(const db::DataSet& d, const std::string& field, const std::string& typed) {
    for (const db::Column& f : d.fields()) {
        if (!text::sameAscii(f.name, field)) continue;
        if (f.type != db::FieldType::Decimal && f.type != db::FieldType::Integer) break;
        if (typed.find_first_not_of(' ') == std::string::npos) return {};
        std::string digits;
        for (char ch : typed)
            if (ch != '.') digits += ch;
        const double v = rtl::StrToFloat(digits);
        return f.type == db::FieldType::Integer ? db::Value(static_cast<std::int64_t>(v)) : db::Value(v);
    }
    return db::Value(typed);
}
}  // namespace

std::string DBGrid::displayText(int row, int col) const {
    if (!data_ || col < 0 || col >= static_cast<int>(columns_.size())) return {};
    const GridColumn& c = columns_[static_cast<std::size_t>(col)];
    const db::Value v = data_->value(row, c.field);
    if (v.isNull()) return {};
    if (v.is<db::Date>()) {
        const db::Date& d = v.get<db::Date>();
        return rtl::DateToStr(rtl::EncodeDate(d.year, d.month, d.day));
    }
    if (!c.displayFormat.empty() && (v.is<double>() || v.is<std::int64_t>() || v.is<db::Decimal>()))
        return rtl::FormatFloat(c.displayFormat, number(v));
    return v.toText();
}

bool DBGrid::checked(int row, int col) const {
    if (!data_ || col < 0 || col >= static_cast<int>(columns_.size())) return false;
    const GridColumn& c = columns_[static_cast<std::size_t>(col)];
    return data_->value(row, c.field).toText() == c.checkedValue;
}

std::string DBGrid::footerText(int col) const {
    if (!data_ || col < 0 || col >= static_cast<int>(columns_.size())) return {};
    for (const GridFooter& f : footers_) {
        if (f.field != columns_[static_cast<std::size_t>(col)].field) continue;
        if (f.kind == FooterKind::Count) return std::to_string(data_->count(f.field));
        const double s = data_->sum(f.field);
        return f.displayFormat.empty() ? rtl::FormatFloat("0.##", s) : rtl::FormatFloat(f.displayFormat, s);
    }
    return {};
}

bool DBGrid::accepts(int row, int col) const {
    return data_ && showing() && enabledAll() && row >= 0 && row < rowCount() && col >= 0 &&
           col < static_cast<int>(columns_.size()) && columns_[static_cast<std::size_t>(col)].editable;
}

void DBGrid::userToggle(int row, int col) {
    if (!accepts(row, col)) return;
    const GridColumn& c = columns_[static_cast<std::size_t>(col)];
    if (c.kind != GridColumnKind::Check) return;
    data_->setValue(row, c.field, db::Value(checked(row, col) ? c.uncheckedValue : c.checkedValue));
}

void DBGrid::userSetText(int row, int col, const std::string& text) {
    if (!accepts(row, col)) return;
    const GridColumn& c = columns_[static_cast<std::size_t>(col)];
    if (c.kind == GridColumnKind::Check) return;
    if (c.kind == GridColumnKind::Text) {
        data_->setValue(row, c.field, textValue(*data_, c.field, text));
        return;
    }
    if (text.find_first_not_of(" /_") == std::string::npos) {
        data_->setValue(row, c.field, db::Value());
        return;
    }
    const rtl::DateParts d = rtl::DecodeDate(rtl::StrToDate(text));
    data_->setValue(row, c.field, db::Value(db::Date{d.year, d.month, d.day}));
}

}  // namespace talvex::vcl
