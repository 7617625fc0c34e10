#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "platform/rtl/ConvertError.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

using namespace talvex::rtl;

TEST(FloatText, FloatToStrUsesTheDecimalCommaAndFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {12.5, "12,5"}, {7, "7"}, {-0.25, "-0,25"}, {0.1 + 0.2, "0,3"}, {1e20, "1E20"},
        {0.000001, "1E-6"}, {1234567.891, "1234567,891"}, {0, "0"}, {2.675, "2,675"},
        {0.00001, "0,00001"}, {std::nextafter(0.00001, 0.0), "0,00001"}, {0.0000099999, "9,9999E-6"},
        {999999999999999.0, "999999999999999"}, {999999999999999.9, "1E15"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(FloatToStr(v), text) << v;
}

// The decimal form is the value rounded to 15 significant digits, whichever way the digits are
// found: money amounts, binary neighbours of short decimals and arbitrary bit patterns.
TEST(FloatText, DecimalDigitsAreTheFifteenDigitRounding) {
    std::mt19937_64 rng(11);
    auto check = [](double v) {
        char b[40];
        std::snprintf(b, sizeof b, "%.14e", std::fabs(v));
        std::string digits;
        for (const char* p = b; *p != 'e'; ++p)
            if (*p != '.') digits += *p;
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        const DecimalDigits d = ToDecimalDigits(v);
        ASSERT_EQ(d.digits, digits) << b;
        ASSERT_EQ(d.exponent, std::atoi(std::strchr(b, 'e') + 1) + 1) << b;
        ASSERT_EQ(d.negative, v < 0);
    };
    for (int i = 0; i < 50000; ++i) {
        const double cents = static_cast<double>(static_cast<long long>(rng() % 100000000000) - 50000000000) / 10000;
        check(cents);
        check(std::nextafter(cents, 1e300));
        double bits;
        const std::uint64_t u = rng();
        std::memcpy(&bits, &u, sizeof bits);
        if (std::isfinite(bits) && bits != 0) check(bits);
        check(1.0 / static_cast<double>(1 + rng() % 1000000));
    }
    for (double v : {0.1 + 0.2, 2.675, 1e15, 999999999999999.9, 9.999999999999999e22, 5e-324, 1.7976931348623157e308})
        check(v);
}

TEST(FloatText, StrToFloatAcceptsOnlyTheProcessFormat) {
    EXPECT_DOUBLE_EQ(StrToFloat("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -3 "), -3);
    EXPECT_DOUBLE_EQ(StrToFloat("1,5E2"), 150);
    for (const char* bad : {"", "abc", "12.5", "1.000,5", "1,2,3", "1E"}) EXPECT_FALSE(TryStrToFloat(bad)) << bad;
    EXPECT_THROW(StrToFloat("abc"), EConvertError);
}

TEST(DateTime, RoundTripsAndFormats) {
    const TDateTime d = EncodeDate(2024, 3, 5);
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(DateToStr(d), "05/03/2024");
    EXPECT_EQ(DateTimeToStr(d), "05/03/2024");
    EXPECT_EQ(DateTimeToStr(d + EncodeTime(14, 7, 9, 0)), "05/03/2024 14:07:09");
    EXPECT_EQ(FormatDateTime("ddmmyyyy", d), "05032024");
    const TDateTime t = d + EncodeTime(14, 7, 9, 0);
    const std::pair<const char*, const char*> formats[] = {
        {"dd/mm/yyyy hh:mm:ss", "05/03/2024 14:07:09"}, {"hh:mm", "14:07"}, {"h:m", "14:7"},
        {"mm/yyyy hh'h'mm", "03/2024 14h07"}, {"hh:nn dd/mm", "14:07 05/03"},
    };
    for (auto [format, text] : formats) EXPECT_EQ(FormatDateTime(format, t), text) << format;
    EXPECT_EQ(DecodeTime(StrToDateTime("05/03/2024 23:59:59")).second, 59);
}

TEST(DateTime, StrToDateRejectsImpossibleDates) {
    for (const char* bad : {"31/02/2020", "", "2024-03-05", "1/1", "32/01/2020", "01/13/2020"})
        EXPECT_FALSE(TryStrToDate(bad)) << bad;
    EXPECT_EQ(DateToStr(StrToDate("1/2/2024")), "01/02/2024");
    EXPECT_THROW(StrToDate("31/02/2020"), EConvertError);
    SetClock([] { return EncodeDate(2026, 12, 12); });
    EXPECT_EQ(DateToStr(StrToDate("01/02/75")), "01/02/2075");
    EXPECT_EQ(DateToStr(StrToDate("01/02/77")), "01/02/1977");
    EXPECT_EQ(DateToStr(StrToDate("01/02/76")), "01/02/1976");  // fifty years back is in the window
    EXPECT_EQ(DateToStr(StrToDate("01/02/00")), "01/02/2000");
    SetClock([] { return EncodeDate(2060, 1, 1); });
    EXPECT_EQ(DateToStr(StrToDate("01/02/10")), "01/02/2010");
    EXPECT_EQ(DateToStr(StrToDate("01/02/09")), "01/02/2109");
    SetClock(nullptr);
}

// A conversion error reaches the run log and the boxes as the original's localized run-time library
// gives it: in the operator's words, the text that failed quoted.
TEST(ConvertError, TheMessageIsTheOperatorsLanguage) {
    const std::pair<std::function<void()>, const char*> casos[] = {
        {[] { StrToDate("31/02/2026"); }, "'31/02/2026' não é uma data válida"},
        {[] { StrToDateTime("31/02/2026 10:00:00"); }, "'31/02/2026 10:00:00' não é uma data e hora válida"},
        {[] { StrToFloat("1.000,5"); }, "'1.000,5' não é um valor de ponto flutuante válido"},
        {[] { StrToInt("12a"); }, "'12a' não é um valor inteiro válido"},
    };
    for (const auto& [converte, mensagem] : casos) {
        try {
            converte();
            ADD_FAILURE() << mensagem;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), mensagem);
        }
    }
}
