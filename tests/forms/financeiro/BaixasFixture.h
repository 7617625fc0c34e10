/*
 * Test fixture that prepares receivables on both the official and the contingency database for the
 * write-off copy, on top of the copy fixture. SetUp sets the cash settings, loads the procedures
 * script into the contingency database, fixes the clock at 20 March 2024 09:30 and seeds the same
 * three sales orders in both databases. Tests then add documents and instalments with documento
 * and official write-offs with baixa. They run the copy through copia and read the result back
 * with baixas. TearDown releases the clock before the base fixture tears down.
 */
#pragma once
// Receivables on both databases: documents with their origin and instalments, write-offs in the
// official database, and the write-off copy's context on the copy fixture.
#include <string>
#include <vector>

#include "forms/copiador/CopiaFixture.h"
#include "forms/financeiro/Baixas.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer::testing {

struct Parcela {
    // Every field except parcela is spliced into the SQL unquoted, so the defaults are SQL
    // literals: NULL for no write-off date and a quoted date for the due date.
    std::string parcela, valor, amortizado = "0", dataBaixa = "NULL", vencimento = "'2024/03/10'";
};

class BaixasFixture : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        ajustes.CaixaFinanceiro = "001";
        ajustes.HistoricoCaixa = "Recebimento";
        test::runScript(contingencia.connection(),
                        std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "procedures.sql");
        // Fixing the clock makes any date taken from now repeatable; an instalment whose date the
        // operator leaves alone is written off on the 20th.
        rtl::SetClock([] { return rtl::EncodeDate(2024, 3, 20) + rtl::EncodeTime(9, 30, 0, 0); });
        // The same orders go into both databases so that a document's PEDIDO_VENDA resolves on
        // either side.
        for (db::Database* d : {&oficial, &contingencia})
            run(*d, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, NOTA_FISCAL, SERIE_ECF) VALUES "
                    "('001', '0000001', '0000123', NULL), ('001', '0000002', '0000000', NULL), "
                    "('001', '0000003', '0000000', 'E1')");
    }
    void TearDown() override {
        // The clock is released before the base teardown so that no later fixture sees the frozen
        // time.
        rtl::SetClock(nullptr);
        CopiaFixture::TearDown();
    }

    // A document with its origin and instalments; `qtde` instalments in its origin.
    void documento(db::Database& d, const std::string& doc, const std::vector<Parcela>& parcelas, int qtde = 0,
                   const std::string& pedido = "0000001", const std::string& cliente = "000001",
                   const std::string& empresa = "001") {
        // Only the customer and document number pass through LiteralTexto, so they may hold quotes
        // such as D'A01. The company and order are pasted between plain quotes and must not.
        const std::string cli = LiteralTexto(cliente), nr = LiteralTexto(doc);
        run(d, "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, QTDE_PARCELAS, PEDIDO_VENDA) "
               "VALUES ('" + empresa + "', " + cli + ", 'NF', " + nr + ", " +
                   std::to_string(qtde ? qtde : static_cast<int>(parcelas.size())) + ", '" + pedido + "')");
        for (const Parcela& p : parcelas)
            run(d, "INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, "
                   "VALOR_AMORTIZADO, DATA_BAIXA, DATA_VEN_UTIL) VALUES ('" + empresa + "', " + cli + ", 'NF', " +
                       nr + ", '" + p.parcela + "', " + p.valor + ", " + p.amortizado + ", " + p.dataBaixa + ", " +
                       p.vencimento + ")");
    }
    // A write-off in the official database: cash and cheque at sight as given.
    void baixa(const std::string& doc, const std::string& parcela, const std::string& pagamento,
               const std::string& valor, const std::string& dinheiro, const std::string& cheque = "0",
               const std::string& registradora = "NULL", const std::string& cliente = "000001") {
        // The payment date is used for both DATA_PAGAMENTO and DATA_BAIXA. The document,
        // instalment and customer are pasted raw between quotes.
        run(oficial, "INSERT INTO DBA.TBRECBAIXA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, "
                     "DATA_BAIXA, VALOR_BAIXA, JUROS, MULTA, DESCONTO, USUARIO, DINHEIRO, CHEQUE_AVISTA, DEPOSITO, "
                     "ORIGEM, TIPO_BAIXA, MOTIVO_DESCONTO, REGISTRADORA, LOCAL_COBRANCA) VALUES ('001', '" + cliente +
                         "', 'NF', '" + doc + "', '" + parcela + "', " + pagamento + ", " + pagamento + ", " + valor +
                         ", 0, 0, 0, 'ANA D''ÁVILA', " + dinheiro + ", " + cheque + ", 0, 'VEN', 'T', '', " +
                         registradora + ", 1)");
    }

    // The copy with the bar of the tab "Baixa Manual"; its label is the mode's.
    ResultadoCopia copia(bool porValor, const std::string& dtI = "01/03/2024", const std::string& dtF = "31/03/2024") {
        // Both modes report progress on ProgressBarInfoDocs; the period strings are dd/mm/yyyy
        // text.
        return VerificaBaixas(ctx, dtI, dtF, &ProgressBarInfoDocs, porValor);
    }
    // By value reports on LabelInfoDocs; otherwise it reports on LabelInfo.
    vcl::Label& rotulo(bool porValor) { return porValor ? LabelInfoDocs : LabelInfo; }

    Rows baixas(db::Database& d) {
        // The ORDER BY makes the row list stable enough to compare whole.
        return rows(d, "SELECT EMPRESA, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, VALOR_BAIXA, REGISTRADORA, OPERACAO, "
                       "EMPRESA_BAIXA FROM DBA.TBRECBAIXA ORDER BY NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO");
    }
};

}  // namespace talvex::transfer::testing
