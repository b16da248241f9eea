// The user menu manager: item lists, keyed menus with titles and colours, command names from
// the table (outside commands included), menus built into QMenus, and menus read from and
// written to the menu-key settings with nested submenus.

#include "tests/ui/menukeys_support.h"

#include "ui/frame/menu_manager.h"
#include "ui/kit/ctrl_id.h"
#include "ui/settings/profile_small.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <vector>

namespace {

constexpr int S = CqnMenuItem::kSeparator;

// A small command table with the names the settings know.
const CqnMenuCmdInfo kTable[] = {
    {1011, u"選択"}, {1012, u"クリップ"}, {1014, u"消去"}, {57600, u"新規作成"}, {57601, u"開く..."},
    {57603, u"上書き保存"},
};

// An owned item list of plain ids.
CqnMenuItem* list(std::initializer_list<int> ids) {
    // AddMenu keeps this very pointer instead of a copy, so each list is made for one menu.
    CqnMenuItem* l = CqnMenuItem::NewList(int(ids.size()));
    int i = 0;
    for (int id : ids) l[i++].m_nID = id;
    return l;
}

// A submenu item with a title and plain ids.
void makeSub(CqnMenuItem& item, const char16_t* title, std::initializer_list<int> ids) {
    item.AddSubItem(int(ids.size()));
    item.m_text = QString::fromUtf16(title);
    int i = 0;
    for (int id : ids) item.m_pSub[i++].m_nID = id;
}

// A null list gives an empty vector, as CountOfItems answers 0 for it. Menus read from settings
// show their submenus here as negative numbers such as -600.
std::vector<int> ids(const CqnMenuItem* l) {
    std::vector<int> out;
    for (int i = 0; i < CqnMenuItem::CountOfItems(l); ++i) out.push_back(l[i].m_nID);
    return out;
}

TEST(MenuKeysMenuItem, ListsAndCopies) {
    EXPECT_EQ(CqnMenuItem::CountOfItems(nullptr), 0);
    CqnMenuItem item;
    EXPECT_TRUE(item.IsNull());
    // Asking for no sub-items is refused and the item stays the end marker; the count of 2 below
    // turns it into a submenu.
    EXPECT_EQ(item.AddSubItem(0), 0);
    EXPECT_EQ(item.m_nID, CqnMenuItem::kEnd);
    ASSERT_EQ(item.AddSubItem(2), 1);
    EXPECT_EQ(item.m_nID, CqnMenuItem::kSubItems);
    EXPECT_TRUE(item.IsPopup());
    item.m_pSub[0].m_nID = 1011;
    makeSub(item.m_pSub[1], u"内", {1012, S});
    EXPECT_EQ(item.GetSubItemNum(), 2);

    CqnMenuItem copy;
    copy.CopyItem(item);
    item.m_pSub[1].m_pSub[0].m_nID = 1014; // the copy is deep
    ASSERT_EQ(copy.GetSubItemNum(), 2);
    EXPECT_EQ(ids(copy.m_pSub[1].m_pSub), (std::vector<int>{1012, S}));
    EXPECT_EQ(*copy.m_pSub[1].m_text, QStringLiteral("内"));
    EXPECT_TRUE(copy.m_pSub[1].m_pSub[1].IsSeparator());

    // Copying an item out of its own sub-items.
    copy.CopyItem(copy.m_pSub[1]);
    EXPECT_EQ(ids(copy.m_pSub), (std::vector<int>{1012, S}));
    EXPECT_EQ(*copy.m_text, QStringLiteral("内"));

    copy.Clear();
    EXPECT_TRUE(copy.IsNull());
    EXPECT_FALSE(copy.m_text.has_value());
    EXPECT_EQ(CqnMenuItem::DupMenu(item.m_pSub), nullptr);
}

TEST(MenuKeysMenuManager, KeyedMenusTitlesAndColours) {
    CqnMenuManager menus;
    menus.InitMenuMgr(kTable, 6, nullptr, nullptr);
    EXPECT_EQ(menus.GetMenuTitleColor(503), 0u); // no menu yet
    EXPECT_EQ(menus.GetMenuTitle(503), nullptr);
    // A null title is refused and adds no menu, while the empty title used for 500 below is
    // accepted; GetMenuTitle then answers null for it.
    EXPECT_EQ(menus.AddMenu(503, nullptr, list({1011}), 1, 1, RGB(1, 2, 3)), 0);
    EXPECT_EQ(menus.GetMenuNum(), 0);

    CqnMenuItem* first = list({1011, S, 1012});
    EXPECT_EQ(menus.AddMenu(503, u"作図", first, 1, 1, RGB(255, 0, 0)), 1);
    // The result 1 is no proof that the new menu was taken: for a key already present, the title,
    // list and colour of the first one stay.
    EXPECT_EQ(menus.AddMenu(503, u"別", list({1014}), 1, 1, RGB(0, 0, 255)), 1); // kept: the old entry
    EXPECT_EQ(menus.AddMenu(500, u"", list({CqnMenuItem::kEnd}), 1, 1, RGB(0, 255, 255)), 1);
    ASSERT_EQ(menus.GetMenuNum(), 2);
    EXPECT_EQ(menus.GetMenuTab(503), first);
    EXPECT_EQ(*menus.GetMenuTitle(503), QStringLiteral("作図"));
    EXPECT_EQ(menus.GetMenuTitleColor(503), RGB(255, 0, 0));
    EXPECT_EQ(menus.GetMenuTitle(500), nullptr); // empty title
    // Indexes follow the order of adding, so 500 is at 1 until ckSortMenuMan orders the menus by
    // key; outside the list the answer is 0.
    EXPECT_EQ(menus.GetMenuID(1), 500u);
    EXPECT_EQ(menus.GetMenuID(2), 0u);
    EXPECT_EQ(menus.GetMenuID(-1), 0u);
    EXPECT_EQ(menus.SetMenuTitle(510, QStringLiteral("x")), 0);
    EXPECT_EQ(menus.SetMenuTitleColor(500, RGB(9, 9, 9)), 1);
    EXPECT_EQ(menus.GetMenuTitleColor(500), RGB(9, 9, 9));

    // A list that starts with the end marker has no popup; the other is built once and kept.
    EXPECT_EQ(menus.GetMenu(500), nullptr);
    EXPECT_EQ(menus.GetMenu(999), nullptr);
    QMenu* popup = menus.GetMenu(503);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(menus.GetMenu(503), popup);
    const QList<QAction*> actions = popup->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("選択"));
    // The command id travels with the action as its control id, so a chosen action can be traced
    // to its command without its text.
    EXPECT_EQ(tvui::GetDlgCtrlID(actions[0]), 1011);
    EXPECT_TRUE(actions[1]->isSeparator());

    menus.ckSortMenuMan();
    EXPECT_EQ(menus.GetMenuID(0), 500u);
}

TEST(MenuKeysMenuManager, PopupsWithSubmenus) {
    CqnMenuManager menus;
    CqnMenuItem* items = CqnMenuItem::NewList(3);
    items[0].m_nID = 57600;
    makeSub(items[1], u"外", {57601, 57603});
    items[2].m_nID = 4242; // a command the table lacks: an empty text
    menus.AddMenu(502, u"編集", items, 1, 1, RGB(0, 0, 255));
    // This failure must not be remembered: once InitMenuMgr has supplied the table, the same key
    // gives a popup.
    EXPECT_EQ(menus.GetMenu(502), nullptr); // no command table
    menus.InitMenuMgr(kTable, 6, nullptr, nullptr);
    QMenu* popup = menus.GetMenu(502);
    ASSERT_NE(popup, nullptr);
    const QList<QAction*> actions = popup->actions();
    ASSERT_EQ(actions.size(), 3);
    ASSERT_NE(actions[1]->menu(), nullptr);
    EXPECT_EQ(actions[1]->menu()->title(), QStringLiteral("外"));
    EXPECT_EQ(actions[1]->menu()->actions().size(), 2);
    EXPECT_EQ(tvui::GetDlgCtrlID(actions[1]->menu()->actions()[1]), 57603);
    EXPECT_EQ(actions[2]->text(), QString());

    // Deleting the menu without its popup leaves the popup to a caller still showing it.
    QPointer<QMenu> kept(popup);
    menus.DeleteMenu(502, 0);
    EXPECT_EQ(menus.GetMenuNum(), 0);
    EXPECT_FALSE(kept.isNull());
    menus.AddMenu(502, u"編集", list({1011}), 1, 1, 0);
    QPointer<QMenu> dropped(menus.GetMenu(502));
    menus.DeleteMenu(502, 1);
    EXPECT_TRUE(dropped.isNull());
}

TEST(MenuKeysMenuManager, CommandNamesAtEveryTableSize) {
    // Tables with gaps, searched by the coarse walk and then linearly; every size around the
    // step boundaries, ids found and gaps, values below and above the table.
    for (int size : {1, 2, 19, 20, 21, 39, 40, 41, 316, 1000}) {
        // The table points into these strings, so the vector gets its full size first and must
        // live as long as the manager uses the table. Growing it later could move short strings
        // and leave the pointers dangling.
        std::vector<std::u16string> names(static_cast<size_t>(size));
        std::vector<CqnMenuCmdInfo> table(static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            // Each id gets its own text, so a lookup that lands one row off is noticed: i = 27
            // gives "cBx" for id 91, as 27 % 26 = 1 picks B and 27 / 26 = 1 adds one x.
            names[size_t(i)] = u"c" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(size_t(i / 26), u'x');
            table[size_t(i)] = {UINT(10 + 3 * i), names[size_t(i)].c_str()};
        }
        CqnMenuManager menus;
        menus.InitMenuMgr(table.data(), size, nullptr, nullptr);
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(menus.GetMenuName(UINT(10 + 3 * i)), QString::fromStdU16String(names[size_t(i)])) << size << " " << i;
            // Ids go up in steps of 3, so 11 + 3 * i is never in the table; for the last i it lies
            // just above it.
            EXPECT_EQ(menus.GetMenuName(UINT(11 + 3 * i)), QString()) << size << " " << i;
        }
        EXPECT_EQ(menus.GetMenuName(UINT(0)), QString());
        EXPECT_EQ(menus.GetMenuName(UINT(0xFFFFFFFF)), QString());
    }
    CqnMenuManager empty;
    EXPECT_EQ(empty.GetMenuName(UINT(1011)), QString());
    // An item with its own text needs no table. The cast on the null pointer below picks the item
    // overload, which gives an empty text.
    CqnMenuItem own(1011, QStringLiteral("自分"));
    EXPECT_EQ(empty.GetMenuName(&own), QStringLiteral("自分"));
    EXPECT_EQ(empty.GetMenuName(static_cast<const CqnMenuItem*>(nullptr)), QString());
}

class MenuKeysMenuFile : public tvtest::MenuKeyTest {};

TEST_F(MenuKeysMenuFile, OutsideCommandNamesGoIntoTheTable) {
    // The buffers are writable because InitMenuMgr writes the outside names into them through the
    // table rows. They start with 30 digits, so old text would show behind "ABC" if no end were
    // written.
    char16_t buffers[2][kOutsideNameSize] = {u"123456789012345678901234567890", u"123456789012345678901234567890"};
    const CqnMenuCmdInfo table[] = {{1011, u"選択"}, {2905, buffers[0]}, {2906, buffers[1]}};
    CkProfileOutsideCmd outside;
    outside.ReadData(home() + QStringLiteral("/none.ini"));
    // Outside commands 5 and 6 belong to the ids 2905 and 2906.
    outside.SetCmdName(5, QStringLiteral("ABC"));
    outside.SetCmdName(6, QString(40, u'あ'));
    CqnMenuManager menus;
    menus.InitMenuMgr(table, 3, nullptr, &outside);
    EXPECT_EQ(menus.GetMenuName(UINT(2905)), QStringLiteral("ABC"));
    EXPECT_EQ(QString::fromUtf16(buffers[0]), QStringLiteral("ABC"));
    // The 40 characters are cut to 30, which keeps the name and its terminating zero inside the
    // buffer.
    EXPECT_EQ(menus.GetMenuName(UINT(2906)), QString(30, u'あ'));
    EXPECT_EQ(menus.GetMenuName(UINT(2907)), QString()); // no row
}

TEST_F(MenuKeysMenuFile, NestedSubmenusRoundTrip) {
    CqnMenuManager menus;
    menus.InitMenuMgr(kTable, 6, &m_profile, nullptr);
    // The tree is 57600, a separator, a submenu, then 1012. The submenu holds 57601, an inner
    // submenu with 57603, and 1011. Two levels are needed to see which one is numbered first.
    CqnMenuItem* items = CqnMenuItem::NewList(4);
    items[0].m_nID = 57600;
    items[1].m_nID = S;
    items[2].AddSubItem(3);
    items[2].m_text = QStringLiteral("外");
    items[2].m_pSub[0].m_nID = 57601;
    makeSub(items[2].m_pSub[1], u"内", {57603});
    items[2].m_pSub[2].m_nID = 1011;
    items[3].m_nID = 1012;
    menus.AddMenu(503, u"作図", items, 1, 1, RGB(255, 0, 0));
    menus.AddMenu(500, u"画面操作", list({1014}), 1, 1, RGB(0, 255, 255));
    // WriteMenu without a path fills the settings object, which the checks read directly; the file
    // follows later through m_profile.Write.
    ASSERT_EQ(menus.WriteMenu(), 1);

    // Inner submenu first: 600, the outer 601; menus in key order.
    ASSERT_EQ(m_profile.GetMenuSubNum(), 2);
    QString title;
    COLORREF color = 0;
    QList<UINT> got;
    EXPECT_EQ(m_profile.GetMenuSub(600, title, color, got), 1);
    EXPECT_EQ(title, QStringLiteral("内"));
    EXPECT_EQ(color, CkProfileMenuKey::kNoColor);
    EXPECT_EQ(m_profile.GetMenuSub(601, title, color, got), 3);
    EXPECT_EQ(got, (QList<UINT>{57601, 600, 1011}));
    int key = 0;
    m_profile.GetMenu(1, key, title, color, got);
    EXPECT_EQ(key, 503);
    // Commands and references share one list of ids: 601 names the outer submenu, and the
    // separator is stored as UINT(-1).
    EXPECT_EQ(got, (QList<UINT>{57600, UINT(-1), 601, 1012}));

    // Through the file and back.
    ASSERT_EQ(m_profile.Write(filePath()), 1);
    CkProfileMenuKey again;
    // The id table has to be set before Read, because the file holds commands by name and not by
    // number.
    again.SetIdInfo(&m_ids);
    ASSERT_EQ(again.Read(filePath()), 1);
    CqnMenuManager read;
    read.InitMenuMgr(kTable, 6, &again, nullptr);
    ASSERT_EQ(read.ReadMenu(), 1);
    ASSERT_EQ(read.GetMenuNum(), 2);
    const CqnMenuItem* l = read.GetMenuTab(503);
    // A submenu read back carries its number negated, -601, which keeps it apart from command ids.
    EXPECT_EQ(ids(l), (std::vector<int>{57600, S, -601, 1012}));
    EXPECT_EQ(*l[2].m_text, QStringLiteral("外"));
    EXPECT_EQ(ids(l[2].m_pSub), (std::vector<int>{57601, -600, 1011}));
    EXPECT_EQ(*l[2].m_pSub[1].m_text, QStringLiteral("内"));
    EXPECT_EQ(ids(l[2].m_pSub[1].m_pSub), (std::vector<int>{57603}));
    EXPECT_EQ(read.GetMenuTitleColor(503), RGB(255, 0, 0));
    EXPECT_EQ(*read.GetMenuTitle(500), QStringLiteral("画面操作"));

    // Writing again renumbers from 600 in order of appearance.
    ASSERT_EQ(read.WriteMenu(), 1);
    EXPECT_EQ(again.GetMenuSub(600, title, color, got), 1);
    EXPECT_EQ(title, QStringLiteral("内"));
}

TEST_F(MenuKeysMenuFile, ItemsReadFromTheFile) {
    // Five item lines give three items. Item003 is skipped, and Item004 refers to submenu section
    // 0, whose number is 600. Item005 is empty and adds nothing.
    ASSERT_EQ(readText(QStringLiteral(
                  "[ZilMenu]\nZilMenuK_Ver=980701\nMenus=2\nMenuSubs=1\n"
                  "[ZilMenu-Menu0]\nMenuId=515\nMenuName=注記\nMenuNum=5\n"
                  "Item001=ID_FILE_NEW\nItem002=NO_SUCH_COMMAND\nItem003=ID_SYMB_COPY\n"
                  "Item004=  MENUPOP0  \nItem005=\n"
                  "[ZilMenu-Menu1]\nMenuId=0\nMenuName=無効\nMenuNum=1\nItem001=ID_FILE_OPEN\n"
                  "[ZilMenuSub-Menu0]\nMenuId=600\nMenuName=サブ\nMenuNum=2\n"
                  "Item001=ID_FILE_OPEN\nItem002=TOOLBAR_SEPARETER\n")),
              1);
    CqnMenuManager menus;
    menus.InitMenuMgr(kTable, 6, &m_profile, nullptr);
    ASSERT_EQ(menus.ReadMenu(), 1);
    ASSERT_EQ(menus.GetMenuNum(), 1); // the section with key 0 is ignored
    const CqnMenuItem* l = menus.GetMenuTab(515);
    // Unknown name: a separator; a retired command: skipped; blanks around a reference trimmed.
    EXPECT_EQ(ids(l), (std::vector<int>{57600, S, -600}));
    EXPECT_EQ(ids(l[2].m_pSub), (std::vector<int>{57601, S}));
    EXPECT_EQ(*l[2].m_text, QStringLiteral("サブ"));
    EXPECT_EQ(menus.GetMenuTitleColor(515), RGB(0, 255, 0)); // no "MenuColor"
}

TEST_F(MenuKeysMenuFile, ForeignVersionGivesNoMenus) {
    readText(QStringLiteral("[ZilMenu]\nZilMenuK_Ver=19990101\nMenus=1\nMenuSubs=0\n"
                            "[ZilMenu-Menu0]\nMenuId=503\nMenuName=作図\nMenuNum=1\nItem001=ID_FILE_NEW\n"));
    CqnMenuManager menus;
    menus.InitMenuMgr(kTable, 6, &m_profile, nullptr);
    // Unlike ReadKey, reading a foreign version succeeds here with an empty result, so the menu
    // count has to be checked as well. The manager without settings below gives 0.
    EXPECT_EQ(menus.ReadMenu(), 1);
    EXPECT_EQ(menus.GetMenuNum(), 0);
    CqnMenuManager unset;
    EXPECT_EQ(unset.ReadMenu(), 0);
    EXPECT_EQ(unset.WriteMenu(), 0);
}

TEST_F(MenuKeysMenuFile, SubmenusThatReferToThemselvesEnd) {
    // Both submenu sections list themselves, so following each reference would never end. The
    // reader stops at the second meeting: the inner -600 keeps its title but gets no sub-items.
    ASSERT_EQ(readText(QStringLiteral(
                  "[ZilMenu]\nZilMenuK_Ver=980701\nMenus=1\nMenuSubs=2\n"
                  "[ZilMenu-Menu0]\nMenuId=503\nMenuName=作図\nMenuNum=2\nItem001=MENUPOP0\nItem002=MENUPOP1\n"
                  "[ZilMenuSub-Menu0]\nMenuId=600\nMenuName=自己\nMenuNum=2\nItem001=ID_FILE_NEW\nItem002=MENUPOP0\n"
                  "[ZilMenuSub-Menu1]\nMenuId=601\nMenuName=相互\nMenuNum=1\nItem001=MENUPOP1\n")),
              1);
    CqnMenuManager menus;
    menus.InitMenuMgr(kTable, 6, &m_profile, nullptr);
    ASSERT_EQ(menus.ReadMenu(), 1);
    const CqnMenuItem* l = menus.GetMenuTab(503);
    ASSERT_EQ(ids(l), (std::vector<int>{-600, -601}));
    EXPECT_EQ(ids(l[0].m_pSub), (std::vector<int>{57600, -600}));
    EXPECT_FALSE(l[0].m_pSub[1].IsPopup()); // not followed a second time
    EXPECT_EQ(*l[0].m_pSub[1].m_text, QStringLiteral("自己"));
    EXPECT_EQ(ids(l[1].m_pSub), (std::vector<int>{-601}));
    EXPECT_NE(menus.GetMenu(503), nullptr);
    EXPECT_EQ(menus.WriteMenu(), 1);
}

TEST_F(MenuKeysMenuFile, AtMostOneHundredSubmenusAreWritten) {
    CqnMenuManager menus;
    menus.InitMenuMgr(kTable, 6, &m_profile, nullptr);
    // The numbers run from 600 to 699, so the 101st submenu gets none. Its reference is dropped
    // too, and the menu is stored with 100 items.
    CqnMenuItem* items = CqnMenuItem::NewList(101);
    for (int i = 0; i < 101; ++i) makeSub(items[i], u"s", {1011});
    menus.AddMenu(503, u"作図", items, 1, 1, 0);
    ASSERT_EQ(menus.WriteMenu(), 1);
    EXPECT_EQ(m_profile.GetMenuSubNum(), 100);
    int key = 0;
    QString title;
    COLORREF color = 0;
    QList<UINT> got;
    EXPECT_EQ(m_profile.GetMenu(0, key, title, color, got), 100);
    EXPECT_EQ(got.back(), 699u);
}

TEST_F(MenuKeysMenuFile, ResetAndRestore) {
    CqnMenuManager menus;
    menus.InitMenuMgr(kTable, 6, &m_profile, nullptr);
    CqnMenuItem* defaults = list({1011, 1012});
    menus.AddDefMenu(503, u"作図", defaults, 1, 1, RGB(255, 0, 0));
    // ResetMenu demands that current menus and defaults match: with one default it fails at no
    // menu and at two, and works once 500 is gone. A failure leaves the menu count as it was.
    EXPECT_EQ(menus.ResetMenu(), 0); // one default, no current menu
    EXPECT_EQ(menus.GetMenuNum(), 0);
    menus.AddMenu(503, u"ユーザ", list({1014}), 1, 1, RGB(1, 1, 1));
    menus.AddMenu(500, u"余分", list({1014}), 1, 1, RGB(1, 1, 1));
    EXPECT_EQ(menus.ResetMenu(), 0);
    EXPECT_EQ(menus.GetMenuNum(), 2);
    menus.DeleteMenu(500, 1);
    ASSERT_EQ(menus.ResetMenu(), 1);
    EXPECT_EQ(menus.GetMenuTab(503), defaults); // shared with the default
    EXPECT_EQ(*menus.GetMenuTitle(503), QStringLiteral("作図"));
    EXPECT_EQ(menus.GetMenuDefTab(503), defaults);

    // Restoring from a file the user saved.
    tvtest::writeBytes(filePath(), tvtest::utf16File(QStringLiteral(
                               "[ZilMenu]\nZilMenuK_Ver=980701\nMenus=1\nMenuSubs=0\n"
                               "[ZilMenu-Menu0]\nMenuId=503\nMenuName=復元\nMenuColor=255\nMenuNum=1\nItem001=ID_EDIT_CLIP\n")));
    // The current menu shares its list with the default at this point, so replacing it must leave
    // that list alone; the last check shows that the default still points to it.
    ASSERT_EQ(menus.RestoreMenu(filePath()), 1);
    EXPECT_EQ(*menus.GetMenuTitle(503), QStringLiteral("復元"));
    EXPECT_EQ(ids(menus.GetMenuTab(503)), (std::vector<int>{1012}));
    EXPECT_EQ(menus.GetMenuDefTab(503), defaults);
}

} // namespace
