// Virtual keys on Qt keys and accelerator tables on windows: the code table both ways,
// accelerator entries as key combinations, key presses as entries, and a table attached to a
// window sending its commands.

#include "tests/ui/menukeys_support.h"

#include "ui/frame/key_accel.h"
#include "ui/frame/key_vk.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr BYTE V = FVIRTKEY | FNOINVERT;

TEST(MenuKeysVirtualKeys, CodesAndQtKeysBothWays) {
    struct Case {
        WORD vk;
        Qt::Key key;
        bool keypad;
    };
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
    EXPECT_EQ(tvui::qtToVirtualKey(Qt::Key_Enter, Qt::KeypadModifier), 13);
    EXPECT_EQ(tvui::qtToVirtualKey(Qt::Key_Home, Qt::KeypadModifier), 36);
    EXPECT_EQ(tvui::qtToVirtualKey(Qt::Key_Launch0), 0);
}

TEST(MenuKeysVirtualKeys, AcceleratorsAsKeyCombinations) {
    struct Case {
        BYTE flags;
        WORD key;
        QKeyCombination combo;
    };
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
    EXPECT_EQ(flags, 0x0B);
    EXPECT_EQ(key, 'Z');
    const QKeyEvent shiftCtrlAltF5(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(tvui::keyEventToAccel(&shiftCtrlAltF5, flags, key));
    EXPECT_EQ(flags, 0x1F);
    EXPECT_EQ(key, 116);
    const QKeyEvent pad5(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
    ASSERT_TRUE(tvui::keyEventToAccel(&pad5, flags, key));
    EXPECT_EQ(key, 101);
    const QKeyEvent unknown(QEvent::KeyPress, Qt::Key_Launch0, Qt::NoModifier);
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
    EXPECT_EQ(table->FindCommand(V | FCONTROL | FSHIFT, 'Z'), 0u);
    EXPECT_EQ(tvui::CopyAcceleratorTable(table, nullptr, 0), 3);
    ACCEL out[2];
    EXPECT_EQ(tvui::CopyAcceleratorTable(table, out, 2), 2);
    EXPECT_EQ(out[1].cmd, 1014);
    EXPECT_TRUE(tvui::DestroyAcceleratorTable(table));
    EXPECT_FALSE(tvui::DestroyAcceleratorTable(nullptr));
}

TEST(MenuKeysAccelTable, AttachedKeysSendTheirCommands) {
    tvtest::CommandWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    const ACCEL entries[] = {
        {V | FCONTROL, 'Z', 57643}, {V | FALT, 8, 57643}, {V, 34, 1404}, {V | FCONTROL, 'Z', 1014}, {V, 5, 77},
    };
    HACCEL table = tvui::CreateAcceleratorTable(entries, 5);
    table->Attach(&window);
    EXPECT_EQ(table->Actions().size(), 3); // the second Ctrl+Z and the mouse button are left out
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus();

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_PageDown);
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window.commands, (std::vector<UINT>{57643, 57643, 1404}));

    // A key press looked up directly.
    const QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    window.commands.clear();
    EXPECT_TRUE(tvui::TranslateAccelerator(&window, table, &pageDown));
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_FALSE(tvui::TranslateAccelerator(&window, table, &release));
    EXPECT_EQ(window.commands, (std::vector<UINT>{1404}));

    // Destroying the table takes its shortcuts off the window.
    tvui::DestroyAcceleratorTable(table);
    window.commands.clear();
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(window.commands.empty());
    EXPECT_TRUE(window.actions().isEmpty());
}

} // namespace
