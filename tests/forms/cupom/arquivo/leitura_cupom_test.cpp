// The coupon file read as the viewer reads it, its departures from the format, its name, and the
// writer's files read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/cupom/arquivo/EscritaCupom.h"
#include "forms/cupom/arquivo/LeituraCupom.h"
#include "platform/text/Cp1252.h"

namespace talvex::cupom {
namespace {

// A line of Windows-1252 fields, each followed by the separator byte.
std::string Linha(std::initializer_list<std::string> campos, std::string resto = "") {
    // No separator follows `resto`, so a line can carry text past its last separator. For example,
    // Linha({"a", "b"}, "c") gives a, separator, b, separator, c.
    std::string l;
    for (const auto& c : campos) l += c + "\xB3";
    return l + resto;
}

// Every line, the last included, ends with CR LF.
std::string Arquivo(std::initializer_list<std::string> linhas) {
    std::string a;
    for (const auto& l : linhas) a += l + "\r\n";
    return a;
}

const std::string Cabecalho = "CUPOM FISCAL PDV 01";
// Six fields: code, description, tax code, quantity, price and the last value. The description is
// in Windows-1252 bytes and reads back as UTF-8 text.
const std::string Item1 = Linha({"0000123", "CAMISA A\xC7\xDA" "CAR", "T01", "2,000", "1.234,50", "0,00"});
// Text after the sixth separator is not part of the item; the expected items hold only six fields.
const std::string Item2 = Linha({"0000456", "CAL\xC7" "A", "I1", "1", "10,00", "1,50"}, "ignorado");
// The trailer's fields in order: a free field, discount or addition, form, total, a free field,
// the customer field, and then the markers text with no separator after it.
const std::string Rodape =
    Linha({"TOTAL", "-5,00", "3", "2.474,00", "x", "CLI.: JO\xC3O D'\xC1VILA(0001234)",
           "VEND.: 0012 USU.: MARIA C.PAGTO: 30/60 DIAS"});

TEST(LeituraCupom, ItemsAndTrailerOfAWholeFile) {
    // The four lines are the header, two items and the trailer. The items come from the lines
    // between the header and the last line, which is read as the trailer.
    const ConteudoCupom c = LeConteudoCupom(Arquivo({Cabecalho, Item1, Item2, Rodape}));
    ASSERT_FALSE(c.falha) << c.falha->texto();
    ASSERT_EQ(c.linhas.size(), 4u);
    EXPECT_EQ(ItensDoCupom(c.linhas),
              (std::vector<ItemCupom>{{"0000123", "CAMISA AÇÚCAR", "T01", "2,000", "1.234,50", "0,00"},
                                      {"0000456", "CALÇA", "I1", "1", "10,00", "1,50"}}));
    // The customer drops its "CLI.: " label and the code in brackets. Seller, user and condition
    // are cut from the markers text at each label.
    const RodapeCupom r = RodapeDoCupom(c.linhas);
    EXPECT_EQ(r.descontoAcrescimo, "-5,00");
    EXPECT_EQ(r.forma, "3");
    EXPECT_EQ(r.total, "2.474,00");
    EXPECT_EQ(r.cliente, "JOÃO D'ÁVILA");
    EXPECT_EQ(r.vendedor, "0012");
    EXPECT_EQ(r.usuario, "MARIA");
    EXPECT_EQ(r.condicao, "30/60 DIAS");
}

TEST(LeituraCupom, ByteOrderMarksSelectTheEncodingAndUtf8ReadsAsUtf8WithoutOne) {
    // A UTF-8 file with its byte order mark, where the separator is written as a two-byte UTF-8
    // sequence.
    const std::string utf8 = "\xEF\xBB\xBF" "Cabe\xC3\xA7" "alho\r\n1\xC2\xB3" "A\xC3\x87\xC3\x9A" "CAR\xC2\xB3T\xC2\xB3"
                             "1\xC2\xB3" "2\xC2\xB3" "0\xC2\xB3\r\n" "a\xC2\xB3" "b\xC2\xB3" "0\xC2\xB3" "2\xC2\xB3"
                             "e\xC2\xB3" "CLI.: JOS\xC3\x89\xC2\xB3\r\n";
    // A little-endian UTF-16 file with its mark, built by following each single byte with a zero.
    // For the bytes used here, each code unit is the same character the byte is in Windows-1252.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("x\r\n1\xB3P\xB3T\xB3" "1\xB3" "2\xB3" "0\xB3\r\na\xB3" "b\xB3" "0\xB3" "2\xB3" "e\xB3" "CLI.: JOS\xC9\xB3\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    // Saved in UTF-8 without the mark: read as UTF-8 too, never as Windows-1252 (where its
    // separator would be two characters and every field would gain an "Â").
    const std::string semMarca = utf8.substr(3);
    // All three encodings must yield the same customer and one item.
    for (const std::string& bytes : {utf8, utf16, semMarca}) {
        const ConteudoCupom c = LeConteudoCupom(bytes);
        ASSERT_FALSE(c.falha) << c.falha->texto();
        EXPECT_EQ(RodapeDoCupom(c.linhas).cliente, "JOSÉ");
        EXPECT_EQ(ItensDoCupom(c.linhas).size(), 1u);
    }
    EXPECT_EQ(ItensDoCupom(LeConteudoCupom(utf8).linhas)[0].descricao, "AÇÚCAR");
    EXPECT_EQ(ItensDoCupom(LeConteudoCupom(semMarca).linhas), ItensDoCupom(LeConteudoCupom(utf8).linhas));
}

TEST(LeituraCupom, EveryDepartureFromTheFormatNamesItsLine) {
    const std::string grande(10 * 1024 * 1024, 'A');
    const struct {
        const char* caso;
        std::string bytes;
        std::size_t linha;
        const char* motivo;
    } casos[] = {
        {"vazio", "", 0, "arquivo vazio"},
        {"10 MB numa linha", grande, 0, "arquivo com mais de 1048576 bytes"},
        {"só o rodapé", Arquivo({Rodape}), 1, "nenhuma linha de item (o arquivo tem 1 linha)"},
        {"sem itens", Arquivo({Cabecalho, Rodape}), 2, "nenhuma linha de item (o arquivo tem 2 linhas)"},
        {"item com um campo a menos", Arquivo({Cabecalho, Item1, Linha({"1", "X", "T", "1", "2"}), Rodape}), 3,
         "item com 5 campos; um item tem 6"},
        {"cortado no rodapé", Arquivo({Cabecalho, Item1, Linha({"TOTAL", "0", "0"}, "10,0")}), 3,
         "rodapé incompleto ou ausente: 3 campos de 6"},
        {"cortado num item", Arquivo({Cabecalho, Item1}) + Linha({"1", "X"}), 3,
         "rodapé incompleto ou ausente: 2 campos de 6"},
        {"cortado nos marcadores", Arquivo({Cabecalho, Item1, Rodape.substr(0, Rodape.size() - 8)}), 3,
         "rodapé cortado: o último campo não termina com o separador"},
        {"linha vazia no fim", Arquivo({Cabecalho, Item1, Rodape, ""}), 4, "rodapé incompleto ou ausente: 0 campos de 6"},
        {"byte fora da página", Arquivo({Cabecalho, Linha({"1", "A\x81", "T", "1", "2", "0"}), Rodape}), 2,
         "byte 0x81 fora da página de código 1252"},
        {"nulo", Arquivo({Cabecalho, Item1, Linha({"1", std::string("A\0B", 3), "T", "1", "2", "0"}), Rodape}), 3,
         "caractere nulo"},
        {"linha longa", Arquivo({Cabecalho, Linha({"1", std::string(9000, 'D'), "T", "1", "2", "0"}), Rodape}), 2,
         "linha com mais de 8192 caracteres"},
        {"UTF-8 quebrado", "\xEF\xBB\xBFx\r\ny\xC3\r\n", 2, "texto que não é UTF-8 válido"},
        {"UTF-16 ímpar", std::string("\xFF\xFEx\0y", 5), 0, "texto que não é UTF-16 válido"},
    };
    // Each case must fail, naming exactly its line and its reason.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const ConteudoCupom r = LeConteudoCupom(c.bytes);
        ASSERT_TRUE(r.falha);
        EXPECT_EQ(r.falha->linha, c.linha);
        EXPECT_EQ(r.falha->motivo, c.motivo);
    }
}

TEST(LeituraCupom, FieldsWithoutTheirSeparatorReadAsEmpty) {
    // Fields count from 1. Field 3, "c", has no separator after it, so it reads empty, as does any
    // field past the end.
    EXPECT_EQ(Campo("a\xC2\xB3" "b\xC2\xB3" "c", 2), "b");
    EXPECT_EQ(Campo("a\xC2\xB3" "b\xC2\xB3" "c", 3), "");
    EXPECT_EQ(Campo("a\xC2\xB3" "b\xC2\xB3" "c", 4), "");
    EXPECT_EQ(Campo("", 1), "");
    // A file of one line: no items, and that line is the trailer.
    const ConteudoCupom c = LeConteudoCupom(Rodape + "\r\n");
    EXPECT_TRUE(ItensDoCupom(c.linhas).empty());
    EXPECT_EQ(RodapeDoCupom(c.linhas).total, "2.474,00");
    // An empty list of lines gives empty trailer fields instead of failing.
    EXPECT_EQ(RodapeDoCupom({}).total, "");
}

TEST(LeituraCupom, TheCustomerField) {
    // The cases show the rules. "CLI.: " or the text up to "NOME:" is dropped. A closed bracket of
    // digits is cut with nothing else removed, so the space before it stays. A bracket of letters
    // stays. A field with neither label is kept whole.
    const std::pair<const char*, const char*> casos[] = {
        {"CLI.: JOSE SILVA(0001234)", "JOSE SILVA"},
        {"CLI.: JOSE SILVA (0001234)", "JOSE SILVA "},
        {"CLI.: JOSE SILVA (0001", "JOSE SILVA"},
        {"CLI.: JOSE (SILVA)", "JOSE (SILVA)"},
        {"CLI.: (0001234)", ""},
        {"P:123 NOME: MARIA DA SILVA ", " MARIA DA SILVA "},
        {"P:123 MARIA", "P:123 MARIA"},
        {"CLI.: ", ""},
        {"", ""},
        {"CLI.: JOÃO ÁVILA(0001234)", "JOÃO ÁVILA"},
    };
    for (auto [campo, nome] : casos) EXPECT_EQ(ClienteDoCampo(campo), nome) << campo;
}

TEST(LeituraCupom, TheTrailersMarkers) {
    // The markers text is cut at each label: a value runs to the next label or separator. The
    // condition can follow any of three labels. A missing label gives nullopt, and a label with no
    // separator after it gives an empty value.
    const struct {
        std::string resto;
        std::optional<std::string> vendedor, usuario, condicao;
    } casos[] = {
        {"VEND.: 0012 USU.: ANA C.PAGTO: 30 DIAS\xB3", "0012", "ANA", "30 DIAS"},
        {"VEND.: 7 USU.: ANA\xB3 C.P: 28/56\xB3", "7", "ANA", "28/56"},
        {"USU.: ANA\xB3 COND.:A PRAZO\xB3", std::nullopt, "ANA", "A PRAZO"},
        {"VEND.: 15\xB3", "15", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"VEND.: 15", "", std::nullopt, std::nullopt},  // no separator follows: an empty value
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resto);
        // The markers text follows the customer field's separator, so it begins the seventh field.
        const std::string linha = Linha({"T", "0", "0", "1,00", "x", "CLI.: "}, c.resto);
        const RodapeCupom r = RodapeDoCupom(LeConteudoCupom(Arquivo({Cabecalho, Item1, linha})).linhas);
        EXPECT_EQ(r.vendedor, c.vendedor);
        EXPECT_EQ(r.usuario, c.usuario);
        EXPECT_EQ(r.condicao, c.condicao);
    }
}

// The accepted names show the rules: P or PV in either case, seven order digits, an optional
// coupon of four or six digits (four are padded with zeros to six), and an optional ".N" before
// ".TXT". The refused ones differ in digit counts, prefix, suffix or path characters.
TEST(LeituraCupom, TheFileName) {
    const struct {
        const char* nome;
        bool virtual_;
        const char* pedido;
        const char* cupom;
    } bons[] = {
        {"PV1234567_1234.TXT", true, "1234567", "001234"},
        {"P1234567_123456.TXT", false, "1234567", "123456"},
        {"P1234567.TXT", false, "1234567", ""},
        {"pv0000001_000009.txt", true, "0000001", "000009"},
        {"P1234567_1234.2.TXT", false, "1234567", "001234"},  // a free name given on a move
        {"PV1234567.3.TXT", true, "1234567", ""},
    };
    for (const auto& b : bons) {
        const auto n = LeNomeCupom(b.nome);
        ASSERT_TRUE(n) << b.nome;
        EXPECT_EQ(n->virtual_, b.virtual_) << b.nome;
        EXPECT_EQ(n->pedido, b.pedido) << b.nome;
        EXPECT_EQ(n->cupom, b.cupom) << b.nome;
    }
    for (const char* ruim : {"P123456.TXT", "PX123456.TXT", "P1234567_12345.TXT", "P1234567_1234567.TXT",
                             "P1234567_.TXT", "P1234567.TXT.bak", "P1234567X.TXT", "Q1234567.TXT", "P12345678.TXT",
                             "P../../x.TXT", ""})
        EXPECT_FALSE(LeNomeCupom(ruim)) << ruim;
}

TEST(EscritaCupom, WhatIsWrittenReadsBackValueForValue) {
    // Each value of marcadorCondicao is written and must read back to the same condition.
    for (std::size_t marcador = 0; marcador < 3; ++marcador) {
        SCOPED_TRACE(marcador);
        VendaCupom v;
        v.cabecalho = "PDV 02 – Açaí";
        v.itens = {{"0000123", "CAMISA AÇÚCAR", "T01", "2,000", "1.234,50", "0,00"},
                   {"0000456", "CALÇA D'ÁGUA", "I1", "1", "10,00", "1,50"},
                   {"0000789", "MEIA", "01", "3", "2,10", ""}};
        v.livre1 = "TOTAL";
        v.descontoAcrescimo = "-5,00";
        v.forma = "0";
        v.total = "2.480,30";
        // CampoClienteDe joins the name and the code into one field, and reading it back gives the
        // name alone.
        v.campoCliente = CampoClienteDe("JOÃO D'ÁVILA", "0001234");
        v.vendedor = "0012";
        v.usuario = "MARIA JOSÉ";
        v.condicao = marcador == 2 ? "30/60 DIAS" : "A PRAZO";
        v.marcadorCondicao = marcador;
        // The written bytes are read back exactly as a file from disk would be.
        const ConteudoCupom c = LeConteudoCupom(EscreveCupom(v));
        ASSERT_FALSE(c.falha) << c.falha->texto();
        EXPECT_EQ(c.linhas[0], v.cabecalho);
        EXPECT_EQ(ItensDoCupom(c.linhas), v.itens);
        const RodapeCupom r = RodapeDoCupom(c.linhas);
        EXPECT_EQ(r.descontoAcrescimo, v.descontoAcrescimo);
        EXPECT_EQ(r.forma, v.forma);
        EXPECT_EQ(r.total, v.total);
        EXPECT_EQ(r.cliente, "JOÃO D'ÁVILA");
        EXPECT_EQ(r.vendedor, v.vendedor);
        EXPECT_EQ(r.usuario, v.usuario);
        EXPECT_EQ(r.condicao, v.condicao);
        // Without a user the condition keeps a field of its own.
        v.usuario.reset();
        EXPECT_EQ(RodapeDoCupom(LeConteudoCupom(EscreveCupom(v)).linhas).condicao, v.condicao);
        EXPECT_EQ(RodapeDoCupom(LeConteudoCupom(EscreveCupom(v)).linhas).vendedor, v.vendedor);
    }
    // The virtual flag adds the V, and an empty coupon leaves out the underscore and its digits.
    EXPECT_EQ(NomeArquivoCupom(true, "0000042", "000017"), "PV0000042_000017.TXT");
    EXPECT_EQ(NomeArquivoCupom(false, "0000042", ""), "P0000042.TXT");
}

// Free fields after the customer's and after the markers' keep their places; the text lines are
// the file's, before the code page.
TEST(EscritaCupom, FreeTrailerFieldsKeepTheirPlaces) {
    VendaCupom v;
    v.cabecalho = "1COM1";
    v.itens = {{"0000123", "CAMISA", "01", "1,000", "9,90", "0,00"}};
    v.descontoAcrescimo = "0,00";
    v.forma = "A VISTA";
    v.total = "9,90";
    v.livre5 = "CPF: 123.456.789-09 RG: 1";
    v.campoCliente = "NOME: ANA (0000001)";
    v.depoisDoCliente = {"ENDEREÇO: RUA", "CENTRO, Belém-PA", ""};
    v.vendedor = "0007";
    v.usuario = "MARIA";
    v.condicao = "A VISTA";
    v.depoisDasMarcas = {"OBS", ""};
    // LinhasCupom gives the UTF-8 text lines: the header, one line per item, and the trailer.
    const std::vector<std::string> linhas = LinhasCupom(v);
    ASSERT_EQ(linhas.size(), 3u);
    // The trailer opens with a separator because `livre1` is empty. Each empty string in the lists
    // after the customer field or after the markers still takes a field, which gives the doubled
    // separators.
    EXPECT_EQ(linhas[2], "³0,00³A VISTA³9,90³CPF: 123.456.789-09 RG: 1³NOME: ANA (0000001)³ENDEREÇO: RUA³CENTRO, "
                         "Belém-PA³³VEND.: 0007 USU.: MARIA C.PAGTO: A VISTA³OBS³³");
    std::string bytes;
    // EscreveCupom must equal each text line converted to Windows-1252 and ended by CR LF.
    for (const std::string& l : linhas) bytes += text::Utf8ToCp1252(l) + "\r\n";
    EXPECT_EQ(EscreveCupom(v), bytes);
    const ConteudoCupom c = LeConteudoCupom(bytes);
    ASSERT_FALSE(c.falha) << c.falha->texto();
    const RodapeCupom r = RodapeDoCupom(c.linhas);
    EXPECT_EQ(r.total, "9,90");
    EXPECT_EQ(r.cliente, "ANA ");  // the code in brackets is not the name
    EXPECT_EQ(r.vendedor, "0007");
    EXPECT_EQ(r.usuario, "MARIA");
    EXPECT_EQ(r.condicao, "A VISTA");
    // Fields 1 to 6 are the fixed trailer fields ending with the customer field, so 7 is the first
    // free field after it. The markers are field 10, so 11 is the first field after them.
    EXPECT_EQ(Campo(c.linhas[2], 7), "ENDEREÇO: RUA");
    EXPECT_EQ(Campo(c.linhas[2], 11), "OBS");
}

TEST(EscritaCupom, AValueTheFormatCannotHoldIsRefused) {
    // The separator character, a line break and characters outside Windows-1252 each make
    // EscreveCupom throw std::invalid_argument instead of writing the value.
    for (const char* ruim : {"A³B", "A\r\nB", "日本"}) {
        VendaCupom v;
        v.itens = {{"1", ruim, "T", "1", "1", "0"}};
        EXPECT_THROW(EscreveCupom(v), std::invalid_argument) << ruim;
    }
}

}  // namespace
}  // namespace talvex::cupom
