// Framed entity records of a group: hand-built sections, skipping and re-synchronising,
// damaged sections, the writers' flag handling and revision rules, whole-group round trips,
// the placement and pattern readers, and the unframed records of the undo scratch file.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/pic_info.h"
#include "db/core/point.h"
#include "db/core/prop.h"
#include "db/core/spline.h"
#include "db/file/native/bytes_file.h"
#include "tests/db/file_records_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using tvtest::attr26;
using tvtest::Bytes;
using tvtest::bytesOf;
using tvtest::MemIn;
using tvtest::recordOf;

namespace {

// Checks how an entity group turns into a stream of framed records and back. Small builders make
// lines, arcs and circles, and the expected bytes are put together by hand from a code byte, a
// four-byte length and the record body, so the readers and writers are measured against a layout
// and not only against each other. Read tests feed whole, cut and altered sections through a file
// object and, in several cases, through bytes in memory as well. Write tests compare flag handling
// and revisions, then read the output back. Entities go into a group as raw pointers and are
// reached again through it by index, so the order of insertion matters to the checks.
CZlLine* newLine(tagDVT2D a, tagDVT2D b, WORD layer = 1) {
    auto* e = new CZlLine();
    e->vs() = a;
    e->ve() = b;
    e->m_wLayer = layer;
    return e;
}

// Makes an arc about the origin. Open, it runs from (r, 0) to (0, r), a quarter turn; closed, its
// end is set equal to its start, which is the form the group readers drop.
CZlArc* newArc(double r, bool closed) {
    auto* e = new CZlArc();
    e->vc() = {0, 0};
    e->r = r;
    e->vs() = {r, 0};
    e->ve() = closed ? e->vs() : tagDVT2D{0, r};
    e->dir = 1;
    return e;
}

CZlCirc* newCirc(double r) {
    auto* e = new CZlCirc();
    e->vc = {5, 5};
    e->r = r;
    return e;
}

// A line, an arc and a circle as framed records, with a record of an unknown code, one of a
// code above 100 and three bytes of padding after the arc between them.
struct Section {
    QByteArray bytes;
    std::vector<qsizetype> boundaries; // offsets where a record ends
    int entities = 0;
};

Section handSection() {
    std::unique_ptr<CZlLine> line(newLine({0, 0}, {3, 4}));
    std::unique_ptr<CZlArc> arc(newArc(2, false));
    std::unique_ptr<CZlCirc> circ(newCirc(1));
    Section s;
    // Appends one frame and notes the offset where it ends, so the tests can cut or alter the
    // section exactly at record edges.
    auto add = [&s](const QByteArray& frame, int ents) {
        s.bytes += frame;
        s.boundaries.push_back(s.bytes.size());
        s.entities += ents;
    };
    add(Bytes().frame(1, recordOf(*line, 20)), 1);
    // Neither this frame nor the next yields an entity, so a reader has to use the stored length
    // to step over the body: three bytes here, two in the next.
    add(Bytes().frame(8, QByteArray("xyz")), 0);
    add(Bytes().frame(150, QByteArray("\x01\x04", 2)), 0);
    // The padding lies inside the arc's frame and is counted by its length. Its first byte, 4, is
    // also the arc's record code, so a reader that went on from the last field of the arc instead
    // of the end of the frame would take the padding for a new record.
    add(Bytes().frame(4, recordOf(*arc, 20) + QByteArray("\x04\x00\x00", 3)), 1);
    add(Bytes().frame(3, recordOf(*circ, 20)), 1);
    return s;
}

TEST(GroupRecords, HandBuiltSectionSkipsAndResynchronises) {
    const Section s = handSection();
    CZlEntGrp grp;
    MemIn in(s.bytes);
    ASSERT_EQ(grp.ckReadZil(&in.f), 1);
    // Five frames give three entities, and the circle at index 2 shows that reading picked up
    // again at the right place after the padded arc.
    ASSERT_EQ(grp.ckGetEntCn(), 3);
    EXPECT_EQ(grp.ckGetEntAt(0)->ckType(), 1);
    EXPECT_EQ(static_cast<CZlLine*>(grp.ckGetEntAt(0))->ve().y, 4.0);
    EXPECT_EQ(grp.ckGetEntAt(1)->ckType(), 4);
    EXPECT_EQ(grp.ckGetEntAt(2)->ckType(), 3);
    EXPECT_EQ(static_cast<CZlCirc*>(grp.ckGetEntAt(2))->r, 1.0);
}

TEST(GroupRecords, ExpectedCountStopsTheReader) {
    const Section s = handSection();
    CZlBase db;
    CZlEntGrp* grp = db.thisEntGrpRoot();
    // The expected count is in frames, not in entities: four frames are used up, two of them
    // become entities, and the circle in the fifth is never read.
    db.theEntityGrow() = 4; // the line, the two skipped records and the arc
    MemIn in(s.bytes);
    ASSERT_EQ(grp->ckReadZil(&in.f), 1);
    EXPECT_EQ(grp->ckGetEntCn(), 2);
    // Records are read as the drawing's file revision says.
    CZlBase old;
    // The bytes were written for revision 20. Read by the rules of revision 2 the fields no longer
    // fit their frames, and the read has to report 0.
    old.m_iRevFile = 2;
    old.theEntityGrow() = -1;
    MemIn again(s.bytes);
    EXPECT_EQ(old.thisEntGrpRoot()->ckReadZil(&again.f), 0);
}

// The same section read from bytes in memory (frames read in place) gives the result, the
// entity count and the end position that the file object gives.
void expectSameInMemory(const QByteArray& b, int ok, CZlEntGrp& grp, plat::CFile& f, const char* what, qsizetype n) {
    CZlEntGrp again;
    // The file object works on the bytes of b directly, so b has to outlive it; the caller's array
    // does, as it is bound to the parameter for the whole call.
    zlnative::BytesFile mem(reinterpret_cast<const BYTE*>(b.constData()), uint64_t(b.size()));
    EXPECT_EQ(again.ckReadZil(&mem), ok) << what << " " << n;
    EXPECT_EQ(again.ckGetEntCn(), grp.ckGetEntCn()) << what << " " << n;
    // The position of f is the one left by the caller's own read, so this helper must run before
    // anything else moves that file.
    EXPECT_EQ(mem.GetPosition(), f.GetPosition()) << what << " " << n;
}

TEST(GroupRecords, EveryPrefixFailsCleanlyOrEndsAtARecord) {
    const Section s = handSection();
    // Both ends are included: n = 0 is the empty section and n = size is the whole one.
    for (qsizetype n = 0; n <= s.bytes.size(); ++n) {
        CZlEntGrp grp;
        MemIn in(s.bytes.left(n));
        const int ok = grp.ckReadZil(&in.f);
        expectSameInMemory(s.bytes.left(n), ok, grp, in.f, "prefix", n);
        // An empty section is a valid one with no entities, so length 0 counts as a record edge
        // although it is not in the list of boundaries.
        bool boundary = n == 0;
        int ents = 0;
        // One number for each frame in the order handSection adds them, 1 where the frame becomes
        // an entity. A change to that section has to be made here as well.
        const int kinds[] = {1, 0, 0, 1, 1};
        for (size_t k = 0; k < s.boundaries.size(); ++k) {
            // Entities whose frames were complete before the cut stay in the group even when the
            // read returns 0. A cut inside the second frame, for example, gives result 0 and one
            // entity, the line.
            if (s.boundaries[k] <= n) ents += kinds[k];
            if (s.boundaries[k] == n) boundary = true;
        }
        EXPECT_EQ(ok, boundary ? 1 : 0) << "prefix " << n;
        EXPECT_EQ(grp.ckGetEntCn(), ents) << "prefix " << n;
    }
}

TEST(GroupRecords, FlippedLengthFieldsFailCleanly) {
    const Section s = handSection();
    qsizetype start = 0;
    for (qsizetype end : s.boundaries) {
        // The last value is one more than the true length. The frame of "xyz" takes 8 bytes, so 8
        // - 5 + 1 = 4, and the frame claims the first byte of its neighbour; on the last frame the
        // claim goes past the end of the data.
        for (uint32_t bad : {0xFFFFFFFFu, 0x7FFFFFFFu, 0u, 1u, uint32_t(end - start - 5 + 1)}) {
            QByteArray b = s.bytes;
            // The length follows the code byte, hence start + 1, and it is replaced by four bytes,
            // so the offsets of the later frames stay as they were.
            b.replace(start + 1, 4, Bytes().u32(bad).bytes());
            CZlEntGrp grp;
            MemIn in(b);
            const int ok = grp.ckReadZil(&in.f);
            expectSameInMemory(b, ok, grp, in.f, "length at", start);
            // Only the two huge lengths must fail whatever the frame. The small ones may end in
            // either result, so for them the test asks that both kinds of file agree and that no
            // additional entities appear.
            if (bad >= 0x7FFFFFFFu) {
                EXPECT_EQ(ok, 0);
            }
            EXPECT_LE(grp.ckGetEntCn(), 3);
        }
        start = end;
    }
}

TEST(GroupRecords, ClosedArcIsDropped) {
    std::unique_ptr<CZlArc> closed(newArc(2, true));
    std::unique_ptr<CZlArc> open(newArc(2, false));
    CZlEntGrp grp;
    MemIn in(Bytes().frame(4, recordOf(*closed, 20)).frame(4, recordOf(*open, 20)));
    ASSERT_EQ(grp.ckReadZil(&in.f), 1);
    // The drop is silent: the read still returns 1 and the open arc moves up to index 0. Its end
    // at y = 2 tells it from the closed one, whose end is at y = 0.
    ASSERT_EQ(grp.ckGetEntCn(), 1);
    EXPECT_EQ(static_cast<CZlArc*>(grp.ckGetEntAt(0))->ve().y, 2.0);
}

// Arcs around the closed-sweep limit (1e-6) and the quick open test's limit (1e-3 rad), both
// directions, at several scales and far from the origin, with degenerate ones (zero radius,
// an end on the centre, every point on the centre) and random sweeps: the readers keep
// exactly the arcs that do not stand for their four quadrant points, whether the records
// lie in a file object or in memory (read in place).
TEST(GroupRecords, NearlyClosedArcsAreDroppedExactlyAsTheirSweepSays) {
    std::vector<std::unique_ptr<CZlArc>> arcs;
    // The end point lies at distance r1 from the centre. A negative r1 means the same radius as
    // the start, which leaves 0 free to stand for an end exactly on the centre.
    auto add = [&](tagDVT2D c, double r, double a0, double sweep, int dir, double r1 = -1.0) {
        auto a = std::make_unique<CZlArc>();
        a->vc() = c;
        a->r = r;
        const double k = r1 < 0 ? r : r1;
        a->vs() = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
        a->ve() = {c.x + k * std::cos(a0 + sweep), c.y + k * std::sin(a0 + sweep)};
        a->dir = dir;
        a->m_wLayer = 1;
        arcs.push_back(std::move(a));
    };
    const double pi = 3.141592653589793;
    // Values on, just under and just over both limits, also as negative sweeps and as sweeps just
    // short of a full turn, because an arc can close from either side depending on its direction.
    const double sweeps[] = {0.0, 1e-12, 5e-7, 9.99e-7, 1e-6, 1.001e-6, 1e-4, 9.9e-4, 1e-3, 1.01e-3, 0.5, pi,
                             2 * pi - 1e-3, 2 * pi - 1e-7, -1e-7, -9.9e-4, -1e-3, -1.01e-3, -0.5};
    // The loops give 4 scales, 2 centres, 4 start angles, 19 sweeps, 2 directions and 2 end radii,
    // 2432 arcs in all. Start angles just below pi and 2 pi make short sweeps cross the places
    // where a computed angle jumps.
    for (double scale : {1e-3, 1.0, 1e3, 1e7})
        for (tagDVT2D c : {tagDVT2D{0, 0}, tagDVT2D{-3e5 * scale, 7e4 * scale}})
            for (double a0 : {0.0, 1.0, pi - 1e-9, 2 * pi - 1e-9})
                for (double sweep : sweeps)
                    for (int dir : {1, 0}) {
                        add(c, 2.5 * scale, a0, sweep, dir);
                        // The end nearer the centre than the start.
                        add(c, 2.5 * scale, a0, sweep, dir, 1e-3 * scale);
                    }
    // Zero radius: both ends fall on the centre.
    add({1, 1}, 0.0, 0.0, 0.0, 1);
    add({1, 1}, 1.0, 0.0, 0.5, 1, 0.0);
    // Adding 1e-80 to 1 leaves exactly 1 in a double, so this arc has a radius above zero while
    // both of its ends coincide with the centre.
    add({1, 1}, 1e-80, 0.0, 0.5, 1);
    // At this size the centre is lost in rounding.
    add({1, 1}, 1e80, 0.0, 1e-7, 1);
    // The fixed seed repeats the same arcs from run to run, so an arc number in a failure message
    // can be looked up again.
    std::mt19937 rng(126);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 2000; ++i) {
        const double scale = std::pow(10.0, -3.0 + 10.0 * unit(rng));
        // Gives a sweep between half and one and a half times one of the two limits, with either
        // sign, so the random arcs gather where the decision changes.
        const double sweep = (unit(rng) < 0.5 ? 1e-6 : 1e-3) * (0.5 + unit(rng)) * (unit(rng) < 0.5 ? 1 : -1);
        add({scale * unit(rng), scale * unit(rng)}, scale, 2 * pi * unit(rng), sweep, unit(rng) < 0.5 ? 1 : 0);
    }

    Bytes section;
    std::vector<CZlArc*> kept;
    for (const auto& a : arcs) {
        section.frame(4, recordOf(*a, 20));
        // The arc's own answer is the yardstick: four middle points mean that it counts as closed.
        // The pointers in kept stay good because arcs owns the objects and is not changed any
        // more.
        if (a->ckGetMiddleVts(nullptr) != 4) kept.push_back(a.get());
    }
    // Both outcomes have to occur, otherwise the comparison below would hold for a reader that
    // keeps everything or drops everything.
    ASSERT_GT(kept.size(), 0u);
    ASSERT_LT(kept.size(), arcs.size());
    // The assertion on the count leaves only this lambda, and it keeps the loop from asking for an
    // index that the group does not have.
    auto check = [&](CZlEntGrp& grp, const char* where) {
        ASSERT_EQ(grp.ckGetEntCn(), int(kept.size())) << where;
        for (size_t i = 0; i < kept.size(); ++i) {
            const auto* got = static_cast<CZlArc*>(grp.ckGetEntAt(int(i)));
            // Compared with == and no tolerance, since the coordinates are stored as doubles and
            // reading must not change a bit of them.
            EXPECT_TRUE(got->vs().x == kept[i]->vs().x && got->vs().y == kept[i]->vs().y &&
                        got->ve().x == kept[i]->ve().x && got->ve().y == kept[i]->ve().y && got->dir == kept[i]->dir)
                << where << " arc " << i;
        }
    };
    {
        CZlEntGrp grp;
        MemIn in(section.bytes());
        ASSERT_EQ(grp.ckReadZil(&in.f), 1);
        check(grp, "file object");
    }
    {
        CZlEntGrp grp;
        // Kept in a named variable because the file in memory reads straight from this array
        // during the whole read.
        const QByteArray b = section.bytes();
        zlnative::BytesFile in(reinterpret_cast<const BYTE*>(b.constData()), uint64_t(b.size()));
        ASSERT_EQ(grp.ckReadZil(&in), 1);
        check(grp, "in memory");
    }
}

// ---------------------------------------------------------------- writers

TEST(GroupRecords, WriterFramesAndFlagForms) {
    CZlEntGrp grp;
    CZlLine* line = newLine({0, 0}, {1, 1});
    // Two selection bits that the file-object form strips, together with two bits that it keeps,
    // so one record shows both effects.
    const WORD flags =
        _CZlEntAttr::SELECTED | _CZlEntAttr::SELBACKUP | _CZlEntAttr::CLINE | _CZlEntAttr::POPIN;
    line->m_wFlag = flags;
    grp.ckInc(line, 1, 1, nullptr);
    grp.ckInc(newCirc(3), 1, 1, nullptr);

    plat::CMemFile f;
    grp.ckWriteZil(&f);
    // The file-object form keeps flag bits 0, 13 and 15 only.
    CZlLine probe(*line);
    // probe is a copy that carries the flag word expected in the output; the line in the group
    // keeps its own flags, which the check after the write confirms.
    probe.m_wFlag = _CZlEntAttr::CLINE | _CZlEntAttr::POPIN;
    CZlCirc probeC(*static_cast<CZlCirc*>(grp.ckGetEntAt(1)));
    EXPECT_EQ(bytesOf(f), Bytes().frame(1, recordOf(probe, 20)).frame(3, recordOf(probeC, 20)).bytes());
    EXPECT_EQ(line->m_wFlag, flags);

    // The archive form only switches the selection off.
    plat::CMemFile g;
    {
        // The archive buffers what it is given, so it lives in its own block and is gone before
        // the bytes of g are compared.
        plat::CArchive ar(&g, plat::CArchive::store);
        // A word ahead of the section shows that the group's records follow what the archive
        // already holds instead of overtaking it.
        ar << uint32_t(0xABCD);
        grp.ckWriteZil(ar);
    }
    // SELBACKUP stays set here, unlike in the file-object form above. The cast is needed because ~
    // and & work on int.
    probe.m_wFlag = WORD(flags & ~_CZlEntAttr::SELECTED);
    EXPECT_EQ(bytesOf(g),
              Bytes().u32(0xABCD).frame(1, recordOf(probe, 20)).frame(3, recordOf(probeC, 20)).bytes());
    EXPECT_EQ(line->m_wFlag, flags);

    // The archive reader flushes its read-ahead first.
    g.SeekToBegin();
    plat::CArchive in(&g, plat::CArchive::load);
    uint32_t word = 0;
    in >> word;
    EXPECT_EQ(word, 0xABCDu);
    CZlEntGrp back;
    ASSERT_EQ(back.ckReadZil(in), 1);
    EXPECT_EQ(back.ckGetEntCn(), 2);

    // The selected ones only.
    plat::CMemFile sel;
    grp.ckWriteZilSel(&sel);
    // Selected output uses the flag form of the file object again. The circle was never selected
    // and is missing.
    probe.m_wFlag = _CZlEntAttr::CLINE | _CZlEntAttr::POPIN;
    EXPECT_EQ(bytesOf(sel), Bytes().frame(1, recordOf(probe, 20)).bytes());
}

TEST(GroupRecords, MarkupsFromRevision18) {
    CZlBase db;
    CZlEntGrp* grp = db.thisEntGrpRoot();
    CZlLine* markup = newLine({0, 0}, {1, 0});
    markup->SetMarkupBit();
    grp->ckInc(markup, 1, 1, nullptr);
    grp->ckInc(newLine({0, 0}, {0, 1}), 1, 1, nullptr);
    // The target revision is read at the time of writing, so the same group can be written twice
    // with different results: at 17 the markup line at index 0 is left out, at 18 both lines are
    // there.
    db.m_iRevTarget = 17;
    plat::CMemFile f17;
    grp->ckWriteZil(&f17);
    EXPECT_EQ(bytesOf(f17), Bytes().frame(1, recordOf(*grp->ckGetEntAt(1), 17)).bytes());
    db.m_iRevTarget = 18;
    plat::CMemFile f18;
    grp->ckWriteZil(&f18);
    EXPECT_EQ(bytesOf(f18), Bytes()
                                .frame(1, recordOf(*grp->ckGetEntAt(0), 18))
                                .frame(1, recordOf(*grp->ckGetEntAt(1), 18))
                                .bytes());
}

// A drawing with every primitive kind, properties in Japanese and parameter points.
void fillDrawing(CZlEntGrp* grp, int count) {
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double scales[] = {1e-3, 1.0, 1e3, 1e7};
    for (int i = 0; i < count; ++i) {
        // Scales repeat after 4 entities and kinds after 7, so each kind meets each scale within
        // 28 entities.
        const double s = scales[i % 4];
        CZlEnt* e = nullptr;
        switch (i % 7) {
        case 0:
            e = newLine({u(rng) * s, u(rng) * s}, {u(rng) * s, u(rng) * s});
            break;
        case 1:
            e = newCirc(std::abs(u(rng)) * s);
            break;
        case 2:
            e = newArc(std::abs(u(rng)) * s + 1e-9, false);
            // The small addition keeps the radius above zero. An arc whose ends coincide would be
            // dropped by the reader, and the count of 700 in the round trip would not come out.
            break;
        case 3: {
            auto* o = new CZlOval();
            o->vc = {u(rng) * s, 0};
            o->a = s;
            o->b = s / 2;
            o->angle = u(rng);
            e = o;
            break;
        }
        case 4: {
            auto* a = new CZlEarc();
            a->vc() = {0, 0};
            a->a = s;
            a->b = s / 3;
            a->vs() = {s, 0};
            a->ve() = {0, s / 3};
            a->dir = 1;
            e = a;
            break;
        }
        case 5:
            e = new CZlPoint({u(rng) * s, u(rng) * s}, 2);
            break;
        default: {
            auto* h = new CZlHole();
            h->vc = {u(rng) * s, u(rng) * s};
            h->r = s;
            h->m_dAngle = 0.25;
            h->m_dExtLen = s / 10;
            e = h;
        }
        }
        // Layers run from 1 to 255 and start again: i = 254 gives 255, i = 255 gives 1.
        e->m_wLayer = WORD(1 + i % 255);
        e->m_mcColor1.setIndex(1 + i % 8);
        // Changes only after eight entities, so together with the first colour all 64 pairs occur.
        e->m_mcColor2.setIndex(1 + (i / 8) % 8);
        e->m_byPen1 = BYTE(1 + i % 8);
        // Entity 0 is among those with properties, and the round-trip test looks there for the
        // Japanese text.
        if (i % 5 == 0) {
            e->m_pProp = std::make_unique<CZlProp>();
            // Zeroed first, because the copies below bring no terminator of their own.
            ZlPropItem it{};
            const std::u16string_view name = u"材質", value = u"ＳＳ４００　一般構造用";
            std::copy(name.begin(), name.end(), it.m_szName);
            std::copy(value.begin(), value.end(), it.m_szValue);
            e->m_pProp->ckExInc(it, 0);
        }
        grp->ckInc(e, 1, 0, nullptr);
    }
}

TEST(GroupRecords, WriteReadWriteIsByteIdentical) {
    for (int rev : {13, 16, 19, 20}) {
        CZlBase src;
        fillDrawing(src.thisEntGrpRoot(), 700);
        src.m_iRevTarget = rev;
        plat::CMemFile first;
        src.thisEntGrpRoot()->ckWriteZil(&first);

        CZlBase dst;
        // The reader goes by the file revision and the writer by the target revision, so both must
        // be set for the second output to follow the same rules as the first.
        dst.m_iRevFile = rev;
        dst.m_iRevTarget = rev;
        dst.theEntityGrow() = 700;
        first.SeekToBegin();
        ASSERT_EQ(dst.thisEntGrpRoot()->ckReadZil(&first), 1) << rev;
        ASSERT_EQ(dst.thisEntGrpRoot()->ckGetEntCn(), 700) << rev;
        plat::CMemFile second;
        dst.thisEntGrpRoot()->ckWriteZil(&second);
        // Compares two outputs, not the drawings, so a field that an older revision does not store
        // cannot fail the test. EXPECT_TRUE also keeps a mismatch from printing both arrays.
        EXPECT_TRUE(bytesOf(first) == bytesOf(second)) << rev;
        const CZlEnt* withProp = dst.thisEntGrpRoot()->ckGetEntAt(0);
        ASSERT_TRUE(withProp->m_pProp);
        EXPECT_EQ(std::u16string_view(withProp->m_pProp->ckGetItemI(0)->m_szValue),
                  u"ＳＳ４００　一般構造用");
    }
}

// ---------------------------------------------------------------- placement readers

QByteArray placementFile() {
    std::unique_ptr<CZlLine> line(newLine({0, 0}, {1, 0}, 7));
    std::unique_ptr<CZlLine> cline(newLine({0, 0}, {0, 1}, 7));
    cline->m_wFlag = _CZlEntAttr::CLINE;
    std::unique_ptr<CZlLine> markup(newLine({0, 0}, {5, 5}, 7));
    markup->SetMarkupBit();
    std::unique_ptr<CZlCirc> member(newCirc(1));
    // Marks the circle as belonging to a symbol: the placement reader keeps it, the pattern reader
    // leaves it out.
    member->m_bySymb = 1;
    std::unique_ptr<CZlPoint> point(new CZlPoint({1, 1}, 1));
    std::unique_ptr<CZlArc> arc(newArc(1, false));
    // The order matters to both tests, which fetch results by index. The frame with code 200 has
    // to be stepped over.
    return Bytes()
        .frame(1, recordOf(*line, 20))
        .frame(1, recordOf(*cline, 20))
        .frame(1, recordOf(*markup, 20))
        .frame(3, recordOf(*member, 20))
        .frame(2, recordOf(*point, 20))
        .frame(200, QByteArray(3, 'z'))
        .frame(4, recordOf(*arc, 20));
}

TEST(GroupRecords, PlacementReader) {
    const QByteArray file = placementFile();
    CZlBase db;
    CZlEntGrp* grp = db.thisEntGrpRoot();
    db.ckGetCZlPicInfo()->ckGetLayer(7)->m_byStatus = CZlLayer::ST_HIDDEN;
    MemIn in(file);
    // Scale 2, a quarter turn and a move of (10, 0) about the origin.
    ASSERT_EQ(grp->ckReadZilEx(&in.f, 0, {0, 0}, 2.0, 1.0, 0.0, 10.0, 0.0, 0, 0, 0, 20, 0, 1.0, 0), 1);
    // The markup is dropped; line, construction line, circle, point and arc stay.
    ASSERT_EQ(grp->ckGetEntCn(), 5);
    // The end (1, 0) becomes (2, 0) by the scale, (0, 2) by the turn and (10, 2) by the move; the
    // start only moves, to (10, 0).
    const auto* l = static_cast<CZlLine*>(grp->ckGetEntAt(0));
    EXPECT_NEAR(l->vs().x, 10.0, 1e-12);
    EXPECT_NEAR(l->ve().x, 10.0, 1e-12);
    EXPECT_NEAR(l->ve().y, 2.0, 1e-12);
    // Placing entities on a hidden layer makes that layer visible again, except in the reference
    // case below.
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(7)->m_byStatus & CZlLayer::ST_HIDDEN, 0);

    // Into a reference with a mirror about the horizontal line through (0, 1): no
    // construction lines, layers untouched.
    CZlBase ref;
    ref.ckGetCZlPicInfo()->ckGetLayer(7)->m_byStatus = CZlLayer::ST_HIDDEN;
    MemIn in2(file);
    ASSERT_EQ(
        ref.thisEntGrpRoot()->ckReadZilEx(&in2.f, 0, {0, 1}, 1.0, 0.0, 1.0, 0.0, 0.0, 1, 0, 1, 20, 0, 1.0, 0),
        1);
    EXPECT_EQ(ref.thisEntGrpRoot()->ckGetEntCn(), 4);
    // Mirrored about y = 1, the end at y = 0 lands at 2 * 1 - 0 = 2.
    EXPECT_NEAR(static_cast<CZlLine*>(ref.thisEntGrpRoot()->ckGetEntAt(0))->ve().y, 2.0, 1e-12);
    EXPECT_EQ(ref.ckGetCZlPicInfo()->ckGetLayer(7)->m_byStatus, CZlLayer::ST_HIDDEN);

    // An axis angle of a damaged file far below zero turns by whole turns at once.
    CZlEarc far;
    far.a = 2;
    far.b = 1;
    // At this size adding 2 pi does not change the double at all, so a loop that adds one turn at
    // a time would never finish.
    far.angle = -1e300;
    far.vs() = {2, 0};
    far.ve() = {0, 1};
    MemIn farIn(Bytes().frame(6, recordOf(far, 20)));
    CZlBase turned;
    ASSERT_EQ(turned.thisEntGrpRoot()->ckReadZilEx(&farIn.f, 0, {0, 0}, 1, 1, 0, 0, 0, 0, 0, 0, 20, 1, 1, 0), 1);
    const double a = static_cast<CZlEarc*>(turned.thisEntGrpRoot()->ckGetEntAt(0))->angle;
    // The bound lies a little above 2 pi, about 6.283, which leaves room for rounding.
    EXPECT_TRUE(a >= 0.0 && a < 7.0) << a;

    // A damaged record ends the read with 0.
    MemIn cut(file.left(file.size() - 3));
    CZlBase broken;
    EXPECT_EQ(broken.thisEntGrpRoot()->ckReadZilEx(&cut.f, 0, {0, 0}, 1, 0, 1, 0, 0, 0, 0, 0, 20, 1, 1, 0),
              0);
}

TEST(GroupRecords, PatternReaderCountsAndPlaces) {
    const QByteArray file = placementFile();
    CZlBase db;
    CZlEntGrp* grp = db.thisEntGrpRoot();
    // Starts at a value that no count can have, so a reader that forgets to set it is noticed.
    int count = -1;
    MemIn in(file);
    ASSERT_EQ(grp->ckReadPtnZil(&in.f, {0, 0}, 1, 0, 1, 0, 0, 20, &count), 1);
    // The line, the markup line and the arc: no construction line, symbol member or point.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(grp->ckGetEntCn(), 0);

    MemIn in2(file);
    // With a null count pointer the same call places the entities; with a pointer it only counts
    // them, and the group stays empty.
    ASSERT_EQ(grp->ckReadPtnZil(&in2.f, {0, 0}, 1, 0, 1, 5, 5, 20, nullptr), 1);
    ASSERT_EQ(grp->ckGetEntCn(), 3);
    EXPECT_EQ(static_cast<CZlLine*>(grp->ckGetEntAt(0))->vs().x, 5.0);
    EXPECT_EQ(grp->ckGetEntAt(2)->ckType(), 4);
}

// ---------------------------------------------------------------- unframed records

TEST(GroupRecords, UnframedRecordsOfTheScratchFile) {
    CZlEntGrp grp;
    grp.ckInc(newLine({0, 0}, {1, 0}), 1, 1, nullptr);
    CZlCirc* c = newCirc(2);
    c->m_wFlag = _CZlEntAttr::SELECTED;
    grp.ckInc(c, 1, 1, nullptr);

    plat::CMemFile f;
    // The range ends beyond the group and is cut to its two entities. The last argument 1 writes
    // the circle without its selection bit while the circle itself keeps it.
    ASSERT_EQ(grp.ckWriteZilEnts(&f, 0, 9, 1), 1);
    EXPECT_EQ(c->m_wFlag, _CZlEntAttr::SELECTED);
    f.SeekToBegin();
    // These records carry no length, so the second load works only if the first used up exactly
    // its own bytes.
    std::unique_ptr<CZlEnt, CKObjZilDel> a(CZlEnt::s_ckLoadZil(&f, nullptr, &grp));
    std::unique_ptr<CZlEnt, CKObjZilDel> b(CZlEnt::s_ckLoadZil(&f, nullptr, &grp));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ckType(), 1);
    EXPECT_EQ(b->ckType(), 3);
    EXPECT_EQ(b->m_wFlag, 0);

    // Only index 1 exists in the group. The other two are passed over, and the call still returns
    // 1.
    const int list[] = {1, 7, -1};
    plat::CMemFile g;
    ASSERT_EQ(grp.ckWriteZilEnts(&g, 3, list, 0), 1);
    EXPECT_EQ(bytesOf(g), QByteArray(1, char(3)) + recordOf(*c, 20));
    plat::CMemFile none;
    // A range that starts after the last entity writes nothing and returns 0.
    EXPECT_EQ(grp.ckWriteZilEnts(&none, 2, 5, 0), 0);

    // A record that cannot be written (an outline holding a figure's terminal mark) ends
    // the list with 0.
    auto* paint = new CZlPaint();
    paint->theSubGrp().ckStackTermMark(0, 1, {0, 0}, {1, 0}, 0.5, 0);
    grp.ckInc(paint, 0, 1, nullptr);
    plat::CMemFile h;
    // The range now takes in the paint at index 2, after two entities that can be written; one
    // failure is enough to make the whole call return 0.
    EXPECT_EQ(grp.ckWriteZilEnts(&h, 0, 2, 0), 0);
}

} // namespace
