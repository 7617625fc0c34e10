#pragma once
// The batches of the price copy, as the contingency database receives them.
#include <string>
#include <vector>

#include "forms/copiador/Ajustes.h"
#include "forms/copiador/Lote.h"

namespace talvex::replication {

class LotesPreco {
public:
    explicit LotesPreco(const copiador::AjustesCopia& a) : a_(a) {}

    // A values row from `o` (a values row, or an item joined with its values row).
    void insercaoValores(copiador::Lote& l, db::Query& o) const;
    void atualizacaoValores(copiador::Lote& l, db::Query& o) const;
    // A price item from `o`, with its link row in the newer schema and its amounts in the older.
    void insercaoItem(copiador::Lote& l, db::Query& o) const;
    void atualizacaoItem(copiador::Lote& l, db::Query& o) const;
    // The grid row of a coloured item, with its colour when missing: a template with the
    // parameters EMPRESA, PRODUTO, COR, TAMANHO, USUARIO and DESCRICAO.
    void grade(copiador::Lote& l) const;

private:
    std::string valorNaInsercao(db::Query& o, const std::string& coluna) const;
    std::string minimo(db::Query& o, const std::string& coluna) const;
    std::string percentualMinimo(db::Query& o, const std::string& coluna) const;
    std::string automatico(db::Query& o, bool citado) const;
    std::string chaveDoItem(db::Query& o) const;
    const copiador::AjustesCopia& a_;
};

}  // namespace talvex::replication
