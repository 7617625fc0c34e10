#pragma once
// The pieces batches are made of: literal text appended with parameter parsing off, the trigger
// switch in its three placements (in the batch as a block of its own, inside the batch's block,
// standalone), the batch itself, the saved trace under Sqls, the existence probe and the
// executions on the destination database. Copiers build batches; the frame (Copiador) runs them.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/Value.h"
#include "framework/SqlLiterals.h"

namespace talvex::db {
class Database;
}

namespace talvex::copiador {

// Parameter parsing off while literal text is appended, so a colon inside a value is never taken
// for a parameter; on again (and the text parsed) when the guard goes, also after a failure.
class SemParametros {
public:
    explicit SemParametros(db::SqlText& sql) : sql_(sql), antes_(sql.ParamCheck()) { sql_.setParamCheck(false); }
    ~SemParametros() {
        sql_.setParamCheck(antes_);
        if (antes_) sql_.RefreshParams();
    }
    SemParametros(const SemParametros&) = delete;
    SemParametros& operator=(const SemParametros&) = delete;

private:
    db::SqlText& sql_;
    bool antes_;
};

// Appends lines of literal text (values already written by the literal helpers).
void AdicionaLiteral(db::SqlText& sql, std::initializer_list<std::string> linhas);
// The whole text of `q` replaced by literal lines.
void PoeLiteral(db::Query& q, std::vector<std::string> linhas);
// The text of a lookup run for every row, its ":NAME" parameters (every appearance) bound to the
// values given, never inlined: the engine reads the text once for the whole run. Opened.
void AbreVinculado(db::Query& q, std::vector<std::string> linhas,
                   const std::vector<std::pair<std::string, db::Value>>& valores);
// The same, not opened: to answer it ahead (db::Query::answerAhead).
void PoeVinculado(db::Query& q, std::vector<std::string> linhas,
                  const std::vector<std::pair<std::string, db::Value>>& valores);

// ---- the trigger switch
// What the run says of the switch: whether triggers go off, and whose.
struct Gatilhos {
    bool desabilita = false;
    std::string usuario;
    // "<antes>SET OPTION <usuario>.FIRE_TRIGGERS = 'OFF' <depois>"
    std::string texto(bool ligado, const std::string& antes, const std::string& depois) const;
};

// The texts a standalone switch is sent as.
enum class TextoAvulso {
    Simples,  // "SET OPTION ..."
    Recuado,  // "  \t SET OPTION ...", around single steps of the general registers
    Moldura,  // "BEGIN" / "BEGIN SET OPTION ...  END " / "END", around a whole pass
    Bloco,    // " BEGIN SET OPTION ... END ", a compound statement of its own
};
// Executed on its own through `q` (closed, cleared, executed).
void TriggerAvulso(db::Query& q, const std::string& usuario, bool ligado, TextoAvulso texto = TextoAvulso::Simples);

// The standalone placement as a scope: off when made (with `desabilita`), on again by liga() or,
// when the scope is left without it (an error on the way), by the destructor, which never throws.
// `ligaSempre`: on again even without `desabilita`.
class TriggersDesligados {
public:
    TriggersDesligados(db::Query& q, std::string usuario, bool desabilita, TextoAvulso texto = TextoAvulso::Simples,
                       bool ligaSempre = false);
    ~TriggersDesligados();
    // Switches back on now; a failure reaches the caller.
    void liga();
    TriggersDesligados(const TriggersDesligados&) = delete;
    TriggersDesligados& operator=(const TriggersDesligados&) = delete;

private:
    db::Query& q_;
    std::string usuario_;
    TextoAvulso texto_;
    bool pendente_;
};

// ---- the batch
// The lines of one text run once. The copier marks where the switch goes and in which form; the
// switch is written there only when the run switches triggers, with the run's user.
class Lote {
public:
    explicit Lote(Gatilhos g) : g_(std::move(g)) {}

    // A line as it stands (values already literals).
    Lote& operator<<(std::string linha) {
        linhas_.push_back(std::move(linha));
        return *this;
    }
    // The lines of a text whose parameters are inlined already.
    Lote& operator<<(const db::SqlText& t);
    Lote& operator<<(const std::vector<std::string>& linhas);
    // "<antes>SET OPTION <user>.FIRE_TRIGGERS = 'OFF' <depois>" here: as a block of its own by
    // default, inside the batch's block with both empty.
    void desliga(const std::string& antes = "BEGIN ", const std::string& depois = "END ");
    void liga(const std::string& antes = "BEGIN ", const std::string& depois = "END ");

    // The lines hold parameters: `valores` sets them on the parsed text, then they are inlined.
    void preenche(const std::function<void(db::SqlText&)>& valores);

    bool vazio() const { return linhas_.empty(); }
    // Whether it switches triggers: after it fails they are switched on again.
    bool comGatilho() const { return comGatilho_; }
    const std::vector<std::string>& linhas() const { return linhas_; }
    std::vector<std::string>& linhas() { return linhas_; }
    // As a text with its parameters parsed (a row template bound per row).
    db::SqlText texto() const;

private:
    Gatilhos g_;
    std::vector<std::string> linhas_;
    bool comGatilho_ = false;
};

// A batch whose statements keep their values apart, so that it runs with them bound and the engine
// reads one text for every batch of the same rows, whatever nulls they hold: each statement joins
// it with its values' places marked "?" and the values kept in text order, so nothing is renamed or
// looked up by name again; the switch as in Lote. Saved inlined and run bound by
// Copiador::gravaComValores.
class LoteComValores {
public:
    explicit LoteComValores(Gatilhos g) : g_(std::move(g)) {}

    // A statement filled from its row, every parameter set (one left unset is an error, as inlining it
    // would be).
    void junta(const db::SqlText& s);
    // A line without parameters.
    void literal(std::string linha);
    void desliga(const std::string& antes = "BEGIN ", const std::string& depois = "END ");
    void liga(const std::string& antes = "BEGIN ", const std::string& depois = "END ");

    bool comGatilho() const { return comGatilho_; }
    // The lines with "?" where each value goes, and the values in text order.
    const std::vector<std::string>& linhas() const { return linhas_; }
    const std::vector<db::Value>& valores() const { return valores_; }
    // The lines with every value written as its literal: the text saved.
    std::vector<std::string> inlinado() const;

private:
    Gatilhos g_;
    std::vector<std::string> linhas_;
    std::vector<Marca> marcas_;
    std::vector<db::Value> valores_;
    bool comGatilho_ = false;
};

// ---- executions (the frame's; copiers go through Copiador)
// Executes the inlined text of `q` once. A batch cut short never reached its own switch back
// (on a server the option stays off for the user): with `religa` the triggers are switched on
// before the error goes on, and the failing text is put back in the query.
void ExecutaReligando(db::Query& q, bool religa, const std::string& usuario);

// ExecutaReligando inside a transaction of `banco` (unless one is open already, which then decides):
// a plain sequence of statements is written whole or not at all, on a server too.
void ExecutaAtomico(db::Query& q, db::Database& banco, bool religa, const std::string& usuario);

// Executes the text of `q` (`modelo` with its parameters set) with the values bound, so the
// engine neither inlines nor reads the text again for every row. A failing row is run again as
// the inlined text, which `aoFalhar` then gets (to save it); the query holds `modelo` again afterwards.
void ExecutaVinculado(db::Query& q, const db::SqlText& modelo, bool religa, const std::string& usuario,
                      const std::function<void(const db::SqlText&)>& aoFalhar);

// A transaction of `banco` as a scope: undone unless confirmed, also on the way of an error.
class Transacao {
public:
    explicit Transacao(db::Database& banco);
    ~Transacao();
    // A commit that fails leaves it to be undone: never open after the scope.
    void confirma();
    void desfaz();
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

private:
    db::Database& banco_;
    bool aberta_ = true;
};

// ---- trace, probe, names
// DirSql + file name.
std::filesystem::path ArquivoTraco(const std::string& dirSql, const std::string& nome);
// Writes the whole text (lines ended by CR LF), replacing an earlier file; the folder is made
// when missing. A trace that cannot be written is an error.
void SalvaTraco(const db::SqlText& sql, const std::filesystem::path& arquivo);

using Chave = std::vector<std::pair<std::string, db::Value>>;

// `primeira`, then "WHERE <k> = <literal>", "AND ...": the lines the inliner makes of
// "WHERE <k> = :<k>" with each value set, written directly (a lookup per row need not parse a text);
// a null value gives "<k> IS NULL".
std::vector<std::string> LinhasDaChave(std::string primeira, const Chave& chave);

// "SELECT NULL FROM DBA.<tabela> WHERE <k> = :<k> AND ..." inlined and opened on `sonda`;
// true when the key is present. Without key columns: whether the table has any row.
bool ExisteRegistro(db::Query& sonda, const std::string& tabela, const Chave& chave);

// "A = 1 AND B = 'x'": a key as a condition, its values as literals.
std::string CondicaoDaChave(const Chave& chave);

// "T (A = 1, B = 'x')": a record named in the run log.
std::string NomeRegistro(const std::string& tabela, const Chave& chave);

}  // namespace talvex::copiador
