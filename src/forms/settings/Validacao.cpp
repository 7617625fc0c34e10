#include "forms/settings/Validacao.h"

namespace talvex {
namespace {
// By hand, not <cctype>: the process locale must not widen what is accepted.
bool Digito(char c) { return c >= '0' && c <= '9'; }
bool Letra(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

std::optional<std::string> CodigoEmpresa(std::string_view texto) {
    if (texto.empty() || texto.size() > 3) return std::nullopt;
    for (char c : texto)
        if (!Digito(c)) return std::nullopt;
    return std::string(3 - texto.size(), '0') + std::string(texto);
}

bool IdentificadorBD(std::string_view nome) {
    if (nome.empty() || nome.size() > MaximoIdentificadorBD) return false;
    if (!Letra(nome[0]) && nome[0] != '_') return false;
    for (char c : nome.substr(1))
        if (!Letra(c) && !Digito(c) && c != '_' && c != '@' && c != '#' && c != '$') return false;
    return true;
}

bool NomeBancoSemCaminho(std::string_view nome) {
    return nome.size() <= MaximoNomeBanco && nome.find_first_of("/\\") == std::string_view::npos &&
           nome.find("..") == std::string_view::npos;
}

}  // namespace talvex
