/*
 * Updates the destination company's tax situations from the source company's, and checks whether
 * an order exists in the contingency database. Each source row fills a template that updates the
 * matching destination row only if it exists. Each filled template is written as its own batch
 * through the Copiador, so a failure stops the run after the rows before it.
 * PedidoExisteContigencia shows a box on any exit that did not find the order.
 */
#include "forms/cadastros/SituacaoTributaria.h"

#include <optional>

#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex::transfer {

using namespace copiador;

ResultadoCopia AtualizaSituacaoTributaria(ContextoCopia& ctx, const std::string& passo) {
    // paraNaFalha ends the walk at the first failing row.
    Copiador base(ctx, {.passo = passo, .registro = "TBESTSITUACAO", .paraNaFalha = true, .escrita = Escrita::Simples});
    const AjustesCopia& a = ctx.ajustes;
    db::Query& origem = ctx.QueryPesquisa;
    db::Query destino;
    destino.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    db::SqlText modelo;
    // The IF EXISTS guard means a code missing in the destination gives a statement that changes
    // nothing, but it still counts as copied.
    modelo.setLines({
        "BEGIN",
        "  IF EXISTS (SELECT NULL FROM dba.TBESTSITUACAO WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO) BEGIN  ",
        "     UPDATE dba.TBESTSITUACAO SET",
        "     DESCRICAO = :DESCRICAO,SIGLA = :SIGLA,COD_ST = :COD_ST,SUBST_TRIBUTARIA = :SUBST_TRIBUTARIA,TRIBUTADO = :TRIBUTADO,",
        "     NAO_TRIBUTADO = :NAO_TRIBUTADO,OUTROS = :OUTROS,ISENTO = :ISENTO,TIPO_IMPOSTO = :TIPO_IMPOSTO,COD_IMPOSTO = :COD_IMPOSTO  ",
        "     WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO ",
        "  END ",
        "END",
    });
    // The filler is built on the first row, once the source query is open, and reused for every
    // later row.
    std::optional<PreenchimentoPorNome> preenche;
    return base.copia(
        {.query = &origem,
         .linhas =
             [&](db::Query& q) {
                 q.SQL().Add("SELECT EMPRESA,CODIGO,DESCRICAO,USUARIO,ESTORNA_ICMS,SIGLA,COD_ST,SUBST_TRIBUTARIA,TRIBUTADO,"
                             "NAO_TRIBUTADO,OUTROS,ISENTO,TIPO_IMPOSTO,COD_IMPOSTO FROM dba.TBESTSITUACAO ");
                 q.SQL().Add("WHERE EMPRESA = :EMPRESA ");
                 q.ParamByName("EMPRESA").setAsString(a.SisCodEmpresa);
             }},
        [&] {
            if (!preenche) preenche.emplace(modelo, origem, Preenchimento{&a.SisCodEmpresaDestino, RegraObservacao::NaoSeAplica});
            // Each row fills a copy of the template, so the template keeps its parameter names for
            // the next row.
            db::SqlText t = modelo;
            preenche->aplica(t, origem);
            Parametros(t);
            Lote l = base.lote();
            l << t;
            // The write goes through a query of its own on the contingency database, separate from
            // the source query being walked.
            base.grava(std::move(l), "", &destino);
            return Desfecho::Copiado;
        },
        [&] {
            // The record is named by the destination company and the source row's code.
            return NomeRegistro("TBESTSITUACAO", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                                  {"CODIGO", origem.FieldByName("CODIGO").value()}});
        });
}

bool PedidoExisteContigencia(ContextoCopia& ctx, const std::string& Pedido) {
    bool Result = false;
    struct Aviso {
        ContextoCopia& ctx;
        const bool& achou;
        // The box is shown on every exit where the order was not found: an empty order, a probe
        // that finds nothing, or an error thrown by the conversion or the probe. An error from the
        // box itself is swallowed so it cannot disturb the caller's error.
        ~Aviso() {
            if (achou) return;
            try {
                ctx.Dialogos.messageBox("Pedido não encontrado no banco de dados contigencia!", "Validação",
                                        vcl::MsgIcon::Information);
            } catch (...) {
            }
        }
    } aviso{ctx, Result};
    if (Pedido.empty()) return Result;
    // As the header says, the typed number is padded to seven digits before the lookup.
    const std::string numero = StrZero(static_cast<double>(rtl::StrToInt(Pedido)), 7, 0);
    Result = ExisteRegistro(ctx.QueryContingencia, "TBVENPEDIDO",
                            {{"EMPRESA", db::Value(ctx.ajustes.SisCodEmpresaDestino)}, {"PEDIDO", db::Value(numero)}});
    return Result;
}

}  // namespace talvex::transfer
