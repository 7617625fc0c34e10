// talvexdemo --home DIR [--empresa 001]
// Starts the main window without a screen on that home as the program does, then runs the
// general registers for one company, both passes, and says what each step did and what it copied.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "forms/shell/AppHome.h"
#include "forms/shell/MainBlock.h"
#include "forms/shell/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/db/Database.h"
#include "platform/odbcini/OdbcDataSources.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Clock.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/EventLoop.h"

namespace {

using talvex::TFPRIN;
namespace transfer = talvex::transfer;
namespace db = talvex::db;
namespace vcl = talvex::vcl;

int Uso() {
    std::cerr << "uso: talvexdemo --home PASTA [--empresa 001]\n";
    return 2;
}

// The step captions of a pass on a few lines, each written as the step begins.
class Passos {
public:
    void passo(const std::string& legenda) {
        const std::string item = (n_ ? " | " : "   ") + legenda;
        if (n_ && coluna_ + item.size() > 100) {
            std::cout << "\n   " << legenda;
            coluna_ = 3 + legenda.size();
        } else {
            std::cout << item;
            coluna_ += item.size();
        }
        std::cout.flush();
        ++n_;
    }
    int fim() {
        if (n_) std::cout << '\n';
        const int n = n_;
        n_ = 0;
        coluna_ = 0;
        return n;
    }

private:
    int n_ = 0;
    std::size_t coluna_ = 0;
};

// One value of a statement, or "-" when the statement fails (a table the database lacks).
std::string Valor(db::Query& q, const std::string& sql) {
    try {
        q.Reset();
        q.SQL().Add(sql);
        q.Open();
        std::string v = q.Eof() ? "" : q.Fields(0).AsString();
        q.Close();
        return v;
    } catch (const std::exception&) {
        return "-";
    }
}

std::string Contagem(db::Query& q, const std::string& tabela) {
    return Valor(q, "SELECT COUNT(*) FROM DBA." + tabela);
}

// The run of the demo on the shown window; true when everything ran.
bool Demonstra(TFPRIN& f, const std::string& empresa) {
    if (!f.PodeContinuarQk) {
        std::cout << "A janela não pôde continuar ("
                  << (f.ErrosConfiguracao.empty() ? "bancos não configurados" : f.ErrosConfiguracao.front()) << ").\n";
        return false;
    }
    const talvex::rtl::TDateTime inicio = talvex::rtl::Now();
    if (!f.OficialConectado() || !f.DatabaseContingencia.Connected()) f.FazConecaoBD();
    std::cout << "Oficial " << talvex::SisBd << (f.OficialConectado() ? " conectado" : " NÃO conectado")
              << "; contingência " << talvex::SisBdSecundario
              << (f.DatabaseContingencia.Connected() ? " conectada" : " NÃO conectada") << '\n';
    if (!f.OficialConectado() || !f.DatabaseContingencia.Connected()) return false;

    f.XTEditEmpresa.setText(empresa);
    f.XTEditEmpresaExit();
    std::cout << "Empresa: SisCodEmpresa=" << talvex::SisCodEmpresa << " SisEmpresa=" << f.SisEmpresa
              << " SisEmpresaDestino=" << f.SisEmpresaDestino << " (" << f.Cidade << "/" << f.UF << ")\n";
    for (vcl::CheckBox* c : {&f.CheckBoxRepGerais, &f.CheckBoxAtualizaCadGerais, &f.CheckBoxNBMNCM})
        c->setChecked(true);
    std::cout << "Marcados: " << f.CheckBoxRepGerais.caption() << ", " << f.CheckBoxAtualizaCadGerais.caption()
              << ", " << f.CheckBoxNBMNCM.caption() << '\n';

    Passos passos;
    const int assinatura = f.ProgressBarRepCad.subscribe([&](vcl::Component&, vcl::Property p) {
        if (p == vcl::Property::Position && f.ProgressBarRepCad.position() > 0) passos.passo(f.LabelInfoCad.caption());
    });
    bool ok = true;
    std::vector<talvex::replication::ResultadoTabela> tabelas;
    for (bool semEmpresa : {true, false}) {
        std::cout << "-- ReplicaCadastrosGerais(" << (semEmpresa ? "true" : "false") << ")\n";
        const auto t0 = std::chrono::steady_clock::now();
        const talvex::replication::ResultadoCadastrosGerais r = f.ReplicaCadastrosGerais(semEmpresa);
        ok = ok && r.ok();
        tabelas.insert(tabelas.end(), r.tabelas.begin(), r.tabelas.end());
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        const int n = passos.fim();
        std::cout << "   " << n << " passos em " << ms << " ms; " << f.LabelInfoCad.caption() << "; "
                  << r.total.resumo() << '\n';
    }
    f.ProgressBarRepCad.unsubscribe(assinatura);

    // Each step's copies and updates that read or failed anything: what they did, and the rows now in
    // both databases.
    std::cout << "-- Resultado por passo: lidos, copiados (atualizados), ignorados, falhas (oficial/contingência)\n";
    int vazias = 0;
    for (const auto& t : tabelas) {
        const auto& r = t.resultado;
        if (r.lidos == 0 && r.falhas == 0) {
            ++vazias;
            continue;
        }
        std::cout << "   " << t.legenda << (t.tabela.empty() ? "" : " - " + t.tabela) << ": " << r.lidos << ", "
                  << (t.atualizacao ? "(" + std::to_string(r.copiados) + ")" : std::to_string(r.copiados)) << ", "
                  << r.ignorados << ", " << r.falhas;
        if (!t.tabela.empty() && !t.atualizacao)
            std::cout << " (" << Contagem(f.QueryTrabalho, t.tabela) << "/" << Contagem(f.QueryContingencia, t.tabela)
                      << ")";
        std::cout << '\n';
    }
    std::cout << "   " << vazias << " cópias ou atualizações sem linhas na origem\n";

    // New customers, their rule links and products of the company (the date edits empty: all of it).
    f.CheckBoxRepCliente.setChecked(true);
    f.CheckBoxRepProduto.setChecked(true);
    std::cout << "-- Clientes, regras dos clientes, produtos, fornecedores dos produtos e preços: selecionados, copiados, "
                 "ignorados, falhas\n";
    const std::pair<const char*, std::function<transfer::ResultadoCopia()>> alterados[] = {
        {"ReplicaClientes", [&f] { return f.ReplicaClientes(); }},
        {"ReplicaRegraClientes", [&f] { return f.ReplicaRegraClientes(); }},
        {"ReplicaProdutos", [&f] { return f.ReplicaProdutos(); }},
        {"ReplicaForProd", [&f] { return f.ReplicaForProd("", ""); }},
        {"ReplicaPrecos", [&f] { return f.ReplicaPrecos(false); }}};
    for (const auto& [nome, passo] : alterados) {
        const transfer::ResultadoCopia r = passo();
        ok = ok && r.ok();
        std::cout << "   " << nome << ": " << r.lidos << ", " << r.copiados << ", " << r.ignorados << ", " << r.falhas << "; "
                  << f.LabelInfoCad.caption() << '\n';
    }

    const vcl::Strings& log = f.MemoLogExecucao.lines();
    if (!log.empty()) {
        // As the program saves it: its owner's only, a failure said on standard error.
        const std::filesystem::path arquivo = f.ArquivoLogExecucao(inicio);
        const int linhas = log.count();
        f.SalvaLogExecucao(arquivo);
        std::cout << "Log de execução: " << arquivo.string() << " (" << linhas << " linhas)\n";
        ok = ok && !f.LogNaoGravado;
    } else {
        std::cout << "Log de execução vazio: nenhum arquivo gravado\n";
    }
    std::cout << "FIRE_TRIGGERS (" << f.SisUsuarioBD << ", contingência) = "
              << Valor(f.QueryContingencia, "SELECT SETTING FROM SYSOPTIONS WHERE USER_NAME = '" + f.SisUsuarioBD +
                                                "' AND \"OPTION\" = 'FIRE_TRIGGERS'")
              << '\n';
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path home;
    std::string empresa = "001";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            home = argv[++i];
        } else if (std::strcmp(argv[i], "--empresa") == 0 && i + 1 < argc) {
            empresa = argv[++i];
        } else {
            return Uso();
        }
    }
    if (home.empty()) return Uso();
    const talvex::AppHome casa(std::filesystem::absolute(home));
    talvex::db::SetDatabaseEnvironment({casa.data(), talvex::odbcini::OdbcDataSources::defaultPath()});
    talvex::MainBlock bloco{casa};

    // As the program without a screen: every box to the standard output and the run log.
    vcl::RealClock clock;
    vcl::EventLoop loop(clock);
    vcl::HeadlessDialogs dialogs([&bloco](const std::string& linha) {
        std::cout << linha << std::endl;
        if (TFPRIN* f = bloco.FPRIN()) f->MemoLogExecucao.lines().add(linha);
    });
    bool ok = false;
    const int rc = bloco.Run(loop, dialogs, [&](vcl::Application& a, TFPRIN& f) {
        // Posted now, it runs once the loop starts, right after the first show.
        a.loop().post([&ok, &f, &empresa] {
            try {
                ok = Demonstra(f, empresa);
            } catch (const std::exception& e) {
                std::cout << "Falha: " << e.what() << '\n';
                ok = false;
            }
            f.FechaBancos();
            f.close();
        });
    });
    std::cout.flush();
    return rc == 0 && ok ? 0 : 1;
}
