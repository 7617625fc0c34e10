#pragma once
// The parser: a text's statements parsed on their own, each shared by the texts that hold it, and a
// stored routine.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/SqlType.h"
#include "platform/db/embedded/Syntax.h"

namespace talvex::db::embedded {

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
