#include "forms/replication/ReplicaCadastrosGerais.h"

#include "forms/transfer/Falha.h"
#include "forms/transfer/Lote.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace transfer;

namespace {

bool rodaAtualizacao(const ContextoCadastrosGerais& c, const Atualizacao& a) {
    if (a.tabela.empty()) return false;
    if (a.portaoU && c.ajustes.IgnorarAtualizacaoCadGerais && c.ajustes.TipoProcessamento == "OA") return false;
    if (a.regraIcmsProd && c.ajustes.NaoAtualizarRegraIcmsProd) return false;
    return true;
}

// A failure outside any copy (a trigger switch, a forced delete), as one of the step.
ResultadoCopia falhaDoPasso(ContextoCopia& ctx, const std::string& legenda, const std::string& alvo) {
    ResultadoCopia r;
    RegistraFalha(ctx, {}, legenda, alvo, TextoDoErro(), r);
    r.interrompida = true;
    return r;
}

class Execucao {
public:
    explicit Execucao(ContextoCadastrosGerais& c) : c_(c), ctx_(c.copia) {}
    ResultadoCadastrosGerais resultado;

    // Records what a copy did; true when it ran to its end.
    bool anota(const std::string& legenda, const std::string& tabela, const ResultadoCopia& r,
               bool atualizacao = false) {
        resultado.tabelas.push_back({legenda, tabela, r, atualizacao});
        resultado.total += r;
        return !r.interrompida;
    }

    void passo(const PassoCadastro& p) {
        const AjustesCopia& a = ctx_.ajustes;
        try {
            TriggersDesligados t(ctx_.QueryContingencia, a.SisUsuarioBD,
                                 p.gatilho != Gatilho::Nenhum && a.DesabilitarTrigger, TextoAvulso::Recuado,
                                 p.gatilho == Gatilho::Natureza);
            corpo(p);
            t.liga();
        } catch (...) {
            anota(p.legenda, "FIRE_TRIGGERS", falhaDoPasso(ctx_, p.legenda, "FIRE_TRIGGERS"));
        }
    }

private:
    void corpo(const PassoCadastro& p) {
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
        if (!rodaAtualizacao(c_, at)) return;
        if (at.propria) {
            // Like every other update, only with "Atualiza Cadastros Gerais?" ticked.
            if (ctx_.CheckBoxAtualizaCadGerais.checked()) anota(p.legenda, at.tabela, at.propria(ctx_, p.legenda), true);
            return;
        }
        std::vector<std::string> colunas = at.colunas;
        if (at.comRegiao && c_.ajustes.ExisteRegiao) colunas.push_back("REGIAO");
        anota(p.legenda, at.tabela, AtualizaCadastro(ctx_, at.tabela, colunas, "", &ctx_.ProgressBarSec, p.legenda),
              true);
    }

    ContextoCadastrosGerais& c_;
    ContextoCopia& ctx_;
};

// The forced refresh in progress: the delete and the copies after it in one contingency
// transaction, committed only when every copy of the group went through.
class Refrescamento {
public:
    Refrescamento(ContextoCadastrosGerais& c, Execucao& e) : c_(c), e_(e) {}
    ~Refrescamento() {
        if (!aberto_) return;
        try {
            c_.copia.DatabaseContingencia.Rollback();
        } catch (...) {
        }
    }

    // Closes the group in progress and opens `r` when its setting asks for it. A failing delete
    // is passed on: it ends the pass.
    void passaPara(Refresco r) {
        if (r == atual_) return;
        fecha();
        atual_ = r;
        if (r == Refresco::LigCondicao && c_.ajustes.forcacondicaopagamento) abre(deleteCondicao());
        if (r == Refresco::RegrasComerciais && c_.ajustes.forcaregracomercial == "S") abre(deleteRegras());
    }

    void fecha() {
        atual_ = Refresco::Nenhum;
        if (!aberto_) return;
        aberto_ = false;
        ContextoCopia& ctx = c_.copia;
        if (e_.resultado.total.falhas != falhasAntes_) {
            ctx.DatabaseContingencia.Rollback();
            Loga(ctx.MemoLogExecucao, "Atualização forçada desfeita (" + tabelas_ + "): a cópia falhou");
        } else {
            ctx.DatabaseContingencia.Commit();
        }
    }
    const std::string& tabelas() const { return tabelas_; }

private:
    void abre(db::Query& apaga) {
        c_.copia.DatabaseContingencia.StartTransaction();
        aberto_ = true;
        falhasAntes_ = e_.resultado.total.falhas;
        apaga.ExecSQL();
    }
    db::Query& deleteCondicao() {
        tabelas_ = "tbestligcondicao";
        db::Query& q = c_.copia.QueryContingencia;
        q.Reset();
        q.SQL().Add("DELETE FROM  dba.tbestligcondicao");
        q.SQL().Add("WHERE EMPRESA = :EMPRESA ");
        q.ParamByName("EMPRESA").setAsString(c_.copia.ajustes.SisCodEmpresaDestino);  // bound, not inlined
        return q;
    }
    db::Query& deleteRegras() {
        tabelas_.clear();
        const std::string empresa = Literal(db::Value(c_.copia.ajustes.SisCodEmpresaDestino));
        std::vector<std::string> linhas;
        // Without the salesperson steps nothing would copy the salesperson links back.
        for (const char* t : {"TBVENREGRACOMERCIALALM", "TBVENREGRACOMERCIALCPG", "TBVENREGRACOMERCIALNAT",
                              "TBVENREGRACOMERCIALTAB", "TBVENREGRACOMERCIALCOM"}) {
            if (c_.ajustes.IgnorarComissionado && std::string(t) == "TBVENREGRACOMERCIALCOM") continue;
            linhas.push_back(std::string("DELETE FROM  dba.") + t + " WHERE EMPRESA = " + empresa);
            tabelas_ += (tabelas_.empty() ? "" : ", ") + std::string(t);
        }
        PoeLiteral(c_.copia.QueryContingencia, std::move(linhas));
        return c_.copia.QueryContingencia;
    }

    ContextoCadastrosGerais& c_;
    Execucao& e_;
    Refresco atual_ = Refresco::Nenhum;
    bool aberto_ = false;
    long long falhasAntes_ = 0;
    std::string tabelas_;
};

}  // namespace

bool PortaoAberto(const ContextoCadastrosGerais& c, const PassoCadastro& p) { return !p.portao || p.portao(c); }

ResultadoCadastrosGerais ReplicaCadastrosGerais(ContextoCadastrosGerais& c, bool SemEmpresa) {
    ContextoCopia& ctx = c.copia;
    const AjustesCopia& a = ctx.ajustes;
    const Passe passe = SemEmpresa ? Passe::SemEmpresa : Passe::PorEmpresa;
    Execucao e(c);
    // A fixed maximum, larger than either pass: the bar never reaches its end.
    c.ProgressBarRepCad.setPosition(0);
    c.ProgressBarRepCad.setMax(57);
    try {
        TriggersDesligados moldura(ctx.QueryContingencia, a.SisUsuarioBD, a.DesabilitarTrigger, TextoAvulso::Moldura);
        {
            Refrescamento grupo(c, e);
            for (const PassoCadastro& p : PassosCadastrosGerais()) {
                if (p.passe != passe) continue;
                try {
                    grupo.passaPara(p.refresco);
                } catch (...) {
                    e.anota(p.legenda, grupo.tabelas(), falhaDoPasso(ctx, p.legenda, grupo.tabelas()));
                    break;
                }
                const bool aberto = PortaoAberto(c, p);
                if (!aberto && !p.legendaSempre) continue;
                c.LabelInfoCad.setCaption(p.legenda);
                c.ProgressBarRepCad.stepBy(1);
                ctx.pump();
                if (aberto) e.passo(p);
            }
            grupo.fecha();
        }
        moldura.liga();
    } catch (...) {
        e.anota("FIRE_TRIGGERS", "", falhaDoPasso(ctx, "Cadastros gerais", "FIRE_TRIGGERS"));
    }
    c.LabelInfoCad.setCaption(e.resultado.ok() ? kLegendaSucesso : kLegendaFalhas);
    c.ProgressBarRepCad.setMax(0);
    c.ProgressBarRepCad.setPosition(0);
    return e.resultado;
}

}  // namespace talvex::replication
