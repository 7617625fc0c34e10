// The update path of the customer copy: each column of the data row, company row, credit row and
// person records compared with the official one, only the differing ones written; a company or
// credit row the destination lacks inserted. Nothing differing: no statement and no trace.
#include "forms/cadastros/ClientePassos.h"
#include "forms/copiador/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer::cliente {

using namespace copiador;

namespace {

// Trims spaces, tabs, CR and LF from both ends. An all-blank text becomes empty, for example "  ab
// \n" becomes "ab" and " \t" becomes "".
std::string apara(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Null or empty text, and null or numeric zero, are the tests used by the NaoVazio and NaoZero
// rules.
bool vazio(const db::Field& f) { return f.IsNull() || f.AsString().empty(); }
bool zero(const db::Field& f) { return f.IsNull() || f.AsFloat() == 0; }

// The lines of the columns that differ, compared as texts, by each column's rule. A missing
// contingency row compares as empty.
std::vector<std::string> diferencas(const std::vector<Coluna>& colunas, db::Query& oficial, db::Query* contingencia) {
    std::vector<std::string> l;
    for (const Coluna& col : colunas) {
        const db::Field& o = oficial.FieldByName(col.nome);
        // Both sides are compared as texts. A missing contingency row gives "", so any non-empty
        // official value counts as a difference.
        std::string vo = o.AsString(), vc = contingencia ? contingencia->FieldByName(col.nome).AsString() : "";
        // A number as it is written (a null one is 0), so the 0 a null became is no difference
        // the next time.
        if (col.forma == Forma::Numero) {
            vo = NumeroOuZero(o);
            vc = contingencia ? NumeroOuZero(contingencia->FieldByName(col.nome)) : "0";
        }
        switch (col.regra) {
        case Regra::SeDifere: break;
        case Regra::Aparado:
            vo = apara(vo);
            vc = apara(vc);
            break;
        case Regra::NaoVazio:
            // For a number, NaoVazio skips only a null, so an official 0 is still copied. For text
            // it also skips an empty value. Either way a blank official value never clears the
            // contingency one.
            if (col.forma == Forma::Numero ? o.IsNull() : vazio(o)) continue;
            break;
        case Regra::NaoZero:
            // NaoZero skips both null and 0. For example, an official LIMITE_CREDITO of 0 leaves a
            // contingency limit of 500 untouched.
            if (zero(o)) continue;
            break;
        }
        if (vo == vc) continue;
        // Each line starts with a comma because instrucao opens the SET list with CODIGO. The
        // empty code and company arguments are never used here, since no update list holds those
        // forms.
        l.push_back("," + std::string(col.nome) + " = " + Valor(col, oficial, "", "", ""));
    }
    return l;
}

// EMPRESA is bound only when a company is given, and queries without :EMPRESA pass nullptr.
void abre(db::Query& q, const std::string& sql, const std::string& codigo, const std::string* empresa) {
    q.Reset();
    q.SQL().Add(sql);
    q.ParamByName("CODIGO").setAsString(codigo);
    if (empresa) q.ParamByName("EMPRESA").setAsString(*empresa);
    Parametros(q.SQL());
    q.Open();
}

void instrucao(std::vector<std::string>& corpo, const std::string& tabela, const std::string& codigo,
               std::vector<std::string> linhas, const std::string& onde) {
    // A table with no differing column gets no UPDATE at all.
    if (linhas.empty()) return;
    // Setting CODIGO to its own value changes nothing, but it lets every difference line begin
    // with a comma.
    corpo.push_back("UPDATE DBA." + tabela + " SET CODIGO = " + LiteralTexto(codigo));
    corpo.insert(corpo.end(), linhas.begin(), linhas.end());
    corpo.push_back(onde);
}

}  // namespace

// Returns false when the official database has no data row or nothing differs. Otherwise it writes
// one batch and returns true.
bool Atualiza(Copiador& base, const std::string& pEmpresa, const std::string& PCliente) {
    ContextoCopia& ctx = base.ctx;
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    db::Query& of = ctx.QueryCliente;
    db::Query& co = ctx.QueryContingencia2;
    // The literal form goes into WHERE texts, while PCliente itself is bound to the :CODIGO
    // parameters.
    const std::string codigo = LiteralTexto(PCliente);
    const std::string ondeEmpresa = "WHERE EMPRESA = " + LiteralTexto(destino) + " AND CODIGO = " + codigo;
    std::vector<std::string> corpo;

    const std::string dados =
        "SELECT NOME,CPF_CGC,ENDERECO,BAIRRO,FONE,CEP,TIPO,BANCO,AGENCIA,CONTA_CORRENTE,EMAIL,HOMEPAGE,FAX,"
        "TRANSPORTADORA,CODIGO_CIDADE,CELULAR,FANTASIA,INSC_ESTADUAL,ENDERECO_COBRANCA,BAIRRO_COBRANCA, "
        "FONE_COBRANCA,CODIGO_CIDADE_COBRANCA,CONTATO,REFERENCIA1,FONE_REF1,FONE_REF2,REF_BANCARIA, "
        "FONE_REF_BANCARIA,GERENTE_BANCO,AVALISTA1,CPF_CGC_AVALISTA1,FONE_AVALISTA1,AVALISTA2, "
        "CPF_CGC_AVALISTA2,ROTA_ENTREGA,RESIDENCIA,RESIDENCIA_ANO,RESIDENCIA_MES,COMPLEMENTO_ENDERECO, "
        "COMPLEMENTO_ENDERECO_COBRANCA,NR_ENDERECO,OBSERVACAO,"
        "TIPOCF,EMITE_RECEITA,ID_PAIS, TIPOINSCESTADUAL FROM DBA.TBUNICLIFORDADOS WHERE CODIGO = :CODIGO ";
    ctx.probe(false);
    abre(of, dados, PCliente, nullptr);
    // Without an official data row nothing is compared for any table.
    if (of.Eof()) {
        of.Close();
        return false;
    }
    abre(co, dados, PCliente, nullptr);
    instrucao(corpo, "TBUNICLIFORDADOS", PCliente, diferencas(kAtualizaDados, of, co.Eof() ? nullptr : &co),
              "WHERE CODIGO = " + codigo);

    // Company row: compared, or inserted when the destination lacks it and the official one exists.
    const std::string empresaSql = "SELECT * FROM DBA.TBUNICLIFOR WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA ";
    // The official row is read under the source company and the contingency row under the
    // destination company, so the comparison crosses companies.
    abre(of, empresaSql, PCliente, &pEmpresa);
    abre(co, empresaSql, PCliente, &destino);
    if (!co.Eof()) {
        // The column order is the base list, then CODIGO_CALC, then the end group, then the ICMS
        // group. Order does not matter here, because each column yields its own SET line.
        std::vector<Coluna> cols = kAtualizaEmpresa;
        if (a.ExisteCodigoCalc) cols.push_back({"CODIGO_CALC", Forma::Texto});
        cols.insert(cols.end(), kAtualizaEmpresaFim.begin(), kAtualizaEmpresaFim.end());
        if (a.UtilizaRegraicms) cols.insert(cols.end(), kAtualizaEmpresaRegraIcms.begin(), kAtualizaEmpresaRegraIcms.end());
        // If contingency has the company row but the official database does not, nothing is
        // written for that table.
        if (!of.Eof()) instrucao(corpo, "TBUNICLIFOR", PCliente, diferencas(cols, of, &co), ondeEmpresa);
    } else if (!of.Eof()) {
        std::vector<Coluna> cols = kEmpresa;
        if (a.UtilizaRegraicms) cols.insert(cols.end(), kEmpresaRegraIcms.begin(), kEmpresaRegraIcms.end());
        if (a.ExisteCodigoCalc) cols.push_back({"CODIGO_CALC", Forma::Texto});
        const auto l = Insercao("TBUNICLIFOR", cols, of, PCliente, pEmpresa, destino);
        corpo.insert(corpo.end(), l.begin(), l.end());
    }

    const std::string creditoSql =
        "SELECT DATA_AUTORIZACAO,DATA_VENCIMENTO,LIMITE_CREDITO,VENDA_CH_PREDATADO,VENDA_CREDIARIO,CONDICAO_PAGTO_PADRAO,"
        "PERC_DIFERENCIACAO_PRECO,ATRASO_MAXIMO,VALOR_CONCEITO,FORCA_COND_PAGTO,PERC_DIFERENCIACAO_SERVICO,"
        "TIPO_AJUSTE_PRECO,GERAR_TAXA_COBRANCA,DESCONTO_FINANCEIRO,FORMA_APLICACAO_DIFERENCIACAO "
        "FROM DBA.TBUNICLIFORCREDITO WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA ";
    abre(of, creditoSql, PCliente, &pEmpresa);
    abre(co, creditoSql, PCliente, &destino);
    // The credit row is considered only when the official one exists, so a contingency-only credit
    // row is left as it is.
    if (!of.Eof()) {
        if (!co.Eof()) {
            instrucao(corpo, "TBUNICLIFORCREDITO", PCliente, diferencas(kAtualizaCredito, of, &co), ondeEmpresa);
        } else {
            const auto l = Insercao("TBUNICLIFORCREDITO", kCredito, of, PCliente, pEmpresa, destino);
            corpo.insert(corpo.end(), l.begin(), l.end());
        }
    }

    // Each person record is skipped when the official database lacks it. When contingency lacks
    // it, it is compared against empty values.
    for (const auto& [tabela, cols] : {std::pair{"TBUNIPFISICA", &kAtualizaFisica}, std::pair{"TBUNIPJURIDICA", &kAtualizaJuridica}}) {
        const std::string sql = std::string("SELECT * FROM DBA.") + tabela + " WHERE CODIGO = :CODIGO  ";
        abre(of, sql, PCliente, nullptr);
        if (of.Eof()) continue;
        abre(co, sql, PCliente, nullptr);
        instrucao(corpo, tabela, PCliente, diferencas(*cols, of, co.Eof() ? nullptr : &co), "WHERE CODIGO = " + codigo);
    }
    of.Close();
    co.Close();
    if (corpo.empty()) return false;

    Lote l = base.lote();
    // The differences sit between desliga and liga, in the same way insere wraps its inserts.
    l.desliga();
    l << corpo;
    l.liga();
    ctx.probe(true);
    base.grava(l);
    return true;
}

}  // namespace talvex::transfer::cliente
