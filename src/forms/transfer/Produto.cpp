#include "forms/transfer/Produto.h"

#include "forms/copiador/Copiador.h"
#include "forms/transfer/ProdutoPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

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

ResultadoCopia VerificaProduto(ContextoCopia& ctx, const std::string& pEmpresa, const std::string& PProduto,
                               bool Reprocessando, bool /*ProdutoEspecifico*/) {
    const AjustesCopia& a = ctx.ajustes;
    const Chave chave{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)}, {"CODIGO_INT", db::Value(PProduto)}};
    // Off as a statement of its own, on again on every way out.
    Copiador base(ctx, {.passo = "Produto", .gatilho = Gatilho::EmVolta});
    return base.um(NomeRegistro("TBESTPRODUTO", chave), [&] {
        const bool existe = base.existe("TBESTPRODUTO", chave);
        const bool atualizar = a.ProdAtualizar;
        const bool pula = Reprocessando && ((!atualizar && existe) || (atualizar && !a.RepProduto && !existe));
        const bool escreveu =
            !pula && (existe ? produto::Atualiza(base, pEmpresa, PProduto) : produto::Insere(base, pEmpresa, PProduto));
        return escreveu ? Desfecho::Copiado : Desfecho::Ignorado;
    });
}

}  // namespace talvex::transfer
