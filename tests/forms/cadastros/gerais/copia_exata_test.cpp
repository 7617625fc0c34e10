// Values a careless literal would alter arrive in the contingency database value for value,
// through the generic copy, its column update and the users copy; keys that differ only by such
// characters stay two rows, and a second run finds every row there.
#include <string>
#include <vector>

#include "forms/cadastros/gerais/CadastrosGerais.h"
#include "forms/copiador/CopiaFixture.h"
#include "support/Conferencia.h"

namespace talvex::replication {
namespace {

using transfer::testing::CopiaFixture;

// Texts that a copy building SQL literals would alter: quotes, backslashes, line breaks, NULL in
// three casings, an empty string, colon-prefixed words. Pairs such as "a'b" and "a b" differ only
// by one such character, so a copy that altered it would merge two keys. All 23 texts also serve
// as keys through chave.
const std::vector<std::string> kTextos = {
    "D'Ávila: loja", "aspas \"duplas\"", "C:\\temp\\new", "\\\\srv\\pasta", "\\x41 e \\n", "fim\\",
    "linha1\r\nlinha2\n", "tab\tdentro", "acentuação ÇÃÕ ñ", "NULL", "null", "Null", "", "`grave´agudo`",
    ":CODIGO e :1", "'", "''", "x:y", "x y", "a'b", "a b", "p\\q", "p q"};

// The three value lists have 5, 4 and 4 entries, against 23 texts, so insere's modulo gives each
// row a different mix. Each list ends with a null Value, so NULL is copied too.
const std::vector<db::Value> kDatas = {db::Date{850, 1, 1}, db::Date{1899, 12, 29}, db::Date{1899, 12, 30},
                                       db::Date{2024, 2, 29}, db::Value{}};
const std::vector<db::Value> kHoras = {db::Timestamp{{1899, 12, 29}, {23, 59, 59, 500000}},
                                       db::Timestamp{{2024, 3, 5}, {14, 7, 9, 1}},
                                       db::Timestamp{{1, 1, 1}, {0, 0, 0, 0}}, db::Value{}};
// The scale 6 matches NUMERIC(20,6), so the source and copy compare without rounding.
const std::vector<db::Value> kNumeros = {db::Decimal{"-0.000001", 6}, db::Decimal{"12345678901234.123456", 6},
                                         db::Decimal{"0.500000", 6}, db::Value{}};

using Linhas = std::vector<std::vector<db::Value>>;

std::string mostra(const Linhas& l) {
    std::string s;
    for (const auto& r : l) {
        // Nulls print as <null> and values sit in brackets, so a failure message tells an empty
        // text from NULL and shows trailing spaces.
        for (const auto& v : r) s += (v.isNull() ? std::string("<null>") : "[" + v.toText() + "]") + " ";
        s += "\n";
    }
    return s;
}

class CopiaExata : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        // Both databases get the same table, so the generic copy finds a destination with every
        // column.
        for (db::Database* d : {&oficial, &contingencia})
            run(*d, "CREATE TABLE DBA.TBEXATO (CHAVE VARCHAR(40) NOT NULL, TEXTO VARCHAR(80), LONGO LONG VARCHAR, "
                    "D DATE, TS TIMESTAMP, N NUMERIC(20,6), PRIMARY KEY (CHAVE))");
        for (std::size_t i = 0; i < kTextos.size(); ++i) insere(i, i);
    }
    // Row `i` of the official table with the values of case `v` (bound, so the test writes them
    // without any literal of its own).
    void insere(std::size_t i, std::size_t v) {
        // Example for v = 22: TEXTO is kTextos[22] "p q", LONGO is kTextos[25 % 23 = 2], D is
        // kDatas[2], TS is kHoras[2] and N is kNumeros[2]. The +3 keeps LONGO different from TEXTO
        // in the same row.
        const std::vector<db::Binding> b = {{"", chave(i)}, {"", db::Value(kTextos[v % kTextos.size()])},
                                            {"", db::Value(kTextos[(v + 3) % kTextos.size()])},
                                            {"", kDatas[v % kDatas.size()]}, {"", kHoras[v % kHoras.size()]},
                                            {"", kNumeros[v % kNumeros.size()]}};
        // Only the first binding, the key, is passed, so insere can rewrite an existing row, as
        // ColumnUpdate does.
        oficial.connection().execute("DELETE FROM DBA.TBEXATO WHERE CHAVE = ?", {b.data(), 1});
        oficial.connection().execute("INSERT INTO DBA.TBEXATO VALUES (?, ?, ?, ?, ?, ?)", b);
    }
    // The texts themselves are the keys, numbered where case alone would merge them.
    static db::Value chave(std::size_t i) {
        const std::string& t = kTextos[i];
        // Example: i = 10 "null" becomes "10null" and i = 11 "Null" becomes "11Null", while "NULL"
        // at 9 stays as it is.
        return db::Value(t == "null" || t == "Null" ? std::to_string(i) + t : t);
    }
    static Linhas valores(db::Database& d, const std::string& sql) {
        Linhas out;
        auto rs = d.connection().execute(sql);
        // A null result set gives an empty Linhas, which the size check in mesmasLinhas then
        // reports.
        while (rs && rs->next()) {
            std::vector<db::Value> r;
            for (std::size_t i = 0; i < rs->columns().size(); ++i) r.push_back(rs->value(i));
            out.push_back(std::move(r));
        }
        return out;
    }
    void mesmasLinhas(const std::string& sql) {
        const Linhas o = valores(oficial, sql), c = valores(contingencia, sql);
        // The official count is checked first, so an empty source cannot pass by matching an empty
        // destination.
        EXPECT_EQ(o.size(), kTextos.size());
        EXPECT_TRUE(o == c) << "oficial:\n" << mostra(o) << "contingência:\n" << mostra(c);
    }
};

TEST_F(CopiaExata, GenericCopyAndRerun) {
    const ResultadoCopia r = GeraCadastros(ctx, "TBEXATO", "", "", false, "");
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, static_cast<long long>(kTextos.size()));
    mesmasLinhas("SELECT * FROM DBA.TBEXATO ORDER BY CHAVE");

    // On the second run every key already exists, so all rows are counted as ignored and none as
    // copied.
    const ResultadoCopia de_novo = GeraCadastros(ctx, "TBEXATO", "", "", false, "");
    EXPECT_EQ(de_novo.copiados, 0);
    EXPECT_EQ(de_novo.ignorados, static_cast<long long>(kTextos.size()));
    mesmasLinhas("SELECT * FROM DBA.TBEXATO ORDER BY CHAVE");
    // The log must stay empty across both runs.
    EXPECT_TRUE(log().empty());
}

TEST_F(CopiaExata, ColumnUpdate) {
    GeraCadastros(ctx, "TBEXATO", "", "", false, "");
    // Example: row 0 now gets TEXTO kTextos[5] "fim\" and LONGO kTextos[8]. No column keeps its
    // old value, so only a working update can make the tables equal.
    for (std::size_t i = 0; i < kTextos.size(); ++i) insere(i, i + 5);  // every value moves on
    // With this setting off, an update changes nothing, as GateU's Unticked case shows.
    ajustes.AtualizaCadGerais = true;
    // The key CHAVE is left out of the list; it only matches rows.
    const ResultadoCopia r = AtualizaCadastros(ctx, "TBEXATO", {"TEXTO", "LONGO", "D", "TS", "N"}, "", nullptr);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, static_cast<long long>(kTextos.size()));
    mesmasLinhas("SELECT * FROM DBA.TBEXATO ORDER BY CHAVE");
}

TEST_F(CopiaExata, UsersCopy) {
    for (std::size_t i = 0; i < kTextos.size(); ++i) {
        // CODIGO is i + 1, NOME is the key text, and SENHA and NOMECOMPLETO take the next two
        // texts, wrapping at the end of the list.
        const std::vector<db::Binding> b = {{"", db::Value(static_cast<int>(i + 1))}, {"", chave(i)},
                                            {"", db::Value(kTextos[(i + 1) % kTextos.size()])},
                                            {"", db::Value(kTextos[(i + 2) % kTextos.size()])}};
        oficial.connection().execute("INSERT INTO DBA.TBGERSENHA (CODIGO, NOME, SENHA, NOMECOMPLETO) VALUES (?, ?, ?, ?)", b);
    }
    const ResultadoCopia r = VerificaSenha(ctx);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(r.copiados, static_cast<long long>(kTextos.size()));
    // Every column, matched on the name: the code is the contingency's own numbering.
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBGERSENHA", .chave = {"NOME"},
                                     .excecoes = {{"CODIGO", test::vira::NaoComparada()}}}));
    // A second users copy finds every name already there and ignores them all.
    EXPECT_EQ(VerificaSenha(ctx).ignorados, static_cast<long long>(kTextos.size()));
}

}  // namespace
}  // namespace talvex::replication
