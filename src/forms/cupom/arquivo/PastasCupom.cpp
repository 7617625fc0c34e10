/*
 * Builds one company's set of coupon folders under home/Reprocessa and creates them.
 * EmpresaDePasta admits only one to three ASCII letters or digits, so the company text cannot add
 * path parts when it is joined into the paths PastasDaEmpresa builds.
 */
#include "forms/cupom/arquivo/PastasCupom.h"

namespace talvex::cupom {

namespace fs = std::filesystem;

bool EmpresaDePasta(std::string_view e) {
    if (e.empty() || e.size() > 3) return false;
    for (char c : e)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

PastasCupom PastasDaEmpresa(const fs::path& home, std::string_view empresa, std::string_view pastaBKP) {
    const fs::path raiz = home / "Reprocessa";
    const std::string e(empresa);
    PastasCupom p;
    p.DirProcessados = raiz / "Processados" / e;
    p.DirNaoProcessados = raiz / "NaoProcessados" / e;
    p.DirNaoProcessadosUni = raiz / "NaoProcessadosUNI" / e;
    // A non-empty pastaBKP is used as given, not under Reprocessa.
    p.DirAProcessar = pastaBKP.empty() ? raiz / "AProcessar" / e : fs::path(pastaBKP);
    p.DirReprocessa = raiz;
    return p;
}

void CriaPastas(const PastasCupom& p) {
    // DirNaoProcessadosUni is not created here.
    for (const fs::path* d : {&p.DirReprocessa, &p.DirProcessados, &p.DirNaoProcessados, &p.DirAProcessar})
        if (!fs::is_directory(*d)) fs::create_directories(*d);
}

}  // namespace talvex::cupom
