#include "forms/estoque/entradas/Entrada.h"

#include "forms/cadastros/Cliente.h"
#include "forms/cadastros/FiltroSigla.h"
#include "forms/cadastros/ForProd.h"
#include "forms/cadastros/Produto.h"
#include "forms/copiador/Copiador.h"
#include "forms/estoque/entradas/EntradaPassos.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

using namespace copiador;

namespace entrada {

void Selecao(const AjustesCopia& a, db::Query& q, const std::string& empresa) {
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
    if (!a.IgnorarEntradaESF) s.Add("AND TBESTNATUREZA.GERA_ICMS = 'S' AND TBESTNATUREZA.INTEGRADO_ESF = 'S' ");
    AdicionaSiglaEntradaRep(q, a);
    s.Add("AND DATE(TBESTENTRADA.DATA_DIGITACAO) >= :DATAI AND DATE(TBESTENTRADA.DATA_DIGITACAO) <= :DATAF ");
    s.Add("ORDER BY TBESTENTRADA.DATA_DIGITACAO ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DATAI").setAsDate(rtl::StrToDate(a.Inicio));
    q.ParamByName("DATAF").setAsDate(rtl::StrToDate(a.Fim));
    Parametros(s);
}

}  // namespace entrada

namespace {

// The first pass for the current entry: its supplier, then its nature of operation (false when the
// contingency database lacks it), then its payment term.
bool preparaEntrada(Copiador& base, db::Query& e, const std::string& pEmpresa) {
    ContextoCopia& ctx = base.ctx;
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    const ResultadoCopia fornecedor =
        VerificaCliente(ctx, pEmpresa, e.FieldByName("FORNECEDOR").AsString(), false, true, false);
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
    db::SqlText t;
    t.Add("INSERT INTO DBA.TBESTPRAZOCOMPRA ");
    t.Add("(EMPRESA,CODIGO,DESCRICAO,PARCELAS,USUARIO,CHEQUE_PREDATADO) ");
    t.Add("VALUES (:EMPRESA,:CODIGO,:DESCRICAO,:PARCELAS,:USUARIO,:CHEQUE_PREDATADO) ");
    t.ParamByName("EMPRESA").setAsString(destino);
    t.ParamByName("CODIGO").setValue(prazo.value());
    t.ParamByName("DESCRICAO").setValue(e.FieldByName("DESCRICAO_PRAZOCOMPRA").value());
    t.ParamByName("PARCELAS").setValue(e.FieldByName("PARCELAS_PRAZOCOMPRA").value());
    t.ParamByName("USUARIO").setValue(e.FieldByName("USUARIO_PRAZOCOMPRA").value());
    t.ParamByName("CHEQUE_PREDATADO").setValue(e.FieldByName("CHPRE_PRAZOCOMPRA").value());
    Parametros(t);
    Lote l = base.lote();
    l << t;
    base.grava(std::move(l), "");
    return true;
}

}  // namespace

ResultadoCopia VerificaEntrada(ContextoCopia& ctx, const std::string& pEmpresa, bool Reprocessando, bool /*RepUni*/,
                               bool RepComoCancelado) {
    const AjustesCopia& a = ctx.ajustes;
    Falha canal = a.Automatico ? Falha{} : Falha{CanalFalha::Mensagem, kPrefixoEntrada, "", vcl::MsgIcon::None};
    canal.memo = true;
    canal.prefixoMemo = kPrefixoEntrada;
    // On again at the end whatever happened; the called copies switch it themselves.
    Copiador base(ctx, {.passo = "Entrada",
                        .canal = canal,
                        .paraNaFalha = true,
                        .progresso = {.barra = RepComoCancelado ? &ctx.ProgressBarRepCad : &ctx.ProgressBarUni,
                                      .depoisDaLinha = true,
                                      .zeraBarra = false},
                        .gatilho = Gatilho::LigaAoFim,
                        .traco = "TVFCentrada.txt",
                        .erroNoTraco = true});
    db::Query& e = ctx.QueryTrabalho;
    db::Query lote("QueryEntrada");
    lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    auto chave = [&] {
        return Chave{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                     {"FORNECEDOR", e.FieldByName("FORNECEDOR").value()},
                     {"SERIE", e.FieldByName("SERIE").value()},
                     {"NUMERO_NF", e.FieldByName("NUMERO_NF").value()}};
    };
    return base.copia(
        {.query = &e,
         .linhas = [&](db::Query& q) { entrada::Selecao(a, q, pEmpresa); },
         .contaLinhas = true,
         .traco = "SqlEntrada.txt",
         .antes =
             [&](db::Query& q) {
                 if (preparaEntrada(base, q, pEmpresa)) return;
                 throw FalhaDoRegistro(NomeRegistro("TBESTNATUREZA", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                                                                      {"CODIGO", q.FieldByName("COD_NAT_OPERACAO").value()}}),
                                       "Natureza da entrada não cadastrada,cadastre primeiro a natureza, para a entrada "
                                       "ser exportada. Natureza : " + q.FieldByName("COD_NAT_OPERACAO").AsString(),
                                       true);
             }},
        [&] {
            ctx.probe(true);
            if (base.existe("TBESTENTRADA", chave())) return Desfecho::Ignorado;
            const std::string fornecedor = e.FieldByName("FORNECEDOR").AsString();
            const db::SqlText texto =
                entrada::TextoDoLote({ctx, e, pEmpresa, Reprocessando, RepComoCancelado}, [&](const std::string& produto) {
                    // Each copy has logged its own failure; the entry is not written without them.
                    const ResultadoCopia p = VerificaProduto(ctx, pEmpresa, produto, Reprocessando, false);
                    if (!p.ok()) throw FalhaRegistrada(p.primeiroErro);
                    const ResultadoCopia l = replication::ReplicaForProd(ctx, produto, fornecedor);
                    if (!l.ok()) throw FalhaRegistrada(l.primeiroErro);
                    ctx.pump();
                });
            Lote l = base.lote();
            l.desliga();
            l << texto;
            l.liga();
            ctx.probe(true);
            base.grava(l, "TVFCentrada.txt", &lote);
            ctx.probe(false);
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBESTENTRADA", chave()); });
}

}  // namespace talvex::transfer
