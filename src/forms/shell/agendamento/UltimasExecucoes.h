#pragma once
// The day of the last successful scheduled run of each company, kept in the home so that a restart
// after a long outage copies every day since then: "UltimaExecucao.ini", one key per company code
// in the section [UltimaExecucao], the day as "dd/mm/yyyy". Written whole through a temporary file
// and readable by its owner only.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ini/IniFile.h"
#include "platform/rtl/DateTime.h"

namespace talvex {

class UltimasExecucoes {
public:
    explicit UltimasExecucoes(std::filesystem::path arquivo) : ini_(std::move(arquivo)) {}
    // The company's day; nothing when none was recorded, or the file or its value cannot be read.
    std::optional<rtl::TDateTime> Dia(const std::string& empresa) const;
    // ini::IniFileError when the file cannot be written.
    void Grava(const std::string& empresa, rtl::TDateTime dia);

private:
    mutable ini::IniFile ini_;
};

}  // namespace talvex
