#include "forms/transfer/Produto.h"

#include "forms/transfer/Copiador.h"
#include "forms/transfer/ProdutoPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

namespace produto {

void AbreLinhasDoProduto(db::Query& q, const std::string& tabela, const std::string& empresa,
                         const std::string& produto) {
    q.Reset();
    q.SQL().Add("SELECT * FROM DBA." + tabela + " WHERE EMPRESA = :EMPRESA AND PRODUTO = :CODIGO");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("CODIGO").setAsString(produto);
    Parametros(q.SQL());
    q.Open();
}

db::Value DescricaoDaCor(db::Query& q, const db::Value& cor) {
    q.Reset();
    q.SQL().Add("SELECT * FROM DBA.TBESTCOR WHERE CODIGO = :COR");
    q.ParamByName("COR").setValue(cor);
    Parametros(q.SQL());
    q.Open();
    db::Value d = q.Eof() ? db::Value(std::string()) : q.FieldByName("DESCRICAO").value();
    q.Close();
    return d;
}

}  // namespace produto

ResultadoCopia VerificaProduto(ContextoProduto& c, const std::string& pEmpresa, const std::string& PProduto,
                               bool Reprocessando, bool /*ProdutoEspecifico*/) {
    ContextoCopia& ctx = c.copia;
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const Chave chave{{"EMPRESA", db::Value(destino)}, {"CODIGO_INT", db::Value(PProduto)}};
    Copiador base(ctx, {.passo = "Produto"});
    return base.executa(NomeRegistro("TBESTPRODUTO", chave), [&](ResultadoCopia& r) {
        r.lidos = 1;
        ctx.probe(true);
        // Off as a statement of its own now, on again on every way out.
        TriggersDesligados gatilhos = base.triggersDesligados();
        const bool existe = ExisteRegistro(ctx.QueryContingencia, "TBESTPRODUTO", chave);
        const bool atualizar = c.CheckBoxProdAtualizar.checked();
        const bool pula = Reprocessando && ((!atualizar && existe) || (atualizar && !c.CheckBoxRepProduto.checked() && !existe));
        const bool escreveu = !pula && (existe ? produto::Atualiza(c, pEmpresa, PProduto) : produto::Insere(c, pEmpresa, PProduto));
        (escreveu ? r.copiados : r.ignorados) = 1;
        gatilhos.liga();
    });
}

}  // namespace talvex::transfer
