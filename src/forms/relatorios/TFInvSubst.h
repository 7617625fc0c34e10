#pragma once
// "Relação prod. InvSubst": the counted quantities of the stock-taking inventories closed in a
// period, one group per product, colour and size, from the official or the contingency database.
#include <memory>

#include "forms/comum/ContextoFerramentas.h"
#include "platform/db/MemTable.h"
#include "platform/report/Relatorio.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"

namespace talvex::tools {

// Id, Usuario, Data, Produto, Descricao, QTD_CONTADA, DIF, CodigoComposto.
std::unique_ptr<db::MemTable> NovaTabelaInvSubst();
report::Relatorio RelatorioInvSubst(bool detalhe);

class TFInvSubst : public vcl::Form {
public:
    explicit TFInvSubst(ContextoFerramentas c);

    vcl::Label& LabelDtInicio = Poe<vcl::Label>(*this, "LabelDtInicio", "Data Início:", {8, 8, 80, 13});
    vcl::Edit& EditDtInicio = Poe<vcl::Edit>(*this, "EditDtInicio", "", {8, 24, 84, 21});
    vcl::Label& LabelDtFinal = Poe<vcl::Label>(*this, "LabelDtFinal", "Data Final:", {100, 8, 80, 13});
    vcl::Edit& EditDtFinal = Poe<vcl::Edit>(*this, "EditDtFinal", "", {100, 24, 84, 21});
    vcl::CheckBox& CheckBoxFC = Poe<vcl::CheckBox>(*this, "CheckBoxFC", "Dados do FC", {192, 26, 100, 17});
    vcl::CheckBox& CheckBoxDetalhe =
        Poe<vcl::CheckBox>(*this, "CheckBoxDetalhe", "Mostrar resumo dos inv. realizados", {8, 56, 284, 17});
    vcl::Button& BitBtnInicia = Poe<vcl::Button>(*this, "BitBtnInicia", "&Ver", {116, 112, 84, 28});
    vcl::Button& BitBtn5 = Poe<vcl::Button>(*this, "BitBtn5", "&Sair", {208, 112, 84, 28});

    std::unique_ptr<db::MemTable> SQLMemTableRel = NovaTabelaInvSubst();

    void BitBtnIniciaClick();
    void BitBtn5Click() { close(); }

private:
    ContextoFerramentas c_;
};

}  // namespace talvex::tools
