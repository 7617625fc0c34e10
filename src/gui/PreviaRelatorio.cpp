#include "gui/PreviaRelatorio.h"

#include <sys/stat.h>

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/report/pdf/Pdf.h"

namespace talvex::gui {

void PreviaRelatorio::imprime(const report::Documento& documento, const std::string& nome) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QSizeF(documento.largura, documento.altura), QPageSize::Millimeter));
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(documento.titulo));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((pasta_ / (nome + ".pdf")).string()));
    std::filesystem::create_directories(pasta_);
    QPrintPreviewDialog previa(&printer);
    previa.setWindowTitle(QString::fromStdString(documento.titulo));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, [&documento](QPrinter* p) {
        QPainter pintor(p);
        const double pixelsPorMm = p->resolution() / 25.4;
        for (std::size_t i = 0; i < documento.paginas.size(); ++i) {
            if (i > 0) p->newPage();
            report::pdf::DesenhaPagina(pintor, documento.paginas[i], pixelsPorMm);
        }
    });
    previa.showMaximized();
    // The PDF the printer writes names customers and their debts: for its owner's eyes only, under
    // whichever name the operator gives it, from its first moment.
    const mode_t mascara = ::umask(077);
    previa.exec();
    ::umask(mascara);
    const std::string escrito = printer.outputFileName().toStdString();
    if (!escrito.empty()) ::chmod(escrito.c_str(), 0600);
}

}  // namespace talvex::gui
