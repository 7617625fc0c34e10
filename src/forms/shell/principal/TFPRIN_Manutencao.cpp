// The tab "Manutenção", which the window hides at every show: reached from the form model.
#include "forms/cadastros/SituacaoTributaria.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex {

namespace {
// The order number as the tab writes it back into its edit: seven digits. A text that is no
// number is the conversion error, before anything is read.
std::string SeteDigitos(vcl::Edit& e) {
    // For example, "42" becomes 42, is written back as "0000042", and that text is returned. The
    // caller gets what the edit holds after the rewrite.
    e.setText(StrZero(static_cast<double>(rtl::StrToInt(e.text())), 7, 0));
    return e.text();
}

// A table that was never opened counts as having no items, the same as an empty one.
bool SemItens(const db::MemTable& t) { return !t.active() || t.recordCount() == 0; }
}  // namespace

// No existence check is made here: BitBtnManutencaoClick checks the order before calling. Each
// call builds a fresh copy context and reports only whether the tools result is ok.
bool TFPRIN::EliminaVendaEspecifica(const std::string& Pedido) {
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    return tools::EliminaVendaEspecifica(ctx, Pedido).ok();
}

bool TFPRIN::CancelaVendaEspecifica(const std::string& Pedido) {
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    return tools::CancelaVendaEspecifica(ctx, Pedido).ok();
}

bool TFPRIN::AlteraItemVenda(const std::string& Pedido) {
    // The rows are of the order loaded: another number typed since then has none loaded.
    if (Pedido != PedidoAlteraItem) {
        // The message depends on whether any order is loaded: none at all, or a different one from
        // the order asked for.
        Dialogos().messageBox(PedidoAlteraItem.empty()
                                  ? "Nenhum item carregado: informe o pedido e clique em \"Ver Items\" antes de "
                                    "confirmar. Nada foi alterado."
                                  : "Os itens carregados são do pedido " + PedidoAlteraItem + ", não do pedido " +
                                        Pedido + ". Nada foi alterado.",
                              "Validação", vcl::MsgIcon::Warning);
        return false;
    }
    // An order whose items are gone loads none: there is nothing to write, and the operator is told.
    if (SemItens(*SQLMemTableAlteraItemVen)) {
        Dialogos().messageBox("O pedido " + Pedido + " não tem itens no banco de contingência. Nada foi alterado.",
                              "Validação", vcl::MsgIcon::Warning);
        return false;
    }
    // Only after both checks is the loaded table handed over to be written.
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    return tools::AlteraItemVenda(ctx, Pedido, *SQLMemTableAlteraItemVen).ok();
}

// The sale fields are read from the edits as they stand: what BitBtnVerAlteraVenClick loaded, plus
// any changes the operator typed.
bool TFPRIN::AlteraDadosVenda(const std::string& Pedido) {
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    if (!transfer::PedidoExisteContigencia(ctx, Pedido)) return false;
    const tools::DadosVenda d{EditVerVenDtVenda.text(),
                              EditVerVenSerieCF.text(),
                              EditVerVenNrCF.text(),
                              EditNrCOO.text(),
                              CurrencyEditVerVenTotalPedido.value(),
                              CurrencyEditVerVenBase.value(),
                              CurrencyEditVerPedValorIcms.value()};
    return tools::AlteraDadosVenda(ctx, Pedido, d).ok();
}

void TFPRIN::BitBtnManutencaoClick() {
    NovaExecucao();
    // Pages 0 to 3 are: eliminate, cancel, change items, change sale data. Any other index returns
    // without clearing.
    switch (PageControlManutencao.activePageIndex()) {
    case 0:
    case 1: {
        const bool elimina = PageControlManutencao.activePageIndex() == 0;
        // Pages 0 and 1 share one path; only the edit read and the final call differ.
        const std::string pedido = SeteDigitos(elimina ? EditNrPedEliminaVen : EditNrPedidoStatusCanc);
        copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
        // An order missing from the contingency database returns before the clearing, so the typed
        // number stays in its edit.
        if (!transfer::PedidoExisteContigencia(ctx, pedido)) return;
        if (elimina) EliminaVendaEspecifica(pedido);
        else CancelaVendaEspecifica(pedido);
        break;
    }
    case 2: {
        const std::string pedido = SeteDigitos(EditNrPedAltItem);
        // Refusal is worked out before the call, with the same two tests AlteraItemVenda makes. A
        // failure inside the tools call is not counted here, so it still clears the page.
        const bool recusado = pedido != PedidoAlteraItem || SemItens(*SQLMemTableAlteraItemVen);
        AlteraItemVenda(pedido);
        // Refused, the edits stay for the order they belong to.
        if (recusado) return;
        break;
    }
    // Page 3 clears its edits even when the order is not found, since it always breaks to the
    // clearing below.
    case 3: AlteraDadosVenda(SeteDigitos(EditNrPedidoAltVenda)); break;
    default: return;
    }
    // Clearing goes through the button's click, so the clear handler runs for the page that is
    // still active.
    BitBtnLimpaManutencao.click();
}

void TFPRIN::BitBtnLimpaManutencaoClick() {
    switch (PageControlManutencao.activePageIndex()) {
    case 0:
        EditNrPedEliminaVen.setText("");
        EditNrPedEliminaVen.setFocus();
        break;
    case 1:
        EditNrPedidoStatusCanc.setText("");
        EditNrPedidoStatusCanc.setFocus();
        break;
    case 2:
        // Recreating the table and forgetting the loaded order means a later confirm is refused
        // until "Ver Items" loads an order again.
        SQLMemTableAlteraItemVen->recreate();
        PedidoAlteraItem.clear();
        EditNrPedAltItem.setText("");
        EditNrPedAltItem.setFocus();
        break;
    case 3:
        for (vcl::Edit* e : {&EditNrPedidoAltVenda, &EditVerVenDtVenda, &EditVerVenSerieCF, &EditVerVenNrCF, &EditNrCOO})
            e->setText("");
        for (vcl::CurrencyEdit* e : {&CurrencyEditVerVenTotalPedido, &CurrencyEditVerVenBase, &CurrencyEditVerPedValorIcms})
            e->setValue(0);
        EditNrPedidoAltVenda.setFocus();
        break;
    default: break;
    }
}

void TFPRIN::BitBtnVerAlteraItemClick() {
    // The loaded state is emptied first, so a failed or absent order leaves nothing loaded.
    SQLMemTableAlteraItemVen->recreate();
    PedidoAlteraItem.clear();
    const std::string pedido = SeteDigitos(EditNrPedAltItem);
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    if (!transfer::PedidoExisteContigencia(ctx, pedido)) return;
    // The beforePost handler reads the same TrazendoDados flag that is handed to the loader here.
    tools::CarregaItensVenda(ctx, pedido, *SQLMemTableAlteraItemVen, TrazendoDados);
    // Set only after the load, so AlteraItemVenda accepts this number and no other.
    PedidoAlteraItem = pedido;
}

void TFPRIN::BitBtnVerAlteraVenClick() {
    const std::string pedido = SeteDigitos(EditNrPedidoAltVenda);
    copiador::ContextoCopia ctx = ContextoDaCopia(AjustesDaCopia());
    if (!transfer::PedidoExisteContigencia(ctx, pedido)) return;
    const std::optional<tools::DadosVenda> d = tools::CarregaDadosVenda(ctx, pedido);
    // With no data, the edits keep whatever they showed before.
    if (!d) return;
    EditVerVenDtVenda.setText(d->DataVenda);
    EditVerVenSerieCF.setText(d->SerieECF);
    EditVerVenNrCF.setText(d->NumeroECF);
    EditNrCOO.setText(d->NumeroCOO);
    CurrencyEditVerVenTotalPedido.setValue(d->TotalPedido);
    CurrencyEditVerVenBase.setValue(d->Base);
    CurrencyEditVerPedValorIcms.setValue(d->ValorIcms);
}

void TFPRIN::SQLMemTableAlteraItemVenBeforePost(int row) {
    // Each row posted while TrazendoDados is false is marked with Alterou "S". Rows posted while
    // the flag is true keep their Alterou value.
    if (!TrazendoDados) SQLMemTableAlteraItemVen->setValue(row, "Alterou", db::Value("S"));
}

void TFPRIN::LigaManutencao() {
    PageControlManutencao.setActivePage(&TabSheetEliminaVen);
    for (vcl::Edit* e : {&EditNrPedEliminaVen, &EditNrPedidoStatusCanc, &EditNrPedAltItem, &EditNrPedidoAltVenda}) {
        // Seven characters, the same width SeteDigitos pads to.
        e->setMaxLength(7);
        e->onKeyPress = [](char& k) { KeyPressNumerico(k); };
    }
    // The table is recreated before the grid and the beforePost handler are bound to it.
    SQLMemTableAlteraItemVen->recreate();
    SQLMemTableAlteraItemVen->beforePost = [this](int row) { SQLMemTableAlteraItemVenBeforePost(row); };
    vcl::DBGrid& g = cxGridAlteraItem;
    g.setDataSet(SQLMemTableAlteraItemVen.get());
    using vcl::GridColumnKind;
    // The first two columns, Seq and Produto, are read-only. Every later column is editable, and
    // "Canc?" is shown as a check box.
    g.addColumn({.field = "Agrupamento", .caption = "Seq", .width = 36});
    g.addColumn({.field = "Descricao", .caption = "Produto", .width = 180});
    g.addColumn({.field = "Qtd", .caption = "Qtd", .width = 48, .editable = true, .alignRight = true, .displayFormat = ",0.00"});
    g.addColumn({.field = "Valor", .caption = "Valor Vendido", .width = 80, .editable = true, .alignRight = true,
                 .displayFormat = ",0.0000"});
    g.addColumn({.field = "VlrSugerido", .caption = "Valor Sugerido", .width = 80, .editable = true, .alignRight = true,
                 .displayFormat = ",0.0000"});
    g.addColumn({.field = "Aliquota", .caption = "Aliquota", .width = 52, .editable = true, .alignRight = true,
                 .displayFormat = ",0.00"});
    g.addColumn({.field = "BaseCalc", .caption = "Base Calc", .width = 64, .editable = true, .alignRight = true,
                 .displayFormat = ",0.00"});
    g.addColumn({.field = "VlrIcms", .caption = "Valor Icms", .width = 64, .editable = true, .alignRight = true,
                 .displayFormat = ",0.00"});
    g.addColumn({.field = "Totalizador", .caption = "Totalizador", .width = 64, .editable = true});
    g.addColumn({.field = "Canc", .caption = "Canc?", .width = 40, .kind = GridColumnKind::Check, .editable = true});
    BitBtnManutencao.onClick = [this] { BitBtnManutencaoClick(); };
    BitBtnLimpaManutencao.onClick = [this] { BitBtnLimpaManutencaoClick(); };
    BitBtnVerAlteraItem.onClick = [this] { BitBtnVerAlteraItemClick(); };
    BitBtnVerAlteraVen.onClick = [this] { BitBtnVerAlteraVenClick(); };
}

}  // namespace talvex
