/*
 * Decides whether source rows already exist in the destination without a statement per row.
 * PresencaNoDestino puts the EMPRESA columns into a filter and merges the other key columns
 * against ChavesDoDestino. ChavesDoDestino reads the destination keys a page at a time in key
 * order. Both sides must advance in the order of ComparaChave; a step backwards on either side
 * turns the answers into Incerta for good, and then each row falls back to ExisteRegistro.
 * ConjuntoDoDestino holds a whole stretch of rows in memory, sorted by key, for lookups by key or
 * key prefix.
 */
#include "forms/copiador/ChavesDoDestino.h"

#include <algorithm>
#include <tuple>

#include "forms/copiador/Catalogo.h"
#include "forms/copiador/Lote.h"
#include "framework/SqlLiterals.h"
#include "platform/text/Ascii.h"

namespace talvex::copiador {

namespace {

// Three-way comparison, built only on operator<.
int sinal(auto a, auto b) { return a < b ? -1 : b < a ? 1 : 0; }

// Decimals by their digits: a double would merge values that differ in the 16th digit.
int comparaDecimal(const db::Decimal& a, const db::Decimal& b) {
    // A minus sign decides first; for two negatives the magnitude result is flipped at the end.
    const bool na = !a.digits.empty() && a.digits[0] == '-', nb = !b.digits.empty() && b.digits[0] == '-';
    if (na != nb) return na ? -1 : 1;
    auto partes = [](const db::Decimal& d) {
        std::string s = d.digits[0] == '-' ? d.digits.substr(1) : d.digits;
        const auto p = s.find('.');
        std::string inteira = s.substr(0, p), fracao = p == std::string::npos ? "" : s.substr(p + 1);
        // Leading zeros of the integer part go and trailing zeros of the fraction go, so "007.50"
        // and "7.5" both give ("7", "5").
        inteira.erase(0, std::min(inteira.find_first_not_of('0'), inteira.size()));
        while (!fracao.empty() && fracao.back() == '0') fracao.pop_back();
        return std::pair{inteira, fracao};
    };
    const auto [ia, fa] = partes(a);
    const auto [ib, fb] = partes(b);
    // Integer parts of equal length compare as text; otherwise the longer one is larger. For
    // example, "12" against "9" gives 1 because 2 digits is more than 1.
    int r = ia.size() != ib.size() ? sinal(ia.size(), ib.size()) : sinal(ia, ib);
    if (r == 0) r = sinal(fa, fb);
    return na ? -r : r;
}

// Byte by byte with ASCII letters upper-cased, so "abc" equals "ABC". On a shared prefix the
// shorter text is smaller, so "ab " sorts after "ab": trailing blanks count.
int comparaTexto(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(text::upperAscii(a[i])), y = static_cast<unsigned char>(text::upperAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return sinal(a.size(), b.size());
}

int compara(const db::Value& a, const db::Value& b) {
    // Values of different types are ordered by their variant index. Two NULLs share an index and
    // are equal.
    if (a.storage().index() != b.storage().index()) return sinal(a.storage().index(), b.storage().index());
    if (a.isNull()) return 0;
    if (a.is<std::int64_t>()) return sinal(a.get<std::int64_t>(), b.get<std::int64_t>());
    if (a.is<db::Decimal>()) return comparaDecimal(a.get<db::Decimal>(), b.get<db::Decimal>());
    if (a.is<double>()) return sinal(a.get<double>(), b.get<double>());
    if (a.is<std::string>()) return comparaTexto(a.get<std::string>(), b.get<std::string>());
    if (a.is<db::Date>()) {
        const auto &x = a.get<db::Date>(), &y = b.get<db::Date>();
        return sinal(std::tie(x.year, x.month, x.day), std::tie(y.year, y.month, y.day));
    }
    // Time stamps, times and the rest: their text sorts like them.
    return sinal(a.toText(), b.toText());
}

}  // namespace

// Lexicographic over the columns. When one key is a prefix of the other, the shorter key comes
// first.
int ComparaChave(const std::vector<db::Value>& a, const std::vector<db::Value>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (const int r = compara(a[i], b[i])) return r;
    return sinal(a.size(), b.size());
}

ChavesDoDestino::ChavesDoDestino(const std::string& banco, std::string tabela, std::vector<std::string> colunas,
                                 std::vector<std::pair<std::string, db::Value>> filtro, std::size_t pagina)
    : tabela_(std::move(tabela)), colunas_(std::move(colunas)), filtro_(std::move(filtro)), pagina_(pagina) {
    // `q_` is this object's own query, so paging never disturbs the caller's queries.
    q_.DatabaseName = banco;
}

// The next page: the keys after the last one read, in the database's order and by its comparison.
bool ChavesDoDestino::carrega() {
    if (fim_) return false;
    std::string lista;
    for (const auto& c : colunas_) lista += (lista.empty() ? "" : ", ") + c;
    std::vector<std::string> l{"SELECT TOP " + std::to_string(pagina_) + " " + lista + " FROM DBA." + tabela_,
                               "WHERE 1=1"};
    for (const auto& [c, v] : filtro_) l.push_back("AND " + c + " = " + Literal(v));
    // Keyset paging: after the last key (1, 'x') with columns A and B, this gives "AND (A > 1 OR
    // (A = 1 AND (B > 'x')))".
    if (!ultimaLida_.empty()) {
        // (k1, k2, ...) after the last key: k1 > a OR (k1 = a AND (k2 > b OR ...))
        std::string depois;
        // Built from the last column towards the first, each column wrapping the condition built
        // so far.
        for (std::size_t i = colunas_.size(); i-- > 0;) {
            const std::string v = Literal(ultimaLida_[i]);
            depois = depois.empty() ? colunas_[i] + " > " + v
                                    : colunas_[i] + " > " + v + " OR (" + colunas_[i] + " = " + v + " AND (" + depois + "))";
        }
        l.push_back("AND (" + depois + ")");
    }
    l.push_back("ORDER BY " + lista);
    PoeLiteral(q_, std::move(l));
    q_.Open();
    std::size_t n = 0;
    for (; !q_.Eof(); q_.Next(), ++n) {
        std::vector<db::Value> k;
        for (std::size_t i = 0; i < colunas_.size(); ++i) k.push_back(q_.Fields(i).value());
        // The database returned a key that is not after the previous one by ComparaChave, so its
        // order differs from this side's and later merge answers cannot be trusted.
        if (!ultimaLida_.empty() && ComparaChave(ultimaLida_, k) >= 0) incerta_ = true;
        ultimaLida_ = k;
        lidas_.push_back(std::move(k));
    }
    q_.Close();
    // A page shorter than `pagina_` is the last one, so no further statement is sent.
    fim_ = n < pagina_;
    return n > 0;
}

Presenca ChavesDoDestino::procura(const std::vector<db::Value>& chave) {
    // Sought keys must increase strictly. A repeat or a step back marks the stream uncertain,
    // because keys already popped are never read again.
    if (!ultimaProcurada_.empty() && ComparaChave(ultimaProcurada_, chave) >= 0) incerta_ = true;
    ultimaProcurada_ = chave;
    if (incerta_) return Presenca::Incerta;
    while (true) {
        // The next page is loaded only once the current one has been used up. With no page left,
        // the key is absent.
        if (lidas_.empty() && !carrega()) return incerta_ ? Presenca::Incerta : Presenca::Ausente;
        if (incerta_) return Presenca::Incerta;
        const int r = ComparaChave(lidas_.front(), chave);
        if (r > 0) return Presenca::Ausente;
        // A key equal by ComparaChave but not value for value (for example 'abc' against 'ABC') is
        // answered Ausente, and the guarded batch then decides.
        if (r == 0) return lidas_.front() == chave ? Presenca::Presente : Presenca::Ausente;
        // Destination keys smaller than the sought one are dropped, which keeps memory to about
        // one page.
        lidas_.pop_front();
    }
}

PresencaNoDestino::PresencaNoDestino(db::Query& sonda, const std::string& banco, const std::string& tabela,
                                     const std::vector<std::string>& chave, const std::string& empresaDestino)
    : sonda_(sonda), tabela_(tabela), empresa_(empresaDestino), chave_(chave) {
    std::vector<std::pair<std::string, db::Value>> filtro;
    for (const auto& c : chave_) {
        if (db::SameName(c, "EMPRESA"))
            filtro.emplace_back(c, db::Value(empresaDestino));
        else
            mescladas_.push_back(c);
    }
    // A key made only of EMPRESA has nothing to merge: `destino_` stays empty and every row is
    // probed through `sonda_`.
    if (mescladas_.empty()) return;
    // For merged columns CODIGO and ITEM this gives " ORDER BY CODIGO, ITEM", matching the
    // destination's own ORDER BY.
    for (const auto& c : mescladas_) ordem_ += (ordem_.empty() ? " ORDER BY " : ", ") + c;
    destino_.emplace(banco, tabela, mescladas_, std::move(filtro));
}

bool PresencaNoDestino::existe(db::Query& origem) {
    if (destino_) {
        std::vector<db::Value> k;
        k.reserve(mescladas_.size());
        for (const auto& c : mescladas_) k.push_back(origem.FieldByName(c).value());
        switch (destino_->procura(k)) {
        case Presenca::Presente: return true;
        case Presenca::Ausente: return false;
        case Presenca::Incerta: break;
        }
    }
    // Reached when there is no merge, or when the merge has become uncertain: a single probe on
    // the destination key.
    return ExisteRegistro(sonda_, tabela_, ChaveDaLinha(origem, chave_, empresa_));
}

}  // namespace talvex::copiador

namespace talvex::copiador {

void ConjuntoDoDestino::carrega(db::Query& q, std::vector<std::string> texto, std::size_t colunasDaChave,
                                bool acrescenta, const std::function<void(Linha&)>& resume) {
    // Without `acrescenta`, the set starts empty and whole again.
    if (!acrescenta) {
        linhas_.clear();
        completo_ = true;
    }
    // Once a set is no longer whole, appended parts are skipped, so it never holds only part of a
    // stretch.
    if (!completo_) return;
    PoeLiteral(q, std::move(texto));
    q.Open();
    const std::size_t n = q.FieldCount();
    // The value columns come from the latest statement, so every part appended must select the
    // same columns.
    colunas_.clear();
    for (std::size_t i = colunasDaChave; i < n; ++i) {
        const db::Field& f = q.Fields(i);
        colunas_.push_back({f.FieldName(), f.DataType(), f.Size(), f.Scale()});
    }
    for (; !q.Eof(); q.Next()) {
        std::pair<Linha, Linha> l;
        l.first.reserve(colunasDaChave);
        l.second.reserve(n - colunasDaChave);
        for (std::size_t i = 0; i < n; ++i) (i < colunasDaChave ? l.first : l.second).push_back(q.Fields(i).value());
        if (resume) {
            // `resume` may change the number of values in a row; the shrink then releases the room
            // it freed.
            resume(l.second);
            l.second.shrink_to_fit();
        }
        linhas_.push_back(std::move(l));
        // Passing the limit empties the set and marks it not whole. The query is still closed
        // below.
        if (linhas_.size() > limite()) {
            completo_ = false;
            linhas_ = {};
            break;
        }
    }
    q.Close();
    linhas_.shrink_to_fit();
    // The stable sort keeps duplicate keys next to each other in read order; `procura` answers
    // nothing for them.
    std::stable_sort(linhas_.begin(), linhas_.end(),
                     [](const auto& a, const auto& b) { return ComparaChave(a.first, b.first) < 0; });
}

void ConjuntoDoDestino::retem(const std::function<bool(const Linha&, const Linha&)>& fica) {
    std::erase_if(linhas_, [&](const auto& l) { return !fica(l.first, l.second); });
}

namespace {
// The first columns of `a` against `prefixo`.
int comparaPrefixo(const ConjuntoDoDestino::Linha& a, const ConjuntoDoDestino::Linha& prefixo) {
    // A row key shorter than the prefix sorts before it, so it never falls inside the prefix's
    // range.
    for (std::size_t i = 0; i < std::min(a.size(), prefixo.size()); ++i)
        if (const int r = compara(a[i], prefixo[i])) return r;
    return a.size() < prefixo.size() ? -1 : 0;
}
}  // namespace

std::pair<const std::pair<ConjuntoDoDestino::Linha, ConjuntoDoDestino::Linha>*,
          const std::pair<ConjuntoDoDestino::Linha, ConjuntoDoDestino::Linha>*>
ConjuntoDoDestino::comPrefixo(const Linha& prefixo) const {
    // Binary search is valid because `linhas_` is sorted by ComparaChave, and the prefix
    // comparison agrees with that order.
    const auto inicio = std::partition_point(linhas_.begin(), linhas_.end(),
                                             [&](const auto& l) { return comparaPrefixo(l.first, prefixo) < 0; });
    const auto fim = std::partition_point(inicio, linhas_.end(),
                                          [&](const auto& l) { return comparaPrefixo(l.first, prefixo) == 0; });
    // The pointers point into `linhas_`. They become invalid after carrega, retem or limpa.
    return {linhas_.data() + (inicio - linhas_.begin()), linhas_.data() + (fim - linhas_.begin())};
}

db::Field ConjuntoDoDestino::campo(const Linha& valores, std::size_t i) const {
    // An index beyond the known columns gets a default column description, but the value is still
    // read at `valores[i]`.
    db::Field f(i < colunas_.size() ? colunas_[i] : db::Column{}, i);
    f.set(valores[i]);
    return f;
}

bool AcrescentaGrosseiro(std::string& chave, const db::Value& valor) {
    chave += '|';
    if (valor.isNull()) return true;
    if (!valor.is<std::string>()) return false;
    // For example, "Ab-1" appends "|AB1": the letters are upper-cased, the digit is kept and the
    // sign is dropped.
    for (const char c : valor.get<std::string>())
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) chave += c;
        else if (c >= 'a' && c <= 'z') chave += static_cast<char>(c - 'a' + 'A');
        else if (static_cast<unsigned char>(c) >= 0x80) chave += '~';
    return true;
}

std::size_t& ConjuntoDoDestino::limite() {
    // A single counter shared by every set. Callers may change it through the returned reference.
    static std::size_t n = 8000;
    return n;
}

const ConjuntoDoDestino::Linha* ConjuntoDoDestino::procura(const Linha& chave) const {
    const auto [inicio, fim] = comPrefixo(chave);
    // The key must match exactly one row and be as long as the stored keys. A shorter key would
    // only be a prefix.
    if (fim - inicio != 1 || inicio->first.size() != chave.size()) return nullptr;
    return &inicio->second;
}

}  // namespace talvex::copiador
