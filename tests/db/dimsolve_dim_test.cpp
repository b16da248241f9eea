// Solving dimensions: the text and the figure's pieces of a linear dimension at every scale
// and by terminal kind, the two shifted texts of an origin coordinate dimension, the undo
// step, and the drawing before and after solving (kept as artefacts) looking the same.

#include "tests/db/dimsolve_support.h"
#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"
#include "tests/db/undo_support.h"

#include "db/core/env.h"
#include "db/core/paint.h"
#include "db/geom/sub_marks.h"
#include "db/text/atext.h"
#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace dimsolvetest;

namespace {

struct DimSeg {
    tagDVT2D a, b;
};

bool sameSeg(const DimSeg& s, const CZlLine& l, double tol) {
    auto at = [tol](const tagDVT2D& p, const tagDVT2D& q) {
        return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
    };
    return at(s.a, l.vs()) && at(s.b, l.ve());
}

// The line pieces and the marks of a dimension's figure.
void figureOf(CZlDim* d, std::vector<DimSeg>& lines, std::vector<_CKZlTerm>& marks) {
    for (int i = 0; d->m_pDrawFig && i < d->m_pDrawFig->ckGetCn(); ++i) {
        CZlSubEnt* p = d->m_pDrawFig->ckGetObj(i);
        if (!p) continue;
        if (p->ckType() == 263) {
            marks.push_back(static_cast<CKZlSubTerm*>(p)->m_term);
        } else if (p->ckType() == 257) {
            std::unique_ptr<CZlEnt> e(p->ckCreateCZlEnt());
            auto* l = static_cast<CZlLine*>(e.get());
            lines.push_back({l->vs(), l->ve()});
        }
    }
}

void dimColours(CZlDim* d) {
    d->m_wLayer = 9;
    d->m_mcColor1.setIndex(3);
    d->m_mcColor2.setIndex(5);
    d->m_byPen1 = 2;
    d->m_byPen2 = 6;
    d->m_byLType = 2;
}

// Standard text mode 0, run mode 0, text offset 1, the plot scale; no undo.
void dimEnv(CZlBase& db, double scale) {
    CZlEnv* env = db.ckGetCZlEnv();
    env->kSetEnvDimMode_sstd(0);
    env->kSetEnvDimMode_srun(0);
    env->m_dDimTxtOff = 1.0;
    env->ckSetPScaleEx(scale);
    db.ckSetWorkDB(1);
}

class DimSolve : public dimltest::DimlTest {
protected:
    void SetUp() override {
        DimlTest::SetUp();
        base.ckSetWorkDB(1);
    }
};

// A linear dimension of 50 with arrows (open arrows: two strokes each) becomes one text in
// the second colour and pen at the middle of its text box, the figure's lines and four arrow
// lines in the first colour and pen with line type 1, all on its layer, none selected; the
// same at every plot scale with the drawing scaled along.
TEST_F(DimSolve, LinearDimensionWithOpenArrowsAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db(1);
        dimEnv(db, s);
        CZlEntGrp* grp = db.thisEntGrpRoot();
        grp->ckInc(tvtest::line(0, 0, s, s), 1, 0, nullptr);
        CZlDiml* d = dimltest::makeDiml(grp, {10 * s, 0}, {60 * s, 0}, {10 * s, 20 * s});
        dimColours(d);
        grp->ckInc(d, 1, 0, nullptr);
        d->ckCalReg2D(nullptr, grp);
        std::vector<DimSeg> lines;
        std::vector<_CKZlTerm> marks;
        figureOf(d, lines, marks);
        ASSERT_EQ(marks.size(), 2u);
        for (const _CKZlTerm& m : marks) ASSERT_EQ(m.m_nKind, 1);
        QString text;
        d->ckCalDimnValueStr(grp, &text, 0);
        CKDReg2D box;
        box.kInit(d->m_textBox[0]);
        box.kExpand(4, d->m_textBox);
        tagDVT2D centre;
        box.kGetCenterVt(&centre);
        const _CZlFont font = d->m_strAttr.m_font;

        select(grp, {0, 1});
        ASSERT_EQ(grp->ckCmdSolveDim(nullptr), 1);
        EXPECT_EQ(grp->ckGetDimCn(), 0);
        EXPECT_EQ(grp->ckGetSelCn(), 1); // the line stays as it was
        const std::vector<CZlEnt*> got = from(grp, 1);
        ASSERT_EQ(got.size(), 1 + lines.size() + 4);
        auto* t = dynamic_cast<CZlAText*>(got[0]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_str, text);
        EXPECT_EQ(t->m_font.m_byPlace, 5);
        EXPECT_EQ(t->m_font.m_dHeight, font.m_dHeight);
        EXPECT_EQ(t->m_font.m_dRefOffX, 0.0);
        EXPECT_EQ(t->m_font.m_dRefOffY, 0.0);
        EXPECT_NEAR(t->m_vtRef.x, centre.x, 1e-12 * s * 100);
        EXPECT_NEAR(t->m_vtRef.y, centre.y, 1e-12 * s * 100);
        EXPECT_EQ(t->iColor1(0), 5);
        EXPECT_EQ(t->m_byPen1, 6);
        EXPECT_EQ(t->m_byLType, 2);
        for (size_t k = 1; k < got.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(got[k]->ckType(), 1);
            auto* l = static_cast<CZlLine*>(got[k]);
            EXPECT_EQ(l->iColor1(0), 3);
            EXPECT_EQ(l->iColor2(0), 3);
            EXPECT_EQ(l->m_byPen1, 2);
            EXPECT_EQ(l->m_byPen2, 2);
            EXPECT_EQ(l->m_byLType, 1);
            EXPECT_EQ(l->m_wLayer, 9);
            EXPECT_FALSE(l->ckIsSelected());
            if (k <= lines.size()) {
                EXPECT_TRUE(sameSeg(lines[k - 1], *l, 0.0));
            } else {
                // Arrow strokes run from the tip to a wing point, 3 long on paper.
                const _CKZlTerm& m = marks[(k - lines.size() - 1) / 2];
                const tagDVT2D wing = m.m_vt[(k - lines.size()) % 2 ? 2 : 1];
                EXPECT_TRUE(sameSeg({m.m_vt[0], wing}, *l, 0.0));
                EXPECT_NEAR(length(l), 3 * s, 1e-9 * s);
            }
        }
        EXPECT_EQ(tvtest::consistencyFault(grp), "");
    }
}

// The terminal kinds: a tick is one line, a circle mark a circle, a dot a paint of one circle
// of the mark's radius.
TEST_F(DimSolve, TerminalKindsBecomeLinesCirclesAndPaints) {
    struct Case {
        int start, end;
        int lines, circles, paints;
    } cases[] = {{1, 1, 4, 0, 0}, {2, 2, 2, 0, 0}, {3, 4, 0, 1, 1}, {2, 1, 3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "/" << c.end);
        CZlBase db(1);
        dimEnv(db, 1.0);
        CZlEntGrp* grp = db.thisEntGrpRoot();
        CZlDiml* d = dimltest::makeDiml(grp, {0, 0}, {80, 0}, {0, 15});
        d->m_dimAttr.m_byTermStart = BYTE(c.start);
        d->m_dimAttr.m_byTermEnd = BYTE(c.end);
        grp->ckInc(d, 1, 0, nullptr);
        d->coInvalidate();
        d->ckCalReg2D(nullptr, grp);
        std::vector<DimSeg> lines;
        std::vector<_CKZlTerm> marks;
        figureOf(d, lines, marks);
        ASSERT_EQ(marks.size(), 2u);
        select(grp, {0});
        ASSERT_EQ(grp->ckCmdSolveDim(nullptr), 1);
        int nLines = 0, nCircles = 0, nPaints = 0, nTexts = 0;
        for (CZlEnt* e : from(grp, 0)) {
            nLines += e->ckType() == 1;
            nTexts += e->ckType() == 10;
            if (auto* ci = dynamic_cast<CZlCirc*>(e)) {
                ++nCircles;
                EXPECT_EQ(ci->r, marks[0].m_nKind == 3 ? marks[0].radius() : marks[1].radius());
            }
            if (auto* p = dynamic_cast<CZlPaint*>(e)) {
                ++nPaints;
                ASSERT_EQ(p->theSubGrp().ckGetCn(), 1);
                EXPECT_EQ(p->theSubGrp().ckGetObj(0)->ckType(), 259);
            }
        }
        EXPECT_EQ(nTexts, 1);
        EXPECT_EQ(nLines, int(lines.size()) + c.lines);
        EXPECT_EQ(nCircles, c.circles);
        EXPECT_EQ(nPaints, c.paints);
    }
}

// An origin coordinate dimension gives its value text right of its first text point and its
// second text above its second point, each by the text-offset length times the plot scale.
TEST_F(DimSolve, OriginCoordinateDimensionGivesTwoShiftedTexts) {
    env()->ckSetPScaleEx(2.0);
    CZlEntGrp* grp = root();
    auto* d = new CZlDimz();
    dimradtest::commonAttrs(*d, 24);
    dimColours(d);
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(1);
    d->m_termLength = 3;
    d->m_markHeight = 6;
    d->m_overshoot = 2;
    d->m_pts[0] = d->m_pts[1] = d->m_pts[2] = d->m_pts[3] = {40, -25};
    d->m_strAttr.m_str = QStringLiteral("X");
    d->m_yText = QStringLiteral("Y");
    d->ckChxEntPnt(grp, nullptr, 1, nullptr);
    d->m_strAttr.m_font.m_dRefOffX = 1.2;
    d->m_strAttr.m_font.m_dRefOffY = 1.6;
    grp->ckInc(d, 1, 0, nullptr);
    tagDVT2D p1, p2;
    ASSERT_EQ(d->ckGetDimzOrgTextVt(&base, &p1, &p2, nullptr), 1);
    select(grp, {0});
    ASSERT_EQ(grp->ckCmdSolveDim(nullptr), 1);
    std::vector<CZlAText*> texts;
    for (CZlEnt* e : from(grp, 0))
        if (auto* t = dynamic_cast<CZlAText*>(e)) texts.push_back(t);
    ASSERT_EQ(texts.size(), 2u);
    const double hs = 2.0 * 2.0; // |(1.2, 1.6)| times the plot scale
    EXPECT_EQ(texts[0]->m_str, QStringLiteral("X"));
    EXPECT_NEAR(texts[0]->m_vtRef.x, p1.x + hs, 1e-12);
    EXPECT_EQ(texts[0]->m_vtRef.y, p1.y);
    EXPECT_EQ(texts[0]->m_font.m_byPlace, 2);
    EXPECT_EQ(texts[1]->m_str, QStringLiteral("Y"));
    EXPECT_EQ(texts[1]->m_vtRef.x, p2.x);
    EXPECT_NEAR(texts[1]->m_vtRef.y, p2.y + hs, 1e-12);
    EXPECT_EQ(texts[1]->m_font.m_byPlace, 4);
    for (CZlAText* t : texts) EXPECT_EQ(t->iColor1(0), 5);
    EXPECT_GT(grp->ckGetEntCn(), 2); // and the pieces of the origin mark
}

// With undo: one step (74) whose undo gives every entity back exactly and whose redo gives
// the solved drawing again, for a linear, a radius and a coordinate dimension among lines at
// several scales. Deleting a dimension records it, so this needs the dimension records.
TEST(DimSolveUndo, DimensionsUndoneAndRedoneExactly) {
    if (!dimRecordsWritten()) GTEST_SKIP() << "dimension records are not written yet";
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db(1);
        dimEnv(db, s);
        db.ckSetWorkDB(0);
        CZlEntGrp* grp = db.thisEntGrp();
        grp->ckInc(tvtest::line(0, 0, s, s), 1, 0, nullptr);
        CZlDiml* d = dimltest::makeDiml(grp, {0, 0}, {50 * s, 0}, {0, 20 * s});
        dimColours(d);
        grp->ckInc(d, 1, 0, nullptr);
        grp->ckInc(dimradtest::makeDimr(grp, {0, 0}, {10 * s, 0}, {30 * s, 10 * s}), 1, 0, nullptr);
        auto* z = new CZlDimz();
        dimradtest::commonAttrs(*z, 25);
        z->m_dimAttr.ckSetDimA_sw1(1);
        z->m_dimAttr.m_byTermEnd = 1;
        z->m_termLength = 3;
        z->m_markHeight = 2;
        z->m_pts[1] = {40 * s, 20 * s};
        z->m_pts[2] = z->m_pts[3] = {55 * s, 35 * s};
        z->ckChxEntPnt(grp, nullptr, 1, nullptr);
        grp->ckInc(z, 1, 0, nullptr);
        grp->ckInc(tvtest::line(0, s, s, 0), 1, 0, nullptr);
        select(grp, {1, 2, 3, 4});
        const tvtest::GroupState before = tvtest::stateOf(grp);
        ASSERT_EQ(grp->ckCmdSolveDim(nullptr), 1);
        EXPECT_EQ(grp->ckGetDimCn(), 0);
        EXPECT_EQ(grp->ckGetSelCn(), 1);
        const tvtest::GroupState after = tvtest::stateOf(grp);
        USHORT type = 0;
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(type, 74);
        EXPECT_EQ(tvtest::stateOf(grp).records, before.records) << tvtest::firstDifference(tvtest::stateOf(grp), before);
        ASSERT_EQ(db.ckOnEditRedo(type), 1);
        EXPECT_EQ(tvtest::stateOf(grp).records, after.records) << tvtest::firstDifference(tvtest::stateOf(grp), after);
        ASSERT_EQ(db.ckOnEditUndo(type), 1);
        EXPECT_EQ(tvtest::stateOf(grp).records, before.records);
        EXPECT_EQ(tvtest::consistencyFault(grp), "");
    }
}

// A scratch file that fills up part way: solving fails and the dimensions stay.
TEST(DimSolveUndo, FailedPieceLeavesTheDimensions) {
    int failures = 0;
    for (int budget = 0; budget < 8192; budget += 64) {
        CZlBase db(1);
        dimEnv(db, 1.0);
        db.ckSetWorkDB(0);
        auto file = std::make_unique<tvtest::FailingFile>();
        file->writeBudget = budget;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp* grp = db.thisEntGrp();
        grp->ckInc(dimltest::makeDiml(grp, {0, 0}, {50, 0}, {0, 20}), 1, 0, nullptr);
        grp->ckInc(dimltest::makeDiml(grp, {0, 0}, {0, 50}, {-20, 0}), 1, 0, nullptr);
        select(grp, {0, 1});
        if (grp->ckCmdSolveDim(nullptr) == 1) break;
        ++failures;
        SCOPED_TRACE(budget);
        EXPECT_EQ(grp->ckGetDimCn(), 2);
        EXPECT_EQ(tvtest::consistencyFault(grp), "");
    }
    EXPECT_GT(failures, 0);
}

// ---- the drawing before and after ----

class DimSolveDraw : public drawdbtest::DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        dimEnv(base, 1.0);
    }
    CZlDiml* dim(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& at, int colour1, int colour2) {
        CZlDiml* d = dimltest::makeDiml(root(), a, b, at);
        static_cast<_CZlEntAttr&>(*d) = drawdbtest::attr(colour1);
        d->m_mcColor2.setIndex(colour2);
        // A Qt font: its characters are drawn without the stroke-font files.
        d->m_strAttr.m_font.m_iFont = 2;
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, root());
        return d;
    }
};

// Pixels painted in one picture with no pixel of the same colour painted within reach in
// the other.
int unmatched(const QImage& a, const QImage& b, int reach) {
    const QRgb bkg = a.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            if (p == bkg) continue;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < b.width() && v < b.height() && b.pixel(u, v) == p;
                }
            n += !found;
        }
    return n;
}

// A horizontal and a slanted linear dimension drawn before and after solving look the same:
// every painted pixel of either picture has one of its colour within a pixel in the other
// (the filled arrow heads become their two strokes).
TEST_F(DimSolveDraw, SolvedDimensionsLookTheSame) {
    add(drawdbtest::line({-80, -40}, {60, -40}, drawdbtest::attr(7)));
    add(dim({-60, -40}, {40, -40}, {-60, -10}, 1, 4));
    add(dim({-70, 10}, {-10, 50}, {-80, 30}, 2, 6));
    const QImage before = renderRoot("dimsolve_before.png");
    for (int i = 1; i <= 2; ++i) root()->ckGetEntAt(i)->_ckSelOn();
    root()->ckReBuildGrpCnAr(1);
    ASSERT_EQ(root()->ckCmdSolveDim(nullptr), 1);
    ASSERT_EQ(root()->ckGetDimCn(), 0);
    const QImage after = renderRoot("dimsolve_after.png");
    int painted = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) painted += before.pixel(x, y) != before.pixel(0, 0);
    EXPECT_GT(painted, 800);
    EXPECT_LE(unmatched(before, after, 1), painted / 100);
    EXPECT_LE(unmatched(after, before, 1), painted / 100);
}

} // namespace
