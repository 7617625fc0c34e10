#pragma once
// The query component: SQL text with parameters, bound by name to an open database component.
// Rows are read forward as a stream, so memory does not grow with the number of rows.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/PackedRows.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/DateTime.h"
#include "platform/text/Ascii.h"

namespace talvex::db {

class Database;

class Field {
public:
    Field(Column column, std::size_t index) : column_(std::move(column)), index_(index) {}
    const std::string& FieldName() const { return column_.name; }
    FieldType DataType() const { return column_.type; }
    int Size() const { return column_.size; }
    int Scale() const { return column_.scale; }
    std::size_t Index() const { return index_; }

    bool IsNull() const { return value_.isNull(); }
    const Value& value() const { return value_; }
    // As the original fields convert: numbers in the process format ("12,5"), dates
    // "dd/mm/yyyy", time stamps with the time when not midnight; NULL as "".
    std::string AsString() const;
    long long AsInteger() const;
    double AsFloat() const;
    rtl::TDateTime AsDateTime() const;
    bool AsBoolean() const;

    // Copying into the value held keeps its buffer: a row loop reads texts of similar sizes.
    void set(const Value& v) { value_ = v; }
    void set(Value&& v) { value_ = std::move(v); }

private:
    Column column_;
    std::size_t index_;
    Value value_;
};

class Query {
public:
    explicit Query(std::string name = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const std::string& Name() const { return name_; }
    std::string DatabaseName;

    SqlText& SQL() { return sql_; }
    const SqlText& SQL() const { return sql_; }
    Param& ParamByName(std::string_view name) { return sql_.ParamByName(name); }

    // Runs the text and positions on the first row. Parameters still in the text are bound
    // natively. Throws DbError.
    void Open();
    // Runs the text; a result it produces is discarded.
    void ExecSQL();
    // The text as it stands, with its values, is not sent: `rows` are handed to the database's
    // component as its answer, read ahead (Database::readAhead).
    void answerAhead(std::shared_ptr<const std::vector<Column>> columns, PackedRows rows);
    void Close();
    // A text whose values stand as "?" marks, bound in text order: a batch of filled statements runs
    // without parameter names to find again. A text holding ":NAME" parameters is refused; any later
    // change of the text drops the values.
    void setMarcado(const std::vector<std::string>& linhas, std::vector<Value> valores);
    // Closed with an empty text, ready for a new statement.
    void Reset() {
        Close();
        sql_.Clear();
    }
    bool Active() const { return active_; }

    bool Eof() const { return eof_; }
    bool IsEmpty() const { return active_ && eof_ && rowNumber_ == 0; }
    void Next();
    // Back to the first row: the text runs again when rows were already passed.
    void First();
    // Counts the rows of the open result: a short result is read ahead and kept, a long one counted
    // by its database when it can, so that a month of rows is not held to show a progress bar.
    int RecordCount();
    static constexpr std::size_t kAheadRows = 500;

    std::size_t FieldCount() const { return fields_.size(); }
    Field& Fields(std::size_t index) { return fields_.at(index); }
    Field* FindField(std::string_view name);
    Field& FieldByName(std::string_view name);  // DbError "Campo 'X' não encontrado"

private:
    friend class Database;
    // The database closes: its rows go, the query stays open and fails on its next read.
    void releaseResult();

    Database& database() const;
    std::unique_ptr<ResultSet> run();
    // The text run() sends, with its bound values (`plain` holds it when it is the plain text).
    const std::string& textToSend(std::string& plain, std::vector<Binding>& bindings);
    void load();
    void checkConnection() const;

    std::string name_;
    SqlText sql_;
    bool active_ = false;
    bool eof_ = true;
    std::size_t rowNumber_ = 0;
    std::unique_ptr<ResultSet> result_;
    std::vector<Field> fields_;
    // The first field of each name, without regard to case: copiers look fields up by name per row.
    // A quick hash of a name, its length and three of its letters, is enough for one result's columns.
    struct NameHash {
        std::size_t operator()(std::string_view s) const noexcept {
            if (s.empty()) return 0;
            return ((s.size() * 131 + static_cast<unsigned char>(text::upperAscii(s.front()))) * 131 +
                    static_cast<unsigned char>(text::upperAscii(s[s.size() / 2]))) * 131 +
                   static_cast<unsigned char>(text::upperAscii(s.back()));
        }
    };
    std::unordered_map<std::string_view, std::size_t, NameHash, NoCaseEqual> fieldNames_;
    Database* db_ = nullptr;
    unsigned long generation_ = 0;
    // The database whose rows result_ holds, while it is open.
    Database* reader_ = nullptr;
    // Rows read ahead by RecordCount, handed out by Next before the stream.
    std::vector<std::vector<Value>> ahead_;
    std::size_t aheadPos_ = 0;
    // The text with "?" in place of its parameters, for the text of this stamp.
    std::string markedText_;
    std::uint64_t markedStamp_ = 0;
    // The values of setMarcado, for the text of this stamp.
    std::vector<Value> marks_;
    std::uint64_t marksStamp_ = 0;
};

}  // namespace talvex::db
