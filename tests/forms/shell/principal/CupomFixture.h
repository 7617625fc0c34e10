#pragma once
// The coupon tab of a window connected to two embedded databases, and coupon files written by the
// format's own writer with the modification time they should show.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "forms/cupom/arquivo/EscritaCupom.h"
#include "forms/shell/ShellFixture.h"

namespace talvex::testing {

class CupomFixture : public ShellFixture {
protected:
    // The window shown, with the coupon folders of `empresa` made as leaving the company edit does.
    TFPRIN& AbreCom(const std::string& empresa = "001") {
        TFPRIN& f = Abre();
        f.XTEditEmpresaFC.setText(empresa);
        f.XTEditEmpresaFC.onExit();
        return f;
    }

    static cupom::VendaCupom Venda(const std::string& total = "25,00") {
        cupom::VendaCupom v;
        v.cabecalho = "PDV 01";
        v.itens = {{"0000123", "CAMISA AÇÚCAR", "T01", "2,000", "10,00", "0,00"},
                   {"0000456", "CALÇA", "I1", "1", "5,00", "0,50"}};
        v.livre1 = "TOTAL";
        v.descontoAcrescimo = "-0,50";
        v.forma = "0";
        v.total = total;
        v.livre5 = "-";
        v.campoCliente = cupom::CampoClienteDe("JOÃO D'ÁVILA", "0001234");
        v.vendedor = "012";
        v.usuario = "MARIA";
        v.condicao = "30 DIAS";
        return v;
    }

    // The file in the folder, modified at that local time.
    static std::filesystem::path Grava(const std::filesystem::path& pasta, const std::string& nome,
                                       const std::string& bytes, int ano = 2025, int mes = 3, int dia = 5,
                                       int hora = 14, int minuto = 7, int segundo = 9) {
        const std::filesystem::path p = pasta / nome;
        std::ofstream(p, std::ios::binary) << bytes;
        std::tm t{};
        t.tm_year = ano - 1900;
        t.tm_mon = mes - 1;
        t.tm_mday = dia;
        t.tm_hour = hora;
        t.tm_min = minuto;
        t.tm_sec = segundo;
        t.tm_isdst = -1;
        const auto quando = std::chrono::system_clock::from_time_t(std::mktime(&t));
        std::filesystem::last_write_time(p, std::chrono::file_clock::from_sys(quando));
        return p;
    }

    static std::set<std::string> Nomes(const std::filesystem::path& d) {
        std::set<std::string> n;
        if (std::filesystem::is_directory(d))
            for (const auto& e : std::filesystem::directory_iterator(d)) n.insert(e.path().filename().string());
        return n;
    }
};

}  // namespace talvex::testing
