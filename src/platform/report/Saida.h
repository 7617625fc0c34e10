#pragma once
// Where printed reports go: the previewer in the window, a PDF file when nobody is at the screen.
// The program sets the one it runs with; forms print through the one set last.
#include <string>

#include "platform/report/Documento.h"

namespace talvex::report {

class Saida {
public:
    virtual ~Saida() = default;
    // `nome` names the report (the PDF file's name, without extension).
    virtual void imprime(const Documento& documento, const std::string& nome) = 0;
};

// The output set last and still in use; std::runtime_error when none is.
Saida& SaidaAtual();

// Makes an output current for its own lifetime, the previous one current again afterwards.
class UsaSaida {
public:
    explicit UsaSaida(Saida& s);
    ~UsaSaida();
    UsaSaida(const UsaSaida&) = delete;
    UsaSaida& operator=(const UsaSaida&) = delete;

private:
    Saida* anterior_;
};

}  // namespace talvex::report
