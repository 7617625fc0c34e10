#pragma once
// The copy fixture and the product copy of company 001 with the fixture's settings.
#include "forms/cadastros/Produto.h"
#include "forms/copiador/CopiaFixture.h"

namespace talvex::transfer::testing {

class ProdutoFixture : public CopiaFixture {
protected:
    ResultadoCopia copia(const std::string& codigo, bool reprocessando = false) {
        return VerificaProduto(ctx, "001", codigo, reprocessando, false);
    }
};

}  // namespace talvex::transfer::testing
