// The product grid: a missing grid row comes with its product, colour, stock places and price items
// in one transaction; a present one has its exclusion flag and codes refreshed.
#include "forms/replication/Estoque.h"
#include "forms/replication/EstoquePassos.h"
#include "forms/transfer/Preenchimento.h"
#include "forms/transfer/Produto.h"
#include "forms/transfer/ProdutoPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace transfer;

namespace {

const std::vector<std::string> kChave{"PRODUTO", "COR", "TAMANHO"};

std::vector<std::string> preenchido(ContextoEstoque& c, db::SqlText& t, db::Query& o) {
    PreenchePorNome(t, o, {&c.produto.copia.ajustes.SisCodEmpresaDestino, RegraObservacao::NaoSeAplica});
    Parametros(t);
    return t.Lines();
}

// The batches switch the triggers themselves: the product copy before them has switched them on.
std::vector<std::string> comGatilhos(const AjustesCopia& a, std::vector<std::string> corpo) {
    std::vector<std::string> l;
    estoque::Gatilho(l, a, false);
    l.insert(l.end(), corpo.begin(), corpo.end());
    estoque::Gatilho(l, a, true);
    return l;
}

std::vector<std::string> insercao(ContextoEstoque& c, db::Query& o) {
    const db::Value descricao = produto::DescricaoDaCor(c.produto.QueryCor, o.FieldByName("COR").value());
    db::SqlText t;
    t.Add("IF NOT EXISTS(SELECT NULL FROM DBA.TBESTCOR WHERE CODIGO = :COR) BEGIN ");
    t.Add("insert into DBA.TBESTCOR (CODIGO,DESCRICAO,USUARIO) ");
    AdicionaLiteral(t, {"VALUES (:COR," + Literal(descricao) + "," + LiteralTexto(c.produto.ajustes.UsuarioPadrao) + ") END "});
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
    return comGatilhos(c.produto.copia.ajustes, preenchido(c, t, o));
}

// The reference code is copied as the insert copies it.
std::vector<std::string> atualizacao(ContextoEstoque& c, db::Query& o) {
    db::SqlText t;
    t.Add("UPDATE DBA.TBESTGRADE SET EXCLUIDO = :EXCLUIDO,");
    t.Add("CODIGO_BARRA = :CODIGO_BARRA,CODIGO_FABRICACAO = :CODIGO_FABRICACAO,");
    t.Add("CODIGO_REFERENCIA = :CODIGO_REFERENCIA ");
    t.Add("WHERE EMPRESA = :EMPRESA AND PRODUTO = :PRODUTO AND COR = :COR AND TAMANHO = :TAMANHO ");
    return comGatilhos(c.produto.copia.ajustes, preenchido(c, t, o));
}

// The official rows of DBA.<tabela> for the grid row, opened on `q`.
void doItem(db::Query& q, const std::string& tabela, db::Query& g, const std::string& empresa) {
    q.Reset();
    q.SQL().Add("SELECT * FROM dba." + tabela + " ");
    q.SQL().Add("WHERE EMPRESA = :EMPRESA AND PRODUTO = :PRODUTO AND COR = :COR AND TAMANHO = :TAMANHO ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    for (const char* n : {"PRODUTO", "COR", "TAMANHO"}) q.ParamByName(n).setValue(g.FieldByName(n).value());
    Parametros(q.SQL());
    q.Open();
}

void insereItem(ContextoEstoque& c, db::Query& g) {
    ContextoCopia& ctx = c.produto.copia;
    const AjustesCopia& a = ctx.ajustes;
    estoque::Executa(c, insercao(c, g), "RepInfoGrade.txt");
    db::Query q("QueryAlmox");
    q.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    doItem(q, "TBESTPRODUTO_ALMOX", g, a.SisCodEmpresa);
    for (; !q.Eof(); q.Next())
        if (!ExisteRegistro(ctx.QueryContingencia2, "TBESTPRODUTO_ALMOX",
                            estoque::ChaveDestino(c, q, {"ALMOX", "PRODUTO", "COR", "TAMANHO"})))
            estoque::Executa(c, estoque::InsercaoAlmox(c, q), "VexFCLocAlm.txt");
    doItem(q, "TBESTITENSTABELAPRECO", g, a.SisCodEmpresa);
    for (; !q.Eof(); q.Next()) {
        if (ExisteRegistro(ctx.QueryContingencia2, "TBESTITENSTABELAPRECO",
                           estoque::ChaveDestino(c, q, {"CODIGO_TABELA", "PRODUTO", "COR", "TAMANHO"})))
            continue;
        if (!c.ReplicaPrecoEspecifico) throw std::runtime_error("Cópia de preço indisponível");
        const ResultadoCopia p = c.ReplicaPrecoEspecifico(q.FieldByName("PRODUTO").AsString(), q.FieldByName("COR").AsString(),
                                                          q.FieldByName("TAMANHO").AsString(),
                                                          q.FieldByName("CODIGO_TABELA").AsString());
        if (!p.ok()) throw FalhaRegistrada(p.primeiroErro);
    }
    q.Close();
}

}  // namespace

ResultadoCopia ReplicaGrade(ContextoEstoque& c) {
    ContextoCopia& ctx = c.produto.copia;
    const estoque::Passo passo{"Grade", "Grade: ", c.LabelInfoCad, c.ProgressBarRepCad,
                               [&](db::Query& q, bool) {
                                   q.SQL().Add("WHERE EMPRESA = :EMPRESA  ");
                                   // Through the grid row's product, as the other selections.
                                   AdicionaSiglaGradeRep(q, c.sigla);
                               },
                               kChave, "TBESTGRADE"};
    return estoque::Percorre(c, passo, [&](Copiador&, ResultadoCopia&, db::Query& g) {
        ctx.probe(true);
        if (ExisteRegistro(ctx.QueryContingencia, "TBESTGRADE", estoque::ChaveDestino(c, g, kChave))) {
            estoque::Executa(c, atualizacao(c, g), "RepInfoGrade.txt");
            return Desfecho::Copiado;
        }
        const ResultadoCopia p = VerificaProduto(c.produto, c.ajustes.SisEmpresa, g.FieldByName("PRODUTO").AsString(),
                                                 false, false);
        if (!p.ok()) throw FalhaRegistrada(p.primeiroErro);
        // The grid row, its stock places and price items are written together or not at all.
        db::Database& banco = ctx.DatabaseContingencia;
        banco.StartTransaction();
        try {
            insereItem(c, g);
            banco.Commit();
        } catch (...) {
            try {
                banco.Rollback();
            } catch (...) {
                // The copy's own error is the one to report.
            }
            throw;
        }
        return Desfecho::Copiado;
    });
}

}  // namespace talvex::replication
