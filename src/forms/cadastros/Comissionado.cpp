/*
 * Copies one salesperson, and its type when the destination lacks that type, from the official
 * database into the contingency one as a single batch. VerificaComissionado first checks the
 * destination for the salesperson under the destination company. It then reads the source row,
 * joined to its type, through abreOrigem, and builds one begin…END batch from insereTipo and
 * insereComissionado, which the Copiador writes. CadastraComissionadoNovo1Click only asks for a
 * code and runs the same copy.
 */
#include "forms/cadastros/Comissionado.h"

#include "forms/cadastros/CadastroInformado.h"
#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "framework/SqlLiterals.h"
#include "framework/UniUteis.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// Reset clears whatever statement and parameters the context's work query last held before the new
// lines are set.
void abreOrigem(db::Query& origem, const std::string& empresa, const std::string& codigo) {
    origem.Reset();
    // KEY JOIN is an inner join, so a salesperson without a matching type row gives no row and the
    // copy ends as skipped. The type's columns are aliased because TBESTCOMISSIONADO.* carries its
    // own TIPO and USUARIO.
    origem.SQL().setLines({
        "SELECT TBESTCOMISSIONADO.* ,",
        "  TBESTTIPOCOMISSIONADO.DESCRICAO AS DESCRICAOTIPOCOMISSIONADO,",
        "  TBESTTIPOCOMISSIONADO.USUARIO AS USUARIOTIPOCOMISSIONADO  ,",
        "  TBESTTIPOCOMISSIONADO.TIPO AS TIPOCOMISSIONADO ",
        "FROM DBA.TBESTCOMISSIONADO",
        "KEY JOIN DBA.TBESTTIPOCOMISSIONADO",
        "WHERE TBESTCOMISSIONADO.EMPRESA = :EMPRESA AND",
        "  TBESTCOMISSIONADO.CODIGO  = :CODIGO",
    });
    origem.ParamByName("EMPRESA").setAsString(empresa);
    origem.ParamByName("CODIGO").setAsString(codigo);
    Parametros(origem.SQL());
    origem.Open();
}

// The type row's statement, inlined.
std::vector<std::string> insereTipo(db::Query& origem) {
    db::SqlText t;
    t.setLines({"INSERT INTO DBA.TBESTTIPOCOMISSIONADO", "  (CODIGO,DESCRICAO,USUARIO,TIPO)",
                "VALUES (:CODIGO,:DESCRICAO,:USUARIO,:TIPO)"});
    // The type row's key is the salesperson's TIPO, while the type's own TIPO column comes through
    // the TIPOCOMISSIONADO alias.
    t.ParamByName("CODIGO").setValue(origem.FieldByName("TIPO").value());
    t.ParamByName("DESCRICAO").setValue(origem.FieldByName("DESCRICAOTIPOCOMISSIONADO").value());
    t.ParamByName("USUARIO").setValue(origem.FieldByName("USUARIOTIPOCOMISSIONADO").value());
    t.ParamByName("TIPO").setValue(origem.FieldByName("TIPOCOMISSIONADO").value());
    Parametros(t);
    return t.Lines();
}

// The salesperson's statement, filled by name and inlined; ID_USUARIO is always NULL.
std::vector<std::string> insereComissionado(db::Query& origem, const std::string& empresaDestino) {
    db::SqlText c;
    c.setLines({
        "INSERT INTO DBA.TBESTCOMISSIONADO",
        " (EMPRESA,CODIGO,NOME,COMISSAO_PRODUTO,COMISSAO_ADICIONAL,ID_USUARIO,TIPO,ATIVO,USUARIO,",
        "COMISSAO_VENDAS_GERAL,TELEFONE,CELULAR,EMAIL,NIVEL_ACOMP_PROPOSTA,COMISSAO_MARGEM_LUCRO,",
        "ALMOX_PADRAO,PERMISSAO_VENDA,PARAMETRO_IMPRESSAO,CPF_CNPJ,LOCAL_COBRANCA)",
        "VALUES (:EMPRESA,:CODIGO,:NOME,:COMISSAO_PRODUTO,:COMISSAO_ADICIONAL,null,:TIPO,:ATIVO,:USUARIO,",
        ":COMISSAO_VENDAS_GERAL,:TELEFONE,:CELULAR,:EMAIL,:NIVEL_ACOMP_PROPOSTA,:COMISSAO_MARGEM_LUCRO,",
        ":ALMOX_PADRAO,:PERMISSAO_VENDA,:PARAMETRO_IMPRESSAO,:CPF_CNPJ,:LOCAL_COBRANCA)",
    });
    // Parameters are filled from the source row's fields of the same name, with the destination
    // company also passed in.
    PreenchePorNome(c, origem, {&empresaDestino, RegraObservacao::NaoSeAplica});
    Parametros(c);
    return c.Lines();
}

}  // namespace

ResultadoCopia VerificaComissionado(ContextoCopia& ctx, const std::string& pEmpresa, const std::string& PCodigo,
                                    bool /*Reprocessando*/) {
    Copiador base(ctx, {.passo = "Comissionado",
                        .canal = {CanalFalha::Mensagem, "O Seguinte Erro ao tentar salvar comissionado : "},
                        .escrita = Escrita::Simples});
    // The destination company keys both the presence check and the insert, while the source is
    // read under pEmpresa.
    const std::string& destino = ctx.ajustes.SisCodEmpresaDestino;
    return base.um("TBESTCOMISSIONADO (EMPRESA = " + Literal(db::Value(pEmpresa)) + ", CODIGO = " +
                       Literal(db::Value(PCodigo)) + ")",
                   [&] {
        ctx.probe(true);
        if (base.existe("TBESTCOMISSIONADO", {{"EMPRESA", db::Value(destino)}, {"CODIGO", db::Value(PCodigo)}}))
            return Desfecho::Ignorado;
        ctx.probe(false);
        db::Query& origem = ctx.QueryTrabalho;
        abreOrigem(origem, pEmpresa, PCodigo);
        Lote lote = base.lote();
        if (origem.Eof()) {
            // Nothing to copy: the batch is an empty compound statement.
            origem.Close();
            lote << "BEGIN" << "END";
            ctx.probe(true);
            base.grava(lote);
            return Desfecho::Ignorado;
        }
        // Every statement of the copy goes into one begin…END block, written by a single grava.
        lote << "begin";
        const std::string tipo = origem.FieldByName("TIPO").AsString();
        // The type's insert precedes the salesperson's, so the salesperson's TIPO already has its
        // row when the batch runs. The type table is checked by CODIGO alone, matching its insert,
        // which has no EMPRESA column. An empty TIPO skips both the check and the insert.
        if (!tipo.empty() && !base.existe("TBESTTIPOCOMISSIONADO", {{"CODIGO", origem.FieldByName("TIPO").value()}}))
            lote << insereTipo(origem);
        lote << insereComissionado(origem, destino) << "END";
        // Closing before the write is possible because every source value is already inlined in
        // the batch text.
        origem.Close();
        ctx.probe(true);
        base.grava(lote);
        return Desfecho::Copiado;
    });
}

void CadastraComissionadoNovo1Click(ContextoCopia& ctx, const std::string& empresa) {
    // VerificaComissionado's result is dropped here, so a failure reaches the user only through
    // the message channel its Copiador was given.
    CadastraInformado(ctx, "Novo Comissionado", "Informe o Comissionado", 3,
                      [&](const std::string& codigo) { VerificaComissionado(ctx, empresa, codigo, false); });
}

}  // namespace talvex::transfer
