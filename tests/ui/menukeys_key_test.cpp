// The shortcut-key table and manager: allowed combinations, display names, the assignable
// key tables, taking over and sorting commands, look-ups, and keys read from and written to
// the menu-key settings.

#include "tests/ui/menukeys_support.h"

#include "ui/frame/key_manager.h"

namespace {

using tvtest::V;

// The command defaults to 0, which the managers below treat as an unassigned key.
CqnKeyItem item(BYTE flags, WORD key, WORD cmd = 0) { return CqnKeyItem(ACCEL{flags, key, cmd}); }

TEST(MenuKeysKeyItem, AllowedCombinations) {
    struct Case {
        const char* what;
        BYTE flags;
        WORD key;
        bool allowed;
    };
    // Plain F12 passes while plain F3 needs Shift, and Shift+F1 fails although Shift+F3 passes.
    // Escape is refused with each modifier tried here. FNOINVERT alone lacks FVIRTKEY, so 123
    // counts as a character and not as F12.
    const Case cases[] = {
        {"Ctrl+A", V | FCONTROL, 'A', true},
        {"Shift+A", V | FSHIFT, 'A', false},
        {"A", V, 'A', false},
        {"Shift+F3", V | FSHIFT, 114, true},
        {"F3", V, 114, false},
        {"F12", V, 123, true},
        {"F12 as a character entry", FNOINVERT, 123, false},
        {"Alt+F12 (Alt takes no part)", V | FALT, 123, true},
        {"Shift+XButton1", V | FSHIFT, 5, false},
        {"XButton1", V, 5, true},
        {"Escape", V, 27, false},
        {"Shift+Escape", V | FSHIFT, 27, false},
        {"Ctrl+Escape", V | FCONTROL, 27, false},
        {"Shift+Ctrl+A", V | FSHIFT | FCONTROL, 'A', true},
        {"Shift+Ctrl+F1", V | FSHIFT | FCONTROL, 112, true},
        {"Shift+F1", V | FSHIFT, 112, false},
        {"Ctrl+NumPad5", V | FCONTROL, 101, true},
        {"Ctrl+7 (code 7 is not a key)", V | FCONTROL, 7, false},
        {"7 (code 7 is not a key)", V, 7, false},
    };
    for (const Case& c : cases) EXPECT_EQ(item(c.flags, c.key).keyChk() != 0, c.allowed) << c.what;
}

TEST(MenuKeysKeyItem, DisplayNames) {
    struct Case {
        BYTE flags;
        WORD key;
        int withModifiers;
        const char16_t* name;
    };
    // A code without a name gives an empty text with no "Ctrl+" left in front, as the case with
    // code 7 shows. The third value switches the prefix on, which is built in the order Shift,
    // Ctrl, Alt.
    const Case cases[] = {
        {V | FSHIFT | FCONTROL, 116, 1, u"Shift+Ctrl+F5"},
        {V | FSHIFT | FCONTROL, 116, 0, u"F5"},
        {V | FALT, 'X', 1, u"Alt+X"},
        {V | FSHIFT | FCONTROL | FALT, 37, 1, u"Shift+Ctrl+Alt+←"},
        {V | FCONTROL, 7, 1, u""},
        {V, 46, 1, u"Delete"},
        {V | FCONTROL, 106, 1, u"Ctrl+*"},
    };
    for (const Case& c : cases) {
        CqnKeyItem k = item(c.flags, c.key);
        k.setKeyName(c.withModifiers);
        EXPECT_EQ(k.m_strName, QString::fromUtf16(c.name));
    }
    // Copies carry the entry and the name.
    CqnKeyItem a = item(V | FCONTROL, 'S', 57603);
    a.setKeyName(1);
    const CqnKeyItem b = a;
    EXPECT_EQ(b.m_strName, QStringLiteral("Ctrl+S"));
    EXPECT_EQ(b.m_accel.cmd, 57603);
}

TEST(MenuKeysKeyManager, AssignableKeyTables) {
    CqnKeyManager keys;
    // Flags of 0 load all four groups into one list, 23 + 73 + 29 + 73 = 198 keys, without
    // commands.
    keys.SetKeyCmdTable(0);
    ASSERT_EQ(keys.GetSize(), 198);
    struct Group {
        BYTE flags;
        int count;
    };
    // The flags are plain 0x03, Ctrl 0x0B, Shift 0x07 and Shift+Ctrl 0x0F, each holding FVIRTKEY
    // and FNOINVERT (1 + 2). This is the list order, so the groups start at indexes 0, 23, 96 and
    // 125.
    const Group groups[] = {{0x03, 23}, {0x0B, 73}, {0x07, 29}, {0x0F, 73}};
    int index = 0;
    for (const Group& g : groups) {
        for (int i = 0; i < g.count; ++i, ++index) {
            const CqnKeyItem* k = keys.GetItem(index, 0);
            ASSERT_NE(k, nullptr);
            EXPECT_EQ(k->m_accel.fVirt, g.flags) << index;
            EXPECT_EQ(k->m_accel.cmd, 0) << index;
            EXPECT_TRUE(k->keyChk()) << index;
            // Table names carry no modifier prefix, since the group already tells it; only the
            // name "+" itself may hold that sign.
            EXPECT_FALSE(k->m_strName.contains(u'+') && k->m_strName.size() > 1) << index;
        }
    }
    // Table order inside a group: PageUp first, XButton2 last of the plain keys.
    EXPECT_EQ(keys.GetItem(0, 0)->m_accel.key, 33);
    EXPECT_EQ(keys.GetItem(22, 0)->m_accel.key, 6);
    EXPECT_EQ(keys.GetItem(23, 0)->m_strName, QStringLiteral("PageUp"));

    // Flags of one group load that group and replace the list instead of adding to it.
    keys.SetKeyCmdTable(0x0B);
    ASSERT_EQ(keys.GetSize(), 73);
    EXPECT_EQ(keys.GetItem(72, 0)->m_strName, QStringLiteral("Z"));
    keys.SetKeyCmdTable(0x07);
    EXPECT_EQ(keys.GetSize(), 29);
    keys.SetKeyCmdTable(FNOINVERT); // a character entry without modifiers passes nowhere
    EXPECT_EQ(keys.GetSize(), 0);
}

TEST(MenuKeysKeyManager, SortingKeepsCommandsInTableOrder) {
    CqnKeyManager keys;
    // The sorted order is plain, Ctrl, Shift, and last Alt+X, whose modifier belongs to none of
    // the four groups. F12 has command 0 and drops out, so five entries become four.
    const ACCEL entries[] = {
        {V | FCONTROL, 'B', 1011}, {V, 122, 1401}, {V | FALT, 'X', 1014}, {V | FSHIFT, 114, 1092}, {V, 123, 0},
    };
    keys.CreateKey(entries, 5);
    keys.SortKeyCmdTable();
    ASSERT_EQ(keys.GetSize(), 4);
    const char16_t* names[] = {u"F11", u"Ctrl+B", u"Shift+F3", u"Alt+X"};
    const UINT commands[] = {1401, 1011, 1092, 1014};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(keys.GetItem(i, 0)->m_strName, QString::fromUtf16(names[i]));
        EXPECT_EQ(keys.GetCmdId(i), commands[i]);
    }
}

TEST(MenuKeysKeyManager, LookUpsAnswerNullOutsideTheList) {
    CqnKeyManager keys;
    // An empty manager and bad indexes: nothing is read outside the list.
    for (int i : {-1, 0, 1}) {
        EXPECT_EQ(keys.GetItem(i, 0), nullptr) << i;
        EXPECT_EQ(keys.GetKeyName(i, 0), nullptr) << i;
        EXPECT_EQ(keys.GetCmdId(i), 0u) << i;
    }
    const ACCEL entries[] = {{V | FCONTROL, 'Z', 57643}, {V | FALT, 8, 57643}, {V, 46, 1014}};
    keys.CreateKey(entries, 3);
    for (int i : {-100, -1, 3, 4, 1000}) {
        EXPECT_EQ(keys.GetItem(i, 0), nullptr) << i;
        EXPECT_EQ(keys.GetKeyName(i, 0), nullptr) << i;
        EXPECT_EQ(keys.GetCmdId(i), 0u) << i;
    }
    EXPECT_EQ(keys.GetItem(2, 0)->m_accel.cmd, 1014);
    // The second argument picks the meaning of the first: 0 is an index, 1 a command id, and 2
    // finds nothing. Of the two keys for 57643 the first in the list is returned.
    EXPECT_EQ(*keys.GetKeyName(57643, 1), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(keys.GetItem(1014, 2), nullptr);
    EXPECT_EQ(keys.GetItem(99, 1), nullptr);
    EXPECT_EQ(keys.GetIndex(57643u), 0);
    // The casts select the overload that looks for a key code and flags. The flags must be equal,
    // so an added Shift gives -1.
    EXPECT_EQ(keys.GetIndex(WORD(8), BYTE(V | FALT)), 1);
    EXPECT_EQ(keys.GetIndex(WORD(8), BYTE(V | FALT | FSHIFT)), -1);
    EXPECT_EQ(keys.GetItem(WORD(46), BYTE(V)), keys.GetItem(2, 0));
    // A null array gives 0 and leaves the three existing keys alone.
    EXPECT_EQ(keys.CreateKey(nullptr, 3), 0);
    EXPECT_EQ(keys.GetSize(), 3);
}

TEST(MenuKeysKeyManager, TakingOverCommands) {
    CqnKeyManager mine;
    mine.SetKeyCmdTable(0x0B);
    CqnKeyManager theirs;
    const ACCEL entries[] = {{V | FCONTROL, 'S', 57603}, {V | FALT, 13, 1016}};
    theirs.CreateKey(entries, 2);

    // With 0 only keys present in both lists take over a command, so Alt+Enter is left out and the
    // size stays 73. With 1 it is appended at index 73.
    mine.RefKeyCmdTable(&theirs, 0, 0);
    EXPECT_EQ(mine.GetSize(), 73);
    EXPECT_EQ(mine.GetItem(WORD('S'), BYTE(V | FCONTROL))->m_accel.cmd, 57603);
    mine.RefKeyCmdTable(&theirs, 1, 0);
    ASSERT_EQ(mine.GetSize(), 74);
    EXPECT_EQ(mine.GetItem(73, 0)->m_strName, QStringLiteral("Enter")); // appended without prefix

    CqnKeyManager empty;
    mine.RefKeyCmdTable(&empty, 1, 1);
    EXPECT_EQ(mine.GetSize(), 74);
}

class MenuKeysKeyFile : public tvtest::MenuKeyTest {};

TEST_F(MenuKeysKeyFile, KeysReadAndWritten) {
    CqnKeyManager keys;
    // Without InitKeyMgr there are no settings to read or write, and both calls give 0.
    EXPECT_EQ(keys.ReadKey(), 0);
    EXPECT_EQ(keys.WriteKey(filePath()), 0);

    // Of the five keys two survive: ID_SYMB_COPY gives no command, NO_SUCH_COMMAND is unknown and
    // Key004 has key code 0. The second flag is Ctrl; it is the only one set in Key001.
    ASSERT_EQ(readText(QStringLiteral("[ZilMenu]\nZilMenuK_Ver=980701\n[ZilKey]\nKeyNum=5\n"
                                      "Key000=ID_FILE_NEW,116,0,1,1,1\n"
                                      "Key001=ID_EDIT_UNDO,90,0,1,0\n"
                                      "Key002=ID_SYMB_COPY,65,0,1,0,1\n"
                                      "Key003=NO_SUCH_COMMAND,66,0,1,0,1\n"
                                      "Key004=ID_FILE_OPEN,0,0,1,0,1\n")),
              1);
    keys.InitKeyMgr(&m_profile);
    ASSERT_EQ(keys.ReadKey(), 1);
    ASSERT_EQ(keys.GetSize(), 2);
    EXPECT_EQ(keys.GetItem(0, 0)->m_accel.fVirt, 0x0F);
    EXPECT_EQ(keys.GetItem(0, 0)->m_accel.cmd, 57600);
    EXPECT_EQ(keys.GetItem(0, 0)->m_strName, QStringLiteral("Shift+Ctrl+F5"));
    EXPECT_EQ(keys.GetItem(1, 0)->m_accel.fVirt, FNOINVERT | FCONTROL); // missing flag reads 0

    // Written back by name, key code and the four flags; items without a command are left out.
    const ACCEL unassigned{V, 122, 0};
    // The list now holds three keys, but KeyNum stays 2 because only keys with a command are
    // counted and written.
    keys.AddKey(&unassigned, 1);
    EXPECT_EQ(keys.WriteKey(filePath()), 1);
    const QString text = writtenText();
    EXPECT_TRUE(text.contains(QStringLiteral("Key000=ID_FILE_NEW,116,0,1,1,1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("KeyNum=2"))) << text.toStdString();

    // A second manager on the same settings reads them back.
    CqnKeyManager again;
    // Takes the settings from the other manager, so both work on m_profile. The Read that follows
    // fills it again from the written file.
    again.InitKeyMgr(&keys);
    ASSERT_EQ(m_profile.Read(filePath()), 1);
    ASSERT_EQ(again.ReadKey(), 1);
    EXPECT_EQ(again.GetItem(0, 0)->m_accel.fVirt, 0x0F);

    // Nothing carrying a command: the settings' keys are cleared and the result is 0.
    CqnKeyManager none;
    none.InitKeyMgr(&m_profile);
    // All 198 loaded keys have command 0, so WriteKey finds nothing to store and the two keys read
    // before must disappear from the settings.
    none.SetKeyCmdTable(0);
    EXPECT_EQ(none.WriteKey(), 0);
    EXPECT_EQ(m_profile.GetKeyNum(), 0);
    EXPECT_EQ(none.ReadKey(), 0);
}

TEST_F(MenuKeysKeyFile, ForeignVersionGivesNoKeys) {
    readText(QStringLiteral("[ZilMenu]\nZilMenuK_Ver=970101\n[ZilKey]\nKeyNum=1\n"
                            "Key000=ID_FILE_NEW,116,0,1,1,1\n"));
    CqnKeyManager keys;
    keys.InitKeyMgr(&m_profile);
    // The version differs from the 980701 accepted above, so the key is refused although the same
    // line reads well there.
    EXPECT_EQ(keys.ReadKey(), 0);
    EXPECT_EQ(keys.GetSize(), 0);
}

} // namespace
