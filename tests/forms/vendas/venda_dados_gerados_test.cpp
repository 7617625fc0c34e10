// The generator's orders, one of each kind, copied as the sending dialog (a new number), the fiscal
// books and the period copies (their own number) ask: every row that hangs on the order arrives,
// every column as the source holds it but for the copy's documented rules, under the number the
// order is written under; the registers it names are made present; a repeat writes nothing.
#include <map>
#include <string>
#include <vector>

#include "VendaFixture.h"

namespace talvex::transfer::testing {
namespace {

// An order kind the generator must have produced; its name labels the trace and names the missing
// kind when no order matches.
struct Tipo {
    const char* nome;
    const char* condicao;  // on the order P and its payment condition C
};
// Each condition must pick at least one generated order, so a kind the generator stops producing
// fails the test instead of passing unnoticed. Several kinds exclude cancelled orders ('C'), so
// their copies are compared as live sales.
const Tipo kTipos[] = {
    {"cupom fiscal com redução Z", "P.SERIE_ECF IS NOT NULL AND P.ID_ECFREDUCAO > 0 AND P.STATUS <> 'C'"},
    {"nota fiscal", "P.MODELO_NF = '01' AND P.STATUS <> 'C'"},
    {"NF-e", "P.MODELO_NF = '55' AND P.STATUS <> 'C'"},
    {"NFC-e de dois registros",
     "P.MODELO_NF = '65' AND (SELECT COUNT(*) FROM DBA.TBVENNFCE N WHERE N.EMPRESA = P.EMPRESA AND N.PEDIDO = "
     "P.PEDIDO) = 2"},
    {"proposta", "P.PROPOSTA = 'S'"},
    {"venda à vista", "C.CREDIARIO = 'N' AND C.CH_PREDATADO = 'N' AND (C.CLIENTE_FAT IS NULL OR C.CLIENTE_FAT = '') "
                      "AND P.PROPOSTA = 'N' AND P.STATUS <> 'C'"},
    {"crediário com baixas",
     "C.CREDIARIO = 'S' AND EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O JOIN DBA.TBRECBAIXA B ON B.EMPRESA = O.EMPRESA "
     "AND B.CLIENTE = O.CLIENTE AND B.SERIE = O.SERIE AND B.NR_DOCUMENTO = O.NR_DOCUMENTO WHERE O.EMPRESA = "
     "P.EMPRESA AND O.PEDIDO_VENDA = P.PEDIDO)"},
    {"cliente faturado", "C.CLIENTE_FAT = 'S' AND EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = "
                         "P.EMPRESA AND O.PEDIDO_VENDA = P.PEDIDO)"},
    {"dois cheques pré-datados", "(SELECT COUNT(*) FROM DBA.TBRECPREDATADO H WHERE H.EMPRESA = P.EMPRESA AND "
                                 "H.PEDIDO_VENDA = P.PEDIDO) = 2"},
    {"consumidor", "(P.CLIENTE IS NULL OR P.CLIENTE = '') AND EXISTS (SELECT NULL FROM DBA.TBVENCONSUMIDOR K WHERE "
                   "K.EMPRESA = P.EMPRESA AND K.PEDIDO = P.PEDIDO)"},
    {"pedidos relacionados", "P.ID_PEDIDO_RELACIONADO <> 0"},
};

// The tables whose rows name the order's number: TBRECORIGEM and TBRECPREDATADO in PEDIDO_VENDA,
// the rest in PEDIDO. Clearing, counting and the check that nothing stays under the source number
// all walk this list.
const char* const kTabelasDoPedido[] = {"TBVENPEDIDO",   "TBVENITENSPEDIDO",       "TBVENCONSUMIDOR",
                                        "TBVENNFECORVANE", "TBVENNFCE",            "TBVENPEDIDO_PARCELAS",
                                        "TBVENPEDIDO_DOC_FISCAL", "TBRECORIGEM",  "TBRECPREDATADO"};

// The generated data is made once per test, after the base set-up, so every kind below draws from
// the same generated set.
class VendasGeradas : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        gera();
    }

    // Filter on the alias X used by every query here; de("0000012", "PEDIDO_VENDA") gives
    // "X.EMPRESA = '001' AND X.PEDIDO_VENDA = '0000012'".
    std::string de(const std::string& pedido, const char* coluna = "PEDIDO") {
        return std::string("X.EMPRESA = '001' AND X.") + coluna + " = '" + pedido + "'";
    }
    // The instalments and write-offs of the order's receivables.
    std::string doReceber(db::Database&, const std::string& pedido) {
        // Documents and write-offs are reached through the order's origin rows, matched on client,
        // series and document number, so each side finds its own receivables under its own order
        // number.
        return "X.EMPRESA = '001' AND EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = X.EMPRESA AND "
               "O.CLIENTE = X.CLIENTE AND O.SERIE = X.SERIE AND O.NR_DOCUMENTO = X.NR_DOCUMENTO AND O.PEDIDO_VENDA = '" +
               pedido + "')";
    }

    // Every table of the official order `origem` against the contingency's order `destino`.
    void comparaPedido(const std::string& origem, const std::string& destino, bool novoNumero) {
        // The destination number as an SQL literal, expected in the order column of every compared
        // table.
        const std::string numero = "'" + destino + "'";
        // For each listed column, the expression over the official row X that the copy is expected
        // to hold; unlisted columns must match the source. Under its own number the header arrives
        // registered ('S'); under a new one it keeps the source's flag.
        std::map<std::string, std::string> cabecalho{
            {"PEDIDO", numero},
            {"ID_INTEGRACAO_CTB", "NULL"},
            {"REGISTRADO", novoNumero ? "X.REGISTRADO" : "'S'"},
            {"OBSERVACAO", ajustes.CopiarObservacaoPedido ? "TRIM(X.OBSERVACAO)" : "NULL"}};
        // Columns the copy leaves empty whatever the settings.
        for (const char* c : {"NRPROTOLOCOCANCELAMENTONFCE",
                              "CODIGO_APL_PECA", "CODIGO_APL_SERVICO", "CODIGO_CCUSTO_PECA", "CODIGO_CCUSTO_SERVICO",
                              "COMISSAO_ADICIONAL", "EMPRESA_CCUSTO", "ID_MOV_CCUSTO", "MOTIVO_PERDA", "PEDIDO_ORIGEM",
                              "SEQUENCIA_SG_COMPL", "SG_INTERNA"})
            cabecalho[c] = "NULL";
        // Without the ICMS rule, the transmitting user and the NF-e volume fields stay empty.
        if (!ajustes.UtilizaRegraicms)
            for (const char* c : {"USUARIO_TRANSMISSAO_CORVANE", "NFE_VOLUME", "NFE_ESPECIE", "NFE_MARCA", "NFE_NUMERO",
                                  "NFE_PESO_BRUTO", "NFE_PESO_LIQUIDO"})
                cabecalho[c] = "NULL";
        // Sent as a proposal, the header is open, unregistered, marked a proposal, without a sale
        // date and with a fixed order date, overriding what was set above.
        if (ajustes.enviandopropostas) {
            cabecalho["STATUS"] = "'A'";
            cabecalho["REGISTRADO"] = "'N'";
            cabecalho["PROPOSTA"] = "'S'";
            cabecalho["DATA_VENDA"] = "NULL";
            cabecalho["DATA_PEDIDO"] = "CAST('2024/03/20' AS DATE)";
        }
        compara("TBVENPEDIDO", "X.PEDIDO", de(origem), de(destino), cabecalho);

        // The tax situation is normalised: rate 0 gives '060' whatever the code; otherwise NULL,
        // '' or '00' gives '000'; e.g. rate 18 with '20' keeps '20', rate 18 with '00' gives
        // '000'.
        const std::string cst = "CASE WHEN X.ALIQUOTA_ICMS = 0 THEN '060' WHEN X.COD_ST_ICMS IS NULL OR X.COD_ST_ICMS IN "
                                "('', '00') THEN '000' ELSE X.COD_ST_ICMS END";
        std::map<std::string, std::string> item{
            {"PEDIDO", numero}, {"ADICIONAL_SAIDA", "NULL"}, {"VALOR_IPI", "NULL"}, {"COD_ST_ICMS", cst}};
        // With the rule on, the ECF situation follows the same normalisation, keyed on the ECF
        // rate instead.
        if (!ajustes.UtilizaRegraicms)
            for (const char* c : {"CFOP", "CST_ICMS_ECF", "ALIQ_ICMS_ECF", "BASE_CALC_ICMS_ECF", "VALOR_ICMS_ECF"})
                item[c] = "NULL";
        else
            item["CST_ICMS_ECF"] = "CASE WHEN X.ALIQ_ICMS_ECF = 0 THEN '060' WHEN X.CST_ICMS_ECF IS NULL OR "
                                   "X.CST_ICMS_ECF IN ('', '00') THEN '000' ELSE X.CST_ICMS_ECF END";
        if (!ajustes.ExisteLayoutCodigo) item["ALIQMEDTRIB"] = "NULL";
        // Ordered by product, colour, size and grouping so that source and copy rows pair up in
        // the same order.
        compara("TBVENITENSPEDIDO", "X.PRODUTO, X.COR, X.TAMANHO, X.AGRUPAMENTO", de(origem), de(destino), item);
        // The stock its items moved (an item of identifier 0 moved none).
        const auto movimentos = [](const std::string& pedido) {
            // Movements are found through each side's own item identifiers, since a copied item
            // need not keep the source's identifier; identifier 0 is left out.
            return "X.EMPRESA = '001' AND X.IDENTIFICADOR IN (SELECT I.IDENTIFICADOR FROM DBA.TBVENITENSPEDIDO I WHERE "
                   "I.EMPRESA = '001' AND I.PEDIDO = '" + pedido + "' AND I.IDENTIFICADOR <> 0)";
        };
        compara("TBUNIMOV_ALMOX", "X.IDENTIFICADOR, X.ORIGEM, X.ALMOX, X.PRODUTO, X.COR, X.TAMANHO", movimentos(origem),
                movimentos(destino));

        // The count comes back as text, hence the comparison with "1".
        const bool semCliente = one(oficial, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO X WHERE " + de(origem) +
                                                 " AND (X.CLIENTE IS NULL OR X.CLIENTE = '')") == "1";
        // Consumer data belongs only to an order without a client; for any other, the copy must
        // carry none.
        if (semCliente)
            compara("TBVENCONSUMIDOR", "X.PEDIDO", de(origem), de(destino),
                    {{"PEDIDO", numero}, {"FAX", "NULL"}, {"CELULAR", "NULL"}, {"CONTATO", "NULL"}, {"NR_ENDERECO", "NULL"}});
        else
            EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBVENCONSUMIDOR X WHERE " + de(destino)), "0");

        // A blank or missing return message arrives as 'SEM RETORNO'.
        const std::string mensagem = "CASE WHEN X.MENSAGEM IS NULL OR TRIM(X.MENSAGEM) = '' THEN 'SEM RETORNO' ELSE "
                                     "X.MENSAGEM END";
        // The NFC-e expectations start as a copy of the NF-e ones, before the XML setting changes
        // either.
        std::map<std::string, std::string> nfe{{"PEDIDO", numero}, {"MENSAGEM", mensagem}}, nfce = nfe;
        // Without the DANFE XML setting, the NF-e message is replaced and the XMLs are dropped;
        // the NFC-e keeps the message rule above and also loses its backup XML.
        if (!ajustes.CopiarInfoXMLDanfe) {
            nfe["MENSAGEM"] = "'RETORNO NFE'";
            for (const char* c : {"XML_DISTRIBUICAO", "XML_CANCELAMENTO", "XML_INUTILIZACAO"}) nfe[c] = nfce[c] = "NULL";
            nfce["XML_BACKUP"] = "NULL";
        }
        compara("TBVENNFECORVANE", "X.PEDIDO", de(origem), de(destino), nfe);
        // Ordered by last query and status because an NFC-e order may hold two rows under one
        // number.
        compara("TBVENNFCE", "X.ULTIMA_CONSULTA, X.STATUS", de(origem), de(destino), nfce);
        compara("TBVENPEDIDO_PARCELAS", "X.PARCELA", de(origem), de(destino), {{"PEDIDO", numero}});
        compara("TBVENPEDIDO_DOC_FISCAL", "X.IDSEQPEDIDODOCFISCAL", de(origem), de(destino), {{"PEDIDO", numero}});

        // A proposal carries no receivables or cheques, so the receivable comparisons are skipped.
        if (ajustes.enviandopropostas) {
            EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBRECORIGEM X WHERE " + de(destino, "PEDIDO_VENDA")), "0");
            EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBRECPREDATADO X WHERE " + de(destino, "PEDIDO_VENDA")),
                      "0");
            return;
        }
        // The copy's receivables drop their cost-centre, accounting and renegotiation links.
        compara("TBRECORIGEM", "X.NR_DOCUMENTO", de(origem, "PEDIDO_VENDA"), de(destino, "PEDIDO_VENDA"),
                {{"PEDIDO_VENDA", numero}, {"EMPRESA_CCUSTO", "NULL"}, {"CODIGO_CCUSTO", "NULL"}, {"INDICE", "NULL"},
                 {"CONTA_CTB", "NULL"}, {"EMPRESA_APL", "NULL"}, {"CODIGO_APL", "NULL"}, {"ID_RENEGOCIACAO", "NULL"},
                 {"ID_INTEGRACAO_CTB", "NULL"}, {"DATA_DIGITACAO", "NULL"}});
        compara("TBRECDOCUMENTO", "X.NR_DOCUMENTO, X.PARCELA", doReceber(oficial, origem), doReceber(contingencia, destino),
                {{"USUARIO_BLOQUEIO", "NULL"}});
        compara("TBRECBAIXA", "X.NR_DOCUMENTO, X.PARCELA, X.DATA_PAGAMENTO", doReceber(oficial, origem),
                doReceber(contingencia, destino),
                {{"CCUSTO_OUTROS", "NULL"}, {"REGISTRADORA", "NULL"}, {"OPERACAO", "NULL"}, {"ID_INTEGRACAO_CTB", "NULL"},
                 {"OBSERVACAO", "NULL"}, {"ID_RETORNO", "NULL"}, {"PAG_AUTORIZACAO", "NULL"}, {"PERMUTA", "NULL"}});
        // Cheques likewise lose their accounting, cost-centre and custody links.
        std::map<std::string, std::string> cheque{{"PEDIDO_VENDA", numero}};
        for (const char* c : {"CONTA_CTB", "TRANSACAO", "EMPRESA_CCUSTO", "CODIGO_CCUSTO", "EMPRESA_APL", "CODIGO_APL",
                              "ID_MOV_CCUSTO", "ID_CUSTODIA", "ID_INTEGRACAO_CTB"})
            cheque[c] = "NULL";
        compara("TBRECPREDATADO", "X.NR_CHEQUE", de(origem, "PEDIDO_VENDA"), de(destino, "PEDIDO_VENDA"), cheque);
    }

    // A document, a receivable or a cheque of the order.
    bool identificavel(const std::string& pedido) {
        // True when an access key, a coupon number with sale date, an invoice number with series,
        // a receivable or a cheque ties the order to something besides its number.
        return one(oficial,
                   "SELECT COUNT(*) FROM DBA.TBVENPEDIDO X WHERE " + de(pedido) +
                       " AND (X.CHAVE_ACESSO_DANFE IS NOT NULL OR X.CHAVEACESSO_NFCE IS NOT NULL OR (X.NUMERO_COO IS "
                       "NOT NULL AND X.DATA_VENDA IS NOT NULL) OR (X.NOTA_FISCAL <> '0000000' AND X.SERIE_NF IS NOT "
                       "NULL) OR EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = X.EMPRESA AND "
                       "O.PEDIDO_VENDA = X.PEDIDO) OR EXISTS (SELECT NULL FROM DBA.TBRECPREDATADO H WHERE H.EMPRESA = "
                       "X.EMPRESA AND H.PEDIDO_VENDA = X.PEDIDO))") == "1";
    }
    // The contingency database without orders, as before the first copy.
    void limpa() {
        // TBVENPEDIDO_RELACIONADOS is cleared too, though it is not counted below.
        for (const char* t : kTabelasDoPedido) run(contingencia, std::string("DELETE FROM DBA.") + t);
        for (const char* t : {"TBRECDOCUMENTO", "TBRECBAIXA", "TBVENPEDIDO_RELACIONADOS", "TBUNIMOV_ALMOX"})
            run(contingencia, std::string("DELETE FROM DBA.") + t);
    }
    // Total rows of the order tables and of receivables and stock movements; a repeat copy must
    // leave the sum unchanged.
    long long linhasDaContingencia() {
        long long n = 0;
        for (const char* t : kTabelasDoPedido) n += conta(contingencia, std::string("SELECT COUNT(*) FROM DBA.") + t);
        for (const char* t : {"TBRECDOCUMENTO", "TBRECBAIXA", "TBUNIMOV_ALMOX"})
            n += conta(contingencia, std::string("SELECT COUNT(*) FROM DBA.") + t);
        return n;
    }
};

// Each kind is copied from an empty contingency twice: under a new number and under its own.
TEST_F(VendasGeradas, EveryKindArrivesWholeUnderItsOwnNumberAndUnderANewOne) {
    for (const Tipo& t : kTipos) {
        SCOPED_TRACE(t.nome);
        const std::string origem = pedidoDe(t.condicao);
        ASSERT_NE(origem, "NULL") << "o gerador não tem " << t.nome;

        for (const bool novo : {true, false}) {
            SCOPED_TRACE(novo ? "número novo" : "número próprio");
            limpa();
            const ResultadoVenda v = copia(origem, novo);
            ASSERT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
            // Exactly one order written, its documents counted with it.
            EXPECT_EQ(v.copia.copiados, 1);
            ASSERT_FALSE(v.pedido.empty());
            if (novo)
                EXPECT_NE(v.pedido, origem);
            else
                EXPECT_EQ(v.pedido, origem);
            comparaPedido(origem, v.pedido, novo);
            // Nothing stays under the source number when the order has another.
            if (novo)
                for (const char* tabela : kTabelasDoPedido) {
                    // The receivable tables name the order in PEDIDO_VENDA, the rest in PEDIDO.
                    const std::string coluna =
                        std::string(tabela) == "TBRECORIGEM" || std::string(tabela) == "TBRECPREDATADO" ? "PEDIDO_VENDA"
                                                                                                        : "PEDIDO";
                    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA." + std::string(tabela) + " WHERE " + coluna +
                                                    " = '" + origem + "'"),
                              "0")
                        << tabela;
                }
            // A repeat finds the copy and writes nothing; under a new number only an order that
            // something identifies outside its number can be found.
            if (novo && !identificavel(origem)) continue;
            // Counted before the repeat, so any row the repeat adds or removes changes the sum.
            const long long antes = linhasDaContingencia();
            const ResultadoVenda outra = copia(origem, novo);
            EXPECT_TRUE(outra.copia.ok()) << outra.copia.primeiroErro;
            // Found, not written: skipped once and returned under the number of the first copy.
            EXPECT_EQ(outra.copia.copiados, 0);
            EXPECT_EQ(outra.copia.ignorados, 1);
            EXPECT_EQ(outra.pedido, v.pedido);
            EXPECT_EQ(linhasDaContingencia(), antes);
        }
    }
    // The copies leave the contingency triggers switched back on.
    EXPECT_EQ(fireTriggers(), "ON");
    // Google Test streams the message only on failure, so front() is read only when the log holds
    // a line.
    EXPECT_TRUE(log().empty()) << log().front();
}

}  // namespace
}  // namespace talvex::transfer::testing
