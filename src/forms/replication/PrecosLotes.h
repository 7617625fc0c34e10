#pragma once
// The batches of the price copy, as the contingency database receives them.
#include <string>
#include <vector>

#include "forms/replication/Precos.h"
#include "forms/transfer/ContextoCopia.h"

namespace talvex::replication {

class LotesPreco {
public:
    LotesPreco(const transfer::AjustesCopia& a, const AjustesPrecos& p) : a_(a), p_(p) {}

    // A values row from `o` (a values row, or an item joined with its values row).
    std::vector<std::string> insercaoValores(db::Query& o) const;
    std::vector<std::string> atualizacaoValores(db::Query& o) const;
    // A price item from `o`, with its link row in the newer schema and its amounts in the older.
    std::vector<std::string> insercaoItem(db::Query& o) const;
    std::vector<std::string> atualizacaoItem(db::Query& o) const;
    // The grid row of a coloured item, with its colour when missing: a template with the
    // parameters EMPRESA, PRODUTO, COR, TAMANHO, USUARIO and DESCRICAO.
    std::vector<std::string> grade() const;

private:
    std::string valorNaInsercao(db::Query& o, const std::string& coluna) const;
    std::string minimo(db::Query& o, const std::string& coluna) const;
    std::string percentualMinimo(db::Query& o, const std::string& coluna) const;
    std::string automatico(db::Query& o, bool citado) const;
    std::string bloco(const char* inicio, bool ligado) const;
    std::string chaveDoItem(db::Query& o) const;
    const transfer::AjustesCopia& a_;
    const AjustesPrecos& p_;
};

}  // namespace talvex::replication
