#pragma once
// The text-entry history: one process-wide list of the texts entered for texts, leaders,
// balloons and dimension values, newest first, at most 20. It is kept in "StackTxt.ini" of
// the style folder, a string-list file (UTF-16 with byte-order mark, one entry per line)
// despite its name; multi-line texts hold U+E084 in place of each CR LF.

#include <QString>
#include <QStringList>

// Entries the history keeps.
constexpr int kStackTxtMax = 20;
// The in-text line break of the program's texts.
constexpr char16_t kInTextLineBreak = u'\xE084';

// The history list; callers read it and keep at most 20 entries in it.
QStringList& theStackTxt();
// Puts a text at the front (with convert, CR LF pairs become U+E084), removing an equal
// entry and keeping the newest 20: 0 for an empty text, else 1.
int muStackTxt(const QString& text, int convert);
// Empties the list.
void muClearStackTxt();
// Loads the list from the style folder's "StackTxt.ini": the string-list reader's result; a
// file too large for that reader gives its newest 20 entries (result 1). At most 20 entries
// are kept.
int muLoadStackTxt();
// Saves the list there, replacing the file in one step: 1, or 0 when it cannot be written.
int muSaveStackTxt();
