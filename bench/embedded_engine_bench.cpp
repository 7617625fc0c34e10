// The embedded engine against plain SQLite: one guarded insert batch per row (as the copiers send them)
// versus an INSERT ... SELECT between two attached databases, plus the cost of lexing and parsing a batch.
// TALVEX_BENCH_ROWS sets the row count (100000 by default).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CopyBench.h"
#include "RegisterTable.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/db/embedded/Lexer.h"
#include "platform/db/embedded/Parser.h"

namespace {

using talvex::bench::kColumns;
using talvex::bench::kCreate;
using talvex::bench::values;

using talvex::db::EmbeddedConnection;

using talvex::bench::rowCount;

std::filesystem::path benchDir() {
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("talvex_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}


std::string guardedBatch(int i) {
    std::string s = "BEGIN\n  \tBEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END \n   IF NOT EXISTS (SELECT NULL FROM DBA.TBBENCH\n"
                    "      WHERE 1=1\n AND EMPRESA = '001'\n AND CODIGO = " +
                    std::to_string(i) + "\n   ) begin\n          INSERT INTO DBA.TBBENCH\n(" + kColumns + ")\nVALUES\n(" + values(i) +
                    ")\n     END\n  \tBEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END \nEND";
    return s;
}

const std::vector<std::string>& batches() {
    static std::vector<std::string> all = [] {
        std::vector<std::string> v;
        int n = rowCount();
        v.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) v.push_back(guardedBatch(i));
        return v;
    }();
    return all;
}

double gGuardedRate = 0, gGuardedTxRate = 0, gPlainRate = 0, gPlainRowRate = 0;

void removeDb(const std::filesystem::path& p) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(p.string() + suffix);
}

void runGuarded(benchmark::State& state, bool inTransaction) {
    const auto& texts = batches();
    auto file = benchDir() / (inTransaction ? "guarded_tx.db" : "guarded.db");
    for (auto _ : state) {
        state.PauseTiming();
        removeDb(file);
        auto conn = std::make_unique<EmbeddedConnection>(file, "DBA");
        conn->execute(kCreate);
        state.ResumeTiming();
        if (inTransaction) conn->begin();
        for (const auto& t : texts) conn->execute(t);
        if (inTransaction) conn->commit();
        state.PauseTiming();
        conn.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(texts.size()),
                                                  benchmark::Counter::kIsRate);
}

// An order as the copiers send it: one batch of guarded inserts, as many as the order has rows (one
// to seventeen), so that consecutive batches seldom share a layout; every statement in them is one
// seen before. Reports the texts and the statements parsed per batch.
std::vector<std::string> orderBatches() {
    std::vector<std::string> v;
    const int n = rowCount();
    for (int i = 1, order = 0; i <= n; ++order) {
        const int rows = 1 + order % 7 + order % 11;
        std::string s = "BEGIN\n  \tBEGIN SET OPTION DBA.FIRE_TRIGGERS = 'OFF' END\n";
        for (int k = 0; k < rows && i <= n; ++k, ++i)
            s += "   IF NOT EXISTS (SELECT NULL FROM DBA.TBBENCH WHERE EMPRESA = '001' AND CODIGO = " + std::to_string(i) +
                 ") BEGIN INSERT INTO DBA.TBBENCH (" + kColumns + ")\nVALUES\n(" + values(i) + ") END\n";
        v.push_back(s + "  \tBEGIN SET OPTION DBA.FIRE_TRIGGERS = 'ON' END\nEND");
    }
    return v;
}

void BM_OrderBatchesOfNewLayouts(benchmark::State& state) {
    const auto texts = orderBatches();
    auto file = benchDir() / "orders.db";
    EmbeddedConnection::CacheStats before, after;
    for (auto _ : state) {
        state.PauseTiming();
        removeDb(file);
        auto conn = std::make_unique<EmbeddedConnection>(file, "DBA");
        conn->execute(kCreate);
        before = conn->cacheStats();
        state.ResumeTiming();
        for (const auto& t : texts) conn->execute(t);
        state.PauseTiming();
        after = conn->cacheStats();
        conn.reset();
        state.ResumeTiming();
    }
    const auto batches = static_cast<double>(texts.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
    state.counters["batches"] = batches;
    state.counters["parses"] = static_cast<double>(after.parses - before.parses);
    state.counters["statement parses"] = static_cast<double>(after.statementParses - before.statementParses);
}

void BM_GuardedBatchPerRow(benchmark::State& state) { runGuarded(state, false); }
void BM_GuardedBatchPerRowInTransaction(benchmark::State& state) { runGuarded(state, true); }

using talvex::bench::exec;

void BM_PlainSqliteInsertSelect(benchmark::State& state) {
    int n = rowCount();
    auto src = benchDir() / "plain_src.db";
    auto dst = benchDir() / "plain_dst.db";
    removeDb(src);
    {
        sqlite3* db = nullptr;
        sqlite3_open(src.string().c_str(), &db);
        std::string create = kCreate;
        create.replace(create.find("\"DBA\"."), 6, "");
        exec(db, create);
        exec(db, "BEGIN");
        for (int i = 1; i <= n; ++i) {
            std::string v = values(i);
            // plain SQLite keeps what it is given: dates as texts of the canonical form
            exec(db, std::string("INSERT INTO TBBENCH (") + kColumns + ") VALUES (" + v + ")");
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
    for (auto _ : state) {
        state.PauseTiming();
        removeDb(dst);
        sqlite3* db = nullptr;
        sqlite3_open(dst.string().c_str(), &db);
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "PRAGMA synchronous=NORMAL");
        std::string create = kCreate;
        create.replace(create.find("\"DBA\"."), 6, "");
        exec(db, create);
        exec(db, "ATTACH DATABASE '" + src.string() + "' AS src");
        state.ResumeTiming();
        exec(db, "INSERT INTO main.TBBENCH SELECT * FROM src.TBBENCH");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate);
}

// The floor of the per-row path: plain SQLite, one prepared INSERT per row, each its own transaction.
void BM_PlainSqlitePerRowCommit(benchmark::State& state) {
    int n = rowCount();
    auto dst = benchDir() / "plain_rows.db";
    std::vector<std::string> inserts;
    inserts.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) inserts.push_back(std::string("INSERT INTO TBBENCH (") + kColumns + ") VALUES (" + values(i) + ")");
    for (auto _ : state) {
        state.PauseTiming();
        removeDb(dst);
        sqlite3* db = nullptr;
        sqlite3_open(dst.string().c_str(), &db);
        exec(db, "PRAGMA journal_mode=WAL");
        exec(db, "PRAGMA synchronous=NORMAL");
        exec(db, "PRAGMA wal_autocheckpoint=8192");
        std::string create = kCreate;
        create.replace(create.find("\"DBA\"."), 6, "");
        exec(db, create);
        state.ResumeTiming();
        for (const auto& q : inserts) exec(db, q);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate);
}

void BM_LexBatch(benchmark::State& state) {
    std::string text = guardedBatch(12345);
    for (auto _ : state) {
        auto lexed = talvex::db::embedded::lex(text);
        benchmark::DoNotOptimize(lexed);
    }
    state.SetItemsProcessed(state.iterations());
}

// What a text of a known shape costs before it runs: its shape and literals, lexed into the memory of
// the text before, as the engine does.
void BM_ShapeOfBatch(benchmark::State& state) {
    std::string text = guardedBatch(12345);
    talvex::db::embedded::Lexed lexed;
    for (auto _ : state) {
        talvex::db::embedded::lex(text, false, lexed);
        benchmark::DoNotOptimize(lexed);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ParseBatch(benchmark::State& state) {
    std::string text = guardedBatch(12345);
    auto lexed = talvex::db::embedded::lex(text);
    for (auto _ : state) {
        auto program = talvex::db::embedded::parseProgram(text, lexed);
        benchmark::DoNotOptimize(program);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LexBatch);
BENCHMARK(BM_ShapeOfBatch);
BENCHMARK(BM_ParseBatch);
BENCHMARK(BM_PlainSqliteInsertSelect)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSqlitePerRowCommit)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GuardedBatchPerRow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GuardedBatchPerRowInTransaction)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrderBatchesOfNewLayouts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the closing figures from the reported runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            auto it = r.counters.find("rows/s");
            if (it == r.counters.end()) continue;
            double rate = it->second.value;  // rate counters arrive already divided by the time
            std::string name = r.benchmark_name();
            if (name.find("PlainSqlitePerRow") != std::string::npos) gPlainRowRate = rate;
            else if (name.find("PlainSqlite") != std::string::npos) gPlainRate = rate;
            else if (name.find("InTransaction") != std::string::npos) gGuardedTxRate = rate;
            else if (name.find("GuardedBatchPerRow") != std::string::npos) gGuardedRate = rate;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (gPlainRate > 0) {
        std::printf("\nrows: %d\n", rowCount());
        std::printf("plain SQLite INSERT..SELECT:          %12.0f rows/s\n", gPlainRate);
        if (gPlainRowRate > 0)
            std::printf("plain SQLite INSERT per row (autocommit): %8.0f rows/s  ratio %.1fx slower\n", gPlainRowRate, gPlainRate / gPlainRowRate);
        if (gGuardedRate > 0)
            std::printf("guarded batch per row (autocommit):   %12.0f rows/s  ratio %.1fx slower\n", gGuardedRate, gPlainRate / gGuardedRate);
        if (gGuardedTxRate > 0)
            std::printf("guarded batch per row (transaction):  %12.0f rows/s  ratio %.1fx slower\n", gGuardedTxRate,
                        gPlainRate / gGuardedTxRate);
    }
    std::error_code ec;
    std::filesystem::remove_all(benchDir(), ec);
    benchmark::Shutdown();
    return 0;
}
