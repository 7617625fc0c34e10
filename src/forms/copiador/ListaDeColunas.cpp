/*
 * Keeps a statement's column names as one flat list plus the index where each line ends, so that
 * edits work on names while the per-line text is rebuilt from them. The constructor splits each
 * given text on commas and records its line's end. insereDepois, troca and acrescenta change names
 * and line ends, then escreveLinhas rewrites linhas_. valores lays the same names out through
 * AcrescentaValor. lugar finds the name each edit needs and throws when it is missing.
 */
#include "forms/copiador/ListaDeColunas.h"

#include <algorithm>
#include <stdexcept>

namespace talvex::copiador {

ListaDeColunas::ListaDeColunas(std::initializer_list<std::string_view> linhas) {
    for (std::string_view linha : linhas) {
        for (std::size_t de = 0; de < linha.size();) {
            // When no comma is left, find gives npos and min turns it into the line's end. An
            // empty piece, between two commas or after a trailing one, adds no name, so "A,,B,"
            // gives A and B.
            const std::size_t ate = std::min(linha.find(',', de), linha.size());
            if (ate > de) nomes_.emplace_back(linha.substr(de, ate - de));
            de = ate + 1;
        }
        // The line ends after the names it added, so a text with no names still makes an empty
        // line.
        fins_.push_back(nomes_.size());
    }
    escreveLinhas();
}

std::size_t ListaDeColunas::lugar(std::string_view nome, const char* edicao) const {
    const auto it = std::find(nomes_.begin(), nomes_.end(), nome);
    if (it == nomes_.end())
        throw std::logic_error(std::string("lista de colunas sem a coluna ") + std::string(nome) + " (" + edicao + ")");
    return static_cast<std::size_t>(it - nomes_.begin());
}

ListaDeColunas& ListaDeColunas::insereDepois(std::string_view ancora, std::string_view nova) {
    const std::size_t p = lugar(ancora, "inserir depois dela");
    nomes_.emplace(nomes_.begin() + static_cast<std::ptrdiff_t>(p) + 1, nova);
    // Line ends past the anchor move one on. When the anchor is its line's last name, that end is
    // p+1 > p, so the new name stays on the anchor's line rather than starting the next one.
    for (std::size_t& fim : fins_)
        if (fim > p) ++fim;
    escreveLinhas();
    return *this;
}

ListaDeColunas& ListaDeColunas::troca(std::string_view a, std::string_view b) {
    std::swap(nomes_[lugar(a, "trocar de lugar")], nomes_[lugar(b, "trocar de lugar")]);
    escreveLinhas();
    return *this;
}

ListaDeColunas& ListaDeColunas::acrescenta(const ListaDeColunas& mais) {
    const std::size_t antes = nomes_.size();
    nomes_.insert(nomes_.end(), mais.nomes_.begin(), mais.nomes_.end());
    // With no lines yet, an empty line ending at antes is made for the first line of mais to
    // extend.
    if (fins_.empty()) fins_.push_back(antes);
    for (std::size_t i = 0; i < mais.fins_.size(); ++i) {
        // Example: ends 2 and 4, mais with ends 1 and 3. antes is 4, so the last end becomes 5 and
        // 7 is added, giving ends 2, 5 and 7.
        if (i == 0)
            fins_.back() = antes + mais.fins_[0];
        else
            fins_.push_back(antes + mais.fins_[i]);
    }
    escreveLinhas();
    return *this;
}

namespace {
// Each line's texts joined by commas, a comma after every line but the last.
template <class Texto>
std::vector<std::string> emLinhas(const std::vector<std::string>& nomes, const std::vector<std::size_t>& fins,
                                  Texto texto) {
    std::vector<std::string> linhas;
    linhas.reserve(fins.size());
    std::size_t de = 0;
    for (std::size_t l = 0; l < fins.size(); ++l) {
        std::string s;
        for (std::size_t i = de; i < fins[l]; ++i) {
            if (i > de) s += ',';
            texto(s, nomes[i]);
        }
        if (l + 1 < fins.size()) s += ',';
        linhas.push_back(std::move(s));
        de = fins[l];
    }
    return linhas;
}
}  // namespace

void ListaDeColunas::escreveLinhas() {
    linhas_ = emLinhas(nomes_, fins_, [](std::string& s, const std::string& nome) { s += nome; });
}

std::vector<std::string> ListaDeColunas::valores(const TrocaDeValor& troca) const {
    return emLinhas(nomes_, fins_, [&](std::string& s, const std::string& nome) { AcrescentaValor(s, nome, troca); });
}

}  // namespace talvex::copiador
