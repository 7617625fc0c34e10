#pragma once
// Shared pieces of the embedded engine tests: a database in a temporary folder and result helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/embedded/EmbeddedConnection.h"
#include "support/Scripts.h"
#include "support/TempDir.h"

namespace talvex::db::testing {

using Rows = std::vector<std::vector<std::string>>;

inline std::filesystem::path freshDir() { return test::PastaNova("talvex_embedded"); }

// Every row of the text's result, values as text, NULL as "NULL".
inline Rows rowsOf(Connection& c, const std::string& sql) {
    Rows out;
    auto rs = c.execute(sql);
    if (!rs) return out;
    while (rs->next()) {
        std::vector<std::string> r;
        for (std::size_t i = 0; i < rs->columns().size(); ++i) {
            const Value& v = rs->value(i);
            r.push_back(v.isNull() ? "NULL" : v.toText());
        }
        out.push_back(std::move(r));
    }
    return out;
}

inline std::string scalar(Connection& c, const std::string& sql) {
    Rows r = rowsOf(c, sql);
    if (r.empty() || r.front().empty()) return "<no row>";
    return r.front().front();
}

// Runs a script file of the fixtures: batches separated by lines holding only "go".
inline void runScript(Connection& c, const std::filesystem::path& file) { talvex::test::runScript(c, file); }

class EmbeddedTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = freshDir();
        conn_ = std::make_unique<EmbeddedConnection>(dir_ / "test.db", "DBA");
    }
    void TearDown() override {
        conn_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void reconnect(const std::string& user = "DBA") {
        conn_.reset();
        conn_ = std::make_unique<EmbeddedConnection>(dir_ / "test.db", user);
    }
    void loadSchema() {
        runScript(*conn_, std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "business.sql");
        runScript(*conn_, std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "procedures.sql");
    }
    Rows rows(const std::string& sql) { return rowsOf(*conn_, sql); }
    std::string one(const std::string& sql) { return scalar(*conn_, sql); }
    void run(const std::string& sql) { conn_->execute(sql); }
    // The message of the error the text raises, or "" when it runs.
    std::string errorOf(const std::string& sql) {
        try {
            conn_->execute(sql);
        } catch (const DbError& e) {
            return e.what();
        }
        return "";
    }

    std::filesystem::path dir_;
    std::unique_ptr<EmbeddedConnection> conn_;
};

}  // namespace talvex::db::testing
