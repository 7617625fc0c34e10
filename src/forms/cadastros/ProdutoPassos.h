#pragma once
// The two paths of the product copy, each writing one batch on the contingency database; false
// when the official database has no such product (nothing is written).
#include <set>
#include <string>

#include "forms/copiador/Copiador.h"

namespace talvex::transfer::produto {

bool Insere(copiador::Copiador& base, const std::string& pEmpresa, const std::string& PProduto);
bool Atualiza(copiador::Copiador& base, const std::string& pEmpresa, const std::string& PProduto);

// "SELECT * FROM DBA.<tabela> WHERE EMPRESA = :EMPRESA AND PRODUTO = :CODIGO" opened on `q`: the
// product's grid rows or stock places in the official database.
void AbreLinhasDoProduto(db::Query& q, const std::string& tabela, const std::string& empresa,
                         const std::string& produto);
// The same text on `q`, not opened.
void PoeLinhasDoProduto(db::Query& q, const std::string& tabela, const std::string& empresa,
                        const std::string& produto);
// The columns the update path reads of the official product.
std::string ColunasDoProdutoAtualizado(const copiador::AjustesCopia& a);
// The update path's read of the official product, on `q`, not opened.
void PoeProdutoAtualizado(db::Query& q, const copiador::AjustesCopia& a, const std::string& empresa,
                          const std::string& produto);

// The update path's reads of the official products `produtos` of `empresa` (the product, its stock
// places and grid), read one statement per table on `q` and handed to its database component as
// each product's own reads' answers.
void LeProdutosAtualizadosEmBloco(db::Query& q, const copiador::AjustesCopia& a, const std::string& empresa,
                                  const std::set<std::string>& produtos);

// The official colour's description ("" when the official database lacks the colour).
db::Value DescricaoDaCor(db::Query& q, const db::Value& cor);

}  // namespace talvex::transfer::produto
