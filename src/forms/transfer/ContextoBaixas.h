#pragma once
// What the receivable write-off copy works with besides a copy's context: the cash settings, the
// memo its error lines go to, the label of its progress and the source company as the window's
// company edit holds it.
#include <string>

#include "forms/transfer/ContextoCopia.h"

namespace talvex::transfer {

struct AjustesBaixas {
    std::string EmpresaOrigem;      // the text of XTEditEmpresa: source rows, EMPRESA_BAIXA, the register movement
    std::string Registradora;       // [Inicial] Registradora
    std::string CaixaFinanceiro;    // [Inicial] CaixaFinanceiro: empty, no cash entry
    std::string HistoricoCaixa;     // [Inicial] HistoricoCaixa
    std::string SisUsuario;         // [Inicial] UsuarioPadrao; "MASTER" when empty
    std::string DtHoraUltimaBaixa;  // [ConfigGeral] DtHoraUltimaBaixa, read when the copy starts
};

struct ContextoBaixas {
    ContextoCopia copia;
    AjustesBaixas ajustes;
    vcl::Memo& MemoLog;               // the four lines of a failure
    vcl::Label* Rotulo = nullptr;     // LabelInfoDocs (by value) or LabelInfo (by document)
    vcl::ProgressBar* Pg = nullptr;   // shown while the copy runs
};

}  // namespace talvex::transfer
