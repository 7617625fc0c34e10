// The generator's orders, whose shape orders.hpp tells.
#include "orders.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

#include "entries.hpp"

namespace talvex::gen {

// Linear search over kTables; true only for a table this class fills, which is how orderRows
// decides whether to take a table or return false for it.
bool Generator::Orders::isPart(std::string_view name) {
    return std::find(std::begin(kTables), std::end(kTables), name) != std::end(kTables);
}

// Reads the code's leading digits with atol and keeps the remainder by 4, so "7" gives 3 and a
// code with no leading digits counts as 0; conditionFlag classifies condition codes by the same
// rule, so an order's payment kind and the flags on its condition agree.
Generator::Orders::Payment Generator::Orders::kindOf(const std::string& condition) {
    return static_cast<Payment>(std::atol(condition.c_str()) % 4);
}

// Every company gets the same count; a negative orders option falls back to the rows option.
long Generator::Orders::count(int) const { return g.o_.orders < 0 ? g.o_.rows : g.o_.orders; }

// Integer eighth of the order count, so 100 orders give 12 free receivables and fewer than 8
// orders give none.
long Generator::Orders::freeReceivables(int e) const { return count(e) / 8; }

// Results are cached per company, so the customer table's plan is walked once per company and
// later calls return the cached vector.
const std::vector<std::string>& Generator::Orders::customers(int e) const {
    if (const auto it = customers_.find(e); it != customers_.end()) return it->second;
    std::vector<std::string> kept;
    // With no TBUNICLIFORDADOS table the list stays empty, and callers then fall back to consumer
    // sales or made-up customer codes.
    if (const Table* dados = g.find("TBUNICLIFORDADOS")) {
        const Plan pd = g.plan(*dados);
        for (long i = 0; i < pd.rows; ++i) {
            const CustomerShape s = g.customerShape(i);
            // A customer is kept only when its shape is not of kind 'F' and lists company e among
            // its companies.
            if (s.kind == 'F' || std::find(s.companies.begin(), s.companies.end(), e) == s.companies.end()) continue;
            const Values k = keyValues(pd, i);
            if (const auto code = k.find("CODIGO"); code != k.end()) kept.push_back(code->second);
        }
    }
    // An empty list is cached too, so a company without customers is not scanned again.
    return customers_[e] = kept;
}

// Caches, per payment kind, the condition codes whose kindOf matches; order picks from this list
// first.
const std::vector<std::string>& Generator::Orders::conditions(Payment kind) const {
    if (const auto it = conditions_.find(kind); it != conditions_.end()) return it->second;
    std::vector<std::string> of;
    for (const std::string& c : g.codes("TBESTCONDICAOPAGTO", "CODIGO"))
        if (kindOf(c) == kind) of.push_back(c);
    return conditions_[kind] = of;
}

std::string Generator::Orders::printer(long p) const {
    const std::vector<std::string>& all = g.codes("TBVENECF", "SERIE_ECF");
    // Uses the p-th ECF series read from TBVENECF when there is one; otherwise makes one up, so p
    // = 1 gives 'ECF2'.
    return static_cast<long>(all.size()) > p ? all[static_cast<std::size_t>(p)] : quote("ECF" + std::to_string(p + 1));
}

// A negative back gives a day after today, which is how due dates of the form back - 30 * k land
// in the future.
std::chrono::sys_days Generator::Orders::dayOf(long back) const { return g.o_.today - std::chrono::days{back}; }

std::string Generator::Orders::day(long back) const { return quote(dayText(dayOf(back))); }

// Draws minutes and then seconds from rng; callers share one rng, so the number and order of these
// draws are part of what keeps a rebuilt order identical.
std::string Generator::Orders::at(long back, int hour, Rng& rng) const {
    return quote(dayText(dayOf(back)) + " " + pad(hour, 2) + ":" + pad(rng.range(0, 59), 2) + ":" +
                 pad(rng.range(0, 59), 2));
}

std::string Generator::Orders::money(long cents) { return Entries::money(cents); }

// Builds a 44-character key from fixed pieces plus pieces taken only from e, i and model: 2 + 2 +
// 2 + 8 + 6 + 2 + 3 + 9 + 1 + 8 + 1. For e = 1, i = 0 and model "55", the last three pieces are
// 000000001, 1 and 01000003, followed by the check digit 0. Because the key depends on nothing
// else, rebuilding the order gives the same key.
std::string Generator::Orders::accessKey(int e, long i, const char* model) {
    return quote("35" + pad(24 + i % 2, 2) + pad(1 + i % 12, 2) + pad(12345678 + e, 8) + "000190" + model + "001" +
                 pad(i + 1, 9) + "1" + pad((e * 1000003L + i) % 100000000, 8) + std::to_string(i % 10));
}

// The result mixes CRLF and LF line ends and holds an escaped ampersand and backslashes. The
// issuer name wraps around kCompanies by company, so e = 1 and e = size + 1 share a name. The
// recipient name and each item's words are drawn from rng.
std::string Generator::Orders::xml(const char* kind, int e, long i, Rng& rng) const {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + std::string(kind) +
                    " xmlns=\"http://www.portalfiscal.inf.br/nfe\">\n  <emit><xNome>" +
                    kCompanies[static_cast<std::size_t>(e - 1) % std::size(kCompanies)] +
                    "</xNome></emit>\n  <dest><xNome>" + g.person(rng) + "</xNome></dest>\r\n";
    // One to three items, plus 40 when i is a multiple of 17: i = 0 gives 41 and i = 17 gives 43.
    const long items = 1 + i % 3 + (i % 17 == 0 ? 40 : 0);  // some long ones
    for (long k = 0; k < items; ++k)
        s += "  <det nItem='" + std::to_string(k + 1) + "'><xProd>" + g.words(rng, 4) +
             "</xProd><infAdProd>ref:EMPRESA C:\\Notas\\" + std::to_string(i) + " &amp; cia</infAdProd></det>\n";
    return quote(s + "  <Signature>" + digits(i) + "</Signature>\n</" + kind + ">");
}

// Despite the name, returns 40 capital letters fixed by i: i = 0 alternates A, N, A, and i = 1
// starts H, U, H.
std::string Generator::Orders::digits(long i) {
    std::string s;
    for (int k = 0; k < 40; ++k) s += static_cast<char>('A' + (i * 7 + k * 13) % 26);
    return s;
}

Generator::Orders::Reduction Generator::Orders::reductionOf(long back, long printerNo) const {
    // Day index 0 for the oldest day (back 29) up to 28 for yesterday (back 1).
    const long d = 29 - back;
    // Ids 1 to 58 cover each pair of day and printer exactly once: back 29 with printer 0 gives 1,
    // and back 1 with printer 1 gives 2 * 28 + 1 + 1 = 58. Coupons and reductionRows both call
    // this, so a coupon's ID_ECFREDUCAO names a reduction row that exists.
    return {d * 2 + printerNo + 1, d, printerNo};
}

// rowsOf rebuilds the order once for each table it writes. The whole order therefore has to come
// out the same every time: every choice comes from i and from an rng seeded by e, i and the run
// seed, drawn in a fixed order.
Generator::Orders::Order Generator::Orders::order(int e, long i) const {
    using std::chrono::days;
    Rng rng(hashName("PEDIDO " + std::to_string(e) + " " + std::to_string(i), g.o_.seed));
    Order o;
    // The order number is i + 1 padded to seven digits; PEDIDO_ORIGEM and the receivables reuse
    // it.
    o.number = quote(pad(i + 1, 7));
    o.doc = static_cast<Document>(i % 6);
    o.pay = static_cast<Payment>((i / 6) % 4);
    // Cancels about one order in thirteen (i % 13 == 8), but never a proposal.
    o.cancelled = o.doc != Proposal && i % 13 == 8;
    // i % 10 == 0 is sold today and i % 10 == 1 yesterday; the rest fall 2 to 29 days back, which
    // keeps them inside the 29 days that reductions cover.
    const long back = i % 10 == 0 ? 0 : i % 10 == 1 ? 1 : rng.range(2, 29);

    const std::vector<std::string>& kept = customers(e);
    const bool needsCustomer = o.pay == Instalments || o.pay == Billed;
    o.consumer = (i % 5 == 4 && !needsCustomer) || kept.empty();
    // A consumer sale's customer alternates between NULL and an empty string with the parity of i,
    // so both forms appear.
    o.customer = o.consumer ? (i % 2 ? "NULL" : "''") : rng.pick(kept);
    const std::vector<std::string>& conds = conditions(o.pay);
    const std::vector<std::string>& anyCondition = g.codes("TBESTCONDICAOPAGTO", "CODIGO");
    o.condition = !conds.empty() ? rng.pick(conds) : anyCondition.empty() ? "NULL" : rng.pick(anyCondition);
    if (o.condition != "NULL") o.pay = kindOf(o.condition);
    const std::vector<std::string>& people = g.codes("TBESTCOMISSIONADO", "CODIGO");
    o.salesperson = people.empty() ? "NULL" : rng.pick(people);
    const std::vector<std::string>& natures = g.codes("TBESTNATUREZA", "CODIGO");
    o.nature = natures.empty() ? "NULL" : rng.pick(natures);

    // Drawn for every order, proposals included, even though proposals overwrite it below; this
    // keeps the later rng draws in the same order.
    o.ordered = day(back + rng.range(0, 3));
    if (o.doc == Proposal) {
        o.status = quote("A");
        o.sold = o.soldAt = "NULL";
        o.ordered = day(back);
        o.typed = at(back, static_cast<int>(rng.range(8, 20)), rng);
    } else {
        // C for cancelled, F for i % 13 == 5, and E otherwise; the two residues never clash.
        o.status = quote(o.cancelled ? "C" : i % 13 == 5 ? "F" : "E");
        o.sold = day(back);
        // The sale time and the typing time are one value, which the item rows and fiscal
        // documents reuse.
        o.soldAt = o.typed = at(back, static_cast<int>(rng.range(8, 20)), rng);
    }
    // Case 1 walks kCustomerTexts in turn, one step every five orders; case 3 holds CRLF and both
    // kinds of quotes to test escaping.
    const long texts = static_cast<long>(std::size(kCustomerTexts));
    switch (i % 5) {
        case 0: o.note = "NULL"; break;
        case 1: o.note = quote(kCustomerTexts[(i / 5) % texts]); break;
        case 2: o.note = quote("  " + g.words(rng, 6) + "  "); break;  // copied trimmed
        case 3: o.note = quote("Entregar à tarde\r\nFalar com D'Ávila: \"portão 2\""); break;
        default: o.note = quote(g.words(rng, 12));
    }
    // The first two orders of each block of 20 share an id: i = 20 and i = 21 with e = 2 both get
    // 2002. Only i % 20 == 0 writes the TBVENPEDIDO_RELACIONADOS row.
    o.related = i % 20 < 2 ? std::to_string((i / 20 + 1) * 1000 + e) : i % 20 == 10 ? "NULL" : "0";

    const long n = i + 1;
    switch (o.doc) {
        case Coupon: {
            // Alternates between the two printers every six orders, matching the two reductions
            // made each day.
            const long p = (i / 6) % 2;
            o.ecfSeries = printer(p);
            // The number falls inside the day's COO range (29 - back) * kCouponRange + 1 onwards,
            // which reductionRows gives to day d = 29 - back, for i / 12 below kCouponRange. The
            // reduction link is set only when back > 0 and i % 7 != 5. Otherwise odd i writes "0"
            // and even i leaves the field as it was.
            o.coupon = quote(pad((29 - back) * kCouponRange + 1 + i / 12, 6));
            // Today's reduction is not made yet; some coupons wait for the link to theirs.
            if (back > 0 && i % 7 != 5) o.reduction = std::to_string(reductionOf(back, p).id);
            else if (i % 2) o.reduction = "0";
            o.model = quote("2D");
            break;
        }
        case Invoice:
            o.invoice = quote(pad(n, 7));
            o.invoiceSeries = quote("1");
            o.model = quote("01");
            break;
        case Nfe:
            o.invoice = quote(pad(n, 7));
            o.invoiceSeries = quote("1");
            o.model = quote("55");
            o.nfeKey = accessKey(e, i, "55");
            break;
        case Nfce:
            o.nfceNumber = quote(pad(n, 9));
            o.nfceKey = accessKey(e, i, "65");
            o.model = quote("65");
            break;
        default: break;
    }

    items(o, e, i, rng);

    // Instalments of the order, proposals too: cash in one, due on the sale day.
    const long parts = o.pay == Cash ? 1 : 1 + i % 3;
    // Cash is paid in one instalment; any other kind in 1 + i % 3 instalments, due 30, 60 and 90
    // days after the sale day.
    for (long k = 1; k <= parts; ++k) {
        // The last instalment takes the remainder, so 1000 cents in three instalments is 333, 333
        // and 334 and the sum equals the total.
        const long v = k < parts ? o.cents / parts : o.cents - (parts - 1) * (o.cents / parts);
        o.parcels.emplace_back(day(o.pay == Cash ? back : back - 30 * k), v);
    }

    // Only uncancelled, non-proposal orders produce receivables, cheques and so on; instalment and
    // billed sales also need a named customer.
    const bool sale = o.doc != Proposal && !o.cancelled;
    // An instalment sale in nine has lost its receivable: neither it nor a cheque is copied.
    if (sale && (o.pay == Instalments || o.pay == Billed) && i % 9 != 7 && !o.consumer) {
        // The split needs exactly two instalments and odd i. Each copy keeps one instalment and
        // that instalment's value as its total.
        if (o.parcels.size() == 2 && i % 2 == 1) {
            // Its second instalment billed apart: an order of two receivable origins.
            Order primeira = o, segunda = o;
            primeira.parcels.resize(1);
            primeira.cents = o.parcels[0].second;
            segunda.parcels.erase(segunda.parcels.begin());
            segunda.cents = o.parcels[1].second;
            o.receivable.push_back(receivable(e, i, back, primeira));
            // Passing i + count(e) seeds segunda's rng and its payment states apart from every
            // order's own receivable, since plain order indices stop below count(e).
            Receivable r = receivable(e, i + count(e), back, segunda);
            r.series = quote("BL");  // the documents of no order are "DP"
            // Restores the number the instalment has in the order; the BL series keeps the key
            // (CLIENTE, SERIE, NR_DOCUMENTO) apart from the first receivable's NF.
            r.instalments.front().number = quote("002");
            o.receivable.push_back(std::move(r));
        } else {
            o.receivable.push_back(receivable(e, i, back, o));
        }
    }
    // Cheque sales get two cheques when i % 4 == 2 and one otherwise; each cheque's value is the
    // total divided by that count.
    if (sale && o.pay == Cheque) {
        const std::vector<std::string>& banks = g.codes("TBBANBANCO", "NUMERO");
        for (long k = 0; k < (i % 4 == 2 ? 2 : 1); ++k) {
            PostDated c;
            // Without TBBANBANCO rows the bank is '001'; otherwise banks are taken in turn by i +
            // k.
            c.bank = banks.empty() ? quote("001") : banks[static_cast<std::size_t>(i + k) % banks.size()];
            c.agency = quote(pad(1000 + i % 97, 4));
            c.account = quote(pad(10000 + i % 89, 5) + "-" + std::to_string(i % 10));
            // For e = 2, i = 3 and k = 0: 3 * 2 + 0 + 1 + 200000 = 200007.
            c.number = quote(pad(i * 2 + k + 1 + (e - 1) * 200000L, 6));  // a cheque is one company's
            // Cheque k + 1 is due 30 * (k + 1) days after the sale.
            c.due = day(back - 30 * (k + 1));
            c.value = money(o.cents / (i % 4 == 2 ? 2 : 1));
            // Settled ones, some today or yesterday: what the cheque period copy takes.
            if (i % 3 == 0) c.settled = at(std::min(back, i % 2), 10 + static_cast<int>(k), rng);
            // One order in three has its cheques settled: at min(back, 0) (today) when i is even,
            // and at min(back, 1) when i is odd, at 10 or 11 o'clock.
            o.cheques.push_back(std::move(c));
        }
    }
    // The void XML goes on the same i % 4 == 0 orders that TBVENPEDIDO marks
    // NUMERO_NF_INUTILIZADO.
    if (o.doc == Nfe && !o.cancelled) {
        Record r = record(e, i, back, true, rng);
        if (i % 4 == 0) r.voidXml = xml("procInutNFe", e, i + 1, rng);  // its number voided (NUMERO_NF_INUTILIZADO)
        o.nfe.push_back(std::move(r));
    }
    // A cancelled NF-e still gets a record, with status 101 and the cancel event instead of 100.
    if (o.doc == Nfe && o.cancelled) {
        Record r = record(e, i, back, true, rng);
        r.status = quote("101");
        r.cancelXml = xml("procEventoNFe", e, i + 1, rng);
        o.nfe.push_back(std::move(r));
    }
    if (o.doc == Nfce) {
        // i % 5 == 3 writes two records in this order: the rejection (539) and then the authorised
        // one. A cancelled NFC-e keeps status 100 and carries its event on the authorised record.
        if (i % 5 == 3) {  // rejected first, its number voided, then authorised
            Record r = record(e, i, back, false, rng);
            r.status = quote("539");
            r.message = quote("Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso");
            r.voidXml = xml("procInutNFe", e, i + 1, rng);
            o.nfce.push_back(std::move(r));
        }
        Record r = record(e, i, back, false, rng);
        if (o.cancelled) r.cancelXml = xml("procEventoNFe", e, i + 1, rng);
        o.nfce.push_back(std::move(r));
    }
    if (o.doc != Proposal && o.doc != NoDocument) {
        static constexpr const char* kinds[] = {"CF", "NF", "NFE", "NFCE"};
        // Ids 2i + 1 and 2i + 2 never collide between orders; kinds is indexed by the Document
        // value of the four fiscal kinds this branch admits.
        o.documents.emplace_back(i * 2 + 1, kinds[o.doc]);
        // One order in seven also records a DANFE print.
        if (i % 7 == 2) o.documents.emplace_back(i * 2 + 2, "DANFE");
    }
    return o;
}

void Generator::Orders::items(Order& o, int e, long i, Rng& rng) const {
    // Price tables read by code; items use the first one or two when they are present.
    const std::vector<std::string>& tables = g.codes("TBESTTABELAPRECO", "CODIGO");
    // Without a grid as the price items have it, so the item's price is found.
    const auto picks = g.someProducts(e, rng, {"'00'", "''"});
    // Each item adds its value, ICMS base and ICMS to the order's totals, which TBVENPEDIDO and
    // the instalments then use.
    for (long k = 0; k < static_cast<long>(picks.size()); ++k) {
        const ProductPick& pick = picks[static_cast<std::size_t>(k)];
        Item it;
        it.product = pick.code;
        it.colour = pick.combo.first;
        it.size = pick.combo.second;
        it.group = quote(pad(k + 1, 3));
        // Quantity in thousandths: three times in four a whole 1 to 12 units, otherwise 0.100 to
        // 25.000.
        const long milli = rng.chance(75) ? rng.range(1, 12) * 1000 : rng.range(100, 25000);
        const long suggested = rng.range(100, 500000);  // ten-thousandths
        // Three times in ten the sold price is 85 to 99 percent of the suggested one, truncated.
        const long unit = rng.chance(30) ? suggested * rng.range(85, 99) / 100 : suggested;
        // Quantities are written with three decimals and prices with four, for example 12345
        // ten-thousandths becomes 1.2345.
        it.quantity = std::to_string(milli / 1000) + "." + pad(milli % 1000, 3);
        it.suggested = std::to_string(suggested / 10000) + "." + pad(suggested % 10000, 4);
        it.sold = std::to_string(unit / 10000) + "." + pad(unit % 10000, 4);
        it.unit = it.sold;
        it.cst = rng.pick(std::array{"'000'", "'00'", "''", "NULL", "'020'", "'060'", "'040'"});
        it.rate = rng.pick(std::array{"0.00", "7.00", "12.00", "18.00"});
        it.ecfCst = rng.pick(std::array{"'000'", "'00'", "NULL", "'060'"});
        it.ecfRate = rng.pick(std::array{"0.00", "12.00", "18.00"});
        // NULL when there are no tables or when (i + k) % 7 == 3; otherwise items alternate
        // between the first two tables by k, or always use the only one.
        it.table = tables.empty() || (i + k) % 7 == 3
                       ? "NULL"
                       : tables[static_cast<std::size_t>(k % std::min<std::size_t>(2, tables.size()))];
        // Only coupons name an ECF totalizer: a zero rate picks F1, I1 or N1, and any other rate
        // gives "T" plus its whole part, so "18.00" gives T18 and "7.00" gives T7.
        it.totalizer = o.doc != Coupon     ? "NULL"
                       : it.rate == "0.00" ? quote(rng.pick(std::array{"F1", "I1", "N1"}))
                                           : quote("T" + it.rate.substr(0, it.rate.find('.')));
        it.cfop = quote(rng.pick(std::array{"5102", "5405", "6102"}));
        it.status = quote((i + k) % 13 == 6 ? "C" : "A");
        // Proposals and every fourth item get id 0; the rest get kFirstItem + 4i + k + 1, so i = 2
        // and k = 1 give kFirstItem + 10, and the steps of four keep orders apart.
        it.id = o.doc == Proposal || k == 3 ? 0 : kFirstItem + i * 4 + k + 1;
        // Thousandths times ten-thousandths gives units of 1e-7; dividing by 100000 with 50000
        // added rounds half up to cents. Two units at 1.2345 give 24690000 + 50000 = 24740000,
        // then 247 cents.
        const long cents = (milli * unit + 50000) / 100000;
        const long rate = std::atol(it.rate.c_str());
        // A zero rate carries no ICMS base. ICMS truncates, so a base of 247 at 18 gives 44 cents.
        const long base = rate == 0 ? 0 : cents;
        it.base = money(base);
        it.icms = money(base * rate / 100);
        o.cents += cents;
        o.base += base;
        o.icms += base * rate / 100;
        o.items.push_back(std::move(it));
    }
}

// Builds one fiscal record; i and back choose each field, and rng feeds only the XML and the
// consultation time.
Generator::Orders::Record Generator::Orders::record(int e, long i, long back, bool nfe, Rng& rng) const {
    Record r;
    r.status = quote("100");
    // Steps every six orders like the first payment kind, giving NULL, blank, plain and
    // quote-laden messages.
    switch ((i / 6) % 4) {
        case 0: r.message = "NULL"; break;
        case 1: r.message = quote("   "); break;  // blank: written as without an answer
        case 2: r.message = quote("Autorizado o uso da NF-e"); break;
        default: r.message = quote("Lote processado: 'protocolo' \"135\" nº 1");
    }
    // An NF-e record prints unless i % 3 == 0; an NFC-e record goes by i / 6 instead, so six
    // consecutive NFC-e orders share one flag.
    r.printed = quote((nfe ? i : i / 6) % 3 ? "S" : "N");
    r.xml = xml(nfe ? "nfeProc" : "nfceProc", e, i, rng);
    // One NFC-e record in four also carries a backup XML.
    if (!nfe && i % 4 == 1) r.backupXml = xml("backup", e, i, rng);
    // Some consulted today for a sale of an earlier day.
    r.consulted = at((i / 6) % 3 == 1 ? 0 : back, static_cast<int>(rng.range(8, 22)), rng);
    // One to four consultations, cycling with i.
    r.queries = std::to_string(1 + i % 4);
    return r;
}

Generator::Orders::Receivable Generator::Orders::receivable(int e, long i, long back, const Order& o) const {
    // The receivable has its own rng seed, so drawing its payments never shifts the order's rng
    // sequence.
    Rng rng(hashName("RECEBER " + std::to_string(e) + " " + std::to_string(i), g.o_.seed));
    Receivable r;
    r.customer = o.customer;
    r.series = quote("NF");
    r.number = o.number;
    r.order = o.number;
    r.issued = o.sold;
    r.typed = o.soldAt;
    r.value = money(o.cents);
    // Instalments are numbered from 001 in the order's parcel order, and each takes its due day
    // and value from the parcel.
    for (std::size_t k = 0; k < o.parcels.size(); ++k) {
        Instalment n;
        n.number = quote(pad(static_cast<long>(k) + 1, 3));
        n.due = o.parcels[k].first;
        payments(n, o.parcels[k].second, i, static_cast<long>(k) + 1, back, rng);
        r.instalments.push_back(std::move(n));
    }
    return r;
}

void Generator::Orders::payments(Instalment& n, long cents, long i, long k, long back, Rng& rng) const {
    n.value = money(cents);
    // For i = 4 and k = 1, 5 % 3 = 2, so the instalment is fully paid.
    const long state = (i + k) % 3;  // 0 open, 1 partly paid, 2 fully paid
    // A part-paid instalment is paid half, truncated: 1001 cents gives 500.
    const long paidCents = state == 0 ? 0 : state == 1 ? cents / 2 : cents;
    n.paid = money(paidCents);
    // Half the fully paid instalments in two parts.
    const long parts = state == 2 && i % 2 == 0 ? 2 : state == 0 ? 0 : 1;
    // Open instalments get no payments; fully paid ones are paid in two parts when i is even and
    // in one otherwise.
    long left = paidCents;
    // When i % 4 == 0 the first payment is today or yesterday but never before the sale; otherwise
    // it falls any day from the sale day to today.
    long when = i % 4 == 0 ? std::min(back, rng.range(0, 1)) : rng.range(0, back);
    for (long q = 0; q < parts; ++q) {
        // The first of two parts is half, and the last takes the rest: 1001 becomes 500 then 501.
        const long c = q + 1 == parts ? left : left / 2;
        left -= c;
        Pay pay;
        // The first part is paid 8 to 12 o'clock and a second 14 to 18 o'clock.
        pay.when =
            at(when, static_cast<int>(q == 0 ? rng.range(8, 12) : rng.range(14, 18)), rng);  // later the same day
        // Each further payment moves 0 to 3 days toward today, never past today.
        when = std::max(0L, when - rng.range(0, 3));
        pay.value = money(c);
        // The form of payment cycles with i + k + q; the default case splits c into cash c / 2 and
        // cheque c - c / 2.
        switch ((i + k + q) % 4) {
            case 0: pay.cash = pay.value; break;
            case 1: pay.cheque = pay.value; break;
            case 2: pay.deposit = pay.value; break;
            default: pay.cash = money(c / 2); pay.cheque = money(c - c / 2);
        }
        n.payments.push_back(pay);
    }
    // Only fully paid instalments get a closing time, the time of their last payment; TIPO_BAIXA
    // reads this to choose T over P.
    if (state == 2 && !n.payments.empty()) n.closedOn = n.payments.back().when;
}

Generator::Orders::Receivable Generator::Orders::freeReceivable(int e, long i) const {
    // Uses its own seed, apart from the order receivables.
    Rng rng(hashName("RECEBER AVULSO " + std::to_string(e) + " " + std::to_string(i), g.o_.seed));
    Receivable r;
    const std::vector<std::string>& kept = customers(e);
    // With no customers the customer is a made-up six-digit code built from i.
    r.customer = kept.empty() ? quote(pad(i + 1, 6)) : rng.pick(kept);
    r.series = quote("DP");
    r.number = quote(pad(i + 1, 7));
    // i % 4 == 0 implies i is even, so i % 2 is 0 there and those receivables are issued today;
    // the rest go 2 to 29 days back.
    const long back = i % 4 == 0 ? i % 2 : rng.range(2, 29);
    r.issued = day(back);
    r.typed = at(back, 9, rng);
    long total = 0;
    const long parts = 1 + i % 3;
    for (long k = 1; k <= parts; ++k) {
        Instalment n;
        n.number = quote(pad(k, 3));
        n.due = day(back - 30 * k);
        // Each instalment is worth 10.00 to 999.99; the document value is their sum.
        const long c = rng.range(1000, 99999);
        total += c;
        payments(n, c, i, k, back, rng);
        r.instalments.push_back(std::move(n));
    }
    r.value = money(total);
    return r;
}

void Generator::Orders::receivableRows(std::string_view name, int e, const Receivable& r, long i,
                                       const Put& put) const {
    // Ignores every other table, so rowsOf can send any table name here.
    if (name != "TBRECORIGEM" && name != "TBRECDOCUMENTO" && name != "TBRECBAIXA" && name != "TBUNIBLOQUEIO" &&
        name != "TBRECDOCOCORRENCIA")
        return;
    // The three-column key shared by the origin, its instalments, their write-offs and the block
    // rows.
    const Values key{{"CLIENTE", r.customer}, {"SERIE", r.series}, {"NR_DOCUMENTO", r.number}};
    // TBRECORIGEM takes one row per receivable; the other tables take rows per instalment.
    if (name == "TBRECORIGEM") {
        Values f = key;
        f["QTDE_PARCELAS"] = std::to_string(r.instalments.size());
        f["PEDIDO_VENDA"] = r.order;
        f["DATA_EMISSAO"] = r.issued;
        f["DATA_DIGITACAO"] = r.typed;
        f["VALOR_DOCUMENTO"] = r.value;
        // REC when the receivable names no order, VEN otherwise.
        f["ORIGEM"] = quote(r.order == "NULL" ? "REC" : "VEN");
        f["COMPLEMENTO"] =
            i % 3 ? "NULL" : quote("Parcelado em " + std::to_string(r.instalments.size()) + "x: 'sem juros'");
        return put(std::move(f), i);
    }
    for (const Instalment& n : r.instalments) {
        Values f = key;
        f["PARCELA"] = n.number;
        if (name == "TBRECDOCUMENTO") {
            f["VALOR"] = n.value;
            f["VALOR_AMORTIZADO"] = n.paid;
            f["DATA_BAIXA"] = n.closedOn;
            f["DATA_VEN_UTIL"] = f["DATA_VENCIMENTO"] = n.due;
            f["DATA_VENCTO_BASE"] = i % 4 == 1 ? "NULL" : n.due;
            // Blocked where the block register holds the instalment (TBUNIBLOQUEIO below).
            const bool bloqueada = n.number == quote("001") && i % 5 == 2;
            // Blocked only on instalment 001 with i % 5 == 2, the same test that writes the
            // TBUNIBLOQUEIO and TBRECDOCOCORRENCIA rows below, so the flag and the register agree.
            f["BLOQUEADO"] = quote(bloqueada ? "S" : "N");
            f["USUARIO_BLOQUEIO"] = bloqueada ? quote("gerência") : "NULL";
            f["ORIGEM"] = quote("VEN");
            put(std::move(f), i);
        } else if (name == "TBUNIBLOQUEIO" || name == "TBRECDOCOCORRENCIA") {
            // Only the blocked instalment gets a block row and a note.
            if (n.number != quote("001") || i % 5 != 2) continue;
            if (name == "TBUNIBLOQUEIO") {
                // The block register names the customer as CODIGO_CLIENTE instead of CLIENTE.
                f.erase("CLIENTE");
                f["CODIGO_CLIENTE"] = r.customer;
                f["MODULO"] = quote("REC");
            } else {
                f["SEQUENCIA"] = "1";
                f["OCORRENCIA"] = quote("Cliente avisado: 'pagará' na sexta");
            }
            put(std::move(f), i);
        } else if (name == "TBRECBAIXA") {
            const std::vector<std::string>& locais = g.codes("TBRECLOCAL_COBRANCA", "CODIGO");
            // Skips the opening quote of the instalment number, so "'002'" reads as 2.
            const long parcela = std::atol(n.number.substr(1).c_str());
            long m = 0;
            for (const Pay& pay : n.payments) {
                // x varies by receivable, instalment and payment and picks the derived slip,
                // return and authorisation values. For example, i = 5, instalment 1 and the first
                // payment give x = 6 and slip DEP 00222.
                const long x = i + parcela + m++;
                Values b = f;
                b["DATA_PAGAMENTO"] = b["DATA_BAIXA"] = pay.when;
                b["VALOR_BAIXA"] = pay.value;
                b["DINHEIRO"] = pay.cash;
                b["CHEQUE_AVISTA"] = pay.cheque;
                b["DEPOSITO"] = pay.deposit;
                // The write-off columns this row does not use get zero amounts or NULL, so each
                // row has a value in every column.
                for (const char* c :
                     {"JUROS", "MULTA", "DESCONTO", "JUROS_ORIGINAL", "MULTA_ORIGINAL", "DESCONTO_ORIGINAL", "OUTROS",
                      "OUTROS_ORIGINAL", "CREDITO_C_C", "PRE_DATADO", "CARTAO_CREDITO", "TROCO", "PERMUTA"})
                    b[c] = "0";
                for (const char* c : {"REGISTRADORA", "OPERACAO", "CCUSTO_OUTROS", "ID_INTEGRACAO_CTB", "ID_RETORNO",
                                      "PAG_AUTORIZACAO", "DOCUMENTO", "AUTORIZADO", "LOCAL_COBRANCA"})
                    b[c] = "NULL";
                // A deposit comes back from the bank through its collection place, with its slip and the
                // bank's authorisation; a cheque names itself; cash received at a register is that register's
                // write-off receipt (a type '6' movement) of the day, where it has one.
                if (pay.deposit != "0") {
                    // A deposit takes its collection place in turn by x when TBRECLOCAL_COBRANCA
                    // has rows, and keeps NULL there otherwise.
                    b["DOCUMENTO"] = quote("DEP " + pad(x * 37 % 100000, 5));
                    if (!locais.empty()) b["LOCAL_COBRANCA"] = locais[static_cast<std::size_t>(x) % locais.size()];
                    b["ID_RETORNO"] = std::to_string(1000 + x);
                    b["PAG_AUTORIZACAO"] = quote("AUT" + pad(x * 7919 % 1000000, 6));
                } else if (pay.cheque != "0") {
                    b["DOCUMENTO"] = quote("CH " + pad(x * 53 % 1000000, 6));
                } else if (pay.cash != "0") {
                    // The key is the first 11 characters of the quoted payment time, then a space
                    // and the register. The first register found wins, tried in an order that
                    // swaps with x's parity, and neither matching leaves REGISTRADORA and OPERACAO
                    // NULL.
                    const std::map<std::string, long>& recebimentos = g.receiptMoves(e);
                    for (const char* reg : x % 2 ? std::array{"002", "001"} : std::array{"001", "002"})
                        if (const auto op = recebimentos.find(pay.when.substr(0, 11) + " " + reg);
                            op != recebimentos.end()) {
                            b["REGISTRADORA"] = quote(reg);
                            b["OPERACAO"] = std::to_string(op->second);
                            break;
                        }
                }
                // These tests on x are independent, so one write-off can carry several of them.
                if (x % 5 == 3) b["AUTORIZADO"] = quote("gerência");
                if (x % 7 == 2) b["CCUSTO_OUTROS"] = std::to_string(1 + x % 3);
                if (x % 3 == 0) b["ID_INTEGRACAO_CTB"] = std::to_string(5000 + x);
                b["ORIGEM"] = quote("VEN");
                // P while the instalment has no closing time ("NULL"), T once it is fully paid.
                b["TIPO_BAIXA"] = quote(n.closedOn == "NULL" ? "P" : "T");
                b["EMPRESA_BAIXA"] = quote(pad(e, 3));
                put(std::move(b), i);
            }
        }
    }
}

Generator::Values Generator::Orders::orderKey(const Order& o) { return {{"PEDIDO", o.number}}; }

void Generator::Orders::rowsOf(std::string_view name, int e, long i, const Put& put) const {
    // Each call rebuilds the whole order; exactly one branch below serves a given table name, and
    // other names fall through to the receivable rows at the end.
    const Order o = order(e, i);
    const bool nfce = o.doc == Nfce;
    if (name == "TBVENPEDIDO") {
        Values f = orderKey(o);
        f["CLIENTE"] = o.customer;
        f["CONDICAO_PAGAMENTO"] = o.condition;
        f["COMISSIONADO"] = o.salesperson;
        f["NATUREZA_OPERACAO"] = o.nature;
        f["DATA_PEDIDO"] = o.ordered;
        f["DATA_VENDA"] = o.sold;
        f["DATA_HORA_VENDA"] = o.soldAt;
        f["PROPOSTA"] = quote(o.doc == Proposal ? "S" : "N");
        f["STATUS"] = o.status;
        // One order in four is left unregistered.
        f["REGISTRADO"] = quote(i % 4 == 3 ? "N" : "S");
        f["OBSERVACAO"] = o.note;
        f["TOTAL_PEDIDO"] = f["TOTAL_PECA"] = money(o.cents);
        f["TOTAL_SERVICO"] = "0.00";
        f["BASE_CALC_ICMS"] = money(o.base);
        f["VALOR_ICMS"] = money(o.icms);
        f["NOTA_FISCAL"] = o.invoice;
        f["SERIE_NF"] = o.invoiceSeries;
        f["MODELO_NF"] = o.model;
        f["CHAVE_ACESSO_DANFE"] = o.nfeKey;
        // The Corvane fields are filled only for NF-e orders.
        f["OID_LOTE_CORVANE"] = o.doc == Nfe ? quote("LOTE-" + pad(i + 1, 9)) : "NULL";
        f["ARQUIVO_DANFE_CORVANE"] = o.doc == Nfe ? quote("C:\\NFe\\Danfe\\" + pad(i + 1, 9) + ".pdf") : "NULL";
        f["USUARIO_TRANSMISSAO_CORVANE"] = o.doc == Nfe ? quote("MASTER") : "NULL";
        f["SERIE_ECF"] = o.ecfSeries;
        // The coupon number is written both as the ECF number and as the COO.
        f["NUMERO_ECF"] = f["NUMERO_COO"] = o.coupon;
        f["ID_ECFREDUCAO"] = o.reduction;
        f["ID_PEDIDO_RELACIONADO"] = o.related;
        f["NUMERO_NFCE"] = o.nfceNumber;
        // The NFC-e fields are NULL or N on every other kind of order.
        f["SERIE_NFCE"] = nfce ? quote("001") : "NULL";
        f["CHAVEACESSO_NFCE"] = o.nfceKey;
        f["CAMINHOXML_NFCE"] = nfce ? quote("C:\\NFCe\\Autorizadas\\" + pad(i + 1, 9) + "-nfce.xml") : "NULL";
        f["NUMPROTOCOLO_NFCE"] = nfce ? quote("1352400" + pad(i + 1, 8)) : "NULL";
        f["URLQRCODE_NFCE"] = nfce ? quote("https://www.nfce.fazenda.sp.gov.br/qrcode?p=" + pad(i + 1, 9) + "|2|1|1|" +
                                           std::to_string(i % 100) + "&amp;x='1'")
                                   : "NULL";
        f["OID_NFCE_CORVANE"] = nfce ? quote("NFCE-" + pad(i + 1, 9)) : "NULL";
        f["STATUSAUTORIZA_NFCE"] = nfce ? quote("100") : "NULL";
        f["USUARIONFCE_TRANSMISSAO_CORVANE"] = nfce ? quote("caixa 01") : "NULL";
        f["CODIGOAUTORIZA_NFCE"] = nfce ? quote(pad(i % 1000, 3)) : "NULL";
        for (const char* c : {"NFCE_AUTORIZADA", "NFCE", "IMPRESSO_NFCE"}) f[c] = quote(nfce ? "S" : "N");
        // Some NFC-e issued in contingency, some still waiting for their authorisation; some NF-e numbers
        // denied, some voided (inutilizadas).
        f["CONTINGENCIA_NFCE"] = quote(nfce && i % 4 == 3 ? "S" : "N");
        // The NFC-e and NF-e tests use different residues of i % 4, so no order is both in
        // contingency and waiting, nor both denied and voided; the voided test matches the void
        // XML set in order.
        f["AGUARDANDO_NFCE"] = quote(nfce && i % 4 == 1 ? "S" : "N");
        f["NUMERO_NF_DENEGADO"] = quote(o.doc == Nfe && i % 4 == 2 ? "S" : "N");
        f["NUMERO_NF_INUTILIZADO"] = quote(o.doc == Nfe && i % 4 == 0 ? "S" : "N");
        // A cancelled NFC-e also gets a cancellation protocol number built from i.
        f["NRPROTOLOCOCANCELAMENTONFCE"] = nfce && o.cancelled ? quote("1352401" + pad(i + 1, 8)) : "NULL";
        // A sale made again from an earlier order.
        f["PEDIDO_ORIGEM"] = i % 10 == 7 ? quote(pad(i - 1, 7)) : "NULL";
        // PEDIDO_ORIGEM names the order two indices back, because numbers are i + 1: i = 7 gives
        // 0000006, the number of order 5.
        return put(std::move(f), i);
    }
    if (name == "TBVENITENSPEDIDO") {
        for (const Item& it : o.items) {
            Values f = orderKey(o);
            f["PRODUTO"] = it.product;
            f["COR"] = it.colour;
            f["TAMANHO"] = it.size;
            f["AGRUPAMENTO"] = it.group;
            f["QUANTIDADE"] = it.quantity;
            f["VALOR_UNIT_SUGERIDO"] = it.suggested;
            // The negotiated price is the sold one.
            f["VALOR_UNIT_VENDIDO"] = f["VALOR_UNIT_NEGOCIADO"] = it.sold;
            f["COD_ST_ICMS"] = it.cst;
            f["ALIQUOTA_ICMS"] = f["PERCENTUAL_ICMS"] = it.rate;
            f["CST_ICMS_ECF"] = it.ecfCst;
            f["ALIQ_ICMS_ECF"] = it.ecfRate;
            f["BASE_CALC_ICMS"] = it.base;
            f["VALOR_ICMS"] = it.icms;
            f["TABELA"] = it.table;
            f["TOTALIZADOR_ECF"] = it.totalizer;
            f["CFOP"] = it.cfop;
            f["STATUS"] = it.status;
            // Zero ids from proposals and fourth items are written as 0.
            f["IDENTIFICADOR"] = std::to_string(it.id);
            f["DATA_INSERCAO"] = o.typed;
            put(std::move(f), i);
        }
        return;
    }
    if (name == "TBVENCONSUMIDOR") {
        // Consumer sales get a row except when i % 10 == 9; other sales get one only when i % 8 ==
        // 3.
        if (!(o.consumer ? i % 10 != 9 : i % 8 == 3)) return;  // some consumer sales without the row
        // Own seed, so names drawn here never disturb the order's draws.
        Rng rng(hashName("CONSUMIDOR " + std::to_string(e) + " " + std::to_string(i), g.o_.seed));
        Values f = orderKey(o);
        f["NOME_CLIENTE"] = quote(i % 3 ? g.person(rng) : "Consumidor D'Ávila \"balcão\"");
        f["USUARIO"] = quote("MASTER");
        return put(std::move(f), i);
    }
    if (name == "TBVENPEDIDO_RELACIONADOS") {
        // Only the first order of each pair of shared related ids writes the row.
        if (i % 20 == 0) put({{"ID_PEDIDO_RELACIONADO", o.related}}, i);
        return;
    }
    if (name == "TBVENPEDIDO_PARCELAS") {
        long k = 0;
        for (const auto& [due, value] : o.parcels) {
            Values f = orderKey(o);
            // Instalments are numbered here from 1, without padding.
            f["PARCELA"] = std::to_string(++k);
            f["VENCIMENTO"] = f["VENCIMENTO_ORIGINAL"] = due;
            f["VALOR"] = f["VALOR_ORIGINAL"] = money(value);
            put(std::move(f), i);
        }
        return;
    }
    if (name == "TBVENPEDIDO_DOC_FISCAL") {
        for (const auto& [id, kind] : o.documents)
            put({{"PEDIDO", o.number},
                 {"IDSEQPEDIDODOCFISCAL", std::to_string(id)},
                 {"DATADOC", o.typed},
                 {"TIPODOC", quote(kind)}},
                i);
        return;
    }
    // NF-e and NFC-e records share the branch; the NFC-e rows differ only in the print column's
    // name and the backup XML.
    if (name == "TBVENNFECORVANE" || name == "TBVENNFCE") {
        const bool nfe = name == "TBVENNFECORVANE";
        for (const Record& r : nfe ? o.nfe : o.nfce) {
            Values f = orderKey(o);
            f["STATUS"] = r.status;
            f["MENSAGEM"] = r.message;
            f[nfe ? "DANFE_IMPRESSO" : "DANFCE_IMPRESSO"] = r.printed;
            f["XML_DISTRIBUICAO"] = r.xml;
            f["XML_CANCELAMENTO"] = r.cancelXml;
            f["XML_INUTILIZACAO"] = r.voidXml;
            if (!nfe) f["XML_BACKUP"] = r.backupXml;
            f["ULTIMA_CONSULTA"] = r.consulted;
            f["QTD_CONSULTAS"] = r.queries;
            put(std::move(f), i);
        }
        return;
    }
    if (name == "TBRECPREDATADO") {
        // The holder names come from a separate seed.
        Rng rng(hashName("CHEQUE " + std::to_string(e) + " " + std::to_string(i), g.o_.seed));
        for (const PostDated& c : o.cheques) {
            Values f{{"BANCO", c.bank}, {"AGENCIA", c.agency}, {"CONTA", c.account}, {"NR_CHEQUE", c.number}};
            f["TITULAR"] = quote(g.person(rng));
            f["VENCIMENTO"] = f["VENCIMENTO_UTIL"] = c.due;
            f["VALOR"] = f["VALOR_NEGOCIADO"] = c.value;
            f["DATA_BAIXA"] = c.settled;
            // B once settled, A while settled is "NULL"; only open cheques keep an available
            // value.
            f["STATUS"] = quote(c.settled == "NULL" ? "A" : "B");
            f["VALOR_DISPONIVEL"] = c.settled == "NULL" ? c.value : "0.00";
            f["DATA_EMISSAO"] = o.sold;
            f["DATA_INCLUSAO"] = o.soldAt;
            f["PEDIDO_VENDA"] = o.number;
            f["CLIENTE"] = o.customer;
            f["ORIGEM"] = quote("VEN");
            // Even i notes a day taken from two characters of the due-date text.
            f["OBSERVACAO"] = i % 2 ? "NULL" : quote("Bom para dia " + c.due.substr(9, 2) + ": 'não' depositar antes");
            put(std::move(f), i);
        }
        return;
    }
    // The rest of the five receivable tables receive one set of rows for each of the order's
    // receivables, which number zero, one or two.
    for (const Receivable& r : o.receivable) receivableRows(name, e, r, i, put);
}

void Generator::Orders::reductionRows(std::string_view name, int e, const Put& put) const {
    // A company without orders gets no reductions, since no coupon could point at them.
    if (count(e) == 0) return;
    // The loop writes 29 days by 2 printers, 58 reductions, oldest first. Today is left out,
    // matching coupons made today, which never link to a reduction.
    for (long back = 29; back >= 1; --back)
        for (long p = 0; p < 2; ++p) {
            const Reduction z = reductionOf(back, p);
            // Seeded by reduction id, so a reduction row and its totalizers draw different values.
            Rng rng(hashName("REDUCAO " + std::to_string(e) + " " + std::to_string(z.id), g.o_.seed));
            if (name == "TBVENECF_REDUCAO") {
                // The day's COO range runs from d * kCouponRange + 1 to d * kCouponRange +
                // kCouponRange, the span the coupons of that day are numbered in.
                const long coo = z.day * kCouponRange;
                // Most printed just before midnight; some after it, on the next day.
                const bool late = z.id % 5 == 0;
                // When z.id is a multiple of five, the reduction is printed at hour 0 of the
                // following day (back - 1) instead of at 23. CRZ counts days from 1.
                put({{"ID_ECFREDUCAO", std::to_string(z.id)},
                     {"SERIE_ECF", printer(p)},
                     {"CRZ", std::to_string(z.day + 1)},
                     {"CRO", "1"},
                     {"COO", std::to_string(coo + kCouponRange)},
                     {"COO_INICIAL", std::to_string(coo + 1)},
                     {"COO_FINAL", std::to_string(coo + kCouponRange)},
                     {"DATAMOV", day(back)},
                     {"DTHORAEMISSAO", late ? at(back - 1, 0, rng) : at(back, 23, rng)},
                     {"VALORBRUTO", money(rng.range(10000, 9999999))},
                     {"TOTALIZADOR_GERAL", money(100000000 + z.id * 1000000)}},
                    z.id);
                continue;
            }
            static constexpr const char* kTotals[] = {"T18", "T12", "T07", "F1", "I1", "N1", "CAN"};
            // Three to six totalizers, within the seven names of kTotals. Their ids z.id * 8 + t +
            // 1 stay unique because fewer than eight fit per reduction: id 5 gives four
            // totalizers, ids 41 to 44.
            const long n = 3 + z.id % 4;
            for (long t = 0; t < n; ++t)
                put({{"ID_ECFTOTALIZADOR", std::to_string(z.id * 8 + t + 1)},
                     {"ID_ECFREDUCAO", std::to_string(z.id)},
                     {"TOTALIZADOR", quote(kTotals[t])},
                     {"VALOR", money(rng.range(0, 999999))}},
                    z.id);
        }
}

bool Generator::orderRows(const Table& t) {
    const std::string name = upper(t.name);
    // Returns false so that tables this class does not fill are left to the generator's other
    // paths.
    if (!Orders::isPart(name)) return false;
    // Starts with empty caches for customers and conditions; they fill lazily and are shared by
    // every company in this table.
    const Orders x{*this, {}, {}};
    // One rng per table, seeded by its name and shared across companies, is passed to row for the
    // columns this code leaves unset.
    Rng rng(hashName(name, o_.seed));
    const Plan p = plan(t);
    // The counter runs on across companies rather than restarting, so automatic values keep
    // growing through the table.
    long autoCounter = 0;
    for (int e = 1; e <= o_.companies; ++e) {
        // The callback binds the current company; i is the order, free receivable or reduction
        // index that produced the row.
        const Orders::Put put = [&](Values f, long i) { row(t, p, f, e, i, rng, autoCounter); };
        // Reduction tables take no order rows, so the order loop is skipped for them.
        if (name == "TBVENECF_REDUCAO" || name == "TBVENECF_REDUCAO_TOTALIZADOR") {
            x.reductionRows(name, e, put);
            continue;
        }
        // Orders come first, then the free receivables, whose index restarts at 0 and so overlaps
        // order indices.
        for (long i = 0; i < x.count(e); ++i) x.rowsOf(name, e, i, put);
        for (long i = 0; i < x.freeReceivables(e); ++i) x.receivableRows(name, e, x.freeReceivable(e, i), i, put);
    }
    return true;
}

// By the code: cash, instalments (CREDIARIO), pre-dated cheques and billed customer (CLIENTE_FAT)
// in turn; the cash and cheque conditions leave CLIENTE_FAT empty or NULL.
std::string Generator::conditionFlag(std::string_view column, const Values& key, std::string v) {
    // Without a CODIGO key the value passes through unchanged.
    const auto code = key.find("CODIGO");
    if (code == key.end()) return v;
    // Uses kindOf, the same rule orders use, so a condition's flags match the kind orders give it.
    const Orders::Payment kind = Orders::kindOf(code->second);
    if (column == "CREDIARIO") return quote(kind == Orders::Instalments ? "S" : "N");
    if (column == "CH_PREDATADO") return quote(kind == Orders::Cheque ? "S" : "N");
    // Codes of the other two kinds go by the code modulo 8: 2 gives NULL, and 6 gives an empty
    // string.
    if (column == "CLIENTE_FAT")
        return kind == Orders::Billed                    ? quote("S")
               : kind == Orders::Instalments             ? quote("N")
               : std::atol(code->second.c_str()) % 8 < 4 ? "NULL"
                                                         : "''";
    return v;
}

}  // namespace talvex::gen
