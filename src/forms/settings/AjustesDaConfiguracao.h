#pragma once
// What the reading of Config.ini gives a copy run's settings.
#include "forms/copiador/Ajustes.h"
#include "forms/settings/ConfigIni.h"

namespace talvex {

// The settings of Config.ini read at creation, into `a`; the rest of `a` is left as it is.
void AplicaConfiguracao(const ConfiguracaoInicial& c, copiador::AjustesCopia& a);

}  // namespace talvex
