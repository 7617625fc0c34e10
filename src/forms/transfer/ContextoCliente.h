#pragma once
// What the customer copy reads besides the copy context: its settings (copied when the run
// starts), the customer group's check boxes and the official query component it reads through.
#include "forms/transfer/ContextoCopia.h"

namespace talvex::transfer {

struct AjustesCliente {
    bool UtilizaRegraicms = false;  // the company row's ICMS columns
    bool ExisteCodigoCalc = false;  // the company row's CODIGO_CALC exists
    bool Automatico = false;        // on the schedule: a failure goes to the run log, no box waits
};

struct ContextoCliente {
    ContextoCopia copia;
    AjustesCliente ajustes;
    db::Query& QueryCliente;             // official: the customer, its rule links
    vcl::CheckBox& CheckBoxCliAtualizar;  // "Atualizar Registros?"
    vcl::CheckBox& CheckBoxRepCliente;    // "Replicar Cliente novos?"
};

}  // namespace talvex::transfer
