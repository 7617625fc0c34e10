#include "forms/transfer/DocFiscal.h"

#include <stdexcept>

#include "forms/transfer/Copiador.h"
#include "forms/transfer/Preenchimento.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

namespace {

const char* const kReducao =
    "EMPRESA,ID_ECFREDUCAO,SERIE_ECF,CRZ,NRUSUARIO,COO,CRO,DATAMOV,DTHORAEMISSAO,VALORBRUTO,EMITIU_MEMORIAFISCAL";

void abre(db::Query& q, std::vector<std::string> linhas, const std::vector<std::pair<std::string, db::Value>>& valores) {
    q.Reset();
    q.SQL().setLines(std::move(linhas));
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).setValue(valor);
    Parametros(q.SQL());
    q.Open();
}

// The period of the movement tab.
db::Value dia(const std::string& texto) {
    const rtl::DateParts d = rtl::DecodeDate(rtl::StrToDate(texto));
    return db::Value(db::Date{d.year, d.month, d.day});
}
std::pair<db::Value, db::Value> periodo(const ContextoDocFiscal& c) {
    return {dia(c.EditInicio.text()), dia(c.EditFim.text())};
}

void abreReducoes(db::Query& q, const std::string& empresa, long long id, const ContextoDocFiscal* c) {
    std::vector<std::string> linhas{"SELECT * FROM dba.TBVENECF_REDUCAO ", "WHERE TBVENECF_REDUCAO.EMPRESA = :EMPRESA "};
    std::vector<std::pair<std::string, db::Value>> valores{{"EMPRESA", db::Value(empresa)}};
    if (!c) {
        linhas.push_back(" AND TBVENECF_REDUCAO.ID_ECFREDUCAO = :ID ");
        valores.emplace_back("ID", db::Value(static_cast<std::int64_t>(id)));
    } else {
        linhas.push_back("AND (DATE(DTHORAEMISSAO) >= :DATAINICIAL AND DATE(DTHORAEMISSAO) <= :DATAFINAL) ");
        const auto [inicio, fim] = periodo(*c);
        valores.emplace_back("DATAINICIAL", inicio);
        valores.emplace_back("DATAFINAL", fim);
    }
    linhas.push_back("ORDER BY  TBVENECF_REDUCAO.ID_ECFREDUCAO ");
    abre(q, std::move(linhas), valores);
}

// The current reduction of `z` with its totalizers, when the destination company lacks it: false
// when it has it.
bool copiaReducao(ContextoCopia& ctx, Copiador& base, db::Query& z, db::Query& totais, db::Query& lote,
                  const std::string& empresa) {
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const db::Value id = z.FieldByName("ID_ECFREDUCAO").value();
    ctx.probe(true);
    abre(lote, {"SELECT NULL FROM  dba.TBVENECF_REDUCAO", "WHERE EMPRESA = :EMPRESA AND ID_ECFREDUCAO = :ID"},
         {{"EMPRESA", db::Value(destino)}, {"ID", id}});
    const bool existe = !lote.Eof();
    lote.Close();
    if (existe) return false;

    db::SqlText t;
    t.setLines({"BEGIN", " DECLARE @IDTOTALIZADOR INTEGER ", "INSERT INTO dba.TBVENECF_REDUCAO",
                std::string("(") + kReducao + ")", "VALUES", "(:" + [] {
                    std::string v = kReducao, s;
                    for (char ch : v) s += ch == ',' ? std::string(",:") : std::string(1, ch);
                    return s;
                }() + ")"});
    PreenchePorNome(t, z, {&destino, RegraObservacao::NaoSeAplica});
    Parametros(t);
    ctx.probe(false);
    abre(totais, {"SELECT * FROM  dba.TBVENECF_REDUCAO_TOTALIZADOR", "WHERE EMPRESA = :EMPRESA AND ID_ECFREDUCAO = :ID "},
         {{"EMPRESA", db::Value(empresa)}, {"ID", id}});
    for (; !totais.Eof(); totais.Next()) {
        t.Add("if not exists(SELECT NULL FROM DBA.TBVENECF_REDUCAO_TOTALIZADOR WHERE EMPRESA = :EMPRESA AND "
              "ID_ECFTOTALIZADOR = :ID_ECFTOTALIZADOR) BEGIN ");
        t.Add(" INSERT INTO dba.TBVENECF_REDUCAO_TOTALIZADOR");
        t.Add("  (EMPRESA,ID_ECFTOTALIZADOR,ID_ECFREDUCAO,TOTALIZADOR,VALOR)");
        t.Add(" VALUES");
        t.Add("  (:EMPRESA,:ID_ECFTOTALIZADOR,:ID_ECFREDUCAO,:TOTALIZADOR,:VALOR)");
        t.Add("END");
        t.Add("else begin ");
        t.Add("  SET @IDTOTALIZADOR = (SELECT MAX(ID_ECFTOTALIZADOR) + 1 FROM DBA.TBVENECF_REDUCAO_TOTALIZADOR "
              "WHERE EMPRESA = :EMPRESA) ");
        t.Add(" INSERT INTO dba.TBVENECF_REDUCAO_TOTALIZADOR");
        t.Add("  (EMPRESA,ID_ECFTOTALIZADOR,ID_ECFREDUCAO,TOTALIZADOR,VALOR)");
        t.Add(" VALUES");
        t.Add("  (:EMPRESA,@IDTOTALIZADOR,:ID_ECFREDUCAO,:TOTALIZADOR,:VALOR)");
        t.Add("END");
        PreenchePorNome(t, totais, {&destino, RegraObservacao::NaoSeAplica});
        Parametros(t);
    }
    totais.Close();
    t.Add("END");
    PoeLiteral(lote, t.Lines());
    ctx.probe(true);
    SalvaTraco(lote.SQL(), base.traco(kTracoReducao));
    ExecutaAtomico(lote, ctx.DatabaseContingencia, false, ctx.ajustes.SisUsuarioBD);
    return true;
}

// The orders of a reduction copied now, which the destination holds without one, get it; each
// update that fails is a failure of its order and the next goes on.
void ligaPedidos(ContextoCopia& ctx, Copiador& base, ResultadoCopia& r, db::Query& z, db::Query& pedidos,
                 db::Query& lote, const std::string& empresa) {
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const db::Value id = z.FieldByName("ID_ECFREDUCAO").value();
    ctx.probe(false);
    abre(pedidos, {"SELECT PEDIDO FROM  dba.TBVENPEDIDO ", "WHERE EMPRESA = :EMPRESA AND ID_ECFREDUCAO = :ID "},
         {{"EMPRESA", db::Value(empresa)}, {"ID", id}});
    for (; !pedidos.Eof(); pedidos.Next()) {
        const db::Value pedido = pedidos.FieldByName("PEDIDO").value();
        try {
            ctx.probe(true);
            abre(lote, {"SELECT ID_ECFREDUCAO FROM  dba.TBVENPEDIDO", "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO"},
                 {{"EMPRESA", db::Value(destino)}, {"PEDIDO", pedido}});
            const bool semReducao =
                !lote.Eof() && (lote.Fields(0).IsNull() || lote.Fields(0).AsInteger() == 0);
            lote.Close();
            if (!semReducao) continue;
            lote.Reset();
            lote.SQL().setLines({"UPDATE dba.TBVENPEDIDO SET ID_ECFREDUCAO = :ID ",
                                 "WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO"});
            SalvaTraco(lote.SQL(), base.traco(kTracoReducao));
            lote.ParamByName("ID").setValue(id);
            lote.ParamByName("EMPRESA").setAsString(destino);
            lote.ParamByName("PEDIDO").setValue(pedido);
            lote.ExecSQL();
        } catch (...) {
            base.falha(r, NomeRegistro("TBVENPEDIDO", {{"EMPRESA", db::Value(destino)}, {"PEDIDO", pedido}}));
        }
    }
    pedidos.Close();
}

Chave chaveReducao(const std::string& empresa, const db::Value& id) {
    return {{"EMPRESA", db::Value(empresa)}, {"ID_ECFREDUCAO", id}};
}

}  // namespace

ResultadoCopia CopiaReducaoZ(ContextoCopia& ctx, const std::string& pEmpresa, long long id) {
    Copiador base(ctx, {.passo = "Redução Z"});
    db::Query z("QueryReducao"), totais("QueryReducaoTotais"), lote("QueryReducaoLote");
    z.DatabaseName = totais.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    return base.executa(NomeRegistro("TBVENECF_REDUCAO", chaveReducao(pEmpresa, db::Value(static_cast<std::int64_t>(id)))),
                        [&](ResultadoCopia& r) {
                            ctx.probe(false);
                            abreReducoes(z, pEmpresa, id, nullptr);
                            if (z.Eof()) return;
                            ++r.lidos;
                            (copiaReducao(ctx, base, z, totais, lote, pEmpresa) ? r.copiados : r.ignorados) += 1;
                            z.Close();
                        });
}

ResultadoCopia VerificaDadosPAFECF(ContextoDocFiscal& c, const std::string& pEmpresa, long long ReducaoEspecifica) {
    ContextoCopia& ctx = c.venda.copia;
    if (ReducaoEspecifica != 0) return CopiaReducaoZ(ctx, pEmpresa, ReducaoEspecifica);
    Copiador base(ctx, {.passo = "Dados PAF-ECF", .barra = &c.ProgressBarUni});
    db::Query z("QueryReducao"), totais("QueryReducaoTotais"), pedidos("QueryReducaoPedidos"), lote("QueryReducaoLote");
    z.DatabaseName = totais.DatabaseName = pedidos.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    return base.executa("seleção", [&](ResultadoCopia& r) {
        ctx.probe(false);
        abreReducoes(z, pEmpresa, 0, &c);
        base.total(z.RecordCount());
        base.paraCada(
            r, z,
            [&] {
                if (!copiaReducao(ctx, base, z, totais, lote, pEmpresa)) return Desfecho::Ignorado;
                ligaPedidos(ctx, base, r, z, pedidos, lote, pEmpresa);
                return Desfecho::Copiado;
            },
            [&] { return NomeRegistro("TBVENECF_REDUCAO", chaveReducao(pEmpresa, z.FieldByName("ID_ECFREDUCAO").value())); });
        z.Close();
    });
}

namespace {

// Whether the destination holds the row: the same order, kind and moment.
bool docExiste(db::Query& sonda, const std::string& destino, db::Query& d) {
    sonda.Reset();
    sonda.SQL().Add("SELECT NULL FROM dba.TBVENPEDIDO_DOC_FISCAL WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO");
    sonda.ParamByName("EMPRESA").setAsString(destino);
    sonda.ParamByName("PEDIDO").setValue(d.FieldByName("PEDIDO").value());
    for (const char* coluna : {"TIPODOC", "DATADOC"}) {
        const db::Field& f = d.FieldByName(coluna);
        if (f.IsNull()) {
            sonda.SQL().Add(std::string("AND ") + coluna + " IS NULL");
        } else {
            sonda.SQL().Add(std::string("AND ") + coluna + " = :" + coluna);
            sonda.ParamByName(coluna).setValue(f.value());
        }
    }
    Parametros(sonda.SQL());
    sonda.Open();
    const bool existe = !sonda.Eof();
    sonda.Close();
    return existe;
}

}  // namespace

ResultadoCopia VerificaMovDocFisal(ContextoDocFiscal& c, const std::string& pEmpresa, const std::string& pPedido) {
    ContextoCopia& ctx = c.venda.copia;
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const bool doPeriodo = pPedido.empty();
    Copiador base(ctx, {.passo = "Doc.Fiscal", .paraNaFalha = true, .barra = doPeriodo ? &c.ProgressBarUni : nullptr});
    db::Query linhas("QueryDocFiscal"), lote("QueryDocFiscalLote");
    linhas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    auto anota = [&] { Loga(c.MemoLog, kPrefixoDocFiscal + TextoDoErro()); };
    return base.executa("seleção", [&](ResultadoCopia& r) {
        try {
            ctx.probe(false);
            abre(ctx.QueryPesquisa, {"SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'TBVENPEDIDO_DOC_FISCAL' "}, {});
            const bool existe = !ctx.QueryPesquisa.Eof();
            ctx.QueryPesquisa.Close();
            if (!existe) throw std::runtime_error("O banco oficial não tem a tabela TBVENPEDIDO_DOC_FISCAL");
            std::vector<std::string> texto{"SELECT * from dba.TBVENPEDIDO_DOC_FISCAL ", "WHERE  EMPRESA = :EMPRESA AND "};
            std::vector<std::pair<std::string, db::Value>> valores{{"EMPRESA", db::Value(pEmpresa)}};
            if (!doPeriodo) {
                texto.push_back(" PEDIDO = :PEDIDO ");
                valores.emplace_back("PEDIDO", db::Value(pPedido));
            } else {
                texto.push_back("(DATE(DATADOC)  >= :DtIni AND DATE(DATADOC) <= :DtFim)   ");
                const auto [inicio, fim] = periodo(c);
                valores.emplace_back("DtIni", inicio);
                valores.emplace_back("DtFim", fim);
            }
            abre(linhas, std::move(texto), valores);
            base.total(linhas.RecordCount());
        } catch (...) {
            anota();
            throw;
        }
        base.paraCada(
            r, linhas,
            [&] {
                try {
                    const ResultadoVenda v =
                        VerificaVendaEspecifica(c.venda, pEmpresa, linhas.FieldByName("PEDIDO").AsString(), false);
                    // A row of an order that could not be copied would name no order.
                    if (!v.copia.ok()) throw FalhaRegistrada(v.copia.primeiroErro);
                    ctx.probe(true);
                    if (docExiste(lote, destino, linhas)) return Desfecho::Ignorado;
                    db::SqlText t;
                    t.setLines({"BEGIN", "  DECLARE @IDDOC INTEGER ", "  SELECT @IDDOC = :IDSEQPEDIDODOCFISCAL ",
                                "  IF EXISTS(SELECT NULL FROM dba.TBVENPEDIDO_DOC_FISCAL WHERE EMPRESA = :EMPRESA AND "
                                "IDSEQPEDIDODOCFISCAL = :IDSEQPEDIDODOCFISCAL)  ",
                                "  SELECT @IDDOC = (SELECT MAX(IDSEQPEDIDODOCFISCAL) FROM dba.TBVENPEDIDO_DOC_FISCAL "
                                "WHERE EMPRESA = :EMPRESA) + 1  ",
                                "     INSERT INTO dba.TBVENPEDIDO_DOC_FISCAL",
                                "      (EMPRESA,IDSEQPEDIDODOCFISCAL,PEDIDO,DATADOC,TIPODOC)", "     VALUES",
                                "      (:EMPRESA,@IDDOC,:PEDIDO,:DATADOC,:TIPODOC)", "END"});
                    PreenchePorNome(t, linhas, {&destino, RegraObservacao::NaoSeAplica});
                    Parametros(t);
                    PoeLiteral(lote, t.Lines());
                    SalvaTraco(lote.SQL(), base.traco(kTracoDocFiscal));
                    ExecutaAtomico(lote, ctx.DatabaseContingencia, false, ctx.ajustes.SisUsuarioBD);
                    return Desfecho::Copiado;
                } catch (...) {
                    anota();
                    throw;
                }
            },
            [&] {
                return NomeRegistro("TBVENPEDIDO_DOC_FISCAL",
                                    {{"EMPRESA", db::Value(pEmpresa)},
                                     {"IDSEQPEDIDODOCFISCAL", linhas.FieldByName("IDSEQPEDIDODOCFISCAL").value()}});
            });
        linhas.Close();
    });
}

}  // namespace talvex::transfer
