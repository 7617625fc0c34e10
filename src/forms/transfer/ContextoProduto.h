#pragma once
// What the product copy reads besides the copy context: its settings (copied when the run starts),
// the check boxes of the product group of the tab "Cadastros" and the official query components
// it reads through.
#include <string>

#include "forms/transfer/ContextoCopia.h"

namespace talvex::transfer {

struct AjustesProduto {
    bool DescricaoFiscalIgualDescricao = false;
    bool NaoAtualizacaoDescFiscal = false;
    bool UtilizaRegraicms = false;
    bool NaoAtualizarRegraIcmsProd = false;
    bool UsaLInha = false;
    bool AtualizarEstoqueCMP = false;
    std::string UsuarioPadrao = "REPLICA";  // written on the colours copied
};

struct ContextoProduto {
    ContextoCopia copia;
    AjustesProduto ajustes;

    db::Query& QueryTrabalhoProduto;  // official: products, lookups, grid, stock places
    db::Query& QueryCor;              // official: colours

    vcl::CheckBox& CheckBoxProdAtualizar;        // "Atualizar Registros?"
    vcl::CheckBox& CheckBoxRepProduto;           // "Replicar Produtos Novos?"
    vcl::CheckBox& CheckBoxAtualizaDadosCusto;   // "Atualiza Dados de Custo?"
    vcl::CheckBox& CheckBoxDadosCustoCTB;        // "Atualiza Dados de Custo CTB?"
    vcl::CheckBox& CheckBoxReplicarAlm;          // "Replicar Alm?"
};

}  // namespace talvex::transfer
