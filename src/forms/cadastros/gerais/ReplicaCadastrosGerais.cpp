/*
 * Runs one pass of the general registers over the step list, skipping the other pass's steps. For
 * each step, Refrescamento first closes or opens a forced-refresh group, then the gate decides
 * whether Execucao runs the step or only shows its caption. Execucao adds every copy's result to
 * one ResultadoCadastrosGerais, and Refrescamento reads that shared failure count to decide
 * whether to commit or undo its group. A throw inside a step is recorded and the pass goes on; a
 * throw while opening a group is recorded and ends the loop; any other throw is recorded under
 * kRegistroGatilho.
 */
#include "forms/cadastros/gerais/ReplicaCadastrosGerais.h"

#include <optional>

#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace copiador;

namespace {

// False with no update table. The portaoU skip needs both IgnorarAtualizacaoCadGerais and
// Automatico, so a manual run still updates. AtualizaCadGerais is not looked at here.
bool rodaAtualizacao(const AjustesCopia& c, const Atualizacao& a) {
    if (a.tabela.empty()) return false;
    if (a.portaoU && c.IgnorarAtualizacaoCadGerais && c.Automatico) return false;
    if (a.regraIcmsProd && c.NaoAtualizarRegraIcmsProd) return false;
    return true;
}

// A failure outside any copy (a trigger switch, a forced delete), as one of the step.
ResultadoCopia falhaDoPasso(ContextoCopia& ctx, const std::string& legenda, const std::string& alvo) {
    // The interrupted mark makes anota return false for it, so the caller treats it like a copy
    // that did not finish.
    ResultadoCopia r;
    RegistraFalha(ctx, {}, legenda, alvo, TextoDoErro(), r);
    r.interrompida = true;
    return r;
}

class Execucao {
public:
    explicit Execucao(ContextoCopia& ctx) : ctx_(ctx) {}
    ResultadoCadastrosGerais resultado;

    // Records what a copy did; true when it ran to its end.
    bool anota(const std::string& legenda, const std::string& tabela, const ResultadoCopia& r,
               bool atualizacao = false) {
        // Kept in run order, and each result is also summed into total, whose failure count
        // Refrescamento compares.
        resultado.tabelas.push_back({legenda, tabela, r, atualizacao});
        resultado.total += r;
        return !r.interrompida;
    }

    // Any throw, from switching triggers or from the body, becomes one failure recorded under
    // kRegistroGatilho and is swallowed, so the pass goes on to its next step. The third argument
    // is true only for Gatilho::Natureza.
    void passo(const PassoCadastro& p) {
        try {
            std::optional<TriggersDoPasso> t;
            if (p.gatilho != Gatilho::Nenhum) t.emplace(ctx_, TextoAvulso::Recuado, p.gatilho == Gatilho::Natureza);
            corpo(p);
            // Reached only when the body returned normally; a throw from liga lands in the same
            // catch.
            if (t) t->liga();
        } catch (...) {
            anota(p.legenda, kRegistroGatilho, falhaDoPasso(ctx_, p.legenda, kRegistroGatilho));
        }
    }

private:
    // Order: the step's own action, then its copies in list order, then its update. The first
    // interrupted result stops the rest. For example, with copies A and B, an interrupted A skips
    // B and the update.
    void corpo(const PassoCadastro& p) {
        // Recorded with an empty table name.
        if (p.acao && !anota(p.legenda, "", p.acao(ctx_, p.legenda))) return;
        for (const Copia& cp : p.copias) {
            const ResultadoCopia r = CopiaCadastro(ctx_, cp, p.legenda);
            if (!anota(p.legenda, cp.tabela, r)) {
                if (p.caixaDeErro)
                    ctx_.Dialogos.messageBox("O seguinte erro ocorreu : " + r.primeiroErro, "Validação",
                                             vcl::MsgIcon::Information);
                return;
            }
        }
        const Atualizacao& at = p.atualizacao;
        if (!rodaAtualizacao(ctx_.ajustes, at)) return;
        if (at.propria) {
            // Like every other update, only with "Atualiza Cadastros Gerais?" ticked.
            if (ctx_.ajustes.AtualizaCadGerais) anota(p.legenda, at.tabela, at.propria(ctx_, p.legenda), true);
            return;
        }
        // A copy, because the step is const and REGIAO must be added only for this run.
        std::vector<std::string> colunas = at.colunas;
        if (at.comRegiao && ctx_.ajustes.ExisteRegiao) colunas.push_back("REGIAO");
        // Recorded with atualizacao true, so its "copiados" count rows overwritten.
        anota(p.legenda, at.tabela, AtualizaCadastro(ctx_, at.tabela, colunas, "", &ctx_.ProgressBarSec, p.legenda),
              true);
    }

    ContextoCopia& ctx_;
};

// The forced refresh in progress: the delete and the copies after it in one contingency
// transaction, committed only when every copy of the group went through.
class Refrescamento {
public:
    Refrescamento(ContextoCopia& ctx, Execucao& e) : ctx_(ctx), e_(e) {}

    // Closes the group in progress and opens `r` when its setting asks for it. A failing delete
    // is passed on: it ends the pass.
    void passaPara(Refresco r) {
        // Consecutive steps of one group share the transaction. For LigCondicao, LigCondicao,
        // Nenhum: the first opens it, the second returns here, the third closes it. A group whose
        // setting is off sets atual_ but opens nothing, so its fecha returns early.
        if (r == atual_) return;
        fecha();
        atual_ = r;
        if (r == Refresco::LigCondicao && ctx_.ajustes.forcacondicaopagamento) abre(deleteCondicao());
        if (r == Refresco::RegrasComerciais && ctx_.ajustes.forcaregracomercial == "S") abre(deleteRegras());
    }

    void fecha() {
        atual_ = Refresco::Nenhum;
        if (!transacao_) return;
        // Any failure recorded since the delete, by any copy of the group, undoes it. For example,
        // 2 failures at the open and 3 now means undo.
        const bool falhou = e_.resultado.total.falhas != falhasAntes_;
        // Closed before it is undone or kept: an error here leaves nothing open.
        struct Fecha {
            std::optional<Transacao>& t;
            ~Fecha() { t.reset(); }
        } fecha{transacao_};
        if (falhou) {
            // The delete is rolled back together with the group's copies.
            transacao_->desfaz();
            Loga(ctx_.MemoLogExecucao, "Atualização forçada desfeita (" + tabelas_ + "): a cópia falhou");
        } else {
            transacao_->confirma();
        }
    }
    const std::string& tabelas() const { return tabelas_; }

private:
    void abre(db::Query& apaga) {
        // Opened before the delete runs so that the delete belongs to it. If ExecSQL throws, the
        // exception leaves with the transaction still held, and the next fecha decides it.
        transacao_.emplace(ctx_.DatabaseContingencia);
        // Taken before the delete, so only failures of this group count.
        falhasAntes_ = e_.resultado.total.falhas;
        apaga.ExecSQL();
    }
    db::Query& deleteCondicao() {
        // Also names the group in the log and in a failed-delete record.
        tabelas_ = "tbestligcondicao";
        db::Query& q = ctx_.QueryContingencia;
        // The contingency query is shared, so it is reset before the new statement.
        q.Reset();
        q.SQL().Add("DELETE FROM  dba.tbestligcondicao");
        q.SQL().Add("WHERE EMPRESA = :EMPRESA ");
        q.ParamByName("EMPRESA").setAsString(ctx_.ajustes.SisCodEmpresaDestino);  // bound, not inlined
        return q;
    }
    db::Query& deleteRegras() {
        // tabelas_ is rebuilt from empty as a comma-separated list, e.g. "TBVENREGRACOMERCIALALM,
        // TBVENREGRACOMERCIALCPG, …".
        tabelas_.clear();
        // The company goes into the text as a literal here, unlike the bound parameter of
        // deleteCondicao.
        const std::string empresa = Literal(db::Value(ctx_.ajustes.SisCodEmpresaDestino));
        std::vector<std::string> linhas;
        // Without the salesperson steps nothing would copy the salesperson links back.
        for (const char* t : {"TBVENREGRACOMERCIALALM", "TBVENREGRACOMERCIALCPG", "TBVENREGRACOMERCIALNAT",
                              "TBVENREGRACOMERCIALTAB", "TBVENREGRACOMERCIALCOM"}) {
            if (ctx_.ajustes.IgnorarComissionado && std::string(t) == "TBVENREGRACOMERCIALCOM") continue;
            linhas.push_back(std::string("DELETE FROM  dba.") + t + " WHERE EMPRESA = " + empresa);
            tabelas_ += (tabelas_.empty() ? "" : ", ") + std::string(t);
        }
        // All the statements go on the contingency query, which abre then runs as one delete.
        PoeLiteral(ctx_.QueryContingencia, std::move(linhas));
        return ctx_.QueryContingencia;
    }

    ContextoCopia& ctx_;
    Execucao& e_;
    Refresco atual_ = Refresco::Nenhum;
    std::optional<Transacao> transacao_;
    long long falhasAntes_ = 0;
    std::string tabelas_;
};

}  // namespace

// A step without a gate is always open.
bool PortaoAberto(const AjustesCopia& a, const PassoCadastro& p) { return !p.portao || p.portao(a); }

ResultadoCadastrosGerais ReplicaCadastrosGerais(ContextoCopia& ctx, bool SemEmpresa) {
    const Passe passe = SemEmpresa ? Passe::SemEmpresa : Passe::PorEmpresa;
    Execucao e(ctx);
    // A fixed maximum, larger than either pass: the bar never reaches its end.
    ctx.ProgressBarRepCad.setPosition(0);
    ctx.ProgressBarRepCad.setMax(57);
    try {
        // The frame triggers wrap the whole pass. Their liga below is reached only without a
        // throw.
        TriggersDoPasso moldura(ctx, TextoAvulso::Moldura);
        {
            // Scoped so the last group is closed before the frame triggers are switched on.
            Refrescamento grupo(ctx, e);
            for (const PassoCadastro& p : PassosCadastrosGerais()) {
                if (p.passe != passe) continue;
                try {
                    // The group changes before the gate is checked, so a step's refresh setting
                    // takes effect whether or not its gate is open.
                    grupo.passaPara(p.refresco);
                } catch (...) {
                    e.anota(p.legenda, grupo.tabelas(), falhaDoPasso(ctx, p.legenda, grupo.tabelas()));
                    break;
                }
                const bool aberto = PortaoAberto(ctx.ajustes, p);
                // A closed gate with legendaSempre still shows the caption and moves the bar, but
                // does not run the step.
                if (!aberto && !p.legendaSempre) continue;
                ctx.LabelInfoCad.setCaption(p.legenda);
                ctx.ProgressBarRepCad.stepBy(1);
                // Lets the window repaint between steps.
                ctx.pump();
                if (aberto) e.passo(p);
            }
            // Closes the group still open after the last step, or after a break.
            grupo.fecha();
        }
        moldura.liga();
    } catch (...) {
        e.anota(kRegistroGatilho, "", falhaDoPasso(ctx, "Cadastros gerais", kRegistroGatilho));
    }
    // Success is shown only when the summed result is ok.
    ctx.LabelInfoCad.setCaption(e.resultado.ok() ? kLegendaSucesso : kLegendaFalhas);
    ctx.ProgressBarRepCad.setMax(0);
    ctx.ProgressBarRepCad.setPosition(0);
    return e.resultado;
}

}  // namespace talvex::replication
