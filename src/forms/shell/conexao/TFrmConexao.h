#pragma once
// "Configura Conexão": the database version, the official and contingency databases and the
// login. "OK" writes Conexao.ini whole; every connection reads it back into these controls.
#include <filesystem>
#include <string>

#include "forms/shell/conexao/ConexaoIni.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"

namespace talvex {

class TFrmConexao : public vcl::Form {
public:
    // `arquivo`: the Conexao.ini this dialog writes.
    explicit TFrmConexao(std::filesystem::path arquivo);

    const std::filesystem::path& Arquivo() const { return arquivo_; }

    vcl::GroupBox& GroupBoxVersao = Poe<vcl::GroupBox>(*this, "GroupBoxVersao", "Versão do Banco de Dados:", {8, 6, 392, 46});
    vcl::ComboBox& ComboBoxVersao = Poe<vcl::ComboBox>(GroupBoxVersao, "ComboBoxVersao", "", {8, 16, 376, 21});

    vcl::GroupBox& GroupBoxOficial = Poe<vcl::GroupBox>(*this, "GroupBoxOficial", "BD Oficial", {8, 56, 392, 100});
    vcl::Label& LabelNmBancoOficial = Poe<vcl::Label>(GroupBoxOficial, "LabelNmBancoOficial", "Nome do Banco:", {8, 14, 150, 13});
    vcl::Edit& EditNmBancoOficial = Poe<vcl::Edit>(GroupBoxOficial, "EditNmBancoOficial", "", {8, 28, 150, 21});
    vcl::Label& LabelIpBdOficial = Poe<vcl::Label>(GroupBoxOficial, "LabelIpBdOficial", "IP", {166, 14, 130, 13});
    vcl::Edit& EditIpBdOficial = Poe<vcl::Edit>(GroupBoxOficial, "EditIpBdOficial", "", {166, 28, 130, 21});
    vcl::CheckBox& CheckBoxTipoBDOficial = Poe<vcl::CheckBox>(GroupBoxOficial, "CheckBoxTipoBDOficial", "Local?", {304, 30, 80, 17});
    vcl::Label& LabelBdUnificado = Poe<vcl::Label>(GroupBoxOficial, "LabelBdUnificado", "Nome do Unificado:", {8, 54, 150, 13});
    vcl::Edit& EditBdUnificado = Poe<vcl::Edit>(GroupBoxOficial, "EditBdUnificado", "", {8, 68, 150, 21});
    vcl::Label& LabelIpBdUnificado = Poe<vcl::Label>(GroupBoxOficial, "LabelIpBdUnificado", "IP", {166, 54, 130, 13});
    vcl::Edit& EditIpBdUnificado = Poe<vcl::Edit>(GroupBoxOficial, "EditIpBdUnificado", "", {166, 68, 130, 21});

    vcl::GroupBox& GroupBoxContigencia = Poe<vcl::GroupBox>(*this, "GroupBoxContigencia", "BD Contigencia", {8, 160, 392, 60});
    vcl::Label& LabelNmBdContigencia = Poe<vcl::Label>(GroupBoxContigencia, "LabelNmBdContigencia", "Nome do Banco:", {8, 14, 150, 13});
    vcl::Edit& EditNmBdContigencia = Poe<vcl::Edit>(GroupBoxContigencia, "EditNmBdContigencia", "", {8, 28, 150, 21});
    vcl::CheckBox& CheckBoxTipoBDContigencia = Poe<vcl::CheckBox>(GroupBoxContigencia, "CheckBoxTipoBDContigencia", "Local?", {304, 30, 80, 17});
    vcl::Label& LabelIpBdContigencia = Poe<vcl::Label>(GroupBoxContigencia, "LabelIpBdContigencia", "IP", {166, 14, 130, 13});
    vcl::Edit& EditIpBdContigencia = Poe<vcl::Edit>(GroupBoxContigencia, "EditIpBdContigencia", "", {166, 28, 130, 21});

    vcl::GroupBox& GroupBoxDadosConexao = Poe<vcl::GroupBox>(*this, "GroupBoxDadosConexao", "Dados Conexão:", {8, 224, 392, 60});
    vcl::Label& LabelUsuario = Poe<vcl::Label>(GroupBoxDadosConexao, "LabelUsuario", "Usuario:", {8, 14, 150, 13});
    vcl::Edit& EditUsuario = Poe<vcl::Edit>(GroupBoxDadosConexao, "EditUsuario", "", {8, 28, 150, 21});
    vcl::Label& LabelSenha = Poe<vcl::Label>(GroupBoxDadosConexao, "LabelSenha", "Senha:", {166, 14, 130, 13});
    vcl::Edit& EditSenha = Poe<vcl::Edit>(GroupBoxDadosConexao, "EditSenha", "", {166, 28, 130, 21});

    vcl::Button& BitBtn1 = Poe<vcl::Button>(*this, "BitBtn1", "OK", {232, 292, 80, 26});
    vcl::Button& BitBtn2 = Poe<vcl::Button>(*this, "BitBtn2", "&Fechar", {320, 292, 80, 26});

    // False when the dialog is created, True once "OK" wrote the file.
    bool PodeContinuar = false;

    void FormCreate();
    // Writes Conexao.ini from the controls and closes.
    void BitBtn1Click();
    void BitBtn2Click();
    // The official IP is typed only for a database on another machine.
    void CheckBoxTipoBDOficialClick();

    // Reads Conexao.ini into the controls by its reading rule; a key the file lacks leaves its
    // control as it is. ConexaoInvalida when "Tipo" is not a whole number.
    void LeArquivo();
    // The eleven values as "OK" writes them.
    std::array<std::string, TotalChavesConexao> Valores() const;

private:
    std::filesystem::path arquivo_;
};

}  // namespace talvex
