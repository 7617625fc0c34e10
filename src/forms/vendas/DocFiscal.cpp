/*
 * Copies fiscal-printer Z reductions with their totalizers, and the fiscal document rows of
 * orders, from the official database into the contingency company. Each public entry builds a
 * Copiador with its step name and hands it either one record through base.um or a row query with a
 * per-row lambda through base.copia. The period copies' prepara step reads the destination's rows
 * of the period once into a ConjuntoDoDestino, so most presence checks need no query. copiaReducao
 * writes a reduction and all its totalizers in one batch. Fiscal document rows first get their
 * order copied through VerificaVendaEspecifica and are written under the number the destination
 * holds it.
 */
#include "forms/vendas/DocFiscal.h"

#include <map>
#include <stdexcept>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/LeituraEmBloco.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/vendas/Venda.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// Columns of the reduction insert; ValoresDasColunas turns them into the VALUES list, filled from
// the official row by name.
const char* const kReducao =
    "EMPRESA,ID_ECFREDUCAO,SERIE_ECF,CRZ,NRUSUARIO,COO,CRO,DATAMOV,DTHORAEMISSAO,VALORBRUTO,EMITIU_MEMORIAFISCAL";

using Valores = std::vector<std::pair<std::string, db::Value>>;

// The text on `q`, its values inlined (not opened).
void poe(db::Query& q, std::vector<std::string> linhas, const Valores& valores) {
    // Reset drops the previous text and state, so one query object serves statement after
    // statement.
    q.Reset();
    q.SQL().setLines(std::move(linhas));
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).setValue(valor);
    // Runs after every ParamByName, so the inlined text carries these values.
    Parametros(q.SQL());
}

void abre(db::Query& q, std::vector<std::string> linhas, const Valores& valores) {
    poe(q, std::move(linhas), valores);
    q.Open();
}

// The period of the movement tab.
db::Value dia(const std::string& texto) {
    // Parses the settings' text with the platform's date conversion and keeps only year, month and
    // day, matching the DATE(...) comparisons in the SQL.
    const rtl::DateParts d = rtl::DecodeDate(rtl::StrToDate(texto));
    return db::Value(db::Date{d.year, d.month, d.day});
}
// Both ends are inclusive, as every query uses >= and <=.
std::pair<db::Value, db::Value> periodo(const AjustesCopia& a) { return {dia(a.Inicio), dia(a.Fim)}; }

// The one reduction `id` (`a` null) or those of the movement period, on `q` (not opened).
void poeReducoes(db::Query& q, const std::string& empresa, long long id, const AjustesCopia* a) {
    std::vector<std::string> linhas{"SELECT * FROM dba.TBVENECF_REDUCAO ", "WHERE TBVENECF_REDUCAO.EMPRESA = :EMPRESA "};
    Valores valores{{"EMPRESA", db::Value(empresa)}};
    // A null a selects the single reduction by id; otherwise id is ignored and the emission day
    // must fall inside the period.
    if (!a) {
        linhas.push_back(" AND TBVENECF_REDUCAO.ID_ECFREDUCAO = :ID ");
        valores.emplace_back("ID", db::Value(static_cast<std::int64_t>(id)));
    } else {
        linhas.push_back("AND (DATE(DTHORAEMISSAO) >= :DATAINICIAL AND DATE(DTHORAEMISSAO) <= :DATAFINAL) ");
        const auto [inicio, fim] = periodo(*a);
        valores.emplace_back("DATAINICIAL", inicio);
        valores.emplace_back("DATAFINAL", fim);
    }
    linhas.push_back("ORDER BY  TBVENECF_REDUCAO.ID_ECFREDUCAO ");
    poe(q, std::move(linhas), valores);
}

// The current reduction of `z` with its totalizers, when the destination company lacks it: false
// when it has it.
// `doPeriodo`: the destination's reductions of the period, when read; one found there is present.
// `totaisLidos`: the period's totalizers, read with one statement; the reduction's are taken from them.
bool copiaReducao(ContextoCopia& ctx, Copiador& base, db::Query& z, db::Query& totais, const std::string& empresa,
                  const ConjuntoDoDestino* doPeriodo = nullptr, LinhasEmBloco* totaisLidos = nullptr) {
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const db::Value id = z.FieldByName("ID_ECFREDUCAO").value();
    ctx.probe(true);
    // The in-memory set is tried first; only a miss there costs a query to the destination.
    if (doPeriodo && doPeriodo->procura({id})) return false;
    if (base.existe("TBVENECF_REDUCAO", {{"EMPRESA", db::Value(destino)}, {"ID_ECFREDUCAO", id}})) return false;

    db::SqlText t;
    // One batch: the DECLARE opens a block each totalizer appends to, and its END is added only
    // after the loop.
    t.setLines({"BEGIN", " DECLARE @IDTOTALIZADOR INTEGER ", "INSERT INTO dba.TBVENECF_REDUCAO",
                std::string("(") + kReducao + ")", "VALUES", "(" + ValoresDasColunas(kReducao) + ")"});
    // Fills the reduction's parameters from the official row by name, given the destination
    // company.
    PreenchePorNome(t, z, {&destino, RegraObservacao::NaoSeAplica});
    Parametros(t);
    ctx.probe(false);
    PoeTotaisDaReducao(totais, empresa, id);
    // When the period's totalizers were read in bulk, this id's rows are taken out of them and
    // handed to totais ahead of Open; without a text key or bulk rows, totais runs its own
    // statement.
    if (const std::optional<std::string> k = ChaveDoValor(id); k && totaisLidos)
        totais.answerAhead(totaisLidos->colunas, totaisLidos->tira({*k}));
    totais.Open();
    for (; !totais.Eof(); totais.Next()) {
        // Each totalizer keeps its official id when the destination company lacks it, otherwise
        // takes the company's MAX plus one. Example: id 40 taken with max 62 inserts 63.
        t.Add("if not exists(SELECT NULL FROM DBA.TBVENECF_REDUCAO_TOTALIZADOR WHERE EMPRESA = :EMPRESA AND "
              "ID_ECFTOTALIZADOR = :ID_ECFTOTALIZADOR) BEGIN ");
        t.Add(" INSERT INTO dba.TBVENECF_REDUCAO_TOTALIZADOR");
        t.Add("  (EMPRESA,ID_ECFTOTALIZADOR,ID_ECFREDUCAO,TOTALIZADOR,VALOR)");
        t.Add(" VALUES");
        t.Add("  (:EMPRESA,:ID_ECFTOTALIZADOR,:ID_ECFREDUCAO,:TOTALIZADOR,:VALOR)");
        t.Add("END");
        t.Add("else begin ");
        t.Add("  SET @IDTOTALIZADOR = (SELECT MAX(ID_ECFTOTALIZADOR) + 1 FROM DBA.TBVENECF_REDUCAO_TOTALIZADOR "
              "WHERE EMPRESA = :EMPRESA) ");
        t.Add(" INSERT INTO dba.TBVENECF_REDUCAO_TOTALIZADOR");
        t.Add("  (EMPRESA,ID_ECFTOTALIZADOR,ID_ECFREDUCAO,TOTALIZADOR,VALOR)");
        t.Add(" VALUES");
        t.Add("  (:EMPRESA,@IDTOTALIZADOR,:ID_ECFREDUCAO,:TOTALIZADOR,:VALOR)");
        t.Add("END");
        PreenchePorNome(t, totais, {&destino, RegraObservacao::NaoSeAplica});
        // Inlined per totalizer, before the next block adds the same parameter names again.
        Parametros(t);
    }
    totais.Close();
    t.Add("END");
    Lote lote = base.lote();
    lote << t;
    ctx.probe(true);
    // The reduction and its totalizers go in one write; true is returned once it is written.
    base.grava(lote);
    return true;
}

// The orders of a reduction copied now, which the destination holds without one, get it; each
// update that fails is a failure of its order and the next goes on.
void ligaPedidos(ContextoCopia& ctx, Copiador& base, db::Query& z, db::Query& pedidos, db::Query& sonda,
                 const std::string& empresa) {
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const db::Value id = z.FieldByName("ID_ECFREDUCAO").value();
    ctx.probe(false);
    // Official orders that point at this reduction id.
    abre(pedidos, {"SELECT PEDIDO FROM  dba.TBVENPEDIDO ", "WHERE EMPRESA = :EMPRESA AND ID_ECFREDUCAO = :ID "},
         {{"EMPRESA", db::Value(empresa)}, {"ID", id}});
    for (; !pedidos.Eof(); pedidos.Next()) {
        const db::Value pedido = pedidos.FieldByName("PEDIDO").value();
        try {
            ctx.probe(true);
            abre(sonda, {"SELECT ID_ECFREDUCAO FROM  dba.TBVENPEDIDO", "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO"},
                 {{"EMPRESA", db::Value(destino)}, {"PEDIDO", pedido}});
            // Only a destination order that exists and holds NULL or 0 as reduction is updated; a
            // missing order or one tied to a reduction is left as is.
            const bool semReducao = !sonda.Eof() && (sonda.Fields(0).IsNull() || sonda.Fields(0).AsInteger() == 0);
            sonda.Close();
            if (!semReducao) continue;
            db::SqlText u;
            u.setLines({"UPDATE dba.TBVENPEDIDO SET ID_ECFREDUCAO = :ID ", "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO"});
            u.ParamByName("ID").setValue(id);
            u.ParamByName("EMPRESA").setAsString(destino);
            u.ParamByName("PEDIDO").setValue(pedido);
            Parametros(u);
            Lote lote = base.lote();
            lote << u;
            base.grava(lote);
        } catch (...) {
            base.falha(NomeRegistro("TBVENPEDIDO", {{"EMPRESA", db::Value(destino)}, {"PEDIDO", pedido}}));
        }
    }
    pedidos.Close();
}

Chave chaveReducao(const std::string& empresa, const db::Value& id) {
    return {{"EMPRESA", db::Value(empresa)}, {"ID_ECFREDUCAO", id}};
}

}  // namespace

// Copies one reduction by id: SemPasso when the official database lacks it, Ignorado when the
// destination has it, Copiado when written. Orders are not linked here, unlike the period copy.
ResultadoCopia CopiaReducaoZ(ContextoCopia& ctx, const std::string& pEmpresa, long long id) {
    Copiador base(ctx, {.passo = "Redução Z", .traco = kTracoReducao});
    db::Query z("QueryReducao"), totais("QueryReducaoTotais");
    z.DatabaseName = totais.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    return base.um(NomeRegistro("TBVENECF_REDUCAO", chaveReducao(pEmpresa, db::Value(static_cast<std::int64_t>(id)))),
                   [&] {
                       ctx.probe(false);
                       PoeReducao(z, pEmpresa, id);
                       z.Open();
                       if (z.Eof()) return Desfecho::SemPasso;
                       const Desfecho d =
                           copiaReducao(ctx, base, z, totais, pEmpresa) ? Desfecho::Copiado : Desfecho::Ignorado;
                       z.Close();
                       return d;
                   });
}

ResultadoCopia VerificaDadosPAFECF(ContextoCopia& ctx, const std::string& pEmpresa, long long ReducaoEspecifica) {
    // A non-zero id copies only that reduction, through CopiaReducaoZ.
    if (ReducaoEspecifica != 0) return CopiaReducaoZ(ctx, pEmpresa, ReducaoEspecifica);
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    Copiador base(ctx, {.passo = "Dados PAF-ECF", .progresso = {.barra = &ctx.ProgressBarUni}, .traco = kTracoReducao});
    db::Query z("QueryReducao"), totais("QueryReducaoTotais"), pedidos("QueryReducaoPedidos"), sonda("QueryReducaoSonda");
    z.DatabaseName = totais.DatabaseName = pedidos.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    sonda.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    // The destination's reductions printed in the period, read before the first row; the official
    // totalizers of the period's reductions too.
    ConjuntoDoDestino doPeriodo;
    std::optional<LinhasEmBloco> totaisLidos;
    const LidasEmBlocoDaCopia guarda(totais);
    return base.copia(
        {.query = &z,
         .prepara =
             [&] {
                 const auto [inicio, fim] = periodo(ctx.ajustes);
                 ctx.probe(true);
                 // One key column, matching the single column selected; copiaReducao probes it
                 // with {id}.
                 doPeriodo.carrega(sonda,
                                   {"SELECT ID_ECFREDUCAO FROM DBA.TBVENECF_REDUCAO WHERE EMPRESA = " + LiteralTexto(destino) +
                                    " AND DATE(DTHORAEMISSAO) >= " + Literal(inicio) + " AND DATE(DTHORAEMISSAO) <= " +
                                    Literal(fim)},
                                   1);
                 ctx.probe(false);
                 const std::string e = LiteralTexto(pEmpresa);
                 // One statement reads every totalizer of the period's official reductions,
                 // grouped by ID_ECFREDUCAO so copiaReducao can take out each reduction's rows.
                 totaisLidos = LeEmBloco(totais, {"SELECT * FROM DBA.TBVENECF_REDUCAO_TOTALIZADOR WHERE EMPRESA = " + e +
                                                  " AND ID_ECFREDUCAO IN (SELECT ID_ECFREDUCAO FROM DBA.TBVENECF_REDUCAO "
                                                  "WHERE EMPRESA = " + e + " AND DATE(DTHORAEMISSAO) >= " + Literal(inicio) +
                                                  " AND DATE(DTHORAEMISSAO) <= " + Literal(fim) + ")"},
                                         {"ID_ECFREDUCAO"});
                 return true;
             },
         .linhas = [&](db::Query& q) { poeReducoes(q, pEmpresa, 0, &ctx.ajustes); },
         .contaLinhas = true},
        [&] {
            // An unset totaisLidos passes null, and copiaReducao then reads each reduction's
            // totalizers itself.
            if (!copiaReducao(ctx, base, z, totais, pEmpresa, &doPeriodo, totaisLidos ? &*totaisLidos : nullptr))
                return Desfecho::Ignorado;
            // Orders are linked only for a reduction written now; one already present leaves its
            // orders untouched.
            ligaPedidos(ctx, base, z, pedidos, sonda, pEmpresa);
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBVENECF_REDUCAO", chaveReducao(pEmpresa, z.FieldByName("ID_ECFREDUCAO").value())); });
}

namespace {

// Whether the destination's order `pedido` holds the row: the same kind and moment.
bool docExiste(db::Query& sonda, const std::string& destino, const std::string& pedido, db::Query& d) {
    // Present means a row of the same order, kind and document moment; the official
    // IDSEQPEDIDODOCFISCAL is not compared, since the insert may give the row another id.
    return ExisteRegistro(sonda, "TBVENPEDIDO_DOC_FISCAL",
                          {{"EMPRESA", db::Value(destino)},
                           {"PEDIDO", db::Value(pedido)},
                           {"TIPODOC", d.FieldByName("TIPODOC").value()},
                           {"DATADOC", d.FieldByName("DATADOC").value()}});
}

}  // namespace

ResultadoCopia VerificaMovDocFisal(ContextoCopia& ctx, const std::string& pEmpresa, const std::string& pPedido) {
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    // An empty pPedido copies the whole period with a progress bar; otherwise only the rows of
    // that order.
    const bool doPeriodo = pPedido.empty();
    Copiador base(ctx, {.passo = "Doc.Fiscal",
                        .canal = {.memo = true, .prefixoMemo = kPrefixoDocFiscal},
                        .paraNaFalha = true,
                        .progresso = {.barra = doPeriodo ? &ctx.ProgressBarUni : nullptr},
                        .traco = kTracoDocFiscal});
    db::Query linhas("QueryDocFiscal"), sonda("QueryDocFiscalSonda");
    std::map<std::string, std::string> vistos;  // official order -> its number in the destination
    std::map<std::string, std::string> falhas;  // official order -> why it could not be copied
    // The destination's rows of the period, by the probe's key: a row found there is present.
    ConjuntoDoDestino doPeriodoNoDestino;
    linhas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    sonda.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    return base.copia(
        {.query = &linhas,
         .prepara =
             [&] {
                 ctx.probe(false);
                 // One order's rows: the connection's probe of the catalogue has the answer already.
                 if (!doPeriodo && ctx.ajustes.ExisteTabelaDocFiscal) return true;
                 // The catalogue query tells whether the official database has the table; without
                 // it the step fails before reading any row.
                 abre(ctx.QueryPesquisa, {"SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'TBVENPEDIDO_DOC_FISCAL' "}, {});
                 const bool existe = !ctx.QueryPesquisa.Eof();
                 ctx.QueryPesquisa.Close();
                 if (!existe) throw std::runtime_error("O banco oficial não tem a tabela TBVENPEDIDO_DOC_FISCAL");
                 if (doPeriodo) {
                     const auto [inicio, fim] = periodo(ctx.ajustes);
                     ctx.probe(true);
                     // Three key columns, probed below with the destination number, TIPODOC and
                     // DATADOC.
                     doPeriodoNoDestino.carrega(
                         sonda,
                         {"SELECT PEDIDO, TIPODOC, DATADOC FROM DBA.TBVENPEDIDO_DOC_FISCAL",
                          "WHERE EMPRESA = " + LiteralTexto(destino) + " AND DATE(DATADOC) >= " + Literal(inicio) +
                              " AND DATE(DATADOC) <= " + Literal(fim)},
                         3);
                     ctx.probe(false);
                 }
                 return true;
             },
         .linhas =
             [&](db::Query& q) {
                 // The single-order text comes from PoeDocFiscalDoPedido.
                 if (!doPeriodo) return PoeDocFiscalDoPedido(q, pEmpresa, pPedido);
                 const auto [inicio, fim] = periodo(ctx.ajustes);
                 poe(q,
                     {"SELECT * from dba.TBVENPEDIDO_DOC_FISCAL ", "WHERE  EMPRESA = :EMPRESA AND ",
                      "(DATE(DATADOC)  >= :DtIni AND DATE(DATADOC) <= :DtFim)   "},
                     {{"EMPRESA", db::Value(pEmpresa)}, {"DtIni", inicio}, {"DtFim", fim}});
             },
         .contaLinhas = true},
        [&] {
            // An order with several rows is made present (or given what it lacks) once.
            const std::string oficial = linhas.FieldByName("PEDIDO").AsString();
            auto vista = vistos.find(oficial);
            if (vista == vistos.end()) {
                // A row of an order that could not be copied would name no order: left out (the
                // order's copy said why, once), and the copy goes on.
                if (const auto f = falhas.find(oficial); f != falhas.end()) throw FalhaRegistrada(f->second, true);
                // The order is copied or found once: its destination number is cached in vistos,
                // its first error in falhas, so later rows of the same order repeat neither the
                // copy nor the message.
                const ResultadoVenda v = VerificaVendaEspecifica(ctx, pEmpresa, oficial, false);
                if (!v.copia.ok()) throw FalhaRegistrada(falhas.emplace(oficial, v.copia.primeiroErro).first->second, true);
                vista = vistos.emplace(oficial, v.pedido).first;
            }
            // An empty cached number means the destination holds no copy, and the row is skipped.
            const ResultadoVenda v{{}, vista->second};
            if (v.pedido.empty()) return Desfecho::Ignorado;  // an order the official database does not hold whole
            ctx.probe(true);
            // The row goes to the order under the number the contingency database holds it.
            const bool presente =
                doPeriodoNoDestino.procura({db::Value(v.pedido), linhas.FieldByName("TIPODOC").value(),
                                            linhas.FieldByName("DATADOC").value()}) ||
                docExiste(sonda, destino, v.pedido, linhas);
            db::SqlText t;
            // The insert keeps the official IDSEQPEDIDODOCFISCAL when the destination company
            // lacks it, else uses MAX plus one; it runs in both cases. Example: id 57 taken with
            // max 90 inserts 91.
            t.setLines({"BEGIN", "  DECLARE @IDDOC INTEGER ", "  SELECT @IDDOC = :IDSEQPEDIDODOCFISCAL ",
                        "  IF EXISTS(SELECT NULL FROM dba.TBVENPEDIDO_DOC_FISCAL WHERE EMPRESA = :EMPRESA AND "
                        "IDSEQPEDIDODOCFISCAL = :IDSEQPEDIDODOCFISCAL)  ",
                        "  SELECT @IDDOC = (SELECT MAX(IDSEQPEDIDODOCFISCAL) FROM dba.TBVENPEDIDO_DOC_FISCAL "
                        "WHERE EMPRESA = :EMPRESA) + 1  ",
                        "     INSERT INTO dba.TBVENPEDIDO_DOC_FISCAL", "      (EMPRESA,IDSEQPEDIDODOCFISCAL,PEDIDO,DATADOC,TIPODOC)",
                        "     VALUES", "      (:EMPRESA,@IDDOC,:PEDIDO,:DATADOC,:TIPODOC)", "END"});
            PreenchePorNome(t, linhas, {&destino, RegraObservacao::NaoSeAplica});
            // PEDIDO is set after the fill so the row names the destination's number, which may
            // differ from the official one.
            t.ParamByName("PEDIDO").setAsString(v.pedido);
            Parametros(t);
            Lote lote = base.lote();
            lote << t;
            // A row there already leaves its batch in the trace only, which keeps the last one built.
            if (presente) {
                // base.guard keeps the batch for the trace without writing it.
                base.guarda(lote);
                return Desfecho::Ignorado;
            }
            base.grava(lote);
            return Desfecho::Copiado;
        },
        [&] {
            // Failures are named by the official company and row id, not by the destination's.
            return NomeRegistro("TBVENPEDIDO_DOC_FISCAL",
                                {{"EMPRESA", db::Value(pEmpresa)},
                                 {"IDSEQPEDIDODOCFISCAL", linhas.FieldByName("IDSEQPEDIDODOCFISCAL").value()}});
        });
}

// A null settings pointer selects the single-reduction branch of poeReducoes.
void PoeReducao(db::Query& q, const std::string& empresa, long long id) { poeReducoes(q, empresa, id, nullptr); }

void PoeTotaisDaReducao(db::Query& q, const std::string& empresa, const db::Value& id) {
    // Sets the text only; copiaReducao opens it after answering it ahead from bulk rows where it
    // can.
    poe(q, {"SELECT * FROM  dba.TBVENECF_REDUCAO_TOTALIZADOR", "WHERE EMPRESA = :EMPRESA AND ID_ECFREDUCAO = :ID "},
        {{"EMPRESA", db::Value(empresa)}, {"ID", id}});
}

void PoeDocFiscalDoPedido(db::Query& q, const std::string& empresa, const std::string& pedido) {
    // Also the row source of VerificaMovDocFisal for a single order.
    poe(q, {"SELECT * from dba.TBVENPEDIDO_DOC_FISCAL ", "WHERE  EMPRESA = :EMPRESA AND ", " PEDIDO = :PEDIDO "},
        {{"EMPRESA", db::Value(empresa)}, {"PEDIDO", db::Value(pedido)}});
}

}  // namespace talvex::transfer
