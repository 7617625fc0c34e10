#pragma once
// What the tool dialogs of the main menu work on: the window's databases and query components, the
// dialog service and the company codes of the moment they open.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/text/Utf.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

struct ContextoFerramentas {
    db::Database& DatabaseContingencia;
    db::Query& QueryPesquisa;      // official database
    db::Query& QueryTrabalho;      // official database
    db::Query& QueryContingencia;  // contingency database
    vcl::Dialogs& Dialogos;
    std::string SisCodEmpresa;         // the official side's company
    std::string SisCodEmpresaDestino;  // the contingency side's company
    std::function<void()> repinta = [] {};  // lets the window paint during a long pass
};

// Every appearance of a parameter set to a text: some statements name the company twice.
inline void PoeTexto(db::Query& q, std::string_view nome, const std::string& valor) {
    for (std::size_t i = 0; i < q.SQL().ParamCount(); ++i)
        if (db::SameName(q.SQL().Params(i).Name(), nome)) q.SQL().Params(i).setAsString(valor);
}

// Every appearance of a parameter set to a value, exactly as it is (a null value: NULL).
inline void PoeValor(db::Query& q, std::string_view nome, const db::Value& valor) {
    for (std::size_t i = 0; i < q.SQL().ParamCount(); ++i)
        if (db::SameName(q.SQL().Params(i).Name(), nome)) q.SQL().Params(i).setValue(valor);
}

// A text cut to its field's width, as the in-memory tables keep it: a width of characters, each
// kept whole (a byte that starts no character counts as one).
inline std::string Corta(std::string s, std::size_t largura) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < largura && i < s.size(); ++n) {
        char32_t c;
        i += std::max<std::size_t>(1, text::DecodeUtf8(s, i, c));
    }
    s.resize(i);
    return s;
}

}  // namespace talvex::tools
