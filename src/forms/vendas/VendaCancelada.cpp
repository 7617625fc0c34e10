#include "forms/copiador/Copiador.h"
#include "forms/copiador/PeriodoMovimento.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "forms/vendas/Venda.h"
#include "forms/vendas/VendaCancelada.h"
#include "forms/vendas/VendaIdentidade.h"
#include "forms/vendas/VendaPassos.h"
#include "forms/vendas/VendasLidas.h"
#include "framework/SqlLiterals.h"
#include "platform/db/FieldConvert.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// The sale's receivables, its status and its items' stock movements: one text, run in one
// transaction, so a sale is never left cancelled with its receivables or the other way round. The
// instalments and write-offs go by the keys of the sale's origins, read first: a condition on the
// origins evaluated for every instalment of the company would read them all for each sale.
std::vector<std::string> Cancela(db::Query& sonda, const std::string& destino, const std::string& pedido) {
    const std::string e = LiteralTexto(destino), p = LiteralTexto(pedido);
    std::vector<std::string> l{"BEGIN"};
    PoeLiteral(sonda, {"SELECT CLIENTE, SERIE, NR_DOCUMENTO FROM DBA.TBRECORIGEM WHERE EMPRESA = " + e +
                       " AND PEDIDO_VENDA = " + p});
    for (sonda.Open(); !sonda.Eof(); sonda.Next()) {
        const std::string chave = "WHERE EMPRESA = " + e + " AND CLIENTE = " + Literal(sonda.Fields(0).value()) +
                                  " AND SERIE = " + Literal(sonda.Fields(1).value()) + " AND NR_DOCUMENTO = " +
                                  Literal(sonda.Fields(2).value()) + " ";
        l.push_back("DELETE FROM DBA.TBRECBAIXA " + chave);
        l.push_back("DELETE FROM DBA.TBRECDOCUMENTO " + chave);
    }
    sonda.Close();
    for (std::string s : {"DELETE FROM DBA.TBRECORIGEM   WHERE EMPRESA = " + e + " AND PEDIDO_VENDA = " + p + " ",
                          "UPDATE DBA.TBVENPEDIDO  SET STATUS = 'C' WHERE EMPRESA = " + e + " AND PEDIDO  = " + p + " ",
                          std::string("END"), std::string("DELETE FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = ") + e +
                              " AND IDENTIFICADOR IN (",
                          std::string("SELECT IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO"),
                          "WHERE EMPRESA = " + e + " AND PEDIDO = " + p + " AND IDENTIFICADOR <> 0 )"})
        l.push_back(std::move(s));
    return l;
}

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
        return Chave{{"EMPRESA", db::Value(destino)}, {"PEDIDO", vendas.FieldByName("PEDIDO").value()}};
    };
    // The period's cancelled sales as the destination holds them, a block at a time.
    venda::VendasLidas lidas(ctx, pEmpresa, [&](db::Query& q, const std::string& colunas, const std::string& desde) {
        std::vector<std::string> l = kSelecao;
        l.front() = "SELECT " + colunas + " FROM DBA.TBVENPEDIDO";
        l.insert(l.end() - 1, "AND TBVENPEDIDO.PEDIDO >= :DESDE");
        q.Reset();
        q.SQL().setLines(std::move(l));
        q.ParamByName("EMPRESA").setAsString(pEmpresa);
        q.ParamByName("DATAI").setAsDate(rtl::StrToDate(a.Inicio));
        q.ParamByName("DATAF").setAsDate(rtl::StrToDate(a.Fim));
        q.ParamByName("DESDE").setAsString(desde);
        Parametros(q.SQL());
    }, true, 500, true);
    // A sale the record names, cancelled there already, with no receivable and no stock movement
    // left: its cancellation's text would change nothing. Where its update of the status would fire
    // triggers, that text is still sent.
    auto jaCancelada = [&]() -> const venda::VendaLida* {
        if (!base.igualDispensa("TBVENPEDIDO")) return nullptr;
        venda::GaranteRegistro(ctx);
        const venda::VendaLida* l = lidas.procura(vendas.FieldByName("PEDIDO").value());
        if (!l) return nullptr;
        const db::Value* status = l->cabecalho.campo("STATUS");
        const bool nada = status && db::FieldString(*status) == "C" && l->destino.filhas[venda::kOrigens] == 0 &&
                          l->destino.filhas[venda::kMovimentos] == 0;
        return nada ? l : nullptr;
    };
    return base.copia(
        SelecaoDoPeriodo(ctx, vendas, kSelecao, pEmpresa),
        [&] {
            if (const venda::VendaLida* l = jaCancelada()) {
                // What a later single copy of it in this run would find, from what was read: whole,
                // it reads nothing then; otherwise it counts its rows again, as after a cancellation.
                const std::string oficial = vendas.FieldByName("PEDIDO").AsString();
                const venda::Fonte fonte{vendas, filhas, filhas, pEmpresa, l->numero, l->numero != oficial, a,
                                         venda::Forma::Especifica, &sonda};
                const std::optional<venda::Falta> falta =
                    venda::OQueFaltaLido(fonte, l->cabecalho, l->oficial, l->destino);
                if (falta && !falta->algo() && falta->cabecalhoDaEspecifica)
                    venda::GuardaPedidoInteiro(ctx, pEmpresa, oficial, l->numero, true);
                else
                    venda::EsquecePedido(ctx, pEmpresa, oficial);
                return Desfecho::Ignorado;
            }
            // The sale under whatever number the contingency database holds it, copied first when missing.
            ctx.probe(true);
            venda::GaranteRegistro(ctx);
            const std::string oficial = vendas.FieldByName("PEDIDO").AsString();
            const venda::Copia copia = venda::LocalizaCopia(vendas, filhas, sonda, pEmpresa, destino);
            std::string pedido = copia.numero;
            bool cancelada = false;
            if (!pedido.empty()) {
                sonda.Reset();
                sonda.SQL().Add("SELECT STATUS FROM DBA.TBVENPEDIDO  WHERE EMPRESA = :EMPRESA AND PEDIDO  = :PEDIDO ");
                sonda.ParamByName("EMPRESA").setAsString(destino);
                sonda.ParamByName("PEDIDO").setAsString(pedido);
                Parametros(sonda.SQL());
                sonda.Open();
                cancelada = !sonda.Eof() && sonda.Fields(0).AsString() == "C";
                sonda.Close();
            } else {
                const ResultadoVenda v = VerificaVendaEspecifica(ctx, pEmpresa, oficial, false);
                // Its line is in the run log: the sale stays as the destination had it.
                if (!v.copia.ok()) throw FalhaRegistrada(v.copia.primeiroErro);
                if (v.pedido.empty()) return Desfecho::Ignorado;
                pedido = v.pedido;
                ctx.probe(true);
            }
            // Its receivables and stock movements go, which no copy gives a cancelled sale back: a sale
            // known whole in this run stays so for the later steps' single copies.
            base.emTransacao([&] {
                venda::Registra(base, sonda, venda::RegistroDoAchado(copia, destino, pedido, pEmpresa, oficial));
                Lote l = base.lote();
                l << Cancela(sonda, destino, pedido);
                base.grava(l, "");
            });
            return cancelada ? Desfecho::Ignorado : Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBVENPEDIDO", chave()); });
}

}  // namespace talvex::transfer
