// The fiscal books of talvexgen, from the orders and the stock entries. An exit document is the
// book's record of an order (an invoice, an NF-e, a fiscal printer's coupon, or a sale without a
// document whose number is "000000"); an entry document is the book's record of a stock entry. Both
// are decided by the company and the order's or entry's number alone, so the book's tables agree
// with each other and with the orders and entries.
//
// Exits: their identifier is the company's and the order's (no counter), so items and invoices
// name it; one in three of each kind names no order; coupons carry their printer, number and Z
// reduction.
// Transport rows for one invoice in three; invoices for sales on instalments, two of them for the
// coupons and NF-e, each with its own instalments. Entries: the open stock entries but one in five,
// with their items, transport and freight totals for one in two, invoices for two in three.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "entries.hpp"
#include "orders.hpp"

namespace talvex::gen {

struct Generator::FiscalBooks {
    Generator& g;

    static bool isPart(std::string_view name) {
        for (const char* t :
             {"TBESFENTRADA", "TBESFENTRADAITENS", "TBESFENTRADATRANSPORTE", "TBESFENTRADAFRETETOTALIZADOR",
              "TBESFSAIDA", "TBESFSAIDAITENS", "TBESFSAIDATRANSPORTE", "TBESFFATURA", "TBESFFATURAPARCELAS"})
            if (name == t) return true;
        return false;
    }

    using Put = std::function<void(Values, long)>;

    static long exitId(int e, long i) { return e * 10000000L + i + 1; }
    // Invoice identifiers: exits' below 500 000 000 per company block, entries' above.
    static long exitInvoice(int e, long i, long k) { return e * 20000000L + i * 2 + k + 1; }
    static long entryInvoice(int e, long i, long k) { return 500000000L + e * 20000000L + i * 2 + k + 1; }

    static bool hasExit(const Orders::Order& o) { return o.doc != Orders::Proposal && !o.cancelled; }

    void exitRows(const Orders& x, std::string_view name, int e, long i, const Put& put) const {
        const Orders::Order o = x.order(e, i);
        if (!hasExit(o)) return;
        // A sale without a document is in the books as "000000" with no printer: passed over by the copy.
        if (o.doc == Orders::NoDocument && i % 12 != 5) return;
        if (o.doc == Orders::Nfce) return;
        const bool coupon = o.doc == Orders::Coupon;
        const std::string id = std::to_string(exitId(e, i));
        const std::string series = coupon || o.doc == Orders::NoDocument ? quote("ECF") : quote("1");
        const std::string nf =
            o.doc == Orders::Invoice || o.doc == Orders::Nfe ? quote(pad(i + 1, 9)) : quote("000000");
        if (name == "TBESFSAIDA") {
            Values f{{"ID", id}, {"SERIE", series}, {"NF", nf}, {"DATA", o.sold}, {"DT_DOC", o.sold}};
            f["PEDIDO"] = i / 6 % 3 == 1 ? (i / 6 % 2 ? "NULL" : "''") : o.number;
            // Some coupons' books lost their printer's series: their key holds a NULL.
            f["SERIE_ECF"] = coupon && i / 6 % 4 == 3 ? "NULL" : o.ecfSeries;
            f["NUMERO_ECF"] = f["NUMERO_COO"] = o.coupon;
            f["ID_ECFREDUCAO"] = coupon ? (o.reduction == "NULL" ? "0" : o.reduction) : "0";
            f["COD_MOD"] = o.model;
            f["CHV_NFE"] = o.nfeKey;
            f["VL_DOC"] = f["VALOR_CONTABIL"] = Orders::money(o.cents);
            f["BASE_CALC_ICMS"] = Orders::money(o.base);
            f["VLR_ICMS"] = Orders::money(o.icms);
            f["TXT_COMPL"] = i % 4 == 0 ? quote("Pedido " + std::to_string(i + 1) + ": 'entregue' C:\\Notas") : "NULL";
            return put(std::move(f), i);
        }
        if (name == "TBESFSAIDAITENS") {
            long seq = 0;
            for (const Orders::Item& it : o.items) {
                Values f{{"ID_SAIDA", id}, {"SEQUENCIA", std::to_string(++seq)}, {"SERIE", series}, {"NF", nf}};
                f["PRODUTO"] = it.product;
                f["COR"] = it.colour;
                f["TAMANHO"] = it.size;
                f["QUANTIDADE"] = it.quantity;
                f["VALORUNITARIO"] = it.sold;
                f["CST_ICMS"] = it.cst == "NULL" ? "NULL" : it.cst;
                f["CFOP"] = it.cfop;
                f["TOTALIZADOR_ECF"] = it.totalizer;
                f["VL_BC_ICMS"] = it.base;
                f["VL_ICMS"] = it.icms;
                put(std::move(f), i);
            }
            return;
        }
        if (name == "TBESFSAIDATRANSPORTE") {
            if (nf != quote("000000") && i / 6 % 3 == 0)
                put({{"SERIE", series}, {"NF", nf}, {"DATAEMISSAO", o.sold}}, i);
            return;
        }
        if (o.pay != Orders::Instalments && o.pay != Orders::Billed) return;
        const long invoices = i % 2 == 0 ? 2 : 1;
        for (long k = 0; k < invoices; ++k) {
            const std::string fatura = std::to_string(exitInvoice(e, i, k));
            const long parts = 1 + (i + k) % 3;
            if (name == "TBESFFATURA") {
                put({{"ID_FATURA", fatura},
                     {"ID_SAIDA", id},
                     {"SERIE_SAIDA", series},
                     {"NF_SAIDA", nf},
                     {"SERIE_ENTRADA", "NULL"},
                     {"NF_ENTRADA", "NULL"},
                     {"FORNECEDOR", "NULL"},
                     {"NUM_TIT", quote(pad(i + 1, 7) + "-" + std::to_string(k + 1))},
                     {"QTD_PARC", std::to_string(parts)}},
                    i);
            } else if (name == "TBESFFATURAPARCELAS") {
                for (long q = 1; q <= parts; ++q)
                    put({{"ID_FATURA", fatura},
                         {"NUM_PARC", std::to_string(q)},
                         {"NUM_TIT", quote(pad(i + 1, 7) + "-" + std::to_string(k + 1))},
                         {"DT_VCTO", o.sold}},
                        i);
            }
        }
    }

    void entryRows(Entries& x, std::string_view name, int e, long i, const Put& put) const {
        const Entries::Entry n = x.entry(e, i);
        if (!n.open || i % 5 == 4) return;
        const Values key{{"SERIE", n.series}, {"NF", n.number}, {"FORNECEDOR", n.supplier}};
        if (name == "TBESFENTRADA") {
            Values f = key;
            f["DATA_DOC"] = n.emitted;
            f["DATA_ENT"] = n.entered;
            f["VALOR_CONTABIL"] = f["VL_DOC"] = n.value;
            f["TXT_COMPL"] = n.note;
            f["PEDIDO"] = "NULL";
            return put(std::move(f), i);
        }
        if (name == "TBESFENTRADAITENS") {
            long seq = 0;
            for (const Entries::Item& it : n.items) {
                Values f = key;
                f["SEQUENCIA"] = std::to_string(++seq);
                f["PRODUTO"] = it.product;
                f["COR"] = it.colour;
                f["TAMANHO"] = it.size;
                f["QUANTIDADE"] = it.quantity;
                f["VALORUNITARIO"] = it.unitValue;
                f["CST_ICMS"] = it.cst;
                f["ALIQUOTA_ICMS"] = it.rate;
                put(std::move(f), i);
            }
            return;
        }
        if (name == "TBESFENTRADATRANSPORTE" || name == "TBESFENTRADAFRETETOTALIZADOR") {
            if (i % 2) return;
            if (name == "TBESFENTRADATRANSPORTE") {
                Values f = key;
                f["DATAEMISSAO"] = n.emitted;
                return put(std::move(f), i);
            }
            for (long k = 0; k < 1 + i % 4 / 2; ++k) {
                Values f = key;
                f["ID_FRETETOTALIZADOR"] = std::to_string(e * 10000000L + i * 2 + k + 1);
                put(std::move(f), i);
            }
            return;
        }
        if (i % 3 == 2) return;
        const long invoices = i % 3 == 0 ? 2 : 1;
        for (long k = 0; k < invoices; ++k) {
            const std::string fatura = std::to_string(entryInvoice(e, i, k));
            const std::string title = quote("E" + pad(i + 1, 6) + "/" + std::to_string(k + 1));
            const long parts = 1 + (i + k) % 3;
            if (name == "TBESFFATURA") {
                put({{"ID_FATURA", fatura},
                     {"SERIE_ENTRADA", n.series},
                     {"NF_ENTRADA", n.number},
                     {"FORNECEDOR", n.supplier},
                     {"ID_SAIDA", "NULL"},
                     {"SERIE_SAIDA", "NULL"},
                     {"NF_SAIDA", "NULL"},
                     {"NUM_TIT", title},
                     {"QTD_PARC", std::to_string(parts)}},
                    i);
            } else if (name == "TBESFFATURAPARCELAS") {
                for (long q = 1; q <= parts; ++q)
                    put({{"ID_FATURA", fatura},
                         {"NUM_PARC", std::to_string(q)},
                         {"NUM_TIT", title},
                         {"DT_VCTO", n.entered}},
                        i);
            }
        }
    }
};

bool Generator::fiscalBookRows(const Table& t) {
    const std::string name = upper(t.name);
    if (!FiscalBooks::isPart(name)) return false;
    const FiscalBooks b{*this};
    Rng rng(hashName(name, o_.seed));
    const Plan p = plan(t);
    long autoCounter = 0;
    const Orders orders{*this, {}, {}};
    for (int e = 1; e <= o_.companies; ++e) {
        const FiscalBooks::Put put = [&](Values f, long i) { row(t, p, f, e, i, rng, autoCounter); };
        if (name.rfind("TBESFENTRADA", 0) != 0)
            for (long i = 0; i < orders.count(e); ++i) b.exitRows(orders, name, e, i, put);
        if (name.rfind("TBESFSAIDA", 0) != 0) {
            Entries entries{*this, {}};
            for (long i = 0; i < entries.count(e); ++i) b.entryRows(entries, name, e, i, put);
        }
    }
    return true;
}

}  // namespace talvex::gen
