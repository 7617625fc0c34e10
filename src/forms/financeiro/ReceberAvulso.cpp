#include <optional>
#include <string>
#include <vector>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/PeriodoMovimento.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/financeiro/ChequesReceber.h"
#include "forms/vendas/VendasPeriodoPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

const char* const kOrigem = "EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,TIPO_DOCUMENTO,DATA_EMISSAO,VALOR_DOCUMENTO,QTDE_PARCELAS,"
                            "USUARIO,CONTRATO,EMPRESA_CCUSTO,CODIGO_CCUSTO,COMPLEMENTO,INDICE,CONTA_CTB,ORIGEM,"
                            "EMPRESA_APL,CODIGO_APL,ID_MOV_CCUSTO,PEDIDO_VENDA,ID_RENEGOCIACAO,ID_INTEGRACAO_CTB,"
                            "DATA_DIGITACAO";
const char* const kDocumento = "EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_VENCIMENTO,DATA_VEN_UTIL,VALOR,ORIGEM,"
                               "LOCAL_COBRANCA,DATA_BAIXA,BANCO,BOLETA,USUARIO,DATA_FATURA,DATA_VENCTO_BASE,COMISSAO,"
                               "VALOR_EM_INDICE,VALOR_AMORTIZADO";
const char* const kBaixa = "EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,DATA_BAIXA,VALOR_BAIXA,JUROS,MULTA,"
                           "DESCONTO,USUARIO,JUROS_ORIGINAL,MULTA_ORIGINAL,DESCONTO_ORIGINAL,AUTORIZADO,OUTROS,"
                           "OUTROS_ORIGINAL,DINHEIRO,DEPOSITO,CREDITO_C_C,CHEQUE_AVISTA,PRE_DATADO,CARTAO_CREDITO,ORIGEM,"
                           "DOCUMENTO,CCUSTO_OUTROS,REGISTRADORA,OPERACAO,TROCO,MOTIVO_DESCONTO,TIPO_BAIXA,"
                           "LOCAL_COBRANCA,EMPRESA_BAIXA,ID_INTEGRACAO_CTB,OBSERVACAO,ID_RETORNO,PAG_AUTORIZACAO,PERMUTA";
const char* const kChave = "WHERE EMPRESA = :EMPRESA AND SERIE = :SERIE AND CLIENTE = :CLIENTE AND NR_DOCUMENTO = "
                           ":NR_DOCUMENTO ";

// The columns a statement writes as fixed text instead of the source's value.
TrocaDeValor fixas(std::vector<std::pair<std::string, std::string>> valores) {
    return [valores = std::move(valores)](const std::string& coluna) -> std::optional<std::string> {
        for (const auto& [c, v] : valores)
            if (c == coluna) return v;
        return std::nullopt;
    };
}

const TrocaDeValor kOrigemFixa = fixas({{"CONTRATO", "NULL"}, {"EMPRESA_CCUSTO", "NULL"}, {"CODIGO_CCUSTO", "NULL"},
                                        {"INDICE", "NULL"}, {"CONTA_CTB", "NULL"}, {"EMPRESA_APL", "NULL"},
                                        {"CODIGO_APL", "NULL"}, {"ID_MOV_CCUSTO", "NULL"}, {"PEDIDO_VENDA", "NULL"},
                                        {"ID_RENEGOCIACAO", "NULL"}, {"ID_INTEGRACAO_CTB", "NULL"}});
// The business day is the due date; what the bank, the bill and the commission were is not carried.
const TrocaDeValor kDocumentoFixo = fixas({{"DATA_VEN_UTIL", ":DATA_VENCIMENTO"}, {"BANCO", "NULL"}, {"BOLETA", "NULL"},
                                           {"DATA_FATURA", "NULL"}, {"COMISSAO", "0"}, {"VALOR_EM_INDICE", "0"}});
const TrocaDeValor kBaixaFixa = fixas({{"CCUSTO_OUTROS", "NULL"}, {"REGISTRADORA", "NULL"}, {"OPERACAO", "NULL"},
                                       {"MOTIVO_DESCONTO", "NULL"}, {"ID_INTEGRACAO_CTB", "NULL"}, {"OBSERVACAO", "NULL"},
                                       {"ID_RETORNO", "NULL"}, {"PAG_AUTORIZACAO", "NULL"},
                                       {"EMPRESA_BAIXA", ":EMPRESA_BAIXA"}});

db::SqlText insercao(const std::string& tabela, const char* colunas, const TrocaDeValor& troca) {
    db::SqlText t;
    t.setLines({"INSERT INTO DBA." + tabela, std::string("(") + colunas + ")", "VALUES",
                "(" + ValoresDasColunas(colunas, troca) + ")"});
    return t;
}

const std::vector<std::string> kSelecao{
    "SELECT * FROM DBA.TBRECORIGEM ", "WHERE EMPRESA = :EMPRESA AND PEDIDO_VENDA IS NULL ",
    " AND (DATE(TBRECORIGEM.data_emissao)  >= :DtIni AND DATE(TBRECORIGEM.data_emissao) <= :DtFim) ",
    "ORDER BY CLIENTE, SERIE, NR_DOCUMENTO"};

// The rows of `tabela` of the origin's key (source company), in instalment order, opened on `q`.
void abreDaOrigem(db::Query& q, const std::string& tabela, const std::string& empresa, db::Query& origem) {
    q.Reset();
    q.SQL().setLines({"SELECT * FROM DBA." + tabela, kChave, "order by parcela "});
    q.ParamByName("EMPRESA").setAsString(empresa);
    for (const char* c : {"SERIE", "CLIENTE", "NR_DOCUMENTO"}) q.ParamByName(c).setValue(origem.FieldByName(c).value());
    Parametros(q.SQL());
    q.Open();
}

}  // namespace

ResultadoCopia GravaReceber(ContextoCopia& ctx) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& empresa = a.SisCodEmpresa;
    const std::string& destino = a.SisCodEmpresaDestino;
    // One transaction: a failure leaves none of the run's origins behind; the triggers are on again
    // after it ends, however it ended.
    Copiador base(ctx, {.passo = "Mov. Rec",
                        .registro = "TBRECORIGEM",
                        .canal = {.memo = true, .prefixoMemo = kPrefixoReceber},
                        .paraNaFalha = true,
                        .progresso = {.rotulo = &ctx.LabelInfo,
                                      .barra = &ctx.ProgressBarUni,
                                      .legenda = "Replicando doc...",
                                      .depoisDaLinha = true,
                                      .zeraBarra = false},
                        .gatilho = Gatilho::EmVolta,
                        .transacao = true});
    db::Query origens("QueryReceber"), filhas("QueryPesquisaDoc");
    origens.DatabaseName = filhas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    const Preenchimento regras{&destino, RegraObservacao::NaoSeAplica};
    auto chave = [&] {
        Chave k{{"EMPRESA", db::Value(destino)}};
        for (const char* c : {"CLIENTE", "SERIE", "NR_DOCUMENTO"}) k.emplace_back(c, origens.FieldByName(c).value());
        return k;
    };
    auto junta = [&](Lote& l, db::SqlText t, db::Query& linha) {
        PreenchePorNome(t, linha, regras);
        if (db::Param* p = t.FindParam("EMPRESA_BAIXA")) p->setAsString(empresa);
        Parametros(t);
        l << t;
    };
    // The destination's origins issued in the period, read before the first row: one found there is
    // present without a probe of its own; one not found is probed as before.
    ConjuntoDoDestino doPeriodo;
    Selecao selecao = SelecaoDoPeriodo(ctx, origens, kSelecao, empresa, "DtIni", "DtFim");
    selecao.prepara = [&] {
        const auto [inicio, fim] = vendas::Periodo(a);
        ctx.probe(true);
        doPeriodo.carrega(ctx.QueryContingencia,
                          {"SELECT CLIENTE, SERIE, NR_DOCUMENTO FROM DBA.TBRECORIGEM",
                           "WHERE EMPRESA = " + LiteralTexto(destino) + " AND DATE(DATA_EMISSAO) >= " + Literal(inicio) +
                               " AND DATE(DATA_EMISSAO) <= " + Literal(fim)},
                          3);
        ctx.probe(false);
        return true;
    };
    return base.copia(
        selecao,
        [&] {
            ctx.probe(true);
            if (doPeriodo.procura({origens.FieldByName("CLIENTE").value(), origens.FieldByName("SERIE").value(),
                                   origens.FieldByName("NR_DOCUMENTO").value()}))
                return Desfecho::Ignorado;
            if (base.existe("TBRECORIGEM", chave())) return Desfecho::Ignorado;
            Lote l = base.lote();
            junta(l, insercao("TBRECORIGEM", kOrigem, kOrigemFixa), origens);
            ctx.probe(false);
            abreDaOrigem(filhas, "TBRECDOCUMENTO", empresa, origens);
            const bool documentos = !filhas.Eof();
            for (; !filhas.Eof(); filhas.Next()) junta(l, insercao("TBRECDOCUMENTO", kDocumento, kDocumentoFixo), filhas);
            filhas.Close();
            if (documentos) {
                abreDaOrigem(filhas, "TBRECBAIXA", empresa, origens);
                for (; !filhas.Eof(); filhas.Next()) junta(l, insercao("tbrecbaixa ", kBaixa, kBaixaFixa), filhas);
                filhas.Close();
            }
            ctx.probe(true);
            base.grava(l, "");
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBRECORIGEM", chave()); });
}

}  // namespace talvex::transfer
