#pragma once
// dBASE tables (the .DBF files other stations and tools read) over shapelib. Texts are UTF-8 here
// and Windows-1252 on disk. A value is written as given or not at all: a text that does not fit
// its field or has a character the code page cannot hold is refused, never cut.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvex::dbase {

struct ErroDbf : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class TipoCampo : char { Caractere = 'C', Numero = 'N', Data = 'D' };

struct Campo {
    std::string nome;  // at most 10 characters
    TipoCampo tipo = TipoCampo::Caractere;
    int tamanho = 1;   // bytes; a date is always 8
    int decimais = 0;  // numbers only
};

// A new table, rows appended one at a time. It replaces a file of the same name only when closed
// whole (fecha); until then, and when it never is, the earlier file stays as it was.
class EscritaDbf {
public:
    EscritaDbf(const std::filesystem::path& arquivo, std::vector<Campo> campos);
    ~EscritaDbf();
    EscritaDbf(const EscritaDbf&) = delete;
    EscritaDbf& operator=(const EscritaDbf&) = delete;

    // Values in field order, nullopt for an empty field. Characters: the text. Numbers: digits with
    // an optional '-' and '.' and at most the field's decimals. Dates: "yyyy-mm-dd".
    void adiciona(const std::vector<std::optional<std::string>>& valores);
    // Writes the header and closes the file; a failure here is an error (the destructor only closes).
    void fecha();

private:
    struct Dados;
    Dados* d_;
};

// A table read whole, row by row. A file whose header does not agree with its size (more records
// claimed than it holds, fields that do not fill a record) is refused when opened.
class LeituraDbf {
public:
    explicit LeituraDbf(const std::filesystem::path& arquivo);
    ~LeituraDbf();
    LeituraDbf(const LeituraDbf&) = delete;
    LeituraDbf& operator=(const LeituraDbf&) = delete;

    const std::vector<Campo>& campos() const { return campos_; }
    int linhas() const;
    // The row is marked deleted ('*'): it is no row of the table.
    bool excluida(int linha) const;
    // The field named (without regard to case) of row `linha`, trailing blanks dropped; nullopt for
    // an empty field. Numbers as written; dates as "yyyy-mm-dd". ErroDbf for an unknown name.
    std::optional<std::string> valor(int linha, const std::string& campo) const;

private:
    void* h_;
    std::vector<Campo> campos_;
    std::vector<int> deslocamentos_;
};

}  // namespace talvex::dbase
