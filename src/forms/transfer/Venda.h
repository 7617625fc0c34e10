#pragma once
// One order of a company copied into the contingency database with everything that hangs on it:
// the related-order marker, items, consumer, NF-e and NFC-e records, receivables or pre-dated
// cheques, instalments and fiscal-document rows, in one batch written whole or not at all. Its
// salesperson, customer, products, their price items and (a fiscal-printer sale) its Z reduction
// are made present first through their own copies.
#include <functional>
#include <string>

#include "forms/transfer/ContextoCopia.h"
#include "forms/transfer/Resultado.h"

namespace talvex::transfer {

inline constexpr const char* kPrefixoVenda = "O seguinte erro ocorreu ao tentar reprocessar vendas ESPECIFICA : ";
inline constexpr const char* kTracoVenda = "VEXFCLogVendaEspecifica.txt";

// What the order copy reads besides the copy context's settings, copied when the run starts.
struct AjustesVenda {
    int idImpressoInformado = 0;       // [ConfigGeral] idImpresso: the printed form of a new number
    bool enviandopropostas = false;    // the sending dialog is open: an open proposal, no receivables
    bool CopiarInfoXMLDanfe = true;    // the NF-e and NFC-e XML texts
    bool UtilizaRegraicms = false;     // [ConfigGeral] ReplicaRegraICMS: the ICMS columns
    std::string CstPadraoVen = "000";  // tax situation of an item that has none
    bool Automatico = false;           // on the schedule: a failure is a run-log line, no box
    // Schema flags of the connection.
    bool ExisteFormOrigem = true;
    bool ExisteLayoutCodigo = false;
    bool ExisteUltimaConsNFEOF = false;
    bool EXISTEUltimaConsNFEFC = false;
    bool ExisteTabelaDocFiscal = false;
};

// The copies an order calls before it is written, each reporting its own failure.
struct CopiasDaVenda {
    std::function<ResultadoCopia(const std::string& empresa, const std::string& codigo)> comissionado;
    std::function<ResultadoCopia(const std::string& empresa, const std::string& codigo)> cliente;
    std::function<ResultadoCopia(const std::string& empresa, const std::string& codigo)> produto;
    std::function<ResultadoCopia(const std::string& produto, const std::string& cor, const std::string& tamanho,
                                 const std::string& tabela)>
        preco;
};

struct ContextoVenda {
    ContextoCopia copia;
    AjustesVenda ajustes;
    CopiasDaVenda copias;
};

struct ResultadoVenda {
    ResultadoCopia copia;  // copied: the batch wrote the order; skipped: it was there already
    std::string pedido;    // the number the order has in the contingency database; empty when none
};

// `GeraNovoNumero`: written under a number drawn from the contingency database, unless a copy of
// the order is found there already (by its NF-e or NFC-e access key, its fiscal-printer coupon,
// its invoice, its receivables or its cheques); otherwise under its own number, when that number
// is free. An order the official database lacks (or whose nature of operation it lacks) is no
// failure and no row. A failure (a called copy's, the batch's, a drawn number already taken) is
// one run-log line and, by hand, a box (kPrefixoVenda); nothing of the order is written and the
// triggers are on again. The batch is saved in Sqls/kTracoVenda before it runs.
ResultadoVenda VerificaVendaEspecifica(ContextoVenda& c, const std::string& pEmpresa, const std::string& pPedido,
                                       bool GeraNovoNumero);

}  // namespace talvex::transfer
