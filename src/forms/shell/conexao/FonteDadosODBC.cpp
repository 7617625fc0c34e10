/*
 * Chooses the data-source aliases by version index and builds the entries written for the official
 * and contingency databases. Versions 10 to 12 use ServerName and unquoted links, while older
 * versions and the fixed aliases "ODBCG" and "ODBCF" use a quoted EngineName. The file also gives
 * the data-source file to write and the fixed login parameters.
 */
#include "forms/shell/conexao/FonteDadosODBC.h"

#include <array>

#include "platform/db/Database.h"

namespace talvex {

namespace {
constexpr std::array<const char*, 6> AliasesCliente = {
    "ASA 7.0 Client Sample", "ASA 8.0 Client Sample",  "ASA 9.0 Client Sample",
    "ASA 10.0 Client Sample", "ASA 11.0 Client Sample", "ASA 12.0 Client Sample",
};
constexpr std::array<const char*, 6> AliasesServidor = {
    "ASA 7.0 Sample",  "ASA 8.0 Sample",  "ASA 9.0 Sample",
    "ASA 10.0 Sample", "ASA 11.0 Sample", "ASA 12.0 Sample",
};

std::string PorVersao(const std::array<const char*, 6>& lista, int versao, const std::string& atual) {
    // Example: index 0 gives the "ASA 7.0" name and index 5 the "ASA 12.0" name. An index of -1 or
    // 6 returns `atual` unchanged.
    return versao >= 0 && versao < static_cast<int>(lista.size()) ? lista[static_cast<std::size_t>(versao)] : atual;
}

// Versions 10 to 12 name the server and list the links without quotes.
bool VersaoNova(std::string_view alias) {
    // Matches by substring, so "ODBCG" and "ODBCF", which contain no version, take the older
    // format.
    return alias.find("11.0") != std::string_view::npos || alias.find("10.0") != std::string_view::npos ||
           alias.find("12.0") != std::string_view::npos;
}

std::string Aspas(const std::string& s) { return "\"" + s + "\""; }

ValoresFonteDados Nomeia(std::string_view alias, const std::string& banco) {
    ValoresFonteDados v;
    if (VersaoNova(alias)) {
        v.chaveNome = "ServerName";
        v.nome = banco;
    } else {
        v.chaveNome = "EngineName";
        v.nome = Aspas(banco);
    }
    return v;
}
}  // namespace

std::string AliasOficial(bool usarOdbcPadrao, int versao, const std::string& atual) {
    return usarOdbcPadrao ? PorVersao(AliasesCliente, versao, atual) : "ODBCG";
}

std::string AliasContingencia(bool usarOdbcPadrao, int versao, const std::string& atual) {
    return usarOdbcPadrao ? PorVersao(AliasesServidor, versao, atual) : "ODBCF";
}

ValoresFonteDados ValoresOficial(std::string_view alias, const std::string& banco, bool local, const std::string& ip) {
    ValoresFonteDados v = Nomeia(alias, banco);
    // A local or IP-less entry gets "SharedMemory,TCPIP{}" under versions 10 to 12 and the quoted
    // "TCPIP,SharedMemory" otherwise. With an IP, the link names that IP inside quotes whatever
    // the version.
    if (local || ip.empty())
        v.commLinks = VersaoNova(alias) ? "SharedMemory,TCPIP{}" : Aspas("TCPIP,SharedMemory");
    else
        v.commLinks = Aspas("TCPIP{IP=" + ip + "}, SharedMemory");
    return v;
}

ValoresFonteDados ValoresContingencia(std::string_view alias, const std::string& banco, bool local,
                                      const std::string& ip) {
    // With an IP, the contingency entry is identical to the official one built from the same
    // arguments.
    if (!ip.empty()) return ValoresOficial(alias, banco, local, ip);
    ValoresFonteDados v = Nomeia(alias, banco);
    v.commLinks = Aspas("TCPIP,SharedMemory");
    return v;
}

void GravaFonteDados(odbcini::OdbcDataSources& fontes, std::string_view alias, const ValoresFonteDados& v) {
    fontes.writeValue(alias, v.chaveNome, v.nome);
    fontes.writeValue(alias, "CommLinks", v.commLinks);
    // liveNessTimeout is always written, with "28600" unless the caller changed it.
    fontes.writeValue(alias, "LiveNessTimeout", v.liveNessTimeout);
}

odbcini::OdbcDataSources FontesDoUsuario() {
    const auto& arquivo = db::GetDatabaseEnvironment().dataSourceFile;
    // An empty path in the database environment falls back to the default-constructed data
    // sources.
    return arquivo.empty() ? odbcini::OdbcDataSources() : odbcini::OdbcDataSources(arquivo);
}

// User and password come first, and the sixteen fixed settings follow in this order.
std::vector<std::string> ParametrosBanco(const std::string& usuario, const std::string& senha) {
    return {
        "USER NAME=" + usuario,
        "PASSWORD=" + senha,
        "OPEN MODE=READ/WRITE",
        "BATCH COUNT=200",
        "LANGDRIVER=SYDC850",
        "MAX ROWS=-1",
        "SCHEMA CACHE DIR=",
        "SCHEMA CACHE SIZE=8",
        "SCHEMA CACHE TIME=-1",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
        "SQLQRYMODE=",
        "ENABLE SCHEMA CACHE=FALSE",
        "ENABLE BCD=FALSE",
        "ROWSET SIZE=20",
        "BLOBS TO CACHE=65535",
        "BLOB SIZE=32",
    };
}

}  // namespace talvex
