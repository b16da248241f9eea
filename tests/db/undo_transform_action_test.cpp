// The transform actions without undo: the transform counter around rotations, scalings and
// mirrors, the degenerate mirror and combined transform, the layer arithmetic and the index
// lists of the selection forms.

#include "undo_transform_support.h"

#include "db/core/int_array.h"
#include "db/core/pic_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A line that notes each transform it undergoes and whether the drawing's transform counter
// was raised at that moment.
class ProbeLine : public CZlLine {
public:
    ProbeLine(CZlBase* db, tagDVT2D a, tagDVT2D b) : CZlLine(_CZlEntAttr(), a, b), m_db(db) {}
    void ckMove(double dx, double dy) override {
        note("move");
        Depth d(this);
        CZlLine::ckMove(dx, dy);
    }
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp* grp) override {
        note("scale");
        Depth d(this);
        CZlLine::ckScale(base, f, grp);
    }
    void ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override {
        note("rotate");
        Depth d(this);
        CZlLine::ckRotate(base, sin, cos, grp);
    }
    void ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) override {
        note("mirror");
        Depth d(this);
        CZlLine::ckMirror(base, sin, cos, grp);
    }
    void _ckMirror(double y) override {
        note("mirror-y");
        Depth d(this);
        CZlLine::_ckMirror(y);
    }
    // Only the outermost call is noted (a mirror turns the line on its way).
    void note(const char* what) {
        if (m_depth == 0) m_log.push_back(std::string(what) + (m_db->ckIsNeedUpdateEnt() ? "+" : ""));
    }
    struct Depth {
        explicit Depth(ProbeLine* p) : m_p(p) { ++m_p->m_depth; }
        ~Depth() { --m_p->m_depth; }
        ProbeLine* m_p;
    };

    CZlBase* m_db;
    int m_depth = 0;
    std::vector<std::string> m_log;
};

struct Probe {
    CZlBase db;
    ProbeLine* line;
    CKIntAr list;
    Probe() {
        line = new ProbeLine(&db, {1, 2}, {3, 5});
        db.thisEntGrpRoot()->ckInc(line, 1, 0, nullptr);
        list.kInc(0);
    }
    CZlEntGrp& g() { return *db.thisEntGrpRoot(); }
};

using Log = std::vector<std::string>;

// Rotations, scalings and mirrors run with the counter raised; moves without; the counter is
// back at 0 afterwards.
TEST(TransformAction, TransformCounterRaisedAroundTurnsScalingsAndMirrors) {
    const tagDVT2D base{0, 0}, move{1, 1}, p2{1, 1};
    struct Case {
        const char* name;
        int (*run)(Probe&, const tagDVT2D&, const tagDVT2D&, const tagDVT2D&);
        Log log;
    };
    const Case cases[] = {
        {"move", [](Probe& p, auto&, auto&, auto&) { return p.g().ckMove(1, p.list.ckGetData(), 1, 1); }, {"move"}},
        {"scale", [](Probe& p, auto& b, auto&, auto&) { return p.g().ckScale(1, p.list.ckGetData(), &b, 2); },
         {"scale+"}},
        {"rotate and move",
         [](Probe& p, auto& b, auto& m, auto&) { return p.g().ckRotate(1, p.list.ckGetData(), &b, 1, 0, &m); },
         {"rotate+", "move+"}},
        {"mirror", [](Probe& p, auto& b, auto&, auto& q) { return p.g().ckMirror(1, p.list.ckGetData(), &b, &q); },
         {"mirror+"}},
        {"mirror about y", [](Probe& p, auto&, auto&, auto&) { return p.g()._ckMirror(1, p.list.ckGetData(), 3.0); },
         {"mirror-y+"}},
        {"mirror about two equal points",
         [](Probe& p, auto& b, auto&, auto&) { return p.g().ckMirror(1, p.list.ckGetData(), &b, &b); },
         {}},
        // The combined transform: a pure move leaves the counter alone; a mirror flag with no
        // other part raises it; nothing at all touches nothing.
        {"combined move",
         [](Probe& p, auto& b, auto&, auto&) { return p.g()._ckTransSRMMi(&p.list, &b, 1, 0, 1, 5, 0, 0, 0); },
         {"move"}},
        {"combined nothing",
         [](Probe& p, auto& b, auto&, auto&) { return p.g()._ckTransSRMMi(&p.list, &b, 1, 0, 1, 0, 0, 0, 0); },
         {}},
        {"combined mirrors only",
         [](Probe& p, auto& b, auto&, auto&) { return p.g()._ckTransSRMMi(nullptr, &b, 1, 0, 1, 0, 0, 1, 1); },
         {"mirror+", "mirror+"}},
        {"combined scale and move",
         [](Probe& p, auto& b, auto&, auto&) { return p.g()._ckTransSRMMi(&p.list, &b, 2, 0, 1, 5, 0, 0, 0); },
         {"scale+", "move+"}},
        {"combined mirror, scale, turn and move",
         [](Probe& p, auto& b, auto&, auto&) { return p.g()._ckTransSRMMi(&p.list, &b, 2, 1, 0, 5, 0, 1, 0); },
         {"mirror+", "scale+", "rotate+", "move+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        EXPECT_EQ(c.run(p, base, move, p2), 1);
        EXPECT_EQ(p.line->m_log, c.log);
        EXPECT_EQ(p.db.ckIsNeedUpdateEnt(), 0);
    }
}

// The combined transform in its order: mirror in y, in x, scale, turn, move; about the base.
TEST(TransformAction, CombinedTransformOrder) {
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlBase db;
        auto* l = new CZlLine(_CZlEntAttr(), {2 * s, 1 * s}, {3 * s, 1 * s});
        db.thisEntGrpRoot()->ckInc(l, 1, 0, nullptr);
        const tagDVT2D base{1 * s, 1 * s};
        // (2, 1): mirrored in x about x = 1 gives (0, 1); scaled 2 about (1, 1) gives (-1, 1);
        // turned a quarter gives (1, -1); moved by (10, 0) gives (11, -1).
        ASSERT_EQ(db.thisEntGrpRoot()->_ckTransSRMMi(nullptr, &base, 2, 1, 0, 10 * s, 0, 0, 1), 1);
        EXPECT_NEAR(l->vt[0].x, 11 * s, 1e-12 * s);
        EXPECT_NEAR(l->vt[0].y, -1 * s, 1e-12 * s);
    }
}

// Relative layer changes stay within 1..255; absolute ones store the number; show clears the
// hidden bit of the layer the entities land on.
TEST(TransformAction, LayerArithmeticAndShowing) {
    struct Case {
        int from, layer, relative, show, to;
    };
    const Case cases[] = {{3, -5, 1, 0, 1}, {10, 300, 1, 0, 255}, {10, 5, 1, 1, 15}, {200, 55, 1, 1, 255},
                          {7, 12, 0, 1, 12}, {7, 12, 0, 0, 12},   {7, 0, 1, 1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.layer));
        CZlBase db;
        auto* l = new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1});
        l->m_wLayer = WORD(c.from);
        db.thisEntGrpRoot()->ckInc(l, 1, 0, nullptr);
        for (int n = 1; n <= 255; ++n) db.ckGetCZlPicInfo()->ckGetLayer(n)->m_byStatus |= CZlLayer::ST_HIDDEN;
        const int idx = 0;
        ASSERT_EQ(db.thisEntGrpRoot()->ckMoveLayer(1, &idx, c.layer, c.relative, c.show), 1);
        EXPECT_EQ(l->m_wLayer, c.to);
        for (int n = 1; n <= 255; ++n)
            EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(n)->m_byStatus & CZlLayer::ST_HIDDEN,
                      (c.show && n == c.to) ? 0 : CZlLayer::ST_HIDDEN)
                << "layer " << n;
    }
}

// The selection forms act on the selected entities in index order and report their indexes
// ascending; without a selection they do nothing.
TEST(TransformAction, SelectionFormsReportIndexesAscending) {
    CZlBase db;
    tvtest::fillTransformDrawing(db, 1.0); // selected in the order 7, 1, 5, 3
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const tagDVT2D base{0, 0};
    int out[4] = {-1, -1, -1, -1};
    ASSERT_EQ(g.ckMoveSel(1, 0, out), 1);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 3, 5, 7}));
    std::fill(out, out + 4, -1);
    ASSERT_EQ(g.ckScaleSel(&base, 2, out), 1);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 3, 5, 7}));
    std::fill(out, out + 4, -1);
    ASSERT_EQ(g.ckRotateSel(&base, 0, 1, out), 1);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 3, 5, 7}));

    CZlBase none;
    none.thisEntGrpRoot()->ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    EXPECT_EQ(none.thisEntGrpRoot()->ckMoveSel(1, 0, out), 0);
    EXPECT_EQ(none.thisEntGrpRoot()->ckMirror(&base, &base), 0);
    EXPECT_EQ(none.thisEntGrpRoot()->_ckMirrorSel(2), 0);
    EXPECT_DOUBLE_EQ(static_cast<CZlLine*>(none.thisEntGrpRoot()->ckGetEntAt(0))->vt[1].x, 1.0);
}

// An action given an index outside the group changes nothing.
TEST(TransformAction, ActionsRefuseIndexesOutsideTheGroup) {
    CZlBase db;
    tvtest::fillTransformDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const tvtest::DrawingShot before = tvtest::shotOf(g);
    const int bad[] = {0, 10};
    const tagDVT2D base{0, 0}, p2{1, 0};
    CKIntAr list;
    list.kInc(0);
    list.kInc(-2);
    EXPECT_EQ(g.ckMove(2, bad, 1, 1), 0);
    EXPECT_EQ(g.ckScale(2, bad, &base, 2), 0);
    EXPECT_EQ(g.ckRotate(2, bad, &base, 1, 0), 0);
    EXPECT_EQ(g.ckMirror(2, bad, &base, &p2), 0);
    EXPECT_EQ(g._ckMirror(2, bad, 1), 0);
    EXPECT_EQ(g.ckMoveLayer(2, bad, 3, 0, 1), 0);
    EXPECT_EQ(g._ckTransSRMMi(&list, &base, 2, 0, 1, 0, 0, 1, 0), 0);
    EXPECT_EQ(g.ckMove(1, nullptr, 1, 1), 0);
    EXPECT_EQ(tvtest::diff(before, tvtest::shotOf(g), 0.0), "");
}

} // namespace
