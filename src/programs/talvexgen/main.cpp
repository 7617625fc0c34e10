// talvexgen: deterministic sample data for the business database's register
// tables, printed as a talvexsql script. Columns and types come from the
// fixture schema itself, so the data follows the DDL without a second list.
// Products and customers are the exception: their lookup codes, grid rows, stock
// places, company rows, credit, person records and rule links are chosen to name
// rows that exist, rows that do not, and nothing. Registration, change and authorization
// dates fall partly within the 30 days before --today, so date selections find rows.
// Stock entries, their items, movements, instalments and additions are one shape too
// (entries.hpp): they name the suppliers, natures, terms and products the generator writes.
// So are the orders with everything that hangs on them (orders.hpp); --orders sets how many per
// company (--rows by default). The registers' movements and closings, the cash book and the sales'
// stock movements follow the orders (movements.hpp); the fiscal books follow the orders and entries
// (fiscal_books.hpp).
//
//   talvexgen [--schema FILE] [--rows N] [--seed S] [--companies N]
//             [--tables T1,T2,...] [--with-schema] [--today yyyy-mm-dd] [--older-prices]
//             [--orders N]
//
// --older-prices: the price items in the older shape (older_prices.sql beside the schema, which
// --with-schema also prints).

#include "schema_ddl.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using talvex::ddl::Column;
using talvex::ddl::Table;
using talvex::ddl::upper;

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

std::uint64_t hashName(std::string_view s, std::uint64_t seed) {
  std::uint64_t h = 1469598103934665603ULL ^ seed;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h;
}

constexpr const char* kUfs[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                "MA", "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI",
                                "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Words with accents, an apostrophe or a colon on purpose: they are what the
// inliner and the copy must carry through unchanged.
constexpr const char* kWords[] = {
    "cadastro", "condição",  "pagamento", "tributação", "região",   "comissão", "preço",
    "estoque",  "almoxarifado", "natureza", "operação", "saída",    "entrada",  "crédito",
    "débito",   "cartão",    "à vista",   "prazo",      "crediário", "série",   "número",
    "descrição", "observação", "situação", "isenção",   "alíquota", "código",   "padrão",
    "básico",   "câmbio",    "mão de obra", "família", "garantia", "embalagem", "linha",
    "pó",       "açúcar",    "maçã",      "caixa d'água", "pau-d'arco", "obs:", "ref:",
    "nº 2",     "100%",      "ônibus",    "índice",    "útil",     "exceção",  "vendedor"};
constexpr const char* kFirstNames[] = {"João",   "Maria",  "José",    "Ana",     "Antônio",
                                       "Francisca", "Luís", "Conceição", "Sebastião", "Irene",
                                       "Fábio",  "Márcia", "Otávio",  "Lúcia",   "André"};
constexpr const char* kLastNames[] = {"da Silva", "Gonçalves", "D'Ávila",  "Araújo", "Conceição",
                                      "Magalhães", "Brandão", "O'Neill",  "Simões", "Patrício",
                                      "Guimarães", "Falcão",  "Lopes",    "Peçanha", "Sant'Anna"};
constexpr const char* kBairros[] = {"Centro", "Jardim América", "São Cristóvão", "Vila Nóbrega",
                                    "Boa Viagem", "Santa Efigênia", "Pôr do Sol"};
constexpr const char* kUsers[] = {"MASTER", "SUPORTE", "joão", "caixa 01", "gerência"};
constexpr const char* kPasswords[] = {"123456", "s3nh@", "abc'12:x", "d'avila", "tr:oca",
                                      "ÁguaViva", "p'q:r", "qwerty"};
constexpr const char* kCfops[] = {"5102", "5405", "6102", "6108", "1102", "5910", "5929"};
constexpr const char* kCompanies[] = {"Comercial São João Ltda", "Distribuidora D'Ávila S/A",
                                      "Mercantil Três Irmãos: Matriz", "Armazém Boa Esperança",
                                      "Casa Guimarães & Filhos"};

bool isInteger(const Column& c) {
  return c.type == "INTEGER" || c.type == "INT" || c.type == "SMALLINT" || c.type == "BIGINT";
}
bool isText(const Column& c) { return c.type == "CHAR" || c.type == "VARCHAR"; }

// Cut a UTF-8 text at a byte limit without splitting a character.
std::string cut(std::string s, std::size_t max) {
  if (max == 0 || s.size() <= max) return s;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Backslashes doubled as well: the dialect reads \\, \n and \xNN inside a literal.
std::string quote(std::string_view s) {
  std::string r = "'";
  for (char c : s) {
    if (c == '\'' || c == '\\') r += c;
    r += c;
  }
  return r + "'";
}

std::string pad(long v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

// How many distinct values a key column can take, and its n-th value (0-based).
struct KeyDomain {
  long capacity;
  std::string (*value)(const Column&, long);
};

bool isUfColumn(const Column& c) {
  const std::string n = upper(c.name);
  return isText(c) && c.length == 2 && (n == "UF" || n == "ESTADO" || n == "CODIGO");
}

int codeWidth(const Column& c) { return std::min(c.length > 0 ? c.length : 8, 8); }

long pow10(int w) {
  long r = 1;
  while (w-- > 0) r *= 10;
  return r;
}

KeyDomain keyDomain(const Column& c) {
  if (isUfColumn(c))
    return {static_cast<long>(std::size(kUfs)),
            [](const Column&, long i) { return quote(kUfs[i]); }};
  if (isText(c))
    return {pow10(codeWidth(c)) - 1,
            [](const Column& col, long i) { return quote(pad(i + 1, codeWidth(col))); }};
  if (c.type == "DATE")  // consecutive days: a key date must still be a date
    return {3650, [](const Column&, long i) {
              using namespace std::chrono;
              const year_month_day d{sys_days{year{2020} / January / 1} + days{i}};
              return quote(pad(static_cast<int>(d.year()), 4) + "/" +
                           pad(static_cast<long>(static_cast<unsigned>(d.month())), 2) + "/" +
                           pad(static_cast<long>(static_cast<unsigned>(d.day())), 2));
            }};
  if (c.type == "SMALLINT")
    return {32767, [](const Column&, long i) { return std::to_string(i + 1); }};
  return {std::numeric_limits<long>::max() / 4,
          [](const Column&, long i) { return std::to_string(i + 1); }};
}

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

// older_prices.sql in the folder of the schema file.
std::string olderPricesPath(const std::string& schema) {
  const std::size_t slash = schema.find_last_of('/');
  return (slash == std::string::npos ? std::string() : schema.substr(0, slash + 1)) + "older_prices.sql";
}

// The dates date selections ask about: each a share of rows within the last 30 days.
struct DatedColumn {
  const char* table;
  const char* column;
};
constexpr DatedColumn kDatedColumns[] = {
    {"TBESTPRODUTO", "DATA_CADASTRO"},
    {"TBUNICLIFORDADOS", "DATA_CADASTRO"},
    {"TBUNICLIFOR", "DATA_ALTERACAO"},
    {"TBUNICLIFORCREDITO", "DATA_AUTORIZACAO"},
    {"TBUNICLIFORREGRACOMERCIAL", "DATA_CADASTRO"},
    {"TBESTITENSTABELAPRECOVALORES", "DATA_ULT_ATUALIZACAO"},
    {"TBESTITENSTABELAPRECO", "DATA_ULT_ATUALIZACAO"},  // the older price schema
};

std::string dayText(std::chrono::sys_days d) {
  const std::chrono::year_month_day ymd{d};
  return pad(static_cast<int>(ymd.year()), 4) + "/" +
         pad(static_cast<long>(static_cast<unsigned>(ymd.month())), 2) + "/" +
         pad(static_cast<long>(static_cast<unsigned>(ymd.day())), 2);
}

// Product columns naming a lookup register, and that register's code column.
struct Lookup {
  const char* column;
  const char* table;
  const char* key;
};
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
  const char* table;
  const char* column;
  const char* names;
  const char* key;
};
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

// Texts the customer copy must carry unchanged, as the product's: quotes, colons read as
// parameters, backslashes, the word NULL and accents.
constexpr const char* kCustomerTexts[] = {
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

bool isCustomerPart(std::string_view name) {
  return name == "TBUNICLIFOR" || name == "TBUNICLIFORCREDITO" || name == "TBUNIPFISICA" ||
         name == "TBUNIPJURIDICA" || name == "TBUNICLIFORREGRACOMERCIAL";
}

constexpr const char* kSizes[] = {"P", "M", "G", "GG", "36", "38", "40", "42", "UN"};
constexpr const char* kCsts[] = {"000", "010", "020", "040", "041", "060", "090"};

class Generator {
 public:
  Generator(const Options& o, const std::vector<Table>& schema, std::ostream& out)
      : o_(o), schema_(schema), out_(out) {}

  void table(const Table& t) {
    const std::string name = upper(t.name);
    if (name == "TBESTGRADE" || name == "TBESTPRODUTO_ALMOX") return productRows(t);
    if (name == "TBESTPRODUTODADOSANT") return productHistory(t);
    if (name.rfind("TBESTITENSTABELAPRECO", 0) == 0) return priceRows(t);
    if (isCustomerPart(name)) return customerRows(t);
    if (movementRows(t)) return;
    if (entryRows(t)) return;
    if (fiscalBookRows(t)) return;
    if (orderRows(t)) return;
    Rng rng(hashName(name, o_.seed));
    const Plan p = plan(t);
    long autoCounter = 0;
    const int companyLoops = p.perCompany && name != "TBGEREMPRESA" ? o_.companies : 1;
    for (int e = 1; e <= companyLoops; ++e)
      for (long i = 0; i < p.rows; ++i) {
        Values fixed = keyValues(p, i);
        if (name == "TBESTPRODUTO") product(t, fixed, e, i, rng);
        if (name == "TBUNICLIFORDADOS") customer(t, fixed, i, rng);
        row(t, p, fixed, e, i, rng, autoCounter);
      }
  }

  void finish() {
    if (pending_ > 0) out_ << "go\n";
  }

 private:
  using Values = std::map<std::string, std::string>;  // column -> SQL literal

  struct Plan {
    std::vector<const Column*> keys;  // EMPRESA left out, narrowest domain first
    long rows = 0;                    // per company
    bool perCompany = false;
    bool onePerCompany = false;
  };

  Plan plan(const Table& t) const {
    Plan p;
    const std::string name = upper(t.name);
    p.perCompany = t.column("EMPRESA") != nullptr;
    p.onePerCompany = p.perCompany && t.primaryKey.size() == 1 && t.isKey("EMPRESA");
    p.rows = o_.rows;
    if (name == "TBGEREMPRESA") p.rows = o_.companies;
    else if (name == "TBGERLICENCA") p.rows = 1;
    else if (p.onePerCompany) p.rows = 1;

    // Key values from the row number in mixed radix, the narrow domains (UF)
    // turning fastest, so tuples stay unique and wide codes stay within 1..rows.
    for (const std::string& k : t.primaryKey)
      if (!talvex::ddl::sameName(k, "EMPRESA") &&
          !(name == "TBGEREMPRESA" && talvex::ddl::sameName(k, "CODIGO")))
        p.keys.push_back(t.column(k));
    std::stable_sort(p.keys.begin(), p.keys.end(), [](const Column* a, const Column* b) {
      return keyDomain(*a).capacity < keyDomain(*b).capacity;
    });
    long capacity = p.keys.empty() ? std::numeric_limits<long>::max() : 1;
    for (const Column* k : p.keys) {
      const long c = keyDomain(*k).capacity;
      capacity = c > std::numeric_limits<long>::max() / std::max(capacity, 1L)
                     ? std::numeric_limits<long>::max()
                     : capacity * c;
    }
    p.rows = std::min(p.rows, capacity);
    return p;
  }

  static Values keyValues(const Plan& p, long i) {
    Values v;
    long rest = i;
    for (const Column* k : p.keys) {
      const KeyDomain d = keyDomain(*k);
      v[upper(k->name)] = d.value(*k, rest % d.capacity);
      rest /= d.capacity;
    }
    return v;
  }

  const Table* find(std::string_view name) const { return talvex::ddl::findTable(schema_, name); }

  // Sets two columns of a row to the key of one generated row of a two-key register, so the pair
  // names a row there; each pair is {column here, key column there}. False when there is none.
  bool namePair(std::string_view table, std::pair<const char*, const char*> a, std::pair<const char*, const char*> b,
                Values& fixed, Rng& rng) const {
    const Table* t = find(table);
    if (!t) return false;
    const Plan p = plan(*t);
    if (p.rows <= 0) return false;
    const Values v = keyValues(p, rng.range(0, p.rows - 1));
    if (!v.count(a.second) || !v.count(b.second)) return false;
    fixed[a.first] = v.at(a.second);
    fixed[b.first] = v.at(b.second);
    return true;
  }

  // The codes of a register's generated rows, in row order; none when it is not in the schema.
  // Kept, as every product asks again.
  const std::vector<std::string>& codes(std::string_view table, std::string_view key) const {
    const std::string id = upper(table) + "." + upper(key);
    if (const auto it = codes_.find(id); it != codes_.end()) return it->second;
    std::vector<std::string>& out = codes_[id];
    if (const Table* t = find(table)) {
      const Plan p = plan(*t);
      for (long i = 0; i < p.rows; ++i) {
        const Values v = keyValues(p, i);
        if (const auto it = v.find(upper(key)); it != v.end()) out.push_back(it->second);
      }
    }
    return out;
  }

  void row(const Table& t, const Plan& p, const Values& fixed, int e, long i, Rng& rng,
           long& autoCounter) {
    const std::string name = upper(t.name);
    std::string line = "INSERT INTO DBA." + name + " (";
    for (std::size_t c = 0; c < t.columns.size(); ++c)
      line += (c ? "," : "") + upper(t.columns[c].name);
    line += ") VALUES (";
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
      const Column& col = t.columns[c];
      const std::string cn = upper(col.name);
      std::string v;
      if (cn == "EMPRESA") v = quote(pad(e, 3));
      else if (auto it = fixed.find(cn); it != fixed.end()) v = it->second;
      else if (col.autoIncrement) v = std::to_string(++autoCounter);
      else if (name == "TBGEREMPRESA") v = company(col, i, rng);
      else v = value(t, col, i, rng, p.perCompany ? e : 1, !p.onePerCompany && p.rows > 1);
      if (name == "TBESTNATUREZA") v = natureFlag(cn, fixed, std::move(v));
      if (name == "TBESTCONDICAOPAGTO") v = conditionFlag(cn, fixed, std::move(v));
      if (v != "NULL" && dated(name, cn)) v = quote(when(cn + " " + line, col));
      line += (c ? "," : "") + v;
    }
    emit(line + ");");
  }

  enum class Ref { Existing, Missing, Empty };

  // A lookup code: one a generated row has, one no row has (past the generated codes), or empty.
  std::string lookupCode(const Column& col, std::string_view table, std::string_view key, Ref kind,
                         long i, Rng& rng) const {
    const Table* lt = find(table);
    const Column* kc = lt ? lt->column(key) : nullptr;
    if (!kc || kind == Ref::Empty) return isText(col) && i % 2 ? "''" : "NULL";
    const long rows = plan(*lt).rows;
    const KeyDomain d = keyDomain(*kc);
    if ((kind == Ref::Missing || rows == 0) && rows + 100 < d.capacity)
      return d.value(*kc, rows + rng.range(0, 99));
    const std::vector<std::string>& all = codes(table, key);
    return all.empty() ? "NULL" : rng.pick(all);
  }

  void product(const Table& t, Values& fixed, int e, long i, Rng& rng) {
    const auto has = [&](const char* c) { return t.column(c) != nullptr; };
    const auto text = [&](const char* c, std::string s) {
      if (const Column* col = t.column(c))
        fixed[c] = quote(cut(std::move(s), static_cast<std::size_t>(col->length)));
    };
    const long n = static_cast<long>(std::size(kProductTexts));
    text("DESCRICAO", i % 3 == 1 ? kProductTexts[(i / 3) % n] : words(rng, 3));
    if (has("CARACTERISTICA"))
      fixed["CARACTERISTICA"] =
          quote(i % 3 == 2 ? words(rng, 6) + " " + kProductTexts[(i / 3 + 3) % n] : words(rng, 10));
    if (has("POSSUI_GRADE")) fixed["POSSUI_GRADE"] = quote(shape(e, i).grade ? "S" : "N");
    if (has("POSSUI_COD_BARRA")) {
      const bool barcode = rng.chance(70);
      fixed["POSSUI_COD_BARRA"] = quote(barcode ? "S" : "N");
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
    if (has("FATOR_CONVERSAO_UNID_ENT"))
      fixed["FATOR_CONVERSAO_UNID_ENT"] = quote(rng.chance(50) ? "M" : "D");
    if (has("FOTO") && i % 4 == 0)
      fixed["FOTO"] = quote("C:\\Fotos\\produto " + pad(i + 1, 8) + ".jpg");

    // By the product's number, at an offset per column: from ten products on, every lookup
    // column holds an empty code, a code no row has and codes that rows have.
    std::map<std::string_view, Ref> kinds;
    for (std::size_t k = 0; k < std::size(kProductLookups); ++k) {
      const Lookup& l = kProductLookups[k];
      const Column* col = t.column(l.column);
      if (!col) continue;
      const long c = (i + 3 * static_cast<long>(k)) % 10;
      const Ref kind = kinds[l.column] = c == 0 ? Ref::Empty : c == 1 ? Ref::Missing : Ref::Existing;
      if (std::string_view(l.column) == "MEDIDA_ENTRADA" && i % 3 == 0 && fixed.count("MEDIDA")) {
        fixed[l.column] = fixed["MEDIDA"];
        continue;
      }
      if (std::string_view(l.column) == "SUBGRUPO" && kind == Ref::Existing &&
          kinds["GRUPO"] == Ref::Existing && has("GRUPO")) {
        // An existing subgroup of an existing group: the pair names a subgroup row.
        if (namePair("TBESTSUBGRUPO", {"GRUPO", "GRUPO"}, {"SUBGRUPO", "CODIGO"}, fixed, rng)) continue;
      }
      fixed[l.column] = lookupCode(*col, l.table, l.key, kind, i, rng);
    }
  }

  // By the row's number in its table, at an offset per column, as the products' codes.
  void customerLookups(const Table& t, Values& fixed, long r, Rng& rng) const {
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

  struct CustomerShape {
    std::vector<int> companies;  // companies holding a row of the customer
    std::vector<int> credit;     // of those, the ones with a credit row
    char person = 0;             // 'F' natural person record, 'J' legal person record, 0 none
    char kind = 'C';             // TIPOCF: 'C' customer, 'F' supplier, 'A' both
    std::vector<std::pair<int, std::string>> rules;  // company, rule code
  };

  // Decided by the customer's number alone, so every customer table agrees on it.
  CustomerShape customerShape(long i) const {
    Rng rng(hashName("CLIENTE " + std::to_string(i), o_.seed));
    CustomerShape s;
    const int n = o_.companies;
    if (i % 3 == 0 || n == 1)
      for (int e = 1; e <= n; ++e) s.companies.push_back(e);
    else
      s.companies.push_back(i % 3 == 1 ? 1 : n);
    for (int e : s.companies)
      if ((i + e) % 3 != 1) s.credit.push_back(e);
    s.person = i % 5 < 2 ? 'F' : i % 5 < 4 ? 'J' : 0;
    s.kind = i % 5 == 3 ? 'F' : i % 7 == 0 ? 'A' : 'C';
    const std::vector<std::string>& rules = codes("TBVENREGRACOMERCIAL", "CODIGO");
    if (i % 4 == 1 && !rules.empty()) {
      const long k = std::min<long>(rng.range(1, 2), static_cast<long>(rules.size()));
      const long r0 = rng.range(0, static_cast<long>(rules.size()) - 1);
      for (long r = 0; r < k; ++r)
        s.rules.emplace_back(s.companies[static_cast<std::size_t>(r) % s.companies.size()],
                             rules[static_cast<std::size_t>((r0 + r) % static_cast<long>(rules.size()))]);
    }
    return s;
  }

  std::string digits(Rng& rng, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>('0' + rng.range(0, 9));
    return s;
  }

  // The data row: its kind of person, texts with the characters the copy must carry, and some
  // of the customers suppliers too.
  void customer(const Table& t, Values& fixed, long i, Rng& rng) {
    const CustomerShape s = customerShape(i);
    const auto has = [&](const char* c) { return t.column(c) != nullptr; };
    const auto text = [&](const char* c, std::string v) {
      if (const Column* col = t.column(c))
        fixed[c] = quote(col->type == "LONG VARCHAR" ? v : cut(std::move(v), static_cast<std::size_t>(col->length)));
    };
    const char tipo = s.person ? s.person : (i % 2 ? 'F' : 'J');
    const long n = static_cast<long>(std::size(kCustomerTexts));
    text("NOME", i % 4 == 1 ? kCustomerTexts[(i / 4) % n]
                 : tipo == 'J' ? kCompanies[i % static_cast<long>(std::size(kCompanies))]
                               : person(rng));
    if (i % 4 == 2) text("ENDERECO", kCustomerTexts[(i / 4 + 2) % n]);
    text("OBSERVACAO", i % 4 == 3 ? words(rng, 6) + " " + kCustomerTexts[(i / 4 + 4) % n] : words(rng, 10));
    text("TIPO", std::string(1, tipo));
    text("TIPOCF", std::string(1, s.kind));
    text("CPF_CGC", digits(rng, tipo == 'F' ? 11 : 14));
    if (has("EMPRESA_CADASTRO")) fixed["EMPRESA_CADASTRO"] = quote(pad(s.companies.front(), 3));
    text("RESIDENCIA_ANO", std::to_string(rng.range(0, 40)));
    text("RESIDENCIA_MES", std::to_string(rng.range(0, 11)));
    text("ID_PAIS", "1058");
    customerLookups(t, fixed, i, rng);
  }

  // Company, credit, person and rule rows follow the customers' shapes.
  void customerRows(const Table& t) {
    const Table* dados = find("TBUNICLIFORDADOS");
    if (!dados) return;
    const std::string name = upper(t.name);
    Rng rng(hashName(name, o_.seed));
    const Plan pd = plan(*dados), p = plan(t);
    long autoCounter = 0, r = 0;
    for (long i = 0; i < pd.rows; ++i) {
      const Values pk = keyValues(pd, i);
      const auto code = pk.find("CODIGO");
      if (code == pk.end()) return;
      const CustomerShape s = customerShape(i);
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
        for (const auto& [e, rule] : s.rules)
          put(e, {{"CLIENTE", code->second}, {"ID_REGRACOMERCIAL", rule}});
      }
    }
  }

  static bool dated(std::string_view table, std::string_view column) {
    return std::any_of(std::begin(kDatedColumns), std::end(kDatedColumns), [&](const DatedColumn& d) {
      return table == d.table && column == d.column;
    });
  }

  // Days before today: about one row in five today or yesterday (what a scheduled run takes), one
  // in five earlier within the last 30 days, the rest older.
  static long daysBack(Rng& rng) {
    if (rng.chance(20)) return rng.range(0, 1);
    return rng.chance(25) ? rng.range(2, 29) : rng.range(31, 3000);
  }

  std::string stamp(std::chrono::sys_days d, Rng& rng, bool withTime) {
    return dayText(d) + (withTime ? " " + timeOfDay(rng) : "");
  }

  // From a generator of its own, so that the other columns keep the values they had.
  // Seeded by the row's text so far, which holds its key.
  std::string when(const std::string& row, const Column& col) {
    Rng rng(hashName(row, o_.seed));
    return stamp(o_.today - std::chrono::days{daysBack(rng)}, rng, col.type == "TIMESTAMP");
  }

  // One or two earlier descriptions for some products, on distinct days so the key stays unique.
  void productHistory(const Table& t) {
    const Table* prod = find("TBESTPRODUTO");
    if (!prod) return;
    Rng rng(hashName(upper(t.name), o_.seed));
    const Plan pp = plan(*prod), p = plan(t);
    const Column* stampCol = t.column("DATAHORA");
    const bool withTime = !stampCol || stampCol->type == "TIMESTAMP";
    long autoCounter = 0;
    for (int e = 1; e <= o_.companies; ++e)
      for (long i = 0; i < pp.rows; ++i) {
        const Values pk = keyValues(pp, i);
        const auto code = pk.find("CODIGO_INT");
        if (code == pk.end()) return;
        if (!rng.chance(40)) continue;
        const long changes = rng.range(1, 2);
        long back = daysBack(rng);
        for (long k = 0; k < changes; ++k) {
          Values f{{"CODIGO_INT", code->second},
                   {"DATAHORA", quote(stamp(o_.today - std::chrono::days{back}, rng, withTime))}};
          if (const Column* d = t.column("DESCRICAO"))
            f["DESCRICAO"] = quote(cut(words(rng, 3), static_cast<std::size_t>(d->length)));
          row(t, p, f, e, i, rng, autoCounter);
          back += rng.range(1, 120);
        }
      }
  }

  struct Shape {
    bool grade = false;
    std::vector<std::pair<std::string, std::string>> grid;  // colour, size literals
    std::vector<std::string> places;                         // stock place codes
  };

  // One to four distinct products of company `e`, from a random one on, each with one of its grid
  // rows (`noGrid` for a product without): the items of an entry or an order.
  struct ProductPick {
    std::string code;
    std::pair<std::string, std::string> combo;  // colour, size literals
    Shape shape;
  };
  std::vector<ProductPick> someProducts(int e, Rng& rng, const std::pair<std::string, std::string>& noGrid) const {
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

  // Decided by the product's number alone, so the product, its grid and its stock places agree
  // whichever of the three tables is generated.
  Shape shape(int e, long i) const {
    Rng rng(hashName("PRODUTO " + std::to_string(e) + " " + std::to_string(i), o_.seed));
    Shape s;
    s.grade = i % 5 < 2;
    const bool gridAnyway = !s.grade && i % 10 == 7;  // marked without grid, yet it has one
    const std::vector<std::string>& colours = codes("TBESTCOR", "CODIGO");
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
    if (i % 4 != 3 && !places.empty()) {
      const long n = std::min<long>(rng.range(1, 2), static_cast<long>(places.size()));
      const long p0 = rng.range(0, static_cast<long>(places.size()) - 1);
      for (long k = 0; k < n; ++k)
        s.places.push_back(places[static_cast<std::size_t>((p0 + k) % static_cast<long>(places.size()))]);
    }
    return s;
  }

  // Grid rows and stock places follow the products: a product without grid rows keeps its
  // stock under an empty colour and size.
  void productRows(const Table& t) {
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
            row(t, p, {{"PRODUTO", code->second}, {"COR", cor}, {"TAMANHO", tamanho}}, e, i, rng,
                autoCounter);
          continue;
        }
        auto combos = s.grid;
        if (combos.empty()) combos.emplace_back("''", "''");
        long ordem = 0;
        for (const std::string& almox : s.places)
          for (const auto& [cor, tamanho] : combos)
            row(t, p,
                {{"ALMOX", almox}, {"PRODUTO", code->second}, {"COR", cor}, {"TAMANHO", tamanho},
                 {"ORDEM", std::to_string(++ordem)}},
                e, i, rng, autoCounter);
      }
  }

  // Price items, their values rows and link rows follow the products: each grid row (colour "00"
  // without a grid) in the first two price tables, the ids counted in that order so the three
  // tables agree.
  void priceRows(const Table& t) {
    const Table* prod = find("TBESTPRODUTO");
    if (!prod) return;
    const std::string name = upper(t.name);
    const bool values = name == "TBESTITENSTABELAPRECOVALORES";
    Rng rng(hashName(name, o_.seed));
    const Plan pp = plan(*prod), p = plan(t);
    const std::vector<std::string>& tables = codes("TBESTTABELAPRECO", "CODIGO");
    const std::size_t nTables = std::min<std::size_t>(2, tables.size());
    long autoCounter = 0, id = 0;
    for (int e = 1; e <= o_.companies; ++e)
      for (long i = 0; i < pp.rows; ++i) {
        const Values pk = keyValues(pp, i);
        const auto code = pk.find("CODIGO_INT");
        if (code == pk.end()) return;
        auto combos = shape(e, i).grid;
        if (combos.empty()) combos.emplace_back("'00'", "''");
        for (std::size_t k = 0; k < nTables; ++k)
          for (const auto& [cor, tamanho] : combos) {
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

  void emit(const std::string& s) {
    out_ << s << '\n';
    if (++pending_ == 500) {
      out_ << "go\n";
      pending_ = 0;
    }
  }

  std::string company(const Column& col, long i, Rng& rng) {
    const std::string cn = upper(col.name);
    if (cn == "CODIGO") return quote(pad(i + 1, 3));
    if (cn == "RAZAO_SOCIAL") return quote(kCompanies[i % static_cast<long>(std::size(kCompanies))]);
    if (cn == "CODIGO_CIDADE") return std::to_string(std::min(i + 1, std::max(o_.rows, 1L)));
    if (cn == "UF") return quote("SP");
    return value(Table{}, col, i, rng, static_cast<int>(i + 1), false);
  }

  std::string words(Rng& rng, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) {
      if (k) s += ' ';
      s += rng.pick(kWords);
    }
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
  }

  std::string person(Rng& rng) {
    return std::string(rng.pick(kFirstNames)) + " " + rng.pick(kLastNames);
  }

  std::string date(Rng& rng) {
    return pad(rng.range(2015, 2026), 4) + "/" + pad(rng.range(1, 12), 2) + "/" +
           pad(rng.range(1, 28), 2);
  }
  std::string timeOfDay(Rng& rng) {
    return pad(rng.range(0, 23), 2) + ":" + pad(rng.range(0, 59), 2) + ":" +
           pad(rng.range(0, 59), 2);
  }

  // A value for a non-key column: by name where the name tells the meaning,
  // otherwise by type. Whole numbers and fixed-width codes fall in 1..rows so
  // that columns naming another register point at rows that exist.
  std::string value(const Table& t, const Column& col, long i, Rng& rng, int empresa,
                    bool allowNull) {
    const std::string cn = upper(col.name);
    const std::string tn = upper(t.name);
    // The tables the price items use are valid; the others may be inactive or out of date.
    if (tn == "TBESTTABELAPRECO" && i < 2 && cn == "STATUS") return quote("A");
    if (tn == "TBESTTABELAPRECO" && i < 2 && cn == "DATA_VALIDADE") return quote("2099/12/31");
    if (allowNull && !col.notNull && cn != "SCRIPT" && rng.chance(7)) return "NULL";
    if (cn == "SCRIPT") return quote("005700");
    if (cn == "ORIGEM" && isText(col)) return quote(std::to_string(rng.range(0, 8)));
    if (cn == "EXCLUIDO") return quote(rng.chance(10) ? "S" : "N");
    if (col.type == "CHAR" && col.length == 1) {
      if (col.defaultValue == "'A'") return quote(rng.chance(85) ? "A" : "I");
      return quote(rng.chance(60) ? "S" : "N");
    }
    if (tn == "TBGERSENHA" && cn == "NOME") return quote("USUARIO" + pad(i + 1, 4));
    if (cn == "ID_USUARIO" && isText(col))  // a user's name, as the users are generated
      return quote(cut("USUARIO" + pad(rng.range(1, std::max(o_.rows, 1L)), 4),
                       static_cast<std::size_t>(col.length)));
    if (cn.find("EMPRESA") != std::string::npos) return quote(pad(empresa, 3));
    if (isUfColumn(col) || (isText(col) && cn.rfind("UF", 0) == 0 && col.length == 2))
      return quote(rng.pick(kUfs));
    if (cn == "SENHA") return quote(rng.pick(kPasswords));
    if (cn.find("EMAIL") != std::string::npos)
      return quote(cut("contato" + std::to_string(i + 1) + "@exemplo.com.br",
                       static_cast<std::size_t>(col.length)));
    if (cn == "TELEFONE" || cn == "FONE" || cn == "CELULAR")
      return quote("(" + pad(rng.range(11, 99), 2) + ") 9" + pad(rng.range(0, 9999), 4) + "-" +
                   pad(rng.range(0, 9999), 4));
    if (cn == "CGC" || cn == "CNPJ" || cn == "CPF_CNPJ")
      return quote(pad(rng.range(10000000, 99999999), 8) + pad(rng.range(0, 999999), 6));
    if (cn == "INSC_ESTADUAL") return quote(pad(rng.range(0, 999999999), 9) + pad(rng.range(0, 999), 3));
    if (isText(col) && (cn == "NOME" || cn == "NOMECOMPLETO" || cn == "FANTASIA" ||
                        cn == "CONTADOR" || cn == "APELIDO"))
      return quote(cut(person(rng), static_cast<std::size_t>(col.length)));
    if (cn == "ENDERECO")
      return quote(cut("Rua " + person(rng), static_cast<std::size_t>(col.length)));
    if (cn == "BAIRRO") return quote(cut(rng.pick(kBairros), static_cast<std::size_t>(col.length)));
    if (cn.find("CFOP") != std::string::npos && isText(col) && col.length >= 4)
      return quote(rng.pick(kCfops));
    if (cn == "CEP") return quote(pad(rng.range(1000000, 99999999), 8));
    if (cn == "NR_ENDERECO") return quote(std::to_string(rng.range(1, 3000)));
    if (isText(col) && cn.rfind("USUARIO", 0) == 0)
      return quote(cut(rng.pick(kUsers), static_cast<std::size_t>(col.length)));
    if (cn == "CODIGO_BARRA" && isText(col))
      return quote("789" + pad(rng.range(0, 999999), 6) + pad(rng.range(0, 9999), 4));

    if (isInteger(col)) {
      const long top = col.type == "SMALLINT" ? std::min(o_.rows, 32767L) : o_.rows;
      return std::to_string(rng.range(1, std::max(top, 1L)));
    }
    if (col.type == "NUMERIC" || col.type == "DECIMAL") {
      const int intDigits = std::max(col.length - col.scale, 1);
      const bool rate = cn.find("ALIQ") != std::string::npos ||
                        cn.find("PERC") != std::string::npos ||
                        cn.find("COMISSAO") != std::string::npos ||
                        cn.find("TAXA") != std::string::npos;
      const long top = std::min(pow10(intDigits) - 1, rate ? 30L : 999L);
      std::string v = std::to_string(rng.range(0, top));
      if (col.scale > 0) v += "." + pad(rng.range(0, pow10(col.scale) - 1), col.scale);
      return v;
    }
    if (col.type == "DATE") return quote(date(rng));
    if (col.type == "TIMESTAMP") return quote(date(rng) + " " + timeOfDay(rng));
    if (col.type == "TIME") return quote(timeOfDay(rng));
    if (col.type == "CHAR") {
      const long top = std::min(o_.rows, pow10(codeWidth(col)) - 1);
      return quote(pad(rng.range(1, std::max(top, 1L)), col.length));
    }
    if (col.type == "LONG VARCHAR") return quote(words(rng, 12) + ". " + words(rng, 8) + ".");
    // VARCHAR and anything else textual.
    const int n = col.length > 0 && col.length < 12 ? 1 : 3;
    return quote(cut(words(rng, n), static_cast<std::size_t>(col.length)));
  }

  // The stock entries and their rows (entries.hpp).
  struct Entries;
  bool entryRows(const Table& t);
  static std::string natureFlag(std::string_view column, const Values& key, std::string v);
  // The orders, their items, receivables, cheques, instalments and fiscal records (orders.hpp).
  struct Orders;
  bool orderRows(const Table& t);
  static std::string conditionFlag(std::string_view column, const Values& key, std::string v);
  // The fiscal books' entry and exit documents (fiscal_books.hpp).
  struct FiscalBooks;
  bool fiscalBookRows(const Table& t);
  // The register movements and closings, the cash book and the sales' stock movements (movements.hpp).
  struct Movements;
  bool movementRows(const Table& t);

  const Options& o_;
  const std::vector<Table>& schema_;
  mutable std::map<std::string, std::vector<std::string>> codes_;
  std::ostream& out_;
  int pending_ = 0;
};

#include "entries.hpp"
#include "orders.hpp"
#include "movements.hpp"
#include "fiscal_books.hpp"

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
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto arg = [&]() -> const char* {
      if (i + 1 >= argc) usage(("missing value for " + a).c_str());
      return argv[++i];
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
    if (!o.tables.empty() &&
        std::find(o.tables.begin(), o.tables.end(), upper(t.name)) == o.tables.end())
      continue;
    g.table(t);
  }
  g.finish();
  std::cout.flush();
  return std::cout ? 0 : 1;
}
