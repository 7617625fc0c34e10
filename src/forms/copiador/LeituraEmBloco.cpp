/*
 * Reads the rows of many records with one statement and indexes them by key. LeEmBloco keeps the
 * columns from `de` on and files each row under the key ChaveDoValor makes. LinhasEmBloco answers
 * or hands out one key's rows. PartesDaSelecao hands out each run of `tamanho` records once, and
 * the guard drops the database's read-ahead when the copy ends.
 */
#include "forms/copiador/LeituraEmBloco.h"

#include <algorithm>

#include "forms/copiador/Lote.h"
#include "platform/db/Database.h"
#include "platform/text/Ascii.h"

namespace talvex::copiador {

const db::PackedRows& LinhasEmBloco::de(const std::vector<std::string>& chave) const {
    // A key without rows gets this one shared empty set, so the returned reference stays valid
    // after the call.
    static const db::PackedRows nenhuma;
    const auto it = porChave.find(chave);
    return it == porChave.end() ? nenhuma : it->second;
}

db::PackedRows LinhasEmBloco::tira(const std::vector<std::string>& chave) {
    const auto it = porChave.find(chave);
    if (it == porChave.end()) return {};
    db::PackedRows l = std::move(it->second);
    porChave.erase(it);
    return l;
}

void LinhasEmBloco::cada(const std::function<void(const Linha&)>& f) const {
    Linha l;
    for (const auto& [k, linhas] : porChave)
        for (std::size_t i = 0; i < linhas.size(); ++i) {
            linhas.row(i, l);
            f(l);
        }
}

std::size_t LinhasEmBloco::coluna(std::string_view nome) const {
    for (std::size_t c = 0; c < colunas->size(); ++c)
        if (text::upperAscii((*colunas)[c].name) == nome) return c;
    return colunas->size();
}

std::optional<std::vector<std::string>> ChaveDosValores(std::span<const db::Value> valores) {
    std::vector<std::string> k;
    for (const db::Value& v : valores) {
        std::optional<std::string> c = ChaveDoValor(v);
        if (!c) return std::nullopt;
        k.push_back(std::move(*c));
    }
    return k;
}

void PartesDaSelecao::acrescenta(std::vector<db::Value> registro) {
    // A record whose key cannot be told apart still keeps its place in order but gets no position,
    // so parte never starts a part at it.
    if (std::optional<std::vector<std::string>> k = ChaveDosValores(registro))
        posicao_.emplace(std::move(*k), registros_.size());
    registros_.push_back(std::move(registro));
    lidos_.push_back(false);
}

std::optional<std::pair<std::size_t, std::size_t>> PartesDaSelecao::parte(std::span<const db::Value> registro) {
    const std::optional<std::vector<std::string>> k = ChaveDosValores(registro);
    if (!k) return std::nullopt;
    const auto it = posicao_.find(*k);
    // Example with tamanho 50 and 120 records: reaching record 0 gives [0, 50), record 10 then
    // gives none, record 50 gives [50, 100), and record 100 gives [100, 120).
    if (it == posicao_.end() || lidos_[it->second]) return std::nullopt;
    const std::size_t de = it->second, ate = std::min(registros_.size(), de + tamanho_);
    for (std::size_t i = de; i < ate; ++i) lidos_[i] = true;
    return std::pair{de, ate};
}

std::optional<std::string> ChaveDoValor(const db::Value& v) {
    if (v.is<std::int64_t>()) return std::to_string(v.get<std::int64_t>());
    if (v.is<db::Date>() || v.is<db::Timestamp>()) return v.toText();
    if (!v.is<std::string>()) return std::nullopt;
    const std::string& s = v.get<std::string>();
    // Only letters and digits qualify; a text holding any other character is no key.
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    return text::upperAscii(s);
}

std::optional<LinhasEmBloco> LeEmBloco(db::Query& q, std::vector<std::string> texto, const std::vector<std::string>& chave,
                                       std::size_t de) {
    PoeLiteral(q, std::move(texto));
    q.Open();
    auto colunas = std::make_shared<std::vector<db::Column>>();
    // FieldCount marks a key column not found yet; the first column whose upper-cased name matches
    // takes it.
    std::vector<std::size_t> daChave(chave.size(), q.FieldCount());
    for (std::size_t i = 0; i < q.FieldCount(); ++i) {
        const db::Field& f = q.Fields(i);
        if (i >= de) colunas->push_back({f.FieldName(), f.DataType(), f.Size(), f.Scale()});
        for (std::size_t c = 0; c < chave.size(); ++c)
            if (daChave[c] == q.FieldCount() && text::upperAscii(f.FieldName()) == chave[c]) daChave[c] = i;
    }
    LinhasEmBloco l{colunas, {}};
    bool certas = true;
    for (const std::size_t i : daChave) certas = certas && i < q.FieldCount();
    // A missing key column stops before the first row, and a refused key stops at its row; either
    // way the whole block is refused.
    for (; certas && !q.Eof(); q.Next()) {
        std::vector<std::string> k;
        LinhasEmBloco::Linha valores;
        for (const std::size_t i : daChave) {
            valores.push_back(q.Fields(i).value());
            const std::optional<std::string> c = ChaveDoValor(q.Fields(i).value());
            if (!c) {
                certas = false;
                break;
            }
            k.push_back(*c);
        }
        if (!certas) break;
        LinhasEmBloco::Linha linha;
        linha.reserve(q.FieldCount() - de);
        bool nula = true;
        for (std::size_t i = de; i < q.FieldCount(); ++i) {
            linha.push_back(q.Fields(i).value());
            nula = nula && linha.back().isNull();
        }
        // try_emplace keeps the first key values seen. porChave[k] creates an entry even for an
        // all-NULL row, so that key reads as having no rows rather than unknown.
        l.valoresDaChave.try_emplace(k, std::move(valores));
        db::PackedRows& daquela = l.porChave[k];
        if (!nula) daquela.add(linha);
    }
    q.Close();
    if (!certas) return std::nullopt;
    return l;
}

LidasEmBlocoDaCopia::~LidasEmBlocoDaCopia() {
    if (db::Database* d = db::Database::find(q_.DatabaseName)) d->dropReadAhead();
}

}  // namespace talvex::copiador
