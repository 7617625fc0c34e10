#include "forms/copiador/LeituraEmBloco.h"

#include "forms/copiador/Lote.h"
#include "platform/db/Database.h"
#include "platform/text/Ascii.h"

namespace talvex::copiador {

const db::PackedRows& LinhasEmBloco::de(const std::vector<std::string>& chave) const {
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

std::optional<std::string> ChaveDoValor(const db::Value& v) {
    if (v.is<std::int64_t>()) return std::to_string(v.get<std::int64_t>());
    if (v.is<db::Date>() || v.is<db::Timestamp>()) return v.toText();
    if (!v.is<std::string>()) return std::nullopt;
    const std::string& s = v.get<std::string>();
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    return text::upperAscii(s);
}

std::optional<LinhasEmBloco> LeEmBloco(db::Query& q, std::vector<std::string> texto, const std::vector<std::string>& chave,
                                       std::size_t de) {
    PoeLiteral(q, std::move(texto));
    q.Open();
    auto colunas = std::make_shared<std::vector<db::Column>>();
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
