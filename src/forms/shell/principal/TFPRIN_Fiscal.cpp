// The fiscal files of the movement tab (the Sintegra file, the ICMS reprocessing) and the tab
// "Atual Fiscal", which the window hides at every show: reachable from the form model only.
#include "forms/comum/CamposDePeriodo.h"
#include "forms/fiscal/AtualFiscal.h"
#include "forms/fiscal/ReprocessaIcms.h"
#include "forms/fiscal/Sintegra.h"
#include "forms/precos/AjustePreco.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"

namespace talvex {

namespace {
// Pumps the pending window messages when an application exists, so the window keeps repainting
// during the long fiscal loops. With no application it does nothing.
void Respira() {
    if (vcl::Application* a = vcl::Application::current()) a->processMessages();
}

// The company fields as they were, put back however a run over the companies ends.
class EmpresaGuardada {
public:
    // Takes a copy of all five values when it is built: the company edit's text, the form's source
    // and destination companies, and the two global company codes.
    explicit EmpresaGuardada(TFPRIN& f)
        : f_(f), edit_(f.XTEditEmpresa.text()), origem_(f.SisEmpresa), destino_(f.SisEmpresaDestino),
          codigo_(SisCodEmpresa), codigoDestino_(SisCodEmpresaDestino) {}
    // Writes back all five values, also when the scope is left by an exception. It undoes whatever
    // the per-company callback in ReprocessaICMS wrote meanwhile.
    ~EmpresaGuardada() {
        f_.XTEditEmpresa.setText(edit_);
        f_.SisEmpresa = origem_;
        f_.SisEmpresaDestino = destino_;
        SisCodEmpresa = codigo_;
        SisCodEmpresaDestino = codigoDestino_;
    }
    // Copying is deleted, so only one object holds the saved values and restores them.
    EmpresaGuardada(const EmpresaGuardada&) = delete;
    EmpresaGuardada& operator=(const EmpresaGuardada&) = delete;

private:
    TFPRIN& f_;
    std::string edit_, origem_, destino_, codigo_, codigoDestino_;
};
}  // namespace

// Packs the work queries, the progress widgets, the home directory and the company and period
// texts into one context for tools::GeraSintegra. It returns true whatever that call did.
bool TFPRIN::GeraSintegra() {
    tools::ContextoSintegra c{QueryTrabalho,
                              QueryContingencia,
                              LabelInfo,
                              ProgressBarUni,
                              Dialogos(),
                              home_.dir(),
                              XTEditEmpresa.text(),
                              EditInicio.text(),
                              EditFim.text(),
                              [this] {
                                  // The reconnect callback closes the databases before it opens
                                  // them again.
                                  FechaBancos();
                                  FazConecaoBD();
                              },
                              Respira};
    tools::GeraSintegra(c);
    return true;
}

bool TFPRIN::ReprocessaICMS() {
    // Declared before the context, so its destructor runs only after tools::ReprocessaICMS has
    // returned.
    EmpresaGuardada guardada(*this);
    tools::ContextoReprocessaIcms c{QueryTrabalho,
                                    QueryContingencia,
                                    DatabaseContingencia,
                                    XTEditEmpresa,
                                    CheckBoxTodasasEmpresas,
                                    EditInicio,
                                    EditFim,
                                    LabelInfoEmpresa,
                                    ProgressBarEmp,
                                    ProgressBarUni,
                                    Dialogos(),
                                    Configuracao.DesabilitarTrigger,
                                    SisUsuarioBD,
                                    [this] {
                                        FechaBancos();
                                        FazConecaoBD();
                                    },
                                    Respira,
                                    [this](const std::string& codigo, bool todas) {
                                        SisEmpresa = codigo;
                                        SisCodEmpresa = codigo;
                                        if (!todas) return;
                                        SisEmpresaDestino = codigo;
                                        SisCodEmpresaDestino = codigo;
                                    }};
    return tools::ReprocessaICMS(c);
}

namespace {
// Builds the one context shape shared by the three "Atual Fiscal" buttons: two contingency
// queries, the tab's edits and label, the dialogs passed in, and the global company code.
tools::ContextoAtualFiscal ContextoAtualFiscal(TFPRIN& f, vcl::Dialogs& dialogos) {
    return {f.DatabaseContingencia, f.QueryContingencia, f.QueryContingencia2, f.Edit1,         f.Edit2,
            f.Edit3,                f.EditDtInicialNF,   f.EditDtFinalNF,      f.EditDtInicialInv, f.EditDtFinalInv,
            f.EditMesInv,           f.EditAnoInv,        f.LabelInfoNF,        dialogos,         SisCodEmpresa,
            [] { Respira(); }};
}
}  // namespace

void TFPRIN::BitBtn11Click() {
    // Each button builds its own context at click time and hands it to the tools function of the
    // same name.
    tools::ContextoAtualFiscal c = ContextoAtualFiscal(*this, Dialogos());
    tools::BitBtn11Click(c);
}

void TFPRIN::BitBtn12Click() {
    tools::ContextoAtualFiscal c = ContextoAtualFiscal(*this, Dialogos());
    tools::BitBtn12Click(c);
}

void TFPRIN::BitBtn13Click() {
    tools::ContextoAtualFiscal c = ContextoAtualFiscal(*this, Dialogos());
    tools::BitBtn13Click(c);
}

// Wires the hidden tab's handlers. It must run before the buttons or edits are used, since none of
// them has a handler until then.
void TFPRIN::LigaAtualFiscal() {
    BitBtn11.onClick = [this] { BitBtn11Click(); };
    BitBtn12.onClick = [this] { BitBtn12Click(); };
    BitBtn13.onClick = [this] { BitBtn13Click(); };
    // The first of these edits takes at most 9 characters and the second at most 6. Both filter
    // their key presses through KeyPressNumerico.
    Edit2.setMaxLength(9);
    Edit3.setMaxLength(6);
    for (vcl::Edit* e : {&Edit2, &Edit3}) e->onKeyPress = [](char& k) { KeyPressNumerico(k); };
    Edit2.onExit = [this] { tools::EditNumeroNFExit(Edit2); };
    Edit3.onExit = [this] { tools::EditFornecedorExit(Edit3); };
    for (vcl::Edit* e : {&EditDtInicialNF, &EditDtFinalNF, &EditDtInicialInv, &EditDtFinalInv}) {
        // Each lambda captures its own edit pointer, so enter and exit act on the edit that raised
        // them, not on the loop's last edit.
        e->onEnter = [e] { tools::DataPeriodoEnter(*e); };
        e->onExit = [this, e] { tools::DataAtualFiscalExit(*e, Dialogos()); };
    }
}

}  // namespace talvex
