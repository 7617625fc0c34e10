/*
 * Turns query output into ResultSet objects in two ways. MaterialResult holds rows already read
 * whole and converts each Cell to a Value only as next() reaches it. StreamingResult steps a
 * prepared SQLite statement one row at a time and gives the statement back to Statements once the
 * rows end or the result is destroyed. Each fills in a column of no declared type: MaterialResult
 * from the column's first non-NULL value, StreamingResult from the first row. StreamingResult
 * keeps the derived column types on the shared Compiled as a ResultShape, keyed by the first row's
 * value kinds, and recharges the cache when that shape changes.
 */
#include "platform/db/embedded/Results.h"

#include <algorithm>
#include <optional>

#include "platform/db/embedded/Statements.h"

namespace talvex::db::embedded {

namespace {

class MaterialResult : public ResultSet {
public:
    // An Unknown column takes its type from its first non-NULL cell, and an all-NULL or empty
    // column becomes Text; e.g. cells NULL, NULL, Real 2.5 make the column Decimal with scale -1.
    explicit MaterialResult(MaterialRows rows) : rows_(std::move(rows)) {
        for (std::size_t i = 0; i < rows_.columns.size(); ++i) {
            SqlType& t = rows_.columns[i].type;
            if (t.type == FieldType::Unknown) {
                for (const auto& r : rows_.rows) {
                    const Cell& c = r[i];
                    if (c.k == Cell::Null) continue;
                    t.type = c.k == Cell::Int ? FieldType::Integer : c.k == Cell::Real ? FieldType::Decimal
                             : c.k == Cell::Blob ? FieldType::Binary : FieldType::Text;
                    // A scale of -1 marks a floating value; the Column handed out reports max(0,
                    // scale), so it shows 0.
                    if (c.k == Cell::Real) t.scale = -1;
                    break;
                }
                if (t.type == FieldType::Unknown) t.type = FieldType::Text;
            }
            Column col;
            col.name = rows_.columns[i].name;
            col.type = t.type;
            col.size = t.size;
            col.scale = std::max(0, t.scale);
            cols_.push_back(std::move(col));
        }
    }
    const std::vector<Column>& columns() const override { return cols_; }
    bool next() override {
        if (pos_ >= rows_.rows.size()) {
            row_.clear();
            return false;
        }
        // The cell is moved out of rows_ just below, so a row cannot be read a second time; pos_
        // only ever grows.
        auto& r = rows_.rows[pos_++];  // each row is read once
        row_.clear();
        // Each cell is converted with the type the constructor settled in rows_.columns, not the
        // type it was declared with.
        for (std::size_t i = 0; i < r.size(); ++i) row_.push_back(valueFromCell(std::move(r[i]), rows_.columns[i].type));
        return true;
    }
    const Value& value(std::size_t column) const override {
        static const Value null;
        // A column past the row, or any column once next() has returned false and cleared row_,
        // reads as one shared null Value.
        return column < row_.size() ? row_[column] : null;
    }

private:
    MaterialRows rows_;
    std::vector<Column> cols_;
    std::vector<Value> row_;
    std::size_t pos_ = 0;
};

class StreamingResult : public ResultSet {
public:
    StreamingResult(Statements& statements, std::shared_ptr<Compiled> c, sqlite3_stmt* st, std::vector<Cell> bound)
        : statements_(statements), c_(std::move(c)), st_(st), bound_(std::move(bound)) {
        // The first step runs here so that the first row's kinds are known before columns() is
        // asked; pending_ tells next() that this row is already held and needs no step.
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) {
            pending_ = true;
        } else if (rc != SQLITE_DONE) {
            std::string msg = sqlite3_errmsg(statements_.db());
            // The statement is given back before throwing, since no destructor runs for an object
            // whose constructor throws.
            statements_.release(*c_, st_);
            st_ = nullptr;
            throw DbError(msg);
        }
        // One SQLite type code per Unknown column, taken from the first row, or SQLITE_TEXT for
        // each when there is no row; e.g. two untyped columns holding 7 and 'x' give the codes
        // SQLITE_INTEGER then SQLITE_TEXT.
        std::string kinds;
        for (std::size_t i = 0; i < c_->columns.size(); ++i)
            if (c_->columns[i].type.type == FieldType::Unknown)
                kinds += static_cast<char>(pending_ ? sqlite3_column_type(st_, static_cast<int>(i)) : SQLITE_TEXT);
        // A new shape is built only when none is cached or its kinds differ; otherwise every
        // result of this Compiled with the same kinds shares one shape.
        if (!c_->resultShape || c_->resultShape->kinds != kinds) {
            auto shape = std::make_shared<Compiled::ResultShape>();
            shape->kinds = kinds;
            shape->types.reserve(c_->columns.size());
            shape->columns.reserve(c_->columns.size());
            std::size_t k = 0;
            for (const auto& col : c_->columns) {
                SqlType& t = shape->types.emplace_back(col.type);
                if (t.type == FieldType::Unknown) {
                    // a column of no declared type takes the type of what its first row holds
                    const int ct = static_cast<unsigned char>(kinds[k++]);
                    t.type = ct == SQLITE_INTEGER ? FieldType::Integer : ct == SQLITE_FLOAT ? FieldType::Decimal
                             : ct == SQLITE_BLOB ? FieldType::Binary : FieldType::Text;
                    if (ct == SQLITE_FLOAT) t.scale = -1;
                    if (ct == SQLITE_NULL) t.type = FieldType::Text;
                }
                shape->columns.push_back({col.name, t.type, t.size, std::max(0, t.scale)});
                shape->bytes += sizeof(SqlType) + sizeof(Column) + 2 * col.name.size() + t.name.size();
            }
            // The Compiled's charge swaps the old shape's bytes for the new shape's, and recharge
            // lets the cache's accounting follow.
            c_->bytes = c_->bytes - (c_->resultShape ? c_->resultShape->bytes : 0) + shape->bytes;
            c_->resultShape = std::move(shape);
            statements_.caches().recharge(*c_);
        }
        shape_ = c_->resultShape;
        // With no rows the statement is given back at once; next() then finds st_ null and returns
        // false.
        if (!pending_) finish();
    }
    ~StreamingResult() override { finish(); }
    const std::vector<Column>& columns() const override { return shape_->columns; }
    bool next() override {
        if (!st_) {
            row_.clear();
            return false;
        }
        if (!pending_) {
            int rc = sqlite3_step(st_);
            if (rc != SQLITE_ROW) {
                // SQLITE_DONE ends the rows without error. Any other code has its message read
                // before finish() gives the statement back, and it is then thrown.
                std::string msg = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(statements_.db());
                finish();
                row_.clear();
                if (!msg.empty()) throw DbError(msg);
                return false;
            }
        }
        pending_ = false;
        ++number_;
        const std::vector<SqlType>& types = shape_->types;
        row_.resize(types.size());
        for (std::size_t i = 0; i < types.size(); ++i) {
            const SqlType& t = types[i];
            int col = static_cast<int>(i);
            // Date and time values stored as text are parsed straight from SQLite's buffer, which
            // stays valid only until the next step.
            if ((t.type == FieldType::Date || t.type == FieldType::DateTime || t.type == FieldType::Time) &&
                sqlite3_column_type(st_, col) == SQLITE_TEXT) {
                // read in place: no copy of the text on the way
                const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
                row_[i] = valueFromDateText(std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))), t);
                continue;
            }
            row_[i] = valueFromCell(columnCell(st_, col), t);
        }
        // Columns listed in numberColumns are overwritten with the 1-based count of rows read so
        // far.
        for (int i : c_->numberColumns) row_[static_cast<std::size_t>(i)] = Value(number_);
        return true;
    }
    const Value& value(std::size_t column) const override {
        static const Value null;
        return column < row_.size() ? row_[column] : null;
    }
    // The statement run again beside this one, with the same values: on one connection, while this
    // one is open, both read the same state of the database. Not when running it could write (a
    // routine of the database called from it).
    std::optional<long long> rowsLeft() override {
        if (!st_) return 0;
        // No count is given when the statement could write, or when its text calls sa_udf.
        if (!sqlite3_stmt_readonly(st_) || c_->sql.find("sa_udf") != std::string::npos) return std::nullopt;
        std::size_t bytes = 0;
        std::string error;
        // This is a second statement for the same Compiled; GiveBack returns it to the cache as
        // idle on every exit, including a throw.
        sqlite3_stmt* again = statements_.takeOrPrepare(*c_, bytes, error);
        if (!again) throw DbError(error);
        struct GiveBack {
            Statements& statements;
            const Compiled& c;
            sqlite3_stmt* st;
            std::size_t bytes;
            ~GiveBack() { statements.caches().giveIdle(c, st, bytes); }
        } giveBack{statements_, *c_, again, bytes};
        // The same values are bound again; SQLite numbers its parameters from 1.
        for (std::size_t i = 0; i < bound_.size(); ++i) bindCell(again, static_cast<int>(i + 1), bound_[i]);
        long long rows = 0;
        int rc;
        while ((rc = sqlite3_step(again)) == SQLITE_ROW) ++rows;
        if (rc != SQLITE_DONE) throw DbError(sqlite3_errmsg(statements_.db()));
        // Every row is counted, then the ones already read are subtracted; e.g. 10 rows in all
        // with 3 read gives 7.
        return rows - number_;
    }

private:
    void finish() {
        // st_ is nulled here, so a later call, such as the one in the destructor, gives nothing
        // back a second time.
        if (st_) statements_.release(*c_, st_);
        st_ = nullptr;
    }
    Statements& statements_;
    std::shared_ptr<Compiled> c_;
    sqlite3_stmt* st_;
    std::vector<Cell> bound_;
    std::shared_ptr<const Compiled::ResultShape> shape_;
    std::vector<Value> row_;
    bool pending_ = false;
    std::int64_t number_ = 0;
};

}  // namespace

std::unique_ptr<ResultSet> materialResult(MaterialRows rows) { return std::make_unique<MaterialResult>(std::move(rows)); }

std::unique_ptr<ResultSet> streamingResult(Statements& statements, std::shared_ptr<Compiled> c, sqlite3_stmt* st,
                                           std::vector<Cell> bound) {
    return std::make_unique<StreamingResult>(statements, std::move(c), st, std::move(bound));
}

}  // namespace talvex::db::embedded
