// The insert path of the product copy: the lookup records, the product in two halves, its grid with
// the colours and its stock places, in one batch written whole or not at all.
#include "forms/cadastros/ProdutoColunas.h"
#include "forms/cadastros/ProdutoPassos.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/copiador/Referencias.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer::produto {

using namespace copiador;

namespace {

void abreProduto(db::Query& q, const std::string& empresa, const std::string& produto) {
    PoeLiteral(q, {"SELECT CAST(CARACTERISTICA AS VARCHAR(200)) AS CARACTERISTICA,TBESTPRODUTO.* FROM DBA.TBESTPRODUTO "
                   "WHERE EMPRESA = " + LiteralTexto(empresa) + " AND CODIGO_INT = " + LiteralTexto(produto)});
    q.Open();
}

std::string lista(const std::vector<std::string>& nomes, const std::string& antes) {
    std::string s;
    for (const auto& n : nomes) s += (s.empty() ? "" : ", ") + antes + n;
    return s;
}

// The product's insert for one pair of settings: its two lines of columns, then its values in
// two halves, each a template filled by name.
struct InsercaoDoProduto {
    std::string colunas, colunasSegunda;
    TextoPorNome valores, valoresSegunda;
};

InsercaoDoProduto montaInsercao(bool usaLinha, bool descricaoFiscalIgualDescricao) {
    std::vector<std::string> segunda = kInsercaoSegunda;
    if (usaLinha) segunda.insert(segunda.end(), kInsercaoLinha.begin(), kInsercaoLinha.end());
    segunda.insert(segunda.end(), kInsercaoFinal.begin(), kInsercaoFinal.end());
    std::vector<std::string> valores = segunda;
    for (auto& v : valores) {
        if (v == "DESCRICAO_FISCAL" && descricaoFiscalIgualDescricao) v = "DESCRICAO";
        if (v == "TEMPO_REPOSICAO") v = "tempo_reposicao";
    }
    return {"INSERT INTO DBA.TBESTPRODUTO (" + lista(kInsercaoPrimeira, "") + ",", lista(segunda, "") + ")",
            TextoPorNome({"VALUES (" + lista(kInsercaoPrimeira, ":") + ","}),
            TextoPorNome({lista(valores, ":") + ")"})};
}

// The same texts for every product of a run: made once for each pair of settings.
const InsercaoDoProduto& insercaoDoProduto(const AjustesCopia& a) {
    static const InsercaoDoProduto todas[2][2] = {{montaInsercao(false, false), montaInsercao(false, true)},
                                                  {montaInsercao(true, false), montaInsercao(true, true)}};
    return todas[a.UsaLInha ? 1 : 0][a.DescricaoFiscalIgualDescricao ? 1 : 0];
}

// The product's insert: its columns, then its values in two halves, the first with the
// destination company; an empty family, line or dimension is NULL.
void insereProduto(std::vector<std::string>& linhas, db::Query& p, const AjustesCopia& a) {
    const InsercaoDoProduto& ins = insercaoDoProduto(a);
    linhas.push_back(ins.colunas);
    linhas.push_back(ins.colunasSegunda);
    ins.valores.escreve(linhas, p, {&a.SisCodEmpresaDestino, RegraObservacao::NaoSeAplica});
    static constexpr const char* kVazios[] = {"FAMILIA", "IDLINHA", "IDDIMENSAO"};
    bool nulos[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!ins.valoresSegunda.tem(kVazios[i])) continue;
        const db::Value& v = p.FieldByName(kVazios[i]).value();
        nulos[i] = v.isNull() || (v.is<std::string>() && v.get<std::string>().empty());
    }
    ins.valoresSegunda.escreve(linhas, p, {}, [&](std::string_view nome) {
        for (std::size_t i = 0; i < 3; ++i)
            if (db::SameName(nome, kVazios[i])) return nulos[i];
        return false;
    });
}

// Every official grid row, each after its colour; whatever the product's POSSUI_GRADE.
void insereGrade(std::vector<std::string>& linhas, ContextoCopia& c, const std::string& empresa,
                 const std::string& produto) {
    db::Query& g = c.QueryTrabalhoProduto;
    AbreLinhasDoProduto(g, "TBESTGRADE", empresa, produto);
    for (; !g.Eof(); g.Next()) {
        db::SqlText t;
        const db::Value descricao = DescricaoDaCor(c.QueryCor, g.FieldByName("COR").value());
        AdicionaLiteral(t, {"IF NOT EXISTS(SELECT NULL FROM DBA.TBESTCOR WHERE CODIGO = :COR) BEGIN insert into "
                            "DBA.TBESTCOR (CODIGO,DESCRICAO,USUARIO) VALUES (:COR," + Literal(descricao) + "," +
                            LiteralTexto(c.ajustes.UsuarioPadrao) + ") END "});
        const Preenchimento regras{&c.ajustes.SisCodEmpresaDestino, RegraObservacao::NaoSeAplica};
        PreenchePorNome(t, g, regras);
        Parametros(t);
        linhas.insert(linhas.end(), t.Lines().begin(), t.Lines().end());
        static const TextoPorNome grade(
            {"INSERT INTO DBA.TBESTGRADE (EMPRESA,PRODUTO,COR,TAMANHO,USUARIO,EXCLUIDO,ESTOQUE_BALANCO,ESTOQUE_ORIGEM,"
             "QTD_VENDIDA_ACU_BALANCO,QTD_VENDIDA_ACU_ORIGEM,DATA_ULT_AUT_COMPRA,DATA_ULT_ENTRADA,DATA_PRI_VENDA,"
             "DATA_ULT_VENDA,PRAZO_ULT_COMPRA,DATA_ULT_INVENTARIO,REPOSICAO_SOLICITADA,QUANTIDADE_RESERVADA,CODIGO_BARRA,"
             "CODIGO_FABRICACAO,CODIGO_REFERENCIA,QUANTIDADE_TRANSITO) ",
             "VALUES (:EMPRESA, :PRODUTO, :COR, :TAMANHO, 'ZUL', :EXCLUIDO, 0, :ESTOQUE_ORIGEM, 0, 0, NULL, NULL, NULL, "
             "NULL, NULL, NULL, 'N', 0, :CODIGO_BARRA, :CODIGO_FABRICACAO, :CODIGO_REFERENCIA, 0)"});
        grade.escreve(linhas, g, regras);
    }
    g.Close();
}

TextoPorNome modeloAlmox(const std::string& estoque) {
    return TextoPorNome({"INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA,ALMOX,PRODUTO,COR,TAMANHO,ESTOQUE_BALANCO,"
                         "ESTOQUE_ORIGEM,LOCALIZACAO_FISICA,USUARIO,STATUS,ORDEM) ",
                         "VALUES (:EMPRESA, :ALMOX, :PRODUTO, :COR, :TAMANHO, 0, " + estoque +
                             ", :LOCALIZACAO_FISICA, :USUARIO, :STATUS, :ORDEM)"});
}

// Every official stock place; its stock only with "Replicar Alm?" ticked.
void insereAlmoxarifados(std::vector<std::string>& linhas, ContextoCopia& c, const std::string& empresa,
                         const std::string& produto) {
    db::Query& a = c.QueryTrabalhoProduto;
    AbreLinhasDoProduto(a, "TBESTPRODUTO_ALMOX", empresa, produto);
    static const TextoPorNome almox[2] = {modeloAlmox("0"), modeloAlmox(":ESTOQUE_ORIGEM")};
    const TextoPorNome& modelo = almox[c.ajustes.ReplicarAlm ? 1 : 0];
    for (; !a.Eof(); a.Next()) modelo.escreve(linhas, a, {&c.ajustes.SisCodEmpresaDestino, RegraObservacao::NaoSeAplica});
    a.Close();
}

}  // namespace

bool Insere(Copiador& base, const std::string& pEmpresa, const std::string& PProduto) {
    ContextoCopia& ctx = base.ctx;
    db::Query& p = ctx.QueryTrabalhoProduto;
    ctx.probe(false);
    abreProduto(p, pEmpresa, PProduto);
    if (p.Eof()) {
        p.Close();
        return false;
    }
    Lote lote = base.lote();
    // The lookups are read through an official query of their own: the product's row stays open.
    db::Query leitura;
    leitura.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    lote << InsercoesDeReferencias(ctx, p, ctx.QueryContingencia, leitura, kReferencias, pEmpresa);
    lote.desliga();
    std::vector<std::string> linhas;
    insereProduto(linhas, p, ctx.ajustes);
    insereGrade(linhas, ctx, pEmpresa, PProduto);
    insereAlmoxarifados(linhas, ctx, pEmpresa, PProduto);
    lote << linhas;
    ctx.probe(true);
    lote.liga();
    base.grava(std::move(lote), "");  // the insert path keeps no trace
    return true;
}

}  // namespace talvex::transfer::produto
