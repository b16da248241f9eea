// The attribute parts of the real tolerancing kinds: which part each kind has and how its map
// reads, the changers' field mapping, comparison within 1e-6, merging across kinds, the whole
// record of an entity and the loading of the drawing defaults.

#include "tests/db/attrldr_support.h"

#include "db/core/def.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace tvtest;
constexpr BYTE CK = ZLMAP_CHECKED;
using OwnedGt = std::unique_ptr<CZlGtEnt, CKObjZilDel>;

_CMaGtBttr sampleParts(double s) {
    _CMaGtBttr p;
    p.m_l.m_byTolKind = 4;
    p.m_l.m_byDatumKind = 3;
    p.m_l.m_dLink = 5 * s;
    p.m_l.m_dTolSize = 2 * s;
    p.m_l.m_dDatumSize = 2.5 * s;
    p.m_k.m_mcColor.setIndex(6);
    p.m_k.m_byPen = 2;
    p.m_k.m_dVal1 = 7 * s;
    p.m_k.m_dVal2 = 1.5 * s;
    p.m_h.m_mcColor.setIndex(8);
    p.m_h.m_byPen = 3;
    p.m_h.m_dVal1 = 0.5 * s;
    p.m_h.m_dVal2 = 1.25 * s;
    p.m_c.m_mcColor.setIndex(9);
    p.m_c.m_byPen = 4;
    return p;
}

// Per kind and extension line: each getter's result and map, the fields the entity holds.
TEST(GtParts, GettersPerKind) {
    struct Row {
        const char* name;
        int type;
        bool hline;
        int l, k, h, c;     // getter results
        BYTE lMap[5];       // map of the L part
        BYTE kMarginMap;    // the K map's margin entry (when K exists)
    } rows[] = {
        {"leader", 61, false, 1, 0, 0, 0, {0, NA, 0, 0, NA}, NA},
        {"leader with line", 61, true, 1, 0, 1, 0, {0, NA, 0, 0, NA}, NA},
        {"frame", 60, true, 1, 1, 1, 1, {0, NA, 0, 0, NA}, 0},
        {"datum", 62, false, 1, 1, 0, 0, {NA, 0, 0, NA, 0}, NA},
        {"datum with line", 62, true, 1, 1, 1, 0, {NA, 0, 0, NA, 0}, NA},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (double s : {1e-3, 1.0, 1e7}) {
            OwnedGt e(static_cast<CZlGtEnt*>(CZlEnt::ckCreate(r.type, nullptr)));
            ASSERT_TRUE(e);
            setGtParts(*e, sampleParts(s), r.hline);
            _CMaGtBttr v;
            _CMmGtBttr m;
            m.m_l.ckSetAll(0x81);
            EXPECT_EQ(e->ckGetGtL(&v.m_l, &m.m_l), r.l);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(m.m_l.m_by[i], r.lMap[i]) << i;
            EXPECT_EQ(e->ckGetGtK(&v.m_k, &m.m_k), r.k);
            EXPECT_EQ(m.m_k.m_by[_CMmGtK::VAL2], r.kMarginMap);
            EXPECT_EQ(m.m_k.m_by[_CMmGtK::COLOR], r.k ? 0 : NA);
            EXPECT_EQ(e->ckGetGtH(&v.m_h, &m.m_h), r.h);
            EXPECT_EQ(m.m_h.m_by[0], r.h ? 0 : NA);
            EXPECT_EQ(e->ckGetGtC(&v.m_c, &m.m_c), r.c);
            EXPECT_EQ(m.m_c.m_by[1], r.c ? 0 : NA);
            const _CMaGtBttr want = sampleParts(s);
            const bool datum = r.type == 62;
            EXPECT_EQ(v.m_l.m_dLink, want.m_l.m_dLink);
            EXPECT_EQ(datum ? v.m_l.m_byDatumKind : v.m_l.m_byTolKind,
                      datum ? want.m_l.m_byDatumKind : want.m_l.m_byTolKind);
            EXPECT_EQ(datum ? v.m_l.m_dDatumSize : v.m_l.m_dTolSize, datum ? want.m_l.m_dDatumSize : want.m_l.m_dTolSize);
            if (r.k) {
                EXPECT_EQ(v.m_k.m_dVal1, want.m_k.m_dVal1);
                EXPECT_EQ(v.m_k.m_dVal2, want.m_k.m_dVal2) << "no map: all four K values copied";
                EXPECT_EQ(v.m_k.m_byPen, want.m_k.m_byPen);
            }
            if (r.h) {
                _CMmGtH all;
                all.ckSetAll(CK);
                EXPECT_TRUE(v.m_h.ckIsSameGtH(want.m_h, all));
            }
            if (r.c) {
                EXPECT_EQ(v.m_c.m_byPen, want.m_c.m_byPen);
            }
        }
    }
    // The getters work without a value record or map.
    OwnedGt f(static_cast<CZlGtEnt*>(CZlEnt::ckCreate(60, nullptr)));
    EXPECT_EQ(f->ckGetGtK(nullptr, nullptr), 1);
}

// Changers copy the checked applicable fields of the given map, every field without one; the
// extension-line changer does nothing at all without the line (no copy, no invalidation).
TEST(GtParts, ChangersFollowTheMap) {
    CZlBase db;
    OwnedGt e(static_cast<CZlGtEnt*>(CZlEnt::ckCreate(61, nullptr)));
    auto* l = dynamic_cast<CZlTolLn*>(e.get());
    const tagDVT2D pts[] = {{0, 0}, {10, 0}};
    l->m_pts.ckSetData(2, pts);
    l->ckCalReg2D(nullptr, db.thisEntGrpRoot());
    ASSERT_EQ(l->coIsValid(), 1);
    const _CMaGtBttr p = sampleParts(1.0);
    EXPECT_EQ(l->ckChxGtH(p.m_h, nullptr), 0);
    EXPECT_EQ(l->coIsValid(), 1) << "no extension line: not invalidated";
    EXPECT_EQ(l->m_byHPen, 0);
    EXPECT_EQ(l->ckChxGtK(p.m_k, nullptr), 0) << "a leader has no frame part";
    EXPECT_EQ(l->ckChxGtC(p.m_c, nullptr), 0);
    _CMmGtL lm;
    lm.m_by[_CMmGtL::LINK] = CK;
    lm.m_by[_CMmGtL::TOL_SIZE] = CK | NA;
    lm.m_by[_CMmGtL::DATUM_SIZE] = CK;
    EXPECT_EQ(l->ckChxGtL(p.m_l, &lm), 1);
    EXPECT_EQ(l->coIsValid(), 0);
    EXPECT_EQ(l->m_dLink, 5);
    EXPECT_EQ(l->m_dTermSize, 0) << "checked but not applicable";
    EXPECT_EQ(l->m_byTermKind, 0) << "not checked";
    l->coSetHLine(1);
    _CMmGtH hm;
    hm.m_by[_CMmGtH::PEN] = CK;
    EXPECT_EQ(l->ckChxGtH(p.m_h, &hm), 1);
    EXPECT_EQ(l->m_byHPen, 3);
    EXPECT_EQ(l->m_dHGap, 0);
    // A datum's K takes the box fields; its L the datum kind and size.
    OwnedGt d(static_cast<CZlGtEnt*>(CZlEnt::ckCreate(62, nullptr)));
    auto* datum = dynamic_cast<CZlDatum*>(d.get());
    EXPECT_EQ(d->ckChxGtK(p.m_k, nullptr), 1);
    EXPECT_EQ(datum->m_byBoxPen, 2);
    EXPECT_EQ(datum->m_dBoxSize, 7);
    EXPECT_EQ(datum->m_dBoxMargin, 1.5);
    EXPECT_EQ(d->ckChxGtL(p.m_l, nullptr), 1);
    EXPECT_EQ(datum->m_byTermKind, 3);
    EXPECT_EQ(datum->m_dTermSize, 2.5);
    EXPECT_EQ(d->ckChxGtC(p.m_c, nullptr), 0);
}

// Reals compare within 1e-6 (2.5 equals 2.5000001, not 2.501) in every part, K through its own
// comparison; unchecked or not applicable entries never differ.
TEST(GtParts, ComparisonWithinTolerance) {
    struct Row {
        double a, b;
        int same;
    } rows[] = {{2.5, 2.5000001, 1}, {2.5, 2.501, 0}, {2.5, 2.5, 1}, {0.0, 9e-7, 1}, {0.0, 1.1e-6, 0},
                {1e7, 1e7 + 5e-7, 1}, {1e-3, 1e-3 + 2e-6, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.a) + " " + std::to_string(r.b));
        _CMaGtK k1, k2;
        k1.m_dVal1 = r.a;
        k2.m_dVal1 = r.b;
        _CMmGtK km;
        km.m_by[_CMmGtK::VAL1] = CK;
        EXPECT_EQ(k1.ckIsSameGtK(k2, km), r.same);
        _CMaGtL l1, l2;
        l1.m_dDatumSize = r.a;
        l2.m_dDatumSize = r.b;
        _CMmGtL lm;
        lm.m_by[_CMmGtL::DATUM_SIZE] = CK;
        EXPECT_EQ(l1.ckIsSameGtL(l2, lm), r.same);
        lm.m_by[_CMmGtL::DATUM_SIZE] = CK | NA;
        EXPECT_EQ(l1.ckIsSameGtL(l2, lm), 1);
        km.m_by[_CMmGtK::VAL1] = 0;
        EXPECT_EQ(k1.ckIsSameGtK(k2, km), 1);
    }
}

// Merging the L parts of a frame and a datum: a differing link length varies, and both kind
// entries become applicable and varying (each applies to one of the two); equal links stay.
TEST(GtParts, MergeFrameAndDatumL) {
    for (double s : {1e-3, 1.0, 1e7}) {
        for (double dl : {0.0, 1e-7 * s, 2.0 * s}) {
            SCOPED_TRACE(std::to_string(s) + " " + std::to_string(dl));
            OwnedGt f(static_cast<CZlGtEnt*>(CZlEnt::ckCreate(60, nullptr)));
            OwnedGt d(static_cast<CZlGtEnt*>(CZlEnt::ckCreate(62, nullptr)));
            _CMaGtBttr p = sampleParts(s);
            setGtParts(*f, p);
            p.m_l.m_dLink += dl;
            setGtParts(*d, p);
            _CMaGtL v, w;
            _CMmGtL m, o;
            f->ckGetGtL(&v, &m);
            d->ckGetGtL(&w, &o);
            m.ckMergeMap(v, o, w);
            const bool differs = std::fabs(dl) >= 1e-6;
            EXPECT_EQ(m.m_by[_CMmGtL::LINK], differs ? V : 0);
            EXPECT_EQ(m.m_by[_CMmGtL::TOL_KIND], V);
            EXPECT_EQ(m.m_by[_CMmGtL::DATUM_KIND], V);
            EXPECT_EQ(m.m_by[_CMmGtL::TOL_SIZE], V);
            EXPECT_EQ(m.m_by[_CMmGtL::DATUM_SIZE], V);
            EXPECT_EQ(v.m_byTolKind, 4);
            EXPECT_EQ(v.m_byDatumKind, 3) << "taken from the datum";
            EXPECT_EQ(v.m_dDatumSize, 2.5 * s);
        }
    }
}

// The whole record: a leader (no font) with a map marks both font maps not applicable; without
// a map only attributes and parts are copied; a frame's and a datum's fonts come with their maps.
TEST(GtParts, WholeRecordFonts) {
    OwnedGt l(static_cast<CZlGtEnt*>(CZlEnt::ckCreate(61, nullptr)));
    l->m_byPen1 = 5;
    _CMaGtAttr a;
    _CMmGtAttr m;
    m.m_font1.m_by[3] = CK;
    ASSERT_EQ(l->ckGetGtAttr(&a, &m), 1);
    for (int i = 0; i < _CZlFontMap::SIZE; ++i) {
        EXPECT_EQ(m.m_font1.m_by[i], NA) << i;
        EXPECT_EQ(m.m_font2.m_by[i], NA) << i;
    }
    EXPECT_EQ(a.m_attr.m_byPen1, 5);
    EXPECT_EQ(m.m_attr.m_by[_CZlEntAttrMAP::COLOR2], NA) << "a tolerance leader has no second colour";
    _CMaGtAttr b;
    b.m_font1.m_dHeight = 42;
    ASSERT_EQ(l->ckGetGtAttr(&b, nullptr), 1);
    EXPECT_EQ(b.m_font1.m_dHeight, 42) << "no map: the fonts stay";
    OwnedGt d(static_cast<CZlGtEnt*>(CZlEnt::ckCreate(62, nullptr)));
    dynamic_cast<CZlDatum&>(*d).m_font.m_dHeight = 3.5;
    _CMaGtAttr c;
    _CMmGtAttr cm;
    ASSERT_EQ(d->ckGetGtAttr(&c, &cm), 1);
    EXPECT_EQ(c.m_font1.m_dHeight, 3.5) << "the label font";
    EXPECT_EQ(cm.m_font1.m_by[_CZlFontMap::HEIGHT] & NA, 0);
    EXPECT_EQ(cm.m_font2.m_by[_CZlFontMap::HEIGHT], NA) << "no comment font";
    EXPECT_EQ(cm.m_bttr.m_k.m_by[_CMmGtK::VAL2], NA) << "no box margin in the K map";
    EXPECT_EQ(cm.m_bttr.m_c.m_by[0], NA);
}

// Loading the defaults: nothing without a record; always the ZlDefToler values; with all also
// the attributes, the extension line, the tolerance size and both fonts; a map loses the
// varying bit of each loaded entry and keeps it elsewhere.
TEST(GtParts, LoadDefaults) {
    CZlBase db;
    CZlDef* def = db.thisDef();
    ZlDefToler* tol = def->ckGetDefToler();
    tol->m_byV1 = 2;
    tol->m_byV4 = 3;
    tol->m_dV3 = 4.5;
    tol->m_dV5 = 2.75;
    tol->m_mcColor.setIndex(5);
    tol->m_byPen = 6;
    tol->m_dVal[0] = 7.5;
    tol->m_dVal[1] = 1.25;
    tol->m_mcColor2.setIndex(7);
    tol->m_byV6 = 8;
    tol->m_dwV = 9;
    tol->m_byE[0] = 2;
    def->ckGetDefPointer()->m_byV2 = 2;
    def->ckGetDefPointer()->m_dwV = 11;
    _CMaGtAttr a;
    a.coLoadDef(nullptr, 1, nullptr);
    EXPECT_EQ(a.m_bttr.m_l.m_dLink, 0) << "no record: nothing";
    _CMmGtAttr m;
    for (BYTE& b : m.m_attr.m_by)
        b = V;
    m.m_bttr.m_l.ckSetAll(V);
    m.m_bttr.m_k.ckSetAll(V);
    m.m_bttr.m_h.ckSetAll(V);
    m.m_bttr.m_c.ckSetAll(V);
    for (BYTE& b : m.m_font1.m_by)
        b = V;
    for (BYTE& b : m.m_font2.m_by)
        b = V;
    a.m_bttr.m_h.m_byPen = 99;
    a.m_font1.m_dHeight = 99;
    a.coLoadDef(def, 0, &m);
    EXPECT_EQ(a.m_bttr.m_l.m_byTolKind, 2);
    EXPECT_EQ(a.m_bttr.m_l.m_byDatumKind, 3);
    EXPECT_EQ(a.m_bttr.m_l.m_dLink, 4.5);
    EXPECT_EQ(a.m_bttr.m_l.m_dDatumSize, 2.75);
    EXPECT_EQ(a.m_bttr.m_k.m_mcColor.m_wIndex, 5);
    EXPECT_EQ(a.m_bttr.m_k.m_byPen, 6);
    EXPECT_EQ(a.m_bttr.m_k.m_dVal1, 7.5);
    EXPECT_EQ(a.m_bttr.m_k.m_dVal2, 1.25);
    EXPECT_EQ(a.m_bttr.m_c.m_mcColor.m_wIndex, 7);
    EXPECT_EQ(a.m_bttr.m_c.m_byPen, 8);
    EXPECT_EQ(a.m_font2.m_iFont, 9);
    EXPECT_EQ(a.m_font2.ckIsBoldText(), 1);
    EXPECT_EQ(a.m_bttr.m_h.m_byPen, 99) << "without all: no extension line";
    EXPECT_EQ(a.m_font1.m_dHeight, 99);
    EXPECT_EQ(m.m_bttr.m_l.m_by[_CMmGtL::LINK], 0);
    EXPECT_EQ(m.m_bttr.m_l.m_by[_CMmGtL::TOL_SIZE], V) << "not loaded without all";
    EXPECT_EQ(m.m_bttr.m_k.m_by[_CMmGtK::VAL2], 0);
    EXPECT_EQ(m.m_bttr.m_h.m_by[0], V);
    EXPECT_EQ(m.m_font2.m_by[_CZlFontMap::FONT], 0);
    EXPECT_EQ(m.m_font2.m_by[_CZlFontMap::HEIGHT], V);
    a.coLoadDef(def, 1, &m);
    EXPECT_EQ(a.m_bttr.m_h.m_byPen, def->ckGetDefDim()->m_byPen);
    EXPECT_EQ(a.m_bttr.m_h.m_dVal1, def->ckGetDefDim()->m_dVal[1]);
    EXPECT_EQ(a.m_bttr.m_l.m_dTolSize, def->ckGetDefPointer()->m_dV3);
    EXPECT_EQ(a.m_font1.m_dHeight, def->ckGetDefPointer()->m_dVal[0]);
    EXPECT_EQ(a.m_font1.m_iFont, 11);
    EXPECT_EQ(a.m_font1.m_byPlace, 2);
    EXPECT_EQ(a.m_font1.ckIsItalicText(), 1);
    EXPECT_EQ(a.m_font2.m_byPlace, 3);
    EXPECT_EQ(a.m_font2.m_dHeight, def->ckGetDefText()->m_dVal[0]);
    EXPECT_EQ(a.m_attr.m_mcColor1, def->ckGetDefPointer()->m_mcColorPtr);
    EXPECT_EQ(m.m_bttr.m_h.m_by[0], 0);
    EXPECT_EQ(m.m_bttr.m_l.m_by[_CMmGtL::TOL_SIZE], 0);
    EXPECT_EQ(m.m_font1.m_by[_CZlFontMap::HEIGHT], 0);
    EXPECT_EQ(m.m_attr.m_by[_CZlEntAttrMAP::PEN1], 0);
    EXPECT_EQ(m.m_attr.m_by[_CZlEntAttrMAP::LTYPE], V) << "the line type is not loaded";
}

} // namespace
