// The remittance file for the protest notaries: a header, one detail per marked document and a
// trailer, 600 characters each, in the code page of the files the notaries read.
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "forms/financeiro/protesto/Protesto.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/text/Cp1252.h"

namespace talvex::tools {

namespace {

// Header, detail and trailer records are each built to this width, and every record is checked
// against it before anything is written.
constexpr std::size_t kRegistro = 600;

// Texts are measured in the file's bytes.
std::string Bytes(const std::string& utf8) { return text::Utf8ToCp1252(utf8); }

// Maps byte for byte, so the length after Bytes is kept and the widths cut later still count file
// bytes. It needs the Windows-1252 bytes, so it runs after Bytes.
std::string Maiusculas(std::string s) {
    for (char& ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) ch = static_cast<char>(b - 0x20);
        else if (b == 0x9A || b == 0x9C || b == 0x9E) ch = static_cast<char>(b - 0x10);
        else if (b == 0xFF) ch = static_cast<char>(0x9F);
    }
    return s;
}

// Cuts or pads with spaces to exactly largura: "ABC" at 5 becomes "ABC  ", and a longer text loses
// its tail.
std::string Texto(const std::string& bytes, std::size_t largura) {
    std::string s = bytes.substr(0, largura);
    s.resize(largura, ' ');
    return s;
}
// Converts, then upper-cases, then fits, so an accented letter takes one position, not the two it
// takes in UTF-8.
std::string Alto(const std::string& utf8, std::size_t largura) { return Texto(Maiusculas(Bytes(utf8)), largura); }

// Pads with zeros on the left, so 42 at 6 becomes "000042". A number too long throws instead of
// being cut.
std::string Zeros(std::int64_t n, std::size_t largura) {
    std::string s = std::to_string(n);
    if (s.size() > largura) throw std::runtime_error("O número " + s + " não cabe em " + std::to_string(largura) + " posições");
    return std::string(largura - s.size(), '0') + s;
}

// Requires a Date value; Detalhe refuses rows without one before any call here.
std::string Data(const db::Value& v) {
    const db::Date& d = v.get<db::Date>();
    return rtl::FormatDateTime("ddmmyyyy", rtl::EncodeDate(d.year, d.month, d.day));
}

// Null, text or any other kind counts as 0.
double Numero(const db::Value& v) {
    if (v.is<double>()) return v.get<double>();
    if (v.is<std::int64_t>()) return static_cast<double>(v.get<std::int64_t>());
    return 0;
}

// An amount in cents, rounded as the file writes it.
std::int64_t Centavos(double v) {
    // The rounded value's text loses its point and is read as cents, so 1234.5 becomes "1234.50"
    // and then 123450. The sign is applied here, but not to a value that rounds to zero.
    bool zero = false;
    std::string t = rtl::RoundedDecimalText(v, 2, &zero);
    t.erase(t.find('.'), 1);
    const std::int64_t c = std::stoll(t);
    return v < 0 && !zero ? -c : c;
}

// Amounts are written in cents with zero padding, so 1234.50 at 14 becomes "00000000123450".
std::string Valor(std::int64_t centavos, std::size_t largura) { return Zeros(centavos, largura); }

struct Empresa {
    std::string razao, cgc, endereco, cep, cidade, uf;
};

// Because of the inner join on the city, a company with no city is reported the same way as a
// missing one. Only six of the selected columns are kept.
Empresa LeEmpresa(ContextoProtesto& c) {
    db::Query& q = c.QueryPesquisa;
    q.Reset();
    q.SQL().setLines({"select TBGEREMPRESA.CGC, TBGEREMPRESA.INSC_ESTADUAL, TBGEREMPRESA.RAZAO_SOCIAL, "
                      "TBGERCIDADE.NOME as CIDADE, TBGEREMPRESA.UF, TBGEREMPRESA.FONE,",
                      "TBGEREMPRESA.ENDERECO, TBGEREMPRESA.BAIRRO, TBGEREMPRESA.CEP, TBGEREMPRESA.CONTADOR, "
                      "TBGEREMPRESA.FONE",
                      "from dba.TBGEREMPRESA",
                      "join dba.TBGERCIDADE on TBGERCIDADE.CODIGO = TBGEREMPRESA.CODIGO_CIDADE",
                      "where TBGEREMPRESA.CODIGO = :Codigo"});
    q.ParamByName("Codigo").setAsString(c.SisCodEmpresa);
    q.Open();
    if (q.Eof()) {
        q.Close();
        throw std::runtime_error("Empresa " + c.SisCodEmpresa + " não encontrada ou sem cidade no banco oficial");
    }
    Empresa e{q.FieldByName("RAZAO_SOCIAL").AsString(), q.FieldByName("CGC").AsString(),
              q.FieldByName("ENDERECO").AsString(),     q.FieldByName("CEP").AsString(),
              q.FieldByName("CIDADE").AsString(),       q.FieldByName("UF").AsString()};
    q.Close();
    return e;
}

// An empty string is not a number.
bool SoDigitos(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// A CPF or a CNPJ kept as a number loses its leading zeros; its check digits tell it from any other
// number.
bool CpfSemZeros(const std::string& guardado) {
    // Pads to 11 digits before checking, so a stored "1234567890" is tried as "01234567890". Only
    // a padded value with valid check digits counts as a CPF.
    return SoDigitos(guardado) && guardado.size() < 11 &&
           vercpf(Mascara("000.000.000-00;0", std::string(11 - guardado.size(), '0') + guardado), false);
}
bool CnpjSemZeros(const std::string& guardado) {
    // The same check for a CNPJ, padded to 14 digits.
    return SoDigitos(guardado) && guardado.size() < 14 &&
           vercgc(Mascara("00.000.000/0000-00;0", std::string(14 - guardado.size(), '0') + guardado), false);
}

// One marked document as the file writes it, or why it cannot be.
struct Documento {
    std::string nome;  // how the operator knows it
    // The whole detail record except its final 4-digit sequence, which the caller appends once the
    // record's position is known.
    std::string registroSemSequencia;
    // Document value minus amount paid, in cents.
    std::int64_t saldo = 0;
    // Empty when the document can be written; otherwise this text is shown to the operator next to
    // nome.
    std::string recusa;
};

// The first refusal wins: each check after the dates runs only while recusa is still empty. The
// dates come first because Data needs Date values.
Documento Detalhe(const ContextoProtesto& c, const Empresa& e, const db::DataSet& t, int r) {
    const auto v = [&](const char* f) { return t.value(r, f); };
    const auto s = [&](const char* f) { return v(f).toText(); };
    Documento d{s("nrdocumento") + " - " + s("Nomecliente"), {}, 0, {}};
    if (!v("Dataemissao").is<db::Date>()) d.recusa = "sem data de emissão";
    else if (!v("datevencimento").is<db::Date>()) d.recusa = "sem data de vencimento";
    const std::int64_t valor = Centavos(Numero(v("valortitulo")));
    d.saldo = valor - Centavos(Numero(v("valorpago")));
    if (d.recusa.empty() && d.saldo < 0) d.recusa = "valor pago maior que o valor do documento";
    // The debtor's kind of document from its digits, masked or not.
    const std::string cpf = Desmascara(s("cpf"));
    // The order matters. 14 digits gives "001", 11 digits or a short number with valid CPF check
    // digits gives "002", and a short valid CNPJ gives "001". No digits gives "000", and anything
    // else is refused.
    std::string tipo = cpf.size() == 14                          ? "001"
                       : cpf.size() == 11 || CpfSemZeros(s("cpf")) ? "002"
                       : CnpjSemZeros(s("cpf"))                    ? "001"
                       : cpf.empty()                               ? "000"
                                                                   : "";
    if (d.recusa.empty() && tipo.empty()) d.recusa = "CPF/CNPJ inválido (" + s("cpf") + ")";
    const std::string cep = Desmascara(s("cep"));
    // Accepts 8 digits after Desmascara, or 7 when the stored text is all digits. The 7-digit case
    // is padded later, so "1310100" is written as "01310100".
    if (d.recusa.empty() && cep.size() != 8 && !(cep.size() == 7 && SoDigitos(s("cep"))))
        d.recusa = "CEP inválido (" + s("cep") + ")";
    // 99999999999999 is the largest number Zeros fits in the 14-digit value fields. Refusing
    // larger amounts here keeps them from throwing mid-file.
    if (d.recusa.empty() && (valor > 99999999999999 || d.saldo > 99999999999999)) d.recusa = "valor grande demais";
    if (!d.recusa.empty()) return d;

    const std::string portador = c.EditPortador.text();
    // The document number followed by its instalment is written twice, fitted to 15 and then to 11
    // positions.
    const std::string numero = s("nrdocumento") + s("Parcela");
    // The caller has already checked that the portador is 3 bytes, so every field has a fixed
    // width. A missing CPF/CNPJ is written as 14 zeros.
    std::string x = "1" + Bytes(portador) + Texto(Bytes(c.EditAgenciaCodCedente.text()), 15) + Alto(e.razao, 45) +
                    Alto(e.razao, 45) + Texto(Desmascara(e.cgc), 14) + Alto(e.endereco, 45) +
                    Texto(Desmascara(e.cep), 8) + Alto(e.cidade, 20) + Alto(e.uf, 2) + Alto(numero, 15) + "DMI" +
                    Alto(numero, 11) + Data(v("Dataemissao")) + Data(v("datevencimento")) + "001" + Valor(valor, 14) +
                    Valor(d.saldo, 14) + Alto(e.cidade, 20) + "MN1" + Alto(s("Nomecliente"), 45) + tipo +
                    (cpf.empty() ? std::string(14, '0') : Zeros(std::stoll(cpf), 14)) + Alto(s("documento"), 11) +
                    Alto(s("endereco"), 45) + Zeros(std::stoll(cep), 8) + Alto(s("cidade"), 20) + Alto(s("uf"), 2) +
                    "00" + std::string(11, ' ') + "00000000" + "0000000000" + "D" + "00000000" + "  ";
    std::string bairro = s("bairro");
    // Trimming both ends before fitting to 20 keeps leading spaces from using up the width.
    bairro.erase(0, bairro.find_first_not_of(' '));
    bairro.erase(bairro.find_last_not_of(' ') + 1);
    x += Alto(bairro, 20) + "0000000000" + "000000" + "0000000000" + "00000" + "000000000000000" + "000" + "0" +
         "00000000" + "  " + "0000000000" + std::string(19, ' ');
    d.registroSemSequencia = std::move(x);
    return d;
}

// Makes sure the company has a counter row, inserting one with ULTIMO_CODIGO 1 and the next
// ID_ULTIMO_CODIGO, then reads the first column the database function returns. The only caller
// runs this inside its open transaction.
int NumeroRemessa(ContextoProtesto& c) {
    db::Query& q = c.QueryPesquisa;
    q.Reset();
    q.SQL().setLines({"SELECT ULTIMO_CODIGO FROM TBGERULTIMOCODIGO ",
                      "WHERE EMPRESA = :EMPRESA AND TABELA = 'TBRECPROTESTO'"});
    q.ParamByName("EMPRESA").setAsString(c.SisCodEmpresa);
    q.Open();
    const bool existe = !q.Eof();
    q.Close();
    if (!existe) {
        q.Reset();
        q.SQL().setLines({"INSERT INTO TBGERULTIMOCODIGO ", "(empresa,ID_ULTIMO_CODIGO,TABELA,ULTIMO_CODIGO) ",
                          "VALUES (:empresa,(SELECT MAX(ID_ULTIMO_CODIGO) FROM TBGERULTIMOCODIGO)+ 1,'TBRECPROTESTO',1) "});
        q.ParamByName("empresa").setAsString(c.SisCodEmpresa);
        q.ExecSQL();
    }
    q.Reset();
    q.SQL().setLines({"BEGIN", "   declare @idseq INTEGER ",
                      "   select dba.RETORNA_ATUALIZA_TBGERULTIMOCODIGO_HOST ('TBRECPROTESTO'," +
                          LiteralTexto(c.SisCodEmpresa) + " ) into @idseq ",
                      "   select @idseq as Idseq  ", "END"});
    q.Open();
    const long long n = q.Fields(0).AsInteger();
    q.Close();
    // Narrowed to int. The header writes it in 6 digits, and a larger number makes Zeros throw.
    return static_cast<int>(n);
}

void Informa(ContextoProtesto& c, const std::string& texto) {
    c.Dialogos.messageBox(texto, "Informação", vcl::MsgIcon::Information);
}

}  // namespace

// Checks in order that something is marked and that the portador is exactly 3 bytes, and returns
// with a message on either failure. Retoma re-enables the list's controls on every way out,
// exceptions included.
void BitBtnGerarArqProtestoClick(ContextoProtesto& c) {
    db::MemTable& lista = c.SQLMemTableDocProtesto;
    const db::RowSet marcados = lista.active() ? lista.select("WHERE SEL = 'S' ORDER BY rowid")
                                               : db::RowSet(lista.fields(), {});
    if (marcados.recordCount() <= 0) {
        Informa(c, "Nenhum doc informado!");
        return;
    }
    const std::string portador = c.EditPortador.text();
    if (Bytes(portador).size() != 3) {
        Informa(c, "Informe o código do portador com 3 caracteres!");
        return;
    }
    c.ProgressBarProtesto.setMax(marcados.recordCount());
    c.ProgressBarProtesto.setPosition(0);
    lista.disableControls();
    struct Retoma {
        db::MemTable& t;
        ~Retoma() { t.enableControls(); }
    } retoma{lista};

    // Taken once, so the file name and the header date come from the same instant.
    const rtl::TDateTime agora = rtl::Now();
    const Empresa empresa = LeEmpresa(c);
    std::vector<Documento> docs;
    std::string recusados;
    // Refused documents are gathered into one warning; the writable ones keep the list order.
    for (int r = 0; r < marcados.recordCount(); ++r) {
        Documento d = Detalhe(c, empresa, marcados, r);
        if (d.recusa.empty()) docs.push_back(std::move(d));
        else recusados += "\n" + d.nome + ": " + d.recusa;
    }
    if (!recusados.empty())
        c.Dialogos.messageBox("Documentos deixados fora do arquivo de protesto:" + recusados, "Validação",
                              vcl::MsgIcon::Warning);
    // With nothing writable, no remittance number is taken and no file is made.
    if (docs.empty()) return;

    const std::filesystem::path pasta = c.PastaPrograma / "Protesto";
    std::filesystem::create_directories(pasta);
    // The name is "B", the 3-character portador, day and month, ".", the two-digit year, then "1".
    const std::filesystem::path arquivo =
        pasta / ("B" + portador + rtl::FormatDateTime("ddmm", agora) + "." + rtl::FormatDateTime("yy", agora) + "1");

    // The number is taken inside a transaction that ends only with the file standing under its name.
    db::Database& oficial = c.DatabaseBDQuorvel;
    // Set only after the file is written. The catch then removes the file only when the commit
    // after the write fails.
    bool nomeado = false;
    oficial.StartTransaction();
    try {
        const int remessa = NumeroRemessa(c);
        const std::string dia = rtl::FormatDateTime("ddmmyyyy", agora);
        const std::string nomePortador = Alto(c.EditNomePortador.text(), 40);
        // The document count is written three times in 4 digits, and more than 9999 documents
        // throw.
        const std::string n = Zeros(static_cast<std::int64_t>(docs.size()), 4);
        std::vector<std::string> registros{"0" + Bytes(portador) + nomePortador + dia + "BFOSDTTPR" + Zeros(remessa, 6) +
                                           n + n + n + "0000" + "000000" + "043" + "2100055" +
                                           std::string(497, ' ') + "0001"};
        std::int64_t total = 0;
        for (const Documento& d : docs) {
            total += d.saldo;
            // The sequence is one more than the records already held, so the first detail is 0002
            // after the header's 0001.
            registros.push_back(d.registroSemSequencia + Zeros(static_cast<std::int64_t>(registros.size() + 1), 4));
        }
        // Counts the trailer too: three documents give the header, three details and the trailer,
        // 5 records.
        const auto quantos = static_cast<std::int64_t>(registros.size() + 1);
        registros.push_back("9" + Bytes(portador) + nomePortador + dia + Zeros(quantos, 5) + Valor(total, 18) +
                            std::string(521, ' ') + Zeros(quantos, 4));
        std::string texto;
        for (const std::string& linha : registros) {
            // A record of the wrong width throws before anything is written, and the transaction
            // rolls back.
            if (linha.size() != kRegistro) throw std::logic_error("registro de protesto fora do tamanho");
            texto += linha + "\r\n";
        }
        // Whole under its name or not there at all; the debtors' names and documents are the
        // owner's to read only.
        talvex::arquivo::GravaSubstituindo(arquivo, texto, 0600);
        nomeado = true;
        // Committing last means the number is kept only when the file is in place.
        oficial.Commit();
    } catch (...) {
        // The transaction may already be over when Commit itself failed, hence the check before
        // Rollback.
        if (oficial.InTransaction()) oficial.Rollback();
        std::error_code ignora;
        // A file whose number was not kept is no remittance.
        if (nomeado) std::filesystem::remove(arquivo, ignora);
        throw;
    }
}

}  // namespace talvex::tools
