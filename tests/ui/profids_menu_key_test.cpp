// The menu and key file: round trips, the key and item forms read from a file, retired and
// unknown commands, versions, the set/get rules and counts that the file contradicts.

#include "tests/ui/settings_test_env.h"

#include "ui/kit/frame_ids.h"
#include "ui/settings/pfile.h"
#include "ui/settings/profile_id_info.h"
#include "ui/settings/profile_menu_key.h"

namespace {

using tvtest::SettingsTest;
using tvtest::utf16File;
using tvtest::writeBytes;

constexpr UINT kSep = CkProfileMenuKey::kSeparator;

class MenuKeyTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        m_table.Initial();
    }
    QString path(const char* name) const { return Zilui_GetStylePath() + QLatin1String(name); }
    bool writeFile(const char* name, const QString& text) const { return writeBytes(path(name), utf16File(text)); }

    CkProfileIdInfo m_table;
};

// Gathers the output parameters of GetMenu and GetMenuSub so that one comparison covers them all.
// The defaulted operator compares every member, so a field added here joins each check by itself.
struct Menu {
    int id = 0;
    QString title;
    COLORREF color = 0;
    QList<UINT> items;
    bool operator==(const Menu&) const = default;
};

// The return value is dropped, so a failed look-up shows only through the fields that the caller
// compares.
Menu menuAt(const CkProfileMenuKey& mk, int index) {
    Menu m;
    mk.GetMenu(index, m.id, m.title, m.color, m.items);
    return m;
}

Menu subMenu(const CkProfileMenuKey& mk, int id) {
    Menu m;
    // GetMenuSub searches by identifier and does not hand it back, so the identifier is filled in
    // here on success. A 0 marks a submenu that was not found.
    m.id = mk.GetMenuSub(id, m.title, m.color, m.items) ? id : 0;
    return m;
}

QList<ACCEL> keys(const CkProfileMenuKey& mk) {
    QList<ACCEL> out(mk.GetKeyNum());
    // The list is sized from GetKeyNum first, because GetKey copies no more entries than the
    // capacity it is given.
    if (!out.isEmpty()) mk.GetKey(out.data(), int(out.size()));
    return out;
}

// ACCEL is a plain struct without a comparison operator, and comparing its raw bytes could trip
// over the padding after fVirt.
bool sameKey(const ACCEL& a, const ACCEL& b) {
    return a.fVirt == b.fVirt && a.key == b.key && a.cmd == b.cmd;
}

TEST_F(MenuKeyTest, WriteReadRoundTrip) {
    CkProfileMenuKey out;
    out.SetIdInfo(&m_table);   // no file yet: nothing read, version stays 0
    EXPECT_EQ(out.GetVersion(), 0);
    // Every row carries FNOINVERT because the file has no field for it and the reader sets it on
    // each key. A row without it would not compare equal after the round trip.
    const ACCEL accel[] = {
        {FVIRTKEY | FCONTROL | FNOINVERT, 78, WORD(ID_FILE_NEW)},
        {FVIRTKEY | FALT | FSHIFT | FNOINVERT, 0x70, 1092},
        {FNOINVERT, 'A', 1101},
    };
    ASSERT_EQ(out.SetKey(accel, 3), 1);
    // Item 601 refers to the submenu s1 by its identifier. The brackets in the title check that a
    // value is not mistaken for a section header.
    const Menu m0{500, QStringLiteral("線 [L] ＆ 円"), 255, {1092, kSep, 601, 1101}};
    const Menu m1{530, QStringLiteral("empty"), CkProfileMenuKey::kNoColor, {}};
    const Menu s0{600, QStringLiteral("sub0"), 38400, {ID_FILE_OPEN}};
    const Menu s1{601, QStringLiteral("sub1"), CkProfileMenuKey::kNoColor, {1101, 600}};
    // An item may name a submenu by number alone, and s1 itself holds 600, so submenus can nest.
    EXPECT_EQ(out.SetMenuSub(s0.id, s0.title, s0.color, s0.items), 1);
    EXPECT_EQ(out.SetMenuSub(s1.id, s1.title, s1.color, s1.items), 1);
    EXPECT_EQ(out.SetMenu(m0.id, m0.title, m0.color, m0.items), 1);
    EXPECT_EQ(out.SetMenu(m1.id, m1.title, m1.color, m1.items), 1);
    ASSERT_EQ(out.Write(u"round.Ms13", 0), 1);

    CkProfileMenuKey in;
    in.SetIdInfo(&m_table);
    ASSERT_EQ(in.Read(u"round.Ms13"), 1);
    EXPECT_EQ(in.GetVersion(), 980701);   // version 0 in the file reads as the current one
    const QList<ACCEL> k = keys(in);
    ASSERT_EQ(k.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sameKey(k.at(i), accel[i])) << i;
    ASSERT_EQ(in.GetMenuNum(), 2);
    EXPECT_EQ(menuAt(in, 0), m0);
    EXPECT_EQ(menuAt(in, 1), m1);
    ASSERT_EQ(in.GetMenuSubNum(), 2);
    EXPECT_EQ(subMenu(in, 600), s0);
    EXPECT_EQ(subMenu(in, 601), s1);

    // The default file, and the layout of its sections.
    ASSERT_EQ(in.Write(), 1);
    CkPFile f(u"ZilMenuK.ini");
    ASSERT_EQ(f.ReadData(), 1);
    QStringList sections;
    f.GetAllSection(sections);
    // Sections are numbered by position from 0, not by identifier: menu 500 goes to ZilMenu-Menu0
    // and submenu 601 to ZilMenuSub-Menu1.
    EXPECT_EQ(sections, (QStringList{"ZilMenu", "ZilKey", "ZilMenu-Menu0", "ZilMenu-Menu1",
                                      "ZilMenuSub-Menu0", "ZilMenuSub-Menu1"}));
    EXPECT_EQ(f.GetInt(u"ZilMenu", u"ZilMenuK_Ver", 0), 980701);
    // The fields after the name are the key code, then Alt, Ctrl, Shift and the virtual-key flag.
    // Ctrl with virtual key 78 therefore reads 78,0,1,0,1.
    EXPECT_EQ(f.GetString(u"ZilKey", u"Key000"), QStringLiteral("ID_FILE_NEW,78,0,1,0,1"));
    EXPECT_EQ(f.GetString(u"ZilKey", u"Key002"), QStringLiteral("ID_CIRC_RC,65,0,0,0,0"));
    // Items count from 001 while keys count from 000, so the second item of the menu is Item002
    // but the third key is Key002.
    EXPECT_EQ(f.GetString(u"ZilMenu-Menu0", u"Item002"), QStringLiteral("TOOLBAR_SEPARETER"));
    // Submenu references are saved by name, with the number being the distance from 600: 601
    // becomes MENUPOP1.
    EXPECT_EQ(f.GetString(u"ZilMenu-Menu0", u"Item003"), QStringLiteral("MENUPOP1"));
    // The colour is written as a signed number, so kNoColor, all bits set, appears as -1.
    EXPECT_EQ(f.GetString(u"ZilMenu-Menu1", u"MenuColor"), QStringLiteral("-1"));
}

TEST_F(MenuKeyTest, KeyEntriesTakenApart) {
    // The last three fields are compared only when kept is true; rejected rows just fill them with
    // zeros.
    struct Case {
        const char* value;
        bool kept;
        UINT cmd;
        WORD key;
        BYTE fVirt;
    };
    // Modifier flags are read from the left until one fails to parse, and the rest count as 0. In
    // "1,x,1,1" only Alt survives. In " 0, 1 ,1,1" the blank before the comma stops the reading
    // after Ctrl, although a blank after the key code 66 does no harm. The second comma is
    // required, but all the flags may be missing.
    const Case cases[] = {
        {"ID_FILE_NEW,78,0,1,0,1", true, ID_FILE_NEW, 78, FNOINVERT | FCONTROL | FVIRTKEY},
        {"id_file_open,79,1,0,1,0", true, ID_FILE_OPEN, 79, FNOINVERT | FALT | FSHIFT},
        {"ID_FILE_NEW,78,", true, ID_FILE_NEW, 78, FNOINVERT},
        {"ID_FILE_NEW,65,1,x,1,1", true, ID_FILE_NEW, 65, FNOINVERT | FALT},
        {"ID_FILE_NEW, 66 , 0, 1 ,1,1", true, ID_FILE_NEW, 66, FNOINVERT | FCONTROL},
        {"ID_FILE_NEW,78", false, 0, 0, 0},          // no second comma
        {"ID_FILE_NEW", false, 0, 0, 0},
        {"ID_FILE_NEW,0,0,0,0,1", false, 0, 0, 0},   // key code 0
        {"ID_SYMB_COPY,70,0,0,0,1", false, 0, 0, 0}, // retired command
        {"NO_SUCH_COMMAND,70,0,0,0,1", false, 0, 0, 0},
        {",70,0,0,0,1", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A good key follows the entry under test. It shows that a rejected entry neither stops
        // the reading nor leaves a hole in the list: ID_APP_EXIT is last in both cases, with a
        // count of 2 or 1.
        ASSERT_TRUE(writeFile("k.Ms13", QStringLiteral("[ZilMenu]\nZilMenuK_Ver=980701\n[ZilKey]\nKeyNum=2\n"
                                                        "Key000=%1\nKey001=ID_APP_EXIT,88,0,0,0,1\n")
                                             .arg(QLatin1String(c.value))));
        CkProfileMenuKey mk;
        mk.SetIdInfo(&m_table);
        ASSERT_EQ(mk.Read(u"k.Ms13"), 1);
        const QList<ACCEL> k = keys(mk);
        ASSERT_EQ(k.size(), c.kept ? 2 : 1);
        EXPECT_EQ(k.last().cmd, WORD(ID_APP_EXIT));
        if (c.kept) {
            EXPECT_EQ(k.first().cmd, WORD(c.cmd));
            EXPECT_EQ(k.first().key, c.key);
            EXPECT_EQ(k.first().fVirt, c.fVirt);
        }
    }
}

TEST_F(MenuKeyTest, MenuItemsSubmenusAndRetiredCommands) {
    // Eight item lines give six items. MENUPOP12 becomes 612, and the blanks around id_file_open
    // are trimmed. Items 003 and 004 together leave one separator, and so do items 006 and 007, so
    // neither an unusable nor an empty entry can be assumed to vanish or to stay without checking
    // its kind.
    ASSERT_TRUE(writeFile("m.Ms13", QStringLiteral(
        "[ZilMenu]\nZilMenuK_Ver=980701\nMenus=3\nMenuSubs=1\n"
        "[ZilKey]\nKeyNum=1\nKey000=ID_SYMB_MOVE,70,0,0,0,1\n"
        "[ZilMenu-Menu0]\nMenuId=514\nMenuName=M\nMenuNum=8\n"
        "Item001=MENUPOP12\nItem002=TOOLBAR_SEPARETER\nItem003=NO_SUCH\nItem004=ID_SYMB_COPY\n"
        "Item005=  id_file_open \nItem006=\nItem007=   \nItem008=ID_LINE\n"
        "[ZilMenu-Menu1]\nMenuId=0\nMenuNum=1\nItem001=ID_LINE\n"
        "[ZilMenu-Menu2]\nMenuId=777\nMenuNum=0\n"
        "[ZilMenuSub-Menu0]\nMenuId=612\nMenuName=S\nMenuNum=2\nItem001=ID_SYMB_DEL\nItem002=ID_LINE\n")));
    CkProfileMenuKey mk;
    mk.SetIdInfo(&m_table);
    ASSERT_EQ(mk.Read(u"m.Ms13"), 1);
    EXPECT_EQ(mk.GetKeyNum(), 0);    // the retired command's key is dropped
    ASSERT_EQ(mk.GetMenuNum(), 2);   // identifier 0 is skipped
    // Defaults: a menu 500-520 takes its own colour, others and every submenu none.
    EXPECT_EQ(menuAt(mk, 0), (Menu{514, "M", 8421504, {612, kSep, kSep, ID_FILE_OPEN, kSep, 1092}}));
    // Skipping the menu with identifier 0 closes the gap, so the file's Menu2 is found at index 1.
    EXPECT_EQ(menuAt(mk, 1), (Menu{777, "", CkProfileMenuKey::kNoColor, {}}));
    // MENUPOP12 in the first menu resolves to this submenu's identifier, 612. The retired
    // ID_SYMB_DEL is dropped and leaves one item.
    EXPECT_EQ(subMenu(mk, 612), (Menu{612, "S", CkProfileMenuKey::kNoColor, {1092}}));
}

TEST_F(MenuKeyTest, DefaultMenuColours) {
    // The identifiers 499 and 521 sit just outside the range and have no colour. Inside it, 504
    // and 509 give 0, which is black and must not be confused with kNoColor. RGB puts red in the
    // low byte, so 514 gives the 8421504 seen in the previous test.
    const struct {
        int id;
        COLORREF color;
    } cases[] = {{499, COLORREF(-1)}, {500, RGB(0, 255, 255)},  {501, RGB(0, 150, 0)},
                 {502, RGB(0, 0, 255)}, {503, RGB(255, 0, 0)},  {504, 0}, {509, 0},
                 {510, RGB(0, 255, 255)}, {513, RGB(255, 0, 0)}, {514, RGB(128, 128, 128)},
                 {515, RGB(0, 255, 0)}, {516, RGB(255, 255, 0)}, {517, RGB(255, 128, 64)},
                 {518, RGB(128, 64, 0)}, {519, RGB(107, 186, 222)}, {520, RGB(128, 0, 255)},
                 {521, COLORREF(-1)}, {600, COLORREF(-1)}};
    for (const auto& c : cases) EXPECT_EQ(CkProfileMenuKey::DefaultMenuColor(c.id), c.color) << c.id;
}

TEST_F(MenuKeyTest, VersionsAndMissingFiles) {
    CkProfileMenuKey mk;
    const ACCEL a{FVIRTKEY | FNOINVERT, 65, WORD(ID_FILE_SAVE)};
    // SetKey and SetMenu work without a table. The entries stored here serve as markers: the files
    // read below declare no menus and no keys, so the counts would fall to 0 if one of them were
    // applied.
    mk.SetKey(&a, 1);
    mk.SetMenu(501, u"kept", 0, {1092});
    // Without a table nothing is read or written.
    ASSERT_TRUE(writeFile("v.Ms13", QStringLiteral("[ZilMenu]\nZilMenuK_Ver=980701\nMenus=0\n[ZilKey]\nKeyNum=0\n")));
    EXPECT_EQ(mk.Read(u"v.Ms13"), 0);
    EXPECT_EQ(mk.Write(u"none.Ms13"), 0);
    EXPECT_FALSE(QFile::exists(path("none.Ms13")));
    EXPECT_EQ(mk.GetKeyNum(), 1);

    mk.SetIdInfo(&m_table);   // "ZilMenuK.ini" is missing: unchanged
    EXPECT_EQ(mk.GetVersion(), 0);
    EXPECT_EQ(mk.GetKeyNum(), 1);
    // The file holds nothing but the byte order mark, which counts as a failed read, so not even
    // the version changes.
    ASSERT_TRUE(writeBytes(path("empty.Ms13"), QByteArray("\xFF\xFE", 2)));
    EXPECT_EQ(mk.Read(u"empty.Ms13"), 0);
    EXPECT_EQ(mk.GetVersion(), 0);

    // Another version: the lists stay, the version becomes the current one.
    ASSERT_TRUE(writeFile("old.Ms13", QStringLiteral("[ZilMenu]\nZilMenuK_Ver=123\nMenus=0\n[ZilKey]\nKeyNum=0\n")));
    // The result is 0 as for a missing file, but the version has changed. A caller cannot take 0
    // to mean that the object is untouched.
    EXPECT_EQ(mk.Read(u"old.Ms13"), 0);
    EXPECT_EQ(mk.GetVersion(), 980701);
    EXPECT_EQ(mk.GetKeyNum(), 1);
    EXPECT_EQ(mk.GetMenuNum(), 1);
    ASSERT_EQ(mk.Write(u"old.Ms13"), 1);
    CkPFile f(u"old.Ms13");
    ASSERT_EQ(f.ReadData(), 1);
    EXPECT_EQ(f.GetInt(u"ZilMenu", u"ZilMenuK_Ver", 0), 980701);

    // A version-0 file of a fresh object reads back normally.
    CkProfileMenuKey fresh;
    // No file has been read, so the version is still 0 and Write stores it as such. The default of
    // -1 further down tells a stored 0 from a missing key.
    fresh.SetIdInfo(&m_table);
    fresh.SetMenu(502, u"m", 0, {1092});
    ASSERT_EQ(fresh.Write(u"fresh.Ms13"), 1);
    CkPFile g(u"fresh.Ms13");
    ASSERT_EQ(g.ReadData(), 1);
    EXPECT_EQ(g.GetInt(u"ZilMenu", u"ZilMenuK_Ver", -1), 0);
    EXPECT_EQ(mk.Read(u"fresh.Ms13"), 1);
    // A successful read replaces the lists instead of adding to them: the key kept until now is
    // gone because the file has none.
    EXPECT_EQ(mk.GetKeyNum(), 0);
    EXPECT_EQ(menuAt(mk, 0), (Menu{502, "m", 0, {1092}}));
}

TEST_F(MenuKeyTest, UnnamedCommandsAreDroppedOnTheWayBack) {
    CkProfileMenuKey mk;
    mk.SetIdInfo(&m_table);
    // The table has no name for 12345. Write still reports success, so the loss shows only when
    // the file is read again, where the key and the item are both missing and the entries after
    // them move up.
    const ACCEL a[] = {{FVIRTKEY, 65, 12345}, {FVIRTKEY, 66, WORD(ID_FILE_SAVE)}};
    mk.SetKey(a, 2);
    mk.SetMenu(503, u"m", 0, {12345, 1092});
    ASSERT_EQ(mk.Write(u"u.Ms13"), 1);
    CkProfileMenuKey in;
    in.SetIdInfo(&m_table);
    ASSERT_EQ(in.Read(u"u.Ms13"), 1);
    const QList<ACCEL> k = keys(in);
    ASSERT_EQ(k.size(), 1);
    EXPECT_EQ(k.first().cmd, WORD(ID_FILE_SAVE));
    EXPECT_EQ(menuAt(in, 0).items, (QList<UINT>{1092}));
}

TEST_F(MenuKeyTest, SetAndGetRules) {
    CkProfileMenuKey mk;
    QString title;
    COLORREF color = 7;
    QList<UINT> items{1};
    // A submenu without items is refused, while a menu without items is accepted a few lines
    // below.
    EXPECT_EQ(mk.SetMenuSub(600, u"s", 0, {}), 0);
    EXPECT_EQ(mk.GetMenuSubNum(), 0);
    EXPECT_EQ(mk.SetMenuSub(600, u"s", 0, {1092}), 1);
    EXPECT_EQ(mk.GetMenuSub(600, title, color, items), 0);   // no menu stored yet
    EXPECT_EQ(mk.SetMenu(500, u"m", 0, {}), 1);
    EXPECT_EQ(mk.GetMenuNum(), 1);
    // The same call failed before SetMenu. Submenus become reachable only once at least one menu
    // is stored.
    EXPECT_EQ(mk.GetMenuSub(600, title, color, items), 1);
    EXPECT_EQ(mk.GetMenuSub(601, title, color, items), 0);
    // Replacing by identifier.
    EXPECT_EQ(mk.SetMenu(500, u"m2", 3, {1092, 1093}), 1);
    EXPECT_EQ(mk.GetMenuNum(), 1);
    EXPECT_EQ(menuAt(mk, 0), (Menu{500, "m2", 3, {1092, 1093}}));
    int id = 0;
    // Valid indexes run from 0 to GetMenuNum() - 1, and with one menu both 1 and -1 fail.
    EXPECT_EQ(mk.GetMenu(1, id, title, color, items), 0);
    EXPECT_EQ(mk.GetMenu(-1, id, title, color, items), 0);

    // CopyMenu replaces menus and submenus and leaves the keys.
    CkProfileMenuKey other;
    const ACCEL a{FVIRTKEY, 65, 1092};
    // The source gets a key so that the count of 0 in the target, checked below, shows that keys
    // are not copied along.
    other.SetKey(&a, 1);
    other.SetMenu(510, u"o", 0, {1101});
    mk.CopyMenu(&other);
    EXPECT_EQ(mk.GetMenuNum(), 1);
    // The submenu 600 stored earlier is gone, since the source has no submenus and the lists are
    // replaced, not merged.
    EXPECT_EQ(mk.GetMenuSubNum(), 0);
    EXPECT_EQ(menuAt(mk, 0).id, 510);
    EXPECT_EQ(mk.GetKeyNum(), 0);

    // Keys.
    ACCEL buf[2] = {};
    EXPECT_EQ(mk.GetKey(nullptr, 2), 0);
    EXPECT_EQ(mk.GetKey(buf, 0), 0);
    const ACCEL two[] = {{FVIRTKEY, 65, 1092}, {FALT, 66, 1093}};
    EXPECT_EQ(mk.SetKey(two, 2), 1);
    EXPECT_EQ(mk.GetKey(buf, 1), 1);
    EXPECT_TRUE(sameKey(buf[0], two[0]));
    EXPECT_EQ(buf[1].cmd, 0);   // beyond the capacity nothing is copied
    // A null pointer or a count of 0 makes SetKey return 0, but the call still empties the stored
    // list. The keys are set again below so that the second case also has something to clear.
    EXPECT_EQ(mk.SetKey(nullptr, 2), 0);
    EXPECT_EQ(mk.GetKeyNum(), 0);
    mk.SetKey(two, 2);
    EXPECT_EQ(mk.SetKey(two, 0), 0);
    EXPECT_EQ(mk.GetKeyNum(), 0);
    mk.RemoveMenuAll();
    EXPECT_EQ(mk.GetMenuNum(), 0);
}

TEST_F(MenuKeyTest, HostileCountsReadOnlyTheEntriesPresent) {
    // The counts only bound which numbers are valid; the entries themselves are found from the
    // names in the file, so the work depends on its size. Keys run from 0 to KeyNum - 1, which
    // admits Key999999. Items run from 1 to MenuNum, which admits Item2147483647, where an int
    // counter stepping past the end would overflow.
    ASSERT_TRUE(writeFile("h.Ms13", QStringLiteral(
        "[ZilMenu]\nZilMenuK_Ver=980701\nMenus=1000000000\nMenuSubs=2147483647\n"
        "[ZilKey]\nKeyNum=1000000000\nKey999999=ID_FILE_NEW,78,0,1,0,1\n"
        "[ZilMenu-Menu0]\nMenuId=500\nMenuNum=1000000000\nItem001=ID_LINE\nItem2000000=ID_LINE\n"
        "[ZilMenu-Menu999999]\nMenuId=501\nMenuNum=2147483647\nItem2147483647=ID_LINE\n")));
    CkProfileMenuKey mk;
    mk.SetIdInfo(&m_table);
    ASSERT_EQ(mk.Read(u"h.Ms13"), 1);
    ASSERT_EQ(mk.GetKeyNum(), 1);
    EXPECT_EQ(keys(mk).first().key, 78);
    // Gaps in the numbering are closed: sections Menu0 and Menu999999 become indexes 0 and 1.
    ASSERT_EQ(mk.GetMenuNum(), 2);
    EXPECT_EQ(menuAt(mk, 0).items, (QList<UINT>{1092, 1092}));
    EXPECT_EQ(menuAt(mk, 1).items, QList<UINT>{1092});   // the last item of the largest count
    // A count without matching sections yields no submenus.
    EXPECT_EQ(mk.GetMenuSubNum(), 0);
}

} // namespace
