/*
 * Builds the connection dialog and moves the values of Conexao.ini between the file and its
 * controls. The constructor lays out a fixed-size dialog, fills the version list with six entries
 * (7 to 12) and binds the handlers before doCreate, so creation runs FormCreate and PodeContinuar
 * starts false. LeArquivo hands each key read by LeConexaoIni to the control it belongs to.
 * Valores reads the controls back in a fixed order, and "OK" passes them to GravaConexaoIni before
 * closing. The official database's "Local?" box decides whether its IP can be typed.
 */
#include "forms/shell/conexao/TFrmConexao.h"

#include <limits>

#include "platform/rtl/FloatText.h"

namespace talvex {

namespace {
// Booleans go to the file as "S" or "N". LeArquivo checks a box only for "S", so any other value
// reads back as unchecked.
const char* SN(bool v) { return v ? "S" : "N"; }
}  // namespace

TFrmConexao::TFrmConexao(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {
    setName("FrmConexao");
    setCaption("Configura Conexão");
    setBorderStyle(vcl::BorderStyle::Dialog);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(408);
    setClientHeight(326);
    ComboBoxVersao.setStyle(vcl::ComboStyle::DropDownList);
    // Valores stores the item index, not the text, as "Tipo": index 0 is version 7 and index 5 is
    // version 12.
    for (int v = 7; v <= 12; ++v) ComboBoxVersao.items().add("Sybase SQL Anywhere " + std::to_string(v));
    ComboBoxVersao.setItemIndex(0);
    EditIpBdOficial.setColor(vcl::clWhite);
    onCreate = [this] { FormCreate(); };
    BitBtn1.onClick = [this] { BitBtn1Click(); };
    BitBtn2.onClick = [this] { BitBtn2Click(); };
    CheckBoxTipoBDOficial.onClick = [this] { CheckBoxTipoBDOficialClick(); };
    doCreate();
}

void TFrmConexao::FormCreate() { PodeContinuar = false; }

// The array has no keys, so each entry's position alone decides which key it is written under.
// Reordering these lines moves values under other keys.
std::array<std::string, TotalChavesConexao> TFrmConexao::Valores() const {
    return {
        std::to_string(ComboBoxVersao.itemIndex()),
        EditNmBancoOficial.text(),
        SN(CheckBoxTipoBDOficial.checked()),
        EditIpBdOficial.text(),
        EditIpBdUnificado.text(),
        EditIpBdContigencia.text(),
        EditNmBdContigencia.text(),
        EditBdUnificado.text(),
        SN(CheckBoxTipoBDContigencia.checked()),
        EditUsuario.text(),
        EditSenha.text(),
    };
}

// If GravaConexaoIni throws, the lines after it never run: PodeContinuar stays false and the
// dialog stays open. In a modal show the modal result ends the show; otherwise the form is closed.
void TFrmConexao::BitBtn1Click() {
    GravaConexaoIni(arquivo_, Valores());
    PodeContinuar = true;
    if (modal())
        setModalResult(vcl::mrOk);
    else
        close();
}

void TFrmConexao::BitBtn2Click() { close(); }

// Checked means the database is on this machine, so the IP edit becomes read-only and greyed.
void TFrmConexao::CheckBoxTipoBDOficialClick() {
    const bool local = CheckBoxTipoBDOficial.checked();
    EditIpBdOficial.setReadOnly(local);
    EditIpBdOficial.setColor(local ? vcl::clBtnFace : vcl::clWhite);
}

void TFrmConexao::LeArquivo() {
    LeConexaoIni(arquivo_, [this](ChaveConexao chave, const std::string& valor) {
        switch (chave) {
            case ChaveConexao::Tipo: {
                // TryStrToInt gives an empty result for text that is not a number, and its value
                // is also checked against the range of int. Either failure (for example "abc", or
                // "99999999999") throws ConexaoInvalida naming the file and the value.
                const auto tipo = rtl::TryStrToInt(valor);
                if (!tipo || *tipo < std::numeric_limits<int>::min() || *tipo > std::numeric_limits<int>::max())
                    throw ConexaoInvalida(arquivo_.filename().string() + ": Tipo inválido: \"" + valor +
                                          "\" (use um número inteiro)");
                ComboBoxVersao.setItemIndex(static_cast<int>(*tipo));
                break;
            }
            case ChaveConexao::NmBdOficial: EditNmBancoOficial.setText(valor); break;
            case ChaveConexao::Local:
                // Setting the box by program runs its click rule, so the IP edit follows.
                CheckBoxTipoBDOficial.setChecked(valor == "S");
                CheckBoxTipoBDOficialClick();
                break;
            case ChaveConexao::IPBdOficial: EditIpBdOficial.setText(valor); break;
            case ChaveConexao::IPBdUnificado: EditIpBdUnificado.setText(valor); break;
            case ChaveConexao::IPBdContigencia: EditIpBdContigencia.setText(valor); break;
            case ChaveConexao::NmBdContigencia: EditNmBdContigencia.setText(valor); break;
            case ChaveConexao::NmBdUnificado: EditBdUnificado.setText(valor); break;
            // The contingency box has no click rule, so its IP edit stays editable whatever the
            // box says.
            case ChaveConexao::LocalContigencia: CheckBoxTipoBDContigencia.setChecked(valor == "S"); break;
            case ChaveConexao::UsuarioBD: EditUsuario.setText(valor); break;
            case ChaveConexao::SenhaBD: EditSenha.setText(valor); break;
        }
    });
}

}  // namespace talvex
