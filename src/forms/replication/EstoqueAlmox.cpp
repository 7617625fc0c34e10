// Stock per stock place: a row the contingency database has is refreshed, a missing one comes with
// its product or is inserted; a coloured row the grid lacks gets its grid row and colour first.
#include "forms/replication/Estoque.h"
#include "forms/replication/EstoquePassos.h"
#include "forms/transfer/Produto.h"
#include "forms/transfer/ProdutoPassos.h"
#include "forms/transfer/Valores.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::replication {

using namespace transfer;

namespace {

const std::vector<std::string> kChave{"ALMOX", "PRODUTO", "COR", "TAMANHO"};

std::vector<std::string> atualizacao(ContextoEstoque& c, db::Query& o, bool pen) {
    using namespace estoque;
    const AjustesCopia& a = c.produto.copia.ajustes;
    const std::string permite = pen ? "'S'" : Texto(o, "PERMITE_ESTOQUE_NEGATIVO");
    std::vector<std::string> l{"BEGIN"};
    Gatilho(l, a, false, "   BEGIN ");
    l.push_back("   BEGIN  ");
    // With the balance kept by the contingency database only the origin stock is refreshed.
    if (c.produto.ajustes.AtualizarEstoqueCMP)
        l.push_back("      UPDATE dba.TBESTPRODUTO_ALMOX SET ESTOQUE_ORIGEM = " + Numero(o, "ESTOQUE_ORIGEM") +
                    ",ORDEM = " + Texto(o, "ORDEM") + ",STATUS = " + Texto(o, "STATUS") +
                    ",LOCALIZACAO_FISICA = " + Texto(o, "LOCALIZACAO_FISICA") + ",PERMITE_ESTOQUE_NEGATIVO = " + permite);
    else
        l.push_back("      UPDATE dba.TBESTPRODUTO_ALMOX SET ORDEM = " + Texto(o, "ORDEM") +
                    ",LOCALIZACAO_FISICA = " + Texto(o, "LOCALIZACAO_FISICA") + ",STATUS = " + Texto(o, "STATUS") +
                    ",PERMITE_ESTOQUE_NEGATIVO = " + permite + ",ESTOQUE_ORIGEM = " + Numero(o, "ESTOQUE_ORIGEM") +
                    ",ESTOQUE_BALANCO = " + Numero(o, "ESTOQUE_BALANCO"));
    l.push_back("      WHERE EMPRESA = " + LiteralTexto(a.SisCodEmpresaDestino) + " AND ALMOX = " + Numero(o, "ALMOX") +
                " AND PRODUTO = " + Texto(o, "PRODUTO") + " AND COR = " + Codigo(o, "COR") +
                " AND TAMANHO = " + Codigo(o, "TAMANHO"));
    l.push_back("   END ");
    Gatilho(l, a, true, "   BEGIN   ");
    l.push_back("END");
    return l;
}

// The grid row of a coloured stock place, with its colour when the contingency database lacks it.
std::vector<std::string> gradeECor(ContextoEstoque& c, db::Query& o) {
    const AjustesCopia& a = c.produto.copia.ajustes;
    const db::Value descricao = produto::DescricaoDaCor(c.produto.QueryCor, o.FieldByName("COR").value());
    db::SqlText t;
    {
        SemParametros literal(t);
        std::vector<std::string> l;
        estoque::Gatilho(l, a, false);
        for (auto& x : l) t.Add(x);
    }
    t.Add("BEGIN  ");
    t.Add("   IF NOT EXISTS(SELECT NULL FROM dba.TBESTCOR WHERE CODIGO = :COR) BEGIN ");
    t.Add("     insert into dba.TBESTCOR (CODIGO,DESCRICAO,USUARIO) ");
    t.Add("     VALUES (:COR,:DESCRICAO," + LiteralTexto(c.produto.ajustes.UsuarioPadrao) + ") ");
    t.Add("   END ");
    t.Add("INSERT INTO dba.TBESTGRADE ");
    t.Add("(EMPRESA,PRODUTO,COR,TAMANHO,USUARIO,EXCLUIDO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,QTD_VENDIDA_ACU_BALANCO,");
    t.Add("QTD_VENDIDA_ACU_ORIGEM,DATA_ULT_AUT_COMPRA,DATA_ULT_ENTRADA,DATA_PRI_VENDA,DATA_ULT_VENDA,PRAZO_ULT_COMPRA,");
    t.Add("DATA_ULT_INVENTARIO,REPOSICAO_SOLICITADA,QUANTIDADE_RESERVADA,CODIGO_BARRA,CODIGO_FABRICACAO,CODIGO_REFERENCIA,"
          "QUANTIDADE_TRANSITO)");
    t.Add("VALUES");
    t.Add("(:EMPRESA,:PRODUTO,:COR,:TAMANHO,:USUARIO,'N',0,0,0,");
    t.Add("0,NULL,NULL,NULL,NULL,NULL,");
    t.Add("NULL,'N',0,NULL,NULL,NULL,0)");
    t.Add("END  ");
    t.ParamByName("EMPRESA").setAsString(a.SisCodEmpresaDestino);
    for (const char* n : {"PRODUTO", "COR", "TAMANHO"}) t.ParamByName(n).setValue(o.FieldByName(n).value());
    t.ParamByName("DESCRICAO").setValue(descricao);
    t.ParamByName("USUARIO").setAsString("ZUL");
    Parametros(t);
    std::vector<std::string> l = t.Lines();
    estoque::Gatilho(l, a, true);
    return l;
}

}  // namespace

ResultadoCopia ReplicaAlmox(ContextoEstoque& c) {
    ContextoCopia& ctx = c.produto.copia;
    const estoque::Passo passo{
        "Alm", "Alm: ", c.LabelInfoCad, c.ProgressBarRepCad,
        [&](db::Query& q, bool contagem) {
            q.SQL().Add(contagem ? "WHERE EMPRESA = :EMPRESA and status = 'A' " : "WHERE EMPRESA = :EMPRESA AND STATUS = 'A' ");
            AdicionaSiglaAlmoxRep(q, c.sigla);
        },
        kChave, "TBESTPRODUTO_ALMOX"};
    ResultadoCopia r = estoque::Percorre(c, passo, [&](Copiador& base, ResultadoCopia& res, db::Query& o) {
        const Chave chave = estoque::ChaveDestino(c, o, kChave);
        ctx.probe(true);
        if (ExisteRegistro(ctx.QueryContingencia, "TBESTPRODUTO_ALMOX", chave)) {
            if (o.FieldByName("COR").AsString() != "00" &&
                !ExisteRegistro(ctx.QueryContingencia2, "TBESTGRADE",
                                estoque::ChaveDestino(c, o, {"PRODUTO", "COR", "TAMANHO"}))) {
                try {
                    estoque::Executa(c, gradeECor(c, o), "RepInfoGrade.txt");
                } catch (...) {
                    // Reported; the stock place is refreshed all the same.
                    base.falha(res, NomeRegistro("TBESTGRADE", estoque::ChaveDestino(c, o, {"PRODUTO", "COR", "TAMANHO"})));
                }
            }
            estoque::Executa(c, atualizacao(c, o, c.ajustes.AtualizarPEN), "VexFCLogAlm.txt");
            return Desfecho::Copiado;
        }
        const ResultadoCopia p = VerificaProduto(c.produto, c.ajustes.SisEmpresa, o.FieldByName("PRODUTO").AsString(),
                                                 false, false);
        if (!p.ok()) throw FalhaRegistrada(p.primeiroErro);
        ctx.probe(true);
        // A row the product copy brought takes the official values as they are.
        if (ExisteRegistro(ctx.QueryContingencia, "TBESTPRODUTO_ALMOX", chave))
            estoque::Executa(c, atualizacao(c, o, false), "VexFCLogAlm.txt");
        else
            estoque::Executa(c, estoque::InsercaoAlmox(c, o), "VexFCLocAlm.txt");
        return Desfecho::Copiado;
    });
    if (c.ConfigIni) {
        try {
            c.ConfigIni->WriteString("Inicial", "DataExecucaoCmp", rtl::DateToStr(rtl::Date()));
        } catch (...) {
            Copiador(ctx, {.passo = "Alm"}).falha(r, "DataExecucaoCmp");
        }
    }
    return r;
}

}  // namespace talvex::replication
