#include "forms/replication/EstoquePassos.h"

#include "forms/replication/ReplicaCadastrosGerais.h"
#include "forms/transfer/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::replication::estoque {

using namespace transfer;

ResultadoCopia Percorre(ContextoEstoque& c, const Passo& p,
                        const std::function<Desfecho(Copiador&, ResultadoCopia&, db::Query&)>& linha) {
    ContextoCopia& ctx = c.produto.copia;
    const AjustesCopia& a = ctx.ajustes;
    p.legenda.setCaption(p.nome);
    p.barra.setPosition(0);
    Copiador base(ctx, {.passo = p.nome, .paraNaFalha = true});
    db::Query& q = ctx.QueryTrabalho;
    auto abre = [&](bool contagem) {
        q.Reset();
        q.SQL().Add(std::string(contagem ? "SELECT count(*) FROM dba." : "SELECT * FROM dba.") + p.tabela + " ");
        p.selecao(q, contagem);
        q.ParamByName("EMPRESA").setAsString(a.SisCodEmpresa);
        Parametros(q.SQL());
        q.Open();
    };
    ResultadoCopia r;
    try {
        abre(true);
        p.barra.setMax(q.Fields(0).AsInteger());
    } catch (...) {
        // The bar goes without a maximum; the selection below, which reads the same rows, decides
        // whether the step failed and writes its line.
        p.barra.setMax(0);
    }
    r += base.executa("seleção", [&](ResultadoCopia& res) {
        abre(false);
        // Off as a statement of its own, on again on every way out.
        TriggersDesligados triggers(ctx.QueryContingencia, a.SisUsuarioBD, a.DesabilitarTrigger, TextoAvulso::Recuado);
        base.paraCada(
            res, q,
            [&] {
                p.barra.stepBy(1);
                p.legenda.setCaption(std::string(p.contador) + std::to_string(p.barra.position()) + " de " +
                                     std::to_string(p.barra.max()));
                return linha(base, res, q);
            },
            [&] { return NomeRegistro(p.tabela, ChaveDestino(c, q, p.chave)); });
        q.Close();
        try {
            triggers.liga();
        } catch (...) {
            base.falha(res, "FIRE_TRIGGERS");
        }
    });
    p.barra.setMax(0);
    p.barra.setPosition(0);
    p.legenda.setCaption(r.ok() ? kLegendaSucesso : kLegendaFalhas);
    return r;
}

Chave ChaveDestino(ContextoEstoque& c, db::Query& o, const std::vector<std::string>& colunas) {
    Chave k{{"EMPRESA", db::Value(c.produto.copia.ajustes.SisCodEmpresaDestino)}};
    for (const auto& col : colunas) k.emplace_back(col, o.FieldByName(col).value());
    return k;
}

std::string Texto(db::Query& o, const char* campo) { return TextoOuNulo(o.FieldByName(campo)); }
std::string Numero(db::Query& o, const char* campo) { return NumeroOuZero(o.FieldByName(campo)); }
std::string Codigo(db::Query& o, const char* campo) { return Citado(o.FieldByName(campo)); }

void Gatilho(std::vector<std::string>& l, const AjustesCopia& a, bool ligado, const char* antes) {
    if (a.DesabilitarTrigger) l.push_back(antes + TriggerDentroDoBloco(a.SisUsuarioBD, ligado) + "END ");
}

std::vector<std::string> InsercaoAlmox(ContextoEstoque& c, db::Query& o) {
    const AjustesCopia& a = c.produto.copia.ajustes;
    std::vector<std::string> l;
    Gatilho(l, a, false);
    l.push_back("BEGIN ");
    l.push_back("INSERT INTO dba.TBESTPRODUTO_ALMOX");
    l.push_back("(EMPRESA,ALMOX,PRODUTO,COR,TAMANHO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,LOCALIZACAO_FISICA,");
    l.push_back("USUARIO,STATUS,ORDEM,PERMITE_ESTOQUE_NEGATIVO,USUARIO_ALTERACAO,QTD_MANTER)");
    l.push_back("VALUES");
    l.push_back("(" + LiteralTexto(a.SisCodEmpresaDestino) + "," + Numero(o, "ALMOX") + "," + Texto(o, "PRODUTO") + "," +
                Codigo(o, "COR") + "," + Codigo(o, "TAMANHO") + ",");
    // With the balance kept by the contingency database a new row starts from zero.
    l.push_back((c.produto.ajustes.AtualizarEstoqueCMP ? std::string("0") : Numero(o, "ESTOQUE_BALANCO")) + "," +
                Numero(o, "ESTOQUE_ORIGEM") + ",");
    l.push_back(Texto(o, "LOCALIZACAO_FISICA") + "," + Texto(o, "USUARIO") + "," + Texto(o, "STATUS") + "," +
                Texto(o, "ORDEM") + "," + (c.ajustes.AtualizarPEN ? "'S'" : Texto(o, "PERMITE_ESTOQUE_NEGATIVO")) + "," +
                Texto(o, "USUARIO_ALTERACAO") + "," + Numero(o, "QTD_MANTER") + ")");
    l.push_back("END ");
    Gatilho(l, a, true);
    return l;
}

void Executa(ContextoEstoque& c, std::vector<std::string> linhas, const char* traco) {
    ContextoCopia& ctx = c.produto.copia;
    const AjustesCopia& a = ctx.ajustes;
    PoeLiteral(ctx.QueryContingencia, std::move(linhas));
    SalvaTraco(ctx.QueryContingencia.SQL(), ArquivoTraco(a.DirSql, traco));
    ExecutaAtomico(ctx.QueryContingencia, ctx.DatabaseContingencia, a.DesabilitarTrigger, a.SisUsuarioBD);
}

}  // namespace talvex::replication::estoque
