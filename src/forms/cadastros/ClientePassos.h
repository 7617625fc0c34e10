#pragma once
// The pieces the customer copy's two paths share.
#include <string>
#include <vector>

#include "forms/cadastros/ClienteColunas.h"
#include "forms/copiador/Copiador.h"

namespace talvex::transfer::cliente {

// The update path; false when the official database has no data row for the code.
bool Atualiza(copiador::Copiador& base, const std::string& pEmpresa, const std::string& PCliente);

// The insert of one row of `colunas` from the current row of `q`.
std::vector<std::string> Insercao(const std::string& tabela, const std::vector<Coluna>& colunas, db::Query& q,
                                  const std::string& codigo, const std::string& empresaOrigem,
                                  const std::string& empresaDestino);

// A column's literal by its form.
std::string Valor(const Coluna& col, db::Query& q, const std::string& codigo, const std::string& empresaOrigem,
                  const std::string& empresaDestino);

}  // namespace talvex::transfer::cliente
