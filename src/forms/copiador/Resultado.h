#pragma once
// What a copy did: rows read, copied, skipped (already there), failed, and the database's own text
// of the first failure. Runs decide from it, never from the run log.
#include <string>

namespace talvex::copiador {

struct ResultadoCopia {
    long long lidos = 0;
    long long copiados = 0;
    long long ignorados = 0;
    long long falhas = 0;
    std::string primeiroErro;
    bool interrompida = false;  // ended before its last row (the rest was not read)
    // A stop asked of the process ended it between two rows: counted as a failure (never a success,
    // its transaction undone), with no line of its own; the run says it once.
    bool parada = false;

    bool ok() const { return falhas == 0; }
    void falhou(const std::string& erro) {
        if (falhas++ == 0) primeiroErro = erro;
    }
    ResultadoCopia& operator+=(const ResultadoCopia& o) {
        lidos += o.lidos;
        copiados += o.copiados;
        ignorados += o.ignorados;
        if (o.falhas > 0 && falhas == 0) primeiroErro = o.primeiroErro;
        falhas += o.falhas;
        interrompida = interrompida || o.interrompida;
        parada = parada || o.parada;
        return *this;
    }
    // "copiados 3, ignorados 1, falhas 0" for the run's own report.
    std::string resumo() const {
        return "lidos " + std::to_string(lidos) + ", copiados " + std::to_string(copiados) + ", ignorados " +
               std::to_string(ignorados) + ", falhas " + std::to_string(falhas);
    }
};

}  // namespace talvex::copiador
