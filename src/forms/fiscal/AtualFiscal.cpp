/*
 * Three buttons and a date edit of a fiscal maintenance tab, all working on the contingency
 * database. The two delete handlers find entry invoices in DBA.tbestentrada whose status is not
 * 'C' and pass each one to DBA.CANCELA_ENTRADA through cancela. The inventory handler checks the
 * month and year typed, then inside db::EmTransacao zeroes that month's TBESFESTOQUEMENSAL rows
 * and writes one row for each grade moved in the period. Where a result set must be walked while
 * writing, it is first copied into a vector, so reads through QueryContingencia are closed before
 * writes start on QueryContingencia2 or on the same query.
 */
#include "forms/fiscal/AtualFiscal.h"

#include <optional>
#include <vector>

#include "forms/comum/ContextoFerramentas.h"
#include "forms/copiador/Lote.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/vcl/EventLoop.h"

namespace talvex::tools {

namespace {

// The caption the status label goes back to once a handler has finished.
constexpr const char* kAguardando = "Aguardando...";

// The label back to waiting however the operation ends.
struct Aguardando {
    vcl::Label& rotulo;
    // The destructor runs on an early return and while an exception unwinds out of the handler, so
    // a progress caption such as "Aguarde excluindo nf..." is never left on the label.
    ~Aguardando() { rotulo.setCaption(kAguardando); }
};

// True only when the user picks Yes; No or closing the box both give false, and the caller then
// returns before it touches the label or the database.
bool confirma(ContextoAtualFiscal& c, const char* pergunta) {
    return c.Dialogos.messageBox(pergunta, "Confirmação", vcl::MsgIcon::Question, vcl::MsgButtons::YesNo) ==
           vcl::mrYes;
}

void informa(ContextoAtualFiscal& c, const std::string& texto) {
    c.Dialogos.messageBox(texto, "Informação", vcl::MsgIcon::Information);
}

// The procedure gets its arguments as text literals built by LiteralTexto rather than bound
// parameters, with "MASTER" as the fifth. Any earlier SQL in q is replaced by PoeLiteral before
// ExecSQL.
void cancela(db::Query& q, const std::string& empresa, const std::string& fornecedor, const std::string& serie,
             const std::string& numero) {
    copiador::PoeLiteral(q, {"execute DBA.CANCELA_ENTRADA " + LiteralTexto(empresa) + "," + LiteralTexto(fornecedor) +
                                 "," + LiteralTexto(serie) + "," + LiteralTexto(numero) + "," + LiteralTexto("MASTER")});
    q.ExecSQL();
}

// ---- the fiscal monthly stock ----

struct Grade {
    // One grade key. A product without grade rows carries "00" as both colour and size, the same
    // value the queries produce with isnull.
    std::string produto, cor, tamanho;
};

// The product grades the fiscal books moved in the period: an exit or an entry of the product,
// colour and size (a product without grade rows as colour and size "00").
const std::vector<std::string> kGradesMovidas{
    "SELECT CODIGO_INT,isnull(COR,'00') as Cor_GRADE,isnull(TAMANHO,'00') as tamanho_GRADE ",
    "FROM DBA.TBESTPRODUTO",
    "LEFT OUTER JOIN DBA.TBESTGRADE ON TBESTGRADE.EMPRESA = TBESTPRODUTO.EMPRESA AND TBESTGRADE.PRODUTO = "
    "TBESTPRODUTO.CODIGO_INT AND TBESTGRADE.EXCLUIDO = 'N'",
    "WHERE TBESTPRODUTO.EMPRESA = :EMPRESA",
    "AND (EXISTS (SELECT NULL FROM DBA.TBESFSAIDA JOIN DBA.TBESFSAIDAITENS ON TBESFSAIDAITENS.EMPRESA = "
    "TBESFSAIDA.EMPRESA AND TBESFSAIDAITENS.ID_SAIDA = TBESFSAIDA.ID",
    "      WHERE TBESFSAIDA.EMPRESA = TBESTPRODUTO.EMPRESA AND TBESFSAIDA.COD_SIT <> '02'",
    "        AND TBESFSAIDA.DT_DOC >= :DTINICIAL AND TBESFSAIDA.DT_DOC <= :DTFINAL",
    "        AND TBESFSAIDAITENS.PRODUTO = TBESTPRODUTO.CODIGO_INT AND TBESFSAIDAITENS.COR = isnull(TBESTGRADE.COR,'00')",
    "        AND TBESFSAIDAITENS.TAMANHO = isnull(TBESTGRADE.TAMANHO,'00'))",
    "  OR EXISTS (SELECT NULL FROM DBA.TBESFENTRADA JOIN DBA.TBESFENTRADAITENS ON TBESFENTRADAITENS.EMPRESA = "
    "TBESFENTRADA.EMPRESA AND TBESFENTRADAITENS.SERIE = TBESFENTRADA.SERIE AND TBESFENTRADAITENS.NF = "
    "TBESFENTRADA.NF AND TBESFENTRADAITENS.FORNECEDOR = TBESFENTRADA.FORNECEDOR",
    "      WHERE TBESFENTRADA.EMPRESA = TBESTPRODUTO.EMPRESA AND TBESFENTRADA.COD_SIT <> '02'",
    "        AND TBESFENTRADA.DATA_ENT >= :DTINICIAL AND TBESFENTRADA.DATA_ENT <= :DTFINAL",
    "        AND TBESFENTRADAITENS.PRODUTO = TBESTPRODUTO.CODIGO_INT AND TBESFENTRADAITENS.COR = "
    "isnull(TBESTGRADE.COR,'00')",
    "        AND TBESFENTRADAITENS.TAMANHO = isnull(TBESTGRADE.TAMANHO,'00')))",
    "ORDER BY CODIGO_INT ",
};

// The quantity the period's fiscal entries brought in of one grade.
const std::vector<std::string> kEntradas{
    "SELECT SUM(TBESFENTRADAITENS.QUANTIDADE) FROM DBA.TBESFENTRADA JOIN DBA.TBESFENTRADAITENS ON "
    "TBESFENTRADAITENS.EMPRESA = TBESFENTRADA.EMPRESA AND TBESFENTRADAITENS.SERIE = TBESFENTRADA.SERIE AND "
    "TBESFENTRADAITENS.NF = TBESFENTRADA.NF AND TBESFENTRADAITENS.FORNECEDOR = TBESFENTRADA.FORNECEDOR",
    "WHERE TBESFENTRADA.EMPRESA = :EMPRESA AND TBESFENTRADA.COD_SIT <> '02'",
    "AND TBESFENTRADA.DATA_ENT >= :DTINICIAL AND TBESFENTRADA.DATA_ENT <= :DTFINAL",
    "AND TBESFENTRADAITENS.PRODUTO = :PRODUTO AND TBESFENTRADAITENS.COR = :COR AND TBESFENTRADAITENS.TAMANHO = :TAMANHO",
};

// The quantity the period's fiscal exits took out of one grade.
const std::vector<std::string> kSaidas{
    "SELECT SUM(TBESFSAIDAITENS.QUANTIDADE) FROM DBA.TBESFSAIDA JOIN DBA.TBESFSAIDAITENS ON "
    "TBESFSAIDAITENS.EMPRESA = TBESFSAIDA.EMPRESA AND TBESFSAIDAITENS.ID_SAIDA = TBESFSAIDA.ID",
    "WHERE TBESFSAIDA.EMPRESA = :EMPRESA AND TBESFSAIDA.COD_SIT <> '02'",
    "AND TBESFSAIDA.DT_DOC >= :DTINICIAL AND TBESFSAIDA.DT_DOC <= :DTFINAL",
    "AND TBESFSAIDAITENS.PRODUTO = :PRODUTO AND TBESFSAIDAITENS.COR = :COR AND TBESFSAIDAITENS.TAMANHO = :TAMANHO",
};

// The month's row of one grade: updated when it exists, else made from the product's costs. The
// row made is the grade listed (a product without active grades as "00"), never another grade.
const std::vector<std::string> kLinhaMensal{
    "begin ",
    "  if exists (select null from DBA.TBESFESTOQUEMENSAL where empresa = :EMPRESA and ano = :ANO and mes = :MES and "
    "produto = :PRODUTO and cor = :COR and tamanho = :TAMANHO) begin  ",
    "     UPDATE DBA.TBESFESTOQUEMENSAL SET ESTOQUE_BALANCO = 0, ",
    "     estoque_origem =  :ESTOQUE where empresa = :EMPRESA and ano = :ANO and mes = :MES and produto = :PRODUTO and "
    "cor = :COR and tamanho = :TAMANHO",
    "  END ELSE BEGIN ",
    "     INSERT INTO DBA.TBESFESTOQUEMENSAL  (EMPRESA, ANO, MES, PRODUTO, COR, TAMANHO, CUSTO_PRODUTO, "
    "CUSTO_PRODUTO_CTB, PRECO_REPOSICAO, PRECO_REPOSICAO_CTB, CUSTO_FRETE, REPOSICAO_FRETE, ESTOQUE_BALANCO, "
    "ESTOQUE_ORIGEM, USUARIO, STATUS, CUSTO_PRODUTO_CMP, PRECO_REPOSICAO_CMP)",
    "      SELECT TBESTPRODUTO.EMPRESA,:ANO,:MES,CODIGO_INT,ISNULL(COR,'00'),ISNULL(TAMANHO,'00'),CUSTO_PRODUTO,"
    "CUSTO_PRODUTO_CTB,PRECO_REPOSICAO,",
    "      PRECO_REPOSICAO_CTB,CUSTO_FRETE,FRETE_REPOSICAO,0,:ESTOQUE,'MASTER','A',CUSTO_PRODUTO_CMP,"
    "PRECO_REPOSICAO_CMP ",
    "      FROM DBA.TBESTPRODUTO LEFT OUTER JOIN DBA.TBESTGRADE ON TBESTGRADE.EMPRESA = TBESTPRODUTO.EMPRESA AND "
    "TBESTGRADE.PRODUTO = TBESTPRODUTO.CODIGO_INT AND TBESTGRADE.EXCLUIDO = 'N'",
    "     WHERE TBESTPRODUTO.EMPRESA = :EMPRESA AND TBESTPRODUTO.CODIGO_INT = :PRODUTO",
    "       and ISNULL(TBESTGRADE.COR,'00') = :COR AND ISNULL(TBESTGRADE.TAMANHO,'00') = :TAMANHO",
    "  END ",
    "END ",
};

// The period the rebuild works on. The mes and ano strings key the monthly table, while inicio and
// fim bound the document dates read from the fiscal books.
struct PeriodoInventario {
    std::string empresa, mes, ano;
    rtl::TDateTime inicio = 0, fim = 0;
};

// Loads sql into q, binds the company and the period, and opens it. g is null only for
// kGradesMovidas, which has no PRODUTO, COR or TAMANHO parameters; the per-grade sums need all
// three.
void abre(db::Query& q, const std::vector<std::string>& sql, const PeriodoInventario& p, const Grade* g) {
    q.Reset();
    q.SQL().setLines(sql);
    PoeTexto(q, "EMPRESA", p.empresa);
    // Both books name the period: every appearance is set.
    for (std::size_t i = 0; i < q.SQL().ParamCount(); ++i) {
        db::Param& param = q.SQL().Params(i);
        if (db::SameName(param.Name(), "DTINICIAL")) param.setAsDate(p.inicio);
        if (db::SameName(param.Name(), "DTFINAL")) param.setAsDate(p.fim);
    }
    if (g) {
        q.ParamByName("PRODUTO").setAsString(g->produto);
        q.ParamByName("COR").setAsString(g->cor);
        q.ParamByName("TAMANHO").setAsString(g->tamanho);
    }
    q.Open();
}

double quantidade(db::Query& q, const std::vector<std::string>& sql, const PeriodoInventario& p, const Grade& g) {
    abre(q, sql, p, &g);
    // SUM over no matching rows gives one NULL row, so both Eof and NULL count as 0. For example,
    // a grade with exits but no entries has an entry total of 0.
    const double total = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsFloat();
    q.Close();
    return total;
}

// Must run inside the caller's transaction. The zeroing first means grades that no longer move in
// the period end at 0 instead of keeping an old value.
void atualizaInventario(ContextoAtualFiscal& c, const PeriodoInventario& p) {
    db::Query& q = c.QueryContingencia;
    c.LabelInfoNF.setCaption("Aguarde zerando saldo estoque...");
    // Every row of the month for the company is reset, not only the rows of grades moved in the
    // period.
    copiador::PoeLiteral(q, {"UPDATE DBA.TBESFESTOQUEMENSAL SET ESTOQUE_BALANCO = 0, ",
                             "estoque_origem =  0 WHERE EMPRESA = " + LiteralTexto(p.empresa) +
                                 " and MES = " + LiteralTexto(p.mes) + " AND ANO = " + LiteralTexto(p.ano)});
    q.ExecSQL();

    // The loop below holds a copy of each grade, so q is free for the two sums that are run for
    // every grade.
    abre(q, kGradesMovidas, p, nullptr);
    // Read whole before the batches write through the same connection.
    std::vector<Grade> grades;
    for (; !q.Eof(); q.Next())
        grades.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()});
    q.Close();
    if (grades.empty()) {
        informa(c, "Não foram encontrados movimentação no periodo escolhido!");
        return;
    }
    // Writes go through a second query, so the reads on q and the upserts on lote never share one
    // statement.
    db::Query& lote = c.QueryContingencia2;
    for (const Grade& g : grades) {
        c.LabelInfoNF.setCaption("Atualizando Produto " + g.produto);
        c.respira();
        // Exits minus entries. For example, 5 units out and 2 in write 3 as ESTOQUE; 2 out and 5
        // in write -3.
        const double estoque = quantidade(q, kSaidas, p, g) - quantidade(q, kEntradas, p, g);
        // The upsert text is reloaded and all seven parameters are rebound for every grade, after
        // Reset clears the previous grade's values.
        lote.Reset();
        lote.SQL().setLines(kLinhaMensal);
        lote.ParamByName("EMPRESA").setAsString(p.empresa);
        lote.ParamByName("ANO").setAsString(p.ano);
        lote.ParamByName("MES").setAsString(p.mes);
        lote.ParamByName("PRODUTO").setAsString(g.produto);
        lote.ParamByName("COR").setAsString(g.cor);
        lote.ParamByName("TAMANHO").setAsString(g.tamanho);
        lote.ParamByName("ESTOQUE").setValue(db::Decimal::fromDouble(estoque, 3));
        Parametros(lote.SQL());
        lote.ExecSQL();
    }
}

// Month 1 to 12 and a year of four digits, as the table keeps them; none when they are not.
std::optional<PeriodoInventario> periodoInventario(ContextoAtualFiscal& c) {
    // Returns none when either text is not an integer or falls outside 1–12 and 1–9999. The start
    // and end dates are not checked here; they go straight to StrToDate.
    const auto mes = rtl::TryStrToInt(c.EditMesInv.text());
    const auto ano = rtl::TryStrToInt(c.EditAnoInv.text());
    if (!mes || !ano || *mes < 1 || *mes > 12 || *ano < 1 || *ano > 9999) return std::nullopt;
    // StrZero widths 2 and 4 give the text form the table's MES and ANO columns are compared
    // against.
    return PeriodoInventario{c.Empresa, StrZero(static_cast<double>(*mes), 2, 0),
                             StrZero(static_cast<double>(*ano), 4, 0), rtl::StrToDate(c.EditDtInicialInv.text()),
                             rtl::StrToDate(c.EditDtFinalInv.text())};
}

}  // namespace

// Deletes one invoice. The series is taken as typed, while the number and supplier must parse as
// integers before any query runs.
void BitBtn11Click(ContextoAtualFiscal& c) {
    if (!confirma(c, "Deseja realizar a exclusão da nota?")) return;
    // Built after the confirmation, so a No answer leaves the label untouched.
    Aguardando aguardando{c.LabelInfoNF};
    c.LabelInfoNF.setCaption("Aguarde excluindo nf...");
    c.respira();
    const auto numero = rtl::TryStrToInt(c.Edit2.text());
    const auto fornecedor = rtl::TryStrToInt(c.Edit3.text());
    // A bad number or supplier stops here. The label is still reset by aguardando.
    if (!numero || !fornecedor) {
        c.Dialogos.messageBox("Informe o número da NF e o fornecedor!", "Validação", vcl::MsgIcon::Warning);
        return;
    }
    db::Query& q = c.QueryContingencia;
    q.Reset();
    q.SQL().setLines({"Select fornecedor,numero_nf from DBA.tbestentrada ",
                      "where empresa = :empresa and serie = :serie and fornecedor  = :fornecedor and numero_nf = "
                      ":numero_nf and status <> 'C' "});
    q.ParamByName("empresa").setAsString(c.Empresa);
    q.ParamByName("serie").setAsString(c.Edit1.text());
    q.ParamByName("fornecedor").setAsInteger(*fornecedor);
    q.ParamByName("numero_nf").setAsInteger(*numero);
    q.Open();
    // No active invoice matches, for example one already in status 'C'. Nothing is cancelled.
    if (q.Eof()) {
        q.Close();
        informa(c, "NF de entrada não encontrada!");
        return;
    }
    // The supplier and number are passed on as the database returns them, not as typed. Only the
    // series comes from the edit.
    const std::string fornecedorNota = q.FieldByName("fornecedor").AsString();
    const std::string numeroNota = q.FieldByName("numero_nf").AsString();
    q.Close();
    cancela(q, c.Empresa, fornecedorNota, c.Edit1.text(), numeroNota);
    informa(c, "Nota excluida com sucesso!");
}

// Cancels every active entry invoice whose DATA_ENTRADA falls within the two dates, inclusive at
// both ends. No transaction wraps the loop, so each cancellation stands on its own.
void BitBtn12Click(ContextoAtualFiscal& c) {
    if (!confirma(c, "Deseja realizar a exclusão da nota?")) return;
    Aguardando aguardando{c.LabelInfoNF};
    c.LabelInfoNF.setCaption("Aguarde excluindo nf...");
    db::Query& q = c.QueryContingencia;
    q.Reset();
    q.SQL().setLines({"Select fornecedor,numero_nf,serie from DBA.tbestentrada ",
                      "where empresa = :empresa and (DATA_ENTRADA >= :DTINICIAL AND DATA_ENTRADA <= :DATAFINAL) AND "
                      "status <> 'C' "});
    q.ParamByName("empresa").setAsString(c.Empresa);
    q.ParamByName("DTINICIAL").setAsDate(rtl::StrToDate(c.EditDtInicialNF.text()));
    q.ParamByName("DATAFINAL").setAsDate(rtl::StrToDate(c.EditDtFinalNF.text()));
    q.Open();
    struct Nota {
        std::string fornecedor, numero, serie;
    };
    // Read whole before the procedure writes through the same connection.
    std::vector<Nota> notas;
    for (; !q.Eof(); q.Next())
        notas.push_back({q.FieldByName("fornecedor").AsString(), q.FieldByName("numero_nf").AsString(),
                         q.FieldByName("serie").AsString()});
    q.Close();
    if (notas.empty()) {
        informa(c, "NF de entrada não encontrada no periodo escolhido!");
        return;
    }
    // Each cancellation runs on QueryContingencia2, and respira is called between invoices. An
    // exception from one invoice ends the loop and skips the success box.
    for (const Nota& n : notas) {
        c.LabelInfoNF.setCaption("excluindo nf..." + n.numero + "/" + n.serie + " For: " + n.fornecedor);
        cancela(c.QueryContingencia2, c.Empresa, n.fornecedor, n.serie, n.numero);
        c.respira();
    }
    informa(c, "Notas excluidas com sucesso!");
}

// Validation comes after the confirmation, so the user confirms before learning that the month or
// year is invalid.
void BitBtn13Click(ContextoAtualFiscal& c) {
    if (!confirma(c, "Deseja realizar a atualizacao do inventario?")) return;
    Aguardando aguardando{c.LabelInfoNF};
    const std::optional<PeriodoInventario> p = periodoInventario(c);
    if (!p) {
        c.Dialogos.messageBox("Informe o mês (1 a 12) e o ano do inventário!", "Validação", vcl::MsgIcon::Warning);
        return;
    }
    // The zeroing and every upsert run in the single call given to EmTransacao, with p already
    // checked.
    db::EmTransacao(c.DatabaseContingencia, [&] { atualizaInventario(c, *p); });
}

// Meant as the exit handler for the tab's date edits. An empty edit is left alone, so a date may
// stay blank.
void DataAtualFiscalExit(vcl::Edit& e, vcl::Dialogs& dialogos) {
    if (e.text().empty()) return;
    // The mask is applied before parsing, so digits typed without separators can still be read as
    // a date.
    e.setText(Mascara("00/00/0000;0", e.text()));
    if (const auto data = rtl::TryStrToDate(e.text())) {
        e.setText(rtl::DateToStr(*data));
        return;
    }
    // An invalid text is left in the edit after the error box.
    dialogos.messageBox("Data Inválida", "Erro", vcl::MsgIcon::Error);
    // The focus is still moving away: it comes back once the move is done.
    if (vcl::EventLoop* loop = vcl::EventLoop::current()) loop->post([&e] { e.setFocus(); });
}

}  // namespace talvex::tools
