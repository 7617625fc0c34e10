#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/transfer/MovimentoCaixa.h"
#include "forms/transfer/PeriodoMovimento.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

const char* const kLancamento = "EMPRESA,DATA,CODIGO,VALOR_DH,VALOR_CH,HISTORICO,COMPLEMENTO1,COMPLEMENTO2,ORIGEM,"
                                "DOCUMENTO,USUARIO,AMORTIZACAO,EMPRESA_CCUSTO,CODIGO_CCUSTO,CAIXA,EMPRESA_APL,"
                                "CODIGO_APL,ID_MOV_CCUSTO,ID_TRANSFERENCIA,ID_INTEGRACAO_CTB,CONTA_CTB,DATA_DIGITACAO";
const char* const kChave = "EMPRESA = :EMPRESA AND DATA = :DATA AND CODIGO = :CODIGO AND CAIXA  = :CAIXA ";

std::optional<std::string> nulo(const std::string& coluna) {
    for (const char* c : {"EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL", "ID_MOV_CCUSTO",
                          "ID_TRANSFERENCIA", "ID_INTEGRACAO_CTB", "CONTA_CTB"})
        if (coluna == c) return "NULL";
    return std::nullopt;
}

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
    bool primeira = true;
    return base.copia(
        SelecaoDoPeriodo(ctx, lancamentos, kSelecao, pEmpresa, "DtIni", "DtFim"),
        [&] {
            if (primeira) ctx.probe(true);
            primeira = false;
            if (base.existe(sonda, "TBCXALANCTO", chave())) return Desfecho::Ignorado;
            // Guarded as well: the entry is booked once whatever ran between the lookup and the insert.
            db::SqlText t;
            t.setLines({std::string("IF NOT EXISTS (SELECT NULL FROM dba.TBCXALANCTO WHERE ") + kChave + ") BEGIN",
                        "INSERT INTO dba.TBCXALANCTO", std::string("(") + kLancamento + ")", "VALUES",
                        "(" + ValoresDasColunas(kLancamento, nulo) + ")", "END"});
            PreenchePorNome(t, lancamentos, regras);
            Parametros(t);
            Lote l = base.lote();
            l << t;
            base.grava(l);
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBCXALANCTO", chave()); });
}

}  // namespace talvex::transfer
