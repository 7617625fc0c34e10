// The in-memory table behind the data-set interface, and the grid that reads and edits it.
#include <gtest/gtest.h>

#include "platform/db/MemTable.h"
#include "platform/rtl/ConvertError.h"
#include "platform/vcl/DataGrid.h"
#include "platform/vcl/Form.h"

namespace talvex {
namespace {

using db::FieldType;

db::MemTable tabela() {
    return db::MemTable("T1", {{"Cliente", FieldType::Text, 8, 0},
                               {"Valor", FieldType::Decimal, 0, 0},
                               {"Sel", FieldType::Text, 1, 0},
                               {"DataBaixa", FieldType::Date, 0, 0},
                               {"Seq", FieldType::Integer, 0, 0}});
}

TEST(MemTable, KeepsRowsInOrderWithTheirTypesAndAnswersSumsAndCounts) {
    db::MemTable t = tabela();
    int avisos = 0;
    t.subscribe([&] { ++avisos; });
    t.recreate();
    t.disableControls();
    t.append({{"Cliente", db::Value("000002")}, {"Valor", db::Value(10.25)}, {"DataBaixa", db::Value(db::Date{2024, 3, 5})}});
    t.append({{"cliente", db::Value("D'Ávila")}, {"Valor", db::Value(db::Decimal{"-0.25", 2})}, {"Seq", db::Value(7)}});
    t.append({{"Valor", db::Value(5.0)}});
    t.enableControls();
    EXPECT_EQ(avisos, 2) << "once at recreate, once when controls came back";
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.value(0, "Cliente"), db::Value("000002"));
    EXPECT_EQ(t.value(0, "DataBaixa"), db::Value(db::Date{2024, 3, 5}));
    EXPECT_EQ(t.value(1, "Cliente"), db::Value("D'Ávila"));
    EXPECT_EQ(t.value(1, "Seq"), db::Value(std::int64_t{7}));
    EXPECT_TRUE(t.value(2, "Cliente").isNull());
    EXPECT_TRUE(t.value(9, "Cliente").isNull());
    EXPECT_DOUBLE_EQ(t.sum("Valor"), 15.0);
    EXPECT_EQ(t.count("Cliente"), 2);
    t.setValue(2, "Cliente", db::Value("000009"));
    EXPECT_EQ(t.count("Cliente"), 3);
    EXPECT_THROW(t.value(0, "Nada"), db::DbError);
    EXPECT_THROW(t.setValue(3, "Cliente", db::Value("x")), db::DbError);
    t.recreate();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_DOUBLE_EQ(t.sum("Valor"), 0.0);
    t.close();
    EXPECT_THROW(t.append({}), db::DbError);
}

// A handler before each post marks the row: what it sets is part of that post; rows appended are
// not posts. Rows go by a condition, the others keep their order.
TEST(MemTable, BeforePostAndErase) {
    db::MemTable t = tabela();
    t.recreate();
    for (const char* c : {"A", "B", "C", "B"}) t.append({{"Cliente", db::Value(c)}, {"Sel", db::Value("N")}});
    std::vector<int> postadas;
    t.beforePost = [&](int r) {
        postadas.push_back(r);
        t.setValue(r, "Sel", db::Value("S"));
    };
    t.setValue(2, "Valor", db::Value(3.5));
    EXPECT_EQ(postadas, std::vector<int>{2});
    EXPECT_EQ(t.value(2, "Sel"), db::Value("S"));
    EXPECT_EQ(t.value(1, "Sel"), db::Value("N"));
    t.beforePost = [](int) { throw db::DbError("recusado"); };
    EXPECT_THROW(t.setValue(0, "Valor", db::Value(1.0)), db::DbError);
    EXPECT_TRUE(t.value(0, "Valor").isNull());
    t.beforePost = nullptr;

    int avisos = 0;
    t.subscribe([&] { ++avisos; });
    EXPECT_EQ(t.erase("Cliente = ?", {db::Value("B")}), 2);
    EXPECT_EQ(avisos, 1);
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.value(0, "Cliente"), db::Value("A"));
    EXPECT_EQ(t.value(1, "Cliente"), db::Value("C"));
    EXPECT_EQ(t.value(1, "Valor"), db::Value(3.5));
    EXPECT_EQ(t.erase("Cliente = ?", {db::Value("Z")}), 0);
    EXPECT_EQ(avisos, 1);
}

struct Janela : vcl::Form {
    vcl::DBGrid& grid = add<vcl::DBGrid>("Grid");
};

TEST(DBGrid, ShowsFormatsAndPostsWhatTheUserEdits) {
    db::MemTable t = tabela();
    t.recreate();
    t.append({{"Cliente", db::Value("000001")}, {"Valor", db::Value(1234.5)}, {"Sel", db::Value("S")},
              {"DataBaixa", db::Value(db::Date{2024, 3, 5})}});
    t.append({{"Cliente", db::Value("000002")}, {"Valor", db::Value(-2.0)}, {"Sel", db::Value("S")}});
    Janela j;
    j.show();
    vcl::DBGrid& g = j.grid;
    g.addColumn({.field = "Sel", .kind = vcl::GridColumnKind::Check, .editable = true});
    g.addColumn({.field = "Cliente"});
    g.addColumn({.field = "Valor", .alignRight = true, .displayFormat = ",0.00;(,0.00)"});
    g.addColumn({.field = "DataBaixa", .kind = vcl::GridColumnKind::Date, .editable = true});
    g.addFooter({.field = "Valor", .kind = vcl::FooterKind::Sum, .displayFormat = ",0.00;(,0.00)"});
    g.addFooter({.field = "Cliente", .kind = vcl::FooterKind::Count});
    int avisos = 0;
    g.subscribe([&](vcl::Component&, vcl::Property p) { avisos += p == vcl::Property::Cells; });
    g.setDataSet(&t);
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.displayText(0, 2), "1.234,50");
    EXPECT_EQ(g.displayText(1, 2), "(2,00)");
    EXPECT_EQ(g.displayText(0, 3), "05/03/2024");
    EXPECT_EQ(g.displayText(1, 3), "");
    EXPECT_EQ(g.footerText(2), "1.232,50");
    EXPECT_EQ(g.footerText(1), "2");
    EXPECT_EQ(g.footerText(0), "");

    g.userToggle(1, 0);
    EXPECT_EQ(t.value(1, "Sel"), db::Value("N"));
    g.userToggle(1, 1);  // not editable
    g.userSetText(0, 1, "x");
    EXPECT_EQ(t.value(0, "Cliente"), db::Value("000001"));
    g.userSetText(1, 3, "07/03/2024");
    EXPECT_EQ(t.value(1, "DataBaixa"), db::Value(db::Date{2024, 3, 7}));
    g.userSetText(0, 3, "  /  /    ");
    EXPECT_TRUE(t.value(0, "DataBaixa").isNull());
    EXPECT_THROW(g.userSetText(0, 3, "31/02/2024"), rtl::EConvertError);
    EXPECT_GE(avisos, 4);
    // A text column over a number field takes the number the text shows.
    g.columns()[2].editable = true;
    g.userSetText(1, 2, "1.234,5");
    EXPECT_EQ(t.value(1, "Valor"), db::Value(1234.5));
    g.userSetText(1, 2, "");
    EXPECT_TRUE(t.value(1, "Valor").isNull());
    EXPECT_THROW(g.userSetText(1, 2, "doze"), rtl::EConvertError);
    g.setEnabled(false);
    g.userToggle(0, 0);
    EXPECT_EQ(t.value(0, "Sel"), db::Value("S"));
    g.setDataSet(nullptr);
    EXPECT_EQ(g.rowCount(), 0);
}

}  // namespace
}  // namespace talvex
