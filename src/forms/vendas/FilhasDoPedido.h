#pragma once
// The rows that hang on an order, one line each of kFilhasDoPedido: where a table hangs on the order
// and by which key one of its rows is known, when an order has such rows and when a present order
// lacks them, who writes them and where eliminating an order deletes them. The order writer counts
// them on either side, writes them and gives a present order what it lacks by walking this table;
// "Manutenção" eliminates an order's rows from it. A new table of an order's rows is one line here
// (and its writer, in VendaLote.cpp).
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/copiador/Ajustes.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace talvex::transfer::venda {

struct Fonte;
struct Escrita;  // VendaLote.cpp: the batch being built, the order, what a complement asks for
struct FilhaDoPedido;

// When a present order lacks a table's rows, by the count of either side.
enum class Regra {
    Menos,     // it holds fewer rows than the official order
    Todas,     // it holds none and the official order some: they come whole or not at all
    DosItens,  // the items are written, or it holds fewer, once the order is a sale there
};

// Whether the order has rows of a table to write (VendaLote.cpp).
bool SemCliente(const Fonte& f);     // an order that names no customer has its consumer
bool ComReceber(const Fonte& f);     // not a proposal the dialog sends: it gets them once it is a sale
bool ReceberAPrazo(const Fonte& f);  // ComReceber, on credit (invoiced customer or store credit)
bool ReceberAVista(const Fonte& f);  // ComReceber, not on credit: pre-dated cheques

// The writers of an order's rows (VendaLote.cpp), each given the first line of its tables: the rows of
// them the batch asks for, read from the official database, into the batch.
namespace escreve {
void Itens(const Escrita& e, const FilhaDoPedido& itens);  // each item with its stock movements before it
void Consumidor(const Escrita& e, const FilhaDoPedido& filha);
void Nfe(const Escrita& e, const FilhaDoPedido& filha);
void Nfce(const Escrita& e, const FilhaDoPedido& filha);
void Receber(const Escrita& e, const FilhaDoPedido& filha);  // each origin with its documents and write-offs
void Cheques(const Escrita& e, const FilhaDoPedido& filha);
void Parcelas(const Escrita& e, const FilhaDoPedido& filha);
void DocumentosFiscais(const Escrita& e, const FilhaDoPedido& filha);
}  // namespace escreve

// What hangs on the receivables of an eliminated order, deleted before their origins: their
// occurrences, write-offs, locks and documents, found through the origins that name the order.
inline constexpr std::string_view kApagaRecebiveis[] = {
    "DELETE FROM DBA.TBRECDOCOCORRENCIA WHERE EXISTS (SELECT NULL FROM DBA.TBRECORIGEM WHERE TBRECORIGEM.EMPRESA = "
    "TBRECDOCOCORRENCIA.EMPRESA AND TBRECORIGEM.CLIENTE = TBRECDOCOCORRENCIA.CLIENTE AND TBRECORIGEM.SERIE = "
    "TBRECDOCOCORRENCIA.SERIE AND TBRECORIGEM.NR_DOCUMENTO = TBRECDOCOCORRENCIA.NR_DOCUMENTO AND TBRECORIGEM.EMPRESA = "
    ":EMPRESA AND TBRECORIGEM.PEDIDO_VENDA = :PEDIDO)",
    "DELETE FROM DBA.TBRECBAIXA WHERE EXISTS (SELECT NULL FROM DBA.TBRECORIGEM WHERE TBRECORIGEM.EMPRESA = "
    "TBRECBAIXA.EMPRESA AND TBRECORIGEM.CLIENTE = TBRECBAIXA.CLIENTE AND TBRECORIGEM.SERIE = TBRECBAIXA.SERIE AND "
    "TBRECORIGEM.NR_DOCUMENTO = TBRECBAIXA.NR_DOCUMENTO AND TBRECORIGEM.EMPRESA = :EMPRESA AND "
    "TBRECORIGEM.PEDIDO_VENDA = :PEDIDO)",
    "DELETE FROM DBA.TBUNIBLOQUEIO WHERE EXISTS (SELECT NULL FROM DBA.TBRECDOCUMENTO JOIN DBA.TBRECORIGEM ON "
    "TBRECORIGEM.EMPRESA = TBRECDOCUMENTO.EMPRESA AND TBRECORIGEM.CLIENTE = TBRECDOCUMENTO.CLIENTE AND "
    "TBRECORIGEM.SERIE = TBRECDOCUMENTO.SERIE AND TBRECORIGEM.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO WHERE "
    "TBRECDOCUMENTO.EMPRESA = TBUNIBLOQUEIO.EMPRESA AND TBRECDOCUMENTO.CLIENTE = TBUNIBLOQUEIO.CODIGO_CLIENTE AND "
    "TBRECDOCUMENTO.SERIE = TBUNIBLOQUEIO.SERIE AND TBRECDOCUMENTO.NR_DOCUMENTO = TBUNIBLOQUEIO.NR_DOCUMENTO AND "
    "TBRECDOCUMENTO.PARCELA = TBUNIBLOQUEIO.PARCELA AND TBRECORIGEM.EMPRESA = :EMPRESA AND "
    "TBRECORIGEM.PEDIDO_VENDA = :PEDIDO)",
    "DELETE FROM DBA.TBRECDOCUMENTO WHERE EXISTS (SELECT NULL FROM DBA.TBRECORIGEM WHERE TBRECORIGEM.EMPRESA = "
    "TBRECDOCUMENTO.EMPRESA AND TBRECORIGEM.CLIENTE = TBRECDOCUMENTO.CLIENTE AND TBRECORIGEM.SERIE = "
    "TBRECDOCUMENTO.SERIE AND TBRECORIGEM.NR_DOCUMENTO = TBRECDOCUMENTO.NR_DOCUMENTO AND TBRECORIGEM.EMPRESA = "
    ":EMPRESA AND TBRECORIGEM.PEDIDO_VENDA = :PEDIDO)",
};

struct FilhaDoPedido {
    std::string_view tabela;
    // The column that names the order; IDENTIFICADOR: the rows hang on the order's items, by theirs.
    std::string_view ligacao = "PEDIDO";
    // What one row is known by besides EMPRESA: a complement writes it only where the destination
    // lacks that key. None: the rows come whole, or their statement guards itself.
    std::array<const char*, 4> chave{};
    Regra regra = Regra::Menos;
    bool (*tem)(const Fonte&) = nullptr;  // none: every order has them
    // A sale cancelled in the destination lost them on purpose: they are not given back.
    bool perdidasNaCancelada = false;
    // The setting that says the schema has the table; none: every schema. Without it the table is
    // counted 0 and never written.
    bool copiador::AjustesCopia::*existe = nullptr;
    // Rows one writer writes together name it on lines one after the other.
    void (*escritor)(const Escrita&, const FilhaDoPedido&) = nullptr;
    // Its place among the deletes of an eliminated order: the rows found through others before those.
    int eliminacao = 0;
    // What hangs on its rows, deleted before the plain delete by its link.
    std::span<const std::string_view> apaga{};
    // The count's text has a space after this table's comma, as it has always been sent.
    bool espacoNaContagem = false;

    constexpr bool pelosItens() const { return ligacao == "IDENTIFICADOR"; }
};

// In the order the batch writes them and the count gives their columns.
inline constexpr FilhaDoPedido kFilhasDoPedido[] = {
    // The items come whole or not at all: an order written from a coupon file keeps its own.
    {.tabela = "TBVENITENSPEDIDO", .regra = Regra::Todas, .escritor = escreve::Itens, .eliminacao = 6,
     .espacoNaContagem = true},
    {.tabela = "TBUNIMOV_ALMOX", .ligacao = "IDENTIFICADOR", .regra = Regra::DosItens, .tem = ComReceber,
     .perdidasNaCancelada = true, .escritor = escreve::Itens, .eliminacao = 1, .espacoNaContagem = true},
    {.tabela = "TBVENCONSUMIDOR", .chave = {"PEDIDO"}, .tem = SemCliente, .escritor = escreve::Consumidor,
     .eliminacao = 8},
    {.tabela = "TBVENNFECORVANE", .chave = {"PEDIDO"}, .escritor = escreve::Nfe, .eliminacao = 2},
    {.tabela = "TBVENNFCE", .regra = Regra::Todas, .escritor = escreve::Nfce, .eliminacao = 3,
     .espacoNaContagem = true},
    {.tabela = "TBRECORIGEM", .ligacao = "PEDIDO_VENDA", .chave = {"CLIENTE", "SERIE", "NR_DOCUMENTO"},
     .tem = ReceberAPrazo, .perdidasNaCancelada = true, .escritor = escreve::Receber, .eliminacao = 0,
     .apaga = kApagaRecebiveis},
    {.tabela = "TBRECPREDATADO", .ligacao = "PEDIDO_VENDA", .chave = {"BANCO", "AGENCIA", "CONTA", "NR_CHEQUE"},
     .tem = ReceberAVista, .perdidasNaCancelada = true, .escritor = escreve::Cheques, .eliminacao = 5},
    {.tabela = "TBVENPEDIDO_PARCELAS", .chave = {"PEDIDO", "PARCELA"}, .escritor = escreve::Parcelas, .eliminacao = 7,
     .espacoNaContagem = true},
    {.tabela = "TBVENPEDIDO_DOC_FISCAL", .chave = {"PEDIDO", "TIPODOC", "DATADOC"},
     .existe = &copiador::AjustesCopia::ExisteTabelaDocFiscal, .escritor = escreve::DocumentosFiscais, .eliminacao = 4},
};
inline constexpr std::size_t kNumeroDeFilhas = std::size(kFilhasDoPedido);

// Each table has a place of its own in the elimination, and the tables of one writer follow each
// other (it is called once for them).
consteval bool TabelaBemFeita() {
    for (std::size_t i = 0; i < kNumeroDeFilhas; ++i)
        for (std::size_t j = i + 1; j < kNumeroDeFilhas; ++j)
            if (kFilhasDoPedido[i].eliminacao == kFilhasDoPedido[j].eliminacao ||
                (kFilhasDoPedido[i].escritor == kFilhasDoPedido[j].escritor &&
                 kFilhasDoPedido[j - 1].escritor != kFilhasDoPedido[j].escritor))
                return false;
    return true;
}
static_assert(TabelaBemFeita());

// The place of `tabela` in kFilhasDoPedido; a table not there does not compile.
consteval std::size_t Filha(std::string_view tabela) {
    for (std::size_t i = 0; i < kNumeroDeFilhas; ++i)
        if (kFilhasDoPedido[i].tabela == tabela) return i;
    throw "no such table hangs on an order";
}
inline constexpr std::size_t kItens = Filha("TBVENITENSPEDIDO");
inline constexpr std::size_t kMovimentos = Filha("TBUNIMOV_ALMOX");
inline constexpr std::size_t kOrigens = Filha("TBRECORIGEM");

// Whether the order of `f` has rows of the table: the schema has it and the order has such rows.
bool Tem(const FilhaDoPedido& filha, const Fonte& f);

// The rows that hang on one order, counted table by table, and its items with the average
// tax-burden rate.
struct Contagem {
    std::array<long long, kNumeroDeFilhas> filhas{};  // in the order of kFilhasDoPedido
    long long comAliquota = 0;
    bool operator==(const Contagem&) const = default;
};
inline constexpr std::size_t kColunasDaContagem = kNumeroDeFilhas + 1;

// The counting of one order of `empresa` as kColunasDaContagem scalar subqueries: `pedido` is the
// expression naming the order (a bound parameter or a column of the outer statement), the company a
// literal or a parameter. A table the schema lacks (by `a`) counts 0.
std::string SubconsultasDaContagem(const copiador::AjustesCopia& a, const std::string& empresa,
                                   const std::string& pedido);
// The counts from fields `de` on of the current row of `q`.
Contagem ContagemDaLinha(db::Query& q, std::size_t de);

// ---- what the order writer reads of one order on the official database, each read's text with its
// values inlined: the block's reads ahead (LeituraDoBloco) answer exactly these texts.
// The rows of table `filha` of order `pedido` of `empresa`, by its link column.
db::SqlText LeituraDaFilha(const FilhaDoPedido& filha, const std::string& empresa, const std::string& pedido);
// The stock movements of an item, by its identifier.
db::SqlText LeituraDosMovimentos(const std::string& empresa, long long identificador);
// The documents (TBRECDOCUMENTO) or write-offs (TBRECBAIXA) of the receivable of this key.
db::SqlText LeituraDoTitulo(std::string_view tabela, const std::string& empresa, const db::Value& cliente,
                            const db::Value& serie, const db::Value& documento);

// The deletes of one table's rows of order :PEDIDO of company :EMPRESA.
std::vector<std::string> EliminacaoDe(const FilhaDoPedido& filha);
// The deletes of all of the order's rows, in the order of `eliminacao`: what an eliminated order
// deletes before its own header.
std::vector<std::string> EliminacaoDasFilhas();

}  // namespace talvex::transfer::venda
