// The product grid: a missing grid row comes with its product, colour, stock places and price items
// in one transaction; a present one has its exclusion flag and codes refreshed.
#include "forms/cadastros/FiltroSigla.h"
#include "forms/cadastros/Produto.h"
#include "forms/cadastros/ProdutoPassos.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/estoque/Estoque.h"
#include "forms/estoque/EstoquePassos.h"
#include "forms/precos/Precos.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace copiador;
using estoque::ChaveDestino;

namespace {

const std::vector<std::string> kChave{"PRODUTO", "COR", "TAMANHO"};

// The batches switch the triggers themselves: the product copy before them has switched them on.
void comGatilhos(Lote& l, const AjustesCopia& a, db::SqlText& t, db::Query& o) {
    // Parameters are filled from the official row's fields of the same names, with the destination
    // company.
    PreenchePorNome(t, o, {&a.SisCodEmpresaDestino, RegraObservacao::NaoSeAplica});
    Parametros(t);
    l.desliga("BEGIN   ");
    l << t;
    l.liga("BEGIN   ");
}

// Both inserts are guarded by IF NOT EXISTS, so a colour or grid row already present is left as it
// is. The new grid row starts with a zero balance and USUARIO 'ZUL'. Its exclusion flag, origin
// stock and three codes come from the official row.
void insercao(Lote& l, ContextoCopia& ctx, db::Query& o) {
    const db::Value descricao = transfer::produto::DescricaoDaCor(ctx.QueryCor, o.FieldByName("COR").value());
    db::SqlText t;
    t.Add("IF NOT EXISTS(SELECT NULL FROM DBA.TBESTCOR WHERE CODIGO = :COR) BEGIN ");
    t.Add("insert into DBA.TBESTCOR (CODIGO,DESCRICAO,USUARIO) ");
    // Unlike the stock-place copy, the colour description and user are inlined as literals here,
    // not bound.
    AdicionaLiteral(t, {"VALUES (:COR," + Literal(descricao) + "," + LiteralTexto(ctx.ajustes.UsuarioPadrao) + ") END "});
    t.Add("IF NOT EXISTS(SELECT NULL FROM DBA.TBESTGRADE WHERE ");
    t.Add("EMPRESA = :EMPRESA AND PRODUTO = :PRODUTO AND COR = :COR AND TAMANHO = :TAMANHO) BEGIN ");
    t.Add("INSERT INTO DBA.TBESTGRADE");
    t.Add("(EMPRESA,PRODUTO,COR,TAMANHO,USUARIO,EXCLUIDO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,QTD_VENDIDA_ACU_BALANCO,");
    t.Add("QTD_VENDIDA_ACU_ORIGEM,DATA_ULT_AUT_COMPRA,DATA_ULT_ENTRADA,DATA_PRI_VENDA,DATA_ULT_VENDA,PRAZO_ULT_COMPRA,");
    t.Add("DATA_ULT_INVENTARIO,REPOSICAO_SOLICITADA,QUANTIDADE_RESERVADA,CODIGO_BARRA,CODIGO_FABRICACAO,CODIGO_REFERENCIA,"
          "QUANTIDADE_TRANSITO)");
    t.Add("VALUES");
    t.Add("(:EMPRESA,:PRODUTO,:COR,:TAMANHO,'ZUL',:EXCLUIDO,0,:ESTOQUE_ORIGEM,0,0,NULL,NULL,NULL,");
    t.Add("NULL,NULL,NULL,'N',0,:CODIGO_BARRA,:CODIGO_FABRICACAO,:CODIGO_REFERENCIA,0) ");
    t.Add("END ");
    comGatilhos(l, ctx.ajustes, t, o);
}

// The reference code is copied as the insert copies it.
void atualizacao(Lote& l, const AjustesCopia& a, db::Query& o) {
    db::SqlText t;
    t.Add("UPDATE DBA.TBESTGRADE SET EXCLUIDO = :EXCLUIDO,");
    t.Add("CODIGO_BARRA = :CODIGO_BARRA,CODIGO_FABRICACAO = :CODIGO_FABRICACAO,");
    t.Add("CODIGO_REFERENCIA = :CODIGO_REFERENCIA ");
    t.Add("WHERE EMPRESA = :EMPRESA AND PRODUTO = :PRODUTO AND COR = :COR AND TAMANHO = :TAMANHO ");
    comGatilhos(l, a, t, o);
}

// The official rows of DBA.<tabela> for the grid row, opened on `q`.
void doItem(db::Query& q, const std::string& tabela, db::Query& g, const std::string& empresa) {
    // Reset clears the earlier text, because the same query is reopened for each table.
    q.Reset();
    q.SQL().Add("SELECT * FROM dba." + tabela + " ");
    q.SQL().Add("WHERE EMPRESA = :EMPRESA AND PRODUTO = :PRODUTO AND COR = :COR AND TAMANHO = :TAMANHO ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    for (const char* n : {"PRODUTO", "COR", "TAMANHO"}) q.ParamByName(n).setValue(g.FieldByName(n).value());
    Parametros(q.SQL());
    q.Open();
}

// Writes the grid row, then inserts each official stock place of that grid row that the
// contingency database lacks. It then copies each missing price item through
// ReplicaPrecoEspecifico. A failing price copy throws, and since ReplicaGrade runs this inside
// emTransacao, the grid row and stock places written before it go back too.
void insereItem(Copiador& base, db::Query& g) {
    ContextoCopia& ctx = base.ctx;
    const AjustesCopia& a = ctx.ajustes;
    Lote grade = base.lote();
    insercao(grade, ctx, g);
    base.grava(grade, "RepInfoGrade.txt");
    // A separate query on the official database is used, so the outer walk over g keeps its
    // current row.
    db::Query q("QueryAlmox");
    q.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    // The official rows are read with the official company code, while the inserts write the
    // destination company.
    doItem(q, "TBESTPRODUTO_ALMOX", g, a.SisCodEmpresa);
    for (; !q.Eof(); q.Next())
        if (!base.existe(ctx.QueryContingencia2, "TBESTPRODUTO_ALMOX",
                         ChaveDestino(a, q, {"ALMOX", "PRODUTO", "COR", "TAMANHO"}))) {
            Lote l = base.lote();
            estoque::InsercaoAlmox(l, a, q);
            base.grava(l, "VexFCLocAlm.txt");
        }
    doItem(q, "TBESTITENSTABELAPRECO", g, a.SisCodEmpresa);
    for (; !q.Eof(); q.Next()) {
        if (base.existe(ctx.QueryContingencia2, "TBESTITENSTABELAPRECO",
                        ChaveDestino(a, q, {"CODIGO_TABELA", "PRODUTO", "COR", "TAMANHO"})))
            continue;
        const ResultadoCopia p =
            ReplicaPrecoEspecifico(ctx, q.FieldByName("PRODUTO").AsString(), q.FieldByName("COR").AsString(),
                                   q.FieldByName("TAMANHO").AsString(), q.FieldByName("CODIGO_TABELA").AsString());
        // The first error of the price copy becomes this record's failure.
        if (!p.ok()) throw FalhaRegistrada(p.primeiroErro);
    }
    q.Close();
}

}  // namespace

// Walks the company's official grid rows. A present grid row gets its flag and codes refreshed. A
// missing one runs the product copy first, then its grid row, stock places and price items are
// written in one transaction.
ResultadoCopia ReplicaGrade(ContextoCopia& ctx) {
    const AjustesCopia& a = ctx.ajustes;
    Copiador base(ctx, estoque::Passo("Grade", "Grade: ", ctx.LabelInfoCad, ctx.ProgressBarRepCad));
    db::Query& g = ctx.QueryTrabalho;
    return base.copia(
        estoque::Selecao(ctx, "TBESTGRADE",
                         [&](db::Query& q, bool) {
                             q.SQL().Add("WHERE EMPRESA = :EMPRESA  ");
                             // Through the grid row's product, as the other selections.
                             transfer::AdicionaSiglaGradeRep(q, a);
                         }),
        [&] {
            ctx.probe(true);
            if (base.existe("TBESTGRADE", ChaveDestino(a, g, kChave))) {
                Lote l = base.lote();
                atualizacao(l, a, g);
                base.grava(l, "RepInfoGrade.txt");
                return Desfecho::Copiado;
            }
            const ResultadoCopia p =
                transfer::VerificaProduto(ctx, a.SisCodEmpresa, g.FieldByName("PRODUTO").AsString(), false, false);
            if (!p.ok()) throw FalhaRegistrada(p.primeiroErro);
            // The grid row, its stock places and price items are written together or not at all.
            base.emTransacao([&] { insereItem(base, g); });
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBESTGRADE", ChaveDestino(a, g, kChave)); });
}

}  // namespace talvex::replication
