#pragma once
// The order list: the orders of a company and period that have neither a fiscal-printer coupon nor
// an invoice, in the grid StringGridDados, where the operator marks orders; and the instalments of
// one order into a grid.
#include <functional>
#include <optional>
#include <string>

#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

// The columns of StringGridDados: the mark's check (drawn), the three shown, then the data.
enum ColunaDados { ColMarcado, ColDataPedido, ColPedido, ColNome, ColMarca, ColComissionado, ColCliente, ColAVista,
                   ColunasDados };

struct ContextoListaPedidos {
    vcl::Edit& EditInicio;
    vcl::Edit& EditFim;
    vcl::Edit& XTEditEmpresa;
    vcl::StringGrid& StringGridDados;
    vcl::StatusBar& fcStatusBar;  // panel 2: the orders listed; panel 3: the marked ones
    db::Query& QueryTrabalho;     // official database
    vcl::Dialogs& Dialogos;
    std::function<void(bool BdContigencia)> MudaRegistro;
    std::string& TipoImpressos;
    const std::string& Revalidar;
    std::string& ClienteLocaliza;  // the last name searched for
};

// The grid as designed: eight columns, four shown, whole rows selected.
void PreparaGradeDados(vcl::StringGrid& g);

// "&Ver Pedido": the period's orders without a coupon or an invoice, those not cancelled, not
// proposals, of a nature that gives ICMS; by order date and number, each once, unmarked.
void BitBtnVerClick(ContextoListaPedidos& c);

// The mark of the current row on and off (double click, or the space key).
void StringGridDadosDblClick(ContextoListaPedidos& c);
void StringGridDadosKeyPress(ContextoListaPedidos& c, char& key);
// "Sel: " and the marked rows in six digits, in the status bar's third panel.
int VerificaSelecionados(ContextoListaPedidos& c);
// The next row whose customer name holds what the operator asks for (from the row after the
// current one; from the first row when the current one is the last).
void LocalizaCliente1Click(ContextoListaPedidos& c);

// What the grid draws in a cell besides its text: the check of a marked row, in column 0.
struct MarcaDesenhada {
    std::string caractere = "\xC3\xBC";  // "ü", a check mark in that font
    std::string fonte = "Wingdings";
    int tamanho = 13;
    bool negrito = true;
    unsigned cor = 255;  // red
    int esquerda = 1;    // pixels right of the cell's left edge, at its top
};
std::optional<MarcaDesenhada> StringGridDadosDrawCell(const vcl::StringGrid& g, int col, int row);

// The instalments of an order (official database) into `grade` from row 1: instalment, due date,
// value, whether it falls on the sale's day, the original due date and value.
void RetornaParcelasPedido(db::Query& q, const std::string& Empresa, const std::string& Pedido, vcl::StringGrid& grade);

}  // namespace talvex::tools
