#include "forms/copiador/Preenchimento.h"

namespace talvex::copiador {

namespace {

std::string apara(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

void atribui(db::Param& p, const db::Field& f, const Preenchimento& r) {
    if (r.EmpresaDestino && f.FieldName() == "EMPRESA") {
        p.setAsString(*r.EmpresaDestino);
    } else if (r.Observacao != RegraObservacao::NaoSeAplica && db::SameName(f.FieldName(), "OBSERVACAO")) {
        if (r.Observacao == RegraObservacao::Nula || f.IsNull())
            p.setNull();
        else
            p.setAsString(apara(f.AsString()));
    } else {
        p.setValue(f.value());
    }
}

}  // namespace

namespace {
// A name that a row holds twice (a computed column beside the table's own) is the first one's, as
// the data set names the second one apart.
bool repetido(db::Query& q, std::size_t i) {
    for (std::size_t k = 0; k < i; ++k)
        if (db::SameName(q.Fields(k).FieldName(), q.Fields(i).FieldName())) return true;
    return false;
}
}  // namespace

void PreenchePorNome(db::SqlText& sql, db::Query& origem, const Preenchimento& regras) {
    for (std::size_t i = 0; i < origem.FieldCount(); ++i) {
        const db::Field& f = origem.Fields(i);
        if (repetido(origem, i)) continue;
        // Every parameter of the name: bound values need each place filled.
        for (std::size_t k = 0; k < sql.ParamCount(); ++k)
            if (db::SameName(sql.Params(k).Name(), f.FieldName())) atribui(sql.Params(k), f, regras);
    }
}

PreenchimentoPorNome::PreenchimentoPorNome(const db::SqlText& modelo, db::Query& q, Preenchimento regras)
    : regras_(regras) {
    for (std::size_t i = 0; i < q.FieldCount(); ++i) {
        if (repetido(q, i)) continue;
        // Every parameter of the name: bound values need each place filled.
        for (std::size_t k = 0; k < modelo.ParamCount(); ++k)
            if (db::SameName(modelo.Params(k).Name(), q.Fields(i).FieldName())) alvos_.push_back({i, k});
    }
}

void PreenchimentoPorNome::aplica(db::SqlText& sql, db::Query& origem) const {
    for (const Alvo& a : alvos_) atribui(sql.Params(a.param), origem.Fields(a.campo), regras_);
}

std::string ValoresDasColunas(const std::string& colunas, const TrocaDeValor& troca) {
    std::string s, nome;
    auto fecha = [&] {
        if (nome.empty()) return;
        const std::optional<std::string> fixo = troca ? troca(nome) : std::nullopt;
        s += fixo ? *fixo : ":" + nome;
        nome.clear();
    };
    for (char ch : colunas) {
        if (ch == ',') {
            fecha();
            s += ',';
        } else {
            nome += ch;
        }
    }
    fecha();
    return s;
}

}  // namespace talvex::copiador
