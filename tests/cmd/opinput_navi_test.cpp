// The overlay input model through the view: the navigation of a move, click acceptance, the
// navigation cursors, the two-element intersection and the point-mode answers of a command.

#include "opinput_support.h"

#include <cmath>

namespace opinput {

namespace {

// A command with its own point-mode flags.
class FlagsOp : public PointOp {
public:
    FlagsOp(unsigned flags, int cmdId) : PointOp(true), m_flags(flags), m_cmd(cmdId) {}
    unsigned ckGetPmodeFlags() override { return m_flags; }
    int ckGetCmdID() const override { return m_cmd ? m_cmd : PointOp::ckGetCmdID(); }

private:
    unsigned m_flags;
    int m_cmd;
};

} // namespace

// Acceptance where nothing is under the pointer, by mode: the free mode always, the
// automatic mode only with free points, other modes that find nothing never.
TEST_F(InputTest, OverlayClicksWithNothingUnderThePointer) {
    struct Case {
        int mode, free;
        bool accepted;
    } const cases[] = {{0, 0, true}, {1, 1, true}, {1, 0, false}, {2, 1, false}, {6, 1, false}, {3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " free " << c.free);
        _CKMVar::sm_iPmode = c.mode;
        _CKMVar::sm_bAutoOptFree = c.free;
        PointOp* op = startPoints(true);
        clickAt({25, 15});
        EXPECT_EQ(op->points.size(), c.accepted ? 1u : 0u);
    }
}

// A move near the end of a line navigates to it and the click enters the navigated point.
TEST_F(InputTest, OverlayMoveNavigatesAndTheClickTakesTheNavigatedPoint) {
    addLine({0, 0}, {40, 0});
    _CKMVar::sm_iPmode = 2;
    PointOp* op = startPoints(true);
    moveTo({41, 1});
    EXPECT_NE(op->m_navi.m_iSnapKind, 0);
    EXPECT_NEAR(op->m_navi.m_vtNavi.x, 40.0, 1e-9);
    EXPECT_NEAR(op->m_navi.m_vtNavi.y, 0.0, 1e-9);
    pressAt({41, 1});
    releaseAt({41, 1});
    ASSERT_EQ(op->points.size(), 1u);
    EXPECT_NEAR(op->points[0].x, 40.0, 1e-9);
    EXPECT_NEAR(op->points[0].y, 0.0, 1e-9);
}

// Ctrl after the first point in the overlay model: the lock and its guide bit.
TEST_F(InputTest, OverlayCtrlLockSetsTheGuideBits) {
    _CKMVar::sm_iPmode = 0;
    PointOp* op = startPoints(true);
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    moveTo({10, 3}, Qt::ControlModifier);
    EXPECT_NEAR(op->m_vtInput.y, 0.0, 1e-9);
    EXPECT_EQ(op->m_navi.m_uGuide & 0x300u, 0x100u);
    moveTo({3, 10}, Qt::ControlModifier);
    EXPECT_NEAR(op->m_vtInput.x, 0.0, 1e-9);
    EXPECT_EQ(op->m_navi.m_uGuide & 0x300u, 0x200u);
    // A lock with nothing navigated refuses the click until the command has a state.
    EXPECT_EQ(op->ckIsNaviTermOK(), 0);
    op->m_navi.m_uNaviEnt = 256;
    EXPECT_EQ(op->ckIsNaviTermOK(), 1);
}

// The navigation cursor after a move, shown through the view (posted WM_USER+2051), with the
// snap-area substitutions.
TEST_F(InputTest, NavigationCursorsAfterAMove) {
    addLine({0, 0}, {40, 0});
    struct Case {
        int mode, free, regSw, regSize;
        tagDVT2D at;
        UINT cursor;
    } const cases[] = {
        {1, 1, 1, 1, {90, 90}, 7014}, {1, 1, 1, 0, {90, 90}, 7027}, {1, 1, 1, 2, {90, 90}, 7022},
        {1, 0, 1, 1, {90, 90}, 7032}, {1, 0, 1, 0, {90, 90}, 7034}, {1, 0, 1, 2, {90, 90}, 7033},
        {2, 1, 1, 1, {90, 90}, 7032}, {2, 1, 0, 1, {41, 1}, 6405},    {0, 1, 1, 0, {90, 90}, 7013},
        {3, 1, 0, 1, {90, 90}, 6455}, {4, 1, 0, 1, {20, 1}, 6407},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " free " << c.free << " switch " << c.regSw << " size "
                                        << c.regSize);
        _CKMVar::sm_iPmode = c.mode;
        _CKMVar::sm_bAutoOptFree = c.free;
        _CKMVar::sm_bPmodeRegSw = c.regSw;
        _CKMVar::sm_iPmodeRegSize = c.regSize;
        startPoints(true);
        moveTo(c.at);
        spin(10);
        EXPECT_EQ(view->ckGetCursorID(), c.cursor);
    }
}

// The cursors of commands without point modes: the selection cursors and the plain one.
TEST_F(InputTest, CursorsOfCommandsWithoutPointModes) {
    _CKMVar::sm_iPmode = 1;
    struct Case {
        unsigned flags;
        int cmd;
        UINT naviEnt;
        UINT cursor;
    } const cases[] = {{0x0, 0, 0, 6400}, {0x2, 0, 0, 6401}, {0x2, 0, 0x200, 7028}, {0x2, 0, 0xA00, 7028},
                       {0x2, 1011, 0x200, 7013}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.naviEnt);
        auto* op = start(new FlagsOp(c.flags, c.cmd));
        op->m_navi.m_uNaviEnt = c.naviEnt;
        op->ckOnSetNaviCursor(view);
        EXPECT_EQ(view->ckGetCursorID(), c.cursor);
    }
}

// The answers of ckGetPmode for the point-mode flags, Alt and the automatic options.
TEST_F(InputTest, PointModeOfAMove) {
    _CKMVar::sm_uAutoOpt = 0x3F8;
    _CKMVar::sm_bAutoOld = 0;
    struct Case {
        unsigned flags;
        int pmode;
        UINT mouse;
        int mode;
        unsigned autoOpt, extra;
    } const cases[] = {
        {0x201, 1, 0, 1, 0x3F0, 0},     {0x201, 1, 0x20, 0, 0, 0},     {0x201, 0, 0x20, 1, 0x3F0, 0},
        {0x201, 4, 0, 4, 0x3F0, 0},     {0x201, 2, 0, 2, 0, 0},        {0x301, 1, 0, 1, 0x3F0, 15},
        {0x001, 1, 0, 1, 0, 0},         {0x200, 1, 0, 0, 0, 0},        {0x203, 1, 0, 1, 0x3F0, 0xF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " mode " << c.pmode << " mouse " << c.mouse);
        _CKMVar::sm_iPmode = c.pmode;
        auto* op = start(new FlagsOp(c.flags, 0));
        int mode = -1;
        unsigned autoOpt = 1, extra = 1;
        op->ckGetPmode(c.mouse, &mode, &autoOpt, &extra);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(autoOpt, c.autoOpt);
        EXPECT_EQ(extra, c.extra);
    }
}

// Combined guides count as a point; the guide index table; single guides do not.
TEST_F(InputTest, CombinedGuidesMakeAPointValid) {
    _CKMVar::sm_iPmode = 2;
    PointOp* op = startPoints(true);
    const std::pair<UINT, UINT> combined[] = {{0x30, 6409}, {0x50, 6417}, {0x90, 6420}, {0x110, 6423}, {0x60, 6425},
                                              {0xA0, 6427}, {0x220, 6429}, {0xC0, 6431}, {0x180, 6435}, {0x280, 6436}};
    op->m_navi.m_iPmode = 2;
    op->m_navi.m_iSnapKind = 0;
    for (const auto& [guide, cursor] : combined) {
        op->m_navi.m_uGuide = guide;
        EXPECT_EQ(op->ckIsNaviPointValid(), 1) << std::hex << guide;
        op->ckOnSetNaviCursor(view);
        EXPECT_EQ(view->ckGetCursorID(), cursor) << std::hex << guide;
    }
    // One guide alone with nothing snapped: not valid, the invalid guide cursors.
    const std::pair<UINT, UINT> single[] = {{0x10, 6447}, {0x20, 6449}, {0x40, 6450}, {0x80, 6451}};
    for (const auto& [guide, cursor] : single) {
        op->m_navi.m_uGuide = guide;
        EXPECT_EQ(op->ckIsNaviPointValid(), 0) << std::hex << guide;
        op->ckOnSetNaviCursor(view);
        EXPECT_EQ(view->ckGetCursorID(), cursor) << std::hex << guide;
    }
}

// The intersection of two picked elements: the first click picks the first element and
// enters no point; the second click enters the crossing. A right click after the first pick
// drops it and keeps the command.
TEST_F(InputTest, TwoElementIntersection) {
    // Two lines crossing at (20, 10), picked far from the crossing.
    addLine({0, 0}, {40, 20});
    addLine({0, 20}, {40, 0});
    _CKMVar::sm_iPmode = 5;
    PointOp* op = startPoints(true);
    clickAt({4, 2});
    EXPECT_TRUE(op->points.empty());
    EXPECT_EQ(op->m_navi.m_nPickCn, 1);
    QString prompt;
    op->ckGetStatusMessage(prompt);
    EXPECT_TRUE(prompt.contains(QStringLiteral("[2要素交点：第2]"))) << prompt.toStdString();
    clickAt({36, 2});
    ASSERT_EQ(op->points.size(), 1u);
    EXPECT_NEAR(op->points[0].x, 20.0, 1e-9);
    EXPECT_NEAR(op->points[0].y, 10.0, 1e-9);

    // Again, dropped by a right click.
    clickAt({4, 2});
    ASSERT_EQ(op->m_navi.m_nPickCn, 1);
    const int step = op->ckGetPoint();
    clickAt({4, 2}, Qt::RightButton);
    spin(10);
    EXPECT_EQ(op->m_navi.m_nPickCn, 0);
    EXPECT_EQ(doc->ckGetOperate(), op);
    EXPECT_EQ(op->ckGetPoint(), step);
}

} // namespace opinput
