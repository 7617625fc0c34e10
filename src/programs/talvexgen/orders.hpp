// The orders of talvexgen (orders.cpp). An order and everything that
// hangs on it (items, consumer, instalments, receivable with its documents and write-offs,
// pre-dated cheques, NF-e and NFC-e records, fiscal-document rows, related-order marker) are decided
// by the company and the order's number alone, so the tables agree whichever of them is generated,
// and they name rows the generator writes: customers the company keeps, its salespeople, natures,
// payment conditions, products with their grid rows and price items, banks, fiscal printers.
//
// Order i's document is i % 6 (coupon, invoice, NF-e, NFC-e, proposal, none) and its payment
// (i / 6) % 4, the kind of its payment condition (cash, instalments, pre-dated cheque, billed
// customer), so any 24 orders in a row hold every pair. Sales fall in the 30 days before --today,
// one in ten on --today and one in ten on the day before; one sale in thirteen is cancelled. Each
// fiscal printer closes every day but today with a Z reduction whose coupon-number range holds the
// coupons of that printer and day. Receivables without an order are a shape of their own here.
//
// Every column of an order and of the rows that hang on it holds, in some sale of a month, a value
// other than its default and other than NULL (NF-e numbers denied or voided, NFC-e in contingency or
// waiting, blocked instalments, the documents of write-offs, the register receipt a cash write-off
// was taken in), so a column a copy leaves out never passes a column-for-column comparison.
//
// The period copies read these tables and more: a table in kTables without rows of its own yet
// (register movements, closings, cash-book entries, fiscal books) gets none until its shape is
// written here, from the orders it belongs to.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "generator.hpp"

namespace talvex::gen {

struct Generator::Orders {
    enum Document { Coupon, Invoice, Nfe, Nfce, Proposal, NoDocument };
    enum Payment { Cash, Instalments, Cheque, Billed };  // a payment condition's kind, by its code

    struct Item {
        std::string product, colour, size, group, quantity, unit, suggested, sold, cst, rate, ecfCst, ecfRate, table,
            totalizer, cfop, status, base, icms;
        long id = 0;  // IDENTIFICADOR: the stock movements of the item; 0 none
    };
    struct Pay {
        std::string when, value, cash = "0", cheque = "0", deposit = "0";
    };
    struct Instalment {
        std::string number, value, paid, closedOn = "NULL", due;
        std::vector<Pay> payments;
    };
    struct Receivable {
        std::string customer, series, number, order = "NULL", issued, typed, value;
        std::vector<Instalment> instalments;
    };
    struct PostDated {
        std::string bank, agency, account, number, due, value, settled = "NULL";
    };
    struct Record {  // an NF-e or NFC-e transmission record
        std::string status, message, printed, xml, cancelXml = "NULL", voidXml = "NULL", backupXml = "NULL", consulted,
                                                   queries;
    };
    struct Order {
        Document doc = NoDocument;
        Payment pay = Cash;
        bool cancelled = false, consumer = false;
        std::string number, customer, condition, salesperson, nature, ordered, sold, soldAt, typed, status, note,
            related;
        std::string invoice = quote("0000000"), invoiceSeries = "NULL", model = "NULL", nfeKey = "NULL";
        std::string ecfSeries = "NULL", coupon = "NULL", reduction = "NULL";
        std::string nfceNumber = "NULL", nfceKey = "NULL";
        long cents = 0, base = 0, icms = 0;
        std::vector<Item> items;
        std::vector<std::pair<std::string, long>> parcels;  // due, cents
        std::vector<Receivable> receivable;                 // none, one or two
        std::vector<PostDated> cheques;
        std::vector<Record> nfe, nfce;
        std::vector<std::pair<long, std::string>> documents;  // fiscal-document rows: id, kind
    };
    struct Reduction {
        long id = 0, day = 0, printer = 0;  // day: 0 = 29 days before --today
    };

    Generator& g;

    // Every table of the orders' shape; a later shape adds its writer to rowsOf.
    static constexpr const char* kTables[] = {
        "TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENCONSUMIDOR", "TBVENPEDIDO_RELACIONADOS", "TBVENPEDIDO_PARCELAS",
        "TBVENPEDIDO_DOC_FISCAL", "TBVENNFECORVANE", "TBVENNFCE", "TBVENECF_REDUCAO", "TBVENECF_REDUCAO_TOTALIZADOR",
        "TBRECORIGEM", "TBRECDOCUMENTO", "TBRECBAIXA", "TBUNIBLOQUEIO", "TBRECDOCOCORRENCIA", "TBRECPREDATADO",
        // Rows of their own with the period copies.
        "TBVENMOVIMENTO", "TBVENFECHAMENTO", "TBCXALANCTO", "TBESFENTRADA", "TBESFENTRADAITENS",
        "TBESFENTRADATRANSPORTE", "TBESFENTRADAFRETETOTALIZADOR", "TBESFSAIDA", "TBESFSAIDAITENS",
        "TBESFSAIDATRANSPORTE", "TBESFFATURA", "TBESFFATURAPARCELAS"};

    static bool isPart(std::string_view name);

    static Payment kindOf(const std::string& condition);

    static constexpr long kCouponRange = 30000;  // coupon numbers a printer may use in one day
    static constexpr long kFirstItem = 5000000;  // item identifiers past the stock entries' own

    long count(int) const;
    long freeReceivables(int e) const;

    // The customers (TIPOCF 'C' or 'A') the company keeps.
    const std::vector<std::string>& customers(int e) const;

    const std::vector<std::string>& conditions(Payment kind) const;

    std::string printer(long p) const;

    std::chrono::sys_days dayOf(long back) const;
    std::string day(long back) const;
    std::string at(long back, int hour, Rng& rng) const;
    static std::string money(long cents);

    // 44 digits: state, year and month, the company's tax number, model, series, number, a check.
    static std::string accessKey(int e, long i, const char* model);

    // A signed document: apostrophes, quotes, line breaks of both kinds, accents, a backslash and text
    // that reads like a parameter, all of which the copy must keep.
    std::string xml(const char* kind, int e, long i, Rng& rng) const;
    static std::string digits(long i);

    Reduction reductionOf(long back, long printerNo) const;

    Order order(int e, long i) const;

    void items(Order& o, int e, long i, Rng& rng) const;

    Record record(int e, long i, long back, bool nfe, Rng& rng) const;

    Receivable receivable(int e, long i, long back, const Order& o) const;

    // Open, partly or fully paid, between the sale day and today (one document in four today or
    // yesterday: what a scheduled run takes); in cash, by cheque at sight, by deposit, or both.
    void payments(Instalment& n, long cents, long i, long k, long back, Rng& rng) const;

    // A document no order made (a loan, a renegotiation): issued in the last 30 days.
    Receivable freeReceivable(int e, long i) const;

    using Put = std::function<void(Values, long)>;

    void receivableRows(std::string_view name, int e, const Receivable& r, long i, const Put& put) const;

    static Values orderKey(const Order& o);

    // The rows of `name` that order i of the company has.
    void rowsOf(std::string_view name, int e, long i, const Put& put) const;

    // One Z reduction per printer and closed day, with its totalizers.
    void reductionRows(std::string_view name, int e, const Put& put) const;

    mutable std::map<int, std::vector<std::string>> customers_;
    mutable std::map<Payment, std::vector<std::string>> conditions_;
};

}  // namespace talvex::gen
