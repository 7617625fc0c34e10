#pragma once
// A run as a table of steps: each step has a name, the boxes that ask for it, a gate and its copy.
// The steps run in the table's order; a step whose copy stopped before its last record ends the
// run, and one run-log line then names the steps that did not run.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::copiador {

using Condicao = std::function<bool(const AjustesCopia&)>;

struct Passo {
    std::string nome;          // names the step in the run log
    Condicao marcado;          // the boxes that ask for it; none: always
    Condicao portao;           // what else it needs to run; none: nothing
    std::function<ResultadoCopia(ContextoCopia&)> copia;
    std::string legenda;       // the run's caption while the step runs (see Painel); empty: none
    bool encerraNaFalha = true;  // a copy that stopped before its last record ends the run
};

struct ResultadoPassos {
    std::vector<std::pair<std::string, ResultadoCopia>> passos;  // the steps that ran, in order
    ResultadoCopia total;
    bool parou = false;  // a step stopped: the ones after it did not run
    std::vector<std::string> naoExecutados;
};

// Where a run shows its steps: the tab "Cadastros" puts a step's caption into LabelInfoCad and empties
// it after the step (its bar at 0); the tab "Movimentação:" puts it into LabelInfo, lets the window
// breathe, and shows ProgressBarUni after the step, the caption left as it is.
enum class Painel { Cadastros, Movimentacao };

// Whether the step asks to run with these settings.
bool Executa(const Passo& p, const AjustesCopia& a);

// Runs the steps in order. When a step stops, the line "<titulo>: interrompida em <passo>; não
// executados: <steps>[; <seguintes>]" goes to the run log (no line when nothing was left).
// `seguintes` names what the caller will not run either (the later companies). A stop asked of the
// process (processo/Parada) ends the run in the step it finds under way, or before the next one, with
// the line "<titulo>: Execução interrompida (<sinal>) em <passo>; não executados: ..." whatever is
// left. `aoTerminar` hears each step that ran as it ends.
using AoTerminarPasso = std::function<void(const std::string& passo, const ResultadoCopia&)>;
ResultadoPassos ExecutaPassos(ContextoCopia& ctx, const std::vector<Passo>& passos, const std::string& titulo,
                              const std::string& seguintes = {}, Painel painel = Painel::Cadastros,
                              const AoTerminarPasso& aoTerminar = {});

}  // namespace talvex::copiador
