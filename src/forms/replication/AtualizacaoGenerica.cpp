// The column update of one register table: the listed columns overwritten by key, all or nothing.
#include "forms/replication/CadastrosGerais.h"
#include "forms/transfer/Catalogo.h"
#include "forms/transfer/Copiador.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace transfer;

namespace {

// The table's updates in one contingency transaction, undone unless committed.
class Transacao {
public:
    explicit Transacao(db::Database& d) : d_(d) { d_.StartTransaction(); }
    ~Transacao() {
        if (!aberta_) return;
        try {
            d_.Rollback();
        } catch (...) {
        }
    }
    void confirma() {
        aberta_ = false;
        d_.Commit();
    }

private:
    db::Database& d_;
    bool aberta_ = true;
};

std::vector<std::string> linhasDoUpdate(const std::string& tabela, const std::vector<std::string>& colunas,
                                        const std::vector<std::string>& chaves) {
    std::vector<std::string> l{"update DBA." + tabela + " set "};
    for (std::size_t i = 0; i < colunas.size(); ++i) l.push_back((i == 0 ? "" : ",") + colunas[i] + "= :" + colunas[i]);
    l.push_back("where 1=1");
    for (const auto& k : chaves) l.push_back("and " + k + " = :" + k);
    return l;
}

// The count (the bar's maximum) and the source rows: "1", the keys, then the listed columns. The
// running company is bound, not inlined.
void abreOrigem(Copiador& base, db::Query& origem, const std::string& tabela, const std::vector<std::string>& chaves,
                const std::vector<std::string>& colunas, const std::string& condicao) {
    auto filtro = [&] {
        origem.SQL().Add("from DBA." + tabela);
        origem.SQL().Add("where 1=1");
        if (!condicao.empty()) origem.SQL().Add(condicao);
        if (TemEmpresa(chaves)) {
            origem.SQL().Add(" AND EMPRESA = :EMPRESA ");
            origem.ParamByName("EMPRESA").setAsString(base.ajustes().SisCodEmpresa);
        }
    };
    origem.Reset();
    origem.SQL().Add("select count(*) as TOTAL_REGISTROS");
    filtro();
    origem.Open();
    base.total(origem.FieldByName("TOTAL_REGISTROS").AsInteger());
    origem.Reset();
    origem.SQL().Add("select 1");
    for (const auto& k : chaves) origem.SQL().Add("," + k);
    for (const auto& c : colunas) origem.SQL().Add("," + c);
    filtro();
    origem.Open();
}

}  // namespace

ResultadoCopia AtualizaCadastro(ContextoCopia& ctx, const std::string& NomeTabela,
                                const std::vector<std::string>& CamposAtualizaveis, const std::string& Condicao,
                                vcl::ProgressBar* ProgressBar, const std::string& passo) {
    if (!ctx.CheckBoxAtualizaCadGerais.checked()) return {};
    Copiador base(ctx, {.passo = passo, .paraNaFalha = true, .barra = ProgressBar});
    return base.executa(NomeTabela, [&](ResultadoCopia& r) {
        const AjustesCopia& a = base.ajustes();
        db::Query origem;
        origem.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
        const std::vector<std::string> chaves = ChavesDoCatalogo(
            origem, NomeTabela,
            db::SameName(NomeTabela, "TBGERSENHA") ? " AND SYSCOLUMN.COLUMN_NAME = 'NOME' " : "AND PKEY = 'Y' ");
        if (chaves.empty()) {
            // Without a key the update would overwrite every contingency row.
            Loga(ctx.MemoLogExecucao, "Tabela " + NomeTabela + " sem chave primária: atualização ignorada");
            return;
        }
        Transacao transacao(ctx.DatabaseContingencia);
        abreOrigem(base, origem, NomeTabela, chaves, CamposAtualizaveis, Condicao);

        db::SqlText texto;
        texto.setLines(linhasDoUpdate(NomeTabela, CamposAtualizaveis, chaves));
        db::Query& upd = ctx.QueryContingencia2;
        // The source row holds "1", the keys, then the columns: each fills the parameter of its name.
        const std::size_t nk = chaves.size();
        auto preenche = [&](const std::string& nome, std::size_t campo) {
            if (db::Param* p = upd.SQL().FindParam(nome))
                nome == "EMPRESA" ? p->setAsString(a.SisCodEmpresaDestino) : p->setValue(origem.Fields(campo).value());
        };
        base.paraCada(
            r, origem,
            [&] {
                upd.Close();
                upd.SQL() = texto;
                for (std::size_t i = 0; i < CamposAtualizaveis.size(); ++i) preenche(CamposAtualizaveis[i], 1 + nk + i);
                for (std::size_t i = 0; i < nk; ++i) preenche(chaves[i], 1 + i);
                Parametros(upd.SQL());
                upd.ExecSQL();
                return Desfecho::Copiado;
            },
            [&] {
                return NomeRegistro(NomeTabela, ChaveDaLinha(origem, chaves, a.SisCodEmpresaDestino)) +
                       ", atualização da tabela desfeita";
            });
        origem.Close();
        if (!r.ok()) {
            r.copiados = 0;  // the rollback undoes them
            return;
        }
        transacao.confirma();
    });
}

ResultadoCopia AtualizaCadastros(ContextoCopia& ctx, const std::string& NomeTabela,
                                 const std::vector<std::string>& CamposAtualizaveis, const std::string& Condicao,
                                 vcl::ProgressBar* ProgressBar) {
    return AtualizaCadastro(ctx, NomeTabela, CamposAtualizaveis, Condicao, ProgressBar, NomeTabela);
}

}  // namespace talvex::replication
