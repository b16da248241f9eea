// The candidate window over overlapping lines picked at one point: the row of cells and the
// scroll zones, picks by press and release, the frame's size and place, display mode 2, and
// the window's end with its main window.

#include "rbar_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/bars/op_mu_sel.h"
#include "cmd/ops/core/op_select.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "tests/support/test_env.h"
#include "ui/frame/placement.h"
#include "ui/kit/mini_frame.h"

#include <QMainWindow>
#include <QScreen>
#include <QTest>

namespace rbartest {

namespace {

// Stands in for a select command. It passes each pick on to the base, so the current candidate
// really changes, and keeps the index for the test to compare. Clearing enable makes select-next
// unavailable while the command still runs.
class PickOp : public CKOpSelK {
public:
    int ckGetSelKind() override { return 0; }
    BOOL ckIsEnableSelectNext() override { return enable; }
    void ckOnSelectNext(int index) override {
        int out = -1;
        ckGetBase()->ckSelectNextAt(index, &out);
        picks.push_back(index);
    }
    std::vector<int> picks;
    BOOL enable = 1;
};

class CandWindowTest : public BarTest {
protected:
    // The window goes first, while the main window and the command from the base fixture still
    // exist. The display mode is static, so a test that sets it to 2 would otherwise keep the
    // window hidden in later tests.
    void TearDown() override {
        window.reset();
        _CKMVar::sm_nMSelDpMode = 0;
        BarTest::TearDown();
    }
    // The n lines are identical and pass through the origin, so one pick there has n candidates.
    // The pick itself leaves the first as current, and only a higher index needs the extra step.
    PickOp* pickLines(int n, int current) {
        for (int i = 0; i < n; ++i)
            addLine({-10.0, 0.0}, {10.0, 0.0});
        PickOp* op = start(new PickOp);
        op->ckPreparePick(view);
        const tagDVT2D at{0.0, 0.0};
        CZlEnt* ent = nullptr;
        int index = -1;
        base()->ckSelectObj(0, &at, nullptr, &ent, &index, 0, 0, 0, 0);
        int out = -1;
        if (current > 0) base()->ckSelectNextAt(current, &out);
        return op;
    }
    // The fixture owns the window, so the returned pointer is valid only until window is reset or
    // open is called again.
    CDlgOpMuSel* open(CKOperate* op) {
        window = std::make_unique<CDlgOpMuSel>();
        EXPECT_TRUE(window->ckCreateFrame(frame));
        window->ckUpdateFromOpe(op);
        return window.get();
    }
    // The centre of cell i of the row.
    static QPoint cell(CMSelButton* b, int i) {
        // Each cell is followed by a gap of two pixels except the last, so adding 2 makes the
        // width divide evenly. A row 118 wide with six cells would give steps of 20 and put the
        // centre of cell 1 at x = 30.
        const int w = (b->width() + 2) / CMSelButton::kCells;
        return QPoint(w * i + w / 2, b->height() / 2);
    }
    std::unique_ptr<CDlgOpMuSel> window;
};

} // namespace

TEST_F(CandWindowTest, RowOfCellsZonesAndFrameSize) {
    // Three candidates fit in the row, so it starts at 0 without scroll zones. With eleven, the
    // row starts at 5, the last possible start (11 - 6), and shows 5 to 10 with the current 8
    // among them.
    struct Case {
        int n, current, first;
        bool zones;
    } cases[] = {{3, 1, 0, false}, {11, 8, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Removes the lines of the previous case, which would otherwise be candidates at the same
        // point.
        group()->ckEmpty();
        PickOp* op = pickLines(c.n, c.current);
        CDlgOpMuSel* w = open(op);
        CMSelButton* b = w->ckGetButton();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(w->ckGetFrame()->isVisible());
        EXPECT_EQ(w->ckGetFrame()->windowTitle(), CDlgOpMuSel::ckTitle(c.n));
        EXPECT_EQ(b->m_nCount, c.n);
        EXPECT_EQ(b->m_nCur, c.current);
        EXPECT_EQ(b->m_nFirst, c.first);
        QWidget* spinCtl = w->ckGetDialog()->GetDlgItem(CDlgOpMuSelWnd::IDC_SPIN);
        const int y = b->height() / 2;
        if (c.zones) {
            EXPECT_GE(w->ckGetFrame()->height(), spinCtl->geometry().bottom())
                << "the frame grows to the arrows";
            // Hit results below zero are not candidates: -2 is the left zone, -3 the right zone
            // and -1 a gap or a point outside. Without zones the same left edge already belongs to
            // candidate 0.
            EXPECT_EQ(b->ckHitTest(2, y), -2);
            EXPECT_EQ(b->ckHitTest(b->width() - 3, y), -3);
        } else {
            EXPECT_LT(w->ckGetFrame()->height(), spinCtl->y()) << "the arrows are cut off";
            EXPECT_EQ(b->ckHitTest(2, y), 0);
        }
        // Cells and the gaps between them.
        const int cw = (b->width() + 2) / CMSelButton::kCells;
        // The result is the candidate's index, not the cell's place in the row: the second cell
        // gives 1 for three candidates and 6 for eleven. The next check takes the last pixel of
        // that cell's step, which lies in the gap.
        EXPECT_EQ(b->ckHitTest(cw + cw / 2, y), c.first + 1);
        EXPECT_EQ(b->ckHitTest(2 * cw - 1, y), -1);
        EXPECT_EQ(b->ckHitTest(-1, y), -1);
        w->ckGetFrame()->grab().save(tvtest::artifactPath(QStringLiteral("candidates_%1.png").arg(c.n)));
        if (c.zones) {
            // Held over the right zone, the row moves one cell a tick until the last six show.
            b->ckScroll(-100);
            // A scroll far past the start stops at 0.
            EXPECT_EQ(b->m_nFirst, 0);
            const QPoint zone(b->width() - 3, y);
            // The cursor is moved as well as the event sent, and the ticks are tried only where
            // the platform really put it there.
            QCursor::setPos(b->mapToGlobal(zone));
            QTest::mouseMove(b, zone);
            EXPECT_EQ(b->m_nHot, -3);
            ASSERT_EQ(b->TimerInterval(CMSelButton::kZoneTimer), 200u);
            if (QCursor::pos() == b->mapToGlobal(zone)) {
                EXPECT_TRUE(b->FireTimer(CMSelButton::kZoneTimer));
                EXPECT_EQ(b->m_nFirst, 1);
                // Eight more ticks from 1 would lead to 9, but the row stops at 5, where the last
                // candidate is in view.
                for (int i = 0; i < 8; ++i)
                    b->FireTimer(CMSelButton::kZoneTimer);
                EXPECT_EQ(b->m_nFirst, c.n - CMSelButton::kCells);
            } else {
                ADD_FAILURE() << "the cursor cannot be placed here";
            }
        }
        window.reset();
        doc->ckOnEscape();
        spin(5);
    }
}

TEST_F(CandWindowTest, PressAndReleaseOnTheSameCellPicks) {
    PickOp* op = pickLines(3, 0);
    CDlgOpMuSel* w = open(op);
    CMSelButton* b = w->ckGetButton();
    ASSERT_NE(b, nullptr);
    const QPoint place = w->ckGetFrame()->geometry().topLeft();
    // Pressed on "2", released on "3": nothing.
    QTest::mousePress(b, Qt::LeftButton, {}, cell(b, 1));
    QTest::mouseRelease(b, Qt::LeftButton, {}, cell(b, 2));
    EXPECT_TRUE(op->picks.empty());
    // Past the last candidate: the last.
    QTest::mouseClick(b, Qt::LeftButton, {}, cell(b, 4));
    // Cell 4 is in the row but only candidates 0 to 2 exist, so the pick becomes 2.
    ASSERT_EQ(op->picks, (std::vector<int>{2}));
    EXPECT_EQ(b->m_nCur, 2);
    QTest::mouseClick(b, Qt::LeftButton, {}, cell(b, 1));
    EXPECT_EQ(op->picks, (std::vector<int>{2, 1}));
    // After a pick the window stays where it was, whatever the next place asked.
    const CPoint far(5, 5);
    w->ckPlaceWindow(&far);
    EXPECT_EQ(w->ckGetFrame()->geometry().topLeft(), place);
    // Select-next no longer possible: the idle pass hides the window.
    op->enable = 0;
    // Called directly, so the test need not wait for the application to become idle.
    w->ckGetDialog()->ckIdleCheck();
    EXPECT_FALSE(w->ckGetFrame()->isVisible());
    // The window also lets go of the command and does not just hide.
    EXPECT_EQ(w->ckGetOpe(), nullptr);
}

TEST_F(CandWindowTest, PlacementStaysOnTheScreensAndModeTwoNeverShows) {
    PickOp* op = pickLines(3, 0);
    CDlgOpMuSel* w = open(op);
    CKMiniFrameWnd* f = w->ckGetFrame();
    QRect all;
    for (QScreen* s : QGuiApplication::screens())
        all = all.united(s->geometry());
    // Five pixels inside the far corner of all screens together, so the window cannot fit there
    // and has to be moved back.
    const CPoint beyond(all.x() + all.width() - 5, all.y() + all.height() - 5);
    w->ckPlaceWindow(&beyond);
    // The whole window, its decoration included.
    EXPECT_EQ(f->frameGeometry().x() + f->frameGeometry().width(), all.x() + all.width());
    // Twenty pixels stay free at the bottom, while on the right the window may touch the edge.
    EXPECT_EQ(f->frameGeometry().y() + f->frameGeometry().height(), all.y() + all.height() - 20);
    const CPoint inside(30, 40);
    w->ckPlaceWindow(&inside);
    // A place with enough room is taken as it is, and it sets the corner of the content, without
    // the decoration measured above.
    EXPECT_EQ(f->geometry().topLeft(), QPoint(30, 40));
    _CKMVar::sm_nMSelDpMode = 2;
    // Hidden first, so the checks that follow show that neither an update nor a direct show brings
    // it back in mode 2.
    w->ckShow(0, 0);
    w->ckUpdateFromOpe(op);
    EXPECT_FALSE(f->isVisible());
    w->ckShow(1, 0);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(CandWindowTest, TheWindowGoesWithItsMainWindow) {
    // A main window of its own, so it can be deleted while the fixture's stays for the second half
    // of the test.
    auto* main = new QMainWindow;
    main->show();
    auto instance = std::make_unique<CDlgOpMuSel>();
    ASSERT_TRUE(instance->ckCreateFrame(main));
    ASSERT_TRUE(instance->ckHasWindow());
    instance->ckGetFrame()->setGeometry(QRect(QPoint(44, 33), instance->ckGetFrame()->size()));
    // Takes the candidate window with it while the instance lives on, so the instance must notice
    // the loss and not touch the window when it is destroyed later.
    delete main;
    EXPECT_FALSE(instance->ckHasWindow());
    instance.reset();
    // The place was kept, and the next window opens there.
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(tvui::ReadProfilePlacement(QStringView(CDlgOpMuSel::kPlacementKey), wp));
    EXPECT_EQ(wp.rcNormalPosition.left, 44);
    EXPECT_EQ(wp.rcNormalPosition.top, 33);
    CDlgOpMuSel again;
    ASSERT_TRUE(again.ckCreateFrame(frame));
    EXPECT_EQ(again.ckGetFrame()->geometry().topLeft(), QPoint(44, 33));
    // Closed explicitly while its main window still exists.
    again.ckDestroyWindow();
}

} // namespace rbartest
