// Virtual keys on Qt keys and accelerator tables: the code table both ways, accelerator
// entries as key combinations, key presses as entries, and key presses translated through a
// table into commands of a window.

#include "tests/ui/menukeys_support.h"

#include "ui/frame/key_accel.h"
#include "ui/frame/key_vk.h"

#include <QKeyEvent>

namespace {

using tvtest::V;

TEST(MenuKeysVirtualKeys, CodesAndQtKeysBothWays) {
    struct Case {
        WORD vk;
        Qt::Key key;
        bool keypad;
    };
    // The number pad codes listed here share their Qt key with the main keyboard, so the keypad
    // flag alone tells them apart: 48 and 96 both give Key_0. The way back needs the modifier for
    // the same reason.
    const Case cases[] = {
        {8, Qt::Key_Backspace, false}, {9, Qt::Key_Tab, false},     {13, Qt::Key_Return, false},
        {27, Qt::Key_Escape, false},   {32, Qt::Key_Space, false},  {33, Qt::Key_PageUp, false},
        {34, Qt::Key_PageDown, false}, {35, Qt::Key_End, false},    {36, Qt::Key_Home, false},
        {37, Qt::Key_Left, false},     {38, Qt::Key_Up, false},     {39, Qt::Key_Right, false},
        {40, Qt::Key_Down, false},     {45, Qt::Key_Insert, false}, {46, Qt::Key_Delete, false},
        {48, Qt::Key_0, false},        {57, Qt::Key_9, false},      {65, Qt::Key_A, false},
        {90, Qt::Key_Z, false},        {96, Qt::Key_0, true},       {105, Qt::Key_9, true},
        {106, Qt::Key_Asterisk, true}, {107, Qt::Key_Plus, true},   {109, Qt::Key_Minus, true},
        {110, Qt::Key_Period, true},   {111, Qt::Key_Slash, true},  {112, Qt::Key_F1, false},
        {123, Qt::Key_F12, false},     {135, Qt::Key_F24, false},   {144, Qt::Key_NumLock, false},
        {145, Qt::Key_ScrollLock, false},
    };
    for (const Case& c : cases) {
        const QKeyCombination combo = tvui::virtualKeyToQt(c.vk);
        EXPECT_EQ(combo.key(), c.key) << c.vk;
        EXPECT_EQ(combo.keyboardModifiers().testFlag(Qt::KeypadModifier), c.keypad) << c.vk;
        EXPECT_EQ(tvui::qtToVirtualKey(c.key, c.keypad ? Qt::KeypadModifier : Qt::NoModifier), c.vk) << c.vk;
    }
    // Mouse buttons and unused codes have no key; the number pad's Enter and Home are the
    // ordinary codes.
    for (WORD vk : {1, 2, 4, 5, 6, 7, 136, 255}) EXPECT_EQ(tvui::virtualKeyToQt(vk).key(), Qt::Key(0)) << vk;
    // Qt has separate keys for the two Enter keys, yet both end at code 13, so a round trip of
    // this one gives Key_Return.
    EXPECT_EQ(tvui::qtToVirtualKey(Qt::Key_Enter, Qt::KeypadModifier), 13);
    EXPECT_EQ(tvui::qtToVirtualKey(Qt::Key_Home, Qt::KeypadModifier), 36);
    // A Qt key without a code gives 0, which callers must read as no key.
    EXPECT_EQ(tvui::qtToVirtualKey(Qt::Key_Launch0), 0);
}

TEST(MenuKeysVirtualKeys, AcceleratorsAsKeyCombinations) {
    struct Case {
        BYTE flags;
        WORD key;
        QKeyCombination combo;
    };
    // The lower case 'z' comes without FVIRTKEY, so it is a character rather than a key code, and
    // still ends at Key_Z. Code 101 is number pad 5 (96 + 5) and brings the keypad modifier along.
    // Code 5 has no Qt key and gives an empty combination.
    const Case cases[] = {
        {V | FCONTROL, 'Z', QKeyCombination(Qt::ControlModifier, Qt::Key_Z)},
        {V | FSHIFT | FCONTROL, 116, QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_F5)},
        {V | FALT, 8, QKeyCombination(Qt::AltModifier, Qt::Key_Backspace)},
        {V | FCONTROL, 101, QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_5)},
        {FNOINVERT | FCONTROL, 'z', QKeyCombination(Qt::ControlModifier, Qt::Key_Z)},
        {V, 5, QKeyCombination(Qt::Key(0))},
    };
    for (const Case& c : cases) EXPECT_EQ(tvui::accelToKeyCombination(c.flags, c.key), c.combo) << int(c.key);

    BYTE flags = 0;
    WORD key = 0;
    const QKeyEvent ctrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(tvui::keyEventToAccel(&ctrlZ, flags, key));
    // 0x0B is FVIRTKEY 1, FNOINVERT 2 and FCONTROL 8 together; the F5 case below adds FSHIFT 4 and
    // FALT 16, which gives 0x1F.
    EXPECT_EQ(flags, 0x0B);
    EXPECT_EQ(key, 'Z');
    const QKeyEvent shiftCtrlAltF5(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(tvui::keyEventToAccel(&shiftCtrlAltF5, flags, key));
    EXPECT_EQ(flags, 0x1F);
    EXPECT_EQ(key, 116);
    // The keypad modifier decides the code here: 96 + 5 = 101, where the 5 of the main keyboard
    // would be 48 + 5 = 53.
    const QKeyEvent pad5(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
    ASSERT_TRUE(tvui::keyEventToAccel(&pad5, flags, key));
    EXPECT_EQ(key, 101);
    const QKeyEvent unknown(QEvent::KeyPress, Qt::Key_Launch0, Qt::NoModifier);
    // The result alone tells whether flags and key hold an entry, for an unknown key as well as
    // for a null event.
    EXPECT_FALSE(tvui::keyEventToAccel(&unknown, flags, key));
    EXPECT_FALSE(tvui::keyEventToAccel(nullptr, flags, key));
}

TEST(MenuKeysAccelTable, TableLookUpAndCopy) {
    EXPECT_EQ(tvui::CreateAcceleratorTable(nullptr, 3), nullptr);
    const ACCEL entries[] = {{V | FCONTROL, 'Z', 57643}, {V | FCONTROL, 'Z', 1014}, {V, 27, 1511}};
    EXPECT_EQ(tvui::CreateAcceleratorTable(entries, 0), nullptr);
    HACCEL table = tvui::CreateAcceleratorTable(entries, 3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FindCommand(V | FCONTROL, 'Z'), 57643u); // the first entry of a key
    // Modifiers must match exactly: an extra Shift finds nothing, and 0 stands for no command.
    EXPECT_EQ(table->FindCommand(V | FCONTROL | FSHIFT, 'Z'), 0u);
    // Without an output array the call only reports the entry count; with one it copies no more
    // than the given capacity, here 2 of the 3 entries.
    EXPECT_EQ(tvui::CopyAcceleratorTable(table, nullptr, 0), 3);
    ACCEL out[2];
    EXPECT_EQ(tvui::CopyAcceleratorTable(table, out, 2), 2);
    EXPECT_EQ(out[1].cmd, 1014);
    EXPECT_TRUE(tvui::DestroyAcceleratorTable(table));
    EXPECT_FALSE(tvui::DestroyAcceleratorTable(nullptr));
}

TEST(MenuKeysAccelTable, TranslatedKeysSendTheirCommands) {
    tvtest::CommandWindow window;
    // Ctrl+Z is listed twice to show that only the first command, 57643, is sent. The entry for
    // code 5 has no Qt key and must not disturb the others.
    const ACCEL entries[] = {
        {V | FCONTROL, 'Z', 57643}, {V | FALT, 8, 57643}, {V, 34, 1404}, {V | FCONTROL, 'Z', 1014}, {V, 5, 77},
    };
    HACCEL table = tvui::CreateAcceleratorTable(entries, 5);
    struct Case {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
        UINT command; // 0: not translated
    } cases[] = {
        {QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, 57643}, // the first entry of a key
        {QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier, 57643},
        {QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, 1404},
        {QEvent::KeyPress, Qt::Key_Y, Qt::ControlModifier, 0},
        {QEvent::KeyPress, Qt::Key_PageDown, Qt::ShiftModifier, 0},
        {QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        // The window collects commands across calls, so the list is emptied to keep one case from
        // passing on the command of the one before.
        window.commands.clear();
        const QKeyEvent e(c.type, c.key, c.mods);
        // The result and the sent commands must agree: a key reported as not translated may not
        // send anything.
        EXPECT_EQ(tvui::TranslateAccelerator(&window, table, &e) != FALSE, c.command != 0) << c.key;
        EXPECT_EQ(window.commands, c.command ? std::vector<UINT>{c.command} : std::vector<UINT>{}) << c.key;
    }
    // A table is never a set of window shortcuts: nothing competes with other shortcuts.
    EXPECT_TRUE(window.actions().isEmpty());
    // A missing table and event count as not translated and are not read.
    EXPECT_FALSE(tvui::TranslateAccelerator(&window, nullptr, nullptr));
    tvui::DestroyAcceleratorTable(table);
}

} // namespace
