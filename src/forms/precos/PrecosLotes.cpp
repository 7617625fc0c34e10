/*
 * Builds the SQL batches the price copies write: values rows and items (inserts and updates), and
 * a grid row with its colour. Each batch is made of text lines pushed into a Lote, and its
 * statements sit between an l.desliga and an l.liga with the same marker text. Column values come
 * from the current row of the given query, turned into SQL text by NumeroOuZero, TextoOuNulo,
 * Citado and DataOuNulo. Minimum prices and percentages follow PercentualMInimoPadrao through
 * minimo and percentualMinimo, in the inserts, in the item update, and in the values update when
 * IgnoraMinimosTabelaPreco is "N".
 */
#include "forms/precos/PrecosLotes.h"

#include <array>
#include <string_view>

#include "forms/copiador/Valores.h"
#include "forms/precos/PrecoMinimo.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::replication {

using namespace copiador;

namespace {

// The values row's columns in the order of its insert.
constexpr std::array<std::string_view, 23> kValores{
    "EMPRESA_CADASTRO",     "ID_TABPRECOVALORES",     "LUCRO_LIQUIDO",         "CUSTO_OPERACIONAL",
    "COMISSAO_EXCEDENTE",   "COMISSAO_VENDA",         "PRECO_VENDA_INFORMADO", "PRECO_VENDA_SUGERIDO",
    "PRECO_VENDA_MINIMO",   "QUANTIDADE_MINIMA",      "QUANTIDADE_LIMITE",     "QUANTIDADE_VENDIDA",
    "DATA_ULT_ATUALIZACAO", "USUARIO_ATUALIZOU",      "PRECO_VENDA_AUTOMATICO", "STATUS",
    "PRECO_VENDA_MINIMO_LIB", "PERC_VENDA_MINIMO",    "PERC_VENDA_MINIMO_LIB", "PRECO_VENDA_OFFLINE",
    "LUCRO_LIQUIDO_VALOR",  "OPERA_LUCRO_LIQUIDO_FIXO", "TIPO_LUCRO_LIQUIDO"};

// The amounts an item of the older schema carries itself: the values row's but its own three.
bool amountDoItem(std::string_view c) {
    // True for 20 of the 23 columns; an older-schema item inserts these after its key and STATUS.
    return c != "EMPRESA_CADASTRO" && c != "ID_TABPRECOVALORES" && c != "STATUS";
}

std::string junta(const std::vector<std::string>& partes, std::string_view sep) {
    std::string s;
    // The separator goes before every part but the first: {"a","b","c"} with "," gives "a,b,c",
    // and an empty vector gives "".
    for (std::size_t i = 0; i < partes.size(); ++i) (s += i ? std::string(sep) : "") += partes[i];
    return s;
}

// NULL reads as empty text, so a NULL field and an empty one take the same default.
std::string vazio(const db::Field& f) { return f.IsNull() ? std::string() : f.AsString(); }

}  // namespace

// With a default percentage the source minimum is ignored and the informed price is used: a price
// of 100 at 10% gives 100 - 10.00 = 90, and 100% or more gives 0.01. So both minimum columns get
// the same value.
std::string LotesPreco::minimo(db::Query& o, const std::string& coluna) const {
    const db::Field& f = o.FieldByName(coluna);
    // Without a default percentage the source's own minimum stays, digit for digit.
    if (a_.PercentualMInimoPadrao == 0) return NumeroOuZero(f);
    return AjustaNumero(
        PrecoMinimo(o.FieldByName("PRECO_VENDA_INFORMADO").AsFloat(), f.AsFloat(), a_.PercentualMInimoPadrao));
}

std::string LotesPreco::percentualMinimo(db::Query& o, const std::string& coluna) const {
    // A nonzero default replaces both percentage columns with itself.
    if (a_.PercentualMInimoPadrao != 0) return AjustaNumero(a_.PercentualMInimoPadrao);
    return NumeroOuZero(o.FieldByName(coluna));
}

std::string LotesPreco::automatico(db::Query& o, bool citado) const {
    // The setting forces 'N'. Otherwise the update quotes the source value with Citado and the
    // insert with TextoOuNulo.
    if (a_.NaoUsarPrecoVendaAutomaticoFC) return "'N'";
    const db::Field& f = o.FieldByName("PRECO_VENDA_AUTOMATICO");
    return citado ? Citado(f) : TextoOuNulo(f);
}

// Key and lucro-type columns go in as text or NULL, and minimums and percentages follow the rules
// above. An empty date becomes today's date and an empty user becomes UsuarioPadrao. Every column
// not named here, PRECO_VENDA_OFFLINE among them, is numeric with zero for empty.
std::string LotesPreco::valorNaInsercao(db::Query& o, const std::string& c) const {
    if (c == "EMPRESA_CADASTRO" || c == "ID_TABPRECOVALORES" || c == "OPERA_LUCRO_LIQUIDO_FIXO" ||
        c == "TIPO_LUCRO_LIQUIDO")
        return TextoOuNulo(o.FieldByName(c));
    if (c == "PRECO_VENDA_MINIMO" || c == "PRECO_VENDA_MINIMO_LIB") return minimo(o, c);
    if (c == "PERC_VENDA_MINIMO" || c == "PERC_VENDA_MINIMO_LIB") return percentualMinimo(o, c);
    if (c == "DATA_ULT_ATUALIZACAO") {
        const db::Field& f = o.FieldByName(c);
        return vazio(f).empty() ? DtoS2(rtl::DateToStr(rtl::Date())) : DataOuNulo(f);
    }
    if (c == "USUARIO_ATUALIZOU") {
        const db::Field& f = o.FieldByName(c);
        return vazio(f).empty() ? LiteralTexto(a_.UsuarioPadrao) : Citado(f);
    }
    if (c == "PRECO_VENDA_AUTOMATICO") return automatico(o, false);
    if (c == "STATUS") return "'A'";  // a new values row is active, whatever the source says
    return NumeroOuZero(o.FieldByName(c));
}

void LotesPreco::insercaoValores(Lote& l, db::Query& o) const {
    std::vector<std::string> colunas, valores;
    // Columns and values are built in the same loop, so both lists keep the kValores order and
    // stay aligned.
    for (std::string_view c : kValores) {
        colunas.emplace_back(c);
        valores.push_back(valorNaInsercao(o, std::string(c)));
    }
    l.desliga("BEGIN   ");
    l << "BEGIN " << "INSERT INTO dba.TBESTITENSTABELAPRECOVALORES" << "(" + junta(colunas, ",") + ")" << "VALUES"
      << "(" + junta(valores, ",") + ")" << "END ";
    l.liga("BEGIN   ");
}

void LotesPreco::atualizacaoValores(Lote& l, db::Query& o) const {
    // The outer BEGIN and END sit outside the desliga/liga markers, and the UPDATE block inside
    // them.
    l << "BEGIN";
    l.desliga("   BEGIN ");
    l << "   BEGIN  " << "      UPDATE dba.TBESTITENSTABELAPRECOVALORES SET ";
    // One line per column, each written in place (a row's batch is rebuilt for every row).
    std::vector<std::string>& linhas = l.linhas();
    linhas.reserve(linhas.size() + 20);
    auto set = [&](std::string_view coluna, const std::string& valor) {
        std::string s;
        s.reserve(6 + coluna.size() + 3 + valor.size() + 1);
        ((s += "      ") += coluna) += " = ";
        (s += valor) += ',';
        linhas.push_back(std::move(s));
    };
    auto num = [&](const char* c) { set(c, NumeroOuZero(o.FieldByName(c))); };
    num("COMISSAO_VENDA");
    num("PRECO_VENDA_INFORMADO");
    num("COMISSAO_EXCEDENTE");
    num("PRECO_VENDA_SUGERIDO");
    // Any other setting keeps the minimums the contingency database holds.
    if (a_.IgnoraMinimosTabelaPreco == "N") {
        for (const char* c : {"PRECO_VENDA_MINIMO", "PRECO_VENDA_MINIMO_LIB"}) set(c, minimo(o, c));
        for (const char* c : {"PERC_VENDA_MINIMO", "PERC_VENDA_MINIMO_LIB"}) set(c, percentualMinimo(o, c));
    }
    num("CUSTO_OPERACIONAL");
    num("LUCRO_LIQUIDO");
    set("PRECO_VENDA_AUTOMATICO", automatico(o, true));
    set("DATA_ULT_ATUALIZACAO", DataOuNulo(o.FieldByName("DATA_ULT_ATUALIZACAO")));
    set("USUARIO_ATUALIZOU", Citado(o.FieldByName("USUARIO_ATUALIZOU")));
    set("STATUS", Citado(o.FieldByName("STATUS")));
    // STATUS is always the last set line, so its trailing comma is the one removed before the
    // WHERE.
    linhas.back().pop_back();  // the last column ends the list
    l << "      WHERE ID_TABPRECOVALORES = " + TextoOuNulo(o.FieldByName("ID_TABPRECOVALORES")) << "   END ";
    l.liga("   BEGIN ");
    l << "END";
}

void LotesPreco::insercaoItem(Lote& l, db::Query& o) const {
    // The destination company first, then the source row's values; the update's WHERE in
    // chaveDoItem uses the same five columns with the same quoting.
    const std::string chave = LiteralTexto(a_.SisCodEmpresaDestino) + "," + TextoOuNulo(o.FieldByName("CODIGO_TABELA")) +
                              "," + TextoOuNulo(o.FieldByName("PRODUTO")) + "," + Citado(o.FieldByName("COR")) +
                              "," + Citado(o.FieldByName("TAMANHO"));
    l.desliga("BEGIN   ");
    l << "BEGIN " << "INSERT INTO dba.TBESTITENSTABELAPRECO";
    // On the newer schema there are two inserts with the same key and id: the item, then its row
    // in TBESTITENSTABELAPRECO_LIG_VALORES. On the older schema the item carries its 20 amounts.
    if (a_.TabelaPrecoNova) {
        const std::string id = TextoOuNulo(o.FieldByName("ID_TABPRECOVALORES"));
        l << "(EMPRESA,CODIGO_TABELA,PRODUTO,COR,TAMANHO,STATUS,ID_TABPRECOVALORES) " << "VALUES"
          << "(" + chave + ",'A'," + id + ")" << "END " << "BEGIN " << "INSERT INTO dba.TBESTITENSTABELAPRECO_LIG_VALORES"
          << "(EMPRESA,CODIGO_TABELA,PRODUTO,COR,TAMANHO,ID_TABPRECOVALORES) " << "VALUES" << "(" + chave + "," + id + ")";
    } else {
        std::vector<std::string> colunas, valores;
        for (std::string_view c : kValores)
            if (amountDoItem(c)) {
                colunas.emplace_back(c);
                valores.push_back(valorNaInsercao(o, std::string(c)));
            }
        l << "(EMPRESA,CODIGO_TABELA,PRODUTO,COR,TAMANHO,STATUS," + junta(colunas, ",") + ") " << "VALUES"
          << "(" + chave + ",'A'," + junta(valores, ",") + ")";
    }
    l << "END ";
    l.liga("BEGIN   ");
}

std::string LotesPreco::chaveDoItem(db::Query& o) const {
    return "      WHERE EMPRESA = " + LiteralTexto(a_.SisCodEmpresaDestino) +
           " AND CODIGO_TABELA = " + TextoOuNulo(o.FieldByName("CODIGO_TABELA")) +
           " AND PRODUTO = " + TextoOuNulo(o.FieldByName("PRODUTO")) + " AND COR = " + Citado(o.FieldByName("COR")) +
           " AND TAMANHO = " + Citado(o.FieldByName("TAMANHO"));
}

void LotesPreco::atualizacaoItem(Lote& l, db::Query& o) const {
    l << "BEGIN";
    l.desliga("   BEGIN ");
    // The item's STATUS is copied from the source, unlike the insert, which forces 'A'.
    l << "   BEGIN  " << "      UPDATE dba.TBESTITENSTABELAPRECO SET " << "      STATUS = " + TextoOuNulo(o.FieldByName("STATUS"));
    // On the newer schema only the link to the values row changes; on the older schema the amounts
    // are rewritten on the item itself.
    if (a_.TabelaPrecoNova) {
        l << ",ID_TABPRECOVALORES = " + TextoOuNulo(o.FieldByName("ID_TABPRECOVALORES"));
    } else {
        auto num = [&](const char* c) { return std::string(c) + " = " + NumeroOuZero(o.FieldByName(c)); };
        // The minimums follow the rule here whatever IgnoraMinimosTabelaPreco says.
        l << "," + junta({num("COMISSAO_VENDA"), num("PRECO_VENDA_INFORMADO"), num("COMISSAO_EXCEDENTE"),
                                 num("PRECO_VENDA_SUGERIDO"),
                                 "PRECO_VENDA_MINIMO = " + minimo(o, "PRECO_VENDA_MINIMO"),
                                 "PRECO_VENDA_MINIMO_LIB = " + minimo(o, "PRECO_VENDA_MINIMO_LIB"),
                                 "PERC_VENDA_MINIMO = " + percentualMinimo(o, "PERC_VENDA_MINIMO"),
                                 "PERC_VENDA_MINIMO_LIB = " + percentualMinimo(o, "PERC_VENDA_MINIMO_LIB"),
                                 num("CUSTO_OPERACIONAL"), num("LUCRO_LIQUIDO"),
                                 "DATA_ULT_ATUALIZACAO = " + DataOuNulo(o.FieldByName("DATA_ULT_ATUALIZACAO")),
                                 "USUARIO_ATUALIZOU = " + Citado(o.FieldByName("USUARIO_ATUALIZOU"))},
                                ",");
    }
    l << chaveDoItem(o) << "   END ";
    l.liga("   BEGIN ");
    l << "END";
}

// Parameterised and not inlined: garanteGrade fills :EMPRESA, :PRODUTO, :COR, :TAMANHO, :USUARIO
// and :DESCRICAO through preenche. The colour is inserted only when missing, then the grid row
// goes in with zero stock and quantities and NULL dates and codes.
void LotesPreco::grade(Lote& l) const {
    l.desliga("BEGIN   ");
    l << "BEGIN  " << "   IF NOT EXISTS(SELECT NULL FROM dba.TBESTCOR WHERE CODIGO = :COR) BEGIN "
      << "     insert into dba.TBESTCOR (CODIGO,DESCRICAO,USUARIO) "
      << "     VALUES (:COR,:DESCRICAO," + LiteralTexto(a_.UsuarioPadrao) + ") " << "   END "
      << "INSERT INTO dba.TBESTGRADE "
      << "(EMPRESA,PRODUTO,COR,TAMANHO,USUARIO,EXCLUIDO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,QTD_VENDIDA_ACU_BALANCO,"
         "QTD_VENDIDA_ACU_ORIGEM,DATA_ULT_AUT_COMPRA,DATA_ULT_ENTRADA,DATA_PRI_VENDA,DATA_ULT_VENDA,"
         "PRAZO_ULT_COMPRA,DATA_ULT_INVENTARIO,REPOSICAO_SOLICITADA,QUANTIDADE_RESERVADA,CODIGO_BARRA,"
         "CODIGO_FABRICACAO,CODIGO_REFERENCIA,QUANTIDADE_TRANSITO) "
      << "VALUES (:EMPRESA,:PRODUTO,:COR,:TAMANHO,:USUARIO,'N',0,0,0," << "0,NULL,NULL,NULL,NULL,NULL,"
      << "NULL,'N',0,NULL,NULL,NULL,0)" << "END  ";
    l.liga("BEGIN   ");
}

}  // namespace talvex::replication
