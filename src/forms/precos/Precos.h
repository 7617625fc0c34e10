#pragma once
// The price tables of the running company: values rows (newer schema) and price items, copied when
// missing and changed only when asked; never deleted. Also the copy of one missing price item that
// movement copiers ask for before they write rows that need its price.
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::replication {

// The values pass (newer schema) and the items pass: the table of "Preço manual" (`Manual`, its
// label and bar) or those of the settings (the registers tab's). A failure in the values pass
// ends that pass only; one in the items pass ends the copy. Both are in the result and the run log.
copiador::ResultadoCopia ReplicaPrecos(copiador::ContextoCopia& ctx, bool Manual);

// One price item of the source company, with its values row, when missing in the destination; a
// present item is left as it is. Nothing is done for an empty product or table. Through its own
// queries (QueryPrecoOF, QueryPrecoFC), so the caller's keep their rows; no progress.
// Its read of the official price item, up to its WHERE.
std::vector<std::string> SelecaoDoPrecoEspecifico(const copiador::AjustesCopia& a);
// Its read of the official price item, on `o`, not opened.
void PoePrecoEspecifico(db::Query& o, const copiador::AjustesCopia& a, const std::string& Produto, const std::string& Cor,
                        const std::string& Tamanho, const std::string& Tabela);
copiador::ResultadoCopia ReplicaPrecoEspecifico(copiador::ContextoCopia& ctx, const std::string& Produto,
                                                const std::string& Cor, const std::string& Tamanho,
                                                const std::string& Tabela);

}  // namespace talvex::replication
