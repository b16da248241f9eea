// The conversion log of the batch converter.

#include "db/core/base.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives the same empty array as an empty one, so a log not yet
// created still compares equal to an empty expectation.
QByteArray logBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CnvLog, LinesPerCodeAppendedUnchanged) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("convert.log"));
    CZlBase db(1);
    db.m_strCnvLog[0] = log;
    struct Case {
        const char* name;
        WORD code;
        QByteArray line; // empty: nothing written
    };
    // Codes 8 and 12 add no line yet still return 1. The name with %d and %s must reach the log
    // literally, not act as a format.
    const Case cases[] = {
        {"A.tvg", 1, "A.tvg : 変換は正常終了しました。\n"},
        {"B.tvg", 8, ""},
        {"C.tvg", 12, ""},
        {"100%d%s.pi3", 0, "100%d%s.pi3 : ファイルのオープンに失敗しました。\n"},
        {"図面.tvg", 9, "図面.tvg : ファイルのバージョンがV4.0ではありません。\n"},
        {"D.tvg", 7, "D.tvg : コメントに半角文字が使用されています。\n"},
    };
    // Grows with the cases and is compared with the whole file each time, so overwriting an
    // earlier line fails too: after C.tvg it still holds just A.tvg's line.
    QByteArray want;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        db.m_strCnvLog[1] = QString::fromUtf8(c.name);
        EXPECT_EQ(db.ckWriteCnvLogFile(c.code), 1);
        want += c.line;
        EXPECT_EQ(logBytes(log), want);
    }
}

TEST(CnvLog, UnwritableLogIsAFailure) {
    QTemporaryDir dir;
    CZlBase db(1);
    db.m_strCnvLog[1] = QStringLiteral("A.tvg");
    // A folder, a path under a missing folder, no path at all.
    for (const QString& log : {dir.path(), dir.filePath(QStringLiteral("none/convert.log")), QString()}) {
        db.m_strCnvLog[0] = log;
        EXPECT_EQ(db.ckWriteCnvLogFile(1), 0) << log.toStdString();
    }
    // A full device: the write error is seen.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // This device opens normally and fails on writing with no space left, so checking the open
        // alone would miss it.
        db.m_strCnvLog[0] = QStringLiteral("/dev/full");
        EXPECT_EQ(db.ckWriteCnvLogFile(1), 0);
    }
}

} // namespace
