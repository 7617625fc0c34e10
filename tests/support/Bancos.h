#pragma once
// What tests read of a database component: a table's rows and the trigger switch of a user.
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace talvex::test {

// The rows of DBA.<tabela>, those of `condicao` when given.
inline long long Linhas(db::Database& d, const std::string& tabela, const std::string& condicao = "") {
    db::Query q;
    q.DatabaseName = d.DatabaseName;
    q.SQL().Add("SELECT COUNT(*) FROM DBA." + tabela + (condicao.empty() ? "" : " WHERE " + condicao));
    q.Open();
    const long long n = q.Fields(0).AsInteger();
    q.Close();
    return n;
}

// The FIRE_TRIGGERS setting of `usuario` ("" when never set).
inline std::string FireTriggers(db::Database& d, const std::string& usuario = "DBA") {
    db::Query q;
    q.DatabaseName = d.DatabaseName;
    q.SQL().Add("SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = '" + usuario + "' AND \"OPTION\" = 'FIRE_TRIGGERS'");
    q.Open();
    const std::string s = q.Eof() ? "" : q.Fields(0).AsString();
    q.Close();
    return s;
}

}  // namespace talvex::test
