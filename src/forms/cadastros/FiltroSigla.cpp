/*
 * Appends the description-prefix condition to a product-related selection, choosing the excluding
 * or including variant by mode. :TAMANHO and :SIGLA are set only when the filter is on. Tables
 * that only reference a product reach TBESTPRODUTO through a correlated EXISTS, and entries reach
 * it through an EXISTS over their items. AvisoSigla separately checks that the compared length
 * matches the prefix.
 */
#include "forms/cadastros/FiltroSigla.h"

#include <vector>

namespace talvex::transfer {

namespace {

// Only the modes "1" and "2" turn the filter on; any other value, empty included, leaves the query
// untouched.
bool ativo(const AjustesSigla& a) { return a.UsaSiglaProdutoRep == "1" || a.UsaSiglaProdutoRep == "2"; }

void acrescenta(db::Query& q, const AjustesSigla& a, const std::vector<std::string>& exclui,
                const std::vector<std::string>& inclui) {
    // The two parameters appear only in the appended lines, so they are set only on the path that
    // adds those lines.
    if (!ativo(a)) return;
    for (const auto& l : a.UsaSiglaProdutoRep == "1" ? exclui : inclui) q.SQL().Add(l);
    q.ParamByName("TAMANHO").setAsInteger(a.QtdSiglaProdutoRep);
    q.ParamByName("SIGLA").setAsString(a.SiglaProdutoREP);
}

// The price, supplier-link and stock-place selections match the product on EMPRESA and PRODUTO.
void porProduto(db::Query& q, const AjustesSigla& a, const std::string& tabela) {
    // The product is matched through EXISTS, so in either mode a row whose product row is absent
    // is dropped.
    const std::string inicio = " AND EXISTS (SELECT NULL FROM dba.TBESTPRODUTO ";
    const std::string empresa = " WHERE dba.TBESTPRODUTO.EMPRESA = dba." + tabela + ".EMPRESA AND ";
    acrescenta(q, a,
               {inicio, empresa, "       dba.TBESTPRODUTO.CODIGO_INT = dba." + tabela + ".PRODUTO AND ",
                " SUBSTRING(dba.TBESTPRODUTO.DESCRICAO,1,:TAMANHO) <> :SIGLA) "},
               {inicio, empresa, "       dba.TBESTPRODUTO.CODIGO_INT = dba." + tabela + ".PRODUTO  ",
                " AND SUBSTRING(dba.TBESTPRODUTO.DESCRICAO,1,:TAMANHO) = :SIGLA) "});
}

}  // namespace

void AdicionaSiglaProdutoRep(db::Query& Query, const AjustesSigla& a) {
    // These lines name dba.TBESTPRODUTO directly, so the caller's query must already read that
    // table.
    acrescenta(Query, a, {" AND SUBSTRING(dba.TBESTPRODUTO.DESCRICAO,1,:TAMANHO) <> :SIGLA "},
               {" AND SUBSTRING(dba.TBESTPRODUTO.DESCRICAO,1,:TAMANHO) = :SIGLA "});
}

void AdicionaSiglaPrecoRep(db::Query& Query, const AjustesSigla& a) { porProduto(Query, a, "TBESTITENSTABELAPRECO"); }
void AdicionaSiglaForProdRep(db::Query& Query, const AjustesSigla& a) { porProduto(Query, a, "TBESTFOR_PROD"); }
void AdicionaSiglaAlmoxRep(db::Query& Query, const AjustesSigla& a) { porProduto(Query, a, "TBESTPRODUTO_ALMOX"); }
void AdicionaSiglaGradeRep(db::Query& Query, const AjustesSigla& a) { porProduto(Query, a, "TBESTGRADE"); }

void AdicionaSiglaEntradaRep(db::Query& Query, const AjustesSigla& a) {
    // An entry is matched to its items on EMPRESA, FORNECEDOR, serie and NUMERO_NF, and each item
    // to its product. With mode "1" an entry stays when at least one item's product lacks the
    // prefix; with mode "2" it stays when at least one item's product has it.
    const std::vector<std::string> meio{
        " join dba.TBESTPRODUTO as TBESTPRODUTO on TBESTPRODUTO.EMPRESA = TBESTITENSENTRADA.EMPRESA AND ",
        "     TBESTPRODUTO.codigo_int = TBESTITENSENTRADA.produto ",
        " WHERE TBESTITENSENTRADA.EMPRESA = TBESTENTRADA.EMPRESA AND ",
        "  TBESTITENSENTRADA.FORNECEDOR = TBESTENTRADA.FORNECEDOR AND ",
        "  TBESTITENSENTRADA.serie = TBESTENTRADA.serie AND "};
    std::vector<std::string> exclui{" AND EXISTS (SELECT NULL FROM dba.TBESTITENSENTRADA as TBESTITENSENTRADA "};
    exclui.insert(exclui.end(), meio.begin(), meio.end());
    exclui.insert(exclui.end(), {"  TBESTITENSENTRADA.NUMERO_NF = TBESTENTRADA.NUMERO_NF AND ",
                                 " SUBSTRING(TBESTPRODUTO.DESCRICAO,1,:TAMANHO) <> :SIGLA) "});
    std::vector<std::string> inclui{" AND EXISTS (SELECT NULL FROM dba.TBESTITENSENTRADA as TBESTITENSENTRADA"};
    inclui.insert(inclui.end(), meio.begin(), meio.end());
    inclui.insert(inclui.end(), {"  TBESTITENSENTRADA.NUMERO_NF = TBESTENTRADA.NUMERO_NF  ",
                                 " AND SUBSTRING(TBESTPRODUTO.DESCRICAO,1,:TAMANHO) = :SIGLA) "});
    acrescenta(Query, a, exclui, inclui);
}

std::optional<std::string> AvisoSigla(const AjustesSigla& a) {
    if (!ativo(a)) return std::nullopt;
    // Characters, not bytes: the prefix may carry accents.
    std::size_t caracteres = 0;
    // A UTF-8 continuation byte has 10 as its top bits, so counting every other byte counts
    // characters: one two-byte accented letter plus one plain letter is 3 bytes but 2 characters.
    for (unsigned char ch : a.SiglaProdutoREP) caracteres += (ch & 0xC0) != 0x80;
    // With QtdSiglaProdutoRep = 3 and that 2-character prefix the lengths differ and the warning
    // is returned. A negative count converts to a very large size and never matches.
    if (static_cast<std::size_t>(a.QtdSiglaProdutoRep) == caracteres) return std::nullopt;
    return "Filtro de sigla: QtdSiglaProdutoRep = " + std::to_string(a.QtdSiglaProdutoRep) + " e SiglaProdutoREP \"" +
           a.SiglaProdutoREP + "\" tem " + std::to_string(caracteres) + " caractere(s); o modo " + a.UsaSiglaProdutoRep +
           (a.UsaSiglaProdutoRep == "2" ? " não seleciona nenhum produto" : " não deixa nenhum produto de fora");
}

}  // namespace talvex::transfer
