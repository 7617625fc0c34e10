// Coupon files written as orders: every column of every row, the official order's instalments and
// receivables, the files by outcome, and nothing written twice.
#include <gtest/gtest.h>

#include "forms/shell/principal/PedidoCupomFixture.h"
#include "platform/text/Cp1252.h"
#include "support/Bancos.h"

#include <sys/wait.h>
#include <unistd.h>

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

class PedidoCupom : public PedidoCupomFixture {
protected:
    // Every column of the contingency row equals the official one, but those the copy sets.
    void MesmasColunas(const Mapa& oficial, const Mapa& copia, const Mapa& excecoes) {
        ASSERT_FALSE(oficial.empty());
        ASSERT_EQ(oficial.size(), copia.size());
        for (const auto& [coluna, valor] : oficial) {
            const auto e = excecoes.find(coluna);
            EXPECT_EQ(copia.at(coluna), e == excecoes.end() ? valor : e->second) << coluna;
        }
    }
};

TEST_F(PedidoCupom, ANormalFileWhoseOrderTheOfficialDatabaseHolds) {
    TFPRIN& f = AbreCom();
    Grava(f.PastasFC.DirAProcessar, "P0000777_000321.TXT", Normal());
    Reprocessa(f);
    ASSERT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{});
    db::Database& c = f.DatabaseContingencia;
    db::Database& o = f.DatabaseBDQuorvel;
    Mapa cab = Colunas(c, "SELECT * FROM DBA.TBVENPEDIDO WHERE PEDIDO = '0000777'");
    ASSERT_FALSE(cab.empty());
    EXPECT_NE(cab.at("DATA_HORA_VENDA"), "NULL");
    cab.erase("DATA_HORA_VENDA");
    const Mapa esperado = {
        {"EMPRESA", "001"}, {"PEDIDO", "0000777"}, {"AJUSTE_DESCONTO", "0.00"}, {"COMISSIONADO", "0001"},
        {"DATA_PEDIDO", "2025-03-05"}, {"GERA_MANIFESTO", "N"}, {"NATUREZA_OPERACAO", "5"}, {"NOTA_FISCAL", "0000000"},
        {"PROPOSTA", "N"}, {"VALOR_ISS", "0.00"}, {"BASE_CALC_ICMS", "20.00"}, {"CLIENTE", "000042"},
        {"CODIGO_APL_PECA", "NULL"}, {"CODIGO_APL_SERVICO", "NULL"}, {"CODIGO_CCUSTO_PECA", "NULL"},
        {"CODIGO_CCUSTO_SERVICO", "NULL"}, {"COMISSAO_ADICIONAL", "0.00"}, {"CONDICAO_PAGAMENTO", "9"},
        {"CONTRATO", "NULL"}, {"DATA_VENDA", "2025-03-05"}, {"EMPRESA_CCUSTO", "NULL"}, {"GERA_ANALISE_COMPRA", "S"},
        {"GERA_COMISSAO", "N"}, {"GERA_ESTOQUE", "S"}, {"GERA_FINANCEIRO", "N"}, {"ID_MOV_CCUSTO", "NULL"},
        {"INDICE_CONTRATO", "NULL"}, {"MODO_PARCELAS", "A"}, {"MOTIVO_PERDA", "NULL"}, {"NF_SERVICO", "NULL"},
        {"NUMERO_ECF", "000321"}, {"OBSERVACAO", "NULL"}, {"PEDIDO_ORIGEM", "NULL"}, {"REGISTRADO", "S"},
        {"SEQUENCIA_SG_COMPL", "NULL"}, {"SERIE_ECF", "ECF1"}, {"SG_INTERNA", "NULL"}, {"STATUS", "E"},
        {"TIPO_FRETE", "1"}, {"TOTAL_PECA", "25.00"}, {"TOTAL_SERVICO", "0.00"}, {"TRANSPORTADORA", "NULL"},
        {"USUARIO", "MARIA"}, {"VALOR_ICMS", "3.60"}, {"VEICULO", "NULL"}, {"TOTAL_PEDIDO", "25.00"},
        {"NUMERO_COO", "000321"}};
    Mapa padrao = Padroes(c, "TBVENPEDIDO", "EMPRESA, PEDIDO", "'999', '9999999'", "EMPRESA = '999'");
    for (const auto& [coluna, valor] : cab) {
        const auto e = esperado.find(coluna);
        EXPECT_EQ(valor, e == esperado.end() ? padrao.at(coluna) : e->second) << coluna;  // the rest: the defaults
    }

    // Items: every column; the first takes its colour from its description, its rate from the
    // printer's totalizer and the table of the settings; the second is exempt and takes the first
    // table that has it.
    const Mapa item1 = {
        {"EMPRESA", "001"}, {"PEDIDO", "0000777"}, {"PRODUTO", "00000123"}, {"COR", "01"}, {"TAMANHO", "P"},
        {"AGRUPAMENTO", "001"}, {"CONFERIDO_ENTREGA", "N"}, {"IDENTIFICADOR", "0"}, {"QUANTIDADE", "2.000"},
        {"QUANTIDADE_RETIRADA", "0.000"}, {"STATUS", "A"}, {"VALOR_UNIT_SUGERIDO", "10.0000"},
        {"VALOR_UNIT_VENDIDO", "10.0000"}, {"COMISSAO_EXCEDENTE", "0.00"}, {"COMISSAO_GLOBAL", "0.00"},
        {"COMISSAO_TABELA", "0.00"}, {"CUSTO_OPERACIONAL", "0.0000"}, {"CUSTO_PRODUTO", "1.5000"},
        {"CUSTO_PRODUTO_CTB", "1.6000"}, {"JUROS_ORIGINAL", "0.00"}, {"LUCRO_LIQUIDO", "0.0000"},
        {"PERCENTUAL_ICMS", "18.00"}, {"PERCENTUAL_IMPOSTO", "0.00"}, {"PRECO_REPOSICAO", "2.5000"},
        {"PRECO_REPOSICAO_CTB", "2.6000"}, {"TABELA", "1"}, {"VALOR_IPI", "0.00"}, {"VALOR_UNIT_NEGOCIADO", "10.0000"},
        {"ALIQUOTA_ICMS", "18.00"}, {"BASE_CALC_ICMS", "20.00"}, {"AJUSTE_DESCONTO", "0.00"},
        {"VALOR_UNIT_PIS", "0.0000"}, {"VALOR_UNIT_COFINS", "0.0000"}, {"VALOR_ICMS", "3.60"},
        {"PESO_UNITARIO", "0.0000"}, {"ALIQUOTA_IPI", "5.00"}};
    Mapa item2 = item1;
    for (const auto& [k, v] : Mapa{{"PRODUTO", "00000456"}, {"COR", "00"}, {"TAMANHO", "00"}, {"AGRUPAMENTO", "002"},
                                   {"QUANTIDADE", "1.000"}, {"VALOR_UNIT_SUGERIDO", "5.0000"}, {"VALOR_UNIT_VENDIDO", "5.0000"},
                                   {"VALOR_UNIT_NEGOCIADO", "5.0000"}, {"CUSTO_PRODUTO", "3.2500"}, {"CUSTO_PRODUTO_CTB", "3.5000"},
                                   {"PRECO_REPOSICAO", "4.7500"}, {"PRECO_REPOSICAO_CTB", "4.8000"}, {"PERCENTUAL_ICMS", "12.00"},
                                   {"ALIQUOTA_ICMS", "12.00"}, {"BASE_CALC_ICMS", "0.00"}, {"VALOR_ICMS", "0.00"},
                                   {"TABELA", "5"}, {"ALIQUOTA_IPI", "0.00"}})
        item2[k] = v;
    padrao = Padroes(c, "TBVENITENSPEDIDO", "EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO",
                     "'999', '9999999', 'X', 'X', 'X', 'X'", "EMPRESA = '999'");
    for (const auto& [agrupamento, esperadoItem] : {std::pair{"001", item1}, std::pair{"002", item2}}) {
        const Mapa linha = Colunas(c, std::string("SELECT * FROM DBA.TBVENITENSPEDIDO WHERE AGRUPAMENTO = '") + agrupamento + "'");
        ASSERT_FALSE(linha.empty()) << agrupamento;
        for (const auto& [coluna, valor] : linha) {
            const auto e = esperadoItem.find(coluna);
            EXPECT_EQ(valor, e == esperadoItem.end() ? padrao.at(coluna) : e->second) << agrupamento << " " << coluna;
        }
    }
    EXPECT_EQ(Conta(c, "TBVENITENSPEDIDO"), "2");
    EXPECT_EQ(Linha(c, "SELECT * FROM DBA.TBVENCONSUMIDOR"),
              "001|0000777|CONSUMIDOR|NULL|NULL|PA|NULL|NULL|NULL|NULL|MASTER|1|NULL|NULL|NULL|NULL|\n");

    // The official instalments in their order, the total of the items shared, the rounding last.
    EXPECT_EQ(Linha(c, "SELECT * FROM DBA.TBVENPEDIDO_PARCELAS ORDER BY PARCELA"),
              "001|0000777|1|2025-04-05|8.33|2025-04-05|8.33|NULL|\n"
              "001|0000777|2|2025-05-05|8.33|2025-05-05|8.33|NULL|\n"
              "001|0000777|3|2025-06-05|8.34|2025-06-05|8.34|NULL|\n");

    // The receivable origin, its documents and write-offs: the official rows, but what the copy sets.
    const std::string chave = " WHERE CLIENTE = '000042' AND SERIE = 'PV' AND NR_DOCUMENTO = '0000777'";
    MesmasColunas(Colunas(o, "SELECT * FROM DBA.TBRECORIGEM" + chave), Colunas(c, "SELECT * FROM DBA.TBRECORIGEM" + chave),
                  {{"VALOR_DOCUMENTO", "25.00"}, {"CONTRATO", "NULL"}, {"EMPRESA_CCUSTO", "NULL"}, {"CODIGO_CCUSTO", "NULL"},
                   {"INDICE", "NULL"}, {"CONTA_CTB", "NULL"}, {"EMPRESA_APL", "NULL"}, {"CODIGO_APL", "NULL"},
                   {"ID_MOV_CCUSTO", "NULL"}, {"ID_RENEGOCIACAO", "NULL"}, {"ID_INTEGRACAO_CTB", "NULL"}});
    for (const char* parcela : {"001", "002", "003"}) {
        SCOPED_TRACE(parcela);
        const std::string onde = chave + " AND PARCELA = '" + parcela + "'";
        const Mapa oficial = Colunas(o, "SELECT * FROM DBA.TBRECDOCUMENTO" + onde);
        MesmasColunas(oficial, Colunas(c, "SELECT * FROM DBA.TBRECDOCUMENTO" + onde),
                      {{"DATA_VEN_UTIL", oficial.at("DATA_VENCIMENTO")}, {"BANCO", "NULL"}, {"BOLETA", "NULL"},
                       {"DATA_FATURA", "NULL"}, {"COMISSAO", "0.00"}, {"VALOR_EM_INDICE", "0.0000"}});
    }
    for (const char* parcela : {"001", "003"}) {
        SCOPED_TRACE(parcela);
        const std::string onde = chave + " AND PARCELA = '" + parcela + "'";
        MesmasColunas(Colunas(o, "SELECT * FROM DBA.TBRECBAIXA" + onde), Colunas(c, "SELECT * FROM DBA.TBRECBAIXA" + onde),
                      {{"CCUSTO_OUTROS", "NULL"}, {"REGISTRADORA", "NULL"}, {"OPERACAO", "NULL"}, {"MOTIVO_DESCONTO", "NULL"},
                       {"EMPRESA_BAIXA", "001"}, {"ID_INTEGRACAO_CTB", "NULL"}, {"OBSERVACAO", "NULL"}, {"ID_RETORNO", "NULL"},
                       {"PAG_AUTORIZACAO", "NULL"}});
    }
    EXPECT_EQ(Conta(c, "TBRECDOCUMENTO"), "3");
    EXPECT_EQ(Conta(c, "TBRECBAIXA"), "2");

    // The file among the processed ones, as it was.
    EXPECT_TRUE(Nomes(f.PastasFC.DirAProcessar).empty());
    EXPECT_EQ(test::readText(f.PastasFC.DirProcessados / "P0000777_000321.TXT"), Normal());
}


// A virtual file and a normal one the official database does not hold: the consumer nature of
// operation, the view's condition, salesperson and customer, one instalment of the sale total.
TEST_F(PedidoCupom, AVirtualFileAndANormalOneWithoutAnOfficialOrder) {
    TFPRIN& f = AbreCom();
    cupom::VendaCupom virtual_ = Venda("26,00");
    virtual_.itens = {{"00000123", "CAMISA VERDE", "01", "2,000", "10,00", "0,00"},
                      {"00000456", "CALÇA D'ÁGUA", "NN", "1", "5,00", "0,50"}};
    virtual_.vendedor = "12";
    virtual_.condicao = "30 DIAS";
    cupom::VendaCupom normal = virtual_;
    normal.vendedor = "123";
    normal.condicao.reset();
    normal.forma = "3";
    Grava(f.PastasFC.DirAProcessar, "PV0000901_1234.TXT", cupom::EscreveCupom(virtual_));
    Grava(f.PastasFC.DirAProcessar, "P0000902.TXT", cupom::EscreveCupom(normal), 2025, 3, 6, 0, 0, 0);
    Reprocessa(f);
    ASSERT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{});
    db::Database& c = f.DatabaseContingencia;
    const std::string colunas =
        "SELECT PEDIDO, CLIENTE, NATUREZA_OPERACAO, GERA_ANALISE_COMPRA, GERA_COMISSAO, GERA_ESTOQUE, GERA_FINANCEIRO, "
        "CONDICAO_PAGAMENTO, COMISSIONADO, DATA_PEDIDO, DATA_VENDA, BASE_CALC_ICMS, VALOR_ICMS, TOTAL_PECA, TOTAL_PEDIDO, "
        "NUMERO_ECF, NUMERO_COO, SERIE_ECF, USUARIO FROM DBA.TBVENPEDIDO ORDER BY PEDIDO";
    EXPECT_EQ(Linha(c, colunas),
              "0000901|NULL|2|N|S|N|S|7|12|2025-03-05|2025-03-05|20.00|3.60|26.00|26.00|001234|001234|ECF1|MARIA|\n"
              "0000902|000042|2|N|S|N|S|1|0001|2025-03-06|2025-03-06|20.00|3.60|25.00|25.00|NULL|NULL|ECF1|MARIA|\n");
    EXPECT_EQ(Linha(c, "SELECT * FROM DBA.TBVENPEDIDO_PARCELAS ORDER BY PEDIDO"),
              "001|0000901|1|2025-03-05|26.00|2025-03-05|26.00|NULL|\n"
              "001|0000902|1|2025-03-06|26.00|2025-03-06|26.00|NULL|\n");
    EXPECT_EQ(Linha(c, "SELECT PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, ALIQUOTA_ICMS, BASE_CALC_ICMS, VALOR_ICMS "
                       "FROM DBA.TBVENITENSPEDIDO ORDER BY PEDIDO, AGRUPAMENTO"),
              "0000901|00000123|02|M|001|18.00|20.00|3.60|\n0000901|00000456|00|00|002|12.00|0.00|0.00|\n"
              "0000902|00000123|02|M|001|18.00|20.00|3.60|\n0000902|00000456|00|00|002|12.00|0.00|0.00|\n");
    EXPECT_EQ(Conta(c, "TBVENCONSUMIDOR"), "2");
    EXPECT_EQ(Conta(c, "TBRECORIGEM"), "0");
    EXPECT_EQ(Nomes(f.PastasFC.DirProcessados), (std::set<std::string>{"P0000902.TXT", "PV0000901_1234.TXT"}));
    EXPECT_EQ(test::FireTriggers(c, f.SisUsuarioBD), "ON");
}

// The same files again write nothing twice; another file under an order number in use (another
// coupon, another day) is another sale: it never writes onto the order there, and takes a number
// of its own.
TEST_F(PedidoCupom, AnOrderAlreadyThereAndTheSameFilesAgain) {
    TFPRIN& f = AbreCom();
    Grava(f.PastasFC.DirAProcessar, "P0000777_000321.TXT", Normal());
    Grava(f.PastasFC.DirAProcessar, "PV0000901.TXT", Normal());
    Reprocessa(f);
    db::Database& c = f.DatabaseContingencia;
    const std::vector<std::string> tabelas = {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENPEDIDO_PARCELAS", "TBVENCONSUMIDOR",
                                              "TBRECORIGEM", "TBRECDOCUMENTO", "TBRECBAIXA", "TBUNICLIFOR", "TBESTPRODUTO"};
    auto tudo = [&] {
        std::string t;
        for (const std::string& n : tabelas) t += n + "\n" + Linha(c, "SELECT * FROM DBA." + n + " ORDER BY 1, 2, 3");
        return t;
    };
    const std::string antes = tudo();
    // The same files again: nothing written twice, each file once among the processed.
    Grava(f.PastasFC.DirAProcessar, "P0000777_000321.TXT", Normal());
    Grava(f.PastasFC.DirAProcessar, "PV0000901.TXT", Normal());
    Reprocessa(f);
    EXPECT_EQ(tudo(), antes);
    EXPECT_EQ(Nomes(f.PastasFC.DirProcessados), (std::set<std::string>{"P0000777_000321.TXT", "PV0000901.TXT"}));
    EXPECT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{});

    const std::string cabecalho = "SELECT * FROM DBA.TBVENPEDIDO WHERE PEDIDO = '0000901'";
    const Mapa primeiro = Colunas(c, cabecalho);
    Grava(f.PastasFC.DirAProcessar, "PV0000901_4321.TXT", Normal(), 2025, 4, 1);
    Reprocessa(f);
    EXPECT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{});
    EXPECT_EQ(Colunas(c, cabecalho), primeiro);
    EXPECT_EQ(Linha(c, "SELECT NUMERO_ECF, NUMERO_COO, DATA_VENDA FROM DBA.TBVENPEDIDO WHERE PEDIDO NOT IN ('0000777', "
                       "'0000901')"),
              "004321|004321|2025-04-01|\n");
    EXPECT_EQ(Conta(c, "TBVENITENSPEDIDO"), "6");
}

// A writer that fails part way leaves nothing of the order, not even the product it copied for it;
// by hand the file goes to the failed files with its error, otherwise it stays where it was.
TEST_F(PedidoCupom, AWriterThatFailsMidwayLeavesNoRow) {
    auto o = db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA");
    o->execute("INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, POSSUI_GRADE) VALUES ('001', '00000789', 'MEIA', 'N')");
    o.reset();
    TFPRIN& f = AbreCom();
    cupom::VendaCupom v = Venda();
    v.itens = {{"00000789", "MEIA", "01", "1", "3,00", "0"}, {"00000456", "CALÇA D'ÁGUA", "01", "dois", "5,00", "0"}};
    const std::string bytes = cupom::EscreveCupom(v);
    Grava(f.PastasFC.DirAProcessar, "P0000903.TXT", bytes);
    db::Database& c = f.DatabaseContingencia;
    const std::vector<std::string> tabelas = {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENPEDIDO_PARCELAS", "TBVENCONSUMIDOR"};

    // Not moved (the loop has not run by hand yet): the file stays, an error file says why.
    f.BitBtnVisualizar.click();
    f.CheckListBoxClick();
    EXPECT_FALSE(f.GravaPedidoNormal("P0000903.TXT"));
    for (const std::string& t : tabelas) EXPECT_EQ(Conta(c, t), "0") << t;
    EXPECT_EQ(db::testing::scalar(c.connection(), "SELECT COUNT(*) FROM DBA.TBESTPRODUTO WHERE CODIGO_INT = '00000789'"), "0");
    EXPECT_EQ(Nomes(f.PastasFC.DirAProcessar), (std::set<std::string>{"P0000903.TXT"}));
    EXPECT_EQ(Nomes(f.PastasFC.DirNaoProcessados), (std::set<std::string>{"PV0000903_para_uni_Erro.txt"}));
    ASSERT_EQ(f.MemoLogExecucao.lines().count(), 1);
    const std::string linha = f.MemoLogExecucao.lines()[0];
    EXPECT_TRUE(linha.starts_with("Pedido do arquivo de cupom - P0000903.TXT: ")) << linha;
    EXPECT_EQ(linha, "Pedido do arquivo de cupom - P0000903.TXT: Arquivo P0000903.TXT, item 2 (produto 00000456): "
                     "quantidade não é um número: 'dois'");
    EXPECT_EQ(test::readText(f.PastasFC.DirNaoProcessados / "PV0000903_para_uni_Erro.txt"),
              text::Utf8ToCp1252(linha.substr(std::string("Pedido do arquivo de cupom - P0000903.TXT: ").size())) + "\r\n");
    EXPECT_NE(test::FireTriggers(c, f.SisUsuarioBD), "OFF");

    // By hand: moved, with its error file, and the loop goes on with the next file.
    Grava(f.PastasFC.DirAProcessar, "P0000904.TXT", Normal());
    f.MemoLogExecucao.lines().clear();
    dialogs_.clear();
    Reprocessa(f);
    EXPECT_EQ(Nomes(f.PastasFC.DirAProcessar), std::set<std::string>{});
    EXPECT_EQ(Nomes(f.PastasFC.DirNaoProcessados),
              (std::set<std::string>{"P0000903.TXT", "PV0000903_Erro.txt", "PV0000903_para_uni_Erro.txt"}));
    EXPECT_EQ(test::readText(f.PastasFC.DirNaoProcessados / "P0000903.TXT"), bytes);
    EXPECT_EQ(Nomes(f.PastasFC.DirProcessados), (std::set<std::string>{"P0000904.TXT"}));
    EXPECT_EQ(db::testing::scalar(c.connection(), "SELECT LIST(PEDIDO) FROM DBA.TBVENPEDIDO"), "0000904");
    EXPECT_EQ(f.MemoLogExecucao.lines().count(), 1);
    // No box of its own: the end of the loop, then the listing of a folder left empty.
    ASSERT_EQ(dialogs_.messages().size(), 2u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Processo finalizado!");
    EXPECT_EQ(dialogs_.messages()[1].text, "Nenhum arquivo encontrado no diretório , favor verificar!");
}

// A value of the sale that is no number fails its order with a message naming the file, the item
// and the field (the error file holds it too).
TEST_F(PedidoCupom, AValueThatIsNoNumberNamesTheFileTheItemAndTheField) {
    TFPRIN& f = AbreCom();
    cupom::VendaCupom unitario = Venda();
    unitario.itens[0].valorUnitario = "abc";
    cupom::VendaCupom vazio = Venda();
    vazio.itens[1].valorUnitario = "";
    cupom::VendaCupom total = Venda("x");
    Grava(f.PastasFC.DirAProcessar, "P0000910.TXT", cupom::EscreveCupom(unitario));
    Grava(f.PastasFC.DirAProcessar, "P0000911.TXT", cupom::EscreveCupom(vazio));
    Grava(f.PastasFC.DirAProcessar, "P0000912.TXT", cupom::EscreveCupom(total));
    Reprocessa(f);
    const std::vector<std::string> mensagens = {
        "Arquivo P0000910.TXT, item 1 (produto 0000123): valor unitário não é um número: 'abc'",
        "Arquivo P0000911.TXT, item 2 (produto 0000456): valor unitário não é um número: ''",
        "Arquivo P0000912.TXT, total da venda não é um número: 'x'"};
    ASSERT_EQ(f.MemoLogExecucao.lines().count(), 3);
    for (int i = 0; i < 3; ++i) {
        const std::string arquivo = "P000091" + std::to_string(i) + ".TXT";
        EXPECT_EQ(f.MemoLogExecucao.lines()[i], "Pedido do arquivo de cupom - " + arquivo + ": " + mensagens[i]);
        EXPECT_EQ(test::readText(f.PastasFC.DirNaoProcessados / ("PV000091" + std::to_string(i) + "_Erro.txt")),
                  text::Utf8ToCp1252(mensagens[i]) + "\r\n");
    }
    EXPECT_EQ(Conta(f.DatabaseContingencia, "TBVENPEDIDO"), "0");
}

// Either writer handed a name with control characters: its failure is one run-log line, the name
// written out.
TEST_F(PedidoCupom, ANameWithALineFeedIsOneLogLine) {
    TFPRIN& f = AbreCom();
    const struct {
        const char* nome;
        bool virtual_;
        const char* escrito;
    } casos[] = {{"P0000906\n.TXT", false, "P0000906\\n.TXT"}, {"PV0000907\r\x1B.TXT", true, "PV0000907\\r\\x1B.TXT"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.escrito);
        f.MemoLogExecucao.lines().clear();
        Grava(f.PastasFC.DirAProcessar, c.nome, Normal());
        EXPECT_FALSE(c.virtual_ ? f.GravaPedidoVirtual(c.nome) : f.GravaPedidoNormal(c.nome));
        EXPECT_EQ(f.MemoLogExecucao.lines().lines(),
                  std::vector<std::string>{std::string("Pedido do arquivo de cupom - ") + c.escrito +
                                           ": nome que não é de arquivo de cupom"});
    }
}

// The same sale saved in UTF-8 without a byte-order mark is written as the same order: product,
// user and customer as the file holds them, not their bytes read as Windows-1252.
TEST_F(PedidoCupom, ASaleSavedInUtf8WithoutAMarkIsTheSameOrder) {
    TFPRIN& f = AbreCom();
    Grava(f.PastasFC.DirAProcessar, "P0000902.TXT", Normal());
    Grava(f.PastasFC.DirAProcessar, "P0000905.TXT", text::Cp1252ToUtf8(Normal()));
    Reprocessa(f);
    ASSERT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{});
    db::Database& c = f.DatabaseContingencia;
    c.connection().execute("UPDATE DBA.TBVENPEDIDO SET DATA_HORA_VENDA = NULL");
    EXPECT_EQ(Linha(c, "SELECT PRODUTO, USUARIO, CLIENTE FROM DBA.TBVENPEDIDO P JOIN DBA.TBVENITENSPEDIDO I "
                       "ON I.EMPRESA = P.EMPRESA AND I.PEDIDO = P.PEDIDO WHERE P.PEDIDO = '0000905' ORDER BY AGRUPAMENTO"),
              "00000123|MARIA|000042|\n00000456|MARIA|000042|\n");
    for (const char* t : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENCONSUMIDOR", "TBVENPEDIDO_PARCELAS"}) {
        SCOPED_TRACE(t);
        const std::string sql = std::string("SELECT * FROM DBA.") + t + " WHERE PEDIDO = ";
        std::string esperado = Linha(c, sql + "'0000902' ORDER BY 1, 2, 3");
        for (std::size_t p = esperado.find("0000902"); p != std::string::npos; p = esperado.find("0000902", p))
            esperado.replace(p, 7, "0000905");
        EXPECT_EQ(Linha(c, sql + "'0000905' ORDER BY 1, 2, 3"), esperado);
    }
    EXPECT_EQ(Nomes(f.PastasFC.DirProcessados), (std::set<std::string>{"P0000902.TXT", "P0000905.TXT"}));
}

// A failed file whose name the failed files already hold: both are kept, and the run log says so.
TEST_F(PedidoCupom, ATakenNameInTheTargetKeepsBothFiles) {
    TFPRIN& f = AbreCom();
    Grava(f.PastasFC.DirProcessados, "P0000777_000321.TXT", "uma venda anterior");
    Grava(f.PastasFC.DirAProcessar, "P0000777_000321.TXT", Normal());
    Reprocessa(f);
    EXPECT_EQ(test::readText(f.PastasFC.DirProcessados / "P0000777_000321.TXT"), "uma venda anterior");
    EXPECT_EQ(test::readText(f.PastasFC.DirProcessados / "P0000777_000321.2.TXT"), Normal());
    EXPECT_EQ(f.MemoLogExecucao.lines().lines(),
              std::vector<std::string>{"Arquivo P0000777_000321.TXT: já havia outro com este nome em " +
                                       f.PastasFC.DirProcessados.string() + "; gravado como P0000777_000321.2.TXT"});
}

// The official order's instalments in instalment order whatever order its database gives them in,
// and an origin without documents, whose instalments are written once.
TEST_F(PedidoCupom, OfficialInstalmentsInTheirOrderAndEachOnce) {
    auto o = db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA");
    // The official table without its key: rows come back as they were stored.
    o->execute("DROP TABLE DBA.TBVENPEDIDO_PARCELAS");
    o->execute("CREATE TABLE DBA.TBVENPEDIDO_PARCELAS (EMPRESA CHAR(3), PEDIDO CHAR(7), PARCELA INTEGER, VENCIMENTO DATE, "
               "VALOR NUMERIC(15,2), VENCIMENTO_ORIGINAL DATE, VALOR_ORIGINAL NUMERIC(15,2), LOCAL_COBRANCA INTEGER)");
    for (const char* p : {"3, '2025-06-05'", "1, '2025-04-05'", "2, '2025-05-05'"})
        o->execute(std::string("INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VENCIMENTO) VALUES ('001', '0000777', ") + p + ")");
    o->execute("DELETE FROM DBA.TBRECBAIXA");
    o->execute("DELETE FROM DBA.TBRECDOCUMENTO");
    o.reset();
    TFPRIN& f = AbreCom();
    Grava(f.PastasFC.DirAProcessar, "P0000777.TXT", Normal("100,01"));
    Reprocessa(f);
    ASSERT_EQ(f.MemoLogExecucao.lines().lines(), std::vector<std::string>{});
    EXPECT_EQ(Linha(f.DatabaseContingencia, "SELECT PARCELA, VENCIMENTO, VALOR FROM DBA.TBVENPEDIDO_PARCELAS ORDER BY PARCELA"),
              "1|2025-04-05|8.33|\n2|2025-05-05|8.33|\n3|2025-06-05|8.34|\n");
    EXPECT_EQ(Conta(f.DatabaseContingencia, "TBRECORIGEM"), "1");
    EXPECT_EQ(Conta(f.DatabaseContingencia, "TBRECDOCUMENTO"), "0");
}

TEST(ParcelasCupom, TheLastInstalmentTakesUpTheRounding) {
    EXPECT_EQ(transfer::ValoresDasParcelas(100, 3), (std::vector<double>{33.33, 33.33, 33.34}));
    EXPECT_EQ(transfer::ValoresDasParcelas(100.01, 3), (std::vector<double>{33.34, 33.34, 33.33}));
    EXPECT_EQ(transfer::ValoresDasParcelas(0.3, 3), (std::vector<double>{0.1, 0.1, 0.1}));
    EXPECT_EQ(transfer::ValoresDasParcelas(25, 1), (std::vector<double>{25}));
}

}  // namespace
}  // namespace talvex::testing

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// The loop killed at every moment the window breathes (between items, once an order is in, after
// each file): run again, every file is in its folder once and every order is written once, as in
// a run that was never interrupted.
class CupomInterrompido : public PedidoCupomFixture {
protected:
    void Prepara() {
        app_.reset();
        for (const char* b : {"OFICIAL.db", "CONTINGENCIA.db"}) fs::remove(home_ / "data" / b);
        fs::remove_all(home_ / "Reprocessa");
        CriaBanco(home_ / "data" / "OFICIAL.db", std::string(DadosEmpresas) + CadastrosCupom + PedidoOficialCupom);
        CriaBanco(home_ / "data" / "CONTINGENCIA.db", std::string(DadosEmpresas) + CadastrosCupom + ContingenciaCupom);
        const fs::path pasta = home_ / "Reprocessa" / "AProcessar" / "001";
        fs::create_directories(pasta);
        cupom::VendaCupom ruim = Venda();
        ruim.itens[1].quantidade = "dois";
        Grava(pasta, "P0000777_000321.TXT", Normal());
        Grava(pasta, "PV0000901_1234.TXT", Normal("26,00"));
        Grava(pasta, "P0000902.TXT", Normal());
        Grava(pasta, "P0000903.TXT", cupom::EscreveCupom(ruim));
    }
    // The rows of the orders (the server's clock left out) and the folders.
    std::string Estado(TFPRIN& f) {
        db::Database& c = f.DatabaseContingencia;
        c.connection().execute("UPDATE DBA.TBVENPEDIDO SET DATA_HORA_VENDA = NULL");
        std::string t;
        for (const char* n : {"TBVENPEDIDO", "TBVENITENSPEDIDO", "TBVENCONSUMIDOR", "TBVENPEDIDO_PARCELAS", "TBRECORIGEM",
                              "TBRECDOCUMENTO", "TBRECBAIXA", "TBESTPRODUTO", "TBUNICLIFOR"})
            t += std::string(n) + "\n" + Linha(c, std::string("SELECT * FROM DBA.") + n + " ORDER BY 1, 2, 3");
        for (const char* p : {"AProcessar", "Processados", "NaoProcessados"}) {
            t += p;
            for (const std::string& n : Nomes(home_ / "Reprocessa" / p / "001")) t += " " + n;
            t += "\n";
        }
        return t;
    }
};

TEST_F(CupomInterrompido, KilledAndRunAgainLosesNoFileAndWritesNoOrderTwice) {
    Prepara();
    Reprocessa(AbreCom());
    const std::string inteiro = Estado(static_cast<TFPRIN&>(*app_->mainForm()));
    EXPECT_NE(inteiro.find("Processados P0000777_000321.TXT P0000902.TXT PV0000901_1234.TXT"), std::string::npos) << inteiro;
    EXPECT_NE(inteiro.find("NaoProcessados P0000903.TXT PV0000903_Erro.txt"), std::string::npos) << inteiro;
    for (int morte = 1;; ++morte) {
        SCOPED_TRACE(morte);
        Prepara();
        std::fflush(nullptr);
        const pid_t filho = fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            int n = 0;
            loop_.setHostEvents([&] {
                if (++n == morte) _exit(0);
            });
            Reprocessa(AbreCom());
            _exit(1);
        }
        int estado = 0;
        waitpid(filho, &estado, 0);
        ASSERT_TRUE(WIFEXITED(estado));
        if (WEXITSTATUS(estado) == 1) break;  // no breath left to die at
        Reprocessa(AbreCom());
        EXPECT_EQ(Estado(static_cast<TFPRIN&>(*app_->mainForm())), inteiro);
        ASSERT_LT(morte, 100);
    }
}

}  // namespace
}  // namespace talvex::testing
