// The tab "Baixa Manual" and the receivable write-off copy as the main window offers them.
#include "forms/shell/TFPRIN.h"
#include "forms/transfer/Baixas.h"

namespace talvex {

transfer::ContextoBaixas TFPRIN::ContextoBaixas(vcl::Label* rotulo, vcl::ProgressBar* Pg) {
    const ConfiguracaoInicial& c = Configuracao;
    transfer::AjustesBaixas ajustes{.EmpresaOrigem = XTEditEmpresa.text(),
                                    .Registradora = c.Registradora,
                                    .CaixaFinanceiro = c.CaixaFinanceiro,
                                    .HistoricoCaixa = c.HistoricoCaixa,
                                    .SisUsuario = c.SisUsuario,
                                    .DtHoraUltimaBaixa = ConfigIni ? LeChave(*ConfigIni, chaves::DtHoraUltimaBaixa) : ""};
    return {ContextoCopia(), std::move(ajustes), MemoLog, rotulo, Pg};
}

transfer::ResultadoCopia TFPRIN::VerificaBaixas(const std::string& /*pEmpresa*/, const std::string& DtI,
                                                const std::string& DtF, vcl::ProgressBar* Pg, bool /*Reprocessando*/,
                                                bool PorValor) {
    transfer::ContextoBaixas c = ContextoBaixas(PorValor ? &LabelInfoDocs : &LabelInfo, Pg);
    return transfer::VerificaBaixas(c, DtI, DtF, PorValor);
}

tools::ContextoBaixaManual TFPRIN::ContextoBaixaManual() {
    return {ContextoBaixas(&LabelInfoDocs, &ProgressBarInfoDocs),
            *SQLMemQueryDocVencido,
            EditDtInicioBaixa,
            EditDtFinalBaixa,
            CheckBoxBaixaValor,
            LabelInfoDocs,
            ProgressBarInfoDocs,
            Configuracao.UsuarioPadrao,
            Automatico()};
}

void TFPRIN::BitBtnVerBaixasClick() {
    tools::ContextoBaixaManual c = ContextoBaixaManual();
    tools::BitBtnVerBaixasClick(c);
}

void TFPRIN::LigaBaixaManual() {
    BitBtnVerBaixas.onClick = [this] { BitBtnVerBaixasClick(); };
    BitBtn3.onClick = [this] { BitBtnFecharClick(); };
    for (vcl::Edit* e : {&EditDtInicioBaixa, &EditDtFinalBaixa}) {
        e->onEnter = [e] { tools::DataPeriodoEnter(*e); };
        e->onExit = [this, e] { tools::DataPeriodoExit(*e, Dialogos()); };
    }
}

}  // namespace talvex
