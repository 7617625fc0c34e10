// The sample-data generator's core, which its parts share: the seeded sequence of numbers, the
// literal helpers, the options and the Generator. Its registers (generator.cpp), stock entries
// (entries.cpp), orders (orders.cpp), money and stock movements (movements.cpp) and fiscal books
// (fiscal_books.cpp) are compiled apart.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "schema_ddl.hpp"

namespace talvex::gen {

using ddl::Column;
using ddl::Table;
using ddl::upper;

// splitmix64: same sequence on every platform and library, unlike std distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    long range(long lo, long hi) {  // inclusive
        if (hi <= lo) return lo;
        return lo + static_cast<long>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool chance(int percent) { return range(1, 100) <= percent; }
    template <class C>
    const auto& pick(const C& c) {
        return c[static_cast<std::size_t>(range(0, static_cast<long>(std::size(c)) - 1))];
    }

private:
    std::uint64_t s_;
};

inline std::uint64_t hashName(std::string_view s, std::uint64_t seed) {
    std::uint64_t h = 1469598103934665603ULL ^ seed;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// Backslashes doubled as well: the dialect reads \\, \n and \xNN inside a literal.
inline std::string quote(std::string_view s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'' || c == '\\') r += c;
        r += c;
    }
    return r + "'";
}

inline std::string pad(long v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

inline std::string dayText(std::chrono::sys_days d) {
    const std::chrono::year_month_day ymd{d};
    return pad(static_cast<int>(ymd.year()), 4) + "/" + pad(static_cast<long>(static_cast<unsigned>(ymd.month())), 2) +
           "/" + pad(static_cast<long>(static_cast<unsigned>(ymd.day())), 2);
}

inline constexpr const char* kUsers[] = {"MASTER", "SUPORTE", "joão", "caixa 01", "gerência"};
inline constexpr const char* kCompanies[] = {"Comercial São João Ltda", "Distribuidora D'Ávila S/A",
                                             "Mercantil Três Irmãos: Matriz", "Armazém Boa Esperança",
                                             "Casa Guimarães & Filhos"};

// Texts the customer copy must carry unchanged, as the product's: quotes, colons read as
// parameters, backslashes, the word NULL and accents.
inline constexpr const char* kCustomerTexts[] = {
    "NULL",
    "Casa d'Água Materiais Ltda",
    "Rua: 7 de Setembro, nº 12",
    "Fornecedor :CODIGO e :EMPRESA",
    "Depósito C:\\Clientes\\Matriz",
    "Barra \\\\ dupla",
    "José D'Ávila Conceição",
    "Loja NULL Açaí & Cia",
    "Óleo \\n sem quebra: filial",
};

struct Options {
    std::string schema = "tests/fixtures/schema/business.sql";
    long rows = 200;
    long orders = -1;  // per company; --rows when not given
    std::uint64_t seed = 1;
    int companies = 3;
    std::vector<std::string> tables;
    bool withSchema = false;
    bool olderPrices = false;
    std::chrono::sys_days today{};
};

class Generator {
public:
    Generator(const Options& o, const std::vector<Table>& schema, std::ostream& out)
        : o_(o), schema_(schema), out_(out) {}

    void table(const Table& t);
    void finish();

private:
    using Values = std::map<std::string, std::string>;  // column -> SQL literal

    struct Plan {
        std::vector<const Column*> keys;  // EMPRESA left out, narrowest domain first
        long rows = 0;                    // per company
        bool perCompany = false;
        bool onePerCompany = false;
    };

    Plan plan(const Table& t) const;
    static Values keyValues(const Plan& p, long i);
    const Table* find(std::string_view name) const;

    // Sets two columns of a row to the key of one generated row of a two-key register, so the pair
    // names a row there; each pair is {column here, key column there}. False when there is none.
    bool namePair(std::string_view table, std::pair<const char*, const char*> a, std::pair<const char*, const char*> b,
                  Values& fixed, Rng& rng) const;

    // The codes of a register's generated rows, in row order; none when it is not in the schema.
    // Kept, as every product asks again.
    const std::vector<std::string>& codes(std::string_view table, std::string_view key) const;

    void row(const Table& t, const Plan& p, const Values& fixed, int e, long i, Rng& rng, long& autoCounter);

    enum class Ref { Existing, Missing, Empty };

    // A lookup code: one a generated row has, one no row has (past the generated codes), or empty.
    std::string lookupCode(const Column& col, std::string_view table, std::string_view key, Ref kind, long i,
                           Rng& rng) const;

    void product(const Table& t, Values& fixed, int e, long i, Rng& rng);

    // By the row's number in its table, at an offset per column, as the products' codes.
    void customerLookups(const Table& t, Values& fixed, long r, Rng& rng) const;

    struct CustomerShape {
        std::vector<int> companies;                      // companies holding a row of the customer
        std::vector<int> credit;                         // of those, the ones with a credit row
        char person = 0;                                 // 'F' natural person record, 'J' legal person record, 0 none
        char kind = 'C';                                 // TIPOCF: 'C' customer, 'F' supplier, 'A' both
        std::vector<std::pair<int, std::string>> rules;  // company, rule code
    };

    // Decided by the customer's number alone, so every customer table agrees on it.
    CustomerShape customerShape(long i) const;

    std::string digits(Rng& rng, int n);

    // The data row: its kind of person, texts with the characters the copy must carry, and some
    // of the customers suppliers too.
    void customer(const Table& t, Values& fixed, long i, Rng& rng);

    // Company, credit, person and rule rows follow the customers' shapes.
    void customerRows(const Table& t);

    static bool dated(std::string_view table, std::string_view column);

    // Days before today: about one row in five today or yesterday (what a scheduled run takes), one
    // in five earlier within the last 30 days, the rest older.
    static long daysBack(Rng& rng);

    std::string stamp(std::chrono::sys_days d, Rng& rng, bool withTime);

    // From a generator of its own, so that the other columns keep the values they had.
    // Seeded by the row's text so far, which holds its key.
    std::string when(const std::string& row, const Column& col);

    // One or two earlier descriptions for some products, on distinct days so the key stays unique.
    void productHistory(const Table& t);

    struct Shape {
        bool grade = false;
        std::vector<std::pair<std::string, std::string>> grid;  // colour, size literals
        std::vector<std::string> places;                        // stock place codes
    };

    // One to four distinct products of company `e`, from a random one on, each with one of its grid
    // rows (`noGrid` for a product without): the items of an entry or an order.
    struct ProductPick {
        std::string code;
        std::pair<std::string, std::string> combo;  // colour, size literals
        Shape shape;
    };
    std::vector<ProductPick> someProducts(int e, Rng& rng, const std::pair<std::string, std::string>& noGrid) const;

    // Decided by the product's number alone, so the product, its grid and its stock places agree
    // whichever of the three tables is generated.
    Shape shape(int e, long i) const;

    // Grid rows and stock places follow the products: a product without grid rows keeps its
    // stock under an empty colour and size.
    void productRows(const Table& t);

    // Price items, their values rows and link rows follow the products: each grid row (colour "00"
    // without a grid) in the first two price tables, the ids counted in that order so the three
    // tables agree.
    void priceRows(const Table& t);

    void emit(const std::string& s);
    std::string company(const Column& col, long i, Rng& rng);
    std::string words(Rng& rng, int n);
    std::string person(Rng& rng);
    std::string date(Rng& rng);
    std::string timeOfDay(Rng& rng);

    // A value for a non-key column: by name where the name tells the meaning,
    // otherwise by type. Whole numbers and fixed-width codes fall in 1..rows so
    // that columns naming another register point at rows that exist.
    std::string value(const Table& t, const Column& col, long i, Rng& rng, int empresa, bool allowNull);

    // The stock entries and their rows (entries.cpp).
    struct Entries;
    bool entryRows(const Table& t);
    static std::string natureFlag(std::string_view column, const Values& key, std::string v);
    // The orders, their items, receivables, cheques, instalments and fiscal records (orders.cpp).
    struct Orders;
    bool orderRows(const Table& t);
    static std::string conditionFlag(std::string_view column, const Values& key, std::string v);
    // The fiscal books' entry and exit documents (fiscal_books.cpp).
    struct FiscalBooks;
    bool fiscalBookRows(const Table& t);
    // The register movements and closings, the cash book and the sales' stock movements (movements.cpp).
    struct Movements;
    bool movementRows(const Table& t);
    // The write-off receipts (type '6' movements) of a company: "'yyyy/mm/dd <register>" -> operation.
    const std::map<std::string, long>& receiptMoves(int e);
    std::map<int, std::map<std::string, long>> receiptMoves_;

    const Options& o_;
    const std::vector<Table>& schema_;
    mutable std::map<std::string, std::vector<std::string>> codes_;
    std::ostream& out_;
    int pending_ = 0;
};

}  // namespace talvex::gen
