#pragma once
// The altered-items memory (RxMemoryData): rows that give one item of an order another quantity
// and unit value when the order's coupon is built.
#include <memory>
#include <string>

#include "platform/db/MemTable.h"

namespace talvex::tools {

// Pedido, Produto, Cor, Tamanho, Qtd and Valor (currency, four decimals).
std::unique_ptr<db::MemTable> NovaTabelaAlteracoes();

// Whether the memory holds a row of the order.
bool PedidoFoiAlterado(const db::MemTable& t, const std::string& Pedido);
// The Qtd or Valor of the last row of the item; 0 when none matches.
double RetornaQuantidade(const db::MemTable& t, const std::string& Pedido, const std::string& Produto,
                         const std::string& Cor, const std::string& Tamanho);
double RetornaValor(const db::MemTable& t, const std::string& Pedido, const std::string& Produto,
                    const std::string& Cor, const std::string& Tamanho);
// Adds a row (texts cut to their fields' widths, numbers to four decimals).
void GravaAlteracaoPedido(db::MemTable& t, const std::string& Pedido, const std::string& Produto,
                          const std::string& Cor, const std::string& Tamanho, double Qtd, double Valor);
// Removes every row of the order.
void DeletaAlteracaoPedido(db::MemTable& t, const std::string& Pedido);

}  // namespace talvex::tools
