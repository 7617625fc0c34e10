/*
 * Creates the empty in-memory table behind the due-documents grid. Each row is one instalment with
 * its one-letter selection flag and the date to write it off on.
 */
#include "forms/financeiro/baixas/DocVencidos.h"

namespace talvex::tools {

std::unique_ptr<db::MemTable> NovaTabelaDocVencidos() {
    using db::FieldType;
    // The payable batch reads its write-off day from DataBaixa and its sequence from SEQUENCIA.
    // The text widths bound what each column can hold, for example 3 characters for Parcela and 1
    // for the Sel flag.
    return std::make_unique<db::MemTable>("Table2028847579", std::vector<db::Column>{
                                                                 {"Cliente", FieldType::Text, 8, 0},
                                                                 {"Pedido", FieldType::Text, 8, 0},
                                                                 {"Serie", FieldType::Text, 10, 0},
                                                                 {"Nr_Documento", FieldType::Text, 10, 0},
                                                                 {"Parcela", FieldType::Text, 3, 0},
                                                                 {"Vencimento", FieldType::Date, 0, 0},
                                                                 {"Valor", FieldType::Decimal, 0, 0},
                                                                 {"NomeCliente", FieldType::Text, 60, 0},
                                                                 {"Sel", FieldType::Text, 1, 0},
                                                                 {"DataBaixa", FieldType::Date, 0, 0},
                                                                 {"Local_Cobranca", FieldType::Text, 3, 0},
                                                                 {"SEQUENCIA", FieldType::Integer, 0, 0},
                                                             });
}

}  // namespace talvex::tools
