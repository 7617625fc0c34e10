#pragma once
// "Exibe Dif. Est.": the stock of every product, colour and size of the company in the contingency
// database against the official one, and the printed lines where the contingency database holds
// more.
#include <memory>

#include "forms/comum/ContextoFerramentas.h"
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

    vcl::RadioGroup& RadioGroupOrdem = Poe<vcl::RadioGroup>(*this, "RadioGroupOrdem", "Ordenar por:", {8, 8, 160, 84});
    vcl::GroupBox& GroupBoxGrupo = Poe<vcl::GroupBox>(*this, "GroupBoxGrupo", "Grupo Especifico:", {176, 8, 176, 48});
    vcl::Edit& EditGrupoEspecifico = Poe<vcl::Edit>(GroupBoxGrupo, "EditGrupoEspecifico", "", {8, 18, 60, 21});
    vcl::CheckBox& CheckBoxSomentePositivo =
        Poe<vcl::CheckBox>(*this, "CheckBoxSomentePositivo", "Somente valores positivos?", {176, 66, 176, 17});
    vcl::Label& LabelInfo = Poe<vcl::Label>(*this, "LabelInfo", "Aguardando...", {8, 100, 344, 13});
    vcl::ProgressBar& ProgressBarInfo = Poe<vcl::ProgressBar>(*this, "ProgressBarInfo", "", {8, 118, 344, 16});
    vcl::Button& BitBtnProcessar = Poe<vcl::Button>(*this, "BitBtnProcessar", "&Calcular", {84, 160, 84, 28});
    vcl::Button& BitBtnInicia = Poe<vcl::Button>(*this, "BitBtnInicia", "&Ver", {176, 160, 84, 28});
    vcl::Button& BitBtn5 = Poe<vcl::Button>(*this, "BitBtn5", "&Sair", {268, 160, 84, 28});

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
