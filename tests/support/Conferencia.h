#pragma once
// After a copy, every column of every copied row compared with its source row. What the copy does
// to a column on purpose (a fixed value, an empty text written as NULL, the destination company, a
// column it does not write) is an exception listed per column; every other column must arrive as it
// left, and every source row must be in the destination once, with no other row there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace talvex::test {

// One row, its values by column name (any case).
class Linha {
public:
    static std::string nome(std::string n) {
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return n;
    }
    void poe(const std::string& coluna, db::Value v) { v_[nome(coluna)] = std::move(v); }
    bool tem(const std::string& coluna) const { return v_.count(nome(coluna)) != 0; }
    const db::Value& operator[](const std::string& coluna) const {
        const auto it = v_.find(nome(coluna));
        if (it == v_.end()) throw std::runtime_error("a linha de origem não tem a coluna " + coluna);
        return it->second;
    }
    // Text of a value, NULL as <NULL>, for the messages; a long text by its start and length.
    static std::string mostra(const db::Value& v) {
        if (v.isNull()) return "<NULL>";
        std::string t = v.toText();
        if (t.size() <= 60) return "'" + t + "'";
        const std::size_t n = t.size();
        t.resize(40);
        while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
        if (!t.empty() && (static_cast<unsigned char>(t.back()) & 0x80)) t.pop_back();
        return "'" + t + "...' (" + std::to_string(n) + " bytes)";
    }

private:
    std::map<std::string, db::Value> v_;
};

// What a destination column holds, from the source's value of that column and its whole row; none:
// the column is not compared.
using Esperado = std::function<std::optional<db::Value>(const db::Value& proprio, const Linha& origem)>;

// The transformations a copy lists.
namespace vira {
// As the source holds it (for a rule that is so only for some rows).
inline Esperado Igual() {
    return [](const db::Value& v, const Linha&) -> std::optional<db::Value> { return v; };
}
// The same value whatever the source held (a status, a user, zero, NULL).
inline Esperado Fixo(db::Value v) {
    return [v](const db::Value&, const Linha&) -> std::optional<db::Value> { return v; };
}
inline Esperado Nulo() { return Fixo(db::Value{}); }
// A text written as text or NULL: an empty one arrives as NULL.
inline Esperado VazioNulo() {
    return [](const db::Value& v, const Linha&) -> std::optional<db::Value> {
        if (v.is<std::string>() && v.get<std::string>().empty()) return db::Value{};
        return v;
    };
}
// A number written as number or zero: a null one arrives as 0.
inline Esperado NuloZero() {
    return [](const db::Value& v, const Linha&) -> std::optional<db::Value> {
        return v.isNull() ? db::Value(0) : v;
    };
}
// The source's value of another column.
inline Esperado Coluna(const std::string& outra) {
    return [outra](const db::Value&, const Linha& l) -> std::optional<db::Value> { return l[outra]; };
}
// Worked out from the source row.
inline Esperado Com(std::function<db::Value(const db::Value& proprio, const Linha& origem)> f) {
    return [f = std::move(f)](const db::Value& v, const Linha& l) -> std::optional<db::Value> { return f(v, l); };
}
// Not written by the copy (the destination's default or its own numbering), or not the copy's to
// decide; the call says why.
inline Esperado NaoComparada() {
    return [](const db::Value&, const Linha&) -> std::optional<db::Value> { return std::nullopt; };
}
}  // namespace vira

struct Conferencia {
    std::string tabela;                  // DBA.<tabela> on both sides
    std::string tabelaOrigem;            // the source's table when it is another one (a row booked from it)
    std::string origem;                  // WHERE of the source rows the copy took; "" all
    std::optional<std::string> destino;  // WHERE of the destination rows; the source's by default
    std::string sqlDestino;              // the destination's rows by a query of their own (a booking joined
                                         // to what names its source); `tabela` then only names them
    std::vector<std::string> chave;      // the columns rows are matched on; the primary key by default
    std::map<std::string, Esperado> excecoes;  // by column (any case)
    bool vazia = false;                  // an empty source is the case under test, not a vacuous one
};

namespace conferencia {

inline std::vector<Linha> linhas(db::Connection& c, const std::string& sql, std::vector<std::string>* colunas = nullptr) {
    std::vector<Linha> out;
    auto rs = c.execute(sql);
    if (!rs) return out;
    if (colunas)
        for (const auto& col : rs->columns()) colunas->push_back(Linha::nome(col.name));
    while (rs->next()) {
        Linha l;
        for (std::size_t i = 0; i < rs->columns().size(); ++i) l.poe(rs->columns()[i].name, rs->value(i));
        out.push_back(std::move(l));
    }
    return out;
}

inline std::vector<std::string> chavePrimaria(db::Connection& c, const std::string& tabela) {
    std::vector<std::string> k;
    for (const Linha& l : linhas(c, "SELECT COLUMN_NAME FROM SYSCOLUMN WHERE TABLE_ID = (SELECT TABLE_ID FROM SYSTABLE "
                                    "WHERE TABLE_NAME = '" + tabela + "') AND PKEY = 'Y' ORDER BY COLUMN_ID"))
        k.push_back(Linha::nome(l["COLUMN_NAME"].toText()));
    return k;
}

// Numbers compare as numbers (a whole 5 and a decimal 5.00 are one value); texts, dates and the
// rest by type and text.
inline std::string canonico(const db::Value& v) {
    if (v.isNull()) return "<NULL>";
    std::string n;
    if (v.is<std::int64_t>()) n = std::to_string(v.get<std::int64_t>());
    else if (v.is<db::Decimal>()) n = v.get<db::Decimal>().digits;
    else if (v.is<double>()) {
        char b[64];
        std::snprintf(b, sizeof b, "%.6f", v.get<double>());
        n = b;
    } else if (v.is<std::string>()) {
        return "T" + v.get<std::string>();
    } else {
        return "V" + std::to_string(v.storage().index()) + v.toText();
    }
    if (n.find('.') != std::string::npos) {
        n.erase(n.find_last_not_of('0') + 1);
        if (n.back() == '.') n.pop_back();
    }
    if (n == "-0") n = "0";
    return "N" + n;
}

inline std::string onde(const std::string& w) { return w.empty() ? "" : " WHERE " + w; }

}  // namespace conferencia

// The rows of DBA.<tabela> that `onde` selects get in each of `colunas` a value of that column's
// own (the k-th column: k in its digits, an apostrophe in its texts), each fitting its column, so a
// column written into another, or not at all, shows. `marca` tells one change from the next.
inline void ValoresProprios(db::Connection& c, const std::string& tabela, const std::vector<std::string>& colunas,
                            const std::string& onde, int marca = 1) {
    std::string lista;
    for (const auto& col : colunas) lista += (lista.empty() ? "" : ",") + col;
    const auto tipos = c.execute("SELECT " + lista + " FROM DBA." + tabela + " WHERE 1 = 0");
    std::string sets;
    std::vector<db::Binding> valores;
    for (std::size_t k = 0; k < colunas.size(); ++k) {
        const db::Column& col = tipos->columns()[k];
        const int n = static_cast<int>(k) + 1 + 50 * marca;
        db::Value v;
        switch (col.type) {
        case db::FieldType::Integer: v = db::Value(n); break;
        case db::FieldType::Decimal: v = db::Decimal{std::to_string(n) + ".25", 2}; break;
        case db::FieldType::Date: v = db::Date{2000 + n % 25, 1 + n % 12, 1 + n % 28}; break;
        case db::FieldType::DateTime: v = db::Timestamp{{2000 + n % 25, 1 + n % 12, 1 + n % 28}, {n % 24, n % 60, 7, 0}}; break;
        default: {
            std::string t = col.size == 1 ? std::string(1, static_cast<char>('A' + n % 26))
                                          : std::to_string(n) + "'" + std::string(col.size > 0 ? col.size : 20, 'x');
            if (col.size > 0 && static_cast<int>(t.size()) > col.size) t.resize(static_cast<std::size_t>(col.size));
            v = db::Value(t);
        }
        }
        sets += (sets.empty() ? "" : ", ") + colunas[k] + " = ?";
        valores.push_back({"", v});
    }
    c.execute("UPDATE DBA." + tabela + " SET " + sets + " WHERE " + onde, valores);
}

namespace vira {
// What `coluna` of the destination's rows holds now, taken before a copy that must leave it as it
// is; rows are found by the source row's `chave` (the same on both sides).
inline Esperado Antes(db::Connection& destino, const std::string& tabela, const std::string& coluna,
                      const std::vector<std::string>& chave) {
    std::string lista;
    for (const auto& k : chave) lista += k + ",";
    std::map<std::string, db::Value> valores;
    for (const Linha& l : conferencia::linhas(destino, "SELECT " + lista + coluna + " FROM DBA." + tabela)) {
        std::string k;
        for (const auto& c : chave) k += conferencia::canonico(l[c]) + "|";
        valores[k] = l[coluna];
    }
    return [valores, chave](const db::Value&, const Linha& l) -> std::optional<db::Value> {
        std::string k;
        for (const auto& c : chave) k += conferencia::canonico(l[c]) + "|";
        const auto it = valores.find(k);
        return it == valores.end() ? db::Value("<sem linha antes>") : it->second;
    };
}
}  // namespace vira

// The source rows of `c` against the destination's: each one there once, every column equal or as
// its exception says, and no other destination row. A failure lists what differs (at most 25 lines).
inline ::testing::AssertionResult ConfereLinhas(db::Connection& origem, db::Connection& destino, const Conferencia& c) {
    using namespace conferencia;
    std::vector<std::string> chave = c.chave;
    for (auto& k : chave) k = Linha::nome(k);
    if (chave.empty() && c.sqlDestino.empty()) chave = chavePrimaria(destino, c.tabela);
    if (chave.empty()) return ::testing::AssertionFailure() << c.tabela << ": sem chave para casar as linhas";
    std::map<std::string, Esperado> excecoes;
    for (const auto& [coluna, e] : c.excecoes) excecoes[Linha::nome(coluna)] = e;

    std::vector<std::string> colunasOrigem, colunasDestino;
    const std::string deOrigem = c.tabelaOrigem.empty() ? c.tabela : c.tabelaOrigem;
    const std::vector<Linha> fonte = linhas(origem, "SELECT * FROM DBA." + deOrigem + onde(c.origem), &colunasOrigem);
    const std::vector<Linha> copia = linhas(
        destino, c.sqlDestino.empty() ? "SELECT * FROM DBA." + c.tabela + onde(c.destino.value_or(c.origem)) : c.sqlDestino,
        &colunasDestino);
    if (fonte.empty() && !c.vazia)
        return ::testing::AssertionFailure() << c.tabela << ": nenhuma linha de origem (" << c.origem
                                             << "): a conferência não provaria nada";
    const std::set<std::string> naOrigem(colunasOrigem.begin(), colunasOrigem.end());
    std::vector<std::string> problemas;
    for (const auto& [coluna, e] : excecoes)
        if (std::find(colunasDestino.begin(), colunasDestino.end(), coluna) == colunasDestino.end())
            problemas.push_back("exceção para a coluna " + coluna + ", que a tabela não tem");
    for (const std::string& coluna : colunasDestino)
        if (!naOrigem.count(coluna) && !excecoes.count(coluna))
            problemas.push_back("a coluna " + coluna + " não tem origem nem exceção");
    if (!problemas.empty()) {
        ::testing::AssertionResult r = ::testing::AssertionFailure();
        r << c.tabela << ":";
        for (const auto& p : problemas) r << "\n  " << p;
        return r;
    }

    // Each row's expected values, the key as the destination holds it.
    const auto esperado = [&](const Linha& l, const std::string& coluna) -> std::optional<db::Value> {
        const db::Value proprio = l.tem(coluna) ? l[coluna] : db::Value{};
        if (const auto it = excecoes.find(coluna); it != excecoes.end()) return it->second(proprio, l);
        return proprio;
    };
    const auto nomeDaChave = [&](const std::function<std::string(const std::string&)>& valor) {
        std::string s;
        for (const std::string& k : chave) s += (s.empty() ? "" : ", ") + k + " = " + valor(k);
        return s;
    };
    std::map<std::string, const Linha*> porChave;
    for (const Linha& l : copia) {
        const std::string k = nomeDaChave([&](const std::string& col) { return canonico(l[col]); });
        if (!porChave.emplace(k, &l).second)
            problemas.push_back("linha repetida no destino: " + nomeDaChave([&](const std::string& col) {
                                    return Linha::mostra(l[col]);
                                }));
    }
    std::set<std::string> vistas;
    for (const Linha& l : fonte) {
        const std::string k = nomeDaChave([&](const std::string& col) {
            const auto e = esperado(l, col);
            return e ? canonico(*e) : std::string("?");
        });
        const std::string nome = nomeDaChave([&](const std::string& col) {
            const auto e = esperado(l, col);
            return e ? Linha::mostra(*e) : std::string("?");
        });
        const auto it = porChave.find(k);
        if (it == porChave.end()) {
            problemas.push_back("não chegou: " + nome);
            continue;
        }
        if (!vistas.insert(k).second) {
            problemas.push_back("duas linhas de origem dão a mesma chave: " + nome);
            continue;
        }
        for (const std::string& coluna : colunasDestino) {
            const auto e = esperado(l, coluna);
            if (!e) continue;
            const db::Value& v = (*it->second)[coluna];
            if (canonico(*e) == canonico(v)) continue;
            problemas.push_back(nome + ": " + coluna + " esperado " + Linha::mostra(*e) + ", chegou " + Linha::mostra(v));
        }
    }
    for (const auto& [k, l] : porChave)
        if (!vistas.count(k))
            problemas.push_back("a mais no destino: " + nomeDaChave([&](const std::string& col) {
                                    return Linha::mostra((*l)[col]);
                                }));
    if (problemas.empty())
        return ::testing::AssertionSuccess() << c.tabela << ": " << fonte.size() << " linhas conferidas";
    ::testing::AssertionResult r = ::testing::AssertionFailure();
    r << c.tabela << ": " << fonte.size() << " linhas de origem, " << copia.size() << " no destino, "
      << problemas.size() << " problemas";
    for (std::size_t i = 0; i < problemas.size() && i < 25; ++i) r << "\n  " << problemas[i];
    return r;
}

}  // namespace talvex::test
