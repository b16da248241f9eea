// The dimension modify command on angle and arc-length values: the value put at the end of a
// leader running along the dimension arc (started from the document command or by dragging
// the value onto an arc end), and the Ctrl slide of half, ordinate, angle and arc-length
// values.

#include "selmod_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "db/text/dim_env.h"
#include "db/text/dima.h"
#include "db/text/dimo.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <cmath>
#include <initializer_list>

using selmodtest::SelModTest;

namespace {

constexpr double kDeg = selmodtest::kPi / 180.0;

tagDVT2D turned(const tagDVT2D& p, const tagDVT2D& c, double a, double f = 1.0) {
    const double s = std::sin(a), k = std::cos(a);
    const tagDVT2D v{(p.x - c.x) * f, (p.y - c.y) * f};
    return {c.x + v.x * k - v.y * s, c.y + v.x * s + v.y * k};
}
using selmodtest::dist;
// Counter-clockwise angle from a to b about c in [0, 2 pi).
double ccw(const tagDVT2D& c, const tagDVT2D& a, const tagDVT2D& b) {
    double t = std::atan2(b.y - c.y, b.x - c.x) - std::atan2(a.y - c.y, a.x - c.x);
    while (t < 0) t += 2 * selmodtest::kPi;
    while (t >= 2 * selmodtest::kPi) t -= 2 * selmodtest::kPi;
    return t;
}

class SelDimArcTest : public SelModTest {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        _CKMVar::_ckInitConsts();
        // Kinds 8, 9 and 15 offer the symmetric outline and the arc-end squares in this mode.
        dimenv::setModeStd(base(), 0);
        dimenv::setTextOffset(base(), 1.0);
    }
    // Dimension class i of the kinds table at size s and c, drawn at the paper scale s; the
    // view shows 20 pixels per size unit about the dimension's value.
    int addScaled(int i, double s, const tagDVT2D& c) {
        base()->ckGetCZlEnv()->ckSetPScaleEx(s);
        const int index = add(tvtest::dimKindAt(group(), i, s, c));
        setScale(20.0 / s, *dim(index)->ckGetVtVal());
        return index;
    }
    CZlDim* dim(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    CZlDima* dima(int i) const { return dynamic_cast<CZlDima*>(entity(i)); }
    CKOpSelDim* dimOp() const { return dynamic_cast<CKOpSelDim*>(current()); }
    // Where a click at p reaches the command (the pixel's drawing point).
    tagDVT2D seen(const tagDVT2D& p) const { return toDrawing(toView(p)); }
    // The reference point of dimension i's value: its value point plus the text offset.
    tagDVT2D anchor(int i) const {
        const double s = dimenv::plotScale(base());
        const _CZlFont& f = dim(i)->m_strAttr.m_font;
        const tagDVT2D v = *dim(i)->ckGetVtVal();
        return {v.x + f.m_dRefOffX * s, v.y + f.m_dRefOffY * s};
    }
    tagDVT2D valueCentre(int i) const {
        tagDVT2D box[4];
        const tagDVT2D at = *dim(i)->ckGetVtVal();
        dim(i)->ckCalDimTextBox(group(), &at, 0, box);
        return {(box[0].x + box[1].x + box[2].x + box[3].x) / 4, (box[0].y + box[1].y + box[2].y + box[3].y) / 4};
    }
    void dragValue(const tagDVT2D& from, const tagDVT2D& to, Qt::KeyboardModifiers m = {}) {
        pressAt(from, Qt::LeftButton, m);
        for (int k = 1; k <= 4; ++k)
            moveTo({from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4}, m);
        releaseAt(to, Qt::LeftButton, m);
        spin(0);
    }
    void undo() {
        doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
        spin(0);
    }
    void redo() {
        doc->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr);
        spin(0);
    }
    void saveView(const char* name) {
        spin(20);
        const QImage image = view->window()->grab().toImage();
        EXPECT_TRUE(image.save(tvtest::artifactPath(QString::fromLatin1(name)), "PNG"));
    }
    // The stored leader, the value placed at the leader end, checked against a leader of
    // length from the end of code (5 the first arc end, 4 the second).
    void expectLeader(int i, int code, double length, double tol) {
        CZlDima* d = dima(i);
        EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, code);
        EXPECT_NEAR(d->m_dima.leaderDir.x, length, tol);
        double r = 0.0;
        const tagDVT2D c = d->ckGetVtNtCent(&r);
        const tagDVT2D end = d->m_dima.pts[code == 5 ? 3 : 4];
        const tagDVT2D tip = turned(end, c, (code == 5 ? -1 : 1) * length / r);
        EXPECT_NEAR(dist(d->m_dima.pts[10], tip), 0.0, tol);
        // The value sits one standard gap off the leader end, on its radius.
        const double s = dimenv::plotScale(base());
        const tagDVT2D a = anchor(i);
        EXPECT_NEAR(dist(a, tip), dimenv::textOffset(base()) * s, tol);
        const double side = (tip.x - c.x) * (a.y - c.y) - (tip.y - c.y) * (a.x - c.x);
        EXPECT_NEAR(side / r, 0.0, tol);
    }
};

} // namespace

// The parallel leader from the document command on angle (kinds 8, 9) and arc-length
// dimensions at several sizes: a click beyond an arc end puts the value at the end of a
// leader along the arc from the nearer end (code 5 the first, 4 the second) as long as the
// arc from that end to the click's projection; a click on the arc gives a leader of length
// 0. One undo step each, which undo and redo take back and forth.
TEST_F(SelDimArcTest, LeaderAlongTheArcFromTheNearerEnd) {
    struct Row {
        int table;
        double scale;
        tagDVT2D at;
    };
    for (const Row row : {Row{4, 1e-2, {-0.5, -0.5}}, Row{4, 1e4, {2e5, 0}}, Row{5, 1.0, {200, 200}},
                          Row{6, 1.0, {400, 0}}, Row{4, 1.0, {0, 300}}}) {
        SCOPED_TRACE(testing::Message() << "table " << row.table << " scale " << row.scale);
        const int i = addScaled(row.table, row.scale, row.at);
        CZlDima* d = dima(i);
        ASSERT_NE(d, nullptr);
        double r = 0.0;
        const tagDVT2D c = d->ckGetVtNtCent(&r);
        const tagDVT2D e3 = d->m_dima.pts[3], e4 = d->m_dima.pts[4];
        const double sweep = ccw(c, e3, e4);
        ASSERT_GT(r, 1.0 * row.scale);
        const tagDVT2D a0 = anchor(i);
        const double tol = 1e-9 * r;
        struct Click {
            tagDVT2D p;
            int code;
        };
        // Off the circle too: the click is projected onto it.
        const Click clicks[] = {{turned(e3, c, -25 * kDeg, 1.3), 5},
                                {turned(e4, c, 30 * kDeg, 0.8), 4},
                                {turned(e3, c, sweep / 3, 1.1), 5}};
        for (const Click& k : clicks) {
            const int steps = undoSteps();
            // Selected by a click on its arc.
            resetSelection();
            auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(turned(e3, c, sweep / 4)));
            ASSERT_NE(op, nullptr);
            ASSERT_EQ(group()->ckGetSelCn(), 1);
            ASSERT_EQ(int(group()->theSelCnAr().GetAt(0)), i);
            doc->OnCmdMsg(ID_EDDIM_PARPLIN, CN_COMMAND, nullptr);
            spin(0);
            ASSERT_EQ(op->ckGetEditKind(), 4);
            moveTo(k.p);
            CKDReg2D region;
            ASSERT_TRUE(op->ckGetOpeReg2D(region));
            // The overlay's region holds the whole circle of the arc.
            EXPECT_TRUE(region.IsCircInReg(c, r));
            if (row.scale == 1.0 && row.table == 4 && k.code == 5 && &k == clicks) saveView("seldim_arc_overlay.png");
            clickAt(k.p);
            spin(20);
            ASSERT_EQ(undoSteps(), steps + 1);
            const tagDVT2D q = seen(k.p);
            const tagDVT2D onCircle{c.x + (q.x - c.x) * r / dist(q, c), c.y + (q.y - c.y) * r / dist(q, c)};
            double length = 0.0;
            if (ccw(c, e3, onCircle) > sweep) length = r * (k.code == 5 ? ccw(c, onCircle, e3) : ccw(c, e4, onCircle));
            if (&k == clicks + 2) { EXPECT_EQ(length, 0.0); }
            else EXPECT_GT(length, 0.3 * r);
            expectLeader(i, k.code, length, tol);
            if (CKOpSelDim* now = dimOp()) { EXPECT_EQ(now->ckGetEditKind(), 0); }
            if (row.scale == 1.0 && row.table == 4 && &k == clicks) {
                // The whole view redrawn: the picture shows the stored dimension.
                setScale(20.0, *dim(i)->ckGetVtVal());
                saveView("seldim_arc_leader.png");
            }
            undo();
            EXPECT_EQ(undoSteps(), steps);
            EXPECT_EQ(dima(i)->m_dimAttr.m_byLeaderMode, 0);
            EXPECT_NEAR(dist(anchor(i), a0), 0.0, tol);
            redo();
            expectLeader(i, k.code, length, tol);
            undo();
        }
    }
}

// Dragging the value onto the square at an arc end starts the parallel leader; the release
// waits, and the click after it puts the value at that end with the leader reaching the
// release point's projection. The drag leaves no step; the click makes one.
TEST_F(SelDimArcTest, ValueDraggedOntoAnArcEndSquare) {
    for (const int end : {3, 4}) {
        SCOPED_TRACE(end);
        resetSelection();
        const int i = addScaled(4, 1.0, {end * 100.0, 0});
        CZlDima* d = dima(i);
        double r = 0.0;
        const tagDVT2D c = d->ckGetVtNtCent(&r);
        const tagDVT2D e = d->m_dima.pts[end];
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(turned(d->m_dima.pts[3], c, 20 * kDeg)));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        // Just beyond the end, inside its square.
        const tagDVT2D to = turned(e, c, (end == 3 ? -1 : 1) * 0.6 / r, 1.02);
        const int steps = undoSteps();
        dragValue(valueCentre(i), to);
        ASSERT_EQ(op->ckGetEditKind(), 4);
        EXPECT_EQ(undoSteps(), steps);
        clickAt({c.x - 0.5 * r, c.y - 0.5 * r});
        spin(20);
        EXPECT_EQ(undoSteps(), steps + 1);
        const tagDVT2D q = seen(to);
        const tagDVT2D onCircle{c.x + (q.x - c.x) * r / dist(q, c), c.y + (q.y - c.y) * r / dist(q, c)};
        const tagDVT2D e3 = d->m_dima.pts[3], e4 = d->m_dima.pts[4];
        const double length = end == 3 ? r * ccw(c, onCircle, e3) : r * ccw(c, e4, onCircle);
        ASSERT_LT(length, 0.1 * r);
        expectLeader(i, end == 3 ? 5 : 4, length, 1e-9 * r);
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(dima(i)->m_dimAttr.m_byLeaderMode, 0);
    }
}

// A Ctrl drag of a single half, ordinate, angle or arc-length value, even one moved off its
// place before, puts the value on the line (the circle) through its normal place: angle and arc-length values at their distance
// from the centre, turned towards the cursor; ordinate values on their leader, half values
// along their text. The click after the release makes the placement arbitrary in one step.
TEST_F(SelDimArcTest, CtrlDragSlidesTheValueOnItsLineOrCircle) {
    struct Row {
        int table;
        double scale;
    };
    int n = 0;
    for (const Row row : {Row{4, 1e-2}, Row{6, 1.0}, Row{4, 1e4}, Row{20, 1.0}, Row{20, 1e3}, Row{14, 1.0},
                          Row{15, 1e-2}}) {
        SCOPED_TRACE(testing::Message() << "table " << row.table << " scale " << row.scale);
        resetSelection();
        const tagDVT2D at{(++n) * 300.0 * row.scale, -200.0 * row.scale};
        const int i = addScaled(row.table, row.scale, at);
        CZlDim* d = dim(i);
        ASSERT_EQ(d->m_dimAttr.m_byLeaderMode, 0);
        const double s = row.scale;
        const tagDVT2D a0 = anchor(i);
        // The value first moved 2 units off its line (outwards off its circle): the slide
        // runs through the normal place all the same.
        tagDVT2D off{0.0, 0.0};
        if (auto* arc = dynamic_cast<CZlDima*>(d)) {
            double r = 0.0;
            const tagDVT2D c = arc->ckGetVtNtCent(&r);
            off = {(a0.x - c.x) / dist(a0, c), (a0.y - c.y) / dist(a0, c)};
        } else {
            tagDVT2D u = d->m_strAttr.m_font.m_vtDir;
            if (auto* o = dynamic_cast<CZlDimo*>(d)) { ASSERT_TRUE(o->_ckGetDimoDir(&u)); }
            off = {-u.y / std::hypot(u.x, u.y), u.x / std::hypot(u.x, u.y)};
        }
        d->m_strAttr.m_font.m_dRefOffX += 2 * off.x;
        d->m_strAttr.m_font.m_dRefOffY += 2 * off.y;
        d->m_dimAttr.m_byLeaderMode = 1;
        d->ckMakeDimText(group());
        d->ckCalReg2D(nullptr, group());
        ASSERT_NEAR(dist(anchor(i), a0), 2 * s, 1e-9 * s);
        const tagDVT2D from = valueCentre(i);
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(from));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        const tagDVT2D to{from.x + 4 * s, from.y - 3 * s};
        const int steps = undoSteps();
        dragValue(from, to, Qt::ControlModifier);
        ASSERT_EQ(op->ckGetEditKind(), 1);
        clickAt({from.x - 12 * s, from.y - 12 * s});
        spin(20);
        EXPECT_EQ(undoSteps(), steps + 1);
        d = dim(i);
        EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, 1);
        const tagDVT2D a = anchor(i);
        const tagDVT2D q = seen(to);
        const double tol = 1e-9 * s;
        if (auto* arc = dynamic_cast<CZlDima*>(d)) {
            double r = 0.0;
            const tagDVT2D c = arc->ckGetVtNtCent(&r);
            EXPECT_NEAR(dist(a, c), dist(a0, c), tol);
            const double side = (q.x - c.x) * (a.y - c.y) - (q.y - c.y) * (a.x - c.x);
            EXPECT_NEAR(side / dist(q, c), 0.0, tol);
            EXPECT_GT(dist(a, a0), 0.5 * s);
        } else {
            tagDVT2D u = d->m_strAttr.m_font.m_vtDir;
            if (auto* o = dynamic_cast<CZlDimo*>(d)) { ASSERT_TRUE(o->_ckGetDimoDir(&u)); }
            const double l = std::hypot(u.x, u.y);
            // On the line through the normal place, moved by the drag's share along it.
            const double off = ((a.x - a0.x) * -u.y + (a.y - a0.y) * u.x) / l;
            EXPECT_NEAR(off, 0.0, tol);
            const double along = ((a.x - a0.x) * u.x + (a.y - a0.y) * u.y) / l;
            EXPECT_NEAR(along, ((q.x - a0.x) * u.x + (q.y - a0.y) * u.y) / l, tol);
        }
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_NEAR(dist(anchor(i), a0), 2 * s, 1e-9 * s);
    }
}

// A value already at a leader end along the arc moves with its leader (kind 5 runs as kind
// 10): a click on the arc's centre is refused, the click beyond the other arc end puts it
// there in one step; undo takes it back to the first end.
TEST_F(SelDimArcTest, ValueAtALeaderEndMovesAlongTheArc) {
    const int i = addScaled(4, 1.0, {0, 0});
    CZlDima* d = dima(i);
    double r = 0.0;
    const tagDVT2D c = d->ckGetVtNtCent(&r);
    const tagDVT2D e3 = d->m_dima.pts[3], e4 = d->m_dima.pts[4];
    auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(turned(e3, c, 20 * kDeg)));
    ASSERT_NE(op, nullptr);
    doc->OnCmdMsg(ID_EDDIM_PARPLIN, CN_COMMAND, nullptr);
    spin(0);
    const tagDVT2D first = turned(e3, c, -20 * kDeg);
    clickAt(first);
    spin(20);
    ASSERT_EQ(dima(i)->m_dimAttr.m_byLeaderMode, 5);
    const double before = dima(i)->m_dima.leaderDir.x;
    resetSelection();
    op = dynamic_cast<CKOpSelDim*>(clickSelect(turned(e3, c, 20 * kDeg)));
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->ckIsEnable(5));
    ASSERT_TRUE(op->ckStartEdit(5));
    ASSERT_EQ(op->ckGetEditKind(), 10);
    const int steps = undoSteps();
    // A click on the centre has no direction along the arc: refused, the step stays.
    ASSERT_EQ(seen(c).x, c.x);
    ASSERT_EQ(seen(c).y, c.y);
    clickAt(c);
    spin(20);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(op->ckGetStep(), 1);
    const tagDVT2D p = turned(e4, c, 15 * kDeg, 1.2);
    clickAt(p);
    spin(20);
    EXPECT_EQ(undoSteps(), steps + 1);
    const tagDVT2D q = seen(p);
    const tagDVT2D onCircle{c.x + (q.x - c.x) * r / dist(q, c), c.y + (q.y - c.y) * r / dist(q, c)};
    expectLeader(i, 4, r * ccw(c, e4, onCircle), 1e-9 * r);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    expectLeader(i, 5, before, 1e-9 * r);
}
