#pragma once
// ECF > "RelSefazPA": the state sales report of a period's fiscal-coupon sales, from the
// contingency database, as the pipe-separated file NFC_<MM><YYYY>_1.txt in the program's folder
// (Windows-1252, CR LF). Its lines stay in MemoLog.
#include <filesystem>
#include <string>

#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

struct ContextoRelSefaz {
    db::Query& QueryContingencia;
    vcl::Memo& MemoLog;
    vcl::Dialogs& Dialogos;
    std::filesystem::path Pasta;   // the program's folder
    std::string Empresa;           // the company's code in the contingency database (SisCodEmpresaDestino)
    std::string Cnpj;              // siscnpjempresa, of that company
    std::string InscricaoEstadual;  // sisinscempresa
};

// The item: the period dialog, then, unless it was given up, the file and the question about the
// printer's variant (which is not produced).
void MenuRelSefazPA1Click(ContextoRelSefaz& c);

// The file of the period; returns its path. A failure writes nothing and leaves an earlier file.
std::filesystem::path GeraRelSefaz(ContextoRelSefaz& c, rtl::TDateTime inicio, rtl::TDateTime fim);

// An amount as the file writes it: two decimals, decimal comma, no thousands separator
// (1234567,89); the discount keeps its separators (1.234.567,89).
std::string ValorRelSefaz(double valor);
std::string DescontoRelSefaz(double valor);

}  // namespace talvex::tools
