#pragma once
// The embedded engine's inner workings: one SQLite connection, the dialect cache and the interpreter.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Caches.h"
#include "platform/db/embedded/Dialect.h"

namespace talvex::db::embedded {

// ---------------------------------------------------------------- values (Decimals.cpp, Functions.cpp)

// An error raised by the text itself (raiserror): its message is passed on unchanged.
class RaisedError : public DbError {
public:
    using DbError::DbError;
};

// A value while the engine holds it: SQLite's storage classes.
struct Cell {
    enum Kind : unsigned char { Null, Int, Real, Text, Blob };
    Kind k = Null;
    std::int64_t i = 0;
    double r = 0;
    std::string s;

    static Cell null() { return {}; }
    static Cell integer(std::int64_t v) { Cell c; c.k = Int; c.i = v; return c; }
    static Cell real(double v) { Cell c; c.k = Real; c.r = v; return c; }
    static Cell text(std::string v) { Cell c; c.k = Text; c.s = std::move(v); return c; }
    static Cell blob(std::string v) { Cell c; c.k = Blob; c.s = std::move(v); return c; }
};

// How a value is converted before it reaches a place of a known type.
// StoredText: a text written into a column of declared length; what does not fit is an error unless
// it is only blanks or the user's option STRING_RTRUNCATION is 'OFF'.
// DateOrTimestamp: a value compared with a DATE: its date when it falls at midnight, else its time
// stamp, which sorts after the date text of its day and before the next one.
enum class Conv : unsigned char { None, Text, Number, Integer, Date, Timestamp, Time, StoredText, DateOrTimestamp };

Conv convFor(const SqlType& t);
// Throws DbError when the value does not convert.
Cell convert(const Cell& v, Conv conv, int scale = -1, int size = 0, bool strictLength = true);
Cell convert(Cell&& v, Conv conv, int scale = -1, int size = 0, bool strictLength = true);
Cell cellFromValue(const Value& v);
Value valueFromCell(const Cell& c, const SqlType& t);
Value valueFromCell(Cell&& c, const SqlType& t);  // takes a text over instead of copying it
// A stored date, time or time stamp text read as the column's kind (the text itself when it is none).
Value valueFromDateText(std::string_view text, const SqlType& t);
Cell cellFromLiteral(const Literal& l);
// A plain decimal text ("-12.5", "+007", ".5") rounded half away from zero to `scale` decimals
// ("-12.50"); false for anything else, exponents included.
bool decimalDigits(std::string_view text, int scale, std::string& out);
int significantDigits(std::string_view digits);
// x as the decimal it stands for (its first 15 significant digits, or its shortest text when the
// scale reaches beyond them) rounded half away from zero to `scale` decimals.
double roundedDecimal(double x, int scale);
Cell cellFromSqlite(sqlite3_value* v);
Cell columnCell(sqlite3_stmt* st, int i);
void bindCell(sqlite3_stmt* st, int index, const Cell& c);
std::string numberText(double v, int scale);
std::string sqlQuote(const std::string& s);
std::string cellSqlLiteral(const Cell& c);
// Parses 'yyyy/mm/dd', 'yyyy-mm-dd' with an optional time; false when it is not a date.
bool parseTimestamp(std::string_view s, Timestamp& ts, bool& hasDate, bool& hasTime);
std::string canonDate(const Date& d);
std::string canonTimestamp(const Timestamp& t);
std::string canonTime(const TimeOfDay& t);

// ---------------------------------------------------------------- the file (File.cpp, Functions.cpp)

void registerFunctions(sqlite3* db, class Engine* engine);

// The collation of texts: case folded on ASCII and Latin-1 letters. A name of its own, so that stock
// SQLite tools refuse the indexes they cannot order instead of reading them with their own NOCASE.
inline constexpr const char* kNoCase = "SA_NOCASE";

// Opens the database file, creating it (and its folder) readable by its owner only when missing.
// Throws DbError for a file that is there but empty: it is no database.
sqlite3* openDatabaseFile(const std::filesystem::path& file);
// Files written before the collation had its own name: the schema's texts take the new name and the
// indexes are rebuilt, in one transaction. Throws DbError, saying what to do, when that fails.
void upgradeCollation(sqlite3* db, const std::filesystem::path& file);
// `sql` with every COLLATE `from` changed to COLLATE `to`; string literals and quoted names stay.
std::string renameCollation(std::string_view sql, std::string_view from, std::string_view to);

// ---------------------------------------------------------------- translated statements (Statements.cpp)

struct ParamSrc {
    // AnyLiteral: a value slot, bound by the kind of its literal in each text: NULL, or as a text,
    // a number or a negative number goes (byKind[0], [1], [2]: Slot sources).
    enum Kind : unsigned char { Slot, Variable, Native, NativeNamed, Constant, AnyLiteral } kind = Slot;
    int index = -1;
    std::string name;
    Conv conv = Conv::None;
    int scale = -1;
    int size = 0;        // StoredText: the column's length
    std::string column;  // StoredText: the column, for the message
    Cell constant;
    bool negative = false;  // Slot: a number literal written after a minus
    std::vector<ParamSrc> byKind;
};
// The source a value slot's literal binds through; nullptr for NULL.
const ParamSrc* slotSource(const ParamSrc& p, const Literal& l);
// A literal's value on its way to a parameter: a number bound for a NUMERIC column goes as its
// text, so that its digits are not cut to a double's first.
Cell slotCell(const Literal& l, const ParamSrc& p);
// A bound value as the place it goes takes it.
Cell nativeCell(const Value& v, const ParamSrc& p);

struct ResultCol {
    std::string name;
    SqlType type;
};

// A plain statement translated to SQLite: its SQL, where its parameters come from, its prepared form.
struct Compiled {
    int version = -1;
    std::string bindingKinds;  // the native bindings' types it was translated for
    std::string sql;
    std::vector<ParamSrc> params;
    std::vector<ResultCol> columns;
    // The columns a streamed result hands out and their types, kept for the next run: the same
    // while the columns of no declared type take the same storage class from the first row.
    struct ResultShape {
        std::string kinds;  // that storage class, one a column of no declared type
        std::vector<SqlType> types;
        std::vector<Column> columns;
        std::size_t bytes = 0;
    };
    std::shared_ptr<const ResultShape> resultShape;
    std::vector<std::string> assignVars;  // SELECT @a = x, or INTO variables, one per column
    std::vector<int> numberColumns;       // NUMBER(*) columns: filled with the row number as rows are read
    bool returnsRows = false;
    std::size_t hash = 0;           // of sql, for the idle statements
    sqlite3_stmt* stmt = nullptr;   // while it runs: an idle one taken, or one prepared for it
    std::size_t stmtBytes = 0;
    bool busy = false;
    std::string declared;   // the variables declared where it was translated (Frame::declarations)
    // A statement of a parsed text: its shape and the variables declared where it ran, under which
    // its translation is kept (Caches), and whether other statements of that shape take it. Empty in
    // a routine: its statements' translations live with it.
    std::string key;
    bool shared = false;
    std::size_t bytes = 0;  // its charge among the translations
    // It serves a run of this catalogue version, these variables declared and bindings of these kinds.
    bool serves(int catalogVersion, const std::string& vars, const std::string& kinds) const;
    ~Compiled();
};

// ---------------------------------------------------------------- running a text (Interpreter.cpp)

struct Variable {
    SqlType type;
    Cell value;
};

struct MaterialRows {
    std::vector<ResultCol> columns;
    std::vector<std::vector<Cell>> rows;
};

// A cursor's rows are read whole when it opens: a loop that writes the rows it walks (moving them
// along the index the cursor reads) would otherwise meet them again.
struct Cursor {
    const Stmt* decl = nullptr;
    int literalShift = 0, nativeShift = 0;  // those of the statement that declared it
    std::ptrdiff_t posShift = 0;
    bool open = false;
    MaterialRows result;
    std::size_t next = 0;
};

struct Frame {
    std::unordered_map<std::string, Variable> vars;
    std::unordered_map<std::string, Cursor> cursors;
    Cell returnValue;
    bool returned = false;
    // A variable declared (a status variable is made by Engine::findVar).
    Variable& declare(const std::string& name, Variable v);
    // The variables declared, with their types, in the order of their names: they decide how a
    // statement is translated.
    const std::string& declarations() const;

private:
    mutable std::string declarations_;
    mutable bool changed_ = false;
};

// Execution context of one text or one routine call.
struct Exec {
    std::string_view sql;
    const std::vector<Literal>* literals = nullptr;
    // The statement running was parsed from another text: where its literals, its "?" and its
    // characters stand in this one.
    int literalShift = 0, nativeShift = 0;
    std::ptrdiff_t posShift = 0;
    const Literal& literal(int slot) const { return (*literals)[static_cast<std::size_t>(slot + literalShift)]; }
    std::size_t at(std::size_t pos) const { return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pos) + posShift); }
    std::span<const Binding> bindings;
    bool positional = false;  // no binding has a name: the n-th unnamed one is bindings[n]
    Frame* frame = nullptr;
    std::optional<MaterialRows>* result = nullptr;
};

// ---------------------------------------------------------------- catalogue (Catalog.cpp)

struct TableColumn {
    std::string name;
    SqlType type;
    bool notNull = false;
    int pk = 0;
};

struct TableInfo {
    std::string name;
    std::vector<TableColumn> columns;
    struct Fk {
        std::string refTable;
        std::vector<std::string> from, to;
    };
    std::vector<Fk> fks;
    bool isView = false;
    const TableColumn* column(std::string_view n) const;
};

// ---------------------------------------------------------------- the engine

class StreamingResult;

class Engine {
public:
    // How long a text waits for another process's lock before it fails.
    static constexpr int kBusyTimeoutMs = 10000;

    Engine(const std::filesystem::path& file, std::string user);
    ~Engine();

    // ---- texts (Engine.cpp) and transactions (Transactions.cpp)
    std::unique_ptr<ResultSet> execute(std::string_view sql, std::span<const Binding> bindings);
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return explicitTx_; }
    // Texts outside an explicit transaction share one transaction, committed after `texts` texts or
    // `every` time, whichever comes first, and when the group ends; each text stays atomic. False
    // when a group is already running (it goes on as it was).
    bool beginGroup(int texts, std::chrono::milliseconds every);
    void endGroup();
    GroupState groupState() const { return {groupCommits_, groupLosses_, group_.active && group_.open}; }
    const std::string& user() const { return user_; }
    std::vector<std::string> takeMessages() { return std::exchange(messages_, {}); }

    // ---- what the connection keeps between texts (Caches) and the work it saved (Statements.cpp)
    void setCacheBudget(std::size_t bytes);
    struct CacheStats {
        std::size_t shapes = 0;      // parsed statements kept
        std::size_t bytes = 0;       // the charge of everything kept (Caches)
        std::size_t parses = 0;      // texts that needed a statement parsed since the connection opened
        std::size_t statementParses = 0;  // statements parsed since then
        std::size_t statements = 0;  // SQLite statements prepared on the connection now
        std::size_t prepares = 0;    // statements of texts prepared since the connection opened
        std::size_t translations = 0;  // statements of texts translated since then
    };
    CacheStats cacheStats() const;

    // SQLite's own count of the steps each statement spent scanning whole tables and filling
    // automatic indexes, and of all its virtual-machine steps, by translated statement, while watched:
    // what grows with the square of the rows when a probe finds no index, or reads a whole range of a
    // key for one row.
    struct Scans {
        long long executions = 0, fullScanSteps = 0, autoIndexRows = 0, vmSteps = 0;
    };
    void watchScans(bool on) { watchScans_ = on; }
    const std::map<std::string, Scans>& scans() const { return scans_; }

    // ---- for the SQL functions
    bool fireTriggers() const { return fireTriggers_; }
    bool strictLength() const { return strictLength_; }
    Cell callFunction(const std::string& name, std::vector<Cell> args);

    // ---- for the translator
    const TableInfo* table(std::string_view name);
    bool routineExists(const std::string& name, bool function);
    SqlType functionType(const std::string& name);
    // a declared variable, or a status variable (@@ROWCOUNT, SQLCODE ...) made on first use
    Variable* findVar(Exec& ex, const std::string& name);

    // ---- for the results
    sqlite3* db() const { return db_; }
    [[noreturn]] void fail(std::string_view sql, std::size_t pos, const std::string& what) const;
    // At a place of the statement running.
    [[noreturn]] void fail(const Exec& ex, std::size_t pos, const std::string& what) const { fail(ex.sql, ex.at(pos), what); }
    void releaseStatement(Compiled& c, sqlite3_stmt* st);

private:
    friend class StreamingResult;

    // ---- the connection (Engine.cpp)
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::string user_;
    void exec(const std::string& sql);
    void execOwn(const char* sql);  // a fixed text, prepared once (a transaction's frequent steps)
    void execAt(const std::string& sql, Exec& ex, std::size_t pos);
    // Fixed statements of the engine's own bookkeeping, prepared once.
    sqlite3_stmt* own(const char* sql);
    std::unordered_map<const char*, sqlite3_stmt*> own_;
    sqlite3_stmt* savepoint_ = nullptr;
    sqlite3_stmt* release_ = nullptr;
    sqlite3_stmt* rollbackTo_ = nullptr;
    // A text sent again as it was is not lexed again.
    std::string lastText_;
    Lexed lastLexed_;

    // ---- the statements of a text: found parsed or parsed, translated, prepared, bound (Statements.cpp)
    Caches caches_;
    CacheStats stats_;  // the counts of work done; what is kept is the caches' to say
    std::string kinds_;  // the bindings' kinds, one buffer for every statement
    std::shared_ptr<Program> program(std::string_view sql, const Lexed& lexed);
    std::shared_ptr<Compiled> compiled(const Stmt& s, Exec& ex);
    // The statement's shape and the variables declared where it runs: its translations' key.
    std::string translationKey(const Stmt& s, Exec& ex) const;
    sqlite3_stmt* acquire(Compiled& c, Exec& ex, const Stmt& s);
    // An idle statement of `c`'s SQL, or a new one; nullptr and SQLite's message when it does not prepare.
    sqlite3_stmt* takeOrPrepare(const Compiled& c, std::size_t& bytes, std::string& error);
    // `kept`: the statement outlives the text (a streamed result): texts are copied into it, and the
    // values bound are kept there, to bind again.
    void bind(Compiled& c, sqlite3_stmt* st, Exec& ex, const Stmt& s, std::vector<Cell>* kept = nullptr);
    Cell paramValue(const ParamSrc& p, Exec& ex, const Stmt& s);
    bool stepRow(sqlite3_stmt* st, Exec& ex, const Stmt& s);
    std::string sqliteError(const std::string& raw, Exec& ex, const Stmt& s);
    bool watchScans_ = false;
    std::map<std::string, Scans> scans_;

    // ---- the interpreter (Interpreter.cpp)
    enum class Flow { Normal, Break, Continue, Return };
    Flow run(const std::vector<StmtP>& stmts, Exec& ex);
    Flow run(const std::vector<Placed>& stmts, Exec& ex);
    bool holds(const Stmt& s, Exec& ex);  // the condition of an IF
    Flow runOne(const Stmt& s, Exec& ex);
    Cell evalExpr(const Stmt& s, Exec& ex);            // s.expr or s.cond through its compiled SELECT
    std::vector<Cell> evalList(const Stmt& s, Exec& ex);
    bool simpleValue(const Expr& e, Exec& ex, Cell& out);
    void assign(Exec& ex, const std::string& var, const Cell& v, const Stmt& s);
    void runSelect(const Stmt& s, Exec& ex);
    MaterialRows readAll(const Stmt& s, Exec& ex);  // the statement's whole result
    std::vector<std::string> messages_;

    // ---- procedures and functions (Routines.cpp)
    void runExecute(const Stmt& s, Exec& ex);
    Cell callRoutine(const std::string& name, std::vector<std::pair<std::string, Cell>> args, std::size_t pos, Exec& caller,
                     bool function, std::vector<Cell>* finalParams);
    std::shared_ptr<Routine> routine(const std::string& name, bool function);
    std::unordered_map<std::string, std::shared_ptr<Routine>> routines_;
    std::unordered_map<std::string, int> routineKinds_;  // upper name -> 1 procedure, 2 function, 0 none
    int depth_ = 0;

    // ---- the catalogue and DDL (Catalog.cpp)
    // The private tables and the catalogue views, made where missing.
    void bootstrap();
    void runDdl(const Stmt& s, Exec& ex);
    void createTable(const Stmt& s, Exec& ex);
    void createTrigger(const Stmt& s, Exec& ex);
    // A trigger of several events is a SQLite trigger per event: the first under its own name, each
    // other under this hidden one, which the catalogue reads its events from.
    static std::string eventTriggerName(const std::string& trigger, const std::string& event);
    static std::string autoincrementIndex(const std::string& table, const std::string& column);
    void indexAutoincrements();
    void bumpCatalog();
    int catalogVersion_ = 0;
    std::unordered_map<std::string, std::shared_ptr<TableInfo>> tables_;
    int tablesVersion_ = -1;

    // ---- transactions and group commit (Transactions.cpp)
    // Takes the write lock now, waiting for another process up to the busy timeout: a reader that
    // upgrades later is refused at once when another process wrote meanwhile.
    void beginImmediate();
    // The transaction a text runs in when no explicit one is open: its own, or the group's.
    bool openTextTransaction();
    void endTextTransaction(bool own, bool ok);
    void commitGroup();
    // A text of the group went through whole (or an explicit transaction inside it ended well): the
    // group commits when it is due or no longer runs.
    void groupTextDone();
    // The group's transaction lost where it could not be said (a rollback): told at the next chance.
    std::string groupLost_;
    void reportGroupLoss();
    // SQLite ended the transaction by itself (I/O error, full disk): the flags follow, and the
    // caller hears of it.
    void checkTransactionAlive(const std::string& what);
    bool explicitTx_ = false;
    bool txInGroup_ = false;  // the explicit transaction is a savepoint of the group's transaction
    struct Group {
        bool active = false;
        bool open = false;  // the group's transaction is open
        int texts = 1000, done = 0;
        std::chrono::milliseconds every{100};
        std::chrono::milliseconds opened{0};  // on the program's clock (Transactions.cpp)
    } group_;
    unsigned long groupCommits_ = 0, groupLosses_ = 0;

    // ---- options (Options.cpp)
    void setOption(const Stmt& s, Exec& ex);
    void loadOptions();
    bool fireTriggers_ = true;
    bool strictLength_ = true;
    // Options set by the running text; written at its end, only where they differ from the stored ones.
    struct PendingOption {
        std::string user, name, value;
    };
    std::vector<PendingOption> pendingOptions_;
    void flushOptions();
    // Options written by the transaction not yet committed (the text's, the group's or the explicit
    // one's), and where the explicit transaction's began.
    std::vector<PendingOption> written_;
    std::size_t txWritten_ = 0;
    void keepSwitchesOn();
    void storeKeptOptions();
    // The stored settings this connection last read or wrote, so that a text setting an option to what it
    // already holds needs no look-up. Trusted only while the file's data version is the one seen after
    // this connection's last text, and never once something other than flushOptions may write _sa_option.
    struct StoredOption {
        std::string user, name, value;
        bool present = false;
    };
    std::vector<StoredOption> storedOptions_;
    unsigned storedVersion_ = 0;
    bool storedValid_ = false;
    bool optionsWrittenElsewhere_ = false;
    bool preparingOwn_ = false;
    unsigned dataVersion() const;
    void noteStoredVersion();
    static int authorize(void* self, int action, const char* a, const char* b, const char* db, const char* trigger);
};

// Translates a plain statement (or an expression list) of the dialect into SQLite SQL.
void translate(Engine& engine, const Stmt& s, Exec& ex, Compiled& out);
// Translates the body of a trigger into SQLite statements with literals inlined.
std::string translateTriggerBody(Engine& engine, const Stmt& trigger, const std::string& event, Exec& ex);

}  // namespace talvex::db::embedded
