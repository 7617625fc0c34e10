/*
 * Builds the due-documents dialog over a dataset the caller owns. It has a grid whose only
 * editable columns are Sel and Data a Baixar, footers summing Valor and counting rows, a popup to
 * mark or unmark every row, and two buttons. FormCreate resets Continuar, and only a Baixar click
 * that passes the date check sets it before closing. The caller reads Continuar after the dialog
 * closes to know whether to go on.
 */
#include "forms/financeiro/baixas/TFerDocVencidos.h"

namespace talvex::tools {

// Holds references only, so the dataset and the dialogs object must outlive the form. The handlers
// are wired before doCreate, so onCreate reaches FormCreate.
TFerDocVencidos::TFerDocVencidos(db::DataSet& DataSourceDocVencido, vcl::Dialogs& dialogos)
    : dados_(DataSourceDocVencido), dialogos_(dialogos) {
    setName("FerDocVencidos");
    setCaption("Visualizar documentos vencidos");
    setBorderStyle(vcl::BorderStyle::Single);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(772);
    setClientHeight(473);
    GroupBox1.setCaption("Relação de Documentos");
    GroupBox1.setBounds(8, 4, 756, 420);
    cxGridDoc.setBounds(8, 18, 740, 394);
    using K = vcl::GridColumnKind;
    cxGridDoc.addColumn({.field = "Sel", .caption = "Sel", .width = 28, .kind = K::Check, .editable = true});
    cxGridDoc.addColumn({.field = "Cliente", .caption = "Cliente", .width = 58});
    cxGridDoc.addColumn({.field = "Serie", .caption = "Serie", .width = 40});
    cxGridDoc.addColumn({.field = "Nr_Documento", .caption = "N.º Doc", .width = 86});
    cxGridDoc.addColumn({.field = "Parcela", .caption = "Par", .width = 32});
    cxGridDoc.addColumn({.field = "NomeCliente", .caption = "Nome do Cliente", .width = 214});
    cxGridDoc.addColumn({.field = "Vencimento", .caption = "Vencimento", .width = 76, .kind = K::Date});
    // Shows negative amounts in parentheses, with thousands separators and two decimals.
    cxGridDoc.addColumn(
        {.field = "Valor", .caption = "Valor", .width = 86, .alignRight = true, .displayFormat = ",0.00;(,0.00)"});
    cxGridDoc.addColumn({.field = "DataBaixa", .caption = "Data a Baixar", .width = 96, .kind = K::Date, .editable = true});
    cxGridDoc.addFooter({.field = "Valor", .kind = vcl::FooterKind::Sum, .displayFormat = ",0.00;(,0.00)"});
    cxGridDoc.addFooter({.field = "Cliente", .kind = vcl::FooterKind::Count});
    cxGridDoc.setPopupMenu(&PopupMenu1);
    cxGridDoc.setDataSet(&dados_);
    BitBtnInicia.setCaption("&Baixar");
    BitBtnInicia.setBounds(580, 436, 88, 28);
    BitBtn5.setCaption("&Sair");
    BitBtn5.setBounds(676, 436, 88, 28);

    onCreate = [this] { FormCreate(); };
    BitBtnInicia.onClick = [this] { BitBtnIniciaClick(); };
    BitBtn5.onClick = [this] { BitBtn5Click(); };
    Marcartodos1.onClick = [this] { Marcartodos1Click(); };
    Desmarcartodos1.onClick = [this] { Desmarcartodos1Click(); };
    doCreate();
}

// Any Sel other than "N" counts as marked. The first marked row without a date is named by
// document and instalment, and the dialog stays open.
void TFerDocVencidos::BitBtnIniciaClick() {
    // A marked instalment without a date would be marked paid with no date at all.
    for (int r = 0; r < dados_.recordCount(); ++r)
        if (dados_.value(r, "Sel").toText() != "N" && dados_.value(r, "DataBaixa").isNull()) {
            dialogos_.messageBox("Informe a data a baixar do documento " + dados_.value(r, "Nr_Documento").toText() +
                                     " parcela " + dados_.value(r, "Parcela").toText() + ".",
                                 "Validação", vcl::MsgIcon::Information);
            return;
        }
    // Set before close, so the caller sees true once the dialog is gone.
    Continuar = true;
    close();
}

// Renames the captions in place; it only has an effect if called before the dialog is shown.
void TFerDocVencidos::ParaFornecedores() {
    for (vcl::GridColumn& c : cxGridDoc.columns()) {
        if (c.field == "Cliente") c.caption = "For.";
        if (c.field == "NomeCliente") c.caption = "Nome do Fornecedor";
    }
}

// Writes the flag into every row with the controls disabled. If a write throws, the controls are
// re-enabled before the exception goes on, so the grid is not left frozen.
void TFerDocVencidos::marca(const char* sel) {
    dados_.disableControls();
    try {
        for (int r = 0; r < dados_.recordCount(); ++r) dados_.setValue(r, "Sel", db::Value(sel));
    } catch (...) {
        dados_.enableControls();
        throw;
    }
    dados_.enableControls();
}

}  // namespace talvex::tools
