/*
 * Copies the period's open stock entries from the official database into the contingency database.
 * VerificaEntrada runs a Copiador over entrada::Selecao. Before each entry, preparaEntrada makes
 * sure its supplier, nature and payment term exist. The main step skips entries already in the
 * destination, prefetches official rows through EntradasEmBloco, builds the entry's batch with
 * entrada::TextoDoLote, and writes it. TextoDoLote first copies each product the entry names, with
 * its product-supplier link. EntradasEmBloco lists the selection once, then for each part of 100
 * entries reads each related table with one IN query and hands the rows to its query as answers
 * ahead.
 */
#include "forms/estoque/entradas/Entrada.h"

#include <set>
#include <vector>

#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/FiltroSigla.h"
#include "forms/cadastros/ForProd.h"
#include "forms/cadastros/Produto.h"
#include "forms/cadastros/ProdutoPassos.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/LeituraEmBloco.h"
#include "forms/estoque/entradas/EntradaPassos.h"
#include "framework/SqlLiterals.h"
#include "platform/db/FieldConvert.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

using namespace copiador;

namespace entrada {

// Only entries with status 'A' are selected. The ESF nature filter applies unless
// IgnorarEntradaESF is set. Dates compare on DATE(DATA_DIGITACAO), inclusive at both ends.
// Ordering by DATA_DIGITACAO gives EntradasEmBloco the same order the copy walks.
void Selecao(const AjustesCopia& a, db::Query& q, const std::string& empresa) {
    q.Reset();
    db::SqlText& s = q.SQL();
    s.Add("SELECT CAST(TBESTENTRADA.OBSERVACAO AS VARCHAR(255)) AS OBSERVACAO,TBESTENTRADA.*, ");
    s.Add("TBESTPRAZOCOMPRA.DESCRICAO AS DESCRICAO_PRAZOCOMPRA,");
    s.Add("TBESTPRAZOCOMPRA.PARCELAS  AS PARCELAS_PRAZOCOMPRA,");
    s.Add("TBESTPRAZOCOMPRA.USUARIO   AS USUARIO_PRAZOCOMPRA,");
    s.Add("TBESTPRAZOCOMPRA.CHEQUE_PREDATADO AS CHPRE_PRAZOCOMPRA");
    s.Add("FROM DBA.TBESTENTRADA ");
    s.Add("JOIN DBA.TBESTNATUREZA ON TBESTENTRADA.EMPRESA = TBESTNATUREZA.EMPRESA AND ");
    s.Add("TBESTENTRADA.COD_NAT_OPERACAO = TBESTNATUREZA.CODIGO ");
    s.Add("LEFT OUTER JOIN DBA.TBESTPRAZOCOMPRA ON TBESTENTRADA.EMPRESA = TBESTPRAZOCOMPRA.EMPRESA AND ");
    s.Add("TBESTENTRADA.PRAZO_COMPRA = TBESTPRAZOCOMPRA.CODIGO ");
    s.Add("WHERE TBESTENTRADA.EMPRESA = :EMPRESA AND TBESTENTRADA.STATUS = 'A' ");
    if (!a.IgnorarEntradaESF) s.Add("AND TBESTNATUREZA.GERA_ICMS = 'S' AND TBESTNATUREZA.INTEGRADO_ESF = 'S' ");
    AdicionaSiglaEntradaRep(q, a);
    s.Add("AND DATE(TBESTENTRADA.DATA_DIGITACAO) >= :DATAI AND DATE(TBESTENTRADA.DATA_DIGITACAO) <= :DATAF ");
    s.Add("ORDER BY TBESTENTRADA.DATA_DIGITACAO ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DATAI").setAsDate(rtl::StrToDate(a.Inicio));
    q.ParamByName("DATAF").setAsDate(rtl::StrToDate(a.Fim));
    Parametros(s);
}

}  // namespace entrada

namespace {

// The first pass for the current entry: its supplier, then its nature of operation (false when the
// contingency database lacks it), then its payment term.
bool preparaEntrada(Copiador& base, db::Query& e, const std::string& pEmpresa) {
    ContextoCopia& ctx = base.ctx;
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const ResultadoCopia fornecedor =
        VerificaCliente(ctx, pEmpresa, e.FieldByName("FORNECEDOR").AsString(), false, true, false);
    // A failed supplier copy ends the entry with the error that copy already logged.
    if (!fornecedor.ok()) throw FalhaRegistrada(fornecedor.primeiroErro);

    ctx.probe(true);
    if (!ExisteRegistro(ctx.QueryContingencia, "TBESTNATUREZA",
                        {{"EMPRESA", db::Value(destino)}, {"CODIGO", e.FieldByName("COD_NAT_OPERACAO").value()}}))
        return false;

    const db::Field& prazo = e.FieldByName("PRAZO_COMPRA");
    // A term the official database lacks as well has nothing to copy.
    if (prazo.IsNull() || prazo.AsString().empty() || e.FieldByName("DESCRICAO_PRAZOCOMPRA").IsNull()) return true;
    // An existing term is left as it is. Only a missing one is inserted, using the official term's
    // columns that the selection brought in under their aliases.
    if (ExisteRegistro(ctx.QueryContingencia, "TBESTPRAZOCOMPRA",
                       {{"EMPRESA", db::Value(destino)}, {"CODIGO", prazo.value()}}))
        return true;
    db::SqlText t;
    t.Add("INSERT INTO DBA.TBESTPRAZOCOMPRA ");
    t.Add("(EMPRESA,CODIGO,DESCRICAO,PARCELAS,USUARIO,CHEQUE_PREDATADO) ");
    t.Add("VALUES (:EMPRESA,:CODIGO,:DESCRICAO,:PARCELAS,:USUARIO,:CHEQUE_PREDATADO) ");
    t.ParamByName("EMPRESA").setAsString(destino);
    t.ParamByName("CODIGO").setValue(prazo.value());
    t.ParamByName("DESCRICAO").setValue(e.FieldByName("DESCRICAO_PRAZOCOMPRA").value());
    t.ParamByName("PARCELAS").setValue(e.FieldByName("PARCELAS_PRAZOCOMPRA").value());
    t.ParamByName("USUARIO").setValue(e.FieldByName("USUARIO_PRAZOCOMPRA").value());
    t.ParamByName("CHEQUE_PREDATADO").setValue(e.FieldByName("CHPRE_PRAZOCOMPRA").value());
    Parametros(t);
    // Written as a batch of its own before the entry's batch, so the entry's PRAZO_COMPRA finds
    // its term.
    Lote l = base.lote();
    l << t;
    base.grava(std::move(l), "");
    return true;
}

// The official rows the batches of the period's entries read (their items and other rows, the items'
// stock movements, the update path's reads of the products they name), read for 100 entries at a
// time and handed to the official database's component as each entry's own reads' answers.
class EntradasEmBloco {
public:
    // `q_` must be declared before `guarda_`, because the guard is built from it and members are
    // built in declaration order.
    EntradasEmBloco(ContextoCopia& ctx, std::string empresa, bool movimentos)
        : ctx_(ctx), empresa_(std::move(empresa)), movimentos_(movimentos), q_("QueryEntradasEmBloco"), guarda_(q_) {
        q_.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    }
    // Before entry `e` (the selection's row) is written: the part of the period it begins, when not read.
    void antes(db::Query& e) {
        // The whole selection is listed once, on the first call.
        if (!listadas_) lista();
        if (const auto parte = entradas_.parte(chaveDe(e))) le(parte->first, parte->second);
    }

private:
    // FORNECEDOR, NUMERO_NF, SERIE: what an entry's rows are found by.
    static std::vector<db::Value> chaveDe(db::Query& e) {
        return {e.FieldByName("FORNECEDOR").value(), e.FieldByName("NUMERO_NF").value(), e.FieldByName("SERIE").value()};
    }
    void lista() {
        listadas_ = true;
        entrada::Selecao(ctx_.ajustes, q_, empresa_);
        // Runs the same selection as the copy, so positions in `entradas_` follow the copy's
        // order.
        for (q_.Open(); !q_.Eof(); q_.Next()) entradas_.acrescenta(chaveDe(q_));
        q_.Close();
    }
    void le(std::size_t de, std::size_t ate) {
        std::vector<db::Value> nfs;
        // Index 1 is NUMERO_NF, following chaveDe. The IN list filters on the number alone; rows
        // of another supplier or series with the same number are separated by the three-column key
        // in `tira`. Entries without a usable key are left out.
        for (std::size_t i = de; i < ate; ++i)
            if (ChaveDosValores(entradas_[i])) nfs.push_back(entradas_[i][1]);
        if (nfs.empty()) return;
        const std::string in = ListaLiteral(nfs);
        const std::string e = LiteralTexto(empresa_);
        std::set<long long> ids;
        std::set<std::string> produtos;
        for (const std::string& tabela : entrada::TabelasDaEntrada()) {
            std::optional<LinhasEmBloco> l = LeEmBloco(
                q_, {"SELECT * FROM DBA." + tabela + " WHERE EMPRESA = " + e + " AND NUMERO_NF IN (" + in + ")"},
                {"FORNECEDOR", "NUMERO_NF", "SERIE"});
            // A table whose block read gives nothing is skipped.
            if (!l) continue;
            const bool itens = tabela == "TBESTITENSENTRADA";
            const std::size_t produto = l->coluna("PRODUTO"), id = l->coluna("IDENTIFICADOR");
            for (std::size_t i = de; i < ate; ++i) {
                const auto k = ChaveDosValores(entradas_[i]);
                if (!k) continue;
                db::PackedRows linhas = l->tira(*k);
                LinhasEmBloco::Linha r;
                // Only the items table feeds the product and identifier sets. The `< r.size()`
                // checks cover rows that lack those columns.
                for (std::size_t j = 0; itens && j < linhas.size(); ++j) {
                    linhas.row(j, r);
                    if (produto < r.size() && !r[produto].isNull()) produtos.insert(db::FieldString(r[produto]));
                    // Only non-zero 64-bit identifiers are kept; the set drops duplicates.
                    if (id < r.size() && r[id].is<std::int64_t>() && r[id].get<std::int64_t>() != 0)
                        ids.insert(r[id].get<std::int64_t>());
                }
                // Each keyed entry in the part gets an answer for this table, empty when `tira`
                // finds no rows for it.
                entrada::PoeDaEntrada(q_, tabela, {entradas_[i][0], entradas_[i][1], entradas_[i][2]}, empresa_);
                q_.answerAhead(l->colunas, std::move(linhas));
            }
        }
        // Movements are read only when the constructor was told to, that is when not copying as
        // cancelled. One IN query covers every identifier of the part, and each identifier then
        // gets its own answer.
        if (movimentos_ && !ids.empty())
            if (std::optional<LinhasEmBloco> m = LeEmBloco(
                    q_, {"SELECT * FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = " + e + " AND IDENTIFICADOR IN (" +
                         ListaLiteral(ids) + ")"},
                    {"IDENTIFICADOR"}))
                for (const long long n : ids) {
                    entrada::PoeMovimentos(q_, empresa_, n);
                    q_.answerAhead(m->colunas, m->tira({std::to_string(n)}));
                }
        // The products named by the part's items are read in a block for the update path.
        produto::LeProdutosAtualizadosEmBloco(q_, ctx_.ajustes, empresa_, produtos);
    }

    ContextoCopia& ctx_;
    std::string empresa_;
    bool movimentos_;
    db::Query q_;
    LidasEmBlocoDaCopia guarda_;
    bool listadas_ = false;
    PartesDaSelecao entradas_{100};  // the period's, in the selection's order
};

}  // namespace

ResultadoCopia VerificaEntrada(ContextoCopia& ctx, const std::string& pEmpresa, bool Reprocessando, bool /*RepUni*/,
                               bool RepComoCancelado) {
    const AjustesCopia& a = ctx.ajustes;
    // Automatic runs get a default Falha; interactive runs get a message channel. The memo is used
    // in both cases.
    Falha canal = a.Automatico ? Falha{} : Falha{CanalFalha::Mensagem, kPrefixoEntrada, "", vcl::MsgIcon::None};
    canal.memo = true;
    canal.prefixoMemo = kPrefixoEntrada;
    // On again at the end whatever happened; the called copies switch it themselves.
    Copiador base(ctx, {.passo = "Entrada",
                        .canal = canal,
                        .paraNaFalha = true,
                        .progresso = {.barra = RepComoCancelado ? &ctx.ProgressBarRepCad : &ctx.ProgressBarUni,
                                      .depoisDaLinha = true,
                                      .zeraBarra = false},
                        .gatilho = Gatilho::LigaAoFim,
                        .traco = "TVFCentrada.txt",
                        .erroNoTraco = true});
    db::Query& e = ctx.QueryTrabalho;
    db::Query lote("QueryEntrada");
    lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    // Movements are prefetched only when the entry is not being copied as cancelled.
    EntradasEmBloco emBloco(ctx, pEmpresa, !RepComoCancelado);
    // The destination company plus the current row's supplier, series and number: the key used
    // both for the existence check and for the log name.
    auto chave = [&] {
        return Chave{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                     {"FORNECEDOR", e.FieldByName("FORNECEDOR").value()},
                     {"SERIE", e.FieldByName("SERIE").value()},
                     {"NUMERO_NF", e.FieldByName("NUMERO_NF").value()}};
    };
    return base.copia(
        {.query = &e,
         .linhas = [&](db::Query& q) { entrada::Selecao(a, q, pEmpresa); },
         .contaLinhas = true,
         .traco = "SqlEntrada.txt",
         .antes =
             [&](db::Query& q) {
                 // A false result means the nature is missing in the contingency database. The
                 // entry fails with the nature's record name and a message that tells the user to
                 // register the nature first.
                 if (preparaEntrada(base, q, pEmpresa)) return;
                 throw FalhaDoRegistro(NomeRegistro("TBESTNATUREZA", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                                                      {"CODIGO", q.FieldByName("COD_NAT_OPERACAO").value()}}),
                                       "Natureza da entrada não cadastrada,cadastre primeiro a natureza, para a entrada "
                                       "ser exportada. Natureza : " + q.FieldByName("COD_NAT_OPERACAO").AsString(),
                                       true);
             }},
        [&] {
            ctx.probe(true);
            // Entries already present are skipped before any official rows are read for them.
            if (base.existe("TBESTENTRADA", chave())) return Desfecho::Ignorado;
            // Read before the batch text is built, so the product callback copies the
            // product-supplier link for this entry's supplier.
            const std::string fornecedor = e.FieldByName("FORNECEDOR").AsString();
            ctx.probe(false);
            emBloco.antes(e);
            const db::SqlText texto =
                entrada::TextoDoLote({ctx, e, pEmpresa, Reprocessando, RepComoCancelado}, [&](const std::string& produto) {
                    // Each copy has logged its own failure; the entry is not written without them.
                    const ResultadoCopia p = VerificaProduto(ctx, pEmpresa, produto, Reprocessando, false);
                    if (!p.ok()) throw FalhaRegistrada(p.primeiroErro);
                    const ResultadoCopia l = replication::ReplicaForProd(ctx, produto, fornecedor);
                    if (!l.ok()) throw FalhaRegistrada(l.primeiroErro);
                    ctx.pump();
                });
            Lote l = base.lote();
            // The entry text is placed between `desliga` and `liga`, as in the stock-place insert.
            l.desliga();
            l << texto;
            l.liga();
            ctx.probe(true);
            // Written through `lote`, a query on the contingency database, with the trace file
            // named in the description.
            base.grava(l, "TVFCentrada.txt", &lote);
            ctx.probe(false);
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBESTENTRADA", chave()); });
}

}  // namespace talvex::transfer
