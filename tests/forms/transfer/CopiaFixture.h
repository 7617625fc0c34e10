#pragma once
// An official and a contingency database on the embedded engine in a temporary folder, both with
// the business schema, and a copy context built from real components and controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "forms/transfer/ContextoCopia.h"
#include "framework/UniUteis.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/embedded/EmbeddedTestSupport.h"

namespace talvex::transfer::testing {

using db::testing::Rows;

class CopiaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = db::testing::freshDir();
        std::filesystem::create_directories(dir / "data");
        db::SetDatabaseEnvironment({dir / "data", dir / "odbc.ini"});
        const auto schema = std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "business.sql";
        for (const char* nome : {"OFICIAL", "CONTINGENCIA"}) {
            auto c = db::openEmbedded(dir / "data" / (std::string(nome) + ".db"), "DBA");
            db::testing::runScript(*c, schema);
        }
        abre(oficial, "OFICIAL");
        abre(contingencia, "CONTINGENCIA");
        for (db::Query* q : {&QueryPesquisa, &QueryTrabalho}) q->DatabaseName = "OFICIAL";
        for (db::Query* q : {&QueryContingencia, &QueryContingencia2}) q->DatabaseName = "CONTINGENCIA";
        ctx.ajustes = {.DesabilitarTrigger = true,
                       .SisUsuarioBD = "DBA",
                       .DirSql = (dir / "Sqls").string(),
                       .SisCodEmpresa = "001",
                       .SisCodEmpresaDestino = "001",
                       .CopiarObservacaoPedido = true};
        SisBdSecundario = "CONTINGENCIA";
    }
    void TearDown() override {
        oficial.Close();
        contingencia.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void abre(db::Database& d, const char* nome) {
        d.AliasName = "ASA 11.0 Sample";
        d.DatabaseName = nome;
        d.Params = {"USER NAME=DBA", "PASSWORD=sql"};
        d.Open();
    }

    void run(db::Database& d, const std::string& sql) { d.connection().execute(sql); }
    Rows rows(db::Database& d, const std::string& sql) { return db::testing::rowsOf(d.connection(), sql); }
    std::string one(db::Database& d, const std::string& sql) { return db::testing::scalar(d.connection(), sql); }
    std::string fireTriggers() {
        return one(contingencia, "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'");
    }
    std::string traco(const std::string& nome) {
        std::ifstream in(std::filesystem::path(DirSql) / nome, std::ios::binary);
        if (!in) return "<sem arquivo>";
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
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

    std::filesystem::path dir;
    db::Database oficial{"DatabaseBDQuorvel"};
    db::Database contingencia{"DatabaseContingencia"};
    db::Query QueryPesquisa{"QueryPesquisa"}, QueryTrabalho{"QueryTrabalho"};
    db::Query QueryContingencia{"QueryContingencia"}, QueryContingencia2{"QueryContingencia2"};
    vcl::ProgressBar ProgressBarSec;
    vcl::CheckBox CheckBoxAtualizaCadGerais;
    vcl::Memo MemoLogExecucao;
    vcl::ScriptedDialogs dialogs;
    int pumps = 0;
    ContextoCopia ctx{oficial, contingencia, QueryPesquisa, QueryTrabalho, QueryContingencia, QueryContingencia2,
                      ProgressBarSec, CheckBoxAtualizaCadGerais, MemoLogExecucao, dialogs, {}, {}, [this] { ++pumps; }};
    // The run's settings under the names the tests set.
    bool& DesabilitarTrigger = ctx.ajustes.DesabilitarTrigger;
    std::string& DirSql = ctx.ajustes.DirSql;
    std::string& SisUsuarioBD = ctx.ajustes.SisUsuarioBD;
    std::string& SisEmpresa = ctx.ajustes.SisCodEmpresa;
    std::string& SisEmpresaDestino = ctx.ajustes.SisCodEmpresaDestino;
};

}  // namespace talvex::transfer::testing
