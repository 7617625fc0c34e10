#pragma once
// Coupon files written by the tables of FormatoCupom.h: what the reader reads back.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/cupom/arquivo/LeituraCupom.h"

namespace talvex::cupom {

struct VendaCupom {
    std::string cabecalho;  // line 1, read by nothing
    std::vector<ItemCupom> itens;
    std::string livre1, descontoAcrescimo, forma, total, livre5;  // trailer fields 1 to 5
    std::string campoCliente;                                     // trailer field 6, as written
    std::vector<std::string> depoisDoCliente;                     // free fields after it (address lines)
    std::optional<std::string> vendedor, usuario, condicao;
    std::size_t marcadorCondicao = 1;  // which of MarcadoresCondicao introduces the condition
    std::vector<std::string> depoisDasMarcas;  // free fields after the markers' (observation)
};

// The lines of the file as text (UTF-8), each field followed by the separator. Throws
// std::invalid_argument for a value that holds the separator or a line break, or a character the
// code page cannot hold.
std::vector<std::string> LinhasCupom(const VendaCupom& venda);

// The file's bytes: those lines in Windows-1252, each ended by CR LF.
std::string EscreveCupom(const VendaCupom& venda);

// "P" or "PV", the order number and, with a coupon number of six digits, "_" and that number.
std::string NomeArquivoCupom(bool virtual_, std::string_view pedido, std::string_view cupom);

// The customer field that reads as `nome` ("CLI.: " before it; with a code, "(" + seven
// characters + ")" after it).
std::string CampoClienteDe(std::string_view nome, std::string_view codigo = {});

}  // namespace talvex::cupom
