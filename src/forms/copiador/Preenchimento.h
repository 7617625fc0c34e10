#pragma once
// Filling a statement template from a source row: each field of the row sets the parameter of
// its name (without regard to case) with its exact value; a null field is SQL NULL.
#include <functional>
#include <optional>
#include <string>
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

// The same for a row loop over one template: which parameter each field fills is worked out
// once from the parsed template; each row is then a copy of the template filled by position.
// "A,B" as ":A,:B": the VALUES list of a column list. A column `troca` answers for is written as
// the text it gives (a NULL, a literal) instead of its parameter.
using TrocaDeValor = std::function<std::optional<std::string>(const std::string& coluna)>;
std::string ValoresDasColunas(const std::string& colunas, const TrocaDeValor& troca = {});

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
