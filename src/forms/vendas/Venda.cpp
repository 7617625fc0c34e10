#include "forms/vendas/Venda.h"

#include <stdexcept>

#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/Comissionado.h"
#include "forms/cadastros/Produto.h"
#include "forms/copiador/Copiador.h"
#include "forms/precos/Precos.h"
#include "forms/vendas/DocFiscal.h"
#include "forms/vendas/EscrevePedido.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "forms/vendas/VendaIdentidade.h"
#include "forms/vendas/VendaPassos.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"

namespace talvex::transfer {

using namespace copiador;

namespace venda {

std::vector<std::string> SelecaoDoPedido() {
    return {
        "SELECT TBVENPEDIDO.*,",
        "TBESTNATUREZA.GERA_ICMS,",
        "TBESTCONDICAOPAGTO.CREDIARIO,",
        "TBESTCONDICAOPAGTO.CLIENTE_FAT",
        "FROM DBA.TBVENPEDIDO ",
        "JOIN DBA.TBESTNATUREZA ON TBESTNATUREZA.EMPRESA = TBVENPEDIDO.EMPRESA AND TBESTNATUREZA.CODIGO = "
        "TBVENPEDIDO.NATUREZA_OPERACAO",
        "LEFT OUTER JOIN DBA.TBESTCONDICAOPAGTO ON TBVENPEDIDO.EMPRESA = TBESTCONDICAOPAGTO.EMPRESA AND "
        "TBVENPEDIDO.CONDICAO_PAGAMENTO  = TBESTCONDICAOPAGTO.CODIGO ",
    };
}

void PoePedido(db::Query& q, const std::string& empresa, const std::string& pedido) {
    q.Reset();
    q.SQL().setLines(SelecaoDoPedido());
    q.SQL().Add("WHERE TBVENPEDIDO.EMPRESA = :EMPRESA AND TBVENPEDIDO.PEDIDO = :PEDIDO ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("PEDIDO").setAsString(pedido);
    Parametros(q.SQL());
}

void AbrePedido(db::Query& q, const std::string& empresa, const std::string& pedido) {
    PoePedido(q, empresa, pedido);
    q.Open();
}

std::string NovoNumero(db::Query& q, const std::string& destino, int impresso) {
    q.Reset();
    q.SQL().setLines({"BEGIN", "   DECLARE @EMPRESA CHAR(03) ", "   DECLARE @PEDIDO  CHAR(08) ",
                      "   SELECT @EMPRESA = :EMPRESA ",
                      "   Select @PEDIDO = DBA.RetornaUltimoCodigo('P',@EMPRESA,:IMPRESSOPEDIDO) ",
                      "   SELECT @PEDIDO AS PEDIDO ", "END"});
    q.ParamByName("EMPRESA").setAsString(destino);
    q.ParamByName("IMPRESSOPEDIDO").setAsInteger(impresso);
    Parametros(q.SQL());
    q.Open();
    if (q.Eof() || q.Fields(0).IsNull()) throw std::runtime_error("DBA.RetornaUltimoCodigo não retornou um número de pedido");
    const long long n = q.Fields(0).AsInteger();
    q.Close();
    return StrZero(static_cast<double>(n), 7, 0);
}

namespace {
// A register this run of steps found in the destination or wrote there is not asked for again:
// nothing the run writes takes it away. Learnt inside the order's transaction, it is kept only once
// that commits (Lembrancas), so an order undone leaves it to be asked for again.
template <class Chave>
void umaVez(ContextoCopia& ctx, std::set<Chave> Sabido::*tipo, const Chave& chave, const Chama& chama,
            const std::function<ResultadoCopia()>& copia) {
    if (Lembrado(ctx, tipo, chave)) return;
    const ResultadoCopia r = copia();
    chama(r);
    if (r.ok()) Lembra(ctx, tipo, chave);
}
}  // namespace

void CopiaPessoas(ContextoCopia& ctx, db::Query& pedido, const std::string& empresa, const Chama& chama) {
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const std::string comissionado = pedido.FieldByName("COMISSIONADO").AsString();
    umaVez(ctx, &Sabido::comissionados, CodigoNoDestino{empresa, comissionado, destino}, chama,
           [&] { return VerificaComissionado(ctx, empresa, comissionado, false); });
    const db::Field& cliente = pedido.FieldByName("CLIENTE");
    if (!cliente.IsNull() && !cliente.AsString().empty()) {
        const std::string codigo = cliente.AsString();
        umaVez(ctx, &Sabido::clientes, CodigoNoDestino{empresa, codigo, destino}, chama,
               [&] { return VerificaCliente(ctx, empresa, codigo, false, false, false); });
    }
}

Antes Chamadas(ContextoCopia& ctx, const std::string& empresa, const Chama& chama, bool reducao) {
    Antes antes;
    if (reducao)
        antes.reducao = [&ctx, empresa, chama](long long id) {
            umaVez(ctx, &Sabido::reducoes, CodigoNoDestino{empresa, std::to_string(id), ctx.ajustes.SisCodEmpresaDestino},
                   chama, [&] { return CopiaReducaoZ(ctx, empresa, id); });
        };
    antes.item = [&ctx, empresa, chama](db::Query& item) {
        const std::string produto = item.FieldByName("PRODUTO").AsString();
        // A product the update path wrote in this run of steps stays as written while the triggers
        // are off (nothing the run writes after it changes it): the next item that names it has
        // nothing to write. Not after the insert path, whose product the update path writes
        // otherwise (zeros for NULLs): a run killed after it leaves the update path to the rerun.
        // With the triggers on, each item overwrites what they changed.
        const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
        const bool lembra = ctx.ajustes.DesabilitarTrigger;
        const CodigoNoDestino atualizado{empresa, produto, destino};
        if (!lembra || !Lembrado(ctx, &Sabido::produtosAtualizados, atualizado)) {
            const bool presente =
                lembra && ExisteRegistro(ctx.QueryContingencia, "TBESTPRODUTO",
                                         {{"EMPRESA", db::Value(destino)}, {"CODIGO_INT", db::Value(produto)}});
            const ResultadoCopia r = VerificaProduto(ctx, empresa, produto, false, false);
            chama(r);
            if (presente && r.copiados > 0) Lembra(ctx, &Sabido::produtosAtualizados, atualizado);
        }
        const db::Field& campoTabela = item.FieldByName("TABELA");
        const std::string tabela = campoTabela.IsNull() ? std::string() : campoTabela.AsString();
        const std::string cor = item.FieldByName("COR").AsString(), tamanho = item.FieldByName("TAMANHO").AsString();
        // A price item present is left as it is: once there, the run has nothing more to ask of it.
        umaVez(ctx, &Sabido::precos, ItemDePreco{ctx.ajustes.SisCodEmpresa, tabela, produto, cor, tamanho, destino},
               chama, [&] { return replication::ReplicaPrecoEspecifico(ctx, produto, cor, tamanho, tabela); });
    };
    return antes;
}

void Registra(Copiador& base, db::Query& q, std::vector<std::string> registro) {
    if (registro.empty()) return;
    copiador::Lote l(Gatilhos{});
    l << "BEGIN" << registro << "END";
    base.grava(std::move(l), "", &q);
}

}  // namespace venda

ResultadoVenda VerificaVendaEspecifica(ContextoCopia& ctx, const std::string& pEmpresa, const std::string& pPedido,
                                       bool GeraNovoNumero, const DepoisDaVenda& depois) {
    const AjustesCopia& a = ctx.ajustes;
    Copiador base(ctx, {.passo = "Venda",
                        .canal = a.Automatico ? Falha{} : Falha{CanalFalha::Mensagem, kPrefixoVenda},
                        .traco = kTracoVenda});
    // The order's own reads and batch, apart from the window's queries the called copies use.
    db::Query pedido("QueryVenda"), filhas("QueryVendaFilhas"), detalhe("QueryVendaDetalhe"), lote("QueryVendaLote");
    pedido.DatabaseName = filhas.DatabaseName = detalhe.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;

    // A copy the order called that failed has said so; by hand the order's own box says why the
    // order was not written, and nothing of it is.
    auto chama = [&](const ResultadoCopia& chamada) {
        if (chamada.ok()) return;
        if (!a.Automatico)
            ctx.Dialogos.messageBox(kPrefixoVenda + chamada.primeiroErro, "Validação", vcl::MsgIcon::Information);
        throw FalhaRegistrada(chamada.primeiroErro);
    };

    // An order this run of steps found or made whole by this copy, header and rows: the next copy of it
    // (one of the later steps naming it) has nothing to read again.
    const bool lembra = !GeraNovoNumero && !depois;
    if (lembra)
        if (std::optional<venda::Inteiro> inteiro = venda::PedidoInteiro(ctx, pEmpresa, pPedido); inteiro && inteiro->especifica)
            return {{.lidos = 1, .ignorados = 1}, std::move(inteiro->numero)};

    ResultadoVenda v;
    v.copia = base.um(NomeRegistro("TBVENPEDIDO", {{"EMPRESA", db::Value(pEmpresa)}, {"PEDIDO", db::Value(pPedido)}}),
                      [&] {
        venda::GaranteRegistro(ctx);
        ctx.probe(false);
        venda::AbrePedido(pedido, pEmpresa, pPedido);
        if (pedido.Eof()) return Desfecho::SemPasso;
        const venda::PedidoAEscrever escrever{.pedidoOficial = pedido,
                                              .filhasOficiais = filhas,
                                              .detalheOficial = detalhe,
                                              .contingencia = lote,
                                              .empresa = pEmpresa,
                                              .forma = venda::Forma::Especifica,
                                              .novoNumero = GeraNovoNumero,
                                              .chama = chama,
                                              .traco = kTracoVenda,
                                              .depois = [&](const std::string& numero, bool) {
                                                  if (depois) depois(base, numero);
                                              }};
        const venda::Escrito e = venda::EscrevePedido(base, escrever);
        v.pedido = e.numero;
        return e.desfecho;
    });
    if (!v.copia.ok()) v.pedido.clear();
    else if (lembra && !v.pedido.empty()) venda::GuardaPedidoInteiro(ctx, pEmpresa, pPedido, v.pedido, true);
    return v;
}

}  // namespace talvex::transfer
