/*
 * Reads coupon files into UTF-8 lines and checks them, then pulls items, trailer and file-name
 * parts out of those lines. LeConteudoCupom rejects empty or oversized input, decodes through
 * Decodifica, splits the text into lines and, only when decoding raised no failure, runs
 * ConfereLinhas, so the failure kept is always the first one found. The extractors (Campo,
 * ItensDoCupom, RodapeDoCupom, ClienteDoCampo) work on the lines whether or not a failure was
 * recorded, and read a missing field as empty. LeNomeCupom checks a file name on its own, without
 * the contents.
 */
#include "forms/cupom/arquivo/LeituraCupom.h"

#include <cstdio>

#include "forms/cupom/arquivo/FormatoCupom.h"
#include "platform/arquivo/Leitura.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Lines.h"
#include "platform/text/Utf.h"

namespace talvex::cupom {

namespace {

constexpr std::string_view SeparadorUtf8 = "\xC2\xB3";

// Any code point at or below the space counts as blank, so tabs, CR and other control characters
// are trimmed too.
bool Branco(char32_t c) { return c <= U' '; }

// An all-blank value trims to empty.
std::u32string Apara(std::u32string_view s) {
    std::size_t i = 0, f = s.size();
    while (i < f && Branco(s[i])) ++i;
    while (f > i && Branco(s[f - 1])) --f;
    return std::u32string(s.substr(i, f - i));
}

std::string Utf8(std::u32string_view s) { return text::Utf32ToUtf8(s); }

// Counts non-overlapping occurrences of the two-byte UTF-8 separator; for example "A³B³C" has 2.
std::size_t Separadores(std::string_view linha) {
    std::size_t n = 0;
    for (std::size_t p = linha.find(SeparadorUtf8); p != std::string_view::npos;
         p = linha.find(SeparadorUtf8, p + SeparadorUtf8.size()))
        ++n;
    return n;
}

// The line (from 1) of the byte at `pos`, lines ending at CR LF, CR or LF.
std::size_t LinhaDoByte(std::string_view bytes, std::size_t pos) {
    std::size_t linha = 1;
    for (std::size_t i = 0; i < pos; ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < pos && bytes[i + 1] == '\n') ++i;
            ++linha;
        } else if (bytes[i] == '\n') {
            ++linha;
        }
    }
    return linha;
}

std::string Hex(unsigned char b) {
    char t[8];
    std::snprintf(t, sizeof t, "0x%02X", b);
    return t;
}

// The text in UTF-8, or the first failure of its encoding.
std::string Decodifica(std::string_view bytes, std::optional<FalhaFormato>& falha) {
    // After the byte-order mark the body is validated one code point at a time. The first invalid
    // sequence records its line, but the body is still returned, so its lines can be shown.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        const std::string_view corpo = bytes.substr(3);
        for (std::size_t i = 0; i < corpo.size();) {
            char32_t cp = 0;
            const std::size_t n = text::DecodeUtf8(corpo, i, cp);
            if (n == 0) {
                falha = FalhaFormato{LinhaDoByte(corpo, i), "texto que não é UTF-8 válido"};
                break;
            }
            i += n;
        }
        return std::string(corpo);
    }
    // FF FE and FE FF select UTF-16. The second argument is true only for FE FF. A failure has no
    // line (0), and the empty text yields no lines.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        auto t = text::Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
        if (t) return *t;
        falha = FalhaFormato{0, "texto que não é UTF-16 válido"};
        return {};
    }
    // Saved in UTF-8 without a mark: read as Windows-1252 its separator would be two characters.
    if (text::IsUtf8BeyondAscii(bytes)) return std::string(bytes);
    // Only the first undefined byte is recorded, and the conversion still runs so the lines can be
    // shown.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (!text::IsDefinedCp1252(b)) {
            falha = FalhaFormato{LinhaDoByte(bytes, i), "byte " + Hex(b) + " fora da página de código 1252"};
            break;
        }
    }
    return text::Cp1252ToUtf8(bytes);
}

// Per-line checks (null characters, then length in code points, not bytes) run before the count
// checks, and the first failure found is returned.
std::optional<FalhaFormato> ConfereLinhas(const std::vector<std::string>& linhas) {
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (linhas[i].find('\0') != std::string::npos) return FalhaFormato{i + 1, "caractere nulo"};
        if (text::Utf8ToUtf32(linhas[i]).size() > LinhaMaxima)
            return FalhaFormato{i + 1, "linha com mais de " + std::to_string(LinhaMaxima) + " caracteres"};
    }
    if (linhas.size() < 3)
        return FalhaFormato{linhas.size(), "nenhuma linha de item (o arquivo tem " + std::to_string(linhas.size()) +
                                               (linhas.size() == 1 ? " linha)" : " linhas)")};
    for (std::size_t i = 1; i + 1 < linhas.size(); ++i)
        if (const std::size_t n = Separadores(linhas[i]); n < CamposPorItem)
            return FalhaFormato{i + 1, "item com " + std::to_string(n) + " campos; um item tem " +
                                           std::to_string(CamposPorItem)};
    if (const std::size_t n = Separadores(linhas.back()); n < CamposDoRodape)
        return FalhaFormato{linhas.size(), "rodapé incompleto ou ausente: " + std::to_string(n) + " campos de " +
                                               std::to_string(CamposDoRodape)};
    // Every value of the trailer ends at a separator: text after the last one is a field cut short.
    std::string_view rodape = linhas.back();
    while (!rodape.empty() && static_cast<unsigned char>(rodape.back()) <= ' ') rodape.remove_suffix(1);
    if (!rodape.ends_with(SeparadorUtf8))
        return FalhaFormato{linhas.size(), "rodapé cortado: o último campo não termina com o separador"};
    return std::nullopt;
}

// The value of a marker in the trailer, when the marker is there.
std::optional<std::string> ValorDoMarcador(const std::u32string& linha, const Marcador& m) {
    const std::size_t p = linha.find(m.marca);
    if (p == std::u32string::npos) return std::nullopt;
    // Clamped so that a marker at the very end gives a start equal to the line size instead of one
    // past it.
    const std::size_t inicio = std::min(linha.size(), p + m.marca.size() + m.pula);
    std::size_t fim = linha.find(Separador, inicio);
    if (!m.ate.empty()) {
        const std::size_t ate = linha.find(m.ate, inicio);
        if (ate != std::u32string::npos && (fim == std::u32string::npos || ate < fim)) fim = ate;
    }
    // The marker was found, so the result is an empty string, not nullopt.
    if (fim == std::u32string::npos) return std::string();  // no separator follows: an empty field
    const std::u32string_view valor = std::u32string_view(linha).substr(inicio, fim - inicio);
    return Utf8(m.apara ? Apara(valor) : std::u32string(valor));
}

}  // namespace

std::string FalhaFormato::texto() const {
    return linha == 0 ? motivo : "linha " + std::to_string(linha) + ": " + motivo;
}

// Both size checks run before any decoding; empty and oversized input give no lines.
ConteudoCupom LeConteudoCupom(std::string_view bytes) {
    ConteudoCupom c;
    if (bytes.empty()) {
        c.falha = FalhaFormato{0, "arquivo vazio"};
        return c;
    }
    if (bytes.size() > TamanhoMaximo) {
        c.falha = FalhaFormato{0, "arquivo com mais de " + std::to_string(TamanhoMaximo) + " bytes"};
        return c;
    }
    const std::string texto = Decodifica(bytes, c.falha);
    c.linhas = text::SplitLines(texto);
    // A decoding failure is kept, and the line checks are skipped.
    if (!c.falha) c.falha = ConfereLinhas(c.linhas);
    return c;
}

ConteudoCupom LeArquivoCupom(const std::filesystem::path& arquivo) {
    try {
        // The read is capped at TamanhoMaximo; only the too-large cause becomes a format failure,
        // and every other read error propagates.
        return LeConteudoCupom(arquivo::LeArquivoComum(arquivo, TamanhoMaximo));
    } catch (const arquivo::ErroLeitura& e) {
        if (e.causa != arquivo::ErroLeitura::Causa::Grande) throw;
        return ConteudoCupom{{}, FalhaFormato{0, "arquivo com mais de " + std::to_string(TamanhoMaximo) + " bytes"}};
    }
}

// Field n is the text that ends at the n-th separator. For "A³B³C", field 2 is "B" and field 3 is
// empty because no separator follows C. An n of 0 never matches and also gives empty.
std::string Campo(std::string_view linha, std::size_t n) {
    std::size_t inicio = 0;
    for (std::size_t i = 1;; ++i) {
        const std::size_t fim = linha.find(SeparadorUtf8, inicio);
        if (fim == std::string_view::npos) return {};
        if (i == n) return std::string(linha.substr(inicio, fim - inicio));
        inicio = fim + SeparadorUtf8.size();
    }
}

std::vector<ItemCupom> ItensDoCupom(const std::vector<std::string>& linhas) {
    std::vector<ItemCupom> itens;
    // Skips the first line (header) and the last (trailer); with fewer than three lines the loop
    // does not run.
    for (std::size_t i = 1; i + 1 < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        itens.push_back({Campo(l, 1), Campo(l, 2), Campo(l, 3), Campo(l, 4), Campo(l, 5), Campo(l, 6)});
    }
    return itens;
}

std::string ClienteDoCampo(std::string_view campoUtf8) {
    // Works in code points, so ClienteCabeca and ClienteCodigo count characters, not UTF-8 bytes.
    const std::u32string campo = text::Utf8ToUtf32(campoUtf8);
    const std::u32string prefixoP = text::Utf8ToUtf32(ClientePrefixoP);
    const std::u32string nome = text::Utf8ToUtf32(ClienteNome);
    if (campo.starts_with(prefixoP)) {
        const std::size_t p = campo.find(nome);
        // Without "NOME:" the whole field, "P:" included, is the name.
        return Utf8(p == std::u32string::npos ? campo : campo.substr(p + nome.size()));
    }
    // A field of six characters or fewer leaves no name.
    std::u32string resto = campo.size() > ClienteCabeca ? campo.substr(ClienteCabeca) : std::u32string();
    // The code is dropped only when "(" sits exactly nine characters from the end: "CLI.:
    // X(1234567)" gives "X". A ")" at the end in any other place is kept.
    if (!resto.empty() && resto.back() == U')') {
        if (resto.size() >= ClienteCodigo && resto[resto.size() - ClienteCodigo] == U'(')
            resto.resize(resto.size() - ClienteCodigo);
    } else if (const std::size_t p = resto.find(U'('); p != std::u32string::npos) {
        // An unclosed "(" cuts the name there and the rest is trimmed.
        resto = Apara(std::u32string_view(resto).substr(0, p));
    }
    return Utf8(resto);
}

RodapeCupom RodapeDoCupom(const std::vector<std::string>& linhas) {
    RodapeCupom r;
    if (linhas.empty()) return r;
    const std::string& l = linhas.back();
    // CampoRodape values are 1-based positions, so these read fields 2, 3, 4 and 6.
    r.descontoAcrescimo = Campo(l, static_cast<std::size_t>(CampoRodape::DescontoAcrescimo));
    r.forma = Campo(l, static_cast<std::size_t>(CampoRodape::Forma));
    r.total = Campo(l, static_cast<std::size_t>(CampoRodape::Total));
    r.cliente = ClienteDoCampo(Campo(l, static_cast<std::size_t>(CampoRodape::Cliente)));
    // Markers are searched over the whole trailer in UTF-32, so pula and ate count characters.
    const std::u32string u = text::Utf8ToUtf32(l);
    r.vendedor = ValorDoMarcador(u, MarcadorVendedor);
    r.usuario = ValorDoMarcador(u, MarcadorUsuario);
    // Table order decides: the first marker found sets the condition, even an empty one.
    for (const Marcador& m : MarcadoresCondicao)
        if ((r.condicao = ValorDoMarcador(u, m))) break;
    return r;
}

std::optional<NomeCupom> LeNomeCupom(std::string_view nome) {
    // Uppercasing first makes the prefixes and ".TXT" match in either case.
    const std::string n = text::upperAscii(nome);
    auto digitos = [&](std::size_t de, std::size_t quantos) {
        if (de + quantos > n.size()) return false;
        for (std::size_t i = de; i < de + quantos; ++i)
            if (n[i] < '0' || n[i] > '9') return false;
        return true;
    };
    NomeCupom r;
    // "PV" is tested first because a virtual name also starts with "P". The later
    // starts_with(PrefixoVenda) check then covers both.
    r.virtual_ = n.starts_with(PrefixoVirtual);
    std::size_t p = r.virtual_ ? PrefixoVirtual.size() : PrefixoVenda.size();
    if (!n.starts_with(PrefixoVenda) || !digitos(p, DigitosPedido)) return std::nullopt;
    r.pedido = n.substr(p, DigitosPedido);
    p += DigitosPedido;
    if (p < n.size() && n[p] == '_') {
        // Exactly six digits (a seventh digit fails), otherwise exactly four: "p0001234_0567.txt"
        // gives pedido "0001234" and cupom "000567". Five digits give nothing.
        if (digitos(p + 1, DigitosCupom) && !digitos(p + 1, DigitosCupom + 1)) {
            r.cupom = n.substr(p + 1, DigitosCupom);
            p += 1 + DigitosCupom;
        } else if (digitos(p + 1, DigitosCupomCurto) && !digitos(p + 1, DigitosCupomCurto + 1)) {
            r.cupom = "00" + n.substr(p + 1, DigitosCupomCurto);
            p += 1 + DigitosCupomCurto;
        } else {
            return std::nullopt;
        }
    }
    // A free name's number: "." and digits before the extension.
    if (p < n.size() && n[p] == '.' && p + 1 < n.size() && n[p + 1] >= '0' && n[p + 1] <= '9') {
        std::size_t q = p + 1;
        while (q < n.size() && n[q] >= '0' && n[q] <= '9') ++q;
        p = q;
    }
    // What remains must be exactly ".TXT", so "P0001234.2.TXT" passes and "P0001234.TXT.BAK" does
    // not.
    if (n.substr(p) != Extensao) return std::nullopt;
    return r;
}

}  // namespace talvex::cupom
