/*
 * Turns lexed SQL text into syntax trees by recursive descent, and keeps each statement's parse
 * reusable for any text whose tokens have the same shape. Parser walks the token vector with a
 * cursor `p_` and records `peek_`, the farthest token any decision looked at. parseStatement
 * parses one statement from a token index and records a key: the shape of every token looked at,
 * plus the literals whose values or kinds steered the parse. parsesAt tells whether such a parse
 * fits another position. assemble walks a text at shape level and splits BEGIN blocks and IF heads
 * itself, so it can ask `find` for each statement and parse only on a miss.
 */
#include "platform/db/embedded/Parser.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <set>

#include "platform/db/Connection.h"

namespace talvex::db::embedded {

namespace {

// Words that stop alias detection and the loops that skip optional words. The set is built once,
// on the first call. "KEY" is in it, so "t KEY JOIN u" does not take KEY as an alias of t.
const std::set<std::string>& reserved() {
    // Words that end an expression or a statement when met where a name could stand.
    static const std::set<std::string> words = {
        "SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT", "INTO", "ON",
        "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "KEY", "NATURAL", "AND", "OR", "NOT", "AS",
        "BEGIN", "END", "IF", "ELSE", "ELSEIF", "THEN", "WHILE", "DECLARE", "SET", "INSERT", "UPDATE", "DELETE",
        "CREATE", "DROP", "ALTER", "EXECUTE", "EXEC", "CALL", "RETURN", "RAISERROR", "MESSAGE", "PRINT", "OPEN",
        "FETCH", "CLOSE", "COMMIT", "ROLLBACK", "VALUES", "CASE", "WHEN", "IS", "IN", "LIKE", "BETWEEN", "EXISTS",
        "NULL", "BY", "ASC", "DESC", "LOOP", "DO", "FOR", "BREAK", "CONTINUE", "LEAVE", "DEALLOCATE", "WITH",
        "LIMIT", "TOP", "DISTINCT", "ALL", "USING", "GO"};
    return words;
}

// Each parsing method consumes tokens from `p_` onward and leaves `p_` on the first token it did
// not use. `slots_`, `structural_` and `structuralValues_` collect what parseStatement needs for
// the cache key.
class Parser {
public:
    // `toks_` and `lits_` are references into `lexed`, so `lexed` must outlive the parser.
    Parser(std::string_view sql, const Lexed& lexed) : sql_(sql), toks_(lexed.tokens), lits_(lexed.literals) {}
    // From token `at`: its "?" are numbered among the text's.
    Parser(std::string_view sql, const Lexed& lexed, std::size_t at) : Parser(sql, lexed) {
        // `p_` and `peek_` both start at `at`, so the farthest token looked at is counted from the
        // statement's first token. `marks[at].native` is the number of "?" before this token, so
        // numbering continues through the whole text. With two "?" earlier, the first "?" here
        // gets index 2.
        p_ = peek_ = at;
        nextParam_ = static_cast<int>(lexed.marks[at].native);
    }

    // Parses statements up to the end token, skipping empty ones (bare semicolons). routineHead
    // uses it so that a body after AS runs to the end of the text.
    std::vector<StmtP> parseAll() {
        std::vector<StmtP> out;
        while (true) {
            while (isOp(";")) ++p_;
            if (at().kind == Tok::End) break;
            out.push_back(statement());
        }
        return out;
    }

    // Parses CREATE [OR REPLACE] PROC|PROCEDURE|FUNCTION name and its head. `isFunction` is true
    // only for FUNCTION; every other kind word is taken as a procedure.
    std::shared_ptr<Routine> parseRoutineText() {
        auto r = std::make_shared<Routine>();
        expectWord("CREATE");
        if (isWord("OR")) {
            ++p_;
            expectWord("REPLACE");
        }
        std::string kind = word();
        if (kind == "PROC") kind = "PROCEDURE";
        r->isFunction = kind == "FUNCTION";
        r->name = objectName();
        // routineHead writes into a Stmt, so a scratch Stmt collects the parameters, return type
        // and body before they are moved into the Routine.
        Stmt dummy;
        routineHead(dummy, r->isFunction);
        r->params = std::move(dummy.params);
        r->returns = dummy.returns;
        r->body = std::move(dummy.body);
        return r;
    }

private:
    std::string_view sql_;
    const std::vector<Token>& toks_;
    const std::vector<Literal>& lits_;
    std::size_t p_ = 0;
    mutable std::size_t peek_ = 0;  // the last token looked at

    // Reading past the end keeps returning the final token, which parseAll and statementsUntil
    // expect to be Tok::End. `peek_` only grows. A statement's reusable key must cover every token
    // inspected, including lookahead tokens that were never consumed. `peek_` is mutable so that
    // const predicates can record it.
    const Token& at(std::size_t k = 0) const {
        std::size_t i = std::min(p_ + k, toks_.size() - 1);
        peek_ = std::max(peek_, i);
        return toks_[i];
    }
    // Compares the token's `value`, not its `text`. Keywords are therefore matched against
    // `value`, while name() returns the identifier as written.
    bool isWord(std::string_view w, std::size_t k = 0) const {
        const Token& t = at(k);
        return t.kind == Tok::Ident && t.value == w;
    }
    bool isOp(std::string_view o, std::size_t k = 0) const {
        const Token& t = at(k);
        return t.kind == Tok::Op && t.value == o;
    }
    // Appends positionText of `pos` to the message and throws DbError. It never returns.
    [[noreturn]] void error(const std::string& what, std::size_t pos) const {
        throw DbError(what + " (" + positionText(sql_, pos) + ")");
    }
    // Reports the current token. The end token gets its own message because it has no text worth
    // quoting.
    [[noreturn]] void syntax() const {
        const Token& t = at();
        if (t.kind == Tok::End) error("Syntax error: unexpected end of text", t.pos);
        error("Syntax error near '" + std::string(t.text) + "'", t.pos);
    }
    void expectWord(std::string_view w) {
        if (!isWord(w)) syntax();
        ++p_;
    }
    void expectOp(std::string_view o) {
        if (!isOp(o)) syntax();
        ++p_;
    }
    bool acceptWord(std::string_view w) {
        if (isWord(w)) {
            ++p_;
            return true;
        }
        return false;
    }
    bool acceptOp(std::string_view o) {
        if (isOp(o)) {
            ++p_;
            return true;
        }
        return false;
    }
    // Returns the identifier's `value`, the form that keyword comparisons use.
    std::string word() {
        if (at().kind != Tok::Ident) syntax();
        return toks_[p_++].value;
    }
    // A name: identifier or quoted identifier, case kept for quoted ones.
    std::string name() {
        // An unquoted identifier gives its text as written; a quoted one gives its `value`.
        const Token& t = at();
        if (t.kind == Tok::Ident) {
            ++p_;
            return std::string(t.text);
        }
        if (t.kind == Tok::Quoted) {
            ++p_;
            return t.value;
        }
        // syntax() is [[noreturn]], so no value is needed after it.
        syntax();
    }
    bool atName() const { return at().kind == Tok::Ident || at().kind == Tok::Quoted; }
    // [owner.]name: the owner is dropped (every owner resolves to the same objects).
    std::string objectName() {
        std::string n = name();
        // Only a dot followed by a name continues the path, so "t.*" is left for the select list.
        // Each step replaces `n`: "o.t" gives "t".
        while (isOp(".") && (at(1).kind == Tok::Ident || at(1).kind == Tok::Quoted)) {
            ++p_;
            n = name();
        }
        return n;
    }
    // Accepts either a variable token or a bare identifier, returning its `value` in both cases.
    std::string variableName() {
        const Token& t = at();
        if (t.kind == Tok::Var) {
            ++p_;
            return t.value;
        }
        if (t.kind == Tok::Ident) {
            ++p_;
            return t.value;
        }
        syntax();
    }
    // Records the literal's slot and text, so a stored parse is reused only where the same number
    // stands (parsesAt compares the text). from_chars reads leading decimal digits and leaves `v`
    // at 0 if there are none. VARCHAR(30) gives 30.
    long structuralNumber() {
        const Token& t = at();
        if (t.kind != Tok::Number) syntax();
        ++p_;
        std::string text(lits_[static_cast<std::size_t>(t.slot)].text);
        structural_.push_back(t.slot);
        structuralValues_.push_back(text);
        long v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        return v;
    }

    // A number whose value shapes the translation (TOP n, ORDER BY position): kept in the SQL text.
    ExprP structuralExpr() {
        // A non-number (variable, parenthesised expression) stays an ordinary run-time value and
        // is not part of the key.
        if (at().kind != Tok::Number) return primary();
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Special;
        e->pos = at().pos;
        // The text is rebuilt from the parsed long, so "010" becomes "10" and "2.5" becomes "2".
        e->op = std::to_string(structuralNumber());
        return e;
    }

    // ------------------------------------------------------------ types

    SqlType dataType() {
        // The type name's position, kept for the error message.
        std::size_t start = at().pos;
        std::string w = word();
        std::string text = w;
        // Only these pairs join into two-word names, with one space between them: "LONG VARCHAR",
        // "UNSIGNED INT", and so on.
        if ((w == "LONG" && (isWord("VARCHAR") || isWord("BINARY") || isWord("NVARCHAR"))) ||
            (w == "DOUBLE" && isWord("PRECISION")) || (w == "UNSIGNED" && (isWord("INT") || isWord("INTEGER") || isWord("BIGINT") || isWord("SMALLINT") || isWord("TINYINT"))) ||
            (w == "CHARACTER" && isWord("VARYING"))) {
            text += " " + word();
        }
        // CHARACTER alone becomes CHAR, and CHARACTER VARYING becomes VARCHAR, before the lookup.
        if (w == "CHARACTER" && text == "CHARACTER") text = "CHAR";
        if (text == "CHARACTER VARYING") text = "VARCHAR";
        // Size and scale are structural numbers. NUMERIC(10,2) builds the text "NUMERIC(10,2)" and
        // records two structural slots.
        if (isOp("(")) {
            ++p_;
            long a = structuralNumber();
            text += "(" + std::to_string(a);
            if (acceptOp(",")) text += "," + std::to_string(structuralNumber());
            expectOp(")");
            text += ")";
        }
        // typeFromName decides support. Unknown raises an error that quotes the rebuilt text.
        SqlType t = typeFromName(text);
        if (t.type == FieldType::Unknown) error("Data type '" + text + "' is not supported", start);
        return t;
    }

    // ------------------------------------------------------------ statements

    StmtP make(Stmt::Kind k, std::size_t pos) {
        auto s = std::make_unique<Stmt>();
        s->kind = k;
        s->pos = pos;
        return s;
    }

    // `end` is the byte offset just past the last consumed token, or 0 if none was consumed.
    // nameStatements maps it back to tokens, and CREATE PROCEDURE uses it to slice its source.
    void finish(Stmt& s) {
        s.end = p_ > 0 ? toks_[p_ - 1].pos + toks_[p_ - 1].text.size() : 0;
    }

public:
    StmtP statement() {
        StmtP s = statementInner();
        finish(*s);
        return s;
    }

    // IF and its condition, without the statement it governs.
    StmtP ifHead() {
        auto s = make(Stmt::If, at().pos);
        expectWord("IF");
        s->cond = expression();
        finish(*s);
        return s;
    }

    // parseStatement reads both values to size the statement and its key.
    std::size_t position() const { return p_; }
    std::size_t peeked() const { return peek_; }

private:
    // Statements until one of the words (not consumed).
    std::vector<StmtP> statementsUntil(std::initializer_list<std::string_view> stops) {
        std::vector<StmtP> out;
        while (true) {
            while (isOp(";")) ++p_;
            // Reaching the end before a stop word means the block is unterminated.
            if (at().kind == Tok::End) syntax();
            // Stop words are checked only after semicolons are skipped, and they are left for the
            // caller to consume.
            for (auto w : stops)
                if (isWord(w)) return out;
            out.push_back(statement());
        }
    }

    StmtP statementInner() {
        const Token& t = at();
        std::size_t pos = t.pos;
        // A leading "(" is taken as a parenthesised query in a set operation.
        if (t.kind == Tok::Op && t.value == "(" ) {
            // (SELECT ...) UNION ... as a statement
            auto s = make(Stmt::Select, pos);
            s->select = selectStatement();
            return s;
        }
        if (t.kind != Tok::Ident) syntax();
        // A label is recognised only before LOOP, WHILE, BEGIN or FOR. Its name is dropped.
        if (isOp(":", 1) && (isWord("LOOP", 2) || isWord("WHILE", 2) || isWord("BEGIN", 2) || isWord("FOR", 2))) {
            p_ += 2;  // a label: LEAVE leaves the innermost loop
            return statementInner();
        }
        const std::string& w = t.value;
        if (w == "BEGIN") {
            // BEGIN TRAN or BEGIN TRANSACTION starts a transaction; any other BEGIN opens a block.
            if (isWord("TRAN", 1) || isWord("TRANSACTION", 1)) {
                p_ += 2;
                return make(Stmt::BeginTran, pos);
            }
            ++p_;
            auto s = make(Stmt::Block, pos);
            s->body = statementsUntil({"END"});
            expectWord("END");
            return s;
        }
        if (w == "IF") return ifStatement();
        // WHILE takes either LOOP ... END LOOP or a single statement as its body.
        if (w == "WHILE") {
            ++p_;
            auto s = make(Stmt::While, pos);
            s->cond = expression();
            if (acceptWord("LOOP")) {
                s->body = statementsUntil({"END"});
                expectWord("END");
                expectWord("LOOP");
            } else {
                s->body.push_back(statement());
            }
            return s;
        }
        // The AS two tokens ahead tells this FOR apart from other uses of the word.
        if (w == "FOR" && at(1).kind == Tok::Ident && isWord("AS", 2)) {
            // FOR name AS cursor [NO SCROLL] CURSOR FOR select DO ... END FOR: columns become variables
            p_ += 3;
            auto s = make(Stmt::ForCursor, pos);
            // After skipping FOR, the loop name and AS, this reads the cursor name. Modifiers up
            // to CURSOR are then skipped.
            s->name = upper(name());
            while (!isWord("CURSOR") && at().kind != Tok::End) ++p_;
            expectWord("CURSOR");
            expectWord("FOR");
            s->select = selectStatement();
            expectWord("DO");
            s->body = statementsUntil({"END"});
            expectWord("END");
            expectWord("FOR");
            // An optional trailing name after END FOR is consumed unless it starts the next
            // statement.
            if (at().kind == Tok::Ident && !endsStatement()) ++p_;
            return s;
        }
        if (w == "LOOP") {
            ++p_;
            auto s = make(Stmt::Loop, pos);
            s->body = statementsUntil({"END"});
            expectWord("END");
            expectWord("LOOP");
            return s;
        }
        if (w == "BREAK" || w == "LEAVE") {
            ++p_;
            // LEAVE's label is read and discarded.
            if (w == "LEAVE" && atName()) name();
            return make(Stmt::Break, pos);
        }
        if (w == "CONTINUE") {
            ++p_;
            return make(Stmt::Continue, pos);
        }
        if (w == "DECLARE") return declareStatement();
        if (w == "SET") return setStatement();
        if (w == "SELECT") {
            auto s = make(Stmt::Select, pos);
            s->select = selectStatement();
            return s;
        }
        if (w == "INSERT") return insertStatement();
        if (w == "UPDATE") return updateStatement();
        if (w == "DELETE") return deleteStatement();
        if (w == "CREATE") return createStatement();
        if (w == "DROP") return dropStatement();
        if (w == "ALTER") return alterStatement();
        if (w == "EXECUTE" || w == "EXEC") return executeStatement();
        if (w == "CALL") return callStatement();
        // The return value is optional. startsExpression decides whether one follows.
        if (w == "RETURN") {
            ++p_;
            auto s = make(Stmt::Return, pos);
            if (startsExpression()) s->expr = expression();
            return s;
        }
        if (w == "RAISERROR") return raiserrorStatement();
        // Each comma-separated expression is kept. A TYPE word and a TO word are read and dropped.
        if (w == "MESSAGE" || w == "PRINT") {
            ++p_;
            auto s = make(Stmt::Message, pos);
            s->exprs.push_back(expression());
            while (acceptOp(",")) s->exprs.push_back(expression());
            if (acceptWord("TYPE")) word();
            if (acceptWord("TO")) word();
            return s;
        }
        if (w == "OPEN") {
            ++p_;
            auto s = make(Stmt::Open, pos);
            s->name = upper(name());
            return s;
        }
        // DEALLOCATE becomes a Nothing statement that still carries the cursor name.
        if (w == "CLOSE" || w == "DEALLOCATE") {
            ++p_;
            acceptWord("CURSOR");
            auto s = make(w == "CLOSE" ? Stmt::Close : Stmt::Nothing, pos);
            s->name = upper(name());
            return s;
        }
        if (w == "FETCH") {
            ++p_;
            auto s = make(Stmt::Fetch, pos);
            // NEXT is accepted as noise, while FIRST is rejected with its own error.
            if (isWord("NEXT") || isWord("FIRST")) {
                if (isWord("FIRST")) error("FETCH FIRST is not supported (NO SCROLL cursors read forward)", at().pos);
                ++p_;
            }
            acceptWord("FROM");
            s->name = upper(name());
            expectWord("INTO");
            s->names.push_back(variableName());
            while (acceptOp(",")) s->names.push_back(variableName());
            return s;
        }
        // One optional WORK, TRAN or TRANSACTION word is skipped.
        if (w == "COMMIT" || w == "ROLLBACK") {
            ++p_;
            if (isWord("WORK") || isWord("TRAN") || isWord("TRANSACTION")) ++p_;
            return make(w == "COMMIT" ? Stmt::Commit : Stmt::Rollback, pos);
        }
        // Any other leading word stops the parse with an error that names it.
        error("Statement '" + std::string(t.text) + "' is not supported", pos);
    }

    // Two forms: IF c THEN ... [ELSEIF ...] [ELSE ...] END IF, and IF c statement [ELSE
    // statement].
    StmtP ifStatement() {
        std::size_t pos = at().pos;
        expectWord("IF");
        auto s = make(Stmt::If, pos);
        s->cond = expression();
        if (acceptWord("THEN")) {
            s->body = statementsUntil({"ELSEIF", "ELSE", "END"});
            if (isWord("ELSEIF")) {
                // ELSEIF continues the same END IF: parse as a nested IF sharing the terminator
                auto nested = elseIfChain();
                // The nested IF consumes the shared END IF, so the outer IF returns without
                // expecting it.
                s->elseBody.push_back(std::move(nested));
                return s;
            }
            if (acceptWord("ELSE")) s->elseBody = statementsUntil({"END"});
            expectWord("END");
            expectWord("IF");
            return s;
        }
        // Single-statement form. Only a single ";" standing directly before ELSE is skipped, so
        // "IF c x; ELSE y" keeps its ELSE.
        s->body.push_back(statement());
        while (isOp(";") && isWord("ELSE", 1)) ++p_;
        if (acceptWord("ELSE")) s->elseBody.push_back(statement());
        return s;
    }

    // Each ELSEIF becomes an If in the previous one's elseBody, and only the last link consumes
    // END IF. IF a THEN x ELSEIF b THEN y ELSE z END IF gives If(a){x} else {If(b){y} else {z}}.
    StmtP elseIfChain() {
        std::size_t pos = at().pos;
        ++p_;  // ELSEIF or IF
        auto s = make(Stmt::If, pos);
        s->cond = expression();
        expectWord("THEN");
        s->body = statementsUntil({"ELSEIF", "ELSE", "END"});
        if (isWord("ELSEIF")) {
            s->elseBody.push_back(elseIfChain());
        } else {
            if (acceptWord("ELSE")) s->elseBody = statementsUntil({"END"});
            expectWord("END");
            expectWord("IF");
        }
        // The nested IF gets its own end here; the outer one is finished by statement().
        finish(*s);
        return s;
    }

    StmtP declareStatement() {
        std::size_t pos = at().pos;
        expectWord("DECLARE");
        // cursor: DECLARE name [NO SCROLL|SCROLL|DYNAMIC SCROLL|INSENSITIVE] CURSOR FOR select
        {
            // Lookahead only: token 0 is the name and modifiers follow from 1. A CURSOR after them
            // makes this a cursor declaration.
            std::size_t k = 1;
            while (at(k).kind == Tok::Ident && (at(k).value == "NO" || at(k).value == "SCROLL" || at(k).value == "DYNAMIC" ||
                                                 at(k).value == "INSENSITIVE" || at(k).value == "SENSITIVE" || at(k).value == "UNIQUE"))
                ++k;
            if (isWord("CURSOR", k)) {
                auto s = make(Stmt::DeclareCursor, pos);
                s->name = upper(name());
                while (!isWord("CURSOR")) ++p_;
                ++p_;
                expectWord("FOR");
                s->select = selectStatement();
                // Words after FOR are skipped up to a reserved word or a token that is not a name.
                if (acceptWord("FOR")) {  // FOR READ ONLY / FOR UPDATE
                    while (atName() && !reserved().count(at().value)) ++p_;
                }
                return s;
            }
        }
        // Variable declarations form a comma list, each one a Declare with an optional initial
        // value given by = or DEFAULT.
        auto block = make(Stmt::Block, pos);
        while (true) {
            auto s = make(Stmt::Declare, at().pos);
            s->name = variableName();
            acceptWord("AS");
            s->type = dataType();
            if (acceptOp("=") || acceptWord("DEFAULT")) s->expr = expression();
            finish(*s);
            block->body.push_back(std::move(s));
            if (!acceptOp(",")) break;
        }
        // One declaration comes back unwrapped; the marked Block appears only for two or more.
        if (block->body.size() == 1) return std::move(block->body.front());
        block->names.push_back("DECLARE");  // a declaration list: variables belong to the enclosing scope
        return block;
    }

    StmtP setStatement() {
        std::size_t pos = at().pos;
        expectWord("SET");
        // SET [TEMPORARY] OPTION [user.]name = value. The user part keeps its case, while the
        // option name is upper-cased.
        if (isWord("TEMPORARY") || isWord("OPTION")) {
            auto s = make(Stmt::SetOption, pos);
            s->temporary = acceptWord("TEMPORARY");
            expectWord("OPTION");
            std::string first = name();
            if (acceptOp(".")) {
                s->user = first;
                s->name = upper(name());
            } else {
                s->name = upper(first);
            }
            expectOp("=");
            // A string or number becomes a literal; a bare word becomes a Special holding the
            // word. END or the end of the text leaves `expr` empty, meaning no value.
            if (at().kind == Tok::String || at().kind == Tok::Number) {
                s->expr = primary();
            } else if (at().kind == Tok::Ident) {
                auto e = std::make_unique<Expr>();
                e->kind = Expr::Special;
                e->op = word();
                s->expr = std::move(e);
            } else if (!isWord("END") && at().kind != Tok::End) {
                syntax();
            }
            return s;
        }
        // Only when the next token is not "=", so "SET nocount = 1" stays a variable assignment.
        // SET ROWCOUNT 10 consumes ROWCOUNT and 10; SET TRANSACTION ISOLATION LEVEL READ COMMITTED
        // consumes every word.
        if (at().kind == Tok::Ident && !isOp("=", 1) && (isWord("NOCOUNT") || isWord("ROWCOUNT") || isWord("TRANSACTION") || isWord("QUOTED_IDENTIFIER") || isWord("ANSI_NULLS"))) {
            // session switches of the other dialect: accepted, without effect
            ++p_;
            while (at().kind == Tok::Ident && !reserved().count(at().value)) ++p_;
            if (at().kind == Tok::Number) ++p_;
            return make(Stmt::Nothing, pos);
        }
        auto s = make(Stmt::Set, pos);
        s->name = variableName();
        expectOp("=");
        s->expr = expression();
        return s;
    }

    StmtP insertStatement() {
        std::size_t pos = at().pos;
        expectWord("INSERT");
        acceptWord("INTO");
        auto s = make(Stmt::Insert, pos);
        s->pos = pos;
        // The table name's position, kept apart from the statement's.
        s->namePos = at().pos;
        s->name = objectName();
        // "(SELECT" starts the inserted query, not a column list.
        if (isOp("(") && !(isWord("SELECT", 1))) {
            ++p_;
            s->names.push_back(name());
            while (acceptOp(",")) s->names.push_back(name());
            expectOp(")");
        }
        // ON EXISTING UPDATE|SKIP|ERROR. ERROR is stored as an empty kind, the same as no clause.
        if (acceptWord("ON")) {
            expectWord("EXISTING");
            std::string what = word();
            if (what != "UPDATE" && what != "SKIP" && what != "ERROR") syntax();
            s->objectKind = what == "ERROR" ? "" : what;
        }
        // Rows are flattened into `exprs` and counted in `valueRows`. With columns named, each row
        // must match their count. INSERT t(a,b) VALUES (1,2),(3,4) gives four exprs and two rows.
        if (acceptWord("VALUES")) {
            do {
                expectOp("(");
                std::size_t count = 0;
                if (!isOp(")")) {
                    do {
                        s->exprs.push_back(isWord("DEFAULT") ? defaultMarker() : standingAlone(expression()));
                        ++count;
                    } while (acceptOp(","));
                }
                expectOp(")");
                ++s->valueRows;
                if (!s->names.empty() && count != s->names.size())
                    error("Wrong number of values for INSERT", pos);
            } while (acceptOp(","));
        } else if (isWord("SELECT") || isOp("(")) {
            s->select = selectStatement();
        } else {
            syntax();
        }
        return s;
    }

    // A value of a VALUES list or an UPDATE ... SET: a literal the lexer left without its kind becomes a
    // value slot.
    ExprP standingAlone(ExprP e) {
        // A NULL literal the lexer left kindless also qualifies and becomes Lit. Its slot goes
        // into `slots_`, so parseStatement leaves its kind out of the key: any kind may stand
        // there.
        if ((e->kind == Expr::Lit || e->kind == Expr::Null) && e->slot >= 0 && lits_[static_cast<std::size_t>(e->slot)].anyKind) {
            e->kind = Expr::Lit;
            e->valueSlot = true;
            slots_.push_back(e->slot);
        }
        return e;
    }

    // The DEFAULT keyword as a value, consumed here.
    ExprP defaultMarker() {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Special;
        e->op = "DEFAULT";
        e->pos = at().pos;
        ++p_;
        return e;
    }

    StmtP updateStatement() {
        std::size_t pos = at().pos;
        expectWord("UPDATE");
        auto s = make(Stmt::Update, pos);
        s->namePos = at().pos;
        s->name = objectName();
        // A name before SET is the table's alias.
        if (atName() && !isWord("SET")) s->table = name();  // alias
        expectWord("SET");
        do {
            // A qualified column keeps only its last part.
            std::string col = name();
            while (acceptOp(".")) col = name();
            expectOp("=");
            s->assignments.emplace_back(col, isWord("DEFAULT") ? defaultMarker() : standingAlone(expression()));
        } while (acceptOp(","));
        if (acceptWord("FROM")) s->from = fromClause();
        if (acceptWord("WHERE")) s->where = expression();
        return s;
    }

    StmtP deleteStatement() {
        std::size_t pos = at().pos;
        expectWord("DELETE");
        acceptWord("FROM");
        auto s = make(Stmt::Delete, pos);
        s->namePos = at().pos;
        s->name = objectName();
        // The alias must not be a reserved word, so "DELETE t WHERE ..." takes no alias.
        if (atName() && !isWord("WHERE") && !isWord("FROM") && !reserved().count(at().value)) s->table = name();
        if (acceptWord("FROM")) s->from = fromClause();
        if (acceptWord("WHERE")) s->where = expression();
        return s;
    }

    StmtP createStatement() {
        std::size_t pos = at().pos;
        expectWord("CREATE");
        if (acceptWord("OR")) expectWord("REPLACE");
        // UNIQUE, CLUSTERED, NONCLUSTERED and GLOBAL TEMPORARY are accepted only in this order.
        // All but UNIQUE are dropped.
        bool unique = acceptWord("UNIQUE");
        acceptWord("CLUSTERED");
        acceptWord("NONCLUSTERED");
        if (acceptWord("GLOBAL")) expectWord("TEMPORARY");
        if (acceptWord("TABLE")) return createTable(pos);
        if (acceptWord("INDEX")) {
            auto s = make(Stmt::CreateIndex, pos);
            // An index's uniqueness is carried in `temporary`.
            s->temporary = unique;
            s->name = name();
            expectWord("ON");
            s->table = objectName();
            expectOp("(");
            do {
                s->names.push_back(name());
                if (isWord("ASC") || isWord("DESC")) ++p_;
            } while (acceptOp(","));
            expectOp(")");
            return s;
        }
        if (acceptWord("VIEW")) {
            auto s = make(Stmt::CreateView, pos);
            s->name = objectName();
            if (acceptOp("(")) {
                do s->names.push_back(name());
                while (acceptOp(","));
                expectOp(")");
            }
            expectWord("AS");
            s->select = selectStatement();
            return s;
        }
        // The body is parsed to find where the statement ends, then dropped. `source` keeps the
        // text from CREATE to `end`, which parseRoutine parses again.
        if (isWord("PROCEDURE") || isWord("PROC") || isWord("FUNCTION")) {
            auto s = make(Stmt::CreateRoutine, pos);
            s->routineKind = word() == "FUNCTION" ? "FUNCTION" : "PROCEDURE";
            s->name = objectName();
            routineHead(*s, s->routineKind == "FUNCTION");
            s->body.clear();
            finish(*s);
            s->source = std::string(sql_.substr(pos, s->end - pos));
            return s;
        }
        if (acceptWord("TRIGGER")) return createTrigger(pos);
        error("CREATE '" + std::string(at().text) + "' is not supported", at().pos);
    }

    // With parentheses, parameters may be plain names and may carry IN/OUT/INOUT. Without them,
    // only variable tokens count. "()" is an empty list.
    void routineHead(Stmt& s, bool function) {
        bool parens = acceptOp("(");
        if (!parens || !isOp(")")) {
            while (at().kind == Tok::Var || (parens && atName()) ) {
                ParamDef p;
                if (parens && (isWord("IN") || isWord("OUT") || isWord("INOUT"))) {
                    p.output = at().value != "IN";
                    ++p_;
                }
                p.name = variableName();
                acceptWord("AS");
                p.type = dataType();
                if (acceptOp("=") || acceptWord("DEFAULT")) p.defaultExpr = expression();
                // A trailing OUTPUT or OUT also marks the parameter as output.
                if (acceptWord("OUTPUT") || acceptWord("OUT")) p.output = true;
                s.params.push_back(std::move(p));
                if (!acceptOp(",")) break;
            }
        }
        if (parens) expectOp(")");
        if (function) {
            expectWord("RETURNS");
            s.returns = dataType();
        }
        if (acceptWord("RESULT")) {  // RESULT (col type, ...) is informative only
            expectOp("(");
            int depth = 1;
            while (depth > 0 && at().kind != Tok::End) {
                if (isOp("(")) ++depth;
                if (isOp(")")) --depth;
                ++p_;
            }
        }
        while (isWord("DETERMINISTIC") || (isWord("NOT") && isWord("DETERMINISTIC", 1))) ++p_;
        // After AS the body runs to the end of the text. Otherwise it is one statement, usually a
        // BEGIN block.
        if (acceptWord("AS")) {
            // Transact-SQL body: statements up to the end of the text
            s.body = parseAll();
        } else {
            s.body.push_back(statement());
        }
    }

    StmtP createTrigger(std::size_t pos) {
        auto s = make(Stmt::CreateTrigger, pos);
        s->name = objectName();
        // Only AFTER and BEFORE are accepted; anything else stops with an error.
        if (isWord("AFTER") || isWord("BEFORE")) {
            s->timing = word();
        } else {
            error("Only AFTER and BEFORE triggers are supported", at().pos);
        }
        // One event or several ("INSERT, UPDATE"), each once; UPDATE may name its columns.
        do {
            const std::size_t onde = at().pos;
            std::string e = word();
            // Each event must be INSERT, UPDATE or DELETE, and none may repeat.
            if ((e != "INSERT" && e != "UPDATE" && e != "DELETE") ||
                std::find(s->events.begin(), s->events.end(), e) != s->events.end())
                error("Unexpected trigger event '" + e + "'", onde);
            s->events.push_back(e);
            if (e == "UPDATE" && acceptWord("OF")) {
                const auto evento = [&](std::size_t k) {
                    return isWord("INSERT", k) || isWord("UPDATE", k) || isWord("DELETE", k);
                };
                do s->names.push_back(name());
                while (isOp(",") && !evento(1) && acceptOp(","));
            }
        } while (acceptOp(","));
        // `event` holds the first event, and `events` holds them all.
        s->event = s->events.front();
        expectWord("ON");
        s->table = objectName();
        if (acceptWord("REFERENCING")) {
            // NEW|OLD [ROW] [AS] alias, repeated. Aliases are upper-cased.
            while (isWord("NEW") || isWord("OLD")) {
                bool isNew = word() == "NEW";
                acceptWord("ROW");
                acceptWord("AS");
                (isNew ? s->newAlias : s->oldAlias) = upper(name());
            }
        }
        expectWord("FOR");
        expectWord("EACH");
        if (!acceptWord("ROW")) error("Only FOR EACH ROW triggers are supported", at().pos);
        // The WHEN condition must be in parentheses.
        if (acceptWord("WHEN")) {
            expectOp("(");
            s->cond = expression();
            expectOp(")");
        }
        s->body.push_back(statement());
        return s;
    }

    StmtP createTable(std::size_t pos) {
        auto s = make(Stmt::CreateTable, pos);
        // IF NOT EXISTS sets `ifNotExists`.
        if (isWord("IF") && isWord("NOT", 1) && isWord("EXISTS", 2)) {
            p_ += 3;
            s->ifNotExists = true;
        }
        s->name = objectName();
        expectOp("(");
        do {
            if (isWord("PRIMARY")) {
                ++p_;
                expectWord("KEY");
                s->primaryKey = nameList();
            } else if (isWord("FOREIGN") || isWord("CONSTRAINT") || (isWord("NOT") && isWord("NULL", 1) && isWord("FOREIGN", 2))) {
                if (acceptWord("CONSTRAINT")) {
                    name();
                    if (isWord("PRIMARY")) {
                        ++p_;
                        expectWord("KEY");
                        s->primaryKey = nameList();
                        // In a do-while, continue jumps to the comma test, so the next element is
                        // parsed.
                        continue;
                    }
                    if (acceptWord("UNIQUE")) {
                        s->uniques.push_back(nameList());
                        continue;
                    }
                }
                if (acceptWord("NOT")) expectWord("NULL");
                expectWord("FOREIGN");
                expectWord("KEY");
                ForeignKeyDef fk;
                // A name before the column list is a role name and is dropped.
                if (atName() && !isOp("(")) name();  // role name
                fk.columns = nameList();
                expectWord("REFERENCES");
                fk.refTable = objectName();
                if (isOp("(")) fk.refColumns = nameList();
                // ON DELETE|UPDATE action; SET NULL, SET DEFAULT and NO ACTION take two words.
                // Only the DELETE action is kept.
                while (acceptWord("ON")) {
                    std::string ev = word();
                    std::string action = word();
                    if (action == "SET" || action == "NO") action += " " + word();
                    if (ev == "DELETE") fk.onDelete = action;
                }
                s->foreignKeys.push_back(std::move(fk));
            } else if (isWord("UNIQUE")) {
                ++p_;
                s->uniques.push_back(nameList());
            } else if (isWord("CHECK")) {
                // CHECK constraints are parsed and dropped.
                ++p_;
                expectOp("(");
                expression();
                expectOp(")");
            } else {
                ColumnDef c;
                c.name = name();
                c.type = dataType();
                // Column constraints may come in any order; the first word that is not one ends
                // the column.
                while (true) {
                    if (acceptWord("NOT")) {
                        expectWord("NULL");
                        c.notNull = true;
                    } else if (acceptWord("NULL")) {
                    } else if (acceptWord("PRIMARY")) {
                        expectWord("KEY");
                        c.primaryKey = true;
                    } else if (acceptWord("UNIQUE")) {
                        c.unique = true;
                    } else if (acceptWord("IDENTITY")) {
                        c.defaultSpecial = "AUTOINCREMENT";
                    } else if (acceptWord("DEFAULT")) {
                        // DEFAULT [GLOBAL] AUTOINCREMENT: the word after GLOBAL is consumed
                        // without a check.
                        if (isWord("AUTOINCREMENT") || isWord("GLOBAL")) {
                            if (acceptWord("GLOBAL")) {}
                            ++p_;
                            c.defaultSpecial = "AUTOINCREMENT";
                        } else if (isWord("CURRENT")) {
                            ++p_;
                            c.defaultSpecial = "CURRENT " + word();
                            if (c.defaultSpecial == "CURRENT UTC") c.defaultSpecial += " " + word();
                        } else if (isWord("TIMESTAMP") || isWord("LAST")) {
                            if (acceptWord("LAST")) {}
                            word();
                            c.defaultSpecial = "CURRENT TIMESTAMP";
                        } else if (isWord("USER")) {
                            ++p_;
                            c.defaultSpecial = "USER";
                        } else {
                            c.defaultExpr = expression();
                        }
                    } else if (acceptWord("CHECK")) {
                        expectOp("(");
                        expression();
                        expectOp(")");
                    } else if (acceptWord("REFERENCES")) {
                        ForeignKeyDef fk;
                        fk.columns.push_back(c.name);
                        fk.refTable = objectName();
                        if (isOp("(")) fk.refColumns = nameList();
                        s->foreignKeys.push_back(std::move(fk));
                    } else {
                        break;
                    }
                }
                s->columns.push_back(std::move(c));
            }
        } while (acceptOp(","));
        expectOp(")");
        return s;
    }

    // Parenthesised names. ASC and DESC are allowed after each name and dropped.
    std::vector<std::string> nameList() {
        std::vector<std::string> out;
        expectOp("(");
        do {
            out.push_back(name());
            if (isWord("ASC") || isWord("DESC")) ++p_;
        } while (acceptOp(","));
        expectOp(")");
        return out;
    }

    StmtP dropStatement() {
        std::size_t pos = at().pos;
        expectWord("DROP");
        auto s = make(Stmt::Drop, pos);
        // The object kind is the next word, with PROC becoming PROCEDURE. IF EXISTS is recorded in
        // `ifNotExists`.
        s->objectKind = word();
        if (s->objectKind == "PROC") s->objectKind = "PROCEDURE";
        if (isWord("IF") && isWord("EXISTS", 1)) {
            p_ += 2;
            s->ifNotExists = true;
        }
        s->name = objectName();
        if (s->objectKind == "INDEX" && acceptOp(".")) s->name = name();
        return s;
    }

    StmtP alterStatement() {
        std::size_t pos = at().pos;
        expectWord("ALTER");
        expectWord("TABLE");
        auto s = make(Stmt::AlterTable, pos);
        s->name = objectName();
        s->objectKind = word();
        if (s->objectKind == "ADD") {
            acceptWord("COLUMN");
            ColumnDef c;
            c.name = name();
            c.type = dataType();
            while (true) {
                if (acceptWord("NOT")) {
                    expectWord("NULL");
                    c.notNull = true;
                } else if (acceptWord("NULL")) {
                } else if (acceptWord("DEFAULT")) {
                    c.defaultExpr = expression();
                } else {
                    break;
                }
            }
            s->columns.push_back(std::move(c));
        } else if (s->objectKind == "DROP" || s->objectKind == "DELETE") {
            s->objectKind = "DROP";
            acceptWord("COLUMN");
            s->names.push_back(name());
        } else {
            error("ALTER TABLE " + s->objectKind + " is not supported", pos);
        }
        return s;
    }

    StmtP executeStatement() {
        std::size_t pos = at().pos;
        ++p_;
        auto s = make(Stmt::Execute, pos);
        // "@r = name ..." captures the return value's variable.
        if (at().kind == Tok::Var && isOp("=", 1)) {
            s->retVar = at().value;
            p_ += 2;
        }
        // EXECUTE IMMEDIATE expr or EXECUTE (expr) runs a text built at run time.
        if (isOp("(") || isWord("IMMEDIATE")) {
            // a text built at run time, run in the scope of the caller
            acceptWord("IMMEDIATE");
            s->expr = expression();
            return s;
        }
        s->namePos = at().pos;
        s->name = objectName();
        // Arguments run until endsStatement. `names` parallels `exprs`, with an empty name for a
        // positional argument. EXEC p 1, @b = 2 gives names {"", value of @b} and two exprs.
        if (!endsStatement()) {
            do {
                if (at().kind == Tok::Var && isOp("=", 1)) {
                    s->names.push_back(at().value);
                    p_ += 2;
                } else {
                    s->names.emplace_back();
                }
                s->exprs.push_back(expression());
                acceptWord("OUTPUT");
                acceptWord("OUT");
            } while (acceptOp(","));
        }
        return s;
    }

    // True at the end, at ";", or at a word that starts another statement. Any other operator does
    // not end it.
    bool endsStatement() const {
        const Token& t = at();
        if (t.kind == Tok::End) return true;
        if (t.kind == Tok::Op) return t.value == ";";
        if (t.kind == Tok::Ident) {
            static const std::set<std::string> stops = {"END", "ELSE", "ELSEIF", "BEGIN", "IF", "SELECT", "INSERT", "UPDATE", "DELETE",
                                                        "SET", "DECLARE", "EXECUTE", "EXEC", "CALL", "RETURN", "RAISERROR",
                                                        "MESSAGE", "PRINT", "WHILE", "OPEN", "FETCH", "CLOSE", "COMMIT", "ROLLBACK",
                                                        "CREATE", "DROP", "ALTER", "GO"};
            return stops.count(t.value) > 0;
        }
        return false;
    }

    StmtP callStatement() {
        std::size_t pos = at().pos;
        expectWord("CALL");
        auto s = make(Stmt::Execute, pos);
        s->namePos = at().pos;
        s->name = objectName();
        if (acceptOp("(")) {
            if (!isOp(")")) {
                do {
                    // "name => value" is a named argument whose name is upper-cased. Positional
                    // arguments get an empty name.
                    if (atName() && isOp("=", 1) && isOp(">", 2)) {
                        s->names.push_back(upper(name()));
                        p_ += 2;
                    } else {
                        s->names.emplace_back();
                    }
                    s->exprs.push_back(expression());
                } while (acceptOp(","));
            }
            expectOp(")");
        }
        return s;
    }

    StmtP raiserrorStatement() {
        std::size_t pos = at().pos;
        expectWord("RAISERROR");
        auto s = make(Stmt::Raiserror, pos);
        // The parentheses are optional. The first expression is the error number and the comma
        // after it is optional. The next expression goes in `expr`, and any after that are
        // appended to `exprs` after the number.
        bool parens = acceptOp("(");
        s->exprs.push_back(expression());  // error number
        acceptOp(",");
        if (!endsStatement() && !isOp(")")) {
            s->expr = expression();
            while (acceptOp(",")) s->exprs.push_back(expression());
        }
        if (parens) expectOp(")");
        return s;
    }

    // ------------------------------------------------------------ SELECT

    SelectP selectStatement() {
        // The query's cores are joined by `setOps`, which always holds one fewer entry than
        // `cores`. MINUS becomes EXCEPT, ALL is appended, and DISTINCT is dropped.
        auto sel = std::make_unique<Select>();
        sel->pos = at().pos;
        sel->cores.push_back(selectCore());
        while (isWord("UNION") || isWord("EXCEPT") || isWord("INTERSECT") || isWord("MINUS")) {
            std::string op = word();
            if (op == "MINUS") op = "EXCEPT";
            if (acceptWord("ALL")) op += " ALL";
            else acceptWord("DISTINCT");
            sel->setOps.push_back(op);
            sel->cores.push_back(selectCore());
        }
        if (isWord("ORDER") && isWord("BY", 1)) {
            p_ += 2;
            do {
                OrderItem o;
                // A bare number is structural unless an operator other than ",", ")" or ";"
                // follows it. ORDER BY 2 DESC gives position 2, while ORDER BY 2+1 is an
                // expression.
                if (at().kind == Tok::Number && !(at(1).kind == Tok::Op && at(1).value != "," && at(1).value != ")" && at(1).value != ";"))
                    o.expr = structuralExpr();
                else
                    o.expr = expression();
                if (acceptWord("DESC")) o.desc = true;
                else acceptWord("ASC");
                sel->orderBy.push_back(std::move(o));
            } while (acceptOp(","));
        }
        return sel;
    }

    SelectCore selectCore() {
        SelectCore c;
        c.pos = at().pos;
        if (acceptOp("(")) {
            // a parenthesised query in a set operation
            auto inner = selectStatement();
            expectOp(")");
            // Only a single core without ORDER BY can be unwrapped.
            if (inner->cores.size() == 1 && inner->orderBy.empty()) return std::move(inner->cores.front());
            error("Nested set operations in parentheses are not supported", c.pos);
        }
        expectWord("SELECT");
        if (acceptWord("DISTINCT")) c.distinct = true;
        else acceptWord("ALL");
        // TOP n [START AT m], both structural when they are numbers.
        if (acceptWord("TOP")) {
            c.top = structuralExpr();
            if (acceptWord("START")) {
                expectWord("AT");
                c.startAt = structuralExpr();
            }
        }
        // FIRST means TOP 1. The "1" is not a literal of the text, so it adds nothing to the key.
        if (acceptWord("FIRST")) {
            auto one = std::make_unique<Expr>();
            one->kind = Expr::Special;
            one->op = "1";
            c.top = std::move(one);
        }
        do {
            SelectItem item;
            // "@v = expr" assigns the item's value to @v.
            if (at().kind == Tok::Var && isOp("=", 1) && !isOp("=", 2)) {
                item.assignVar = at().value;
                p_ += 2;
            }
            // The three star forms are "*", "t.*" and "o.t.*". The last drops the owner and keeps
            // the table in `parts`.
            if (isOp("*")) {
                auto e = std::make_unique<Expr>();
                e->kind = Expr::Star;
                e->pos = at().pos;
                ++p_;
                item.expr = std::move(e);
            } else if (atName() && isOp(".", 1) && isOp("*", 2)) {
                auto e = std::make_unique<Expr>();
                e->kind = Expr::Star;
                e->pos = at().pos;
                e->parts.push_back(name());
                p_ += 2;
                item.expr = std::move(e);
            } else if (atName() && isOp(".", 1) && (at(2).kind == Tok::Ident || at(2).kind == Tok::Quoted) && isOp(".", 3) && isOp("*", 4)) {
                auto e = std::make_unique<Expr>();
                e->kind = Expr::Star;
                e->pos = at().pos;
                name();
                ++p_;
                e->parts.push_back(name());
                p_ += 2;
                item.expr = std::move(e);
            } else {
                item.expr = expression();
                if (acceptWord("AS")) {
                    // A string after AS gives the alias as the literal's text.
                    item.alias = at().kind == Tok::String ? std::string(lits_[static_cast<std::size_t>(toks_[p_++].slot)].text) : name();
                } else if ((at().kind == Tok::Ident && !reserved().count(at().value)) || at().kind == Tok::Quoted) {
                    item.alias = name();
                }
            }
            c.items.push_back(std::move(item));
        } while (acceptOp(","));
        // The clauses are read in a fixed order: INTO, FROM, WHERE, GROUP BY, HAVING.
        if (acceptWord("INTO")) {
            c.into.push_back(variableName());
            while (acceptOp(",")) c.into.push_back(variableName());
        }
        if (acceptWord("FROM")) c.from = fromClause();
        if (acceptWord("WHERE")) c.where = expression();
        if (isWord("GROUP") && isWord("BY", 1)) {
            p_ += 2;
            do c.groupBy.push_back(expression());
            while (acceptOp(","));
        }
        if (acceptWord("HAVING")) c.having = expression();
        return c;
    }

    // Joins build a left-deep tree, and a comma is a join type of its own. "a, b JOIN c" gives
    // Join(Join(a,b),c).
    FromP fromClause() {
        FromP left = tableRef();
        while (true) {
            std::string jt;
            std::size_t pos = at().pos;
            if (acceptOp(",")) {
                jt = ",";
            } else if (isWord("JOIN")) {
                ++p_;
                jt = "JOIN";
            } else if (isWord("INNER") && isWord("JOIN", 1)) {
                p_ += 2;
                jt = "JOIN";
            } else if ((isWord("LEFT") || isWord("RIGHT") || isWord("FULL"))) {
                std::string side = word();
                acceptWord("OUTER");
                expectWord("JOIN");
                jt = side + " JOIN";
            } else if (isWord("CROSS") && isWord("JOIN", 1)) {
                p_ += 2;
                jt = "CROSS JOIN";
            } else if (isWord("KEY") && isWord("JOIN", 1)) {
                p_ += 2;
                jt = "KEY JOIN";
            } else if (isWord("KEY") && isWord("LEFT", 1)) {
                p_ += 2;
                acceptWord("OUTER");
                expectWord("JOIN");
                jt = "KEY LEFT JOIN";
            } else if (isWord("NATURAL") && isWord("JOIN", 1)) {
                p_ += 2;
                jt = "NATURAL JOIN";
            } else {
                break;
            }
            auto j = std::make_unique<FromItem>();
            j->kind = FromItem::Join;
            j->pos = pos;
            j->joinType = jt;
            j->left = std::move(left);
            j->right = tableRef();
            // Only inner, LEFT, RIGHT and FULL joins take ON, and RIGHT and FULL require it. "a
            // JOIN b" without ON becomes a KEY JOIN.
            if ((jt == "JOIN" || jt == "LEFT JOIN" || jt == "RIGHT JOIN" || jt == "FULL JOIN") && acceptWord("ON")) j->on = expression();
            else if (jt == "RIGHT JOIN" || jt == "FULL JOIN") error(jt + " needs ON", pos);
            else if (jt == "JOIN" || jt == "LEFT JOIN") j->joinType = jt == "JOIN" ? "KEY JOIN" : "KEY LEFT JOIN";  // SA: JOIN without ON is a key join
            left = std::move(j);
        }
        return left;
    }

    FromP tableRef() {
        auto t = std::make_unique<FromItem>();
        t->pos = at().pos;
        // "(SELECT" makes a derived table. Otherwise the parentheses group joins and the inner
        // tree is returned without an alias.
        if (acceptOp("(")) {
            if (isWord("SELECT")) {
                t->kind = FromItem::Derived;
                t->select = selectStatement();
                expectOp(")");
            } else {
                auto inner = fromClause();
                expectOp(")");
                return inner;
            }
        } else {
            t->kind = FromItem::Table;
            t->name = objectName();
        }
        if (acceptWord("AS")) t->alias = name();
        else if ((at().kind == Tok::Ident && !reserved().count(at().value) && !isWord("WITH")) || at().kind == Tok::Quoted)
            t->alias = name();
        if (isWord("WITH") && isOp("(", 1)) {  // table hints: ignored
            p_ += 2;
            while (!isOp(")") && at().kind != Tok::End) ++p_;
            expectOp(")");
        }
        return t;
    }

    // ------------------------------------------------------------ expressions

    bool startsExpression() const {
        const Token& t = at();
        if (t.kind == Tok::End) return false;
        if (t.kind == Tok::Op) return t.value == "(" || t.value == "-" || t.value == "+" || t.value == "?" || t.value == ":";
        if (t.kind == Tok::Ident) {
            if (t.value == "NULL" || t.value == "CASE" || t.value == "NOT" || t.value == "EXISTS" || isOp("(", 1)) return true;
            return !endsStatement() && !reserved().count(t.value);
        }
        return true;
    }

    // Precedence from loosest to tightest: OR, AND, NOT, comparison, additive, multiplicative,
    // unary, primary.
    ExprP expression() { return orExpr(); }

    ExprP binary(std::string op, ExprP a, ExprP b, std::size_t pos) {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Binary;
        e->op = std::move(op);
        e->pos = pos;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    // Left-associative: a OR b OR c gives OR(OR(a,b),c).
    ExprP orExpr() {
        ExprP l = andExpr();
        while (isWord("OR")) {
            std::size_t pos = at().pos;
            ++p_;
            l = binary("OR", std::move(l), andExpr(), pos);
        }
        return l;
    }
    ExprP andExpr() {
        ExprP l = notExpr();
        while (isWord("AND")) {
            std::size_t pos = at().pos;
            ++p_;
            l = binary("AND", std::move(l), notExpr(), pos);
        }
        return l;
    }
    // NOT binds looser than comparisons: NOT a = b gives NOT(a = b).
    ExprP notExpr() {
        if (isWord("NOT")) {
            std::size_t pos = at().pos;
            ++p_;
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Unary;
            e->op = "NOT";
            e->pos = pos;
            e->args.push_back(notExpr());
            return e;
        }
        return comparison();
    }
    ExprP comparison() {
        std::size_t pos = at().pos;
        if (isWord("EXISTS")) {
            ++p_;
            expectOp("(");
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Exists;
            e->pos = pos;
            e->select = selectStatement();
            expectOp(")");
            return e;
        }
        // The loop lets postfix forms chain onto the left operand.
        ExprP l = additive();
        while (true) {
            pos = at().pos;
            const Token& t = at();
            if (t.kind == Tok::Op && (t.value == "=" || t.value == "<>" || t.value == "!=" || t.value == "<" ||
                                      t.value == ">" || t.value == "<=" || t.value == ">=" || t.value == "!<" || t.value == "!>")) {
                // != becomes <>, !< becomes >=, and !> becomes <=.
                std::string op = t.value == "!=" ? "<>" : t.value == "!<" ? ">=" : t.value == "!>" ? "<=" : t.value;
                ++p_;
                if (isWord("ANY") || isWord("SOME") || isWord("ALL")) error("Quantified comparisons are not supported", at().pos);
                l = binary(op, std::move(l), additive(), pos);
                continue;
            }
            bool neg = false;
            // NOT is consumed here only before IN, LIKE or BETWEEN, and negates that form.
            if (isWord("NOT") && (isWord("IN", 1) || isWord("LIKE", 1) || isWord("BETWEEN", 1))) {
                neg = true;
                ++p_;
            }
            if (acceptWord("IS")) {
                auto e = std::make_unique<Expr>();
                e->kind = Expr::IsNull;
                e->pos = pos;
                e->negated = acceptWord("NOT");
                expectWord("NULL");
                e->args.push_back(std::move(l));
                l = std::move(e);
                continue;
            }
            // args[0] is the tested value, and list items follow it.
            if (acceptWord("IN")) {
                auto e = std::make_unique<Expr>();
                e->pos = pos;
                e->negated = neg;
                e->args.push_back(std::move(l));
                expectOp("(");
                if (isWord("SELECT")) {
                    e->kind = Expr::InSelect;
                    e->select = selectStatement();
                } else {
                    e->kind = Expr::InList;
                    do e->args.push_back(expression());
                    while (acceptOp(","));
                }
                expectOp(")");
                l = std::move(e);
                continue;
            }
            if (acceptWord("LIKE")) {
                auto e = std::make_unique<Expr>();
                e->kind = Expr::Like;
                e->pos = pos;
                e->negated = neg;
                e->args.push_back(std::move(l));
                e->args.push_back(additive());
                // The ESCAPE character, when given, is a third argument.
                if (acceptWord("ESCAPE")) e->args.push_back(additive());
                l = std::move(e);
                continue;
            }
            if (acceptWord("BETWEEN")) {
                auto e = std::make_unique<Expr>();
                e->kind = Expr::Between;
                e->pos = pos;
                e->negated = neg;
                e->args.push_back(std::move(l));
                // The bounds are additive, so the AND between them is not read as a logical AND.
                e->args.push_back(additive());
                expectWord("AND");
                e->args.push_back(additive());
                l = std::move(e);
                continue;
            }
            break;
        }
        return l;
    }
    ExprP additive() {
        ExprP l = multiplicative();
        // Concatenation and the bitwise operators share a level with + and -.
        while (isOp("+") || isOp("-") || isOp("||") || isOp("&") || isOp("|") || isOp("^")) {
            std::size_t pos = at().pos;
            std::string op = toks_[p_++].value;
            l = binary(op, std::move(l), multiplicative(), pos);
        }
        return l;
    }
    ExprP multiplicative() {
        ExprP l = unary();
        while (isOp("*") || isOp("/") || isOp("%")) {
            std::size_t pos = at().pos;
            std::string op = toks_[p_++].value;
            l = binary(op, std::move(l), unary(), pos);
        }
        return l;
    }
    ExprP unary() {
        if (isOp("-") || isOp("+") || isOp("~")) {
            std::size_t pos = at().pos;
            std::string op = toks_[p_++].value;
            ExprP inner = unary();
            // Unary plus is dropped, while "-" and "~" wrap the operand.
            if (op == "+") return inner;
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Unary;
            e->op = op;
            e->pos = pos;
            e->args.push_back(std::move(inner));
            return e;
        }
        return primary();
    }

    ExprP primary() {
        const Token& t = at();
        auto e = std::make_unique<Expr>();
        e->pos = t.pos;
        switch (t.kind) {
            case Tok::String:
            case Tok::Number:
                e->kind = Expr::Lit;
                e->slot = t.slot;
                e->isString = t.kind == Tok::String;
                // "D" when the number's text holds ".", "e" or "E", otherwise "I". "1.5" and "1e3"
                // give D; "42" gives I.
                e->op = t.kind == Tok::Number && t.text.find_first_of(".eE") != std::string_view::npos ? "D" : "I";
                ++p_;
                return e;
            case Tok::Var:
                e->kind = Expr::Var;
                e->op = t.value;
                ++p_;
                return e;
            case Tok::Op:
                if (t.value == "(") {
                    ++p_;
                    if (isWord("SELECT")) {
                        e->kind = Expr::Subquery;
                        e->select = selectStatement();
                        expectOp(")");
                        return e;
                    }
                    ExprP inner = expression();
                    expectOp(")");
                    return inner;
                }
                // Each "?" takes the next running index.
                if (t.value == "?") {
                    ++p_;
                    e->kind = Expr::Param;
                    e->paramIndex = nextParam_++;
                    return e;
                }
                // ":name" is a named parameter, upper-cased.
                if (t.value == ":" && (at(1).kind == Tok::Ident || at(1).kind == Tok::Quoted)) {
                    ++p_;
                    e->kind = Expr::Param;
                    e->op = upper(name());
                    return e;
                }
                // syntax() does not return, so control never falls into the name cases.
                syntax();
            case Tok::Ident:
            case Tok::Quoted:
                break;
            default:
                syntax();
        }
        if (t.kind == Tok::Ident) {
            const std::string& w = t.value;
            if (w == "NULL") {
                ++p_;
                e->kind = Expr::Null;
                e->slot = t.slot;  // a literal where it may be a value slot
                return e;
            }
            if (w == "CASE") return caseExpr();
            // The expression IF stores args {cond, then[, else]}. It ends with ENDIF or END IF.
            if (w == "IF") {  // IF c THEN a [ELSE b] ENDIF inside an expression
                ++p_;
                e->kind = Expr::Case;
                e->args.push_back(expression());
                expectWord("THEN");
                e->args.push_back(expression());
                if (acceptWord("ELSE")) {
                    e->caseHasElse = true;
                    e->args.push_back(expression());
                }
                if (!acceptWord("ENDIF")) {
                    expectWord("END");
                    expectWord("IF");
                }
                return e;
            }
            if ((w == "CAST") && isOp("(", 1)) {
                p_ += 2;
                e->kind = Expr::Cast;
                e->args.push_back(expression());
                expectWord("AS");
                e->type = dataType();
                expectOp(")");
                return e;
            }
            // CONVERT(type, value[, style]) is a Cast whose optional third part becomes a second
            // argument.
            if (w == "CONVERT" && isOp("(", 1)) {
                p_ += 2;
                e->kind = Expr::Cast;
                e->type = dataType();
                expectOp(",");
                e->args.push_back(expression());
                if (acceptOp(",")) e->args.push_back(expression());
                expectOp(")");
                return e;
            }
            if (w == "CURRENT" && (isWord("DATE", 1) || isWord("TIMESTAMP", 1) || isWord("TIME", 1) || isWord("USER", 1))) {
                ++p_;
                e->kind = Expr::Special;
                e->op = "CURRENT " + word();
                return e;
            }
            // TRUE or FALSE followed by "(" or "." is parsed as a name.
            if ((w == "TRUE" || w == "FALSE") && !isOp("(", 1) && !isOp(".", 1)) {
                ++p_;
                e->kind = Expr::Special;
                e->op = w;
                return e;
            }
            if (w == "SQLCODE" || w == "SQLSTATE") {
                ++p_;
                e->kind = Expr::Var;
                e->op = w;
                return e;
            }
        }
        // name: column, [owner.]function(...), table.column, owner.table.column
        std::vector<std::string> parts;
        std::vector<bool> quoted;
        // `quoted` tracks whether each part was quoted.
        quoted.push_back(t.kind == Tok::Quoted);
        parts.push_back(name());
        while (isOp(".") && (at(1).kind == Tok::Ident || at(1).kind == Tok::Quoted)) {
            ++p_;
            quoted.push_back(at().kind == Tok::Quoted);
            parts.push_back(name());
        }
        // "(" after an unquoted last part makes a call. A quoted name before "(" stays a column.
        if (isOp("(") && !quoted.back()) {
            ++p_;
            e->kind = Expr::Func;
            e->op = upper(parts.back());
            if (parts.size() > 1) e->parts.push_back(upper(parts.front()));  // owner given: a user function
            // "f(*)" sets `star` and takes no arguments.
            if (isOp("*")) {
                ++p_;
                e->star = true;
            } else if (!isOp(")")) {
                if (acceptWord("DISTINCT")) e->distinct = true;
                else acceptWord("ALL");
                do e->args.push_back(expression());
                while (acceptOp(","));
                if (isWord("ORDER") && isWord("BY", 1)) {  // LIST(x ORDER BY y): the order is not kept
                    p_ += 2;
                    expression();
                    if (isWord("ASC") || isWord("DESC")) ++p_;
                }
            }
            expectOp(")");
            // An OVER after the call is rejected.
            if (isWord("OVER")) error("Window functions are not supported", at().pos);
            return e;
        }
        e->kind = Expr::Column;
        e->parts = std::move(parts);
        return e;
    }

    // args are laid out as [operand], then WHEN/THEN pairs, then [else]. CASE x WHEN 1 THEN 'a'
    // ELSE 'b' END gives {x, 1, 'a', 'b'} with both flags set.
    ExprP caseExpr() {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Case;
        e->pos = at().pos;
        expectWord("CASE");
        if (!isWord("WHEN")) {
            e->caseHasOperand = true;
            e->args.push_back(expression());
        }
        while (acceptWord("WHEN")) {
            e->args.push_back(expression());
            expectWord("THEN");
            e->args.push_back(expression());
        }
        if (acceptWord("ELSE")) {
            e->caseHasElse = true;
            e->args.push_back(expression());
        }
        expectWord("END");
        acceptWord("CASE");
        return e;
    }

    // The index of the next "?", seeded by the constructor that takes a start token.
    int nextParam_ = 0;

public:
    // parseStatement sorts this list and checks it with binary_search.
    std::vector<int> slots_;  // literals that became value slots
    std::vector<int> structural_;  // literals whose value shaped the parse (type sizes, TOP n...)
    // Parallel to `structural_`: the text of each number.
    std::vector<std::string> structuralValues_;
};

}  // namespace

namespace {

// Where token i's part of the shape ends.
std::size_t shapeEnd(const Lexed& lexed, std::size_t i) {
    return i + 1 < lexed.marks.size() ? lexed.marks[i + 1].shape : lexed.shape.size();
}

// Empty past the last mark, so `is` comparisons fail there.
std::string_view tokenShape(const Lexed& lexed, std::size_t i) {
    if (i >= lexed.marks.size()) return {};
    return std::string_view(lexed.shape).substr(lexed.marks[i].shape, shapeEnd(lexed, i) - lexed.marks[i].shape);
}

// Gives the statement and those inside it their shapeKey, bases and count of "?" (`lexed` with tokens).
void nameStatements(ParsedStatement& p, const Lexed& lexed) {
    const std::vector<Token>& toks = lexed.tokens;
    const std::vector<Mark>& marks = lexed.marks;
    // Index of the first token whose byte position is at or after `pos`; tokens are ordered by
    // position.
    const auto tokenAt = [&](std::size_t pos) {
        return static_cast<std::size_t>(
            std::lower_bound(toks.begin(), toks.end(), pos, [](const Token& t, std::size_t q) { return t.pos < q; }) -
            toks.begin());
    };
    std::function<void(Stmt&)> walk = [&](Stmt& s) {
        // `a` is the statement's first token. `b` is the first token after it, clamped to the last
        // token.
        const std::size_t a = tokenAt(s.pos), b = std::min(tokenAt(s.end), toks.size() - 1);
        if (a < b) {
            // The shape bytes of tokens a up to b.
            s.shapeKey.assign(lexed.shape, toks[a].shape, toks[b].shape - toks[a].shape);
            // The marks count literals cumulatively, so a larger count at `b` means the statement
            // holds literals. `last` is the index of its final one.
            const bool literals = marks[b].literal > marks[a].literal;
            s.literalBase = literals ? static_cast<int>(marks[a].literal) : 0;
            const int last = static_cast<int>(marks[b].literal) - 1;
            s.nativeBase = static_cast<int>(marks[a].native);
            s.nativeCount = static_cast<int>(marks[b].native - marks[a].native);
            // the literals of its own that shaped its parse, with their values or kinds
            const int base = static_cast<int>(p.at.literal);
            for (std::size_t k = 0; literals && k < p.structuralSlots.size(); ++k)
                if (base + p.structuralSlots[k] >= s.literalBase && base + p.structuralSlots[k] <= last)
                    (s.shapeKey += '\x02') += p.structuralValues[k];
            for (std::size_t k = 0; literals && k < p.kindSlots.size(); ++k)
                if (base + p.kindSlots[k] >= s.literalBase && base + p.kindSlots[k] <= last)
                    (s.shapeKey += '\x04') += p.kindValues[k];
        }
        // Recurses only into body and elseBody.
        for (const StmtP& c : s.body) walk(*c);
        for (const StmtP& c : s.elseBody) walk(*c);
    };
    walk(*p.stmt);
}

}  // namespace

// Parses the statement at token `at`, or only the IF head when `head` is set, and builds the key
// that parsesAt checks.
std::shared_ptr<ParsedStatement> parseStatement(std::string_view sql, const Lexed& lexed, std::size_t at, bool head) {
    const std::vector<Mark>& marks = lexed.marks;
    Parser parser(sql, lexed, at);
    auto p = std::make_shared<ParsedStatement>();
    p->stmt = head ? parser.ifHead() : parser.statement();
    p->head = head;
    // `end` is the first token after the statement. `last` is the farthest token looked at, at
    // least end-1. If the parse peeked at a following ";", the key covers it, and reuse needs the
    // same follower.
    const std::size_t end = parser.position(), last = std::max(parser.peeked(), end - 1), textEnd = marks.size() - 1;
    p->tokens = static_cast<std::uint32_t>(end - at);
    p->keyTokens = static_cast<std::uint32_t>(last - at + 1);
    // At the end of the text at() keeps returning the final token, so a match must sit at the end
    // just as this parse did.
    p->keyAtEnd = last == textEnd;
    p->key.assign(lexed.shape, marks[at].shape, shapeEnd(lexed, last) - marks[at].shape);
    p->at = marks[at];
    const int base = static_cast<int>(marks[at].literal);
    for (std::size_t k = 0; k < parser.structural_.size(); ++k) {
        // Relative to the statement's first literal: with base 5, slot 7 becomes 2.
        p->structuralSlots.push_back(parser.structural_[k] - base);
        p->structuralValues.push_back(std::move(parser.structuralValues_[k]));
    }
    // A literal shaped as a value slot that the parse found elsewhere (or only looked at): its kind
    // shaped the parse.
    std::sort(parser.slots_.begin(), parser.slots_.end());
    // Covers only the literals among the tokens the parse looked at.
    const std::size_t to = last < textEnd ? marks[last + 1].literal : lexed.literals.size();
    for (std::size_t k = marks[at].literal; k < to; ++k) {
        const int slot = static_cast<int>(k);
        // A kindless literal that did not become a value slot steered the parse by its kind, so
        // its kind character joins the key.
        if (lexed.literals[k].anyKind && !std::binary_search(parser.slots_.begin(), parser.slots_.end(), slot)) {
            p->kindSlots.push_back(slot - base);
            p->kindValues += literalKind(lexed.literals[k]);
        }
    }
    nameStatements(*p, lexed);
    // the syntax tree: about a node per token; the shapes of the statements in it, about its own again
    p->bytes = sizeof(ParsedStatement) + p->key.size() + 4 * (marks[end].shape - marks[at].shape) + (end - at) * sizeof(Expr);
    return p;
}

// A stored parse fits if its key window fits the text, ends at the end exactly as before, has
// equal shape bytes, and has the same structural texts and literal kinds. SELECT TOP 5 does not
// match SELECT TOP 6.
bool parsesAt(const ParsedStatement& p, const Lexed& lexed, std::size_t at) {
    const std::vector<Mark>& marks = lexed.marks;
    const std::size_t textEnd = marks.size() - 1, last = at + p.keyTokens - 1;
    if (last > textEnd || (last == textEnd) != p.keyAtEnd) return false;
    const std::size_t from = marks[at].shape;
    if (std::string_view(lexed.shape).substr(from, shapeEnd(lexed, last) - from) != p.key) return false;
    const std::size_t base = marks[at].literal;
    for (std::size_t k = 0; k < p.structuralSlots.size(); ++k)
        if (lexed.literals[base + static_cast<std::size_t>(p.structuralSlots[k])].text != p.structuralValues[k]) return false;
    for (std::size_t k = 0; k < p.kindSlots.size(); ++k)
        if (literalKind(lexed.literals[base + static_cast<std::size_t>(p.kindSlots[k])]) != p.kindValues[k]) return false;
    return true;
}

std::shared_ptr<Program> assemble(std::string_view sql, const Lexed& lexed, const FindStatement& find, const KeepStatement& keep) {
    auto program = std::make_shared<Program>();
    const std::vector<Mark>& marks = lexed.marks;
    const std::size_t textEnd = marks.size() - 1;
    // A lexing with tokens is made once, on the first miss, if the given one has none.
    const Lexed* full = lexed.tokens.empty() ? nullptr : &lexed;
    Lexed withTokens;
    const auto parsed = [&](std::size_t i, bool head) {
        std::shared_ptr<ParsedStatement> p = find ? find(lexed, i, head) : nullptr;
        if (!p) {
            if (!full) {
                lex(sql, true, withTokens);
                full = &withTokens;
            }
            p = parseStatement(sql, *full, i, head);
            // Counts fresh parses, so a text served wholly by `find` leaves `parsed` at 0.
            ++program->parsed;
            if (keep) keep(*full, i, p);
        }
        return p;
    };
    // The shifts map the parse's origin onto this position. Stored at literal 3 and placed at
    // literal 10, `literalShift` is 7.
    const auto place = [&](std::shared_ptr<ParsedStatement> p, std::size_t i, Placed::Kind kind) {
        Placed placed;
        placed.kind = kind;
        placed.stmt = p->stmt.get();
        placed.literalShift = static_cast<int>(marks[i].literal) - static_cast<int>(p->at.literal);
        placed.nativeShift = static_cast<int>(marks[i].native) - static_cast<int>(p->at.native);
        placed.posShift = static_cast<std::ptrdiff_t>(marks[i].pos) - static_cast<std::ptrdiff_t>(p->at.pos);
        placed.parsed = std::move(p);
        return placed;
    };
    const auto is = [&](std::size_t i, std::string_view token) { return tokenShape(lexed, i) == token; };
    const auto blockAt = [&](std::size_t i) {
        // BEGIN followed by TRAN, TRANSACTION or ":" is left to the parser.
        return is(i, "\x03" "BEGIN") && !is(i + 1, "\x03" "TRAN") && !is(i + 1, "\x03" "TRANSACTION") && !is(i + 1, "\x05:");
    };
    // The statement at token i, i moved past it. A block is its statements; an IF that governs a block
    // is its head and its branches: a batch of a new layout of known statements parses nothing.
    std::function<Placed(std::size_t&)> statementAt = [&](std::size_t& i) {
        // Each statement of the block is looked up on its own. Text that ends before END is an
        // error, and the ++i after the loop consumes END.
        if (blockAt(i)) {
            Placed block;
            block.kind = Placed::Block;
            ++i;
            while (true) {
                while (is(i, "\x05;")) ++i;
                if (i >= textEnd) throw DbError("Syntax error: unexpected end of text (" + positionText(sql, marks[textEnd].pos) + ")");
                if (is(i, "\x03" "END")) break;
                block.body.push_back(statementAt(i));
            }
            ++i;
            return block;
        }
        // Only an IF governing a block is split into head and branches. Otherwise the whole IF is
        // parsed as one statement.
        if (is(i, "\x03" "IF")) {
            auto head = parsed(i, true);
            if (blockAt(i + head->tokens)) {
                Placed branches = place(std::move(head), i, Placed::If);
                i += branches.parsed->tokens;
                branches.body.push_back(statementAt(i));
                std::size_t k = i;
                while (is(k, "\x05;") && is(k + 1, "\x03" "ELSE")) ++k;
                if (is(k, "\x03" "ELSE")) {
                    i = k + 1;
                    branches.elseBody.push_back(statementAt(i));
                }
                return branches;
            }
        }
        Placed placed = place(parsed(i, false), i, Placed::Statement);
        i += placed.parsed->tokens;
        return placed;
    };
    std::size_t i = 0;
    while (true) {
        while (is(i, "\x05;")) ++i;
        if (i >= textEnd) break;
        program->statements.push_back(statementAt(i));
    }
    return program;
}

// Parses without looking anything up or keeping anything.
std::shared_ptr<Program> parseProgram(std::string_view sql, const Lexed& lexed) { return assemble(sql, lexed, nullptr, nullptr); }

std::shared_ptr<Routine> parseRoutine(const std::string& source) {
    // The text sits behind a shared_ptr while it is parsed.
    auto text = std::make_shared<std::string>(source);
    auto lexed = lex(*text);
    Parser parser(*text, lexed);
    auto r = parser.parseRoutineText();
    // the routine keeps the text its literals point into
    r->source = std::move(*text);
    // Lexed again over `r->source`, the string the routine now owns.
    r->lexed = lex(r->source, false);
    return r;
}

}  // namespace talvex::db::embedded
