/*
 * Removes from the destination company each stock entry that the official database holds as
 * cancelled and that was typed in the movement period, along with its items and their stock
 * movements. Copiador::copia walks the period selection and, for each row, writes one batch of the
 * three deletes of kRemove, keyed by supplier, invoice number and series. All the rows share one
 * transaction.
 */
#include "forms/copiador/Copiador.h"
#include "forms/copiador/PeriodoMovimento.h"
#include "forms/estoque/entradas/EntradaCancelada.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

const std::string kDaEntrada = "WHERE EMPRESA = :EMPRESA AND FORNECEDOR = :FORNECEDOR AND NUMERO_NF = :NUMERO_NF AND "
                               "SERIE = :SERIE";

// Order matters: the stock movements are found through the items' IDENTIFICADOR, so they are
// deleted while the items still exist, and the header goes last; items with IDENTIFICADOR 0 take
// no part in that lookup.
const std::vector<std::string> kRemove{
    "DELETE FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = :EMPRESA AND IDENTIFICADOR IN (",
    "SELECT IDENTIFICADOR FROM DBA.TBESTITENSENTRADA",
    kDaEntrada + " AND IDENTIFICADOR <> 0 )",
    "DELETE FROM DBA.TBESTITENSENTRADA",
    kDaEntrada,
    "DELETE FROM DBA.TBESTENTRADA",
    kDaEntrada};

// Only rows with status 'C', compared on the date part of DATA_DIGITACAO, with both ends of the
// period included.
const std::vector<std::string> kSelecao{
    "SELECT * FROM DBA.TBESTENTRADA", "WHERE EMPRESA = :EMPRESA AND  STATUS = 'C' ",
    "AND DATE(TBESTENTRADA.DATA_DIGITACAO) >= :DATAI AND DATE(TBESTENTRADA.DATA_DIGITACAO) <= :DATAF ",
    "ORDER BY TBESTENTRADA.DATA_DIGITACAO "};

}  // namespace

ResultadoCopia VerificaEntradaCancelada(ContextoCopia& ctx, const std::string& pEmpresa) {
    const AjustesCopia& a = ctx.ajustes;
    // One transaction: a failure leaves every entry of the period as it was.
    Copiador base(ctx, {.passo = "Entradas Canceladas",
                        .registro = "TBESTENTRADA",
                        .canal = {.memo = true, .prefixoMemo = kPrefixoEntradaCancelada},
                        .paraNaFalha = true,
                        .progresso = {.barra = &ctx.ProgressBarUni, .zeraBarra = false},
                        .transacao = true});
    db::Query entradas("QueryEntradaCancelada");
    entradas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    // The destination key of the row `entradas` is on: the destination company plus the row's own
    // supplier, series and number.
    auto chave = [&] {
        return Chave{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                     {"FORNECEDOR", entradas.FieldByName("FORNECEDOR").value()},
                     {"SERIE", entradas.FieldByName("SERIE").value()},
                     {"NUMERO_NF", entradas.FieldByName("NUMERO_NF").value()}};
    };
    bool primeira = true;
    return base.copia(
        SelecaoDoPeriodo(ctx, entradas, kSelecao, pEmpresa),
        [&] {
            if (primeira) ctx.probe(true);
            primeira = false;
            // This is checked before the deletes run, so the outcome tells whether the destination
            // held the entry: Copiado if it did, Ignorado if there was nothing to delete.
            const bool presente = base.existe("TBESTENTRADA", chave());
            Lote l = base.lote();
            l << kRemove;
            l.preenche([&](db::SqlText& t) {
                t.ParamByName("EMPRESA").setAsString(a.SisCodEmpresaDestino);
                for (const char* c : {"FORNECEDOR", "NUMERO_NF", "SERIE"})
                    t.ParamByName(c).setValue(entradas.FieldByName(c).value());
            });
            base.grava(l, "");
            return presente ? Desfecho::Copiado : Desfecho::Ignorado;
        },
        [&] { return NomeRegistro("TBESTENTRADA", chave()); });
}

}  // namespace talvex::transfer
