#pragma once
// The price tables of the running company: values rows (newer schema) and price items, copied when
// missing and changed only when asked; never deleted. Also the copy of one missing price item that
// movement copiers ask for before they write rows that need its price.
#include <string>

#include "forms/replication/ContextoAlterados.h"
#include "forms/transfer/Resultado.h"

namespace talvex::replication {

struct AjustesPrecos {
    bool TabelaPrecoNova = true;              // amounts in values rows, items point at them
    std::string TabelaPreco = "001";          // the table of an automatic run (read at every run)
    std::string AtualizaTodasAsTabelas = "N";  // "N": that table only; else every valid table
    std::string UsuarioPadrao = "REPLICA";
    double PercentualMInimoPadrao = 0;
    std::string IgnoraMinimosTabelaPreco = "N";
    bool NaoUsarPrecoVendaAutomaticoFC = false;
    std::string SisEmpresa;  // the company the product copy reads
};

struct ContextoPrecos {
    ContextoAlterados alterados;  // product copy, prefix filter, the registers tab's label and bar
    AjustesPrecos ajustes;
    db::Query& QueryCor;                      // official: the colour of a new grid row
    vcl::CheckBox& CheckBoxAtualizarPrecos;   // "Atualizar Registros?"
    vcl::DateEdit& cxDateEditDataVerPreco;    // "Verificar apartir do dia:"; empty: all
    vcl::Edit& Edittab;                       // the table of a manual run
    vcl::Label& LabelInfoCadP;                // the tab "Preço manual"
    vcl::ProgressBar& ProgressBarRepCadP;
};

// The values pass (newer schema) and the items pass. A failure in the values pass ends that pass
// only; one in the items pass ends the copy. Both are in the result and the run log.
transfer::ResultadoCopia ReplicaPrecos(ContextoPrecos& c, bool Manual);

struct ContextoPrecoEspecifico {
    transfer::ContextoCopia copia;
    AjustesPrecos ajustes;
    db::Query& QueryPrecoOF;  // official
    db::Query& QueryPrecoFC;  // contingency
};

// One price item of the source company, with its values row, when missing in the destination; a
// present item is left as it is. Nothing is done for an empty product or table.
transfer::ResultadoCopia ReplicaPrecoEspecifico(ContextoPrecoEspecifico& c, const std::string& Produto,
                                                const std::string& Cor, const std::string& Tamanho,
                                                const std::string& Tabela);

}  // namespace talvex::replication
