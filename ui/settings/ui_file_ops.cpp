#include "ui/settings/ui_file_ops.h"

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "ui/kit/qn_edit.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

#include <climits>
#include <sys/stat.h>

namespace {

// The last-write time of a file in 100-nanosecond units since 1601 (the Windows file time).
bool fileTime(const QString& path, uint64_t* ticks) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    constexpr uint64_t kEpochDifference = 116444736000000000ULL; // 1601 to 1970 in 100 ns
    const int64_t hundreds = int64_t(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100;
    *ticks = kEpochDifference + uint64_t(hundreds);
    return true;
}

int clampToInt(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

} // namespace

int Zilui_CheckFileWhichNew(const QString& first, const QString& second) {
    uint64_t a = 0, b = 0;
    if (!fileTime(first, &a)) return -1;
    if (!fileTime(second, &b)) return 1;
    const int64_t highA = int64_t(a >> 32), highB = int64_t(b >> 32);
    // The difference keeps its sign (a plain 32-bit difference of the low words could not).
    if (highA != highB) return clampToInt(highA - highB);
    return clampToInt(int64_t(a & 0xFFFFFFFFu) - int64_t(b & 0xFFFFFFFFu));
}

int Zilui_CopyFileProgress(const QString& source, const QString& destination) {
    if (!QFileInfo::exists(source)) return -1;
    QString error;
    if (tvui::copyFileReplacing(source, destination, &error)) return 1;
    plat::messageBox(error, MB_OK | MB_ICONINFORMATION);
    return 0;
}

QString Zilui_FolderBrowseDialog(QWidget* owner, const QString& title, const QString& initialFolder) {
    return plat::browseForFolder(plat::FolderBrowseRequest{owner, title, initialFolder});
}

LONG GetCurrentDate() {
    return tvui::dateNumber(QDate::currentDate());
}

int IsQnControlInputError() { return CqnEdit::QNEDIT_ERRNO ? 1 : 0; }

namespace tvui {

LONG dateNumber(const QDate& date) {
    return LONG(date.year() * 10000 + date.month() * 100 + date.day() - 19000000);
}

bool copyFileReplacing(const QString& source, const QString& destination, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return false;
    }
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = out.errorString();
        return false;
    }
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            if (error) *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (n == 0) break;
        if (out.write(buffer, n) != n) {
            if (error) *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        if (error) *error = out.errorString();
        return false;
    }
    QFile::setPermissions(destination, QFile::permissions(destination) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace tvui
