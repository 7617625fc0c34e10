#pragma once
// The text dump of a fiscal printer's detail tape (MFD): every coupon printed, line by line, as
// the printer printed it. A coupon starts on a line holding "CCF:" and "COO:" (its date, time and
// numbers), then the customer's document and name, "CUPOM FISCAL", the items up to "TOTAL  R$"
// (or "-CUPOM FISCAL CANCELADO-") and, for a coupon of this point-of-sale program, its validation
// code on a line of its own followed by the footer (order, salesperson, user, payment condition)
// up to a line of ten hyphens.
//
// The dump is read and checked whole before anything is stored: a dump that ends inside a coupon
// (its first line included), or whose coupon lines cannot be read, is refused with the line that
// shows it.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace talvex::tools {

struct ErroMFD : std::runtime_error {
    ErroMFD(int linha, const std::string& motivo);
    int linha;  // 1 for the first line of the file; 0 when no line is to blame
};

struct ItemMFD {
    int seq = 0;
    std::string codigo;  // 8 digits
    double qtd = 1;
    double valor = 0;    // the item line's last number (the item's amount)
    std::string status = "A";  // "C": cancelled on the coupon
};

struct CupomMFD {
    int linha = 0;  // of its first line
    rtl::TDateTime dataHora = 0;
    std::string ccf, coo, cpfCnpj, nomeCliente, pedido, vendedor, usuario, condicao;
    double subtotal = 0, desconto = 0, total = 0, troco = 0, acrescimo = 0;
    bool cancelado = false;
    std::vector<ItemMFD> itens;
};

// The file's lines, as Windows-1252 bytes (a UTF-8 file is taken to that code page first).
// ErroMFD for an empty file or one holding control characters (not a text).
std::vector<std::string> LinhasMFD(std::string_view bytes);

// The coupons of a dump whose footers follow the validation code `validador`, in file order; texts
// in UTF-8, the customer's document and name with their blanks. A coupon without that code before
// the next coupon is another program's and is left out; the last one is, when a line of ten
// hyphens follows its total, and otherwise the dump was cut before its code (ErroMFD). A last line
// that begins as a coupon's first line without being one is a dump cut there (ErroMFD). `passo`:
// called with each line read (its number), for a progress bar.
std::vector<CupomMFD> LeMFD(const std::vector<std::string>& linhas, const std::string& validador,
                            const std::function<void(int)>& passo = {});

}  // namespace talvex::tools
