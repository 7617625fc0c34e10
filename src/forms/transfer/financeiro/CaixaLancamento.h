#pragma once
// The next cash-book entry code of a company, cash and day.
#include <string>
#include <vector>

#include "forms/copiador/Lote.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

// The business database's procedure gives the code; a code already booked for that company, day
// and cash is never given again. Five digits. A failure of the procedure reaches the caller with
// the database's text.
std::string NovoCodigoCxaLancto(db::Query& q, const std::string& Empresa, const std::string& Caixa, rtl::TDateTime Data);

// A payment of a receivable in the cash book. The official database books it on the day it was
// paid; the write-off copy books its own on the day it runs, with a link row that names the payment.
// Both in the same cash box, of origin 'REC', with the document, "CLIENTE:" + the customer in
// COMPLEMENTO2, and the payment's cash and cheque parts.
struct PagamentoNoCaixa {
    std::string empresa, caixa, documento, complemento2;
    db::Value dinheiro, cheque;  // a null as 0
    db::Value dia;               // the payment's day, or its moment
};
// The texts below take it as their parameters (bound).
copiador::Chave ParametrosDoPagamento(const PagamentoNoCaixa& p);
// The payment's entry without a link row: the official one, copied.
std::vector<std::string> LancamentoOficialDoPagamento();
// The write-off copy's own entries of the payment: their DATA and CODIGO, the earliest first.
std::vector<std::string> LancamentosPropriosDoPagamento();
// Whether the entry of this key is the write-off copy's own (it has a link row). Parameters
// EMPRESA, CAIXA, DATA, CODIGO.
std::vector<std::string> LancamentoProprio();

}  // namespace talvex::transfer
