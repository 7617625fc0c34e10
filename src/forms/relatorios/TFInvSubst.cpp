#include "forms/relatorios/TFInvSubst.h"

#include "forms/comum/CamposDePeriodo.h"
#include "forms/relatorios/Listagem.h"
#include "framework/UniUteis.h"
#include "platform/report/Saida.h"
#include "platform/rtl/DateTime.h"

namespace talvex::tools {

namespace {

// Ordered by what the report groups on within the description's order, so that one product,
// colour and size is one group even when two of them share a description; a colour, size or
// description missing prints empty, the rest of the line stays.
const std::vector<std::string> kConsulta = {
    "SELECT TBESTINVENTARIO.NUMERO_INVENTARIO AS CODIGO,USUARIO_ENCERROU AS USUARIO,DATE(DATA_ENCERRAMENTO) AS DATA, ",
    "CODIGO_PRODUTO,isnull(TBESTPRODUTO.DESCRICAO,'') + ' ' + isnull(TBESTCOR.DESCRICAO,'') + ' ' + "
    "isnull(TBESTGRADE.TAMANHO,'') AS DESCRICAO,QTD_CONTADA,DIFERENCA, ",
    "isnull(CODIGO_PRODUTO,'') + isnull(COR_PRODUTO,'') + isnull(TAMANHO_PRODUTO,'') AS CODIGO_COMPOSTO",
    "FROM DBA.TBESTINVENTARIO",
    "JOIN DBA.TBESTLOTEINVENTARIO ON TBESTLOTEINVENTARIO.EMPRESA = TBESTINVENTARIO.EMPRESA AND",
    "   TBESTLOTEINVENTARIO.NUMERO_INVENTARIO = DBA.TBESTINVENTARIO.NUMERO_INVENTARIO",
    "JOIN DBA.TBESTPRODUTO ON TBESTLOTEINVENTARIO.EMPRESA = TBESTPRODUTO.EMPRESA AND",
    "   TBESTLOTEINVENTARIO.CODIGO_PRODUTO = DBA.TBESTPRODUTO.CODIGO_INT",
    "LEFT OUTER JOIN DBA.TBESTGRADE ON TBESTLOTEINVENTARIO.EMPRESA = TBESTGRADE.EMPRESA AND",
    "   TBESTLOTEINVENTARIO.CODIGO_PRODUTO = TBESTGRADE.PRODUTO AND",
    "   TBESTLOTEINVENTARIO.COR_PRODUTO = TBESTGRADE.COR AND",
    "   TBESTLOTEINVENTARIO.TAMANHO_PRODUTO = TBESTGRADE.TAMANHO",
    "LEFT OUTER JOIN DBA.TBESTCOR ON TBESTGRADE.COR = TBESTCOR.CODIGO AND TBESTCOR.CODIGO <> '00' ",
    "WHERE TBESTINVENTARIO.TIPO_INVENTARIO = 'T' AND QTD_CONTADA >= 0 ",
    "and  TBESTINVENTARIO.empresa = :empresa and (Date(DATA_ENCERRAMENTO) >= :DATAINI AND DATE(DATA_ENCERRAMENTO) <= "
    ":DATAFIM) ",
    "ORDER BY DESCRICAO, CODIGO_COMPOSTO ",
};

}  // namespace

std::unique_ptr<db::MemTable> NovaTabelaInvSubst() {
    using db::FieldType;
    return std::make_unique<db::MemTable>(
        "tblRelInvSubst", std::vector<db::Column>{{"Id", FieldType::Integer, 0, 0},
                                                  {"Usuario", FieldType::Text, 15, 0},
                                                  {"Data", FieldType::Date, 0, 0},
                                                  {"Produto", FieldType::Text, 8, 0},
                                                  {"Descricao", FieldType::Text, 60, 0},
                                                  {"QTD_CONTADA", FieldType::Decimal, 0, 0},
                                                  {"DIF", FieldType::Decimal, 0, 0},
                                                  {"CodigoComposto", FieldType::Text, 15, 0}});
}

TFInvSubst::TFInvSubst(ContextoFerramentas c) : c_(std::move(c)) {
    setName("FInvSubst");
    setCaption("Relação prod. InvSubst");
    setBorderStyle(vcl::BorderStyle::Single);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(300);
    setClientHeight(150);
    for (vcl::Edit* e : {&EditDtInicio, &EditDtFinal}) {
        e->onKeyPress = [](char& k) { KeyPressNumerico(k); };
        e->onEnter = [e] { DataPeriodoEnter(*e); };
        e->onExit = [this, e] { DataPeriodoExit(*e, c_.Dialogos); };
    }
    BitBtnInicia.onClick = [this] { BitBtnIniciaClick(); };
    BitBtn5.onClick = [this] { BitBtn5Click(); };
    doCreate();
}

void TFInvSubst::BitBtnIniciaClick() {
    db::MemTable& t = *SQLMemTableRel;
    db::Query& q = CheckBoxFC.checked() ? c_.QueryContingencia : c_.QueryPesquisa;
    {
        Recolha r(t);
        q.Reset();
        q.SQL().setLines(kConsulta);
        q.ParamByName("EMPRESA").setAsString(c_.SisCodEmpresa);
        q.ParamByName("DATAINI").setAsDate(rtl::StrToDate(EditDtInicio.text()));
        q.ParamByName("DATAFIM").setAsDate(rtl::StrToDate(EditDtFinal.text()));
        struct Fecha {
            db::Query& q;
            ~Fecha() { q.Close(); }
        } fecha{q};
        for (q.Open(); !q.Eof(); q.Next()) {
            const auto texto = [&](const char* f) { return db::Value(q.FieldByName(f).AsString()); };
            r.linha({{"Id", db::Value(static_cast<std::int64_t>(q.FieldByName("CODIGO").AsInteger()))},
                     {"Usuario", texto("USUARIO")},
                     {"Data", q.FieldByName("DATA").value()},
                     {"Produto", texto("CODIGO_PRODUTO")},
                     {"Descricao", texto("DESCRICAO")},
                     {"QTD_CONTADA", db::Value(q.FieldByName("QTD_CONTADA").AsFloat())},
                     {"DIF", db::Value(q.FieldByName("DIFERENCA").AsFloat())},
                     {"CodigoComposto", texto("CODIGO_COMPOSTO")}});
        }
    }
    if (t.recordCount() == 0) return;
    const db::RowSet linhas = t.select("ORDER BY rowid");
    report::SaidaAtual().imprime(report::Compoe(RelatorioInvSubst(CheckBoxDetalhe.checked()), linhas, rtl::Now()),
                                 "InventarioSubst");
}

report::Relatorio RelatorioInvSubst(bool detalhe) {
    using report::Alinhamento;
    using report::Conteudo;
    using report::Elemento;
    const auto elemento = [](Conteudo c, const char* t, double esq, double larg, Alinhamento a, std::string formato = {}) {
        return Elemento{.conteudo = c, .esquerda = esq, .topo = 0.6, .largura = larg, .altura = 4.4, .texto = t,
                        .fonte = {10, false}, .alinhamento = a, .formato = std::move(formato)};
    };
    const Alinhamento D = Alinhamento::Direita, E = Alinhamento::Esquerda;
    report::Relatorio r = Listagem({.titulo = "DEMONSTRATIVO DE INV.",
                                    .esquerdaDoTitulo = 67.8, .larguraDoTitulo = 43.9,
                                    .topoDaCaixa = 8.2, .topoDasCabecas = 8.6,
                                    .cabecas = {{"Data", 1.1, 40.5}, {"Código", 43.1, 15.1}, {"Usuário", 59.3, 81.2},
                                                {"Qtd Contada", 146.3, 19.1}, {"Diferença", 177.8, 14.8}},
                                    .divisas = {42.1, 58.5, 141.6, 166.4},
                                    .alturaDoRodape = 13.2, .esquerdaDoMomento = 2.9});
    r.grupos = {{.campo = "CodigoComposto",
                 .cabecalho = {.altura = 6.1,
                               .elementos = {elemento(Conteudo::Texto, "Produto:", 1.5, 13.3, D),
                                             elemento(Conteudo::Campo, "Produto", 16.1, 17.2, D),
                                             elemento(Conteudo::Campo, "Descricao", 34.1, 106.6, E),
                                             elemento(Conteudo::Texto, "Qtd Contada", 142.3, 19.9, D),
                                             elemento(Conteudo::Soma, "QTD_CONTADA", 164, 28.6, D, "#,0.00;-#,0.00")}}}};
    r.detalhe = {.altura = 5.3,
                 .elementos = {elemento(Conteudo::Campo, "Data", 0.8, 41, E), elemento(Conteudo::Campo, "Id", 42.9, 15.6, E),
                               elemento(Conteudo::Campo, "Usuario", 59.3, 81.5, E),
                               elemento(Conteudo::Campo, "QTD_CONTADA", 142.3, 23, D, ",0.00;-,0.00"),
                               elemento(Conteudo::Campo, "DIF", 169.6, 23, D, ",0.00;-,0.00"),
                               {.conteudo = Conteudo::Linha, .topo = 4.8, .largura = 192.9}},
                 .visivel = detalhe};
    return r;
}

}  // namespace talvex::tools
