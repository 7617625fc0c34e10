#pragma once
// What the stock copies share: the frame of a step (caption, bar, count, selection, standalone
// trigger switch, end caption), the literals of their statements and the batches of a stock place
// and of a grid row with its colour.
#include <functional>
#include <string>
#include <vector>

#include "forms/replication/ContextoEstoque.h"
#include "forms/transfer/Copiador.h"

namespace talvex::replication::estoque {

struct Passo {
    const char* nome;      // the run log's step, and the caption while counting
    const char* contador;  // "Alm: " ... " de " ...
    vcl::Label& legenda;
    vcl::ProgressBar& barra;
    // Appends the condition after "WHERE EMPRESA = :EMPRESA" (count or selection) and sets its
    // parameters but EMPRESA.
    std::function<void(db::Query&, bool contagem)> selecao;
    std::vector<std::string> chave;  // the destination key besides EMPRESA
    const char* tabela;
};

// Counts, selects and walks the rows; `linha` writes one (a failure it reports goes on the result). The caption ends on success or failure.
transfer::ResultadoCopia Percorre(ContextoEstoque& c, const Passo& p,
                                  const std::function<transfer::Desfecho(transfer::Copiador&, transfer::ResultadoCopia&, db::Query&)>& linha);

// The key of the current row as the destination sees it.
transfer::Chave ChaveDestino(ContextoEstoque& c, db::Query& o, const std::vector<std::string>& colunas);

// Text through Quotedstr2, numbers with a point (null 0), codes and colour and size quoted.
std::string Texto(db::Query& o, const char* campo);
std::string Numero(db::Query& o, const char* campo);
std::string Codigo(db::Query& o, const char* campo);

// "BEGIN   SET OPTION u.FIRE_TRIGGERS = 'OFF' END " when the run switches triggers.
void Gatilho(std::vector<std::string>& l, const transfer::AjustesCopia& a, bool ligado, const char* antes = "BEGIN   ");

// The insert of a stock place; PERMITE_ESTOQUE_NEGATIVO "S" with AtualizarPEN.
std::vector<std::string> InsercaoAlmox(ContextoEstoque& c, db::Query& o);

// Saves the batch to Sqls/<traco> and runs it on the contingency database, whole or not at all.
void Executa(ContextoEstoque& c, std::vector<std::string> linhas, const char* traco);

}  // namespace talvex::replication::estoque
