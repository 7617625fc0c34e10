#pragma once
// The changed-records fixture plus what the stock-entry copy reads: its settings, the official
// and contingency queries of the supplier-product links, the period edits, the movement tab's bar
// and the memo of its lines.
#include <optional>

#include "forms/replication/AlteradosFixture.h"
#include "forms/transfer/Entrada.h"

namespace talvex::transfer::testing {

class EntradaFixture : public replication::testing::AlteradosFixture {
protected:
    void SetUp() override {
        AlteradosFixture::SetUp();
        QueryForProd.DatabaseName = "OFICIAL";
        QueryForProdCont.DatabaseName = "CONTINGENCIA";
    }
    // A run over the period of the edits, with the fixture's settings as they are now.
    ResultadoCopia copia(bool cancelado) {
        c_.reset();
        c_.emplace(ContextoEntrada{{contexto(), {.SisEmpresa = "001"}, QueryForProd, QueryForProdCont, CheckBoxAtualizaForProd},
                                   ajustes, EditInicio, EditFim, ProgressBarUni, MemoLog});
        return VerificaEntrada(*c_, "001", false, true, cancelado);
    }

    AjustesEntrada ajustes;
    db::Query QueryForProd{"QueryForProd"}, QueryForProdCont{"QueryForProdCont"};
    vcl::CheckBox CheckBoxAtualizaForProd;
    vcl::Edit EditInicio, EditFim;
    vcl::ProgressBar ProgressBarUni;
    vcl::Memo MemoLog;

private:
    std::optional<ContextoEntrada> c_;
};

}  // namespace talvex::transfer::testing
