#pragma once
// The generic copy of register tables, driven by the official database's catalogue, its column
// update, and the users copy. Each returns what it did; every failure is one run-log line.
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"

namespace talvex::replication {

using copiador::ContextoCopia;
using copiador::ResultadoCopia;

// One table of the generic copy: what the caller states about it.
struct Copia {
    std::string tabela;           // as the caller writes it; also in the trace's name
    std::string script;           // column list of the source; empty: all
    std::string codigoPrincipal;  // ascending whole-number code: only rows above the destination's highest
    bool empresaForcada = false;  // per company without asking the catalogue for keys
    std::string ignoraCampo;      // column left out of the insert
    std::string filtro;           // extra source condition, appended as it stands
    std::string chaveSemCatalogo; // the guard's column when the catalogue gives no key
};

// Inserts into the contingency table every official row of the running company whose key is
// missing there, one batch per row; `passo` names the copy in the run log. A failing row leaves
// its batch in Sqls/RepCadastro<tabela>.txt, is logged and skipped.
ResultadoCopia CopiaCadastro(ContextoCopia& ctx, const Copia& c, const std::string& passo);
ResultadoCopia GeraCadastros(ContextoCopia& ctx, const std::string& NomeTabela, const std::string& Script,
                             const std::string& CodigoPrincipal, bool ExisteEmpresaPar, const std::string& IgnoraCampo);

// Overwrites the listed columns of the contingency rows with the official values of the same key,
// in one transaction: the first failing row undoes the whole table. Only with "Atualiza Cadastros
// Gerais?" ticked. `ProgressBar` is ProgressBarSec, the only bar the window gives it. A table without key columns is left alone with a run-log line. TBGERSENHA is
// matched on NOME.
ResultadoCopia AtualizaCadastro(ContextoCopia& ctx, const std::string& NomeTabela,
                                const std::vector<std::string>& CamposAtualizaveis, const std::string& Condicao,
                                vcl::ProgressBar* ProgressBar, const std::string& passo);
ResultadoCopia AtualizaCadastros(ContextoCopia& ctx, const std::string& NomeTabela,
                                 const std::vector<std::string>& CamposAtualizaveis, const std::string& Condicao,
                                 vcl::ProgressBar* ProgressBar);

// Users: inserts the missing ones (matched on NOME), refreshes the password of the others.
ResultadoCopia VerificaSenha(ContextoCopia& ctx);

// Handlers of the main window bound to no control: ask, then copy the table.
void MenuItemNaturezaClick(ContextoCopia& ctx);
void Localdecobrana1Click(ContextoCopia& ctx);

}  // namespace talvex::replication
