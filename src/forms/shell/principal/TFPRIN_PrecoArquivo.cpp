// The price files as the main window offers them.
#include <thread>

#include "forms/precos/arquivo/PrecoArquivo.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"

namespace talvex {

replication::ContextoPrecoArquivo TFPRIN::ContextoPrecoArquivo(copiador::ContextoCopia ctx) {
    return {std::move(ctx),
            Home().dir(),
            siscnpjempresa,
            Configuracao.USALerTabPrecoTxt == "S",
            EsperasPrecoArquivo,
            ProgramasPrecoArquivo,
            [](std::chrono::milliseconds t) { std::this_thread::sleep_for(t); }};
}

void TFPRIN::ButtonLerPrecoArqClick() {
    // The import's lines reach the day's run log file, after what the day's runs wrote there.
    MemoLog.lines().clear();
    MemoLogExecucao.lines().clear();
    const std::filesystem::path arquivoLog = ArquivoLogExecucao(rtl::Now());
    NovaExecucao();
    replication::ContextoPrecoArquivo c = ContextoPrecoArquivo(ContextoDaCopia(AjustesDaCopia()));
    replication::ResultadoLeituraPreco r;
    try {
        r = replication::ButtonLerPrecoArqClick(c);
    } catch (...) {
        SalvaLogExecucao(arquivoLog, true);
        throw;
    }
    SalvaLogExecucao(arquivoLog, true);
    if (r.concluida) close();
}

}  // namespace talvex
