#pragma once
// The values each connection writes into the user's data-source entry of its alias (the
// registry's ODBC.INI key on the original platform), and the alias and login parameters of the
// database components.
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbcini/OdbcDataSources.h"

namespace talvex {

// Alias of the official database: by version index with the standard data sources, else
// "ODBCG". An index out of the list keeps `atual`.
std::string AliasOficial(bool usarOdbcPadrao, int versao, const std::string& atual);
// The same for the contingency database ("ASA n.0 Sample" or "ODBCF").
std::string AliasContingencia(bool usarOdbcPadrao, int versao, const std::string& atual);

struct ValoresFonteDados {
    std::string chaveNome;  // "ServerName" (versions 10 to 12) or "EngineName"
    std::string nome;       // the database name; within double quotes for EngineName
    std::string commLinks;  // double quotes included where the entry has them
    std::string liveNessTimeout = "28600";
};

// The official database's entry: from the "Local?" box and the IP.
ValoresFonteDados ValoresOficial(std::string_view alias, const std::string& banco, bool local, const std::string& ip);
// The contingency database's entry: as the official one when an IP is given, else
// "TCPIP,SharedMemory" within double quotes whatever the version and the box.
ValoresFonteDados ValoresContingencia(std::string_view alias, const std::string& banco, bool local,
                                      const std::string& ip);

// Writes the three values into the alias's section (created when missing).
void GravaFonteDados(odbcini::OdbcDataSources& fontes, std::string_view alias, const ValoresFonteDados& v);

// The data-source file the database components read: the one of the database environment,
// else the user's default one.
odbcini::OdbcDataSources FontesDoUsuario();

// Login parameters: user and password, then the fixed ones.
std::vector<std::string> ParametrosBanco(const std::string& usuario, const std::string& senha);

}  // namespace talvex
