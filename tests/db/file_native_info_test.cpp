// File facts without loading the drawing: attributes and revision text, the preview read at
// any size and refused when inconsistent, and the rewrite of attributes and properties in
// place through the atomic writer.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/file_hooks.h"
#include "db/core/head.h"
#include "db/core/line.h"
#include "db/file/native/file_att.h"
#include "db/file/native/file_ref.h"
#include "tests/db/file_native_support.h"
#include "tests/support/file_limit.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nativetest;

namespace {

// A drawing of a few lines with its base point, saved; props as given.
QByteArray infoDrawing(const std::vector<std::pair<QString, QString>>& props, int lines = 3) {
    CZlBase db(1);
    for (int i = 0; i < lines; ++i) {
        _CZlEntAttr a;
        a.m_wLayer = 1;
        db.thisEntGrpRoot()->ckInc(new CZlLine(a, {double(i), 0}, {double(i), 10}), 1, 0, nullptr);
    }
    db.m_ref.m_vtBase = {5, 6};
    db.m_ref.m_reg = {{0, 0}, {double(lines), 10}};
    for (const auto& [n, v] : props)
        db.m_prop.ckAddItem(reinterpret_cast<const char16_t*>(n.utf16()), reinterpret_cast<const char16_t*>(v.utf16()));
    return save(db);
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ids of the head's sub-sections in order.
std::vector<int> headIds(const QByteArray& file) {
    std::vector<Section> secs;
    if (!sections(file, secs)) return {};
    for (const Section& s : secs) {
        if (s.id != CZlTag::TAG_HEAD) continue;
        std::vector<int> ids;
        for (qsizetype at = 0; at + 6 <= s.data.size(); at += 6 + qsizetype(le32(s.data, at + 2)))
            ids.push_back(uint8_t(s.data[at]) | (uint8_t(s.data[at + 1]) << 8));
        return ids;
    }
    return {};
}

// The directory entry of a section: {offset, length}, or {0, 0}.
std::pair<uint32_t, uint32_t> dirEntry(const QByteArray& file, int id) {
    const int n = uint8_t(file[0]) | (uint8_t(file[1]) << 8);
    for (int i = 0; i < n; ++i) {
        const qsizetype at = 2 + 10 * i;
        if ((uint8_t(file[at]) | (uint8_t(file[at + 1]) << 8)) == id) return {le32(file, at + 2), le32(file, at + 6)};
    }
    return {0, 0};
}

class FileInfo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString put(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.path() + u'/' + name;
        EXPECT_TRUE(writeBytes(p, bytes));
        return p;
    }
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir m_dir;
};

} // namespace

// The revision text reaches the caller's buffer; the attribute and property forms on an open
// file answer as the name form.
TEST_F(FileInfo, RevisionTextAndPropertiesWithoutLoading) {
    const QString p = put(QStringLiteral("a.tvg"), infoDrawing({{QStringLiteral("材質"), QStringLiteral("SS400")}}));
    std::string rev;
    CZlFileAtt att;
    CZlProp prop;
    ASSERT_EQ(_kLoadZlFileAtt(p, &att, &prop, &rev), 1);
    EXPECT_EQ(rev, CZlHead::s_ckRevisionNumToStr(20));
    ASSERT_EQ(prop.ckGetCn(), 1);
    EXPECT_EQ(QString::fromUtf16(prop.ckGetItemI(0)->m_szName), QStringLiteral("材質"));
    plat::CFile f;
    ASSERT_TRUE(f.Open(p, plat::CFile::modeRead));
    CZlProp again;
    EXPECT_EQ(_kArchiveZlFileAtt(&f, nullptr, &again, nullptr), 1);
    EXPECT_EQ(again.ckGetCn(), 1);
    CZlRef ref;
    ASSERT_EQ(_kLoadZlFileRef(p, &ref), 1);
    EXPECT_EQ(ref.m_vtBase.x, 5);
    EXPECT_EQ(ref.m_vtBase.y, 6);
}

// New properties on a file without them go in as sub-section 2 just before 3; the entity
// section moves by their size and the drawing still reads whole. An empty list takes them out
// again and gives the original bytes back.
TEST_F(FileInfo, PropertiesAddedBeforeReferenceRecordAndRemoved) {
    const QByteArray original = infoDrawing({});
    const QString p = put(QStringLiteral("p.tvg"), original);
    const std::vector<int> before = headIds(original);
    ASSERT_TRUE(std::find(before.begin(), before.end(), 2) == before.end());
    CZlProp props;
    props.ckAddItem(u"部品", u"ボルト");
    ASSERT_EQ(_kSaveZlFileAtt(p, nullptr, &props, 20), 1);
    const QByteArray withProps = readBytes(p);
    const std::vector<int> after = headIds(withProps);
    const auto two = std::find(after.begin(), after.end(), 2);
    ASSERT_NE(two, after.end());
    ASSERT_NE(two + 1, after.end());
    EXPECT_EQ(*(two + 1), 3);
    const int64_t grown = withProps.size() - original.size();
    EXPECT_GT(grown, 0);
    EXPECT_EQ(int64_t(dirEntry(withProps, 2).second) - int64_t(dirEntry(original, 2).second), grown);
    EXPECT_EQ(int64_t(dirEntry(withProps, 3).first) - int64_t(dirEntry(original, 3).first), grown);
    EXPECT_EQ(dirEntry(withProps, 3).second, dirEntry(original, 3).second);
    CZlBase db(1);
    ASSERT_EQ(open(db, withProps), 1);
    EXPECT_EQ(db.thisEntGrpRoot()->ckGetEntCn(), 3);
    ASSERT_EQ(db.m_prop.ckGetCn(), 1);
    EXPECT_EQ(QString::fromUtf16(db.m_prop.ckGetItemI(0)->m_szValue), QStringLiteral("ボルト"));

    const CZlProp none;
    ASSERT_EQ(_kSaveZlFileAtt(p, nullptr, &none, 20), 1);
    EXPECT_EQ(readBytes(p), original);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("p.tvg")});
}

// Attributes of the same encoded size leave the directory as it was; longer ones shift it.
TEST_F(FileInfo, SameSizeAttributesLeaveTheDirectory) {
    const QByteArray original = infoDrawing({});
    const QString p = put(QStringLiteral("s.tvg"), original);
    CZlFileAtt att;
    ASSERT_EQ(_kLoadZlFileAtt(p, &att, nullptr, nullptr), 1);
    att.m_iCreated = 1230615;
    att.m_iUpdated = 1240101;
    ASSERT_EQ(_kSaveZlFileAtt(p, &att, nullptr, 20), 1);
    const QByteArray same = readBytes(p);
    EXPECT_EQ(same.left(62), original.left(62));
    EXPECT_EQ(same.size(), original.size());
    CZlFileAtt back;
    ASSERT_EQ(_kLoadZlFileAtt(p, &back, nullptr, nullptr), 1);
    EXPECT_EQ(back.m_iCreated, 1230615);

    std::u16string name = u"図面名称";
    std::copy(name.begin(), name.end(), att.m_szName);
    ASSERT_EQ(_kSaveZlFileAtt(p, &att, nullptr, 20), 1);
    const QByteArray longer = readBytes(p);
    EXPECT_EQ(dirEntry(longer, 3).first - dirEntry(original, 3).first, uint32_t(longer.size() - original.size()));
    ASSERT_EQ(_kLoadZlFileAtt(p, &back, nullptr, nullptr), 1);
    EXPECT_EQ(QString::fromUtf16(back.m_szName), QStringLiteral("図面名称"));
}

// A write that fails half way (a file-size limit below the new file's size) leaves the
// drawing as it was and no scratch file beside it; files without a head or with a broken
// chain are refused before anything is written.
TEST_F(FileInfo, FailedRewriteKeepsTheOriginalAndLeavesNoScratch) {
    const QByteArray original = infoDrawing({}, 2000);
    const QString p = put(QStringLiteral("f.tvg"), original);
    CZlProp props;
    props.ckAddItem(u"名前", u"値");
    const int status = tvtest::inChildUnderFileLimit(rlim_t(original.size() / 2), [&] {
        return _kSaveZlFileAtt(p, nullptr, &props, 20) == 0 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(p), original);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("f.tvg")});

    QByteArray broken = original;
    const uint32_t headAt = dirEntry(original, 2).first;
    broken[headAt + 2] = char(0xFF); // the first sub-section runs past the head
    broken[headAt + 5] = char(0x7F);
    const QString b = put(QStringLiteral("b.tvg"), broken);
    EXPECT_EQ(_kSaveZlFileAtt(b, nullptr, &props, 20), 0);
    EXPECT_EQ(readBytes(b), broken);
    EXPECT_EQ(_kSaveZlFileAtt(m_dir.path(), nullptr, &props, 20), 0);
    EXPECT_EQ(_kSaveZlFileAtt(m_dir.path() + QStringLiteral("/none.tvg"), nullptr, &props, 20), 0);
    EXPECT_EQ(entries().size(), 2);
}

namespace {

// A preview section: header of headerSize bytes, colours, rows of 8-bit pixels. Pixel (x, y)
// from the top gets colour index (x / 2 + y / 2 * 7) % 16: 2 x 2 blocks.
QByteArray blockPreview(int w, int h, uint32_t headerSize = 40, uint32_t clrUsed = 0, int colours = 256) {
    Bytes b;
    b.u32(headerSize).u32(uint32_t(w)).u32(uint32_t(h)).u16(1).u16(8).u32(0).u32(0).u32(0).u32(0).u32(clrUsed).u32(0);
    QByteArray out = b;
    out.append(QByteArray(qsizetype(headerSize) - 40, '\0'));
    for (int i = 0; i < colours; ++i) out.append(Bytes().u8(i * 3 % 256).u8(i * 5 % 256).u8(i * 11 % 256).u8(0));
    const int row = (w + 3) / 4 * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray r(row, '\0');
        for (int x = 0; x < w; ++x) r[x] = char((x / 2 + y / 2 * 7) % 16);
        out += r;
    }
    return out;
}

QRgb blockColour(int index) { return qRgb(index * 11 % 256, index * 5 % 256, index * 3 % 256); }

QByteArray withPreview(const QByteArray& preview) {
    return container({{0, QByteArray(CZlHead::s_ckRevisionNumToStr(20))}, {1, preview}});
}

} // namespace

// The preview at its own size, at half size (61 x 51, nearest neighbour) and from a drawing
// the writer saved.
TEST_F(FileInfo, PreviewAtFullAndHalfSize) {
    const QString p = put(QStringLiteral("v.tvg"), withPreview(blockPreview(122, 102)));
    const QImage full = _kLoadZlPrevBitmap(p, 0, 122, 102);
    ASSERT_FALSE(full.isNull());
    EXPECT_EQ(full.size(), QSize(122, 102));
    for (int y = 0; y < 102; y += 13)
        for (int x = 0; x < 122; x += 11) ASSERT_EQ(full.pixel(x, y), blockColour((x / 2 + y / 2 * 7) % 16)) << x << "," << y;
    const QImage half = _kLoadZlPrevBitmap(p, 0, 61, 51);
    ASSERT_EQ(half.size(), QSize(61, 51));
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 61; ++x) ASSERT_EQ(half.pixel(x, y), blockColour((x + y * 7) % 16)) << x << "," << y;
    EXPECT_TRUE(half.save(tvtest::artifactPath(QStringLiteral("file_info_preview_half.png")), "PNG"));

    const QString d = put(QStringLiteral("d.tvg"), infoDrawing({}, 20));
    const QImage drawn = _kLoadZlPrevBitmap(d, 0, 61, 51);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.size(), QSize(61, 51));
    EXPECT_TRUE(drawn.save(tvtest::artifactPath(QStringLiteral("file_info_preview_drawing.png")), "PNG"));
}

// Inconsistent previews give null, never a read outside the section.
TEST_F(FileInfo, MalformedPreviewsGiveNull) {
    QByteArray wide = blockPreview(4, 4);
    wide[4] = char(0xA0); // width 100,000
    wide[5] = char(0x86);
    wide[6] = char(0x01);
    QByteArray noPlanes = blockPreview(4, 4);
    noPlanes[12] = 0;
    QByteArray sevenBits = blockPreview(4, 4);
    sevenBits[14] = 7;
    QByteArray rle = blockPreview(4, 4);
    rle[16] = 1;
    QByteArray hugeHeader = blockPreview(4, 4);
    hugeHeader[2] = 1; // header size 65,576
    QByteArray tallNegative = blockPreview(4, 4);
    tallNegative[8] = 0; // height INT32_MIN
    tallNegative[11] = char(0x80);
    const struct {
        const char* what;
        QByteArray section;
    } cases[] = {
        {"colours 1000 after a 64-byte header", blockPreview(4, 4, 64, 1000)},
        {"colours 257 at 8 bits", blockPreview(4, 4, 40, 257)},
        {"width 100000", wide},
        {"short section", blockPreview(16, 16).left(40 + 1024 + 100)},
        {"header only", blockPreview(4, 4).left(40)},
        {"header cut", blockPreview(4, 4).left(39)},
        {"zero width", blockPreview(0, 4)},
        {"zero height", blockPreview(4, 0)},
        {"no planes", noPlanes},
        {"seven bits", sevenBits},
        {"compressed", rle},
        {"header longer than the section", hugeHeader},
        {"height INT32_MIN", tallNegative},
    };
    for (const auto& c : cases) {
        const QString p = put(QStringLiteral("m.tvg"), withPreview(c.section));
        EXPECT_TRUE(_kLoadZlPrevBitmap(p, 0, 61, 51).isNull()) << c.what;
        EXPECT_TRUE(zlnative::ckDecodePreview(reinterpret_cast<const BYTE*>(c.section.constData()),
                                              size_t(c.section.size()))
                        .isNull())
            << c.what;
    }
    // A section the file does not hold whole, a file without preview, a folder, sizes asked
    // of zero.
    QByteArray cut = withPreview(blockPreview(8, 8));
    cut.chop(10);
    EXPECT_TRUE(_kLoadZlPrevBitmap(put(QStringLiteral("c.tvg"), cut), 0, 8, 8).isNull());
    EXPECT_TRUE(_kLoadZlPrevBitmap(put(QStringLiteral("n.tvg"), container({{0, QByteArray("x")}})), 0, 8, 8).isNull());
    EXPECT_TRUE(_kLoadZlPrevBitmap(m_dir.path(), 0, 8, 8).isNull());
    const QString good = put(QStringLiteral("g.tvg"), withPreview(blockPreview(8, 8)));
    EXPECT_TRUE(_kLoadZlPrevBitmap(good, 0, 0, 8).isNull());
    EXPECT_FALSE(_kLoadZlPrevBitmap(good, 0, 8, 8).isNull());
    // Fewer colours than the bit count allows.
    QByteArray sixteen = blockPreview(8, 8, 40, 16, 16);
    EXPECT_EQ(_kLoadZlPrevBitmap(put(QStringLiteral("h.tvg"), withPreview(sixteen)), 0, 8, 8).pixel(2, 0), blockColour(1));
}

namespace {

QString g_resolvedTo;
QString resolveInfoTest(const QString&) { return g_resolvedTo; }

} // namespace

// Outside conversion mode a foreign or old-version name is read through the installed
// resolver's answer; without one it is not read, a native name is.
TEST_F(FileInfo, ReferenceRecordOfAForeignNameThroughTheResolver) {
    const QString native = put(QStringLiteral("r.tvg"), infoDrawing({}));
    const QString dxf = put(QStringLiteral("r.dxf"), QByteArray("0\nEOF\n"));
    const int mode = CZlBase::sm_bConvertMode;
    CZlBase::sm_bConvertMode = 0;
    const KReadNameResolver old = kSetReadNameResolver(nullptr);
    CZlRef ref;
    EXPECT_EQ(_kLoadZlFileRef(dxf, &ref), 0);
    EXPECT_EQ(_kLoadZlFileRef(native, &ref), 1);
    g_resolvedTo = native;
    kSetReadNameResolver(&resolveInfoTest);
    CZlRef viaResolver;
    EXPECT_EQ(_kLoadZlFileRef(dxf, &viaResolver), 1);
    EXPECT_EQ(viaResolver.m_vtBase.x, 5);
    g_resolvedTo.clear();
    EXPECT_EQ(_kLoadZlFileRef(dxf, &viaResolver), 0);
    kSetReadNameResolver(old);
    CZlBase::sm_bConvertMode = mode;
}
