#pragma once
// The copy fixture plus what the general registers read: settings, schema flags, the tab's check
// boxes, the caption label and bar. Every step shown is recorded with its caption and the trigger option of
// the moment.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/cadastros/gerais/ReplicaCadastrosGerais.h"
#include "forms/copiador/CopiaFixture.h"

namespace talvex::replication::testing {

class GeraisFixture : public transfer::testing::CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        ajustes.NBMNCM = ajustes.AtualizaNCM = ajustes.InfoContabil = ajustes.AtualizaCadGerais = true;
        ajustes.UtilizaRegraicms = true;
        ajustes.UsaLInha = true;
        ajustes.Automatico = false;
        ajustes.ExisteRegiao = true;
        ajustes.ScriptBd = "005700";
        ajustes.forcacondicaopagamento = true;
        ajustes.forcaregracomercial = "S";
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

public:  // the gate table's cases set these
    copiador::AjustesCopia& cfg = ajustes;
    std::vector<std::string> legendas, triggers;
    bool gravaTrigger = false;
};

}  // namespace talvex::replication::testing
