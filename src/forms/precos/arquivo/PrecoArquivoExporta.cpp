// The export of the price files: the company's price items and every values row into the two
// dBASE tables, the package of those two tables only, and the send.
#include <functional>
#include <optional>

#include "forms/copiador/Copiador.h"
#include "forms/precos/arquivo/PrecoArquivo.h"
#include "forms/precos/arquivo/PrecoArquivoLayout.h"
#include "forms/precos/arquivo/PrecoArquivoProgramas.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication {

namespace fs = std::filesystem;
using namespace copiador;
using namespace precoarquivo;

namespace {

const char* const kPasso = "Gerar preço arquivo";

// Every row of the selection into the table, the caption said first. A row the table cannot hold
// as it is stops the export: a package without it would be taken for the whole price table. The
// table gets its name only once written whole.
ResultadoCopia EscreveTabela(ContextoPrecoArquivo& c, const fs::path& arquivo, const std::vector<CampoPreco>& layout,
                             const char* chave, const char* legenda, const std::function<void(db::Query&)>& selecao) {
    ContextoCopia& ctx = c.copia;
    Copiador base(ctx, {.passo = kPasso, .registro = arquivo.filename().string(), .paraNaFalha = true});
    db::Query& origem = ctx.QueryPesquisa;
    std::optional<dbase::EscritaDbf> tabela;
    return base.copia(
        {.query = &origem,
         .prepara =
             [&] {
                 Legenda(c, legenda);
                 tabela.emplace(arquivo, CamposDe(layout));
                 return true;
             },
         .linhas = selecao,
         .depois = [&](const ResultadoCopia&) { tabela->fecha(); }},
        [&] {
            std::vector<std::optional<std::string>> valores;
            for (const CampoPreco& k : layout) valores.push_back(TextoParaDbf(origem.FieldByName(k.coluna), k.campo.tipo));
            tabela->adiciona(valores);
            return Desfecho::Copiado;
        },
        [&] {
            return arquivo.filename().string() + " (" + chave + " = " + origem.FieldByName(chave).AsString() + ")";
        });
}

}  // namespace

ResultadoCopia ReplicaPrecosArquivo(ContextoPrecoArquivo& c) {
    ContextoCopia& ctx = c.copia;
    const fs::path preco = c.pastaPrograma / ArquivoPreco, valores = c.pastaPrograma / ArquivoPrecoValores;
    Remove(valores);
    Remove(preco);
    const fs::path pacote = PacotePreco(c);

    ResultadoCopia r = EscreveTabela(c, preco, LayoutPreco(), "PRODUTO", "Gerando preço...", [&](db::Query& q) {
        q.SQL().Add("SELECT ");
        q.SQL().Add("CAST(CODIGO_TABELA AS VARCHAR(5)) AS CODIGO_TABELA,PRODUTO,COR,TAMANHO,STATUS,"
                    "cast(ID_TABPRECOVALORES as varchar(30)) as ID_TABPRECOVALORES ");
        q.SQL().Add("FROM dba.TBESTITENSTABELAPRECO");
        q.SQL().Add("WHERE EMPRESA = :EMPRESA");
        q.ParamByName("EMPRESA").setValue(ctx.ajustes.SisCodEmpresa);
        Parametros(q.SQL());
    });
    if (!r.interrompida)
        r += EscreveTabela(c, valores, LayoutPrecoValores(), "ID_TABPRECOVALORES", "Gerando preço valores...",
                           [](db::Query& q) {
                               q.SQL().Add("SELECT ");
                               q.SQL().Add("CAST(ID_TABPRECOVALORES AS VARCHAR(30)) AS ID_TABPRECOVALORES,LUCRO_LIQUIDO,"
                                           "CUSTO_OPERACIONAL,");
                               q.SQL().Add("COMISSAO_EXCEDENTE,COMISSAO_VENDA,PRECO_VENDA_INFORMADO,");
                               q.SQL().Add("PRECO_VENDA_SUGERIDO,PRECO_VENDA_MINIMO,QUANTIDADE_MINIMA,");
                               q.SQL().Add("QUANTIDADE_LIMITE,QUANTIDADE_VENDIDA,PRECO_VENDA_AUTOMATICO,");
                               q.SQL().Add("PRECO_VENDA_MINIMO_LIB,PERC_VENDA_MINIMO,PERC_VENDA_MINIMO_LIB,");
                               q.SQL().Add("PRECO_VENDA_OFFLINE,LUCRO_LIQUIDO_VALOR,OPERA_LUCRO_LIQUIDO_FIXO,");
                               q.SQL().Add("TIPO_LUCRO_LIQUIDO,VALOR_MARKUP,DATA_ULT_ATUALIZACAO,");
                               q.SQL().Add("USUARIO_ATUALIZOU,EMPRESA_CADASTRO,STATUS ");
                               q.SQL().Add("FROM dba.TBESTITENSTABELAPRECOVALORES ");
                           });
    // A table that could not be read or written whole: nothing is packed or sent, and no table of
    // this export stays behind.
    if (r.interrompida) {
        Remove(valores);
        Remove(preco);
        ctx.LabelInfoCad.setCaption("");
        return r;
    }

    Espera(c, c.esperas.antesDoPacote);
    Remove(pacote);
    Legenda(c, "Compactando arquivos...");
    // The two tables by name: other unloads lying in the folder stay on this station.
    std::string erro = Roda(c.programas.compactador, {"a", "-tzip", pacote.string(), preco.string(), valores.string()});
    Espera(c, c.esperas.aposPacote);
    EsperaEmUso(c, pacote);

    // A pack that failed may have left part of a package: that is never sent nor kept.
    if (!erro.empty()) {
        Remove(pacote);
        RegistraFalha(ctx, {}, kPasso, pacote.filename().string(), erro, r);
    } else if (!fs::exists(pacote)) {
        RegistraFalha(ctx, {}, kPasso, pacote.filename().string(), "pacote não foi criado; nada enviado", r);
    } else {
        Legenda(c, "Enviando para ftp...");
        erro = Roda(c.programas.transferencia, {"E", pacote.string(), pacote.filename().string()});
        if (!erro.empty()) RegistraFalha(ctx, {}, kPasso, pacote.filename().string(), erro, r);
        Espera(c, c.esperas.aposEnvio);
    }
    ctx.LabelInfoCad.setCaption("");
    return r;
}

}  // namespace talvex::replication
