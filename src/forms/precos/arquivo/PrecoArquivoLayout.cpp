/*
 * Field layouts of the two dBASE price tables, each dBASE field paired with the database column it
 * carries. The export builds its table fields with CamposDe and turns each column value into field
 * text with TextoParaDbf, both in layout order. The import checks a table it reads against these
 * same layouts before writing anything.
 */
#include "forms/precos/arquivo/PrecoArquivoLayout.h"

#include <stdexcept>

#include "framework/SqlLiterals.h"

namespace talvex::replication {

namespace {

using dbase::TipoCampo;

// Amounts of NUMERIC(15,4) and quantities of NUMERIC(15,3) fit with room to spare.
CampoPreco numero(const char* campo, const char* coluna) { return {{campo, TipoCampo::Numero, 20, 6}, coluna}; }
// Text fields have no decimals; each gets its own width, e.g. PRODUTO 8 and COR 2, which the
// import's layout check compares exactly.
CampoPreco texto(const char* campo, const char* coluna, int tamanho) {
    return {{campo, TipoCampo::Caractere, tamanho, 0}, coluna};
}

}  // namespace

// Built once on first call and returned by reference, so every caller sees the same layout.
const std::vector<CampoPreco>& LayoutPrecoValores() {
    static const std::vector<CampoPreco> l{
        texto("ID_TABPREC", "ID_TABPRECOVALORES", 30),
        numero("LUCRO_LIQU", "LUCRO_LIQUIDO"),
        numero("CUSTO_OPER", "CUSTO_OPERACIONAL"),
        numero("COMISSAO_E", "COMISSAO_EXCEDENTE"),
        numero("COMISSAO_V", "COMISSAO_VENDA"),
        numero("PRECO_VEND", "PRECO_VENDA_INFORMADO"),
        numero("PRECO_VE~1", "PRECO_VENDA_SUGERIDO"),
        numero("PRECO_VE~2", "PRECO_VENDA_MINIMO"),
        numero("QUANTIDADE", "QUANTIDADE_MINIMA"),
        numero("QUANTIDA~1", "QUANTIDADE_LIMITE"),
        numero("QUANTIDA~2", "QUANTIDADE_VENDIDA"),
        texto("PRECO_VE~3", "PRECO_VENDA_AUTOMATICO", 1),
        numero("PRECO_VE~4", "PRECO_VENDA_MINIMO_LIB"),
        numero("PERC_VENDA", "PERC_VENDA_MINIMO"),
        numero("PERC_VEN~1", "PERC_VENDA_MINIMO_LIB"),
        numero("PRECO_VE~5", "PRECO_VENDA_OFFLINE"),
        numero("LUCRO_LI~1", "LUCRO_LIQUIDO_VALOR"),
        texto("OPERA_LUCR", "OPERA_LUCRO_LIQUIDO_FIXO", 1),
        texto("TIPO_LUCRO", "TIPO_LUCRO_LIQUIDO", 1),
        numero("VALOR_MARK", "VALOR_MARKUP"),
        {{"DATA_ULT_A", TipoCampo::Data, 8, 0}, "DATA_ULT_ATUALIZACAO"},
        texto("USUARIO_AT", "USUARIO_ATUALIZOU", 15),
        texto("EMPRESA_CA", "EMPRESA_CADASTRO", 3),
        texto("STATUS", "STATUS", 1),
    };
    return l;
}

const std::vector<CampoPreco>& LayoutPreco() {
    static const std::vector<CampoPreco> l{
        texto("CODIGO_TAB", "CODIGO_TABELA", 5), texto("PRODUTO", "PRODUTO", 8),
        texto("COR", "COR", 2),                  texto("TAMANHO", "TAMANHO", 2),
        texto("STATUS", "STATUS", 1),            texto("ID_TABPREC", "ID_TABPRECOVALORES", 30),
    };
    return l;
}

// Only the dBASE part, in layout order, so the per-row values the export builds from the same
// layout line up with these fields position by position.
std::vector<dbase::Campo> CamposDe(const std::vector<CampoPreco>& layout) {
    std::vector<dbase::Campo> campos;
    for (const CampoPreco& c : layout) campos.push_back(c.campo);
    return campos;
}

// A NULL column gives no value, an empty field. A number already held as text is passed on
// unchanged; any other value becomes its SQL literal.
std::optional<std::string> TextoParaDbf(const db::Field& f, TipoCampo tipo) {
    const db::Value& v = f.value();
    if (v.isNull()) return std::nullopt;
    switch (tipo) {
    case TipoCampo::Caractere: return f.AsString();
    case TipoCampo::Numero:
        if (v.is<std::string>()) return v.get<std::string>();
        return Literal(v);
    case TipoCampo::Data:
        // A timestamp with a time other than midnight throws, and the export stops on that row
        // rather than lose the hour.
        if (v.is<db::Timestamp>() && v.get<db::Timestamp>().time != db::TimeOfDay{})
            throw std::runtime_error("campo " + f.FieldName() + ": a hora não cabe num campo de data");
        return v.toText().substr(0, 10);
    }
    // Reached only for a field type outside the three handled above.
    return std::nullopt;
}

}  // namespace talvex::replication
