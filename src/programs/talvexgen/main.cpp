// talvexgen: deterministic sample data for the business database's register
// tables, printed as a talvexsql script. Columns and types come from the
// fixture schema itself, so the data follows the DDL without a second list.
// Products and customers are the exception: their lookup codes, grid rows, stock
// places, company rows, credit, person records and rule links are chosen to name
// rows that exist, rows that do not, and nothing. Registration, change and authorization
// dates fall partly within the 30 days before --today, so date selections find rows.
// Stock entries, their items, movements, instalments and additions are one shape too
// (entries.cpp): they name the suppliers, natures, terms and products the generator writes.
// So are the orders with everything that hangs on them (orders.cpp); --orders sets how many per
// company (--rows by default). The registers' movements and closings, the cash book and the sales'
// stock movements follow the orders (movements.cpp); the fiscal books follow the orders and entries
// (fiscal_books.cpp).
//
//   talvexgen [--schema FILE] [--rows N] [--seed S] [--companies N]
//             [--tables T1,T2,...] [--with-schema] [--today yyyy-mm-dd] [--older-prices]
//             [--orders N]
//
// --older-prices: the price items in the older shape (older_prices.sql beside the schema, which
// --with-schema also prints).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "generator.hpp"
#include "programs/Argumentos.h"

namespace {

using talvex::gen::Generator;
using talvex::gen::Options;
using talvex::gen::Table;
using talvex::gen::upper;

// older_prices.sql in the folder of the schema file.
std::string olderPricesPath(const std::string& schema) {
    const std::size_t slash = schema.find_last_of('/');
    return (slash == std::string::npos ? std::string() : schema.substr(0, slash + 1)) + "older_prices.sql";
}

[[noreturn]] void usage(const char* why) {
    std::cerr << "talvexgen: " << why << "\n"
              << "usage: talvexgen [--schema FILE] [--rows N] [--seed S] [--companies N]\n"
              << "                 [--tables T1,T2,...] [--with-schema] [--today yyyy-mm-dd]\n"
              << "                 [--older-prices] [--orders N]\n";
    std::exit(2);
}

long number(const char* s, const char* opt) {
    try {
        std::size_t used = 0;
        const long v = std::stol(s, &used);
        if (s[used] != '\0' || v < 0) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        usage((std::string("bad number for ") + opt).c_str());
    }
}

std::chrono::sys_days day(const std::string& s) {
    const auto digitsAt = [&](std::size_t from, std::size_t n) {
        for (std::size_t k = from; k < from + n; ++k)
            if (k >= s.size() || s[k] < '0' || s[k] > '9') return false;
        return true;
    };
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digitsAt(0, 4) || !digitsAt(5, 2) || !digitsAt(8, 2))
        usage("--today must be yyyy-mm-dd");
    const std::chrono::year_month_day d{std::chrono::year{std::stoi(s.substr(0, 4))},
                                        std::chrono::month{static_cast<unsigned>(std::stoi(s.substr(5, 2)))},
                                        std::chrono::day{static_cast<unsigned>(std::stoi(s.substr(8, 2)))}};
    if (!d.ok()) usage("--today is not a date");
    return std::chrono::sys_days{d};
}

// The local calendar day: a date selection compares with the day the user sees.
std::chrono::sys_days localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return std::chrono::sys_days{std::chrono::year{tm.tm_year + 1900} /
                                 std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)} /
                                 std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
}

Options parse(int argc, char** argv) {
    Options o;
    o.today = localToday();
    const std::vector<std::string> args = talvex::programas::Argumentos(argc, argv);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string a = args[i];
        const auto arg = [&]() -> const char* {
            if (i + 1 >= args.size()) usage(("missing value for " + a).c_str());
            return args[++i].c_str();
        };
        if (a == "--schema") o.schema = arg();
        else if (a == "--rows") o.rows = number(arg(), "--rows");
        else if (a == "--orders") o.orders = number(arg(), "--orders");
        else if (a == "--seed") o.seed = static_cast<std::uint64_t>(number(arg(), "--seed"));
        else if (a == "--companies") {
            o.companies = static_cast<int>(number(arg(), "--companies"));
            if (o.companies < 1 || o.companies > 999) usage("--companies must be 1..999");
        } else if (a == "--tables") {
            std::string list = arg();
            std::size_t b = 0;
            while (b <= list.size()) {
                const std::size_t e = std::min(list.find(',', b), list.size());
                if (e > b) o.tables.push_back(upper(list.substr(b, e - b)));
                b = e + 1;
            }
        } else if (a == "--with-schema") o.withSchema = true;
        else if (a == "--older-prices") o.olderPrices = true;
        else if (a == "--today") o.today = day(arg());
        else if (a == "--help" || a == "-h") usage("sample data for the business database");
        else usage(("unknown option " + a).c_str());
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    std::vector<Table> schema;
    std::string schemaText;
    try {
        schemaText = talvex::ddl::readSchemaText(o.schema);
        if (o.olderPrices) schemaText += "\n" + talvex::ddl::readSchemaText(olderPricesPath(o.schema));
        schema = talvex::ddl::parseSchema(schemaText);
    } catch (const std::exception& e) {
        std::cerr << "talvexgen: " << e.what() << "\n";
        return 1;
    }
    for (const std::string& t : o.tables)
        if (!talvex::ddl::findTable(schema, t)) {
            std::cerr << "talvexgen: table " << t << " is not in " << o.schema << "\n";
            return 1;
        }

    std::ios::sync_with_stdio(false);
    if (o.withSchema) std::cout << schemaText << "\n";
    Generator g(o, schema, std::cout);
    for (const Table& t : schema) {
        if (!o.tables.empty() && std::find(o.tables.begin(), o.tables.end(), upper(t.name)) == o.tables.end()) continue;
        g.table(t);
    }
    g.finish();
    std::cout.flush();
    return std::cout ? 0 : 1;
}
