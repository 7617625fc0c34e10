// The users copy: missing users inserted, the password of the others refreshed.
#include "forms/cadastros/gerais/CadastrosGerais.h"
#include "forms/copiador/Copiador.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace copiador;

namespace {

// Both the insert's column list and its parameters are bound by these names, one by one, from the
// source row's fields of the same names.
const char* const kColunas[] = {"SENHA", "NIVEL", "NOME", "NOMECOMPLETO", "ACESSO", "MODULO_EXCLUSIVO",
                                "EMPRESA_PADRAO", "PERMITEMINIMIZAR", "MODULO_EXCLUSIVO_PDV", "INFORMATIVO",
                                "PERMITEEXPORTARRELATORIO", "GRUPO"};

// These three hold NULL rather than an empty text.
bool vazioVaiNulo(const std::string& coluna) {
    // Only these three columns turn an empty text into NULL.
    return coluna == "EMPRESA_PADRAO" || coluna == "INFORMATIVO" || coluna == "GRUPO";
}

// Inserts the current source row into TBGERSENHA through a batch written by the copier.
void insere(Copiador& base, db::Query& origem) {
    db::SqlText t;
    t.Add("INSERT INTO DBA.TBGERSENHA (SENHA,NIVEL,NOME,NOMECOMPLETO,ACESSO,MODULO_EXCLUSIVO,EMPRESA_PADRAO,"
          "PERMITEMINIMIZAR,MODULO_EXCLUSIVO_PDV,INFORMATIVO,PERMITEEXPORTARRELATORIO,GRUPO) ");
    t.Add("VALUES (:SENHA,:NIVEL,:NOME,:NOMECOMPLETO,:ACESSO,:MODULO_EXCLUSIVO,:EMPRESA_PADRAO,:PERMITEMINIMIZAR,"
          ":MODULO_EXCLUSIVO_PDV,:INFORMATIVO,:PERMITEEXPORTARRELATORIO,:GRUPO) ");
    for (const char* c : kColunas) {
        const db::Value& v = origem.FieldByName(c).value();
        db::Param& p = t.ParamByName(c);
        // For example, EMPRESA_PADRAO "" is bound as NULL, while NOME "" stays an empty text.
        // Values that are not text are bound as they are.
        if (vazioVaiNulo(c) && v.is<std::string>() && v.get<std::string>().empty())
            p.setNull();
        else
            p.setValue(v);
    }
    // Parametros runs after every parameter is set.
    Parametros(t);
    Lote l = base.lote();
    l << t;
    base.grava(std::move(l), "");
}

// The password bound by the database layer, not inlined.
void renovaSenha(Copiador& base, db::Query& origem, const db::Value& nome) {
    // Only the password changes for a user who already exists, matched by NOME. The other eleven
    // columns are left as they are.
    db::SqlText t;
    t.Add("UPDATE DBA.TBGERSENHA SET SENHA = :SENHANOVA WHERE NOME = :NOME ");
    t.ParamByName("SENHANOVA").setValue(origem.FieldByName("Senha").value());
    t.ParamByName("NOME").setValue(nome);
    base.gravaComValores(t, false, "");
}

}  // namespace

// Reads every TBGERSENHA row through QueryPesquisa, counting them first. A row whose NOME is
// missing is inserted and counted as copied. An existing one has its password refreshed but is
// counted as ignored.
ResultadoCopia VerificaSenha(ContextoCopia& ctx) {
    Copiador base(ctx, {.passo = "Usuário",
                        .registro = "TBGERSENHA",
                        .progresso = {.barra = &ctx.ProgressBarSec, .mostraBarra = true}});
    db::Query& origem = ctx.QueryPesquisa;
    // Re-reads the current row's nome each time it is called, so the key always follows the
    // query's position.
    auto chave = [&] { return Chave{{"NOME", origem.FieldByName("nome").value()}}; };
    return base.copia(
        {.query = &origem,
         .contagem = [](db::Query& c) { c.SQL().Add("SELECT count(*) FROM DBA.TBGERSENHA "); },
         .linhas = [](db::Query& c) { c.SQL().Add("SELECT *  FROM DBA.TBGERSENHA "); }},
        [&] {
            const Chave k = chave();
            if (!base.existe("TBGERSENHA", k)) {
                insere(base, origem);
                return Desfecho::Copiado;
            }
            renovaSenha(base, origem, k[0].second);
            return Desfecho::Ignorado;
        },
        [&] { return NomeRegistro("TBGERSENHA", chave()); });
}

}  // namespace talvex::replication
