#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/rtl/DateTime.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace talvex::db;

namespace {

class DatabaseQuery : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "data");
        SetDatabaseEnvironment({dir / "data", dir / "odbc.ini"});
        openEmbedded(dir / "data" / "OFICIAL.db", "DBA")->execute(
            "CREATE TABLE DBA.T (EMPRESA CHAR(3) NOT NULL, CODIGO INTEGER NOT NULL, NOME VARCHAR(40), "
            "VALOR NUMERIC(15,2), DATA DATE, PRIMARY KEY (EMPRESA, CODIGO)) "
            "INSERT INTO DBA.T VALUES ('001', 1, 'Ana', 10.5, '2024/03/05') "
            "INSERT INTO DBA.T VALUES ('001', 2, NULL, NULL, NULL) "
            "INSERT INTO DBA.T VALUES ('002', 3, 'Bia', 0.3, '2024/12/31')");
        db.AliasName = "ASA 11.0 Client Sample";
        db.DatabaseName = "OFICIAL";
        db.Params = {"USER NAME=DBA", "PASSWORD=x"};
        db.Open();
        q.DatabaseName = "OFICIAL";
    }
    void TearDown() override {
        db.Close();
    }
    talvex::test::TempDir tmp{"dbquery"};
    fs::path dir = tmp.path();
    Database db{"DatabaseBDQuorvel"};
    Query q{"QueryTrabalho"};
};

TEST_F(DatabaseQuery, ReadsRowsForwardWithTypedFields) {
    q.SQL().Add("SELECT * FROM DBA.T");
    q.SQL().Add("ORDER BY CODIGO");
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldCount(), 5u);
    EXPECT_EQ(q.FieldByName("nome").AsString(), "Ana");
    EXPECT_EQ(q.FieldByName("VALOR").AsString(), "10,5");
    EXPECT_EQ(q.FieldByName("VALOR").DataType(), FieldType::Decimal);
    EXPECT_EQ(q.FieldByName("DATA").AsString(), "05/03/2024");
    EXPECT_DOUBLE_EQ(q.FieldByName("DATA").AsDateTime(), talvex::rtl::EncodeDate(2024, 3, 5));
    q.Next();
    EXPECT_TRUE(q.FieldByName("NOME").IsNull());
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 0);
    EXPECT_EQ(q.RecordCount(), 3);
    q.Next();
    EXPECT_EQ(q.FieldByName("CODIGO").AsInteger(), 3);
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.First();
    EXPECT_EQ(q.FieldByName("CODIGO").AsInteger(), 1);
    EXPECT_THROW(q.FieldByName("NAO_EXISTE"), DbError);
}

// A name the row holds twice (a computed column beside the table's own) finds the first, whatever
// the case it is asked in; the names go with the result that made them.
TEST_F(DatabaseQuery, AFieldOfTwoOfOneNameIsTheFirst) {
    q.SQL().Add("SELECT UPPER(NOME) AS nome, T.*, 7 AS Sete FROM DBA.T WHERE CODIGO = 1");
    q.Open();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "ANA");
    EXPECT_EQ(q.FindField("Nome")->Index(), 0u);
    EXPECT_EQ(q.FieldByName("sete").AsInteger(), 7);
    EXPECT_EQ(q.FindField("NOMES"), nullptr);
    q.Close();
    EXPECT_EQ(q.FindField("NOME"), nullptr);
    q.SQL().Clear();
    q.SQL().Add("SELECT CODIGO AS NOME FROM DBA.T WHERE CODIGO = 3");
    q.Open();
    EXPECT_EQ(q.FieldByName("nome").AsInteger(), 3);
}

TEST_F(DatabaseQuery, ParametersLeftInTheTextAreBoundNatively) {
    q.SQL().Add("select NOME FROM DBA.T WHERE EMPRESA = :EMPRESA AND CODIGO > :C");
    q.ParamByName("Empresa").setAsString("001");
    q.ParamByName("C").setAsInteger(0);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    q.Close();
    q.SQL().Clear();
    q.SQL().Add("SELECT NOME FROM DBA.T WHERE CODIGO = :NUNCA");
    EXPECT_THROW(q.Open(), DbError);
}

TEST_F(DatabaseQuery, ValuesAndNullsBindNativelyAsTheyAre) {
    q.SQL().Add("SELECT COUNT(*) FROM DBA.T WHERE VALOR = :V AND DATA = :D AND :N IS NULL");
    q.ParamByName("V").setValue(Decimal{"10.50", 2});
    q.ParamByName("D").setValue(Date{2024, 3, 5});
    q.ParamByName("N").setNull();
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

// A long result is counted, not kept; the count is the rows the walk then meets, its values bound
// as they were, while another connection writes beside it.
TEST_F(DatabaseQuery, ALongResultCountsTheRowsItsWalkMeets) {
    const int n = static_cast<int>(Query::kAheadRows) * 3 + 7;
    auto outra = openEmbedded(dir / "data" / "OFICIAL.db", "DBA");
    std::string texto;
    for (int i = 10; i < 10 + n; ++i)
        texto += "INSERT INTO DBA.T VALUES ('001', " + std::to_string(i) + ", 'N" + std::to_string(i) + "', NULL, NULL) " +
                 "INSERT INTO DBA.T VALUES ('002', " + std::to_string(i + 100000) + ", 'M', NULL, NULL) ";
    outra->execute(texto, {});
    q.SQL().Add("SELECT CODIGO, NOME FROM DBA.T WHERE EMPRESA = :E AND CODIGO >= :C ORDER BY CODIGO");
    q.ParamByName("E").setAsString("001");
    q.ParamByName("C").setAsInteger(12);
    q.Open();
    q.Next();
    q.Next();
    outra->execute("INSERT INTO DBA.T VALUES ('001', 999998, 'depois', NULL, NULL) "
                   "INSERT INTO DBA.T VALUES ('001', 999999, 'depois', NULL, NULL) DELETE FROM DBA.T WHERE CODIGO = 20", {});
    const int total = n - 2;
    EXPECT_EQ(q.RecordCount(), total);
    int visto = 2;
    for (; !q.Eof(); q.Next(), ++visto) {
        ASSERT_EQ(q.Fields(0).AsInteger(), 12 + visto) << visto;
        ASSERT_EQ(q.Fields(1).AsString(), "N" + std::to_string(12 + visto));
        if (visto == static_cast<int>(Query::kAheadRows) * 2) {
            EXPECT_EQ(q.RecordCount(), total);
        }
    }
    EXPECT_EQ(visto, total);
    EXPECT_EQ(q.RecordCount(), total);
}

// Rows read ahead answer their exact text once, with their columns, and cost no trip; a text that
// may change the database drops them; every trip (texts, transactions) is counted.
TEST_F(DatabaseQuery, RowsReadAheadAnswerTheirTextOnceWithoutATrip) {
    q.SQL().Add("SELECT * FROM DBA.T WHERE EMPRESA = '002'");
    q.Open();
    auto colunas = std::make_shared<std::vector<Column>>();
    for (std::size_t i = 0; i < q.FieldCount(); ++i)
        colunas->push_back({q.Fields(i).FieldName(), q.Fields(i).DataType(), q.Fields(i).Size(), q.Fields(i).Scale()});
    q.Close();
    const std::string texto = "SELECT * FROM DBA.T WHERE EMPRESA = '001' AND CODIGO = 1";
    SqlText comoEnviado;  // the text as the query sends it
    comoEnviado.Add(texto);
    db.readAhead(comoEnviado.Text(), colunas, PackedRows({{Value("001"), Value(1), Value("lida antes"), Value(), Value()}}));
    const unsigned long long antes = db.textsSent();
    for (int vez = 0; vez < 2; ++vez) {
        q.SQL().Clear();
        q.SQL().Add(texto);
        q.Open();
        ASSERT_FALSE(q.Eof());
        // The first time from memory, then from the database.
        EXPECT_EQ(q.FieldByName("NOME").AsString(), vez == 0 ? "lida antes" : "Ana");
        EXPECT_EQ(q.FieldByName("CODIGO").DataType(), FieldType::Integer);
        q.Next();
        EXPECT_TRUE(q.Eof());
        q.Close();
    }
    EXPECT_EQ(db.textsSent(), antes + 1);
    // A text that writes drops what is held.
    db.readAhead(comoEnviado.Text(), colunas, {});
    q.SQL().Clear();
    q.SQL().Add("UPDATE DBA.T SET NOME = 'Ana' WHERE CODIGO = 1");
    q.ExecSQL();
    EXPECT_EQ(db.readAheadHeld(), 0u);
    db.StartTransaction();
    db.Commit();
    EXPECT_EQ(db.transactionsSent(), 2u);
}

TEST_F(DatabaseQuery, ExecAndTransactions) {
    db.StartTransaction();
    q.SQL().Add("DELETE FROM DBA.T");
    q.ExecSQL();
    EXPECT_TRUE(db.InTransaction());
    db.Rollback();
    q.SQL().Clear();
    q.SQL().Add("SELECT COUNT(*) AS N FROM DBA.T");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
}

TEST_F(DatabaseQuery, AQueryOfAReopenedOrLostConnectionFailsClearly) {
    q.SQL().Add("SELECT CODIGO FROM DBA.T");
    q.Open();
    db.Close();
    db.Open();
    EXPECT_THROW(q.Next(), DbError);
    q.Open();
    db.breakConnection();
    EXPECT_THROW(q.Next(), DbError);
    EXPECT_THROW(q.Open(), DbError);
    db.Close();
    db.Open();
    EXPECT_NO_THROW(q.Open());
}

// Queries find their connection by database name: a second component of the same name would
// take the first one's queries (a copy writing into its own source).
TEST_F(DatabaseQuery, ASecondComponentOfAnOpenDatabaseNameDoesNotOpen) {
    Database other("DatabaseContingencia");
    other.AliasName = "ASA 11.0 Sample";
    other.DatabaseName = "OFICIAL";
    try {
        other.Open();
        ADD_FAILURE() << "opened a second component named OFICIAL";
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "Nome de banco de dados duplicado: 'OFICIAL'");
    }
    EXPECT_FALSE(other.Connected());
    EXPECT_EQ(Database::find("OFICIAL"), &db);
    db.Close();
    EXPECT_NO_THROW(other.Open());  // free again once the first one closed
    EXPECT_EQ(Database::find("OFICIAL"), &other);
    EXPECT_THROW(db.Open(), DbError);
    other.Close();
}

// Closing the database lets go of its file even while a query still holds unread rows.
TEST_F(DatabaseQuery, ClosingTheDatabaseReleasesTheRowsOfItsOpenQueries) {
    auto abertos = [this] {
        int n = 0;
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const auto alvo = fs::read_symlink(e.path(), ec);
            if (!ec && alvo.filename().string().rfind("OFICIAL.db", 0) == 0) ++n;
        }
        return n;
    };
    Query outra("QueryPesquisa");
    outra.DatabaseName = "OFICIAL";
    for (Query* c : {&q, &outra}) {
        c->SQL().Add("SELECT CODIGO FROM DBA.T ORDER BY CODIGO");
        c->Open();
    }
    outra.Close();  // one let go before, one still reading
    ASSERT_GT(abertos(), 0);
    db.Close();
    EXPECT_EQ(abertos(), 0);
    EXPECT_THROW(q.Next(), DbError);
    db.Open();
    EXPECT_THROW(q.Next(), DbError);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(DatabaseQuery, OpenFailsForAMissingDatabaseOrAClosedOne) {
    Database other("DatabaseContingencia");
    other.AliasName = "ASA 11.0 Sample";
    other.DatabaseName = "NAO_EXISTE";
    EXPECT_THROW(other.Open(), DbError);
    EXPECT_FALSE(other.Connected());
    Query orphan("QueryContingencia");
    orphan.DatabaseName = "NAO_EXISTE";
    orphan.SQL().Add("select 1");
    EXPECT_THROW(orphan.Open(), DbError);
}

}  // namespace

namespace {

// A database of the program's own: its file made with its folder, readable by its owner only, the
// same file found again when opened anew, whatever the alias says.
TEST_F(DatabaseQuery, ALocalFileDatabaseIsMadeWhenMissingAndKept) {
    Database local("DatabaseQK");
    local.DatabaseName = "QK";
    local.AliasName = "ASA 11.0 Client Sample";
    local.File = dir / "home" / "QK" / "QK.db";
    local.Open();
    ASSERT_TRUE(fs::exists(local.File));
    EXPECT_EQ(fs::status(local.File).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    Query l("QueryParadox");
    l.DatabaseName = "QK";
    l.SQL().Add("CREATE TABLE ARQECF (ID_ECF INTEGER NOT NULL DEFAULT AUTOINCREMENT, PEDIDO CHAR(7), PRIMARY KEY (ID_ECF))");
    l.ExecSQL();
    l.SQL().Clear();
    l.SQL().Add("INSERT INTO ARQECF (PEDIDO) VALUES ('0000001')");
    l.ExecSQL();
    local.Close();
    local.Open();
    l.SQL().Clear();
    l.SQL().Add("SELECT ID_ECF, PEDIDO FROM ARQECF");
    l.Open();
    EXPECT_EQ(l.Fields(0).AsInteger(), 1);
    EXPECT_EQ(l.Fields(1).AsString(), "0000001");
    l.Close();
    // The official database is still the alias's.
    q.SQL().Add("SELECT COUNT(*) FROM DBA.T");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
}

}  // namespace
