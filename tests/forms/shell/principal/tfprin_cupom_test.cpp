// The coupon-file tab: folders, listing, the view of one sale and the reprocess loop.
#include <gtest/gtest.h>

#include "forms/shell/principal/CupomFixture.h"
#include "platform/text/Cp1252.h"

namespace talvex::testing {
namespace {

namespace fs = std::filesystem;

// Gives these window tests their own suite name; all setup comes from CupomFixture.
class CupomJanela : public CupomFixture {};

TEST_F(CupomJanela, LeavingTheCompanyMakesItsFoldersAndReadsItsData) {
    // Inserts a PA-to-PA ICMS rule of 17 into the official database; the reset releases this
    // handle before the window opens the same file.
    auto c = db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA");
    c->execute("INSERT INTO DBA.TBGERESTADOREGRAICMS (UF_ORIGEM, UF_DESTINO, ALIQUOTA_ICMS) VALUES ('PA', 'PA', 17)");
    c.reset();
    TFPRIN& f = AbreCom("001");
    const fs::path raiz = home_ / "Reprocessa";
    // The root folder plus one folder for company 001 under each of Processados, NaoProcessados
    // and AProcessar must exist after the exit handler runs.
    for (const fs::path& p : {raiz, raiz / "Processados" / "001", raiz / "NaoProcessados" / "001", raiz / "AProcessar" / "001"})
        EXPECT_TRUE(fs::is_directory(p)) << p;
    // The path for NaoProcessadosUNI/001 is recorded in PastasFC, but no such folder is created,
    // not even its parent.
    EXPECT_FALSE(fs::exists(raiz / "NaoProcessadosUNI"));
    EXPECT_EQ(f.XTEditEmpresa.text(), "001");
    // With no backup folder configured, the directory field points at the company's AProcessar
    // folder.
    EXPECT_EQ(f.EditDir.text(), (raiz / "AProcessar" / "001").string());
    EXPECT_EQ(f.PastasFC.DirNaoProcessadosUni, raiz / "NaoProcessadosUNI" / "001");
    EXPECT_EQ(f.fcStatusBar.panels()[0], "Comercial D'Ávila Ltda");
    EXPECT_EQ(f.Cidade, "1");
    EXPECT_EQ(f.UF, "PA");
    // 17 comes from the rule row inserted above, not from the fallback value.
    EXPECT_DOUBLE_EQ(f.AliquotaPadrao, 17.0);
    // A state without a rule of its own: 12.
    f.XTEditEmpresaFC.setText("002");
    // Leaving the company field again reloads the status bar name and the rate for company 002.
    f.XTEditEmpresaFC.onExit();
    EXPECT_EQ(f.fcStatusBar.panels()[0], "Filial Santarém");
    // Company 002 still gets 17, so the inserted rule row covers it as well.
    EXPECT_DOUBLE_EQ(f.AliquotaPadrao, 17.0);
    // With the rule table emptied, the next exit gives the fallback of 12, which shows that the
    // rate is read again on every exit rather than kept from before.
    c = db::openEmbedded(home_ / "data" / "OFICIAL.db", "DBA");
    c->execute("DELETE FROM DBA.TBGERESTADOREGRAICMS");
    c.reset();
    f.XTEditEmpresaFC.onExit();
    EXPECT_DOUBLE_EQ(f.AliquotaPadrao, 12.0);
}

TEST_F(CupomJanela, ABackupFolderServesEveryCompanyAndABadCompanyMakesNothing) {
    // PastaBKP replaces the AProcessar folder as the directory field for any company.
    Config("[ConfigECF]\nPastaBKP=" + (home_ / "bkp").string());
    TFPRIN& f = AbreCom("002");
    EXPECT_EQ(f.EditDir.text(), (home_ / "bkp").string());
    EXPECT_TRUE(fs::is_directory(home_ / "bkp"));
    // The per-company Processados folder is still made even when the backup folder is in use.
    EXPECT_TRUE(fs::is_directory(home_ / "Reprocessa" / "Processados" / "002"));
    dialogs_.clear();
    // ".." as a company must not become a path step: the directory field and DirProcessados are
    // cleared, and one message quotes the value.
    f.XTEditEmpresaFC.setText("..");
    f.XTEditEmpresaFC.onExit();
    EXPECT_EQ(f.EditDir.text(), "");
    // Only 002 is under Processados, so ".." created nothing and reached no folder above it.
    EXPECT_EQ(Nomes(home_ / "Reprocessa" / "Processados"), (std::set<std::string>{"002"}));
    EXPECT_EQ(f.PastasFC.DirProcessados, fs::path());
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Empresa inválida para as pastas dos arquivos de cupom: \"..\"");
}

TEST_F(CupomJanela, TheListingTicksEveryCouponFileAndShowsNothingYet) {
    TFPRIN& f = AbreCom();
    const fs::path pasta = f.PastasFC.DirAProcessar;
    // Only the three names with a P or PV prefix and digits are listed, and the extension may be
    // in either case; the X prefix and the .DOC file are left out.
    for (const char* n : {"PV0000003_1234.TXT", "P0000001.TXT", "p0000002_000011.txt", "X0000004.TXT", "P0000005.DOC"})
        Grava(pasta, n, "x");
    // Before any listing the total field holds only its label.
    EXPECT_EQ(f.EditTotalArq.text(), "Total Arq.:");
    EXPECT_EQ(f.fcStatusBar.panels()[0], "Comercial D'Ávila Ltda");
    f.BitBtnVisualizar.click();
    // The order, P0000001, then p0000002, then PV0000003, matches a case-insensitive sort of the
    // names.
    EXPECT_EQ(f.CheckListBox.items().lines(),
              (std::vector<std::string>{"P0000001.TXT", "p0000002_000011.txt", "PV0000003_1234.TXT"}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.CheckListBox.checked(i));
    EXPECT_EQ(f.CheckListBox.itemIndex(), 0);
    EXPECT_EQ(f.EditTotalArq.text(), "Total Arq.: 3");
    // The order label stays at its caption because listing ticks and selects the files without
    // opening any of them.
    EXPECT_EQ(f.LabelPedido.caption(), "Pedido:");

    for (const char* n : {"PV0000003_1234.TXT", "P0000001.TXT", "p0000002_000011.txt"}) fs::remove(pasta / n);
    dialogs_.clear();
    f.BitBtnVisualizar.click();
    EXPECT_EQ(f.EditTotalArq.text(), "Total Arq.: 0");
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Nenhum arquivo encontrado no diretório , favor verificar!");
    EXPECT_EQ(dialogs_.messages()[0].caption, "Informação");

    // A folder that was listed once and then removed gives an error box with its own caption and
    // icon, and the previous listing is left in place.
    Grava(pasta, "P0000009.TXT", "x");
    f.BitBtnVisualizar.click();
    fs::remove_all(pasta);
    dialogs_.clear();
    f.BitBtnVisualizar.click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].caption, "Erro ao tentar buscar txts");
    EXPECT_EQ(dialogs_.messages()[0].icon, vcl::MsgIcon::Error);
    EXPECT_TRUE(dialogs_.messages()[0].text.starts_with("O seguinte erro ocorreu : ")) << dialogs_.messages()[0].text;
    EXPECT_EQ(f.CheckListBox.items().lines(), (std::vector<std::string>{"P0000009.TXT"}));  // kept
}

TEST_F(CupomJanela, AClickShowsTheSale) {
    TFPRIN& f = AbreCom();
    cupom::VendaCupom v = Venda();
    // The item fields are code, description, ST, quantity, unit price and discount; the grid shows
    // them in another order, and a quantity that is no number gives a total of 0,00.
    v.itens.push_back({"0000789", "MEIA", "01", "três", "2,00", ""});
    Grava(f.PastasFC.DirAProcessar, "PV0001234_5678.TXT", cupom::EscreveCupom(v));
    f.BitBtnVisualizar.click();
    // The handler is called directly; after listing, item 0 is the selected one.
    f.CheckListBoxClick();  // the first file is the selected one
    EXPECT_EQ(f.Memo.lines().count(), 5);
    // The order number is the digits after the PV prefix and before the underscore:
    // "PV0001234_5678" gives "0001234".
    EXPECT_EQ(f.LabelPedido.caption(), "0001234");
    EXPECT_EQ(f.LabelCliente.caption(), "JOÃO D'ÁVILA");
    EXPECT_EQ(f.LabelTotalVenda.caption(), "25,00");
    EXPECT_EQ(f.fcLabelDescontoAcrescimo.caption(), "-0,50");
    EXPECT_EQ(f.fcLabelData.caption(), "05/03/2025 14:07:09");
    EXPECT_EQ(f.fcLabelForma.caption(), "A VISTA");
    EXPECT_EQ(f.fcLabelCondicao.caption(), "30 DIAS");
    EXPECT_EQ(f.fcLabelUsuario.caption(), "MARIA");
    EXPECT_EQ(f.fcLabelVendedor.caption(), "012");
    const std::vector<std::vector<std::string>> grade = {
        {"Código", "Qtd", "Vl.Unit", "Total", "Descricao", "ST", "Desconto"},
        {"0000123", "2,000", "10,00", "20,00", "CAMISA AÇÚCAR", "T01", "0,00"},
        {"0000456", "1", "5,00", "5,00", "CALÇA", "I1", "0,50"},
        {"0000789", "três", "2,00", "0,00", "MEIA", "01", ""},
    };
    ASSERT_EQ(f.StringGridItens.rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(f.StringGridItens.cells(c, r), grade[r][c]) << r << "," << c;
    // Column 4 is the description column; column 3, the total, is right-aligned and column 5, ST,
    // is left-aligned.
    EXPECT_EQ(f.StringGridItens.colWidth(4), 137);
    EXPECT_EQ(f.StringGridItens.colAlignment(3), vcl::Alignment::Right);
    EXPECT_EQ(f.StringGridItens.colAlignment(5), vcl::Alignment::Left);
    // The description field shows the first item's description behind its prefix.
    EXPECT_EQ(f.EditDescricao.text(), "DESCRIÇÃO: CAMISA AÇÚCAR");
}

TEST_F(CupomJanela, WhatATrailerLeavesOutShowsItsDefault) {
    // ComissionadoVirtual is the seller shown when the trailer names none.
    Config("[Inicial]\nComissionadoVirtual=077");
    TFPRIN& f = AbreCom();
    cupom::VendaCupom v = Venda("1.234,56");
    v.vendedor.reset();
    v.usuario.reset();
    v.condicao.reset();
    v.forma = "2";
    // A customer field holding only its label counts as empty and shows CONSUMIDOR.
    v.campoCliente = "CLI.: ";
    v.itens = {{"0000001", "PRIMEIRA", "T", "1", "1.234,56", "0"}};
    // The file is written with the time 31/01/2025 00:00:00, and the date label later shows that
    // day with no time.
    Grava(f.PastasFC.DirAProcessar, "P0000042.TXT", cupom::EscreveCupom(v), 2025, 1, 31, 0, 0, 0);
    f.BitBtnVisualizar.click();
    f.CheckListBoxClick();  // the first file is the selected one
    EXPECT_EQ(f.LabelPedido.caption(), "0000042");
    EXPECT_EQ(f.LabelCliente.caption(), "CONSUMIDOR");
    EXPECT_EQ(f.fcLabelData.caption(), "31/01/2025");
    // A form code is shown as written, "2", and is not turned into a name.
    EXPECT_EQ(f.fcLabelForma.caption(), "2");
    EXPECT_EQ(f.fcLabelCondicao.caption(), "A VISTA");
    EXPECT_EQ(f.fcLabelUsuario.caption(), "REPROCESSA");
    EXPECT_EQ(f.fcLabelVendedor.caption(), "077");
    // One header row plus the single item; its total, 1 × 1.234,56, keeps the thousands separator.
    EXPECT_EQ(f.StringGridItens.rowCount(), 2);
    EXPECT_EQ(f.StringGridItens.cells(3, 1), "1.234,56");
}


// An item without product code keeps its row: every item line has one.
TEST_F(CupomJanela, EveryItemLineHasItsRow) {
    TFPRIN& f = AbreCom();
    cupom::VendaCupom v = Venda();
    // The codeless item goes first, so the two items of Venda move down to rows 2 and 3.
    v.itens.insert(v.itens.begin(), {"", "SEM CÓDIGO", "T", "1", "1,00", "0"});
    Grava(f.PastasFC.DirAProcessar, "P0000043.TXT", cupom::EscreveCupom(v));
    f.BitBtnVisualizar.click();
    f.CheckListBoxClick();
    ASSERT_EQ(f.StringGridItens.rowCount(), 4);
    EXPECT_EQ(f.StringGridItens.cells(4, 1), "SEM CÓDIGO");
    EXPECT_EQ(f.StringGridItens.cells(0, 2), "0000123");
    EXPECT_EQ(f.StringGridItens.cells(0, 3), "0000456");
}
}  // namespace
}  // namespace talvex::testing

namespace talvex::testing {
namespace {

// The loop with writers that note what the view showed them: the writers themselves are tested
// with their orders.
class CupomLaco : public CupomFixture {
protected:
    // One writer call: whether the virtual writer was used, the file name, and the order and total
    // captions the view showed at that moment; the defaulted == lets whole call lists be compared.
    struct Chamada {
        bool virtual_;
        std::string nome, pedido, total;
        bool operator==(const Chamada&) const = default;
    };
    // The loop of the window's tab with these writers.
    void Reprocessa(TFPRIN& f, std::function<bool(const std::string&)> normal = {}) {
        // The window's own context is used, with only the two writers replaced.
        tools::ContextoArquivosCupom c = f.ContextoArquivosCupom();
        c.GravaPedidoVirtual = [this, &f](const std::string& n) {
            chamadas.push_back({true, n, f.LabelPedido.caption(), f.LabelTotalVenda.caption()});
            return true;
        };
        // A writer passed by the test replaces the recording normal writer.
        c.GravaPedidoNormal = normal ? normal : [this, &f](const std::string& n) {
            chamadas.push_back({false, n, f.LabelPedido.caption(), f.LabelTotalVenda.caption()});
            return true;
        };
        tools::ButtonReprocessaClick(c);
    }
    // Calls in the order the loop made them; each test starts with a new fixture, so this starts
    // empty.
    std::vector<Chamada> chamadas;
};

TEST_F(CupomLaco, EachTickedFileGoesToItsWriterAndEveryMalformedOneToTheFailedFiles) {
    TFPRIN& f = AbreCom();
    const fs::path pasta = f.PastasFC.DirAProcessar;
    const std::string boa = cupom::EscreveCupom(Venda("25,00"));
    Grava(pasta, "PV0000001_1234.TXT", boa);
    Grava(pasta, "P0000002_000022.TXT", cupom::EscreveCupom(Venda("7,50")));
    Grava(pasta, "P0000003.TXT", boa);
    Grava(pasta, "P0000004.TXT", "");
    Grava(pasta, "P0000005.TXT", boa.substr(0, boa.size() - 20));
    std::string separadores = boa;
    // Deleting the first 0xB3 separator after CAMISA leaves that item with 5 fields instead of 6.
    separadores.erase(separadores.find('\xB3', separadores.find("CAMISA")), 1);
    Grava(pasta, "P0000006.TXT", separadores);
    // 10 MiB, well past the 1048576-byte limit that the reason quotes.
    Grava(pasta, "P0000007.TXT", std::string(10 * 1024 * 1024, 'A'));
    Grava(pasta, "PXYZ.TXT", boa);
    f.BitBtnVisualizar.click();
    ASSERT_EQ(f.CheckListBox.items().count(), 8);
    ASSERT_EQ(f.CheckListBox.items()[1], "P0000003.TXT");
    // Index 1 is P0000003, which sorts just after P0000002_000022; unticked, it gets no writer
    // call and stays where it is.
    f.CheckListBox.setChecked(1, false);
    std::vector<int> posicoes;
    f.ProgressBar.subscribe([&](vcl::Component&, vcl::Property p) {
        if (p == vcl::Property::Position) posicoes.push_back(f.ProgressBar.position());
    });
    dialogs_.clear();
    Reprocessa(f);

    EXPECT_TRUE(f.MoveArquivos);
    // P names go to the normal writer and PV names to the virtual one, in listing order; the
    // captions show that each file was loaded into the view before its writer ran.
    EXPECT_EQ(chamadas, (std::vector<Chamada>{{false, "P0000002_000022.TXT", "0000002", "7,50"},
                                              {true, "PV0000001_1234.TXT", "0000001", "25,00"}}));
    // One step for every listed file, whether unticked, failed or written, so 1 to 8, then back to
    // 0.
    EXPECT_EQ(posicoes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(f.ProgressBar.max(), 0);
    const fs::path falhas = f.PastasFC.DirNaoProcessados;
    // Each malformed file is moved with its name unchanged, along with an error file named PV plus
    // its digits: "P0000004.TXT" gives "PV0000004_Erro.txt", and a name with no digits keeps its
    // stem, as in "PXYZ_Erro.txt".
    EXPECT_EQ(Nomes(falhas), (std::set<std::string>{"P0000004.TXT", "P0000005.TXT", "P0000006.TXT", "P0000007.TXT",
                                                    "PXYZ.TXT", "PV0000004_Erro.txt", "PV0000005_Erro.txt",
                                                    "PV0000006_Erro.txt", "PV0000007_Erro.txt", "PXYZ_Erro.txt"}));
    // The oversized file is moved whole, not cut at the limit.
    EXPECT_EQ(test::readText(falhas / "P0000007.TXT").size(), 10u * 1024 * 1024);
    EXPECT_EQ(test::readText(falhas / "PV0000006_Erro.txt"),
              "Arquivo fora do formato, linha 2: item com 5 campos; um item tem 6\r\n");
    // One run-log line per failed file, written as the name, then the reason.
    EXPECT_EQ(f.MemoLogExecucao.lines().lines(),
              (std::vector<std::string>{
                  "P0000004.TXT: Arquivo fora do formato, arquivo vazio",
                  "P0000005.TXT: Arquivo fora do formato, linha 4: rodapé cortado: o último campo não termina com o separador",
                  "P0000006.TXT: Arquivo fora do formato, linha 2: item com 5 campos; um item tem 6",
                  "P0000007.TXT: Arquivo fora do formato, arquivo com mais de 1048576 bytes",
                  "PXYZ.TXT: Arquivo fora do formato: nome que não é de arquivo de cupom"}));
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Processo finalizado!");
    EXPECT_EQ(dialogs_.messages()[0].caption, "Informação");
    // Listed again: what is left to process.
    EXPECT_EQ(f.CheckListBox.items().lines(),
              (std::vector<std::string>{"P0000002_000022.TXT", "P0000003.TXT", "PV0000001_1234.TXT"}));
}

TEST_F(CupomLaco, NothingListedNothingToDoAndAWriterThatThrowsEndsTheLoopAfterItsCleanUp) {
    TFPRIN& f = AbreCom();
    dialogs_.clear();
    f.ButtonReprocessa.click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Não existe nenhum pedido no momento para reprocessar!");
    EXPECT_EQ(dialogs_.messages()[0].caption, "Validação");
    // With nothing listed the loop stops before it starts, and MoveArquivos stays false.
    EXPECT_FALSE(f.MoveArquivos);

    for (const char* n : {"P0000001.TXT", "P0000002.TXT"}) Grava(f.PastasFC.DirAProcessar, n, cupom::EscreveCupom(Venda()));
    f.BitBtnVisualizar.click();
    dialogs_.clear();
    // The exception from the writer leaves the loop only after the progress bar is reset, a log
    // line is written and the closing box is shown; both files stay in AProcessar.
    EXPECT_THROW(Reprocessa(f, [](const std::string&) -> bool { throw std::runtime_error("disco cheio"); }),
                 std::runtime_error);
    EXPECT_EQ(f.ProgressBar.position(), 0);
    EXPECT_EQ(f.ProgressBar.max(), 0);
    EXPECT_EQ(f.MemoLogExecucao.lines().lines(), (std::vector<std::string>{"Reprocessamento interrompido: disco cheio"}));
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0].text, "Processo finalizado!");
    EXPECT_EQ(Nomes(f.PastasFC.DirAProcessar), (std::set<std::string>{"P0000001.TXT", "P0000002.TXT"}));
}

// Two failures whose error files share a name: both are kept.
TEST_F(CupomLaco, EveryErrorFileIsKept) {
    TFPRIN& f = AbreCom();
    Grava(f.PastasFC.DirAProcessar, "P0000009.TXT", "");
    // Both names map to the error file PV0000009_Erro.txt; the second one gets ".2" before the
    // extension, so the first one's file is kept.
    Grava(f.PastasFC.DirAProcessar, "PV0000009.TXT", "x\r\n");
    f.BitBtnVisualizar.click();
    Reprocessa(f);
    const fs::path falhas = f.PastasFC.DirNaoProcessados;
    EXPECT_EQ(test::readText(falhas / "PV0000009_Erro.txt"), "Arquivo fora do formato, arquivo vazio\r\n");
    EXPECT_EQ(test::readText(falhas / "PV0000009_Erro.2.txt"),
              "Arquivo fora do formato, linha 1: nenhuma linha de item (o arquivo tem 1 linha)\r\n");
    EXPECT_TRUE(chamadas.empty());
}


// Names the failed files cannot take as they are: a free name whose numbered form passes the file
// system's limit goes under a shorter one, a long name's error file too, and the loop goes on; a
// line feed in a name is written out, one run-log line per event.
TEST_F(CupomLaco, NamesThatDoNotFitOrBreakTheLineNeverStopTheLoop) {
    TFPRIN& f = AbreCom();
    const fs::path pasta = f.PastasFC.DirAProcessar;
    const fs::path falhas = f.PastasFC.DirNaoProcessados;
    // 9 + 242 + 4 = 255 characters; since the name is taken in NaoProcessados, ".2" would make it
    // 257, so the numbered name drops two nines to fit in 255.
    const std::string longo = "P0000002." + std::string(255 - 13, '9') + ".TXT";
    // 1 + 250 + 4 = 255 characters and free in the failed folder, so it moves as is; its error
    // name would be 260 characters and is cut to 199 X's.
    const std::string livre = "P" + std::string(250, 'X') + ".TXT";
    // A line feed inside the name is kept in the moved file's name but is written as "\n" in the
    // run log.
    Grava(pasta, "P0000001\n.TXT", cupom::EscreveCupom(Venda()));
    Grava(pasta, longo, "");
    Grava(falhas, longo, "uma falha anterior");
    Grava(pasta, "P0000003.TXT", cupom::EscreveCupom(Venda()));
    Grava(pasta, livre, cupom::EscreveCupom(Venda()));
    f.BitBtnVisualizar.click();
    ASSERT_EQ(f.CheckListBox.items().count(), 4);
    EXPECT_NO_THROW(Reprocessa(f));
    EXPECT_EQ(chamadas, (std::vector<Chamada>{{false, "P0000003.TXT", "0000003", "25,00"}}));
    // 9 + 240 + 6 = 255: the shortened numbered name.
    const std::string encurtado = "P0000002." + std::string(255 - 15, '9') + ".2.TXT";
    EXPECT_EQ(test::readText(falhas / encurtado), "");
    EXPECT_EQ(test::readText(falhas / longo), "uma falha anterior");
    // The error file of the long name takes its digits, 0000002, behind PV.
    EXPECT_EQ(test::readText(falhas / "PV0000002_Erro.txt"), "Arquivo fora do formato, arquivo vazio\r\n");
    EXPECT_EQ(test::readText(falhas / livre), cupom::EscreveCupom(Venda()));
    EXPECT_EQ(test::readText(falhas / ("P" + std::string(199, 'X') + "_Erro.txt")),
              text::Utf8ToCp1252("Arquivo fora do formato: nome que não é de arquivo de cupom\r\n"));
    EXPECT_EQ(test::readText(falhas / "P0000001\n.TXT"), cupom::EscreveCupom(Venda()));
    EXPECT_EQ(Nomes(pasta), (std::set<std::string>{"P0000003.TXT"}));
    // The rename notice comes before the reason for the long file; the line-feed name sorts first.
    EXPECT_EQ(f.MemoLogExecucao.lines().lines(),
              (std::vector<std::string>{
                  "P0000001\\n.TXT: Arquivo fora do formato: nome que não é de arquivo de cupom",
                  "Arquivo " + longo + ": nome longo demais para a pasta " + falhas.string() + "; gravado como " + encurtado,
                  longo + ": Arquivo fora do formato, arquivo vazio",
                  livre + ": Arquivo fora do formato: nome que não é de arquivo de cupom"}));
}

// A file gone since the listing: a run-log line, and the loop goes on with the next one.
TEST_F(CupomLaco, AFileGoneSinceTheListingIsSaidAndPassedOver) {
    TFPRIN& f = AbreCom();
    // A byte of 0x0A sorts before ".", so "P0000001\n2.TXT" is listed ahead of "P0000001.TXT".
    for (const char* n : {"P0000001.TXT", "P0000001\n2.TXT", "P0000002.TXT"})
        Grava(f.PastasFC.DirAProcessar, n, cupom::EscreveCupom(Venda()));
    f.BitBtnVisualizar.click();
    fs::remove(f.PastasFC.DirAProcessar / "P0000001.TXT");
    fs::remove(f.PastasFC.DirAProcessar / "P0000001\n2.TXT");  // its name is in the reason too
    Reprocessa(f);
    ASSERT_EQ(f.MemoLogExecucao.lines().count(), 2);
    EXPECT_TRUE(f.MemoLogExecucao.lines()[1].starts_with("P0000001.TXT: Não foi possível ler ")) << f.MemoLogExecucao.lines()[1];
    const std::string linha = f.MemoLogExecucao.lines()[0];  // "\n" sorts before "."
    EXPECT_TRUE(linha.starts_with("P0000001\\n2.TXT: Não foi possível ler ")) << linha;
    // The reason repeats the path, and the line feed there is escaped as well, so no raw line feed
    // reaches the memo.
    EXPECT_NE(linha.find("/P0000001\\n2.TXT: "), std::string::npos) << linha;
    EXPECT_EQ(linha.find('\n'), std::string::npos) << linha;
    EXPECT_EQ(chamadas, (std::vector<Chamada>{{false, "P0000002.TXT", "0000002", "25,00"}}));
    // A file that cannot be read is neither moved nor given an error file.
    EXPECT_TRUE(Nomes(f.PastasFC.DirNaoProcessados).empty());
}

}  // namespace
}  // namespace talvex::testing
