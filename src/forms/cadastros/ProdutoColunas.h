#pragma once
// The product's columns as the copy writes them, held as data.
#include <string>
#include <vector>

#include "forms/copiador/Referencias.h"

namespace talvex::transfer::produto {

using copiador::Referencia;

// The insert, first half: filled by name with EMPRESA as the destination company.
extern const std::vector<std::string> kInsercaoPrimeira;
// The insert, second half before the line columns, and after them.
extern const std::vector<std::string> kInsercaoSegunda;
extern const std::vector<std::string> kInsercaoLinha;  // IDLINHA, IDDIMENSAO: with UsaLInha
extern const std::vector<std::string> kInsercaoFinal;

// The update: each column with how its value is written.
enum class Valor {
    Descricao,  // quoted as it is: an empty description stays an empty text
    Texto,      // Quotedstr2: empty is NULL
    Numero,     // a null number is 0
};
struct ColunaAtualizada {
    const char* nome;
    Valor valor;
};
extern const std::vector<ColunaAtualizada> kAtualizacaoInicio;   // up to ALTERA_QTD_MED_ENTRADA
extern const std::vector<ColunaAtualizada> kAtualizacaoFiscal;   // after DESCRICAO_FISCAL, up to COD_ENQ
extern const std::vector<ColunaAtualizada> kAtualizacaoCusto;    // "Atualiza Dados de Custo?"
extern const std::vector<ColunaAtualizada> kAtualizacaoCustoCtb; // "Atualiza Dados de Custo CTB?"
extern const std::vector<ColunaAtualizada> kAtualizacaoFim;      // ID_NBM_NCM ... PERCALIQFCP

// The lookup records of a new product, in the order they are probed and copied.
extern const std::vector<Referencia> kReferencias;

}  // namespace talvex::transfer::produto
