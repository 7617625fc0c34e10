#pragma once
// What a copy works with: the two databases and their query components, what it shows (the
// captions and bars of the tabs, the run-log memos, the boxes) and the run's settings as one
// read-only snapshot. The main window makes one from its own components for each run;
// `Componentes` makes the same over any two open databases, without the window (tests, the demo).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "forms/copiador/Ajustes.h"
#include "forms/copiador/Lembrancas.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::copiador {

// The databases and the query components bound to them; copies reuse them from copy to copy.
struct Bancos {
    db::Database& DatabaseBDQuorvel;     // official
    db::Database& DatabaseContingencia;  // contingency

    db::Query& QueryPesquisa;         // official: catalogue, users, a whole write-off document
    db::Query& QueryTrabalho;         // official: counts and source rows
    db::Query& QueryTrabalhoProduto;  // official: a product, its lookups, grid and stock places
    db::Query& QueryCor;              // official: colours
    db::Query& QueryCliente;          // official: a customer, its rule links
    db::Query& QueryForProd;          // official: supplier links
    db::Query& QueryPrecoOF;          // official: one price item
    db::Query& QueryContingencia;     // contingency: probes and batches
    db::Query& QueryContingencia2;    // contingency: second probes, updates
    db::Query& QueryForProdCont;      // contingency: supplier links
    db::Query& QueryPrecoFC;          // contingency: one price item
};

// What copies show. Only the frame moves the captions and bars.
struct Tela {
    vcl::Label& LabelInfoCad;               // tab "Cadastros"
    vcl::ProgressBar& ProgressBarRepCad;
    vcl::ProgressBar& ProgressBarSec;       // the rows of one table
    vcl::Label& LabelInfo;                  // tab "Movimentação:"
    vcl::ProgressBar& ProgressBarUni;
    vcl::Label& LabelInfoCadP;              // tab "Preço manual"
    vcl::ProgressBar& ProgressBarRepCadP;
    vcl::Label& LabelInfoDocs;              // tab "Baixa Manual"
    vcl::ProgressBar& ProgressBarInfoDocs;
    vcl::Label& LabelInfoDocsPagar;         // tab "Baixa Manual Pagar"
    vcl::ProgressBar& ProgressBarInfoDocsPagar;
    vcl::Memo& MemoLog;                     // the run log: the steps' own lines
    vcl::Memo& MemoLogExecucao;             // the run log: one line per failure
    vcl::Dialogs& Dialogos;
};

// What a run has said once and must not say again (a Sqls folder that cannot be written), and the
// trace files it writes, each opened once for the run.
struct Execucao {
    bool tracoAvisado = false;
    std::map<std::filesystem::path, std::unique_ptr<arquivo::Regravavel>> tracos;
    // The last batch a copy built and did not run, per trace: written when its copy ends, unless a
    // batch saved there since took its place (a rerun rewrites no file per row it leaves alone).
    std::map<std::filesystem::path, std::string> guardados;
    // What the copies of the run of steps under way learnt of the destination.
    Lembrancas lembrancas;
};

struct ContextoCopia : Bancos, Tela {
    const AjustesCopia ajustes;
    // The connection probe: true for the contingency database, false for the official one.
    std::function<void(bool BdContigencia)> MudaRegistro;
    // Lets the window breathe between rows.
    std::function<void()> ProcessMessages;
    // The settings file, for what a copy keeps there ([Inicial] DataExecucaoCmp); none: not kept.
    ini::IniFile* ConfigIni = nullptr;
    // Shared by every context of one run.
    std::shared_ptr<Execucao> execucao = std::make_shared<Execucao>();

    void probe(bool contingencia) const {
        if (MudaRegistro) MudaRegistro(contingencia);
    }
    void pump() const {
        if (ProcessMessages) ProcessMessages();
    }
    // The same components and run with other settings (a step that narrows them).
    ContextoCopia com(AjustesCopia outros) const {
        return {*this, *this, std::move(outros), MudaRegistro, ProcessMessages, ConfigIni, execucao};
    }
};

// What the run of steps may take for true of the destination now, and what it learns there, by kind
// (the rules: Lembrancas).
template <class Chave>
bool Lembrado(ContextoCopia& ctx, std::set<Chave> Sabido::*tipo, const Chave& chave) {
    return ctx.execucao->lembrancas.procura(ctx.DatabaseContingencia,
                                            [&](const Sabido& s) { return (s.*tipo).contains(chave); });
}
template <class Chave>
void Lembra(ContextoCopia& ctx, std::set<Chave> Sabido::*tipo, Chave chave) {
    if (Sabido* s = ctx.execucao->lembrancas.guarda(ctx.DatabaseContingencia)) (s->*tipo).insert(std::move(chave));
}
template <class Chave, class Valor>
std::optional<Valor> Lembrado(ContextoCopia& ctx, std::map<Chave, Valor> Sabido::*tipo, const Chave& chave) {
    return ctx.execucao->lembrancas.procura(ctx.DatabaseContingencia, [&](const Sabido& s) -> std::optional<Valor> {
        const auto it = (s.*tipo).find(chave);
        if (it == (s.*tipo).end()) return std::nullopt;
        return it->second;
    });
}
template <class Chave, class Valor>
void Lembra(ContextoCopia& ctx, std::map<Chave, Valor> Sabido::*tipo, Chave chave, Valor valor) {
    if (Sabido* s = ctx.execucao->lembrancas.guarda(ctx.DatabaseContingencia))
        (s->*tipo).insert_or_assign(std::move(chave), std::move(valor));
}
template <class Chave, class Valor>
void Esquece(ContextoCopia& ctx, std::map<Chave, Valor> Sabido::*tipo, const Chave& chave) {
    ctx.execucao->lembrancas.esquece(tipo, chave);
}
inline bool Lembrado(ContextoCopia& ctx, bool Sabido::*tipo) {
    return ctx.execucao->lembrancas.procura(ctx.DatabaseContingencia, [&](const Sabido& s) { return s.*tipo; });
}
inline void Lembra(ContextoCopia& ctx, bool Sabido::*tipo) {
    if (Sabido* s = ctx.execucao->lembrancas.guarda(ctx.DatabaseContingencia)) s->*tipo = true;
}

// The components of copies of their own over two open databases: what the window would give,
// without the window. Boxes go to `dialogos`; none: each is answered with its default button and
// its text goes to the run log.
class Componentes {
public:
    Componentes(db::Database& oficial, db::Database& contingencia, vcl::Dialogs* dialogos = nullptr);
    Componentes(const Componentes&) = delete;
    Componentes& operator=(const Componentes&) = delete;

    // A run's context with `ajustes`; `pump` lets a caller breathe between rows.
    ContextoCopia contexto(AjustesCopia ajustes, std::function<void()> pump = {});

    db::Query QueryPesquisa{"QueryPesquisa"}, QueryTrabalho{"QueryTrabalho"},
        QueryTrabalhoProduto{"QueryTrabalhoProduto"}, QueryCor{"QueryCor"}, QueryCliente{"QueryCliente"},
        QueryForProd{"QueryForProd"}, QueryPrecoOF{"QueryPrecoOF"};
    db::Query QueryContingencia{"QueryContingencia"}, QueryContingencia2{"QueryContingencia2"},
        QueryForProdCont{"QueryForProdCont"}, QueryPrecoFC{"QueryPrecoFC"};
    vcl::Label LabelInfoCad, LabelInfo, LabelInfoCadP, LabelInfoDocs, LabelInfoDocsPagar;
    vcl::ProgressBar ProgressBarRepCad, ProgressBarSec, ProgressBarUni, ProgressBarRepCadP, ProgressBarInfoDocs,
        ProgressBarInfoDocsPagar;
    vcl::Memo MemoLog, MemoLogExecucao;

private:
    // Each query on its database's name.
    void nomeia();

    db::Database& oficial_;
    db::Database& contingencia_;
    vcl::HeadlessDialogs padrao_;
    vcl::Dialogs& dialogos_;
};

}  // namespace talvex::copiador
