/*
 * Copies the period's non-cancelled sales from the official database to the contingency database
 * in two families that share one routine: invoice sales and fiscal-printer coupon sales. For each
 * selected order the destination is probed by the same number. A missing order gets its called
 * copies first, then its batch and its fiscal-document rows in one transaction. An order already
 * there is skipped for coupons; for invoices its invoice columns are rewritten when they differ,
 * and a missing first NFC-e record is added.
 */
#include "forms/transfer/VendasPeriodo.h"

#include <set>

#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/transfer/DocFiscal.h"
#include "forms/transfer/VendaPassos.h"
#include "forms/transfer/VendasPeriodoPassos.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

using namespace copiador;

namespace vendas {

// Both bounds are parsed from the settings' texts and reduced to day, month and year; a text that
// is not a date throws runtime_error naming the field, before any query opens.
std::pair<db::Value, db::Value> Periodo(const AjustesCopia& a) {
    const auto dia = [](const std::string& texto, const char* campo) {
        const auto d = rtl::TryStrToDate(texto);
        if (!d) throw std::runtime_error(std::string("Período inválido: ") + campo + " \"" + texto + "\" não é uma data");
        const rtl::DateParts p = rtl::DecodeDate(*d);
        return db::Value(db::Date{p.year, p.month, p.day});
    };
    return {dia(a.Inicio, "Data Início"), dia(a.Fim, "Data Final")};
}

// Builds the selection on the shared order columns; cupom chooses which setting filters it. With
// cupom and ReplicarVendaSEMVerCFNF off, only orders with a NUMERO_ECF come. Without cupom and
// with GeraVENDASsemECFNF off, only orders with an invoice or NFC-e number come. Cancelled orders
// and proposals are always left out.
void Selecao(db::Query& q, const std::string& empresa, const AjustesCopia& a, bool cupom) {
    q.Reset();
    q.SQL().setLines(venda::SelecaoDoPedido());
    q.SQL().Add("WHERE TBVENPEDIDO.EMPRESA = :EMPRESA ");
    q.SQL().Add("AND TBVENPEDIDO.PROPOSTA = 'N' ");
    if (cupom && !a.ReplicarVendaSEMVerCFNF) q.SQL().Add("AND TbVenPedido.NUMERO_ECF IS NOT NULL ");
    if (!cupom && !a.GeraVENDASsemECFNF)
        q.SQL().Add("AND (TbVenPedido.NOTA_FISCAL <> '0000000' OR TBVENPEDIDO.NUMERO_NFCE IS NOT NULL) ");
    q.SQL().Add("AND TBVENPEDIDO.STATUS <> 'C' ");
    q.SQL().Add("AND TBVENPEDIDO.DATA_VENDA >= :DtIni AND TBVENPEDIDO.DATA_VENDA <= :DtFim ");
    q.SQL().Add("ORDER BY TbVenPedido.Pedido ");
    PoePeriodo(q, empresa, a);
}

// Expects a text that names EMPRESA, DtIni and DtFim; Selecao and ComNfce set theirs before
// calling it.
void PoePeriodo(db::Query& q, const std::string& empresa, const AjustesCopia& a) {
    const auto [inicio, fim] = Periodo(a);
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DtIni").setValue(inicio);
    q.ParamByName("DtFim").setValue(fim);
    Parametros(q.SQL());
}

}  // namespace vendas

namespace {

// The invoice data the update brings to an order that is there already.
const char* const kNota[] = {"NOTA_FISCAL",         "CAMINHOXML_NFCE",
                             "CHAVEACESSO_NFCE",    "NUMPROTOCOLO_NFCE",
                             "URLQRCODE_NFCE",      "OID_NFCE_CORVANE",
                             "NUMERO_NFCE",         "SERIE_NFCE",
                             "STATUSAUTORIZA_NFCE", "USUARIONFCE_TRANSMISSAO_CORVANE",
                             "CODIGOAUTORIZA_NFCE", "NFCE_AUTORIZADA",
                             "NFCE",                "CONTINGENCIA_NFCE",
                             "IMPRESSO_NFCE",       "AGUARDANDO_NFCE",
                             "NRPROTOLOCOCANCELAMENTONFCE"};

// Per-family settings: step name, message prefix, the selection's and the batch's trace names, and
// which venda::Forma the order copy builds.
struct Familia {
    const char* passo;
    const char* prefixo;
    const char* selecao;
    const char* traco;
    venda::Forma forma;
};
const Familia kNotas{"Vendas N.F.", kPrefixoVendasNota, kSelecaoVendasNota, kTracoVendaNota, venda::Forma::Notas};
const Familia kCupom{"Vendas C.F.", kPrefixoVendasCupom, kSelecaoVendasCupom, kTracoVendaCupom, venda::Forma::Cupom};

// The orders of the period's sales that have NFC-e records in the official database.
std::set<std::string> ComNfce(db::Query& q, const std::string& empresa, const AjustesCopia& a) {
    q.Reset();
    // DISTINCT makes an order with several NFC-e rows count once; the period is taken on the
    // order's DATA_VENDA, as in the main selection.
    q.SQL().setLines({"SELECT DISTINCT N.PEDIDO FROM DBA.TBVENNFCE N JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = N.EMPRESA AND "
                      "P.PEDIDO = N.PEDIDO",
                      "WHERE N.EMPRESA = :EMPRESA AND P.DATA_VENDA >= :DtIni AND P.DATA_VENDA <= :DtFim"});
    vendas::PoePeriodo(q, empresa, a);
    std::set<std::string> pedidos;
    for (q.Open(); !q.Eof(); q.Next()) pedidos.insert(q.Fields(0).AsString());
    q.Close();
    return pedidos;
}

// What the destination holds of an order: whether it is there, its invoice data and whether it has
// an NFC-e record, in one probe.
struct NoDestino {
    bool existe = false;
    std::vector<std::string> nota;  // the literals of kNota
    bool temNfce = false;
};

// Runs on the contingency database. With comNota, fields 1 to 17 are the kNota columns and field
// 18 is the NFC-e count, after PEDIDO at 0, and d.nota keeps kNota's order, so the two lists must
// change together. Without comNota only existence is read.
NoDestino Sonda(db::Query& q, const std::string& destino, const db::Value& pedido, bool comNota) {
    q.Reset();
    std::string colunas = "PEDIDO";
    if (comNota) {
        for (const char* c : kNota) colunas += std::string(",") + c;
        colunas += ",(SELECT COUNT(*) FROM DBA.TBVENNFCE N WHERE N.EMPRESA = P.EMPRESA AND N.PEDIDO = P.PEDIDO)";
    }
    q.SQL().Add("SELECT " + colunas + " FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = :EMPRESA AND P.PEDIDO = :PEDIDO ");
    q.ParamByName("EMPRESA").setAsString(destino);
    q.ParamByName("PEDIDO").setValue(pedido);
    Parametros(q.SQL());
    q.Open();
    NoDestino d;
    d.existe = !q.Eof();
    if (d.existe && comNota) {
        // Each value is kept as its SQL literal, so atualiza compares it as text against the
        // official row's literal.
        for (std::size_t k = 0; k < std::size(kNota); ++k) d.nota.push_back(Literal(q.Fields(static_cast<int>(k + 1)).value()));
        d.temNfce = q.Fields(static_cast<int>(std::size(kNota) + 1)).AsInteger() > 0;
    }
    q.Close();
    return d;
}

ResultadoCopia copiaDoPeriodo(ContextoCopia& ctx, const std::string& pEmpresa, const Familia& fam) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    db::Query selecao("QueryVendasPeriodo"), filhas("QueryVendasFilhas"), detalhe("QueryVendasDetalhe"),
        lote("QueryVendasLote");
    selecao.DatabaseName = filhas.DatabaseName = detalhe.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    Copiador base(ctx, {.passo = fam.passo,
                        .canal = {.memo = true, .prefixoMemo = fam.prefixo},
                        .paraNaFalha = true,
                        .progresso = {.rotulo = &ctx.LabelInfo,
                                      .barra = &ctx.ProgressBarUni,
                                      .legendaDaLinha = [&](long long, long long) {
                                          return "Enviando Ped.:" + selecao.FieldByName("PEDIDO").AsString();
                                      }},
                        .traco = fam.traco});
    const bool notas = fam.forma == venda::Forma::Notas;
    std::set<std::string> comNfce;
    // A called copy that failed has said so in the run log; the step ends with it.
    const venda::Chama chama = [](const ResultadoCopia& c) {
        if (!c.ok()) throw FalhaRegistrada(c.primeiroErro);
    };

    // Invoice data that differs, and a first NFC-e record the destination lacks.
    auto atualiza = [&](const NoDestino& d, const std::string& numero) {
        bool escreveu = false;
        bool difere = false;
        // Stops at the first differing column; a single difference rewrites all 17 columns.
        for (std::size_t k = 0; k < std::size(kNota) && !difere; ++k)
            difere = Literal(selecao.FieldByName(kNota[k]).value()) != d.nota[k];
        if (difere) {
            db::SqlText u;
            u.Add("UPDATE TBVENPEDIDO SET NOTA_FISCAL = :NOTA_FISCAL, ");
            // NOTA_FISCAL is already written above, so the loop starts at 1 and puts a comma after
            // every column but the last: with 17 columns a comma follows k = 1 to 15 and not k =
            // 16.
            for (std::size_t k = 1; k < std::size(kNota); ++k)
                u.Add(std::string(kNota[k]) + " = :" + kNota[k] + (k + 1 < std::size(kNota) ? "," : ""));
            u.Add("WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO ");
            // Each parameter is bound from the selected official row's field of the same name,
            // with the destination company given for the fill.
            PreenchePorNome(u, selecao, {&destino, RegraObservacao::NaoSeAplica});
            Parametros(u);
            Lote l(Gatilhos{});
            l << u;
            base.grava(l, "", &lote);
            escreveu = true;
        }
        // Runs only when the official database has NFC-e records for the order (the set read in
        // prepara) and the destination has none; only the first official record read into filhas
        // is copied.
        if (!d.temNfce && comNfce.count(numero)) {
            filhas.Reset();
            filhas.SQL().Add("SELECT * FROM DBA.TBVENNFCE WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO ");
            filhas.ParamByName("EMPRESA").setAsString(pEmpresa);
            filhas.ParamByName("PEDIDO").setAsString(numero);
            Parametros(filhas.SQL());
            filhas.Open();
            if (!filhas.Eof()) {
                const venda::Fonte f{selecao, filhas, detalhe, pEmpresa, numero, false, a, fam.forma};
                db::SqlText s = venda::RegistroNfe(f, filhas, true);
                Parametros(s);
                Lote l(Gatilhos{});
                l << s;
                base.grava(l, "", &lote);
                escreveu = true;
            }
            filhas.Close();
        }
        // Copiado when either the invoice columns or the NFC-e record was written; Ignorado when
        // the copy already matched.
        return escreveu ? Desfecho::Copiado : Desfecho::Ignorado;
    };

    return base.copia(
        {.query = &selecao,
         .prepara =
             [&] {
                 ctx.probe(false);
                 // Read once before the rows are selected, so each row's check is a lookup in the
                 // set; the coupon family never uses it.
                 if (notas) comNfce = ComNfce(filhas, pEmpresa, a);
                 return true;
             },
         .linhas = [&](db::Query& q) { vendas::Selecao(q, pEmpresa, a, !notas); },
         .contaLinhas = true,
         .traco = fam.selecao},
        [&] {
            const db::Value pedido = selecao.FieldByName("PEDIDO").value();
            const std::string numero = pedido.toText();
            ctx.probe(true);
            // Probes by the official order number; the coupon family asks existence only.
            const NoDestino d = Sonda(lote, destino, pedido, notas);
            if (d.existe) return notas ? atualiza(d, numero) : Desfecho::Ignorado;

            // Called copies run before the order's batch; a failure throws through chama, so
            // nothing of the order is written.
            venda::CopiaPessoas(ctx, selecao, pEmpresa, chama);
            const venda::Fonte fonte{selecao, filhas, detalhe, pEmpresa, numero, false, a, fam.forma};
            // Chamadas gets !notas as its coupon flag and chama to turn its called copies'
            // failures into a thrown error.
            const db::SqlText texto = venda::Lote(fonte, venda::Chamadas(ctx, pEmpresa, chama, !notas));
            ctx.probe(true);
            // The order and its fiscal-document rows in one transaction of the contingency database.
            base.emTransacao([&] {
                base.gravaComValores(texto, a.DesabilitarTrigger, fam.traco, &lote);
                // chama throws from inside emTransacao, so a failed fiscal-document copy ends the
                // step within the same transaction as the order's write.
                if (a.ExisteTabelaDocFiscal) chama(VerificaMovDocFisal(ctx, pEmpresa, numero));
            });
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBVENPEDIDO", {{"EMPRESA", db::Value(pEmpresa)}, {"PEDIDO", selecao.FieldByName("PEDIDO").value()}}); });
}

}  // namespace

ResultadoCopia VerificaNotas(ContextoCopia& ctx, const std::string& pEmpresa) { return copiaDoPeriodo(ctx, pEmpresa, kNotas); }

ResultadoCopia VerificaCupom(ContextoCopia& ctx, const std::string& pEmpresa) { return copiaDoPeriodo(ctx, pEmpresa, kCupom); }

}  // namespace talvex::transfer
