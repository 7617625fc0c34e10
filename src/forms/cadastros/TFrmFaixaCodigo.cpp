/*
 * A dialog that compares the code counters of the official and contingency databases side by side,
 * and lets the user overwrite the contingency ones. The Contador table, rebuilt on each call,
 * links each check box to its edits, its parameter names and its UPDATE text. The constructor uses
 * that table to lay out the form and wire up the boxes, FormCreate fills both columns from the two
 * databases, and the OK button validates every ticked group, asks for confirmation and writes all
 * groups in one transaction.
 */
#include "forms/cadastros/TFrmFaixaCodigo.h"

#include "framework/UniUteis.h"

namespace talvex::tools {

namespace {

using Linhas = std::vector<std::string>;

// The first row's fields into the edits; no row leaves them empty.
void Le(db::Query& q, const Linhas& linhas, const std::string& empresa, const std::vector<vcl::Edit*>& edits) {
    q.Reset();
    q.SQL().setLines(linhas);
    q.ParamByName("Empresa").setAsString(empresa);
    q.Open();
    // Values are taken by position, so the edits must follow the SELECT's column order. For
    // example, CODIGO_INICIAL, ULTIMO_CODIGO and CODIGO_FINAL fill Inicial, Atual and Final.
    for (std::size_t i = 0; i < edits.size(); ++i) edits[i]->setText(q.Eof() ? "" : q.Fields(i).AsString());
    q.Close();
}

bool SoDigitos(const std::string& s) {
    // An empty text is not a number.
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Compares two digit texts as whole numbers, whatever their length.
bool Menor(const std::string& a, const std::string& b) {
    // Leading zeros are stripped, and then the shorter text is the smaller number. For example,
    // "0099" against "100" compares "99" with "100": 2 is less than 3, so it is smaller. An
    // all-zero text becomes empty and is smaller than any non-zero value.
    const auto sem = [](const std::string& s) {
        const auto i = s.find_first_not_of('0');
        return i == std::string::npos ? std::string() : s.substr(i);
    };
    const std::string x = sem(a), y = sem(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

}  // namespace

// Each Contador is one check box with its pairs of edits and the UPDATE that writes the
// contingency values, using the parameters named in campos plus EMPRESA.
struct TFrmFaixaCodigo::Contador {
    struct Campo {
        const char* nome;  // how the message names it
        vcl::Edit& oficial;
        vcl::Edit& contingencia;
        const char* parametro;
        bool contador;  // a counter: never below the official one
    };
    vcl::CheckBox& caixa;
    std::vector<Campo> campos;  // the first one, empty, skips the counter
    Linhas gravacao;
};

// The table holds references to the form's own controls, so each call builds a new vector but
// always points at the same edits and boxes.
std::vector<TFrmFaixaCodigo::Contador> TFrmFaixaCodigo::contadores() {
    const auto impresso = [](const char* tipo) {
        // Only the row of that type with the lowest ID_IMPRESSO is updated.
        return Linhas{"UPDATE DBA.TBGERIMPRESSO SET ULTIMO_IMPRESSO = :CODIGO ",
                      std::string("WHERE EMPRESA = :EMPRESA AND TIPO = '") + tipo + "' AND ID_IMPRESSO IN ( ",
                      std::string("SELECT MIN(ID_IMPRESSO) FROM DBA.TBGERIMPRESSO WHERE EMPRESA = :EMPRESA AND TIPO = '") +
                          tipo + "' ",
                      ")"};
    };
    return {
        {CheckBoxProduto,
         {{"Produto", EditProdutoG, EditProdutoF, "PRODUTO", true}},
         {"UPDATE DBA.TBESTPARAMETRO SET PRODUTO = :PRODUTO ", "WHERE EMPRESA = :EMPRESA "}},
        {CheckBoxAlmox,
         {{"Identificação Mov Almox", EditIdentG, EditIdentF, "IDENT_ALMOX", true}},
         {"UPDATE DBA.TBGEREMPRESA SET IDENT_ALMOX = :IDENT_ALMOX ", "WHERE CODIGO = :EMPRESA "}},
        {CheckBoxCliente,
         {{"Cliente Inicial", EditInicialG, EditInicialF, "INICIAL", false},
          {"Cliente Atual", EditAtualG, EditAtualF, "ATUAL", true},
          {"Cliente Final", EditFinalG, EditFinalF, "FINAL", false}},
         {"UPDATE DBA.TBUNICLIFORFAIXACODIGO SET CODIGO_INICIAL = :INICIAL,CODIGO_FINAL = :FINAL,ULTIMO_CODIGO = :ATUAL",
          "WHERE EMPRESA = :EMPRESA "}},
        {CheckBoxPedido, {{"Pedido", EditPedidoG, EditPedidoF, "CODIGO", true}}, impresso("04")},
        {CheckBoxNota, {{"Nota Fiscal", EditNotaG, EditNotaFiscalF, "CODIGO", true}}, impresso("01")},
    };
}

TFrmFaixaCodigo::TFrmFaixaCodigo(ContextoFerramentas c) : c_(std::move(c)) {
    setName("FrmFaixaCodigo");
    setCaption("Configurar (Faixa de Codigo)");
    setBorderStyle(vcl::BorderStyle::Dialog);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(430);
    setClientHeight(322);
    auto& gerencial = add<vcl::Label>("LabelGerencial");
    gerencial.setCaption("No Gerencial:");
    gerencial.setBounds(108, 4, 100, 13);
    auto& contigencia = add<vcl::Label>("LabelContigencia");
    contigencia.setCaption("No Contigencia:");
    contigencia.setBounds(218, 4, 100, 13);
    struct Grupo {
        vcl::GroupBox& g;
        const char* legenda;
        int topo, altura;
    };
    for (const Grupo& g : {Grupo{GroupBoxProduto, "Produto:", 20, 40}, Grupo{GroupBoxCliente, "Cliente:", 62, 88},
                           Grupo{GroupBoxAlmox, "Identificação Mov Almox:", 152, 40},
                           Grupo{GroupBoxPedido, "Pedido:", 194, 40}, Grupo{GroupBoxNota, "Nota Fiscal:", 236, 40}}) {
        g.g.setCaption(g.legenda);
        g.g.setBounds(8, g.topo, 414, g.altura);
    }
    // The official edit is read-only, and the contingency edit stays disabled until its group's
    // box is ticked.
    const auto linha = [](vcl::Edit& gerencial_, vcl::Edit& contingencia_, int topo) {
        gerencial_.setBounds(100, topo, 100, 21);
        gerencial_.setReadOnly(true);
        contingencia_.setBounds(210, topo, 100, 21);
        contingencia_.setEnabled(false);
    };
    linha(EditProdutoG, EditProdutoF, 12);
    linha(EditInicialG, EditInicialF, 12);
    linha(EditAtualG, EditAtualF, 36);
    linha(EditFinalG, EditFinalF, 60);
    linha(EditIdentG, EditIdentF, 12);
    linha(EditPedidoG, EditPedidoF, 12);
    linha(EditNotaG, EditNotaFiscalF, 12);
    int topo = 14;
    for (const char* rotulo : {"Inicial:", "Atual:", "Final:"}) {
        auto& l = GroupBoxCliente.add<vcl::Label>(std::string("Label") + rotulo);
        l.setCaption(rotulo);
        l.setBounds(40, topo, 50, 13);
        topo += 24;
    }
    for (Contador& k : contadores()) {
        k.caixa.setCaption("Alterar ?");
        // The client group has three rows, so its box sits on the second row.
        k.caixa.setBounds(320, k.campos.size() > 1 ? 38 : 14, 80, 17);
        std::vector<vcl::Edit*> edits;
        for (Contador::Campo& f : k.campos) {
            edits.push_back(&f.contingencia);
            // Both edits of each pair accept only numeric key presses.
            for (vcl::Edit* e : {&f.oficial, &f.contingencia}) e->onKeyPress = [](char& key) { KeyPressNumerico(key); };
        }
        // The handler keeps pointers to the form's controls, not to the temporary Contador, which
        // is gone once this loop ends.
        vcl::CheckBox* caixa = &k.caixa;
        k.caixa.onClick = [caixa, edits] {
            for (vcl::Edit* e : edits) e->setEnabled(caixa->checked());
        };
    }
    BitBtn1.setCaption("OK");
    BitBtn1.setBounds(250, 286, 84, 28);
    BitBtn2.setCaption("&Fechar");
    BitBtn2.setBounds(340, 286, 84, 28);
    onCreate = [this] { FormCreate(); };
    BitBtn1.onClick = [this] { BitBtn1Click(); };
    BitBtn2.onClick = [this] { BitBtn2Click(); };
    doCreate();
}

void TFrmFaixaCodigo::FormCreate() {
    const auto le = [](db::Query& q, const std::string& empresa, vcl::Edit& produto, vcl::Edit& ident, vcl::Edit& pedido,
                       vcl::Edit& nota, vcl::Edit& inicial, vcl::Edit& atual, vcl::Edit& final_) {
        Le(q, {"SELECT PRODUTO FROM DBA.TBESTPARAMETRO", "WHERE EMPRESA = :EMPRESA "}, empresa, {&produto});
        Le(q, {"SELECT IDENT_ALMOX FROM DBA.TBGEREMPRESA", "WHERE CODIGO = :EMPRESA "}, empresa, {&ident});
        Le(q, {"SELECT ULTIMO_IMPRESSO FROM DBA.TBGERIMPRESSO", "WHERE EMPRESA = :EMPRESA AND TIPO = '04' "}, empresa,
           {&pedido});
        Le(q, {"SELECT ULTIMO_IMPRESSO FROM DBA.TBGERIMPRESSO", "WHERE EMPRESA = :EMPRESA AND TIPO = '01' "}, empresa,
           {&nota});
        Le(q, {"SELECT CODIGO_INICIAL,ULTIMO_CODIGO,CODIGO_FINAL FROM DBA.TBUNICLIFORFAIXACODIGO", "WHERE EMPRESA = :EMPRESA "},
           empresa, {&inicial, &atual, &final_});
    };
    // The official side reads the running company through the lookup query; the contingency side
    // reads the destination company.
    le(c_.QueryPesquisa, c_.SisCodEmpresa, EditProdutoG, EditIdentG, EditPedidoG, EditNotaG, EditInicialG, EditAtualG,
       EditFinalG);
    le(c_.QueryContingencia, c_.SisCodEmpresaDestino, EditProdutoF, EditIdentF, EditPedidoF, EditNotaFiscalF,
       EditInicialF, EditAtualF, EditFinalF);
}

void TFrmFaixaCodigo::BitBtn1Click() {
    std::vector<Contador> marcados;
    for (Contador& k : contadores())
        if (k.caixa.checked()) marcados.push_back(std::move(k));
    if (!marcados.empty()) {
        // Every value is checked before anything is asked or written.
        for (const Contador& k : marcados) {
            // A group whose first contingency edit is empty is skipped, both here and when
            // writing.
            if (k.campos.front().contingencia.text().empty()) continue;
            for (const Contador::Campo& f : k.campos) {
                const std::string v = f.contingencia.text(), oficial = f.oficial.text();
                std::string erro;
                if (!SoDigitos(v)) erro = "\"" + v + "\" não é um número.";
                else if (f.contador && SoDigitos(oficial) && Menor(v, oficial))
                    erro = v + " é menor que o do banco oficial (" + oficial + ").";
                if (!erro.empty()) {
                    c_.Dialogos.messageBox(std::string("Faixa de codigo ") + f.nome + ": " + erro, "Validação",
                                           vcl::MsgIcon::Warning);
                    // The first invalid value shows its message and ends the click; nothing is
                    // written.
                    return;
                }
            }
        }
        if (c_.Dialogos.messageBox("Tem certeza que deseja continuar? a alteração das faixas de codigo implica "
                                   "diretamente na gravação de cadastros e movimentos?",
                                   "Confirmação", vcl::MsgIcon::Question, vcl::MsgButtons::YesNo) != vcl::mrYes)
            return;
        db::Database& banco = c_.DatabaseContingencia;
        db::Query& q = c_.QueryContingencia;
        // All ticked groups are written in one transaction, so either every group changes or none
        // does.
        banco.StartTransaction();
        try {
            for (const Contador& k : marcados) {
                if (k.campos.front().contingencia.text().empty()) continue;
                q.Reset();
                q.SQL().setLines(k.gravacao);
                // Each field's parameter gets its contingency text, and EMPRESA gets the
                // destination company.
                for (const Contador::Campo& f : k.campos) PoeTexto(q, f.parametro, f.contingencia.text());
                PoeTexto(q, "EMPRESA", c_.SisCodEmpresaDestino);
                q.ExecSQL();
            }
            banco.Commit();
        } catch (...) {
            // On any error, the transaction is rolled back and the error goes on to the caller.
            if (banco.InTransaction()) banco.Rollback();
            throw;
        }
    }
    // This is also reached when no box is ticked, and nothing is written in that case.
    c_.Dialogos.messageBox("Faixas de codigo alteradas com sucesso!", "Validação", vcl::MsgIcon::Information);
    close();
}

}  // namespace talvex::tools
