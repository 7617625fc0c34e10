/*
 * Probes the database schema through one shared query. SondaOficial reads a parameter, the highest
 * company code, the license script, and which tables and columns exist in the official database.
 * SondaContingencia clears the column flags the contingency database lacks and records its own.
 * AplicaSondas copies the result into the copy settings. Every probe resets the query first, so
 * the calls can run one after another on the same query.
 */
#include "forms/shell/conexao/Sondas.h"

#include <initializer_list>

#include "forms/vendas/RegistroDaCopia.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"

namespace talvex {

namespace {

void Abre(db::Query& q, std::initializer_list<std::string> linhas) {
    // Reset discards the SQL and any open result of the previous probe.
    q.Reset();
    for (const std::string& l : linhas) q.SQL().Add(l);
    q.Open();
}

bool Existe(db::Query& q, std::initializer_list<std::string> linhas) {
    Abre(q, linhas);
    return !q.IsEmpty();
}

bool ExisteColuna(db::Query& q, const std::string& coluna, const std::string& tabela) {
    // The column and table names enter the SQL as quoted literals through LiteralTexto.
    return Existe(q, {"SELECT * FROM SYSCOLUMN ",
                      "WHERE COLUMN_NAME = " + LiteralTexto(coluna) + " AND TABLE_ID = ( ",
                      "SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = " + LiteralTexto(tabela) + ") "});
}

}  // namespace

void SondaOficial(db::Query& q, const std::string& empresa, SondasDoEsquema& s,
                  const std::function<void(db::Query&)>& registroDaEmpresa) {
    q.Reset();
    q.SQL().Add("select USA_DESCRICAO_FISCAL from DBA.TBESTPARAMETRO where EMPRESA = :Empresa");
    q.ParamByName("Empresa").setAsString(empresa);
    Parametros(q.SQL());
    q.Open();
    // Only the exact text "S" turns the flag on.
    s.UsaDescricaoFiscal = q.FieldByName("USA_DESCRICAO_FISCAL").AsString() == "S";

    Abre(q, {"SELECT MAX(CODIGO) FROM DBA.TBGEREMPRESA"});
    // The highest company code is stored as the company total.
    s.TotalEmpresas = static_cast<int>(q.Fields(0).AsInteger());

    Abre(q, {"SELECT SCRIPT FROM DBA.TBGERLICENCA "});
    s.ScriptBd = q.Fields(0).AsString();

    s.TabelaPrecoNova = Existe(q, {"SELECT NULL FROM  SYSTABLE WHERE TABLE_NAME = 'TBESTITENSTABELAPRECOVALORES'"});
    s.ExisteRegiao = Existe(q, {"SELECT NULL FROM  SYSTABLE WHERE TABLE_NAME = 'TBGERCIDADEREGIAO'"});
    // The callback receives the same query; the probes after it reset the query, so whatever it
    // leaves there does not matter.
    if (registroDaEmpresa) registroDaEmpresa(q);
    s.ExisteUltimaConsNFEOF = ExisteColuna(q, "ULTIMA_CONSULTA", "TBVENNFECORVANE");
    s.ExisteCodigoCalc = ExisteColuna(q, "CODIGO_CALC", "TBESTFOR_PROD");
    s.ExisteTabelaDocFiscal = Existe(q, {"SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'TBVENPEDIDO_DOC_FISCAL' "});
    s.ExisteLayoutCodigo = ExisteColuna(q, "ID_LAYOUTCODIGO", "TBESTPRODUTO");
}

void SondaContingencia(db::Query& q, SondasDoEsquema& s, const std::function<void(db::Query&)>& registroDaEmpresa) {
    if (registroDaEmpresa) registroDaEmpresa(q);
    // These only clear flags and never set them, so SondaOficial must have run first. A flag stays
    // true only when both databases have the column.
    if (!ExisteColuna(q, "CODIGO_CALC", "TBESTFOR_PROD")) s.ExisteCodigoCalc = false;
    if (!ExisteColuna(q, "ID_LAYOUTCODIGO", "TBESTPRODUTO")) s.ExisteLayoutCodigo = false;
    // This flag is set directly, true or false, from the contingency database alone.
    s.EXISTEUltimaConsNFEFC = ExisteColuna(q, "ULTIMA_CONSULTA", "TBVENNFECORVANE");
    // The record of the orders the copies write, made here, outside any transaction: on a server a
    // CREATE inside one would commit it.
    transfer::venda::CriaRegistro(q);
}

void AplicaSondas(const SondasDoEsquema& s, copiador::AjustesCopia& a) {
    a.TabelaPrecoNova = s.TabelaPrecoNova;
    a.ExisteRegiao = s.ExisteRegiao;
    a.ExisteCodigoCalc = s.ExisteCodigoCalc;
    a.ScriptBd = s.ScriptBd;
    a.ExisteFormOrigem = s.ExisteFormOrigem;
    a.ExisteLayoutCodigo = s.ExisteLayoutCodigo;
    a.ExisteUltimaConsNFEOF = s.ExisteUltimaConsNFEOF;
    a.EXISTEUltimaConsNFEFC = s.EXISTEUltimaConsNFEFC;
    a.ExisteTabelaDocFiscal = s.ExisteTabelaDocFiscal;
}

bool EmpresaExiste(db::Query& q, const std::string& codigo) {
    q.Reset();
    q.SQL().Add("SELECT CODIGO FROM DBA.TBGEREMPRESA ");
    q.SQL().Add("WHERE CODIGO = " + LiteralTexto(codigo));
    q.Open();
    // Eof immediately after Open means the query returned no row, so the code does not exist.
    const bool existe = !q.Eof();
    q.Close();
    return existe;
}

}  // namespace talvex
