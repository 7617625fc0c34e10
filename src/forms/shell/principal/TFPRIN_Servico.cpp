// The program as an unattended service: the run log that must reach its file or say that it did
// not, the boxes of a scheduled run that wait on nobody, the trigger switch that a killed copy left
// off, the check at an automatic start, and the day of each company's last successful run.
#include <fstream>
#include <iostream>
#include <sstream>

#include "forms/copiador/Falha.h"
#include "forms/copiador/Lote.h"
#include "forms/shell/agendamento/UltimasExecucoes.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/SqlLiterals.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/text/Ascii.h"

namespace talvex {

std::filesystem::path TFPRIN::ArquivoLogExecucao(rtl::TDateTime momento) const {
    return Home().logs() / ("LogExecucao_bd_rep" + rtl::FormatDateTime("ddmmyyyy", momento) + ".txt");
}

// Saved whenever a step logged anything, the run-log lines after MemoLog's. It names customers and
// their documents: readable by its owner only. A file that cannot be written (a full disk) leaves
// the lines in the memos and is said where someone will see it.
void TFPRIN::SalvaLogExecucao(const std::filesystem::path& arquivo, bool acrescenta) {
    if (!AvisosDoInicio.empty()) {
        std::vector<std::string> linhas = std::move(AvisosDoInicio);
        AvisosDoInicio.clear();
        for (const std::string& l : MemoLog.lines().lines()) linhas.push_back(l);
        MemoLog.lines().assign(std::move(linhas));
    }
    if (MemoLog.lines().empty() && MemoLogExecucao.lines().empty()) return;
    if (!MemoLogExecucao.lines().empty()) MemoLog.lines().add(MemoLogExecucao.lines().text());
    try {
        std::filesystem::create_directories(arquivo.parent_path());
        std::string texto;
        if (acrescenta && std::filesystem::exists(arquivo) && std::filesystem::file_size(arquivo) > 0) {
            std::ifstream in(arquivo, std::ios::binary);
            std::ostringstream antes;
            if (!(antes << in.rdbuf())) throw std::runtime_error("Não foi possível ler o arquivo " + arquivo.string());
            texto = antes.str();
        }
        texto += MemoLog.lines().text();
        arquivo::GravaSubstituindo(arquivo, texto, 0600);
    } catch (const std::exception& e) {
        LogNaoGravado = true;
        const std::string texto = "Log de execução não gravado: " + std::string(e.what());
        std::cerr << "talvexfc: " << texto << std::endl;
        if (!Automatico()) Dialogos().messageBox(texto, "Validação", vcl::MsgIcon::Error);
    }
}

void TFPRIN::ComDialogosDoLog(const std::function<void()>& passo) {
    vcl::Application* app = vcl::Application::current();
    if (!app) return passo();
    vcl::Dialogs& antes = app->dialogs();
    app->setDialogs(dialogosDoLog_);
    try {
        passo();
    } catch (...) {
        app->setDialogs(antes);
        throw;
    }
    app->setDialogs(antes);
}

void TFPRIN::ReligaTriggersDesligados(db::Query& q, const std::string& banco) {
    if (SisUsuarioBD.empty()) return;
    try {
        q.Reset();
        q.SQL().Add("SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = " + LiteralTexto(SisUsuarioBD) +
                    " AND \"OPTION\" = 'FIRE_TRIGGERS'");
        q.Open();
        const bool desligado = !q.Eof() && text::upperAscii(q.Fields(0).AsString()) == "OFF";
        q.Close();
        if (!desligado) return;
        copiador::TriggerAvulso(q, SisUsuarioBD, true);
        MemoLogExecucao.lines().add("Conexão - " + banco + ": FIRE_TRIGGERS do usuário " + SisUsuarioBD +
                                    " estava 'OFF', deixado por uma cópia interrompida; religado");
    } catch (const std::exception& e) {
        MemoLogExecucao.lines().add("Conexão - " + banco + ": não foi possível conferir FIRE_TRIGGERS do usuário " +
                                    SisUsuarioBD + ": " + e.what());
    }
}

void TFPRIN::VerificaInicioAutomatico() {
    const rtl::TDateTime agora = rtl::Now();
    ComDialogosDoLog([this] {
        try {
            FazConecaoBD();
        } catch (const std::exception& e) {
            MemoLogExecucao.lines().add("Início automático: " + std::string(e.what()));
        }
        try {
            FechaBancos();
        } catch (...) {
        }
    });
    if (MemoLogExecucao.lines().empty()) return;
    // What the start found reaches the day's file now, and the first run's log too.
    const std::vector<std::string> avisos = MemoLogExecucao.lines().lines();
    MemoLog.lines().clear();
    SalvaLogExecucao(ArquivoLogExecucao(agora));
    MemoLog.lines().clear();
    MemoLogExecucao.lines().clear();
    AvisosDoInicio = avisos;
}

void TFPRIN::PeriodoDaEmpresa(const std::string& codigo) {
    if (!EmExecucaoAgendada) return;
    const rtl::TDateTime ontem = rtl::Date() - 1;
    rtl::TDateTime desde = UltimasExecucoes(home_.ultimaExecucao()).Dia(codigo).value_or(ontem);
    // A day ahead of the clock (the clock was set back) is no start.
    if (desde > rtl::Date()) desde = ontem;
    const std::string dia = rtl::DateToStr(desde);
    EditDtInicioEnt.setText(dia);
    EditDtInicioBaixa.setText(dia);
    for (vcl::DateEdit* d : {&cxDateEditDataVerCli, &cxDateEditDataVerProd, &cxDateEditDataVerPreco}) d->setText(dia);
}

void TFPRIN::EmpresaConcluida(const std::string& codigo) {
    if (!EmExecucaoAgendada) return;
    try {
        UltimasExecucoes(home_.ultimaExecucao()).Grava(codigo, DiaDaExecucao);
    } catch (const std::exception& e) {
        // The next run then starts at the day before this one: it copies more, never less.
        MemoLogExecucao.lines().add("Execução automática - " + codigo + ": " + e.what());
    }
}

}  // namespace talvex
