/*
 * Turns kFilhasDoPedido into the SQL that the order writer and the elimination use: one order's
 * per-table counts as scalar subqueries, and ContagemDaLinha to read them back; the official reads
 * of one table's rows, of an item's stock movements and of a receivable's documents or write-offs;
 * and the deletes of an eliminated order's rows. The count's columns and ContagemDaLinha both
 * follow kFilhasDoPedido's order, with the rated-items count last, so the two must change
 * together. LeBlocoDePedidos registers its answers under the exact texts that these read builders
 * return.
 */
#include "forms/vendas/FilhasDoPedido.h"

#include <algorithm>
#include <numeric>

#include "forms/vendas/VendaPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer::venda {

// A table applies when it needs no setting or its setting is on, and when it has no predicate or
// the predicate holds for this order. For example, TBVENPEDIDO_DOC_FISCAL with
// ExisteTabelaDocFiscal off never applies.
bool Tem(const FilhaDoPedido& filha, const Fonte& f) {
    return (!filha.existe || f.a.*filha.existe) && (!filha.tem || filha.tem(f));
}

std::string SubconsultasDaContagem(const copiador::AjustesCopia& a, const std::string& empresa,
                                   const std::string& pedido) {
    const FilhaDoPedido& itens = kFilhasDoPedido[kItens];
    const auto contada = [&](const FilhaDoPedido& filha) { return !filha.existe || a.*filha.existe; };
    // Each table under an alias of its own: the expressions may name the outer statement's columns.
    // The aliases count down to C1, as the text has always been sent.
    int n = a.ExisteLayoutCodigo ? 1 : 0;
    // n counts the aliased subqueries: the rate column when ExisteLayoutCodigo is on, plus each
    // counted table that is not reached through the items. With both settings on, n is 9: the
    // items get C9, the doc-fiscal rows get C2 and the rate column gets C1.
    for (const FilhaDoPedido& filha : kFilhasDoPedido) n += !filha.pelosItens() && contada(filha);
    const auto de = [&](const FilhaDoPedido& filha, const std::string& mais = "") {
        const std::string c = "C" + std::to_string(n--);
        return "(SELECT COUNT(*) FROM DBA." + std::string(filha.tabela) + " " + c + " WHERE " + c + ".EMPRESA = " +
               empresa + " AND " + c + "." + std::string(filha.ligacao) + " = " + pedido +
               (mais.empty() ? "" : " AND " + c + "." + mais) + ")";
    };
    std::string s;
    for (const FilhaDoPedido& filha : kFilhasDoPedido) {
        // Movements are counted by the identifiers of the order's nonzero items, under the fixed
        // aliases M and I, which take no number.
        if (filha.pelosItens()) {
            const std::string id(filha.ligacao);
            s += "(SELECT COUNT(*) FROM DBA." + std::string(filha.tabela) + " M WHERE M.EMPRESA = " + empresa +
                 " AND M." + id + " IN (SELECT I." + id + " FROM DBA." + std::string(itens.tabela) +
                 " I WHERE I.EMPRESA = " + empresa + " AND I." + std::string(itens.ligacao) + " = " + pedido +
                 " AND I." + id + " <> 0))";
        } else if (!contada(filha)) {
            // A table that the schema lacks still takes its column, as a literal 0, so every later
            // column keeps its place.
            s += "0";
        } else {
            s += de(filha);
        }
        // Each table's column is followed by a separator, the last one's included, because the
        // rate column comes after them all.
        s += filha.espacoNaContagem ? ", " : ",";
    }
    // The last column counts the order's items that have AliqMedTrib set, or is 0 without
    // ExisteLayoutCodigo. ContagemDaLinha reads it as comAliquota.
    return s + (a.ExisteLayoutCodigo ? de(itens, "AliqMedTrib IS NOT NULL") : std::string("0"));
}

// Reads the columns in the order SubconsultasDaContagem writes them: kNumeroDeFilhas table counts
// from field `de`, then the rate count at de + kNumeroDeFilhas.
Contagem ContagemDaLinha(db::Query& q, std::size_t de) {
    Contagem c;
    for (std::size_t i = 0; i < kNumeroDeFilhas; ++i) c.filhas[i] = q.Fields(de + i).AsInteger();
    c.comAliquota = q.Fields(de + kNumeroDeFilhas).AsInteger();
    return c;
}

// LeBlocoDePedidos registers each table's answer for each order under this function's Text(), so a
// read that expects a block answer has to be built here.
db::SqlText LeituraDaFilha(const FilhaDoPedido& filha, const std::string& empresa, const std::string& pedido) {
    db::SqlText t;
    // The receivables' read has always had two blanks after its asterisk.
    t.Add((filha.tabela == "TBRECORIGEM" ? std::string("SELECT *  FROM DBA.") : std::string("SELECT * FROM DBA.")) +
          std::string(filha.tabela) + " WHERE EMPRESA = :EMPRESA AND " + std::string(filha.ligacao) + " = :PEDIDO ");
    t.ParamByName("EMPRESA").setAsString(empresa);
    t.ParamByName("PEDIDO").setAsString(pedido);
    Parametros(t);
    return t;
}

db::SqlText LeituraDosMovimentos(const std::string& empresa, long long identificador) {
    db::SqlText t;
    t.Add("SELECT * FROM DBA.TBUNIMOV_ALMOX ");
    t.Add("WHERE EMPRESA = :EMPRESA AND IDENTIFICADOR = :ID ");
    t.ParamByName("EMPRESA").setAsString(empresa);
    t.ParamByName("ID").setAsInteger(identificador);
    Parametros(t);
    return t;
}

db::SqlText LeituraDoTitulo(std::string_view tabela, const std::string& empresa, const db::Value& cliente,
                            const db::Value& serie, const db::Value& documento) {
    db::SqlText t;
    t.Add("SELECT * FROM DBA." + std::string(tabela) +
          " WHERE EMPRESA = :EMPRESA AND CLIENTE = :CLIENTE AND SERIE = :SERIE AND NR_DOCUMENTO = :NRDOC");
    t.ParamByName("EMPRESA").setAsString(empresa);
    t.ParamByName("CLIENTE").setValue(cliente);
    t.ParamByName("SERIE").setValue(serie);
    t.ParamByName("NRDOC").setValue(documento);
    Parametros(t);
    return t;
}

// The table's dependent deletes from `apaga` come first, so they still find their rows through the
// rows that the link delete then removes.
std::vector<std::string> EliminacaoDe(const FilhaDoPedido& filha) {
    std::vector<std::string> l(filha.apaga.begin(), filha.apaga.end());
    const std::string tabela(filha.tabela), ligacao(filha.ligacao);
    // Rows reached through the items are deleted through the order's items, so this delete has to
    // run while the items still exist. Their eliminacao values (1 against 6) keep that order.
    if (filha.pelosItens()) {
        const FilhaDoPedido& itens = kFilhasDoPedido[kItens];
        l.push_back("DELETE FROM DBA." + tabela + " WHERE EMPRESA = :EMPRESA AND " + ligacao + " IN (SELECT " +
                    ligacao + " FROM DBA." + std::string(itens.tabela) + " WHERE EMPRESA = :EMPRESA AND " +
                    std::string(itens.ligacao) + " = :PEDIDO AND " + ligacao + " <> 0)");
    } else {
        l.push_back("DELETE FROM DBA." + tabela + " WHERE EMPRESA = :EMPRESA AND " + ligacao + " = :PEDIDO");
    }
    return l;
}

std::vector<std::string> EliminacaoDasFilhas() {
    std::array<std::size_t, kNumeroDeFilhas> ordem;
    std::iota(ordem.begin(), ordem.end(), std::size_t{0});
    // Sorted by eliminacao, which TabelaBemFeita makes unique. The origins (0) come first, with
    // their four dependent deletes; the consumer (8) comes last.
    std::stable_sort(ordem.begin(), ordem.end(), [](std::size_t x, std::size_t y) {
        return kFilhasDoPedido[x].eliminacao < kFilhasDoPedido[y].eliminacao;
    });
    std::vector<std::string> l;
    for (std::size_t i : ordem)
        for (std::string& s : EliminacaoDe(kFilhasDoPedido[i])) l.push_back(std::move(s));
    return l;
}

}  // namespace talvex::transfer::venda
