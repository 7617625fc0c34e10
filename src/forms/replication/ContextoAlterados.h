#pragma once
// What the steps of new and changed customers and products read: the single-record copies'
// contexts, the prefix filter and the inactive-products setting (copied when the run starts), the
// date edits of the customer and product groups and the progress of the tab "Cadastros".
#include "forms/transfer/ContextoCliente.h"
#include "forms/transfer/ContextoProduto.h"
#include "forms/transfer/FiltroSigla.h"
#include "platform/db/Value.h"
#include "platform/vcl/Controls.h"

namespace talvex::replication {

struct ContextoAlterados {
    transfer::ContextoCliente cliente;
    transfer::ContextoProduto produto;
    transfer::AjustesSigla sigla;
    bool IgnorarProdutosInativos = true;

    vcl::DateEdit& cxDateEditDataVerCli;   // "Verificar apartir do dia:" of "Cliente"; empty: all
    vcl::DateEdit& cxDateEditDataVerProd;  // the same of "Produto"
    vcl::Label& LabelInfoCad;
    vcl::ProgressBar& ProgressBarRepCad;
};

// The day of a date edit as a parameter value.
inline db::Date Dia(std::chrono::year_month_day d) {
    return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
            static_cast<int>(static_cast<unsigned>(d.day()))};
}

}  // namespace talvex::replication
