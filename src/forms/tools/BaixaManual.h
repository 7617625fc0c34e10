#pragma once
// The tab "Baixa Manual": by value it hands the period to the receivable write-off copy; otherwise
// it lists the contingency database's open instalments due in the period in the due-documents
// dialog and writes off, in full, every one left marked, one atomic batch per instalment.
#include <string>

#include "forms/transfer/ContextoBaixas.h"
#include "platform/db/MemTable.h"
#include "platform/vcl/Controls.h"

namespace talvex::tools {

struct ContextoBaixaManual {
    transfer::ContextoBaixas baixas;  // its label and bar: LabelInfoDocs and ProgressBarInfoDocs
    db::MemTable& SQLMemQueryDocVencido;
    vcl::Edit& EditDtInicioBaixa;
    vcl::Edit& EditDtFinalBaixa;
    vcl::CheckBox& CheckBoxBaixaValor;
    vcl::Label& LabelInfoDocs;
    vcl::ProgressBar& ProgressBarInfoDocs;
    std::string UsuarioPadrao;  // [ConfigGeral] UsuarioPadrao: the write-off's user
    bool Automatico = false;    // an automatic run shows no end message
};

// "&Baixar". A failure (a batch, the period, the selection) is one run-log line and reaches the
// caller; no success message follows it, and the label keeps the step it stopped at.
void BitBtnVerBaixasClick(ContextoBaixaManual& c);

// The date edits of the write-off periods: entering leaves the digits; leaving masks them as a date
// and refuses one that is not ("Data Inválida", the focus back on the edit).
void DataPeriodoEnter(vcl::Edit& e);
void DataPeriodoExit(vcl::Edit& e, vcl::Dialogs& dialogos);

}  // namespace talvex::tools
