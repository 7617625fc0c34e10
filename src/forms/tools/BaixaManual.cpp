/*
 * Writes off open receivable instalments in the contingency database. When BaixaValor is set, the
 * work goes to transfer::VerificaBaixas. Otherwise lista reads the instalments due in the period
 * that still have something to pay into a memory table, each marked "S" with today's write-off
 * date. TFerDocVencidos then shows them for review, and baixa writes each row still marked in its
 * own batch. Both Copiador runs share descricao, which gives them the same step name, progress
 * controls and trace file. Afterwards BaixaManual sets the success caption and resets the progress
 * bar.
 */
#include "forms/tools/BaixaManual.h"

#include <memory>

#include "forms/tools/TFerDocVencidos.h"
#include "forms/copiador/Copiador.h"
#include "forms/transfer/Baixas.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/vcl/EventLoop.h"

namespace talvex::tools {

using namespace copiador;

namespace {

using Linhas = std::vector<std::string>;

// The step name and trace file of both Copiador runs, set through descricao.
constexpr const char* kTraco = "VexFCLogBaixaManual.txt";
constexpr const char* kPasso = "Baixa Manual";

// Shared by the count and the row query, so both cover the same instalments: not yet written off,
// due from DATAINI to DATAFIM with both ends included.
const Linhas kDe = {
    "FROM DBA.TBRECORIGEM",
    "INNER JOIN DBA.TBRECDOCUMENTO ON TBRECDOCUMENTO.EMPRESA = TBRECORIGEM.EMPRESA AND TBRECDOCUMENTO.CLIENTE = "
    "TBRECORIGEM.CLIENTE AND TBRECDOCUMENTO.NR_DOCUMENTO = TBRECORIGEM.NR_DOCUMENTO AND TBRECDOCUMENTO.SERIE = "
    "TBRECORIGEM.SERIE",
    "INNER JOIN DBA.TBUNICLIFOR ON TBUNICLIFOR.EMPRESA = TBRECDOCUMENTO.EMPRESA AND TBRECDOCUMENTO.CLIENTE = "
    "TBUNICLIFOR.CODIGO",
    "INNER JOIN DBA.TBUNICLIFORDADOS ON TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO",
    "WHERE TBRECDOCUMENTO.EMPRESA = :EMPRESA AND TBRECDOCUMENTO.DATA_BAIXA IS NULL AND "
    "(TBRECDOCUMENTO.DATA_VEN_UTIL >= :DATAINI AND TBRECDOCUMENTO.DATA_VEN_UTIL <= :DATAFIM)",
};

// Bound, not inlined: the dates as the process reads them.
void poe(db::Query& q, Linhas linhas, const std::string& empresa, rtl::TDateTime ini, rtl::TDateTime fim) {
    q.SQL().setLines(std::move(linhas));
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DATAINI").setAsDate(ini);
    q.ParamByName("DATAFIM").setAsDate(fim);
}

// Turns any value into a quoted SQL literal of its text.
std::string Q(const db::Value& v) { return LiteralTexto(v.toText()); }

// Any value that is not a date, null included, becomes the SQL word NULL. A date goes through
// DateToStr and then DtoS2.
std::string data(const db::Value& v) {
    if (!v.is<db::Date>()) return "NULL";
    const db::Date& d = v.get<db::Date>();
    return DtoS2(rtl::DateToStr(rtl::EncodeDate(d.year, d.month, d.day)));
}

// Reads double, decimal and 64-bit integer values as numbers; any other kind, null included, gives
// 0.
double numero(const db::Value& v) {
    if (v.is<double>()) return v.get<double>();
    if (v.is<db::Decimal>()) return v.get<db::Decimal>().toDouble();
    if (v.is<std::int64_t>()) return static_cast<double>(v.get<std::int64_t>());
    return 0;
}

// One marked instalment written off in full, with its write-off row and its credit block lifted.
void lote(Lote& l, const AjustesCopia& a, const db::DataSet& t, int r) {
    const std::string empresa = LiteralTexto(a.SisCodEmpresaDestino);
    const auto v = [&](const char* f) { return t.value(r, f); };
    const std::string dia = data(v("DataBaixa"));
    const std::string valor = AjustaNumero(numero(v("Valor")));
    l << "BEGIN";
    // The update, the insert and the procedure call sit between desliga and liga, each pair
    // wrapped in its own BEGIN and END.
    l.desliga("  BEGIN ", "END");
    l << "  UPDATE DBA.TBRECDOCUMENTO SET DATA_BAIXA = " + dia + ",VALOR_AMORTIZADO = VALOR "
      << "  WHERE EMPRESA = " + empresa + " AND CLIENTE = " + Q(v("Cliente")) + " AND SERIE = " + Q(v("Serie")) +
             " AND NR_DOCUMENTO = " + Q(v("Nr_Documento")) + " AND PARCELA = " + Q(v("Parcela"))
      << "  INSERT INTO DBA.TBRECBAIXA"
      << "  (EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,DATA_BAIXA,VALOR_BAIXA,JUROS,MULTA,DESCONTO,"
         "USUARIO,JUROS_ORIGINAL,MULTA_ORIGINAL,DESCONTO_ORIGINAL,AUTORIZADO,OUTROS,OUTROS_ORIGINAL,DINHEIRO,"
         "DEPOSITO,CREDITO_C_C,CHEQUE_AVISTA,PRE_DATADO,CARTAO_CREDITO,ORIGEM,DOCUMENTO,CCUSTO_OUTROS,REGISTRADORA,"
         "OPERACAO,TROCO,MOTIVO_DESCONTO,TIPO_BAIXA,LOCAL_COBRANCA,EMPRESA_BAIXA,ID_INTEGRACAO_CTB,OBSERVACAO,"
         "ID_RETORNO,PAG_AUTORIZACAO,PERMUTA)"
      << "  VALUES " << "  (" + empresa + "," + Q(v("Cliente")) + "," << Q(v("Serie")) + "," + Q(v("Nr_Documento")) + ","
      << Q(v("Parcela")) + "," + dia + "," << dia + "," + valor
      << ",0,0,0," + LiteralTexto(a.UsuarioPadrao) + ",0,0,0,'',0," << "0," + valor + ",0,0,0,0,0,'VEN',NULL,NULL,NULL,NULL,"
      << "0,'','T'," + Quotedstr2(v("Local_Cobranca").toText()) + "," << empresa + ",NULL,'',NULL,NULL,0) "
      << "  execute DBA.BLOQUEIO_DESBLOQUEIO 'D','REC'," + LiteralTexto(a.UsuarioPadrao) + ",''," + empresa + "," +
             Q(v("Cliente")) + "," + Q(v("Serie")) + "," + Q(v("Nr_Documento")) + "," + Q(v("Parcela"));
    l.liga("  BEGIN ", "END");
    l << "END";
}

void informa(ContextoCopia& ctx, const std::string& texto) {
    ctx.Dialogos.messageBox(texto, "Informação", vcl::MsgIcon::Information);
}

// With paraNaFalha set, a run stops at its first failing record. The bar is not zeroed at the
// start, and each progress line gets the counter prefix passed in.
Descricao descricao(ContextoCopia& ctx, const char* contador) {
    return {.passo = kPasso,
            .registro = "TBRECDOCUMENTO",
            .paraNaFalha = true,
            .progresso = {.rotulo = &ctx.LabelInfoDocs,
                          .barra = &ctx.ProgressBarInfoDocs,
                          .legendaDaLinha = Contador(contador),
                          .zeraBarra = false},
            .traco = kTraco};
}

// The open instalments due in the period into `t`, those with something left to pay.
ResultadoCopia lista(ContextoCopia& ctx, db::MemTable& t) {
    // The period dates are parsed in prepara, which runs before the count and row queries bind
    // them. The write-off date is today's, taken once for the whole list.
    const AjustesCopia& a = ctx.ajustes;
    db::Query& q = ctx.QueryContingencia;
    rtl::TDateTime ini = 0, fim = 0;
    const rtl::DateParts hoje = rtl::DecodeDate(rtl::Date());
    Copiador base(ctx, descricao(ctx, "Lendo Doc: "));
    // The table is rebuilt empty, and its controls are kept from refreshing while the rows are
    // appended.
    t.recreate();
    t.disableControls();
    const ResultadoCopia r = base.copia(
        {.query = &q,
         .prepara =
             [&] {
                 ini = rtl::StrToDate(a.DtInicioBaixa);
                 fim = rtl::StrToDate(a.DtFinalBaixa);
                 return true;
             },
         .contagem =
             [&](db::Query& c) {
                 Linhas l{"SELECT count(*)"};
                 l.insert(l.end(), kDe.begin(), kDe.end());
                 poe(c, l, a.SisCodEmpresaDestino, ini, fim);
             },
         .linhas =
             [&](db::Query& c) {
                 Linhas l{"SELECT TBRECDOCUMENTO.CLIENTE, TBRECDOCUMENTO.SERIE, TBRECDOCUMENTO.NR_DOCUMENTO, "
                          "TBRECDOCUMENTO.PARCELA, TBRECDOCUMENTO.LOCAL_COBRANCA, TBRECDOCUMENTO.DATA_VEN_UTIL, "
                          "TBRECORIGEM.PEDIDO_VENDA, TBRECDOCUMENTO.VALOR, TBRECDOCUMENTO.VALOR_AMORTIZADO, "
                          "TBRECDOCUMENTO.VALOR - TBRECDOCUMENTO.VALOR_AMORTIZADO AS VALORAPAGAR, TBUNICLIFORDADOS.NOME"};
                 l.insert(l.end(), kDe.begin(), kDe.end());
                 poe(c, l, a.SisCodEmpresaDestino, ini, fim);
             }},
        [&] {
            // Rows with nothing left to pay are counted as Ignorado and are not added to the
            // table.
            if (q.FieldByName("VALORAPAGAR").AsFloat() <= 0) return Desfecho::Ignorado;
            // Valor holds the remaining amount, not the document's value. Every row starts marked
            // "S", so leaving the review unchanged writes them all off.
            t.append({{"Cliente", q.FieldByName("CLIENTE").value()},
                      {"Pedido", q.FieldByName("PEDIDO_VENDA").value()},
                      {"Serie", q.FieldByName("SERIE").value()},
                      {"Nr_Documento", q.FieldByName("NR_DOCUMENTO").value()},
                      {"Parcela", q.FieldByName("PARCELA").value()},
                      {"NomeCliente", q.FieldByName("NOME").value()},
                      {"Local_Cobranca", db::Value(q.FieldByName("LOCAL_COBRANCA").AsString())},
                      {"Vencimento", q.FieldByName("DATA_VEN_UTIL").value()},
                      {"Valor", db::Value(q.FieldByName("VALORAPAGAR").AsFloat())},
                      {"DataBaixa", db::Value(db::Date{hoje.year, hoje.month, hoje.day})},
                      {"Sel", db::Value("S")}});
            return Desfecho::Copiado;
        },
        [] { return std::string("TBRECDOCUMENTO"); });
    t.enableControls();
    return r;
}

// Every instalment left marked, each in its own batch, saved first and written whole or not at all.
ResultadoCopia baixa(ContextoCopia& ctx, db::MemTable& t) {
    const AjustesCopia& a = ctx.ajustes;
    Copiador base(ctx, descricao(ctx, "Baixando: "));
    return base.copia(
        t.recordCount(),
        [&](long long i) {
            const int r = static_cast<int>(i);
            // Only the text "N" skips a row; any other mark is written off.
            if (t.value(r, "Sel").toText() == "N") return Desfecho::Ignorado;
            Lote l = base.lote();
            lote(l, a, t, r);
            base.grava(l);
            return Desfecho::Copiado;
        },
        [&](long long i) {
            const int r = static_cast<int>(i);
            // Names the record by its full key for the run log: the destination company, customer,
            // series, document and instalment.
            return NomeRegistro("TBRECDOCUMENTO", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                                   {"CLIENTE", t.value(r, "Cliente")},
                                                   {"SERIE", t.value(r, "Serie")},
                                                   {"NR_DOCUMENTO", t.value(r, "Nr_Documento")},
                                                   {"PARCELA", t.value(r, "Parcela")}});
        });
}

// Stops without the dialog when the read fails. When the read found no rows, it only informs. When
// the user does not continue, it returns the read's result and writes nothing.
ResultadoCopia pelaLista(ContextoCopia& ctx, db::MemTable& t) {
    ResultadoCopia r = lista(ctx, t);
    if (!r.ok()) return r;
    if (r.lidos == 0) {
        informa(ctx, "Nenhum documento vencido no periodo em aberto!");
        return r;
    }
    TFerDocVencidos FerDocVencidos(t, ctx.Dialogos);
    ctx.Dialogos.showModal(FerDocVencidos);
    if (!FerDocVencidos.Continuar) return r;
    ctx.pump();
    r = baixa(ctx, t);
    if (!r.ok()) return r;
    // The table is closed only after a successful write. A failed write leaves it open with its
    // marks.
    t.close();
    if (!ctx.ajustes.Automatico) informa(ctx, "Baixa concluida com sucesso!");
    return r;
}

}  // namespace

// The success caption appears only when the run is ok and was not interrupted. The progress bar is
// reset on every path.
ResultadoCopia BaixaManual(ContextoCopia& ctx, db::MemTable& tabela) {
    const AjustesCopia& a = ctx.ajustes;
    ResultadoCopia r;
    if (a.BaixaValor) {
        r = transfer::VerificaBaixas(ctx, a.DtInicioBaixa, a.DtFinalBaixa, &ctx.ProgressBarInfoDocs, true);
        if (r.ok() && !r.interrompida && !a.Automatico) informa(ctx, "Baixa concluida com sucesso!");
    } else {
        r = pelaLista(ctx, tabela);
    }
    if (r.ok() && !r.interrompida) ctx.LabelInfoDocs.setCaption(kLegendaSucesso);
    ctx.ProgressBarInfoDocs.setMax(0);
    ctx.ProgressBarInfoDocs.setPosition(0);
    return r;
}

void BitBtnVerBaixasClick(ContextoCopia& ctx, db::MemTable& tabela) {
    const ResultadoCopia r = BaixaManual(ctx, tabela);
    // The list's failure is in the run log; by hand it reaches the application's error box too.
    if (!r.ok() && !ctx.ajustes.BaixaValor) throw FalhaRegistrada(r.primeiroErro);
}

void DataPeriodoEnter(vcl::Edit& e) { e.setText(Desmascara(e.text())); }

// An empty edit is accepted as it is. Otherwise the digits are formatted with the date mask and
// validated, and an invalid date shows an error box.
void DataPeriodoExit(vcl::Edit& e, vcl::Dialogs& dialogos) {
    if (e.text().empty()) return;
    e.setText(Mascara("00/00/0000;0", e.text()));
    if (DataValida(e.text(), &e, true)) return;
    dialogos.messageBox("Data Inválida", "Erro", vcl::MsgIcon::Error);
    // The focus is still moving away: it comes back once the move is done.
    if (vcl::EventLoop* loop = vcl::EventLoop::current()) loop->post([&e] { e.setFocus(); });
}

}  // namespace talvex::tools
