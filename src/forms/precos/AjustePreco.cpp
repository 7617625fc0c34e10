/*
 * Re-prices the items of an entry invoice and rewrites their fiscal descriptions. BitBtn4Click
 * asks for confirmation, checks that the invoice number and supplier parse and that the invoice
 * exists, and reads all its items. It then runs one Copiador pass: with the price option, each
 * item that has a price row gets a price batch on the official database; with the description
 * option, a description batch goes through a second Copiador. The Exit handlers zero-pad the two
 * edits.
 */
#include "forms/precos/AjustePreco.h"

#include <cmath>
#include <optional>
#include <vector>

#include "forms/copiador/Copiador.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex::tools {

using namespace copiador;

namespace {

constexpr const char* kPasso = "Atual. Preço";

// The key columns stay as read so they can be bound back unchanged; custo is freight plus
// replacement price.
struct Item {
    db::Value produto, cor, tamanho;
    std::string descricao;
    double custo = 0;
};

// Binds the company, the series typed in EditSerieNF, and the supplier and number already parsed.
void abreNota(db::Query& q, const std::vector<std::string>& linhas, const ContextoAjustePreco& c, long long fornecedor,
              long long numero) {
    q.Reset();
    q.SQL().setLines(linhas);
    q.ParamByName("empresa").setAsString(c.copia.ajustes.SisCodEmpresa);
    q.ParamByName("serie").setAsString(c.EditSerieNF.text());
    q.ParamByName("fornecedor").setAsInteger(fornecedor);
    q.ParamByName("numero_nf").setAsInteger(numero);
    q.Open();
}

// The values row of the product's price in the configured table; none when it has no row.
std::optional<long long> linhaDePreco(const ContextoAjustePreco& c, const Item& item) {
    // Runs on QueryPesquisa, apart from QueryTrabalho; a row with a null id counts as none.
    db::Query& q = c.copia.QueryPesquisa;
    q.Reset();
    q.SQL().Add("SELECT ID_TABPRECOVALORES FROM DBA.TBESTITENSTABELAPRECO WHERE EMPRESA = :EMPRESA AND PRODUTO = "
                ":PRODUTO AND COR = :COR AND TAMANHO = :TAMANHO AND CODIGO_TABELA = :TABELA ");
    q.ParamByName("EMPRESA").setAsString(c.copia.ajustes.SisCodEmpresa);
    q.ParamByName("PRODUTO").setValue(item.produto);
    q.ParamByName("COR").setValue(item.cor);
    q.ParamByName("TAMANHO").setValue(item.tamanho);
    q.ParamByName("TABELA").setAsString(c.TabelaPreco);
    Parametros(q.SQL());
    q.Open();
    std::optional<long long> id;
    if (!q.Eof() && !q.Fields(0).IsNull()) id = q.Fields(0).AsInteger();
    q.Close();
    return id;
}

void informa(const ContextoAjustePreco& c, const std::string& texto) {
    c.copia.Dialogos.messageBox(texto, "Informação", vcl::MsgIcon::Information);
}

// The invoice's items, read whole before anything is written through the same connection.
std::vector<Item> itensDaNota(ContextoAjustePreco& c, long long fornecedor, long long numero) {
    db::Query& q = c.copia.QueryTrabalho;
    abreNota(q,
             {"Select tbestproduto.descricao,Produto,cor,tamanho,frete_reposicao + preco_reposicao as preco from "
              "DBA.tbestitensentrada join DBA.tbestproduto on tbestitensentrada.empresa = tbestproduto.empresa and "
              "tbestitensentrada.produto = tbestproduto.codigo_int ",
              "where tbestitensentrada.empresa = :empresa and serie = :serie and tbestitensentrada.fornecedor  = "
              ":fornecedor and numero_nf = :numero_nf "},
             c, fornecedor, numero);
    std::vector<Item> itens;
    for (; !q.Eof(); q.Next())
        itens.push_back({q.FieldByName("Produto").value(), q.FieldByName("cor").value(),
                         q.FieldByName("tamanho").value(), q.FieldByName("descricao").AsString(),
                         q.FieldByName("preco").AsFloat()});
    q.Close();
    return itens;
}

}  // namespace

// Both the informed and the suggested price take preco. The minimum prices take preco less their
// percentages, and the stored percentages are the complements: percMinimo 10 stores
// PERC_VENDA_MINIMO 90.
void LotePreco(Lote& l, double preco, double percMinimo, double percMinimoLib, long long idTabPrecoValores) {
    l << "BEGIN ";
    l.desliga("  BEGIN ", " END ");
    l << "  UPDATE DBA.TBESTITENSTABELAPRECOVALORES SET "
      << "  PRECO_VENDA_INFORMADO = :PRECO_VENDA,PRECO_VENDA_SUGERIDO = :PRECO_VENDA,"
         "PRECO_VENDA_MINIMO = :PRECO_MINI,PRECO_VENDA_MINIMO_LIB = :PRECO_MINI_LIB, "
         "PERC_VENDA_MINIMO  = :PERC_MINI,PERC_VENDA_MINIMO_LIB = :PERC_MINI_LIB "
      << "  WHERE ID_TABPRECOVALORES = :ID_TABPRECOVALORES ";
    l.liga("  BEGIN ", " END ");
    l << "END ";
    l.preenche([&](db::SqlText& t) {
        t.ParamByName("PRECO_VENDA").setValue(db::Decimal::fromDouble(preco, 2));
        t.ParamByName("PRECO_MINI").setValue(db::Decimal::fromDouble(PrecoMinimo(preco, percMinimo), 2));
        t.ParamByName("PRECO_MINI_LIB").setValue(db::Decimal::fromDouble(PrecoMinimo(preco, percMinimoLib), 2));
        t.ParamByName("PERC_MINI").setAsFloat(100 - percMinimo);
        t.ParamByName("PERC_MINI_LIB").setAsFloat(100 - percMinimoLib);
        t.ParamByName("ID_TABPRECOVALORES").setAsInteger(idTabPrecoValores);
    });
}

// Sets only DESCRICAO_FISCAL, to the first word of the description, on the row of the given
// company and product.
void LoteDescricaoFiscal(Lote& l, const std::string& descricao, const std::string& empresa, const db::Value& produto) {
    l << "BEGIN ";
    l.desliga("  BEGIN ", " END ");
    l << "  UPDATE DBA.TBESTPRODUTO SET "
      << "  DESCRICAO_FISCAL =  :DESCRICAO "
      << "  WHERE EMPRESA = :EMPRESA AND CODIGO_INT = :PRODUTO ";
    l.liga("  BEGIN ", " END ");
    l << "END ";
    l.preenche([&](db::SqlText& t) {
        t.ParamByName("DESCRICAO").setAsString(DescricaoFiscalCurta(descricao));
        t.ParamByName("EMPRESA").setAsString(empresa);
        t.ParamByName("PRODUTO").setValue(produto);
    });
}

double PrecoAjustado(double custo, double percentual) {
    const double preco = Arredonda(custo + Arredonda(custo * percentual / 100, 2), 2);
    return Arredonda(std::floor(preco) + 0.90, 2);
}

// The cut is rounded to cents before it is taken off: 49.90 at 10% gives 49.90 - 4.99 = 44.91.
double PrecoMinimo(double preco, double percentual) {
    return Arredonda(preco - Arredonda(preco * percentual / 100, 2), 2);
}

// Trims spaces only, at both ends, and keeps the text up to the first inner space: '  CAMISA POLO
// ' gives CAMISA. An all-space text gives an empty one.
std::string DescricaoFiscalCurta(const std::string& descricao) {
    const auto inicio = descricao.find_first_not_of(' ');
    if (inicio == std::string::npos) return {};
    const std::string t = descricao.substr(inicio, descricao.find_last_not_of(' ') - inicio + 1);
    return t.substr(0, t.find(' '));
}

// A non-empty text is rewritten as its number with zeros in front up to 9 digits: 123 becomes
// 000000123.
void EditNumeroNFExit(vcl::Edit& e) {
    if (!e.text().empty()) e.setText(StrZero(static_cast<double>(rtl::StrToInt(e.text())), 9, 0));
}

// Same as the invoice number but to 6 digits: 42 becomes 000042.
void EditFornecedorExit(vcl::Edit& e) {
    if (!e.text().empty()) e.setText(StrZero(static_cast<double>(rtl::StrToInt(e.text())), 6, 0));
}

void BitBtn4Click(ContextoAjustePreco& c) {
    ContextoCopia& ctx = c.copia;
    if (ctx.Dialogos.messageBox("Deseja realizar o ajuste do preço?", "Confirmação", vcl::MsgIcon::Question,
                                vcl::MsgButtons::YesNo) != vcl::mrYes)
        return;
    // If either edit fails to parse, the click stops here with a warning, before any query.
    const auto numero = rtl::TryStrToInt(c.EditNumeroNF.text());
    const auto fornecedor = rtl::TryStrToInt(c.EditFornecedor.text());
    if (!numero || !fornecedor) {
        ctx.Dialogos.messageBox("Informe o número da NF e o fornecedor!", "Validação", vcl::MsgIcon::Warning);
        return;
    }
    db::Query& q = ctx.QueryTrabalho;
    abreNota(q,
             {"Select Null from DBA.tbestentrada ",
              "where empresa = :empresa and serie = :serie and fornecedor  = :fornecedor and numero_nf = :numero_nf "},
             c, *fornecedor, *numero);
    // Only existence is checked; one header row is enough.
    const bool existe = !q.Eof();
    q.Close();
    if (!existe) {
        informa(c, "NF de entrada não encontrada!");
        return;
    }
    const std::vector<Item> itens = itensDaNota(c, *fornecedor, *numero);
    // Options and percentages are read once, before the pass, into locals.
    const bool alteraPreco = c.CheckBoxAlteraPreco.checked(), alteraDescricao = c.CheckBoxAlterarDescFisc.checked();
    const double percentual = c.CurrencyEditAjustePreco.value(), minimo = c.CurrencyEditPercMinimo.value(),
                 minimoLib = c.CurrencyEditPercMinimoLIb.value();

    // Only the official copier sets paraNaFalha and a destination; the contingency one carries the
    // step name alone.
    Copiador oficial(ctx, {.passo = kPasso, .paraNaFalha = true, .destino = Destino::Oficial});
    Copiador contingencia(ctx, {.passo = kPasso});
    const ResultadoCopia r = oficial.copia(
        static_cast<long long>(itens.size()),
        [&](long long i) {
            const Item& item = itens[static_cast<std::size_t>(i)];
            // A product without a price in the table has nothing to re-price (an update of the
            // values row 0 would hit another product's price).
            if (alteraPreco) {
                if (const auto id = linhaDePreco(c, item)) {
                    Lote l = oficial.lote();
                    LotePreco(l, PrecoAjustado(item.custo, percentual), minimo, minimoLib, *id);
                    oficial.grava(l, "");
                }
            }
            if (alteraDescricao) {
                Lote l = contingencia.lote();
                // The description is written for the destination company's code, while the invoice
                // and price lookups use SisCodEmpresa.
                LoteDescricaoFiscal(l, item.descricao, ctx.ajustes.SisCodEmpresaDestino, item.produto);
                contingencia.grava(l, "");
            }
            // An item counts as copied even when neither option wrote anything for it.
            return Desfecho::Copiado;
        },
        [&](long long i) {
            // Names the item in the run log by its product, colour and size.
            const Item& item = itens[static_cast<std::size_t>(i)];
            return NomeRegistro("TBESTITENSENTRADA",
                                {{"PRODUTO", item.produto}, {"COR", item.cor}, {"TAMANHO", item.tamanho}});
        });
    // The failure is in the run log; the application's error box shows it too.
    if (!r.ok()) throw FalhaRegistrada(r.primeiroErro);
    informa(c, "Preços atualizados com sucesso!");
}

}  // namespace talvex::tools
