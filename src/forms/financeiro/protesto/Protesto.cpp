/*
 * Fills the protest list from the official database and prints its marked rows. The filter click
 * empties the shared in-memory table and refills it from a grouped query, one unmarked row per
 * receivable document with unpaid instalments due in the period. The print click takes the rows
 * whose Sel is 'S', in insertion order, and composes them into the layout RelatorioProtesto
 * returns. The remittance generator reads the same table and columns.
 */
#include "forms/financeiro/protesto/Protesto.h"

#include "forms/copiador/Lote.h"
#include "framework/SqlLiterals.h"
#include "platform/report/Saida.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

namespace talvex::tools {

namespace {

using Linhas = std::vector<std::string>;

// The file, under DirSql, that receives the filter's SQL text before the query runs.
constexpr const char* kTraco = "ConsultaProtesto.txt";

// Trims trailing spaces only. For an all-space string, find_last_not_of gives npos, and npos + 1
// wraps to 0, so "   " becomes "".
std::string SemBrancosAFinal(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Groups the instalments per document. The query keeps instalments with no DATA_BAIXA whose due
// date falls between the two dates inclusive, and drops customers that appear as CLIENTE_FAT in
// the company's payment conditions. The lowest and highest instalment, the earliest due date, and
// the summed value and amortised amount stand for the whole document.
Linhas Consulta(bool semLocal) {
    Linhas l{
        "SELECT TBRECORIGEM.CLIENTE, TBRECORIGEM.SERIE, TBRECORIGEM.NR_DOCUMENTO, min(TBRECDOCUMENTO.PARCELA )as parcela_ini, "
        "max(TBRECDOCUMENTO.PARCELA )as parcela_FIM, min(TBRECDOCUMENTO.LOCAL_COBRANCA) as local_cobranca, "
        "min(TBRECDOCUMENTO.DATA_VEN_UTIL) as DATA_VEN_UTIL, max(TBRECORIGEM.PEDIDO_VENDA) as pedido_venda, "
        "SUM(TBRECDOCUMENTO.VALOR) AS VALOR, SUM(TBRECDOCUMENTO.VALOR_AMORTIZADO) AS VALOR_AMORTIZADO, "
        "SUM(TBRECDOCUMENTO.VALOR) - SUM(TBRECDOCUMENTO.VALOR_AMORTIZADO) AS VALORAPAGAR, TBUNICLIFORDADOS.NOME, "
        "TBRECORIGEM.DATA_EMISSAO, TBUNICLIFORDADOS.CPF_CGC, TBUNIPFISICA.RG, TBUNICLIFORDADOS.ENDERECO, "
        "TBUNICLIFORDADOS.NR_ENDERECO, TBUNICLIFORDADOS.CEP, TBUNICLIFORDADOS.BAIRRO, TBGERCIDADE.NOME AS NOMECIDADE, "
        "TBGERCIDADE.ESTADO AS UF",
        "FROM DBA.TBRECORIGEM",
        "INNER JOIN DBA.TBRECDOCUMENTO ON TBRECDOCUMENTO.EMPRESA = TBRECORIGEM.EMPRESA AND TBRECDOCUMENTO.CLIENTE = "
        "TBRECORIGEM.CLIENTE AND TBRECDOCUMENTO.NR_DOCUMENTO = TBRECORIGEM.NR_DOCUMENTO AND TBRECDOCUMENTO.SERIE = "
        "TBRECORIGEM.SERIE",
        "LEFT OUTER JOIN DBA.TBRECLOCAL_COBRANCA ON TBRECLOCAL_COBRANCA.CODIGO = TBRECDOCUMENTO.LOCAL_COBRANCA",
        "INNER JOIN DBA.TBUNICLIFOR ON TBUNICLIFOR.EMPRESA = TBRECORIGEM.EMPRESA AND TBRECORIGEM.CLIENTE = "
        "TBUNICLIFOR.CODIGO",
        "INNER JOIN DBA.TBUNICLIFORDADOS ON TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO",
        "LEFT OUTER JOIN DBA.TBUNIPFISICA ON TBUNIPFISICA.CODIGO = TBUNICLIFORDADOS.CODIGO",
        "LEFT OUTER JOIN DBA.TBGERCIDADE ON TBGERCIDADE.CODIGO = TBUNICLIFORDADOS.CODIGO_CIDADE",
        "WHERE TBRECDOCUMENTO.EMPRESA = :EMPRESA AND TBRECDOCUMENTO.DATA_BAIXA IS NULL ",
        "AND TBRECORIGEM.CLIENTE NOT IN (SELECT DISTINCT CLIENTE_FAT FROM DBA.TBESTCONDICAOPAGTO WHERE "
        "DBA.TBESTCONDICAOPAGTO.EMPRESA = TBRECORIGEM.EMPRESA AND CLIENTE_FAT IS NOT NULL) ",
        "  and (TBRECDOCUMENTO.DATA_VEN_UTIL >= :DATAINI AND TBRECDOCUMENTO.DATA_VEN_UTIL <= :DATAFIM) ",
    };
    // The place typed is left out; documents without a place are not a place left out.
    if (semLocal)
        l.push_back(" AND (TBRECDOCUMENTO.LOCAL_COBRANCA <> :LOCAL_COBRANCA OR TBRECDOCUMENTO.LOCAL_COBRANCA IS NULL) ");
    // Every non-aggregated column of the select is listed here, so the customer's registry data
    // does not split a document into several rows.
    l.push_back("GROUP BY TBRECORIGEM.CLIENTE, TBRECORIGEM.SERIE, TBRECORIGEM.NR_DOCUMENTO, TBUNICLIFORDADOS.NOME, "
                "TBRECORIGEM.DATA_EMISSAO, TBUNICLIFORDADOS.CPF_CGC, TBUNIPFISICA.RG, TBUNICLIFORDADOS.ENDERECO, "
                "TBUNICLIFORDADOS.NR_ENDERECO, TBUNICLIFORDADOS.CEP, TBUNICLIFORDADOS.BAIRRO, TBGERCIDADE.NOME, "
                "TBGERCIDADE.ESTADO");
    l.push_back("ORDER BY TBRECORIGEM.CLIENTE ");
    return l;
}

// Document number, lowest instalment, "A", highest instalment; the instalments as whole numbers.
std::string NumeroDoDocumento(db::Query& q) {
    // Keeps leading characters and drops trailing spaces from the number. The instalments pass
    // through StrToInt, so "00123   " with instalments "01" and "03" gives "001231A3".
    return SemBrancosAFinal(q.FieldByName("NR_DOCUMENTO").AsString()) +
           std::to_string(rtl::StrToInt(q.FieldByName("parcela_ini").AsString())) + "A" +
           std::to_string(rtl::StrToInt(q.FieldByName("parcela_FIM").AsString()));
}

db::Value Texto(db::Query& q, const char* campo) { return db::Value(q.FieldByName(campo).AsString()); }

}  // namespace

// The text widths bound what each column holds. The filter click writes praca as empty and fills
// every other column except nomelocalcobranca.
std::unique_ptr<db::MemTable> NovaTabelaDocProtesto() {
    using db::FieldType;
    const auto t = [](const char* n, int w) { return db::Column{n, FieldType::Text, w, 0}; };
    return std::make_unique<db::MemTable>(
        "tblrelacaodocprotesto",
        std::vector<db::Column>{t("Serie", 5), t("Parcela", 3), t("nrdocumento", 20), t("cliente", 6),
                                t("Nomecliente", 80), {"Dataemissao", FieldType::Date, 0, 0},
                                {"datevencimento", FieldType::Date, 0, 0}, {"valortitulo", FieldType::Decimal, 0, 0},
                                {"valorpago", FieldType::Decimal, 0, 0}, t("praca", 20), t("documento", 14),
                                t("cpf", 14), t("endereco", 45), t("cep", 8), t("cidade", 20), t("uf", 2),
                                t("bairro", 20), t("localcobranca", 3), t("nomelocalcobranca", 40), t("SEL", 1)});
}

void BitBtnFiltrarprotestoClick(ContextoProtesto& c) {
    db::MemTable& lista = c.SQLMemTableDocProtesto;
    // Recreating the table drops the previous list and its marks before the new query is even
    // prepared.
    lista.recreate();
    db::Query& q = c.QueryPesquisa;
    // The collection-place filter and its parameter are added only when the edit holds text; an
    // empty edit keeps every place.
    const bool semLocal = !c.EditLocalcobranca.text().empty();
    q.Reset();
    q.SQL().setLines(Consulta(semLocal));
    q.ParamByName("EMPRESA").setAsString(c.SisCodEmpresa);
    q.ParamByName("DATAINI").setAsDate(rtl::StrToDate(c.EditDataInicialPro.text()));
    q.ParamByName("DATAFIM").setAsDate(rtl::StrToDate(c.EditDataFinalPro.text()));
    if (semLocal) q.ParamByName("LOCAL_COBRANCA").setAsString(c.EditLocalcobranca.text());
    Parametros(q.SQL());
    // The final SQL is written to the trace file before Open, so it is on disk even when the query
    // fails.
    copiador::SalvaTraco(q.SQL(), copiador::ArquivoTraco(c.DirSql, kTraco));
    q.Open();
    lista.disableControls();
    try {
        for (; !q.Eof(); q.Next()) {
            // A negative amortised amount is listed as 0.
            const double pago = q.FieldByName("VALOR_AMORTIZADO").AsFloat();
            // Parcela holds the highest instalment, while nrdocumento holds the whole range built
            // by NumeroDoDocumento.
            lista.append({{"Serie", Texto(q, "SERIE")},
                          {"Parcela", Texto(q, "parcela_FIM")},
                          {"nrdocumento", db::Value(NumeroDoDocumento(q))},
                          {"cliente", Texto(q, "CLIENTE")},
                          {"Nomecliente", Texto(q, "NOME")},
                          {"Dataemissao", q.FieldByName("DATA_EMISSAO").value()},
                          {"datevencimento", q.FieldByName("DATA_VEN_UTIL").value()},
                          {"valortitulo", db::Value(q.FieldByName("VALOR").AsFloat())},
                          {"valorpago", db::Value(pago > 0 ? pago : 0.0)},
                          {"praca", db::Value("")},
                          {"documento", Texto(q, "RG")},
                          {"cpf", Texto(q, "CPF_CGC")},
                          {"endereco", Texto(q, "ENDERECO")},
                          {"cep", Texto(q, "CEP")},
                          {"cidade", Texto(q, "NOMECIDADE")},
                          {"uf", Texto(q, "UF")},
                          {"bairro", Texto(q, "BAIRRO")},
                          {"localcobranca", Texto(q, "local_cobranca")},
                          {"SEL", db::Value("N")}});
        }
    } catch (...) {
        // Re-enables the table's controls and closes the query before the exception propagates, so
        // a failed fill does not leave the grid frozen or the query open.
        lista.enableControls();
        q.Close();
        throw;
    }
    lista.enableControls();
    q.Close();
}

void BitBtn14Click(ContextoProtesto& c) {
    const db::MemTable& lista = c.SQLMemTableDocProtesto;
    // An inactive table gives an empty row set with the same fields, so the report prints only its
    // header and a total.
    const db::RowSet marcados = lista.active() ? lista.select("WHERE Sel = 'S' ORDER BY rowid")
                                               : db::RowSet(lista.fields(), {});
    const report::Relatorio r = RelatorioProtesto();
    report::SaidaAtual().imprime(report::Compoe(r, marcados, rtl::Now()), "RelacaoProtesto");
}

// Lays out a header with a frame and column titles, one detail line per row, an empty footer band,
// and a summary with the total. Positions and sizes are in the report's own units.
report::Relatorio RelatorioProtesto() {
    using report::Alinhamento;
    using report::Conteudo;
    const report::Fonte cabeca{9, true}, linha{9, false};
    const auto texto = [](std::string t, double esq, double topo, report::Fonte f) {
        return report::Elemento{.conteudo = Conteudo::Texto, .esquerda = esq, .topo = topo, .altura = 4.2,
                                .texto = std::move(t), .fonte = f};
    };
    const auto campo = [&](const char* nome, double esq, double larg) {
        return report::Elemento{.conteudo = Conteudo::Campo, .esquerda = esq, .topo = 0.6, .largura = larg,
                                .altura = 4.2, .texto = nome, .fonte = linha};
    };
    report::Relatorio r;
    r.titulo = "RELAÇÃO DE DOCUMENTOS ENVIO PARA PROTESTO";
    r.cabecalho = {.altura = 13.2,
                   .elementos = {{.conteudo = Conteudo::Moldura, .largura = 197.1, .altura = 13.2},
                                 texto(r.titulo, 34.4, 1.6, {12, true}), texto("Nr. Documento", 1.6, 9, cabeca),
                                 texto("Parcela", 26.5, 9, cabeca), texto("Serie", 45.5, 9, cabeca),
                                 texto("Cliente", 64.3, 9, cabeca), texto("Valor Doc.", 176.2, 9, cabeca)}};
    // An amount cut at its box's edge would read as another amount: its box holds up to
    // 999999999,99, reaching left into the name's (same right edge as the designer's).
    report::Elemento valor = campo("valortitulo", 171.4, 22.0);
    // The value box ends at 171.4 + 22.0 = 193.4. This is the same right edge as the summary's sum
    // box (156.2 + 37.2), so the digits of the lines and the total line up.
    valor.alinhamento = Alinhamento::Direita;
    r.detalhe = {.altura = 5.6,
                 .elementos = {campo("nrdocumento", 0.3, 25.9), campo("Parcela", 26.5, 18.7), campo("Serie", 45.5, 18.5),
                               campo("cliente", 64.3, 18.2), campo("Nomecliente", 82.8, 88.2), valor}};
    r.rodape = {.altura = 9.8};
    // "TOTAL" is right-aligned in a 20-wide box starting at 2.9, so it ends at 22.9.
    report::Elemento total = texto("TOTAL", 2.9, 1, cabeca);
    total.largura = 20;
    total.alinhamento = Alinhamento::Direita;
    // The sum covers valortitulo over exactly the rows composed, which are the marked ones.
    r.resumo = {.altura = 7,
                .elementos = {total, {.conteudo = Conteudo::Soma, .esquerda = 156.2, .topo = 1, .largura = 37.2,
                                      .altura = 4.2, .texto = "valortitulo", .fonte = cabeca,
                                      .alinhamento = Alinhamento::Direita}}};
    return r;
}

}  // namespace talvex::tools
