/*
 * Renders a laid-out Documento with Qt's QPainter, turning its millimetre positions into device
 * pixels through one scale factor. DesenhaPagina draws one page's lines, outlines and single-line
 * texts, cutting each text to its box width with Corta. GravaPdf first makes sure a GUI
 * application exists for the fonts, then paints every page into an in-memory PDF at 1200 dpi and
 * hands the bytes to GravaSubstituindo. SaidaPdf is the file-writing Saida: it names each file
 * after the report and remembers the last path it wrote.
 */
#include "platform/report/pdf/Pdf.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <stdexcept>

#include "platform/arquivo/Gravacao.h"

namespace talvex::report::pdf {

namespace {

// Fonts need a GUI application; a run without a screen gets one on the offscreen platform. It is
// never destroyed: at exit Qt's own globals may already be gone.
void GaranteAplicacao() {
    // An existing application, of any kind, is used as it is.
    if (QCoreApplication::instance()) return;
    // QGuiApplication keeps references to argc and argv for its whole life, so they are statics
    // rather than locals.
    static int argc = 3;
    static char nome[] = "talvex", opcao[] = "-platform", plataforma[] = "offscreen";
    static char* argv[] = {nome, opcao, plataforma, nullptr};
    [[maybe_unused]] static auto* app = new QGuiApplication(argc, argv);
}

QFont Fonte(const report::Fonte& f) {
    QFont q(QStringLiteral("Arial"));
    q.setPointSizeF(f.pontos);
    q.setBold(f.negrito);
    return q;
}

// The designer's boxes were drawn to their texts: half a millimetre of rounding is not cut.
QString Corta(const QString& texto, const QFontMetricsF& m, double largura, double folga) {
    // Drops one character at a time from the end until the text's advance fits, stopping at an
    // empty text. At 1200 dpi the half-millimetre allowance is about 23.6 pixels.
    QString t = texto;
    while (!t.isEmpty() && m.horizontalAdvance(t) > largura + folga) t.chop(1);
    return t;
}

}  // namespace

void DesenhaPagina(QPainter& p, const Pagina& pagina, double pixelsPorMm) {
    // Every position and size in a Traco is in millimetres; this is the only conversion to device
    // pixels.
    const auto px = [pixelsPorMm](double mm) { return mm * pixelsPorMm; };
    QPen pena(Qt::black);
    // A 0.2 mm pen, about 9.4 pixels at 1200 dpi, shared by lines and outlines.
    pena.setWidthF(px(0.2));
    p.setPen(pena);
    p.setBrush(Qt::NoBrush);
    for (const Traco& t : pagina.tracos) {
        const QRectF caixa(px(t.esquerda), px(t.topo), px(t.largura), px(t.altura));
        switch (t.tipo) {
        case Traco::Tipo::Linha:
            // A line with a width runs along the box's top edge; with width 0 it runs down the
            // left edge for the box's height.
            if (t.largura > 0) p.drawLine(caixa.topLeft(), caixa.topRight());
            else p.drawLine(caixa.topLeft(), caixa.bottomLeft());
            break;
        case Traco::Tipo::Moldura: p.drawRect(caixa); break;
        case Traco::Tipo::Texto: {
            if (t.texto.empty()) break;
            p.setFont(Fonte(t.fonte));
            // Metrics are taken for the painter's device, so widths come out in the same pixels as
            // px().
            const QFontMetricsF m(p.font(), p.device());
            QString texto = QString::fromStdString(t.texto);
            QRectF onde = caixa;
            // A box of width 0 takes the text's own width plus one pixel, so right or centred
            // alignment has nothing to move within and the text starts at esquerda.
            if (t.largura > 0) texto = Corta(texto, m, onde.width(), px(0.5));
            else onde.setWidth(m.horizontalAdvance(texto) + 1);
            // A box lower than the font is raised to the font's height so the line has room.
            if (onde.height() < m.height()) onde.setHeight(m.height());
            const Qt::Alignment horizontal = t.alinhamento == Alinhamento::Direita  ? Qt::AlignRight
                                              : t.alinhamento == Alinhamento::Centro ? Qt::AlignHCenter
                                                                                     : Qt::AlignLeft;
            // Texts are always top-aligned and drawn on a single line.
            p.drawText(onde, static_cast<int>(horizontal | Qt::AlignTop) | Qt::TextSingleLine, texto);
            break;
        }
        }
    }
}

void GravaPdf(const Documento& d, const std::filesystem::path& arquivo) {
    GaranteAplicacao();
    // Drawn in memory, then written whole through a temporary file, readable by its owner only: a
    // report names customers and their debts.
    QByteArray pdf;
    {
        QBuffer saida(&pdf);
        // The painter and writer live in this inner scope, so the PDF bytes in the buffer are
        // complete before they are written to disk.
        saida.open(QIODevice::WriteOnly);
        QPdfWriter w(&saida);
        w.setTitle(QString::fromStdString(d.titulo));
        w.setCreator(QStringLiteral("talvexfc"));
        // The page takes the document's size in millimetres, with zero margins, so page
        // coordinates match the Traco positions.
        w.setPageSize(QPageSize(QSizeF(d.largura, d.altura), QPageSize::Millimeter));
        w.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        w.setResolution(1200);
        QPainter p;
        if (!p.begin(&w)) throw std::runtime_error("Não foi possível gravar " + arquivo.string());
        // 1200 / 25.4 gives about 47.24 pixels per millimetre.
        const double pixelsPorMm = w.resolution() / 25.4;
        for (std::size_t i = 0; i < d.paginas.size(); ++i) {
            // The writer already holds one page when painting begins, so a new page is added only
            // before the second and later ones.
            if (i > 0) w.newPage();
            DesenhaPagina(p, d.paginas[i], pixelsPorMm);
        }
        // end() is where the PDF is finished; a failure there also stops before anything is
        // written to disk.
        if (!p.end()) throw std::runtime_error("Não foi possível gravar " + arquivo.string());
    }
    ::talvex::arquivo::GravaSubstituindo(arquivo, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())),
                                         0600);
}

void SaidaPdf::imprime(const Documento& documento, const std::string& nome) {
    // create_directories does nothing when the folder already exists.
    std::filesystem::create_directories(pasta_);
    const std::filesystem::path arquivo = pasta_ / (nome + ".pdf");
    GravaPdf(documento, arquivo);
    // Set only after GravaPdf returns, so a failed print leaves the previous path in ultimo_.
    ultimo_ = arquivo;
}

}  // namespace talvex::report::pdf
