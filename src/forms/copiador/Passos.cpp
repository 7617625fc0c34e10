#include "forms/copiador/Passos.h"

#include "forms/copiador/Copiador.h"
#include "forms/copiador/Falha.h"
#include "platform/processo/Parada.h"

namespace talvex::copiador {

bool Executa(const Passo& p, const AjustesCopia& a) { return (!p.marcado || p.marcado(a)) && (!p.portao || p.portao(a)); }

ResultadoPassos ExecutaPassos(ContextoCopia& ctx, const std::vector<Passo>& passos, const std::string& titulo,
                              const std::string& seguintes, Painel painel, const AoTerminarPasso& aoTerminar) {
    ResultadoPassos r;
    std::string parouEm;
    bool parada = false;  // a stop asked of the process ended the run
    // What the steps learn of the destination holds for this run only.
    struct Curso {
        Lembrancas& l;
        explicit Curso(Lembrancas& x) : l(x) { l.comecaPassos(); }
        ~Curso() { l.terminaPassos(); }
        Curso(const Curso&) = delete;
        Curso& operator=(const Curso&) = delete;
    } curso{ctx.execucao->lembrancas};
    for (const Passo& p : passos) {
        if (!Executa(p, ctx.ajustes)) continue;
        if (!r.parou && processo::ParadaPedida()) {
            // Asked between two steps: this one does not start.
            r.parou = parada = true;
            r.total.falhou(TextoDaParada());
            r.total.parada = true;
            parouEm = p.nome;
        }
        if (r.parou) {
            r.naoExecutados.push_back(p.nome);
            continue;
        }
        if (!p.legenda.empty()) {
            if (painel == Painel::Cadastros) {
                ctx.LabelInfoCad.setCaption(p.legenda);
            } else {
                ctx.LabelInfo.setCaption(p.legenda);
                ctx.pump();
            }
        }
        ResultadoCopia c;
        try {
            c = p.copia(ctx);
        } catch (...) {
            // A copy reports its own failures; whatever still escapes it ends the run.
            RegistraFalha(ctx, {}, p.nome, titulo, TextoDoErro(), c);
            c.interrompida = true;
        }
        if (painel == Painel::Movimentacao) {
            ctx.ProgressBarUni.show();
        } else if (!p.legenda.empty()) {
            ctx.LabelInfoCad.setCaption("");
            ctx.ProgressBarRepCad.setPosition(0);
        }
        r.passos.emplace_back(p.nome, c);
        r.total += c;
        if (aoTerminar) aoTerminar(p.nome, c);
        if (c.parada || (c.interrompida && p.encerraNaFalha)) {
            r.parou = true;
            parada = c.parada;
            parouEm = p.nome;
        }
    }
    r.total.interrompida = r.parou;
    // A stop asked of the process is said whatever was left; its one line.
    if (r.parou && (parada || !r.naoExecutados.empty() || !seguintes.empty())) {
        std::string linha =
            titulo + ": " + (parada ? TextoDaParada() + " em " : std::string("interrompida em ")) + parouEm +
            "; não executados: ";
        for (std::size_t i = 0; i < r.naoExecutados.size(); ++i) linha += (i ? ", " : "") + r.naoExecutados[i];
        if (r.naoExecutados.empty()) linha += "nenhum passo";
        if (!seguintes.empty()) linha += "; " + seguintes;
        Loga(ctx.MemoLogExecucao, linha);
    }
    return r;
}

}  // namespace talvex::copiador
