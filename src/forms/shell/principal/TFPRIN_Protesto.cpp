// The tab "Protesto" as the main window offers it.
#include "forms/comum/CamposDePeriodo.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"

namespace talvex {

// Collects references to the protest tab's database, query, memory table, period and bank edits,
// progress bar and dialogs, plus the company code, SQL folder and home folder. Each button below
// builds its own copy before calling the tools function.
tools::ContextoProtesto TFPRIN::ContextoProtesto() {
    return {DatabaseBDQuorvel,  QueryPesquisa,         *SQLMemTableDocProtesto, EditDataInicialPro,
            EditDataFinalPro,   EditLocalcobranca,     EditPortador,            EditNomePortador,
            EditAgenciaCodCedente, ProgressBarProtesto, Dialogos(),             SisCodEmpresa,
            DirSql,             home_.dir()};
}

void TFPRIN::BitBtnFiltrarprotestoClick() {
    tools::ContextoProtesto c = ContextoProtesto();
    tools::BitBtnFiltrarprotestoClick(c);
}

void TFPRIN::BitBtn14Click() {
    tools::ContextoProtesto c = ContextoProtesto();
    tools::BitBtn14Click(c);
}

void TFPRIN::BitBtnGerarArqProtestoClick() {
    tools::ContextoProtesto c = ContextoProtesto();
    tools::BitBtnGerarArqProtestoClick(c);
}

// Defines the grid's columns and footers before the dataset is attached, then wires the three
// buttons and the period edits.
void TFPRIN::LigaProtesto() {
    using K = vcl::GridColumnKind;
    vcl::DBGrid& g = cxGridViewProtesto;
    // Each column holds its caption and its widest value whole (a ten-digit document with the
    // instalments 999A999, a date, amounts and totals up to 99.999.999,99); the names are cut.
    // Wider than the grid together: it scrolls.
    g.addColumn({.field = "SEL", .caption = "Sel", .width = 28, .kind = K::Check, .editable = true});
    g.addColumn({.field = "Serie", .caption = "Serie", .width = 40});
    g.addColumn({.field = "Parcela", .caption = "Parcela", .width = 50});
    g.addColumn({.field = "nrdocumento", .caption = "Nr. Doc", .width = 130});
    g.addColumn({.field = "cliente", .caption = "Cliente", .width = 56});
    g.addColumn({.field = "Nomecliente", .caption = "Nome cliente", .width = 150});
    g.addColumn({.field = "Dataemissao", .caption = "Dt. Emissão", .width = 80, .kind = K::Date});
    g.addColumn({.field = "datevencimento", .caption = "Dt Vencimento", .width = 92, .kind = K::Date});
    g.addColumn({.field = "valortitulo", .caption = "valor doc", .width = 96, .alignRight = true,
                 .displayFormat = ",0.00;-,0.00"});
    g.addColumn({.field = "valorpago", .caption = "Valor Pago", .width = 96, .alignRight = true,
                 .displayFormat = ",0.00;-,0.00"});
    // The footers show the number of documents and the sums of the document and paid amounts, in
    // the same number format as their columns.
    g.addFooter({.field = "nrdocumento", .kind = vcl::FooterKind::Count});
    g.addFooter({.field = "valortitulo", .kind = vcl::FooterKind::Sum, .displayFormat = ",0.00;-,0.00"});
    g.addFooter({.field = "valorpago", .kind = vcl::FooterKind::Sum, .displayFormat = ",0.00;-,0.00"});
    // The memory table is held through a smart pointer, so the grid gets its raw pointer and does
    // not own it.
    g.setDataSet(SQLMemTableDocProtesto.get());
    BitBtnFiltrarprotesto.onClick = [this] { BitBtnFiltrarprotestoClick(); };
    BitBtn14.onClick = [this] { BitBtn14Click(); };
    BitBtnGerarArqProtesto.onClick = [this] { BitBtnGerarArqProtestoClick(); };
    // On entering, DataPeriodoEnter removes the mask so the digits can be edited. On leaving,
    // DataPeriodoExit applies the mask back and validates the date; an invalid date shows an error
    // and the focus returns to the edit.
    for (vcl::Edit* e : {&EditDataInicialPro, &EditDataFinalPro}) {
        e->onEnter = [e] { tools::DataPeriodoEnter(*e); };
        e->onExit = [this, e] { tools::DataPeriodoExit(*e, Dialogos()); };
    }
}

}  // namespace talvex
