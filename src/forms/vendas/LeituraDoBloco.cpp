/*
 * Reads ahead, for a block of orders, what copying each of them will read on the official
 * database. It sends one statement per table for every order in the block, then splits the rows by
 * key and registers each part as the answer to one order's own read. Answers are registered in two
 * ways. answerAhead on the query answers the read that PoePedido, PoeReducao, PoeTotaisDaReducao
 * or PoePrecoEspecifico has just set on it. Database::readAhead answers the exact text that
 * LeituraDaFilha, LeituraDosMovimentos or LeituraDoTitulo builds. The item and origin rows stay in
 * the block after their own answers, because the products, prices, movements and receivables are
 * found through them. LeBlocoDePedidos first drops whatever a previous block left, and
 * EsqueceBlocoDePedidos drops this block's answers.
 */
#include "forms/vendas/LeituraDoBloco.h"

#include <array>
#include <optional>
#include <set>

#include "forms/cadastros/ProdutoPassos.h"
#include "forms/copiador/LeituraEmBloco.h"
#include "forms/precos/Precos.h"
#include "forms/vendas/DocFiscal.h"
#include "forms/vendas/FilhasDoPedido.h"
#include "forms/vendas/VendaPassos.h"
#include "framework/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/db/FieldConvert.h"
#include "platform/text/Ascii.h"

namespace talvex::transfer::venda {

using copiador::ChaveDoValor;
using copiador::LeEmBloco;
using copiador::LinhasEmBloco;

namespace {

// The products and price items the block's items name that the run has not asked for yet: what their
// copies read of each (the update path's product, its stock places and grid; the price item).
void registros(db::Query& q, copiador::ContextoCopia& ctx, const std::string& empresa, const LinhasEmBloco& itens) {
    const copiador::AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    const std::size_t produto = itens.coluna("PRODUTO"), cor = itens.coluna("COR"), tamanho = itens.coluna("TAMANHO"),
                      tabela = itens.coluna("TABELA");
    // If the block lacks any of the four columns, neither products nor prices are read ahead.
    if (produto >= itens.colunas->size() || cor >= itens.colunas->size() || tamanho >= itens.colunas->size() ||
        tabela >= itens.colunas->size())
        return;
    std::set<std::string> produtos, tabelas;
    std::set<std::array<std::string, 4>> precos;  // TABELA, PRODUTO, COR, TAMANHO as the items name them
    // Each value as the copies ask for it (Field::AsString), and whether a block can answer it.
    const auto texto = [](const db::Value& v) { return v.isNull() ? std::string() : db::FieldString(v); };
    // A value the block cannot key is left out, and its copy reads it on its own.
    const auto simples = [](const std::string& v) { return ChaveDoValor(db::Value(v)).has_value(); };
    itens.cada([&](const LinhasEmBloco::Linha& l) {
        const std::string p = texto(l[produto]);
        if (p.empty() || !simples(p)) return;
        // A product is skipped only when triggers are off and the run remembers it as already
        // updated for this destination. Otherwise its update reads are gathered again.
        if (!(a.DesabilitarTrigger && copiador::Lembrado(ctx, &copiador::Sabido::produtosAtualizados,
                                                         copiador::CodigoNoDestino{empresa, p, destino})))
            produtos.insert(p);
        const std::string t = texto(l[tabela]), c = texto(l[cor]), m = texto(l[tamanho]);
        if (t.empty() || !simples(t) || !simples(c) || !simples(m)) return;
        // Price items are remembered under the settings' SisCodEmpresa, not `empresa`, and the
        // price read below filters on that same company.
        if (copiador::Lembrado(ctx, &copiador::Sabido::precos, copiador::ItemDePreco{a.SisCodEmpresa, t, p, c, m, destino}))
            return;
        precos.insert({t, p, c, m});
        tabelas.insert(t);
    });
    produto::LeProdutosAtualizadosEmBloco(q, a, empresa, produtos);
    if (!precos.empty()) {
        std::set<std::string> deProdutos;
        for (const auto& k : precos) deProdutos.insert(k[1]);
        std::vector<std::string> texto_ = replication::SelecaoDoPrecoEspecifico(a);
        // A single read covers every named table against every named product, so it can bring
        // pairs that no item names. Each price item then takes only its own rows, by the
        // four-column key.
        texto_.push_back("WHERE EMPRESA = " + LiteralTexto(a.SisCodEmpresa) + " AND CODIGO_TABELA IN (" + ListaLiteral(tabelas) +
                         ") AND PRODUTO IN (" + ListaLiteral(deProdutos) + ")");
        if (std::optional<LinhasEmBloco> l = LeEmBloco(q, std::move(texto_), {"CODIGO_TABELA", "PRODUTO", "COR", "TAMANHO"}))
            for (const auto& [t, p, c, m] : precos) {
                // PoePrecoEspecifico sets q to this price item's own read, and answerAhead answers
                // that read with the rows taken from the block.
                replication::PoePrecoEspecifico(q, a, p, c, m, t);
                std::vector<std::string> k;
                // Every value here already passed `simples`, so each ChaveDoValor has a value. The
                // key order matches the block's key columns: table, product, colour, size.
                for (const std::string* v : {&t, &p, &c, &m}) k.push_back(*ChaveDoValor(db::Value(*v)));
                q.answerAhead(l->colunas, l->tira(k));
            }
    }
}

// The Z reductions the block's orders name that the run has not asked for yet, with their
// totalizers: what the single reduction copy reads of each.
void reducoes(db::Query& q, copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& in) {
    const std::string e = LiteralTexto(empresa);
    std::optional<LinhasEmBloco> z =
        LeEmBloco(q, {"SELECT * FROM DBA.TBVENECF_REDUCAO WHERE EMPRESA = " + e + " AND ID_ECFREDUCAO IN (SELECT "
                      "P.ID_ECFREDUCAO FROM DBA.TBVENPEDIDO P WHERE P.EMPRESA = " + e + " AND P.PEDIDO IN (" + in + "))"},
                  {"ID_ECFREDUCAO"});
    if (!z) return;
    std::vector<std::pair<std::vector<std::string>, db::Value>> novas;
    std::vector<std::int64_t> ids;
    for (const auto& [k, valores] : z->valoresDaChave) {
        // A key whose reduction identifier is not exactly one integer is left to the single copy's
        // own read.
        if (valores.size() != 1 || !valores[0].is<std::int64_t>()) continue;
        const std::int64_t id = valores[0].get<std::int64_t>();
        // A reduction the run already remembers for this destination gets no answer, and its
        // totalizers are not read.
        if (copiador::Lembrado(ctx, &copiador::Sabido::reducoes,
                               copiador::CodigoNoDestino{empresa, std::to_string(id), ctx.ajustes.SisCodEmpresaDestino}))
            continue;
        PoeReducao(q, empresa, id);
        q.answerAhead(z->colunas, z->tira(k));
        novas.emplace_back(k, valores[0]);
        ids.push_back(id);
    }
    if (novas.empty()) return;
    // Totalizers are read only for the reductions just answered. They are handed out by the same
    // key, since both blocks are keyed by ID_ECFREDUCAO.
    if (std::optional<LinhasEmBloco> t =
            LeEmBloco(q, {"SELECT * FROM DBA.TBVENECF_REDUCAO_TOTALIZADOR WHERE EMPRESA = " + e + " AND ID_ECFREDUCAO IN (" +
                          ListaLiteral(ids) + ")"},
                      {"ID_ECFREDUCAO"}))
        for (const auto& [k, id] : novas) {
            PoeTotaisDaReducao(q, empresa, id);
            q.answerAhead(t->colunas, t->tira(k));
        }
}

}  // namespace

void LeBlocoDePedidos(db::Query& q, copiador::ContextoCopia& ctx, const std::string& empresa,
                      const std::vector<std::string>& pedidos, bool cabecalhos) {
    const copiador::AjustesCopia& a = ctx.ajustes;
    db::Database* banco = db::Database::find(q.DatabaseName);
    // Without a database registered under the query's name there is nowhere to keep answers, so
    // nothing is read ahead.
    if (!banco) return;
    // Answers left by a previous block are dropped before any new ones are registered.
    banco->dropReadAhead();
    // The orders whose reads the block answers, each by its key as the block's rows name it.
    std::vector<std::pair<std::string, std::string>> lista;
    std::vector<std::string> respondidos;
    for (const std::string& p : pedidos)
        if (const std::optional<std::string> k = ChaveDoValor(db::Value(p))) {
            lista.emplace_back(p, *k);
            respondidos.push_back(p);
        }
    if (lista.empty()) return;
    const std::string in = ListaLiteral(respondidos);
    const std::string e = LiteralTexto(empresa);

    if (cabecalhos) {
        std::vector<std::string> texto = SelecaoDoPedido();
        texto.push_back("WHERE TBVENPEDIDO.EMPRESA = " + e + " AND TBVENPEDIDO.PEDIDO IN (" + in + ")");
        if (std::optional<LinhasEmBloco> l = LeEmBloco(q, std::move(texto), {"PEDIDO"}))
            for (const auto& [p, k] : lista) {
                // PoePedido sets q to this order's header read, and answerAhead answers it with
                // that order's rows.
                PoePedido(q, empresa, p);
                q.answerAhead(l->colunas, l->tira({k}));
            }
    }

    std::optional<LinhasEmBloco> itens, origens;
    for (std::size_t i = 0; i < kNumeroDeFilhas; ++i) {
        const FilhaDoPedido& filha = kFilhasDoPedido[i];
        // Movements hang on the items and are read later through the items' identifiers. A table
        // the schema lacks is not read at all.
        if (filha.pelosItens() || (filha.existe && !(a.*filha.existe))) continue;
        const std::string ligacao(filha.ligacao);
        std::optional<LinhasEmBloco> l = LeEmBloco(q, {"SELECT * FROM DBA." + std::string(filha.tabela) + " WHERE EMPRESA = " +
                                                       e + " AND " + ligacao + " IN (" + in + ")"},
                                                   {ligacao});
        if (!l) continue;
        // The items and the origins name what the block reads next: theirs are kept until then.
        const bool guarda = i == kItens || i == kOrigens;
        for (const auto& [p, k] : lista)
            banco->readAhead(LeituraDaFilha(filha, empresa, p).Text(), l->colunas, guarda ? l->de({k}) : l->tira({k}));
        if (i == kItens) itens = std::move(l);
        else if (i == kOrigens) origens = std::move(l);
    }

    // Products and prices are gathered from the items before the item rows are released below.
    if (itens) registros(q, ctx, empresa, *itens);
    reducoes(q, ctx, empresa, in);

    // The items' stock movements, by the identifiers the block's items name.
    if (itens) {
        std::set<long long> ids;
        const std::size_t id = itens->coluna("IDENTIFICADOR");
        itens->cada([&](const LinhasEmBloco::Linha& l) {
            // Only nonzero integer identifiers are kept, matching the `<> 0` in the movements
            // read.
            if (id < l.size() && l[id].is<std::int64_t>() && l[id].get<std::int64_t>() != 0)
                ids.insert(l[id].get<std::int64_t>());
        });
        // Once their identifiers are gathered, the item rows are not used again.
        itens.reset();
        if (!ids.empty())
            if (std::optional<LinhasEmBloco> m =
                    LeEmBloco(q,
                              {"SELECT * FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = " + e +
                               " AND IDENTIFICADOR IN (SELECT I.IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO I WHERE I.EMPRESA = " +
                               e + " AND I.PEDIDO IN (" + in + ") AND I.IDENTIFICADOR <> 0)"},
                              {"IDENTIFICADOR"}))
                for (const long long n : ids)
                    banco->readAhead(LeituraDosMovimentos(empresa, n).Text(), m->colunas, m->tira({std::to_string(n)}));
    }

    // The receivables' documents and write-offs, by the keys of the block's origins.
    if (origens && !origens->porChave.empty()) {
        const std::size_t cliente = origens->coluna("CLIENTE"), serie = origens->coluna("SERIE"),
                          documento = origens->coluna("NR_DOCUMENTO");
        // Without these three columns the receivables are not read ahead. As this is the last
        // step, returning here skips nothing else.
        if (documento >= origens->colunas->size() || cliente >= origens->colunas->size() ||
            serie >= origens->colunas->size())
            return;
        for (const char* tabela : {"TBRECDOCUMENTO", "TBRECBAIXA"}) {
            const std::string t(tabela);
            std::optional<LinhasEmBloco> l =
                LeEmBloco(q,
                          {"SELECT X.* FROM DBA." + t + " X JOIN DBA.TBRECORIGEM O ON O.EMPRESA = X.EMPRESA AND O.CLIENTE = "
                           "X.CLIENTE AND O.SERIE = X.SERIE AND O.NR_DOCUMENTO = X.NR_DOCUMENTO WHERE O.EMPRESA = " + e +
                               " AND O.PEDIDO_VENDA IN (" + in + ")"},
                          {"CLIENTE", "SERIE", "NR_DOCUMENTO"});
            if (!l) continue;
            // Each origin registers its documents or write-offs under the text that
            // LeituraDoTitulo builds from its key. An origin with a value that ChaveDosValores
            // cannot key is skipped.
            origens->cada([&](const LinhasEmBloco::Linha& o) {
                const std::array<db::Value, 3> titulo{o[cliente], o[serie], o[documento]};
                if (const auto k = copiador::ChaveDosValores(titulo))
                    banco->readAhead(LeituraDoTitulo(t, empresa, o[cliente], o[serie], o[documento]).Text(), l->colunas,
                                     l->tira(*k));
            });
        }
    }
}

void EsqueceBlocoDePedidos(db::Query& q) {
    // Drops every answer the block registered on the query's database. If no database is
    // registered under that name, nothing happens.
    if (db::Database* banco = db::Database::find(q.DatabaseName)) banco->dropReadAhead();
}

}  // namespace talvex::transfer::venda
