#pragma once
// The window parts the steps of new and changed records read besides the copy context: the
// official query components of the customer and product copies, the check boxes of both groups,
// the date edits and the progress of the tab "Cadastros".
#include <optional>

#include "forms/replication/ContextoAlterados.h"
#include "forms/transfer/CopiaFixture.h"

namespace talvex::replication::testing {

class AlteradosFixture : public transfer::testing::CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        for (db::Query* q : {&QueryTrabalhoProduto, &QueryCor, &QueryCliente}) q->DatabaseName = "OFICIAL";
    }
    ContextoAlterados contexto() {
        transfer::ContextoCliente cli{ctx, {}, QueryCliente, CheckBoxCliAtualizar, CheckBoxRepCliente};
        transfer::ContextoProduto pro{ctx, {}, QueryTrabalhoProduto, QueryCor, CheckBoxProdAtualizar, CheckBoxRepProduto,
                                      CheckBoxAtualizaDadosCusto, CheckBoxDadosCustoCTB, CheckBoxReplicarAlm};
        return {cli, pro, sigla, inativos, DataCli, DataProd, LabelInfoCad, ProgressBarRepCad};
    }

    transfer::AjustesSigla sigla;
    bool inativos = true;
    db::Query QueryTrabalhoProduto{"QueryTrabalhoProduto"}, QueryCor{"QueryCor"}, QueryCliente{"QueryCliente"};
    vcl::CheckBox CheckBoxCliAtualizar, CheckBoxRepCliente, CheckBoxProdAtualizar, CheckBoxRepProduto,
        CheckBoxAtualizaDadosCusto, CheckBoxDadosCustoCTB, CheckBoxReplicarAlm;
    vcl::DateEdit DataCli, DataProd;
    vcl::Label LabelInfoCad;
    vcl::ProgressBar ProgressBarRepCad;
};

inline constexpr std::chrono::year_month_day kData{std::chrono::year{2024}, std::chrono::month{3},
                                                   std::chrono::day{10}};

}  // namespace talvex::replication::testing
