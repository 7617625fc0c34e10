/*
 * Keeps the contingency database's TVFC_COPIA_PEDIDO table. It has one row per written order
 * (EMPRESA, PEDIDO), holding the source order it came from, the coupon it stands for, the source
 * sale's facts when known and the TBVENPEDIDO columns as the program wrote them. GaranteRegistro
 * creates or upgrades the table once per context. The readers (CopiasRegistradas, RegistroDe,
 * CopiaDoCupom, CuponsSemOrigem) accept a row only while its order still holds those written
 * columns, checked through ComoEscrita, so a row whose order was edited or deleted stops matching.
 * The writers (Registra, RegistraOrigem, RegistraCupom, Esquece, Desliga) execute nothing: they
 * return statements that the caller runs in the given order.
 */
#include "forms/vendas/RegistroDaCopia.h"

#include <algorithm>
#include <map>
#include <span>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Contexto.h"
#include "forms/copiador/Lote.h"
#include "framework/SqlLiterals.h"
#include "platform/db/FieldConvert.h"

namespace talvex::transfer::venda {

using copiador::AbreVinculado;
using copiador::PoeLiteral;

namespace {

// One column of the record: its name, its SQL type and, for the copy's facts, the TBVENPEDIDO
// column it mirrors. doPedido is nullptr for the sale's facts, which are never read from the
// written order.
struct Coluna {
    const char* nome;
    const char* tipo;
    const char* doPedido;  // the column of TBVENPEDIDO it keeps, for the order written
};

// What the record keeps of the official sale.
const Coluna kFatosDaVenda[] = {{"VENDA_PROPOSTA", "CHAR(1)", nullptr},
                                {"VENDA_DATA_HORA", "TIMESTAMP", nullptr},
                                {"VENDA_DATA", "DATE", nullptr},
                                {"VENDA_CLIENTE", "VARCHAR(40)", nullptr}};
// What it keeps of the order written: what the program wrote and the maintenance tab never changes.
const Coluna kFatosDaCopia[] = {{"COPIA_DATA_HORA", "TIMESTAMP", "DATA_HORA_VENDA"},
                                {"COPIA_DATA_PEDIDO", "DATE", "DATA_PEDIDO"},
                                {"COPIA_CLIENTE", "VARCHAR(40)", "CLIENTE"},
                                {"COPIA_NATUREZA", "VARCHAR(40)", "NATUREZA_OPERACAO"},
                                {"COPIA_CONDICAO", "VARCHAR(40)", "CONDICAO_PAGAMENTO"},
                                {"COPIA_COMISSIONADO", "VARCHAR(40)", "COMISSIONADO"},
                                {"COPIA_USUARIO", "VARCHAR(40)", "USUARIO"}};

// Produces a column clause for CREATE or ALTER, e.g. {"VENDA_DATA","DATE"} gives "\"VENDA_DATA\"
// DATE NULL".
std::string definicao(const Coluna& c) { return std::string("\"") + c.nome + "\" " + c.tipo + " NULL"; }

// Trims spaces, tabs, CR and LF at both ends, e.g. "  ab \n" gives "ab". Text that is empty or all
// blanks gives "". The offset i stays valid after the erase because only characters past the last
// non-blank are removed.
std::string apara(std::string s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    s.erase(s.find_last_not_of(" \t\r\n") + 1);
    return s.substr(i);
}

// A NULL field reads as "", so callers cannot tell NULL from empty text.
std::string texto(db::Query& q, int i) { return q.Fields(i).IsNull() ? std::string() : q.Fields(i).AsString(); }

// "<coluna> = <literal>", or IS NULL for none.
std::string igual(const char* coluna, const std::optional<std::string>& v) {
    return v ? std::string(coluna) + " = " + LiteralTexto(*v) : std::string(coluna) + " IS NULL";
}

// Empty becomes none, so igual tests IS NULL for an empty coupon number, just as literaisDoCupom
// writes NULL for one.
std::optional<std::string> talvez(const std::string& s) {
    if (s.empty()) return std::nullopt;
    return s;
}

// Its order is matched index by index with literaisDoCupom in Registra and RegistraCupom.
// Reordering one of them without the other would put values in the wrong columns.
const char* const kColunasDoCupom[] = {"CUPOM_ARQUIVO", "CUPOM_PEDIDO", "CUPOM_NUMERO", "CUPOM_SERIE", "CUPOM_DATA"};

// The coupon's values as literals, in the order of kColunasDoCupom.
std::vector<std::string> literaisDoCupom(const CupomGravado& c) {
    // The file mark becomes one-character text and the order number is always quoted, while an
    // empty number and an absent series become NULL.
    return {LiteralTexto(std::string(1, c.arquivo)), LiteralTexto(c.pedido), c.numero.empty() ? "NULL" : LiteralTexto(c.numero),
            c.serie ? LiteralTexto(*c.serie) : "NULL", Literal(c.dia)};
}

// The sale's facts as literals, in the order of kFatosDaVenda; NULLs for none.
std::vector<std::string> literaisDosFatos(const std::optional<FatosDaVenda>& f) {
    // No facts gives one NULL per sale column, so VENDA_PROPOSTA is NULL, which is how
    // fatosDosValores recognises a row without facts. Otherwise the proposal is written as "S" or
    // "N".
    if (!f) return std::vector<std::string>(std::size(kFatosDaVenda), "NULL");
    return {LiteralTexto(f->proposta ? "S" : "N"), Literal(f->momento), Literal(f->dia),
            f->cliente.empty() ? "NULL" : LiteralTexto(f->cliente)};
}

// The order `numero` of `destino`, as a FROM and WHERE over V.
std::string doPedido(const std::string& d, const std::string& n) {
    // Both arguments are pasted as they are, so callers must pass literals that are already
    // quoted.
    return " FROM DBA.TBVENPEDIDO V WHERE V.EMPRESA = " + d + " AND V.PEDIDO = " + n;
}

// "COPIA_... = (SELECT V.... FROM ...), ...": what the record keeps of the order, from the order.
std::string fatosDaCopiaDoPedido(const std::string& d, const std::string& n) {
    // Example of one term: "COPIA_CLIENTE = (SELECT V.CLIENTE FROM DBA.TBVENPEDIDO V WHERE ...)".
    // The terms are joined by commas for a SET clause.
    std::string s;
    for (const Coluna& c : kFatosDaCopia)
        s += std::string(s.empty() ? "" : ", ") + c.nome + " = (SELECT V." + c.doPedido + doPedido(d, n) + ")";
    return s;
}

// Unlike doPedido, this takes raw values and quotes them itself.
std::string chaveDaLinha(const std::string& destino, const std::string& numero) {
    return " WHERE EMPRESA = " + LiteralTexto(destino) + " AND PEDIDO = " + LiteralTexto(numero);
}

// A moment or a day as one comparable text, whatever type each database gives the column.
std::string momento(const db::Value& v) {
    // A DATE is widened to a timestamp with a default time part, so a day column and a timestamp
    // column give texts of the same form.
    if (v.is<db::Date>()) return Literal(db::Value(db::Timestamp{v.get<db::Date>(), {}}));
    return Literal(v);
}
std::string dia(const db::Value& v) {
    // A timestamp is cut to its date, so two values of the same day compare equal whatever their
    // times.
    if (v.is<db::Timestamp>()) return Literal(db::Value(v.get<db::Timestamp>().date));
    return Literal(v);
}

// Reads four values starting at de. Fewer than four, or a NULL proposal mark, means the row holds
// no facts. The client is trimmed as FatosDe trims it, so comparisons between the two agree.
std::optional<FatosDaVenda> fatosDosValores(const std::vector<db::Value>& v, std::size_t de) {
    if (v.size() < de + 4 || v[de].isNull()) return std::nullopt;
    return FatosDaVenda{db::FieldString(v[de]) == "S", v[de + 1], v[de + 2],
                        v[de + 3].isNull() ? std::string() : apara(db::FieldString(v[de + 3]))};
}

}  // namespace

// Built once on first call. The last statement must stay the VENDA_DATA_HORA index, because
// CriaRegistro reuses .back() when upgrading an older table.
const std::vector<std::string>& DefinicaoDoRegistro() {
    static const std::vector<std::string> d = [] {
        std::string fatos;
        for (const Coluna& c : kFatosDaVenda) fatos += " " + definicao(c) + ",";
        std::string copia;
        for (const Coluna& c : kFatosDaCopia) copia += " " + definicao(c) + ",";
        return std::vector<std::string>{
            "CREATE TABLE \"DBA\".\"TVFC_COPIA_PEDIDO\" (",
            " \"EMPRESA\" CHAR(3) NOT NULL, \"PEDIDO\" CHAR(7) NOT NULL,",
            " \"EMPRESA_ORIGEM\" CHAR(3) NOT NULL, \"PEDIDO_ORIGEM\" CHAR(7) NULL,",
            " \"CUPOM_ARQUIVO\" CHAR(1) NULL, \"CUPOM_PEDIDO\" CHAR(7) NULL, \"CUPOM_NUMERO\" VARCHAR(6) NULL,",
            " \"CUPOM_SERIE\" VARCHAR(20) NULL, \"CUPOM_DATA\" DATE NULL,",
            fatos,
            copia,
            " PRIMARY KEY (\"EMPRESA\", \"PEDIDO\")) ",
            "CREATE INDEX \"IX_TVFC_COPIA_PEDIDO_ORIGEM\" ON \"DBA\".\"TVFC_COPIA_PEDIDO\" (\"EMPRESA_ORIGEM\", "
            "\"PEDIDO_ORIGEM\", \"EMPRESA\") ",
            "CREATE INDEX \"IX_TVFC_COPIA_PEDIDO_CUPOM\" ON \"DBA\".\"TVFC_COPIA_PEDIDO\" (\"EMPRESA\", \"CUPOM_DATA\", "
            "\"CUPOM_NUMERO\") ",
            "CREATE INDEX \"IX_TVFC_COPIA_PEDIDO_VENDA\" ON \"DBA\".\"TVFC_COPIA_PEDIDO\" (\"EMPRESA_ORIGEM\", "
            "\"EMPRESA\", \"VENDA_DATA_HORA\") "};
    }();
    return d;
}

// Sends one batch: it creates the whole table when it is absent. Otherwise, only while
// VENDA_PROPOSTA is missing, it upgrades the table in place. The BEGIN and END pairs nest, and the
// last two ENDs close the ELSE block and the outer block.
void CriaRegistro(db::Query& q) {
    const auto semColuna = [](const char* coluna) {
        return std::string("IF NOT EXISTS (SELECT NULL FROM SYSCOLUMN WHERE COLUMN_NAME = '") + coluna +
               "' AND TABLE_ID = (SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'TVFC_COPIA_PEDIDO')) BEGIN ";
    };
    const auto adiciona = [](const Coluna& c) { return "ALTER TABLE \"DBA\".\"TVFC_COPIA_PEDIDO\" ADD " + definicao(c) + " "; };
    std::vector<std::string> l{"BEGIN ", "IF NOT EXISTS (SELECT NULL FROM SYSTABLE WHERE TABLE_NAME = 'TVFC_COPIA_PEDIDO') BEGIN "};
    for (const std::string& d : DefinicaoDoRegistro()) l.push_back(d);
    l.push_back("END ");
    // A table of an earlier version (without the proposal mark, added last: its presence says all
    // is done): the facts' columns, then its rows' copies taken as written (an order gone takes its
    // row with it).
    l.push_back("ELSE " + semColuna(kFatosDaVenda[0].nome));
    // Each ADD is guarded by its own existence test, so a batch that stopped part-way adds only
    // the columns still missing when it runs again.
    const auto seFaltar = [&](const Coluna& c) {
        l.push_back(semColuna(c.nome));
        l.push_back(adiciona(c));
        l.push_back("END ");
    };
    // Starts at 1 because index 0, the proposal mark, is added last.
    for (std::size_t i = 1; i < std::size(kFatosDaVenda); ++i) seFaltar(kFatosDaVenda[i]);
    for (const Coluna& c : kFatosDaCopia) seFaltar(c);
    l.push_back("DELETE FROM DBA.TVFC_COPIA_PEDIDO WHERE NOT EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V WHERE V.EMPRESA = "
                "TVFC_COPIA_PEDIDO.EMPRESA AND V.PEDIDO = TVFC_COPIA_PEDIDO.PEDIDO) ");
    std::string copia;
    for (const Coluna& c : kFatosDaCopia)
        copia += std::string(copia.empty() ? "" : ", ") + c.nome + " = (SELECT V." + c.doPedido +
                 " FROM DBA.TBVENPEDIDO V WHERE V.EMPRESA = TVFC_COPIA_PEDIDO.EMPRESA AND V.PEDIDO = TVFC_COPIA_PEDIDO.PEDIDO)";
    l.push_back("UPDATE DBA.TVFC_COPIA_PEDIDO SET " + copia + " ");
    // Adding the mark only after the deletion and the refill means that an interrupted upgrade is
    // repeated whole on the next run.
    l.push_back(adiciona(kFatosDaVenda[0]));
    // The VENDA index needs VENDA_DATA_HORA, which seFaltar added above. A freshly created table
    // already got this index from the definition.
    l.push_back(DefinicaoDoRegistro().back());
    l.push_back("END ");
    l.push_back("END ");
    PoeLiteral(q, std::move(l));
    q.ExecSQL();
}

// The flag is set only after CriaRegistro returns, so a failure leaves it unset and the next call
// tries again.
void GaranteRegistro(copiador::ContextoCopia& ctx) {
    if (copiador::Lembrado(ctx, &copiador::Sabido::registroDasCopias)) return;
    db::Query q("QueryRegistroCopias");
    q.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    CriaRegistro(q);
    copiador::Lembra(ctx, &copiador::Sabido::registroDasCopias);
}

// Reads the current sale from a query that selects PROPOSTA, DATA_HORA_VENDA, DATA_VENDA and
// CLIENTE of TBVENPEDIDO.
FatosDaVenda FatosDe(db::Query& q) {
    const db::Field& cliente = q.FieldByName("CLIENTE");
    return {q.FieldByName("PROPOSTA").AsString() == "S", q.FieldByName("DATA_HORA_VENDA").value(),
            q.FieldByName("DATA_VENDA").value(), cliente.IsNull() ? std::string() : apara(cliente.AsString())};
}

// A row without facts, or recorded while the sale was a proposal, matches any sale. Otherwise the
// sale must not be a proposal now, must have the same client, and each recorded moment and day
// must agree. A NULL recorded moment or day is not compared.
bool MesmaVenda(const std::optional<FatosDaVenda>& g, const FatosDaVenda& agora) {
    if (!g || g->proposta) return true;
    return !agora.proposta && g->cliente == agora.cliente &&
           (g->momento.isNull() || momento(g->momento) == momento(agora.momento)) &&
           (g->dia.isNull() || dia(g->dia) == dia(agora.dia));
}

// Stricter than MesmaVenda: all four facts must agree, NULLs included, and a row without facts
// never agrees.
bool FatosIguais(const std::optional<FatosDaVenda>& g, const FatosDaVenda& agora) {
    return g && g->proposta == agora.proposta && g->cliente == agora.cliente &&
           momento(g->momento) == momento(agora.momento) && dia(g->dia) == dia(agora.dia);
}

// Builds the SQL condition that order alias v is the one recorded under row alias r and still
// holds every copied column. Two NULLs count as equal, so an unfilled column does not break the
// match.
std::string ComoEscrita(const std::string& r, const std::string& v) {
    std::string s = v + ".EMPRESA = " + r + ".EMPRESA AND " + v + ".PEDIDO = " + r + ".PEDIDO";
    for (const Coluna& c : kFatosDaCopia) {
        const std::string a = r + "." + c.nome, b = v + "." + c.doPedido;
        s += " AND (" + a + " = " + b + " OR " + a + " IS NULL AND " + b + " IS NULL)";
    }
    return s;
}

// Lists the columns in kFatosDaVenda order, which is the order FatosLidos and fatosDosValores read
// them back in.
std::string ColunasDosFatos(const std::string& r) {
    std::string s;
    for (const Coluna& c : kFatosDaVenda) s += std::string(s.empty() ? "" : ", ") + r + "." + c.nome;
    return s;
}

// Collects the four fact fields starting at de, then reads them from position 0 of that vector.
std::optional<FatosDaVenda> FatosLidos(db::Query& q, std::size_t de) {
    std::vector<db::Value> v;
    for (std::size_t i = de; i < de + std::size(kFatosDaVenda); ++i) v.push_back(q.Fields(i).value());
    return fatosDosValores(v, 0);
}

// Works in batches of 500 numbers per IN list, e.g. 1234 orders take batches of 500, 500 and 234.
// Each batch first reads the source sales' current facts, then loads the record rows whose orders
// are still as written. For a repeated order number, emplace keeps the first facts read.
void CopiasRegistradas(copiador::ConjuntoDoDestino& c, db::Query& q, db::Query& oficial, const std::string& empresa,
                       const std::string& destino, const std::vector<std::string>& pedidos) {
    std::map<std::string, FatosDaVenda> oficiais;
    for (std::size_t i = 0; i < pedidos.size(); i += 500) {
        const std::string lista =
            ListaLiteral(std::span(pedidos).subspan(i, std::min<std::size_t>(500, pedidos.size() - i)));
        PoeLiteral(oficial, {"SELECT PEDIDO, PROPOSTA, DATA_HORA_VENDA, DATA_VENDA, CLIENTE FROM DBA.TBVENPEDIDO WHERE "
                             "EMPRESA = " + LiteralTexto(empresa) + " AND PEDIDO IN (" + lista + ")"});
        for (oficial.Open(); !oficial.Eof(); oficial.Next())
            oficiais.emplace(oficial.FieldByName("PEDIDO").AsString(), FatosDe(oficial));
        oficial.Close();
        c.carrega(q,
                  {"SELECT R.PEDIDO_ORIGEM, R.PEDIDO, " + ColunasDosFatos("R") + " FROM DBA.TVFC_COPIA_PEDIDO R WHERE "
                   "R.EMPRESA_ORIGEM = " + LiteralTexto(empresa) + " AND R.EMPRESA = " + LiteralTexto(destino) +
                       " AND R.PEDIDO_ORIGEM IN (" + lista + ") ",
                   "AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V WHERE " + ComoEscrita("R", "V") + ")"},
                  1, true);
    }
    // A row that names another sale of the number (the record's sale gone, its number reused) is no
    // answer: the row's own question finds the sale.
    c.retem([&](const copiador::ConjuntoDoDestino::Linha& chave, const copiador::ConjuntoDoDestino::Linha& valores) {
        // A NULL key becomes "", and the facts are read starting at index 1 of the row's values.
        const auto o = oficiais.find(chave[0].isNull() ? std::string() : db::FieldString(chave[0]));
        // A source order no longer found in TBVENPEDIDO drops its row.
        return o != oficiais.end() && MesmaVenda(fatosDosValores(valores, 1), o->second);
    });
}

// Returns the record of the written order only while that order is still as written. The seven
// columns read by position come first, so the facts start at position 7.
std::optional<Registro> RegistroDe(db::Query& sonda, const std::string& destino, const std::string& numero) {
    AbreVinculado(sonda,
                  {"SELECT R.EMPRESA_ORIGEM, R.PEDIDO_ORIGEM, R.CUPOM_ARQUIVO, R.CUPOM_PEDIDO, R.CUPOM_NUMERO, R.CUPOM_SERIE, "
                   "R.CUPOM_DATA, " + ColunasDosFatos("R") + " FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA = :D AND "
                   "R.PEDIDO = :N AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V WHERE " + ComoEscrita("R", "V") + ")"},
                  {{"D", db::Value(destino)}, {"N", db::Value(numero)}});
    std::optional<Registro> r;
    if (!sonda.Eof()) {
        r = Registro{texto(sonda, 0), texto(sonda, 1), std::nullopt, FatosLidos(sonda, 7)};
        // A coupon is read only when CUPOM_ARQUIVO is set. Empty file text becomes 'N'.
        if (!sonda.Fields(2).IsNull()) {
            const std::string arquivo = texto(sonda, 2);
            r->cupom = CupomGravado{arquivo.empty() ? 'N' : arquivo[0], texto(sonda, 3), texto(sonda, 4),
                                    sonda.Fields(5).IsNull() ? std::nullopt : std::optional<std::string>(texto(sonda, 5)),
                                    sonda.Fields(6).value()};
        }
    }
    sonda.Close();
    return r;
}

// Returns the number of a written order already recorded for this coupon (day, number or NULL,
// file and coupon order) and still as written, or "" when there is none. The series is not
// compared, and with several matches one of them is returned.
std::string CopiaDoCupom(db::Query& sonda, const std::string& destino, const CupomGravado& c) {
    PoeLiteral(sonda, {"SELECT TOP 1 R.PEDIDO FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA = " + LiteralTexto(destino) +
                       " AND R.CUPOM_DATA = " + Literal(c.dia) + " AND " + igual("R.CUPOM_NUMERO", talvez(c.numero)) +
                       " AND R.CUPOM_ARQUIVO = " + LiteralTexto(std::string(1, c.arquivo)) + " AND R.CUPOM_PEDIDO = " +
                       LiteralTexto(c.pedido) + " AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V WHERE " +
                       ComoEscrita("R", "V") + ")"});
    sonda.Open();
    const std::string n = sonda.Eof() ? std::string() : texto(sonda, 0);
    sonda.Close();
    return n;
}

// Lists the written orders recorded for this coupon of company empresa that have no source order,
// such as rows left by Desliga, keeping only those whose orders are still as written.
std::vector<std::string> CuponsSemOrigem(db::Query& sonda, const std::string& destino, const std::string& empresa,
                                         const std::string& serie, const std::string& numero, const db::Value& dia) {
    AbreVinculado(sonda,
                  {"SELECT R.PEDIDO FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA = :D AND R.CUPOM_DATA = :DIA AND "
                   "R.CUPOM_NUMERO = :COO AND R.CUPOM_SERIE = :SERIE AND R.EMPRESA_ORIGEM = :E AND R.PEDIDO_ORIGEM IS "
                   "NULL AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V WHERE " + ComoEscrita("R", "V") + ")"},
                  {{"D", db::Value(destino)},
                   {"DIA", dia},
                   {"COO", db::Value(numero)},
                   {"SERIE", db::Value(serie)},
                   {"E", db::Value(empresa)}});
    std::vector<std::string> v;
    for (; !sonda.Eof(); sonda.Next()) v.push_back(texto(sonda, 0));
    sonda.Close();
    // In number order, sorted here: an ORDER BY would lead the engine to the company's whole key range.
    std::sort(v.begin(), v.end());
    return v;
}

// Returns a DELETE and then an INSERT, to be run in that order. The INSERT selects from the
// written order, so the COPIA columns take its current values, and if that order does not exist
// nothing is inserted. Missing parts become NULL: an empty source number, five coupon columns and
// four fact columns.
std::vector<std::string> Registra(const std::string& destino, const std::string& numero, const Registro& r) {
    const std::string d = LiteralTexto(destino), n = LiteralTexto(numero), e = LiteralTexto(r.empresaOrigem);
    std::string colunas = "EMPRESA,PEDIDO,EMPRESA_ORIGEM,PEDIDO_ORIGEM";
    std::string valores = d + "," + n + "," + e + "," + (r.pedidoOrigem.empty() ? "NULL" : LiteralTexto(r.pedidoOrigem));
    for (const char* c : kColunasDoCupom) colunas += std::string(",") + c;
    for (const std::string& v : r.cupom ? literaisDoCupom(*r.cupom) : std::vector<std::string>(5, "NULL")) valores += "," + v;
    for (const Coluna& c : kFatosDaVenda) colunas += std::string(",") + c.nome;
    for (const std::string& v : literaisDosFatos(r.venda)) valores += "," + v;
    for (const Coluna& c : kFatosDaCopia) {
        colunas += std::string(",") + c.nome;
        valores += std::string(",V.") + c.doPedido;
    }
    return {"DELETE FROM DBA.TVFC_COPIA_PEDIDO" + chaveDaLinha(destino, numero),
            "INSERT INTO DBA.TVFC_COPIA_PEDIDO (" + colunas + ") SELECT " + valores + doPedido(d, n)};
}

// Sets the source order and the sale's facts and refreshes the copied columns from the written
// order. The coupon columns are left untouched.
std::vector<std::string> RegistraOrigem(const std::string& destino, const std::string& numero,
                                        const std::string& empresa, const std::string& pedido, const FatosDaVenda& f) {
    const std::vector<std::string> v = literaisDosFatos(f);
    std::string fatos;
    for (std::size_t i = 0; i < v.size(); ++i) fatos += std::string(", ") + kFatosDaVenda[i].nome + " = " + v[i];
    return {"UPDATE DBA.TVFC_COPIA_PEDIDO SET EMPRESA_ORIGEM = " + LiteralTexto(empresa) + ", PEDIDO_ORIGEM = " +
            LiteralTexto(pedido) + fatos + ", " + fatosDaCopiaDoPedido(LiteralTexto(destino), LiteralTexto(numero)) +
            chaveDaLinha(destino, numero)};
}

std::vector<std::string> RegistraCupom(const std::string& destino, const std::string& numero, const CupomGravado& c) {
    const std::vector<std::string> v = literaisDoCupom(c);
    std::string sets;
    for (std::size_t i = 0; i < v.size(); ++i) sets += std::string(i ? ", " : "") + kColunasDoCupom[i] + " = " + v[i];
    // The CUPOM_ARQUIVO IS NULL test means a coupon already recorded is kept and a later one is
    // ignored.
    return {"UPDATE DBA.TVFC_COPIA_PEDIDO SET " + sets + chaveDaLinha(destino, numero) + " AND CUPOM_ARQUIVO IS NULL"};
}

std::vector<std::string> Esquece(const std::string& destino, const std::string& numero) {
    return {"DELETE FROM DBA.TVFC_COPIA_PEDIDO" + chaveDaLinha(destino, numero)};
}

// Keeps the row, its coupon and its facts. Only the source order is cleared, which makes the row
// one that CuponsSemOrigem can find.
std::vector<std::string> Desliga(const std::string& destino, const std::string& numero) {
    return {"UPDATE DBA.TVFC_COPIA_PEDIDO SET PEDIDO_ORIGEM = NULL" + chaveDaLinha(destino, numero)};
}

}  // namespace talvex::transfer::venda
