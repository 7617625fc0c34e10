#pragma once
// The rebuild of one stock place's monthly stock in the contingency database: the month's rows of
// that place go, the previous month's closing balances come forward, and the month's sales and
// stock entries are added with the product's costs (those of its last entry up to the month's end
// when it has one). Everything in one transaction: a failure leaves the month as it was, and no
// other place or month is touched.
#include <functional>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"

namespace talvex::tools {

struct ContextoRepEstMensal {
    db::Database& DatabaseContingencia;
    db::Query& QueryContingencia;   // the movements
    db::Query& QueryContingencia2;  // the batches
    std::string Empresa;            // SisCodEmpresaDestino
    std::function<void()> ProcessMessages;
};

// `almox` three digits, `mes` two, `ano` four. The label and bar show the steps; the number of
// movement rows processed comes back.
int ReprocessaEstoqueMensal(ContextoRepEstMensal& c, const std::string& almox, const std::string& mes,
                            const std::string& ano, vcl::Label& rotulo, vcl::ProgressBar& barra);

}  // namespace talvex::tools
