// The transform commands on a selection, started from their menu items on the real main
// window: each shows its Japanese prompt in the status bar.

#include "input_support.h"

#include "cmd/app/doc.h"
#include "cmd/app/menu_keys.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/core/operate.h"
#include "cmd/app/status_bar.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "ui/frame/menu_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/or_menu.h"
#include "ui/settings/profile_menu_key.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

using tvtest::InputTest;

QString transformStatus(CMainFrame* frame) {
    auto* status = dynamic_cast<CorStatusBar*>(frame->GetStatusBar());
    return status ? status->GetPaneText(CorStatusBar::kPaneMsg) : QString();
}

TEST_F(InputTest, TransformCommandsPromptFromTheirMenuItems) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    CZlBase* base = doc->ckGetDBase();
    CZlEntGrp* grp = doc->thisEntGrp();
    base->ckOnCmdBegin(1, 0, nullptr);
    grp->ckInc(new CZlLine(_CZlEntAttr(), tagDVT2D{0, 0}, tagDVT2D{20, 10}), 1, 0, nullptr);
    base->ckOnCmdEnd(1, nullptr);
    struct Case {
        UINT id;
        const char16_t* prompt;
    };
    const Case cases[] = {
        {1033, u"対称基準点を指定して下さい"},          {1034, u"対称基準点を指定して下さい"},
        {1053, u"対称基準点を指定して下さい"},          {1054, u"対称基準点を指定して下さい"},
        {1035, u"対称ｺﾋﾟｰ軸(１点目)を指定して下さい"}, {1055, u"対称移動軸(１点目)を指定して下さい"},
        {1048, u"対称軸の直線を指定してください"},      {1049, u"対称軸の直線を指定してください"},
        {1032, u"移動点１点目を指定して下さい"},        {1052, u"移動点１点目を指定して下さい"},
        {1045, u"コピー先のﾚｲﾔ､又は要素を指定してください。"},
        {1063, u"移動先のﾚｲﾔ､又は要素を指定してください。"},
        {1064, u"方向を指定して、間隔(+/-)を入力して下さい"},
        {1065, u"方向を指定して、間隔(+/-)を入力して下さい"},
    };
    int reached = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (!findItem(c.id)) continue; // not every command has a menu item
        grp->ckIncSel(0);
        spin();
        ASSERT_TRUE(clickMenu(c.id));
        movePointer();
        spin();
        EXPECT_EQ(doc->ckGetOperate() ? doc->ckGetOperate()->ckGetCmdID() : 0, int(c.id));
        EXPECT_TRUE(transformStatus(frame()).contains(QString::fromUtf16(c.prompt)))
            << transformStatus(frame()).toStdString();
        ++reached;
        escape();
        spin();
        escape();
        spin();
    }
    EXPECT_GE(reached, 8) << "the copy and move menus offer most of them";
}

// The clip command's bar follows its kind: the method list of an open trace, then of a closed
// loop after the kind changes from the command's menu codes, and back.
TEST_F(InputTest, ClipBarMethodListFollowsTheKind) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    if (findItem(1012))
        ASSERT_TRUE(clickMenu(1012));
    else
        frame()->OnCommand(1012, 0, nullptr);
    movePointer();
    spin();
    CKOperate* op = doc->ckGetOperate();
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->ckGetCmdID(), 1012);
    auto firstMethod = [&] {
        spin();
        auto* box = qobject_cast<QComboBox*>(doc->ckGetOperate()->ckGetCtrlWnd(178));
        return box && box->count() > 0 ? box->itemText(0) : QString();
    };
    doc->ckGetOperate()->ckSetCmdValue(110, 0, 0);
    EXPECT_EQ(firstMethod(), QStringLiteral(u"自動ﾄﾚｰｽ選択"));
    doc->ckGetOperate()->ckSetCmdValue(111, 0, 0);
    EXPECT_EQ(firstMethod(), QStringLiteral(u"自動閉ﾙｰﾌﾟ選択"));
    doc->ckGetOperate()->ckSetCmdValue(110, 0, 0);
    EXPECT_EQ(firstMethod(), QStringLiteral(u"自動ﾄﾚｰｽ選択"));
    escape();
    spin();
}

// The clip's end menu 401 and its item 1905. A Ctrl+right-click in the view during the command
// shows the person's right-click menu with the command's edit menu in it; the end menu, which
// no part of the program shows on its own, is popped up through the same popup road with the
// main window as its owner, and choosing its item runs the clip of the picked loop: nothing
// before a loop is picked, then the line crossing the square is cut.
TEST_F(InputTest, ClipEndMenuItemRunsTheClip) {
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_TRUE(doc && v);
    CZlBase* base = doc->ckGetDBase();
    CZlEntGrp* grp = doc->thisEntGrp();
    const tagDVT2D ends[][2] = {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}},
                                {{0, 10}, {0, 0}}, {{-5, 5}, {15, 5}}};
    base->ckOnCmdBegin(1, 0, nullptr);
    for (const auto& e : ends) grp->ckInc(new CZlLine(_CZlEntAttr(), e[0], e[1]), 1, 0, nullptr);
    base->ckOnCmdEnd(1, nullptr);
    frame()->OnCommand(1401, 0, nullptr);
    spin();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("menuk.ini"));
    CkProfileMenuKey* settings = m_app->ckGetMenuKeyProfile();
    settings->SetMenu(503, QStringLiteral("作図"), RGB(255, 0, 0), {1401, ID_OTHR_SAMEGRP});
    ASSERT_EQ(settings->Write(file), 1);
    ASSERT_EQ(frame()->ckGetMenuKeys()->ckGetMenuManager().RestoreMenu(file), 1);
    if (findItem(1012))
        ASSERT_TRUE(clickMenu(1012));
    else
        frame()->OnCommand(1012, 0, nullptr);
    spin();
    CKOperate* op = doc->ckGetOperate();
    ASSERT_TRUE(op && op->ckGetCmdID() == 1012);
    op->ckSetCmdValue(111, 0, 0); // a closed loop
    // The right-click menu carries the command's edit menu.
    QString title;
    const plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
        if (auto* menu = qobject_cast<QMenu*>(r.menu))
            for (QAction* a : menu->actions())
                if (a->menu() && title.isEmpty()) title = a->text();
        return 0u;
    });
    QTest::mouseClick(v, Qt::RightButton, Qt::ControlModifier, QPoint(200, 200));
    spin();
    plat::setPopupMenuHandler(previous);
    EXPECT_EQ(title, QStringLiteral("編集(&G)"));
    // The end menu and its one item, chosen through the popup road.
    std::unique_ptr<QMenu> end(ckLoadMenu(op->ckGetEndMenuID(), FALSE));
    ASSERT_TRUE(end && !end->actions().isEmpty() && end->actions()[0]->menu());
    EXPECT_EQ(end->actions()[0]->text(), QStringLiteral("PopupClipEnd"));
    QMenu* items = end->actions()[0]->menu();
    EXPECT_EQ(tvui::GetDlgCtrlID(items->actions().value(0)), 1905);
    auto chooseEnd = [&] {
        std::vector<int> shown;
        const plat::PopupMenuHandler before = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
            if (auto* menu = qobject_cast<QMenu*>(r.menu))
                for (QAction* a : menu->actions()) shown.push_back(tvui::GetDlgCtrlID(a));
            return 1905u;
        });
        const QPoint at = v->mapToGlobal(QPoint(200, 200));
        kTrackPopupMenu(items, QString(), 0, 0, at.x(), at.y(), frame(), nullptr);
        spin();
        plat::setPopupMenuHandler(before);
        EXPECT_NE(std::find(shown.begin(), shown.end(), 1905), shown.end()) << "the end item is shown";
    };
    // Lines on y = 5 from x0 to x1, and of those the selected ones.
    auto linesAt = [&](double x0, double x1, bool selected) {
        int n = 0;
        for (int i = 0; i < grp->ckGetEntCn(); ++i) {
            auto* l = dynamic_cast<CZlLine*>(grp->ckGetEntAt(i));
            if (!l || std::fabs(l->vs().y - 5) > 1e-9 || std::fabs(l->ve().y - 5) > 1e-9) continue;
            const double lo = std::min(l->vs().x, l->ve().x), hi = std::max(l->vs().x, l->ve().x);
            n += std::fabs(lo - x0) < 1e-9 && std::fabs(hi - x1) < 1e-9 && (!selected || l->ckIsSelected());
        }
        return n;
    };
    chooseEnd();
    EXPECT_EQ(linesAt(-5, 15, false), 1) << "nothing picked, nothing cut";
    tagDVT2D at{0, 0};
    v->kMMtoDC(tagDVT2D{5, 0}, at);
    clickAt(v, QPoint(int(std::lround(at.x)), int(std::lround(at.y))));
    spin();
    ASSERT_TRUE(op->ckIsEnableTermpoint()) << "the square's loop is picked";
    chooseEnd();
    EXPECT_EQ(linesAt(-5, 15, false), 0) << "the crossing line is cut";
    EXPECT_EQ(linesAt(0, 10, true), 1) << "its inside piece is selected";
    EXPECT_EQ(doc->ckGetOperate(), op) << "the command stays, ready for the next boundary";
    EXPECT_EQ(op->ckGetPoint(), 0);
    escape();
    spin();
}

// Paste from the edit menu and by Ctrl+V, offered for a picture on the clipboard: the command
// starts and asks for the lower-left point.
TEST_F(InputTest, PasteFromTheEditMenuAndCtrlV) {
    CZilDoc* doc = activeDoc();
    CZilView* v = activeView();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(v, nullptr);
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "menu" : "Ctrl+V");
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), png);
        QGuiApplication::clipboard()->setMimeData(data);
        spin();
        if (way == 0) {
            ASSERT_TRUE(clickMenu(1015));
        } else {
            v->setFocus();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : v, Qt::Key_V,
                            Qt::ControlModifier);
        }
        spin();
        movePointer();
        spin();
        ASSERT_NE(doc->ckGetOperate(), nullptr);
        EXPECT_EQ(doc->ckGetOperate()->ckGetCmdID(), 1015);
        EXPECT_TRUE(transformStatus(frame()).contains(QStringLiteral("貼り付け位置(左下点)指定して下さい")))
            << transformStatus(frame()).toStdString();
        // The click that places the picture is driven in the command tests.
        escape();
        spin();
    }
}

} // namespace
