// The batch of one order: each statement filled by name from its source row and joined to the batch
// with its values kept apart (LoteComValores), so the batch is saved inlined and run with its values
// bound. Every row written for the order carries the number the order is written under, also the
// rows the official database ties to it by PEDIDO_VENDA. The rows that hang on the order are
// written, counted and completed by walking kFilhasDoPedido.
#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "forms/copiador/ListaDeColunas.h"
#include "forms/copiador/Lote.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/estoque/entradas/EntradaPassos.h"
#include "forms/vendas/FilhasDoPedido.h"
#include "forms/vendas/VendaPassos.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/db/FieldConvert.h"
#include "platform/rtl/DateTime.h"
#include "platform/text/Ascii.h"

namespace talvex::transfer::venda {

using namespace copiador;

namespace {

using Linhas = std::vector<std::string>;

// ---- the column lists, line by line as the statements write them
const ListaDeColunas kCabecalho{
    "EMPRESA,PEDIDO,CLIENTE,CONDICAO_PAGAMENTO,COMISSIONADO,DATA_PEDIDO,DATA_VENDA,NOTA_FISCAL,NATUREZA_OPERACAO,",
    "PROPOSTA,STATUS,BASE_CALC_ICMS,VALOR_ICMS,USUARIO,REGISTRADO,AJUSTE_DESCONTO,VALOR_ISS,DATA_HORA_VENDA,CONTRATO,",
    "OBSERVACAO,INDICE_CONTRATO,GERA_MANIFESTO,TOTAL_PECA,TOTAL_SERVICO,MODO_PARCELAS,TIPO_FRETE,GERA_FINANCEIRO,",
    "GERA_ESTOQUE,GERA_COMISSAO,GERA_ANALISE_COMPRA,SERIE_ECF,NUMERO_ECF,ID_INTEGRACAO_CTB,PRECO_REPOSICAO_PECA_CTB,",
    "PRECO_REPOSICAO_SERV_CTB,PRAZOMEDIO,VALOR_TOTAL_PIS,VALOR_TOTAL_COFINS,DATA_PREV_ENT_FUTURA,ID_PEDIDO_RELACIONADO,",
    "TOTAL_ADICIONAL,TOTAL_PEDIDO,ID_SEPARADOR,QTD_VOLUMES,MODALIDADE_FRETE,CHAVE_ACESSO_DANFE,SERIE_NF,ABATIMENTO_ICMS,",
    "VALOR_ABATIMENTO_ICMS,OID_LOTE_CORVANE,ARQUIVO_DANFE_CORVANE,MODELO_NF,NATUREZA_OPERACAO_TCN,NUMERO_COO,ID_ECFREDUCAO"};
const ListaDeColunas kCabecalhoFormOrigem{"FORM_ORIGEM,IMPORTADO_FVP,CONFIRMOU_PEDIDO,NUMERO_NF_INUTILIZADO"};
const ListaDeColunas kCabecalhoRegraIcms{
    "USUARIO_TRANSMISSAO_CORVANE,NFE_VOLUME,NFE_ESPECIE,NFE_MARCA,NFE_NUMERO,NFE_PESO_BRUTO,NFE_PESO_LIQUIDO"};
const ListaDeColunas kCabecalhoNfce{
    "CAMINHOXML_NFCE,CHAVEACESSO_NFCE,NUMPROTOCOLO_NFCE,URLQRCODE_NFCE,OID_NFCE_CORVANE,NUMERO_NFCE,SERIE_NFCE,"
    "STATUSAUTORIZA_NFCE,USUARIONFCE_TRANSMISSAO_CORVANE,CODIGOAUTORIZA_NFCE,NFCE_AUTORIZADA,NFCE,CONTINGENCIA_NFCE,"
    "IMPRESSO_NFCE,AGUARDANDO_NFCE,NUMERO_NF_DENEGADO"};

const ListaDeColunas kItem{
    "EMPRESA,PEDIDO,PRODUTO,COR,TAMANHO,QUANTIDADE,VALOR_UNIT_SUGERIDO,VALOR_UNIT_VENDIDO,QUANTiDADE_RETIRADA,"
    "CONFERIDO_ENTREGA,CUSTO_PRODUTO,PRECO_REPOSICAO,LUCRO_LIQUIDO,",
    "PERCENTUAL_IMPOSTO,CUSTO_OPERACIONAL,COMISSAO_TABELA,PERCENTUAL_ICMS,COMISSAO_GLOBAL,AGRUPAMENTO,STATUS,"
    "IDENTIFICADOR,PRECO_REPOSICAO_CTB,CUSTO_PRODUTO_CTB,",
    "COMISSAO_EXCEDENTE,VALOR_UNIT_NEGOCIADO,JUROS_ORIGINAL,ALIQUOTA_ICMS,BASE_CALC_ICMS,AJUSTE_DESCONTO,",
    "VALOR_UNIT_PIS,VALOR_UNIT_COFINS,ADICIONAL_SAIDA,BASE_ICMS_ST,ALIQUOTA_ICMS_ST,VALOR_ICMS_ST,COD_ST_ICMS,VALOR_ICMS,"
    "MOD_DET_BASE_ICMS,COD_ST_IPI,ALIQUOTA_IPI,BASE_CALC_PIS,",
    "ALIQUOTA_PIS,VALOR_PIS,COD_ST_PIS,BASE_CALC_COFINS,ALIQUOTA_COFINS,VALOR_COFINS,COD_ST_COFINS,BASE_CALC_IPI,"
    "BASE_CALC_ISSQN,ALIQUOTA_ISSQN,VALOR_ISSQN,MOD_ST_ICMS,PERC_ADIC_ST_ICMS,",
    "VALOR_BC_ST_ICMS,ALIQUOTA_ST_ICMS,VALOR_ST_ICMS,MOD_BC_ICMS_ST,PERC_IMCS_MVAST,VALOR_BC_ICMS_ST,"
    "BASE_CALC_ICMS_TOTAL,PERC_ICMS_MVAST,",
    "ABATIMENTO_ICMS_UNIT,PESO_UNITARIO,TOTALIZADOR_ECF,VALOR_TOTAL_LIQUIDO,VALOR_UNIT_VENDIDO_S_IPI,TABELA,",
    "AJUSTE_DESCONTO_ITEM,CUSTO_FRETE,FRETE_REPOSICAO,ID_NFSETRIBUTACAO,VALOR_ISSQN_TOTAL,BASE_CALC_ISSQN_TOTAL,"
    "BASE_CALC_RT_INSS_TOTAL,VALOR_RT_INSS_TOTAL,ALIQUOTA_RT_INSS,",
    "BASE_CALC_RT_IR_TOTAL,VALOR_RT_IR_TOTAL,ALIQUOTA_RT_IR,VALOR_RT_CSLL_TOTAL,ALIQUOTA_RT_CSLL,VALOR_OUTRAS_RT_TOTAL,"
    "VALOR_RT_COFINS_TOTAL,VALOR_RT_PIS_TOTAL,VALOR_RT_ISSQN_TOTAL,",
    "ID_REGRAISSQN,VALOR_OUTRAS_DESP,DATA_INSERCAO"};
const ListaDeColunas kItemFormOrigem{
    "VALOR_TABELA_TOTAL,VALOR_VENDIDO_TOTAL,BASE_CALC_IPI_TOTAL,VALOR_IPI_TOTAL,BASE_CALC_PIS_TOTAL,VALOR_PIS_TOTAL,"
    "BASE_CALC_COFINS_TOTAL,",
    "VALOR_COFINS_TOTAL,ACRESCIMO_TOTAL,VALOR_ICMS_TOTAL,BASE_CALC_ICMS_ST_TOTAL,VALOR_ICMS_ST_TOTAL,"
    "ABATIMENTO_ICMS_TOTAL,PESO_LIQUIDO,PESO_BRUTO,VALOR_SUFRAMA_TOTAL,MOV_LOTE_PRODUTO,DESCONTO_TOTAL"};
const ListaDeColunas kItemRegraIcms{"CFOP,CST_ICMS_ECF,ALIQ_ICMS_ECF,BASE_CALC_ICMS_ECF,VALOR_ICMS_ECF"};
const ListaDeColunas kItemLayoutCodigo{"AliqMedTrib"};

const ListaDeColunas kConsumidor{
    "EMPRESA,PEDIDO,NOME_CLIENTE,ENDERECO,BAIRRO,UF,TELEFONE,CPF_CGC,INSC_ESTADUAL,CEP,USUARIO,CODIGO_CIDADE"};
const ListaDeColunas kNfe{"EMPRESA,PEDIDO,STATUS,MENSAGEM,DANFE_IMPRESSO,XML_DISTRIBUICAO,XML_CANCELAMENTO,XML_INUTILIZACAO"};
const ListaDeColunas kNfeComConsulta = ListaDeColunas(kNfe).acrescenta({"ULTIMA_CONSULTA,QTD_CONSULTAS,ID_NIVEL"});
const ListaDeColunas kNfce{"EMPRESA,PEDIDO,STATUS,MENSAGEM,DANFCE_IMPRESSO,XML_DISTRIBUICAO,XML_CANCELAMENTO,"
                           "XML_INUTILIZACAO,XML_BACKUP,ULTIMA_CONSULTA,QTD_CONSULTAS"};
const ListaDeColunas kOrigem{"EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,TIPO_DOCUMENTO,DATA_EMISSAO,VALOR_DOCUMENTO,"
                             "QTDE_PARCELAS,USUARIO,CONTRATO,COMPLEMENTO,ORIGEM,ID_MOV_CCUSTO,PEDIDO_VENDA"};
// With what was paid: an instalment without it would read as open beside its write-offs.
const ListaDeColunas kDocumento{"EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_VENCIMENTO,DATA_VEN_UTIL,VALOR,ORIGEM,"
                                "LOCAL_COBRANCA,DATA_BAIXA,BANCO,BOLETA,USUARIO,DATA_FATURA,DATA_VENCTO_BASE,COMISSAO,"
                                "VALOR_EM_INDICE,VALOR_AMORTIZADO"};
const ListaDeColunas kBaixa{"EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,DATA_BAIXA,VALOR_BAIXA,JUROS,MULTA,"
                    "DESCONTO,USUARIO,JUROS_ORIGINAL,MULTA_ORIGINAL,",
                    "DESCONTO_ORIGINAL,AUTORIZADO,OUTROS,OUTROS_ORIGINAL,DINHEIRO,DEPOSITO,CREDITO_C_C,CHEQUE_AVISTA,"
                    "PRE_DATADO,CARTAO_CREDITO,ORIGEM,DOCUMENTO,TROCO,MOTIVO_DESCONTO,TIPO_BAIXA,LOCAL_COBRANCA,"
                    "EMPRESA_BAIXA"};
const ListaDeColunas kCheque{"EMPRESA,BANCO,AGENCIA,CONTA,NR_CHEQUE,CGC_CPF,TITULAR,TELEFONE,VENCIMENTO,VALOR,STATUS,USUARIO,"
                     "VENCIMENTO_UTIL,DATA_BAIXA,ORIGEM,VALOR_DISPONIVEL,",
                     "CONTA_CTB,DATA_EMISSAO,DATA_INCLUSAO,OBSERVACAO,TRANSACAO,VALOR_NEGOCIADO,EMPRESA_CCUSTO,"
                     "CODIGO_CCUSTO,EMPRESA_APL,CODIGO_APL,",
                     "ID_MOV_CCUSTO,PEDIDO_VENDA,CLIENTE,DATA_LIB_CREDITO,ID_CUSTODIA,ID_INTEGRACAO_CTB,COMPENSACAO,"
                     "DIGITOSAUX_CONTA,CMC7_DIV1,CMC7_DIV2,CMC7_DIV3,CMC7_TIPIFICACAO"};
const Linhas kChequeNulo{"CONTA_CTB",   "TRANSACAO",  "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL",
                         "CODIGO_APL", "ID_MOV_CCUSTO", "ID_CUSTODIA",  "ID_INTEGRACAO_CTB"};
const ListaDeColunas kParcela{"EMPRESA,PEDIDO,PARCELA,VENCIMENTO,VALOR,VENCIMENTO_ORIGINAL,VALOR_ORIGINAL,LOCAL_COBRANCA"};

using Troca = TrocaDeValor;

Troca nulos(const Linhas& colunas) {
    return [&colunas](const std::string& n) -> std::optional<std::string> {
        for (const auto& c : colunas)
            if (c == n) return "NULL";
        return std::nullopt;
    };
}

// "<insercao>", "(<columns>)", "VALUES", "(<values>)", with the columns in their lines.
db::SqlText insercao(const std::string& cabeca, const ListaDeColunas& lista, const Troca& troca = {}) {
    const std::vector<std::string>& colunas = lista.linhas();
    const std::vector<std::string> valores = lista.valores(troca);
    std::vector<std::string> l{cabeca};
    for (std::size_t i = 0; i < colunas.size(); ++i)
        l.push_back((i == 0 ? "(" : "") + colunas[i] + (i + 1 == colunas.size() ? ")" : ""));
    l.push_back("VALUES");
    for (std::size_t i = 0; i < valores.size(); ++i)
        l.push_back((i == 0 ? "(" : "") + valores[i] + (i + 1 == valores.size() ? ")" : ""));
    // Every order writes the same few statements: each is parsed once, by its own text.
    static thread_local std::unordered_map<std::string, db::SqlText> modelos;
    std::string chave;
    for (const std::string& linha : l) (chave += linha) += '\n';
    auto it = modelos.find(chave);
    if (it == modelos.end()) {
        if (modelos.size() >= 256) modelos.clear();
        db::SqlText t;
        t.setLines(std::move(l));
        it = modelos.emplace(std::move(chave), std::move(t)).first;
    }
    return it->second;
}

bool vazio(const db::Field& f) {
    if (f.IsNull()) return true;
    const std::string s = f.AsString();
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A read of the order's rows (FilhasDoPedido.h), opened on `q`: the same text the block's reads ahead
// answer.
void abre(db::Query& q, const db::SqlText& leitura) {
    PoeLiteral(q, leitura.Lines());
    q.Open();
}

// The rows of the table of the order (by its source number), opened on `q`.
void abreDoPedido(db::Query& q, const FilhaDoPedido& filha, const std::string& empresa, const std::string& pedido) {
    abre(q, LeituraDaFilha(filha, empresa, pedido));
}


// Fills the statement from the current row of `origem`, sets what the order's number and company
// make of it, and adds it to the batch.
db::SqlText preenchido(db::SqlText s, db::Query& origem, const Fonte& f,
                       const std::function<void(db::SqlText&)>& depois = {}) {
    PreenchePorNome(s, origem, {&f.a.SisCodEmpresaDestino, RegraObservacao::NaoSeAplica});
    for (const char* n : {"PEDIDO", "PEDIDO_VENDA"})
        for (std::size_t k = 0; k < s.ParamCount(); ++k)
            if (db::SameName(s.Params(k).Name(), n)) s.Params(k).setAsString(f.numero);
    if (depois) depois(s);
    return s;
}

void preenche(Texto& t, db::SqlText s, db::Query& origem, const Fonte& f,
              const std::function<void(db::SqlText&)>& depois = {}) {
    t.junta(preenchido(std::move(s), origem, f, depois));
}

// The key of the current row of `linha` in the destination: its company, the order's number there.
Chave chaveDe(const Fonte& f, db::Query& linha, const FilhaDoPedido& filha) {
    Chave c{{"EMPRESA", db::Value(f.a.SisCodEmpresaDestino)}};
    for (const char* n : filha.chave) {
        if (!n) break;
        if (std::string(n) == "PEDIDO" || std::string(n) == "PEDIDO_VENDA")
            c.emplace_back(n, db::Value(f.numero));
        else
            c.emplace_back(n, linha.FieldByName(n).value());
    }
    return c;
}

void mensagem(db::SqlText& t, db::Query& origem) {
    const db::Field& m = origem.FieldByName("MENSAGEM");
    for (std::size_t k = 0; k < t.ParamCount(); ++k)
        if (db::SameName(t.Params(k).Name(), "MENSAGEM")) {
            if (vazio(m))
                t.Params(k).setAsString("SEM RETORNO");
            else
                t.Params(k).setValue(m.value());
        }
}

// A column list of one combination of the settings, made once: a few serve every order of a run.
template <class Chave, class Faz>
const ListaDeColunas& porAjustes(std::map<Chave, ListaDeColunas>& listas, const Chave& chave, Faz faz) {
    auto it = listas.find(chave);
    if (it == listas.end()) it = listas.emplace(chave, faz()).first;
    return it->second;
}

// Every copy writes the whole header, whichever step brings the order: its carrier, vehicle and
// service invoice, its fiscal printer and Z reduction, the ICMS rule's group and the NFC-e group, so
// an order is whole when the step that writes it ends. A coupon sale names its printer's number and
// series in that order.
const ListaDeColunas& colunasDoCabecalho(const Fonte& f) {
    static thread_local std::map<std::tuple<bool, bool, bool>, ListaDeColunas> listas;
    const bool cupom = f.forma == Forma::Cupom;
    return porAjustes(listas, std::tuple{cupom, f.a.ExisteFormOrigem, f.a.UtilizaRegraicms}, [&] {
        ListaDeColunas c = kCabecalho;
        c.insereDepois("USUARIO", "TRANSPORTADORA").insereDepois("MODO_PARCELAS", "VEICULO");
        c.insereDepois("TIPO_FRETE", "NF_SERVICO");
        if (cupom) c.troca("SERIE_ECF", "NUMERO_ECF");
        if (f.a.ExisteFormOrigem) c.acrescenta(kCabecalhoFormOrigem);
        if (f.a.UtilizaRegraicms) c.acrescenta(kCabecalhoRegraIcms);
        c.acrescenta(kCabecalhoNfce);
        return c;
    });
}

// Columns the header statement writes as fixed text, not from the order.
bool fixaNoCabecalho(const Fonte& f, const std::string& n) {
    const bool periodo = f.forma != Forma::Especifica;
    return n == "ID_INTEGRACAO_CTB" || (periodo && n == "REGISTRADO");
}

// The header statement of the order, its values set.
db::SqlText insercaoDoCabecalho(const Fonte& f) {
    const bool periodo = f.forma != Forma::Especifica;
    db::SqlText t = insercao("INSERT INTO DBA.TBVENPEDIDO ", colunasDoCabecalho(f),
                             [&](const std::string& n) -> std::optional<std::string> {
                                 if (!fixaNoCabecalho(f, n)) return std::nullopt;
                                 return n == "REGISTRADO" ? "'S'" : "NULL";
                             });
    PreenchePorNome(t, f.pedido, {&f.a.SisCodEmpresaDestino,
                                  f.a.CopiarObservacaoPedido ? RegraObservacao::Copia : RegraObservacao::Nula});
    t.ParamByName("PEDIDO").setAsString(f.numero);
    if (!f.novoNumero && !periodo) t.ParamByName("REGISTRADO").setAsString("S");
    if (f.a.enviandopropostas && !periodo) {
        t.ParamByName("STATUS").setAsString("A");
        t.ParamByName("REGISTRADO").setAsString("N");
        t.ParamByName("PROPOSTA").setAsString("S");
        t.ParamByName("DATA_VENDA").setNull();
        t.ParamByName("DATA_PEDIDO").setAsDate(rtl::Date());
    }
    return t;
}

const ListaDeColunas& colunasDoItem(const Fonte& f) {
    static thread_local std::map<std::tuple<bool, bool, bool>, ListaDeColunas> listas;
    return porAjustes(listas, std::tuple{f.a.ExisteFormOrigem, f.a.UtilizaRegraicms, f.a.ExisteLayoutCodigo}, [&] {
        ListaDeColunas c = kItem;
        if (f.a.ExisteFormOrigem) c.acrescenta(kItemFormOrigem);
        if (f.a.UtilizaRegraicms) c.acrescenta(kItemRegraIcms);
        // The average tax-burden rate is a fiscal fact of the sale: every copy writes it where the schema has it.
        if (f.a.ExisteLayoutCodigo) c.acrescenta(kItemLayoutCodigo);
        return c;
    });
}

void item(Texto& t, const Fonte& f, db::Query& i) {
    const db::SqlText modelo = insercao("INSERT INTO DBA.TBVENITENSPEDIDO", colunasDoItem(f),
                                        [](const std::string& n) -> std::optional<std::string> {
                                            if (n == "ADICIONAL_SAIDA") return "NULL";
                                            return std::nullopt;
                                        });
    preenche(t, modelo, i, f, [&](db::SqlText& s) {
        s.ParamByName("COD_ST_ICMS")
            .setAsString(entrada::CstDoItem(i.FieldByName("COD_ST_ICMS"), i.FieldByName("ALIQUOTA_ICMS"),
                                            f.a.CstPadraoVen));
        if (f.a.UtilizaRegraicms)
            s.ParamByName("CST_ICMS_ECF")
                .setAsString(entrada::CstDoItem(i.FieldByName("CST_ICMS_ECF"), i.FieldByName("ALIQ_ICMS_ECF"),
                                                f.a.CstPadraoVen));
    });
}

// Each stock movement of the item, unless the destination company has that movement already. The
// guard is the movement's whole key: an item stocked in two places has two movements of one
// identifier, and both arrive. An identifier 0 is an item that moved no stock.
void movimentos(Texto& t, const Fonte& f, db::Query& item) {
    const db::Field& id = item.FieldByName("IDENTIFICADOR");
    if (id.IsNull() || id.AsInteger() == 0) return;
    db::Query& m = f.filhas;
    abre(m, LeituraDosMovimentos(f.empresa, id.AsInteger()));
    for (; !m.Eof(); m.Next()) {
        db::SqlText s;
        s.setLines({"IF NOT EXISTS (SELECT NULL FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = :EMPRESA AND IDENTIFICADOR = "
                    ":IDENTIFICADOR AND ORIGEM = :ORIGEM AND ALMOX = :ALMOX AND PRODUTO = :PRODUTO AND COR = :COR AND "
                    "TAMANHO = :TAMANHO)",
                    "BEGIN ", "INSERT INTO DBA.TBUNIMOV_ALMOX",
                    "(EMPRESA,PRODUTO,COR,TAMANHO,DATA,ALMOX,ORIGEM,IDENTIFICADOR,QUANTIDADE)", "VALUES",
                    "(:EMPRESA,:PRODUTO,:COR,:TAMANHO,:DATA,:ALMOX,:ORIGEM,:IDENTIFICADOR,:QUANTIDADE)", "END"});
        preenche(t, s, m, f);
    }
    m.Close();
}

// A coupon's customer the destination company lacks gets a row of its own in the batch.
void clienteDoCupom(Texto& t, const Fonte& f) {
    db::SqlText s;
    s.setLines({"IF NOT EXISTS(SELECT NULL FROM dba.TBUNICLIFOR WHERE CODIGO = :CLIENTE AND EMPRESA = :EMPRESA) begin ",
                "   INSERT INTO dba.TBUNICLIFOR ", "    (CODIGO,EMPRESA,USUARIO,INSCRICAO_SUFRAMA) ", "   VALUES ",
                "    (:CLIENTE,:EMPRESA,'CONVERSAO','') ", "END "});
    preenche(t, s, f.pedido, f);
}

}  // namespace

db::SqlText RegistroNfe(const Fonte& f, db::Query& linha, bool nfce) {
    const bool xml = f.a.CopiarInfoXMLDanfe;
    if (nfce)
        return preenchido(insercao("INSERT INTO DBA.TBVENNFCE", kNfce,
                                   [&](const std::string& n) -> std::optional<std::string> {
                                       if (!xml && n.rfind("XML_", 0) == 0) return "NULL";
                                       return std::nullopt;
                                   }),
                          linha, f, [&](db::SqlText& e) { mensagem(e, linha); });
    const bool longa = f.a.ExisteUltimaConsNFEOF && f.a.EXISTEUltimaConsNFEFC;
    return preenchido(insercao("INSERT INTO DBA.TBVENNFECORVANE", longa ? kNfeComConsulta : kNfe,
                               [&](const std::string& n) -> std::optional<std::string> {
                                   if (xml) return std::nullopt;
                                   // The period copies leave no empty answer behind.
                                   if (n == "MENSAGEM")
                                       return longa ? "'RETORNO NFE'" : f.forma == Forma::Especifica ? "''" : "NULL";
                                   if (n.rfind("XML_", 0) == 0) return "NULL";
                                   return std::nullopt;
                               }),
                      linha, f, [&](db::SqlText& e) { mensagem(e, linha); });
}

namespace {

// A receivable or cheque of the order whose key the destination holds for another order (or for
// none): writing it would take it from that order, so the order is not written.
void alheio(const Fonte& f, std::string_view tabela, const Chave& chave, const std::string& oQue) {
    if (!f.destino) return;
    db::Query& q = *f.destino;
    PoeLiteral(q, LinhasDaChave("SELECT PEDIDO_VENDA FROM DBA." + std::string(tabela), chave));
    q.Open();
    const bool tem = !q.Eof();
    const std::string dono = tem && !q.Fields(0).IsNull() ? q.Fields(0).AsString() : std::string();
    q.Close();
    if (!tem || dono == f.numero) return;
    throw std::runtime_error(oQue + " já está no banco de contingência " +
                             (dono.empty() ? std::string("sem pedido") : "no pedido " + dono) + ": o pedido " + f.numero +
                             " não foi gravado");
}

std::string campo(db::Query& q, const char* nome) { return q.FieldByName(nome).value().toText(); }

bool aPrazo(db::Query& p) {
    return !vazio(p.FieldByName("CLIENTE_FAT")) || p.FieldByName("CREDIARIO").AsString() == "S";
}

}  // namespace

// What the writers of the rows that hang on the order are given.
struct Escrita {
    Texto& t;
    const Fonte& f;
    const Antes& antes;
    const Falta* falta;  // a complement: what the destination lacks; none: the whole order
    std::string pedido;  // the official number

    bool guarda() const { return falta != nullptr; }
    // Whether the rows of table `i` are written: the order has them and, in a complement, lacks them.
    bool pede(std::size_t i) const { return (!falta || falta->filhas[i]) && Tem(kFilhasDoPedido[i], f); }
    // In a complement a row goes in only when the destination lacks its key.
    void guardado(const FilhaDoPedido& filha, const Chave& chave, const std::function<void()>& corpo) const {
        if (guarda()) {
            std::string sonda;
            for (const std::string& l : LinhasDaChave("SELECT NULL FROM DBA." + std::string(filha.tabela), chave))
                sonda += l + " ";
            t.literal("IF NOT EXISTS (" + sonda + ") BEGIN");
        }
        corpo();
        if (guarda()) t.literal("END");
    }
};

bool SemCliente(const Fonte& f) { return vazio(f.pedido.FieldByName("CLIENTE")); }
// Receivables, cheques and stock movements are not written for a proposal sent by the dialog: they
// arrive when it becomes a sale.
bool ComReceber(const Fonte& f) { return !f.a.enviandopropostas || f.forma != Forma::Especifica; }
bool ReceberAPrazo(const Fonte& f) { return ComReceber(f) && aPrazo(f.pedido); }
bool ReceberAVista(const Fonte& f) { return ComReceber(f) && !aPrazo(f.pedido); }

namespace escreve {

void Itens(const Escrita& e, const FilhaDoPedido& filha) {
    const Fonte& f = e.f;
    const bool itens = e.pede(kItens), comMovimentos = e.pede(kMovimentos);
    // In a complement that leaves the items as they are, the movements of the items the order holds.
    const auto move = [&](db::Query& item) {
        if (!e.falta || e.falta->filhas[kItens]) return true;
        const db::Field& id = item.FieldByName("IDENTIFICADOR");
        const std::vector<long long>& ids = e.falta->comMovimento;
        return !id.IsNull() && std::find(ids.begin(), ids.end(), id.AsInteger()) != ids.end();
    };
    db::Query& q = f.detalhe;
    abreDoPedido(q, filha, f.empresa, e.pedido);
    for (; !q.Eof(); q.Next()) {
        if (itens && e.antes.item) e.antes.item(q);
        if (comMovimentos && move(q)) movimentos(e.t, f, q);
        if (itens) item(e.t, f, q);
    }
    q.Close();
}

void Consumidor(const Escrita& e, const FilhaDoPedido& filha) {
    db::Query& q = e.f.filhas;
    abreDoPedido(q, filha, e.f.empresa, e.pedido);
    if (!q.Eof())
        e.guardado(filha, chaveDe(e.f, q, filha),
                   [&] { preenche(e.t, insercao("INSERT INTO DBA.TBVENCONSUMIDOR", kConsumidor), q, e.f); });
    q.Close();
}

// The NF-e record (one per order): in a complement, only one the order lacks.
void Nfe(const Escrita& e, const FilhaDoPedido& filha) {
    db::Query& q = e.f.filhas;
    abreDoPedido(q, filha, e.f.empresa, e.pedido);
    for (; !q.Eof(); q.Next())
        e.guardado(filha, chaveDe(e.f, q, filha), [&] { e.t.junta(RegistroNfe(e.f, q, false)); });
    q.Close();
}

void Nfce(const Escrita& e, const FilhaDoPedido& filha) {
    db::Query& q = e.f.filhas;
    abreDoPedido(q, filha, e.f.empresa, e.pedido);
    for (; !q.Eof(); q.Next()) e.t.junta(RegistroNfe(e.f, q, true));
    q.Close();
}

// Every receivable of the order, written anew: what the destination holds under the same
// documents goes first. In a complement, only an origin the destination lacks.
void Receber(const Escrita& e, const FilhaDoPedido& filha) {
    const Fonte& f = e.f;
    Texto& t = e.t;
    db::Query& o = f.filhas;
    abreDoPedido(o, filha, f.empresa, e.pedido);
    for (; !o.Eof(); o.Next()) {
        const Chave chave = chaveDe(f, o, filha);
        alheio(f, filha.tabela, chave,
               "O título " + campo(o, "SERIE") + " " + campo(o, "NR_DOCUMENTO") + " do cliente " + campo(o, "CLIENTE"));
        e.guardado(filha, chave, [&] {
            for (const char* tabela : {"TBRECBAIXA", "TBUNIBLOQUEIO", "TBRECDOCOCORRENCIA", "TBRECDOCUMENTO", "TBRECORIGEM"}) {
                const std::string cliente = std::string(tabela) == "TBUNIBLOQUEIO" ? "CODIGO_CLIENTE" : "CLIENTE";
                db::SqlText s;
                s.setLines({std::string("DELETE FROM DBA.") + tabela + " ",
                            "WHERE EMPRESA = :EMPRESA AND SERIE = :SERIE AND " + cliente +
                                " = :CLIENTE AND NR_DOCUMENTO = :NR_DOCUMENTO "});
                preenche(t, s, o, f);
            }
            preenche(t, insercao("INSERT INTO DBA.TBRECORIGEM", kOrigem), o, f);

            db::Query& d = f.detalhe;
            for (const char* tabela : {"TBRECDOCUMENTO", "TBRECBAIXA"}) {
                abre(d, LeituraDoTitulo(tabela, f.empresa, o.FieldByName("CLIENTE").value(), o.FieldByName("SERIE").value(),
                                        o.FieldByName("NR_DOCUMENTO").value()));
                for (; !d.Eof(); d.Next())
                    preenche(t,
                             std::string(tabela) == "TBRECDOCUMENTO"
                                 ? insercao("INSERT INTO DBA.TBRECDOCUMENTO", kDocumento)
                                 : insercao("INSERT INTO DBA.TBRECBAIXA", kBaixa),
                             d, f);
                d.Close();
            }
        });
    }
    o.Close();
}

void Cheques(const Escrita& e, const FilhaDoPedido& filha) {
    db::Query& q = e.f.filhas;
    abreDoPedido(q, filha, e.f.empresa, e.pedido);
    for (; !q.Eof(); q.Next()) {
        const Chave chave = chaveDe(e.f, q, filha);
        alheio(e.f, filha.tabela, chave,
               "O cheque " + campo(q, "NR_CHEQUE") + " do banco " + campo(q, "BANCO") + ", agência " +
                   campo(q, "AGENCIA") + ", conta " + campo(q, "CONTA"));
        e.guardado(filha, chave, [&] { preenche(e.t, InsercaoPreDatado(), q, e.f); });
    }
    q.Close();
}

void Parcelas(const Escrita& e, const FilhaDoPedido& filha) {
    db::Query& q = e.f.filhas;
    abreDoPedido(q, filha, e.f.empresa, e.pedido);
    for (; !q.Eof(); q.Next())
        e.guardado(filha, chaveDe(e.f, q, filha), [&] {
            preenche(e.t, insercao("INSERT INTO DBA.TBVENPEDIDO_PARCELAS", kParcela), q, e.f);
        });
    q.Close();
}

// The row keeps its identifier unless the destination company uses it already. In a complement, a
// row the order holds already (the same kind and moment) is not written again.
void DocumentosFiscais(const Escrita& e, const FilhaDoPedido& filha) {
    db::Query& q = e.f.filhas;
    abreDoPedido(q, filha, e.f.empresa, e.pedido);
    for (; !q.Eof(); q.Next()) {
        db::SqlText s;
        s.setLines({"SET @IDDOCFISCAL = :IDSEQPEDIDODOCFISCAL ",
                    "IF EXISTS(SELECT NULL FROM  DBA.TBVENPEDIDO_DOC_FISCAL WHERE EMPRESA = :EMPRESA AND "
                    "IDSEQPEDIDODOCFISCAL = :IDSEQPEDIDODOCFISCAL) BEGIN ",
                    "   SET @IDDOCFISCAL = (SELECT MAX(IDSEQPEDIDODOCFISCAL) + 1 FROM DBA.TBVENPEDIDO_DOC_FISCAL WHERE "
                    "EMPRESA = :EMPRESA) ",
                    "END ", "INSERT INTO DBA.TBVENPEDIDO_DOC_FISCAL", "(EMPRESA,IDSEQPEDIDODOCFISCAL,PEDIDO,DATADOC,TIPODOC)",
                    "VALUES", "(:EMPRESA,@IDDOCFISCAL,:PEDIDO,:DATADOC,:TIPODOC)"});
        e.guardado(filha, chaveDe(e.f, q, filha), [&] { preenche(e.t, s, q, e.f); });
    }
    q.Close();
}

}  // namespace escreve

namespace {

// The rows that hang on the order, those `falta` names (all when none), before the closing switch:
// each table's writer, once for the tables it writes together.
void filhas(Texto& t, const Fonte& f, const Antes& antes, const Falta* falta) {
    const Escrita e{t, f, antes, falta, f.pedido.FieldByName("PEDIDO").AsString()};
    for (std::size_t i = 0; i < kNumeroDeFilhas;) {
        const FilhaDoPedido& filha = kFilhasDoPedido[i];
        bool pedida = false;
        for (; i < kNumeroDeFilhas && kFilhasDoPedido[i].escritor == filha.escritor; ++i) pedida = pedida || e.pede(i);
        if (pedida) filha.escritor(e, filha);
    }
}

// The batch's block, the switch inside it.
void abre(Texto& t) {
    t.literal("BEGIN");
    t.literal("DECLARE @IDDOCFISCAL INTEGER ");
    t.desliga("", "");
}

void fecha(Texto& t) {
    t.liga("", "");
    t.literal("END");
}

const char* const kChaveDoItem[] = {"PRODUTO", "COR", "TAMANHO", "AGRUPAMENTO"};

// The items of the order with the average tax-burden rate (`com`) or without it, by key.
std::map<std::vector<std::string>, db::Value> itensPorAliquota(db::Query& q, const std::string& empresa,
                                                               const std::string& pedido, bool com) {
    AbreVinculado(q,
                  {std::string("SELECT PRODUTO, COR, TAMANHO, AGRUPAMENTO, AliqMedTrib FROM DBA.TBVENITENSPEDIDO WHERE "
                               "EMPRESA = :E AND PEDIDO = :P AND AliqMedTrib IS ") + (com ? "NOT NULL" : "NULL")},
                  {{"E", db::Value(empresa)}, {"P", db::Value(pedido)}});
    std::map<std::vector<std::string>, db::Value> m;
    for (; !q.Eof(); q.Next()) {
        std::vector<std::string> k;
        for (int i = 0; i < 4; ++i) k.push_back(Literal(q.Fields(i).value()));
        m[k] = q.Fields(4).value();
    }
    q.Close();
    return m;
}

// The identifiers of the order's items that move stock.
std::vector<long long> identificadores(db::Query& q, const std::string& empresa, const std::string& pedido) {
    AbreVinculado(q,
                  {"SELECT IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = :E AND PEDIDO = :P AND IDENTIFICADOR "
                   "<> 0"},
                  {{"E", db::Value(empresa)}, {"P", db::Value(pedido)}});
    std::vector<long long> ids;
    for (; !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
    q.Close();
    return ids;
}

// The stock movements of company `empresa` of these identifiers.
long long contaMovimentos(db::Query& q, const std::string& empresa, const std::vector<long long>& ids) {
    if (ids.empty()) return 0;
    std::string lista;
    for (long long id : ids) lista += (lista.empty() ? "" : ",") + std::to_string(id);
    PoeLiteral(q, {"SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = " + LiteralTexto(empresa) +
                   " AND IDENTIFICADOR IN (" + lista + ")"});
    q.Open();
    const long long n = q.Fields(0).AsInteger();
    q.Close();
    return n;
}

// The number of rows of each table that hangs on order `pedido` of `empresa`, in one statement.
Contagem conta(db::Query& q, const std::string& empresa, const std::string& pedido, const AjustesCopia& a) {
    AbreVinculado(q, {"SELECT " + SubconsultasDaContagem(a, ":E", ":P")},
                  {{"E", db::Value(empresa)}, {"P", db::Value(pedido)}});
    Contagem c = ContagemDaLinha(q, 0);
    q.Close();
    return c;
}

}  // namespace

std::shared_ptr<const CabecalhoLido::Nomes> CabecalhoLido::NomesDe(db::Query& q, std::size_t de) {
    auto nomes = std::make_shared<Nomes>();
    for (std::size_t i = de; i < q.FieldCount(); ++i) {
        std::string n = q.Fields(i).FieldName();
        for (char& c : n) c = text::upperAscii(c);
        nomes->emplace(std::move(n), i - de);  // the first of a name, as FindField
    }
    return nomes;
}

CabecalhoLido CabecalhoLido::Da(db::Query& q, const std::shared_ptr<const Nomes>& nomes, std::size_t de) {
    std::vector<db::Value> v;
    v.reserve(q.FieldCount() - de);
    for (std::size_t i = de; i < q.FieldCount(); ++i) v.push_back(q.Fields(i).value());
    return {nomes, std::move(v)};
}

const db::Value* CabecalhoLido::campo(std::string_view nome) const {
    // The names asked for are the schema's, in upper case already.
    if (const auto it = nomes_->find(nome); it != nomes_->end()) return &valores_[it->second];
    std::string n(nome);
    for (char& c : n) c = text::upperAscii(c);
    const auto it = nomes_->find(n);
    return it == nomes_->end() ? nullptr : &valores_[it->second];
}

db::SqlText InsercaoPreDatado() { return insercao("INSERT INTO DBA.TBRECPREDATADO ", kCheque, nulos(kChequeNulo)); }

namespace {
// What goes before the order's header: its related-order marker, its Z reduction (made present
// through its copy) and a coupon sale's customer row.
void antesDoCabecalho(const Fonte& f, const Antes& antes, Texto& t) {
    db::Query& p = f.pedido;
    // An identifier the engine reads as a number is written as one, never as text.
    const db::Field& relacionado = p.FieldByName("ID_PEDIDO_RELACIONADO");
    if (!relacionado.IsNull() && relacionado.AsInteger() != 0) {
        const std::string id = std::to_string(relacionado.AsInteger());
        t.literal("IF NOT EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO_RELACIONADOS WHERE ID_PEDIDO_RELACIONADO  = " + id +
                  ") BEGIN ");
        t.literal("INSERT INTO DBA.TBVENPEDIDO_RELACIONADOS (ID_PEDIDO_RELACIONADO) VALUES (" + id + ") END");
    }

    const db::Field& reducao = p.FieldByName("ID_ECFREDUCAO");
    if (!reducao.IsNull() && reducao.AsInteger() != 0 && antes.reducao) antes.reducao(reducao.AsInteger());
    if (f.forma == Forma::Cupom && !vazio(p.FieldByName("CLIENTE"))) clienteDoCupom(t, f);
}
}  // namespace

void Lote(const Fonte& f, const Antes& antes, Texto& t) {
    abre(t);
    antesDoCabecalho(f, antes, t);
    t.junta(insercaoDoCabecalho(f));
    filhas(t, f, antes, nullptr);
    fecha(t);
}

namespace {
// The header's columns a copy of `f`'s kind fills where the destination holds NULL: all it writes
// but the key and what it writes as fixed text. A few lists serve every order of a run.
const std::vector<std::string>& colunasQueCompleta(const Fonte& f) {
    using Chave = std::tuple<int, bool, bool, bool>;
    static thread_local std::map<Chave, std::vector<std::string>> listas;
    const auto [it, nova] = listas.try_emplace(
        Chave{static_cast<int>(f.forma), f.a.ExisteFormOrigem, f.a.UtilizaRegraicms, f.a.CopiarObservacaoPedido});
    if (nova)
        for (const std::string& n : colunasDoCabecalho(f).nomes())
            if (n != "EMPRESA" && n != "PEDIDO" && n != "REGISTRADO" && !fixaNoCabecalho(f, n) &&
                (n != "OBSERVACAO" || f.a.CopiarObservacaoPedido))
                it->second.push_back(n);
    return it->second;
}

// Whether the destination's header holds NULL in a column the copy of `f`'s kind writes where the
// official order has a value.
bool cabecalhoIncompleto(const Fonte& f, const CabecalhoLido& sonda) {
    for (const std::string& n : colunasQueCompleta(f)) {
        const db::Value* aqui = sonda.campo(n);
        if (!aqui || !aqui->isNull()) continue;
        const db::Field* oficial = f.pedido.FindField(n);
        if (oficial && !oficial->IsNull()) return true;
    }
    return false;
}

std::string textoDe(const CabecalhoLido& c, const char* n) {
    const db::Value* v = c.campo(n);
    if (!v) throw std::runtime_error(std::string("Field '") + n + "' not found");
    return db::FieldString(*v);  // as Field::AsString reads it
}

// What the header lacks, and what the destination's header says of the rows that hang on it.
struct Destino {
    bool proposta = false, cancelada = false;
};
Destino cabecalhoQueFalta(const Fonte& f, const CabecalhoLido& sonda, Falta& falta) {
    Destino d;
    d.proposta = textoDe(sonda, "PROPOSTA") == "S";
    // A sale cancelled there lost its receivables and its stock movements on purpose.
    d.cancelada = textoDe(sonda, "STATUS") == "C";
    const bool venda = f.pedido.FieldByName("PROPOSTA").AsString() != "S";
    falta.venda = d.proposta && venda && !(f.a.enviandopropostas && f.forma == Forma::Especifica);
    // The header: what the copy would write where the destination holds nothing. Its statement is
    // made only when a column the destination holds NULL has a value in the official order.
    const bool candidata = falta.venda || cabecalhoIncompleto(f, sonda);
    // Whether the single copy would find the header whole as well (its columns are its own), read
    // while the destination's row is at hand: the later steps of a run copy the order so.
    if (f.forma == Forma::Especifica) {
        falta.cabecalhoDaEspecifica = !candidata;
    } else {
        Fonte especifica = f;
        especifica.forma = Forma::Especifica;
        falta.cabecalhoDaEspecifica =
            !(d.proposta && venda && !f.a.enviandopropostas) && !cabecalhoIncompleto(especifica, sonda);
    }
    db::SqlText cabecalho = candidata ? insercaoDoCabecalho(f) : db::SqlText();
    if (falta.venda) {
        // A proposal is a quote: the sale it became takes its place whole, every column as the
        // copy writes it (customer, values and days included).
        for (std::size_t k = 0; k < cabecalho.ParamCount(); ++k) {
            const std::string& n = cabecalho.Params(k).Name();
            if (n != "EMPRESA" && n != "PEDIDO") falta.cabecalho.emplace_back(n, cabecalho.Params(k).AsValue());
        }
        for (const std::string& n : colunasDoCabecalho(f).nomes())
            if (fixaNoCabecalho(f, n)) falta.cabecalho.emplace_back(n, n == "REGISTRADO" ? db::Value("S") : db::Value());
        return d;
    }
    for (std::size_t k = 0; k < cabecalho.ParamCount(); ++k) {
        const db::Param& p = cabecalho.Params(k);
        const std::string& n = p.Name();
        if (n == "EMPRESA" || n == "PEDIDO" || n == "REGISTRADO") continue;
        const db::Value v = p.AsValue();
        const db::Value* campo = sonda.campo(n);
        if (!v.isNull() && campo && campo->isNull()) falta.cabecalho.emplace_back(n, v);
    }
    return d;
}

// The rows that hang on the order, from both counts. False when the answer needs more reads: which
// of the destination's items move stock, or lack the tax-burden rate.
bool filhasQueFaltam(const Fonte& f, const Destino& aqui, const Contagem& o, const Contagem& d, Falta& falta) {
    // Stock moves for the items the order holds, once it is a sale there.
    const bool vendaNoDestino = !aqui.proposta || falta.venda;
    static_assert(kItens < kMovimentos, "the movements' answer follows the items'");
    for (std::size_t i = 0; i < kNumeroDeFilhas; ++i) {
        const FilhaDoPedido& filha = kFilhasDoPedido[i];
        // Cancelled first: the cancelled sales' selection has no payment condition to ask.
        if ((filha.perdidasNaCancelada && aqui.cancelada) || !Tem(filha, f)) continue;
        const long long oficial = o.filhas[i], destino = d.filhas[i];
        switch (filha.regra) {
        case Regra::Menos: falta.filhas[i] = destino < oficial; break;
        case Regra::Todas: falta.filhas[i] = destino == 0 && oficial > 0; break;
        case Regra::DosItens: falta.filhas[i] = vendaNoDestino && (falta.filhas[kItens] || destino < oficial); break;
        }
    }
    const bool itens = falta.filhas[kItens];
    return !(falta.filhas[kMovimentos] && !itens) &&
           !(f.a.ExisteLayoutCodigo && !itens && d.comAliquota < o.comAliquota);
}
}  // namespace

Falta OQueFalta(const Fonte& f, db::Query& sonda, bool filhasInteiras) {
    Falta falta;
    AbreVinculado(sonda, {"SELECT * FROM DBA.TBVENPEDIDO WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO"},
                  {{"EMPRESA", db::Value(f.a.SisCodEmpresaDestino)}, {"PEDIDO", db::Value(f.numero)}});
    if (sonda.Eof()) throw std::runtime_error("O pedido " + f.numero + " não está no banco de contingência");
    const CabecalhoLido lido = CabecalhoLido::Da(sonda, CabecalhoLido::NomesDe(sonda, 0), 0);
    sonda.Close();
    const Destino aqui = cabecalhoQueFalta(f, lido, falta);
    if (filhasInteiras || falta.venda) return falta;

    const std::string pedido = f.pedido.FieldByName("PEDIDO").AsString();
    const Contagem o = conta(f.filhas, f.empresa, pedido, f.a);
    const Contagem d = conta(sonda, f.a.SisCodEmpresaDestino, f.numero, f.a);
    if (filhasQueFaltam(f, aqui, o, d, falta)) return falta;
    const bool itens = falta.filhas[kItens];
    if (bool& movimentos = falta.filhas[kMovimentos]; movimentos && !itens) {
        falta.comMovimento = identificadores(sonda, f.a.SisCodEmpresaDestino, f.numero);
        movimentos = d.filhas[kMovimentos] < contaMovimentos(f.filhas, f.empresa, falta.comMovimento);
    }
    // Items written without the average tax-burden rate (by a copy that left it out) get it, each
    // item the official order has under the same key.
    if (f.a.ExisteLayoutCodigo && !itens && d.comAliquota < o.comAliquota) {
        const auto oficiais = itensPorAliquota(f.filhas, f.empresa, pedido, true);
        for (const auto& [k, v] : itensPorAliquota(sonda, f.a.SisCodEmpresaDestino, f.numero, false))
            if (const auto it = oficiais.find(k); it != oficiais.end()) falta.aliquotas.emplace_back(k, it->second);
    }
    return falta;
}

bool CabecalhoEscritoDaEspecifica(const Fonte& f) {
    // The header as the batch wrote it: its statement's values, and what it writes as fixed text.
    const db::SqlText cabecalho = insercaoDoCabecalho(f);
    auto nomes = std::make_shared<CabecalhoLido::Nomes>();
    std::vector<db::Value> valores;
    const auto poe = [&](std::string n, db::Value v) {
        for (char& c : n) c = text::upperAscii(c);
        if (nomes->emplace(std::move(n), valores.size()).second) valores.push_back(std::move(v));
    };
    for (std::size_t k = 0; k < cabecalho.ParamCount(); ++k) poe(cabecalho.Params(k).Name(), cabecalho.Params(k).AsValue());
    for (const std::string& n : colunasDoCabecalho(f).nomes())
        if (fixaNoCabecalho(f, n)) poe(n, n == "REGISTRADO" ? db::Value("S") : db::Value());
    Falta falta;
    cabecalhoQueFalta(f, CabecalhoLido(std::move(nomes), std::move(valores)), falta);
    return falta.cabecalhoDaEspecifica;
}

std::optional<Falta> OQueFaltaLido(const Fonte& f, const CabecalhoLido& cabecalho, const Contagem& oficial,
                                   const Contagem& destino, bool filhasInteiras) {
    Falta falta;
    const Destino aqui = cabecalhoQueFalta(f, cabecalho, falta);
    if (filhasInteiras || falta.venda || filhasQueFaltam(f, aqui, oficial, destino, falta)) return falta;
    return std::nullopt;
}

void Complemento(const Fonte& f, const Antes& antes, const Falta& falta, Texto& t) {
    abre(t);
    if (falta.venda) {
        // The proposal's rows go, the sale's come whole, under the number the copy has.
        antesDoCabecalho(f, antes, t);
        const std::string e = LiteralTexto(f.a.SisCodEmpresaDestino), p = LiteralTexto(f.numero);
        for (std::string s : EliminacaoDasFilhas()) {
            for (const auto& [nome, literal] : {std::pair{":EMPRESA", e}, std::pair{":PEDIDO", p}})
                for (std::size_t i = s.find(nome); i != std::string::npos; i = s.find(nome, i + literal.size()))
                    s.replace(i, std::string(nome).size(), literal);
            t.literal(s);
        }
    }
    if (!falta.cabecalho.empty()) {
        std::string sets;
        for (const auto& [coluna, valor] : falta.cabecalho)
            sets += (sets.empty() ? "" : ", ") + coluna + " = " + LiteralDoParametro(valor, coluna);
        t.literal("UPDATE DBA.TBVENPEDIDO SET " + sets + " WHERE EMPRESA = " + LiteralTexto(f.a.SisCodEmpresaDestino) +
                  " AND PEDIDO = " + LiteralTexto(f.numero));
    }
    filhas(t, f, antes, falta.venda ? nullptr : &falta);
    for (const auto& [chave, aliquota] : falta.aliquotas) {
        std::string onde = "EMPRESA = " + LiteralTexto(f.a.SisCodEmpresaDestino) + " AND PEDIDO = " + LiteralTexto(f.numero);
        for (std::size_t i = 0; i < chave.size(); ++i) onde += std::string(" AND ") + kChaveDoItem[i] + " = " + chave[i];
        t.literal("UPDATE DBA.TBVENITENSPEDIDO SET AliqMedTrib = " + Literal(aliquota) + " WHERE " + onde +
                  " AND AliqMedTrib IS NULL");
    }
    fecha(t);
}

}  // namespace talvex::transfer::venda
