/*
 * Keeps facts learned by the copy steps, only while steps are open. The first and last of nested
 * steps clear them, and so does a change in the destination group's loss count. Inside a frame
 * transaction, facts go to a pending set, joined to the firm one by confirmaTransacao and dropped
 * by fechaTransacao.
 */
#include "forms/copiador/Lembrancas.h"

namespace talvex::copiador {

void Sabido::acrescenta(Sabido&& novo) {
    comissionados.merge(novo.comissionados);
    clientes.merge(novo.clientes);
    produtosAtualizados.merge(novo.produtosAtualizados);
    precos.merge(novo.precos);
    reducoes.merge(novo.reducoes);
    // Orders take the newer fact; merge in the other sets keeps the existing entry when a key is
    // already there.
    for (auto& [pedido, visto] : novo.pedidos) pedidos.insert_or_assign(pedido, std::move(visto));
    registroDasCopias = registroDasCopias || novo.registroDasCopias;
}

void Lembrancas::comecaPassos() {
    if (passos_++ == 0) esqueceTudo();
}

void Lembrancas::terminaPassos() {
    if (--passos_ == 0) esqueceTudo();
}

void Lembrancas::abreTransacao() { ++transacoesDoFrame_; }

void Lembrancas::confirmaTransacao() { firme_.acrescenta(std::move(pendente_)); }

void Lembrancas::fechaTransacao() {
    --transacoesDoFrame_;
    pendente_ = {};
}

Sabido* Lembrancas::guarda(const db::Database& destino) {
    if (passos_ == 0) return nullptr;
    acompanha(destino);
    if (!destino.InTransaction()) return &firme_;
    // Inside a transaction the frame did not open, nothing is remembered.
    return naTransacaoDoFrame(destino) ? &pendente_ : nullptr;
}

void Lembrancas::acompanha(const db::Database& destino) {
    const unsigned long perdas = destino.groupState().losses;
    if (perdas == perdasVistas_) return;
    esqueceTudo();
    perdasVistas_ = perdas;
}

bool Lembrancas::naTransacaoDoFrame(const db::Database& destino) const {
    return transacoesDoFrame_ > 0 && destino.InTransaction();
}

void Lembrancas::esqueceTudo() {
    firme_ = {};
    pendente_ = {};
}

}  // namespace talvex::copiador
