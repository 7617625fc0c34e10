#pragma once
// The orders written from coupon files: the sale the coupon tab shows becomes an order of the
// contingency database (header, consumer, instalments and items; for a normal file whose order the
// official database holds, that order's nature, customer, salesperson and condition, its
// instalments and its receivable origin, documents and write-offs), in one transaction, and the
// file then goes where the outcome says. The writers read nothing of the sale but the view.
#include <functional>
#include <string>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Resultado.h"
#include "forms/cupom/arquivo/PastasCupom.h"

namespace talvex::transfer {

// What the coupon tab shows when a writer starts.
struct VendaDaVisao {
    struct Item {
        std::string codigo, quantidade, unitario, descricao, totalizador;  // "Código", "Qtd", "Vl.Unit", "Descricao", "ST"
    };
    std::string total;     // LabelTotalVenda
    std::string data;      // fcLabelData: its first 10 characters are the sale date
    std::string condicao;  // fcLabelCondicao
    std::string cliente;   // LabelCliente
    std::string usuario;   // fcLabelUsuario
    std::string vendedor;  // fcLabelVendedor
    std::vector<Item> itens;  // StringGridItens rows 1 to the last
};

// The settings and window fields the writers read, taken when they start.
struct AjustesPedidoCupom {
    std::string Empresa;              // the tab's company (XTEditEmpresa): every row read and written
    std::string EmpresaComissionado;  // the process-wide company code: the salesperson lookup only
    std::string ComissionadoVirtual = "0001";
    std::string CondicaoPagamentoVirtual = "001";
    std::string SerieECF = "NULL";  // the text NULL: none
    std::string TabelaPreco = "001";
    std::string Cidade, UF;         // the company's city code and state
    double AliquotaPadrao = 12.0;   // the company's internal ICMS rate
    cupom::PastasCupom Pastas;
    bool MoveArquivos = false;
    bool ExecucaoAutomatica = false;
};

// The copies a coupon order calls, each reporting its own failure.
struct CopiasDoPedidoCupom {
    std::function<copiador::ResultadoCopia(const std::string& empresa, const std::string& codigo)> produto;
    std::function<copiador::ResultadoCopia(const std::string& empresa, const std::string& codigo)> cliente;
    std::function<copiador::ResultadoCopia(const std::string& produto, const std::string& cor,
                                           const std::string& tamanho, const std::string& tabela)>
        preco;
};

struct ContextoPedidoCupom {
    copiador::ContextoCopia copia;  // its company codes are the tab's company
    AjustesPedidoCupom ajustes;
    CopiasDoPedidoCupom copias;
};

inline constexpr const char* kPassoPedidoCupom = "Pedido do arquivo de cupom";

// PedidoCupom: the file's name as listed. True when the order was written or was there already
// (then only a coupon number the file brings is written into it). A failure rolls back everything
// of the order (the products, customers and prices copied for it too), is one run-log line, and
// the file goes to the failed files with an error file beside it; no box waits.
bool GravaPedidoVirtual(ContextoPedidoCupom& c, const VendaDaVisao& v, const std::string& PedidoCupom);
bool GravaPedidoNormal(ContextoPedidoCupom& c, const VendaDaVisao& v, const std::string& PedidoCupom);

// The instalment values of an order total over n instalments: each the total's share rounded to
// cents, the last one taking up what the rounding left.
std::vector<double> ValoresDasParcelas(double total, long long n);

}  // namespace talvex::transfer
