#pragma once
// What the SXF writers of leader texts, balloons, markers and coordinate dimensions share
// beyond the annotation parts: the lines of a text and the text kept while a write replaces it.

#include <QString>
#include <QStringList>

namespace sxflead {

// The lines of a text, each line end (CR, LF, CR LF once, U+E084) ending one.
QStringList textLines(const QString& text);

// Sets a text back to what it was when the write leaves.
struct TextRestore {
    QString& text;
    QString saved;
    explicit TextRestore(QString& t) : text(t), saved(t) {}
    ~TextRestore() { text = saved; }
    TextRestore(const TextRestore&) = delete;
    TextRestore& operator=(const TextRestore&) = delete;
};

} // namespace sxflead
