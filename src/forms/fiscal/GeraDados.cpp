/*
 * Builds SQL unload scripts that write clients and products of one company to dBase III files,
 * then runs an external utility on each script. BitBtn8Click drives the steps: the memo holds the
 * current script, descarrega saves the memo's lines as a CP1252 file in the folder and runs the
 * program with the connection settings, and falhou reports any failure. A failed clients unload
 * does not stop the products step. The products step needs the company's state from TBGEREMPRESA
 * and a price table code made only of digits; otherwise it stops with a box.
 */
#include "forms/fiscal/GeraDados.h"

#include <stdexcept>

#include "framework/SqlLiterals.h"
#include "platform/processo/Processo.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/text/Cp1252.h"

namespace talvex::tools {

namespace {

// The path is placed between double quotes without escaping. For example, folder "dados" and
// "CLIENTES.DBF" give OUTPUT TO "dados/CLIENTES.DBF" FORMAT DBASEIII (separator per platform).
std::string saida(const std::filesystem::path& pasta, const char* arquivo) {
    return "OUTPUT TO \"" + (pasta / arquivo).string() + "\" FORMAT DBASEIII ";
}

bool soDigitos(const std::string& s) {
    // An empty string is rejected; "12" passes, while "1a" and "-1" do not.
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The company's state, read now: the window's own field is set only by paths this tab never takes.
std::string estadoDaEmpresa(ContextoGeraDados& c) {
    // QueryTrabalho is reused here and closed before returning, so it carries no open result.
    db::Query& q = c.QueryTrabalho;
    q.Reset();
    q.SQL().Add("SELECT UF FROM DBA.TBGEREMPRESA WHERE CODIGO = :EMPRESA ");
    q.ParamByName("EMPRESA").setAsString(c.Empresa);
    q.Open();
    const std::string uf = q.Eof() ? std::string() : q.FieldByName("UF").AsString();
    q.Close();
    // A missing company row and an empty UF both throw. BitBtn8Click catches this as
    // std::exception and skips the products unload.
    if (uf.empty()) throw std::runtime_error("Estado (UF) da empresa " + c.Empresa + " não cadastrado");
    return uf;
}

// The script saved (a file that cannot be written stops the press) and run; the utility's failure
// as the text of the box, empty when the file was written.
std::string descarrega(ContextoGeraDados& c, const char* script) {
    // The script file is replaced on each run. The memo's text is converted to CP1252 before
    // writing.
    const std::filesystem::path caminho = c.Pasta / script;
    talvex::arquivo::GravaSubstituindo(caminho, text::Utf8ToCp1252(c.MemoLog.lines().text()));
    const ConexaoDescarga& k = c.Conexao;
    // The password is left out of this list and handed to Executa as a separate argument.
    const std::vector<std::string> argumentos{"-c",    "dsn=" + k.Alias + ";eng=" + k.Banco + ";uid=" + k.Usuario,
                                              "-data", k.PastaDados.string(),
                                              "-odbcini", k.FontesOdbc.string(),
                                              "READ",  caminho.string()};
    try {
        const processo::Saida s = processo::Executa(k.Programa, argumentos, {}, "pwd=" + k.Senha);
        // Exit code 0 means success, reported as an empty string. A nonzero code without error
        // text becomes, for example, "código de saída 3".
        if (s.codigo == 0) return {};
        return s.erro.empty() ? "código de saída " + std::to_string(s.codigo) : s.erro;
    } catch (const processo::ErroProcesso& e) {
        // A failure to start or run the program is shown as text like any other failure, not
        // passed on.
        return e.what();
    }
}

// The box names the file that was not produced, followed by the reason.
void falhou(ContextoGeraDados& c, const char* dbf, const std::string& erro) {
    c.Dialogos.messageBox(std::string(dbf) + " não foi gerado: " + erro, "Erro", vcl::MsgIcon::Error);
}

}  // namespace

// Only clients with SITUACAO 'A' in the company are unloaded. Person and city data are left joins,
// so a client without them still appears with empty fields.
std::vector<std::string> ScriptClientes(const std::filesystem::path& pasta, const std::string& empresa) {
    return {"SELECT DBA.TBUNICLIFORDADOS.CODIGO,",
            "CAST(DBA.TBUNICLIFORDADOS.NOME AS VARCHAR(60)) AS NOME,",
            "CAST(DBA.TBUNICLIFORDADOS.FANTASIA AS VARCHAR(60)) AS FANTASIA,",
            "CAST(DBA.TBUNICLIFORDADOS.ENDERECO AS VARCHAR(60)) AS ENDRES,",
            "CAST(DBA.TBUNICLIFORDADOS.BAIRRO AS VARCHAR(40)) AS BAIRES,",
            "CAST(DBA.TBUNICLIFORDADOS.CEP AS VARCHAR(10)) AS CEPRES,",
            "CAST(DBA.TBGERCIDADE.NOME AS VARCHAR(30)) AS CIDRES,",
            "DBA.TBGERCIDADE.ESTADO,",
            "CAST(DBA.TBUNICLIFORDADOS.EMAIL AS VARCHAR(60)) AS EMAIL,",
            "CAST(DBA.TBUNICLIFORDADOS.FONE AS VARCHAR(60)) AS TELRES,",
            "CAST(DBA.TBUNICLIFORDADOS.CPF_CGC AS VARCHAR(18)) AS CPF,",
            "CAST(DBA.TBUNIPFISICA.RG AS VARCHAR(30)) AS RG,",
            "CAST(DATA_NASC AS DATETIME) AS DATANASC",
            "FROM DBA.TBUNICLIFORDADOS",
            "LEFT OUTER JOIN DBA.TBUNIPFISICA ON DBA.TBUNIPFISICA.CODIGO = DBA.TBUNICLIFORDADOS.CODIGO",
            "LEFT OUTER JOIN DBA.TBGERCIDADE ON DBA.TBUNICLIFORDADOS.CODIGO_CIDADE = DBA.TBGERCIDADE.CODIGO",
            "JOIN DBA.TBUNICLIFOR ON DBA.TBUNICLIFOR.CODIGO = DBA.TBUNICLIFORDADOS.CODIGO",
            "WHERE TBUNICLIFOR.EMPRESA = " + LiteralTexto(empresa) + " AND TBUNICLIFOR.SITUACAO = 'A'; ",
            saida(pasta, "CLIENTES.DBF")};
}

// Throws invalid_argument before building anything when the price table code is not all digits,
// because that code is pasted straight into the SQL.
std::vector<std::string> ScriptProdutos(const std::filesystem::path& pasta, const std::string& empresa,
                                        const std::string& tabelaPreco, const std::string& uf, bool tabelaPrecoNova) {
    // Written unquoted: only digits get there.
    if (!soDigitos(tabelaPreco)) throw std::invalid_argument("Tabela de preço inválida: '" + tabelaPreco + "'");
    // With the new layout, prices come from the values table linked through ID_TABPRECOVALORES
    // rather than from the items table itself.
    const std::string precos = tabelaPrecoNova ? "TBESTITENSTABELAPRECOVALORES" : "TBESTITENSTABELAPRECO";
    // CODIGO joins the product code with the grade identifier zero-padded to four places; a
    // product without a grade row gets 0 as the identifier. TRIB checks the taxed flag first, so a
    // row flagged both taxed and exempt gives 'T', as does a row with no flags. ICMS rates not
    // listed in CODTRIB fall back to '02'.
    std::vector<std::string> s{
        "SELECT CAST(TBESTPRODUTO.CODIGO_INT + STRZERO(ISNULL(TBESTCORTAMANHO.IDENTIFICADOR,0),4) AS BIGINT) AS CODIGO,",
        "CAST(TBESTPRODUTO.CODIGO_BARRA AS VARCHAR(13)) AS REF01,",
        // A product without a grid (or colour "00") has no colour or size: without the ISNULLs a
        // server that gives NULL for a text plus NULL would unload it without a description.
        "CAST(TBESTPRODUTO.DESCRICAO + ' ' + ISNULL(TBESTCOR.DESCRICAO,'') + ' ' + ISNULL(TBESTGRADE.TAMANHO,'') AS "
        "VARCHAR(120)) AS DESCRICAO,",
        "CAST(TBESTMARCA.DESCRICAO AS VARCHAR(15)) AS MARCA,",
        "CAST(TBESTMEDIDA.ABREVIATURA AS VARCHAR(03)) AS UNIDADE,",
        "CAST(TBESTPRODUTO.CUSTO_PRODUTO AS NUMERIC(12,2)) AS P_CUSTO,",
        "CAST(ISNULL(" + precos + ".PRECO_VENDA_INFORMADO,0) AS NUMERIC(12,2)) AS VENDA,",
        "CAST(ISNULL(" + precos + ".PRECO_VENDA_INFORMADO,0) AS NUMERIC(12,2)) AS VENDA2,",
        "CAST(ISNULL((SELECT SUM(TBESTPRODUTO_ALMOX.ESTOQUE_ORIGEM) FROM DBA.TBESTPRODUTO_ALMOX "
        "WHERE TBESTPRODUTO_ALMOX.EMPRESA = TBESTPRODUTO.EMPRESA AND TBESTPRODUTO_ALMOX.PRODUTO = "
        "TBESTPRODUTO.CODIGO_INT AND TBESTPRODUTO_ALMOX.COR = ISNULL(TBESTGRADE.COR,'00') AND "
        "TBESTPRODUTO_ALMOX.TAMANHO = ISNULL(TBESTGRADE.TAMANHO,'00') AND TBESTPRODUTO_ALMOX.STATUS <> 'E'),0) "
        "AS NUMERIC(10,3)) AS ESTOQUE,",
        "CASE WHEN TBESTSITUACAO.TRIBUTADO = 'S' THEN 'T' "
        "WHEN TBESTSITUACAO.ISENTO = 'S' OR TBESTSITUACAO.NAO_TRIBUTADO = 'S' THEN 'I' "
        "WHEN TBESTSITUACAO.SUBST_TRIBUTARIA = 'S' THEN 'S' ELSE 'T' END AS TRIB,",
        "CASE WHEN TBESTREGRAICMSVENDAESTADO.ALIQ_ICMS = 7 THEN '01' WHEN TBESTREGRAICMSVENDAESTADO.ALIQ_ICMS = 12 "
        "THEN '02' WHEN TBESTREGRAICMSVENDAESTADO.ALIQ_ICMS = 17 THEN '03' WHEN TBESTREGRAICMSVENDAESTADO.ALIQ_ICMS = "
        "25 THEN '04' ELSE '02' END AS CODTRIB,",
        "TBESTCORREL_NBM_NCM.COD_NCM AS NCM",
        "FROM DBA.TBESTPRODUTO",
        "LEFT OUTER JOIN DBA.TBESTMARCA ON TBESTMARCA.CODIGO = TBESTPRODUTO.MARCA",
        "LEFT OUTER JOIN DBA.TBESTMEDIDA ON TBESTMEDIDA.CODIGO = TBESTPRODUTO.MEDIDA",
        "LEFT OUTER JOIN DBA.TBESTGRADE ON TBESTGRADE.EMPRESA = TBESTPRODUTO.EMPRESA AND TBESTGRADE.PRODUTO = "
        "TBESTPRODUTO.CODIGO_INT AND TBESTGRADE.EXCLUIDO <> 'S'",
        "LEFT OUTER JOIN DBA.TBESTCORTAMANHO ON TBESTCORTAMANHO.COR = TBESTGRADE.COR AND TBESTCORTAMANHO.TAMANHO = "
        "TBESTGRADE.TAMANHO",
        "LEFT OUTER JOIN DBA.TBESTCOR ON TBESTCOR.CODIGO = TBESTGRADE.COR AND TBESTCOR.CODIGO <> '00'",
        "LEFT OUTER JOIN DBA.TBESTITENSTABELAPRECO ON TBESTITENSTABELAPRECO.EMPRESA = TBESTPRODUTO.EMPRESA AND "
        "TBESTITENSTABELAPRECO.PRODUTO = TBESTPRODUTO.CODIGO_INT AND TBESTITENSTABELAPRECO.COR = "
        "ISNULL(TBESTGRADE.COR,'00') AND TBESTITENSTABELAPRECO.TAMANHO = ISNULL(TBESTGRADE.TAMANHO,'00') AND "
        "TBESTITENSTABELAPRECO.STATUS = 'A' AND TBESTITENSTABELAPRECO.CODIGO_TABELA = " + tabelaPreco};
    // Appended right after the items join, because the values table is reached through that join's
    // ID_TABPRECOVALORES.
    if (tabelaPrecoNova)
        s.push_back("LEFT OUTER JOIN DBA.TBESTITENSTABELAPRECOVALORES ON TBESTITENSTABELAPRECOVALORES.ID_TABPRECOVALORES "
                    "= TBESTITENSTABELAPRECO.ID_TABPRECOVALORES");
    // The same state is used as both origin and destination, so the ICMS rule picked is the one
    // for sales within the company's own state.
    const std::string estado = LiteralTexto(uf);
    // The std::string wrappers give the braced list a single element type; plain literals there
    // would make it const char* and clash with the concatenated strings. Each element is copied
    // into l and then moved into s.
    for (std::string l : {
             std::string("LEFT OUTER JOIN DBA.TBESTCORREL_NBM_NCM ON TBESTCORREL_NBM_NCM.ID_NBM_NCM = "
                         "TBESTPRODUTO.ID_NBM_NCM"),
             std::string("LEFT OUTER JOIN DBA.TBESTREGRAICMSVENDA ON TBESTREGRAICMSVENDA.EMPRESA = TBESTPRODUTO.EMPRESA "
                         "AND TBESTREGRAICMSVENDA.ID_REGRAICMSVENDA = TBESTPRODUTO.ID_REGRAICMSVENDA"),
             "LEFT OUTER JOIN DBA.TBESTREGRAICMSVENDAESTADO ON TBESTREGRAICMSVENDAESTADO.EMPRESA = "
             "TBESTREGRAICMSVENDA.EMPRESA AND TBESTREGRAICMSVENDAESTADO.ID_REGRAICMSVENDA = "
             "TBESTREGRAICMSVENDA.ID_REGRAICMSVENDA AND TBESTREGRAICMSVENDAESTADO.UF_DESTINO = " + estado +
                 " AND TBESTREGRAICMSVENDAESTADO.UF_ORIGEM = " + estado,
             std::string("LEFT OUTER JOIN DBA.TBESTSITUACAO ON TBESTSITUACAO.EMPRESA = TBESTREGRAICMSVENDAESTADO.EMPRESA "
                         "AND TBESTSITUACAO.COD_ST = TBESTREGRAICMSVENDAESTADO.CST_ICMS AND "
                         "TBESTREGRAICMSVENDAESTADO.CST_ICMS <> ''"),
             "WHERE TBESTPRODUTO.EMPRESA = " + LiteralTexto(empresa) + " AND TBESTPRODUTO.STATUS <> 'E'; ",
             saida(pasta, "PRODUTOS.DBF")})
        s.push_back(std::move(l));
    return s;
}

// Does nothing past clearing the memo unless the DBF check box is ticked. The clients and products
// steps are then each run only when their own box is checked.
void BitBtn8Click(ContextoGeraDados& c) {
    vcl::Strings& memo = c.MemoLog.lines();
    memo.clear();
    if (!c.CheckBoxArqDBFtxt.checked()) return;
    if (c.CheckBoxArqClientes.checked()) {
        memo.assign(ScriptClientes(c.Pasta, c.Empresa));
        if (const std::string erro = descarrega(c, "Cliente.txt"); !erro.empty()) falhou(c, "CLIENTES.DBF", erro);
    }
    if (!c.CheckBoxArqProdutos.checked()) return;
    // Cleared so that Produto.txt holds only the products script, not the clients script left from
    // the step before.
    memo.clear();
    std::vector<std::string> script;
    // An unknown state or a bad price table code ends the press with a box before any file is
    // written for products.
    try {
        script = ScriptProdutos(c.Pasta, c.Empresa, c.TabelaPreco, estadoDaEmpresa(c), c.TabelaPrecoNova);
    } catch (const std::exception& e) {
        falhou(c, "PRODUTOS.DBF", e.what());
        return;
    }
    memo.assign(std::move(script));
    if (const std::string erro = descarrega(c, "Produto.txt"); !erro.empty()) falhou(c, "PRODUTOS.DBF", erro);
}

}  // namespace talvex::tools
