#include "forms/transfer/Copiador.h"

namespace talvex::transfer {

Copiador::Copiador(ContextoCopia& c, DescricaoCopia d) : ctx(c), d_(std::move(d)) {
    grupo_.emplace(ctx.DatabaseContingencia);
    if (!d_.barra) return;
    d_.barra->show();
    d_.barra->setMin(0);
    d_.barra->setMax(0);
    d_.barra->setPosition(0);
}

Copiador::~Copiador() {
    if (!d_.barra) return;
    d_.barra->hide();
    d_.barra->setMax(0);
    d_.barra->setPosition(0);
}

ResultadoCopia Copiador::executa(const std::string& registro, const std::function<void(ResultadoCopia&)>& corpo) {
    ResultadoCopia r;
    try {
        // each pass of a copy in a group of its own
        if (!grupo_) grupo_.emplace(ctx.DatabaseContingencia);
        corpo(r);
        encerraGrupo(r);
    } catch (const FalhaRegistrada& e) {
        // The called copy has written its own line.
        r.falhou(e.what());
        r.interrompida = true;
    } catch (...) {
        falha(r, registro);
        r.interrompida = true;
    }
    return r;
}

void Copiador::encerraGrupo(ResultadoCopia& r) {
    if (!grupo_) return;
    struct Solta {
        std::optional<db::CommitGroup>& g;
        ~Solta() { g.reset(); }
    } solta{grupo_};
    try {
        grupo_->end();
    } catch (const db::TransactionLost&) {
        // The rows counted since the last commit are gone: the copy did not end well.
        r.copiados = 0;
        throw;
    }
}

void Copiador::confirma() {
    if (!grupo_) return;
    grupo_->end();
    grupo_.emplace(ctx.DatabaseContingencia);
}

void Copiador::paraCada(ResultadoCopia& r, db::Query& origem, const std::function<Desfecho()>& linha,
                        const std::function<std::string()>& registro) {
    for (; !origem.Eof(); origem.Next())
        if (!umaLinha(r, linha, registro)) return;
}

void Copiador::paraCada(ResultadoCopia& r, long long linhas, const std::function<Desfecho(long long)>& linha,
                        const std::function<std::string(long long)>& registro) {
    for (long long i = 0; i < linhas; ++i)
        if (!umaLinha(r, [&] { return linha(i); }, [&] { return registro(i); })) return;
}

bool Copiador::umaLinha(ResultadoCopia& r, const std::function<Desfecho()>& linha,
                        const std::function<std::string()>& registro) {
    {
        if (d_.barra) d_.barra->stepBy(1);
        ctx.pump();
        ++r.lidos;
        try {
            (linha() == Desfecho::Copiado ? r.copiados : r.ignorados) += 1;
        } catch (const db::TransactionLost&) {
            throw;  // the rows before it are undone too: the copy ends here
        } catch (const FalhaRegistrada& e) {
            r.falhou(e.what());
            if (d_.paraNaFalha) {
                r.interrompida = true;
                return false;
            }
        } catch (...) {
            std::string nome;
            try {
                nome = registro();
            } catch (...) {
                nome = "registro " + std::to_string(r.lidos);
            }
            falha(r, nome);
            if (d_.paraNaFalha) {
                r.interrompida = true;
                return false;
            }
        }
    }
    return true;
}

void Copiador::total(long long linhas) {
    if (d_.barra) d_.barra->setMax(static_cast<int>(linhas));
}

void Copiador::falha(ResultadoCopia& r, const std::string& registro) {
    RegistraFalha(ctx, d_.canal, d_.passo, registro, TextoDoErro(), r);
}

Lote Copiador::lote(db::Query& destino, FormaLote forma, PosicaoTrigger posicao) const {
    return Lote(destino, forma, posicao, ajustes().DesabilitarTrigger, ajustes().SisUsuarioBD);
}

TriggersDesligados Copiador::triggersDesligados() const {
    return TriggersDesligados(ctx.QueryContingencia, ajustes().SisUsuarioBD, ajustes().DesabilitarTrigger);
}

std::filesystem::path Copiador::traco(const std::string& nome) const { return ArquivoTraco(ajustes().DirSql, nome); }

}  // namespace talvex::transfer
