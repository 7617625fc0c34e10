#pragma once
// The Sintegra file of a period's fiscal-printer sales: records 60R (the month's sales per product)
// and 75 (the products' table) only, from the contingency database, the company's state and its
// standard ICMS rate from the official one. Lines of 126 characters in Windows-1252, CR LF, in
// "Sintegra_<company>_<ddmmyyyy>.txt" in the program's folder.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

struct ContextoSintegra {
    db::Query& QueryInfo;          // official: the company's state and its standard rate
    db::Query& QueryContingencia;  // the month's products and the products' table
    vcl::Label& LabelInfo;
    vcl::ProgressBar& ProgressBarUni;
    vcl::Dialogs& Dialogos;
    std::filesystem::path Pasta;  // the program's folder
    std::string Empresa;          // the text of XTEditEmpresa
    std::string Inicio, Fim;      // the period, "dd/mm/yyyy"
    std::function<void()> reconecta = [] {};  // both databases closed and opened again
    std::function<void()> respira = [] {};
};

// The file; returns its path. Any failure reaches the caller and leaves no file half written (an
// earlier file of the name stays as it was).
std::filesystem::path GeraSintegra(ContextoSintegra& c);

// One product of the month's sales, and one of the products' table.
struct ProdutoMesSintegra {
    std::string codigo;  // product + colour + size
    double quantidade = 0, valorBruto = 0, baseIcms = 0;
};
struct ProdutoSintegra {
    std::string codigo, descricao, unidade;
    double ipi = 0, reducao = 0;
};
std::string Registro60R(rtl::TDateTime inicio, const ProdutoMesSintegra& p, double aliquota);
std::string Registro75(rtl::TDateTime inicio, rtl::TDateTime fim, const ProdutoSintegra& p, double aliquota);

// An amount as a numeric field holds it, written from the number: its digits with `decimais`
// implied decimals, zeros in front up to `largura`; a negative one starts with "-" in the first
// place. Digits longer than the field are written whole.
std::string NumeroSintegra(double valor, int decimais, int largura);

}  // namespace talvex::tools
