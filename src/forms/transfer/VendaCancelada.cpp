/*
 * Carries cancellations from the official database into the contingency database for the period's
 * sales. Each cancelled sale qualifies if it has a coupon, an invoice, an NFC-e or an
 * unused-number mark. It is found in the contingency database under whatever number it has there,
 * and copied first through VerificaVendaEspecifica when missing. One batch then removes its
 * receivables and their write-offs, marks it 'C' and deletes its items' stock movements. A sale
 * already cancelled there still gets the batch and counts as skipped.
 */
#include "forms/copiador/Copiador.h"
#include "forms/transfer/Cancelamentos.h"
#include "forms/transfer/Venda.h"
#include "forms/transfer/VendaIdentidade.h"
#include "forms/transfer/PeriodoMovimento.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// The sale's receivables, its status and its items' stock movements: one text, run in one
// transaction, so a sale is never left cancelled with its receivables or the other way round.
const std::vector<std::string> kCancela{
    "BEGIN",
    "DELETE FROM DBA.TBRECBAIXA WHERE EMPRESA = :EMPRESA AND EXISTS ",
    "(SELECT NULL FROM DBA.TBRECORIGEM WHERE TBRECORIGEM.EMPRESA = TBRECBAIXA.EMPRESA AND ",
    "TBRECORIGEM.CLIENTE = TBRECBAIXA.CLIENTE AND TBRECORIGEM.SERIE = TBRECBAIXA.SERIE AND ",
    "TBRECORIGEM.NR_DOCUMENTO = TBRECBAIXA.NR_DOCUMENTO AND TBRECORIGEM.PEDIDO_VENDA = :PEDIDO ) ",
    "DELETE FROM DBA.TBRECDOCUMENTO WHERE EMPRESA = :EMPRESA AND EXISTS ",
    "(SELECT NULL FROM DBA.TBRECORIGEM WHERE TBRECORIGEM.EMPRESA = TBRECDOCUMENTO.EMPRESA AND ",
    "TBRECORIGEM.CLIENTE = TBRECDOCUMENTO.CLIENTE AND TBRECORIGEM.SERIE = TBRECDOCUMENTO.SERIE AND ",
    "TBRECORIGEM.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO AND TBRECORIGEM.PEDIDO_VENDA = :PEDIDO ) ",
    "DELETE FROM DBA.TBRECORIGEM   WHERE EMPRESA = :EMPRESA AND PEDIDO_VENDA = :PEDIDO ",
    "UPDATE DBA.TBVENPEDIDO  SET STATUS = 'C' WHERE EMPRESA = :EMPRESA AND PEDIDO  = :PEDIDO ",
    "END",
    "DELETE FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = :EMPRESA AND IDENTIFICADOR IN (",
    "SELECT IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO",
    "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO AND IDENTIFICADOR <> 0 )"};

// Cancelled, non-proposal sales of the period whose nature of operation exists in TBESTNATUREZA;
// the join drops the others before any copy is tried. A NOTA_FISCAL of '0000000' does not by
// itself qualify an order; one of the four marks must hold.
const std::vector<std::string> kSelecao{"SELECT TBVENPEDIDO.* FROM DBA.TBVENPEDIDO",
                                         "JOIN DBA.TBESTNATUREZA ON TBESTNATUREZA.EMPRESA = TBVENPEDIDO.EMPRESA AND "
                      "TBESTNATUREZA.CODIGO = TBVENPEDIDO.NATUREZA_OPERACAO",
                      "WHERE TBVENPEDIDO.EMPRESA = :EMPRESA AND TBVENPEDIDO.PROPOSTA = 'N' AND ",
                      "(TBVENPEDIDO.NUMERO_ECF IS NOT NULL OR TBVENPEDIDO.NOTA_FISCAL <> '0000000' OR "
                      "TBVENPEDIDO.NUMERO_NFCE IS NOT NULL OR TBVENPEDIDO.NUMERO_NF_INUTILIZADO = 'S') AND ",
                      "TBVENPEDIDO.STATUS = 'C' AND TBVENPEDIDO.DATA_VENDA >= :DATAI AND TBVENPEDIDO.DATA_VENDA <= :DATAF",
                      "ORDER BY TBVENPEDIDO.PEDIDO"};

}  // namespace

ResultadoCopia VerificaVendaCancelada(ContextoCopia& ctx, const std::string& pEmpresa) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    Copiador base(ctx, {.passo = "Vendas Canceladas",
                        .registro = "TBVENPEDIDO",
                        .canal = {.memo = true, .prefixoMemo = kPrefixoVendaCancelada},
                        .progresso = {.barra = &ctx.ProgressBarUni, .zeraBarra = false}});
    db::Query vendas("QueryVendaCancelada"), filhas("QueryVendaCanceladaFilhas"), sonda("QueryVendaCanceladaSonda");
    vendas.DatabaseName = filhas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    sonda.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    auto chave = [&] {
        // The record's name pairs the destination company with the official order number, which
        // may differ from the number the copy holds.
        return Chave{{"EMPRESA", db::Value(destino)}, {"PEDIDO", vendas.FieldByName("PEDIDO").value()}};
    };
    return base.copia(
        SelecaoDoPeriodo(ctx, vendas, kSelecao, pEmpresa),
        [&] {
            // The sale under whatever number the contingency database holds it, copied first when missing.
            ctx.probe(true);
            std::string pedido = venda::LocalizaCopia(vendas, filhas, sonda, pEmpresa, destino);
            bool cancelada = false;
            if (!pedido.empty()) {
                sonda.Reset();
                sonda.SQL().Add("SELECT STATUS FROM DBA.TBVENPEDIDO  WHERE EMPRESA = :EMPRESA AND PEDIDO  = :PEDIDO ");
                sonda.ParamByName("EMPRESA").setAsString(destino);
                sonda.ParamByName("PEDIDO").setAsString(pedido);
                Parametros(sonda.SQL());
                sonda.Open();
                // No row, or any status but 'C', leaves cancelada false, so the row counts as
                // copied.
                cancelada = !sonda.Eof() && sonda.Fields(0).AsString() == "C";
                sonda.Close();
            } else {
                // With GeraNovoNumero false the sale is written under its own number when that
                // number is free; the number returned is the one the batch below targets.
                const ResultadoVenda v = VerificaVendaEspecifica(ctx, pEmpresa, vendas.FieldByName("PEDIDO").AsString(), false);
                // Its line is in the run log: the sale stays as the destination had it.
                if (!v.copia.ok()) throw FalhaRegistrada(v.copia.primeiroErro);
                // An empty number with a successful copy means the official database lacks the
                // order or its nature of operation, so there is nothing to cancel.
                if (v.pedido.empty()) return Desfecho::Ignorado;
                pedido = v.pedido;
                ctx.probe(true);
            }
            Lote l = base.lote();
            // Write-offs go first, then documents, then origins: the first two deletes find their
            // rows through TBRECORIGEM by PEDIDO_VENDA, so deleting the origins earlier would
            // leave them unmatched.
            l << kCancela;
            // EMPRESA and PEDIDO are bound to the destination company and the contingency number,
            // not the official ones.
            l.preenche([&](db::SqlText& t) {
                t.ParamByName("EMPRESA").setAsString(destino);
                t.ParamByName("PEDIDO").setAsString(pedido);
            });
            base.grava(l, "");
            // The batch runs even for a sale already cancelled; the outcome only tells whether its
            // status was changed.
            return cancelada ? Desfecho::Ignorado : Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBVENPEDIDO", chave()); });
}

}  // namespace talvex::transfer
