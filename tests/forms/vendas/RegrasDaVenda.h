#pragma once
// What the order copies write otherwise than the official order holds it, as the whole-row
// comparisons after a copy list it: the note trimmed, the tax situation of an item by its rate, an
// empty answer of an NF-e or NFC-e record as 'SEM RETORNO'.
#include <string>

#include "support/Conferencia.h"

namespace talvex::transfer::testing {

inline test::Esperado ObservacaoAparada() {
    return test::vira::Com([](const db::Value& v, const test::Linha&) {
        if (v.isNull()) return v;
        std::string t = v.toText();
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        return db::Value(t);
    });
}

// A rate of zero is "060"; an empty or "00" situation is the default, "000".
inline test::Esperado CstPelaAliquota(const char* aliquota) {
    return test::vira::Com([aliquota](const db::Value& v, const test::Linha& l) {
        const db::Value& a = l[aliquota];
        if (!a.isNull() && std::stod(a.toText()) == 0) return db::Value(std::string("060"));
        if (v.isNull() || v.toText().empty() || v.toText() == "00") return db::Value(std::string("000"));
        return v;
    });
}

inline test::Esperado SemRetorno() {
    return test::vira::Com([](const db::Value& v, const test::Linha&) {
        if (v.isNull() || v.toText().find_first_not_of(" \t\r\n") == std::string::npos)
            return db::Value(std::string("SEM RETORNO"));
        return v;
    });
}

}  // namespace talvex::transfer::testing
