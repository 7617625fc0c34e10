/*
 * Finds where the contingency database holds the copy of an official order, and which number a
 * missing order is written under. LocalizaCopia tries, in this order, the record's row under the
 * official number, a renumbered sale recorded under another number, adoption of an unrecorded
 * order, and a coupon file's sale. If none applies, the result is Ausente. RegistroDoAchado turns
 * the result into record statements, after the cleanup from Limpeza, and CopiaNoDestino chains the
 * two for callers that only name an order. Every helper opens and closes the `oficial` and `sonda`
 * queries it is given, so no caller may keep them open across these calls.
 */
#include "forms/vendas/VendaIdentidade.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "forms/copiador/Contexto.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Lote.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "forms/vendas/VendaPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer::venda {

using copiador::AbreVinculado;

namespace {

// Trims spaces, tabs, CR and LF at both ends; an all-blank string gives empty. Example: "  ab " is
// cut to "  ab" by the erase, then substr(2) gives "ab".
std::string apara(std::string s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    s.erase(s.find_last_not_of(" \t\r\n") + 1);
    return s.substr(i);
}

// A null column reads as empty text, so a null and a blank column compare equal in every check
// below.
std::string texto(db::Query& q, const char* coluna) {
    const db::Field& f = q.FieldByName(coluna);
    return f.IsNull() ? std::string() : apara(f.AsString());
}

// The value as SQL literal text: compared as text here (days, moments) and spliced into the
// statements built by comOsDocumentos.
std::string literal(db::Query& q, const char* coluna) { return Literal(q.FieldByName(coluna).value()); }

// An amount to its unit of `casas` decimals; none for a null.
std::optional<long long> quantia(const db::Field& f, int casas) {
    if (f.IsNull()) return std::nullopt;
    return Unidades(f.AsFloat(), casas);
}

// The coupon number is NUMERO_COO, or NUMERO_ECF when COO is blank.
std::string cupomDe(db::Query& q) {
    const std::string coo = texto(q, "NUMERO_COO");
    return coo.empty() ? texto(q, "NUMERO_ECF") : coo;
}

// An invoice number of seven zeros counts as no invoice.
std::string notaDe(db::Query& q) {
    const std::string nota = texto(q, "NOTA_FISCAL");
    return nota == "0000000" ? std::string() : nota;
}

// The same items by what `chave` takes of each, in any order.
template <class Chave>
bool mesmosItens(std::vector<ItemVendido> a, std::vector<ItemVendido> b, Chave chave) {
    // Takes both vectors by value, so sorting leaves the callers' lists alone. Equal sizes and
    // equal sorted keys mean the same multiset: {X,Y} against {Y,X} matches, {X,X} against {X,Y}
    // does not.
    if (a.size() != b.size()) return false;
    const auto menor = [&](const ItemVendido& x, const ItemVendido& y) { return chave(x) < chave(y); };
    std::sort(a.begin(), a.end(), menor);
    std::sort(b.begin(), b.end(), menor);
    for (std::size_t i = 0; i < a.size(); ++i)
        if (chave(a[i]) != chave(b[i])) return false;
    return true;
}

// The destination's order holds what a copy of the official order (`p`) writes: written before the
// record existed, it is that copy. A document can arrive after a copy (an invoice issued later):
// one the destination lacks says nothing, one it holds otherwise says another sale.
bool escritoComoCopia(db::Query& p, db::Query& oficial, db::Query& sonda, const std::string& empresa,
                      const std::string& destino, const std::string& numero) {
    // Reads only the destination's order under `numero`; an order the destination lacks cannot be
    // the copy.
    AbreVinculado(sonda,
                  {"SELECT CLIENTE, DATA_VENDA, DATA_PEDIDO, DATA_HORA_VENDA, TOTAL_PEDIDO, PROPOSTA, CHAVE_ACESSO_DANFE, "
                   "CHAVEACESSO_NFCE, NOTA_FISCAL, SERIE_NF, NUMERO_COO, NUMERO_ECF, SERIE_ECF FROM DBA.TBVENPEDIDO "
                   "WHERE EMPRESA = :D AND PEDIDO = :N"},
                  {{"D", db::Value(destino)}, {"N", db::Value(numero)}});
    if (sonda.Eof()) {
        sonda.Close();
        return false;
    }
    // A proposal the dialog sent has the day it was sent as its order day and no sale day.
    const bool proposta = texto(sonda, "PROPOSTA") == "S";
    // Customer, total in cents and moment of sale must always match; the sale and order days are
    // compared only when the destination's order is not a proposal.
    bool igual = texto(sonda, "CLIENTE") == texto(p, "CLIENTE") &&
                 quantia(sonda.FieldByName("TOTAL_PEDIDO"), 2) == quantia(p.FieldByName("TOTAL_PEDIDO"), 2) &&
                 literal(sonda, "DATA_HORA_VENDA") == literal(p, "DATA_HORA_VENDA") &&
                 (proposta || (literal(sonda, "DATA_VENDA") == literal(p, "DATA_VENDA") &&
                               literal(sonda, "DATA_PEDIDO") == literal(p, "DATA_PEDIDO")));
    // Each document passes when the destination's is blank, and must equal the official one
    // otherwise.
    for (const char* chave : {"CHAVE_ACESSO_DANFE", "CHAVEACESSO_NFCE", "SERIE_ECF"})
        igual = igual && (texto(sonda, chave).empty() || texto(sonda, chave) == texto(p, chave));
    // The invoice number and its series are compared only when the destination holds an invoice.
    igual = igual && (notaDe(sonda).empty() || (notaDe(sonda) == notaDe(p) && texto(sonda, "SERIE_NF") == texto(p, "SERIE_NF")));
    igual = igual && (cupomDe(sonda).empty() || cupomDe(sonda) == cupomDe(p));
    sonda.Close();
    if (!igual) return false;
    // Runs after sonda is closed because ItensVendidos reopens it. Items match here by product,
    // colour, size and quantity, not by unit value as in MesmosItensVendidos.
    return mesmosItens(ItensVendidos(oficial, empresa, texto(p, "PEDIDO")), ItensVendidos(sonda, destino, numero),
                       [](const ItemVendido& i) { return std::tie(i.produto, i.cor, i.tamanho, i.quantidade); });
}

// The order a coupon file wrote that is the official order `p`: the official printer series known,
// and series, coupon number, day, total and items the file's.
std::string doCupom(db::Query& p, db::Query& oficial, db::Query& sonda, const std::string& empresa,
                    const std::string& destino) {
    const std::string serie = texto(p, "SERIE_ECF"), coo = cupomDe(p);
    const db::Value dia = p.FieldByName("DATA_VENDA").value();
    // Without a known printer series, coupon number or sale day there is no coupon match.
    if (serie.empty() || coo.empty() || dia.isNull()) return {};
    const std::vector<std::string> candidatos = CuponsSemOrigem(sonda, destino, empresa, serie, coo, dia);
    if (candidatos.empty()) return {};
    // The official items are read once, before the candidate loop.
    const std::vector<ItemVendido> itens = ItensVendidos(oficial, empresa, texto(p, "PEDIDO"));
    for (const std::string& n : candidatos) {
        // Each candidate is checked for a total equal in cents and for the same items by product,
        // quantity and unit value; the first candidate in CuponsSemOrigem's order that passes is
        // returned.
        AbreVinculado(sonda, {"SELECT TOTAL_PEDIDO FROM DBA.TBVENPEDIDO WHERE EMPRESA = :D AND PEDIDO = :N"},
                      {{"D", db::Value(destino)}, {"N", db::Value(n)}});
        const bool total = !sonda.Eof() && quantia(sonda.Fields(0), 2) == quantia(p.FieldByName("TOTAL_PEDIDO"), 2);
        sonda.Close();
        if (total && MesmosItensVendidos(itens, ItensVendidos(sonda, destino, n))) return n;
    }
    return {};
}

// The orders of the destination that no record names and that hold one of the official order's
// documents (its access keys, its invoice, its coupon of that day), besides its own number: where an
// earlier version wrote its copy under a drawn number. Each is only a candidate for adoption.
std::vector<std::string> comOsDocumentos(db::Query& p, db::Query& sonda, const std::string& destino,
                                         const std::string& proprio) {
    // Every branch shares this head: the destination company, excluding the order's own number,
    // which LocalizaCopia checks separately.
    const std::string cabeca = "SELECT V.PEDIDO FROM DBA.TBVENPEDIDO V WHERE V.EMPRESA = " + LiteralTexto(destino) +
                               " AND V.PEDIDO <> " + LiteralTexto(proprio) + " AND ";
    std::vector<std::string> partes;
    for (const char* chave : {"CHAVE_ACESSO_DANFE", "CHAVEACESSO_NFCE"})
        if (!texto(p, chave).empty()) partes.push_back(cabeca + "V." + chave + " = " + literal(p, chave));
    if (!notaDe(p).empty())
        partes.push_back(cabeca + "V.NOTA_FISCAL = " + literal(p, "NOTA_FISCAL") + " AND V.SERIE_NF " +
                         (p.FieldByName("SERIE_NF").IsNull() ? std::string("IS NULL") : "= " + literal(p, "SERIE_NF")));
    // The coupon branch uses NUMERO_COO alone (no ECF fallback), tied to the sale day.
    if (!texto(p, "NUMERO_COO").empty() && !p.FieldByName("DATA_VENDA").IsNull())
        partes.push_back(cabeca + "V.NUMERO_COO = " + literal(p, "NUMERO_COO") + " AND V.DATA_VENDA = " +
                         literal(p, "DATA_VENDA"));
    if (partes.empty()) return {};
    std::vector<std::string> linhas;
    // The branches are joined by UNION, so an order matching two documents appears once. Each
    // branch leaves out orders that a record row already names.
    for (std::size_t i = 0; i < partes.size(); ++i)
        linhas.push_back((i ? "UNION " : "") + partes[i] +
                         " AND NOT EXISTS (SELECT NULL FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA = V.EMPRESA AND "
                         "R.PEDIDO = V.PEDIDO)");
    copiador::PoeLiteral(sonda, std::move(linhas));
    std::vector<std::string> v;
    for (sonda.Open(); !sonda.Eof(); sonda.Next()) v.push_back(sonda.Fields(0).AsString());
    sonda.Close();
    // Sorted so that the candidates are tried lowest number first, the same way on every run.
    std::sort(v.begin(), v.end());
    return v;
}

bool usado(db::Query& q, const std::string& empresa, const std::string& numero) {
    // Whether company `empresa` has an order numbered `numero`, on whichever database `q` reads.
    return copiador::ExisteRegistro(q, "TBVENPEDIDO", {{"EMPRESA", db::Value(empresa)}, {"PEDIDO", db::Value(numero)}});
}

}  // namespace

// Rounds to whole units of 10^-casas. Example: 19.9 with 2 decimals is 1989.999… before llround,
// which gives 1990.
long long Unidades(double valor, int casas) { return std::llround(valor * std::pow(10.0, casas)); }

std::vector<ItemVendido> ItensVendidos(db::Query& q, const std::string& empresa, const std::string& pedido) {
    // Quantities are kept in thousandths and unit values in ten-thousandths; a null stays empty
    // and compares only with another null.
    AbreVinculado(q,
                  {"SELECT PRODUTO, COR, TAMANHO, QUANTIDADE, VALOR_UNIT_VENDIDO FROM DBA.TBVENITENSPEDIDO WHERE "
                   "EMPRESA = :E AND PEDIDO = :P"},
                  {{"E", db::Value(empresa)}, {"P", db::Value(pedido)}});
    std::vector<ItemVendido> v;
    for (; !q.Eof(); q.Next())
        v.push_back({texto(q, "PRODUTO"), texto(q, "COR"), texto(q, "TAMANHO"), quantia(q.FieldByName("QUANTIDADE"), 3),
                     quantia(q.FieldByName("VALOR_UNIT_VENDIDO"), 4)});
    q.Close();
    return v;
}

bool MesmosItensVendidos(const std::vector<ItemVendido>& a, const std::vector<ItemVendido>& b) {
    return mesmosItens(a, b, [](const ItemVendido& i) { return std::tie(i.produto, i.quantidade, i.valor); });
}

namespace {

// The record's rows under official number `proprio`: the one that names this sale's copy standing
// as written, and what becomes of the others.
std::string registrada(Copia& c, db::Query& sonda, const std::string& empresa, const std::string& proprio,
                       const std::string& destino) {
    // One row per record entry of this official order. The count of destination orders that
    // ComoEscrita matches comes after the facts that FatosLidos reads from field 1, at field 5.
    AbreVinculado(sonda,
                  {"SELECT R.PEDIDO, " + ColunasDosFatos("R") + ", (SELECT COUNT(*) FROM DBA.TBVENPEDIDO V WHERE " +
                   ComoEscrita("R", "V") + ") FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA_ORIGEM = :E AND "
                   "R.PEDIDO_ORIGEM = :P AND R.EMPRESA = :D"},
                  {{"E", db::Value(empresa)}, {"P", db::Value(proprio)}, {"D", db::Value(destino)}});
    std::vector<std::tuple<std::string, std::optional<FatosDaVenda>, bool>> linhas;
    for (; !sonda.Eof(); sonda.Next())
        linhas.emplace_back(sonda.Fields(0).AsString(), FatosLidos(sonda, 1), sonda.Fields(5).AsInteger() > 0);
    sonda.Close();
    // Sorted by destination number, so the lowest number of the same sale is the one kept.
    std::sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    std::string achada;
    // An entry whose order is no longer as written is forgotten. One that names a different sale
    // is unlinked. The first one of the same sale is the copy, redone when its stored facts
    // differ. Later entries of the same sale go to neither list.
    for (const auto& [numero, fatos, escrita] : linhas) {
        if (!escrita) c.esquecidas.push_back(numero);
        else if (!MesmaVenda(fatos, c.fatos)) c.desligadas.push_back(numero);
        else if (achada.empty()) {
            achada = numero;
            c.refaz = !FatosIguais(fatos, c.fatos);
        }
    }
    return achada;
}

// A sale the record names under another official number, that number no longer this sale in the
// official database: the sale renumbered there. Found by what the record keeps of it (moment of sale,
// day, customer), its copy standing as written.
std::string renumerada(const Copia& c, db::Query& oficial, db::Query& sonda, const std::string& empresa,
                       const std::string& proprio, const std::string& destino) {
    // Proposals and sales without a moment cannot be matched by moment.
    if (c.fatos.proposta || c.fatos.momento.isNull()) return {};
    AbreVinculado(sonda,
                  {"SELECT R.PEDIDO, R.PEDIDO_ORIGEM, " + ColunasDosFatos("R") + " FROM DBA.TVFC_COPIA_PEDIDO R WHERE "
                   "R.EMPRESA_ORIGEM = :E AND R.EMPRESA = :D AND R.VENDA_DATA_HORA = :H AND R.VENDA_PROPOSTA = 'N' AND "
                   "(R.PEDIDO_ORIGEM IS NULL OR R.PEDIDO_ORIGEM <> :P) AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V "
                   "WHERE " + ComoEscrita("R", "V") + ")"},
                  {{"E", db::Value(empresa)}, {"D", db::Value(destino)}, {"H", c.fatos.momento}, {"P", db::Value(proprio)}});
    std::vector<std::pair<std::string, std::string>> candidatas;  // number there, official number recorded
    for (; !sonda.Eof(); sonda.Next())
        if (MesmaVenda(FatosLidos(sonda, 2), c.fatos))
            candidatas.emplace_back(sonda.Fields(0).AsString(),
                                    sonda.Fields(1).IsNull() ? std::string() : sonda.Fields(1).AsString());
    sonda.Close();
    // Sorted pairs put the lowest destination number first.
    std::sort(candidatas.begin(), candidatas.end());
    for (const auto& [numero, antes] : candidatas) {
        // An entry with no official number is taken at once.
        if (antes.empty()) return numero;
        // Two sales of one moment and customer: the one still under its number is that one.
        AbreVinculado(oficial, {"SELECT * FROM DBA.TBVENPEDIDO WHERE EMPRESA = :E AND PEDIDO = :P"},
                      {{"E", db::Value(empresa)}, {"P", db::Value(antes)}});
        // When the recorded number is gone from the official database, or now holds a different
        // sale, this entry is the renumbered sale. Otherwise that number still holds its own sale,
        // and the next candidate is tried.
        const bool outra = oficial.Eof() || !MesmaVenda(c.fatos, FatosDe(oficial));
        oficial.Close();
        if (outra) return numero;
    }
    return {};
}

}  // namespace

Copia LocalizaCopia(db::Query& p, db::Query& oficial, db::Query& sonda, const std::string& empresa,
                    const std::string& destino) {
    const std::string proprio = p.FieldByName("PEDIDO").AsString();
    Copia c;
    c.fatos = FatosDe(p);
    // Whether the record holds the official number, whether the number is taken there and by whom,
    // and whether the record keeps a sale of this moment under another number: one keyed statement
    // for the common case, a number free and never recorded.
    AbreVinculado(sonda,
                  {"SELECT (SELECT COUNT(*) FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA_ORIGEM = :E AND "
                   "R.PEDIDO_ORIGEM = :P AND R.EMPRESA = :D),",
                   "(SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = :D AND PEDIDO = :P),",
                   "(SELECT COUNT(*) FROM DBA.TVFC_COPIA_PEDIDO WHERE EMPRESA = :D AND PEDIDO = :P),",
                   "(SELECT COUNT(*) FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA_ORIGEM = :E AND R.EMPRESA = :D AND "
                   "R.VENDA_DATA_HORA = :H AND R.VENDA_PROPOSTA = 'N')"},
                  {{"E", db::Value(empresa)}, {"P", db::Value(proprio)}, {"D", db::Value(destino)}, {"H", c.fatos.momento}});
    // The four counts decide which lookups run: a zero skips registrada, renumerada, or adoption
    // under the official number.
    const bool registros = sonda.Fields(0).AsInteger() > 0, emUso = sonda.Fields(1).AsInteger() > 0,
               nomeado = sonda.Fields(2).AsInteger() > 0, domomento = sonda.Fields(3).AsInteger() > 0;
    sonda.Close();
    if (registros)
        if (std::string n = registrada(c, sonda, empresa, proprio, destino); !n.empty()) {
            c.achado = Achado::Registrado;
            c.numero = std::move(n);
            return c;
        }
    // A renumbered sale is tried only when no record entry under the official number names a copy
    // still written.
    if (domomento)
        if (std::string n = renumerada(c, oficial, sonda, empresa, proprio, destino); !n.empty()) {
            c.achado = Achado::Renumerado;
            c.numero = std::move(n);
            return c;
        }
    std::vector<std::string> candidatos;
    // The official number is adopted only when the destination uses it and no record entry names
    // that order.
    if (emUso && !nomeado) candidatos.push_back(proprio);
    for (std::string& n : comOsDocumentos(p, sonda, destino, proprio)) candidatos.push_back(std::move(n));
    // The own number comes first, then the document matches in ascending order; the first order
    // that escritoComoCopia accepts is adopted.
    for (const std::string& n : candidatos)
        if (escritoComoCopia(p, oficial, sonda, empresa, destino, n)) {
            c.achado = Achado::Adotado;
            c.numero = n;
            return c;
        }
    if (std::string n = doCupom(p, oficial, sonda, empresa, destino); !n.empty()) {
        c.achado = Achado::DoCupom;
        c.numero = std::move(n);
        return c;
    }
    // proprioLivre is set only on the Ausente path; every other result leaves it false.
    c.proprioLivre = !emUso;
    return c;
}

std::vector<std::string> Limpeza(const Copia& c, const std::string& destino, const std::string& numero) {
    std::vector<std::string> l;
    const auto junta = [&](std::vector<std::string> v) {
        for (std::string& s : v) l.push_back(std::move(s));
    };
    // Entries under the copy's own number are skipped, so the cleanup never removes the row that
    // is about to name it.
    for (const std::string& n : c.esquecidas)
        if (n != numero) junta(Esquece(destino, n));
    for (const std::string& n : c.desligadas)
        if (n != numero) junta(Desliga(destino, n));
    return l;
}

std::vector<std::string> RegistroDoAchado(const Copia& c, const std::string& destino, const std::string& numero,
                                          const std::string& empresa, const std::string& pedido, bool escreveu) {
    std::vector<std::string> l = Limpeza(c, destino, numero);
    const auto junta = [&](std::vector<std::string> v) {
        for (std::string& s : v) l.push_back(std::move(s));
    };
    switch (c.achado) {
    case Achado::Registrado:
        // A copy found through the record is rewritten only when its facts changed or the order
        // was given something; otherwise only the cleanup goes out.
        if (c.refaz || escreveu) junta(RegistraOrigem(destino, numero, empresa, pedido, c.fatos));
        break;
    case Achado::Renumerado:
    case Achado::DoCupom: junta(RegistraOrigem(destino, numero, empresa, pedido, c.fatos)); break;
    case Achado::Ausente:
    // Ausente and adopted orders get a new record row, with no number from before.
    case Achado::Adotado: junta(Registra(destino, numero, {empresa, pedido, std::nullopt, c.fatos})); break;
    }
    return l;
}

std::string CopiaNoDestino(copiador::Copiador& base, db::Query& oficial, db::Query& sonda, const std::string& empresa,
                           const std::string& numero, const std::string& destino) {
    AbreVinculado(oficial, {"SELECT * FROM DBA.TBVENPEDIDO WHERE EMPRESA = :E AND PEDIDO = :P"},
                  {{"E", db::Value(empresa)}, {"P", db::Value(numero)}});
    if (oficial.Eof()) {
        oficial.Close();
        return {};
    }
    // The official header stays open in `oficial` as LocalizaCopia's `p`, so the official items
    // are read through a second query on the same database.
    db::Query itens("QueryIdentidadeItens");
    itens.DatabaseName = oficial.DatabaseName;
    const Copia c = LocalizaCopia(oficial, itens, sonda, empresa, destino);
    oficial.Close();
    // With no copy in the destination, nothing is recorded and the result is empty.
    if (!c.presente()) return {};
    Registra(base, sonda, RegistroDoAchado(c, destino, c.numero, empresa, numero));
    return c.numero;
}

std::string NumeroLivre(db::Query& q, db::Query& oficial, const std::string& destino, const std::string& empresa,
                        int impresso) {
    // The counter only grows: it leaves the numbers in use behind.
    for (int tentativa = 0; tentativa < 1000000; ++tentativa) {
        // Each NovoNumero call advances the counter, so a number found in use in the destination
        // or the official company is skipped for good. After one million tries the loop throws.
        const std::string n = NovoNumero(q, destino, impresso);
        if (!usado(q, destino, n) && !usado(oficial, empresa, n)) return n;
    }
    throw std::runtime_error("DBA.RetornaUltimoCodigo não retornou um número de pedido livre na empresa " + destino);
}

std::string NumeroParaGravar(db::Query& q, db::Query& oficial, const std::string& proprio, bool novoNumero,
                             bool proprioLivre, const std::string& destino, const std::string& empresa, int impresso) {
    // The official number is kept only when no new number is forced and the destination company
    // does not use it.
    if (!novoNumero && proprioLivre) return proprio;
    return NumeroLivre(q, oficial, destino, empresa, impresso);
}


namespace {
copiador::CodigoNoDestino chaveInteiro(const copiador::ContextoCopia& ctx, const std::string& empresa,
                                       const std::string& pedido) {
    // The memory is keyed by official company, official order and destination company.
    return {empresa, pedido, ctx.ajustes.SisCodEmpresaDestino};
}
// The single copy's own header, by the proposal dialog's settings.
copiador::PedidoVisto::Cabecalho cabecalhoDaEspecifica(const copiador::ContextoCopia& ctx) {
    return ctx.ajustes.enviandopropostas ? copiador::PedidoVisto::Cabecalho::DaProposta
                                         : copiador::PedidoVisto::Cabecalho::DaVenda;
}
}  // namespace

std::optional<Inteiro> PedidoInteiro(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido) {
    std::optional<copiador::PedidoVisto> visto =
        copiador::Lembrado(ctx, &copiador::Sabido::pedidos, chaveInteiro(ctx, empresa, pedido));
    if (!visto) return std::nullopt;
    // especifica holds only while the header was remembered under the current proposal-dialog
    // setting; a header remembered as a proposal does not count for a sale copy.
    return Inteiro{std::move(visto->numero), visto->cabecalho == cabecalhoDaEspecifica(ctx)};
}

void GuardaPedidoInteiro(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido,
                         const std::string& numero, bool especifica) {
    // one entry per order: a run remembers every order it copies
    const std::optional<Inteiro> antes = PedidoInteiro(ctx, empresa, pedido);
    // Once the single copy found the order whole, that stays true for later stores under the same
    // number; a different number resets it.
    especifica = especifica || (antes && antes->numero == numero && antes->especifica);
    copiador::Lembra(ctx, &copiador::Sabido::pedidos, chaveInteiro(ctx, empresa, pedido),
                     copiador::PedidoVisto{numero, especifica ? cabecalhoDaEspecifica(ctx)
                                                              : copiador::PedidoVisto::Cabecalho::NaoVisto});
}

void EsquecePedido(copiador::ContextoCopia& ctx, const std::string& empresa, const std::string& pedido) {
    copiador::Esquece(ctx, &copiador::Sabido::pedidos, chaveInteiro(ctx, empresa, pedido));
}

}  // namespace talvex::transfer::venda
