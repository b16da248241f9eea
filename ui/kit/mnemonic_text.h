#pragma once
// Captions whose keyboard mnemonic is written as a group of U+001E, the mnemonic letter,
// U+001F and one half-width kana (the kana is the letter's reading for Japanese input): the
// group becomes the letter marked with "&", so Qt shows "線種(Y)" with Y underlined and Alt+Y
// reaches the control. Captions with an ordinary "&" stand as they are.

#include <QString>

class QLabel;
class QWidget;

namespace tvui {

// The caption with every U+001E letter U+001F kana group as "&letter"; a group cut short
// keeps what it has. A group without a letter is dropped.
QString MnemonicCaption(const QString& text);
// A label of the caption whose mnemonic gives the focus to buddy (may be null).
QLabel* MnemonicLabel(const QString& text, QWidget* parent, QWidget* buddy = nullptr);

} // namespace tvui
