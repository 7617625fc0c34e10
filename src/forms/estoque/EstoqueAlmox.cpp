// Stock per stock place: a row the contingency database has is refreshed, a missing one comes with
// its product or is inserted; a coloured row the grid lacks gets its grid row and colour first.
#include "forms/cadastros/FiltroSigla.h"
#include "forms/cadastros/Produto.h"
#include "forms/cadastros/ProdutoPassos.h"
#include "forms/estoque/Estoque.h"
#include "forms/estoque/EstoquePassos.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::replication {

using namespace copiador;
using estoque::ChaveDestino;
using estoque::Codigo;
using estoque::Numero;
using estoque::Texto;

namespace {

const std::vector<std::string> kChave{"ALMOX", "PRODUTO", "COR", "TAMANHO"};
const std::vector<std::string> kChaveGrade{"PRODUTO", "COR", "TAMANHO"};

// Builds one batch that refreshes the stock-place row named by the official row `o`, with every
// value inlined as a literal rather than bound. The nesting is: an outer BEGIN, triggers switched
// off, an inner block holding the UPDATE, triggers switched on, then END. When `pen` is true,
// PERMITE_ESTOQUE_NEGATIVO is forced to 'S'; otherwise the official value is copied.
void atualizacao(Lote& l, const AjustesCopia& a, db::Query& o, bool pen) {
    const std::string permite = pen ? "'S'" : Texto(o, "PERMITE_ESTOQUE_NEGATIVO");
    l << "BEGIN";
    // Triggers are switched off before the UPDATE and switched on again at the liga below, inside
    // the same batch, so the refresh runs with them off.
    l.desliga("   BEGIN ");
    l << "   BEGIN  ";
    // With the balance kept by the contingency database only the origin stock is refreshed.
    if (a.AtualizarEstoqueCMP)
        l << "      UPDATE dba.TBESTPRODUTO_ALMOX SET ESTOQUE_ORIGEM = " + Numero(o, "ESTOQUE_ORIGEM") +
                 ",ORDEM = " + Texto(o, "ORDEM") + ",STATUS = " + Texto(o, "STATUS") +
                 ",LOCALIZACAO_FISICA = " + Texto(o, "LOCALIZACAO_FISICA") + ",PERMITE_ESTOQUE_NEGATIVO = " + permite;
    else
        l << "      UPDATE dba.TBESTPRODUTO_ALMOX SET ORDEM = " + Texto(o, "ORDEM") +
                 ",LOCALIZACAO_FISICA = " + Texto(o, "LOCALIZACAO_FISICA") + ",STATUS = " + Texto(o, "STATUS") +
                 ",PERMITE_ESTOQUE_NEGATIVO = " + permite + ",ESTOQUE_ORIGEM = " + Numero(o, "ESTOQUE_ORIGEM") +
                 ",ESTOQUE_BALANCO = " + Numero(o, "ESTOQUE_BALANCO");
    // The row is matched on the destination company, with ALMOX, PRODUTO, COR and TAMANHO taken
    // from the official row, so it must agree with the key kChave builds.
    l << "      WHERE EMPRESA = " + LiteralTexto(a.SisCodEmpresaDestino) + " AND ALMOX = " + Numero(o, "ALMOX") +
             " AND PRODUTO = " + Texto(o, "PRODUTO") + " AND COR = " + Codigo(o, "COR") +
             " AND TAMANHO = " + Codigo(o, "TAMANHO")
      << "   END ";
    l.liga("   BEGIN   ");
    l << "END";
}

// The grid row of a coloured stock place, with its colour when the contingency database lacks it.
void gradeECor(Lote& l, ContextoCopia& ctx, db::Query& o) {
    // The colour's description is looked up from the official colour code through ctx.QueryCor and
    // bound as :DESCRICAO. It is used only when TBESTCOR lacks that code.
    const AjustesCopia& a = ctx.ajustes;
    const db::Value descricao = transfer::produto::DescricaoDaCor(ctx.QueryCor, o.FieldByName("COR").value());
    l.desliga("BEGIN   ");
    l << "BEGIN  " << "   IF NOT EXISTS(SELECT NULL FROM dba.TBESTCOR WHERE CODIGO = :COR) BEGIN "
      << "     insert into dba.TBESTCOR (CODIGO,DESCRICAO,USUARIO) "
      << "     VALUES (:COR,:DESCRICAO," + LiteralTexto(a.UsuarioPadrao) + ") " << "   END " << "INSERT INTO dba.TBESTGRADE "
      << "(EMPRESA,PRODUTO,COR,TAMANHO,USUARIO,EXCLUIDO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,QTD_VENDIDA_ACU_BALANCO,"
      << "QTD_VENDIDA_ACU_ORIGEM,DATA_ULT_AUT_COMPRA,DATA_ULT_ENTRADA,DATA_PRI_VENDA,DATA_ULT_VENDA,PRAZO_ULT_COMPRA,"
      << "DATA_ULT_INVENTARIO,REPOSICAO_SOLICITADA,QUANTIDADE_RESERVADA,CODIGO_BARRA,CODIGO_FABRICACAO,CODIGO_REFERENCIA,"
         "QUANTIDADE_TRANSITO)"
      << "VALUES" << "(:EMPRESA,:PRODUTO,:COR,:TAMANHO,:USUARIO,'N',0,0,0," << "0,NULL,NULL,NULL,NULL,NULL,"
      << "NULL,'N',0,NULL,NULL,NULL,0)" << "END  ";
    // The grid row's key values are bound from the official row and the company from the
    // destination. The grid row's USUARIO is the fixed 'ZUL', while the colour row gets
    // UsuarioPadrao.
    l.preenche([&](db::SqlText& t) {
        t.ParamByName("EMPRESA").setAsString(a.SisCodEmpresaDestino);
        for (const char* n : {"PRODUTO", "COR", "TAMANHO"}) t.ParamByName(n).setValue(o.FieldByName(n).value());
        t.ParamByName("DESCRICAO").setValue(descricao);
        t.ParamByName("USUARIO").setAsString("ZUL");
    });
    l.liga("BEGIN   ");
}

}  // namespace

// Walks the active official stock-place rows of the company. A row the contingency database has is
// refreshed, first adding its grid row when the colour is not "00" and the grid lacks it. A
// missing row runs the product copy first, then is refreshed if that copy brought it, or inserted
// otherwise.
ResultadoCopia ReplicaAlmox(ContextoCopia& ctx) {
    const AjustesCopia& a = ctx.ajustes;
    Copiador base(ctx, estoque::Passo("Alm", "Alm: ", ctx.LabelInfoCad, ctx.ProgressBarRepCad));
    db::Query& o = ctx.QueryTrabalho;
    // Each write gets a fresh batch from base, filled by `monta`, and written with the trace name
    // given.
    auto grava = [&](const std::function<void(Lote&)>& monta, const char* traco) {
        Lote l = base.lote();
        monta(l);
        base.grava(l, traco);
    };
    ResultadoCopia r = base.copia(
        estoque::Selecao(ctx, "TBESTPRODUTO_ALMOX",
                         [&](db::Query& q, bool contagem) {
                             // The count and the row query use the same filter, active rows of the
                             // company, differing only in letter case.
                             q.SQL().Add(contagem ? "WHERE EMPRESA = :EMPRESA and status = 'A' "
                                                  : "WHERE EMPRESA = :EMPRESA AND STATUS = 'A' ");
                             transfer::AdicionaSiglaAlmoxRep(q, a);
                         }),
        [&] {
            const Chave chave = ChaveDestino(a, o, kChave);
            ctx.probe(true);
            if (base.existe("TBESTPRODUTO_ALMOX", chave)) {
                // A failing grid-row write is caught below and reported, and the stock place is
                // still refreshed. A missing grid row for colour "00" is never created here.
                if (o.FieldByName("COR").AsString() != "00" &&
                    !base.existe(ctx.QueryContingencia2, "TBESTGRADE", ChaveDestino(a, o, kChaveGrade))) {
                    try {
                        grava([&](Lote& l) { gradeECor(l, ctx, o); }, "RepInfoGrade.txt");
                    } catch (...) {
                        // Reported; the stock place is refreshed all the same.
                        base.falha(NomeRegistro("TBESTGRADE", ChaveDestino(a, o, kChaveGrade)));
                    }
                }
                // AtualizarPEN decides whether an existing row's negative-stock flag is forced to
                // 'S'.
                grava([&](Lote& l) { atualizacao(l, a, o, a.AtualizarPEN); }, "VexFCLogAlm.txt");
                return Desfecho::Copiado;
            }
            // A failing product copy ends this record with that copy's first error, so nothing of
            // the stock place is written.
            const ResultadoCopia p =
                transfer::VerificaProduto(ctx, a.SisCodEmpresa, o.FieldByName("PRODUTO").AsString(), false, false);
            if (!p.ok()) throw FalhaRegistrada(p.primeiroErro);
            ctx.probe(true);
            // A row the product copy brought takes the official values as they are.
            if (base.existe("TBESTPRODUTO_ALMOX", chave))
                grava([&](Lote& l) { atualizacao(l, a, o, false); }, "VexFCLogAlm.txt");
            else
                grava([&](Lote& l) { estoque::InsercaoAlmox(l, a, o); }, "VexFCLocAlm.txt");
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBESTPRODUTO_ALMOX", ChaveDestino(a, o, kChave)); });
    // The run date is written only when an ini file is attached, whatever r holds. A failure to
    // write it is recorded in r under DataExecucaoCmp instead of being thrown.
    if (ctx.ConfigIni) {
        try {
            ctx.ConfigIni->WriteString("Inicial", "DataExecucaoCmp", rtl::DateToStr(rtl::Date()));
        } catch (...) {
            base.falha(r, "DataExecucaoCmp");
        }
    }
    return r;
}

}  // namespace talvex::replication
