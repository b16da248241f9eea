#pragma once
// Shared pieces of the classic tool bar tests: a shown frame with a classic manager whose
// pictures are the program's strips, an owner that records commands and change notices, and
// mouse helpers.

#include "tests/ui/frame_support.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/qn_tbar_btn_dc.h"
#include "ui/frame/qn_toolbar.h"
#include "ui/frame/qn_toolbar_mgr.h"
#include "ui/frame/qn_toolbar_popup.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_cust_tbar.h"
#include "ui/settings/profile_small.h"
#include "ui/settings/ui_paths.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <memory>
#include <vector>

namespace tvtest {

// The owner of the bars: the commands it got and the change notices.
class ClassicOwner : public QWidget, public CKWnd {
public:
    ClassicOwner() : CKWnd(this) {}
    BOOL OnCommand(UINT id, UINT, QWidget*) override {
        commands.push_back(id);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kChangeMessage) {
            notices.push_back(lParam);
            return 0;
        }
        return CKWnd::WindowProc(message, wParam, lParam);
    }
    static constexpr UINT kChangeMessage = WM_USER + 1900;
    std::vector<UINT> commands;
    std::vector<LPARAM> notices;
};

// Commands with pictures: index in the strips (44 pictures of 16 x 16 each normal strip, 39 of
// 24 x 24 each large one).
inline const CqnToolbarBtnImage kClassicImages[] = {
    {1011, 24}, {1014, 30}, {1015, 31}, {1016, 32}, {1091, 45}, {1092, 46}, {1096, 3}, {1097, 4}, {1401, 20},
};
inline const UINT kClassicNormal[] = {44, 200, 201, 202, 0};
inline const UINT kClassicLarge[] = {39, 250, 251, 252, 0};
// Combo 4001 wants 120 pixels.
inline const CqnToolbarCmbDef kClassicCombos[] = {{4001, 120, 0, 0}, {UINT(-1), 46, 0, 0}, {0, 0, 0, 0}};
inline const CqnToolbarBtnInfo kClassicDefaults[] = {{4001, tbattr::kCombo | tbattr::kDropList}, {0, 0}};

inline DWORD classicGroup(UINT popup) { return tbattr::kGroup | (DWORD(popup) << 24); }

class ClassicTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ziluiResetForTests();
        CqnTBarBtnDC::ResetTransparentColor();
        frame = std::make_unique<QMainWindow>();
        frame->setCentralWidget(new QWidget);
        frame->centralWidget()->setMinimumSize(400, 200);
        frame->resize(700, 400);
        frame->move(50, 50);
        owner = std::make_unique<ClassicOwner>();
        manager = std::make_unique<CqnToolBarManager>();
        manager->InitToolBarMgr(frame.get(), owner.get(), int(std::size(kClassicImages)), kClassicImages,
                                kClassicDefaults, kClassicCombos, ClassicOwner::kChangeMessage, kClassicNormal,
                                nullptr, QSize(24, 22), QSize(16, 16), kClassicLarge, nullptr, QSize(32, 30),
                                QSize(24, 24), &profile, &outside);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override {
        CToolBarPopupFrame::SetCursorSource({});
        CqnToolBarManager::SetWindowAtSource({});
        CqnToolBarManager::SetScreenSource({});
        manager.reset();
        frame.reset();
        owner.reset();
        ziluiResetForTests();
        FrameTest::TearDown();
    }
    CqnToolBar* addBar(UINT id, std::vector<CqnToolbarBtnInfo>& table, DWORD exStyle = qntb::kExDockMask) {
        CqnToolBar* bar = manager->AddToolBar(id, QStringLiteral("Bar%1").arg(id), UINT(table.size()), table.data(),
                                              qnstyle::kUserBarStyle, exStyle, 0);
        manager->RealizeToolbars(FALSE);
        settle();
        return bar;
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Moves the mouse onto a point of a widget; from its corner first, since a move to where the
    // mouse already is delivers nothing.
    static void mouseTo(QWidget* w, QPoint p) {
        QTest::mouseMove(w, p == QPoint(0, 0) ? QPoint(1, 1) : QPoint(0, 0));
        QTest::mouseMove(w, p);
    }
    static QPoint centre(CqnToolBar* bar, int index) {
        CRect r;
        bar->GetItemRect(index, &r, TRUE);
        return QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
    }
    // Drags with the left button from a button to a point of the bar (possibly off it).
    static void drag(CqnToolBar* bar, int index, QPoint to, Qt::KeyboardModifiers keys = {}) {
        const QPoint from = centre(bar, index);
        QTest::mousePress(bar, Qt::LeftButton, keys, from);
        QTest::mouseMove(bar, (from + to) / 2);
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, keys, to);
        settle();
    }
    static std::vector<int> ids(const CqnToolBar* bar) {
        std::vector<int> out;
        for (int i = 0; i < bar->GetButtonCount(); ++i) out.push_back(int(bar->GetButtonID(i)));
        return out;
    }

    CkProfileCustTbar profile;
    CkProfileOutsideCmd outside;
    std::unique_ptr<QMainWindow> frame;
    std::unique_ptr<ClassicOwner> owner;
    std::unique_ptr<CqnToolBarManager> manager;
};

} // namespace tvtest
