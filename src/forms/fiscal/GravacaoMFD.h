#pragma once
// The coupons of an MFD dump stored in TBPEDIDOMFD and their items in TBPEDIDOITEMMFD (both made
// when missing): the tables' earlier contents are replaced in one transaction, so a failure keeps
// them as they were. Ids run 1, 2, 3 ... in the order of the coupons.
#include <string>
#include <vector>

#include "forms/fiscal/LeituraMFD.h"
#include "platform/db/Database.h"

namespace talvex::tools {

// Both tables, when the catalogue has no row of theirs.
void CriaTabelasMFD(db::Database& banco);

// `empresa`: the company written on every row (SisEmpresa).
void GravaMFD(db::Database& banco, const std::string& empresa, const std::vector<CupomMFD>& cupons);

}  // namespace talvex::tools
