// The tool dialogs of the main menu: each made for one use, shown modally and freed, also when it
// fails.
#include "forms/cadastros/TFrmFaixaCodigo.h"
#include "forms/relatorios/TFInvSubst.h"
#include "forms/relatorios/TFrmDifEst.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"

namespace talvex {

tools::ContextoFerramentas TFPRIN::ContextoFerramentas() {
    return {DatabaseContingencia, QueryPesquisa,       QueryTrabalho, QueryContingencia,
            Dialogos(),           SisCodEmpresa,       SisCodEmpresaDestino,
            [] {
                if (vcl::Application* a = vcl::Application::current()) a->processMessages();
            }};
}

void TFPRIN::MenuItemFaixaCodigoClick() { tools::TFrmFaixaCodigo(ContextoFerramentas()).showModal(); }
void TFPRIN::MenuItemDifEstClick() { tools::TFrmDifEst(ContextoFerramentas()).showModal(); }
void TFPRIN::MenuItemInvSubstClick() { tools::TFInvSubst(ContextoFerramentas()).showModal(); }

}  // namespace talvex
