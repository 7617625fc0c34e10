/*
 * Writes off, in full, the payable instalments the operator marks. The count and selection queries
 * find the company's TBPAGDOCUMENTO instalments due in the period whose status is outside kStatus.
 * BaixaPelaLista gets those queries, the tab's label, bar and period, a hook that turns the dialog
 * to suppliers, and LoteBaixaPagar as the batch builder for each marked row. Each batch inserts or
 * updates the capture, payment and payment-form rows and then sets the instalment's STATUS to 'B'.
 * Since 'B' is one of the excluded statuses, a written-off instalment drops out of the next
 * listing.
 */
#include "forms/financeiro/baixas/BaixaManualPagar.h"

#include "forms/copiador/Falha.h"
#include "forms/financeiro/baixas/BaixaDocumentos.h"
#include "forms/financeiro/baixas/TFerDocVencidos.h"
#include "framework/SqlLiterals.h"

namespace talvex::tools {

using namespace copiador;

namespace {

using Linhas = std::vector<std::string>;

// The status filter shared by both queries. 'B' is the status the batch writes, so an instalment
// written off here is not listed again.
const char* const kStatus = "NOT IN('B', 'X', 'S', 'T')";
// Joins an instalment to its origin by company, supplier, series and document number; the origin
// table calls the number NR_DOC.
const std::string kOrigem =
    "TBPAGORIGEM.EMPRESA = TBPAGDOCUMENTO.EMPRESA AND TBPAGORIGEM.FORNECEDOR = TBPAGDOCUMENTO.FORNECEDOR AND "
    "TBPAGORIGEM.SERIE = TBPAGDOCUMENTO.SERIE AND TBPAGORIGEM.NR_DOC = TBPAGDOCUMENTO.NR_DOCUMENTO";

// Counts the company's open-status instalments due in the period. It does not filter on VALOR or
// join the supplier's registry rows the way kSelecao does.
const Linhas kContagem = {
    "SELECT COUNT(*) ",
    "FROM TBPAGORIGEM",
    "INNER JOIN TBPAGDOCUMENTO ON " + kOrigem,
    "WHERE TBPAGORIGEM.EMPRESA = :EMPRESA",
    std::string("AND TBPAGDOCUMENTO.STATUS ") + kStatus,
    "AND TBPAGDOCUMENTO.DATA_VEN_UTIL BETWEEN :DATAINI AND :DATAFIM",
};

// The aliases make payable columns read like receivable ones: FORNECEDOR as cliente, TIPO_DOC as
// LOCAL_COBRANCA, an empty PEDIDO_VENDA. The amount is VALOR minus ADIANTAMENTO, so 500.00 with
// 120.00 advanced lists 380.00.
const Linhas kSelecao = {
    "SELECT TBPAGDOCUMENTO.FORNECEDOR AS cliente, TBPAGDOCUMENTO.SERIE, TBPAGDOCUMENTO.SEQUENCIA, "
    "TBPAGDOCUMENTO.NR_DOCUMENTO, TBPAGDOCUMENTO.PARCELA, TBPAGORIGEM.TIPO_DOC AS LOCAL_COBRANCA, "
    "DATE(CONVERT(VARCHAR,TBPAGDOCUMENTO.DATA_VEN_UTIL,30)) AS DATA_VEN_UTIL, '' AS PEDIDO_VENDA, "
    "(TBPAGDOCUMENTO.VALOR - TBPAGDOCUMENTO.ADIANTAMENTO) AS VALOR, TBPAGDOCUMENTO.ADIANTAMENTO AS VALOR_AMORTIZADO, "
    "(TBPAGDOCUMENTO.VALOR - TBPAGDOCUMENTO.ADIANTAMENTO) AS VALORAPAGAR, TBUNICLIFORDADOS.NOME",
    "FROM TBPAGDOCUMENTO",
    "INNER JOIN TBPAGORIGEM ON " + kOrigem,
    "INNER JOIN TBUNICLIFOR ON TBUNICLIFOR.EMPRESA = TBPAGDOCUMENTO.EMPRESA AND TBUNICLIFOR.CODIGO = "
    "TBPAGDOCUMENTO.FORNECEDOR",
    "INNER JOIN TBUNICLIFORDADOS ON TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO",
    "WHERE TBPAGDOCUMENTO.DATA_VEN_UTIL BETWEEN :DATAINI AND :DATAFIM",
    "AND TBPAGDOCUMENTO.VALOR <> 0",
    std::string("AND TBPAGDOCUMENTO.STATUS ") + kStatus,
    "AND TBPAGDOCUMENTO.EMPRESA = :EMPRESA",
};

// "if not exists(select null from <tabela> WHERE " and the key, one condition a line.
void seNaoExiste(Lote& l, const char* tabela, const Linhas& chave) {
    // Leaves the "begin" open. The caller must close it with its own "END ELSE BEGIN ... END" or
    // "END".
    l << std::string("if not exists(select null from ") + tabela + " WHERE " << chave << " ) begin ";
}

}  // namespace

// Converts row r's values to SQL text once, up front, and splices them into four statements that
// share one outer BEGIN ... END.
void LoteBaixaPagar(Lote& l, const AjustesCopia& a, const db::DataSet& t, int r) {
    const std::string dest = LiteralTexto(a.SisCodEmpresaDestino);
    const auto v = [&](const char* f) { return TextoSql(t.value(r, f)); };
    const std::string fornecedor = v("Cliente"), documento = v("Nr_Documento"), serie = v("Serie"),
                      parcela = v("Parcela");
    const db::Value sequencia = t.value(r, "SEQUENCIA");
    // The sequence appears in two forms: Literal in the inserted values and TextoSql in the key
    // conditions.
    const std::string seq = Literal(sequencia), seqTexto = TextoSql(sequencia);
    // The date the operator gave the instalment in the dialog, never the server's day.
    const std::string dia = DataSql(t.value(r, "DataBaixa"));
    // The due date is written as each inserted row's DATA_DOC.
    const std::string vencimento = DataSql(t.value(r, "Vencimento"));
    // The same amount is written as both document value and write-off value, with interest, fine
    // and discount at 0, so the instalment is paid in full.
    const std::string valor = ValorSql(t.value(r, "Valor"));
    // Builds eight conditions. The company appears twice (EMPRESA and the table's own company
    // column). TIPO_DOC 'D' matches the 'D' every insert writes. The payment-form table is keyed
    // on SEQUENCIA_DOC because its own SEQUENCIA is inserted as 1.
    const auto chave = [&](const char* empresa, const char* sequenciaColuna) {
        return Linhas{"EMPRESA = " + dest,
                      std::string(" AND ") + empresa + " = " + dest,
                      " AND TIPO_DOC = 'D'",
                      " AND FORNECEDOR = " + fornecedor,
                      " AND NR_DOCUMENTO = " + documento,
                      " AND SERIE = " + serie,
                      " AND PARCELA = " + parcela,
                      std::string(" AND ") + sequenciaColuna + " = " + seqTexto};
    };
    const Linhas captacao = chave("EMPRESA_CAPTACAO", "SEQUENCIA"), pagamento = chave("EMPRESA_ORIGEM", "SEQUENCIA"),
                 forma = chave("EMPRESA_ORIGEM", "SEQUENCIA_DOC");

    l << "BEGIN";
    l.desliga("  BEGIN ", "END");

    // The capture row is inserted already authorised ('B') on the write-off day; if it already
    // exists, only its AUTORIZADO is set to 'B'.
    seNaoExiste(l, "tbpagcaptacao", captacao);
    l << "INSERT INTO tbpagcaptacao (EMPRESA,DATA,FORNECEDOR,SERIE,NR_DOCUMENTO,PARCELA,AUTORIZADO,TIPO_DOC,DATA_DOC,"
         "NUMERO_AUTORIZACAO,SEQUENCIA,EMPRESA_CAPTACAO,DATA_AUTORIZACAO,DATA_AGENDAMENTO,USUARIOCAPTACAO,"
         "USUARIOAUTORIZACAO)"
      << "VALUES (" + dest + "," + dia + "," + fornecedor + "," + serie + "," + documento + "," + parcela + ",'B','D'," +
             vencimento + ",0," + seq + "," + dest + "," + dia + ",NULL,NULL,NULL) "
      << " END ELSE BEGIN " << "   UPDATE  tbpagcaptacao SET AUTORIZADO = 'B' " << "   WHERE " << captacao << " END "
      << "  ";

    // The payment row is inserted, or an existing one gets the write-off day as both DATA_BAIXA
    // and DATA_PAGAMENTO and the full value as VALOR_BAIXA.
    seNaoExiste(l, "TBPAGBAIXA", pagamento);
    l << "INSERT INTO TBPAGBAIXA (EMPRESA,FORNECEDOR,SERIE,NR_DOCUMENTO,PARCELA,DATA_DOC,VALOR_DOC,VALOR_BAIXA,JUROS,"
         "MULTA,DESCONTO,BANCO,CONTA,CHEQUE,TIPO_DOC,DATA_BAIXA,ID_INTEGRACAO_CTB,SEQUENCIA,EMPRESA_ORIGEM,"
         "DATA_PAGAMENTO,USUARIO,EXISTEANEXO,ID_INTEGRACAO_CTB_BAIXA)"
      << "VALUES (" + dest + "," + fornecedor + "," + serie + "," + documento + "," + parcela + "," + vencimento + "," +
             valor + "," + valor + ",0,0,0,NULL,NULL,NULL,'D'," + dia + ",NULL," + seq + "," + dest + "," + dia +
             ",'CAIXA','N',NULL) "
      << " END ELSE BEGIN " << "   UPDATE  TBPAGBAIXA SET DATA_BAIXA = " + dia + ",DATA_PAGAMENTO = " + dia + ", "
      << "   VALOR_BAIXA =  " + valor << "   WHERE " << pagamento << " END " << "";

    // There is no ELSE here: an existing payment-form row is left untouched.
    seNaoExiste(l, "TBPAGFORMAPGTO", forma);
    l << "INSERT INTO TBPAGFORMAPGTO (EMPRESA,FORNECEDOR,SERIE,NR_DOCUMENTO,PARCELA,TIPO_DOC,BANCO,CONTA,CHEQUE,VALOR,"
         "DATA_DOC,NUMERO,VENCIMENTO_CH,SEQUENCIA,DATA_BAN,CODIGO_BAN,ID_MOV_CCUSTO,SEQUENCIA_DOC,EMPRESA_ORIGEM,"
         "ID_PAGAGENDAMENTO,REGISTRADORA,OPERACAO)"
      << "VALUES (" + dest + "," + fornecedor + "," + serie + "," + documento + "," + parcela + ",'D',NULL,NULL,NULL," +
             valor + "," + vencimento + ",'03',NULL,1,NULL,NULL,NULL," + seq + "," + dest + ",NULL,NULL,NULL) "
      << " END " << "";

    // This update is keyed without TIPO_DOC or sequence, so every row of that company, supplier,
    // document, series and instalment is closed.
    l << "  UPDATE TBPAGDOCUMENTO SET STATUS = 'B' "
      << "  WHERE EMPRESA = " + dest + " AND FORNECEDOR = " + fornecedor + " AND NR_DOCUMENTO = " + documento +
             " AND SERIE = " + serie + " AND PARCELA = " + parcela;
    l.liga("  BEGIN ", "END");
    l << "END";
}

// FimDaBaixa runs whatever the result, and the result is returned unchanged to the caller.
ResultadoCopia BaixaManualPagar(ContextoCopia& ctx, db::MemTable& tabela) {
    const AjustesCopia& a = ctx.ajustes;
    const ResultadoCopia r = BaixaPelaLista(ctx, tabela,
                                            {.passo = "Baixa Manual Pagar",
                                             .documentos = "TBPAGDOCUMENTO",
                                             .parte = "FORNECEDOR",
                                             .traco = "VexFCLogBaixaPagarManual.txt",
                                             .rotulo = ctx.LabelInfoDocsPagar,
                                             .barra = ctx.ProgressBarInfoDocsPagar,
                                             .dtInicio = a.DtInicioBaixaPagar,
                                             .dtFinal = a.DtFinalBaixaPagar,
                                             .contagem = kContagem,
                                             .selecao = kSelecao,
                                             .antesDoDialogo = [](TFerDocVencidos& d) { d.ParaFornecedores(); },
                                             .lote = LoteBaixaPagar});
    FimDaBaixa(r, ctx.LabelInfoDocsPagar, ctx.ProgressBarInfoDocsPagar);
    return r;
}

void BitBtnVerBaixasPagarClick(ContextoCopia& ctx, db::MemTable& tabela) {
    const ResultadoCopia r = BaixaManualPagar(ctx, tabela);
    // The failure is in the run log; the application's error box shows it too.
    if (!r.ok()) throw FalhaRegistrada(r.primeiroErro);
}

}  // namespace talvex::tools
