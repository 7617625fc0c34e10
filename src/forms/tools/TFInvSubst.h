#pragma once
// "Relação prod. InvSubst": the counted quantities of the stock-taking inventories closed in a
// period, one group per product, colour and size, from the official or the contingency database.
#include <memory>

#include "forms/tools/ContextoFerramentas.h"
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

    vcl::Label& LabelDtInicio = add<vcl::Label>("LabelDtInicio");
    vcl::Edit& EditDtInicio = add<vcl::Edit>("EditDtInicio");
    vcl::Label& LabelDtFinal = add<vcl::Label>("LabelDtFinal");
    vcl::Edit& EditDtFinal = add<vcl::Edit>("EditDtFinal");
    vcl::CheckBox& CheckBoxFC = add<vcl::CheckBox>("CheckBoxFC");
    vcl::CheckBox& CheckBoxDetalhe = add<vcl::CheckBox>("CheckBoxDetalhe");
    vcl::Button& BitBtnInicia = add<vcl::Button>("BitBtnInicia");
    vcl::Button& BitBtn5 = add<vcl::Button>("BitBtn5");

    std::unique_ptr<db::MemTable> SQLMemTableRel = NovaTabelaInvSubst();

    void BitBtnIniciaClick();
    void BitBtn5Click() { close(); }

private:
    ContextoFerramentas c_;
};

}  // namespace talvex::tools
