#pragma once
// What the copy benchmarks share: timing, peak memory, plain SQLite statements for the baseline
// and the two databases of a prepared data folder with a copy context on them.
#include <sqlite3.h>
#include <valgrind/callgrind.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <functional>
#include <optional>

#include "forms/copiador/Contexto.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/vcl/Clock.h"
#include "platform/vcl/EventLoop.h"
#include "support/Scripts.h"

namespace talvex::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// This process's processor time, user and system: what the machine's other load does not stretch.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A baseline statement; the benchmark ends on an error.
inline void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        sqlite3_free(err);
        std::exit(1);
    }
}

// Tables moved by a benchmark: name and key columns (the baseline's unique index).
using TabelasDeCopia = std::vector<std::pair<std::string, std::string>>;

// The rows an order brings, and the keys the baseline's tables get.
inline const TabelasDeCopia kTabelasDoPedido{
    {"TBVENPEDIDO", "EMPRESA, PEDIDO"},
    {"TBVENITENSPEDIDO", "EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO"},
    {"TBVENCONSUMIDOR", "EMPRESA, PEDIDO"},
    {"TBVENNFECORVANE", "EMPRESA, PEDIDO"},
    {"TBVENNFCE", "EMPRESA, PEDIDO, STATUS, ULTIMA_CONSULTA"},
    {"TBVENPEDIDO_PARCELAS", "EMPRESA, PEDIDO, PARCELA"},
    {"TBVENPEDIDO_DOC_FISCAL", "EMPRESA, IDSEQPEDIDODOCFISCAL"},
    {"TBRECORIGEM", "EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO"},
    {"TBRECDOCUMENTO", "EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA"},
    {"TBRECBAIXA", "EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO"},
    {"TBRECPREDATADO", "EMPRESA, BANCO, AGENCIA, CONTA, NR_CHEQUE"},
};

// The embedded engine's text order, for reading its files with plain SQLite.
inline int semCaixa(void*, int n1, const void* a, int n2, const void* b) {
    const int r = sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b), n1 < n2 ? n1 : n2);
    return r != 0 ? r : n1 - n2;
}

// The baseline: the rows of `tabelas` (name, key columns; no key: no index) of the SQLite file
// `origem` moved by one INSERT ... SELECT per table, all in one transaction, into keyed plain tables of
// a fresh WAL file in `dir`. The best of three runs, in seconds: one run moves with the machine's load.
inline double plainSeconds(const std::filesystem::path& origem, const std::filesystem::path& dir,
                           const TabelasDeCopia& tabelas) {
    double melhor = 0;
    for (int vez = 0; vez < 3; ++vez) {
        const std::filesystem::path destino = dir / "plain_dst.db";
        for (const char* sufixo : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(destino.string() + sufixo);
        sqlite3* db = nullptr;
        sqlite3_open(destino.string().c_str(), &db);
        sqlite3_create_collation(db, "SA_NOCASE", SQLITE_UTF8, nullptr, semCaixa);
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "PRAGMA synchronous=NORMAL");
        exec(db, "ATTACH DATABASE '" + origem.string() + "' AS src");
        for (const auto& [t, chave] : tabelas) {
            exec(db, "CREATE TABLE main.\"" + t + "\" AS SELECT * FROM src.\"" + t + "\" WHERE 0");
            if (!chave.empty()) exec(db, "CREATE UNIQUE INDEX main.\"" + t + "_pk\" ON \"" + t + "\"(" + chave + ")");
        }
        const auto t0 = Clock::now();
        exec(db, "BEGIN");
        for (const auto& tabela : tabelas)
            exec(db, "INSERT INTO main.\"" + tabela.first + "\" SELECT * FROM src.\"" + tabela.first + "\"");
        exec(db, "COMMIT");
        const double s = seconds(t0, Clock::now());
        sqlite3_close(db);
        if (vez == 0 || s < melhor) melhor = s;
    }
    return melhor;
}

// The same as rows per second.
inline double plainRate(const std::filesystem::path& oficial, const std::filesystem::path& dir,
                        const TabelasDeCopia& tabelas, long long linhas) {
    return static_cast<double>(linhas) / plainSeconds(oficial, dir, tabelas);
}

// Every table of a SQLite file (the engine's own and the catalogue views left out) with its key
// columns, and the rows they hold.
inline std::pair<TabelasDeCopia, long long> tabelasDoArquivo(const std::filesystem::path& arquivo) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(arquivo.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_create_collation(db, "SA_NOCASE", SQLITE_UTF8, nullptr, semCaixa);
    TabelasDeCopia tabelas;
    long long linhas = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name, (SELECT group_concat('\"' || c.name || '\"', ',') FROM (SELECT name FROM "
                       "pragma_table_info(s.name) WHERE pk > 0 ORDER BY pk) c) FROM sqlite_schema s WHERE type = 'table' "
                       "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE '\\_sa\\_%' ESCAPE '\\'",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* chave = sqlite3_column_text(st, 1);
        tabelas.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                             chave ? reinterpret_cast<const char*>(chave) : "");
    }
    sqlite3_finalize(st);
    for (const auto& t : tabelas) {
        sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM \"" + t.first + "\"").c_str(), -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) linhas += sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return {tabelas, linhas};
}

// Runs `trabalho` in a child process and waits for it: data loaded there leaves this process's peak
// memory to the copies. False when the child failed.
inline bool emOutroProcesso(const std::function<void()>& trabalho) {
    std::fflush(stdout);  // the child would write what is still buffered again
    const pid_t filho = fork();
    if (filho == 0) {
        try {
            trabalho();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            _exit(1);
        }
        _exit(0);
    }
    int estado = 0;
    return filho > 0 && waitpid(filho, &estado, 0) == filho && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

// The rows of `tabelas` in the database `q` reads.
inline long long contaLinhas(db::Query& q, const TabelasDeCopia& tabelas) {
    long long linhas = 0;
    for (const auto& tabela : tabelas) {
        q.Reset();
        q.SQL().Add("SELECT COUNT(*) FROM DBA." + tabela.first);
        q.Open();
        linhas += q.Fields(0).AsInteger();
        q.Close();
    }
    return linhas;
}

// talvexgen on `schema`, as built beside the benchmarks (options to append).
inline std::string gerador(const std::filesystem::path& schema) {
    return (std::filesystem::path(TALVEX_BINARY_DIR) / "src" / "programs" / "talvexgen" / "talvexgen").string() +
           " --schema " + schema.string();
}

// The command that writes talvexgen's data of one company for `linhas` rows (tables to append).
inline std::string comandoGerador(const std::filesystem::path& schema, int linhas) {
    return gerador(schema) + " --rows " + std::to_string(linhas) + " --companies 1 --tables ";
}

// A generated script, batch by batch (a text may hold line breaks), run in one transaction.
inline void carregaScript(db::Connection& c, const std::filesystem::path& dados) {
    c.begin();
    test::runScriptText(c, test::readText(dados));
    c.commit();
}

// The orders of company 001 (`pedidos` of them, sold up to 20/03/2024) with the registers they name
// (200 rows each) from talvexgen, loaded into `dir`/data/OFICIAL.db by talvexsql in a process of its
// own (so a benchmark's peak memory is its copy's), `limpa` run on it, and CONTINGENCIA.db with the
// schema and the procedures alone. False when a step failed.
inline bool PreparaPedidos(const std::filesystem::path& dir, int pedidos, const std::vector<std::string>& limpa) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "data");
    db::SetDatabaseEnvironment({dir / "data", dir / "odbc.ini"});
    const fs::path esquema = fs::path(TALVEX_SOURCE_DIR) / "tests" / "fixtures" / "schema";
    const fs::path dados = dir / "dados.sql";
    const std::string gera = gerador(esquema / "business.sql") + " --rows 200 --companies 1 --orders " +
                             std::to_string(pedidos) + " --today 2024-03-20 > " + dados.string();
    if (std::system(gera.c_str()) != 0) return false;
    const std::string sql = (fs::path(TALVEX_BINARY_DIR) / "src" / "programs" / "talvexsql").string() + " " +
                            (dir / "data" / "OFICIAL.db").string() + " ";
    if (std::system((sql + "--create " + (esquema / "business.sql").string() + " > /dev/null").c_str()) != 0 ||
        std::system((sql + dados.string() + " > /dev/null").c_str()) != 0)
        return false;
    auto off = db::openEmbedded(dir / "data" / "OFICIAL.db", "DBA");
    for (const std::string& s : limpa) off->execute(s);
    auto cont = db::openEmbedded(dir / "data" / "CONTINGENCIA.db", "DBA");
    test::runScript(*cont, esquema / "business.sql");
    test::runScript(*cont, esquema / "procedures.sql");
    return true;
}

// With TALVEX_BENCH_DIGEST set, a digest (FNV-1a) of every text `d` sends and of its bound values,
// printed by the benchmark: the same digest before and after a change for speed shows the same
// texts were sent. Off by default: hashing the texts costs time the figures would carry.
inline void digereTextos(db::Database& d, std::uint64_t& digesto) {
    if (!std::getenv("TALVEX_BENCH_DIGEST")) return;
    d.setTextWatcher([&digesto](std::string_view texto, std::span<const db::Binding> valores) {
        auto mistura = [&digesto](std::string_view s) {
            for (unsigned char c : s) digesto = (digesto ^ c) * 0x100000001B3ull;
            digesto = (digesto ^ 0xFF) * 0x100000001B3ull;
        };
        mistura(texto);
        for (const db::Binding& b : valores) mistura(b.value.isNull() ? std::string_view("\x01NULL") : db::FieldString(b.value));
    });
}

inline void imprimeDigesto(std::uint64_t digesto) {
    if (std::getenv("TALVEX_BENCH_DIGEST")) std::printf("texts sent, digest: %016llx\n", static_cast<unsigned long long>(digesto));
}

// Under `valgrind --tool=callgrind --collect-atstart=no`, with TALVEX_BENCH_CALLGRIND holding the
// start of a run's name: only that run's instructions are counted.
class Perfilado {
public:
    explicit Perfilado(std::string_view rodada) {
        const char* alvo = std::getenv("TALVEX_BENCH_CALLGRIND");
        ligado_ = alvo && *alvo && rodada.starts_with(alvo) && RUNNING_ON_VALGRIND;
        if (ligado_) CALLGRIND_TOGGLE_COLLECT;
    }
    ~Perfilado() {
        if (ligado_) CALLGRIND_TOGGLE_COLLECT;
    }
    Perfilado(const Perfilado&) = delete;
    Perfilado& operator=(const Perfilado&) = delete;

private:
    bool ligado_ = false;
};

// OFICIAL and CONTINGENCIA of the data folder (set with db::SetDatabaseEnvironment) opened as the
// window opens them, and the components of copy runs on them, the message pump included.
struct BancosDeCopia {
    explicit BancosDeCopia(const std::filesystem::path& dir) : dir_(dir) {
        for (auto [d, nome] : {std::pair{&oficial, "OFICIAL"}, std::pair{&contingencia, "CONTINGENCIA"}}) {
            d->AliasName = "ASA 11.0 Sample";
            d->DatabaseName = nome;
            d->Params = {"USER NAME=DBA", "PASSWORD=sql"};
            d->Open();
        }
        componentes.emplace(oficial, contingencia);
        digereTextos(oficial, digesto);
        digereTextos(contingencia, digesto);
    }

    // A run's context: company 001 into 001, triggers switched by DBA, with `muda` applied.
    copiador::ContextoCopia contexto(const std::function<void(copiador::AjustesCopia&)>& muda = {}) {
        copiador::AjustesCopia a;
        a.DesabilitarTrigger = true;
        a.SisUsuarioBD = "DBA";
        a.DirSql = (dir_ / "Sqls").string();
        a.SisCodEmpresa = a.SisCodEmpresaDestino = a.EmpresaOrigem = "001";
        if (muda) muda(a);
        return componentes->contexto(std::move(a), [this] { loop.processMessages(); });
    }
    db::Query& trabalho() { return componentes->QueryTrabalho; }
    // The end of a run: the peak memory and the run log's first failure printed, both databases
    // closed and the folder removed. The bench's exit status.
    int encerra(bool ok, long rssAntes) {
        std::printf("peak memory (ru_maxrss): %ld KB before the copies, %ld KB after\n", rssAntes, maxRssKb());
        const auto& falhas = componentes->MemoLogExecucao.lines().lines();
        if (!falhas.empty()) std::printf("first failure: %s\n", falhas.front().c_str());
        imprimeDigesto(digesto);
        oficial.Close();
        contingencia.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        return ok ? 0 : 1;
    }

    db::Database oficial{"DatabaseBDQuorvel"}, contingencia{"DatabaseContingencia"};
    std::optional<copiador::Componentes> componentes;
    vcl::ManualClock clock;
    vcl::EventLoop loop{clock};
    std::uint64_t digesto = 0xCBF29CE484222325ull;

private:
    std::filesystem::path dir_;
};

}  // namespace talvex::bench
