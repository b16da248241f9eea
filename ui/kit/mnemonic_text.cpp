#include "ui/kit/mnemonic_text.h"

#include <QLabel>

namespace tvui {

QString MnemonicCaption(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QChar(0x1E)) {
            out += c;
            continue;
        }
        // U+001E letter U+001F kana: the letter marked, the kana left out.
        qsizetype j = i + 1;
        if (j < text.size() && text[j] != QChar(0x1F) && text[j] != QChar(0x1E)) {
            out += QLatin1Char('&');
            if (text[j] == QLatin1Char('&')) out += QLatin1Char('&');
            out += text[j];
            ++j;
        }
        if (j < text.size() && text[j] == QChar(0x1F)) {
            ++j;
            if (j < text.size() && text[j] != QChar(0x1E)) ++j;
        }
        i = j - 1;
    }
    return out;
}

QLabel* MnemonicLabel(const QString& text, QWidget* parent, QWidget* buddy) {
    auto* label = new QLabel(MnemonicCaption(text), parent);
    if (buddy) label->setBuddy(buddy);
    return label;
}

} // namespace tvui
