#pragma once
// The official and contingency databases of the copies, with the tables the back-office tools
// read beyond the business schema (tools_tables.sql).
#include <filesystem>
#include <string>

#include "forms/transfer/CopiaFixture.h"
#include "support/Scripts.h"

namespace talvex::tools::testing {

using db::testing::Rows;

class FerramentasFixture : public transfer::testing::CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        const std::string tabelas =
            test::readText(std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "tools_tables.sql");
        for (db::Database* d : {&oficial, &contingencia}) test::runScriptText(d->connection(), tabelas);
        QueryPesquisaCont.DatabaseName = "CONTINGENCIA";
    }
    std::string fireTriggersOficial() {
        return one(oficial, "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'");
    }

    db::Query QueryPesquisaCont{"QueryPesquisaCont"};
};

}  // namespace talvex::tools::testing
