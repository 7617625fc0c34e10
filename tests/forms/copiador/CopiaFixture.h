#pragma once
// An official and a contingency database on the embedded engine in a temporary folder, both with
// the business schema, and copy runs on them without the window: the frame's own components and
// a snapshot made from the fixture's settings as they are when a copy starts.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"
#include "framework/UniUteis.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/embedded/EmbeddedTestSupport.h"
#include "support/Bancos.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

namespace talvex::transfer::testing {

// The frame's names, as the copiers' own files use them.
using namespace copiador;
using db::testing::Rows;

class CopiaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp_.path();
        std::filesystem::create_directories(dir / "data");
        db::SetDatabaseEnvironment({dir / "data", dir / "odbc.ini"});
        const auto schema = std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "business.sql";
        for (const char* nome : {"OFICIAL", "CONTINGENCIA"}) {
            auto c = db::openEmbedded(dir / "data" / (std::string(nome) + ".db"), "DBA");
            db::testing::runScript(*c, schema);
        }
        abre(oficial, "OFICIAL");
        abre(contingencia, "CONTINGENCIA");
        contexto();  // the components bound to both databases
        ajustes.DirSql = (dir / "Sqls").string();
        SisBdSecundario = "CONTINGENCIA";
    }
    void TearDown() override {
        contextos_.clear();
        oficial.Close();
        contingencia.Close();
    }
    static void abre(db::Database& d, const char* nome) {
        d.AliasName = "ASA 11.0 Sample";
        d.DatabaseName = nome;
        d.Params = {"USER NAME=DBA", "PASSWORD=sql"};
        d.Open();
    }

    // A reference the database checks only at the commit, which the dialect cannot declare: FILHA.PAI
    // names a row of PAI. Made in SQLite's own text on the closed file, with `mais` (a trigger that
    // writes a FILHA without its PAI, so that a commit fails); the database open again afterwards.
    void referenciaNoCommit(db::Database& d, const char* nome, const std::string& mais = "") {
        d.Close();
        sqlite3* s = nullptr;
        ASSERT_EQ(sqlite3_open_v2((dir / "data" / (std::string(nome) + ".db")).c_str(), &s, SQLITE_OPEN_READWRITE,
                                  nullptr),
                  SQLITE_OK);
        const std::string sql = "CREATE TABLE PAI (ID INTEGER NOT NULL PRIMARY KEY); CREATE TABLE FILHA (ID INTEGER NOT "
                                "NULL PRIMARY KEY, PAI INTEGER REFERENCES PAI (ID) DEFERRABLE INITIALLY DEFERRED); " +
                                mais;
        EXPECT_EQ(sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(s);
        sqlite3_close(s);
        abre(d, nome);
    }

    void run(db::Database& d, const std::string& sql) { d.connection().execute(sql); }
    Rows rows(db::Database& d, const std::string& sql) { return db::testing::rowsOf(d.connection(), sql); }
    std::string one(db::Database& d, const std::string& sql) { return db::testing::scalar(d.connection(), sql); }
    long long conta(db::Database& d, const std::string& tabela) { return test::Linhas(d, tabela); }
    std::string fireTriggers() { return test::FireTriggers(contingencia); }
    std::string traco(const std::string& nome) {
        const auto p = std::filesystem::path(DirSql) / nome;
        return std::filesystem::exists(p) ? test::readText(p) : "<sem arquivo>";
    }
    std::vector<std::string> log() const { return MemoLogExecucao.lines().lines(); }
    // The same query on both databases gives the same rows; the first value that differs names its
    // row and column.
    void iguais(const std::string& sql) {
        const Rows c = rows(contingencia, sql), o = rows(oficial, sql);
        ASSERT_EQ(c.size(), o.size()) << sql;
        for (std::size_t i = 0; i < o.size(); ++i)
            for (std::size_t j = 0; j < o[i].size(); ++j)
                ASSERT_EQ(c[i][j], o[i][j]) << "linha " << i << ", coluna " << j << ": " << sql;
    }

    // A run's context with the settings as they are now; each copy gets its own.
    ContextoCopia& contexto() {
        ContextoCopia& c = contextos_.emplace_back(componentes_.contexto(ajustes, [this] {
            ++pumps;
            if (aoBombear) aoBombear();
        }));
        c.ConfigIni = configIni;
        return c;
    }
    // `corpo` in a child process that dies without any clean-up, as a killed process would, at its
    // `morte`-th breath; both databases are open again afterwards. Whether it died there (false: it
    // ended first, or the child could not start).
    bool morreNoBombeamento(int morte, const std::function<void()>& corpo) {
        oficial.Close();
        contingencia.Close();
        const pid_t filho = fork();
        if (filho == 0) {
            abre(oficial, "OFICIAL");
            abre(contingencia, "CONTINGENCIA");
            int n = 0;
            aoBombear = [&] {
                if (++n == morte) _exit(0);
            };
            corpo();
            _exit(1);
        }
        int estado = 0;
        if (filho > 0) waitpid(filho, &estado, 0);
        abre(oficial, "OFICIAL");
        abre(contingencia, "CONTINGENCIA");
        EXPECT_GE(filho, 0) << "fork";
        return filho > 0 && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
    }
    // Where a copier takes a context, `ctx` gives a new one.
    struct ContextoAtual {
        CopiaFixture& f;
        operator ContextoCopia&() { return f.contexto(); }
    };

    test::TempDir tmp_{"copia"};
    std::filesystem::path dir;
    db::Database oficial{"DatabaseBDQuorvel"};
    db::Database contingencia{"DatabaseContingencia"};
    vcl::ScriptedDialogs dialogs;
    int pumps = 0;
    std::function<void()> aoBombear;  // each time the window would breathe
    ini::IniFile* configIni = nullptr;  // where a copy keeps what it keeps
    AjustesCopia ajustes = [] {
        AjustesCopia a;
        a.DesabilitarTrigger = true;
        a.SisUsuarioBD = "DBA";
        a.SisCodEmpresa = a.SisCodEmpresaDestino = a.EmpresaOrigem = "001";
        return a;
    }();
    ContextoAtual ctx{*this};

private:
    copiador::Componentes componentes_{oficial, contingencia, &dialogs};
    std::list<ContextoCopia> contextos_;

protected:
    // The frame's components under the window's names.
    db::Query& QueryPesquisa = componentes_.QueryPesquisa;
    db::Query& QueryTrabalho = componentes_.QueryTrabalho;
    db::Query& QueryTrabalhoProduto = componentes_.QueryTrabalhoProduto;
    db::Query& QueryCor = componentes_.QueryCor;
    db::Query& QueryCliente = componentes_.QueryCliente;
    db::Query& QueryForProd = componentes_.QueryForProd;
    db::Query& QueryPrecoOF = componentes_.QueryPrecoOF;
    db::Query& QueryContingencia = componentes_.QueryContingencia;
    db::Query& QueryContingencia2 = componentes_.QueryContingencia2;
    db::Query& QueryForProdCont = componentes_.QueryForProdCont;
    db::Query& QueryPrecoFC = componentes_.QueryPrecoFC;
    vcl::Label& LabelInfoCad = componentes_.LabelInfoCad;
    vcl::Label& LabelInfo = componentes_.LabelInfo;
    vcl::Label& LabelInfoCadP = componentes_.LabelInfoCadP;
    vcl::Label& LabelInfoDocs = componentes_.LabelInfoDocs;
    vcl::ProgressBar& ProgressBarRepCad = componentes_.ProgressBarRepCad;
    vcl::ProgressBar& ProgressBarSec = componentes_.ProgressBarSec;
    vcl::ProgressBar& ProgressBarUni = componentes_.ProgressBarUni;
    vcl::ProgressBar& ProgressBarRepCadP = componentes_.ProgressBarRepCadP;
    vcl::ProgressBar& ProgressBarInfoDocs = componentes_.ProgressBarInfoDocs;
    vcl::Memo& MemoLog = componentes_.MemoLog;
    vcl::Memo& MemoLogExecucao = componentes_.MemoLogExecucao;
    // The run's settings under the names the tests set.
    bool& DesabilitarTrigger = ajustes.DesabilitarTrigger;
    std::string& DirSql = ajustes.DirSql;
    std::string& SisUsuarioBD = ajustes.SisUsuarioBD;
    std::string& SisEmpresa = ajustes.SisCodEmpresa;
    std::string& SisEmpresaDestino = ajustes.SisCodEmpresaDestino;
};

}  // namespace talvex::transfer::testing
