#include "forms/vendas/LeituraDoBloco.h"

#include <optional>
#include <set>

#include "forms/copiador/LeituraEmBloco.h"
#include "forms/vendas/FilhasDoPedido.h"
#include "forms/vendas/VendaPassos.h"
#include "framework/SqlLiterals.h"
#include "platform/db/Database.h"
#include "platform/text/Ascii.h"

namespace talvex::transfer::venda {

using copiador::ChaveDoValor;
using copiador::LeEmBloco;
using copiador::LinhasEmBloco;

namespace {

// The place of column `nome` among `l`'s; past the end when it has none.
std::size_t coluna(const LinhasEmBloco& l, const char* nome) {
    for (std::size_t c = 0; c < l.colunas->size(); ++c)
        if (text::upperAscii((*l.colunas)[c].name) == nome) return c;
    return l.colunas->size();
}

}  // namespace

void LeBlocoDePedidos(db::Query& q, const copiador::AjustesCopia& a, const std::string& empresa,
                      const std::vector<std::string>& pedidos, bool cabecalhos) {
    db::Database* banco = db::Database::find(q.DatabaseName);
    if (!banco) return;
    banco->dropReadAhead();
    // The orders whose reads the block answers, each by its key as the block's rows name it.
    std::vector<std::pair<std::string, std::string>> lista;
    std::string in;
    for (const std::string& p : pedidos)
        if (const std::optional<std::string> k = ChaveDoValor(db::Value(p))) {
            lista.emplace_back(p, *k);
            in += (in.empty() ? "" : ",") + LiteralTexto(p);
        }
    if (lista.empty()) return;
    const std::string e = LiteralTexto(empresa);

    if (cabecalhos) {
        std::vector<std::string> texto = SelecaoDoPedido();
        texto.push_back("WHERE TBVENPEDIDO.EMPRESA = " + e + " AND TBVENPEDIDO.PEDIDO IN (" + in + ")");
        if (std::optional<LinhasEmBloco> l = LeEmBloco(q, std::move(texto), {"PEDIDO"}))
            for (const auto& [p, k] : lista) {
                PoePedido(q, empresa, p);
                q.answerAhead(l->colunas, l->tira({k}));
            }
    }

    std::optional<LinhasEmBloco> itens, origens;
    for (std::size_t i = 0; i < kNumeroDeFilhas; ++i) {
        const FilhaDoPedido& filha = kFilhasDoPedido[i];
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

    // The items' stock movements, by the identifiers the block's items name.
    if (itens) {
        std::set<long long> ids;
        const std::size_t id = coluna(*itens, "IDENTIFICADOR");
        for (const auto& [k, linhas] : itens->porChave)
            for (const LinhasEmBloco::Linha& l : linhas)
                if (id < l.size() && l[id].is<std::int64_t>() && l[id].get<std::int64_t>() != 0)
                    ids.insert(l[id].get<std::int64_t>());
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
        const std::size_t cliente = coluna(*origens, "CLIENTE"), serie = coluna(*origens, "SERIE"),
                          documento = coluna(*origens, "NR_DOCUMENTO");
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
            for (const auto& [k, linhas] : origens->porChave)
                for (const LinhasEmBloco::Linha& o : linhas) {
                    std::vector<std::string> doTitulo;
                    for (const std::size_t i : {cliente, serie, documento})
                        if (const std::optional<std::string> c = ChaveDoValor(o[i])) doTitulo.push_back(*c);
                    if (doTitulo.size() != 3) continue;
                    banco->readAhead(LeituraDoTitulo(t, empresa, o[cliente], o[serie], o[documento]).Text(), l->colunas,
                                     l->tira(doTitulo));
                }
        }
    }
}

void EsqueceBlocoDePedidos(db::Query& q) {
    if (db::Database* banco = db::Database::find(q.DatabaseName)) banco->dropReadAhead();
}

}  // namespace talvex::transfer::venda
