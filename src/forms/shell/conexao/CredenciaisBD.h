#pragma once
// The two fixed database passwords of the installation: the default one (UsarSenhaPadraoBD)
// and the fallback used when no user or no password is configured.
#include <string_view>

namespace talvex {

inline constexpr std::string_view UsuarioPadraoBD = "DBA";
inline constexpr std::string_view SenhaPadraoBD = "RTSGK58AFIX3O5YSG61951RVTGF9";

inline constexpr std::string_view UsuarioReservaBD = "dba";
inline constexpr std::string_view SenhaReservaBD = "LEVYIJPAGAGQHK01Q678CWIWPR0Z";

static_assert(SenhaPadraoBD.size() == 28 && SenhaReservaBD.size() == 28);
static_assert(SenhaPadraoBD != SenhaReservaBD);

}  // namespace talvex
