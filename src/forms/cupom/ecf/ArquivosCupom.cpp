/*
 * Drives the coupon-file screen held in a ContextoArquivosCupom. CriaDiretorios sets the folders
 * and the company's city, state and tax rate, and BitBtnVisualizarClick lists the folder's files
 * into the checklist with all of them checked. CheckListBoxClick loads the selected file into
 * Memo, and the Mostra functions fill labels and grids from Memo's lines, each rereading the
 * trailer. MostraProdutos fills StringGrid and then TransportaProdutos copies it into
 * StringGridItens. ButtonReprocessaClick selects each checked file in turn, loads it the same way,
 * and then writes the order or records the failure.
 */
#include "forms/cupom/ecf/ArquivosCupom.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "forms/cupom/arquivo/DestinoCupom.h"
#include "forms/cupom/arquivo/FormatoCupom.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/text/Ascii.h"
#include "platform/text/Lines.h"

namespace talvex::tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* MascaraTotal = ",0.00;-,0.00";

// Titles and widths, one per StringGridItens column in column order.
const char* const TitulosItens[ColunasItens] = {"Código", "Qtd", "Vl.Unit", "Total", "Descricao", "ST", "Desconto"};
constexpr int LargurasItens[ColunasItens] = {70, 58, 67, 79, 137, 49, 78};

// One line each, whatever the names in it hold.
void Loga(ContextoArquivosCupom& c, const std::string& linha) {
    c.MemoLogExecucao.lines().add(text::VisibleControls(linha));
}

// Empty when nothing is selected or the index is out of range; callers treat empty as no file.
std::string Selecionado(const ContextoArquivosCupom& c) {
    const int i = c.CheckListBox.itemIndex();
    return i >= 0 && i < c.CheckListBox.items().count() ? c.CheckListBox.items()[i] : std::string();
}

// Parses Memo again on every call, so each label reflects Memo's current lines.
cupom::RodapeCupom Rodape(const ContextoArquivosCupom& c) { return cupom::RodapeDoCupom(c.Memo.lines().lines()); }

// The number a coupon file's text stands for: digits, the minus and the decimal comma.
std::optional<double> Numero(std::string_view texto) { return rtl::TryStrToFloat(DesmascaraNumero(texto)); }

}  // namespace

void PreparaGrades(vcl::StringGrid& StringGrid, vcl::StringGrid& StringGridItens) {
    // One column per item field, so StringGrid's columns follow ItemCupom's order.
    StringGrid.setColCount(static_cast<int>(cupom::CamposPorItem));
    StringGrid.setFixedCols(0);
    StringGridItens.setColCount(ColunasItens);
    StringGridItens.setFixedCols(0);
    // A title row plus one blank data row.
    StringGridItens.setRowCount(2);
    for (int i = 0; i < ColunasItens; ++i) {
        StringGridItens.setCells(i, 0, TitulosItens[i]);
        StringGridItens.setColWidth(i, LargurasItens[i]);
        // Number columns are right-aligned.
        const bool numero = i == ColQtd || i == ColVlUnit || i == ColTotal || i == ColDesconto;
        StringGridItens.setColAlignment(i, numero ? vcl::Alignment::Right : vcl::Alignment::Left);
    }
}

void CriaDiretorios(ContextoArquivosCupom& c) {
    const std::string empresa = c.XTEditEmpresa.text();
    // An invalid company clears the folders and the folder edit. The message shows only for a
    // non-empty text, so a cleared field passes silently.
    if (!cupom::EmpresaDePasta(empresa)) {
        c.Pastas = {};
        c.EditDir.setText("");
        if (!empresa.empty())
            c.Dialogos.messageBox("Empresa inválida para as pastas dos arquivos de cupom: \"" + empresa + "\"",
                                  "Validação", vcl::MsgIcon::Information, vcl::MsgButtons::Ok, 0);
        return;
    }
    c.Pastas = cupom::PastasDaEmpresa(c.PastaPrograma, empresa, c.PastaBKP);
    cupom::CriaPastas(c.Pastas);
    c.EditDir.setText(c.Pastas.DirAProcessar.string());
    // In automatic execution or without a connection, Cidade, UF and AliquotaPadrao keep their
    // previous values.
    if (c.ExecucaoAutomatica || !c.DatabaseBDQuorvel.Connected()) return;
    db::Query& q = c.QueryTrabalho;
    q.Reset();
    q.SQL().Add("select RAZAO_SOCIAL,CODIGO_CIDADE,uf FROM DBA.TBGEREMPRESA ");
    q.SQL().Add("WHERE CODIGO = :EMPRESA ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.Open();
    const bool achou = !q.Eof();
    // Makes sure panel 0 exists before it is set.
    if (c.fcStatusBar.panels().empty()) c.fcStatusBar.panels().add("");
    c.fcStatusBar.panels().set(0, achou ? q.FieldByName("RAZAO_SOCIAL").AsString() : "");
    c.Cidade = achou ? q.FieldByName("CODIGO_CIDADE").AsString() : "";
    c.UF = achou ? q.FieldByName("UF").AsString() : "";
    q.Reset();
    q.SQL().Add("SELECT ALIQUOTA_ICMS FROM DBA.TBGERESTADOREGRAICMS");
    q.SQL().Add("WHERE UF_ORIGEM = :UF AND UF_DESTINO = :UF ");
    // Sets every parameter by index, since :UF appears twice in the query.
    for (std::size_t i = 0; i < q.SQL().ParamCount(); ++i) q.SQL().Params(i).setAsString(c.UF);  // :UF twice
    q.Open();
    // 12.0 when the state has no rule row.
    c.AliquotaPadrao = q.Eof() ? 12.0 : q.FieldByName("ALIQUOTA_ICMS").AsFloat();
    q.Close();
}

void BitBtnVisualizarClick(ContextoArquivosCupom& c) {
    try {
        // setDirectory can throw; the error is logged in automatic mode or shown otherwise, and
        // the listing is left unchanged.
        c.FileListBoxCupom.setDirectory(fs::path(c.EditDir.text()));
    } catch (const std::exception& e) {
        if (c.Automatico)
            Loga(c, "Erro ao tentar buscar txts");
        else
            c.Dialogos.messageBox(std::string("O seguinte erro ocorreu : ") + e.what(), "Erro ao tentar buscar txts",
                                  vcl::MsgIcon::Error, vcl::MsgButtons::Ok, 0);
        return;
    }
    c.CheckListBox.items().assign(c.FileListBoxCupom.items().lines());
    // Every file starts checked, and the first is selected.
    for (int i = 0; i < c.CheckListBox.items().count(); ++i) c.CheckListBox.setChecked(i, true);
    c.CheckListBox.setItemIndex(c.CheckListBox.items().empty() ? -1 : 0);
    c.EditTotalArq.setText("Total Arq.: " + std::to_string(c.CheckListBox.items().count()));
    if (!c.CheckListBox.items().empty()) return;
    if (c.Automatico)
        Loga(c, "Nenhum arquivo encontrado no diretório");
    else
        c.Dialogos.messageBox("Nenhum arquivo encontrado no diretório , favor verificar!", "Informação",
                              vcl::MsgIcon::Information, vcl::MsgButtons::Ok, 0);
}

std::optional<cupom::FalhaFormato> CheckListBoxClick(ContextoArquivosCupom& c) {
    const std::string nome = Selecionado(c);
    // With nothing selected, no file is read.
    if (nome.empty()) return std::nullopt;
    const fs::path arquivo = c.FileListBoxCupom.directory() / nome;
    // Read errors propagate to the caller, which ButtonReprocessaClick catches per file. A file
    // that departs from the format is still shown, and its failure is returned.
    const cupom::ConteudoCupom conteudo = cupom::LeArquivoCupom(arquivo);
    const rtl::TDateTime data = rtl::FileDateTime(arquivo);
    c.Memo.lines().assign(conteudo.linhas);
    c.fcLabelData.setCaption(rtl::DateTimeToStr(data));
    MostraPedido(c);
    MostraCliente(c);
    MostraTotalVenda(c);
    MostraForma(c);
    MostraUsuario(c);
    MostraVendedor(c);
    MostraProdutos(c);
    MostraDescontoAcrescimo(c);
    return conteudo.falha;
}

void MostraPedido(ContextoArquivosCupom& c) {
    const std::string nome = Selecionado(c);
    // Takes the seven characters after the prefix without checking them: "PV0001234_000567.TXT"
    // gives "0001234".
    const std::size_t prefixo = text::upperAscii(nome).starts_with(cupom::PrefixoVirtual) ? cupom::PrefixoVirtual.size()
                                                                                           : cupom::PrefixoVenda.size();
    c.LabelPedido.setCaption(nome.size() > prefixo ? nome.substr(prefixo, cupom::DigitosPedido) : "");
}

void MostraCliente(ContextoArquivosCupom& c) {
    const std::string cliente = Rodape(c).cliente;
    // A trailer without a customer name shows "CONSUMIDOR".
    c.LabelCliente.setCaption(cliente.empty() ? "CONSUMIDOR" : cliente);
}

void MostraTotalVenda(ContextoArquivosCupom& c) { c.LabelTotalVenda.setCaption(Rodape(c).total); }

void MostraForma(ContextoArquivosCupom& c) {
    const cupom::RodapeCupom r = Rodape(c);
    // Payment form "0" and a missing condition marker both show "A VISTA".
    c.fcLabelForma.setCaption(r.forma == cupom::FormaAVista ? "A VISTA" : r.forma);
    c.fcLabelCondicao.setCaption(r.condicao.value_or("A VISTA"));
}

void MostraUsuario(ContextoArquivosCupom& c) { c.fcLabelUsuario.setCaption(Rodape(c).usuario.value_or("REPROCESSA")); }

void MostraVendedor(ContextoArquivosCupom& c) {
    c.fcLabelVendedor.setCaption(Rodape(c).vendedor.value_or(c.ComissionadoVirtual));
}

void MostraProdutos(ContextoArquivosCupom& c) {
    // One grid row per item line, whatever the first item holds.
    const std::vector<cupom::ItemCupom> itens = cupom::ItensDoCupom(c.Memo.lines().lines());
    vcl::StringGrid& g = c.StringGrid;
    g.setRowCount(1);
    // At least two rows, so a data row remains. Row 1 is blanked next for a coupon with no items.
    g.setRowCount(std::max<int>(2, static_cast<int>(itens.size()) + 1));
    for (int col = 0; col < g.colCount(); ++col) g.setCells(col, 1, "");
    for (std::size_t i = 0; i < itens.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const cupom::ItemCupom& it = itens[i];
        int col = 0;
        for (const std::string* v : {&it.produto, &it.descricao, &it.totalizador, &it.quantidade, &it.valorUnitario, &it.desconto})
            g.setCells(col++, r, *v);
    }
    // Always runs after StringGrid is filled, so StringGridItens follows the loaded file.
    TransportaProdutos(c);
}

void TransportaProdutos(ContextoArquivosCupom& c) {
    const vcl::StringGrid& g = c.StringGrid;
    vcl::StringGrid& itens = c.StringGridItens;
    itens.setRowCount(1);
    // Same row count as StringGrid, with a minimum of two.
    itens.setRowCount(std::max(2, g.rowCount()));
    for (int col = 0; col < ColunasItens; ++col) {
        itens.setCells(col, 0, TitulosItens[col]);
        itens.setCells(col, 1, "");
    }
    for (int r = 1; r < g.rowCount(); ++r) {
        // Columns 3, 4, 0, 1, 2 and 5 of StringGrid are quantity, unit value, product,
        // description, totalizador and discount in ItemCupom order.
        const std::string& qtd = g.cells(3, r);
        const std::string& unit = g.cells(4, r);
        const auto q = Numero(qtd), u = Numero(unit);
        itens.setCells(ColCodigo, r, g.cells(0, r));
        itens.setCells(ColQtd, r, qtd);
        itens.setCells(ColVlUnit, r, unit);
        // The total is quantity times unit value only when both parse, e.g. 2 and 5 give 10;
        // otherwise it is 0.
        itens.setCells(ColTotal, r, rtl::FormatFloat(MascaraTotal, q && u ? *q * *u : 0.0));
        itens.setCells(ColDescricao, r, g.cells(1, r));
        itens.setCells(ColST, r, g.cells(2, r));
        itens.setCells(ColDesconto, r, g.cells(5, r));
    }
    c.EditDescricao.setText("Descrição: " + itens.cells(ColDescricao, 1));
}

void MostraDescontoAcrescimo(ContextoArquivosCupom& c) {
    c.fcLabelDescontoAcrescimo.setCaption(Rodape(c).descontoAcrescimo);
}

void ButtonReprocessaClick(ContextoArquivosCupom& c) {
    vcl::CheckListBox& lista = c.CheckListBox;
    // Only a manual run with an empty list stops here with a message.
    if (!c.Automatico && lista.items().empty()) {
        c.Dialogos.messageBox("Não existe nenhum pedido no momento para reprocessar!", "Validação",
                              vcl::MsgIcon::Information, vcl::MsgButtons::Ok, 0);
        return;
    }
    // A manual run always moves files; an automatic run keeps the flag it was given.
    if (!c.Automatico) c.MoveArquivos = true;
    const cupom::SaidaCupom saida{c.Pastas, c.MoveArquivos, c.ExecucaoAutomatica, c.MemoLogExecucao};
    auto fim = [&] {
        c.ProgressBar.setPosition(0);
        c.ProgressBar.setMax(0);
        if (c.Automatico) return;
        c.Dialogos.messageBox("Processo finalizado!", "Informação", vcl::MsgIcon::Information, vcl::MsgButtons::Ok, 0);
        c.BitBtnVisualizar.click();
    };
    try {
        const int total = lista.items().count();
        c.ProgressBar.setMax(total);
        for (int i = 0; i < total; ++i) {
            if (lista.checked(i)) {
                const std::string nome = lista.items()[i];
                // Selecting the file first makes CheckListBoxClick load this file, so the screen
                // shows it while it is written.
                lista.setItemIndex(i);
                std::optional<cupom::FalhaFormato> falha;
                bool lido = true;
                try {
                    falha = CheckListBoxClick(c);
                } catch (const std::exception& e) {
                    // Gone or unreadable since the listing: nothing to write, nothing to move.
                    Loga(c, nome + ": " + e.what());
                    lido = false;
                }
                const std::optional<cupom::NomeCupom> n = cupom::LeNomeCupom(nome);
                // The name is checked before the format failure, because the failure message needs
                // n->pedido. An invalid name is recorded with an empty order number.
                if (lido && !n) {
                    cupom::ArquivoFalhou(saida, nome, "", "Arquivo fora do formato: nome que não é de arquivo de cupom");
                } else if (lido && falha) {
                    cupom::ArquivoFalhou(saida, nome, n->pedido, "Arquivo fora do formato, " + falha->texto());
                } else if (lido) {
                    (n->virtual_ ? c.GravaPedidoVirtual : c.GravaPedidoNormal)(nome);
                }
            }
            // Steps for every listed file, checked or not, so the bar reaches its maximum.
            c.ProgressBar.stepBy(1);
            if (c.ProcessMessages) c.ProcessMessages();
        }
    } catch (const std::exception& e) {
        // Any other error stops the whole run. The progress bar is reset and the error is rethrown
        // after logging.
        Loga(c, "Reprocessamento interrompido: " + std::string(e.what()));
        fim();
        throw;
    }
    // In a manual run the finish message shows and the listing is reloaded through the view
    // button.
    fim();
}

}  // namespace talvex::tools
