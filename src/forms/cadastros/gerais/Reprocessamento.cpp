// The handlers bound to no control that copy one register table again on request.
#include "forms/cadastros/gerais/CadastrosGerais.h"

namespace talvex::replication {

namespace {
void reprocessa(ContextoCopia& ctx, const std::string& pergunta, const std::string& tabela) {
    if (ctx.Dialogos.messageBox(pergunta, "Confirmação?", vcl::MsgIcon::Question, vcl::MsgButtons::YesNo) != vcl::mrYes)
        return;
    const ResultadoCopia r = GeraCadastros(ctx, tabela, "", "CODIGO", false, "");
    if (!r.ok())
        ctx.Dialogos.messageBox("O seguinte erro ocorreu : " + r.primeiroErro, "Validação", vcl::MsgIcon::Information);
}
}  // namespace

void MenuItemNaturezaClick(ContextoCopia& ctx) {
    reprocessa(ctx, "Deseja reprocessar as natureza de operação?", "TBESTNATUREZA");
}

void Localdecobrana1Click(ContextoCopia& ctx) {
    reprocessa(ctx, "Deseja reprocessar os locais de cobrança?", "TBRECLOCAL_COBRANCA");
}

}  // namespace talvex::replication
