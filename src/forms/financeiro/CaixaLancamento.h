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
// paid; the write-off copy books its own on the day it runs. Both in the same cash box, of origin
// 'REC', with the document, "CLIENTE:" + the customer in COMPLEMENTO2, and the payment's cash and
// cheque parts; each with its link rows, which name the instalment and the moment of the payment
// (an official cash book may hold receipts without them).
struct PagamentoNoCaixa {
    std::string empresa, caixa, documento, complemento2;
    db::Value dinheiro, cheque;  // a null as 0
    db::Value dia;               // the payment's day, or its moment
};
// The texts below take it as their parameters (bound).
copiador::Chave ParametrosDoPagamento(const PagamentoNoCaixa& p);
// The payment's entry without a link row, dated the day it was paid: an official receipt without links.
std::vector<std::string> LancamentoOficialDoPagamento();
// The payment's entries with a link dated the day it was paid: their DATA and CODIGO, the earliest first.
std::vector<std::string> LancamentosPropriosDoPagamento();

// The entries that link one write-off's payment, whichever copy booked them and in whichever box (the
// official cash book may book a receipt in another box than the financial cash the write-off copy
// books in): their CAIXA, DATA and CODIGO (found by the write-off, not in the key's order).
std::vector<std::string> LigacoesDaBaixa();
struct BaixaNoCaixa {
    std::string empresa;
    db::Value cliente, serie, documento, parcela, pagamento;
};
copiador::Chave ParametrosDaBaixa(const BaixaNoCaixa& b);

// Whether the entry of this key has a link row. Parameters EMPRESA, CAIXA, DATA, CODIGO.
std::vector<std::string> LancamentoLigado();

}  // namespace talvex::transfer
