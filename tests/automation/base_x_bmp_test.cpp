// Bitmap files of the facade: the preview a drawing file carries, copied out field by field and
// checked against the file before anything is allocated, and a rendering of the current group.

#include "automation/base_x.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "platform/file.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <vector>

using plat::PInvokeKind;
using plat::PVariant;

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxbmptest {

void putU16(QByteArray& b, int v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void putU32(QByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
uint32_t u32At(const QByteArray& b, int at) {
    return uint32_t(uchar(b[at])) | uint32_t(uchar(b[at + 1])) << 8 | uint32_t(uchar(b[at + 2])) << 16 |
           uint32_t(uchar(b[at + 3])) << 24;
}

// A preview: its information header as given, the colour table and bits of the given sizes
// (filled with a pattern), inside a tag of tagLength bytes (the preview's own size for 0).
struct Preview {
    uint32_t headerSize = 40;
    int32_t width = 122;
    int32_t height = 102;
    int bitCount = 8;
    uint32_t colorsUsed = 0;
    int colours = 256;
    int bitsBytes = 124 * 102;
    int tagLength = 0;
};

QByteArray drawingFile(const Preview& p) {
    QByteArray dib;
    putU32(dib, p.headerSize);
    putU32(dib, uint32_t(p.width));
    putU32(dib, uint32_t(p.height));
    putU16(dib, 1);
    putU16(dib, p.bitCount);
    putU32(dib, 0);
    putU32(dib, 0);
    putU32(dib, 2835);
    putU32(dib, 2835);
    putU32(dib, p.colorsUsed);
    putU32(dib, 0);
    for (int i = 0; i < p.colours * 4 + p.bitsBytes; ++i) dib.append(char((i * 7 + 3) & 0xFF));
    QByteArray file;
    putU16(file, 1);
    putU16(file, 1);
    putU32(file, 12);
    putU32(file, uint32_t(p.tagLength ? p.tagLength : dib.size()));
    return file + dib;
}

bool writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct BmpFacade {
    BmpFacade() : x(new CTvBaseX) {}
    ~BmpFacade() { x->Release(); }
    bool call(const char* name, std::vector<PVariant> args) {
        PVariant r;
        EXPECT_EQ(x->invoke(QString::fromLatin1(name), PInvokeKind::Method, plat::PArgs(args), &r), plat::P_S_OK);
        return r.b;
    }
    bool picBmp(const QString& drawing, const QString& bmp) {
        return call("picBmp", {PVariant::fromString(drawing), PVariant::fromString(bmp)});
    }
    bool saveBmp(const QString& bmp, int w, int h) {
        return call("saveBmp", {PVariant::fromString(bmp), PVariant::fromShort(int16_t(w)), PVariant::fromShort(int16_t(h))});
    }
    CTvBaseX* x;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

CZlLine* bmpLine(double x0, double y0, double x1, double y1) {
    auto* l = new CZlLine();
    l->vs() = {x0, y0};
    l->ve() = {x1, y1};
    l->m_wLayer = 1;
    return l;
}


// A preview the system writes: its bits land at offset 1078 unchanged.
TEST(AutomationBitmap, PreviewOfASavedDrawing) {
    QTemporaryDir dir;
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlBase db(1);
        for (int i = 0; i < 5; ++i) db.thisEntGrp()->ckInc(bmpLine(0, i * s, 4 * s, (4 - i) * s), 1, 0, nullptr);
        const QString drawing = dir.filePath(QStringLiteral("plan.tvg"));
        {
            plat::CFile out(drawing, plat::CFile::modeCreate | plat::CFile::modeWrite);
            db.ckWrite(&out);
        }
        const QByteArray file = readAll(drawing);
        ASSERT_GT(file.size(), 12);
        // The directory's preview entry.
        int offset = -1, length = 0;
        for (int i = 0; i < (uchar(file[0]) | uchar(file[1]) << 8); ++i) {
            const int at = 2 + 10 * i;
            if ((uchar(file[at]) | uchar(file[at + 1]) << 8) == 1) {
                offset = int(u32At(file, at + 2));
                length = int(u32At(file, at + 6));
            }
        }
        ASSERT_GT(offset, 0);
        ASSERT_EQ(length, 40 + 1024 + 124 * 102);
        BmpFacade f;
        const QString bmp = dir.filePath(QStringLiteral("plan.bmp"));
        ASSERT_TRUE(f.picBmp(drawing, bmp));
        const QByteArray out = readAll(bmp);
        ASSERT_EQ(out.size(), 1078 + 124 * 102);
        EXPECT_EQ(out.left(2), QByteArray("BM"));
        EXPECT_EQ(u32At(out, 2), uint32_t(out.size()));
        EXPECT_EQ(u32At(out, 10), 1078u);
        EXPECT_EQ(out.mid(14), file.mid(offset, length));
        EXPECT_FALSE(QImage(bmp).isNull());
    }
}

// Previews that cannot be trusted give 0 and leave no file; paths that are no drawing files are
// refused before anything is opened or written.
TEST(AutomationBitmap, PreviewChecksTheFileFirst) {
    QTemporaryDir dir;
    BmpFacade f;
    struct Row {
        const char* what;
        Preview p;
        bool ok;
    };
    const Row rows[] = {
        {"usual", Preview{}, true},
        {"4 bits, colours used", Preview{40, 10, 4, 4, 3, 3, 8 * 4, 0}, true},
        {"24 bits, no table", Preview{40, 3, 2, 24, 0, 0, 12 * 2, 0}, true},
        {"32 bits, huge width", Preview{40, 0x40000000, 2, 32, 0, 0, 64, 0}, false},
        {"negative height", Preview{40, 122, -102, 8, 0, 256, 124 * 102, 0}, false},
        {"zero width", Preview{40, 0, 102, 8, 0, 256, 0, 0}, false},
        {"bit count 7", Preview{40, 8, 8, 7, 0, 0, 64, 0}, false},
        {"header longer than 40", Preview{44, 122, 102, 8, 0, 256, 124 * 102, 0}, false},
        {"tag shorter than the preview", Preview{40, 122, 102, 8, 0, 256, 124 * 102, 40 + 1024 + 100}, false},
        {"tag beyond the file", Preview{40, 122, 102, 8, 0, 256, 100, 40 + 1024 + 124 * 102}, false},
        {"bits cut short", Preview{40, 122, 102, 8, 0, 256, 124 * 101, 40 + 1024 + 124 * 101}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString drawing = dir.filePath(QStringLiteral("fixture.tvg"));
        const QString bmp = dir.filePath(QStringLiteral("fixture.bmp"));
        QFile::remove(bmp);
        ASSERT_TRUE(writeRaw(drawing, drawingFile(row.p)));
        EXPECT_EQ(f.picBmp(drawing, bmp), row.ok);
        EXPECT_EQ(QFile::exists(bmp), row.ok);
        if (row.ok) {
            const QByteArray out = readAll(bmp);
            const int colours = row.p.colorsUsed ? int(row.p.colorsUsed) : row.p.colours;
            EXPECT_EQ(u32At(out, 10), uint32_t(54 + 4 * colours));
            EXPECT_EQ(out.size(), 54 + 4 * colours + row.p.bitsBytes);
        }
    }
    // An existing bitmap stays as it was when the preview is refused.
    const QString kept = dir.filePath(QStringLiteral("kept.bmp"));
    ASSERT_TRUE(writeRaw(kept, "old"));
    ASSERT_TRUE(writeRaw(dir.filePath(QStringLiteral("bad.tvg")), drawingFile(Preview{44})));
    EXPECT_FALSE(f.picBmp(dir.filePath(QStringLiteral("bad.tvg")), kept));
    EXPECT_EQ(readAll(kept), QByteArray("old"));
    // Not drawing files: another extension, a folder, a missing file, an empty path.
    const QString other = dir.filePath(QStringLiteral("fixture.txt"));
    ASSERT_TRUE(writeRaw(other, drawingFile(Preview{})));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.tvg")));
    const QString bmp = dir.filePath(QStringLiteral("none.bmp"));
    for (const QString& path : {other, dir.filePath(QStringLiteral("folder.tvg")),
                                dir.filePath(QStringLiteral("missing.tvg")), QString()}) {
        EXPECT_FALSE(f.picBmp(path, bmp)) << path.toStdString();
        EXPECT_FALSE(QFile::exists(bmp));
    }
    // A bitmap path that cannot be written.
    EXPECT_FALSE(f.picBmp(dir.filePath(QStringLiteral("fixture.tvg")), dir.filePath(QStringLiteral("folder.tvg"))));
}

// The rendering of the current group, with the text display mode given back as it was.
TEST(AutomationBitmap, RenderingKeepsTheTextMode) {
    QTemporaryDir dir;
    CZlBase db(1);
    CZlEntGrp* grp = db.thisEntGrp();
    for (int i = 0; i <= 10; ++i) {
        grp->ckInc(bmpLine(0, i * 10.0, 100, i * 10.0), 1, 0, nullptr);
        grp->ckInc(bmpLine(i * 10.0, 0, 50, 100), 1, 0, nullptr);
    }
    BmpFacade f;
    f.x->SetZlBase(&db);
    CZlEnv* env = db.ckGetCZlEnv();
    for (DWORD bits : {DWORD(0), DWORD(0x1000000), DWORD(0x4000000), DWORD(0x6000000)}) {
        env->m_dwFlag = (env->m_dwFlag & ~DWORD(CZlEnv::F_TEXTMODE)) | bits;
        const QString bmp = dir.filePath(QStringLiteral("render.bmp"));
        ASSERT_TRUE(f.saveBmp(bmp, 320, 200));
        EXPECT_EQ(env->m_dwFlag & DWORD(CZlEnv::F_TEXTMODE), bits);
        const QByteArray out = readAll(bmp);
        EXPECT_EQ(u32At(out, 10), 1078u);
        EXPECT_EQ(u32At(out, 2), uint32_t(out.size()));
        EXPECT_EQ(out.size(), 1078 + 320 * 200);
        // A rendering that fails: nothing written, the mode as it was.
        const QString bad = dir.filePath(QStringLiteral("bad.bmp"));
        EXPECT_FALSE(f.saveBmp(bad, 0, 200));
        EXPECT_FALSE(f.saveBmp(bad, 320, -5));
        EXPECT_FALSE(QFile::exists(bad));
        EXPECT_EQ(env->m_dwFlag & DWORD(CZlEnv::F_TEXTMODE), bits);
    }
    const QImage image(dir.filePath(QStringLiteral("render.bmp")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 200));
    EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("automation_save_bmp.png")), "PNG"));
}

} // namespace bxbmptest
