/*
 * Performs the receivable manual write-off either by value or through the due-documents list. With
 * BaixaValor set it hands over to VerificaBaixas for the write-off period; otherwise it fills a
 * BaixaDocumentos for TBRECDOCUMENTO and passes it to BaixaPelaLista, whose per-row batch lote
 * builds. Both branches end in FimDaBaixa, and the button handler turns a list failure into an
 * error box.
 */
#include "forms/financeiro/baixas/BaixaManual.h"

#include "forms/copiador/Copiador.h"
#include "forms/financeiro/Baixas.h"
#include "forms/financeiro/baixas/BaixaDocumentos.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"

namespace talvex::tools {

using namespace copiador;

namespace {

using Linhas = std::vector<std::string>;

// Open receivable instalments (no DATA_BAIXA) of :EMPRESA whose business due day falls between
// :DATAINI and :DATAFIM, joined to their origin and to the customer's name.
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

// Puts the select list before kDe, so the count and the selection share one filter and the count
// matches the rows read.
Linhas com(Linhas primeiras) {
    primeiras.insert(primeiras.end(), kDe.begin(), kDe.end());
    return primeiras;
}

// One marked instalment written off in full, with its write-off row and its credit block lifted.
void lote(Lote& l, const AjustesCopia& a, const db::DataSet& t, int r) {
    // The destination company, quoted once for every statement of the batch.
    const std::string empresa = LiteralTexto(a.SisCodEmpresaDestino);
    const auto v = [&](const char* f) { return TextoSql(t.value(r, f)); };
    const std::string dia = DataSql(t.value(r, "DataBaixa"));
    // Valor is the remainder that lista listed, not the instalment's VALOR.
    const std::string valor = ValorSql(t.value(r, "Valor"));
    l << "BEGIN";
    // desliga and liga wrap the update, the insert and the procedure call inside the inner BEGIN
    // ... END.
    l.desliga("  BEGIN ", "END");
    // The instalment is closed as fully amortised, e.g. VALOR 100 with 30 amortised becomes
    // VALOR_AMORTIZADO 100, while the write-off row records 70. That row pays the whole remainder
    // in DINHEIRO with zero interest, fine and discount, has DATA_PAGAMENTO and DATA_BAIXA both
    // set to the row's DataBaixa, ORIGEM 'VEN' and TIPO_BAIXA 'T', and is followed by
    // BLOQUEIO_DESBLOQUEIO with 'D','REC' on the same key.
    l << "  UPDATE DBA.TBRECDOCUMENTO SET DATA_BAIXA = " + dia + ",VALOR_AMORTIZADO = VALOR "
      << "  WHERE EMPRESA = " + empresa + " AND CLIENTE = " + v("Cliente") + " AND SERIE = " + v("Serie") +
             " AND NR_DOCUMENTO = " + v("Nr_Documento") + " AND PARCELA = " + v("Parcela")
      << "  INSERT INTO DBA.TBRECBAIXA"
      << "  (EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,DATA_BAIXA,VALOR_BAIXA,JUROS,MULTA,DESCONTO,"
         "USUARIO,JUROS_ORIGINAL,MULTA_ORIGINAL,DESCONTO_ORIGINAL,AUTORIZADO,OUTROS,OUTROS_ORIGINAL,DINHEIRO,"
         "DEPOSITO,CREDITO_C_C,CHEQUE_AVISTA,PRE_DATADO,CARTAO_CREDITO,ORIGEM,DOCUMENTO,CCUSTO_OUTROS,REGISTRADORA,"
         "OPERACAO,TROCO,MOTIVO_DESCONTO,TIPO_BAIXA,LOCAL_COBRANCA,EMPRESA_BAIXA,ID_INTEGRACAO_CTB,OBSERVACAO,"
         "ID_RETORNO,PAG_AUTORIZACAO,PERMUTA)"
      << "  VALUES " << "  (" + empresa + "," + v("Cliente") + "," << v("Serie") + "," + v("Nr_Documento") + ","
      << v("Parcela") + "," + dia + "," << dia + "," + valor
      << ",0,0,0," + LiteralTexto(a.UsuarioPadrao) + ",0,0,0,'',0," << "0," + valor + ",0,0,0,0,0,'VEN',NULL,NULL,NULL,NULL,"
      << "0,'','T'," + Quotedstr2(t.value(r, "Local_Cobranca").toText()) + "," << empresa + ",NULL,'',NULL,NULL,0) "
      << "  execute DBA.BLOQUEIO_DESBLOQUEIO 'D','REC'," + LiteralTexto(a.UsuarioPadrao) + ",''," + empresa + "," +
             v("Cliente") + "," + v("Serie") + "," + v("Nr_Documento") + "," + v("Parcela");
    l.liga("  BEGIN ", "END");
    l << "END";
}

}  // namespace

ResultadoCopia BaixaManual(ContextoCopia& ctx, db::MemTable& tabela) {
    const AjustesCopia& a = ctx.ajustes;
    ResultadoCopia r;
    // By value, the write-off goes through VerificaBaixas; its success message is shown here
    // unless the run failed, was interrupted or is automatic.
    if (a.BaixaValor) {
        r = transfer::VerificaBaixas(ctx, a.DtInicioBaixa, a.DtFinalBaixa, &ctx.ProgressBarInfoDocs, true);
        if (r.ok() && !r.interrompida && !a.Automatico)
            ctx.Dialogos.messageBox("Baixa concluida com sucesso!", "Informação", vcl::MsgIcon::Information);
    } else {
        // By list, the receivable table, the customer column and the write-off period are passed;
        // the messages come from BaixaPelaLista.
        r = BaixaPelaLista(ctx, tabela,
                           {.passo = "Baixa Manual",
                            .documentos = "TBRECDOCUMENTO",
                            .parte = "CLIENTE",
                            .traco = "VexFCLogBaixaManual.txt",
                            .rotulo = ctx.LabelInfoDocs,
                            .barra = ctx.ProgressBarInfoDocs,
                            .dtInicio = a.DtInicioBaixa,
                            .dtFinal = a.DtFinalBaixa,
                            .contagem = com({"SELECT count(*)"}),
                            .selecao = com({"SELECT TBRECDOCUMENTO.CLIENTE, TBRECDOCUMENTO.SERIE, TBRECDOCUMENTO.NR_DOCUMENTO, "
                                            "TBRECDOCUMENTO.PARCELA, TBRECDOCUMENTO.LOCAL_COBRANCA, "
                                            "TBRECDOCUMENTO.DATA_VEN_UTIL, TBRECORIGEM.PEDIDO_VENDA, TBRECDOCUMENTO.VALOR, "
                                            "TBRECDOCUMENTO.VALOR_AMORTIZADO, TBRECDOCUMENTO.VALOR - "
                                            "TBRECDOCUMENTO.VALOR_AMORTIZADO AS VALORAPAGAR, TBUNICLIFORDADOS.NOME"}),
                            .lote = lote});
    }
    // Runs after either branch, so the caption and the bar end the same way.
    FimDaBaixa(r, ctx.LabelInfoDocs, ctx.ProgressBarInfoDocs);
    return r;
}

void BitBtnVerBaixasClick(ContextoCopia& ctx, db::MemTable& tabela) {
    // A by-value failure is only returned, never raised.
    const ResultadoCopia r = BaixaManual(ctx, tabela);
    // The list's failure is in the run log; by hand it reaches the application's error box too.
    if (!r.ok() && !ctx.ajustes.BaixaValor) throw FalhaRegistrada(r.primeiroErro);
}

}  // namespace talvex::tools
