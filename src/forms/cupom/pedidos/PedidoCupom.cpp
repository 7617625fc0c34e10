/*
 * Writes the sale of one coupon file, as a view presents it, into the contingency database as an
 * order, then moves the file on or reports that it failed. GravaPedidoVirtual and
 * GravaPedidoNormal both pass through Grava, which runs a GravacaoCupom inside one Copiador step
 * with a transaction. Virtual and Normal first skip a file already recorded and settle the order
 * number. They then write the header, the items and the totals, in that order, because Totais uses
 * the sums that Cabecalho zeroes and Itens adds to. Normal also reads the official order the file
 * names, reuses its nature, customer, salesperson and condition, and copies its instalments and
 * receivables. The class shares three queries: cont_ on the contingency database, and ofi_ and
 * doc_ both on the database the official order is read from.
 */
#include "forms/cupom/pedidos/PedidoCupom.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/cupom/arquivo/DestinoCupom.h"
#include "forms/cupom/arquivo/LeituraCupom.h"
#include "forms/cupom/pedidos/PedidoCupomTextos.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "forms/vendas/VendaIdentidade.h"
#include "forms/vendas/VendaPassos.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/text/Lines.h"
#include "platform/text/Utf.h"

namespace talvex::transfer {

namespace tc = textos_cupom;
using copiador::Desfecho;
using copiador::Lote;

namespace {

// Trims every byte at or below space from both ends, control characters included; "\t 12 \r" gives
// "12", and a string of blanks only becomes empty.
std::string Apara(std::string_view s) {
    std::size_t i = 0, f = s.size();
    while (i < f && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    while (f > i && static_cast<unsigned char>(s[f - 1]) <= ' ') --f;
    return std::string(s.substr(i, f - i));
}

// Counts code points, not bytes: "João" is 4 here, though its UTF-8 takes 5 bytes.
std::size_t Caracteres(std::string_view s) { return text::Utf8ToUtf32(s).size(); }

// The number a view's text stands for (digits, the minus and the decimal comma); an error naming
// the file and the value when there is none.
double Numero(const std::string& arquivo, const std::string& onde, const std::string& texto) {
    // A text that cannot be read as a number, an empty one included, throws instead of being taken
    // as zero, so the whole file fails.
    const std::optional<double> v = rtl::TryStrToFloat(DesmascaraNumero(texto));
    if (!v) throw std::runtime_error("Arquivo " + arquivo + ", " + onde + " não é um número: '" + texto + "'");
    return *v;
}

// A text parameter; the text "NULL" (a value the system uses for none) and an empty one are NULL.
void TextoOuNulo(db::Param& p, const std::string& v) {
    if (v.empty() || v == "NULL")
        p.setNull();
    else
        p.setAsString(v);
}

// Sets every parameter of that name the text holds; names it lacks are passed over.
class Valores {
public:
    // Holds a reference to the text, so a Valores must not outlive the text it fills. Each setter
    // returns *this so the calls can be chained.
    explicit Valores(db::SqlText& t) : t_(t) {}
    template <class F>
    Valores& poe(std::string_view nome, F&& f) {
        // Every parameter whose name matches by db::SameName gets f. A name used in several
        // statements of a batch, such as EMPRESA, is set at each place. A name the text lacks sets
        // nothing and raises no error.
        for (std::size_t i = 0; i < t_.ParamCount(); ++i)
            if (db::SameName(t_.Params(i).Name(), nome)) f(t_.Params(i));
        return *this;
    }
    Valores& texto(std::string_view nome, const std::string& v) {
        return poe(nome, [&](db::Param& p) { p.setAsString(v); });
    }
    Valores& textoOuNulo(std::string_view nome, const std::string& v) {
        return poe(nome, [&](db::Param& p) { TextoOuNulo(p, v); });
    }
    Valores& numero(std::string_view nome, double v) {
        return poe(nome, [&](db::Param& p) { p.setAsFloat(v); });
    }
    Valores& data(std::string_view nome, rtl::TDateTime v) {
        return poe(nome, [&](db::Param& p) { p.setAsDate(v); });
    }
    Valores& valor(std::string_view nome, const db::Value& v) {
        return poe(nome, [&](db::Param& p) { p.setValue(v); });
    }

private:
    db::SqlText& t_;
};

// The official order's fields that the header reuses (cliente already trimmed), and where the
// contingency database holds its copy.
struct PedidoOficial {
    std::string natureza, cliente, comissionado, condicao;
    venda::Copia copia;  // where the contingency database holds this sale
};

// One run of a writer over the sale the view shows.
class GravacaoCupom {
public:
    // Points the three queries at their databases. arquivo_ keeps only the visible characters of
    // the name, for messages. numero_ is initialised from Pedido, which works because Pedido is
    // declared before it.
    GravacaoCupom(ContextoPedidoCupom& c, const VendaDaVisao& v, const std::string& arquivo, const cupom::NomeCupom& n,
                  copiador::Copiador& base)
        : c_(c), v_(v), base_(base), arquivo_(text::VisibleControls(arquivo)), Pedido(n.pedido), Cupom(n.cupom),
          empresa_(c.ajustes.Empresa) {
        cont_.DatabaseName = c.copia.DatabaseContingencia.DatabaseName;
        ofi_.DatabaseName = c.copia.DatabaseBDQuorvel.DatabaseName;
        doc_.DatabaseName = c.copia.DatabaseBDQuorvel.DatabaseName;
    }

    // A file is written once, as an order of its own: never onto an order it did not write. Its
    // sale is found again through the record of what the writer wrote (the file's kind, order
    // number, coupon number and day).
    Desfecho Virtual() {
        // A coupon identity (kind 'V', order, coupon, series, day) that the contingency database
        // already knows means the file was written before, so it is passed over.
        const venda::CupomGravado cupom = Identidade('V');
        if (!venda::CopiaDoCupom(cont_, empresa_, cupom).empty()) return Desfecho::Ignorado;
        // Existe says whether Pedido is taken. JaEscrito either records an earlier write of this
        // same file and stops, or sets numero_: to Pedido when the number is free, or to a free
        // number when it is not.
        if (JaEscrito(Existe(), cupom, nullptr)) return Desfecho::Ignorado;
        Cabecalho(false, std::nullopt);
        Itens(false);
        Totais(false);
        // A virtual order records no official order: the second field is empty and no cleaning
        // lines come before it.
        Registra(venda::Registra(empresa_, numero_, {empresa_, "", cupom}));
        return Desfecho::Copiado;
    }

    Desfecho Normal() {
        const venda::CupomGravado cupom = Identidade('N');
        if (!venda::CopiaDoCupom(cont_, empresa_, cupom).empty()) return Desfecho::Ignorado;
        // nullopt means the official database has no row for Pedido; the file is then written from
        // its own data alone.
        const std::optional<PedidoOficial> O = LeOficial();
        // The official sale the file names is in the contingency database already: the file is that
        // sale, which its record now names too.
        if (O && O->copia.presente()) {
            std::vector<std::string> r = venda::RegistroDoAchado(O->copia, empresa_, O->copia.numero, empresa_, Pedido);
            for (std::string& l : venda::RegistraCupom(empresa_, O->copia.numero, cupom)) r.push_back(std::move(l));
            Registra(std::move(r));
            return Desfecho::Ignorado;
        }
        // With an official order, the number counts as taken only when its copy's own number is
        // not free. Without one, it counts as taken when the order number exists.
        if (JaEscrito(O ? !O->copia.proprioLivre : Existe(), cupom, O ? &O->copia : nullptr)) return Desfecho::Ignorado;
        Cabecalho(true, O);
        Itens(true);
        Totais(true);
        // Only an order read from the official database gets its instalments copied here; the
        // others got their single instalment in Cabecalho.
        if (O) ParcelasOficiais();
        Registra(Registro(numero_, cupom, O ? &O->copia : nullptr));
        return Desfecho::Copiado;
    }

private:
    // ---------------------------------------------------------------- the order
    bool Existe() {
        // Any row from tc::SondaPedido means the number is in use; cont_ is closed either way.
        const bool existe = Abre(cont_, tc::SondaPedido, {{"EMPRESA", empresa_}, {"PEDIDO", Pedido}});
        cont_.Close();
        return existe;
    }

    venda::CupomGravado Identidade(char arquivo) const {
        // The day is decoded into a date value, so any time of day in the sale's date plays no
        // part in the identity.
        const rtl::DateParts d = rtl::DecodeDate(DataVenda());
        const std::string& serie = c_.ajustes.SerieECF;
        // The series is left out when it is empty or the text "NULL"; the order and coupon come
        // from the file name.
        return {arquivo, Pedido, Cupom, serie.empty() || serie == "NULL" ? std::nullopt : std::optional<std::string>(serie),
                db::Value(db::Date{d.year, d.month, d.day})};
    }

    // The record's lines of the file's order `numero`, the sale of the official order the file names
    // when `oficial` (where the contingency database holds no copy of it) says so: the rows of the
    // record that name that sale's copy no more go with them.
    std::vector<std::string> Registro(const std::string& numero, const venda::CupomGravado& cupom,
                                      const venda::Copia* oficial) {
        // With no official order, only the registration lines are returned, with an empty Pedido
        // field and no official facts.
        std::vector<std::string> l = oficial ? venda::Limpeza(*oficial, empresa_, numero) : std::vector<std::string>{};
        for (std::string& s : venda::Registra(empresa_, numero,
                                              {empresa_, oficial ? Pedido : "", cupom,
                                               oficial ? std::optional(oficial->fatos) : std::nullopt}))
            l.push_back(std::move(s));
        return l;
    }

    // Whether the file's order is there already under the file's number, written before the record
    // existed (the record names nothing there, and the file's coupon, day and items are its own):
    // then it is recorded, the official order the file names (`oficial`) included. Otherwise the
    // order's number: the file's when `emUso` is false, else a free one.
    bool JaEscrito(bool emUso, const venda::CupomGravado& cupom, const venda::Copia* oficial) {
        // Only a number already in use, with no record for Pedido, whose stored coupon, day and
        // items match this file, counts as written by it. It is then recorded under Pedido itself
        // and nothing is written again.
        if (emUso && !venda::RegistroDe(cont_, empresa_, Pedido) && EscritoDoArquivo(cupom)) {
            Registra(Registro(Pedido, cupom, oficial));
            return true;
        }
        // The result becomes numero_, which every later insert and instalment uses.
        numero_ = emUso ? venda::NumeroLivre(cont_, ofi_, empresa_, empresa_, c_.copia.ajustes.idImpressoInformado) : Pedido;
        return false;
    }

    bool EscritoDoArquivo(const venda::CupomGravado& arquivo) {
        if (!Abre(cont_, {"SELECT NUMERO_COO, NUMERO_ECF, DATA_VENDA FROM DBA.TBVENPEDIDO WHERE EMPRESA = :EMPRESA AND "
                          "PEDIDO = :PEDIDO"},
                  {{"EMPRESA", empresa_}, {"PEDIDO", Pedido}})) {
            cont_.Close();
            return false;
        }
        const db::Field& coo = cont_.FieldByName("NUMERO_COO");
        const db::Field& ecf = cont_.FieldByName("NUMERO_ECF");
        // The stored coupon is NUMERO_COO when it has text, else NUMERO_ECF, else empty, always
        // trimmed. A blank COO with an ECF of " 123 " gives "123".
        const std::string cupom = Apara(!coo.IsNull() && !Apara(coo.AsString()).empty() ? coo.AsString()
                                                                                        : ecf.IsNull() ? "" : ecf.AsString());
        // The days are compared through Literal of each value, and the coupon exactly against the
        // file's Cupom.
        const bool igual = cupom == Cupom && Literal(cont_.FieldByName("DATA_VENDA").value()) == Literal(arquivo.dia);
        cont_.Close();
        if (!igual) return false;
        std::vector<venda::ItemVendido> itens;
        for (std::size_t i = 0; i < v_.itens.size(); ++i) {
            const VendaDaVisao::Item& item = v_.itens[i];
            const std::string qual = "item " + std::to_string(i + 1) + " (produto " + item.codigo + "): ";
            // Items are rebuilt from the view: code trimmed, colour and size empty, and quantity
            // and unit value passed through venda::Unidades with 3 and 4. They are then compared
            // with the stored items.
            itens.push_back({Apara(item.codigo), "", "", venda::Unidades(Numero(arquivo_, qual + "quantidade", item.quantidade), 3),
                             venda::Unidades(Numero(arquivo_, qual + "valor unitário", item.unitario), 4)});
        }
        return venda::MesmosItensVendidos(itens, venda::ItensVendidos(cont_, empresa_, Pedido));
    }

    // The record's lines, in the order's transaction.
    void Registra(std::vector<std::string> linhas) { venda::Registra(base_, cont_, std::move(linhas)); }

    std::optional<PedidoOficial> LeOficial() {
        // No official order row: the query is closed and nullopt returned.
        if (!Abre(ofi_, tc::PedidoOficial, {{"EMPRESA", empresa_}, {"PEDIDO", Pedido}})) {
            ofi_.Close();
            return std::nullopt;
        }
        // Braced initialisation evaluates left to right, so the fields are read and LocalizaCopia
        // runs while ofi_ still stands on the official row, before the close.
        PedidoOficial o{ofi_.FieldByName("NATUREZA_OPERACAO").AsString(), Apara(ofi_.FieldByName("CLIENTE").AsString()),
                        ofi_.FieldByName("COMISSIONADO").AsString(), ofi_.FieldByName("CONDICAO_PAGAMENTO").AsString(),
                        venda::LocalizaCopia(ofi_, doc_, cont_, empresa_, empresa_)};
        ofi_.Close();
        return o;
    }

    // Only the first ten characters of the view's date are read; any time after them is dropped.
    rtl::TDateTime DataVenda() const { return rtl::StrToDate(v_.data.substr(0, 10)); }
    double TotalVenda() const { return Numero(arquivo_, "total da venda", v_.total); }

    void Cabecalho(bool normal, const std::optional<PedidoOficial>& O) {
        // The sums start at zero for each file, since Itens adds to them and Totais writes them.
        ValorIcmsAcumulado = BaseCalcIcmsAcumulado = ValorPedidoAcumulado = 0;
        std::string condicao, cliente, comissionado;
        if (O) {
            // A blank official condition falls back to CondicaoPagamentoVirtual.
            condicao = Apara(O->condicao).empty() ? c_.ajustes.CondicaoPagamentoVirtual : O->condicao;
            cliente = O->cliente;
            if (!cliente.empty()) c_.copias.cliente(empresa_, cliente);  // its own failure is its own box
            comissionado = corrigeComissionado(O->comissionado);
        } else {
            condicao = BuscaCondicao();
            // A virtual order never looks up the customer; the text "NULL" reaches textoOuNulo and
            // becomes a NULL parameter.
            cliente = normal ? BuscaCLIENTE() : "NULL";
            // A view with no salesperson uses ComissionadoVirtual; corrigeComissionado checks the
            // code either way.
            comissionado = corrigeComissionado(v_.vendedor.empty() ? c_.ajustes.ComissionadoVirtual : v_.vendedor);
        }
        Lote l = base_.lote();
        l << "BEGIN ";
        l << tc::DeclaraNatureza;
        // The nature is the official order's own, written into the batch as a text literal, or
        // else tc::NaturezaConsumidor.
        l << (O ? "  " + LiteralTexto(O->natureza) + " " : tc::NaturezaConsumidor);
        l.desliga();
        if (O && !cliente.empty()) l << tc::GuardaCliente;
        l << (normal ? tc::InserePedido : tc::InserePedidoVirtual);
        l << (normal ? tc::InsereConsumidorNormal : tc::InsereConsumidor);
        if (!O) l << tc::InsereParcelaUnica;
        l.liga();
        l << "END ";
        const double total = TotalVenda();
        const rtl::TDateTime data = DataVenda();
        // Valores sets only the names the batch holds, so the virtual and normal texts can use
        // different subsets of these parameters. BASE_CALCULO_ICMS and TOTAL_PECA both take the
        // file's total; NUMERO_ECF and NUMERO_COO both take the coupon number.
        l.preenche([&](db::SqlText& t) {
            Valores(t)
                .texto("EMPRESA", empresa_)
                .texto("PEDIDO", numero_)
                .textoOuNulo("CLIENTE", cliente)
                .texto("CONDICAO_PAGAMENTO", condicao)
                .texto("COMISSIONADO", comissionado)
                .data("DATA", data)
                .numero("BASE_CALCULO_ICMS", total)
                .numero("TOTAL_PECA", total)
                .textoOuNulo("UF", c_.ajustes.UF)
                .textoOuNulo("CIDADE", c_.ajustes.Cidade)
                .texto("USUARIO", v_.usuario)
                .numero("VALOR_ICMS", 0)
                .textoOuNulo("NUMERO_ECF", Cupom)
                .textoOuNulo("NUMERO_COO", Cupom)
                .textoOuNulo("SERIE_ECF", c_.ajustes.SerieECF);
        });
        Grava(l);
    }

    void Itens(bool normal) {
        // At least one pass runs, so a view with no items reaches the empty row, whose quantity
        // makes Numero throw.
        for (std::size_t i = 0; i < std::max<std::size_t>(1, v_.itens.size()); ++i) {
            // No item row: the grid's one empty row, whose quantity is no number.
            const VendaDaVisao::Item item = i < v_.itens.size() ? v_.itens[i] : VendaDaVisao::Item{};
            // The product is copied first. Its failure throws FalhaRegistrada with the first
            // error, which ends this file's step.
            const copiador::ResultadoCopia rp = c_.copias.produto(empresa_, item.codigo);
            if (!rp.ok()) throw copiador::FalhaRegistrada(rp.primeiroErro);
            // Sets Cor, Tamanho, the costs and both tax rates in the members read below.
            TrazDadosprodutoGravacao(item.codigo, item.descricao, item.totalizador);
            const std::string qual = "item " + std::to_string(i + 1) + " (produto " + item.codigo + "): ";
            const double quantidade = Numero(arquivo_, qual + "quantidade", item.quantidade);
            const double unitario = Numero(arquivo_, qual + "valor unitário", item.unitario);
            // Totalizers in this list carry no ICMS: base and tax are zero, though the item's
            // value still counts toward the order total.
            static const char* const semIcms[] = {"II", "I", "I1", "I2", "NN", "N", "N1", "N2"};
            bool isento = false;
            for (const char* s : semIcms) isento = isento || item.totalizador == s;
            const double base = isento ? 0 : quantidade * unitario;
            // For example, quantity 2, unit 10.50 and rate 18 give a base of 21.00 and ICMS of
            // 3.78.
            const double icms = isento ? 0 : Aliquota_icms * base / 100;
            BaseCalcIcmsAcumulado += base;
            ValorIcmsAcumulado += icms;
            // Only a normal order sums the item values; a virtual one leaves ValorPedidoAcumulado
            // at zero for Totais.
            if (normal) ValorPedidoAcumulado += quantidade * unitario;
            const std::string tabela = RetornaTabelaPreco(item.codigo, Cor, Tamanho, c_.ajustes.TabelaPreco);
            Lote l = base_.lote();
            if (!normal) l << "BEGIN ";
            l.desliga();
            l << tc::InsereItem;
            l.liga();
            if (!normal) l << "END ";
            l.preenche([&](db::SqlText& t) {
                Valores(t)
                    .texto("EMPRESA", empresa_)
                    .texto("PEDIDO", numero_)
                    .texto("PRODUTO", item.codigo)
                    .texto("COR", Cor)
                    .texto("TAMANHO", Tamanho)
                    .texto("AGRUPAMENTO", StrZero(static_cast<double>(i + 1), 3, 0))
                    .numero("QUANTIDADE", quantidade)
                    .numero("VALOR_UNIT", unitario)
                    .numero("CUSTO_PRODUTO", Custo_produto)
                    .numero("CUSTO_PRODUTO_CTB", Custo_produto_ctb)
                    .numero("PRECO_REPOSICAO", Preco_reposicao)
                    .numero("PRECO_REPOSICAO_CTB", Preco_reposicao_ctb)
                    .textoOuNulo("TABELA", tabela)
                    .numero("ALIQUOTA_ICMS", Aliquota_icms)
                    .numero("ALIQUOTA_IPI", Aliquota_IPI)
                    .numero("VALOR_ICMS", icms)
                    .numero("BASE_CALC_ICMS", base);
            });
            Grava(l);
            c_.copia.pump();
        }
    }

    // Writes the sums gathered by Itens onto the order; VALOR is zero for a virtual order.
    void Totais(bool normal) {
        Lote l = base_.lote();
        if (!normal) l << "BEGIN ";
        l.desliga();
        l << (normal ? tc::TotaisNormal : tc::TotaisVirtual);
        l.liga();
        if (!normal) l << "END ";
        l.preenche([&](db::SqlText& t) {
            Valores(t)
                .numero("VALOR_ICMS", ValorIcmsAcumulado)
                .numero("BASE", BaseCalcIcmsAcumulado)
                .numero("VALOR", ValorPedidoAcumulado)
                .texto("EMPRESA", empresa_)
                .texto("PEDIDO", numero_);
        });
        Grava(l);
    }

    // ---------------------------------------------------------------- the official instalments and receivables
    void ParcelasOficiais() {
        // Counts the official instalments first. With none, a single instalment for the whole
        // value, due on the sale day, is written instead.
        const long long total = Conta(ofi_, tc::ContaParcelas, {{"EMPRESA", empresa_}, {"PEDIDO", Pedido}});
        if (total > 0) {
            struct Parcela {
                db::Value numero, vencimento;
            };
            std::vector<Parcela> parcelas;
            // The numbers and due dates are all read, and ofi_ closed, before any insert is
            // written.
            for (Abre(ofi_, tc::Parcelas, {{"EMPRESA", empresa_}, {"PEDIDO", Pedido}}); !ofi_.Eof(); ofi_.Next())
                parcelas.push_back({ofi_.FieldByName("PARCELA").value(), ofi_.FieldByName("VENCIMENTO").value()});
            ofi_.Close();
            // The amounts are spread over this file's total, not the official values, so they add
            // up to it exactly.
            const std::vector<double> valores =
                ValoresDasParcelas(ValorPedidoAcumulado, static_cast<long long>(parcelas.size()));
            for (std::size_t i = 0; i < parcelas.size(); ++i)
                Parcela1(tc::InsereParcela, [&](Valores& v) {
                    v.valor("Parcela", parcelas[i].numero).valor("DATA", parcelas[i].vencimento).numero("TOTAL_PECA", valores[i]);
                });
        } else {
            Parcela1(tc::InsereParcelaUnica, [&](Valores& v) {
                v.data("DATA", DataVenda()).numero("TOTAL_PECA", ValorPedidoAcumulado);
            });
        }
        // Without an origin row for the order, nothing more is copied.
        if (!Abre(ofi_, tc::Origem, {{"EMPRESA", empresa_}, {"PEDIDO", Pedido}})) return;
        // Series, customer and document number are kept before ofi_ closes; they form the key for
        // the documents and write-offs.
        const db::Value serie = ofi_.FieldByName("SERIE").value(), cliente = ofi_.FieldByName("CLIENTE").value(),
                        documento = ofi_.FieldByName("NR_DOCUMENTO").value();
        {
            db::SqlText t;
            t.setLines(tc::InsereOrigem);
            const copiador::Preenchimento regras{.EmpresaDestino = &empresa_};
            // Fills the insert from ofi_'s current row, with this company as EMPRESA.
            // VALOR_DOCUMENTO and PEDIDO_VENDA are then overwritten with this file's total and
            // order number, and only after that is ofi_ closed.
            copiador::PreenchePorNome(t, ofi_, regras);
            Valores(t).numero("VALOR_DOCUMENTO", ValorPedidoAcumulado).texto("PEDIDO_VENDA", numero_);
            ofi_.Close();
            base_.gravaComValores(t, false, "", &cont_);  // bound by the database layer
            cont_.Close();
        }
        const std::vector<std::pair<std::string, db::Value>> chave = {
            {"EMPRESA", db::Value(empresa_)}, {"SERIE", serie}, {"CLIENTE", cliente}, {"NR_DOCUMENTO", documento}};
        // An origin without documents has nothing more to copy: its instalments are written already.
        if (Conta(doc_, tc::ContaDocumentos, chave) == 0) return;
        // Documents are copied before their write-offs.
        CopiaDoOficial(tc::Documentos, tc::InsereDocumento, chave);
        CopiaDoOficial(tc::Baixas, tc::InsereBaixa, chave);
    }

    template <class F>
    void Parcela1(const tc::Linhas& insere, F&& valores) {
        Lote l = base_.lote();
        l.desliga();
        l << insere;
        l.liga();
        l.preenche([&](db::SqlText& t) {
            Valores v(t);
            v.texto("EMPRESA", empresa_).texto("PEDIDO", numero_);
            valores(v);
        });
        Grava(l);
    }

    // Every row of the selection written with its exact values (EMPRESA as the company).
    void CopiaDoOficial(const tc::Linhas& selecao, const tc::Linhas& insere,
                        const std::vector<std::pair<std::string, db::Value>>& chave) {
        const copiador::Preenchimento regras{.EmpresaDestino = &empresa_};
        // Each row's statement is filled and kept as text while doc_ walks the selection. All of
        // them are written only after doc_ is closed.
        std::vector<std::vector<std::string>> lotes;
        for (Abre(doc_, selecao, chave); !doc_.Eof(); doc_.Next()) {
            Lote l = base_.lote();
            l << insere;
            l.preenche([&](db::SqlText& t) { copiador::PreenchePorNome(t, doc_, regras); });
            lotes.push_back(l.linhas());
        }
        doc_.Close();
        for (auto& linhas : lotes) {
            Lote l = base_.lote();
            l << linhas;
            Grava(l);
        }
    }

    // ---------------------------------------------------------------- helpers
    std::string corrigeComissionado(const std::string& Codigo) {
        // A three-character code gets a leading zero, so "123" becomes "0123". A code that is not
        // found under EmpresaComissionado is replaced by ComissionadoVirtual, which is padded the
        // same way on return.
        std::string R = Caracteres(Codigo) == 3 ? "0" + Codigo : Codigo;
        if (!Abre(cont_, tc::Comissionado, {{"EMPRESA", c_.ajustes.EmpresaComissionado}, {"CODIGO", R}}))
            R = c_.ajustes.ComissionadoVirtual;
        cont_.Close();
        return Caracteres(R) == 3 ? "0" + R : R;
    }

    void TrazDadosprodutoGravacao(const std::string& Codigo, const std::string& Descricao, const std::string& Totalizador) {
        // Each item starts from zero costs and colour and size "00", so a product that is not
        // found writes those defaults.
        Custo_produto = Custo_produto_ctb = Preco_reposicao = Preco_reposicao_ctb = Aliquota_IPI = 0;
        Cor = "00";
        Tamanho = "00";
        if (Abre(cont_, tc::Produto, {{"EMPRESA", empresa_}, {"PRODUTO", Codigo}})) {
            Custo_produto = cont_.FieldByName("CUSTO_PRODUTO").AsFloat();
            Custo_produto_ctb = cont_.FieldByName("CUSTO_PRODUTO_CTB").AsFloat();
            Preco_reposicao = cont_.FieldByName("PRECO_REPOSICAO").AsFloat();
            Preco_reposicao_ctb = cont_.FieldByName("PRECO_REPOSICAO_CTB").AsFloat();
            Aliquota_IPI = cont_.FieldByName("IPI").AsFloat();
            const bool grade = cont_.FieldByName("POSSUI_GRADE").AsString() == "S";
            const std::string descricaoProduto = cont_.FieldByName("DESCRICAO").AsString();
            cont_.Close();
            if (grade) {
                tc::Linhas grade1 = tc::PrimeiraGrade;
                // When the item's description differs from the product's, the text past the
                // product description's length is taken as a colour name. Product "CAMISA" and
                // item "CAMISA AZUL" give the colour "AZUL".
                if (Apara(Descricao) != Apara(descricaoProduto)) {
                    // The item's description: the product's, then a colour's.
                    const std::u32string d = text::Utf8ToUtf32(Descricao);
                    const std::size_t corta = std::min(d.size(), Caracteres(descricaoProduto));
                    const std::string cor = Apara(text::Utf32ToUtf8(d.substr(corta)));
                    if (Abre(cont_, tc::Cor, {{"DESCRICAO", cor}})) Cor = Apara(cont_.FieldByName("CODIGO").AsString());
                    cont_.Close();
                    // A colour that is found narrows the first-grid search to it.
                    if (Cor != "00") grade1.push_back(" AND COR = :COR ");
                }
                std::vector<std::pair<std::string, db::Value>> p = {{"EMPRESA", db::Value(empresa_)},
                                                                     {"PRODUTO", db::Value(Codigo)}};
                if (Cor != "00") p.push_back({"COR", db::Value(Cor)});
                // The first grid row found gives colour and size; when none is found, both go back
                // to "00".
                if (Abre(cont_, grade1, p)) {
                    Cor = cont_.FieldByName("COR").AsString();
                    Tamanho = cont_.FieldByName("TAMANHO").AsString();
                } else {
                    Cor = Tamanho = "00";
                }
                cont_.Close();
            }
        } else {
            cont_.Close();
        }
        // The rate stays AliquotaPadrao unless the totalizer is a whole number with a row for this
        // company and series. A letter totalizer such as "II" keeps the default.
        Aliquota_icms = c_.ajustes.AliquotaPadrao;
        if (!Totalizador.empty() && NumericoInteiro(Totalizador) &&
            Abre(cont_, tc::Totalizador,
                 {{"EMPRESA", empresa_}, {"SERIE_ECF", c_.ajustes.SerieECF}, {"TOTALIZADOR", Totalizador}}))
            Aliquota_icms = cont_.FieldByName("ALIQUOTA").AsFloat();
        cont_.Close();
    }

    std::string BuscaCondicao() {
        const std::string condicao = Apara(v_.condicao);
        // "A VISTA", and any description that is not found, give CondicaoPagamentoVirtual.
        if (condicao == "A VISTA") return c_.ajustes.CondicaoPagamentoVirtual;
        std::string codigo = c_.ajustes.CondicaoPagamentoVirtual;
        if (Abre(cont_, tc::Condicao, {{"EMPRESA", empresa_}, {"DESCRICAO", condicao}}))
            codigo = cont_.FieldByName("CODIGO").AsString();
        cont_.Close();
        return codigo;
    }

    std::string BuscaCLIENTE() {
        const std::string nome = Apara(v_.cliente);
        // "CONSUMIDOR", or a name that is not found, gives the text "NULL", which textoOuNulo
        // turns into a NULL customer.
        if (nome == "CONSUMIDOR") return "NULL";
        if (!Abre(cont_, tc::Cliente, {{"EMPRESA", empresa_}, {"DESCRICAO", nome}})) {
            cont_.Close();
            return "NULL";
        }
        const std::string codigo = Apara(cont_.FieldByName("CODIGO").AsString());
        cont_.Close();
        c_.copias.cliente(empresa_, codigo);  // its own failure is its own box
        return codigo;
    }

    std::string RetornaTabelaPreco(const std::string& Produto, const std::string& cor, const std::string& tamanho,
                                   const std::string& Tabela) {
        // The configured table is used when it has this product, colour and size. Otherwise the
        // first table that has them is used and its price copied. With neither, the result is
        // "NULL".
        const bool tem = Abre(cont_, tc::ItemTabela,
                              {{"EMPRESA", empresa_}, {"CODIGO", Tabela}, {"PRODUTO", Produto}, {"COR", cor}, {"TAMANHO", tamanho}});
        cont_.Close();
        if (tem) return Tabela;
        if (!Abre(cont_, tc::PrimeiraTabela, {{"EMPRESA", empresa_}, {"PRODUTO", Produto}, {"COR", cor}, {"TAMANHO", tamanho}})) {
            cont_.Close();
            return "NULL";
        }
        const std::string tabela = cont_.FieldByName("CODIGO_TABELA").AsString();
        cont_.Close();
        const copiador::ResultadoCopia r = c_.copias.preco(Produto, cor, tamanho, tabela);
        if (!r.ok()) throw copiador::FalhaRegistrada(r.primeiroErro);
        return tabela;
    }

    // ---------------------------------------------------------------- queries
    // Opens the text with its parameters bound; whether it has a row.
    static bool Abre(db::Query& q, const tc::Linhas& texto, const std::vector<std::pair<std::string, db::Value>>& params) {
        // Returns false on an empty result and leaves the query open either way, so every caller
        // closes it.
        q.Reset();
        for (const std::string& l : texto) q.SQL().Add(l);
        for (const auto& [nome, valor] : params) Valores(q.SQL()).valor(nome, valor);
        q.Open();
        return !q.Eof();
    }
    static bool Abre(db::Query& q, const tc::Linhas& texto, std::initializer_list<std::pair<const char*, std::string>> params) {
        std::vector<std::pair<std::string, db::Value>> p;
        for (const auto& [nome, valor] : params) p.push_back({nome, db::Value(valor)});
        return Abre(q, texto, p);
    }
    static long long Conta(db::Query& q, const tc::Linhas& texto, const std::vector<std::pair<std::string, db::Value>>& params) {
        Abre(q, texto, params);
        // The count is the first column of the first row, so the text must return a row.
        const long long n = q.Fields(0).AsInteger();
        q.Close();
        return n;
    }
    static long long Conta(db::Query& q, const tc::Linhas& texto, std::initializer_list<std::pair<const char*, std::string>> params) {
        std::vector<std::pair<std::string, db::Value>> p;
        for (const auto& [nome, valor] : params) p.push_back({nome, db::Value(valor)});
        return Conta(q, texto, p);
    }

    // Every write goes through base_, with cont_ as its query.
    void Grava(Lote& l) { base_.grava(l, "", &cont_); }

    ContextoPedidoCupom& c_;
    const VendaDaVisao& v_;
    copiador::Copiador& base_;
    const std::string arquivo_;  // for the messages
    // cont_ serves every contingency lookup in turn, so each lookup closes it before the next one
    // opens it.
    db::Query cont_{"QueryPesquisaCont"};
    db::Query ofi_{"QueryPesquisa"};
    db::Query doc_{"QueryPesquisaDoc"};

public:
    const std::string Pedido, Cupom;  // as the file's name gives them: the official sale's number

private:
    std::string empresa_;
    // JaEscrito may replace it with a free number. It must stay declared after Pedido, which it
    // copies.
    std::string numero_ = Pedido;  // the order's number in the contingency database
    // Sums over the items of one run: ICMS, its base, and, for a normal order only, the order
    // value.
    double ValorIcmsAcumulado = 0, BaseCalcIcmsAcumulado = 0, ValorPedidoAcumulado = 0;
    double Custo_produto = 0, Custo_produto_ctb = 0, Preco_reposicao = 0, Preco_reposicao_ctb = 0;
    double Aliquota_IPI = 0, Aliquota_icms = 0;
    std::string Cor = "00", Tamanho = "00";
};

bool Grava(ContextoPedidoCupom& c, const VendaDaVisao& v, const std::string& nome, bool virtual_) {
    // n is nullopt for a name that is not a coupon file's. The lambda then throws inside base.um,
    // so that failure is reported like any other.
    const std::optional<cupom::NomeCupom> n = cupom::LeNomeCupom(nome);
    copiador::ResultadoCopia r;
    {
        // The Copiador lives only in this block, so it is destroyed before the file is moved or
        // reported.
        copiador::Copiador base(c.copia, {.passo = kPassoPedidoCupom,
                                          .registro = text::VisibleControls(nome),
                                          .gatilho = copiador::Gatilho::EmVolta,
                                          .transacao = true});
        r = base.um(text::VisibleControls(nome), [&] {
            if (!n) throw std::runtime_error("nome que não é de arquivo de cupom");
            venda::GaranteRegistro(c.copia);
            GravacaoCupom g(c, v, nome, *n, base);
            return virtual_ ? g.Virtual() : g.Normal();
        });
    }
    const cupom::SaidaCupom saida{c.ajustes.Pastas, c.ajustes.MoveArquivos, c.ajustes.ExecucaoAutomatica,
                                  c.copia.MemoLogExecucao};
    if (r.ok()) {
        c.copia.pump();  // the order is in; the file follows
        cupom::ArquivoGravado(saida, nome);
        return true;
    }
    // The frame has written the run-log line.
    cupom::ArquivoFalhou(saida, nome, n ? n->pedido : "", r.primeiroErro, false);
    return false;
}

}  // namespace

std::vector<double> ValoresDasParcelas(double total, long long n) {
    if (n <= 0) return {};
    // Every instalment but the last is the total over n, rounded to cents; the last takes the
    // remaining cents, so they add up exactly. A total of 100.00 in 3 gives 33.33, 33.33 and
    // 33.34. An n of zero or less gives an empty list.
    const long long centavos = std::llround(total * 100);
    const long long parcela = std::llround(Arredonda(total / static_cast<double>(n), 2) * 100);
    std::vector<double> v(static_cast<std::size_t>(n), static_cast<double>(parcela) / 100);
    v.back() = static_cast<double>(centavos - parcela * (n - 1)) / 100;
    return v;
}

// Virtual: no customer lookup and no official order, and the order value is left at zero.
bool GravaPedidoVirtual(ContextoPedidoCupom& c, const VendaDaVisao& v, const std::string& PedidoCupom) {
    return Grava(c, v, PedidoCupom, true);
}

bool GravaPedidoNormal(ContextoPedidoCupom& c, const VendaDaVisao& v, const std::string& PedidoCupom) {
    return Grava(c, v, PedidoCupom, false);
}

}  // namespace talvex::transfer
