// The copy of one price item that movement copiers ask for: through its own two queries, so the
// caller's queries keep their rows, without progress, product copy or grid row.
#include "forms/copiador/Copiador.h"
#include "forms/precos/Precos.h"
#include "forms/precos/PrecosLotes.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace copiador;

// On the newer schema the item is joined to its values row, so one row carries the item's key
// columns and every values column the two inserts need. On the older schema only the item row is
// read, because its amounts are stored on it. PoePrecoEspecifico adds these parts line by line and
// then its own WHERE.
std::vector<std::string> SelecaoDoPrecoEspecifico(const AjustesCopia& a) {
    if (!a.TabelaPrecoNova) return {"SELECT * FROM   dba.TBESTITENSTABELAPRECO "};
    // STATUS is the values row's; the item's own comes as STATUS1.
    return {"SELECT  TBESTITENSTABELAPRECO.EMPRESA, TBESTITENSTABELAPRECO.PRODUTO, "
            "TBESTITENSTABELAPRECO.COR, TBESTITENSTABELAPRECO.TAMANHO, "
            "TBESTITENSTABELAPRECO.CODIGO_TABELA, TBESTITENSTABELAPRECO.STATUS AS STATUS1, "
            "TBESTITENSTABELAPRECO.ID_TABPRECOVALORES, ",
            "TBESTITENSTABELAPRECOVALORES.* ",
            "FROM dba.TBESTITENSTABELAPRECO JOIN dba.TBESTITENSTABELAPRECOVALORES on "
            "TBESTITENSTABELAPRECOVALORES.ID_TABPRECOVALORES = TBESTITENSTABELAPRECO.ID_TABPRECOVALORES  "};
}

// Rebuilds `o` from scratch on each call. The WHERE filters on the source company (SisCodEmpresa,
// not the destination) and on the four given keys; the caller opens the query.
void PoePrecoEspecifico(db::Query& o, const AjustesCopia& a, const std::string& Produto, const std::string& Cor,
                        const std::string& Tamanho, const std::string& Tabela) {
    o.Reset();
    for (const std::string& l : SelecaoDoPrecoEspecifico(a)) o.SQL().Add(l);
    o.SQL().Add("WHERE EMPRESA = :EMPRESA AND CODIGO_TABELA = :TABELA AND PRODUTO = :PRODUTO AND COR = :COR AND "
                "TAMANHO = :TAMANHO ");
    o.ParamByName("EMPRESA").setAsString(a.SisCodEmpresa);
    o.ParamByName("TABELA").setAsString(Tabela);
    o.ParamByName("PRODUTO").setAsString(Produto);
    o.ParamByName("COR").setAsString(Cor);
    o.ParamByName("TAMANHO").setAsString(Tamanho);
    Parametros(o.SQL());
}

ResultadoCopia ReplicaPrecoEspecifico(ContextoCopia& ctx, const std::string& Produto, const std::string& Cor,
                                      const std::string& Tamanho, const std::string& Tabela) {
    // An empty table or product gives the default ResultadoCopia with nothing read or written; an
    // empty colour or size still goes ahead.
    if (Tabela.empty() || Produto.empty()) return {};
    const AjustesCopia& a = ctx.ajustes;
    const LotesPreco lotes(a);
    Copiador base(ctx, {.passo = "Preço"});
    // The destination's key is the same table, product, colour and size under
    // SisCodEmpresaDestino, so presence is checked where the copy lands.
    const Chave item{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                     {"CODIGO_TABELA", db::Value(Tabela)},
                     {"PRODUTO", db::Value(Produto)},
                     {"COR", db::Value(Cor)},
                     {"TAMANHO", db::Value(Tamanho)}};
    db::Query& o = ctx.QueryPrecoOF;
    db::Query& fc = ctx.QueryPrecoFC;
    // The lambda's Desfecho is the record's outcome: SemPasso when the source has no such item,
    // Ignorado when the destination already holds it, Copiado when it was inserted.
    return base.um(NomeRegistro("TBESTITENSTABELAPRECO", item), [&] {
        PoePrecoEspecifico(o, a, Produto, Cor, Tamanho, Tabela);
        ctx.probe(false);
        o.Open();
        if (o.Eof()) return Desfecho::SemPasso;
        // Each write builds a fresh batch from the current row of `o` and passes fc to the write.
        auto grava = [&](void (LotesPreco::*lote)(Lote&, db::Query&) const) {
            Lote l = base.lote();
            (lotes.*lote)(l, o);
            ctx.probe(true);
            base.grava(l, "", &fc);
        };
        // The values row is written first, and only when it is missing, so the item inserted next
        // points at an ID_TABPRECOVALORES that exists. A present values row is not updated here.
        if (a.TabelaPrecoNova) {
            const db::Value id = o.FieldByName("ID_TABPRECOVALORES").value();
            ctx.probe(true);
            if (!base.existe(fc, "TBESTITENSTABELAPRECOVALORES", {{"ID_TABPRECOVALORES", id}}))
                grava(&LotesPreco::insercaoValores);
        }
        ctx.probe(true);
        const bool presente = base.existe(fc, "TBESTITENSTABELAPRECO", item);
        if (!presente) grava(&LotesPreco::insercaoItem);
        o.Close();
        // A present item counts as Ignorado even if its values row was just inserted above.
        return presente ? Desfecho::Ignorado : Desfecho::Copiado;
    });
}

}  // namespace talvex::replication
