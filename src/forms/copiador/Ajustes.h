#pragma once
// The settings of one copy run, taken once when it starts: the company codes, the database user,
// the settings of Config.ini, the schema flags of the connected databases and the operator's
// choices on the window (its ticks, dates and edits). A copier reads nothing else: no window
// control, no process global. Read-only once made.
#include <chrono>
#include <optional>
#include <string>

#include "platform/db/Value.h"

namespace talvex::copiador {

using Dia = std::optional<std::chrono::year_month_day>;  // a date edit; empty: none

// The day of a date edit as a parameter value.
inline db::Date DataDe(std::chrono::year_month_day d) {
    return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
            static_cast<int>(static_cast<unsigned>(d.day()))};
}

struct AjustesCopia {
    // ---- the run
    std::string SisCodEmpresa;         // source company (three digits): selects the rows
    std::string SisCodEmpresaDestino;  // the destination company: written into every EMPRESA
    std::string EmpresaOrigem;         // the text of XTEditEmpresa (the write-off copy's company)
    bool DesabilitarTrigger = true;    // triggers off while rows are written
    std::string SisUsuarioBD;          // the database user the trigger switch names (an identifier)
    std::string DirSql;                // the folder Sqls
    bool Automatico = false;           // on the schedule: no box waits for an operator

    // ---- schema of the connected databases
    bool TabelaPrecoNova = true;     // amounts in price values rows, items point at them
    bool ExisteRegiao = false;       // TBGERCIDADEREGIAO exists
    bool ExisteCodigoCalc = false;   // CODIGO_CALC in the customer company row and the supplier link
    std::string ScriptBd;            // official script version, six digits
    bool ExisteFormOrigem = true;        // the order's and items' origin columns
    bool ExisteLayoutCodigo = false;     // ID_LAYOUTCODIGO in the products (an item's AliqMedTrib)
    bool ExisteUltimaConsNFEOF = false;  // ULTIMA_CONSULTA in the official NF-e records
    bool EXISTEUltimaConsNFEFC = false;  // ... and in the contingency ones
    bool ExisteTabelaDocFiscal = false;  // TBVENPEDIDO_DOC_FISCAL in the official database

    // ---- Config.ini
    bool CopiarObservacaoPedido = true;
    bool CopiarInfoXMLDanfe = true;     // the NF-e and NFC-e XML texts of an order
    std::string CstPadraoVen = "000";   // tax situation of an order item that has none
    int idImpressoInformado = 0;        // [ConfigGeral] idImpresso: the printed form of an order's new number
    bool UtilizaRegraicms = false;
    bool NaoAtualizarRegraIcmsProd = false;
    bool UtilizaRegraicmsForProd = true;
    bool DescricaoFiscalIgualDescricao = false;
    bool NaoAtualizacaoDescFiscal = false;
    bool UsaLInha = false;
    bool AtualizarEstoqueCMP = false;
    bool AtualizarPEN = false;
    bool IgnorarProdutosInativos = true;
    bool IgnorarEntradaESF = false;
    bool IgnorarUsuarioAcesso = false;
    bool IgnorarSomenteAcesso = false;
    bool IgnorarAtualizacaoCadGerais = false;
    bool IgnorarComissionado = false;
    bool forcacondicaopagamento = false;
    std::string forcaregracomercial = "N";
    bool NaoUsarPrecoVendaAutomaticoFC = false;
    std::string UsuarioPadrao = "REPLICA";  // colours and price rows written; the manual write-off's user
    std::string CalculoPadrao;              // CODIGO_CALC of a new supplier link whose source has none
    std::string CstPadraoEnt = "000";       // tax situation of an entry item that has none
    std::string TabelaPreco = "001";        // the price table of a run that is not by hand
    std::string AtualizaTodasAsTabelas = "N";
    std::string IgnoraMinimosTabelaPreco = "N";
    double PercentualMInimoPadrao = 0;
    std::string UsaSiglaProdutoRep = "N";   // the description-prefix filter: "N", "1" or "2"
    std::string SiglaProdutoREP;
    int QtdSiglaProdutoRep = 0;
    std::string Registradora;
    std::string CaixaFinanceiro;            // empty: write-offs book no cash entry
    std::string HistoricoCaixa;
    std::string SisUsuario;                 // the register movement's user ("MASTER" when empty)
    std::string DtHoraUltimaBaixa;          // [ConfigGeral] DtHoraUltimaBaixa when the run started
    std::string DtHoraUltimaBaixaCheque;    // [ConfigGeral] DtHoraUltimaBaixaCheque when the run started
    std::string Almox = "001";              // [ConfigGeral] Almoxarifado: the stock place sales give back to

    // ---- the window's state: the order and proposal sending dialog is open (an order copied lands
    // as an open proposal without receivables)
    bool enviandopropostas = false;

    // ---- the operator's choices: tab "Cadastros"
    bool RepGerais = false;           // "Replicar Cadastros Gerais?"
    bool InfoContabil = false;        // "Replica Infomação Contabil?"
    bool NBMNCM = false;              // "Replicar NBM NCM?"
    bool AtualizaNCM = false;         // "Atualizar NBM NCM?"
    bool AtualizaCadGerais = false;   // "Atualiza Cadastros Gerais?"
    bool CliAtualizar = false;        // customers "Atualizar Registros?"
    bool RepCliente = false;          // "Replicar Cliente novos?"
    bool RepRegraCli = false;         // "Replicar regra do cliente?"
    Dia DataVerCli;                   // customers "Verificar apartir do dia:"
    bool ProdAtualizar = false;       // products "Atualizar Registros?"
    bool RepProduto = false;          // "Replicar Produtos Novos?"
    bool AtualizaDadosCusto = false;  // "Atualiza Dados de Custo?"
    bool DadosCustoCTB = false;       // "Atualiza Dados de Custo CTB?"
    bool ReplicarAlm = false;         // "Replicar Alm?"
    bool ReplicarGrade = false;       // "Replicar Grade?"
    Dia DataVerProd;                  // products "Verificar apartir dia:"
    bool RepPrecos = false;           // "Replicar Preços?"
    bool AtualizarPrecos = false;     // prices "Atualizar Registros?"
    bool GerarArquivo = false;        // "Gerar em Arquivo?"
    Dia DataVerPreco;                 // prices "Verificar apartir do dia:"
    bool ReplicaForProd = false;      // "Replicar Fornecedores dos produtos?"
    bool AtualizaForProd = false;     // "Atualizar Fornecedores dos produtos?"
    bool RepMovEnt = false;           // "Mov Ent" "Replicar?"
    std::string DtInicioEnt, DtFinalEnt;  // its period, "dd/mm/yyyy"
    // ---- the other tabs
    std::string Inicio, Fim;          // the movement period (EditInicio, EditFim), "dd/mm/yyyy"
    // The steps ticked on the tab "Movimentação:".
    bool EntradasNF = false;          // "Mov. Ent. N.F."
    bool EntradasNFCanc = false;      // "Mov. Ent. N.F. canceladas"
    bool Vendas = false;              // "Mov. Ven. N.F."
    bool VendasCanc = false;          // "Mov. Ven. Canceladas"
    bool Cupom = false;               // "Mov. Ven. C.F."
    bool Baixas = false;              // "Mov. Baixa Doc."
    bool MovRegistradora = false;     // "Mov. Reg."
    bool MovCaixa = false;            // "Mov. Caixa"
    bool MovRec = false;              // "Mov. Rec"
    bool DocFiscal = false;           // "Info Doc.F."
    bool DadosPAF = false;            // "Dados Red.Z"
    bool MovNfeSAI = false;           // "Mov NFe Sai."
    bool VinculaReducao = false;      // "Vincula Red.Z"
    bool EstMensal = false;           // "Est. Mensal"
    std::string Tabela;               // the price table of "Preço manual" (Edittab)
    std::string DtInicioBaixa, DtFinalBaixa;  // "Baixa Manual"
    bool BaixaValor = false;          // "Baixa pelo valor?"
    std::string DtInicioBaixaPagar, DtFinalBaixaPagar;  // "Baixa Manual Pagar"

    // ---- the period copies of sales and the fiscal books
    std::string DirLogs;                   // the folder Logs: where a copy saves its own error file
    bool GeraVENDASsemECFNF = false;       // the sales with an invoice: those without one too
    bool ReplicarVendaSEMVerCFNF = false;  // the coupon sales: those without a coupon too
    std::string DtInicioFiscal, DtFinalFiscal;  // tab "Mov. Fis.", "dd/mm/yyyy"
    bool ESFMovEnt = true;         // "Mov. Ent"
    bool ESFMovSaida = true;       // "Mov. Sai."
    bool ESFMovTranspEnt = true;   // "Mov. Transp. Ent"
    bool ESFTranspSAI = true;      // "Mov.  Transp. Sai."
    bool ESFMovFatEnt = true;      // "Mov. Fat. Ent."
    bool ESFMovFatSai = true;      // "Mov.  Fat. Sai."
};

}  // namespace talvex::copiador
