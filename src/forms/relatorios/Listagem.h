#pragma once
// What the stock listings of the tool dialogs share: their lines gathered into the in-memory table
// the report reads, and the page the report prints on.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/MemTable.h"
#include "platform/report/Relatorio.h"

namespace talvex::tools {

// The lines gathered into a listing's table: the table emptied first and its followers told
// nothing until the gathering ends, on every way out; each text cut to its column's width.
class Recolha {
public:
    explicit Recolha(db::MemTable& t);
    ~Recolha();
    Recolha(const Recolha&) = delete;
    Recolha& operator=(const Recolha&) = delete;

    // A new last line; fields not named are null.
    void linha(std::vector<std::pair<std::string, db::Value>> valores);

private:
    db::MemTable& t_;
};

// A column's head, its text centred in [esquerda, esquerda + largura].
struct Cabeca {
    const char* texto;
    double esquerda, largura;
};

// The page of a listing, in millimetres: the title centred over the column heads, the heads in a
// box with a line between each two, and at the foot the moment of printing and "Página N de M".
struct PaginaDeListagem {
    std::string titulo;
    double esquerdaDoTitulo, larguraDoTitulo;
    double topoDaCaixa, topoDasCabecas;
    std::vector<Cabeca> cabecas;
    std::vector<double> divisas;  // the lines between the heads
    double alturaDoRodape;
    double esquerdaDoMomento;     // the moment of printing, aligned to the right of its box
};

// A report with the page's header and footer; its groups and detail are the listing's own.
report::Relatorio Listagem(const PaginaDeListagem& p);

}  // namespace talvex::tools
