/*
 * Stores coupons read from an MFD dump in two tables of the database named by the caller's
 * Database, and each call uses a local query of its own. CriaTabelasMFD runs two guarded CREATE
 * TABLE batches through executa. GravaMFD empties both tables inside one transaction and then
 * writes each coupon with gravaCupom. gravaCupom reads the next free IDPEDIDO, inserts the coupon
 * row with it, and then inserts one item row per item under that same id. The tables must
 * therefore exist before GravaMFD runs.
 */
#include "forms/fiscal/GravacaoMFD.h"

#include "platform/db/Query.h"

namespace talvex::tools {

namespace {

void executa(db::Query& q, std::vector<std::string> linhas) {
    q.Reset();
    q.SQL().setLines(std::move(linhas));
    q.ExecSQL();
}

void gravaCupom(db::Query& q, const std::string& empresa, const CupomMFD& c) {
    q.Reset();
    q.SQL().Add("select max(IDPEDIDO) + 1 from TBPEDIDOMFD ");
    q.Open();
    // An empty table gives a null max (or no row), which is read as 0 and turned into 1 below.
    // GravaMFD has just emptied the table, so the coupons get ids 1, 2, 3 ... in their order.
    const long long lido = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    const long long id = lido == 0 ? 1 : lido;
    q.Close();

    q.Reset();
    q.SQL().setLines({"INSERT INTO TBPEDIDOMFD ",
                      "(EMPRESA,PEDIDO,DATA_VENDA,NUMERO_COO,NUMERO_CUPOM,CPF_CNPJ,NOME_CLIENTE,STASTUS,USUARIO,VENDEDOR,"
                      "CONDICAO,IDPEDIDO,SUBTOTAL,TOTAL,DESCONTO,TROCO,ACRESCIMO) ",
                      "VALUES ",
                      "(:EMPRESA,:PEDIDO,:DATA_VENDA,:NUMERO_COO,:NUMERO_CUPOM,:CPF_CNPJ,:NOME_CLIENTE,:STASTUS,:USUARIO,"
                      ":VENDEDOR,:CONDICAO,:IDPEDIDO,:SUBTOTAL,:TOTAL,:DESCONTO,:TROCO,:ACRESCIMO) "});
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("PEDIDO").setAsString(c.pedido);
    q.ParamByName("DATA_VENDA").setAsDateTime(c.dataHora);
    q.ParamByName("NUMERO_COO").setAsString(c.coo);
    q.ParamByName("NUMERO_CUPOM").setAsString(c.ccf);
    q.ParamByName("CPF_CNPJ").setAsString(c.cpfCnpj);
    q.ParamByName("NOME_CLIENTE").setAsString(c.nomeCliente);
    // A cancelled coupon is stored with status C and any other with A, the same as the column's
    // default.
    q.ParamByName("STASTUS").setAsString(c.cancelado ? "C" : "A");
    q.ParamByName("USUARIO").setAsString(c.usuario);
    q.ParamByName("VENDEDOR").setAsString(c.vendedor);
    q.ParamByName("CONDICAO").setAsString(c.condicao);
    q.ParamByName("IDPEDIDO").setAsInteger(id);
    q.ParamByName("SUBTOTAL").setAsFloat(c.subtotal);
    q.ParamByName("TOTAL").setAsFloat(c.total);
    q.ParamByName("DESCONTO").setAsFloat(c.desconto);
    q.ParamByName("TROCO").setAsFloat(c.troco);
    q.ParamByName("ACRESCIMO").setAsFloat(c.acrescimo);
    q.ExecSQL();

    // Each item row repeats the coupon's id, and SEQUENCIA is the item's number on the coupon. The
    // reader refuses to repeat that number within one coupon, so a dump it accepted cannot break
    // the key (IDPEDIDO, SEQUENCIA).
    for (const ItemMFD& item : c.itens) {
        q.Reset();
        q.SQL().setLines({"INSERT INTO TBPEDIDOITEMMFD ", "(EMPRESA,IDPEDIDO,SEQUENCIA,PRODUTO,QUANTIDADE,VALORUNIT,STATUS) ",
                          "VALUES ", "(:EMPRESA,:IDPEDIDO,:SEQUENCIA,:PRODUTO,:QUANTIDADE,:VALORUNIT,:STATUS) "});
        q.ParamByName("EMPRESA").setAsString(empresa);
        q.ParamByName("IDPEDIDO").setAsInteger(id);
        q.ParamByName("SEQUENCIA").setAsInteger(item.seq);
        q.ParamByName("PRODUTO").setAsString(item.codigo);
        q.ParamByName("QUANTIDADE").setAsFloat(item.qtd);
        q.ParamByName("VALORUNIT").setAsFloat(item.valor);
        q.ParamByName("STATUS").setAsString(item.status);
        q.ExecSQL();
    }
}

}  // namespace

void CriaTabelasMFD(db::Database& banco) {
    db::Query q("QueryMFD");
    q.DatabaseName = banco.DatabaseName;
    // The catalogue check makes this do nothing when the table is already there, so it can run
    // every time. An existing table keeps its columns even where they differ from these.
    executa(q, {"BEGIN ", "IF NOT EXISTS(SELECT NULL FROM SYSTABLE WHERE TABLE_NAME = 'TBPEDIDOMFD') BEGIN ",
                " CREATE TABLE \"DBA\".\"TBPEDIDOMFD\" (",
                " EMPRESA CHAR(3) NULL, PEDIDO CHAR(07) NULL, DATA_VENDA DATETIME, NUMERO_COO CHAR(06) NULL,",
                " NUMERO_CUPOM CHAR(06) NULL, CPF_CNPJ CHAR(20) NULL, NOME_CLIENTE VARCHAR(60),",
                " STASTUS CHAR(1) NULL DEFAULT 'A', USUARIO CHAR(15) NULL, VENDEDOR CHAR(04), CONDICAO CHAR(03),",
                " SUBTOTAL NUMERIC(21,2), TROCO NUMERIC(21,2), DESCONTO NUMERIC(21,2), ACRESCIMO NUMERIC(21,2),",
                " TOTAL NUMERIC(21,2), IDPEDIDO INTEGER NOT NULL, PRIMARY KEY (IDPEDIDO)) ", "END ", "END "});
    executa(q, {"BEGIN", "IF NOT EXISTS(SELECT NULL FROM SYSTABLE WHERE TABLE_NAME = 'TBPEDIDOITEMMFD') BEGIN ",
                " CREATE TABLE \"DBA\".\"TBPEDIDOITEMMFD\" (",
                " EMPRESA CHAR(3) NULL, IDPEDIDO INTEGER NOT NULL, SEQUENCIA INTEGER NOT NULL, PRODUTO CHAR(08),",
                " QUANTIDADE NUMERIC(21,2), VALORUNIT NUMERIC(21,2), STATUS CHAR(01), PRIMARY KEY (IDPEDIDO, SEQUENCIA)) ",
                "END ", "END "});
}

void GravaMFD(db::Database& banco, const std::string& empresa, const std::vector<CupomMFD>& cupons) {
    db::Query q("QueryMFD");
    q.DatabaseName = banco.DatabaseName;
    db::EmTransacao(banco, [&] {
        // Every row of both tables goes, whatever its company, not only the rows of empresa. The
        // whole body runs in one transaction, so a failing insert leaves the old rows in place.
        executa(q, {"DELETE FROM TBPEDIDOMFD "});
        executa(q, {"DELETE FROM TBPEDIDOITEMMFD "});
        for (const CupomMFD& c : cupons) gravaCupom(q, empresa, c);
    });
}

}  // namespace talvex::tools
