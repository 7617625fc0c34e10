// talvexgen: deterministic sample data for the business database's register
// tables, printed as a talvexsql script. Columns and types come from the
// fixture schema itself, so the data follows the DDL without a second list.
//
//   talvexgen [--schema FILE] [--rows N] [--seed S] [--companies N]
//             [--tables T1,T2,...] [--with-schema]

#include "schema_ddl.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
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
  std::uint64_t seed = 1;
  int companies = 3;
  std::vector<std::string> tables;
  bool withSchema = false;
};

class Generator {
 public:
  Generator(const Options& o, std::ostream& out) : o_(o), out_(out) {}

  void table(const Table& t) {
    Rng rng(hashName(upper(t.name), o_.seed));
    const std::string name = upper(t.name);
    const bool perCompany = t.column("EMPRESA") != nullptr;
    const bool onePerCompany =
        perCompany && t.primaryKey.size() == 1 && t.isKey("EMPRESA");
    long rows = o_.rows;
    if (name == "TBGEREMPRESA") rows = o_.companies;
    else if (name == "TBGERLICENCA") rows = 1;
    else if (onePerCompany) rows = 1;

    // Key values from the row number in mixed radix, the narrow domains (UF)
    // turning fastest, so tuples stay unique and wide codes stay within 1..rows.
    std::vector<const Column*> keys;
    for (const std::string& k : t.primaryKey)
      if (!talvex::ddl::sameName(k, "EMPRESA") &&
          !(name == "TBGEREMPRESA" && talvex::ddl::sameName(k, "CODIGO")))
        keys.push_back(t.column(k));
    std::stable_sort(keys.begin(), keys.end(), [](const Column* a, const Column* b) {
      return keyDomain(*a).capacity < keyDomain(*b).capacity;
    });
    long capacity = keys.empty() ? std::numeric_limits<long>::max() : 1;
    for (const Column* k : keys) {
      const long c = keyDomain(*k).capacity;
      capacity = c > std::numeric_limits<long>::max() / std::max(capacity, 1L)
                     ? std::numeric_limits<long>::max()
                     : capacity * c;
    }
    rows = std::min(rows, capacity);

    std::string head = "INSERT INTO DBA." + name + " (";
    for (std::size_t i = 0; i < t.columns.size(); ++i)
      head += (i ? "," : "") + upper(t.columns[i].name);
    head += ") VALUES (";

    long autoCounter = 0;
    const int companyLoops = perCompany && name != "TBGEREMPRESA" ? o_.companies : 1;
    for (int e = 1; e <= companyLoops; ++e) {
      const std::string empresa = pad(e, 3);
      for (long i = 0; i < rows; ++i) {
        std::map<std::string, std::string> keyValue;
        long rest = i;
        for (const Column* k : keys) {
          const KeyDomain d = keyDomain(*k);
          keyValue[upper(k->name)] = d.value(*k, rest % d.capacity);
          rest /= d.capacity;
        }
        std::string line = head;
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
          const Column& col = t.columns[c];
          const std::string cn = upper(col.name);
          std::string v;
          if (cn == "EMPRESA") v = quote(empresa);
          else if (auto it = keyValue.find(cn); it != keyValue.end()) v = it->second;
          else if (col.autoIncrement) v = std::to_string(++autoCounter);
          else if (name == "TBGEREMPRESA") v = company(col, i, rng);
          else v = value(t, col, i, rng, perCompany ? e : 1, !onePerCompany && rows > 1);
          line += (c ? "," : "") + v;
        }
        emit(line + ");");
      }
    }
  }

  void finish() {
    if (pending_ > 0) out_ << "go\n";
  }

 private:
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
    if (allowNull && !col.notNull && cn != "SCRIPT" && rng.chance(7)) return "NULL";
    if (cn == "SCRIPT") return quote("005700");
    if (col.type == "CHAR" && col.length == 1) {
      if (col.defaultValue == "'A'") return quote(rng.chance(85) ? "A" : "I");
      return quote(rng.chance(60) ? "S" : "N");
    }
    if (tn == "TBGERSENHA" && cn == "NOME") return quote("USUARIO" + pad(i + 1, 4));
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
    if (cn == "USUARIO") return quote(cut(rng.pick(kUsers), static_cast<std::size_t>(col.length)));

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

  const Options& o_;
  std::ostream& out_;
  int pending_ = 0;
};

[[noreturn]] void usage(const char* why) {
  std::cerr << "talvexgen: " << why << "\n"
            << "usage: talvexgen [--schema FILE] [--rows N] [--seed S] [--companies N]\n"
            << "                 [--tables T1,T2,...] [--with-schema]\n";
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

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto arg = [&]() -> const char* {
      if (i + 1 >= argc) usage(("missing value for " + a).c_str());
      return argv[++i];
    };
    if (a == "--schema") o.schema = arg();
    else if (a == "--rows") o.rows = number(arg(), "--rows");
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
    else if (a == "--help" || a == "-h") usage("sample data for the business database");
    else usage(("unknown option " + a).c_str());
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  std::vector<Table> schema;
  try {
    schema = talvex::ddl::loadSchema(o.schema);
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
  if (o.withSchema) {
    std::ifstream in(o.schema, std::ios::binary);
    std::cout << in.rdbuf();
    std::cout << "\n";
  }
  Generator g(o, std::cout);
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
