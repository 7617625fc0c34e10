// The stock entries of talvexgen (entries.cpp). An entry, its items,
// their stock movements, its instalments and its additions are decided by the company and the
// entry's number alone, so the six tables agree whichever of them is generated, and name rows the
// generator writes: a supplier of the company, a nature of operation, a payment term, products
// with their grid rows and stock places, additions. One entry in six is typed on --today and one
// on the day before (the automatic run copies from the previous run's day to today), the rest
// earlier; one in nine is cancelled, and one in seven names a nature outside the fiscal books.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "generator.hpp"

namespace talvex::gen {

struct Generator::Entries {
    struct Item {
        std::string product, colour, size, place, quantity, unitValue, cst, rate;
        long id = 0;
    };
    struct Instalment {
        std::string number, document, due, value;
    };
    struct Addition {
        std::string code, value;
        std::vector<std::string> perItem;  // the addition's share of each item
    };
    struct Entry {
        std::string supplier, series, number, typed, emitted, entered, nature, term, status, value, note;
        std::string cancelledAt = "NULL", cancelledBy = "NULL";
        bool open = true;
        std::vector<Item> items;
        std::vector<Instalment> instalments;
        std::vector<Addition> additions;
    };

    Generator& g;

    static bool isPart(std::string_view name);

    // Three natures in four take part in the fiscal books (both flags 'S'); of the rest one flag
    // is 'N', GERA_ICMS or INTEGRADO_ESF in turn.
    static bool fiscal(const std::string& code);

    long count(int e) const;

    // The suppliers (TIPOCF 'F' or 'A') the company keeps; the customers it keeps when it has none.
    const std::vector<std::string>& suppliers(int e) const;

    static std::string money(long cents);

    Entry entry(int e, long i);

    mutable std::map<int, std::vector<std::string>> suppliers_;
};

}  // namespace talvex::gen
