#pragma once
// The statements of the coupon-order writers, line by line.
#include <string>
#include <vector>

namespace talvex::transfer::textos_cupom {

using Linhas = std::vector<std::string>;

extern const Linhas SondaPedido;        // the order in the contingency database
extern const Linhas PedidoOficial;      // the official order
extern const Linhas DeclaraNatureza;    // the nature of operation and its flags, up to "... CODIGO = "
extern const std::string NaturezaConsumidor;  // the company's consumer nature, "02" when none
extern const Linhas GuardaCliente;      // the customer record of the company, when missing
extern const Linhas InserePedido;       // 48 columns; CLIENTE from :CLIENTE
extern const Linhas InserePedidoVirtual;  // the same with CLIENTE NULL
extern const Linhas InsereConsumidor;   // "INSERT INTO DBA.TBVENCONSUMIDOR" ...
extern const Linhas InsereConsumidorNormal;  // "INSERT INTO TBVENCONSUMIDOR" ...
extern const Linhas InsereParcelaUnica;  // instalment 1 of the whole total on the sale date
extern const Linhas InsereParcela;       // an official instalment
extern const Linhas InsereItem;          // 36 columns
extern const Linhas TotaisVirtual;
extern const Linhas TotaisNormal;

// Lookups.
extern const Linhas Comissionado;
extern const Linhas Produto;
extern const Linhas PrimeiraGrade;
extern const Linhas Cor;
extern const Linhas Totalizador;
extern const Linhas Condicao;
extern const Linhas Cliente;
extern const Linhas ItemTabela;
extern const Linhas PrimeiraTabela;

// The official instalments and receivables.
extern const Linhas ContaParcelas;
extern const Linhas Parcelas;
extern const Linhas Origem;
extern const Linhas InsereOrigem;  // bound, not inlined
extern const Linhas ContaDocumentos;
extern const Linhas Documentos;
extern const Linhas InsereDocumento;
extern const Linhas Baixas;
extern const Linhas InsereBaixa;

}  // namespace talvex::transfer::textos_cupom
