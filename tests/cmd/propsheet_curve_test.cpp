// The curve modify pages over a real selection: the values shown, the undefined state, Apply as
// one undoable step of only the values the user set, the input ranges and the display precision
// of the values written back.

#include "propsheet_support.h"

#include "cmd/pages/prop_pg_curve.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/oval.h"
#include "db/draw/kui.h"
#include "tests/support/test_env.h"
#include "ui/kit/qn_edit.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <random>

using namespace sheettest;

namespace {

constexpr double kDeg = 0.017453292519943295;

class CurvePage : public SheetTest {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        m_decL = CKUi::sm_nDecL;
        m_decA = CKUi::sm_nDecA;
        CKUi::sm_nDecL = 3;
        CKUi::sm_nDecA = 3;
    }
    void TearDown() override {
        CKUi::sm_nDecL = m_decL;
        CKUi::sm_nDecA = m_decA;
        SheetTest::TearDown();
    }
    // Adds the entity as one step and selects it.
    template <class E>
    E* add(E* e) {
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(e, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        const int i = group()->ckGetEntCn() - 1;
        e->_ckSelOn();
        group()->_ckIncSelCnAr(e, i);
        return e;
    }
    CZlOval* oval(double a, double b, double angle) { return add(new CZlOval({0, 0}, a, b, angle)); }
    CZlHole* hole(double r, double angle, double ext) {
        auto* h = new CZlHole;
        h->r = r;
        h->m_dAngle = angle;
        h->m_dExtLen = ext;
        return add(h);
    }
    // The command of the selection kind with its page, the sheet shown.
    CKPropPage* open(int selKind, int pageKind) {
        begin(new CurveOp(group(), selKind, pageKind));
        sheetFrame()->ckShow(8);
        spin(0);
        return dynamic_cast<CKPropPage*>(sheet()->GetActivePage());
    }
    CqnEdit* edit(CKPropPage* page, int id) const { return dynamic_cast<CqnEdit*>(tvui::GetDlgItem(page, id)); }
    // Types the text into the edit as a person does, Enter after it.
    void type(CqnEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        spin(0);
    }
    void pressApply() {
        QWidget* apply = sheet()->GetApplyButton();
        ASSERT_NE(apply, nullptr);
        ASSERT_TRUE(apply->isVisible());
        ASSERT_TRUE(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        spin(0);
    }
    int m_decL = 3, m_decA = 3;
};

TEST_F(CurvePage, CircleRadiusShownDefinedOrUndefined) {
    struct Row {
        std::vector<double> radii;
        const char* text;
        bool undefined;
    } rows[] = {
        {{25.0}, "25", false},
        {{10.0, 10.0000005}, "10", false},
        {{10.0, 10.5}, nullptr, true},
        {{1e7, 1e7 + 9e-7}, nullptr, false},
        {{1e7, 1e7 + 1.1e-6}, nullptr, true},
        {{0.001234}, "0.001", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.radii.front());
        doc->ckClearSel(0, 2, 0);
        for (double radius : r.radii) add(new CZlCirc({0, 0}, radius));
        CKPropPage* page = open(3, 10005);
        ASSERT_NE(dynamic_cast<CKPropPgTvCirc*>(page), nullptr);
        CqnEdit* e = edit(page, 6875);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(bool(e->IsUnDefState()), r.undefined);
        if (r.text) { EXPECT_EQ(e->text(), QString::fromLatin1(r.text)); }
    }
}

TEST_F(CurvePage, EllipseApplyKeepsUndefinedRadiusAndIsOneStep) {
    CZlOval* a = oval(10.0, 5.0, 0.0);
    CZlOval* b = oval(12.0, 5.0, 0.0);
    CKPropPage* page = open(5, 10007);
    ASSERT_NE(dynamic_cast<CKPropPgTvOval*>(page), nullptr);
    EXPECT_TRUE(edit(page, 6876)->IsUnDefState());
    EXPECT_FALSE(edit(page, 6877)->IsUnDefState());
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    type(edit(page, 6877), QStringLiteral("6"));
    type(edit(page, 6862), QStringLiteral("90"));
    // Enter in the angle goes back to radius 1 and applies nothing.
    EXPECT_EQ(QApplication::focusWidget(), edit(page, 6876));
    EXPECT_EQ(b->b, 5.0);

    const QImage shot = sheetFrame()->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("propsheet_oval_page.png"))));

    pressApply();
    EXPECT_EQ(a->a, 10.0);
    EXPECT_EQ(b->a, 12.0);
    EXPECT_DOUBLE_EQ(a->b, 6.0);
    EXPECT_DOUBLE_EQ(b->b, 6.0);
    EXPECT_EQ(a->angle, 1.5707963267948966);
    EXPECT_EQ(b->angle, 1.5707963267948966);
    ASSERT_TRUE(base()->ckIsUndoAble());
    doc->ckOnEditUndo(nullptr);
    EXPECT_EQ(a->b, 5.0);
    EXPECT_EQ(b->b, 5.0);
    EXPECT_EQ(a->angle, 0.0);
    EXPECT_EQ(b->angle, 0.0);
}

TEST_F(CurvePage, OutOfRangeValuesBlockApply) {
    struct Row {
        int selKind, pageKind, id;
        const char* text;
    } rows[] = {{3, 10005, 6875, "0"}, {5, 10007, 6862, "400"}, {7, 10008, 6878, "-1"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        doc->ckClearSel(0, 2, 0);
        if (r.selKind == 3) add(new CZlCirc({0, 0}, 5.0));
        if (r.selKind == 5) oval(8.0, 4.0, 0.5);
        if (r.selKind == 7) hole(5.0, 0.5, 1.0);
        CKPropPage* page = open(r.selKind, r.pageKind);
        CqnEdit* e = edit(page, r.id);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        // Typed, not yet confirmed: the edit holds the error.
        QTest::keyClicks(e, QString::fromLatin1(r.text));
        spin(0);
        page->m_bChanged = TRUE;
        EXPECT_TRUE(page->ckCheckInput());
        EXPECT_FALSE(page->OnApply());
        CqnEdit::QNEDIT_ERRNO = nullptr;
    }
}

// With three angle decimals a typed angle is compared with the stored one in degrees at that
// precision: 30.02 replaces 30, 30.0001 does not (it shows as 30.000).
TEST_F(CurvePage, HoleAngleWrittenBackAtDisplayPrecision) {
    struct Row {
        const char* typed;
        double expectDeg;
    } rows[] = {{"30.02", 30.02}, {"30.0001", 30.0}, {"30.05", 30.05}, {"45", 45.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        doc->ckClearSel(0, 2, 0);
        CZlHole* h = hole(5.0, 30.0 * kDeg, 1.0);
        CKPropPage* page = open(7, 10008);
        ASSERT_NE(dynamic_cast<CKPropPgTvHole*>(page), nullptr);
        type(edit(page, 6862), QString::fromLatin1(r.typed));
        pressApply();
        EXPECT_NEAR(h->m_dAngle, r.expectDeg * kDeg, 1e-15) << h->m_dAngle / kDeg;
        if (r.expectDeg == 30.0) { EXPECT_EQ(h->m_dAngle, 30.0 * kDeg); }
        EXPECT_EQ(h->r, 5.0);
        EXPECT_EQ(h->m_dExtLen, 1.0);
    }
}

// Values the user did not touch keep their full precision at every scale, also close to the
// undefined limit of 1e-6.
TEST_F(CurvePage, UntouchedValuesKeepFullPrecision) {
    std::mt19937 rng(5309);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> len(0.1 * scale, 10.0 * scale);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " #" << k);
            doc->ckClearSel(0, 2, 0);
            const double r1 = len(rng), r2 = len(rng), angle = 0.123456789;
            CZlOval* a = oval(r1, r2, angle);
            CZlOval* b = oval(r1 + 0.9e-6, r2, angle); // still counts as the same radius 1
            CKPropPage* page = open(5, 10007);
            EXPECT_FALSE(edit(page, 6876)->IsUnDefState());
            type(edit(page, 6862), QStringLiteral("33"));
            pressApply();
            EXPECT_EQ(a->a, r1);
            EXPECT_NEAR(b->a, r1, 1e-6);
            EXPECT_EQ(a->b, r2);
            EXPECT_EQ(b->b, r2);
            EXPECT_EQ(a->angle, 33.0 * kDeg);
        }
    }
}

TEST_F(CurvePage, CircleRadiusTakesAFormula) {
    add(new CZlCirc({0, 0}, 4.0));
    CKPropPage* page = open(3, 10005);
    type(edit(page, 6875), QStringLiteral("2*3.5"));
    // The document's apply command goes through the frame.
    sheetFrame()->ckApplyAll();
    auto* c = dynamic_cast<CZlCirc*>(group()->ckGetEntAt(group()->ckGetEntCn() - 1));
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->r, 7.0);
}

} // namespace
