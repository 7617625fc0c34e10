#pragma once
// The SQL Anywhere dialect as this engine understands it: tokens, the syntax tree and the parser.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Value.h"

namespace talvex::db::embedded {

// ---------------------------------------------------------------- tokens

enum class Tok { Ident, Quoted, String, Number, Var, Op, End };

struct Token {
    Tok kind = Tok::End;
    std::string_view text;  // as written
    std::string value;      // identifier name, unescaped string, number text, variable name (with @)
    std::size_t pos = 0;
    int slot = -1;          // index of the literal among the text's literals (strings and numbers)
    std::uint32_t shape = 0;  // where its part of the text's shape begins
};

// A literal's text points into the statement text, or into Lexed::owned when escapes changed it.
// A value standing alone in a VALUES list or an UPDATE ... SET is a slot: its kind is left out of the
// shape (`anyKind`), so that texts differing only in which values are texts, numbers (a minus sign
// included) or NULL share one parse; NULL is a literal there too.
struct Literal {
    bool isString = false;
    bool isNull = false;
    bool anyKind = false;
    std::string_view text;
};

// Where a token begins in the shape and in the text, and how many literals and "?" come before it.
struct Mark {
    std::uint32_t shape = 0, pos = 0, literal = 0, native = 0;
};

struct Lexed {
    std::vector<Token> tokens;
    std::vector<Literal> literals;
    std::list<std::string> owned;  // an empty list takes no memory: most texts escape nothing
    std::string shape;  // the token stream with literals replaced by markers
    std::vector<Mark> marks;  // one a token, the end of the text included: made with or without tokens
};

// The kind a literal's marker would carry in the shape: 's' text, 'i' whole number, 'd' decimal, 'n' NULL.
char literalKind(const Literal& l);

// Throws DbError on an unterminated string, comment or identifier.
// Without tokens only the shape and the literals are made: enough to find a parsed text again.
Lexed lex(std::string_view sql, bool withTokens = true);
// The same into `out`, whose memory is used again; what it holds after a throw is no lexing.
void lex(std::string_view sql, bool withTokens, Lexed& out);

// "line L, column C" of an offset in the text.
std::string positionText(std::string_view sql, std::size_t pos);

std::string upper(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
// A name as a quoted SQLite identifier.
std::string quoteIdent(std::string_view name);

// ---------------------------------------------------------------- types

struct SqlType {
    FieldType type = FieldType::Unknown;
    int size = 0;
    int scale = 0;
    std::string name;  // as declared (upper case), e.g. "NUMERIC(15,2)"
    bool autoincrement = false;
    bool isText() const { return type == FieldType::Text || type == FieldType::Memo; }
    bool isNumber() const { return type == FieldType::Integer || type == FieldType::Decimal || type == FieldType::Boolean; }
    bool isDateLike() const { return type == FieldType::Date || type == FieldType::DateTime || type == FieldType::Time; }
};

// Maps a declared type text ("CHAR(3)", "NUMERIC(15,2)", "DATETIME") to a type class.
SqlType typeFromName(std::string_view declared);

// ---------------------------------------------------------------- syntax tree

struct Select;
struct Expr;
using ExprP = std::unique_ptr<Expr>;
using SelectP = std::unique_ptr<Select>;

struct Expr {
    enum Kind {
        Lit,       // slot
        Null,
        Column,    // parts: [owner.][table.]column
        Var,       // name (upper, with @ when written so)
        Param,     // native binding: name (empty for ?) and index
        Unary,     // op: "-", "+", "NOT"
        Binary,    // op: + - * / % || = <> < > <= >= AND OR
        Func,      // name (upper) and args; star for COUNT(*) / NOW(*)
        Case,      // args: [operand?] when/then pairs, else (flags)
        Cast,      // args[0], type; style args[1] for CONVERT
        Subquery,  // select
        Exists,    // select
        InList,    // args[0] IN args[1..]
        InSelect,  // args[0] IN select
        Between,   // args[0] BETWEEN args[1] AND args[2]
        IsNull,    // args[0] IS [NOT] NULL
        Like,      // args[0] LIKE args[1]
        Star,      // parts: [table] (select list only)
        Special,   // CURRENT DATE / CURRENT TIMESTAMP / ... in name
    };
    Kind kind = Null;
    std::size_t pos = 0;
    std::string op;                  // operator, function name, variable name
    std::vector<std::string> parts;  // name parts of a column or star
    std::vector<ExprP> args;
    SelectP select;
    SqlType type;                    // CAST target
    int slot = -1;                   // literal index (a NULL that is a value slot has one too)
    int paramIndex = -1;
    bool isString = false;           // literal kind, as in the text parsed first (not for a value slot)
    bool valueSlot = false;          // Lit: a value of a VALUES list or an UPDATE ... SET, of any kind
    bool negated = false;            // NOT IN / NOT BETWEEN / IS NOT NULL / NOT LIKE / NOT EXISTS
    bool star = false;               // f(*)
    bool distinct = false;           // f(DISTINCT x)
    bool caseHasOperand = false;
    bool caseHasElse = false;
};

struct FromItem {
    enum Kind { Table, Derived, Join } kind = Table;
    std::size_t pos = 0;
    std::string name;   // table name without owner
    std::string alias;
    SelectP select;     // derived table
    std::string joinType;  // "JOIN", "LEFT JOIN", "CROSS JOIN", "KEY JOIN", "," ...
    std::unique_ptr<FromItem> left, right;
    ExprP on;
};
using FromP = std::unique_ptr<FromItem>;

struct SelectItem {
    ExprP expr;
    std::string alias;
    std::string assignVar;  // SELECT @a = expr
};

struct OrderItem {
    ExprP expr;
    bool desc = false;
};

struct SelectCore {
    std::size_t pos = 0;
    bool distinct = false;
    ExprP top;       // TOP n
    ExprP startAt;   // START AT n
    std::vector<SelectItem> items;
    std::vector<std::string> into;  // SELECT ... INTO var, ...
    FromP from;
    ExprP where;
    std::vector<ExprP> groupBy;
    ExprP having;
};

struct Select {
    std::size_t pos = 0;
    std::vector<SelectCore> cores;
    std::vector<std::string> setOps;  // between cores: "UNION", "UNION ALL", "EXCEPT", "INTERSECT"
    std::vector<OrderItem> orderBy;
};

struct ColumnDef {
    std::string name;
    SqlType type;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    ExprP defaultExpr;
    std::string defaultSpecial;  // AUTOINCREMENT, CURRENT TIMESTAMP, CURRENT DATE, ...
};

struct ForeignKeyDef {
    std::vector<std::string> columns;
    std::string refTable;
    std::vector<std::string> refColumns;
    std::string onDelete;
};

struct Compiled;  // engine state of a plain statement (translated SQL, prepared statement)

struct Stmt;
using StmtP = std::unique_ptr<Stmt>;

struct ParamDef {
    std::string name;  // upper case, as referenced (with @ when written so)
    SqlType type;
    ExprP defaultExpr;
    bool output = false;
};

struct Stmt {
    enum Kind {
        Block, If, While, Loop, Break, Continue, Declare, DeclareCursor, Set, SetOption, Select,
        Insert, Update, Delete, CreateTable, CreateIndex, CreateView, CreateRoutine, CreateTrigger,
        Drop, AlterTable, Execute, Return, Raiserror, Message, Open, Fetch, Close, Commit, Rollback,
        BeginTran, ForCursor, Nothing
    };
    Kind kind = Nothing;
    std::size_t pos = 0;
    std::size_t end = 0;  // one past the statement's last character

    std::vector<StmtP> body;      // Block, While/Loop body, If then-branch
    std::vector<StmtP> elseBody;  // If
    ExprP cond;                   // If, While
    ExprP expr;                   // Set, Return, Raiserror message
    std::vector<ExprP> exprs;     // Message parts, Execute args, Raiserror code+args, Insert values rows (flattened)

    std::string name;             // variable, option, table, procedure, cursor, object
    std::string user;             // SET OPTION user
    std::vector<std::string> names;  // Insert/CreateTable column names, Fetch INTO variables, Execute named args
    SqlType type;                 // Declare
    bool temporary = false;       // SET TEMPORARY OPTION
    std::string retVar;           // EXECUTE @rc = ...
    std::string objectKind;       // Drop: TABLE/PROCEDURE/...; Alter: ADD/DROP/MODIFY

    SelectP select;               // Select, Insert..Select, DeclareCursor, CreateView
    // Insert
    int valueRows = 0;
    // Update / Delete
    std::vector<std::pair<std::string, ExprP>> assignments;
    FromP from;                   // UPDATE ... FROM / DELETE ... FROM
    ExprP where;
    std::string alias;
    // CreateTable / AlterTable
    std::vector<ColumnDef> columns;
    std::vector<std::string> primaryKey;
    std::vector<ForeignKeyDef> foreignKeys;
    std::vector<std::vector<std::string>> uniques;
    bool ifNotExists = false;
    // CreateRoutine / CreateTrigger
    std::string source;           // the CREATE text, stored in the database
    std::string routineKind;      // PROCEDURE / FUNCTION
    std::vector<ParamDef> params;
    SqlType returns;
    std::string timing, event, table;  // trigger (event: the first of events)
    std::vector<std::string> events;    // a trigger's events, as written ("INSERT", "UPDATE", ...)
    std::string newAlias, oldAlias;

    mutable std::shared_ptr<Compiled> compiled;  // filled lazily by the engine
    // A statement of a parsed text: its own shape (with the values of the literals that shaped its
    // parse), so that texts of other shapes holding the same statement share its translation; the
    // index of its first literal and of its first "?" among the text's, to which its translation's
    // places are relative; how many "?" it has. Empty in a routine.
    std::string shapeKey;
    int literalBase = 0, nativeBase = 0, nativeCount = 0;
};

// A statement parsed on its own, shared by every text that holds it. Its parse is fixed by the shape
// of its tokens and of those the parser looked at past its end, by the values of its literals that
// shaped it (type sizes, TOP n...) and by the kinds of the literals shaped as value slots that it read
// otherwise. Its tree keeps the places (literals, "?", characters) of the text it was parsed from;
// another text holding it reads them shifted to its own.
struct ParsedStatement {
    StmtP stmt;
    std::string key;           // the shape of the tokens the parse looked at
    std::uint32_t keyTokens = 0;
    bool keyAtEnd = false;     // the parse looked at the end of the text
    std::uint32_t tokens = 0;  // its own tokens: where the next statement begins
    std::vector<int> structuralSlots;  // relative to its first literal
    std::vector<std::string> structuralValues;
    std::vector<int> kindSlots;
    std::string kindValues;
    Mark at;  // where it began in the text parsed
    bool head = false;  // only IF and its condition: the block it governs is placed on its own
    // What its parse holds in memory: its charge in the engine's cache.
    std::size_t bytes = 0;
};

// Whether `p` is the parse of the statement at token `at` of this text (lexed with or without tokens).
bool parsesAt(const ParsedStatement& p, const Lexed& lexed, std::size_t at);
// Parses the statement at token `at` of a text lexed with tokens, or with `head` only IF and its
// condition. Throws DbError on a syntax error.
std::shared_ptr<ParsedStatement> parseStatement(std::string_view sql, const Lexed& lexed, std::size_t at, bool head = false);

// A statement of a text and the shifts from the places of the text it was parsed from to this one's.
// A block (a copier's batch, the block an IF governs) is its statements, each placed on its own: an
// If is its head (IF and its condition) and its branches.
struct Placed {
    enum Kind : unsigned char { Statement, Block, If } kind = Statement;
    std::shared_ptr<ParsedStatement> parsed;
    const Stmt* stmt = nullptr;
    int literalShift = 0, nativeShift = 0;
    std::ptrdiff_t posShift = 0;
    std::vector<Placed> body, elseBody;
};

// A text as its statements.
struct Program {
    std::vector<Placed> statements;
    std::size_t parsed = 0;  // statements the text needed parsed
};

// Assembles a text from its statements: each the one `find` gives for its first token (null when it
// has none; `head`: IF and its condition only), or parsed and handed to `keep`. Lexed without
// tokens, the text is lexed again with them when a statement needs a parse. Throws DbError naming
// the position of a syntax error.
using FindStatement = std::function<std::shared_ptr<ParsedStatement>(const Lexed&, std::size_t, bool head)>;
using KeepStatement = std::function<void(const Lexed&, std::size_t, const std::shared_ptr<ParsedStatement>&)>;
std::shared_ptr<Program> assemble(std::string_view sql, const Lexed& lexed, const FindStatement& find, const KeepStatement& keep);
// Parses a whole text (a batch), every statement.
std::shared_ptr<Program> parseProgram(std::string_view sql, const Lexed& lexed);

// A stored routine: its parameters and body, parsed from its CREATE text.
struct Routine {
    std::string name;
    bool isFunction = false;
    std::vector<ParamDef> params;
    SqlType returns;
    std::vector<StmtP> body;
    std::string source;
    Lexed lexed;  // literals point into `source`
};
std::shared_ptr<Routine> parseRoutine(const std::string& source);

}  // namespace talvex::db::embedded
