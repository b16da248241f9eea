// The tolerance frame modify page through a command that keeps a work copy of the selected
// frame and applies it: the button opens the entry dialog on the work copy, OK marks the page
// changed and Apply gives the frame the copy (the apply reports success), a cancelled run
// keeps or clears the mark by comparing the copy with the frame, and the page does nothing
// outside the select command or without a selected frame.

#include "propsheet_support.h"

#include "cmd/pages/prop_pg_toler.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/special/toler.h"
#include "platform/dialogs.h"
#include "res/zil_res.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/in_toler_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace sheettest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The tolerance modify command: the work copy of the first selected frame's comments and rows;
// its apply copies them into the frame.
class TolerOp : public PageOp, public CKSelTolerEdit {
public:
    TolerOp() : PageOp(10630, {10028}, 0) { m_keepSel = TRUE; }
    _CTvTolerD* ckGetWorkToler() override { return &m_work; }
    BOOL ckApplyEdit(int arg) override {
        applied.push_back(arg);
        auto* frame = dynamic_cast<CZlToler*>(ckGetBase() ? ckGetBase()->ckGetFirstSelEnt(nullptr) : nullptr);
        if (!frame || arg != 1) return FALSE;
        m_work._ckCopyD(*frame);
        frame->coInvalidate();
        return TRUE;
    }
    _CTvTolerD m_work;
    std::vector<int> applied;
};

class TolerPage : public SheetTest {
protected:
    void TearDown() override {
        plat::setModalDialogHandler(nullptr);
        SheetTest::TearDown();
    }
    CZlToler* frame(const QString& value) {
        auto* f = new CZlToler;
        const tagDVT2D pts[] = {{0, 0}, {10, 10}};
        f->m_pts.ckSetData(2, pts);
        f->m_dRowH = 7;
        f->m_dMargin = 2;
        f->m_bySymCode = 7;
        f->m_strVal = value;
        return addSelected(f);
    }
    CKPropPgTvToler* open(UINT cmdId) {
        m_op = begin(new TolerOp, cmdId);
        sheetFrame()->ckShow(8);
        spin(0);
        return dynamic_cast<CKPropPgTvToler*>(sheet()->GetActivePage());
    }
    // The entry dialog's runs answered by body; counts them.
    void answerDialog(std::function<int(CDlgInToler&)> body) {
        plat::setModalDialogHandler([this, body](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CDlgInToler*>(r.dialog);
            if (!d) return IDCANCEL;
            ++m_runs;
            EXPECT_EQ(d->m_nMode, 2);
            spin(0);
            return body(*d);
        });
    }
    static void typeValue(CDlgInToler& d, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(&d, CDlgInToler::IDC_VALUE));
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        spin(0);
    }
    void pressEdit(QWidget* page) {
        auto* b = qobject_cast<QPushButton*>(tvui::GetDlgItem(page, CKPropPgTvToler::IDC_EDIT_TOLER));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        spin(0);
    }
    TolerOp* m_op = nullptr;
    int m_runs = 0;
};

TEST_F(TolerPage, DialogOkMarksThePageAndApplyGivesTheFrameTheCopy) {
    CZlToler* f = frame(u"0.1"_s);
    auto* page = open(CKPropPgTvToler::kSelectCmdId);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->ckIsNeedApplyButton());
    EXPECT_EQ(page->ckGetHelpID(), _ZilGetCommandHelpID(12008, 1));
    page->ckUpdatePage(0);
    EXPECT_EQ(m_op->m_work.m_strVal, u"0.1"_s) << "the work copy follows the frame";
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    const QImage shot = sheetFrame()->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(u"propsheet_toler_page.png"_s)));

    answerDialog([](CDlgInToler& d) {
        typeValue(d, u"0.25"_s);
        return IDOK;
    });
    pressEdit(page);
    EXPECT_EQ(m_runs, 1);
    EXPECT_TRUE(page->m_bChanged);
    EXPECT_EQ(m_op->m_work.m_strVal, u"0.25"_s);
    EXPECT_EQ(f->m_strVal, u"0.1"_s) << "nothing applied before Apply";
    // A refresh keeps the pending change.
    page->ckUpdatePage(0);
    EXPECT_EQ(m_op->m_work.m_strVal, u"0.25"_s);
    EXPECT_TRUE(page->ckApplyPage(0)) << "a successful apply is not an input error";
    EXPECT_EQ(m_op->applied, std::vector<int>{1});
    EXPECT_EQ(f->m_strVal, u"0.25"_s);
}

TEST_F(TolerPage, CancelledRunKeepsTheMarkOnlyWhileTheCopyDiffers) {
    CZlToler* f = frame(u"0.1"_s);
    auto* page = open(CKPropPgTvToler::kSelectCmdId);
    ASSERT_NE(page, nullptr);
    page->ckUpdatePage(0);
    answerDialog([](CDlgInToler& d) {
        typeValue(d, u"0.3"_s);
        return IDOK;
    });
    pressEdit(page);
    ASSERT_TRUE(page->m_bChanged);
    // Cancelled after a change: the work copy keeps the earlier OK's value, the page its mark.
    answerDialog([](CDlgInToler& d) {
        typeValue(d, u"0.9"_s);
        return IDCANCEL;
    });
    pressEdit(page);
    EXPECT_TRUE(page->m_bChanged);
    EXPECT_EQ(m_op->m_work.m_strVal, u"0.3"_s) << "a cancelled run leaves the work copy";
    EXPECT_TRUE(sheet()->GetApplyButton()->isEnabled());
    // Typed back to the frame's value: OK ends as cancelled, the copy equals the frame again.
    answerDialog([](CDlgInToler& d) {
        typeValue(d, u"0.1"_s);
        return IDOK;
    });
    pressEdit(page);
    EXPECT_FALSE(page->m_bChanged);
    EXPECT_TRUE(m_op->m_work._ckIsSameD(*f));
    EXPECT_FALSE(sheet()->GetApplyButton()->isEnabled());
    EXPECT_TRUE(page->ckApplyPage(0));
    EXPECT_TRUE(m_op->applied.empty()) << "nothing to apply";
}

TEST_F(TolerPage, ChangeOfOneFrameIsNeverAppliedToAnother) {
    CZlToler* a = frame(u"0.1"_s);
    auto* page = open(CKPropPgTvToler::kSelectCmdId);
    ASSERT_NE(page, nullptr);
    answerDialog([](CDlgInToler& d) {
        typeValue(d, u"0.7"_s);
        return IDOK;
    });
    pressEdit(page);
    ASSERT_TRUE(page->m_bChanged);
    // The selection moves to another frame before Apply.
    doc->ckClearSel(0, 2, 0);
    CZlToler* b = frame(u"0.2"_s);
    page->ckUpdatePage(0);
    EXPECT_FALSE(page->m_bChanged);
    EXPECT_EQ(m_op->m_work.m_strVal, u"0.2"_s);
    EXPECT_TRUE(page->ckApplyPage(0));
    EXPECT_TRUE(m_op->applied.empty());
    EXPECT_EQ(a->m_strVal, u"0.1"_s);
    EXPECT_EQ(b->m_strVal, u"0.2"_s);
}

TEST_F(TolerPage, ButtonDoesNothingOutsideTheSelectCommandOrWithoutAFrame) {
    frame(u"0.1"_s);
    answerDialog([](CDlgInToler&) { return IDOK; });
    auto* page = open(kTestCmdId);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->ckIsNeedApplyButton());
    pressEdit(page);
    EXPECT_EQ(m_runs, 0);
    page->ckUpdatePage(0);
    EXPECT_TRUE(m_op->m_work.m_strVal.isEmpty()) << "the copy is taken only in the select command";

    doc->ckClearSel(0, 2, 0);
    const int line = addLine({0, 0}, {5, 5});
    CZlEnt* e = entity(line);
    e->_ckSelOn();
    group()->_ckIncSelCnAr(e, line);
    page = open(CKPropPgTvToler::kSelectCmdId);
    ASSERT_NE(page, nullptr);
    pressEdit(page);
    EXPECT_EQ(m_runs, 0);
    EXPECT_FALSE(page->m_bChanged);
}

} // namespace
