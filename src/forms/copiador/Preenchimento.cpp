/*
 * Fills SQL templates from the current row of a source query by parameter name, either by setting
 * each parameter (PreenchePorNome, or PreenchimentoPorNome with field and parameter indexes
 * resolved once) or by writing literals straight into the text (TextoPorNome). All paths go
 * through atribui or literal, so EMPRESA and OBSERVACAO follow one Preenchimento rule.
 * TextoPorNome parses its template once in the constructor, recording each parameter's place and a
 * shared slot per name. escreve then splices literals row by row, falling back to
 * escreveComoTexto, which fills and inlines a freshly parsed copy, when the quick way would not
 * match the inliner. ValoresDasColunas and AcrescentaValor build VALUES lists.
 */
#include "forms/copiador/Preenchimento.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "forms/copiador/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::copiador {

namespace {

// Trims spaces, tabs and line breaks at both ends: "  ab \r\n" gives "ab", and an all-blank text
// gives "".
std::string apara(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// EMPRESA is matched with plain ==, so only that exact spelling is replaced, while OBSERVACAO is
// matched through SameName.
bool eEmpresa(const db::Field& f, const Preenchimento& r) { return r.EmpresaDestino && f.FieldName() == "EMPRESA"; }
bool eObservacao(const db::Field& f, const Preenchimento& r) {
    return r.Observacao != RegraObservacao::NaoSeAplica && db::SameName(f.FieldName(), "OBSERVACAO");
}

// The company replacement wins over the note rule; any other field passes its value unchanged.
void atribui(db::Param& p, const db::Field& f, const Preenchimento& r) {
    if (eEmpresa(f, r)) {
        p.setAsString(*r.EmpresaDestino);
    } else if (eObservacao(f, r)) {
        if (r.Observacao == RegraObservacao::Nula || f.IsNull())
            p.setNull();
        else
            p.setAsString(apara(f.AsString()));
    } else {
        p.setValue(f.value());
    }
}

// What the inliner writes for a parameter `atribui` set from `f`.
std::string literal(const db::Field& f, const Preenchimento& r, std::string_view nome) {
    // Must follow atribui branch for branch, so the quick path writes what setting the parameter
    // and inlining would.
    if (eEmpresa(f, r)) return LiteralTexto(*r.EmpresaDestino);
    if (eObservacao(f, r))
        return r.Observacao == RegraObservacao::Nula || f.IsNull() ? "NULL" : LiteralTexto(apara(f.AsString()));
    return LiteralDoParametro(f.value(), nome);
}

}  // namespace

// Each parameter takes the field of its name; of two fields of one name (a computed column beside
// the table's own) the first, as the data set names the second one apart. The query finds a field
// by name through an index.
void PreenchePorNome(db::SqlText& sql, db::Query& origem, const Preenchimento& regras) {
    // Each call looks every parameter name up again; for many rows PreenchimentoPorNome does that
    // lookup once.
    for (std::size_t k = 0; k < sql.ParamCount(); ++k)
        if (const db::Field* f = origem.FindField(sql.Params(k).Name())) atribui(sql.Params(k), *f, regras);
}

// Keeps only the parameters that have a field of their name, so aplica leaves the others as they
// are.
PreenchimentoPorNome::PreenchimentoPorNome(const db::SqlText& modelo, db::Query& q, Preenchimento regras)
    : regras_(regras) {
    for (std::size_t k = 0; k < modelo.ParamCount(); ++k)
        if (const db::Field* f = q.FindField(modelo.Params(k).Name())) alvos_.push_back({f->Index(), k});
}

void PreenchimentoPorNome::aplica(db::SqlText& sql, db::Query& origem) const {
    // The stored indexes assume `origem` has the same field layout as the query given at
    // construction.
    for (const Alvo& a : alvos_) atribui(sql.Params(a.param), origem.Fields(a.campo), regras_);
}

TextoPorNome::TextoPorNome(std::vector<std::string> linhas) : linhas_(std::move(linhas)) {
    db::SqlText t;
    t.setLines(linhas_);
    const std::vector<db::ParamPos>* parse = t.Positions();  // just parsed: never stale
    if (!parse) throw std::logic_error("TextoPorNome: texto sem análise");
    const std::vector<db::ParamPos>& pos = *parse;
    // Each occurrence gets the slot of its name among the names seen so far (matched by SameName):
    // ":A ... :a ... :B" gives nomes_ {A, B} and slots 0, 0, 1.
    for (std::size_t k = 0; k < pos.size(); ++k) {
        const std::string& nome = t.Params(k).Name();
        std::size_t n = 0;
        while (n < nomes_.size() && !db::SameName(nomes_[n], nome)) ++n;
        if (n == nomes_.size()) nomes_.push_back(nome);
        parametros_.push_back({pos[k].line, pos[k].offset, pos[k].offset + pos[k].length, n});
        // The inliner's own limit on what follows a parameter: its failure is left to it.
        if (linhas_[pos[k].line].size() - (pos[k].offset + pos[k].length) > 9999) comoTexto_ = true;
    }
}

bool TextoPorNome::tem(std::string_view nome) const {
    for (const std::string& n : nomes_)
        if (db::SameName(n, nome)) return true;
    return false;
}

void TextoPorNome::escreve(std::vector<std::string>& saida, db::Query& origem, const Preenchimento& regras,
                           const std::function<bool(std::string_view nome)>& nulo) const {
    // When the constructor flagged a line, every row takes the slow path.
    if (comoTexto_) return escreveComoTexto(saida, origem, regras, nulo);
    // A name's literal once, at its first place, as the inliner takes a repeated name's first value.
    std::vector<std::optional<std::string>> literais(nomes_.size());
    std::vector<std::string> linhas;
    linhas.reserve(linhas_.size());
    auto p = parametros_.begin();
    for (std::size_t l = 0; l < linhas_.size(); ++l) {
        const std::string& modelo = linhas_[l];
        std::string linha;
        linha.reserve(modelo.size() + 16);
        std::size_t de = 0;
        for (; p != parametros_.end() && p->linha == l; ++p) {
            // Literals are cached per name for this row only, so a repeated name is looked up and
            // written from its first place.
            std::optional<std::string>& lit = literais[p->nome];
            if (!lit) {
                const std::string& nome = nomes_[p->nome];
                // `nulo` is asked before the field, so it wins even when the field holds a value.
                if (nulo && nulo(nome)) {
                    lit = "NULL";
                } else if (const db::Field* f = origem.FindField(nome)) {
                    lit = literal(*f, regras, nome);
                } else {
                    // A parameter left unset: the inliner's failure, in its order.
                    return escreveComoTexto(saida, origem, regras, nulo);
                }
            }
            // Copies the text between the previous parameter's end and this one's ":" before the
            // literal.
            linha.append(modelo, de, p->inicio - de);
            linha += *lit;
            de = p->fim;
        }
        // Appends what follows the line's last parameter, or the whole line when it has none.
        linha.append(modelo, de);
        linhas.push_back(std::move(linha));
    }
    // Lines reach `saida` only once all are built, so a fallback on a missing field leaves no half
    // template in it.
    for (std::string& l : linhas) saida.push_back(std::move(l));
}

void TextoPorNome::escreveComoTexto(std::vector<std::string>& saida, db::Query& origem, const Preenchimento& regras,
                                    const std::function<bool(std::string_view nome)>& nulo) const {
    db::SqlText t;
    t.setLines(linhas_);
    PreenchePorNome(t, origem, regras);
    // Runs after PreenchePorNome so a parameter `nulo` names is NULL whatever its field set.
    if (nulo)
        for (std::size_t k = 0; k < t.ParamCount(); ++k)
            if (nulo(t.Params(k).Name())) t.Params(k).setNull();
    Parametros(t);
    saida.insert(saida.end(), t.Lines().begin(), t.Lines().end());
}

void AcrescentaValor(std::string& s, const std::string& coluna, const TrocaDeValor& troca) {
    // With no `troca`, or when it answers nullopt, the column is written as its parameter ":col".
    if (std::optional<std::string> fixo = troca ? troca(coluna) : std::nullopt)
        s += *fixo;
    else
        (s += ':') += coluna;
}

std::string ValoresDasColunas(const std::string& colunas, const TrocaDeValor& troca) {
    std::string s;
    s.reserve(colunas.size() + colunas.size() / 4 + 1);
    // Runs up to de == size so the last column is taken; an empty piece writes nothing but keeps
    // its comma: "A,,B" gives ":A,,:B", and "A," gives ":A,".
    for (std::size_t de = 0; de <= colunas.size();) {
        const std::size_t ate = std::min(colunas.find(',', de), colunas.size());
        if (ate > de) AcrescentaValor(s, colunas.substr(de, ate - de), troca);
        if (ate < colunas.size()) s += ',';
        de = ate + 1;
    }
    return s;
}

}  // namespace talvex::copiador
