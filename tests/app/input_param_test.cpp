// The menu "パラメトリック" of the real main window: its items clicked with the mouse start
// their parametric commands in the active drawing, with their pages in the property sheet and
// their prompts on the status bar.

#include "input_support.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/menu_keys.h"
#include "cmd/ops/param/op_param_exe.h"
#include "cmd/pages/pa_exe_dialog.h"
#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_sheet.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/ppp_tbl.h"
#include "platform/msgbox.h"
#include "tests/db/param_support.h"
#include "ui/frame/menu_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/mini_frame.h"
#include "ui/settings/profile_menu_key.h"

#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using tvtest::InputTest;

// A line and a length parameter over it that moves its end.
void addParameter(CZilDoc* doc, const QString& name, int n) {
    CZlEntGrp* g = doc->ckGetDBase()->thisEntGrpRoot();
    auto* line = new CZlLine(_CZlEntAttr(), {0, 10.0 * n}, {10, 10.0 * n});
    g->ckInc(line, 1, 0, nullptr);
    CZlParaml* p = paramtest::makeLength({0, 10.0 * n}, {10, 10.0 * n}, 2, name, n);
    g->ckInc(p, 1, 0, nullptr);
    CZlPppTbl t;
    t.ckExInc({WORD(0), WORD(608), p->ckGetID()});
    line->ckIncParamPnts(t);
}

TEST_F(InputTest, ParametricExecutionStartsFromItsMenuItemWithItsPages) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    addParameter(doc, QStringLiteral("L1"), 1);
    addParameter(doc, QStringLiteral("W=L1*2"), 2);
    std::vector<QMenu*> path;
    ASSERT_NE(findItem(ID_MPARAM_EXEC, &path), nullptr);
    EXPECT_EQ(path.back()->title().remove(u'&'), QStringLiteral(u"パラメトリック"));
    ASSERT_TRUE(clickMenu(ID_MPARAM_EXEC));
    spin(50);
    auto* op = dynamic_cast<CKOpParamExe*>(doc->ckGetOperate());
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_params.size(), 2u);
    // Its floating window opens with it.
    ASSERT_NE(op->ckGetExeDialog(), nullptr);
    ASSERT_NE(op->ckGetExeDialog()->ckGetFrame(), nullptr);
    EXPECT_EQ(op->ckGetExeDialog()->ckGetFrame()->windowTitle(), QStringLiteral(u"パラメトリック実行"));
    // The sheet shows the list and the execution page.
    CKSheetFrame* frameOfSheet = doc->ckGetSheetFrame();
    ASSERT_NE(frameOfSheet, nullptr);
    EXPECT_TRUE(frameOfSheet->isVisible());
    CKPropSheet* sheet = frameOfSheet->ckGetPropSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetPageCount(), 2);
    EXPECT_EQ(sheet->GetPage(0)->GetCaption(), QStringLiteral(u"一覧"));
    EXPECT_EQ(sheet->GetPage(1)->GetCaption(), QStringLiteral(u"実行"));
    tvtest::keepPicture(frameOfSheet, QStringLiteral("input_param_exe_sheet.png"));
    // The prompt in the status bar.
    QString prompt;
    op->ckGetStatusMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral(u"変数名･実行順の変更､又は実行を行います"));
    // Escape ends it; nothing changed.
    key(Qt::Key_Escape);
    spin(50);
    EXPECT_EQ(dynamic_cast<CKOpParamExe*>(doc->ckGetOperate()), nullptr);
    EXPECT_EQ(doc->ckGetDBase()->ckGetParamCn(), 2);
}

} // namespace

namespace {

// The other commands of the menu that are built start from their items too, each with its
// prompt; the stepwise execution shows its page "実行".
TEST_F(InputTest, TheOtherParametricCommandsStartFromTheMenu) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    addParameter(doc, QStringLiteral("L1"), 1);
    struct Case {
        UINT id;
        const char* cls;
        const char16_t* prompt;
    } cases[] = {
        {ID_MPARAM_EXECSS, "CKOpParamExeSS", u"変更値を入力し､実行して下さい"},
        {ID_MPARAM_NORMAL, "CKOpInParamNm", u"第１測定点を指定して下さい"},
        {ID_MPARAM_CENDIV, "CKOpInParamNm", u"第１測定点を指定して下さい"},
        {ID_MPARAM_EFFECTPNT, "CKOpChxParamPt", u"ﾊﾟﾗﾒﾄﾘｯｸ寸法を指定して下さい"},
        {ID_MPARAM_CIRCLE, "CKOpInParamR", u"円/円弧/穴記号を指定して下さい"},
        {ID_MPARAM_CORNER, "CKOpInParamR", u"円弧を指定して下さい"},
        {1321, "CKOpMrParamL", u"第１測定点を指定して下さい"},
        {1322, "CKOpMrParamL", u"第１測定点を指定して下さい"},
        {1323, "CKOpMrParamR", u"円/円弧/穴記号を指定して下さい"},
        {1324, "CKOpMrParamR", u"円弧を指定して下さい"},
        {1325, "CKOpMrParamL", u"寸法を指定して下さい"},
        {1326, "CKOpMrParamL", u"寸法を指定して下さい"},
        {1327, "CKOpMrParamR", u"半径/直径寸法を指定して下さい"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(clickMenu(c.id));
        spin(50);
        CKOperate* op = doc->ckGetOperate();
        ASSERT_NE(op, nullptr);
        EXPECT_STREQ(op->ckClassName(), c.cls);
        QString prompt;
        op->ckGetStatusMessage(prompt);
        EXPECT_EQ(prompt, QString::fromUtf16(c.prompt));
        if (c.id == ID_MPARAM_EXECSS) {
            CKSheetFrame* f = doc->ckGetSheetFrame();
            ASSERT_NE(f, nullptr);
            CKPropSheet* sheet = f->ckGetPropSheet();
            ASSERT_NE(sheet, nullptr);
            ASSERT_EQ(sheet->GetPageCount(), 1);
            EXPECT_EQ(sheet->GetPage(0)->GetCaption(), QStringLiteral(u"実行"));
            EXPECT_EQ(sheet->ckGetPageKind(dynamic_cast<CKPropPage*>(sheet->GetPage(0))), 10034);
        }
        key(Qt::Key_Escape);
        spin(50);
    }
    EXPECT_EQ(doc->ckGetDBase()->ckGetParamCn(), 1);
}

} // namespace

namespace {

// A right click in a measured change shows the measured changes' menu in place of the person's
// "同グループ" item; its items are the seven measured changes.
TEST_F(InputTest, ARightClickInAMeasuredChangeShowsItsMenu) {
    CZilView* v = activeView();
    ASSERT_NE(v, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("menuk.ini"));
    CkProfileMenuKey* settings = m_app->ckGetMenuKeyProfile();
    settings->SetMenu(503, QStringLiteral("作図"), RGB(255, 0, 0), {1401, ID_OTHR_SAMEGRP, 1403});
    ASSERT_EQ(settings->Write(file), 1);
    ASSERT_EQ(frame()->ckGetMenuKeys()->ckGetMenuManager().RestoreMenu(file), 1);
    for (UINT id : {1321u, 1327u}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(clickMenu(id));
        spin(50);
        ASSERT_EQ(UINT(activeDoc()->ckGetOperate()->ckGetCmdID()), id);
        std::vector<int> shown;
        QString title;
        const plat::PopupMenuHandler previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
            if (auto* menu = qobject_cast<QMenu*>(r.menu))
                for (QAction* a : menu->actions())
                    if (a->menu()) {
                        title = a->text();
                        for (QAction* b : a->menu()->actions()) shown.push_back(tvui::GetDlgCtrlID(b));
                        break;
                    }
            return 0u;
        });
        QTest::mouseClick(v, Qt::RightButton, Qt::ControlModifier, QPoint(200, 200));
        spin();
        plat::setPopupMenuHandler(previous);
        EXPECT_EQ(title, QStringLiteral("測定変更"));
        EXPECT_EQ(shown, (std::vector<int>{1321, 1322, 1323, 1324, 1325, 1326, 1327}));
        key(Qt::Key_Escape);
        spin(50);
    }
}

} // namespace
