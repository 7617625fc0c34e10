#pragma once
// The selections of the receivable write-off copy: its period, the count, the source write-offs,
// the destination instalment of each and the whole document taken over at its last instalment;
// and the walk over a period's settlements it shares with the cheque settlement copy.
#include <functional>
#include <string>
#include <vector>

#include "forms/copiador/Copiador.h"
#include "platform/db/Query.h"
#include "platform/db/Value.h"

namespace talvex::transfer {

struct Periodo {
    bool comFim = false;  // a start date was given: DATAF too, and whole days compared
    db::Value inicio, fim;
};

// DtI as a date (DtF the end); else one second after the stored moment; else today.
Periodo PeriodoDasBaixas(const std::string& DtI, const std::string& DtF, const std::string& DtHoraUltimaBaixa);

// `linhas` on `q` with the company and the period's DATAI (and DATAF) set, inlined (not opened).
void PoeSelecaoDoPeriodo(db::Query& q, std::vector<std::string> linhas, const std::string& empresa, const Periodo& p);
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

// By document, for the whole period at once (literals only): the receivable origins of the period's
// write-offs with the order each is of (CLIENTE, SERIE, NR_DOCUMENTO; PEDIDO_VENDA), on the official
// database; and the write-offs of the period a database holds with their instalment and origin
// (CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO; VALOR_AMORTIZADO, DATA_BAIXA,
// QTDE_PARCELAS, PEDIDO_VENDA).
std::vector<std::string> OrigensDoPeriodo(const std::string& empresa, const Periodo& p);
std::vector<std::string> BaixasDoPeriodo(const std::string& empresa, const Periodo& p);

// A settlement copy over its period (write-offs, cheques): `p` worked out first from DtI, DtF and
// the stored moment `ultima`; the count and the rows (`selecao` on the official query, `contagem`
// saying which) each after the official database's probe; the contingency database probed before
// the first row, each row then handed to `linha`. A failing row is said by its MemoLog lines
// (`falha`, given the database's text), in place of the frame's line.
copiador::ResultadoCopia CopiaDoPeriodo(copiador::Copiador& base, db::Query& origem, Periodo& p, const std::string& DtI,
                                        const std::string& DtF, const std::string& ultima,
                                        const std::function<void(db::Query& q, bool contagem)>& selecao,
                                        const std::function<copiador::Desfecho()>& linha,
                                        const std::function<std::vector<std::string>(const std::string& erro)>& falha,
                                        const std::function<std::string()>& registro);

// The four lines a failing write-off (or cheque) leaves in MemoLog: `cabeca`, the record, the
// database's text, an empty line.
std::vector<std::string> LinhasDaFalha(const std::string& cabeca, std::string registro, const std::string& erro);
// "Cliente : <c> Serie : <s> Nr.Docto : <d> Dt. Pagamento: <p>"
std::string RegistroDaBaixa(const std::string& cliente, const std::string& serie, const std::string& documento,
                            const std::string& pagamento);

}  // namespace talvex::transfer
