#pragma once
// The selections of the receivable write-off copy: its period, the count, the source write-offs,
// the destination instalment of each and the whole document taken over at its last instalment.
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/Value.h"

namespace talvex::transfer {

struct Periodo {
    bool comFim = false;  // a start date was given: DATAF too, and whole days compared
    db::Value inicio, fim;
};

// DtI as a date (DtF the end); else one second after the stored moment; else today.
Periodo PeriodoDasBaixas(const std::string& DtI, const std::string& DtF, const std::string& DtHoraUltimaBaixa);

// The texts of the count and of the source write-offs on `q`, inlined (not opened).
void ContaBaixas(db::Query& q, const std::string& empresa, const Periodo& p, bool porValor);
void SelecionaBaixas(db::Query& q, const std::string& empresa, const Periodo& p, bool porValor);
// The open instalment a write-off `s` goes to (by value: the earliest due of equal candidates), or
// the document's instalments. By value with `pagamentos`: instead of an open one, the instalment
// that already holds one of these payments (of the same source instalment), open or closed.
void AbreDestino(db::Query& d, db::Query& s, const std::string& empresaDestino, bool porValor,
                 const std::vector<db::Value>* pagamentos = nullptr);
// The payment moments of every write-off of the source instalment of `s` (official database).
std::vector<db::Value> PagamentosDaParcela(db::Query& q, db::Query& s, const std::string& empresa);
void AbreDocumentoInteiro(db::Query& q, db::Query& s, const std::string& empresa, const Periodo& p);

// The four lines a failing write-off (or cheque) leaves in MemoLog: `cabeca`, the record, the
// database's text, an empty line.
std::vector<std::string> LinhasDaFalha(const std::string& cabeca, std::string registro, const std::string& erro);
// "Cliente : <c> Serie : <s> Nr.Docto : <d> Dt. Pagamento: <p>"
std::string RegistroDaBaixa(const std::string& cliente, const std::string& serie, const std::string& documento,
                            const std::string& pagamento);

}  // namespace talvex::transfer
