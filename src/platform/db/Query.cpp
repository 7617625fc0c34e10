#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/FieldConvert.h"

namespace talvex::db {

namespace {
// A text that only reads: a SELECT (what rows read ahead stay good after).
bool LeSomente(std::string_view text) {
    const auto i = text.find_first_not_of(" \t\r\n");
    return i != std::string_view::npos && text.size() - i >= 6 &&
           (text.substr(i, 6) == "SELECT" || text.substr(i, 6) == "select" || text.substr(i, 6) == "Select");
}

// A parameter's value as a native binding.
Value bindingValue(const Param& p) {
    if (p.DataType() == ParamType::Unknown) throw DbError("Nenhum valor para o parâmetro '" + p.Name() + "'");
    return p.AsValue();
}
}  // namespace

std::string Field::AsString() const { return FieldString(value_); }
double Field::AsFloat() const { return FieldFloat(value_); }
long long Field::AsInteger() const { return FieldInteger(value_); }
rtl::TDateTime Field::AsDateTime() const { return FieldDateTime(value_); }
bool Field::AsBoolean() const { return FieldBoolean(value_); }

Query::Query(std::string name) : name_(std::move(name)) {}
Query::~Query() { Close(); }

Database& Query::database() const {
    Database* db = Database::find(DatabaseName);
    if (!db) throw DbError("Banco de dados '" + DatabaseName + "' não está aberto (" + name_ + ")");
    return *db;
}

const std::string& Query::textToSend(std::string& plain, std::vector<Binding>& bindings) {
    const std::string* text = nullptr;
    if (sql_.ParamCount() == 0) {
        plain = sql_.Text();
        text = &plain;
        if (!marks_.empty() && marksStamp_ == sql_.stamp()) {
            bindings.reserve(marks_.size());
            for (const Value& v : marks_) bindings.push_back({"", v});
        }
    } else {
        // Parameters left in the text are bound natively, in text order, as "?" markers. A row loop
        // sends the same text with new values: it is built once.
        const auto positions = sql_.Positions();
        if (!positions) throw DbError("Parâmetros de " + name_ + " não correspondem ao texto");
        if (markedStamp_ != sql_.stamp() || sql_.stamp() == 0) {
            std::vector<std::string> lines = sql_.Lines();
            for (std::size_t i = positions->size(); i-- > 0;) {
                const auto& pos = (*positions)[i];
                lines[pos.line].replace(pos.offset, pos.length, "?");
            }
            markedText_ = TextOfLines(lines);
            markedStamp_ = sql_.stamp();
        }
        bindings.reserve(sql_.ParamCount());
        for (std::size_t i = 0; i < sql_.ParamCount(); ++i) bindings.push_back({"", bindingValue(sql_.Params(i))});
        text = &markedText_;
    }
    return *text;
}

void Query::answerAhead(std::shared_ptr<const std::vector<Column>> columns, PackedRows rows) {
    std::vector<Binding> bindings;
    std::string plain;
    const std::string& text = textToSend(plain, bindings);
    database().readAhead(text, bindings, std::move(columns), std::move(rows));
}

std::unique_ptr<ResultSet> Query::run() {
    Database& db = database();
    std::vector<Binding> bindings;
    std::string plain;
    const std::string* text = &textToSend(plain, bindings);
    if (db.readAheadHeld()) {
        if (auto lido = db.takeReadAhead(*text, bindings)) {
            db.connection();  // a closed or lost connection fails as a sent text would
            db_ = &db;
            generation_ = db.generation();
            return lido;
        }
        if (!LeSomente(*text)) db.dropReadAhead();
    }
    db.sent(*text, bindings);
    auto result = db.connection().execute(*text, bindings);
    db_ = &db;
    generation_ = db.generation();
    return result;
}

void Query::setMarcado(const std::vector<std::string>& linhas, std::vector<Value> valores) {
    Reset();
    sql_.setLines(linhas);
    if (sql_.ParamCount() != 0)
        throw DbError("Parâmetro " + sql_.Params(0).Name() + " num texto de valores marcados de " + name_);
    marks_ = std::move(valores);
    marksStamp_ = sql_.stamp();
}

void Query::checkConnection() const {
    if ((active_ && !result_) ||
        (db_ && (Database::find(DatabaseName) != db_ || db_->generation() != generation_ || db_->broken())))
        throw DbError("A conexão de " + name_ + " foi reaberta ou perdida; a consulta precisa ser aberta de novo");
}

void Query::Open() {
    Close();
    result_ = run();
    if (!result_) throw DbError("O comando de " + name_ + " não retornou registros");
    reader_ = db_;
    reader_->addReader(this);
    fields_.clear();
    fieldNames_.clear();
    const auto& cols = result_->columns();
    for (std::size_t i = 0; i < cols.size(); ++i) fields_.emplace_back(cols[i], i);
    for (const Field& f : fields_) fieldNames_.emplace(f.FieldName(), f.Index());
    active_ = true;
    rowNumber_ = 0;
    load();
}

void Query::ExecSQL() {
    Close();
    run();
}

void Query::releaseResult() {
    reader_ = nullptr;
    result_.reset();
}

void Query::Close() {
    if (reader_) reader_->removeReader(this);
    reader_ = nullptr;
    result_.reset();
    fieldNames_.clear();
    fields_.clear();
    ahead_.clear();
    aheadPos_ = 0;
    active_ = false;
    eof_ = true;
    rowNumber_ = 0;
}

void Query::load() {
    if (aheadPos_ < ahead_.size()) {
        for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i].set(std::move(ahead_[aheadPos_][i]));
        ++aheadPos_;
        eof_ = false;
        return;
    }
    ahead_.clear();
    aheadPos_ = 0;
    if (result_->next()) {
        for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i].set(result_->value(i));
        eof_ = false;
    } else {
        for (auto& f : fields_) f.set({});
        eof_ = true;
    }
}

void Query::Next() {
    if (!active_ || eof_) return;
    checkConnection();
    ++rowNumber_;
    load();
}

void Query::First() {
    if (!active_ || rowNumber_ == 0) return;
    Open();
}

int Query::RecordCount() {
    if (!active_) return 0;
    checkConnection();
    int count = static_cast<int>(rowNumber_) + (eof_ ? 0 : 1) + static_cast<int>(ahead_.size() - aheadPos_);
    if (eof_) return count;
    const auto readAhead = [&] {
        if (!result_->next()) return false;
        std::vector<Value> row;
        row.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) row.push_back(result_->value(i));
        ahead_.push_back(std::move(row));
        ++count;
        return true;
    };
    while (ahead_.size() - aheadPos_ < kAheadRows)
        if (!readAhead()) return count;
    if (const auto rest = result_->rowsLeft()) return count + static_cast<int>(*rest);
    while (readAhead()) {
    }
    return count;
}

Field* Query::FindField(std::string_view name) {
    const auto it = fieldNames_.find(name);
    return it == fieldNames_.end() ? nullptr : &fields_[it->second];
}

Field& Query::FieldByName(std::string_view name) {
    if (Field* f = FindField(name)) return *f;
    throw DbError("Campo '" + std::string(name) + "' não encontrado");
}

}  // namespace talvex::db
