#pragma once
// Filling a statement template from a source row: each field of the row sets the parameter of
// its name (without regard to case) with its exact value; a null field is SQL NULL.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace talvex::copiador {

// The order copiers' note rule: copied trimmed, or always NULL.
enum class RegraObservacao { NaoSeAplica, Copia, Nula };

struct Preenchimento {
    // Written in place of a field named exactly EMPRESA; nullptr: the field's own value.
    const std::string* EmpresaDestino = nullptr;
    RegraObservacao Observacao = RegraObservacao::NaoSeAplica;
};

// Sets every parameter of `sql` from the field of its name in the current row of `origem` (the
// first field of a name); fields without a parameter are ignored, parameters without a field
// stay as they are.
void PreenchePorNome(db::SqlText& sql, db::Query& origem, const Preenchimento& regras = {});

// "A,B" as ":A,:B": the VALUES list of a column list. A column `troca` answers for is written as
// the text it gives (a NULL, a literal) instead of its parameter.
using TrocaDeValor = std::function<std::optional<std::string>(const std::string& coluna)>;
std::string ValoresDasColunas(const std::string& colunas, const TrocaDeValor& troca = {});
// One column's place in a VALUES list, added to `s`: the text `troca` gives, else its parameter.
void AcrescentaValor(std::string& s, const std::string& coluna, const TrocaDeValor& troca);

// A template filled by name for many rows: parsed once, then each row's lines written as
// PreenchePorNome and then Parametros would leave them (same literals, same failures), without a
// parse, a parameter list or an inlining per row.
class TextoPorNome {
public:
    explicit TextoPorNome(std::vector<std::string> linhas);
    // Whether the template holds a parameter of this name.
    bool tem(std::string_view nome) const;
    // Appends to `saida` the template filled from the current row of `origem` with `regras`;
    // `nulo` (when given) names the parameters that are NULL whatever their field holds.
    void escreve(std::vector<std::string>& saida, db::Query& origem, const Preenchimento& regras,
                 const std::function<bool(std::string_view nome)>& nulo = {}) const;

private:
    // Filled and inlined as a text: the rows the quick way does not write as the inliner would.
    void escreveComoTexto(std::vector<std::string>& saida, db::Query& origem, const Preenchimento& regras,
                          const std::function<bool(std::string_view nome)>& nulo) const;
    struct Parametro {
        std::size_t linha, inicio, fim;  // ":NAME" in the line
        std::size_t nome;                // into nomes_: the first parameter of its name
    };
    std::vector<std::string> linhas_;
    std::vector<Parametro> parametros_;  // in text order
    std::vector<std::string> nomes_;     // as first written
    bool comoTexto_ = false;  // a parameter the inliner refuses by its place (too long a line after it)
};

class PreenchimentoPorNome {
public:
    PreenchimentoPorNome(const db::SqlText& modelo, db::Query& origem, Preenchimento regras);
    // `sql` must hold a copy of the template.
    void aplica(db::SqlText& sql, db::Query& origem) const;

private:
    struct Alvo {
        std::size_t campo, param;
    };
    std::vector<Alvo> alvos_;
    Preenchimento regras_;
};

}  // namespace talvex::copiador
