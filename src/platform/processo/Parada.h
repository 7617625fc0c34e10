#pragma once
// A stop asked of the process by a signal: a service manager's SIGTERM, Ctrl+C's SIGINT. The handler
// only notes it (async-signal-safe); the program looks at the note where stopping leaves nothing half
// done (between the records of a copy, between steps, while it waits for its schedule) and ends with a
// status of its own.
#include <string>

namespace talvex::processo {

// From now on SIGTERM and SIGINT are noted instead of ending the process.
void InstalaParada();
// Whether a stop was asked, and by which signal (0: none).
bool ParadaPedida();
int SinalDaParada();
// "SIGTERM", "SIGINT" (empty when none was asked).
std::string NomeDaParada();
// As the handler notes it; `sinal` 0 forgets it (tests).
void PedeParada(int sinal);

}  // namespace talvex::processo
