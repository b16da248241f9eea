#include "ui/settings/stack_txt.h"

#include "db/core/str_field.h"
#include "db/core/str_util.h"
#include "platform/file_lock.h"
#include "platform/regular_file.h"
#include "ui/settings/profile.h"

#include <QByteArray>


namespace {

// How much of a file too large for the string-list reader is looked at for its first
// entries (the newest ones).
constexpr qint64 kHeadBytes = 4 * 1024 * 1024;

QString historyFile() {
    return CkProfile::PlaceFileName(u"StackTxt.ini");
}

void keepNewest(QStringList& list) {
    while (list.size() > kStackTxtMax)
        list.removeLast();
}

// The first entries of a history file too large for the string-list reader: the complete
// lines of its head (empty lines skipped), at most 20. False when the file is not larger
// than that reader's limit or lacks the byte-order mark.
bool loadHead(const QString& path, QStringList& list) {
    QByteArray head(kHeadBytes, Qt::Uninitialized);
    const qint64 n = plat::readRegularFileHead(path, head.data(), size_t(head.size()));
    if (n <= kMuStrArrayFileMax) return false;
    if (uchar(head[0]) != 0xFF || uchar(head[1]) != 0xFE) return false;
    const bool whole = n < kHeadBytes;
    const qsizetype units = qsizetype((n - 2) / 2);
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(char16_t(uchar(head[2 + 2 * i]) | (uchar(head[3 + 2 * i]) << 8)));
    qsizetype start = 0;
    while (list.size() < kStackTxtMax && start < text.size()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
        if (lf < 0 && !whole) break; // the rest of this line lies beyond the head
        qsizetype end = lf < 0 ? text.size() : lf;
        const qsizetype next = lf < 0 ? text.size() : lf + 1;
        if (lf >= 0 && end > start && text[end - 1] == QLatin1Char('\r')) --end;
        if (end > start) list.append(text.mid(start, end - start));
        start = next;
    }
    return true;
}

} // namespace

QStringList& theStackTxt() {
    static QStringList history;
    return history;
}

int muStackTxt(const QString& text, int convert) {
    if (text.isEmpty()) return 0;
    QString entry = text;
    if (convert) muStrReplace(text, entry, u"\r\n", QStringView(&kInTextLineBreak, 1));
    QStringList& list = theStackTxt();
    list.removeOne(entry);
    list.prepend(entry);
    keepNewest(list);
    return 1;
}

void muClearStackTxt() {
    theStackTxt().clear();
}

int muLoadStackTxt() {
    QStringList& list = theStackTxt();
    const QString path = historyFile();
    if (path.isEmpty()) {
        list.clear();
        return 0;
    }
    int result = muLoadStrArray(path, list);
    if (!result && loadHead(path, list)) result = 1;
    keepNewest(list);
    return result;
}

int muSaveStackTxt() {
    const QString path = historyFile();
    if (path.isEmpty()) return 0;
    // Instances that end together replace the file one after the other, never mixing lines.
    plat::FileLock lock(plat::lockPathOf(path), plat::storeLockTimeoutMs(), 0644);
    if (!lock.locked()) return 0;
    return muSaveStrArray(path, theStackTxt());
}
