// PDF pages: the first page is converted to a TIFF by the outside converter, started with an
// argument list and killed when it takes too long; its TIFF is created exclusively in the
// private temporary folder.

#include "image/qn_image.h"
#include "image/img_internal.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace {

QString g_pdfConverter;
int g_pdfTimeoutMs = 120000;
QString g_pdfTiff;

QString pdfConverterPath() {
    if (!g_pdfConverter.isEmpty()) return g_pdfConverter;
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty()) dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return dir + QStringLiteral("/pagrast");
}

} // namespace

int qnTiffBitsPerSample(const QString& path); // img_base.cpp

void CqnImage::_SetPdfConverter(const QString& program, int timeoutMs) {
    g_pdfConverter = program;
    g_pdfTimeoutMs = timeoutMs > 0 ? timeoutMs : 120000;
}

QString CqnImage::_PdfTiffName() { return g_pdfTiff; }

// Converts the PDF's first page: the bits per sample of the TIFF made, or -1.
int qnPdfToTiff(const QString& pdfPath) {
    if (!g_pdfTiff.isEmpty()) {
        QFile::remove(g_pdfTiff);
        g_pdfTiff.clear();
    }
    const QString dir = plat::privateTempDir();
    if (dir.isEmpty()) return -1;
    QTemporaryFile out(dir + QStringLiteral("/pdfpage-XXXXXX.tif"));
    out.setAutoRemove(false);
    if (!out.open()) return -1;
    const QString name = out.fileName();
    out.close();
    QProcess proc;
    proc.setProgram(pdfConverterPath());
    proc.setArguments({QFileInfo(pdfPath).absoluteFilePath(), name});
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.setStandardErrorFile(QProcess::nullDevice());
    proc.start();
    bool ok = proc.waitForStarted(10000);
    if (ok && !proc.waitForFinished(g_pdfTimeoutMs)) {
        proc.kill();
        proc.waitForFinished(5000);
        ok = false;
    }
    ok = ok && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
    const int bps = ok ? qnTiffBitsPerSample(name) : -1;
    if (bps < 0) {
        QFile::remove(name);
        return -1;
    }
    g_pdfTiff = name;
    return bps;
}
