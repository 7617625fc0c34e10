#pragma once
// The copy fixture plus what the general registers read: settings, schema flags, the tab's check
// boxes, the caption label and bar. Every step shown is recorded with its caption and the trigger option of
// the moment.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/replication/ReplicaCadastrosGerais.h"
#include "forms/transfer/CopiaFixture.h"

namespace talvex::replication::testing {

class GeraisFixture : public transfer::testing::CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        CheckBoxNBMNCM.setChecked(true);
        CheckBoxAtualizaNCM.setChecked(true);
        CheckBoxInfoContabil.setChecked(true);
        CheckBoxAtualizaCadGerais.setChecked(true);
        cfg.UtilizaRegraicms = true;
        cfg.UsaLInha = true;
        cfg.TipoProcessamento = "OF";
        cfg.ExisteRegiao = true;
        cfg.ScriptBd = "005700";
        cfg.forcacondicaopagamento = true;
        cfg.forcaregracomercial = "S";
        // Each step advances the bar once, right after its caption (which a repeated caption
        // does not change).
        ProgressBarRepCad.subscribe([this](vcl::Component&, vcl::Property p) {
            if (p != vcl::Property::Position || ProgressBarRepCad.position() == 0) return;
            legendas.push_back(LabelInfoCad.caption());
            if (gravaTrigger) triggers.push_back(fireTriggers());
        });
    }
    // Captions of the steps, in order.
    const std::vector<std::string>& passos() const { return legendas; }
    bool mostrou(const std::string& legenda) const {
        for (const auto& l : legendas)
            if (l == legenda) return true;
        return false;
    }
    long long conta(db::Database& d, const std::string& tabela) { return std::stoll(one(d, "SELECT COUNT(*) FROM DBA." + tabela)); }

public:  // the gate table's cases set these
    AjustesCadastrosGerais cfg;
    bool& UsaLInha = cfg.UsaLInha;
    std::string& TipoProcessamento = cfg.TipoProcessamento;
    bool& ExisteRegiao = cfg.ExisteRegiao;
    std::string& ScriptBd = cfg.ScriptBd;
    vcl::CheckBox CheckBoxNBMNCM, CheckBoxAtualizaNCM, CheckBoxInfoContabil;
    vcl::Label LabelInfoCad;
    vcl::ProgressBar ProgressBarRepCad;
    std::vector<std::string> legendas, triggers;
    bool gravaTrigger = false;
    // A run's context, made from the fixture's settings as they are now.
    ContextoCadastrosGerais& gerais() {
        g_.reset();
        g_.emplace(ContextoCadastrosGerais{ctx, cfg, CheckBoxNBMNCM, CheckBoxAtualizaNCM, CheckBoxInfoContabil,
                                           LabelInfoCad, ProgressBarRepCad});
        return *g_;
    }

private:
    std::optional<ContextoCadastrosGerais> g_;
};

}  // namespace talvex::replication::testing
