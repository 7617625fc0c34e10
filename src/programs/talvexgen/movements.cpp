// The money movements of talvexgen and the stock movements of sales, following the orders
// (orders.hpp). A company's two cash registers ('001' and '002') register the sales paid at the
// counter (cash, debit or credit card, cheque; of every document, so some belong to sales the period
// copies leave out), a change supply every morning, withdrawals and write-off receipts (type '6') on
// some days; each register closes every day but today, its closings numbered by day, so both registers
// have a closing of each number. The cash book holds a receipt of every receivable payment in cash or
// by cheque, linked to the instalment and payment it receives (TBCXALANCTO_LIG_REC), the day's
// closing of each register and expenses, some with cost-centre and accounting columns; its codes run
// per cash box and day. The items of open sales move stock.
// All of it is decided by the company and the orders alone, as the orders' own rows are.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "orders.hpp"

namespace talvex::gen {

// Builds a company's register movements, closings, cash book and sale stock movements from the
// orders alone, through the Generator it holds. book(e) works out the whole book for one company.
// rows() and saleStock() hand each table's rows to a Put callback, and receiptMoves() reads the
// book too. No state is kept between calls, so every call rebuilds the book the same way, and the
// four tables agree without being written together.
struct Generator::Movements {
    // One register movement. The text fields hold SQL literals, back is the number of days before
    // --today, the amounts are in cents, and operation is set only after all moves are sorted.
    struct Move {
        std::string reg, when, order = "NULL", type, history, complement = "NULL", user;
        long back = 0, cash = 0, cheque = 0, product = 0, change = 0, credit = 0, debit = 0, operation = 0;
    };
    // One register's closing for one day: the earliest and latest stamps of that day's moves, and
    // the informed balance summed from them.
    struct Closing {
        std::string reg, first, last, user, closedAt;
        long number = 0, back = 0, change = 0, informed = 0;
    };
    // One cash-book entry. day and code are filled only after the entries are sorted by box and
    // time.
    struct Entry {
        std::string box, day, when, history, first = "NULL", second = "NULL", document = "NULL", origin, user;
        long cash = 0, cheque = 0, settled = 0, code = 0;
        bool costCentre = false;
        // A receipt's link: the instalment and the payment it receives; empty for other entries.
        std::string customer, series, instalment, paid;
    };
    struct Book {
        std::vector<Move> moves;
        std::vector<Closing> closings;
        std::vector<Entry> entries;
    };

    // Supplies the options, the seed and the register codes, and is passed on to each Orders view
    // built here.
    Generator& g;

    // TBUNIMOV_ALMOX is not listed here; movementRows handles it on its own through saleStock.
    static bool isPart(std::string_view name) {
        return name == "TBVENMOVIMENTO" || name == "TBVENFECHAMENTO" || name == "TBCXALANCTO" ||
               name == "TBCXALANCTO_LIG_REC";
    }

    // Sales take register i % 2 by order number, and the daily moves take register r.
    static constexpr const char* kRegisters[] = {"001", "002"};
    // The "NULL" entry is written as an SQL NULL, not as text; the other entries carry quotes,
    // colons and backslashes.
    static constexpr const char* kExpenses[] = {"Frete: \"Transportadora D'Ávila\"",
                                                "Material de limpeza",
                                                "Vale :EMPRESA e :CODIGO",
                                                "Depósito C:\\Banco\\0001",
                                                "NULL",
                                                "Café e açúcar: copa"};

    // Reads two decimal places: "12.34" gives 12*100+34 = 1234, and "12" with no dot gives 1200.
    static long cents(const std::string& money) {
        const std::size_t dot = money.find('.');
        return std::atol(money.substr(0, dot).c_str()) * 100 +
               (dot == std::string::npos ? 0 : std::atol(money.substr(dot + 1).c_str()));
    }
    // The day of a quoted time stamp, quoted.
    static std::string dayOf(const std::string& when) { return when.substr(0, 11) + "'"; }

    // How many days before --today the order was sold; -1 none.
    static long backOf(const Orders& x, const Orders::Order& o) {
        // Only orders sold in the last 30 days (0..29 days back) get a number; older ones return
        // -1, and book() skips them.
        for (long b = 0; b < 30; ++b)
            if (x.day(b) == o.sold) return b;
        return -1;
    }

    // Every random value is drawn from an Rng seeded by company, register (or kind) and day. The
    // result therefore depends only on the company, the options and the orders, whichever table
    // asks first.
    Book book(int e) const {
        // Used only to read the orders, their receivables and the days and stamps before --today.
        const Orders x{g, {}, {}};
        Book k;
        std::vector<Move> all;
        // The sales paid at the counter.
        for (long i = 0; i < x.count(e); ++i) {
            const Orders::Order o = x.order(e, i);
            // Only documents that are not proposals and are paid Cash or Cheque pass the counter.
            // The Cash ones are then split into cash, debit and credit below.
            if (o.doc == Orders::Proposal || (o.pay != Orders::Cash && o.pay != Orders::Cheque)) continue;
            const long back = backOf(x, o);
            if (back < 0) continue;
            Move m;
            // Even order numbers go to register 001 and odd ones to 002.
            m.reg = kRegisters[i % 2];
            m.when = o.soldAt;
            m.back = back;
            m.order = o.number;
            m.type = quote("1");
            m.history = quote("VENDA");
            m.complement = quote("Pedido nº " + pad(i + 1, 7));
            m.user = quote(kUsers[i % std::size(kUsers)]);
            m.product = o.cents;
            // Cheque orders go in full to the cheque column. Cash orders go to debit card when i %
            // 5 == 1, to credit card when it is 3, and otherwise to cash.
            if (o.pay == Orders::Cheque) m.cheque = o.cents;
            else if (i % 5 == 1) m.debit = o.cents;
            else if (i % 5 == 3) m.credit = o.cents;
            else {
                // Cash is rounded up to the next 1000 cents, and the difference is the change. For
                // example, 2345 gives (2345+999)/1000*1000 = 3000 and change 655, while 3000 gives
                // 3000 and change 0.
                m.cash = (o.cents + 999) / 1000 * 1000;
                m.change = m.cash - o.cents;
            }
            all.push_back(std::move(m));
        }
        // Each register's day: the change in the morning, some withdrawals and write-off receipts.
        for (long r = 0; r < 2; ++r)
            for (long back = 0; back < 30; ++back) {
                // Seeded per company, register and day, so one day's times and amounts do not
                // shift when the order count changes.
                Rng rng(hashName("REGISTRADORA " + std::to_string(e) + " " + std::to_string(r) + " " +
                                     std::to_string(back),
                                 g.o_.seed));
                Move m;
                m.reg = kRegisters[r];
                m.back = back;
                m.user = quote(kUsers[(back + r) % std::size(kUsers)]);
                m.when = x.at(back, 7, rng);
                m.type = quote("2");
                m.history = quote("SUPRIMENTO DE TROCO");
                // Only every third day's supply carries a complement, and it matches the 10000
                // cents (100.00) set next.
                m.complement = back % 3 ? "NULL" : quote("Troco inicial: R$ 100,00 'moedas'");
                m.cash = 10000;
                all.push_back(m);
                // The same Move is pushed again. reg, back and user carry over, and change stays
                // 0, while when, type, history, complement and cash are reset. For example,
                // register 0 gets a withdrawal on day 0 and a receipt on day 1.
                if ((back + r) % 3 == 0) {
                    m.when = x.at(back, 18, rng);
                    m.type = quote("3");
                    m.history = quote("SANGRIA");
                    m.complement = quote("Envelope nº " + std::to_string(back + 1) + " C:\\Cofre\\" + kRegisters[r]);
                    m.cash = rng.range(5000, 50000);
                    all.push_back(m);
                }
                if ((back + r) % 4 == 1) {
                    m.when = x.at(back, 15, rng);
                    m.type = quote("6");
                    m.history = quote("BAIXA DO CONTAS A RECEBER");
                    // Reset here because the withdrawal above may have left its envelope text.
                    m.complement = "NULL";
                    m.cash = rng.range(1000, 20000);
                    all.push_back(m);
                }
            }
        // Compares the quoted stamp text. Being stable, equal stamps keep the order they were
        // pushed in, with sales before the daily moves.
        std::stable_sort(all.begin(), all.end(),
                         [](const Move& a, const Move& b) { return a.reg != b.reg ? a.reg < b.reg : a.when < b.when; });
        long operation = 0;
        for (std::size_t n = 0; n < all.size(); ++n) {
            // Operation numbers restart at 1 for each register and count across all 30 days in
            // time order. receiptMoves publishes these numbers for type '6'.
            if (n == 0 || all[n].reg != all[n - 1].reg) operation = 0;
            all[n].operation = ++operation;
        }
        k.moves = all;

        // Every register closes every day before today; the closing's number is the day's.
        for (long r = 0; r < 2; ++r)
            for (long back = 29; back >= 1; --back) {
                Closing c;
                c.reg = kRegisters[r];
                c.back = back;
                c.number = 30 - back;
                for (const Move& m : all) {
                    if (m.reg != c.reg || m.back != back) continue;
                    if (c.first.empty() || m.when < c.first) c.first = m.when;
                    if (c.last.empty() || m.when > c.last) c.last = m.when;
                    // Withdrawals subtract their cash, and every other move adds cash minus
                    // change. For example, supply 10000, then a sale of 3000 cash with change 655,
                    // then a withdrawal of 8000 gives 10000+2345-8000 = 4345. Card and cheque
                    // amounts are left out.
                    c.informed += m.type == quote("3") ? -m.cash : m.cash - m.change;
                }
                if (c.first.empty()) continue;
                Rng rng(hashName("FECHAMENTO " + std::to_string(e) + " " + std::to_string(r) + " " +
                                     std::to_string(back),
                                 g.o_.seed));
                c.user = quote(kUsers[(back * 3 + r) % std::size(kUsers)]);
                c.closedAt = x.at(back, 22, rng);
                // The morning supply, 100.00, is the balance left as change.
                c.change = 10000;
                k.closings.push_back(std::move(c));
            }

        // The cash book: receipts of receivables, closings and expenses.
        std::vector<Entry> book;
        // One receipt per payment that has any cash or cheque; payments made only in other forms
        // give none.
        const auto receipts = [&](const Orders::Receivable& v) {
            for (const Orders::Instalment& n : v.instalments)
                for (const Orders::Pay& p : n.payments) {
                    if (cents(p.cash) + cents(p.cheque) == 0) continue;
                    Entry b;
                    b.box = quote("001");
                    b.when = p.when;
                    b.history = quote("RECEBIMENTO DE CLIENTE");
                    // substr(1, size-2) strips the literal's quotes, so '123' is embedded as 123.
                    b.first = quote("REF. " + v.number.substr(1, v.number.size() - 2));
                    b.second = quote("CLIENTE:" + v.customer.substr(1, v.customer.size() - 2));
                    b.document = v.number;
                    b.origin = quote("REC");
                    b.user = quote("caixa 01");
                    b.cash = cents(p.cash);
                    b.cheque = cents(p.cheque);
                    // A non-empty customer is what marks a receipt; TBCXALANCTO_LIG_REC writes
                    // only these entries.
                    b.customer = v.customer;
                    b.series = v.series;
                    b.instalment = n.number;
                    b.paid = p.value;
                    book.push_back(std::move(b));
                }
        };
        // Receivables of the orders first, then the free receivables.
        for (long i = 0; i < x.count(e); ++i)
            for (const Orders::Receivable& v : x.order(e, i).receivable) receipts(v);
        for (long i = 0; i < x.freeReceivables(e); ++i) receipts(x.freeReceivable(e, i));
        // Each closing becomes a box 002 entry on its closing stamp. It counts only the day's
        // sales (type '1'), as cash minus change and as cheques; supplies, withdrawals and card
        // sales are left out.
        for (const Closing& c : k.closings) {
            Entry b;
            b.box = quote("002");
            b.when = c.closedAt;
            b.history = quote("FECHAMENTO DE CAIXA");
            b.first = quote("Registradora " + c.reg + " nº " + std::to_string(c.number));
            b.origin = quote("FEC");
            b.user = c.user;
            for (const Move& m : all)
                if (m.reg == c.reg && m.back == c.back && m.type == quote("1")) {
                    b.cash += m.cash - m.change;
                    b.cheque += m.cheque;
                }
            book.push_back(std::move(b));
        }
        // Expenses fall on even days only, with text kExpenses[back/2 % 6]. Day 0 gets the first
        // text, a note, the settled amount and the cost-centre columns; day 2 gets none of these
        // extras; day 6 is settled but has no cost centre.
        for (long back = 0; back < 30; ++back) {
            if (back % 2) continue;
            Rng rng(hashName("DESPESA " + std::to_string(e) + " " + std::to_string(back), g.o_.seed));
            Entry b;
            b.box = quote("001");
            b.when = x.at(back, 11, rng);
            const char* text = kExpenses[back / 2 % std::size(kExpenses)];
            b.history = std::string_view(text) == "NULL" ? "NULL" : quote(text);
            b.first = back % 4 ? "NULL" : quote("Nota nº " + std::to_string(back * 7 + 1) + ": 'paga'");
            b.origin = quote("CXA");
            b.user = quote(kUsers[back % std::size(kUsers)]);
            // Stored as a negative outflow; settled, when set, holds the same amount as a
            // positive.
            b.cash = -rng.range(500, 30000);
            b.settled = back % 3 ? 0 : -b.cash;
            b.costCentre = back % 4 == 0;
            book.push_back(std::move(b));
        }
        // After this sort, codes restart at 1 for each box and day. For example, three 001 entries
        // on one day get 1, 2 and 3, and the next day starts again at 1. Together, box, day and
        // code identify an entry.
        std::stable_sort(book.begin(), book.end(), [](const Entry& a, const Entry& b) {
            return a.box != b.box ? a.box < b.box : a.when < b.when;
        });
        long code = 0;
        for (std::size_t n = 0; n < book.size(); ++n) {
            book[n].day = dayOf(book[n].when);
            if (n == 0 || book[n].box != book[n - 1].box || dayOf(book[n - 1].when) != book[n].day) code = 0;
            book[n].code = ++code;
        }
        k.entries = std::move(book);
        return k;
    }

    // Orders::money gets the absolute value, and a minus sign is put in front for negatives such
    // as expenses.
    static std::string amount(long c) { return c < 0 ? "-" + Orders::money(-c) : Orders::money(c); }

    using Put = std::function<void(Values, long)>;

    // The book is rebuilt on every call, and n counts the rows handed to put for this table only.
    // Moves from an earlier day point at that day's closing number 30 - back; today's moves get
    // NULL because today is not closed.
    void rows(std::string_view name, int e, const Put& put) const {
        const Book k = book(e);
        long n = 0;
        if (name == "TBVENMOVIMENTO")
            for (const Move& m : k.moves)
                put({{"REGISTRADORA", quote(m.reg)},
                     {"OPERACAO", std::to_string(m.operation)},
                     {"PEDIDO", m.order},
                     {"DATA_REGISTRO", m.when},
                     {"CHEQUE", amount(m.cheque)},
                     {"DINHEIRO", amount(m.cash)},
                     {"PRODUTO", amount(m.product)},
                     {"TROCO", amount(m.change)},
                     {"HISTORICO_CXA", m.history},
                     {"COMPLEMENTO", m.complement},
                     {"FECHAMENTO", m.back > 0 ? std::to_string(30 - m.back) : "NULL"},
                     {"CARTAO_CREDITO", amount(m.credit)},
                     {"CARTAO_DEBITO", amount(m.debit)},
                     {"TIPO", m.type},
                     {"USUARIO", m.user}},
                    n++);
        // OPERADOR is chosen by closing number, apart from the user who closed it.
        if (name == "TBVENFECHAMENTO")
            for (const Closing& c : k.closings)
                put({{"REGISTRADORA", quote(c.reg)},
                     {"FECHAMENTO", std::to_string(c.number)},
                     {"DATA_PRI_REGISTRO", c.first},
                     {"DATA_ULT_REGISTRO", c.last},
                     {"OPERADOR", quote(kUsers[c.number % std::size(kUsers)])},
                     {"USUARIO_FECHOU", c.user},
                     {"DATA_FECHAMENTO", c.closedAt},
                     {"SALDO_TROCO", amount(c.change)},
                     {"SALDO_INFORMADO", amount(c.informed)}},
                    n++);
        if (name == "TBCXALANCTO")
            for (const Entry& b : k.entries) {
                // Every cost-centre id reuses the entry's code. CONTA_CTB prefixes "110", so code
                // 3 gives "1103", and CODIGO pads the code to five digits, "00003".
                const std::string no = std::to_string(b.code);
                put({{"CAIXA", b.box},
                     {"DATA", b.day},
                     {"CODIGO", quote(pad(b.code, 5))},
                     {"HISTORICO", b.history},
                     {"VALOR_DH", amount(b.cash)},
                     {"VALOR_CH", amount(b.cheque)},
                     {"COMPLEMENTO1", b.first},
                     {"COMPLEMENTO2", b.second},
                     {"DOCUMENTO", b.document},
                     {"ORIGEM", b.origin},
                     {"USUARIO", b.user},
                     {"AMORTIZACAO", amount(b.settled)},
                     {"EMPRESA_CCUSTO", b.costCentre ? quote(pad(e, 3)) : "NULL"},
                     {"CODIGO_CCUSTO", b.costCentre ? no : "NULL"},
                     {"EMPRESA_APL", b.costCentre ? quote(pad(e, 3)) : "NULL"},
                     {"CODIGO_APL", b.costCentre ? no : "NULL"},
                     {"ID_MOV_CCUSTO", b.costCentre ? no : "NULL"},
                     {"ID_TRANSFERENCIA", b.costCentre ? no : "NULL"},
                     {"ID_INTEGRACAO_CTB", b.costCentre ? no : "NULL"},
                     {"CONTA_CTB", b.costCentre ? "110" + no : "NULL"},
                     {"DATA_DIGITACAO", b.when}},
                    n++);
            }
        // Each link row repeats the CAIXA, DATA and CODIGO of its cash-book receipt, so the two
        // rows name each other.
        if (name == "TBCXALANCTO_LIG_REC")
            for (const Entry& b : k.entries)
                if (!b.customer.empty())
                    put({{"CAIXA", b.box},
                         {"DATA", b.day},
                         {"CODIGO", quote(pad(b.code, 5))},
                         {"CLIENTE", b.customer},
                         {"SERIE", b.series},
                         {"NR_DOCUMENTO", b.document},
                         {"PARCELA", b.instalment},
                         {"DATA_PAGAMENTO", b.when},
                         {"VALOR", b.paid}},
                        n++);
    }

    // The stock the items of open sales moved, one row per item that moves stock; the first item of
    // one sale in five comes from two places (one movement each, adding up to the item's quantity).
    // Stock adjustments of the products of the items that move none (identifier 0 means no movement
    // of a sale): movements of identifier 0 of another origin.
    void saleStock(int e, const Put& put) const {
        // The places fall back to "1" when TBESTALMOX yields no codes.
        const Orders x{g, {}, {}};
        const std::vector<std::string>& places = g.codes("TBESTALMOX", "CODIGO");
        // Keys of product+colour+size already adjusted, so each combination gets only one AJU row.
        std::set<std::string> ajustados;
        for (long i = 0; i < x.count(e); ++i) {
            const Orders::Order o = x.order(e, i);
            // The adjustments come before the skip below, so proposals and cancelled orders in
            // every fourth position (i % 4 == 1) can still give them.
            for (const Orders::Item& it : o.items)
                if (it.id == 0 && i % 4 == 1 && ajustados.insert(it.product + it.colour + it.size).second)
                    put({{"PRODUTO", it.product},
                         {"COR", it.colour},
                         {"TAMANHO", it.size},
                         {"DATA", o.ordered},
                         {"ALMOX", places.empty() ? "1" : places.front()},
                         {"ORIGEM", quote("AJU")},
                         {"IDENTIFICADOR", "0"},
                         {"QUANTIDADE", "1.000"}},
                        i);
            // Proposals and cancelled orders move no stock, and items with identifier 0 are
            // skipped next.
            if (o.doc == Orders::Proposal || o.cancelled) continue;
            for (std::size_t k = 0; k < o.items.size(); ++k) {
                const Orders::Item& it = o.items[k];
                if (it.id == 0) continue;
                const auto move = [&](std::size_t place, const std::string& quantity) {
                    put({{"PRODUTO", it.product},
                         {"COR", it.colour},
                         {"TAMANHO", it.size},
                         {"DATA", o.sold},
                         {"ALMOX", places.empty() ? "1" : places[place % places.size()]},
                         {"ORIGEM", quote("VEN")},
                         {"IDENTIFICADOR", std::to_string(it.id)},
                         {"QUANTIDADE", quantity}},
                        i);
                };
                // The quantity is read in thousandths: "2.500" gives 2500.
                const std::size_t dot = it.quantity.find('.');
                const long milli = std::atol(it.quantity.substr(0, dot).c_str()) * 1000 +
                                   std::atol(it.quantity.substr(dot + 1).c_str());
                // Halves the quantity over the first two places. 2500 gives 1.250 and 1.250, and 3
                // gives 0.001 and 0.002, so the two still add up to the item. milli > 1 keeps each
                // half above zero.
                if (k == 0 && i % 5 == 1 && places.size() > 1 && milli > 1) {
                    const auto text = [](long m) { return std::to_string(m / 1000) + "." + pad(m % 1000, 3); };
                    move(0, text(milli / 2));
                    move(1, text(milli - milli / 2));
                } else {
                    move(0, it.quantity);
                }
            }
        }
    }
};

// Built once per company from a fresh book, then cached. There is at most one type '6' move per
// register and day, so emplace never meets a duplicate key.
const std::map<std::string, long>& Generator::receiptMoves(int e) {
    if (const auto it = receiptMoves_.find(e); it != receiptMoves_.end()) return it->second;
    std::map<std::string, long> m;
    for (const Movements::Move& v : Movements{*this}.book(e).moves)
        if (v.type == quote("6")) m.emplace(v.when.substr(0, 11) + " " + v.reg, v.operation);
    return receiptMoves_[e] = std::move(m);
}

// Returns false for tables this part does not write. TBUNIMOV_ALMOX first gets the entries'
// movements through entryRows, then the sales' movements.
bool Generator::movementRows(const Table& t) {
    const std::string name = upper(t.name);
    const bool stock = name == "TBUNIMOV_ALMOX";
    if (!stock && !Movements::isPart(name)) return false;
    if (stock) entryRows(t);  // the entries' movements first
    const Movements m{*this};
    // One generator for the whole table, shared by every company in turn, as is autoCounter.
    // Values the put maps leave unset therefore depend on the order in which rows are written.
    Rng rng(hashName(name + " MOVIMENTOS", o_.seed));
    const Plan p = plan(t);
    long autoCounter = 0;
    for (int e = 1; e <= o_.companies; ++e) {
        const Movements::Put put = [&](Values f, long i) { row(t, p, f, e, i, rng, autoCounter); };
        if (stock) m.saleStock(e, put);
        else m.rows(name, e, put);
    }
    return true;
}

}  // namespace talvex::gen
