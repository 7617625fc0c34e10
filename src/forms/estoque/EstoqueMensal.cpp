// Monthly stock of the movement period: missing rows inserted with a zero balance, present ones left.
#include "forms/estoque/Estoque.h"
#include "forms/estoque/EstoquePassos.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::replication {

using namespace copiador;
using estoque::Codigo;
using estoque::Numero;
using estoque::Texto;

namespace {

// The monthly row's key includes ANO and MES, so each month of a stock place is a separate row.
const std::vector<std::string> kChave{"ALMOX", "PRODUTO", "COR", "TAMANHO", "ANO", "MES"};

// Builds one batch inserting a monthly row for the destination company. ESTOQUE_BALANCO is always
// 0, and every other value is inlined from the official row. Triggers are switched off before the
// insert and on again after it.
void insercao(Lote& l, const AjustesCopia& a, db::Query& o) {
    l.desliga("BEGIN   ");
    l << "BEGIN " << "INSERT INTO dba.TBESTestoquemensal"
      << "(EMPRESA,ANO,MES,ALMOX,PRODUTO,COR,TAMANHO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,PRECO_REPOSICAO,FRETE_REPOSICAO,"
      << "CUSTO_PRODUTO,CUSTO_FRETE,USUARIO,PRECO_REPOSICAO_CTB,CUSTO_PRODUTO_CTB)" << "VALUES"
      << "(" + LiteralTexto(a.SisCodEmpresaDestino) + "," + Numero(o, "ANO") + "," + Numero(o, "MES") + "," +
             Numero(o, "ALMOX") + "," + Texto(o, "PRODUTO") + "," + Codigo(o, "COR") + "," + Codigo(o, "TAMANHO") +
             ",0," + Numero(o, "ESTOQUE_ORIGEM") + ","
      << Numero(o, "PRECO_REPOSICAO") + "," + Numero(o, "FRETE_REPOSICAO") + "," + Numero(o, "CUSTO_PRODUTO") + "," +
             Numero(o, "CUSTO_FRETE") + "," + Texto(o, "USUARIO") + ","
      << Numero(o, "PRECO_REPOSICAO_CTB") + "," + Numero(o, "CUSTO_PRODUTO_CTB") + ")" << "END ";
    l.liga("BEGIN   ");
}

}  // namespace

// Walks the official monthly rows whose year and month fall within Inicio to Fim. Only missing
// rows are inserted; a present row is skipped as Ignorado and never refreshed.
ResultadoCopia ReplicaEstoqueMensal(ContextoCopia& ctx) {
    const AjustesCopia& a = ctx.ajustes;
    Copiador base(ctx, estoque::Passo("Est. Mensal", "Est.Mes: ", ctx.LabelInfo, ctx.ProgressBarUni));
    db::Query& o = ctx.QueryTrabalho;
    return base.copia(
        estoque::Selecao(ctx, "TBESTestoquemensal",
                         [&](db::Query& q, bool contagem) {
                             // Only the year and month of Inicio and Fim are used; their days play
                             // no part. For example, month 11 of year Y to month 2 of year Y+1
                             // selects months 11 and 12 of Y and 1 and 2 of Y+1.
                             const rtl::DateParts i = rtl::DecodeDate(rtl::StrToDate(a.Inicio));
                             const rtl::DateParts f = rtl::DecodeDate(rtl::StrToDate(a.Fim));
                             q.SQL().Add(contagem ? "WHERE EMPRESA = :EMPRESA and  " : "WHERE EMPRESA = :EMPRESA  AND ");
                             // Year and month taken together, so a period may run across the turn of a year.
                             q.SQL().Add("(ANO > :ANOI OR (ANO = :ANOI AND MES >= :MESI)) AND (ANO < :ANOF OR (ANO = :ANOF "
                                         "AND MES <= :MESF)) ");
                             // Every place of a name: the year is there twice.
                             for (std::size_t k = 0; k < q.SQL().ParamCount(); ++k) {
                                 db::Param& p = q.SQL().Params(k);
                                 const std::string& n = p.Name();
                                 if (n == "ANOI" || n == "ANOF") p.setAsInteger(n == "ANOI" ? i.year : f.year);
                                 if (n == "MESI" || n == "MESF") p.setAsInteger(n == "MESI" ? i.month : f.month);
                             }
                         }),
        [&] {
            ctx.probe(true);
            // An existing row counts as Ignorado, not Copiado, so its values stay as the
            // contingency database holds them.
            if (base.existe("TBESTestoquemensal", estoque::ChaveDestino(a, o, kChave))) return Desfecho::Ignorado;
            Lote l = base.lote();
            insercao(l, a, o);
            base.grava(l, "VexFCLocEstMes.txt");
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBESTestoquemensal", estoque::ChaveDestino(a, o, kChave)); });
}

}  // namespace talvex::replication
