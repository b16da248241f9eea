#pragma once
// The outside Python package ezdxf for tests that compare with an independent DXF writer or
// reader; the tests skip when it is not installed.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tvtest {

// A Python that has ezdxf, or empty.
inline QString ezdxfPython() {
    for (const QString& py : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(py, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return py;
    }
    return {};
}

// Runs script with args under that Python; its error output (empty on success) in error.
inline bool runEzdxfScript(const QString& script, const QStringList& args, QString* error = nullptr) {
    const QString python = ezdxfPython();
    if (python.isEmpty()) {
        if (error) *error = QStringLiteral("python3 ezdxf not available");
        return false;
    }
    QProcess p;
    p.start(python, QStringList{QStringLiteral("-c"), script} + args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (error) *error = ok ? QString() : QString::fromUtf8(p.readAllStandardError());
    return ok;
}

} // namespace tvtest
