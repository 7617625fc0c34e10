// The generator's stock entries, whose shape entries.hpp tells.
#include "entries.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

namespace talvex::gen {

// Compares the name exactly as given, so callers pass it upper-cased, as entryRows does. These six
// tables are the only ones whose rows come from entry().
bool Generator::Entries::isPart(std::string_view name) {
    return name == "TBESTENTRADA" || name == "TBESTITENSENTRADA" || name == "TBUNIMOV_ALMOX" ||
           name == "TBESTENTRADA_PRAZOCOMPRA" || name == "TBESTENTRADA_ADICIONAIS" ||
           name == "TBESTENTRADA_ADICIONAIS_ITENS";
}

// A code whose number is not a multiple of four is fiscal: "3" gives 3 % 4 = 3, so fiscal; "8"
// gives 0, so not. atol reads text without leading digits as 0, which counts as not fiscal.
bool Generator::Entries::fiscal(const std::string& code) { return std::atol(code.c_str()) % 4 != 0; }

// Zero when no rows are asked for or the company has no supplier, otherwise a third of the rows
// but never fewer than six: rows 30 gives 10, rows 9 gives 6. With rows 0 the supplier lookup is
// skipped.
long Generator::Entries::count(int e) const {
    return g.o_.rows == 0 || suppliers(e).empty() ? 0 : std::max(6L, g.o_.rows / 3);
}

// Filled once per company into the mutable cache, so this const method can be called in every loop
// test. The returned reference stays valid because std::map never moves its elements when others
// are inserted.
const std::vector<std::string>& Generator::Entries::suppliers(int e) const {
    if (const auto it = suppliers_.find(e); it != suppliers_.end()) return it->second;
    std::vector<std::string> kept, any;
    if (const Table* dados = g.find("TBUNICLIFORDADOS")) {
        const Plan pd = g.plan(*dados);
        for (long i = 0; i < pd.rows; ++i) {
            const CustomerShape s = g.customerShape(i);
            if (std::find(s.companies.begin(), s.companies.end(), e) == s.companies.end()) continue;
            const Values k = keyValues(pd, i);
            const auto code = k.find("CODIGO");
            // A key without CODIGO ends the whole scan; codes gathered so far are kept.
            if (code == k.end()) break;
            any.push_back(code->second);
            if (s.kind != 'C') kept.push_back(code->second);
        }
    }
    // A missing TBUNICLIFORDADOS caches an empty list, which makes count() zero for that company.
    return suppliers_[e] = kept.empty() ? any : kept;
}

// The integer part is cents / 100 and the fraction is cents % 100 through pad: 12345 gives
// "123.45".
std::string Generator::Entries::money(long cents) { return std::to_string(cents / 100) + "." + pad(cents % 100, 2); }

Generator::Entries::Entry Generator::Entries::entry(int e, long i) {
    using std::chrono::days;
    // Seeded by company and entry number alone, so every table rebuilds the same entry. Draws must
    // keep their order: a new or removed rng call shifts every value drawn after it.
    Rng rng(hashName("ENTRADA " + std::to_string(e) + " " + std::to_string(i), g.o_.seed));
    Entry n;
    n.supplier = rng.pick(suppliers(e));
    n.series = quote(i % 5 == 2 ? "U" : "1");
    n.number = quote(pad(i + 1, 9));
    // i % 6 == 0 is today and i % 6 == 1 is yesterday; only the other entries draw a day from 2 to
    // 400 back.
    const std::chrono::sys_days day = g.o_.today - days{i % 6 == 0 ? 0 : i % 6 == 1 ? 1 : rng.range(2, 400)};
    n.typed = quote(dayText(day) + " " + g.timeOfDay(rng));
    n.entered = quote(dayText(day));
    n.emitted = quote(dayText(day - days{rng.range(0, 5)}));

    std::vector<std::string> fiscalNatures, others;
    for (const std::string& c : g.codes("TBESTNATUREZA", "CODIGO")) (fiscal(c) ? fiscalNatures : others).push_back(c);
    // For i % 7 == 3 a non-fiscal nature is picked when one exists, else a fiscal one. "NULL"
    // appears only when there is no fiscal nature.
    n.nature = i % 7 == 3 && !others.empty() ? rng.pick(others)
               : fiscalNatures.empty()       ? "NULL"
                                             : rng.pick(fiscalNatures);
    const std::vector<std::string>& terms = g.codes("TBESTPRAZOCOMPRA", "CODIGO");
    // A "NULL" term also means no instalments below.
    n.term = i % 4 == 3 || terms.empty() ? "NULL" : rng.pick(terms);
    // i % 9 == 4 cancels the entry, as for i = 4 or 13.
    n.open = i % 9 != 4;
    n.status = quote(n.open ? "A" : "C");
    if (!n.open) {
        n.cancelledAt = quote(dayText(day) + " 23:" + pad(rng.range(0, 59), 2) + ":00");
        n.cancelledBy = quote(rng.pick(kUsers));
    }
    const long texts = static_cast<long>(std::size(kCustomerTexts));
    // For i = 5 (i % 4 == 1) the note is kCustomerTexts[1], since (5 / 4) % texts is 1 whenever
    // there are at least two texts.
    n.note = i % 4 == 0 ? "NULL" : quote(i % 4 == 1 ? kCustomerTexts[(i / 4) % texts] : g.words(rng, 8));

    // Distinct products, so an addition's share of each item has a key of its own.
    long cents = 0;
    {
        const std::vector<std::string>& places = g.codes("TBESTALMOX", "CODIGO");
        const auto picks = g.someProducts(e, rng, {"''", "''"});
        for (long k = 0; k < static_cast<long>(picks.size()); ++k) {
            const ProductPick& pick = picks[static_cast<std::size_t>(k)];
            const Shape& s = pick.shape;
            Item it;
            it.product = pick.code;
            it.colour = pick.combo.first;
            it.size = pick.combo.second;
            // The product's first stock place, else the first TBESTALMOX code, else "1".
            it.place = !s.places.empty() ? s.places.front() : places.empty() ? "1" : places.front();
            const long milli = rng.chance(70) ? rng.range(1, 48) * 1000 : rng.range(100, 99999);
            const long unit = rng.range(50, 2500000);  // ten-thousandths
            // Quantity is kept in thousandths: 12345 gives "12.345". The unit value is kept in
            // ten-thousandths.
            it.quantity = std::to_string(milli / 1000) + "." + pad(milli % 1000, 3);
            it.unitValue = std::to_string(unit / 10000) + "." + pad(unit % 10000, 4);
            it.cst = rng.pick(std::array{"'000'", "'00'", "''", "NULL", "'010'", "'020'", "'060'", "'090'"});
            it.rate = rng.pick(std::array{"0.00", "7.00", "12.00", "18.00"});
            // For i = 2 the ids run from 9 to 12.
            it.id = i * 4 + k + 1;  // at most four items: unique in the company without a counter
            // Thousandths times ten-thousandths is 1e-7 of a unit, so dividing by 100000 gives
            // cents, and the added 50000 rounds half up. Two units at 1.5000 give (2000 × 15000 +
            // 50000) / 100000 = 300 cents.
            cents += (milli * unit + 50000) / 100000;
            n.items.push_back(std::move(it));
        }
    }

    const std::vector<std::string>& additions = g.codes("TBESTADICIONAIS_ENTRADA", "CODIGO");
    // Only when i % 3 == 1. One or two consecutive codes are taken from a random start and wrap
    // around: with three codes, a start of 2 and two additions gives codes[2] then codes[0]. Each
    // item's share is 1.00 to 50.00, and their sum is both the addition's value and part of the
    // entry's total.
    if (i % 3 == 1 && !additions.empty() && !n.items.empty()) {
        const long a0 = rng.range(0, static_cast<long>(additions.size()) - 1);
        const long many = std::min<long>(rng.range(1, 2), static_cast<long>(additions.size()));
        for (long a = 0; a < many; ++a) {
            Addition add;
            add.code = additions[static_cast<std::size_t>((a0 + a) % static_cast<long>(additions.size()))];
            long total = 0;
            for (std::size_t k = 0; k < n.items.size(); ++k) {
                const long c = rng.range(100, 5000);
                total += c;
                add.perItem.push_back(money(c));
            }
            add.value = money(total);
            cents += total;
            n.additions.push_back(std::move(add));
        }
    }
    n.value = money(cents);

    if (n.term != "NULL") {
        // The last instalment takes the remainder, so the parts add up to the total: 1000 cents in
        // three parts gives 333, 333 and 334. Each part falls due 30 days after the previous one.
        const long parts = 1 + i % 3;
        for (long k = 1; k <= parts; ++k) {
            Instalment in;
            in.number = std::to_string(k);
            in.document = i % 5 == 4 && k == parts ? "NULL"
                          : i % 5 == 3             ? quote("D'" + pad(i + 1, 9) + "-" + std::to_string(k))
                                                   : quote(pad(i + 1, 9) + "/" + std::to_string(k));
            in.due = quote(dayText(day + days{30 * k}));
            in.value = money(k < parts ? cents / parts : cents - (parts - 1) * (cents / parts));
            n.instalments.push_back(std::move(in));
        }
    }
    return n;
}

// Returns false for tables it does not own, so the caller can try another generator. The entry's
// own rng is separate from this per-table rng, which only row() consumes.
bool Generator::entryRows(const Table& t) {
    const std::string name = upper(t.name);
    if (!Entries::isPart(name)) return false;
    Entries x{*this, {}};
    Rng rng(hashName(name, o_.seed));
    const Plan p = plan(t);
    long autoCounter = 0;
    for (int e = 1; e <= o_.companies; ++e)
        for (long i = 0; i < x.count(e); ++i) {
            const Entries::Entry n = x.entry(e, i);
            // This triple ties the header to its items, instalments and additions.
            const Values key{{"FORNECEDOR", n.supplier}, {"SERIE", n.series}, {"NUMERO_NF", n.number}};
            const auto put = [&](Values f) { row(t, p, f, e, i, rng, autoCounter); };
            if (name == "TBESTENTRADA") {
                Values f = key;
                f["DATA_DIGITACAO"] = n.typed;
                f["DATA_EMISSAO"] = n.emitted;
                f["DATA_ENTRADA"] = n.entered;
                f["COD_NAT_OPERACAO"] = n.nature;
                f["PRAZO_COMPRA"] = n.term;
                f["VALOR_NF"] = n.value;
                f["STATUS"] = n.status;
                f["DATA_HORA_CANCELAMENTO"] = n.cancelledAt;
                f["USUARIO_CANCELAMENTO"] = n.cancelledBy;
                f["OBSERVACAO"] = n.note;
                put(std::move(f));
            } else if (name == "TBESTENTRADA_PRAZOCOMPRA") {
                for (const Entries::Instalment& in : n.instalments) {
                    Values f = key;
                    f["PARCELA"] = in.number;
                    f["NUMERO_DOC"] = in.document;
                    f["VENCIMENTO"] = in.due;
                    f["VALOR"] = in.value;
                    put(std::move(f));
                }
            } else if (name == "TBESTENTRADA_ADICIONAIS" || name == "TBESTENTRADA_ADICIONAIS_ITENS") {
                const bool perItem = name == "TBESTENTRADA_ADICIONAIS_ITENS";
                for (const Entries::Addition& a : n.additions)
                    for (std::size_t k = 0; k < (perItem ? n.items.size() : 1); ++k) {
                        Values f = key;
                        f["ADICIONAL"] = a.code;
                        f["VALOR"] = perItem ? a.perItem[k] : a.value;
                        if (perItem) {
                            f["PRODUTO"] = n.items[k].product;
                            f["COR"] = n.items[k].colour;
                            f["TAMANHO"] = n.items[k].size;
                        }
                        put(std::move(f));
                    }
            } else {
                // A cancelled entry's items moved no stock.
                const bool movement = name == "TBUNIMOV_ALMOX";
                // Only the movement table drops cancelled entries; the items table keeps their
                // rows with GEROU_ESTOQUE 'N'.
                if (movement && !n.open) continue;
                long seq = 0;
                for (const Entries::Item& it : n.items) {
                    Values f{{"PRODUTO", it.product},
                             {"COR", it.colour},
                             {"TAMANHO", it.size},
                             {"QUANTIDADE", it.quantity},
                             {"IDENTIFICADOR", std::to_string(it.id)}};
                    if (movement) {
                        f["DATA"] = n.entered;
                        f["ALMOX"] = it.place;
                        f["ORIGEM"] = quote("ENT");
                    } else {
                        // insert leaves existing columns alone; the key columns differ from the
                        // item ones, so all three are added.
                        f.insert(key.begin(), key.end());
                        f["VALOR_UNITARIO"] = it.unitValue;
                        f["SEQ_ITEM"] = std::to_string(++seq);
                        f["CST_ICMS"] = it.cst;
                        f["ALIQUOTA_ICMS_NORMAL"] = it.rate;
                        f["CFOP"] = quote(i % 2 ? "1102" : "2102");
                        f["GEROU_ESTOQUE"] = quote(n.open ? "S" : "N");
                    }
                    put(std::move(f));
                }
            }
        }
    return true;
}

// Only the GERA_ICMS and INTEGRADO_ESF columns of a row that has CODIGO are changed; every other
// value is returned untouched.
std::string Generator::natureFlag(std::string_view column, const Values& key, std::string v) {
    const auto code = key.find("CODIGO");
    if (code == key.end() || (column != "GERA_ICMS" && column != "INTEGRADO_ESF")) return v;
    if (Entries::fiscal(code->second)) return quote("S");
    // For a non-fiscal code, code % 8 == 0 sets GERA_ICMS to 'N' (code 8), and otherwise
    // INTEGRADO_ESF is 'N' (code 4). The other flag is 'S'.
    const bool icms = std::atol(code->second.c_str()) % 8 == 0;
    return quote(icms == (column == "GERA_ICMS") ? "N" : "S");
}

}  // namespace talvex::gen
