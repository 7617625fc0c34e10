#include "forms/vendas/EscrevePedido.h"

#include <optional>

#include "forms/copiador/Copiador.h"
#include "forms/vendas/VendaIdentidade.h"

namespace talvex::transfer::venda {

using namespace copiador;

Escrito EscrevePedido(Copiador& base, const PedidoAEscrever& p) {
    db::Query &pedido = p.pedidoOficial, &filhas = p.filhasOficiais, &detalhe = p.detalheOficial;
    db::Query& contingencia = p.contingencia;
    const std::string& empresa = p.empresa;
    const Forma forma = p.forma;
    const bool novoNumero = p.novoNumero;
    const Chama& chama = p.chama;
    ContextoCopia& ctx = base.ctx;
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    const std::string proprio = pedido.FieldByName("PEDIDO").AsString();
    Escrito e;
    const std::optional<Inteiro> inteiro = PedidoInteiro(ctx, empresa, proprio);
    bool especificaInteira = false;  // found whole, header included as the single copy writes it
    // The order with the registers it names and its record, whole or not at all: a kill or a
    // failure leaves none of them, so the next run takes the same paths an undisturbed one takes.
    base.emTransacao([&] {
        ctx.probe(true);
        Copia copia;
        if (inteiro) {
            copia.achado = Achado::Registrado;
            copia.numero = inteiro->numero;
            copia.fatos = FatosDe(pedido);
        } else {
            copia = LocalizaCopia(pedido, filhas, contingencia, empresa, destino);
        }
        e.numero = copia.numero;
        e.presente = copia.presente();
        if (e.presente) {
            const Fonte fonte{pedido, filhas, detalhe, empresa, e.numero, e.numero != proprio, a, forma, &contingencia};
            const Falta falta = OQueFalta(fonte, contingencia, inteiro.has_value());
            const std::vector<std::string> registro =
                RegistroDoAchado(copia, destino, e.numero, empresa, proprio, falta.algo());
            especificaInteira = !falta.algo() && falta.cabecalhoDaEspecifica;
            e.desfecho = falta.algo() ? Desfecho::Copiado : Desfecho::Ignorado;
            if (falta.algo()) {
                // A sale taking a proposal's place brings its own salesperson, customer and reduction.
                if (falta.venda) CopiaPessoas(ctx, pedido, empresa, chama);
                Texto texto = base.loteComValores();
                Complemento(fonte, Chamadas(ctx, empresa, chama, falta.venda), falta, texto);
                ctx.probe(true);
                base.gravaComValores(texto, p.traco, &contingencia);
            }
            Registra(base, contingencia, registro);
        } else {
            e.numero = NumeroParaGravar(contingencia, filhas, proprio, novoNumero, copia.proprioLivre, destino, empresa,
                                        a.idImpressoInformado);
            CopiaPessoas(ctx, pedido, empresa, chama);
            const Fonte fonte{pedido, filhas, detalhe, empresa, e.numero, novoNumero, a, forma, &contingencia};
            Texto texto = base.loteComValores();
            Lote(fonte, Chamadas(ctx, empresa, chama, true), texto);
            ctx.probe(true);
            // Saved inlined, run with its values bound: the engine reads one text for every order of the same rows.
            base.gravaComValores(texto, p.traco, &contingencia);
            Registra(base, contingencia, RegistroDoAchado(copia, destino, e.numero, empresa, proprio));
            e.desfecho = Desfecho::Copiado;
            // What the batch wrote is what the order holds while no trigger changes it: a later
            // single copy of it in the run has nothing to read again.
            especificaInteira = a.DesabilitarTrigger && CabecalhoEscritoDaEspecifica(fonte);
        }
        if (p.depois) p.depois(e.numero, e.presente);
    });
    if (!e.numero.empty()) GuardaPedidoInteiro(ctx, empresa, proprio, e.numero, especificaInteira);
    return e;
}

}  // namespace talvex::transfer::venda
