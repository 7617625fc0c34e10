#include "forms/transfer/Venda.h"

#include <stdexcept>

#include "forms/copiador/Copiador.h"
#include "forms/replication/Precos.h"
#include "forms/transfer/Cliente.h"
#include "forms/transfer/Comissionado.h"
#include "forms/transfer/DocFiscal.h"
#include "forms/transfer/Produto.h"
#include "forms/transfer/VendaPassos.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"

namespace talvex::transfer {

using namespace copiador;

namespace venda {

std::vector<std::string> SelecaoDoPedido() {
    return {
        "SELECT TBVENPEDIDO.*,",
        "TBESTNATUREZA.GERA_ICMS,",
        "TBESTCONDICAOPAGTO.CREDIARIO,",
        "TBESTCONDICAOPAGTO.CLIENTE_FAT",
        "FROM DBA.TBVENPEDIDO ",
        "JOIN DBA.TBESTNATUREZA ON TBESTNATUREZA.EMPRESA = TBVENPEDIDO.EMPRESA AND TBESTNATUREZA.CODIGO = "
        "TBVENPEDIDO.NATUREZA_OPERACAO",
        "LEFT OUTER JOIN DBA.TBESTCONDICAOPAGTO ON TBVENPEDIDO.EMPRESA = TBESTCONDICAOPAGTO.EMPRESA AND "
        "TBVENPEDIDO.CONDICAO_PAGAMENTO  = TBESTCONDICAOPAGTO.CODIGO ",
    };
}

void AbrePedido(db::Query& q, const std::string& empresa, const std::string& pedido) {
    q.Reset();
    q.SQL().setLines(SelecaoDoPedido());
    q.SQL().Add("WHERE TBVENPEDIDO.EMPRESA = :EMPRESA AND TBVENPEDIDO.PEDIDO = :PEDIDO ");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("PEDIDO").setAsString(pedido);
    Parametros(q.SQL());
    q.Open();
}

namespace {

bool preenchido(const db::Field& f) {
    return !f.IsNull() && f.AsString().find_first_not_of(' ') != std::string::npos;
}

// The first order a lookup of the destination finds, or empty.
std::string primeiro(db::Query& sonda) {
    Parametros(sonda.SQL());
    sonda.Open();
    std::string pedido = sonda.Eof() ? std::string() : sonda.Fields(0).AsString();
    sonda.Close();
    return pedido;
}

// A copy found through a key of the order's receivables or cheques, which the destination ties to
// the order it holds.
std::string pelaChave(db::Query& filhas, db::Query& sonda, const std::string& tabela,
                      const std::vector<std::string>& chave, const std::string& empresa, const std::string& pedido,
                      const std::string& destino) {
    filhas.Reset();
    filhas.SQL().Add("SELECT * FROM DBA." + tabela + " WHERE EMPRESA = :EMPRESA AND PEDIDO_VENDA = :PEDIDO ");
    filhas.ParamByName("EMPRESA").setAsString(empresa);
    filhas.ParamByName("PEDIDO").setAsString(pedido);
    Parametros(filhas.SQL());
    filhas.Open();
    std::string achado;
    for (; achado.empty() && !filhas.Eof(); filhas.Next()) {
        sonda.Reset();
        sonda.SQL().Add("SELECT P.PEDIDO FROM DBA." + tabela + " X JOIN DBA.TBVENPEDIDO P ON P.EMPRESA = X.EMPRESA AND "
                        "P.PEDIDO = X.PEDIDO_VENDA");
        sonda.SQL().Add("WHERE X.EMPRESA = :EMPRESA");
        for (const std::string& c : chave) sonda.SQL().Add("AND X." + c + " = :" + c);
        sonda.ParamByName("EMPRESA").setAsString(destino);
        for (const std::string& c : chave) sonda.ParamByName(c).setValue(filhas.FieldByName(c).value());
        achado = primeiro(sonda);
    }
    filhas.Close();
    return achado;
}

}  // namespace

std::string CopiaExistente(db::Query& p, db::Query& filhas, db::Query& sonda, const std::string& empresa,
                           const std::string& destino) {
    std::vector<std::string> ou;
    sonda.Reset();
    auto campo = [&](const char* nome) -> const db::Field& { return p.FieldByName(nome); };
    if (preenchido(campo("CHAVE_ACESSO_DANFE"))) ou.push_back("CHAVE_ACESSO_DANFE = :NFE");
    if (preenchido(campo("CHAVEACESSO_NFCE"))) ou.push_back("CHAVEACESSO_NFCE = :NFCE");
    // A printer's coupon numbers turn over: the day tells them apart.
    if (preenchido(campo("SERIE_ECF")) && preenchido(campo("NUMERO_COO")) && !campo("DATA_VENDA").IsNull())
        ou.push_back("(SERIE_ECF = :ECF AND NUMERO_COO = :COO AND DATA_VENDA = :DIA)");
    if (preenchido(campo("NOTA_FISCAL")) && campo("NOTA_FISCAL").AsString() != "0000000" &&
        preenchido(campo("SERIE_NF")))
        ou.push_back("(NOTA_FISCAL = :NF AND SERIE_NF = :SERIENF)");
    if (!ou.empty()) {
        sonda.SQL().Add("SELECT PEDIDO FROM DBA.TBVENPEDIDO WHERE EMPRESA = :EMPRESA AND (");
        for (std::size_t i = 0; i < ou.size(); ++i) sonda.SQL().Add((i ? "OR " : "") + ou[i]);
        sonda.SQL().Add(")");
        sonda.ParamByName("EMPRESA").setAsString(destino);
        const std::pair<const char*, const char*> valores[] = {
            {"NFE", "CHAVE_ACESSO_DANFE"}, {"NFCE", "CHAVEACESSO_NFCE"}, {"ECF", "SERIE_ECF"}, {"COO", "NUMERO_COO"},
            {"DIA", "DATA_VENDA"},         {"NF", "NOTA_FISCAL"},        {"SERIENF", "SERIE_NF"}};
        for (const auto& [param, coluna] : valores)
            for (std::size_t k = 0; k < sonda.SQL().ParamCount(); ++k)
                if (sonda.SQL().Params(k).Name() == param) sonda.SQL().Params(k).setValue(campo(coluna).value());
        if (std::string achado = primeiro(sonda); !achado.empty()) return achado;
    }
    const std::string pedido = campo("PEDIDO").AsString();
    if (std::string achado = pelaChave(filhas, sonda, "TBRECORIGEM", {"CLIENTE", "SERIE", "NR_DOCUMENTO"}, empresa,
                                       pedido, destino);
        !achado.empty())
        return achado;
    return pelaChave(filhas, sonda, "TBRECPREDATADO", {"BANCO", "AGENCIA", "CONTA", "NR_CHEQUE"}, empresa, pedido,
                     destino);
}

std::string NovoNumero(db::Query& q, const std::string& destino, int impresso) {
    q.Reset();
    q.SQL().setLines({"BEGIN", "   DECLARE @EMPRESA CHAR(03) ", "   DECLARE @PEDIDO  CHAR(08) ",
                      "   SELECT @EMPRESA = :EMPRESA ",
                      "   Select @PEDIDO = DBA.RetornaUltimoCodigo('P',@EMPRESA,:IMPRESSOPEDIDO) ",
                      "   SELECT @PEDIDO AS PEDIDO ", "END"});
    q.ParamByName("EMPRESA").setAsString(destino);
    q.ParamByName("IMPRESSOPEDIDO").setAsInteger(impresso);
    Parametros(q.SQL());
    q.Open();
    if (q.Eof() || q.Fields(0).IsNull()) throw std::runtime_error("DBA.RetornaUltimoCodigo não retornou um número de pedido");
    const long long n = q.Fields(0).AsInteger();
    q.Close();
    return StrZero(static_cast<double>(n), 7, 0);
}

void CopiaPessoas(ContextoCopia& ctx, db::Query& pedido, const std::string& empresa, const Chama& chama) {
    chama(VerificaComissionado(ctx, empresa, pedido.FieldByName("COMISSIONADO").AsString(), false));
    const db::Field& cliente = pedido.FieldByName("CLIENTE");
    if (!cliente.IsNull() && !cliente.AsString().empty())
        chama(VerificaCliente(ctx, empresa, cliente.AsString(), false, false, false));
}

Antes Chamadas(ContextoCopia& ctx, const std::string& empresa, const Chama& chama, bool reducao) {
    Antes antes;
    if (reducao) antes.reducao = [&ctx, empresa, chama](long long id) { chama(CopiaReducaoZ(ctx, empresa, id)); };
    antes.item = [&ctx, empresa, chama](db::Query& item) {
        const std::string produto = item.FieldByName("PRODUTO").AsString();
        chama(VerificaProduto(ctx, empresa, produto, false, false));
        const db::Field& tabela = item.FieldByName("TABELA");
        chama(replication::ReplicaPrecoEspecifico(ctx, produto, item.FieldByName("COR").AsString(),
                                                  item.FieldByName("TAMANHO").AsString(),
                                                  tabela.IsNull() ? std::string() : tabela.AsString()));
    };
    return antes;
}

}  // namespace venda

ResultadoVenda VerificaVendaEspecifica(ContextoCopia& ctx, const std::string& pEmpresa, const std::string& pPedido,
                                       bool GeraNovoNumero) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    Copiador base(ctx, {.passo = "Venda",
                        .canal = a.Automatico ? Falha{} : Falha{CanalFalha::Mensagem, kPrefixoVenda},
                        .traco = kTracoVenda});
    // The order's own reads and batch, apart from the window's queries the called copies use.
    db::Query pedido("QueryVenda"), filhas("QueryVendaFilhas"), detalhe("QueryVendaDetalhe"), lote("QueryVendaLote");
    pedido.DatabaseName = filhas.DatabaseName = detalhe.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    lote.DatabaseName = ctx.DatabaseContingencia.DatabaseName;

    // A copy the order called that failed has said so; by hand the order's own box says why the
    // order was not written, and nothing of it is.
    auto chama = [&](const ResultadoCopia& chamada) {
        if (chamada.ok()) return;
        if (!a.Automatico)
            ctx.Dialogos.messageBox(kPrefixoVenda + chamada.primeiroErro, "Validação", vcl::MsgIcon::Information);
        throw FalhaRegistrada(chamada.primeiroErro);
    };

    ResultadoVenda v;
    v.copia = base.um(NomeRegistro("TBVENPEDIDO", {{"EMPRESA", db::Value(pEmpresa)}, {"PEDIDO", db::Value(pPedido)}}),
                      [&] {
        ctx.probe(false);
        venda::AbrePedido(pedido, pEmpresa, pPedido);
        if (pedido.Eof()) return Desfecho::SemPasso;

        ctx.probe(true);
        std::string numero = pPedido;
        if (GeraNovoNumero) {
            // Drawn only for an order the destination has no copy of.
            if (std::string copia = venda::CopiaExistente(pedido, filhas, lote, pEmpresa, destino); !copia.empty()) {
                v.pedido = copia;
                return Desfecho::Ignorado;
            }
            numero = venda::NovoNumero(lote, destino, a.idImpressoInformado);
        }
        if (base.existe(lote, "TBVENPEDIDO", {{"EMPRESA", db::Value(destino)}, {"PEDIDO", db::Value(numero)}})) {
            // Another order has the number drawn: this one is not copied, and that is no success.
            if (GeraNovoNumero)
                throw std::runtime_error("O número " + numero + " retornado por DBA.RetornaUltimoCodigo já é de outro "
                                         "pedido da empresa " + destino + "; o pedido " + pPedido + " não foi copiado");
            v.pedido = numero;
            return Desfecho::Ignorado;
        }

        venda::CopiaPessoas(ctx, pedido, pEmpresa, chama);
        const venda::Fonte fonte{pedido, filhas, detalhe, pEmpresa, numero, GeraNovoNumero, a};
        const db::SqlText texto = venda::Lote(fonte, venda::Chamadas(ctx, pEmpresa, chama, true));
        ctx.probe(true);
        // Saved inlined, run with its values bound: the engine reads one text for every order of the same rows.
        base.gravaComValores(texto, a.DesabilitarTrigger, kTracoVenda, &lote);
        v.pedido = numero;
        return Desfecho::Copiado;
    });
    if (!v.copia.ok()) v.pedido.clear();
    return v;
}

}  // namespace talvex::transfer
