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

// Writes a DXF with a circle in model space and the named paper-space layouts (the default
// one removed), layout i holding i + 1 horizontal lines: the first layout is the active one,
// kept in the entity section, the others in blocks of their own.
inline bool writeLayoutsDxf(const QString& path, const QStringList& names, QString* error = nullptr) {
    return runEzdxfScript(QStringLiteral("import sys, ezdxf\n"
                                         "doc = ezdxf.new('R2010')\n"
                                         "doc.modelspace().add_circle((0, 0), 1)\n"
                                         "for i, n in enumerate(sys.argv[2:]):\n"
                                         "    lay = doc.layouts.new(n)\n"
                                         "    for k in range(i + 1):\n"
                                         "        lay.add_line((0, k), (10, k))\n"
                                         "doc.layouts.delete('Layout1')\n"
                                         "doc.saveas(sys.argv[1])\n"),
                          QStringList{path} + names, error);
}

} // namespace tvtest
