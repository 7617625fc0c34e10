// The command lines of talvexfc and talvexdemo as a newcomer types them: the usage for --help, the
// "--opcao=valor" form, a period refused before anything runs, the Conexao.ini a home lacks named,
// and no screen told in Portuguese, with the status of a start that stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/shell/BancosTeste.h"
#include "forms/shell/Programa.h"
#include "forms/shell/principal/MainBlock.h"
#include "support/ProgramasCompilados.h"
#include "support/TempDir.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// One command line to run and what must come of it; each entry in kLinhas becomes its own test
// case.
struct Linha {
    const char* nome;
    const char* programa;
    std::vector<std::string> args;  // "{home}" stands for the prepared home
    // Extra environment entries handed to Executa for this run only; FcAScreenThatDoesNotOpen
    // passes "DISPLAY=:4093".
    std::vector<std::string> env;
    // Exit status the run must end with; refused arguments expect 2 here, and stopped starts
    // expect SaidaInicioInterrompido.
    int status;
    const char* saida;  // in the standard output ("" : nothing there)
    const char* erro;   // in the error output ("" : nothing there)
};
// gtest prints a failing parameter with this, so only the row name appears instead of a dump of
// its vectors.
[[maybe_unused]] void PrintTo(const Linha& l, std::ostream* os) { *os << l.nome; }

// Matched as a substring of standard error, so the whole message, its final newline included, must
// appear.
constexpr const char* kSemTela =
    "talvexfc: nenhuma tela indicada (DISPLAY, WAYLAND_DISPLAY e QT_QPA_PLATFORM vazios); para executar sem tela, "
    "use --headless\n";

// Rows pointing --home at {home}/nada use a folder that is never made; the test then checks that
// the program did not create it either.
const Linha kLinhas[] = {
    {"FcHelp", "talvexfc", {"--help"}, {}, 0, "uso: talvexfc [--home PASTA]", ""},
    {"FcUnknownOption", "talvexfc", {"--verbose"}, {}, 2, "", "talvexfc: argumento desconhecido: --verbose\nuso: talvexfc"},
    {"FcHomeWithEquals", "talvexfc", {"--home={home}", "--headless", "--once"}, {}, 0, "SisBd=OFICIAL\nSisBdSecundario=CONTINGENCIA\n", ""},
    {"FcMissingHomeFolder",
     "talvexfc",
     {"--home", "{home}/nada", "--headless", "--once"},
     {},
     SaidaInicioInterrompido,
     "",
     "talvexfc: Conexao.ini não encontrado: {home}/nada/Conexao.ini (a pasta de --home não existe)\n"},
    {"FcNoScreen", "talvexfc", {"--home", "{home}"}, {}, SaidaInicioInterrompido, "", kSemTela},
    {"FcAScreenThatDoesNotOpen",
     "talvexfc",
     {"--home", "{home}"},
     {"DISPLAY=:4093"},
     SaidaInicioInterrompido,
     "",
     "talvexfc: não foi possível abrir a tela (DISPLAY=:4093); para executar sem tela, use --headless\n"},
    {"DemoHelp", "talvexdemo", {"--help"}, {}, 0, "uso: talvexdemo --home PASTA", ""},
    {"DemoHomeWithEquals", "talvexdemo", {"--home={home}", "--empresa=001"}, {}, 0, "Oficial OFICIAL e contingência CONTINGENCIA abertos", ""},
    {"DemoInvalidDate",
     "talvexdemo",
     {"--home", "{home}", "--movimento", "31/02/2026", "01/03/2026"},
     {},
     2,
     "",
     "talvexdemo: --movimento: Data inválida: \"31/02/2026\" (DD/MM/AAAA)\nuso: talvexdemo"},
    {"DemoStartAfterEnd",
     "talvexdemo",
     {"--home", "{home}", "--movimento", "02/03/2026", "01/03/2026"},
     {},
     2,
     "",
     "talvexdemo: --movimento: A Data Inicial não pode ser maior do que a Data Final!!! (02/03/2026 a 01/03/2026)\n"},
    {"DemoPeriodCut", "talvexdemo", {"--home", "{home}", "--movimento", "01/03/2026"}, {}, 2, "", "talvexdemo: --movimento sem valor\n"},
    {"DemoMissingHomeFolder",
     "talvexdemo",
     {"--home", "{home}/nada"},
     {},
     2,
     "",
     "talvexdemo: Conexao.ini não encontrado: {home}/nada/Conexao.ini (a pasta de --home não existe)\n"},
};

// Each pass searches from the start again, so every occurrence is replaced; with home /tmp/h,
// "--home={home}" becomes "--home=/tmp/h".
std::string ComCasa(std::string s, const fs::path& home) {
    // 6 is the length of "{home}".
    for (std::size_t p; (p = s.find("{home}")) != std::string::npos;) s.replace(p, 6, home.string());
    return s;
}

class ArgumentosTest : public ::testing::TestWithParam<Linha> {};

TEST_P(ArgumentosTest, TheCommandLineIsReadOrRefusedWithItsReason) {
    const Linha& l = GetParam();
    TALVEX_PRECISA_DE(l.programa);
    // The folder is named after the row, so no two rows share a home.
    const test::TempDir pasta{std::string("argumentos_") + l.nome};
    const fs::path& home = pasta.path();
    // Every row gets both databases and a Conexao.ini with CRLF lines, so a refusal can come only
    // from the command line or the --home path.
    CriaBanco(home / "data" / "OFICIAL.db");
    CriaBanco(home / "data" / "CONTINGENCIA.db");
    std::ofstream(home / "Conexao.ini", std::ios::binary)
        << "Tipo=4\r\nNmBdOficial=OFICIAL\r\nLocal=S\r\nNmBdContigencia=CONTINGENCIA\r\n";
    std::vector<std::string> args;
    for (const std::string& a : l.args) args.push_back(ComCasa(a, home));

    const fs::path saida = home / "stdout.txt", erros = home / "stderr.txt";
    // Both outputs go to files inside the home; the run is given at most 20 seconds and the row's
    // environment.
    const Execucao e = Executa(test::Programa(l.programa), home, args, saida, erros, std::chrono::seconds(20), l.env);
    const std::string textoSaida = readText(saida), textoErros = readText(erros);
    // Without a finished run the status means nothing, so the test stops here and shows what was
    // printed.
    ASSERT_TRUE(e.terminou) << textoSaida << textoErros;
    EXPECT_EQ(e.status, l.status) << textoSaida << textoErros;
    const std::string esperado = ComCasa(l.saida, home), erro = ComCasa(l.erro, home);
    // An empty expectation demands an empty stream; otherwise the text need only occur somewhere,
    // e.g. FcHelp needs "uso: talvexfc [--home PASTA]" on standard output.
    if (esperado.empty()) EXPECT_EQ(textoSaida, "");
    else EXPECT_NE(textoSaida.find(esperado), std::string::npos) << textoSaida;
    if (erro.empty()) EXPECT_EQ(textoErros, "");
    else EXPECT_NE(textoErros.find(erro), std::string::npos) << textoErros;
    // A home folder that was not there is not made.
    EXPECT_FALSE(fs::exists(home / "nada"));
}

// Test names come from nome, so each nome must be unique and made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(Linhas, ArgumentosTest, ::testing::ValuesIn(kLinhas),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace talvex::testing
