#pragma once
// A banded report as data: the page, its bands and what each band prints, in millimetres from the
// band's top-left corner. The rows come from a data set, in the order they are to print; a group
// breaks wherever its field changes from one row to the next, so rows must arrive ordered by it.
#include <string>
#include <vector>

namespace talvex::report {

enum class Alinhamento { Esquerda, Direita, Centro };

struct Fonte {
    double pontos = 10;  // Arial
    bool negrito = false;
};

enum class Conteudo {
    Texto,     // `texto` as written
    Campo,     // the current row's field `texto`
    Soma,      // sum of the field `texto`: over the group in a group band (all of it, ahead of its
               // rows), over the whole report elsewhere
    DataHora,  // the moment of printing, "dd/mm/yyyy hh:mm:ss"
    Paginas,   // "Página N de M"
    Linha,     // a line: horizontal when the box has a width, vertical otherwise
    Moldura,   // the box's outline
};

struct Elemento {
    Conteudo conteudo = Conteudo::Texto;
    double esquerda = 0, topo = 0, largura = 0, altura = 0;
    std::string texto;
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    std::string formato;  // numbers: a FormatFloat pattern; empty: the plain number
};

struct Banda {
    double altura = 0;
    std::vector<Elemento> elementos;
    bool visivel = true;
};

struct Grupo {
    std::string campo;  // compared as text, letter case counting
    Banda cabecalho;
    Banda rodape;
    bool mantemJunto = true;  // starts on a new page rather than split, when it fits on one
};

struct Relatorio {
    std::string titulo;  // the document's name
    double largura = 210, altura = 297;
    double margem = 6.35;       // on every side
    Banda cabecalho;            // top of every page
    std::vector<Grupo> grupos;  // outermost first
    Banda detalhe;              // one per row
    Banda resumo;               // after the last row
    Banda rodape;               // bottom of every page
};

}  // namespace talvex::report
