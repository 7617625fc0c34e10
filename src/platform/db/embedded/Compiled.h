#pragma once
// A plain statement translated to SQLite, and the places its parameters take their values from.
#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/embedded/Cell.h"
#include "platform/db/embedded/Frame.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/SqlType.h"

namespace talvex::db::embedded {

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

}  // namespace talvex::db::embedded
