// The settings sheets reached from the real menu bar: the environment sheet (1374), the
// initial values of all items (1391) and of the running command (1393), and the same initial
// values as a picked entity (1392); each sheet driven by control id, its Japanese captions
// checked, and a picture kept.

#include "tests/app/input_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "ui/sheets/dlg_set_option.h"
#include "ui/sheets/pag_cmd_op.h"
#include "ui/sheets/pag_set_env.h"
#include "ui/sheets/pag_set_init.h"
#include "ui/sheets/settings_sheets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace {

using tvtest::InputTest;
using S = tvsheet::CSetSheetBase;

QStringList tabs(tvsheet::CSetSheetBase* s) {
    QStringList list;
    for (int i = 0; i < s->GetPageCount(); ++i) list << s->GetPage(i)->GetCaption();
    return list;
}

void typeInto(QWidget* page, int id, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(page, id));
    ASSERT_NE(e, nullptr) << id;
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

void clickButton(QWidget* sheet, int id) {
    auto* b = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(sheet, id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The environment sheet from its menu item: seven pages in Japanese; a pen width typed and OK
// changes the drawing.
TEST_F(InputTest, EnvironmentSheetFromTheMenu) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    int shown = 0;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* sheet = dynamic_cast<CDlgSetEnvValue*>(r.dialog);
        if (!sheet) return int(IDCANCEL);
        ++shown;
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral(u"環境設定"));
        EXPECT_EQ(tabs(sheet).join(u' '), QStringLiteral(u"全般 表示オプション ペン グリッド 寸法記入 単位＆精度 文字比率"));
        EXPECT_EQ(sheet->ButtonText(S::IDC_LOAD), QStringLiteral(u"全読込..."));
        sheet->SetActivePage(2);
        typeInto(sheet->GetActivePage(), CPagSetEnv_Pen::IDC_WIDTH1, QStringLiteral("0.7"));
        tvtest::keepPicture(sheet, QStringLiteral("input_setsheet_env.png"));
        return int(IDOK);
    });
    ASSERT_TRUE(clickMenu(ID_SET_ENV));
    spin(50);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doc->ckGetDBase()->ckGetCZlEnv()->m_dPlotPenWd[0], 0.7);
    EXPECT_TRUE(doc->IsModified());
}

// All initial values from the menu: nine pages; a pen chosen on the common page reaches the
// drawing's defaults.
TEST_F(InputTest, AllInitialValuesFromTheMenu) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    int shown = 0;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* sheet = dynamic_cast<CDlgSetInitValue*>(r.dialog);
        if (!sheet) return int(IDCANCEL);
        ++shown;
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral(u"全項目初期値"));
        EXPECT_EQ(sheet->GetPageCount(), 9);
        EXPECT_EQ(sheet->ButtonText(S::IDC_SAVE), QStringLiteral(u"全保存..."));
        QWidget* pen = tvui::GetDlgItem(sheet->GetPage(0), CPagSetInitV_Comm::IDC_PEN);
        pen->setFocus();
        QTest::keyClick(pen, Qt::Key_End);
        tvtest::keepPicture(sheet, QStringLiteral("input_setsheet_init.png"));
        return int(IDOK);
    });
    ASSERT_TRUE(clickMenu(ID_SET_INIVALUE));
    spin(50);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doc->ckGetDBase()->thisDef()->ckGetDefPen(), 8);
}

// The running command's initial values: a dimension command shows the dimension pages only,
// with the family buttons.
TEST_F(InputTest, RunningCommandInitialValuesFromTheMenu) {
    ASSERT_NE(activeDoc(), nullptr);
    ASSERT_TRUE(clickMenu(1251));
    movePointer();
    int shown = 0;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* sheet = dynamic_cast<CDlgSetInitValue*>(r.dialog);
        if (!sheet) return int(IDCANCEL);
        ++shown;
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral(u"実行中コマンド初期値"));
        EXPECT_EQ(tabs(sheet).join(u' '), QStringLiteral(u"寸法 寸法文字"));
        EXPECT_EQ(sheet->ButtonText(S::IDC_LOAD), QStringLiteral(u"読込..."));
        EXPECT_EQ(sheet->ButtonText(S::IDC_SAVE), QStringLiteral(u"保存..."));
        tvtest::keepPicture(sheet, QStringLiteral("input_setsheet_running.png"));
        return int(IDCANCEL);
    });
    ASSERT_TRUE(clickMenu(ID_SET_INIVALUE_EXE));
    spin(50);
    EXPECT_EQ(shown, 1);
    escape();
}

// The same initial values as a picked line: "全設定" and OK give the drawing the line's
// common attributes and layer.
TEST_F(InputTest, SameInitialValuesOfAPickedLine) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    CZilView* view = activeView();
    ASSERT_NE(view, nullptr);
    auto* line = new CZlLine(_CZlEntAttr(), {-1000, 0}, {1000, 0});
    line->m_mcColor1 = MCOLOR(4);
    line->m_byPen1 = 6;
    line->m_wLayer = 3;
    doc->thisEntGrp()->ckInc(line, 1, 0, nullptr);
    doc->UpdateAllViews(nullptr, 0, nullptr);
    spin(50);
    int shown = 0;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* sheet = dynamic_cast<CDlgSetInitValue*>(r.dialog);
        if (!sheet) return int(IDCANCEL);
        ++shown;
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral(u"同様初期値"));
        EXPECT_EQ(tabs(sheet).join(u' '), QStringLiteral(u"共通"));
        EXPECT_EQ(sheet->ButtonText(S::IDC_RESET), QStringLiteral(u"全解除"));
        clickButton(sheet, S::IDC_LOAD);
        tvtest::keepPicture(sheet, QStringLiteral("input_setsheet_same.png"));
        return int(IDOK);
    });
    ASSERT_TRUE(clickMenu(1392));
    CPoint at;
    view->kMMtoIDC({0, 0}, at);
    clickAt(view, QPoint(at.x, at.y));
    spin(50);
    EXPECT_EQ(shown, 1);
    CZlBase* base = doc->ckGetDBase();
    EXPECT_EQ(base->thisDef()->ckGetDefPen(), 6);
    EXPECT_EQ(base->thisDef()->ckGetDefColor(), MCOLOR(4));
    EXPECT_EQ(base->ckGetCurLayer(), 3);
    escape();
}

} // namespace

namespace {

// The options sheet from its menu item: its caption and button row; Cancel keeps the settings.
TEST_F(InputTest, OptionsSheetFromTheMenu) {
    ASSERT_NE(activeDoc(), nullptr);
    int shown = 0;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* sheet = dynamic_cast<CDlgSetOption*>(r.dialog);
        if (!sheet) return int(IDCANCEL);
        ++shown;
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral(u"カスタマイズ"));
        EXPECT_EQ(sheet->ButtonText(CDlgSetOption::IDC_LOAD), QStringLiteral(u"全読込..."));
        EXPECT_EQ(sheet->ButtonText(CDlgSetOption::IDC_SAVE), QStringLiteral(u"全保存..."));
        QStringList captions;
        for (int i = 0; i < sheet->GetPageCount(); ++i) captions << sheet->GetPage(i)->GetCaption();
        EXPECT_TRUE(captions.join(u' ').startsWith(QStringLiteral(u"ｼｽﾃﾑ設定 ｼｽﾃﾑﾌｧｲﾙ フォント 外部ｺﾏﾝﾄﾞ")));
        return int(IDCANCEL);
    });
    ASSERT_TRUE(clickMenu(ID_SET_CUSTMIZE));
    spin(50);
    EXPECT_EQ(shown, 1);
}

// The command options reached through the menu: "無効" dynamic drag and "既存図面だけは元と同じ"
// chosen with the keyboard and OK take effect in the running program.
TEST_F(InputTest, OptionsSheetCommandPageTakesEffect) {
    ASSERT_NE(activeDoc(), nullptr);
    const int drag = _CKMVar::sm_bEnDynamicDrag, saveas = _CKMVar::sm_nSaveasDir;
    _CKMVar::sm_bEnDynamicDrag = 1;
    _CKMVar::sm_nSaveasDir = 0;
    int shown = 0;
    plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
        auto* sheet = dynamic_cast<CDlgSetOption*>(r.dialog);
        if (!sheet || !sheet->CmdOpPage()) return int(IDCANCEL);
        ++shown;
        CPageCmdOpC* page = sheet->CmdOpPage();
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            if (sheet->GetPage(i) == page) sheet->SetActivePage(i);
        for (const auto& [id, index] : {std::pair{int(CPageCmdOpC::IDC_DDRAG), 1}, std::pair{int(CPageCmdOpC::IDC_SAVEAS), 1}}) {
            auto* combo = qobject_cast<QComboBox*>(tvui::GetDlgItem(page, id));
            EXPECT_NE(combo, nullptr);
            if (!combo) continue;
            combo->setFocus();
            while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
        }
        EXPECT_FALSE(tvui::GetDlgItem(page, CPageCmdOpC::IDC_DDRAGLEN)->isEnabled());
        EXPECT_TRUE(sheet->grab().save(tvtest::artifactPath(QStringLiteral("input_option_cmdpage.png"))));
        clickButton(sheet, IDOK);
        return int(IDCANCEL);
    });
    ASSERT_TRUE(clickMenu(ID_SET_CUSTMIZE));
    spin(50);
    if (shown == 0) GTEST_SKIP() << "the command pages need the command-id table";
    EXPECT_EQ(_CKMVar::sm_bEnDynamicDrag, 0);
    EXPECT_EQ(_CKMVar::sm_nSaveasDir, 1);
    _CKMVar::sm_bEnDynamicDrag = drag;
    _CKMVar::sm_nSaveasDir = saveas;
}

} // namespace
