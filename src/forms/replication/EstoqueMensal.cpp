// Monthly stock of the movement period: missing rows inserted with a zero balance, present ones left.
#include "forms/replication/Estoque.h"
#include "forms/replication/EstoquePassos.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::replication {

using namespace transfer;

namespace {

const std::vector<std::string> kChave{"ALMOX", "PRODUTO", "COR", "TAMANHO", "ANO", "MES"};

std::vector<std::string> insercao(ContextoEstoque& c, db::Query& o) {
    using namespace estoque;
    const AjustesCopia& a = c.produto.copia.ajustes;
    std::vector<std::string> l;
    Gatilho(l, a, false);
    l.push_back("BEGIN ");
    l.push_back("INSERT INTO dba.TBESTestoquemensal");
    l.push_back("(EMPRESA,ANO,MES,ALMOX,PRODUTO,COR,TAMANHO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,PRECO_REPOSICAO,FRETE_REPOSICAO,");
    l.push_back("CUSTO_PRODUTO,CUSTO_FRETE,USUARIO,PRECO_REPOSICAO_CTB,CUSTO_PRODUTO_CTB)");
    l.push_back("VALUES");
    l.push_back("(" + LiteralTexto(a.SisCodEmpresaDestino) + "," + Numero(o, "ANO") + "," + Numero(o, "MES") + "," +
                Numero(o, "ALMOX") + "," + Texto(o, "PRODUTO") + "," + Codigo(o, "COR") + "," + Codigo(o, "TAMANHO") +
                ",0," + Numero(o, "ESTOQUE_ORIGEM") + ",");
    l.push_back(Numero(o, "PRECO_REPOSICAO") + "," + Numero(o, "FRETE_REPOSICAO") + "," + Numero(o, "CUSTO_PRODUTO") + "," +
                Numero(o, "CUSTO_FRETE") + "," + Texto(o, "USUARIO") + ",");
    l.push_back(Numero(o, "PRECO_REPOSICAO_CTB") + "," + Numero(o, "CUSTO_PRODUTO_CTB") + ")");
    l.push_back("END ");
    Gatilho(l, a, true);
    return l;
}

}  // namespace

ResultadoCopia ReplicaEstoqueMensal(ContextoEstoque& c) {
    ContextoCopia& ctx = c.produto.copia;
    const estoque::Passo passo{
        "Est. Mensal", "Est.Mes: ", c.LabelInfo, c.ProgressBarUni,
        [&](db::Query& q, bool contagem) {
            const rtl::DateParts i = rtl::DecodeDate(rtl::StrToDate(c.EditInicio.text()));
            const rtl::DateParts f = rtl::DecodeDate(rtl::StrToDate(c.EditFim.text()));
            q.SQL().Add(contagem ? "WHERE EMPRESA = :EMPRESA and  " : "WHERE EMPRESA = :EMPRESA  AND ");
            // Year and month taken together, so a period may run across the turn of a year.
            q.SQL().Add("(ANO > :ANOI OR (ANO = :ANOI AND MES >= :MESI)) AND (ANO < :ANOF OR (ANO = :ANOF AND MES <= :MESF)) ");
            // Every place of a name: the year is there twice.
            for (std::size_t k = 0; k < q.SQL().ParamCount(); ++k) {
                db::Param& p = q.SQL().Params(k);
                const std::string& n = p.Name();
                if (n == "ANOI" || n == "ANOF") p.setAsInteger(n == "ANOI" ? i.year : f.year);
                if (n == "MESI" || n == "MESF") p.setAsInteger(n == "MESI" ? i.month : f.month);
            }
        },
        kChave, "TBESTestoquemensal"};
    return estoque::Percorre(c, passo, [&](Copiador&, ResultadoCopia&, db::Query& o) {
        ctx.probe(true);
        if (ExisteRegistro(ctx.QueryContingencia, "TBESTestoquemensal", estoque::ChaveDestino(c, o, kChave)))
            return Desfecho::Ignorado;
        estoque::Executa(c, insercao(c, o), "VexFCLocEstMes.txt");
        return Desfecho::Copiado;
    });
}

}  // namespace talvex::replication
