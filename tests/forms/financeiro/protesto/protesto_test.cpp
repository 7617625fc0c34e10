// The tab "Protesto": the selection from the official database, the printed list of the marked
// documents and the remittance file, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "forms/financeiro/protesto/Protesto.h"
#include "forms/relatorios/RelatoriosFixture.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/text/Cp1252.h"
#include "support/DiscoCheio.h"

namespace talvex::tools::testing {
namespace {

namespace fs = std::filesystem;

// Three customers with open documents in March 2026: José's of three instalments (the third due
// in April, a fourth written off) without a collection place, a company's one at place 5 partly
// paid, a customer without a city at place 7; another company's document is never selected.
constexpr const char* kDados =
    "INSERT INTO DBA.TBGERCIDADE (CODIGO, NOME, ESTADO) VALUES (1, 'Belém', 'PA'), (2, 'Santarém', 'PA')\n"
    "INSERT INTO DBA.TBGEREMPRESA (CODIGO, RAZAO_SOCIAL, ENDERECO, CEP, CODIGO_CIDADE, UF, CGC) VALUES "
    "('001', 'Comercial D''Ávila Ltda', 'Rua das Flores, 12', '66010000', 1, 'PA', '12.345.678/0001-95')\n"
    "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME, ENDERECO, NR_ENDERECO, CEP, BAIRRO, CPF_CGC, CODIGO_CIDADE) VALUES "
    "('000001', 'José D''Ávila', 'Rua São João', '45', '66000000', '  Marco  ', '123.456.789-09', 1), "
    "('000002', 'Comércio Ltda', 'Av. Rio', '300', '68005100', 'Aldeia', '12345678000195', 2), "
    "('000003', 'Sem Cidade', 'Travessa 3', NULL, '01310100', 'Centro', NULL, NULL)\n"
    "INSERT INTO DBA.TBUNIPFISICA (CODIGO, RG) VALUES ('000001', 'MG-12.345')\n"
    "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001'), ('001', '000002'), ('001', '000003'), "
    "('002', '000001')\n"
    "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PEDIDO_VENDA, DATA_EMISSAO) VALUES "
    "('001', '000001', '1', '12345', '0000010', '2026/02/01'), ('001', '000002', 'U', '777', NULL, '2026/02/10'), "
    "('001', '000003', '1', '888', NULL, '2026/02/15'), ('002', '000001', '1', '999', NULL, '2026/02/01')\n"
    "INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, VALOR_AMORTIZADO, "
    "DATA_BAIXA, DATA_VEN_UTIL, LOCAL_COBRANCA) VALUES "
    "('001', '000001', '1', '12345', '001', 400000.00, 0, NULL, '2026/03/05', NULL), "
    "('001', '000001', '1', '12345', '002', 600000.50, 0, NULL, '2026/03/10', NULL), "
    "('001', '000001', '1', '12345', '003', 50, 0, NULL, '2026/04/10', NULL), "
    "('001', '000001', '1', '12345', '004', 70, 70, '2026/03/01', '2026/03/01', NULL), "
    "('001', '000002', 'U', '777', '001', 1234.56, 234.56, NULL, '2026/03/12', 5), "
    "('001', '000003', '1', '888', '001', 99.90, 0, NULL, '2026/03/15', 7), "
    "('002', '000001', '1', '999', '001', 10, 0, NULL, '2026/03/15', NULL)\n";

class Protesto : public RelatoriosFixture {
protected:
    void SetUp() override {
        RelatoriosFixture::SetUp();
        run(oficial, kDados);
        EditDataInicialPro.setText("01/03/2026");
        EditDataFinalPro.setText("31/03/2026");
        EditPortador.setText("917");
        EditNomePortador.setText("Portador Teste");
        EditAgenciaCodCedente.setText("1234-5/678");
        c.DirSql = (dir / "Sqls").string();
        c.PastaPrograma = dir;
    }
    void filtra() { BitBtnFiltrarprotestoClick(c); }
    void imprime() { BitBtn14Click(c); }
    void gera() { BitBtnGerarArqProtestoClick(c); }
    std::vector<std::vector<std::string>> lista() {
        std::vector<std::vector<std::string>> v;
        for (int r = 0; r < tabela->recordCount(); ++r) {
            std::vector<std::string>& l = v.emplace_back();
            for (const db::Column& f : tabela->fields()) l.push_back(tabela->value(r, f.name).toText());
        }
        return v;
    }
    void marca(std::initializer_list<int> linhas) {
        for (int r : linhas) tabela->setValue(r, "SEL", db::Value("S"));
    }
    fs::path arquivo() const { return dir / "Protesto" / "B9171012.261"; }
    std::string contador() { return one(oficial, "SELECT ULTIMO FROM DBA.TBGERULTIMOCODIGO WHERE TABELA = 'TBRECPROTESTO'"); }

    std::unique_ptr<db::MemTable> tabela = NovaTabelaDocProtesto();
    vcl::Edit EditDataInicialPro, EditDataFinalPro, EditLocalcobranca, EditPortador, EditNomePortador,
        EditAgenciaCodCedente;
    vcl::ProgressBar ProgressBarProtesto;
    ContextoProtesto c{oficial,           QueryPesquisa,    *tabela,          EditDataInicialPro,    EditDataFinalPro,
                       EditLocalcobranca, EditPortador,     EditNomePortador, EditAgenciaCodCedente, ProgressBarProtesto,
                       dialogs,           "001",            {},               {}};
};

// Every field of every row: one line per document of its open instalments due in the period.
TEST_F(Protesto, TheSelectionGivesOneLinePerDocumentWithItsOpenInstalmentsInThePeriod) {
    filtra();
    using L = std::vector<std::string>;
    EXPECT_EQ(lista(), (std::vector<L>{
                           {"1", "002", "123451A2", "000001", "José D'Ávila", "2026-02-01", "2026-03-05", "1000000.5", "0",
                            "", "MG-12.345", "123.456.789-09", "Rua São João", "66000000", "Belém", "PA", "  Marco  ", "",
                            "", "N"},
                           {"U", "001", "7771A1", "000002", "Comércio Ltda", "2026-02-10", "2026-03-12", "1234.56",
                            "234.56", "", "", "12345678000195", "Av. Rio", "68005100", "Santarém", "PA", "Aldeia", "5",
                            "", "N"},
                           {"1", "001", "8881A1", "000003", "Sem Cidade", "2026-02-15", "2026-03-15", "99.9", "0", "", "",
                            "", "Travessa 3", "01310100", "", "", "Centro", "7", "", "N"},
                       }));
    const std::string consulta = traco("ConsultaProtesto.txt");
    EXPECT_NE(consulta.find("WHERE TBRECDOCUMENTO.EMPRESA = '001' AND TBRECDOCUMENTO.DATA_BAIXA IS NULL"), std::string::npos);
    EXPECT_NE(consulta.find("TBRECDOCUMENTO.DATA_VEN_UTIL >= '2026/03/01'"), std::string::npos);
}

// A place left out keeps the documents that have no place at all.
TEST_F(Protesto, LeavingAPlaceOutKeepsTheDocumentsWithoutAPlace) {
    EditLocalcobranca.setText("5");
    filtra();
    ASSERT_EQ(tabela->recordCount(), 2);
    EXPECT_EQ(tabela->value(0, "nrdocumento").toText(), "123451A2");
    EXPECT_EQ(tabela->value(1, "nrdocumento").toText(), "8881A1");
}

TEST_F(Protesto, AnInvalidPeriodSelectsNothing) {
    EditDataFinalPro.setText("");
    EXPECT_THROW(filtra(), std::exception);
    EXPECT_EQ(tabela->recordCount(), 0);
}

TEST_F(Protesto, ThePrintedListHoldsTheMarkedDocumentsAndTheirTotal) {
    filtra();
    marca({0, 2});
    imprime();
    ASSERT_EQ(saida().ultimo(), dir / "Relatorios" / "RelacaoProtesto.pdf");
    const std::string t = impresso();
    for (const char* s : {"RELAÇÃO DE DOCUMENTOS ENVIO PARA PROTESTO", "Nr. Documento", "Valor Doc.", "123451A2", "José D'Ávila",
                          "1000000,5", "8881A1", "Sem Cidade", "99,9", "TOTAL", "1000100,4"})
        EXPECT_NE(t.find(s), std::string::npos) << s;
    EXPECT_EQ(t.find("7771A1"), std::string::npos);
    test::PrimeiraPaginaPng(saida().ultimo(), test::PastaDasFiguras() / "protest-report.png", 70);
}

TEST_F(Protesto, WithNothingMarkedTheListIsItsHeaderAndTotal) {
    filtra();
    imprime();
    const std::string t = impresso();
    EXPECT_NE(t.find("RELAÇÃO DE DOCUMENTOS ENVIO PARA PROTESTO"), std::string::npos);
    EXPECT_NE(t.find("TOTAL"), std::string::npos);
    EXPECT_EQ(t.find("123451A2"), std::string::npos);
}

// The list as the file reads it, one row per kind of debtor and amount.
void Linha(db::MemTable& t, const char* nr, const char* parcela, const char* nome, double valor, double pago,
           const char* cpf, const char* cep, const char* cidade, const char* uf, const char* bairro) {
    t.append({{"Serie", "1"}, {"Parcela", parcela}, {"nrdocumento", nr}, {"cliente", "000001"}, {"Nomecliente", nome},
              {"Dataemissao", db::Date{2026, 2, 1}}, {"datevencimento", db::Date{2026, 3, 5}}, {"valortitulo", valor},
              {"valorpago", pago}, {"praca", ""}, {"documento", "MG-12.345"}, {"cpf", cpf}, {"endereco", "Rua São João"},
              {"cep", cep}, {"cidade", cidade}, {"uf", uf}, {"bairro", bairro}, {"localcobranca", ""}, {"SEL", "S"}});
}

// The amounts print in the fields' plain number format, and whole: an amount cut at its box's edge
// would read as another amount (98765432,1).
TEST_F(Protesto, ThePrintedAmountsAndTheirTotalAreNeverCut) {
    tabela->recreate();
    Linha(*tabela, "123451A2", "002", "José D'Ávila", 98765432.19, 0, "123.456.789-09", "66000000", "Belém", "PA", "");
    Linha(*tabela, "7771A1", "001", "Comércio Ltda", 901234567.81, 0, "12345678000195", "68005100", "Belém", "PA", "");
    imprime();
    const std::string t = impresso();
    for (const char* s : {"98765432,19", "901234567,81", "1000000000"})
        EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
}

class ArquivoProtesto : public Protesto {
protected:
    void SetUp() override {
        Protesto::SetUp();
        tabela->recreate();
        // A million and more, a masked CPF, a masked CEP of nine characters.
        Linha(*tabela, "123451A2", "002", "José D'Ávila", 1234567.89, 0, "123.456.789-09", "66000-000", "Belém", "pa", "  Marco  ");
        // A CNPJ of digits, a partly paid document.
        Linha(*tabela, "7771A1", "001", "Comércio Ltda", 1234.56, 234.56, "12.345.678/0001-95", "68005100", "Santarém", "PA", "Aldeia");
        // Neither a CPF nor a city.
        Linha(*tabela, "8881A1", "001", "Sem Cidade", 0.5, 0, "", "01310100", "", "", "");
        tabela->append({{"nrdocumento", "5551A1"}, {"SEL", "N"}});  // not marked
    }
    std::string lido() {
        std::ifstream in(arquivo(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ArquivoProtesto, TheFileIsTheLayoutByteForByte) {
    gera();
    EXPECT_TRUE(mensagens().empty());
    const std::string esperado = test::readText(fs::path(TALVEX_FIXTURES_DIR) / "protesto" / "B9171012.261");
    EXPECT_EQ(lido(), esperado);
}

TEST_F(ArquivoProtesto, ADocumentThatCannotBeWrittenIsNamedAndLeftOutAndTheCountsFollow) {
    Linha(*tabela, "9991A1", "001", "Pagou Demais", 10, 12, "12345678909", "66000000", "Belém", "PA", "");
    Linha(*tabela, "6661A1", "001", "Cep Curto", 10, 0, "12345678909", "6600", "Belém", "PA", "");
    Linha(*tabela, "4441A1", "001", "Doc Estranho", 10, 0, "1234", "66000000", "Belém", "PA", "");
    gera();
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_EQ(mensagens()[0],
              "Validação: Documentos deixados fora do arquivo de protesto:\n"
              "9991A1 - Pagou Demais: valor pago maior que o valor do documento\n"
              "6661A1 - Cep Curto: CEP inválido (6600)\n"
              "4441A1 - Doc Estranho: CPF/CNPJ inválido (1234)");
    // The same file as without them.
    EXPECT_EQ(lido(), test::readText(fs::path(TALVEX_FIXTURES_DIR) / "protesto" / "B9171012.261"));
}

// A CEP, a CPF or a CNPJ kept as a number has lost its leading zeros: it is written back to its
// width (a CEP of seven digits, a CPF or a CNPJ whose check digits hold once padded to 11 or 14). A
// masked one that lacks digits, or a number that is neither, stays out of the file.
TEST_F(ArquivoProtesto, ACepCpfOrCnpjKeptAsANumberIsWrittenBackToItsWidth) {
    struct Aceito {
        const char* cpf;
        const char* cep;
        const char* identificacao;  // type and number, positions 343-359
        const char* cepEscrito;     // positions 416-423
    };
    const Aceito aceitos[] = {
        {"1234567890", "1310100", "00200001234567890", "01310100"},  // 012.345.678-90
        {"191", "01310100", "00200000000000191", "01310100"},        // 000.000.001-91
        {"12345678909", "66000000", "00200012345678909", "66000000"},
        {"123.456.789-09", "66000-000", "00200012345678909", "66000000"},
        {"12345678000195", "1000000", "00112345678000195", "01000000"},
        {"1234567000195", "66000000", "00101234567000195", "66000000"},  // 01.234.567/0001-95
        {"123456000149", "66000000", "00100123456000149", "66000000"},   // 00.123.456/0001-49
        {"", "68005100", "00000000000000000", "68005100"},
    };
    struct Recusado {
        const char* cpf;
        const char* cep;
        const char* motivo;
    };
    const Recusado recusados[] = {
        {"1234567891", "66000000", "CPF/CNPJ inválido (1234567891)"},  // check digits do not hold
        {"1234567000196", "66000000", "CPF/CNPJ inválido (1234567000196)"},
        {"123.456.789-0", "66000000", "CPF/CNPJ inválido (123.456.789-0)"},
        {"12345678909", "131010", "CEP inválido (131010)"},
        {"12345678909", "1310-100", "CEP inválido (1310-100)"},
    };
    tabela->recreate();
    int n = 0;
    for (const Aceito& a : aceitos) {
        const std::string nr = std::to_string(++n) + "1A1";
        Linha(*tabela, nr.c_str(), "001", "Aceito", 10, 0, a.cpf, a.cep, "Belém", "PA", "");
    }
    std::string esperada = "Validação: Documentos deixados fora do arquivo de protesto:";
    for (const Recusado& r : recusados) {
        const std::string nr = std::to_string(++n) + "1A1";
        Linha(*tabela, nr.c_str(), "001", "Recusado", 10, 0, r.cpf, r.cep, "Belém", "PA", "");
        esperada += "\n" + nr + " - Recusado: " + r.motivo;
    }
    gera();
    EXPECT_EQ(mensagens(), std::vector<std::string>{esperada});
    std::vector<std::string> registros;
    const std::string arquivo = lido();
    for (std::size_t i = 0, f; (f = arquivo.find("\r\n", i)) != std::string::npos; i = f + 2)
        registros.push_back(arquivo.substr(i, f - i));
    ASSERT_EQ(registros.size(), std::size(aceitos) + 2);
    for (std::size_t i = 0; i < std::size(aceitos); ++i) {
        SCOPED_TRACE(aceitos[i].cpf);
        const std::string& r = registros[i + 1];
        EXPECT_EQ(r.size(), 600u);
        EXPECT_EQ(r.substr(198, 4), std::to_string(i + 1) + "1A1");
        EXPECT_EQ(r.substr(342, 17), aceitos[i].identificacao);
        EXPECT_EQ(r.substr(415, 8), aceitos[i].cepEscrito);
    }
}

TEST_F(ArquivoProtesto, ASecondPressTakesTheNextNumberFromTheSameCounterRow) {
    gera();
    const std::string primeiro = lido().substr(61, 6);
    gera();
    EXPECT_EQ(lido().substr(61, 6), std::to_string(std::stoi(primeiro) + 1).insert(0, 5, '0').substr(0, 6));
    EXPECT_EQ(one(oficial, "SELECT COUNT(*) FROM DBA.TBGERULTIMOCODIGO WHERE EMPRESA = '001' AND TABELA LIKE 'TBRECPROTESTO%'"),
              "1");
}

// The disk fills while the file is written: the databases have room, the file does not.
TEST_F(ArquivoProtesto, AFileNotWrittenLeavesTheCounterWhereItWas) {
    gera();
    const std::string antes = contador();
    fs::remove(arquivo());
    const auto limite = std::max(fs::file_size(dir / "data" / "OFICIAL.db"), fs::file_size(dir / "data" / "CONTINGENCIA.db")) +
                        (1 << 20);
    for (std::uintmax_t i = 0; i < limite / 600 + 1; ++i)
        Linha(*tabela, "7771A1", "001", "Comércio Ltda", 1234.56, 234.56, "12.345.678/0001-95", "68005100", "Santarém",
              "PA", "Aldeia");
    EXPECT_EQ(test::ComDiscoCheio(limite, [&] { EXPECT_THROW(gera(), talvex::arquivo::ErroGravacao); }), 0);
    EXPECT_EQ(contador(), antes);
    EXPECT_TRUE(fs::is_empty(dir / "Protesto"));
}

// The debtors' names and documents are for the owner's eyes only, as the run logs are.
TEST_F(ArquivoProtesto, TheFileIsReadableByItsOwnerOnly) {
    gera();
    EXPECT_EQ(fs::status(arquivo()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The name taken by a folder: the file cannot stand under it, so the number is not taken and no
// part of the file is left behind.
TEST_F(ArquivoProtesto, AFileThatCannotTakeItsNameLeavesTheCounterAndNoPartOfIt) {
    gera();
    const std::string antes = contador();
    fs::remove(arquivo());
    fs::create_directories(arquivo());
    EXPECT_THROW(gera(), std::exception);
    EXPECT_EQ(contador(), antes);
    EXPECT_TRUE(fs::is_directory(arquivo()));
    std::vector<fs::path> pasta;
    for (const auto& e : fs::directory_iterator(dir / "Protesto")) pasta.push_back(e.path());
    EXPECT_EQ(pasta, std::vector<fs::path>{arquivo()});
}

// The number's commit fails once the file stands under its name: a file whose number was not kept
// is no remittance, so it goes, and the counter stays where it was.
TEST_F(ArquivoProtesto, ACommitThatFailsTakesTheFileAway) {
    gera();
    const std::string antes = contador();
    fs::remove(arquivo());
    referenciaNoCommit(oficial, "OFICIAL",
                       "CREATE TRIGGER SEM_PAI AFTER UPDATE ON TBGERULTIMOCODIGO BEGIN INSERT INTO FILHA (ID, PAI) "
                       "VALUES (1, 99); END");
    try {
        gera();
        ADD_FAILURE() << "gerado";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("FOREIGN KEY constraint failed"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(oficial.InTransaction());
    EXPECT_EQ(contador(), antes);
    EXPECT_TRUE(fs::is_empty(dir / "Protesto"));
}

TEST_F(ArquivoProtesto, NothingMarkedOrNothingWritableWritesNoFileAndTakesNoNumber) {
    for (int r = 0; r < tabela->recordCount(); ++r) tabela->setValue(r, "SEL", db::Value("N"));
    gera();
    EXPECT_EQ(mensagens(), std::vector<std::string>{"Informação: Nenhum doc informado!"});
    dialogs.clear();
    tabela->recreate();
    Linha(*tabela, "6661A1", "001", "Cep Curto", 10, 0, "12345678909", "", "Belém", "PA", "");
    gera();
    EXPECT_EQ(mensagens().size(), 1u);
    EXPECT_FALSE(fs::exists(arquivo()));
    EXPECT_EQ(one(oficial, "SELECT COUNT(*) FROM DBA.TBGERULTIMOCODIGO"), "0");
}

}  // namespace
}  // namespace talvex::tools::testing
