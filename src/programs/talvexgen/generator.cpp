// The generator's registers: any table by its columns' types and names, and the products, customers
// and prices, whose rows name rows that exist, rows that do not, and nothing.
#include "generator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <limits>

namespace talvex::gen {
namespace {

// The 27 two-letter state codes. A UF key column can take only these, so a table keyed on one
// alone holds at most 27 rows; non-key UF columns pick one at random.
constexpr const char* kUfs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Words with accents, an apostrophe or a colon on purpose: they are what the
// inliner and the copy must carry through unchanged.
constexpr const char* kWords[] = {
    "cadastro",  "condição",     "pagamento",   "tributação",   "região",     "comissão",  "preço",
    "estoque",   "almoxarifado", "natureza",    "operação",     "saída",      "entrada",   "crédito",
    "débito",    "cartão",       "à vista",     "prazo",        "crediário",  "série",     "número",
    "descrição", "observação",   "situação",    "isenção",      "alíquota",   "código",    "padrão",
    "básico",    "câmbio",       "mão de obra", "família",      "garantia",   "embalagem", "linha",
    "pó",        "açúcar",       "maçã",        "caixa d'água", "pau-d'arco", "obs:",      "ref:",
    "nº 2",      "100%",         "ônibus",      "índice",       "útil",       "exceção",   "vendedor"};
// Paired with a last name by person() for names, spouses' and parents' names and the "Rua"
// addresses.
constexpr const char* kFirstNames[] = {"João",      "Maria",  "José",      "Ana",       "Antônio",
                                       "Francisca", "Luís",   "Conceição", "Sebastião", "Irene",
                                       "Fábio",     "Márcia", "Otávio",    "Lúcia",     "André"};
// Several surnames carry an apostrophe, so names built from them put a quote inside the SQL
// literal.
constexpr const char* kLastNames[] = {"da Silva",  "Gonçalves", "D'Ávila", "Araújo",  "Conceição",
                                      "Magalhães", "Brandão",   "O'Neill", "Simões",  "Patrício",
                                      "Guimarães", "Falcão",    "Lopes",   "Peçanha", "Sant'Anna"};
constexpr const char* kBairros[] = {"Centro",     "Jardim América", "São Cristóvão", "Vila Nóbrega",
                                    "Boa Viagem", "Santa Efigênia", "Pôr do Sol"};
// SENHA values; several mix apostrophes, colons and a non-ASCII letter.
constexpr const char* kPasswords[] = {"123456", "s3nh@",    "abc'12:x", "d'avila",
                                      "tr:oca", "ÁguaViva", "p'q:r",    "qwerty"};
// Drawn only for text CFOP columns of at least four characters, which these four-digit codes fill
// exactly.
constexpr const char* kCfops[] = {"5102", "5405", "6102", "6108", "1102", "5910", "5929"};

// Only these four type names count as integers. NUMERIC and DECIMAL get their own branch in
// value(), and any other spelling falls through to the later branches there.
bool isInteger(const Column& c) {
    return c.type == "INTEGER" || c.type == "INT" || c.type == "SMALLINT" || c.type == "BIGINT";
}
// LONG VARCHAR is not text here, so it never gets a padded-code key domain and never counts as a
// UF column.
bool isText(const Column& c) { return c.type == "CHAR" || c.type == "VARCHAR"; }

// Cut a UTF-8 text at a byte limit without splitting a character.
std::string cut(std::string s, std::size_t max) {
    // A limit of zero keeps the whole text, as does a text already within the limit.
    if (max == 0 || s.size() <= max) return s;
    std::size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    // Trailing spaces left by a cut between words are dropped next, so "à vista" cut just after
    // "à" keeps no trailing blank.
    s.resize(n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// How many distinct values a key column can take, and its n-th value (0-based).
struct KeyDomain {
    // Number of distinct values, and also the radix this column gets when keyValues() decodes a
    // row number.
    long capacity;
    // Maps an index in 0..capacity-1 to the column's SQL literal. The lambdas in keyDomain()
    // capture nothing, which lets them convert to this plain function pointer.
    std::string (*value)(const Column&, long);
};

bool isUfColumn(const Column& c) {
    const std::string n = upper(c.name);
    // A two-character CODIGO column counts too, so a register keyed that way is keyed by state
    // codes.
    return isText(c) && c.length == 2 && (n == "UF" || n == "ESTADO" || n == "CODIGO");
}

// The declared length capped at 8, or 8 when no length is given. For example, CHAR(3) gives 3 and
// VARCHAR(20) gives 8, which keeps 10^width well within a long.
int codeWidth(const Column& c) { return std::min(c.length > 0 ? c.length : 8, 8); }

// Plain repeated multiplication with no overflow check; callers pass small widths (codeWidth is at
// most 8, or a numeric column's digit counts).
long pow10(int w) {
    long r = 1;
    while (w-- > 0) r *= 10;
    return r;
}

// Each index maps to a distinct value, the same one on every call. For a register keyed on one
// column, row indexes 0..rows-1 therefore use the first rows values, and any higher index names a
// code no row has, which lookupCode() relies on.
KeyDomain keyDomain(const Column& c) {
    if (isUfColumn(c))
        return {static_cast<long>(std::size(kUfs)), [](const Column&, long i) { return quote(kUfs[i]); }};
    if (isText(c))
        return {pow10(codeWidth(c)) - 1, [](const Column& col, long i) { return quote(pad(i + 1, codeWidth(col))); }};
    if (c.type == "DATE")  // consecutive days: a key date must still be a date
        return {3650, [](const Column&, long i) {
                    using namespace std::chrono;
                    // Day i counted from 2020-01-01, so index 0 is '2020/01/01' and index 31 is
                    // '2020/02/01'.
                    const year_month_day d{sys_days{year{2020} / January / 1} + days{i}};
                    return quote(pad(static_cast<int>(d.year()), 4) + "/" +
                                 pad(static_cast<long>(static_cast<unsigned>(d.month())), 2) + "/" +
                                 pad(static_cast<long>(static_cast<unsigned>(d.day())), 2));
                }};
    // SMALLINT keys run 1..32767, the type's positive range.
    if (c.type == "SMALLINT") return {32767, [](const Column&, long i) { return std::to_string(i + 1); }};
    // Other integer keys, and any other type, run from 1 up to a quarter of the long range, far
    // below the limit when row counts or the +100 in lookupCode() are added.
    return {std::numeric_limits<long>::max() / 4, [](const Column&, long i) { return std::to_string(i + 1); }};
}

// The dates date selections ask about: each a share of rows within the last 30 days.
struct DatedColumn {
    const char* table;
    const char* column;
};
// row() replaces each non-NULL value of these columns with a recent date from when(), whether it
// came from value() or from the fixed values.
constexpr DatedColumn kDatedColumns[] = {
    {"TBESTPRODUTO", "DATA_CADASTRO"},
    {"TBUNICLIFORDADOS", "DATA_CADASTRO"},
    {"TBUNICLIFOR", "DATA_ALTERACAO"},
    {"TBUNICLIFORCREDITO", "DATA_AUTORIZACAO"},
    {"TBUNICLIFORREGRACOMERCIAL", "DATA_CADASTRO"},
    {"TBESTITENSTABELAPRECOVALORES", "DATA_ULT_ATUALIZACAO"},
    {"TBESTITENSTABELAPRECO", "DATA_ULT_ATUALIZACAO"},  // the older price schema
};

// Product columns naming a lookup register, and that register's code column.
struct Lookup {
    // The product column; table is the register it names and key that register's code column,
    // whose generated codes are drawn from.
    const char* column;
    const char* table;
    const char* key;
};
// Order matters. product() reads GRUPO's kind when it reaches SUBGRUPO and copies MEDIDA into
// MEDIDA_ENTRADA, so both must come first. An entry's index also shifts its empty/missing/existing
// cycle.
constexpr Lookup kProductLookups[] = {
    {"GRUPO", "TBESTGRUPO", "CODIGO"},
    {"SUBGRUPO", "TBESTSUBGRUPO", "CODIGO"},
    {"MEDIDA", "TBESTMEDIDA", "CODIGO"},
    {"MEDIDA_ENTRADA", "TBESTMEDIDA", "CODIGO"},
    {"UNIDADE", "TBESTMEDIDA", "CODIGO"},
    {"GARANTIA", "TBESTGARANTIA", "CODIGO"},
    {"EMBALAGEM", "TBESTEMBALAGEM", "CODIGO"},
    {"CARGA_TRIBUTARIA", "TBESTCARGATRIBUTARIA", "CODIGO"},
    {"TEXTO_NF", "TBESTTEXTONF", "CODIGO"},
    {"PRAZO_ULT_COMPRA", "TBESTPRAZOCOMPRA", "CODIGO"},
    {"MARCA", "TBESTMARCA", "CODIGO"},
    {"ID_NBM_NCM", "TBESTCORREL_NBM_NCM", "ID_CORREL"},
    {"ID_REGRAICMSVENDA", "TBESTREGRAICMSVENDA", "CODIGO"},
    {"FAMILIA", "TBESTFAMILIA", "CODIGO"},
    {"IDLINHA", "TBESTLINHA", "CODIGO"},
    {"IDDIMENSAO", "TBESTDIMENSAO", "CODIGO"},
};

// Texts the product copy must carry unchanged: quotes of both kinds, colons that read like
// parameters, backslashes (an escape in the dialect) and the word NULL.
constexpr const char* kProductTexts[] = {
    "NULL",
    "Parafuso 3/8\" x 2\" sextavado",
    "Caixa d'água 500 L",
    "Cabo flexível: 2,5 mm (rolo)",
    "Kit :CODIGO e :EMPRESA",
    "Adaptador C:\\Tomadas\\2P+T",
    "Barra \\\\ dupla",
    "Tinta 'Premium' \"acrílica\" fosca",
    "Lâmpada NULL 9W",
    "Óleo 5W30 \\n sem quebra",
};
// A column of one of the customer tables naming a lookup register.
struct CustomerLookup {
    // The customer table the entry applies to; column is matched only in that table, names is the
    // register and key its code column.
    const char* table;
    const char* column;
    const char* names;
    const char* key;
};
// Each entry's index offsets its empty/missing/existing cycle exactly as for products.
constexpr CustomerLookup kCustomerLookups[] = {
    {"TBUNICLIFORDADOS", "BANCO", "TBBANBANCO", "NUMERO"},
    {"TBUNICLIFORDADOS", "AGENCIA", "TBGERAGENCIA", "AGENCIA"},
    {"TBUNICLIFORDADOS", "TRANSPORTADORA", "TBESTTRANSPORTADORA", "CODIGO"},
    {"TBUNICLIFORDADOS", "CODIGO_CIDADE", "TBGERCIDADE", "CODIGO"},
    {"TBUNICLIFORDADOS", "CODIGO_CIDADE_COBRANCA", "TBGERCIDADE", "CODIGO"},
    {"TBUNICLIFORDADOS", "REPRESENTANTE", "TBESTREPRESENTANTE", "CODIGO"},
    {"TBUNICLIFORDADOS", "ATUACAO", "TBRECATIVIDADE_ATUACAO", "CODIGO"},
    {"TBUNICLIFORDADOS", "NATUREZA", "TBRECNATUREZA", "CODIGO"},
    {"TBUNICLIFOR", "COMISSIONADO", "TBESTCOMISSIONADO", "CODIGO"},
    {"TBUNICLIFOR", "LOCAL_COBRANCA", "TBRECLOCAL_COBRANCA", "CODIGO"},
    {"TBUNICLIFOR", "AGENCIA_COBRANCA", "TBGERAGENCIA", "AGENCIA"},
    {"TBUNIPFISICA", "ATUACAO_CONJUGE", "TBRECATIVIDADE_ATUACAO", "CODIGO"},
    {"TBUNIPFISICA", "NACIONALIDADE", "TBHOTNACIONALIDADE", "CODIGO"},
    {"TBUNICLIFORCREDITO", "CONDICAO_PAGTO_PADRAO", "TBESTCONDICAOPAGTO", "CODIGO"},
};

// The five tables written beside the master TBUNICLIFORDADOS and keyed by its codes. The master
// itself goes through the generic path, with customer() filling its columns.
bool isCustomerPart(std::string_view name) {
    return name == "TBUNICLIFOR" || name == "TBUNICLIFORCREDITO" || name == "TBUNIPFISICA" ||
           name == "TBUNIPJURIDICA" || name == "TBUNICLIFORREGRACOMERCIAL";
}

// Grid sizes for shape(), taken as consecutive runs from a random start.
constexpr const char* kSizes[] = {"P", "M", "G", "GG", "36", "38", "40", "42", "UN"};
// Codes product() draws for its four COD_ST_ columns.
constexpr const char* kCsts[] = {"000", "010", "020", "040", "041", "060", "090"};

}  // namespace

// Specialised writers are tried first: by name, then by the bool that movementRows(), entryRows(),
// fiscalBookRows() and orderRows() return. The first that handles the table ends the call, so a
// table matching two of them goes to the earlier one.
void Generator::table(const Table& t) {
    const std::string name = upper(t.name);
    if (name == "TBESTGRADE" || name == "TBESTPRODUTO_ALMOX") return productRows(t);
    if (name == "TBESTPRODUTODADOSANT") return productHistory(t);
    if (name.rfind("TBESTITENSTABELAPRECO", 0) == 0) return priceRows(t);
    if (isCustomerPart(name)) return customerRows(t);
    if (movementRows(t)) return;
    if (entryRows(t)) return;
    if (fiscalBookRows(t)) return;
    if (orderRows(t)) return;
    // Seeded by the table name, so a table's random values do not depend on which tables were
    // written before it.
    Rng rng(hashName(name, o_.seed));
    const Plan p = plan(t);
    // Shared across companies, so auto-increment values keep rising over the whole table instead
    // of restarting per company.
    long autoCounter = 0;
    // The company register is itself the list of companies, so it is written once rather than once
    // per company.
    const int companyLoops = p.perCompany && name != "TBGEREMPRESA" ? o_.companies : 1;
    for (int e = 1; e <= companyLoops; ++e)
        for (long i = 0; i < p.rows; ++i) {
            // The same key tuples repeat for each company; the EMPRESA value that row() writes
            // tells them apart.
            Values fixed = keyValues(p, i);
            // These fill fixed values before row() runs, and row() takes a fixed value over a
            // generated one.
            if (name == "TBESTPRODUTO") product(t, fixed, e, i, rng);
            if (name == "TBUNICLIFORDADOS") customer(t, fixed, i, rng);
            row(t, p, fixed, e, i, rng, autoCounter);
        }
}

// Closes the last batch when statements were emitted since the last separator; with none pending,
// nothing is added.
void Generator::finish() {
    if (pending_ > 0) out_ << "go\n";
}

Generator::Plan Generator::plan(const Table& t) const {
    Plan p;
    const std::string name = upper(t.name);
    // EMPRESA as the only key column makes the table one row per company.
    p.perCompany = t.column("EMPRESA") != nullptr;
    p.onePerCompany = p.perCompany && t.primaryKey.size() == 1 && t.isKey("EMPRESA");
    p.rows = o_.rows;
    // The company register gets one row per configured company, and the licence table a single
    // row.
    if (name == "TBGEREMPRESA") p.rows = o_.companies;
    else if (name == "TBGERLICENCA") p.rows = 1;
    else if (p.onePerCompany) p.rows = 1;

    // Key values from the row number in mixed radix, the narrow domains (UF)
    // turning fastest, so tuples stay unique and wide codes stay within 1..rows.
    for (const std::string& k : t.primaryKey)
        if (!talvex::ddl::sameName(k, "EMPRESA") && !(name == "TBGEREMPRESA" && talvex::ddl::sameName(k, "CODIGO")))
            p.keys.push_back(t.column(k));
    // Sorting by capacity puts the narrowest domain first. stable_sort keeps the declared key
    // order among equal capacities, so the layout is identical on every call, which codes() and
    // namePair() depend on to rebuild the same tuples.
    std::stable_sort(p.keys.begin(), p.keys.end(),
                     [](const Column* a, const Column* b) { return keyDomain(*a).capacity < keyDomain(*b).capacity; });
    // With no key columns, nothing limits the row count.
    long capacity = p.keys.empty() ? std::numeric_limits<long>::max() : 1;
    for (const Column* k : p.keys) {
        const long c = keyDomain(*k).capacity;
        // Saturating product: if another factor would overflow, capacity is pinned at the long
        // maximum. For example, keys UF (27) and a CHAR(3) code (999) allow 26973 tuples.
        capacity = c > std::numeric_limits<long>::max() / std::max(capacity, 1L) ? std::numeric_limits<long>::max()
                                                                                 : capacity * c;
    }
    // More rows than tuples would repeat keys, so rows is cut to the capacity; a table keyed by UF
    // alone holds at most 27 rows.
    p.rows = std::min(p.rows, capacity);
    return p;
}

// Decodes row number i in mixed radix, first key fastest. With UF (27) then a CHAR(3) code, i=30
// gives 30%27=3, "AM", and rest 1, code '002'. Values are stored under upper-case column names,
// which is how row() looks them up.
Generator::Values Generator::keyValues(const Plan& p, long i) {
    Values v;
    long rest = i;
    for (const Column* k : p.keys) {
        const KeyDomain d = keyDomain(*k);
        v[upper(k->name)] = d.value(*k, rest % d.capacity);
        rest /= d.capacity;
    }
    return v;
}

// Callers treat a null result as an absent table.
const Table* Generator::find(std::string_view name) const { return talvex::ddl::findTable(schema_, name); }

// a.first and b.first name the target columns in fixed; a.second and b.second name the register's
// key columns. A random row number is decoded with the register's own plan, so the pair is a tuple
// that register's generated rows contain.
bool Generator::namePair(std::string_view table, std::pair<const char*, const char*> a,
                         std::pair<const char*, const char*> b, Values& fixed, Rng& rng) const {
    const Table* t = find(table);
    if (!t) return false;
    const Plan p = plan(*t);
    // An empty register offers no pair. fixed is left untouched, and the caller keeps or falls
    // back to independent codes.
    if (p.rows <= 0) return false;
    const Values v = keyValues(p, rng.range(0, p.rows - 1));
    // Both names must be key columns of the register, otherwise nothing is written.
    if (!v.count(a.second) || !v.count(b.second)) return false;
    fixed[a.first] = v.at(a.second);
    fixed[b.first] = v.at(b.second);
    return true;
}

// Lists the literal that a register's key column holds in each generated row, in row order. The
// first call per table and key decodes every row and caches the list; later calls return the
// cached list.
const std::vector<std::string>& Generator::codes(std::string_view table, std::string_view key) const {
    const std::string id = upper(table) + "." + upper(key);
    if (const auto it = codes_.find(id); it != codes_.end()) return it->second;
    // The entry is created before it is filled, so an absent table caches an empty list, and
    // callers must handle empty.
    std::vector<std::string>& out = codes_[id];
    if (const Table* t = find(table)) {
        const Plan p = plan(*t);
        // One entry per row, so a column that is one of several keys repeats values.
        for (long i = 0; i < p.rows; ++i) {
            const Values v = keyValues(p, i);
            if (const auto it = v.find(upper(key)); it != v.end()) out.push_back(it->second);
        }
    }
    return out;
}

// Lists every schema column in declared order, then fills each value by the first rule that
// applies.
void Generator::row(const Table& t, const Plan& p, const Values& fixed, int e, long i, Rng& rng, long& autoCounter) {
    const std::string name = upper(t.name);
    std::string line = "INSERT INTO DBA." + name + " (";
    for (std::size_t c = 0; c < t.columns.size(); ++c) line += (c ? "," : "") + upper(t.columns[c].name);
    line += ") VALUES (";
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        const Column& col = t.columns[c];
        const std::string cn = upper(col.name);
        std::string v;
        // EMPRESA always takes the current company zero-padded to three ('002' for company 2),
        // even over a fixed value. After that come fixed values, the auto-increment counter,
        // company() for the company register, and value(). value() may return NULL only when the
        // table has several rows and is not one-per-company.
        if (cn == "EMPRESA") v = quote(pad(e, 3));
        else if (auto it = fixed.find(cn); it != fixed.end()) v = it->second;
        else if (col.autoIncrement) v = std::to_string(++autoCounter);
        else if (name == "TBGEREMPRESA") v = company(col, i, rng);
        else v = value(t, col, i, rng, p.perCompany ? e : 1, !p.onePerCompany && p.rows > 1);
        // These adjusters run on every column of their table, with the row's fixed values at hand.
        if (name == "TBESTNATUREZA") v = natureFlag(cn, fixed, std::move(v));
        if (name == "TBESTCONDICAOPAGTO") v = conditionFlag(cn, fixed, std::move(v));
        // Seeded from the column name plus the statement built so far. The date is reproducible
        // for the same row and column, yet differs between rows whose earlier values differ. NULLs
        // stay NULL.
        if (v != "NULL" && dated(name, cn)) v = quote(when(cn + " " + line, col));
        line += (c ? "," : "") + v;
    }
    emit(line + ");");
}

std::string Generator::lookupCode(const Column& col, std::string_view table, std::string_view key, Ref kind, long i,
                                  Rng& rng) const {
    const Table* lt = find(table);
    const Column* kc = lt ? lt->column(key) : nullptr;
    // An empty kind, or an absent register or key column, gives NULL, or '' for text columns on
    // odd rows, so both kinds of empty occur.
    if (!kc || kind == Ref::Empty) return isText(col) && i % 2 ? "''" : "NULL";
    const long rows = plan(*lt).rows;
    const KeyDomain d = keyDomain(*kc);
    // Missing: a code 0..99 places past the register's rows. For a register keyed on this column
    // alone, these name no row; 50 rows of a CHAR(3) code give '051'..'150'. If that range does
    // not fit the domain, as with the 27 state codes, an existing code is used instead.
    if ((kind == Ref::Missing || rows == 0) && rows + 100 < d.capacity) return d.value(*kc, rows + rng.range(0, 99));
    const std::vector<std::string>& all = codes(table, key);
    // Existing: a random code the register has, or NULL when it has none.
    return all.empty() ? "NULL" : rng.pick(all);
}

// Sets product columns as fixed values ahead of row(), each only when the table has that column.
void Generator::product(const Table& t, Values& fixed, int e, long i, Rng& rng) {
    const auto has = [&](const char* c) { return t.column(c) != nullptr; };
    const auto text = [&](const char* c, std::string s) {
        if (const Column* col = t.column(c)) fixed[c] = quote(cut(std::move(s), static_cast<std::size_t>(col->length)));
    };
    const long n = static_cast<long>(std::size(kProductTexts));
    // Every third product (i%3==1) takes one of the texts above, cycling with i/3: product 1 gets
    // "NULL" as a quoted string and product 4 the next text. Other products get three random
    // words, all cut to the column length.
    text("DESCRICAO", i % 3 == 1 ? kProductTexts[(i / 3) % n] : words(rng, 3));
    // At i%3==2 the hard text is appended after six words, offset by three in the list;
    // CARACTERISTICA is not cut to a length.
    if (has("CARACTERISTICA"))
        fixed["CARACTERISTICA"] =
            quote(i % 3 == 2 ? words(rng, 6) + " " + kProductTexts[(i / 3 + 3) % n] : words(rng, 10));
    // Taken from shape(e, i), the same seeded shape that productRows() uses, so the flag is S
    // exactly for the products shape marks as graded.
    if (has("POSSUI_GRADE")) fixed["POSSUI_GRADE"] = quote(shape(e, i).grade ? "S" : "N");
    if (has("POSSUI_COD_BARRA")) {
        const bool barcode = rng.chance(70);
        fixed["POSSUI_COD_BARRA"] = quote(barcode ? "S" : "N");
        // No barcode forces CODIGO_BARRA to NULL instead of a generated code.
        if (!barcode && has("CODIGO_BARRA")) fixed["CODIGO_BARRA"] = "NULL";
    }
    if (has("NR_DECIMAIS_QTD")) fixed["NR_DECIMAIS_QTD"] = quote(rng.pick(std::array{"0", "2", "3"}));
    for (const char* c : {"NR_DECIMAIS_VLR", "NR_DECIMAIS_VLR_VENDA"})
        if (has(c)) fixed[c] = quote(rng.pick(std::array{"2", "3", "4"}));
    for (const char* c : {"COD_ST_COM_EST", "COD_ST_VEN_EST", "COD_ST_VEN_FORA", "COD_ST_COM_FORA"})
        if (has(c)) fixed[c] = quote(rng.pick(kCsts));
    for (const char* c : {"COD_ST_IPI", "IPI_CST"})
        if (has(c)) fixed[c] = quote(rng.pick(std::array{"00", "49", "50", "99"}));
    if (has("MOD_DET_BASE_ICMS")) fixed["MOD_DET_BASE_ICMS"] = quote(std::to_string(rng.range(0, 3)));
    if (has("MOD_BC_ICMS_ST")) fixed["MOD_BC_ICMS_ST"] = quote(std::to_string(rng.range(0, 5)));
    if (has("FATOR_CONVERSAO_UNID_ENT")) fixed["FATOR_CONVERSAO_UNID_ENT"] = quote(rng.chance(50) ? "M" : "D");
    // Every fourth product gets a photo path, which puts backslashes into one more column.
    if (has("FOTO") && i % 4 == 0) fixed["FOTO"] = quote("C:\\Fotos\\produto " + pad(i + 1, 8) + ".jpg");

    // By the product's number, at an offset per column: from ten products on, every lookup
    // column holds an empty code, a code no row has and codes that rows have.
    std::map<std::string_view, Ref> kinds;
    for (std::size_t k = 0; k < std::size(kProductLookups); ++k) {
        const Lookup& l = kProductLookups[k];
        const Column* col = t.column(l.column);
        if (!col) continue;
        // Example: for GRUPO (k=0), products 0 and 1 get empty and missing codes; for SUBGRUPO
        // (k=1), c=(i+3)%10 makes products 7 and 8 empty and missing.
        const long c = (i + 3 * static_cast<long>(k)) % 10;
        const Ref kind = kinds[l.column] = c == 0 ? Ref::Empty : c == 1 ? Ref::Missing : Ref::Existing;
        // Every third product repeats its MEDIDA in MEDIDA_ENTRADA, whatever kind was chosen,
        // provided the MEDIDA column was set.
        if (std::string_view(l.column) == "MEDIDA_ENTRADA" && i % 3 == 0 && fixed.count("MEDIDA")) {
            fixed[l.column] = fixed["MEDIDA"];
            continue;
        }
        // namePair overwrites GRUPO too, so group and subgroup then come from one subgroup row. If
        // it fails, SUBGRUPO falls back to an independent existing code below.
        if (std::string_view(l.column) == "SUBGRUPO" && kind == Ref::Existing && kinds["GRUPO"] == Ref::Existing &&
            has("GRUPO")) {
            // An existing subgroup of an existing group: the pair names a subgroup row.
            if (namePair("TBESTSUBGRUPO", {"GRUPO", "GRUPO"}, {"SUBGRUPO", "CODIGO"}, fixed, rng)) continue;
        }
        fixed[l.column] = lookupCode(*col, l.table, l.key, kind, i, rng);
    }
}

// Uses the same cycle as products, driven by r, over this table's entries only. Afterwards, an
// existing bank and existing agency are replaced together by a real agency row's pair; that result
// is not checked, so on failure the independent codes stay.
void Generator::customerLookups(const Table& t, Values& fixed, long r, Rng& rng) const {
    const std::string name = upper(t.name);
    std::map<std::string_view, Ref> kinds;
    for (std::size_t k = 0; k < std::size(kCustomerLookups); ++k) {
        const CustomerLookup& l = kCustomerLookups[k];
        const Column* col = t.column(l.column);
        if (name != l.table || !col) continue;
        const long c = (r + 3 * static_cast<long>(k)) % 10;
        const Ref kind = kinds[l.column] = c == 0 ? Ref::Empty : c == 1 ? Ref::Missing : Ref::Existing;
        fixed[l.column] = lookupCode(*col, l.names, l.key, kind, r, rng);
    }
    // An existing bank with an existing agency names an agency row of that bank.
    if (kinds["BANCO"] == Ref::Existing && kinds["AGENCIA"] == Ref::Existing)
        namePair("TBGERAGENCIA", {"BANCO", "BANCO"}, {"AGENCIA", "AGENCIA"}, fixed, rng);
}

// Derived only from the customer number and the seed, so every customer table rebuilds the same
// shape without shared state. customer() and customerRows() both pass the master row number.
Generator::CustomerShape Generator::customerShape(long i) const {
    Rng rng(hashName("CLIENTE " + std::to_string(i), o_.seed));
    CustomerShape s;
    const int n = o_.companies;
    // Every third customer, and every customer when there is a single company, belongs to all
    // companies. The others go to company 1 when i%3 is 1, or to the last company when it is 2.
    if (i % 3 == 0 || n == 1)
        for (int e = 1; e <= n; ++e) s.companies.push_back(e);
    else s.companies.push_back(i % 3 == 1 ? 1 : n);
    // Credit rows skip companies where (i+e)%3 is 1. With three companies, customer 3 is in 1, 2
    // and 3 and gets credit in 2 and 3.
    for (int e : s.companies)
        if ((i + e) % 3 != 1) s.credit.push_back(e);
    // Of each five customers, numbers 0 and 1 are 'F', 2 and 3 are 'J', and 4 has no type, so it
    // gets neither a TBUNIPFISICA nor a TBUNIPJURIDICA row.
    s.person = i % 5 < 2 ? 'F' : i % 5 < 4 ? 'J' : 0;
    // Customer 3 of each five gets 'F' here; otherwise every seventh customer gets 'A' and the
    // rest 'C'.
    s.kind = i % 5 == 3 ? 'F' : i % 7 == 0 ? 'A' : 'C';
    const std::vector<std::string>& rules = codes("TBVENREGRACOMERCIAL", "CODIGO");
    if (i % 4 == 1 && !rules.empty()) {
        // Customers with i%4==1 get one or two consecutive rule codes from a random start, capped
        // by how many exist and handed to their companies in turn.
        const long k = std::min<long>(rng.range(1, 2), static_cast<long>(rules.size()));
        const long r0 = rng.range(0, static_cast<long>(rules.size()) - 1);
        for (long r = 0; r < k; ++r)
            s.rules.emplace_back(s.companies[static_cast<std::size_t>(r) % s.companies.size()],
                                 rules[static_cast<std::size_t>((r0 + r) % static_cast<long>(rules.size()))]);
    }
    return s;
}

// Exactly n digits, with leading zeros allowed.
std::string Generator::digits(Rng& rng, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>('0' + rng.range(0, 9));
    return s;
}

void Generator::customer(const Table& t, Values& fixed, long i, Rng& rng) {
    const CustomerShape s = customerShape(i);
    const auto has = [&](const char* c) { return t.column(c) != nullptr; };
    // Sets a column only when it exists, cut to its length except for LONG VARCHAR, which is kept
    // whole.
    const auto text = [&](const char* c, std::string v) {
        if (const Column* col = t.column(c))
            fixed[c] =
                quote(col->type == "LONG VARCHAR" ? v : cut(std::move(v), static_cast<std::size_t>(col->length)));
    };
    // A customer whose shape has no person type still gets F or J as TIPO, alternating by parity.
    const char tipo = s.person ? s.person : (i % 2 ? 'F' : 'J');
    const long n = static_cast<long>(std::size(kCustomerTexts));
    // Every fourth customer (i%4==1) gets a hard text as NOME; otherwise companies get a company
    // name and people a person's name.
    text("NOME", i % 4 == 1    ? kCustomerTexts[(i / 4) % n]
                 : tipo == 'J' ? kCompanies[i % static_cast<long>(std::size(kCompanies))]
                               : person(rng));
    if (i % 4 == 2) text("ENDERECO", kCustomerTexts[(i / 4 + 2) % n]);
    text("OBSERVACAO", i % 4 == 3 ? words(rng, 6) + " " + kCustomerTexts[(i / 4 + 4) % n] : words(rng, 10));
    text("TIPO", std::string(1, tipo));
    text("TIPOCF", std::string(1, s.kind));
    // 11 digits for type F and 14 for type J.
    text("CPF_CGC", digits(rng, tipo == 'F' ? 11 : 14));
    // The shape's first company, so the registering company is one the customer belongs to.
    if (has("EMPRESA_CADASTRO")) fixed["EMPRESA_CADASTRO"] = quote(pad(s.companies.front(), 3));
    text("RESIDENCIA_ANO", std::to_string(rng.range(0, 40)));
    text("RESIDENCIA_MES", std::to_string(rng.range(0, 11)));
    text("ID_PAIS", "1058");
    // i doubles as the lookup cycle counter here.
    customerLookups(t, fixed, i, rng);
}

// Writes one customer table by walking the master's rows, so every row refers to a customer code
// the master has.
void Generator::customerRows(const Table& t) {
    const Table* dados = find("TBUNICLIFORDADOS");
    if (!dados) return;
    const std::string name = upper(t.name);
    Rng rng(hashName(name, o_.seed));
    const Plan pd = plan(*dados), p = plan(t);
    long autoCounter = 0, r = 0;
    for (long i = 0; i < pd.rows; ++i) {
        const Values pk = keyValues(pd, i);
        const auto code = pk.find("CODIGO");
        // Without a CODIGO key in the master there is nothing to link, and the whole table is
        // skipped.
        if (code == pk.end()) return;
        const CustomerShape s = customerShape(i);
        // r counts rows written across the table, so lookup cycles advance per written row, not
        // per customer.
        const auto put = [&](int e, Values fixed) {
            customerLookups(t, fixed, r++, rng);
            row(t, p, fixed, e, i, rng, autoCounter);
        };
        if (name == "TBUNICLIFOR") {
            for (int e : s.companies) put(e, {{"CODIGO", code->second}});
        } else if (name == "TBUNICLIFORCREDITO") {
            for (int e : s.credit) put(e, {{"CODIGO", code->second}});
        } else if (name == "TBUNIPJURIDICA") {
            if (s.person == 'J') put(1, {{"CODIGO", code->second}});
        } else if (name == "TBUNIPFISICA") {
            if (s.person != 'F') continue;
            Values f{{"CODIGO", code->second}};
            // Days only go up to 28, so the date is valid in every month; DIA_NASC and MES_NASC
            // repeat the same day and month.
            const long d = rng.range(1, 28), m = rng.range(1, 12);
            f["DATA_NASC"] = quote(pad(rng.range(1940, 2005), 4) + "/" + pad(m, 2) + "/" + pad(d, 2));
            if (t.column("DIA_NASC")) f["DIA_NASC"] = quote(pad(d, 2));
            if (t.column("MES_NASC")) f["MES_NASC"] = quote(pad(m, 2));
            if (t.column("SEXO")) f["SEXO"] = quote(rng.chance(50) ? "M" : "F");
            if (t.column("EST_CIVIL")) f["EST_CIVIL"] = quote(rng.pick(std::array{"S", "C", "V", "D"}));
            if (t.column("DIA_VEN_CARTAO")) f["DIA_VEN_CARTAO"] = quote(pad(rng.range(1, 28), 2));
            if (t.column("CPF_CONJUGE")) f["CPF_CONJUGE"] = quote(digits(rng, 11));
            for (const char* c : {"NOME_CONJUGE", "NOME_PAI", "NOME_MAE"})
                if (const Column* col = t.column(c))
                    f[c] = quote(cut(person(rng), static_cast<std::size_t>(col->length)));
            put(1, std::move(f));
        } else {
            // The remaining part, TBUNICLIFORREGRACOMERCIAL: one row per company and rule pair in
            // the shape.
            for (const auto& [e, rule] : s.rules) put(e, {{"CLIENTE", code->second}, {"ID_REGRACOMERCIAL", rule}});
        }
    }
}

bool Generator::dated(std::string_view table, std::string_view column) {
    // Exact match, so callers pass upper-case names.
    return std::any_of(std::begin(kDatedColumns), std::end(kDatedColumns),
                       [&](const DatedColumn& d) { return table == d.table && column == d.column; });
}

// About 20% of dates fall today or yesterday, 20% (0.8 × 0.25) 2–29 days back and 60% 31–3000 days
// back. Day 30 is never drawn, so no date sits exactly on the 30-day edge.
long Generator::daysBack(Rng& rng) {
    if (rng.chance(20)) return rng.range(0, 1);
    return rng.chance(25) ? rng.range(2, 29) : rng.range(31, 3000);
}

std::string Generator::stamp(std::chrono::sys_days d, Rng& rng, bool withTime) {
    return dayText(d) + (withTime ? " " + timeOfDay(rng) : "");
}

std::string Generator::when(const std::string& row, const Column& col) {
    // A separate RNG seeded from the row text, so drawing a date leaves the table's own RNG stream
    // untouched.
    Rng rng(hashName(row, o_.seed));
    return stamp(o_.today - std::chrono::days{daysBack(rng)}, rng, col.type == "TIMESTAMP");
}

void Generator::productHistory(const Table& t) {
    const Table* prod = find("TBESTPRODUTO");
    if (!prod) return;
    Rng rng(hashName(upper(t.name), o_.seed));
    const Plan pp = plan(*prod), p = plan(t);
    const Column* stampCol = t.column("DATAHORA");
    // A time part is added when DATAHORA is TIMESTAMP, or when the column is absent.
    const bool withTime = !stampCol || stampCol->type == "TIMESTAMP";
    long autoCounter = 0;
    for (int e = 1; e <= o_.companies; ++e)
        for (long i = 0; i < pp.rows; ++i) {
            const Values pk = keyValues(pp, i);
            const auto code = pk.find("CODIGO_INT");
            // Without a CODIGO_INT key in the product plan, the whole table is skipped.
            if (code == pk.end()) return;
            // About 40% of products per company get one or two history rows.
            if (!rng.chance(40)) continue;
            const long changes = rng.range(1, 2);
            long back = daysBack(rng);
            for (long k = 0; k < changes; ++k) {
                Values f{{"CODIGO_INT", code->second},
                         {"DATAHORA", quote(stamp(o_.today - std::chrono::days{back}, rng, withTime))}};
                if (const Column* d = t.column("DESCRICAO"))
                    f["DESCRICAO"] = quote(cut(words(rng, 3), static_cast<std::size_t>(d->length)));
                row(t, p, f, e, i, rng, autoCounter);
                // Each further change lies 1–120 days further back, so later rows are older.
                back += rng.range(1, 120);
            }
        }
}

// Up to four consecutive products (wrapping) from a random start, each with one of its grid
// combinations, or noGrid when it has none. With no product rows n is 0, so the loop never takes a
// modulo by zero.
std::vector<Generator::ProductPick> Generator::someProducts(int e, Rng& rng,
                                                            const std::pair<std::string, std::string>& noGrid) const {
    std::vector<ProductPick> picks;
    const Table* prod = find("TBESTPRODUTO");
    if (!prod) return picks;
    const Plan pp = plan(*prod);
    const long n = std::min(rng.range(1, 4), pp.rows);
    const long p0 = rng.range(0, std::max(pp.rows - 1, 0L));
    for (long k = 0; k < n; ++k) {
        const long p = (p0 + k) % pp.rows;
        const Values pk = keyValues(pp, p);
        const auto code = pk.find("CODIGO_INT");
        if (code == pk.end()) break;
        Shape s = shape(e, p);
        const auto combo = s.grid.empty() ? noGrid : rng.pick(s.grid);
        picks.push_back({code->second, combo, std::move(s)});
    }
    return picks;
}

Generator::Shape Generator::shape(int e, long i) const {
    // Seeded from company and product number only, so productRows(), priceRows(), product() and
    // someProducts() all see the same grid and places. Draw order matters: changing the grid draws
    // shifts the places.
    Rng rng(hashName("PRODUTO " + std::to_string(e) + " " + std::to_string(i), o_.seed));
    Shape s;
    // Two in five products (i%5 of 0 or 1) are graded and get 1–2 colours × 1–2 sizes.
    s.grade = i % 5 < 2;
    const bool gridAnyway = !s.grade && i % 10 == 7;  // marked without grid, yet it has one
    const std::vector<std::string>& colours = codes("TBESTCOR", "CODIGO");
    // Without colour codes, no product has a grid.
    if ((s.grade || gridAnyway) && !colours.empty()) {
        const long nc = std::min<long>(s.grade ? rng.range(1, 2) : 1, static_cast<long>(colours.size()));
        const long ns = s.grade ? rng.range(1, 2) : 1;
        const long c0 = rng.range(0, static_cast<long>(colours.size()) - 1);
        const long s0 = rng.range(0, static_cast<long>(std::size(kSizes)) - 1);
        for (long c = 0; c < nc; ++c)
            for (long z = 0; z < ns; ++z)
                s.grid.emplace_back(colours[static_cast<std::size_t>((c0 + c) % static_cast<long>(colours.size()))],
                                    quote(kSizes[(s0 + z) % static_cast<long>(std::size(kSizes))]));
    }
    const std::vector<std::string>& places = codes("TBESTALMOX", "CODIGO");
    // Every fourth product (i%4==3) has no stock place and so no TBESTPRODUTO_ALMOX rows.
    if (i % 4 != 3 && !places.empty()) {
        const long n = std::min<long>(rng.range(1, 2), static_cast<long>(places.size()));
        const long p0 = rng.range(0, static_cast<long>(places.size()) - 1);
        for (long k = 0; k < n; ++k)
            s.places.push_back(places[static_cast<std::size_t>((p0 + k) % static_cast<long>(places.size()))]);
    }
    return s;
}

void Generator::productRows(const Table& t) {
    const Table* prod = find("TBESTPRODUTO");
    if (!prod) return;
    const std::string name = upper(t.name);
    const bool grid = name == "TBESTGRADE";
    Rng rng(hashName(name, o_.seed));
    const Plan pp = plan(*prod), p = plan(t);
    long autoCounter = 0;
    for (int e = 1; e <= o_.companies; ++e)
        for (long i = 0; i < pp.rows; ++i) {
            const Values pk = keyValues(pp, i);
            const auto code = pk.find("CODIGO_INT");
            if (code == pk.end()) return;
            const Shape s = shape(e, i);
            if (grid) {
                for (const auto& [cor, tamanho] : s.grid)
                    row(t, p, {{"PRODUTO", code->second}, {"COR", cor}, {"TAMANHO", tamanho}}, e, i, rng, autoCounter);
                continue;
            }
            auto combos = s.grid;
            // A product without a grid still gets one row per place, with empty colour and size.
            if (combos.empty()) combos.emplace_back("''", "''");
            // ORDEM numbers each product's rows from 1, across places and combinations.
            long ordem = 0;
            for (const std::string& almox : s.places)
                for (const auto& [cor, tamanho] : combos)
                    row(t, p,
                        {{"ALMOX", almox},
                         {"PRODUTO", code->second},
                         {"COR", cor},
                         {"TAMANHO", tamanho},
                         {"ORDEM", std::to_string(++ordem)}},
                        e, i, rng, autoCounter);
        }
}

void Generator::priceRows(const Table& t) {
    const Table* prod = find("TBESTPRODUTO");
    if (!prod) return;
    const std::string name = upper(t.name);
    const bool values = name == "TBESTITENSTABELAPRECOVALORES";
    Rng rng(hashName(name, o_.seed));
    const Plan pp = plan(*prod), p = plan(t);
    // The codes come in row order, so the first two are the rows that value() forces active with a
    // far validity date.
    const std::vector<std::string>& tables = codes("TBESTTABELAPRECO", "CODIGO");
    const std::size_t nTables = std::min<std::size_t>(2, tables.size());
    long autoCounter = 0, id = 0;
    for (int e = 1; e <= o_.companies; ++e)
        for (long i = 0; i < pp.rows; ++i) {
            const Values pk = keyValues(pp, i);
            const auto code = pk.find("CODIGO_INT");
            if (code == pk.end()) return;
            auto combos = shape(e, i).grid;
            // Without a grid, the price row uses colour '00' and an empty size.
            if (combos.empty()) combos.emplace_back("'00'", "''");
            for (std::size_t k = 0; k < nTables; ++k)
                for (const auto& [cor, tamanho] : combos) {
                    // id runs over companies, products, price tables and combinations in the same
                    // order for both price tables, so id n in one matches id n in the other. The
                    // VALUES table gets only the id.
                    Values f{{"ID_TABPRECOVALORES", std::to_string(++id)}};
                    if (!values) {
                        f["CODIGO_TABELA"] = tables[k];
                        f["PRODUTO"] = code->second;
                        f["COR"] = cor;
                        f["TAMANHO"] = tamanho;
                    }
                    row(t, p, f, e, i, rng, autoCounter);
                }
        }
}

void Generator::emit(const std::string& s) {
    out_ << s << '\n';
    // Every 500 statements a go line closes a batch; finish() closes the last one.
    if (++pending_ == 500) {
        out_ << "go\n";
        pending_ = 0;
    }
}

std::string Generator::company(const Column& col, long i, Rng& rng) {
    const std::string cn = upper(col.name);
    // '001', '002', … match the EMPRESA values row() writes for companies 1, 2, ….
    if (cn == "CODIGO") return quote(pad(i + 1, 3));
    if (cn == "RAZAO_SOCIAL") return quote(kCompanies[i % static_cast<long>(std::size(kCompanies))]);
    // City codes go up to the configured row count, and at least 1.
    if (cn == "CODIGO_CIDADE") return std::to_string(std::min(i + 1, std::max(o_.rows, 1L)));
    if (cn == "UF") return quote("SP");
    // Other columns go through value() with an empty table, the company's own number as empresa,
    // and no NULLs.
    return value(Table{}, col, i, rng, static_cast<int>(i + 1), false);
}

std::string Generator::words(Rng& rng, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) {
        if (k) s += ' ';
        s += rng.pick(kWords);
    }
    // toupper changes only ASCII letters in the default C locale, so text starting with an
    // accented word such as "ônibus" stays lower case.
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

std::string Generator::person(Rng& rng) { return std::string(rng.pick(kFirstNames)) + " " + rng.pick(kLastNames); }

std::string Generator::date(Rng& rng) {
    // Years 2015–2026, with days up to 28 so every month is valid.
    return pad(rng.range(2015, 2026), 4) + "/" + pad(rng.range(1, 12), 2) + "/" + pad(rng.range(1, 28), 2);
}

std::string Generator::timeOfDay(Rng& rng) {
    return pad(rng.range(0, 23), 2) + ":" + pad(rng.range(0, 59), 2) + ":" + pad(rng.range(0, 59), 2);
}

std::string Generator::value(const Table& t, const Column& col, long i, Rng& rng, int empresa, bool allowNull) {
    const std::string cn = upper(col.name);
    const std::string tn = upper(t.name);
    // The tables the price items use are valid; the others may be inactive or out of date.
    if (tn == "TBESTTABELAPRECO" && i < 2 && cn == "STATUS") return quote("A");
    // The first matching rule wins, so order matters. These two rules come before the NULL chance,
    // so the first two price tables never get NULL there.
    if (tn == "TBESTTABELAPRECO" && i < 2 && cn == "DATA_VALIDADE") return quote("2099/12/31");
    // 7% NULL for nullable columns when row() allows it; SCRIPT is excluded.
    if (allowNull && !col.notNull && cn != "SCRIPT" && rng.chance(7)) return "NULL";
    if (cn == "SCRIPT") return quote("005700");
    if (cn == "ORIGEM" && isText(col)) return quote(std::to_string(rng.range(0, 8)));
    if (cn == "EXCLUIDO") return quote(rng.chance(10) ? "S" : "N");
    // Every single-character column ends here as a flag: A or I (85% A) when its default is 'A',
    // otherwise S or N (60% S).
    if (col.type == "CHAR" && col.length == 1) {
        if (col.defaultValue == "'A'") return quote(rng.chance(85) ? "A" : "I");
        return quote(rng.chance(60) ? "S" : "N");
    }
    // Users are named USUARIO0001, USUARIO0002, … by row. ID_USUARIO draws from 1..rows, so it
    // names a generated user.
    if (tn == "TBGERSENHA" && cn == "NOME") return quote("USUARIO" + pad(i + 1, 4));
    if (cn == "ID_USUARIO" && isText(col))  // a user's name, as the users are generated
        return quote(cut("USUARIO" + pad(rng.range(1, std::max(o_.rows, 1L)), 4),
                         static_cast<std::size_t>(col.length)));
    // Any column with EMPRESA in its name takes the current company code.
    if (cn.find("EMPRESA") != std::string::npos) return quote(pad(empresa, 3));
    if (isUfColumn(col) || (isText(col) && cn.rfind("UF", 0) == 0 && col.length == 2)) return quote(rng.pick(kUfs));
    if (cn == "SENHA") return quote(rng.pick(kPasswords));
    if (cn.find("EMAIL") != std::string::npos)
        return quote(cut("contato" + std::to_string(i + 1) + "@exemplo.com.br", static_cast<std::size_t>(col.length)));
    // Formatted like "(11) 91234-5678".
    if (cn == "TELEFONE" || cn == "FONE" || cn == "CELULAR")
        return quote("(" + pad(rng.range(11, 99), 2) + ") 9" + pad(rng.range(0, 9999), 4) + "-" +
                     pad(rng.range(0, 9999), 4));
    if (cn == "CGC" || cn == "CNPJ" || cn == "CPF_CNPJ")
        return quote(pad(rng.range(10000000, 99999999), 8) + pad(rng.range(0, 999999), 6));
    if (cn == "INSC_ESTADUAL") return quote(pad(rng.range(0, 999999999), 9) + pad(rng.range(0, 999), 3));
    if (isText(col) &&
        (cn == "NOME" || cn == "NOMECOMPLETO" || cn == "FANTASIA" || cn == "CONTADOR" || cn == "APELIDO"))
        return quote(cut(person(rng), static_cast<std::size_t>(col.length)));
    if (cn == "ENDERECO") return quote(cut("Rua " + person(rng), static_cast<std::size_t>(col.length)));
    if (cn == "BAIRRO") return quote(cut(rng.pick(kBairros), static_cast<std::size_t>(col.length)));
    if (cn.find("CFOP") != std::string::npos && isText(col) && col.length >= 4) return quote(rng.pick(kCfops));
    if (cn == "CEP") return quote(pad(rng.range(1000000, 99999999), 8));
    if (cn == "NR_ENDERECO") return quote(std::to_string(rng.range(1, 3000)));
    if (isText(col) && cn.rfind("USUARIO", 0) == 0)
        return quote(cut(rng.pick(kUsers), static_cast<std::size_t>(col.length)));
    if (cn == "CODIGO_BARRA" && isText(col))
        return quote("789" + pad(rng.range(0, 999999), 6) + pad(rng.range(0, 9999), 4));

    // Integers fall in 1..rows, with SMALLINT capped at 32767.
    if (isInteger(col)) {
        const long top = col.type == "SMALLINT" ? std::min(o_.rows, 32767L) : o_.rows;
        return std::to_string(rng.range(1, std::max(top, 1L)));
    }
    if (col.type == "NUMERIC" || col.type == "DECIMAL") {
        // NUMERIC(5,2) leaves 3 integer digits and a top of 999, giving values like 412.07. A rate
        // column of NUMERIC(4,2) allows 99 but is capped at 30.
        const int intDigits = std::max(col.length - col.scale, 1);
        const bool rate = cn.find("ALIQ") != std::string::npos || cn.find("PERC") != std::string::npos ||
                          cn.find("COMISSAO") != std::string::npos || cn.find("TAXA") != std::string::npos;
        const long top = std::min(pow10(intDigits) - 1, rate ? 30L : 999L);
        std::string v = std::to_string(rng.range(0, top));
        if (col.scale > 0) v += "." + pad(rng.range(0, pow10(col.scale) - 1), col.scale);
        return v;
    }
    if (col.type == "DATE") return quote(date(rng));
    if (col.type == "TIMESTAMP") return quote(date(rng) + " " + timeOfDay(rng));
    if (col.type == "TIME") return quote(timeOfDay(rng));
    if (col.type == "CHAR") {
        // CHAR codes are padded to the full length within min(rows, 10^width-1): CHAR(3) with 100
        // rows gives '001'..'100'.
        const long top = std::min(o_.rows, pow10(codeWidth(col)) - 1);
        return quote(pad(rng.range(1, std::max(top, 1L)), col.length));
    }
    if (col.type == "LONG VARCHAR") return quote(words(rng, 12) + ". " + words(rng, 8) + ".");
    // VARCHAR and anything else textual.
    const int n = col.length > 0 && col.length < 12 ? 1 : 3;
    return quote(cut(words(rng, n), static_cast<std::size_t>(col.length)));
}

}  // namespace talvex::gen
