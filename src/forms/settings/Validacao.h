#pragma once
// Checks of values read from the settings files that end up inside SQL text, a key of every
// copied row or a file name: what passes here can be pasted without quoting.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace talvex {

// One to three ASCII digits, zero-padded to three ("1" -> "001"); nothing otherwise.
std::optional<std::string> CodigoEmpresa(std::string_view texto);

inline constexpr std::size_t MaximoIdentificadorBD = 128;

// A plain database identifier: [A-Za-z_][A-Za-z0-9_@#$]*, at most MaximoIdentificadorBD long.
bool IdentificadorBD(std::string_view nome);

inline constexpr std::size_t MaximoNomeBanco = 128;

// A database name that names a file of its own in the data folder and a plain value in odbc.ini:
// no "/", "\" or "..", at most MaximoNomeBanco long. Empty passes: not configured.
bool NomeBancoSemCaminho(std::string_view nome);

}  // namespace talvex
