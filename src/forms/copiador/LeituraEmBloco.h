#pragma once
// Rows read a block of records at a time, to answer each record's own read ahead
// (db::Query::answerAhead): a copy that reads one record's rows at a time on the official database
// (a server across a network) then reads them one statement per block. The record's read is sent as
// it always was where the block cannot say exactly what it would give.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/PackedRows.h"
#include "platform/db/Query.h"

namespace talvex::copiador {

struct LinhasEmBloco {
    using Linha = std::vector<db::Value>;
    std::shared_ptr<const std::vector<db::Column>> colunas;  // of the rows a record's read gives
    std::map<std::vector<std::string>, db::PackedRows> porChave;
    std::map<std::vector<std::string>, Linha> valoresDaChave;  // each key's values, as read
    // The rows of a key (none: the record has none).
    const db::PackedRows& de(const std::vector<std::string>& chave) const;
    // The same, taken out (a record's answer is handed once).
    db::PackedRows tira(const std::vector<std::string>& chave);
    // Every row held, of every key, unpacked in turn.
    void cada(const std::function<void(const Linha&)>& f) const;
    // The place of column `nome` (upper case) among the rows' columns; past the end when none.
    std::size_t coluna(std::string_view nome) const;
};

// A value as a key the server tells apart as this program does: a text of letters and digits, or
// empty (in upper case: the server compares texts without regard to case), a whole number, a day or a
// moment.
// None for any other.
std::optional<std::string> ChaveDoValor(const db::Value& v);

// The values as one key, each by ChaveDoValor; none when one of them is not told apart so.
std::optional<std::vector<std::string>> ChaveDosValores(std::span<const db::Value> valores);

// A copy's records, listed before the first in the selection's order (each by the values of its
// key), whose rows are read a part of `tamanho` records at a time as the copy reaches them.
class PartesDaSelecao {
public:
    explicit PartesDaSelecao(std::size_t tamanho) : tamanho_(tamanho) {}
    void acrescenta(std::vector<db::Value> registro);
    // The records [first, second) of the part `registro` begins, the first time the copy reaches a
    // record of no part read yet; none after that, or for a record not listed or whose key a block
    // cannot tell apart (ChaveDosValores).
    std::optional<std::pair<std::size_t, std::size_t>> parte(std::span<const db::Value> registro);
    const std::vector<db::Value>& operator[](std::size_t i) const { return registros_[i]; }

private:
    std::size_t tamanho_;
    std::vector<std::vector<db::Value>> registros_;
    std::map<std::vector<std::string>, std::size_t> posicao_;
    std::vector<bool> lidos_;
};

// Runs `texto` on `q` (closed after): the columns from `de` on are the rows a record's own read
// gives; each row's key is its columns named `chave` (among all of them, in that order). A row whose
// columns from `de` on are all NULL (an outer join's record without rows) names its key and is no
// row. None when a row's key is not one ChaveDoValor tells apart.
std::optional<LinhasEmBloco> LeEmBloco(db::Query& q, std::vector<std::string> texto, const std::vector<std::string>& chave,
                                       std::size_t de = 0);

// What a copy read ahead on the database of `q` and left unanswered goes when the guard does (the
// copy ended, however it ended).
class LidasEmBlocoDaCopia {
public:
    explicit LidasEmBlocoDaCopia(db::Query& q) : q_(q) {}
    ~LidasEmBlocoDaCopia();
    LidasEmBlocoDaCopia(const LidasEmBlocoDaCopia&) = delete;
    LidasEmBlocoDaCopia& operator=(const LidasEmBlocoDaCopia&) = delete;

private:
    db::Query& q_;
};

}  // namespace talvex::copiador
