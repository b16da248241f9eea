// The small dialogs of opening and calculating, driven by control id.

#include "cmd/pages/cal_v_dialog.h"
#include "cmd/pages/open_doc_dialog.h"
#include "cmd/pages/wn_sep_sy_dialog.h"
#include "tests/cmd/appopen_support.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/stack_txt.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

namespace {

using appopen::ModalAnswer;

QCheckBox* check(CqnDialog& d, int id) { return qobject_cast<QCheckBox*>(d.GetDlgItem(id)); }

class SmallDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        muClearStackTxt();
        m_main.reset(new QWidget);
        m_prevMain = tvui::setMainWindow(m_main.get());
    }
    void TearDown() override {
        tvui::setMainWindow(m_prevMain);
        muClearStackTxt();
    }
    std::unique_ptr<QWidget> m_main;
    QWidget* m_prevMain = nullptr;
};

// 7168 puts the text in front of the history (an empty text leaves it alone), posts text
// entry to the main window either way and ends the window.
TEST_F(SmallDialogTest, CalValuesTextButtonPostsTextEntry) {
    struct Case {
        QString text;
        QStringList history;
    };
    const Case cases[] = {{QString(), {QStringLiteral("old")}},
                          {QStringLiteral("L=12.5\nA=3.25"), {QStringLiteral("L=12.5\nA=3.25"), QStringLiteral("old")}}};
    for (const Case& c : cases) {
        muClearStackTxt();
        muStackTxt(QStringLiteral("old"), 1);
        const QStringList before = theStackTxt();
        CDlgCalV dlg;
        dlg.ckSetText(c.text);
        ASSERT_TRUE(dlg.ckShowNoActivate(nullptr));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.testAttribute(Qt::WA_ShowWithoutActivating));
        auto* edit = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(CDlgCalV::IDC_TEXT));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_EQ(edit->toPlainText(), c.text);
        auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(CDlgCalV::IDC_TO_TEXT));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(tvui::PostedMessageCount(m_main.get(), WM_COMMAND), 1) << c.text.toStdString();
        EXPECT_FALSE(dlg.isVisible());
        if (c.text.isEmpty()) EXPECT_EQ(theStackTxt(), before);
        else EXPECT_EQ(theStackTxt().value(0), c.text);
        tvui::RemovePostedMessages(m_main.get(), WM_COMMAND);
    }
}

// A text set while the window exists is shown at once; shown again, the window is reused.
TEST_F(SmallDialogTest, CalValuesTextFollowsWhileShown) {
    CDlgCalV dlg;
    ASSERT_TRUE(dlg.ckShowNoActivate(nullptr));
    dlg.ckSetText(QStringLiteral("R=5"));
    auto* edit = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(CDlgCalV::IDC_TEXT));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("R=5"));
    dlg.hide();
    ASSERT_TRUE(dlg.ckShowNoActivate(nullptr));
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(CDlgCalV::IDC_TEXT)), edit);
}

// Explode not allowed: 6795 and 6792 are disabled, yet every box is exchanged both ways; OK
// keeps the rectangle the dialog covered.
TEST_F(SmallDialogTest, OpenOptionsExchangeDisabledBoxes) {
    for (const BOOL allowed : {TRUE, FALSE}) {
        CDlgOpenDoc dlg;
        dlg.m_bSepEnable = allowed;
        dlg.m_bSepSymb = TRUE;
        dlg.m_bLoadLtype = FALSE;
        dlg.m_bLoadLayer = FALSE;
        std::vector<bool> enabled, checked;
        ModalAnswer answer([&](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CDlgOpenDoc*>(r.dialog);
            EXPECT_EQ(r.templateId, CDlgOpenDoc::IDD);
            if (!d) return int(IDCANCEL);
            for (int id : {CDlgOpenDoc::IDC_SEP_SYMB, CDlgOpenDoc::IDC_LOAD_LTYPE, CDlgOpenDoc::IDC_LOAD_DEF}) {
                QCheckBox* b = check(*d, id);
                EXPECT_NE(b, nullptr);
                enabled.push_back(b && b->isEnabled());
                checked.push_back(b && b->isChecked());
            }
            EXPECT_FALSE(check(*d, CDlgOpenDoc::IDC_LOAD_LTYPE)->isVisibleTo(d));
            // The program changes the disabled boxes; OK reads them all the same.
            check(*d, CDlgOpenDoc::IDC_SEP_SYMB)->setChecked(false);
            check(*d, CDlgOpenDoc::IDC_LOAD_LTYPE)->setChecked(true);
            check(*d, CDlgOpenDoc::IDC_LOAD_LAYER)->setChecked(true);
            return int(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(enabled, (std::vector<bool>{bool(allowed), bool(allowed), true}));
        EXPECT_EQ(checked, (std::vector<bool>{true, false, true}));
        EXPECT_EQ(dlg.m_bSepSymb, FALSE);
        EXPECT_EQ(dlg.m_bLoadLtype, TRUE);
        EXPECT_EQ(dlg.m_bLoadLayer, TRUE);
        EXPECT_EQ(dlg.m_bLoadDef, TRUE);
        EXPECT_EQ(dlg.m_bLoadEnv, TRUE);
        EXPECT_GT(dlg.m_rcWnd.Width(), 0);
        EXPECT_GT(dlg.m_rcWnd.Height(), 0);
    }
}

// Cancel leaves the members and the rectangle as they were.
TEST_F(SmallDialogTest, OpenOptionsCancelKeepsMembers) {
    CDlgOpenDoc dlg;
    ModalAnswer answer([](const plat::ModalDialogRequest& r) {
        if (auto* d = dynamic_cast<CDlgOpenDoc*>(r.dialog)) check(*d, CDlgOpenDoc::IDC_LOAD_ENV)->setChecked(false);
        return int(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_bLoadEnv, TRUE);
    EXPECT_EQ(dlg.m_rcWnd.Width(), 0);
}

// The notice keeps the box's state whether it is closed with OK or with Escape.
TEST_F(SmallDialogTest, SeparatedNoticeKeepsCheckOnEscape) {
    for (const bool escape : {true, false}) {
        for (const bool tick : {true, false}) {
            CDlgWnSepSy dlg;
            EXPECT_EQ(dlg.m_bNoShow, FALSE);
            ModalAnswer answer([&](const plat::ModalDialogRequest& r) {
                auto* d = dynamic_cast<CDlgWnSepSy*>(r.dialog);
                EXPECT_EQ(r.templateId, CDlgWnSepSy::IDD);
                if (!d) return int(IDCANCEL);
                check(*d, CDlgWnSepSy::IDC_NOSHOW)->setChecked(tick);
                if (!escape) return int(IDOK);
                QTest::keyClick(d, Qt::Key_Escape);
                return int(IDCANCEL);
            });
            EXPECT_EQ(dlg.DoModal(), escape ? IDCANCEL : IDOK);
            EXPECT_EQ(dlg.m_bNoShow, tick ? TRUE : FALSE) << escape << tick;
        }
    }
}

} // namespace
