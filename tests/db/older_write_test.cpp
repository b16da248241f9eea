// Saving for an older revision: the record framing of the record modes, the head's entity
// count against the records written and read back, the down-conversions of dimensions,
// balloons, markers and tolerancing entities, and the drawing left as it was.

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/file/records/older_write.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/dima.h"
#include "db/text/dimr.h"
#include "db/text/dimz.h"
#include "db/text/font_table.h"
#include "tests/db/file_native_support.h"
#include "tests/db/record_kinds_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Reads a written drawing back with its symbols kept as symbols, so that the entities read
// are the records written.
int openAsWritten(CZlBase& db, const QByteArray& file) {
    // The switch is a static shared by all drawings, so its former value is put back right after
    // the open. Left at 1, it would change how later tests in the same run read their symbols.
    const int kept = _CKMVar::sm_bNotConvSymb2Block;
    _CKMVar::sm_bNotConvSymb2Block = 1;
    const int r = nativetest::open(db, file);
    _CKMVar::sm_bNotConvSymb2Block = kept;
    return r;
}

// One record with its framing taken off. The length field is not kept, as the size of the body
// gives it.
struct OlderRecordFrame {
    int type = 0;
    QByteArray body;
};

// The records of an entity section of the revision: u8 type, u16 length (u32 for type 48)
// below revision 4, u32 from there. Empty with ok false when a frame runs past the end.
std::vector<OlderRecordFrame> olderFrames(const QByteArray& data, int rev, bool& ok) {
    std::vector<OlderRecordFrame> out;
    ok = true;
    qsizetype at = 0;
    while (at < data.size()) {
        // The cast to uint8_t keeps type codes above 127 from turning negative where char is
        // signed.
        const int type = uint8_t(data[at++]);
        // A record of type 48 carries four length bytes at any revision. At revision 3 a type 12
        // record therefore has a 3-byte frame header and a type 48 record one of 5 bytes.
        const bool wide = rev >= 4 || type == 48;
        // The type byte is already consumed here, so this asks whether the length field itself
        // still fits before it is read.
        if (at + (wide ? 4 : 2) > data.size()) {
            ok = false;
            return out;
        }
        // Both widths are little-endian. In the short form the bytes 34 12 (hex) give 0x1234, a
        // body of 4660 bytes.
        const uint32_t len =
            wide ? nativetest::le32(data, at) : uint32_t(uint8_t(data[at]) | uint8_t(data[at + 1]) << 8);
        at += wide ? 4 : 2;
        if (at + qsizetype(len) > data.size()) {
            // The frames gathered so far are returned along with ok false, so a caller has to
            // check ok before it uses the list.
            ok = false;
            return out;
        }
        out.push_back({type, data.mid(at, len)});
        at += len;
    }
    return out;
}

// The entity section's records of a saved file (after the carried word).
std::vector<OlderRecordFrame> olderSectionFrames(const QByteArray& file, int rev, bool& ok) {
    std::vector<nativetest::Section> secs;
    ok = nativetest::sections(file, secs);
    for (const auto& s : secs)
        if (s.id == 3 && ok) return olderFrames(s.data.mid(4), rev, ok);
    // Reached when no section has id 3 or when the sections could not be split. In the first case
    // ok is still true, so an empty list with ok true can mean an absent section as well as one
    // without records.
    return {};
}

// Every entity's type code and current record, in order: what a save must leave unchanged.
std::vector<QByteArray> olderImage(CZlEntGrp* grp) {
    // Each element is the type byte, the symbol mark byte and then the entity's record in mode 20.
    // Comparing two such lists also catches a changed order or count of entities.
    std::vector<QByteArray> out;
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        out.push_back(QByteArray(1, char(e->ckType())) + QByteArray(1, char(e->m_bySymb)) +
                      tvtest::recordOf(*e, 20));
    }
    return out;
}

// A drawing of every kind the records hold, blocks from revision 11 (the older edition's
// block files are written by the save step).
void fillOlderDrawing(CZlBase& db, double s, int rev, std::mt19937& g) {
    CZlEntGrp* root = db.thisEntGrpRoot();
    // Two rounds over the kind indices, so each index from 0 to kKinds - 1 is asked for twice. The
    // generator moves on between the rounds.
    for (int i = 0; i < 2 * tvtest::kKinds; ++i)
        root->ckInc(tvtest::kindsEntity(g, i % tvtest::kKinds, s, root), 1, 0, nullptr);
    if (rev >= 11) root->ckInc(tvtest::kindsBlock(g, s, root, 1), 1, 0, nullptr);
}

// The same save is checked from three sides: the drawing in memory must not change, the raw bytes
// are split into frames without the reader, and the reader must then agree with the number of
// frames. The fixed seed makes a failure repeatable, but the generator runs on through the loops,
// so changing a scale or the revision range also changes the data of later passes.
TEST(OlderWrite, EveryTargetRevisionReopensWithAsManyRecordsAsTheHeadAnnounces) {
    std::mt19937 g(96);
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (int rev = 1; rev <= 19; ++rev) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " revision " << rev);
            CZlBase db(1);
            fillOlderDrawing(db, s, rev, g);
            CZlEntGrp* root = db.thisEntGrpRoot();
            // Selecting every third entity leaves a mix of selected and unselected ones, so a save
            // that cleared the selection or selected everything would show in the count below.
            for (int i = 0; i < root->ckGetEntCn(); i += 3)
                root->ckSelOnEnt(i);
            const std::vector<QByteArray> before = olderImage(root);
            const int selected = root->ckGetSelCn(), count = root->ckGetEntCn();
            // The target revision holds for one save. It is back at 20 afterwards, as checked
            // below, which is why tests that save repeatedly set it again each time.
            db.m_iRevTarget = rev;
            QByteArray file;
            ASSERT_NO_THROW(file = nativetest::save(db));
            EXPECT_EQ(db.m_iRevTarget, 20);
            // The drawing in memory is as it was, its selection too, and no step was recorded.
            EXPECT_EQ(olderImage(root), before);
            EXPECT_EQ(root->ckGetEntCn(), count);
            EXPECT_EQ(root->ckGetSelCn(), selected);
            EXPECT_EQ(db.ckIsUndoAble(), 0);

            bool ok = false;
            const auto frames = olderSectionFrames(file, rev, ok);
            ASSERT_TRUE(ok);
            CZlBase back(1);
            ASSERT_EQ(openAsWritten(back, file), 1);
            EXPECT_EQ(back.ckGetCZlPicInfo()->m_dwEntCn, DWORD(frames.size()));
            // Every record is read: nothing trails the announced count.
            EXPECT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), int(frames.size()));
            // No kind an older reader lacks reaches the file.
            for (const auto& f : frames) {
                // The limits overlap: at revision 8 all three checks apply, at revision 12 just
                // the one for type 71, and from 17 on none of them.
                if (rev <= 11) EXPECT_FALSE(f.type >= 60 && f.type <= 62) << f.type;
                if (rev <= 16) EXPECT_NE(f.type, 71);
                if (rev < 9) EXPECT_FALSE(f.type == 56 || f.type == 57) << f.type;
            }
        }
    }
}

// Two ways of writing a record, _ckWriteEntRecord and _ohWriteEnt, must put out the same frame in
// each mode. Their bodies are compared with each other and not with stored bytes, so a change made
// to both alike passes here.
TEST(OlderWrite, RecordModesFrameWithTheirLengths) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    CZlLine line(_CZlEntAttr(), {1, 2}, {3, 4});
    // The line starts out selected and marked as a symbol member, so a writer that alters the
    // flags or the mark while writing has something to restore. With both at zero, a forgotten
    // restore would go unnoticed.
    line.m_wFlag = WORD(_CZlEntAttr::SELECTED | _CZlEntAttr::CLINE);
    line.m_bySymb = 1;
    for (int mode : {2, 3, 10, 19, 20}) {
        for (int symb : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " symbol mode " << symb);
            plat::CMemFile f;
            _ckWriteEntRecord(root, &line, mode, &f, symb);
            _ohWriteEnt(&line, &f, root, mode, symb);
            const QByteArray bytes = tvtest::bytesOf(f);
            // Both records went into the same file one after the other. The position must stand at
            // the very end, or whatever is written next would land inside a record.
            EXPECT_EQ(f.GetPosition(), uint64_t(bytes.size()));
            bool ok = false;
            // The parser is told the frame width, not the mode. Mode 2 has 16-bit lengths and is
            // passed as revision 1, while modes 3, 10, 19 and 20 have 32-bit lengths and are
            // passed as 4. Mode 3 must not be handed on as 3, since olderFrames would then expect
            // short lengths.
            const auto frames = olderFrames(bytes, mode == 2 ? 1 : 4, ok);
            ASSERT_TRUE(ok);
            ASSERT_EQ(frames.size(), 2u);
            EXPECT_EQ(frames[0].type, 1);
            EXPECT_EQ(frames[0].body, frames[1].body);
            // The entity is left as it was.
            EXPECT_EQ(line.m_wFlag, WORD(_CZlEntAttr::SELECTED | _CZlEntAttr::CLINE));
            EXPECT_EQ(line.m_bySymb, 1);
        }
    }
}

TEST(OlderWrite, AutomaticBlockNamesCountPerNameFromOneAndRestart) {
    // The counters outlive a single call and a single drawing, so they are reset first. Otherwise
    // the numbers would depend on what had been named earlier in the same run.
    _ohPreGtEntWriteAsOld();
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(60), "Toler_0001");
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(60), "Toler_0002");
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(24), "Makr_B0001");
    // Types 24 and 57 share one name and with it one counter, so the second call gets 0002
    // although its type was not asked for before.
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(57), "Makr_B0002");
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(23), "Baln_B0001");
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(56), "Baln2_B0001");
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(61), "TolLn_0001");
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(62), "Datum_0001");
    // Type 7 gets a name made from its code: E, the code and an underscore.
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(7), "E7_0001");
    _ohPreGtEntWriteAsOld();
    EXPECT_EQ(s_ohGetAutoGtEntBlockName(60), "Toler_0001");
}

// The names of the symbols in the section, in order.
QStringList olderSymbolNames(const QByteArray& file, int rev) {
    QStringList names;
    CZlBase back(1);
    // A drawing that does not open gives an empty list, which fails the comparison in the tests
    // that expect names.
    if (openAsWritten(back, file) != 1) return names;
    (void)rev;
    CZlEntGrp* root = back.thisEntGrpRoot();
    // The cast finds symbols because openAsWritten keeps them as symbols while reading. The order
    // of the names is the order of the records.
    for (int i = 0; i < root->ckGetEntCn(); ++i)
        if (auto* s = dynamic_cast<CZlSymb*>(root->ckGetEntAt(i))) names << s->m_strName;
    return names;
}

TEST(OlderWrite, ToleranceFramesBecomeNamedSymbolsInDrawingOrderRestartingEachSave) {
    std::mt19937 g(7);
    for (double s : {1e-3, 1.0, 1e5}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        // This is an index into the sample kinds and not a type code. The entity it yields has
        // type 60, which is asserted below so that a reordering of the samples is noticed.
        const int tolerKind = 12; // the tolerance frame of kindsEntity
        for (int i = 0; i < 2; ++i) {
            CZlEnt* e = tvtest::kindsEntity(g, tolerKind, s, root);
            ASSERT_EQ(e->ckType(), 60);
            // Mark 0 puts the frame outside any symbol, which is the case this test converts.
            e->m_bySymb = 0;
            root->ckInc(e, 1, 0, nullptr);
        }
        // The second round saves the same drawing again. It must give the same two names, not
        // Toler_0003 and Toler_0004, so each save has to restart the numbering.
        for (int round = 0; round < 2; ++round) {
            db.m_iRevTarget = 10;
            const QByteArray file = nativetest::save(db);
            EXPECT_EQ(olderSymbolNames(file, 10), (QStringList{"Toler_0001", "Toler_0002"}));
            CZlBase back(1);
            ASSERT_EQ(openAsWritten(back, file), 1);
            // Every member follows its symbol.
            int members = 0;
            // Mark 1 ties an entity to the symbol before it. More than four such entities from two
            // frames shows that the frames were really broken up into parts.
            for (int i = 0; i < back.thisEntGrpRoot()->ckGetEntCn(); ++i)
                members += back.thisEntGrpRoot()->ckGetEntAt(i)->m_bySymb == 1 ? 1 : 0;
            EXPECT_GT(members, 4);
        }
        // At revision 11 a frame outside symbols is one block record.
        db.m_iRevTarget = 11;
        bool ok = false;
        const auto frames = olderSectionFrames(nativetest::save(db), 11, ok);
        ASSERT_TRUE(ok);
        // At this revision the parts lie inside the blocks, so the section holds exactly one
        // record per frame, where revision 10 has a symbol record with its members behind it.
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].type, 99);
        EXPECT_EQ(frames[1].type, 99);
    }
}

TEST(OlderWrite, SecondFormBalloonsBecomeSymbolsWithOutlineLeaderAndTexts) {
    for (double s : {1e-2, 1.0, 1e6}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        auto b1 = tvtest::leaderRecordSample(56, 0, s);
        auto* baln = static_cast<CZlBaln*>(b1.get());
        // The count of two text entities checked below belongs to this string, in which the
        // character 0xE084 stands between the two letters.
        baln->m_str = QStringLiteral("A") + QChar(0xE084) + QStringLiteral("B");
        baln->m_bySymb = 0;
        root->ckInc(b1.release(), 1, 0, nullptr);
        // Revision 8 is the last one whose files must not hold type 56, so the balloon has to be
        // converted here.
        db.m_iRevTarget = 8;
        const QByteArray file = nativetest::save(db);
        // A symbol made from a balloon carries the number 0000 and no B in its name. The counted
        // form, such as Baln2_B0001, comes from s_ohGetAutoGtEntBlockName.
        EXPECT_EQ(olderSymbolNames(file, 8), QStringList{"Baln2_0000"});
        CZlBase back(1);
        ASSERT_EQ(openAsWritten(back, file), 1);
        CZlEntGrp* br = back.thisEntGrpRoot();
        int texts = 0;
        // Entity 0 is the symbol itself, checked after the loop, so the members start at index 1.
        for (int i = 1; i < br->ckGetEntCn(); ++i) {
            EXPECT_EQ(br->ckGetEntAt(i)->m_bySymb, 1);
            texts += br->ckGetEntAt(i)->ckType() == 10 ? 1 : 0;
        }
        EXPECT_EQ(texts, 2);
        EXPECT_EQ(br->ckGetEntAt(0)->ckType(), 27);
    }
}

// A drawing of one dimension (kind index of dimKindAt) at scale s, changed by setup after it
// joined the drawing, saved for rev and read back: the entities read.
struct DimDownResult {
    // The lists types, marks and ents run in parallel: index i means the same entity in each.
    std::vector<int> types;
    std::vector<int> marks;
    std::vector<CZlEnt*> ents;
    // The pointers in ents lead into this drawing, so they are good for as long as the result
    // lives. That is why the file is read into the caller's object and not into a local drawing.
    CZlBase back{1};
};

// The ASSERT macros need a function returning void, so the result goes out through a reference. A
// failed assertion leaves just this function, and the caller then carries on with the lists as
// they are.
template <class Setup>
void dimDownSave(DimDownResult& out, int index, double s, int rev, Setup setup, int oldText = 0) {
    CZlBase db(1);
    // The old-text conversion is a setting of the drawing being saved, so it is set on the source
    // and not on the drawing read back.
    db.m_env.kSetEnvAntDosCv(oldText);
    CZlEntGrp* root = db.thisEntGrpRoot();
    CZlDim* d = tvtest::dimKindAt(root, index, s);
    root->ckInc(d, 1, 0, nullptr);
    setup(*d);
    db.m_iRevTarget = rev;
    const QByteArray file = nativetest::save(db);
    ASSERT_EQ(nativetest::open(out.back, file), 1);
    CZlEntGrp* br = out.back.thisEntGrpRoot();
    EXPECT_EQ(out.back.ckGetCZlPicInfo()->m_dwEntCn, DWORD(br->ckGetEntCn()));
    for (int i = 0; i < br->ckGetEntCn(); ++i) {
        out.ents.push_back(br->ckGetEntAt(i));
        out.types.push_back(br->ckGetEntAt(i)->ckType());
        out.marks.push_back(br->ckGetEntAt(i)->m_bySymb);
    }
}

int countType(const DimDownResult& r, int type) {
    return int(std::count(r.types.begin(), r.types.end(), type));
}

// The second argument of dimDownSave is the index given to dimKindAt and not a type code. Index 0
// reads back as type 12 and index 7 as type 15.
TEST(OlderWrite, DimensionsAreWrittenAsUsualChangedOrReplacedByClassAndRevision) {
    auto none = [](CZlDim&) {};
    for (double s : {1e-3, 1.0, 1e4}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        { // linear at 10: as usual
            DimDownResult r;
            dimDownSave(r, 0, s, 10, none);
            EXPECT_EQ(r.types, std::vector<int>{12});
        }
        // The same setup serves revisions 11 and 10, so the extra arc at 10 is due to the revision
        // alone.
        auto radiusArc = [](CZlDim& d) {
            auto& g = static_cast<CZlDimr&>(d).m_dimr;
            d.m_dimAttr.ckSetDimA_sw1(1);
            // A point of the measured arc a quarter turn from the mark.
            g.auxPt = {g.pts[0].x - (g.pts[1].y - g.pts[0].y), g.pts[0].y + (g.pts[1].x - g.pts[0].x)};
        };
        { // radius at 11: as usual
            DimDownResult r;
            dimDownSave(r, 7, s, 11, radiusArc);
            EXPECT_EQ(r.types, std::vector<int>{15});
        }
        { // radius at 10: the auxiliary arc first, the dimension a symbol member
            DimDownResult r;
            dimDownSave(r, 7, s, 10, radiusArc);
            ASSERT_EQ(r.types, (std::vector<int>{4, 15}));
            EXPECT_EQ(r.marks, (std::vector<int>{1, 1}));
        }
        { // a hidden origin at 16 leaves nothing
            DimDownResult r;
            dimDownSave(r, 22, s, 16, [](CZlDim& d) { d.m_dimAttr.ckSetDimA_sw2(0); });
            // The head's count was already compared inside dimDownSave, so it has to be 0 here as
            // well.
            EXPECT_TRUE(r.types.empty());
        }
        // an origin with its mark: ten lines, two circles, the Y and X texts, in full width
        // with the old-text conversion on
        for (const int oldText : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "old text " << oldText);
            DimDownResult r;
            // The source drawing is gone once dimDownSave returns, so the setup copies the origin
            // and sizes out into these locals for the comparisons below.
            tagDVT2D O{}, up{}, right{};
            double a = 0, ts = 0;
            dimDownSave(
                r, 22, s, 16,
                [&](CZlDim& d) {
                    auto& z = static_cast<CZlDimz&>(d);
                    d.m_dimAttr.ckSetDimA_sw1(1);
                    O = z.m_pts[0];
                    a = z.m_markHeight;
                    ts = z.m_termLength;
                },
                oldText);
            EXPECT_EQ(countType(r, 1), 10);
            EXPECT_EQ(countType(r, 3), 2);
            // This one is an assertion because texts[0] and texts[1] are used below without a
            // further check.
            ASSERT_EQ(countType(r, 10), 2);
            // With the origin at (0, 0), a = 3 and ts = 2, the Y text stands at (-3, 7) and the X
            // text at (7, -3).
            up = {O.x - a, O.y + 3.5 * ts};
            right = {O.x + 3.5 * ts, O.y - a};
            std::vector<CZlAText*> texts;
            for (CZlEnt* e : r.ents)
                if (e->ckType() == 10) texts.push_back(static_cast<CZlAText*>(e));
            // Index 0 is the Y text because it is written before the X text. These checks rely on
            // that order.
            EXPECT_EQ(texts[0]->m_str, oldText ? QStringLiteral("Ｙ") : QStringLiteral("Y"));
            EXPECT_EQ(texts[0]->m_font.m_byPlace, 4);
            // The tolerance grows with the drawing, and the fixed part keeps it from shrinking
            // towards zero at the smallest scale.
            EXPECT_NEAR(texts[0]->m_vtRef.x, up.x, 1e-9 * s + 1e-12);
            EXPECT_NEAR(texts[0]->m_vtRef.y, up.y, 1e-9 * s + 1e-12);
            EXPECT_EQ(texts[1]->m_str, oldText ? QStringLiteral("Ｘ") : QStringLiteral("X"));
            EXPECT_EQ(texts[1]->m_font.m_byPlace, 2);
            EXPECT_NEAR(texts[1]->m_vtRef.x, right.x, 1e-9 * s + 1e-12);
            for (int m : r.marks)
                EXPECT_EQ(m, 1);
        }
        // arc length at 3: arc, text, the marks as lines or circles, extension lines
        struct Marks {
            int start, end, lines, circles;
        };
        // The expected counts follow from the marks: kind 1 gives two lines, kind 2 one line and
        // kind 3 a circle. Marks 2 and 1 thus make 1 + 2 = 3 lines, marks 3 and 3 two circles, and
        // marks 1 and 1 four lines.
        for (Marks m : {Marks{2, 1, 3, 0}, Marks{3, 3, 0, 2}, Marks{1, 1, 4, 0}}) {
            SCOPED_TRACE(testing::Message() << "marks " << m.start << " " << m.end);
            DimDownResult r;
            double size = 0;
            dimDownSave(r, 6, s, 3, [&](CZlDim& d) {
                d.m_dimAttr.m_byTermStart = BYTE(m.start);
                d.m_dimAttr.m_byTermEnd = BYTE(m.end);
                size = static_cast<CZlDima&>(d).m_dima.termLengthStart;
            });
            // The dimension record itself must be gone, as its parts replace it.
            EXPECT_EQ(countType(r, 19), 0);
            EXPECT_EQ(countType(r, 4), 1);
            EXPECT_EQ(countType(r, 10), 1);
            EXPECT_EQ(countType(r, 3), m.circles);
            // Two extension lines besides the marks' strokes.
            EXPECT_EQ(countType(r, 1), m.lines + 2);
            // A circle mark has a sixth of the terminal length as its radius, the same ratio that
            // the test of termMark2EntAr expects.
            for (CZlEnt* e : r.ents)
                if (e->ckType() == 3) EXPECT_NEAR(static_cast<CZlCirc*>(e)->r, size / 6, 1e-9 * s);
        }
    }
}

// A balloon of a shape revision 11 cannot hold: inside a block a nested block of its
// drawing, outside a symbol with members.
TEST(OlderWrite, IncompatibleBalloonsAtElevenBecomeBlocksInBlocksAndSymbolsOutside) {
    // The shape codes are tried from 0 to 63, and the first one that is neither compatible nor of
    // the slot type is taken. This way the test does not depend on a particular code.
    auto sample = [](double s) {
        auto b = tvtest::leaderRecordSample(23, 0, s);
        auto* baln = static_cast<CZlBaln*>(b.get());
        for (int kind = 0; kind < 64; ++kind) {
            baln->m_byKind = BYTE(kind);
            if (!baln->ckIsCompatible() && !baln->ckIsSlotType()) return b;
        }
        // No suitable shape leaves an empty pointer, on which the test skips itself. The second
        // call repeats the same search at the same scale, so its result is not checked again.
        return decltype(b)();
    };
    for (double s : {1e-2, 1.0, 1e5}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        auto inside = sample(s);
        if (!inside) GTEST_SKIP() << "every balloon shape is compatible";
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        auto* blk = new CZlBlock(root);
        inside->m_bySymb = 0;
        blk->thisGrp()->ckInc(inside.release(), 1, 0, nullptr);
        root->ckInc(blk, 1, 0, nullptr);
        auto outside = sample(s);
        outside->m_bySymb = 0;
        root->ckInc(outside.release(), 1, 0, nullptr);
        db.m_iRevTarget = 11;
        const QByteArray file = nativetest::save(db);
        CZlBase back(1);
        ASSERT_EQ(openAsWritten(back, file), 1);
        CZlEntGrp* br = back.thisEntGrpRoot();
        // The least there can be is the block, the symbol and one member. The indices used below
        // rely on the converted entities keeping the order of the drawing.
        ASSERT_GE(br->ckGetEntCn(), 3);
        auto* b = dynamic_cast<CZlBlock*>(br->ckGetEntAt(0));
        ASSERT_TRUE(b);
        ASSERT_EQ(b->thisGrp()->ckGetEntCn(), 1);
        auto* nested = dynamic_cast<CZlBlock*>(b->thisGrp()->ckGetEntAt(0));
        ASSERT_TRUE(nested);
        // The two forms of name show which path was taken: the counted Baln_B0001 for the nested
        // block, and Baln_0000 for the symbol outside.
        EXPECT_EQ(nested->m_strName, "Baln_B0001");
        EXPECT_GT(nested->thisGrp()->ckGetEntCn(), 1);
        auto* symb = dynamic_cast<CZlSymb*>(br->ckGetEntAt(1));
        ASSERT_TRUE(symb);
        EXPECT_EQ(symb->m_strName, "Baln_0000");
        for (int i = 2; i < br->ckGetEntCn(); ++i)
            EXPECT_EQ(br->ckGetEntAt(i)->m_bySymb, 1);
    }
}

TEST(OlderWrite, MultiLineTrueTypeValueTextsGoAsCopiesInTheDefaultFontUpToSixteen) {
    // Revisions 15 and 16 lie on the converting side of the limit and 17 beyond it, where the font
    // must come through unchanged.
    for (int rev : {15, 16, 17}) {
        SCOPED_TRACE(testing::Message() << "revision " << rev);
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        const int tt = db.theZlFont().ckAddFont(QStringLiteral("Sans"), 1);
        ASSERT_FALSE(db.theZlFont().ckIsStrokeFont(tt));
        CZlDim* d = tvtest::dimKindAt(root, 0, 1.0);
        root->ckInc(d, 1, 0, nullptr);
        d->m_strAttr.m_font.m_iFont = tt;
        // The line feed is what makes this a text of several lines. It counts as a character, so
        // the size compared at the end is 4.
        d->m_strAttr.m_str = QStringLiteral("12") + QChar(0x0A) + QStringLiteral("3");
        d->m_dimAttr.ckSetDimA_textFlag(1);
        const std::vector<QByteArray> before = olderImage(root);
        db.m_iRevTarget = rev;
        const QByteArray file = nativetest::save(db);
        // The default font may go into the file but not into the drawing. A save that changed the
        // dimension itself, not a copy, would fail here.
        EXPECT_EQ(olderImage(root), before);
        CZlBase back(1);
        ASSERT_EQ(openAsWritten(back, file), 1);
        ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 1);
        auto* got = dynamic_cast<CZlDim*>(back.thisEntGrpRoot()->ckGetEntAt(0));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->m_strAttr.m_font.m_iFont, rev <= 16 ? 0 : tt);
        EXPECT_EQ(got->m_strAttr.m_str.size(), d->m_strAttr.m_str.size());
    }
}

TEST(OlderWrite, TerminatorMarksBecomeLinesCirclesOrAFilledPaint) {
    struct Case {
        int kind, lines, circles, paints;
    };
    for (double s : {1e-3, 1.0, 1e7}) {
        for (Case c :
             {Case{1, 2, 0, 0}, Case{2, 1, 0, 0}, Case{3, 0, 1, 0}, Case{4, 0, 0, 1}, Case{5, 0, 0, 0}}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " kind " << c.kind);
            // The mark points along x from a point 2 s away, while its size is 3 s. The lengths
            // checked below therefore cannot come from the distance between the two points.
            const tagDVT2D tip{s, 2 * s}, from{-s, 2 * s};
            std::vector<CZlEnt*> out;
            const int n = zlolder::termMark2EntAr(c.kind, tip, from, 3 * s, out, _CZlEntAttr());
            EXPECT_EQ(n, c.lines + c.circles + c.paints);
            int lines = 0, circles = 0, paints = 0;
            for (CZlEnt* e : out) {
                if (e->ckType() == 1) {
                    ++lines;
                    auto* l = static_cast<CZlLine*>(e);
                    // Every stroke runs through the tip or is centred on it, size long.
                    const double len = std::hypot(l->ve().x - l->vs().x, l->ve().y - l->vs().y);
                    // Kind 2 is a single stroke of twice the size, 6 s, while the two strokes of
                    // kind 1 are each 3 s long.
                    EXPECT_NEAR(len, c.kind == 2 ? 6 * s : 3 * s, 1e-9 * s);
                }
                if (e->ckType() == 3) {
                    ++circles;
                    // The radius is a sixth of the size: 3 s / 6 = 0.5 s.
                    EXPECT_NEAR(static_cast<CZlCirc*>(e)->r, 0.5 * s, 1e-12 * s);
                }
                paints += e->ckType() == 26 ? 1 : 0;
                // The entities never join a drawing, so the caller has to delete them.
                e->ckDel();
            }
            EXPECT_EQ(lines, c.lines);
            EXPECT_EQ(circles, c.circles);
            EXPECT_EQ(paints, c.paints);
            // Tip and direction point together: no mark.
            std::vector<CZlEnt*> none;
            // The gap of 1e-7 is not multiplied by s. Even at scale 1e-3, where the mark is 3e-3
            // long, the two points count as one, so the limit is an absolute distance.
            EXPECT_EQ(zlolder::termMark2EntAr(c.kind, tip, {tip.x + 1e-7, tip.y}, 3 * s, none, _CZlEntAttr()),
                      0);
        }
    }
}

TEST(OlderWrite, SymbolsBecomeBlocksWithTheirMembersAndMode) {
    for (int mode : {1, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode));
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        auto* symb = new CZlSymb();
        symb->m_bySymb = BYTE(mode);
        symb->m_strName = QStringLiteral("S1");
        symb->m_vtIns = {5, 6};
        root->ckInc(symb, 1, 0, nullptr);
        for (int i = 0; i < 2; ++i) {
            auto* l = new CZlLine(_CZlEntAttr(), {double(i), 0}, {double(i), 1});
            l->m_bySymb = 1;
            root->ckInc(l, 1, 0, nullptr);
        }
        // This line has no symbol mark and so ends the run of members. The count must stay at 2
        // although the group holds one more entity after them.
        root->ckInc(new CZlLine(_CZlEntAttr(), {9, 9}, {10, 10}), 1, 0, nullptr);
        int members = 0;
        // The third argument is the symbol's index in the group, here 0 since it was added first.
        // The block returned belongs to the caller and is not yet in any group, hence the owning
        // pointer.
        std::unique_ptr<CZlBlock, CKObjZilDel> blk(symb->ckDup2Block(root, root, 0, &members, 1));
        ASSERT_TRUE(blk);
        EXPECT_EQ(members, 2);
        EXPECT_EQ(blk->m_strName, "S1");
        EXPECT_EQ(blk->m_vtIns.x, 5);
        EXPECT_EQ(blk->m_bySymb, 0);
        EXPECT_TRUE(blk->coIsBlkSymb());
        EXPECT_EQ(blk->coGetBlkFrom(), 1);
        // The symbol's mode survives as flags of the block: 5 becomes down, 3 becomes up and 1
        // sets neither.
        EXPECT_EQ(blk->coIsBlockDown(), mode == 5 ? 1 : 0);
        EXPECT_EQ(blk->coIsBlockUp(), mode == 3 ? 1 : 0);
        ASSERT_EQ(blk->thisGrp()->ckGetEntCn(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(blk->thisGrp()->ckGetEntAt(i)->m_bySymb, 0);
        // Not the symbol at that index: nothing.
        EXPECT_EQ(symb->ckDup2Block(root, root, 1, nullptr, 1), nullptr);
    }
}

TEST(OlderWrite, BlockMemberAngleDimensionsBecomeNumberedBlocksPerSave) {
    for (double s : {1e-2, 1.0, 1e5}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        CZlBase db(1);
        CZlEntGrp* root = db.thisEntGrpRoot();
        auto* blk = new CZlBlock(root);
        for (int i = 0; i < 2; ++i) {
            // The second dimension is moved along x by 30 s, so the two do not lie on top of each
            // other.
            CZlDim* d = tvtest::dimKindAt(blk->thisGrp(), 4, s, {i * 30 * s, 0});
            blk->thisGrp()->ckInc(d, 1, 0, nullptr);
            d->m_dimAttr.m_byLeaderMode = 5;
        }
        root->ckInc(blk, 1, 0, nullptr);
        // The second save must give the same names again, so the numbering may not carry on from
        // the first.
        for (int round = 0; round < 2; ++round) {
            db.m_iRevTarget = 12;
            const QByteArray file = nativetest::save(db);
            CZlBase back(1);
            ASSERT_EQ(openAsWritten(back, file), 1);
            ASSERT_EQ(back.thisEntGrpRoot()->ckGetEntCn(), 1);
            auto* b = dynamic_cast<CZlBlock*>(back.thisEntGrpRoot()->ckGetEntAt(0));
            ASSERT_TRUE(b);
            CZlEntGrp* members = b->thisGrp();
            ASSERT_EQ(members->ckGetEntCn(), 2);
            for (int i = 0; i < 2; ++i) {
                auto* nested = dynamic_cast<CZlBlock*>(members->ckGetEntAt(i));
                ASSERT_TRUE(nested);
                // These names count from 0, giving Dima_0000 and Dima_0001, unlike the automatic
                // names that start at 0001.
                EXPECT_EQ(nested->m_strName, QStringLiteral("Dima_%1").arg(i, 4, 10, QLatin1Char('0')));
                CZlEntGrp* inner = nested->thisGrp();
                ASSERT_GE(inner->ckGetEntCn(), 2);
                auto* dim = dynamic_cast<CZlDim*>(inner->ckGetEntAt(0));
                ASSERT_TRUE(dim);
                // The leader mode was set to 5 above and is written as 1. The arc that follows the
                // dimension in its block is the part added by the conversion.
                EXPECT_EQ(dim->m_dimAttr.m_byLeaderMode, 1);
                EXPECT_EQ(inner->ckGetEntAt(1)->ckType(), 4);
            }
        }
    }
}

} // namespace

// A symbol file for an older revision passes its dimensions through the down-conversion in
// the symbol-member form, and its head counts the records the conversion adds.
TEST(OlderWrite, SymbolFilesDownConvertTheirDimensions) {
    for (double s : {1e-3, 1.0, 1e5}) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        // The list types holds the expected records in file order. It starts with 27, the symbol
        // itself, which is written ahead of the converted dimension.
        struct Case {
            int index, rev;
            bool arc;
            std::vector<int> types;
        } cases[] = {
            {7, 10, true, {27, 4, 15}}, // radius: the measured arc, then the dimension
            {7, 11, true, {27, 15}},    // as usual
            {22, 16, false, {27}},      // a hidden origin leaves nothing
            {0, 10, false, {27, 12}},   // linear: as usual
            {7, 3, true, {27, 4, 15}},  // the oldest layout converts as the framed ones do
            {22, 2, false, {27}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.index << " rev " << c.rev);
            CZlBase db(1);
            CZlEntGrp* root = db.thisEntGrpRoot();
            CZlDim* d = tvtest::dimKindAt(root, c.index, s);
            root->ckInc(d, 1, 0, nullptr);
            if (c.arc) {
                auto& g = static_cast<CZlDimr&>(*d).m_dimr;
                d->m_dimAttr.ckSetDimA_sw1(1);
                g.auxPt = {g.pts[0].x - (g.pts[1].y - g.pts[0].y), g.pts[0].y + (g.pts[1].x - g.pts[0].x)};
            } else if (c.index == 22) {
                d->m_dimAttr.ckSetDimA_sw2(0);
            }
            // The dimension gets its own selection mark first and is then entered in the group's
            // selection count, so that the two agree before the symbol is written.
            d->_ckSelOn();
            root->_ckIncSelCnAr(d, 0);
            // The symbol is a local object and never joins the drawing, so the group still holds
            // the dimension alone at the end.
            CZlSymb symb;
            symb.m_vtIns = {1, 2};
            db.m_iRevTarget = c.rev;
            plat::CMemFile f(1 << 16);
            db.ckWriteSymb(&f, &symb);
            bool ok = false;
            const auto frames = olderSectionFrames(tvtest::bytesOf(f), c.rev, ok);
            ASSERT_TRUE(ok);
            std::vector<int> types;
            for (const auto& fr : frames) types.push_back(fr.type);
            EXPECT_EQ(types, c.types);
            // The head's count includes the symbol's own record: a radius at revision 10 gives 27,
            // 4 and 15, so 3.
            EXPECT_EQ(db.m_picInfo.m_dwEntCn, DWORD(types.size()));
            // The arc made by the conversion goes to the file and must not be left behind in the
            // drawing.
            EXPECT_EQ(root->ckGetEntCn(), 1);
        }
    }
}

// A reference to a symbol file that is gone becomes an empty block with the no-file flag,
// the symbol mark and the reference's placement.
TEST(OlderWrite, MissingSymbolFileReferenceBecomesAnEmptyBlock) {
    CZlBase db(1);
    CZlEntGrp* root = db.thisEntGrpRoot();
    for (double s : {1e-3, 1.0, 1e6}) {
        CZlRsym ref(root);
        ref.coSetPathRef(QStringLiteral("/nonexistent-folder-for-tests/part.syd"));
        ref.m_vtIns = {3 * s, -2 * s};
        ref.m_dScale = s;
        ref.m_dAngle = 0.5;
        // A missing file still yields a block and not a null pointer. The block belongs to the
        // caller and never joins root, so the same drawing serves all three scales.
        std::unique_ptr<CZlBlock, CKObjZilDel> blk(ref.ckDup2Block(root, 1));
        ASSERT_NE(blk, nullptr);
        EXPECT_EQ(blk->thisGrp()->ckGetEntCn(), 0);
        EXPECT_EQ(blk->coIsNoRefFile(), 1);
        EXPECT_EQ(blk->coIsBlkSymb(), 1);
        // The placement is compared exactly, without a tolerance, so it has to be carried over
        // without any arithmetic that could round it.
        EXPECT_EQ(blk->m_vtIns.x, 3 * s);
        EXPECT_EQ(blk->m_vtIns.y, -2 * s);
        EXPECT_EQ(blk->m_dScale, s);
        EXPECT_EQ(blk->m_dAngle, 0.5);
        EXPECT_FALSE(blk->ckIsSelected());
    }
}
