/*
 * Tests SqlText, which keeps SQL as a list of lines and a list of the :NAME parameters found
 * outside quoted literals, with each one's line, offset and length. Most tests check that a list
 * built by appending lines gives what a parse of the whole text gives, and that values pass to a
 * rebuilt list by name, case-insensitively, the first occurrence's value winning. With ParamCheck
 * off, edits leave the list as it was and Positions() is null until a later parse. Param is tested
 * alone for how its setters read back as text, numbers and database values. The last test runs
 * random edit sequences against a second SqlText that is handed the same lines after every step.
 */
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "platform/db/SqlText.h"

using talvex::db::EParamNotFound;
using talvex::db::ParamType;
using talvex::db::SqlText;

namespace {
// Joins the names in list order with commas; an empty list gives "", which the cases use for texts
// with no parameter.
std::string names(const SqlText& q) {
    std::string out;
    for (std::size_t i = 0; i < q.ParamCount(); ++i) out += (i ? "," : "") + q.Params(i).Name();
    return out;
}
}  // namespace

// Single and double quotes hide colons, a doubled quote stays inside its literal ('it''s :X'),
// "::" is not a mark, and a colon followed by a space or the end of the text gives no parameter. A
// repeated name gets one entry per occurrence, and ')' ends a name.
TEST(SqlText, ParsesParametersOutsideLiterals) {
    const std::pair<const char*, const char*> cases[] = {
        {"WHERE A = :EMPRESA AND B = :codigo", "EMPRESA,codigo"},
        {"WHERE A = :CODIGO_CIDADE AND B=:CODIGO)", "CODIGO_CIDADE,CODIGO"},
        {"SET D = ':COR' , E = \"x:Y\"", ""},
        {"SET D = 'it''s :X' , E = :Y", "Y"},
        {"SELECT a::int, b : c, ':' || :Z1", "Z1"},
        {"VALUES(:A,:B,:A)", "A,B,A"},
        {"x = 'a:b'||:C||'c:d'", "C"},
        {"x = :", ""},
    };
    for (auto [text, expected] : cases) {
        SqlText q;
        q.Add(text);
        EXPECT_EQ(names(q), expected) << text;
    }
}

// Plain text is read in blocks: every mark found wherever it falls in a block, and at a line's end.
TEST(SqlText, ParametersFoundAtEveryOffset) {
    // Holds every kind of mark: a name, quoted colons of both kinds, "::", a name with a digit and
    // underscore, and a lone colon.
    const std::string tail = ":ABC = 'q:z' || \"w:v\" || a::b, :D_1 + : ";
    // pad runs the tail through offsets 0 to 40 while the trailing spaces shrink to match, so
    // every line is the same length and :E always sits at its end.
    for (std::size_t pad = 0; pad <= 40; ++pad) {
        const std::string line = std::string(pad, 'x') + tail + std::string(40 - pad, ' ') + ":E";
        SqlText q;
        q.Add(line);
        ASSERT_EQ(names(q), "ABC,D_1,E") << pad;
        const auto& pos = *q.Positions();
        EXPECT_EQ(pos[0].offset, pad);
        EXPECT_EQ(pos[1].offset, line.find(":D_1"));
        EXPECT_EQ(pos[2].offset, line.size() - 2);
        EXPECT_EQ(pos[2].length, 2u);
    }
}

TEST(SqlText, LiteralSpanningLinesHidesItsColons) {
    SqlText q;
    q.Add("SET D = 'first line");
    // The quote opened on the line before is still open here, so :NOTAPARAM is text; the quote
    // after "second" closes it.
    q.Add(":NOTAPARAM second'");
    q.Add("WHERE X = :X");
    EXPECT_EQ(names(q), "X");
    auto pos = q.Positions();
    ASSERT_TRUE(pos);
    EXPECT_EQ((*pos)[0].line, 2u);
    EXPECT_EQ((*pos)[0].offset, 10u);
    EXPECT_EQ((*pos)[0].length, 2u);
}

TEST(SqlText, NewListTakesValuesByNameAndCaseInsensitive) {
    SqlText q;
    q.Add("WHERE A = :Empresa");
    q.ParamByName("EMPRESA").setAsString("001");
    // The new list is Empresa, EMPRESA, codigo; the value set on Empresa reaches EMPRESA by name,
    // and codigo, never set, stays Unknown.
    q.Add("AND B = :EMPRESA AND C = :codigo");
    ASSERT_EQ(q.ParamCount(), 3u);
    EXPECT_EQ(q.Params(1).AsString(), "001");
    EXPECT_EQ(q.Params(1).Name(), "EMPRESA");
    EXPECT_EQ(q.Params(2).DataType(), ParamType::Unknown);

    q.setLine(0, "WHERE Z = :CODIGO");  // full parse: the value of EMPRESA survives by name
    EXPECT_EQ(names(q), "CODIGO,EMPRESA,codigo");
    EXPECT_EQ(q.ParamByName("empresa").AsString(), "001");

    q.Clear();  // an empty text drops the values with the list
    q.Add(":EMPRESA");
    EXPECT_EQ(q.Params(0).DataType(), ParamType::Unknown);
}

TEST(SqlText, AppendingGivesTheSameListAsAFullParse) {
    SqlText inc;
    inc.Add("A = :X AND B = :X");
    inc.Params(0).setAsInteger(1);
    // Both X entries end as 1: each name takes the value its first occurrence held, and the
    // appended x matches X case-insensitively.
    inc.Params(1).setAsInteger(2);  // the second one is overwritten by the next parse
    inc.Add("C = :x");
    SqlText full;
    full.Add("A = :X AND B = :X");
    full.Params(0).setAsInteger(1);
    full.Params(1).setAsInteger(2);
    full.setText(full.Text() + "C = :x");
    ASSERT_EQ(names(inc), names(full));
    for (std::size_t i = 0; i < inc.ParamCount(); ++i) EXPECT_EQ(inc.Params(i).AsInteger(), 1) << i;
    for (std::size_t i = 0; i < full.ParamCount(); ++i) EXPECT_EQ(full.Params(i).AsInteger(), 1) << i;
}

// The same after a whole-text parse, and with more names than the index first had room for.
TEST(SqlText, AppendingAfterAWholeParseKeepsTheFirstValueOfEachName) {
    SqlText q;
    q.setText("A = :X AND B = :x");
    q.Params(0).setAsInteger(1);
    q.Params(1).setAsInteger(2);
    std::string many;
    for (int i = 0; i < 40; ++i) many += " :P" + std::to_string(i);
    // Forty names P0 to P39 plus X make 43 entries; P39 lands at index 41 and the final X at 42.
    q.Add(many + " :X");
    ASSERT_EQ(q.ParamCount(), 43u);
    for (std::size_t i : {0u, 1u, 42u}) EXPECT_EQ(q.Params(i).AsInteger(), 1) << i;
    q.ParamByName("p39").setAsInteger(39);
    EXPECT_EQ(q.Params(41).AsInteger(), 39);
    EXPECT_EQ(q.FindParam("P40"), nullptr);
}

TEST(SqlText, ParamCheckOffLeavesTheListAsItIs) {
    SqlText q;
    q.Add("WHERE A = :A");
    q.ParamByName("A").setAsInteger(5);
    // Off: Add leaves the list as it was and Positions() null, so :LITERAL is not listed yet.
    q.setParamCheck(false);
    q.Add("AND B = :LITERAL");
    EXPECT_EQ(names(q), "A");
    EXPECT_FALSE(q.Positions());
    q.setParamCheck(true);
    q.Add("AND C = :C");  // the next change parses the whole text
    // Turning the check on does not parse by itself; the next Add does, over the whole text, and A
    // keeps its 5 by name.
    EXPECT_EQ(names(q), "A,LITERAL,C");
    EXPECT_EQ(q.ParamByName("a").AsInteger(), 5);
    EXPECT_TRUE(q.Positions());
}

// Lines appended with ParamCheck off and then parsed give what a parse of the whole text gives:
// the list, the positions, the values by name (a repeated name's own value replaced by its first),
// and a literal left open before the appended lines.
TEST(SqlText, RefreshAfterAppendingEqualsAFullParse) {
    // Starting texts: a repeated name, a literal left open at the last line, and no text at all.
    const std::vector<std::vector<std::string>> before = {{"A = :X AND B = :X"}, {"A = :X", "B = 'open"}, {}};
    for (bool otherChange : {false, true})
        for (const auto& first : before) {
            SqlText inc;
            for (const auto& l : first) inc.Add(l);
            // Values i + 1 give the second X a 2 that a whole parse would replace with the first
            // X's 1.
            for (std::size_t i = 0; i < inc.ParamCount(); ++i) inc.Params(i).setAsInteger(static_cast<long long>(i + 1));
            inc.setParamCheck(false);
            inc.Add("C = :Y' AND D = :x");
            // A change to an earlier line while the check is off, so the later refresh cannot rely
            // on appended lines alone.
            if (otherChange && inc.Count() > 1) inc.setLine(0, "A = :Y");
            inc.Add("E = ':Z' AND F = :Z");
            SqlText full;
            full.setLines(inc.Lines());
            for (std::size_t i = 0; i < full.ParamCount(); ++i)
                if (talvex::db::SameName(full.Params(i).Name(), "X")) full.Params(i).setAsInteger(1);
            inc.RefreshParams();
            ASSERT_EQ(names(inc), names(full)) << inc.Text();
            const auto* incPos = inc.Positions();
            const auto* fullPos = full.Positions();
            ASSERT_TRUE(incPos && fullPos);
            for (std::size_t i = 0; i < inc.ParamCount(); ++i) {
                EXPECT_EQ(incPos->at(i).line, fullPos->at(i).line) << i;
                EXPECT_EQ(incPos->at(i).offset, fullPos->at(i).offset) << i;
                EXPECT_EQ(inc.Params(i).AsInteger(), full.Params(i).AsInteger()) << inc.Text() << i;
                EXPECT_EQ(inc.Params(i).DataType(), full.Params(i).DataType()) << inc.Text() << i;
            }
        }
}

TEST(SqlText, TextLinesAndErrors) {
    SqlText q;
    // Lines break at both "\r\n" and "\n", and a final break makes no empty fourth line; Text()
    // joins them all with "\r\n", one after the last line too.
    q.setText("SELECT 1\r\nFROM T\nWHERE X = :X\r\n");
    EXPECT_EQ(q.Count(), 3u);
    EXPECT_EQ(q[1], "FROM T");
    EXPECT_EQ(q.Text(), "SELECT 1\r\nFROM T\r\nWHERE X = :X\r\n");
    q.Delete(2);
    EXPECT_EQ(q.ParamCount(), 0u);
    try {
        q.ParamByName("NOPE");
        FAIL();
    } catch (const EParamNotFound& e) {
        EXPECT_STREQ(e.what(), "Parâmetro 'NOPE' não encontrado");
    }
}

TEST(SqlText, ParamValuesReadBack) {
    talvex::db::Param p("P");
    p.setAsFloat(12.5);
    // AsString writes numbers with a comma as the decimal separator.
    EXPECT_EQ(p.AsString(), "12,5");
    p.setAsCurrency(1.23456);
    // Currency is read back at four decimals: 1.23456 gives 1,2346 and -2.00005 gives -2,0001.
    EXPECT_EQ(p.AsString(), "1,2346");
    p.setAsCurrency(-2.00005);
    EXPECT_EQ(p.AsString(), "-2,0001");
    p.setAsInteger(-42);
    EXPECT_EQ(p.AsString(), "-42");
    p.setAsString("7");
    EXPECT_EQ(p.AsInteger(), 7);
    p.Clear();
    EXPECT_TRUE(p.IsNull());
    // Clear makes the parameter null but keeps the String type of the last setter, reading back as
    // "".
    EXPECT_EQ(p.DataType(), ParamType::String);
    EXPECT_EQ(p.AsString(), "");
}

// A parameter holding a database value reads as a field holding it would.
TEST(SqlText, VariantParamReadsAsAField) {
    using talvex::db::Decimal;
    using talvex::db::Timestamp;
    using talvex::db::Value;
    // Each case holds a value, the text a field would show for it, and the number its float,
    // date-time and integer readings must give; strings skip the numeric checks.
    const struct {
        Value value;
        std::string text;
        double number;
    } cases[] = {
        {Value("D'Ávila: loja"), "D'Ávila: loja", 0},
        {Value(std::int64_t{-42}), "-42", -42},
        {Value(Decimal{"12.50", 2}), "12,5", 12.5},
        {Value(0.25), "0,25", 0.25},
        {Value(talvex::db::Date{2024, 3, 5}), "05/03/2024", talvex::rtl::EncodeDate(2024, 3, 5)},
        {Value(Timestamp{{2024, 3, 5}, {14, 7, 9, 0}}), "05/03/2024 14:07:09",
         talvex::rtl::EncodeDate(2024, 3, 5) + talvex::rtl::EncodeTime(14, 7, 9, 0)},
        {Value(true), "True", 1},
    };
    for (const auto& c : cases) {
        talvex::db::Param p("P");
        p.setValue(c.value);
        EXPECT_EQ(p.DataType(), ParamType::Variant);
        EXPECT_FALSE(p.IsNull());
        EXPECT_EQ(p.AsValue(), c.value);
        EXPECT_EQ(p.AsString(), c.text);
        if (c.value.is<std::string>()) continue;
        EXPECT_DOUBLE_EQ(p.AsFloat(), c.number) << c.text;
        EXPECT_DOUBLE_EQ(p.AsDateTime(), c.number) << c.text;
        EXPECT_EQ(p.AsInteger(), static_cast<long long>(c.number)) << c.text;
        // The boolean comes from the truncated integer, so 0,25 reads as 0 and then false.
        EXPECT_EQ(p.AsBoolean(), static_cast<long long>(c.number) != 0) << c.text;  // as a field: 0,25 is false
    }
}

TEST(SqlText, NullIsAValueNeverSetIsNone) {
    SqlText q;
    q.Add("A = :A AND B = :B AND C = :C");
    q.ParamByName("A").setNull();
    q.ParamByName("C").setValue(talvex::db::Value(7));
    q.ParamByName("C").Clear();
    q.Add("AND D = :a");  // the values go over to the new list by name
    for (const char* name : {"A", "C"}) {
        // setNull and a Clear after setValue both leave a null Variant, and those values pass to
        // the new list by name.
        EXPECT_EQ(q.ParamByName(name).DataType(), ParamType::Variant) << name;
        EXPECT_TRUE(q.ParamByName(name).IsNull()) << name;
        EXPECT_TRUE(q.ParamByName(name).AsValue().isNull()) << name;
    }
    // Index 3 is the new :a, which takes A's null Variant by name; B, never set, stays Unknown.
    EXPECT_EQ(q.Params(3).DataType(), ParamType::Variant);
    EXPECT_EQ(q.ParamByName("B").DataType(), ParamType::Unknown);
}

// The typed setters hand their value over as the matching database value.
TEST(SqlText, TypedParamsAsValues) {
    using talvex::db::Value;
    using talvex::rtl::EncodeDate;
    using talvex::rtl::EncodeTime;
    talvex::db::Param p("P");
    const double moment = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 250);
    const std::pair<std::function<void()>, Value> cases[] = {
        {[&] { p.setAsString("x"); }, Value("x")},
        {[&] { p.setAsSmallInt(-3); }, Value(-3)},
        {[&] { p.setAsLargeInt(1LL << 40); }, Value(std::int64_t{1} << 40)},
        {[&] { p.setAsFloat(0.1); }, Value(0.1)},
        {[&] { p.setAsBoolean(true); }, Value(true)},
        {[&] { p.setAsDate(EncodeDate(1899, 12, 29)); }, Value(talvex::db::Date{1899, 12, 29})},
        {[&] { p.setAsTime(EncodeTime(14, 7, 9, 250)); }, Value(talvex::db::TimeOfDay{14, 7, 9, 250000})},
        {[&] { p.setAsDateTime(moment); }, Value(talvex::db::Timestamp{{2024, 3, 5}, {14, 7, 9, 250000}})},
    };
    for (const auto& [set, expected] : cases) {
        set();
        EXPECT_EQ(p.AsValue(), expected) << expected.toText();
        // After each case Clear leaves a null value, so no case inherits the one before.
        p.Clear();
        EXPECT_TRUE(p.AsValue().isNull());
    }
}

// Lines appended are parsed alone when nothing else changed since the last parse: any mix of edits, with
// ParamCheck switched on and off, must leave the list a whole parse after each change would leave.
TEST(SqlText, AnyEditSequenceEqualsAWholeParseAfterEachChange) {
    // A fixed seed, so a failing round and step repeat on every run.
    std::mt19937 rng(42);
    const char* const pieces[] = {":A", ":a", ":b", ":B", ":C", ":dd", ":AB", "'", "\"", "::", " x ", ":", "''",
                                  "abcdefghijklmnopqrstuvwxyz0123", ":ab"};
    const auto line = [&] {
        std::string s;
        // A line is zero to five pieces, so empty lines and names glued to quotes or colons come
        // up.
        for (int k = static_cast<int>(rng() % 6); k > 0; --k) s += pieces[rng() % std::size(pieces)];
        return s;
    };
    const auto state = [](SqlText& q) {
        std::string out = names(q) + "|";
        for (std::size_t i = 0; i < q.ParamCount(); ++i) out += (q.Params(i).IsNull() ? "-" : q.Params(i).AsString()) + ",";
        const auto* positions = q.Positions();
        // With no positions the rest is skipped; edited's state is taken only when its positions
        // are present.
        if (!positions) return out + "stale";
        for (const auto& p : *positions) out += std::to_string(p.line) + "/" + std::to_string(p.offset) + "/" + std::to_string(p.length) + " ";
        for (const char* n : {"A", "b", "C", "dd", "AB", "Z"}) {
            const auto* p = q.FindParam(n);
            // Records the index FindParam returns, from the pointer difference to the first entry,
            // or "-"; Z never occurs in any piece.
            out += std::string(n) + (p ? "@" + std::to_string(p - &q.Params(0)) : "-");
        }
        return out;
    };
    for (int round = 0; round < 5000; ++round) {
        SqlText edited, whole;  // `whole` takes every text as a new one
        std::vector<std::string> lines;
        bool check = true;
        int value = 0;
        // With parse false, whole takes the lines without parsing, as edited does with the check
        // off, and is then set back to the current check.
        const auto parseWhole = [&](bool parse) {
            whole.setParamCheck(parse);
            whole.setLines(lines);
            whole.setParamCheck(check);
        };
        for (int step = 0; step < 30; ++step) {
            const std::size_t at = lines.empty() ? 0 : rng() % lines.size();
            // Cases 0 to 3 append, so one step in three adds a line.
            switch (rng() % 12) {
            case 0: case 1: case 2: case 3: {
                const std::string l = line();
                edited.Add(l);
                lines.push_back(l);
                break;
            }
            case 4:
                check = rng() % 2;
                edited.setParamCheck(check);
                whole.setParamCheck(check);
                // Switching the check changes no text, so continue skips the comparison below.
                continue;
            case 5:
                if (lines.empty()) continue;
                lines[at] = line();
                edited.setLine(at, lines[at]);
                break;
            case 6:
                if (lines.empty()) continue;
                edited.Delete(at);
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 7:
                edited.RefreshParams();
                // RefreshParams on edited matches a forced whole parse of whole.
                parseWhole(true);
                continue;
            case 8:
                if (edited.ParamCount() == 0) continue;
                {
                    const std::size_t i = rng() % edited.ParamCount();
                    edited.Params(i).setAsString(std::to_string(++value));
                    // The same index gets the same value in both, so the values compared in state
                    // must agree.
                    whole.Params(i).setAsString(std::to_string(value));
                }
                continue;
            case 9:
                // Clearing on only one in four draws keeps most rounds growing.
                if (rng() % 4) continue;
                edited.Clear();
                lines.clear();
                break;
            case 10: {
                // Drawn up to lines.size() inclusive, so an insert can also land after the last
                // line.
                const std::size_t before = lines.empty() ? 0 : rng() % (lines.size() + 1);
                const std::string l = line();
                edited.Insert(before, l);
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(before), l);
                break;
            }
            case 11:
                if (lines.empty()) continue;
                lines[at] = line();
                edited.replaceLines({{at, lines[at]}}, false);
                break;
            }
            // After every text change whole takes all the lines afresh under the current check.
            parseWhole(check);
            ASSERT_EQ(edited.Lines(), lines);
            ASSERT_EQ(edited.ParamCount(), whole.ParamCount()) << "round " << round << ", step " << step;
            // When edited has no positions only the lines and the count are compared, since its
            // list is then stale.
            if (edited.Positions()) {
                ASSERT_EQ(state(edited), state(whole)) << "round " << round << ", step " << step;
            }
        }
    }
}
