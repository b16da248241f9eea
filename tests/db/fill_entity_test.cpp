// The fill entity: copies, transforms, extended attributes and their record, hit tests, the
// dialog preview.
#include "tests/db/fill_support.h"
#include "tests/support/test_env.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/fill_attr.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/file/records/rec_io.h"
#include "db/geom/mvar.h"
#include "db/select/pick_state.h"
#include "platform/file.h"

#include <QImage>

#include <numbers>
#include <type_traits>

using tvtest::rectFill;

namespace {


// Neither fill class can be copied by constructor or assignment, which is checked at compile time.
// A second CZlFill comes from ckDup, which gives the copy a value block of its own.
static_assert(!std::is_copy_constructible_v<CZlFill> && !std::is_copy_assignable_v<CZlFill>);
static_assert(!std::is_copy_constructible_v<CZlFillOld> && !std::is_copy_assignable_v<CZlFillOld>);

class FillEntity : public ::testing::Test {
protected:
    void SetUp() override { _CKMVar::_ckInitConsts(); }
};

// A pattern without values hands out a null pointer. It becomes an empty vector here, so types
// with and without values can be compared the same way.
std::vector<double> values(const CZlFill& f) {
    const double* v = f.ckGetPatValues();
    return v ? std::vector<double>(v, v + f.ckGetPatValueCn()) : std::vector<double>{};
}

TEST_F(FillEntity, DupIsIndependent) {
    auto src = rectFill(0, 0, 10, 10, 12, {0.1, 1, 2, 3, 4}, {1, 2});
    auto* copy = static_cast<CZlFill*>(src->ckDup(nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ckType(), 49);
    EXPECT_EQ(copy->ckGetFillType(), 12);
    EXPECT_EQ(values(*copy), values(*src));
    EXPECT_EQ(copy->theBaseVt().x, 1);
    EXPECT_NE(copy->ckGetPatValues(), src->ckGetPatValues());
    _CZlFillExAttr a;
    copy->ckGetCZlFillExAttr(&a);
    a.m_dVal[2] = 99;
    _CZlFillExMap m;
    // Only entries marked in the map are applied, so value 2 becomes 99 in the copy. The source
    // must still hold its own 2 there, which would fail if the two shared a block.
    m.m_by[_CZlFillExMap::VAL0 + 2] = 1;
    EXPECT_EQ(copy->ckChxFillExAttr(a, m), 1);
    EXPECT_EQ(values(*src)[2], 2);
    // Moving the copy by 5 takes its outline from 0..10 to 5..15. The source must still end at 10.
    copy->ckMove(5, 0);
    CKDReg2D r;
    src->ckCalReg2D(&r, nullptr);
    EXPECT_EQ(r.vmax.x, 10);
    src.reset(); // the copy keeps its own outline and block
    CKDReg2D rc;
    copy->ckCalReg2D(&rc, nullptr);
    EXPECT_EQ(rc.vmin.x, 5);
    EXPECT_EQ(rc.vmax.x, 15);
    EXPECT_EQ(values(*copy)[2], 99);
    // The copy is held by a plain pointer, unlike the source, so the test has to release it
    // itself.
    copy->ckDel();
}

TEST_F(FillEntity, TransformsOfThePattern) {
    struct Case {
        int type;
        std::vector<double> in, out;
    };
    // A quarter turn adds pi/2 to the angles and leaves the lengths alone. Types 1 and 12 have one
    // angle in front, type 2 has two, and type 4 has no values to turn.
    const Case cases[] = {{1, {0.0, 10}, {std::numbers::pi / 2, 10}},
                          {2, {0.0, std::numbers::pi / 2, 10, 20}, {std::numbers::pi / 2, std::numbers::pi, 10, 20}},
                          {12, {std::numbers::pi / 4, 1, 2, 3, 4}, {3 * std::numbers::pi / 4, 1, 2, 3, 4}},
                          {4, {}, {}}};
    const tagDVT2D c{3, 4};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        auto f = rectFill(0, 0, 10, 10, k.type, k.in, {5, 5});
        // The arguments after the centre are sine 1 and cosine 0. The base point (5, 5) lies (2,
        // 1) from the centre (3, 4); turned, that is (-1, 2), giving (2, 6). The corner (10, 10)
        // goes to (-3, 11) in the same way, which gives the bounds checked below.
        f->ckRotate(&c, 1.0, 0.0, nullptr);
        const std::vector<double> got = values(*f);
        ASSERT_EQ(got.size(), k.out.size());
        for (std::size_t i = 0; i < got.size(); ++i) { EXPECT_NEAR(got[i], k.out[i], 1e-12) << i; }
        EXPECT_NEAR(f->theBaseVt().x, 2, 1e-12);
        EXPECT_NEAR(f->theBaseVt().y, 6, 1e-12);
        CKDReg2D r;
        f->ckCalReg2D(&r, nullptr);
        EXPECT_NEAR(r.vmin.x, -3, 1e-12);
        EXPECT_NEAR(r.vmax.y, 11, 1e-12);
    }
    auto f = rectFill(0, 0, 10, 10, 1, {0.3, 10}, {2, 3});
    f->_ckMirror(1);
    EXPECT_EQ(values(*f)[0], 0.3);
    // The mirror line is y = 1, so the base point goes from 3 to 2 * 1 - 3 = -1. The stored angle
    // is not rewritten by the mirror.
    EXPECT_EQ(f->theBaseVt().y, -1);
    const tagDVT2D o{0, 0};
    // A geometric scale moves the base point but keeps the pattern spacing at 10. Only the
    // annotation scale below changes the spacing, to 20.
    f->ckScale(&o, 2, nullptr);
    EXPECT_EQ(values(*f)[1], 10);
    EXPECT_EQ(f->theBaseVt().x, 4);
    EXPECT_EQ(f->cvIsAnnScalable(), 1);
    f->cvAnnScale(nullptr, 2);
    EXPECT_EQ(values(*f)[1], 20);
    // Annotation scale: the length values of each kind.
    auto brick = rectFill(0, 0, 1, 1, 13, {0.5, 1, 2, 3, 4});
    brick->_ckMdfAnnScale(3);
    EXPECT_EQ(values(*brick), (std::vector<double>{0.5, 3, 6, 9, 12}));
    auto dbl = rectFill(0, 0, 1, 1, 3, {0.5, 1, 2});
    dbl->_ckMdfAnnScale(3);
    EXPECT_EQ(values(*dbl), (std::vector<double>{0.5, 3, 6}));
}

TEST_F(FillEntity, ExtendedAttributes) {
    auto sand = rectFill(0, 0, 10, 10, 4, {});
    _CZlFillExMap m;
    // With no pattern values to offer, the map carries 0x40 for the base point and for each value,
    // while the type entry stays 0.
    ASSERT_EQ(sand->ckGetCZlFillExMap(&m, 1), 1);
    EXPECT_EQ(m.m_by[_CZlFillExMap::TYPE], 0);
    EXPECT_EQ(m.m_by[_CZlFillExMap::PASS], 0x40);
    for (int i = 0; i < _CZlFillExAttr::kMaxVal; ++i) { EXPECT_EQ(m.m_by[_CZlFillExMap::VAL0 + i], 0x40); }

    auto f = rectFill(0, 0, 10, 10, 1, {0.5, 10}, {1, 1});
    _CZlFillExAttr a;
    a.m_nType = 2;
    a.m_vtPass = {7, 7};
    for (int i = 0; i < 5; ++i) a.m_dVal[i] = i + 1;
    // Only the type is marked, yet changing it from 1 to 2 also takes the values from the
    // attributes, because the new type needs four instead of two. The fifth value is dropped, and
    // the unmarked base point stays at (1, 1).
    _CZlFillExMap typeOnly;
    typeOnly.m_by[_CZlFillExMap::TYPE] = 1;
    EXPECT_EQ(f->ckIsSameFillExAttr(a, typeOnly), 0);
    EXPECT_EQ(f->ckChxFillExAttr(a, typeOnly), 1);
    EXPECT_EQ(f->ckGetFillType(), 2);
    EXPECT_EQ(values(*f), (std::vector<double>{1, 2, 3, 4}));
    // The pattern size is in bytes: four doubles of 8 bytes make 32.
    EXPECT_EQ(CZlFill::_ckGetPatternSize(2), 32);
    EXPECT_EQ(f->theBaseVt().x, 1);
    EXPECT_EQ(f->ckIsSameFillExAttr(a, typeOnly), 1);
    // Applying the same attributes again changes nothing, and the result 0 reports that.
    EXPECT_EQ(f->ckChxFillExAttr(a, typeOnly), 0);
}

// The record of a type-1 fill is 40 bytes and reads back.
TEST_F(FillEntity, ExtendedRecordRoundTrip) {
    auto f = rectFill(0, 0, 10, 10, 1, {0.25, 7.5}, {-1.5, 2.5});
    plat::CMemFile file;
    ASSERT_EQ(f->_ckWriteFillExAttr(&file), 1);
    // Two doubles of base point (16), type and count (8) and two values (16) add up to 40.
    EXPECT_EQ(file.GetLength(), 40u);
    // The target starts with another type and a longer block, so the read has to replace both
    // rather than overwrite values in place.
    auto g = rectFill(0, 0, 1, 1, 12, {1, 2, 3, 4, 5});
    file.SeekToBegin();
    ASSERT_EQ(g->_ckReadFillExAttr(&file), 1);
    EXPECT_EQ(g->ckGetFillType(), 1);
    EXPECT_EQ(values(*g), (std::vector<double>{0.25, 7.5}));
    EXPECT_EQ(g->theBaseVt().x, -1.5);
    EXPECT_EQ(g->theBaseVt().y, 2.5);
}

// Damaged records fail with the fill unchanged, or are repaired; nothing is read past the data
// (run under AddressSanitizer too).
TEST_F(FillEntity, DamagedExtendedRecords) {
    struct Case {
        const char* name;
        int32_t type, n;
        int doubles; // doubles actually present after the header
        int ok;
        std::vector<double> want;
    };
    // The stored count is judged separately from the type. Counts of -1, 6 and 0x7FFFFFFF are
    // refused, as is a count of 5 with only three doubles behind it. Type 12 with two values is
    // filled up with zeros to its five, while type 1 keeps all four it was given.
    const Case cases[] = {
        {"count -1", 1, -1, 2, 0, {}},
        {"count 6", 12, 6, 6, 0, {}},
        {"huge count", 12, 0x7FFFFFFF, 5, 0, {}},
        {"truncated", 12, 5, 3, 0, {}},
        {"short block padded", 12, 2, 2, 1, {1, 2, 0, 0, 0}},
        {"long block kept", 1, 4, 4, 1, {1, 2, 3, 4}},
        {"no values for a type with none", 4, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::CMemFile file;
        // The header is base x, base y, type and count, in that order; the values 1, 2, 3 and so
        // on follow.
        zlrec::writeF64(&file, 3);
        zlrec::writeF64(&file, 4);
        zlrec::writeU32(&file, uint32_t(c.type));
        zlrec::writeU32(&file, uint32_t(c.n));
        for (int i = 0; i < c.doubles; ++i) zlrec::writeF64(&file, i + 1);
        // The record alone in a block of its exact size.
        const std::vector<BYTE> bytes = file.takeData();
        plat::CMemFile in(bytes.data(), UINT(bytes.size()));
        // The target differs from the records in type, values and base point, so a failed read
        // that had already stored part of a record would show.
        auto f = rectFill(0, 0, 1, 1, 3, {9, 8, 7}, {5, 6});
        EXPECT_EQ(f->_ckReadFillExAttr(&in), c.ok);
        if (c.ok) {
            EXPECT_EQ(f->ckGetFillType(), c.type);
            EXPECT_EQ(values(*f), c.want);
            EXPECT_EQ(f->theBaseVt().x, 3);
            // Drawing and the attributes read only what the block holds.
            _CZlFillExAttr a;
            f->ckGetCZlFillExAttr(&a);
            // The attribute count comes from the type's size in bytes over 8, not from the stored
            // count, so it can be lower than the number of values a long block keeps.
            EXPECT_EQ(a.m_nValCn, CZlFill::_ckGetPatternSize(c.type) / 8);
            tvtest::strokes(*f);
        } else {
            EXPECT_EQ(f->ckGetFillType(), 3);
            EXPECT_EQ(values(*f), (std::vector<double>{9, 8, 7}));
            EXPECT_EQ(f->theBaseVt().x, 5);
        }
    }
}

// Hit tests: inside the outline (not in its hole) at t squared; crossings of the outline.
TEST_F(FillEntity, HitAndCrossingTests) {
    for (double s : {1e-3, 1.0, 1e6}) {
        SCOPED_TRACE(s);
        auto f = rectFill(0, 0, 10 * s, 10 * s, 1, {0, s});
        // The inner square from 4 to 6 is the hole: (5, 5) misses, while (3.9, 5) just beside it
        // hits.
        tvtest::addRect(f->theSubGrp(), 4 * s, 4 * s, 6 * s, 6 * s);
        f->ckCalReg2D(nullptr, nullptr);
        struct P {
            double x, y;
            int hit;
        };
        for (const P& p : {P{1, 1, 1}, P{5, 5, 0}, P{9.9, 5, 1}, P{11, 5, 0}, P{5, -0.5, 0}, P{3.9, 5, 1}}) {
            const tagDVT2D pt{p.x * s, p.y * s};
            // The start value of -1 shows that a hit writes the distance. Inside the fill it is
            // the squared pick tolerance, not a measured distance.
            double d = -1;
            EXPECT_EQ(f->ckSelect(&pt, nullptr, &d), p.hit) << p.x << "," << p.y;
            if (p.hit) { EXPECT_EQ(d, _kGetSelectTolrp2()); }
        }
        struct L {
            tagDVT2D a, b;
            int hit;
        };
        // A segment counts only when it meets an edge. From (1, 1) to (3, 3) it stays in the
        // filled area and from (5, 5) to (5.5, 5.5) in the hole, so both miss; from (5, 5) to (7,
        // 5) it passes the hole's edge at x = 6.
        for (const L& l : {L{{-1, 5}, {1, 5}, 1}, L{{1, 1}, {3, 3}, 0}, L{{5, 5}, {5.5, 5.5}, 0}, L{{5, 5}, {7, 5}, 1}}) {
            const tagDVT2D seg[2] = {{l.a.x * s, l.a.y * s}, {l.b.x * s, l.b.y * s}};
            EXPECT_EQ(f->ckSelectCross(seg), l.hit);
        }
    }
    // An open outline: the inside test without chains, never crossed.
    auto open = rectFill(0, 0, 10, 10, 1, {0, 1});
    // Three sides no longer close a loop. The segment below spans the full width and still meets a
    // remaining upright side, yet the result is 0.
    open->theSubGrp().coRemoveAt(3);
    const tagDVT2D seg[2] = {{-1, 5}, {11, 5}};
    EXPECT_EQ(open->ckSelectCross(seg), 0);
    CZlFillOld old;
    EXPECT_EQ(old.ckType(), 25);
    EXPECT_EQ(old.ckSelectCross(seg), 0);
}

// The preview of the dialogs: a few patterns of the defaults drawn into an image.
TEST_F(FillEntity, DialogPreviewDrawsThePattern) {
    // The dialog settings are static and outlive the test, so they are reset here and again at the
    // end to keep later tests independent of them.
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CZlBase db;
    QImage image(4 * 70, 70, QImage::Format_RGB32);
    // The grey ground differs from the black and white counted below, so untouched pixels can be
    // told apart from drawn ones.
    image.fill(0xFF808080u);
    CImageDC dc(&image);
    for (int i = 0; i < 4; ++i) {
        // Each cell is 70 pixels wide with a 60 pixel square inside, leaving 5 pixels free on each
        // side. For i = 1 the square runs from 75 to 135.
        const CRect r(i * 70 + 5, 5, i * 70 + 65, 65);
        _kDrawRectFillPattern(&dc, &db, r, i, 1);
    }
    image.save(tvtest::artifactPath("fill_preview.png"));
    int black = 0, white = 0, grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            black += c == 0;
            white += c == 0xFFFFFF;
            grey += c == 0x808080;
        }
    // The bounds are loose on purpose of the count, not the exact picture: 6400 white pixels out
    // of 14400 in the four squares, and 240 black ones for borders and pattern lines together.
    EXPECT_GT(white, 4 * 40 * 40);
    EXPECT_GT(black, 4 * 60);
    // Nothing outside the four rectangles.
    for (int i = 0; i < 4; ++i) {
        // Offsets 2 and 67 fall in the free margins left and right of the square, which must keep
        // the ground colour.
        EXPECT_EQ(image.pixel(i * 70 + 2, 30) & 0xFFFFFF, 0x808080u);
        EXPECT_EQ(image.pixel(i * 70 + 67, 30) & 0xFFFFFF, 0x808080u);
    }
    CKUi::_ckResetStatics();
}

} // namespace
