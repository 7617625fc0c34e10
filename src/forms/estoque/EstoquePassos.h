#pragma once
// What the stock copies share: the description of a step (its caption, bar and row captions, the
// triggers off around it, the first failure ends it), its selection, the literals of their
// statements and the batch of a stock place.
#include <functional>
#include <string>
#include <vector>

#include "forms/copiador/Copiador.h"

namespace talvex::replication::estoque {

// `nome` names the step in the run log and is its caption while it counts; each row's caption is
// `contador` n de m.
copiador::Descricao Passo(const char* nome, const char* contador, vcl::Label& legenda, vcl::ProgressBar& barra);

// "SELECT count(*) FROM dba.<tabela> " (or "SELECT * ...") and the condition `condicao` appends
// after "WHERE EMPRESA = :EMPRESA" (setting its parameters but EMPRESA), inlined.
copiador::Selecao Selecao(const copiador::ContextoCopia& ctx, const char* tabela,
                          std::function<void(db::Query&, bool contagem)> condicao);

// The key of the current row as the destination sees it.
copiador::Chave ChaveDestino(const copiador::AjustesCopia& a, db::Query& o, const std::vector<std::string>& colunas);

// Text through Quotedstr2, numbers with a point (null 0), codes and colour and size quoted.
std::string Texto(db::Query& o, const char* campo);
std::string Numero(db::Query& o, const char* campo);
std::string Codigo(db::Query& o, const char* campo);

// The insert of a stock place; PERMITE_ESTOQUE_NEGATIVO "S" with AtualizarPEN.
void InsercaoAlmox(copiador::Lote& l, const copiador::AjustesCopia& a, db::Query& o);

}  // namespace talvex::replication::estoque
