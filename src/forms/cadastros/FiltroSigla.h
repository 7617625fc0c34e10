#pragma once
// The description-prefix filter: products marked by a prefix at the start of their description are
// left out of a selection (mode "1") or are the only ones taken (mode "2"). Each member appends the
// condition for the table its selection reads and sets :TAMANHO and :SIGLA, which the caller
// inlines with its own parameters.
#include <optional>
#include <string>

#include "forms/copiador/Ajustes.h"
#include "platform/db/Query.h"

namespace talvex::transfer {

// The filter is read from the run's settings: UsaSiglaProdutoRep, SiglaProdutoREP, QtdSiglaProdutoRep.
using AjustesSigla = copiador::AjustesCopia;

void AdicionaSiglaProdutoRep(db::Query& Query, const AjustesSigla& a);   // TBESTPRODUTO
void AdicionaSiglaPrecoRep(db::Query& Query, const AjustesSigla& a);     // TBESTITENSTABELAPRECO
void AdicionaSiglaEntradaRep(db::Query& Query, const AjustesSigla& a);   // TBESTENTRADA
void AdicionaSiglaForProdRep(db::Query& Query, const AjustesSigla& a);   // TBESTFOR_PROD
void AdicionaSiglaAlmoxRep(db::Query& Query, const AjustesSigla& a);     // TBESTPRODUTO_ALMOX
void AdicionaSiglaGradeRep(db::Query& Query, const AjustesSigla& a);     // TBESTGRADE

// The run-log line for a filter that can never work as meant: a compared length other than the
// prefix's makes mode "2" select nothing and mode "1" everything.
std::optional<std::string> AvisoSigla(const AjustesSigla& a);

}  // namespace talvex::transfer
