/*
 * Turns a VendaCupom into the coupon file that LeituraCupom reads back. LinhasCupom builds UTF-8
 * lines: the header as free text, one six-field line per item, and a trailer of positional fields,
 * free fields, the marker field and further free fields, with Campo checking every field.
 * EscreveCupom encodes those lines to Windows-1252 with CR LF endings. NomeArquivoCupom and
 * CampoClienteDe build the name and customer field that LeNomeCupom and ClienteDoCampo parse.
 */
#include "forms/cupom/arquivo/EscritaCupom.h"

#include <stdexcept>

#include "forms/cupom/arquivo/FormatoCupom.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Utf.h"

namespace talvex::cupom {

namespace {

constexpr std::string_view SeparadorUtf8 = "\xC2\xB3";

// The value followed by the separator.
void Campo(std::string& linha, std::string_view valor) {
    if (valor.find(SeparadorUtf8) != std::string_view::npos || valor.find_first_of("\r\n") != std::string_view::npos)
        throw std::invalid_argument("valor que o arquivo de cupom não comporta: " + std::string(valor));
    // The value must come back unchanged from Windows-1252, so a character the code page cannot
    // hold is rejected here instead of being altered when EscreveCupom encodes the line.
    if (text::Cp1252ToUtf8(text::Utf8ToCp1252(valor)) != valor)
        throw std::invalid_argument("caractere fora da página de código 1252: " + std::string(valor));
    linha += valor;
    linha += SeparadorUtf8;
}

std::string Utf8(std::u32string_view s) { return text::Utf32ToUtf8(s); }

}  // namespace

std::vector<std::string> LinhasCupom(const VendaCupom& v) {
    std::vector<std::string> linhas;
    std::string cabecalho;
    Campo(cabecalho, v.cabecalho);
    cabecalho.resize(cabecalho.size() - SeparadorUtf8.size());  // the first line is free text
    linhas.push_back(cabecalho);
    for (const ItemCupom& i : v.itens) {
        std::string l;
        for (const std::string* c : {&i.produto, &i.descricao, &i.totalizador, &i.quantidade, &i.valorUnitario, &i.desconto})
            Campo(l, *c);
        linhas.push_back(l);
    }
    std::string r;
    for (const std::string* c : {&v.livre1, &v.descontoAcrescimo, &v.forma, &v.total, &v.livre5, &v.campoCliente})
        Campo(r, *c);
    for (const std::string& c : v.depoisDoCliente) Campo(r, c);
    // Salesperson and user share one field, the salesperson ending where "USU." starts; a "C.PAGTO"
    // condition after a user ends the user's name; any other condition has a field of its own.
    const Marcador& mc = MarcadoresCondicao.at(v.marcadorCondicao);
    std::string marcas;
    auto marca = [&](const Marcador& m, const std::string& valor) {
        if (!marcas.empty()) marcas += ' ';
        marcas += Utf8(m.marca) + ": " + valor;
    };
    if (v.vendedor) marca(MarcadorVendedor, *v.vendedor);
    if (v.usuario) marca(MarcadorUsuario, *v.usuario);
    // Only the pula 1 marker (index 1, " C.PAGTO", which starts with a blank) joins the user. With
    // vendedor V1, usuario U1 and condition 30 the field is "VEND.: V1 USU.: U1 C.PAGTO: 30", and
    // the reader ends the user at C.PAGTO.
    const bool depoisDoUsuario = v.condicao && v.usuario && mc.pula == 1;
    const std::string condicao = v.condicao ? Utf8(mc.marca) + (mc.pula == 1 ? ": " : "") + *v.condicao : "";
    if (depoisDoUsuario) marcas += condicao;
    if (!marcas.empty()) Campo(r, marcas);
    if (v.condicao && !depoisDoUsuario) Campo(r, condicao);
    for (const std::string& c : v.depoisDasMarcas) Campo(r, c);
    linhas.push_back(r);
    return linhas;
}

std::string EscreveCupom(const VendaCupom& v) {
    std::string bytes;
    for (const std::string& l : LinhasCupom(v)) bytes += text::Utf8ToCp1252(l) + "\r\n";
    return bytes;
}

// Digit counts are not checked: (false, "0001234", "000567") gives "P0001234_000567.TXT", and an
// empty coupon gives "P0001234.TXT".
std::string NomeArquivoCupom(bool virtual_, std::string_view pedido, std::string_view cupom) {
    std::string nome(virtual_ ? PrefixoVirtual : PrefixoVenda);
    nome += pedido;
    if (!cupom.empty()) nome += "_" + std::string(cupom);
    return nome + std::string(Extensao);
}

std::string CampoClienteDe(std::string_view nome, std::string_view codigo) {
    // "CLI.: " is exactly the six characters (ClienteCabeca) the reader skips. Name X with code
    // 1234567 gives "CLI.: X(1234567)", whose nine-character tail the reader drops.
    std::string c = "CLI.: " + std::string(nome);
    if (!codigo.empty()) c += "(" + std::string(codigo) + ")";
    return c;
}

}  // namespace talvex::cupom
