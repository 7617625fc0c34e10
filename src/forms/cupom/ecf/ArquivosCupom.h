#pragma once
// The coupon-file tab: the company's folders, the listing of its coupon files, the view of one
// sale (the only place the order writers take their values from) and the reprocess loop that
// hands each ticked file to its writer.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "forms/cupom/arquivo/LeituraCupom.h"
#include "forms/cupom/arquivo/PastasCupom.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

struct ContextoArquivosCupom {
    vcl::Edit& XTEditEmpresa;  // the company, as typed
    vcl::Edit& EditDir;
    vcl::FileListBox& FileListBoxCupom;
    vcl::CheckListBox& CheckListBox;
    vcl::Edit& EditTotalArq;
    vcl::ProgressBar& ProgressBar;
    vcl::Memo& Memo;              // the lines of the shown file
    vcl::StringGrid& StringGrid;  // its raw item fields
    vcl::Label& LabelPedido;
    vcl::Label& LabelCliente;
    vcl::Label& LabelTotalVenda;
    vcl::Label& fcLabelDescontoAcrescimo;
    vcl::Label& fcLabelData;
    vcl::Label& fcLabelForma;
    vcl::Label& fcLabelCondicao;
    vcl::Label& fcLabelUsuario;
    vcl::Label& fcLabelVendedor;
    vcl::StringGrid& StringGridItens;
    vcl::Edit& EditDescricao;
    vcl::StatusBar& fcStatusBar;
    vcl::Button& BitBtnVisualizar;
    vcl::Memo& MemoLogExecucao;
    vcl::Dialogs& Dialogos;
    std::function<void()> ProcessMessages;
    // The window's fields this tab sets.
    cupom::PastasCupom& Pastas;
    bool& MoveArquivos;
    std::string& Cidade;
    std::string& UF;
    double& AliquotaPadrao;
    // The company's data come from the official database.
    db::Database& DatabaseBDQuorvel;
    db::Query& QueryTrabalho;
    // The settings as they were when the operation started.
    bool Automatico = false;  // on the schedule: lines in the run log instead of boxes
    bool ExecucaoAutomatica = false;
    std::string ComissionadoVirtual = "001";
    std::string PastaBKP;
    std::filesystem::path PastaPrograma;
    // The order writers; each decides the file's folder itself.
    std::function<bool(const std::string&)> GravaPedidoVirtual;
    std::function<bool(const std::string&)> GravaPedidoNormal;
};

// The columns of StringGridItens.
enum ColunaItens { ColCodigo, ColQtd, ColVlUnit, ColTotal, ColDescricao, ColST, ColDesconto, ColunasItens };

// The grids as designed: StringGridItens' header, widths and alignment (StringGridItensDrawCell).
void PreparaGrades(vcl::StringGrid& StringGrid, vcl::StringGrid& StringGridItens);

// The company's folders made, EditDir set, and by hand the company's name, city, state and
// internal ICMS rate read from the official database. A company text that cannot name a folder
// (empty, "..", a path) makes nothing: EditDir is emptied and, when not empty, said in a box.
void CriaDiretorios(ContextoArquivosCupom& c);

// "&Visualizar": the coupon files of the folder in EditDir, all ticked.
void BitBtnVisualizarClick(ContextoArquivosCupom& c);

// Shows the selected file; its departure from the format, if any (the view shows what it can).
// Throws when the file cannot be read, the view as it was.
std::optional<cupom::FalhaFormato> CheckListBoxClick(ContextoArquivosCupom& c);

// The parts of the view, from Memo and the selected name.
void MostraPedido(ContextoArquivosCupom& c);
void MostraCliente(ContextoArquivosCupom& c);
void MostraTotalVenda(ContextoArquivosCupom& c);
void MostraForma(ContextoArquivosCupom& c);
void MostraUsuario(ContextoArquivosCupom& c);
void MostraVendedor(ContextoArquivosCupom& c);
void MostraProdutos(ContextoArquivosCupom& c);
void TransportaProdutos(ContextoArquivosCupom& c);
void MostraDescontoAcrescimo(ContextoArquivosCupom& c);

// "&Reprocessar": each ticked file shown and handed to its writer. A file that does not follow
// the format goes to the failed files with its reason and is never written.
void ButtonReprocessaClick(ContextoArquivosCupom& c);

}  // namespace talvex::tools
