// The copy of one price item that movement copiers ask for: through its own two queries, so the
// caller's queries keep their rows, without progress, product copy or grid row.
#include "forms/replication/Precos.h"
#include "forms/replication/PrecosLotes.h"
#include "forms/transfer/Copiador.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace transfer;

ResultadoCopia ReplicaPrecoEspecifico(ContextoPrecoEspecifico& c, const std::string& Produto, const std::string& Cor,
                                      const std::string& Tamanho, const std::string& Tabela) {
    if (Tabela.empty() || Produto.empty()) return {};
    ContextoCopia& ctx = c.copia;
    const AjustesCopia& a = ctx.ajustes;
    const LotesPreco lotes(a, c.ajustes);
    Copiador base(ctx, {.passo = "Preço"});
    const Chave item{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                     {"CODIGO_TABELA", db::Value(Tabela)},
                     {"PRODUTO", db::Value(Produto)},
                     {"COR", db::Value(Cor)},
                     {"TAMANHO", db::Value(Tamanho)}};
    return base.executa(NomeRegistro("TBESTITENSTABELAPRECO", item), [&](ResultadoCopia& r) {
        db::Query& o = c.QueryPrecoOF;
        o.Reset();
        if (c.ajustes.TabelaPrecoNova) {
            // STATUS is the values row's; the item's own comes as STATUS1.
            o.SQL().Add("SELECT  TBESTITENSTABELAPRECO.EMPRESA, TBESTITENSTABELAPRECO.PRODUTO, "
                        "TBESTITENSTABELAPRECO.COR, TBESTITENSTABELAPRECO.TAMANHO, "
                        "TBESTITENSTABELAPRECO.CODIGO_TABELA, TBESTITENSTABELAPRECO.STATUS AS STATUS1, "
                        "TBESTITENSTABELAPRECO.ID_TABPRECOVALORES, ");
            o.SQL().Add("TBESTITENSTABELAPRECOVALORES.* ");
            o.SQL().Add("FROM dba.TBESTITENSTABELAPRECO JOIN dba.TBESTITENSTABELAPRECOVALORES on "
                        "TBESTITENSTABELAPRECOVALORES.ID_TABPRECOVALORES = TBESTITENSTABELAPRECO.ID_TABPRECOVALORES  ");
        } else {
            o.SQL().Add("SELECT * FROM   dba.TBESTITENSTABELAPRECO ");
        }
        o.SQL().Add("WHERE EMPRESA = :EMPRESA AND CODIGO_TABELA = :TABELA AND PRODUTO = :PRODUTO AND COR = :COR AND "
                    "TAMANHO = :TAMANHO ");
        o.ParamByName("EMPRESA").setAsString(a.SisCodEmpresa);
        o.ParamByName("TABELA").setAsString(Tabela);
        o.ParamByName("PRODUTO").setAsString(Produto);
        o.ParamByName("COR").setAsString(Cor);
        o.ParamByName("TAMANHO").setAsString(Tamanho);
        Parametros(o.SQL());
        ctx.probe(false);
        o.Open();
        if (o.Eof()) return;
        ++r.lidos;
        auto executa = [&](std::vector<std::string> linhas) {
            PoeLiteral(c.QueryPrecoFC, std::move(linhas));
            ctx.probe(true);
            ExecutaAtomico(c.QueryPrecoFC, ctx.DatabaseContingencia, a.DesabilitarTrigger, a.SisUsuarioBD);
        };
        if (c.ajustes.TabelaPrecoNova) {
            const db::Value id = o.FieldByName("ID_TABPRECOVALORES").value();
            ctx.probe(true);
            if (!ExisteRegistro(c.QueryPrecoFC, "TBESTITENSTABELAPRECOVALORES", {{"ID_TABPRECOVALORES", id}}))
                executa(lotes.insercaoValores(o));
        }
        ctx.probe(true);
        if (ExisteRegistro(c.QueryPrecoFC, "TBESTITENSTABELAPRECO", item)) {
            ++r.ignorados;
        } else {
            executa(lotes.insercaoItem(o));
            ++r.copiados;
        }
        o.Close();
    });
}

}  // namespace talvex::replication
