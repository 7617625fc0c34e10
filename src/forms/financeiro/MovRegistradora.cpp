#include <map>
#include <optional>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/PeriodoMovimento.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/financeiro/MovimentoCaixa.h"
#include "forms/vendas/Venda.h"
#include "forms/vendas/VendasPeriodoPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

const char* const kFechamento = "EMPRESA,REGISTRADORA,FECHAMENTO,DATA_PRI_REGISTRO,DATA_ULT_REGISTRO,OPERADOR,"
                                "USUARIO_FECHOU,DATA_FECHAMENTO,SALDO_TROCO,SALDO_INFORMADO";
// With the debit-card amount, which the movement holds as the other amounts.
const char* const kMovimento = "EMPRESA,REGISTRADORA,OPERACAO,PEDIDO,DATA_REGISTRO,CHEQUE,DINHEIRO,PRODUTO,TROCO,"
                               "HISTORICO_CXA,COMPLEMENTO,FECHAMENTO,CARTAO_CREDITO,CARTAO_DEBITO,TIPO,USUARIO";
// The closing's columns come with the movement under names of their own: a name both tables have is
// never taken from the other table.
const char* const kDoFechamento = "FEC_";

std::vector<std::string> colunas(const std::string& lista) {
    std::vector<std::string> c;
    std::size_t b = 0;
    for (std::size_t e; (e = lista.find(',', b)) != std::string::npos; b = e + 1) c.push_back(lista.substr(b, e - b));
    c.push_back(lista.substr(b));
    return c;
}

// The closing joined on the movement's own register.
std::vector<std::string> selecao() {
    std::string fechamento;
    for (const std::string& c : colunas(kFechamento))
        fechamento += ",TBVENFECHAMENTO." + c + " AS " + kDoFechamento + c;
    return {"SELECT  TBVENMOVIMENTO.*" + fechamento + " FROM dba.TBVENMOVIMENTO ",
            "LEFT OUTER JOIN dba.TBVENPEDIDO ON TBVENPEDIDO.EMPRESA = TBVENMOVIMENTO.EMPRESA AND "
            "TBVENPEDIDO.PEDIDO = TBVENMOVIMENTO.PEDIDO ",
            "LEFT OUTER JOIN dba.TBVENFECHAMENTO ON TBVENFECHAMENTO.EMPRESA = TBVENMOVIMENTO.EMPRESA AND "
            "TBVENFECHAMENTO.REGISTRADORA = TBVENMOVIMENTO.REGISTRADORA AND "
            "TBVENFECHAMENTO.FECHAMENTO = TBVENMOVIMENTO.FECHAMENTO ",
            "WHERE TBVENMOVIMENTO.EMPRESA = :EMPRESA AND ",
            "(TBVENMOVIMENTO.PEDIDO IS NULL OR TBVENMOVIMENTO.PEDIDO = '' OR "
            "TBVENPEDIDO.NUMERO_ECF IS NOT NULL OR TBVENPEDIDO.NOTA_FISCAL <> '0000000') ",
            "AND DATE(TBVENMOVIMENTO.DATA_REGISTRO) >= :DATAI AND DATE(TBVENMOVIMENTO.DATA_REGISTRO) <= :DATAF ",
            "AND TBVENMOVIMENTO.TIPO <> '6' ",
            "ORDER BY TBVENMOVIMENTO.REGISTRADORA,TBVENMOVIMENTO.OPERACAO "};
}

db::SqlText texto(std::vector<std::string> linhas) {
    db::SqlText t;
    t.setLines(std::move(linhas));
    return t;
}

bool vazio(const db::Field& f) { return f.IsNull() || f.AsString().empty(); }

}  // namespace

ResultadoCopia VerificaMovRegistradora(ContextoCopia& ctx, const std::string& pEmpresa) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    Copiador base(ctx, {.passo = "Mov. Registradora",
                        .registro = "TBVENMOVIMENTO",
                        .canal = {.memo = true, .prefixoMemo = kPrefixoMovRegistradora},
                        .paraNaFalha = true,
                        .progresso = {.barra = &ctx.ProgressBarUni, .zeraBarra = false},
                        .traco = kTracoMovRegistradora});
    // Its own queries: the sale's copy uses the window's.
    db::Query m("QueryMovRegistradora"), sonda("QueryMovRegistradoraSonda");
    std::map<std::string, std::string> vendas;  // official sale -> its number in the destination
    std::map<std::string, std::string> falhas;  // official sale -> why it could not be copied
    m.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    sonda.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    const Preenchimento doMovimento{&destino, RegraObservacao::NaoSeAplica};
    auto chave = [&] {
        return Chave{{"EMPRESA", db::Value(destino)},
                     {"REGISTRADORA", m.FieldByName("REGISTRADORA").value()},
                     {"OPERACAO", m.FieldByName("OPERACAO").value()}};
    };
    // The closing of the movement's register and number that the row brings.
    auto fechamento = [&] {
        db::SqlText t = texto({"INSERT INTO dba.TBVENFECHAMENTO", std::string("(") + kFechamento + ")", "VALUES",
                               "(" + ValoresDasColunas(kFechamento) + ")"});
        for (const std::string& c : colunas(kFechamento))
            t.ParamByName(c).setValue(m.FieldByName(kDoFechamento + c).value());
        t.ParamByName("EMPRESA").setAsString(destino);
        Parametros(t);
        return t;
    };
    // The write-off's movement goes to the register's next number, its write-off rows with it.
    auto abreCaminho = [&](Lote& l, const db::Value& registradora, const db::Value& operacao) {
        const std::string reg = Literal(registradora), op = Literal(operacao), empresa = LiteralTexto(destino);
        l << "BEGIN";
        l << "DECLARE @OPERACAO INTEGER";
        l << ("SELECT @OPERACAO = coalesce(max(OPERACAO), 0) + 1 FROM dba.TBVENMOVIMENTO WHERE EMPRESA = " + empresa +
              " AND REGISTRADORA = " + reg);
        l << ("UPDATE dba.TBRECBAIXA SET OPERACAO = @OPERACAO WHERE EMPRESA_BAIXA = " + empresa +
              " AND REGISTRADORA = " + reg + " AND OPERACAO = " + op);
        l << ("UPDATE dba.TBVENMOVIMENTO SET OPERACAO = @OPERACAO WHERE EMPRESA = " + empresa + " AND REGISTRADORA = " +
              reg + " AND OPERACAO = " + op);
        l << "END";
    };
    // The destination's movements of the period and the closings they name, read before the first row:
    // a key found there answers the row's probe; one not found is probed as before.
    ConjuntoDoDestino movimentos, fechamentos;
    Selecao selecaoDoPeriodo = SelecaoDoPeriodo(ctx, m, selecao(), pEmpresa);
    selecaoDoPeriodo.prepara = [&] {
        const auto [inicio, fim] = vendas::Periodo(a);
        const std::string doPeriodo = " >= " + Literal(inicio) + " AND DATE(M.DATA_REGISTRO) <= " + Literal(fim);
        ctx.probe(true);
        movimentos.carrega(sonda,
                           {"SELECT M.REGISTRADORA, M.OPERACAO, M.FECHAMENTO, M.TIPO FROM dba.TBVENMOVIMENTO M",
                            "WHERE M.EMPRESA = " + LiteralTexto(destino) + " AND DATE(M.DATA_REGISTRO)" + doPeriodo},
                           2);
        fechamentos.carrega(sonda,
                            {"SELECT DISTINCT F.FECHAMENTO, F.REGISTRADORA FROM dba.TBVENMOVIMENTO M",
                             "JOIN dba.TBVENFECHAMENTO F ON F.EMPRESA = M.EMPRESA AND F.REGISTRADORA = M.REGISTRADORA "
                             "AND F.FECHAMENTO = M.FECHAMENTO",
                             "WHERE M.EMPRESA = " + LiteralTexto(destino) + " AND DATE(M.DATA_REGISTRO)" + doPeriodo},
                            2);
        ctx.probe(false);
        return true;
    };
    return base.copia(
        selecaoDoPeriodo,
        [&] {
            ctx.probe(true);
            bool daBaixa = false, existeMov = false, existeFechamento = false;
            if (const ConjuntoDoDestino::Linha* tem =
                    movimentos.procura({m.FieldByName("REGISTRADORA").value(), m.FieldByName("OPERACAO").value()})) {
                daBaixa = (*tem)[1].toText() == "6";
                existeMov = !daBaixa;
                existeFechamento = existeMov && !(*tem)[0].isNull();
            } else {
                sonda.Reset();
                sonda.SQL().Add("SELECT FECHAMENTO, TIPO FROM dba.TBVENMOVIMENTO WHERE EMPRESA = :EMPRESA AND REGISTRADORA = "
                                ":REGISTRADORA AND OPERACAO = :OPERACAO ");
                sonda.ParamByName("EMPRESA").setAsString(destino);
                sonda.ParamByName("REGISTRADORA").setValue(m.FieldByName("REGISTRADORA").value());
                sonda.ParamByName("OPERACAO").setValue(m.FieldByName("OPERACAO").value());
                Parametros(sonda.SQL());
                sonda.Open();
                // The selection takes no write-off receipt ('6'): one found under this number is a write-off's
                // that the contingency database numbered itself, and it makes way for the official movement.
                daBaixa = !sonda.Eof() && sonda.Fields(1).AsString() == "6";
                existeMov = !sonda.Eof() && !daBaixa;
                existeFechamento = existeMov && !sonda.Fields(0).IsNull();
                sonda.Close();
            }

            // The movement names the sale under the number the contingency database holds it.
            std::optional<std::string> venda;
            if (const db::Field& pedido = m.FieldByName("PEDIDO"); !vazio(pedido)) {
                // A sale of several movements is made present (or given what it lacks) once.
                auto vista = vendas.find(pedido.AsString());
                if (vista == vendas.end()) {
                    // A sale that could not be copied leaves its movements out (its copy said why,
                    // once); the step goes on.
                    if (const auto f = falhas.find(pedido.AsString()); f != falhas.end())
                        throw FalhaRegistrada(f->second, true);
                    const ResultadoVenda v = VerificaVendaEspecifica(ctx, pEmpresa, pedido.AsString(), false);
                    if (!v.copia.ok())
                        throw FalhaRegistrada(falhas.emplace(pedido.AsString(), v.copia.primeiroErro).first->second, true);
                    vista = vendas.emplace(pedido.AsString(), v.pedido).first;
                    ctx.probe(true);
                }
                if (!vista->second.empty()) venda = vista->second;
            }

            Lote l = base.lote();
            if (daBaixa) abreCaminho(l, m.FieldByName("REGISTRADORA").value(), m.FieldByName("OPERACAO").value());
            const db::Field& numero = m.FieldByName("FECHAMENTO");
            // A closing the official database lacks as well has nothing to copy.
            if (!numero.IsNull() && !m.FieldByName(std::string(kDoFechamento) + "FECHAMENTO").IsNull() &&
                !fechamentos.procura({numero.value(), m.FieldByName("REGISTRADORA").value()}) &&
                !base.existe(sonda, "TBVENFECHAMENTO",
                             {{"EMPRESA", db::Value(destino)},
                              {"FECHAMENTO", numero.value()},
                              {"REGISTRADORA", m.FieldByName("REGISTRADORA").value()}}))
                l << fechamento();
            if (!existeMov) {
                db::SqlText t = texto({"INSERT INTO dba.TBVENMOVIMENTO", std::string("(") + kMovimento + ")", "VALUES",
                                       "(" + ValoresDasColunas(kMovimento) + ")"});
                PreenchePorNome(t, m, doMovimento);
                if (venda) t.ParamByName("PEDIDO").setAsString(*venda);
                Parametros(t);
                l << t;
            } else if (!existeFechamento && !numero.IsNull()) {
                db::SqlText t = texto({"UPDATE dba.TBVENMOVIMENTO SET FECHAMENTO = :FECHAMENTO ",
                                       "WHERE EMPRESA = :EMPRESA AND REGISTRADORA = :REGISTRADORA AND OPERACAO = :OPERACAO "});
                PreenchePorNome(t, m, doMovimento);
                Parametros(t);
                l << t;
            }
            if (l.vazio()) return Desfecho::Ignorado;
            base.grava(l);
            return Desfecho::Copiado;
        },
        [&] { return NomeRegistro("TBVENMOVIMENTO", chave()); });
}

}  // namespace talvex::transfer
