#pragma once
// The customer's rows as the copy writes and compares them, held as data.
#include <vector>

#include "forms/copiador/Referencias.h"

namespace talvex::transfer::cliente {

using copiador::Referencia;

// How a value is written.
enum class Forma {
    Texto,           // Quotedstr2: an empty text is NULL
    Citado,          // quoted: an empty text stays empty
    Numero,          // a null number is 0
    Data,            // a null date is NULL
    Zero,            // 0
    Nulo,            // NULL
    CodigoTexto,     // the customer's code, as Texto
    CodigoCitado,    // the customer's code, as Citado
    EmpresaOrigem,   // the source company, as Texto
    EmpresaDestino,  // the destination company, as Citado
};

// When the update writes a differing column.
enum class Regra {
    SeDifere,        // whenever it differs
    NaoVazio,        // only when the official value is not empty (a number: not zero)
    NaoZero,         // only when the official number is not zero
    Aparado,         // compared without leading and trailing blanks
};

struct Coluna {
    const char* nome;
    Forma forma;
    Regra regra = Regra::SeDifere;
};

// The inserts.
extern const std::vector<Coluna> kDados, kFisica, kJuridica, kEmpresa, kEmpresaRegraIcms, kCredito;
// The updates, in their order.
extern const std::vector<Coluna> kAtualizaDados, kAtualizaEmpresa, kAtualizaEmpresaFim, kAtualizaEmpresaRegraIcms,
    kAtualizaCredito, kAtualizaFisica, kAtualizaJuridica;

// The lookup records: of the registration (data row missing) and of the company (company row missing).
extern const std::vector<Referencia> kReferenciasCadastro, kReferenciasEmpresa;

}  // namespace talvex::transfer::cliente
