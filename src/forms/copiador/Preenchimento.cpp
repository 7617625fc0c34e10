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

// Each parameter takes the field of its name; of two fields of one name (a computed column beside
// the table's own) the first, as the data set names the second one apart. The query finds a field
// by name through an index.
void PreenchePorNome(db::SqlText& sql, db::Query& origem, const Preenchimento& regras) {
    for (std::size_t k = 0; k < sql.ParamCount(); ++k)
        if (const db::Field* f = origem.FindField(sql.Params(k).Name())) atribui(sql.Params(k), *f, regras);
}

PreenchimentoPorNome::PreenchimentoPorNome(const db::SqlText& modelo, db::Query& q, Preenchimento regras)
    : regras_(regras) {
    for (std::size_t k = 0; k < modelo.ParamCount(); ++k)
        if (const db::Field* f = q.FindField(modelo.Params(k).Name())) alvos_.push_back({f->Index(), k});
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
