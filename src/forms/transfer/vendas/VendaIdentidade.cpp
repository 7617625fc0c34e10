/*
 * Decides which order of the contingency database is the copy of an official order, and under
 * which number a missing order is written. MarcasDe reads a header row into Marcas. LocalizaCopia
 * first compares the official header with the destination order under the same number through
 * MesmaVenda, then asks pelasMarcas for orders sharing a document, receivable or cheque, and only
 * then falls back on OutraVenda. NumeroLivre and NumeroParaGravar draw numbers neither company
 * uses. PedidoInteiro, GuardaPedidoInteiro and EsquecePedido keep the destination number of orders
 * already made whole in the run's remembered values, keyed by official company, order and
 * destination company.
 */
#include "forms/transfer/vendas/VendaIdentidade.h"

#include <stdexcept>
#include <vector>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Lote.h"
#include "forms/transfer/vendas/VendaPassos.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"

namespace talvex::transfer::venda {

using copiador::PoeLiteral;

namespace {

// Trims spaces, tabs, carriage returns and newlines from both ends; an empty or all-blank string
// gives empty. Example: " 12\t" is erased after the '2', then the substring from index 1 gives
// "12".
std::string apara(std::string s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    s.erase(s.find_last_not_of(" \t\r\n") + 1);
    return s.substr(i);
}

// A NULL column and a blank one both give empty, so callers only test empty().
std::string texto(db::Query& q, const char* coluna) {
    const db::Field& f = q.FieldByName(coluna);
    return f.IsNull() ? std::string() : apara(f.AsString());
}

// Unlike texto, keeps NULL apart from blank: NULL gives nullopt, blank gives an empty string, and
// MesmaVenda and OutraVenda compare series with that difference.
std::optional<std::string> talvez(db::Query& q, const char* coluna) {
    const db::Field& f = q.FieldByName(coluna);
    if (f.IsNull()) return std::nullopt;
    return apara(f.AsString());
}

// yyyy/mm/dd of a date or a moment.
std::optional<std::string> diaDe(const db::Field& f) {
    if (f.IsNull()) return std::nullopt;
    const std::string l = Literal(f.value());
    // A quoted literal of twelve or more characters yields the ten characters after the opening
    // quote, the date part of a moment; a shorter or unquoted literal is returned whole.
    return l.size() >= 12 && l.front() == '\'' ? l.substr(1, 10) : l;
}

// A series is known only when present and non-empty, so NULL and blank count alike.
bool conhecida(const std::optional<std::string>& serie) { return serie && !serie->empty(); }

// Two printer series agree when one of them is unknown: a coupon file carries the series the
// settings give, often none.
bool seriesConcordam(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Example: "A" and nullopt agree, "A" and "" agree, "A" and "B" do not.
    return !conhecida(a) || !conhecida(b) || *a == *b;
}

// The columns MarcasDe reads, selected for the destination order under the official number.
const char* const kColunas =
    "PEDIDO,CHAVE_ACESSO_DANFE,CHAVEACESSO_NFCE,NOTA_FISCAL,SERIE_NF,NUMERO_COO,NUMERO_ECF,SERIE_ECF,DATA_VENDA,"
    "DATA_HORA_VENDA,CLIENTE,PROPOSTA";

// The current row's column as an SQL literal, spliced into the probe text rather than bound as a
// parameter.
std::string lit(db::Query& q, const char* coluna) { return Literal(q.FieldByName(coluna).value()); }

// "<coluna> = <literal>", or "<coluna> IS NULL" for a null.
std::string igual(const std::string& coluna, const db::Value& v) {
    // The IS NULL form is needed because a comparison with NULL never matches in SQL.
    return v.isNull() ? coluna + " IS NULL" : coluna + " = " + Literal(v);
}

// The orders of the destination that hold one of the official order's documents, receivables or
// cheques, the own number first.
std::string pelasMarcas(db::Query& p, db::Query& filhas, db::Query& sonda, const std::string& empresa,
                        const std::string& destino, const Marcas& o) {
    const std::string d = LiteralTexto(destino);
    const std::string numero = p.FieldByName("PEDIDO").AsString();
    const std::string cabeca = "SELECT PEDIDO FROM DBA.TBVENPEDIDO WHERE EMPRESA = " + d + " AND ";
    std::vector<std::string> partes;
    // Each mark the official order holds adds one SELECT; a blank one adds nothing, so an order
    // with no marks and no children runs no query and gives empty.
    if (!o.nfe.empty()) partes.push_back(cabeca + "CHAVE_ACESSO_DANFE = " + lit(p, "CHAVE_ACESSO_DANFE"));
    if (!o.nfce.empty()) partes.push_back(cabeca + "CHAVEACESSO_NFCE = " + lit(p, "CHAVEACESSO_NFCE"));
    if (!o.nota.empty())
        partes.push_back(cabeca + "NOTA_FISCAL = " + lit(p, "NOTA_FISCAL") + " AND " +
                         igual("SERIE_NF", p.FieldByName("SERIE_NF").value()));
    if (!o.coo.empty() && o.dia) {
        // Compares the column the official row fills, NUMERO_COO when it has one, else NUMERO_ECF,
        // the same choice MarcasDe made for o.coo.
        const char* coluna = texto(p, "NUMERO_COO").empty() ? "NUMERO_ECF" : "NUMERO_COO";
        const std::string dia = LiteralTexto(*o.dia);
        // A destination order without DATA_VENDA, such as a proposal copy, is matched on the day
        // of its DATA_HORA_VENDA instead.
        std::string s = cabeca + coluna + " = " + lit(p, coluna) + " AND (DATA_VENDA = " + dia +
                        " OR (DATA_VENDA IS NULL AND DATE(DATA_HORA_VENDA) = " + dia + "))";
        // With a known official printer series, a destination order whose series is NULL or blank
        // still matches, as seriesConcordam allows.
        if (o.serieEcf && !o.serieEcf->empty())
            s += " AND (SERIE_ECF = " + lit(p, "SERIE_ECF") + " OR SERIE_ECF IS NULL OR SERIE_ECF = '')";
        partes.push_back(s);
    }
    // A receivable or a cheque of the order: the destination ties it to the order it holds.
    const std::pair<const char*, std::vector<const char*>> filhasDoPedido[] = {
        {"TBRECORIGEM", {"CLIENTE", "SERIE", "NR_DOCUMENTO"}}, {"TBRECPREDATADO", {"BANCO", "AGENCIA", "CONTA", "NR_CHEQUE"}}};
    // Each child row of the official order adds one part that joins the destination's child with
    // the same key back to the order holding it; key values come from the official row as
    // literals.
    for (const auto& [tabela, chave] : filhasDoPedido) {
        std::string colunas;
        // Joins the key names with commas, giving for example BANCO,AGENCIA,CONTA,NR_CHEQUE.
        for (const char* c : chave) colunas += std::string(colunas.empty() ? "" : ",") + c;
        copiador::AbreVinculado(filhas,
                                {"SELECT " + colunas + " FROM DBA." + tabela + " WHERE EMPRESA = :EMPRESA AND PEDIDO_VENDA = :PEDIDO"},
                                {{"EMPRESA", db::Value(empresa)}, {"PEDIDO", db::Value(numero)}});
        for (; !filhas.Eof(); filhas.Next()) {
            std::string s = std::string("SELECT P.PEDIDO FROM DBA.") + tabela +
                            " X JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = X.EMPRESA AND P.PEDIDO = X.PEDIDO_VENDA WHERE "
                            "X.EMPRESA = " + d;
            for (const char* c : chave) s += std::string(" AND X.") + c + " = " + lit(filhas, c);
            partes.push_back(s);
        }
        filhas.Close();
    }
    if (partes.empty()) return {};
    std::vector<std::string> linhas;
    // Every part but the first is prefixed with UNION ALL; duplicate hits are kept and only matter
    // for which number wins below.
    for (std::size_t i = 0; i < partes.size(); ++i) linhas.push_back((i ? "UNION ALL " : "") + partes[i]);
    PoeLiteral(sonda, std::move(linhas));
    std::string primeiro;
    bool proprio = false;
    for (sonda.Open(); !sonda.Eof(); sonda.Next()) {
        const std::string achado = sonda.Fields(0).AsString();
        // The own number wins whenever found; otherwise the smallest text wins. Example: hits
        // "0000120" and "0000095" with own "0000300" give "0000095"; text comparison follows
        // numeric order only for numbers of equal width.
        if (primeiro.empty() || achado < primeiro) primeiro = achado;
        proprio = proprio || achado == numero;
    }
    sonda.Close();
    return proprio ? numero : primeiro;
}

bool usado(db::Query& q, const std::string& empresa, const std::string& numero) {
    return copiador::ExisteRegistro(q, "TBVENPEDIDO", {{"EMPRESA", db::Value(empresa)}, {"PEDIDO", db::Value(numero)}});
}

}  // namespace

Marcas MarcasDe(db::Query& c) {
    Marcas m;
    m.nfe = texto(c, "CHAVE_ACESSO_DANFE");
    m.nfce = texto(c, "CHAVEACESSO_NFCE");
    m.nota = texto(c, "NOTA_FISCAL");
    // Seven zeros counts as no invoice, the same as blank.
    if (m.nota == "0000000") m.nota.clear();
    m.serieNota = talvez(c, "SERIE_NF");
    m.coo = texto(c, "NUMERO_COO");
    if (m.coo.empty()) m.coo = texto(c, "NUMERO_ECF");
    m.serieEcf = talvez(c, "SERIE_ECF");
    // A proposal copy has no day of sale: the moment of the sale it came from tells it.
    m.dia = diaDe(c.FieldByName("DATA_VENDA"));
    if (!m.dia) m.dia = diaDe(c.FieldByName("DATA_HORA_VENDA"));
    m.cliente = texto(c, "CLIENTE");
    // Only the exact value "S" marks a proposal.
    m.proposta = texto(c, "PROPOSTA") == "S";
    return m;
}

bool MesmaVenda(const Marcas& o, const Marcas& d) {
    // Each document is tested only when the official order holds it, so two orders that both lack
    // a key never match on it.
    if (!o.nfe.empty() && o.nfe == d.nfe) return true;
    if (!o.nfce.empty() && o.nfce == d.nfce) return true;
    if (!o.nota.empty() && o.nota == d.nota && o.serieNota == d.serieNota) return true;
    // A coupon matches only with a known official day equal to the destination's and with series
    // that agree; a series unknown on either side does not block it.
    return !o.coo.empty() && o.coo == d.coo && o.dia && o.dia == d.dia && seriesConcordam(o.serieEcf, d.serieEcf);
}

bool OutraVenda(const Marcas& o, const Marcas& d) {
    // Each test starts from what the destination holds: a document there that differs from the
    // official one proves another sale, while one only the official order holds does not, since a
    // document can arrive after the copy.
    if (!d.nfe.empty() && d.nfe != o.nfe) return true;
    if (!d.nfce.empty() && d.nfce != o.nfce) return true;
    if (!d.nota.empty() && (d.nota != o.nota || d.serieNota != o.serieNota)) return true;
    // A coupon tells only with the printer known on the copy: a coupon file writes the series the
    // settings give and the number the point of sale gave, which the official order may not hold.
    if (!d.coo.empty() && conhecida(d.serieEcf) &&
        (o.coo.empty() || (conhecida(o.serieEcf) && (*o.serieEcf != *d.serieEcf || o.coo != d.coo)) ||
         (o.dia && d.dia && o.dia != d.dia)))
        return true;
    // Customers are compared trimmed, with empty as a value: an official customer against none in
    // the destination is another sale.
    if (d.cliente != o.cliente) return true;
    // Days count against the order only when both are known.
    return o.dia && d.dia && o.dia != d.dia;
}

std::string LocalizaCopia(db::Query& p, db::Query& filhas, db::Query& sonda, const std::string& empresa,
                          const std::string& destino) {
    // Order of tests: a same-sale match under the official number wins at once; then any
    // destination order sharing a mark; then the order under the official number unless OutraVenda
    // rules it out. Example: a differing NF-e key under the number and no shared mark elsewhere
    // gives empty.
    const Marcas o = MarcasDe(p);
    const std::string numero = p.FieldByName("PEDIDO").AsString();
    std::optional<Marcas> sob;  // the order under the official number
    copiador::AbreVinculado(sonda, {std::string("SELECT ") + kColunas + " FROM DBA.TBVENPEDIDO WHERE EMPRESA = :EMPRESA AND "
                                    "PEDIDO = :PEDIDO"},
                            {{"EMPRESA", db::Value(destino)}, {"PEDIDO", db::Value(numero)}});
    if (!sonda.Eof()) sob = MarcasDe(sonda);
    // Closed before pelasMarcas reuses sonda for the union probe.
    sonda.Close();
    if (sob && MesmaVenda(o, *sob)) return numero;
    if (std::string achado = pelasMarcas(p, filhas, sonda, empresa, destino, o); !achado.empty()) return achado;
    if (sob && !OutraVenda(o, *sob)) return numero;
    return {};
}

std::string LocalizaPorNumero(db::Query& oficial, db::Query& sonda, const std::string& empresa,
                              const std::string& numero, const std::string& destino) {
    // Reads the whole official header, since LocalizaCopia needs both the marks and PEDIDO.
    PoeLiteral(oficial, {"SELECT * FROM DBA.TBVENPEDIDO WHERE EMPRESA = " + LiteralTexto(empresa) +
                         " AND PEDIDO = " + LiteralTexto(numero)});
    oficial.Open();
    if (oficial.Eof()) {
        oficial.Close();
        return {};
    }
    // The child reader is a local query on the official connection, so callers pass only two
    // queries.
    db::Query filhas("QueryIdentidadeFilhas");
    filhas.DatabaseName = oficial.DatabaseName;
    std::string achado = LocalizaCopia(oficial, filhas, sonda, empresa, destino);
    oficial.Close();
    return achado;
}

std::string NumeroLivre(db::Query& q, db::Query& oficial, const std::string& destino, const std::string& empresa,
                        int impresso) {
    // The counter only grows: it leaves the numbers in use behind.
    for (int tentativa = 0; tentativa < 1000000; ++tentativa) {
        // Each attempt takes the next counter value; a number is free only when neither the
        // destination company on q nor the official company on oficial holds it. After a million
        // used numbers the error below is thrown.
        const std::string n = NovoNumero(q, destino, impresso);
        if (!usado(q, destino, n) && !usado(oficial, empresa, n)) return n;
    }
    throw std::runtime_error("DBA.RetornaUltimoCodigo não retornou um número de pedido livre na empresa " + destino);
}

std::string NumeroParaGravar(db::Query& q, db::Query& oficial, const std::string& proprio, bool novoNumero,
                             const std::string& destino, const std::string& empresa, int impresso) {
    // The own number is kept only without novoNumero and when the destination company does not
    // hold it; the official company is not checked, since proprio is its own order.
    if (!novoNumero && !usado(q, destino, proprio)) return proprio;
    return NumeroLivre(q, oficial, destino, empresa, impresso);
}


namespace {
std::string chaveInteiro(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido) {
    // The destination company is part of the key, so a run into another company does not reuse a
    // remembered number.
    return copiador::ChaveLembrada({"v", empresa, pedido, ctx.ajustes.SisCodEmpresaDestino});
}
// The single copy's own header, by the proposal dialog's settings: after the number.
char marcaDaEspecifica(const copiador::ContextoCopia& ctx) { return ctx.ajustes.enviandopropostas ? 'P' : 'E'; }
}  // namespace

std::optional<Inteiro> PedidoInteiro(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido) {
    const std::optional<std::string> lembrado = copiador::Lembrado(ctx, chaveInteiro(ctx, empresa, pedido));
    if (!lembrado) return std::nullopt;
    // A stored value is the number alone, or the number, the unit-separator character and the mark
    // of the dialog setting when stored; especifica is true only when that mark equals the current
    // one. Example: "0000095" stored with 'E' reads back specific only while enviandopropostas is
    // false.
    const std::size_t marca = lembrado->find('\x1f');
    return Inteiro{lembrado->substr(0, marca),
                   marca != std::string::npos && marca + 1 < lembrado->size() && (*lembrado)[marca + 1] == marcaDaEspecifica(ctx)};
}

void GuardaPedidoInteiro(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido,
                         const std::string& numero, bool especifica) {
    // one entry per order: a run remembers every order it copies
    const std::optional<Inteiro> antes = PedidoInteiro(ctx, empresa, pedido);
    // A plain store keeps an earlier specific mark for the same number; a different number drops
    // it unless this call sets it.
    especifica = especifica || (antes && antes->numero == numero && antes->especifica);
    copiador::Lembra(ctx, chaveInteiro(ctx, empresa, pedido),
                     especifica ? numero + '\x1f' + marcaDaEspecifica(ctx) : numero);
}

void EsquecePedido(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido) {
    // Drops the entry, so a later PedidoInteiro gives nullopt and the order is searched again.
    copiador::Esquece(ctx, chaveInteiro(ctx, empresa, pedido));
}

}  // namespace talvex::transfer::venda
