#pragma once
// The dialect's syntax tree.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/embedded/SqlType.h"

namespace talvex::db::embedded {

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
    // Insert / Update / Delete / Execute (a procedure called by name): where the name of its table or
    // procedure begins
    std::size_t namePos = 0;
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

}  // namespace talvex::db::embedded
