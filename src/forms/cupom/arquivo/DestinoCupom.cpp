/*
 * Decides where a coupon file goes once its order is settled: moved to the processed folder on
 * success; on failure moved or copied by mode, plus a one-line error file whose prefix is capped
 * in length. Each log line has its control characters written out, and a target name that was
 * shortened or changed for a clash is reported.
 */
#include "forms/cupom/arquivo/DestinoCupom.h"

#include "platform/arquivo/Movimento.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Lines.h"

namespace talvex::cupom {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MaximoDoPrefixo = 200;

// One line each, whatever the names in it hold.
void Loga(const SaidaCupom& s, const std::string& linha) {
    // A name holding a line break would otherwise split one entry into several log lines.
    s.MemoLogExecucao.lines().add(text::VisibleControls(linha));
}

// A name taken instead of the file's own is said in the run log.
void DizNome(const SaidaCupom& s, const std::string& nome, const arquivo::Destino& d) {
    const std::string pasta = d.caminho.parent_path().string();
    // Shortening is checked first, so a target both shortened and renamed gives only the
    // shortening line.
    if (d.nomeEncurtado)
        Loga(s, "Arquivo " + nome + ": nome longo demais para a pasta " + pasta + "; gravado como " +
                    d.caminho.filename().string());
    else if (d.nomeTrocado)
        Loga(s, "Arquivo " + nome + ": já havia outro com este nome em " + pasta + "; gravado como " +
                    d.caminho.filename().string());
}

}  // namespace

void ArquivoGravado(const SaidaCupom& s, const std::string& nome) {
    if (!s.MoveArquivos) return;
    DizNome(s, nome, arquivo::MoveParaPasta(s.Pastas.DirAProcessar / nome, s.Pastas.DirProcessados));
}

void ArquivoFalhou(const SaidaCupom& s, const std::string& nome, const std::string& pedido, const std::string& mensagem,
                   bool linhaNoLog) {
    const fs::path origem = s.Pastas.DirAProcessar / nome;
    // With MoveArquivos, by hand moves and automatic copies leaving the original; without it, a
    // copy goes to DirNaoProcessadosUni only when that folder exists.
    if (s.MoveArquivos && !s.ExecucaoAutomatica)
        DizNome(s, nome, arquivo::MoveParaPasta(origem, s.Pastas.DirNaoProcessados));
    else if (s.MoveArquivos)
        DizNome(s, nome, arquivo::CopiaParaPasta(origem, s.Pastas.DirNaoProcessados));
    else if (fs::is_directory(s.Pastas.DirNaoProcessadosUni))
        DizNome(s, nome, arquivo::CopiaParaPasta(origem, s.Pastas.DirNaoProcessadosUni));
    if (mensagem.empty()) return;
    std::string prefixo = pedido.empty() ? fs::path(nome).stem().string() : "PV" + pedido;
    // A long free name leaves room for "_para_uni_Erro.txt" and a number (not inside a character).
    if (prefixo.size() > MaximoDoPrefixo) {
        std::size_t corte = MaximoDoPrefixo;
        while (corte > 0 && (static_cast<unsigned char>(prefixo[corte]) & 0xC0) == 0x80) --corte;
        prefixo.resize(corte);
    }
    const std::string erro = prefixo + (s.MoveArquivos ? "_Erro.txt" : "_para_uni_Erro.txt");
    // The message is converted to CP-1252 and ended with CR LF, making it the file's only line.
    DizNome(s, erro, arquivo::GravaNovo(s.Pastas.DirNaoProcessados, erro, text::Utf8ToCp1252(mensagem) + "\r\n"));
    if (linhaNoLog) Loga(s, nome + ": " + mensagem);
}

}  // namespace talvex::cupom
