#pragma once
// Helpers of the DXF parameter-set tests: parameter files written in a temporary folder.

#include "db/dxf/params/conv_prms.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace dxfprm {

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Lines joined with CR LF (each line ended), in code page 932.
inline QByteArray crlfFile(const QStringList& lines) {
    QByteArray b;
    for (const QString& line : lines)
        b += plat::fromUnicode(line) + "\r\n";
    return b;
}

// A temporary folder with parameter files.
class PrmFolder : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes the lines as a parameter file and loads it into prms; the load's result.
    int load(CZlDxfConvPrms& prms, const QStringList& lines, const QString& name = QStringLiteral("t.pry")) {
        EXPECT_TRUE(writeBytes(path(name), crlfFile(lines)));
        return prms.ckLoadParamFile(path(name));
    }
    // Saves prms and returns the bytes written (empty when the save failed).
    QByteArray save(CZlDxfConvPrms& prms, const QString& name = QStringLiteral("out.pry")) {
        QFile::remove(path(name));
        return prms.ckSaveParamFile(path(name)) == 1 ? readBytes(path(name)) : QByteArray();
    }
    // The value written for a key by a save, or a null text when no such line was written.
    QString savedValue(CZlDxfConvPrms& prms, const QString& key) {
        const QString text = plat::toUnicode(save(prms));
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            if (line.startsWith(key + u'=')) return line.mid(key.size() + 1);
        return QString();
    }

    QTemporaryDir m_dir;
};

} // namespace dxfprm
