// The update path of the product copy: the product's columns overwritten with the official values,
// the grid and stock-place rows it lacks added; one batch, saved and written whole or not at all.
#include "forms/cadastros/ProdutoColunas.h"
#include "forms/cadastros/ProdutoPassos.h"
#include "forms/copiador/LeituraEmBloco.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/copiador/Valores.h"
#include "framework/SqlLiterals.h"

namespace talvex::transfer::produto {

using namespace copiador;

namespace {

// Null and the empty text count alike, so a blank official value is treated as missing.
bool vazio(const db::Field& f) { return f.IsNull() || f.AsString().empty(); }

// The column's Valor kind picks how its official value becomes a literal in the UPDATE text.
std::string valor(const db::Field& f, Valor tipo) {
    switch (tipo) {
    case Valor::Descricao: return Citado(f);
    case Valor::Texto: return TextoOuNulo(f);
    case Valor::Numero: return NumeroOuZero(f);
    }
    // This is reached only by a value outside the three kinds, and it gives an empty text.
    return {};
}

// The columns the update writes, with the settings and check boxes of this run.
std::vector<ColunaAtualizada> colunas(const AjustesCopia& a, db::Query* p) {
    // The order is: the start block, the optional DESCRICAO_FISCAL, the fiscal block, the optional
    // cost blocks, the end block, then the columns that depend on the official row.
    std::vector<ColunaAtualizada> v = kAtualizacaoInicio;
    // DESCRICAO_FISCAL is dropped only when NaoAtualizacaoDescFiscal is set and
    // DescricaoFiscalIgualDescricao is not; every other mix writes it.
    if (a.DescricaoFiscalIgualDescricao || !a.NaoAtualizacaoDescFiscal) v.push_back({"DESCRICAO_FISCAL", Valor::Texto});
    v.insert(v.end(), kAtualizacaoFiscal.begin(), kAtualizacaoFiscal.end());
    if (a.AtualizaDadosCusto) v.insert(v.end(), kAtualizacaoCusto.begin(), kAtualizacaoCusto.end());
    if (a.DadosCustoCTB) v.insert(v.end(), kAtualizacaoCustoCtb.begin(), kAtualizacaoCustoCtb.end());
    v.insert(v.end(), kAtualizacaoFim.begin(), kAtualizacaoFim.end());
    // Written only when the official value is not empty: an empty one leaves the column alone.
    auto seNaoVazio = [&](const char* nome) {
        // With no row (p null), every optional column is listed, so the read built from this list
        // covers every column an update could write.
        if (!p || !vazio(p->FieldByName(nome))) v.push_back({nome, Valor::Texto});
    };
    seNaoVazio("FAMILIA");
    if (a.UsaLInha) {
        seNaoVazio("IDLINHA");
        seNaoVazio("IDDIMENSAO");
    }
    // ALIQEST and ALIQMUN are always written, and a null official rate becomes 0.
    v.push_back({"ALIQEST", Valor::Numero});
    v.push_back({"ALIQMUN", Valor::Numero});
    seNaoVazio("STATUS");
    // The ICMS rule column needs UtilizaRegraicms on and NaoAtualizarRegraIcmsProd off.
    if (a.UtilizaRegraicms && !a.NaoAtualizarRegraIcmsProd) v.push_back({"ID_REGRAICMSVENDA", Valor::Texto});
    return v;
}

}  // namespace

// The key columns come first, then the update's columns for these settings with no row. This is
// the SELECT list of the official product read.
std::string ColunasDoProdutoAtualizado(const AjustesCopia& a) {
    std::string lista = "EMPRESA,CODIGO_INT";
    for (const ColunaAtualizada& col : colunas(a, nullptr)) lista += std::string(",") + col.nome;
    // The fiscal description may be written from DESCRICAO, already in the list.
    if (lista.find(",DESCRICAO_FISCAL") == std::string::npos) lista += ",DESCRICAO_FISCAL";
    return lista;
}

// The block read gives each product this same text before handing over its answers, so the text
// must depend only on the settings, company and product.
void PoeProdutoAtualizado(db::Query& q, const AjustesCopia& a, const std::string& empresa, const std::string& produto) {
    const std::string lista = ColunasDoProdutoAtualizado(a);
    q.Reset();
    q.SQL().Add("SELECT " + lista + " FROM DBA.TBESTPRODUTO WHERE EMPRESA = :EMPRESA AND CODIGO_INT = :CODIGO");
    q.ParamByName("EMPRESA").setAsString(empresa);
    q.ParamByName("CODIGO").setAsString(produto);
    Parametros(q.SQL());
}

namespace {

void abreProduto(db::Query& q, const AjustesCopia& a, const std::string& empresa, const std::string& produto) {
    PoeProdutoAtualizado(q, a, empresa, produto);
    q.Open();
}

// Each column becomes one line, and every line but the first starts with a comma. For example,
// columns FAMILIA then ALIQEST give "FAMILIA = …" and ",ALIQEST = 0". `p` must be open on the
// product's row, because the column list and every value are read from it.
void atualizaProduto(db::SqlText& t, db::Query& p, const AjustesCopia& a, const std::string& produto) {
    std::vector<std::string> l{"UPDATE DBA.TBESTPRODUTO SET "};
    bool primeira = true;
    for (const ColunaAtualizada& col : colunas(a, &p)) {
        const bool igualDescricao = std::string(col.nome) == "DESCRICAO_FISCAL" && a.DescricaoFiscalIgualDescricao;
        // With DescricaoFiscalIgualDescricao set, DESCRICAO_FISCAL takes the official DESCRICAO
        // value instead of its own.
        const db::Field& f = p.FieldByName(igualDescricao ? "DESCRICAO" : col.nome);
        l.push_back((primeira ? "" : ",") + std::string(col.nome) + " = " + valor(f, col.valor));
        primeira = false;
    }
    // The WHERE clause targets the destination company's product, not the official company's.
    l.push_back("WHERE EMPRESA = " + LiteralTexto(a.SisCodEmpresaDestino) +
                " AND CODIGO_INT = " + LiteralTexto(produto));
    SemParametros guarda(t);
    for (auto& s : l) t.Add(std::move(s));
}

// The official grid rows the destination lacks, each after its colour; only for a product with a grid.
void adicionaGrade(db::SqlText& t, ContextoCopia& c, const std::string& empresa, const std::string& produto) {
    const std::string& destino = c.ajustes.SisCodEmpresaDestino;
    // This reuses the product query, so Atualiza must close the product's row before this runs.
    db::Query& g = c.QueryTrabalhoProduto;
    AbreLinhasDoProduto(g, "TBESTGRADE", empresa, produto);
    for (; !g.Eof(); g.Next()) {
        const Chave k{{"EMPRESA", db::Value(destino)}, {"PRODUTO", db::Value(produto)},
                      {"COR", g.FieldByName("COR").value()}, {"TAMANHO", g.FieldByName("TAMANHO").value()}};
        // A grid row the destination already has (same colour and size) adds nothing to the batch.
        if (ExisteRegistro(c.QueryContingencia2, "TBESTGRADE", k)) continue;
        // The colour is created only if the contingency database lacks it, and its user is the
        // default user.
        t.Add("IF NOT EXISTS(SELECT NULL FROM DBA.TBESTCOR WHERE CODIGO = :COR) BEGIN insert into DBA.TBESTCOR "
              "(CODIGO,DESCRICAO,USUARIO) VALUES (:COR,:DESCRICAO," + LiteralTexto(c.ajustes.UsuarioPadrao) + ") END ");
        // The grid insert is guarded inside the statement too, so it does not fail if the row
        // appears before the batch runs.
        t.Add("IF NOT EXISTS(SELECT NULL FROM DBA.TBESTGRADE WHERE EMPRESA = :EMPRESA AND PRODUTO = :PRODUTO AND "
              "COR = :COR AND TAMANHO = :TAMANHO) BEGIN ");
        AdicionaLiteral(t, {"INSERT INTO DBA.TBESTGRADE (EMPRESA,PRODUTO,COR,TAMANHO,USUARIO,EXCLUIDO,ESTOQUE_BALANCO,"
                            "ESTOQUE_ORIGEM,QTD_VENDIDA_ACU_BALANCO,QTD_VENDIDA_ACU_ORIGEM,DATA_ULT_AUT_COMPRA,"
                            "DATA_ULT_ENTRADA,DATA_PRI_VENDA,DATA_ULT_VENDA,PRAZO_ULT_COMPRA,DATA_ULT_INVENTARIO,"
                            "REPOSICAO_SOLICITADA,QUANTIDADE_RESERVADA,CODIGO_BARRA,CODIGO_FABRICACAO,CODIGO_REFERENCIA,"
                            "QUANTIDADE_TRANSITO) "});
        t.Add("VALUES (" + LiteralTexto(destino) + ", " + LiteralTexto(produto) +
              ", :COR, :TAMANHO, 'ZUL', 'N', 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 'N', 0, :CODIGO_BARRA, "
              ":CODIGO_FABRICACAO, :CODIGO_REFERENCIA, 0) END ");
        // The named parameters (:COR, :TAMANHO, the codes) are filled from the official grid row.
        PreenchePorNome(t, g, {&destino, RegraObservacao::NaoSeAplica});
        // DESCRICAO is not a grid column; it comes from the official colour table through its own
        // query.
        t.ParamByName("DESCRICAO").setValue(DescricaoDaCor(c.QueryCor, g.FieldByName("COR").value()));
        // Parametros runs once per row, after that row's values are set and before the next row
        // adds lines with the same parameter names.
        Parametros(t);
    }
    g.Close();
}

// The official stock places the destination lacks; their stock only with AtualizarEstoqueCMP.
void adicionaAlmoxarifados(db::SqlText& t, ContextoCopia& c, const std::string& empresa, const std::string& produto) {
    const std::string& destino = c.ajustes.SisCodEmpresaDestino;
    db::Query& a = c.QueryTrabalhoProduto;
    AbreLinhasDoProduto(a, "TBESTPRODUTO_ALMOX", empresa, produto);
    // Without AtualizarEstoqueCMP, a new stock place starts with origin stock 0 instead of the
    // official figure.
    const std::string estoque = c.ajustes.AtualizarEstoqueCMP ? ":ESTOQUE_ORIGEM" : "0";
    for (; !a.Eof(); a.Next()) {
        const db::Value almox = a.FieldByName("ALMOX").value();
        const Chave k{{"EMPRESA", db::Value(destino)}, {"ALMOX", almox}, {"PRODUTO", db::Value(produto)},
                      {"COR", a.FieldByName("COR").value()}, {"TAMANHO", a.FieldByName("TAMANHO").value()}};
        // Stock places are matched on company, place, product, colour and size; a match is left as
        // it is.
        if (ExisteRegistro(c.QueryContingencia2, "TBESTPRODUTO_ALMOX", k)) continue;
        AdicionaLiteral(t, {"INSERT INTO DBA.TBESTPRODUTO_ALMOX (EMPRESA,ALMOX,PRODUTO,COR,TAMANHO,ESTOQUE_BALANCO,"
                            "ESTOQUE_ORIGEM,LOCALIZACAO_FISICA,USUARIO,STATUS,ORDEM,PERMITE_ESTOQUE_NEGATIVO) "});
        // The place code is written as a literal from the official row, and STATUS is always 'A'
        // in the added row.
        t.Add("VALUES (" + LiteralTexto(destino) + ", " + LiteralTexto(a.FieldByName("ALMOX").AsString()) + ", " +
              LiteralTexto(produto) + ", :COR, :TAMANHO, 0, " + estoque +
              ", :LOCALIZACAO_FISICA, :USUARIO, 'A', :ORDEM, :PERMITE_ESTOQUE_NEGATIVO)");
        PreenchePorNome(t, a);
        Parametros(t);
    }
    a.Close();
}

}  // namespace

bool Atualiza(Copiador& base, const std::string& pEmpresa, const std::string& PProduto) {
    ContextoCopia& ctx = base.ctx;
    db::Query& p = ctx.QueryTrabalhoProduto;
    ctx.probe(false);
    abreProduto(p, ctx.ajustes, pEmpresa, PProduto);
    // A product the official database lacks writes nothing and reports false, which
    // VerificaProduto records as skipped.
    if (p.Eof()) {
        p.Close();
        return false;
    }
    // POSSUI_GRADE must be read now, because the query is closed and reused for the grid and stock
    // places.
    const bool comGrade = p.FieldByName("POSSUI_GRADE").AsString() == "S";
    Lote lote = base.lote();
    lote.desliga();
    db::SqlText t;
    // The UPDATE is built while the product's row is still open; the next line closes it.
    atualizaProduto(t, p, ctx.ajustes, PProduto);
    p.Close();
    // Only a product marked 'S' gets missing grid rows added, unlike the insert path, which copies
    // the grid whatever the flag.
    if (comGrade) adicionaGrade(t, ctx, pEmpresa, PProduto);
    adicionaAlmoxarifados(t, ctx, pEmpresa, PProduto);
    lote << t;
    ctx.probe(true);
    lote.liga();
    // The whole batch goes through the Copiador in a single call to grava, with
    // VexFCLogProduto.txt as its log file.
    base.grava(lote, "VexFCLogProduto.txt");
    return true;
}

// This reads, in advance, the products Atualiza will read one by one, and hands each product's
// rows to `q`'s database component under that product's own read text.
void LeProdutosAtualizadosEmBloco(db::Query& q, const AjustesCopia& a, const std::string& empresa,
                                  const std::set<std::string>& produtos) {
    std::vector<std::pair<std::string, std::string>> chaves;  // each product with its key in the block
    std::vector<std::string> lidos;
    for (const std::string& p : produtos)
        if (std::optional<std::string> k = ChaveDoValor(db::Value(p))) {
            chaves.emplace_back(p, std::move(*k));
            lidos.push_back(p);
        }
    // When no product gives a key, no statement runs.
    if (lidos.empty()) return;
    const std::string e = LiteralTexto(empresa), de = ListaLiteral(lidos);
    // A failed block read (no lines) answers nothing ahead for its table. Otherwise each product
    // gets its read text set on `q`, followed by the rows under its key.
    const auto responde = [&](std::optional<LinhasEmBloco> l, const auto& poe) {
        if (!l) return;
        for (const auto& [p, k] : chaves) {
            poe(p);
            q.answerAhead(l->colunas, l->tira({k}));
        }
    };
    // One statement reads every listed product, keyed by CODIGO_INT, with the same columns as the
    // single read.
    responde(LeEmBloco(q, {"SELECT " + ColunasDoProdutoAtualizado(a) + " FROM DBA.TBESTPRODUTO WHERE EMPRESA = " + e +
                           " AND CODIGO_INT IN (" + de + ")"},
                       {"CODIGO_INT"}),
             [&](const std::string& p) { PoeProdutoAtualizado(q, a, empresa, p); });
    // Stock places and grid rows are each read in one statement keyed by PRODUTO, and each
    // product's answer carries the text PoeLinhasDoProduto would give for it.
    for (const char* t : {"TBESTPRODUTO_ALMOX", "TBESTGRADE"})
        responde(LeEmBloco(q, {"SELECT * FROM DBA." + std::string(t) + " WHERE EMPRESA = " + e + " AND PRODUTO IN (" + de + ")"},
                           {"PRODUTO"}),
                 [&](const std::string& p) { PoeLinhasDoProduto(q, t, empresa, p); });
}

}  // namespace talvex::transfer::produto
