// Records of the text kinds with a pointer (leader lines, leader texts, balloons, markers and
// their two-row kinds) beside the plain texts: round trips at every revision of the framed
// records, the older forms of each record, damaged and cut records, and the marker repairs of
// the drawing readers.

#include "tests/db/file_records_support.h"
#include "tests/db/leader_kinds_support.h"
#include "tests/db/text_entity_support.h"

#include "db/core/def.h"
#include "db/core/prop.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/text/baln2.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

using tvtest::Bytes;

namespace {

using tvtest::LeaderEntPtr;
using tvtest::leaderRecordSample;

// The kinds of the records, in the order of the table.
constexpr int kLeaderRecordKinds[] = {10, 21, 22, 23, 56, 24, 57};
constexpr int kLeaderRecordRevisions[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// The text part of the kinds that have one.
CZlStrAttr* leaderRecordStr(CZlEnt& e) {
    return dynamic_cast<CZlStrAttr*>(&e);
}

// The outline of a balloon or marker as a record of the revision brings it back.
template <class T> void leaderRecordExpectOutline(T& o, int revision) {
    o.m_font.m_vtDir = {1.0, 0.0};
    if (revision < 9) {
        o.m_dSize2 = o.m_dSize;
        o.m_byKind = 0;
    }
    if (revision < 18) o.m_byClip = 0;
}

// What a record of the revision brings back of the sample: the stored forms of the older
// revisions (scale, font index, the leader text's offsets and layout switch, the outlines'
// width, shape and clip), horizontal balloon and marker texts, CR LF line breaks of texts and
// leader texts below 20.
void leaderRecordExpect(CZlEnt& e, int revision) {
    if (CZlStrAttr* s = leaderRecordStr(e)) {
        if (revision < 15) s->m_font.m_dClipRatio = 1.0;
        if (revision < 17) s->m_font.m_iFont &= 0xFF;
    }
    const int type = e.ckType();
    // Only the texts' special switch (1) turns line breaks into code pairs.
    if (revision < 20 && (type == 10 || type == 22))
        leaderRecordStr(e)->m_str.replace(QChar(0xE084), QStringLiteral("\r\n"));
    if (type == 22) {
        auto& t = static_cast<CZlLtext&>(e);
        if (revision < 20) t.m_font.m_dRefOffX = t.m_font.m_dRefOffY = 0.0;
        if (revision < 14) t.m_byMLA = 0;
    }
    if (type == 23 || type == 56) leaderRecordExpectOutline(static_cast<CZlBaln&>(e), revision);
    if (type == 24 || type == 57) leaderRecordExpectOutline(static_cast<CZlMarker&>(e), revision);
}

// The first byte at which two records differ (their common length when one is a prefix of the
// other), or -1 when they are the same.
qsizetype leaderRecordDiff(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? -1 : n;
}

LeaderEntPtr leaderRecordRead(int type, const QByteArray& rec, int revision, int* ok = nullptr,
                              uint64_t* used = nullptr) {
    LeaderEntPtr e(CZlEnt::ckCreate(type, nullptr));
    tvtest::MemIn in(rec);
    const int r = e->ckReadZil(&in.f, revision);
    if (ok) *ok = r;
    if (used) *used = in.f.GetPosition();
    return e;
}

// Offset of the font record in a record of the kind written at revision 20 without property
// record or parameter points.
qsizetype leaderRecordFontAt(int type) {
    const qsizetype head = 1 + 26 + 1;
    switch (type) {
    case 10:
        return head + 16;
    case 22:
        return head + 48 + 8 + 4;
    case 23:
    case 56:
        return head + 32 + 16 + 9 + 1 + 4;
    default:
        return head + 16 + 8 + 9 + 1;
    }
}

// Every kind at every revision: written, read back whole, equal to the sample in the form of
// that revision, and written again to the same bytes.
TEST(LeaderRecords, EveryKindComesBackAtEveryRevision) {
    for (int rev : kLeaderRecordRevisions) {
        for (int type : kLeaderRecordKinds) {
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(testing::Message() << "revision " << rev << " type " << type << " sample " << i);
                LeaderEntPtr sample = leaderRecordSample(type, i);
                const QByteArray rec = tvtest::recordOf(*sample, rev);
                int ok = 0;
                uint64_t used = 0;
                LeaderEntPtr back = leaderRecordRead(type, rec, rev, &ok, &used);
                ASSERT_EQ(ok, 1);
                EXPECT_EQ(used, uint64_t(rec.size())) << "the whole record is read";
                LeaderEntPtr want = leaderRecordSample(type, i);
                leaderRecordExpect(*want, rev);
                EXPECT_EQ(tvtest::recordOf(*back, rev), tvtest::recordOf(*want, rev)) << "written again";
                EXPECT_EQ(leaderRecordDiff(tvtest::recordOf(*back, 20), tvtest::recordOf(*want, 20)), -1);
                if (CZlStrAttr* s = leaderRecordStr(*back)) {
                    EXPECT_EQ(s->m_str, leaderRecordStr(*want)->m_str);
                    EXPECT_EQ(s->m_font.m_iFont, rev < 17 ? 300 & 0xFF : 300);
                    EXPECT_EQ(s->m_font.m_dClipRatio, rev < 15 ? 1.0 : 1.5);
                }
            }
        }
    }
}

// The record lengths of the older forms: the font record (76, 84, 88 bytes), the outlines'
// width and shape code from 9 and clip from 18; the leader text keeps its layout switch
// byte as a filler before 14.
TEST(LeaderRecords, OlderFormsHaveTheirLengths) {
    auto size = [](int type, int rev) { return tvtest::recordOf(*leaderRecordSample(type), rev).size(); };
    for (int type : {23, 56, 24, 57}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(size(type, 9) - size(type, 8), 9) << "width and shape code from 9";
        EXPECT_EQ(size(type, 18) - size(type, 17), 1) << "shape clip from 18";
        EXPECT_EQ(size(type, 15) - size(type, 14), 8) << "scale";
        EXPECT_EQ(size(type, 14) - size(type, 13), 10) << "attribute record";
        EXPECT_EQ(size(type, 17) - size(type, 16), 4) << "font index";
    }
    for (int type : {10, 22}) {
        EXPECT_EQ(size(type, 9), size(type, 8));
        EXPECT_EQ(size(type, 18), size(type, 17));
    }
    // The leader line: header, u16 count, kind, zero byte, size, points.
    LeaderEntPtr l = leaderRecordSample(21);
    const QByteArray rec = tvtest::recordOf(*l, 20);
    ASSERT_EQ(rec.size(), 28 + 2 + 1 + 1 + 8 + 4 * 16);
    EXPECT_EQ(rec[27], char(28)) << "content flags";
    EXPECT_EQ(rec.mid(28, 4), Bytes().u16(4).u8(3).u8(0).bytes());
    EXPECT_EQ(tvtest::recordOf(*l, 13).size(), rec.size() - 10);
    // The leader text before 14: a zero filler where the layout switch stands.
    LeaderEntPtr t = leaderRecordSample(22);
    const qsizetype mla = leaderRecordFontAt(22) - 3;
    EXPECT_EQ(tvtest::recordOf(*t, 14)[mla], char(1));
    EXPECT_EQ(tvtest::recordOf(*t, 13)[mla - 10], char(0)) << "16-byte attributes before 14";
    EXPECT_EQ(tvtest::recordOf(*t, 20)[mla], char(1));
}

// A 76-byte font record of revision 14 reads back with scale 1.0 and the short font index,
// whatever the entity held.
TEST(LeaderRecords, FontOfRevision14HasScaleOne) {
    for (int type : {10, 22, 23, 24}) {
        LeaderEntPtr sample = leaderRecordSample(type);
        const QByteArray r14 = tvtest::recordOf(*sample, 14);
        const QByteArray r15 = tvtest::recordOf(*sample, 15);
        EXPECT_EQ(r15.size() - r14.size(), 8) << "the scale";
        LeaderEntPtr back = leaderRecordRead(type, r14, 14);
        EXPECT_EQ(leaderRecordStr(*back)->m_font.m_dClipRatio, 1.0) << type;
        EXPECT_EQ(leaderRecordStr(*back)->m_font.m_iFont, 300 & 0xFF) << type;
    }
}

// A placement code of 0 or above 9 reads back as 1 in every kind with a font.
TEST(LeaderRecords, PlacementOutOfRangeReadsAsOne) {
    for (int type : {10, 22, 23, 56, 24, 57}) {
        for (int code : {0, 12, 10, 255, 1, 9}) {
            LeaderEntPtr sample = leaderRecordSample(type);
            leaderRecordStr(*sample)->m_font.m_byPlace = 1;
            QByteArray rec = tvtest::recordOf(*sample, 20);
            const qsizetype at = leaderRecordFontAt(type) + 73;
            ASSERT_EQ(rec[at], char(1)) << type;
            rec[at] = char(code);
            int ok = 0;
            LeaderEntPtr back = leaderRecordRead(type, rec, 20, &ok);
            ASSERT_EQ(ok, 1);
            EXPECT_EQ(leaderRecordStr(*back)->m_font.m_byPlace, code >= 1 && code <= 9 ? code : 1)
                << type << " code " << code;
        }
    }
}

// The shelf of a leader text read back: taken left to right (a shelf pointing up counts as
// rightwards), it must run along the font direction, else its end moves onto that direction
// at the same length. Kept: a right-to-left shelf of a horizontal text. Turned: a
// right-to-left shelf under a text at 30 degrees, and a sloping shelf under a horizontal one.
TEST(LeaderRecords, LeaderTextShelfTurnsToTheFontDirection) {
    const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
    struct Case {
        tagDVT2D dir, knee, end, want;
    } cases[] = {
        {{1, 0}, {10, 10}, {0, 10}, {0, 10}},                            // right to left, kept
        {{1, 0}, {10, 10}, {25, 10}, {25, 10}},                          // left to right, kept
        {{c30, s30}, {10, 10}, {0, 10}, {10 + 10 * c30, 10 + 10 * s30}}, // right to left, turned
        {{1, 0}, {0, 0}, {3, 4}, {5, 0}},                                // sloping, turned
        {{0, 1}, {0, 0}, {0, -6}, {0, -6}},                              // downward under an upright text
        {{-1, 0}, {0, 0}, {-4, 0}, {-4, 0}},                             // the text reads leftwards
        {{1, 0}, {7, 7}, {7, 7}, {7, 7}},                                // no shelf
    };
    for (double scale : {1e-3, 1.0, 1e7}) {
        for (const Case& c : cases) {
            LeaderEntPtr e = leaderRecordSample(22);
            auto& t = static_cast<CZlLtext&>(*e);
            t.m_font.m_vtDir = c.dir;
            t.m_vtKnee = {c.knee.x * scale, c.knee.y * scale};
            t.m_vtEnd = {c.end.x * scale, c.end.y * scale};
            for (int rev : {12, 20}) {
                int ok = 0;
                LeaderEntPtr back = leaderRecordRead(22, tvtest::recordOf(t, rev), rev, &ok);
                ASSERT_EQ(ok, 1);
                const auto& b = static_cast<CZlLtext&>(*back);
                // The direction (-1, 0) is the half turn; its sign survives the record.
                EXPECT_NEAR(b.m_vtEnd.x, c.want.x * scale, 1e-9 * scale) << c.end.x << " " << rev;
                EXPECT_NEAR(b.m_vtEnd.y, c.want.y * scale, 1e-9 * scale) << c.end.y << " " << rev;
                EXPECT_EQ(b.m_vtKnee.x, t.m_vtKnee.x);
                EXPECT_EQ(b.m_vtKnee.y, t.m_vtKnee.y);
            }
        }
    }
    // A shelf whose turned end lies beyond the doubles keeps its end.
    LeaderEntPtr e = leaderRecordSample(22);
    auto& t = static_cast<CZlLtext&>(*e);
    t.m_font.m_vtDir = {c30, s30};
    t.m_vtKnee = {1.7e308, 0};
    t.m_vtEnd = {0.7e308, 0};
    int ok = 0;
    LeaderEntPtr back = leaderRecordRead(22, tvtest::recordOf(t, 20), 20, &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(static_cast<CZlLtext&>(*back).m_vtEnd.x, 0.7e308);
}

// A leader text below revision 20 stores both reference offsets as zero and keeps its own.
TEST(LeaderRecords, LeaderTextOffsetsStoredAsZeroBelow20) {
    LeaderEntPtr e = leaderRecordSample(22);
    auto& t = static_cast<CZlLtext&>(*e);
    const _CZlFont before = t.m_font;
    for (int rev : {4, 13, 19, 20}) {
        const QByteArray rec = tvtest::recordOf(t, rev);
        EXPECT_EQ(t.m_font.m_dRefOffY, before.m_dRefOffY) << "kept in memory";
        EXPECT_EQ(t.m_font.m_dRefOffX, before.m_dRefOffX);
        const qsizetype font = leaderRecordFontAt(22) - (rev < 14 ? 10 : 0);
        const QByteArray offsets = rec.mid(font + 56, 16);
        if (rev < 20)
            EXPECT_EQ(offsets, QByteArray(16, '\0')) << rev;
        else
            EXPECT_EQ(offsets, Bytes().f64(0.75).f64(-0.5).bytes());
    }
    // The stored zero offsets do not leak when the write raises.
    struct FullFile : plat::CMemFile {
        void Write(const void*, UINT) override { throw plat::CFileException(plat::CFileException::diskFull); }
    } full;
    EXPECT_THROW(t.ckWriteZil(&full, 19), plat::CFileException);
    EXPECT_EQ(t.m_font.m_dRefOffY, before.m_dRefOffY);
    EXPECT_EQ(t.m_font.m_dRefOffX, before.m_dRefOffX);
}

// Balloons and markers at 8, 17 and 18: before 9 no width and no shape code (both sizes equal
// and code 0 on reading), before 18 no clip; the entity keeps its own values when written.
TEST(LeaderRecords, OutlineWidthShapeAndClipByRevision) {
    for (int type : {23, 56, 24, 57}) {
        for (int rev : {8, 17, 18}) {
            LeaderEntPtr sample = leaderRecordSample(type);
            const QByteArray rec = tvtest::recordOf(*sample, rev);
            LeaderEntPtr back = leaderRecordRead(type, rec, rev);
            double size, size2;
            BYTE kind, clip;
            if (type == 23 || type == 56) {
                auto& b = static_cast<CZlBaln&>(*back);
                size = b.m_dSize, size2 = b.m_dSize2, kind = b.m_byKind, clip = b.m_byClip;
                EXPECT_EQ(static_cast<CZlBaln&>(*sample).m_dSize2, 14.0) << "the entity keeps its width";
                EXPECT_EQ(static_cast<CZlBaln&>(*sample).m_byKind, 3);
            } else {
                auto& m = static_cast<CZlMarker&>(*back);
                size = m.m_dSize, size2 = m.m_dSize2, kind = m.m_byKind, clip = m.m_byClip;
            }
            SCOPED_TRACE(testing::Message() << type << " at " << rev);
            EXPECT_EQ(size2, rev < 9 ? size : (type == 23 || type == 56 ? 14.0 : 11.0));
            EXPECT_EQ(kind, rev < 9 ? 0 : (type == 23 || type == 56 ? 3 : 5));
            EXPECT_EQ(clip, rev < 18 ? 0 : 1);
            EXPECT_EQ(leaderRecordStr(*back)->m_font.m_vtDir.x, 1.0);
            EXPECT_EQ(leaderRecordStr(*back)->m_font.m_vtDir.y, 0.0);
        }
    }
}

// Every cut of every record fails and leaves the kind's own fields as they were; so do
// points and sizes that are not finite, and a point count beyond the record.
TEST(LeaderRecords, CutAndDamagedRecordsFail) {
    for (int type : kLeaderRecordKinds) {
        for (int rev : {4, 8, 9, 13, 14, 16, 17, 18, 19, 20}) {
            LeaderEntPtr sample = leaderRecordSample(type, 1);
            sample->m_pProp = std::make_unique<CZlProp>();
            const QByteArray rec = tvtest::recordOf(*sample, rev);
            for (qsizetype n = 0; n < rec.size(); ++n) {
                LeaderEntPtr fresh(CZlEnt::ckCreate(type, nullptr));
                if (CZlStrAttr* s = leaderRecordStr(*fresh)) s->m_str = QStringLiteral("keep");
                if (type == 21) static_cast<CZlLlin&>(*fresh).m_pts = {{1, 2}};
                tvtest::MemIn in(rec.left(n));
                ASSERT_EQ(fresh->ckReadZil(&in.f, rev), 0) << type << " at " << rev << " cut at " << n;
                if (CZlStrAttr* s = leaderRecordStr(*fresh)) {
                    EXPECT_EQ(s->m_str, QStringLiteral("keep")) << type << " cut at " << n;
                    EXPECT_EQ(s->m_font, _CZlFont()) << type << " cut at " << n;
                }
                switch (type) {
                case 21: {
                    const auto& l = static_cast<CZlLlin&>(*fresh);
                    ASSERT_EQ(l.m_pts.size(), 1u) << n;
                    EXPECT_EQ(l.m_dTermSize, 0.0);
                    break;
                }
                case 22:
                    EXPECT_EQ(static_cast<CZlLtext&>(*fresh).m_vtTip.x, 0.0) << n;
                    break;
                case 23:
                case 56:
                    EXPECT_EQ(static_cast<CZlBaln&>(*fresh).m_dSize, 0.0) << n;
                    break;
                case 24:
                case 57:
                    EXPECT_EQ(static_cast<CZlMarker&>(*fresh).m_dSize, 0.0) << n;
                    break;
                default:
                    break;
                }
            }
        }
    }
    // Values that are not finite: the first point's x and the first size of each kind.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    const struct {
        int type;
        qsizetype at;
    } fields[] = {{21, 28 + 4},  {21, 28 + 12}, {22, 28},      {22, 28 + 48}, {23, 28 + 32},
                  {23, 28 + 48}, {24, 28},      {24, 28 + 16}, {24, 28 + 24}};
    for (double v : bad) {
        for (const auto& f : fields) {
            QByteArray rec = tvtest::recordOf(*leaderRecordSample(f.type), 20);
            rec.replace(f.at, 8, Bytes().f64(v).bytes());
            int ok = 1;
            (void)leaderRecordRead(f.type, rec, 20, &ok);
            EXPECT_EQ(ok, 0) << f.type << " at " << f.at;
        }
    }
    // A leader line whose count asks for more points than the record holds.
    QByteArray rec = tvtest::recordOf(*leaderRecordSample(21), 20);
    rec[28] = char(0xFF);
    rec[29] = char(0xFF);
    int ok = 1;
    (void)leaderRecordRead(21, rec, 20, &ok);
    EXPECT_EQ(ok, 0);
}

// A marker's text height and width and outline height and width read from a drawing: below
// 1e-6 they become 0, above 1e15 the drawing's default. The clipboard block keeps them; a
// balloon is not a marker.
TEST(LeaderRecords, DrawingReaderRepairsMarkerSettings) {
    auto withDefaults = [](CZlBase& db) {
        ZlDefPointer pointer = *db.thisDef()->ckGetDefPointer();
        pointer.m_dVal[0] = 7.0;
        pointer.m_dVal[1] = 6.0;
        pointer.m_dV5 = 12.0;
        db.thisDef()->ckSetDefPointer(pointer);
        db.thisDef()->ckGetDefPointerEx()->m_dV = 13.0;
    };
    Bytes file;
    for (int type : {24, 57, 23}) {
        LeaderEntPtr e = leaderRecordSample(type);
        auto* s = leaderRecordStr(*e);
        s->m_font.m_dHeight = 1e-7;
        s->m_font.m_dWidth = -2.0;
        if (type == 23) {
            static_cast<CZlBaln&>(*e).m_dSize = 1e16;
        } else {
            static_cast<CZlMarker&>(*e).m_dSize = 1e16;
            static_cast<CZlMarker&>(*e).m_dSize2 = 2e15;
        }
        file.frame(type, tvtest::recordOf(*e, 19));
    }
    for (int form : {int(CZlEntGrp::ZIL_ARCHIVE), int(CZlEntGrp::ZIL_CHUNK), int(CZlEntGrp::ZIL_FILE)}) {
        CZlBase db{1};
        withDefaults(db);
        CZlEntGrp* grp = db.thisEntGrp();
        tvtest::MemIn in(file);
        int left = -1;
        ASSERT_EQ(grp->ckReadZilRecords(&in.f, 19, form, left), 1);
        ASSERT_EQ(grp->ckGetEntCn(), 3);
        const bool repaired = form != CZlEntGrp::ZIL_FILE;
        for (int i = 0; i < 2; ++i) {
            auto* m = static_cast<CZlMarker*>(grp->ckGetEntAt(i));
            SCOPED_TRACE(testing::Message() << "form " << form << " type " << m->ckType());
            EXPECT_EQ(m->m_font.m_dHeight, repaired ? 0.0 : 1e-7);
            EXPECT_EQ(m->m_font.m_dWidth, repaired ? 0.0 : -2.0);
            EXPECT_EQ(m->m_dSize, repaired ? 12.0 : 1e16);
            EXPECT_EQ(m->m_dSize2, repaired ? 13.0 : 2e15);
        }
        auto* b = static_cast<CZlBaln*>(grp->ckGetEntAt(2));
        EXPECT_EQ(b->m_dSize, 1e16);
        EXPECT_EQ(b->m_font.m_dHeight, 1e-7);
    }
    // Settings in range stay as they are; without a drawing the initial defaults stand in.
    Bytes plain;
    plain.frame(24, tvtest::recordOf(*leaderRecordSample(24), 20));
    LeaderEntPtr huge = leaderRecordSample(24);
    static_cast<CZlMarker&>(*huge).m_dSize = 1e300;
    plain.frame(24, tvtest::recordOf(*huge, 20));
    tvtest::MemIn in(plain);
    CZlEntGrp loose;
    int left = -1;
    ASSERT_EQ(loose.ckReadZilRecords(&in.f, 20, CZlEntGrp::ZIL_ARCHIVE, left), 1);
    ASSERT_EQ(loose.ckGetEntCn(), 2);
    auto* m = static_cast<CZlMarker*>(loose.ckGetEntAt(0));
    EXPECT_EQ(m->m_dSize, 8.0);
    EXPECT_EQ(m->m_dSize2, 11.0);
    EXPECT_EQ(m->m_font.m_dHeight, 3.5);
    EXPECT_EQ(static_cast<CZlMarker*>(loose.ckGetEntAt(1))->m_dSize, ZlDefPointer{}.m_dV5);
}

// A drawing of every kind saved and opened whole; the same entities as framed records of
// revisions 13 and 19 in the file-object form, and as unframed scratch records.
TEST(LeaderRecords, DrawingsWithLeadersSaveAndOpen) {
    _CKMVar::_ckInitConsts();
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CZlBase db{1};
    std::vector<int> types;
    for (int i = 0; i < 3; ++i)
        for (int type : kLeaderRecordKinds) {
            db.thisEntGrp()->ckInc(leaderRecordSample(type, i).release(), 1, 0, nullptr);
            types.push_back(type);
        }
    plat::CMemFile f(1 << 16);
    {
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
    }
    CZlBase back{1};
    {
        tvtest::MemIn in(tvtest::bytesOf(f));
        plat::CArchive ar(&in.f, plat::CArchive::load);
        ASSERT_EQ(back.ckRead(ar, 1, 3, 1), 1);
    }
    // What a group reader brings back of an entity of the drawing: the record's form of the
    // revision, the identifier the reading drawing gave, and for a leader text the shelf end
    // and offsets that its layout works out when it is added.
    auto expectRead = [&](CZlEnt* got, int k, int rev) {
        ASSERT_EQ(got->ckType(), types[size_t(k)]);
        LeaderEntPtr want(static_cast<CZlEnt*>(db.thisEntGrp()->ckGetEntAt(k)->ckDup(nullptr)));
        leaderRecordExpect(*want, rev);
        want->m_dwID = got->m_dwID;
        if (got->ckType() == 22) {
            auto& w = static_cast<CZlLtext&>(*want);
            const auto& g = static_cast<CZlLtext&>(*got);
            w.m_vtEnd = g.m_vtEnd;
            w.m_font.m_dRefOffX = g.m_font.m_dRefOffX;
            w.m_font.m_dRefOffY = g.m_font.m_dRefOffY;
        }
        EXPECT_EQ(leaderRecordDiff(tvtest::recordOf(*got, 20), tvtest::recordOf(*want, 20)), -1)
            << rev << " " << k;
    };
    ASSERT_EQ(back.thisEntGrp()->ckGetEntCn(), int(types.size()));
    for (int k = 0; k < int(types.size()); ++k) {
        expectRead(back.thisEntGrp()->ckGetEntAt(k), k, 20);
        EXPECT_EQ(back.thisEntGrp()->ckGetEntAt(k)->coIsValid(), 1) << "opened entities have their region";
    }
    for (int rev : {13, 19}) {
        CZlBase older{1};
        tvtest::MemIn in(tvtest::framedRecordsOf(*db.thisEntGrp(), rev));
        int left = -1;
        ASSERT_EQ(older.thisEntGrp()->ckReadZilRecords(&in.f, rev, CZlEntGrp::ZIL_FILE, left), 1) << rev;
        ASSERT_EQ(older.thisEntGrp()->ckGetEntCn(), int(types.size()));
        for (int k = 0; k < int(types.size()); ++k)
            expectRead(older.thisEntGrp()->ckGetEntAt(k), k, rev);
    }
    plat::CMemFile scratch;
    ASSERT_EQ(db.thisEntGrp()->ckWriteZilEnts(&scratch, 0, db.thisEntGrp()->ckGetEntCn() - 1, 1), 1);
    scratch.SeekToBegin();
    CZlEntGrp loaded;
    for (int k = 0; k < int(types.size()); ++k) {
        LeaderEntPtr e(CZlEnt::s_ckLoadZil(&scratch, nullptr, &loaded));
        ASSERT_TRUE(e) << k;
        expectRead(e.get(), k, 20);
    }
    CKUi::_ckResetStatics();
}

} // namespace
