/*
 * Asks the user for one code, turns it into a fixed-width code and hands it to a copy callback.
 * The two click handlers bind that callback to VerificaProduto with eight digits or to
 * VerificaCliente with six. A parse error or a copy error is caught and shown in a box, so it
 * never reaches the caller.
 */
#include "forms/cadastros/CadastroInformado.h"

#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/Produto.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex::transfer {

void CadastraInformado(copiador::ContextoCopia& ctx, const std::string& titulo, const std::string& pergunta,
                       int digitos, const std::function<void(const std::string& codigo)>& copia) {
    const std::string resposta = ctx.Dialogos.inputBox(titulo, pergunta, "");
    // A cancelled or blank answer does nothing and shows no box.
    if (resposta.empty()) return;
    try {
        // The answer goes through an integer before it is written back with `digitos` digits, so
        // leading zeros the user types do not change the code. A non-numeric answer throws here
        // and lands in the catch below.
        copia(StrZero(static_cast<double>(rtl::StrToInt(resposta)), digitos, 0));
    } catch (const std::exception& e) {
        ctx.Dialogos.messageBox(std::string("O seguinte erro ocorreu : ") + e.what(), "Validação",
                                vcl::MsgIcon::Information);
    }
}

void CadastraProduto1Click(copiador::ContextoCopia& ctx, const std::string& empresa) {
    // The lambda captures by reference, which is safe because CadastraInformado calls it before
    // returning.
    CadastraInformado(ctx, "Novo Produto", "Informe o Produto", 8,
                      [&](const std::string& codigo) { VerificaProduto(ctx, empresa, codigo, false, false); });
}

void Cdigo1Click(copiador::ContextoCopia& ctx, const std::string& empresa) {
    CadastraInformado(ctx, "Novo cliente", "Informe o cliente", 6,
                      [&](const std::string& codigo) { VerificaCliente(ctx, empresa, codigo, false, false, false); });
}

}  // namespace talvex::transfer
