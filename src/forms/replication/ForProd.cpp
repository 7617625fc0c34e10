#include "forms/replication/ForProd.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "forms/replication/ReplicaCadastrosGerais.h"
#include "forms/transfer/Cliente.h"
#include "forms/transfer/Copiador.h"
#include "forms/transfer/Produto.h"
#include "forms/transfer/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace transfer;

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

constexpr std::array<std::string_view, 9> kNumericos{
    "PERC_RED_BC_ICMS", "ALIQUOTA_ICMS", "PERC_MVA_ICMS_ST", "PERC_RED_BC_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_IPI",
    "ALIQ_ICMS_OUTRAS_OBRIG", "RED_BC_ICMS_OUTRAS_OBRIG", "ALIQ_ICMS_DIFERENCIAL"};
// Written in apostrophes even when empty; the update adds three more.
constexpr std::array<std::string_view, 3> kCitados{"UTILIZA_VALORES_APURACAO_ICMS", "OBSERVACAO_COMPLEMENTAR",
                                                   "GERA_INF_ICMS_ANTECIPADO"};
constexpr std::array<std::string_view, 3> kCitadosNaAtualizacao{"GERA_OBS_LANC_FISCAIS", "COMPOE_TOTAL_NF",
                                                                "UTILIZA_VALORES_APURACAO_ICMS_ST"};

template <std::size_t N>
bool em(const std::array<std::string_view, N>& lista, std::string_view nome) {
    return std::find(lista.begin(), lista.end(), nome) != lista.end();
}

// A tax rule of the current source link as a literal.
std::string imposto(db::Query& origem, std::string_view coluna, bool atualizacao) {
    // Read under an alias: the plain name would be ambiguous beside TBESTFOR_PROD.*.
    const db::Field& f =
        origem.FieldByName(coluna == "UTILIZA_VALORES_APURACAO_ICMS_ST" ? "UTIL_VLR_APUST" : std::string(coluna));
    if (em(kNumericos, coluna)) return NumeroOuZero(f);
    if (em(kCitados, coluna) || (atualizacao && em(kCitadosNaAtualizacao, coluna))) return Citado(f);
    return TextoOuNulo(f);
}

std::string juntaColunas(auto&& nomes) {
    std::string s;
    for (std::string_view n : nomes) (s += ',') += n;
    return s;
}

std::string trigger(const AjustesCopia& a, std::string_view molde, bool ligado) {
    return std::string(molde) + TriggerDentroDoBloco(a.SisUsuarioBD, ligado) + "END ";
}

std::vector<std::string> insercao(const ContextoForProd& c, const AjustesCopia& a, db::Query& o) {
    const AjustesForProd& f = c.ajustes;
    std::vector<std::string> l;
    if (a.DesabilitarTrigger) l.push_back(trigger(a, "BEGIN   ", false));
    l.push_back("BEGIN ");
    l.push_back("INSERT INTO dba.TBESTFOR_PROD");
    l.push_back("(EMPRESA,PRODUTO,FORNECEDOR,USUARIO,DATA_ULT_COMPRA,VALOR_ULT_COMPRA,FRETE_ULT_COMPRA,"
                "PRAZO_ULT_COMPRA,DATA_ENTRADA,HOMOLOGADO,QTD_COMPRA_SEGUIDA,STATUS");
    if (f.ExisteCodigoCalc) l.push_back(",codigo_calc");
    if (f.UtilizaRegraicmsForProd) l.push_back(juntaColunas(kImpostos));
    l.push_back(")");
    l.push_back("VALUES");
    // Purchase data, approval and status of a new link are its own, whatever the source holds.
    std::string v = "(" + LiteralTexto(a.SisCodEmpresaDestino) + "," + TextoOuNulo(o.FieldByName("PRODUTO")) + "," +
                    TextoOuNulo(o.FieldByName("FORNECEDOR")) + "," + Citado(o.FieldByName("USUARIO")) +
                    ",NULL,0,0,NULL,NULL,'N',0,'A'";
    if (f.ExisteCodigoCalc) {
        const std::string calc = o.FieldByName("CODIGO_CALC").AsString();
        v += "," + Quotedstr2(calc.empty() ? f.CalculoPadrao : calc);
    }
    if (f.UtilizaRegraicmsForProd)
        for (std::string_view col : kImpostos) v += "," + imposto(o, col, false);
    l.push_back(v + ")");
    l.push_back("END ");
    if (a.DesabilitarTrigger) l.push_back(trigger(a, "BEGIN   ", true));
    return l;
}

std::vector<std::string> atualizacao(const ContextoForProd& c, const AjustesCopia& a, db::Query& o) {
    const AjustesForProd& f = c.ajustes;
    std::vector<std::pair<std::string_view, std::string>> sets;
    if (f.UtilizaRegraicmsForProd)
        for (std::string_view col : kImpostos) {
            if (col == "CODIGO_AJUBENINC_APURA_ICMS") break;
            if (col != "GERA_OUTRAS_OBRIG_TRIB") sets.emplace_back(col, imposto(o, col, true));
        }
    if (f.ExisteCodigoCalc) sets.emplace_back("codigo_calc", TextoOuNulo(o.FieldByName("CODIGO_CALC")));
    sets.emplace_back("STATUS", TextoOuNulo(o.FieldByName("STATUS")));
    if (f.UtilizaRegraicmsForProd)
        for (std::string_view col : kImpostosNoFimDaAtualizacao) sets.emplace_back(col, imposto(o, col, true));

    std::vector<std::string> l{"BEGIN"};
    if (a.DesabilitarTrigger) l.push_back(trigger(a, " BEGIN ", false));
    l.push_back("   BEGIN  ");
    l.push_back("     UPDATE dba.TBESTFOR_PROD SET ");
    for (std::size_t i = 0; i < sets.size(); ++i)
        l.push_back("       " + std::string(sets[i].first) + " = " + sets[i].second + (i + 1 < sets.size() ? "," : ""));
    l.push_back("     WHERE EMPRESA = " + LiteralTexto(a.SisCodEmpresaDestino) +
                " AND FORNECEDOR = " + TextoOuNulo(o.FieldByName("FORNECEDOR")) +
                " AND PRODUTO = " + TextoOuNulo(o.FieldByName("PRODUTO")));
    l.push_back("   END ");
    if (a.DesabilitarTrigger) l.push_back(trigger(a, " BEGIN   ", true));
    l.push_back("END");
    return l;
}

// The source links with their product, supplier and supplier data; `select` is the column list.
void selecao(ContextoForProd& c, db::Query& q, const std::string& select, const std::string& Produto,
             const std::string& Fornecedor) {
    ContextoAlterados& alt = c.alterados;
    q.Reset();
    q.SQL().Add(select);
    q.SQL().Add("LEFT OUTER JOIN dba.TBESTPRODUTO ON TBESTPRODUTO.EMPRESA = TBESTFOR_PROD.EMPRESA AND "
                "TBESTPRODUTO.CODIGO_INT = TBESTFOR_PROD.PRODUTO ");
    q.SQL().Add("LEFT OUTER JOIN dba.TBUNICLIFOR ON TBUNICLIFOR.EMPRESA = TBESTFOR_PROD.EMPRESA AND "
                "TBUNICLIFOR.CODIGO = TBESTFOR_PROD.FORNECEDOR ");
    q.SQL().Add("LEFT OUTER JOIN dba.TBUNICLIFORDADOS ON TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO ");
    q.SQL().Add("WHERE TBESTFOR_PROD.EMPRESA = :EMPRESA ");
    const auto dataCli = alt.cxDateEditDataVerCli.date();
    const auto dataProd = alt.cxDateEditDataVerProd.date();
    if (!Produto.empty()) {
        q.SQL().Add("AND TBESTFOR_PROD.FORNECEDOR = :FORNECEDOR AND TBESTFOR_PROD.PRODUTO = :PRODUTO ");
    } else {
        q.SQL().Add(" and TBESTFOR_PROD.status = 'A' AND TBESTPRODUTO.STATUS <> 'E' ");
        if (dataCli) q.SQL().Add(" AND (TBUNICLIFORDADOS.DATA_CADASTRO >= :DATACLI) ");
        if (dataProd) q.SQL().Add(" AND TBESTPRODUTO.DATA_CADASTRO >= :DATAPROD ");
    }
    AdicionaSiglaForProdRep(q, alt.sigla);
    q.ParamByName("EMPRESA").setAsString(alt.produto.copia.ajustes.SisCodEmpresa);
    if (!Produto.empty()) {
        q.ParamByName("FORNECEDOR").setAsString(Fornecedor);
        q.ParamByName("PRODUTO").setAsString(Produto);
    } else {
        if (dataCli) q.ParamByName("DATACLI").setValue(Dia(*dataCli));
        if (dataProd) q.ParamByName("DATAPROD").setValue(Dia(*dataProd));
    }
    Parametros(q.SQL());
}

}  // namespace

ResultadoCopia ReplicaForProd(ContextoForProd& c, const std::string& Produto, const std::string& Fornecedor) {
    ContextoAlterados& alt = c.alterados;
    ContextoCopia& ctx = alt.produto.copia;
    const AjustesCopia& a = ctx.ajustes;
    const bool selecionando = Produto.empty();
    vcl::ProgressBar& bar = alt.ProgressBarRepCad;
    Copiador base(ctx, {.passo = "For/Prod", .paraNaFalha = true});
    ResultadoCopia r;
    if (selecionando) {
        alt.LabelInfoCad.setCaption("For/Prod");
        bar.setPosition(0);
        try {
            selecao(c, c.QueryForProd, "SELECT count(*) FROM dba.TBESTFOR_PROD ", Produto, Fornecedor);
            c.QueryForProd.Open();
            bar.setMax(c.QueryForProd.Fields(0).AsInteger());
        } catch (...) {
            // The bar goes without a maximum; the selection below decides whether the step failed.
            bar.setMax(0);
            base.falha(r, "contagem");
        }
    }
    r += base.executa("seleção", [&](ResultadoCopia& res) {
        db::Query& o = c.QueryForProd;
        selecao(c, o, "SELECT UTILIZA_VALORES_APURACAO_ICMS_ST as UTIL_VLR_APUST,TBESTFOR_PROD.*  FROM dba.TBESTFOR_PROD ",
                Produto, Fornecedor);
        o.Open();
        if (o.Eof()) return;
        // On again on every way out, also when no batch of a link ran.
        TriggersDesligados triggers(c.QueryForProdCont, a.SisUsuarioBD, a.DesabilitarTrigger);
        const auto traco = base.traco("VexFCForProd.txt");
        auto executa = [&](std::vector<std::string> linhas) {
            PoeLiteral(c.QueryForProdCont, std::move(linhas));
            SalvaTraco(c.QueryForProdCont.SQL(), traco);
            ctx.probe(true);
            ExecutaAtomico(c.QueryForProdCont, ctx.DatabaseContingencia, a.DesabilitarTrigger, a.SisUsuarioBD);
        };
        base.paraCada(
            res, o,
            [&] {
                if (selecionando) {
                    bar.stepBy(1);
                    alt.LabelInfoCad.setCaption("For/Prod: " + std::to_string(bar.position()) + " de " +
                                                std::to_string(bar.max()));
                }
                const std::string produto = o.FieldByName("PRODUTO").AsString();
                const std::string fornecedor = o.FieldByName("FORNECEDOR").AsString();
                ctx.probe(true);
                if (ExisteRegistro(c.QueryForProdCont, "TBESTFOR_PROD",
                                   {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                    {"FORNECEDOR", db::Value(fornecedor)},
                                    {"PRODUTO", db::Value(produto)}})) {
                    if (!c.CheckBoxAtualizaForProd.checked()) return Desfecho::Ignorado;
                    executa(atualizacao(c, a, o));
                    return Desfecho::Copiado;
                }
                // Each copy has logged its own failure; the link is not written without them.
                auto precisa = [&](const ResultadoCopia& sub) {
                    if (!sub.ok()) throw FalhaRegistrada(sub.primeiroErro);
                };
                if (!alt.produto.CheckBoxRepProduto.checked())
                    precisa(VerificaProduto(alt.produto, c.ajustes.SisEmpresa, produto, false, false));
                if (!alt.cliente.CheckBoxRepCliente.checked())
                    precisa(VerificaCliente(alt.cliente, c.ajustes.SisEmpresa, fornecedor, false, false, false));
                executa(insercao(c, a, o));
                return Desfecho::Copiado;
            },
            [&] {
                return NomeRegistro("TBESTFOR_PROD", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                                      {"FORNECEDOR", o.FieldByName("FORNECEDOR").value()},
                                                      {"PRODUTO", o.FieldByName("PRODUTO").value()}});
            });
        try {
            triggers.liga();
        } catch (...) {
            base.falha(res, "FIRE_TRIGGERS");
        }
    });
    c.QueryForProd.Close();
    if (selecionando) {
        bar.setMax(0);
        bar.setPosition(0);
        alt.LabelInfoCad.setCaption(r.ok() ? kLegendaSucesso : kLegendaFalhas);
    }
    return r;
}

}  // namespace talvex::replication
