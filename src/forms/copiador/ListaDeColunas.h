#pragma once
// The columns of a statement laid out over several lines (an INSERT's column list and its VALUES
// list), held as names: the names of each line, every line but the last ending in a comma. Split
// once, where the list is made; edited by name, and a name an edit counts on that is not there is an
// error, never an edit left undone.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "forms/copiador/Preenchimento.h"

namespace talvex::copiador {

class ListaDeColunas {
public:
    // Each text one line of names separated by commas.
    ListaDeColunas(std::initializer_list<std::string_view> linhas);

    // `nova` right after `ancora`, on its line.
    ListaDeColunas& insereDepois(std::string_view ancora, std::string_view nova);
    // `a` and `b` trade places.
    ListaDeColunas& troca(std::string_view a, std::string_view b);
    // The first line of `mais` at the end of the last line, its other lines after it.
    ListaDeColunas& acrescenta(const ListaDeColunas& mais);

    // The names, line after line.
    const std::vector<std::string>& nomes() const { return nomes_; }
    // The column lines as the statement writes them: "A,B," ... "Y,Z".
    const std::vector<std::string>& linhas() const { return linhas_; }
    // The VALUES lines of the same layout, ":A,:B," ...; a column `troca` answers for written as
    // the text it gives.
    std::vector<std::string> valores(const TrocaDeValor& troca = {}) const;

private:
    std::size_t lugar(std::string_view nome, const char* edicao) const;
    void escreveLinhas();

    std::vector<std::string> nomes_;
    std::vector<std::size_t> fins_;  // the end of each line in nomes_
    std::vector<std::string> linhas_;
};

}  // namespace talvex::copiador
