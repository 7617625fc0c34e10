#pragma once
// What the stock copies read besides the product copy: the prefix filter and the stock settings
// (copied when the run starts), the progress of the tabs "Cadastros" and "Movimentação:", the
// movement period, the settings file that keeps the day of the last stock-place copy, and the copy
// of one missing price item that the grid copy calls.
#include <functional>
#include <string>

#include "forms/transfer/ContextoProduto.h"
#include "forms/transfer/FiltroSigla.h"
#include "forms/transfer/Resultado.h"
#include "platform/ini/IniFile.h"
#include "platform/vcl/Controls.h"

namespace talvex::replication {

struct AjustesEstoque {
    bool AtualizarPEN = false;  // rows written permit negative stock
    std::string SisEmpresa;     // the company the product copy reads
};

struct ContextoEstoque {
    transfer::ContextoProduto produto;
    transfer::AjustesSigla sigla;
    AjustesEstoque ajustes;
    vcl::Label& LabelInfoCad;
    vcl::ProgressBar& ProgressBarRepCad;
    vcl::Label& LabelInfo;            // movement tab
    vcl::ProgressBar& ProgressBarUni;
    vcl::Edit& EditInicio;            // the movement period, "dd/mm/yyyy"
    vcl::Edit& EditFim;
    ini::IniFile* ConfigIni;          // [Inicial] DataExecucaoCmp; none: not kept
    // One price item copied when the contingency database lacks it (product, colour, size, table).
    std::function<transfer::ResultadoCopia(const std::string&, const std::string&, const std::string&,
                                           const std::string&)>
        ReplicaPrecoEspecifico;
};

}  // namespace talvex::replication
