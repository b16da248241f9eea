#pragma once
// LibreCAD as an independent DXF reader: its dxf2pdf command prints a file to PDF. Tests skip
// it when the program is not installed.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace tvtest {

// 1 when LibreCAD prints the DXF into a PDF in outDir, 0 when it fails (a file it cannot open
// leaves it waiting on a message box: stopped after 60 s), -1 when it is not installed.
inline int librecadPrints(const QString& path, const QString& outDir) {
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("librecad"));
    if (program.isEmpty()) return -1;
    QDir().mkpath(outDir);
    const QString pdf = outDir + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".pdf");
    QFile::remove(pdf);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Its -o option is broken in 2.2.0; -t names the folder, the PDF takes the file's name.
    p.start(program, {QStringLiteral("dxf2pdf"), QStringLiteral("-a"), QStringLiteral("-t"), outDir, path});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return 0;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo(pdf).size() > 0 ? 1 : 0;
}

} // namespace tvtest
