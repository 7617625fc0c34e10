/*
 * Decides where a coupon file goes once its order is settled: moved to the processed folder on
 * success; on failure moved or copied by mode, plus a one-line error file. Any target name
 * differing from the file's own is reported in the run log.
 */
#include "forms/cupom/DestinoCupom.h"

#include "platform/arquivo/Movimento.h"
#include "platform/text/Cp1252.h"

namespace talvex::cupom {

namespace fs = std::filesystem;

namespace {

void Loga(const SaidaCupom& s, std::string linha) { s.MemoLogExecucao.lines().add(std::move(linha)); }

// A free name taken instead of the file's own is said in the run log.
void DizNome(const SaidaCupom& s, const std::string& nome, const arquivo::Destino& d) {
    // Only a name changed for a clash is logged; a target that kept the file's name writes
    // nothing.
    if (d.nomeTrocado)
        Loga(s, "Arquivo " + nome + ": já havia outro com este nome em " + d.caminho.parent_path().string() +
                    "; gravado como " + d.caminho.filename().string());
}

}  // namespace

void ArquivoGravado(const SaidaCupom& s, const std::string& nome) {
    if (!s.MoveArquivos) return;
    DizNome(s, nome, arquivo::MoveParaPasta(s.Pastas.DirAProcessar / nome, s.Pastas.DirProcessados));
}

void ArquivoFalhou(const SaidaCupom& s, const std::string& nome, const std::string& pedido, const std::string& mensagem,
                   bool linhaNoLog) {
    const fs::path origem = s.Pastas.DirAProcessar / nome;
    // With MoveArquivos, a run by hand moves the file while an automatic run copies it and leaves
    // the original; without it, a copy goes to DirNaoProcessadosUni only when that folder exists,
    // else the file is not touched.
    if (s.MoveArquivos && !s.ExecucaoAutomatica)
        DizNome(s, nome, arquivo::MoveParaPasta(origem, s.Pastas.DirNaoProcessados));
    else if (s.MoveArquivos)
        DizNome(s, nome, arquivo::CopiaParaPasta(origem, s.Pastas.DirNaoProcessados));
    else if (fs::is_directory(s.Pastas.DirNaoProcessadosUni))
        DizNome(s, nome, arquivo::CopiaParaPasta(origem, s.Pastas.DirNaoProcessadosUni));
    // An empty message writes no error file and no log line.
    if (mensagem.empty()) return;
    // Order "123" gives "PV123"; without an order, "cupom.txt" gives "cupom".
    const std::string prefixo = pedido.empty() ? fs::path(nome).stem().string() : "PV" + pedido;
    const std::string erro = prefixo + (s.MoveArquivos ? "_Erro.txt" : "_para_uni_Erro.txt");
    DizNome(s, erro, arquivo::GravaNovo(s.Pastas.DirNaoProcessados, erro, text::Utf8ToCp1252(mensagem) + "\r\n"));
    if (linhaNoLog) Loga(s, nome + ": " + mensagem);
}

}  // namespace talvex::cupom
