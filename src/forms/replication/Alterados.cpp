// The common frame of the three selection steps: caption, count, the rows handed on one by one
// with their caption and the window's breath, and the end caption; and the three selections.
#include "forms/replication/Alterados.h"

#include <functional>

#include "forms/replication/ReplicaCadastrosGerais.h"
#include "forms/transfer/Cliente.h"
#include "forms/transfer/Falha.h"
#include "forms/transfer/Lote.h"
#include "forms/transfer/Produto.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

using namespace transfer;

namespace {

struct Passo {
    std::string legenda;     // the step's caption
    std::string prefixo;     // of each row's caption
    std::string fim;         // the caption at the end of a run without failures
    std::function<void(db::Query&)> contagem, selecao;
    std::function<ResultadoCopia(db::Query&)> linha;
};

// An error of the count, the selection or a row: one run-log line, and the step goes on as it can.
void registra(ContextoCopia& ctx, ResultadoCopia& r, const std::string& legenda, const std::string& onde) {
    RegistraFalha(ctx, {}, legenda, onde, TextoDoErro(), r);
}

ResultadoCopia percorre(ContextoAlterados& c, const Passo& p) {
    ContextoCopia& ctx = c.cliente.copia;
    ResultadoCopia r;
    vcl::ProgressBar& bar = c.ProgressBarRepCad;
    c.LabelInfoCad.setCaption(p.legenda);
    bar.setPosition(0);
    db::Query& q = ctx.QueryTrabalho;
    try {
        q.Reset();
        p.contagem(q);
        Parametros(q.SQL());
        long long total = 0;
        for (q.Open(); !q.Eof(); q.Next()) total += q.Fields(0).AsInteger();  // one count per part
        bar.setMax(static_cast<int>(total));
    } catch (...) {
        bar.setMax(0);
        registra(ctx, r, p.legenda, "contagem");
    }
    try {
        q.Reset();
        p.selecao(q);
        Parametros(q.SQL());
        for (q.Open(); !q.Eof(); q.Next()) {
            bar.stepBy(1);
            c.LabelInfoCad.setCaption(p.prefixo + std::to_string(bar.position()) + " de " + std::to_string(bar.max()));
            ctx.pump();
            r += p.linha(q);
        }
    } catch (...) {
        registra(ctx, r, p.legenda, "seleção");
    }
    q.Close();
    bar.setMax(0);
    bar.setPosition(0);
    c.LabelInfoCad.setCaption(r.ok() ? p.fim : kLegendaFalhas);
    return r;
}

void adiciona(db::Query& q, std::initializer_list<const char*> linhas) {
    for (const char* l : linhas) q.SQL().Add(l);
}

}  // namespace

ResultadoCopia ReplicaClientes(ContextoAlterados& c) {
    const AjustesCopia& a = c.cliente.copia.ajustes;
    const auto data = c.cxDateEditDataVerCli.date();
    const bool novos = c.cliente.CheckBoxRepCliente.checked(), atualizar = c.cliente.CheckBoxCliAtualizar.checked();
    auto filtro = [&](db::Query& q) {
        q.SQL().Add("WHERE TBUNICLIFOR.EMPRESA = :EMPRESA  ");
        if (data) {
            q.SQL().Add("AND (");
            if (novos) q.SQL().Add(" (TBUNICLIFORDADOS.DATA_CADASTRO >= :DATA) ");
            if (novos && atualizar) q.SQL().Add("or ");
            if (atualizar)
                adiciona(q, {" ( (TBUNICLIFOR.DATA_ALTERACAO >= :DATA) or  ",
                             "  exists (select null from dba.tbunicliforcredito where tbunicliforcredito.codigo = "
                             "tbuniclifor.codigo and tbunicliforcredito.empresa = tbuniclifor.empresa and "
                             "date(DATA_AUTORIZACAO) >= :data) ",
                             " ) "});
            q.SQL().Add(")");
            if (db::Param* p = q.SQL().FindParam("DATA"))
                p->setValue(Dia(*data));
        }
        q.ParamByName("EMPRESA").setAsString(a.SisCodEmpresa);
    };
    const std::string juncao = "FROM dba.TBUNICLIFORDADOS JOIN dba.TBUNICLIFOR ON TBUNICLIFORDADOS.CODIGO = TBUNICLIFOR.CODIGO ";
    return percorre(c, {"Cliente", "Cliente: ", kLegendaSucesso,
                        [&](db::Query& q) {
                            q.SQL().Add("SELECT count(*) " + juncao);
                            filtro(q);
                        },
                        [&](db::Query& q) {
                            q.SQL().Add("SELECT TBUNICLIFORDADOS.CODIGO " + juncao);
                            filtro(q);
                        },
                        [&](db::Query& q) {
                            return VerificaCliente(c.cliente, a.SisCodEmpresa, q.Fields(0).AsString(), false, false, true);
                        }});
}

namespace {

// The link written when missing, the values in the text; registered now by "AUTOR".
void escreveRegra(ContextoCopia& ctx, const std::string& cliente, const std::string& regra) {
    PoeLiteral(ctx.QueryContingencia,
               {"BEGIN ", "    DECLARE @IDREGRA INTEGER", "    DECLARE @CLIENTE VARCHAR(06)", "    SET @IDREGRA = " + regra,
                "    SET @CLIENTE = " + LiteralTexto(cliente),
                "    IF NOT EXISTS (SELECT NULL FROM dba.tbunicliforregracomercial WHERE CLIENTE = @CLIENTE AND  "
                "ID_REGRACOMERCIAL = @IDREGRA) ",
                "    BEGIN", "       INSERT INTO dba.tbunicliforregracomercial",
                "       (CLIENTE,ID_REGRACOMERCIAL,DATA_CADASTRO,USUARIO,STATUS) ", "       VALUES",
                "       (@CLIENTE,@IDREGRA,NOW(*),'AUTOR','A') ", "    END ", "END "});
    ctx.QueryContingencia.ExecSQL();
}

}  // namespace

ResultadoCopia ReplicaRegraClientes(ContextoAlterados& c) {
    ContextoCopia& ctx = c.cliente.copia;
    const std::string& empresa = ctx.ajustes.SisCodEmpresa;
    auto resto = [&](db::Query& q) {
        adiciona(q, {"key join dba.tbuniclifordados ", "key join dba.tbuniclifor ",
                     "where empresa = :EMPRESA AND tbunicliforregracomercial.STATUS = 'A' "});
        q.ParamByName("EMPRESA").setAsString(empresa);
    };
    return percorre(c, {"Regra do Cliente", "RegraCliente: ", kLegendaSucesso,
                        [&](db::Query& q) {
                            q.SQL().Add("select count(*) from dba.tbunicliforregracomercial ");
                            resto(q);
                        },
                        [&](db::Query& q) {
                            q.SQL().Add("select tbunicliforregracomercial.* from dba.tbunicliforregracomercial ");
                            resto(q);
                        },
                        [&](db::Query& q) {
                            const std::string cliente = q.FieldByName("CLIENTE").AsString();
                            const std::string regra = Literal(q.FieldByName("ID_REGRACOMERCIAL").value());
                            ResultadoCopia r;
                            r.lidos = 1;
                            try {
                                escreveRegra(ctx, cliente, regra);
                                r.copiados = 1;
                                return r;
                            } catch (...) {
                            }
                            // Its customer may be missing: copied first, then the link once more.
                            r += VerificaCliente(c.cliente, empresa, cliente, false, false, true);
                            try {
                                escreveRegra(ctx, cliente, regra);
                                r.copiados = 1;
                            } catch (...) {
                                RegistraFalha(ctx, {}, "Regra do Cliente",
                                              "tbunicliforregracomercial (CLIENTE = " + LiteralTexto(cliente) +
                                                  ", ID_REGRACOMERCIAL = " + regra + ")",
                                              TextoDoErro(), r);
                            }
                            return r;
                        }});
}

ResultadoCopia ReplicaProdutos(ContextoAlterados& c) {
    const AjustesCopia& a = c.produto.copia.ajustes;
    const auto data = c.cxDateEditDataVerProd.date();
    const bool novos = c.produto.CheckBoxRepProduto.checked(), atualizar = c.produto.CheckBoxProdAtualizar.checked();
    if (const auto aviso = AvisoSigla(c.sigla)) Loga(c.produto.copia.MemoLogExecucao, *aviso);
    auto monta = [&](db::Query& q, const std::string& select, bool contagem) {
        q.SQL().Add(select);
        q.SQL().Add(c.IgnorarProdutosInativos
                        ? (contagem ? "WHERE EMPRESA = :EMPRESA and status <> 'E' " : "WHERE EMPRESA = :EMPRESA AND STATUS <> 'E' ")
                        : "WHERE EMPRESA = :EMPRESA  ");
        if (novos && data) q.SQL().Add(" AND DATA_CADASTRO >= :DATA ");
        AdicionaSiglaProdutoRep(q, c.sigla);
        if (atualizar && data) {
            q.SQL().Add("UNION ALL ");
            q.SQL().Add(select);
            q.SQL().Add(c.IgnorarProdutosInativos ? "WHERE EMPRESA = :EMPRESA and status <> 'E' AND EXISTS "
                                                  : "WHERE EMPRESA = :EMPRESA and EXISTS ");
            adiciona(q, {"(SELECT NULL FROM dba.TBESTPRODUTOdadosant ",
                         "WHERE TBESTPRODUTOdadosant.EMPRESA = TBESTPRODUTO.EMPRESA AND ",
                         "TBESTPRODUTOdadosant.CODIGO_INT = TBESTPRODUTO.CODIGO_INT AND ",
                         "DATE(TBESTPRODUTOdadosant.DATAHORA) >= :DATA) "});
            AdicionaSiglaProdutoRep(q, c.sigla);
        }
        q.ParamByName("EMPRESA").setAsString(a.SisCodEmpresa);
        if (db::Param* p = q.SQL().FindParam("DATA"))
            p->setValue(Dia(*data));
    };
    return percorre(c, {"Produto", "Produto: ", std::string(kLegendaSucesso) + ".",
                        [&](db::Query& q) { monta(q, "SELECT count(*) FROM dba.TBESTPRODUTO ", true); },
                        [&](db::Query& q) { monta(q, "SELECT CODIGO_INT FROM dba.TBESTPRODUTO ", false); },
                        [&](db::Query& q) {
                            return VerificaProduto(c.produto, a.SisCodEmpresa, q.Fields(0).AsString(), true, false);
                        }});
}

}  // namespace talvex::replication
