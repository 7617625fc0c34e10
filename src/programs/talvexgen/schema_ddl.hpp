// Reads the CREATE TABLE statements of a schema script (the business database's
// fixture schema) into plain table descriptions. Only the forms the fixture uses
// are understood; every other statement of the script is skipped.
#pragma once

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::ddl {

struct Column {
    std::string name;
    std::string type;  // upper case: CHAR, VARCHAR, INTEGER, NUMERIC, LONG VARCHAR, ...
    int length = 0;    // CHAR/VARCHAR length, NUMERIC precision
    int scale = 0;     // NUMERIC scale
    bool notNull = false;
    bool autoIncrement = false;
    // A string default keeps its quotes, so 'N' is stored as the three characters 'N'. Any other
    // default is the single token after DEFAULT, so a default of two words makes the second fail
    // as an unexpected word.
    std::string defaultValue;  // as written, e.g. 'N' or 0; empty when none
};

// owner is empty when the CREATE TABLE name has no owner part. Lookups by name ignore the owner.
struct Table {
    std::string owner;
    std::string name;
    std::vector<Column> columns;
    std::vector<std::string> primaryKey;  // in declaration order

    // Both compare case-insensitively. column returns a pointer into columns, which stays valid
    // only while columns is not resized.
    const Column* column(std::string_view n) const;
    bool isKey(std::string_view n) const;
};

// Each byte goes through unsigned char before toupper, so bytes above 127 never reach it as
// negative values.
inline std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Every table, column and key lookup goes through here, so "tbvenpedido" and "TBVENPEDIDO" name
// the same table.
inline bool sameName(std::string_view a, std::string_view b) { return upper(a) == upper(b); }

inline const Column* Table::column(std::string_view n) const {
    for (const Column& c : columns)
        if (sameName(c.name, n)) return &c;
    return nullptr;
}

inline bool Table::isKey(std::string_view n) const {
    for (const std::string& k : primaryKey)
        if (sameName(k, n)) return true;
    return false;
}

namespace detail {

// Quoted is a double-quoted name and String a single-quoted literal. Both carry their text without
// the outer quotes.
struct Token {
    enum Kind { Word, Quoted, String, Punct } kind;
    std::string text;
};

// '.', '-' and '+' count as word characters, so DBA.TBX, -1 and 1.5 each arrive as one Word. "--"
// starts a comment only where a token begins; inside a word it stays part of the word.
inline std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    const auto isWord = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == '+';
    };
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if ((c == '-' && i + 1 < s.size() && s[i + 1] == '-') ||
                   (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '"' || c == '\'') {
            std::string text;
            ++i;
            for (;;) {
                if (i >= s.size()) throw std::runtime_error("schema: unterminated quote");
                if (s[i] == c) {
                    // A doubled quote stands for one, so 'it''s' yields it's.
                    if (i + 1 < s.size() && s[i + 1] == c) {  // doubled quote inside
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            out.push_back({c == '"' ? Token::Quoted : Token::String, text});
        } else if (isWord(c)) {
            const std::size_t b = i;
            while (i < s.size() && isWord(s[i])) ++i;
            out.push_back({Token::Word, std::string(s.substr(b, i - b))});
        } else {
            // Anything else becomes a one-character Punct, such as ( ) , ; or a lone . between
            // quoted names.
            out.push_back({Token::Punct, std::string(1, c)});
            ++i;
        }
    }
    return out;
}

class Parser {
public:
    explicit Parser(std::vector<Token> t) : toks_(std::move(t)) {}

    // Scans with the single cursor pos_. CREATE TABLE drops any earlier table of the same name
    // before adding the new one, so the last definition wins. Every other token is stepped over
    // one at a time, which skips whole statements of other kinds.
    std::vector<Table> run() {
        std::vector<Table> tables;
        while (pos_ < toks_.size()) {
            if (isWord(0, "CREATE") && isWord(1, "TABLE")) {
                pos_ += 2;
                Table t = table();
                drop(tables, t.name);
                tables.push_back(std::move(t));
            } else if (isWord(0, "DROP") && isWord(1, "TABLE")) {
                // A script that changes an earlier one (an older shape of some tables) drops them first.
                pos_ += 2;
                // The owner is read either as one word (DBA.TBX) or as name, ".", name. It is then
                // discarded, so the drop matches the table name under any owner.
                const std::string first = name();
                const auto dot = first.find('.');
                std::string n = dot != std::string::npos ? first.substr(dot + 1) : first;
                if (dot == std::string::npos && isPunct(".")) {
                    ++pos_;
                    n = name();
                }
                drop(tables, n);
            } else {
                ++pos_;
            }
        }
        return tables;
    }

private:
    static void drop(std::vector<Table>& tables, std::string_view n) {
        std::erase_if(tables, [&](const Table& t) { return sameName(t.name, n); });
    }
    bool isWord(std::size_t ahead, std::string_view w) const {
        const std::size_t p = pos_ + ahead;
        return p < toks_.size() && toks_[p].kind == Token::Word && sameName(toks_[p].text, w);
    }
    bool isPunct(std::string_view p) const {
        // A lone "." between quoted names is read as a word; it is punctuation all the same.
        return pos_ < toks_.size() && toks_[pos_].kind != Token::Quoted && toks_[pos_].kind != Token::String &&
               toks_[pos_].text == p;
    }
    // The message quotes the token at the cursor, so callers that want the bad token quoted must
    // not advance past it first.
    [[noreturn]] void fail(const std::string& what) const {
        std::string near = pos_ < toks_.size() ? toks_[pos_].text : std::string("end of text");
        throw std::runtime_error("schema: " + what + " near '" + near + "'");
    }
    void expect(std::string_view p) {
        if (!isPunct(p)) fail("expected '" + std::string(p) + "'");
        ++pos_;
    }
    // Words and double-quoted names are both accepted. Keywords are therefore valid names here.
    std::string name() {
        if (pos_ >= toks_.size() || toks_[pos_].kind == Token::Punct || toks_[pos_].kind == Token::String)
            fail("expected a name");
        return toks_[pos_++].text;
    }
    int number() {
        if (pos_ >= toks_.size() || toks_[pos_].kind != Token::Word) fail("expected a number");
        try {
            return std::stoi(toks_[pos_++].text);
        } catch (const std::exception&) {
            // Steps back so that fail quotes the word that was not a number.
            --pos_;
            fail("expected a number");
        }
    }

    // Reads the name, then a parenthesised list of items separated by commas. Each item is a
    // PRIMARY KEY list, a skipped constraint, or a column.
    Table table() {
        Table t;
        std::string first = name();
        // An unquoted DBA.NAME arrives as one word.
        if (const auto dot = first.find('.'); dot != std::string::npos) {
            t.owner = first.substr(0, dot);
            t.name = first.substr(dot + 1);
        } else if (isPunct(".")) {
            ++pos_;
            t.owner = first;
            t.name = name();
        } else {
            t.name = first;
        }
        expect("(");
        for (;;) {
            // PRIMARY KEY (A, B) appends A then B. A key written after a column's type is not
            // understood there, and column() fails on it.
            if (isWord(0, "PRIMARY") && isWord(1, "KEY")) {
                pos_ += 2;
                expect("(");
                for (;;) {
                    t.primaryKey.push_back(name());
                    if (isPunct(")")) break;
                    expect(",");
                }
                expect(")");
            } else if (isWord(0, "FOREIGN") || isWord(0, "CONSTRAINT") || isWord(0, "UNIQUE")) {
                // Constraints other than the key play no part in the data: skipped to the next item.
                int depth = 0;
                // Stops at a comma or ")" only at depth 0. FOREIGN KEY (A) REFERENCES T (B) is
                // passed over whole, and the loop stops at the comma after (B).
                while (pos_ < toks_.size() && !(depth == 0 && (isPunct(",") || isPunct(")")))) {
                    if (isPunct("(")) ++depth;
                    else if (isPunct(")")) --depth;
                    ++pos_;
                }
            } else {
                t.columns.push_back(column());
            }
            if (isPunct(")")) break;
            expect(",");
        }
        expect(")");
        // Every key column must have been declared in the table. Key columns are marked notNull
        // even when the script does not say NOT NULL.
        for (const std::string& k : t.primaryKey) {
            if (!t.column(k)) throw std::runtime_error("schema: key column " + k + " not in " + t.name);
            for (Column& c : t.columns)
                if (sameName(c.name, k)) c.notNull = true;
        }
        return t;
    }

    // Example: PRICE NUMERIC(15,2) NOT NULL gives type NUMERIC, length 15, scale 2, notNull true.
    // Attributes are read until the "," or ")" that ends the item.
    Column column() {
        Column c;
        c.name = name();
        c.type = upper(name());
        // Two-word types such as LONG VARCHAR are joined with one space.
        if (c.type == "LONG") c.type += " " + upper(name());
        if (isPunct("(")) {
            ++pos_;
            c.length = number();
            if (isPunct(",")) {
                ++pos_;
                c.scale = number();
            }
            expect(")");
        }
        while (pos_ < toks_.size() && !isPunct(",") && !isPunct(")")) {
            if (isWord(0, "NOT") && isWord(1, "NULL")) {
                c.notNull = true;
                pos_ += 2;
            } else if (isWord(0, "NULL")) {
                ++pos_;
            } else if (isWord(0, "DEFAULT")) {
                ++pos_;
                // DEFAULT AUTOINCREMENT sets only autoIncrement and leaves defaultValue empty.
                if (isWord(0, "AUTOINCREMENT")) {
                    c.autoIncrement = true;
                    ++pos_;
                } else if (pos_ < toks_.size() && toks_[pos_].kind == Token::String) {
                    c.defaultValue = "'" + toks_[pos_++].text + "'";
                } else {
                    c.defaultValue = name();
                }
            } else {
                fail("unexpected word in column " + c.name);
            }
        }
        return c;
    }

    std::vector<Token> toks_;
    std::size_t pos_ = 0;
};

}  // namespace detail

// Throws runtime_error on an unterminated quote or a CREATE TABLE it cannot read.
inline std::vector<Table> parseSchema(std::string_view text) { return detail::Parser(detail::tokenize(text)).run(); }

// Opened in binary mode, so the bytes reach the tokenizer unchanged. Throws when the file cannot
// be opened.
inline std::string readSchemaText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("schema: cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<Table> loadSchema(const std::string& path) { return parseSchema(readSchemaText(path)); }

// Returns the first case-insensitive match by name, ignoring owner, or nullptr.
inline const Table* findTable(const std::vector<Table>& tables, std::string_view n) {
    for (const Table& t : tables)
        if (sameName(t.name, n)) return &t;
    return nullptr;
}

}  // namespace talvex::ddl
