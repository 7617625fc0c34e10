#pragma once
// The dialect's texts as tokens: their shape, their literals and where each token stands.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::db::embedded {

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

}  // namespace talvex::db::embedded
