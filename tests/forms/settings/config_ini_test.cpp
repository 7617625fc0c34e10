#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "forms/settings/ConfigIni.h"
#include "forms/settings/Validacao.h"
#include "platform/rtl/DateTime.h"
#include "support/TempDir.h"

using namespace talvex;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ConfigIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tmp_.path();
        path_ = dir_ / "Config.ini";
        rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 12) + rtl::EncodeTime(9, 30, 0, 0); });
    }
    void TearDown() override {
        rtl::SetClock(nullptr);
    }

    // Reads a Config.ini holding the given lines (none: no file); returns what creation sets.
    ConfiguracaoInicial Le(const std::string& conteudo, std::vector<std::string>* log = nullptr) {
        fs::remove(path_);
        if (!conteudo.empty()) std::ofstream(path_, std::ios::binary) << conteudo;
        ini::IniFile ini(path_);
        ConfiguracaoInicial cfg;
        LeConfiguracao(ini, cfg, [log](const std::string& linha) {
            if (log) log->push_back(linha);
        });
        return cfg;
    }

    test::TempDir tmp_{"configini"};
    fs::path dir_, path_;
};

TEST_F(ConfigIniTest, FirstStartWritesEveryKeyWithItsDefaultInOrder) {
    const ConfiguracaoInicial cfg = Le("");
    const std::string golden = ReadBytes(fs::path(TALVEX_FIXTURES_DIR) / "config" / "Config.primeira-execucao.ini");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadBytes(path_), golden);

    // manual mode, triggers off around batches, standard alias, default password
    EXPECT_FALSE(cfg.ExecucaoAutomatica);
    EXPECT_TRUE(cfg.DesabilitarTrigger);
    EXPECT_TRUE(cfg.UsarOdbcPadrao);
    EXPECT_TRUE(cfg.UsarSenhaPadraoBD);
    EXPECT_EQ(rtl::DateToStr(cfg.DataExecucaoCmp), "11/12/2026");
    EXPECT_EQ(cfg.EmpresaTexto, "001");
    EXPECT_EQ(cfg.EmpresaDestino, "001");
    EXPECT_EQ(cfg.UsuarioPadrao, "REPLICA");
    EXPECT_EQ(cfg.TipoAgendamento, "1");
    EXPECT_EQ(cfg.HoraExecucao, "00");
    EXPECT_TRUE(cfg.GroupBoxMovEntVisivel);
    EXPECT_FALSE(cfg.CheckBoxGerarArquivoVisivel);
    EXPECT_FALSE(cfg.CheckBoxReplicarAlmVisivel);
    EXPECT_TRUE(cfg.CopiarObservacaoPedido);
    EXPECT_EQ(cfg.idImpressoInformado, 0);
}

TEST_F(ConfigIniTest, ASecondReadingFindsEverythingAndWritesNothing) {
    Le("");
    const auto antes = ReadBytes(path_);
    const auto horaAntes = fs::last_write_time(path_);
    ini::IniFile ini(path_);
    ConfiguracaoInicial cfg;
    LeConfiguracao(ini, cfg);
    EXPECT_EQ(ReadBytes(path_), antes);
    EXPECT_EQ(fs::last_write_time(path_), horaAntes);
}

TEST_F(ConfigIniTest, ValuesConvertByTheirRow) {
    struct Caso {
        const char* nome;
        std::string conteudo;
        std::function<void(const ConfiguracaoInicial&)> confere;
    };
    const double ontem = rtl::EncodeDate(2026, 12, 11);
    const std::vector<Caso> casos = {
        {"automatic mode needs scheduling allowed", "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=NAG\r\n",
         [](auto& c) { EXPECT_FALSE(c.ExecucaoAutomatica); }},
        {"automatic mode without HblAgn", "[Inicial]\r\nExecucaoAutomatica=S\r\n",
         [](auto& c) { EXPECT_FALSE(c.ExecucaoAutomatica); }},
        {"automatic mode with scheduling", "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=SAG\r\n",
         [](auto& c) {
             EXPECT_TRUE(c.ExecucaoAutomatica);
             EXPECT_TRUE(c.HabilitaAgendamento);
         }},
        {"flags are exact and case-sensitive",
         "[Inicial]\r\nExecucaoAutomatica=s\r\nHblAgn=sag\r\nDesabilitarTrigger=Sim\r\nHblMnt=SAG\r\n",
         [](auto& c) {
             EXPECT_FALSE(c.ExecucaoAutomatica);
             EXPECT_FALSE(c.HabilitaAgendamento);
             EXPECT_FALSE(c.DesabilitarTrigger);
             EXPECT_TRUE(c.HabilitaManutencao);
         }},
        {"percentage 150", "[Inicial]\r\nPercMinimoPadrao=150\r\n",
         [](auto& c) { EXPECT_EQ(c.PercentualMInimoPadrao, 99); }},
        {"percentage 100", "[Inicial]\r\nPercMinimoPadrao=100\r\n",
         [](auto& c) { EXPECT_EQ(c.PercentualMInimoPadrao, 99); }},
        {"percentage abc", "[Inicial]\r\nPercMinimoPadrao=abc\r\n",
         [](auto& c) { EXPECT_EQ(c.PercentualMInimoPadrao, 0); }},
        {"percentage 12,5", "[Inicial]\r\nPercMinimoPadrao=12,5\r\n",
         [](auto& c) { EXPECT_EQ(c.PercentualMInimoPadrao, 12.5); }},
        {"impossible date gives yesterday", "[Inicial]\r\nDataExecucaoCmp=31/02/2020\r\n",
         [=](auto& c) { EXPECT_EQ(c.DataExecucaoCmp, ontem); }},
        {"a date is kept", "[Inicial]\r\nDataExecucaoCmp=29/02/2024\r\n",
         [](auto& c) { EXPECT_EQ(rtl::DateToStr(c.DataExecucaoCmp), "29/02/2024"); }},
        {"prefix length", "[ConfigGeral]\r\nQtdSiglaProdutoRep=3\r\n",
         [](auto& c) { EXPECT_EQ(c.QtdSiglaProdutoRep, 3); }},
        {"prefix length not a number", "[ConfigGeral]\r\nQtdSiglaProdutoRep=x\r\n",
         [](auto& c) { EXPECT_EQ(c.QtdSiglaProdutoRep, 0); }},
        {"prefix length beyond a byte", "[ConfigGeral]\r\nQtdSiglaProdutoRep=300\r\n",
         [](auto& c) { EXPECT_EQ(c.QtdSiglaProdutoRep, 255); }},
        {"ReplicaAlm=S shows Replicar Alm?", "[ConfigGeral]\r\nReplicaAlm=S\r\n",
         [](auto& c) { EXPECT_TRUE(c.CheckBoxReplicarAlmVisivel); }},
        {"ReplicaGrade has no effect", "[ConfigGeral]\r\nReplicaGrade=S\r\n",
         [](auto& c) {
             EXPECT_FALSE(c.ReplicaGradeParametro);
             EXPECT_FALSE(c.CheckBoxReplicarGradeVisivel);
         }},
        {"company and destination", "[ConfigGeral]\r\nEmpresa=002\r\nEmpresaDestino=005\r\n",
         [](auto& c) {
             EXPECT_EQ(c.EmpresaTexto, "002");
             EXPECT_EQ(c.EmpresaDestino, "005");
         }},
        {"price file writer station", "[Inicial]\r\nUSAGravacaoTabPrecoTxt=S\r\nMostraReplicacaoEntrada=N\r\n",
         [](auto& c) {
             EXPECT_TRUE(c.CheckBoxGerarArquivoMarcado);
             EXPECT_TRUE(c.CheckBoxGerarArquivoVisivel);
             EXPECT_TRUE(c.BotaoLerPrecoVisivel);
             EXPECT_FALSE(c.GroupBoxMovEntVisivel);
         }},
        {"controls driven by flags",
         "[Inicial]\r\nHabilitarOpcoesAltDescFisc=S\r\nTodasAsEmpresasExecucao=S\r\nUsuarioPadrao=ANA\r\n",
         [](auto& c) {
             EXPECT_TRUE(c.CheckBoxAlterarDescFiscVisivel);
             EXPECT_TRUE(c.TodasAsEmpresasMarcado);
             EXPECT_EQ(c.SisUsuario, "ANA");
             EXPECT_EQ(c.UsuarioPadrao, "REPLICA");  // the [ConfigGeral] key of the same name
         }},
        {"coupon folder is read, never written", "[ConfigECF]\r\nPastaBKP=C:\\Cupons\r\n",
         [](auto& c) { EXPECT_EQ(c.PastaBKP, "C:\\Cupons"); }},
        {"accents reach the program in UTF-8", "[Inicial]\r\nHistoricoCaixa=Recebimento cart\xE3o\r\n",
         [](auto& c) { EXPECT_EQ(c.HistoricoCaixa, "Recebimento cartão"); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.confere(Le(caso.conteudo));
    }
}

TEST_F(ConfigIniTest, MissingKeysAreCompletedWithTheWrittenDefault) {
    Le("[Inicial]\r\nExecucaoAutomatica=N\r\n");
    ini::IniFile ini(path_);
    EXPECT_EQ(ini.ReadString("ConfigGeral", "ReplicaAlm", "?"), "N");
    EXPECT_EQ(ini.ReadString("ConfigGeral", "CopiarObservacaoPedido", "?"), "S");
    EXPECT_EQ(ini.ReadString("ConfigGeral", "ReplicaGrade", "?"), "S");
    EXPECT_FALSE(ini.SectionExists("ConfigECF"));

    ConfiguracaoInicial cfg;
    LeConfiguracao(ini, cfg);
    EXPECT_FALSE(cfg.CheckBoxReplicarAlmVisivel);
    EXPECT_TRUE(cfg.CopiarObservacaoPedido);
}

TEST_F(ConfigIniTest, InvalidIdImpressoFallsBackToZeroAndIsReportedOnce) {
    std::vector<std::string> log;
    const auto cfg = Le("[ConfigGeral]\r\nidImpresso=abc\r\nDescricaoFiscalIgualDescricao=S\r\n", &log);
    EXPECT_EQ(cfg.idImpressoInformado, 0);
    EXPECT_TRUE(cfg.DescricaoFiscalIgualDescricao);  // the reading went on past the bad key
    EXPECT_EQ(log, std::vector<std::string>{"Valor inválido em Config.ini [ConfigGeral] idImpresso=abc: usado 0"});
    EXPECT_EQ(ini::IniFile(path_).ReadString("ConfigGeral", "idImpresso", ""), "abc");  // left as found

    log.clear();
    EXPECT_EQ(Le("[ConfigGeral]\r\nidImpresso=42\r\n", &log).idImpressoInformado, 42);
    EXPECT_TRUE(log.empty());
}

TEST_F(ConfigIniTest, CompanyCodesArePaddedToThreeDigits) {
    const auto cfg = Le("[ConfigGeral]\r\nEmpresa=1\r\nEmpresaDestino=25\r\n");
    EXPECT_EQ(cfg.EmpresaTexto, "001");
    EXPECT_EQ(cfg.EmpresaDestino, "025");
    ini::IniFile ini(path_);
    EXPECT_EQ(ini.ReadString("ConfigGeral", "Empresa", "?"), "1");  // the file is left as found

    // A missing key still gets its default written.
    Le("[Inicial]\r\nExecucaoAutomatica=N\r\n");
    EXPECT_EQ(ini::IniFile(path_).ReadString("ConfigGeral", "EmpresaDestino", "?"), "001");
}

TEST_F(ConfigIniTest, AnInvalidCompanyCodeMakesTheWholeReadingInvalid) {
    struct Caso {
        std::string empresa, destino;
        std::vector<std::string> erros;
    };
    const auto erro = [](const std::string& chave, const std::string& valor) {
        return "Config.ini: [ConfigGeral] " + chave + " inválida: \"" + valor + "\" (use de 1 a 3 dígitos)";
    };
    const Caso casos[] = {
        {"001", "x' OR '1'='1", {erro("EmpresaDestino", "x' OR '1'='1")}},
        {"001", "abc", {erro("EmpresaDestino", "abc")}},
        {"001", "1234", {erro("EmpresaDestino", "1234")}},
        {"001", "1 2", {erro("EmpresaDestino", "1 2")}},
        {"001", "", {erro("EmpresaDestino", "")}},
        {"001", "   ", {erro("EmpresaDestino", "")}},  // blanks around a value are not kept
        {"0' OR 1=1 --", "005", {erro("Empresa", "0' OR 1=1 --")}},
        {"A", "B", {erro("Empresa", "A"), erro("EmpresaDestino", "B")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa + " / " + c.destino);
        fs::remove(path_);
        std::ofstream(path_, std::ios::binary) << "[ConfigGeral]\r\nEmpresa=" << c.empresa
                                               << "\r\nEmpresaDestino=" << c.destino
                                               << "\r\nDescricaoFiscalIgualDescricao=S\r\n";
        ini::IniFile ini(path_);
        ConfiguracaoInicial cfg;
        try {
            LeConfiguracao(ini, cfg);
            ADD_FAILURE() << "read as valid";
        } catch (const ConfiguracaoInvalida& e) {
            EXPECT_EQ(e.Erros(), c.erros);
            EXPECT_EQ(std::string(e.what()).find(c.erros.front()), 0u) << e.what();
        }
        // The invalid code is never kept; every other key was still read and completed.
        EXPECT_EQ(cfg.EmpresaTexto, CodigoEmpresa(c.empresa).value_or(""));
        EXPECT_EQ(cfg.EmpresaDestino, CodigoEmpresa(c.destino).value_or(""));
        EXPECT_TRUE(cfg.DescricaoFiscalIgualDescricao);
        EXPECT_EQ(cfg.UsuarioPadrao, "REPLICA");
        EXPECT_TRUE(ini.ValueExists("ConfigGeral", "CopiarInfoXMLDanfe"));
    }
}

// Unattended, a schedule hour or minute that is none would never run, and a run waiting for it would
// wait for ever: the reading is invalid, naming the key. By hand, or for the types that do not read
// it, the value stays as it is.
TEST_F(ConfigIniTest, AnUnattendedScheduleThatNamesNoHourIsInvalid) {
    const auto erro = [](const std::string& chave, const std::string& valor, const std::string& uso) {
        return "Config.ini: [Inicial] " + chave + " inválida: \"" + valor + "\" (use " + uso + ")";
    };
    const auto hora = [&](const std::string& v) { return erro("HoraExecucaoAutomatica", v, "uma hora de 0 a 24"); };
    const struct {
        std::string agendamento, tipo, hora, minuto;
        std::vector<std::string> erros;
    } casos[] = {
        {"SAG", "1", "xx", "0", {hora("xx")}},
        {"SAG", "1", "25", "0", {hora("25")}},
        {"SAG", "1", "-3", "0", {hora("-3")}},
        {"SAG", "1", "", "0", {hora("")}},
        {"SAG", "1", "19", "60", {erro("MinutoExecucaoAutomatica", "60", "um minuto de 0 a 59")}},
        {"SAG", "1", "x", "y", {hora("x"), erro("MinutoExecucaoAutomatica", "y", "um minuto de 0 a 59")}},
        {"SAG", "H", "xx", "0", {hora("xx")}},
        {"SAG", "1", "24", "45", {}},
        {"SAG", "1", "00", "00", {}},
        {"SAG", "H", "7", "xx", {}},
        {"SAG", "M", "xx", "xx", {}},
        {"SAG", "S", "xx", "xx", {}},
        {"NAG", "1", "xx", "0", {}},  // by hand: no schedule runs
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.agendamento + " " + c.tipo + " " + c.hora + " " + c.minuto);
        fs::remove(path_);
        std::ofstream(path_, std::ios::binary) << "[Inicial]\r\nExecucaoAutomatica=S\r\nHblAgn=" << c.agendamento
                                               << "\r\nTipoAgendamento=" << c.tipo << "\r\nHoraExecucaoAutomatica="
                                               << c.hora << "\r\nMinutoExecucaoAutomatica=" << c.minuto << "\r\n";
        ini::IniFile ini(path_);
        ConfiguracaoInicial cfg;
        std::vector<std::string> erros;
        try {
            LeConfiguracao(ini, cfg);
        } catch (const ConfiguracaoInvalida& e) {
            erros = e.Erros();
        }
        EXPECT_EQ(erros, c.erros);
        EXPECT_EQ(cfg.HoraExecucao, c.hora);
    }
}

TEST_F(ConfigIniTest, TheHookRunsRightAfterSomentePropostaSequenciaOrigem) {
    fs::remove(path_);
    ini::IniFile ini(path_);
    ConfiguracaoInicial cfg;
    std::vector<std::string> chavesNoHook;
    cfg.aposSomentePropostaSequenciaOrigem = [&] { chavesNoHook = ini.ReadSection("Inicial"); };
    LeConfiguracao(ini, cfg);
    ASSERT_FALSE(chavesNoHook.empty());
    EXPECT_EQ(chavesNoHook.back(), "SomentePropostaSequenciaOrigem");
    EXPECT_EQ(chavesNoHook.size(), 27u);
}

TEST(ConfigIniTable, RowsAreWellFormed) {
    std::set<std::pair<std::string, std::string>> vistas;
    int escritas = 0;
    for (const ChaveConfig& linha : ChavesLidasNaCriacao()) {
        EXPECT_TRUE(vistas.emplace(linha.secao, linha.chave).second) << linha.chave;
        escritas += linha.completa;
    }
    EXPECT_EQ(ChavesLidasNaCriacao().size(), 63u);
    EXPECT_EQ(escritas, 62);
}

TEST_F(ConfigIniTest, KeysReadWhenUsed) {
    ini::IniFile ini(path_);
    EXPECT_TRUE(LeFlagS(ini, chaves::UsaBdContigencia));
    EXPECT_EQ(ini.ReadString("Inicial", "UsaBdContigencia", "?"), "S");  // completed
    EXPECT_FALSE(LeFlagS(ini, chaves::UsaLinha));
    EXPECT_EQ(LeChave(ini, chaves::TabelaPreco), "001");
    EXPECT_EQ(LeChave(ini, chaves::SerieECF), "NULL");
    EXPECT_FALSE(ini.ValueExists("ConfigGeral", "USALINHA"));  // not completed
    EXPECT_FALSE(LeFlagS(ini, chaves::AtualizaTodasAsTabelas));
    EXPECT_FALSE(ini.ValueExists("ConfigGeral", "AtualizaTodasAsTabelas"));
    EXPECT_FALSE(LeFlagS(ini, chaves::AtualizaTodasAsTabelasReplicacao));
    EXPECT_EQ(ini.ReadString("ConfigGeral", "AtualizaTodasAsTabelas", "?"), "N");
    GravaChave(ini, chaves::UsaBdContigencia, "N");
    EXPECT_FALSE(LeFlagS(ini, chaves::UsaBdContigencia));
}

}  // namespace

namespace {
// A Config.ini that cannot be read (a folder in its place) or completed (its folder is gone)
// still gives every setting its default, and says so once; the keys read later give theirs too.
TEST_F(ConfigIniTest, AFileThatCannotBeReadOrWrittenStillGivesTheDefaults) {
    struct Caso {
        const char* nome;
        fs::path arquivo;
        const char* motivo;
        int erro;
    };
    fs::create_directory(dir_ / "pasta");
    fs::create_directory(dir_ / "pasta" / "Config.ini");
    const Caso casos[] = {
        {"folder in its place", dir_ / "pasta" / "Config.ini", "Não foi possível ler o arquivo ", EISDIR},
        {"folder missing", dir_ / "sem-pasta" / "Config.ini", "Não foi possível gravar o arquivo ", ENOENT},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ini::IniFile ini(c.arquivo);
        ConfiguracaoInicial cfg;
        std::vector<std::string> log;
        LeConfiguracao(ini, cfg, [&log](const std::string& linha) { log.push_back(linha); });
        EXPECT_TRUE(cfg.DesabilitarTrigger);
        EXPECT_TRUE(cfg.UsarSenhaPadraoBD);
        EXPECT_TRUE(cfg.UsarOdbcPadrao);
        EXPECT_TRUE(cfg.IgnorarProdutosInativos);
        EXPECT_EQ(cfg.EmpresaTexto, "001");
        EXPECT_EQ(cfg.EmpresaDestino, "001");
        EXPECT_EQ(cfg.UsuarioPadrao, "REPLICA");
        EXPECT_EQ(cfg.Tabela_Preco, "001");
        EXPECT_EQ(rtl::DateToStr(cfg.DataExecucaoCmp), "11/12/2026");
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], "Config.ini: " + std::string(c.motivo) + c.arquivo.string() +
                              ": " + std::strerror(c.erro) +
                              "; usados os valores padrão");
        EXPECT_EQ(LeChave(ini, chaves::TabelaPreco), "001");
        EXPECT_TRUE(LeFlagS(ini, chaves::UsaBdContigencia));
        EXPECT_THROW(GravaChave(ini, chaves::UsaBdContigencia, "N"), ini::IniFileError);
    }
}
}  // namespace
