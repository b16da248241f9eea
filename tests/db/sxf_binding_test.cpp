// The binding of the SXF exchange to the two SXF libraries: the library switch, the fixed
// library constant of open, code page 932 texts in both directions, and texts the binding
// refuses before a library sees them.

#include "db/core/base.h"
#include "db/sxf/sxf_binding.h"
#include "outside/sxf/sxf_records.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ModeGuard {
    int saved = CZlBase::sm_bSXF_APIMode;
    ~ModeGuard() {
        CZlBase::sm_bSXF_APIMode = saved;
        SXF_Close();
        QString t1, t2;
        int code = 0;
        SXF_PopMsg(t1, &code, t2);
    }
};

int openForWriting(const QString& path, int unused = 1, const QString* h1 = nullptr, const QString* h3 = nullptr) {
    const QString empty;
    return SXF_Open(path, 1, 1e-6, 1e-6, 0.0, 2, unused, h1, &empty, h3, nullptr);
}

int openForReading(const QString& path) {
    const QString e;
    return SXF_Open(path, 0, 1e-6, 1e-6, 0.0, 2, 1, &e, &e, &e, &e);
}

// One layer, colour, line type and width, and a sheet with a line: the least file the library writes. On a failure the
// file is closed and the message taken, so the next test starts clean.
bool writeSmallFile(const QString& path, int unused = 1) {
    auto fail = [](const char* step) {
        QString t1, t2;
        int code = 0;
        SXF_PopMsg(t1, &code, t2);
        ADD_FAILURE() << step << ": " << code << " " << t1.toStdString() << " " << t2.toStdString();
        SXF_Close();
        SXF_PopMsg(t1, &code, t2);
        return false;
    };
    if (openForWriting(path, unused) < 0) return fail("open");
    sxf::LayerRec layer{};
    std::strcpy(layer.name, "L1");
    layer.lflag = 1;
    const int layerCode = SXF_WriteTable(kSxfTabLayer, &layer);
    if (layerCode < 0) return fail("layer");
    sxf::PreColourRec colour{};
    std::strcpy(colour.name, "red");
    const int colourCode = SXF_WriteTable(kSxfTabPreColor, &colour);
    if (colourCode < 0) return fail("colour");
    sxf::PreLineTypeRec type{};
    std::strcpy(type.name, "continuous");
    const int typeCode = SXF_WriteTable(kSxfTabPreLType, &type);
    if (typeCode < 0) return fail("line type");
    sxf::WidthRec width{0.13};
    const int widthCode = SXF_WriteTable(kSxfTabWidth, &width);
    if (widthCode < 0) return fail("width");
    sxf::SheetRec sheet{};
    std::strcpy(sheet.name, "S");
    sheet.type = 9;
    sheet.orient = 1;
    sheet.x = 1300;
    sheet.y = 700;
    if (SXF_WriteAssemblyName(kSxfAsmSheet, &sheet) < 0) return fail("sheet");
    sxf::LineRec line{layerCode, colourCode, typeCode, widthCode, 0.0, 0.0, 10.0, 5.0};
    if (SXF_WriteNextFeature(QStringLiteral("LINE"), &line) < 0) return fail("line");
    if (SXF_Close() < 0) return fail("close");
    return true;
}

TEST(SxfBinding, SwitchChoosesTheLibraryAtEveryCall) {
    ModeGuard guard;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("図面.sfc"));

    // The feature-comment library writes and reads the file; a Japanese path crosses intact.
    CZlBase::sm_bSXF_APIMode = 1;
    ASSERT_TRUE(writeSmallFile(path));
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_GE(openForReading(path), 0);
    void* rec = nullptr;
    int end = 0;
    ASSERT_GE(SXF_ReadAssemblyName(kSxfAsmSheet, &rec, &end), 0);
    ASSERT_GE(SXF_DeleteAssembly(kSxfAsmSheet, &rec), 0);
    QString name;
    ASSERT_GE(SXF_ReadNextFeature(name, &rec, &end), 0);
    EXPECT_EQ(name, QStringLiteral("LINE"));
    EXPECT_NE(end, 0);
    const auto* line = static_cast<const sxf::LineRec*>(rec);
    EXPECT_DOUBLE_EQ(line->end_x, 10.0);
    ASSERT_GE(SXF_DeleteFeature(name, &rec), 0);
    EXPECT_EQ(rec, nullptr);
    ASSERT_GE(SXF_Close(), 0);

    // Switched to the AP202 library, the same file is not opened by the feature-comment one.
    CZlBase::sm_bSXF_APIMode = 0;
    EXPECT_LT(openForReading(path), 0);
    QString t1, t2;
    int code = 0;
    SXF_PopMsg(t1, &code, t2);
    EXPECT_EQ(code, 10022);
    EXPECT_TRUE(t2.contains(QStringLiteral("AP202")));
    // Every call goes to that library while the switch stays 0.
    sxf::LayerRec layer{};
    EXPECT_LT(SXF_ReadTable(kSxfTabLayer, &layer, &end), 0);
    SXF_PopMsg(t1, &code, t2);
    EXPECT_EQ(code, 10014);
}

TEST(SxfBinding, SecondIntOfOpenHasNoEffect) {
    ModeGuard guard;
    CZlBase::sm_bSXF_APIMode = 1;
    QTemporaryDir dir;
    // The library refuses any form but 1; the binding passes 1 whatever the caller gives.
    for (int unused : {0, 1, 2, 7, -1}) {
        const QString path = dir.filePath(QStringLiteral("f%1.sfc").arg(unused + 10));
        EXPECT_TRUE(writeSmallFile(path, unused)) << unused;
    }
}

TEST(SxfBinding, TextsThatCannotCrossAreRefusedBeforeTheLibrary) {
    ModeGuard guard;
    CZlBase::sm_bSXF_APIMode = 1;
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QString path;
        QString header;
        bool useHeader;
    } cases[] = {
        // A character code page 932 lacks would name another file.
        {"emoji in path", dir.filePath(QString::fromUtf8("a\xF0\x9F\x98\x80.sfc")), {}, false},
        {"Latin letter outside the code page", dir.filePath(QString::fromUtf8("caf\xC3\xA9.sfc")), {}, false},
        // 259 bytes with the terminator is the most a path or header may take.
        {"long path", dir.filePath(QString(300, QLatin1Char('p')) + QStringLiteral(".sfc")), {}, false},
        {"long header", dir.filePath(QStringLiteral("h.sfc")), QString(130, QChar(0x5C71)), true},
    };
    for (const Case& c : cases) {
        const int r = openForWriting(c.path, 1, c.useHeader ? &c.header : nullptr);
        EXPECT_EQ(r, -1) << c.what;
        QString t1, t2;
        int code = 0;
        SXF_PopMsg(t1, &code, t2);
        EXPECT_EQ(code, -1) << c.what;
        EXPECT_FALSE(t2.isEmpty()) << c.what;
        // Taken once: the next message is the library's own (none).
        SXF_PopMsg(t1, &code, t2);
        EXPECT_EQ(code, 0) << c.what;
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Japanese headers that fit, and null ones, are accepted; 129 double-byte characters fit.
    const QString author(129, QChar(0x5C71));
    const QString rev = QStringLiteral("改訂A");
    EXPECT_GE(openForWriting(dir.filePath(QStringLiteral("ok.sfc")), 1, &author, &rev), 0);
    EXPECT_GE(SXF_Close(), 0);

    // A feature name longer than 255 bytes is refused.
    ASSERT_GE(openForWriting(dir.filePath(QStringLiteral("n.sfc"))), 0);
    sxf::LineRec line{1, 1, 1, 1, 0.0, 0.0, 1.0, 1.0};
    EXPECT_EQ(SXF_WriteNextFeature(QString(256, QLatin1Char('N')), &line), -1);
}

} // namespace
