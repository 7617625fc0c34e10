// The three selection steps: caption, count and rows on QueryTrabalho, each row handed to its
// copy, and the end caption; and the three selections.
#include "forms/cadastros/Alterados.h"

#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/FiltroSigla.h"
#include "forms/cadastros/Produto.h"
#include "forms/copiador/Copiador.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace copiador;

namespace {

// A step of the registers run: caption `legenda`, each row's caption `prefixo` n de m, `fim` at its
// end; a write of its own runs as one text.
Descricao passo(ContextoCopia& ctx, const std::string& legenda, const std::string& prefixo, const std::string& fim) {
    // Every step built here reports on the same label and bar of the context (LabelInfoCad,
    // ProgressBarRepCad); Contador(prefixo) makes each row's caption from the prefix, so the
    // customer step shows "Cliente: " followed by its n de m.
    return {.passo = legenda,
            .progresso = {.rotulo = &ctx.LabelInfoCad,
                          .barra = &ctx.ProgressBarRepCad,
                          .legenda = legenda,
                          .legendaDaLinha = Contador(prefixo),
                          .fim = fim},
            .escrita = Escrita::Simples};
}

// A called copy's outcome as the row's: its failure is in the run log already.
Desfecho desfecho(const ResultadoCopia& r) {
    // A failed copy becomes a thrown FalhaRegistrada carrying its first error, so the row never
    // comes back as Copiado or Ignorado.
    if (!r.ok()) throw FalhaRegistrada(r.primeiroErro);
    // Any copied count above zero gives Copiado; a call that succeeded with copiados at 0 gives
    // Ignorado.
    return r.copiados ? Desfecho::Copiado : Desfecho::Ignorado;
}

// Each text becomes its own SQL line, in the list's order.
void adiciona(db::Query& q, std::initializer_list<const char*> linhas) {
    for (const char* l : linhas) q.SQL().Add(l);
}

}  // namespace

// Counts and then reads the company's customer codes from TBUNICLIFORDADOS joined to TBUNICLIFOR,
// and hands each code to VerificaCliente as that row's copy.
ResultadoCopia ReplicaClientes(ContextoCopia& ctx) {
    const AjustesCopia& a = ctx.ajustes;
    const Dia& data = a.DataVerCli;
    const bool novos = a.RepCliente, atualizar = a.CliAtualizar;
    // One filter serves both the count and the rows selection, so the count the progress uses
    // matches the rows read.
    auto filtro = [&](db::Query& q) {
        q.SQL().Add("WHERE TBUNICLIFOR.EMPRESA = :EMPRESA  ");
        // Without DataVerCli no date condition is added and every customer of the company is
        // taken; with it, RepCliente adds the registered-since test, CliAtualizar the
        // changed-or-credit-authorised-since test, joined by "or" when both are on.
        if (data) {
            q.SQL().Add("AND (");
            if (novos) q.SQL().Add(" (TBUNICLIFORDADOS.DATA_CADASTRO >= :DATA) ");
            if (novos && atualizar) q.SQL().Add("or ");
            if (atualizar)
                adiciona(q, {" ( (TBUNICLIFOR.DATA_ALTERACAO >= :DATA) or  ",
                             "  exists (select null from dba.tbunicliforcredito where tbunicliforcredito.codigo = "
                             "tbuniclifor.codigo and tbunicliforcredito.empresa = tbuniclifor.empresa and "
                             "date(DATA_AUTORIZACAO) >= :data) ",
                             " ) "});
            q.SQL().Add(")");
            // FindParam rather than ParamByName, since the :DATA marker is only in the text when
            // one of the two date branches was added.
            if (db::Param* p = q.SQL().FindParam("DATA")) p->setValue(DataDe(*data));
        }
        // :EMPRESA is always present, from the filter's first line.
        q.ParamByName("EMPRESA").setAsString(a.SisCodEmpresa);
        Parametros(q.SQL());
    };
    const std::string juncao = "FROM dba.TBUNICLIFORDADOS JOIN dba.TBUNICLIFOR ON TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO ";
    // The customer step ends on kLegendaSucesso as it is, without the period the product step
    // adds.
    Copiador base(ctx, passo(ctx, "Cliente", "Cliente: ", kLegendaSucesso));
    // The row callbacks read the current row of the rows selection through this query, so they
    // must only run while Copiador walks it.
    db::Query& q = ctx.QueryTrabalho;
    return base.copia(
        {.contagem =
             [&](db::Query& c) {
                 c.SQL().Add("SELECT count(*) " + juncao);
                 filtro(c);
             },
         .linhas =
             [&](db::Query& c) {
                 c.SQL().Add("SELECT TBUNICLIFORDADOS.CODIGO " + juncao);
                 filtro(c);
             }},
        [&] { return desfecho(transfer::VerificaCliente(ctx, a.SisCodEmpresa, q.Fields(0).AsString(), false, false, true)); },
        [&] { return "TBUNICLIFORDADOS (CODIGO = " + LiteralTexto(q.Fields(0).AsString()) + ")"; });
}

namespace {

// The link written when missing, the values in the text; registered now by "AUTOR". No trigger
// switch and nothing saved.
void escreveRegra(Copiador& base, const std::string& cliente, const std::string& regra) {
    Lote l = base.lote();
    // The IF NOT EXISTS guard makes writing an existing link change nothing, so the second attempt
    // after a failure cannot duplicate a link the first one managed to write.
    l << "BEGIN " << "    DECLARE @IDREGRA INTEGER" << "    DECLARE @CLIENTE VARCHAR(06)" << "    SET @IDREGRA = " + regra
      << "    SET @CLIENTE = " + LiteralTexto(cliente)
      << "    IF NOT EXISTS (SELECT NULL FROM dba.tbunicliforregracomercial WHERE CLIENTE = @CLIENTE AND  "
         "ID_REGRACOMERCIAL = @IDREGRA) "
      << "    BEGIN" << "       INSERT INTO dba.tbunicliforregracomercial"
      << "       (CLIENTE,ID_REGRACOMERCIAL,DATA_CADASTRO,USUARIO,STATUS) " << "       VALUES"
      << "       (@CLIENTE,@IDREGRA,NOW(*),'AUTOR','A') " << "    END " << "END ";
    base.grava(l, "");
}

}  // namespace

// Copies every active ('A') business-rule link of the company's customers, reached by key joins
// through the customer tables, one guarded insert per link.
ResultadoCopia ReplicaRegraClientes(ContextoCopia& ctx) {
    const std::string& empresa = ctx.ajustes.SisCodEmpresa;
    auto resto = [&](db::Query& q) {
        adiciona(q, {"key join dba.tbuniclifordados ", "key join dba.tbuniclifor ",
                     "where empresa = :EMPRESA AND tbunicliforregracomercial.STATUS = 'A' "});
        q.ParamByName("EMPRESA").setAsString(empresa);
        Parametros(q.SQL());
    };
    Copiador base(ctx, passo(ctx, "Regra do Cliente", "RegraCliente: ", kLegendaSucesso));
    db::Query& q = ctx.QueryTrabalho;
    return base.copia(
        {.contagem =
             [&](db::Query& c) {
                 c.SQL().Add("select count(*) from dba.tbunicliforregracomercial ");
                 resto(c);
             },
         .linhas =
             [&](db::Query& c) {
                 c.SQL().Add("select tbunicliforregracomercial.* from dba.tbunicliforregracomercial ");
                 resto(c);
             }},
        [&] {
            // The customer and rule values are read once before the first attempt because the
            // retry needs the same values.
            const std::string cliente = q.FieldByName("CLIENTE").AsString();
            const std::string regra = Literal(q.FieldByName("ID_REGRACOMERCIAL").value());
            // The first attempt's exception, whatever its type, is swallowed here; only the second
            // attempt's failure leaves this callback.
            try {
                escreveRegra(base, cliente, regra);
                return Desfecho::Copiado;
            } catch (...) {
            }
            // Its customer may be missing: copied first, then the link once more.
            base.somaFalhas(transfer::VerificaCliente(ctx, empresa, cliente, false, false, true));
            // A failure here propagates as the row's failure; any failures of the customer copy
            // were already added by somaFalhas.
            escreveRegra(base, cliente, regra);
            return Desfecho::Copiado;
        },
        [&] {
            // The row is named by both key values, CLIENTE as a text literal and ID_REGRACOMERCIAL
            // in its own literal form.
            return "tbunicliforregracomercial (CLIENTE = " + LiteralTexto(q.FieldByName("CLIENTE").AsString()) +
                   ", ID_REGRACOMERCIAL = " + Literal(q.FieldByName("ID_REGRACOMERCIAL").value()) + ")";
        });
}

// Counts and reads the company's product codes from TBESTPRODUTO and hands each to
// VerificaProduto; with a date, changed products come from a second branch checking
// TBESTPRODUTOdadosant.
ResultadoCopia ReplicaProdutos(ContextoCopia& ctx) {
    const AjustesCopia& a = ctx.ajustes;
    const Dia& data = a.DataVerProd;
    const bool novos = a.RepProduto, atualizar = a.ProdAtualizar;
    // The sigla warning, when there is one, goes to the run log before the step begins.
    if (const auto aviso = transfer::AvisoSigla(a)) Loga(ctx.MemoLogExecucao, *aviso);
    auto monta = [&](db::Query& q, const std::string& select, bool contagem) {
        q.SQL().Add(select);
        // With IgnorarProdutosInativos, products with status 'E' are left out; the count and rows
        // texts differ only in letter case.
        q.SQL().Add(a.IgnorarProdutosInativos
                        ? (contagem ? "WHERE EMPRESA = :EMPRESA and status <> 'E' " : "WHERE EMPRESA = :EMPRESA AND STATUS <> 'E' ")
                        : "WHERE EMPRESA = :EMPRESA  ");
        // Without DataVerProd no date test is added, so every product of the company is read,
        // which is how the benchmark's second run updates all of them.
        if (novos && data) q.SQL().Add(" AND DATA_CADASTRO >= :DATA ");
        transfer::AdicionaSiglaProdutoRep(q, a);
        if (atualizar && data) {
            // UNION ALL keeps every row of both branches, so a code matching both parts is read
            // twice.
            q.SQL().Add("UNION ALL ");
            q.SQL().Add(select);
            q.SQL().Add(a.IgnorarProdutosInativos ? "WHERE EMPRESA = :EMPRESA and status <> 'E' AND EXISTS "
                                                  : "WHERE EMPRESA = :EMPRESA and EXISTS ");
            adiciona(q, {"(SELECT NULL FROM dba.TBESTPRODUTOdadosant ",
                         "WHERE TBESTPRODUTOdadosant.EMPRESA = TBESTPRODUTO.EMPRESA AND ",
                         "TBESTPRODUTOdadosant.CODIGO_INT = TBESTPRODUTO.CODIGO_INT AND ",
                         "DATE(TBESTPRODUTOdadosant.DATAHORA) >= :DATA) "});
            // Each branch of the union has its own WHERE, so the sigla filter is appended to each
            // separately.
            transfer::AdicionaSiglaProdutoRep(q, a);
        }
        q.ParamByName("EMPRESA").setAsString(a.SisCodEmpresa);
        if (db::Param* p = q.SQL().FindParam("DATA")) p->setValue(DataDe(*data));
        Parametros(q.SQL());
    };
    // kLegendaSucesso plus a period is the caption shown when the step ends.
    Copiador base(ctx, passo(ctx, "Produto", "Produto: ", std::string(kLegendaSucesso) + "."));
    db::Query& q = ctx.QueryTrabalho;
    return base.copia(
        {.contagem = [&](db::Query& c) { monta(c, "SELECT count(*) FROM dba.TBESTPRODUTO ", true); },
         .linhas = [&](db::Query& c) { monta(c, "SELECT CODIGO_INT FROM dba.TBESTPRODUTO ", false); }},
        [&] { return desfecho(transfer::VerificaProduto(ctx, a.SisCodEmpresa, q.Fields(0).AsString(), true, false)); },
        [&] { return "TBESTPRODUTO (CODIGO_INT = " + LiteralTexto(q.Fields(0).AsString()) + ")"; });
}

}  // namespace talvex::replication
