#include "forms/transfer/Referencias.h"

#include <map>

#include "forms/transfer/Lote.h"
#include "forms/transfer/Preenchimento.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

namespace {

// The key's values: EMPRESA is `empresa`, CODIGO the referring column's code, any other column the
// referring row's own.
Chave chaveDe(const Referencia& r, db::Query& origem, const std::string& empresa) {
    Chave k;
    for (const std::string& c : r.chave) {
        if (db::SameName(c, "EMPRESA"))
            k.emplace_back(c, db::Value(empresa));
        else if (db::SameName(c, "CODIGO"))
            k.emplace_back(c, origem.FieldByName(r.coluna).value());
        else
            k.emplace_back(c, origem.FieldByName(c).value());
    }
    return k;
}

bool vazio(const db::Value& v) { return v.isNull() || (v.is<std::string>() && v.get<std::string>().empty()); }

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
        db::Value codigo;
    };
    std::vector<Falta> faltam;
    ctx.probe(true);
    for (const Referencia& r : refs) {
        const db::Value codigo = origem.FieldByName(r.coluna).value();
        if (vazio(codigo)) continue;
        if (!ExisteRegistro(sonda, r.tabela, chaveDe(r, origem, destino)))
            faltam.push_back({&r, chaveDe(r, origem, empresaOrigem), codigo});
    }
    ctx.probe(false);
    std::vector<std::string> linhas;
    std::map<std::string, db::Value> copiados;  // column -> code copied in this batch
    for (const Falta& f : faltam) {
        if (!f.r->seIgualA.empty()) {
            const auto c = copiados.find(f.r->seIgualA);
            if (c != copiados.end() && c->second == f.codigo) continue;
        }
        leitura.Reset();
        leitura.SQL().Add("SELECT * FROM DBA." + f.r->tabela);
        for (std::size_t i = 0; i < f.chave.size(); ++i)
            leitura.SQL().Add((i == 0 ? "WHERE " : "AND ") + f.chave[i].first + " = :" + f.chave[i].first);
        for (const auto& [nome, valor] : f.chave) leitura.ParamByName(nome).setValue(valor);
        Parametros(leitura.SQL());
        leitura.Open();
        if (!leitura.Eof()) {
            std::string valores;
            for (std::size_t i = 0, j = 0; i <= f.r->colunas.size(); ++i)
                if (i == f.r->colunas.size() || f.r->colunas[i] == ',') {
                    valores += (valores.empty() ? ":" : ",:") + f.r->colunas.substr(j, i - j);
                    j = i + 1;
                }
            db::SqlText t;
            t.Add("INSERT INTO DBA." + f.r->tabela + " (" + f.r->colunas + ") VALUES (" + valores + ")");
            PreenchePorNome(t, leitura, {&destino, RegraObservacao::NaoSeAplica});
            Parametros(t);
            linhas.insert(linhas.end(), t.Lines().begin(), t.Lines().end());
            copiados[f.r->coluna] = f.codigo;
        }
        leitura.Close();
    }
    return linhas;
}

}  // namespace talvex::transfer
