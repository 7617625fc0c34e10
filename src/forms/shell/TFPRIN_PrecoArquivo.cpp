// The price files as the main window offers them.
#include <thread>

#include "forms/replication/PrecoArquivo.h"
#include "forms/shell/TFPRIN.h"
#include "framework/UniUteis.h"

namespace talvex {

replication::ContextoPrecoArquivo TFPRIN::ContextoPrecoArquivo() {
    return {ContextoCopia(),
            Home().dir(),
            siscnpjempresa,
            Configuracao.USALerTabPrecoTxt == "S",
            LabelInfoCad,
            ProgressBarRepCad,
            EsperasPrecoArquivo,
            ProgramasPrecoArquivo,
            [](std::chrono::milliseconds t) { std::this_thread::sleep_for(t); }};
}

transfer::ResultadoCopia TFPRIN::ReplicaPrecosArquivo() {
    replication::ContextoPrecoArquivo c = ContextoPrecoArquivo();
    return replication::ReplicaPrecosArquivo(c);
}

void TFPRIN::ButtonLerPrecoArqClick() {
    replication::ContextoPrecoArquivo c = ContextoPrecoArquivo();
    if (replication::ButtonLerPrecoArqClick(c).concluida) close();
}

}  // namespace talvex
