// The column update of one register table: the listed columns overwritten by key, all or nothing.
#include "forms/cadastros/gerais/CadastrosGerais.h"
#include "forms/copiador/Catalogo.h"
#include "forms/copiador/Copiador.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace copiador;

namespace {

// Builds the update one clause per line: the set list, with a comma before each column but the
// first, then "where 1=1" and one "and" clause per key. For table T, columns {A,B} and keys
// {EMPRESA,ID} this gives "update DBA.T set", "A= :A", ",B= :B", "where 1=1", "and EMPRESA =
// :EMPRESA", "and ID = :ID".
std::vector<std::string> linhasDoUpdate(const std::string& tabela, const std::vector<std::string>& colunas,
                                        const std::vector<std::string>& chaves) {
    std::vector<std::string> l{"update DBA." + tabela + " set "};
    for (std::size_t i = 0; i < colunas.size(); ++i) l.push_back((i == 0 ? "" : ",") + colunas[i] + "= :" + colunas[i]);
    l.push_back("where 1=1");
    for (const auto& k : chaves) l.push_back("and " + k + " = :" + k);
    return l;
}

// The source rows: "1", the keys, then the listed columns (the count: their number). The running
// company is bound, not inlined.
void selecao(db::Query& origem, const std::string& empresa, const std::string& tabela,
             const std::vector<std::string>& chaves, const std::vector<std::string>& colunas,
             const std::string& condicao, bool contagem) {
    // The count and the row query share the from and where clauses below, so both cover the same
    // rows.
    if (contagem) {
        origem.SQL().Add("select count(*) as TOTAL_REGISTROS");
    } else {
        origem.SQL().Add("select 1");
        for (const auto& k : chaves) origem.SQL().Add("," + k);
        for (const auto& c : colunas) origem.SQL().Add("," + c);
    }
    origem.SQL().Add("from DBA." + tabela);
    // "where 1=1" lets the caller's condition and the company filter each start with AND,
    // whichever of them is present.
    origem.SQL().Add("where 1=1");
    if (!condicao.empty()) origem.SQL().Add(condicao);
    // The company filter, and its parameter, is added only when TemEmpresa accepts the key list;
    // otherwise every row of the table is read.
    if (TemEmpresa(chaves)) {
        origem.SQL().Add(" AND EMPRESA = :EMPRESA ");
        origem.ParamByName("EMPRESA").setAsString(empresa);
    }
}

}  // namespace

ResultadoCopia AtualizaCadastro(ContextoCopia& ctx, const std::string& NomeTabela,
                                const std::vector<std::string>& CamposAtualizaveis, const std::string& Condicao,
                                vcl::ProgressBar* ProgressBar, const std::string& passo) {
    const AjustesCopia& a = ctx.ajustes;
    // With the update setting off, nothing is read or written and an empty result is returned.
    if (!a.AtualizaCadGerais) return {};
    Copiador base(ctx, {.passo = passo,
                        .registro = NomeTabela,
                        .paraNaFalha = true,
                        .progresso = {.barra = ProgressBar, .mostraBarra = true},
                        .transacao = true});
    db::Query origem;
    // The source rows are read through the database named in ctx.DatabaseBDQuorvel, while the
    // writes go through ctx.QueryContingencia2.
    origem.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    std::vector<std::string> chaves;
    db::SqlText texto;
    // The source row holds "1", the keys, then the columns: each fills the parameter of its name.
    auto preenche = [&](db::SqlText& t, const std::string& nome, std::size_t campo) {
        // Only parameters present in the statement are filled, and a name without one is skipped.
        // EMPRESA takes the destination company rather than the source value, so the update hits
        // the destination company's rows.
        if (db::Param* p = t.FindParam(nome))
            nome == "EMPRESA" ? p->setAsString(a.SisCodEmpresaDestino) : p->setValue(origem.Fields(campo).value());
    };
    return base.copia(
        {.query = &origem,
         .prepara =
             [&] {
                 // The keys must be known before anything else, because both the update text and
                 // the source column order depend on them.
                 chaves = ChavesDoCatalogo(origem, NomeTabela,
                                           db::SameName(NomeTabela, "TBGERSENHA") ? " AND SYSCOLUMN.COLUMN_NAME = 'NOME' "
                                                                                  : "AND PKEY = 'Y' ");
                 if (chaves.empty()) {
                     // Without a key the update would overwrite every contingency row.
                     Loga(ctx.MemoLogExecucao, "Tabela " + NomeTabela + " sem chave primária: atualização ignorada");
                     return false;
                 }
                 // The update text is built once, here, and each row works on a copy of it.
                 texto.setLines(linhasDoUpdate(NomeTabela, CamposAtualizaveis, chaves));
                 return true;
             },
         .contagem = [&](db::Query& q) { selecao(q, a.SisCodEmpresa, NomeTabela, chaves, CamposAtualizaveis, Condicao, true); },
         .linhas = [&](db::Query& q) { selecao(q, a.SisCodEmpresa, NomeTabela, chaves, CamposAtualizaveis, Condicao, false); }},
        [&] {
            // Field 0 of each source row is the constant "1", the keys follow from field 1, and
            // the columns come after the keys. With keys {EMPRESA,ID} and columns {A,B}, EMPRESA
            // is field 1, ID field 2, A field 3 and B field 4.
            const std::size_t nk = chaves.size();
            // Copied so that values bound for one row never stay in the template for the next.
            db::SqlText t = texto;
            for (std::size_t i = 0; i < CamposAtualizaveis.size(); ++i) preenche(t, CamposAtualizaveis[i], 1 + nk + i);
            for (std::size_t i = 0; i < nk; ++i) preenche(t, chaves[i], 1 + i);
            Parametros(t);
            Lote l = base.lote();
            l << t;
            // Each row goes to the shared batch of the copier, which was opened with transacao
            // set.
            base.grava(std::move(l), "", &ctx.QueryContingencia2);
            return Desfecho::Copiado;
        },
        [&] {
            // The message names the row by its keys, with the company shown as the destination's.
            return NomeRegistro(NomeTabela, ChaveDaLinha(origem, chaves, a.SisCodEmpresaDestino)) +
                   ", atualização da tabela desfeita";
        });
}

ResultadoCopia AtualizaCadastros(ContextoCopia& ctx, const std::string& NomeTabela,
                                 const std::vector<std::string>& CamposAtualizaveis, const std::string& Condicao,
                                 vcl::ProgressBar* ProgressBar) {
    // The table name doubles as the step name shown in the run log.
    return AtualizaCadastro(ctx, NomeTabela, CamposAtualizaveis, Condicao, ProgressBar, NomeTabela);
}

}  // namespace talvex::replication
