#include "platform/db/embedded/Lexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/db/Connection.h"
#include "platform/text/Ascii.h"

namespace talvex::db::embedded {

std::string upper(std::string_view s) { return text::upperAscii(s); }

bool iequals(std::string_view a, std::string_view b) { return text::sameAscii(a, b); }

std::string quoteIdent(std::string_view n) {
    std::string r = "\"";
    for (char c : n) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string positionText(std::string_view sql, std::size_t pos) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < pos && i < sql.size(); ++i) {
        if (sql[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

namespace {

struct UpperTable {
    char map[256];
    UpperTable() {
        for (int i = 0; i < 256; ++i) map[i] = static_cast<char>(i >= 'a' && i <= 'z' ? i - 32 : i);
    }
};
const UpperTable kUpper;

void appendUpper(std::string& out, std::string_view s) {
    std::size_t n = out.size();
    out.resize(n + s.size());
    for (std::size_t i = 0; i < s.size(); ++i) out[n + i] = kUpper.map[static_cast<unsigned char>(s[i])];
}

inline char* putUpper(char* w, const char* s, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i) w[i] = kUpper.map[static_cast<unsigned char>(s[i])];
    return w + len;
}

// Character classes without the locale: 1 starts a name, 2 continues it, 4 is a digit, 8 is white space,
// 16 is an operator character, 32 ends the plain run of a string literal (a quote, a backslash).
struct Classes {
    unsigned char c[256] = {};
    Classes() {
        for (int i = 0; i < 256; ++i) {
            bool alpha = (i >= 'a' && i <= 'z') || (i >= 'A' && i <= 'Z') || i == '_' || i >= 0x80 || i == '#' || i == '$';
            bool digit = i >= '0' && i <= '9';
            bool space = i == ' ' || i == '\t' || i == '\n' || i == '\r' || i == '\f' || i == '\v';
            bool op = i != 0 && std::string_view("(),.;=<>+-*/%:?&|^~!{}").find(static_cast<char>(i)) != std::string_view::npos;
            c[i] = static_cast<unsigned char>((alpha ? 1 : 0) | (alpha || digit ? 2 : 0) | (digit ? 4 : 0) | (space ? 8 : 0) |
                                              (op ? 16 : 0) | (i == '\'' || i == '\\' ? 32 : 0));
        }
    }
};
const Classes kClass;
inline bool identStart(unsigned char c) { return kClass.c[c] & 1; }
inline bool identPart(unsigned char c) { return kClass.c[c] & 2; }
inline bool isDigit(char c) { return kClass.c[static_cast<unsigned char>(c)] & 4; }
inline bool isSpace(char c) { return kClass.c[static_cast<unsigned char>(c)] & 8; }
inline bool isOpChar(unsigned char c) { return kClass.c[c] & 16; }

// Each character that goes on with a name, upper-cased; 0 for the others: one look-up a character.
struct NamePart {
    char map[256];
    NamePart() {
        for (int i = 0; i < 256; ++i) map[i] = identPart(static_cast<unsigned char>(i)) ? kUpper.map[i] : 0;
    }
};
const NamePart kNamePart;

// The two-character operators: "<=", ">=", "<>", "!=", "||", "*=", "=*", "!<", "!>".
inline bool twoCharOp(char a, char b) {
    switch (a) {
        case '<': return b == '=' || b == '>';
        case '>': return b == '=';
        case '!': return b == '=' || b == '<' || b == '>';
        case '|': return b == '|';
        case '*': return b == '=';
        case '=': return b == '*';
        default: return false;
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void fail(std::string_view sql, std::size_t pos, const std::string& what) {
    throw DbError(what + " (" + positionText(sql, pos) + ")");
}

// Past white space and comments from i; throws on an unterminated comment.
inline std::size_t skipBlank(std::string_view sql, std::size_t i) {
    const std::size_t n = sql.size();
    const char* text = sql.data();
    while (i < n) {
        char c = text[i];
        if (isSpace(c)) {
            ++i;
        } else if ((c == '-' && i + 1 < n && text[i + 1] == '-') || (c == '/' && i + 1 < n && text[i + 1] == '/')) {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            std::size_t start = i;
            i += 2;
            while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/')) ++i;
            if (i + 1 >= n) fail(sql, start, "Unterminated comment");
            i += 2;
        } else {
            break;
        }
    }
    return i;
}

// The end of a plain number written from i (digits, a point, an exponent), or i when there is none.
std::size_t numberEnd(std::string_view sql, std::size_t i, bool& dec) {
    const std::size_t n = sql.size(), start = i;
    const char* text = sql.data();
    dec = false;
    while (i < n && isDigit(text[i])) ++i;
    if (i < n && text[i] == '.') {
        dec = true;
        ++i;
        while (i < n && isDigit(text[i])) ++i;
    }
    if (i == start || (dec && i == start + 1)) return start;
    if (i < n && (text[i] == 'e' || text[i] == 'E') && i + 1 < n &&
        (isDigit(text[i + 1]) || ((text[i + 1] == '-' || text[i + 1] == '+') && i + 2 < n && isDigit(text[i + 2])))) {
        dec = true;
        i += 2;
        while (i < n && isDigit(text[i])) ++i;
    }
    return i;
}

// Whether what follows position i ends a value that stands alone: a comma or a closing parenthesis in
// a VALUES list; in a SET clause also the end of the text or of the statement, or a word that does not
// go on with an expression.
bool endsValue(std::string_view sql, std::size_t i, bool inValues) {
    i = skipBlank(sql, i);
    if (i >= sql.size()) return !inValues;
    const char c = sql[i];
    if (c == ',' || c == ')') return true;
    if (inValues) return false;
    if (c == ';') return true;
    if (!identStart(static_cast<unsigned char>(c))) return false;
    std::size_t j = i;
    while (j < sql.size() && identPart(static_cast<unsigned char>(sql[j]))) ++j;
    const std::string_view w = sql.substr(i, j - i);
    for (const char* going : {"AND", "OR", "IS", "NOT", "LIKE", "IN", "BETWEEN", "ESCAPE", "COLLATE"})
        if (text::sameAscii(w, going)) return false;
    return true;
}

// Words that end the SET clause of an UPDATE: what follows the clause, or a next statement. Upper
// case; a long UPDATE names many columns, so most words are turned down by their first letter.
bool endsSetClause(std::string_view w) {
    auto any = [w](std::initializer_list<std::string_view> words) {
        for (std::string_view e : words)
            if (w == e) return true;
        return false;
    };
    if (w.empty()) return false;
    switch (w.front()) {
        case 'A': return w == "ALTER";
        case 'B': return w == "BEGIN";
        case 'C': return any({"CALL", "COMMIT", "CLOSE", "CREATE"});
        case 'D': return any({"DELETE", "DECLARE", "DROP"});
        case 'E': return any({"ELSE", "ELSEIF", "END", "EXECUTE", "EXEC"});
        case 'F': return any({"FROM", "FETCH", "FOR"});
        case 'I': return any({"IF", "INSERT"});
        case 'L': return w == "LOOP";
        case 'M': return w == "MESSAGE";
        case 'O': return w == "OPEN";
        case 'P': return w == "PRINT";
        case 'R': return any({"RETURN", "ROLLBACK", "RAISERROR"});
        case 'S': return any({"SELECT", "SET"});
        case 'U': return w == "UPDATE";
        case 'W': return any({"WHERE", "WHILE"});
        default: return false;
    }
}

}  // namespace

char literalKind(const Literal& l) {
    if (l.isNull) return 'n';
    if (l.isString) return 's';
    return l.text.find_first_of(".eE") == std::string_view::npos ? 'i' : 'd';
}

Lexed lex(std::string_view sql, bool withTokens) {
    Lexed out;
    lex(sql, withTokens, out);
    return out;
}

void lex(std::string_view sql, bool withTokens, Lexed& out) {
    const std::size_t n = sql.size();
    out.tokens.clear();
    out.literals.clear();
    out.owned.clear();
    // Marks written in place through a pointer of their own, as the shape is: a character written
    // may alias the vector's own pointers, which push_back would load again for every token.
    if (out.marks.size() < n / 4 + 8) out.marks.resize(n / 4 + 8);
    Mark* mark = out.marks.data();
    Mark* marksEnd = mark + out.marks.size();
    if (withTokens) out.tokens.reserve(n / 4 + 8);
    out.literals.reserve(n / 16 + 4);
    // No token's shape is longer than twice its text: write it in place, trim at the end (only what
    // grows past the last text's shape is filled first).
    if (out.shape.size() < 2 * n + 8) out.shape.resize(2 * n + 8);
    char* const shape0 = out.shape.data();
    char* w = shape0;
    const char* const text = sql.data();
    std::size_t i = 0;
    // Where a value may stand alone: inside the parentheses of a VALUES list, right after "(" or ",";
    // in the SET clause of an UPDATE, right after "column =".
    int depth = 0;
    int valuesDepth = -1;  // the depth of the VALUES list being read
    int updateDepth = -1;  // an UPDATE at this depth whose SET has not come yet
    int setDepth = -1;     // the SET clause being read
    enum class Assign : unsigned char { None, Start, Column, Value } assign = Assign::None;
    char previous = 0;  // the previous token when it was a one-character operator
    // The token being read: whether it stands where a value may stand alone, its literal's index.
    bool inValues = false, valuePlace = false;
    int slot = -1;
    std::uint32_t literals = 0, natives = 0;  // the literals and "?" so far
    // A literal's marker: a value slot's leaves out its kind. Made once, not per token.
    const auto literal = [&](Literal l, char marker) {
        slot = static_cast<int>(literals++);
        l.anyKind = valuePlace && endsValue(sql, i, inValues);
        out.literals.push_back(l);
        *w++ = '\x01';
        *w++ = l.anyKind ? 'v' : marker;
    };
    while (true) {
        i = skipBlank(sql, i);
        if (mark == marksEnd) {
            const std::size_t made = out.marks.size();
            out.marks.resize(2 * made);
            mark = out.marks.data() + made;
            marksEnd = out.marks.data() + out.marks.size();
        }
        *mark++ = {static_cast<std::uint32_t>(w - shape0), static_cast<std::uint32_t>(std::min(i, n)), literals, natives};
        if (i >= n) {
            if (withTokens) {
                Token t;
                t.pos = i;
                t.shape = static_cast<std::uint32_t>(w - shape0);
                t.kind = Tok::End;
                out.tokens.push_back(std::move(t));
            }
            break;
        }
        inValues = valuesDepth >= 0 && depth == valuesDepth + 1 && (previous == '(' || previous == ',');
        valuePlace = inValues || (setDepth >= 0 && depth == setDepth && assign == Assign::Value);
        unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t start = i;
        Tok kind;
        slot = -1;
        std::size_t valueFrom = 0, valueLen = 0;  // the token's value: a piece of the text
        bool upperValue = false;
        char* const shapeStart = w;
        bool dec = false;
        std::size_t negativeEnd = start;
        if (valuePlace && c == '-' && (negativeEnd = numberEnd(sql, i + 1, dec)) > i + 1 &&
            !(negativeEnd < n && identPart(static_cast<unsigned char>(text[negativeEnd]))) && endsValue(sql, negativeEnd, inValues)) {
            // a negative number standing alone: one literal, its sign with it
            i = negativeEnd;
            kind = Tok::Number;
            literal({false, false, false, sql.substr(start, i - start)}, 'v');
            valueFrom = start;
            valueLen = i - start;
        } else if (identStart(c)) {
            // scan and upper-case in one pass: names are most of a text
            *w++ = '\x03';
            while (i < n) {
                const char u = kNamePart.map[static_cast<unsigned char>(text[i])];
                if (!u) break;
                *w++ = u;
                ++i;
            }
            kind = Tok::Ident;
            valueFrom = start;
            valueLen = i - start;
            upperValue = true;
            const std::string_view word(shapeStart + 1, static_cast<std::size_t>(w - shapeStart - 1));
            if (valuePlace && word == "NULL" && endsValue(sql, i, inValues)) {
                w = shapeStart;
                literal({false, true, false, sql.substr(start, i - start)}, 'n');
            }
        } else if (c == '\'') {
            ++i;
            // most literals hold no quote or backslash: take them whole
            std::size_t j = i;
            while (j < n && !(kClass.c[static_cast<unsigned char>(text[j])] & 32)) ++j;
            kind = Tok::String;
            if (j < n && text[j] == '\'' && (j + 1 >= n || text[j + 1] != '\'')) {
                const std::string_view v = sql.substr(i, j - i);
                i = j + 1;
                literal({true, false, false, v}, 's');
            } else {
                std::string v(sql.substr(i, j - i));
                i = j;
                while (true) {
                    if (i >= n) fail(sql, start, "Unterminated string");
                    char d = text[i];
                    if (d == '\'') {
                        if (i + 1 < n && text[i + 1] == '\'') {
                            v += '\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (d == '\\' && i + 1 < n) {
                        char e = text[i + 1];
                        if (e == '\\') {
                            v += '\\';
                            i += 2;
                            continue;
                        }
                        if (e == 'n') {
                            v += '\n';
                            i += 2;
                            continue;
                        }
                        if (e == 'x' && i + 3 < n && hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
                            v += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
                            i += 4;
                            continue;
                        }
                    }
                    v += d;
                    ++i;
                }
                out.owned.push_back(std::move(v));
                literal({true, false, false, out.owned.back()}, 's');
            }
        } else if (c == '"' || c == '[' || c == '`') {
            char close = c == '[' ? ']' : static_cast<char>(c);
            ++i;
            std::size_t s = i;
            while (i < n && text[i] != close) ++i;
            if (i >= n) fail(sql, start, "Unterminated quoted identifier");
            kind = Tok::Quoted;
            valueFrom = s;
            valueLen = i - s;
            ++i;
            *w++ = '\x02';
            std::memcpy(w, text + s, valueLen);
            w += valueLen;
        } else if (isDigit(static_cast<char>(c)) || (c == '.' && i + 1 < n && isDigit(text[i + 1]))) {
            i = numberEnd(sql, i, dec);
            if (i < n && identStart(static_cast<unsigned char>(text[i])) && !dec) {
                // 1abc is an identifier in the dialect (rare); keep it whole
                while (i < n && identPart(static_cast<unsigned char>(text[i]))) ++i;
                kind = Tok::Ident;
                valueFrom = start;
                valueLen = i - start;
                upperValue = true;
                *w++ = '\x03';
                w = putUpper(w, text + start, i - start);
            } else {
                kind = Tok::Number;
                literal({false, false, false, sql.substr(start, i - start)}, dec ? 'd' : 'i');
            }
        } else if (c == '@') {
            ++i;
            if (i < n && text[i] == '@') ++i;
            while (i < n && identPart(static_cast<unsigned char>(text[i]))) ++i;
            kind = Tok::Var;
            valueFrom = start;
            valueLen = i - start;
            upperValue = true;
            *w++ = '\x04';
            w = putUpper(w, text + start, i - start);
        } else {
            kind = Tok::Op;
            std::size_t len = 1;
            if (i + 1 < n && twoCharOp(text[i], text[i + 1])) len = 2;
            else if (!isOpChar(c)) fail(sql, start, std::string("Unexpected character '") + static_cast<char>(c) + "'");
            valueFrom = i;
            valueLen = len;
            if (text[i] == '?') ++natives;
            i += len;
            *w++ = '\x05';
            std::memcpy(w, text + start, len);
            w += len;
        }
        if (withTokens) {
            Token t;
            t.kind = kind;
            t.pos = start;
            t.slot = slot;
            t.shape = static_cast<std::uint32_t>(shapeStart - shape0);
            if (upperValue) appendUpper(t.value, sql.substr(valueFrom, valueLen));
            else if (valueLen) t.value.assign(text + valueFrom, valueLen);
            t.text = sql.substr(start, i - start);
            out.tokens.push_back(std::move(t));
        }

        // Where the next token stands.
        const char op = kind == Tok::Op && i - start == 1 ? text[start] : 0;
        const std::string_view word = kind == Tok::Ident && slot < 0
                                          ? std::string_view(shapeStart + 1, static_cast<std::size_t>(w - shapeStart - 1))
                                          : std::string_view();
        if (valuesDepth >= 0 && (depth < valuesDepth || (depth == valuesDepth && op != '(' && op != ','))) valuesDepth = -1;
        if (setDepth >= 0 && depth < setDepth) setDepth = -1;
        if (setDepth >= 0 && depth == setDepth) {
            if (op == ',') assign = Assign::Start;
            else if (op == '.' && assign == Assign::Column) assign = Assign::Start;
            else if (op == '=' && assign == Assign::Column) assign = Assign::Value;
            else if ((kind == Tok::Ident || kind == Tok::Quoted) && slot < 0 && assign == Assign::Start && !endsSetClause(word))
                assign = Assign::Column;
            else if (op == ';' || (kind == Tok::Ident && endsSetClause(word))) setDepth = -1;
            else assign = Assign::None;
        }
        if (word == "VALUES") valuesDepth = depth;
        else if (word == "UPDATE") updateDepth = depth;
        else if (word == "SET" && updateDepth == depth && setDepth < 0) {
            setDepth = depth;
            assign = Assign::Start;
            updateDepth = -1;
        }
        if (op == '(') ++depth;
        else if (op == ')') --depth;
        previous = op;
    }
    out.shape.resize(static_cast<std::size_t>(w - shape0));
    out.marks.resize(static_cast<std::size_t>(mark - out.marks.data()));
}

}  // namespace talvex::db::embedded
