#include "forms/copiador/Copiador.h"
#include "forms/transfer/Cancelamentos.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

const std::string kDaEntrada = "WHERE EMPRESA = :EMPRESA AND FORNECEDOR = :FORNECEDOR AND NUMERO_NF = :NUMERO_NF AND "
                               "SERIE = :SERIE";

const std::vector<std::string> kRemove{
    "DELETE FROM DBA.TBUNIMOV_ALMOX WHERE EMPRESA = :EMPRESA AND IDENTIFICADOR IN (",
    "SELECT IDENTIFICADOR FROM DBA.TBESTITENSENTRADA",
    kDaEntrada + " AND IDENTIFICADOR <> 0 )",
    "DELETE FROM DBA.TBESTITENSENTRADA",
    kDaEntrada,
    "DELETE FROM DBA.TBESTENTRADA",
    kDaEntrada};

void selecao(db::Query& q, const std::string& empresa, const AjustesCopia& a) {
    q.Reset();
    q.SQL().setLines({"SELECT * FROM DBA.TBESTENTRADA", "WHERE EMPRESA = :EMPRESA AND  STATUS = 'C' ",
                      "AND DATE(TBESTENTRADA.DATA_DIGITACAO) >= :DATAI AND DATE(TBESTENTRADA.DATA_DIGITACAO) <= :DATAF ",
                      "ORDER BY TBESTENTRADA.DATA_DIGITACAO "});
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("DATAI").setAsDate(rtl::StrToDate(a.Inicio));
    q.ParamByName("DATAF").setAsDate(rtl::StrToDate(a.Fim));
    Parametros(q.SQL());
}

}  // namespace

ResultadoCopia VerificaEntradaCancelada(ContextoCopia& ctx, const std::string& pEmpresa) {
    const AjustesCopia& a = ctx.ajustes;
    // One transaction: a failure leaves every entry of the period as it was.
    Copiador base(ctx, {.passo = "Entradas Canceladas",
                        .registro = "TBESTENTRADA",
                        .canal = {.memo = true, .prefixoMemo = kPrefixoEntradaCancelada},
                        .paraNaFalha = true,
                        .progresso = {.barra = &ctx.ProgressBarUni, .zeraBarra = false},
                        .transacao = true});
    db::Query entradas("QueryEntradaCancelada");
    entradas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    auto chave = [&] {
        return Chave{{"EMPRESA", db::Value(a.SisCodEmpresaDestino)},
                     {"FORNECEDOR", entradas.FieldByName("FORNECEDOR").value()},
                     {"SERIE", entradas.FieldByName("SERIE").value()},
                     {"NUMERO_NF", entradas.FieldByName("NUMERO_NF").value()}};
    };
    bool primeira = true;
    return base.copia(
        {.query = &entradas,
         .prepara =
             [&] {
                 ctx.probe(false);
                 return true;
             },
         .linhas = [&](db::Query& q) { selecao(q, pEmpresa, a); },
         .contaLinhas = true},
        [&] {
            if (primeira) ctx.probe(true);
            primeira = false;
            const bool presente = base.existe("TBESTENTRADA", chave());
            Lote l = base.lote();
            l << kRemove;
            l.preenche([&](db::SqlText& t) {
                t.ParamByName("EMPRESA").setAsString(a.SisCodEmpresaDestino);
                for (const char* c : {"FORNECEDOR", "NUMERO_NF", "SERIE"})
                    t.ParamByName(c).setValue(entradas.FieldByName(c).value());
            });
            base.grava(l, "");
            return presente ? Desfecho::Copiado : Desfecho::Ignorado;
        },
        [&] { return NomeRegistro("TBESTENTRADA", chave()); });
}

}  // namespace talvex::transfer
