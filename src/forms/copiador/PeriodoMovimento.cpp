/*
 * Builds the selection for a period copy as a Selecao: its preparation probes the official
 * connection, and its row source resets the query, loads the given text, sets the company and both
 * period dates, then inlines the parameters.
 */
#include "forms/copiador/PeriodoMovimento.h"

#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

copiador::Selecao SelecaoDoPeriodo(copiador::ContextoCopia& ctx, db::Query& q, std::vector<std::string> linhas,
                                   const std::string& empresa, const std::string& inicio, const std::string& fim) {
    return {.query = &q,
            .prepara =
                [&ctx] {
                    ctx.probe(false);
                    return true;
                },
            .linhas =
                [&ctx, linhas = std::move(linhas), empresa, inicio, fim](db::Query& s) {
                    s.Reset();
                    s.SQL().setLines(linhas);
                    s.ParamByName("EMPRESA").setAsString(empresa);
                    // Inicio and Fim are read from ctx.ajustes each time the rows are asked for,
                    // not when the selection is built.
                    s.ParamByName(inicio).setAsDate(rtl::StrToDate(ctx.ajustes.Inicio));
                    s.ParamByName(fim).setAsDate(rtl::StrToDate(ctx.ajustes.Fim));
                    Parametros(s.SQL());
                },
            .contaLinhas = true};
}

}  // namespace talvex::transfer
