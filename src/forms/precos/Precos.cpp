/*
 * Copies the price tables of the running company, through CopiaPrecos. `executa` first picks the
 * table condition, then on the newer schema runs the values pass, then the items pass, and adds
 * their results into one. Both passes read their rows on QueryTrabalho through the selection
 * builders below and write LotesPreco batches. A missing row is inserted, and a present one is
 * updated only when AtualizarPrecos is set. Before each item the items pass makes sure its values
 * row and product exist, and for a colour other than "00" its grid row, copying each product at
 * most once per run.
 */
#include "forms/precos/Precos.h"

#include <optional>
#include <unordered_set>

#include "forms/cadastros/FiltroSigla.h"
#include "forms/cadastros/Produto.h"
#include "forms/copiador/Copiador.h"
#include "forms/precos/PrecosLotes.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace copiador;

namespace {

constexpr const char* kPasso = "Preços";

// The condition on CODIGO_TABELA and the table it names, when it is a parameter.
struct Tabelas {
    // Appended right after a WHERE clause, hence its leading AND.
    std::string condicao;
    // Set only when the condition uses :TABELA; parametros binds it only then.
    std::optional<std::string> tabela;
};

// "001,002" from LIST(...) as quoted literals, so a code compares as the text it is.
std::string ListaCitada(const std::string& lista) {
    std::string out, codigo;
    auto poe = [&] {
        const auto b = codigo.find_first_not_of(' ');
        if (b != std::string::npos) {
            // e - b + 1 is the trimmed length: for "  07 " b is 2 and e is 3, giving "07".
            const auto e = codigo.find_last_not_of(' ');
            (out += out.empty() ? "" : ",") += LiteralTexto(codigo.substr(b, e - b + 1));
        }
        codigo.clear();
    };
    // A comma flushes the code collected so far, and any other character, blanks included, is
    // collected. The last poe() flushes the final code, which has no comma after it. For "001,
    // ,002" the middle code is all blanks and is skipped, so two literals are joined.
    for (char ch : lista) ch == ',' ? poe() : void(codigo += ch);
    poe();
    return out;
}

class CopiaPrecos {
public:
    // A manual run reports on the manual label and bar, any other run on the registers tab's.
    CopiaPrecos(ContextoCopia& ctx, bool manual)
        : ctx_(ctx),
          a_(ctx.ajustes),
          manual_(manual),
          label_(manual ? ctx.LabelInfoCadP : ctx.LabelInfoCad),
          bar_(manual ? ctx.ProgressBarRepCadP : ctx.ProgressBarRepCad),
          lotes_(a_) {}

    ResultadoCopia executa() {
        ResultadoCopia r;
        {
            // Scoped so this Copiador ends before the passes start. A failed table-list read is
            // recorded in r but does not stop the copy.
            Copiador base(ctx_, {.passo = kPasso});
            tabelas_ = escolheTabelas(base, r);
        }
        bool contaItens = true;
        if (a_.TabelaPrecoNova) {
            const ResultadoCopia v = passeValores();
            // The values pass ends at its first failure; the items pass runs all the same, uncounted.
            contaItens = v.ok();
            r += v;
        }
        // valoresOk is r.ok(), so a failed table-list read also turns the final legend into the
        // failure one.
        r += passeItens(contaItens, r.ok());
        return r;
    }

private:
    // Three cases. A manual run uses the manual table as a parameter. AtualizaTodasAsTabelas "N"
    // uses the configured TabelaPreco as a parameter. Any other value uses an IN list of every
    // active, unexpired table of the source company, inlined as literals, so no :TABELA is bound.
    Tabelas escolheTabelas(Copiador& base, ResultadoCopia& r) {
        if (manual_) return {"AND CODIGO_TABELA = :TABELA", a_.Tabela};
        if (a_.AtualizaTodasAsTabelas == "N") return {"AND CODIGO_TABELA = :TABELA", a_.TabelaPreco};
        std::string lista;
        try {
            db::Query& q = ctx_.QueryTrabalho;
            q.Reset();
            q.SQL().Add("SELECT LIST(CODIGO) FROM dba.TBESTTABELAPRECO");
            q.SQL().Add("WHERE EMPRESA = :EMPRESA AND STATUS = 'A' AND ");
            q.SQL().Add("DATA_VALIDADE >= TODAY(*) ");
            q.ParamByName("EMPRESA").setAsString(a_.SisCodEmpresa);
            Parametros(q.SQL());
            ctx_.probe(false);
            q.Open();
            if (!q.Eof() && !q.Fields(0).IsNull()) lista = ListaCitada(q.Fields(0).AsString());
            q.Close();
        } catch (...) {
            // The copy goes on with the configured table, but the log says why.
            base.falha(r, "lista de tabelas");
        }
        // An empty list falls back to the configured table alone, as a single quoted literal
        // inside the IN. The list is empty when no row comes back, when LIST gives NULL, or when
        // the read failed.
        return {"AND CODIGO_TABELA IN (" + (lista.empty() ? LiteralTexto(a_.TabelaPreco) : lista) + ")", std::nullopt};
    }

    // Binds exactly what the selections add: EMPRESA always, TABELA only with the parameter
    // condition, and DATA only when DataVerPreco is set, matching the :DATA lines added under the
    // same test.
    void parametros(db::Query& q) {
        q.ParamByName("EMPRESA").setAsString(a_.SisCodEmpresa);
        if (tabelas_.tabela) q.ParamByName("TABELA").setAsString(*tabelas_.tabela);
        if (a_.DataVerPreco) q.ParamByName("DATA").setValue(DataDe(*a_.DataVerPreco));
        Parametros(q.SQL());
    }

    // A values row is selected only when some item of the source company, in the chosen tables,
    // points at it. The table condition and AdicionaSiglaPrecoRep's text go inside that EXISTS,
    // before its closing parenthesis.
    void selecaoValores(db::Query& q, const char* select) {
        q.SQL().Add(std::string(select) + "FROM dba.TBESTITENSTABELAPRECOVALORES ");
        q.SQL().Add("WHERE 1=1 ");
        if (a_.DataVerPreco) q.SQL().Add(" and Data_Ult_Atualizacao >= :DATA ");
        q.SQL().Add(" AND EXISTS (SELECT NULL FROM dba.TBESTITENSTABELAPRECO WHERE TBESTITENSTABELAPRECO.EMPRESA = "
                    ":EMPRESA AND  TBESTITENSTABELAPRECO.ID_TABPRECOVALORES =  "
                    "TBESTITENSTABELAPRECOVALORES.ID_TABPRECOVALORES ");
        q.SQL().Add(tabelas_.condicao);
        transfer::AdicionaSiglaPrecoRep(q, a_);
        q.SQL().Add(") ");
        parametros(q);
    }

    void selecaoItens(db::Query& q, const char* select) {
        q.SQL().Add(std::string(select) + "FROM dba.TBESTITENSTABELAPRECO ");
        q.SQL().Add("WHERE EMPRESA = :EMPRESA ");
        q.SQL().Add(tabelas_.condicao);
        if (a_.DataVerPreco) {
            // The older schema has no values table: its items carry their own date.
            q.SQL().Add(a_.TabelaPrecoNova
                            ? " and Exists (Select null from dba.TBESTITENSTABELAPRECOVALORES where "
                              "TBESTITENSTABELAPRECOVALORES.ID_TABPRECOVALORES = "
                              "TBESTITENSTABELAPRECO.ID_TABPRECOVALORES and  Data_Ult_Atualizacao >= :DATA) "
                            : " and DATA_ULT_ATUALIZACAO >= :DATA ");
        }
        transfer::AdicionaSiglaPrecoRep(q, a_);
        parametros(q);
    }

    // One pass: the rows of the selection on QueryTrabalho, with the triggers off around all of it
    // when asked and on again on every way out. The first pass shows "Preços"; the items pass
    // ends on the registers tab.
    Descricao descricao(const std::string& tabela, bool primeiro) {
        // Only the pass that runs first gets the "Preços" caption: the values pass on the newer
        // schema, otherwise the items pass (see the second argument in passeItens).
        Descricao d{.passo = kPasso,
                    .registro = tabela,
                    .paraNaFalha = true,
                    .progresso = {.rotulo = &label_,
                                  .barra = &bar_,
                                  .legenda = primeiro ? "Preços" : "",
                                  .legendaDaLinha = Contador("Preço: ")},
                    .gatilho = Gatilho::EmVolta};
        return d;
    }

    bool existeValores(Copiador& base, const db::Value& id) {
        // Throughout, probe(true) comes before each destination check or write and probe(false)
        // before each source read.
        ctx_.probe(true);
        return base.existe("TBESTITENSTABELAPRECOVALORES", {{"ID_TABPRECOVALORES", id}});
    }

    // Builds one batch from the current row of `o` with the given LotesPreco member (insert or
    // update, values or item) and writes it. The member pointer lets both passes and
    // garanteValores share this step.
    void grava(Copiador& base, void (LotesPreco::*lote)(Lote&, db::Query&) const, db::Query& o) {
        Lote l = base.lote();
        (lotes_.*lote)(l, o);
        ctx_.probe(true);
        base.grava(std::move(l), "");
    }

    ResultadoCopia passeValores() {
        Copiador base(ctx_, descricao("TBESTITENSTABELAPRECOVALORES", true));
        db::Query& o = ctx_.QueryTrabalho;
        return base.copia(
            {.query = &o,
             .contagem =
                 [&](db::Query& q) {
                     selecaoValores(q, "SELECT count(*) ");
                     ctx_.probe(false);
                 },
             .linhas =
                 [&](db::Query& q) {
                     selecaoValores(q, "SELECT * ");
                     ctx_.probe(false);
                 }},
            [&] {
                // A missing values row is inserted and counts as Copiado. A present one is
                // Ignorado unless AtualizarPrecos is set, in which case it is overwritten.
                if (!existeValores(base, o.FieldByName("ID_TABPRECOVALORES").value())) {
                    grava(base, &LotesPreco::insercaoValores, o);
                    return Desfecho::Copiado;
                }
                if (!a_.AtualizarPrecos) return Desfecho::Ignorado;
                grava(base, &LotesPreco::atualizacaoValores, o);
                return Desfecho::Copiado;
            },
            [&] { return NomeRegistro("TBESTITENSTABELAPRECOVALORES",
                                      {{"ID_TABPRECOVALORES", o.FieldByName("ID_TABPRECOVALORES").value()}}); });
    }

    ResultadoCopia passeItens(bool conta, bool valoresOk) {
        Descricao d = descricao("TBESTITENSTABELAPRECO", !a_.TabelaPrecoNova);
        // At the end, whatever happened, the registers tab's bar and label: after a failing values
        // pass they say so too.
        d.progresso.fim = valoresOk ? kLegendaSucesso : kLegendaFalhas;
        d.progresso.rotuloDoFim = &ctx_.LabelInfoCad;
        d.progresso.barraDoFim = &ctx_.ProgressBarRepCad;
        Copiador base(ctx_, d);
        db::Query& o = ctx_.QueryTrabalho;
        Selecao s{.query = &o, .linhas = [&](db::Query& q) {
                      selecaoItens(q, "SELECT * ");
                      ctx_.probe(false);
                  }};
        // After a failing values pass conta is false, so the items pass runs without its count
        // query.
        if (conta)
            s.contagem = [&](db::Query& q) {
                selecaoItens(q, "SELECT count(*) ");
                ctx_.probe(false);
            };
        return base.copia(s, [&] { return item(base, o); }, [&] { return NomeRegistro("TBESTITENSTABELAPRECO", chaveItem(o)); });
    }

    // Destination company plus the source row's table, product, colour and size. Used for the
    // existence checks, the record name and by the update batch's WHERE.
    Chave chaveItem(db::Query& o) const {
        return {{"EMPRESA", db::Value(a_.SisCodEmpresaDestino)},
                {"CODIGO_TABELA", o.FieldByName("CODIGO_TABELA").value()},
                {"PRODUTO", o.FieldByName("PRODUTO").value()},
                {"COR", o.FieldByName("COR").value()},
                {"TAMANHO", o.FieldByName("TAMANHO").value()}};
    }

    // The values row an item points at, from the official database when the destination lacks it.
    void garanteValores(Copiador& base, db::Query& item) {
        // Nothing is written when the id is NULL or the destination already has the row. Otherwise
        // the row is read on QueryPesquisa, so QueryTrabalho keeps its current item row. When the
        // source lacks the row, nothing is written and the item is still inserted after this.
        const db::Value id = item.FieldByName("ID_TABPRECOVALORES").value();
        if (id.isNull() || existeValores(base, id)) return;
        db::Query& q = ctx_.QueryPesquisa;
        q.Reset();
        q.SQL().Add("SELECT * FROM dba.TBESTITENSTABELAPRECOVALORES ");
        q.SQL().Add("WHERE  ID_TABPRECOVALORES = :ID_TABPRECOVALORES ");
        q.ParamByName("ID_TABPRECOVALORES").setValue(id);
        Parametros(q.SQL());
        ctx_.probe(false);
        q.Open();
        if (!q.Eof()) grava(base, &LotesPreco::insercaoValores, q);
        q.Close();
    }

    // The grid row (and its colour) of a present coloured item. A failure is logged and counted; the
    // item's update still follows.
    void garanteGrade(Copiador& base, db::Query& item) {
        // The grid key has no CODIGO_TABELA: one grid row per product, colour and size across all
        // tables.
        const Chave chave{{"EMPRESA", db::Value(a_.SisCodEmpresaDestino)},
                          {"PRODUTO", item.FieldByName("PRODUTO").value()},
                          {"COR", item.FieldByName("COR").value()},
                          {"TAMANHO", item.FieldByName("TAMANHO").value()}};
        try {
            ctx_.probe(true);
            if (base.existe("TBESTGRADE", chave)) return;
            db::Query& cor = ctx_.QueryCor;
            cor.Reset();
            cor.SQL().Add("SELECT * FROM dba.TBESTCOR");
            cor.SQL().Add("WHERE CODIGO = :COR");
            cor.ParamByName("COR").setValue(item.FieldByName("COR").value());
            Parametros(cor.SQL());
            ctx_.probe(false);
            cor.Open();
            // A colour missing in the source gives an empty description. The batch uses it only if
            // it has to create the colour in the destination.
            const std::string descricao = cor.Eof() ? std::string() : cor.FieldByName("Descricao").AsString();
            cor.Close();
            Lote l = base.lote();
            lotes_.grade(l);
            l.preenche([&](db::SqlText& t) {
                t.ParamByName("EMPRESA").setAsString(a_.SisCodEmpresaDestino);
                t.ParamByName("PRODUTO").setValue(item.FieldByName("PRODUTO").value());
                t.ParamByName("COR").setValue(item.FieldByName("COR").value());
                t.ParamByName("TAMANHO").setValue(item.FieldByName("TAMANHO").value());
                t.ParamByName("USUARIO").setAsString("ZUL");
                t.ParamByName("DESCRICAO").setAsString(descricao);
            });
            ctx_.probe(true);
            base.grava(l, "RepInfoGrade.txt");
        } catch (const db::TransactionLost&) {
            throw;
        } catch (...) {
            base.falha(NomeRegistro("TBESTGRADE", chave));
        }
    }

    // Order matters: the values row comes before the item that points at it, and the product
    // before its item. A present item instead gets its grid row ensured and an optional update.
    Desfecho item(Copiador& base, db::Query& o) {
        if (a_.TabelaPrecoNova) garanteValores(base, o);
        const Chave chave = chaveItem(o);
        ctx_.probe(true);
        if (!base.existe("TBESTITENSTABELAPRECO", chave)) {
            // A product's other items of this run find it copied already: once per run is enough.
            const std::string codigo = o.FieldByName("PRODUTO").AsString();
            if (!produtosCopiados_.contains(codigo)) {
                const ResultadoCopia produto = transfer::VerificaProduto(ctx_, a_.SisCodEmpresa, codigo, false, false);
                // The product copy logged its own failure; the item is not written without its product.
                if (!produto.ok()) throw FalhaRegistrada(produto.primeiroErro);
                produtosCopiados_.insert(codigo);
            }
            ctx_.probe(true);
            // The product copy may have brought the item along.
            if (base.existe("TBESTITENSTABELAPRECO", chave)) return Desfecho::Ignorado;
            grava(base, &LotesPreco::insercaoItem, o);
            return Desfecho::Copiado;
        }
        // Items with colour "00" get no grid check.
        if (o.FieldByName("COR").AsString() != "00") garanteGrade(base, o);
        if (!a_.AtualizarPrecos) return Desfecho::Ignorado;
        grava(base, &LotesPreco::atualizacaoItem, o);
        return Desfecho::Copiado;
    }

    ContextoCopia& ctx_;
    const AjustesCopia& a_;
    bool manual_;
    vcl::Label& label_;
    vcl::ProgressBar& bar_;
    LotesPreco lotes_;
    Tabelas tabelas_;
    // Holds product codes whose VerificaProduto succeeded in this run. A failed product is not
    // added, so the product's next item tries it again.
    std::unordered_set<std::string> produtosCopiados_;
};

}  // namespace

// A fresh CopiaPrecos per call, so the chosen tables and produtosCopiados_ never carry over
// between runs.
ResultadoCopia ReplicaPrecos(ContextoCopia& ctx, bool Manual) { return CopiaPrecos(ctx, Manual).executa(); }

}  // namespace talvex::replication
