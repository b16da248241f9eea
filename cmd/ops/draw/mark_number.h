#pragma once
// Automatic numbering of annotation marks and texts (digits or letters, zero-padded width,
// full-width digits, prefix and suffix) and the length cut of an entered mark text.

#include <QString>

class CZilDoc;
class QWidget;

// How a number is written: the settings of the numbering dialog besides the sequence itself.
struct CKMarkNumFormat {
    int nWidth = 1;     // digits, zero padded
    int bPreSuf = 0;    // prefix and suffix enclose the number
    int bFullWidth = 0; // digits "０"-"９"
    QString strPrefix;
    QString strSuffix;
};

// The format the four mark commands share for the life of the process (changed only through
// the numbering dialog; neither saved nor loaded).
CKMarkNumFormat& ckMarkNumShared();

// A numbering sequence. The counter is the next number to be formatted.
struct CKMarkNumbering {
    int nKind = 0;             // 0 digits, 1 letters
    QString strStart = QStringLiteral("a"); // letters: the last character chooses the alphabet
    int nStart = 1;
    int nCounter = 0;
    int nIncrement = 1;

    // Moves the counter by k increments, formats it, then advances it by one increment.
    // k = 0 gives the next number, k = -2 the one before the last given.
    QString ckNext(int k, const CKMarkNumFormat& format);
    // The text of the current counter without advancing it.
    QString ckPeek(const CKMarkNumFormat& format) const;
    // The counter rule of a mode switch: the start number when the mode changed; with letters
    // the position of the start text's last character in its alphabet (digits give 0).
    void ckResetCounter(bool modeChanged);
};

// The counter formatted as the sequence's kind (the letter counter already in 0-25).
QString ckFormatMarkNumber(int kind, const QString& startText, int counter, const CKMarkNumFormat& format);

constexpr int kMarkTextMax = 254;

// Cuts text to at most limit UTF-16 units, one less when the cut would leave the first half of a
// surrogate pair last; true when it was cut.
bool ckCutMarkText(QString& text, int limit = kMarkTextMax);
// The mark texts' limit: when either text is longer than 254 units, message 2165 with 254 is
// shown once and each long text is cut; true when something was cut.
bool ckClipMarkTexts(QString& first, QString& second);

// The numbering dialog over a sequence and its format, showing start as the start number. On
// OK the start number becomes start and counter; the kind, the start text, the increment (the
// letter or the digit field by the kind) and the format are taken. true on OK.
bool ckMarkNumDialog(CKMarkNumbering& num, CKMarkNumFormat& format, int start, QWidget* parent);

// The document's undo (undo true) or redo inside a numbering command: true when the step added
// entities and the count of those made in this run moved with it (undo only above 0).
bool ckMarkUndoRedo(CZilDoc* doc, bool undo, int& made);
