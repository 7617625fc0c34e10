#pragma once
// The copy fixture plus what the product copy reads: its settings, the product group's check
// boxes and the official query components for products and colours.
#include <optional>

#include "forms/transfer/CopiaFixture.h"
#include "forms/transfer/Produto.h"

namespace talvex::transfer::testing {

class ProdutoFixture : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        for (db::Query* q : {&QueryTrabalhoProduto, &QueryCor}) q->DatabaseName = "OFICIAL";
    }
    // A run's context, made from the fixture's settings as they are now.
    ContextoProduto& produto() {
        c_.reset();
        c_.emplace(ContextoProduto{ctx, ajustes, QueryTrabalhoProduto, QueryCor, CheckBoxProdAtualizar, CheckBoxRepProduto,
                                   CheckBoxAtualizaDadosCusto, CheckBoxDadosCustoCTB, CheckBoxReplicarAlm});
        return *c_;
    }
    ResultadoCopia copia(const std::string& codigo, bool reprocessando = false) {
        return VerificaProduto(produto(), "001", codigo, reprocessando, false);
    }

    AjustesProduto ajustes;
    db::Query QueryTrabalhoProduto{"QueryTrabalhoProduto"}, QueryCor{"QueryCor"};
    vcl::CheckBox CheckBoxProdAtualizar, CheckBoxRepProduto, CheckBoxAtualizaDadosCusto, CheckBoxDadosCustoCTB,
        CheckBoxReplicarAlm;

private:
    std::optional<ContextoProduto> c_;
};

}  // namespace talvex::transfer::testing
