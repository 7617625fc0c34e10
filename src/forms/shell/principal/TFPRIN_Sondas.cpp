// The schema probes (Sondas.h) as the window runs them after connecting: the flags into its fields,
// the company record into the utility unit's globals, and the report of what was found.
#include <string>

#include "forms/shell/principal/TFPRIN.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"

namespace talvex {

namespace {

// The company record of SisCodEmpresaDestino into the four company globals.
void LeEmpresa(db::Query& q) {
    q.Reset();
    q.SQL().Add("SELECT RAZAO_SOCIAL,ENDERECO,BAIRRO,TBGEREMPRESA.UF,NR_ENDERECO,TBGERCIDADE.NOME AS CIDADE,CGC,INSC_ESTADUAL ");
    q.SQL().Add("FROM DBA.TBGEREMPRESA JOIN DBA.TBGERCIDADE ON TBGEREMPRESA.CODIGO_CIDADE = TBGERCIDADE.CODIGO ");
    q.SQL().Add("WHERE TBGEREMPRESA.CODIGO = " + Quotedstr2(SisCodEmpresaDestino));
    q.Open();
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
    Esquema = {};
    if (!aberto) return;
    // The utility unit's global follows whatever was probed, also when a later probe fails.
    struct Global {
        const SondasDoEsquema& s;
        ~Global() { UsaDescricaoFiscal = s.UsaDescricaoFiscal; }
    } global{Esquema};
    talvex::SondaOficial(QueryTrabalho, XTEditEmpresa.text(), Esquema, LeEmpresa);
}

void TFPRIN::SondaContingencia() { talvex::SondaContingencia(QueryContingencia, Esquema, LeEmpresa); }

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
