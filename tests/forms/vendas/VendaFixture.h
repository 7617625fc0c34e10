#pragma once
// The changed-records fixture plus what the order copy reads: its settings, the contingency
// database's numbering function and a clock on 20/03/2024. The copies an order calls
// (salesperson, customer, product, price item) run on the frame's components as the window's do.
// `compara` checks every column a copy writes of every row of an order against its source.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "forms/cadastros/AlteradosFixture.h"
#include "forms/vendas/DocFiscal.h"
#include "forms/vendas/Venda.h"
#include "platform/rtl/DateTime.h"
#include "support/DadosGerados.h"

namespace talvex::transfer::testing {

class VendaFixture : public replication::testing::AlteradosFixture {
protected:
    void SetUp() override {
        AlteradosFixture::SetUp();
        test::runScript(contingencia.connection(),
                        std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "procedures.sql");
        rtl::SetClock([] { return rtl::EncodeDate(2024, 3, 20) + rtl::EncodeTime(9, 30, 0, 0); });
        ajustes.idImpressoInformado = 3;
        // New numbers from 0005001 on: none of them a source order's.
        run(contingencia, "INSERT INTO DBA.TBGERULTIMOCODIGO (EMPRESA, TABELA, IMPRESSO, ULTIMO) VALUES ('001', 'P', 3, 5000)");
        ajustes.ExisteTabelaDocFiscal = true;
        ajustes.ExisteUltimaConsNFEOF = ajustes.EXISTEUltimaConsNFEFC = true;
        ajustes.CopiarInfoXMLDanfe = true;
    }
    void TearDown() override {
        rtl::SetClock(nullptr);
        AlteradosFixture::TearDown();
    }

    ResultadoVenda copia(const std::string& pedido, bool novoNumero) {
        return VerificaVendaEspecifica(ctx, "001", pedido, novoNumero);
    }

    // The official database with the generator's sample data of `empresas` companies sold up to 20/03/2024.
    void gera(const std::string& linhas = "30", const std::string& empresas = "1") {
        TALVEX_PRECISA_DE("talvexgen");
        test::runScriptText(oficial.connection(),
                            test::geraDados(dir, "--rows " + linhas + " --companies " + empresas + " --today 2024-03-20"));
    }

    long long conta(db::Database& d, const std::string& sql) { return std::stoll(one(d, sql)); }
    // The official order of a kind (a condition on the order P and its payment condition C).
    std::string pedidoDe(const std::string& condicao) {
        return one(oficial, "SELECT MIN(P.PEDIDO) FROM DBA.TBVENPEDIDO P JOIN DBA.TBESTCONDICAOPAGTO C ON C.EMPRESA = "
                            "P.EMPRESA AND C.CODIGO = P.CONDICAO_PAGAMENTO WHERE P.EMPRESA = '001' AND " + condicao);
    }

    // Every column of every row of `tabela` that `deOficial` selects (the rows X) in the official
    // database against the rows `deContingencia` selects in the contingency database, both in
    // `ordem`. A column the copy writes otherwise than the source holds it is expected as the SQL
    // expression `esperado` gives for it over X.
    void compara(const std::string& tabela, const std::string& ordem, const std::string& deOficial,
                 const std::string& deContingencia, const std::map<std::string, std::string>& esperado = {}) {
        const auto colunas = rows(oficial, "SELECT C.COLUMN_NAME FROM SYSCOLUMN C JOIN SYSTABLE T ON T.TABLE_ID = "
                                           "C.TABLE_ID WHERE T.TABLE_NAME = '" + tabela + "' ORDER BY C.COLUMN_ID");
        std::string lista, listaEsperada;
        for (const auto& c : colunas) {
            const auto e = esperado.find(c[0]);
            lista += (lista.empty() ? "X." : ",X.") + c[0];
            listaEsperada += (listaEsperada.empty() ? "" : ",") + (e == esperado.end() ? "X." + c[0] : e->second);
        }
        const std::string de = " FROM DBA." + tabela + " X WHERE ";
        const Rows o = rows(oficial, "SELECT " + listaEsperada + de + deOficial + " ORDER BY " + ordem);
        const Rows c = rows(contingencia, "SELECT " + lista + de + deContingencia + " ORDER BY " + ordem);
        ASSERT_EQ(c.size(), o.size()) << tabela << ": " << deOficial;
        for (std::size_t i = 0; i < o.size(); ++i)
            for (std::size_t j = 0; j < colunas.size(); ++j)
                EXPECT_EQ(c[i][j], o[i][j]) << tabela << "." << colunas[j][0] << ", linha " << i << " de " << deOficial;
    }
};

}  // namespace talvex::transfer::testing
