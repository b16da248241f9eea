#include "ui/settings/ui_file_ops.h"

#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "ui/kit/qn_edit.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The reason of a failed file operation in the program's language; the system's own words for
// the rare ones.
QString systemReasonText(int err) {
    switch (err) {
    case ENOENT: return QStringLiteral("フォルダーまたはファイルがありません。");
    case EACCES: case EPERM: return QStringLiteral("書き込みが許されていません。");
    case EROFS: return QStringLiteral("読み取り専用のディスクです。");
    case ENOSPC: case EDQUOT: return QStringLiteral("ディスクの空き容量が足りません。");
    case EISDIR: return QStringLiteral("同じ名前のフォルダーがあります。");
    case ENOTDIR: return QStringLiteral("途中の名前がフォルダーではありません。");
    case EFBIG: return QStringLiteral("ファイルが大きすぎます。");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が長すぎます。");
    case EINVAL: return QStringLiteral("通常のファイルではありません。");
    default: return QString::fromLocal8Bit(std::strerror(err));
    }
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
    plat::messageBox(destination + QStringLiteral("\nにファイルを保存できません。\n\n") + error, MB_OK | MB_ICONINFORMATION);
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
    const auto failed = [&](int err) {
        if (error) *error = systemReasonText(err ? err : EIO);
        return false;
    };
    // Regular files only, opened without blocking: a pipe under the name would hang the copy.
    int in;
    do {
        in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (in < 0 && errno == EINTR);
    if (in < 0) return failed(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    struct stat st {};
    if (::fstat(in, &st) != 0) return failed(errno);
    if (!S_ISREG(st.st_mode)) return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // The destination appears whole or not at all, and an old one stays as it was on failure.
    plat::AtomicFile out(destination);
    if (!out.open()) return failed(out.error());
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(errno);
        if (n == 0) break;
        if (out.write(buffer, n) != n) return failed(out.error());
    }
    if (!out.commit()) return failed(out.error());
    QFile::setPermissions(destination, QFile::permissions(destination) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace tvui
