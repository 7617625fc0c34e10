/*
 * SPED1Click shows the period dialog modally and, only on OK, ColetaSped copies its profile,
 * company name, IBGE code and period (as ddmmyyyy) into EntradasSped; every other field keeps its
 * default.
 */
#include "forms/fiscal/Sped.h"

#include "forms/comum/TFrmPeriodo.h"

namespace talvex::tools {

EntradasSped ColetaSped(const TFrmPeriodo& f) {
    EntradasSped e;
    e.Perfil = f.ComboBoxPerfil.text();
    e.NomeEmpresa = f.EditEmpresa.text();
    e.CodigoIbge = f.EditIBGE.text();
    e.DataInicial = rtl::FormatDateTime("ddmmyyyy", f.Inicio());
    e.DataFinal = rtl::FormatDateTime("ddmmyyyy", f.Fim());
    return e;
}

std::optional<EntradasSped> SPED1Click(vcl::Dialogs& dialogos, const std::function<void()>& processMessages) {
    TFrmPeriodo FrmPeriodo(dialogos);
    if (dialogos.showModal(FrmPeriodo) != vcl::mrOk) return std::nullopt;
    EntradasSped e = ColetaSped(FrmPeriodo);
    if (processMessages) processMessages();
    return e;
}

}  // namespace talvex::tools
