#pragma once
// The schema probes after connecting, one place for the window and the programs that run its copies
// without it: the optional tables and columns of each database and the figures the runs read, and
// whether the official database holds a company.
#include <functional>
#include <string>

#include "forms/copiador/Ajustes.h"
#include "platform/db/Query.h"

namespace talvex {

struct SondasDoEsquema {
    bool UsaDescricaoFiscal = false;
    int TotalEmpresas = 0;
    std::string ScriptBd;
    bool TabelaPrecoNova = false;
    bool ExisteRegiao = false;
    bool ExisteUltimaConsNFEOF = false;
    bool ExisteCodigoCalc = false;
    bool ExisteTabelaDocFiscal = false;
    bool ExisteLayoutCodigo = false;
    bool ExisteFormOrigem = true;
    bool EXISTEUltimaConsNFEFC = false;
};

// The official database's probes into `s`, in order: a probe that fails leaves those before it set.
// `empresa` is the company whose parameters are read; `registroDaEmpresa`, when given, runs on `q`
// between the tables and the columns probed.
void SondaOficial(db::Query& q, const std::string& empresa, SondasDoEsquema& s,
                  const std::function<void(db::Query&)>& registroDaEmpresa = {});
// The contingency database's: a column it lacks clears the flag the official one set; the record of
// the copies of orders made there when it lacks it.
void SondaContingencia(db::Query& q, SondasDoEsquema& s, const std::function<void(db::Query&)>& registroDaEmpresa = {});

// What the probes found, into a copy run's settings.
void AplicaSondas(const SondasDoEsquema& s, copiador::AjustesCopia& a);

// Whether the official database (the database of `q`) holds the company.
bool EmpresaExiste(db::Query& q, const std::string& codigo);

}  // namespace talvex
