/*
 * Turns a printer's detail-tape dump into coupons in two steps. LinhasMFD brings the bytes to
 * Windows-1252 lines and refuses files that are not text or are blank. LeMFD then hands the lines
 * to Leitor, a cursor that passes over them once. Leitor's avanca moves one line at a time and
 * picks any amount line into the coupon being built. leCupom, leCabecalho, leItens, leItem and
 * leRodape each take their part of a coupon in that order and stop on the line where the next part
 * starts; any malformed or cut coupon throws ErroMFD with the line's number, so a dump yields all
 * its coupons or none.
 */
#include "forms/fiscal/LeituraMFD.h"

#include <algorithm>
#include <cctype>

#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Lines.h"
#include "platform/text/Utf.h"

namespace talvex::tools {

// With l equal to 0 the message has no line prefix; with 12 it starts "Linha 12: " and then gives
// the reason.
ErroMFD::ErroMFD(int l, const std::string& motivo)
    : std::runtime_error(l > 0 ? "Linha " + std::to_string(l) + ": " + motivo : motivo), linha(l) {}

namespace {

// The markers, as the dump's code page writes them.
constexpr std::string_view kCancelado = "-CUPOM FISCAL CANCELADO-";
constexpr std::string_view kTotal = "TOTAL  R$";
constexpr std::string_view kAcrescimo = "acr\xE9scimo";
constexpr std::string_view kPedido = "N.\xBA Pedido:";
constexpr std::string_view kTracos = "----------";

bool tem(std::string_view s, std::string_view t) { return s.find(t) != std::string_view::npos; }
bool comeca(std::string_view s, std::string_view t) { return s.substr(0, t.size()) == t; }

// Only spaces are trimmed, not tabs, and an all-blank text gives an empty string.
std::string apara(std::string_view s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

// An offset past the end gives an empty string instead of throwing, so reads at fixed columns
// tolerate short lines.
std::string depois(std::string_view s, std::size_t pos) { return pos < s.size() ? std::string(s.substr(pos)) : ""; }

// A number written before "UN": "2", "1,500"; 1 when there is none.
double quantidade(const std::string& linha) {
    const std::string t = apara(linha);
    // Without "UN X", fim lands on the U after "1UN", so that 1 and any digits before it are read.
    // Callers only get here when one of the two markers is present.
    auto fim = t.find("UN X");
    if (fim == std::string::npos) fim = t.find("1UN") + 1;
    auto inicio = fim;
    while (inicio > 0 && (std::isdigit(static_cast<unsigned char>(t[inicio - 1])) || t[inicio - 1] == ',' ||
                          t[inicio - 1] == '.'))
        --inicio;
    // Scanning back over digits, commas and dots takes the whole number, so "2UN X 3,50" gives
    // "2". Dots are dropped as thousands separators, and an unreadable or non-positive number
    // counts as 1.
    std::string numero = t.substr(inicio, fim - inicio);
    std::erase(numero, '.');
    const auto q = rtl::TryStrToFloat(numero);
    return q && *q > 0 ? *q : 1;
}

// Whether `s` could be a coupon's first line cut short: "dd/mm/aaaa hh:mm:ss", then "CCF:" and six
// digits and "COO:" and six digits after blanks of any length, as far as it goes.
bool ComecoDeCabecalho(std::string s) {
    // Blanks after the 19th character are removed, so any run of blanks between the date, CCF and
    // COO fits the fixed pattern. The pattern is then compared only as far as s reaches. A letter
    // in a digit slot, or a line longer than the pattern once its blanks are gone, is not a cut
    // head.
    if (s.size() > 19) s.erase(std::remove(s.begin() + 19, s.end(), ' '), s.end());
    constexpr std::string_view forma = "99/99/9999 99:99:99CCF:999999COO:999999";
    if (s.empty() || s.size() > forma.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (forma[i] == '9' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != forma[i]) return false;
    return true;
}

class Leitor {
public:
    // Holds references to the lines and the callback, so both must outlive the reader; LeMFD
    // builds and uses it within one call. The validation code is converted to Windows-1252 so that
    // it compares with the lines as they are.
    Leitor(const std::vector<std::string>& linhas, const std::string& validador, const std::function<void(int)>& passo)
        : l_(linhas), validador_(text::Utf8ToCp1252(validador)), passo_(passo) {}

    std::vector<CupomMFD> le() {
        // The first line is the dump's heading, never a coupon's.
        while (avanca())
            if (cabecalho()) leCupom();
        cabecalhoCortado();
        return std::move(cupons_);
    }

private:
    // The line step: the next line, its amounts picked out. False at the end of the text.
    bool avanca() {
        if (i_ + 1 >= l_.size()) return false;
        ++i_;
        const std::string& s = l_[i_];
        // Amounts are taken from every line read, whether inside a coupon or not. leCupom clears
        // c_ at a coupon's head, so amounts seen before it are dropped. "Subtotal" may stand
        // anywhere in the line; the other labels count only at its start.
        if (tem(s, "Subtotal")) c_.subtotal = CellToFloat(s);
        if (comeca(s, "desconto")) c_.desconto = CellToFloat(s);
        if (comeca(s, kTotal)) c_.total = CellToFloat(s);
        if (comeca(s, "TROCO  R$")) c_.troco = CellToFloat(s);
        if (comeca(s, kAcrescimo)) c_.acrescimo = CellToFloat(s);
        if (passo_) passo_(numero());
        return true;
    }
    const std::string& atual() const { return l_[i_]; }
    int numero() const { return static_cast<int>(i_) + 1; }
    bool cabecalho() const { return tem(atual(), "CCF:") && tem(atual(), "COO:"); }

    // A text cut inside a coupon's first line holds no "COO:" yet, so no coupon starts there: its
    // last line, when it begins as one, says the dump was cut.
    void cabecalhoCortado() const {
        for (std::size_t u = l_.size(); u-- > 1;) {
            const std::string& s = l_[u];
            const auto fim = s.find_last_not_of(' ');
            if (fim == std::string::npos) continue;
            if (ComecoDeCabecalho(s.substr(0, fim + 1)))
                throw ErroMFD(static_cast<int>(u) + 1,
                              "o arquivo termina no meio da primeira linha de um cupom (arquivo incompleto)");
            return;
        }
    }
    [[noreturn]] void incompleto(const char* falta) const {
        throw ErroMFD(numero(), std::string("o arquivo termina no cupom da linha ") + std::to_string(c_.linha) +
                                    " antes de " + falta + " (arquivo incompleto)");
    }
    void avancaNoCupom(const char* falta) {
        if (!avanca()) incompleto(falta);
        if (cabecalho())
            throw ErroMFD(numero(), std::string("novo cupom antes de ") + falta + " do cupom da linha " +
                                        std::to_string(c_.linha));
    }
    // A text of the coupon as stored, its blanks kept, refused when its column cannot hold it; the
    // blanks at its end that the column has no room for go, as the database would drop them.
    std::string campo(std::string bytes, std::size_t maximo, const char* nome) const {
        // Length is counted in Windows-1252 bytes, one per character, before the conversion to
        // UTF-8. With maximo 20, twenty digits followed by blanks pass, trimmed to twenty; a
        // letter in the 21st place throws.
        if (bytes.size() > maximo) {
            if (bytes.find_first_not_of(' ', maximo) != std::string::npos)
                throw ErroMFD(numero(), std::string(nome) + " com mais de " + std::to_string(maximo) + " caracteres");
            bytes.resize(maximo);
        }
        return text::Cp1252ToUtf8(bytes);
    }

    void leCupom() {
        c_ = CupomMFD{};
        c_.linha = numero();
        leCabecalho();
        avancaNoCupom("o documento do cliente");
        // The document is read from column 20 and the name from column 5 of their lines, with
        // blanks kept. The lines before the one that is exactly "CUPOM FISCAL" once trimmed are
        // skipped.
        c_.cpfCnpj = campo(depois(atual(), 20), 20, "CPF/CNPJ");
        avancaNoCupom("o nome do cliente");
        c_.nomeCliente = campo(depois(atual(), 5), 60, "nome do cliente");
        do avancaNoCupom("\"CUPOM FISCAL\"");
        while (apara(atual()) != "CUPOM FISCAL");
        avancaNoCupom("os itens");
        leItens();
        leRodape();
    }

    void leCabecalho() {
        const std::string& s = atual();
        const auto dataHora = rtl::TryStrToDateTime(s.substr(0, 19));
        if (!dataHora) throw ErroMFD(numero(), "data e hora inválidas no início do cupom: '" + s.substr(0, 19) + "'");
        c_.dataHora = *dataHora;
        std::string resto = apara(depois(s, 19));
        // After the trimmed date, four label characters are skipped and six taken, so "CCF:001234
        // COO:005678" gives ccf 001234 and coo 005678. Either number being shorter or non-numeric
        // is refused.
        resto = depois(resto, 4);  // "CCF:"
        c_.ccf = resto.substr(0, 6);
        resto = depois(apara(depois(resto, 6)), 4);  // "COO:"
        c_.coo = resto.substr(0, 6);
        if (c_.ccf.size() != 6 || !NumericoInteiro(c_.ccf) || c_.coo.size() != 6 || !NumericoInteiro(c_.coo))
            throw ErroMFD(numero(), "CCF ou COO inválido (seis dígitos cada)");
    }

    void leItens() {
        for (;;) {
            const std::string& s = atual();
            // A cancel line takes effect where it stands, so one naming an item not yet read
            // changes nothing. The line after "CUPOM FISCAL" is only tested here and never read as
            // an item, because leItem is called only after a step.
            for (std::string_view prefixo : {"cancelamento de item:", "cancelamento item:"})
                if (comeca(s, prefixo)) cancelaItem(depois(s, prefixo.size()));
            if (tem(atual(), kCancelado) || comeca(atual(), kTotal)) return;
            avancaNoCupom("o TOTAL");
            leItem();
        }
    }

    void cancelaItem(const std::string& resto) {
        const std::string numeroItem = resto.substr(0, resto.find(' '));
        const auto n = rtl::TryStrToInt(numeroItem);
        if (!n) throw ErroMFD(numero(), "número do item cancelado inválido: '" + numeroItem + "'");
        for (ItemMFD& item : c_.itens)
            if (item.seq == *n) item.status = "C";
    }

    void leItem() {
        const std::string& s = atual();
        const auto branco = s.find(' ');
        const std::string numeroItem = apara(s.substr(0, branco == std::string::npos ? s.size() : branco + 1));
        const std::string resto = apara(branco == std::string::npos ? "" : s.substr(branco + 1));
        const auto b2 = resto.find(' ');
        const std::string codigo = apara(resto.substr(0, b2 == std::string::npos ? resto.size() : b2 + 1));
        // Lines whose first two words are not a number and an eight-digit code, such as
        // descriptions, are passed over as not being items.
        if (!Numerico(numeroItem) || !Numerico(codigo) || codigo.size() != 8) return;
        const auto seq = rtl::TryStrToInt(numeroItem);
        if (!seq) throw ErroMFD(numero(), "número do item inválido: '" + numeroItem + "'");
        // A repeated item number is refused, which also keeps whole the coupon-and-sequence key of
        // TBPEDIDOITEMMFD.
        for (const ItemMFD& outro : c_.itens)
            if (outro.seq == *seq) throw ErroMFD(numero(), "item " + numeroItem + " repetido no cupom");
        ItemMFD item;
        item.seq = static_cast<int>(*seq);
        item.codigo = codigo;
        auto temQuantidade = [this] { return tem(atual(), "UN X") || tem(atual(), "1UN"); };
        // The quantity may sit on the item line or on one of the next two; without it the item
        // counts 1. The value is the last word of the line where the search stopped, and is taken
        // only when that line ends in G.
        if (!temQuantidade()) {
            avancaNoCupom("o TOTAL");
            if (!temQuantidade()) avancaNoCupom("o TOTAL");
        }
        item.qtd = temQuantidade() ? quantidade(atual()) : 1;
        if (!atual().empty() && atual().back() == 'G') {
            const std::string t = apara(atual());
            item.valor = CellToFloat(t.substr(t.rfind(' ') == std::string::npos ? 0 : t.rfind(' ') + 1));
        }
        c_.itens.push_back(std::move(item));
    }

    // Up to the validation code and through the footer; the coupon is kept only then, or when it
    // was cancelled. Without the code before the next coupon it is another program's; at the end
    // of the text only a line of ten hyphens after its total says it was whole: without one the
    // text was cut before the code could come.
    void leRodape() {
        // fechado records a line of ten hyphens seen after the total. At the end of the text it
        // tells a finished coupon without this program's code (dropped) from one that was cut
        // short (ErroMFD).
        bool fechado = false;
        for (;;) {
            if (tem(atual(), kCancelado)) {
                c_.cancelado = true;
                guarda();
                return;
            }
            if (!avanca()) {
                if (fechado) return;
                incompleto("o código validador");
            }
            if (cabecalho()) {
                // Stepping back lets le's own avanca land on this head again and start the next
                // coupon.
                --i_;  // read again as the next coupon's head
                return;
            }
            fechado = fechado || comeca(atual(), kTracos);
            if (apara(atual()) != validador_) continue;
            // Footer lines run from the line after the code up to, but not including, the hyphen
            // line. Reaching a new coupon or the end of the text first is an error.
            while (!comeca(atual(), kTracos)) {
                avancaNoCupom("a linha de traços do rodapé");
                leLinhaDoRodape(atual());
            }
            guarda();
            return;
        }
    }

    void leLinhaDoRodape(const std::string& s) {
        // One line may hold several of these labels, each read at its fixed width. For example,
        // "VD.:0012" gives vendedor 0012, and a condition longer than three characters is refused.
        if (comeca(s, "PV000")) {
            c_.pedido = campo(s.substr(5, 7), 7, "pedido");
        } else if (const auto p = s.find(kPedido); p != std::string::npos) {
            c_.pedido = campo(depois(s, p + kPedido.size() + 1).substr(0, 7), 7, "pedido");
        }
        if (const auto p = s.find("VD.:"); p != std::string::npos)
            c_.vendedor = campo(depois(s, p + 4).substr(0, 4), 4, "vendedor");
        else if (const auto v = s.find("VEND.:"); v != std::string::npos)
            c_.vendedor = campo(depois(s, v + 6).substr(0, 4), 4, "vendedor");
        if (const auto p = s.find("USU.:"); p != std::string::npos)
            c_.usuario = campo(apara(depois(s, p + 5).substr(0, 14)), 15, "usuário");
        if (const auto p = s.find("COND.:"); p != std::string::npos)
            c_.condicao = campo(apara(depois(s, p + 6)), 3, "condição de pagamento");
    }

    void guarda() {
        // A coupon with only one of subtotal and total stores that amount in both.
        if (c_.subtotal == 0) c_.subtotal = c_.total;
        if (c_.total == 0) c_.total = c_.subtotal;
        cupons_.push_back(c_);
    }

    const std::vector<std::string>& l_;
    const std::string validador_;
    const std::function<void(int)>& passo_;
    std::size_t i_ = 0;
    CupomMFD c_;
    std::vector<CupomMFD> cupons_;
};

}  // namespace

std::vector<std::string> LinhasMFD(std::string_view bytes) {
    // A file already in a single-byte code page is kept byte for byte; only text with UTF-8
    // sequences beyond ASCII is converted.
    const std::string texto = text::IsUtf8BeyondAscii(bytes) ? text::Utf8ToCp1252(bytes) : std::string(bytes);
    std::vector<std::string> linhas = text::SplitLines(texto);
    bool algo = false;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        for (char ch : linhas[i]) {
            const auto c = static_cast<unsigned char>(ch);
            // Tab and form feed are allowed; any other byte below 0x20 marks a file that is not
            // text.
            if (c < 0x20 && c != '\t' && c != '\f')
                throw ErroMFD(static_cast<int>(i) + 1, "caractere de controle: o arquivo não é um texto de MFD");
        }
        // Lines holding only spaces do not count, so a file made only of them is refused as empty.
        algo |= !apara(linhas[i]).empty();
    }
    if (!algo) throw ErroMFD(0, "O arquivo MFD está vazio");
    return linhas;
}

std::vector<CupomMFD> LeMFD(const std::vector<std::string>& linhas, const std::string& validador,
                            const std::function<void(int)>& passo) {
    if (linhas.empty()) return {};
    return Leitor(linhas, validador, passo).le();
}

}  // namespace talvex::tools
