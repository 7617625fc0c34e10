#pragma once
// The copy fixture and the customer copy of company 001 with the fixture's settings.
#include "forms/cadastros/Cliente.h"
#include "forms/copiador/CopiaFixture.h"

namespace talvex::transfer::testing {

class ClienteFixture : public CopiaFixture {
protected:
    ResultadoCopia copia(const std::string& codigo, bool vexFC = false) {
        return VerificaCliente(ctx, "001", codigo, false, false, vexFC);
    }
};

}  // namespace talvex::transfer::testing
