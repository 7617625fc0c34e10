#pragma once
// The general registers as data: one step a value, in the order the tables must be copied (a
// table after the tables its rows refer to). What is particular to a table (its selection filter,
// its guard without catalogue keys, its own update) is a field of its step.
#include <string>
#include <vector>

#include "forms/cadastros/gerais/CadastrosGerais.h"

namespace talvex::replication {

enum class Passe { SemEmpresa, PorEmpresa };

// Whether a step runs with the run's settings, flags and check boxes; nullptr: always.
using Portao = bool (*)(const copiador::AjustesCopia&);

// A copier of its own in a step (users, tax situations); `passo` names it in the run log.
using AcaoPropria = ResultadoCopia (*)(ContextoCopia&, const std::string& passo);

struct Atualizacao {
    std::string tabela;  // empty: no update
    std::vector<std::string> colunas;
    bool portaoU = false;        // skipped on the schedule with IgnorarAtualizacaoCadGerais
    bool comRegiao = false;      // REGIAO added when the region table exists
    bool regraIcmsProd = false;  // skipped with NaoAtualizarRegraIcmsProd
    AcaoPropria propria = nullptr;  // in place of the column update
};

// Triggers switched around the step by statements of their own.
enum class Gatilho {
    Nenhum,
    EmVolta,   // OFF before (with DesabilitarTrigger), ON when the step ends, whatever happened
    Natureza,  // OFF before (with DesabilitarTrigger), ON after the copy in every case
};

// Forced refreshes: the company's rows are deleted before these steps copy them again. The delete
// and the copies of one group are one contingency transaction.
enum class Refresco { Nenhum, LigCondicao, RegrasComerciais };

struct PassoCadastro {
    Passe passe;
    std::string legenda;
    Portao portao = nullptr;
    AcaoPropria acao = nullptr;  // before the copies
    std::vector<Copia> copias;
    Atualizacao atualizacao;
    Gatilho gatilho = Gatilho::Nenhum;
    Refresco refresco = Refresco::Nenhum;
    bool legendaSempre = false;  // caption and progress shown even when the gate is closed
    bool caixaDeErro = false;    // its failure is also shown in a box
};

// Every step of both passes, in order.
const std::vector<PassoCadastro>& PassosCadastrosGerais();

}  // namespace talvex::replication
