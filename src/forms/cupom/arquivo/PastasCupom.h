#pragma once
// The folders of a company's coupon files, under the program's home.
#include <filesystem>
#include <string_view>

namespace talvex::cupom {

struct PastasCupom {
    std::filesystem::path DirReprocessa;         // Reprocessa
    std::filesystem::path DirProcessados;        // Reprocessa/Processados/<company>: orders written
    std::filesystem::path DirNaoProcessados;     // Reprocessa/NaoProcessados/<company>: failed, with their error files
    std::filesystem::path DirNaoProcessadosUni;  // Reprocessa/NaoProcessadosUNI/<company>: never made here
    std::filesystem::path DirAProcessar;         // Reprocessa/AProcessar/<company>, or PastaBKP as it is
};

// A company text that can name a folder: one to three letters or digits (never "..", "/" or empty).
bool EmpresaDePasta(std::string_view empresa);

PastasCupom PastasDaEmpresa(const std::filesystem::path& home, std::string_view empresa, std::string_view pastaBKP);

// Reprocessa, Processados, NaoProcessados and AProcessar, each with its missing parents.
void CriaPastas(const PastasCupom& p);

}  // namespace talvex::cupom
