// The customisation-page command trees, the menu resources 300-305 built from them, and the
// command strings and prompts found by resource number.

#include "tests/ui/menukeys_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_strings.h"
#include "cmd/app/menu_keys.h"
#include "cmd/app/menu_keys_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// An entry without text comes out as "?", so a bare command among the top-level categories breaks
// the list comparison instead of being skipped.
QStringList titles(const CqnMenuItem* tree) {
    QStringList out;
    for (const CqnMenuItem* i = tree; !i->IsNull(); ++i) out << i->m_text.value_or(QStringLiteral("?"));
    return out;
}

// Returns a pointer into the tree itself, to the first entry with that title. An entry without
// text never equals a title. The tests below dereference the result at once, so they must ask for
// titles that exist.
const CqnMenuItem* category(const CqnMenuItem* tree, const QString& title) {
    for (const CqnMenuItem* i = tree; !i->IsNull(); ++i) {
        if (i->m_text == title) return i;
    }
    return nullptr;
}

// Depth-first search. The null test on the list ends the recursion at entries without a submenu.
// Category ids are compared too, but they are negative and so cannot match a positive command id.
bool menuHolds(const CqnMenuItem* list, int id) {
    for (const CqnMenuItem* i = list; i && !i->IsNull(); ++i) {
        if (i->m_nID == id || menuHolds(i->m_pSub, id)) return true;
    }
    return false;
}

// Every category carries -(entries + 3); every command has a name in the table, except the
// file commands the table leaves out.
void checkTree(const CqnMenuItem* list, int depth) {
    for (const CqnMenuItem* i = list; !i->IsNull(); ++i) {
        if (i->m_text) {
            // With 19 entries the id must be -22, with 15 entries -18. An empty category would
            // fail the next check, even with -3 as its id.
            EXPECT_EQ(i->m_nID, -(i->GetSubItemNum() + 3)) << i->m_text->toStdString();
            EXPECT_GT(i->GetSubItemNum(), 0);
            checkTree(i->m_pSub, depth + 1);
        } else {
            // Depth is 0 at the top level, so a bare command is accepted only inside a category.
            EXPECT_GT(depth, 0) << i->m_nID;
            const bool unnamed = i->m_nID == ID_FILE_ADDREF || i->m_nID == ID_FILE_SAVESEL ||
                                 i->m_nID == ID_FILE_PICTATTR || i->m_nID == ID_FILE_SEND_MAIL;
            // Comparing for equality checks both directions: the four file commands must have no
            // name, and any other command must have one.
            EXPECT_EQ(_ckGetCmdNameById(UINT(i->m_nID)).isEmpty(), unnamed) << i->m_nID;
        }
    }
}

TEST(MenuKeysTrees, MenuAndKeyPageTrees) {
    // The titles must be the same for both flag values; the differences lie inside the file
    // category, checked below.
    for (BOOL modeller : {TRUE, FALSE}) {
        const CqnMenuItem* menuTree = CZilMenuKeys::ckMenuPageTree(modeller);
        const CqnMenuItem* keyTree = CZilMenuKeys::ckKeyPageTree(modeller);
        checkTree(menuTree, 0);
        checkTree(keyTree, 0);
        EXPECT_EQ(titles(menuTree), (QStringList{"ファイル", "編集", "仮想線", "作図", "注記", "変形", "計算", "設定",
                                                 "表示", "ウィンドゥ", "ヘルプ", "その他"}));
        EXPECT_EQ(titles(keyTree),
                  (QStringList{"ファイル", "編集", "部分編集", "コピー", "移動", "仮想線", "作図", "直線", "円", "円弧",
                               "楕円", "楕円弧", "点", "シンボル", "注記", "寸法", "ポインタ", "変形", "端点処理",
                               "連結処理", "測定変更", "パラメトリック", "計算", "設定", "ポイントモード",
                               "基準点設定", "初期値設定", "表示", "ウィンドゥ", "ヘルプ"}));
        const CqnMenuItem* file = category(menuTree, QStringLiteral("ファイル"));
        EXPECT_EQ(file->GetSubItemNum(), modeller ? 19 : 15);
        // The two commands exclude each other: the first is there with the flag set, the second
        // with it clear.
        EXPECT_EQ(menuHolds(file->m_pSub, ID_ZORP_SOLID), bool(modeller));
        EXPECT_EQ(menuHolds(file->m_pSub, ID_PDF_OUTPUT), !modeller);
        EXPECT_TRUE(menuHolds(category(menuTree, QStringLiteral("編集"))->m_pSub, 2209)); // 寸法編集 nested
        EXPECT_FALSE(menuHolds(keyTree, ID_EDDIM_ANYPOS));
        EXPECT_FALSE(menuHolds(keyTree, ID_OTHR_SAMEGRP));
        // The key page keeps "要素でレイヤ設定" inside its category.
        const CqnMenuItem* settings = category(keyTree, QStringLiteral("設定"));
        EXPECT_EQ(settings->GetSubItemNum(), 10);
        // Entry 5 is itself a category with two commands, so checkTree above has already required
        // the id -5 for it.
        EXPECT_EQ(settings->m_pSub[5].GetSubItemNum(), 2);
    }
}

TEST(MenuKeysResources, MenusByResourceId) {
    // These ids lie just outside the range 300 to 305 on either side.
    for (UINT id : {299u, 306u}) EXPECT_EQ(ckLoadMenu(id, TRUE), nullptr);
    struct Case {
        UINT id;
        BOOL modeller;
        int popups;
        bool file, window;
        // Both ids are looked for among the commands at any depth: the first must turn up, the
        // second must not.
        int has, lacks;
    };
    // Menus 301 and 305 swap the ids 1564 and 2008 along with the flag. Menu 303 is loaded with
    // TRUE and still expects what 301 does, so the flag alone does not decide which of the two
    // appears.
    const Case cases[] = {
        {300, FALSE, 3, true, false, 57665, 1011},  {301, FALSE, 11, true, true, 1564, 2008},
        {305, TRUE, 11, true, true, 2008, 1564},    {302, FALSE, 9, false, false, 1011, 57600},
        {303, TRUE, 11, true, true, 1564, 2008},    {304, FALSE, 2, true, true, 57648, 1011},
    };
    for (const Case& c : cases) {
        // The caller owns the loaded menu, so it is deleted at the end of each round.
        std::unique_ptr<QMenu> menu(ckLoadMenu(c.id, c.modeller));
        ASSERT_NE(menu, nullptr) << c.id;
        const QList<QAction*> popups = menu->actions();
        EXPECT_EQ(popups.size(), c.popups) << c.id;
        QStringList names;
        for (QAction* p : popups) {
            // A plain command at the top level has no submenu and stops the test here.
            ASSERT_NE(p->menu(), nullptr) << c.id;
            names << p->text();
        }
        EXPECT_EQ(names.contains(QStringLiteral("ファイル")), c.file) << c.id;
        EXPECT_EQ(names.contains(QStringLiteral("ウィンドゥ")), c.window) << c.id;
        EXPECT_FALSE(names.contains(QStringLiteral("その他"))) << c.id;
        // The start values suit the folding below: one hit turns has to true for good, and one hit
        // turns lacks to false for good.
        bool has = false, lacks = true;
        // A std::function, because the lambda calls itself and a variable declared with auto could
        // not be named inside its own initialiser.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu()) {
                    walk(a->menu());
                    continue;
                }
                // A separator has no submenu and an empty text, so this check also demands that
                // the menus contain none.
                EXPECT_FALSE(a->text().isEmpty()) << c.id << " " << tvui::GetDlgCtrlID(a);
                has = has || tvui::GetDlgCtrlID(a) == c.has;
                lacks = lacks && tvui::GetDlgCtrlID(a) != c.lacks;
            }
        };
        walk(menu.get());
        EXPECT_TRUE(has) << c.id;
        EXPECT_TRUE(lacks) << c.id;
    }
}

TEST(MenuKeysResources, CommandStringsAndPrompts) {
    // The strings must be registered before the look-ups below can find them.
    ckRegisterCmdStrings();
    struct Case {
        UINT id;
        const char16_t* text;
    };
    // The two halves around the line break need not agree: 1311 has different words, and 1181
    // repeats its word in half-width characters.
    const Case cases[] = {
        {57603, u"上書き保存\n上書き保存"},
        {57601, u"開く...\n開く"},
        {1311, u"分割処理\n要素分割"},
        {1181, u"シンボル配置\nｼﾝﾎﾞﾙ配置"},
        {1342, u"3点角度\n3点角度"},
    };
    QString text;
    for (const Case& c : cases) {
        EXPECT_TRUE(tvui::LoadResString(c.id, text)) << c.id;
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << c.id;
    }
    // These texts have a single part, without the line break that the command strings carry.
    for (UINT id : {57345u, 57346u, 61703u}) {
        EXPECT_TRUE(tvui::LoadResString(id, text)) << id;
        EXPECT_FALSE(text.isEmpty()) << id;
        EXPECT_FALSE(text.contains(u'\n')) << id;
    }
    // Every named command has its string, with the tip first.
    for (const CqnMenuCmdInfo& row : g_zilCmdInfo) {
        // Ids 2901 to 2910 have a row in the name table but are left out here; the check after the
        // loop shows that 2901 has no string.
        if (row.nID >= 2901 && row.nID <= 2910) continue;
        ASSERT_TRUE(tvui::LoadResString(row.nID, text)) << row.nID;
        EXPECT_TRUE(text.startsWith(QString::fromUtf16(row.lpszName) + u'\n')) << row.nID;
    }
    EXPECT_FALSE(tvui::LoadResString(2901, text));
    // The library's own texts come first.
    EXPECT_TRUE(tvui::LoadResString(34101, text));
    EXPECT_EQ(text, QStringLiteral("T-Vane LT 2013"));
}

class MenuKeysPicture : public tvtest::MenuKeyTest {};

TEST_F(MenuKeysPicture, MenuBarWithShortcuts) {
    CZilMenuKeys keys(&m_profile, nullptr);
    // The shortcut texts come from the assigned keys, so the key table has to exist before they
    // are written into the menu.
    keys.ckCreateAccel();
    // Declared before the window, so the window and its bar are destroyed first, while the menu
    // they were filled from still exists.
    std::unique_ptr<QMenu> menu(ckLoadMenu(IDR_ZIL_DOC, FALSE));
    keys.ckSetMenuShortcuts(menu.get());

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(&window);
    ckSetMenuBar(bar, menu.get());
    layout->setMenuBar(bar);
    window.resize(900, 40);
    window.show();
    EXPECT_EQ(bar->actions().size(), 11);
    // The pictures are saved for looking at. The test checks that they exist and can be written,
    // not what they show.
    const QImage barImage = window.grab().toImage();
    EXPECT_FALSE(barImage.isNull());
    EXPECT_TRUE(barImage.save(tvtest::artifactPath(QStringLiteral("menukeys_menubar_305.png"))));

    // The file and edit popups with their shortcut texts, and a right-click menu.
    for (int i : {0, 1}) {
        QMenu* popup = menu->actions()[i]->menu();
        // The popup is never opened on screen, so it gets its size here before it is drawn into
        // the image.
        popup->adjustSize();
        const QImage image = popup->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("menukeys_popup_%1.png").arg(i))));
    }
    // Qt shows the part after the tab in the shortcut column. The entry is read from the loaded
    // menu after the bar was filled, so its popups must still be there.
    EXPECT_EQ(menu->actions()[0]->menu()->actions()[3]->text(), QStringLiteral("上書き保存\tCtrl+S"));
    // Unlike the result of ckLoadMenu, this menu is not deleted by the test.
    QMenu* right = keys.ckGetMenu(502);
    keys.ckSetMenuKeyTexts(right);
    right->adjustSize();
    EXPECT_TRUE(right->grab().toImage().save(tvtest::artifactPath(QStringLiteral("menukeys_popup_502.png"))));
}

} // namespace
