#include "forms/tools/BaixaManual.h"

#include <memory>

#include "forms/tools/TFerDocVencidos.h"
#include "forms/transfer/Baixas.h"
#include "forms/transfer/Copiador.h"
#include "forms/transfer/Falha.h"
#include "forms/transfer/Lote.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/vcl/EventLoop.h"

namespace talvex::tools {

namespace {

using Linhas = std::vector<std::string>;

constexpr const char* kTraco = "VexFCLogBaixaManual.txt";
constexpr const char* kPasso = "Baixa Manual";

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

// Bound, not inlined: the dates as the process reads them, before anything is read.
void abre(db::Query& q, Linhas linhas, const std::string& empresa, rtl::TDateTime ini, rtl::TDateTime fim) {
    q.Reset();
    q.SQL().setLines(std::move(linhas));
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DATAINI").setAsDate(ini);
    q.ParamByName("DATAFIM").setAsDate(fim);
    q.Open();
}

std::string Q(const db::Value& v) { return LiteralTexto(v.toText()); }

std::string data(const db::Value& v) {
    if (!v.is<db::Date>()) return "NULL";
    const db::Date& d = v.get<db::Date>();
    return DtoS2(rtl::DateToStr(rtl::EncodeDate(d.year, d.month, d.day)));
}

double numero(const db::Value& v) {
    if (v.is<double>()) return v.get<double>();
    if (v.is<db::Decimal>()) return v.get<db::Decimal>().toDouble();
    if (v.is<std::int64_t>()) return static_cast<double>(v.get<std::int64_t>());
    return 0;
}

// One marked instalment written off in full, with its write-off row and its credit block lifted.
Linhas lote(const ContextoBaixaManual& c, const db::DataSet& t, int r) {
    const transfer::AjustesCopia& a = c.baixas.copia.ajustes;
    const std::string empresa = LiteralTexto(a.SisCodEmpresaDestino);
    const auto v = [&](const char* f) { return t.value(r, f); };
    const std::string dia = data(v("DataBaixa"));
    const std::string valor = AjustaNumero(numero(v("Valor")));
    Linhas l{"BEGIN"};
    if (a.DesabilitarTrigger) l.push_back("  BEGIN " + transfer::TriggerDentroDoBloco(a.SisUsuarioBD, false) + "END");
    l.push_back("  UPDATE DBA.TBRECDOCUMENTO SET DATA_BAIXA = " + dia + ",VALOR_AMORTIZADO = VALOR ");
    l.push_back("  WHERE EMPRESA = " + empresa + " AND CLIENTE = " + Q(v("Cliente")) + " AND SERIE = " + Q(v("Serie")) +
                " AND NR_DOCUMENTO = " + Q(v("Nr_Documento")) + " AND PARCELA = " + Q(v("Parcela")));
    l.push_back("  INSERT INTO DBA.TBRECBAIXA");
    l.push_back("  (EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,DATA_BAIXA,VALOR_BAIXA,JUROS,MULTA,DESCONTO,"
                "USUARIO,JUROS_ORIGINAL,MULTA_ORIGINAL,DESCONTO_ORIGINAL,AUTORIZADO,OUTROS,OUTROS_ORIGINAL,DINHEIRO,"
                "DEPOSITO,CREDITO_C_C,CHEQUE_AVISTA,PRE_DATADO,CARTAO_CREDITO,ORIGEM,DOCUMENTO,CCUSTO_OUTROS,REGISTRADORA,"
                "OPERACAO,TROCO,MOTIVO_DESCONTO,TIPO_BAIXA,LOCAL_COBRANCA,EMPRESA_BAIXA,ID_INTEGRACAO_CTB,OBSERVACAO,"
                "ID_RETORNO,PAG_AUTORIZACAO,PERMUTA)");
    l.push_back("  VALUES ");
    l.push_back("  (" + empresa + "," + Q(v("Cliente")) + ",");
    l.push_back(Q(v("Serie")) + "," + Q(v("Nr_Documento")) + ",");
    l.push_back(Q(v("Parcela")) + "," + dia + ",");
    l.push_back(dia + "," + valor);
    l.push_back(",0,0,0," + LiteralTexto(c.UsuarioPadrao) + ",0,0,0,'',0,");
    l.push_back("0," + valor + ",0,0,0,0,0,'VEN',NULL,NULL,NULL,NULL,");
    l.push_back("0,'','T'," + Quotedstr2(v("Local_Cobranca").toText()) + ",");
    l.push_back(empresa + ",NULL,'',NULL,NULL,0) ");
    l.push_back("  execute DBA.BLOQUEIO_DESBLOQUEIO 'D','REC'," + LiteralTexto(c.UsuarioPadrao) + ",''," + empresa + "," +
                Q(v("Cliente")) + "," + Q(v("Serie")) + "," + Q(v("Nr_Documento")) + "," + Q(v("Parcela")));
    if (a.DesabilitarTrigger) l.push_back("  BEGIN " + transfer::TriggerDentroDoBloco(a.SisUsuarioBD, true) + "END");
    l.push_back("END");
    return l;
}

// The batch is saved first and runs whole or not at all; a failure is one run-log line and goes on
// to the caller.
void executaLote(ContextoBaixaManual& c, const db::DataSet& t, int r) {
    transfer::ContextoCopia& ctx = c.baixas.copia;
    const transfer::AjustesCopia& a = ctx.ajustes;
    db::Query& q = ctx.QueryContingencia;
    try {
        transfer::PoeLiteral(q, lote(c, t, r));
        transfer::SalvaTraco(q.SQL(), transfer::ArquivoTraco(a.DirSql, kTraco));
        transfer::ExecutaAtomico(q, ctx.DatabaseContingencia, a.DesabilitarTrigger, a.SisUsuarioBD);
    } catch (...) {
        const std::string erro = transfer::TextoDoErro();
        transfer::ResultadoCopia falhas;
        transfer::RegistraFalha(ctx, {}, kPasso,
                                transfer::NomeRegistro("TBRECDOCUMENTO", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                                                          {"CLIENTE", t.value(r, "Cliente")},
                                                                          {"SERIE", t.value(r, "Serie")},
                                                                          {"NR_DOCUMENTO", t.value(r, "Nr_Documento")},
                                                                          {"PARCELA", t.value(r, "Parcela")}}),
                                erro, falhas);
        throw transfer::FalhaRegistrada(erro);
    }
}

void informa(ContextoBaixaManual& c, const std::string& texto) {
    c.baixas.copia.Dialogos.messageBox(texto, "Informação", vcl::MsgIcon::Information);
}

void pelaLista(ContextoBaixaManual& c) {
    transfer::ContextoCopia& ctx = c.baixas.copia;
    db::Query& q = ctx.QueryContingencia;
    vcl::ProgressBar& barra = c.ProgressBarInfoDocs;
    const std::string& empresa = ctx.ajustes.SisCodEmpresaDestino;
    const rtl::TDateTime ini = rtl::StrToDate(c.EditDtInicioBaixa.text());
    const rtl::TDateTime fim = rtl::StrToDate(c.EditDtFinalBaixa.text());

    Linhas conta{"SELECT count(*)"};
    conta.insert(conta.end(), kDe.begin(), kDe.end());
    abre(q, conta, empresa, ini, fim);
    const long long total = q.Fields(0).AsInteger();
    q.Close();
    barra.setMax(static_cast<int>(total));
    barra.setPosition(0);
    if (total == 0) {
        informa(c, "Nenhum documento vencido no periodo em aberto!");
        return;
    }
    Linhas sel{"SELECT TBRECDOCUMENTO.CLIENTE, TBRECDOCUMENTO.SERIE, TBRECDOCUMENTO.NR_DOCUMENTO, "
               "TBRECDOCUMENTO.PARCELA, TBRECDOCUMENTO.LOCAL_COBRANCA, TBRECDOCUMENTO.DATA_VEN_UTIL, "
               "TBRECORIGEM.PEDIDO_VENDA, TBRECDOCUMENTO.VALOR, TBRECDOCUMENTO.VALOR_AMORTIZADO, "
               "TBRECDOCUMENTO.VALOR - TBRECDOCUMENTO.VALOR_AMORTIZADO AS VALORAPAGAR, TBUNICLIFORDADOS.NOME"};
    sel.insert(sel.end(), kDe.begin(), kDe.end());
    abre(q, sel, empresa, ini, fim);

    db::MemTable& t = c.SQLMemQueryDocVencido;
    t.recreate();
    const std::string maximo = std::to_string(barra.max());
    const rtl::DateParts hoje = rtl::DecodeDate(rtl::Date());
    t.disableControls();
    try {
        for (; !q.Eof(); q.Next()) {
            barra.stepBy(1);
            c.LabelInfoDocs.setCaption("Lendo Doc: " + std::to_string(barra.position()) + " de " + maximo);
            ctx.pump();
            if (q.FieldByName("VALORAPAGAR").AsFloat() <= 0) continue;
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
        }
    } catch (...) {
        t.enableControls();
        throw;
    }
    t.enableControls();
    q.Close();

    TFerDocVencidos FerDocVencidos(t, ctx.Dialogos);
    ctx.Dialogos.showModal(FerDocVencidos);
    if (!FerDocVencidos.Continuar) return;

    ctx.pump();
    barra.setPosition(0);
    for (int r = 0; r < t.recordCount(); ++r) {
        barra.stepBy(1);
        c.LabelInfoDocs.setCaption("Baixando: " + std::to_string(barra.position()) + " de " + maximo);
        ctx.pump();
        if (t.value(r, "Sel").toText() == "N") continue;
        executaLote(c, t, r);
    }
    t.close();
    if (!c.Automatico) informa(c, "Baixa concluida com sucesso!");
}

}  // namespace

void BitBtnVerBaixasClick(ContextoBaixaManual& c) {
    bool concluiu = false;
    try {
        if (c.CheckBoxBaixaValor.checked()) {
            transfer::ContextoBaixas b = c.baixas;
            b.Rotulo = &c.LabelInfoDocs;
            b.Pg = &c.ProgressBarInfoDocs;
            const transfer::ResultadoCopia r =
                transfer::VerificaBaixas(b, c.EditDtInicioBaixa.text(), c.EditDtFinalBaixa.text(), true);
            concluiu = r.ok() && !r.interrompida;
            if (concluiu && !c.Automatico) informa(c, "Baixa concluida com sucesso!");
        } else {
            pelaLista(c);
            concluiu = true;
        }
    } catch (...) {
        c.ProgressBarInfoDocs.setMax(0);
        c.ProgressBarInfoDocs.setPosition(0);
        // A failing batch has its own line already; any other failure (the period, the selection) gets one.
        try {
            throw;
        } catch (const transfer::FalhaRegistrada&) {
            throw;
        } catch (...) {
            transfer::ResultadoCopia falhas;
            transfer::RegistraFalha(c.baixas.copia, {}, kPasso, "TBRECDOCUMENTO", transfer::TextoDoErro(), falhas);
            throw;
        }
    }
    if (concluiu) c.LabelInfoDocs.setCaption("Replicado com SUCESSO");
    c.ProgressBarInfoDocs.setMax(0);
    c.ProgressBarInfoDocs.setPosition(0);
}

void DataPeriodoEnter(vcl::Edit& e) { e.setText(Desmascara(e.text())); }

void DataPeriodoExit(vcl::Edit& e, vcl::Dialogs& dialogos) {
    if (e.text().empty()) return;
    e.setText(Mascara("00/00/0000;0", e.text()));
    if (DataValida(e.text(), &e, true)) return;
    dialogos.messageBox("Data Inválida", "Erro", vcl::MsgIcon::Error);
    // The focus is still moving away: it comes back once the move is done.
    if (vcl::EventLoop* loop = vcl::EventLoop::current()) loop->post([&e] { e.setFocus(); });
}

}  // namespace talvex::tools
