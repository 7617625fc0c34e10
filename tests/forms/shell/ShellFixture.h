#pragma once
// A temporary home folder, a manual clock loop and scripted dialogs for the main window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/TempDir.h"
#include "BancosTeste.h"
#include "forms/shell/AppHome.h"
#include "forms/shell/principal/TFPRIN.h"
#include "framework/UniUteis.h"
#include "platform/db/Database.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Application.h"

namespace talvex::testing {

namespace fs = std::filesystem;

inline std::string LeArquivo(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = test::PastaNova("shell");
        SisBd = "OFICIAL";
        SisBdSecundario = "CONTINGENCIA";
        SisCodEmpresa.clear();
        // Manual starts connect: two embedded databases and the connection file that names
        // them; the data sources go to the home's own file, never the user's.
        db::SetDatabaseEnvironment({home_ / "data", home_ / "odbc.ini"});
        CriaBanco(home_ / "data" / "OFICIAL.db");
        CriaBanco(home_ / "data" / "CONTINGENCIA.db");
        Conexao("Tipo=4\nNmBdOficial=OFICIAL\nLocal=S\nNmBdContigencia=CONTINGENCIA\nLocalContigencia=S");
    }
    void TearDown() override {
        app_.reset();
        SetMessageHook(nullptr);
        for (std::string* s : {&SisBd, &SisBdSecundario, &SisCodEmpresa, &SisRazaoSocial, &SisEnderecoEmpresa,
                               &siscnpjempresa, &sisinscempresa})
            s->clear();
        UsaDescricaoFiscal = false;
        rtl::SetClock(nullptr);
        db::SetDatabaseEnvironment({});
        fs::remove_all(home_);
    }

    static std::string Crlf(const std::string& linhas) {
        std::string crlf;
        for (char c : linhas) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        return crlf;
    }

    // Conexao.ini with these lines.
    void Conexao(const std::string& linhas) {
        std::ofstream(home_ / "Conexao.ini", std::ios::binary) << Crlf(linhas) << "\r\n";
    }

    // Config.ini with these lines, e.g. "[Inicial]\nSomenteProposta=S".
    void Config(const std::string& linhas) {
        std::ofstream(home_ / "Config.ini", std::ios::binary) << Crlf(linhas) << "\r\n";
    }

    // The system's date and time (Now, Date) follow the manual clock, set to this day at 08:00.
    void Hoje(int ano, int mes, int dia) {
        clock_.set(ano, mes, dia, 8);
        rtl::SetClock([this] {
            const vcl::DateTimeParts p = clock_.nowParts();
            return rtl::EncodeDate(p.year, p.month, p.day) + rtl::EncodeTime(p.hour, p.minute, p.second, p.millisecond);
        });
    }

    TFPRIN& Cria() {
        app_.reset();  // the previous window's connections go first
        app_ = std::make_unique<vcl::Application>(loop_, dialogs_);
        return app_->createForm<TFPRIN>(AppHome(home_));
    }
    // Created and shown, as at start-up.
    TFPRIN& Abre() {
        TFPRIN& f = Cria();
        f.show();
        return f;
    }

    fs::path home_;
    vcl::ManualClock clock_;
    vcl::EventLoop loop_{clock_};
    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<vcl::Application> app_;
};

}  // namespace talvex::testing
