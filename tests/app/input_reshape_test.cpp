// The reshaping commands from the real main window: each starts from its menu item and shows
// its Japanese prompt; the line-mode prompts read as words; the layer dialog opens from its
// menu item also while the markup erase runs, which keeps running with its display state.

#include "input_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/status_bar.h"
#include "cmd/ops/core/operate.h"
#include "cmd/ops/edit/op_del_markup.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "ui/kit/kit_res.h"

namespace {

using tvtest::InputTest;

// Reads the message pane of the main frame's status bar. Without a bar of the expected class it
// returns an empty string, so a caller's contains() check fails instead of crashing.
QString reshapeStatus(QWidget* frame) {
    auto* status = dynamic_cast<CorStatusBar*>(static_cast<CMainFrame*>(frame)->GetStatusBar());
    return status ? status->GetPaneText(CorStatusBar::kPaneMsg) : QString();
}

TEST_F(InputTest, ReshapeCommandsPromptFromTheirMenuItems) {
    struct Case {
        UINT id;
        const char16_t* prompt;
    } cases[] = {{1020, u"始点を指定して下さい"},
                 {1021, u"始点を指定して下さい"},
                 {1022, u"区間消去する位置を指示してください"},
                 {1301, u"第一要素､又は共有端点を指定して下さい"},
                 {1302, u"既存点を指定して下さい"},
                 {1304, u"伸縮値を入力､又は移動先点を指定して下さい"},
                 {1305, u"移動先要素を指定して下さい"},
                 {1306, u"１番目の線を指定して下さい"},
                 {1311, u"分割点を指定して下さい"}};
    // Each row runs a full cycle: menu click, pointer moves over the view, checks, then Escape
    // before the next row's click. With no operation running the id compares as 0, which matches
    // no row.
    for (const Case& c : cases) {
        ASSERT_TRUE(clickMenu(c.id)) << c.id;
        movePointer();
        EXPECT_EQ(activeDoc()->ckGetOperate() ? activeDoc()->ckGetOperate()->ckGetCmdID() : 0, int(c.id));
        EXPECT_TRUE(reshapeStatus(frame()).contains(QString::fromUtf16(c.prompt)))
            << c.id << ": " << reshapeStatus(frame()).toStdString();
        escape();
    }
    // These texts are loaded straight from the string resources with no command running; each must
    // exist and not hold the placeholder "未使用" (unused).
    for (UINT id : {10903u, 10904u, 10905u}) {
        QString text;
        tvui::LoadResString(id, text);
        EXPECT_FALSE(text.isEmpty()) << id;
        EXPECT_FALSE(text.contains(QStringLiteral("未使用"))) << id;
    }
}

TEST_F(InputTest, LayerDialogOpensFromItsMenuWhileMarkupEraseRuns) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    CZlBase* base = doc->ckGetDBase();
    auto* mark = new CZlLine(_CZlEntAttr(), {0, 0}, {10, 10});
    mark->m_wLayer = 1;
    mark->m_byLType = 1;
    mark->SetMarkupBit();
    base->ckOnCmdBegin(1, 0, nullptr);
    doc->thisEntGrp()->ckInc(mark, 1, 0, nullptr);
    base->ckOnCmdEnd(1, nullptr);
    // A reference into the drawing's own layer table, so the later checks read the live status.
    CZlLayer& layer2 = base->ckGetCZlPicInfo()->m_layers[1];
    // Hidden is set before the command starts, so the checks can show that ST_ONLY is added beside
    // ST_HIDDEN and that Escape removes ST_ONLY alone.
    layer2.m_byStatus = CZlLayer::ST_HIDDEN;

    ASSERT_TRUE(clickMenu(ID_DEL_MARKUP));
    movePointer();
    CKOperate* op = doc->ckGetOperate();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetCmdID(), int(ID_DEL_MARKUP));
    EXPECT_TRUE(reshapeStatus(frame()).contains(QStringLiteral("消去したい要素を指定してください")));
    EXPECT_EQ(layer2.m_byStatus, CZlLayer::ST_HIDDEN | CZlLayer::ST_ONLY);

    // Cleared so that the list holds just what the next click opens; the fixture's handler records
    // the template id and answers IDOK at once.
    dialogs.clear();
    ASSERT_TRUE(clickMenu(ID_SET_LAYER));
    EXPECT_EQ(dialogs, (std::vector<UINT>{26063}));
    // The same pointer as before the dialog: the erase command was neither ended nor replaced.
    EXPECT_EQ(doc->ckGetOperate(), op);
    EXPECT_EQ(layer2.m_byStatus, CZlLayer::ST_HIDDEN | CZlLayer::ST_ONLY);
    escape();
    spin();
    EXPECT_EQ(layer2.m_byStatus, CZlLayer::ST_HIDDEN);
}

} // namespace
