#pragma once
// The sales of the movement period (Inicio to Fim, both days included) copied order by order, each
// under its own number: the sales with an invoice (NF or NFC-e) and the coupon sales of a fiscal
// printer, one family. An order the contingency database lacks is written in one batch with the
// stock movements of its items, whole or not at all, in a transaction of the contingency database
// that also holds its fiscal-document rows; a sale with an invoice that is there already gets its
// invoice data (and its first NFC-e record when it has none), and only when they differ, so a rerun
// writes nothing. The first failure ends the step: one line in MemoLog (the prefix and the
// database's text) and one in the run log; the orders before it stay written.
//
// Entry points of the movement run: each takes the run's context and the source company, as a
// table of steps calls them.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kPrefixoVendasNota = "Erro no processando de vendas com N.F. : ";
inline constexpr const char* kPrefixoVendasCupom = "Erro no processando de vendas com C.F. : ";
inline constexpr const char* kSelecaoVendasNota = "vendacomnota.txt";
inline constexpr const char* kSelecaoVendasCupom = "vendacomcupom.txt";
inline constexpr const char* kTracoVendaNota = "VEXFCLogVendaNota.txt";
inline constexpr const char* kTracoVendaCupom = "VEXFCLogVendaCupom.txt";

// The sales with an invoice ("Vendas N.F.->"): not proposals, not cancelled, with an invoice number
// or an NFC-e (any sale with GeraVENDASsemECFNF).
copiador::ResultadoCopia VerificaNotas(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

// The coupon sales ("Vendas C.F. ->"): with a fiscal printer's number (any sale with
// ReplicarVendaSEMVerCFNF); each order's Z reduction first; one that is there already is left alone.
copiador::ResultadoCopia VerificaCupom(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

}  // namespace talvex::transfer
