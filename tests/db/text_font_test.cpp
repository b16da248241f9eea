// Font records, font tables, their file forms and the global table with face substitution.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/text/font.h"
#include "db/text/font_global.h"
#include "db/text/font_subst.h"
#include "db/text/font_table.h"
#include "platform/file.h"
#include "tests/support/test_math.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using tvtest::kPi;
const QString kMincho = QString::fromUtf8("ＭＳ 明朝");
const QString kGothic = QString::fromUtf8("ＭＳ ゴシック");

double angleDeg(const _CZlFont& f) {
    return std::atan2(f.m_vtDir.y, f.m_vtDir.x) * 180 / kPi;
}

std::vector<BYTE> writtenBytes(const std::function<void(CMemFile&)>& write) {
    CMemFile f;
    write(f);
    return f.takeData();
}

// Keeps the process-wide stroke count of a test from leaking into the next.
class FontTable : public ::testing::Test {
protected:
    void TearDown() override { CZlFont::sm_cnStroke = 0; }
};

TEST_F(FontTable, NewDrawingListAndLookups) {
    CZlFont t;
    EXPECT_EQ(t.ckInitTv(), 1);
    ASSERT_EQ(t.ckGetAllFontCn(), 3);
    EXPECT_EQ(t.m_names, (QStringList{"dudavuda", kMincho, kGothic}));
    EXPECT_EQ(t.m_kinds, (std::vector<BYTE>{0, 1, 1}));

    EXPECT_EQ(t.ckGetFontID("DudavUda", 1, 1), 0);
    EXPECT_EQ(t.ckGetFontID("DUDAVUDA.TSF", 1, 1), 0);
    EXPECT_EQ(t.ckGetAllFontCn(), 3);
    EXPECT_EQ(t.ckGetFontID("IPAGothic", 0, 1), 0);
    EXPECT_EQ(t.ckGetFontID("IPAGothic", 1, 1), 3);
    EXPECT_EQ(t.ckGetFontID("ipagothic", 1, 1), 3);
    EXPECT_EQ(t.ckFindFont("IPAGOTHIC"), 3);
    EXPECT_EQ(t.ckFindFont("nothing"), -1);

    CZlFont plain;
    plain.ckAddFont("IPAMincho", 1);
    EXPECT_EQ(plain.cxGetFontID("dudavuda", 0, 1), -1);
    EXPECT_EQ(plain.cxGetFontID("dudavuda", 1, 0), 1);
}

TEST_F(FontTable, IndexesOutsideTheListNeverFail) {
    CZlFont t;
    t.ckInitTv();
    EXPECT_EQ(t.ckGetFontName(2), kGothic);
    EXPECT_EQ(t.ckGetFontName(7), "dudavuda");
    // A negative index (a damaged file) falls back to the first name instead of raising.
    EXPECT_EQ(t.ckGetFontName(-1), "dudavuda");
    EXPECT_EQ(t.ckIsStrokeFont(-5), 1);
    CZlFont empty;
    EXPECT_EQ(empty.ckGetFontName(0), QString());
    EXPECT_EQ(empty.ckGetFontName(-1), QString());
    EXPECT_EQ(empty.ckIsStrokeFont(3), 1);
}

TEST_F(FontTable, StrokeFontTest) {
    CZlFont t;
    t.ckInitTv();
    t.ckAddFont("Custom", 0);
    t.ckAddFont("DUDAVUDA.tsf", 1);
    EXPECT_EQ(t.ckIsStrokeFont(0), 1);
    EXPECT_EQ(t.ckIsStrokeFont(1), 0);
    EXPECT_EQ(t.ckIsStrokeFont(3), 1); // kind 0
    EXPECT_EQ(t.ckIsStrokeFont(4), 1); // the stroke file's name
    EXPECT_EQ(t.ckIsStrokeFont(9), 1); // beyond the kinds
    CZlFont::sm_cnStroke = 2;          // two stroke fonts found: index 1 is one, whatever it holds
    EXPECT_EQ(t.ckIsStrokeFont(1), 1);
    EXPECT_EQ(t.ckIsStrokeFont(2), 0);
    // Names without kinds count as stroke fonts.
    t.ckSetAllFontCn(7);
    EXPECT_EQ(t.ckGetAllFontCn(), 7);
    EXPECT_EQ(t.ckIsStrokeFont(6), 1);
}

TEST_F(FontTable, DestinationIndexByName) {
    CZlFont src;
    src.ckInitTv();
    src.ckAddFont("IPAMincho", 1);
    CZlFont dst;
    dst.ckInitTv();
    int i = 3;
    CZlFont::s_ckGetDesZlFontType(dst, src, i);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(dst.m_kinds.back(), 1);
    i = 2;
    CZlFont::s_ckGetDesZlFontType(dst, src, i);
    EXPECT_EQ(i, 2);
    i = 0;
    CZlFont::s_ckGetDesZlFontType(dst, src, i);
    EXPECT_EQ(i, 0);
}

TEST(FontRecord, DirectionOnALine) {
    struct Case {
        tagDVT2D in, out;
    };
    const Case cases[] = {{{-1, 0}, {1, 0}},
                          {{0, -1}, {0, 1}},
                          {{-0.5, 0.866}, {0.5, -0.866}},
                          {{0.6, -0.8}, {0.6, -0.8}},
                          {{0, 1}, {0, 1}}};
    for (const Case& c : cases) {
        _CZlFont f;
        f.ckSetFontDirOnLn(c.in);
        EXPECT_DOUBLE_EQ(f.m_vtDir.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_DOUBLE_EQ(f.m_vtDir.y + 0.0, c.out.y) << c.in.x << "," << c.in.y;
    }
}

TEST(FontRecord, DimensionTextsStayReadable) {
    struct Case {
        double start, by, expect; // degrees
        bool mirror;
    };
    const Case cases[] = {{0, 170, -10, false},  {0, 90, 90, false},  {0, 95, -85, false},
                          {30, -60, -30, false}, {0, 200, 20, false}, {0, 0, 0, true},
                          {10, 45, 80, true},    {0, 90, 0, true}};
    for (const Case& c : cases) {
        _CZlFont f;
        f.m_vtDir = {std::cos(c.start * kPi / 180), std::sin(c.start * kPi / 180)};
        const double r = c.by * kPi / 180;
        if (c.mirror)
            f.ckMirrorDimFont(std::sin(r), std::cos(r));
        else
            f.ckRotateDimFont(std::sin(r), std::cos(r));
        EXPECT_NEAR(angleDeg(f), c.expect, 1e-9)
            << c.start << " by " << c.by << (c.mirror ? " mirrored" : "");
        EXPECT_NEAR(std::hypot(f.m_vtDir.x, f.m_vtDir.y), 1.0, 1e-12);
    }
    EXPECT_DOUBLE_EQ(_kGetAngleOfSinCos(0, -1), kPi);
    EXPECT_DOUBLE_EQ(_kGetAngleOfSinCos(-1, 0), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(_kGetAngleOfSinCos(1.0000000001, 0), kPi / 2); // no NaN past 1
}

TEST(FontRecord, SizesAndReferenceDefaults) {
    _CZlFont f;
    EXPECT_EQ(f.m_dClipRatio, 1.0);
    EXPECT_EQ(f.m_iFont, 0);
    f.ckInitFontRef();
    EXPECT_EQ(f.m_iFont, 1);
    EXPECT_EQ(f.m_byPlace, 3);
    EXPECT_EQ(f.m_dRefOffY, 6.0);
    f.ckScaleFont(2.0, 0.5);
    EXPECT_EQ(f.m_dHeight, 6.0);
    EXPECT_EQ(f.m_dWidth, 24.0);
    EXPECT_EQ(f.m_dLinePitch, 1.0);
    EXPECT_EQ(f.m_dCharPitch, 2.0);
    EXPECT_EQ(f.m_dRefOffY, 3.0);
    f.ckAntScale_CZlFont(2.0);
    EXPECT_EQ(f.m_dHeight, 12.0);
    EXPECT_EQ(f.m_dRefOffY, 3.0);
    // A stroke font (no drawing list: every index is one) is only ever shrunk.
    f.ckInitFontRef();
    f.ckResizeFont(nullptr, 10, 10, 20, 5);
    EXPECT_EQ(f.m_dWidth, 12.0);
    EXPECT_EQ(f.m_dHeight, 6.0);
    f.ckResizeFont(nullptr, 0, 10, 5, 10); // a box of no width leaves the axis alone
    EXPECT_EQ(f.m_dWidth, 12.0);
    EXPECT_TRUE(std::isfinite(f.m_dWidth));
}

TEST(FontRecord, SameWithinToleranceAndChangeByMap) {
    _CZlFont a;
    a.ckInitFontRef();
    _CZlFont b = a;
    _CZlFontMap map;
    map.ckInit_CZlText(1, 1);
    b.m_dHeight = 12.0000009;
    EXPECT_EQ(a.ckIsSame_CZlFont(&b, &map), 1);
    b.m_dHeight = 12.000002;
    EXPECT_EQ(a.ckIsSame_CZlFont(&b, &map), 0);
    b.m_dHeight = 12.0;
    b.m_dClipRatio = 1.0000001;
    EXPECT_EQ(a.ckIsSame_CZlFont(&b, &map), 0);
    b.m_dClipRatio = 1.0;
    b.m_dRefOffY = 99; // not applicable to texts' map? byte 6 is not among the text bytes
    EXPECT_EQ(a.ckIsSame_CZlFont(&b, &map), 1);
    b._ckSetBoldTextOn();
    EXPECT_EQ(a.ckIsSame_CZlFont(&b, &map), 0);
    // Angles just below pi and just above -pi count as different.
    a.m_vtDir = {-1, 1e-9};
    b = a;
    b.m_vtDir = {-1, -1e-9};
    EXPECT_EQ(a.ckIsSame_CZlFont(&b, &map), 0);

    _CZlFont src;
    src.ckInitFontRef();
    src.m_dHeight = 3.5;
    src.m_byFlags = 0x1F;
    _CZlFont dst;
    dst.ckInitFontRef();
    _CZlFontMap m;
    m.ckInit_CZlDim(1, 0);
    m.m_by[_CZlFontMap::HEIGHT] |= 1;
    m.m_by[_CZlFontMap::ITALIC] |= 1;
    m.m_by[_CZlFontMap::MIRROR] |= 1; // not applicable to dimensions
    dst.ckChx_CZlFont(&src, &m);
    EXPECT_EQ(dst.m_dHeight, 3.5);
    EXPECT_EQ(dst.m_byFlags, _CZlFont::FL_ITALIC);
}

TEST(FontMap, InitMergeAndAnyChecked) {
    _CZlFontMap m;
    m.ckInitEnt(12, 1);
    EXPECT_EQ(m.m_by[_CZlFontMap::DIR], 0x40);
    EXPECT_EQ(m.m_by[_CZlFontMap::HEIGHT], 0x00);
    m.ckInitEnt(54, 3);
    EXPECT_EQ(m.m_by[_CZlFontMap::DIR], 0x80);
    EXPECT_EQ(m.m_by[_CZlFontMap::REFOFFY], 0x40);
    m.ckInitEnt(1, 1);
    for (BYTE b : m.m_by)
        EXPECT_EQ(b, 0x40);

    _CZlFontMap only15;
    for (BYTE& b : only15.m_by)
        b = 0;
    only15.m_by[15] = 0x01;
    EXPECT_EQ(only15.ckIsAnyChecked(), 0);
    only15.m_by[13] = 0x01;
    EXPECT_EQ(only15.ckIsAnyChecked(), 1);

    // Three entities, only the second has the attributes: it gives the value and bit 7.
    _CZlFont acc;
    _CZlFontMap accMap;
    accMap.ckInit_CZlLlin(1);
    _CZlFont second;
    second.ckInitFontRef();
    second.m_dHeight = 7.5;
    second._ckSetItalicTextOn();
    _CZlFontMap secondMap;
    secondMap.ckInit_CZlText(1, 0);
    _CZlFontMap noneMap;
    noneMap.ckInit_CZlLlin(1);
    _CZlFont none;
    EXPECT_EQ(accMap.ckMergeMap(&acc, &noneMap, &none), 1);
    EXPECT_EQ(accMap.ckMergeMap(&acc, &secondMap, &second), 1);
    EXPECT_EQ(accMap.m_by[_CZlFontMap::HEIGHT], 0x80);
    EXPECT_EQ(acc.m_dHeight, 7.5);
    EXPECT_EQ(acc.ckIsItalicText(), 1);
    accMap.ckMergeMap(&acc, &noneMap, &none); // a third entity without the attributes
    EXPECT_EQ(acc.m_dHeight, 7.5);
    EXPECT_EQ(accMap.m_by[_CZlFontMap::REFOFFY], 0x40); // applicable to no one
}

TEST(FontRecord, FileImageByRevision) {
    _CZlFont f;
    f.ckInitFontRef();
    f.m_iFont = 0x1234;
    f.m_byPlace = 9;
    f.m_byFlags = 0x15;
    f.m_byUnderline = 1;
    f.m_dClipRatio = 1.25;
    const std::vector<BYTE> img = writtenBytes([&](CMemFile& m) { f.ckWriteZil(&m, 20); });
    ASSERT_EQ(img.size(), 88u);
    EXPECT_EQ(plat::getLEDouble(img.data()), 1.0);
    EXPECT_EQ(plat::getLEDouble(img.data() + 16), 12.0);
    EXPECT_EQ(img[72], 0x34); // old index byte refreshed from the index
    EXPECT_EQ(img[73], 9);
    EXPECT_EQ(img[74], 0x15);
    EXPECT_EQ(img[75], 1);
    EXPECT_EQ(plat::getLEDouble(img.data() + 76), 1.25);
    EXPECT_EQ(plat::getLE32(img.data() + 84), 0x1234u);
    EXPECT_EQ(writtenBytes([&](CMemFile& m) { f.ckWriteZil(&m, 16); }).size(), 84u);
    EXPECT_EQ(writtenBytes([&](CMemFile& m) { f.ckWriteZil(&m, 14); }).size(), 76u);

    CMemFile in(img.data(), UINT(img.size()));
    _CZlFont g;
    ASSERT_EQ(g.ckReadZil(&in, 20), 1);
    EXPECT_EQ(g, f);

    // Old revision: clip ratio 1, index from the old byte; placement 0 becomes 1.
    std::vector<BYTE> old(img.begin(), img.begin() + 76);
    old[73] = 0;
    old[72] = 200;
    CMemFile oldIn(old.data(), UINT(old.size()));
    ASSERT_EQ(g.ckReadZil(&oldIn, 14), 1);
    EXPECT_EQ(g.m_dClipRatio, 1.0);
    EXPECT_EQ(g.m_iFont, 200);
    EXPECT_EQ(g.m_byPlace, 1);

    // A negative index from a damaged file is repaired to the default stroke font.
    std::vector<BYTE> bad = img;
    plat::putLE32(bad.data() + 84, uint32_t(-7));
    bad[73] = 12;
    CMemFile badIn(bad.data(), UINT(bad.size()));
    ASSERT_EQ(g.ckReadZil(&badIn, 17), 1);
    EXPECT_EQ(g.m_iFont, 0);
    EXPECT_EQ(g.m_byPlace, 1);

    // A short image fails and leaves the record unchanged.
    const _CZlFont before = g;
    CMemFile shortIn(img.data(), 87);
    EXPECT_EQ(g.ckReadZil(&shortIn, 17), 0);
    EXPECT_EQ(g, before);
}

// A global table of one stroke font and known TrueType faces, and a drawing.
class DrawingFonts : public FontTable {
protected:
    void SetUp() override {
        QFile f(m_dir.filePath("DUdavUda.tsf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_EQ(kGlobalInitFont(m_dir.path().toStdU16String().c_str()), 1);
        CZlFont* g = kGlobalGetFont();
        g->ckSetAllFontCn(1);
        g->m_kinds.resize(1);
        g->ckAddFont("FaceA", 1);         // 1
        g->ckAddFont(kGothic, 1);         // 2
        g->ckAddFont("SecondStroke", 0);  // 3
    }
    void TearDown() override {
        _kGlobalResetFont();
        FontTable::TearDown();
    }
    QTemporaryDir m_dir;
    CZlBase base{1};
};

TEST_F(DrawingFonts, IndexMapsBetweenGlobalAndDrawingLists) {
    EXPECT_EQ(base.theZlFont().m_names, (QStringList{"dudavuda", kMincho, kGothic}));
    EXPECT_EQ(base.ckFindFont("facea"), 3); // added to the drawing
    EXPECT_EQ(base.theZlFont().m_kinds.back(), 1);
    EXPECT_EQ(base.ckFindFont("Unknown"), -1);
    EXPECT_EQ(base.ckFindFont("DUDAVUDA.TSF"), 0);
    EXPECT_EQ(base.ckFontG2L(2, 0), 2);
    EXPECT_EQ(base.ckFontG2L(3, 0), -1);
    EXPECT_EQ(base.ckFontG2L(3, 1), 4);
    EXPECT_EQ(base.theZlFont().m_kinds[4], 1); // the kind follows the global index, not its kind
    EXPECT_EQ(base.ckFontG2L(0, 1), 0);
    EXPECT_EQ(base.ckFontL2G(2), 2);
    EXPECT_EQ(base.ckFontL2G(1), 0); // "ＭＳ 明朝" is not in this global table
    EXPECT_EQ(_ZlFont_L2G(&base, 3), 1);
    EXPECT_EQ(_ZlFont_G2L(&base, 2), 2);
    const int before = base.theZlFont().ckGetAllFontCn();
    EXPECT_EQ(_ZlFont_G2L(&base, 99), 0); // past the end: the first name, the stroke font
    EXPECT_EQ(base.theZlFont().ckGetAllFontCn(), before);

    _CZlFont rec;
    rec.m_iFont = 1;
    EXPECT_EQ(rec.ckLocalizeFont(&base), 1);
    EXPECT_EQ(rec.m_iFont, 3);
    EXPECT_EQ(rec.ohGetFontName(&base), "facea"); // as the drawing first named it
    EXPECT_EQ(rec.ckIsStrokeFont(&base), 0);
    EXPECT_EQ(rec.ckGlobalizeFont(&base), 3);
    EXPECT_EQ(rec.m_iFont, 1);
    // Entities added with fonts of the global table take the drawing's indexes.
    rec.m_iFont = 2;
    EXPECT_EQ(base.thisEntGrpRoot()->_ckOnIncZlEntWithFont(&rec), 1);
    EXPECT_EQ(rec.m_iFont, 2);
    rec.m_iFont = 0;
    EXPECT_EQ(base.thisEntGrpRoot()->_ckOnIncZlEntWithFont(&rec), 0);
    EXPECT_EQ(CZlFont::ckGlobalGetStrokeFontCn(), 1);
}

TEST_F(DrawingFonts, PlotScaleAndResizing) {
    _CZlFont f;
    f.ckInitFontRef();
    EXPECT_EQ(base.ckScaleFont(&f), 1.0);
    EXPECT_EQ(f.m_dHeight, 12.0);
    base.ckGetCZlEnv()->ckSetPScaleEx(50);
    EXPECT_EQ(base.ckScaleFont(&f), 50.0);
    EXPECT_EQ(f.m_dHeight, 600.0);
    EXPECT_EQ(f.m_dRefOffY, 300.0);
    // A TrueType font at its natural width keeps its proportion: the height follows the width.
    _CZlFont t;
    t.ckInitFontRef();
    t.m_iFont = 2; // "ＭＳ ゴシック"
    t.ckResizeFont(&base, 10, 10, 5, 20);
    EXPECT_EQ(t.m_dWidth, 6.0);
    EXPECT_EQ(t.m_dHeight, 6.0);
    // At its own width (environment switch) it is only shrunk, per axis.
    base.ckGetCZlEnv()->kSetEnvWinFontWd(1);
    t.ckInitFontRef();
    t.m_iFont = 2;
    t.ckResizeFont(&base, 10, 10, 5, 20);
    EXPECT_EQ(t.m_dWidth, 6.0);
    EXPECT_EQ(t.m_dHeight, 12.0);
}

TEST_F(FontTable, FileFormRoundTripsAndDamagedNames) {
    CZlFont t;
    t.ckInitTv();
    t.ckAddFont(QString(300, QChar(u'x')), 1);
    for (int rev : {19, 20}) {
        const std::vector<BYTE> bytes = writtenBytes([&](CMemFile& m) { t.ckWrite(&m, rev); });
        EXPECT_EQ(plat::getLE32(bytes.data()), 4u);
        CMemFile in(bytes.data(), UINT(bytes.size()));
        CZlFont r;
        ASSERT_EQ(r.ckRead(&in, rev), 1) << rev;
        ASSERT_EQ(r.ckGetAllFontCn(), 4);
        EXPECT_EQ(r.ckGetFontName(1), kMincho) << rev;
        EXPECT_EQ(r.ckGetFontName(2), kGothic) << rev;
        EXPECT_EQ(r.ckGetFontName(3).size(), 255) << rev; // cut when written
        EXPECT_EQ(r.m_kinds, (std::vector<BYTE>{1, 1, 1, 1}));
        EXPECT_EQ(in.GetPosition(), in.GetLength());
    }
    // Revision 20 form of "ＭＳ 明朝": a character count and UTF-16LE units.
    CZlFont one;
    one.ckAddFont(kMincho, 1);
    const std::vector<BYTE> b20 = writtenBytes([&](CMemFile& m) { one.ckWrite(&m, 20); });
    EXPECT_EQ(b20, (std::vector<BYTE>{1, 0, 0, 0, 5, 0, 0, 0, 0x2D, 0xFF, 0x33, 0xFF, 0x20, 0x00, 0x0E, 0x66,
                                      0x1D, 0x67}));
    const std::vector<BYTE> b19 = writtenBytes([&](CMemFile& m) { one.ckWrite(&m, 19); });
    EXPECT_EQ(b19, (std::vector<BYTE>{1, 0, 0, 0, 9, 0, 0, 0, 0x82, 0x6C, 0x82, 0x72, 0x20, 0x96, 0xBE, 0x92,
                                      0xA9}));

    // A name over 511 characters fails the read (the list stays as it was).
    std::vector<BYTE> bad = {2, 0, 0, 0, 1, 0, 0, 0, 'A', 0, 0x00, 0x02, 0, 0};
    bad.resize(bad.size() + 1024, 'B');
    CMemFile badIn(bad.data(), UINT(bad.size()));
    CZlFont r;
    r.ckAddFont("keep", 1);
    EXPECT_EQ(r.ckRead(&badIn, 20), 0);
    EXPECT_EQ(r.m_names, QStringList{"keep"});
    EXPECT_EQ(r.m_kinds.size(), 1u);
    // 511 characters are accepted.
    std::vector<BYTE> ok = {1, 0, 0, 0, 0xFF, 0x01, 0, 0};
    for (int i = 0; i < 511; ++i)
        ok.insert(ok.end(), {'C', 0});
    CMemFile okIn(ok.data(), UINT(ok.size()));
    EXPECT_EQ(r.ckRead(&okIn, 20), 1);
    EXPECT_EQ(r.ckGetFontName(1).size(), 511);
    // Counts and lengths beyond the file fail without allocating.
    for (const std::vector<BYTE>& b :
         {std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0x7F}, std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF},
          std::vector<BYTE>{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 'a'},
          std::vector<BYTE>{1, 0, 0, 0, 3, 0, 0, 0, 'a', 0}, std::vector<BYTE>{1, 0}}) {
        CMemFile in(b.data(), UINT(b.size()));
        CZlFont e;
        EXPECT_EQ(e.ckRead(&in, 19), 0);
        EXPECT_EQ(e.ckGetAllFontCn(), 0);
    }
}

// The archive forms write and read the table at the archive's position, between values the
// archive buffers before and after it.
TEST_F(FontTable, ArchiveFormsKeepTheArchivePosition) {
    CZlFont t;
    t.ckInitTv();
    t.ckAddFont(QStringLiteral("Extra"), 1);
    for (int rev : {19, 20}) {
        SCOPED_TRACE(rev);
        CMemFile f;
        {
            plat::CArchive ar(&f, plat::CArchive::store);
            ar << uint16_t(0xBEEF);
            t.ckWrite(ar, rev);
            ar << uint32_t(0x12345678);
            ar.Close();
        }
        const std::vector<BYTE> direct = writtenBytes([&](CMemFile& m) { t.ckWrite(&m, rev); });
        EXPECT_EQ(f.GetLength(), 2 + direct.size() + 4);
        f.SeekToBegin();
        plat::CArchive ar(&f, plat::CArchive::load);
        uint16_t head = 0;
        uint32_t tail = 0;
        ar >> head;
        CZlFont r;
        ASSERT_EQ(r.ckRead(ar, rev), 1);
        ar >> tail;
        EXPECT_EQ(head, 0xBEEF);
        EXPECT_EQ(tail, 0x12345678u);
        EXPECT_EQ(r.m_names, t.m_names);
    }
}

TEST_F(FontTable, OldFontDefinitionFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("font.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FontTable]\r\ndudavuda=0 0\r\nMS Mincho=1 1\r\nOdd=5\r\nEmpty=\r\n[Other]\r\nx=1 1\r\n");
    f.close();
    CZlFont t;
    QString& file = CZlBase::_theV40FontFile();
    file.clear();
    EXPECT_EQ(t.ckReadV4File(), 0);
    EXPECT_EQ(t.ckGetAllFontCn(), 3); // an empty list gets the defaults first
    file = dir.filePath("missing.ini");
    EXPECT_EQ(t.ckReadV4File(), 0);
    EXPECT_EQ(t.ckGetAllFontCn(), 3);
    file = path;
    EXPECT_EQ(t.ckReadV4File(), 1);
    EXPECT_EQ(t.m_names, (QStringList{"dudavuda", "MS Mincho", "Odd", "Empty"}));
    EXPECT_EQ(t.m_kinds, (std::vector<BYTE>{0, 1, 0, 0}));
    file.clear();
}

TEST(FontSubstitution, WindowsFacesResolveToInstalledJapaneseFaces) {
    ASSERT_EQ(kInstallFontSubstitutions(), 1);
    if (!QFontDatabase::hasFamily("IPAGothic")) GTEST_SKIP() << "IPA fonts are not installed";
    EXPECT_EQ(kResolveFontFace(kGothic), "IPAGothic");
    EXPECT_EQ(kResolveFontFace(kMincho), "IPAMincho");
    EXPECT_EQ(kResolveFontFace(QString::fromUtf8("ＭＳ Ｐゴシック")), "IPAPGothic");
    EXPECT_EQ(kResolveFontFace("SimHei"), "IPAGothic");
    EXPECT_EQ(kResolveFontFace("Batang"), "IPAMincho");
    EXPECT_EQ(kResolveFontFace("IPAMincho"), "IPAMincho");
    EXPECT_EQ(kResolveFontFace("No Such Face"), QString());
    // Qt's own matching takes the substitute for a text drawn in the stored face.
    EXPECT_EQ(QFontInfo(QFont(kGothic)).family(), "IPAGothic");
    EXPECT_EQ(QFontInfo(QFont(kMincho)).family(), "IPAMincho");
}

TEST_F(FontTable, HeadlessToolsListTheFacesTheGuiLists) {
    // The global table of this program (a GUI application) and of the same program run as a
    // headless tool: the same names and kinds, so a drawing's TrueType face maps to the same
    // global font in both, and never to the stroke font.
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("DUdavUda.tsf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(kGlobalInitFont(dir.path().toStdU16String().c_str()), 1);
    const CZlFont* g = kGlobalGetFont();
    QStringList gui;
    for (int i = 0; i < g->ckGetAllFontCn(); ++i)
        gui << QString::number(g->m_kinds[size_t(i)]) + '\t' + g->m_names[i];
    CZlBase base{1};
    const int mincho = _ZlFont_L2G(&base, 1);
    gui << "L2G\t" + QString::number(mincho);

    QProcess tool;
    tool.start(QCoreApplication::applicationFilePath(), {"--font-table", dir.path()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList headless = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(headless.join('\n').toStdString(), gui.join('\n').toStdString());

    // The installed families Qt's font database knows are listed (fontconfig's generic
    // names aside), and the drawing's Mincho face is a TrueType face when one is installed.
    for (const QString& f : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(f) || !QFontDatabase::isSmoothlyScalable(f)) continue;
        if (f == "Sans Serif" || f == "Serif" || f == "Monospace") continue;
        // Qt names a family that several foundries offer "Family [foundry]".
        QString family = f;
        if (const qsizetype open = f.lastIndexOf(QStringLiteral(" [")); open > 0 && f.endsWith(u']'))
            family = f.left(open);
        EXPECT_GE(kFindFont(family), 1) << f.toStdString();
    }
    if (QFontDatabase::hasFamily("IPAMincho")) {
        ASSERT_GT(mincho, 0);
        EXPECT_EQ(kGlobalGetFontName(mincho), kMincho);
        EXPECT_EQ(g->ckIsStrokeFont(mincho), 0);
    }
    _kGlobalResetFont();
}

TEST_F(FontTable, GlobalTableListsStrokeFontsThenTrueTypeFamilies) {
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("DUdavUda.tsf")); // a stroke font file of its own: read only on first glyph
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const std::u16string folder = dir.path().toStdU16String();
    ASSERT_EQ(kGlobalInitFont(folder.c_str()), 1);
    EXPECT_EQ(CZlFont::sm_cnStroke, 1);
    const CZlFont* g = kGlobalGetFont();
    ASSERT_GT(g->ckGetAllFontCn(), 1);
    EXPECT_EQ(kGlobalGetFontName(0), "dudavuda");
    EXPECT_EQ(g->m_kinds[0], 0);
    for (size_t i = 1; i < g->m_kinds.size(); ++i)
        EXPECT_EQ(g->m_kinds[i], 1) << g->m_names[qsizetype(i)].toStdString();
    EXPECT_EQ(kGlobalGetFontID("DudavUda"), 0);
    if (QFontDatabase::hasFamily("IPAGothic")) {
        const int ipa = kFindFont("ipagothic");
        const int ms = kFindFont(kGothic);
        EXPECT_GT(ipa, 0);
        EXPECT_GT(ms, ipa); // the Windows faces follow the installed families
        EXPECT_EQ(kGlobalGetFontID(kGothic), ms);
        EXPECT_EQ(kResolveFontFace(kGlobalGetFontName(ms)), "IPAGothic");
    }
    EXPECT_EQ(kGlobalGetFontName(-3), "dudavuda");
    EXPECT_EQ(kGlobalGetFontName(100000), "dudavuda");

    // Without a stroke font nothing is listed.
    QTemporaryDir empty;
    EXPECT_EQ(kGlobalInitFont(empty.path().toStdU16String().c_str()), 0);
    EXPECT_EQ(kGlobalGetAllFontCn(), 0);
    EXPECT_EQ(CZlFont::sm_cnStroke, 0);
    _kGlobalResetFont();
}

} // namespace
