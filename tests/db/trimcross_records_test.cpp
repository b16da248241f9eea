// The crossing-trim record (80) moves knots back and forth exactly; the line-pop record (81)
// puts removed entities back and takes added ones away by identifier, for lines, texts and the
// leader kinds, blanked ones keeping their blanked bit; the text-file record (79) takes away
// and places again the lines of a text.

#include "db/edit/undo/cmd_line_pop.h"
#include "db/text/baln2.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"
#include "tests/db/text_entity_support.h"
#include "tests/db/undo_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace trimcross_records_tests {

using tvtest::recordBytes;

struct TcDrawing {
    // grp takes its value from db, so db must stay declared before it.
    CZlBase db{1};
    CZlEntGrp* grp = db.thisEntGrp();
    // The tests take ckInc's result as the index of the entity just appended. Adding this way
    // records no undo step, so the first undo in a test meets the command under test.
    int add(CZlEnt* e) { return grp->ckInc(e, 1, 0, nullptr); }
    // The cast is unchecked: the caller must know that a line stands at index i.
    CZlLine* lineAt(int i) const { return static_cast<CZlLine*>(grp->ckGetEntAt(i)); }
    USHORT undo() {
        // Folds success and record type into one value: 80, 81 or 79 names the record undone, and
        // 0 means that nothing was undone.
        USHORT t = 0;
        return db.ckOnEditUndo(t) ? t : 0;
    }
    USHORT redo() {
        USHORT t = 0;
        return db.ckOnEditRedo(t) ? t : 0;
    }
    // Bytes of the newest record.
    int64_t lastRecordSize() const {
        // The newest record runs from its knot's offset to the write offset. There must be at
        // least one command, or the knot index would be -1.
        CKCmdTree* tree = db.thisCmdTree();
        return tree->ckGetWriteOffset() - tree->ckGetKnot(tree->ckGetCmdCn() - 1).ckGetRecordOffset();
    }
};

// Each entity's type, record, blanked bit and selection, in order.
struct TcEnt {
    int type;
    QByteArray record;
    bool blanked;
    bool selected;
    // Compares type, record bytes, blanked bit and selection, so two snapshots are equal only if
    // all four agree for every entity in the same order.
    bool operator==(const TcEnt&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in TcEnt's namespace. It
// keeps failure output short; tcDiff says where the snapshots part.
void PrintTo(const TcEnt& e, std::ostream* os) {
    *os << "type " << e.type;
}

// The first difference of two snapshots, for messages.
std::string tcDiff(const std::vector<TcEnt>& a, const std::vector<TcEnt>& b) {
    // Unequal counts are reported first, because the loop below indexes b with a's range.
    if (a.size() != b.size())
        return "counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string at = "entity " + std::to_string(i);
        if (a[i].type != b[i].type)
            return at + ": types " + std::to_string(a[i].type) + " and " + std::to_string(b[i].type);
        if (a[i].blanked != b[i].blanked) return at + ": blanked bit";
        if (a[i].selected != b[i].selected) return at + ": selection";
        if (a[i].record != b[i].record) {
            // k stops at the first differing byte, or at the end of the shorter record when one is
            // the beginning of the other: 40 and 44 bytes with the same start give "record byte 40
            // of 40".
            qsizetype k = 0;
            while (k < a[i].record.size() && k < b[i].record.size() && a[i].record[k] == b[i].record[k])
                ++k;
            return at + ": record byte " + std::to_string(k) + " of " + std::to_string(a[i].record.size());
        }
    }
    return "none";
}

// withIds false: identifiers left out (entities placed again get new ones).
std::vector<TcEnt> snapOf(CZlEntGrp* g, bool withIds = true) {
    std::vector<TcEnt> out;
    for (int i = 0; i < g->ckGetEntCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(i);
        // The identifier is part of the record bytes, so it is set to 0 only while the snapshot is
        // taken and then put back; the drawing itself stays as it was.
        const UINT id = e->m_dwID;
        if (!withIds) e->m_dwID = 0;
        out.push_back({e->ckType(), recordBytes(e), e->IsBlanked() != 0, e->ckIsSelected() != 0});
        e->m_dwID = id;
    }
    return out;
}

// ---------------------------------------------------------------- crossing trim (80)

// Where the infinite lines a-b and c-d cross.
tagDVT2D crossOf(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& c, const tagDVT2D& d) {
    // t is the share of the way from a to b at which the lines meet. The divisor is the cross
    // product of the two directions and is 0 for parallel lines, so callers must pass lines that
    // cross. For (0,0)-(2,2) and (0,2)-(2,0), t = -4 / -8 = 0.5, which gives (1,1).
    const double r = b.x - a.x, s = b.y - a.y, u = d.x - c.x, v = d.y - c.y;
    const double t = ((c.x - a.x) * v - (c.y - a.y) * u) / (r * v - s * u);
    return {a.x + t * r, a.y + t * s};
}

// Compares without a tolerance, since a record must give back the very doubles it stored; s only
// labels the message.
void expectSamePt(const tagDVT2D& got, const tagDVT2D& want, const char* what, double s) {
    EXPECT_EQ(got.x, want.x) << what << " at " << s;
    EXPECT_EQ(got.y, want.y) << what << " at " << s;
}

TEST(TrimCrossRecord, TwoLinesTrimmedAtTheirCrossingUndoAndRedoExactly) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        TcDrawing d;
        // This line takes index 0, so the trimmed lines are 1 and 2 and their indexes differ from
        // their places in the list. Being part of the snapshots, it also shows any stray change.
        d.add(tvtest::line(-50 * s, 40 * s, 60 * s, 41 * s)); // elsewhere: untouched
        const tagDVT2D a0{-10.1 * s, -3.3 * s}, a1{4.1 * s, 2.9 * s};
        const tagDVT2D b0{-2.2 * s, 8.8 * s}, b1{1.7 * s, -6.6 * s};
        const int ia = d.add(tvtest::line(a0.x, a0.y, a1.x, a1.y));
        const int ib = d.add(tvtest::line(b0.x, b0.y, b1.x, b1.y));
        // At scale 1 the crossing is about (-0.23, 1.01), inside both lines, so both are
        // shortened. The same computed point goes in for both knots, which lets the ends be
        // compared exactly.
        const tagDVT2D x = crossOf(a0, a1, b0, b1);
        const auto before = snapOf(d.grp);
        // Knot 1 of a line is its end ve and knot 0 its start vs; here both lines lose their far
        // end.
        const int list[2] = {ia, ib}, knots[2] = {1, 1};
        const tagDVT2D pts[2] = {x, x};
        ASSERT_EQ(d.grp->ckCmdTromCrossVt(2, list, knots, pts, 0, 1), 1) << s;
        // Four bytes at the head and forty for each moved knot: 84 for two.
        EXPECT_EQ(d.lastRecordSize(), 4 + 40 * 2);
        expectSamePt(d.lineAt(ia)->ve(), x, "trimmed a", s);
        expectSamePt(d.lineAt(ib)->ve(), x, "trimmed b", s);
        const auto after = snapOf(d.grp);
        // The second round undoes a state that redo made, not the one the command left, so an
        // inexact redo would show here.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(d.undo(), 80);
            EXPECT_EQ(snapOf(d.grp), before) << tcDiff(snapOf(d.grp), before) << s;
            expectSamePt(d.lineAt(ia)->ve(), a1, "old end of a", s);
            expectSamePt(d.lineAt(ib)->ve(), b1, "old end of b", s);
            expectSamePt(d.lineAt(ia)->vs(), a0, "start of a", s);
            ASSERT_EQ(d.redo(), 80);
            EXPECT_EQ(snapOf(d.grp), after) << tcDiff(snapOf(d.grp), after) << s;
            expectSamePt(d.lineAt(ia)->ve(), x, "new end of a", s);
            expectSamePt(d.lineAt(ib)->ve(), x, "new end of b", s);
        }
        EXPECT_EQ(tvtest::consistencyFault(d.grp), "");
    }
}

TEST(TrimCrossRecord, SelectionListBothEndsOfOneLineAndNoRecord) {
    // Without a list the selection is trimmed; one line listed twice moves both its knots.
    TcDrawing d;
    d.add(tvtest::line(0, 0, 10, 0));
    d.add(tvtest::line(0.5, -3, 0.5, 3));
    d.add(tvtest::line(9.25, -3, 9.25, 3));
    d.grp->ckIncSel(0);
    const auto before = snapOf(d.grp);
    const int knots[2] = {0, 1};
    const tagDVT2D pts[2] = {{0.5, 0}, {9.25, 0}};
    ASSERT_EQ(d.grp->ckGetSelCn(), 1);
    // Without a list the entities come from the selection, which must supply as many as the count
    // asks for. A refused call must leave the line alone, as the comparison with before after the
    // undo below confirms.
    EXPECT_EQ(d.grp->ckCmdTromCrossVt(2, nullptr, knots, pts, 0, 1), 0) << "two from a selection of one";
    // Entity 0 is named once for each knot, so a single step turns (0,0)-(10,0) into
    // (0.5,0)-(9.25,0), and a single undo must restore both ends.
    const int twice[2] = {0, 0};
    ASSERT_EQ(d.grp->ckCmdTromCrossVt(2, twice, knots, pts, 0, 1), 1);
    expectSamePt(d.lineAt(0)->vs(), pts[0], "start", 1);
    expectSamePt(d.lineAt(0)->ve(), pts[1], "end", 1);
    EXPECT_EQ(d.undo(), 80);
    EXPECT_EQ(snapOf(d.grp), before) << tcDiff(snapOf(d.grp), before);
    // Redo and undo once more, so that the next part starts from the original line with entity 0
    // still selected.
    EXPECT_EQ(d.redo(), 80);
    EXPECT_EQ(d.undo(), 80);
    // The selection, and with record 0 no step is kept.
    const tagDVT2D one{2, 0};
    const int k1[1] = {0};
    ASSERT_EQ(d.grp->ckCmdTromCrossVt(1, nullptr, k1, &one, 0, 1), 1);
    expectSamePt(d.lineAt(0)->vs(), one, "selected", 1);
    EXPECT_EQ(d.undo(), 80);
    EXPECT_EQ(snapOf(d.grp), before) << tcDiff(snapOf(d.grp), before);
    const int cmds = d.db.thisCmdTree()->ckGetCmdCn();
    // The last argument decides about recording: with 0 the trim is still carried out and returns
    // 1, but the number of commands stays the same.
    ASSERT_EQ(d.grp->ckCmdTromCrossVt(1, nullptr, k1, &one, 0, 0), 1);
    EXPECT_EQ(d.db.thisCmdTree()->ckGetCmdCn(), cmds);
}

TEST(TrimCrossRecord, RefusalsKeepTheDrawingAndRecordNothing) {
    TcDrawing d;
    d.add(tvtest::line(0, 0, 10, 0));
    const auto before = snapOf(d.grp);
    // list also serves as the knot array in some calls below: its 0 then means knot 0, a valid
    // knot, so only the argument under test is wrong.
    const int list[1] = {0}, bad[1] = {5}, past[1] = {2}, neg[1] = {-1};
    const tagDVT2D pt{1, 1}, nan{std::nan(""), 0};
    EXPECT_EQ(d.grp->ckCmdTromCrossVt(1, bad, list, &pt, 0, 1), 0) << "no such entity";
    EXPECT_EQ(d.grp->ckCmdTromCrossVt(1, list, past, &pt, 0, 1), 0) << "a line has knots 0 and 1";
    EXPECT_EQ(d.grp->ckCmdTromCrossVt(1, list, neg, &pt, 0, 1), 0);
    EXPECT_EQ(d.grp->ckCmdTromCrossVt(1, list, list, &nan, 0, 1), 0);
    EXPECT_EQ(d.grp->ckCmdTromCrossVt(1, list, nullptr, &pt, 0, 1), 0);
    EXPECT_EQ(d.grp->ckCmdTromCrossVt(0, list, list, &pt, 0, 1), 0);
    // Moving a knot onto itself moves nothing: no step.
    const tagDVT2D same{0, 0};
    // The line already starts at (0,0), so no knot would move and the call returns 0 like a
    // refusal. The undo at the end then finds no step from any of the seven calls.
    EXPECT_EQ(d.grp->ckCmdTromCrossVt(1, list, list, &same, 0, 1), 0);
    EXPECT_EQ(snapOf(d.grp), before) << tcDiff(snapOf(d.grp), before);
    EXPECT_EQ(d.undo(), 0);
}

TEST(TrimCrossRecord, DamagedRecordFailsBeforeAnythingChanges) {
    TcDrawing d;
    d.add(tvtest::line(0, 0, 10, 0));
    const int list[1] = {0};
    const tagDVT2D pt{4, 0};
    ASSERT_EQ(d.grp->ckCmdTromCrossVt(1, list, list, &pt, 0, 1), 1);
    const auto after = snapOf(d.grp);
    CKCmdTree* tree = d.db.thisCmdTree();
    plat::CFile* f = tree->thisFile();
    // at is an offset from the start of the record. Read as a number of knots, 1000 would need
    // 40004 bytes where this record has 44, and -1 is negative. The values 7 and 9 fall into the
    // first forty-byte entry, and the drawing has only entity 0 with knots 0 and 1, so neither
    // fits as an index.
    struct Patch {
        int at;
        int32_t value;
    } patches[] = {{0, 1000}, {0, -1}, {4, 7}, {8, 9}};
    for (const Patch& p : patches) {
        // Each patch gets its own drawing and undo file, so one damaged record cannot affect the
        // next case.
        TcDrawing e;
        e.add(tvtest::line(0, 0, 10, 0));
        ASSERT_EQ(e.grp->ckCmdTromCrossVt(1, list, list, &pt, 0, 1), 1);
        plat::CFile* g = e.db.thisCmdTree()->thisFile();
        g->Seek(e.db.thisCmdTree()->ckGetKnot(0).ckGetRecordOffset() + p.at, plat::CFile::begin);
        BYTE b[4];
        // Writes the value in little-endian order whatever the host's byte order; -1 becomes four
        // bytes of 0xFF.
        plat::putLE32(b, uint32_t(p.value));
        g->Write(b, 4);
        g->Flush();
        // This is the trimmed state. Undo must check the record before it moves a knot, so after
        // the failed undo the line still ends at (4,0).
        const auto held = snapOf(e.grp);
        EXPECT_EQ(e.undo(), 0) << p.at << " " << p.value;
        EXPECT_EQ(snapOf(e.grp), held) << tcDiff(snapOf(e.grp), held) << p.at;
    }
    (void)f;
    (void)after;
}

// ---------------------------------------------------------------- line pop (81)

_CZlEntAttr tcAttr(int colour) {
    _CZlEntAttr a;
    a.m_mcColor1.setIndex(colour);
    a.m_mcColor2.setIndex(colour);
    a.m_wLayer = 1;
    a.m_byLType = 1;
    a.m_byPen1 = a.m_byPen2 = 1;
    return a;
}

template <class T> CZlEnt* tcMark(CZlEntGrp* g, const tagDVT2D& p) {
    auto* m = new T();
    // Assigns only the attribute part of the entity; the fields of the derived class are filled in
    // below.
    static_cast<_CZlEntAttr&>(*m) = tcAttr(4);
    // The choice must be made at compile time, because each branch uses fields that the other
    // classes need not have. CZlBaln counts as its own base and takes the first branch: centred at
    // (50,0), its tip is at (30,-20).
    if constexpr (std::is_base_of_v<CZlBaln, T>) {
        m->m_vtTip = {p.x - 20, p.y - 20};
        m->m_vtCentre = p;
        m->m_byTermKind = 1;
        m->m_dTermSize = 3;
    } else {
        m->m_vtPos = p;
    }
    m->m_dSize = 10;
    m->m_dSize2 = 12;
    m->m_byKind = 1;
    m->m_font = texttest::strokeFont(4, 4, 0, 1, 5);
    m->m_str = QStringLiteral("12");
    // The box is worked out last, from the position, sizes, font and text set above.
    m->ckCalReg2D(nullptr, g);
    return m;
}

// Entities of each kind that line-pop records may carry, at a point.
struct TcKind {
    const char* name;
    // The group is passed only as context: make does not add the entity to it. The caller owns the
    // result until it adds it or deletes it.
    std::function<CZlEnt*(CZlEntGrp*, const tagDVT2D&)> make;
};

std::vector<TcKind> tcKinds() {
    using texttest::strokeFont;
    return {
        {"line",
         [](CZlEntGrp*, const tagDVT2D& p) {
             return static_cast<CZlEnt*>(tvtest::line(p.x, p.y, p.x + 7, p.y + 1));
         }},
        {"text",
         [](CZlEntGrp* g, const tagDVT2D& p) {
             // The text mixes a Latin letter with a katakana one, so the record has to carry
             // characters beyond ASCII as well.
             return static_cast<CZlEnt*>(
                 texttest::makeText(g, p, strokeFont(3, 3, 0.5, 1), QStringLiteral("A\u30a2")));
         }},
        {"second text",
         [](CZlEntGrp* g, const tagDVT2D& p) {
             return static_cast<CZlEnt*>(
                 texttest::makeText<CZlSyText>(g, p, strokeFont(2.5, 2, 0, 0, 5), QStringLiteral("sy")));
         }},
        {"leader line",
         [](CZlEntGrp* g, const tagDVT2D& p) {
             const tagDVT2D pts[3] = {p, {p.x + 5, p.y + 5}, {p.x + 12, p.y + 5}};
             auto* l = new CZlLlin(tcAttr(2), 3, pts, 2.5, 1);
             l->ckCalReg2D(nullptr, g);
             return static_cast<CZlEnt*>(l);
         }},
        {"leader text",
         [](CZlEntGrp* g, const tagDVT2D& p) {
             auto* t = new CZlLtext();
             static_cast<_CZlEntAttr&>(*t) = tcAttr(3);
             t->m_vtTip = p;
             t->m_vtKnee = {p.x + 10, p.y + 10};
             t->m_vtEnd = {p.x + 11, p.y + 10};
             t->m_font = strokeFont(4, 4, 0, 1, 1);
             t->m_str = QStringLiteral("LT");
             t->m_dTermSize = 3;
             t->m_byTermKind = 1;
             t->ckCalReg2D(nullptr, g);
             return static_cast<CZlEnt*>(t);
         }},
        {"balloon", [](CZlEntGrp* g, const tagDVT2D& p) { return tcMark<CZlBaln>(g, p); }},
        {"balloon 2", [](CZlEntGrp* g, const tagDVT2D& p) { return tcMark<CZlBaln2>(g, p); }},
        {"marker", [](CZlEntGrp* g, const tagDVT2D& p) { return tcMark<CZlMarker>(g, p); }},
        {"marker 2", [](CZlEntGrp* g, const tagDVT2D& p) { return tcMark<CZlMarker2>(g, p); }},
    };
}

// Whether the kind's record can be written yet (noted when not).
bool tcRecordable(CZlEntGrp* g, const TcKind& k) {
    CZlEnt* probe = k.make(g, {0, 0});
    bool ok = true;
    // Serialising a probe tells whether the kind can be recorded. Only plat::CException counts as
    // "not yet" and makes the tests skip the kind; another exception would still reach the test.
    try {
        recordBytes(probe);
    } catch (const plat::CException&) {
        ok = false;
        std::printf("[ note ] %s: no entity record yet, left out\n", k.name);
    }
    // The probe was never added to the group, so it is deleted here on both outcomes.
    probe->ckDel();
    return ok;
}

// Records and performs a line-pop replacement as the line pop does: the added entities
// appended with new identifiers, then the entities at the ascending indexes removed.
int tcPopStep(CZlEntGrp* g, std::vector<CZlEnt*> news, const std::vector<int>& indexes,
              UINT* firstId = nullptr) {
    // These copies of the entities to be removed are for the record only and are deleted at the
    // end. news is taken by value, so the caller's vector still holds the pointers after the step;
    // the caller must not delete them.
    std::vector<CZlEnt*> olds;
    for (int i : indexes)
        olds.push_back(static_cast<CZlEnt*>(g->ckGetEntAt(i)->ckDup(g)));
    // Identifiers are given before the record is begun, since the record carries them and redo
    // must bring the same ones back.
    for (CZlEnt* e : news)
        e->m_dwID = g->ckGetNewEntID();
    CKCmdLinePopParam param;
    // The new entities are appended, so the first one takes the present count as its index. This
    // holds for the moment before the removal: with four entities the new ones get 4, 5 and 6, and
    // removing 1 and 2 then shifts them to 2, 3 and 4.
    param.firstIndex = g->ckGetEntCn();
    param.firstId = news.empty() ? 0 : news.front()->m_dwID;
    if (firstId) *firstId = param.firstId;
    param.news = &news;
    param.indexes = &indexes;
    param.olds = &olds;
    // The record is begun while the drawing is still unchanged, because its indexes refer to that
    // state. If it fails, nothing is added or removed.
    int ok = g->ckOnCmdBegin(81, 0, &param);
    if (ok) {
        // Once added, an entity belongs to the group; the null left in its place keeps the
        // clean-up loop below from deleting it.
        for (CZlEnt*& e : news) {
            g->ckInc(e, 1, 1, nullptr);
            e = nullptr;
        }
        // Appending has not moved the older entities, so their indexes still hold; removing them
        // first would have made firstIndex wrong. Fewer removals than asked for count as failure,
        // and ckOnCmdEnd is told so.
        if (!indexes.empty())
            ok = g->ckDel(int(indexes.size()), indexes.data(), 0, nullptr, nullptr, nullptr) ==
                 int(indexes.size());
        g->ckOnCmdEnd(ok, &param);
    }
    // Only entities that never reached the group are left here, which is the case when
    // ckOnCmdBegin refused.
    for (CZlEnt* e : news)
        if (e) e->ckDel();
    for (CZlEnt* e : olds)
        e->ckDel();
    return ok;
}

TEST(LinePopRecord, ThreeAddedTwoRemovedOfEveryKindBlankedOnesIncluded) {
    for (const TcKind& k : tcKinds()) {
        SCOPED_TRACE(k.name);
        TcDrawing d;
        if (!tcRecordable(d.grp, k)) continue;
        d.add(tvtest::line(-40, -40, -30, -30));
        const int blanked = d.add(k.make(d.grp, {10, 10}));
        d.add(k.make(d.grp, {20, 0}));
        d.add(k.make(d.grp, {30, -5}));
        d.grp->ckGetEntAt(blanked)->SetBlankedBit();
        // Entity 3 survives the step but moves to index 1 when 1 and 2 go; undo must bring it back
        // to index 3 and still selected.
        d.grp->ckIncSel(3);
        const auto before = snapOf(d.grp);
        // Three added (the middle one blanked), the blanked one and the next one removed.
        std::vector<CZlEnt*> news = {k.make(d.grp, {50, 0}), k.make(d.grp, {60, 5}),
                                     tvtest::line(1, 2, 3, 4)};
        // The bit is set before the step so that it goes into the record and redo can restore it.
        news[1]->SetBlankedBit();
        UINT firstId = 0;
        ASSERT_EQ(tcPopStep(d.grp, news, {1, 2}, &firstId), 1);
        // 4 + 3 - 2 = 5: the plain line, the former entity 3, then the three added ones at 2, 3
        // and 4, the blanked one at 3.
        ASSERT_EQ(d.grp->ckGetEntCn(), 5);
        EXPECT_EQ(d.grp->ckGetEntAt(2)->ckGetID(), firstId);
        EXPECT_TRUE(d.grp->ckGetEntAt(3)->IsBlanked());
        const auto after = snapOf(d.grp);
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(d.undo(), 81);
            EXPECT_EQ(snapOf(d.grp), before) << tcDiff(snapOf(d.grp), before) << "undo " << round;
            EXPECT_TRUE(d.grp->ckGetEntAt(blanked)->IsBlanked()) << "the removed entity's blanked bit";
            ASSERT_EQ(d.redo(), 81);
            EXPECT_EQ(snapOf(d.grp), after) << tcDiff(snapOf(d.grp), after) << "redo " << round;
            EXPECT_TRUE(d.grp->ckGetEntAt(3)->IsBlanked()) << "the added entity's blanked bit";
        }
        EXPECT_EQ(tvtest::consistencyFault(d.grp), "");
    }
}

TEST(LinePopRecord, NothingRemovedWritesACountOfZeroAndNothingAfterIt) {
    for (const TcKind& k : tcKinds()) {
        SCOPED_TRACE(k.name);
        TcDrawing d;
        if (!tcRecordable(d.grp, k)) continue;
        d.add(k.make(d.grp, {0, 0}));
        const auto before = snapOf(d.grp);
        std::vector<CZlEnt*> news = {k.make(d.grp, {5, 5}), k.make(d.grp, {9, 1}), k.make(d.grp, {-3, 2})};
        // Sixteen bytes of four-byte fields, then one byte more than its record for each entity.
        // An exact match shows that nothing follows a zero m. The identifiers given later by
        // tcPopStep must not change a record's length.
        int64_t size = 12 + 4; // first index, first identifier, a; m
        for (CZlEnt* e : news)
            size += 1 + recordBytes(e).size();
        // With an empty index list tcPopStep skips the removal, and the result of ckOnCmdBegin
        // stands for the whole step.
        ASSERT_EQ(tcPopStep(d.grp, news, {}), 1);
        EXPECT_EQ(d.lastRecordSize(), size);
        const auto after = snapOf(d.grp);
        ASSERT_EQ(d.undo(), 81);
        EXPECT_EQ(snapOf(d.grp), before) << tcDiff(snapOf(d.grp), before);
        ASSERT_EQ(d.redo(), 81);
        EXPECT_EQ(snapOf(d.grp), after) << tcDiff(snapOf(d.grp), after);
        ASSERT_EQ(d.undo(), 81);
        EXPECT_EQ(snapOf(d.grp), before) << tcDiff(snapOf(d.grp), before);
    }
}

// ---------------------------------------------------------------- text file (79)

TEST(TextFileRecord, FiveLinesTakenAwayAndPlacedAgain) {
    // The hexadecimal escape ends before the n, which is no hexadecimal digit, so the line break
    // is two characters: 0x1C and n.
    const QString brk = QStringLiteral("\x1Cn");
    // Five lines, the third of them empty; it still has to produce an entity of its own.
    const QString text = QStringLiteral("one") + brk + QStringLiteral("二") + brk + QString() + brk +
                         QStringLiteral("four 4") + brk + QStringLiteral("五");
    struct Case {
        const char* name;
        int mode;
        // How many points are given depends on the mode: one, three or two in the cases below.
        std::vector<tagDVT2D> pts;
        bool blanked;
    } cases[] = {
        {"at a point", 0, {{3, 4}}, false},
        {"on a line", 1, {{5, 9}, {0, 0}, {40, 10}}, false},
        {"between two points, centred", 5, {{0, 0}, {200, 100}}, false},
        {"spread", 2, {{0, 0}, {300, 100}}, false},
        {"blanked template", 0, {{3, 4}}, true},
    };
    for (double s : {1e-3, 1.0, 1e4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TcDrawing d;
            d.add(tvtest::line(0, 0, 1, 1));
            d.add(texttest::makeText(d.grp, {-5, -5}, texttest::strokeFont(2, 2), QStringLiteral("kept")));
            const auto before = snapOf(d.grp);
            CZlAText tmpl;
            tmpl.m_font = texttest::strokeFont(3 * s, 2.5 * s, 0.2 * s, 1 * s, 1);
            tmpl.m_wLayer = 6;
            tmpl.m_str = QStringLiteral("template");
            if (c.blanked) tmpl.SetBlankedBit();
            // The points are scaled in a copy, because the table of cases is used again for every
            // scale.
            std::vector<tagDVT2D> pts = c.pts;
            for (tagDVT2D& p : pts)
                p = {p.x * s, p.y * s};
            ASSERT_EQ(tmpl.ckSetTextFile(text, &d.db, c.mode, pts.data(), 1), 1) << s;
            // The call replaces the template's own string with this one, so the text set above is
            // gone afterwards.
            EXPECT_EQ(tmpl.m_str, QStringLiteral("Reqvr"));
            // Two entities from before and five lines, the empty one included.
            ASSERT_EQ(d.grp->ckGetEntCn(), 7);
            // Redo makes the lines anew with other identifiers, so this snapshot leaves them out.
            // The one taken before the step keeps them, since undo must not touch the two older
            // entities.
            const auto after = snapOf(d.grp, false);
            // The second undo has to find the lines that redo placed, whose identifiers differ
            // from those of the first placing.
            for (int round = 0; round < 2; ++round) {
                ASSERT_EQ(d.undo(), 79);
                EXPECT_EQ(snapOf(d.grp), before)
                    << tcDiff(snapOf(d.grp), before) << "five lines taken away at " << s;
                ASSERT_EQ(d.redo(), 79);
                EXPECT_EQ(snapOf(d.grp, false), after)
                    << tcDiff(snapOf(d.grp, false), after) << " the same five lines again at " << s;
            }
        }
    }
}

} // namespace trimcross_records_tests
