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

// Runs script with args under that Python and gives its standard output; false as above.
inline bool ezdxfScriptOutput(const QString& script, const QStringList& args, QByteArray* out,
                              QString* error = nullptr) {
    const QString python = ezdxfPython();
    if (python.isEmpty()) {
        if (error) *error = QStringLiteral("python3 ezdxf not available");
        return false;
    }
    QProcess p;
    p.start(python, QStringList{QStringLiteral("-c"), script} + args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (out) *out = p.readAllStandardOutput();
    if (error) *error = ok ? QString() : QString::fromUtf8(p.readAllStandardError());
    return ok;
}

// A DXF as ezdxf reads it, as JSON: "version", the audit's "errors" and "fixes", the header
// variables asked for ("header"), the layer, line-type and text-style records and the model
// space's entity types.
inline bool ezdxfInspect(const QString& path, const QStringList& headerVars, QByteArray* json,
                         QString* error = nullptr) {
    return ezdxfScriptOutput(
        QStringLiteral("import sys, json, ezdxf\n"
                       "doc = ezdxf.readfile(sys.argv[1])\n"
                       "a = doc.audit()\n"
                       "h = {}\n"
                       "for v in sys.argv[2:]:\n"
                       "    if v in doc.header: h[v] = doc.header[v] if not isinstance(doc.header[v], tuple) else list(doc.header[v])\n"
                       "out = {'version': doc.dxfversion, 'acadver': doc.header.get('$ACADVER', ''),\n"
                       "       'errors': [e.message for e in a.errors], 'fixes': [e.message for e in a.fixes],\n"
                       "       'header': h,\n"
                       "       'layers': [{'name': l.dxf.name, 'color': l.dxf.color, 'flags': l.dxf.flags,\n"
                       "                   'linetype': l.dxf.linetype} for l in doc.layers],\n"
                       "       'ltypes': [{'name': t.dxf.name, 'desc': t.dxf.description,\n"
                       "                   'pattern': [g.value for g in t.pattern_tags.tags if g.code in (40, 49)]}\n"
                       "                  for t in doc.linetypes],\n"
                       "       'styles': [s.dxf.name for s in doc.styles],\n"
                       "       'entities': [e.dxftype() for e in doc.modelspace()]}\n"
                       "print(json.dumps(out))\n"),
        QStringList{path} + headerVars, json, error);
}

// 1 when GDAL's ogr2ogr converts the DXF to GeoJSON, 0 when it fails, -1 when it is absent.
inline int ogrConverts(const QString& path, const QString& outJson) {
    QProcess p;
    p.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("GeoJSON"), outJson, path});
    if (!p.waitForStarted(30000)) return -1;
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return ok ? 1 : 0;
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
