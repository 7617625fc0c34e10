#include "forms/transfer/Entrada.h"

#include "forms/replication/ForProd.h"
#include "forms/transfer/Cliente.h"
#include "forms/transfer/Copiador.h"
#include "forms/transfer/EntradaPassos.h"
#include "forms/transfer/FiltroSigla.h"
#include "forms/transfer/Produto.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

namespace entrada {

void Selecao(ContextoEntrada& c, db::Query& q, const std::string& empresa) {
    q.Reset();
    db::SqlText& s = q.SQL();
    s.Add("SELECT CAST(TBESTENTRADA.OBSERVACAO AS VARCHAR(255)) AS OBSERVACAO,TBESTENTRADA.*, ");
    s.Add("TBESTPRAZOCOMPRA.DESCRICAO AS DESCRICAO_PRAZOCOMPRA,");
    s.Add("TBESTPRAZOCOMPRA.PARCELAS  AS PARCELAS_PRAZOCOMPRA,");
    s.Add("TBESTPRAZOCOMPRA.USUARIO   AS USUARIO_PRAZOCOMPRA,");
    s.Add("TBESTPRAZOCOMPRA.CHEQUE_PREDATADO AS CHPRE_PRAZOCOMPRA");
    s.Add("FROM DBA.TBESTENTRADA ");
    s.Add("JOIN DBA.TBESTNATUREZA ON TBESTENTRADA.EMPRESA = TBESTNATUREZA.EMPRESA AND ");
    s.Add("TBESTENTRADA.COD_NAT_OPERACAO = TBESTNATUREZA.CODIGO ");
    s.Add("LEFT OUTER JOIN DBA.TBESTPRAZOCOMPRA ON TBESTENTRADA.EMPRESA = TBESTPRAZOCOMPRA.EMPRESA AND ");
    s.Add("TBESTENTRADA.PRAZO_COMPRA = TBESTPRAZOCOMPRA.CODIGO ");
    s.Add("WHERE TBESTENTRADA.EMPRESA = :EMPRESA AND TBESTENTRADA.STATUS = 'A' ");
    if (!c.ajustes.IgnorarEntradaESF) s.Add("AND TBESTNATUREZA.GERA_ICMS = 'S' AND TBESTNATUREZA.INTEGRADO_ESF = 'S' ");
    AdicionaSiglaEntradaRep(q, c.forProd.alterados.sigla);
    s.Add("AND DATE(TBESTENTRADA.DATA_DIGITACAO) >= :DATAI AND DATE(TBESTENTRADA.DATA_DIGITACAO) <= :DATAF ");
    s.Add("ORDER BY TBESTENTRADA.DATA_DIGITACAO ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DATAI").setAsDate(rtl::StrToDate(c.EditInicio.text()));
    q.ParamByName("DATAF").setAsDate(rtl::StrToDate(c.EditFim.text()));
    Parametros(s);
}

}  // namespace entrada

namespace {

// The first pass for the current entry: its supplier, then its nature of operation (false when the
// contingency database lacks it), then its payment term.
bool preparaEntrada(ContextoEntrada& c, db::Query& e, const std::string& pEmpresa) {
    ContextoCopia& ctx = c.forProd.alterados.produto.copia;
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const ResultadoCopia fornecedor =
        VerificaCliente(c.forProd.alterados.cliente, pEmpresa, e.FieldByName("FORNECEDOR").AsString(), false, true, false);
    if (!fornecedor.ok()) throw FalhaRegistrada(fornecedor.primeiroErro);

    ctx.probe(true);
    if (!ExisteRegistro(ctx.QueryContingencia, "TBESTNATUREZA",
                        {{"EMPRESA", db::Value(destino)}, {"CODIGO", e.FieldByName("COD_NAT_OPERACAO").value()}}))
        return false;

    const db::Field& prazo = e.FieldByName("PRAZO_COMPRA");
    // A term the official database lacks as well has nothing to copy.
    if (prazo.IsNull() || prazo.AsString().empty() || e.FieldByName("DESCRICAO_PRAZOCOMPRA").IsNull()) return true;
    if (ExisteRegistro(ctx.QueryContingencia, "TBESTPRAZOCOMPRA",
                       {{"EMPRESA", db::Value(destino)}, {"CODIGO", prazo.value()}}))
        return true;
    db::Query& q = ctx.QueryContingencia;
    q.Reset();
    q.SQL().Add("INSERT INTO DBA.TBESTPRAZOCOMPRA ");
    q.SQL().Add("(EMPRESA,CODIGO,DESCRICAO,PARCELAS,USUARIO,CHEQUE_PREDATADO) ");
    q.SQL().Add("VALUES (:EMPRESA,:CODIGO,:DESCRICAO,:PARCELAS,:USUARIO,:CHEQUE_PREDATADO) ");
    q.ParamByName("EMPRESA").setAsString(destino);
    q.ParamByName("CODIGO").setValue(prazo.value());
    q.ParamByName("DESCRICAO").setValue(e.FieldByName("DESCRICAO_PRAZOCOMPRA").value());
    q.ParamByName("PARCELAS").setValue(e.FieldByName("PARCELAS_PRAZOCOMPRA").value());
    q.ParamByName("USUARIO").setValue(e.FieldByName("USUARIO_PRAZOCOMPRA").value());
    q.ParamByName("CHEQUE_PREDATADO").setValue(e.FieldByName("CHPRE_PRAZOCOMPRA").value());
    ExecutaLote(q);
    return true;
}

}  // namespace

ResultadoCopia VerificaEntrada(ContextoEntrada& c, const std::string& pEmpresa, bool Reprocessando, bool /*RepUni*/,
                               bool RepComoCancelado) {
    ContextoCopia& ctx = c.forProd.alterados.produto.copia;
    const AjustesCopia& a = ctx.ajustes;
    const Falha canal = c.ajustes.Automatico
                            ? Falha{}
                            : Falha{CanalFalha::Mensagem, kPrefixoEntrada, "", vcl::MsgIcon::None};
    Copiador base(ctx, {.passo = "Entrada", .canal = canal, .paraNaFalha = true});
    vcl::ProgressBar& bar = RepComoCancelado ? c.forProd.alterados.ProgressBarRepCad : c.ProgressBarUni;
    auto anota = [&](const std::string& erro) { Loga(c.MemoLog, kPrefixoEntrada + erro); };

    ResultadoCopia r = base.executa("seleção", [&](ResultadoCopia& res) {
        // On again at the end whatever happened; the called copies switch it themselves.
        TriggersDesligados triggers(ctx.QueryContingencia, a.SisUsuarioBD, false, TextoAvulso::Simples,
                                    a.DesabilitarTrigger);
        db::Query& e = ctx.QueryTrabalho;
        try {
            entrada::Selecao(c, e, pEmpresa);
            SalvaTraco(e.SQL(), base.traco("SqlEntrada.txt"));
            e.Open();
            const int total = e.RecordCount();
            for (; !e.Eof(); e.Next()) {
                if (preparaEntrada(c, e, pEmpresa)) continue;
                const std::string natureza = e.FieldByName("COD_NAT_OPERACAO").AsString();
                const std::string texto = "Natureza da entrada não cadastrada,cadastre primeiro a natureza, para a "
                                          "entrada ser exportada. Natureza : " + natureza;
                anota(texto);
                RegistraFalha(ctx, Falha{}, "Entrada",
                              NomeRegistro("TBESTNATUREZA", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                                             {"CODIGO", e.FieldByName("COD_NAT_OPERACAO").value()}}),
                              texto, res);
                res.interrompida = true;
                e.Close();
                return;
            }
            bar.setMax(total);
            bar.setPosition(0);
            e.First();
        } catch (...) {
            anota(TextoDoErro());
            throw;
        }
        db::Query lote("QueryEntrada");
        lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
        const auto traco = base.traco("TVFCentrada.txt");
        auto chave = [&] {
            return Chave{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                         {"FORNECEDOR", e.FieldByName("FORNECEDOR").value()},
                         {"SERIE", e.FieldByName("SERIE").value()},
                         {"NUMERO_NF", e.FieldByName("NUMERO_NF").value()}};
        };
        base.paraCada(
            res, e,
            [&] {
                struct Progresso {
                    vcl::ProgressBar& bar;
                    const ContextoCopia& ctx;
                    ~Progresso() {
                        bar.stepBy(1);
                        ctx.pump();
                    }
                } progresso{bar, ctx};
                try {
                    ctx.probe(true);
                    if (ExisteRegistro(ctx.QueryContingencia, "TBESTENTRADA", chave())) return Desfecho::Ignorado;
                    const std::string fornecedor = e.FieldByName("FORNECEDOR").AsString();
                    const db::SqlText texto = entrada::Lote(
                        {c, e, pEmpresa, Reprocessando, RepComoCancelado}, [&](const std::string& produto) {
                            // Each copy has logged its own failure; the entry is not written without them.
                            const ResultadoCopia p = VerificaProduto(c.forProd.alterados.produto, pEmpresa, produto,
                                                                     Reprocessando, false);
                            if (!p.ok()) throw FalhaRegistrada(p.primeiroErro);
                            const ResultadoCopia l = replication::ReplicaForProd(c.forProd, produto, fornecedor);
                            if (!l.ok()) throw FalhaRegistrada(l.primeiroErro);
                            ctx.pump();
                        });
                    PoeLiteral(lote, texto.Lines());
                    if (a.DesabilitarTrigger) {
                        lote.SQL().Insert(0, TriggerBlocoProprio(a.SisUsuarioBD, false));
                        AdicionaLiteral(lote.SQL(), {TriggerBlocoProprio(a.SisUsuarioBD, true)});
                    }
                    ctx.probe(true);
                    SalvaTraco(lote.SQL(), traco);
                    try {
                        ExecutaAtomico(lote, ctx.DatabaseContingencia, a.DesabilitarTrigger, a.SisUsuarioBD);
                    } catch (...) {
                        // The trace keeps the batch that failed, with the error under it.
                        AdicionaLiteral(lote.SQL(), {"erro: " + TextoDoErro()});
                        SalvaTracoDaFalha(lote.SQL(), traco);
                        throw;
                    }
                    ctx.probe(false);
                    return Desfecho::Copiado;
                } catch (...) {
                    anota(TextoDoErro());
                    throw;
                }
            },
            [&] { return NomeRegistro("TBESTENTRADA", chave()); });
        e.Close();
        try {
            triggers.liga();
        } catch (...) {
            base.falha(res, "FIRE_TRIGGERS");
        }
    });
    return r;
}

}  // namespace talvex::transfer
