#pragma once
// The fiscal-printer coupon of one order: its text in the coupon-file format (the printer's brand
// and port, one line per item, the trailer), the local coupon tables written, a fiscal totalizer
// for every item, and the coupon shown for confirmation. Nothing here talks to a printer: the
// printer is its settings, and the text stays in the window's string list.
#include <filesystem>
#include <string>
#include <vector>

#include "forms/cupom/arquivo/EscritaCupom.h"
#include "platform/db/Database.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

// The printer's totalizers of what carries no ICMS rate: the codes the fiscal printers take for
// non-incidence, tax substitution and exemption.
inline constexpr const char* kTotalizadorNaoIncidente = "NN";
inline constexpr const char* kTotalizadorSubstituicao = "FF";
inline constexpr const char* kTotalizadorIsento = "II";

struct ContextoCupomECF {
    db::Query& QueryTrabalho;  // official database
    db::Database& DatabaseQK;  // the local coupon tables
    db::Query& QueryParadox;
    vcl::Dialogs& Dialogos;
    vcl::Memo& MemoCupom;       // the coupon as the operator sees it before saving it
    vcl::Strings& StringList;   // the coupon text
    const db::MemTable& RxMemoryData;
    std::filesystem::path Home;  // where the QK folder is
    long long& CodigoUltimoPedido;
    bool& ImprimiuCupom;
    // The window's fields and settings when the coupon starts.
    std::string TipoImpressos;  // "C" a coupon, "N" an invoice
    std::string Empresa;        // XTEditEmpresa
    std::string TabelaPreco = "001";
    std::string MarcaECF = "1", PortaECF = "COM1";
    std::string VisualizaCupom = "S";
    std::string SisUsuario;
    std::string MascaraNumerica = ",0.00;-,0.00";
    bool UsaDescricaoFiscal = false;
    bool TabelaPrecoNova = true;  // cash prices in the price values rows
};

// The coupon of an order (SerieECF: the printer's series; AVista "S": a cash sale, priced from the
// price table). Throws on an order without items. An item without a totalizer stops the coupon
// with its box and takes the order's local coupon rows away. The local rows of one coupon are
// written in one transaction: an error leaves none of them.
void ImprimeECF(ContextoCupomECF& c, const std::string& SerieECF, const std::string& Pedido,
                const std::string& AVista);

// What the trailer says.
struct DadosEncerramento {
    std::string Comissionado, CPF, Nome, Endereco, Bairro, Cidade, UF, Cep, Fone, Observacao, InscEstadualRG,
        CondicaoPagto, Pedido;
    double ValorVista = 0, ValorDesconto = 0, AjusteValor = 0;
};

// The trailer's fields into `venda`: discount, "A VISTA", total, the identification and name
// lines, the three address lines (with the company's EMITE_ENDERECO_ECF), the salesperson, user
// and (with EMITE_CONDICAO_ECF) condition markers, the observation on one line and an empty
// last field.
void EncerraCupom(ContextoCupomECF& c, const DadosEncerramento& d, cupom::VendaCupom& venda);

// The fiscal totalizer of an item; empty when the printer has none for it.
std::string RetornaTotalizador(db::Query& q, const std::string& Empresa, const std::string& SerieECF,
                               const std::string& Produto, const db::Value& Natureza, double PercentualICMS);

// Shows the coupon text in MemoCupom and asks "Salvar Cupom?"; true for Yes. Only for a coupon
// (TipoImpressos "C"); anything else is false at once.
bool VisualizarCupom(ContextoCupomECF& c, const std::vector<std::string>& linhas);

}  // namespace talvex::tools
