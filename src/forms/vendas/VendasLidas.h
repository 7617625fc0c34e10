#pragma once
// The period's orders as the destination holds them, read a block of orders at a time instead of
// order by order: for each official order of the block, the copy the record names (its number and
// header) with the rows that hang on it counted, and the official order's own counts. An order read
// so is compared in memory; one the block cannot answer for exactly as the probes of the single
// order would (no record row, or more than one, an order not read) goes the way of every order.
//
// The memory is one block (its headers and counts), whatever the period's size.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "forms/vendas/VendaPassos.h"

namespace talvex::transfer::venda {

struct VendaLida {
    std::string numero;  // the copy's number in the destination, as the record names it
    CabecalhoLido cabecalho;
    Contagem oficial, destino;
};

class VendasLidas {
public:
    // Fills `q` (official) with "SELECT <colunas> FROM <the selection's tables> WHERE <its conditions>
    // AND TBVENPEDIDO.PEDIDO >= <desde> ORDER BY <its order>", values inlined: the selection's orders
    // from `desde` on, in its order.
    using Selecao = std::function<void(db::Query& q, const std::string& colunas, const std::string& desde)>;

    // The orders of `empresa` the selection gives, copied into the destination company of `ctx`.
    // `contagens`: read both sides' counts, for OQueFaltaLido.
    // `cabecalhos`: the block's orders are written by the single copy, which reads each order itself.
    VendasLidas(copiador::ContextoCopia& ctx, std::string empresa, Selecao selecao, bool contagens = true,
                std::size_t bloco = 500, bool cabecalhos = false);
    // What the last block read ahead for its orders' copies, and left unread, goes.
    ~VendasLidas();
    VendasLidas(const VendasLidas&) = delete;
    VendasLidas& operator=(const VendasLidas&) = delete;

    // The official order `pedido` (the selection's current row) as read; none when the block cannot
    // say what the probes would find.
    const VendaLida* procura(const db::Value& pedido);

private:
    void carrega(const std::string& desde);

    copiador::ContextoCopia& ctx_;
    std::string empresa_;
    Selecao selecao_;
    bool contagens_, cabecalhos_;
    std::size_t bloco_;
    db::Query oficial_, destino_;
    // The block: each official order (by its exact text) with its counts, and what was read of it.
    struct Oficial {
        FatosDaVenda fatos;
        Contagem contagem;
    };
    std::map<std::string, Oficial> oficiais_;
    std::map<std::string, VendaLida> lidas_;
    std::set<std::string> fora_;  // asked for, not given by the block's selection
    // The block's orders to be written, in the selection's order, their official rows read ahead a
    // part of the block at a time (memory: the rows of one part).
    std::vector<std::string> aEscrever_;
    std::map<std::string, std::size_t> posicao_;
    std::size_t lidoAte_ = 0;
    static constexpr std::size_t kParteLida = 250;
};

}  // namespace talvex::transfer::venda
