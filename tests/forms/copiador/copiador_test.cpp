// The copier frame: filling by name, inlining, literal text, where a batch's switch goes, the
// batch written whole with the triggers on again after it fails, the trace that cannot be saved,
// the existence probe, the failure channels, group commit and a run's table of steps.
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <tuple>

#include "forms/copiador/Copiador.h"
#include "forms/copiador/Falha.h"
#include "forms/copiador/Lote.h"
#include "forms/copiador/Passos.h"
#include "forms/copiador/Preenchimento.h"
#include "framework/SqlLiterals.h"
#include "platform/processo/Parada.h"

#include "forms/copiador/CopiaFixture.h"
#include "support/Conferencia.h"
#include "support/DiscoCheio.h"

namespace talvex::transfer::testing {
namespace {

class KitCopia : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        run(oficial, "CREATE TABLE DBA.FONTE (ID INTEGER NOT NULL, EMPRESA CHAR(3), N INTEGER, V NUMERIC(10,2), D DATE, "
                     "TS TIMESTAMP, S VARCHAR(40), OBSERVACAO VARCHAR(40), PRIMARY KEY (ID))");
        run(oficial, "INSERT INTO DBA.FONTE VALUES (1, '001', 42, 12.50, '2024/03/05', '2024/03/05 14:07:09', "
                     "'D''AVILA: loja', ' nota: x '), (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    }
    // The VALUES text of the template filled from row `id` and inlined.
    std::string preenche(int id, const Preenchimento& r) {
        QueryTrabalho.SQL().Clear();
        QueryTrabalho.SQL().Add("SELECT * FROM DBA.FONTE WHERE ID = " + std::to_string(id));
        QueryTrabalho.Open();
        db::SqlText t;
        t.Add("(:EMPRESA,:N,:V,:D,:TS,:S,:OBSERVACAO)");
        PreenchePorNome(t, QueryTrabalho, r);
        Parametros(t);
        QueryTrabalho.Close();
        return t[0];
    }
};

TEST_F(KitCopia, FillsByNameWithEachFieldsOwnTypeAndTheCopiersRules) {
    const std::string destino = "005";
    struct Case {
        int id;
        Preenchimento regras;
        const char* esperado;
    } casos[] = {
        {1, {}, "('001',42,12.50,'2024/03/05','2024/03/05 14:07:09','D''AVILA: loja',' nota: x ')"},
        {1, {&destino, RegraObservacao::Copia}, "('005',42,12.50,'2024/03/05','2024/03/05 14:07:09','D''AVILA: loja','nota: x')"},
        {1, {nullptr, RegraObservacao::Nula}, "('001',42,12.50,'2024/03/05','2024/03/05 14:07:09','D''AVILA: loja',NULL)"},
        {2, {}, "(NULL,NULL,NULL,NULL,NULL,NULL,NULL)"},
        {2, {&destino, RegraObservacao::Copia}, "('005',NULL,NULL,NULL,NULL,NULL,NULL)"},
    };
    for (const auto& c : casos) EXPECT_EQ(preenche(c.id, c.regras), c.esperado);
}

// A template parsed once and filled per row writes the lines filling by name and inlining write,
// and fails where and as they fail: names twice in another case, colons and quotes in the text,
// the company and note rules, parameters made NULL, a parameter no field fills, a value with no
// literal, and the inliner's limit on a long line after a parameter.
TEST_F(KitCopia, TemplateFilledPerRowWritesWhatTheInlinerWrites) {
    run(oficial, "ALTER TABLE DBA.FONTE ADD B LONG BINARY");
    const db::Binding blob[] = {{"", db::Value(db::Blob{1, 2})}};
    oficial.connection().execute("UPDATE DBA.FONTE SET B = ? WHERE ID = 1", blob);
    const std::string destino = "005";
    const std::vector<std::vector<std::string>> modelos = {
        {"(:EMPRESA,:N,:V,:D,:TS,:S,:OBSERVACAO)"},
        {"X = :s AND 'a:N' = :S", "\"q:V\" || :n || ':' || :Id", ":TS"},
        {"(:EMPRESA, :FALTA, :N)"},
        {"(:N, :B)"},
        {"(:N" + std::string(9999, ' '), ":S)"},
        {"(:S,:N" + std::string(10000, ' ') + ")"},
    };
    const Preenchimento regras[] = {{}, {&destino, RegraObservacao::Copia}, {nullptr, RegraObservacao::Nula}};
    const std::function<bool(std::string_view)> nulos[] = {{}, [](std::string_view n) { return db::SameName(n, "N"); }};
    auto resultado = [](const std::function<std::vector<std::string>()>& f) {
        try {
            return f();
        } catch (const std::exception& e) {
            return std::vector<std::string>{std::string("erro: ") + e.what()};
        }
    };
    int falhas = 0;
    for (int id : {1, 2}) {
        QueryTrabalho.Reset();
        QueryTrabalho.SQL().Add("SELECT * FROM DBA.FONTE WHERE ID = " + std::to_string(id));
        QueryTrabalho.Open();
        for (const auto& modelo : modelos) {
            const TextoPorNome texto(modelo);
            for (const Preenchimento& r : regras)
                for (const auto& nulo : nulos) {
                    const auto esperado = resultado([&] {
                        db::SqlText t;
                        t.setLines(modelo);
                        PreenchePorNome(t, QueryTrabalho, r);
                        for (std::size_t k = 0; nulo && k < t.ParamCount(); ++k)
                            if (nulo(t.Params(k).Name())) t.Params(k).setNull();
                        Parametros(t);
                        return t.Lines();
                    });
                    const auto escrito = resultado([&] {
                        std::vector<std::string> linhas{"antes"};
                        texto.escreve(linhas, QueryTrabalho, r, nulo);
                        EXPECT_EQ(linhas.front(), "antes");
                        linhas.erase(linhas.begin());
                        return linhas;
                    });
                    EXPECT_EQ(escrito, esperado) << modelo[0].substr(0, 40);
                    falhas += esperado.size() == 1 && esperado[0].rfind("erro: ", 0) == 0;
                }
        }
        QueryTrabalho.Close();
    }
    EXPECT_EQ(falhas, 12 + 6 + 12);  // FALTA, the blob of row 1, the long line: for every rule and row
}

// A batch of filled statements keeps each value apart: saved as the inliner writes the same
// statements, run with the values bound, every column arriving as it was (quotes, colons, question
// marks, line breaks, accents, the text NULL, NULLs); a value with no literal writes nothing.
TEST_F(KitCopia, ABatchOfFilledStatementsIsSavedInlinedAndRunsWithItsOwnValues) {
    run(oficial, "INSERT INTO DBA.FONTE VALUES (3, '0''3', -7, 0.01, '1999/12/31', '2000/01/01 00:00:00.5', "
                 "'a ? b :N ''c''', 'linha\r\nção ? NULL'), (4, '004', 0, -1.5, NULL, NULL, 'NULL', '?')");
    run(contingencia, "CREATE TABLE DBA.DESTINO (ID INTEGER NOT NULL, EMPRESA CHAR(3), N INTEGER, V NUMERIC(10,2), "
                      "D DATE, TS TIMESTAMP, S VARCHAR(40), OBSERVACAO VARCHAR(40), B LONG BINARY, PRIMARY KEY (ID))");
    const std::vector<std::string> modelo{"INSERT INTO DBA.DESTINO (ID, EMPRESA, N, V, D, TS, S, OBSERVACAO)",
                                          "VALUES (:ID, :EMPRESA, :N,", ":V, :D, :TS, :S, :OBSERVACAO)"};
    Copiador base(ctx, {.passo = "Teste", .traco = "VexFCLogTeste.txt"});
    LoteComValores l = base.loteComValores();
    db::SqlText esperado;  // the statements filled and inlined one by one
    esperado.setParamCheck(false);
    l.literal("BEGIN");
    esperado.Add("BEGIN");
    QueryTrabalho.Reset();
    QueryTrabalho.SQL().Add("SELECT * FROM DBA.FONTE ORDER BY ID");
    QueryTrabalho.Open();
    for (; !QueryTrabalho.Eof(); QueryTrabalho.Next()) {
        db::SqlText s;
        s.setLines(modelo);
        PreenchePorNome(s, QueryTrabalho);
        l.junta(s);
        Parametros(s);
        for (const std::string& linha : s.Lines()) esperado.Add(linha);
        l.literal("-- ':X' ?");
        esperado.Add("-- ':X' ?");
    }
    QueryTrabalho.Close();
    l.literal("END");
    esperado.Add("END");
    EXPECT_EQ(l.inlinado(), esperado.Lines());
    base.gravaComValores(l, "VexFCLogTeste.txt");
    EXPECT_EQ(traco("VexFCLogTeste.txt"), esperado.Text());
    const auto valores = [](db::Database& d, const std::string& tabela) {
        std::vector<std::string> v;
        for (const test::Linha& r : test::conferencia::linhas(d.connection(), "SELECT * FROM DBA." + tabela + " ORDER BY ID"))
            for (const char* c : {"ID", "EMPRESA", "N", "V", "D", "TS", "S", "OBSERVACAO"}) v.push_back(test::Linha::mostra(r[c]));
        return v;
    };
    EXPECT_EQ(valores(contingencia, "DESTINO"), valores(oficial, "FONTE"));

    // A blob has no literal: the batch is neither saved nor run.
    LoteComValores comBlob = base.loteComValores();
    db::SqlText s;
    s.setLines({"INSERT INTO DBA.DESTINO (ID, B) VALUES (:ID, :B)"});
    s.ParamByName("ID").setValue(db::Value(10));
    s.ParamByName("B").setValue(db::Value(db::Blob{1, 2}));
    comBlob.junta(s);
    EXPECT_THROW(base.gravaComValores(comBlob, "VexFCLogTeste.txt"), EParametros);
    EXPECT_EQ(conta(contingencia, "DESTINO"), 4);
}

// Components made over databases that are open already query them at once, before any context
// is asked of them (the benchmarks count rows so).
TEST_F(KitCopia, ComponentsMadeOverOpenDatabasesQueryThemAtOnce) {
    copiador::Componentes c(oficial, contingencia);
    for (auto [q, tabela, linhas] : {std::tuple{&c.QueryTrabalho, "FONTE", "2"},
                                     std::tuple{&c.QueryContingencia, "TBRECLOCAL_COBRANCA", "0"}}) {
        q->SQL().Add(std::string("SELECT COUNT(*) FROM DBA.") + tabela);
        ASSERT_NO_THROW(q->Open()) << tabela;
        EXPECT_EQ(q->Fields(0).AsString(), linhas) << tabela;
        q->Close();
    }
}

TEST_F(KitCopia, ImmediateInliningLetsTheNextStatementReuseTheNames) {
    db::SqlText& t = QueryContingencia.SQL();
    for (const char* d : {"um", "dois"}) {
        t.Add("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (:CODIGO, :DESCRICAO)");
        t.ParamByName("CODIGO").setAsInteger(static_cast<long long>(t.Count()));
        t.ParamByName("DESCRICAO").setAsString(d);
        Parametros(t);
    }
    QueryContingencia.ExecSQL();
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO, DESCRICAO FROM TBRECLOCAL_COBRANCA ORDER BY 1"),
              (Rows{{"1", "um"}, {"2", "dois"}}));
}

TEST_F(KitCopia, LiteralTextKeepsItsColonsAndParsingComesBackAfterAFailure) {
    db::SqlText& t = QueryContingencia.SQL();
    AdicionaLiteral(t, {"INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, " + Quotedstr2("d'a:b") + ")"});
    EXPECT_EQ(t.ParamCount(), 0u);
    EXPECT_TRUE(t.ParamCheck());
    try {
        SemParametros guarda(t);
        throw std::runtime_error("falha no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(t.ParamCheck());
    t.Add("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (2, :D)");
    EXPECT_EQ(t.ParamCount(), 1u);
    t.ParamByName("D").setAsString("x");
    Parametros(t);
    QueryContingencia.ExecSQL();
    EXPECT_EQ(rows(contingencia, "SELECT DESCRICAO FROM TBRECLOCAL_COBRANCA ORDER BY CODIGO"), (Rows{{"d'a:b"}, {"x"}}));
}

// The switch is written where the batch marks it, in the batch's form, with the run's user; not at
// all when the run leaves triggers on.
TEST(LoteGatilho, TheSwitchGoesWhereTheBatchMarksIt) {
    const std::string off = "SET OPTION DBA.FIRE_TRIGGERS = 'OFF' ", on = "SET OPTION DBA.FIRE_TRIGGERS = 'ON' ";
    const struct {
        const char* caso;
        bool desabilita;
        std::string antes, depois;
        std::vector<std::string> linhas;
    } casos[] = {
        {"own block", true, "BEGIN ", "END ", {"BEGIN", "BEGIN " + off + "END ", "X", "BEGIN " + on + "END ", "END"}},
        {"inside the block", true, "", "", {"BEGIN", off, "X", on, "END"}},
        {"a form of its own", true, "  BEGIN ", "END", {"BEGIN", "  BEGIN " + off + "END", "X", "  BEGIN " + on + "END", "END"}},
        {"triggers left on", false, "BEGIN ", "END ", {"BEGIN", "X", "END"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Lote l({c.desabilita, "DBA"});
        l << "BEGIN";
        l.desliga(c.antes, c.depois);
        l << "X";
        l.liga(c.antes, c.depois);
        l << "END";
        EXPECT_EQ(l.linhas(), c.linhas);
        EXPECT_EQ(l.comGatilho(), c.desabilita);
    }
}

// The embedded engine undoes a failing batch whole; a server keeps the 'OFF' its first statement
// set. The option is set 'OFF' beforehand to stand for that. A plain sequence is written whole
// or not at all; the trace keeps the batch that failed.
TEST_F(KitCopia, AFailingBatchWritesNothingAndTheTriggersAreOnAgain) {
    for (const bool composto : {true, false}) {
        SCOPED_TRACE(composto);
        run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
        Copiador base(ctx, {.passo = "Teste", .traco = "VexFCLogTeste.txt"});
        Lote l = base.lote();
        if (composto) l << "BEGIN";
        l.desliga();
        l << "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'um')"
          << "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'repetido')";
        l.liga();
        if (composto) l << "END";
        EXPECT_THROW(base.grava(l), db::DbError);
        EXPECT_EQ(fireTriggers(), "ON");
        EXPECT_EQ(conta(contingencia, "TBRECLOCAL_COBRANCA"), 0);
        EXPECT_NE(traco("VexFCLogTeste.txt").find("'repetido'"), std::string::npos);
    }
}

// A batch that would update a row only to what it holds goes unsent only where no trigger would see
// the update: while the batch switches them off with the run's switch, or where the destination's
// catalogue holds no trigger on the table's updates, whatever other events that trigger has.
TEST_F(KitCopia, AnUpdateThatChangesNothingIsLeftUnsentOnlyWhereNoTriggerWouldSeeIt) {
    struct Caso {
        const char* gatilho;  // the trigger's time and events; empty: none
        bool veAtualizacao;
    };
    const Caso casos[] = {{"", false},
                          {"AFTER INSERT", false},
                          {"BEFORE DELETE", false},
                          {"AFTER INSERT, DELETE", false},
                          {"BEFORE UPDATE", true},
                          {"AFTER UPDATE OF DESCRICAO", true},
                          {"BEFORE INSERT, UPDATE", true},
                          {"AFTER DELETE, UPDATE", true},
                          {"BEFORE INSERT, DELETE, UPDATE", true},
                          {"BEFORE UPDATE OF DESCRICAO, INSERT", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.gatilho);
        run(contingencia, "DROP TRIGGER IF EXISTS TR_LOCAL");
        if (*c.gatilho)
            run(contingencia, std::string("CREATE TRIGGER TR_LOCAL ") + c.gatilho +
                                  " ON DBA.TBRECLOCAL_COBRANCA FOR EACH ROW BEGIN DELETE FROM DBA.TBGERAGENCIA WHERE "
                                  "BANCO = '999' END");
        for (const bool desligaNoLote : {true, false})
            for (const bool desabilita : {true, false}) {
                SCOPED_TRACE(std::string(desligaNoLote ? "o lote desliga" : "o lote não desliga") +
                             (desabilita ? ", com a chave" : ", sem a chave"));
                ajustes.DesabilitarTrigger = desabilita;
                Copiador base(contexto(), {.passo = "Teste"});
                EXPECT_EQ(base.igualDispensa("TBRECLOCAL_COBRANCA", desligaNoLote),
                          (desligaNoLote && desabilita) || !c.veAtualizacao);
            }
    }
}

// A trace that cannot be saved (a file where the folder Sqls should be) is one warning in the run
// log for the whole run; every batch still runs.
TEST_F(KitCopia, ATraceThatCannotBeSavedIsOneWarningAndTheBatchesRun) {
    std::filesystem::create_directories(dir);
    std::ofstream(DirSql) << "não é uma pasta";
    ContextoCopia& c = contexto();
    for (int codigo : {1, 2}) {
        Copiador base(c, {.passo = "Teste", .traco = "VexFCLogTeste.txt"});
        Lote l = base.lote();
        l << "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (" + std::to_string(codigo) + ", 'x')";
        base.grava(l);
    }
    EXPECT_EQ(conta(contingencia, "TBRECLOCAL_COBRANCA"), 2);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("Aviso - Sqls: Não foi possível gravar o arquivo ", 0), 0u) << log()[0];
}

TEST_F(KitCopia, ExistenceProbeLooksOnlyAtTheContingencyDatabase) {
    run(contingencia, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('005', 7, 'x')");
    run(oficial, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 7, 'x')");
    EXPECT_TRUE(ExisteRegistro(QueryContingencia, "TBESTNATUREZA", {{"EMPRESA", db::Value("005")}, {"CODIGO", db::Value(7)}}));
    EXPECT_FALSE(ExisteRegistro(QueryContingencia, "TBESTNATUREZA", {{"EMPRESA", db::Value("001")}, {"CODIGO", db::Value(7)}}));
}

// The probe writes its key's literals itself: the text sent is the one the inliner makes of
// "<k> = :<k>" with the value set, for every kind of value, and a value with no literal fails alike;
// a null key value is looked for as NULL ("<k> IS NULL"), which "= NULL" never finds.
TEST_F(KitCopia, ExistenceProbeSendsTheInlinersTextForEveryKindOfValue) {
    std::vector<std::string> enviados;
    contingencia.setTextWatcher([&](std::string_view t, std::span<const db::Binding>) { enviados.emplace_back(t); });
    auto inlined = [](const Chave& chave) {
        db::SqlText t;
        t.Add("SELECT NULL FROM DBA.TBESTNATUREZA");
        for (std::size_t i = 0; i < chave.size(); ++i)
            t.Add((i == 0 ? "WHERE " : "AND ") + chave[i].first +
                  (chave[i].second.isNull() ? " IS NULL" : " = :" + chave[i].first));
        for (const auto& [nome, valor] : chave)
            if (!valor.isNull()) t.ParamByName(nome).setValue(valor);
        Parametros(t);
        return t;
    };
    const db::Value valores[] = {
        db::Value(),
        db::Value(-7),
        db::Value(std::int64_t{9007199254740993}),
        db::Value(db::Decimal{"-12.50", 2}),
        db::Value(0.1),
        db::Value(std::string("D'AVILA \\ :CODIGO \"x\"\r\nNULL ã")),
        db::Value(std::string()),
        db::Value(std::string("NULL")),
        db::Value(db::Date{1899, 12, 30}),
        db::Value(db::Timestamp{{2024, 3, 5}, {14, 7, 9, 120}}),
        db::Value(db::TimeOfDay{23, 59, 59, 0}),
        db::Value(true),
    };
    for (const db::Value& v : valores) {
        const Chave chave{{"EMPRESA", db::Value("005")}, {"DESCRICAO", v}};
        enviados.clear();
        EXPECT_FALSE(ExisteRegistro(QueryContingencia, "TBESTNATUREZA", chave));
        ASSERT_EQ(enviados.size(), 1u);
        EXPECT_EQ(enviados[0], inlined(chave).Text());
        EXPECT_EQ(QueryContingencia.SQL().Text(), enviados[0]);
    }
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, SERIE_ECF) VALUES ('005', '0000001', NULL)");
    EXPECT_TRUE(ExisteRegistro(QueryContingencia, "TBVENPEDIDO", {{"EMPRESA", db::Value("005")}, {"SERIE_ECF", db::Value()}}));
    enviados.clear();
    EXPECT_FALSE(ExisteRegistro(QueryContingencia, "TBESTNATUREZA", {}));  // without a key: any row at all
    EXPECT_EQ(enviados, std::vector<std::string>{inlined({}).Text()});
    const db::Value semLiteral[] = {
        db::Value(std::nan("")),
        db::Value(db::Blob{1, 2}),
        db::Value(db::Date{2024, 13, 1}),
        db::Value(db::Decimal{"1e5", 0}),
    };
    for (const db::Value& v : semLiteral) {
        const Chave chave{{"EMPRESA", db::Value("005")}, {"DESCRICAO", v}};
        std::string esperado;
        try {
            inlined(chave);
        } catch (const EParametros& e) {
            esperado = e.what();
        }
        EXPECT_EQ(esperado, "Programação preventiva: Parâmetro DESCRICAO não pode ser definido um valor");
        EXPECT_THROW(
            try { ExisteRegistro(QueryContingencia, "TBESTNATUREZA", chave); } catch (const EParametros& e) {
                EXPECT_EQ(e.what(), esperado);
                throw;
            },
            EParametros);
    }
    contingencia.setTextWatcher({});
}

// Every failure is one run-log line; the box channel shows it too, with its prefix.
TEST_F(KitCopia, FailureChannels) {
    ResultadoCopia r;
    RegistraFalha(ctx, {CanalFalha::Mensagem, "Erro ao copiar: "}, "Passo", "T (ID = 1)", "sem conexão", r);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Erro ao copiar: sem conexão");
    EXPECT_EQ(dialogs.messages()[0].caption, "Validação");
    EXPECT_EQ(dialogs.messages()[0].icon, vcl::MsgIcon::Information);
    RegistraFalha(ctx, {}, "Passo", "T (ID = 2)", "outra", r);
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(log(), (std::vector<std::string>{"Passo - T (ID = 1): sem conexão", "Passo - T (ID = 2): outra"}));
    EXPECT_EQ(r.falhas, 2);
    EXPECT_EQ(r.primeiroErro, "sem conexão");
}

// A copy's own error file: a line per failing row in the copy's form, written when the copy ends
// with failures (after an earlier copy's lines when asked), untouched by a copy without; one that
// cannot be written is one more run-log line and a failure, never a silent loss.
TEST_F(KitCopia, ACopysErrorFile) {
    ajustes.DirLogs = (dir / "Logs").string();
    auto copia = [&](std::vector<int> falham, bool acrescenta) {
        Copiador base(contexto(), {.passo = "Teste",
                                   .arquivoErros = ArquivoDeErros{
                                       .nome = "Erros.txt",
                                       .linha = [](const std::string& registro,
                                                   const std::string& erro) { return "Erro em " + registro + "(" + erro + ")"; },
                                       .acrescenta = acrescenta,
                                       .aviso = "Veja Logs."}});
        return base.copia(3, [&](long long i) {
            if (std::find(falham.begin(), falham.end(), i) != falham.end()) throw std::runtime_error("falhou " + std::to_string(i));
            return Desfecho::Copiado;
        }, [](long long i) { return "linha " + std::to_string(i); });
    };
    const auto arquivo = dir / "Logs" / "Erros.txt";
    EXPECT_TRUE(copia({}, false).ok());
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    EXPECT_EQ(copia({0, 2}, false).falhas, 2);
    EXPECT_EQ(test::readText(arquivo), "Erro em linha 0(falhou 0)\r\nErro em linha 2(falhou 2)\r\n");
    EXPECT_EQ(copia({1}, true).falhas, 1);
    EXPECT_EQ(test::readText(arquivo), "Erro em linha 0(falhou 0)\r\nErro em linha 2(falhou 2)\r\nErro em linha 1(falhou 1)\r\n");
    EXPECT_EQ(copia({1}, false).falhas, 1);
    EXPECT_EQ(test::readText(arquivo), "Erro em linha 1(falhou 1)\r\n");
    EXPECT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(log().size(), 4u);

    // A file where the folder should be.
    std::filesystem::remove_all(dir / "Logs");
    std::ofstream(dir / "Logs") << "não é uma pasta";
    const ResultadoCopia r = copia({1}, false);
    EXPECT_EQ(r.falhas, 2);
    ASSERT_EQ(log().size(), 6u);
    EXPECT_EQ(log()[5].rfind("Teste - Erros.txt: ", 0), 0u) << log()[5];
    EXPECT_EQ(dialogs.messages().size(), 3u);  // no box points at a file that is not there
}

// A copy's rows are committed in groups; confirma() commits them before progress is recorded
// outside the database, and the copy's end commits the rest.
TEST_F(KitCopia, ACopysRowsAreCommittedInGroupsAndOnRequest) {
    auto outro = db::openEmbedded(dir / "data" / "CONTINGENCIA.db", "DBA");
    auto vistas = [&] { return db::testing::scalar(*outro, "SELECT COUNT(*) FROM DBA.TBRECLOCAL_COBRANCA"); };
    auto insere = [&](int codigo) {
        QueryContingencia.Reset();
        QueryContingencia.SQL().Add("INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (:C, 'x')");
        QueryContingencia.ParamByName("C").setAsInteger(codigo);
        QueryContingencia.ExecSQL();
    };
    {
        Copiador base(ctx, {.passo = "Teste"});
        insere(1);
        EXPECT_EQ(vistas(), "0");
        base.confirma();
        EXPECT_EQ(vistas(), "1");
        insere(2);
        EXPECT_EQ(vistas(), "1");
    }
    EXPECT_EQ(vistas(), "2");
}

// A copy stopped by a failure after its rows (its end fails, over a selection or a file's rows)
// commits what it wrote on its way out, while its count can still say so: another connection sees
// the rows as soon as the copy returns, not only once the frame is gone.
TEST_F(KitCopia, ACopyStoppedEarlyCommitsItsGroupOnTheWayOut) {
    auto outro = db::openEmbedded(dir / "data" / "CONTINGENCIA.db", "DBA");
    auto vistas = [&] { return db::testing::scalar(*outro, "SELECT COUNT(*) FROM DBA.TBRECLOCAL_COBRANCA"); };
    const auto insere = [](Copiador& c, const std::string& codigo) {
        Lote l = c.lote();
        l << "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (" + codigo + ", 'x')";
        c.grava(l, "");
        return Desfecho::Copiado;
    };
    const struct {
        const char* caso;
        std::function<ResultadoCopia(Copiador&)> copia;
    } casos[] = {
        {"a selection whose end fails",
         [&](Copiador& c) {
             db::Query& q = QueryTrabalho;
             return c.copia({.query = &q,
                             .linhas = [](db::Query& s) { s.SQL().Add("SELECT ID FROM DBA.FONTE ORDER BY ID"); },
                             .depois = [](const ResultadoCopia&) { throw std::runtime_error("fim recusado"); }},
                            [&] { return insere(c, q.FieldByName("ID").AsString()); },
                            [&] { return "FONTE " + q.FieldByName("ID").AsString(); });
         }},
        {"a file whose end fails",
         [&](Copiador& c) {
             return c.copia(
                 2, [&](long long i) { return insere(c, std::to_string(i + 1)); },
                 [](long long i) { return "linha " + std::to_string(i + 1); },
                 [](const ResultadoCopia&) { throw FalhaRegistrada("arquivo não fechado"); });
         }},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        run(contingencia, "DELETE FROM DBA.TBRECLOCAL_COBRANCA");
        Copiador base(ctx, {.passo = "Teste", .registro = "TBRECLOCAL_COBRANCA"});
        const ResultadoCopia r = k.copia(base);
        EXPECT_TRUE(r.interrompida);
        EXPECT_EQ(r.falhas, 1);
        EXPECT_EQ(r.copiados, 2);
        EXPECT_EQ(vistas(), "2");
    }
}

// A full disk undoes the group of texts the copy had not committed yet: its count comes back to the
// rows the destination holds, whether the copy's own batch meets the loss or a copy its row calls
// (which reports it as its own failure); rows committed before the loss stay counted, but not a row
// that wrote again after committing: the loss took that part of it.
TEST_F(KitCopia, AGroupUndoneOnAFullDiskTakesItsRowsOutOfTheCount) {
    run(oficial, "CREATE TABLE DBA.MUITAS (ID INTEGER NOT NULL, PRIMARY KEY (ID))");
    std::string valores;
    for (int i = 1; i <= 1000; ++i) valores += (i > 1 ? ", (" : "(") + std::to_string(i) + ")";
    run(oficial, "INSERT INTO DBA.MUITAS VALUES " + valores);
    const std::string texto(300, 'x');
    const struct {
        const char* caso;
        bool chamada;
        int confirmaEm;  // the row after which the copy commits what it wrote; 0: none
        bool escreveDepois;  // that row writes again after the commit
    } casos[] = {{"the copy's own batch meets the loss", false, 0, false},
                 {"a called copy meets the loss", true, 0, false},
                 {"rows committed before the loss", false, 300, false},
                 {"a row committed halfway", false, 300, true}};
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        const std::string tabela = "DESTINO" + std::to_string(++n);
        run(contingencia, "CREATE TABLE DBA." + tabela + " (ID INTEGER NOT NULL, S VARCHAR(400), PRIMARY KEY (ID))");
        // Closed, the database takes in its log of texts: the copy's texts start a new one, with room
        // for about half of the rows.
        contingencia.Close();
        abre(contingencia, "CONTINGENCIA");
        EXPECT_EQ(test::ComDiscoCheio(160 * 1024, [&] {
                      Copiador base(ctx, {.passo = "Teste", .registro = tabela, .escrita = Escrita::Simples});
                      db::Query& q = QueryTrabalho;
                      auto insercao = [&](Copiador& c) {
                          Lote l = c.lote();
                          l << "INSERT INTO DBA." + tabela + " VALUES (" + q.FieldByName("ID").AsString() + ", '" +
                                   texto + "')";
                          c.grava(l, "");
                      };
                      const ResultadoCopia r = base.copia(
                          {.query = &q, .linhas = [](db::Query& s) { s.SQL().Add("SELECT ID FROM DBA.MUITAS ORDER BY ID"); }},
                          [&] {
                              if (!k.chamada) {
                                  insercao(base);
                                  if (q.FieldByName("ID").AsInteger() != k.confirmaEm) return Desfecho::Copiado;
                                  base.confirma();
                                  if (k.escreveDepois) {
                                      Lote l = base.lote();
                                      l << "UPDATE DBA." + tabela + " SET S = 'y' WHERE ID = " +
                                               q.FieldByName("ID").AsString();
                                      base.grava(l, "");
                                  }
                                  return Desfecho::Copiado;
                              }
                              Copiador dentro(ctx, {.passo = "Chamada", .escrita = Escrita::Simples});
                              const ResultadoCopia d = dentro.um("linha", [&] {
                                  insercao(dentro);
                                  return Desfecho::Copiado;
                              });
                              if (!d.ok()) throw FalhaRegistrada(d.primeiroErro);
                              return Desfecho::Copiado;
                          },
                          [&] { return tabela + " " + q.FieldByName("ID").AsString(); });
                      const long long ficaram = conta(contingencia, tabela);
                      EXPECT_LT(ficaram, 1000);
                      EXPECT_EQ(ficaram, k.confirmaEm);
                      EXPECT_GT(r.falhas, 0);
                      EXPECT_EQ(r.copiados, ficaram - (k.escreveDepois ? 1 : 0));
                  }),
                  0);
    }
}

// Rows of a file: each caption names the row's place in the file, also after a row that failed;
// the end runs once after the last row with the result so far, never after a row that stopped the
// copy, and its failure is one of the copy's record that ends it.
TEST_F(KitCopia, AFilesRowsAreNamedByTheirPlaceAndItsEndFollowsTheLastRow) {
    const struct {
        const char* caso;
        bool paraNaFalha, fimFalha;
        std::vector<std::string> log;
        long long falhas, fins;
        const char* legenda;
        bool interrompida;
    } casos[] = {
        {"a failing row skipped", false, false, {"Teste - linha 2: sem conexão"}, 1, 1, "Linha 3 de 3", false},
        {"a failing row stops it", true, false, {"Teste - linha 2: sem conexão"}, 1, 0, "Linha 1 de 3", true},
        {"an end that fails", false, true,
         {"Teste - linha 2: sem conexão", "Teste - Arquivo.DBF: fim recusado"}, 2, 1, "Linha 3 de 3", true},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        MemoLogExecucao.lines().clear();
        ProgressBarSec.setPosition(0);
        Copiador base(ctx, {.passo = "Teste",
                            .registro = "Arquivo.DBF",
                            .paraNaFalha = k.paraNaFalha,
                            .progresso = {.rotulo = &LabelInfoCad,
                                          .barra = &ProgressBarSec,
                                          .legendaDaLinha = Contador("Linha "),
                                          .depoisDaLinha = true,
                                          .zeraBarra = false}});
        long long fins = 0, falhasNoFim = -1;
        const ResultadoCopia r = base.copia(
            3,
            [](long long i) {
                if (i == 1) throw std::runtime_error("sem conexão");
                return Desfecho::Copiado;
            },
            [](long long i) { return "linha " + std::to_string(i + 1); },
            [&](const ResultadoCopia& ate) {
                ++fins;
                falhasNoFim = ate.falhas;
                if (k.fimFalha) throw std::runtime_error("fim recusado");
            });
        EXPECT_EQ(log(), k.log);
        EXPECT_EQ(r.falhas, k.falhas);
        EXPECT_EQ(fins, k.fins);
        if (fins) {
            EXPECT_EQ(falhasNoFim, 1);
        }
        EXPECT_EQ(r.interrompida, k.interrompida);
        EXPECT_EQ(LabelInfoCad.caption(), k.legenda);
        EXPECT_EQ(ProgressBarSec.position(), k.paraNaFalha ? 1 : 2);  // a failing row is no step
    }
}

// Copies written together: one transaction with the switch off inside it. Confirmed: the rows and
// 'ON'. Left without confirming: nothing of either copy, and the switch on again after the undo
// (an 'ON' inside the transaction would be undone with it, leaving the 'OFF' set beforehand).
TEST_F(KitCopia, CopiesWrittenTogetherAreOneTransactionWithTheSwitchInside) {
    auto outro = db::openEmbedded(dir / "data" / "CONTINGENCIA.db", "DBA");
    const auto vistoPorOutro = [&] {
        return db::testing::scalar(*outro, "SELECT COUNT(*) FROM DBA.TBRECLOCAL_COBRANCA") + " " +
               db::testing::scalar(*outro, "SELECT SETTING FROM SYSOPTIONS WHERE \"OPTION\" = 'FIRE_TRIGGERS'");
    };
    for (const bool confirma : {true, false}) {
        SCOPED_TRACE(confirma);
        run(contingencia, "DELETE FROM DBA.TBRECLOCAL_COBRANCA");
        run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
        std::string durante;
        {
            Copiador um(ctx, {.passo = "Um", .textoGatilho = TextoAvulso::Bloco}), dois(ctx, {.passo = "Dois"});
            CopiasEmTransacao juntas(um);
            EXPECT_EQ(fireTriggers(), "OFF");
            for (Copiador* c : {&um, &dois}) {
                Lote l = c->lote();
                l << "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (" +
                         std::to_string(c == &um ? 1 : 2) + ", 'x')";
                c->grava(l);
            }
            durante = vistoPorOutro();
            if (confirma) juntas.confirma();
        }
        EXPECT_EQ(durante, "0 OFF");
        EXPECT_EQ(conta(contingencia, "TBRECLOCAL_COBRANCA"), confirma ? 2 : 0);
        EXPECT_EQ(fireTriggers(), "ON");
        EXPECT_EQ(vistoPorOutro(), std::string(confirma ? "2" : "0") + " ON");
    }
}

// A commit that fails leaves no transaction open and nothing written: the frame's transaction on its
// own, a copy's transaction on the destination (inside its commit group), and the official
// transaction of a copy that writes both, whose failure after the destination's commit is its own
// run-log line. The commit fails on a reference the database checks only then.
TEST_F(KitCopia, ACommitThatFailsLeavesNoTransactionOpen) {
    referenciaNoCommit(oficial, "OFICIAL");
    referenciaNoCommit(contingencia, "CONTINGENCIA");
    const auto semPai = [](int id) { return "INSERT INTO DBA.FILHA (ID, PAI) VALUES (" + std::to_string(id) + ", 99)"; };
    const struct {
        const char* caso;
        std::function<ResultadoCopia()> corpo;
        long long locais;  // rows the destination keeps
    } casos[] = {
        {"the frame's transaction",
         [&] {
             ResultadoCopia r;
             {
                 Transacao t(contingencia);
                 run(contingencia, semPai(1));
                 try {
                     t.confirma();
                 } catch (const std::exception& e) {
                     r.falhou(e.what());
                 }
             }
             return r;
         },
         0},
        {"a copy's transaction on the destination",
         [&] {
             Copiador base(ctx, {.passo = "Teste", .transacao = true});
             return base.um("FILHA 2", [&] {
                 Lote l = base.lote();
                 l << "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'x')" << semPai(2);
                 base.grava(l, "");
                 return Desfecho::Copiado;
             });
         },
         0},
        {"the official transaction after the destination's",
         [&] {
             Copiador base(ctx, {.passo = "Teste", .transacao = true, .transacaoOficial = true});
             return base.um("FILHA 3", [&] {
                 Lote l = base.lote();
                 l << "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (1, 'x')";
                 base.grava(l, "");
                 Lote o = base.lote();
                 o << semPai(3);
                 base.gravaOficial(o, "");
                 return Desfecho::Copiado;
             });
         },
         1},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        run(contingencia, "DELETE FROM DBA.TBRECLOCAL_COBRANCA");
        MemoLogExecucao.lines().clear();
        const ResultadoCopia r = k.corpo();
        EXPECT_EQ(r.falhas, 1);
        EXPECT_NE(r.primeiroErro.find("FOREIGN KEY constraint failed"), std::string::npos) << r.primeiroErro;
        EXPECT_FALSE(contingencia.InTransaction());
        EXPECT_FALSE(oficial.InTransaction());
        EXPECT_EQ(conta(contingencia, "FILHA"), 0);
        EXPECT_EQ(conta(oficial, "FILHA"), 0);
        EXPECT_EQ(conta(contingencia, "TBRECLOCAL_COBRANCA"), k.locais);
    }
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "Teste - FILHA 3 (banco oficial, depois da contingência gravada): FOREIGN KEY constraint failed"}));
}

// A run's table: the steps asked for run in order; a step that stops ends the run and one run-log
// line names the steps that did not run and what else will not; a step whose stop does not end
// the run lets the others go on.
TEST_F(KitCopia, ARunStopsAtAStepThatStopsAndSaysWhatDidNotRun) {
    std::vector<std::string> rodaram;
    auto passo = [&](const char* nome, bool para, bool marcado = true, bool encerra = true) {
        return Passo{.nome = nome,
                     .marcado = [marcado](const AjustesCopia&) { return marcado; },
                     .copia =
                         [&rodaram, nome, para](ContextoCopia&) {
                             rodaram.push_back(nome);
                             ResultadoCopia r;
                             r.lidos = 1;
                             if (para) {
                                 r.falhou("sem conexão");
                                 r.interrompida = true;
                             }
                             return r;
                         },
                     .encerraNaFalha = encerra};
    };
    const std::vector<Passo> passos{passo("Gerais", true, true, false), passo("Cliente", false, false),
                                    passo("Produto", true),              passo("Preços", false),
                                    passo("Grade", false, false),        passo("For/Prod", false)};
    const ResultadoPassos r = ExecutaPassos(ctx, passos, "Replicação - 001", "empresas 002 a 005");
    EXPECT_EQ(rodaram, (std::vector<std::string>{"Gerais", "Produto"}));
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.total.interrompida);
    EXPECT_EQ(r.total.falhas, 2);
    EXPECT_EQ(r.naoExecutados, (std::vector<std::string>{"Preços", "For/Prod"}));
    EXPECT_EQ(log(), std::vector<std::string>{
                         "Replicação - 001: interrompida em Produto; não executados: Preços, For/Prod; empresas 002 a 005"});
}

// A stop asked of the process (SIGTERM) ends a run between two rows of its copy, never inside one: a
// copy the row calls goes to its end with it, the stop counts as the copy's failure (a copy written
// in one transaction is undone), the triggers are on again, and one run-log line says where the run
// stopped and what did not run.
TEST_F(KitCopia, AStopAskedEndsTheRunBetweenTwoRowsAndSaysWhere) {
    struct Esquece {
        ~Esquece() { processo::PedeParada(0); }
    } esquece;
    run(oficial, "CREATE TABLE DBA.PARADA (ID INTEGER NOT NULL, PRIMARY KEY (ID))");
    run(oficial, "INSERT INTO DBA.PARADA VALUES (1), (2), (3), (4), (5)");
    for (const bool transacao : {false, true}) {
        SCOPED_TRACE(transacao ? "one transaction" : "row by row");
        processo::PedeParada(0);
        MemoLogExecucao.lines().clear();
        run(contingencia, "DELETE FROM DBA.TBRECLOCAL_COBRANCA");
        std::vector<std::string> rodaram;
        const auto insere = [](Copiador& c, const std::string& codigo) {
            Lote l = c.lote();
            l << "INSERT INTO DBA.TBRECLOCAL_COBRANCA (CODIGO, DESCRICAO) VALUES (" + codigo + ", 'x')";
            c.grava(l, "");
            return Desfecho::Copiado;
        };
        ResultadoCopia locais;
        const Passo primeiro{
            .nome = "Locais", .copia = [&](ContextoCopia& c) {
                rodaram.push_back("Locais");
                Copiador base(c, {.passo = "Locais", .gatilho = Gatilho::EmVolta, .transacao = transacao});
                db::Query& q = c.QueryTrabalho;
                locais = base.copia(
                    {.query = &q, .linhas = [](db::Query& s) { s.SQL().Add("SELECT ID FROM DBA.PARADA ORDER BY ID"); }},
                    [&] {
                        const std::string id = q.FieldByName("ID").AsString();
                        if (id == "2") {
                            processo::PedeParada(SIGTERM);
                            // Called by the row after the stop was asked: it goes to its end.
                            Copiador chamada(c, {.passo = "Chamada"});
                            const ResultadoCopia r = chamada.copia(
                                3, [&](long long i) { return insere(chamada, std::to_string(100 + i)); },
                                [](long long i) { return std::to_string(i); });
                            EXPECT_EQ(r.copiados, 3);
                            EXPECT_FALSE(r.parada);
                        }
                        return insere(base, id);
                    },
                    [&] { return "PARADA " + q.FieldByName("ID").AsString(); });
                return locais;
            }};
        const Passo depois{.nome = "Depois", .copia = [&](ContextoCopia&) {
                               rodaram.push_back("Depois");
                               return ResultadoCopia{};
                           }};
        const ResultadoPassos r = ExecutaPassos(ctx, {primeiro, depois}, "Teste - 001");
        EXPECT_EQ(rodaram, std::vector<std::string>{"Locais"});
        EXPECT_TRUE(locais.parada);
        EXPECT_TRUE(locais.interrompida);
        EXPECT_FALSE(locais.ok());
        EXPECT_EQ(locais.lidos, 2);
        EXPECT_TRUE(r.total.parada);
        EXPECT_FALSE(r.total.ok());
        EXPECT_EQ(r.naoExecutados, std::vector<std::string>{"Depois"});
        EXPECT_EQ(log(), std::vector<std::string>{
                             "Teste - 001: Execução interrompida (SIGTERM) em Locais; não executados: Depois"});
        EXPECT_EQ(rows(contingencia, "SELECT CODIGO FROM DBA.TBRECLOCAL_COBRANCA ORDER BY CODIGO"),
                  transacao ? Rows{} : (Rows{{"1"}, {"2"}, {"100"}, {"101"}, {"102"}}));
        EXPECT_EQ(fireTriggers(), "ON");
    }
}

}  // namespace
}  // namespace talvex::transfer::testing
