/*
 * Produces the successive texts of a numbering sequence and keeps its counter in step with the
 * dialog and with undo. ckNext and ckPeek bring a letter counter into range and pass it to
 * ckFormatMarkNumber, which knows nothing of the sequence's state. The counter is always one
 * increment ahead of the text last given by ckNext, and it is wrapped only when a text is made.
 * The text cuts and the dialog work on the caller's objects.
 */
#include "cmd/ops/draw/mark_number.h"

#include "cmd/app/doc.h"
#include "platform/win_types.h"
#include "res/zil_res.h"
#include "ui/dialogs/pdlg_mark_opt.h"

#include <algorithm>

namespace {

constexpr char16_t kFwZero = u'０';
constexpr char16_t kFwNine = u'９';
constexpr char16_t kFwUpperA = u'Ａ';
constexpr char16_t kFwUpperZ = u'Ｚ';
constexpr char16_t kFwLowerA = u'ａ';
constexpr char16_t kFwLowerZ = u'ｚ';

bool markIsDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= kFwZero && c <= kFwNine); }

// Maps -1 to 25 and 28 to 2. A negative counter gets 26 added just once, so the result is in range
// for counters from -26 up.
int wrapLetter(int counter) {
    if (counter < 0) return counter + 26;
    if (counter > 25) return counter % 26;
    return counter;
}

} // namespace

CKMarkNumFormat& ckMarkNumShared() {
    static CKMarkNumFormat shared;
    return shared;
}

// With letters only the last character of the start text changes: "ab" with counter 2 gives "ac".
// A last digit is repeated as it is, whatever the counter, and an empty start text gives no letter
// at all.
QString ckFormatMarkNumber(int kind, const QString& startText, int counter, const CKMarkNumFormat& format) {
    QString text;
    if (kind == 1) {
        if (!startText.isEmpty()) {
            const char16_t last = startText.back().unicode();
            text = startText.left(startText.size() - 1);
            if (markIsDigit(last)) text += QChar(last);
            else if ((last >= u'a' && last <= u'z') || (last >= kFwLowerA && last <= kFwLowerZ))
                text += QChar(char16_t(u'a' + counter));
            else if (last >= kFwUpperA && last <= kFwUpperZ) text += QChar(char16_t(kFwUpperA + counter));
            else text += QChar(char16_t(u'A' + counter));
        }
    } else {
        // A width beyond the text limit could only be cut again.
        const int width = std::clamp(format.nWidth, 1, kMarkTextMax);
        // The inner call builds the format, the outer one applies it: width 3 gives "%03d", and
        // counter 7 then gives "007".
        text = QString::asprintf(QString::asprintf("%%0%dd", width).toLatin1().constData(), counter);
        if (format.bFullWidth) {
            for (QChar& c : text) c = QChar(char16_t(kFwZero + (c.unicode() - u'0')));
        }
    }
    if (format.bPreSuf) text = format.strPrefix + text + format.strSuffix;
    return text;
}

// With counter 5 and increment 1, k = 0 returns 5 and leaves 6; k = -2 after that returns 4 and
// leaves 5. The closing increment is not wrapped, so a letter counter can rest at 26.
QString CKMarkNumbering::ckNext(int k, const CKMarkNumFormat& format) {
    nCounter += k * nIncrement;
    if (nKind == 1) nCounter = wrapLetter(nCounter);
    const QString text = ckFormatMarkNumber(nKind, strStart, nCounter, format);
    nCounter += nIncrement;
    return text;
}

QString CKMarkNumbering::ckPeek(const CKMarkNumFormat& format) const {
    return ckFormatMarkNumber(nKind, strStart, nKind == 1 ? wrapLetter(nCounter) : nCounter, format);
}

// With letters the start text decides even when the mode changed, overwriting nStart: "c" gives 2,
// an empty text counts as "A" and gives 0.
void CKMarkNumbering::ckResetCounter(bool modeChanged) {
    if (modeChanged) nCounter = nStart;
    if (nKind != 1) return;
    const char16_t c = strStart.isEmpty() ? u'A' : strStart.back().unicode();
    if (markIsDigit(c)) nCounter = 0;
    else if (c >= u'a' && c <= u'z') nCounter = c - u'a';
    else if (c >= kFwUpperA && c <= kFwUpperZ) nCounter = c - kFwUpperA;
    else if (c >= kFwLowerA && c <= kFwLowerZ) nCounter = c - kFwLowerA;
    else nCounter = c - u'A';
}

bool ckCutMarkText(QString& text, int limit) {
    if (limit < 0 || text.size() <= limit) return false;
    int keep = limit;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
    text.truncate(keep);
    return true;
}

bool ckClipMarkTexts(QString& first, QString& second) {
    if (first.size() <= kMarkTextMax && second.size() <= kMarkTextMax) return false;
    _ZilMessageBoxEx(2165, MB_OK | MB_ICONEXCLAMATION, kMarkTextMax);
    ckCutMarkText(first);
    ckCutMarkText(second);
    return true;
}

bool ckMarkNumDialog(CKMarkNumbering& num, CKMarkNumFormat& format, int start, QWidget* parent) {
    CPdlgMarkOpt dlg(parent);
    dlg.m_nStart = start;
    dlg.m_bLetters = num.nKind;
    dlg.m_strStart = num.strStart;
    // Both increment fields start from the one stored value; the kind chosen on OK decides which
    // is read back.
    dlg.m_nIncDigit = dlg.m_nIncLetter = num.nIncrement;
    dlg.m_nWidth = format.nWidth;
    dlg.m_strPrefix = format.strPrefix;
    dlg.m_strSuffix = format.strSuffix;
    dlg.m_bFullWidth = format.bFullWidth;
    dlg.m_bPreSuf = format.bPreSuf;
    // Until here only the dialog object was filled, so cancelling leaves num and format as they
    // were.
    if (dlg.DoModal() != IDOK) return false;
    num.nStart = num.nCounter = dlg.m_nStart;
    num.nKind = dlg.m_bLetters ? 1 : 0;
    num.strStart = dlg.m_strStart;
    num.nIncrement = num.nKind ? dlg.m_nIncLetter : dlg.m_nIncDigit;
    format.nWidth = dlg.m_nWidth;
    format.strPrefix = dlg.m_strPrefix;
    format.strSuffix = dlg.m_strSuffix;
    format.bFullWidth = dlg.m_bFullWidth;
    format.bPreSuf = dlg.m_bPreSuf;
    return true;
}

// The document's step is carried out before its type is looked at, so false does not mean that
// nothing was undone or redone, only that made has not moved.
bool ckMarkUndoRedo(CZilDoc* doc, bool undo, int& made) {
    if (!doc) return false;
    int count = 0, type = 0;
    if (undo)
        doc->ckOnEditUndo(&type);
    else
        doc->ckOnEditRedo(&count, &type);
    if (type != 1) return false;
    if (undo) {
        if (made <= 0) return false;
        --made;
    } else {
        if (made < 0) return false;
        ++made;
    }
    return true;
}
