#include <functional>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "framework/SqlLiterals.h"
#include "platform/rtl/ConvertError.h"
#include "platform/rtl/DateTime.h"

using namespace talvex;
using db::SqlText;
using rtl::EncodeDate;
using rtl::EncodeTime;

namespace {
SqlText textOf(const std::vector<std::string>& lines) {
    SqlText q;
    for (const auto& l : lines) q.Add(l);
    return q;
}
}  // namespace

TEST(SqlLiterals, Helpers) {
    EXPECT_EQ(Quotedstr2(""), "NULL");
    EXPECT_EQ(Quotedstr2("D'AVILA"), "'D''AVILA'");
    EXPECT_EQ(Quotedstr2("C:\\temp\\new"), "'C:\\\\temp\\\\new'");
    EXPECT_EQ(DtoS("05/03/2024"), "2024/03/05");
    EXPECT_EQ(DtoS("05/03/2024 14:07:09"), "2024/03/05 14:07:09");
    EXPECT_EQ(DtoS("5/3/2024 4:07"), "2024/03/05  4:07");  // from 2 characters before the ":"
    EXPECT_EQ(DtoS("20240305"), "");
    EXPECT_EQ(DtoS2("05/03/2024"), "'2024/03/05'");
    EXPECT_EQ(DtoS2(""), "NULL");
    EXPECT_THROW(DtoS("31/02/2024"), rtl::EConvertError);
    EXPECT_THROW(DtoS2("ab/cd"), rtl::EConvertError);
    EXPECT_EQ(AjustaNumero(12.5), "12.5");
    EXPECT_EQ(AjustaNumero(7), "7");
    EXPECT_EQ(AjustaNumero(-0.25), "-0.25");
    EXPECT_EQ(TiraApostrofo("a`b´c:d\"e'f\r\ng"), "a b c d e f  g");
    EXPECT_EQ(BarraSybase("\\\\srv\\\\pasta"), "\\\\\\srv\\\\pasta");
    EXPECT_EQ(BarraSybase("c:\\x"), "c:\\x");
}

TEST(Parametros, CaseTable) {
    struct Case {
        std::vector<std::string> lines;
        std::function<void(SqlText&)> set;
        std::vector<std::string> expected;
    };
    const double day = EncodeDate(2024, 3, 5);
    const Case cases[] = {
        {{"WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO"},
         [](SqlText& q) {
             q.ParamByName("EMPRESA").setAsString("001");
             q.ParamByName("CODIGO").setAsInteger(15);
         },
         {"WHERE EMPRESA = '001' AND CODIGO = 15"}},
        {{"X = :T"}, [](SqlText& q) { q.ParamByName("T").setAsString("D'AVILA: loja"); }, {"X = 'D''AVILA: loja'"}},
        {{":A,:B,:C,:D"},
         [](SqlText& q) {
             q.ParamByName("A").setAsString("NULL");
             q.ParamByName("B").setAsString("null");
             q.ParamByName("C").setAsWideString("Null");
             q.ParamByName("D").setAsString("");
         },
         {"'NULL','null','Null',''"}},
        {{"X = :T"}, [](SqlText& q) { q.ParamByName("T").setAsString("MANULLI"); }, {"X = 'MANULLI'"}},
        {{"X = :T"}, [](SqlText& q) { q.ParamByName("T").setAsString("\\\\srv\\pasta"); }, {"X = '\\\\\\\\srv\\\\pasta'"}},
        {{":I,:S,:F,:C,:N"},
         [](SqlText& q) {
             q.ParamByName("I").setAsInteger(42);
             q.ParamByName("S").setAsSmallInt(-3);
             q.ParamByName("F").setAsFloat(12.5);
             q.ParamByName("C").setAsCurrency(10);
             q.ParamByName("N").setAsFloat(-0.000001);
         },
         {"42,-3,12.5,10,-1E-6"}},
        {{":D1,:D2,:D3,:D4"},
         [day](SqlText& q) {
             q.ParamByName("D1").setAsDate(day);
             q.ParamByName("D2").setAsDateTime(day + EncodeTime(14, 7, 9, 0));
             q.ParamByName("D3").setAsDateTime(0);
             q.ParamByName("D4").setAsDate(-1);
         },
         {"'2024/03/05','2024/03/05 14:07:09',null,'1899/12/29'"}},
        {{"where codigo = :codigo"}, [](SqlText& q) { q.ParamByName("CODIGO").setAsInteger(1); }, {"where codigo = 1"}},
        // A value written earlier stays as it is, whatever it holds.
        {{"SET DESCR = 'AZUL :COR', MAIL = 'a:b@x'", "WHERE COR = :COR"},
         [](SqlText& q) { q.ParamByName("COR").setAsString("verde"); },
         {"SET DESCR = 'AZUL :COR', MAIL = 'a:b@x'", "WHERE COR = 'verde'"}},
        // Whole names: CODIGO never matches inside CODIGO_CIDADE.
        {{"A = :CODIGO_CIDADE", "B = :CODIGO"},
         [](SqlText& q) {
             q.ParamByName("CODIGO").setAsInteger(1);
             q.ParamByName("CODIGO_CIDADE").setAsInteger(2);
         },
         {"A = 2", "B = 1"}},
        // A repeated name takes its first appearance's value.
        {{":X + :x", "- :X"}, [](SqlText& q) { q.ParamByName("x").setAsInteger(7); }, {"7 + 7", "- 7"}},
        // A literal holding ":" (time) does not become a parameter afterwards.
        {{":D :T"},
         [day](SqlText& q) {
             q.ParamByName("D").setAsDateTime(day + EncodeTime(10, 11, 12, 0));
             q.ParamByName("T").setAsString("fim");
         },
         {"'2024/03/05 10:11:12' 'fim'"}},
        {{"SELECT 1", "FROM T"}, [](SqlText&) {}, {"SELECT 1", "FROM T"}},
        // Texts arrive byte for byte; only apostrophes and backslashes are doubled.
        {{"X = :T"}, [](SqlText& q) { q.ParamByName("T").setAsString("a\r\nb\tc \"d\" `e´ \\n \\x41 fim\\"); },
         {"X = 'a\r\nb\tc \"d\" `e´ \\\\n \\\\x41 fim\\\\'"}},
        // A text holding ":B" or a quote leaves the next parameter where it was.
        {{"A = :A AND B = :B"},
         [](SqlText& q) {
             q.ParamByName("A").setAsString(":B 'x\n:B");
             q.ParamByName("B").setAsInteger(2);
         },
         {"A = ':B ''x\n:B' AND B = 2"}},
        // Null: explicit, or a value cleared; never set stays an error.
        {{":A,:B,:C"},
         [](SqlText& q) {
             q.ParamByName("A").setNull();
             q.ParamByName("B").setAsString("x");
             q.ParamByName("B").Clear();
             q.ParamByName("C").setValue(db::Value());
         },
         {"NULL,NULL,NULL"}},
        {{":I,:N,:M,:F,:G,:H,:B"},
         [](SqlText& q) {
             q.ParamByName("I").setValue(db::Value(std::int64_t{-9007199254740993}));
             q.ParamByName("N").setValue(db::Decimal{"12345678901234.123456", 6});
             q.ParamByName("M").setValue(db::Decimal{"-0.000001", 6});
             q.ParamByName("F").setValue(0.1);
             q.ParamByName("G").setValue(1e-300);
             q.ParamByName("H").setValue(1e22);
             q.ParamByName("B").setValue(true);
         },
         {"-9007199254740993,12345678901234.123456,-0.000001,0.1,1e-300,1e+22,1"}},
        {{":D,:E,:T,:U,:H,:S"},
         [](SqlText& q) {
             q.ParamByName("D").setValue(db::Date{850, 1, 1});
             q.ParamByName("E").setValue(db::Date{9999, 12, 31});
             q.ParamByName("T").setValue(db::Timestamp{{1899, 12, 30}, {0, 0, 0, 1}});
             q.ParamByName("U").setValue(db::Timestamp{{2024, 3, 5}, {14, 7, 9, 0}});
             q.ParamByName("H").setValue(db::TimeOfDay{9, 5, 0, 500000});
             q.ParamByName("S").setValue("D'Ávila: loja");
         },
         {"'0850/01/01','9999/12/31','1899/12/30 00:00:00.000001','2024/03/05 14:07:09','09:05:00.500000',"
          "'D''Ávila: loja'"}},
        {{":D1,:D2"},
         [](SqlText& q) {
             q.ParamByName("D1").setAsDate(EncodeDate(850, 1, 1));
             q.ParamByName("D2").setAsDateTime(EncodeDate(1899, 12, 29));
         },
         {"'0850/01/01','1899/12/29'"}},
    };
    for (const auto& c : cases) {
        SqlText q = textOf(c.lines);
        c.set(q);
        Parametros(q);
        EXPECT_EQ(q.Lines(), c.expected) << c.lines[0];
        EXPECT_EQ(q.ParamCount(), 0u);
    }
}

TEST(Parametros, TextValueIsKeptAsItIs) {
    SqlText q = textOf({"X = :T AND Y = :B AND Z = :T"});
    q.ParamByName("T").setAsString("D'AVILA: loja");
    q.ParamByName("B").setAsBoolean(true);
    EXPECT_THROW(Parametros(q), EParametros);
    ASSERT_EQ(q.ParamCount(), 2u);
    EXPECT_EQ(q[0], "X = 'D''AVILA: loja' AND Y = :B AND Z = :T");
    EXPECT_EQ(q.ParamByName("T").AsString(), "D'AVILA: loja");
}

TEST(SqlLiterals, LiteralOfEachValue) {
    const std::pair<db::Value, std::string> cases[] = {
        {db::Value(), "NULL"},
        {db::Value("NULL"), "'NULL'"},
        {db::Value(""), "''"},
        {db::Value("C:\\temp\\new"), "'C:\\\\temp\\\\new'"},
        {db::Value(std::int64_t{0}), "0"},
        {db::Value(db::Decimal{"0.10", 2}), "0.10"},
        {db::Value(-0.25), "-0.25"},
        {db::Value(123456789.125), "123456789.125"},
        {db::Value(db::Date{1, 1, 1}), "'0001/01/01'"},
        {db::Value(db::Timestamp{{2024, 12, 31}, {23, 59, 59, 999999}}), "'2024/12/31 23:59:59.999999'"},
        {db::Value(db::TimeOfDay{0, 0, 0, 0}), "'00:00:00'"},
        {db::Value(false), "0"},
    };
    for (const auto& [value, literal] : cases) EXPECT_EQ(Literal(value), literal) << literal;
    EXPECT_EQ(LiteralTexto("a'b\\c"), "'a''b\\\\c'");
    // No literal: the value would arrive as something else, or break the text.
    const db::Value none[] = {db::Value(std::numeric_limits<double>::quiet_NaN()),
                              db::Value(std::numeric_limits<double>::infinity()),
                              db::Value(db::Blob{1, 2}),
                              db::Value(db::Decimal{"1; DROP TABLE T", 0}),
                              db::Value(db::Decimal{"", 0}),
                              db::Value(db::Date{0, 0, 0}),
                              db::Value(db::Timestamp{{2024, 1, 1}, {24, 0, 0, 0}})};
    for (const auto& v : none) EXPECT_THROW(Literal(v), EParametros) << v.toText();
}

TEST(Parametros, ErrorsStopAndKeepWhatWasWritten) {
    const std::pair<std::function<void(db::Param&)>, std::string> cases[] = {
        {[](db::Param&) {}, "Programação preventiva: Parâmetro ATIVO não existe"},
        {[](db::Param& p) { p.setAsBoolean(true); }, "Programação preventiva: Parâmetro ATIVO não pode ser definido um valor"},
        {[](db::Param& p) { p.setAsTime(0.5); }, "Programação preventiva: Parâmetro ATIVO não pode ser definido um valor"},
        {[](db::Param& p) { p.setAsLargeInt(1); }, "Programação preventiva: Parâmetro ATIVO não pode ser definido um valor"},
        {[](db::Param& p) { p.setAsBCD(1); }, "Programação preventiva: Parâmetro ATIVO não pode ser definido um valor"},
        {[](db::Param& p) { p.setAsMemo("m"); }, "Programação preventiva: Parâmetro ATIVO não pode ser definido um valor"},
        {[](db::Param& p) { p.setValue(std::numeric_limits<double>::infinity()); },
         "Programação preventiva: Parâmetro ATIVO não pode ser definido um valor"},
        {[](db::Param& p) { p.setValue(db::Blob{0x41}); },
         "Programação preventiva: Parâmetro ATIVO não pode ser definido um valor"},
    };
    for (const auto& [set, message] : cases) {
        SqlText q = textOf({"WHERE A = :A", "AND ATIVO = :ATIVO AND B = :B", "AND C = :A"});
        q.ParamByName("A").setAsInteger(1);
        q.ParamByName("B").setAsInteger(2);
        set(q.ParamByName("ATIVO"));
        try {
            Parametros(q);
            ADD_FAILURE() << message;
        } catch (const EParametros& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(q.Lines(), (std::vector<std::string>{"WHERE A = 1", "AND ATIVO = :ATIVO AND B = :B", "AND C = :A"}));
        EXPECT_EQ(q.ParamCount(), 3u);
    }
}

TEST(Parametros, ListNotRebuiltIsAnErrorNotALoop) {
    SqlText q = textOf({"WHERE A = :A"});
    q.ParamByName("A").setAsInteger(1);
    q.setParamCheck(false);
    try {
        Parametros(q);
        FAIL();
    } catch (const EParametros& e) {
        EXPECT_STREQ(e.what(), "Programação preventiva: Parâmetro A não encontrado no texto");
    }
    // Switched on again without a later change: the text is parsed before inlining.
    q.Add("AND B = :B");
    q.setParamCheck(true);
    q.ParamByName("A").setAsInteger(2);
    EXPECT_THROW(Parametros(q), EParametros);  // B was appended unparsed and has no value now
    EXPECT_EQ(q.Lines(), (std::vector<std::string>{"WHERE A = 2", "AND B = :B"}));
}

// Where no literal holds a ":", the one pass gives what the replace-and-parse-again loop gives.
TEST(Parametros, OnePassEqualsTheLoop) {
    const char* names[] = {"A", "AB", "b_1", "ab", "B_1", "C"};
    const char* fillers[] = {" = ", " AND ", ",", "(", ") ", " x "};
    std::mt19937 rng(7);
    auto set = [](SqlText& q) {
        for (std::size_t i = 0; i < q.ParamCount(); ++i) {
            db::Param& p = q.Params(i);
            if (p.DataType() != db::ParamType::Unknown) continue;
            if (p.Name().size() == 1)
                p.setAsInteger(static_cast<long long>(p.Name()[0]));
            else
                p.setAsString("v" + p.Name());
            for (std::size_t j = i + 1; j < q.ParamCount(); ++j)
                if (db::SameName(q.Params(j).Name(), p.Name())) q.Params(j) = p;
        }
    };
    auto loop = [](SqlText& q) {
        for (int guard = 0; q.ParamCount() > 0 && guard < 1000; ++guard) {
            db::Param& p = q.Params(0);
            const std::string lit =
                p.DataType() == db::ParamType::Integer ? std::to_string(p.AsInteger()) : "'" + p.AsString() + "'";
            std::string key = ":" + p.Name();
            for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (std::size_t li = 0; li < q.Count(); ++li) {
                std::string up = q[li];
                for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (const auto at = up.find(key); at != std::string::npos) {
                    q.setLine(li, q[li].substr(0, at) + lit + q[li].substr(at + key.size()));
                    break;
                }
            }
        }
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines(1 + rng() % 5);
        for (auto& l : lines)
            for (unsigned k = rng() % 5; k > 0; --k) l += std::string(fillers[rng() % 6]) + ":" + names[rng() % 6];
        SqlText fast = textOf(lines), slow = textOf(lines);
        set(fast);
        set(slow);
        Parametros(fast);
        loop(slow);
        ASSERT_EQ(fast.Lines(), slow.Lines()) << fast.Text();
    }
}

// The original keeps 9999 characters of a line after a replacement: a longer rest is an error
// naming the parameter, never a cut that would drop a later parameter while the statement runs.
TEST(Parametros, MoreThan9999CharactersAfterAParameterIsAnError) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> after;  // empty: the lines as they were
        std::string error;               // empty: no error
    };
    const std::string fits = " " + std::string(9998, 'x'), over = fits + "x";
    const std::string erroA = "Programação preventiva: Parâmetro A seguido de mais de 9999 caracteres na linha";
    const Case cases[] = {
        {"exactly 9999", {"A = :A" + fits}, {"A = 1" + fits}, ""},
        {"10000", {"A = :A" + over}, {}, erroA},
        {"a later parameter among them", {"A = :A" + fits + " AND B = :B"}, {}, erroA},
        {"two parameters within 9999", {"B = :B, A = :A" + fits.substr(0, 9991)},
         {"B = 2, A = 1" + fits.substr(0, 9991)}, ""},
        {"earlier lines stay replaced", {"WHERE B = :B", "AND A = :A" + over},
         {"WHERE B = 2", "AND A = :A" + over}, erroA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqlText q = textOf(c.lines);
        q.ParamByName("A").setAsInteger(1);
        if (q.FindParam("B")) q.ParamByName("B").setAsInteger(2);
        try {
            Parametros(q);
            EXPECT_EQ(c.error, "");
        } catch (const EParametros& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        EXPECT_EQ(q.Lines(), c.after.empty() ? c.lines : c.after);
    }
}

// The inlined text goes on parsing as a fresh parse of it would: a literal left open at its end
// stays open for the next line.
TEST(Parametros, TextAfterwardsParsesAsAFreshParse) {
    const double day = EncodeDate(2024, 3, 5) + EncodeTime(10, 11, 12, 0);
    const struct {
        std::vector<std::string> lines;
        std::string added;
        std::vector<std::string> params;  // after adding the line
    } cases[] = {
        {{"WHERE A = :A AND C = 'x"}, "y' AND B = :B", {"B"}},
        {{"WHERE A = :A AND C = \"x", "z"}, "y\" AND B = :B", {"B"}},
        {{"WHERE A = :A"}, "AND B = ':B' AND C = :C", {"C"}},
        {{"A = :A " + std::string(9992, 'x') + " 'open"}, "x' :B", {"B"}},  // 9999 after :A, the quote kept
    };
    for (const auto& c : cases) {
        SqlText q = textOf(c.lines);
        q.ParamByName("A").setAsDateTime(day);
        Parametros(q);
        ASSERT_EQ(q.ParamCount(), 0u) << c.lines[0].substr(0, 30);
        q.Add(c.added);
        SqlText fresh = textOf(q.Lines());
        std::vector<std::string> names, freshNames;
        for (std::size_t i = 0; i < q.ParamCount(); ++i) names.push_back(q.Params(i).Name());
        for (std::size_t i = 0; i < fresh.ParamCount(); ++i) freshNames.push_back(fresh.Params(i).Name());
        EXPECT_EQ(names, c.params) << c.lines[0].substr(0, 30);
        EXPECT_EQ(freshNames, c.params) << c.lines[0].substr(0, 30);
    }
}

// Texts with quotes, colons, backslashes and line breaks close their literal: lines added later parse
// as in a fresh parse of the whole text.
TEST(Parametros, TextLiteralsLeaveTheParseAsItWas) {
    for (const char* value : {"'", "''", "x:y", ":B", "\\", "\\'", "a\nb'", "\"", "\":B\"", "a\r\n:B"}) {
        SqlText q = textOf({"WHERE A = :A AND C = ':C'"});
        q.ParamByName("A").setAsString(value);
        Parametros(q);
        ASSERT_EQ(q.ParamCount(), 0u) << value;
        q.Add("AND B = :B");
        const SqlText fresh = textOf(q.Lines());
        ASSERT_EQ(q.ParamCount(), 1u) << value;
        EXPECT_EQ(q.Params(0).Name(), "B") << value;
        ASSERT_EQ(fresh.ParamCount(), 1u) << value;
        EXPECT_EQ(fresh.Params(0).Name(), "B") << value;
    }
}
