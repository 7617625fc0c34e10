/*
 * Copies the settlements of pre-dated sale cheques from the official database to the contingency
 * one through CopiaDoPeriodo, writing one batch per cheque. On the first row, the period's sales
 * and the destination's settled cheques are read once into two sets, so a cheque already settled
 * the same way is skipped without a query of its own. Any other cheque first has its sale made
 * present in the destination and is then probed by its key. An existing cheque is updated as
 * settled and a missing one is inserted, both only if the destination holds the sale.
 */
#include <algorithm>
#include <vector>

#include "forms/copiador/ChavesDoDestino.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/financeiro/BaixasTextos.h"
#include "forms/financeiro/ChequesReceber.h"
#include "forms/vendas/RegistroDaCopia.h"
#include "forms/vendas/VendaIdentidade.h"
#include "forms/vendas/VendaPassos.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// The destination cheque's key, bound from chave() for the probe and under the destination company
// for the UPDATE.
const char* const kChaveCheque =
    "WHERE EMPRESA = :EMPRESA AND BANCO = :BANCO AND AGENCIA = :AGENCIA AND CONTA = :CONTA AND NR_CHEQUE = :NR_CHEQUE ";
// Guards each write on the destination's sale; :PEDIDO_VENDA gets the destination's sale number
// after the rest is filled.
const char* const kSeHaVenda =
    "IF EXISTS (SELECT NULL FROM DBA.TBVENPEDIDO WHERE EMPRESA = :EMPRESA AND PEDIDO = :PEDIDO_VENDA) BEGIN ";

// The cheques with their sale's series, for the lines that name a failing settlement: the cheque's
// columns are read from its own table.
void selecao(db::Query& q, const std::string& empresa, const Periodo& p, bool contagem) {
    // The count and the rows share the join and the period lines, so the total shown matches the
    // rows walked; only the rows are ordered.
    std::vector<std::string> l;
    if (contagem)
        l = {"SELECT COUNT(*) ", "FROM DBA.TBRECPREDATADO  "};
    else
        l = {"SELECT ", "TBRECPREDATADO.*,COALESCE(TBVENPEDIDO.SERIE_NF,TBVENPEDIDO.SERIE_ECF) AS SERIE_VENDA "
                        "FROM DBA.TBRECPREDATADO  "};
    // Takes only cheques whose sale has an invoice number other than '0000000' or a fiscal-printer
    // number.
    l.push_back("JOIN DBA.TBVENPEDIDO ON TBVENPEDIDO.EMPRESA = TBRECPREDATADO.EMPRESA AND TBVENPEDIDO.PEDIDO = "
                "TBRECPREDATADO.PEDIDO_VENDA AND (TBVENPEDIDO.NOTA_FISCAL <> '0000000' OR TBVENPEDIDO.NUMERO_ECF IS NOT "
                "NULL)");
    l.push_back("WHERE TBRECPREDATADO.EMPRESA = :EMPRESA");
    // With an end date, whole days of DATA_BAIXA are compared; without one, DATAI is a moment and
    // every later settlement is taken.
    l.push_back(p.comFim ? "AND (DATE(TBRECPREDATADO.DATA_BAIXA) >= :DATAI AND DATE(TBRECPREDATADO.DATA_BAIXA) <= "
                           ":DATAF)"
                         : "AND TBRECPREDATADO.DATA_BAIXA >= :DATAI");
    if (!contagem) l.push_back("ORDER BY TBRECPREDATADO.EMPRESA,TBRECPREDATADO.DATA_BAIXA ");
    PoeSelecaoDoPeriodo(q, std::move(l), empresa, p);
}

// The condition of the period on the settlement day of the cheques X.
std::string doPeriodo(const Periodo& p) {
    // The same condition as selecao's, written as literals for the destination's cheques read in
    // one go by carrega.
    return p.comFim ? "(DATE(X.DATA_BAIXA) >= " + Literal(p.inicio) + " AND DATE(X.DATA_BAIXA) <= " + Literal(p.fim) + ")"
                    : "X.DATA_BAIXA >= " + Literal(p.inicio);
}

// What the destination holds of the cheque.
struct Destino {
    std::string venda;  // the number the contingency database holds its sale under; empty: none
    bool cheque = false, baixado = false;  // baixado: the same settlement, nothing available
};

}  // namespace

ResultadoCopia VerificaCheques(ContextoCopia& ctx, const std::string& DtI, const std::string& DtF, vcl::ProgressBar* Pg) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    Copiador base(ctx, {.passo = "Baixa Cheque",
                        .registro = "TBRECPREDATADO",
                        .paraNaFalha = true,
                        .progresso = {.rotulo = Pg ? &ctx.LabelInfo : nullptr,
                                      .barra = Pg,
                                      .legendaDoTotal =
                                          [](long long n) { return "Baixa Cheque (" + std::to_string(n) + ") ->"; },
                                      .legendaDaLinha =
                                          [](long long n, long long total) {
                                              return "Baixa Cheque (" + std::to_string(total) + "-" +
                                                     std::to_string(n) + ") ->";
                                          },
                                      .mostraBarra = true,
                                      .depoisDaLinha = true}});
    // cheques and pedido read the official database, sonda and lote the contingency one.
    db::Query cheques("QueryCheques"), pedido("QueryChequesPedido"), sonda("QueryChequesSonda"), lote("QueryChequesLote");
    cheques.DatabaseName = pedido.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    sonda.DatabaseName = lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    const auto campo = [&](const char* nome) { return cheques.FieldByName(nome).AsString(); };
    // The source row's bank, agency, account and number under the destination company; it also
    // names the cheque in the run log.
    auto chave = [&] {
        Chave k{{"EMPRESA", db::Value(destino)}};
        for (const char* c : {"BANCO", "AGENCIA", "CONTA", "NR_CHEQUE"}) k.emplace_back(c, cheques.FieldByName(c).value());
        return k;
    };
    // The sale is made present in the destination first; with no sale number back, the cheque is
    // not probed. baixado needs the same DATA_BAIXA text as the source and VALOR_DISPONIVEL
    // exactly 0.
    auto destinoDe = [&] {
        Destino d;
        venda::GaranteRegistro(ctx);
        d.venda = venda::CopiaNoDestino(base, pedido, sonda, a.EmpresaOrigem, campo("PEDIDO_VENDA"), destino);
        if (d.venda.empty()) return d;
        sonda.Reset();
        sonda.SQL().Add("SELECT DATA_BAIXA, VALOR_DISPONIVEL from DBA.TBRECPREDATADO  ");
        sonda.SQL().Add(kChaveCheque);
        for (const auto& [coluna, valor] : chave()) sonda.ParamByName(coluna).setValue(valor);
        Parametros(sonda.SQL());
        sonda.Open();
        d.cheque = !sonda.Eof();
        d.baixado = d.cheque && !sonda.Fields(0).IsNull() &&
                    sonda.Fields(0).AsString() == cheques.FieldByName("DATA_BAIXA").AsString() &&
                    !sonda.Fields(1).IsNull() && sonda.Fields(1).AsFloat() == 0;
        sonda.Close();
        return d;
    };

    // CopiaDoPeriodo fills it before any selection; selecao and carrega read it through the
    // lambdas' references.
    Periodo p;
    // What the period's rows hold, read before the first row: the copies the record names for the
    // cheques' sales, and the destination's cheques settled in the period. A cheque found settled
    // there the same day, its sale's copy named by the record, is left as it is without a probe of
    // its own; anything else asks the databases.
    bool carregado = false;
    ConjuntoDoDestino registro, liquidados;
    // Runs once, on the first row. The period's rows are read again on pedido for their distinct
    // sale numbers. Then the contingency database gives the recorded copies of those sales and its
    // cheques settled in the period, keyed by their four leading columns, so DATA_BAIXA and
    // VALOR_DISPONIVEL are fields 0 and 1.
    const auto carrega = [&] {
        carregado = true;
        ctx.probe(false);
        std::vector<std::string> vendas;
        selecao(pedido, a.EmpresaOrigem, p, false);
        for (pedido.Open(); !pedido.Eof(); pedido.Next())
            if (const std::string v = pedido.FieldByName("PEDIDO_VENDA").AsString(); !v.empty()) vendas.push_back(v);
        pedido.Close();
        // Sorted and deduplicated, so each sale is asked for once however many cheques it has.
        std::sort(vendas.begin(), vendas.end());
        vendas.erase(std::unique(vendas.begin(), vendas.end()), vendas.end());
        ctx.probe(true);
        venda::GaranteRegistro(ctx);
        venda::CopiasRegistradas(registro, sonda, pedido, a.EmpresaOrigem, destino, vendas);
        liquidados.carrega(sonda,
                           {"SELECT X.BANCO, X.AGENCIA, X.CONTA, X.NR_CHEQUE, X.DATA_BAIXA, X.VALOR_DISPONIVEL "
                            "FROM DBA.TBRECPREDATADO X",
                            "WHERE X.EMPRESA = " + LiteralTexto(destino) + " AND " + doPeriodo(p)},
                           4);
    };
    // The set-based twin of destinoDe's baixado test. It is true only when the record names a
    // non-empty copy of the sale and the destination's cheque has the same DATA_BAIXA text and
    // nothing available; a cheque missing from either set goes on to the probes.
    const auto liquidado = [&] {
        const ConjuntoDoDestino::Linha* r = registro.procura({db::Value(campo("PEDIDO_VENDA"))});
        ConjuntoDoDestino::Linha k;
        for (const char* c : {"BANCO", "AGENCIA", "CONTA", "NR_CHEQUE"}) k.push_back(cheques.FieldByName(c).value());
        const ConjuntoDoDestino::Linha* c = liquidados.procura(k);
        if (!r || !c || registro.campo(*r, 0).IsNull() || registro.campo(*r, 0).AsString().empty()) return false;
        const db::Field dia = liquidados.campo(*c, 0), disponivel = liquidados.campo(*c, 1);
        return !dia.IsNull() && dia.AsString() == cheques.FieldByName("DATA_BAIXA").AsString() && !disponivel.IsNull() &&
               disponivel.AsFloat() == 0;
    };
    // Cleared at each row and set just before the batch is written, so the failure lines know
    // whether the database's text came from the batch or from the probes before it.
    bool noLote = false;
    return CopiaDoPeriodo(
        base, cheques, p, DtI, DtF, a.DtHoraUltimaBaixaCheque,
        [&](db::Query& q, bool contagem) { selecao(q, a.EmpresaOrigem, p, contagem); },
        [&] {
            noLote = false;
            if (!carregado) carrega();
            // A cheque settled there as here has nothing to write, unless its update would fire triggers.
            const bool igual = base.igualDispensa("TBRECPREDATADO");
            if (igual && liquidado()) return Desfecho::Ignorado;
            const Destino d = destinoDe();
            // The sale is not there: nothing to settle or write.
            if (d.venda.empty() || (igual && d.baixado)) return Desfecho::Ignorado;
            db::SqlText t;
            // An existing cheque gets only the settlement moment and a zero balance; a missing one
            // is inserted whole.
            if (d.cheque) {
                t.setLines({kSeHaVenda, "UPDATE DBA.TBRECPREDATADO SET DATA_BAIXA = :DATA_BAIXA,VALOR_DISPONIVEL = 0 ",
                            kChaveCheque, "END"});
            } else {
                std::vector<std::string> linhas = venda::InsercaoPreDatado().Lines();
                linhas.insert(linhas.begin(), kSeHaVenda);
                linhas.push_back("END ");
                t.setLines(std::move(linhas));
            }
            // Fills the parameters from the source row's same-named columns under the destination
            // company. The sale number is overwritten afterwards, since the destination may hold
            // the sale under another number.
            PreenchePorNome(t, cheques, {&destino, RegraObservacao::NaoSeAplica});
            for (std::size_t k = 0; k < t.ParamCount(); ++k)
                if (db::SameName(t.Params(k).Name(), "PEDIDO_VENDA")) t.Params(k).setAsString(d.venda);
            Parametros(t);
            // The trigger switch goes in as blocks of their own around the text, off before it and
            // on after it.
            Lote l = base.lote();
            l.desliga("BEGIN \t ", "END");
            l << t;
            l.liga("BEGIN \t ", "END");
            noLote = true;
            base.grava(l, "", &lote);
            return Desfecho::Copiado;
        },
        [&](const std::string& erro) {
            // After the batch, the settlement is named by customer, the sale's series (SERIE_VENDA
            // from selecao), sale and settlement moment; before it, by the cheque's bank details.
            if (noLote)
                return LinhasDaFalha("Erro na baixa : ",
                                     RegistroDaBaixa(campo("CLIENTE"), campo("SERIE_VENDA"), campo("PEDIDO_VENDA"),
                                                     campo("DATA_BAIXA")),
                                     erro);
            return LinhasDaFalha("Erro na baixa Cheque : ",
                                 "Banco : " + campo("BANCO") + " " + "Agencia : " + campo("AGENCIA") + " " +
                                     "Conta : " + campo("CONTA") + " " + "Cheque: " + campo("NR_CHEQUE"),
                                 erro);
        },
        [&] { return NomeRegistro("TBRECPREDATADO", chave()); });
}

}  // namespace talvex::transfer
