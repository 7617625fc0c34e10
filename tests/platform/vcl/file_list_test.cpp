#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/DateTime.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Form.h"
#include "support/TempDir.h"

using namespace talvex::vcl;
namespace fs = std::filesystem;

TEST(FileListBox, TheMatchingRegularFilesOfTheFolderSortedByName) {
    talvex::test::TempDir dir("lista");
    for (const char* n : {"P0000002.TXT", "p0000001.txt", "PV0000003_1234.TXT", "X0000004.TXT", "P0000005.DOC",
                          ".P0000006.TXT", "P0000007.TXT.tmp"})
        std::ofstream(dir / n) << n;
    fs::create_directory(dir / "P0000008.TXT");
    Form f;
    auto& l = f.add<FileListBox>("FileListBoxCupom");
    l.setMask("P*.TXT");
    int avisos = 0;
    l.subscribe([&](Component&, Property p) { avisos += p == Property::Items; });
    l.setDirectory(dir.path());
    EXPECT_EQ(l.items().lines(), (std::vector<std::string>{"p0000001.txt", "P0000002.TXT", "PV0000003_1234.TXT"}));
    EXPECT_GE(avisos, 1);
    EXPECT_THROW(l.setDirectory(dir / "nao_existe"), fs::filesystem_error);
}

TEST(FileListBox, TheFilesTimeInLocalTime) {
    talvex::test::TempDir dir("hora");
    const fs::path p = dir / "a.txt";
    std::ofstream(p) << "x";
    const auto antes = talvex::rtl::SystemNow();
    fs::last_write_time(p, fs::file_time_type::clock::now());
    const double depois = talvex::rtl::FileDateTime(p);
    EXPECT_NEAR(depois, antes, 5.0 / 86400);
    EXPECT_EQ(talvex::rtl::DecodeTime(depois).millisecond, 0) << "to the second";
}

TEST(CheckListBox, AClickOnAnItemSelectsItThenRunsOnClick) {
    Form f;
    auto& cl = f.add<CheckListBox>("CheckListBox");
    cl.items().assign({"a", "b"});
    f.show();
    int visto = -2;
    cl.onClick = [&] { visto = cl.itemIndex(); };
    cl.userSelect(1);
    EXPECT_EQ(visto, 1);
    cl.userSelect(5);
    EXPECT_EQ(visto, 1);
    auto& sb = f.add<StatusBar>("fcStatusBar");
    sb.panels().add("Aguardando ação ... ");
    EXPECT_EQ(sb.panels()[0], "Aguardando ação ... ");
    auto& g = f.add<StringGrid>("StringGridItens");
    g.setColAlignment(3, Alignment::Right);
    g.setColWidth(3, 79);
    EXPECT_EQ(g.colAlignment(3), Alignment::Right);
    EXPECT_EQ(g.colAlignment(0), Alignment::Left);
    EXPECT_EQ(g.colWidth(3), 79);
    EXPECT_EQ(g.colWidth(9), 0);
}
