/*
 * Keeps the number of the last SIGTERM or SIGINT in one sig_atomic_t. The handler writes it and
 * the program's checks read it; a later signal overwrites an earlier one.
 */
#include "platform/processo/Parada.h"

#include <signal.h>

#include <csignal>
#include <string>

namespace talvex::processo {

namespace {
volatile std::sig_atomic_t g_sinal = 0;

void Anota(int sinal) { g_sinal = sinal; }
}  // namespace

void InstalaParada() {
    struct sigaction sa {};
    sa.sa_handler = Anota;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls go on: only the note changes.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

bool ParadaPedida() { return g_sinal != 0; }

int SinalDaParada() { return g_sinal; }

std::string NomeDaParada() {
    switch (g_sinal) {
    case 0: return {};
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    // Any other value, which only PedeParada can set, is named by its number: 1 gives "sinal 1".
    default: return "sinal " + std::to_string(g_sinal);
    }
}

void PedeParada(int sinal) { g_sinal = sinal; }

}  // namespace talvex::processo
