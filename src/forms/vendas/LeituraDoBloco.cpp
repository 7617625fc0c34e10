#include "forms/vendas/LeituraDoBloco.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "forms/copiador/Lote.h"
#include "forms/vendas/FilhasDoPedido.h"
#include "framework/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/db/FieldConvert.h"
#include "platform/text/Ascii.h"

namespace talvex::transfer::venda {

namespace {

using Linha = std::vector<db::Value>;
using Colunas = std::shared_ptr<const std::vector<db::Column>>;

// A key the server would match exactly as written, but for the case of its letters.
bool simples(const std::string& s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}
std::optional<std::string> chaveDe(const db::Value& v) {
    if (!v.is<std::string>() || !simples(v.get<std::string>())) return std::nullopt;
    return text::upperAscii(v.get<std::string>());
}

// The rows of one block read, by the key of each (the values of `chave`'s columns, in upper case):
// none when a row's key is not one the block's own reads could be told from.
struct Lidas {
    Colunas colunas;
    std::map<std::vector<std::string>, std::vector<Linha>> porChave;
};
std::optional<Lidas> le(db::Query& q, std::vector<std::string> texto, const std::vector<std::string>& chave) {
    copiador::PoeLiteral(q, std::move(texto));
    q.Open();
    auto colunas = std::make_shared<std::vector<db::Column>>();
    std::vector<std::size_t> daChave;
    for (std::size_t i = 0; i < q.FieldCount(); ++i) {
        const db::Field& f = q.Fields(i);
        colunas->push_back({f.FieldName(), f.DataType(), f.Size(), f.Scale()});
        for (const std::string& c : chave)
            if (text::upperAscii(f.FieldName()) == c) daChave.push_back(i);
    }
    Lidas l{colunas, {}};
    bool certas = daChave.size() == chave.size();
    for (; certas && !q.Eof(); q.Next()) {
        Linha linha;
        linha.reserve(q.FieldCount());
        for (std::size_t i = 0; i < q.FieldCount(); ++i) linha.push_back(q.Fields(i).value());
        std::vector<std::string> k;
        for (const std::size_t i : daChave) {
            const db::Value& v = linha[i];
            if (const std::optional<std::string> c = chaveDe(v)) k.push_back(*c);
            else if (v.is<std::int64_t>()) k.push_back(std::to_string(v.get<std::int64_t>()));
            else certas = false;
        }
        if (certas) l.porChave[k].push_back(std::move(linha));
    }
    q.Close();
    if (!certas) return std::nullopt;
    return l;
}

std::vector<Linha> tira(Lidas& l, const std::vector<std::string>& chave) {
    const auto it = l.porChave.find(chave);
    return it == l.porChave.end() ? std::vector<Linha>{} : it->second;
}

}  // namespace

void LeBlocoDePedidos(db::Query& q, const copiador::AjustesCopia& a, const std::string& empresa,
                      const std::vector<std::string>& pedidos) {
    db::Database* banco = db::Database::find(q.DatabaseName);
    if (!banco) return;
    banco->dropReadAhead();
    std::vector<std::string> lista;  // the orders whose reads the block answers
    std::string in;
    for (const std::string& p : pedidos)
        if (simples(p)) {
            lista.push_back(p);
            in += (in.empty() ? "" : ",") + LiteralTexto(p);
        }
    if (lista.empty()) return;
    const std::string e = LiteralTexto(empresa);

    std::optional<Lidas> itens, origens;
    for (std::size_t i = 0; i < kNumeroDeFilhas; ++i) {
        const FilhaDoPedido& filha = kFilhasDoPedido[i];
        if (filha.pelosItens() || (filha.existe && !(a.*filha.existe))) continue;
        const std::string ligacao(filha.ligacao);
        std::optional<Lidas> l = le(q, {"SELECT * FROM DBA." + std::string(filha.tabela) + " WHERE EMPRESA = " + e +
                                        " AND " + ligacao + " IN (" + in + ")"},
                                    {ligacao});
        if (!l) continue;
        for (const std::string& p : lista)
            banco->readAhead(LeituraDaFilha(filha, empresa, p).Text(), l->colunas, tira(*l, {text::upperAscii(p)}));
        if (i == kItens) itens = std::move(l);
        else if (i == kOrigens) origens = std::move(l);
    }

    // The items' stock movements, by the identifiers the block's items name.
    if (itens) {
        std::set<long long> ids;
        std::size_t id = itens->colunas->size();
        for (std::size_t c = 0; c < itens->colunas->size(); ++c)
            if (text::upperAscii((*itens->colunas)[c].name) == "IDENTIFICADOR") id = c;
        for (const auto& [k, linhas] : itens->porChave)
            for (const Linha& l : linhas)
                if (id < l.size() && l[id].is<std::int64_t>() && l[id].get<std::int64_t>() != 0)
                    ids.insert(l[id].get<std::int64_t>());
        if (!ids.empty())
            if (std::optional<Lidas> m = le(q,
                                            {"SELECT * FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = " + e +
                                             " AND IDENTIFICADOR IN (SELECT I.IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO I "
                                             "WHERE I.EMPRESA = " + e + " AND I.PEDIDO IN (" + in +
                                             ") AND I.IDENTIFICADOR <> 0)"},
                                            {"IDENTIFICADOR"}))
                for (const long long n : ids)
                    banco->readAhead(LeituraDosMovimentos(empresa, n).Text(), m->colunas, tira(*m, {std::to_string(n)}));
    }

    // The receivables' documents and write-offs, by the keys of the block's origins.
    if (origens && !origens->porChave.empty()) {
        std::vector<std::size_t> chave;
        for (const char* c : {"CLIENTE", "SERIE", "NR_DOCUMENTO"})
            for (std::size_t i = 0; i < origens->colunas->size(); ++i)
                if (text::upperAscii((*origens->colunas)[i].name) == c) chave.push_back(i);
        if (chave.size() != 3) return;
        for (const char* tabela : {"TBRECDOCUMENTO", "TBRECBAIXA"}) {
            const std::string t(tabela);
            std::optional<Lidas> l =
                le(q,
                   {"SELECT X.* FROM DBA." + t + " X JOIN DBA.TBRECORIGEM O ON O.EMPRESA = X.EMPRESA AND O.CLIENTE = "
                    "X.CLIENTE AND O.SERIE = X.SERIE AND O.NR_DOCUMENTO = X.NR_DOCUMENTO WHERE O.EMPRESA = " + e +
                        " AND O.PEDIDO_VENDA IN (" + in + ")"},
                   {"CLIENTE", "SERIE", "NR_DOCUMENTO"});
            if (!l) continue;
            for (const auto& [k, linhas] : origens->porChave)
                for (const Linha& o : linhas) {
                    std::vector<std::string> doTitulo;
                    for (const std::size_t i : chave)
                        if (const std::optional<std::string> c = chaveDe(o[i])) doTitulo.push_back(*c);
                    if (doTitulo.size() != 3) continue;
                    banco->readAhead(LeituraDoTitulo(t, empresa, o[chave[0]], o[chave[1]], o[chave[2]]).Text(), l->colunas,
                                     tira(*l, doTitulo));
                }
        }
    }
}

void EsqueceBlocoDePedidos(db::Query& q) {
    if (db::Database* banco = db::Database::find(q.DatabaseName)) banco->dropReadAhead();
}

}  // namespace talvex::transfer::venda
