/*
 * Reads and writes the flat "Key=Value" file of the connection. LeTexto loads the raw bytes and
 * decodes them, noting the encoding. LeConexaoIni hands the value of each line that matches a key
 * to a callback. GravaConexaoIni rebuilds the whole file in key order, in the encoding the old
 * file had.
 */
#include "forms/shell/conexao/ConexaoIni.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "forms/settings/Validacao.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/text/Encoding.h"

namespace talvex {

bool LinhaDaChave(std::string_view linha, ChaveConexao chave) {
    const auto igual = linha.find('=');
    if (igual == std::string_view::npos) return false;
    std::string_view nome = linha.substr(0, igual);
    const auto inicio = nome.find_first_not_of(" \t");
    if (inicio == std::string_view::npos) return false;
    // Trims blanks and tabs at both ends of the name. Example: "  Tipo \t=1" gives "Tipo". The end
    // offset is taken within the name only, so the value is never looked at.
    nome = nome.substr(inicio, nome.find_last_not_of(" \t") + 1 - inicio);
    return nome == NomesChavesConexao[static_cast<std::size_t>(chave)];
}

std::string ValorDaLinha(std::string_view linha) {
    const auto igual = linha.find('=');
    // The value is not trimmed and may itself hold "=". Example: "SenhaBD=a=b" gives "a=b", and
    // "Tipo= 1" gives " 1".
    return std::string(igual == std::string_view::npos ? linha : linha.substr(igual + 1));
}

std::optional<std::string> ErroNomeBanco(std::string_view arquivo, ChaveConexao chave, std::string_view nome) {
    // A name that NomeBancoSemCaminho accepts has no error. Otherwise an overlong name gets the
    // length message, and any other name gets the path message.
    if (NomeBancoSemCaminho(nome)) return std::nullopt;
    const std::string inicio = std::string(arquivo) + ": " +
                               std::string(NomesChavesConexao[static_cast<std::size_t>(chave)]) + " inválido: ";
    if (nome.size() > MaximoNomeBanco)
        return inicio + "nome com " + std::to_string(nome.size()) + " caracteres (use até " +
               std::to_string(MaximoNomeBanco) + ")";
    return inicio + "\"" + std::string(nome) + "\" (use um nome sem /, \\ ou ..)";
}

namespace {
// The file's text, and how it is written; nothing when there is none to read.
std::optional<text::DecodedText> LeTexto(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    // A file that cannot be opened is treated as absent, so reading yields no keys and writing
    // uses Windows-1252.
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    try {
        return text::DecodeText(bytes.str());
    } catch (const text::EncodingError& e) {
        throw ConexaoInvalida("O arquivo " + arquivo.string() + " não pode ser lido como configurações: " + e.what());
    }
}
}  // namespace

void LeConexaoIni(const std::filesystem::path& arquivo,
                  const std::function<void(ChaveConexao, const std::string&)>& aplica) {
    const auto lido = LeTexto(arquivo);
    if (!lido) return;
    std::istringstream texto(lido->text);
    for (std::string linha; std::getline(texto, linha);) {
        // Lines end in CRLF, and getline leaves the CR, which would otherwise stay at the end of
        // every value.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        // A key given on several lines calls `aplica` once per line, in file order.
        for (std::size_t i = 0; i < TotalChavesConexao; ++i) {
            const auto chave = static_cast<ChaveConexao>(i);
            if (LinhaDaChave(linha, chave)) aplica(chave, ValorDaLinha(linha));
        }
    }
}

void GravaConexaoIni(const std::filesystem::path& arquivo,
                     const std::array<std::string, TotalChavesConexao>& valores) {
    std::string texto;
    for (std::size_t i = 0; i < TotalChavesConexao; ++i)
        texto.append(NomesChavesConexao[i]).append("=").append(valores[i]).append("\r\n");
    // In the encoding the file has (an editor's byte-order mark kept); Windows-1252 when new or unreadable.
    text::Encoding codificacao = text::Encoding::Cp1252;
    try {
        // An old file that cannot be decoded does not stop the write; it is replaced in
        // Windows-1252.
        if (const auto antes = LeTexto(arquivo)) codificacao = antes->encoding;
    } catch (const ConexaoInvalida&) {
    }
    const std::string bytes = text::EncodeText(texto, codificacao);

    // It holds the database password: readable by its owner only, whatever it was before.
    arquivo::GravaSubstituindo(arquivo, bytes, 0600);
}

}  // namespace talvex
