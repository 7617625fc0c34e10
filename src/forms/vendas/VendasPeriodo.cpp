/*
 * Copies a period's sales from the official database into the destination company's contingency
 * database, as two families: sales with an invoice (Forma::Notas) and coupon sales (Forma::Cupom).
 * The period's selection is built from the order selection plus the conditions of `condicoes`;
 * SelecaoDoBloco is that selection with other columns and a starting order, used by VendasLidas to
 * read the destination a block at a time. copiaDoPeriodo runs each selected order through
 * Copiador. An order the block shows has nothing to write is skipped; every other order goes to
 * EscrevePedido. For invoice sales, an order that is already present then gets its invoice columns
 * updated. The query `lote` is the only one on the contingency database, and NotaNoDestino, the
 * update and EscrevePedido all share it.
 */
#include "forms/vendas/VendasPeriodo.h"


#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/vendas/DocFiscal.h"
#include "forms/vendas/EscrevePedido.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "forms/vendas/VendaIdentidade.h"
#include "forms/vendas/VendaPassos.h"
#include "forms/vendas/VendasLidas.h"
#include "forms/vendas/VendasPeriodoPassos.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

using namespace copiador;

namespace vendas {

// Each end is parsed from the settings' text, Data Início first. The first one that is not a date
// throws, naming its field, so a bad period stops before any query is filled.
std::pair<db::Value, db::Value> Periodo(const AjustesCopia& a) {
    const auto dia = [](const std::string& texto, const char* campo) {
        const auto d = rtl::TryStrToDate(texto);
        if (!d) throw std::runtime_error(std::string("Período inválido: ") + campo + " \"" + texto + "\" não é uma data");
        const rtl::DateParts p = rtl::DecodeDate(*d);
        return db::Value(db::Date{p.year, p.month, p.day});
    };
    return {dia(a.Inicio, "Data Início"), dia(a.Fim, "Data Final")};
}

namespace {
// The period's sales: the conditions after the selection's joins.
std::vector<std::string> condicoes(const AjustesCopia& a, bool cupom) {
    // Proposals and STATUS 'C' orders are left out, and the date range includes both ends. Coupon
    // sales need an ECF number, and invoice sales need an invoice other than '0000000' or an NFC-e
    // number, unless the matching switch lifts that rule.
    std::vector<std::string> l{"WHERE TBVENPEDIDO.EMPRESA = :EMPRESA ", "AND TBVENPEDIDO.PROPOSTA = 'N' "};
    if (cupom && !a.ReplicarVendaSEMVerCFNF) l.emplace_back("AND TbVenPedido.NUMERO_ECF IS NOT NULL ");
    if (!cupom && !a.GeraVENDASsemECFNF)
        l.emplace_back("AND (TbVenPedido.NOTA_FISCAL <> '0000000' OR TBVENPEDIDO.NUMERO_NFCE IS NOT NULL) ");
    l.emplace_back("AND TBVENPEDIDO.STATUS <> 'C' ");
    l.emplace_back("AND TBVENPEDIDO.DATA_VENDA >= :DtIni AND TBVENPEDIDO.DATA_VENDA <= :DtFim ");
    return l;
}
}  // namespace

// The single order's selection text, the period's conditions and the ordering by order number,
// with its values inlined by PoePeriodo.
void Selecao(db::Query& q, const std::string& empresa, const AjustesCopia& a, bool cupom) {
    q.Reset();
    q.SQL().setLines(venda::SelecaoDoPedido());
    for (std::string& l : condicoes(a, cupom)) q.SQL().Add(l);
    q.SQL().Add("ORDER BY TbVenPedido.Pedido ");
    PoePeriodo(q, empresa, a);
}

// The same conditions and ordering as Selecao, but the order selection's column list is replaced
// by `colunas`. Only orders from `desde` on are selected, so a block can resume where the last one
// ended.
void SelecaoDoBloco(db::Query& q, const std::string& empresa, const AjustesCopia& a, bool cupom,
                    const std::string& colunas, const std::string& desde) {
    q.Reset();
    const std::vector<std::string> pedido = venda::SelecaoDoPedido();
    q.SQL().Add("SELECT " + colunas);
    bool tabelas = false;
    for (const std::string& l : pedido) {
        // Once a line starting with "FROM " is met, it and every later line (the joins) are kept;
        // the column lines before it are dropped.
        tabelas = tabelas || l.starts_with("FROM ");
        if (tabelas) q.SQL().Add(l);
    }
    for (std::string& l : condicoes(a, cupom)) q.SQL().Add(l);
    q.SQL().Add("AND TBVENPEDIDO.PEDIDO >= :DESDE ");
    q.SQL().Add("ORDER BY TbVenPedido.Pedido ");
    // DESDE is set before PoePeriodo because PoePeriodo ends by inlining the parameters
    // (Parametros); a value set afterwards would not reach the text.
    q.ParamByName("DESDE").setAsString(desde);
    PoePeriodo(q, empresa, a);
}

// The period is decoded first, so an invalid date throws before EMPRESA, DtIni or DtFim are set.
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

// One period copy: its step name, memo prefix, selection and batch trace labels, and the Forma its
// batches and OQueFaltaLido use.
struct Familia {
    const char* passo;
    const char* prefixo;
    const char* selecao;
    const char* traco;
    venda::Forma forma;
};
const Familia kNotas{"Vendas N.F.", kPrefixoVendasNota, kSelecaoVendasNota, kTracoVendaNota, venda::Forma::Notas};
const Familia kCupom{"Vendas C.F.", kPrefixoVendasCupom, kSelecaoVendasCupom, kTracoVendaCupom, venda::Forma::Cupom};

// The invoice data of order `numero` of the destination, as literals of kNota.
std::vector<std::string> NotaNoDestino(db::Query& q, const std::string& destino, const std::string& numero) {
    // The column list follows kNota's order, so field k of the row is column kNota[k].
    std::string colunas;
    for (const char* c : kNota) colunas += std::string(colunas.empty() ? "" : ",") + c;
    AbreVinculado(q, {"SELECT " + colunas + " FROM DBA.TBVENPEDIDO WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO"},
                  {{"EMPRESA", db::Value(destino)}, {"PEDIDO", db::Value(numero)}});
    std::vector<std::string> nota;
    // When the destination has no such order, the vector is empty.
    if (!q.Eof())
        for (std::size_t k = 0; k < std::size(kNota); ++k) nota.push_back(Literal(q.Fields(static_cast<int>(k)).value()));
    q.Close();
    return nota;
}

ResultadoCopia copiaDoPeriodo(ContextoCopia& ctx, const std::string& pEmpresa, const Familia& fam) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    db::Query selecao("QueryVendasPeriodo"), filhas("QueryVendasFilhas"), detalhe("QueryVendasDetalhe"),
        lote("QueryVendasLote");
    // The selection, the rows that hang on an order and a receivable's detail are read on the
    // official database; `lote` reads and writes the contingency database.
    selecao.DatabaseName = filhas.DatabaseName = detalhe.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    Copiador base(ctx, {.passo = fam.passo,
                        .canal = {.memo = true, .prefixoMemo = fam.prefixo},
                        .paraNaFalha = true,
                        .progresso = {.rotulo = &ctx.LabelInfo,
                                      .barra = &ctx.ProgressBarUni,
                                      .legendaDaLinha = [&](long long, long long) {
                                          // The progress caption shows the current selection row's
                                          // order number.
                                          return "Enviando Ped.:" + selecao.FieldByName("PEDIDO").AsString();
                                      }},
                        .traco = fam.traco});
    const bool notas = fam.forma == venda::Forma::Notas;
    // A called copy that failed has said so in the run log; the step ends with it.
    const venda::Chama chama = [](const ResultadoCopia& c) {
        if (!c.ok()) throw FalhaRegistrada(c.primeiroErro);
    };

    // The invoice data of a present order, where it differs, or where a trigger would see the update
    // (its statement never switches them).
    auto atualiza = [&](const std::string& numero) {
        const std::vector<std::string> tem = NotaNoDestino(lote, destino, numero);
        bool difere = false;
        // The scan stops at the first column whose literal differs from the destination's.
        for (std::size_t k = 0; k < std::size(kNota) && !difere; ++k)
            difere = Literal(selecao.FieldByName(kNota[k]).value()) != tem[k];
        // Nothing differs and igualDispensa allows skipping the equal row, so no statement is
        // written and the caller sees no update.
        if (!difere && base.igualDispensa("TBVENPEDIDO", false)) return false;
        db::SqlText u;
        u.Add("UPDATE TBVENPEDIDO SET NOTA_FISCAL = :NOTA_FISCAL, ");
        // NOTA_FISCAL is already in the first line, so the loop starts at column 1 and puts a
        // comma after every column but the last.
        for (std::size_t k = 1; k < std::size(kNota); ++k)
            u.Add(std::string(kNota[k]) + " = :" + kNota[k] + (k + 1 < std::size(kNota) ? "," : ""));
        u.Add("WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO ");
        PreenchePorNome(u, selecao, {&destino, RegraObservacao::NaoSeAplica});
        // PEDIDO is set after the fill by name, because the destination holds the copy under its
        // own number, which can differ from the official one.
        u.ParamByName("PEDIDO").setAsString(numero);
        Parametros(u);
        Lote l(Gatilhos{});
        l << u;
        base.grava(l, "", &lote);
        return true;
    };

    // What the destination holds of the period's orders, a block at a time: an order found there
    // with nothing to write costs no statement of its own.
    venda::VendasLidas lidas(ctx, pEmpresa, [&](db::Query& q, const std::string& colunas, const std::string& desde) {
        // The block reader gets the coupon conditions exactly when the family is not the invoice
        // one.
        vendas::SelecaoDoBloco(q, pEmpresa, a, !notas, colunas, desde);
    });
    // The order as EscrevePedido would find it, from the block: true when it would write nothing
    // (what it would then remember, remembered); false sends it there.
    auto semNadaAEscrever = [&] {
        const venda::VendaLida* l = lidas.procura(selecao.FieldByName("PEDIDO").value());
        if (!l) return false;
        const std::string proprio = selecao.FieldByName("PEDIDO").AsString();
        const std::optional<venda::Inteiro> inteiro = venda::PedidoInteiro(ctx, pEmpresa, proprio);
        // The order is remembered as written whole, but under a number other than the one the
        // record names. That is for EscrevePedido to sort out.
        if (inteiro && inteiro->numero != l->numero) return false;
        // novoNumero is true when the destination's copy is under a number other than the official
        // order's own.
        const venda::Fonte fonte{selecao, filhas,    detalhe, pEmpresa, l->numero, l->numero != proprio,
                                 a,       fam.forma, &lote};
        const std::optional<venda::Falta> falta =
            venda::OQueFaltaLido(fonte, l->cabecalho, l->oficial, l->destino, inteiro.has_value());
        // No answer (OQueFaltaLido would need more reads) or anything missing sends the order to
        // the writer.
        if (!falta || falta->algo()) return false;
        if (notas) {
            // For invoice sales, every kNota column must be read in the destination header and
            // equal as a literal. A missing column sends the order to the writer.
            for (const char* n : kNota) {
                const db::Value* tem = l->cabecalho.campo(n);
                if (!tem || Literal(selecao.FieldByName(n).value()) != Literal(*tem)) return false;
            }
            if (!base.igualDispensa("TBVENPEDIDO", false)) return false;
        }
        // This records what EscrevePedido would have recorded for an order with nothing to write,
        // including whether the header of the single copy would be complete.
        venda::GuardaPedidoInteiro(ctx, pEmpresa, proprio, l->numero, falta->cabecalhoDaEspecifica);
        return true;
    };

    return base.copia(
        {.query = &selecao,
         .prepara =
             [&] {
                 // The copy record is ensured before the first row is read.
                 venda::GaranteRegistro(ctx);
                 ctx.probe(false);
                 return true;
             },
         .linhas = [&](db::Query& q) { vendas::Selecao(q, pEmpresa, a, !notas); },
         .contaLinhas = true,
         .traco = fam.selecao},
        [&] {
            if (semNadaAEscrever()) return Desfecho::Ignorado;
            bool atualizou = false;
            // The order and its fiscal-document rows in one transaction of the contingency database:
            // the batch writes them (the fiscal-document copy of the order would find each there).
            const venda::PedidoAEscrever pedido{.pedidoOficial = selecao,
                                                .filhasOficiais = filhas,
                                                .detalheOficial = detalhe,
                                                .contingencia = lote,
                                                .empresa = pEmpresa,
                                                .forma = fam.forma,
                                                .chama = chama,
                                                .traco = fam.traco,
                                                .depois = [&](const std::string& numero, bool presente) {
                                                    // Only an invoice sale that was already present gets
                                                    // its invoice columns updated; a new order is
                                                    // written whole by the batch.
                                                    if (presente) atualizou = notas && atualiza(numero);
                                                }};
            const venda::Escrito e = venda::EscrevePedido(base, pedido);
            // When the update wrote, the row counts as copied even if the writer's own outcome
            // said otherwise.
            return atualizou ? Desfecho::Copiado : e.desfecho;
        },
        [&] { return NomeRegistro("TBVENPEDIDO", {{"EMPRESA", db::Value(pEmpresa)}, {"PEDIDO", selecao.FieldByName("PEDIDO").value()}}); });
}

}  // namespace

// The invoice-sales family over the same period copy.
ResultadoCopia VerificaNotas(ContextoCopia& ctx, const std::string& pEmpresa) { return copiaDoPeriodo(ctx, pEmpresa, kNotas); }

// The coupon-sales family: the ECF condition and Forma::Cupom batches.
ResultadoCopia VerificaCupom(ContextoCopia& ctx, const std::string& pEmpresa) { return copiaDoPeriodo(ctx, pEmpresa, kCupom); }

}  // namespace talvex::transfer
