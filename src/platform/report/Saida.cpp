/*
 * One file-level pointer holds the current output; each UsaSaida sets it and, when destroyed, puts
 * back the one it replaced, so they nest like a stack.
 */
#include "platform/report/Saida.h"

#include <stdexcept>

namespace talvex::report {

namespace {
Saida* atual = nullptr;
}

Saida& SaidaAtual() {
    if (!atual) throw std::runtime_error("Nenhuma saída de relatório disponível");
    return *atual;
}

UsaSaida::UsaSaida(Saida& s) : anterior_(atual) { atual = &s; }
UsaSaida::~UsaSaida() { atual = anterior_; }

}  // namespace talvex::report
