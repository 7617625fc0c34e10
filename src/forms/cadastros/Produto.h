#pragma once
// One product of the official database made present in the contingency database as a product of
// the destination company: inserted with the lookup records it names, its grid rows and its
// stock places when missing; its columns overwritten, and the grid and stock-place rows it lacks
// added, when present.
#include <string>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::transfer {

// Copied: inserted or updated. Skipped: left alone by the skip rules of the registers run
// (`Reprocessando` with the tab's check boxes), or missing in the official database. A failure is
// one run-log line; the triggers are on again on every way out. `ProdutoEspecifico` changes
// nothing.
copiador::ResultadoCopia VerificaProduto(copiador::ContextoCopia& ctx, const std::string& pEmpresa,
                                         const std::string& PProduto, bool Reprocessando, bool ProdutoEspecifico);

}  // namespace talvex::transfer
