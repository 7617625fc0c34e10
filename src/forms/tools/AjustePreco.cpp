/*
 * Re-prices the items of one entry invoice and can shorten their fiscal descriptions. BitBtn4Click
 * asks for confirmation and parses the invoice number and supplier. It checks that the invoice
 * exists in the official database, then reads all its items into memory. For each item, depending
 * on the two check boxes, linhaDePreco and reprecifica update its price row through QueryPesquisa,
 * and encurtaDescricao updates its fiscal description in the contingency database through a
 * trigger-bracketed batch. PrecoAjustado, PrecoMinimo and DescricaoFiscalCurta do the arithmetic
 * and the text cutting.
 */
#include "forms/tools/AjustePreco.h"

#include <cmath>
#include <optional>
#include <vector>

#include "forms/copiador/Lote.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex::tools {

namespace {

// Produto, cor and tamanho are kept as the raw database values, so they are bound back with their
// original types. Custo is frete_reposicao plus preco_reposicao.
struct Item {
    db::Value produto, cor, tamanho;
    std::string descricao;
    double custo = 0;
};

// Both invoice queries use the same four named parameters: the company, the series text of the
// edit, and the parsed supplier and invoice number.
void abreNota(db::Query& q, const std::vector<std::string>& linhas, const ContextoAjustePreco& c, long long fornecedor,
              long long numero) {
    q.Reset();
    q.SQL().setLines(linhas);
    q.ParamByName("empresa").setAsString(c.Empresa);
    q.ParamByName("serie").setAsString(c.EditSerieNF.text());
    q.ParamByName("fornecedor").setAsInteger(fornecedor);
    q.ParamByName("numero_nf").setAsInteger(numero);
    q.Open();
}

// The values row of the product's price in the configured table; none when it has no row.
std::optional<long long> linhaDePreco(const ContextoAjustePreco& c, const Item& item) {
    db::Query& q = c.QueryPesquisa;
    q.Reset();
    q.SQL().Add("SELECT ID_TABPRECOVALORES FROM DBA.TBESTITENSTABELAPRECO WHERE EMPRESA = :EMPRESA AND PRODUTO = "
                ":PRODUTO AND COR = :COR AND TAMANHO = :TAMANHO AND CODIGO_TABELA = :TABELA ");
    q.ParamByName("EMPRESA").setAsString(c.Empresa);
    q.ParamByName("PRODUTO").setValue(item.produto);
    q.ParamByName("COR").setValue(item.cor);
    q.ParamByName("TAMANHO").setValue(item.tamanho);
    q.ParamByName("TABELA").setAsString(c.TabelaPreco);
    Parametros(q.SQL());
    q.Open();
    std::optional<long long> id;
    // A null ID_TABPRECOVALORES counts as no row, just like an empty result.
    if (!q.Eof() && !q.Fields(0).IsNull()) id = q.Fields(0).AsInteger();
    q.Close();
    return id;
}

// The official database's own triggers fire: the price is the business's, not a copy.
void reprecifica(const ContextoAjustePreco& c, const Item& item, long long id) {
    // Example: a cost of 100 and an adjustment of 23.45 give 123.45, which becomes 123.90. With a
    // minimum percentage of 10, the minimum price is 123.90 − 12.39 = 111.51.
    const double preco = PrecoAjustado(item.custo, c.CurrencyEditAjustePreco.value());
    const double minimo = c.CurrencyEditPercMinimo.value();
    const double minimoLib = c.CurrencyEditPercMinimoLIb.value();
    db::Query& q = c.QueryPesquisa;
    q.Reset();
    q.SQL().setLines({"BEGIN ", "  UPDATE DBA.TBESTITENSTABELAPRECOVALORES SET ",
                      "  PRECO_VENDA_INFORMADO = :PRECO_VENDA,PRECO_VENDA_SUGERIDO = :PRECO_VENDA,"
                      "PRECO_VENDA_MINIMO = :PRECO_MINI,PRECO_VENDA_MINIMO_LIB = :PRECO_MINI_LIB, "
                      "PERC_VENDA_MINIMO  = :PERC_MINI,PERC_VENDA_MINIMO_LIB = :PERC_MINI_LIB ",
                      "  WHERE ID_TABPRECOVALORES = :ID_TABPRECOVALORES ", "END "});
    // Prices are bound as decimals with 2 places. The informed and suggested prices both get the
    // same value.
    q.ParamByName("PRECO_VENDA").setValue(db::Decimal::fromDouble(preco, 2));
    q.ParamByName("PRECO_MINI").setValue(db::Decimal::fromDouble(PrecoMinimo(preco, minimo), 2));
    q.ParamByName("PRECO_MINI_LIB").setValue(db::Decimal::fromDouble(PrecoMinimo(preco, minimoLib), 2));
    // The percentage columns store what remains of the price, not the discount: a minimum of 10 is
    // stored as 90.
    q.ParamByName("PERC_MINI").setAsFloat(100 - minimo);
    q.ParamByName("PERC_MINI_LIB").setAsFloat(100 - minimoLib);
    q.ParamByName("ID_TABPRECOVALORES").setAsInteger(id);
    Parametros(q.SQL());
    q.ExecSQL();
}

// The contingency database's triggers are off for this batch only and on again however it ends.
void encurtaDescricao(const ContextoAjustePreco& c, const Item& item) {
    db::Query& q = c.QueryPesquisaCont;
    // The batch takes the trigger switch and the database user from the context. Only the
    // statements between desliga and liga are the trigger-bracketed part.
    copiador::Lote lote({c.DesabilitarTrigger, c.SisUsuarioBD});
    lote << "BEGIN ";
    lote.desliga();
    lote << "  UPDATE DBA.TBESTPRODUTO SET ";
    lote << "  DESCRICAO_FISCAL =  :DESCRICAO ";
    lote << "  WHERE EMPRESA = :EMPRESA AND CODIGO_INT = :PRODUTO ";
    lote.liga();
    lote << "END";
    // The three parameters are filled into the batch's own text. The resulting lines are then
    // placed into the contingency query.
    lote.preenche([&](db::SqlText& t) {
        t.ParamByName("DESCRICAO").setAsString(DescricaoFiscalCurta(item.descricao));
        t.ParamByName("EMPRESA").setAsString(c.EmpresaDestino);
        t.ParamByName("PRODUTO").setValue(item.produto);
    });
    q.Reset();
    copiador::PoeLiteral(q, lote.linhas());
    copiador::ExecutaReligando(q, lote.comGatilho(), c.SisUsuarioBD);
}

void informa(const ContextoAjustePreco& c, const std::string& texto) {
    c.Dialogos.messageBox(texto, "Informação", vcl::MsgIcon::Information);
}

}  // namespace

// Each step is rounded to cents before the cents are replaced. Example: a cost of 40 with 25
// percent gives 10.00, then 50.00, then 50.90.
double PrecoAjustado(double custo, double percentual) {
    const double preco = Arredonda(custo + Arredonda(custo * percentual / 100, 2), 2);
    return Arredonda(std::floor(preco) + 0.90, 2);
}

// Example: 50.90 less 10 percent takes away 5.09 and gives 45.81.
double PrecoMinimo(double preco, double percentual) {
    return Arredonda(preco - Arredonda(preco * percentual / 100, 2), 2);
}

// Only spaces count as blanks. "  CAMISA POLO  " is trimmed to "CAMISA POLO" and gives "CAMISA".
// An empty or all-blank text gives an empty string.
std::string DescricaoFiscalCurta(const std::string& descricao) {
    const auto inicio = descricao.find_first_not_of(' ');
    if (inicio == std::string::npos) return {};
    const std::string t = descricao.substr(inicio, descricao.find_last_not_of(' ') - inicio + 1);
    return t.substr(0, t.find(' '));
}

void EditNumeroNFExit(vcl::Edit& e) {
    // Example: "123" becomes "000000123". An empty edit is left empty.
    if (!e.text().empty()) e.setText(StrZero(static_cast<double>(rtl::StrToInt(e.text())), 9, 0));
}

void EditFornecedorExit(vcl::Edit& e) {
    // Example: "45" becomes "000045".
    if (!e.text().empty()) e.setText(StrZero(static_cast<double>(rtl::StrToInt(e.text())), 6, 0));
}

// Needs a Yes to the confirmation; any other answer returns before anything is read.
void BitBtn4Click(ContextoAjustePreco& c) {
    if (c.Dialogos.messageBox("Deseja realizar o ajuste do preço?", "Confirmação", vcl::MsgIcon::Question,
                              vcl::MsgButtons::YesNo) != vcl::mrYes)
        return;
    // An empty or non-numeric text gives no value, and the warning follows. The series is not
    // checked here.
    const auto numero = rtl::TryStrToInt(c.EditNumeroNF.text());
    const auto fornecedor = rtl::TryStrToInt(c.EditFornecedor.text());
    if (!numero || !fornecedor) {
        c.Dialogos.messageBox("Informe o número da NF e o fornecedor!", "Validação", vcl::MsgIcon::Warning);
        return;
    }
    db::Query& q = c.QueryTrabalho;
    abreNota(q,
             {"Select Null from DBA.tbestentrada ",
              "where empresa = :empresa and serie = :serie and fornecedor  = :fornecedor and numero_nf = :numero_nf "},
             c, *fornecedor, *numero);
    // The separate existence check lets a missing invoice give its own message, instead of an item
    // loop that does nothing.
    const bool existe = !q.Eof();
    q.Close();
    if (!existe) {
        informa(c, "NF de entrada não encontrada!");
        return;
    }
    abreNota(q,
             {"Select tbestproduto.descricao,Produto,cor,tamanho,frete_reposicao + preco_reposicao as preco from "
              "DBA.tbestitensentrada join DBA.tbestproduto on tbestitensentrada.empresa = tbestproduto.empresa and "
              "tbestitensentrada.produto = tbestproduto.codigo_int ",
              "where tbestitensentrada.empresa = :empresa and serie = :serie and tbestitensentrada.fornecedor  = "
              ":fornecedor and numero_nf = :numero_nf "},
             c, *fornecedor, *numero);
    // Read whole before anything is written through the same connection.
    std::vector<Item> itens;
    // Collects every item before the first write, which goes through QueryPesquisa on the same
    // official connection.
    for (; !q.Eof(); q.Next())
        itens.push_back({q.FieldByName("Produto").value(), q.FieldByName("cor").value(),
                         q.FieldByName("tamanho").value(), q.FieldByName("descricao").AsString(),
                         q.FieldByName("preco").AsFloat()});
    q.Close();
    for (const Item& item : itens) {
        // Both check boxes are read again for each item, so the work done per item follows their
        // current state.
        if (c.CheckBoxAlteraPreco.checked()) {
            // A product without a price in the table has nothing to re-price (an update of the
            // values row 0 would hit another product's price).
            if (const auto id = linhaDePreco(c, item)) reprecifica(c, item, *id);
        }
        if (c.CheckBoxAlterarDescFisc.checked()) encurtaDescricao(c, item);
    }
    // Shown whenever the loop ends without an error, including when the invoice has no items or
    // neither box is checked.
    informa(c, "Preços atualizados com sucesso!");
}

}  // namespace talvex::tools
