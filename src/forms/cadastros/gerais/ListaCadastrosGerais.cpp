/*
 * Builds, once, the ordered list of steps of the general registers copy that PassosCadastrosGerais
 * hands out. Each step names a pass (every SemEmpresa step is listed before the first PorEmpresa
 * one), a caption, and an optional gate that turns one AjustesCopia setting into yes or no. It
 * also carries the Copia descriptions for the insert-only copy, and may add a column update, an
 * action of its own, a trigger choice or a refresh. The column lists and subquery filters above
 * monta feed those fields, and building the list runs no query.
 */
#include "forms/cadastros/gerais/ListaCadastrosGerais.h"

#include "forms/cadastros/SituacaoTributaria.h"

namespace talvex::replication {

namespace {

using Colunas = std::vector<std::string>;
using C = const copiador::AjustesCopia&;

// Comma-joins the names in order: {"A","B"} gives "A,B", and an empty list gives "".
std::string junta(const Colunas& c) {
    std::string s;
    for (const auto& n : c) s += (s.empty() ? "" : ",") + n;
    return s;
}

// Columns the TBGERSENHA update overwrites. NOME is absent because it is the column that update
// matches rows on.
const Colunas kUsuarios{"NIVEL", "NOMECOMPLETO", "MODULO_EXCLUSIVO", "EMPRESA_PADRAO", "PERMITEMINIMIZAR",
                        "MODULO_EXCLUSIVO_PDV", "PERMITEEXPORTARRELATORIO", "GRUPO", "SUPERVISOR_TEF_DEDICADO",
                        "FICAR_ONLINE_CI", "EMAIL", "EMAIL_VALIDACAO", "EMAIL_VALIDADO", "DATA_NASCIMENTO",
                        "TELEFONE", "SENHA_PERGUNTA", "SENHA_RESPOSTA", "ACESSO_REPLICADOR", "STATUS",
                        "CANCELAIMPRESSAOPERSONALIZADA", "RECEBENOTIFANIVER", "PERMITE_VISUALIZAR_ACESSOS",
                        "VERAGENDACOMPOUTRUSUARIOS", "EDITACOMPROMISSOVENCIDO", "CPF_CNPJ", "SENHA",
                        "PERMITEMAXIMIZAR", "USARCTRLCCTRLVMODULO", "REDEFINIU_SENHA", "VERINFORESUMOMOVMODULOS"};

// Used only by the NBM NCM update, which is gated by AtualizaNCM, independently of the NBMNCM gate
// on the copy.
const Colunas kNbmNcm{"COD_NBM", "DESCRICAO_NBM", "DESCRICAO_NCM", "COD_NCM", "ALIQNAC", "ALIQIMP",
                      "CODIGO_ATIVIDADE_CRB", "CARGATRIBUTARIA", "ALIQEST", "ALIQMUN", "DATAINIVIGALIQMEDIA",
                      "DATAFIMVIGALIQMEDIA"};

// The update list for TBESTCONDICAOPAGTO (39 columns). condicaoCopia derives the copy's column
// list from it, so a name added here reaches both unless it is filtered out there.
const Colunas kCondicaoAtualiza{
    "DESCRICAO", "QTD_PARCELAS", "VLR_MINIMO_FAT", "CLIENTE_FAT", "COEFICIENTE", "CONTA_CTB_D", "CONTA_CTB_C",
    "HISTORICO_CTB", "CH_PREDATADO", "USUARIO", "CREDIARIO", "PRE_FIXADO", "IOC", "FINANCIADORA",
    "EMITE_CONTRATO", "VARIACAO_DIAS", "TIPO_JUROS", "STATUS", "COEFICIENTE_MINIMO", "ID_TAB_JUROS",
    "MODALIDADE_CARTAO", "EXCLUSIVO_CLIENTE_FIDELIDADE", "GERA_TAXA_COBRANCA", "PERMITE_ALTERAR_DTENTRADA",
    "LOGO_CONDICAO", "EMITE_COMPROVANTE_CONVENIO", "EMITE_BOLETO", "CARTAO", "FORCAR_DTVENC_DTEMISSAO",
    "PRAZOMEDIO", "IDCARTAOBANDEIRA", "TIPOPAGAMENTO_NFCE", "VARIACAO_RATEIO", "TAXAOPERADORA",
    "TIPOCARTAOOPERADORA", "MEUCREDIARIO_PERCMINENTRADA", "COMPOE_ANALISE_RISCO", "SIGLACONDICAO",
    "USAREQANALISECREDCOND"};

// The copy leaves CLIENTE_FAT and FINANCIADORA to the contingency defaults; the update writes them.
Colunas condicaoCopia() {
    // Adds the two key columns and drops two by exact spelling, so 39 names in give 39 out: 2
    // added plus 37 kept. The dropped columns are still written later by the update step when
    // forcacondicaopagamento is set.
    Colunas c{"EMPRESA", "CODIGO"};
    for (const auto& n : kCondicaoAtualiza)
        if (n != "CLIENTE_FAT" && n != "FINANCIADORA") c.push_back(n);
    return c;
}

// Overwritten in TBESTREGRAICMSVENDAESTADO by the update step gated by UtilizaRegraicms.
const Colunas kRegraIcms{"CST_ICMS", "PERC_RED_BC_ICMS", "ALIQ_ICMS", "PERC_MVA_ICMS_ST", "PERC_RED_BC_ICMS_ST",
                         "ALIQUOTA_ICMS_ST", "MOD_DET_BASE_ICMS", "USUARIO", "STATUS", "CSOSN", "ALIQ_ICMS_ECF",
                         "PERC_RED_ICMS_ECF", "CST_ICMS_ECF", "CALC_ST", "ALIQUOTADIFAL", "CODBENEFICIO",
                         "PERCALIQFCP", "MOTIVODESONERACAO"};

// Overwritten in TBESTLIGIMPOSTONATUREZA. Its companion table, TBESTLIGIMPOSTONATUREZARECEITA,
// updates only IDNATUREZARECEITA.
const Colunas kLigImpostoNatureza{"COD_ST", "ALIQUOTA", "PERC_RED_BC", "CONTA_CTB_ENTRADA", "HISTORICO_CTB_ENTRADA",
                                  "CONTA_CTB_SAIDACR", "CONTA_CTB_SAIDADB", "HISTORICO_CTB_SAIDA",
                                  "IDBASECALCCREDITO", "IDTIPOCREDITO", "FLGSUGCONTRIRECEITABRUTA",
                                  "ALIQCONTRIRECEITABRUTA"};

// Overwritten in TBESTCOMISSIONADO by the step gated by IgnorarComissionado. The copy of the same
// step spells the table TbEstComissionado.
const Colunas kComissionado{
    "NOME", "ID_USUARIO", "COMISSAO_PRODUTO", "COMISSAO_ADICIONAL", "TIPO", "ATIVO", "COMISSAO_VENDAS_GERAL",
    "TELEFONE", "CELULAR", "EMAIL", "NIVEL_ACOMP_PROPOSTA", "COMISSAO_MARGEM_LUCRO", "ALMOX_PADRAO",
    "PERMISSAO_VENDA", "PARAMETRO_IMPRESSAO", "CPF_CNPJ", "MARCADO_EMISSAO_ETQ_EXP", "MODO_LANCAMENTO_VENDA",
    "VERGRAFICOVENDAOUTROSCOM", "VERGRAFICOCOMISSAORECOUTROSCOM", "IMPRIMIR_LISTA_SEPARACAO",
    "ACOMPANHAMETAVENDAOUTROSCOM", "APELIDO", "PERC_COM_INDICACAO", "DEFINE_PROPOSTA_PERDIDA",
    "BLOQUEADO_INDICACAO", "FORCAR_COMISSAO_GLOBAL_VEN", "TIPOCOMISSAOADICIONAL", "COMISSAO_ADICIONAL_SERVICO",
    "COMISSAO_GLOBAL", "COMISSAO_GLOBAL_SERVICO"};

// The rule-link tables have no key of their own: their guard names their identifier.
Copia regraComercial(const char* tabela, const char* id) {
    // empresaForcada makes CopiaCadastro skip the catalogue and filter by company. chaves then
    // stays empty, so the id column becomes both the insert guard and the presence key.
    return {.tabela = tabela, .empresaForcada = true, .chaveSemCatalogo = id};
}

// Their rows need the payment condition they name.
const char* const kFiltroLigCondicao =
    " AND EXISTS (SELECT NULL FROM DBA.TBESTCONDICAOPAGTO WHERE TBESTCONDICAOPAGTO.EMPRESA = "
    "TBESTLIGCONDICAO.EMPRESA AND TBESTLIGCONDICAO.CONDICAO = TBESTCONDICAOPAGTO.CODIGO) ";
// Both filters are appended after the company filter, so they start with AND. They name their
// outer table literally and fit only the query on that table.
const char* const kFiltroRegraCondicao =
    " AND EXISTS (SELECT NULL FROM DBA.TBESTCONDICAOPAGTO WHERE TBESTCONDICAOPAGTO.EMPRESA = "
    "TBVENREGRACOMERCIALCPG.EMPRESA AND TBESTCONDICAOPAGTO.CODIGO = TBVENREGRACOMERCIALCPG.CONDICAO) ";

// Each gate reads one setting and returns true when the step should run.
bool usuarios(C c) { return !c.IgnorarUsuarioAcesso; }
// Skips TBGERACESSO only when both flags are set. With IgnorarUsuarioAcesso on and
// IgnorarSomenteAcesso off, users are skipped but access rows are still copied.
bool acesso(C c) { return !(c.IgnorarUsuarioAcesso && c.IgnorarSomenteAcesso); }
bool regiao(C c) { return c.ExisteRegiao; }
bool nbmNcm(C c) { return c.NBMNCM; }
bool atualizaNcm(C c) { return c.AtualizaNCM; }
// Compares as text, character by character. With six-digit values as here, "005610" passes and
// "005609" does not.
bool nfeNivelConsulta(C c) { return c.ScriptBd > "005609"; }
bool linha(C c) { return c.UsaLInha; }
bool infoContabil(C c) { return c.InfoContabil; }
bool regraIcms(C c) { return c.UtilizaRegraicms; }
bool forcaCondicao(C c) { return c.forcacondicaopagamento; }
bool comissionado(C c) { return !c.IgnorarComissionado; }

// Adapts VerificaSenha to the action signature, ignoring the step name.
ResultadoCopia senhas(ContextoCopia& ctx, const std::string&) { return VerificaSenha(ctx); }
// Passes the step name through, so the tax situation routine logs under this step.
ResultadoCopia situacoes(ContextoCopia& ctx, const std::string& passo) {
    return transfer::AtualizaSituacaoTributaria(ctx, passo);
}

// Captions repeat across entries ("Atuação", "Tabela de Preço", "Condição de pagamento"), so an
// entry is told apart by its tables, not its caption. Within a pass, a table another one depends
// on is listed before it: TBESTCONDICAOPAGTO comes before tbestligcondicao and
// TBVENREGRACOMERCIALCPG, and the four price-table entries go from TIPO to TBESTTABELAPRECO.
std::vector<PassoCadastro> monta() {
    // Short aliases that keep each entry on one or two lines.
    constexpr Passe S = Passe::SemEmpresa;
    constexpr Passe E = Passe::PorEmpresa;
    return {
        {.passe = S, .legenda = "Grupo - senha", .copias = {{.tabela = "TBGERSENHA_GRUPO", .codigoPrincipal = "ID_GRUPO"}}},
        {.passe = S, .legenda = "Nivel de usuário", .copias = {{.tabela = "TBGERSENHA_NIVEL", .codigoPrincipal = "ID_NIVEL"}}},
        {.passe = S, .legenda = "Usuário", .portao = usuarios, .acao = senhas},
        {.passe = S, .legenda = "Usuario", .portao = usuarios, .atualizacao = {.tabela = "TBGERSENHA", .colunas = kUsuarios}},
        {.passe = S, .legenda = "ACESSO", .portao = acesso, .copias = {{.tabela = "TBGERACESSO"}}},
        {.passe = S, .legenda = "Estado", .copias = {{.tabela = "TbGerEstado"}},
         .atualizacao = {.tabela = "TbGerEstado", .colunas = {"CODIGO_IBGE", "DDD", "ALIQUOTAINTERNA"}, .portaoU = true}},
        {.passe = S, .legenda = "Regiao", .portao = regiao, .copias = {{.tabela = "TbGerCidadeRegiao"}},
         .atualizacao = {.tabela = "TbGerCidadeRegiao", .colunas = {"descricao", "ativo"}, .portaoU = true}},
        {.passe = S, .legenda = "Cidade", .copias = {{.tabela = "TbGerCidade"}},
         .atualizacao = {.tabela = "TbGerCidade", .colunas = {"CODIGO_IBGE", "NOME", "ESTADO", "DDD", "CODIGOSIAFI"},
                         .portaoU = true, .comRegiao = true}},
        {.passe = S, .legenda = "Cor", .copias = {{.tabela = "TbestCor"}}},
        {.passe = S, .legenda = "iNDICE", .copias = {{.tabela = "TBGERINDICE"}}},
        {.passe = S, .legenda = "Imposto", .copias = {{.tabela = "TBESTIMPOSTO"}}},
        {.passe = S, .legenda = "Calculos", .copias = {{.tabela = "TBGERIMPOST_CALC_FUNCS"}, {.tabela = "TBGERIMPOST_TIP"},
                                                       {.tabela = "TBGERIMPOST_CALC"}, {.tabela = "TBGERIMPOST_CALC_SUB"}}},
        {.passe = S, .legenda = "Info Complementar", .copias = {{.tabela = "TBESFINFORMACAOCOMPLEMENTARNF"}}},
        {.passe = S, .legenda = "Obs Lanc. Fiscal", .copias = {{.tabela = "TBESFOBSLANCTOFISCAL"}}},
        {.passe = S, .legenda = "Obs Lanc. Fiscal 2", .copias = {{.tabela = "TBESFSPEDCODAJUINFVLRDOCFISCAIS"}}},
        {.passe = S, .legenda = "Obs Lanc. Fiscal 3", .copias = {{.tabela = "TBESFSPEDCODIGOSOBRIGACOES_ICMS_ARECOLHER"}}},
        {.passe = S, .legenda = "NBM NCM", .portao = nbmNcm, .copias = {{.tabela = "TBESTCORREL_NBM_NCM"}}},
        {.passe = S, .legenda = "Atualizando NBM NCM", .portao = atualizaNcm,
         .atualizacao = {.tabela = "TBESTCORREL_NBM_NCM", .colunas = kNbmNcm}},
        {.passe = S, .legenda = "NFE NIVEL CONSULTA", .portao = nfeNivelConsulta, .copias = {{.tabela = "TBVENNFE_NIVEL_CONSULTA"}}},
        {.passe = S, .legenda = "Texto NF", .copias = {{.tabela = "TBESTTEXTONF", .codigoPrincipal = "CODIGO"}}},
        {.passe = S, .legenda = "Codigo Fiscal", .copias = {{.tabela = "TBESFCODFISCAL"}}},
        {.passe = S, .legenda = "Nacionalidade", .copias = {{.tabela = "TbHotNacionalidade"}}},
        {.passe = S, .legenda = "Natureza Rec", .copias = {{.tabela = "TbRecNatureza"}}},
        {.passe = S, .legenda = "Atividade Rec", .copias = {{.tabela = "TbRecAtividade"}}},
        {.passe = S, .legenda = "Atuação", .copias = {{.tabela = "TbRecAtividade_Atuacao"}}},
        {.passe = S, .legenda = "Atuação", .copias = {{.tabela = "TBGERAREA_ATUACAO"}}},
        {.passe = S, .legenda = "Representante", .copias = {{.tabela = "TbEstRepresentante"}}},
        {.passe = S, .legenda = "Banco", .copias = {{.tabela = "TbBanBanco"}}},
        {.passe = S, .legenda = "Agencia", .copias = {{.tabela = "TbGerAgencia"}}},
        {.passe = S, .legenda = "Carga tributaria", .copias = {{.tabela = "TBESTCARGATRIBUTARIA"}}},
        {.passe = S, .legenda = "Embalagem", .copias = {{.tabela = "TBESTEMBALAGEM"}}},
        {.passe = S, .legenda = "Garantia", .copias = {{.tabela = "TBESTGARANTIA"}}},
        {.passe = S, .legenda = "Marca", .copias = {{.tabela = "TBESTMARCA", .ignoraCampo = "IDMARCA"}},
         .atualizacao = {.tabela = "TBESTMARCA", .colunas = {"DESCRICAO"}, .portaoU = true}},
        {.passe = S, .legenda = "Familia", .copias = {{.tabela = "TBESTFAMILIA"}}},
        {.passe = S, .legenda = "Linha", .portao = linha, .copias = {{.tabela = "TBESTLINHA"}},
         .atualizacao = {.tabela = "TBESTLINHA", .colunas = {"DESCRICAO"}}},
        {.passe = S, .legenda = "Dimensao", .portao = linha, .copias = {{.tabela = "TBESTDIMENSAO"}},
         .atualizacao = {.tabela = "TBESTDIMENSAO", .colunas = {"DESCRICAO"}}},
        {.passe = S, .legenda = "Medida", .copias = {{.tabela = "TBESTMEDIDA"}}},
        {.passe = S, .legenda = "Tipo Comissinado", .copias = {{.tabela = "TbEstTipoComissionado"}}},
        {.passe = S, .legenda = "Modelo", .copias = {{.tabela = "TbAstModelo"}}},
        {.passe = S, .legenda = "Transportadora", .copias = {{.tabela = "TbEstTransportadora"}}},
        {.passe = S, .legenda = "Local de cobrança", .copias = {{.tabela = "TBRECLOCAL_COBRANCA"}}, .gatilho = Gatilho::EmVolta},
        {.passe = S, .legenda = "Regra comercial", .copias = {{.tabela = "TBVENREGRACOMERCIAL"}}},

        {.passe = E, .legenda = "Tabela de juros", .copias = {{.tabela = "TBVENTABELAJUROS", .codigoPrincipal = "ID_TAB_JUROS"}}},
        {.passe = E, .legenda = "Obs Icms antecipado", .copias = {{.tabela = "TBESFOBSICMSANTECIPADO"}}},
        {.passe = E, .legenda = "Historico Contabil", .portao = infoContabil,
         .copias = {{.tabela = "TBCTBHISTORICO", .codigoPrincipal = "CODIGO"}}},
        {.passe = E, .legenda = "Lig Conta Contabil", .portao = infoContabil,
         .copias = {{.tabela = "TBCTBCONTAS_LIG_TABELA", .codigoPrincipal = "REDUZIDO"}}},
        {.passe = E, .legenda = "Conta Contabil", .portao = infoContabil, .copias = {{.tabela = "TBCTBCONTAS"}}},
        {.passe = E, .legenda = "Tabela de Preço", .copias = {{.tabela = "TBESTTABELAPRECO_TIPO"}}},
        {.passe = E, .legenda = "Tabela de Preço", .copias = {{.tabela = "TBESTTABELAPRECO_CLASSE"}}},
        {.passe = E, .legenda = "Tabela de Preço", .copias = {{.tabela = "TBESTTABELAPRECO_CLASSE_MODULO"}}},
        {.passe = E, .legenda = "Tabela de Preço", .copias = {{.tabela = "TBESTTABELAPRECO"}}},
        {.passe = E, .legenda = "Condição de pagamento", .copias = {{.tabela = "TBESTCONDICAOPAGTO", .script = junta(condicaoCopia())}}},
        {.passe = E, .legenda = "REGRA CCUSTO", .copias = {{.tabela = "TBVENREGRA_CCUSTO"}}},
        {.passe = E, .legenda = "Condição de pagamento", .portao = forcaCondicao,
         .atualizacao = {.tabela = "TBESTCONDICAOPAGTO", .colunas = kCondicaoAtualiza}},
        {.passe = E, .legenda = "Separador", .copias = {{.tabela = "TBVENSEPARADOR"}}},
        {.passe = E, .legenda = "Condição de pagamento", .copias = {{.tabela = "tbestligcondicao", .filtro = kFiltroLigCondicao}},
         .refresco = Refresco::LigCondicao},
        {.passe = E, .legenda = "Tipo do documento", .copias = {{.tabela = "TBRECTIPODOCUMENTO"}}},
        {.passe = E, .legenda = "Tipo do documento", .copias = {{.tabela = "TBPAGTIPODOCUMENTO"}}},
        {.passe = E, .legenda = "Impresso", .copias = {{.tabela = "TBGERIMPRESSO", .codigoPrincipal = "ID_IMPRESSO"}}},
        {.passe = E, .legenda = "Almoxarifado", .copias = {{.tabela = "TBESTALMOX", .codigoPrincipal = "CODIGO"}},
         .caixaDeErro = true},
        {.passe = E, .legenda = "Grupo", .copias = {{.tabela = "TBESTGRUPO"}},
         .atualizacao = {.tabela = "TBESTGRUPO", .colunas = {"DESCRICAO"}, .portaoU = true}},
        {.passe = E, .legenda = "Regra icms", .portao = regraIcms, .copias = {{.tabela = "TBESTREGRAICMSVENDA"}}},
        {.passe = E, .legenda = "Regra icms", .portao = regraIcms, .copias = {{.tabela = "TBESTREGRAICMSVENDAESTADO"}},
         .atualizacao = {.tabela = "TBESTREGRAICMSVENDAESTADO", .colunas = kRegraIcms, .portaoU = true,
                         .regraIcmsProd = true}},
        {.passe = E, .legenda = "Situação", .copias = {{.tabela = "TBESTSITUACAO"}},
         .atualizacao = {.tabela = "TBESTSITUACAO", .portaoU = true, .propria = situacoes}},
        {.passe = E, .legenda = "LIG IMPOSTO", .copias = {{.tabela = "TBESTLIGIMPOSTO"}},
         .atualizacao = {.tabela = "TBESTLIGIMPOSTO", .colunas = {"ALIQUOTA", "COD_ST", "PERC_RED_BC"}, .portaoU = true}},
        {.passe = E, .legenda = "Prazo Compra", .copias = {{.tabela = "TBESTPRAZOCOMPRA"}}},
        {.passe = E, .legenda = "Sub Grupo",
         .copias = {{.tabela = "TBESTSUBGRUPO", .script = "EMPRESA,GRUPO,CODIGO,DESCRICAO,COMISSAO,USUARIO"}},
         .atualizacao = {.tabela = "TBESTSUBGRUPO", .colunas = {"DESCRICAO"}, .portaoU = true}},
        {.passe = E, .legenda = "Veiculos", .copias = {{.tabela = "TbAstVeiculo"}}},
        {.passe = E, .legenda = "Historico cxa", .copias = {{.tabela = "TbCxaHistorico"}}},
        {.passe = E, .legenda = "ECF", .copias = {{.tabela = "TbVenECF"}}},
        {.passe = E, .legenda = "Aliquota ECF", .copias = {{.tabela = "TBVENTOTALIZADOR_ECF"}}},
        {.passe = E, .legenda = "Registradora", .copias = {{.tabela = "TbVenRegistradora"}}},
        {.passe = E, .legenda = "Adicional saida", .copias = {{.tabela = "TBVENADICIONALSAIDA"}}},
        {.passe = E, .legenda = "Adicional Entrada", .copias = {{.tabela = "TBESTADICIONAIS_ENTRADA"}}},
        {.passe = E, .legenda = "CNO", .copias = {{.tabela = "TBESTNATUREZA"}}, .gatilho = Gatilho::Natureza},
        {.passe = E, .legenda = "Ligação natureza situacao", .copias = {{.tabela = "TBESTLIG_NAT_SITUACAO"}}},
        {.passe = E, .legenda = "LIG IMPOSTO NATUREZA", .copias = {{.tabela = "TBESTLIGIMPOSTONATUREZA"}},
         .atualizacao = {.tabela = "TBESTLIGIMPOSTONATUREZA", .colunas = kLigImpostoNatureza, .portaoU = true}},
        {.passe = E, .legenda = "LIG IMPOSTO NATUREZA", .copias = {{.tabela = "TBESTLIGIMPOSTONATUREZARECEITA"}},
         .atualizacao = {.tabela = "TBESTLIGIMPOSTONATUREZARECEITA", .colunas = {"IDNATUREZARECEITA"}, .portaoU = true}},
        {.passe = E, .legenda = "Comissionado", .portao = comissionado, .copias = {{.tabela = "TbEstComissionado"}},
         .atualizacao = {.tabela = "TBESTCOMISSIONADO", .colunas = kComissionado}, .gatilho = Gatilho::EmVolta},
        {.passe = E, .legenda = "Regra comercial EMP", .copias = {{.tabela = "TBVENREGRACOMERCIALEMP"}}},
        {.passe = E, .legenda = "Regra comercial Almox",
         .copias = {regraComercial("TBVENREGRACOMERCIALALM", "ID_REGRACOMERCIALALM")}, .refresco = Refresco::RegrasComerciais},
        {.passe = E, .legenda = "Regra comercial Condição",
         .copias = {[] {
             // Built in an immediately invoked lambda so that the helper's fields and the extra
             // filter form one Copia element of the list.
             Copia c = regraComercial("TBVENREGRACOMERCIALCPG", "ID_REGRACOMERCIALCPG");
             c.filtro = kFiltroRegraCondicao;
             return c;
         }()},
         .refresco = Refresco::RegrasComerciais},
        {.passe = E, .legenda = "Regra comercial Natureza",
         .copias = {regraComercial("TBVENREGRACOMERCIALNAT", "ID_REGRACOMERCIALNAT")}, .refresco = Refresco::RegrasComerciais},
        {.passe = E, .legenda = "Regra comercial Tabela",
         .copias = {regraComercial("TBVENREGRACOMERCIALTAB", "ID_REGRACOMERCIALTAB")}, .refresco = Refresco::RegrasComerciais},
        {.passe = E, .legenda = "Regra comercial comissionado", .portao = comissionado,
         .copias = {regraComercial("TBVENREGRACOMERCIALCOM", "ID_REGRACOMERCIALCOM")},
         .refresco = Refresco::RegrasComerciais, .legendaSempre = true},
    };
}

}  // namespace

// The list is built by monta on the first call, as a function-local static. Every later call
// returns the same vector, so references to it stay valid for the rest of the program.
const std::vector<PassoCadastro>& PassosCadastrosGerais() {
    static const std::vector<PassoCadastro> passos = monta();
    return passos;
}

}  // namespace talvex::replication
