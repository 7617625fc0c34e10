#pragma once
// The main window with what the fiscal tools' tests read and write in both databases.
#include <string>
#include <vector>

#include "forms/shell/ShellFixture.h"
#include "platform/embedded/EmbeddedTestSupport.h"

namespace talvex::testing {

using db::testing::Rows;

class FiscalFixture : public ShellFixture {
protected:
    void executa(const char* banco, const std::string& sql) { banco_(banco)->execute(sql); }
    Rows linhas(const char* banco, const std::string& sql) { return db::testing::rowsOf(*banco_(banco), sql); }
    std::vector<std::string> mensagens() {
        std::vector<std::string> m;
        for (const auto& r : dialogs_.messages()) m.push_back(r.caption + ": " + r.text);
        return m;
    }

private:
    std::unique_ptr<db::Connection> banco_(const char* nome) {
        return db::openEmbedded(home_ / "data" / (std::string(nome) + ".db"), "DBA");
    }
};

}  // namespace talvex::testing
