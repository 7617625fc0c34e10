/*
 * Keeps per-item quantity and value overrides for orders in a MemTable. Every write and lookup
 * passes the key texts through Corta with the same widths as the table's columns, so a lookup
 * compares what was stored. Several rows may exist for one item; readers take the latest one.
 */
#include "forms/cupom/ecf/AlteracoesPedido.h"

#include <vector>

#include "forms/comum/ContextoFerramentas.h"
#include "framework/UniUteis.h"

namespace talvex::tools {

namespace {

// Equal to the text widths of NovaTabelaAlteracoes' columns.
constexpr std::size_t kPedido = 7, kProduto = 8, kCor = 2, kTamanho = 2;

// The item's field of the last row that matches, 0 when none does.
double doItem(const db::MemTable& t, const char* campo, const std::string& Pedido, const std::string& Produto,
              const std::string& Cor, const std::string& Tamanho) {
    // An inactive table, no match, or a value that is not a double all give 0.
    if (!t.active()) return 0;
    // ORDER BY rowid DESC picks the row appended last, so the last GravaAlteracaoPedido for an
    // item wins.
    const db::RowSet r = t.select("WHERE Pedido = ? AND Produto = ? AND Cor = ? AND Tamanho = ? ORDER BY rowid DESC LIMIT 1",
                                  {Corta(Pedido, kPedido), Corta(Produto, kProduto), Corta(Cor, kCor),
                                   Corta(Tamanho, kTamanho)});
    if (r.recordCount() == 0) return 0;
    const db::Value v = r.value(0, campo);
    return v.is<double>() ? v.get<double>() : 0;
}

}  // namespace

std::unique_ptr<db::MemTable> NovaTabelaAlteracoes() {
    using db::FieldType;
    // Four text key columns and two decimal columns of 19 digits with 4 decimals, matching the
    // rounding in GravaAlteracaoPedido.
    return std::make_unique<db::MemTable>("RxMemoryData", std::vector<db::Column>{
                                                              {"Pedido", FieldType::Text, 7, 0},
                                                              {"Produto", FieldType::Text, 8, 0},
                                                              {"Cor", FieldType::Text, 2, 0},
                                                              {"Tamanho", FieldType::Text, 2, 0},
                                                              {"Qtd", FieldType::Decimal, 19, 4},
                                                              {"Valor", FieldType::Decimal, 19, 4},
                                                          });
}

bool PedidoFoiAlterado(const db::MemTable& t, const std::string& Pedido) {
    // An inactive table reports no alteration.
    return t.active() && t.select("WHERE Pedido = ? LIMIT 1", {Corta(Pedido, kPedido)}).recordCount() > 0;
}

double RetornaQuantidade(const db::MemTable& t, const std::string& Pedido, const std::string& Produto,
                         const std::string& Cor, const std::string& Tamanho) {
    return doItem(t, "Qtd", Pedido, Produto, Cor, Tamanho);
}

double RetornaValor(const db::MemTable& t, const std::string& Pedido, const std::string& Produto,
                    const std::string& Cor, const std::string& Tamanho) {
    return doItem(t, "Valor", Pedido, Produto, Cor, Tamanho);
}

void GravaAlteracaoPedido(db::MemTable& t, const std::string& Pedido, const std::string& Produto,
                          const std::string& Cor, const std::string& Tamanho, double Qtd, double Valor) {
    // Rows are always appended, never updated; older rows of the item stay but are shadowed.
    t.append({{"Pedido", db::Value(Corta(Pedido, kPedido))},
              {"Produto", db::Value(Corta(Produto, kProduto))},
              {"Cor", db::Value(Corta(Cor, kCor))},
              {"Tamanho", db::Value(Corta(Tamanho, kTamanho))},
              {"Qtd", db::Value(Arredonda(Qtd, 4))},
              {"Valor", db::Value(Arredonda(Valor, 4))}});
}

void DeletaAlteracaoPedido(db::MemTable& t, const std::string& Pedido) {
    // Deletes every row of the order, whatever the item; an inactive table is left as it is.
    if (t.active()) t.erase("Pedido = ?", {Corta(Pedido, kPedido)});
}

}  // namespace talvex::tools
