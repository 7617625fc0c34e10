/*
 * Copies one official product into the contingency database as a product of the destination
 * company. VerificaProduto checks whether the destination already has the product, applies the
 * registers run's skip rules, and hands the work to produto::Insere or produto::Atualiza, which
 * also report a product missing in the official database. The helpers here build the official
 * reads of a product's rows and of a colour's description, and the other product files use them
 * too.
 */
#include "forms/cadastros/Produto.h"

#include "forms/cadastros/ProdutoPassos.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace produto {

// The texts are written with their literals in place, as the inliner would write ":EMPRESA" and
// ":CODIGO": they run for every product.
void PoeLinhasDoProduto(db::Query& q, const std::string& tabela, const std::string& empresa,
                        const std::string& produto) {
    // Both values go into the text as quoted literals, with no parameters, so each product gives
    // its own finished statement.
    PoeLiteral(q, {"SELECT * FROM DBA." + tabela + " WHERE EMPRESA = " + LiteralTexto(empresa) +
                   " AND PRODUTO = " + LiteralTexto(produto)});
}

void AbreLinhasDoProduto(db::Query& q, const std::string& tabela, const std::string& empresa,
                         const std::string& produto) {
    PoeLinhasDoProduto(q, tabela, empresa, produto);
    q.Open();
}

db::Value DescricaoDaCor(db::Query& q, const db::Value& cor) {
    PoeLiteral(q, {"SELECT * FROM DBA.TBESTCOR WHERE CODIGO = " + LiteralDoParametro(cor, "COR")});
    q.Open();
    // A colour missing in the official database gives an empty text, not a null value.
    db::Value d = q.Eof() ? db::Value(std::string()) : q.FieldByName("DESCRICAO").value();
    q.Close();
    return d;
}

}  // namespace produto

ResultadoCopia VerificaProduto(ContextoCopia& ctx, const std::string& pEmpresa, const std::string& PProduto,
                               bool Reprocessando, bool /*ProdutoEspecifico*/) {
    const AjustesCopia& a = ctx.ajustes;
    // The key is the destination company's product, and both the existence probe and the run log's
    // record name use it.
    const Chave chave{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)}, {"CODIGO_INT", db::Value(PProduto)}};
    // Off as a statement of its own, on again on every way out.
    Copiador base(ctx, {.passo = "Produto", .gatilho = Gatilho::EmVolta});
    return base.um(NomeRegistro("TBESTPRODUTO", chave), [&] {
        const bool existe = base.existe("TBESTPRODUTO", chave);
        const bool atualizar = a.ProdAtualizar;
        // Skipping only happens when Reprocessando is set. With ProdAtualizar off, a present
        // product is skipped; with ProdAtualizar on and RepProduto off, a missing one is skipped.
        // For example, ProdAtualizar on, RepProduto off and the product present gives no skip, so
        // the product is updated.
        const bool pula = Reprocessando && ((!atualizar && existe) || (atualizar && !a.RepProduto && !existe));
        const bool escreveu =
            !pula && (existe ? produto::Atualiza(base, pEmpresa, PProduto) : produto::Insere(base, pEmpresa, PProduto));
        // Ignorado also covers a product that Insere or Atualiza did not find in the official
        // database, since they return false then.
        return escreveu ? Desfecho::Copiado : Desfecho::Ignorado;
    });
}

}  // namespace talvex::transfer
