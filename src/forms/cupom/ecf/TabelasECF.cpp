/*
 * Keeps the local coupon tables ARQECF and ARQECFITENS in the program's own QK database.
 * AbreTabelasECF connects the database component and runs one batch that creates either table only
 * when SYSTABLE lacks it. The write and delete functions then run named-parameter statements
 * through the same query. Every statement except the table batch goes through executa, which
 * clears the query, loads the text, binds the values and runs it. None of the other functions set
 * the query's database, so AbreTabelasECF is what points it at QK, and GravaItemLocal takes the
 * ID_ECF that GravaCupomLocal returns.
 */
#include "forms/cupom/ecf/TabelasECF.h"

#include <vector>

#include "forms/comum/ContextoFerramentas.h"
#include "forms/copiador/Lote.h"
#include "framework/SqlLiterals.h"

namespace talvex::tools {

namespace {

// One BEGIN…END block, so both checks and creations run in a single ExecSQL. Each CREATE TABLE
// sits behind its own IF NOT EXISTS, so running the batch again leaves existing tables and rows
// alone. ID_ECF is DEFAULT AUTOINCREMENT, which is why the coupon insert leaves it out.
const std::vector<std::string> kTabelas{
    "BEGIN",
    "  IF NOT EXISTS (SELECT NULL FROM SYSTABLE WHERE TABLE_NAME = 'ARQECF')",
    "    CREATE TABLE ARQECF (ID_ECF INTEGER NOT NULL DEFAULT AUTOINCREMENT, DATA DATE, EMPRESA CHAR(3), "
    "PEDIDO CHAR(7), STATUS CHAR(1), PRIMARY KEY (ID_ECF))",
    "  IF NOT EXISTS (SELECT NULL FROM SYSTABLE WHERE TABLE_NAME = 'ARQECFITENS')",
    "    CREATE TABLE ARQECFITENS (ID_ECF INTEGER NOT NULL, SEQUENCIA INTEGER NOT NULL, PRODUTO CHAR(8), "
    "COR VARCHAR(2), TAMANHO VARCHAR(2), QUANTIDADE NUMERIC(15,4), VALOR_UNIT NUMERIC(15,4), "
    "PRIMARY KEY (ID_ECF, SEQUENCIA))",
    "END",
};

// Reset drops the previous text and parameters. The values are bound only after setLines, once the
// text that declares the parameters is loaded.
void executa(db::Query& q, const std::vector<std::string>& sql, const std::function<void(db::Query&)>& valores) {
    q.Reset();
    q.SQL().setLines(sql);
    valores(q);
    Parametros(q.SQL());
    q.ExecSQL();
}

}  // namespace

// For a home /x this gives /x/QK/QK.db.
std::filesystem::path ArquivoQK(const std::filesystem::path& home) { return home / kPastaQK / "QK.db"; }

void AbreTabelasECF(db::Database& qk, db::Query& q, const std::filesystem::path& home) {
    // Only a closed component is pointed at the file and opened; an open one is reused as it
    // stands, whatever file it is on.
    if (!qk.Connected()) {
        qk.DatabaseName = kBancoQK;
        qk.File = ArquivoQK(home);
        qk.Open();
    }
    // The query runs on whatever database name the component has, which is kBancoQK when this call
    // opened it.
    q.DatabaseName = qk.DatabaseName;
    copiador::PoeLiteral(q, kTabelas);
    q.ExecSQL();
}

long long GravaCupomLocal(db::Query& q, rtl::TDateTime data, const std::string& empresa, const std::string& pedido) {
    // STATUS is written NULL and ID_ECF is left to the table's AUTOINCREMENT default, so the new
    // id has to be read back afterwards.
    executa(q, {"INSERT INTO ARQECF (DATA, EMPRESA, PEDIDO, STATUS) VALUES (:DATA, :EMPRESA, :PEDIDO, NULL)"},
            [&](db::Query& x) {
                x.ParamByName("DATA").setAsDate(data);
                x.ParamByName("EMPRESA").setAsString(empresa);
                x.ParamByName("PEDIDO").setAsString(pedido);
            });
    // The new coupon's id is read back as the highest ID_ECF in the table; with rows 1 to 4
    // present, the inserted row gets 5 and 5 is returned.
    q.Reset();
    q.SQL().Add("select max(ID_ECF) as COD from ARQECF");
    q.Open();
    const long long id = q.FieldByName("COD").AsInteger();
    q.Close();
    return id;
}

void GravaItemLocal(db::Query& q, long long id, int sequencia, const std::string& produto, const std::string& cor,
                    const std::string& tamanho, double quantidade, double valorUnit) {
    executa(q,
            {"INSERT INTO ARQECFITENS (ID_ECF, SEQUENCIA, PRODUTO, COR, TAMANHO, QUANTIDADE, VALOR_UNIT)",
             "VALUES (:ID_ECF, :SEQUENCIA, :PRODUTO, :COR, :TAMANHO, :QUANTIDADE, :VALOR_UNIT)"},
            [&](db::Query& x) {
                x.ParamByName("ID_ECF").setAsInteger(id);
                x.ParamByName("SEQUENCIA").setAsInteger(sequencia);
                x.ParamByName("PRODUTO").setAsString(produto);
                x.ParamByName("COR").setAsString(cor);
                x.ParamByName("TAMANHO").setAsString(tamanho);
                // Quantity and unit value are bound as currency; both columns are NUMERIC(15,4).
                x.ParamByName("QUANTIDADE").setAsCurrency(quantidade);
                x.ParamByName("VALOR_UNIT").setAsCurrency(valorUnit);
            });
}

void ApagaCupomLocal(db::Query& q, long long id) {
    executa(q, {"DELETE FROM ARQECFITENS WHERE ID_ECF = :ID_ECF", "DELETE FROM ARQECF WHERE ID_ECF = :ID_ECF"},
            [&](db::Query& x) {
                // Both statements in the text name :ID_ECF, so every parameter is set to the same
                // id by position rather than by name. The items go first.
                for (std::size_t i = 0; i < x.SQL().ParamCount(); ++i) x.SQL().Params(i).setAsInteger(id);
            });
}

void ApagaCuponsDoPedido(db::Query& q, const std::string& empresa, const std::string& pedido) {
    // Deletes by company and order, not by id, so every coupon recorded for that order goes. The
    // items go first, because their subquery needs the ARQECF rows to still exist.
    executa(q,
            {"DELETE FROM ARQECFITENS WHERE ID_ECF IN (SELECT ID_ECF FROM ARQECF WHERE EMPRESA = :EMPRESA AND PEDIDO = "
             ":PEDIDO)",
             "DELETE FROM ARQECF WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO"},
            [&](db::Query& x) {
                PoeTexto(x, "EMPRESA", empresa);
                PoeTexto(x, "PEDIDO", pedido);
            });
}

}  // namespace talvex::tools
