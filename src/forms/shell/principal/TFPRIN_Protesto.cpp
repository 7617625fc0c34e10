// The tab "Protesto" as the main window offers it.
#include "forms/comum/CamposDePeriodo.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"

namespace talvex {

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

void TFPRIN::LigaProtesto() {
    using K = vcl::GridColumnKind;
    vcl::DBGrid& g = cxGridViewProtesto;
    g.addColumn({.field = "SEL", .caption = "Sel", .width = 28, .kind = K::Check, .editable = true});
    g.addColumn({.field = "Serie", .caption = "Serie", .width = 36});
    g.addColumn({.field = "Parcela", .caption = "Parcela", .width = 44});
    g.addColumn({.field = "nrdocumento", .caption = "Nr. Doc", .width = 80});
    g.addColumn({.field = "cliente", .caption = "Cliente", .width = 52});
    g.addColumn({.field = "Nomecliente", .caption = "Nome cliente", .width = 150});
    g.addColumn({.field = "Dataemissao", .caption = "Dt. Emissão", .width = 70, .kind = K::Date});
    g.addColumn({.field = "datevencimento", .caption = "Dt Vencimento", .width = 70, .kind = K::Date});
    g.addColumn({.field = "valortitulo", .caption = "valor doc", .width = 70, .alignRight = true,
                 .displayFormat = ",0.00;-,0.00"});
    g.addColumn({.field = "valorpago", .caption = "Valor Pago", .width = 70, .alignRight = true,
                 .displayFormat = ",0.00;-,0.00"});
    g.addFooter({.field = "nrdocumento", .kind = vcl::FooterKind::Count});
    g.addFooter({.field = "valortitulo", .kind = vcl::FooterKind::Sum, .displayFormat = ",0.00;-,0.00"});
    g.addFooter({.field = "valorpago", .kind = vcl::FooterKind::Sum, .displayFormat = ",0.00;-,0.00"});
    g.setDataSet(SQLMemTableDocProtesto.get());
    BitBtnFiltrarprotesto.onClick = [this] { BitBtnFiltrarprotestoClick(); };
    BitBtn14.onClick = [this] { BitBtn14Click(); };
    BitBtnGerarArqProtesto.onClick = [this] { BitBtnGerarArqProtestoClick(); };
    for (vcl::Edit* e : {&EditDataInicialPro, &EditDataFinalPro}) {
        e->onEnter = [e] { tools::DataPeriodoEnter(*e); };
        e->onExit = [this, e] { tools::DataPeriodoExit(*e, Dialogos()); };
    }
}

}  // namespace talvex
