/*
 * Copies supplier-product links of TBESTFOR_PROD from the source company to the destination
 * company, either the one link named by product and supplier or every link the settings select.
 * ReplicaForProd gives selecao to the Copiador as the row query and, when selecting many, as the
 * count, so both apply the same conditions. For each row, an existing destination link is updated
 * only when AtualizaForProd is set. A new link first has its product and supplier copied, unless
 * RepProduto or RepCliente is set, and then insercao builds its insert.
 */
#include "forms/cadastros/ForProd.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/FiltroSigla.h"
#include "forms/cadastros/Produto.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace copiador;

namespace {

// The tax rules of a link, in the order the insert writes them.
constexpr std::array<std::string_view, 36> kImpostos{
    "CST_ICMS", "PERC_RED_BC_ICMS", "ALIQUOTA_ICMS", "PERC_MVA_ICMS_ST", "PERC_RED_BC_ICMS_ST", "ALIQUOTA_ICMS_ST",
    "CST_IPI", "ALIQUOTA_IPI", "COD_ENQ", "IND_APUR", "CARGA_TRIBUTARIA", "MOD_DET_BASE_ICMS", "MOD_DET_BASE_ICMS_ST",
    "CST_IPI_DEV_COMPRA", "CSOSN", "GERA_OBS_LANC_FISCAIS", "CODIGO_OBSERVACAO", "GERA_OUTRAS_OBRIG_TRIB",
    "COMPOE_TOTAL_NF", "CODIGO_AJUSTE_BENE_INC", "CODIGO_AJUSTE_BENE_INC_COMPL", "UTILIZA_VALORES_APURACAO_ICMS",
    "UTILIZA_VALORES_APURACAO_ICMS_ST", "OBSERVACAO_COMPLEMENTAR", "GERA_INF_ICMS_ANTECIPADO",
    "CODIGO_AJUBENINC_APURA_ICMS", "CODIGO_AJUBENINC_AP_ICMS_COMPL", "CODIGO_INFO_ADICIONAL",
    "CODIGO_INFO_ADICIONAL_COMPL", "USAR_COD_PREF_FORNECEDOR", "CODIGO_PREFERENCIAL", "ALIQ_ICMS_OUTRAS_OBRIG",
    "RED_BC_ICMS_OUTRAS_OBRIG", "FORMULA_CALC_OUTRAS_OBRIG", "USA_CALC_ICMS_DIFERENCIAL", "ALIQ_ICMS_DIFERENCIAL"};

// The update writes the rules up to GERA_INF_ICMS_ANTECIPADO (but GERA_OUTRAS_OBRIG_TRIB), then
// CODIGO_CALC and STATUS, then these.
constexpr std::array<std::string_view, 11> kImpostosNoFimDaAtualizacao{
    "CODIGO_AJUBENINC_APURA_ICMS", "CODIGO_AJUBENINC_AP_ICMS_COMPL", "CODIGO_INFO_ADICIONAL",
    "CODIGO_INFO_ADICIONAL_COMPL", "USAR_COD_PREF_FORNECEDOR", "CODIGO_PREFERENCIAL", "FORMULA_CALC_OUTRAS_OBRIG",
    "USA_CALC_ICMS_DIFERENCIAL", "ALIQ_ICMS_OUTRAS_OBRIG", "RED_BC_ICMS_OUTRAS_OBRIG", "ALIQ_ICMS_DIFERENCIAL"};

// imposto tests this list first, before the quoted lists and the TextoOuNulo default.
constexpr std::array<std::string_view, 9> kNumericos{
    "PERC_RED_BC_ICMS", "ALIQUOTA_ICMS", "PERC_MVA_ICMS_ST", "PERC_RED_BC_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_IPI",
    "ALIQ_ICMS_OUTRAS_OBRIG", "RED_BC_ICMS_OUTRAS_OBRIG", "ALIQ_ICMS_DIFERENCIAL"};
// Written in apostrophes even when empty; the update adds three more.
constexpr std::array<std::string_view, 3> kCitados{"UTILIZA_VALORES_APURACAO_ICMS", "OBSERVACAO_COMPLEMENTAR",
                                                   "GERA_INF_ICMS_ANTECIPADO"};
// In the insert these three go through TextoOuNulo; only the update writes them through Citado.
constexpr std::array<std::string_view, 3> kCitadosNaAtualizacao{"GERA_OBS_LANC_FISCAIS", "COMPOE_TOTAL_NF",
                                                                "UTILIZA_VALORES_APURACAO_ICMS_ST"};

template <std::size_t N>
bool em(const std::array<std::string_view, N>& lista, std::string_view nome) {
    // A linear search over the lists em is given, which hold at most nine names.
    return std::find(lista.begin(), lista.end(), nome) != lista.end();
}

// A tax rule of the current source link as a literal.
std::string imposto(db::Query& origem, std::string_view coluna, bool atualizacao) {
    // Read under an alias: the plain name would be ambiguous beside TBESTFOR_PROD.*.
    const db::Field& f =
        origem.FieldByName(coluna == "UTILIZA_VALORES_APURACAO_ICMS_ST" ? "UTIL_VLR_APUST" : std::string(coluna));
    // No name appears in both the numeric and the quoted lists, so the order of these tests
    // changes no result; a name in neither list falls to TextoOuNulo.
    if (em(kNumericos, coluna)) return NumeroOuZero(f);
    if (em(kCitados, coluna) || (atualizacao && em(kCitadosNaAtualizacao, coluna))) return Citado(f);
    return TextoOuNulo(f);
}

// Each name gets a leading comma, so {"CST_ICMS","CSOSN"} gives ",CST_ICMS,CSOSN", which joins
// straight after the preceding column.
std::string juntaColunas(auto&& nomes) {
    std::string s;
    for (std::string_view n : nomes) (s += ',') += n;
    return s;
}

void insercao(Lote& l, const AjustesCopia& a, db::Query& o) {
    l.desliga("BEGIN   ");
    l << "BEGIN ";
    l << "INSERT INTO dba.TBESTFOR_PROD";
    l << "(EMPRESA,PRODUTO,FORNECEDOR,USUARIO,DATA_ULT_COMPRA,VALOR_ULT_COMPRA,FRETE_ULT_COMPRA,"
         "PRAZO_ULT_COMPRA,DATA_ENTRADA,HOMOLOGADO,QTD_COMPRA_SEGUIDA,STATUS";
    // Column and value lists grow under the same two settings in the same order, which keeps each
    // value under its column.
    if (a.ExisteCodigoCalc) l << ",codigo_calc";
    if (a.UtilizaRegraicmsForProd) l << juntaColunas(kImpostos);
    l << ")";
    l << "VALUES";
    // Purchase data, approval and status of a new link are its own, whatever the source holds.
    std::string v = "(" + LiteralTexto(a.SisCodEmpresaDestino) + "," + TextoOuNulo(o.FieldByName("PRODUTO")) + "," +
                    TextoOuNulo(o.FieldByName("FORNECEDOR")) + "," + Citado(o.FieldByName("USUARIO")) +
                    ",NULL,0,0,NULL,NULL,'N',0,'A'";
    if (a.ExisteCodigoCalc) {
        const std::string calc = o.FieldByName("CODIGO_CALC").AsString();
        // An empty source code falls back to CalculoPadrao. The update writes the source value
        // through TextoOuNulo without this fallback.
        v += "," + Quotedstr2(calc.empty() ? a.CalculoPadrao : calc);
    }
    if (a.UtilizaRegraicmsForProd)
        for (std::string_view col : kImpostos) v += "," + imposto(o, col, false);
    l << v + ")";
    l << "END ";
    l.liga("BEGIN   ");
}

void atualizacao(Lote& l, const AjustesCopia& a, db::Query& o) {
    // Pairs are gathered first so the comma can be left off the last one when the lines are
    // written.
    std::vector<std::pair<std::string_view, std::string>> sets;
    if (a.UtilizaRegraicmsForProd)
        for (std::string_view col : kImpostos) {
            // The loop stops at the first of the eleven trailing rules, which are written after
            // STATUS in kImpostosNoFimDaAtualizacao's order. Of the 25 leading rules,
            // GERA_OUTRAS_OBRIG_TRIB is skipped, leaving 24.
            if (col == "CODIGO_AJUBENINC_APURA_ICMS") break;
            if (col != "GERA_OUTRAS_OBRIG_TRIB") sets.emplace_back(col, imposto(o, col, true));
        }
    if (a.ExisteCodigoCalc) sets.emplace_back("codigo_calc", TextoOuNulo(o.FieldByName("CODIGO_CALC")));
    // STATUS is always added, so sets is never empty and the SET list always has a column.
    sets.emplace_back("STATUS", TextoOuNulo(o.FieldByName("STATUS")));
    if (a.UtilizaRegraicmsForProd)
        for (std::string_view col : kImpostosNoFimDaAtualizacao) sets.emplace_back(col, imposto(o, col, true));

    l << "BEGIN";
    l.desliga(" BEGIN ");
    l << "   BEGIN  ";
    l << "     UPDATE dba.TBESTFOR_PROD SET ";
    for (std::size_t i = 0; i < sets.size(); ++i)
        l << "       " + std::string(sets[i].first) + " = " + sets[i].second + (i + 1 < sets.size() ? "," : "");
    // The target is found by destination company plus the source row's supplier and product, the
    // same key as the existence check.
    l << "     WHERE EMPRESA = " + LiteralTexto(a.SisCodEmpresaDestino) +
             " AND FORNECEDOR = " + TextoOuNulo(o.FieldByName("FORNECEDOR")) +
             " AND PRODUTO = " + TextoOuNulo(o.FieldByName("PRODUTO"));
    l << "   END ";
    l.liga(" BEGIN   ");
    l << "END";
}

// The source links with their product, supplier and supplier data; `select` is the column list.
void selecao(const AjustesCopia& a, db::Query& q, const std::string& select, const std::string& Produto,
             const std::string& Fornecedor) {
    q.SQL().Add(select);
    q.SQL().Add("LEFT OUTER JOIN dba.TBESTPRODUTO ON TBESTPRODUTO.EMPRESA = TBESTFOR_PROD.EMPRESA AND "
                "TBESTPRODUTO.CODIGO_INT = TBESTFOR_PROD.PRODUTO ");
    q.SQL().Add("LEFT OUTER JOIN dba.TBUNICLIFOR ON TBUNICLIFOR.EMPRESA = TBESTFOR_PROD.EMPRESA AND "
                "TBUNICLIFOR.CODIGO = TBESTFOR_PROD.FORNECEDOR ");
    q.SQL().Add("LEFT OUTER JOIN dba.TBUNICLIFORDADOS ON TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO ");
    q.SQL().Add("WHERE TBESTFOR_PROD.EMPRESA = :EMPRESA ");
    const Dia& dataCli = a.DataVerCli;
    const Dia& dataProd = a.DataVerProd;
    // A named link is selected only by supplier and product; the status, product-status and date
    // conditions apply only when selecting many.
    if (!Produto.empty()) {
        q.SQL().Add("AND TBESTFOR_PROD.FORNECEDOR = :FORNECEDOR AND TBESTFOR_PROD.PRODUTO = :PRODUTO ");
    } else {
        // TBESTPRODUTO.STATUS is tested in WHERE after a left join, so a link with no product row
        // has a null status and is left out.
        q.SQL().Add(" and TBESTFOR_PROD.status = 'A' AND TBESTPRODUTO.STATUS <> 'E' ");
        // Each date condition is added only when its setting holds a day, and its parameter is set
        // under the same test below, so every named parameter gets a value.
        if (dataCli) q.SQL().Add(" AND (TBUNICLIFORDADOS.DATA_CADASTRO >= :DATACLI) ");
        if (dataProd) q.SQL().Add(" AND TBESTPRODUTO.DATA_CADASTRO >= :DATAPROD ");
    }
    // The prefix filter goes after the other conditions and sets its own :TAMANHO and :SIGLA when
    // active.
    transfer::AdicionaSiglaForProdRep(q, a);
    q.ParamByName("EMPRESA").setAsString(a.SisCodEmpresa);
    if (!Produto.empty()) {
        q.ParamByName("FORNECEDOR").setAsString(Fornecedor);
        q.ParamByName("PRODUTO").setAsString(Produto);
    } else {
        if (dataCli) q.ParamByName("DATACLI").setValue(DataDe(*dataCli));
        if (dataProd) q.ParamByName("DATAPROD").setValue(DataDe(*dataProd));
    }
    // Parametros runs only after every parameter, the prefix filter's included, has been set.
    Parametros(q.SQL());
}

}  // namespace

ResultadoCopia ReplicaForProd(ContextoCopia& ctx, const std::string& Produto, const std::string& Fornecedor) {
    const AjustesCopia& a = ctx.ajustes;
    // An empty product means a bulk run; only then are progress and a count query set up.
    const bool selecionando = Produto.empty();
    Progresso progresso;
    if (selecionando)
        progresso = {.rotulo = &ctx.LabelInfoCad,
                     .barra = &ctx.ProgressBarRepCad,
                     .legenda = "For/Prod",
                     .legendaDaLinha = Contador("For/Prod: "),
                     .fim = kLegendaSucesso};
    // Off as a statement of its own once there are links, on again on every way out.
    Copiador base(ctx, {.passo = "For/Prod",
                        .paraNaFalha = true,
                        .progresso = progresso,
                        .gatilho = Gatilho::EmVolta,
                        .traco = "VexFCForProd.txt"});
    db::Query& o = ctx.QueryForProd;
    db::Query& cont = ctx.QueryForProdCont;
    Selecao s{.query = &o,
              .linhas = [&](db::Query& q) {
                  // UTILIZA_VALORES_APURACAO_ICMS_ST is also selected as UTIL_VLR_APUST so that
                  // imposto can read it.
                  selecao(a, q, "SELECT UTILIZA_VALORES_APURACAO_ICMS_ST as UTIL_VLR_APUST,TBESTFOR_PROD.*  FROM dba.TBESTFOR_PROD ",
                          Produto, Fornecedor);
              }};
    if (selecionando)
        s.contagem = [&](db::Query& q) { selecao(a, q, "SELECT count(*) FROM dba.TBESTFOR_PROD ", Produto, Fornecedor); };
    return base.copia(
        s,
        [&] {
            const std::string produto = o.FieldByName("PRODUTO").AsString();
            const std::string fornecedor = o.FieldByName("FORNECEDOR").AsString();
            Lote l = base.lote();
            ctx.probe(true);
            // The check runs on cont, the query later passed to grava, rather than on o, which is
            // still read for this row afterwards.
            if (base.existe(cont, "TBESTFOR_PROD",
                            {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                             {"FORNECEDOR", db::Value(fornecedor)},
                             {"PRODUTO", db::Value(produto)}})) {
                // An existing link with AtualizaForProd off is skipped with nothing written.
                if (!a.AtualizaForProd) return Desfecho::Ignorado;
                atualizacao(l, a, o);
            } else {
                // Each copy has logged its own failure; the link is not written without them.
                auto precisa = [&](const ResultadoCopia& sub) {
                    // The thrown FalhaRegistrada carries the sub-copy's first error and ends this
                    // row before any insert is built.
                    if (!sub.ok()) throw FalhaRegistrada(sub.primeiroErro);
                };
                // The product and the supplier are copied from the source company; the supplier
                // goes through the customer copy, the TBUNICLIFOR register the selection joins.
                if (!a.RepProduto) precisa(transfer::VerificaProduto(ctx, a.SisCodEmpresa, produto, false, false));
                if (!a.RepCliente) precisa(transfer::VerificaCliente(ctx, a.SisCodEmpresa, fornecedor, false, false, false));
                insercao(l, a, o);
            }
            ctx.probe(true);
            // The batch is written with the step's trace file and the cont query.
            base.grava(l, base.descricao().traco, &cont);
            return Desfecho::Copiado;
        },
        [&] {
            // The row's name is built from its destination key, the same one existe and the
            // update's WHERE use.
            return NomeRegistro("TBESTFOR_PROD", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                                  {"FORNECEDOR", o.FieldByName("FORNECEDOR").value()},
                                                  {"PRODUTO", o.FieldByName("PRODUTO").value()}});
        });
}

}  // namespace talvex::replication
