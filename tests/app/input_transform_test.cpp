// The transform commands on a selection, started from their menu items on the real main
// window: each shows its Japanese prompt in the status bar.

#include "input_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "cmd/app/status_bar.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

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
