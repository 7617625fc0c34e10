/*
 * Lays out the MFD import window and runs the import. BitBtn1Click disables its button around
 * Importa and restores the button, label and bar on every outcome. An ErroMFD becomes a warning
 * box; anything else is rethrown. Importa picks the database from the radio choice and reads and
 * parses the whole dump with progress, and only then creates the tables and writes the coupons.
 */
#include "forms/fiscal/TFrmMFDBD.h"

#include <stdexcept>

#include "forms/fiscal/GravacaoMFD.h"
#include "forms/fiscal/LeituraMFD.h"
#include "platform/arquivo/Leitura.h"
#include "platform/db/Database.h"

namespace talvex::tools {

namespace {

// A regular file only: a pipe would hold the window and a device never end.
std::string leArquivo(const std::string& nome) {
    using arquivo::ErroLeitura;
    try {
        return arquivo::LeArquivoComum(nome, TFrmMFDBD::TamanhoMaximo);
    } catch (const ErroLeitura& e) {
        switch (e.causa) {
            case ErroLeitura::Causa::Pasta:
                throw ErroMFD(0, "O caminho informado é uma pasta, não um arquivo MFD: " + nome);
            case ErroLeitura::Causa::NaoComum:
                throw ErroMFD(0, "O caminho informado não é um arquivo comum: " + nome);
            case ErroLeitura::Causa::Grande:
                // The limit is TamanhoMaximo shifted right by 20, which gives 128 MB.
                throw ErroMFD(0, "O arquivo MFD tem mais de " + std::to_string(TFrmMFDBD::TamanhoMaximo >> 20) +
                                     " MB: " + nome);
            // A system cause falls through to a runtime_error, which BitBtn1Click does not catch
            // as ErroMFD and so rethrows after resetting the controls.
            case ErroLeitura::Causa::Sistema:
                break;
        }
        // Missing or unreadable: the application's handler says it.
        throw std::runtime_error("Não foi possível abrir o arquivo MFD: " + nome);
    }
}

}  // namespace

TFrmMFDBD::TFrmMFDBD(ContextoMFD contexto, vcl::Dialogs& dialogos)
    : contexto_(std::move(contexto)), dialogos_(dialogos) {
    setName("FrmMFDBD");
    setCaption("Gera MFD - BD (Tabelas : TBPEDIDOMFD e  TBPEDIDOITEMMFD)");
    setBorderStyle(vcl::BorderStyle::Dialog);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(496);
    setClientHeight(210);
    EditValidador.setText(ValidadorPadrao);
    RadioGroup1.items().assign({"Oficial", "FC"});
    // Index 1 (FC) is selected at start; index 0 picks SisBd, and any other index picks
    // SisBdSecundario.
    RadioGroup1.setItemIndex(1);
    BitBtn1.onClick = [this] { BitBtn1Click(); };
    BitBtn2.onClick = [this] { BitBtn2Click(); };
    doCreate();
}

void TFrmMFDBD::BitBtn1Click() {
    BitBtn1.setEnabled(false);
    try {
        Importa();
    } catch (const ErroMFD& e) {
        dialogos_.messageBox(std::string("Arquivo MFD não importado; as tabelas ficam como estavam.\n") + e.what(),
                             "Validação", vcl::MsgIcon::Warning);
    } catch (...) {
        BitBtn1.setEnabled(true);
        cxLabel1.setCaption("Aguardando...");
        cxProgressBar1.setPosition(0);
        throw;
    }
    BitBtn1.setEnabled(true);
    cxLabel1.setCaption("Aguardando...");
    cxProgressBar1.setPosition(0);
}

void TFrmMFDBD::Importa() {
    auto legenda = [this](const char* texto) {
        cxLabel1.setCaption(texto);
        if (contexto_.ProcessMessages) contexto_.ProcessMessages();
    };
    const std::string& nome = RadioGroup1.itemIndex() == 0 ? contexto_.SisBd : contexto_.SisBdSecundario;
    // An empty name is not looked up. An empty name, or one that find does not return, ends the
    // import before the file is opened.
    db::Database* banco = nome.empty() ? nullptr : db::Database::find(nome);
    if (!banco) throw std::runtime_error("Banco de dados não conectado: " + (nome.empty() ? "(sem nome)" : nome));

    legenda("Aguarde abrindo arquivo MFD...");
    const std::vector<std::string> linhas = LinhasMFD(leArquivo(FilenameEdit1.text()));
    legenda("Lendo linhas do arquivo MFD...");
    cxProgressBar1.setMax(static_cast<int>(linhas.size()));
    const std::vector<CupomMFD> cupons = LeMFD(linhas, EditValidador.text(), [this](int linha) {
        cxProgressBar1.setPosition(linha);
        if (contexto_.ProcessMessages) contexto_.ProcessMessages();
    });

    legenda("Preparando banco de dados...");
    // Reached only when the file was read and parsed whole, so any earlier failure leaves the
    // tables untouched.
    CriaTabelasMFD(*banco);
    GravaMFD(*banco, contexto_.SisEmpresa, cupons);
    dialogos_.messageBox("Arquivo lido com sucesso!", "Informação", vcl::MsgIcon::Information);
}

}  // namespace talvex::tools
