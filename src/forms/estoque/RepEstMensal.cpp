/*
 * Rebuilds one stock place's month in the contingency database in three phases. The month's rows
 * of that place are deleted. The previous month's rows are copied forward with ESTOQUE_ORIGEM +
 * ESTOQUE_BALANCO as the new origin and a zero balance. Each grouped sale or entry movement then
 * runs its own batch, which either adds to the matching row or inserts it. Movements are read
 * through QueryContingencia and all writes go through QueryContingencia2; the `processados`
 * counter runs across the whole rebuild.
 */
#include "forms/estoque/RepEstMensal.h"

#include <vector>

#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

namespace talvex::tools {

namespace {

using Linhas = std::vector<std::string>;

// There are sixteen columns. Their order must match both the SELECT list of the forward copy in
// rebuild and the VALUES list in lote.
constexpr const char* kColunas =
    "(EMPRESA,ANO,MES,PRODUTO,COR,TAMANHO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,PRECO_REPOSICAO,FRETE_REPOSICAO,"
    "CUSTO_PRODUTO,CUSTO_FRETE,USUARIO,ALMOX,PRECO_REPOSICAO_CTB,CUSTO_PRODUTO_CTB)";
// The index order of Movimento::custos: the read loop and the parameter loop both index by this
// array, with a bound of 6. Adding an entry means changing custos[6] and both loops.
constexpr const char* kCustos[] = {"FRETE_REPOSICAO",     "CUSTO_FRETE",       "CUSTO_PRODUTO",
                                   "PRECO_REPOSICAO_CTB", "CUSTO_PRODUTO_CTB", "PRECO_REPOSICAO"};
// The last entry's cost and the current cost it replaces.
constexpr std::pair<const char*, const char*> kAnteriores[] = {{"CUSTO_PRODUTO_ANT", "CUSTO_PRODUTO"},
                                                               {"PRECO_REPOSICAO_ANT", "PRECO_REPOSICAO"},
                                                               {"PRECO_REPOSICAO_CTB_ANT", "PRECO_REPOSICAO_CTB"},
                                                               {"CUSTO_PRODUTO_CTB_ANT", "CUSTO_PRODUTO_CTB"}};
// Uses batch variables (@...), not query parameters, because the batch runs it after the SET lines
// have filled those variables.
constexpr const char* kMesmaLinha =
    "WHERE EMPRESA = @EMPRESA AND ANO = @ANO AND MES = @MES AND PRODUTO = @PRODUTO AND COR = @COR AND TAMANHO = "
    "@TAMANHO AND ALMOX = @ALMOX";

// Replaces any previous text of the shared query. Values are bound before Parametros runs, the
// same order Selecao uses in the stock steps.
void executa(db::Query& q, Linhas linhas, const std::function<void(db::Query&)>& parametros = {}) {
    q.Reset();
    q.SQL().setLines(std::move(linhas));
    if (parametros) parametros(q);
    Parametros(q.SQL());
    q.ExecSQL();
}

// Builds one branch of the movement UNION. `origem` is a one-letter tag, `quantidade` the
// aggregate, `de` the FROM and JOIN, and `onde` the WHERE. The product's costs come from the
// TBESTPRODUTO join and are also grouped on, so each product, colour and size gives one row per
// branch.
std::string produtos(const char* origem, const char* quantidade, const char* de, const char* onde) {
    return std::string("SELECT PR.EMPRESA, '") + origem +
           "' AS ORIGEM, I.PRODUTO, I.COR, I.TAMANHO, " + quantidade +
           " AS QUANTIDADE, PR.FRETE_REPOSICAO, PR.CUSTO_FRETE, PR.CUSTO_PRODUTO, PR.PRECO_REPOSICAO_CTB, "
           "PR.CUSTO_PRODUTO_CTB, PR.PRECO_REPOSICAO " + de +
           " JOIN DBA.TBESTPRODUTO PR ON PR.EMPRESA = I.EMPRESA AND PR.CODIGO_INT = I.PRODUTO " + onde +
           " GROUP BY PR.EMPRESA, I.PRODUTO, I.COR, I.TAMANHO, PR.FRETE_REPOSICAO, PR.CUSTO_FRETE, PR.CUSTO_PRODUTO, "
           "PR.PRECO_REPOSICAO_CTB, PR.CUSTO_PRODUTO_CTB, PR.PRECO_REPOSICAO";
}

// Sales count negatively: 5 units sold give QUANTIDADE -5. Only orders with status 'E' that are
// not proposals count, and only entries whose status is not 'C'. ORDER BY 2, 3, 4, 5 sorts on
// ORIGEM, PRODUTO, COR, TAMANHO, so every 'A' (entry) row comes before the 'B' (sale) rows.
const Linhas kMovimentos{
    produtos("B", "SUM(I.QUANTIDADE) * -1", "FROM DBA.TBVENPEDIDO P JOIN DBA.TBVENITENSPEDIDO I ON I.EMPRESA = "
             "P.EMPRESA AND I.PEDIDO = P.PEDIDO",
             "WHERE P.EMPRESA = :EMPRESA AND P.STATUS = 'E' AND P.PROPOSTA = 'N' AND YEAR(P.DATA_VENDA) = :ANO AND "
             "MONTH(P.DATA_VENDA) = :MES"),
    "UNION ALL",
    produtos("A", "SUM(I.QUANTIDADE)", "FROM DBA.TBESTENTRADA E JOIN DBA.TBESTITENSENTRADA I ON I.EMPRESA = "
             "E.EMPRESA AND I.FORNECEDOR = E.FORNECEDOR AND I.SERIE = E.SERIE AND I.NUMERO_NF = E.NUMERO_NF",
             "WHERE E.EMPRESA = :EMPRESA AND E.STATUS <> 'C' AND YEAR(E.DATA_ENTRADA) = :ANO AND "
             "MONTH(E.DATA_ENTRADA) = :MES"),
    "ORDER BY 2, 3, 4, 5"};

struct Movimento {
    db::Value produto, cor, tamanho, quantidade;
    db::Value custos[6];
};

// One movement row added to its stock row: the UPDATE names that row only.
Linhas lote(const std::string& empresa, const std::string& almox, const std::string& mes, const std::string& ano,
            const Movimento& m, const std::string& ultimoDia) {
    Linhas l{"BEGIN"};
    for (const char* c : kCustos) l.push_back(std::string(" DECLARE @") + c + " NUMERIC(21,6)");
    for (const auto& [anterior, atual] : kAnteriores) l.push_back(std::string(" DECLARE @") + anterior + " NUMERIC(21,6)");
    // As wide as the table's own columns, so no code is cut.
    l.insert(l.end(), {" DECLARE @SALDO_ANT NUMERIC(21,6)", " DECLARE @ESTOQUE NUMERIC(21,6)",
                       " DECLARE @EMPRESA CHAR(03)", " DECLARE @ALMOX CHAR(03)", " DECLARE @PRODUTO CHAR(08)",
                       " DECLARE @COR VARCHAR(04)", " DECLARE @TAMANHO VARCHAR(06)", " DECLARE @MES CHAR(02)",
                       " DECLARE @ANO CHAR(04)"});
    // Costs and quantity are parameters bound from the movement's own values. The key values are
    // put in as literals.
    for (const char* c : kCustos) l.push_back(std::string(" SET @") + c + " = :" + c);
    l.push_back(" SET @ESTOQUE = :ESTOQUE");
    l.push_back(" SET @EMPRESA = " + LiteralTexto(empresa));
    l.push_back(" SET @ALMOX = " + LiteralTexto(almox));
    l.push_back(" SET @PRODUTO = " + Literal(m.produto));
    l.push_back(" SET @COR = " + Literal(m.cor));
    l.push_back(" SET @TAMANHO = " + Literal(m.tamanho));
    l.push_back(" SET @ANO = " + LiteralTexto(ano));
    l.push_back(" SET @MES = " + LiteralTexto(mes));
    // @SALDO_ANT is always 0 here, so @ESTOQUE stays the movement's quantity.
    l.push_back(" SET @SALDO_ANT = 0");
    l.push_back(" SET @ESTOQUE = @SALDO_ANT + @ESTOQUE");
    // Reads the last entry of this product, colour and size up to the month's last day, by
    // DATA_DIGITACAO. Its unit cost goes into @CUSTO_PRODUTO_ANT and the other three into the
    // variables of the same name.
    l.push_back(" SELECT TOP 1 I.CUSTO_PRODUTO_UNIT, I.PRECO_REPOSICAO_ANT, I.PRECO_REPOSICAO_CTB_ANT, "
                "I.CUSTO_PRODUTO_CTB_ANT INTO @CUSTO_PRODUTO_ANT, @PRECO_REPOSICAO_ANT, @PRECO_REPOSICAO_CTB_ANT, "
                "@CUSTO_PRODUTO_CTB_ANT");
    l.push_back(" FROM DBA.TBESTITENSENTRADA I JOIN DBA.TBESTENTRADA E ON E.EMPRESA = I.EMPRESA AND E.FORNECEDOR = "
                "I.FORNECEDOR AND E.SERIE = I.SERIE AND E.NUMERO_NF = I.NUMERO_NF");
    l.push_back(" WHERE I.EMPRESA = @EMPRESA AND I.PRODUTO = @PRODUTO AND I.COR = @COR AND I.TAMANHO = @TAMANHO AND "
                "E.STATUS <> 'C' AND E.DATA_ENTRADA <= " + ultimoDia);
    l.push_back(" ORDER BY E.DATA_DIGITACAO DESC");
    // A current cost is replaced only when the matching _ANT value is neither null nor zero. A
    // last unit cost of 12.5 replaces the movement's CUSTO_PRODUTO; a 0 keeps it.
    for (const auto& [anterior, atual] : kAnteriores)
        l.push_back(std::string(" IF @") + anterior + " IS NOT NULL AND @" + anterior + " <> 0 SET @" + atual +
                    " = @" + anterior);
    // An existing row gets the quantity added to ESTOQUE_ORIGEM and its costs overwritten. A
    // missing row is inserted with ESTOQUE_BALANCO 0 and USUARIO 'REPROCESSA'. Example: carried
    // forward 10, entry +4, sale -3 gives 11.
    l.push_back(std::string(" IF EXISTS (SELECT NULL FROM DBA.TBESTESTOQUEMENSAL ") + kMesmaLinha + ")");
    l.push_back(" UPDATE DBA.TBESTESTOQUEMENSAL SET ESTOQUE_ORIGEM = ESTOQUE_ORIGEM + @ESTOQUE,PRECO_REPOSICAO = "
                "@PRECO_REPOSICAO,FRETE_REPOSICAO = @FRETE_REPOSICAO,CUSTO_PRODUTO= @CUSTO_PRODUTO, ");
    l.push_back("CUSTO_FRETE = @CUSTO_FRETE,PRECO_REPOSICAO_CTB = @PRECO_REPOSICAO_CTB,CUSTO_PRODUTO_CTB = "
                "@CUSTO_PRODUTO_CTB ");
    l.push_back(std::string(" ") + kMesmaLinha);
    l.push_back(" ELSE");
    l.push_back(std::string(" INSERT INTO DBA.TBESTESTOQUEMENSAL ") + kColunas);
    l.push_back(" VALUES (@EMPRESA,@ANO,@MES,@PRODUTO,@COR,@TAMANHO,0,@ESTOQUE,@PRECO_REPOSICAO,@FRETE_REPOSICAO,"
                "@CUSTO_PRODUTO,@CUSTO_FRETE,'REPROCESSA',@ALMOX,@PRECO_REPOSICAO_CTB,@CUSTO_PRODUTO_CTB)");
    l.push_back("END");
    return l;
}

void rebuild(ContextoRepEstMensal& c, const std::string& almox, const std::string& mes, const std::string& ano,
             vcl::Label& rotulo, vcl::ProgressBar& barra, int& processados) {
    const std::string& empresa = c.Empresa;
    // The texts come padded ("03"), and StrToInt turns them into the numbers 3 and so on.
    const int nMes = static_cast<int>(rtl::StrToInt(mes));
    const int nAno = static_cast<int>(rtl::StrToInt(ano));
    auto passo = [&](const char* texto) {
        rotulo.setCaption(texto);
        if (c.ProcessMessages) c.ProcessMessages();
    };

    passo("zerando estoque mes...");
    // Only this place's rows of this month are deleted, so a rerun starts from nothing instead of
    // adding onto an earlier run.
    executa(c.QueryContingencia2,
            {"BEGIN", " DELETE FROM DBA.TBESTESTOQUEMENSAL ",
             " WHERE EMPRESA = :EMPRESA AND ANO = :ANO AND MES = :MES AND  ALMOX = :ALMOX", "END"},
            [&](db::Query& q) {
                q.ParamByName("EMPRESA").setAsString(empresa);
                q.ParamByName("ANO").setAsInteger(nAno);
                q.ParamByName("MES").setAsInteger(nMes);
                q.ParamByName("ALMOX").setAsString(almox);
            });

    passo("inserindo estoque mes anterior...");
    const bool janeiro = nMes == 1;
    // For mes "01", the previous month is "12" of the year before, padded to four digits. For mes
    // "10" it is "09" of the same ano.
    const std::string mesAnterior = janeiro ? "12" : StrZero(nMes - 1, 2, 0);
    const std::string anoAnterior = janeiro ? StrZero(nAno - 1, 4, 0) : ano;
    // The columns named: the statement does not hang on the table's column order.
    executa(c.QueryContingencia2,
            {"BEGIN", std::string(" INSERT INTO  DBA.TBESTESTOQUEMENSAL ") + kColunas,
             " SELECT EMPRESA," + LiteralTexto(ano) + "," + LiteralTexto(mes) +
                 ",PRODUTO,COR,TAMANHO,0,ESTOQUE_ORIGEM + ESTOQUE_BALANCO,PRECO_REPOSICAO,FRETE_REPOSICAO,CUSTO_PRODUTO,"
                 "CUSTO_FRETE,USUARIO,ALMOX,PRECO_REPOSICAO_CTB,CUSTO_PRODUTO_CTB ",
             " FROM DBA.TBESTESTOQUEMENSAL ",
             "WHERE EMPRESA = " + LiteralTexto(empresa) + " AND ANO = " + LiteralTexto(anoAnterior) +
                 " AND MES = " + LiteralTexto(mesAnterior) + " AND ALMOX = " + LiteralTexto(almox),
             "END "});

    passo("Abrindo tabela dados...");
    db::Query& q = c.QueryContingencia;
    q.Reset();
    q.SQL().setLines(kMovimentos);
    q.ParamByName("EMPRESA").setAsString(empresa);
    // ANO and MES are bound as integers because the statement compares them with YEAR() and
    // MONTH().
    q.ParamByName("ANO").setAsInteger(nAno);
    q.ParamByName("MES").setAsInteger(nMes);
    Parametros(q.SQL());
    q.Open();
    // Read whole before the batches write through the same connection.
    std::vector<Movimento> movimentos;
    for (; !q.Eof(); q.Next()) {
        Movimento m{q.FieldByName("PRODUTO").value(), q.FieldByName("COR").value(), q.FieldByName("TAMANHO").value(),
                    q.FieldByName("QUANTIDADE").value(), {}};
        for (int i = 0; i < 6; ++i) m.custos[i] = q.FieldByName(kCustos[i]).value();
        movimentos.push_back(std::move(m));
    }
    q.Close();

    // Built from DaysInMonth, so a 30-day month ends on day 30. DateToStr and then DtoS2 turn it
    // into the text that lote splices into its entry-date filter.
    const std::string ultimoDia = DtoS2(rtl::DateToStr(rtl::EncodeDate(nAno, nMes, rtl::DaysInMonth(nAno, nMes))));
    const std::string maximo = std::to_string(movimentos.size());
    // The bar's maximum is this call's movement count. The caption counter continues from
    // `processados`, which starts at 0 for each ReprocessaEstoqueMensal call, giving "Processando
    // 3 de 10".
    barra.setMax(static_cast<int>(movimentos.size()));
    barra.setPosition(0);
    for (const Movimento& m : movimentos) {
        barra.stepBy(1);
        rotulo.setCaption("Processando " + std::to_string(++processados) + " de " + maximo);
        if (c.ProcessMessages) c.ProcessMessages();
        // The lambda captures `m` by reference; that is fine because executa calls it before
        // returning.
        executa(c.QueryContingencia2, lote(empresa, almox, mes, ano, m, ultimoDia), [&](db::Query& b) {
            for (int i = 0; i < 6; ++i) b.ParamByName(kCustos[i]).setValue(m.custos[i]);
            b.ParamByName("ESTOQUE").setValue(m.quantidade);
        });
    }
}

}  // namespace

int ReprocessaEstoqueMensal(ContextoRepEstMensal& c, const std::string& almox, const std::string& mes,
                            const std::string& ano, vcl::Label& rotulo, vcl::ProgressBar& barra) {
    int processados = 0;
    // The count is returned only after EmTransacao returns. If rebuild throws, the exception
    // leaves here and no count comes back.
    db::EmTransacao(c.DatabaseContingencia, [&] { rebuild(c, almox, mes, ano, rotulo, barra, processados); });
    return processados;
}

}  // namespace talvex::tools
