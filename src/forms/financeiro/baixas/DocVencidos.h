#pragma once
// The due-documents table the dialog's grid shows: an in-memory table, made empty at every use.
#include <memory>

#include "platform/db/MemTable.h"

namespace talvex::tools {

// Cliente, Pedido, Serie, Nr_Documento, Parcela, Vencimento, Valor, NomeCliente, Sel ("S"/"N"),
// DataBaixa, Local_Cobranca, SEQUENCIA.
std::unique_ptr<db::MemTable> NovaTabelaDocVencidos();

}  // namespace talvex::tools
