#pragma once
// Windows virtual-key codes and accelerator flag bytes on Qt keys: the table between a
// virtual-key code and a Qt key, an accelerator's (flags, key) as a Qt key combination, and a
// key event as (flags, key).

#include "platform/win_types.h"
#include "ui/settings/profile_menu_key.h" // ACCEL and its flag bits

#include <QKeyCombination>

class QKeyEvent;

namespace tvui {

// The Qt key of a virtual-key code, with Qt::KeypadModifier for the number-pad keys 96-111;
// an empty combination (Qt::Key(0)) for codes without a key (mouse buttons, unknown codes).
QKeyCombination virtualKeyToQt(WORD vk);
// The virtual-key code of a Qt key (the keypad flag tells the number-pad keys from the
// others); 0 when the key has none.
WORD qtToVirtualKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// An accelerator's key as a Qt key combination: Shift, Ctrl and Alt from the flags; without
// FVIRTKEY the key is a character code (letters in either case give the letter's key). An
// empty combination when the key has no Qt key.
QKeyCombination accelToKeyCombination(BYTE flags, WORD key);
// A key press as the virtual-key code and the flag byte an accelerator of it carries
// (FVIRTKEY | FNOINVERT and the modifiers). FALSE for keys without a code (a modifier key
// pressed alone is its own code, 16-18).
BOOL keyEventToAccel(const QKeyEvent* event, BYTE& flags, WORD& key);

} // namespace tvui
