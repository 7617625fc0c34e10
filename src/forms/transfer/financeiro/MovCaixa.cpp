/*
 * Copies the period's cash-book entries from the official database into the contingency database,
 * one text per entry. The write-off copy may already have booked a receivable payment (ORIGEM
 * 'REC') on its own; that entry is replaced by the official one in the same text, so the payment
 * is booked once. An own entry sitting on the official key is first moved to a new code. Entries
 * already copied are skipped, and each insert is also guarded by its key.
 */
#include <optional>

#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/transfer/financeiro/CaixaLancamento.h"
#include "forms/transfer/financeiro/MovimentoCaixa.h"
#include "forms/transfer/PeriodoMovimento.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

const char* const kLancamento = "EMPRESA,DATA,CODIGO,VALOR_DH,VALOR_CH,HISTORICO,COMPLEMENTO1,COMPLEMENTO2,ORIGEM,"
                                "DOCUMENTO,USUARIO,AMORTIZACAO,EMPRESA_CCUSTO,CODIGO_CCUSTO,CAIXA,EMPRESA_APL,"
                                "CODIGO_APL,ID_MOV_CCUSTO,ID_TRANSFERENCIA,ID_INTEGRACAO_CTB,CONTA_CTB,DATA_DIGITACAO";
const char* const kChave = "EMPRESA = :EMPRESA AND DATA = :DATA AND CODIGO = :CODIGO AND CAIXA  = :CAIXA ";

// These eight columns are written as NULL instead of the official values; nullopt leaves every
// other column of kLancamento to ValoresDasColunas.
std::optional<std::string> nulo(const std::string& coluna) {
    for (const char* c : {"EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL", "ID_MOV_CCUSTO",
                          "ID_TRANSFERENCIA", "ID_INTEGRACAO_CTB", "CONTA_CTB"})
        if (coluna == c) return "NULL";
    return std::nullopt;
}

// DATE() compares only the day of DATA, so entries with a time on the last day still fall in the
// period; the order by day, box and code follows the key.
const std::vector<std::string> kSelecao{
    "SELECT  * FROM dba.TBCXALANCTO ",
    "where EMPRESA = :EMPRESA AND (DATE(TBCXALANCTO.DATA)  >= :DtIni AND DATE(TBCXALANCTO.DATA) <= :DtFim) ",
    "ORDER BY DATA, CAIXA, CODIGO"};

}  // namespace

ResultadoCopia VerificaMovcAIXA(ContextoCopia& ctx, const std::string& pEmpresa) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    Copiador base(ctx, {.passo = "Mov. Caixa",
                        .registro = "TBCXALANCTO",
                        .canal = {.memo = true, .prefixoMemo = kPrefixoMovCaixa},
                        .paraNaFalha = true,
                        .progresso = {.barra = &ctx.ProgressBarUni, .zeraBarra = false},
                        // One statement, whole or not at all by itself: it keeps the commit group.
                        .escrita = Escrita::Simples,
                        .traco = kTracoMovCaixa});
    db::Query lancamentos("QueryMovCaixa"), sonda("QueryMovCaixaSonda");
    lancamentos.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    sonda.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    const Preenchimento regras{&destino, RegraObservacao::NaoSeAplica};
    auto chave = [&] {
        return Chave{{"EMPRESA", db::Value(destino)},
                     {"DATA", lancamentos.FieldByName("DATA").value()},
                     {"CODIGO", lancamentos.FieldByName("CODIGO").value()},
                     {"CAIXA", lancamentos.FieldByName("CAIXA").value()}};
    };
    // The write-off copy's own entry of the payment this official entry books, if any.
    auto propria = [&]() -> std::optional<Chave> {
        const auto f = [&](const char* nome) -> const db::Field& { return lancamentos.FieldByName(nome); };
        // Only receivable payments can have an own entry; any other origin skips the probe.
        if (f("ORIGEM").AsString() != "REC") return std::nullopt;
        sonda.Reset();
        sonda.SQL().setLines(LancamentosPropriosDoPagamento());
        for (const auto& [nome, valor] : ParametrosDoPagamento({.empresa = destino,
                                                                .caixa = f("CAIXA").AsString(),
                                                                .documento = f("DOCUMENTO").AsString(),
                                                                .complemento2 = f("COMPLEMENTO2").AsString(),
                                                                .dinheiro = f("VALOR_DH").value(),
                                                                .cheque = f("VALOR_CH").value(),
                                                                .dia = f("DATA").value()}))
            sonda.ParamByName(nome).setValue(valor);
        sonda.Open();
        std::optional<Chave> k;
        // The first row is the earliest own entry; its box is the official one, since both are
        // booked in the same box.
        if (!sonda.Eof())
            k = Chave{{"EMPRESA", db::Value(destino)},
                      {"DATA", sonda.FieldByName("DATA").value()},
                      {"CODIGO", sonda.FieldByName("CODIGO").value()},
                      {"CAIXA", f("CAIXA").value()}};
        sonda.Close();
        return k;
    };
    bool primeira = true;
    return base.copia(
        SelecaoDoPeriodo(ctx, lancamentos, kSelecao, pEmpresa, "DtIni", "DtFim"),
        [&] {
            // primeira limits the probe to the first entry of the run.
            if (primeira) ctx.probe(true);
            primeira = false;
            const Chave k = chave();
            const std::optional<Chave> substituida = propria();
            // BEGIN opens a block that is kept only when deletes or moves are queued; with none,
            // the guarded insert is written alone.
            std::vector<std::string> linhas{"BEGIN"};
            if (substituida) {
                // The official entry replaces it, in this text: the payment is booked once.
                for (const char* tabela : {"TBCXALANCTO_LIG_REC", "TBCXALANCTO"})
                    linhas.push_back(std::string("DELETE FROM dba.") + tabela + " WHERE " + CondicaoDaChave(*substituida));
            }
            // When the official key is the very own entry deleted above, nothing needs moving:
            // that delete frees the key.
            if (base.existe(sonda, "TBCXALANCTO", k) && !(substituida && CondicaoDaChave(*substituida) ==
                                                                             CondicaoDaChave(k))) {
                // An entry under the key with no link row is the official one copied earlier: the
                // row is skipped and nothing queued here is written.
                if (!base.existeComTexto(LancamentoProprio(), k)) return Desfecho::Ignorado;
                // The write-off copy's own entry of another payment holds the official key: it moves
                // to the next code of its day and box, its link rows with it.
                const std::string novo =
                    Literal(db::Value(NovoCodigoCxaLancto(sonda, destino, lancamentos.FieldByName("CAIXA").AsString(),
                                                          lancamentos.FieldByName("DATA").AsDateTime())));
                for (const char* tabela : {"TBCXALANCTO_LIG_REC", "TBCXALANCTO"})
                    linhas.push_back(std::string("UPDATE dba.") + tabela + " SET CODIGO = " + novo + " WHERE " +
                                     CondicaoDaChave(k));
            }
            // Guarded as well: the entry is booked once whatever ran between the lookup and the insert.
            db::SqlText t;
            t.setLines({std::string("IF NOT EXISTS (SELECT NULL FROM dba.TBCXALANCTO WHERE ") + kChave + ") BEGIN",
                        "INSERT INTO dba.TBCXALANCTO", std::string("(") + kLancamento + ")", "VALUES",
                        "(" + ValoresDasColunas(kLancamento, nulo) + ")", "END"});
            PreenchePorNome(t, lancamentos, regras);
            Parametros(t);
            Lote l = base.lote();
            // For example, an own entry replaced while the key is free gives BEGIN, two DELETEs,
            // the guarded insert and END in one text.
            if (linhas.size() == 1) {
                l << t;
            } else {
                for (const std::string& linha : t.Lines()) linhas.push_back(linha);
                linhas.push_back("END");
                l << linhas;
            }
            base.grava(l);
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBCXALANCTO", chave()); });
}

}  // namespace talvex::transfer
