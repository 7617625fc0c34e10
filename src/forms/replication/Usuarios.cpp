// The users copy: missing users inserted, the password of the others refreshed.
#include "forms/replication/CadastrosGerais.h"
#include "forms/copiador/Copiador.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace copiador;

namespace {

const char* const kColunas[] = {"SENHA", "NIVEL", "NOME", "NOMECOMPLETO", "ACESSO", "MODULO_EXCLUSIVO",
                                "EMPRESA_PADRAO", "PERMITEMINIMIZAR", "MODULO_EXCLUSIVO_PDV", "INFORMATIVO",
                                "PERMITEEXPORTARRELATORIO", "GRUPO"};

// These three hold NULL rather than an empty text.
bool vazioVaiNulo(const std::string& coluna) {
    return coluna == "EMPRESA_PADRAO" || coluna == "INFORMATIVO" || coluna == "GRUPO";
}

void insere(db::Query& q, db::Query& origem) {
    q.Reset();
    q.SQL().Add("INSERT INTO DBA.TBGERSENHA (SENHA,NIVEL,NOME,NOMECOMPLETO,ACESSO,MODULO_EXCLUSIVO,EMPRESA_PADRAO,"
                "PERMITEMINIMIZAR,MODULO_EXCLUSIVO_PDV,INFORMATIVO,PERMITEEXPORTARRELATORIO,GRUPO) ");
    q.SQL().Add("VALUES (:SENHA,:NIVEL,:NOME,:NOMECOMPLETO,:ACESSO,:MODULO_EXCLUSIVO,:EMPRESA_PADRAO,:PERMITEMINIMIZAR,"
                ":MODULO_EXCLUSIVO_PDV,:INFORMATIVO,:PERMITEEXPORTARRELATORIO,:GRUPO) ");
    for (const char* c : kColunas) {
        const db::Value& v = origem.FieldByName(c).value();
        db::Param& p = q.ParamByName(c);
        if (vazioVaiNulo(c) && v.is<std::string>() && v.get<std::string>().empty())
            p.setNull();
        else
            p.setValue(v);
    }
    Parametros(q.SQL());
    q.ExecSQL();
}

// The password bound by the database layer, not inlined.
void renovaSenha(db::Query& q, db::Query& origem, const db::Value& nome) {
    q.Reset();
    q.SQL().Add("UPDATE DBA.TBGERSENHA SET SENHA = :SENHANOVA WHERE NOME = :NOME ");
    q.ParamByName("SENHANOVA").setValue(origem.FieldByName("Senha").value());
    q.ParamByName("NOME").setValue(nome);
    q.ExecSQL();
}

}  // namespace

ResultadoCopia VerificaSenha(ContextoCopia& ctx) {
    Copiador base(ctx, {.passo = "Usuário",
                        .registro = "TBGERSENHA",
                        .progresso = {.barra = &ctx.ProgressBarSec, .mostraBarra = true}});
    db::Query& origem = ctx.QueryPesquisa;
    db::Query& q = base.consulta();
    auto chave = [&] { return Chave{{"NOME", origem.FieldByName("nome").value()}}; };
    return base.copia(
        {.query = &origem,
         .contagem = [](db::Query& c) { c.SQL().Add("SELECT count(*) FROM DBA.TBGERSENHA "); },
         .linhas = [](db::Query& c) { c.SQL().Add("SELECT *  FROM DBA.TBGERSENHA "); }},
        [&] {
            const Chave k = chave();
            if (!base.existe("TBGERSENHA", k)) {
                insere(q, origem);
                return Desfecho::Copiado;
            }
            renovaSenha(q, origem, k[0].second);
            return Desfecho::Ignorado;
        },
        [&] { return NomeRegistro("TBGERSENHA", chave()); });
}

}  // namespace talvex::replication
