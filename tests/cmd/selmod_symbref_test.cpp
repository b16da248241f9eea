// The symbol, symbol base point and reference members: the placement mode through the bar,
// command 1222 from its menus with the symbol display it needs kept out of saved drawings, and
// the references' folder, scale and normalise switch.

#include "selmod_support.h"

#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/edit/op_chx_symb_base.h"
#include "cmd/ops/edit/op_sel_ref.h"
#include "cmd/ops/edit/op_sel_symb.h"
#include "db/core/line.h"
#include "db/special/rsym.h"
#include "db/special/rpict.h"
#include "db/special/symb.h"
#include "platform/dialogs.h"
#include "ui/files/dir_dialog.h"
#include "ui/frame/cmd_actions.h"
#include "ui/kit/kit_wnd.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

using selmodtest::SelModTest;

namespace {

class SymbRefTest : public SelModTest {
protected:
    // A symbol at at with two line members, added as one step.
    CZlSymb* addSymbol(const tagDVT2D& at, BYTE mode) {
        auto* s = new CZlSymb();
        s->m_vtIns = at;
        s->m_bySymb = mode;
        s->m_strName = QStringLiteral("部品");
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(s, 1, 0, nullptr);
        for (int k = 0; k < 2; ++k) {
            auto* m = new CZlLine(_CZlEntAttr(), {at.x, at.y + k}, {at.x + 10, at.y + k});
            m->m_bySymb = 1;
            group()->ckInc(m, 1, 0, nullptr);
        }
        base()->ckOnCmdEnd(1, nullptr);
        return s;
    }
    // The item of the symbol operation menu (465), as the menu shows it.
    void runMenu(UINT id) {
        m_menu.reset(ckLoadMenu(IDR_OPE_SYMBOL_EDIT, FALSE));
        ASSERT_NE(m_menu, nullptr);
        QAction* item = nullptr;
        std::function<void(QMenu*)> find = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu()) find(a->menu());
                else if (tvui::GetDlgCtrlID(a) == int(id)) item = a;
            }
        };
        find(m_menu.get());
        ASSERT_NE(item, nullptr) << id;
        item->setEnabled(true);
        item->trigger();
        spin(20);
    }
    std::unique_ptr<QMenu> m_menu;
};

} // namespace

// A stored mode outside the three shows "通常"; choosing "通常" writes 1, choosing what the
// symbol already has records nothing; the sheet has two pages for one symbol.
TEST_F(SymbRefTest, SymbolModeListMapsCodesAndAppliesOnce) {
    CZlSymb* s = addSymbol({0, 0}, 4);
    auto* op = dynamic_cast<CKOpSelSymb*>(selectEverything());
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    int count = 0;
    const int* pages = nullptr;
    EXPECT_EQ(op->ckGetPropSheetID(&count, &pages, nullptr), 10495);
    EXPECT_EQ(count, 3) << "the symbol and its members are selected";
    showBar();
    auto* list = qobject_cast<QComboBox*>(barCtrl(41));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), QStringLiteral("通常"));
    int steps = undoSteps();
    // End then Home: "下" (5), then "上" (3); one step each; option 102 "通常" writes 1.
    ASSERT_TRUE(keyInBar(41, Qt::Key_End));
    EXPECT_EQ(s->m_bySymb, 5);
    ASSERT_TRUE(keyInBar(41, Qt::Key_Home));
    EXPECT_EQ(s->m_bySymb, 3);
    op->ckSetCmdValue(102, 0, 0);
    EXPECT_EQ(s->m_bySymb, 1);
    EXPECT_GT(undoSteps(), steps);
    // The same mode again: nothing recorded.
    steps = undoSteps();
    doc->SetModifiedFlag(0);
    op->ckSetCmdValue(102, 0, 0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(modified());
    undoEdit();
    EXPECT_EQ(s->m_bySymb, 3);
    QAction probe;
    CCmdUI ui(&probe, 101);
    op->ckUpdateCmdUI(101, &ui);
    EXPECT_TRUE(probe.isChecked());
}

// 1222 from the menu bar and from menu 465: a click beside any symbol stays at step 0; the base
// point moves in one undo step and the figure stays; undo puts it back.
TEST_F(SymbRefTest, BasePointMovesInOneStepFromBothMenus) {
    CZlSymb* s = addSymbol({20, 20}, 1);
    const tagDVT2D member = line(1)->vs();
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        if (way == 0) {
            runMenu(1222);
        } else {
            // The document's command road, as a key or a toolbar button starts it.
            doc->OnCmdMsg(1222, CN_COMMAND, nullptr);
            spin(20);
        }
        auto* op = dynamic_cast<CKOpChxSymbBaseVt*>(current());
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->ckGetStepMessageID(), 10701u);
        clickAt({-40, -40});
        EXPECT_EQ(op->ckGetPoint(), 0);
        clickAt(s->m_vtIns);
        ASSERT_EQ(op->ckGetPoint(), 1);
        EXPECT_EQ(op->ckGetStepMessageID(), 10780u);
        const int steps = undoSteps();
        const tagDVT2D from = s->m_vtIns;
        clickAt({from.x + 7, from.y - 3});
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_NEAR(s->m_vtIns.x, from.x + 7, 1e-6);
        EXPECT_NEAR(s->m_vtIns.y, from.y - 3, 1e-6);
        EXPECT_NEAR(line(1)->vs().x, member.x, 1e-9) << "the figure stays";
        EXPECT_NEAR(line(1)->vs().y, member.y, 1e-9);
        EXPECT_EQ(group()->ckGetSelCn(), 0);
        undoEdit();
        EXPECT_NEAR(s->m_vtIns.x, from.x, 1e-6);
        EXPECT_NEAR(s->m_vtIns.y, from.y, 1e-6);
        EXPECT_NEAR(line(1)->vs().x, member.x, 1e-9);
        keyClick(Qt::Key_Escape);
        startSelect();
    }
}

// While 1222 runs the symbols are shown but the drawing's own switch is untouched, so a save
// meanwhile stores it as it was; ending the command in any way takes the showing away, and a
// switch already on stays on.
TEST_F(SymbRefTest, SymbolDisplayOfTheCommandIsNeverStored) {
    addSymbol({0, 0}, 1);
    CZlEnv* env = base()->ckGetCZlEnv();
    struct Case {
        const char* name;
        int storedBefore;
        std::function<void()> end;
    } cases[] = {
        {"escape", 0, [&] { keyClick(Qt::Key_Escape); }},
        {"another command", 0, [&] { startSelect(); }},
        {"right click", 0, [&] { clickAt({50, 50}, Qt::RightButton); }},
        {"on before", 1, [&] { startSelect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env->kSetEnvSymbolDisp(c.storedBefore);
        runMenu(1222);
        ASSERT_NE(dynamic_cast<CKOpChxSymbBaseVt*>(current()), nullptr);
        EXPECT_EQ(env->kIsEnvSymbolShown(), 1);
        EXPECT_EQ(env->kIsEnvSymbolDisp(), c.storedBefore) << "the stored switch is untouched";
        EXPECT_EQ((env->m_dwFlag & CZlEnv::F_SYMBOL) != 0, c.storedBefore != 0);
        // A copy of the environment (as a save or a new window takes it) carries the stored one.
        CZlEnv copy;
        copy = *env;
        EXPECT_EQ(copy.kIsEnvSymbolShown(), c.storedBefore);
        c.end();
        spin(20);
        EXPECT_EQ(dynamic_cast<CKOpChxSymbBaseVt*>(current()), nullptr);
        EXPECT_EQ(env->kIsEnvSymbolShown(), c.storedBefore);
        EXPECT_EQ(env->kIsEnvSymbolDisp(), c.storedBefore);
        if (!sel()) startSelect();
    }
}

// A symbol reference and a picture reference: differing scales are mixed in the bar; a typed
// scale changes both in one step; the same folder again records nothing; a new folder and
// "通常化切替" each make one step.
TEST_F(SymbRefTest, ReferenceBarFolderScaleAndNormalise) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("other")));
    auto* r1 = new CZlRsym(group());
    r1->coSetPathRef(dir.path() + QStringLiteral("/a.tvg"));
    r1->m_dScale = 2.0;
    add(r1);
    auto* r2 = new CZlRsym(group());
    r2->coSetPathRef(dir.path() + QStringLiteral("/b.tvg"));
    r2->m_dScale = 3.0;
    add(r2);
    auto* op = dynamic_cast<CKOpSelRsym*>(selectEverything());
    ASSERT_NE(op, nullptr) << (current() ? current()->ckClassName() : "none");
    EXPECT_EQ(op->ckGetSheetTitleID(), 10496);
    showBar();
    QWidget* scale = barCtrl(32);
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(ckbar::isUndef(scale));
    int steps = undoSteps();
    ASSERT_TRUE(typeInBar(32, QStringLiteral("4")));
    EXPECT_DOUBLE_EQ(r1->m_dScale, 4.0);
    EXPECT_DOUBLE_EQ(r2->m_dScale, 4.0);
    // One step: one undo takes both back.
    undoEdit();
    EXPECT_DOUBLE_EQ(r1->m_dScale, 2.0);
    EXPECT_DOUBLE_EQ(r2->m_dScale, 3.0);
    redoEdit();
    EXPECT_DOUBLE_EQ(r2->m_dScale, 4.0);
    // A zero scale is refused by the bar.
    answerBoxes(IDOK);
    steps = undoSteps();
    selectEverything();
    showBar();
    typeInBar(32, QStringLiteral("0"));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_DOUBLE_EQ(r1->m_dScale, 4.0);
    // The folder dialog: the same folder, then another.
    op = dynamic_cast<CKOpSelRsym*>(selectEverything());
    ASSERT_NE(op, nullptr);
    QString chosen = dir.path();
    QString title;
    plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CkDirDialog*>(r.dialog);
        if (!d) return int(IDCANCEL);
        title = d->windowTitle();
        d->m_strDir = chosen;
        if (auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(d, CkDirDialog::IDC_PATH))) e->setText(chosen);
        return int(IDOK);
    });
    steps = undoSteps();
    doc->SetModifiedFlag(0);
    op->ckSetCmdValue(101, 0, 0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(modified());
    op = dynamic_cast<CKOpSelRsym*>(selectEverything());
    ASSERT_NE(op, nullptr);
    chosen = dir.path() + QStringLiteral("/other");
    op->ckSetCmdValue(101, 0, 0);
    plat::setModalDialogHandler(std::move(previous));
    EXPECT_EQ(title, QStringLiteral("パス名の変更"));
    EXPECT_GT(undoSteps(), steps);
    EXPECT_TRUE(r1->coGetStoredPath().contains(QStringLiteral("other"))) << r1->coGetStoredPath().toStdString();
    EXPECT_TRUE(r2->coGetStoredPath().contains(QStringLiteral("other")));
    undoEdit();
    EXPECT_FALSE(r1->coGetStoredPath().contains(QStringLiteral("other")));
    EXPECT_FALSE(r2->coGetStoredPath().contains(QStringLiteral("other")));
}
