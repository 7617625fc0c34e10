/*
 * Builds and runs the destination's batches. Helpers put literal or bound text into a query. The
 * trigger switch is a SET OPTION ... FIRE_TRIGGERS text, either written inside a batch (Lote,
 * LoteComValores) or run on its own (TriggerAvulso, TriggersDesligados). The Execute functions
 * switch triggers back on after a failed run while the batch's own error still reaches the caller.
 * Transacao undoes a transaction unless it is confirmed. Traces are written to files, and keys
 * become WHERE lines, conditions and log names with their values as literals.
 */
#include "forms/copiador/Lote.h"

#include <exception>
#include <stdexcept>

#include "forms/copiador/Valores.h"
#include "framework/SqlLiterals.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/db/Database.h"

namespace talvex::copiador {

void AdicionaLiteral(db::SqlText& sql, std::initializer_list<std::string> linhas) {
    SemParametros guarda(sql);
    for (const auto& l : linhas) sql.Add(l);
}

void PoeLiteral(db::Query& q, std::vector<std::string> linhas) {
    q.Reset();
    SemParametros guarda(q.SQL());
    q.SQL().setLines(std::move(linhas));
}

void PoeVinculado(db::Query& q, std::vector<std::string> linhas,
                  const std::vector<std::pair<std::string, db::Value>>& valores) {
    q.Reset();
    q.SQL().setLines(std::move(linhas));
    // Every parameter slot is checked against every pair by name, so a name that appears twice
    // gets the same value in both slots. A pair whose name is not in the text sets nothing.
    for (std::size_t k = 0; k < q.SQL().ParamCount(); ++k)
        for (const auto& [nome, valor] : valores)
            if (db::SameName(q.SQL().Params(k).Name(), nome)) q.SQL().Params(k).setValue(valor);
}

void AbreVinculado(db::Query& q, std::vector<std::string> linhas,
                   const std::vector<std::pair<std::string, db::Value>>& valores) {
    PoeVinculado(q, std::move(linhas), valores);
    q.Open();
}

namespace {
// The switch's one wording, appended: every batch of a copy carries two.
void poeOpcao(std::string& s, const std::string& usuario, bool ligado) {
    (((s += "SET OPTION ") += usuario) += ".FIRE_TRIGGERS = '") += ligado ? "ON" : "OFF";
    // The closing quote and a trailing space end the option, so whatever is appended after it
    // stays apart.
    s += "' ";
}

std::string opcao(const std::string& usuario, bool ligado) {
    std::string s;
    poeOpcao(s, usuario, ligado);
    return s;
}
}  // namespace

std::string Gatilhos::texto(bool ligado, const std::string& antes, const std::string& depois) const {
    std::string s;
    // The extra room covers the option's fixed words and the ON/OFF value beside the three given
    // texts.
    s.reserve(antes.size() + usuario.size() + depois.size() + 40);
    // antes, then the option, then depois: with "BEGIN " and "END " it is a block of its own; with
    // both empty it sits inside the batch's own block.
    poeOpcao(s += antes, usuario, ligado);
    s += depois;
    return s;
}

void TriggerAvulso(db::Query& q, const std::string& usuario, bool ligado, TextoAvulso texto) {
    const std::string o = opcao(usuario, ligado);
    // Every form wraps the same option text; Moldura sends three lines, an outer block around an
    // inner one.
    switch (texto) {
    case TextoAvulso::Simples: PoeLiteral(q, {o}); break;
    case TextoAvulso::Recuado: PoeLiteral(q, {"  \t " + o}); break;
    case TextoAvulso::Moldura: PoeLiteral(q, {"BEGIN", "BEGIN " + o + " END ", "END"}); break;
    case TextoAvulso::Bloco: PoeLiteral(q, {" BEGIN " + o + "END "}); break;
    }
    q.ExecSQL();
}

TriggersDesligados::TriggersDesligados(db::Query& q, std::string usuario, bool desabilita, TextoAvulso texto,
                                       bool ligaSempre)
    : q_(q), usuario_(std::move(usuario)), texto_(texto), pendente_(desabilita || ligaSempre) {
    if (desabilita) TriggerAvulso(q_, usuario_, false, texto_);
}

void TriggersDesligados::liga() {
    if (!pendente_) return;
    // Cleared before switching on, so a switch-on that throws is not tried again by the
    // destructor.
    pendente_ = false;
    TriggerAvulso(q_, usuario_, true, texto_);
}

TriggersDesligados::~TriggersDesligados() {
    try {
        liga();
    } catch (...) {
        // Left on the way of an error: that error is the one to report.
    }
}

Lote& Lote::operator<<(const db::SqlText& t) { return *this << t.Lines(); }

Lote& Lote::operator<<(const std::vector<std::string>& linhas) {
    linhas_.insert(linhas_.end(), linhas.begin(), linhas.end());
    return *this;
}

void Lote::desliga(const std::string& antes, const std::string& depois) {
    // Without desabilita nothing is written and comGatilho() stays false.
    if (!g_.desabilita) return;
    linhas_.push_back(g_.texto(false, antes, depois));
    comGatilho_ = true;
}

void Lote::liga(const std::string& antes, const std::string& depois) {
    if (!g_.desabilita) return;
    linhas_.push_back(g_.texto(true, antes, depois));
    comGatilho_ = true;
}

void Lote::preenche(const std::function<void(db::SqlText&)>& valores) {
    // The lines are parsed into a text, valores sets its parameters, Parametros writes them in,
    // and the result replaces the lines.
    db::SqlText t = texto();
    valores(t);
    Parametros(t);
    linhas_ = t.Lines();
}

db::SqlText Lote::texto() const {
    db::SqlText t;
    t.setLines(linhas_);
    return t;
}

void LoteComValores::junta(const db::SqlText& s) {
    // Positions gives each parameter's line, offset and length, in the same order as Params.
    // Without them the lines cannot be cut at the parameters.
    const std::vector<db::ParamPos>* pos = s.Positions();
    if (!pos) throw EParametros("Programação preventiva: parâmetros fora do texto");
    for (std::size_t i = 0; i < s.ParamCount(); ++i)
        if (s.Params(i).DataType() == db::ParamType::Unknown)
            throw EParametros("Programação preventiva: Parâmetro " + s.Params(i).Name() + " não existe");
    const std::vector<std::string>& linhas = s.Lines();
    std::size_t k = 0;
    for (std::size_t li = 0; li < linhas.size(); ++li) {
        const std::string& linha = linhas[li];
        // A line holding no parameter is copied as it stands; k walks the positions alongside the
        // lines.
        if (k == pos->size() || (*pos)[k].line != li) {
            linhas_.push_back(linha);
            continue;
        }
        std::string marcada;
        marcada.reserve(linha.size());
        std::size_t de = 0;
        for (; k < pos->size() && (*pos)[k].line == li; ++k) {
            const db::ParamPos& p = (*pos)[k];
            // Example: in "X = :A AND Y = :B", :A at offset 4 with length 2 and :B at 15 give "X =
            // ? AND Y = ?", with marks at offsets 4 and 14 of that line.
            marcada.append(linha, de, p.offset - de);
            marcas_.push_back({linhas_.size(), marcada.size(), s.Params(k).Name()});
            marcada += '?';
            // Values are pushed in the same order as the marks, so the nth "?" goes with the nth
            // value.
            valores_.push_back(s.Params(k).AsValue());
            de = p.offset + p.length;
        }
        marcada.append(linha, de);
        linhas_.push_back(std::move(marcada));
    }
}

std::vector<std::string> LoteComValores::inlinado() const { return InlinaMarcas(linhas_, marcas_, valores_); }

void LoteComValores::literal(std::string linha) { linhas_.push_back(std::move(linha)); }
void LoteComValores::desliga(const std::string& antes, const std::string& depois) {
    if (!g_.desabilita) return;
    literal(g_.texto(false, antes, depois));
    comGatilho_ = true;
}

void LoteComValores::liga(const std::string& antes, const std::string& depois) {
    if (!g_.desabilita) return;
    literal(g_.texto(true, antes, depois));
    comGatilho_ = true;
}

namespace {
// After a failing batch: the triggers on again through the same query, which then holds the failing
// text again. Never throws: the batch's own error is the one to report.
void religaMantendoTexto(db::Query& q, const std::string& usuario) {
    // The failing text is kept before TriggerAvulso replaces it and is put back afterwards, so a
    // caller that reads the query's text still finds the failed batch.
    std::vector<std::string> texto = q.SQL().Lines();
    try {
        // An error while switching on is dropped, so the batch's error is the one rethrown.
        TriggerAvulso(q, usuario, true);
    } catch (...) {
    }
    PoeLiteral(q, std::move(texto));
}
}  // namespace

void ExecutaReligando(db::Query& q, bool religa, const std::string& usuario) {
    try {
        q.ExecSQL();
    } catch (...) {
        if (religa) religaMantendoTexto(q, usuario);
        throw;
    }
}

void ExecutaAtomico(db::Query& q, db::Database& banco, bool religa, const std::string& usuario) {
    // With a transaction already open, that transaction decides commit or undo; the batch only
    // runs.
    if (banco.InTransaction()) return ExecutaReligando(q, religa, usuario);
    banco.StartTransaction();
    try {
        q.ExecSQL();
        banco.Commit();
    } catch (...) {
        try {
            banco.Rollback();
        } catch (...) {
            // The batch's own error is the one to report.
        }
        // Undone first, then switched on: a switch inside the transaction would be undone with it.
        if (religa) religaMantendoTexto(q, usuario);
        throw;
    }
}

void ExecutaVinculado(db::Query& q, const db::SqlText& modelo, bool religa, const std::string& usuario,
                      const std::function<void(const db::SqlText&)>& aoFalhar) {
    try {
        // On success the function ends here; an error from the bound run is dropped in favour of
        // the inlined retry.
        q.ExecSQL();
        return;
    } catch (...) {
        // Once more as text: the error and the trace are those of the inlined batch.
    }
    // A copy, so writing values into it leaves modelo untouched.
    db::SqlText inlined = q.SQL();
    struct Repoe {
        db::Query& q;
        const db::SqlText& modelo;
        // On every way out, normal or by an exception, the query gets modelo back, so later rows
        // bind against the same template.
        ~Repoe() {
            q.Reset();
            q.SQL() = modelo;
        }
    } repoe{q, modelo};
    try {
        Parametros(inlined);
        PoeLiteral(q, inlined.Lines());
        // If the inlined run succeeds, the function returns normally and the bound run's error is
        // gone.
        ExecutaReligando(q, religa, usuario);
    } catch (...) {
        // The query still holds the inlined text here, because religaMantendoTexto puts it back;
        // Repoe restores modelo only afterwards.
        if (aoFalhar) aoFalhar(q.SQL());
        throw;
    }
}

Transacao::Transacao(db::Database& banco) : banco_(banco) { banco_.StartTransaction(); }

Transacao::~Transacao() {
    // After confirma, or a desfaz that ran, nothing is undone here.
    if (!aberta_) return;
    try {
        banco_.Rollback();
    } catch (...) {
        // Left on the way of an error: that error is the one to report.
    }
}

void Transacao::confirma() {
    // A commit that fails may leave the transaction open (a server refuses it, a deferred check):
    // still ours to undo, as on any other way out.
    banco_.Commit();
    // Cleared only once Commit returns, so a commit that throws leaves aberta_ set and the
    // destructor rolls back.
    aberta_ = false;
}

void Transacao::desfaz() {
    // Cleared before Rollback, so a rollback that throws is not tried again by the destructor.
    aberta_ = false;
    banco_.Rollback();
}

std::filesystem::path ArquivoTraco(const std::string& dirSql, const std::string& nome) {
    return std::filesystem::path(dirSql) / nome;
}

void SalvaTraco(const db::SqlText& sql, const std::filesystem::path& arquivo) {
    std::error_code ec;
    // Any failure to make the folder is kept in ec and not reported here; the write that follows
    // decides.
    if (arquivo.has_parent_path()) std::filesystem::create_directories(arquivo.parent_path(), ec);
    // A trace that cannot be written is an error, never a silent gap that a run-log line would
    // then point to. It holds customers' data: readable by its owner only.
    arquivo::GravaDireto(arquivo, sql.Text(), 0600);
}

void SalvaTracoDaFalha(const db::SqlText& sql, const std::filesystem::path& arquivo) {
    // Taken first, while the batch's exception is still the current one in the caller's handler.
    const std::exception_ptr lote = std::current_exception();
    try {
        SalvaTraco(sql, arquivo);
    } catch (const std::exception& traco) {
        std::string erro = "erro desconhecido";
        try {
            // A batch error that is not a std::exception leaves the placeholder text in erro.
            if (lote) std::rethrow_exception(lote);
        } catch (const std::exception& e) {
            erro = e.what();
        } catch (...) {
        }
        throw std::runtime_error(erro + "; " + traco.what());
    }
}

std::vector<std::string> LinhasDaChave(std::string primeira, const Chave& chave) {
    std::vector<std::string> linhas;
    linhas.reserve(chave.size() + 1);
    linhas.push_back(std::move(primeira));
    for (std::size_t i = 0; i < chave.size(); ++i) {
        const auto& [coluna, valor] = chave[i];
        // A key column that holds NULL matches NULL, as a key does.
        linhas.push_back((i == 0 ? "WHERE " : "AND ") + coluna +
                         (valor.isNull() ? std::string(" IS NULL") : " = " + LiteralDoParametro(valor, coluna)));
    }
    return linhas;
}

bool ExisteRegistro(db::Query& sonda, const std::string& tabela, const Chave& chave) {
    std::vector<std::string> linhas = LinhasDaChave("SELECT NULL FROM DBA." + tabela, chave);
    PoeLiteral(sonda, std::move(linhas));
    sonda.Open();
    // Only whether a first row exists is read; the probe is then closed so the query can take its
    // next text.
    const bool achou = !sonda.Eof();
    sonda.Close();
    return achou;
}

std::string CondicaoDaChave(const Chave& chave) {
    std::string s;
    for (const auto& [coluna, valor] : chave)
        s += (s.empty() ? "" : " AND ") + coluna + (valor.isNull() ? std::string(" IS NULL") : " = " + Literal(valor));
    return s;
}

std::string NomeRegistro(const std::string& tabela, const Chave& chave) {
    std::string s = tabela;
    for (std::size_t i = 0; i < chave.size(); ++i)
        s += (i == 0 ? " (" : ", ") + chave[i].first + " = " + Literal(chave[i].second);
    // An empty key gives the bare table name, with no parentheses.
    return chave.empty() ? s : s + ")";
}

}  // namespace talvex::copiador
