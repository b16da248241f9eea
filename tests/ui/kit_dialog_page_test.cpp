// The kit's page base: Enter chaining through the edit groups, the edits of a stage, the focus
// walk of the page on to the sheet's tab control, leaving the page, the edits' messages and
// the errors in the timed message window.

#include "kit_dialog_support.h"

#include "tests/support/test_env.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/win_msg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using kittest::addCtrl;
using kittest::TestPage;

namespace {

// The window holding the page, as a sheet: answers PSM_GETTABCONTROL with its tab control
// when it has one.
class PageHost : public QWidget, public CKWnd {
public:
    PageHost() : CKWnd(this) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == PSM_GETTABCONTROL) return reinterpret_cast<LRESULT>(tab);
        return CKWnd::WindowProc(message, wParam, lParam);
    }
    QWidget* tab = nullptr;
};

QWidget* focused() { return QApplication::focusWidget(); }

// A page of validated edits 2001-2004 and a plain edit 2005 in a host window.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_page.build = [this](TestPage* p) {
            for (int id = 2001; id <= 2004; ++id) {
                CqnEdit* e = addCtrl<CqnEdit>(p, id);
                e->SetAttr(e->GetAttr() | QNEDIT_SILENT);
                m_edits << e;
            }
            m_plain = addCtrl<QLineEdit>(p, 2005);
        };
        auto* layout = new QVBoxLayout(&m_host);
        ASSERT_TRUE(m_page.CreatePage(&m_host));
        layout->addWidget(&m_page);
        ASSERT_TRUE(kittest::showActive(&m_host));
    }
    void TearDown() override {
        m_page.setParent(nullptr); // the page is the test's, not the host's
        CqnEdit::QNEDIT_ERRNO = nullptr;
    }
    // Makes edit 2002 invalid the way typing does (range 1..10, "12").
    void makeInvalid() {
        m_edits[1]->SetRange(QNEDIT_KIND_INT, 1, 10);
        m_edits[1]->SetOrgValue(5);
        m_edits[1]->setFocus();
        m_edits[1]->selectAll();
        QTest::keyClicks(m_edits[1], QStringLiteral("12"));
        ASSERT_EQ(CqnEdit::QNEDIT_ERRNO, m_edits[1]);
    }

    PageHost m_host;
    TestPage m_page;
    QList<CqnEdit*> m_edits;
    QLineEdit* m_plain = nullptr;
};

TEST_F(PageTest, EnterMovesThroughAGroupAndAppliesInItsLastEdit) {
    tyEditShfTab groups[] = {{-1, -1, 3, {2001, 2002, 2003}}, {-1, -1, 1, {2004}}};
    m_page.AddEditShiftTab(groups, 2);
    m_edits[0]->setFocus();
    QTest::keyClick(m_edits[0], Qt::Key_Return);
    EXPECT_EQ(focused(), m_edits[1]);
    QTest::keyClick(m_edits[1], Qt::Key_Return);
    EXPECT_EQ(focused(), m_edits[2]);
    EXPECT_EQ(m_page.applied, 0);
    QTest::keyClick(m_edits[2], Qt::Key_Return);
    EXPECT_EQ(m_page.applied, 1);
    EXPECT_EQ(focused(), m_edits[2]);
    m_page.DoEditEntkey(2004);
    EXPECT_EQ(m_page.applied, 2) << "a group of one edit applies at once";
    m_page.DoEditEntkey(2005);
    EXPECT_EQ(m_page.applied, 2) << "in no group: nothing";

    // An edit holding an invalid value: nothing on the page.
    makeInvalid();
    m_page.DoEditEntkey(2002);
    EXPECT_EQ(focused(), m_edits[1]);
    QTest::keyClick(m_edits[1], Qt::Key_Return);
    EXPECT_EQ(focused(), m_edits[1]);
    EXPECT_EQ(m_page.applied, 2);

    // More than six edits announced: the sixth is the last.
    tyEditShfTab wide[] = {{-1, -1, 99, {2001, 2002, 2003, 2004, 2005, 2001}}};
    m_page.AddEditShiftTab(wide, 1);
    CqnEdit::QNEDIT_ERRNO = nullptr;
    m_page.DoEditEntkey(2005);
    EXPECT_EQ(focused(), m_edits[0]);
    m_page.ClearEditShiftTab();
    m_page.DoEditEntkey(2001);
    EXPECT_EQ(focused(), m_edits[0]);
}

TEST_F(PageTest, TheEditsOfAStage) {
    // Group 0 for stage 0, group 1 from stage 1 on.
    tyEditShfTab groups[] = {{0, 0, 2, {2001, 2002}}, {1, -1, 2, {2003, 2004}}};
    m_page.AddEditShiftTab(groups, 2);
    const auto enabled = [&] {
        QString s;
        for (CqnEdit* e : m_edits)
            s += e->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    struct Case {
        const char* what;
        QWidget* focus; // before the call
        int stage, move;
        const char* enabled;
        QWidget* after;
    };
    const Case cases[] = {
        {"stage 0 from group 1: to its first edit", m_edits[2], 0, 1, "1100", m_edits[0]},
        {"stage 3 from group 0", m_edits[1], 3, 1, "0011", m_edits[2]},
        {"already in the active group", m_edits[3], 3, 1, "0011", m_edits[3]},
        {"a control outside every group keeps it", m_plain, 0, 1, "1100", m_plain},
        {"without moveFocus", m_edits[0], 2, 0, "0011", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CqnEdit* e : m_edits)
            e->setEnabled(true);
        c.focus->setFocus();
        m_page.DoUpdateEdit(c.stage, c.move);
        EXPECT_EQ(enabled(), QString::fromUtf8(c.enabled));
        QCoreApplication::processEvents(); // the focus is posted
        // Disabling the focused edit lets Qt move the focus on; only the posted move counts.
        if (c.move || c.focus->isEnabled()) {
            EXPECT_EQ(focused(), c.after);
        }
    }

    // A hidden first edit is not focused; no active group moves nothing.
    m_edits[0]->hide();
    m_edits[3]->setFocus();
    m_page.DoUpdateEdit(0, 1);
    QCoreApplication::processEvents();
    EXPECT_NE(focused(), m_edits[0]);
    m_edits[0]->show();
    tyEditShfTab only[] = {{5, 6, 1, {2001}}};
    m_page.AddEditShiftTab(only, 1);
    m_plain->setFocus();
    m_page.DoUpdateEdit(0, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(focused(), m_plain);
    EXPECT_FALSE(m_edits[0]->isEnabled());
}

TEST_F(PageTest, GotoEditSendsTheFocusWithoutEnabling) {
    tyEditShfTab groups[] = {{0, 0, 2, {2001, 2002}}, {1, -1, 2, {2003, 2004}}};
    m_page.AddEditShiftTab(groups, 2);
    m_edits[0]->setFocus();
    m_page.GotoEdit(2);
    EXPECT_EQ(focused(), m_edits[2]) << "sent at once";
    for (CqnEdit* e : m_edits)
        EXPECT_TRUE(e->isEnabled());
    m_page.GotoEdit(0);
    EXPECT_EQ(focused(), m_edits[0]);
    m_page.hide();
    QWidget* before = focused();
    m_page.GotoEdit(2);
    EXPECT_EQ(focused(), before) << "only while the page is visible";
}

TEST_F(PageTest, TheTabWalkSkipsHiddenAndDisabledControls) {
    m_edits[1]->hide();
    m_edits[2]->setEnabled(false);
    // The order of the page: 2001, (2002 hidden), (2003 disabled), 2004, 2005.
    const auto walk = [&](QWidget* from, int previous) {
        if (from)
            from->setFocus();
        else
            m_host.setFocus();
        tvui::SendMessage(&m_page, WM_NEXTDLGCTL, WPARAM(previous), 0);
        return focused();
    };
    EXPECT_EQ(walk(m_edits[0], 0), m_edits[3]);
    EXPECT_EQ(walk(m_edits[3], 1), m_edits[0]);
    EXPECT_EQ(walk(m_plain, 0), m_edits[0]) << "round to the first";
    EXPECT_EQ(walk(m_edits[0], 1), m_plain) << "backwards round to the last";
    EXPECT_EQ(walk(nullptr, 0), m_edits[0]) << "no focus in the page: from its first control";
    EXPECT_EQ(walk(nullptr, 1), m_plain);

    m_edits[0]->setFocus();
    QTest::keyClick(m_edits[0], Qt::Key_Tab);
    EXPECT_EQ(focused(), m_edits[3]);

    // At an end of the page: the sheet's tab control.
    QPushButton tab(&m_host);
    m_host.layout()->addWidget(&tab);
    tab.show();
    m_host.tab = &tab;
    EXPECT_EQ(walk(m_plain, 0), &tab);
    EXPECT_EQ(walk(m_edits[0], 1), &tab);
    EXPECT_EQ(walk(m_edits[3], 0), m_plain);
    m_host.tab = nullptr;

    // Nothing to stop at: the walk ends.
    for (CqnEdit* e : m_edits)
        e->setEnabled(false);
    m_plain->setFocus();
    m_plain->setEnabled(false);
    m_host.setFocus();
    EXPECT_EQ(walk(nullptr, 0), &m_host);
    EXPECT_EQ(walk(nullptr, 1), &m_host);
}

// A control that answers KWM_CHECKVAL, with a child edit of its own.
class CheckedControl : public QWidget, public CKWnd {
public:
    explicit CheckedControl(QWidget* parent) : QWidget(parent), CKWnd(this) {
        inner = new QLineEdit(this);
        inner->resize(80, 20);
        setMinimumSize(80, 20);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == KWM_CHECKVAL) {
            asked.push_back(int(wParam));
            return keep;
        }
        return CKWnd::WindowProc(message, wParam, lParam);
    }
    QLineEdit* inner;
    LRESULT keep = 1;
    std::vector<int> asked;
};

TEST_F(PageTest, LeavingThePage) {
    CheckedControl* checked = addCtrl<CheckedControl>(&m_page, 2006);
    checked->show();
    bool exchangeOk = true;
    m_page.exchange = [&](CDataExchange* pDX) {
        if (pDX->IsSaving() && !exchangeOk) pDX->Fail();
    };

    // An edit holding an invalid value keeps the page and gets its org value back.
    makeInvalid();
    EXPECT_EQ(m_page.OnKillActive(), 0);
    EXPECT_EQ(m_edits[1]->text(), QStringLiteral("5"));

    // The focused control, or the control around the focus, may keep the page.
    CqnEdit::QNEDIT_ERRNO = nullptr;
    checked->inner->setFocus();
    EXPECT_EQ(m_page.OnKillActive(), 0);
    EXPECT_EQ(checked->asked, std::vector<int>{1});
    checked->keep = 0;
    EXPECT_EQ(m_page.OnKillActive(), 1);
    exchangeOk = false;
    EXPECT_EQ(m_page.OnKillActive(), 0) << "the framework's exchange decides last";

    // A hidden page may always be left.
    makeInvalid();
    m_page.hide();
    EXPECT_EQ(m_page.OnKillActive(), 1);
}

TEST_F(PageTest, TheEditMessagesReachTheOverridables) {
    QCoreApplication::processEvents();
    m_page.focus.clear();
    EXPECT_EQ(tvui::SendMessage(&m_page, KWM_EDIT_FOCUS, 2001, 0), 1);
    EXPECT_EQ(tvui::SendMessage(&m_page, KWM_EDIT_FOCUS, 2003, 1), 1);
    EXPECT_EQ(tvui::SendMessage(&m_page, KWM_EDIT_CHECK, 2002, 1), 1);
    EXPECT_EQ(tvui::SendMessage(&m_page, KWM_COMB_CHXUNDEF, 2005, 0), 1);
    using P = std::pair<UINT, int>;
    EXPECT_EQ(m_page.focus, (std::vector<P>{{2003, 1}})) << "only a gained focus";
    EXPECT_EQ(m_page.checks, (std::vector<P>{{2002, 1}}));
    EXPECT_EQ(m_page.combos, std::vector<UINT>{2005});

    // From the edits themselves (posted).
    m_page.focus.clear();
    m_edits[3]->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_page.focus, (std::vector<P>{{2004, 1}}));
}

TEST_F(PageTest, LoadsOnLaterActivations) {
    int loads = 0;
    m_page.exchange = [&](CDataExchange* pDX) {
        if (!pDX->IsSaving()) ++loads;
    };
    EXPECT_TRUE(m_page.OnSetActive());
    EXPECT_EQ(loads, 0) << "the first activation follows the opening's load";
    EXPECT_TRUE(m_page.OnSetActive());
    EXPECT_EQ(loads, 1);
}

QList<CqnMessageBox*> shownPageBoxes() {
    QList<CqnMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = dynamic_cast<CqnMessageBox*>(w); b && b->isVisible()) boxes << b;
    return boxes;
}

void closeBoxes() {
    for (CqnMessageBox* b : shownPageBoxes())
        b->DestroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(KitPageErrors, MessagesInTheTimedWindow) {
    const CRect desk = tvui::desktopRect(nullptr);
    CKMiniFrameWnd frame;
    frame.Create(QString(), QString(), WS_POPUP, CRect(desk.left + 100, desk.top + 300, desk.left + 400, desk.top + 500),
                 nullptr, 0);
    TestPage page;
    page.CreatePage(&frame);
    page.setGeometry(0, 0, 300, 200);
    frame.show();
    page.show();
    EXPECT_EQ(page.GetParentFrame(), &frame);

    page.PropErrorMessageBox(2137);
    QList<CqnMessageBox*> boxes = shownPageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text(), QStringLiteral("スタイルファイルの読込みに失敗しました。"));
    EXPECT_TRUE(boxes[0]->hasIcon());
    EXPECT_EQ(tvui::GetWindowRect(boxes[0]).left, tvui::GetWindowRect(&frame).left) << "beside the frame";
    EXPECT_TRUE(boxes[0]->grab().save(tvtest::artifactPath(QStringLiteral("kit_page_error.png"))));
    closeBoxes();

    page.PropErrorMessageBoxEx(2165, 254);
    boxes = shownPageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0]->text().startsWith(QStringLiteral("入力文字列の最大長は254文字(半角)までです。\n")));
    closeBoxes();

    const QString longName(3000, QLatin1Char('x'));
    page.PropErrorMessageBoxEx(2101, qUtf16Printable(longName));
    boxes = shownPageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->text().size(), 1024);
    closeBoxes();

    for (UINT none : {999u, 1000u, 9999u, 0xFFFFFFF0u})
        page.PropErrorMessageBoxEx(none, 1);
    EXPECT_TRUE(shownPageBoxes().isEmpty()) << "a message without text shows nothing";

    // The text form over a page whose frame is the main window: beside the page.
    tvui::setMainWindow(&frame);
    page.move(50, 80);
    page.PropErrorMessageBox(QStringLiteral("入力エラー"));
    boxes = shownPageBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(tvui::GetWindowRect(boxes[0]).left, tvui::GetWindowRect(&page).left);
    closeBoxes();
    tvui::setMainWindow(nullptr);
    page.setParent(nullptr);
}

} // namespace
