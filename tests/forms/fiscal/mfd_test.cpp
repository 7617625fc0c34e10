// "Gera MFD - BD": a fiscal printer's detail-tape dump read into TBPEDIDOMFD and TBPEDIDOITEMMFD.
// The sample dump (fixtures/mfd/mfd_exemplo.txt, Windows-1252) holds five coupons: one with a
// cancelled item, discount and surcharge; one with its quantity and amount on the item line, eleven
// units and a 13-digit code; a cancelled one; another program's (no validation code); and a last one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "forms/comum/FerramentasFixture.h"
#include "forms/fiscal/LeituraMFD.h"
#include "forms/fiscal/TFrmMFDBD.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Lines.h"

namespace talvex::tools::testing {
namespace {

std::string Amostra() {
    return test::readText(std::filesystem::path(TALVEX_FIXTURES_DIR) / "mfd" / "mfd_exemplo.txt");
}

// The first `n` lines of the sample, as a file cut there would be.
std::string Primeiras(int n) {
    const std::string s = Amostra();
    std::size_t fim = 0;
    for (int i = 0; i < n; ++i) fim = s.find("\r\n", fim) + 2;
    return s.substr(0, fim);
}

class MFD : public FerramentasFixture {
protected:
    // Imports `conteudo` into the contingency database (or the official one) as the dialog does.
    void importa(const std::string& conteudo, int banco = 1) {
        const auto arquivo = dir / "mfd.txt";
        std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << conteudo;
        importaDe(arquivo, banco);
    }
    void importaDe(const std::filesystem::path& arquivo, int banco = 1) {
        TFrmMFDBD f({"001", "OFICIAL", "CONTINGENCIA", [this] { ++pumps; }}, dialogs);
        f.FilenameEdit1.setText(arquivo.string());
        f.RadioGroup1.setItemIndex(banco);
        f.BitBtn1.click();
        rotulo = f.cxLabel1.caption();
        habilitado = f.BitBtn1.enabled();
    }
    Rows cupons(db::Database& d) {
        return rows(d, "SELECT IDPEDIDO, EMPRESA, PEDIDO, DATA_VENDA, NUMERO_COO, NUMERO_CUPOM, CPF_CNPJ, NOME_CLIENTE, "
                       "STASTUS, USUARIO, VENDEDOR, CONDICAO, SUBTOTAL, TROCO, DESCONTO, ACRESCIMO, TOTAL "
                       "FROM DBA.TBPEDIDOMFD ORDER BY IDPEDIDO");
    }
    Rows itens(db::Database& d) {
        return rows(d, "SELECT IDPEDIDO, SEQUENCIA, EMPRESA, PRODUTO, QUANTIDADE, VALORUNIT, STATUS "
                       "FROM DBA.TBPEDIDOITEMMFD ORDER BY IDPEDIDO, SEQUENCIA");
    }
    std::string ultimaMensagem() {
        const auto m = dialogs.messages();
        return m.empty() ? "<nenhuma>" : m.back().caption + ": " + m.back().text;
    }
    std::string rotulo;
    bool habilitado = false;
};

// The customer's document and name keep the blanks after them, as far as their columns hold them
// (the second document has five, its column room for two).
const Rows kCupons{
    {"1", "001", "1234567", "2024-03-05 10:15:22", "000456", "000123", "529.982.247-25  ", "MARIA DA CONCEIÇÃO   ", "A",
     "MARIA JOSE", "0012", "001", "209.70", "9.80", "-10.00", "0.50", "200.20"},
    {"2", "001", "7654321", "2024-03-05 11:02:09", "000457", "000124", "11.222.333/0001-81  ", "PADARIA PÃO DE OURO",
     "A", "JOÃO", "0034", "002", "91.00", "0.00", "0.00", "0.00", "91.00"},
    {"3", "001", "", "2024-03-06 08:30:00", "000458", "000125", "", "", "C", "", "", "", "0.00", "0.00", "0.00",
     "0.00", "0.00"},
    {"4", "001", "0000042", "2024-03-06 09:10:00", "000460", "000127", "", "", "A", "ANA", "0001", "003", "89.90",
     "0.00", "0.00", "0.00", "89.90"}};

// The item amount is the line's last number even one blank apart (30,00), eleven units are 11 and a
// quantity on the item line is read there (3); the cancelled item keeps its row with "C".
const Rows kItens{{"1", "1", "001", "00012345", "2.00", "119.80", "A"}, {"1", "2", "001", "00054321", "1.00", "89.90", "A"},
                  {"1", "3", "001", "00077777", "1.00", "9.90", "C"},   {"2", "1", "001", "00011111", "3.00", "30.00", "A"},
                  {"2", "2", "001", "00022222", "11.00", "55.00", "A"}, {"3", "1", "001", "00012345", "1.00", "59.90", "A"},
                  {"4", "1", "001", "00054321", "1.00", "89.90", "A"}};

TEST_F(MFD, TheSampleDumpIsStoredCouponByCoupon) {
    importa(Amostra());
    EXPECT_EQ(cupons(contingencia), kCupons);
    EXPECT_EQ(itens(contingencia), kItens);
    EXPECT_EQ(ultimaMensagem(), "Informação: Arquivo lido com sucesso!");
    EXPECT_EQ(rotulo, "Aguardando...");
    EXPECT_TRUE(habilitado);
    EXPECT_EQ(one(oficial, "SELECT COUNT(*) FROM SYSTABLE WHERE TABLE_NAME = 'TBPEDIDOMFD'"), "0");

    // A second run replaces the first: ids from 1 again. The same dump saved in UTF-8 reads the same.
    importa(text::Cp1252ToUtf8(Amostra()));
    EXPECT_EQ(cupons(contingencia), kCupons);
    EXPECT_EQ(itens(contingencia), kItens);

    // The first item of the radio group is the official database.
    importa(Primeiras(26) + "FIM\r\n", 0);
    EXPECT_EQ(ultimaMensagem(), "Informação: Arquivo lido com sucesso!");
    EXPECT_EQ(cupons(oficial), Rows{kCupons[0]});
    EXPECT_EQ(cupons(contingencia), kCupons);
}

// A dump that cannot be read whole is refused with the line that shows it; the tables keep the
// last dump read.
TEST_F(MFD, ADumpThatDoesNotReadWholeIsRefusedAndTheTablesKeepTheirRows) {
    importa(Amostra());
    std::string nulo = Amostra();
    nulo.insert(nulo.find("NOME:PADARIA"), 1, '\0');
    std::string data = Amostra();
    data.replace(data.find("06/03/2024 09:10:00"), 19, "xx/03/2024 09:10:00");
    std::string cancelado = Amostra();
    cancelado.replace(cancelado.find("cancelamento item:003"), 21, "cancelamento item:x03");
    std::string mesclado = Primeiras(12) + Amostra().substr(Primeiras(26).size());
    const std::pair<std::string, std::string> casos[] = {
        {Primeiras(12), "Linha 12: o arquivo termina no cupom da linha 5 antes de o TOTAL (arquivo incompleto)"},
        {Primeiras(20), "Linha 20: o arquivo termina no cupom da linha 5 antes de o código validador (arquivo incompleto)"},
        {Primeiras(22), "Linha 22: o arquivo termina no cupom da linha 5 antes de o código validador (arquivo incompleto)"},
        {Primeiras(60), "Linha 60: o arquivo termina no cupom da linha 52 antes de o código validador (arquivo incompleto)"},
        {Primeiras(24), "Linha 24: o arquivo termina no cupom da linha 5 antes de a linha de traços do rodapé "
                        "(arquivo incompleto)"},
        {Primeiras(7), "Linha 7: o arquivo termina no cupom da linha 5 antes de \"CUPOM FISCAL\" (arquivo incompleto)"},
        {Primeiras(26) + "10/11/2026 09:30:00 CCF:000502",
         "Linha 27: o arquivo termina no meio da primeira linha de um cupom (arquivo incompleto)"},
        {Primeiras(26) + "10/11/2026 09:3\r\n\r\n",
         "Linha 27: o arquivo termina no meio da primeira linha de um cupom (arquivo incompleto)"},
        {"", "O arquivo MFD está vazio"},
        {"\r\n   \r\n", "O arquivo MFD está vazio"},
        {nulo, "Linha 29: caractere de controle: o arquivo não é um texto de MFD"},
        {data, "Linha 62: data e hora inválidas no início do cupom: 'xx/03/2024 09:10:00'"},
        {cancelado, "Linha 16: número do item cancelado inválido: 'x03'"},
        {mesclado, "Linha 13: novo cupom antes de o TOTAL do cupom da linha 5"},
    };
    for (const auto& [conteudo, motivo] : casos) {
        SCOPED_TRACE(motivo);
        importa(conteudo);
        EXPECT_EQ(ultimaMensagem(), "Validação: Arquivo MFD não importado; as tabelas ficam como estavam.\n" + motivo);
        EXPECT_EQ(cupons(contingencia), kCupons);
        EXPECT_EQ(itens(contingencia), kItens);
        EXPECT_TRUE(habilitado);
        EXPECT_EQ(rotulo, "Aguardando...");
    }
    importa(Primeiras(4));  // a heading and no coupon: nothing to store, and nothing wrong
    EXPECT_EQ(ultimaMensagem(), "Informação: Arquivo lido com sucesso!");
    EXPECT_TRUE(cupons(contingencia).empty());
    EXPECT_TRUE(itens(contingencia).empty());
}

// Run on its own by CTest with a time limit (tests/CMakeLists.txt): every way the text can end
// inside a coupon ends the reading with a refusal on its last line. Only a dump cut between coupons
// reads: before the first, after a footer's dashed line (26, 42), after a cancelled coupon (50, 51),
// after the dashed line that closes another program's coupon (61), and at its end.
TEST_F(MFD, ATruncatedDumpNeverHangs) {
    const std::vector<std::string> linhas = LinhasMFD(Amostra());
    ASSERT_EQ(linhas.size(), 75u);
    const std::map<std::size_t, std::size_t> lidos = {{1, 0},  {2, 0},  {3, 0},  {4, 0},  {26, 1},
                                                      {42, 2}, {50, 3}, {51, 3}, {61, 3}, {74, 4}, {75, 4}};
    for (std::size_t n = 1; n <= linhas.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<std::string> parte(linhas.begin(), linhas.begin() + static_cast<std::ptrdiff_t>(n));
        const auto cupons = lidos.find(n);
        try {
            const std::vector<CupomMFD> c = LeMFD(parte, TFrmMFDBD::ValidadorPadrao);
            if (cupons == lidos.end())
                ADD_FAILURE() << "cut dump read as whole, " << c.size() << " coupons";
            else
                EXPECT_EQ(c.size(), cupons->second);
        } catch (const ErroMFD& e) {
            EXPECT_EQ(cupons, lidos.end()) << e.what();
            EXPECT_EQ(e.linha, static_cast<int>(n));
        }
    }
    importa(Primeiras(40));
    EXPECT_NE(ultimaMensagem().find("arquivo incompleto"), std::string::npos);
}

// Cut at every byte, not only at line ends: a dump that ends inside a coupon, from the first byte of
// its first line to the ten hyphens that close it (or its cancellation marker), is refused on its
// last line; one that ends between coupons reads the coupons before the cut as the whole dump does.
TEST_F(MFD, ADumpCutAtAnyByteIsRefusedUnlessItEndsBetweenCoupons) {
    const std::string amostra = Amostra();
    const std::vector<CupomMFD> inteiros = LeMFD(LinhasMFD(amostra), TFrmMFDBD::ValidadorPadrao);
    ASSERT_EQ(inteiros.size(), 4u);
    struct Cupom {
        std::size_t inicio, inteiro;  // byte offsets: its first line; where it stands whole
        int linha;
    };
    std::vector<Cupom> cupons;
    int linha = 1;
    for (std::size_t i = 0; i < amostra.size(); i = amostra.find("\r\n", i) + 2, ++linha) {
        const std::string l = amostra.substr(i, amostra.find("\r\n", i) - i);
        if (l.find("CCF:") == std::string::npos || l.find("COO:") == std::string::npos) continue;
        const std::size_t tracos = amostra.find("\n----------", i), cancelado = amostra.find("-CUPOM FISCAL CANCELADO-", i);
        cupons.push_back({i, std::min(tracos + 11, cancelado == std::string::npos ? tracos + 11 : cancelado + 24), linha});
    }
    ASSERT_EQ(cupons.size(), 5u);  // another program's among them
    const auto resumo = [](const std::vector<CupomMFD>& c) {
        std::vector<std::string> r;
        for (const CupomMFD& x : c)
            r.push_back(std::to_string(x.linha) + " " + x.ccf + " " + x.coo + " " + x.pedido + " " + x.condicao + " " +
                        std::to_string(x.total) + " " + std::to_string(x.itens.size()) + (x.cancelado ? " C" : ""));
        return r;
    };
    for (std::size_t corte = 0; corte <= amostra.size(); ++corte) {
        const std::string parte = amostra.substr(0, corte);
        SCOPED_TRACE("cortado no byte " + std::to_string(corte) + ": ..." +
                     text::Cp1252ToUtf8(parte.substr(parte.size() > 40 ? parte.size() - 40 : 0)));
        bool dentro = false;
        std::vector<CupomMFD> antes;
        for (const Cupom& c : cupons) {
            dentro = dentro || (c.inicio < corte && corte < c.inteiro);
            if (c.inteiro <= corte)
                for (const CupomMFD& x : inteiros)
                    if (x.linha == c.linha) antes.push_back(x);
        }
        try {
            const std::vector<CupomMFD> lidos = LeMFD(LinhasMFD(parte), TFrmMFDBD::ValidadorPadrao);
            EXPECT_FALSE(dentro) << "lido como inteiro, " << lidos.size() << " cupons";
            EXPECT_EQ(resumo(lidos), resumo(antes));
        } catch (const ErroMFD& e) {
            if (e.linha == 0) {  // nothing but blanks yet
                EXPECT_EQ(parte.find_first_not_of(" \r\n"), std::string::npos) << e.what();
                continue;
            }
            EXPECT_TRUE(dentro) << e.what();
            EXPECT_EQ(e.linha, static_cast<int>(text::SplitLines(parte).size())) << e.what();
        }
    }
}

// Only a regular file is read: a pipe would hold the window, a device never end, and a file above
// the bound is refused before it is read. The tables keep the last dump's rows.
TEST_F(MFD, OnlyARegularFileWithinTheBoundIsRead) {
    importa(Amostra());
    const auto fifo = dir / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto grande = dir / "grande.txt";
    std::ofstream(grande, std::ios::binary) << Amostra();
    std::filesystem::resize_file(grande, TFrmMFDBD::TamanhoMaximo + 1);  // sparse: nothing written
    const std::pair<std::filesystem::path, std::string> casos[] = {
        {dir, "O caminho informado é uma pasta, não um arquivo MFD: " + dir.string()},
        {fifo, "O caminho informado não é um arquivo comum: " + fifo.string()},
        {"/dev/zero", "O caminho informado não é um arquivo comum: /dev/zero"},
        {grande, "O arquivo MFD tem mais de 128 MB: " + grande.string()},
    };
    for (const auto& [arquivo, motivo] : casos) {
        SCOPED_TRACE(motivo);
        importaDe(arquivo);
        EXPECT_EQ(ultimaMensagem(), "Validação: Arquivo MFD não importado; as tabelas ficam como estavam.\n" + motivo);
        EXPECT_EQ(cupons(contingencia), kCupons);
        EXPECT_TRUE(habilitado);
    }
}

// The tables are replaced in one transaction: a statement that fails on the last item of the dump
// leaves the rows of the dump read before, and no transaction open.
TEST_F(MFD, AFailureOnTheLastItemLeavesTheTablesAsTheyWere) {
    importa(Primeiras(26) + "FIM\r\n");
    run(contingencia, "CREATE TABLE DBA.UMA (X INTEGER)");
    run(contingencia, "INSERT INTO DBA.UMA (X) VALUES (1)");
    run(contingencia, "CREATE TABLE DBA.FALHA (X INTEGER NOT NULL)");
    run(contingencia, "CREATE TRIGGER TR_FALHA AFTER INSERT ON DBA.TBPEDIDOITEMMFD REFERENCING NEW AS novo "
                      "FOR EACH ROW BEGIN INSERT INTO DBA.FALHA (X) SELECT NULL FROM DBA.UMA WHERE novo.IDPEDIDO = 4 END");
    dialogs.clear();
    EXPECT_THROW(importa(Amostra()), db::DbError);
    EXPECT_EQ(cupons(contingencia), Rows{kCupons[0]});
    EXPECT_EQ(itens(contingencia), Rows(kItens.begin(), kItens.begin() + 3));
    EXPECT_FALSE(contingencia.InTransaction());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(MFD, TheDialog) {
    TFrmMFDBD f({"001", "OFICIAL", "CONTINGENCIA", {}}, dialogs);
    EXPECT_EQ(f.caption(), "Gera MFD - BD (Tabelas : TBPEDIDOMFD e  TBPEDIDOITEMMFD)");
    EXPECT_EQ(f.RadioGroup1.itemIndex(), 1);
    EXPECT_EQ(f.RadioGroup1.items()[1], "FC");
    EXPECT_EQ(f.EditValidador.text().size(), 32u);
    EXPECT_EQ(f.cxLabel1.caption(), "Aguarde processando...");
    f.FilenameEdit1.setText((dir / "nao_existe.txt").string());
    EXPECT_THROW(f.BitBtn1.click(), std::runtime_error);
    EXPECT_TRUE(f.BitBtn1.enabled());
}

}  // namespace
}  // namespace talvex::tools::testing
