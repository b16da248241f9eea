// The loop a user picks for the Document object's loop request, handed to a script by the
// database facade as an outline: clicked inside a closed shape on the real main window, ended
// with the option bar's execute button; the selection's area beside the measuring command's;
// property items of the selection marking the drawing modified.

#include "automation_doc_fixture.h"

#include "app/program_doc.h"
#include "automation/base_x.h"
#include "automation/prop_ar_x.h"
#include "automation/sub_ent_grp_x.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "cmd/ops/measure/op_cal.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "tests/support/test_env.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"

#include <QImage>
#include <QTest>
#include <QTimer>

#include <cmath>

using plat::PDispatch;
using plat::PInvokeKind;
using plat::PVariant;
using tvtest::AutomationDocTest;

namespace {

class OutlineHandOverTest : public AutomationDocTest {
protected:
    void SetUp() override {
        AutomationDocTest::SetUp();
        if (HasFatalFailure()) return;
        view = doc->ckGetFirstView();
        ASSERT_NE(view, nullptr);
        m_alsoInLoop = _CKMVar::sm_bAlsoInLoop;
        _CKMVar::sm_bAlsoInLoop = 0;
    }
    void TearDown() override {
        _CKMVar::sm_bAlsoInLoop = m_alsoInLoop;
        AutomationDocTest::TearDown();
    }
    PVariant call(PDispatch* obj, const char* name, std::vector<PVariant> args = {},
                  PInvokeKind kind = PInvokeKind::Method) {
        return invokeOn(obj, name, std::move(args), kind);
    }
    void clickAt(tagDVT2D p) {
        CPoint d;
        view->kMMtoIDC(p, d);
        const QPoint at = view->mapTo(view->window(), QPoint(d.x, d.y));
        QWindow* w = view->window()->windowHandle();
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, {}, at + QPoint(1, 0));
        QTest::mouseEvent(QTest::MouseMove, w, Qt::NoButton, {}, at);
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    }
    // The shown control of the command's option bar with the item id, or null.
    QWidget* barControl(int id) const {
        for (auto* bar : frame->findChildren<CorRubberBar*>()) {
            if (!bar->isVisible()) continue;
            for (auto* b : bar->findChildren<QWidget*>())
                if (b->isVisible() && (tvui::GetDlgCtrlID(b) & int(RBC_MASK)) == id) return b;
        }
        return nullptr;
    }
    // The outline the facade hands over, with its flag.
    CxSubEntGrp* outline(PDispatch* facade, int16_t& ok, PVariant& keep) {
        ok = 7;
        keep = call(facade, "GetSubEntGrpFromSelLoop", {PVariant::refShort(&ok)});
        return dynamic_cast<CxSubEntGrp*>(keep.obj.get());
    }

    // The loop-area measuring command.
    static constexpr UINT kAreaCmd = 1344;

    CZilView* view = nullptr;

private:
    int m_alsoInLoop = 0;
};

} // namespace

TEST_F(OutlineHandOverTest, LoopPickedInsideASquareBecomesTheOutline) {
    CZlEntGrp* grp = doc->ckGetDBase()->thisEntGrp();
    const double x0 = 40, y0 = 30, s = 60;
    const tagDVT2D p[] = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
    for (int i = 0; i < 4; ++i) grp->ckInc(new CZlLine(_CZlEntAttr(), p[i], p[(i + 1) % 4]), 1, 0, nullptr);
    view->update();
    spin(20);
    PVariant dbArg = call(doc, "DB", {}, PInvokeKind::Get);
    PDispatch* facade = dbArg.obj.get();
    ASSERT_NE(facade, nullptr);

    // Nothing picked yet: an empty outline and 0.
    int16_t ok = 0;
    PVariant keep;
    CxSubEntGrp* none = outline(facade, ok, keep);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(none->thisSubGrp().ckGetCn(), 0);

    // The request, answered by a click inside the square and the bar's execute button.
    bool clicked = false;
    // Should the button not end it, the wait ends with the default command.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [this] { doc->ckCmdToolDefault(); });
    QTimer::singleShot(0, [&] {
        clickAt({x0 + s / 3, y0 + s / 4});
        spin(30);
        const QImage shot = frame->grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("automation_outline_loop.png"))));
        QWidget* exec = barControl(23);
        clicked = exec && exec->isEnabled();
        if (clicked) QTest::mouseClick(exec, Qt::LeftButton, {}, exec->rect().center());
        guard.start(clicked ? 5000 : 0);
    });
    EXPECT_EQ(call(doc, "OpSelLoop", {PVariant::fromShort(1)}).i2, 1);
    guard.stop();
    EXPECT_TRUE(clicked) << "the execute button was enabled by the loop";

    CxSubEntGrp* got = outline(facade, ok, keep);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(got->thisSubGrp().ckGetCn(), 4);
    double area = 0;
    std::vector<double> c{0, 0}, m{0, 0}, lo{0, 0}, hi{0, 0};
    EXPECT_EQ(call(got, "CalArea",
                   {PVariant::refDouble(&area), PVariant::refArray(&c), PVariant::refArray(&m),
                    PVariant::refArray(&lo), PVariant::refArray(&hi)})
                  .i2,
              1);
    EXPECT_NEAR(area, s * s, 1e-9 * s * s);
    EXPECT_NEAR(c[0], x0 + s / 2, 1e-9 * s);
    EXPECT_NEAR(c[1], y0 + s / 2, 1e-9 * s);
    // The selection's own area measures the same loop.
    std::vector<double> c2{0, 0}, m2{0, 0}, lo2{0, 0}, hi2{0, 0};
    double area2 = 0;
    EXPECT_EQ(call(facade, "CalSLoopArea",
                   {PVariant::refDouble(&area2), PVariant::refArray(&c2), PVariant::refArray(&m2),
                    PVariant::refArray(&lo2), PVariant::refArray(&hi2)})
                  .i2,
              1);
    EXPECT_NEAR(area2, area, 1e-9 * area);
    EXPECT_NEAR(m2[0], m[0], 1e-9 * std::fabs(m[0]));
    EXPECT_EQ(grp->ckGetEntCn(), 4) << "the request adds nothing";
}

// The selection's area through the facade is the measuring command's: a 10 x 10 square measured
// by the area command through a click inside it, then its four lines selected by a script.
TEST_F(OutlineHandOverTest, SelectionAreaEqualsTheMeasuringCommand) {
    CZlEntGrp* grp = doc->ckGetDBase()->thisEntGrp();
    const double x0 = 35, y0 = 25, s = 10;
    const tagDVT2D p[] = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
    for (int i = 0; i < 4; ++i) grp->ckInc(new CZlLine(_CZlEntAttr(), p[i], p[(i + 1) % 4]), 1, 0, nullptr);
    view->update();
    spin(20);
    tvui::SendMessage(frame, WM_COMMAND, kAreaCmd, 0);
    spin(30);
    auto* cmd = dynamic_cast<CKOpCalArea*>(doc->ckGetOperate());
    ASSERT_NE(cmd, nullptr);
    clickAt({x0 + s / 3, y0 + s / 4});
    spin(30);
    ASSERT_NEAR(cmd->m_dArea, s * s, 1e-9 * s * s) << "the command measured the square";
    const double area = cmd->m_dArea, ix = cmd->m_dMomentX, iy = cmd->m_dMomentY;
    const tagDVT2D c = cmd->m_vtCentroid;
    doc->ckCmdToolDefault();
    spin(20);

    PVariant dbArg = call(doc, "DB", {}, PInvokeKind::Get);
    PDispatch* facade = dbArg.obj.get();
    ASSERT_NE(facade, nullptr);
    PVariant list = call(facade, "NewIndexArray", {}, PInvokeKind::Get);
    for (int i = 0; i < 4; ++i) call(list.obj.get(), "Add", {PVariant::fromLong(i)});
    EXPECT_TRUE(call(facade, "SelOnArray", {list, PVariant::fromBool(false)}).b);
    double got = 0;
    std::vector<double> gc{0, 0}, gm{0, 0}, lo{0, 0}, hi{0, 0};
    ASSERT_EQ(call(facade, "CalSLoopArea",
                   {PVariant::refDouble(&got), PVariant::refArray(&gc), PVariant::refArray(&gm),
                    PVariant::refArray(&lo), PVariant::refArray(&hi)})
                  .i2,
              1);
    EXPECT_NEAR(got, area, 1e-12 * area);
    EXPECT_NEAR(gc[0], c.x, 1e-12 * s);
    EXPECT_NEAR(gc[1], c.y, 1e-12 * s);
    EXPECT_NEAR(gm[0], ix, 1e-12 * ix);
    EXPECT_NEAR(gm[1], iy, 1e-12 * iy);
    EXPECT_NEAR(ix, std::pow(s, 4) / 12, 1e-9 * ix);
}

// Property items a script gives to or takes from the selection change the drawing: closing it
// then asks to save.
TEST_F(OutlineHandOverTest, PropertyItemsOfTheSelectionMarkTheDrawingModified) {
    CZlEntGrp* grp = doc->ckGetDBase()->thisEntGrp();
    grp->ckInc(new CZlLine(_CZlEntAttr(), tagDVT2D{0, 0}, tagDVT2D{10, 0}), 1, 0, nullptr);
    PVariant dbArg = call(doc, "DB", {}, PInvokeKind::Get);
    PDispatch* facade = dbArg.obj.get();
    ASSERT_NE(facade, nullptr);
    auto* props = new CxPropAr;
    props->thisProp().ckAddItem(u"part", u"A-1");
    PVariant propArg = PVariant::fromObject(plat::PDispRef::adopt(props));
    doc->SetModifiedFlag(FALSE);
    EXPECT_EQ(call(facade, "SSetPropArray", {propArg}).i2, 0) << "nothing selected";
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(call(facade, "SelOnEnt", {PVariant::fromLong(0)}).b);
    EXPECT_EQ(call(facade, "SSetPropArray", {propArg}).i2, 1);
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(FALSE);
    EXPECT_EQ(call(facade, "SDelPropItem", {PVariant::fromString(QStringLiteral("other"))}).i2, 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(call(facade, "SDelPropItem", {PVariant::fromString(QStringLiteral("part"))}).i2, 1);
    EXPECT_TRUE(doc->IsModified());
}
