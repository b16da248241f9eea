// Entity records: the common header, the primitive curves, points and holes, the property
// record and parameter points, in the forms of each revision; damaged records fail cleanly.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "tests/db/file_records_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>

using tvtest::attr26;
using tvtest::Bytes;
using tvtest::bytesOf;
using tvtest::MemIn;
using tvtest::recordOf;

namespace {

// Attributes with a distinct value in nearly every field, so that swapped or shifted fields show
// up in a comparison. BLANKED must stay out of the flags: the writer drops it, and the flag check
// after reading back would fail.
_CZlEntAttr sampleAttr() {
    _CZlEntAttr a;
    a.m_wFlag = _CZlEntAttr::CLINE | _CZlEntAttr::SELBACKUP | _CZlEntAttr::POPIN;
    a.m_dwID = 0x01020304;
    a.m_mcColor1.setIndex(3);
    a.m_mcColor2.m_wIndex = 259;
    // The second colour carries both an index and an RGB value. The one-byte colours of revision
    // 13 and below have no room for that, so tests of those revisions must replace it first.
    a.m_mcColor2.m_dwRgb = 0x1000000 | 0x00A0B0C0;
    a.m_byColorC = 18;
    a.m_byLType = 2;
    a.m_byPen1 = 3;
    a.m_byPen2 = 8;
    a.m_wGroup = 0x0201;
    a.m_wLayer = 255;
    return a;
}

// Value-initialising the item fills both arrays with zeros, and that is what terminates the copied
// strings. The copies are unbounded, so a name may have at most 16 characters and a value at most
// 64.
ZlPropItem propItem(std::u16string_view name, std::u16string_view value) {
    ZlPropItem it{};
    std::copy(name.begin(), name.end(), it.m_szName);
    std::copy(value.begin(), value.end(), it.m_szValue);
    return it;
}

// ---------------------------------------------------------------- byte layouts

TEST(EntityRecords, LineHeaderAndGeometryBytes) {
    // Pins the revision 20 layout: a zero byte, 26 attribute bytes, the content flags, then the
    // geometry. For a line that is 1 + 26 + 1 + 32 = 60 bytes.
    CZlLine line;
    // Assigning through the base class replaces only the attributes and leaves the geometry alone.
    static_cast<_CZlEntAttr&>(line) = sampleAttr();
    line.vs() = {1.5, -2.0};
    line.ve() = {1e7, 3e-3};
    const QByteArray expected = Bytes().u8(0).raw(attr26(sampleAttr())).u8(0x04).pt(1.5, -2.0).pt(1e7, 3e-3);
    EXPECT_EQ(recordOf(line, 20), expected);

    MemIn in(expected);
    CZlLine back;
    ASSERT_EQ(back.ckReadZil(&in.f, 20), 1);
    // The reader must stop exactly at the end of its record, because in a stream the next record
    // starts there without a separator.
    EXPECT_EQ(in.f.GetPosition(), uint64_t(expected.size()));
    EXPECT_EQ(back.m_wFlag, sampleAttr().m_wFlag);
    EXPECT_EQ(back.m_dwID, 0x01020304u);
    EXPECT_EQ(back.m_mcColor2, sampleAttr().m_mcColor2);
    EXPECT_EQ(back.m_wLayer, 255);
    EXPECT_EQ(back.vs().x, 1.5);
    EXPECT_EQ(back.ve().y, 3e-3);
}

TEST(EntityRecords, ShortAttributesUpToRevision13) {
    // Colours are single bytes: 12 reads as palette index 259, 20 as 12.
    const QByteArray rec = Bytes()
                               .u8(0)
                               .u16(0x0001)
                               .u32(9)
                               .u8(12)
                               .u8(20)
                               .u8(17)
                               .u8(1)
                               .u8(9) // pens above 8 read as 1
                               .u8(2)
                               .u16(0)
                               .u16(4)
                               .u8(0x0C)
                               .pt(1, 2)
                               .f64(3);
    // The record has 1 + 16 + 1 + 24 = 42 bytes. The short attributes are the flags (2), the ID
    // (4), six single bytes for colours, line type and pens, and two each for group and layer.
    MemIn in(rec);
    CZlCirc c;
    ASSERT_EQ(c.ckReadZil(&in.f, 13), 1);
    EXPECT_EQ(c.m_mcColor1.m_wIndex, 259);
    EXPECT_EQ(c.m_mcColor2.m_wIndex, 12);
    EXPECT_EQ(c.m_mcColor1.m_dwRgb, 0u);
    EXPECT_EQ(c.m_byPen1, 1);
    EXPECT_EQ(c.m_wLayer, 4);
    EXPECT_EQ(c.r, 3.0);
    // Written back for revision 13: the 16-byte form with the colours in the older numbering.
    const QByteArray again = recordOf(c, 13);
    EXPECT_EQ(again.size(), 1 + 16 + 1 + 24);
    // Offset 7 is the first colour: one leading byte, two of flags and four of ID come before it.
    // Index 259 has to go back to the 12 it was read from, so the colour mapping is checked in
    // both directions.
    EXPECT_EQ(again[7], char(12));
}

// From revision 16 a hole sets bit 4 of the content flags (0x0C becomes 0x1C) and appends
// m_dExtLen as one more double, growing the record from 60 to 68 bytes.
TEST(EntityRecords, HoleExtensionFromRevision16) {
    CZlHole h;
    h.vc = {10, 20};
    h.r = 2.5;
    h.m_dAngle = 0.5;
    h.m_dExtLen = 1.25;
    const QByteArray head15 = Bytes().u8(0).raw(attr26(h)).u8(0x0C);
    EXPECT_EQ(recordOf(h, 15), Bytes().raw(head15).pt(10, 20).f64(2.5).f64(0.5).bytes());
    const QByteArray head16 = Bytes().u8(0).raw(attr26(h)).u8(0x1C);
    const QByteArray rec16 = Bytes().raw(head16).pt(10, 20).f64(2.5).f64(0.5).f64(1.25);
    EXPECT_EQ(recordOf(h, 16), rec16);

    CZlHole back;
    // A value that is not the default: the 0.0 expected below shows that reading an older record
    // resets the extension and does not just leave the field as it was.
    back.m_dExtLen = 9;
    MemIn in15(recordOf(h, 15));
    ASSERT_EQ(back.ckReadZil(&in15.f, 15), 1);
    EXPECT_EQ(back.m_dExtLen, 0.0);
    MemIn in16(rec16);
    ASSERT_EQ(back.ckReadZil(&in16.f, 16), 1);
    EXPECT_EQ(back.m_dExtLen, 1.25);
    EXPECT_EQ(back.m_dAngle, 0.5);
    EXPECT_EQ(in16.f.GetPosition(), uint64_t(rec16.size()));
}

TEST(EntityRecords, ArcIgnoresContentBit4) {
    // Arcs write 0x1C, whose bit 4 means "second size follows" only for holes.
    CZlArc a;
    a.vc() = {0, 0};
    a.vs() = {1, 0};
    a.ve() = {0, 1};
    a.r = 1;
    a.dir = 1;
    const QByteArray rec = Bytes().u8(0).raw(attr26(a)).u8(0x1C).pt(0, 0).pt(1, 0).pt(0, 1).f64(1).u32(1);
    EXPECT_EQ(recordOf(a, 20), rec);
    // The spare double after the record is bait. A reader that took bit 4 as "one more size" would
    // find 99 there, succeed, and stop at byte 96 and not 88, which the position check catches.
    MemIn in(rec + Bytes().f64(99).bytes());
    CZlArc back;
    ASSERT_EQ(back.ckReadZil(&in.f, 20), 1);
    EXPECT_EQ(in.f.GetPosition(), uint64_t(rec.size()));
    EXPECT_EQ(back.dir, 1);
}

// The shape is stored as a 32-bit word although it is created from a single byte, so a point
// record ends with four bytes that are not part of a double.
TEST(EntityRecords, PointShapeWord) {
    CZlPoint p({-1e-3, 2e7}, 3);
    const QByteArray rec = Bytes().u8(0).raw(attr26(p)).u8(0x14).pt(-1e-3, 2e7).u32(3);
    EXPECT_EQ(recordOf(p, 20), rec);
    MemIn in(rec);
    CZlPoint back;
    ASSERT_EQ(back.ckReadZil(&in.f, 20), 1);
    EXPECT_EQ(back.byShape, 3);
    EXPECT_EQ(back.vt.y, 2e7);
}

// Bit 0 of the content flags announces properties and bit 1 parameter points, so a line with both
// has 0x04 | 0x01 | 0x02 = 0x07. The two parts follow in that order, each with its own 16-bit
// count, and the geometry comes last.
TEST(EntityRecords, PropertiesBeforeParameterPoints) {
    CZlLine line;
    line.vs() = {0, 0};
    line.ve() = {1, 1};
    line.m_pProp = std::make_unique<CZlProp>();
    line.m_pProp->ckExInc(propItem(u"部品", u"ボルトM6"), 0);
    line.m_pProp->ckExInc(propItem(u"qty", u"2"), 0);
    line.m_pPppTbl = std::make_unique<CZlPppTbl>();
    line.m_pPppTbl->ckIns(0, _CZlPpp{0, 5, 77});
    const QByteArray rec20 = Bytes()
                                 .u8(0)
                                 .raw(attr26(line))
                                 .u8(0x07)
                                 .u16(2)
                                 .wfix(u"部品", 17)
                                 .wfix(u"ボルトM6", 65)
                                 .wfix(u"qty", 17)
                                 .wfix(u"2", 65)
                                 .u16(1)
                                 .u16(0)
                                 .u16(5)
                                 .u32(77)
                                 .pt(0, 0)
                                 .pt(1, 1);
    EXPECT_EQ(recordOf(line, 20), rec20);
    // Below 20 the items are 82 Shift-JIS bytes.
    const QByteArray rec19 = recordOf(line, 19);
    // The slice skips the 28 header bytes and takes the count and the first item. An item is 17 +
    // 65 = 82 bytes here, against 164 at revision 20, where each character takes two.
    EXPECT_EQ(rec19.mid(1 + 26 + 1, 2 + 82), Bytes().u16(2).afix(u"部品", 17).afix(u"ボルトM6", 65).bytes());
    for (int rev : {19, 20}) {
        MemIn in(recordOf(line, rev));
        CZlLine back;
        ASSERT_EQ(back.ckReadZil(&in.f, rev), 1) << rev;
        ASSERT_TRUE(back.m_pProp && back.m_pPppTbl);
        EXPECT_EQ(back.m_pProp->ckGetCn(), 2);
        EXPECT_EQ(std::u16string_view(back.m_pProp->ckGetItemI(0)->m_szValue), u"ボルトM6");
        EXPECT_EQ(back.m_pPppTbl->ckGetItemI(0)->m_dwParamID, 77u);
        // Writing the loaded line again compares the parts that are not checked one by one, such
        // as the second property and the other parameter point fields.
        EXPECT_EQ(recordOf(back, rev), recordOf(line, rev));
    }
    // Without either part the header ends with the content flags.
    CZlLine plain;
    // Offset 27 is the content flags byte, after the leading byte and the 26 attribute bytes.
    EXPECT_EQ(recordOf(plain, 20).at(27), char(0x04));
    // Fields filled to their ends: the items keep 16 and 64 characters and a terminator.
    MemIn full(Bytes()
                   .u8(0)
                   .raw(attr26(plain))
                   .u8(0x05)
                   .u16(1)
                   .wfix(u"ABCDEFGHIJKLMNOPQ", 17)
                   .wfix(std::u16string(65, u'v'), 65)
                   .pt(0, 0)
                   .pt(1, 1)
                   .bytes());
    CZlLine filled;
    ASSERT_EQ(filled.ckReadZil(&full.f, 20), 1);
    // The view is built from a bare pointer and runs to the first zero, so the comparison also
    // proves the terminator: the 17th letter, Q, has to give way to it.
    EXPECT_EQ(std::u16string_view(filled.m_pProp->ckGetItemI(0)->m_szName), u"ABCDEFGHIJKLMNOP");
    EXPECT_EQ(std::u16string_view(filled.m_pProp->ckGetItemI(0)->m_szValue), std::u16string(64, u'v'));
    // A property count the record cannot hold fails before room is made for it.
    MemIn huge(Bytes().u8(0).raw(attr26(plain)).u8(0x05).u16(0xFFFF).wfix(u"a", 17).bytes());
    // 65535 items would need 65535 * 164 = 10747740 bytes, while only 34 follow the count.
    CZlLine bad;
    EXPECT_EQ(bad.ckReadZil(&huge.f, 20), 0);
}

TEST(EntityRecords, BlankedFlagNeverStored) {
    CZlLine line;
    line.m_wFlag = _CZlEntAttr::BLANKED | _CZlEntAttr::CLINE;
    const QByteArray rec = recordOf(line, 20);
    // The flag word sits at offsets 1 and 2, low byte first.
    EXPECT_EQ(uint8_t(rec[1]) | (uint8_t(rec[2]) << 8), _CZlEntAttr::CLINE);
    // The flag is masked out of the written bytes only; saving must not change the entity in
    // memory.
    EXPECT_EQ(line.m_wFlag, _CZlEntAttr::BLANKED | _CZlEntAttr::CLINE);
}

// ---------------------------------------------------------------- round trips

using Maker = std::function<std::unique_ptr<CZlEnt>(std::mt19937&, double)>;

// Draws from the caller's generator, so each call advances the sequence that all later values come
// from. With a fixed seed, adding or reordering draws changes the entities made after them.
double coord(std::mt19937& rng, double scale) {
    return std::uniform_real_distribution<double>(-scale, scale)(rng);
}

struct Kind {
    const char* name;
    Maker make;
};

// Both the round trip and the damage test run over this table. A kind added here must also fit the
// offset calculation in the damage test, which depends on what follows the last double of its
// record.
const Kind kEntityKinds[] = {
    {"line",
     [](std::mt19937& g, double s) {
         auto e = std::make_unique<CZlLine>();
         e->vs() = {coord(g, s), coord(g, s)};
         e->ve() = (g() % 4 == 0) ? e->vs() : tagDVT2D{coord(g, s), coord(g, s)}; // zero length too
         return std::unique_ptr<CZlEnt>(std::move(e));
     }},
    {"circle",
     [](std::mt19937& g, double s) {
         auto e = std::make_unique<CZlCirc>();
         e->vc = {coord(g, s), coord(g, s)};
         e->r = std::abs(coord(g, s));
         return std::unique_ptr<CZlEnt>(std::move(e));
     }},
    {"arc",
     [](std::mt19937& g, double s) {
         auto e = std::make_unique<CZlArc>();
         e->vc() = {coord(g, s), coord(g, s)};
         // The small term keeps the radius above zero even if the draw is 0. The start and end are
         // then placed on the circle, and in about one case of four they coincide.
         e->r = std::abs(coord(g, s)) + s * 1e-9;
         e->vs() = {e->vc().x + e->r, e->vc().y};
         e->ve() = (g() % 4 == 0) ? e->vs() : tagDVT2D{e->vc().x, e->vc().y + e->r};
         // The cast comes before the subtraction because the generator's result is unsigned: 0 - 1
         // would wrap around, whereas this gives -1, 0 or 1.
         e->dir = int32_t(g() % 3) - 1;
         return std::unique_ptr<CZlEnt>(std::move(e));
     }},
    {"oval",
     [](std::mt19937& g, double s) {
         auto e = std::make_unique<CZlOval>();
         e->vc = {coord(g, s), coord(g, s)};
         e->a = std::abs(coord(g, s));
         e->b = e->a * 0.5;
         e->angle = coord(g, 3.0);
         return std::unique_ptr<CZlEnt>(std::move(e));
     }},
    {"earc",
     [](std::mt19937& g, double s) {
         auto e = std::make_unique<CZlEarc>();
         e->vc() = {coord(g, s), coord(g, s)};
         e->a = std::abs(coord(g, s));
         e->b = e->a * 0.25;
         e->angle = coord(g, 3.0);
         // The ends are random and in general not on the ellipse, so the round trip also requires
         // that the reader accepts such an arc as it stands.
         e->vs() = {coord(g, s), coord(g, s)};
         e->ve() = {coord(g, s), coord(g, s)};
         e->dir = 1;
         return std::unique_ptr<CZlEnt>(std::move(e));
     }},
    {"point",
     [](std::mt19937& g, double s) {
         return std::unique_ptr<CZlEnt>(new CZlPoint({coord(g, s), coord(g, s)}, BYTE(g() % 4)));
     }},
    {"hole",
     [](std::mt19937& g, double s) {
         auto e = std::make_unique<CZlHole>();
         e->vc = {coord(g, s), coord(g, s)};
         e->r = std::abs(coord(g, s));
         e->m_dAngle = std::abs(coord(g, 3.0));
         e->m_dExtLen = (g() % 2) ? std::abs(coord(g, s)) : 0.0;
         return std::unique_ptr<CZlEnt>(std::move(e));
     }},
};

// Covers 7 kinds * 4 scales * 9 revisions = 252 records, with the revisions chosen on both sides
// of the format changes at 14, 16 and 20.
TEST(EntityRecords, RoundTripEveryKindRevisionAndScale) {
    std::mt19937 rng(15);
    for (const Kind& kind : kEntityKinds) {
        for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
            for (int rev : {4, 11, 13, 14, 15, 16, 18, 19, 20}) {
                std::unique_ptr<CZlEnt> e = kind.make(rng, scale);
                static_cast<_CZlEntAttr&>(*e) = sampleAttr();
                // Colours that the one-byte form of older revisions keeps.
                if (rev <= 13) e->m_mcColor2.setIndex(5);
                const QByteArray rec = recordOf(*e, rev);
                std::unique_ptr<CZlEnt> back(CZlEnt::ckCreate(e->ckType(), nullptr));
                MemIn in(rec);
                ASSERT_EQ(back->ckReadZil(&in.f, rev), 1) << kind.name << " " << rev << " " << scale;
                EXPECT_EQ(in.f.GetPosition(), uint64_t(rec.size()));
                // Records are compared, not entities, since an older form may drop data: a hole's
                // extension is lost below revision 16, yet writing the loaded hole again must give
                // the same bytes.
                EXPECT_EQ(recordOf(*back, rev), rec) << kind.name << " " << rev << " " << scale;
                EXPECT_EQ(back->m_wLayer, 255);
            }
        }
    }
}

// ---------------------------------------------------------------- damaged records

TEST(EntityRecords, EveryPrefixAndNonFiniteValueFails) {
    // One property is added to each entity so that the cuts also fall inside the property count
    // and item, not just in the header and geometry.
    std::mt19937 rng(7);
    for (const Kind& kind : kEntityKinds) {
        std::unique_ptr<CZlEnt> e = kind.make(rng, 10.0);
        e->m_pProp = std::make_unique<CZlProp>();
        e->m_pProp->ckExInc(propItem(u"n", u"v"), 0);
        for (int rev : {13, 20}) {
            const QByteArray rec = recordOf(*e, rev);
            // The full length is left out, as that record is valid. Length 0 is included: an empty
            // stream must fail too.
            for (qsizetype n = 0; n < rec.size(); ++n) {
                MemIn in(rec.left(n));
                std::unique_ptr<CZlEnt> back(CZlEnt::ckCreate(e->ckType(), nullptr));
                EXPECT_EQ(back->ckReadZil(&in.f, rev), 0) << kind.name << " prefix " << n;
            }
            // The last geometry double made infinite or not a number.
            for (double bad :
                 {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
                QByteArray broken = rec;
                // Finds the start of the last double. An arc (type 4) ends with its 4-byte
                // direction, so the radius begins 12 bytes before the end: at revision 20 the
                // record has 28 + 166 + 60 = 254 bytes and the radius is at 242. Where a double
                // ends the record, 8 bytes back is enough.
                const qsizetype at = e->ckType() == 2
                                         ? rec.size() - 12
                                         : rec.size() - 8 - ((e->ckType() == 4 || e->ckType() == 6) ? 4 : 0);
                const QByteArray d = Bytes().f64(bad);
                // Eight bytes replace eight, so the length stays right and only the value can make
                // the read fail.
                broken.replace(at, 8, d);
                MemIn in(broken);
                std::unique_ptr<CZlEnt> back(CZlEnt::ckCreate(e->ckType(), nullptr));
                EXPECT_EQ(back->ckReadZil(&in.f, rev), 0) << kind.name;
            }
        }
    }
}

// ---------------------------------------------------------------- single records

TEST(EntityRecords, SaveAndLoadOneRecord) {
    // A single saved record is the type byte followed by the same bytes that recordOf gives. The
    // loader takes no revision, so the arc is saved in the revision 20 form.
    CZlArc arc;
    arc.vc() = {1, 2};
    arc.vs() = {2, 2};
    arc.ve() = {1, 3};
    arc.r = 1;
    arc.dir = 1;
    arc.m_dwID = 42;
    plat::CMemFile f;
    arc.ckSaveZil(&f, 20);
    EXPECT_EQ(bytesOf(f), QByteArray(1, char(4)) + recordOf(arc, 20));
    // Saving leaves the position behind the record; without going back the loader would find no
    // bytes.
    f.SeekToBegin();
    // The caller owns the loaded entity and releases it through CKObjZilDel.
    std::unique_ptr<CZlEnt, CKObjZilDel> back(CZlEnt::s_ckLoadZil(&f, nullptr, nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ckType(), 4);
    EXPECT_EQ(back->m_dwID, 42u);

    // The body is a complete arc, so the type byte 8 alone is the reason for the null result.
    MemIn unknown(Bytes().u8(8).raw(recordOf(arc, 20)));
    EXPECT_EQ(CZlEnt::s_ckLoadZil(&unknown.f, nullptr, nullptr), nullptr);
    // 40 bytes are the 28 of the header and 12 of the centre's 16, so the record breaks off inside
    // the second coordinate.
    MemIn cut(Bytes().u8(4).raw(recordOf(arc, 20).left(40)));
    EXPECT_EQ(CZlEnt::s_ckLoadZil(&cut.f, nullptr, nullptr), nullptr);
    // Braces are needed: with parentheses this would declare a function and not an object.
    MemIn empty{QByteArray()};
    EXPECT_EQ(CZlEnt::s_ckLoadZil(&empty.f, nullptr, nullptr), nullptr);
}

} // namespace
