/*
 * Declares the counter-range window with five group boxes, one per counter, and two buttons. Each
 * box pairs an edit ending in G with one ending in F and has a check box. The client box holds
 * three such pairs (EditInicial, EditAtual and EditFinal). The constructor's ContextoFerramentas
 * is kept in c_, and the private Contador type with contadores() is the window's own list of
 * counters.
 */
#pragma once
// "Configurar (Faixa de Codigo)": the company's numbering counters in the official and in the
// contingency database side by side; the ticked contingency counters are overwritten together, or
// not at all, and never with a value that is no number or lower than the official one.
#include <string>
#include <vector>

#include "forms/comum/ContextoFerramentas.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"

namespace talvex::tools {

class TFrmFaixaCodigo : public vcl::Form {
public:
    explicit TFrmFaixaCodigo(ContextoFerramentas c);

    // Members initialise in declaration order, so each group box exists before the edits and check
    // box that are added through its reference below.
    vcl::GroupBox& GroupBoxProduto = add<vcl::GroupBox>("GroupBoxProduto");
    vcl::GroupBox& GroupBoxCliente = add<vcl::GroupBox>("GroupBoxCliente");
    vcl::GroupBox& GroupBoxAlmox = add<vcl::GroupBox>("GroupBoxAlmox");
    vcl::GroupBox& GroupBoxPedido = add<vcl::GroupBox>("GroupBoxPedido");
    vcl::GroupBox& GroupBoxNota = add<vcl::GroupBox>("GroupBoxNota");
    vcl::Edit& EditProdutoG = GroupBoxProduto.add<vcl::Edit>("EditProdutoG");
    vcl::Edit& EditProdutoF = GroupBoxProduto.add<vcl::Edit>("EditProdutoF");
    vcl::CheckBox& CheckBoxProduto = GroupBoxProduto.add<vcl::CheckBox>("CheckBoxProduto");
    vcl::Edit& EditInicialG = GroupBoxCliente.add<vcl::Edit>("EditInicialG");
    vcl::Edit& EditAtualG = GroupBoxCliente.add<vcl::Edit>("EditAtualG");
    vcl::Edit& EditFinalG = GroupBoxCliente.add<vcl::Edit>("EditFinalG");
    vcl::Edit& EditInicialF = GroupBoxCliente.add<vcl::Edit>("EditInicialF");
    vcl::Edit& EditAtualF = GroupBoxCliente.add<vcl::Edit>("EditAtualF");
    vcl::Edit& EditFinalF = GroupBoxCliente.add<vcl::Edit>("EditFinalF");
    vcl::CheckBox& CheckBoxCliente = GroupBoxCliente.add<vcl::CheckBox>("CheckBoxCliente");
    vcl::Edit& EditIdentG = GroupBoxAlmox.add<vcl::Edit>("EditIdentG");
    vcl::Edit& EditIdentF = GroupBoxAlmox.add<vcl::Edit>("EditIdentF");
    vcl::CheckBox& CheckBoxAlmox = GroupBoxAlmox.add<vcl::CheckBox>("CheckBoxAlmox");
    vcl::Edit& EditPedidoG = GroupBoxPedido.add<vcl::Edit>("EditPedidoG");
    vcl::Edit& EditPedidoF = GroupBoxPedido.add<vcl::Edit>("EditPedidoF");
    vcl::CheckBox& CheckBoxPedido = GroupBoxPedido.add<vcl::CheckBox>("CheckBoxPedido");
    vcl::Edit& EditNotaG = GroupBoxNota.add<vcl::Edit>("EditNotaG");
    vcl::Edit& EditNotaFiscalF = GroupBoxNota.add<vcl::Edit>("EditNotaFiscalF");
    vcl::CheckBox& CheckBoxNota = GroupBoxNota.add<vcl::CheckBox>("CheckBoxNota");
    vcl::Button& BitBtn1 = add<vcl::Button>("BitBtn1");
    vcl::Button& BitBtn2 = add<vcl::Button>("BitBtn2");

    void FormCreate();
    void BitBtn1Click();
    // BitBtn2 has no action of its own beyond close().
    void BitBtn2Click() { close(); }

private:
    struct Contador;
    std::vector<Contador> contadores();
    // Held by value, so the window owns its ContextoFerramentas for as long as it lives.
    ContextoFerramentas c_;
};

}  // namespace talvex::tools
