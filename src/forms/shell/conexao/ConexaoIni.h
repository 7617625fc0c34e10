#pragma once
// Conexao.ini: eleven "Key=Value" lines without sections, written whole by the connection
// dialog and read back line by line. The file holds the database password in clear, so it is
// created readable by its owner only.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace talvex {

enum class ChaveConexao {
    Tipo,
    NmBdOficial,
    Local,
    IPBdOficial,
    IPBdUnificado,
    IPBdContigencia,
    NmBdContigencia,
    NmBdUnificado,
    LocalContigencia,
    UsuarioBD,
    SenhaBD,
};

inline constexpr std::size_t TotalChavesConexao = 11;
// The keys in the file's order.
inline constexpr std::array<std::string_view, TotalChavesConexao> NomesChavesConexao = {
    "Tipo",          "NmBdOficial",     "Local",           "IPBdOficial",
    "IPBdUnificado", "IPBdContigencia", "NmBdContigencia", "NmBdUnificado",
    "LocalContigencia", "UsuarioBD",    "SenhaBD",
};

// A value of Conexao.ini that must not be used; the message names the file and the key.
class ConexaoInvalida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a line of the file gives the key's value: the name before the first "=", blanks and
// tabs around it dropped, is the key as written. A value never gives a key, whatever it holds.
bool LinhaDaChave(std::string_view linha, ChaveConexao chave);
// Everything after the first "=" (the whole line when there is none).
std::string ValorDaLinha(std::string_view linha);

// The error of a database name (NmBdOficial, NmBdContigencia, NmBdUnificado) that would reach
// the file system or odbc.ini as a path, naming `arquivo` and the key; nothing for a good one.
std::optional<std::string> ErroNomeBanco(std::string_view arquivo, ChaveConexao chave, std::string_view nome);

// Walks the file line by line, calling `aplica` for the key a line gives. A missing file gives
// nothing; one that is no text (text/Encoding) is a ConexaoInvalida naming it.
void LeConexaoIni(const std::filesystem::path& arquivo,
                  const std::function<void(ChaveConexao, const std::string& valor)>& aplica);

// Writes the file anew with one "Key=Value" line per key in file order (CRLF, in the encoding the
// file had, its byte-order mark kept; Windows-1252 when new),
// mode 0600, through a temporary file in the same folder renamed over the old one: a crash or a
// failed write leaves the old file whole. std::runtime_error when it cannot be written.
void GravaConexaoIni(const std::filesystem::path& arquivo,
                     const std::array<std::string, TotalChavesConexao>& valores);

}  // namespace talvex
