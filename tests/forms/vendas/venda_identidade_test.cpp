// Sales that look alike are still two: the contingency database's own sales under official numbers
// and with the official customer and day, numbers drawn before the official database used them, two
// official sales of the same coupon, a receivable key an own sale holds, two companies into one
// destination, coupon files before and after the movement run, proposals sent and then sold, an
// item added after the copy. Each sequence runs as a store runs it, then:
//   - every official sale of the period is in the contingency database once, found by everything a
//     copy writes of it (header and items), not by the record (`figuras`): none lost, none twice;
//   - every own sale of the contingency database is as it was, row for row;
//   - every sale whole, column for column, and a second run changes nothing (`confere`).
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CaminhosFixture.h"
#include "forms/cupom/arquivo/PastasCupom.h"
#include "forms/precos/Precos.h"
#include "forms/vendas/manutencao/Manutencao.h"
#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/Produto.h"
#include "forms/cupom/pedidos/PedidoCupom.h"
#include "forms/vendas/RegistroDaCopia.h"

namespace talvex::transfer::testing {
namespace {

// The official sales of the period with a document, cancelled ones included: what the movement run
// copies (the orders of `empresa`, as a condition on P).
std::string vendasComDocumento(const std::string& empresa) {
    return "P.EMPRESA = '" + empresa + "' AND P.PROPOSTA = 'N' AND (P.NOTA_FISCAL <> '0000000' OR P.NUMERO_NFCE IS NOT "
           "NULL OR P.NUMERO_ECF IS NOT NULL) AND P.DATA_VENDA >= '2024/03/01' AND P.DATA_VENDA <= '2024/03/20'";
}

// The tables whose rows hang on an order, by the column that names it.
const std::pair<const char*, const char*> kDoPedido[] = {
    {"TBVENPEDIDO", "PEDIDO"},         {"TBVENITENSPEDIDO", "PEDIDO"},       {"TBVENCONSUMIDOR", "PEDIDO"},
    {"TBVENNFECORVANE", "PEDIDO"},     {"TBVENNFCE", "PEDIDO"},              {"TBVENPEDIDO_PARCELAS", "PEDIDO"},
    {"TBVENPEDIDO_DOC_FISCAL", "PEDIDO"}, {"TBRECORIGEM", "PEDIDO_VENDA"},   {"TBRECPREDATADO", "PEDIDO_VENDA"},
    {"TBVENMOVIMENTO", "PEDIDO"}};

struct Figuras {
    int oficiais = 0, presentes = 0, perdidas = 0, duplicadas = 0, propriasAlteradas = 0;
};

class IdentidadeDaVenda : public CaminhosDaVenda {
protected:
    // Enough orders for two cancelled sales of each kind in the period.
    std::string linhas() const override { return "110"; }

    // What a copy writes of an order, to find it without the record: its header's customer, days,
    // moment, total and documents with their series, and its items.
    std::map<std::string, std::string> marcas(db::Database& d, const std::string& empresa, const std::string& condicao) {
        std::map<std::string, std::string> m;
        for (const auto& r : rows(d, "SELECT P.PEDIDO, P.CLIENTE, P.DATA_VENDA, P.DATA_PEDIDO, P.DATA_HORA_VENDA, "
                                     "P.TOTAL_PEDIDO, P.NOTA_FISCAL, P.SERIE_NF, P.CHAVE_ACESSO_DANFE, P.CHAVEACESSO_NFCE, "
                                     "P.NUMERO_COO, P.SERIE_ECF FROM DBA.TBVENPEDIDO P WHERE " + condicao)) {
            std::string s;
            for (std::size_t i = 1; i < r.size(); ++i) s += r[i] + "|";
            m[r[0]] = s;
        }
        std::map<std::string, std::vector<std::string>> itens;
        for (const auto& r : rows(d, "SELECT PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, VALOR_UNIT_VENDIDO "
                                     "FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '" + empresa + "'"))
            itens[r[0]].push_back(r[1] + "/" + r[2] + "/" + r[3] + "/" + r[4] + "/" + r[5] + "/" + r[6]);
        for (auto& [pedido, s] : m) {
            std::vector<std::string>& i = itens[pedido];
            std::sort(i.begin(), i.end());
            for (const std::string& x : i) s += x + ";";
        }
        return m;
    }

    // Every row that hangs on order `numero` of company `empresa` of the contingency database.
    std::string propria(const std::string& numero, const std::string& empresa = "001") {
        std::string t;
        for (const auto& [tabela, coluna] : kDoPedido)
            for (const auto& r : rows(contingencia, std::string("SELECT * FROM DBA.") + tabela + " WHERE EMPRESA = '" +
                                                        empresa + "' AND " + coluna + " = '" + numero + "' ORDER BY 1, 2, 3"))
                for (const std::string& v : r) t += v + "|";
        for (const char* t2 : {"TBRECDOCUMENTO", "TBRECBAIXA"})
            for (const auto& r : rows(contingencia, std::string("SELECT X.* FROM DBA.") + t2 +
                                                        " X JOIN DBA.TBRECORIGEM O ON O.EMPRESA = X.EMPRESA AND O.CLIENTE = "
                                                        "X.CLIENTE AND O.SERIE = X.SERIE AND O.NR_DOCUMENTO = X.NR_DOCUMENTO "
                                                        "WHERE O.EMPRESA = '" + empresa + "' AND O.PEDIDO_VENDA = '" +
                                                        numero + "' ORDER BY 1, 2, 3, 4, 5"))
                for (const std::string& v : r) t += v + "|";
        // An item's movements: of its identifier and its grade (an identifier is one company's, and two
        // companies written into one destination each bring their own).
        for (const auto& r : rows(contingencia, "SELECT M.* FROM DBA.TBUNIMOV_ALMOX M JOIN DBA.TBVENITENSPEDIDO I ON "
                                                "I.EMPRESA = M.EMPRESA AND I.IDENTIFICADOR = M.IDENTIFICADOR AND "
                                                "I.PRODUTO = M.PRODUTO AND I.COR = M.COR AND I.TAMANHO = M.TAMANHO WHERE "
                                                "I.EMPRESA = '" + empresa + "' AND I.PEDIDO = '" + numero + "' ORDER BY 1, 2, 3"))
            for (const std::string& v : r) t += v + "|";
        return t;
    }

    // The official sales of the period of `empresa` found in company `destino` by what a copy writes
    // of them, and the own sales (`proprias`, their rows before) changed.
    Figuras figuras(const std::map<std::string, std::string>& proprias = {}, const std::string& empresa = "001",
                    const std::string& destino = "001") {
        Figuras f;
        const auto oficiais = marcas(oficial, empresa, vendasComDocumento(empresa));
        std::map<std::string, int> noDestino;
        for (const auto& [pedido, m] : marcas(contingencia, destino, "P.EMPRESA = '" + destino + "'")) ++noDestino[m];
        for (const auto& [pedido, m] : oficiais) {
            ++f.oficiais;
            const int n = noDestino[m];
            if (n == 0) ++f.perdidas;
            else ++f.presentes;
            if (n > 1) ++f.duplicadas;
        }
        for (const auto& [numero, antes] : proprias)
            if (const std::string agora = propria(numero, destino); agora != antes) {
                ++f.propriasAlteradas;
                if (std::getenv("TALVEX_DIFERENCAS")) {
                    std::size_t i = 0;
                    while (i < antes.size() && i < agora.size() && antes[i] == agora[i]) ++i;
                    const std::size_t de = i > 200 ? i - 200 : 0;
                    std::cout << numero << "\n antes ..." << antes.substr(de, 400) << "\n agora ..." << agora.substr(de, 400) << "\n";
                }
            }
        if (std::getenv("TALVEX_DIFERENCAS"))
            for (const auto& [pedido, m] : oficiais)
                if (noDestino[m] != 1) std::cout << "venda " << pedido << ": " << noDestino[m] << " " << m << "\n";
        std::cout << "figuras " << ::testing::UnitTest::GetInstance()->current_test_info()->name() << ": oficiais "
                  << f.oficiais << ", no banco de contingência " << f.presentes << ", perdidas " << f.perdidas
                  << ", duplicadas " << f.duplicadas << ", próprias alteradas " << f.propriasAlteradas << "\n";
        return f;
    }
    void nadaPerdido(const std::map<std::string, std::string>& proprias = {}) {
        const Figuras f = figuras(proprias);
        EXPECT_GT(f.oficiais, 20);
        EXPECT_EQ(f.presentes, f.oficiais);
        EXPECT_EQ(f.perdidas, 0);
        EXPECT_EQ(f.duplicadas, 0);
        EXPECT_EQ(f.propriasAlteradas, 0);
    }

    // A sale the contingency database made itself, under `numero`: one item of 12.34 that moved stock,
    // one instalment, the customer and day given; nothing that identifies it besides.
    void vendaPropria(const std::string& numero, const std::string& cliente, const std::string& dia, int identificador) {
        run(contingencia, "INSERT INTO DBA.TBVENPEDIDO (EMPRESA, PEDIDO, CLIENTE, DATA_PEDIDO, DATA_VENDA, NOTA_FISCAL, "
                          "PROPOSTA, STATUS, TOTAL_PEDIDO, TOTAL_PECA) VALUES ('001', '" + numero + "', " + cliente + ", '" +
                              dia + "', '" + dia + "', '0000000', 'N', 'E', 12.34, 12.34)");
        itemProprio(numero, dia, identificador);
    }
    // An own sale's item of 12.34 that moved stock, and its one instalment.
    void itemProprio(const std::string& numero, const std::string& dia, int identificador) {
        const Rows item = rows(oficial, "SELECT PRODUTO, COR, TAMANHO FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' "
                                        "ORDER BY PEDIDO, AGRUPAMENTO");
        ASSERT_FALSE(item.empty());
        const std::string id = std::to_string(identificador);
        run(contingencia, "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, "
                          "QUANTIDADE, VALOR_UNIT_VENDIDO, IDENTIFICADOR, STATUS) VALUES ('001', '" + numero + "', '" +
                              item[0][0] + "', '" + item[0][1] + "', '" + item[0][2] + "', '001', 1, 12.34, " + id + ", 'A')");
        run(contingencia, "INSERT INTO DBA.TBUNIMOV_ALMOX (EMPRESA, PRODUTO, COR, TAMANHO, DATA, ALMOX, ORIGEM, "
                          "IDENTIFICADOR, QUANTIDADE) VALUES ('001', '" + item[0][0] + "', '" + item[0][1] + "', '" +
                              item[0][2] + "', '" + dia + "', 1, 'VEN', " + id + ", -1)");
        run(contingencia, "INSERT INTO DBA.TBVENPEDIDO_PARCELAS (EMPRESA, PEDIDO, PARCELA, VENCIMENTO, VALOR) VALUES "
                          "('001', '" + numero + "', 1, '" + dia + "', 12.34)");
    }

    // The official sale of the period that `condicao` (on P) picks first.
    std::string venda(const std::string& condicao) {
        const std::string p = one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P WHERE " +
                                               vendasComDocumento("001") + " AND " + condicao);
        EXPECT_NE(p, "NULL") << condicao;
        return p;
    }
    std::string campo(const std::string& pedido, const std::string& coluna) {
        return one(oficial, "SELECT " + coluna + " FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + pedido + "'");
    }
    static std::string literal(const std::string& v) { return v == "NULL" ? v : "'" + v + "'"; }
    static std::string dia(const std::string& data) {  // yyyy-mm-dd as the engine shows it -> yyyy/mm/dd
        std::string d = data.substr(0, 10);
        std::replace(d.begin(), d.end(), '-', '/');
        return d;
    }

    // Official order `de` of company `empresa` renamed `para` in every table that names it: a sale the
    // official database does not hold yet, and back.
    void renomeiaOficial(const std::string& de, const std::string& para, const std::string& empresa = "001") {
        for (const auto& [tabela, coluna] : kDoPedido)
            run(oficial, std::string("UPDATE DBA.") + tabela + " SET " + coluna + " = '" + para + "' WHERE EMPRESA = '" +
                             empresa + "' AND " + coluna + " = '" + de + "'");
        run(oficial, "UPDATE DBA.TBESFSAIDA SET PEDIDO = '" + para + "' WHERE EMPRESA = '" + empresa + "' AND PEDIDO = '" +
                         de + "'");
    }
    // The contingency's counter so that the next number it draws is `numero`.
    void contadorAntes(const std::string& numero) {
        run(contingencia, "UPDATE DBA.TBGERULTIMOCODIGO SET ULTIMO = " + std::to_string(std::stol(numero) - 1));
    }

    // Official order `pedido` deleted, with everything that names it.
    void apagaOficial(const std::string& pedido) { apaga(oficial, pedido); }
    // Order `numero` of the contingency database deleted by other means than "Manutenção": its record
    // row stays.
    void apagaCopia(const std::string& numero, bool cabecalho = true) { apaga(contingencia, numero, cabecalho); }
    void apaga(db::Database& d, const std::string& pedido, bool cabecalho = true) {
        const std::string doPedido = "EMPRESA = '001' AND PEDIDO = '" + pedido + "'";
        run(d, "DELETE FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = '001' AND IDENTIFICADOR IN (SELECT IDENTIFICADOR FROM "
               "DBA.TBVENITENSPEDIDO WHERE " + doPedido + " AND IDENTIFICADOR <> 0)");
        for (const char* t : {"TBRECBAIXA", "TBRECDOCUMENTO"})
            run(d, std::string("DELETE FROM DBA.") + t + " WHERE EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O WHERE "
                   "O.EMPRESA = " + t + ".EMPRESA AND O.CLIENTE = " + t + ".CLIENTE AND O.SERIE = " + t + ".SERIE AND "
                   "O.NR_DOCUMENTO = " + t + ".NR_DOCUMENTO AND O.EMPRESA = '001' AND O.PEDIDO_VENDA = '" + pedido + "')");
        for (auto it = std::rbegin(kDoPedido); it != std::rend(kDoPedido); ++it)
            if (cabecalho || std::string(it->first) != "TBVENPEDIDO")
                run(d, std::string("DELETE FROM DBA.") + it->first + " WHERE EMPRESA = '001' AND " + it->second + " = '" +
                           pedido + "'");
    }
    // The official order `de` written again as order `para`, its header and items alike in everything
    // but their number: a sale that looks like it.
    void clonaOficial(const std::string& de, const std::string& para) {
        for (const char* t : {"TBVENPEDIDO", "TBVENITENSPEDIDO"}) {
            std::string colunas, valores;
            for (const auto& c : rows(oficial, std::string("SELECT C.COLUMN_NAME FROM SYSCOLUMN C JOIN SYSTABLE T ON "
                                                           "T.TABLE_ID = C.TABLE_ID WHERE T.TABLE_NAME = '") + t + "'")) {
                colunas += (colunas.empty() ? "" : ", ") + c[0];
                valores += (valores.empty() ? "" : ", ") + (c[0] == "PEDIDO" ? "'" + para + "'" : c[0]);
            }
            run(oficial, std::string("INSERT INTO DBA.") + t + " (" + colunas + ") SELECT " + valores + " FROM DBA." + t +
                             " WHERE EMPRESA = '001' AND PEDIDO = '" + de + "'");
        }
    }

    // ---- coupon files, written by the coupon tab's writers
    cupom::PastasCupom pastas() {
        const cupom::PastasCupom p = cupom::PastasDaEmpresa(dir, "001", "");
        cupom::CriaPastas(p);
        return p;
    }
    bool gravaCupom(const VendaDaVisao& v, const std::string& nome, const std::string& serie = "NULL") {
        AjustesPedidoCupom a;
        a.Empresa = a.EmpresaComissionado = "001";
        a.SerieECF = serie;
        a.UF = "SP";
        a.Cidade = "1";
        a.Pastas = pastas();
        CopiasDoPedidoCupom copias{
            .produto = [this](const std::string& e, const std::string& c) { return VerificaProduto(contexto(), e, c, false, false); },
            .cliente = [this](const std::string& e, const std::string& c) {
                return VerificaCliente(contexto(), e, c, false, false, false);
            },
            .preco = [this](const std::string& produto, const std::string& cor, const std::string& tamanho,
                            const std::string& tabela) {
                return replication::ReplicaPrecoEspecifico(contexto(), produto, cor, tamanho, tabela);
            }};
        ContextoPedidoCupom c{contexto(), std::move(a), std::move(copias)};
        return nome.rfind("PV", 0) == 0 ? GravaPedidoVirtual(c, v, nome) : GravaPedidoNormal(c, v, nome);
    }
    static std::string decimal(const std::string& v) {  // 12.5 -> 12,5
        std::string t = v;
        std::replace(t.begin(), t.end(), '.', ',');
        return t;
    }
    // The coupon sale the view would show for official order `p`: its items, total and day.
    VendaDaVisao vendaDoCupom(const std::string& p) {
        VendaDaVisao v;
        v.total = decimal(campo(p, "TOTAL_PEDIDO"));
        const std::string d = campo(p, "DATA_VENDA");
        v.data = d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4) + " 10:00";
        v.condicao = "A VISTA";
        v.cliente = "CONSUMIDOR";
        v.usuario = "CAIXA";
        for (const auto& r : rows(oficial, "SELECT PRODUTO, QUANTIDADE, VALOR_UNIT_VENDIDO FROM DBA.TBVENITENSPEDIDO WHERE "
                                           "EMPRESA = '001' AND PEDIDO = '" + p + "' ORDER BY AGRUPAMENTO"))
            v.itens.push_back({r[0], decimal(r[1]), decimal(r[2]), "ITEM", "FF"});
        return v;
    }
    // Another sale: one item of 12.34.
    VendaDaVisao outraVenda(const std::string& data) {
        VendaDaVisao v = vendaDoCupom(vendas().front());
        v.itens.resize(1);
        v.itens[0].quantidade = "1";
        v.itens[0].unitario = "12,34";
        v.total = "12,34";
        v.data = data;
        return v;
    }

    // The fiscal books and the movement run, as a store runs them.
    void tudo() {
        ASSERT_TRUE(fiscais().ok());
        ASSERT_TRUE(semFalha(movimento()));
    }
};

// Own sales under the numbers of an NF-e, a coupon, an NFC-e, an invoice and two cancelled sales, with
// their customer and day (and one a day apart): every official sale arrives under a number of its
// own, the cancellations cancel no own sale, and every own sale stays as it was.
TEST_F(IdentidadeDaVenda, OwnSalesUnderOfficialNumbersStayAsTheyWere) {
    if (IsSkipped()) return;
    const std::vector<std::string> tomadas{
        venda("P.CHAVE_ACESSO_DANFE IS NOT NULL AND P.STATUS <> 'C'"),
        venda("P.NUMERO_ECF IS NOT NULL AND P.STATUS <> 'C'"),
        venda("P.CHAVEACESSO_NFCE IS NOT NULL AND P.STATUS <> 'C'"),
        venda("P.NOTA_FISCAL <> '0000000' AND P.CHAVE_ACESSO_DANFE IS NULL AND P.STATUS <> 'C'"),
        venda("P.STATUS = 'C'"),
        venda("P.STATUS = 'C' AND P.PEDIDO > (SELECT MIN(Q.PEDIDO) FROM DBA.TBVENPEDIDO Q WHERE Q.EMPRESA = '001' AND "
              "Q.STATUS = 'C' AND Q.PROPOSTA = 'N' AND Q.DATA_VENDA >= '2024/03/01')"),
        venda("P.CLIENTE IS NOT NULL AND P.CLIENTE <> '' AND P.STATUS <> 'C' AND P.NUMERO_ECF IS NULL AND P.PEDIDO > '0000030'")};
    std::map<std::string, std::string> proprias;
    int id = 900000;
    for (std::size_t i = 0; i < tomadas.size(); ++i) {
        const std::string& p = tomadas[i];
        std::string d = dia(campo(p, "DATA_VENDA"));
        if (i + 1 == tomadas.size()) d = dia(one(oficial, "SELECT DATEADD(DAY, -1, DATA_VENDA) FROM DBA.TBVENPEDIDO WHERE "
                                                          "EMPRESA = '001' AND PEDIDO = '" + p + "'"));
        vendaPropria(p, literal(campo(p, "CLIENTE")), d, ++id);
    }
    for (const std::string& p : tomadas) proprias[p] = propria(p);
    tudo();
    nadaPerdido(proprias);
    confere();
    EXPECT_TRUE(log().empty()) << log().front();
}

// A number drawn for a proposal the dialog sent, and the number of a coupon file's sale, free in both
// databases when written, are later the official database's numbers of other sales (the official's
// next walk-in sales): those sales arrive under numbers of their own; the proposal and the coupon
// file's order stay as they were.
TEST_F(IdentidadeDaVenda, NumbersTakenBeforeTheOfficialUsedThemAreNeverItsSales) {
    if (IsSkipped()) return;
    const std::string ultima = venda("P.STATUS <> 'C' AND P.PEDIDO = (SELECT MAX(Q.PEDIDO) FROM DBA.TBVENPEDIDO Q WHERE "
                                     "Q.EMPRESA = '001' AND Q.STATUS <> 'C' AND Q.PROPOSTA = 'N')");
    const std::string penultima =
        venda("P.STATUS <> 'C' AND P.PEDIDO = (SELECT MAX(Q.PEDIDO) FROM DBA.TBVENPEDIDO Q WHERE Q.EMPRESA = '001' AND "
              "Q.STATUS <> 'C' AND Q.PROPOSTA = 'N' AND Q.PEDIDO < '" + ultima + "')");
    const std::string proposta = one(oficial, "SELECT MIN(PEDIDO) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PROPOSTA = 'S'");
    ASSERT_NE(proposta, "NULL");
    // Neither sale made yet: the dialog draws the last one's number, a coupon file brings the other's.
    renomeiaOficial(ultima, "X000001");
    renomeiaOficial(penultima, "X000002");
    contadorAntes(ultima);
    ajustes.enviandopropostas = true;
    const ResultadoVenda enviada = copia(proposta, true);
    ajustes.enviandopropostas = false;
    ASSERT_TRUE(enviada.copia.ok()) << enviada.copia.primeiroErro;
    ASSERT_EQ(enviada.pedido, ultima);
    ASSERT_TRUE(gravaCupom(outraVenda("05/03/2024 11:00"), "P" + penultima + "_000777.TXT"));
    ASSERT_EQ(one(contingencia, "SELECT NUMERO_COO FROM DBA.TBVENPEDIDO WHERE PEDIDO = '" + penultima + "'"), "000777");
    renomeiaOficial("X000001", ultima);
    renomeiaOficial("X000002", penultima);
    const std::map<std::string, std::string> proprias{{ultima, propria(ultima)}, {penultima, propria(penultima)}};
    tudo();
    nadaPerdido(proprias);
    // Sending the proposal again writes nothing.
    ajustes.enviandopropostas = true;
    const auto antes = retrato();
    ASSERT_TRUE(copia(proposta, true).copia.ok());
    ajustes.enviandopropostas = false;
    EXPECT_EQ(retrato(), antes);
    confere();
}

// Two official sales of one coupon (the number reused on the same printer and day after the first
// was cancelled) and a coupon sale of no known printer: each arrives once, as itself.
TEST_F(IdentidadeDaVenda, OfficialSalesOfTheSameCouponArriveEach) {
    if (IsSkipped()) return;
    const std::string a = venda("P.NUMERO_ECF IS NOT NULL AND P.STATUS <> 'C'");
    const std::string b = venda("P.NUMERO_ECF IS NOT NULL AND P.STATUS <> 'C' AND P.PEDIDO > '" + a + "'");
    const std::string c = venda("P.NUMERO_ECF IS NOT NULL AND P.STATUS <> 'C' AND P.PEDIDO > '" + b + "'");
    run(oficial, "UPDATE DBA.TBVENPEDIDO SET STATUS = 'C' WHERE EMPRESA = '001' AND PEDIDO = '" + a + "'");
    for (const char* col : {"NUMERO_ECF", "NUMERO_COO", "SERIE_ECF", "DATA_VENDA", "ID_ECFREDUCAO"})
        run(oficial, std::string("UPDATE DBA.TBVENPEDIDO SET ") + col + " = (SELECT " + col + " FROM DBA.TBVENPEDIDO "
                     "WHERE EMPRESA = '001' AND PEDIDO = '" + a + "') WHERE EMPRESA = '001' AND PEDIDO = '" + b + "'");
    run(oficial, "UPDATE DBA.TBVENPEDIDO SET SERIE_ECF = NULL WHERE EMPRESA = '001' AND PEDIDO = '" + c + "'");
    tudo();
    nadaPerdido();
    EXPECT_EQ(one(contingencia, "SELECT STATUS FROM DBA.TBVENPEDIDO WHERE PEDIDO = '" + copias().at(a) + "'"), "C");
    EXPECT_EQ(one(contingencia, "SELECT STATUS FROM DBA.TBVENPEDIDO WHERE PEDIDO = '" + copias().at(b) + "'"), "E");
    confere();
}

// An own sale of the official sale's customer, dated the day before, holds a receivable under the
// official order's key: the official sale is not written (one run-log line names the receivable and
// the order that holds it), nothing of the own sale changes, the write-off step books nothing onto its
// instalment. The key freed, the next run brings the sale whole.
TEST_F(IdentidadeDaVenda, AReceivableKeyOfAnOwnSaleIsNeverTaken) {
    if (IsSkipped()) return;
    const std::string s = venda("P.STATUS <> 'C' AND EXISTS (SELECT NULL FROM DBA.TBRECBAIXA B JOIN DBA.TBRECORIGEM O ON "
                                "O.EMPRESA = B.EMPRESA AND O.CLIENTE = B.CLIENTE AND O.SERIE = B.SERIE AND O.NR_DOCUMENTO = "
                                "B.NR_DOCUMENTO WHERE O.EMPRESA = P.EMPRESA AND O.PEDIDO_VENDA = P.PEDIDO)");
    const Rows origem = rows(oficial, "SELECT CLIENTE, SERIE, NR_DOCUMENTO FROM DBA.TBRECORIGEM WHERE EMPRESA = '001' AND "
                                      "PEDIDO_VENDA = '" + s + "'");
    ASSERT_FALSE(origem.empty());
    const std::string propria_ = "0900001";
    vendaPropria(propria_, "'" + origem[0][0] + "'", "2024/03/01", 900001);
    run(contingencia, "INSERT INTO DBA.TBRECORIGEM (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, VALOR_DOCUMENTO, PEDIDO_VENDA) "
                      "VALUES ('001', '" + origem[0][0] + "', '" + origem[0][1] + "', '" + origem[0][2] + "', 12.34, '" +
                          propria_ + "')");
    for (const auto& r : rows(oficial, "SELECT PARCELA FROM DBA.TBRECDOCUMENTO WHERE EMPRESA = '001' AND CLIENTE = '" +
                                           origem[0][0] + "' AND SERIE = '" + origem[0][1] + "' AND NR_DOCUMENTO = '" +
                                           origem[0][2] + "'"))
        run(contingencia, "INSERT INTO DBA.TBRECDOCUMENTO (EMPRESA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, VALOR, "
                          "DATA_VENCIMENTO) VALUES ('001', '" + origem[0][0] + "', '" + origem[0][1] + "', '" + origem[0][2] +
                              "', '" + r[0] + "', 12.34, '2024/04/01')");
    const std::map<std::string, std::string> proprias{{propria_, propria(propria_)}};
    ASSERT_TRUE(fiscais().ok());
    const auto r = movimento();
    EXPECT_FALSE(r.total.ok());
    // The step that met it ends there (the later sales of that step come with the next run).
    const Figuras f = figuras(proprias);
    EXPECT_GE(f.perdidas, 1);
    EXPECT_EQ(f.duplicadas, 0);
    EXPECT_EQ(f.propriasAlteradas, 0);
    EXPECT_EQ(copias().count(s), 0u);
    bool dito = false;
    for (const std::string& l : log())
        dito = dito || l.find("O título " + origem[0][1] + " " + origem[0][2] + " do cliente " + origem[0][0] +
                              " já está no banco de contingência no pedido " + propria_) != std::string::npos;
    EXPECT_TRUE(dito) << ::testing::PrintToString(log());
    // The operator gives the own sale's receivable another document.
    for (const char* t : {"TBRECDOCUMENTO", "TBRECORIGEM"})
        run(contingencia, std::string("UPDATE DBA.") + t + " SET NR_DOCUMENTO = 'PROPRIO' WHERE EMPRESA = '001' AND "
                          "NR_DOCUMENTO = '" + origem[0][2] + "' AND CLIENTE = '" + origem[0][0] + "'");
    MemoLogExecucao.lines().clear();
    tudo();
    nadaPerdido();
    EXPECT_TRUE(log().empty()) << log().front();
}

// Orders sent as proposals under drawn numbers (one of them three times), then sold in the official
// database: the next run turns each proposal into its sale, once.
TEST_F(IdentidadeDaVenda, ProposalsSentThenSoldArriveOnce) {
    if (IsSkipped()) return;
    const Rows propostas = rows(oficial, "SELECT PEDIDO FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PROPOSTA = 'S' "
                                         "ORDER BY PEDIDO");
    ASSERT_GE(propostas.size(), 4u);
    // A proposal's item that will move stock once sold.
    const Rows item = rows(oficial, "SELECT PRODUTO, COR, TAMANHO, AGRUPAMENTO FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = "
                                    "'001' AND PEDIDO = '" + propostas[1][0] + "' ORDER BY AGRUPAMENTO");
    ASSERT_FALSE(item.empty());
    run(oficial, "UPDATE DBA.TBVENITENSPEDIDO SET IDENTIFICADOR = 8888888 WHERE EMPRESA = '001' AND PEDIDO = '" +
                     propostas[1][0] + "' AND AGRUPAMENTO = '" + item[0][3] + "'");
    run(oficial, "INSERT INTO DBA.TBUNIMOV_ALMOX (EMPRESA, PRODUTO, COR, TAMANHO, DATA, ALMOX, ORIGEM, IDENTIFICADOR, "
                 "QUANTIDADE) VALUES ('001', '" + item[0][0] + "', '" + item[0][1] + "', '" + item[0][2] +
                     "', '2024/03/15', 1, 'VEN', 8888888, -1)");
    ajustes.enviandopropostas = true;
    for (std::size_t i = 0; i < 4; ++i)
        for (int vez = 0; vez < (i == 0 ? 3 : 1); ++vez) {
            const ResultadoVenda r = copia(propostas[i][0], true);
            ASSERT_TRUE(r.copia.ok()) << r.copia.primeiroErro;
        }
    ajustes.enviandopropostas = false;
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PROPOSTA = 'S'"), 4);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX"), 0);  // a proposal moves no stock
    // Sold, with an invoice, in the period.
    for (std::size_t i = 0; i < 4; ++i)
        run(oficial, "UPDATE DBA.TBVENPEDIDO SET PROPOSTA = 'N', STATUS = 'E', DATA_VENDA = '2024/03/15', "
                     "DATA_HORA_VENDA = '2024/03/15 10:00:00', NOTA_FISCAL = '" + std::to_string(8000000 + i) +
                         "', SERIE_NF = '1' WHERE EMPRESA = '001' AND PEDIDO = '" + propostas[i][0] + "'");
    tudo();
    nadaPerdido();
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PROPOSTA = 'S'"), 0);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX WHERE IDENTIFICADOR = 8888888"), 1);
    confere();
}

// An item added to an official order after its copy: the copy stays as it was written, with no
// stock movement for the item it lacks, and a rerun counts nothing copied.
TEST_F(IdentidadeDaVenda, AnItemAddedAfterTheCopyMovesNoStock) {
    if (IsSkipped()) return;
    tudo();
    const std::string s = venda("P.STATUS <> 'C' AND P.NOTA_FISCAL <> '0000000' AND EXISTS (SELECT NULL FROM "
                                "DBA.TBVENITENSPEDIDO I WHERE I.EMPRESA = P.EMPRESA AND I.PEDIDO = P.PEDIDO AND "
                                "I.IDENTIFICADOR <> 0)");
    const Rows item = rows(oficial, "SELECT PRODUTO, COR, TAMANHO FROM DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' AND "
                                    "PEDIDO = '" + s + "' ORDER BY AGRUPAMENTO");
    run(oficial, "INSERT INTO DBA.TBVENITENSPEDIDO (EMPRESA, PEDIDO, PRODUTO, COR, TAMANHO, AGRUPAMENTO, QUANTIDADE, "
                 "VALOR_UNIT_VENDIDO, IDENTIFICADOR, STATUS) VALUES ('001', '" + s + "', '" + item[0][0] + "', '" + item[0][1] +
                     "', '" + item[0][2] + "', '099', 2, 5, 7777777, 'A')");
    run(oficial, "INSERT INTO DBA.TBUNIMOV_ALMOX (EMPRESA, PRODUTO, COR, TAMANHO, DATA, ALMOX, ORIGEM, IDENTIFICADOR, "
                 "QUANTIDADE) VALUES ('001', '" + item[0][0] + "', '" + item[0][1] + "', '" + item[0][2] +
                     "', '2024/03/15', 1, 'VEN', 7777777, -2)");
    const auto antes = retrato();
    for (int vez = 0; vez < 2; ++vez) {
        const auto r = movimento();
        ASSERT_TRUE(semFalha(r));
        for (const auto& [passo, c] : r.passos) EXPECT_EQ(c.copiados, 0) << passo;
    }
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX WHERE IDENTIFICADOR = 7777777"), 0);

    // A movement of one of its items lost in the contingency database comes back, the new item's does not.
    const std::string numero = copias().at(s);
    const std::string doItem = "EMPRESA = '001' AND IDENTIFICADOR = (SELECT MIN(IDENTIFICADOR) FROM DBA.TBVENITENSPEDIDO "
                               "WHERE EMPRESA = '001' AND PEDIDO = '" + numero + "' AND IDENTIFICADOR <> 0)";
    run(contingencia, "DELETE FROM DBA.TBUNIMOV_ALMOX WHERE " + doItem);
    ASSERT_TRUE(semFalha(movimento()));
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBUNIMOV_ALMOX WHERE IDENTIFICADOR = 7777777"), 0);
}

// A database written before the record existed: each copy under its official number that holds what
// the copy writes is recorded as that sale's, and nothing is written twice; an order under an
// official number that holds another total is another sale, left as it is.
TEST_F(IdentidadeDaVenda, OrdersWrittenBeforeTheRecordAreAdoptedOnlyWhenTheyAreTheCopy) {
    if (IsSkipped()) return;
    tudo();
    run(contingencia, "DELETE FROM DBA.TVFC_COPIA_PEDIDO");
    const std::string alterada = vendas().at(3);
    run(contingencia, "UPDATE DBA.TBVENPEDIDO SET TOTAL_PEDIDO = TOTAL_PEDIDO + 1 WHERE EMPRESA = '001' AND PEDIDO = '" +
                          alterada + "'");
    const std::map<std::string, std::string> proprias{{alterada, propria(alterada)}};
    tudo();
    nadaPerdido(proprias);
    EXPECT_NE(copias().at(alterada), alterada);
    EXPECT_EQ(copias().at(vendas().at(4)), vendas().at(4));
}

// Coupon files: one for a sale the official database holds (its known printer series) written before
// the movement run, a virtual one of the same sale, one for a sale the official database lacks, and
// one whose printer series is unknown: after the movement run (twice), each official sale is there
// once (the file's order taken for it only when series, coupon, day, total and items agree), every
// file's order is there, and no file wrote onto an official order's copy.
TEST_F(IdentidadeDaVenda, CouponFilesBeforeAndAfterTheMovementRun) {
    if (IsSkipped()) return;
    const std::string cupom1 = venda("P.NUMERO_ECF IS NOT NULL AND P.STATUS <> 'C' AND P.SERIE_ECF IS NOT NULL");
    const std::string cupom2 = venda("P.NUMERO_ECF IS NOT NULL AND P.STATUS <> 'C' AND P.SERIE_ECF IS NOT NULL AND P.PEDIDO > '" +
                                     cupom1 + "'");
    const std::string cupom3 = venda("P.NUMERO_ECF IS NOT NULL AND P.STATUS <> 'C' AND P.SERIE_ECF IS NOT NULL AND P.PEDIDO > '" +
                                     cupom2 + "'");
    const auto arquivo = [&](const char* prefixo, const std::string& p) {
        return std::string(prefixo) + p + "_" + campo(p, "NUMERO_COO") + ".TXT";
    };
    // The official sale's own file, before: the official order is written from it, and recorded so.
    ASSERT_TRUE(gravaCupom(vendaDoCupom(cupom1), arquivo("P", cupom1), campo(cupom1, "SERIE_ECF")));
    // A virtual sale (the official number unknown to the point of sale) that is the official sale: its
    // printer's series, coupon, day, total and items.
    ASSERT_TRUE(gravaCupom(vendaDoCupom(cupom2), "PV0800001_" + campo(cupom2, "NUMERO_COO") + ".TXT",
                           campo(cupom2, "SERIE_ECF")));
    // The same, without the printer's series: another sale for all the copy can tell.
    ASSERT_TRUE(gravaCupom(vendaDoCupom(cupom3), "PV0800002_" + campo(cupom3, "NUMERO_COO") + ".TXT"));
    const std::string semSerie = one(contingencia, "SELECT PEDIDO FROM DBA.TBVENPEDIDO WHERE PEDIDO = '0800002'");
    ASSERT_EQ(semSerie, "0800002");
    tudo();
    // After the run: a file of a sale the official database lacks, under a number a copy uses (one
    // the fiscal books drew).
    const std::string tomado = one(contingencia, "SELECT MAX(PEDIDO) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001'");
    ASSERT_EQ(one(oficial, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PEDIDO = '" + tomado + "'"), "0");
    const std::map<std::string, std::string> proprias{{tomado, propria(tomado)}};
    ASSERT_TRUE(gravaCupom(outraVenda("06/03/2024 12:00"), "P" + tomado + "_000901.TXT"));
    ASSERT_TRUE(semFalha(movimento()));
    // The first two sales' copies are the files' orders, which keep the file's items and header.
    const Figuras f = figuras(proprias);
    EXPECT_EQ(f.perdidas, 2);
    EXPECT_EQ(f.duplicadas, 0);
    EXPECT_EQ(f.propriasAlteradas, 0);
    // The files' orders: the first two are the official sales' copies, the others orders of their own.
    EXPECT_EQ(copias().at(cupom1), cupom1);
    EXPECT_EQ(copias().at(cupom2), "0800001");
    EXPECT_NE(copias().at(cupom3), "0800002");
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND NUMERO_COO = '000901'"), 1);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TVFC_COPIA_PEDIDO WHERE CUPOM_ARQUIVO IS NOT NULL"), 4);
    // Every file again: nothing written twice.
    const auto antes = retrato();
    ASSERT_TRUE(gravaCupom(vendaDoCupom(cupom1), arquivo("P", cupom1), campo(cupom1, "SERIE_ECF")));
    ASSERT_TRUE(gravaCupom(vendaDoCupom(cupom3), "PV0800002_" + campo(cupom3, "NUMERO_COO") + ".TXT"));
    ASSERT_TRUE(gravaCupom(outraVenda("06/03/2024 12:00"), "P" + tomado + "_000901.TXT"));
    EXPECT_EQ(retrato(), antes);
}

// A sale copied, then deleted in the official database and its number given to another sale (another
// customer, items, NF-e key and invoice) that the contingency database never saw: that sale arrives
// whole under a number of its own, and the copy of the sale that had the number stays exactly as it
// was, its record no longer naming the number.
TEST_F(IdentidadeDaVenda, ANumberGivenToAnotherSaleBringsThatSaleAsANewOne) {
    if (IsSkipped()) return;
    const std::string nova = venda("P.STATUS <> 'C' AND P.CHAVE_ACESSO_DANFE IS NOT NULL AND P.DATA_VENDA = '2024/03/20'");
    const std::string p = venda("P.STATUS <> 'C' AND P.CHAVE_ACESSO_DANFE IS NOT NULL AND P.DATA_VENDA < '2024/03/19' AND "
                                "P.CLIENTE <> '" + campo(nova, "CLIENTE") + "'");
    // The first runs end the day before the new sale.
    ajustes.Fim = ajustes.DtFinalFiscal = "19/03/2024";
    tudo();
    ASSERT_EQ(copias().count(nova), 0u);
    const std::string velha = copias().at(p);
    const std::map<std::string, std::string> proprias{{velha, propria(velha)}};
    apagaOficial(p);
    renomeiaOficial(nova, p);
    ajustes.Fim = ajustes.DtFinalFiscal = "20/03/2024";
    tudo();
    nadaPerdido(proprias);
    EXPECT_NE(copias().at(p), velha);
    EXPECT_EQ(one(contingencia, "SELECT COALESCE(PEDIDO_ORIGEM, 'nenhum') FROM DBA.TVFC_COPIA_PEDIDO WHERE EMPRESA = '001' "
                                "AND PEDIDO = '" + velha + "'"),
              "nenhum");
    EXPECT_TRUE(log().empty()) << log().front();
    confere();
}

// A sale renumbered in the official database (in every table that names it), among them one paid by
// a pre-dated cheque: the next runs find each under the number it was copied under and write nothing
// twice; the record names its new number.
TEST_F(IdentidadeDaVenda, ASaleRenumberedInTheOfficialDatabaseIsFoundAgain) {
    if (IsSkipped()) return;
    const std::string comCheque = venda("P.STATUS <> 'C' AND EXISTS (SELECT NULL FROM DBA.TBRECPREDATADO C WHERE "
                                        "C.EMPRESA = P.EMPRESA AND C.PEDIDO_VENDA = P.PEDIDO)");
    const std::string comNota = venda("P.STATUS <> 'C' AND P.NOTA_FISCAL <> '0000000' AND P.PEDIDO <> '" + comCheque + "'");
    tudo();
    const std::map<std::string, std::string> antes = copias();
    renomeiaOficial(comCheque, "0990027");
    renomeiaOficial(comNota, "0990028");
    MemoLogExecucao.lines().clear();
    tudo();
    nadaPerdido();
    EXPECT_TRUE(log().empty()) << log().front();
    const std::map<std::string, std::string> depois = copias();
    EXPECT_EQ(depois.at("0990027"), antes.at(comCheque));
    EXPECT_EQ(depois.at("0990028"), antes.at(comNota));
    EXPECT_EQ(depois.count(comCheque) + depois.count(comNota), 0u);
    EXPECT_EQ(depois.size(), antes.size());
    confere();
}

// Copies deleted from the contingency database by other means than "Manutenção" (their record rows
// left), their numbers then taken by sales of the contingency database's own, each alike the copy in
// all but one of what the program wrote and its maintenance never changes: every own sale stays as
// it is, and every official sale arrives once under a number of its own.
TEST_F(IdentidadeDaVenda, AnOwnSaleUnderADeletedCopysNumberIsNeverTakenForIt) {
    if (IsSkipped()) return;
    tudo();
    const std::vector<std::pair<const char*, std::string>> umFato{
        {"DATA_HORA_VENDA", "'2024/02/01 10:00:00'"}, {"DATA_PEDIDO", "'2024/02/01'"}, {"CLIENTE", "NULL"},
        {"NATUREZA_OPERACAO", "NATUREZA_OPERACAO + 1000"}, {"CONDICAO_PAGAMENTO", "CONDICAO_PAGAMENTO + 1000"},
        {"COMISSIONADO", "'9999'"}, {"USUARIO", "'OUTRO'"}};
    const std::vector<std::string> v = vendas();
    ASSERT_GT(v.size(), umFato.size() + 1);
    std::map<std::string, std::string> proprias;
    std::vector<std::string> numeros;
    for (std::size_t i = 0; i <= umFato.size(); ++i) {
        const std::string numero = copias().at(v[i]);
        numeros.push_back(numero);
        if (i < umFato.size()) {
            // The own sale keeps the copy's header but for one fact; the copy's rows go, its own item comes.
            apagaCopia(numero, false);
            run(contingencia, std::string("UPDATE DBA.TBVENPEDIDO SET ") + umFato[i].first + " = " + umFato[i].second +
                                  " WHERE EMPRESA = '001' AND PEDIDO = '" + numero + "'");
            itemProprio(numero, "2024/03/05", 900100 + static_cast<int>(i));
        } else {  // nothing of the copy at all: a plain own sale
            apagaCopia(numero);
            vendaPropria(numero, "NULL", "2024/03/05", 900100 + static_cast<int>(i));
        }
        proprias[numero] = propria(numero);
    }
    tudo();
    nadaPerdido(proprias);
    for (std::size_t i = 0; i < numeros.size(); ++i)
        EXPECT_NE(copias().at(v[i]), numeros[i]) << (i < umFato.size() ? umFato[i].first : "venda própria");
    confere();
}

// Proposals sent by the dialog (one under its own number, one under a drawn one), then sold in the
// official database to another customer, with other quantities and values: each copy becomes that
// sale whole, header, customer, items and values, under the number it has there.
TEST_F(IdentidadeDaVenda, AProposalSoldToAnotherCustomerBecomesThatSaleWhole) {
    if (IsSkipped()) return;
    const Rows propostas = rows(oficial, "SELECT PEDIDO, CLIENTE FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND "
                                         "PROPOSTA = 'S' AND CLIENTE IS NOT NULL AND CLIENTE <> '' ORDER BY PEDIDO");
    ASSERT_GE(propostas.size(), 2u);
    ajustes.enviandopropostas = true;
    for (std::size_t i = 0; i < 2; ++i) ASSERT_TRUE(copia(propostas[i][0], i == 1).copia.ok());
    ajustes.enviandopropostas = false;
    const std::map<std::string, std::string> enviadas = copias();
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& p = propostas[i][0];
        const std::string outro = one(oficial, "SELECT MIN(CODIGO) FROM DBA.TBUNICLIFOR WHERE EMPRESA = '001' AND CODIGO <> '" +
                                                   propostas[i][1] + "'");
        run(oficial, "UPDATE DBA.TBVENPEDIDO SET PROPOSTA = 'N', STATUS = 'E', DATA_VENDA = '2024/03/15', DATA_HORA_VENDA "
                     "= '2024/03/15 10:0" + std::to_string(i) + ":00', NOTA_FISCAL = '" + std::to_string(8100000 + i) +
                         "', SERIE_NF = '1', CLIENTE = '" + outro + "', TOTAL_PEDIDO = TOTAL_PEDIDO + 10, USUARIO = "
                         "'VENDEU' WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'");
        run(oficial, "UPDATE DBA.TBVENITENSPEDIDO SET QUANTIDADE = QUANTIDADE + 1, VALOR_UNIT_VENDIDO = "
                     "VALOR_UNIT_VENDIDO + 1 WHERE EMPRESA = '001' AND PEDIDO = '" + p + "'");
    }
    tudo();
    nadaPerdido();
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(copias().at(propostas[i][0]), enviadas.at(propostas[i][0]));
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PROPOSTA = 'S'"), 0);
    confere();
}

// A contingency database written before the record existed: of its copies, the one that holds what a
// copy writes is adopted, each that differs from its official sale in exactly one fact is another
// sale, left as it is, the official sale then written under a number of its own.
TEST_F(IdentidadeDaVenda, AdoptionTakesOnlyTheOrderThatHoldsEverythingTheCopyWrites) {
    if (IsSkipped()) return;
    tudo();
    const std::map<std::string, std::string> antes = copias();
    run(contingencia, "DELETE FROM DBA.TVFC_COPIA_PEDIDO");
    struct Caso {
        const char* fato;
        std::string venda;               // the official sale's condition on P
        std::vector<std::string> muda;   // on its copy (:N, its number)
    };
    const std::string item = "UPDATE DBA.TBVENITENSPEDIDO SET ";
    const std::string doItem = " WHERE EMPRESA = '001' AND PEDIDO = :N AND AGRUPAMENTO = (SELECT MIN(AGRUPAMENTO) FROM "
                               "DBA.TBVENITENSPEDIDO WHERE EMPRESA = '001' AND PEDIDO = :N)";
    const std::string doPedido = " WHERE EMPRESA = '001' AND PEDIDO = :N";
    const std::string cabecalho = "UPDATE DBA.TBVENPEDIDO SET ";
    const std::vector<Caso> casos{
        {"nada", "P.STATUS <> 'C'", {}},
        {"cliente", "P.STATUS <> 'C' AND P.CLIENTE IS NOT NULL", {cabecalho + "CLIENTE = '999999'" + doPedido}},
        {"produto do item", "P.STATUS <> 'C'", {item + "PRODUTO = 'OUTRO'" + doItem}},
        {"cor do item", "P.STATUS <> 'C'", {item + "COR = 'ZZ'" + doItem}},
        {"tamanho do item", "P.STATUS <> 'C'", {item + "TAMANHO = 'ZZ'" + doItem}},
        {"quantidade do item", "P.STATUS <> 'C'", {item + "QUANTIDADE = QUANTIDADE + 1" + doItem}},
        {"série da nota", "P.STATUS <> 'C' AND P.NOTA_FISCAL <> '0000000'", {cabecalho + "SERIE_NF = 'X'" + doPedido}},
        {"chave da NF-e", "P.STATUS <> 'C' AND P.CHAVE_ACESSO_DANFE IS NOT NULL",
         {cabecalho + "CHAVE_ACESSO_DANFE = 'OUTRA'" + doPedido}},
        {"chave da NFC-e", "P.STATUS <> 'C' AND P.CHAVEACESSO_NFCE IS NOT NULL",
         {cabecalho + "CHAVEACESSO_NFCE = 'OUTRA'" + doPedido}},
        {"série do ECF", "P.STATUS <> 'C' AND P.SERIE_ECF IS NOT NULL", {cabecalho + "SERIE_ECF = 'OUTRA'" + doPedido}},
        {"momento da venda", "P.STATUS <> 'C'", {cabecalho + "DATA_HORA_VENDA = '2024/02/01 10:00:00'" + doPedido}},
        {"total", "P.STATUS <> 'C'", {cabecalho + "TOTAL_PEDIDO = TOTAL_PEDIDO + 1" + doPedido}},
        {"dia da venda", "P.STATUS <> 'C'", {cabecalho + "DATA_VENDA = '2024/02/01'" + doPedido}},
        {"dia do pedido", "P.STATUS <> 'C'", {cabecalho + "DATA_PEDIDO = '2024/02/01'" + doPedido}},
    };
    // Each case on a sale of its own, whose copy stands under the official number where one does (a
    // candidate by its number, not only by its documents). A look-alike is a sale of the contingency
    // database's own: it holds no receivable or cheque of the official sale's (the official sale would
    // be refused).
    std::set<std::string> usadas;
    std::map<std::string, std::string> vendaDo, proprias;
    for (const Caso& c : casos) {
        std::string s;
        for (const auto& r : rows(oficial, "SELECT P.PEDIDO FROM DBA.TBVENPEDIDO P WHERE " + vendasComDocumento("001") +
                                               " AND " + c.venda + " ORDER BY 1"))
            if (!usadas.contains(r[0]) && (s.empty() || (antes.at(r[0]) == r[0] && antes.at(s) != s))) s = r[0];
        ASSERT_FALSE(s.empty()) << c.fato;
        usadas.insert(s);
        vendaDo[c.fato] = s;
        const std::string n = antes.at(s);
        if (c.muda.empty()) continue;
        for (std::string sql : c.muda) {
            for (std::size_t i = sql.find(":N"); i != std::string::npos; i = sql.find(":N")) sql.replace(i, 2, "'" + n + "'");
            run(contingencia, sql);
        }
        for (const char* t : {"TBRECBAIXA", "TBRECDOCUMENTO"})
            run(contingencia, std::string("DELETE FROM DBA.") + t + " WHERE EXISTS (SELECT NULL FROM DBA.TBRECORIGEM O "
                              "WHERE O.EMPRESA = " + t + ".EMPRESA AND O.CLIENTE = " + t + ".CLIENTE AND O.SERIE = " + t +
                                  ".SERIE AND O.NR_DOCUMENTO = " + t + ".NR_DOCUMENTO AND O.EMPRESA = '001' AND "
                                  "O.PEDIDO_VENDA = '" + n + "')");
        for (const char* t : {"TBRECORIGEM", "TBRECPREDATADO"})
            run(contingencia, std::string("DELETE FROM DBA.") + t + " WHERE EMPRESA = '001' AND PEDIDO_VENDA = '" + n + "'");
        proprias[n] = propria(n);
    }
    tudo();
    nadaPerdido(proprias);
    const std::map<std::string, std::string> m = copias();
    EXPECT_EQ(m.at(vendaDo.at("nada")), antes.at(vendaDo.at("nada")));
    for (const Caso& c : casos)
        if (!c.muda.empty()) {
            EXPECT_NE(m.at(vendaDo.at(c.fato)), antes.at(vendaDo.at(c.fato))) << c.fato;
        }
    confere();
}

// A copy written before the record existed is adopted, and recorded, by the first path that meets
// it, also one that only names its sale (the write-offs and cheques of the period, which write onto
// the instalments of the sale's copy).
TEST_F(IdentidadeDaVenda, APathThatOnlyNamesASaleRecordsTheCopyItAdopts) {
    if (IsSkipped()) return;
    tudo();
    const std::map<std::string, std::string> antes = copias();
    run(contingencia, "DELETE FROM DBA.TVFC_COPIA_PEDIDO");
    for (bool AjustesCopia::*caixa :
         {&AjustesCopia::Vendas, &AjustesCopia::VendasCanc, &AjustesCopia::Cupom, &AjustesCopia::MovRegistradora,
          &AjustesCopia::MovCaixa, &AjustesCopia::MovRec, &AjustesCopia::DocFiscal, &AjustesCopia::DadosPAF,
          &AjustesCopia::MovNfeSAI, &AjustesCopia::VinculaReducao})
        ajustes.*caixa = false;
    ASSERT_TRUE(semFalha(movimento()));
    // The sales of the period's write-offs and cheques, each recorded on the copy it had.
    const std::map<std::string, std::string> m = copias();
    EXPECT_GE(m.size(), 10u);
    for (const auto& [daVenda, numero] : m) EXPECT_EQ(numero, antes.at(daVenda)) << daVenda;
}

// An order the record names as the copy of a sale, identical to a later official sale of its number
// (a number drawn for the first sale, which the official database then gave to a sale alike it in
// everything else): the later sale is another sale, written under a number of its own, and the copy
// stays the first sale's.
TEST_F(IdentidadeDaVenda, ARecordedOrderIsNeverAdoptedForALaterSaleOfItsNumber) {
    if (IsSkipped()) return;
    const std::string primeira = venda("P.STATUS <> 'C' AND P.NOTA_FISCAL <> '0000000'");
    const ResultadoVenda r = copia(primeira, true);
    ASSERT_TRUE(r.copia.ok()) << r.copia.primeiroErro;
    ASSERT_EQ(one(oficial, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE PEDIDO = '" + r.pedido + "'"), "0");
    clonaOficial(primeira, r.pedido);
    tudo();
    const std::map<std::string, std::string> m = copias();
    EXPECT_EQ(m.at(primeira), r.pedido);
    ASSERT_EQ(m.count(r.pedido), 1u);
    EXPECT_NE(m.at(r.pedido), r.pedido);
    confere();
}

// Two official sales of one coupon (the same printer, coupon, day, total and items) and one coupon
// file of that sale, written before the movement run: the file's order is the first sale's copy,
// and the second sale is written as a sale of its own.
TEST_F(IdentidadeDaVenda, TwoOfficialSalesOfOneCouponFileAreNotBothItsOrder) {
    if (IsSkipped()) return;
    const std::string a = venda("P.NUMERO_ECF IS NOT NULL AND P.STATUS <> 'C' AND P.SERIE_ECF IS NOT NULL");
    const std::string b = "0990031";
    clonaOficial(a, b);
    ASSERT_TRUE(gravaCupom(vendaDoCupom(a), "PV0800011_" + campo(a, "NUMERO_COO") + ".TXT", campo(a, "SERIE_ECF")));
    tudo();
    const std::map<std::string, std::string> m = copias();
    EXPECT_EQ(m.at(a), "0800011");
    ASSERT_EQ(m.count(b), 1u);
    EXPECT_NE(m.at(b), "0800011");
    umaVezCada();
    // The runs again: nothing written.
    const auto antes = retrato();
    tudo();
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(copias(), m);
}

// A coupon file of an official sale's printer, coupon, day and items but another total: another sale,
// which keeps its order; the official sale arrives as one of its own.
TEST_F(IdentidadeDaVenda, ACouponFileOfAnotherTotalIsAnotherSale) {
    if (IsSkipped()) return;
    const std::string a = venda("P.NUMERO_ECF IS NOT NULL AND P.STATUS <> 'C' AND P.SERIE_ECF IS NOT NULL");
    VendaDaVisao v = vendaDoCupom(a);
    v.total = decimal(one(oficial, "SELECT TOTAL_PEDIDO + 1 FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001' AND PEDIDO = '" + a + "'"));
    ASSERT_TRUE(gravaCupom(v, "PV0800021_" + campo(a, "NUMERO_COO") + ".TXT", campo(a, "SERIE_ECF")));
    const std::map<std::string, std::string> proprias{{"0800021", propria("0800021")}};
    tudo();
    nadaPerdido(proprias);
    EXPECT_NE(copias().at(a), "0800021");
}

// A failure writing the record undoes the order: no order is ever left without its record (here the
// record's table refuses every row), and once the cause is gone the sale arrives once, recorded.
TEST_F(IdentidadeDaVenda, AnOrderIsNeverLeftWithoutItsRecord) {
    if (IsSkipped()) return;
    const std::string s = venda("P.STATUS <> 'C' AND P.NOTA_FISCAL <> '0000000'");
    venda::GaranteRegistro(ctx);
    run(contingencia, "ALTER TABLE DBA.TVFC_COPIA_PEDIDO ADD RECUSA INTEGER NOT NULL");
    EXPECT_FALSE(copia(s, false).copia.ok());
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001'"), 0);
    run(contingencia, "ALTER TABLE DBA.TVFC_COPIA_PEDIDO DROP RECUSA");
    ASSERT_TRUE(copia(s, false).copia.ok());
    EXPECT_EQ(copias().at(s), s);
    EXPECT_EQ(conta(contingencia, "SELECT COUNT(*) FROM DBA.TBVENPEDIDO WHERE EMPRESA = '001'"), 1);
}

class DuasEmpresas : public IdentidadeDaVenda {
protected:
    std::string empresas() const override { return "2"; }
};

// Two companies into one destination (company 002 written as 001, after 001's own run): the second
// company's sales all arrive, under numbers of their own where the first company's copies hold theirs,
// and nothing of the first company's copies changes.
TEST_F(DuasEmpresas, TheSecondCompanyMeetsNoneOfTheFirstsOrders) {
    if (IsSkipped()) return;
    tudo();
    nadaPerdido();
    std::map<std::string, std::string> primeira;  // the first company's copies, as its run left them
    for (const auto& [daVenda, numero] : copias("001")) primeira[numero] = propria(numero);
    ajustes.SisCodEmpresa = ajustes.EmpresaOrigem = "002";
    tudo();
    const Figuras f = figuras(primeira, "002", "001");
    EXPECT_GT(f.oficiais, 20);
    EXPECT_EQ(f.perdidas, 0);
    EXPECT_EQ(f.duplicadas, 0);
    EXPECT_EQ(f.propriasAlteradas, 0);
    EXPECT_GE(copias("002").size(), static_cast<std::size_t>(f.oficiais));
    // Again: nothing changes.
    const auto antes = retrato();
    tudo();
    EXPECT_EQ(retrato(), antes);
}

}  // namespace
}  // namespace talvex::transfer::testing
