#pragma once
// The copier frame. A copier is a description and one function: the description says the step's
// name, where its rows come from and how they are counted, its progress (caption, bar, the form of
// each row's caption), where the trigger switch goes, its trace file, whether the first failure
// ends it, its failure channel and the database it writes; the function turns the current source
// row into batches (built with lote(), written with grava()) or says what became of it. The frame
// does the rest: count, bar and captions, the standalone switch and its failure line, each batch
// saved and run whole or not at all with the triggers on again after a failure, group commit,
// the run-log line of every failure, the result and the end caption.
//
//   Copiador base(ctx, {.passo = "Usuário", .registro = "TBGERSENHA",
//                       .progresso = {.barra = &ctx.ProgressBarSec, .mostraBarra = true}});
//   return base.copia({.query = &ctx.QueryPesquisa, .contagem = ..., .linhas = ...},
//                     [&] { ...; return Desfecho::Copiado; },          // one row
//                     [&] { return NomeRegistro("TBGERSENHA", ...); }); // names a failing row
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Falha.h"
#include "forms/copiador/Lote.h"
#include "forms/copiador/Resultado.h"

namespace talvex::copiador {

inline constexpr const char* kLegendaSucesso = "Replicado com SUCESSO";
inline constexpr const char* kLegendaFalhas = "Replicado com FALHAS (ver log de execução)";
// A run ended by a stop asked of the process (processo/Parada): "Execução interrompida (SIGTERM)".
inline constexpr const char* kExecucaoInterrompida = "Execução interrompida";
std::string TextoDaParada();

// The database a copy writes (and whose triggers it switches).
enum class Destino { Contingencia, Oficial };

// Where the trigger switch goes.
enum class Gatilho {
    NosLotes,   // in the batches where they mark it (Lote::desliga, Lote::liga); none when they do not
    EmVolta,    // a statement of its own before the first row and after the last, on every way out
    LigaAoFim,  // only on again at the end, on every way out (the copies it calls switch their own)
};

// How a batch is run.
enum class Escrita {
    Atomica,  // inside a transaction of the destination: a plain sequence is written whole or not at all
    Simples,  // as one text
};

// "<prefixo><n> de <total>": the caption of each row.
std::function<std::string(long long n, long long total)> Contador(std::string prefixo);

struct Progresso {
    vcl::Label* rotulo = nullptr;       // the step's caption
    vcl::ProgressBar* barra = nullptr;  // one step per row; its maximum is the count
    std::string legenda;                // the caption when the copy starts; empty: left as it is
    std::function<std::string(long long total)> legendaDoTotal;               // once counted
    std::function<std::string(long long n, long long total)> legendaDaLinha;  // at each row (Contador)
    std::optional<std::string> fim;     // at the end: this after a copy without failures, kLegendaFalhas after one
    bool mostraBarra = false;           // the bar shown while the copy runs and hidden at its end
    bool depoisDaLinha = false;         // the step comes after the row (none after a failing one)
    bool zeraBarra = true;              // maximum and position back to 0 at the end
    // Where the end caption goes and which bar goes back to 0, when not rotulo and barra.
    vcl::Label* rotuloDoFim = nullptr;
    vcl::ProgressBar* barraDoFim = nullptr;
};

// A copy's own error file: each failure of the copy one line of it, the file written in the home's
// Logs when the copy ends with failures (and left alone when it ends without).
struct ArquivoDeErros {
    std::string nome;       // Logs/<nome>
    // The line of one failure: the record that failed (the copy's `registro`) and the error's text.
    std::function<std::string(const std::string& registro, const std::string& erro)> linha;
    bool acrescenta = false;  // after the lines the file holds (a later copy of the same run)
    std::string aviso;        // the box once the file is written; empty: none
    std::string legendaAviso = "Informação";
};

struct Descricao {
    std::string passo;                 // names the copy in the run log
    std::string registro = "seleção";  // names a failure of the whole copy (its count, its selection)
    Falha canal;                       // the run-log line alone unless the copy shows a box
    bool paraNaFalha = false;          // the first failing row ends the copy
    Progresso progresso;
    Gatilho gatilho = Gatilho::NosLotes;
    TextoAvulso textoGatilho = TextoAvulso::Simples;  // how the standalone switch is sent
    Escrita escrita = Escrita::Atomica;
    bool transacao = false;     // the whole copy in one transaction, kept only when nothing failed; a
                                // standalone switch goes on again after it ends (an undone one is ON)
    // With `transacao`: what the copy writes on the official database too (gravaOficial) shares one
    // transaction of it, confirmed only after the destination's. A failure before the end leaves
    // both as they were; a destination that does not commit leaves the official one untouched; an
    // official commit that fails after the destination's is one failure of its own in the run log.
    bool transacaoOficial = false;
    std::string traco;          // Sqls/<traco>: each batch saved there before it runs
    bool erroNoTraco = false;   // a failing batch saved again with "erro: <text>" under it
    Destino destino = Destino::Contingencia;
    std::optional<ArquivoDeErros> arquivoErros;  // none: the run log alone
};

// Where the rows of a copy come from (the official database).
struct Selecao {
    db::Query* query = nullptr;         // QueryTrabalho when none
    // Runs first; false: nothing to copy. An error ends the copy as a failure of its record.
    std::function<bool()> prepara;
    // The count's text on the query (cleared): the values of its rows are summed. An error leaves
    // the bar without a maximum; the selection says whether the copy can run.
    std::function<void(db::Query&)> contagem;
    // The rows' text on the query (cleared), its parameters set.
    std::function<void(db::Query&)> linhas;
    bool contaLinhas = false;  // the count is the selection's own number of rows
    std::string traco;         // Sqls/<traco>: the selection's text saved before it opens
    // A pass over every row before the first is copied; an error ends the copy.
    std::function<void(db::Query&)> antes;
    // After the last row, when no row stopped the copy, with the result so far (a file closed, a
    // summary line); an error ends the copy as a failure of its record.
    std::function<void(const ResultadoCopia&)> depois;
};

// What became of one row.
enum class Desfecho {
    Copiado,   // written
    Ignorado,  // there already, or left alone by the copy's rules
    SemPasso,  // passed over: neither copied nor skipped, no progress step (a single record: none to read)
};

class Copiador {
public:
    Copiador(ContextoCopia& ctx, Descricao d);
    ~Copiador();
    Copiador(const Copiador&) = delete;
    Copiador& operator=(const Copiador&) = delete;

    ContextoCopia& ctx;
    const AjustesCopia& ajustes() const { return ctx.ajustes; }
    const Descricao& descricao() const { return d_; }

    // ---- the copy
    // Every row of the selection, each handed to `linha` while it is the query's current row.
    // A failing row is one failure of the record `registro` names (asked while it is current);
    // the next row goes on unless the copy stops at its first failure.
    ResultadoCopia copia(const Selecao& s, const std::function<Desfecho()>& linha,
                         const std::function<std::string()>& registro);
    // Rows 0 to n - 1 of a source that is no query (a file); the caption names the row's place in
    // it. `depois` as the selection's.
    ResultadoCopia copia(long long linhas, const std::function<Desfecho(long long)>& linha,
                         const std::function<std::string(long long)>& registro,
                         const std::function<void(const ResultadoCopia&)>& depois = {});
    // One record (the single-record copies): `corpo` says what became of it; an error is one
    // failure of `registro`. With the standalone switch, the destination is probed first.
    ResultadoCopia um(const std::string& registro, const std::function<Desfecho()>& corpo);

    // ---- what a row writes with
    db::Database& destino() const;
    // The destination's query for batches and probes (QueryContingencia for the contingency one).
    db::Query& consulta();
    // A batch with the run's trigger switch.
    Lote lote() const { return Lote(gatilhos()); }
    LoteComValores loteComValores() const { return LoteComValores(gatilhos()); }
    // Saves the batch to Sqls/<traco> (the description's when none is given; "" for none) and runs
    // it on `q` (the destination's query when none), as the description says.
    void grava(Lote& l) { grava(l, d_.traco); }
    void grava(Lote& l, const std::string& traco, db::Query* q = nullptr);
    // The same for a batch not needed afterwards: its lines move into the query.
    void grava(Lote&& l, const std::string& traco, db::Query* q = nullptr);
    // A row template run with the row's values bound; a failing row runs again inlined, and that
    // text is saved to Sqls/<traco>.
    void gravaVinculado(db::Query& q, const db::SqlText& modelo, const std::string& traco, bool comGatilho);
    // A text whose statements keep their parameters, their values set: saved inlined to
    // Sqls/<traco> ("" for none) and run as the description says with the values bound, so the engine reads one
    // text for every row of the same layout whatever nulls its values hold. `comGatilho`: it switches
    // triggers, so they are on again after it fails.
    void gravaComValores(const db::SqlText& texto, bool comGatilho, const std::string& traco, db::Query* q = nullptr);
    // The same for a batch whose values stand as marks: saved inlined, run with them bound.
    void gravaComValores(const LoteComValores& l, const std::string& traco, db::Query* q = nullptr);
    // A batch on the official database, in the copy's official transaction (transacaoOficial): saved
    // to Sqls/<traco>, run without a trigger switch, so the official database's own triggers fire.
    void gravaOficial(Lote& l, const std::string& traco);
    // Whether the key is in the destination (probed through `sonda`, the destination's query when none).
    bool existe(const std::string& tabela, const Chave& chave) { return existe(consulta(), tabela, chave); }
    bool existe(db::Query& sonda, const std::string& tabela, const Chave& chave);
    // The same with the copier's own lookup text, its parameters bound (never inlined).
    bool existeComTexto(std::vector<std::string> texto, const Chave& parametros);
    // Whether a row whose batch would update `tabela` only to what it holds already may go unsent. An
    // update fires the destination's BEFORE UPDATE triggers even when it changes nothing: so only
    // while the batch switches the triggers off (`desligaNoLote`, with the run's switch), or where the
    // destination holds no update trigger on the table (asked once per copy).
    bool igualDispensa(const std::string& tabela, bool desligaNoLote = true);
    // Several batches of one row written whole or not at all; after a failure the triggers are on
    // again (with the run's switch). Inside an open transaction of the destination they are part of
    // it: its owner confirms or undoes them.
    void emTransacao(const std::function<void()>& corpo);
    // Adds to the copy's result the failures of a copy a row called and survived (their lines are in
    // the run log already).
    void somaFalhas(const ResultadoCopia& chamada);
    // The step's own lines for each failure of the copy (Falha::linhas), set once what they read
    // is there.
    void linhasDaFalha(std::function<std::vector<std::string>(const std::string& registro, const std::string& erro)> f) {
        d_.canal.linhas = std::move(f);
    }
    // Reports the exception being handled as a failure of `registro` (in the result of the copy
    // running, or in `r`); the copy goes on.
    void falha(const std::string& registro);
    void falha(ResultadoCopia& r, const std::string& registro);
    // Saves a text to Sqls/<nome>. One that cannot be saved is a warning in the run log, once per
    // run, and the copy goes on.
    void salva(const db::SqlText& texto, const std::string& nome) { salva(texto.Text(), nome); }
    // `texto` as SqlText::Text writes it (every line followed by CR LF).
    void salva(const std::string& texto, const std::string& nome);
    // A batch the row built and found it has nothing to write, saved where grava would have saved it
    // (the description's trace when none is given): a trace holds the last batch built. Written once
    // the copy ends, unless a batch saved there before then takes its place.
    void guarda(const Lote& l) { guarda(l, d_.traco); }
    void guarda(const Lote& l, const std::string& traco);
    // Sqls/<nome> deleted (a copy whose trace starts empty); the next save makes it again.
    void apagaTraco(const std::string& nome);
    // The run's trigger switch, for batches and for a standalone switch of a whole step.
    Gatilhos gatilhos() const;
    // Commits the rows written so far: before anything outside the database records progress.
    void confirma();

private:
    struct Percurso;
    // The copy's frame around `corpo`; an error that ends it is a failure of `registro`. `depois` runs
    // once the copy's own transaction is over (committed or undone).
    ResultadoCopia percorre(const std::string& registro, const std::function<void(ResultadoCopia&, Percurso&)>& corpo,
                            const std::function<void(ResultadoCopia&)>& depois = {});
    void total(long long linhas);
    void gravaLinhas(std::vector<std::string> linhas, bool comGatilho, const std::string& traco, db::Query* q);
    std::filesystem::path traco(const std::string& nome) const;  // Sqls/<nome>
    void escreveTraco(const std::filesystem::path& arquivo, const std::string& texto);
    bool umaLinha(ResultadoCopia& r, Percurso& p, const std::function<Desfecho()>& linha,
                  const std::function<std::string()>& registro);
    void inicia();
    // The standalone switch on again; its failure is one failure of the copy.
    void ligaDeNovo(std::optional<TriggersDesligados>& triggers, ResultadoCopia& r);
    // A transaction undone took the switch back on with it: on again outside it.
    void religaDepoisDeDesfeita(ResultadoCopia& r);
    void termina(const ResultadoCopia& r);
    void encerraGrupo();
    // After a row: the rows the destination's group has committed, and the count back to them when
    // the database undid the group.
    void acompanhaGrupo(ResultadoCopia& r, Percurso& p, long long copiadosAntes);
    void registra(ResultadoCopia& r, const std::string& registro, const std::string& erro, bool semCaixa = false);
    void anotaNoArquivo(const std::string& registro, const std::string& erro);
    void gravaArquivoDeErros(ResultadoCopia& r);

    Descricao d_;
    ResultadoCopia* atual_ = nullptr;  // the result of the copy running
    std::optional<db::Query> loteOficial_;
    std::optional<db::Query> oficial_;  // gravaOficial's query
    bool desligou_ = false;             // a text of the copy switched triggers off inside its transaction
    // The copy's texts share transactions on the destination (where the engine offers it),
    // committed every 1000 texts or 100 ms and on every way out.
    std::optional<db::CommitGroup> grupo_;
    std::vector<std::string> linhasDoArquivo_;  // the error file's lines of this copy
    std::map<std::string, bool> comGatilho_;    // the destination's tables asked for triggers
};

// The record a standalone switch that fails is reported as: "<passo> - FIRE_TRIGGERS: <erro>".
inline constexpr const char* kRegistroGatilho = "FIRE_TRIGGERS";

// Copies written together (the passes of one import): one transaction of the destination of
// `base` around them, with the standalone switch (the description's text) inside it: off once it
// is open, on again just before the commit, so that a kill or a commit that fails leaves the
// triggers as they were. Left without confirma (an error, a pass that stopped): undone first, then
// the switch on again; never throws there.
class CopiasEmTransacao {
public:
    explicit CopiasEmTransacao(Copiador& base);
    ~CopiasEmTransacao();
    CopiasEmTransacao(const CopiasEmTransacao&) = delete;
    CopiasEmTransacao& operator=(const CopiasEmTransacao&) = delete;
    // On again, then committed; a failure reaches the caller (and the destructor undoes).
    void confirma();

private:
    void liga(bool ligado);
    db::Database& banco_;
    db::Query& q_;
    Gatilhos g_;
    TextoAvulso texto_;
    bool aberta_ = true;
};

// The standalone switch of a whole step, with the run's user and setting.
class TriggersDoPasso {
public:
    TriggersDoPasso(ContextoCopia& ctx, TextoAvulso texto, bool ligaSempre = false);
    // On again now; a failure reaches the caller.
    void liga() { t_.liga(); }

private:
    TriggersDesligados t_;
};

}  // namespace talvex::copiador
