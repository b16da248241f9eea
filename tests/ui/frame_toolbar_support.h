/*
 * Fixture that gives each test a fresh frame and tool bar manager. SetUp clears the shared
 * pictures, loads and sizes the frame, makes it the main window, fills in the manager's commands,
 * and only then initialises the manager and shows the frame. Tests then call addBar and addGroup
 * with their own tables and get the bars back by id. Pictures and icon size are static to the bar
 * class, so both SetUp and TearDown reset what a test may have changed.
 */
#pragma once
// Shared pieces of the tool bar tests: a shown main frame with a manager whose image set is
// the program's strips, and a small image table.

#include "tests/ui/frame_support.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/frame/frame_msgs.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <vector>

namespace tvtest {

// The commands with pictures in these tests: their index in the program's strips.
inline std::vector<CqnToolbarBtnImage>& testImages() {
    // A function static, so the pointer given to InitToolBarMgr stays valid for the whole run.
    // Tests use ids absent from it, such as 4999, as commands without a picture.
    static std::vector<CqnToolbarBtnImage> table = {
        {1091, 77}, {1092, 78}, {1096, 81}, {1097, 83}, {1098, 84}, {1102, 86}, {1108, 92}, {1011, 24},
        {1014, 57}, {1015, 60}, {1016, 61}, {2905, 232}, {2915, 1}, {3000, 297}, {1351, 207}, {1352, 208},
        {1141, 108}, {1145, 110}, {57600, 0}, {57601, 1}, {2037, 304}, {1401, 220},
        {2901, 228}, {2902, 229}, {2903, 230}, {2904, 231},
    };
    return table;
}

// Both lists are passed without a count; the 0 ends them.
inline const UINT kNormalStrips[] = {200, 201, 202, 203, 204, 205, 206, 0};
inline const UINT kLargeStrips[] = {250, 251, 252, 253, 254, 255, 256, 257, 0};

class ToolbarTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        CkExMFCToolBar::ResetImages();
        frame = std::make_unique<FakeFrame>();
        frame->LoadFrame();
        frame->resize(900, 500);
        tvui::setMainWindow(frame.get());
        manager = std::make_unique<CkExToolBarManager>();
        manager->m_uiDefGroupCmd = 3000;
        manager->m_uiCustomizeCmd = 2037;
        manager->m_strCustomizeText = QStringLiteral(u"メニュー設定...");
        manager->InitToolBarMgr(frame.get(), frame.get(), int(testImages().size()), testImages().data(), nullptr, combos,
                                zilmsg::TbarChg::kMessage, 0xC0C0C0, kNormalStrips, QSize(23, 22), QSize(16, 16),
                                kLargeStrips, QSize(34, 34), QSize(24, 24));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override {
        // An open popup goes first, while the manager and the frame still exist.
        if (CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance()) popup->HideAll();
        CToolBarPopupFrame::SetCursorSource({});
        CToolBarPopupFrame::SetWorkAreaSource({});
        // The manager was given the bare frame pointer, so it goes before the frame.
        manager.reset();
        frame.reset();
        CkExMFCToolBar::SetLargeIconsEx(FALSE);
        FrameTest::TearDown();
    }
    // A docked bar of the frame made by the manager from a table.
    CkExMFCToolBar* addBar(UINT id, std::vector<CqnToolbarBtnInfo>& table, UINT rightOf = 0) {
        manager->AddToolBar(id, QStringLiteral("Bar%1").arg(id), int(table.size()), table.data(), 0x10402834,
                            CBRS_ALIGN_ANY, rightOf);
        manager->RealizeToolbars();
        return manager->GetToolBar_Id(id);
    }
    CkExMFCGroupToolBar* addGroup(UINT id, std::vector<CqnToolbarBtnInfo>& table, const QString& title) {
        manager->AddToolBarP(id, title, int(table.size()), table.data());
        // Null when no bar has this id or when the bar is not a group bar.
        return dynamic_cast<CkExMFCGroupToolBar*>(manager->GetToolBar_Id(id));
    }
    // The group id sits in the top byte: 101 is 0x65, which gives 0x65000000 plus the group flag.
    // An id above 255 would lose its high bits.
    static DWORD groupAttr(UINT group) { return tbattr::kGroup | (DWORD(group) << 24); }

    // Command 4001 is 120 wide, other combos fall back to the 46 of the -1 row, and the zero row
    // closes the table.
    CqnToolbarCmbDef combos[3] = {{4001, 120, 0, 0}, {UINT(-1), 46, 0, 0}, {0, 0, 0, 0}};
    std::unique_ptr<FakeFrame> frame;
    std::unique_ptr<CkExToolBarManager> manager;
};

} // namespace tvtest
