#include "platform/text/Encoding.h"

#include "platform/text/Cp1252.h"
#include "platform/text/Utf.h"

namespace talvex::text {

namespace {
constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kMarcaUtf16Le = "\xFF\xFE";
constexpr std::string_view kMarcaUtf16Be = "\xFE\xFF";

DecodedText SemNulo(DecodedText d) {
    if (d.text.find('\0') != std::string::npos)
        throw EncodingError("caractere nulo no texto (um arquivo binário, ou UTF-16 sem a marca de ordem de bytes)");
    return d;
}
}  // namespace

DecodedText DecodeText(std::string_view bytes) {
    if (bytes.starts_with(kMarcaUtf8)) {
        const std::string_view corpo = bytes.substr(kMarcaUtf8.size());
        if (!IsValidUtf8(corpo)) throw EncodingError("texto que não é UTF-8 válido após a marca de ordem de bytes UTF-8");
        return SemNulo({std::string(corpo), Encoding::Utf8Bom});
    }
    if (bytes.starts_with(kMarcaUtf16Le) || bytes.starts_with(kMarcaUtf16Be)) {
        const bool be = bytes.starts_with(kMarcaUtf16Be);
        auto t = Utf16ToUtf8(bytes.substr(2), be);
        if (!t) throw EncodingError("texto que não é UTF-16 válido após a marca de ordem de bytes UTF-16");
        return SemNulo({std::move(*t), be ? Encoding::Utf16BeBom : Encoding::Utf16LeBom});
    }
    if (IsUtf8BeyondAscii(bytes)) return SemNulo({std::string(bytes), Encoding::Utf8});
    return SemNulo({Cp1252ToUtf8(bytes), Encoding::Cp1252});
}

std::string EncodeText(std::string_view utf8, Encoding encoding) {
    switch (encoding) {
    case Encoding::Cp1252: return Utf8ToCp1252(utf8);
    case Encoding::Utf8: return std::string(utf8);
    case Encoding::Utf8Bom: return std::string(kMarcaUtf8).append(utf8);
    case Encoding::Utf16LeBom: return std::string(kMarcaUtf16Le).append(Utf8ToUtf16(utf8, false));
    case Encoding::Utf16BeBom: return std::string(kMarcaUtf16Be).append(Utf8ToUtf16(utf8, true));
    }
    return Utf8ToCp1252(utf8);
}

}  // namespace talvex::text
