#pragma once
// "Visualizar documentos vencidos": the open instalments of a period (receivable or payable),
// marked for write-off, each with the date to write it off on. "&Baixar" goes on with the marked
// ones, "&Sair" gives up.
#include "platform/db/DataSet.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/DataGrid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"

namespace talvex::tools {

class TFerDocVencidos : public vcl::Form {
public:
    TFerDocVencidos(db::DataSet& DataSourceDocVencido, vcl::Dialogs& dialogos);

    vcl::GroupBox& GroupBox1 = add<vcl::GroupBox>("GroupBox1");
    vcl::DBGrid& cxGridDoc = GroupBox1.add<vcl::DBGrid>("cxGridDoc");
    vcl::Button& BitBtnInicia = add<vcl::Button>("BitBtnInicia");
    vcl::Button& BitBtn5 = add<vcl::Button>("BitBtn5");
    vcl::PopupMenu& PopupMenu1 = make<vcl::PopupMenu>("PopupMenu1");
    vcl::MenuItem& Marcartodos1 = PopupMenu1.add("Marcartodos1", "Marcar todos");
    vcl::MenuItem& Desmarcartodos1 = PopupMenu1.add("Desmarcartodos1", "Desmarcar todos");

    // True only when "&Baixar" closed the dialog.
    bool Continuar = false;

    void FormCreate() { Continuar = false; }
    // Refused, with the dialog left open, while a marked row has no date to write it off on.
    void BitBtnIniciaClick();
    void BitBtn5Click() { close(); }
    void Marcartodos1Click() { marca("S"); }
    // The payable write-off's list: its party is the supplier.
    void ParaFornecedores();
    void Desmarcartodos1Click() { marca("N"); }

private:
    void marca(const char* sel);
    db::DataSet& dados_;
    vcl::Dialogs& dialogos_;
};

}  // namespace talvex::tools
