// The trigger switch after every copier that switches it: once after a copy that wrote its row,
// once after one whose row failed inside its batch. The option is 'OFF' beforehand: the embedded
// engine undoes a failing batch whole, a server keeps the 'OFF' the batch set; only a switch back
// on by the copy leaves 'ON'.
#include <functional>
#include <string>

#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/ForProd.h"
#include "forms/cadastros/Produto.h"
#include "forms/cadastros/gerais/CadastrosGerais.h"
#include "forms/cadastros/gerais/ReplicaCadastrosGerais.h"
#include "forms/cupom/pedidos/PedidoCupom.h"
#include "forms/estoque/Estoque.h"
#include "forms/estoque/entradas/Entrada.h"
#include "forms/financeiro/BaixasFixture.h"
#include "forms/financeiro/ChequesReceber.h"
#include "forms/financeiro/baixas/BaixaManual.h"
#include "forms/financeiro/baixas/BaixaManualPagar.h"
#include "forms/financeiro/baixas/DocVencidos.h"
#include "forms/financeiro/baixas/TFerDocVencidos.h"
#include "forms/precos/Precos.h"
#include "forms/vendas/LivrosFiscais.h"
#include "forms/vendas/NfeSaida.h"
#include "forms/vendas/Venda.h"
#include "forms/vendas/VendasPeriodo.h"
#include "forms/vendas/manutencao/Manutencao.h"

namespace talvex::transfer::testing {
namespace {

class Gatilhos : public BaixasFixture {
public:  // the cases below use these
    using BaixasFixture::baixa;
    using BaixasFixture::copia;
    using BaixasFixture::documento;
    using CopiaFixture::ajustes;
    using CopiaFixture::contexto;
    using CopiaFixture::contingencia;
    using CopiaFixture::dialogs;
    using CopiaFixture::dir;
    using CopiaFixture::oficial;
    using CopiaFixture::run;

    // A unique index on `coluna` of the contingency table and a row that holds `valor` there: the
    // copy's write of that value fails inside its batch.
    void unico(const std::string& tabela, const std::string& coluna, const std::string& linha) {
        // Creates a unique index on `coluna` of the contingency table, then inserts `linha`.
        // `coluna` can list more than one column, as in the CancelaVenda case. The index name is
        // fixed, so a second call in the same test would fail on this CREATE. The inserted row
        // must already hold the value the copy will later write into that column.
        run(contingencia, "CREATE UNIQUE INDEX UQ_GATILHO ON DBA." + tabela + " (" + coluna + ")");
        run(contingencia, "INSERT INTO DBA." + tabela + " " + linha);
    }
    // Writes product '00000001' into the given database. On `oficial` it is the row a copier
    // reads. On `contingencia` it is the product that already exists for the item of a seeded
    // order or price.
    void produto(db::Database& d) {
        run(d, "INSERT INTO DBA.TBESTPRODUTO (EMPRESA, CODIGO_INT, DESCRICAO, STATUS) VALUES "
               "('001', '00000001', 'Tomada', 'A')");
    }
    // A sale of 10/03/2024 of one instalment, with `coluna` set to `valor`.
    void venda(const char* coluna, const std::string& valor) {
        // Seeds the rows the copied order points to: nature 5102, commissioned type 3 and
        // commissioned '007'. The VALUES of the order below refer to these same codes.
        run(oficial, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 5102, 'Venda')");
        run(oficial, "INSERT INTO DBA.TBESTTIPOCOMISSIONADO (CODIGO, DESCRICAO, TIPO) VALUES (3, 'Vendedor', 'E')");
        run(oficial, "INSERT INTO DBA.TBESTCOMISSIONADO (EMPRESA, CODIGO, NOME, TIPO) VALUES ('001', '007', 'Ana', 3)");
        // `coluna` is spliced into the column list and `valor` into the VALUES list as raw SQL.
        // `valor` must therefore carry its own quotes, e.g. "'0000123'" for NOTA_FISCAL.
        run(oficial, std::string("INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, NATUREZA_OPERACAO, COMISSIONADO, "
                                 "TOTAL_PEDIDO, DATA_VENDA, PROPOSTA, STATUS, ") + coluna +
                         ") VALUES ('001', '0000077', 5102, '007', 10, '2024/03/10', 'N', 'E', " + valor + ")");
        // One instalment of 10, equal to the order's TOTAL_PEDIDO of 10.
        run(oficial, "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VALOR) VALUES ('001', '0000077', 1, 10)");
        // Set here, before the copier runs, because the copiers under test read `ajustes` from the
        // shared context.
        ajustes.Automatico = true;
    }
    // Order 0000077 of the contingency database, its item's product, and the official stock place
    // the item came from.
    void pedido() {
        // TOTAL_PEDIDO 9 equals the item below: quantity 2 × unit price 4.5 = 9.
        run(contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, STATUS, TOTAL_PEDIDO) VALUES ('001', '0000077', 'A', 9)");
        run(contingencia, "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, "
                          "QUANTIDADE, VALOR_UNIT_VENDIDO, STATUS) VALUES ('001', '0000077', '00000001', '00', 'U', '001', 2, "
                          "4.5, 'A')");
        produto(contingencia);
        // The stock row in the official database for the same product, colour 00, size U and place
        // 1, with balance and origin both 5.
        run(oficial, "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, ESTOQUE_BALANCO, "
                     "ESTOQUE_ORIGEM) VALUES ('001', 1, '00000001', '00', 'U', 5, 5)");
    }
    void precos() {
        // Price value id 1 at 9.9, which the price-table item below refers to through
        // ID_TABPRECOVALORES. The item is written with an empty TAMANHO.
        run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES (ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO) "
                     "VALUES (1, 9.9)");
        run(oficial, "INSERT INTO DBA.TBESTITENSTABELAPRECO (EMPRESA, CODIGO_TABELA, PRODUTO, COR, TAMANHO, STATUS, "
                     "ID_TABPRECOVALORES) VALUES ('001', '001', '00000001', '00', '', 'A', 1)");
        // The product goes into the contingency database only, so the price copy finds it there
        // already.
        produto(contingencia);
    }
    // The virtual coupon file "PV0000077.TXT" of one item written as an order; copied: the orders
    // the contingency database then holds under its number.
    ResultadoCopia pedidoCupom() {
        // Builds the folders of company "001" under the test directory. CriaPastas must run before
        // GravaPedidoVirtual writes into them.
        const cupom::PastasCupom pastas = cupom::PastasDaEmpresa(dir, "001", "");
        cupom::CriaPastas(pastas);
        // The product callback runs VerificaProduto on the shared context. The PedidoCupom case
        // seeds the product only in `oficial`, so the item's product comes through this callback.
        ContextoPedidoCupom c{contexto(), {.Empresa = "001", .EmpresaComissionado = "001", .Pastas = pastas},
                              {.produto = [this](const std::string& e, const std::string& codigo) {
                                   return VerificaProduto(contexto(), e, codigo, false, false);
                               }}};
        // One item: product 00000001, quantity 1 at 10,00, total 10,00, dated 10/03/2024.
        const VendaDaVisao v{"10,00", "10/03/2024 09:30:00", "A VISTA", "CONSUMIDOR", "ANA", "",
                             {{"00000001", "1", "10,00", "Tomada", ""}}};
        ResultadoCopia r;
        // On a failed write, takes the last log line as the error. If the log is empty it uses ""
        // instead, so back() is never called on an empty log.
        if (!GravaPedidoVirtual(c, v, "PV0000077.TXT")) r.falhou(log().empty() ? "" : log().back());
        // Counts orders numbered 0000077 in any company of the contingency database. The success
        // case gives 1. The blocking row of the failing case is '0000009' of company '002', so it
        // is not counted.
        r.copiados = std::stoll(one(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PEDIDO = '0000077'"));
        return r;
    }
};

// One copier under test. `nome` names the test and is printed by PrintTo. The three callbacks run
// in the order prepara, estraga (only in the failing run), copia.
struct Caso {
    const char* nome;
    std::function<void(Gatilhos&)> prepara;  // the source row and what the copy needs
    std::function<void(Gatilhos&)> estraga;  // the row's write fails inside its batch
    std::function<ResultadoCopia(Gatilhos&)> copia;
};

// Shortcut for the lambdas below, which receive a Gatilhos& and must pass the fixture's context to
// each copier.
ContextoCopia& Ctx(Gatilhos& g) { return g.contexto(); }

// In most cases estraga calls `unico` with a row whose key columns differ from the source row's
// but whose indexed value equals the one the copy writes. The copy's write then breaks the unique
// index.
const Caso kCasos[] = {
    {"Produto", [](Gatilhos& g) { g.produto(g.oficial); },
     [](Gatilhos& g) { g.unico("TBESTPRODUTO", "DESCRICAO", "(EMPRESA, CODIGO_INT, DESCRICAO) VALUES ('001', '9', 'Tomada')"); },
     [](Gatilhos& g) { return VerificaProduto(Ctx(g), "001", "00000001", false, false); }},
    {"Cliente",
     [](Gatilhos& g) {
         // Client data first, then the row that ties code '000001' to company '001'.
         g.run(g.oficial, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000001', 'Ana')");
         g.run(g.oficial, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001')");
     },
     [](Gatilhos& g) { g.unico("TBUNICLIFORDADOS", "NOME", "(CODIGO, NOME) VALUES ('000009', 'Ana')"); },
     [](Gatilhos& g) { return VerificaCliente(Ctx(g), "001", "000001", false, false, false); }},
    {"TabelaGenerica", [](Gatilhos& g) { g.run(g.oficial, "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('1', 'Azul')"); },
     [](Gatilhos& g) { g.unico("TBESTCOR", "DESCRICAO", "(CODIGO, DESCRICAO) VALUES ('9', 'Azul')"); },
     [](Gatilhos& g) { return replication::GeraCadastros(Ctx(g), "TBESTCOR", "", "", false, ""); }},
    {"CadastrosGerais", [](Gatilhos& g) { g.run(g.oficial, "INSERT INTO DBA.TBESTCOR (CODIGO, DESCRICAO) VALUES ('1', 'Azul')"); },
     [](Gatilhos& g) { g.unico("TBESTCOR", "DESCRICAO", "(CODIGO, DESCRICAO) VALUES ('9', 'Azul')"); },
     [](Gatilhos& g) { return replication::ReplicaCadastrosGerais(Ctx(g), true).total; }},
    {"ForProd",
     [](Gatilhos& g) {
         // The supplier–product link refers to product '00000001', seeded just before it, and to
         // supplier '000001'.
         g.produto(g.oficial);
         g.run(g.oficial, "INSERT INTO DBA.TBESTFOR_PROD (EMPRESA, FORNECEDOR, PRODUTO, USUARIO, STATUS) VALUES "
                          "('001', '000001', '00000001', 'ANA', 'A')");
         // Products and suppliers come with their own steps.
         g.ajustes.RepProduto = g.ajustes.RepCliente = true;
     },
     [](Gatilhos& g) {
         g.unico("TBESTFOR_PROD", "USUARIO", "(EMPRESA, FORNECEDOR, PRODUTO, USUARIO) VALUES ('001', '9', '9', 'ANA')");
     },
     [](Gatilhos& g) { return replication::ReplicaForProd(Ctx(g), "", ""); }},
    {"Precos", [](Gatilhos& g) { g.precos(); },
     [](Gatilhos& g) {
         // 9.9 is the same PRECO_VENDA_INFORMADO the official value row holds, so copying that
         // value collides with id 9.
         g.unico("TBESTITENSTABELAPRECOVALORES", "PRECO_VENDA_INFORMADO",
                 "(ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO) VALUES (9, 9.9)");
     },
     [](Gatilhos& g) { return replication::ReplicaPrecos(Ctx(g), false); }},
    {"PrecoEspecifico", [](Gatilhos& g) { g.precos(); },
     [](Gatilhos& g) {
         g.unico("TBESTITENSTABELAPRECOVALORES", "PRECO_VENDA_INFORMADO",
                 "(ID_TABPRECOVALORES, PRECO_VENDA_INFORMADO) VALUES (9, 9.9)");
     },
     [](Gatilhos& g) { return replication::ReplicaPrecoEspecifico(Ctx(g), "00000001", "00", "", "001"); }},
    // A place there already: the step's own refresh.
    {"Almox",
     [](Gatilhos& g) {
         // Both databases get the same place row. Location 'A1' is in `oficial` and 'Z9' in
         // `contingencia`, so the copy has to update 'Z9' to 'A1'. The blocking row below already
         // holds 'A1'.
         for (db::Database* d : {&g.oficial, &g.contingencia})
             g.run(*d, "INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, LOCALIZACAO_FISICA, "
                       "STATUS) VALUES ('001', 1, '00000001', '00', 'U', " +
                           std::string(d == &g.oficial ? "'A1'" : "'Z9'") + ", 'A')");
     },
     [](Gatilhos& g) {
         // A row of place 9, product '9', already holding location 'A1', the value the refresh
         // would write.
         g.unico("TBESTPRODUTO_ALMOX", "LOCALIZACAO_FISICA",
                 "(EMPRESA, ALMOX, PRODUTO, COR, TAMANHO, LOCALIZACAO_FISICA) VALUES ('001', 9, '9', '00', 'U', 'A1')");
     },
     [](Gatilhos& g) { return replication::ReplicaAlmox(Ctx(g)); }},
    {"EstoqueMensal",
     [](Gatilhos& g) {
         // The month row is 03/2024, inside the Inicio–Fim range set just below. The table name is
         // used with its mixed case as it stands.
         g.run(g.oficial, "INSERT INTO DBA.TBESTestoquemensal (EMPRESA, ANO, MES, ALMOX, PRODUTO, COR, TAMANHO, "
                          "ESTOQUE_ORIGEM, USUARIO) VALUES ('001', 2024, 3, 1, '00000001', '00', 'U', 6, 'ANA')");
         g.ajustes.Inicio = "01/03/2024";
         g.ajustes.Fim = "31/03/2024";
     },
     [](Gatilhos& g) {
         // A row of 2023, month 1, product '9' with USUARIO 'ANA', the user of the copied row.
         g.unico("TBESTestoquemensal", "USUARIO",
                 "(EMPRESA, ANO, MES, ALMOX, PRODUTO, COR, TAMANHO, USUARIO) VALUES ('001', 2023, 1, 1, '9', '00', 'U', 'ANA')");
     },
     [](Gatilhos& g) { return replication::ReplicaEstoqueMensal(Ctx(g)); }},
    // A grid row there already: the step's own refresh.
    {"Grade",
     [](Gatilhos& g) {
         // Same grid key in both databases. The barcode is '789' in `oficial` and '000' in
         // `contingencia`, so the refresh writes '789', which the blocking row below holds.
         for (db::Database* d : {&g.oficial, &g.contingencia})
             g.run(*d, "INSERT INTO DBA.TBESTGRADE (EMPRESA, PRODUTO, COR, TAMANHO, EXCLUIDO, CODIGO_BARRA) VALUES "
                       "('001', '00000001', '00', 'U', 'N', " +
                           std::string(d == &g.oficial ? "'789'" : "'000'") + ")");
     },
     [](Gatilhos& g) {
         g.unico("TBESTGRADE", "CODIGO_BARRA", "(EMPRESA, PRODUTO, COR, TAMANHO, CODIGO_BARRA) VALUES ('001', '9', '00', 'U', '789')");
     },
     [](Gatilhos& g) { return replication::ReplicaGrade(Ctx(g)); }},
    {"Entrada",
     [](Gatilhos& g) {
         // Nature 1 is seeded in both databases, so the entry's COD_NAT_OPERACAO resolves on
         // either side.
         for (db::Database* d : {&g.oficial, &g.contingencia})
             g.run(*d, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO, GERA_ICMS, INTEGRADO_ESF) VALUES "
                       "('001', 1, 'Compra', 'S', 'S')");
         g.run(g.oficial, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000001', 'Fornecedor')");
         g.run(g.oficial, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001')");
         // The entry is dated 2024/03/05, inside the 01/03/2024–31/03/2024 range set below. Its
         // VALOR_NF of 10 is the value the blocking row repeats.
         g.run(g.oficial, "INSERT INTO DBA.TBESTENTRADA (EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, COD_NAT_OPERACAO, VALOR_NF, "
                          "STATUS, DATA_DIGITACAO) VALUES ('001', '000001', '1', '000000001', 1, 10, 'A', '2024/03/05')");
         g.ajustes.Inicio = "01/03/2024";
         g.ajustes.Fim = "31/03/2024";
         g.ajustes.Automatico = true;
     },
     [](Gatilhos& g) {
         g.unico("TBESTENTRADA", "VALOR_NF", "(EMPRESA, FORNECEDOR, SERIE, NUMERO_NF, VALOR_NF) VALUES ('001', '9', '1', '9', 10)");
     },
     [](Gatilhos& g) { return VerificaEntrada(Ctx(g), "001", false, true, false); }},
    {"Baixas",
     [](Gatilhos& g) {
         // Documents come from BaixasFixture: number 9000 in `oficial` and 7001 in `contingencia`,
         // each with instalment 001 of 50. The `baixa` call below records a payment on 9000 at
         // 2024/03/05 10:00.
         g.documento(g.oficial, "9000", {{"001", "50", "50", "'2024/03/05'"}});
         g.documento(g.contingencia, "7001", {{"001", "50"}});
         g.baixa("9000", "001", "'2024/03/05 10:00:00'", "50", "50");
         g.ajustes.CaixaFinanceiro = "";
     },
     [](Gatilhos& g) {
         // The doubled apostrophe is SQL escaping, so the stored USUARIO holds a single
         // apostrophe.
         g.unico("TBRECBAIXA", "USUARIO", "(EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, DATA_PAGAMENTO, USUARIO) "
                                          "VALUES ('001', '9', 'NF', '9', '001', '2020/01/01', 'ANA D''ÁVILA')");
     },
     [](Gatilhos& g) { return g.copia(true); }},
    {"Venda",
     [](Gatilhos& g) {
         // The same reference rows as `venda()`, but the order has no date or status column and no
         // NOTA_FISCAL or NUMERO_ECF. The copier here is given the order number directly.
         g.run(g.oficial, "INSERT INTO DBA.TBESTNATUREZA (EMPRESA, CODIGO, DESCRICAO) VALUES ('001', 5102, 'Venda')");
         g.run(g.oficial, "INSERT INTO DBA.TBESTTIPOCOMISSIONADO (CODIGO, DESCRICAO, TIPO) VALUES (3, 'Vendedor', 'E')");
         g.run(g.oficial, "INSERT INTO DBA.TBESTCOMISSIONADO (EMPRESA, CODIGO, NOME, TIPO) VALUES ('001', '007', 'Ana', 3)");
         g.run(g.oficial, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, NATUREZA_OPERACAO, COMISSIONADO, TOTAL_PEDIDO) "
                          "VALUES ('001', '0000077', 5102, '007', 10)");
         g.run(g.oficial, "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VALOR) VALUES "
                          "('001', '0000077', 1, 10)");
         g.ajustes.Automatico = true;
     },
     [](Gatilhos& g) {
         // With a unique index on VALOR, any second instalment of 10 collides. The copied
         // instalment of order 0000077 is 10.
         g.unico("TBVENPEDIDO_PARCELAS", "VALOR", "(EMPRESA, PEDIDO, PARCELA, VALOR) VALUES ('001', '0000009', 1, 10)");
     },
     [](Gatilhos& g) { return VerificaVendaEspecifica(Ctx(g), "001", "0000077", false).copia; }},
    {"VendasNota",
     [](Gatilhos& g) {
         // The order carries a NOTA_FISCAL, so VerificaNotas picks it up within the March 2024
         // range.
         g.venda("NOTA_FISCAL", "'0000123'");
         g.ajustes.Inicio = "01/03/2024";
         g.ajustes.Fim = "31/03/2024";
     },
     [](Gatilhos& g) {
         g.unico("TBVENPEDIDO_PARCELAS", "VALOR", "(EMPRESA, PEDIDO, PARCELA, VALOR) VALUES ('001', '0000009', 1, 10)");
     },
     [](Gatilhos& g) { return VerificaNotas(Ctx(g), "001"); }},
    {"VendasCupom",
     [](Gatilhos& g) {
         // The same sale as a coupon, with a NUMERO_ECF in place of a note number.
         g.venda("NUMERO_ECF", "'000321'");
         g.ajustes.Inicio = "01/03/2024";
         g.ajustes.Fim = "31/03/2024";
     },
     [](Gatilhos& g) {
         g.unico("TBVENPEDIDO_PARCELAS", "VALOR", "(EMPRESA, PEDIDO, PARCELA, VALOR) VALUES ('001', '0000009', 1, 10)");
     },
     [](Gatilhos& g) { return VerificaCupom(Ctx(g), "001"); }},
    {"VinculoReducao",
     [](Gatilhos& g) {
         // Reduction id 7 for ECF1 on 2024/03/10, and an order of the same ECF and date, both in
         // `contingencia`. The copy links the order to reduction 7, which the blocking row of
         // company '002' already holds.
         g.run(g.contingencia, "INSERT INTO DBA.TBVENECF_REDUCAO (EMPRESA, ID_ECFREDUCAO, SERIE_ECF, DATAMOV) VALUES "
                               "('001', 7, 'ECF1', '2024/03/10')");
         g.run(g.contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, SERIE_ECF, NUMERO_COO, DATA_VENDA) VALUES "
                               "('001', '0000077', 'ECF1', '000001', '2024/03/10')");
         g.ajustes.Inicio = "01/03/2024";
         g.ajustes.Fim = "31/03/2024";
     },
     [](Gatilhos& g) {
         g.unico("TBVENPEDIDO", "ID_ECFREDUCAO", "(EMPRESA, PEDIDO, ID_ECFREDUCAO) VALUES ('002', '0000009', 7)");
     },
     [](Gatilhos& g) { return VerificaCupomMFD(Ctx(g), "001"); }},
    {"LivrosFiscaisSaida",
     [](Gatilhos& g) {
         g.venda("NOTA_FISCAL", "'0000123'");
         // The fiscal exit row 5 refers to order 0000077 and note 000000123 of the seeded sale.
         g.run(g.oficial, "INSERT INTO DBA.TBESFSAIDA (ID, EMPRESA, SERIE, NF, DATA, PEDIDO) VALUES "
                          "(5, '001', '1', '000000123', '2024/03/10', '0000077')");
         g.run(g.contingencia, "INSERT INTO DBA.TBGERULTIMOCODIGO (EMPRESA, TABELA, IMPRESSO, ULTIMO) VALUES "
                               "('001', 'P', 0, 5000)");
         // The fiscal dates match the range passed to ReplicaSaidaESF below.
         g.ajustes.DtInicioFiscal = "01/03/2024";
         g.ajustes.DtFinalFiscal = "31/03/2024";
     },
     [](Gatilhos& g) {
         g.unico("TBVENPEDIDO_PARCELAS", "VALOR", "(EMPRESA, PEDIDO, PARCELA, VALOR) VALUES ('001', '0000009', 1, 10)");
     },
     [](Gatilhos& g) { return ReplicaSaidaESF(Ctx(g), "01/03/2024", "31/03/2024", nullptr); }},
    // The whole order in one transaction: undone, and the switch back on after it.
    {"PedidoCupom", [](Gatilhos& g) { g.produto(g.oficial); },
     [](Gatilhos& g) { g.unico("TBVENPEDIDO", "USUARIO", "(EMPRESA, PEDIDO, USUARIO) VALUES ('002', '0000009', 'ANA')"); },
     [](Gatilhos& g) { return g.pedidoCupom(); }},
    {"Cheques",
     [](Gatilhos& g) {
         // The cheque is dated 2024/03/05, inside the 01/03/2024–31/03/2024 range that
         // VerificaCheques receives.
         g.run(g.oficial, "INSERT INTO DBA.TBRECPREDATADO (EMPRESA, BANCO, AGENCIA, CONTA, NR_CHEQUE, VALOR, DATA_BAIXA, "
                          "PEDIDO_VENDA, TITULAR) VALUES ('001', '001', '1234', '56789-0', '000001', 50, "
                          "'2024/03/05 10:00:00', '0000001', 'Ana')");
     },
     [](Gatilhos& g) {
         g.unico("TBRECPREDATADO", "TITULAR",
                 "(EMPRESA, BANCO, AGENCIA, CONTA, NR_CHEQUE, TITULAR) VALUES ('009', '001', '1', '1', '1', 'Ana')");
     },
     [](Gatilhos& g) { return VerificaCheques(Ctx(g), "01/03/2024", "31/03/2024", nullptr); }},
    // The whole step in one transaction: undone, and the switch back on after it.
    {"Receber",
     [](Gatilhos& g) {
         // Origin and its single instalment share company, client, series and document number.
         // COMPLEMENTO 'Empréstimo' is the value the blocking row repeats.
         g.run(g.oficial, "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, QTDE_PARCELAS, "
                          "DATA_EMISSAO, COMPLEMENTO) VALUES ('001', '000001', 'DP', '0000001', 1, '2024/03/05', "
                          "'Empréstimo')");
         g.run(g.oficial, "INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR) VALUES "
                          "('001', '000001', 'DP', '0000001', '001', 50)");
         g.ajustes.Inicio = "01/03/2024";
         g.ajustes.Fim = "31/03/2024";
     },
     [](Gatilhos& g) {
         g.unico("TBRECORIGEM", "COMPLEMENTO",
                 "(EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, COMPLEMENTO) VALUES ('009', '1', '1', '1', 'Empréstimo')");
     },
     [](Gatilhos& g) { return GravaReceber(Ctx(g)); }},
    {"BaixaManual",
     [](Gatilhos& g) {
         // Document 800 with instalment 001 of 10 and its client are seeded in `contingencia`. The
         // failing case does not use a unique index: it drops TBRECBAIXA, so the write finds no
         // table.
         g.documento(g.contingencia, "800", {{"001", "10"}});
         g.run(g.contingencia, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000001', 'Ana')");
         g.run(g.contingencia, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001')");
         g.ajustes.DtInicioBaixa = "01/03/2024";
         g.ajustes.DtFinalBaixa = "31/03/2024";
         // Answers the FerDocVencidos form by clicking its start button. The copy then proceeds
         // with no user at the dialog.
         g.dialogs.onForm("FerDocVencidos",
                          [](vcl::Form& f) { dynamic_cast<tools::TFerDocVencidos&>(f).BitBtnInicia.userClick(); });
     },
     [](Gatilhos& g) { g.run(g.contingencia, "DROP TABLE DBA.TBRECBAIXA"); },
     [](Gatilhos& g) {
         // A fresh overdue-documents table, dereferenced and handed to the copier.
         const auto tabela = tools::NovaTabelaDocVencidos();
         return tools::BaixaManual(Ctx(g), *tabela);
     }},
    {"BaixaManualPagar",
     [](Gatilhos& g) {
         // Loads the payables schema into `contingencia`. The TBPAG* inserts below need it, and
         // the failing case drops TBPAGFORMAPGTO from it.
         test::runScript(g.contingencia.connection(),
                         std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "payables.sql");
         g.run(g.contingencia, "INSERT INTO DBA.TBUNICLIFORDADOS (CODIGO, NOME) VALUES ('000001', 'Ana')");
         g.run(g.contingencia, "INSERT INTO DBA.TBUNICLIFOR (EMPRESA, CODIGO) VALUES ('001', '000001')");
         g.run(g.contingencia, "INSERT INTO DBA.TBPAGORIGEM (EMPRESA, FORNECEDOR, SERIE, NR_DOC) VALUES "
                               "('001', '000001', 'NF', '800')");
         g.run(g.contingencia, "INSERT INTO DBA.TBPAGDOCUMENTO (EMPRESA, FORNECEDOR, SERIE, NR_DOCUMENTO, PARCELA, "
                               "SEQUENCIA, DATA_VEN_UTIL, VALOR) VALUES ('001', '000001', 'NF', '800', '001', 1, "
                               "'2024/03/10', 10)");
         // The instalment is due 2024/03/10, inside this payables range.
         g.ajustes.DtInicioBaixaPagar = "01/03/2024";
         g.ajustes.DtFinalBaixaPagar = "31/03/2024";
         g.dialogs.onForm("FerDocVencidos",
                          [](vcl::Form& f) { dynamic_cast<tools::TFerDocVencidos&>(f).BitBtnInicia.userClick(); });
     },
     [](Gatilhos& g) { g.run(g.contingencia, "DROP TABLE DBA.TBPAGFORMAPGTO"); },
     [](Gatilhos& g) {
         const auto tabela = tools::NovaTabelaDocVencidos();
         return tools::BaixaManualPagar(Ctx(g), *tabela);
     }},
};

// The maintenance of an order: the item table loaded, its row cancelled by the operator.
ResultadoCopia AlteraItem(Gatilhos& g) {
    // Loads the items of order 0000077 into `t`. The seeded order has one item, so row 0 is that
    // item. Both Canc and Alterou are set to 'S' before AlteraItemVenda reads the table.
    const auto t = tools::NovaTabelaAlteraItemVen();
    bool trazendo = false;
    tools::CarregaItensVenda(Ctx(g), "0000077", *t, trazendo);
    t->setValue(0, "Canc", db::Value("S"));
    t->setValue(0, "Alterou", db::Value("S"));
    return tools::AlteraItemVenda(Ctx(g), "0000077", *t);
}

// Every case seeds the contingency order 0000077 through `pedido()` and acts on that order.
const Caso kManutencao[] = {
    {"EliminaVenda", [](Gatilhos& g) { g.pedido(); },
     [](Gatilhos& g) {
         // A table whose foreign key references order 0000077. Removing that order fails while the
         // row below exists.
         g.run(g.contingencia, "CREATE TABLE DBA.TRAVA (EMPRESA CHAR(3) NOT NULL, PEDIDO CHAR(7) NOT NULL, FOREIGN KEY "
                               "(EMPRESA, PEDIDO) REFERENCES DBA.TBVENPEDIDO (EMPRESA, PEDIDO))");
         g.run(g.contingencia, "INSERT INTO DBA.TRAVA VALUES ('001', '0000077')");
     },
     [](Gatilhos& g) { return tools::EliminaVendaEspecifica(Ctx(g), "0000077"); }},
    {"CancelaVenda", [](Gatilhos& g) { g.pedido(); },
     [](Gatilhos& g) {
         // The index covers the pair (STATUS, TOTAL_PEDIDO). Order 0000077 has total 9, so writing
         // STATUS 'C' to it repeats the pair ('C', 9) already held by '0000009'.
         g.unico("TBVENPEDIDO", "STATUS, TOTAL_PEDIDO",
                 "(EMPRESA, PEDIDO, STATUS, TOTAL_PEDIDO) VALUES ('001', '0000009', 'C', 9)");
     },
     [](Gatilhos& g) { return tools::CancelaVendaEspecifica(Ctx(g), "0000077"); }},
    {"AlteraItemVenda", [](Gatilhos& g) { g.pedido(); },
     [](Gatilhos& g) {
         // The blocking item already holds STATUS 'C', the status a cancelled item row would take.
         g.unico("TBVENITENSPEDIDO", "STATUS", "(EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, STATUS) VALUES "
                                              "('001', '0000009', '9', '00', 'U', '001', 'C')");
     },
     AlteraItem},
    {"AlteraVenda", [](Gatilhos& g) { g.pedido(); },
     [](Gatilhos& g) { g.unico("TBVENPEDIDO", "SERIE_ECF", "(EMPRESA, PEDIDO, SERIE_ECF) VALUES ('001', '0000009', 'ECF9')"); },
     [](Gatilhos& g) {
         // The new data carries ECF series 'ECF9', the value the blocking order holds under the
         // SERIE_ECF index.
         return tools::AlteraDadosVenda(Ctx(g), "0000077", {"05/03/2024", "ECF9", "000001", "000002", 9, 9, 1.53});
     }},
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

// Each parameter pairs a case with whether its write is made to fail.
class GatilhosApos : public Gatilhos, public ::testing::WithParamInterface<std::tuple<Caso, bool>> {};

TEST_P(GatilhosApos, TheTriggersAreOnAfterTheCopy) {
    // The steps run in a fixed order: seed, optionally break, switch the option off, copy. The
    // option is switched off after the seeding, so the seed inserts run before it changes.
    const auto& [caso, falha] = GetParam();
    caso.prepara(*this);
    if (falha) caso.estraga(*this);
    // Set on the contingency connection, after any `unico` index and row. The copier alone must
    // bring it back.
    run(contingencia, "SET OPTION DBA.FIRE_TRIGGERS = 'OFF'");
    const ResultadoCopia r = caso.copia(*this);
    if (falha) {
        // Only failure is required here. Neither the error text nor the count is checked.
        EXPECT_FALSE(r.ok());
    } else {
        EXPECT_TRUE(r.ok()) << r.primeiroErro;
        // The copier must report at least one copied row, so a run that copies nothing does not
        // pass.
        EXPECT_GT(r.copiados, 0);
    }
    // Checked on both paths: after a failed batch as well as after a successful one.
    EXPECT_EQ(fireTriggers(), "ON");
}

// Combine runs each case twice. The generated name appends "_falha" or "_sucesso", e.g.
// "Produto_falha".
INSTANTIATE_TEST_SUITE_P(Copias, GatilhosApos, ::testing::Combine(::testing::ValuesIn(kCasos), ::testing::Bool()),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).nome) + (std::get<1>(i.param) ? "_falha" : "_sucesso");
                         });
// The maintenance cases get the same pairing and naming under their own prefix.
INSTANTIATE_TEST_SUITE_P(Manutencao, GatilhosApos,
                         ::testing::Combine(::testing::ValuesIn(kManutencao), ::testing::Bool()),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).nome) + (std::get<1>(i.param) ? "_falha" : "_sucesso");
                         });

}  // namespace
}  // namespace talvex::transfer::testing
