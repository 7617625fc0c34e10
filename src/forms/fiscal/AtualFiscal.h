#pragma once
// The tab "Atual Fiscal": entry invoices of the contingency database cancelled one by one or a
// period at a time through its procedure DBA.CANCELA_ENTRADA, and the fiscal monthly stock
// (TBESFESTOQUEMENSAL) of one month rebuilt from the fiscal books of a period.
#include <functional>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

struct ContextoAtualFiscal {
    db::Database& DatabaseContingencia;
    db::Query& QueryContingencia;
    db::Query& QueryContingencia2;
    vcl::Edit& Edit1;  // series
    vcl::Edit& Edit2;  // invoice number
    vcl::Edit& Edit3;  // supplier
    vcl::Edit& EditDtInicialNF;
    vcl::Edit& EditDtFinalNF;
    vcl::Edit& EditDtInicialInv;
    vcl::Edit& EditDtFinalInv;
    vcl::Edit& EditMesInv;
    vcl::Edit& EditAnoInv;
    vcl::Label& LabelInfoNF;
    vcl::Dialogs& Dialogos;
    std::string Empresa;  // SisCodEmpresa
    std::function<void()> respira = [] {};
};

// "&Excluir Nota" of "Dados NF.": the invoice of the series, number and supplier typed.
void BitBtn11Click(ContextoAtualFiscal& c);
// "&Excluir Nota" of "Periodo das notas:": every invoice entered in the period, one after another
// (those cancelled before a failure stay cancelled).
void BitBtn12Click(ContextoAtualFiscal& c);
// "&AtualizarInv.": the month's rows of the company zeroed, then each product grade the fiscal books
// moved in the period written with its exits less its entries, all in one transaction. The month
// and year are written as the table keeps them ("01", "2024") whatever was typed ("1").
void BitBtn13Click(ContextoAtualFiscal& c);

// Leaving a date edit of the tab: an empty text stays; otherwise the masked digits read as a date
// and written back as "dd/mm/yyyy", or "Data Inválida" and the focus back on the edit.
void DataAtualFiscalExit(vcl::Edit& e, vcl::Dialogs& dialogos);

}  // namespace talvex::tools
