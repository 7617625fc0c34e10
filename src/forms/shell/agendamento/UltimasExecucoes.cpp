/*
 * Keeps one last-run date per company code in the [UltimaExecucao] section of its own ini file.
 */
#include "forms/shell/agendamento/UltimasExecucoes.h"

namespace talvex {

namespace {
constexpr const char* kSecao = "UltimaExecucao";
}

std::optional<rtl::TDateTime> UltimasExecucoes::Dia(const std::string& empresa) const {
    try {
        // A missing key and an unparsable value both yield no date through TryStrToDate. A read
        // error is also turned into no date.
        return rtl::TryStrToDate(ini_.ReadString(kSecao, empresa, ""));
    } catch (const ini::IniFileError&) {
        return std::nullopt;
    }
}

void UltimasExecucoes::Grava(const std::string& empresa, rtl::TDateTime dia) {
    ini_.WriteString(kSecao, empresa, rtl::DateToStr(dia));
}

}  // namespace talvex
