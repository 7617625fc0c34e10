// Schema probes after connecting: the optional tables and columns of each database, the
// company record and the counters the runs read.
#include <initializer_list>
#include <string>

#include "forms/shell/TFPRIN.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"

namespace talvex {

namespace {

void Abre(db::Query& q, std::initializer_list<std::string> linhas) {
    q.Reset();
    for (const std::string& l : linhas) q.SQL().Add(l);
    q.Open();
}

bool Existe(db::Query& q, std::initializer_list<std::string> linhas) {
    Abre(q, linhas);
    return !q.IsEmpty();
}

bool ExisteColuna(db::Query& q, const std::string& coluna, const std::string& tabela) {
    return Existe(q, {"SELECT * FROM SYSCOLUMN ",
                      "WHERE COLUMN_NAME = " + LiteralTexto(coluna) + " AND TABLE_ID = ( ",
                      "SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = " + LiteralTexto(tabela) + ") "});
}

// The company record of SisCodEmpresaDestino into the four company globals.
void LeEmpresa(db::Query& q) {
    Abre(q, {"SELECT RAZAO_SOCIAL,ENDERECO,BAIRRO,TBGEREMPRESA.UF,NR_ENDERECO,TBGERCIDADE.NOME AS CIDADE,CGC,INSC_ESTADUAL ",
             "FROM DBA.TBGEREMPRESA JOIN DBA.TBGERCIDADE ON TBGEREMPRESA.CODIGO_CIDADE = TBGERCIDADE.CODIGO ",
             "WHERE TBGEREMPRESA.CODIGO = " + Quotedstr2(SisCodEmpresaDestino)});
    auto campo = [&q](const char* nome) { return q.FieldByName(nome).AsString(); };
    SisRazaoSocial = campo("RAZAO_SOCIAL");
    SisEnderecoEmpresa = campo("ENDERECO") + " " + campo("BAIRRO") + " n. " + campo("NR_ENDERECO") + " " +
                         campo("CIDADE") + "-" + campo("UF");
    siscnpjempresa = campo("CGC");
    sisinscempresa = campo("INSC_ESTADUAL");
}

}  // namespace

void TFPRIN::SondaOficial(bool aberto) {
    UsaDescricaoFiscal = false;
    TotalEmpresas = 0;
    ScriptBd.clear();
    TabelaPrecoNova = ExisteRegiao = ExisteUltimaConsNFEOF = ExisteCodigoCalc = false;
    ExisteTabelaDocFiscal = ExisteLayoutCodigo = EXISTEUltimaConsNFEFC = false;
    ExisteFormOrigem = true;
    if (!aberto) return;

    db::Query& q = QueryTrabalho;
    q.Reset();
    q.SQL().Add("select USA_DESCRICAO_FISCAL from DBA.TBESTPARAMETRO where EMPRESA = :Empresa");
    q.ParamByName("Empresa").setAsString(XTEditEmpresa.text());
    Parametros(q.SQL());
    q.Open();
    UsaDescricaoFiscal = q.FieldByName("USA_DESCRICAO_FISCAL").AsString() == "S";

    Abre(q, {"SELECT MAX(CODIGO) FROM DBA.TBGEREMPRESA"});
    TotalEmpresas = static_cast<int>(q.Fields(0).AsInteger());

    Abre(q, {"SELECT SCRIPT FROM DBA.TBGERLICENCA "});
    ScriptBd = q.Fields(0).AsString();

    TabelaPrecoNova = Existe(q, {"SELECT NULL FROM  SYSTABLE WHERE TABLE_NAME = 'TBESTITENSTABELAPRECOVALORES'"});
    ExisteRegiao = Existe(q, {"SELECT NULL FROM  SYSTABLE WHERE TABLE_NAME = 'TBGERCIDADEREGIAO'"});
    LeEmpresa(q);
    ExisteUltimaConsNFEOF = ExisteColuna(q, "ULTIMA_CONSULTA", "TBVENNFECORVANE");
    ExisteCodigoCalc = ExisteColuna(q, "CODIGO_CALC", "TBESTFOR_PROD");
    ExisteTabelaDocFiscal = Existe(q, {"SELECT TABLE_ID FROM SYSTABLE WHERE TABLE_NAME = 'TBVENPEDIDO_DOC_FISCAL' "});
    ExisteLayoutCodigo = ExisteColuna(q, "ID_LAYOUTCODIGO", "TBESTPRODUTO");
}

void TFPRIN::SondaContingencia() {
    db::Query& q = QueryContingencia;
    LeEmpresa(q);
    if (!ExisteColuna(q, "CODIGO_CALC", "TBESTFOR_PROD")) ExisteCodigoCalc = false;
    if (!ExisteColuna(q, "ID_LAYOUTCODIGO", "TBESTPRODUTO")) ExisteLayoutCodigo = false;
    EXISTEUltimaConsNFEFC = ExisteColuna(q, "ULTIMA_CONSULTA", "TBVENNFECORVANE");
}

std::vector<std::string> TFPRIN::RelatorioConexao() const {
    auto sn = [](bool v) { return std::string(v ? "S" : "N"); };
    return {
        "SisBd=" + SisBd,
        "SisBdSecundario=" + SisBdSecundario,
        "SisUsuarioBD=" + SisUsuarioBD,
        "OficialConectado=" + sn(OficialConectado()),
        "ContingenciaConectada=" + sn(DatabaseContingencia.Connected()),
        "UsaDescricaoFiscal=" + sn(UsaDescricaoFiscal),
        "TotalEmpresas=" + std::to_string(TotalEmpresas),
        "ScriptBd=" + ScriptBd,
        "TabelaPrecoNova=" + sn(TabelaPrecoNova),
        "ExisteRegiao=" + sn(ExisteRegiao),
        "ExisteUltimaConsNFEOF=" + sn(ExisteUltimaConsNFEOF),
        "ExisteCodigoCalc=" + sn(ExisteCodigoCalc),
        "ExisteTabelaDocFiscal=" + sn(ExisteTabelaDocFiscal),
        "ExisteLayoutCodigo=" + sn(ExisteLayoutCodigo),
        "ExisteFormOrigem=" + sn(ExisteFormOrigem),
        "EXISTEUltimaConsNFEFC=" + sn(EXISTEUltimaConsNFEFC),
        "SisRazaoSocial=" + SisRazaoSocial,
        "SisEnderecoEmpresa=" + SisEnderecoEmpresa,
        "siscnpjempresa=" + siscnpjempresa,
        "sisinscempresa=" + sisinscempresa,
    };
}

}  // namespace talvex
