/*
 * Produces, for one row being copied, the inserts of the lookup records it names that the
 * destination lacks. All references are probed first on the destination (ctx.probe(true)); then
 * the context is switched to the official database and each missing record is read through
 * `leitura` and turned into a plain or IF NOT EXISTS-guarded INSERT, filled by name with EMPRESA
 * set to the destination company and inlined.
 */
#include "forms/copiador/Referencias.h"

#include <algorithm>

#include "forms/copiador/Lote.h"
#include "forms/copiador/Preenchimento.h"
#include "framework/SqlLiterals.h"

namespace talvex::copiador {

namespace {

// A key column without `origem` takes the company given; one Referencia thus yields the
// destination key for the probe and the source key for the read.
Chave chaveDe(const Referencia& r, db::Query& origem, const std::string& empresa) {
    Chave k;
    for (const CampoChave& c : r.chave)
        k.emplace_back(c.coluna, c.origem.empty() ? db::Value(empresa) : origem.FieldByName(c.origem).value());
    return k;
}

// Null or an empty text counts as no code; a number, even zero, is a code.
bool vazio(const db::Value& v) { return v.isNull() || (v.is<std::string>() && v.get<std::string>().empty()); }

// "A,B" gives ":A,:B"; empty pieces are kept, so "A,,B" gives ":A,:,:B".
std::string valoresDe(const std::string& colunas) {
    std::string v;
    for (std::size_t i = 0, j = 0; i <= colunas.size(); ++i)
        if (i == colunas.size() || colunas[i] == ',') {
            v += (v.empty() ? ":" : ",:") + colunas.substr(j, i - j);
            j = i + 1;
        }
    return v;
}

// The insert of the official row now current on `leitura`, filled by name and inlined.
std::vector<std::string> insercao(const Referencia& r, db::Query& leitura, const std::string& destino) {
    db::SqlText t;
    if (r.guardada) {
        std::string onde;
        // Each key column is compared with a parameter of its own name, filled from the read row
        // like the insert's values.
        for (const CampoChave& c : r.chave) onde += (onde.empty() ? "" : " AND ") + c.coluna + " = :" + c.coluna;
        t.Add("IF NOT EXISTS (SELECT NULL FROM DBA." + r.tabela + " WHERE " + onde + ") BEGIN  ");
    }
    if (r.colunas.empty())
        t.Add("INSERT INTO DBA." + r.tabela + " VALUES (" + r.valores + ")");
    else
        t.Add("INSERT INTO DBA." + r.tabela + " (" + r.colunas + ") VALUES (" +
              (r.valores.empty() ? valoresDe(r.colunas) : r.valores) + ")");
    if (r.guardada) t.Add("END");
    // EMPRESA takes the destination company, so the record is written under the destination even
    // though it was read under the source.
    PreenchePorNome(t, leitura, {&destino, RegraObservacao::NaoSeAplica});
    Parametros(t);
    return t.Lines();
}

}  // namespace

std::vector<std::string> InsercoesDeReferencias(ContextoCopia& ctx, db::Query& origem, db::Query& sonda,
                                                db::Query& leitura, const std::vector<Referencia>& refs,
                                                const std::string& empresaOrigem) {
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    // Probed first, all of them, on the destination; read afterwards on the official database,
    // possibly through the referring row's own query: what the reading needs is taken now.
    struct Falta {
        const Referencia* r;
        Chave chave;
    };
    // Keys are taken while probing because `leitura` may be `origem`'s own query, whose current
    // row is lost once it is reopened below.
    std::vector<Falta> faltam;
    ctx.probe(true);
    for (const Referencia& r : refs) {
        if (vazio(origem.FieldByName(r.coluna).value())) continue;
        // An unprobed reference is always read; a probed one only when the destination lacks its
        // destination-company key.
        if (!r.sondada || !ExisteRegistro(sonda, r.tabela, chaveDe(r, origem, destino)))
            faltam.push_back({&r, chaveDe(r, origem, empresaOrigem)});
    }
    ctx.probe(false);
    std::vector<std::string> linhas;
    std::vector<std::pair<std::string, Chave>> escritas;  // a record two codes name goes in once
    for (const Falta& f : faltam) {
        const std::pair<std::string, Chave> registro{f.r->tabela, f.chave};
        // Duplicates are found by table and source key, with a linear search over what was
        // written.
        if (std::find(escritas.begin(), escritas.end(), registro) != escritas.end()) continue;
        PoeLiteral(leitura, LinhasDaChave("SELECT * FROM DBA." + f.r->tabela, f.chave));
        leitura.Open();
        // A record the official database lacks writes nothing and is not recorded, so a later code
        // naming it reads again.
        if (!leitura.Eof()) {
            const auto l = insercao(*f.r, leitura, destino);
            linhas.insert(linhas.end(), l.begin(), l.end());
            escritas.push_back(registro);
        }
        leitura.Close();
    }
    return linhas;
}

}  // namespace talvex::copiador
