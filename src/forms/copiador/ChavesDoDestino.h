#pragma once
// Set-based probing: the destination's keys read once, in key order, a page at a time, and merged
// with the source rows read in the same order, so a row already there costs no statement. Memory
// holds one page, whatever the number of rows.
//
// "Present" is said only of a key equal, value for value, to one the destination holds, so it is
// true under any collation. "Absent" sends the row to its guarded batch, which decides on the
// database's own terms. Where this side's order is seen to differ from the database's (a stream
// that goes backwards), the answer is "uncertain" from then on and the copier probes row by row.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/Value.h"

namespace talvex::copiador {

enum class Presenca { Presente, Ausente, Incerta };

class ChavesDoDestino {
public:
    // The keys `colunas` of DBA.<tabela> on the database `banco`, with `filtro` (column = value,
    // such as the destination company) fixed.
    ChavesDoDestino(const std::string& banco, std::string tabela, std::vector<std::string> colunas,
                    std::vector<std::pair<std::string, db::Value>> filtro, std::size_t pagina = 1000);
    // The source rows' keys must come in the database's key order.
    Presenca procura(const std::vector<db::Value>& chave);

private:
    bool carrega();
    db::Query q_;
    std::string tabela_;
    std::vector<std::string> colunas_;
    std::vector<std::pair<std::string, db::Value>> filtro_;
    std::size_t pagina_;
    std::deque<std::vector<db::Value>> lidas_;
    std::vector<db::Value> ultimaLida_, ultimaProcurada_;
    bool fim_ = false;
    bool incerta_ = false;
};

// Whether each source row's key is in the destination: merged with the destination's keys where
// the key has columns besides the company, probed row by row where not (or where the orders differ).
class PresencaNoDestino {
public:
    // `chave`: the guard's columns; EMPRESA is the destination company.
    PresencaNoDestino(db::Query& sonda, const std::string& banco, const std::string& tabela,
                      const std::vector<std::string>& chave, const std::string& empresaDestino);
    // " ORDER BY ..." for the source selection, so its rows come in the order of the merge.
    const std::string& ordem() const { return ordem_; }
    // Whether the current row of `origem` is there.
    bool existe(db::Query& origem);

private:
    db::Query& sonda_;
    std::string tabela_, empresa_, ordem_;
    std::vector<std::string> chave_, mescladas_;
    std::optional<ChavesDoDestino> destino_;
};

// The order used to merge: numbers by value, texts by their bytes with ASCII letters folded, dates
// and times by their fields; NULL first.
int ComparaChave(const std::vector<db::Value>& a, const std::vector<db::Value>& b);

}  // namespace talvex::copiador

namespace talvex::copiador {

// The rows a database holds for a stretch of a copy (a period, its links), read in one statement and
// looked up in memory by key, so a row already there costs no statement of its own.
//
// A key held exactly once in the set is the row a probe by that key finds: the statement selects
// with the probe's own conditions, and two keys are taken for one only when the engine would take
// them so (ComparaChave: texts by their bytes with ASCII letters folded, trailing blanks counted,
// NULL as NULL, values of one type). A key the set lacks, or holds twice, says nothing: the copier
// asks the database as before, so a row not covered by the stretch is never taken for absent.
// `valor` appended to `chave` as a coarse text, after a "|": ASCII letters upper-cased, digits kept,
// each byte beyond ASCII a "~", blanks and signs dropped, so values the engine takes for one always
// meet (others may too: a coarse key only ever sends a row its own way). Nothing for NULL; false for
// a value that is no text.
bool AcrescentaGrosseiro(std::string& chave, const db::Value& valor);

class ConjuntoDoDestino {
public:
    using Linha = std::vector<db::Value>;
    // `texto` (literals only) on `q`: its first `colunasDaChave` columns are the key, the rest the
    // row's values. Replaces what the set held.
    // With `acrescenta`, the rows are added to those it holds (a long list read in parts). `resume`,
    // when given, turns each row's values into what the copier compares (less to hold per row).
    void carrega(db::Query& q, std::vector<std::string> texto, std::size_t colunasDaChave, bool acrescenta = false,
                 const std::function<void(Linha&)>& resume = {});
    // Keeps only the rows `fica` accepts (key, values): what the destination read that the source
    // says is no answer.
    void retem(const std::function<bool(const Linha& chave, const Linha& valores)>& fica);
    // The `i`-th value of a row as a field of the query that read it, for what reads fields.
    db::Field campo(const Linha& valores, std::size_t i) const;
    // The values of the row of `chave`, when the set holds that key exactly once (never when the set
    // is not whole).
    const Linha* procura(const Linha& chave) const;
    // A set holds at most this many rows (8 000): a longer read leaves it empty and not whole, so every
    // row asks the databases itself and the memory does not grow with the period.
    static std::size_t& limite();
    bool completo() const { return completo_; }
    // The rows whose key begins with `prefixo` (its first columns), in key order.
    std::pair<const std::pair<Linha, Linha>*, const std::pair<Linha, Linha>*> comPrefixo(const Linha& prefixo) const;
    const std::vector<std::pair<Linha, Linha>>& linhas() const { return linhas_; }
    std::size_t tamanho() const { return linhas_.size(); }
    void limpa() { linhas_ = {}; }

private:
    std::vector<std::pair<Linha, Linha>> linhas_;  // in key order
    bool completo_ = true;
    std::vector<db::Column> colunas_;               // of the values
};

}  // namespace talvex::copiador
