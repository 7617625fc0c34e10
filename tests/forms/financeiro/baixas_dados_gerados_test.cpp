// The generator's receivables: open, partly and fully paid instalments, some paid in two parts, paid
// in cash, by cheque and by other means. Copied by document (the invoiced ones) and by value (the
// closed ones), every write-off arrives once with every column as the copy writes it, each
// instalment takes its official amortised value and write-off date, and each cash or cheque payment
// is booked once, however often the copy runs.
#include "BaixasFixture.h"
#include "support/Conferencia.h"
#include "support/DadosGerados.h"

namespace talvex::transfer::testing {
namespace {

using test::Conferencia;
namespace vira = test::vira;

const char* const kFaturada =
    "EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = O.EMPRESA AND "
    "P.PEDIDO = O.PEDIDO_VENDA WHERE O.EMPRESA = TBRECBAIXA.EMPRESA AND O.CLIENTE = TBRECBAIXA.CLIENTE AND "
    "O.SERIE = TBRECBAIXA.SERIE AND O.NR_DOCUMENTO = TBRECBAIXA.NR_DOCUMENTO AND "
    "(P.NOTA_FISCAL <> '0000000' OR P.SERIE_ECF IS NOT NULL))";
// By value only the write-offs of closed instalments are taken.
const char* const kQuitada =
    "EXISTS (SELECT NULL FROM DBA.TBRECDOCUMENTO D WHERE D.EMPRESA = TBRECBAIXA.EMPRESA AND D.CLIENTE = "
    "TBRECBAIXA.CLIENTE AND D.SERIE = TBRECBAIXA.SERIE AND D.NR_DOCUMENTO = TBRECBAIXA.NR_DOCUMENTO AND "
    "D.PARCELA = TBRECBAIXA.PARCELA AND D.DATA_BAIXA IS NOT NULL)";

class BaixasGeradas : public BaixasFixture {
protected:
    void SetUp() override {
        BaixasFixture::SetUp();
        TALVEX_PRECISA_DE("talvexgen");
        for (db::Database* d : {&oficial, &contingencia}) run(*d, "DELETE FROM DBA.TBVENPEDIDO");
        const std::string args = "--rows 40 --companies 1 --today 2024-03-20 --tables ";
        test::runScriptText(oficial.connection(),
                            test::geraDados(dir, args + "TBVENPEDIDO,TBRECORIGEM,TBRECDOCUMENTO,TBRECBAIXA"));
        // The contingency database holds the documents, none of their payments.
        test::runScriptText(contingencia.connection(), test::geraDados(dir, args + "TBVENPEDIDO,TBRECORIGEM,TBRECDOCUMENTO"));
        run(contingencia, "UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = 0, DATA_BAIXA = NULL");
    }

    // The write-offs `copiadas` selects, each in the instalment of its own key (the generated
    // documents are alike on both sides), with their instalments and cash entries.
    void confere(const std::string& copiadas, bool porValor) {
        Conferencia baixas{
            .tabela = "TBRECBAIXA",
            .origem = copiadas,
            .destino = "",
            .excecoes = {{"JUROS_ORIGINAL", vira::NuloZero()}, {"MULTA_ORIGINAL", vira::NuloZero()},
                         {"DESCONTO_ORIGINAL", vira::NuloZero()}, {"OUTROS", vira::NuloZero()},
                         {"OUTROS_ORIGINAL", vira::NuloZero()}, {"DINHEIRO", vira::NuloZero()},
                         {"DEPOSITO", vira::NuloZero()}, {"CREDITO_C_C", vira::NuloZero()},
                         {"CHEQUE_AVISTA", vira::NuloZero()}, {"PRE_DATADO", vira::NuloZero()},
                         {"CARTAO_CREDITO", vira::NuloZero()}, {"TROCO", vira::NuloZero()},
                         {"ORIGEM", vira::VazioNulo()}, {"DOCUMENTO", vira::VazioNulo()},
                         {"MOTIVO_DESCONTO", vira::VazioNulo()}, {"TIPO_BAIXA", vira::VazioNulo()},
                         {"LOCAL_COBRANCA", vira::VazioNulo()},
                         {"EMPRESA_BAIXA", vira::Fixo("001")},
                         // Not written by the copy.
                         {"ID_INTEGRACAO_CTB", vira::Nulo()}, {"OBSERVACAO", vira::Nulo()},
                         {"ID_RETORNO", vira::Nulo()}, {"PAG_AUTORIZACAO", vira::Nulo()}, {"PERMUTA", vira::Nulo()}}};
        // By document no register movement, whatever the source's; by value, no register set, the source's
        // register with a movement of the contingency's own numbering.
        if (porValor) {
            baixas.excecoes["OPERACAO"] = vira::NaoComparada();
        } else {
            baixas.excecoes["REGISTRADORA"] = vira::Nulo();
            baixas.excecoes["OPERACAO"] = vira::Nulo();
        }
        EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(), baixas));
        // Each write-off with a register: its own write-off receipt there, once, of the source company.
        const long long comRegistradora =
            std::stoll(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE REGISTRADORA IS NOT NULL AND " + copiadas));
        EXPECT_EQ(conta(contingencia, "TBVENMOVIMENTO"), porValor ? comRegistradora : 0);
        if (porValor) {
            EXPECT_GT(comRegistradora, 0);
            EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBRECBAIXA B WHERE B.REGISTRADORA IS NOT NULL AND "
                                        "(SELECT COUNT(*) FROM DBA.TBVENMOVIMENTO M WHERE M.EMPRESA = B.EMPRESA_BAIXA AND "
                                        "M.REGISTRADORA = B.REGISTRADORA AND M.OPERACAO = B.OPERACAO AND M.TIPO = '6') <> 1"),
                      "0");
        }

        // Every instalment: a written-off one takes the official amortised value and write-off
        // date, the others keep what they had.
        std::set<std::string> pagas;
        for (const auto& r : rows(oficial, "SELECT DISTINCT CLIENTE || '/' || NR_DOCUMENTO || '/' || PARCELA FROM "
                                           "DBA.TBRECBAIXA WHERE " + copiadas))
            pagas.insert(r[0]);
        const auto seCopiada = [pagas](db::Value resto) {
            return vira::Com([pagas, resto](const db::Value& v, const test::Linha& l) {
                const std::string k = l["CLIENTE"].toText() + "/" + l["NR_DOCUMENTO"].toText() + "/" + l["PARCELA"].toText();
                return pagas.count(k) ? v : resto;
            });
        };
        EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                        {.tabela = "TBRECDOCUMENTO",
                                         .excecoes = {{"VALOR_AMORTIZADO", seCopiada(db::Value(0))},
                                                      {"DATA_BAIXA", seCopiada(db::Value{})}}}));

        // One cash entry and its link for each payment in cash or by cheque.
        const std::string emDinheiro = copiadas + " AND DINHEIRO + CHEQUE_AVISTA <> 0";
        EXPECT_TRUE(test::ConfereLinhas(
            oficial.connection(), contingencia.connection(),
            {.tabela = "TBCXALANCTO_LIG_REC",
             .tabelaOrigem = "TBRECBAIXA",
             .origem = emDinheiro,
             .destino = "",
             .chave = {"CLIENTE", "SERIE", "NR_DOCUMENTO", "PARCELA", "DATA_PAGAMENTO"},
             .excecoes = {{"DATA", vira::Fixo(db::Date{2024, 3, 20})}, {"CAIXA", vira::Fixo("001")},
                          {"CODIGO", vira::NaoComparada()},  // the cash book's own numbering
                          {"VALOR", vira::Coluna("VALOR_BAIXA")}}}));
        const auto com = [](const std::string& prefixo, const char* coluna) {
            return vira::Com([prefixo, coluna](const db::Value&, const test::Linha& l) {
                return db::Value(prefixo + l[coluna].toText());
            });
        };
        EXPECT_TRUE(test::ConfereLinhas(
            oficial.connection(), contingencia.connection(),
            {.tabela = "TBCXALANCTO",
             .tabelaOrigem = "TBRECBAIXA",
             .origem = emDinheiro,
             .sqlDestino = "SELECT C.*, L.CLIENTE, L.SERIE, L.NR_DOCUMENTO, L.PARCELA, L.DATA_PAGAMENTO FROM "
                           "DBA.TBCXALANCTO C JOIN DBA.TBCXALANCTO_LIG_REC L ON L.EMPRESA = C.EMPRESA AND L.CAIXA = "
                           "C.CAIXA AND L.DATA = C.DATA AND L.CODIGO = C.CODIGO",
             .chave = {"CLIENTE", "SERIE", "NR_DOCUMENTO", "PARCELA", "DATA_PAGAMENTO"},
             .excecoes = {{"CAIXA", vira::Fixo("001")}, {"DATA", vira::Fixo(db::Date{2024, 3, 20})},
                          {"CODIGO", vira::NaoComparada()}, {"HISTORICO", vira::Fixo("Recebimento")},
                          {"VALOR_DH", vira::Coluna("DINHEIRO")},
                          {"VALOR_CH", vira::Coluna("CHEQUE_AVISTA")}, {"COMPLEMENTO1", com("REF. ", "NR_DOCUMENTO")},
                          {"COMPLEMENTO2", com("CLIENTE:", "CLIENTE")}, {"DOCUMENTO", vira::Coluna("NR_DOCUMENTO")},
                          {"ORIGEM", vira::Fixo("REC")}, {"USUARIO", vira::Fixo("MASTER")},
                          // Not written by the booking.
                          {"AMORTIZACAO", vira::Nulo()}, {"EMPRESA_CCUSTO", vira::Nulo()},
                          {"CODIGO_CCUSTO", vira::Nulo()}, {"EMPRESA_APL", vira::Nulo()}, {"CODIGO_APL", vira::Nulo()},
                          {"ID_MOV_CCUSTO", vira::Nulo()}, {"ID_TRANSFERENCIA", vira::Nulo()},
                          {"ID_INTEGRACAO_CTB", vira::Nulo()}, {"CONTA_CTB", vira::Nulo()},
                          {"DATA_DIGITACAO", vira::Nulo()}}}));
        EXPECT_EQ(conta(contingencia, "TBCXALANCTO"), conta(contingencia, "TBCXALANCTO_LIG_REC"));
    }
};

TEST_F(BaixasGeradas, SampleReceivablesAreCopiedOnceByDocument) {
    // Every kind the copy meets is there.
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO WHERE VALOR_AMORTIZADO = 0"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO WHERE VALOR_AMORTIZADO > 0 AND DATA_BAIXA IS NULL"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO WHERE VALOR_AMORTIZADO = VALOR AND DATA_BAIXA IS NOT NULL"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE DINHEIRO > 0 AND CHEQUE_AVISTA = 0"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE CHEQUE_AVISTA > 0 AND DINHEIRO = 0"), "0");
    EXPECT_NE(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE DINHEIRO + CHEQUE_AVISTA = 0"), "0");
    // Sums of two parts are binary fractions in the engine: equal to the cent.
    EXPECT_EQ(one(oficial, "SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO D WHERE ABS(VALOR_AMORTIZADO - (SELECT "
                           "COALESCE(SUM(VALOR_BAIXA), 0) FROM DBA.TBRECBAIXA B WHERE B.EMPRESA = D.EMPRESA AND "
                           "B.CLIENTE = D.CLIENTE AND B.SERIE = D.SERIE AND B.NR_DOCUMENTO = D.NR_DOCUMENTO AND "
                           "B.PARCELA = D.PARCELA)) > 0.001"),
              "0");

    for (int vez = 0; vez < 2; ++vez) {
        const ResultadoCopia r = copia(false, "01/01/2024", "20/03/2024");
        EXPECT_TRUE(r.ok()) << r.primeiroErro;
    }
    confere(kFaturada, false);
}

// By value: the closed instalments, among them those paid in two parts.
TEST_F(BaixasGeradas, ClosedInstalmentsAreCopiedOnceByValueEveryPartOfThem) {
    ASSERT_NE(one(oficial, "SELECT COUNT(*) FROM (SELECT CLIENTE, NR_DOCUMENTO, PARCELA FROM DBA.TBRECBAIXA WHERE " +
                               std::string(kQuitada) + " GROUP BY CLIENTE, NR_DOCUMENTO, PARCELA HAVING COUNT(*) > 1) T"),
              "0");
    for (int vez = 0; vez < 2; ++vez) {
        const ResultadoCopia r = copia(true, "01/01/2024", "20/03/2024");
        EXPECT_TRUE(r.ok()) << r.primeiroErro;
    }
    confere(kQuitada, true);
}

}  // namespace
}  // namespace talvex::transfer::testing
