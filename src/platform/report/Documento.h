#pragma once
// A report laid out: its pages, each a list of texts, lines and outlines placed in millimetres
// from the page's top-left corner. Any device draws it the same way.
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/report/Relatorio.h"
#include "platform/rtl/DateTime.h"

namespace talvex::report {

struct Traco {
    enum class Tipo { Texto, Linha, Moldura } tipo = Tipo::Texto;
    double esquerda = 0, topo = 0, largura = 0, altura = 0;
    std::string texto;  // cut by the device to the box's width
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
};

struct Pagina {
    std::vector<Traco> tracos;
};

struct Documento {
    std::string titulo;
    double largura = 210, altura = 297;
    std::vector<Pagina> paginas;
};

// Lays the rows out on pages: the header on top of each page and the footer at its bottom, group
// headers and footers where their field changes, the summary after the last row. Two passes, so
// that every page knows the page count. `agora` is the moment of printing.
Documento Compoe(const Relatorio& r, const db::DataSet& dados, rtl::TDateTime agora);

// A value as a report prints it: texts as they are, dates "dd/mm/yyyy", numbers by the pattern or,
// without one, in their plain form ("1234,5").
std::string TextoDoValor(const db::Value& v, const std::string& formato);

}  // namespace talvex::report
