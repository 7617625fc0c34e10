/*
 * Writes and reads dBASE tables through shapelib. EscritaDbf builds a table under a hidden
 * temporary name beside the target. The constructor creates it and declares the fields, adiciona
 * turns each row's UTF-8 strings into fixed-width field bytes with bytesDoCampo and appends them,
 * and fecha closes the table and renames it over the target. The destructor discards a table that
 * fecha never finished. LeituraDbf first checks the raw header against the file size, then opens
 * the file and records each field's byte offset in a record; valor cuts a field out of a raw
 * record and converts it back.
 */
#include "platform/dbase/TabelaDbf.h"

#include <shapefil.h>

#include <cctype>
#include <cstdint>
#include <fstream>

#include "platform/rtl/DateTime.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"

namespace talvex::dbase {

namespace {

// LeituraDbf keeps shapelib's handle as an opaque void*; this casts it back for each library call.
DBFHandle H(void* h) { return static_cast<DBFHandle>(h); }

// An empty string is false, so a number written as "-", ".5" or "5." is refused by bytesDoCampo.
bool soDigitos(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

// The field's bytes: left-aligned text, right-aligned number with the field's decimals, yyyymmdd.
std::string bytesDoCampo(const Campo& c, const std::optional<std::string>& v) {
    // An absent value is a field of blanks of the declared width, which valor reads back as
    // nullopt.
    if (!v) return std::string(static_cast<std::size_t>(c.tamanho), ' ');
    std::string s;
    switch (c.tipo) {
    case TipoCampo::Caractere: {
        s = text::Utf8ToCp1252(*v);
        // Converting back must give the same text; if it does not, some character has no
        // Windows-1252 byte and the value is refused rather than altered.
        if (text::Cp1252ToUtf8(s) != *v) throw ErroDbf("campo " + c.nome + ": caractere fora da página de código");
        break;
    }
    case TipoCampo::Numero: {
        std::string n = *v;
        const bool negativo = !n.empty() && n[0] == '-';
        if (negativo) n.erase(0, 1);
        const auto ponto = n.find('.');
        std::string inteira = n.substr(0, ponto), fracao = ponto == std::string::npos ? "" : n.substr(ponto + 1);
        if (!soDigitos(inteira) || (ponto != std::string::npos && !soDigitos(fracao)))
            throw ErroDbf("campo " + c.nome + ": número inválido '" + *v + "'");
        // Extra decimals are refused, not rounded: "1.234" into a field with 2 decimals throws.
        if (static_cast<int>(fracao.size()) > c.decimais)
            throw ErroDbf("campo " + c.nome + ": mais casas decimais que o campo em '" + *v + "'");
        fracao.resize(static_cast<std::size_t>(c.decimais), '0');
        // For example "-3.5" into N(8,2): inteira "3", fracao padded to "50", s = "-3.50" (5
        // bytes), returned as three blanks then "-3.50".
        s = (negativo ? "-" : "") + inteira + (c.decimais > 0 ? "." + fracao : "");
        if (static_cast<int>(s.size()) > c.tamanho) throw ErroDbf("campo " + c.nome + ": número não cabe '" + *v + "'");
        return std::string(static_cast<std::size_t>(c.tamanho) - s.size(), ' ') + s;
    }
    case TipoCampo::Data:
        if (v->size() != 10 || (*v)[4] != '-' || (*v)[7] != '-' ||
            !soDigitos(v->substr(0, 4) + v->substr(5, 2) + v->substr(8, 2)))
            throw ErroDbf("campo " + c.nome + ": data inválida '" + *v + "'");
        // The hyphens are dropped, so "yyyy-mm-dd" becomes the 8 bytes "yyyymmdd".
        s = v->substr(0, 4) + v->substr(5, 2) + v->substr(8, 2);
        break;
    }
    if (static_cast<int>(s.size()) > c.tamanho) throw ErroDbf("campo " + c.nome + ": texto não cabe '" + *v + "'");
    return s + std::string(static_cast<std::size_t>(c.tamanho) - s.size(), ' ');
}

}  // namespace

// h is cleared by fecha, so a null h means the table was already closed and renamed.
struct EscritaDbf::Dados {
    DBFHandle h = nullptr;
    std::vector<Campo> campos;
    std::filesystem::path arquivo;
    std::filesystem::path temporario;  // the library names its file ".dbf" itself
};

EscritaDbf::EscritaDbf(const std::filesystem::path& arquivo, std::vector<Campo> campos) : d_(new Dados) {
    d_->arquivo = arquivo;
    d_->campos = std::move(campos);
    // Written under a name of its own and given the table's name (case kept) when complete.
    d_->temporario = arquivo.parent_path() / (".~" + arquivo.stem().string() + ".dbf");
    // LDID 87: the ANSI code page, Windows-1252.
    d_->h = DBFCreateEx(d_->temporario.c_str(), "LDID/87");
    if (!d_->h) {
        // A constructor that throws runs no destructor, so d_ is freed here by hand.
        delete d_;
        throw ErroDbf("não foi possível criar " + arquivo.string());
    }
    // The library would date every table 26 July 1995.
    const rtl::DateParts hoje = rtl::DecodeDate(rtl::Now());
    // The library takes the year counted from 1900, so a year of 2024 is passed as 124.
    DBFSetLastModifiedDate(d_->h, hoje.year - 1900, hoje.month, hoje.day);
    for (Campo& c : d_->campos) {
        // A date is forced to 8 bytes whatever the caller declared, because bytesDoCampo always
        // produces yyyymmdd.
        if (c.tipo == TipoCampo::Data) c.tamanho = 8;
        if (DBFAddNativeFieldType(d_->h, c.nome.c_str(), static_cast<char>(c.tipo), c.tamanho, c.decimais) < 0) {
            DBFClose(d_->h);
            // The name is copied first because c refers into d_->campos, which the delete
            // destroys.
            const std::string nome = c.nome;
            delete d_;
            throw ErroDbf("campo inválido " + nome + " em " + arquivo.string());
        }
    }
}

EscritaDbf::~EscritaDbf() {
    // A handle that is still open means fecha never ran: the unfinished temporary file is closed
    // and removed, and the target file keeps its earlier contents.
    if (d_->h) {
        DBFClose(d_->h);
        std::error_code ec;
        std::filesystem::remove(d_->temporario, ec);
    }
    delete d_;
}

void EscritaDbf::adiciona(const std::vector<std::optional<std::string>>& valores) {
    if (!d_->h) throw ErroDbf("tabela já fechada: " + d_->arquivo.string());
    if (valores.size() != d_->campos.size()) throw ErroDbf("número de valores difere dos campos");
    std::vector<std::string> bytes;
    bytes.reserve(valores.size());
    // Every value is checked before the row is added, so a refused row leaves nothing behind.
    for (std::size_t i = 0; i < valores.size(); ++i) bytes.push_back(bytesDoCampo(d_->campos[i], valores[i]));
    // The current record count is the index one past the last row, so the row is appended.
    const int linha = DBFGetRecordCount(d_->h);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!DBFWriteAttributeDirectly(d_->h, linha, static_cast<int>(i), bytes[i].data()))
            throw ErroDbf("falha ao gravar " + d_->arquivo.string());
}

void EscritaDbf::fecha() {
    if (!d_->h) return;
    DBFClose(d_->h);
    // The handle is cleared before the rename, so a second fecha and the destructor do nothing
    // more, even when the rename fails.
    d_->h = nullptr;
    std::error_code ec;
    // The rename replaces an existing file of the table's name in one step.
    std::filesystem::rename(d_->temporario, d_->arquivo, ec);
    if (ec) throw ErroDbf("falha ao gravar " + d_->arquivo.string() + ": " + ec.message());
}

namespace {

struct Cabecalho {
    std::uint32_t registros = 0;
    std::uint16_t tamanhoCabecalho = 0, tamanhoRegistro = 0;
};

// The counts the header claims, checked against the file's size before a record is read: a header
// that claims more rows than the file holds would have the reader make them up.
Cabecalho ConfereCabecalho(const std::filesystem::path& arquivo) {
    const std::string nome = arquivo.filename().string();
    std::ifstream in(arquivo, std::ios::binary);
    unsigned char b[12] = {};
    if (!in || !in.read(reinterpret_cast<char*>(b), sizeof b)) throw ErroDbf(nome + ": cabeçalho dBASE incompleto");
    Cabecalho c;
    // The record count is a little-endian 32-bit number at bytes 4..7. The top byte is widened
    // before its shift so it never shifts into the sign bit of an int.
    c.registros = static_cast<std::uint32_t>(b[4] | b[5] << 8 | b[6] << 16) | static_cast<std::uint32_t>(b[7]) << 24;
    c.tamanhoCabecalho = static_cast<std::uint16_t>(b[8] | b[9] << 8);
    c.tamanhoRegistro = static_cast<std::uint16_t>(b[10] | b[11] << 8);
    std::error_code ec;
    const std::uintmax_t tamanho = std::filesystem::file_size(arquivo, ec);
    if (ec) throw ErroDbf(nome + ": " + ec.message());
    // Worked through in uintmax_t so the product cannot overflow: 10 records of 50 bytes after a
    // 161-byte header expect 661 bytes, or 662 with the end mark.
    const std::uintmax_t esperado =
        c.tamanhoCabecalho + static_cast<std::uintmax_t>(c.registros) * c.tamanhoRegistro;
    // The end-of-file mark after the last record is optional.
    if (c.tamanhoRegistro == 0 || c.tamanhoCabecalho < 32 || (tamanho != esperado && tamanho != esperado + 1))
        throw ErroDbf(nome + ": o cabeçalho declara " + std::to_string(c.registros) + " registro(s) de " +
                      std::to_string(c.tamanhoRegistro) + " bytes após " + std::to_string(c.tamanhoCabecalho) +
                      " bytes de cabeçalho, mas o arquivo tem " + std::to_string(tamanho) + " bytes");
    return c;
}

}  // namespace

LeituraDbf::LeituraDbf(const std::filesystem::path& arquivo) : h_(nullptr) {
    // The header is checked before shapelib opens the file, so the library never reads a file
    // whose counts disagree with its size.
    const Cabecalho cabecalho = ConfereCabecalho(arquivo);
    h_ = DBFOpen(arquivo.c_str(), "rb");
    if (!h_) throw ErroDbf("não foi possível abrir " + arquivo.string());
    // Each field's offset is the sum of the widths before it: widths 10 and 8 give offsets 1 and
    // 11 and a total of 19.
    int deslocamento = 1;  // the deletion flag comes first
    for (int i = 0; i < DBFGetFieldCount(H(h_)); ++i) {
        char nome[XBASE_FLDNAME_LEN_READ + 1] = {};
        int largura = 0, decimais = 0;
        DBFGetFieldInfo(H(h_), i, nome, &largura, &decimais);
        campos_.push_back({nome, static_cast<TipoCampo>(DBFGetNativeFieldType(H(h_), i)), largura, decimais});
        deslocamentos_.push_back(deslocamento);
        deslocamento += largura;
    }
    if (deslocamento != cabecalho.tamanhoRegistro) {
        // The constructor is throwing, so no destructor will close the handle; it is closed here.
        DBFClose(H(h_));
        throw ErroDbf(arquivo.filename().string() + ": os campos somam " + std::to_string(deslocamento) +
                      " bytes e o cabeçalho declara registros de " + std::to_string(cabecalho.tamanhoRegistro));
    }
}

LeituraDbf::~LeituraDbf() { DBFClose(H(h_)); }

int LeituraDbf::linhas() const { return DBFGetRecordCount(H(h_)); }

bool LeituraDbf::excluida(int linha) const { return DBFIsRecordDeleted(H(h_), linha) != 0; }

std::optional<std::string> LeituraDbf::valor(int linha, const std::string& campo) const {
    std::size_t i = 0;
    while (i < campos_.size() && !text::sameAscii(campos_[i].nome, campo)) ++i;
    if (i == campos_.size()) throw ErroDbf("campo não encontrado: " + campo);
    const char* registro = DBFReadTuple(H(h_), linha);
    if (!registro) throw ErroDbf("linha " + std::to_string(linha + 1) + " ilegível");
    std::string s(registro + deslocamentos_[i], static_cast<std::size_t>(campos_[i].tamanho));
    // When the field is all blanks, find_last_not_of gives npos and npos + 1 wraps to 0, so the
    // whole string is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    if (campos_[i].tipo != TipoCampo::Caractere) s.erase(0, s.find_first_not_of(' '));
    // A number or date made only of '*' counts as empty, like a blank field.
    if (s.empty() || (campos_[i].tipo != TipoCampo::Caractere && s.find_first_not_of('*') == std::string::npos))
        return std::nullopt;
    if (campos_[i].tipo == TipoCampo::Data) {
        // An all-zero date is read as no date.
        if (s == "00000000") return std::nullopt;
        if (s.size() != 8 || !soDigitos(s)) throw ErroDbf("campo " + campo + ": data inválida '" + s + "'");
        return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
    }
    // Only text is converted from Windows-1252; numbers are returned with the digits as stored.
    if (campos_[i].tipo == TipoCampo::Caractere) return text::Cp1252ToUtf8(s);
    return s;
}

}  // namespace talvex::dbase
