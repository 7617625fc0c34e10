#include "forms/settings/ConfigIni.h"

#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "forms/settings/Validacao.h"
#include "platform/rtl/FloatText.h"

namespace talvex {
namespace {

using C = ConfiguracaoInicial;

constexpr PadraoConfig P(std::string_view texto) { return PadraoConfig{texto, false}; }

ChaveConfig LinhaTexto(std::string_view secao, std::string_view chave, std::string_view escrito,
                       std::string C::*alvo, void (*efeito)(C&) = nullptr) {
    return {secao, chave, P(escrito), P(escrito), Conversor::Texto, P(""), alvo, true, efeito};
}
ChaveConfig LinhaFlagS(std::string_view secao, std::string_view chave, std::string_view escrito,
                       bool C::*alvo, void (*efeito)(C&) = nullptr) {
    return {secao, chave, P(escrito), P(escrito), Conversor::FlagS, P(""), alvo, true, efeito};
}
ChaveConfig LinhaEmpresa(std::string_view chave, std::string C::*alvo) {
    return {"ConfigGeral", chave, P("001"), P("001"), Conversor::CodigoEmpresa, P(""), alvo, true, nullptr};
}
ChaveConfig LinhaFlagSAG(std::string_view secao, std::string_view chave, bool C::*alvo) {
    return {secao, chave, P("NAG"), P("NAG"), Conversor::FlagSAG, P(""), alvo, true, nullptr};
}

const ChaveConfig kChavesLidasNaCriacao[] = {
    LinhaTexto("Inicial", "DataUltimoReprocesso", "", &C::DataUltimoReprocesso),
    LinhaFlagS("Inicial", "ExecucaoAutomatica", "N", &C::ExecucaoAutomatica),
    LinhaFlagSAG("Inicial", "HblAgn", &C::HabilitaAgendamento),
    LinhaFlagS("Inicial", "ForcaConfigODBC", "N", &C::ForcaConfiguracaoODBC),
    LinhaTexto("Inicial", "forcaregracomercial", "N", &C::forcaregracomercial),
    LinhaFlagS("Inicial", "NaoUsarPrecoVendaAutomaticoFC", "N", &C::NaoUsarPrecoVendaAutomaticoFC),
    LinhaFlagS("Inicial", "UsarSenhaPadraoBD", "S", &C::UsarSenhaPadraoBD),
    LinhaFlagS("Inicial", "UsarOdbcPadrao", "S", &C::UsarOdbcPadrao),
    LinhaFlagS("Inicial", "GeraVENDASsemECFNF", "N", &C::GeraVENDASsemECFNF),
    LinhaFlagS("Inicial", "DesabilitarTrigger", "S", &C::DesabilitarTrigger),
    LinhaFlagSAG("Inicial", "HblMnt", &C::HabilitaManutencao),
    LinhaFlagS("Inicial", "HabilitarOpcoesAdicionar", "N", &C::HabilitarOpcoesAdicionar),
    LinhaFlagS("Inicial", "MostraGerarDadosArquivo", "N", &C::MostraGerarDadosArquivo),
    LinhaTexto("Inicial", "CstPadraoVen", "000", &C::CstPadraoVen),
    LinhaTexto("Inicial", "Registradora", "", &C::Registradora),
    LinhaTexto("Inicial", "CaixaFinanceiro", "", &C::CaixaFinanceiro),
    LinhaTexto("Inicial", "USAGravacaoTabPrecoTxt", "N", &C::USAGravacaoTabPrecoTxt,
          [](C& c) {
              const bool usa = c.USAGravacaoTabPrecoTxt == "S";
              c.CheckBoxGerarArquivoMarcado = usa;
              c.CheckBoxGerarArquivoVisivel = usa;
              c.BotaoLerPrecoVisivel = usa;
          }),
    LinhaTexto("Inicial", "USALerTabPrecoTxt", "N", &C::USALerTabPrecoTxt),
    LinhaTexto("Inicial", "MostraReplicacaoEntrada", "S", &C::MostraReplicacaoEntrada,
          [](C& c) { c.GroupBoxMovEntVisivel = c.MostraReplicacaoEntrada == "S"; }),
    LinhaTexto("Inicial", "HistoricoCaixa", "", &C::HistoricoCaixa),
    LinhaTexto("Inicial", "UsuarioPadrao", "", &C::SisUsuario),
    LinhaTexto("Inicial", "IgnoraMinimosTabelaPreco", "N", &C::IgnoraMinimosTabelaPreco),
    LinhaTexto("Inicial", "CstPadraoEnt", "000", &C::CstPadraoEnt),
    LinhaTexto("Inicial", "CalculoPadrao", "", &C::CalculoPadrao),
    LinhaFlagS("Inicial", "HabilitarOpcoesAltDescFisc", "N", &C::HabilitarOpcoesAltDescFisc,
          [](C& c) { c.CheckBoxAlterarDescFiscVisivel = c.HabilitarOpcoesAltDescFisc; }),
    LinhaFlagS("Inicial", "SomenteProposta", "N", &C::SomenteProposta),
    LinhaFlagS("Inicial", "SomentePropostaSequenciaOrigem", "N", &C::SomentePropostaSequenciaOrigem,
          [](C& c) {
              if (c.aposSomentePropostaSequenciaOrigem) c.aposSomentePropostaSequenciaOrigem();
          }),
    LinhaFlagS("Inicial", "IgnorarUsuarioAcesso", "N", &C::IgnorarUsuarioAcesso),
    LinhaFlagS("Inicial", "IgnorarSomenteAcesso", "N", &C::IgnorarSomenteAcesso),
    LinhaFlagS("Inicial", "IgnorarProdutosInativos", "S", &C::IgnorarProdutosInativos),
    LinhaFlagS("Inicial", "IgnorarAtualizacaoCadGerais", "N", &C::IgnorarAtualizacaoCadGerais),
    LinhaFlagS("Inicial", "forcacondicaopagamento", "N", &C::forcacondicaopagamento),
    {"Inicial", "PercMinimoPadrao", P("0"), P("0"), Conversor::RealAte99, P("0"),
     &C::PercentualMInimoPadrao},
    // Scheduling must be allowed for the automatic mode; the rule waits for this key because
    // here is where the reading has both.
    {"Inicial", "DataExecucaoCmp", Ontem, Ontem, Conversor::DataOuOntem, Ontem, &C::DataExecucaoCmp,
     true, [](C& c) {
         if (!c.HabilitaAgendamento) c.ExecucaoAutomatica = false;
     }},
    LinhaFlagS("Inicial", "ReplicarSemVerCFNF", "N", &C::ReplicarVendaSEMVerCFNF),
    LinhaTexto("Inicial", "TipoAgendamento", "1", &C::TipoAgendamento),
    LinhaTexto("Inicial", "TipoGeraracaoSWEDA", "0", &C::TipoGeraracaoSWEDA),
    LinhaTexto("Inicial", "HoraExecucaoAutomatica", "00", &C::HoraExecucao),
    LinhaTexto("Inicial", "MinutoExecucaoAutomatica", "00", &C::MinutoExecucao),
    LinhaFlagS("Inicial", "TodasAsEmpresasExecucao", "N", &C::TodasAsEmpresasMarcado),
    LinhaTexto("ConfigGeral", "TabelaPreco", "001", &C::Tabela_Preco),
    LinhaTexto("ConfigGeral", "Almoxarifado", "001", &C::Almox),
    LinhaFlagS("ConfigGeral", "IgnorarEntESF", "N", &C::IgnorarEntradaESF),
    LinhaTexto("ConfigGeral", "SiglaProdutoREP", "", &C::SiglaProdutoREP),
    LinhaTexto("ConfigGeral", "UsaSiglaProdutoRep", "N", &C::UsaSiglaProdutoRep),
    {"ConfigGeral", "QtdSiglaProdutoRep", P("0"), P("0"), Conversor::Inteiro0a255, P("0"),
     &C::QtdSiglaProdutoRep},
    LinhaFlagS("ConfigGeral", "IgnorarComissionado", "N", &C::IgnorarComissionado),
    LinhaEmpresa("Empresa", &C::EmpresaTexto),
    LinhaEmpresa("EmpresaDestino", &C::EmpresaDestino),
    LinhaTexto("ConfigGeral", "UsuarioPadrao", "REPLICA", &C::UsuarioPadrao),
    {"ConfigECF", "PastaBKP", P(""), P(""), Conversor::Texto, P(""), &C::PastaBKP, false},
    {"ConfigGeral", "idImpresso", P("0"), P("0"), Conversor::Inteiro, P("0"),
     &C::idImpressoInformado},
    {"ConfigGeral", "ReplicaAlm", P("N"), P("S"), Conversor::FlagS, P(""),
     &C::CheckBoxReplicarAlmVisivel},
    LinhaFlagS("ConfigGeral", "AtualizarEstoqueCMP", "N", &C::AtualizarEstoqueCMP),
    // Read and completed, but the grid copy stays off whatever it holds.
    {"ConfigGeral", "ReplicaGrade", P("S"), P("N"), Conversor::Nenhum, P(""), std::monostate{},
     true, [](C& c) {
         c.ReplicaGradeParametro = false;
         c.CheckBoxReplicarGradeVisivel = false;
     }},
    LinhaFlagS("ConfigGeral", "AtualizarPEN", "N", &C::AtualizarPEN),
    LinhaFlagS("ConfigGeral", "CopiarObservacaoPedido", "S", &C::CopiarObservacaoPedido),
    LinhaFlagS("ConfigGeral", "CopiarInfoXMLDanfe", "S", &C::CopiarInfoXMLDanfe),
    LinhaFlagS("ConfigGeral", "ReplicaRegraICMS", "N", &C::UtilizaRegraicms),
    LinhaFlagS("ConfigGeral", "ReplicaRegraICMSForProd", "S", &C::UtilizaRegraicmsForProd),
    LinhaFlagS("ConfigGeral", "NaoAtualizarRegraIcmsProd", "N", &C::NaoAtualizarRegraIcmsProd),
    LinhaFlagS("ConfigGeral", "NaoAtualizacaoDescFiscal", "N", &C::NaoAtualizacaoDescFiscal),
    LinhaFlagS("ConfigGeral", "DescricaoFiscalIgualDescricao", "N", &C::DescricaoFiscalIgualDescricao),
};

constexpr ChaveDeUso kChavesLidasNoUso[] = {
    chaves::TabelaPreco,          chaves::UsaLinha,
    chaves::UsaBdContigencia,     chaves::AtualizaTodasAsTabelas,
    chaves::AtualizaTodasAsTabelasReplicacao,
    chaves::DataExecucaoCmp,      chaves::DataUltimaVendaCancelada,
    chaves::UltimoPedidoNota,     chaves::DtHoraUltimaBaixaCheque,
    chaves::DataUltimaEntradaCancelada,
    chaves::DtHoraUltimaBaixa,    chaves::DtHoraUltimaEntrada,
    chaves::ComissionadoVirtual,  chaves::CondicaoPagamentoVirtual,
    chaves::SerieECF,             chaves::MarcaECF,
    chaves::PortaECF,             chaves::LocalECF,
    chaves::VisualizaCupom,
};

template <class T>
T& Campo(C& cfg, const ChaveConfig& linha) {
    auto* alvo = std::get_if<T C::*>(&linha.alvo);
    if (!alvo) throw std::logic_error("campo de tipo errado para a chave " + std::string(linha.chave));
    return cfg.**alvo;
}

// Returns the error of a value that must not be used, or nothing.
std::optional<std::string> Converte(const ChaveConfig& linha, const std::string& texto, C& cfg,
                                    const RunLog& runLog, const std::string& arquivo) {
    switch (linha.conversor) {
        case Conversor::Texto:
            Campo<std::string>(cfg, linha) = texto;
            break;
        case Conversor::FlagS:
            Campo<bool>(cfg, linha) = texto == "S";
            break;
        case Conversor::FlagSAG:
            Campo<bool>(cfg, linha) = texto == "SAG";
            break;
        case Conversor::RealAte99: {
            double v = rtl::TryStrToFloat(texto).value_or(rtl::StrToFloat(linha.recuo.Texto()));
            Campo<double>(cfg, linha) = v >= 100 ? 99 : v;
            break;
        }
        case Conversor::DataOuOntem:
            Campo<double>(cfg, linha) =
                rtl::TryStrToDate(texto).value_or(rtl::StrToDate(linha.recuo.Texto()));
            break;
        case Conversor::Inteiro: {
            const auto v = rtl::TryStrToInt(texto);
            if (v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max()) {
                Campo<int>(cfg, linha) = static_cast<int>(*v);
            } else {
                const std::string recuo = linha.recuo.Texto();
                Campo<int>(cfg, linha) = static_cast<int>(rtl::StrToInt(recuo));
                if (runLog)
                    runLog("Valor inválido em Config.ini [" + std::string(linha.secao) + "] " +
                           std::string(linha.chave) + "=" + texto + ": usado " + recuo);
            }
            break;
        }
        case Conversor::Inteiro0a255: {
            const auto v = rtl::TryStrToInt(texto);
            const long long n = v ? *v : rtl::StrToInt(linha.recuo.Texto());
            Campo<int>(cfg, linha) = static_cast<int>(n < 0 ? 0 : n > 255 ? 255 : n);
            break;
        }
        case Conversor::CodigoEmpresa: {
            const auto codigo = CodigoEmpresa(texto);
            Campo<std::string>(cfg, linha) = codigo.value_or("");
            if (!codigo)
                return arquivo + ": [" + std::string(linha.secao) + "] " + std::string(linha.chave) +
                       " inválida: \"" + texto + "\" (use de 1 a 3 dígitos)";
            break;
        }
        case Conversor::Nenhum:
            break;
    }
    return std::nullopt;
}

std::string Juntas(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const std::string& l : linhas) texto += (texto.empty() ? "" : "\n") + l;
    return texto;
}

// In automatic mode a schedule that names no hour or minute would never run, and a run waiting for
// it (--once) would wait for ever: refused at start, naming the key.
std::vector<std::string> ErrosAgendamento(const C& cfg, const std::string& arquivo) {
    std::vector<std::string> erros;
    if (!cfg.ExecucaoAutomatica) return erros;
    const auto confere = [&](std::string_view chave, const std::string& valor, int maximo, const char* oQue) {
        const auto v = rtl::TryStrToInt(valor);
        if (!v || *v < 0 || *v > maximo)
            erros.push_back(arquivo + ": [Inicial] " + std::string(chave) + " inválida: \"" + valor + "\" (use " + oQue +
                            " de 0 a " + std::to_string(maximo) + ")");
    };
    if (cfg.TipoAgendamento == "1" || cfg.TipoAgendamento == "H")
        confere("HoraExecucaoAutomatica", cfg.HoraExecucao, 24, "uma hora");
    if (cfg.TipoAgendamento == "1") confere("MinutoExecucaoAutomatica", cfg.MinutoExecucao, 59, "um minuto");
    return erros;
}

}  // namespace

ConfiguracaoInvalida::ConfiguracaoInvalida(std::vector<std::string> erros)
    : std::runtime_error(Juntas(erros)), erros_(std::move(erros)) {}

std::string PadraoConfig::Texto() const {
    return ontem ? rtl::DateToStr(rtl::Date() - 1) : std::string(texto);
}

std::span<const ChaveConfig> ChavesLidasNaCriacao() { return kChavesLidasNaCriacao; }
std::span<const ChaveDeUso> ChavesLidasNoUso() { return kChavesLidasNoUso; }

void LeConfiguracao(ini::IniFile& ini, ConfiguracaoInicial& cfg, const RunLog& runLog) {
    // A file that cannot be read or completed must not leave the later settings at values the
    // file never held (triggers left on during copies): every key still gets its default, and the
    // failure is told once.
    bool falhaAvisada = false;
    const std::string arquivo = ini.FileName().filename().string();
    std::vector<std::string> erros;
    for (const ChaveConfig& linha : kChavesLidasNaCriacao) {
        std::string texto;
        try {
            if (!linha.completa || ini.ValueExists(linha.secao, linha.chave)) {
                texto = ini.ReadString(linha.secao, linha.chave, linha.padraoLeitura.Texto());
            } else {
                texto = linha.escrito.Texto();
                ini.WriteString(linha.secao, linha.chave, texto);
            }
        } catch (const ini::IniFileError& e) {
            texto = linha.completa ? linha.escrito.Texto() : linha.padraoLeitura.Texto();
            if (!falhaAvisada && runLog) runLog(std::string("Config.ini: ") + e.what() + "; usados os valores padrão");
            falhaAvisada = true;
        }
        if (auto erro = Converte(linha, texto, cfg, runLog, arquivo)) erros.push_back(std::move(*erro));
        if (linha.efeito) linha.efeito(cfg);
    }
    for (std::string& erro : ErrosAgendamento(cfg, arquivo)) erros.push_back(std::move(erro));
    if (!erros.empty()) throw ConfiguracaoInvalida(std::move(erros));
}

std::string LeChave(ini::IniFile& ini, const ChaveDeUso& chave) {
    try {
        if (chave.completa && !ini.ValueExists(chave.secao, chave.chave)) {
            ini.WriteString(chave.secao, chave.chave, chave.padrao);
            return std::string(chave.padrao);
        }
        return ini.ReadString(chave.secao, chave.chave, chave.padrao);
    } catch (const ini::IniFileError&) {
        // As at creation: a file that cannot be read or completed gives the default.
        return std::string(chave.padrao);
    }
}

bool LeFlagS(ini::IniFile& ini, const ChaveDeUso& chave) { return LeChave(ini, chave) == "S"; }

void GravaChave(ini::IniFile& ini, const ChaveDeUso& chave, std::string_view valor) {
    ini.WriteString(chave.secao, chave.chave, valor);
}

}  // namespace talvex
