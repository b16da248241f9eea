// Tolerance frames, leaders and datums: the attribute parts and maps, the group's queries,
// collectors, actions, the part and composite changes with their undo records, and the
// datum-label list.

#include "tests/db/attrldr_support.h"

#include "db/special/block.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tvtest;
using Frame = CZlToler;
using TolLn = CZlTolLn;
using GtDatum = CZlDatum;

constexpr BYTE C = ZLMAP_CHECKED;

_CMaGtBttr partsAt(double s, int k) {
    _CMaGtBttr p;
    p.m_l.m_byTolKind = BYTE(1 + k);
    p.m_l.m_byDatumKind = BYTE(2 + k);
    p.m_l.m_dLink = 3 * s;
    p.m_l.m_dTolSize = s;
    p.m_l.m_dDatumSize = 2 * s;
    p.m_k.m_mcColor.setIndex(3 + k);
    p.m_k.m_byPen = BYTE(1 + k);
    p.m_k.m_dVal1 = 4 * s;
    p.m_k.m_dVal2 = 0.5 * s;
    p.m_h.m_mcColor.setIndex(5);
    p.m_h.m_byPen = 2;
    p.m_h.m_dVal1 = 0.1 * s;
    p.m_h.m_dVal2 = 0.2 * s;
    p.m_c.m_mcColor.setIndex(7 + k);
    p.m_c.m_byPen = BYTE(3 + k);
    return p;
}

template <class E>
E* add(CZlEntGrp& g, E* e, double s = 1.0, int k = 0, bool hline = true) {
    setGtParts(*e, partsAt(s, k), hline);
    g.ckInc(e, 1, 0, nullptr);
    return e;
}

template <class E>
E& at(CZlEntGrp& g, int i) {
    return dynamic_cast<E&>(*g.ckGetEntAt(i));
}

TEST(GtAttr, PartsCompareWithinTolerance) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        const _CMaGtBttr a = partsAt(s, 0);
        struct Row {
            double delta;
            int same;
        };
        for (const Row& r : {Row{0.0, 1}, Row{1e-7, 1}, Row{5e-7, 1}, Row{1e-3, 0}}) {
            _CMaGtBttr b = a;
            b.m_l.m_dTolSize += r.delta;
            b.m_k.m_dVal2 += r.delta;
            b.m_h.m_dVal1 += r.delta;
            _CMmGtL ml;
            ml.m_by[_CMmGtL::TOL_SIZE] = C;
            _CMmGtK mk;
            mk.m_by[_CMmGtK::VAL2] = C;
            _CMmGtH mh;
            mh.m_by[_CMmGtH::VAL1] = C;
            EXPECT_EQ(a.m_l.ckIsSameGtL(b.m_l, ml), r.same) << r.delta;
            EXPECT_EQ(a.m_k.ckIsSameGtH(b.m_k, mk), r.same) << r.delta;
            EXPECT_EQ(a.m_h.ckIsSameGtH(b.m_h, mh), r.same) << r.delta;
            // Not applicable or not checked: never different.
            ml.m_by[_CMmGtL::TOL_SIZE] = C | NA;
            EXPECT_EQ(a.m_l.ckIsSameGtL(b.m_l, ml), 1);
            EXPECT_EQ(a.m_k.ckIsSameGtH(b.m_k, _CMmGtK()), 1);
        }
        _CMaGtBttr b = a;
        b.m_c.m_mcColor.m_dwRgb = 0x1000000;
        _CMmGtC mc;
        mc.m_by[_CMmGtC::COLOR] = C;
        EXPECT_EQ(a.m_c.ckIsSameGtC(b.m_c, mc), 0) << "a direct colour differs from its index";
        _CMmGtBttr all;
        all.m_c = mc;
        EXPECT_EQ(a.ckIsSameGtBttr(b, all), 0);
        EXPECT_EQ(a.ckIsSameGtBttr(a, all), 1);
    }
    _CMmGtAttr m;
    EXPECT_EQ(m.ckIsAnyChecked(), 0);
    m.m_bttr.m_h.m_by[1] = C | NA;
    EXPECT_EQ(m.ckIsAnyChecked(), 0) << "checked but not applicable";
    m.m_font2.m_by[_CZlFontMap::HEIGHT] = C;
    EXPECT_EQ(m.ckIsAnyChecked(), 1);
    EXPECT_EQ(sizeof(_CMmGtAttr), 60u);
}

// A frame and a datum merged: the link length varies when it differs, the tolerance and
// datum kinds both become applicable and varying; a leader without an extension line makes
// the extension-line part vary.
TEST(GtAttr, QueryMergesTheSelection) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
    add(g, new Frame);
    add(g, new GtDatum)->m_dLink = 3.0000001;
    _CMaGtAttr a;
    _CMmGtAttr m;
    g.ckIncSel(0);
    EXPECT_EQ(g.ckGetSelGtAttr(&a, &m), 0) << "no tolerancing entity selected";
    g.ckIncSel(1, 2);
    EXPECT_EQ(g.ckGetSelGtAttr(&a, &m), 3);
    EXPECT_EQ(a.m_bttr.m_l.m_byTolKind, 1);
    EXPECT_EQ(a.m_bttr.m_l.m_byDatumKind, 2) << "taken from the datum";
    EXPECT_EQ(m.m_bttr.m_l.m_by[_CMmGtL::TOL_KIND], V);
    EXPECT_EQ(m.m_bttr.m_l.m_by[_CMmGtL::DATUM_KIND], V);
    EXPECT_EQ(m.m_bttr.m_l.m_by[_CMmGtL::LINK], 0) << "within 1e-6";
    EXPECT_EQ(m.m_bttr.m_k.m_by[_CMmGtK::VAL2], V) << "a datum has no box margin";
    EXPECT_EQ(m.m_bttr.m_c.m_by[0], V) << "a datum has no comment part";
    EXPECT_EQ(m.m_font1.m_by[_CZlFontMap::HEIGHT] & (NA | V), 0) << "frame and datum fonts alike";
    EXPECT_EQ(m.m_font2.m_by[_CZlFontMap::HEIGHT], V) << "only the frame has a comment font";
    add(g, new TolLn, 1.0, 0, false)->m_dLink = 9;
    g.ckIncSel(3);
    EXPECT_EQ(g.ckGetSelGtAttr(&a, &m), 4);
    EXPECT_EQ(m.m_bttr.m_l.m_by[_CMmGtL::LINK], V);
    EXPECT_EQ(m.m_bttr.m_h.m_by[0], V);
    EXPECT_EQ(m.m_bttr.m_k.m_by[0], V) << "the leader has no K part";
}

// Collectors list the tolerancing entities whose part differs under their map ORed with the
// given one; entities without the part, other kinds, an empty list and a bad index give none.
// The actions set the checked fields; a bad list changes nothing.
TEST(GtAttr, PartCollectorsAndActions) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        add(g, new Frame, s);
        add(g, new TolLn, s, 0, false);
        add(g, new GtDatum, s);
        g.ckInc(tvtest::line(0, 0, s, s), 1, 0, nullptr);
        g.ckInc(new CZlToler(), 1, 0, nullptr); // new: zero sizes, no extension line
        g.ckIncSel(0, 4);
        _CMaGtH h = partsAt(s, 0).m_h;
        h.m_dVal2 = 0.2 * s + 2e-6;
        _CMmGtH hm;
        hm.m_by[_CMmGtH::VAL2] = C;
        CKIntAr out;
        ASSERT_EQ(g.ckGetSelEntIA_ChxGtH(nullptr, out, h, hm), 2);
        EXPECT_EQ(out.ckGetAt(0), 0);
        EXPECT_EQ(out.ckGetAt(1), 2);
        _CMaGtK k = partsAt(s, 0).m_k;
        k.m_dVal2 = 9 * s;
        _CMmGtK km;
        km.m_by[_CMmGtK::VAL2] = C;
        ASSERT_EQ(g.ckGetSelEntIA_ChxGtK(nullptr, out, k, km), 2) << "the datum has no box margin";
        EXPECT_EQ(out.ckGetAt(0), 0);
        EXPECT_EQ(out.ckGetAt(1), 4);
        const CKIntAr empty;
        EXPECT_EQ(g.ckGetSelEntIA_ChxGtK(&empty, out, k, km), 0);
        const CKIntAr bad = listOf({0, 5});
        EXPECT_EQ(g.ckGetSelEntIA_ChxGtK(&bad, out, k, km), 0);
        _CMaGtC c;
        c.m_mcColor.setIndex(200);
        _CMmGtC cm;
        cm.m_by[_CMmGtC::COLOR] = C;
        EXPECT_EQ(g.ckGetSelEntIA_ChxGtC(nullptr, out, c, cm), 2) << "the two frames";
        _CMaGtL l = partsAt(s, 0).m_l;
        l.m_byDatumKind = 7;
        _CMmGtL lm;
        lm.m_by[_CMmGtL::DATUM_KIND] = C;
        ASSERT_EQ(g.ckGetSelEntIA_ChxGtL(nullptr, out, l, lm), 1);
        EXPECT_EQ(out.ckGetAt(0), 2) << "only the datum holds the datum kind";

        const CKIntAr withLeader = listOf({0, 1});
        const CKIntAr withLine = listOf({0, 3});
        const CKIntAr noLine = listOf({4});
        for (const CKIntAr* list : {&withLeader, &withLine, &bad, &noLine}) {
            EXPECT_EQ(g.ckChxGtH(list->ckGetCn(), list->ckGetData(), h, hm), 0);
            EXPECT_EQ(at<Frame>(g, 0).m_dHOver, 0.2 * s);
        }
        const CKIntAr frameAndDatum = listOf({0, 2});
        EXPECT_EQ(g.ckChxGtK(2, frameAndDatum.ckGetData(), k, km), 1);
        EXPECT_EQ(at<Frame>(g, 0).m_dMargin, 9 * s);
        // The changer follows the given map; only the collectors leave the datum's margin out.
        EXPECT_EQ(at<GtDatum>(g, 2).m_dBoxMargin, 9 * s);
        EXPECT_EQ(at<Frame>(g, 0).m_dRowH, 4 * s) << "unchecked";
        EXPECT_EQ(g.ckChxGtL(2, frameAndDatum.ckGetData(), l, lm), 1);
        EXPECT_EQ(at<GtDatum>(g, 2).m_byTermKind, 7);
        EXPECT_EQ(at<Frame>(g, 0).m_byTermKind, 1) << "a frame takes the tolerance kind only";
    }
}

// The part records (94 to 97): undo gives every listed entity its whole old part back, also
// fields the change did not check; redo applies only the checked fields. A list of a
// tolerance leader, a frame and a datum restores each from its own stored part.
TEST(GtAttr, PartChangesUndoWholeRedoChecked) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        add(g, new TolLn, s, 0);
        add(g, new Frame, s, 1);
        add(g, new GtDatum, s, 2);
        g.ckIncSel(0, 2);
        std::vector<_CMaGtBttr> before;
        for (int i = 0; i < 3; ++i)
            before.push_back(gtParts(at<CZlGtEnt>(g, i)));
        _CMaGtBttr want = partsAt(2 * s, 5);
        want.m_h.m_byPen = 8;
        _CMmGtBttr one;
        one.m_l.m_by[_CMmGtL::LINK] = C;
        one.m_k.m_by[_CMmGtK::VAL1] = C;
        one.m_h.m_by[_CMmGtH::PEN] = C;
        one.m_c.m_by[_CMmGtC::COLOR] = C;
        ASSERT_EQ(g.ckCmdChxGtBttr(want, one, 0, nullptr), 1);
        EXPECT_EQ(knotsOf(db), (std::vector<std::pair<int, int>>{{94, 0}, {95, 1}, {96, 1}, {97, 1}}));
        EXPECT_EQ(gtParts(at<CZlGtEnt>(g, 1)).m_l.m_dLink, want.m_l.m_dLink);
        EXPECT_EQ(gtParts(at<CZlGtEnt>(g, 1)).m_k.m_dVal1, want.m_k.m_dVal1);
        // Fields the change did not check are altered behind the history's back: undo puts
        // the whole stored part back.
        _CMaGtBttr stray = partsAt(7 * s, 9);
        _CMmGtL sizes;
        sizes.m_by[_CMmGtL::TOL_SIZE] = C;
        sizes.m_by[_CMmGtL::DATUM_SIZE] = C;
        for (int i = 0; i < 3; ++i)
            at<CZlGtEnt>(g, i).ckChxGtL(stray.m_l, &sizes);
        USHORT type = 0;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("entity " + std::to_string(i));
            _CMmGtBttr all;
            all.m_l.ckSetAll(C);
            all.m_k.ckSetAll(C);
            all.m_h.ckSetAll(C);
            all.m_c.ckSetAll(C);
            _CMmGtBttr own;
            at<CZlGtEnt>(g, i).ckGetGtBttr(nullptr, &own);
            for (int b = 0; b < _CMmGtL::SIZE; ++b)
                all.m_l.m_by[b] |= own.m_l.m_by[b];
            for (int b = 0; b < _CMmGtK::SIZE; ++b) {
                all.m_k.m_by[b] |= own.m_k.m_by[b];
                all.m_h.m_by[b] |= own.m_h.m_by[b];
            }
            for (int b = 0; b < _CMmGtC::SIZE; ++b)
                all.m_c.m_by[b] |= own.m_c.m_by[b];
            EXPECT_TRUE(gtParts(at<CZlGtEnt>(g, i)).ckIsSameGtBttr(before[size_t(i)], all));
        }
        CKDReg2D reg;
        EXPECT_EQ(db.ckGetUndoRedoReg(reg), 1);
        // Redo: the checked fields only; the stray sizes stay.
        for (int i = 0; i < 3; ++i)
            at<CZlGtEnt>(g, i).ckChxGtL(stray.m_l, nullptr);
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        const _CMaGtBttr ln = gtParts(at<CZlGtEnt>(g, 0));
        EXPECT_EQ(ln.m_l.m_dLink, want.m_l.m_dLink);
        EXPECT_EQ(ln.m_l.m_dTolSize, stray.m_l.m_dTolSize);
        EXPECT_EQ(ln.m_l.m_byTolKind, stray.m_l.m_byTolKind);
        EXPECT_EQ(gtParts(at<CZlGtEnt>(g, 1)).m_k.m_dVal1, want.m_k.m_dVal1);
        EXPECT_EQ(gtParts(at<CZlGtEnt>(g, 1)).m_c.m_mcColor, want.m_c.m_mcColor);
        EXPECT_EQ(consistencyFault(&g), "");
    }
}

// A part record whose scratch file fails during the replay forgets the history and leaves
// the entities as they were.
TEST(GtAttr, PartReplayFailureKeepsTheDrawing) {
    for (bool atRedo : {false, true}) {
        auto shot = [](CZlEntGrp& g) {
            std::vector<double> v;
            for (int i = 0; i < g.ckGetEntCn(); ++i)
                v.push_back(gtParts(at<CZlGtEnt>(g, i)).m_l.m_dLink);
            return v;
        };
        auto differ = [](const std::vector<double>& a, const std::vector<double>& b) {
            return a == b ? std::string() : std::string("links differ");
        };
        expectFailedReplayKeeps(
            [](CZlBase& db) {
                CZlEntGrp& g = *db.thisEntGrpRoot();
                add(g, new Frame);
                add(g, new TolLn, 2.0);
                g.ckIncSel(0, 1);
            },
            [](CZlEntGrp& g) {
                _CMaGtL l;
                l.m_dLink = 42.0;
                _CMmGtL m;
                m.m_by[_CMmGtL::LINK] = C;
                return g.ckCmdChxGtL(l, m, 0, nullptr);
            },
            atRedo, shot, differ);
    }
}

// Frame data (98) and datum labels (99): undo and redo keep the rows, texts and datum
// references of every row exactly; a label's repaint covers the old and the new label.
TEST(GtAttr, FrameDataAndLabelsUndoExactly) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    add(g, new Frame);
    add(g, labelledDatum("A"));
    Frame& f = at<Frame>(g, 0);
    f.m_strCmt1 = QStringLiteral("above");
    f.m_strVal = QStringLiteral("0.05");
    setFrameLabels(f, {"A", "B-C"});
    auto* second = new _CMbTolerD;
    second->m_strVal = QStringLiteral("0.1");
    second->m_dtm.Add([] {
        _CMrDatum d;
        d.ckSetDatum(QStringLiteral("D"), 0);
        return d;
    }());
    f._coAdd(second);
    _CTvTolerD old;
    f._ckCopyD(old);
    ASSERT_EQ(f.coGetRowCn(), 2);
    _CTvTolerD fresh;
    fresh.m_strCmt2 = QStringLiteral("below");
    fresh.m_strVal = QStringLiteral("0.2");
    _CMrDatum e;
    e.ckSetDatum(QStringLiteral("E"), 0);
    fresh.m_dtm.Add(e);
    ASSERT_EQ(g.ckCmdChxGtD(0, fresh, 0), 1);
    EXPECT_TRUE(at<Frame>(g, 0)._ckIsSameD(fresh));
    USHORT type = 0;
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_TRUE(at<Frame>(g, 0)._ckIsSameD(old));
    EXPECT_EQ(at<Frame>(g, 0).coGetRowCn(), 2);
    QStringList labels;
    QString work;
    at<Frame>(g, 0).coGetDatumList(labels, work);
    EXPECT_EQ(labels, (QStringList{"A", "B-C", "D"}));
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_TRUE(at<Frame>(g, 0)._ckIsSameD(fresh));
    // Labels: a long one replaced by a short one; the repaint covers both.
    at<GtDatum>(g, 1).m_strLabel = QStringLiteral("LONGLABEL");
    at<GtDatum>(g, 1).ckCalReg2D(nullptr, &g);
    CKDReg2D longReg;
    at<GtDatum>(g, 1).ckGetReg2D(&longReg);
    ASSERT_EQ(g.ckCmdChxGtDtm(1, QStringLiteral("B"), 0), 1);
    ASSERT_EQ(db.ckOnEditUndo(type), 1);
    EXPECT_EQ(at<GtDatum>(g, 1).m_strLabel, QStringLiteral("LONGLABEL"));
    CKDReg2D reg;
    ASSERT_EQ(db.ckGetUndoRedoReg(reg), 1);
    EXPECT_LE(reg.vmin.x, longReg.vmin.x + 1e-9);
    EXPECT_GE(reg.vmax.x, longReg.vmax.x - 1e-9);
    ASSERT_EQ(db.ckOnEditRedo(type), 1);
    EXPECT_EQ(at<GtDatum>(g, 1).m_strLabel, QStringLiteral("B"));
    EXPECT_EQ(consistencyFault(&g), "");
}

// With records for the codes, the composite changes record each part with a checked map byte
// and something to change, the first with the caller's child flag and the rest as children.
TEST(GtAttr, CompositeChildFlags) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    add(g, new Frame);
    add(g, new TolLn);
    g.ckIncSel(0, 1);
    _CMaGtBttr want = partsAt(1.0, 0);
    want.m_c.m_byPen = 9;
    _CMmGtBttr colour;
    colour.m_c.m_by[_CMmGtC::PEN] = C;
    for (int child : {0, 1}) {
        SCOPED_TRACE("child " + std::to_string(child));
        const int n = db.ckGetCmdCn();
        ASSERT_EQ(g.ckCmdChxGtBttr(want, colour, child, nullptr), 1);
        ASSERT_EQ(db.ckGetCmdCn(), n + 1);
        EXPECT_EQ(knotsOf(db).back(), (std::pair<int, int>{97, child}));
        at<Frame>(g, 0).m_byCmtPen = 3;
    }
    // L has nothing to change: K gets the caller's flag.
    _CMmGtBttr three;
    three.m_l.m_by[_CMmGtL::LINK] = C;
    three.m_k.m_by[_CMmGtK::PEN] = C;
    three.m_h.m_by[_CMmGtH::PEN] = C;
    want.m_k.m_byPen = 6;
    want.m_h.m_byPen = 6;
    const int n = db.ckGetCmdCn();
    ASSERT_EQ(g.ckCmdChxGtBttr(want, three, 0, nullptr), 1);
    using Knots = std::vector<std::pair<int, int>>;
    const Knots knots = knotsOf(db);
    EXPECT_EQ(Knots(knots.begin() + n, knots.end()), (Knots{{95, 0}, {96, 1}}));
    EXPECT_EQ(at<Frame>(g, 0).m_byFramePen, 6);
    EXPECT_EQ(at<TolLn>(g, 1).m_byHPen, 6);
    // The whole record: entity attributes first (48), then the frame parts as children.
    _CMaGtAttr attr;
    _CMmGtAttr map;
    attr.m_attr.m_byPen2 = 8;
    map.m_attr.m_by[_CZlEntAttrMAP::PEN2] = C;
    attr.m_bttr = partsAt(1.0, 0);
    attr.m_bttr.m_c.m_byPen = 4;
    map.m_bttr.m_c.m_by[_CMmGtC::PEN] = C;
    const int m = db.ckGetCmdCn();
    ASSERT_EQ(g.ckCmdChxGtAttr(nullptr, attr, map, 0), 1);
    const Knots k2 = knotsOf(db);
    EXPECT_EQ(Knots(k2.begin() + m, k2.end()), (Knots{{48, 0}, {97, 1}}));
    EXPECT_EQ(g.ckGetEntAt(0)->m_byPen2, 8);
    EXPECT_EQ(g.ckCmdChxGtAttr(nullptr, attr, map, 0), 0) << "nothing differs any more";
    // The datum label with a record: the label changes.
    add(g, labelledDatum("A"));
    ASSERT_EQ(g.ckCmdChxGtDtm(2, "B", 0), 1);
    EXPECT_EQ(at<GtDatum>(g, 2).m_strLabel, "B");
    EXPECT_EQ(knotsOf(db).back(), (std::pair<int, int>{99, 0}));
    // The frame takes new data (comments and rows).
    _CTvTolerD data;
    data.m_strVal = QStringLiteral("0.1");
    ASSERT_EQ(g.ckCmdChxGtD(0, data, 0), 1);
    EXPECT_EQ(at<Frame>(g, 0).m_strVal, QStringLiteral("0.1"));
    EXPECT_EQ(knotsOf(db).back(), (std::pair<int, int>{98, 0}));
    EXPECT_EQ(consistencyFault(&g), "");
}

// GtDatum labels of frames (mode 1), datums (mode 2) or both, each once, blocks only with the
// flag; the list comes back unchanged when the counters show none of the kinds looked at.
TEST(GtAttr, DatumLabelList) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* f = add(g, new Frame);
    setFrameLabels(*f, {"A", "B", "A"});
    add(g, labelledDatum("C"));
    add(g, labelledDatum("A"));
    add(g, labelledDatum(""));
    g.ckInc(new CZlDatum(), 1, 0, nullptr);
    g.ckInc(new CZlToler(), 1, 0, nullptr);
    auto* blk = new CZlBlock(&g);
    auto* inner = labelledDatum("D");
    blk->thisGrp()->ckInc(inner, 1, 0, nullptr);
    auto* innerFrame = new Frame;
    setFrameLabels(*innerFrame, {"E", "C"});
    blk->thisGrp()->ckInc(innerFrame, 1, 0, nullptr);
    g.ckInc(blk, 1, 0, nullptr);
    g.ckReBuildGrpCnAr(1);
    struct Row {
        int mode;
        int blocks;
        QStringList want;
    };
    const Row rows[] = {
        {0, 0, {"A", "B", "C"}},
        {1, 0, {"A", "B"}},
        {2, 0, {"C", "A"}},
        {0, 1, {"A", "B", "C", "D", "E"}},
        {2, 1, {"C", "A", "D"}},
        {1, 1, {"A", "B", "E", "C"}},
    };
    for (const Row& r : rows) {
        QStringList list;
        QString work;
        QString label;
        EXPECT_EQ(g.coGetDatumList(r.mode, list, work, label, r.blocks), int(r.want.size()));
        EXPECT_EQ(list, r.want) << "mode " << r.mode << " blocks " << r.blocks;
    }
    // Labels already in the list are not appended again.
    QStringList list{"C", "Z"};
    QString work;
    QString label;
    EXPECT_EQ(g.coGetDatumList(2, list, work, label, 0), 3);
    EXPECT_EQ(list, (QStringList{"C", "Z", "A"}));
    EXPECT_EQ(db.coGetDatumList(2, list, work, label, 1), 4);
    // A group without frames, datums or blocks: the list as it was, whatever it holds.
    CZlBase other;
    other.thisEntGrpRoot()->ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
    QStringList kept{"X", "X"};
    EXPECT_EQ(other.coGetDatumList(0, kept, work, label, 1), 2);
    EXPECT_EQ(kept, (QStringList{"X", "X"}));
    // Only a block, looked into without the flag: unchanged.
    CZlBase third;
    auto* b2 = new CZlBlock(third.thisEntGrpRoot());
    b2->thisGrp()->ckInc(labelledDatum("K"), 1, 0, nullptr);
    third.thisEntGrpRoot()->ckInc(b2, 1, 0, nullptr);
    third.thisEntGrpRoot()->ckReBuildGrpCnAr(1);
    QStringList none;
    EXPECT_EQ(third.coGetDatumList(0, none, work, label, 0), 0);
    EXPECT_EQ(third.coGetDatumList(0, none, work, label, 1), 1);
    EXPECT_EQ(none, (QStringList{"K"}));
}

} // namespace
