// The stepwise execution page of 1551 in the property sheet, driven through its controls: a
// formula's undetermined variables asked for one by one, the execute button of a record whose
// variables are all known, the skip button, and the mode buttons locked during a step run.

#include "paramexe_support.h"
#include "tests/support/test_env.h"

#include "cmd/app/doc.h"
#include "cmd/ops/param/op_param_exe_ss.h"
#include "cmd/pages/prop_pg_param.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "ui/kit/prop_sheet.h"
#include "ui/kit/qn_edit.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace paramexetest {
namespace {

using Page = CKPropPgParamExeSS;

class ExeStepPage : public ParamExeTest {
protected:
    void SetUp() override {
        CkPropertySheet::sm_PinOn = 0;
        ParamExeTest::SetUp();
    }
    void TearDown() override {
        ParamExeTest::TearDown();
        CkPropertySheet::sm_PinOn = 0;
    }
    Page* startWithPage() {
        m_op = run<CKOpParamExeSS>(CKOpParamExeSS::kCmdSS, false);
        if (!m_op) return nullptr;
        doc->ckChangePropSheet(1, 0);
        if (CKSheetFrame* f = doc->ckGetSheetFrame()) f->ckShow(8);
        spin(20);
        return page();
    }
    Page* page() const {
        CKSheetFrame* f = doc ? doc->ckGetSheetFrame() : nullptr;
        CKPropSheet* s = f ? f->ckGetPropSheet() : nullptr;
        return s && s->GetPageCount() == 1 ? dynamic_cast<Page*>(s->GetPage(0)) : nullptr;
    }
    QWidget* item(int id) const { return page() ? page()->GetDlgItem(UINT(id)) : nullptr; }
    bool shown(int id) const { return item(id) && item(id)->isVisible(); }
    QString text(int id) const {
        auto* e = dynamic_cast<CqnEdit*>(item(id));
        return e ? e->text() : QStringLiteral("<none>");
    }
    void enter(int id, const QString& value) {
        auto* e = dynamic_cast<CqnEdit*>(item(id));
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, value);
        QTest::keyClick(e, Qt::Key_Return);
        spin(20);
    }
    void click(int id) {
        QWidget* w = item(id);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        spin(20);
    }
    bool running() const { return current() == m_op; }

    CKOpParamExeSS* m_op = nullptr;
};

TEST_F(ExeStepPage, AFormulaAsksForItsVariablesThenExecutes) {
    addParam(0, QStringLiteral("L3=L1+L2"), 1);
    addParam(10, QStringLiteral("K"), 2);
    addParam(20, QStringLiteral("M=K+1"), 3);
    Page* p = startWithPage();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetCaption(), QStringLiteral(u"実行"));
    p->ckUpdatePage(0);
    // L1 and L2 are undetermined: "未確定変数入力" with the last of them and a change of 0.
    EXPECT_TRUE(shown(Page::IDC_UNSET_LABEL));
    EXPECT_FALSE(shown(Page::IDC_ORDER));
    EXPECT_FALSE(shown(Page::IDC_EXECUTE));
    EXPECT_EQ(text(Page::IDC_TEXT), QStringLiteral("L2"));
    EXPECT_EQ(text(Page::IDC_CHANGE), QStringLiteral("0"));
    EXPECT_TRUE(item(Page::IDC_MODE1)->isEnabled());
    // The page fits in the sheet's frame, the skip button's row too.
    QWidget* frame = doc->ckGetSheetFrame();
    for (QWidget* w : {static_cast<QWidget*>(p), item(Page::IDC_SKIP)}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(frame->rect().contains(QRect(w->mapTo(frame, QPoint(0, 0)), w->size())));
    }
    EXPECT_TRUE(doc->ckGetSheetFrame()->grab().toImage().save(tvtest::artifactPath(QStringLiteral("paramexe_step_page.png"))));
    enter(Page::IDC_CHANGE, QStringLiteral("5"));
    EXPECT_EQ(text(Page::IDC_TEXT), QStringLiteral("L1"));
    EXPECT_NEAR(endX(0), 10, 1e-9);
    enter(Page::IDC_CHANGE, QStringLiteral("8"));
    // All known now: the change field goes, "実行(&X)" executes the record.
    EXPECT_NEAR(endX(0), 10, 1e-9);
    EXPECT_FALSE(shown(Page::IDC_CHANGE));
    click(Page::IDC_EXECUTE);
    EXPECT_NEAR(endX(0), 13, 1e-9);
    // K next: a plain name with its measured value; the mode buttons are locked now.
    EXPECT_EQ(m_op->m_nFirst, 2);
    EXPECT_EQ(text(Page::IDC_TEXT), QStringLiteral("K"));
    EXPECT_TRUE(shown(Page::IDC_CHANGE));
    EXPECT_FALSE(item(Page::IDC_MODE1)->isEnabled());
    enter(Page::IDC_CHANGE, QStringLiteral("11"));
    EXPECT_NEAR(endX(1), 11, 1e-9);
    // M = K + 1 is all known: no change field, "実行(&X)" executes it and the run ends.
    EXPECT_FALSE(shown(Page::IDC_CHANGE));
    ASSERT_TRUE(shown(Page::IDC_EXECUTE));
    click(Page::IDC_EXECUTE);
    spin(20);
    EXPECT_FALSE(running());
    EXPECT_NEAR(endX(2), 12, 1e-9);
    EXPECT_EQ(paramCount(), 0);
}

TEST_F(ExeStepPage, SkipAndTheModeButtons) {
    addParam(0, QStringLiteral("A"), 1);
    addParam(10, QStringLiteral("B"), 2);
    Page* p = startWithPage();
    ASSERT_NE(p, nullptr);
    p->ckUpdatePage(0);
    click(Page::IDC_SKIP);
    EXPECT_EQ(m_op->m_nFirst, 2);
    EXPECT_TRUE(running());
    // The order-change mode: the change field is off and the skip button goes.
    p->ckUpdatePage(0);
    ASSERT_FALSE(item(Page::IDC_MODE1)->isEnabled());
    click(Page::IDC_SKIP);
    spin(20);
    EXPECT_FALSE(running());
    EXPECT_EQ(paramCount(), 2);
    EXPECT_NEAR(endX(0), 10, 1e-9);
}

TEST_F(ExeStepPage, TheOrderModeFromItsRadioButton) {
    addParam(0, QStringLiteral("A"), 1);
    addParam(10, QStringLiteral("B"), 2);
    Page* p = startWithPage();
    ASSERT_NE(p, nullptr);
    p->ckUpdatePage(0);
    click(Page::IDC_MODE1);
    EXPECT_EQ(m_op->m_nMode, 1);
    EXPECT_FALSE(shown(Page::IDC_SKIP));
    EXPECT_FALSE(item(Page::IDC_ORDER)->isEnabled());
    clickAt({5, 2});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    p->ckUpdatePage(0);
    EXPECT_TRUE(item(Page::IDC_ORDER)->isEnabled());
    const int steps = undoSteps();
    enter(Page::IDC_ORDER, QStringLiteral("2"));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(names(*m_op), (std::vector<QString>{"B", "A"}));
}

} // namespace
} // namespace paramexetest
