/*
 * Masking and checking of period date edits. Entering strips the mask for raw typing; leaving
 * re-masks, validates and, for a start date, may fill an empty end date.
 */
#include "forms/comum/CamposDePeriodo.h"

#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/EventLoop.h"

namespace talvex::tools {

void DataPeriodoEnter(vcl::Edit& e) {
    e.setText(Desmascara(e.text()));
    e.selectAll();
}

bool DataPeriodoExit(vcl::Edit& e, vcl::Dialogs& dialogos, vcl::MsgIcon icone) {
    // An empty edit gives false with no message, so a blank date may be left.
    if (e.text().empty()) return false;
    e.setText(Mascara("00/00/0000;0", e.text()));
    if (DataValida(e.text(), &e, true)) return true;
    dialogos.messageBox("Data Inválida", icone == vcl::MsgIcon::Error ? "Erro" : "Aviso", icone);
    // The focus is still moving away: it comes back once the move is done.
    if (vcl::EventLoop* loop = vcl::EventLoop::current()) loop->post([&e] { e.setFocus(); });
    return false;
}

void DataInicioPeriodoExit(vcl::Edit& inicio, vcl::Edit& fim, vcl::Dialogs& dialogos) {
    // The end is filled only after a valid start and only when the end is empty.
    if (DataPeriodoExit(inicio, dialogos) && fim.text().empty()) fim.setText(rtl::DateToStr(rtl::Date()));
}

}  // namespace talvex::tools
