/*
 * Holds the column tables that drive the customer copy. Each Coluna pairs a column name with a
 * Forma, which decides how Valor writes it, and on the update lists a Regra, which decides when a
 * difference counts. The insert lists feed Insercao in insere and in Atualiza's insert branches,
 * and the kAtualiza lists feed diferencas. The reference lists name the lookup records
 * InsercoesDeReferencias copies before the customer. Each list's order is the column order of the
 * statement it builds.
 */
#include "forms/cadastros/ClienteColunas.h"

namespace talvex::transfer::cliente {

// CODIGO takes the requested code and EMPRESA_CADASTRO the source company, not the row's own
// values. The Zero columns (advances, pending purchases, freight exemptions) start at 0 in
// contingency whatever the official row holds. DATAHORA_MEUCREDIARIO is always NULL.
const std::vector<Coluna> kDados{
    // The name as the update writes it: an empty one is an empty text, never NULL (the column takes none).
    {"CODIGO", Forma::CodigoTexto}, {"NOME", Forma::Citado}, {"ENDERECO", Forma::Citado},
    {"BAIRRO", Forma::Citado}, {"FONE", Forma::Citado}, {"CPF_CGC", Forma::Texto},
    {"CEP", Forma::Citado}, {"TIPO", Forma::Texto}, {"DATA_CADASTRO", Forma::Data},
    {"ADIANTAMENTO", Forma::Zero}, {"COMPRAS_PEND", Forma::Zero}, {"BANCO", Forma::Texto},
    {"AGENCIA", Forma::Texto}, {"CONTA_CORRENTE", Forma::Texto}, {"COMPRA_ISEN_FRETE", Forma::Zero},
    {"VENDA_ISEN_FRETE", Forma::Zero}, {"ADIANT_FOR_S_ORI", Forma::Zero},
    {"ADIANT_CLI_TOTAL", Forma::Zero}, {"ADIANT_CLI_S_ORI", Forma::Zero}, {"EMAIL", Forma::Texto},
    {"HOMEPAGE", Forma::Texto}, {"FAX", Forma::Texto}, {"CLIENTE_DESDE", Forma::Data},
    {"TRANSPORTADORA", Forma::Texto}, {"CODIGO_CIDADE", Forma::Texto}, {"REPRESENTANTE", Forma::Texto},
    {"FORMA_CONTATO", Forma::Texto}, {"OBSERVACAO", Forma::Texto}, {"CELULAR", Forma::Texto},
    {"ATUACAO", Forma::Texto}, {"INDICE_SONORO", Forma::Numero}, {"BENS", Forma::Texto},
    {"FANTASIA", Forma::Texto}, {"INSC_ESTADUAL", Forma::Texto}, {"ENDERECO_COBRANCA", Forma::Texto},
    {"BAIRRO_COBRANCA", Forma::Citado}, {"CEP_COBRANCA", Forma::Texto},
    {"FONE_COBRANCA", Forma::Texto}, {"CODIGO_CIDADE_COBRANCA", Forma::Texto},
    {"CONTATO", Forma::Texto}, {"REFERENCIA1", Forma::Texto}, {"REFERENCIA2", Forma::Texto},
    {"FONE_REF1", Forma::Texto}, {"FONE_REF2", Forma::Texto}, {"REF_BANCARIA", Forma::Texto},
    {"FONE_REF_BANCARIA", Forma::Texto}, {"GERENTE_BANCO", Forma::Texto}, {"AVALISTA1", Forma::Texto},
    {"CPF_CGC_AVALISTA1", Forma::Texto}, {"FONE_AVALISTA1", Forma::Texto}, {"AVALISTA2", Forma::Texto},
    {"CPF_CGC_AVALISTA2", Forma::Texto}, {"FONE_AVALISTA2", Forma::Texto},
    {"AREA_ATUACAO", Forma::Texto}, {"ROTA_ENTREGA", Forma::Texto}, {"DISTANCIA_KM", Forma::Numero},
    {"NATUREZA", Forma::Texto}, {"EMPRESA_CADASTRO", Forma::EmpresaOrigem},
    {"RESIDENCIA", Forma::Texto}, {"RESIDENCIA_ANO", Forma::Texto}, {"RESIDENCIA_MES", Forma::Texto},
    {"FOTO", Forma::Texto}, {"NR_ENDERECO", Forma::Texto}, {"EMITE_RECEITA", Forma::Texto},
    {"ID_PAIS", Forma::Citado}, {"TIPOCF", Forma::Texto}, {"TIPOINSCESTADUAL", Forma::Texto},
    {"REFERENCIA3", Forma::Texto}, {"FONE_REF3", Forma::Texto},
    {"OBRIGA_LIBERACAO_VENDA", Forma::Texto}, {"AUTORIZA_NOTIFICACAO_COB", Forma::Texto},
    {"MEUCREDIARIO_RISCO", Forma::Texto}, {"DATAHORA_MEUCREDIARIO", Forma::Nulo},
    {"IDCREDITSCORE", Forma::Texto}, {"CELULAR_REF1", Forma::Texto}, {"FONE_COM_REF1", Forma::Texto},
    {"CELULAR_REF2", Forma::Texto}, {"FONE_COM_REF2", Forma::Texto}, {"CELULAR_REF3", Forma::Texto},
    {"FONE_COM_REF3", Forma::Texto}, {"VINCULO_REF_1", Forma::Texto}, {"VINCULO_REF_2", Forma::Texto},
    {"VINCULO_REF_3", Forma::Texto}};
// The Numero columns go through NumeroOuZero, so an official null income or service time is
// inserted as 0.
const std::vector<Coluna> kFisica{
    {"CODIGO", Forma::CodigoCitado}, {"SEXO", Forma::Texto}, {"TEMPO_SERVICO", Forma::Numero},
    {"LOCAL_TRABALHO", Forma::Texto}, {"FONE_LOCAL_TRAB", Forma::Texto}, {"DATA_NASC", Forma::Data},
    {"RG", Forma::Texto}, {"RENDA_MENSAL", Forma::Numero}, {"RENDA_FAMILIAR", Forma::Numero},
    {"EST_CIVIL", Forma::Texto}, {"CARTAO_CREDITO", Forma::Texto}, {"DIA_VEN_CARTAO", Forma::Texto},
    {"NOME_CONJUGE", Forma::Texto}, {"CPF_CONJUGE", Forma::Texto}, {"DATA_NASC_CONJUGE", Forma::Data},
    {"LOCAL_TRAB_CONJUGE", Forma::Texto}, {"NOME_PAI", Forma::Texto}, {"NOME_MAE", Forma::Texto},
    {"NUMERO_PASSAPORTE", Forma::Texto}, {"ATUACAO_CONJUGE", Forma::Texto}, {"DIA_NASC", Forma::Texto},
    {"MES_NASC", Forma::Texto}, {"NACIONALIDADE", Forma::Texto}, {"COMPLEMENTO_RG", Forma::Texto}};
// Only these three columns are inserted. INSC_MUNICIPAL and SUFRAMA reach contingency only through
// kAtualizaJuridica in the update path.
const std::vector<Coluna> kJuridica{
    {"CODIGO", Forma::CodigoCitado}, {"DATA_INI_ATIVIDADE", Forma::Data},
    {"POSSUI_CONVENIO", Forma::Texto}};
// EMPRESA is the destination company and CODIGO the requested code. The row is read under the
// source company and written under the destination one.
const std::vector<Coluna> kEmpresa{
    {"EMPRESA", Forma::EmpresaDestino}, {"CODIGO", Forma::CodigoCitado}, {"SITUACAO", Forma::Texto},
    {"USUARIO", Forma::Texto}, {"LOCAL_COBRANCA", Forma::Texto}, {"AGENCIA_COBRANCA", Forma::Texto},
    {"DATA_ULT_AVISO_COBRANCA", Forma::Data}, {"COMISSIONADO", Forma::Texto},
    {"COMISSAO_GARANTIDA", Forma::Numero}, {"COMISSAO_GARANTIDA_TIPO", Forma::Texto},
    {"ICMS_REGIME_ESPECIAL", Forma::Numero}, {"COD_CST", Forma::Texto}};
// These are appended only when UtilizaRegraicms is set. CSOSN is inserted only then, but
// kAtualizaEmpresa always compares it.
const std::vector<Coluna> kEmpresaRegraIcms{
    {"TIPO_FRETE_DEFAULT_CLIFOR", Forma::Texto}, {"INSCRICAO_SUFRAMA", Forma::Texto},
    {"PERC_MVA_ICMS_ST", Forma::Numero}, {"PERC_RED_BC_ICMS_ST", Forma::Numero},
    {"ALIQUOTA_ICMS_ST", Forma::Numero}, {"CSOSN", Forma::Texto}};
// DATA_AUTORIZACAO and USUARIO_AUTORIZOU are always inserted as NULL, so a newly copied credit row
// carries no authorization. The update path later copies DATA_AUTORIZACAO when the official one is
// set. GERAR_TAXA_COBRANCA, DESCONTO_FINANCEIRO and FORMA_APLICACAO_DIFERENCIACAO are not
// inserted, and only the update fills them.
const std::vector<Coluna> kCredito{
    {"EMPRESA", Forma::EmpresaDestino}, {"CODIGO", Forma::CodigoCitado},
    {"DATA_AUTORIZACAO", Forma::Nulo}, {"DATA_VENCIMENTO", Forma::Data},
    {"LIMITE_CREDITO", Forma::Numero}, {"USUARIO_AUTORIZOU", Forma::Nulo},
    {"VENDA_CH_PREDATADO", Forma::Texto}, {"VENDA_CREDIARIO", Forma::Texto},
    {"CONDICAO_PAGTO_PADRAO", Forma::Texto}, {"PERC_DIFERENCIACAO_PRECO", Forma::Numero},
    {"ATRASO_MAXIMO", Forma::Texto}, {"VALOR_CONCEITO", Forma::Numero},
    {"FORCA_COND_PAGTO", Forma::Texto}, {"PERC_DIFERENCIACAO_SERVICO", Forma::Numero},
    {"TIPO_AJUSTE_PRECO", Forma::Texto}};

// Every name here must be in the column list of the data SELECT in Atualiza, because only those
// columns are read. All columns use SeDifere except OBSERVACAO, which is compared trimmed, so an
// official value that was emptied also clears the contingency one.
const std::vector<Coluna> kAtualizaDados{
    {"NR_ENDERECO", Forma::Texto}, {"OBSERVACAO", Forma::Texto, Regra::Aparado},
    {"COMPLEMENTO_ENDERECO_COBRANCA", Forma::Texto}, {"COMPLEMENTO_ENDERECO", Forma::Texto},
    {"RESIDENCIA_MES", Forma::Texto}, {"CPF_CGC", Forma::Texto}, {"RESIDENCIA_ANO", Forma::Texto},
    {"RESIDENCIA", Forma::Texto}, {"ROTA_ENTREGA", Forma::Texto}, {"CPF_CGC_AVALISTA2", Forma::Texto},
    {"AVALISTA2", Forma::Texto}, {"TIPOINSCESTADUAL", Forma::Texto}, {"FONE_AVALISTA1", Forma::Texto},
    {"CPF_CGC_AVALISTA1", Forma::Texto}, {"AVALISTA1", Forma::Texto}, {"GERENTE_BANCO", Forma::Texto},
    {"FONE_REF_BANCARIA", Forma::Texto}, {"REF_BANCARIA", Forma::Texto}, {"FONE_REF2", Forma::Texto},
    {"FONE_REF1", Forma::Texto}, {"REFERENCIA1", Forma::Texto}, {"CONTATO", Forma::Texto},
    {"CODIGO_CIDADE_COBRANCA", Forma::Texto}, {"FONE_COBRANCA", Forma::Texto},
    {"BAIRRO_COBRANCA", Forma::Citado}, {"ENDERECO_COBRANCA", Forma::Texto},
    {"INSC_ESTADUAL", Forma::Texto}, {"FANTASIA", Forma::Texto}, {"CELULAR", Forma::Texto},
    {"CODIGO_CIDADE", Forma::Texto}, {"TRANSPORTADORA", Forma::Texto}, {"FAX", Forma::Texto},
    {"HOMEPAGE", Forma::Texto}, {"EMAIL", Forma::Texto}, {"CONTA_CORRENTE", Forma::Texto},
    {"AGENCIA", Forma::Texto}, {"BANCO", Forma::Texto}, {"TIPO", Forma::Texto}, {"CEP", Forma::Citado},
    {"FONE", Forma::Citado}, {"NOME", Forma::Citado}, {"ENDERECO", Forma::Citado},
    {"BAIRRO", Forma::Citado}, {"EMITE_RECEITA", Forma::Texto}, {"ID_PAIS", Forma::Texto},
    {"TIPOCF", Forma::Texto}};
// Compared against a SELECT * of TBUNICLIFOR, so any column of that table may be listed. These are
// plain SeDifere columns, and a blanked official value is copied over.
const std::vector<Coluna> kAtualizaEmpresa{
    {"SITUACAO", Forma::Texto}, {"LOCAL_COBRANCA", Forma::Texto}, {"CONTA_CTB_CLI", Forma::Texto},
    {"CONTA_CTB_FOR", Forma::Texto}, {"COD_CST", Forma::Texto},
    {"COMISSAO_GARANTIDA_TIPO", Forma::Texto}, {"USA_ICMS_REGIME_ESPECIAL", Forma::Texto},
    {"CSOSN", Forma::Texto}};
// These numbers compare as NumeroOuZero writes them, so a null on one side and a 0 on the other
// count as equal.
const std::vector<Coluna> kAtualizaEmpresaFim{
    {"COMISSAO_GARANTIDA", Forma::Numero}, {"ICMS_REGIME_ESPECIAL", Forma::Numero},
    {"REDUCAO_ICMS_REGIME_ESPECIAL", Forma::Numero}};
// These are appended only with UtilizaRegraicms. CSOSN is left out here because kAtualizaEmpresa
// already holds it.
const std::vector<Coluna> kAtualizaEmpresaRegraIcms{
    {"TIPO_FRETE_DEFAULT_CLIFOR", Forma::Texto}, {"INSCRICAO_SUFRAMA", Forma::Texto},
    {"PERC_MVA_ICMS_ST", Forma::Numero}, {"PERC_RED_BC_ICMS_ST", Forma::Numero},
    {"ALIQUOTA_ICMS_ST", Forma::Numero}};
// Every name must be in Atualiza's credit SELECT. Most columns skip blank official values, so
// contingency keeps its own. CONDICAO_PAGTO_PADRAO is plain SeDifere, so blanking it officially
// clears it. For example, an official VALOR_CONCEITO of 0 is ignored, while an official 7 against
// a contingency 5 adds a SET line for it.
const std::vector<Coluna> kAtualizaCredito{
    {"DATA_VENCIMENTO", Forma::Data, Regra::NaoVazio},
    {"DATA_AUTORIZACAO", Forma::Data, Regra::NaoVazio},
    {"VENDA_CH_PREDATADO", Forma::Texto, Regra::NaoVazio},
    {"VENDA_CREDIARIO", Forma::Texto, Regra::NaoVazio}, {"CONDICAO_PAGTO_PADRAO", Forma::Texto},
    {"FORCA_COND_PAGTO", Forma::Texto, Regra::NaoVazio},
    {"TIPO_AJUSTE_PRECO", Forma::Texto, Regra::NaoVazio},
    {"GERAR_TAXA_COBRANCA", Forma::Texto, Regra::NaoVazio},
    {"FORMA_APLICACAO_DIFERENCIACAO", Forma::Texto, Regra::NaoVazio},
    {"PERC_DIFERENCIACAO_PRECO", Forma::Numero, Regra::NaoVazio},
    {"ATRASO_MAXIMO", Forma::Numero, Regra::NaoVazio},
    {"VALOR_CONCEITO", Forma::Numero, Regra::NaoZero},
    {"PERC_DIFERENCIACAO_SERVICO", Forma::Numero, Regra::NaoVazio},
    {"DESCONTO_FINANCEIRO", Forma::Numero, Regra::NaoVazio},
    {"LIMITE_CREDITO", Forma::Numero, Regra::NaoZero}};
// Every column here skips blank or zero official values, so nothing in a person record is ever
// cleared by the update. The dates are not compared, so they keep their inserted values.
const std::vector<Coluna> kAtualizaFisica{
    {"SEXO", Forma::Texto, Regra::NaoVazio}, {"LOCAL_TRABALHO", Forma::Texto, Regra::NaoVazio},
    {"FONE_LOCAL_TRAB", Forma::Texto, Regra::NaoVazio}, {"RG", Forma::Texto, Regra::NaoVazio},
    {"EST_CIVIL", Forma::Texto, Regra::NaoVazio}, {"CARTAO_CREDITO", Forma::Texto, Regra::NaoVazio},
    {"DIA_VEN_CARTAO", Forma::Texto, Regra::NaoVazio}, {"NOME_CONJUGE", Forma::Texto, Regra::NaoVazio},
    {"CPF_CONJUGE", Forma::Texto, Regra::NaoVazio},
    {"LOCAL_TRAB_CONJUGE", Forma::Texto, Regra::NaoVazio}, {"NOME_PAI", Forma::Texto, Regra::NaoVazio},
    {"NOME_MAE", Forma::Texto, Regra::NaoVazio}, {"NUMERO_PASSAPORTE", Forma::Texto, Regra::NaoVazio},
    {"ATUACAO_CONJUGE", Forma::Texto, Regra::NaoVazio}, {"DIA_NASC", Forma::Texto, Regra::NaoVazio},
    {"MES_NASC", Forma::Texto, Regra::NaoVazio}, {"COMPLEMENTO_RG", Forma::Texto, Regra::NaoVazio},
    {"TEMPO_SERVICO", Forma::Numero, Regra::NaoZero}, {"RENDA_MENSAL", Forma::Numero, Regra::NaoZero},
    {"RENDA_FAMILIAR", Forma::Numero, Regra::NaoZero}};
// Compared against a SELECT * of TBUNICLIFOR's legal-person table, and only when the official
// record exists.
const std::vector<Coluna> kAtualizaJuridica{
    {"INSC_MUNICIPAL", Forma::Texto, Regra::NaoVazio},
    {"POSSUI_CONVENIO", Forma::Texto, Regra::NaoVazio}, {"SUFRAMA", Forma::Texto, Regra::NaoVazio}};

namespace {
// The shared column list for every city lookup in kReferenciasCadastro.
const std::string kCidade = "CODIGO,NOME,ESTADO,USUARIO,DDD,ID_CIDADE";
// The shared column list for both activity-area lookups, the customer's and the spouse's.
const std::string kAtuacao = "CODIGO,ATIVIDADE,DESCRICAO,TIPO,ATIVO,USUARIO";
}  // namespace

// In the order they are appended; the cities and the agency are guarded, and the transporter's
// city is not probed first.
const std::vector<Referencia> kReferenciasCadastro{
    {"CODIGO_CIDADE_COBRANCA", "TBGERCIDADE", {{"CODIGO", "CODIGO_CIDADE_COBRANCA"}}, kCidade, "", true},
    {"BANCO", "TBBANBANCO", {{"NUMERO", "BANCO"}},
     "NUMERO,ABREVIATURA,DESCRICAO,USA_CANHOTO,DIGITOS_ANO,LIB_CR_BOLETO_LIQUIDADO,ID_IMPRESSO_BOLETO,ID_IMPRESSO_CHEQUE"},
    {"REPRESENTANTE", "TBESTREPRESENTANTE", {{"CODIGO", "REPRESENTANTE"}},
     "CODIGO,NOME,CPF_CGC,ENDERECO,BAIRRO,CIDADE,TELEFONE,FAX,CELULAR,EMAIL,HOME_PAGE,OBSERVACAO,CONTATO,CEP"},
    {"CIDADETRANSPORTADORA", "TBGERCIDADE", {{"CODIGO", "CIDADETRANSPORTADORA"}}, kCidade, "", true, false},
    {"TRANSPORTADORA", "TBESTTRANSPORTADORA", {{"CODIGO", "TRANSPORTADORA"}},
     "CODIGO,CGC,NOME,ENDERECO,BAIRRO,UF,TELEFONE,FAX,EMAIL,HOMEPAGE,FRETE_COMBINADO,TAXA_MINIMA,USUARIO,CODIGO_CIDADE"},
    {"CIDADEAGENCIA", "TBGERCIDADE", {{"CODIGO", "CIDADEAGENCIA"}}, kCidade, "", true},
    {"AGENCIA", "TBGERAGENCIA", {{"BANCO", "BANCO"}, {"AGENCIA", "AGENCIA"}}, "",
     ":BANCO,:AGENCIA,:LOCAL,:TELEFONE,:USUARIO,:UF,:CODIGO_CIDADE", true},
    {"CODIGO_CIDADE", "TBGERCIDADE", {{"CODIGO", "CODIGO_CIDADE"}}, kCidade, "", true},
    {"ATIVIDADEATUACAO", "TBRECATIVIDADE", {{"CODIGO", "ATIVIDADEATUACAO"}}, "CODIGO,DESCRICAO,USUARIO"},
    {"ATUACAO", "TBRECATIVIDADE_ATUACAO", {{"CODIGO", "ATUACAO"}}, kAtuacao},
    {"NATUREZA", "TBRECNATUREZA", {{"CODIGO", "NATUREZA"}}, "CODIGO,DESCRICAO,ATIVO,USUARIO"},
    {"ATIVIDADEATUACAOCONJUGE", "TBRECATIVIDADE", {{"CODIGO", "ATIVIDADEATUACAOCONJUGE"}}, "CODIGO,DESCRICAO,USUARIO"},
    {"ATUACAO_CONJUGE", "TBRECATIVIDADE_ATUACAO", {{"CODIGO", "ATUACAO_CONJUGE"}}, kAtuacao},
    {"NACIONALIDADE", "TBHOTNACIONALIDADE", {{"CODIGO", "NACIONALIDADE"}}, "CODIGO,DESCRICAO,ATIVO,USUARIO,DEFAULT_CADASTRO"},
};

// The first text of each entry matches an alias selected by abreCliente from TBESTCOMISSIONADO, or
// TBUNICLIFOR's COMISSIONADO. These lookups are copied only when the destination lacks the company
// row and never in the registers run.
const std::vector<Referencia> kReferenciasEmpresa{
    {"ALMOX_COMISSIONADO", "TBESTALMOX", {{"EMPRESA", ""}, {"CODIGO", "ALMOX_COMISSIONADO"}},
     "EMPRESA,CODIGO,DESCRICAO,USUARIO,IMPRESSORA,ABREVIATURA,DISPONIVEL_VENDA,DISPONIVEL_COMPRA"},
    {"USUARIO_COMISSIONADO", "TBGERSENHA", {{"NOME", "USUARIO_COMISSIONADO"}},
     "SENHA,NOME,NOMECOMPLETO,ACESSO,MODULO_EXCLUSIVO,EMPRESA_PADRAO,PERMITEMINIMIZAR,MODULO_EXCLUSIVO_PDV,INFORMATIVO,"
     "PERMITEEXPORTARRELATORIO,GRUPO"},
    {"TIPO_COMISSIONADO", "TBESTTIPOCOMISSIONADO", {{"CODIGO", "TIPO_COMISSIONADO"}}, "CODIGO,DESCRICAO,USUARIO,TIPO"},
    {"COMISSIONADO", "TBESTCOMISSIONADO", {{"EMPRESA", ""}, {"CODIGO", "COMISSIONADO"}},
     "EMPRESA,CODIGO,NOME,COMISSAO_PRODUTO,COMISSAO_ADICIONAL,ID_USUARIO,TIPO,ATIVO,USUARIO,COMISSAO_VENDAS_GERAL,TELEFONE,"
     "CELULAR,EMAIL,NIVEL_ACOMP_PROPOSTA,COMISSAO_MARGEM_LUCRO,ALMOX_PADRAO,PERMISSAO_VENDA,PARAMETRO_IMPRESSAO,CPF_CNPJ,"
     "LOCAL_COBRANCA"},
};

}  // namespace talvex::transfer::cliente
