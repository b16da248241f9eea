/*
 * Translates between Windows virtual-key codes and Qt keys in both directions. Function keys and
 * main-keyboard letters and digits are computed; the rest come from one table, whose keypad flag
 * separates number-pad keys from main keys with the same Qt key. accelToKeyCombination builds on
 * the first direction to turn an accelerator into a Qt combination, and keyEventToAccel on the
 * second to turn a key press into the flags and code that accelerator tables are searched with.
 */
#include "ui/frame/key_vk.h"

#include <QKeyEvent>

namespace tvui {

namespace {

struct VkRow {
    WORD vk;
    Qt::Key key;
    bool keypad;
};

// Codes without a Qt key (mouse buttons 1, 2, 4, 5, 6) are not listed.
// clang-format off
constexpr VkRow kVkRows[] = {
    {3, Qt::Key_Cancel, false},     {8, Qt::Key_Backspace, false},  {9, Qt::Key_Tab, false},
    {12, Qt::Key_Clear, false},     {13, Qt::Key_Return, false},    {16, Qt::Key_Shift, false},
    {17, Qt::Key_Control, false},   {18, Qt::Key_Alt, false},       {19, Qt::Key_Pause, false},
    {20, Qt::Key_CapsLock, false},  {21, Qt::Key_Kana_Shift, false}, {25, Qt::Key_Kanji, false},
    {27, Qt::Key_Escape, false},    {28, Qt::Key_Henkan, false},    {29, Qt::Key_Muhenkan, false},
    {32, Qt::Key_Space, false},     {33, Qt::Key_PageUp, false},    {34, Qt::Key_PageDown, false},
    {35, Qt::Key_End, false},       {36, Qt::Key_Home, false},      {37, Qt::Key_Left, false},
    {38, Qt::Key_Up, false},        {39, Qt::Key_Right, false},     {40, Qt::Key_Down, false},
    {41, Qt::Key_Select, false},    {42, Qt::Key_Printer, false},   {43, Qt::Key_Execute, false},
    {44, Qt::Key_Print, false},     {45, Qt::Key_Insert, false},    {46, Qt::Key_Delete, false},
    {47, Qt::Key_Help, false},
    {96, Qt::Key_0, true},  {97, Qt::Key_1, true},  {98, Qt::Key_2, true},  {99, Qt::Key_3, true},
    {100, Qt::Key_4, true}, {101, Qt::Key_5, true}, {102, Qt::Key_6, true}, {103, Qt::Key_7, true},
    {104, Qt::Key_8, true}, {105, Qt::Key_9, true}, {106, Qt::Key_Asterisk, true},
    {107, Qt::Key_Plus, true}, {108, Qt::Key_Equal, true}, {109, Qt::Key_Minus, true},
    {110, Qt::Key_Period, true}, {111, Qt::Key_Slash, true},
    {144, Qt::Key_NumLock, false},  {145, Qt::Key_ScrollLock, false},
};
// clang-format on

bool isDigitOrLetterVk(WORD vk) { return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'); }

} // namespace

QKeyCombination virtualKeyToQt(WORD vk) {
    if (isDigitOrLetterVk(vk)) return QKeyCombination(Qt::Key(vk)); // Qt keys of digits and letters are their codes
    // Both ranges run without gaps, so the offset carries over: 123 gives F1 + 11, which is F12.
    if (vk >= 112 && vk <= 135) return QKeyCombination(Qt::Key(Qt::Key_F1 + (vk - 112)));
    for (const VkRow& row : kVkRows) {
        if (row.vk == vk) return QKeyCombination(row.keypad ? Qt::KeypadModifier : Qt::NoModifier, row.key);
    }
    return QKeyCombination(Qt::Key(0));
}

WORD qtToVirtualKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Enter shares code 13 with Return, so converting back through virtualKeyToQt gives Return.
    if (key == Qt::Key_Enter) return 13; // the number pad's Enter
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return WORD(112 + (key - Qt::Key_F1));
    if (key == Qt::Key_Backtab) return 9;
    // The number pad's digits and operators; its other keys (Home, arrows ... without Num Lock)
    // are the ordinary codes.
    if (keypad) {
        // Has to run before the digit test below: number-pad 5 must become 101, but Qt::Key_5
        // alone would give 53.
        for (const VkRow& row : kVkRows) {
            if (row.keypad && row.key == key) return row.vk;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return WORD(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return WORD(key);
    for (const VkRow& row : kVkRows) {
        // Skipping keypad rows means a main-keyboard plus or asterisk has no code and ends in 0.
        if (!row.keypad && row.key == key) return row.vk;
    }
    return 0;
}

QKeyCombination accelToKeyCombination(BYTE flags, WORD key) {
    QKeyCombination base(Qt::Key(0));
    if (flags & FVIRTKEY) {
        base = virtualKeyToQt(key);
    } else if (key >= 'a' && key <= 'z') {
        // The same number means different keys by flag: 97 is the letter A here but number-pad 1
        // with FVIRTKEY. An upper-case letter does not add Shift.
        base = QKeyCombination(Qt::Key(key - 'a' + 'A'));
    } else if (key > 0x20 && key < 0x7F) {
        base = QKeyCombination(Qt::Key(key)); // printable ASCII keys are their codes
    }
    // Returns before the modifiers are added, so callers can recognise an unusable key by an empty
    // combination.
    if (base.key() == Qt::Key(0)) return base;
    // Starts from the base's modifiers to keep KeypadModifier; otherwise Ctrl+number-pad 5 would
    // turn into Ctrl+5.
    Qt::KeyboardModifiers mods = base.keyboardModifiers();
    if (flags & FSHIFT) mods |= Qt::ShiftModifier;
    if (flags & FCONTROL) mods |= Qt::ControlModifier;
    if (flags & FALT) mods |= Qt::AltModifier;
    return QKeyCombination(mods, base.key());
}

BOOL keyEventToAccel(const QKeyEvent* event, BYTE& flags, WORD& key) {
    flags = 0;
    key = 0;
    if (!event) return FALSE;
    // Ctrl+A gives key 65 with FVIRTKEY | FNOINVERT | FCONTROL. On failure both outputs stay 0
    // from the lines above.
    const WORD vk = qtToVirtualKey(Qt::Key(event->key()), event->modifiers());
    if (vk == 0) return FALSE;
    BYTE f = FVIRTKEY | FNOINVERT;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Shift+Tab arrives as Backtab with Shift held.
    if (mods.testFlag(Qt::ShiftModifier)) f |= FSHIFT;
    if (mods.testFlag(Qt::ControlModifier)) f |= FCONTROL;
    if (mods.testFlag(Qt::AltModifier)) f |= FALT;
    flags = f;
    key = vk;
    return TRUE;
}

} // namespace tvui
