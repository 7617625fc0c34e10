// The single order copy on one order written by hand, every field a value of its own: the saved
// batch against its expected text, the settings that change what is written, the registers made
// present first, a batch that fails midway, a signed XML, the numbers an order is written under.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "VendaFixture.h"
#include "support/Scripts.h"

namespace talvex::transfer::testing {
namespace {

// The signed document: apostrophes, quotes, both line breaks, accents, a backslash, text that
// reads like a parameter and the word NULL.
const std::string kXml = "<?xml version=\"1.0\"?>\r\n<nfeProc versao='4.00'>\n  <xNome>Casa d'Água &amp; \"Cia\""
                         "</xNome>\r\n  <obs>ref:EMPRESA C:\\Notas\\42 NULL</obs>\n</nfeProc>";

// Rows of the official database, run in array order by SetUp before each test. Doubled apostrophes
// are SQL escapes, so 'João D''Ávila' is stored as João D'Ávila, which the register test reads
// back. Condition 3 is the one with CH_PREDATADO 'S', and NATUREZA_OPERACAO 5102 is the only
// nature seeded. The order's OBSERVACAO carries leading and trailing spaces, a CRLF and quotes, so
// any trimming or escaping by the copy changes the saved batch text.
const char* const kOficial[] = {
    "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, GERA_ICMS) VALUES ('001', 5102, 'Venda', 'S')",
    "INSERT INTO DBA.TBESTCONDICAOPAGTO (EMPRESA, CODIGO, DESCRICAO, CREDIARIO, CLIENTE_FAT, CH_PREDATADO) VALUES "
    "('001', 1, 'À vista', 'N', NULL, 'N'), ('001', 2, 'Crediário', 'S', NULL, 'N'), ('001', 3, 'Cheque', 'N', '', 'S')",
    "INSERT INTO DBA.TBESTTIPOCOMISSIONADO (CODIGO, DESCRICAO, USUARIO, TIPO) VALUES (3, 'Vendedor externo', 'ana', 'E')",
    "INSERT INTO DBA.TBESTCOMISSIONADO (EMPRESA, CODIGO, NOME, TIPO) VALUES ('001', '007', 'João D''Ávila', 3)",
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, TIPO, TIPOCF) VALUES ('000045', 'Ana D''Ávila', 'F', 'C')",
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO, SITUACAO) VALUES ('001', '000045', 'A')",
    "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, POSSUI_GRADE) VALUES ('001', '00000123', "
    "'Tomada :EMPRESA', 'N')",
    "INSERT INTO DBA.TBESTTABELAPRECO (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 1, 'Varejo')",
    "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, EMPRESA_CADASTRO, PRECO_VENDA_INFORMADO) VALUES (501, '001', 50.25)",
    "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, STATUS, ID_TABPRECOVALORES) "
    "VALUES ('001', 1, '00000123', '00', '', 'A', 501)",
    "INSERT INTO DBA.TBVENECF_REDUCAO (EMPRESA, ID_ECFREDUCAO, SERIE_ECF, CRZ, NRUSUARIO, COO, CRO, DATAMOV, "
    "DTHORAEMISSAO, VALORBRUTO, EMITIU_MEMORIAFISCAL) VALUES ('001', 77, 'ECF-IF 01', 31, 1, 2000, 2, '2024/03/19', "
    "'2024/03/19 23:10:05', 1234.56, 'S')",
    "INSERT INTO DBA.TBVENECF_REDUCAO_TOTALIZADOR (EMPRESA, ID_ECFTOTALIZADOR, ID_ECFREDUCAO, TOTALIZADOR, VALOR) VALUES "
    "('001', 601, 77, 'T18', 1000.5), ('001', 602, 77, 'F1', 234.06)",
    // The order: an invoiced coupon sale on instalments with its NF-e and NFC-e records.
    "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, CONDICAO_PAGAMENTO, COMISSIONADO, DATA_PEDIDO, DATA_VENDA, "
    "NOTA_FISCAL, NATUREZA_OPERACAO, PROPOSTA, STATUS, BASE_CALC_ICMS, VALOR_ICMS, USUARIO, REGISTRADO, "
    "DATA_HORA_VENDA, OBSERVACAO, TOTAL_PECA, TOTAL_PEDIDO, SERIE_ECF, NUMERO_ECF, NUMERO_COO, ID_ECFREDUCAO, "
    "ID_INTEGRACAO_CTB, ID_PEDIDO_RELACIONADO, CHAVE_ACESSO_DANFE, SERIE_NF, MODELO_NF, NUMERO_NFCE, "
    "CHAVEACESSO_NFCE, URLQRCODE_NFCE, NFE_VOLUME, TRANSPORTADORA) VALUES ('001', '0000042', '000045', 2, '007', "
    "'2024/03/18', '2024/03/19', '0000042', 5102, 'N', 'E', 100.5, 12.06, 'caixa 01', 'N', '2024/03/19 14:07:09', "
    "'  Entregar: D''Ávila\r\nportão \"2\"  ', 100.5, 100.5, 'ECF-IF 01', '000123', '000123', 77, 555, 9001, "
    "'35240312345678000190550010000000421000000429', '1', '55', '000000042', "
    "'35240312345678000190650010000000421000000420', 'https://nfce.fazenda.sp.gov.br/qr?p=42|2&x=''1''', '2 caixas', "
    "8)",
    "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, "
    "VALOR_UNIT_SUGERIDO, VALOR_UNIT_VENDIDO, QUANTIDADE_RETIRADA, STATUS, IDENTIFICADOR, COD_ST_ICMS, ALIQUOTA_ICMS, "
    "BASE_CALC_ICMS, VALOR_ICMS, TABELA, TOTALIZADOR_ECF, ADICIONAL_SAIDA, CFOP, CST_ICMS_ECF, ALIQ_ICMS_ECF, "
    "DATA_INSERCAO) VALUES "
    "('001', '0000042', '00000123', '00', '', '001', 1.5, 50.25, 50.25, 0, 'A', 5000001, '00', 12, 75.38, 9.05, 1, "
    "'T12', 4, '5102', '', 12, '2024/03/19 14:07:09'), "
    "('001', '0000042', '00000123', '00', '', '002', 0.5, 50.25, 50.25, 0, 'A', 0, '020', 0, 0, 0, NULL, 'F1', 4, "
    "'5405', '000', 0, '2024/03/19 14:07:10')",
    "INSERT INTO DBA.TBVENCONSUMIDOR (EMPRESA, PEDIDO, NOME_CLIENTE) VALUES ('001', '0000042', 'Não vai')",
    "INSERT INTO DBA.TBVENNFCE (EMPRESA, PEDIDO, STATUS, MENSAGEM, DANFCE_IMPRESSO, XML_DISTRIBUICAO, XML_BACKUP, "
    "ULTIMA_CONSULTA, QTD_CONSULTAS) VALUES ('001', '0000042', '100', NULL, 'S', 'nfce 42', 'backup 42', "
    "'2024/03/19 14:08:00', 1)",
    "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, TIPO_DOCUMENTO, DATA_EMISSAO, VALOR_DOCUMENTO, "
    "QTDE_PARCELAS, USUARIO, COMPLEMENTO, ORIGEM, PEDIDO_VENDA, ID_INTEGRACAO_CTB) VALUES ('001', '000045', 'NF', "
    "'0000042', 1, '2024/03/19', 100.5, 2, 'caixa 01', 'Parcelado: ''2x''', 'VEN', '0000042', 556)",
    "INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, DATA_VENCIMENTO, "
    "DATA_VEN_UTIL, VALOR_AMORTIZADO, DATA_BAIXA, ORIGEM, USUARIO) VALUES "
    "('001', '000045', 'NF', '0000042', '001', 50.25, '2024/04/18', '2024/04/18', 50.25, '2024/03/20 09:00:00', "
    "'VEN', 'caixa 01'), ('001', '000045', 'NF', '0000042', '002', 50.25, '2024/05/18', '2024/05/20', 0, NULL, "
    "'VEN', 'caixa 01')",
    "INSERT INTO DBA.TBRECBAIXA (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, DATA_BAIXA, "
    "VALOR_BAIXA, DINHEIRO, TIPO_BAIXA, EMPRESA_BAIXA, REGISTRADORA) VALUES ('001', '000045', 'NF', '0000042', '001', "
    "'2024/03/20 09:00:00', '2024/03/20 09:00:00', 50.25, 50.25, 'T', '001', '001')",
    "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VENCIMENTO, VALOR, VENCIMENTO_ORIGINAL, "
    "VALOR_ORIGINAL, LOCAL_COBRANCA) VALUES ('001', '0000042', 1, '2024/04/18', 50.25, '2024/04/18', 50.25, NULL), "
    "('001', '0000042', 2, '2024/05/18', 50.25, '2024/05/18', 50.25, 3)",
    "INSERT INTO DBA.TBVENPEDIDO_DOC_FISCAL (EMPRESA, IDSEQPEDIDODOCFISCAL, PEDIDO, DATADOC, TIPODOC) VALUES "
    "('001', 10, '0000042', '2024/03/19 14:07:30', 'NFE'), ('001', 11, '0000042', '2024/03/19 14:07:31', 'CF')",
};

// Fixture whose every test starts with order 0000042 fully present in the official database and an
// empty order in the contingency database, built on what VendaFixture sets up.
class VendaTest : public VendaFixture {
protected:
    // The base SetUp runs first so the official database exists before the seed statements are run
    // on it.
    void SetUp() override {
        VendaFixture::SetUp();
        for (const char* s : kOficial) run(oficial, s);
        // The record's texts are bound: they hold every character the copy must keep.
        auto& c = oficial.connection();
        // The NF-e record is written through a bound :XML parameter rather than a literal. kXml
        // holds apostrophes, CR and LF, a backslash and the text ":EMPRESA", which a literal would
        // need escaped; binding keeps every byte that the byte-for-byte test compares.
        db::Query q("QueryXml");
        q.DatabaseName = "OFICIAL";
        q.SQL().setLines({"INSERT INTO DBA.TBVENNFECORVANE (EMPRESA, PEDIDO, STATUS, MENSAGEM, DANFE_IMPRESSO, "
                          "XML_DISTRIBUICAO, XML_CANCELAMENTO, XML_INUTILIZACAO, ULTIMA_CONSULTA, QTD_CONSULTAS, ID_NIVEL) "
                          "VALUES ('001', '0000042', '100', '   ', 'S', :XML, NULL, NULL, '2024/03/19 14:09:00', 2, 1)"});
        q.ParamByName("XML").setAsString(kXml);
        q.ExecSQL();
        (void)c;
    }
    // Counts every row hanging on order `pedido` in database `d`. Seven tables are keyed by PEDIDO
    // and two by PEDIDO_VENDA. Documents and write-offs are counted only through a TBRECORIGEM row
    // of the same database with the same company, customer, series and document. For 0000042 on
    // the seeded official database the total is 14: 10 + 1 + 3. The 10 is header 1, items 2,
    // consumer 1, NF-e 1, NFC-e 1, instalments 2 and fiscal documents 2. The 1 is one origin and
    // no cheque, and the 3 is two documents and one write-off.
    long long linhasDoPedido(db::Database& d, const std::string& pedido) {
        long long n = 0;
        for (const char* t : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENCONSUMIDOR", "TBVENNFECORVANE", "TBVENNFCE",
                              "TBVENPEDIDO_PARCELAS", "TBVENPEDIDO_DOC_FISCAL"})
            n += conta(d, std::string("SELECT COUNT(*) FROM DBA.") + t + " WHERE PEDIDO = '" + pedido + "'");
        for (const char* t : {"TBRECORIGEM", "TBRECPREDATADO"})
            n += conta(d, std::string("SELECT COUNT(*) FROM DBA.") + t + " WHERE PEDIDO_VENDA = '" + pedido + "'");
        for (const char* t : {"TBRECDOCUMENTO", "TBRECBAIXA"})
            n += conta(d, std::string("SELECT COUNT(*) FROM DBA.") + t +
                              " X WHERE EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE O.EMPRESA = X.EMPRESA AND "
                              "O.CLIENTE = X.CLIENTE AND O.SERIE = X.SERIE AND O.NR_DOCUMENTO = X.NR_DOCUMENTO AND "
                              "O.PEDIDO_VENDA = '" + pedido + "')");
        return n;
    }
};

// The whole batch the copy saved is compared with the expected text file, so any change in
// statement order, columns or quoting of the seeded values shows here.
TEST_F(VendaTest, TheSavedBatchIsTheExpectedText) {
    const ResultadoVenda v = copia("0000042", false);
    ASSERT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
    EXPECT_EQ(traco(kTracoVenda),
              test::readText(std::filesystem::path(TALVEX_FIXTURES_DIR) / "venda" / "VEXFCLogVendaEspecifica.txt"));
}

// The registers the order names arrive first; those there already are left as they are.
TEST_F(VendaTest, TheRegistersTheOrderNamesAreMadePresentFirst) {
    // With destination company 005, every register and order row is expected under 005 even though
    // the official rows are all under 001.
    SisEmpresaDestino = "005";
    ResultadoVenda v = copia("0000042", false);
    ASSERT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO, NOME FROM DBA.TBESTCOMISSIONADO"),
              (Rows{{"005", "007", "João D'Ávila"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO FROM DBA.TBUNICLIFOR"), (Rows{{"005", "000045"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO_INT FROM DBA.TBESTPRODUTO"), (Rows{{"005", "00000123"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO FROM DBA.TBESTITENSTABELAPRECO"),
              (Rows{{"005", "1", "00000123", "00", ""}}));
    // Dates written as '2024/03/19' and numbers such as 1000.5 are read back as "2024-03-19" and
    // "1000.50". The expectations use the text `rows` returns, not the text of the seed.
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, ID_ECFREDUCAO, SERIE_ECF, CRZ, NRUSUARIO, COO, CRO, DATAMOV, "
                                 "DTHORAEMISSAO, VALORBRUTO, EMITIU_MEMORIAFISCAL FROM DBA.TBVENECF_REDUCAO"),
              (Rows{{"005", "77", "ECF-IF 01", "31", "1", "2000", "2", "2024-03-19", "2024-03-19 23:10:05", "1234.56", "S"}}));
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, ID_ECFTOTALIZADOR, ID_ECFREDUCAO, TOTALIZADOR, VALOR FROM "
                                 "DBA.TBVENECF_REDUCAO_TOTALIZADOR ORDER BY 2"),
              (Rows{{"005", "601", "77", "T18", "1000.50"}, {"005", "602", "77", "F1", "234.06"}}));
    // Every row of the order under the destination company.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '005'"), 2);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBRECBAIXA WHERE EMPRESA = '005'"), 1);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO_DOC_FISCAL WHERE EMPRESA = '005'"), 2);

    // Another order naming them, with the contingency's own versions changed: left alone.
    run(oficial, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, CONDICAO_PAGAMENTO, COMISSIONADO, "
                 "NATUREZA_OPERACAO, ID_ECFREDUCAO) VALUES ('001', '0000043', '000045', 1, '007', 5102, 77)");
    run(oficial, "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, TABELA) VALUES "
                 "('001', '0000043', '00000123', '00', '', '001', 1)");
    run(contingencia, "UPDATE DBA.TBESTCOMISSIONADO SET NOME = 'Local'");
    run(contingencia, "UPDATE DBA.TBVENECF_REDUCAO SET VALORBRUTO = 1");
    run(contingencia, "UPDATE DBA.TBESTITENSTABELAPRECO SET STATUS = 'X'");
    v = copia("0000043", false);
    ASSERT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
    EXPECT_EQ(one(contingencia, "SELECT NOME FROM DBA.TBESTCOMISSIONADO"), "Local");
    EXPECT_EQ(one(contingencia, "SELECT VALORBRUTO FROM DBA.TBVENECF_REDUCAO"), "1.00");
    EXPECT_EQ(one(contingencia, "SELECT STATUS FROM DBA.TBESTITENSTABELAPRECO"), "X");
    // Still two totalizers after the second copy: the reduction's totalizers are not written again
    // when the reduction is already there.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENECF_REDUCAO_TOTALIZADOR"), 2);
    EXPECT_EQ(fireTriggers(), "ON");
    // `log().front()` is streamed only when the expectation fails, and then the log is non-empty.
    EXPECT_TRUE(log().empty()) << log().front();
}

// An order without a customer copies its consumer and calls no customer copy.
TEST_F(VendaTest, AnOrderWithoutCustomerTakesItsConsumer) {
    // An empty CLIENTE makes the order customerless. The expected result is no TBUNICLIFOR row and
    // the consumer row copied as it is, under 001 since this test keeps the default company.
    run(oficial, "UPDATE DBA.TBVENPEDIDO SET CLIENTE = ''");
    const ResultadoVenda v = copia("0000042", false);
    ASSERT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNICLIFOR"), 0);
    EXPECT_EQ(rows(contingencia, "SELECT EMPRESA, PEDIDO, NOME_CLIENTE FROM DBA.TBVENCONSUMIDOR"),
              (Rows{{"001", "0000042", "Não vai"}}));
}

// Half-written orders: the batch is written whole or not at all, whatever statement fails.
TEST_F(VendaTest, ABatchThatFailsMidwayLeavesNothingOfTheOrder) {
    // The second instalment is there already: its insert fails after the header, items and records.
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA) VALUES ('001', '0000042', 2)");
    // The same failing copy runs once by hand and once scheduled. Dialogs and the execution memo
    // are cleared each pass, and because the first pass writes nothing, the second starts from the
    // same contingency state.
    for (const bool automatico : {false, true}) {
        SCOPED_TRACE(automatico ? "agendado" : "à mão");
        ajustes.Automatico = automatico;
        dialogs.clear();
        MemoLogExecucao.lines().clear();
        const ResultadoVenda v = copia("0000042", false);
        EXPECT_FALSE(v.copia.ok());
        EXPECT_EQ(v.copia.falhas, 1);
        EXPECT_TRUE(v.pedido.empty());
        // Only the instalment inserted before the copy remains: header, items and records written
        // before the failing insert are rolled back.
        EXPECT_EQ(linhasDoPedido(contingencia, "0000042"), 1);  // the instalment that was there
        EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO_RELACIONADOS"), 0);
        EXPECT_EQ(fireTriggers(), "ON");
        ASSERT_EQ(log().size(), 1u);
        // `rfind(prefix, 0) == 0` checks that the log line starts with the table and key of the
        // order's header.
        EXPECT_EQ(log()[0].rfind("Venda - TBVENPEDIDO (EMPRESA = '001', PEDIDO = '0000042'): ", 0), 0u) << log()[0];
        EXPECT_NE(log()[0].find(v.copia.primeiroErro), std::string::npos);
        // Only the manual run shows a box. Its text is the sale prefix followed by the first
        // error, under the caption "Validação".
        if (automatico) {
            EXPECT_TRUE(dialogs.messages().empty());
        } else {
            ASSERT_EQ(dialogs.messages().size(), 1u);
            EXPECT_EQ(dialogs.messages()[0].text, kPrefixoVenda + v.copia.primeiroErro);
            EXPECT_EQ(dialogs.messages()[0].caption, "Validação");
        }
        // The failing batch stays in Sqls.
        EXPECT_NE(traco(kTracoVenda).find("INSERT INTO DBA.TBVENPEDIDO_PARCELAS"), std::string::npos);
    }
    // What the called copies wrote goes with the order: a rerun takes the paths a first copy takes.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNICLIFOR"), 0);
    // The customer and product written by the called copies were rolled back with the order. A
    // rerun therefore writes them again instead of finding them present.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBESTPRODUTO"), 0);
}

// A called copy that fails: the order is not written, its box names the called copy's failure.
TEST_F(VendaTest, AnOrderWhoseProductCannotBeCopiedIsNotWritten) {
    // The trigger inserts NULL into a NOT NULL column, so every product insert in the contingency
    // database fails with an error naming PRODUTO_RECUSADO.
    run(contingencia, "CREATE TABLE DBA.PRODUTO_RECUSADO (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER RECUSA_PRODUTO BEFORE INSERT ON DBA.TBESTPRODUTO FOR EACH ROW BEGIN "
                      "INSERT INTO DBA.PRODUTO_RECUSADO (X) VALUES (NULL) END");
    // With DesabilitarTrigger false the batch leaves triggers as they are (see the test below), so
    // the refusing trigger fires.
    DesabilitarTrigger = false;
    const ResultadoVenda v = copia("0000042", false);
    EXPECT_FALSE(v.copia.ok());
    EXPECT_NE(v.copia.primeiroErro.find("PRODUTO_RECUSADO"), std::string::npos) << v.copia.primeiroErro;
    // Zero rows, unlike the midway failure: nothing was in the contingency database for this order
    // before the copy.
    EXPECT_EQ(linhasDoPedido(contingencia, "0000042"), 0);
    ASSERT_FALSE(dialogs.messages().empty());
    // The last box starts with the sale prefix and carries the product copy's error.
    EXPECT_EQ(dialogs.messages().back().text.rfind(kPrefixoVenda, 0), 0u);
    EXPECT_NE(dialogs.messages().back().text.find("PRODUTO_RECUSADO"), std::string::npos);
}

// The signed document is copied exactly: apostrophes, quotes, line breaks and backslashes.
TEST_F(VendaTest, TheSignedXmlArrivesByteForByte) {
    ASSERT_TRUE(copia("0000042", false).copia.ok());
    // The stored XML is read through a query field and compared whole with kXml, so the assertion
    // fails on any change to a quote, CR, LF, backslash or accent.
    db::Query q("QueryLida");
    q.DatabaseName = "CONTINGENCIA";
    q.SQL().Add("SELECT XML_DISTRIBUICAO FROM DBA.TBVENNFECORVANE WHERE PEDIDO = '0000042'");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), kXml);
}

// The settings that change what is written, each case against the copy with the defaults.
struct Ajuste {
    // Case name, used by PrintTo when gtest prints the parameter.
    const char* nome;
    // Applied to the fixture's settings before the copy; everything it does not touch keeps the
    // fixture's defaults.
    std::function<void(AjustesCopia&)> muda;
    // The expected rows are compared as `rows` formats them, so NULL appears as the text "NULL"
    // and decimals carry two places.
    const char* consulta;  // on the contingency database after the copy
    Rows esperado;
};
void PrintTo(const Ajuste& a, std::ostream* os) { *os << a.nome; }

// Parameterised form of VendaTest: each case gets a freshly seeded fixture, so one case's setting
// never carries into the next.
class VendaAjustes : public VendaTest, public ::testing::WithParamInterface<Ajuste> {};

TEST_P(VendaAjustes, WriteWhatTheSettingSays) {
    GetParam().muda(ajustes);
    const ResultadoVenda v = copia("0000042", false);
    ASSERT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
    EXPECT_EQ(rows(contingencia, GetParam().consulta), GetParam().esperado);
    // Whatever the setting, the trigger switch is back on after the batch.
    EXPECT_EQ(fireTriggers(), "ON");
}

// Expected contingency rows for each setting. By default MENSAGEM becomes "SEM RETORNO" although
// the seed holds three spaces. Without the XML setting both XML columns are NULL and the NF-e
// message is "RETORNO NFE". With the short list the consultation columns are NULL and the message
// is empty. The ICMS rules turn CST_ICMS_ECF '' and '000' into "000" and "060". A default CST of
// 041 reaches only the first item; the second reads "060". A proposal has status A, no sale date,
// order date 2024-03-20 and no receivables, but keeps its two instalments.
const Ajuste kAjustes[] = {
    {"XmlLongList", [](AjustesCopia&) {},
     "SELECT MENSAGEM, XML_DISTRIBUICAO, QTD_CONSULTAS, ID_NIVEL FROM DBA.TBVENNFECORVANE",
     {{"SEM RETORNO", kXml, "2", "1"}}},
    {"NoXmlLongList", [](AjustesCopia& a) { a.CopiarInfoXMLDanfe = false; },
     "SELECT N.MENSAGEM, N.XML_DISTRIBUICAO, N.QTD_CONSULTAS, C.MENSAGEM, C.XML_DISTRIBUICAO, C.XML_BACKUP FROM "
     "DBA.TBVENNFECORVANE N, DBA.TBVENNFCE C",
     {{"RETORNO NFE", "NULL", "2", "SEM RETORNO", "NULL", "NULL"}}},
    {"NoXmlShortList",
     [](AjustesCopia& a) {
         // The short-list case turns both settings off together, so it differs from NoXmlLongList
         // only in EXISTEUltimaConsNFEFC.
         a.CopiarInfoXMLDanfe = false;
         a.EXISTEUltimaConsNFEFC = false;
     },
     "SELECT MENSAGEM, XML_DISTRIBUICAO, ULTIMA_CONSULTA, QTD_CONSULTAS FROM DBA.TBVENNFECORVANE",
     {{"", "NULL", "NULL", "NULL"}}},
    {"NoNote", [](AjustesCopia& a) { a.CopiarObservacaoPedido = false; },
     "SELECT OBSERVACAO FROM DBA.TBVENPEDIDO", {{"NULL"}}},
    {"IcmsRules", [](AjustesCopia& a) { a.UtilizaRegraicms = true; },
     "SELECT P.NFE_VOLUME, I.CFOP, I.CST_ICMS_ECF, I.ALIQ_ICMS_ECF FROM DBA.TBVENPEDIDO P JOIN DBA.TBVENITENSPEDIDO I ON "
     "I.PEDIDO = P.PEDIDO ORDER BY I.AGRUPAMENTO",
     {{"2 caixas", "5102", "000", "12.00"}, {"2 caixas", "5405", "060", "0.00"}}},
    {"DefaultTaxSituation", [](AjustesCopia& a) { a.CstPadraoVen = "041"; },
     "SELECT COD_ST_ICMS FROM DBA.TBVENITENSPEDIDO ORDER BY AGRUPAMENTO", {{"041"}, {"060"}}},
    {"WithoutFiscalDocuments", [](AjustesCopia& a) { a.ExisteTabelaDocFiscal = false; },
     "SELECT COUNT(*) FROM DBA.TBVENPEDIDO_DOC_FISCAL", {{"0"}}},
    {"Proposal", [](AjustesCopia& a) { a.enviandopropostas = true; },
     "SELECT STATUS, REGISTRADO, PROPOSTA, DATA_VENDA, DATA_PEDIDO, (SELECT COUNT(*) FROM DBA.TBRECORIGEM), "
     "(SELECT COUNT(*) FROM DBA.TBRECDOCUMENTO), (SELECT COUNT(*) FROM DBA.TBVENPEDIDO_PARCELAS) FROM DBA.TBVENPEDIDO",
     {{"A", "N", "S", "NULL", "2024-03-20", "0", "0", "2"}}},
};
// Runs WriteWhatTheSettingSays once per entry of kAjustes, in array order.
INSTANTIATE_TEST_SUITE_P(Venda, VendaAjustes, ::testing::ValuesIn(kAjustes));

TEST_F(VendaTest, WithoutTheTriggerSettingTheBatchSwitchesNothing) {
    // Without the trigger setting the saved batch holds no FIRE_TRIGGERS statement at all, so it
    // neither turns triggers off nor turns them back on.
    DesabilitarTrigger = false;
    ASSERT_TRUE(copia("0000042", false).copia.ok());
    EXPECT_EQ(traco(kTracoVenda).find("FIRE_TRIGGERS"), std::string::npos);
}

// A pre-dated cheque sale: every cheque of it, no receivable.
TEST_F(VendaTest, ACashConditionTakesTheOrdersChequesAndNoReceivable) {
    // Condition 3 is the seeded cheque condition (CREDIARIO 'N', CH_PREDATADO 'S'). The two
    // cheques are added on the official database for this order.
    run(oficial, "UPDATE DBA.TBVENPEDIDO SET CONDICAO_PAGAMENTO = 3");
    for (const char* cheque : {"'000101'", "'000102'"})
        run(oficial, std::string("INSERT INTO DBA.TBRECPREDATADO (EMPRESA, BANCO, AGENCIA, CONTA, NR_CHEQUE, VALOR, "
                                 "PEDIDO_VENDA, CLIENTE, TRANSACAO) VALUES ('001', '001', '1234', '5678-9', ") +
                         cheque + ", 50.25, '0000042', '000045', 7)");
    ASSERT_TRUE(copia("0000042", false).copia.ok());
    // The cheques arrive with TRANSACAO NULL although both carry 7 on the official database. No
    // TBRECORIGEM row is written, even though the official database has one for this order.
    EXPECT_EQ(rows(contingencia, "SELECT NR_CHEQUE, VALOR, PEDIDO_VENDA, TRANSACAO FROM DBA.TBRECPREDATADO ORDER BY 1"),
              (Rows{{"000101", "50.25", "0000042", "NULL"}, {"000102", "50.25", "0000042", "NULL"}}));
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBRECORIGEM"), 0);
}

// The numbers: an order the official database lacks is no row and no failure; a new number is
// drawn for an order not copied yet, past the numbers another order of either database has; the
// order found again under it, by a new-number copy or by an own-number one, is not written twice.
TEST_F(VendaTest, TheNumberAnOrderIsWrittenUnder) {
    // Neither 0000099, which the official database lacks, nor 0000042 with nature 9999, which is
    // not seeded, is read. Both copies succeed with nothing read and no number, and the counter
    // stays at 5000.
    for (const auto& [pedido, preparo] : std::vector<std::pair<std::string, std::string>>{
             {"0000099", ""}, {"0000042", "UPDATE DBA.TBVENPEDIDO SET NATUREZA_OPERACAO = 9999"}}) {
        if (!preparo.empty()) run(oficial, preparo);
        const ResultadoVenda v = copia(pedido, true);
        EXPECT_TRUE(v.copia.ok());
        EXPECT_EQ(v.copia.lidos, 0);
        EXPECT_TRUE(v.pedido.empty());
        EXPECT_EQ(one(contingencia, "SELECT ULTIMO FROM DBA.TBGERULTIMOCODIGO"), "5000");  // nothing drawn
    }
    // Restores the only seeded nature so that the order is read again.
    run(oficial, "UPDATE DBA.TBVENPEDIDO SET NATUREZA_OPERACAO = 5102");
    // 5001 is another order of the contingency database, 5002 one of the official database.
    run(contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO) VALUES ('001', '0005001')");
    run(oficial, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO) VALUES ('001', '0005002')");
    ResultadoVenda v = copia("0000042", true);
    ASSERT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
    EXPECT_EQ(v.copia.copiados, 1);
    EXPECT_EQ(v.pedido, "0005003");
    EXPECT_EQ(linhasDoPedido(contingencia, "0005001"), 1);  // left as it was
    // All but the consumer of an order with a customer, under the number written.
    const long long escritas = linhasDoPedido(oficial, "0000042") - 1;
    EXPECT_EQ(linhasDoPedido(contingencia, "0005003"), escritas);
    EXPECT_EQ(linhasDoPedido(contingencia, "0000042"), 0);
    // Only one order besides 0005001 exists, and its REGISTRADO is the official value.
    EXPECT_EQ(rows(contingencia, "SELECT PEDIDO, REGISTRADO FROM DBA.TBVENPEDIDO WHERE PEDIDO <> '0005001'"),
              (Rows{{"0005003", one(oficial, "SELECT REGISTRADO FROM DBA.TBVENPEDIDO WHERE PEDIDO = '0000042'")}}));
    // Found again by its NF-e, under either kind of copy: nothing drawn, nothing written.
    for (const bool novo : {true, false}) {
        v = copia("0000042", novo);
        ASSERT_TRUE(v.copia.ok()) << v.copia.primeiroErro;
        EXPECT_EQ(v.pedido, "0005003");
        EXPECT_EQ(v.copia.ignorados, 1);
    }
    EXPECT_EQ(one(contingencia, "SELECT ULTIMO FROM DBA.TBGERULTIMOCODIGO"), "5003");
    // Two headers: the contingency's own 0005001 and the single copy 0005003.
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO"), 2);
    EXPECT_EQ(linhasDoPedido(contingencia, "0005003"), escritas);
}

}  // namespace
}  // namespace talvex::transfer::testing
