// TvConv: converts one drawing file.
//
//   TvConv input output param 0|1 [style]       (the front end; style: the style folder)
//   TvConv -S input output param 1 log          (the batch converter, with a conversion log)
//
// The input is read by its extension (".dxf"/".dwg" with the DXF reader and the parameter
// file, else as a native or older native file) and the output written by its extension
// (".dxf"/".dwg" with the DXF writer, else as a native file of the current revision).
// Exit code 1: the output was written; 3: the output could not be created; 2: the input could
// not be read; 4: wrong arguments.
#include "db/core/base.h"
#include "db/core/dummy_doc.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "db/core/head.h"
#include "db/dxf/read/cnv_dxf.h"
#include "platform/atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

enum Exit { kDone = 1, kUnreadable = 2, kNoWorkFile = 3, kUsage = 4 };

bool isDxfKind(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("dxf") || suffix == QLatin1String("dwg");
}

void say(const QString& text) {
    std::fprintf(stderr, "TvConv: %s\n", text.toLocal8Bit().constData());
}

// The log file of the batch form: a path without an extension names a folder holding
// "convert.log".
QString logFileOf(const QString& arg) {
    if (arg.isEmpty()) return {};
    if (QFileInfo(arg).suffix().isEmpty()) return QDir(arg).filePath(QStringLiteral("convert.log"));
    return arg;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    plat::ignoreFileSizeSignal();
    QStringList args = app.arguments().mid(1);
    const bool batch = !args.isEmpty() && args.front() == QLatin1String("-S");
    if (batch) args.pop_front();
    if (args.size() < 4 || args.size() > 5 || (batch && args.size() != 5) ||
        (args[3] != QLatin1String("0") && args[3] != QLatin1String("1"))) {
        say(QStringLiteral("usage: TvConv [-S] input output param 0|1 [style|log]"));
        return kUsage;
    }
    const QString input = args[0], output = args[1], param = args[2];
    if (input.isEmpty() || output.isEmpty()) return kUsage;
    // The front end's fifth argument is the style folder the DXF reader and writer take their
    // tables from (font names, terminal marks); without it they use the registered one.
    if (!batch && args.size() == 5 && !args[4].isEmpty()) CCnvDXF::setProcessStyleFolder(args[4]);

    CZilDummyDoc doc(1);
    CZlBase* base = doc.thisDbBase();
    CZlEntGrp* grp = doc.thisEntGrpRoot();
    if (!base || !grp) return kUnreadable;
    const QString log = batch ? logFileOf(args[4]) : QString();
    const auto report = [&](WORD code) {
        if (log.isEmpty()) return;
        base->m_bCnvLog = 1;
        base->m_strCnvLog[0] = log;
        base->m_strCnvLog[1] = QFileInfo(input).fileName();
        base->ckWriteCnvLogFile(code);
    };

    if (!QFileInfo(input).isFile()) {
        say(QStringLiteral("%1: not a file").arg(input));
        report(0);
        return kUnreadable;
    }
    const QFileInfo outInfo(output);
    const QFileInfo outFolder(outInfo.absolutePath());
    if (!outFolder.isDir() || !outFolder.isWritable() || outInfo.isDir()) {
        say(QStringLiteral("%1: cannot be created").arg(output));
        report(3);
        return kNoWorkFile;
    }

    _CKMVar::sm_bDxfInterrupt = 0;
    const int read = isDxfKind(input) ? grp->ckReadDXF(input, param, 1, 1, 1) : ckReadNativeFileInto(base, input);
    if (!read) {
        say(QStringLiteral("%1: cannot be read").arg(input));
        report(2);
        return kUnreadable;
    }
    int written = 0;
    if (isDxfKind(output)) {
        written = grp->ckWriteDXF(output, param);
    } else {
        ckSetRefRegionOfDrawing(base);
        written = ckWriteNativeFile(base, output, CZlHead::kCurRevision);
    }
    if (!written) {
        say(QStringLiteral("%1: cannot be written").arg(output));
        report(3);
        return kNoWorkFile;
    }
    report(1);
    return kDone;
}
