// The point request of 1701: a click reports the snapped point (the pointer in the free mode)
// with result 1, a right click 0 and the caller's point kept, another command replacing the
// request 2; corner and line requests start from the caller's first point and ignore clicks
// in other drawings.

#include "opauto_support.h"

#include "cmd/ops/core/op_get_point.h"
#include "cmd/ops/draw/op_in_line.h"
#include "db/core/base.h"
#include "tests/support/test_env.h"

namespace {

class PointRequestTest : public opauto::AutoTest {
protected:
    void SetUp() override {
        AutoTest::SetUp();
        if (HasFatalFailure()) return;
        m_attrMsg = CKOxDa::sm_uAttrMsgX;
        m_attrOp = CKOxDa::sm_uAttrOpX;
        CKOxDa::sm_uAttrMsgX = 0;
        CKOxDa::sm_uAttrOpX = 0;
    }
    void TearDown() override {
        CKOxDa::sm_uAttrMsgX = m_attrMsg;
        CKOxDa::sm_uAttrOpX = m_attrOp;
        AutoTest::TearDown();
    }
    CXPointResult request(const CXPointRequest& r, std::function<void()> action) {
        whileWaiting(std::move(action));
        return cxRequestPoint(*docA, r);
    }
    static void expectNear(const tagDVT2D& a, const tagDVT2D& b, double tol) {
        EXPECT_NEAR(a.x, b.x, tol);
        EXPECT_NEAR(a.y, b.y, tol);
    }

private:
    unsigned m_attrMsg = 0, m_attrOp = 0;
};

// Near the end of a line the snapping modes report the end; the free mode the pointer.
TEST_F(PointRequestTest, ClickReportsThePointOfTheMode) {
    addLine({0, 0}, {40, 0});
    _CKMVar::sm_iPmode = 2;
    struct Case {
        int mode;
        tagDVT2D expected;
    };
    const Case cases[] = {{0, {40, 0}}, {1, {41, 1}}, {2, {40, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CXPointRequest r;
        r.mode = c.mode;
        r.current = {-7, -8};
        const CXPointResult got = request(r, [this] { clickAt({41, 1}); });
        EXPECT_EQ(got.status, 1);
        expectNear(got.point, c.expected, 1e-9);
        expectNear(CKOxDa::sm_vtOut, c.expected, 1e-9);
        expectNear(base()->ckGetCurrentVt(), c.expected, 1e-9);
        auto* op = dynamic_cast<CXOpGetPoint*>(current());
        ASSERT_NE(op, nullptr) << "the request stays the current command";
        EXPECT_EQ(op->ckIsPmodeEnabled() != 0, c.mode != 1);
        EXPECT_EQ(op->ckGetStepMessageID(), 10770u);
    }
}

TEST_F(PointRequestTest, RightClickCancelsAndKeepsTheCallersPoint) {
    CKOxDa::sm_vtOut = {123, 456};
    CXPointRequest r;
    r.current = {-7, -8};
    const CXPointResult got = request(r, [this] { clickAt({10, 10}, Qt::RightButton); });
    EXPECT_EQ(got.status, 0);
    expectNear(got.point, {-7, -8}, 0);
    expectNear(CKOxDa::sm_vtOut, {123, 456}, 0);
    // The caller's point becomes current.
    expectNear(base()->ckGetCurrentVt(), {-7, -8}, 1e-12);
}

TEST_F(PointRequestTest, AnotherCommandReplacingTheRequestAnswers2) {
    CXPointRequest r;
    r.current = {1, 2};
    const CXPointResult got = request(r, [this] { command(1091); });
    EXPECT_EQ(got.status, 2);
    expectNear(got.point, {1, 2}, 0);
    EXPECT_NE(dynamic_cast<CKOpInLine*>(current()), nullptr);
}

// The corner request draws its rectangle from the caller's point and reports the second
// corner; a click in the other drawing is ignored and the request keeps waiting.
TEST_F(PointRequestTest, CornerIgnoresAnotherDrawingsClicks) {
    openSecond();
    ASSERT_FALSE(HasFatalFailure());
    useWindow(viewA);
    CXPointRequest r;
    r.mode = 3;
    r.start = {-20, -15};
    bool ignored = false;
    const CXPointResult got = request(r, [&] {
        auto* mine = dynamic_cast<CXOpGetPoint*>(docA->ckGetOperate());
        auto* other = dynamic_cast<CXOpGetPoint*>(docB->ckGetOperate());
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(mine->ckGetCursorID(), 7015);
        EXPECT_EQ(mine->ckGetStepMessageID(), 10752u);
        EXPECT_EQ(mine->m_pvtPoint[0].x, -20.0);
        EXPECT_EQ(mine->m_pvtPoint[0].y, -15.0);
        useWindow(viewB);
        clickAt({5, 5});
        ignored = m_app->ckCurrentAutoWait() != 0;
        useWindow(viewA);
        moveTo({25, 12});
        moveTo({30, 10});
        spin(20);
        view->ckGetScreenImage().save(tvtest::artifactPath(QStringLiteral("opauto_corner_request.png")));
        clickAt({30, 10});
    });
    EXPECT_TRUE(ignored) << "the other drawing's click left the request waiting";
    EXPECT_EQ(got.status, 1);
    expectNear(got.point, {30, 10}, 1e-9);
}

// Without the own-document switch a point request takes a click in any drawing.
TEST_F(PointRequestTest, OwnDocumentSwitchDecidesForPlainPoints) {
    openSecond();
    ASSERT_FALSE(HasFatalFailure());
    for (bool own : {false, true}) {
        SCOPED_TRACE(own);
        useWindow(viewA);
        CXPointRequest r;
        r.ownDocOnly = own;
        bool waiting = false;
        const CXPointResult got = request(r, [&] {
            useWindow(viewB);
            clickAt({5, 5});
            waiting = m_app->ckCurrentAutoWait() != 0;
            if (waiting) {
                useWindow(viewA);
                clickAt({-5, -5});
            }
        });
        EXPECT_EQ(waiting, own);
        EXPECT_EQ(got.status, 1);
        expectNear(got.point, own ? tagDVT2D{-5, -5} : tagDVT2D{5, 5}, 1e-9);
    }
}

} // namespace

namespace {

// The line request starts its rubber line at the caller's point and reports the end.
TEST_F(PointRequestTest, LineRequestReportsTheEnd) {
    for (double s : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(s);
        setScale(2.0 / s);
        CXPointRequest r;
        r.mode = 4;
        r.start = {-10 * s, 5 * s};
        const CXPointResult got = request(r, [&] {
            auto* op = dynamic_cast<CXOpGetPoint*>(current());
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->ckGetCursorID(), 7015);
            EXPECT_EQ(op->ckGetStepMessageID(), 10770u);
            moveTo({20 * s, 35 * s});
            CKDReg2D reg;
            ASSERT_TRUE(op->ckGetOpeReg2D(reg));
            EXPECT_NEAR(reg.vmin.x, -10 * s, 1e-9 * s);
            EXPECT_NEAR(reg.vmax.y, 35 * s, 1e-9 * s);
            clickAt({20 * s, 35 * s});
        });
        EXPECT_EQ(got.status, 1);
        expectNear(got.point, {20 * s, 35 * s}, 1e-9 * s);
    }
}

} // namespace
