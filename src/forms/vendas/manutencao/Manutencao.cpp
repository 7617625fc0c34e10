/*
 * Maintains one order in the contingency database in four ways: it eliminates the order with every
 * row hanging on it, cancels it (its receivables are removed and its status becomes 'C'), rewrites
 * its items from an in-memory table the operator edits, and rewrites its header data. Eliminate
 * and cancel read the items that still hold stock, write the order's batch, and then put each
 * item's quantity back into the official stock place. Every write runs inside Copiador::um of a
 * Copiador built by descricao, and only a success ends in an information box. All the readers
 * share QueryContingencia2, so each one opens, reads and closes it before the next use.
 */
#include "forms/vendas/manutencao/Manutencao.h"

#include <vector>

#include "forms/comum/ContextoFerramentas.h"
#include "forms/copiador/Copiador.h"
#include "forms/vendas/FilhasDoPedido.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

namespace talvex::tools {

namespace {

using namespace copiador;
using Linhas = std::vector<std::string>;

// The trace file of each operation is handed to its Copiador through descricao; kTracoEstoque goes
// instead with each stock batch written to the official database.
constexpr const char* kTracoElimina = "VexFCEliminaVenda.txt";
constexpr const char* kTracoCancela = "VexFCCancelaVenda.txt";
constexpr const char* kTracoAlteraItem = "VexFCAlteraItemVenda.txt";
constexpr const char* kTracoAlteraVenda = "VexFCAlteraVenda.txt";
constexpr const char* kTracoEstoque = "VexFCDevolveEstoque.txt";

// A cancelled order loses its receivables, with what hangs on them.
const Linhas kApagaReceber =
    transfer::venda::EliminacaoDe(transfer::venda::kFilhasDoPedido[transfer::venda::kOrigens]);

// An eliminated order loses every row that hangs on it (venda::kFilhasDoPedido), so that a copy of
// the order can write it whole again, then its commissions and sales movement, and itself.
const Linhas kApagaPedido{
    "DELETE FROM DBA.TBVENCOMISSAOREC_LIG_CH WHERE ID_COMISSAO IN (SELECT ID_COMISSAO FROM DBA.TBVENCOMISSAOREC "
    "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO)",
    "DELETE FROM DBA.TBVENCOMISSAOREC WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO",
    "DELETE FROM DBA.TBVENMOVIMENTO WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO",
    "DELETE FROM DBA.TBVENCOMISSAO WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO",
    "DELETE FROM DBA.TBVENPEDIDO WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO",
    // Nothing records it as a copy any more: the next copy of its sale writes it whole again.
    transfer::venda::kRemoveRegistro,
};

// Moves VALOR out of ESTOQUE_BALANCO and into ESTOQUE_ORIGEM of one stock row. For example, a
// quantity of 2 on a row with balance 10 and origin 5 leaves 8 and 7. VALOR appears twice, and poe
// fills both places.
const Linhas kDevolveEstoque{
    "update dba.TBESTPRODUTO_ALMOX set ESTOQUE_BALANCO = ESTOQUE_BALANCO - :VALOR,",
    "ESTOQUE_ORIGEM = ESTOQUE_ORIGEM + :VALOR",
    "where EMPRESA = :EMPRESA AND PRODUTO = :PRODUTO AND COR = :COR",
    "AND TAMANHO = :TAMANHO AND ALMOX = :ALMOX",
};

// Rewrites one item, keyed by product, colour, size and grouping; the single ALIQUOTA value fills
// both ALIQUOTA_ICMS and PERCENTUAL_ICMS.
const Linhas kAlteraItem{
    "UPDATE dba.TBVENITENSPEDIDO SET STATUS = :STATUS,QUANTIDADE = :QTDE,VALOR_UNIT_VENDIDO = :VENDIDO,"
    "TOTALIZADOR_ECF = :TOTALIZADOR,",
    "VALOR_UNIT_SUGERIDO = :SUGERIDO,BASE_CALC_ICMS = :BASE,VALOR_ICMS = :VALOR_ICMS,ALIQUOTA_ICMS = :ALIQUOTA,"
    "PERCENTUAL_ICMS = :ALIQUOTA ",
    "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO AND PRODUTO = :PRODUTO AND COR = :COR AND TAMANHO = :TAMANHO AND "
    "AGRUPAMENTO = :AGRUPAMENTO ",
};

// TOTAL_PEDIDO fills both TOTAL_PECA and TOTAL_PEDIDO, so the two always leave this statement
// equal.
const Linhas kTotaisDoPedido{
    "UPDATE dba.TBVENPEDIDO SET TOTAL_PECA = :TOTAL_PEDIDO,TOTAL_PEDIDO = :TOTAL_PEDIDO,",
    "BASE_CALC_ICMS = :BASE,VALOR_ICMS = :VALOR_ICMS",
    "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO  ",
};

// Uses the same totals as kTotaisDoPedido, plus the sale date and the three fiscal-printer fields
// that AlteraDadosVenda writes.
const Linhas kAlteraVenda{
    "UPDATE dba.TBVENPEDIDO SET TOTAL_PECA = :TOTAL_PEDIDO,TOTAL_PEDIDO = :TOTAL_PEDIDO,",
    "BASE_CALC_ICMS = :BASE,VALOR_ICMS = :VALOR_ICMS,DATA_VENDA = :DATA_VENDA,NUMERO_ECF = :NUMERO_ECF,"
    "NUMERO_COO = :NUMERO_COO,SERIE_ECF = :SERIE_ECF",
    "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO  ",
};

// Every appearance of the parameter.
void poe(db::SqlText& s, std::string_view nome, const db::Value& v) {
    // Walks every parameter rather than stopping at the first match, because one statement can use
    // a name more than once; parameters with other names keep their values.
    for (std::size_t i = 0; i < s.ParamCount(); ++i)
        if (db::SameName(s.Params(i).Name(), nome)) s.Params(i).setValue(v);
}

// The number becomes a decimal with `casas` places: 3 for quantities, 4 for unit prices, and 2 for
// totals, base and ICMS values.
db::Value numero(double v, int casas) { return db::Value(db::Decimal::fromDouble(v, casas)); }

// The order's record name, keyed by the destination company and the order. It names both the step
// and the unit of work in base.um.
std::string registro(const AjustesCopia& a, const std::string& Pedido) {
    return NomeRegistro("TBVENPEDIDO", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)}, {"PEDIDO", db::Value(Pedido)}});
}

// One order on the frame: the contingency's batches and the official stock in their two
// transactions; a failure is the run-log line and a box.
Descricao descricao(const char* passo, const std::string& nome, const char* traco) {
    // Both transaction flags are set, so one step can write the contingency batches and the
    // official stock batches; a failure's message carries the fixed prefix.
    return {.passo = passo,
            .registro = nome,
            .canal = {.canal = CanalFalha::Mensagem, .prefixo = "O Seguinte erro ocorreu: "},
            .transacao = true,
            .transacaoOficial = true,
            .traco = traco};
}

// Called only after a successful ResultadoCopia, so a failure shows the frame's own message and
// not this box.
void informa(ContextoCopia& ctx, const std::string& texto) {
    ctx.Dialogos.messageBox(texto, "Informação", vcl::MsgIcon::Information);
}

// A batch of the order's statements between `abre` and `fecha`, with the trigger switch inside.
void gravaPedido(Copiador& base, const Linhas& corpo, const char* abre, const char* fecha, const std::string& Pedido,
                 const std::function<void(db::SqlText&)>& valores = {}) {
    // The statements are added in a fixed order: the opening keyword, the trigger switch off, the
    // body, the switch on, and the closing keyword. The values are filled only after all lines are
    // in, so every statement of the body receives them.
    Lote l = base.lote();
    l << abre;
    l.desliga("", "");
    l << corpo;
    l.liga("", "");
    l << fecha;
    l.preenche([&](db::SqlText& s) {
        // EMPRESA is the destination company, which is the contingency copy of the order.
        // `valores` runs after EMPRESA and PEDIDO are set, so it could override them.
        poe(s, "EMPRESA", db::Value(base.ajustes().SisCodEmpresaDestino));
        poe(s, "PEDIDO", db::Value(Pedido));
        if (valores) valores(s);
    });
    base.grava(l);
}

// One item whose quantity goes back to stock: the grade key (product, colour, size) and the
// quantity read from the contingency database.
struct ItemDevolvido {
    std::string produto, cor, tamanho;
    double quantidade = 0;
};

// Opens `q` on the contingency database (inside the copy's transaction) with the order's company
// and the other values given.
void abre(db::Query& q, const Linhas& sql, const AjustesCopia& a, const std::string& Pedido, const Chave& outros = {}) {
    // Reset clears whatever the shared query held before. EMPRESA and PEDIDO are always set, and
    // each pair in `outros` fills its own parameter before the query opens.
    q.Reset();
    q.SQL().setLines(sql);
    poe(q.SQL(), "EMPRESA", db::Value(a.SisCodEmpresaDestino));
    poe(q.SQL(), "PEDIDO", db::Value(Pedido));
    for (const auto& [nome, valor] : outros) poe(q.SQL(), nome, valor);
    Parametros(q.SQL());
    q.Open();
}

// What the order's stock still holds back: its items not cancelled, while the order is not.
std::vector<ItemDevolvido> itensADevolver(ContextoCopia& ctx, const std::string& Pedido) {
    // The filter on both statuses means an item already cancelled, or any item of a cancelled
    // order, is never returned, so its stock is not given back twice.
    db::Query& q = ctx.QueryContingencia2;
    abre(q,
         {"SELECT TBVENITENSPEDIDO.PRODUTO, TBVENITENSPEDIDO.COR, TBVENITENSPEDIDO.TAMANHO, "
          "TBVENITENSPEDIDO.QUANTIDADE AS QTD",
          "FROM dba.TBVENITENSPEDIDO JOIN dba.TBVENPEDIDO ON TBVENPEDIDO.EMPRESA = TBVENITENSPEDIDO.EMPRESA AND "
          "TBVENPEDIDO.PEDIDO = TBVENITENSPEDIDO.PEDIDO",
          "WHERE TBVENITENSPEDIDO.EMPRESA = :EMPRESA AND TBVENITENSPEDIDO.PEDIDO = :PEDIDO",
          "AND ISNULL(TBVENITENSPEDIDO.STATUS, '') <> 'C' AND ISNULL(TBVENPEDIDO.STATUS, '') <> 'C'",
          "ORDER BY TBVENITENSPEDIDO.AGRUPAMENTO, TBVENITENSPEDIDO.PRODUTO, TBVENITENSPEDIDO.COR, "
          "TBVENITENSPEDIDO.TAMANHO"},
         ctx.ajustes, Pedido);
    std::vector<ItemDevolvido> itens;
    for (; !q.Eof(); q.Next())
        itens.push_back({q.FieldByName("PRODUTO").AsString(), q.FieldByName("COR").AsString(),
                         q.FieldByName("TAMANHO").AsString(), q.FieldByName("QTD").AsFloat()});
    // The query is closed before returning, because the next caller reopens the same shared query.
    q.Close();
    return itens;
}

// The item's quantity back into the official stock place. A grade without a stock row there has
// nowhere to go: one run-log line says what was not given back.
void devolve(Copiador& base, const ItemDevolvido& i) {
    const AjustesCopia& a = base.ajustes();
    // The settings' Almox is turned into a number and padded with zeros to three places, so "7"
    // becomes "007", which is the form used for ALMOX in the key.
    const std::string almox = StrZero(static_cast<double>(rtl::StrToInt(a.Almox)), 3, 0);
    // The key uses SisCodEmpresa, the official company, rather than the destination company used
    // for the contingency rows.
    const Chave chave{{"EMPRESA", db::Value(a.SisCodEmpresa)},
                      {"ALMOX", db::Value(almox)},
                      {"PRODUTO", db::Value(i.produto)},
                      {"COR", db::Value(i.cor)},
                      {"TAMANHO", db::Value(i.tamanho)}};
    // A missing stock row does not fail the step: one run-log line names the key and the quantity
    // that was not returned, the order's batch already written stays, and the loop moves on to the
    // next item.
    if (!base.existe(base.ctx.QueryPesquisa, "TBESTPRODUTO_ALMOX", chave)) {
        Loga(base.ctx.MemoLogExecucao, base.descricao().passo + " - " + NomeRegistro("TBESTPRODUTO_ALMOX", chave) +
                                           ": sem estoque no banco oficial; a quantidade " +
                                           rtl::FloatToStr(i.quantidade) + " não foi devolvida");
        return;
    }
    // Each item gets its own batch, written through gravaOficial into the official stock with the
    // stock trace.
    Lote l = base.lote();
    l << kDevolveEstoque;
    l.preenche([&](db::SqlText& s) {
        poe(s, "VALOR", numero(i.quantidade, 3));
        for (const auto& [coluna, valor] : chave) poe(s, coluna, valor);
    });
    base.gravaOficial(l, kTracoEstoque);
}

// Eliminate and cancel: what the order held back goes back to stock, then its batch.
ResultadoCopia tiraDaVenda(ContextoCopia& ctx, const std::string& Pedido, const char* passo, const char* traco,
                 const Linhas& corpo, const char* abreBloco, const char* mensagem) {
    // The same shape serves both eliminate and cancel; only the body, the opening keyword, the
    // step, the trace and the success text change.
    const std::string nome = registro(ctx.ajustes, Pedido);
    Copiador base(ctx, descricao(passo, nome, traco));
    const ResultadoCopia r = base.um(nome, [&] {
        transfer::venda::GaranteRegistro(ctx);
        // The items are read before the batch on purpose. Elimination deletes the item rows, and
        // cancellation sets the order to 'C', after which itensADevolver returns nothing.
        // Cancelling an order that is already cancelled therefore gives back no stock.
        const std::vector<ItemDevolvido> itens = itensADevolver(ctx, Pedido);
        gravaPedido(base, corpo, abreBloco, "END", Pedido);
        // Stock goes back only after the order's batch is written, item by item, in the order
        // itensADevolver read them.
        for (const ItemDevolvido& i : itens) devolve(base, i);
        return Desfecho::Copiado;
    });
    if (r.ok()) informa(ctx, mensagem);
    return r;
}

// `a` is taken by value, so the caller's list stays as it was.
Linhas junta(Linhas a, const Linhas& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads a cell of the in-memory table as text, as the row checks and key columns need.
std::string texto(const db::MemTable& t, int r, const char* campo) { return t.value(r, campo).toText(); }
// Only double and int64 cells give a number; a null or any other kind of value becomes 0.
double valor(const db::MemTable& t, int r, const char* campo) {
    const db::Value v = t.value(r, campo);
    return v.is<double>() ? v.get<double>() : v.is<std::int64_t>() ? static_cast<double>(v.get<std::int64_t>()) : 0;
}

}  // namespace

// Builds the grid of an order's items. Canc holds 'S' or 'N', and Alterou 'S' marks a row that
// AlteraItemVenda will write. The 50-character Descricao matches the cut made when loading.
std::unique_ptr<db::MemTable> NovaTabelaAlteraItemVen() {
    using db::FieldType;
    return std::make_unique<db::MemTable>("tblAlteraItemVen", std::vector<db::Column>{
                                                                  {"Agrupamento", FieldType::Text, 5, 0},
                                                                  {"Produto", FieldType::Text, 8, 0},
                                                                  {"Cor", FieldType::Text, 2, 0},
                                                                  {"Tamanho", FieldType::Text, 2, 0},
                                                                  {"Descricao", FieldType::Text, 50, 0},
                                                                  {"Qtd", FieldType::Decimal, 0, 0},
                                                                  {"Valor", FieldType::Decimal, 0, 0},
                                                                  {"VlrSugerido", FieldType::Decimal, 0, 0},
                                                                  {"Aliquota", FieldType::Decimal, 0, 0},
                                                                  {"BaseCalc", FieldType::Decimal, 0, 0},
                                                                  {"VlrIcms", FieldType::Decimal, 0, 0},
                                                                  {"Totalizador", FieldType::Text, 15, 0},
                                                                  {"Canc", FieldType::Text, 1, 0},
                                                                  {"Status", FieldType::Text, 1, 0},
                                                                  {"Alterou", FieldType::Text, 1, 0},
                                                              });
}

ResultadoCopia EliminaVendaEspecifica(ContextoCopia& ctx, const std::string& Pedido) {
    // The child rows are deleted first, then the commissions, movement, order and copy record, all
    // in one batch opened with "begin".
    return tiraDaVenda(ctx, Pedido, kPassoEliminaVenda, kTracoElimina,
                       junta(transfer::venda::EliminacaoDasFilhas(), kApagaPedido), "begin",
                       "Pedido Eliminado com sucesso!");
}

ResultadoCopia CancelaVendaEspecifica(ContextoCopia& ctx, const std::string& Pedido) {
    // Cancelling keeps the order and its items but removes the receivables and marks the order
    // 'C'.
    return tiraDaVenda(ctx, Pedido, kPassoCancelaVenda, kTracoCancela,
                       junta(kApagaReceber,
                             {"UPDATE dba.TBVENPEDIDO SET STATUS = 'C' WHERE EMPRESA = :EMPRESA AND "
                              "PEDIDO = :PEDIDO "}),
                       "BEGIN", "Pedido cancelado com sucesso!");
}

void CarregaItensVenda(ContextoCopia& ctx, const std::string& Pedido, db::MemTable& t, bool& TrazendoDados) {
    // recreate empties the table, so a reload never adds to the rows of an earlier order.
    t.recreate();
    db::Query& q = ctx.QueryContingencia2;
    abre(q,
         {"SELECT PR.CODIGO_INT, P.COR, P.TAMANHO,",
          "PR.DESCRICAO + ' ' + ISNULL(C.DESCRICAO, '') + ' ' + ISNULL(G.TAMANHO, '') AS PRODUTO,P.AGRUPAMENTO,",
          "P.QUANTIDADE, P.VALOR_UNIT_SUGERIDO,P.STATUS, ",
          "P.VALOR_UNIT_VENDIDO AS VALOR_VENDA, ",
          "TBVENPEDIDO.NATUREZA_OPERACAO,",
          "P.ALIQUOTA_ICMS AS PERCENTUAL_ICMS,P.BASE_CALC_ICMS,P.VALOR_ICMS,P.TOTALIZADOR_ECF",
          "FROM DBA.TBVENITENSPEDIDO P",
          "JOIN DBA.TBESTPRODUTO PR ON PR.EMPRESA = P.EMPRESA AND PR.CODIGO_INT = P.PRODUTO",
          "JOIN DBA.TBVENPEDIDO ON TBVENPEDIDO.EMPRESA = P.EMPRESA AND TBVENPEDIDO.PEDIDO = P.PEDIDO",
          "LEFT OUTER JOIN DBA.TBESTGRADE G ON G.EMPRESA = P.EMPRESA AND G.PRODUTO = P.PRODUTO AND G.COR = P.COR AND "
          "G.TAMANHO = P.TAMANHO",
          "LEFT OUTER JOIN DBA.TBESTCOR C ON C.CODIGO = G.COR",
          "WHERE P.EMPRESA = :EMPRESA AND P.PEDIDO = :PEDIDO",
          "ORDER BY P.AGRUPAMENTO, P.PRODUTO, P.COR, P.TAMANHO"},
         ctx.ajustes, Pedido);
    // The table's before-post handler tells these rows from the operator's edits by the flag.
    TrazendoDados = true;
    // The guard clears the flag however the function ends, including when the query throws, so
    // later operator edits are not taken for loaded rows.
    struct Trazendo {
        bool& f;
        ~Trazendo() { f = false; }
    } trazendo{TrazendoDados};
    t.disableControls();
    for (; !q.Eof(); q.Next()) {
        // `v` copies a column's value as it is, while `n` passes it through AsFloat so that the
        // decimal columns get a number.
        auto v = [&](const char* f) { return q.FieldByName(f).value(); };
        auto n = [&](const char* f) { return db::Value(q.FieldByName(f).AsFloat()); };
        const std::string status = q.FieldByName("STATUS").AsString();
        // Each loaded row starts with Alterou 'N', and Canc is 'S' only when the item's status is
        // 'C'. For example, status "C" gives Canc "S", while an empty status gives "N".
        t.append({{"Agrupamento", v("AGRUPAMENTO")},
                  {"Produto", v("CODIGO_INT")},
                  {"Cor", v("COR")},
                  {"Tamanho", v("TAMANHO")},
                  {"Descricao", db::Value(Corta(q.FieldByName("PRODUTO").AsString(), 50))},
                  {"Qtd", n("QUANTIDADE")},
                  {"Valor", n("VALOR_VENDA")},
                  {"VlrSugerido", n("VALOR_UNIT_SUGERIDO")},
                  {"Aliquota", n("PERCENTUAL_ICMS")},
                  {"BaseCalc", n("BASE_CALC_ICMS")},
                  {"VlrIcms", n("VALOR_ICMS")},
                  {"Totalizador", v("TOTALIZADOR_ECF")},
                  {"Canc", db::Value(status == "C" ? "S" : "N")},
                  {"Status", db::Value(status)},
                  {"Alterou", db::Value("N")}});
    }
    q.Close();
    t.enableControls();
}

ResultadoCopia AlteraItemVenda(ContextoCopia& ctx, const std::string& Pedido, db::MemTable& t) {
    // An inactive or empty table returns a default result, with no step, no writing and no box.
    if (!t.active() || t.recordCount() == 0) return {};
    const std::string nome = registro(ctx.ajustes, Pedido);
    Copiador base(ctx, descricao(kPassoAlteraItemVenda, nome, kTracoAlteraItem));
    const ResultadoCopia r = base.um(nome, [&] {
        db::Query& q = ctx.QueryContingencia2;
        for (int row = 0; row < t.recordCount(); ++row) {
            // Only rows the operator changed (Alterou 'S') are written; every other row is
            // skipped.
            if (texto(t, row, "Alterou") != "S") continue;
            const std::string produto = texto(t, row, "Produto"), cor = texto(t, row, "Cor"),
                              tamanho = texto(t, row, "Tamanho"), agrupamento = texto(t, row, "Agrupamento");
            // What the database holds now decides the stock, not what was loaded.
            abre(q,
                 {"SELECT I.STATUS, I.QUANTIDADE, P.STATUS AS STATUS_PEDIDO FROM DBA.TBVENITENSPEDIDO I JOIN "
                  "DBA.TBVENPEDIDO P ON P.EMPRESA = I.EMPRESA AND P.PEDIDO = I.PEDIDO",
                  "WHERE I.EMPRESA = :EMPRESA AND I.PEDIDO = :PEDIDO AND I.PRODUTO = :PRODUTO AND I.COR = :COR AND "
                  "I.TAMANHO = :TAMANHO AND I.AGRUPAMENTO = :AGRUPAMENTO"},
                 ctx.ajustes, Pedido,
                 {{"PRODUTO", db::Value(produto)},
                  {"COR", db::Value(cor)},
                  {"TAMANHO", db::Value(tamanho)},
                  {"AGRUPAMENTO", db::Value(agrupamento)}});
            // The item is read again from the database: if it is absent, the update matches
            // nothing and no stock moves. If it or its order is already 'C', nothing is given
            // back.
            const bool existe = !q.Eof();
            const bool jaCancelado = existe && (q.FieldByName("STATUS").AsString() == "C" ||
                                                q.FieldByName("STATUS_PEDIDO").AsString() == "C");
            const double vendido = existe ? q.FieldByName("QUANTIDADE").AsFloat() : 0;
            q.Close();
            const bool cancela = texto(t, row, "Canc") == "S";
            // Canc 'S' forces status 'C'; otherwise the table's Status is kept, and an empty one
            // is written as null.
            const std::string status = cancela ? "C" : texto(t, row, "Status");
            gravaPedido(base, kAlteraItem, "BEGIN ", " END ", Pedido, [&](db::SqlText& s) {
                poe(s, "STATUS", status.empty() ? db::Value() : db::Value(status));
                poe(s, "QTDE", numero(valor(t, row, "Qtd"), 3));
                poe(s, "VENDIDO", numero(valor(t, row, "Valor"), 4));
                poe(s, "TOTALIZADOR", t.value(row, "Totalizador"));
                poe(s, "SUGERIDO", numero(valor(t, row, "VlrSugerido"), 4));
                poe(s, "BASE", numero(valor(t, row, "BaseCalc"), 2));
                poe(s, "VALOR_ICMS", numero(valor(t, row, "VlrIcms"), 2));
                poe(s, "ALIQUOTA", numero(valor(t, row, "Aliquota"), 2));
                poe(s, "PRODUTO", db::Value(produto));
                poe(s, "COR", db::Value(cor));
                poe(s, "TAMANHO", db::Value(tamanho));
                poe(s, "AGRUPAMENTO", db::Value(agrupamento));
            });
            // The quantity the sale took out, once.
            if (cancela && existe && !jaCancelado) devolve(base, {produto, cor, tamanho, vendido});
        }
        // The totals of what the order still sells.
        abre(q,
             {"SELECT ISNULL(SUM(QUANTIDADE * VALOR_UNIT_VENDIDO), 0) AS TOTAL_PEDIDO, ISNULL(SUM(BASE_CALC_ICMS), 0) "
              "AS BASE, ISNULL(SUM(VALOR_ICMS), 0) AS VALOR_ICMS",
              "FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO AND ISNULL(STATUS, '') <> 'C'"},
             ctx.ajustes, Pedido);
        const double total = q.FieldByName("TOTAL_PEDIDO").AsFloat(), base_ = q.FieldByName("BASE").AsFloat(),
                     icms = q.FieldByName("VALOR_ICMS").AsFloat();
        q.Close();
        // The totals are written in a batch of their own, after every item's batch.
        gravaPedido(base, kTotaisDoPedido, "BEGIN ", " END ", Pedido, [&](db::SqlText& s) {
            poe(s, "TOTAL_PEDIDO", numero(total, 2));
            poe(s, "BASE", numero(base_, 2));
            poe(s, "VALOR_ICMS", numero(icms, 2));
        });
        return Desfecho::Copiado;
    });
    if (r.ok()) informa(ctx, "Pedido alterado com sucesso!");
    return r;
}

// Gives no value when the order is absent from the contingency database; otherwise the fields fill
// DadosVenda in its declared order, text fields first and numbers last.
std::optional<DadosVenda> CarregaDadosVenda(ContextoCopia& ctx, const std::string& Pedido) {
    // This uses the same shared query as the other readers and closes it before returning.
    db::Query& q = ctx.QueryContingencia2;
    abre(q,
         {"SELECT DATA_VENDA,TOTAL_PEDIDO,BASE_CALC_ICMS,VALOR_ICMS,", "SERIE_ECF,NUMERO_ECF,NUMERO_COO ",
          "From DBA.TBVENPEDIDO ", "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO  "},
         ctx.ajustes, Pedido);
    std::optional<DadosVenda> d;
    if (!q.Eof())
        d = DadosVenda{q.FieldByName("DATA_VENDA").AsString(),     q.FieldByName("SERIE_ECF").AsString(),
                       q.FieldByName("NUMERO_ECF").AsString(),     q.FieldByName("NUMERO_COO").AsString(),
                       q.FieldByName("TOTAL_PEDIDO").AsFloat(),    q.FieldByName("BASE_CALC_ICMS").AsFloat(),
                       q.FieldByName("VALOR_ICMS").AsFloat()};
    q.Close();
    return d;
}

ResultadoCopia AlteraDadosVenda(ContextoCopia& ctx, const std::string& Pedido, const DadosVenda& d) {
    const std::string nome = registro(ctx.ajustes, Pedido);
    Copiador base(ctx, descricao(kPassoAlteraVenda, nome, kTracoAlteraVenda));
    const ResultadoCopia r = base.um(nome, [&] {
        // The date text is read inside the step's work, before any statement of the batch is
        // filled.
        const rtl::TDateTime data = rtl::StrToDate(d.DataVenda);
        gravaPedido(base, kAlteraVenda, "BEGIN ", "END", Pedido, [&](db::SqlText& s) {
            poe(s, "TOTAL_PEDIDO", numero(d.TotalPedido, 2));
            poe(s, "BASE", numero(d.Base, 2));
            poe(s, "VALOR_ICMS", numero(d.ValorIcms, 2));
            const rtl::DateParts p = rtl::DecodeDate(data);
            poe(s, "DATA_VENDA", db::Value(db::Date{p.year, p.month, p.day}));
            // An empty fiscal-printer field is written as null rather than as empty text, and the
            // same holds for SERIE_ECF and NUMERO_COO.
            poe(s, "NUMERO_ECF", d.NumeroECF.empty() ? db::Value() : db::Value(d.NumeroECF));
            poe(s, "NUMERO_COO", d.NumeroCOO.empty() ? db::Value() : db::Value(d.NumeroCOO));
            poe(s, "SERIE_ECF", d.SerieECF.empty() ? db::Value() : db::Value(d.SerieECF));
        });
        return Desfecho::Copiado;
    });
    // The box appears only when the header batch succeeded; otherwise `r` carries the failure.
    if (r.ok()) informa(ctx, "Pedido alterado com sucesso!");
    return r;
}

}  // namespace talvex::tools
