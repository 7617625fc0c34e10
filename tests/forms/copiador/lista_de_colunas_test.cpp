// A column list edited by name: its lines as the statement writes them, and an edit whose column is
// missing refused.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/copiador/ListaDeColunas.h"

namespace talvex::copiador {
namespace {

TEST(ListaDeColunas, EditsByNameKeepTheLinesAndAMissingColumnIsAnError) {
    struct Caso {
        const char* nome;
        std::function<void(ListaDeColunas&)> edita;
        std::vector<std::string> linhas;  // none: the edit is refused
    };
    const Caso casos[] = {
        {"as made", [](ListaDeColunas&) {}, {"A,B,", "C"}},
        {"after the middle", [](ListaDeColunas& l) { l.insereDepois("A", "X"); }, {"A,X,B,", "C"}},
        {"after a line's last", [](ListaDeColunas& l) { l.insereDepois("B", "X"); }, {"A,B,X,", "C"}},
        {"two trade places", [](ListaDeColunas& l) { l.troca("A", "C"); }, {"C,B,", "A"}},
        {"lines added", [](ListaDeColunas& l) { l.acrescenta({"D", "E,F"}); }, {"A,B,", "C,D,", "E,F"}},
        {"insert after a missing one", [](ListaDeColunas& l) { l.insereDepois("Z", "X"); }, {}},
        {"trade with a missing one", [](ListaDeColunas& l) { l.troca("A", "Z"); }, {}},
    };
    for (const Caso& c : casos) {
        ListaDeColunas l{"A,B,", "C"};
        if (c.linhas.empty()) {
            EXPECT_THROW(c.edita(l), std::logic_error) << c.nome;
            continue;
        }
        c.edita(l);
        EXPECT_EQ(l.linhas(), c.linhas) << c.nome;
    }
    // The values in the same layout, a column the exchange answers for written as it says.
    const ListaDeColunas l{"A,B,", "C"};
    EXPECT_EQ(l.valores(), (std::vector<std::string>{":A,:B,", ":C"}));
    EXPECT_EQ(l.valores([](const std::string& n) -> std::optional<std::string> {
                  if (n == "B") return "NULL";
                  return std::nullopt;
              }),
              (std::vector<std::string>{":A,NULL,", ":C"}));
}

}  // namespace
}  // namespace talvex::copiador
