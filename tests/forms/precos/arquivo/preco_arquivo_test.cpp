// The price files: the export's tables read back field by field, the package, the way through a
// real FTP server into another database, and the import's checks, messages and trigger switch.
#include "forms/precos/arquivo/PrecoArquivoFixture.h"
#include "forms/precos/arquivo/PrecoArquivoLayout.h"
#include "platform/dbase/TabelaDbf.h"
#include "platform/processo/Processo.h"
#include "support/Conferencia.h"

#include <cstdint>
#include <functional>

namespace talvex::replication::testing {
namespace {

namespace fs = std::filesystem;
using dbase::Campo;
using dbase::TipoCampo;
using Opcional = std::optional<std::string>;
using transfer::testing::Rows;

// Short aliases for the DBF field types in the expected layouts: character, numeric and date.
const TipoCampo C = TipoCampo::Caractere, N = TipoCampo::Numero, D = TipoCampo::Data;

class PrecoArquivoTest : public PrecoArquivoFixture {
protected:
    // Packs the tables written in the station's folder as the package of the company.
    void empacota(const fs::path& pasta) {
        // The package gets the company's package name but zip format. The loose tables are removed
        // afterwards, so the package is the folder's only copy of them.
        ASSERT_EQ(processo::Executa("7z", {"a", "-tzip", (pasta / pacote()).string(), (pasta / "Preco.DBF").string(),
                                           (pasta / "PrecoValores.DBF").string()})
                      .codigo,
                  0);
        fs::remove(pasta / "Preco.DBF");
        fs::remove(pasta / "PrecoValores.DBF");
    }
    std::string ultimaMensagem() {
        const auto m = dialogs.messages();
        // A missing dialog compares as "<nenhuma>" rather than indexing an empty list.
        return m.empty() ? "<nenhuma>" : m.back().caption + ": " + m.back().text;
    }
    // Every values column except PRECO_VENDA_AUTOMATICO, which the import does not read back.
    // Ordering by id lets two databases be compared row by row.
    static constexpr const char* kValores =
        "SELECT ID_TABPRECOVALORES, EMPRESA_CADASTRO, LUCRO_LIQUIDO, CUSTO_OPERACIONAL, COMISSAO_EXCEDENTE, "
        "COMISSAO_VENDA, PRECO_VENDA_INFORMADO, PRECO_VENDA_SUGERIDO, PRECO_VENDA_MINIMO, QUANTIDADE_MINIMA, "
        "QUANTIDADE_LIMITE, QUANTIDADE_VENDIDA, PRECO_VENDA_MINIMO_LIB, PERC_VENDA_MINIMO, PERC_VENDA_MINIMO_LIB, "
        "PRECO_VENDA_OFFLINE, LUCRO_LIQUIDO_VALOR, OPERA_LUCRO_LIQUIDO_FIXO, TIPO_LUCRO_LIQUIDO, VALOR_MARKUP, "
        "DATA_ULT_ATUALIZACAO, USUARIO_ATUALIZOU, STATUS FROM DBA.TBESTITENSTABELAPRECOVALORES ORDER BY 1";
    // Only company 001's items, ordered by the whole key.
    static constexpr const char* kItens =
        "SELECT EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, STATUS, ID_TABPRECOVALORES "
        "FROM DBA.TBESTITENSTABELAPRECO WHERE EMPRESA = '001' ORDER BY 1, 2, 3, 4, 5";
};

// Name and type are compared in layout order. Width is compared only for character fields, since
// numeric and date expectations leave it unset. A count mismatch stops the check before any
// indexing.
void confereCampos(const dbase::LeituraDbf& t, const std::vector<Campo>& esperados) {
    ASSERT_EQ(t.campos().size(), esperados.size());
    for (std::size_t i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(t.campos()[i].nome, esperados[i].nome) << i;
        EXPECT_EQ(t.campos()[i].tipo, esperados[i].tipo) << esperados[i].nome;
        if (esperados[i].tipo == C) {
            EXPECT_EQ(t.campos()[i].tamanho, esperados[i].tamanho) << esperados[i].nome;
        }
    }
}

TEST_F(PrecoArquivoTest, ExportWritesTheCompanysItemsAndEveryValuesRowFieldByField) {
    precos(oficial);
    auto c = contexto(exporta);
    // The sender is replaced by a command that succeeds without sending, so only the tables and
    // the package are produced.
    c.programas.transferencia = "true";  // nothing to send to
    EXPECT_TRUE(ReplicaPrecosArquivo(c).ok());
    EXPECT_EQ(log(), std::vector<std::string>{});
    // The status label stays empty after an export; after an import it reads "Aguardando
    // replicação...".
    EXPECT_EQ(LabelInfoCad.caption(), "");

    dbase::LeituraDbf preco(exporta / "Preco.DBF");
    // Field names are at most ten characters. Where columns share their first ten, the layout adds
    // ~1, ~2 and so on. Matching the distinct values inserted further down, PRECO_VE~3 is
    // PRECO_VENDA_AUTOMATICO and PERC_VEN~1 is PERC_VENDA_MINIMO_LIB.
    confereCampos(preco, {{"CODIGO_TAB", C, 5}, {"PRODUTO", C, 8}, {"COR", C, 2}, {"TAMANHO", C, 2},
                          {"STATUS", C, 1}, {"ID_TABPREC", C, 30}});
    // Codes and ids travel as text: CODIGO_TAB is C(5) and ID_TABPREC is C(30), so 1234567 reads
    // back as "1234567".
    const std::vector<std::vector<Opcional>> itens{{"1", "00000001", "00", "00", "A", "1"},
                                                   {"2", "00000001", "01", "P", "I", "2"},
                                                   {"12", "00000002", "00", "00", "A", "1234567"}};
    ASSERT_EQ(preco.linhas(), 3);  // company 002's item stays out
    // j walks the layout's field order, which is also the order of each expected row.
    for (int i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(preco.valor(i, preco.campos()[j].nome), itens[i][j]) << i << "," << j;

    dbase::LeituraDbf valores(exporta / "PrecoValores.DBF");
    confereCampos(valores, {{"ID_TABPREC", C, 30}, {"LUCRO_LIQU", N}, {"CUSTO_OPER", N}, {"COMISSAO_E", N},
                            {"COMISSAO_V", N}, {"PRECO_VEND", N}, {"PRECO_VE~1", N}, {"PRECO_VE~2", N},
                            {"QUANTIDADE", N}, {"QUANTIDA~1", N}, {"QUANTIDA~2", N}, {"PRECO_VE~3", C, 1},
                            {"PRECO_VE~4", N}, {"PERC_VENDA", N}, {"PERC_VEN~1", N}, {"PRECO_VE~5", N},
                            {"LUCRO_LI~1", N}, {"OPERA_LUCR", C, 1}, {"TIPO_LUCRO", C, 1}, {"VALOR_MARK", N},
                            {"DATA_ULT_A", D}, {"USUARIO_AT", C, 15}, {"EMPRESA_CA", C, 3}, {"STATUS", C, 1}});
    ASSERT_EQ(valores.linhas(), 3);  // every company's values rows
    // Spot checks: numbers come back with six decimals (12.3456 as "12.345600"), empty columns
    // read as nullopt, and a quote, a backslash and the word NULL in text round-trip literally.
    const struct {
        int linha;
        const char* campo;
        Opcional valor;
    } casos[] = {
        {0, "ID_TABPREC", "1"},           {0, "LUCRO_LIQU", "12.345600"},    {0, "PRECO_VE~3", "S"},
        {0, "DATA_ULT_A", "2024-03-05"},  {0, "USUARIO_AT", "JOSÉ AÇAÍ"},    {0, "QUANTIDA~1", "100.500000"},
        {1, "LUCRO_LIQU", "-3.500000"},   {1, "CUSTO_OPER", std::nullopt},   {1, "DATA_ULT_A", std::nullopt},
        {1, "USUARIO_AT", std::nullopt},  {1, "EMPRESA_CA", "002"},          {1, "STATUS", "I"},
        {2, "ID_TABPREC", "1234567"},     {2, "LUCRO_LIQU", "99999999999.999900"},
        {2, "CUSTO_OPER", "0.000100"},    {2, "DATA_ULT_A", "1900-01-01"},   {2, "USUARIO_AT", "O'BRIEN \\ NULL"},
    };
    for (const auto& k : casos) EXPECT_EQ(valores.valor(k.linha, k.campo), k.valor) << k.linha << " " << k.campo;
    // The raw file is searched, not the reader's decoded value, so this pins the bytes the file
    // stores for the user name.
    EXPECT_NE(test::readText(exporta / "PrecoValores.DBF").find("JOS\xC9 A\xC7" "A\xCD"), std::string::npos);
}

// Every field of both tables read against the layout from rows whose every column holds a value of
// its own, with the table reader alone: a field that carries another column's value shows, whatever
// the import would read back.
TEST_F(PrecoArquivoTest, EveryFieldHoldsItsOwnColumn) {
    // Every column gets a value no other column has (1.01 to 16.16, distinct letters), so two
    // fields swapped in the layout show up as a mismatch.
    run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, LUCRO_LIQUIDO, CUSTO_OPERACIONAL, "
                 "COMISSAO_EXCEDENTE, COMISSAO_VENDA, PRECO_VENDA_INFORMADO, PRECO_VENDA_SUGERIDO, PRECO_VENDA_MINIMO, "
                 "QUANTIDADE_MINIMA, QUANTIDADE_LIMITE, QUANTIDADE_VENDIDA, PRECO_VENDA_AUTOMATICO, "
                 "PRECO_VENDA_MINIMO_LIB, PERC_VENDA_MINIMO, PERC_VENDA_MINIMO_LIB, PRECO_VENDA_OFFLINE, "
                 "LUCRO_LIQUIDO_VALOR, OPERA_LUCRO_LIQUIDO_FIXO, TIPO_LUCRO_LIQUIDO, VALOR_MARKUP, DATA_ULT_ATUALIZACAO, "
                 "USUARIO_ATUALIZOU, EMPRESA_CADASTRO, STATUS) VALUES (77, 1.01, 2.02, 3.03, 4.04, 5.05, 6.06, 7.07, "
                 "8.08, 9.09, 10.1, 'S', 11.11, 12.12, 13.13, 14.14, 15.15, 'F', 'V', 16.16, '2023/07/09', "
                 "'USUÁRIO 77', '077', 'Z')");
    run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, STATUS, "
                 "ID_TABPRECOVALORES) VALUES ('001', 345, '00000077', 'AZ', 'GG', 'X', 77)");
    auto c = contexto(exporta);
    c.programas.transferencia = "true";
    ASSERT_TRUE(ReplicaPrecosArquivo(c).ok());

    // Finds the row whose key field equals the given text, with the last match winning. It then
    // asserts that the listed fields cover every field in the table.
    const auto confere = [](const dbase::LeituraDbf& t, const char* chave, const char* valorDaChave,
                            const std::vector<std::pair<const char*, const char*>>& campos) {
        int linha = -1;
        for (int i = 0; i < t.linhas(); ++i)
            if (t.valor(i, chave) == Opcional(valorDaChave)) linha = i;
        ASSERT_GE(linha, 0) << valorDaChave;
        ASSERT_EQ(t.campos().size(), campos.size());
        for (const auto& [campo, esperado] : campos) {
            const Opcional v = t.valor(linha, campo);
            ASSERT_TRUE(v.has_value()) << campo;
            // Numbers compare as doubles only when the expected text starts with a digit and has a
            // dot. "10.1" matches the file's "10.100000", while "77", "00000077" and "2023-07-09"
            // compare as text.
            const bool numero = esperado[0] >= '0' && esperado[0] <= '9' && std::string(esperado).find('.') != std::string::npos;
            if (numero) EXPECT_DOUBLE_EQ(std::stod(*v), std::stod(esperado)) << campo;
            else EXPECT_EQ(*v, esperado) << campo;
        }
    };
    confere(dbase::LeituraDbf(exporta / "PrecoValores.DBF"), "ID_TABPREC", "77",
            {{"ID_TABPREC", "77"},        {"LUCRO_LIQU", "1.01"},  {"CUSTO_OPER", "2.02"},  {"COMISSAO_E", "3.03"},
             {"COMISSAO_V", "4.04"},      {"PRECO_VEND", "5.05"},  {"PRECO_VE~1", "6.06"},  {"PRECO_VE~2", "7.07"},
             {"QUANTIDADE", "8.08"},      {"QUANTIDA~1", "9.09"},  {"QUANTIDA~2", "10.1"},  {"PRECO_VE~3", "S"},
             {"PRECO_VE~4", "11.11"},     {"PERC_VENDA", "12.12"}, {"PERC_VEN~1", "13.13"}, {"PRECO_VE~5", "14.14"},
             {"LUCRO_LI~1", "15.15"},     {"OPERA_LUCR", "F"},     {"TIPO_LUCRO", "V"},     {"VALOR_MARK", "16.16"},
             {"DATA_ULT_A", "2023-07-09"}, {"USUARIO_AT", "USUÁRIO 77"}, {"EMPRESA_CA", "077"}, {"STATUS", "Z"}});
    confere(dbase::LeituraDbf(exporta / "Preco.DBF"), "ID_TABPREC", "77",
            {{"CODIGO_TAB", "345"}, {"PRODUTO", "00000077"}, {"COR", "AZ"}, {"TAMANHO", "GG"}, {"STATUS", "X"},
             {"ID_TABPREC", "77"}});
}

TEST_F(PrecoArquivoTest, ThePackageHoldsTheTwoPriceTablesOnly) {
    precos(oficial);
    // Other DBF files lying in the export folder must stay out of the package.
    for (const char* outro : {"CLIENTES.DBF", "PRODUTOS.DBF"}) std::ofstream(exporta / outro) << "cadastro";
    auto c = contexto(exporta);
    c.programas.transferencia = "true";
    EXPECT_TRUE(ReplicaPrecosArquivo(c).ok());
    EXPECT_EQ(conteudo(exporta / pacote()), (std::vector<std::string>{"Preco.DBF", "PrecoValores.DBF"}));
}

TEST_F(PrecoArquivoTest, ExportThroughTheServerAndImportGiveEqualRows) {
    ServidorFtp ftp(servidor, "loja", "segredo");
    configuraFtp(exporta, ftp.porta);
    configuraFtp(importa, ftp.porta);
    precos(oficial);
    // Present in the destination: updated from the file (the registering company stays).
    run(contingencia, "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, EMPRESA_CADASTRO, "
                      "LUCRO_LIQUIDO, STATUS) VALUES (2, '002', 99, 'A')");
    // This item exists in the destination with status 'I' and must end up equal to the official
    // row.
    run(contingencia, "INSERT INTO DBA.TBESTITENSTABELAPRECO VALUES ('001', 1, '00000001', '00', '00', 'I', 2)");

    auto exp = contexto(exporta);
    const copiador::ResultadoCopia r = ReplicaPrecosArquivo(exp);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    // Config.ini's Pasta=precos/matriz is why the package lands in that subfolder of the server's
    // root.
    EXPECT_TRUE(fs::exists(servidor / "precos" / "matriz" / pacote()));

    auto imp = contexto(importa);
    const ResultadoLeituraPreco lido = ButtonLerPrecoArqClick(imp);
    EXPECT_EQ(log(), std::vector<std::string>{});
    EXPECT_TRUE(lido.concluida);
    EXPECT_EQ(ultimaMensagem(), "Informação: Copia de preços do arquivo realizado com sucesso!");
    // Every column of every row; the file's automatic-price flag is never read back.
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBESTITENSTABELAPRECOVALORES",
                                     .excecoes = {{"PRECO_VENDA_AUTOMATICO", test::vira::Fixo("N")}}}));
    EXPECT_TRUE(test::ConfereLinhas(oficial.connection(), contingencia.connection(),
                                    {.tabela = "TBESTITENSTABELAPRECO", .origem = "EMPRESA = '001'"}));
    EXPECT_EQ(fireTriggers(), "ON");
    // After a good import the station keeps no tables and no package, and the RetFTP answer folder
    // is left empty.
    for (const char* f : {"Preco.DBF", "PrecoValores.DBF", "12345678000190_banco.7z"}) EXPECT_FALSE(fs::exists(importa / f)) << f;
    EXPECT_TRUE(fs::is_empty(importa / "RetFTP"));
    EXPECT_EQ(LabelInfoCad.caption(), "Aguardando replicação...");
}

TEST_F(PrecoArquivoTest, AFileWithAStatementForACodeAndAnIdThatIsNoNumberChangesNothing) {
    run(contingencia, "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, LUCRO_LIQUIDO) VALUES (1, 5)");
    run(contingencia, "INSERT INTO DBA.TBESTITENSTABELAPRECO VALUES ('001', 1, '00000001', '00', '00', 'A', 1)");
    const auto antes = rows(contingencia, kValores), itensAntes = rows(contingencia, kItens);
    {
        // The tables are written directly with the layout, so fields can hold text the export
        // never writes.
        dbase::EscritaDbf p(importa / "Preco.DBF", CamposDe(LayoutPreco()));
        p.adiciona({"1)--", "00000001", "00", "00", "I", "1"});
        p.adiciona({"1", "00000001", "00", "00", "I", "1; DELETE"});
        p.fecha();
        dbase::EscritaDbf v(importa / "PrecoValores.DBF", CamposDe(LayoutPrecoValores()));
        // All 24 fields are null except the id, so the id alone decides each row's fate.
        std::vector<Opcional> linha(24);
        linha[0] = "1 OR 1=1";
        v.adiciona(linha);
        linha[0] = "abc";
        v.adiciona(linha);
        v.fecha();
    }
    empacota(importa);
    dialogs.answer(vcl::mrNo);  // the package at hand is read

    auto c = contexto(importa);
    const ResultadoLeituraPreco r = ButtonLerPrecoArqClick(c);
    EXPECT_FALSE(r.concluida);
    // Four rows refused, two per table. Each log line gives the file, the 1-based row number and
    // the key fields, followed by one count line per table. The values table is read before the
    // items.
    EXPECT_EQ(r.valores.falhas + r.itens.falhas, 4);
    // A refused row writes nothing, and the good rows already there stay as they were.
    EXPECT_EQ(rows(contingencia, kValores), antes);
    EXPECT_EQ(rows(contingencia, kItens), itensAntes);
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "Ler preço arquivo - PrecoValores.DBF linha 1 (ID_TABPREC = '1 OR 1=1'): ID_TABPREC não é um "
                         "número inteiro: '1 OR 1=1'",
                         "Ler preço arquivo - PrecoValores.DBF linha 2 (ID_TABPREC = 'abc'): ID_TABPREC não é um número "
                         "inteiro: 'abc'",
                         "Ler preço arquivo - PrecoValores.DBF: 2 linha(s) ignorada(s)",
                         "Ler preço arquivo - Preco.DBF linha 1 (CODIGO_TAB = '1)--', PRODUTO = '00000001', COR = "
                         "'00', TAMANHO = '00', ID_TABPREC = '1'): CODIGO_TAB não é um código de tabela de 1 a 3 dígitos: "
                         "'1)--'",
                         "Ler preço arquivo - Preco.DBF linha 2 (CODIGO_TAB = '1', PRODUTO = '00000001', COR = '00', "
                         "TAMANHO = '00', ID_TABPREC = '1; DELETE'): ID_TABPREC não é um número inteiro: '1; DELETE'",
                         "Ler preço arquivo - Preco.DBF: 2 linha(s) ignorada(s)"}));
    // No success after the skips, and the program is not ended.
    EXPECT_EQ(ultimaMensagem(), "Validação: Copia de preços do arquivo com 4 linha(s) ignorada(s), veja o log de execução.");
    EXPECT_EQ(fireTriggers(), "ON");
}

// A date the calendar does not have is refused with its row; the good rows go in.
TEST_F(PrecoArquivoTest, AValuesRowWithADateThatDoesNotExistIsSkipped) {
    {
        // An empty items table, so only the values rows are at stake.
        dbase::EscritaDbf p(importa / "Preco.DBF", CamposDe(LayoutPreco()));
        p.fecha();
        dbase::EscritaDbf v(importa / "PrecoValores.DBF", CamposDe(LayoutPrecoValores()));
        std::vector<Opcional> linha(24);
        linha[0] = "5";
        // Index 20 is DATA_ULT_A in layout order. 2024-02-29 exists because 2024 is a leap year,
        // so row 5 goes in.
        linha[20] = "2024-02-29";
        v.adiciona(linha);
        for (const char* data : {"2024-02-31", "2024-13-01", "0000-01-01"}) {
            linha[0] = "6";
            linha[20] = data;
            v.adiciona(linha);
        }
        v.fecha();
    }
    empacota(importa);
    dialogs.answer(vcl::mrNo);
    auto c = contexto(importa);
    const ResultadoLeituraPreco r = ButtonLerPrecoArqClick(c);
    // The three bad rows all carry id 6, so none of them can reach the database by another route.
    EXPECT_EQ(r.valores.falhas, 3);
    EXPECT_EQ(rows(contingencia, "SELECT ID_TABPRECOVALORES, DATA_ULT_ATUALIZACAO FROM DBA.TBESTITENSTABELAPRECOVALORES"),
              (Rows{{"5", "2024-02-29"}}));
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "Ler preço arquivo - PrecoValores.DBF linha 2 (ID_TABPREC = '6'): DATA_ULT_A não é uma data: "
                         "'2024-02-31'",
                         "Ler preço arquivo - PrecoValores.DBF linha 3 (ID_TABPREC = '6'): DATA_ULT_A não é uma data: "
                         "'2024-13-01'",
                         "Ler preço arquivo - PrecoValores.DBF linha 4 (ID_TABPREC = '6'): DATA_ULT_A não é uma data: "
                         "'0000-01-01'",
                         "Ler preço arquivo - PrecoValores.DBF: 3 linha(s) ignorada(s)"}));
}

TEST_F(PrecoArquivoTest, AFetchWithoutAnswerWaitsTheFixedTimesAndKeepsTheEarlierPackage) {
    // A package from an earlier run, which the user asks to fetch again.
    std::ofstream(importa / pacote()) << "pacote anterior";
    dialogs.answer(vcl::mrYes);
    auto c = contexto(importa);
    c.esperas = {};                       // the real waits, counted instead of slept
    c.programas.transferencia = "true";  // ends without writing an answer
    EXPECT_FALSE(ButtonLerPrecoArqClick(c).concluida);
    // The expected total is written as 12000 ms plus 21 waits of 3000 ms, that is 75000 ms over 22
    // calls to the sleep function.
    EXPECT_EQ(dormido, milliseconds(12000 + 21 * 3000));
    EXPECT_EQ(esperas, 22);
    EXPECT_EQ(ultimaMensagem(),
              "Informação: Arquivo do banco de dados não baixado do FTP favor verificar se a internet está ligada, "
              "fechar o aplicativo e tentar novamente.");
    // The failed fetch leaves the earlier package byte for byte.
    EXPECT_EQ(test::readText(importa / pacote()), "pacote anterior");
    // The first dialog is the question about the package already present.
    EXPECT_EQ(dialogs.messages().front().text, "Arquivo de dados já existe,deseja baixar novamente?");
}

TEST_F(PrecoArquivoTest, AnAnswerWithoutPackageShowsItsMessageAndLogsTheReason) {
    ServidorFtp ftp(servidor, "loja", "segredo");
    const struct {
        const char* caso;
        int porta;
        const char* senha;
    } casos[] = {{"senha recusada", ftp.porta, "errada"},
                 {"servidor parado", PortaLivre(), "segredo"},
                 {"pacote ausente no servidor", ftp.porta, "segredo"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        // Log and dialogs are cleared per case because each case asserts exactly one log line.
        MemoLogExecucao.lines().clear();
        dialogs.clear();
        configuraFtp(importa, k.porta, k.senha);
        auto c = contexto(importa);
        EXPECT_FALSE(ButtonLerPrecoArqClick(c).concluida);
        ASSERT_EQ(log().size(), 1u);
        // The box shows the fixed text, a newline, and then the reason the log line carries after
        // this prefix.
        const std::string prefixo = "Ler preço arquivo - 12345678000190_banco.7z: ";
        ASSERT_EQ(log()[0].rfind(prefixo, 0), 0u) << log()[0];
        // The box says why, as the run log does.
        EXPECT_EQ(ultimaMensagem(),
                  "Informação: Não foi possivel baixar o arquivo de dados do ftp, tente novamente daqui a alguns "
                  "minutos ou solicite o envio do arquivo por email!\n" +
                      log()[0].substr(prefixo.size()));
        EXPECT_FALSE(fs::exists(importa / pacote()));
        // Neither the package nor a partial ".baixando" file is left in the folder.
        EXPECT_FALSE(fs::exists(importa / (pacote() + ".baixando")));
    }
}

// A server that takes the login and then stops answering ends the transfer with an error after the
// configured wait, instead of holding the station for ever.
TEST_F(PrecoArquivoTest, AServerThatStopsAnsweringEndsTheFetchWithAnError) {
    fs::create_directories(servidor / "precos" / "matriz");
    std::ofstream(servidor / "precos" / "matriz" / pacote()) << "pacote";
    // A mute server: it accepts the login, and the package exists there, but the fetch gets no
    // reply.
    ServidorFtp ftp(servidor, "loja", "segredo", true);
    // Espera=1 in Config.ini bounds how long the transfer program waits on the silent server.
    configuraFtp(importa, ftp.porta, "segredo", "1");
    const processo::Saida s =
        processo::Executa(talvexftp(), {"B", (importa / "busca.7z").string(), pacote(), "resposta.txt"});
    EXPECT_EQ(s.codigo, 1);
    // The answer file in RetFTP starts with "ERRO\r\n", and no partial destination file remains.
    EXPECT_EQ(test::readText(importa / "RetFTP" / "resposta.txt").rfind("ERRO\r\n", 0), 0u);
    EXPECT_FALSE(fs::exists(importa / "busca.7z"));
}

TEST_F(PrecoArquivoTest, AReaderStationWritesIntoItsOwnDatabase) {
    precos(oficial);
    // The export writes the package into the reader's folder, standing in for a fetched one.
    auto exp = contexto(importa);
    exp.programas.transferencia = "true";
    ASSERT_TRUE(ReplicaPrecosArquivo(exp).ok());
    // The official rows are kept, then deleted, so the import has to restore them exactly.
    const auto valores = rows(oficial, kValores), itens = rows(oficial, kItens);
    run(oficial, "DELETE FROM DBA.TBESTITENSTABELAPRECO");
    run(oficial, "DELETE FROM DBA.TBESTITENSTABELAPRECOVALORES");
    contingencia.Close();  // a reader station has no contingency database

    dialogs.answer(vcl::mrNo);
    // A reader-station context: the import writes into the official database and switches its
    // triggers.
    auto c = contexto(importa, true);
    EXPECT_TRUE(ButtonLerPrecoArqClick(c).concluida);
    EXPECT_EQ(rows(oficial, kValores), valores);
    EXPECT_EQ(rows(oficial, kItens), itens);
    EXPECT_EQ(fireTriggersOficial(), "ON");
}

// A fetch that fails never reads the package an earlier fetch left: its prices may be days old.
TEST_F(PrecoArquivoTest, AFailedFetchNeverReadsAnEarlierPackage) {
    ServidorFtp ftp(servidor, "loja", "segredo");
    precos(oficial);
    auto exp = contexto(importa);
    exp.programas.transferencia = "true";
    ASSERT_TRUE(ReplicaPrecosArquivo(exp).ok());  // the earlier package, lying in the folder
    ASSERT_TRUE(fs::exists(importa / pacote()));

    // A wrong password makes the fetch fail while the earlier package is still in the folder.
    configuraFtp(importa, ftp.porta, "errada");
    dialogs.answer(vcl::mrYes);  // fetch it again
    auto c = contexto(importa);
    EXPECT_FALSE(ButtonLerPrecoArqClick(c).concluida);
    // The contingency tables stay empty, so the earlier package was never read.
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBESTITENSTABELAPRECOVALORES"), "0");
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBESTITENSTABELAPRECO"), "0");
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(ultimaMensagem().rfind("Informação: Não foi possivel baixar o arquivo de dados do ftp", 0), 0u)
        << ultimaMensagem();
    for (const auto& m : dialogs.messages()) EXPECT_EQ(m.text.find("sucesso"), std::string::npos) << m.text;
}

// Files from the server are checked before anything is written: a header that claims rows the file
// does not hold, or a field of another type or width, refuses the file with one run-log line.
TEST_F(PrecoArquivoTest, AHostileFileIsRefusedWholeWithOneLine) {
    precos(oficial);
    auto exp = contexto(importa);
    exp.programas.transferencia = "true";
    ASSERT_TRUE(ReplicaPrecosArquivo(exp).ok());
    const std::string precoBom = test::readText(importa / "Preco.DBF");
    const std::string valoresBom = test::readText(importa / "PrecoValores.DBF");
    const auto escreve = [&](const char* nome, const std::string& bytes) {
        std::ofstream(importa / nome, std::ios::binary | std::ios::trunc) << bytes;
    };
    // Header bytes 4 to 7: the number of records.
    const auto registros = [](std::string bytes, std::uint32_t n) {
        // The count is stored little-endian: 1000 (0x3E8) puts E8 in byte 4 and 03 in byte 5, with
        // zeros after.
        for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(4 + i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return bytes;
    };
    const auto produtoCurto = [&] {
        std::vector<Campo> campos = CamposDe(LayoutPreco());
        // PRODUTO is made C(4) where the layout asks for C(8).
        campos[1].tamanho = 4;  // PRODUTO C(4)
        dbase::EscritaDbf p(importa / "Preco.DBF", campos);
        p.adiciona({"1", "0000", "00", "00", "A", "1"});
        p.fecha();
    };
    const auto numeroComoTexto = [&] {
        std::vector<Campo> campos = CamposDe(LayoutPrecoValores());
        // LUCRO_LIQU becomes character C(20) where the layout asks for numeric N(20,6).
        campos[1] = {"LUCRO_LIQU", TipoCampo::Caractere, 20, 0};
        dbase::EscritaDbf v(importa / "PrecoValores.DBF", campos);
        std::vector<Opcional> linha(24);
        linha[0] = "9";
        v.adiciona(linha);
        v.fecha();
    };
    const struct {
        const char* caso;
        std::function<void()> prepara;
        std::string linha;
    } casos[] = {
        {"1000 records claimed, 3 held", [&] { escreve("Preco.DBF", registros(precoBom, 1000)); },
         "Preco.DBF: Preco.DBF: o cabeçalho declara 1000 registro(s)"},
        {"0x7FFFFFFF records claimed", [&] { escreve("PrecoValores.DBF", registros(valoresBom, 0x7FFFFFFF)); },
         "PrecoValores.DBF: PrecoValores.DBF: o cabeçalho declara 2147483647 registro(s)"},
        {"PRODUTO C(4)", produtoCurto, "Preco.DBF: Preco.DBF: campo PRODUTO é C(4), o leiaute pede C(8)"},
        {"a number as text", numeroComoTexto,
         "PrecoValores.DBF: PrecoValores.DBF: campo LUCRO_LIQU é C(20), o leiaute pede N(20,6)"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        MemoLogExecucao.lines().clear();
        dialogs.clear();
        // The good tables are restored before each case, so each case carries one fault only.
        escreve("Preco.DBF", precoBom);
        escreve("PrecoValores.DBF", valoresBom);
        k.prepara();
        // The old package is deleted first because 7z's "a" adds to an existing archive instead of
        // replacing it.
        fs::remove(importa / pacote());
        empacota(importa);
        dialogs.answer(vcl::mrNo);
        auto c = contexto(importa);
        EXPECT_FALSE(ButtonLerPrecoArqClick(c).concluida);
        ASSERT_EQ(log().size(), 1u);
        EXPECT_EQ(log()[0].rfind("Ler preço arquivo - " + k.linha, 0), 0u) << log()[0];
        EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBESTITENSTABELAPRECOVALORES"), "0");
        EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBESTITENSTABELAPRECO"), "0");
        for (const auto& m : dialogs.messages()) EXPECT_EQ(m.text.find("sucesso"), std::string::npos) << m.text;
        // Whatever the refusal, the import never leaves the contingency triggers set to OFF.
        EXPECT_NE(fireTriggers(), "OFF");
    }
}

// A record marked deleted is no row of the table.
TEST_F(PrecoArquivoTest, RecordsMarkedDeletedAreSkipped) {
    precos(oficial);
    auto exp = contexto(importa);
    exp.programas.transferencia = "true";
    ASSERT_TRUE(ReplicaPrecosArquivo(exp).ok());
    // The second record of each table marked '*'.
    for (const char* nome : {"Preco.DBF", "PrecoValores.DBF"}) {
        std::string s = test::readText(importa / nome);
        // A DBF header stores its own length at bytes 8-9 and the record length at 10-11, both
        // little-endian. Each record starts with its deletion flag, so header length + record
        // length is the second record's flag.
        const std::size_t cabecalho = static_cast<unsigned char>(s[8]) | static_cast<unsigned char>(s[9]) << 8;
        const std::size_t registro = static_cast<unsigned char>(s[10]) | static_cast<unsigned char>(s[11]) << 8;
        s[cabecalho + registro] = '*';
        std::ofstream(importa / nome, std::ios::binary | std::ios::trunc) << s;
    }
    fs::remove(importa / pacote());
    empacota(importa);
    dialogs.answer(vcl::mrNo);
    auto c = contexto(importa);
    EXPECT_TRUE(ButtonLerPrecoArqClick(c).concluida);
    // The second row of each table disappears, and the first and third go in.
    EXPECT_EQ(rows(contingencia, "SELECT ID_TABPRECOVALORES FROM DBA.TBESTITENSTABELAPRECOVALORES ORDER BY 1"),
              (Rows{{"1"}, {"1234567"}}));
    EXPECT_EQ(rows(contingencia, "SELECT CODIGO_TABELA, PRODUTO FROM DBA.TBESTITENSTABELAPRECO ORDER BY 1"),
              (Rows{{"1", "00000001"}, {"12", "00000002"}}));
}

// When the items pass ends by an error the values pass is undone with it, and the triggers are on:
// the switch was inside the transaction. Here the database goes away in the middle of the items.
TEST_F(PrecoArquivoTest, AnItemsPassThatFailsUndoesTheValuesAndLeavesTriggersOn) {
    precos(oficial);
    auto exp = contexto(importa);
    exp.programas.transferencia = "true";
    ASSERT_TRUE(ReplicaPrecosArquivo(exp).ok());
    fs::remove(importa / pacote());
    empacota(importa);

    dialogs.answer(vcl::mrNo);
    auto c = contexto(importa);
    // When the status label shows the items copy, the contingency database is closed, so the next
    // write in that pass fails partway.
    c.copia.ProcessMessages = [&] {
        if (LabelInfoCad.caption().rfind("Copiando preco/prod ", 0) == 0) contingencia.Close();
    };
    EXPECT_ANY_THROW(ButtonLerPrecoArqClick(c));
    // Reopened only to look at what the failed import left behind.
    contingencia.Open();
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBESTITENSTABELAPRECOVALORES"), "0");
    EXPECT_EQ(one(contingencia, "SELECT COUNT(*) FROM DBA.TBESTITENSTABELAPRECO"), "0");
    EXPECT_NE(fireTriggers(), "OFF");
    ASSERT_FALSE(log().empty());
    // The last log line names the items table, where the failure happened.
    EXPECT_EQ(log().back().rfind("Ler preço arquivo - Preco.DBF: ", 0), 0u) << log().back();
}

// A row the file cannot hold as it is stops the export: nothing is packed or sent, one line says why.
TEST_F(PrecoArquivoTest, ARowThatCannotBeWrittenStopsTheExport) {
    precos(oficial);
    // A character the file cannot hold as it is, in a user name.
    run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, USUARIO_ATUALIZOU) VALUES (7, 'Ωmega')");
    const fs::path marca = dir / "enviado";
    const fs::path envia = dir / "envia";
    // The sender only creates a mark file, so a missing mark proves nothing was sent.
    std::ofstream(envia) << "#!/bin/sh\ntouch '" << marca.string() << "'\n";
    fs::permissions(envia, fs::perms::owner_all);
    auto c = contexto(exporta);
    c.programas.transferencia = envia.string();
    const copiador::ResultadoCopia r = ReplicaPrecosArquivo(c);
    EXPECT_EQ(r.falhas, 1);
    // One failure, the export interrupted, and neither the package nor the loose tables left in
    // the folder.
    EXPECT_TRUE(r.interrompida);
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].rfind("Gerar preço arquivo - PrecoValores.DBF (ID_TABPRECOVALORES = 7): ", 0), 0u) << log()[0];
    EXPECT_FALSE(fs::exists(marca));
    for (const std::string& f : {pacote(), std::string("Preco.DBF"), std::string("PrecoValores.DBF")})
        EXPECT_FALSE(fs::exists(exporta / f)) << f;
}

// The programs get each path as it is: a quote or blanks in the station's folder never become a
// switch of the packer.
TEST_F(PrecoArquivoTest, AQuoteInTheFoldersNameReachesThePackerAsItIs) {
    precos(oficial);
    // The folder name holds double quotes and a packer switch. If it were split into arguments,
    // the switch would reach 7z.
    const fs::path pasta = dir / "loja\" -sdel \"x";
    fs::create_directories(pasta);
    auto c = contexto(pasta);
    c.programas.transferencia = "true";
    const copiador::ResultadoCopia r = ReplicaPrecosArquivo(c);
    EXPECT_TRUE(r.ok()) << r.primeiroErro;
    EXPECT_EQ(conteudo(pasta / pacote()), (std::vector<std::string>{"Preco.DBF", "PrecoValores.DBF"}));
    // After a successful export the loose tables stay in the folder; the failing cases remove
    // them.
    EXPECT_TRUE(fs::exists(pasta / "Preco.DBF"));
    EXPECT_TRUE(fs::exists(pasta / "PrecoValores.DBF"));
}

// A pack that fails is one run-log line and nothing is sent or kept, even when it left part of a
// package behind; a send that fails is one line.
TEST_F(PrecoArquivoTest, AFailingPackOrSendIsLoggedOnce) {
    precos(oficial);
    // Programs of the test: a packer that leaves half a package and fails, a sender that marks its call.
    const auto script = [&](const char* nome, const std::string& corpo) {
        const fs::path p = dir / nome;
        std::ofstream(p) << "#!/bin/sh\n" << corpo << "\n";
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    };
    // The packer writes a partial file at its third argument and exits 2. The package must still
    // be gone afterwards, and nothing must be sent.
    const std::string meioPacote = script("meio7z", "printf 'PK' > \"$3\"; exit 2");
    const std::string marcaEnvio = script("envia", "touch \"" + (dir / "enviado").string() + "\"");
    const struct {
        const char* caso;
        std::string compactador;
        std::string linha;
    } casos[] = {
        {"packer fails", "false", "false terminou com código 1"},
        {"half a package", meioPacote, meioPacote + " terminou com código 2"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        MemoLogExecucao.lines().clear();
        // The mark is removed per case, so each case proves on its own that no send happened.
        fs::remove(dir / "enviado");
        auto c = contexto(exporta);
        c.programas.compactador = k.compactador;
        c.programas.transferencia = marcaEnvio;
        const copiador::ResultadoCopia r = ReplicaPrecosArquivo(c);
        EXPECT_EQ(r.falhas, 1);
        EXPECT_EQ(log(), (std::vector<std::string>{"Gerar preço arquivo - 12345678000190_banco.7z: " + k.linha}));
        EXPECT_FALSE(fs::exists(dir / "enviado"));
        EXPECT_FALSE(fs::exists(exporta / pacote()));
    }
    MemoLogExecucao.lines().clear();
    {
        // The real transfer program is pointed at a port nobody listens on. Its exit code 1 and
        // the reason follow the package name on one log line.
        configuraFtp(exporta, PortaLivre());
        auto c = contexto(exporta);
        const copiador::ResultadoCopia r = ReplicaPrecosArquivo(c);
        EXPECT_EQ(r.falhas, 1);
        ASSERT_EQ(log().size(), 1u);
        EXPECT_EQ(log()[0].rfind("Gerar preço arquivo - 12345678000190_banco.7z: " + talvexftp() + " terminou com código 1: ", 0),
                  0u)
            << log()[0];
    }
}

}  // namespace
}  // namespace talvex::replication::testing
