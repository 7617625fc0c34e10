// The report layer: bands laid out on pages (headers, group breaks, sums, page numbers) and the
// document written as a PDF that poppler reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/db/MemTable.h"
#include "platform/report/Documento.h"
#include "platform/report/pdf/Pdf.h"
#include "support/Pdf.h"
#include "support/TempDir.h"

namespace talvex::report {
namespace {

using db::FieldType;

Elemento T(std::string texto, double esq, double larg = 0, Alinhamento a = Alinhamento::Esquerda, bool negrito = false) {
    return {.conteudo = Conteudo::Texto, .esquerda = esq, .largura = larg, .altura = 4, .texto = std::move(texto),
            .fonte = {9, negrito}, .alinhamento = a};
}
Elemento C(Conteudo c, std::string campo, double esq, double larg, std::string formato = {}) {
    return {.conteudo = c, .esquerda = esq, .largura = larg, .altura = 4, .texto = std::move(campo), .fonte = {9, false},
            .alinhamento = Alinhamento::Direita, .formato = std::move(formato)};
}

Relatorio Modelo() {
    Relatorio r;
    r.titulo = "Modelo";
    r.cabecalho = {.altura = 12, .elementos = {T("RELAÇÃO DE TESTE", 40, 0, Alinhamento::Esquerda, true),
                                               {.conteudo = Conteudo::Moldura, .largura = 197, .altura = 11}}};
    r.grupos = {{.campo = "Grupo",
                 .cabecalho = {.altura = 6,
                               .elementos = {T("Grupo:", 0), C(Conteudo::Campo, "Grupo", 15, 30),
                                             C(Conteudo::Soma, "Qtd", 150, 30, "#,0.00;-#,0.00")}}}};
    r.detalhe = {.altura = 5,
                 .elementos = {C(Conteudo::Campo, "Produto", 20, 30), T("", 0),
                               C(Conteudo::Campo, "Qtd", 150, 30, ",0.00;-,0.00"),
                               {.conteudo = Conteudo::Linha, .topo = 4.8, .largura = 197}}};
    r.resumo = {.altura = 6, .elementos = {T("TOTAL", 0, 20, Alinhamento::Direita, true), C(Conteudo::Soma, "Qtd", 150, 30)}};
    r.rodape = {.altura = 10,
                .elementos = {{.conteudo = Conteudo::DataHora, .esquerda = 2, .largura = 40, .altura = 4},
                              {.conteudo = Conteudo::Paginas, .esquerda = 150, .largura = 40, .altura = 4,
                               .alinhamento = Alinhamento::Direita}}};
    return r;
}

// Groups A (30 rows), B (50 rows), C (2 rows); quantities 1..82.
std::unique_ptr<db::MemTable> Dados() {
    auto t = std::make_unique<db::MemTable>("t", std::vector<db::Column>{{"Grupo", FieldType::Text, 10, 0},
                                                                         {"Produto", FieldType::Text, 10, 0},
                                                                         {"Qtd", FieldType::Decimal, 0, 0}});
    t->recreate();
    int n = 0;
    for (auto [g, k] : std::vector<std::pair<const char*, int>>{{"A", 30}, {"B", 50}, {"C", 2}})
        for (int i = 0; i < k; ++i) {
            ++n;
            t->append({{"Grupo", g}, {"Produto", "P" + std::to_string(n)}, {"Qtd", static_cast<double>(n)}});
        }
    return t;
}

std::vector<std::string> Textos(const Pagina& p) {
    std::vector<std::string> v;
    for (const Traco& t : p.tracos)
        if (t.tipo == Traco::Tipo::Texto) v.push_back(t.texto);
    return v;
}
bool Tem(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(Relatorio, PagesCarryHeaderFooterAndCountAndGroupsPrintOnceWithTheirSumsAhead) {
    auto dados = Dados();
    const Documento d = Compoe(Modelo(), *dados, rtl::EncodeDate(2026, 12, 10) + rtl::EncodeTime(14, 5, 9, 0));
    ASSERT_GE(d.paginas.size(), 2u);
    const std::string total = std::to_string(d.paginas.size());
    int cabecalhosA = 0, cabecalhosB = 0;
    for (std::size_t p = 0; p < d.paginas.size(); ++p) {
        const auto v = Textos(d.paginas[p]);
        EXPECT_EQ(v.front(), "RELAÇÃO DE TESTE");
        if (Tem(v, "465,00")) {
            EXPECT_TRUE(Tem(v, "A"));  // a group's header reads its first row
        }
        EXPECT_TRUE(Tem(v, "Página " + std::to_string(p + 1) + " de " + total)) << p;
        EXPECT_TRUE(Tem(v, "10/12/2026 14:05:09"));
        cabecalhosA += static_cast<int>(std::count(v.begin(), v.end(), "Grupo:") > 0 && Tem(v, "465,00"));
        cabecalhosB += static_cast<int>(Tem(v, "2.775,00"));  // 31 + ... + 80, printed ahead of B's rows
    }
    EXPECT_EQ(cabecalhosA, 1);
    EXPECT_EQ(cabecalhosB, 1);
    const auto ultima = Textos(d.paginas.back());
    EXPECT_TRUE(Tem(ultima, "TOTAL"));
    EXPECT_TRUE(Tem(ultima, "3403"));  // 1 + ... + 82, in the plain number form
    EXPECT_TRUE(Tem(ultima, "163,00"));  // C's sum: 81 + 82
    // The rows once each, in order, with their format.
    std::vector<std::string> linhas;
    for (const Pagina& p : d.paginas)
        for (const std::string& s : Textos(p))
            if (s.size() > 1 && s[0] == 'P' && std::isdigit(static_cast<unsigned char>(s[1]))) linhas.push_back(s);
    ASSERT_EQ(linhas.size(), 82u);
    EXPECT_EQ(linhas.front(), "P1");
    EXPECT_EQ(linhas.back(), "P82");
}

TEST(Relatorio, AGroupThatFitsOnAPageIsNotSplitAndBandsStayInsideThePage) {
    auto dados = Dados();
    const Documento d = Compoe(Modelo(), *dados, rtl::EncodeDate(2026, 12, 10));
    // Group C (2 rows) and group B (50 rows) each fit on a page: header and rows together.
    for (const char* primeira : {"P31", "P81"}) {
        std::size_t pg = 99;
        for (std::size_t p = 0; p < d.paginas.size(); ++p)
            if (Tem(Textos(d.paginas[p]), primeira)) pg = p;
        ASSERT_NE(pg, 99u) << primeira;
        const std::string ultima = primeira == std::string("P31") ? "P80" : "P82";
        EXPECT_TRUE(Tem(Textos(d.paginas[pg]), ultima)) << primeira;
    }
    for (const Pagina& p : d.paginas)
        for (const Traco& t : p.tracos) {
            EXPECT_GE(t.topo, 6.35);
            EXPECT_LE(t.topo + t.altura, 297 - 6.35 + 0.001);
        }
}

TEST(Relatorio, AHiddenBandPrintsNothingAndTakesNoRoom) {
    auto dados = Dados();
    Relatorio r = Modelo();
    r.detalhe.visivel = false;
    const Documento d = Compoe(r, *dados, rtl::EncodeDate(2026, 12, 10));
    EXPECT_EQ(d.paginas.size(), 1u);
    EXPECT_FALSE(Tem(Textos(d.paginas[0]), "P1"));
    EXPECT_TRUE(Tem(Textos(d.paginas[0]), "163,00"));
}

TEST(Relatorio, ThePdfReadsBackWithEveryPageAndTextsCutToTheirBoxes) {
    auto dados = Dados();
    Relatorio r = Modelo();
    r.resumo.elementos.push_back(T("UMA DESCRIÇÃO LONGA DEMAIS PARA A CAIXA", 40, 12));
    const Documento d = Compoe(r, *dados, rtl::EncodeDate(2026, 12, 10));
    test::TempDir dir("relatorio");
    pdf::SaidaPdf saida(dir / "Relatorios");
    saida.imprime(d, "Modelo");
    ASSERT_EQ(saida.ultimo(), dir / "Relatorios" / "Modelo.pdf");
    EXPECT_EQ(test::PaginasDoPdf(saida.ultimo()), static_cast<int>(d.paginas.size()));
    const std::string texto = test::TextoDoPdf(saida.ultimo());
    for (const std::string s : {"RELAÇÃO DE TESTE", "P1 ", "P82", "2.775,00", "TOTAL", "3403",
                                ("Página 2 de " + std::to_string(d.paginas.size())).c_str()})
        EXPECT_NE(texto.find(s), std::string::npos) << s;
    EXPECT_NE(texto.find("UMA"), std::string::npos);
    EXPECT_EQ(texto.find("CAIXA"), std::string::npos);
    // Nothing beside it, and for its owner's eyes only: reports name customers and their debts.
    std::vector<std::string> pasta;
    for (const auto& e : std::filesystem::directory_iterator(dir / "Relatorios")) pasta.push_back(e.path().filename().string());
    EXPECT_EQ(pasta, std::vector<std::string>{"Modelo.pdf"});
    EXPECT_EQ(std::filesystem::status(saida.ultimo()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Relatorio, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    auto dados = Dados();
    test::TempDir dir("relatorio");
    const auto alvo = dir / "nao-existe" / "x.pdf";
    EXPECT_THROW(pdf::GravaPdf(Compoe(Modelo(), *dados, 0), alvo), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir / "nao-existe"));
}

}  // namespace
}  // namespace talvex::report
