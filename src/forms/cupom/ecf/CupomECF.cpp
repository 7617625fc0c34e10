/*
 * Builds the fiscal-printer coupon of one order. leItens reads the order's items, along with the
 * trailer's customer data, through QueryTrabalho. ImprimeECF then works inside one transaction on
 * the local coupon database. It writes the coupon header and each item row, and asks
 * RetornaTotalizador for each item's printer totalizer. For a coupon it fills the trailer with
 * EncerraCupom and turns the sale into text lines, which VisualizarCupom may show for
 * confirmation. Every query here runs on the shared QueryTrabalho, so each function resets it
 * before use and closes it afterwards.
 */
#include "forms/cupom/ecf/CupomECF.h"

#include <stdexcept>

#include "forms/comum/ContextoFerramentas.h"
#include "forms/cupom/arquivo/LeituraCupom.h"
#include "forms/cupom/ecf/AlteracoesPedido.h"
#include "forms/cupom/ecf/TabelasECF.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatFloat.h"

namespace talvex::tools {

namespace {

using Linhas = std::vector<std::string>;

// One row per item of the order, with what the trailer says of the order and its buyer (the
// registered customer first, the order's consumer record second). The cash price of an item is
// the price table's when it has one. Items in the order they were sold.
Linhas itensDoPedido(const ContextoCupomECF& c) {
    // The cash-price subquery is left open. The WHERE clause and the closing parenthesis are added
    // after it in the next SQL line. With TabelaPrecoNova the price comes from the joined
    // price-values row. Otherwise it comes from the table row itself.
    const std::string preco =
        c.TabelaPrecoNova
            ? "(SELECT V.PRECO_VENDA_INFORMADO FROM DBA.TBESTITENSTABELAPRECO T JOIN DBA.TBESTITENSTABELAPRECOVALORES V "
              "ON V.ID_TABPRECOVALORES = T.ID_TABPRECOVALORES"
            : "(SELECT T.PRECO_VENDA_INFORMADO FROM DBA.TBESTITENSTABELAPRECO T";
    // Each element is one SQL line. When AVISTA is 'S', the table price is used if a row matches,
    // and the sold price otherwise. The buyer fields take the registered customer (CD) first and
    // the consumer record (VC) second. The inscription falls back to PF.RG before VC.
    return {
        "SELECT I.PRODUTO, I.COR, I.TAMANHO, I.QUANTIDADE,",
        std::string(c.UsaDescricaoFiscal ? "PR.DESCRICAO_FISCAL" : "PR.DESCRICAO") + " AS DESCRICAO_PRODUTO,",
        "CASE WHEN :AVISTA = 'S' THEN COALESCE(" + preco +
            " WHERE T.EMPRESA = I.EMPRESA AND T.CODIGO_TABELA = :TABELA_PRECO AND T.PRODUTO = I.PRODUTO AND T.COR = "
            "I.COR AND T.TAMANHO = I.TAMANHO), I.VALOR_UNIT_VENDIDO) ELSE I.VALOR_UNIT_VENDIDO END AS VALOR_UNIT_VENDIDO,",
        "P.NATUREZA_OPERACAO, I.ALIQUOTA_ICMS AS PERCENTUAL_ICMS, P.AJUSTE_DESCONTO,",
        "CP.DESCRICAO AS DESCRICAO_CONDICAO, P.CONDICAO_PAGAMENTO,",
        "COALESCE(CD.NOME, VC.NOME_CLIENTE) AS NOME_CLIENTE, COALESCE(CD.CPF_CGC, VC.CPF_CGC) AS CPF_CGC,",
        "COALESCE(CD.ENDERECO, VC.ENDERECO) AS ENDERECO, COALESCE(CD.BAIRRO, VC.BAIRRO) AS BAIRRO,",
        "COALESCE(CD.CODIGO_CIDADE, VC.CODIGO_CIDADE) AS CODIGO_CIDADE_CLI, COALESCE(CID.ESTADO, VC.UF) AS UF,",
        "COALESCE(CD.CEP, VC.CEP) AS CEP, COALESCE(CD.FONE, VC.TELEFONE) AS TELEFONE,",
        "COALESCE(CD.INSC_ESTADUAL, PF.RG, VC.INSC_ESTADUAL) AS INSC_ESTADUAL,",
        "CID.NOME AS NOME_CIDADE, P.COMISSIONADO, P.OBSERVACAO",
        "FROM DBA.TBVENPEDIDO P",
        "JOIN DBA.TBVENITENSPEDIDO I ON I.EMPRESA = P.EMPRESA AND I.PEDIDO = P.PEDIDO",
        "JOIN DBA.TBESTPRODUTO PR ON PR.EMPRESA = I.EMPRESA AND PR.CODIGO_INT = I.PRODUTO",
        "LEFT OUTER JOIN DBA.TBUNICLIFOR CF ON CF.EMPRESA = P.EMPRESA AND CF.CODIGO = P.CLIENTE",
        "LEFT OUTER JOIN DBA.TBUNICLIFORDADOS CD ON CD.CODIGO = CF.CODIGO",
        "LEFT OUTER JOIN DBA.TBUNIPFISICA PF ON PF.CODIGO = CF.CODIGO",
        "LEFT OUTER JOIN DBA.TBVENCONSUMIDOR VC ON VC.EMPRESA = P.EMPRESA AND VC.PEDIDO = P.PEDIDO",
        "LEFT OUTER JOIN DBA.TBESTCONDICAOPAGTO CP ON CP.EMPRESA = P.EMPRESA AND CP.CODIGO = P.CONDICAO_PAGAMENTO",
        "LEFT OUTER JOIN DBA.TBGERCIDADE CID ON CID.CODIGO = COALESCE(CD.CODIGO_CIDADE, VC.CODIGO_CIDADE)",
        "WHERE P.EMPRESA = :EMPRESA AND P.PEDIDO = :PEDIDO",
        "ORDER BY I.AGRUPAMENTO, I.PRODUTO, I.COR, I.TAMANHO",
    };
}

// The totalizer of an item: an ISS product's, none for a nature without ICMS, tax substitution,
// exemption for a rate of zero or a composed product, else the printer's totalizer of the rate.
const Linhas kTotalizador{
    "BEGIN",
    "  DECLARE @TOTALIZADOR VARCHAR(4)",
    "  DECLARE @SUBSTITUICAO CHAR(1)",
    "  DECLARE @COMPOSTO CHAR(1)",
    "  DECLARE @REVENDA CHAR(1)",
    "  DECLARE @GERAICMS CHAR(1)",
    "  SELECT @SUBSTITUICAO = TBESTPRODUTO.SUBSTITUICAO_TRIB, @COMPOSTO = TBESTPRODUTO.PRODUTO_COMPOSTO,",
    "         @REVENDA = TBESTGRUPO.REVENDA",
    "    FROM DBA.TBESTPRODUTO LEFT OUTER JOIN DBA.TBESTGRUPO ON TBESTGRUPO.EMPRESA = TBESTPRODUTO.EMPRESA",
    "         AND TBESTGRUPO.CODIGO = TBESTPRODUTO.GRUPO",
    "   WHERE TBESTPRODUTO.EMPRESA = :EMPRESA AND TBESTPRODUTO.CODIGO_INT = :PRODUTO",
    "  SET @TOTALIZADOR = NULL",
    "  IF @REVENDA = 'P'",
    "    SELECT @TOTALIZADOR = MIN(TOTALIZADOR) FROM DBA.TBVENTOTALIZADOR_ECF",
    "     WHERE EMPRESA = :EMPRESA AND SERIE_ECF = :SERIE_ECF AND VINCULADO_ISS = 'S'",
    "  ELSE BEGIN",
    "    SELECT @GERAICMS = GERA_ICMS FROM DBA.TBESTNATUREZA WHERE EMPRESA = :EMPRESA AND CODIGO = :NATUREZA",
    "    IF @GERAICMS = 'N' SET @TOTALIZADOR = :NAO_INCIDENTE",
    "    ELSE IF @SUBSTITUICAO = 'S' SET @TOTALIZADOR = :SUBST_TRIB",
    "    ELSE IF :PERCENTUAL_ICMS = 0 OR @COMPOSTO = 'S' SET @TOTALIZADOR = :ISENTO",
    "  END",
    "  IF @TOTALIZADOR IS NULL",
    "    SELECT @TOTALIZADOR = MIN(TOTALIZADOR) FROM DBA.TBVENTOTALIZADOR_ECF",
    "     WHERE EMPRESA = :EMPRESA AND SERIE_ECF = :SERIE_ECF AND ALIQUOTA = :PERCENTUAL_ICMS AND VINCULADO_ISS = 'N'",
    "  SELECT @TOTALIZADOR AS TOTALIZADOR",
    "END",
};

// One item of the order as read, and what the trailer takes from it.
struct ItemECF {
    // aliquotaTexto is the rate as the database renders it as text. It is used only in the box
    // about a missing totalizer.
    std::string produto, cor, tamanho, descricao, aliquotaTexto;
    double quantidade = 0, valor = 0, aliquota = 0;
    // The nature is kept as the raw value read, and is bound unchanged through PoeValor in
    // RetornaTotalizador.
    db::Value natureza;
    // Every row carries the same order-level trailer fields. ImprimeECF uses only the last item's
    // copy.
    DadosEncerramento encerramento;
};

// All rows are copied into the vector and the query is closed before returning. This matters
// because ImprimeECF reuses the same QueryTrabalho for each item's totalizer while it walks these
// items.
std::vector<ItemECF> leItens(ContextoCupomECF& c, const std::string& Pedido, const std::string& SerieECF,
                             const std::string& AVista) {
    db::Query& q = c.QueryTrabalho;
    q.Reset();
    q.SQL().setLines(itensDoPedido(c));
    PoeTexto(q, "AVISTA", AVista);
    PoeTexto(q, "TABELA_PRECO", c.TabelaPreco);
    PoeTexto(q, "EMPRESA", c.Empresa);
    PoeTexto(q, "PEDIDO", Pedido);
    PoeTexto(q, "SERIE_ECF", SerieECF);
    Parametros(q.SQL());
    std::vector<ItemECF> itens;
    for (q.Open(); !q.Eof(); q.Next()) {
        auto t = [&](const char* f) { return q.FieldByName(f).AsString(); };
        ItemECF i{t("PRODUTO"), t("COR"), t("TAMANHO"), t("DESCRICAO_PRODUTO"), t("PERCENTUAL_ICMS")};
        i.quantidade = q.FieldByName("QUANTIDADE").AsFloat();
        i.valor = q.FieldByName("VALOR_UNIT_VENDIDO").AsFloat();
        i.aliquota = q.FieldByName("PERCENTUAL_ICMS").AsFloat();
        i.natureza = q.FieldByName("NATUREZA_OPERACAO").value();
        // The fields follow DadosEncerramento's declaration order, from Comissionado to Pedido.
        // ValorVista and both discount amounts stay zero here.
        i.encerramento = {t("COMISSIONADO"), t("CPF_CGC"),       t("NOME_CLIENTE"),       t("ENDERECO"),
                          t("BAIRRO"),       t("NOME_CIDADE"),   t("UF"),                 t("CEP"),
                          t("TELEFONE"),     t("OBSERVACAO"),    t("INSC_ESTADUAL"),      t("DESCRICAO_CONDICAO"),
                          Pedido};
        itens.push_back(std::move(i));
    }
    q.Close();
    return itens;
}

// Each CR and LF becomes a space, so the length is unchanged. For example, "a\r\nb" becomes "a
// b", which keeps a multi-line observation on a single trailer line.
std::string semQuebras(std::string s) {
    for (char& ch : s)
        if (ch == '\r' || ch == '\n') ch = ' ';
    return s;
}

}  // namespace

// The three fixed codes are bound as parameters so the SQL batch can choose among them. A group
// with REVENDA 'P' gets the lowest ISS-linked totalizer of the series. Otherwise, a nature with
// GERA_ICMS 'N' gets "NN", substitution gets "FF", and a zero rate or a composed product gets
// "II". If nothing has been chosen by then, including an ISS product with no ISS totalizer, the
// lowest code whose ALIQUOTA equals the rate is used.
std::string RetornaTotalizador(db::Query& q, const std::string& Empresa, const std::string& SerieECF,
                               const std::string& Produto, const db::Value& Natureza, double PercentualICMS) {
    q.Reset();
    q.SQL().setLines(kTotalizador);
    PoeTexto(q, "EMPRESA", Empresa);
    PoeTexto(q, "SERIE_ECF", SerieECF);
    PoeTexto(q, "PRODUTO", Produto);
    PoeValor(q, "NATUREZA", Natureza);
    PoeValor(q, "PERCENTUAL_ICMS", db::Value(PercentualICMS));
    PoeTexto(q, "NAO_INCIDENTE", kTotalizadorNaoIncidente);
    PoeTexto(q, "SUBST_TRIB", kTotalizadorSubstituicao);
    PoeTexto(q, "ISENTO", kTotalizadorIsento);
    Parametros(q.SQL());
    q.Open();
    // No row, or a null totalizer, ends up as the empty string, which ImprimeECF treats as having
    // no totalizer.
    std::string t = q.Eof() ? "" : Alltrim(q.FieldByName("TOTALIZADOR").AsString());
    q.Close();
    if (t.size() > 2) t.resize(2);  // the printer's codes are two characters
    return t;
}

void EncerraCupom(ContextoCupomECF& c, const DadosEncerramento& d, cupom::VendaCupom& v) {
    db::Query& q = c.QueryTrabalho;
    q.Reset();
    q.SQL().Add("select TBVENPARAMETRO.EMITE_ENDERECO_ECF, TBVENPARAMETRO.EMITE_CONDICAO_ECF");
    q.SQL().Add("from DBA.TBVENPARAMETRO");
    q.SQL().Add("where EMPRESA = :EMPRESA");
    PoeTexto(q, "EMPRESA", c.Empresa);
    Parametros(q.SQL());
    q.Open();
    // When the company has no parameter row, both flags are false, so neither the address nor the
    // condition is printed.
    const bool endereco = !q.Eof() && q.FieldByName("EMITE_ENDERECO_ECF").AsString() == "S";
    const bool condicao = !q.Eof() && q.FieldByName("EMITE_CONDICAO_ECF").AsString() == "S";
    q.Close();

    // A document of at most 11 digits after unmasking is shown as a CPF with its RG. A longer one
    // is shown as a CGC with its state inscription. An empty document also takes the CPF branch.
    const std::string documento = Desmascara(d.CPF);
    const std::string identificacao = documento.size() <= 11
                                          ? "CPF: " + CPFCGC(documento, true, true) + " RG: " + d.InscEstadualRG
                                          : "CGC: " + CPFCGC(documento, true, true) + " I.E.: " + d.InscEstadualRG;
    std::string nome = "NOME: " + d.Nome;
    if (!d.Pedido.empty()) nome += " (" + d.Pedido + ")";

    v.livre1.clear();  // the coupon text puts the separator before the trailer
    // The discount field is AjusteValor plus ValorDesconto. ImprimeECF leaves both at zero, so it
    // formats 0 with MascaraNumerica.
    v.descontoAcrescimo = rtl::FormatFloat(c.MascaraNumerica, d.AjusteValor + d.ValorDesconto);
    v.forma = "A VISTA";
    v.total = rtl::FormatFloat(c.MascaraNumerica, d.ValorVista);
    v.livre5 = identificacao;
    v.campoCliente = nome;
    // The address lines are printed only with EMITE_ENDERECO_ECF 'S'. Otherwise three empty
    // strings are used, so depoisDoCliente holds three entries either way.
    if (endereco)
        v.depoisDoCliente = {"ENDEREÇO: " + d.Endereco, d.Bairro + ", " + d.Cidade + "-" + d.UF,
                             "CEP: " + Mascara("00.000-000;0", Desmascara(d.Cep)) +
                                 " FONE: " + MascaraStrTelefone(Desmascara(d.Fone))};
    else
        v.depoisDoCliente = {"", "", ""};
    v.vendedor = d.Comissionado;
    v.usuario = c.SisUsuario;
    v.marcadorCondicao = 1;  // " C.PAGTO" after the user
    if (condicao) v.condicao = d.CondicaoPagto;
    else v.condicao.reset();
    v.depoisDasMarcas = {semQuebras(d.Observacao), ""};
}

// Rebuilds a 40-column view from the coupon lines through ItensDoCupom. Each item's value is its
// quantity times its unit price; for example, quantity 2 at 5 adds 10 to the total. The memo is
// hidden and emptied after the answer, whatever it is.
bool VisualizarCupom(ContextoCupomECF& c, const std::vector<std::string>& linhas) {
    if (c.TipoImpressos != "C") return false;
    const std::string tracos(40, '-');
    Linhas m{tracos, "CGC/CPF consumidor:                     ", tracos, "         CUPOM  FISCAL                 ",
             "CODIGO         DESCRICÃO                ", "QTD. VALOR UNITÁRIO        VALOR ITEM ST", tracos};
    double total = 0;
    int n = 0;
    for (const cupom::ItemCupom& i : cupom::ItensDoCupom(linhas)) {
        const double valor = CellToFloat(i.quantidade) * CellToFloat(i.valorUnitario);
        total += valor;
        // The product is padded to 14 columns, the bracketed description to 24, and the totalizer
        // follows the '@'.
        m.push_back(Alinha(i.produto, walEsquerdo, 14) + "[" + Alinha(i.descricao, walEsquerdo, 24) + "]");
        m.push_back("preco por unidade                  Valor");
        m.push_back(Alinha(i.quantidade, walEsquerdo, 6) + "unid x" + Alinha(i.valorUnitario, walDireito, 9) + "= " +
                    Alinha(rtl::FormatFloat(c.MascaraNumerica, valor), walDireito, 12) + "@" + i.totalizador);
        m.push_back("       < ITEM " + std::to_string(++n) + ">                       ");
    }
    m.push_back("TOTAL    R$ " + Alinha(rtl::FormatFloat(c.MascaraNumerica, total), walDireito, 28));
    c.MemoCupom.lines().assign(std::move(m));
    c.MemoCupom.show();
    c.MemoCupom.bringToFront();
    const bool salva = c.Dialogos.messageBox("Salvar Cupom?", "Confirmação", vcl::MsgIcon::Question,
                                             vcl::MsgButtons::YesNo) == vcl::mrYes;
    c.MemoCupom.hide();
    c.MemoCupom.lines().clear();
    return salva;
}

void ImprimeECF(ContextoCupomECF& c, const std::string& SerieECF, const std::string& Pedido,
                const std::string& AVista) {
    const bool cupom = c.TipoImpressos == "C";
    // Items are read before anything local is opened. An order without items throws before any
    // local write, and the message names an invoice when TipoImpressos is "N".
    const std::vector<ItemECF> itens = leItens(c, Pedido, SerieECF, AVista);
    if (itens.empty())
        throw std::runtime_error(c.TipoImpressos == "N" ? "Não há dados para emissão desse nota fiscal."
                                                         : "Não há dados para emissão desse cupom fiscal.");
    cupom::VendaCupom venda;
    // The brand is joined directly to the port, so the defaults "1" and "COM1" give "1COM1". If
    // the coupon stops on a missing totalizer, the string list keeps only this header.
    venda.cabecalho = c.MarcaECF + c.PortaECF;
    if (cupom) c.StringList.assign({venda.cabecalho});

    db::Query& local = c.QueryParadox;
    AbreTabelasECF(c.DatabaseQK, local, c.Home);
    db::EmTransacao(c.DatabaseQK, [&] {
        c.CodigoUltimoPedido = GravaCupomLocal(local, rtl::Date(), c.Empresa, Pedido);
        // For an altered order, the quantity and value come from RxMemoryData instead of the
        // database row.
        const bool alterado = PedidoFoiAlterado(c.RxMemoryData, Pedido);
        int sequencia = 1;
        double total = 0;
        for (const ItemECF& i : itens) {
            const double quantidade =
                Arredonda(alterado ? RetornaQuantidade(c.RxMemoryData, Pedido, i.produto, i.cor, i.tamanho) : i.quantidade, 4);
            const double valor =
                Arredonda(alterado ? RetornaValor(c.RxMemoryData, Pedido, i.produto, i.cor, i.tamanho) : i.valor, 4);
            // Quantity and value are rounded to 4 places first. A line where either is zero is
            // skipped without using a sequence number, so the written items stay numbered 1, 2, 3
            // in order.
            if (quantidade == 0 || valor == 0) continue;
            // The total adds each line rounded to 4 places. For example, 3 at 1.3333 adds 3.9999.
            total = Arredonda(total + Arredonda(quantidade * valor, 4), 4);
            const std::string totalizador =
                RetornaTotalizador(c.QueryTrabalho, c.Empresa, SerieECF, i.produto, i.natureza, i.aliquota);
            // The item is appended before the totalizer check. Its discount column is zero
            // formatted with MascaraNumerica.
            venda.itens.push_back({i.produto, i.descricao, totalizador, rtl::FormatFloat(FazMascara(3), quantidade),
                                   rtl::FormatFloat(c.MascaraNumerica, valor), rtl::FormatFloat(c.MascaraNumerica, 0)});
            if (totalizador.empty()) {
                c.Dialogos.messageBox("O Produto " + i.produto + " " + i.descricao + " com a aliquota " +
                                          i.aliquotaTexto +
                                          " não tem totalizador de ecf definido, favor verificar o cupom não será gerado!",
                                      "Validação", vcl::MsgIcon::Information);
                // A missing totalizer stops the whole coupon. The order's local coupon rows are
                // deleted, including the header row and the items already written.
                c.ImprimiuCupom = false;
                ApagaCuponsDoPedido(local, c.Empresa, Pedido);
                return;
            }
            GravaItemLocal(local, c.CodigoUltimoPedido, sequencia++, i.produto, i.cor, i.tamanho, quantidade, valor);
        }
        // For anything other than "C", the local rows stay written, no trailer is built and
        // ImprimiuCupom is left as it was.
        if (!cupom) return;
        DadosEncerramento d = itens.back().encerramento;
        // The trailer's cash value is the sum of the written lines only, so skipped zero lines do
        // not count.
        d.ValorVista = total;
        EncerraCupom(c, d, venda);
        const std::vector<std::string> linhas = cupom::LinhasCupom(venda);
        c.StringList.assign(linhas);
        // With VisualizaCupom other than "S", the coupon counts as printed without being shown. A
        // No answer removes only this coupon's local rows, while StringList keeps its lines.
        if (c.VisualizaCupom != "S") {
            c.ImprimiuCupom = true;
        } else if (VisualizarCupom(c, linhas)) {
            c.ImprimiuCupom = true;
        } else {
            ApagaCupomLocal(local, c.CodigoUltimoPedido);
            c.ImprimiuCupom = false;
        }
    });
}

}  // namespace talvex::tools
