#pragma once
// What a run of steps (ExecutaPassos) learns of the destination and may take for true until it
// ends: an order found whole, a product written, a register found. Learnt inside a transaction the
// frame opened (Copiador::emTransacao), it holds within that transaction and is kept when it
// commits, forgotten when it is undone; learnt inside anyone else's transaction, it is not kept. All
// of it is forgotten when the destination loses a group commit (what the group held may be gone)
// and when the run ends. Outside a run of steps nothing is kept.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/db/Database.h"

namespace talvex::copiador {

// A code of an origin company (a salesperson, a customer, a product, an order) in a destination
// company.
struct CodigoNoDestino {
    std::string empresa, codigo, destino;
    auto operator<=>(const CodigoNoDestino&) const = default;
};

// A price table's price of a product in one colour and size, in a destination company.
struct ItemDePreco {
    std::string empresa, tabela, produto, cor, tamanho, destino;
    auto operator<=>(const ItemDePreco&) const = default;
};

// An order the destination holds with every row that hangs on it, under `numero`.
struct PedidoVisto {
    // Whether the single copy found the header whole too, with the columns it writes for a sale or
    // for a proposal (the proposal dialog's settings).
    enum class Cabecalho { NaoVisto, DaVenda, DaProposta };
    std::string numero;
    Cabecalho cabecalho = Cabecalho::NaoVisto;
};

// What was learnt, by kind.
struct Sabido {
    std::set<CodigoNoDestino> comissionados;        // found or written
    std::set<CodigoNoDestino> clientes;             // found or written
    std::set<CodigoNoDestino> produtosAtualizados;  // written by the update path, the triggers off
    std::set<ItemDePreco> precos;                   // found or written
    std::set<CodigoNoDestino> reducoes;             // Z reductions found or written
    std::map<CodigoNoDestino, PedidoVisto> pedidos;  // found or made whole
    bool registroDasCopias = false;                 // the copies' record table made sure of

    // What `novo` learnt, over what this holds.
    void acrescenta(Sabido&& novo);
};

// The rules above over what was learnt. Each read and write names the destination as it is now.
class Lembrancas {
public:
    // Runs of steps nest: the outermost one bounds the memory.
    void comecaPassos();
    void terminaPassos();
    // The destination's transaction Copiador::emTransacao opened: open, committed, closed (after a
    // commit or an undo).
    void abreTransacao();
    void confirmaTransacao();
    void fechaTransacao();

    // What `acha` finds in what may be taken for true now, the frame's open transaction first;
    // nothing (false, nullopt) outside a run.
    template <class Acha>
    auto procura(const db::Database& destino, Acha acha) -> decltype(acha(std::declval<const Sabido&>())) {
        if (passos_ == 0) return {};
        acompanha(destino);
        if (naTransacaoDoFrame(destino))
            if (auto achado = acha(pendente_)) return achado;
        return acha(firme_);
    }
    // Where what is learnt now goes; none: it is not kept.
    Sabido* guarda(const db::Database& destino);
    // Forgotten, wherever it was learnt (a step deleted what it knew).
    template <class Chave, class Valor>
    void esquece(std::map<Chave, Valor> Sabido::*tipo, const Chave& chave) {
        (firme_.*tipo).erase(chave);
        (pendente_.*tipo).erase(chave);
    }

private:
    // All forgotten when the destination lost a group since the last look.
    void acompanha(const db::Database& destino);
    bool naTransacaoDoFrame(const db::Database& destino) const;
    void esqueceTudo();

    int passos_ = 0;
    int transacoesDoFrame_ = 0;
    unsigned long perdasVistas_ = 0;
    Sabido firme_;     // holds until the run ends
    Sabido pendente_;  // learnt inside the frame's open transaction
};

}  // namespace talvex::copiador
