#pragma once
// The changed-records fixture and the stock-entry copy of company 001 over the run's movement
// period (ajustes.Inicio, ajustes.Fim).
#include "forms/cadastros/AlteradosFixture.h"
#include "forms/estoque/entradas/Entrada.h"

namespace talvex::transfer::testing {

class EntradaFixture : public replication::testing::AlteradosFixture {
protected:
    ResultadoCopia copia(bool cancelado) { return VerificaEntrada(ctx, "001", false, true, cancelado); }
};

}  // namespace talvex::transfer::testing
