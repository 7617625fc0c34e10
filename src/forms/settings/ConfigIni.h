#pragma once
// The settings read from Config.ini when the main window is created, and the keys that other
// operations read when they need them.
//
// The keys read at creation are one table of data, walked in order by LeConfiguracao: a key that
// exists is read (with the row's read default) and converted; a missing key gets the row's
// written default in the file and the field is set as if that text had been read.
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ini/IniFile.h"
#include "platform/rtl/DateTime.h"

namespace talvex {

// What the reading at creation produced: the settings (by the names operations know them), the
// state it gives a few controls of the main window, and what the caller copies into the utility
// unit's globals and the window's company fields.
struct ConfiguracaoInicial {
    // [Inicial]
    std::string DataUltimoReprocesso;
    bool ExecucaoAutomatica = false;
    bool HabilitaAgendamento = false;
    bool ForcaConfiguracaoODBC = false;
    std::string forcaregracomercial;
    bool NaoUsarPrecoVendaAutomaticoFC = false;
    bool UsarSenhaPadraoBD = false;
    bool UsarOdbcPadrao = false;
    bool GeraVENDASsemECFNF = false;
    bool DesabilitarTrigger = false;
    bool HabilitaManutencao = false;
    bool HabilitarOpcoesAdicionar = false;
    bool MostraGerarDadosArquivo = false;
    std::string CstPadraoVen;
    std::string Registradora;
    std::string CaixaFinanceiro;
    std::string USAGravacaoTabPrecoTxt;
    std::string USALerTabPrecoTxt;
    std::string MostraReplicacaoEntrada;
    std::string HistoricoCaixa;
    std::string IgnoraMinimosTabelaPreco;
    std::string CstPadraoEnt;
    std::string CalculoPadrao;
    bool HabilitarOpcoesAltDescFisc = false;
    bool SomenteProposta = false;
    bool SomentePropostaSequenciaOrigem = false;
    bool IgnorarUsuarioAcesso = false;
    bool IgnorarSomenteAcesso = false;
    bool IgnorarProdutosInativos = false;
    bool IgnorarAtualizacaoCadGerais = false;
    bool forcacondicaopagamento = false;
    double PercentualMInimoPadrao = 0;
    rtl::TDateTime DataExecucaoCmp = 0;
    bool ReplicarVendaSEMVerCFNF = false;
    std::string TipoAgendamento;
    std::string TipoGeraracaoSWEDA;
    std::string HoraExecucao;
    std::string MinutoExecucao;
    // [ConfigGeral]
    std::string Tabela_Preco;
    std::string Almox;
    bool IgnorarEntradaESF = false;
    std::string SiglaProdutoREP;
    std::string UsaSiglaProdutoRep;
    int QtdSiglaProdutoRep = 0;
    bool IgnorarComissionado = false;
    std::string EmpresaDestino;  // company code written into destination rows
    std::string UsuarioPadrao;
    int idImpressoInformado = 0;
    bool AtualizarEstoqueCMP = false;
    bool ReplicaGradeParametro = false;
    bool AtualizarPEN = false;
    bool CopiarObservacaoPedido = false;
    bool CopiarInfoXMLDanfe = false;
    bool UtilizaRegraicms = false;
    bool UtilizaRegraicmsForProd = false;
    bool NaoAtualizarRegraIcmsProd = false;
    bool NaoAtualizacaoDescFiscal = false;
    bool DescricaoFiscalIgualDescricao = false;
    // [ConfigECF]
    std::string PastaBKP;

    // Controls of the main window as the reading leaves them.
    std::string EmpresaTexto;                     // text of XTEditEmpresa
    bool CheckBoxGerarArquivoMarcado = false;     // "Gerar em Arquivo?"
    bool CheckBoxGerarArquivoVisivel = false;
    bool BotaoLerPrecoVisivel = false;            // "Ler Preço Arquivo"
    bool GroupBoxMovEntVisivel = false;           // GroupBoxMovEntCad, "Mov Ent"
    bool CheckBoxAlterarDescFiscVisivel = false;  // "Alterar Des. Fisc (FC)?"
    bool TodasAsEmpresasMarcado = false;          // CheckBoxTodasasEmpresas, "Todas as empresas?"
    bool CheckBoxReplicarAlmVisivel = false;      // "Replicar Alm?"
    bool CheckBoxReplicarGradeVisivel = false;

    // For the utility unit's global of the same name.
    std::string SisUsuario;

    // Run right after SomentePropostaSequenciaOrigem is read: the main window shows its menu
    // items "Envia Prop. (F10)" and "ECF" and hides "MFD" there.
    std::function<void()> aposSomentePropostaSequenciaOrigem;
};

// How a key's text becomes its field.
enum class Conversor {
    Texto,           // kept as read
    FlagS,           // on when exactly "S"
    FlagSAG,         // on when exactly "SAG"
    RealAte99,       // decimal comma; not a number: the fall-back; 100 or more: 99
    DataOuOntem,     // "dd/mm/yyyy"; not a date: yesterday
    Inteiro,         // whole number; not one: the fall-back, said once in the run log
    Inteiro0a255,    // whole number kept between 0 and 255; not one: the fall-back
    CodigoEmpresa,   // 1 to 3 digits, zero-padded; anything else leaves the field empty and
                     // makes the whole reading invalid
    Nenhum,          // read and completed, sets nothing
};

// A default text; "yesterday" is computed when it is used.
struct PadraoConfig {
    std::string_view texto;
    bool ontem = false;
    std::string Texto() const;  // yesterday as "dd/mm/yyyy" when ontem
};
inline constexpr PadraoConfig Ontem{"", true};

using AlvoConfig = std::variant<std::monostate, std::string ConfiguracaoInicial::*,
                                bool ConfiguracaoInicial::*, double ConfiguracaoInicial::*,
                                int ConfiguracaoInicial::*>;

struct ChaveConfig {
    std::string_view secao;
    std::string_view chave;
    PadraoConfig escrito;       // written when the key is missing
    PadraoConfig padraoLeitura; // default of the read
    Conversor conversor;
    PadraoConfig recuo;         // value used when the text does not convert
    AlvoConfig alvo;
    bool completa = true;       // false: a missing key is not written
    void (*efeito)(ConfiguracaoInicial&) = nullptr;  // runs after the field is set
};

// The keys read at creation, in reading order.
std::span<const ChaveConfig> ChavesLidasNaCriacao();

using RunLog = std::function<void(const std::string&)>;

// A value that has no fall-back because a wrong one would reach other companies' rows, or, in
// automatic mode, a schedule hour or minute that is none (the run would never come): the program
// must not connect with it. One text per such key, naming the file and the key.
class ConfiguracaoInvalida : public std::runtime_error {
public:
    explicit ConfiguracaoInvalida(std::vector<std::string> erros);
    const std::vector<std::string>& Erros() const { return erros_; }

private:
    std::vector<std::string> erros_;
};

// Reads every key of the table into cfg, completing the file. A value that does not convert
// falls back as its row says; an invalid idImpresso is reported once through runLog. An invalid
// company code, or in automatic mode a type "1" or "H" schedule whose HoraExecucaoAutomatica is no
// whole number from 0 to 24 (or a type "1" MinutoExecucaoAutomatica none from 0 to 59), does not stop
// the reading: once every key is read, ConfiguracaoInvalida.
void LeConfiguracao(ini::IniFile& ini, ConfiguracaoInicial& cfg, const RunLog& runLog = {});

// Keys that operations read when they use them (not at creation).
struct ChaveDeUso {
    std::string_view secao;
    std::string_view chave;
    std::string_view padrao;  // default of the read
    bool completa;            // a missing key is written with the default
    std::string_view uso;
};

namespace chaves {
inline constexpr ChaveDeUso TabelaPreco{"ConfigGeral", "TabelaPreco", "001", false, "tabela de preço, lida de novo na exibição e na replicação de preços"};
inline constexpr ChaveDeUso UsaLinha{"ConfigGeral", "USALINHA", "N", false, "colunas de linha e dimensão de produto em uso"};
inline constexpr ChaveDeUso UsaBdContigencia{"Inicial", "UsaBdContigencia", "S", true, "usar o banco de contingência, a cada conexão"};
inline constexpr ChaveDeUso AtualizaTodasAsTabelas{"ConfigGeral", "AtualizaTodasAsTabelas", "N", false, "copiar todas as tabelas de preço (diálogo de opções)"};
inline constexpr ChaveDeUso AtualizaTodasAsTabelasReplicacao{"ConfigGeral", "AtualizaTodasAsTabelas", "N", true, "copiar todas as tabelas de preço (replicação de preços)"};
inline constexpr ChaveDeUso DataExecucaoCmp{"Inicial", "DataExecucaoCmp", "", false, "data da última cópia de estoque por almoxarifado"};
inline constexpr ChaveDeUso DataUltimaVendaCancelada{"ConfigGeral", "DataUltimaVendaCancelada", "", false, "início da cópia de vendas canceladas"};
inline constexpr ChaveDeUso UltimoPedidoNota{"ConfigGeral", "UltimoPedidoNota", "0000001", false, "início da cópia de pedidos com nota"};
inline constexpr ChaveDeUso DtHoraUltimaBaixaCheque{"ConfigGeral", "DtHoraUltimaBaixaCheque", "", false, "início da cópia de cheques pré-datados"};
inline constexpr ChaveDeUso DataUltimaEntradaCancelada{"ConfigGeral", "DataUltimaEntradaCancelada", "", false, "início da cópia de entradas canceladas"};
inline constexpr ChaveDeUso DtHoraUltimaBaixa{"ConfigGeral", "DtHoraUltimaBaixa", "", false, "início da cópia de baixas de contas a receber"};
inline constexpr ChaveDeUso DtHoraUltimaEntrada{"ConfigGeral", "DtHoraUltimaEntrada", "", false, "início da cópia de entradas de estoque (gravada por ela)"};
inline constexpr ChaveDeUso ComissionadoVirtual{"Inicial", "ComissionadoVirtual", "001", false, "comissionado dos pedidos virtuais (um dos leitores usa \"0001\")"};
inline constexpr ChaveDeUso CondicaoPagamentoVirtual{"Inicial", "CondicaoPagamentoVirtual", "001", false, "condição de pagamento dos pedidos virtuais"};
inline constexpr ChaveDeUso SerieECF{"ConfigECF", "SerieECF", "NULL", false, "série da impressora fiscal"};
inline constexpr ChaveDeUso MarcaECF{"ConfigECF", "MarcaECF", "1", false, "marca da impressora fiscal"};
inline constexpr ChaveDeUso PortaECF{"ConfigECF", "PortaECF", "COM1", false, "porta da impressora fiscal"};
inline constexpr ChaveDeUso LocalECF{"ConfigECF", "LocalECF", "C:\\", false, "pasta da impressora fiscal"};
inline constexpr ChaveDeUso VisualizaCupom{"ConfigGeral", "VisualizaCupom", "S", false, "mostrar o cupom fiscal antes de gravá-lo"};
}  // namespace chaves

std::span<const ChaveDeUso> ChavesLidasNoUso();

// Reads the key with its default; completes the file first when the row says so. A file that
// cannot be read or completed gives the default.
std::string LeChave(ini::IniFile& ini, const ChaveDeUso& chave);
// LeChave(...) == "S".
bool LeFlagS(ini::IniFile& ini, const ChaveDeUso& chave);
void GravaChave(ini::IniFile& ini, const ChaveDeUso& chave, std::string_view valor);

}  // namespace talvex
