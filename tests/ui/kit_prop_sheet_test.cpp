// The kit's property sheet: Apply over the pages, the shared and temporary pin, the keys of the
// tab row and Escape.

#include "kit_ctrl_support.h"
#include "kit_dialog_support.h"

#include "platform/msgbus.h"
#include "ui/kit/prop_sheet.h"
#include "ui/kit/qn_edit.h"

#include <QLineEdit>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

using kittest::drain;
using kittest::TestPage;

namespace {

// A page with one edit that says whether it needs the Apply button, and logs the handlers.
class ApplyPage : public TestPage {
public:
    // The page only borrows the log. SheetFixture declares its log ahead of its pages, so the log
    // is still there when the pages are destroyed.
    ApplyPage(std::string name, bool needApply, std::vector<std::string>* log)
        : m_name(std::move(name)), m_need(needApply), m_log(log) {
        // The function captures nothing and works through the page it is given. The edit 1001 is
        // the page's only control, so it is the first and the last stop of Tab within the page;
        // the key test relies on that.
        build = [](TestPage* p) {
            auto* edit = kittest::addCtrl<QLineEdit>(p, 1001);
            edit->setText(QStringLiteral("x"));
            p->resize(240, 120);
        };
    }
    // Both answers come from the same flag: a page that needs the button also wants it enabled.
    BOOL ckIsNeedApplyButton() override { return m_need ? TRUE : FALSE; }
    BOOL ckIsEnableApplyButton() override { return m_need ? TRUE : FALSE; }
    // Logs before the base class runs, so the entry marks the moment of the call, and passes the
    // base class's answer on.
    BOOL OnApply() override {
        m_log->push_back("apply " + m_name);
        return TestPage::OnApply();
    }
    void OnApplyFinish() override { m_log->push_back("finish " + m_name); }

private:
    std::string m_name;
    bool m_need;
    std::vector<std::string>* m_log;
};

// A sheet with one ApplyPage for each entry of needs, named p0, p1 and so on by position. All
// pages write to the one log, so its order is the order of the calls across pages.
struct SheetFixture {
    explicit SheetFixture(std::vector<bool> needs, QString caption = QStringLiteral("属性")) {
        sheet = std::make_unique<CkPropertySheet>(caption);
        int n = 0;
        for (bool need : needs) {
            // The sheet gets a raw pointer while the vector keeps ownership. When the vector grows
            // it moves the unique_ptrs, not the pages, so pointers handed out earlier stay valid.
            pages.push_back(std::make_unique<ApplyPage>("p" + std::to_string(n++), need, &log));
            sheet->AddPage(pages.back().get());
        }
    }
    // The sheet goes first, while the pages it was given still exist. The member order gives the
    // same result, so keep the sheet declared last.
    ~SheetFixture() { sheet.reset(); }
    std::vector<std::string> log;
    std::vector<std::unique_ptr<ApplyPage>> pages; // outlive the sheet
    std::unique_ptr<CkPropertySheet> sheet;
};

// The pin is a static of the class and would carry over into later tests. A destructor resets it
// even when an ASSERT leaves the test early.
struct PinReset {
    ~PinReset() { CkPropertySheet::sm_PinOn = 0; }
};

// With the needs true, false, true the log must read apply p0, apply p2, finish p2: p1 is skipped,
// and p0 gets no finish call although it was applied.
TEST(KitPropSheet, ApplyRunsTheNeedingPagesInOrderThenTheLastPagesFinish) {
    kittest::useSharedUiSet();
    SheetFixture f({true, false, true});
    ASSERT_TRUE(f.sheet->Create());
    ASSERT_TRUE(kittest::showActive(f.sheet.get()));
    f.pages[0]->ShowApplyButton(TRUE);
    ASSERT_TRUE(f.pages[0]->IsApplyButtonValid());
    CqnButtonEx* apply = f.sheet->GetApplyButton();
    ASSERT_TRUE(apply && apply->isVisible());
    // The button sits at the right end of the tab row.
    EXPECT_LE(apply->geometry().right(), f.sheet->width());
    // RowBottom is added to the control's own y to get sheet coordinates. The button's top must
    // lie above that line, or it would sit below the tabs.
    EXPECT_LT(apply->geometry().top(), f.sheet->GetTabControl()->y() + f.sheet->GetTabControl()->RowBottom());
    QTest::mouseClick(apply, Qt::LeftButton);
    drain();
    EXPECT_EQ(f.log, (std::vector<std::string>{"apply p0", "apply p2", "finish p2"}));
    kittest::keepPicture(f.sheet.get(), QStringLiteral("kit_prop_sheet.png"));

    // Pages that need no Apply: the button is shown disabled and Tab passes it by.
    SheetFixture none({false, false});
    ASSERT_TRUE(none.sheet->Create());
    ASSERT_TRUE(kittest::showActive(none.sheet.get()));
    none.pages[0]->ShowApplyButton(TRUE);
    EXPECT_TRUE(none.sheet->IsApplyButtonVisible());
    EXPECT_FALSE(none.sheet->GetApplyButton()->isEnabled());
    EXPECT_FALSE(none.pages[0]->IsApplyButtonValid());
    // Valid means both shown and enabled. Enabling through the page is enough to make the visible
    // button valid, although both pages still answer FALSE to ckIsEnableApplyButton.
    none.pages[0]->EnableApplyButton(TRUE);
    EXPECT_TRUE(none.sheet->IsApplyButtonValid()) << "the page's forwarder reaches the sheet";
    none.pages[0]->ShowApplyButton(FALSE);
    EXPECT_FALSE(none.sheet->IsApplyButtonVisible());
    kittest::keepPicture(none.sheet.get(), QStringLiteral("kit_prop_sheet_disabled_apply.png"));
}

TEST(KitPropSheet, ThePinIsSharedAndTheTemporaryPinEndsOnDeactivation) {
    // Declared before the sheets, so it is destroyed after them and the reset has the last word.
    PinReset reset;
    CkPropertySheet::sm_PinOn = 0;
    SheetFixture a({false}), b({false}, QStringLiteral("第二"));
    ASSERT_TRUE(a.sheet->Create());
    // The style has no WS_VISIBLE, so b stays hidden and cannot take the activation from a, which
    // would end the temporary pin too early.
    ASSERT_TRUE(b.sheet->Create(nullptr, WS_SYSMENU | WS_POPUP | WS_CAPTION)); // shown later
    ASSERT_TRUE(a.sheet->GetToolBar() && b.sheet->GetToolBar());
    // The three pictures used below: 25512 for no pin, 25513 for the shared pin, 25514 for the
    // temporary pin.
    EXPECT_EQ(a.sheet->GetToolBar()->PinBitmap(), 25512u);
    ASSERT_TRUE(kittest::showActive(a.sheet.get()));
    // The pin button of one sheet pins every sheet.
    QTest::mouseClick(a.sheet->GetToolBar()->PinButton(), Qt::LeftButton);
    EXPECT_EQ(CkPropertySheet::sm_PinOn, 1);
    EXPECT_TRUE(b.sheet->ckIsKpsPinDown());
    EXPECT_EQ(a.sheet->GetToolBar()->PinBitmap(), 25513u);
    EXPECT_EQ(b.sheet->PinBitmapId(), 25513u);
    // The action's check mark is read after the command update, which brings it into line with the
    // pin.
    a.sheet->GetToolBar()->OnUpdateCmdUI();
    EXPECT_TRUE(a.sheet->GetToolBar()->PinAction()->isChecked());
    // DoPin toggles: the click above took the shared pin from 0 to 1, this call takes it back to
    // 0.
    a.sheet->DoPin();
    EXPECT_EQ(CkPropertySheet::sm_PinOn, 0);
    EXPECT_EQ(a.sheet->GetToolBar()->PinBitmap(), 25512u);

    // The shared pin is 0 here, so the temporary pin alone makes ckIsKpsPinDown true for a, while
    // b still reports no pin.
    a.sheet->SetPinOnTemp(TRUE);
    EXPECT_EQ(a.sheet->GetToolBar()->PinBitmap(), 25514u);
    EXPECT_TRUE(a.sheet->ckIsKpsPinDown());
    EXPECT_FALSE(b.sheet->ckIsKpsPinDown()) << "the temporary pin is the sheet's own";
    kittest::keepPicture(a.sheet.get(), QStringLiteral("kit_prop_sheet_pin_temp.png"));
    // Another window becomes active: the temporary pin ends.
    ASSERT_TRUE(kittest::showActive(b.sheet.get()));
    drain();
    EXPECT_EQ(a.sheet->GetPinOnTemp(), 0);
    EXPECT_EQ(a.sheet->GetToolBar()->PinBitmap(), 25512u);

    // The pictures of the three states differ.
    QImage off, on, temp;
    ASSERT_TRUE(CKLoadSysColorBitmap(off, 25512u));
    ASSERT_TRUE(CKLoadSysColorBitmap(on, 25513u));
    ASSERT_TRUE(CKLoadSysColorBitmap(temp, 25514u));
    EXPECT_EQ(off.size(), QSize(16, 12));
    EXPECT_NE(off, on);
    EXPECT_NE(on, temp);
    // The tips come from the prompt texts.
    QString tip;
    ASSERT_TRUE(CkPropertySheet::OnToolTipText(CkPropertySheet::ID_KPS_PIN, tip));
    EXPECT_EQ(tip, QStringLiteral("表示維持"));
    EXPECT_EQ(a.sheet->GetToolBar()->PinAction()->toolTip(), tip);
    // An id without a tip is answered with FALSE.
    EXPECT_FALSE(CkPropertySheet::OnToolTipText(1, tip));
}

TEST(KitPropSheet, KeysOfTheTabRowAndEscape) {
    SheetFixture f({true, false, false});
    ASSERT_TRUE(f.sheet->Create());
    ASSERT_TRUE(kittest::showActive(f.sheet.get()));
    CTabCtrl* tab = f.sheet->GetTabControl();
    // The message returns the control's pointer as its result, the same one GetTabControl gives.
    EXPECT_EQ(tvui::SendMessage(f.sheet.get(), PSM_GETTABCONTROL), LRESULT(tab));
    tab->setFocus();
    // Left (37) and right (39) wrap round the pages.
    const struct {
        Qt::Key key;
        int page;
    } steps[] = {{Qt::Key_Left, 2}, {Qt::Key_Left, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 0}, {Qt::Key_Right, 1}};
    for (const auto& s : steps) {
        QTest::keyClick(tab, s.key);
        EXPECT_EQ(f.sheet->GetActiveIndex(), s.page);
        EXPECT_EQ(tab->GetCurSel(), s.page);
        EXPECT_TRUE(f.sheet->GetPage(s.page)->isVisible());
    }
    // Tab: into the page while no Apply button is valid, to a valid Apply button first.
    QTest::keyClick(tab, Qt::Key_Tab);
    EXPECT_TRUE(f.sheet->GetActivePage()->isAncestorOf(QApplication::focusWidget()));
    // Page 0 asks for the button while page 1 is active. The button belongs to the sheet, and it
    // is valid although page 1 itself needs no Apply.
    f.pages[0]->ShowApplyButton(TRUE);
    ASSERT_TRUE(f.sheet->IsApplyButtonValid());
    tab->setFocus();
    QTest::keyClick(tab, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.sheet->GetApplyButton());
    // Shift+Tab on the button goes back through the tab row on to the page's last control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tvui::GetDlgItem(f.sheet->GetActivePage(), 1001));
    tab->setFocus();
    // Disables the widget itself; the button stays shown, so this checks that Tab looks at the
    // enabled state as well.
    f.sheet->GetApplyButton()->setEnabled(false);
    QTest::keyClick(tab, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), f.sheet->GetApplyButton()) << "a disabled button is passed by";

    // Escape cancels through the hidden control 2.
    QWidget* cancel = tvui::GetDlgItem(f.sheet.get(), IDCANCEL);
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isVisible());
    // The key goes to whatever Tab reached last, not to the tab row, so Escape has to work from
    // inside the sheet too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drain();
    EXPECT_EQ(f.sheet->GetEndCode(), IDCANCEL);
    EXPECT_FALSE(f.sheet->isVisible());
}

TEST(KitPropSheet, TheMainFrameIsOfferedTheKeysFirst) {
    SheetFixture f({false, false});
    ASSERT_TRUE(f.sheet->Create());
    ASSERT_TRUE(kittest::showActive(f.sheet.get()));
    std::vector<std::pair<WPARAM, LPARAM>> offered;
    // The handler reads this by reference, so changing it later changes the answer without
    // installing a new handler.
    bool take = true;
    plat::BusHandler previous = plat::setMainFrameHandler([&](const plat::BusMessage& m) -> LRESULT {
        // Other bus messages are answered with 0 and left out, so the list holds key messages
        // only.
        if (m.message != CkPropertySheet::kKeyMessage) return 0;
        offered.push_back({m.wParam, m.lParam});
        return take ? 1 : 0;
    });
    CTabCtrl* tab = f.sheet->GetTabControl();
    tab->setFocus();
    QTest::keyClick(tab, Qt::Key_Right);
    EXPECT_EQ(f.sheet->GetActiveIndex(), 0) << "the main frame took the key";
    QTest::keyClick(tab, Qt::Key_Escape);
    // Escape was taken as well, so the sheet has not ended and its end code is still 0.
    EXPECT_EQ(f.sheet->GetEndCode(), 0);
    ASSERT_GE(offered.size(), 2u);
    // The first two entries are the press and release of Right, with the key code in wParam and
    // the flags in lParam; those of Escape come after them.
    EXPECT_EQ(offered[0], std::make_pair(WPARAM(39), LPARAM(0)));
    EXPECT_EQ(offered[1], std::make_pair(WPARAM(39), CkPropertySheet::kKeyUp)) << "the release too";
    take = false;
    QTest::keyClick(tab, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(f.sheet->GetActiveIndex(), 1) << "declined: the sheet's own handling";
    // Searched for anywhere in the list, because the earlier keys, and possibly the Shift key
    // itself, have entries there too.
    EXPECT_TRUE(std::count(offered.begin(), offered.end(), std::make_pair(WPARAM(39), CkPropertySheet::kKeyShift)));
    plat::setMainFrameHandler(std::move(previous));
}

} // namespace
