#pragma once
// The copier base: what every copy shares around its own statements. The bar and the window's
// breath between rows, the count of what was read, copied, skipped and failed, one run-log line
// (and the channel's box) per failure, and the batch with the run's trigger setting. A copier
// states its tables, keys, selections and statements; the rest comes from here.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "forms/transfer/ContextoCopia.h"
#include "forms/transfer/Falha.h"
#include "forms/transfer/Lote.h"
#include "forms/transfer/Resultado.h"

namespace talvex::transfer {

struct DescricaoCopia {
    std::string passo;                  // names the copy in the run log
    Falha canal;                        // the run-log line alone unless the copier shows a box
    bool paraNaFalha = false;           // the first failing row ends the copy
    vcl::ProgressBar* barra = nullptr;  // shown from zero during the copy, hidden at its end
};

// Thrown by a row whose failure a copy it called has reported already: counted, not logged again.
struct FalhaRegistrada : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What became of one row.
enum class Desfecho { Copiado, Ignorado };

class Copiador {
public:
    Copiador(ContextoCopia& ctx, DescricaoCopia d);
    ~Copiador();
    Copiador(const Copiador&) = delete;
    Copiador& operator=(const Copiador&) = delete;

    ContextoCopia& ctx;
    const AjustesCopia& ajustes() const { return ctx.ajustes; }

    // The whole copy: an error that escapes `corpo` (catalogue, count, source query) is one
    // failure of `registro`; a FalhaRegistrada is counted without a line of its own.
    ResultadoCopia executa(const std::string& registro, const std::function<void(ResultadoCopia&)>& corpo);
    // Every row of the open `origem`: the bar advances and the window breathes, then `linha`
    // runs. A failing row is reported as the record `registro` names (asked while the failing
    // row is current) and the next row goes on, unless the copy stops at its first failure.
    void paraCada(ResultadoCopia& r, db::Query& origem, const std::function<Desfecho()>& linha,
                  const std::function<std::string()>& registro);
    // The same over a source that is no query (a file): rows 0 to linhas - 1, `linha` and
    // `registro` given the row's number.
    void paraCada(ResultadoCopia& r, long long linhas, const std::function<Desfecho(long long)>& linha,
                  const std::function<std::string(long long)>& registro);
    // The bar's maximum.
    void total(long long linhas);
    // Reports the exception being handled as a failure of `registro`.
    void falha(ResultadoCopia& r, const std::string& registro);

    // A batch on `destino` with the run's trigger setting.
    Lote lote(db::Query& destino, FormaLote forma, PosicaoTrigger posicao) const;
    // The standalone switch around the whole copy.
    TriggersDesligados triggersDesligados() const;
    // Sqls/<nome>.
    std::filesystem::path traco(const std::string& nome) const;
    // Commits the rows written so far: before anything outside the database records progress.
    void confirma();

private:
    DescricaoCopia d_;
    // The copy's texts share transactions on the contingency database (where the engine offers
    // it), committed every 1000 texts or 100 ms and on every way out.
    std::optional<db::CommitGroup> grupo_;
    void encerraGrupo(ResultadoCopia& r);
    // One row; false when the copy stops here.
    bool umaLinha(ResultadoCopia& r, const std::function<Desfecho()>& linha,
                  const std::function<std::string()>& registro);
};

}  // namespace talvex::transfer
