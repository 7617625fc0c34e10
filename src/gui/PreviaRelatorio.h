#pragma once
// Printed reports in the window: Qt's print preview, its printer writing PDF by default into the
// folder given, the file readable by its owner only.
#include <filesystem>

#include "platform/report/Saida.h"

namespace talvex::gui {

class PreviaRelatorio : public report::Saida {
public:
    explicit PreviaRelatorio(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}
    void imprime(const report::Documento& documento, const std::string& nome) override;

private:
    std::filesystem::path pasta_;
};

}  // namespace talvex::gui
