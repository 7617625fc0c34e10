#include "forms/vendas/manutencao/TFrmProposta.h"

#include "forms/copiador/Copiador.h"

#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex::tools {

namespace {
constexpr const char* kInformacao = "informação";
}

TFrmProposta::TFrmProposta(db::Query& QueryPesquisa, vcl::Dialogs& dialogos, AjustesProposta ajustes, EnviaPedido envia)
    : pesquisa_(QueryPesquisa),
      dialogos_(dialogos),
      ajustes_(std::move(ajustes)),
      envia_(std::move(envia)) {
    setName("FrmProposta");
    setCaption("Envia. Prop.");
    setBorderStyle(vcl::BorderStyle::Dialog);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(330);
    setClientHeight(164);
    LabelPedido.setCaption("N.º Ped.");
    LabelPedido.setBounds(16, 12, 80, 13);
    EditNrPedidoAltVenda.setBounds(16, 28, 80, 21);
    EditNrPedidoAltVenda.setMaxLength(7);
    LabelData.setCaption("Data:");
    LabelData.setBounds(108, 12, 90, 13);
    EditVerVenDtVenda.setBounds(108, 28, 90, 21);
    LabelTotal.setCaption("Total:");
    LabelTotal.setBounds(210, 12, 104, 13);
    CurrencyEditVerVenTotalPedido.setBounds(210, 28, 104, 21);
    CurrencyEditVerVenTotalPedido.setDisplayFormat(",0.00;-,0.00");
    LabelNome.setCaption("Nome:");
    LabelNome.setBounds(16, 60, 80, 13);
    Edit1.setBounds(16, 76, 298, 21);
    for (vcl::Edit* e : {&EditVerVenDtVenda, static_cast<vcl::Edit*>(&CurrencyEditVerVenTotalPedido), &Edit1}) {
        e->setReadOnly(true);
        e->setTabStop(false);
    }
    BitBtn1.setCaption("Confirmar");
    BitBtn1.setBounds(130, 120, 88, 28);
    BitBtn2.setCaption("&Fechar");
    BitBtn2.setBounds(226, 120, 88, 28);

    EditNrPedidoAltVenda.onExit = [this] { EditNrPedidoAltVendaExit(); };
    EditNrPedidoAltVenda.onKeyPress = [this](char& key) { EditNrPedidoAltVendaKeyPress(key); };
    BitBtn1.onClick = [this] { BitBtn1Click(); };
    BitBtn2.onClick = [this] { BitBtn2Click(); };
    doCreate();
}

void TFrmProposta::limpa() {
    EditNrPedidoAltVenda.setText("");
    EditVerVenDtVenda.setText("");
    Edit1.setText("");
    CurrencyEditVerVenTotalPedido.setValue(0);
}

void TFrmProposta::EditNrPedidoAltVendaExit() {
    if (EditNrPedidoAltVenda.text().empty()) return;
    EditNrPedidoAltVenda.setText(StrZero(static_cast<double>(rtl::StrToInt(EditNrPedidoAltVenda.text())), 7, 0));
    db::Query& q = pesquisa_;
    q.Reset();
    q.SQL().setLines({"SELECT DATA_VENDA,TOTAL_PEDIDO,BASE_CALC_ICMS,VALOR_ICMS,",
                      "SERIE_ECF,NUMERO_ECF,NUMERO_COO,TBUniclifordados.nome ", "From DBA.TBVENPEDIDO",
                      " LEFT OUTER JOIN dba.TBUNICLIFOR ON TBVENPEDIDO.EMPRESA = TBUNICLIFOR.EMPRESA AND "
                      "TBVENPEDIDO.CLIENTE = TBUNICLIFOR.CODIGO ",
                      "LEFT OUTER JOIN DBA.TBUNICLIFORDADOS ON  TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO ",
                      "WHERE TBVENPEDIDO.EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO  "});
    q.ParamByName("EMPRESA").setAsString(ajustes_.SisCodEmpresa);
    q.ParamByName("PEDIDO").setAsString(EditNrPedidoAltVenda.text());
    Parametros(q.SQL());
    q.Open();
    if (q.Eof()) {
        q.Close();
        limpa();
        dialogos_.messageBox("Pedido nao encontrado!", kInformacao, vcl::MsgIcon::Information);
        return;
    }
    EditVerVenDtVenda.setText(q.FieldByName("DATA_VENDA").AsString());
    CurrencyEditVerVenTotalPedido.setValue(q.FieldByName("TOTAL_PEDIDO").AsFloat());
    const std::string nome = q.FieldByName("NOME").AsString();
    Edit1.setText(nome.empty() ? "CONSUMIDOR" : nome);
    q.Close();
}

void TFrmProposta::EditNrPedidoAltVendaKeyPress(char& key) {
    if (key != 13) return;
    key = 0;
    selectNext(&EditNrPedidoAltVenda, true, true);
}

void TFrmProposta::BitBtn1Click() {
    // The order as the contingency database has it: its company and the number it was written under.
    const auto regrava = [this](copiador::Copiador& base, const std::string& numero) {
        for (const char* tabela :
             {"TBVENPEDIDO_PARCELAS SET PARCELA = PARCELA ", "TBVENITENSPEDIDO SET QUANTIDADE = QUANTIDADE "}) {
            db::SqlText t;
            t.setLines({std::string("UPDATE DBA.") + tabela, "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO "});
            t.ParamByName("EMPRESA").setAsString(ajustes_.SisCodEmpresaDestino);
            t.ParamByName("PEDIDO").setAsString(numero);
            Parametros(t);
            copiador::Lote l = base.lote();
            l << t;
            base.grava(std::move(l), "");
        }
    };
    const transfer::ResultadoVenda v = envia_(ajustes_.SisCodEmpresa, EditNrPedidoAltVenda.text(),
                                              !ajustes_.SomentePropostaSequenciaOrigem, regrava);
    if (!v.copia.ok()) return;
    // Nothing was sent: no success to tell.
    if (v.pedido.empty()) {
        dialogos_.messageBox("Pedido nao encontrado!", kInformacao, vcl::MsgIcon::Information);
        return;
    }
    dialogos_.messageBox("Proposta enviada com sucesso", kInformacao, vcl::MsgIcon::Information);
    limpa();
    EditNrPedidoAltVenda.setFocus();
}

}  // namespace talvex::tools
