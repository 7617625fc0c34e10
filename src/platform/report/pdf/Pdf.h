#pragma once
// Reports drawn by Qt's painter: on any paint device (the previewer's printer) or into a PDF file.
// Kept out of the platform library so that only the programs that print link Qt.
#include <filesystem>
#include <string>

#include "platform/report/Saida.h"

class QPainter;

namespace talvex::report::pdf {

// One page on a painter whose device has `pixelsPorMm` pixels per millimetre, from its top-left
// corner. Texts are cut to their box's width, as the report designer did.
void DesenhaPagina(QPainter& p, const Pagina& pagina, double pixelsPorMm);

// The document as a PDF file, written whole or not at all (an older file of that name stays until
// the new one is complete), readable by its owner only.
void GravaPdf(const Documento& d, const std::filesystem::path& arquivo);

// Reports as "<pasta>/<nome>.pdf", the folder made when missing; for runs without a screen.
class SaidaPdf : public Saida {
public:
    explicit SaidaPdf(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}
    void imprime(const Documento& documento, const std::string& nome) override;
    const std::filesystem::path& ultimo() const { return ultimo_; }

private:
    std::filesystem::path pasta_;
    std::filesystem::path ultimo_;
};

}  // namespace talvex::report::pdf
