// The generic table copy against plain SQLite: GeraCadastros copies a 30-column register table into
// an empty contingency table (one guarded batch per row, the message pump after each row); the
// baseline is an INSERT ... SELECT between two attached SQLite databases. Prints rows per second
// for both, their ratio and the peak memory. Rows: first argument or TALVEX_BENCH_ROWS (100000).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "CopyBench.h"
#include "RegisterTable.h"
#include "forms/cadastros/gerais/CadastrosGerais.h"
#include "platform/db/embedded/EmbeddedConnection.h"

namespace {

using talvex::bench::kColumns;
using talvex::bench::kCreate;
using talvex::bench::values;

namespace fs = std::filesystem;
using talvex::bench::Clock;
using talvex::bench::exec;
using talvex::bench::maxRssKb;
using talvex::bench::seconds;

std::string plainCreate() {
    std::string c = kCreate;
    c.replace(c.find("\"DBA\"."), 6, "");
    return c;
}

// The baseline's source: the same rows in a plain SQLite file.
fs::path plainSource(const fs::path& dir, int n) {
    const fs::path src = dir / "plain_src.db";
    sqlite3* db = nullptr;
    sqlite3_open(src.string().c_str(), &db);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, plainCreate());
    exec(db, "BEGIN");
    for (int i = 1; i <= n; ++i) exec(db, "INSERT INTO TBBENCH VALUES (" + values(i) + ")");
    exec(db, "COMMIT");
    sqlite3_close(db);
    return src;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace talvex;
    int n = argc > 1 ? std::atoi(argv[1]) : 0;
    if (n <= 0) n = talvex::bench::rowCount();

    const fs::path dir = fs::temp_directory_path() / ("talvex_copy_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "data");
    db::SetDatabaseEnvironment({dir / "data", dir / "odbc.ini"});
    {
        auto off = db::openEmbedded(dir / "data" / "OFICIAL.db", "DBA");
        off->execute(kCreate);
        off->begin();
        for (int i = 1; i <= n; ++i) off->execute("INSERT INTO DBA.TBBENCH VALUES (" + values(i) + ")");
        off->commit();
        db::openEmbedded(dir / "data" / "CONTINGENCIA.db", "DBA")->execute(kCreate);
    }

    bench::BancosDeCopia bancos(dir);
    db::Database& oficial = bancos.oficial;
    db::Database& contingencia = bancos.contingencia;
    copiador::ContextoCopia ctx = bancos.contexto();

    const long rssAntes = maxRssKb();
    const double base = bench::plainSeconds(plainSource(dir, n), dir, {{"TBBENCH", "EMPRESA, CODIGO"}});
    const double plano = n / base;
    // One copy as the registers run makes it: its rate, its ratio to the baseline and the texts
    // sent to the contingency database per source row.
    auto mede = [&](const char* nome) {
        const unsigned long long textos = contingencia.textsSent();
        const auto t0 = Clock::now();
        const double cpu0 = bench::cpuSeconds();
        const copiador::ResultadoCopia r = replication::GeraCadastros(ctx, "TBBENCH", "", "", false, "");
        const double s = seconds(t0, Clock::now()), cpu = bench::cpuSeconds() - cpu0;
        std::printf("%-34s %10.0f rows/s %7.1fx (%.2f s / %.3f s; cpu %.2f s)  %5.2f texts/row  (%s)\n", nome, n / s, s / base,
                    s, base, cpu,
                    static_cast<double>(contingencia.textsSent() - textos) / n, r.resumo().c_str());
        return r.ok();
    };
    std::printf("rows: %d; plain SQLite INSERT..SELECT (WAL on both files): %.0f rows/s, %.3f s (best of three)\n", n, plano,
                base);
    bool ok = mede("first copy");
    ok = mede("rerun, nothing new") && ok;
    {
        db::Query apaga;
        apaga.DatabaseName = "CONTINGENCIA";
        apaga.SQL().Add("DELETE FROM DBA.TBBENCH WHERE CODIGO - CODIGO / 10 * 10 = 0");  // whole division
        apaga.ExecSQL();
    }
    ok = mede("rerun, 10% new") && ok;
    const long rssDepois = maxRssKb();

    db::Query conta;
    conta.DatabaseName = "CONTINGENCIA";
    conta.SQL().Add("SELECT COUNT(*) FROM DBA.TBBENCH");
    conta.Open();
    const long long copiados = conta.Fields(0).AsInteger();
    conta.Close();
    oficial.Close();
    contingencia.Close();
    std::printf("rows in the contingency table: %lld; peak memory (ru_maxrss): %ld KB before, %ld KB after\n",
                copiados, rssAntes, rssDepois);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok && copiados == n ? 0 : 1;
}
