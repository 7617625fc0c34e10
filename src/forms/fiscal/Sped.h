#pragma once
// ECF > "SPED": the period dialog, then the inputs a SPED generation through the fiscal printer
// would take. No printer library is reachable here: nothing is generated, written or shown.
#include <functional>
#include <optional>
#include <string>

#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

class TFrmPeriodo;

struct EntradasSped {
    std::string ArquivoDestino = "SPED.txt";
    std::string ArquivoOrigem = "Download.mfd";
    std::string Perfil;  // "A", "B" or "T"
    std::string Cfop = "5102";
    std::string CodigoObsLancamento;
    std::string AliquotaPis = "0,00";
    std::string AliquotaCofins = "0,00";
    std::string NomeEmpresa;
    std::string CodigoIbge;
    std::string TipoDownload = "1";
    std::string Usuario = "1";
    std::string Flag = "1";
    std::string DataInicial;  // ddmmyyyy
    std::string DataFinal;
};

// The inputs as the confirmed dialog holds them.
EntradasSped ColetaSped(const TFrmPeriodo& f);

// The item; the inputs when the dialog was confirmed. `processMessages`: the window breathes.
std::optional<EntradasSped> SPED1Click(vcl::Dialogs& dialogos, const std::function<void()>& processMessages);

}  // namespace talvex::tools
