#pragma once
// Printed reports read back: the text of a PDF as poppler's pdftotext lays it out, its page count,
// and a picture of a page.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace talvex::test {

inline std::string Saida(const std::string& comando) {
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run " + comando);
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    if (::pclose(p) != 0) throw std::runtime_error("failed: " + comando);
    return out;
}

// Pages end with a form feed.
inline std::string TextoDoPdf(const std::filesystem::path& pdf) {
    return Saida("pdftotext -layout -enc UTF-8 '" + pdf.string() + "' -");
}

inline int PaginasDoPdf(const std::filesystem::path& pdf) {
    const std::string info = Saida("pdfinfo '" + pdf.string() + "'");
    const auto at = info.find("Pages:");
    if (at == std::string::npos) throw std::runtime_error("no page count in " + pdf.string());
    return std::stoi(info.substr(at + 6));
}

// The first page as a PNG picture at `dpi`.
inline void PrimeiraPaginaPng(const std::filesystem::path& pdf, const std::filesystem::path& png, int dpi = 60) {
    std::filesystem::path base = png;
    base.replace_extension();
    Saida("pdftoppm -png -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
          base.string() + "'");
}

// Where pictures go: the documentation's folder when asked to refresh it (TALVEX_UPDATE_DOCS=1),
// the build's screenshots otherwise.
inline std::filesystem::path PastaDasFiguras() {
    const char* docs = std::getenv("TALVEX_UPDATE_DOCS");
    std::filesystem::path out = docs && std::string(docs) == "1"
                                    ? std::filesystem::path(TALVEX_FIXTURES_DIR).parent_path().parent_path() / "docs"
                                    : std::filesystem::path(TALVEX_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    return out;
}

}  // namespace talvex::test
