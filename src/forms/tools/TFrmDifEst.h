#pragma once
// "Exibe Dif. Est.": the stock of every product, colour and size of the company in the contingency
// database against the official one, and the printed lines where the contingency database holds
// more.
#include <memory>

#include "forms/tools/ContextoFerramentas.h"
#include "platform/db/MemTable.h"
#include "platform/report/Relatorio.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"

namespace talvex::tools {

// Produto, Descricao, Grupo, SubGrupo, Qtd1, Qtd2, CodigoComposto, CodigoGrupo, Dif.
std::unique_ptr<db::MemTable> NovaTabelaDifEst();
report::Relatorio RelatorioDifEst();

class TFrmDifEst : public vcl::Form {
public:
    explicit TFrmDifEst(ContextoFerramentas c);
    ~TFrmDifEst() override;

    vcl::RadioGroup& RadioGroupOrdem = add<vcl::RadioGroup>("RadioGroupOrdem");
    vcl::GroupBox& GroupBoxGrupo = add<vcl::GroupBox>("GroupBoxGrupo");
    vcl::Edit& EditGrupoEspecifico = GroupBoxGrupo.add<vcl::Edit>("EditGrupoEspecifico");
    vcl::CheckBox& CheckBoxSomentePositivo = add<vcl::CheckBox>("CheckBoxSomentePositivo");
    vcl::Label& LabelInfo = add<vcl::Label>("LabelInfo");
    vcl::ProgressBar& ProgressBarInfo = add<vcl::ProgressBar>("ProgressBarInfo");
    vcl::Button& BitBtnProcessar = add<vcl::Button>("BitBtnProcessar");
    vcl::Button& BitBtnInicia = add<vcl::Button>("BitBtnInicia");
    vcl::Button& BitBtn5 = add<vcl::Button>("BitBtn5");

    // The comparison; it lives as long as the dialog, and "&Ver" before "&Calcular" finds it empty.
    std::unique_ptr<db::MemTable> SQLMemTableRel = NovaTabelaDifEst();

    void BitBtnProcessarClick();
    void BitBtnIniciaClick();
    void BitBtn5Click() { close(); }
    void EditGrupoEspecificoExit();

private:
    ContextoFerramentas c_;
};

}  // namespace talvex::tools
