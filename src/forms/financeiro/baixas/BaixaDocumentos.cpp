/*
 * Runs the shared write-off path over an in-memory table. lista fills the table from the
 * contingency database's open instalments, BaixaPelaLista shows the due-documents dialog on it,
 * and baixa writes one batch per row still marked. Both passes are Copiador steps built by
 * descricao, differing only in the per-row caption, and both take the table's name and the tab's
 * settings from the same BaixaDocumentos. TextoSql, DataSql and ValorSql turn the table's values
 * into the texts that the tabs' batches embed.
 */
#include "forms/financeiro/baixas/BaixaDocumentos.h"

#include "forms/copiador/Copiador.h"
#include "forms/financeiro/baixas/TFerDocVencidos.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"

namespace talvex::tools {

using namespace copiador;

namespace {

// Bound, not inlined: the dates as the process reads them.
void poe(db::Query& q, std::vector<std::string> linhas, const std::string& empresa, rtl::TDateTime ini,
         rtl::TDateTime fim) {
    // Used for both the count and the selection, so both bind the same company and dates.
    q.SQL().setLines(std::move(linhas));
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DATAINI").setAsDate(ini);
    q.ParamByName("DATAFIM").setAsDate(fim);
}

void informa(ContextoCopia& ctx, const std::string& texto) {
    ctx.Dialogos.messageBox(texto, "Informação", vcl::MsgIcon::Information);
}

// Both passes stop at the first failure and show `contador` with the row counter as each row's
// caption.
Descricao descricao(const BaixaDocumentos& d, const char* contador) {
    return {.passo = d.passo,
            .registro = d.documentos,
            .paraNaFalha = true,
            .progresso = {.rotulo = &d.rotulo,
                          .barra = &d.barra,
                          .legendaDaLinha = Contador(contador),
                          .zeraBarra = false},
            .traco = d.traco};
}

// The open instalments due in the period into `t`, those with something left to pay.
ResultadoCopia lista(ContextoCopia& ctx, db::MemTable& t, const BaixaDocumentos& d) {
    const AjustesCopia& a = ctx.ajustes;
    db::Query& q = ctx.QueryContingencia;
    // Zero until prepara parses the tab's dates; a date StrToDate rejects fails there, before any
    // row is read.
    rtl::TDateTime ini = 0, fim = 0;
    // Today's date, taken once: every listed row gets it as its write-off day.
    const rtl::DateParts hoje = rtl::DecodeDate(rtl::Date());
    Copiador base(ctx, descricao(d, "Lendo Doc: "));
    // The table is emptied and its controls are detached while rows are appended, then reattached
    // once the copy returns.
    t.recreate();
    t.disableControls();
    const ResultadoCopia r = base.copia(
        {.query = &q,
         .prepara =
             [&] {
                 ini = rtl::StrToDate(d.dtInicio);
                 fim = rtl::StrToDate(d.dtFinal);
                 return true;
             },
         .contagem = [&](db::Query& c) { poe(c, d.contagem, a.SisCodEmpresaDestino, ini, fim); },
         .linhas = [&](db::Query& c) { poe(c, d.selecao, a.SisCodEmpresaDestino, ini, fim); }},
        [&] {
            // Rows with nothing left to pay are skipped, e.g. VALOR 100 with VALOR_AMORTIZADO 100
            // gives VALORAPAGAR 0; the amount listed as Valor is this remainder, not VALOR.
            if (q.FieldByName("VALORAPAGAR").AsFloat() <= 0) return Desfecho::Ignorado;
            // Sel starts as S, so every listed row is written off unless the dialog changes its
            // mark to N.
            std::vector<std::pair<std::string, db::Value>> linha{
                {"Cliente", q.FieldByName("CLIENTE").value()},
                {"Pedido", q.FieldByName("PEDIDO_VENDA").value()},
                {"Serie", q.FieldByName("SERIE").value()},
                {"Nr_Documento", q.FieldByName("NR_DOCUMENTO").value()},
                {"Parcela", q.FieldByName("PARCELA").value()},
                {"NomeCliente", q.FieldByName("NOME").value()},
                {"Local_Cobranca", db::Value(q.FieldByName("LOCAL_COBRANCA").AsString())},
                {"Vencimento", q.FieldByName("DATA_VEN_UTIL").value()},
                {"Valor", db::Value(q.FieldByName("VALORAPAGAR").AsFloat())},
                {"DataBaixa", db::Value(db::Date{hoje.year, hoje.month, hoje.day})},
                {"Sel", db::Value("S")}};
            // SEQUENCIA is copied only when the tab's selection returns that column.
            if (db::Field* s = q.FindField("SEQUENCIA")) linha.emplace_back("SEQUENCIA", s->value());
            t.append(linha);
            return Desfecho::Copiado;
        },
        [&] { return d.documentos; });
    t.enableControls();
    return r;
}

// Every instalment left marked, each in its own batch, saved first and written whole or not at all.
ResultadoCopia baixa(ContextoCopia& ctx, db::MemTable& t, const BaixaDocumentos& d) {
    const AjustesCopia& a = ctx.ajustes;
    Copiador base(ctx, descricao(d, "Baixando: "));
    return base.copia(
        t.recordCount(),
        [&](long long i) {
            const int r = static_cast<int>(i);
            // Only N skips a row; any other mark is written off.
            if (t.value(r, "Sel").toText() == "N") return Desfecho::Ignorado;
            Lote l = base.lote();
            d.lote(l, a, t, r);
            base.grava(l);
            return Desfecho::Copiado;
        },
        [&](long long i) {
            const int r = static_cast<int>(i);
            // Names a failing row by the destination company and the instalment's key, with the
            // customer or supplier column taken from d.parte.
            return NomeRegistro(d.documentos, {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                               {d.parte, t.value(r, "Cliente")},
                                               {"SERIE", t.value(r, "Serie")},
                                               {"NR_DOCUMENTO", t.value(r, "Nr_Documento")},
                                               {"PARCELA", t.value(r, "Parcela")}});
        });
}

}  // namespace

ResultadoCopia BaixaPelaLista(ContextoCopia& ctx, db::MemTable& t, const BaixaDocumentos& d) {
    ResultadoCopia r = lista(ctx, t, d);
    // A failed list returns before any dialog is shown.
    if (!r.ok()) return r;
    // An empty list ends with a message and an ok result that wrote nothing.
    if (r.lidos == 0) {
        informa(ctx, "Nenhum documento vencido no periodo em aberto!");
        return r;
    }
    TFerDocVencidos FerDocVencidos(t, ctx.Dialogos);
    if (d.antesDoDialogo) d.antesDoDialogo(FerDocVencidos);
    ctx.Dialogos.showModal(FerDocVencidos);
    // Leaving the dialog without Continuar returns the list's result with nothing written.
    if (!FerDocVencidos.Continuar) return r;
    ctx.pump();
    r = baixa(ctx, t, d);
    if (!r.ok()) return r;
    // The table is closed only after every marked row was written.
    t.close();
    if (!ctx.ajustes.Automatico) informa(ctx, "Baixa concluida com sucesso!");
    return r;
}

void FimDaBaixa(const ResultadoCopia& r, vcl::Label& rotulo, vcl::ProgressBar& barra) {
    // A failed or interrupted run keeps the caption of the step it stopped at; the bar is reset in
    // every case.
    if (r.ok() && !r.interrompida) rotulo.setCaption(kLegendaSucesso);
    barra.setMax(0);
    barra.setPosition(0);
}

std::string TextoSql(const db::Value& v) { return LiteralTexto(v.toText()); }

std::string DataSql(const db::Value& v) {
    // Any value that is not a date, null included, is written as NULL.
    if (!v.is<db::Date>()) return "NULL";
    const db::Date& d = v.get<db::Date>();
    return DtoS2(rtl::DateToStr(rtl::EncodeDate(d.year, d.month, d.day)));
}

std::string ValorSql(const db::Value& v) {
    double n = 0;
    // Reads a double, a decimal or a 64-bit integer; any other kind, null included, is formatted
    // as 0.
    if (v.is<double>()) n = v.get<double>();
    else if (v.is<db::Decimal>()) n = v.get<db::Decimal>().toDouble();
    else if (v.is<std::int64_t>()) n = static_cast<double>(v.get<std::int64_t>());
    return AjustaNumero(n);
}

}  // namespace talvex::tools
