#include "forms/replication/Precos.h"

#include <optional>

#include "forms/replication/PrecosLotes.h"
#include "forms/replication/ReplicaCadastrosGerais.h"
#include "forms/transfer/Copiador.h"
#include "forms/transfer/Produto.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace transfer;

namespace {

constexpr const char* kPasso = "Preços";

// The condition on CODIGO_TABELA and the table it names, when it is a parameter.
struct Tabelas {
    std::string condicao;
    std::optional<std::string> tabela;
};

// "001,002" from LIST(...) as quoted literals, so a code compares as the text it is.
std::string ListaCitada(const std::string& lista) {
    std::string out, codigo;
    auto poe = [&] {
        const auto b = codigo.find_first_not_of(' ');
        if (b != std::string::npos) {
            const auto e = codigo.find_last_not_of(' ');
            (out += out.empty() ? "" : ",") += LiteralTexto(codigo.substr(b, e - b + 1));
        }
        codigo.clear();
    };
    for (char ch : lista) ch == ',' ? poe() : void(codigo += ch);
    poe();
    return out;
}

class CopiaPrecos {
public:
    CopiaPrecos(ContextoPrecos& c, bool manual)
        : c_(c),
          alt_(c.alterados),
          ctx_(c.alterados.produto.copia),
          a_(ctx_.ajustes),
          p_(c.ajustes),
          manual_(manual),
          label_(manual ? c.LabelInfoCadP : alt_.LabelInfoCad),
          bar_(manual ? c.ProgressBarRepCadP : alt_.ProgressBarRepCad),
          lotes_(a_, p_),
          base_(ctx_, {.passo = kPasso, .paraNaFalha = true}) {}

    ResultadoCopia executa() {
        label_.setCaption("Preços");
        bar_.setPosition(0);
        ResultadoCopia r;
        tabelas_ = escolheTabelas(r);
        data_ = c_.cxDateEditDataVerPreco.date();
        bool contaItens = true;
        if (p_.TabelaPrecoNova) {
            const ResultadoCopia v = passeValores();
            // The values pass ends at its first failure; the items pass runs all the same.
            if (!v.ok()) {
                alt_.ProgressBarRepCad.setMax(0);
                contaItens = false;
            }
            r += v;
        }
        r += passeItens(contaItens);
        alt_.ProgressBarRepCad.setMax(0);
        alt_.ProgressBarRepCad.setPosition(0);
        alt_.LabelInfoCad.setCaption(r.ok() ? kLegendaSucesso : kLegendaFalhas);
        return r;
    }

private:
    Tabelas escolheTabelas(ResultadoCopia& r) {
        if (manual_) return {"AND CODIGO_TABELA = :TABELA", c_.Edittab.text()};
        if (p_.AtualizaTodasAsTabelas == "N") return {"AND CODIGO_TABELA = :TABELA", p_.TabelaPreco};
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
            base_.falha(r, "lista de tabelas");
        }
        return {"AND CODIGO_TABELA IN (" + (lista.empty() ? LiteralTexto(p_.TabelaPreco) : lista) + ")", std::nullopt};
    }

    void parametros(db::Query& q) {
        q.ParamByName("EMPRESA").setAsString(a_.SisCodEmpresa);
        if (tabelas_.tabela) q.ParamByName("TABELA").setAsString(*tabelas_.tabela);
        if (data_) q.ParamByName("DATA").setValue(Dia(*data_));
        Parametros(q.SQL());
    }

    void selecaoValores(db::Query& q, const char* select) {
        q.Reset();
        q.SQL().Add(std::string(select) + "FROM dba.TBESTITENSTABELAPRECOVALORES ");
        q.SQL().Add("WHERE 1=1 ");
        if (data_) q.SQL().Add(" and Data_Ult_Atualizacao >= :DATA ");
        q.SQL().Add(" AND EXISTS (SELECT NULL FROM dba.TBESTITENSTABELAPRECO WHERE TBESTITENSTABELAPRECO.EMPRESA = "
                    ":EMPRESA AND  TBESTITENSTABELAPRECO.ID_TABPRECOVALORES =  "
                    "TBESTITENSTABELAPRECOVALORES.ID_TABPRECOVALORES ");
        q.SQL().Add(tabelas_.condicao);
        AdicionaSiglaPrecoRep(q, alt_.sigla);
        q.SQL().Add(") ");
        parametros(q);
    }

    void selecaoItens(db::Query& q, const char* select) {
        q.Reset();
        q.SQL().Add(std::string(select) + "FROM dba.TBESTITENSTABELAPRECO ");
        q.SQL().Add("WHERE EMPRESA = :EMPRESA ");
        q.SQL().Add(tabelas_.condicao);
        if (data_) {
            // The older schema has no values table: its items carry their own date.
            q.SQL().Add(p_.TabelaPrecoNova
                            ? " and Exists (Select null from dba.TBESTITENSTABELAPRECOVALORES where "
                              "TBESTITENSTABELAPRECOVALORES.ID_TABPRECOVALORES = "
                              "TBESTITENSTABELAPRECO.ID_TABPRECOVALORES and  Data_Ult_Atualizacao >= :DATA) "
                            : " and DATA_ULT_ATUALIZACAO >= :DATA ");
        }
        AdicionaSiglaPrecoRep(q, alt_.sigla);
        parametros(q);
    }

    void conta(const std::function<void(db::Query&)>& selecao) {
        try {
            db::Query& q = ctx_.QueryTrabalho;
            selecao(q);
            ctx_.probe(false);
            q.Open();
            bar_.setMax(static_cast<int>(q.Fields(0).AsInteger()));
            q.Close();
        } catch (...) {
            // Only the bar needs it; the selection itself reports what is wrong.
            alt_.ProgressBarRepCad.setMax(0);
        }
        bar_.setPosition(0);
    }

    void progresso() {
        bar_.stepBy(1);
        label_.setCaption("Preço: " + std::to_string(bar_.position()) + " de " + std::to_string(bar_.max()));
    }

    void executaLote(std::vector<std::string> linhas) {
        db::Query& q = ctx_.QueryContingencia;
        PoeLiteral(q, std::move(linhas));
        ctx_.probe(true);
        ExecutaAtomico(q, ctx_.DatabaseContingencia, a_.DesabilitarTrigger, a_.SisUsuarioBD);
    }

    bool existeValores(const db::Value& id) {
        ctx_.probe(true);
        return ExisteRegistro(ctx_.QueryContingencia, "TBESTITENSTABELAPRECOVALORES", {{"ID_TABPRECOVALORES", id}});
    }

    // One pass: the selection opened on QueryTrabalho, then every row, with the triggers off around
    // all of it when asked and on again on every way out.
    ResultadoCopia passe(const std::string& tabela, const std::function<void(db::Query&)>& selecao,
                         const std::function<Desfecho(db::Query&, ResultadoCopia&)>& linha,
                         const std::function<Chave(db::Query&)>& chave) {
        return base_.executa(tabela, [&](ResultadoCopia& res) {
            db::Query& o = ctx_.QueryTrabalho;
            selecao(o);
            ctx_.probe(false);
            o.Open();
            if (o.Eof()) return;
            TriggersDesligados triggers = base_.triggersDesligados();
            base_.paraCada(
                res, o,
                [&] {
                    progresso();
                    return linha(o, res);
                },
                [&] { return NomeRegistro(tabela, chave(o)); });
            try {
                triggers.liga();
            } catch (...) {
                base_.falha(res, "FIRE_TRIGGERS");
            }
        });
    }

    ResultadoCopia passeValores() {
        conta([&](db::Query& q) { selecaoValores(q, "SELECT count(*) "); });
        return passe(
            "TBESTITENSTABELAPRECOVALORES", [&](db::Query& q) { selecaoValores(q, "SELECT * "); },
            [&](db::Query& o, ResultadoCopia&) {
                if (!existeValores(o.FieldByName("ID_TABPRECOVALORES").value())) {
                    executaLote(lotes_.insercaoValores(o));
                    return Desfecho::Copiado;
                }
                if (!c_.CheckBoxAtualizarPrecos.checked()) return Desfecho::Ignorado;
                executaLote(lotes_.atualizacaoValores(o));
                return Desfecho::Copiado;
            },
            [](db::Query& o) -> Chave {
                return {{"ID_TABPRECOVALORES", o.FieldByName("ID_TABPRECOVALORES").value()}};
            });
    }

    ResultadoCopia passeItens(bool contaItens) {
        if (contaItens) conta([&](db::Query& q) { selecaoItens(q, "SELECT count(*) "); });
        return passe(
            "TBESTITENSTABELAPRECO", [&](db::Query& q) { selecaoItens(q, "SELECT * "); },
            [&](db::Query& o, ResultadoCopia& res) { return item(o, res); },
            [&](db::Query& o) { return chaveItem(o); });
    }

    Chave chaveItem(db::Query& o) const {
        return {{"EMPRESA", db::Value(a_.SisCodEmpresaDestino)},
                {"CODIGO_TABELA", o.FieldByName("CODIGO_TABELA").value()},
                {"PRODUTO", o.FieldByName("PRODUTO").value()},
                {"COR", o.FieldByName("COR").value()},
                {"TAMANHO", o.FieldByName("TAMANHO").value()}};
    }

    // The values row an item points at, from the official database when the destination lacks it.
    void garanteValores(db::Query& item) {
        const db::Value id = item.FieldByName("ID_TABPRECOVALORES").value();
        if (id.isNull() || existeValores(id)) return;
        db::Query& q = ctx_.QueryPesquisa;
        q.Reset();
        q.SQL().Add("SELECT * FROM dba.TBESTITENSTABELAPRECOVALORES ");
        q.SQL().Add("WHERE  ID_TABPRECOVALORES = :ID_TABPRECOVALORES ");
        q.ParamByName("ID_TABPRECOVALORES").setValue(id);
        Parametros(q.SQL());
        ctx_.probe(false);
        q.Open();
        if (!q.Eof()) executaLote(lotes_.insercaoValores(q));
        q.Close();
    }

    // The grid row (and its colour) of a present coloured item. A failure is logged and counted; the
    // item's update still follows.
    void garanteGrade(db::Query& item, ResultadoCopia& res) {
        const Chave chave{{"EMPRESA", db::Value(a_.SisCodEmpresaDestino)},
                          {"PRODUTO", item.FieldByName("PRODUTO").value()},
                          {"COR", item.FieldByName("COR").value()},
                          {"TAMANHO", item.FieldByName("TAMANHO").value()}};
        try {
            ctx_.probe(true);
            if (ExisteRegistro(ctx_.QueryContingencia, "TBESTGRADE", chave)) return;
            db::Query& cor = c_.QueryCor;
            cor.Reset();
            cor.SQL().Add("SELECT * FROM dba.TBESTCOR");
            cor.SQL().Add("WHERE CODIGO = :COR");
            cor.ParamByName("COR").setValue(item.FieldByName("COR").value());
            Parametros(cor.SQL());
            ctx_.probe(false);
            cor.Open();
            const std::string descricao = cor.Eof() ? std::string() : cor.FieldByName("Descricao").AsString();
            cor.Close();
            db::Query& q = ctx_.QueryContingencia;
            q.Reset();
            for (std::string& linha : lotes_.grade()) q.SQL().Add(std::move(linha));
            q.ParamByName("EMPRESA").setAsString(a_.SisCodEmpresaDestino);
            q.ParamByName("PRODUTO").setValue(item.FieldByName("PRODUTO").value());
            q.ParamByName("COR").setValue(item.FieldByName("COR").value());
            q.ParamByName("TAMANHO").setValue(item.FieldByName("TAMANHO").value());
            q.ParamByName("USUARIO").setAsString("ZUL");
            q.ParamByName("DESCRICAO").setAsString(descricao);
            Parametros(q.SQL());
            SalvaTraco(q.SQL(), base_.traco("RepInfoGrade.txt"));
            ctx_.probe(true);
            ExecutaAtomico(q, ctx_.DatabaseContingencia, a_.DesabilitarTrigger, a_.SisUsuarioBD);
        } catch (const db::TransactionLost&) {
            throw;
        } catch (...) {
            base_.falha(res, NomeRegistro("TBESTGRADE", chave));
        }
    }

    Desfecho item(db::Query& o, ResultadoCopia& res) {
        if (p_.TabelaPrecoNova) garanteValores(o);
        const Chave chave = chaveItem(o);
        ctx_.probe(true);
        if (!ExisteRegistro(ctx_.QueryContingencia, "TBESTITENSTABELAPRECO", chave)) {
            const ResultadoCopia produto =
                VerificaProduto(alt_.produto, p_.SisEmpresa, o.FieldByName("PRODUTO").AsString(), false, false);
            // The product copy logged its own failure; the item is not written without its product.
            if (!produto.ok()) throw FalhaRegistrada(produto.primeiroErro);
            ctx_.probe(true);
            // The product copy may have brought the item along.
            if (ExisteRegistro(ctx_.QueryContingencia, "TBESTITENSTABELAPRECO", chave)) return Desfecho::Ignorado;
            executaLote(lotes_.insercaoItem(o));
            return Desfecho::Copiado;
        }
        if (o.FieldByName("COR").AsString() != "00") garanteGrade(o, res);
        if (!c_.CheckBoxAtualizarPrecos.checked()) return Desfecho::Ignorado;
        executaLote(lotes_.atualizacaoItem(o));
        return Desfecho::Copiado;
    }

    ContextoPrecos& c_;
    ContextoAlterados& alt_;
    ContextoCopia& ctx_;
    const AjustesCopia& a_;
    const AjustesPrecos& p_;
    bool manual_;
    vcl::Label& label_;
    vcl::ProgressBar& bar_;
    LotesPreco lotes_;
    Copiador base_;
    Tabelas tabelas_;
    std::optional<std::chrono::year_month_day> data_;
};

}  // namespace

ResultadoCopia ReplicaPrecos(ContextoPrecos& c, bool Manual) { return CopiaPrecos(c, Manual).executa(); }

}  // namespace talvex::replication
