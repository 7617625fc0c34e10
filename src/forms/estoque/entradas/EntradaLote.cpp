// The batch of one stock entry: each statement filled by name from its source row and inlined at
// once, inside the entry's guard, so a second run never writes an entry twice.
#include <functional>

#include "forms/copiador/Preenchimento.h"
#include "forms/estoque/entradas/EntradaPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer::entrada {

using namespace copiador;

namespace {

// Written as NULL whatever the source holds: links to records the contingency database has not.
const std::vector<std::string> kCabecalhoNulo{"AUTORIZACAO_COMPRA", "EMPRESA_CCUSTO", "CODIGO_CCUSTO",
                                              "PEDIDO_DEVOLUCAO",   "ID_INTEGRACAO_CTB", "CONTA_CTB",
                                              "HISTORICO_CTB",      "ID_CONFENTRADA",    "ID_ENTRADA"};

// The pieces are joined with no separator, so a comma must sit at each joint; the joined string
// gives both the column list and, through ValoresDasColunas, the VALUES list.
const std::vector<std::string> kCabecalho{
    "EMPRESA,FORNECEDOR,SERIE,NUMERO_NF,DATA_EMISSAO,DATA_ENTRADA,COD_NAT_OPERACAO,VALOR_NF,AUTORIZACAO_COMPRA,"
    "PRAZO_COMPRA,",
    "AUTORIZADO_POR,DATA_AUTORIZACAO,USUARIO,DATA_DIGITACAO,EMPRESA_CCUSTO,CODIGO_CCUSTO,PEDIDO_DEVOLUCAO,STATUS,"
    "ALIQUOTA_ICMS,DATA_HORA_CANCELAMENTO,",
    "USUARIO_CANCELAMENTO,ID_INTEGRACAO_CTB,CONTA_CTB,HISTORICO_CTB,ID_CONFENTRADA,ID_ENTRADA",
    ",GERA_NFE_ENTRADA,OID_LOTE_CORVANE,ARQUIVO_DANFE_CORVANE,CHAVE_ACESSO_DANFE,MOD_FRETE,TRANSPORTADORA,VEICULO,"
    "USUARIO_TRANSMISSAO_CORVANE,OBSERVACAO,INTEGRADO_ESF,NUMERO_NF_INUTILIZADO,GERA_ESTOQUE"};

// These are joined the same way as kCabecalho; a missing comma at a joint would merge two column
// names.
const std::vector<std::string> kItem{
    "EMPRESA,FORNECEDOR,SERIE,NUMERO_NF,PRODUTO,COR,TAMANHO,QUANTIDADE,VALOR_UNITARIO,FRETE_UNITARIO,"
    "ATUALIZOU_PRECO_REPOSICAO,",
    "PASSIVO_ESTORNO,QTD_ESTORNADA,QTD_TRIBUTADA,CREDITO_ICMS_UNITARIO,USUARIO,PRECO_REPOSICAO_ANT,"
    "FRETE_REPOSICAO_ANT,CUSTO_PRODUTO_ANT,",
    "CUSTO_FRETE_ANT,PRAZO_ULT_COMPRA_ANT,FP_DATA_ULT_COMPRA,FP_VALOR_ULT_COMPRA,FP_FRETE_ULT_COMPRA,"
    "FP_PRAZO_ULT_COMPRA,FP_DATA_ENTRADA,VALOR_TOTAL_IPI,IDENTIFICADOR,BASE_CALC_ICMS_UNIT,",
    "CREDITO_PIS_UNITARIO,CREDITO_COFINS_UNITARIO,CUSTO_PRODUTO_CTB_ANT,PRECO_REPOSICAO_CTB_ANT,CUSTO_PRODUTO_UNIT,"
    "VALOR_ADICIONAL_UNIT,VALOR_ICMSGARANTIDO_UNIT,SEQ_ITEM,CREDITO_IPI_UNITARIO,",
    "PRECO_VENDA_INFORMADO,PRECO_VENDA_MINIMO,PRECO_VENDA_MINIMO_LIB,PERC_VENDA_MINIMO,PERC_VENDA_MINIMO_LIB,"
    "PESO_UNITARIO,PESO_UNITARIO_ANT,LOTEVALIDADE,ID_LOTEVALIDADE,ALIQUOTA_ICMS_NORMAL",
    ",CST_ICMS,BASE_CALC_ICMS_ST_UNIT,ALIQUOTA_ICMS_ST,VALOR_ICMS_ST_UNIT,CST_IPI,ID_APUR,COD_ENQ_IPI,BASE_CALC_IPI,"
    "ALIQUOTA_IPI,CST_PIS,BASE_CALC_PIS_UNIT,",
    "ALIQUOTA_PIS,CST_COFINS,BASE_CALC_COFINS_UNIT,ALIQUOTA_COFINS,CFOP,PERC_RED_BC_ICMS,MOD_DET_BASE_ICMS,"
    "MOD_DET_BASE_ICMS_ST,PERC_RED_BC_ICMS_ST,PERC_MVA_ICMS_ST,",
    "CUSTO_PRODUTO_CMP,PRECO_REPOSICAO_CMP,ICMS_ST_COMPOE_TOTAL_NF",
    ",VALOR_ICMS_ST_TOTAL,BASE_CALC_ICMS_ST_TOTAL,BASE_CALC_ICMS_TOTAL,VALOR_ICMS_TOTAL,BASE_CALC_ICMS_OUTRAS_OBRIG,"
    "VALOR_ICMS_OUTRAS_OBRIG,ALIQUOTA_ICMS_OUTRAS_OBRIG",
    ",VALOR_ADIC_TOTAL_OUTROS_ESF,VALOR_ADIC_TOTAL_SEGURO_ESF,VALOR_ADIC_TOTAL_DESCONTO_ESF,VALOR_ADIC_TOTAL_FRETE_ESF,"
    "VALOR_ADIC_TOTAL_FRETE,VALOR_ADIC_TOTAL_DESCONTO,VALOR_ADIC_TOTAL_SEGURO,VALOR_ADIC_TOTAL_OUTROS,"
    "VALOR_ADICIONAL_UNITESF,MOV_LOTE_PRODUTO,",
    "CSOSN,PCREDSN,VCREDICMSSN,PREDBC,VBCSTRET,VICMSSTRET,VALORUNITARIOGRADE,COMPOEDOCPAGAR,GEROU_ESTOQUE,"
    "VLR_ICMS_DIFERENCIAL,CUSTO_IR_ANT",
    ",ALIQUOTA_DIFAL_ENT,BASE_CALC_DIFAL_ENT,VALOR_DIFAL_ENT,QTD_PERDIDA"};

// The child rows of an entry: table, columns, and those written NULL.
struct Filha {
    const char* tabela;
    const char* colunas;
    // The one column written NULL, compared whole against each column name.
    const char* nula;
};
// These are written after the items, in this order: instalments, additions, then additions per
// item.
constexpr Filha kFilhas[] = {
    {"TBESTENTRADA_PRAZOCOMPRA", "EMPRESA,FORNECEDOR,SERIE,NUMERO_NF,PARCELA,NUMERO_DOC,VENCIMENTO,VALOR", ""},
    {"TBESTENTRADA_ADICIONAIS", "EMPRESA,FORNECEDOR,SERIE,NUMERO_NF,ADICIONAL,VALOR,ID_INTEGRACAO_CTB",
     "ID_INTEGRACAO_CTB"},
    {"TBESTENTRADA_ADICIONAIS_ITENS", "EMPRESA,FORNECEDOR,SERIE,NUMERO_NF,ADICIONAL,PRODUTO,COR,TAMANHO,VALOR", ""},
};

bool em(const std::vector<std::string>& lista, const std::string& nome) {
    for (const auto& n : lista)
        if (n == nome) return true;
    return false;
}

// The rows of DBA.<tabela> that belong to the entry, opened on `q`.
void abreDaEntrada(db::Query& q, const std::string& tabela, db::Query& e, const std::string& empresa) {
    // The key is passed in ChaveDaEntrada order (supplier, number, series), read from the entry's
    // current row.
    PoeDaEntrada(q, tabela,
                 {e.FieldByName("FORNECEDOR").value(), e.FieldByName("NUMERO_NF").value(), e.FieldByName("SERIE").value()},
                 empresa);
    q.Open();
}

void cabecalho(db::SqlText& t, const FonteLote& f, const std::string& destino) {
    // This guard holds the whole batch: its BEGIN is closed only by one of the two ENDs of
    // TextoDoLote, so when the destination already has the entry, no item, movement or child row
    // is written either.
    t.Add("IF NOT EXISTS (SELECT NULL FROM DBA.TBESTENTRADA WHERE EMPRESA = :EMPRESA AND FORNECEDOR = :FORNECEDOR "
          "AND SERIE = :SERIE AND NUMERO_NF = :NUMERO_NF )");
    t.Add("BEGIN");
    t.Add("   INSERT INTO DBA.TBESTENTRADA ");
    std::string colunas;
    for (const auto& l : kCabecalho) colunas += l;
    t.Add("   (" + colunas + ")");
    t.Add("   VALUES");
    // Each column gets NULL if it is listed in kCabecalhoNulo, 'C' for STATUS when re-copying as
    // cancelled, and otherwise what ValoresDasColunas makes of it, which is filled from the entry
    // row.
    t.Add("   (" + ValoresDasColunas(colunas, [&](const std::string& n) -> std::optional<std::string> {
              if (em(kCabecalhoNulo, n)) return "NULL";
              if (n == "STATUS" && f.RepComoCancelado) return "'C'";
              return std::nullopt;
          }) + ")");
    PreenchePorNome(t, f.entrada, {&destino, RegraObservacao::NaoSeAplica});
    // The parameters are inlined at once, because the later statements in the same text reuse
    // names such as :EMPRESA with other rows' values.
    Parametros(t);
}

void movimentos(db::SqlText& t, db::Query& m, const FonteLote& f, const db::Field& identificador,
                const std::string& destino) {
    // `m` is reset and reopened for each item's IDENTIFICADOR, and closed before the caller reuses
    // it.
    PoeMovimentos(m, f.empresa, identificador.AsInteger());
    m.Open();
    for (; !m.Eof(); m.Next()) {
        // Each movement has its own guard inside the entry's, so a movement the destination
        // already holds is kept while the others go in.
        t.Add("IF NOT EXISTS (SELECT NULL FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = :EMPRESA AND IDENTIFICADOR = "
              ":IDENTIFICADOR)");
        t.Add("BEGIN ");
        t.Add("  INSERT INTO DBA.TBUNIMOV_ALMOX");
        t.Add("  (EMPRESA,PRODUTO,COR,TAMANHO,DATA,ALMOX,ORIGEM,IDENTIFICADOR,QUANTIDADE)");
        t.Add("  VALUES");
        t.Add("  (:EMPRESA,:PRODUTO,:COR,:TAMANHO,:DATA,:ALMOX,:ORIGEM,:IDENTIFICADOR,:QUANTIDADE) ");
        t.Add("END");
        PreenchePorNome(t, m, {&destino, RegraObservacao::NaoSeAplica});
        Parametros(t);
    }
    m.Close();
}

void item(db::SqlText& t, db::Query& i, const AjustesCopia& a, const std::string& destino) {
    t.Add("INSERT INTO DBA.TBESTITENSENTRADA");
    std::string colunas;
    for (const auto& l : kItem) colunas += l;
    t.Add("(" + colunas + ")");
    t.Add("VALUES");
    t.Add("(" + ValoresDasColunas(colunas, [](const std::string& n) -> std::optional<std::string> {
              // The two previous-term columns go NULL; every other column comes from the item row.
              if (n == "PRAZO_ULT_COMPRA_ANT" || n == "FP_PRAZO_ULT_COMPRA") return "NULL";
              return std::nullopt;
          }) + ")");
    PreenchePorNome(t, i, {&destino, RegraObservacao::NaoSeAplica});
    // This overrides the CST bound from the row with CstDoItem's choice, before Parametros inlines
    // it.
    t.ParamByName("CST_ICMS").setAsString(
        CstDoItem(i.FieldByName("CST_ICMS"), i.FieldByName("ALIQUOTA_ICMS_NORMAL"), a.CstPadraoEnt));
    Parametros(t);
}

void filhas(db::SqlText& t, db::Query& q, const FonteLote& f, const std::string& destino) {
    // `q` is the query that held the stock movements; each child table resets and reopens it and
    // closes it when done.
    for (const Filha& filha : kFilhas) {
        abreDaEntrada(q, filha.tabela, f.entrada, f.empresa);
        for (; !q.Eof(); q.Next()) {
            t.Add(std::string("INSERT INTO DBA.") + filha.tabela);
            t.Add(std::string(" (") + filha.colunas + ")");
            t.Add(" VALUES (" + ValoresDasColunas(filha.colunas, [&](const std::string& n) -> std::optional<std::string> {
                      if (n == filha.nula) return "NULL";
                      return std::nullopt;
                  }) + ")");
            PreenchePorNome(t, q, {&destino, RegraObservacao::NaoSeAplica});
            Parametros(t);
        }
        q.Close();
    }
}

}  // namespace

void PoeDaEntrada(db::Query& q, const std::string& tabela, const ChaveDaEntrada& k, const std::string& empresa) {
    // The reset clears an earlier table's or entry's text and parameters from a reused query.
    q.Reset();
    q.SQL().Add("SELECT * FROM DBA." + tabela + (tabela == "TBESTITENSENTRADA" ? "  " : ""));
    q.SQL().Add("WHERE EMPRESA = :EMPRESA AND FORNECEDOR = :FORNECEDOR AND NUMERO_NF = :NF AND SERIE = :SERIE ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("FORNECEDOR").setValue(k.fornecedor);
    q.ParamByName("NF").setValue(k.nf);
    q.ParamByName("SERIE").setValue(k.serie);
    Parametros(q.SQL());
}

void PoeMovimentos(db::Query& q, const std::string& empresa, long long identificador) {
    q.Reset();
    q.SQL().Add("SELECT * FROM DBA.TBUNIMOV_ALMOX ");
    q.SQL().Add("WHERE EMPRESA = :EMPRESA AND IDENTIFICADOR = :ID ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("ID").setAsInteger(identificador);
    Parametros(q.SQL());
}

// The items come first, then the tables of kFilhas in their order, the same order TextoDoLote
// writes them.
std::vector<std::string> TabelasDaEntrada() {
    std::vector<std::string> t{"TBESTITENSENTRADA"};
    for (const Filha& f : kFilhas) t.emplace_back(f.tabela);
    return t;
}

std::string CstDoItem(const db::Field& cst, const db::Field& aliquotaNormal, const std::string& padrao) {
    std::string s = cst.IsNull() ? std::string() : cst.AsString();
    // An empty or "00" CST takes the default; then a normal ICMS rate of 0 forces "060" whatever
    // came before. For example, "00" with rate 0 gives "060", and "" with rate 12 gives `padrao`.
    if (s.empty() || s == "00") s = padrao;
    if (aliquotaNormal.AsFloat() == 0) s = "060";
    return s;
}

db::SqlText TextoDoLote(const FonteLote& f, const std::function<void(const std::string& produto)>& antesDoItem) {
    const ContextoCopia& ctx = f.ctx;
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    // The official reads of one entry, apart from the window's queries the called copies use.
    db::Query itens("QueryPedidos"), linhas("QueryMovimentos");
    itens.DatabaseName = linhas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;

    db::SqlText t;
    // This begin is closed by the last END; the other END closes the header's guard.
    t.Add("begin");
    cabecalho(t, f, destino);
    abreDaEntrada(itens, "TBESTITENSENTRADA", f.entrada, f.empresa);
    for (; !itens.Eof(); itens.Next()) {
        // Called for every item before its statements are added, so the product and its supplier
        // link are handled while the batch is built.
        antesDoItem(itens.FieldByName("PRODUTO").AsString());
        // An entry re-copied as cancelled brings no stock movements.
        if (!f.RepComoCancelado) movimentos(t, linhas, f, itens.FieldByName("IDENTIFICADOR"), destino);
        item(t, itens, ctx.ajustes, destino);
    }
    itens.Close();
    // `linhas` is free again here, so the child tables reuse it.
    filhas(t, linhas, f, destino);
    t.Add("END");
    t.Add("END");
    return t;
}

}  // namespace talvex::transfer::entrada
