// Dimensions through the group readers and whole drawings: a drawing with every dimension kind
// saved and opened again, the readers' repairs (typed-text switch, ordinate defaults, the
// revision-11 chains, placed files), and moving a dimension's text with undo and redo.

#include "tests/db/dim_kinds_support.h"
#include "tests/db/dimrec_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/core/def_sets.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "tests/support/test_env.h"

#include <QImage>
#include "db/text/dim_geo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace dimrectest;
using namespace dimradtest;

namespace {

class DimRecGroup : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        db = std::make_unique<CZlBase>(1);
        db->ckSetWorkDB(0);
        db->ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        db->ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    }
    CZlEntGrp* root() { return db->thisEntGrpRoot(); }

    // Every dimension class and kind at size s, built as the commands build them.
    void fillEveryKind(double s) {
        for (int i = 0; i < tvtest::kDimKinds; ++i) root()->ckInc(tvtest::dimKindAt(root(), i, s), 1, 0, nullptr);
    }

    QByteArray saveWhole() {
        plat::CMemFile f(1 << 20);
        {
            plat::CArchive ar(&f, plat::CArchive::store);
            db->ckWrite(ar);
            ar.Close();
        }
        return tvtest::bytesOf(f);
    }

    std::unique_ptr<CZlBase> openWhole(const QByteArray& bytes) {
        auto d = std::make_unique<CZlBase>(1);
        plat::CMemFile f(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
        plat::CArchive ar(&f, plat::CArchive::load);
        if (!d->ckRead(ar, 1, 3, 1)) return nullptr;
        return d;
    }

    // The group's records for the revision through the framed writer of the form, and read
    // back by the framed reader into a new group of the same drawing.
    QByteArray sectionOf(CZlEntGrp& g, int rev, int form) {
        plat::CMemFile f;
        for (CZlEnt* e : g.theEntAr()) g.ckWriteZilRecord(&f, e, e->ckType(), rev, form);
        return tvtest::bytesOf(f);
    }
    int readSection(CZlEntGrp& g, const QByteArray& bytes, int rev, int form) {
        tvtest::MemIn in(bytes);
        int left = -1;
        return g.ckReadZilRecords(&in.f, rev, form, left);
    }

    std::unique_ptr<CZlBase> db;
};

// The drawing on a picture of 800 x 600 pixels at 6 pixels per millimetre (world origin at
// (400, 300)), kept as the artefact of the name when one is given.
QImage renderDimDrawing(CZlBase& base, const QString& artefact) {
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CKDC kdc;
    kdc.kInit(400, 300, 6, -6);
    QImage image(800, 600, QImage::Format_RGB32);
    const COLORREF bkg = CKUi::sm_rgbBkg;
    image.fill(qRgb(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg)));
    CImageDC painter(&image);
    kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    kdc.coSetDbBase(&base);
    kdc.coSetEntGrp(base.thisEntGrpRoot());
    kdc.kBeginDraw();
    EXPECT_EQ(zldraw::ckDrawRoot(base.thisEntGrpRoot(), &kdc), 1);
    kdc.kEndDraw();
    if (!artefact.isEmpty()) EXPECT_TRUE(image.save(tvtest::artifactPath(artefact), "PNG"));
    CKUi::_ckResetStatics();
    return image;
}

CZlDim* dimAtGroup(CZlEntGrp* g, int i) {
    return dynamic_cast<CZlDim*>(g->ckGetEntAt(i));
}

} // namespace

// A drawing with every dimension kind at several sizes saves and opens again with every
// dimension's record unchanged (automatic texts stay automatic, ordinates recompute to the
// same points, coordinate dimensions keep both texts).
TEST_F(DimRecGroup, EveryKindSavesAndOpensIdentically) {
    for (double s : {1e-3, 1.0, 1e5}) {
        SetUp();
        fillEveryKind(s);
        const int n = root()->ckGetEntCn();
        ASSERT_EQ(n, 25);
        const QByteArray bytes = saveWhole();
        std::unique_ptr<CZlBase> back = openWhole(bytes);
        ASSERT_TRUE(back) << s;
        ASSERT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), n);
        // Opened twice, the same dimensions.
        std::unique_ptr<CZlBase> again = openWhole(bytes);
        ASSERT_TRUE(again);
        for (int i = 0; i < n; ++i) {
            const QByteArray r1 = recordOf(*dimAtGroup(again->thisEntGrpRoot(), i), 20);
            const QByteArray r2 = recordOf(*dimAtGroup(back->thisEntGrpRoot(), i), 20);
            EXPECT_TRUE(r1 == r2) << i << " " << diffOffsets(r1, r2);
        }
        for (int i = 0; i < n; ++i) {
            CZlDim* a = dimAtGroup(root(), i);
            CZlDim* b = dimAtGroup(back->thisEntGrpRoot(), i);
            ASSERT_TRUE(a && b) << i;
            SCOPED_TRACE("entity " + std::to_string(i) + " kind " + std::to_string(a->m_dimAttr.m_byKind) +
                         " size " + std::to_string(s));
            // A text that is not the automatic value (a 0 of a tiny dimension) reads as typed.
            const int kind = a->m_dimAttr.m_byKind;
            const bool typed = a->m_dimAttr.kmDimA_textFlag() ||
                               (kind != 26 && !a->ckIsSameAutoValueStr(root(), a->m_strAttr.m_str, nullptr, nullptr,
                                                                       nullptr, 0));
            EXPECT_EQ(b->m_dimAttr.kmDimA_textFlag(), typed ? 1 : 0) << a->m_strAttr.m_str.toStdString();
            b->m_dimAttr.ckSetDimA_textFlag(a->m_dimAttr.kmDimA_textFlag());
            EXPECT_TRUE(recordOf(*b, 20) == recordOf(*a, 20)) << diffOffsets(recordOf(*b, 20), recordOf(*a, 20));
        }
    }
}

// The reopened drawing draws every dimension as the original does, pixel for pixel.
TEST_F(DimRecGroup, EveryKindDrawsTheSameAfterReopening) {
    fillEveryKind(1.0);
    std::unique_ptr<CZlBase> back = openWhole(saveWhole());
    ASSERT_TRUE(back);
    const QImage before = renderDimDrawing(*db, QString());
    const QImage after = renderDimDrawing(*back, QStringLiteral("dimrec_every_kind_reopened.png"));
    int painted = 0;
    const QRgb bkg = before.pixel(0, 0);
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) painted += before.pixel(x, y) != bkg;
    EXPECT_GT(painted, 1500);
    EXPECT_TRUE(before == after);
}

// The entity section reader marks a value text that is not the automatic value as typed and
// leaves an automatic one's switch as it was; the clipboard block sets and clears it, except
// for angle dimensions.
TEST_F(DimRecGroup, TypedTextSwitchFromTheValueText) {
    CZlEntGrp* g = root();
    g->ckInc(dimltest::makeDiml(g, {0, 0}, {25, 0}, {0, 5}), 1, 0, nullptr);
    g->ckInc(dimltest::makeDiml(g, {0, 0}, {25, 0}, {0, 5}), 1, 0, nullptr);
    g->ckInc(dimltest::makeDiml(g, {0, 0}, {25, 0}, {0, 5}), 1, 0, nullptr);
    g->ckInc(makeDima(g, {0, 0}, {10, 0}, {0, 10}, {7, 7}, 8), 1, 0, nullptr);
    dimAtGroup(g, 1)->m_strAttr.m_str = QStringLiteral("99");
    dimAtGroup(g, 2)->m_dimAttr.ckSetDimA_textFlag(1);
    dimAtGroup(g, 3)->m_dimAttr.ckSetDimA_textFlag(1);
    ASSERT_EQ(dimAtGroup(g, 0)->m_dimAttr.kmDimA_textFlag(), 0);
    struct Case {
        int form;
        int want[4];
    };
    for (const Case& c : {Case{CZlEntGrp::ZIL_ARCHIVE, {0, 1, 1, 1}}, Case{CZlEntGrp::ZIL_FILE, {0, 1, 0, 1}}}) {
        for (int rev : {11, 20}) {
            CZlEntGrp into;
            into.coSetDbBase(db.get());
            ASSERT_EQ(readSection(into, sectionOf(*g, rev, CZlEntGrp::ZIL_ARCHIVE), rev, c.form), 1);
            ASSERT_EQ(into.ckGetEntCn(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(dimAtGroup(&into, i)->m_dimAttr.kmDimA_textFlag(), c.want[i])
                    << "form " << c.form << " rev " << rev << " entity " << i;
        }
    }
}

// Ordinate dimensions of records below revision 16 take their terminal length from the
// drawing's defaults.
TEST_F(DimRecGroup, OrdinateTerminalFromDefaults) {
    fillEveryKind(1.0);
    db->thisDef()->m_dim.m_dV3 = 4.25;
    for (int rev : {15, 16}) {
        CZlEntGrp into;
        into.coSetDbBase(db.get());
        ASSERT_EQ(readSection(into, sectionOf(*root(), rev, CZlEntGrp::ZIL_ARCHIVE), rev, CZlEntGrp::ZIL_ARCHIVE), 1);
        int seen = 0;
        for (CZlEnt* e : into.theEntAr())
            if (auto* o = dynamic_cast<CZlDimo*>(e)) {
                EXPECT_EQ(o->m_dimo.termLength, rev < 16 ? 4.25 : 3.0) << rev;
                ++seen;
            }
        EXPECT_EQ(seen, 2);
    }
}

// Revision 11: half dimensions in a row sharing P7 become the levels of one chain; a linear
// chain of kind 2 gets its reversed spans back.
TEST_F(DimRecGroup, Revision11ChainRepair) {
    CZlEntGrp* g = root();
    for (int i = 0; i < 3; ++i)
        g->ckInc(makeDims(g, {0, 0}, {10.0 + 5 * i, 0}, {0, -4.0 - 3 * i}, {1, 0}, 2, {0, -4}), 1, 0, nullptr);
    g->ckInc(makeDims(g, {0, 0}, {30, 0}, {0, -20}, {1, 0}, 2, {7, 7}), 1, 0, nullptr);
    g->ckInc(makeDims(g, {0, 0}, {40, 0}, {0, -25}, {1, 0}, 2, {7, 7}), 1, 0, nullptr);
    // A linear chain: the first reversed, a member away from its reference point, a member on
    // it; then a dimension of another kind drops the reference.
    auto lin = [&](int join, double span, tagDVT2D p11) {
        CZlDiml* l = dimltest::makeDiml(g, {0, 0}, {10, 0}, {0, 5}, 2);
        l->m_dimAttr.m_byChain = BYTE(join);
        l->m_diml.span = span;
        l->m_diml.pts[2] = {0, 0};
        l->m_diml.pts[3] = {10, 0};
        l->m_diml.pts[11] = p11;
        g->ckInc(l, 0, 0, nullptr);
    };
    lin(2, -4, {5, 3});  // reference: foot (5, 0) moved away from P11: (5, -1)
    lin(1, -6, {5, 9});  // away from it: reversed back
    lin(1, 2, {5, -1});  // on it: kept
    g->ckInc(makeDima(g, {0, 0}, {10, 0}, {0, 10}, {7, 7}, 8), 1, 0, nullptr);
    lin(1, -5, {5, 9});  // no reference any more: kept as written
    for (int rev : {11, 12}) {
        SCOPED_TRACE(rev);
        CZlEntGrp into;
        into.coSetDbBase(db.get());
        ASSERT_EQ(readSection(into, sectionOf(*g, rev, CZlEntGrp::ZIL_ARCHIVE), rev, CZlEntGrp::ZIL_ARCHIVE), 1);
        ASSERT_EQ(into.ckGetEntCn(), g->ckGetEntCn());
        const int tiers[] = {1, 1, 2, 1, 1};
        const int chains[] = {0, 1, 1, 0, 1};
        for (int i = 0; i < 5; ++i) {
            const CZlDimAttr& a = dimAtGroup(&into, i)->m_dimAttr;
            EXPECT_EQ(a.m_byTierNo, rev == 11 ? tiers[i] : 1) << i;
            EXPECT_EQ(a.m_byChain, rev == 11 ? chains[i] : 0) << i;
        }
        const double spans11[] = {-4, -6, 2, 0, 5};
        const double spans12[] = {-4, -6, 2, 0, -5};
        for (int i : {5, 6, 7, 9}) {
            auto* l = static_cast<CZlDiml*>(dimAtGroup(&into, i));
            EXPECT_EQ(l->m_diml.span, rev == 11 ? spans11[i - 5] : spans12[i - 5]) << i;
            EXPECT_EQ(l->m_dimAttr.kmDimAEx_IsSpanReverse(), rev == 11 && i == 9 ? 1 : 0) << i;
        }
    }
}

// A file placed at scale 2 with the dimension-scale switch keeps its dimensions' values: their
// own scale and break are doubled; a typed value text or symbol mode keeps them.
TEST_F(DimRecGroup, PlacedDimensionsKeepTheirValues) {
    CZlEntGrp* g = root();
    g->ckInc(dimltest::makeDiml(g, {0, 0}, {25, 0}, {0, 5}), 1, 0, nullptr);
    g->ckInc(dimltest::makeDiml(g, {0, 0}, {25, 0}, {0, 5}), 1, 0, nullptr);
    dimAtGroup(g, 0)->ckSetDimBreak(5.0, 1);
    dimAtGroup(g, 1)->m_dimAttr.ckSetDimA_textFlag(1);
    const QByteArray bytes = sectionOf(*g, 20, CZlEntGrp::ZIL_ARCHIVE);
    for (int symb : {0, 1}) {
        for (int dimScale : {0, 1}) {
            CZlBase other(1);
            tvtest::MemIn in(bytes);
            ASSERT_EQ(other.thisEntGrpRoot()->ckReadZilEx(&in.f, symb, {0, 0}, 2.0, 0.0, 1.0, 0, 0, 0, 0, 0, 20, 1, 1.0,
                                                          dimScale),
                      1);
            CZlEntGrp* r = other.thisEntGrpRoot();
            ASSERT_EQ(r->ckGetEntCn(), 2);
            const bool keep = !symb && dimScale == 1;
            EXPECT_DOUBLE_EQ(dimAtGroup(r, 0)->ckGetDimScale(), keep ? 2.0 : 1.0);
            EXPECT_DOUBLE_EQ(dimAtGroup(r, 0)->ckGetDimBreak(), keep ? 10.0 : 5.0);
            EXPECT_DOUBLE_EQ(dimAtGroup(r, 1)->ckGetDimScale(), 1.0);
            // The measured length doubled; the shown value (25 and the break 5) stays when kept.
            EXPECT_EQ(dimAtGroup(r, 0)->m_strAttr.m_str == QStringLiteral("30"), keep)
                << symb << dimScale << " " << dimAtGroup(r, 0)->m_strAttr.m_str.toStdString();
        }
    }
}

// Moving a dimension's text in a drawing with undo is one step; undo gives back the
// dimension as it was and redo the moved one, byte for byte.
TEST_F(DimRecGroup, MoveTextUndoRedoExact) {
    fillEveryKind(1.0);
    struct Case {
        int index, mode;
        tagDVT2D at;
        int dir;
    };
    // Linear, angle, radius, diameter and chamfer dimensions in each position mode they take.
    const Case cases[] = {{0, 1, {0, 0}, 1}, {0, 2, {3, 9}, 1}, {0, 3, {20, 12}, 2}, {4, 3, {15, 15}, 1},
                          {7, 3, {20, 3}, 1}, {11, 4, {25, -6}, 1}, {12, 3, {20, 10}, 1}, {2, 4, {8, 14}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("entity " + std::to_string(c.index) + " mode " + std::to_string(c.mode));
        const QByteArray before = recordOf(*dimAtGroup(root(), c.index), 20);
        const int steps = db->ckGetCmdCn();
        tagDVT2D at = c.at;
        const int ok = root()->ckCmdChxDimTextPosAt(c.index, short(c.mode), 1, at, short(c.dir), 0);
        if (!ok) {
            EXPECT_EQ(recordOf(*dimAtGroup(root(), c.index), 20), before);
            continue;
        }
        EXPECT_EQ(db->ckGetCmdCn(), steps + 1);
        const QByteArray after = recordOf(*dimAtGroup(root(), c.index), 20);
        EXPECT_NE(after, before);
        USHORT type = 0;
        ASSERT_TRUE(db->ckOnEditUndo(type));
        EXPECT_EQ(recordOf(*dimAtGroup(root(), c.index), 20), before);
        ASSERT_TRUE(db->ckOnEditRedo(type));
        EXPECT_EQ(recordOf(*dimAtGroup(root(), c.index), 20), after);
        ASSERT_TRUE(db->ckOnEditUndo(type));
        EXPECT_EQ(recordOf(*dimAtGroup(root(), c.index), 20), before);
        ASSERT_TRUE(db->ckOnEditRedo(type));
        EXPECT_EQ(recordOf(*dimAtGroup(root(), c.index), 20), after);
    }
}
