#pragma once
// The programs of this build that tests and benchmarks run, found by name where the build puts them.
// A test that needs one that is not built skips, saying which and where it was looked for:
//     TALVEX_PRECISA_DE("talvexgen", "talvexfc");
// in the test's body or its fixture's SetUp. The suites' targets depend on the programs they run
// (tests/CMakeLists.txt), so a whole build never skips.
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace talvex::test {

// Its path under the build folder; a name that is no program of the build throws.
inline std::filesystem::path Programa(std::string_view nome) {
    static constexpr std::pair<std::string_view, std::string_view> kOnde[] = {
        {"talvexfc", "src/app/talvexfc"},
        {"talvexunload", "src/app/talvexunload"},  // beside the program that starts them
        {"talvexftp", "src/app/talvexftp"},
        {"talvexsql", "src/programs/talvexsql"},
        {"talvexgen", "src/programs/talvexgen/talvexgen"},
        {"talvexdemo", "src/programs/talvexdemo/talvexdemo"},
        {"talvexcupom", "src/programs/talvexcupom/talvexcupom"},
    };
    for (const auto& [programa, caminho] : kOnde)
        if (programa == nome) return std::filesystem::path(TALVEX_BINARY_DIR) / caminho;
    throw std::invalid_argument("não é um programa do build: " + std::string(nome));
}

// "" when every one is built; otherwise why a test that runs them cannot.
inline std::string ProgramasAusentes(std::initializer_list<std::string_view> nomes) {
    std::string falta;
    for (std::string_view nome : nomes)
        if (!std::filesystem::exists(Programa(nome)))
            falta += (falta.empty() ? "" : "; ") + std::string(nome) + " não compilado (" + Programa(nome).string() + ")";
    return falta;
}

}  // namespace talvex::test

// Skips the running test when one of the programs named is not built (GoogleTest's GTEST_SKIP, so for
// tests only; the if-else keeps an `else` after the macro from binding to it).
#define TALVEX_PRECISA_DE(...)                                                                              \
    if (const std::string talvex_programas_ausentes_ = ::talvex::test::ProgramasAusentes({__VA_ARGS__}); \
        talvex_programas_ausentes_.empty())                                                                  \
        ;                                                                                                    \
    else                                                                                                     \
        GTEST_SKIP() << talvex_programas_ausentes_
