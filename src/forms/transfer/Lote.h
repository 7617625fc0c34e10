#pragma once
// The pieces every copier builds its batches from: literal text appended with parameter parsing
// off, the two batch shapes, the three placements of the trigger switch, the saved trace under
// Sqls, the existence probe and the execution on the contingency database.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/Value.h"

namespace talvex::db {
class Database;
}

namespace talvex::transfer {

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

// ---- trigger switch ----
// "SET OPTION u.FIRE_TRIGGERS = 'OFF' ": inside the batch's own BEGIN ... END.
std::string TriggerDentroDoBloco(const std::string& usuario, bool ligado);
// "BEGIN SET OPTION u.FIRE_TRIGGERS = 'OFF' END ": its own compound statement inside the batch.
std::string TriggerBlocoProprio(const std::string& usuario, bool ligado);

// The texts a switch executed on its own is sent as.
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

// ---- batch ----
enum class FormaLote { Composto, Sequencia };  // BEGIN ... END, or statements one after another
enum class PosicaoTrigger { BlocoProprio, DentroDoBloco, Avulso };

// A batch in the SQL of the destination query: opened with its shape and trigger switch, lines
// added (statements filled by name and inlined by the copier), closed, saved, executed once.
class Lote {
public:
    Lote(db::Query& destino, FormaLote forma, PosicaoTrigger posicao, bool desabilitaTrigger, std::string usuario);
    db::SqlText& sql() { return q_.SQL(); }
    void adiciona(std::string linha) { q_.SQL().Add(std::move(linha)); }
    void adicionaLiteral(std::string linha) { AdicionaLiteral(q_.SQL(), {std::move(linha)}); }
    // Closing lines of the shape and the switch.
    void fecha();
    // Inlines, saves the text to `traco` (when not empty) and executes it (ExecutaReligando).
    void executa(const std::filesystem::path& traco = {});
    // The same, written whole or not at all (ExecutaAtomico on `banco`); for the switch inside the batch.
    void executaAtomico(db::Database& banco, const std::filesystem::path& traco = {});

private:
    std::string switchText(bool ligado) const;
    db::Query& q_;
    FormaLote forma_;
    PosicaoTrigger posicao_;
    bool desabilita_;
    std::string usuario_;
};

// Executes the inlined text of `q` once. A batch cut short never reached its own switch back
// (on a server the option stays off for the user): with `religa` the triggers are switched on
// before the error goes on, and the failing text is put back in the query.
void ExecutaReligando(db::Query& q, bool religa, const std::string& usuario);

// ExecutaReligando inside a transaction of `banco` (unless one is open already, which then decides):
// a plain sequence of statements is written whole or not at all, on a server too.
void ExecutaAtomico(db::Query& q, db::Database& banco, bool religa, const std::string& usuario);

// Executes the text of `q` (`modelo` with its parameters set) with the values bound, so the
// engine neither inlines nor reads the text again for every row. A failing row is run again as
// the inlined text, which is what the trace `traco` then holds (ExecutaReligando, SalvaTracoDaFalha);
// the query holds `modelo` again afterwards.
void ExecutaVinculado(db::Query& q, const db::SqlText& modelo, bool religa, const std::string& usuario,
                      const std::filesystem::path& traco);

// ---- trace, probe, execution ----
// DirSql + file name.
std::filesystem::path ArquivoTraco(const std::string& dirSql, const std::string& nome);
// Writes the whole text (lines ended by CR LF), replacing an earlier file; the folder is made
// when missing. A trace that cannot be written is an error.
void SalvaTraco(const db::SqlText& sql, const std::filesystem::path& arquivo);

// From inside the catch block of a failing batch: saves its text. When the trace cannot be
// written either, the error that goes on names both.
void SalvaTracoDaFalha(const db::SqlText& sql, const std::filesystem::path& arquivo);

using Chave = std::vector<std::pair<std::string, db::Value>>;

// "SELECT NULL FROM DBA.<tabela> WHERE <k> = :<k> AND ..." inlined and opened on `sonda`;
// true when the key is present. Without key columns: whether the table has any row.
bool ExisteRegistro(db::Query& sonda, const std::string& tabela, const Chave& chave);

// "T (A = 1, B = 'x')": a record named in the run log.
std::string NomeRegistro(const std::string& tabela, const Chave& chave);

// Inlines the text and executes it once (no transaction of its own).
void ExecutaLote(db::Query& destino);

}  // namespace talvex::transfer
