// The dimension modify command's value placement: the symmetric position of hole values about
// their text line, the Ctrl slide of a linear value through its normal place, and the
// overlay region of a pressed value away from its place. Each runs at paper scales from
// 1/1000 to 1000/1 with the drawing sized to match.

#include "selmod_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "db/text/dim_env.h"
#include "db/text/diml.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_dimrad_support.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <cmath>
#include <memory>

using selmodtest::SelModTest;

namespace {

// p mirrored about the line through a along dir.
tagDVT2D p3Mirror(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& dir) {
    const double l = std::hypot(dir.x, dir.y);
    const tagDVT2D u{dir.x / l, dir.y / l};
    const double t = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
    const tagDVT2D f{a.x + u.x * t, a.y + u.y * t};
    return {2 * f.x - p.x, 2 * f.y - p.y};
}

tagDVT2D p3Centre(const tagDVT2D* b) {
    return {(b[0].x + b[1].x + b[2].x + b[3].x) / 4, (b[0].y + b[1].y + b[2].y + b[3].y) / 4};
}

class SelDimPlace3Test : public SelModTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        n = GetParam();
        usePaperScale(n);
        dimenv::setTextOffset(base(), 1.0);
        setScale(4.0 / n, at(0, 0));
    }
    // A point of the drawing laid out at paper scale 1, sized for the scale in force.
    tagDVT2D at(double x, double y) const { return {x * n, y * n}; }
    CZlDim* dim(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    // Where a click at p reaches the command (the pixel's drawing point).
    tagDVT2D seen(const tagDVT2D& p) const { return toDrawing(toView(p)); }
    // The value's reference point: its value point plus its offset.
    tagDVT2D anchor(int i) const {
        const tagDVT2D v = *dim(i)->ckGetVtVal();
        const _CZlFont& f = dim(i)->m_strAttr.m_font;
        return {v.x + f.m_dRefOffX * n, v.y + f.m_dRefOffY * n};
    }
    static void boxOf(CZlEntGrp* g, CZlDim* d, tagDVT2D* box) {
        const tagDVT2D v = *d->ckGetVtVal();
        d->ckCalDimTextBox(g, &v, 0, box);
    }
    tagDVT2D valueCentre(int i) const {
        tagDVT2D b[4];
        boxOf(group(), dim(i), b);
        return p3Centre(b);
    }
    // A copy of dimension i with its value at the normal place.
    std::unique_ptr<CZlDim> normalised(int i) const {
        std::unique_ptr<CZlDim> c(dynamic_cast<CZlDim*>(dim(i)->ckDupZlEnt(group())));
        CKOpSelDim::ckNormalizeDim(group(), c.get());
        return c;
    }
    void undo() {
        doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
        spin(0);
    }
    void keepPicture(const char* name, const tagDVT2D& centre) {
        if (n != 1.0) return;
        setScale(12.0, centre);
        spin(20);
        const QImage image = view->window()->grab().toImage();
        EXPECT_TRUE(image.save(tvtest::artifactPath(QString::fromLatin1(name)), "PNG"));
    }
    double n = 1.0;
};

} // namespace

// A hole value (kinds 16 and 19) whose leader runs into a text line away from its text point:
// the symmetric outline is its value mirrored about the text line through the leader point,
// and the drag onto it followed by a click puts the normalised value on the other side of that
// line in one undo step.
TEST_P(SelDimPlace3Test, HoleValueMirrorsAboutItsTextLine) {
    struct Case {
        int kind;
        tagDVT2D leaderDir;
        tagDVT2D offset; // the stored value offset, paper mm
    };
    const Case cases[] = {
        {19, {-1, 0}, {-6, 2}}, {16, {-1, 0}, {-6, 2}}, {19, {0, -1}, {-2, -6}}, {16, {0, -1}, {-2, -6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " leader " << c.leaderDir.x << " " << c.leaderDir.y);
        resetSelection();
        const double y = 100.0 * entityCount();
        setScale(4.0 / n, at(-15, y));
        const tagDVT2D centre = at(0, y), mark = at(-10, y), text = at(-16, y);
        CZlDim* d = c.kind == 19 ? static_cast<CZlDim*>(dimradtest::makeDimr(group(), centre, mark, text, 19))
                                 : static_cast<CZlDim*>(dimradtest::makeDimd(group(), centre, mark, text, 16));
        d->m_dimAttr.m_byLeaderMode = 3;
        *d->_ckDimbdrLeaderDir() = c.leaderDir;
        d->m_strAttr.m_font.m_dRefOffX = c.offset.x;
        d->m_strAttr.m_font.m_dRefOffY = c.offset.y;
        // Any leader point apart from the text point: the dimension recomputes it.
        d->_ckDimbdrPts()[3] = at(-20, y + 5);
        d->ckChxEntPnt(group(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, group());
        const int i = add(d);
        // The leader point lies off the text point, one value gap from the value's anchor.
        const tagDVT2D p3 = dim(i)->_ckDimbdrPts()[3];
        ASSERT_EQ(dim(i)->m_dimAttr.m_byLeaderMode, 3);
        ASSERT_GT(selmodtest::dist(p3, text), 1.0 * n);
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueCentre(i)));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        const tagDVT2D from = valueCentre(i);
        const tagDVT2D target = p3Mirror(from, p3, c.leaderDir);
        pressAt(from);
        spin(0);
        ASSERT_EQ(op->ckGetDragPart(), 1);
        EXPECT_EQ(op->ckCandidateAt(target), 1);
        // The mirror about the line through the text point is no candidate.
        EXPECT_EQ(op->ckCandidateAt(p3Mirror(from, text, c.leaderDir)), -1);
        for (int k = 1; k <= 4; ++k) moveTo({from.x + (target.x - from.x) * k / 4, from.y + (target.y - from.y) * k / 4});
        releaseAt(target);
        spin(0);
        ASSERT_EQ(op->ckGetEditKind(), 7);
        const int steps = undoSteps();
        const std::unique_ptr<CZlDim> normal = normalised(i);
        tagDVT2D box[4];
        boxOf(group(), normal.get(), box);
        const tagDVT2D expected = p3Mirror(p3Centre(box), normal->_ckDimbdrPts()[3], c.leaderDir);
        clickAt(at(20, y + 30));
        spin(20);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(dim(i)->m_dimAttr.m_byKind, c.kind);
        EXPECT_NEAR(valueCentre(i).x, expected.x, 1e-9 * n);
        EXPECT_NEAR(valueCentre(i).y, expected.y, 1e-9 * n);
        if (c.kind == 19 && c.leaderDir.y == 0.0) keepPicture("seldim_place_hole_symmetric.png", at(-22, y));
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_NEAR(selmodtest::dist(valueCentre(i), from), 0.0, 1e-9 * n);
    }
}

// A linear value moved off its line by a drag slides, under a later Ctrl drag, along the line
// through its normal place parallel to the dimension line: it lands on that line where the
// cursor projects onto it, arbitrary, in one undo step that undo takes back to the moved
// place. Horizontal, slanted and vertical dimensions.
TEST_P(SelDimPlace3Test, LinearCtrlSlideRunsThroughTheNormalPlace) {
    struct Case {
        tagDVT2D a, b, line;
    };
    const Case cases[] = {{{0, 0}, {40, 0}, {0, 10}}, {{0, 0}, {30, 20}, {-6, 9}}, {{0, 0}, {0, 40}, {-10, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.b.x << " " << c.b.y);
        resetSelection();
        const tagDVT2D o{0, 100.0 * entityCount()};
        setScale(4.0 / n, at(o.x + 10, o.y + 10));
        const int i = add(dimltest::makeDiml(group(), at(o.x + c.a.x, o.y + c.a.y), at(o.x + c.b.x, o.y + c.b.y),
                                             at(o.x + c.line.x, o.y + c.line.y)));
        const tagDVT2D a0 = anchor(i);
        const auto* l = dynamic_cast<CZlDiml*>(dim(i));
        const tagDVT2D dl{l->m_diml.pts[5].x - l->m_diml.pts[4].x, l->m_diml.pts[5].y - l->m_diml.pts[4].y};
        const double ll = std::hypot(dl.x, dl.y);
        const tagDVT2D u{dl.x / ll, dl.y / ll};
        const auto across = [&](const tagDVT2D& p) { return ((p.x - a0.x) * -u.y + (p.y - a0.y) * u.x); };
        const auto along = [&](const tagDVT2D& p) { return ((p.x - a0.x) * u.x + (p.y - a0.y) * u.y); };
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueCentre(i)));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        // Off its line: 8 mm away from it (and 3 along).
        const tagDVT2D c0 = valueCentre(i);
        dragInSteps(c0, {c0.x - u.y * 8 * n + u.x * 3 * n, c0.y + u.x * 8 * n + u.y * 3 * n});
        ASSERT_EQ(op->ckGetEditKind(), 1);
        clickAt(at(o.x + 60, o.y - 30));
        spin(20);
        ASSERT_EQ(dim(i)->m_dimAttr.m_byLeaderMode, 1);
        const tagDVT2D moved = anchor(i);
        ASSERT_GT(std::fabs(across(moved)), 7 * n);
        const int steps = undoSteps();
        const tagDVT2D from = valueCentre(i);
        const tagDVT2D to{from.x + u.x * 5 * n + u.y * 2 * n, from.y + u.y * 5 * n - u.x * 2 * n};
        dragInSteps(from, to, Qt::ControlModifier);
        ASSERT_EQ(op->ckGetEditKind(), 1);
        clickAt(at(o.x + 60, o.y - 30));
        spin(20);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(dim(i)->m_dimAttr.m_byLeaderMode, 1);
        const tagDVT2D a = anchor(i);
        const double tol = 1e-9 * n;
        EXPECT_NEAR(across(a), 0.0, tol);
        EXPECT_NEAR(along(a), along(seen(to)), tol);
        if (&c == cases + 1) keepPicture("seldim_place_linear_slide.png", at(o.x + 15, o.y + 10));
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_NEAR(selmodtest::dist(anchor(i), moved), 0.0, tol);
    }
}

// A press on a value away from its place, outside every candidate, gives an overlay region
// holding the normal-place outline moved to the cursor and the value box drawn there.
TEST_P(SelDimPlace3Test, PressedValueRegionHoldsTheOutlineAtTheCursor) {
    const int i = add(dimltest::makeDiml(group(), at(0, 0), at(40, 0), at(0, 10)));
    tagDVT2D outline[4];
    boxOf(group(), dim(i), outline);
    const tagDVT2D c0 = p3Centre(outline);
    // The value moved off its place (as older drawings hold it).
    dim(i)->m_strAttr.m_font.m_dRefOffY += 9;
    dim(i)->m_dimAttr.m_byLeaderMode = 1;
    dim(i)->ckMakeDimText(group());
    dim(i)->ckCalReg2D(nullptr, group());
    tagDVT2D box[4];
    boxOf(group(), dim(i), box);
    auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(p3Centre(box)));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    // Inside the box near its first end.
    const tagDVT2D press{box[0].x + (box[1].x - box[0].x) * 0.15 + (box[3].x - box[0].x) * 0.5,
                         box[0].y + (box[1].y - box[0].y) * 0.15 + (box[3].y - box[0].y) * 0.5};
    pressAt(press);
    spin(0);
    ASSERT_EQ(op->ckGetDragPart(), 1);
    ASSERT_EQ(op->ckGetStep(), 0);
    const tagDVT2D q = seen(press);
    ASSERT_EQ(op->ckCandidateAt(q), -1);
    CKDReg2D region;
    ASSERT_TRUE(op->ckGetOpeReg2D(region));
    const double tol = 1e-9 * n;
    for (const tagDVT2D& p : outline) {
        EXPECT_TRUE(region.kIsInSide({p.x + q.x - c0.x, p.y + q.y - c0.y}, tol));
    }
    for (const tagDVT2D& p : box) {
        EXPECT_TRUE(region.kIsInSide(p, tol));
    }
    releaseAt(press);
    spin(0);
    EXPECT_EQ(op->ckGetDragPart(), 0);
}

INSTANTIATE_TEST_SUITE_P(PaperScales, SelDimPlace3Test, ::testing::Values(1e-3, 1.0, 1e3));
