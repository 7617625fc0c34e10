/*
 * Copies one customer from the official database into the contingency database under the
 * destination company, as one SQL batch. VerificaCliente probes TBUNICLIFORDADOS and TBUNICLIFOR
 * and applies the registers-run skip rules. It then inserts the whole record, inserts only the
 * company part, hands over to Atualiza, or skips. insere reads the customer with abreCliente and
 * builds guarded INSERTs from the column tables through Insercao and Valor. It appends the
 * commercial-rule status updates and gives the batch to Copiador::grava. ctx.QueryCliente and
 * ctx.QueryContingencia2 are shared by all these steps, so each step resets the query before use
 * and closes it after.
 */
#include "forms/cadastros/Cliente.h"

#include "forms/cadastros/ClientePassos.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Referencias.h"
#include "forms/copiador/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer {

using namespace copiador;

namespace cliente {

// Writes one column as SQL text according to its Forma. Texto, Citado, Numero and Data read the
// query's field. Zero and Nulo are fixed texts. The code and company forms take the arguments, so
// those columns never come from the row. For example, a Zero column gives "0" whatever the
// official value is.
std::string Valor(const Coluna& col, db::Query& q, const std::string& codigo, const std::string& origem,
                  const std::string& destino) {
    switch (col.forma) {
    case Forma::Texto: return TextoOuNulo(q.FieldByName(col.nome));
    case Forma::Citado: return Citado(q.FieldByName(col.nome));
    case Forma::Numero: return NumeroOuZero(q.FieldByName(col.nome));
    case Forma::Data: return DataOuNulo(q.FieldByName(col.nome));
    case Forma::Zero: return "0";
    case Forma::Nulo: return "NULL";
    case Forma::CodigoTexto: return Quotedstr2(codigo);
    case Forma::CodigoCitado: return LiteralTexto(codigo);
    case Forma::EmpresaOrigem: return Quotedstr2(origem);
    case Forma::EmpresaDestino: return LiteralTexto(destino);
    }
    return {};
}

namespace {

// The customer with its company row, person records, credit row and what its lookups are called;
// the note whole, however long.
void abreCliente(db::Query& q, const std::string& empresa, const std::string& codigo) {
    // Reset clears the SQL and parameters left by the previous user of the shared query.
    q.Reset();
    q.SQL().setLines({
        "SELECT TBUNICLIFORDADOS.*, ",
        "TBUNICLIFOR.*, ",
        "TBUNIPFISICA.*, ",
        "TBUNIPJURIDICA.*, ",
        "TBUNICLIFORCREDITO.*,",
        "COALESCE((SELECT 'N' WHERE TBUNICLIFORCREDITO.CODIGO IS NULL),'S') AS TEM_CREDITO, ",
        "COALESCE((SELECT 'N' WHERE TBUNIPFISICA.CODIGO IS NULL),'S') AS TEM_FISICA, ",
        "COALESCE((SELECT 'N' WHERE TBUNIPJURIDICA.CODIGO IS NULL),'S') AS TEM_JURIDICA, ",
        "TBGERAGENCIA.CODIGO_CIDADE AS CIDADEAGENCIA, TBRECATIVIDADE_ATUACAO.ATIVIDADE AS ATIVIDADEATUACAO, ",
        "TBRECATIVIDADE_ATUACAO2.ATIVIDADE AS ATIVIDADEATUACAOCONJUGE, TBESTCOMISSIONADO.ALMOX_PADRAO AS ALMOX_COMISSIONADO, ",
        "TBESTCOMISSIONADO.ID_USUARIO AS USUARIO_COMISSIONADO, TBESTCOMISSIONADO.TIPO AS TIPO_COMISSIONADO, ",
        "TBESTTRANSPORTADORA.CODIGO_CIDADE AS CIDADETRANSPORTADORA ",
        "FROM DBA.TBUNICLIFORDADOS ",
        "JOIN DBA.TBUNICLIFOR ON TBUNICLIFOR.CODIGO = TBUNICLIFORDADOS.CODIGO ",
        "LEFT OUTER JOIN DBA.TBUNIPFISICA ON TBUNIPFISICA.CODIGO = TBUNICLIFORDADOS.CODIGO ",
        "LEFT OUTER JOIN DBA.TBUNIPJURIDICA ON TBUNIPJURIDICA.CODIGO = TBUNICLIFORDADOS.CODIGO ",
        "LEFT OUTER JOIN DBA.TBUNICLIFORCREDITO ON TBUNICLIFORCREDITO.EMPRESA = TBUNICLIFOR.EMPRESA AND "
        "TBUNICLIFORCREDITO.CODIGO = TBUNICLIFOR.CODIGO ",
        "LEFT OUTER JOIN DBA.TBGERAGENCIA ON TBGERAGENCIA.BANCO = TBUNICLIFORDADOS.BANCO AND "
        "TBGERAGENCIA.AGENCIA = TBUNICLIFORDADOS.AGENCIA ",
        "LEFT OUTER JOIN DBA.TBESTTRANSPORTADORA ON TBESTTRANSPORTADORA.CODIGO = TBUNICLIFORDADOS.TRANSPORTADORA ",
        "LEFT OUTER JOIN DBA.TBRECATIVIDADE_ATUACAO ON TBRECATIVIDADE_ATUACAO.CODIGO = TBUNICLIFORDADOS.ATUACAO ",
        "LEFT OUTER JOIN DBA.TBESTCOMISSIONADO ON TBESTCOMISSIONADO.EMPRESA = TBUNICLIFOR.EMPRESA AND "
        "TBESTCOMISSIONADO.CODIGO = TBUNICLIFOR.COMISSIONADO ",
        "LEFT OUTER JOIN DBA.TBHOTNACIONALIDADE ON TBHOTNACIONALIDADE.CODIGO = TBUNIPFISICA.NACIONALIDADE ",
        "LEFT OUTER JOIN DBA.TBRECATIVIDADE_ATUACAO TBRECATIVIDADE_ATUACAO2 ON TBRECATIVIDADE_ATUACAO2.CODIGO = "
        "TBUNIPFISICA.ATUACAO_CONJUGE ",
        "WHERE TBUNICLIFOR.CODIGO = :Codigo and TBUNICLIFOR.EMPRESA = :EMPRESA ",
    });
    q.ParamByName("Codigo").setAsString(codigo);
    q.ParamByName("EMPRESA").setAsString(empresa);
    Parametros(q.SQL());
    q.Open();
}

// Wraps the insert lines between a guard line and a closing line, so each table's insert sits in
// its own IF NOT EXISTS block and runs only if the row is still missing when the batch executes.
void guardado(std::vector<std::string>& l, const std::string& guarda, std::vector<std::string> insercao,
              const std::string& fim) {
    l.push_back(guarda);
    l.insert(l.end(), insercao.begin(), insercao.end());
    l.push_back(fim);
}

// The links whose official status is not empty and differs from the contingency one (a missing
// link counts as an empty status). Links are never inserted here.
void statusDasRegras(std::vector<std::string>& l, ContextoCopia& c, const std::string& codigo) {
    db::Query& q = c.QueryCliente;
    q.Reset();
    q.SQL().Add("SELECT * ");
    q.SQL().Add("FROM DBA.tbunicliforregracomercial WHERE CLIENTE = :CODIGO  ");
    q.ParamByName("CODIGO").setAsString(codigo);
    Parametros(q.SQL());
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string status = q.FieldByName("STATUS").AsString();
        // An empty official status is skipped, so blanking a status in the official database never
        // clears it in contingency.
        if (status.empty()) continue;
        db::Query& cont = c.QueryContingencia2;
        cont.Reset();
        cont.SQL().Add("SELECT * ");
        cont.SQL().Add("FROM DBA.tbunicliforregracomercial WHERE CLIENTE = :CODIGO AND ID_REGRACOMERCIAL = :ID_REGRACOMERCIAL ");
        cont.ParamByName("CODIGO").setAsString(codigo);
        cont.ParamByName("ID_REGRACOMERCIAL").setValue(q.FieldByName("ID_REGRACOMERCIAL").value());
        Parametros(cont.SQL());
        cont.Open();
        // A missing contingency link yields an empty text, which always differs from the non-empty
        // official status.
        const std::string atual = cont.Eof() ? std::string() : cont.FieldByName("STATUS").AsString();
        cont.Close();
        if (atual == status) continue;
        // The status and the rule id are both written as text literals through LiteralTexto.
        l.push_back("UPDATE   DBA.tbunicliforregracomercial SET STATUS = " + LiteralTexto(status));
        l.push_back("WHERE CLIENTE = " + LiteralTexto(codigo) + " AND ID_REGRACOMERCIAL = " +
                    LiteralTexto(q.FieldByName("ID_REGRACOMERCIAL").AsString()));
    }
    // The query is closed so that the next step can reuse ctx.QueryCliente.
    q.Close();
}

// The insert path: with the data row when `comDados`, else only the company's part.
bool insere(Copiador& base, const std::string& pEmpresa, const std::string& codigo, bool comDados, bool VexFC) {
    ContextoCopia& ctx = base.ctx;
    const AjustesCopia& a = ctx.ajustes;
    const std::string& destino = a.SisCodEmpresaDestino;
    db::Query& q = ctx.QueryCliente;
    // The official database is probed before it is read, and probe(true) comes before the write to
    // contingency. VerificaCliente ends with the same official probe.
    ctx.probe(false);
    abreCliente(q, pEmpresa, codigo);
    // If the official database lacks the customer, nothing is written and the caller reports it as
    // skipped.
    if (q.Eof()) {
        q.Close();
        return false;
    }
    // This check is made before the batch is built, because it decides whether the company-level
    // lookup records are added.
    const bool empresaExiste = base.existe(ctx.QueryContingencia2, "TBUNICLIFOR",
                                           {{"EMPRESA", db::Value(destino)}, {"CODIGO", db::Value(codigo)}});
    Lote lote = base.lote();
    // desliga after the opening BEGIN and liga before the final END keep every generated statement
    // between them.
    lote << (comDados ? "BEGIN " : "BEGIN");
    lote.desliga();
    // The lookups are read through the official query that holds the customer: its row is read
    // again afterwards.
    db::Query leitura;
    leitura.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    std::vector<std::string> l;
    // Lookup records named by the data row are copied only for a full insert and never in the
    // registers run.
    if (comDados && !VexFC) {
        const auto r = InsercoesDeReferencias(ctx, q, ctx.QueryContingencia, leitura, kReferenciasCadastro, pEmpresa);
        l.insert(l.end(), r.begin(), r.end());
    }
    const std::string chave = LiteralTexto(codigo);
    if (comDados) {
        guardado(l, "IF NOT EXISTS (SELECT NULL FROM DBA.TBUNICLIFORDADOS WHERE CODIGO = " + chave + ") BEGIN ",
                 Insercao("TBUNICLIFORDADOS", kDados, q, codigo, pEmpresa, destino), "END");
        // Person records are inserted only when abreCliente's joins found them, which the TEM_
        // flags say.
        if (q.FieldByName("TEM_FISICA").AsString() == "S")
            guardado(l, "IF NOT EXISTS (SELECT NULL FROM DBA.TBUNIPFISICA WHERE CODIGO = " + chave + " ) begin ",
                     Insercao("TBUNIPFISICA", kFisica, q, codigo, pEmpresa, destino), "END");
        if (q.FieldByName("TEM_JURIDICA").AsString() == "S")
            guardado(l, "IF NOT EXISTS (SELECT NULL FROM DBA.TBUNIPJURIDICA WHERE CODIGO = " + chave + " ) begin ",
                     Insercao("TBUNIPJURIDICA", kJuridica, q, codigo, pEmpresa, destino), "END");
    }
    // Company-level lookups such as the commission agent are copied only when the destination has
    // no company row yet. For example, a customer whose data row and company row both exist adds
    // none of them.
    if (!empresaExiste && !VexFC) {
        const auto r = InsercoesDeReferencias(ctx, q, ctx.QueryContingencia, leitura, kReferenciasEmpresa, pEmpresa);
        l.insert(l.end(), r.begin(), r.end());
    }
    // The list is copied before it is extended. The ICMS-rule columns and CODIGO_CALC are appended
    // only when the settings say the contingency table has them. Insercao pairs names and values
    // by position, so the appended columns stay aligned.
    std::vector<Coluna> empresa = kEmpresa;
    if (a.UtilizaRegraicms) empresa.insert(empresa.end(), kEmpresaRegraIcms.begin(), kEmpresaRegraIcms.end());
    if (a.ExisteCodigoCalc) empresa.push_back({"CODIGO_CALC", Forma::Texto});
    guardado(l, "IF NOT EXISTS (SELECT NULL FROM DBA.TBUNICLIFOR WHERE EMPRESA = " + LiteralTexto(destino) +
                    " AND CODIGO = " + chave + ") BEGIN  ",
             Insercao("TBUNICLIFOR", empresa, q, codigo, pEmpresa, destino), "END");
    if (q.FieldByName("TEM_CREDITO").AsString() == "S")
        guardado(l, "IF NOT EXISTS (SELECT NULL FROM DBA.TBUNICLIFORCREDITO WHERE EMPRESA = " + LiteralTexto(destino) +
                        " AND CODIGO = " + chave + ") begin ",
                 Insercao("TBUNICLIFORCREDITO", kCredito, q, codigo, pEmpresa, destino), "end");
    // Closed before statusDasRegras, which reopens ctx.QueryCliente for the links.
    q.Close();
    // The status updates go into the same batch after the inserts, so one grava writes everything.
    statusDasRegras(l, ctx, codigo);
    lote << l;
    lote.liga();
    lote << "END";
    ctx.probe(true);
    base.grava(lote);
    // Returns true once the batch is written, even if every guard skips its insert at run time,
    // because the guards are evaluated by the server.
    return true;
}

}  // namespace

// Walks the columns once and builds the name list and the value list in step, so the n-th value
// always belongs to the n-th name. It returns the INSERT line and the VALUES line as two batch
// lines. For example, {CODIGO CodigoCitado, SEXO Texto} gives "(CODIGO,SEXO)" and the code's
// literal followed by the SEXO field's text.
std::vector<std::string> Insercao(const std::string& tabela, const std::vector<Coluna>& colunas, db::Query& q,
                                  const std::string& codigo, const std::string& empresaOrigem,
                                  const std::string& empresaDestino) {
    std::string nomes, valores;
    for (const Coluna& col : colunas) {
        nomes += (nomes.empty() ? "" : ",") + std::string(col.nome);
        valores += (valores.empty() ? "" : ",") + Valor(col, q, codigo, empresaOrigem, empresaDestino);
    }
    return {"   INSERT INTO DBA." + tabela + " (" + nomes + ")", "   VALUES (" + valores + ")"};
}

}  // namespace cliente

ResultadoCopia VerificaCliente(ContextoCopia& ctx, const std::string& pEmpresa, const std::string& PCliente,
                               bool /*Reprocessando*/, bool Fornecedor, bool VexFC) {
    // An empty code returns a default result without touching either database.
    if (PCliente.empty()) return {};
    const AjustesCopia& a = ctx.ajustes;
    // Automatic runs get a default Falha. Manual runs report failures in a message box that starts
    // with this prefix.
    const Falha canal = a.Automatico ? Falha{} : Falha{CanalFalha::Mensagem, "O seguinte erro ocorreu : "};
    Copiador base(ctx, {.passo = "Cliente", .canal = canal, .traco = "VexFCLogCliente.txt"});
    ResultadoCopia r = base.um("TBUNICLIFORDADOS (CODIGO = " + LiteralTexto(PCliente) + ")", [&] {
        ctx.probe(true);
        // The data row is keyed by code alone, so it counts as present whichever company
        // registered it.
        const bool dados = base.existe("TBUNICLIFORDADOS", {{"CODIGO", db::Value(PCliente)}});
        const bool atualizar = a.CliAtualizar;
        bool escreveu = false;
        // This empty branch is the registers-run skip. It skips when updating is off and the data
        // row exists, or when updating is on but RepCliente is off and the data row is missing.
        // For example, CliAtualizar true, RepCliente false and no data row means no write, and the
        // result is Ignorado.
        if (VexFC && ((!atualizar && dados) || (atualizar && !a.RepCliente && !dados))) {
        } else if (!dados) {
            escreveu = cliente::insere(base, pEmpresa, PCliente, true, VexFC);
        } else if (VexFC) {
            escreveu = cliente::Atualiza(base, pEmpresa, PCliente);
        } else if (!base.existe("TBUNICLIFOR", {{"EMPRESA", db::Value(a.SisCodEmpresaDestino)}, {"CODIGO", db::Value(PCliente)}})) {
            escreveu = cliente::insere(base, pEmpresa, PCliente, false, VexFC);
        }
        return escreveu ? Desfecho::Copiado : Desfecho::Ignorado;
    });
    if (!Fornecedor) {
        try {
            // The closing probe of the official database runs only for customers. If it fails, the
            // failure is recorded as "Conexão" on the result that has already been computed.
            ctx.probe(false);
        } catch (...) {
            base.falha(r, "Conexão");
        }
    }
    return r;
}

}  // namespace talvex::transfer
