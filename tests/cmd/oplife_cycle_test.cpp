// The life cycle of a command over a drawing with views: capacity, cursor, steps and their
// results, right clicks and command 1018, undo inside a command and the selection, points
// given by value, the two-element intersection pick, and a command that is not ready.

#include "oplife_support.h"

#include "cmd/app/cmd_ids.h"

#include <QString>

#include <climits>
#include <functional>
#include <random>

using namespace oplifetest;

namespace {

// A document without windows.
struct Drawing {
    CZilDoc doc;
    Drawing() { doc.OnNewDocument(); }
};

bool samePoint(const tagDVT2D& a, const tagDVT2D& b) { return a.x == b.x && a.y == b.y; }

} // namespace

TEST(OpLifeInit, CapacityBelowOneGivesTwentyZeroedPoints) {
    Drawing d;
    struct Case {
        int capacity;
        int expected;
    };
    for (const Case c : {Case{0, 20}, Case{-1, 20}, Case{INT_MIN, 20}, Case{4, 4}, Case{1, 1}}) {
        LifeOp op;
        ASSERT_TRUE(op.ckInitialize(&d.doc, &d.doc, d.doc.ckGetDBase(), ID_LINE_CONTINUE, c.capacity, 0))
            << c.capacity;
        EXPECT_EQ(op.ckGetPointMax(), c.expected) << c.capacity;
        for (int i = 0; i < c.expected; ++i) EXPECT_TRUE(samePoint(op.m_pvtPoint[i], {0.0, 0.0}));
        EXPECT_EQ(op.ckGetCursorID(), 7013);
    }
}

TEST_F(OpLifeTest, RightClickAndStepBackInBothModels) {
    for (const bool overlay : {false, true}) {
        SCOPED_TRACE(overlay ? "overlay" : "exclusive-or");
        m_frame->commands.clear();
        CZilView* view = C->ckGetActiveView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->GetDocument(), C);
        LifeOp* op = start(C, new LifeOp(overlay));
        EXPECT_EQ(op->ckGetCursorID(), 7013);
        EXPECT_EQ(view->ckGetCursorID(), 7013u); // the document's start cursor
        // Two points by command 2092: each enters the current input point in the active view.
        for (const tagDVT2D p : {tagDVT2D{1.5, -2.0}, tagDVT2D{3e6, 4e-3}}) {
            op->m_vtInput = p;
            C->OnOpecmdInc();
        }
        ASSERT_EQ(op->ckGetPoint(), 2);
        EXPECT_EQ(op->ckGetView(), view);
        EXPECT_EQ(op->ckGetCursorID(), 7015);
        EXPECT_EQ(op->stepIncFlags, (std::vector<int>{1, 1}));
        EXPECT_FALSE(op->ckIsFlag40());
        // A right click at step 2 backs one step and keeps the command.
        EXPECT_TRUE(C->ckOnRButtonUp(0, 5, 5, view));
        EXPECT_EQ(op->ckGetPoint(), 1);
        // 1018 backs a step; at step 0 it stays and leaves nothing posted.
        C->OnEditStepBack();
        EXPECT_EQ(op->ckGetPoint(), 0);
        C->OnEditStepBack();
        drain();
        EXPECT_EQ(C->ckGetOperate(), op);
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_EQ(count(1601), 0u);
        if (!overlay) {
            // Every change erased the band before and drew it after; 1018 at step 0 only
            // erased it. The band is on the screen exactly when its bit says so.
            EXPECT_EQ(op->drawsToggle % 2 == 1, (op->ckGetState() & OPST_RUBBER) != 0);
        }
        // A right click at step 0 leaves: 1601 is posted and the default command is current.
        EXPECT_TRUE(C->ckOnRButtonUp(0, 5, 5, view));
        drain();
        EXPECT_EQ(count(1601), 1u);
        EXPECT_NE(dynamic_cast<CKOpSelect*>(C->ckGetOperate()), nullptr);
    }
}

TEST_F(OpLifeTest, StepResultsFinishedHandledOrGoingOn) {
    struct Case {
        int result;
        UINT flags;
        size_t posted;
    };
    for (const Case c : {Case{-1, 0, 1}, Case{-7, 0, 1}, Case{-1, OPFLAG_NOTOOLDEFAULT, 0}, Case{-2, 0, 0}}) {
        m_frame->commands.clear();
        LifeOp* op = start(C, new LifeOp);
        op->finishAt = 1;
        op->finishResult = c.result;
        op->m_vtInput = {7.0, 8.0};
        op->ckOnLPoint(c.flags);
        drain();
        EXPECT_EQ(count(1601), c.posted) << c.result << " " << c.flags;
    }
    // A step that goes on records the count before it as the base of the new step.
    LifeOp* op = start(C, new LifeOp);
    op->m_vtInput = {1.0, 1.0};
    op->ckOnLPoint(0);
    op->m_vtInput = {2.0, 5.0};
    op->ckOnLPoint(0);
    ASSERT_EQ(op->ckGetStepBaseAr().size(), 3u);
    EXPECT_EQ(op->ckGetStepBaseAr()[2], 1);
    tagDVT2D base{};
    ASSERT_TRUE(op->ckGetStepBasePoint(&base));
    EXPECT_TRUE(samePoint(base, {2.0, 5.0}));
}

TEST_F(OpLifeTest, SetStepWithTheCurrentCountDrawsNothing) {
    for (const bool overlay : {false, true}) {
        LifeOp* op = start(C, new LifeOp(overlay));
        ASSERT_TRUE(op->ckSetView(C->ckGetActiveView()));
        op->ckSetStep(2, 0);
        const int draws = op->drawsToggle, shows = op->statusShows;
        const unsigned state = op->ckGetState();
        const auto bases = op->ckGetStepBaseAr();
        op->ckSetStep(2, 0);
        EXPECT_EQ(op->drawsToggle, draws) << overlay;
        EXPECT_EQ(op->statusShows, shows) << overlay;
        EXPECT_EQ(op->ckGetState(), state) << overlay;
        EXPECT_EQ(op->ckGetStepBaseAr(), bases) << overlay;
        // Another count keeps the old one as its base, erases and draws again, shows once.
        op->ckSetStep(1, 0);
        EXPECT_EQ(op->ckGetStepBaseAr()[1], 2);
        EXPECT_EQ(op->statusShows, shows + 1);
        EXPECT_EQ(op->drawsToggle, draws + (overlay ? 0 : 2));
    }
}

TEST(OpLifeUndo, UndoLimitAllowsTheStepsBelowIt) {
    Drawing d;
    for (const int limit : {-1, 0, 2}) {
        LifeOp op;
        op.undoLimit = limit;
        ASSERT_TRUE(op.ckInitialize(&d.doc, &d.doc, d.doc.ckGetDBase(), ID_LINE_CONTINUE, 4, 0));
        for (int step = 0; step <= 3; ++step) {
            op.m_nPoint = step;
            const bool allowed = limit == -1 || step < limit;
            EXPECT_EQ(op.ckIsUndoEnabled() != 0, allowed) << limit << " " << step;
            EXPECT_EQ(op.ckIsRedoEnabled() != 0, allowed) << limit << " " << step;
        }
    }
}

TEST_F(OpLifeTest, SelectionKeptThroughEndAndModeOneUndoOnlyWhenAsked) {
    for (const unsigned flags : {0u, unsigned(OPAUTO_KEEPSEL)}) {
        const bool kept = flags != 0;
        // The end of the command.
        start(C, new LifeOp, 1091, flags);
        addSelectedLine(C, 2.0);
        ASSERT_EQ(C->thisEntGrp()->ckGetSelCn(), 1);
        start(C, new LifeOp, 1092);
        EXPECT_EQ(C->thisEntGrp()->ckGetSelCn() == 1, kept) << flags;
        // An undo of mode 1: reset, selection rule, undo, restart at step 0.
        C->thisEntGrp()->ckSelectAll(0, 0, 0, 0, 0, 1);
        LifeOp* op = start(C, new LifeOp, 1091, flags);
        addSelectedLine(C, 3e5);
        op->undoMode = 1;
        op->ckSetStep(2, 0);
        const int restarts = op->restarts;
        C->OnEditUndo();
        EXPECT_EQ(C->thisEntGrp()->ckGetSelCn() == 1, kept) << flags;
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_EQ(op->restarts, restarts + 1);
        EXPECT_TRUE(op->ckGetState() & OPST_STARTED);
        C->thisEntGrp()->ckSelectAll(0, 0, 0, 0, 0, 1);
    }
    // Mode 0 keeps the step and the selection; mode 2 returns to the default command.
    LifeOp* op = start(C, new LifeOp, 1091);
    addSelectedLine(C, 1e-3);
    op->ckSetStep(2, 0);
    C->OnEditUndo();
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(C->thisEntGrp()->ckGetSelCn(), 1);
    op->undoMode = 2;
    m_frame->commands.clear();
    C->OnEditUndo();
    drain();
    EXPECT_EQ(count(1601), 1u);
}

TEST_F(OpLifeTest, TwoElementIntersectionPickTakesNoPointAndARightClickDropsIt) {
    CZilView* view = C->ckGetActiveView();
    ASSERT_NE(view, nullptr);
    LifeOp* op = start(C, new LifeOp(true));
    op->stepMsgId = 0;
    ASSERT_TRUE(op->ckSetView(view));
    QString prompt;
    // The pointer found the first element (the navigation's mode 5, result 13).
    op->m_navi.m_iPmode = 5;
    op->m_navi.m_iSnapKind = 13;
    op->ckGetStatusMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("[2要素交点：第1]"));
    EXPECT_TRUE(C->ckOnLButtonDown(0, 20, 20, view));
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_navi.m_nPickCn, 1);
    op->ckGetStatusMessage(prompt);
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("[2要素交点：第2]")));
    // The right click drops the picked element: no step back, the command stays.
    m_frame->commands.clear();
    EXPECT_TRUE(C->ckOnRButtonUp(0, 20, 20, view));
    drain();
    EXPECT_EQ(op->m_navi.m_nPickCn, 0);
    EXPECT_EQ(C->ckGetOperate(), op);
    EXPECT_EQ(count(1601), 0u);
    op->ckGetStatusMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("[2要素交点：第1]"));
    // Picked again, then the second element gives the crossing: that click enters a point.
    op->m_navi.m_iSnapKind = 13;
    C->ckOnLButtonDown(0, 20, 20, view);
    ASSERT_EQ(op->m_navi.m_nPickCn, 1);
    op->m_navi.m_iSnapKind = 5;
    op->m_vtInput = {4.0, 4.0};
    C->ckOnLButtonDown(0, 21, 21, view);
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_navi.m_nPickCn, 0);
    EXPECT_TRUE(samePoint(op->ckGetHistPoint(0), {4.0, 4.0}));
    // Without a pick a right click is an ordinary step back.
    C->ckOnRButtonUp(0, 20, 20, view);
    EXPECT_EQ(op->ckGetPoint(), 0);
}

TEST_F(OpLifeTest, PointsByValueUseOnlyAViewOfTheirOwnDrawing) {
    // C is active: command 2092 for a command of A must not take C's view.
    LifeOp* a = start(A, new LifeOp);
    a->m_vtInput = {1.0, 2.0};
    A->OnOpecmdInc();
    EXPECT_EQ(a->ckGetView(), nullptr);
    EXPECT_EQ(a->ckGetPoint(), 0);
    // With its own view attached it enters the point there.
    CZilView* viewA = A->ckGetFirstView();
    ASSERT_NE(viewA, nullptr);
    a->ckSetView(viewA);
    A->OnOpecmdInc();
    EXPECT_EQ(a->ckGetView(), viewA);
    EXPECT_EQ(a->ckGetPoint(), 1);

    // Command 1359: the drawing's last point is entered, with or without a typed point before.
    LifeOp* c = start(C, new LifeOp);
    c->ckOnPmodePtlast();
    EXPECT_EQ(c->ckGetPoint(), 0); // no view yet
    c->ckSetView(C->ckGetActiveView());
    for (const double s : {1e-3, 1.0, 1e7}) {
        const tagDVT2D last{-s, 0.5 * s};
        C->ckGetDBase()->ckSetCurrentVt(last);
        const int before = c->ckGetPoint();
        c->ckOnPmodePtlast();
        EXPECT_EQ(c->ckGetPoint(), before + 1) << s;
        EXPECT_TRUE(samePoint(c->ckGetHistPoint(before), last)) << s;
        EXPECT_TRUE(samePoint(c->m_vtCursor, last)) << s;
    }
}

TEST_F(OpLifeTest, EventsToACommandWithoutDrawingAnswerZeroAndChangeNothing) {
    CZilView* view = C->ckGetActiveView();
    LifeOp op; // never initialised: no document, no database
    const tagDVT2D p{3.0, 4.0};
    struct Event {
        const char* name;
        std::function<int()> run;
    };
    const std::vector<Event> events = {
        {"LButtonDown", [&] { return op.ckOnLButtonDown(0, 5, 5, view); }},
        {"LButtonUp", [&] { return op.ckOnLButtonUp(0, 5, 5, view); }},
        {"RButtonDown", [&] { return op.ckOnRButtonDown(0, 5, 5, view); }},
        {"RButtonUp", [&] { return op.ckOnRButtonUp(0, 5, 5, view); }},
        {"LButtonDblClk", [&] { return op.ckOnLButtonDblClk(0, 5, 5, view); }},
        {"RButtonDblClk", [&] { return op.ckOnRButtonDblClk(0, 5, 5, view); }},
        {"MouseMove", [&] { return op.ckOnMouseMove(0, 5, 5, view); }},
        {"EditStepBack", [&] { return op.ckOnEditStepBack(1); }},
        {"OpecmdInc", [&] { op.ckOnOpecmdInc(5, &p); return 0; }},
        {"InputPointAt", [&] { op.ckInputPointAt(5, &p); return 0; }},
        {"PmodePtlast", [&] { op.ckOnPmodePtlast(); return 0; }},
        {"EditUndo", [&] { op.ckOnEditUndo(); return 0; }},
        {"EditRedo", [&] { op.ckOnEditRedo(); return 0; }},
        {"KeyDown", [&] { op.ckOnKeyDown(16, 1, view, 0); return 0; }},
    };
    m_frame->commands.clear();
    for (const Event& e : events) {
        EXPECT_EQ(e.run(), 0) << e.name;
        EXPECT_EQ(op.ckGetPoint(), 0) << e.name;
        EXPECT_EQ(op.ckGetState(), 0u) << e.name;
        EXPECT_TRUE(op.stepIncFlags.empty()) << e.name;
        EXPECT_EQ(op.statusShows, 0) << e.name;
        EXPECT_TRUE(samePoint(op.m_vtInput, {0.0, 0.0})) << e.name;
    }
    drain();
    EXPECT_TRUE(m_frame->commands.empty());
}

TEST_F(OpLifeTest, RandomClicksAndBackStepsKeepTheEnteredPointsAtEveryScale) {
    std::mt19937 rng(2501);
    for (const bool overlay : {false, true}) {
        for (const double scale : {1e-3, 1.0, 1e3, 1e7}) {
            SCOPED_TRACE(testing::Message() << (overlay ? "overlay " : "xor ") << scale);
            LifeOp* op = start(C, new LifeOp(overlay));
            op->ckSetView(C->ckGetActiveView());
            std::uniform_real_distribution<double> coord(-scale, scale);
            std::vector<tagDVT2D> model;
            for (int i = 0; i < 60; ++i) {
                const int action = int(rng() % 4);
                if (action <= 1) {
                    // A new point, or the last one again (a zero-length step).
                    tagDVT2D p{coord(rng), coord(rng)};
                    if (action == 1 && !model.empty()) p = model.back();
                    op->ckOnOpecmdInc(5, &p);
                    model.push_back(p);
                } else if (model.empty()) {
                    continue; // at step 0 a right click would leave the command
                } else if (action == 2) {
                    C->ckOnRButtonUp(0, 3, 3, op->ckGetView());
                    model.pop_back();
                } else {
                    EXPECT_EQ(op->ckOnEditStepBack(1), int(model.size()) - 1);
                    model.pop_back();
                }
                ASSERT_EQ(op->ckGetPoint(), int(model.size()));
                for (size_t k = 0; k < model.size(); ++k) ASSERT_TRUE(samePoint(op->ckGetHistPoint(int(k)), model[k]));
                tagDVT2D base{};
                ASSERT_TRUE(op->ckGetStepBasePoint(&base));
                if (!model.empty()) {
                    EXPECT_TRUE(samePoint(base, model.back()));
                }
                if (!overlay) {
                    EXPECT_EQ(op->drawsToggle % 2, 1);
                }
            }
            EXPECT_EQ(C->ckGetOperate(), op);
        }
    }
}
