#pragma once
// The money movements of the movement period: the cash-register movements with their closings, and
// the cash-book entries. A row the contingency database has is left alone, but for a register
// movement there without its closing, which gets it. No trigger switch.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kPrefixoMovRegistradora = "Erro no processando mov registradora : ";
inline constexpr const char* kPrefixoMovCaixa = "Erro no processando mov caixa : ";
inline constexpr const char* kTracoMovRegistradora = "VEXFCLogMovRegistradora.txt";
inline constexpr const char* kTracoMovCaixa = "VEXFCLogMovcAIA.txt";

// The company's register movements registered in the movement period (Inicio to Fim), but those of
// type '6' and those of a sale that has neither a fiscal-printer number nor an invoice, one step of
// ProgressBarUni each. The sale a movement belongs to is copied first (under its own number). A
// missing movement is written with its closing (when the destination lacks that closing); a
// movement there without a closing gets the source's, with the closing row when missing. Each
// column is read from its own table: the closing is the one of the movement's register. Each
// movement is one batch, saved as kTracoMovRegistradora. The movements of a sale that could not be
// copied are left out, each a failure (the sale's copy says why, once), and the step goes on; any
// other failure ends the step: one run-log line naming the movement and one MemoLog line
// (kPrefixoMovRegistradora).
copiador::ResultadoCopia VerificaMovRegistradora(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

// The company's cash-book entries of the movement period, each written under the destination company
// with its own code when the destination lacks that company, day, code and cash (the cost-centre,
// application, transfer and accounting columns written NULL), with its link rows to the payments it
// receives (those an entry copied before lacks), saved as kTracoMovCaixa. The write-off copy's own
// entries of the same payment go in the same text; one of another payment under the entry's key
// moves to the day's next code. A rerun writes nothing. The first failure ends the step
// (kPrefixoMovCaixa).
copiador::ResultadoCopia VerificaMovcAIXA(copiador::ContextoCopia& ctx, const std::string& pEmpresa);

}  // namespace talvex::transfer
