/*
 * Copies the source company's receivable origins issued in the movement period and not tied to a
 * sales order into the destination company, each with its instalments and their write-offs.
 * GravaReceber runs one Copiador step over the selection. Before the first row, prepara loads the
 * destination's keys for the period and the block reader's list of origins. Each row is skipped
 * when the destination already has its key; otherwise its origin, documents and write-offs are
 * joined into one batch by insercao and junta, and saved. DaOrigemEmBloco reads a block's
 * documents and write-offs at once and answers each origin's poeDaOrigem read ahead, so both must
 * build the same statement.
 */
#include <optional>
#include <string>
#include <vector>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/LeituraEmBloco.h"
#include "forms/copiador/Lote.h"
#include "forms/copiador/PeriodoMovimento.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/financeiro/ChequesReceber.h"
#include "forms/vendas/VendasPeriodoPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// Every column of an origin row, in the order insercao writes them; kOrigemFixa replaces some of
// them by NULL.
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
// The origin key shared by poeDaOrigem's reads of documents and write-offs: the company plus the
// three columns of kChaveDaOrigem.
const char* const kChave = "WHERE EMPRESA = :EMPRESA AND SERIE = :SERIE AND CLIENTE = :CLIENTE AND NR_DOCUMENTO = "
                           ":NR_DOCUMENTO ";

// The columns a statement writes as fixed text instead of the source's value.
TrocaDeValor fixas(std::vector<std::pair<std::string, std::string>> valores) {
    // The pairs are captured by move and searched linearly, so the first equal name wins and a
    // column not listed yields nullopt; e.g. fixas({{"BANCO","NULL"}}) gives "NULL" for "BANCO"
    // and no value for "VALOR".
    return [valores = std::move(valores)](const std::string& coluna) -> std::optional<std::string> {
        for (const auto& [c, v] : valores)
            if (c == coluna) return v;
        return std::nullopt;
    };
}

// Eleven link columns, from CONTRATO to ID_INTEGRACAO_CTB, are written as NULL rather than the
// source's values.
const TrocaDeValor kOrigemFixa = fixas({{"CONTRATO", "NULL"}, {"EMPRESA_CCUSTO", "NULL"}, {"CODIGO_CCUSTO", "NULL"},
                                        {"INDICE", "NULL"}, {"CONTA_CTB", "NULL"}, {"EMPRESA_APL", "NULL"},
                                        {"CODIGO_APL", "NULL"}, {"ID_MOV_CCUSTO", "NULL"}, {"PEDIDO_VENDA", "NULL"},
                                        {"ID_RENEGOCIACAO", "NULL"}, {"ID_INTEGRACAO_CTB", "NULL"}});
// The business day is the due date; what the bank, the bill and the commission were is not carried.
const TrocaDeValor kDocumentoFixo = fixas({{"DATA_VEN_UTIL", ":DATA_VENCIMENTO"}, {"BANCO", "NULL"}, {"BOLETA", "NULL"},
                                           {"DATA_FATURA", "NULL"}, {"COMISSAO", "0"}, {"VALOR_EM_INDICE", "0"}});
// EMPRESA_BAIXA stays a parameter so junta can bind it to the source company after the row's
// values are filled; the other listed columns are written NULL.
const TrocaDeValor kBaixaFixa = fixas({{"CCUSTO_OUTROS", "NULL"}, {"REGISTRADORA", "NULL"}, {"OPERACAO", "NULL"},
                                       {"MOTIVO_DESCONTO", "NULL"}, {"ID_INTEGRACAO_CTB", "NULL"}, {"OBSERVACAO", "NULL"},
                                       {"ID_RETORNO", "NULL"}, {"PAG_AUTORIZACAO", "NULL"},
                                       {"EMPRESA_BAIXA", ":EMPRESA_BAIXA"}});

// Builds an INSERT of the listed columns into DBA.<tabela>, taking each value's text from
// ValoresDasColunas, which consults the swap per column; the parameters are bound later by junta.
db::SqlText insercao(const std::string& tabela, const char* colunas, const TrocaDeValor& troca) {
    db::SqlText t;
    t.setLines({"INSERT INTO DBA." + tabela, std::string("(") + colunas + ")", "VALUES",
                "(" + ValoresDasColunas(colunas, troca) + ")"});
    return t;
}

// The per-row selection: origins of the source company with no sales order issued between :DtIni
// and :DtFim, in key order; DaOrigemEmBloco::carrega repeats these conditions as literals and must
// keep the same order.
const std::vector<std::string> kSelecao{
    "SELECT * FROM DBA.TBRECORIGEM ", "WHERE EMPRESA = :EMPRESA AND PEDIDO_VENDA IS NULL ",
    " AND (DATE(TBRECORIGEM.data_emissao)  >= :DtIni AND DATE(TBRECORIGEM.data_emissao) <= :DtFim) ",
    "ORDER BY CLIENTE, SERIE, NR_DOCUMENTO"};

// The key order shared by poeDaOrigem's binding and chaveDaOrigem's reading: index i of a key
// vector is column i of this array.
const char* const kChaveDaOrigem[] = {"CLIENTE", "SERIE", "NR_DOCUMENTO"};

// The rows of `tabela` of the origin of key `chave` (CLIENTE, SERIE, NR_DOCUMENTO; source company),
// in instalment order, on `q` (not opened).
void poeDaOrigem(db::Query& q, const std::string& tabela, const std::string& empresa, const std::vector<db::Value>& chave) {
    // Reset clears the previous statement, since the same query serves every origin and both child
    // tables.
    q.Reset();
    q.SQL().setLines({"SELECT * FROM DBA." + tabela, kChave, "order by parcela "});
    q.ParamByName("EMPRESA").setAsString(empresa);
    // Binds as many key columns as the vector holds, so a key must have at most three values, in
    // kChaveDaOrigem order.
    for (std::size_t i = 0; i < chave.size(); ++i) q.ParamByName(kChaveDaOrigem[i]).setValue(chave[i]);
    Parametros(q.SQL());
}

// Reads the current origin row's key in kChaveDaOrigem order, the form that poeDaOrigem and
// DaOrigemEmBloco::antes take.
std::vector<db::Value> chaveDaOrigem(db::Query& origem) {
    std::vector<db::Value> k;
    for (const char* c : kChaveDaOrigem) k.push_back(origem.FieldByName(c).value());
    return k;
}

// The documents and write-offs of the period's origins, read for a block of them at a time: each
// origin's own two reads are answered ahead.
class DaOrigemEmBloco {
public:
    DaOrigemEmBloco(db::Query& q, std::string empresa) : q_(q), empresa_(std::move(empresa)), guarda_(q) {}
    // The origins of the period (`condicoes`, the selection's), in the selection's order.
    void carrega(const std::string& condicoes) {
        // Kept so that antes adds the same conditions to its joined block reads.
        condicoes_ = condicoes;
        PoeLiteral(q_, {"SELECT CLIENTE, SERIE, NR_DOCUMENTO FROM DBA.TBRECORIGEM " + condicoes +
                        " ORDER BY CLIENTE, SERIE, NR_DOCUMENTO"});
        // Each selected origin's key is appended to origens_, which antes later looks up by part.
        for (q_.Open(); !q_.Eof(); q_.Next())
            origens_.acrescenta({q_.Fields(0).value(), q_.Fields(1).value(), q_.Fields(2).value()});
        q_.Close();
    }
    // Before the origin of `chave` reads its rows: the block it begins read, when it was not.
    void antes(const std::vector<db::Value>& chave) {
        // parte gives the index range [de, ate) of the block this key begins; with no value there
        // is nothing to read ahead here.
        const auto parte = origens_.parte(chave);
        if (!parte) return;
        const auto [de, ate] = *parte;
        std::vector<db::Value> nrs;
        for (std::size_t i = de; i < ate; ++i)
            if (ChaveDosValores(origens_[i])) nrs.push_back(origens_[i][2]);
        if (nrs.empty()) return;
        for (const char* tabela : {"TBRECDOCUMENTO", "TBRECBAIXA"}) {
            std::optional<LinhasEmBloco> l =
                LeEmBloco(q_,
                          {std::string("SELECT X.* FROM DBA.") + tabela + " X JOIN DBA.TBRECORIGEM ON TBRECORIGEM.EMPRESA = "
                           "X.EMPRESA AND TBRECORIGEM.CLIENTE = X.CLIENTE AND TBRECORIGEM.SERIE = X.SERIE AND "
                           "TBRECORIGEM.NR_DOCUMENTO = X.NR_DOCUMENTO " + condicoes_ + " AND TBRECORIGEM.NR_DOCUMENTO IN (" +
                               ListaLiteral(nrs) + ") ORDER BY X.CLIENTE, X.SERIE, X.NR_DOCUMENTO, X.PARCELA"},
                          {"CLIENTE", "SERIE", "NR_DOCUMENTO"});
            // A failed block read returns without answering the remaining origins ahead.
            if (!l) return;
            for (std::size_t i = de; i < ate; ++i)
                if (const auto k = ChaveDosValores(origens_[i])) {
                    // Prepares the same statement and parameters that the origin's own read will
                    // build, so the rows taken for its key answer exactly that read.
                    poeDaOrigem(q_, tabela, empresa_, origens_[i]);
                    q_.answerAhead(l->colunas, l->tira(*k));
                }
        }
    }

private:
    db::Query& q_;
    std::string empresa_, condicoes_;
    LidasEmBlocoDaCopia guarda_;
    PartesDaSelecao origens_{500};
};

}  // namespace

// Copies each selected origin whose key the destination lacks as one batch of origin, documents
// and write-offs.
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
    // Both read the source database: origens walks the selection, and filhas reads each origin's
    // documents and then its write-offs.
    db::Query origens("QueryReceber"), filhas("QueryPesquisaDoc");
    origens.DatabaseName = filhas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    // The fill rules for every statement of a batch, given the destination company.
    const Preenchimento regras{&destino, RegraObservacao::NaoSeAplica};
    // The destination's key of the current origin row, used for the existence probe and to name a
    // failing row.
    auto chave = [&] {
        Chave k{{"EMPRESA", db::Value(destino)}};
        for (const char* c : {"CLIENTE", "SERIE", "NR_DOCUMENTO"}) k.emplace_back(c, origens.FieldByName(c).value());
        return k;
    };
    auto junta = [&](Lote& l, db::SqlText t, db::Query& linha) {
        PreenchePorNome(t, linha, regras);
        // Only the write-off insertion has :EMPRESA_BAIXA; it gets the source company, overriding
        // whatever the fill put there.
        if (db::Param* p = t.FindParam("EMPRESA_BAIXA")) p->setAsString(empresa);
        Parametros(t);
        l << t;
    };
    // The destination's origins issued in the period, read before the first row: one found there is
    // present without a probe of its own; one not found is probed as before.
    ConjuntoDoDestino doPeriodo;
    db::Query lidas("QueryReceberEmBloco");
    lidas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    DaOrigemEmBloco emBloco(lidas, empresa);
    Selecao selecao = SelecaoDoPeriodo(ctx, origens, kSelecao, empresa, "DtIni", "DtFim");
    selecao.prepara = [&] {
        const auto [inicio, fim] = vendas::Periodo(a);
        // The selection's own conditions, for the block reads of its origins' rows.
        emBloco.carrega("WHERE TBRECORIGEM.EMPRESA = " + LiteralTexto(empresa) + " AND TBRECORIGEM.PEDIDO_VENDA IS NULL "
                        "AND (DATE(TBRECORIGEM.data_emissao) >= " + Literal(inicio) +
                        " AND DATE(TBRECORIGEM.data_emissao) <= " + Literal(fim) + ")");
        ctx.probe(true);
        // Keys of destination origins issued in the period with no sales-order condition, so an
        // origin there under the same key counts as present even when it is tied to an order.
        doPeriodo.carrega(ctx.QueryContingencia,
                          {"SELECT CLIENTE, SERIE, NR_DOCUMENTO FROM DBA.TBRECORIGEM",
                           "WHERE EMPRESA = " + LiteralTexto(destino) + " AND DATE(DATA_EMISSAO) >= " + Literal(inicio) +
                               " AND DATE(DATA_EMISSAO) <= " + Literal(fim)},
                          3);
        ctx.probe(false);
        // Returning true lets the copy go on to the rows.
        return true;
    };
    return base.copia(
        selecao,
        [&] {
            ctx.probe(true);
            // A key in the pre-read set is skipped without a probe; otherwise base.existe asks the
            // destination directly.
            if (doPeriodo.procura({origens.FieldByName("CLIENTE").value(), origens.FieldByName("SERIE").value(),
                                   origens.FieldByName("NR_DOCUMENTO").value()}))
                return Desfecho::Ignorado;
            if (base.existe("TBRECORIGEM", chave())) return Desfecho::Ignorado;
            Lote l = base.lote();
            // The origin goes into the batch first, then its documents, then its write-offs.
            junta(l, insercao("TBRECORIGEM", kOrigem, kOrigemFixa), origens);
            ctx.probe(false);
            const std::vector<db::Value> k = chaveDaOrigem(origens);
            // Called before the document read, so a block that begins at this origin is answered
            // ahead of filhas.Open.
            emBloco.antes(k);
            poeDaOrigem(filhas, "TBRECDOCUMENTO", empresa, k);
            filhas.Open();
            const bool documentos = !filhas.Eof();
            for (; !filhas.Eof(); filhas.Next()) junta(l, insercao("TBRECDOCUMENTO", kDocumento, kDocumentoFixo), filhas);
            filhas.Close();
            // Write-offs are read only when the origin has at least one document; an origin
            // without documents is copied as its origin row alone.
            if (documentos) {
                poeDaOrigem(filhas, "TBRECBAIXA", empresa, k);
                filhas.Open();
                for (; !filhas.Eof(); filhas.Next()) junta(l, insercao("tbrecbaixa ", kBaixa, kBaixaFixa), filhas);
                filhas.Close();
            }
            ctx.probe(true);
            // One save per origin; with paraNaFalha and the transaction, a failed save ends the
            // step and leaves none of the earlier origins.
            base.grava(l, "");
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBRECORIGEM", chave()); });
}

}  // namespace talvex::transfer
