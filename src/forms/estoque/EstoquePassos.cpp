/*
 * Builds the pieces the stock copy steps share: a step description tied to one caption and one
 * bar, a selection whose one statement text serves both the count and the row read, the
 * destination key of a row, and the SQL literal of a field. InsercaoAlmox puts one stock-place
 * INSERT into a batch, between a `desliga` and a `liga` call that both take the same "BEGIN   "
 * marker.
 */
#include "forms/estoque/EstoquePassos.h"

#include "forms/copiador/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication::estoque {

using namespace copiador;

Descricao Passo(const char* nome, const char* contador, vcl::Label& legenda, vcl::ProgressBar& barra) {
    return {.passo = nome,
            .paraNaFalha = true,
            .progresso = {.rotulo = &legenda,
                          .barra = &barra,
                          .legenda = nome,
                          .legendaDaLinha = Contador(contador),
                          .fim = kLegendaSucesso},
            // Off as a statement of its own, on again on every way out.
            .gatilho = Gatilho::EmVolta,
            .textoGatilho = TextoAvulso::Recuado};
}

// `ctx` is captured by reference, so the context must outlive the returned Selecao. `tabela` and
// `condicao` are copied in. The boolean only picks the head of the statement and is handed on to
// `condicao`, so the count and the rows read the same rows.
copiador::Selecao Selecao(const ContextoCopia& ctx, const char* tabela, std::function<void(db::Query&, bool)> condicao) {
    auto texto = [&ctx, tabela, condicao](db::Query& q, bool contagem) {
        q.SQL().Add(std::string(contagem ? "SELECT count(*) FROM dba." : "SELECT * FROM dba.") + tabela + " ");
        condicao(q, contagem);
        // EMPRESA is set only after `condicao` has added its text, and Parametros runs last, once
        // every parameter holds its value.
        q.ParamByName("EMPRESA").setAsString(ctx.ajustes.SisCodEmpresa);
        Parametros(q.SQL());
    };
    return {.contagem = [texto](db::Query& q) { texto(q, true); }, .linhas = [texto](db::Query& q) { texto(q, false); }};
}

Chave ChaveDestino(const AjustesCopia& a, db::Query& o, const std::vector<std::string>& colunas) {
    // EMPRESA always comes first and always holds the destination company, never the row's own.
    // The other columns follow `colunas` in order: {"ALMOX","PRODUTO"} gives EMPRESA, ALMOX,
    // PRODUTO.
    Chave k{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)}};
    for (const auto& col : colunas) k.emplace_back(col, o.FieldByName(col).value());
    return k;
}

std::string Texto(db::Query& o, const char* campo) { return TextoOuNulo(o.FieldByName(campo)); }
std::string Numero(db::Query& o, const char* campo) { return NumeroOuZero(o.FieldByName(campo)); }
std::string Codigo(db::Query& o, const char* campo) { return Citado(o.FieldByName(campo)); }

void InsercaoAlmox(Lote& l, const AjustesCopia& a, db::Query& o) {
    l.desliga("BEGIN   ");
    // The VALUES list matches the column list one for one. Only EMPRESA takes the destination
    // company; COR and TAMANHO go through Codigo, and numbers go through Numero.
    l << "BEGIN " << "INSERT INTO dba.TBESTPRODUTO_ALMOX"
      << "(EMPRESA,ALMOX,PRODUTO,COR,TAMANHO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,LOCALIZACAO_FISICA,"
      << "USUARIO,STATUS,ORDEM,PERMITE_ESTOQUE_NEGATIVO,USUARIO_ALTERACAO,QTD_MANTER)" << "VALUES"
      << "(" + LiteralTexto(a.SisCodEmpresaDestino) + "," + Numero(o, "ALMOX") + "," + Texto(o, "PRODUTO") + "," +
             Codigo(o, "COR") + "," + Codigo(o, "TAMANHO") + ","
      // With the balance kept by the contingency database a new row starts from zero.
      << (a.AtualizarEstoqueCMP ? std::string("0") : Numero(o, "ESTOQUE_BALANCO")) + "," + Numero(o, "ESTOQUE_ORIGEM") + ","
      << Texto(o, "LOCALIZACAO_FISICA") + "," + Texto(o, "USUARIO") + "," + Texto(o, "STATUS") + "," + Texto(o, "ORDEM") +
             "," + (a.AtualizarPEN ? "'S'" : Texto(o, "PERMITE_ESTOQUE_NEGATIVO")) + "," + Texto(o, "USUARIO_ALTERACAO") +
             "," + Numero(o, "QTD_MANTER") + ")"
      << "END ";
    l.liga("BEGIN   ");
}

}  // namespace talvex::replication::estoque
