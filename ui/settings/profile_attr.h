#pragma once
// Attribute files: lists of named attribute values (a name of at most 16 characters, a value
// of at most 64) kept as UTF-16 text, one "name<TAB>value" line per pair. The current kind
// is ".pd13"; the older ".pdf" is read and written as well.

#include "ui/settings/profile.h"

#include <QStringList>
#include <QStringView>

// Reads and writes attribute files (a profile only for its file-name check).
class CkProfileAttr : public CkProfile {
public:
    static constexpr int kMaxNameLength = 16;
    static constexpr int kMaxValueLength = 64;

    CkProfileAttr();
    ~CkProfileAttr() override;

    // Appends the pairs of a file to the lists: 1 all read; 0 the pair limit was reached with
    // more data after it; -6 a name or value too long; -1 wrong extension, unreadable or
    // empty file. Tokens end at a tab, a CR, an LF or a CR LF; even ones are names, odd ones
    // values (an empty token between two separators counts).
    int ReadAttr(QStringList& names, QStringList& values, int maxPairs, QStringView file);
    // Writes the pairs as UTF-16 with the byte-order mark: 1, or -2 for a wrong extension,
    // lists of unequal size or a failed save.
    int WriteAttr(const QStringList& names, const QStringList& values, QStringView file);

protected:
    // 1 for ".pd13", 0 for ".pdf" (without regard to case), -1 for anything else; the
    // extension starts at the last '.' that is not the first character.
    static int FileNameCheck(QStringView file);
};

// The open and save steps of attribute files in the file-detail dialog.
class CqnAttrValue {
public:
    // Asks for a file and reads it into the emptied lists: 1 when pairs were taken, else 0
    // (after a failed read both lists are empty; a cancelled dialog leaves them alone).
    int ReadData(QStringList& names, QStringList& values, int maxPairs);
    // Asks for a file and writes the lists: 1 when written, else 0 (a failed write empties
    // both lists; a cancelled dialog leaves them alone).
    int WriteData(QStringList& names, QStringList& values);

    // The steps after the dialog, with their messages: reading a chosen file (2142 asks
    // whether to take the pairs that fit, 2145 for a too-long entry, 2139 for a failed read)
    // and writing one (2140 for a failed save). Same results as above.
    static int ReadChosenFile(QStringList& names, QStringList& values, int maxPairs, const QString& path);
    static int WriteChosenFile(QStringList& names, QStringList& values, const QString& path);
};
