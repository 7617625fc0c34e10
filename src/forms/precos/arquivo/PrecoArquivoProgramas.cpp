#include "forms/precos/arquivo/PrecoArquivoProgramas.h"

#include "framework/UniUteis.h"
#include "platform/processo/Processo.h"

namespace talvex::replication {

namespace fs = std::filesystem;

fs::path PacotePreco(const ContextoPrecoArquivo& c) { return c.pastaPrograma / (Desmascara(c.cnpjEmpresa) + "_banco.7z"); }

namespace precoarquivo {

void Espera(ContextoPrecoArquivo& c, milliseconds tempo) {
    if (c.dorme && tempo.count() > 0) c.dorme(tempo);
}

void EsperaEmUso(ContextoPrecoArquivo& c, const fs::path& arquivo) {
    for (int i = 0; i < c.esperas.vezesEmUso && fs::exists(arquivo) && ArquivoEmUso(arquivo.string()); ++i)
        Espera(c, c.esperas.emUso);
}

void Remove(const fs::path& arquivo) {
    std::error_code ec;
    fs::remove(arquivo, ec);
}

void Legenda(ContextoPrecoArquivo& c, const std::string& texto) {
    c.copia.LabelInfoCad.setCaption(texto);
    c.copia.pump();
}

std::string Roda(const std::string& programa, const std::vector<std::string>& argumentos, const fs::path& pasta) {
    try {
        const processo::Saida s = processo::Executa(programa, argumentos, pasta);
        if (s.codigo == 0) return {};
        return programa + " terminou com código " + std::to_string(s.codigo) + (s.erro.empty() ? "" : ": " + s.erro);
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace precoarquivo
}  // namespace talvex::replication
