// The menu and key set-up of a frame: the command-name table, the built-in and the user's
// right-click menus, the accelerator table with its key look-ups, shortcut texts in menus,
// and the name look-ups lent to the symbol manager.

#include "tests/ui/menukeys_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/menu_keys.h"
#include "ui/frame/symbol_manager.h"
#include "ui/kit/ctrl_id.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include <set>

namespace {

using tvtest::V;

// The settings in m_profile come from the base fixture. A test that needs its own settings must
// call readText before it builds CZilMenuKeys, because the menus are already there once the
// constructor returns.
class MenuKeysSetup : public tvtest::MenuKeyTest {};

// Depth-first search for a command. An entry that opens a submenu is searched but never returned,
// even if its own id matches. The tests dereference the result directly, so the id must be in the
// menu.
QAction* findAction(QMenu* menu, int id) {
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = findAction(a->menu(), id)) return found;
        } else if (tvui::GetDlgCtrlID(a) == id) {
            return a;
        }
    }
    return nullptr;
}

TEST_F(MenuKeysSetup, CommandNameTable) {
    CZilMenuKeys keys(&m_profile, nullptr);
    std::set<UINT> seen;
    for (int i = 0; i < kZilCmdInfoCount; ++i) {
        ASSERT_NE(g_zilCmdInfo[i].lpszName, nullptr) << i;
        // The insert fails on a duplicate id wherever it stands in the table; the set is used
        // again below to look for ids.
        EXPECT_TRUE(seen.insert(g_zilCmdInfo[i].nID).second) << g_zilCmdInfo[i].nID;
        if (i > 0) {
            // Strictly ascending order is part of the table's contract, so a new row has to go in
            // at its place by id.
            EXPECT_LT(g_zilCmdInfo[i - 1].nID, g_zilCmdInfo[i].nID);
        }
    }
    for (UINT id = 2901; id <= 2910; ++id) EXPECT_TRUE(seen.count(id)) << id;
    CqnMenuManager& menus = keys.ckGetMenuManager();
    EXPECT_EQ(menus.GetMenuName(UINT(ID_FILE_SAVE)), QStringLiteral("上書き保存"));
    EXPECT_EQ(menus.GetMenuName(UINT(ID_VIEW_CLIPSCROLL)), QStringLiteral("ｸﾘｯﾌﾟ・スクロール"));
    EXPECT_EQ(menus.GetMenuName(UINT(ID_OTHR_SAMEGRP)), QStringLiteral("同グループ ▼"));
    EXPECT_EQ(menus.GetMenuName(UINT(2901)), QStringLiteral("123456789012345678901234567890"));
    // An id without a name gives an empty string, which callers can test for.
    EXPECT_EQ(menus.GetMenuName(UINT(ID_FILE_ADDREF)), QString());
}

TEST_F(MenuKeysSetup, NameLookUpsForTheSymbolManager) {
    CZilMenuKeys keys(&m_profile, nullptr);
    struct Case {
        const char16_t* name;
        UINT id;
    };
    // The bare word finds 1074, the same as with its prefix, while 1341 is reached only through
    // the prefixed name here. Unknown and empty names both give 0.
    const Case byName[] = {
        {u"計算-角度", 1341}, {u"仮想線-角度", 1074}, {u"角度", 1074}, {u"t-vane ltのヘルプ", 57670},
        {u"上書き保存", 57603}, {u"存在しない", 0}, {u"", 0},
    };
    for (const Case& c : byName) EXPECT_EQ(_ckGetCmdIdByName(QStringView(c.name)), c.id) << c.id;
    // In this direction the prefix is included, so 1074 and 1341 stay distinguishable although
    // their last part is the same.
    const Case byId[] = {{u"仮想線-角度", 1074}, {u"計算-角度", 1341}, {u"上書き保存", 57603}, {u"", 9999}};
    for (const Case& c : byId) EXPECT_EQ(_ckGetCmdNameById(c.id), QString::fromUtf16(c.name)) << c.id;
    // The frame's set-up lends both look-ups to the symbol manager.
    ASSERT_NE(CkExSymbolManager::_GetZilCmdName, nullptr);
    ASSERT_NE(CkExSymbolManager::_GetZilCmdID, nullptr);
    const QString name = CkExSymbolManager::_GetZilCmdName(1001);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(name, _ckGetCmdNameById(1001));
    // Id to name and back must end at the same id, which works only if the look-up by name settles
    // on this command.
    EXPECT_EQ(CkExSymbolManager::_GetZilCmdID(name), 1001);
    EXPECT_EQ(CkExSymbolManager::_GetZilCmdName(9999), QString());
    EXPECT_EQ(CkExSymbolManager::_GetZilCmdID(QStringLiteral("存在しない")), 0);
}

TEST_F(MenuKeysSetup, EmptyFileGivesTheBuiltInMenus) {
    ASSERT_EQ(readText(QStringLiteral("[ZilMenu]\nZilMenuK_Ver=980701\nMenus=0\nMenuSubs=0\n")), 1);
    CZilMenuKeys keys(&m_profile, nullptr);
    struct Menu {
        UINT key;
        const char16_t* title;
        COLORREF color;
        int items;
    };
    // The key identifies a menu, not the title: 501 and 514 share a title but have 19 and 17
    // entries, and 503 and 512 share one with different colours.
    const Menu menus[] = {
        {500, u"画面操作", RGB(0, 255, 255), 9},    {501, u"ポイントモード", RGB(0, 150, 0), 19},
        {502, u"編集", RGB(0, 0, 255), 16},         {503, u"作図", RGB(255, 0, 0), 14},
        {510, u"表示", RGB(0, 255, 255), 9},        {511, u"仮想線", RGB(0, 150, 0), 12},
        {512, u"作図", RGB(0, 0, 255), 14},         {513, u"寸法", RGB(255, 0, 0), 12},
        {514, u"ポイントモード", RGB(128, 128, 128), 17}, {515, u"注記", RGB(0, 255, 0), 6},
        {516, u"編集", RGB(255, 255, 0), 16},       {517, u"変形", RGB(255, 128, 64), 16},
        {518, u"設定", RGB(128, 64, 0), 10},        {519, u"計算", RGB(107, 186, 222), 6},
        {520, u"測定変更", RGB(128, 0, 255), 8},
    };
    CqnMenuManager& mgr = keys.ckGetMenuManager();
    // Keys 500 to 503 and 510 to 520 make 4 + 11 = 15 menus.
    ASSERT_EQ(mgr.GetMenuNum(), 15);
    for (const Menu& m : menus) {
        // The title comes back as a pointer, so it is checked before the next line dereferences
        // it.
        ASSERT_NE(keys.ckGetMenuTitle(m.key), nullptr) << m.key;
        EXPECT_EQ(*keys.ckGetMenuTitle(m.key), QString::fromUtf16(m.title)) << m.key;
        EXPECT_EQ(keys.ckGetMenuTitleColor(m.key), m.color) << m.key;
        EXPECT_EQ(CqnMenuItem::CountOfItems(mgr.GetMenuTab(m.key)), m.items) << m.key;
        EXPECT_NE(keys.ckGetMenu(m.key), nullptr) << m.key;
    }
    // The point-mode menu opens with the auxiliary-line submenu.
    const CqnMenuItem* points = mgr.GetMenuTab(501);
    // The id follows from the size of the submenu: nine entries give -(9 + 3) = -12.
    EXPECT_EQ(points[0].m_nID, -12);
    EXPECT_EQ(points[0].GetSubItemNum(), 9);
    QMenu* popup = keys.ckGetMenu(501);
    // The finished popup mirrors the item list, so entry 0 must have become a real submenu.
    ASSERT_NE(popup->actions()[0]->menu(), nullptr);
    EXPECT_EQ(popup->actions()[0]->menu()->title(), QStringLiteral("仮想線"));
    // The set went back into the settings, sorted by key.
    EXPECT_EQ(m_profile.GetMenuNum(), 15);
    EXPECT_EQ(m_profile.GetMenuSubNum(), 1);
    EXPECT_EQ(mgr.GetMenuID(0), 500u);
}

TEST_F(MenuKeysSetup, UserMenuKeptAndCompleted) {
    // One menu of two commands stands in the file; the other 14 have to be added, which gives 15
    // again.
    ASSERT_EQ(readText(QStringLiteral("[ZilMenu]\nZilMenuK_Ver=980701\nMenus=1\nMenuSubs=0\n"
                                      "[ZilMenu-Menu0]\nMenuId=503\nMenuName=私の作図\nMenuColor=0\nMenuNum=2\n"
                                      "Item001=ID_FILE_NEW\nItem002=ID_FILE_OPEN\n")),
              1);
    CZilMenuKeys keys(&m_profile, nullptr);
    EXPECT_EQ(keys.ckGetMenuManager().GetMenuNum(), 15);
    EXPECT_EQ(*keys.ckGetMenuTitle(503), QStringLiteral("私の作図"));
    EXPECT_EQ(keys.ckGetMenuTitleColor(503), 0u);
    // The user's menu replaces the built-in one as a whole. Its two entries are not merged with
    // the 14 that key 503 has by default.
    EXPECT_EQ(CqnMenuItem::CountOfItems(keys.ckGetMenuManager().GetMenuTab(503)), 2);
    EXPECT_EQ(*keys.ckGetMenuTitle(520), QStringLiteral("測定変更"));
    // The defaults stay the built-in ones for a reset.
    EXPECT_EQ(CqnMenuItem::CountOfItems(keys.ckGetMenuManager().GetMenuDefTab(503)), 14);
}

TEST_F(MenuKeysSetup, BuiltInAcceleratorsAndKeyKinds) {
    CZilMenuKeys keys(&m_profile, nullptr);
    EXPECT_EQ(keys.ckGetKeyKind(27, 0, 0, 0), 2); // nothing assigned yet
    HACCEL table = keys.ckCreateAccel();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Entries().size(), 32u);
    EXPECT_EQ(keys.ckGetKeyManager().GetSize(), 32);
    // A second call returns null although the table exists. Code that needs the table later has to
    // use ckGetAccel, as the next line does.
    EXPECT_EQ(keys.ckCreateAccel(), nullptr); // once
    EXPECT_EQ(keys.ckGetAccel(), table);

    struct Kind {
        const char* what;
        UINT key;
        BOOL shift, ctrl, alt;
        UINT command;
        // The kind belongs to the key, not to its command: Ctrl+V and Shift+Insert both send 1015
        // but have kinds 1 and 2. Kind 2 also comes back for a free key such as Ctrl+B, so it does
        // not tell whether a command is assigned.
        int kind;
    };
    // The last row has 0x43, the code of C, in its low 16 bits. Cut to 16 bits it would be found
    // as Ctrl+C and give 57634, so the expected 0 shows that the high bits count.
    const Kind cases[] = {
        {"Escape", 27, 0, 0, 0, 1511, 2},       {"Ctrl+C", 'C', 0, 1, 0, 57634, 1},
        {"Ctrl+W", 'W', 0, 1, 0, 1401, 0},      {"PageUp", 33, 0, 0, 0, 1403, 2},
        {"F1", 112, 0, 0, 0, 57670, 2},         {"Shift+F1", 112, 1, 0, 0, 57669, 2},
        {"F2", 113, 0, 0, 0, 2071, 2},          {"Shift+Delete", 46, 1, 0, 0, 57635, 1},
        {"Ctrl+V", 'V', 0, 1, 0, 1015, 1},      {"Delete", 46, 0, 0, 0, 1014, 0},
        {"Ctrl+Z", 'Z', 0, 1, 0, 57643, 0},     {"Alt+Back", 8, 0, 0, 1, 57643, 2},
        {"Ctrl+Shift+Z", 'Z', 1, 1, 0, 0, 2},   {"Ctrl+B", 'B', 0, 1, 0, 0, 2},
        {"Shift+Insert", 45, 1, 0, 0, 1015, 2}, {"Alt+Enter", 13, 0, 0, 1, 1016, 2},
        {"a code beyond 16 bits", 0x10043, 0, 1, 0, 0, 2},
    };
    for (const Kind& c : cases) {
        // The modifiers must match exactly: Ctrl+Z gives 57643, but with Shift added the result is
        // 0.
        EXPECT_EQ(keys.ckGetKeyCommand(c.key, c.shift, c.ctrl, c.alt), c.command) << c.what;
        EXPECT_EQ(keys.ckGetKeyKind(c.key, c.shift, c.ctrl, c.alt), c.kind) << c.what;
    }
}

TEST_F(MenuKeysSetup, UserKeysMakeTheTable) {
    ASSERT_EQ(readText(QStringLiteral("[ZilMenu]\nZilMenuK_Ver=980701\n[ZilKey]\nKeyNum=2\n"
                                      "Key000=ID_FILE_NEW,116,0,1,1,1\nKey001=ID_FILE_SAVE,83,0,1,0,1\n")),
              1);
    CZilMenuKeys keys(&m_profile, nullptr);
    HACCEL table = keys.ckCreateAccel();
    ASSERT_NE(table, nullptr);
    // The two keys from the settings stand in place of the 32 built-in ones.
    ASSERT_EQ(table->Entries().size(), 2u);
    EXPECT_EQ(table->FindCommand(0x0F, 116), 57600u);
    // The same entry looked up by separate modifiers: code 116 is F5, since 112 is F1, and it
    // needs Shift and Ctrl together.
    EXPECT_EQ(keys.ckGetKeyCommand(116, 1, 1, 0), 57600u);
    EXPECT_EQ(keys.ckGetKeyCommand('Z', 0, 1, 0), 0u); // the built-in keys are not added
    EXPECT_EQ(keys.ckCreateAccel(), nullptr);
}

TEST_F(MenuKeysSetup, ShortcutTextsInAMenu) {
    CZilMenuKeys keys(&m_profile, nullptr);
    keys.ckCreateAccel();
    QMenu menu;
    QMenu* sub = menu.addMenu(QStringLiteral("編集"));
    // The id is attached apart from the text, so findAction still finds the entry after its text
    // has changed.
    auto add = [](QMenu* m, const QString& text, int id) { tvui::SetDlgCtrlID(m->addAction(text), id); };
    add(&menu, QStringLiteral("上書き保存"), 57603);
    add(&menu, QStringLiteral("3D"), 1564);
    menu.addSeparator();
    add(sub, QStringLiteral("アンドゥ"), 57643);
    add(sub, QStringLiteral("切り取り"), 57635);
    add(sub, QStringLiteral("貼り付け"), 1015);
    keys.ckSetMenuShortcuts(&menu);
    EXPECT_EQ(findAction(&menu, ID_FILE_SAVE)->text(), QStringLiteral("上書き保存\tCtrl+S"));
    // No key is assigned to this command, so its text stays as it was, without a tab.
    EXPECT_EQ(findAction(&menu, ID_ZORP_SOLID)->text(), QStringLiteral("3D"));
    // A command with two keys shows the first in the sorted order.
    EXPECT_EQ(findAction(&menu, ID_EDIT_UNDO)->text(), QStringLiteral("アンドゥ\tCtrl+Z"));
    // Shift+Delete cuts as well, and Shift+Insert pastes, yet the Ctrl keys are the ones shown.
    // These entries sit in the submenu, so the set-up must go down into it.
    EXPECT_EQ(findAction(&menu, ID_EDIT_CUT)->text(), QStringLiteral("切り取り\tCtrl+X"));
    EXPECT_EQ(findAction(&menu, ID_EDIT_KPASTE)->text(), QStringLiteral("貼り付け\tCtrl+V"));
    // The submenu, two commands and the separator make four.
    EXPECT_EQ(menu.actions().size(), 4); // entries stay where they were
}

TEST_F(MenuKeysSetup, CtrlZTranslatedForAWindowSendsUndo) {
    CZilMenuKeys keys(&m_profile, nullptr);
    HACCEL table = keys.ckCreateAccel();
    ASSERT_NE(table, nullptr);
    tvtest::CommandWindow window;
    // The events carry Qt key values while the table uses codes such as 112 for F1, so F1 and the
    // arrow key also test the conversion between them.
    for (const auto& [key, mods] : {std::pair{Qt::Key_Z, Qt::ControlModifier}, std::pair{Qt::Key_F1, Qt::ShiftModifier},
                                    std::pair{Qt::Key_Right, Qt::NoModifier}}) {
        // The event is handed to the translator directly, so the result does not depend on which
        // window has the focus.
        const QKeyEvent press(QEvent::KeyPress, key, mods);
        EXPECT_TRUE(tvui::TranslateAccelerator(&window, table, &press)) << key;
    }
    // The whole list is compared, so a command sent twice or in another order fails too. Shift+F1
    // must give the context help and not the command of plain F1.
    EXPECT_EQ(window.commands, (std::vector<UINT>{ID_EDIT_UNDO, ID_CONTEXT_HELP, ID_SCROLL_RIGHT}));
}

} // namespace
