#include "forms/vendas/VendasLidas.h"

#include "forms/copiador/Lote.h"
#include "forms/vendas/LeituraDoBloco.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "framework/SqlLiterals.h"
#include "platform/text/Ascii.h"

namespace talvex::transfer::venda {

VendasLidas::VendasLidas(copiador::ContextoCopia& ctx, std::string empresa, Selecao selecao, bool contagens,
                         std::size_t bloco, bool cabecalhos)
    : ctx_(ctx),
      empresa_(std::move(empresa)),
      selecao_(std::move(selecao)),
      contagens_(contagens),
      cabecalhos_(cabecalhos),
      bloco_(bloco),
      oficial_("QueryVendasLidasOficial"),
      destino_("QueryVendasLidasDestino") {
    oficial_.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    destino_.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
}

VendasLidas::~VendasLidas() {
    try {
        EsqueceBlocoDePedidos(oficial_);
    } catch (...) {  // a database already closed holds nothing
    }
}

const VendaLida* VendasLidas::procura(const db::Value& pedido) {
    if (!pedido.is<std::string>()) return nullptr;
    const std::string& p = pedido.get<std::string>();
    if (!oficiais_.contains(p) && !fora_.contains(p)) carrega(p);
    // What this order's copy will read on the official database, read with the part of the block it
    // begins.
    if (const auto it = posicao_.find(p); it != posicao_.end() && it->second >= lidoAte_) {
        const std::size_t de = it->second;
        lidoAte_ = std::min(aEscrever_.size(), de + kParteLida);
        ctx_.probe(false);
        LeBlocoDePedidos(oficial_, ctx_, empresa_,
                         std::vector<std::string>(aEscrever_.begin() + static_cast<std::ptrdiff_t>(de),
                                                  aEscrever_.begin() + static_cast<std::ptrdiff_t>(lidoAte_)),
                         cabecalhos_);
    }
    const auto it = lidas_.find(p);
    return it == lidas_.end() ? nullptr : &it->second;
}

void VendasLidas::carrega(const std::string& desde) {
    oficiais_.clear();
    lidas_.clear();
    fora_.clear();
    aEscrever_.clear();
    posicao_.clear();
    lidoAte_ = 0;
    std::vector<std::string> ordem;  // the block's orders in the selection's order
    const copiador::AjustesCopia& a = ctx_.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;

    // The block's official orders with what identifies each sale and their counts, as the single
    // order's count reads them.
    std::string colunas = "TOP " + std::to_string(bloco_) +
                          " TBVENPEDIDO.PEDIDO, TBVENPEDIDO.PROPOSTA, TBVENPEDIDO.DATA_HORA_VENDA, TBVENPEDIDO.DATA_VENDA, "
                          "TBVENPEDIDO.CLIENTE";
    constexpr std::size_t kDaContagem = 5;
    if (contagens_)
        colunas += ", " + SubconsultasDaContagem(a, LiteralTexto(empresa_), "TBVENPEDIDO.PEDIDO");
    selecao_(oficial_, colunas, desde);
    ctx_.probe(false);
    for (oficial_.Open(); !oficial_.Eof(); oficial_.Next()) {
        const db::Value& v = oficial_.Fields(0).value();
        if (!v.is<std::string>()) continue;
        Oficial o{FatosDe(oficial_), contagens_ ? ContagemDaLinha(oficial_, kDaContagem) : Contagem{}};
        if (oficiais_.emplace(v.get<std::string>(), std::move(o)).second) ordem.push_back(v.get<std::string>());
    }
    oficial_.Close();
    // The row of the selection (the frame's) was not among them: nothing to look for.
    if (!oficiais_.contains(desde)) fora_.insert(desde);
    if (ordem.empty()) return;

    // The copies the record names, where their order is there (LocalizaCopia's first question),
    // with their headers (OQueFalta's) and their rows counted (its count of the destination's side).
    const std::string in = ListaLiteral(ordem);
    const std::string d = LiteralTexto(destino);
    // Zeros when the counts are not asked for: the header's columns keep their place.
    std::string contagem = "0";
    if (contagens_)
        contagem = SubconsultasDaContagem(a, d, "R.PEDIDO");
    else
        for (std::size_t i = 1; i < kColunasDaContagem; ++i) contagem += ",0";
    std::vector<std::string> texto{
        "SELECT R.PEDIDO_ORIGEM, R.PEDIDO, " + ColunasDosFatos("R") + ", " + contagem + ", V.*",
        "FROM DBA.TVFC_COPIA_PEDIDO R JOIN DBA.TBVENPEDIDO V ON " + ComoEscrita("R", "V"),
        "WHERE R.EMPRESA_ORIGEM = " + LiteralTexto(empresa_) + " AND R.EMPRESA = " + d + " AND R.PEDIDO_ORIGEM IN (" +
            in + ")"};
    copiador::PoeLiteral(destino_, std::move(texto));
    ctx_.probe(true);
    // Rows by the official number as the engine compares it (letters of either case alike): an
    // official order two rows answer is left to its own probes, as is one whose record names it
    // under a text that is not byte for byte its own.
    std::map<std::string, int> porNumero;
    std::map<std::string, std::pair<VendaLida, std::optional<FatosDaVenda>>> achadas;
    std::shared_ptr<const CabecalhoLido::Nomes> nomes;
    constexpr std::size_t kFatos = 2, kContagem = kFatos + 4, kCabecalho = kContagem + kColunasDaContagem;
    for (destino_.Open(); !destino_.Eof(); destino_.Next()) {
        const db::Value& origem = destino_.Fields(0).value();
        const db::Value& numero = destino_.Fields(1).value();
        if (!origem.is<std::string>() || !numero.is<std::string>()) continue;
        ++porNumero[text::upperAscii(origem.get<std::string>())];
        if (!nomes) nomes = CabecalhoLido::NomesDe(destino_, kCabecalho);
        achadas.insert_or_assign(origem.get<std::string>(),
                                 std::pair{VendaLida{numero.get<std::string>(),
                                                     CabecalhoLido::Da(destino_, nomes, kCabecalho), Contagem{},
                                                     ContagemDaLinha(destino_, kContagem)},
                                           FatosLidos(destino_, kFatos)});
    }
    destino_.Close();
    std::map<std::string, int> oficiaisPorNumero;
    for (const auto& [p, o] : oficiais_) ++oficiaisPorNumero[text::upperAscii(p)];
    for (auto& [p, achada] : achadas) {
        auto& [lida, fatos] = achada;
        const std::string k = text::upperAscii(p);
        const auto o = oficiais_.find(p);
        if (o == oficiais_.end() || porNumero[k] != 1 || oficiaisPorNumero[k] != 1) continue;
        // The record names this very sale, with nothing of it to record again; anything else (a sale
        // that had the number before, facts not known yet) is the writer's to tell.
        if (!FatosIguais(fatos, o->second.fatos)) continue;
        lida.oficial = o->second.contagem;
        lidas_.emplace(p, std::move(lida));
    }
    // The block's other orders: their copies' reads of the official database are read ahead (procura).
    for (const std::string& p : ordem)
        if (!lidas_.contains(p)) {
            posicao_.emplace(p, aEscrever_.size());
            aEscrever_.push_back(p);
        }
}

}  // namespace talvex::transfer::venda
