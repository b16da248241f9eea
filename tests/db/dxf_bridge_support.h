#pragma once
// Helpers of the bridge tests: small DXF files written by the test, option-file entries.

#include "platform/codepage.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace dxftest {

// A DXF of the version with a layer "壁a", the blocks "Door" (one LINE) and "窓w" (two
// LINEs), and in the entities two LINEs and one INSERT of "door". Code page 932, CR LF.
inline QByteArray smallDxf(const char* acadver) {
    QStringList g; // code, value, code, value, ...
    auto add = [&g](std::initializer_list<const char*> pairs) {
        for (const char* p : pairs) g << QString::fromUtf8(p);
    };
    auto line = [&add](const char* x1, const char* y1, const char* x2, const char* y2) {
        add({"0", "LINE", "8", "0", "10", x1, "20", y1, "30", "0", "11", x2, "21", y2, "31", "0"});
    };
    auto block = [&add](const char* name) {
        add({"0", "BLOCK", "8", "0", "2", name, "70", "0", "10", "0", "20", "0", "30", "0", "3", name});
    };
    add({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", acadver, "9", "$DWGCODEPAGE", "3",
         "ANSI_932", "0", "ENDSEC"});
    add({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70", "1", "0", "LAYER", "2",
         "壁a", "70", "0", "62", "1", "6", "CONTINUOUS", "0", "ENDTAB", "0", "ENDSEC"});
    add({"0", "SECTION", "2", "BLOCKS"});
    block("Door");
    line("0", "0", "1", "1");
    add({"0", "ENDBLK", "8", "0"});
    block("窓w");
    line("0", "0", "2", "0");
    line("2", "0", "2", "2");
    add({"0", "ENDBLK", "8", "0", "0", "ENDSEC"});
    add({"0", "SECTION", "2", "ENTITIES"});
    line("0", "0", "10", "0");
    line("10", "0", "10", "10");
    add({"0", "INSERT", "8", "0", "2", "door", "10", "5", "20", "5", "30", "0"});
    add({"0", "ENDSEC", "0", "EOF"});
    QString text;
    for (int i = 0; i < g.size(); ++i) {
        const bool code = i % 2 == 0;
        text += code ? g[i].rightJustified(3, QLatin1Char(' ')) : g[i];
        text += QStringLiteral("\r\n");
    }
    return plat::fromUnicode(text);
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The option file as (key, value line) pairs; the value line keeps its leading blank.
inline std::vector<std::pair<QByteArray, QByteArray>> optionEntries(const QByteArray& bytes) {
    std::vector<std::pair<QByteArray, QByteArray>> out;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        QByteArray k = lines[i], v = lines[i + 1];
        k.chop(1); // CR
        v.chop(1);
        out.emplace_back(k, v);
    }
    return out;
}

} // namespace dxftest
