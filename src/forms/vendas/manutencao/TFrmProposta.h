#pragma once
// "Envia. Prop.": the operator types an order number of the current company, sees its date, total
// and customer, and sends it to the contingency database with the order copy, as an open proposal
// while the dialog is open. The dialog stays open for the next order.
#include <functional>
#include <string>

#include "forms/vendas/Venda.h"
#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

namespace talvex::tools {

struct AjustesProposta {
    std::string SisCodEmpresa;          // the company the order is looked up and copied from
    std::string SisCodEmpresaDestino;   // the company the contingency database has it under
    bool SomentePropostaSequenciaOrigem = false;  // the order keeps its number
};

// The order copy: company, order number, whether a new number is drawn, and what is written with
// the order inside its transaction.
using EnviaPedido = std::function<transfer::ResultadoVenda(const std::string& empresa, const std::string& pedido,
                                                           bool novoNumero, const transfer::DepoisDaVenda& depois)>;

class TFrmProposta : public vcl::Form {
public:
    TFrmProposta(db::Query& QueryPesquisa, vcl::Dialogs& dialogos, AjustesProposta ajustes, EnviaPedido envia);

    vcl::Label& LabelPedido = add<vcl::Label>("LabelPedido");
    vcl::Edit& EditNrPedidoAltVenda = add<vcl::Edit>("EditNrPedidoAltVenda");
    vcl::Label& LabelData = add<vcl::Label>("LabelData");
    vcl::Edit& EditVerVenDtVenda = add<vcl::Edit>("EditVerVenDtVenda");
    vcl::Label& LabelTotal = add<vcl::Label>("LabelTotal");
    vcl::CurrencyEdit& CurrencyEditVerVenTotalPedido = add<vcl::CurrencyEdit>("CurrencyEditVerVenTotalPedido");
    vcl::Label& LabelNome = add<vcl::Label>("LabelNome");
    vcl::Edit& Edit1 = add<vcl::Edit>("Edit1");
    vcl::Button& BitBtn1 = add<vcl::Button>("BitBtn1");
    vcl::Button& BitBtn2 = add<vcl::Button>("BitBtn2");

    // Leaving the order edit: the number with seven digits, and the order's date, total and name.
    // A text that is no number is the conversion error of the application's error box.
    void EditNrPedidoAltVendaExit();
    // Enter moves to the next control.
    void EditNrPedidoAltVendaKeyPress(char& key);
    // "Confirmar": the order copied and, in the same transaction of the contingency database, its
    // instalments and items rewritten there with their own values, each statement on its own. Only a
    // copy that wrote the order, or found it there, and rewrote them is a success; a failure was
    // shown by the copy, leaves nothing of the order and leaves the edits as they are.
    void BitBtn1Click();
    void BitBtn2Click() { close(); }

private:
    void limpa();
    db::Query& pesquisa_;
    vcl::Dialogs& dialogos_;
    AjustesProposta ajustes_;
    EnviaPedido envia_;
};

}  // namespace talvex::tools
