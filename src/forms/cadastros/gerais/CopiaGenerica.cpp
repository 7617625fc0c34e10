// The generic copy of one register table: insert-only, keyed by the catalogue.
#include "forms/cadastros/gerais/CadastrosGerais.h"
#include <optional>

#include "forms/copiador/Catalogo.h"
#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/FloatText.h"

namespace talvex::replication {

using namespace copiador;

namespace {

// The source filter shared by the count and the rows: the running company and the watermark.
struct Filtro {
    // Decided in prepara: forced by the caller, or taken from the catalogue keys.
    bool porEmpresa = false;
    std::string empresa;
    std::string codigoPrincipal;
    std::string marca;  // the destination's highest code; empty: none

    // Writes only the clauses. Their parameters are bound by preenche, which must run after the
    // whole text is in place, since ParamByName needs the parameter to exist.
    void aplica(db::Query& q) const {
        q.SQL().Add("WHERE 1=1");
        if (porEmpresa) q.SQL().Add("AND EMPRESA = :EMPRESA");
        if (!marca.empty()) q.SQL().Add(" AND " + codigoPrincipal + " > :Codigo ");
    }
    void preenche(db::Query& q) const {
        if (porEmpresa) q.ParamByName("EMPRESA").setAsString(empresa);
        // The watermark is read as text and bound as an integer. With marca "120", only source
        // rows whose code is above 120 are selected.
        if (!marca.empty()) q.ParamByName("Codigo").setAsInteger(rtl::StrToInt(marca));
        Parametros(q.SQL());
    }
};

// Reads the highest code already in the contingency table, filtered by the destination company
// when the copy is per company. The source side filters by SisCodEmpresa instead.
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

// Same filter as the row query but without the caller's extra filter or order, so the count can
// differ from the rows read when filtro is set.
void contagem(db::Query& q, const Copia& c, const Filtro& f) {
    q.SQL().Add("SELECT ");
    q.SQL().Add(" Count(*) ");
    q.SQL().Add("FROM DBA." + c.tabela);
    f.aplica(q);
    f.preenche(q);
}

// The caller's filter and the order are added after aplica and before preenche, so the filter must
// start with AND and every parameter is bound against the final text.
void selecao(db::Query& q, const Copia& c, const Filtro& f, const std::string& ordem) {
    q.SQL().Add("SELECT ");
    q.SQL().Add(c.script.empty() ? " * " : c.script);
    q.SQL().Add("FROM DBA." + c.tabela);
    f.aplica(q);
    if (!c.filtro.empty()) q.SQL().Add(c.filtro);
    if (!ordem.empty()) q.SQL().Add(ordem);
    f.preenche(q);
}

// One batch per row: the guard on the key, the insert of the source row's columns.
Lote modelo(Copiador& base, const Copia& c, db::Query& origem, const std::vector<std::string>& chaves) {
    std::string colunas, valores;
    for (std::size_t i = 0; i < origem.FieldCount(); ++i) {
        const std::string& nome = origem.Fields(i).FieldName();
        if (!c.ignoraCampo.empty() && db::SameName(nome, c.ignoraCampo)) continue;
        colunas += (colunas.empty() ? "" : ",") + nome;
        valores += (valores.empty() ? ":" : ",:") + nome;
    }
    Lote l = base.lote();
    l << "BEGIN";
    l.desliga("  \tBEGIN ");
    l << "   IF NOT EXISTS (SELECT NULL FROM DBA." + c.tabela << "      WHERE 1=1";
    for (const auto& k : chaves) l << " AND " + k + " = :" + k;
    // chaveSemCatalogo is used only when the catalogue gave no key. With neither, the guard is
    // just "1=1".
    if (chaves.empty() && !c.chaveSemCatalogo.empty())
        l << " AND " + c.chaveSemCatalogo + " = :" + c.chaveSemCatalogo + " ";
    l << "   ) begin" << "          INSERT INTO DBA." + c.tabela << "(" + colunas + ")" << "VALUES"
      << "(" + valores + ")" << "     END";
    l.liga("  \tBEGIN ");
    l << "END";
    return l;
}

}  // namespace

ResultadoCopia CopiaCadastro(ContextoCopia& ctx, const Copia& c, const std::string& passo) {
    const AjustesCopia& a = ctx.ajustes;
    Copiador base(ctx, {.passo = passo,
                        .registro = c.tabela,
                        .progresso = {.barra = &ctx.ProgressBarSec, .mostraBarra = true}});
    std::vector<std::string> chaves, guarda;
    // The company filter starts as the caller's choice, and prepara replaces it when the catalogue
    // is asked.
    Filtro f{.porEmpresa = c.empresaForcada, .empresa = a.SisCodEmpresa, .codigoPrincipal = c.codigoPrincipal};
    std::optional<PresencaNoDestino> presenca;
    db::Query& origem = ctx.QueryTrabalho;
    db::Query& lote = base.consulta();
    db::SqlText texto;
    bool comGatilho = false;
    std::optional<PreenchimentoPorNome> preenche;
    const std::string traco = "RepCadastro" + c.tabela + ".txt";
    return base.copia(
        {.query = &origem,
         .prepara =
             [&] {
                 // With empresaForcada set, chaves stays empty, so the guard and the presence
                 // check fall back to chaveSemCatalogo.
                 if (!c.empresaForcada) {
                     chaves = ChavesDoCatalogo(ctx.QueryPesquisa, c.tabela, "AND PKEY = 'Y' ");
                     f.porEmpresa = TemEmpresa(chaves);
                 }
                 // The watermark is read only after porEmpresa is settled, because it is filtered
                 // by the same company rule.
                 if (!c.codigoPrincipal.empty()) f.marca = marcaDoDestino(ctx, c, f.porEmpresa);
                 guarda = chaves.empty() && !c.chaveSemCatalogo.empty() ? std::vector<std::string>{c.chaveSemCatalogo}
                                                                        : chaves;
                 // The presence check works on the guard columns in the contingency database for
                 // the destination company, and its order is also the order of the source rows.
                 presenca.emplace(ctx.QueryContingencia2, ctx.DatabaseContingencia.DatabaseName, c.tabela, guarda,
                                  a.SisCodEmpresaDestino);
                 return true;
             },
         .contagem = [&](db::Query& q) { contagem(q, c, f); },
         .linhas = [&](db::Query& q) { selecao(q, c, f, presenca->ordem()); }},
        [&] {
            // The template needs the query's fields, so it is built on the first row. The batch
            // text is then set once, and later rows only rebind the parameters.
            if (!preenche) {
                // The template is the rows' own: made once, from the first row's columns.
                const Lote l = modelo(base, c, origem, chaves);
                texto = l.texto();
                comGatilho = l.comGatilho();
                lote.Reset();
                lote.SQL() = texto;
                preenche.emplace(texto, origem, Preenchimento{&a.SisCodEmpresaDestino, RegraObservacao::NaoSeAplica});
            }
            // Rows whose guard key already exists in the destination are counted as Ignorado and
            // never bound or sent.
            if (presenca->existe(origem)) return Desfecho::Ignorado;
            preenche->aplica(lote.SQL(), origem);
            // The row's batch runs through the shared query, and the trace file is named after the
            // table, e.g. "RepCadastroTBESTMARCA.txt".
            base.gravaVinculado(lote, texto, traco, comGatilho);
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro(c.tabela, ChaveDaLinha(origem, guarda, a.SisCodEmpresaDestino)); });
}

ResultadoCopia GeraCadastros(ContextoCopia& ctx, const std::string& NomeTabela, const std::string& Script,
                             const std::string& CodigoPrincipal, bool ExisteEmpresaPar, const std::string& IgnoraCampo) {
    // The older argument list leaves filtro and chaveSemCatalogo empty, and the table name doubles
    // as the step name.
    return CopiaCadastro(ctx,
                         {.tabela = NomeTabela, .script = Script, .codigoPrincipal = CodigoPrincipal,
                          .empresaForcada = ExisteEmpresaPar, .ignoraCampo = IgnoraCampo},
                         NomeTabela);
}

}  // namespace talvex::replication
