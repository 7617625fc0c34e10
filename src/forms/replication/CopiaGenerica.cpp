// The generic copy of one register table: insert-only, keyed by the catalogue.
#include "forms/replication/CadastrosGerais.h"
#include "forms/transfer/Catalogo.h"
#include "forms/transfer/ChavesDoDestino.h"
#include "forms/transfer/Copiador.h"
#include "forms/transfer/Preenchimento.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/FloatText.h"

namespace talvex::replication {

using namespace transfer;

namespace {

// The source filter shared by the count and the rows: the running company and the watermark.
struct Filtro {
    bool porEmpresa = false;
    std::string empresa;
    std::string codigoPrincipal;
    std::string marca;  // the destination's highest code; empty: none

    void aplica(db::Query& q) const {
        q.SQL().Add("WHERE 1=1");
        if (porEmpresa) q.SQL().Add("AND EMPRESA = :EMPRESA");
        if (!marca.empty()) q.SQL().Add(" AND " + codigoPrincipal + " > :Codigo ");
    }
    void preenche(db::Query& q) const {
        if (porEmpresa) q.ParamByName("EMPRESA").setAsString(empresa);
        if (!marca.empty()) q.ParamByName("Codigo").setAsInteger(rtl::StrToInt(marca));
        Parametros(q.SQL());
    }
};

std::string marcaDoDestino(ContextoCopia& ctx, const Copia& c, bool porEmpresa) {
    db::Query& q = ctx.QueryContingencia;
    q.Reset();
    q.SQL().Add("SELECT MAX(" + c.codigoPrincipal + ")" + " FROM DBA." + c.tabela);
    q.SQL().Add("WHERE 1=1");
    if (porEmpresa) {
        q.SQL().Add("AND EMPRESA = :EMPRESA ");
        q.ParamByName("EMPRESA").setAsString(ctx.ajustes.SisCodEmpresaDestino);
    }
    Parametros(q.SQL());
    q.Open();
    std::string marca = q.Fields(0).AsString();
    q.Close();
    return marca;
}

long long conta(db::Query& q, const Copia& c, const Filtro& f) {
    q.Reset();
    q.SQL().Add("SELECT ");
    q.SQL().Add(" Count(*) ");
    q.SQL().Add("FROM DBA." + c.tabela);
    f.aplica(q);
    f.preenche(q);
    q.Open();
    const long long n = q.Fields(0).AsInteger();
    q.Close();
    return n;
}

void abreOrigem(db::Query& q, const Copia& c, const Filtro& f, const std::string& ordem) {
    q.Reset();
    q.SQL().Add("SELECT ");
    q.SQL().Add(c.script.empty() ? " * " : c.script);
    q.SQL().Add("FROM DBA." + c.tabela);
    f.aplica(q);
    if (!c.filtro.empty()) q.SQL().Add(c.filtro);
    if (!ordem.empty()) q.SQL().Add(ordem);
    f.preenche(q);
    q.Open();
}

// One batch per row: the guard on the key, the insert of the source row's columns.
db::SqlText modelo(const Copia& c, db::Query& origem, const std::vector<std::string>& chaves,
                   const AjustesCopia& a) {
    std::string colunas, valores;
    for (std::size_t i = 0; i < origem.FieldCount(); ++i) {
        const std::string& nome = origem.Fields(i).FieldName();
        if (!c.ignoraCampo.empty() && db::SameName(nome, c.ignoraCampo)) continue;
        colunas += (colunas.empty() ? "" : ",") + nome;
        valores += (valores.empty() ? ":" : ",:") + nome;
    }
    std::vector<std::string> l{"BEGIN"};
    if (a.DesabilitarTrigger) l.push_back("  \t" + TriggerBlocoProprio(a.SisUsuarioBD, false));
    l.push_back("   IF NOT EXISTS (SELECT NULL FROM DBA." + c.tabela);
    l.push_back("      WHERE 1=1");
    for (const auto& k : chaves) l.push_back(" AND " + k + " = :" + k);
    if (chaves.empty() && !c.chaveSemCatalogo.empty())
        l.push_back(" AND " + c.chaveSemCatalogo + " = :" + c.chaveSemCatalogo + " ");
    l.insert(l.end(), {"   ) begin", "          INSERT INTO DBA." + c.tabela, "(" + colunas + ")", "VALUES",
                       "(" + valores + ")", "     END"});
    if (a.DesabilitarTrigger) l.push_back("  \t" + TriggerBlocoProprio(a.SisUsuarioBD, true));
    l.push_back("END");
    db::SqlText t;
    t.setLines(std::move(l));
    return t;
}

}  // namespace

ResultadoCopia CopiaCadastro(ContextoCopia& ctx, const Copia& c, const std::string& passo) {
    Copiador base(ctx, {.passo = passo, .barra = &ctx.ProgressBarSec});
    return base.executa(c.tabela, [&](ResultadoCopia& r) {
        const AjustesCopia& a = base.ajustes();
        std::vector<std::string> chaves;
        Filtro f{.porEmpresa = c.empresaForcada, .empresa = a.SisCodEmpresa, .codigoPrincipal = c.codigoPrincipal};
        if (!c.empresaForcada) {
            chaves = ChavesDoCatalogo(ctx.QueryPesquisa, c.tabela, "AND PKEY = 'Y' ");
            f.porEmpresa = TemEmpresa(chaves);
        }
        if (!c.codigoPrincipal.empty()) f.marca = marcaDoDestino(ctx, c, f.porEmpresa);
        const std::vector<std::string> guarda =
            chaves.empty() && !c.chaveSemCatalogo.empty() ? std::vector<std::string>{c.chaveSemCatalogo} : chaves;
        PresencaNoDestino presenca(ctx.QueryContingencia2, ctx.DatabaseContingencia.DatabaseName, c.tabela, guarda,
                                   a.SisCodEmpresaDestino);
        db::Query& origem = ctx.QueryTrabalho;
        base.total(conta(origem, c, f));
        abreOrigem(origem, c, f, presenca.ordem());

        const db::SqlText texto = modelo(c, origem, chaves, a);
        db::Query& lote = ctx.QueryContingencia;
        lote.Reset();
        lote.SQL() = texto;
        const PreenchimentoPorNome preenche(texto, origem, {&a.SisCodEmpresaDestino, RegraObservacao::NaoSeAplica});
        const std::filesystem::path traco = base.traco("RepCadastro" + c.tabela + ".txt");
        base.paraCada(
            r, origem,
            [&] {
                if (presenca.existe(origem)) return Desfecho::Ignorado;
                preenche.aplica(lote.SQL(), origem);
                ExecutaVinculado(lote, texto, a.DesabilitarTrigger, a.SisUsuarioBD, traco);
                return Desfecho::Copiado;
            },
            [&] { return NomeRegistro(c.tabela, ChaveDaLinha(origem, guarda, a.SisCodEmpresaDestino)); });
        origem.Close();
    });
}

ResultadoCopia GeraCadastros(ContextoCopia& ctx, const std::string& NomeTabela, const std::string& Script,
                             const std::string& CodigoPrincipal, bool ExisteEmpresaPar, const std::string& IgnoraCampo) {
    return CopiaCadastro(ctx,
                         {.tabela = NomeTabela, .script = Script, .codigoPrincipal = CodigoPrincipal,
                          .empresaForcada = ExisteEmpresaPar, .ignoraCampo = IgnoraCampo},
                         NomeTabela);
}

}  // namespace talvex::replication
