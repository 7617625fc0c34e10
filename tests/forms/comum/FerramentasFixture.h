#pragma once
// The official and contingency databases of the copies, as the back-office tools use them.
#include <filesystem>
#include <string>

#include "forms/copiador/CopiaFixture.h"
#include "support/Scripts.h"

namespace talvex::tools::testing {

using db::testing::Rows;

class FerramentasFixture : public transfer::testing::CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        QueryPesquisaCont.DatabaseName = "CONTINGENCIA";
    }
    std::string fireTriggersOficial() {
        return one(oficial, "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = 'DBA' AND \"OPTION\" = 'FIRE_TRIGGERS'");
    }

    db::Query QueryPesquisaCont{"QueryPesquisaCont"};
};

}  // namespace talvex::tools::testing
