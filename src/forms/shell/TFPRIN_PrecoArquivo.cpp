// The price files as the main window offers them.
#include <thread>

#include "forms/replication/PrecoArquivo.h"
#include "forms/shell/TFPRIN.h"
#include "framework/UniUteis.h"

namespace talvex {

replication::ContextoPrecoArquivo TFPRIN::ContextoPrecoArquivo(copiador::ContextoCopia ctx) {
    return {std::move(ctx),
            Home().dir(),
            siscnpjempresa,
            Configuracao.USALerTabPrecoTxt == "S",
            LabelInfoCad,
            ProgressBarRepCad,
            EsperasPrecoArquivo,
            ProgramasPrecoArquivo,
            [](std::chrono::milliseconds t) { std::this_thread::sleep_for(t); }};
}

void TFPRIN::ButtonLerPrecoArqClick() {
    NovaExecucao();
    replication::ContextoPrecoArquivo c = ContextoPrecoArquivo(ContextoDaCopia(AjustesDaCopia()));
    if (replication::ButtonLerPrecoArqClick(c).concluida) close();
}

}  // namespace talvex
