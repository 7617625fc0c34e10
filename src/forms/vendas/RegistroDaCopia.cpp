#include "forms/vendas/RegistroDaCopia.h"

#include <algorithm>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Contexto.h"
#include "forms/copiador/Lote.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer::venda {

using copiador::AbreVinculado;
using copiador::PoeLiteral;

const std::vector<std::string>& DefinicaoDoRegistro() {
    static const std::vector<std::string> d{
        "CREATE TABLE \"DBA\".\"TVFC_COPIA_PEDIDO\" (",
        " \"EMPRESA\" CHAR(3) NOT NULL, \"PEDIDO\" CHAR(7) NOT NULL,",
        " \"EMPRESA_ORIGEM\" CHAR(3) NOT NULL, \"PEDIDO_ORIGEM\" CHAR(7) NULL,",
        " \"CUPOM_ARQUIVO\" CHAR(1) NULL, \"CUPOM_PEDIDO\" CHAR(7) NULL, \"CUPOM_NUMERO\" VARCHAR(6) NULL,",
        " \"CUPOM_SERIE\" VARCHAR(20) NULL, \"CUPOM_DATA\" DATE NULL,",
        " PRIMARY KEY (\"EMPRESA\", \"PEDIDO\")) ",
        "CREATE INDEX \"IX_TVFC_COPIA_PEDIDO_ORIGEM\" ON \"DBA\".\"TVFC_COPIA_PEDIDO\" (\"EMPRESA_ORIGEM\", "
        "\"PEDIDO_ORIGEM\", \"EMPRESA\") ",
        "CREATE INDEX \"IX_TVFC_COPIA_PEDIDO_CUPOM\" ON \"DBA\".\"TVFC_COPIA_PEDIDO\" (\"EMPRESA\", \"CUPOM_DATA\", "
        "\"CUPOM_NUMERO\") "};
    return d;
}

void CriaRegistro(db::Query& q) {
    std::vector<std::string> l{"BEGIN ", "IF NOT EXISTS (SELECT NULL FROM SYSTABLE WHERE TABLE_NAME = 'TVFC_COPIA_PEDIDO') BEGIN "};
    for (const std::string& d : DefinicaoDoRegistro()) l.push_back(d);
    l.push_back("END ");
    l.push_back("END ");
    PoeLiteral(q, std::move(l));
    q.ExecSQL();
}

void GaranteRegistro(copiador::ContextoCopia& ctx) {
    if (copiador::Lembrado(ctx, &copiador::Sabido::registroDasCopias)) return;
    db::Query q("QueryRegistroCopias");
    q.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    CriaRegistro(q);
    copiador::Lembra(ctx, &copiador::Sabido::registroDasCopias);
}

namespace {

std::string texto(db::Query& q, int i) { return q.Fields(i).IsNull() ? std::string() : q.Fields(i).AsString(); }

// "<coluna> = <literal>", or IS NULL for none.
std::string igual(const char* coluna, const std::optional<std::string>& v) {
    return v ? std::string(coluna) + " = " + LiteralTexto(*v) : std::string(coluna) + " IS NULL";
}

std::optional<std::string> talvez(const std::string& s) {
    if (s.empty()) return std::nullopt;
    return s;
}

const char* const kColunasDoCupom[] = {"CUPOM_ARQUIVO", "CUPOM_PEDIDO", "CUPOM_NUMERO", "CUPOM_SERIE", "CUPOM_DATA"};

// The coupon's values as literals, in the order of kColunasDoCupom.
std::vector<std::string> literaisDoCupom(const CupomGravado& c) {
    return {LiteralTexto(std::string(1, c.arquivo)), LiteralTexto(c.pedido), c.numero.empty() ? "NULL" : LiteralTexto(c.numero),
            c.serie ? LiteralTexto(*c.serie) : "NULL", Literal(c.dia)};
}

}  // namespace

std::string CopiaRegistrada(db::Query& sonda, const std::string& empresa, const std::string& pedido,
                            const std::string& destino) {
    AbreVinculado(sonda,
                  {"SELECT R.PEDIDO FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA_ORIGEM = :E AND R.PEDIDO_ORIGEM = :P "
                   "AND R.EMPRESA = :D AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V WHERE V.EMPRESA = R.EMPRESA AND "
                   "V.PEDIDO = R.PEDIDO)"},
                  {{"E", db::Value(empresa)}, {"P", db::Value(pedido)}, {"D", db::Value(destino)}});
    const std::string n = sonda.Eof() ? std::string() : texto(sonda, 0);
    sonda.Close();
    return n;
}

void CopiasRegistradas(copiador::ConjuntoDoDestino& c, db::Query& q, const std::string& empresa,
                         const std::string& destino, const std::vector<std::string>& pedidos) {
    for (std::size_t i = 0; i < pedidos.size(); i += 500) {
        std::string lista;
        for (std::size_t j = i; j < std::min(pedidos.size(), i + 500); ++j)
            lista += (lista.empty() ? "" : ",") + LiteralTexto(pedidos[j]);
        c.carrega(q,
                  {"SELECT R.PEDIDO_ORIGEM, R.PEDIDO FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA_ORIGEM = " +
                       LiteralTexto(empresa) + " AND R.EMPRESA = " + LiteralTexto(destino) + " AND R.PEDIDO_ORIGEM IN (" +
                       lista + ") ",
                   "AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V WHERE V.EMPRESA = R.EMPRESA AND V.PEDIDO = R.PEDIDO)"},
                  1, true);
    }
}

std::optional<Registro> RegistroDe(db::Query& sonda, const std::string& destino, const std::string& numero) {
    AbreVinculado(sonda,
                  {"SELECT EMPRESA_ORIGEM, PEDIDO_ORIGEM, CUPOM_ARQUIVO, CUPOM_PEDIDO, CUPOM_NUMERO, CUPOM_SERIE, "
                   "CUPOM_DATA FROM DBA.TVFC_COPIA_PEDIDO WHERE EMPRESA = :D AND PEDIDO = :N"},
                  {{"D", db::Value(destino)}, {"N", db::Value(numero)}});
    std::optional<Registro> r;
    if (!sonda.Eof()) {
        r = Registro{texto(sonda, 0), texto(sonda, 1), std::nullopt};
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

std::string CopiaDoCupom(db::Query& sonda, const std::string& destino, const CupomGravado& c) {
    PoeLiteral(sonda, {"SELECT TOP 1 R.PEDIDO FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA = " + LiteralTexto(destino) +
                       " AND R.CUPOM_DATA = " + Literal(c.dia) + " AND " + igual("R.CUPOM_NUMERO", talvez(c.numero)) +
                       " AND R.CUPOM_ARQUIVO = " + LiteralTexto(std::string(1, c.arquivo)) + " AND R.CUPOM_PEDIDO = " +
                       LiteralTexto(c.pedido) +
                       " AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V WHERE V.EMPRESA = R.EMPRESA AND V.PEDIDO = "
                       "R.PEDIDO)"});
    sonda.Open();
    const std::string n = sonda.Eof() ? std::string() : texto(sonda, 0);
    sonda.Close();
    return n;
}

std::vector<std::string> CuponsSemOrigem(db::Query& sonda, const std::string& destino, const std::string& empresa,
                                         const std::string& serie, const std::string& numero, const db::Value& dia) {
    AbreVinculado(sonda,
                  {"SELECT R.PEDIDO FROM DBA.TVFC_COPIA_PEDIDO R WHERE R.EMPRESA = :D AND R.CUPOM_DATA = :DIA AND "
                   "R.CUPOM_NUMERO = :COO AND R.CUPOM_SERIE = :SERIE AND R.EMPRESA_ORIGEM = :E AND R.PEDIDO_ORIGEM IS "
                   "NULL AND EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO V WHERE V.EMPRESA = R.EMPRESA AND V.PEDIDO = "
                   "R.PEDIDO)"},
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

std::vector<std::string> Registra(const std::string& destino, const std::string& numero, const Registro& r) {
    const std::string d = LiteralTexto(destino), n = LiteralTexto(numero), e = LiteralTexto(r.empresaOrigem);
    std::vector<std::string> l{"DELETE FROM DBA.TVFC_COPIA_PEDIDO WHERE EMPRESA = " + d + " AND PEDIDO = " + n};
    if (!r.pedidoOrigem.empty())
        l.push_back("DELETE FROM DBA.TVFC_COPIA_PEDIDO WHERE EMPRESA_ORIGEM = " + e + " AND PEDIDO_ORIGEM = " +
                    LiteralTexto(r.pedidoOrigem) + " AND EMPRESA = " + d);
    std::string valores = d + "," + n + "," + e + "," + (r.pedidoOrigem.empty() ? "NULL" : LiteralTexto(r.pedidoOrigem));
    for (const std::string& v : r.cupom ? literaisDoCupom(*r.cupom) : std::vector<std::string>(5, "NULL")) valores += "," + v;
    l.push_back("INSERT INTO DBA.TVFC_COPIA_PEDIDO (EMPRESA,PEDIDO,EMPRESA_ORIGEM,PEDIDO_ORIGEM,CUPOM_ARQUIVO,"
                "CUPOM_PEDIDO,CUPOM_NUMERO,CUPOM_SERIE,CUPOM_DATA) VALUES (" + valores + ")");
    return l;
}

std::vector<std::string> RegistraOrigem(const std::string& destino, const std::string& numero,
                                        const std::string& empresa, const std::string& pedido) {
    return {"UPDATE DBA.TVFC_COPIA_PEDIDO SET EMPRESA_ORIGEM = " + LiteralTexto(empresa) + ", PEDIDO_ORIGEM = " +
            LiteralTexto(pedido) + " WHERE EMPRESA = " + LiteralTexto(destino) + " AND PEDIDO = " + LiteralTexto(numero)};
}

std::vector<std::string> RegistraCupom(const std::string& destino, const std::string& numero, const CupomGravado& c) {
    const std::vector<std::string> v = literaisDoCupom(c);
    std::string sets;
    for (std::size_t i = 0; i < v.size(); ++i) sets += std::string(i ? ", " : "") + kColunasDoCupom[i] + " = " + v[i];
    return {"UPDATE DBA.TVFC_COPIA_PEDIDO SET " + sets + " WHERE EMPRESA = " + LiteralTexto(destino) + " AND PEDIDO = " +
            LiteralTexto(numero) + " AND CUPOM_ARQUIVO IS NULL"};
}

}  // namespace talvex::transfer::venda
