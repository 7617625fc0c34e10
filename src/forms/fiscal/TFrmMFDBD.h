#pragma once
// "Gera MFD - BD": an MFD dump read into TBPEDIDOMFD and TBPEDIDOITEMMFD of the official or the
// contingency database. The file is read and checked whole first; only a dump that reads whole
// replaces the tables' contents, in one transaction. A refused dump is said with the line that
// shows it and leaves the tables as they were; so is a path that is no regular file (a folder, a
// pipe, a device) or a file above TamanhoMaximo, which are never read.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

namespace talvex::tools {

struct ContextoMFD {
    std::string SisEmpresa;       // the company written on the rows
    std::string SisBd;            // the official database
    std::string SisBdSecundario;  // the contingency database
    std::function<void()> ProcessMessages;
};

class TFrmMFDBD : public vcl::Form {
public:
    TFrmMFDBD(ContextoMFD contexto, vcl::Dialogs& dialogos);

    vcl::GroupBox& GroupBoxArquivo = Poe<vcl::GroupBox>(*this, "GroupBoxArquivo", "Informe o arquivo txt (MFD):", {8, 8, 480, 48});
    vcl::Edit& FilenameEdit1 = Poe<vcl::Edit>(GroupBoxArquivo, "FilenameEdit1", "", {8, 18, 464, 21});
    vcl::GroupBox& GroupBoxValidador = Poe<vcl::GroupBox>(*this, "GroupBoxValidador", "Informe o numero validador PAF-ECF", {8, 60, 480, 48});
    vcl::Edit& EditValidador = Poe<vcl::Edit>(GroupBoxValidador, "EditValidador", "", {8, 18, 464, 21});
    vcl::RadioGroup& RadioGroup1 = Poe<vcl::RadioGroup>(*this, "RadioGroup1", "Gerar no BD:", {8, 112, 200, 44});
    vcl::Button& BitBtn1 = Poe<vcl::Button>(*this, "BitBtn1", "Ler arquivo", {316, 124, 84, 28});
    vcl::Button& BitBtn2 = Poe<vcl::Button>(*this, "BitBtn2", "Fechar", {404, 124, 84, 28});
    vcl::Label& cxLabel1 = Poe<vcl::Label>(*this, "cxLabel1", "Aguarde processando...", {8, 166, 480, 13});
    vcl::ProgressBar& cxProgressBar1 = Poe<vcl::ProgressBar>(*this, "cxProgressBar1", "", {8, 184, 480, 16});

    // "Ler arquivo"; disabled while it runs.
    void BitBtn1Click();
    void BitBtn2Click() { close(); }

    static constexpr const char* ValidadorPadrao = "3F9C2A7E5B1D4C8A9E0F6B2D7A3C5E1F";
    // The dump is held whole in memory; a larger file is refused before it is read.
    static constexpr std::size_t TamanhoMaximo = std::size_t{128} << 20;

private:
    void Importa();
    ContextoMFD contexto_;
    vcl::Dialogs& dialogos_;
};

}  // namespace talvex::tools
