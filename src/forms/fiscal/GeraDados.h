#pragma once
// The tab "Gerar Dados": the company's active customers and its products, from the official
// database, unloaded into CLIENTES.DBF and PRODUTOS.DBF in the program's folder. Each unload is a
// script (Cliente.txt, Produto.txt, Windows-1252, beside the files) run by the database's unload
// utility, which gets the password on its standard input and replaces an earlier file only with a
// whole new one.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

// How the unload utility reaches the official database.
struct ConexaoDescarga {
    std::string Programa = "talvexunload";  // found beside the program, then in PATH
    std::string Alias;                      // the data source of the official database
    std::string Banco;                      // SisBd
    std::string Usuario;
    std::string Senha;
    std::filesystem::path PastaDados;  // the embedded engine's data folder
    std::filesystem::path FontesOdbc;  // the data-source file
};

struct ContextoGeraDados {
    vcl::CheckBox& CheckBoxArqDBFtxt;
    vcl::CheckBox& CheckBoxArqClientes;
    vcl::CheckBox& CheckBoxArqProdutos;
    vcl::Memo& MemoLog;
    vcl::Dialogs& Dialogos;
    db::Query& QueryTrabalho;  // official: the company's state
    std::filesystem::path Pasta;
    std::string Empresa;      // SisCodEmpresa
    std::string TabelaPreco;  // the configured default price table (digits)
    bool TabelaPrecoNova = true;  // the amounts in TBESTITENSTABELAPRECOVALORES
    ConexaoDescarga Conexao;
};

// "&Gerar". A failing unload is said in a box naming the file; the other file is still tried.
void BitBtn8Click(ContextoGeraDados& c);

// The scripts' lines. `uf`: the company's state, for the state ICMS rule of the tax codes.
std::vector<std::string> ScriptClientes(const std::filesystem::path& pasta, const std::string& empresa);
std::vector<std::string> ScriptProdutos(const std::filesystem::path& pasta, const std::string& empresa,
                                        const std::string& tabelaPreco, const std::string& uf, bool tabelaPrecoNova);

}  // namespace talvex::tools
