#pragma once
// Shared helpers of the export tests: reading a plot file back by its column layout, and
// checking and rendering PDF files with the outside tools when they are installed.

#include "db/draw/ovp.h"
#include "db/draw/pdf_env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace exporttest {

// A plot file read back: its head and its rows of seven words.
struct OvpFile {
    QByteArray head;
    std::vector<std::array<int32_t, 7>> rows;
};

// Reads the file: the 4096-byte head, then column c of R rows as the block of 4R bytes at
// 4096 + 4Rc. False when the size does not fit that layout.
inline bool readOvp(const QString& path, OvpFile& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray all = f.readAll();
    if (all.size() < 4096 || (all.size() - 4096) % 28 != 0) return false;
    out.head = all.left(4096);
    const int r = int((all.size() - 4096) / 28);
    out.rows.assign(size_t(r), {});
    for (int c = 0; c < 7; ++c)
        for (int i = 0; i < r; ++i) {
            int32_t w;
            std::memcpy(&w, all.constData() + 4096 + 4 * (r * c + i), 4);
            out.rows[size_t(i)][size_t(c)] = w;
        }
    return true;
}

// The files of a folder (names), sorted.
inline QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs a tool; its exit code (-1 when it did not run) and its output.
inline int runTool(const QString& tool, const QStringList& args, QByteArray* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    if (!p.waitForFinished(120000)) return -1;
    if (output) *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// "qpdf --check" of the file: its exit code (0 or 3 for warnings); -2 without qpdf.
inline int qpdfCheck(const QString& pdf, QByteArray* output = nullptr) {
    const QString tool = QStandardPaths::findExecutable("qpdf");
    if (tool.isEmpty()) return -2;
    return runTool(tool, {"--check", pdf}, output);
}

// The object text of the document in qpdf's uncompressed QDF form (empty without qpdf).
inline QByteArray qdfText(const QString& pdf, const QString& scratch) {
    const QString tool = QStandardPaths::findExecutable("qpdf");
    if (tool.isEmpty()) return {};
    if (runTool(tool, {"--qdf", "--object-streams=disable", pdf, scratch}) < 0) return {};
    QFile f(scratch);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The page rendered at the resolution (a null image without pdftoppm or on failure).
inline QImage renderPdf(const QString& pdf, const QString& dir, int dpi) {
    const QString tool = QStandardPaths::findExecutable("pdftoppm");
    if (tool.isEmpty()) return {};
    if (runTool(tool, {"-png", "-r", QString::number(dpi), "-singlefile", pdf, dir + "/page"}) != 0) return {};
    return QImage(dir + "/page.png");
}

// Dots of the image that are not white.
inline int inked(const QImage& image, const QRect& area) {
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
}

// "pdfinfo" of the file: its output, empty without pdfinfo or on failure.
inline QByteArray pdfInfo(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable("pdfinfo");
    QByteArray out;
    if (tool.isEmpty() || runTool(tool, {pdf}, &out) != 0) return {};
    return out;
}

// The first page's size in millimetres from "pdfinfo" ("Page size: w x h pts"); (0, 0) when
// it cannot be read.
inline QSizeF pdfPageSizeMM(const QString& pdf) {
    const QRegularExpression re(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(pdfInfo(pdf)));
    if (!m.hasMatch()) return {};
    return {m.captured(1).toDouble() * 25.4 / 72.0, m.captured(2).toDouble() * 25.4 / 72.0};
}

// The objects of "qpdf --json" (version 2) by "obj:n g R"; empty without qpdf or on failure.
inline QJsonObject qpdfObjects(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable("qpdf");
    QByteArray out;
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {"--json=2", pdf});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    out = p.readAllStandardOutput();
    const QJsonArray parts = QJsonDocument::fromJson(out).object().value("qpdf").toArray();
    return parts.size() > 1 ? parts[1].toObject() : QJsonObject();
}

// A value of qpdf's JSON with a reference ("n g R") followed to its object's value.
inline QJsonValue qpdfResolve(const QJsonObject& objects, const QJsonValue& v) {
    if (v.isString() && v.toString().endsWith(QLatin1String(" R")))
        return objects.value(QStringLiteral("obj:") + v.toString()).toObject().value("value");
    return v;
}

// A text of qpdf's JSON without its "u:" (or "b:") mark.
inline QString qpdfText(const QJsonValue& v) {
    const QString s = v.toString();
    return s.size() > 1 && s.at(1) == QLatin1Char(':') ? s.mid(2) : s;
}

// The names of the optional-content groups of the document, and of those off by default.
struct OptionalContent {
    QStringList groups;
    QStringList off;
};
inline OptionalContent qpdfOptionalContent(const QString& pdf) {
    const QJsonObject objects = qpdfObjects(pdf);
    OptionalContent oc;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QJsonObject dict = it.value().toObject().value("value").toObject();
        if (!dict.contains("/OCProperties")) continue;
        const QJsonObject props = qpdfResolve(objects, dict.value("/OCProperties")).toObject();
        auto names = [&](const QJsonArray& refs, QStringList& out) {
            for (const QJsonValue& r : refs) out << qpdfText(qpdfResolve(objects, r).toObject().value("/Name"));
        };
        names(qpdfResolve(objects, props.value("/OCGs")).toArray(), oc.groups);
        const QJsonObject d = qpdfResolve(objects, props.value("/D")).toObject();
        names(qpdfResolve(objects, d.value("/OFF")).toArray(), oc.off);
    }
    return oc;
}

// Occurrences of what in s.
inline int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// The page content of the writer so far.
inline std::string allStreams(const CABCPdfEnv& w) {
    std::string s;
    for (const std::string& x : w.Streams()) s += x;
    return s;
}

// Layer names "", "", "Walls", ... for the 255 layers and "Markup" for 256.
inline QStringList layerNames() {
    QStringList names;
    for (int i = 1; i <= 255; ++i) names << (i == 3 ? QStringLiteral("Walls") : QString());
    names << QStringLiteral("Markup");
    return names;
}

} // namespace exporttest
