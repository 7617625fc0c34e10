#include "forms/relatorios/TFrmDifEst.h"

#include <map>

#include "forms/relatorios/Listagem.h"
#include "framework/UniUteis.h"
#include "platform/report/Saida.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/text/Ascii.h"

namespace talvex::tools {

namespace {

using Linhas = std::vector<std::string>;

// A colour, size or description missing prints empty; the rest of the line stays.
const Linhas kDe = {
    "from DBA.TbestProduto ",
    "join DBA.tbestgrupo on TbestProduto.empresa = tbestgrupo.empresa and tbestproduto.grupo = tbestgrupo.codigo ",
    "left outer join DBA.tbestgrade on tbestgrade.empresa = tbestproduto.empresa and tbestgrade.produto = "
    "tbestproduto.codigo_int and tbestgrade.excluido = 'N' ",
    "left outer join DBA.tbestcor on tbestcor.codigo = tbestgrade.cor and tbestcor.codigo <> '00' ",
    "where TbestProduto.empresa = :EMPRESA and tbestproduto.status <> 'E' ",
};

Linhas Linhas_() {
    Linhas l{"Select TbestProduto.codigo_int , ",
             "       tbestgrupo.descricao as grupo, ",
             "       tbestgrupo.codigo as codigogrupo, ",
             "       isnull(tbestproduto.descricao,'')  +' ' + isnull(tbestcor.descricao,'') + ' ' + "
             "isnull(tbestgrade.tamanho,'') as descricao, ",
             "       isnull(tbestgrade.cor,'00') as Grade_Cor,                 ",
             "       isnull(tbestgrade.tamanho,'00') as Grade_Tamanho,      ",
             "       isnull((select sum(estoque_balanco + estoque_origem)       ",
             "       from DBA.TBESTPRODUTO_ALMOX                      ",
             "       where TBESTPRODUTO_ALMOX.empresa = :empresa and  ",
             "             TBESTPRODUTO_ALMOX.status <> 'E' AND ",
             "             TBESTPRODUTO_ALMOX.PRODUTO = TBESTPRODUTO.CODIGO_INT AND  ",
             "             TBESTPRODUTO_ALMOX.COR = isnull(tbestgrade.cor,'00') AND                 ",
             "             TBESTPRODUTO_ALMOX.TAMANHO = isnull(tbestgrade.tamanho,'00')),0) AS Estoque "};
    l.insert(l.end(), kDe.begin(), kDe.end());
    return l;
}

void Abre(db::Query& q, Linhas linhas, const std::string& empresa) {
    q.Reset();
    q.SQL().setLines(std::move(linhas));
    PoeTexto(q, "empresa", empresa);
    q.Open();
}

}  // namespace

std::unique_ptr<db::MemTable> NovaTabelaDifEst() {
    using db::FieldType;
    return std::make_unique<db::MemTable>(
        "tblreldifest", std::vector<db::Column>{{"Produto", FieldType::Text, 8, 0},
                                                {"Descricao", FieldType::Text, 70, 0},
                                                {"Grupo", FieldType::Text, 35, 0},
                                                {"SubGrupo", FieldType::Text, 35, 0},
                                                {"Qtd1", FieldType::Decimal, 0, 0},
                                                {"Qtd2", FieldType::Decimal, 0, 0},
                                                {"CodigoComposto", FieldType::Text, 12, 0},
                                                {"CodigoGrupo", FieldType::Text, 3, 0},
                                                {"Dif", FieldType::Decimal, 0, 0}});
}

TFrmDifEst::TFrmDifEst(ContextoFerramentas c) : c_(std::move(c)) {
    setName("FrmDifEst");
    setCaption("Exibe Dif. Est.");
    setBorderStyle(vcl::BorderStyle::Dialog);
    setPosition(vcl::FormPosition::ScreenCenter);
    setClientWidth(360);
    setClientHeight(200);
    for (const char* item : {"Grupo", "Codigo Interno", "Descrição"}) RadioGroupOrdem.items().add(item);
    RadioGroupOrdem.setItemIndex(0);
    EditGrupoEspecifico.setMaxLength(3);
    EditGrupoEspecifico.onKeyPress = [](char& k) { KeyPressNumerico(k); };
    EditGrupoEspecifico.onExit = [this] { EditGrupoEspecificoExit(); };
    BitBtnProcessar.onClick = [this] { BitBtnProcessarClick(); };
    BitBtnInicia.onClick = [this] { BitBtnIniciaClick(); };
    BitBtn5.onClick = [this] { BitBtn5Click(); };
    doCreate();
}

TFrmDifEst::~TFrmDifEst() = default;

void TFrmDifEst::EditGrupoEspecificoExit() {
    if (EditGrupoEspecifico.text().empty()) return;
    EditGrupoEspecifico.setText(StrZero(static_cast<double>(rtl::StrToInt(EditGrupoEspecifico.text())), 3, 0));
}

void TFrmDifEst::BitBtnProcessarClick() {
    db::MemTable& t = *SQLMemTableRel;
    Recolha recolha(t);
    struct Fim {
        TFrmDifEst& f;
        ~Fim() {
            f.ProgressBarInfo.setMax(0);
            f.ProgressBarInfo.setPosition(0);
            f.LabelInfo.setCaption("Aguardando...");
        }
    } fim{*this};
    std::map<std::string, int> linhas;  // the key without regard to letter case, and its row
    const auto passe = [&](db::Query& q, const std::string& empresa, bool oficial) {
        LabelInfo.setCaption(oficial ? "Processando est. 02" : "Processando est. 01");
        c_.repinta();
        Linhas conta{"Select COUNT(*) "};
        conta.insert(conta.end(), kDe.begin(), kDe.end());
        Abre(q, conta, empresa);
        ProgressBarInfo.setMax(static_cast<int>(q.Fields(0).AsInteger()));
        ProgressBarInfo.setPosition(0);
        q.Close();
        Abre(q, Linhas_(), empresa);
        for (; !q.Eof(); q.Next()) {
            const std::string produto = q.FieldByName("codigo_int").AsString();
            const std::string chave = produto + q.FieldByName("Grade_Cor").AsString() + q.FieldByName("Grade_Tamanho").AsString();
            const double estoque = q.FieldByName("Estoque").AsFloat();
            const auto achou = oficial ? linhas.find(text::upperAscii(chave)) : linhas.end();
            if (achou != linhas.end()) {
                const double qtd1 = t.value(achou->second, "Qtd1").get<double>();
                t.setValue(achou->second, "Qtd2", db::Value(estoque));
                t.setValue(achou->second, "Dif", db::Value(qtd1 - estoque));
            } else {
                linhas.emplace(text::upperAscii(chave), t.recordCount());
                recolha.linha({{"Produto", db::Value(produto)},
                               {"CodigoComposto", db::Value(chave)},
                               {"Descricao", db::Value(q.FieldByName("descricao").AsString())},
                               {"Grupo", db::Value(q.FieldByName("grupo").AsString())},
                               {"CodigoGrupo", db::Value(q.FieldByName("codigogrupo").AsString())},
                               {"Qtd1", db::Value(oficial ? 0.0 : estoque)},
                               {"Qtd2", db::Value(oficial ? estoque : 0.0)},
                               {"Dif", db::Value(oficial ? -estoque : estoque)}});
            }
            ProgressBarInfo.stepBy(1);
            c_.repinta();
        }
        q.Close();
    };
    passe(c_.QueryContingencia, c_.SisCodEmpresaDestino, false);
    passe(c_.QueryTrabalho, c_.SisCodEmpresa, true);
    c_.Dialogos.messageBox("Processado com sucesso!", "Informação", vcl::MsgIcon::Information);
}

void TFrmDifEst::BitBtnIniciaClick() {
    const db::MemTable& t = *SQLMemTableRel;
    const std::string grupo = EditGrupoEspecifico.text();
    std::string texto = grupo.empty() ? "WHERE  DIF > 0 " : "WHERE CodigoGrupo = ? AND DIF > 0";
    switch (RadioGroupOrdem.itemIndex()) {
    case 1: texto += " ORDER BY produto "; break;
    case 2: texto += " ORDER BY descricao "; break;
    default: texto += " ORDER BY Grupo,descricao "; break;
    }
    const db::RowSet linhas = t.active() ? t.select(texto, grupo.empty() ? std::vector<db::Value>{}
                                                                         : std::vector<db::Value>{db::Value(grupo)})
                                         : db::RowSet(t.fields(), {});
    if (linhas.recordCount() == 0) {
        c_.Dialogos.messageBox("Nenhuma informada encontrada para exibir!", "Informação", vcl::MsgIcon::Information);
        return;
    }
    report::SaidaAtual().imprime(report::Compoe(RelatorioDifEst(), linhas, rtl::Now()), "DiferencaEstoque");
}

report::Relatorio RelatorioDifEst() {
    using report::Alinhamento;
    using report::Conteudo;
    using report::Elemento;
    const auto campo = [](const char* f, double esq, double larg, bool numero) {
        return Elemento{.conteudo = Conteudo::Campo, .esquerda = esq, .topo = 0.4, .largura = larg, .altura = 4.4,
                        .texto = f, .fonte = {10, false},
                        .alinhamento = numero ? Alinhamento::Direita : Alinhamento::Esquerda,
                        .formato = numero ? ",0.00;-,0.00" : ""};
    };
    report::Relatorio r = Listagem({.titulo = "DEMONSTRATIVO DE DIFERENÇA",
                                    .esquerdaDoTitulo = 60.8, .larguraDoTitulo = 57.8,
                                    .topoDaCaixa = 8.5, .topoDasCabecas = 8.9,
                                    .cabecas = {{"Grupo", 1.1, 40.5}, {"Código", 43.1, 15.1},
                                                {"Descrição do Produto", 59.3, 81.2}, {"Qtd1", 142.3, 16.1},
                                                {"Qtd2", 160.3, 16.1}, {"Diferença", 177.8, 14.8}},
                                    .divisas = {42.1, 58.5, 141.6, 159.5, 177.3},
                                    .alturaDoRodape = 15.3, .esquerdaDoMomento = 2.8});
    r.detalhe = {.altura = 5,
                 .elementos = {campo("Grupo", 0.8, 41, false), campo("Produto", 42.9, 15.6, false),
                               campo("Descricao", 59.3, 81.5, false), campo("Qtd1", 142.3, 16.4, true),
                               campo("Qtd2", 160.3, 16.4, true), campo("Dif", 178.1, 14.6, true),
                               {.conteudo = Conteudo::Linha, .topo = 4.8, .largura = 192.9}}};
    return r;
}

}  // namespace talvex::tools
