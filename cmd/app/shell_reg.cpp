/*
 * Makes the program known to the user's desktop by writing a MIME package and a desktop entry
 * under the generic data directory. registerShellFileTypes creates the two files;
 * registerNewFileAction then extends that same entry, so it fails while the entry does not exist.
 * Both quote the program path first and stop before writing when that gives an empty string. Files
 * reach the disk through writeNew, and the registry command is set before the entry is touched.
 */
#include "cmd/app/shell_reg.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tvshell {

namespace {

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// Creates the directories first. Despite its name it also replaces an existing file:
// registerNewFileAction rewrites the entry through it.
bool writeNew(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    return plat::writeFileAtomic(path, bytes);
}

QByteArray mimePackage() {
    QByteArray x;
    x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    x += "  <mime-type type=\"" + QByteArray(kMimeDrawing) + "\">\n";
    x += "    <comment>T-Vane LT drawing</comment>\n";
    x += "    <glob pattern=\"*.tvg\" case-sensitive=\"false\"/>\n";
    x += "  </mime-type>\n";
    x += "  <mime-type type=\"" + QByteArray(kMimeSymbol) + "\">\n";
    x += "    <comment>T-Vane LT symbol</comment>\n";
    x += "    <glob pattern=\"*.syd\" case-sensitive=\"false\"/>\n";
    x += "  </mime-type>\n";
    x += "</mime-info>\n";
    return x;
}

// The same bytes are written into the entry and searched for later, so a second registration finds
// the first one's action.
const QByteArray kActionGroup = QByteArrayLiteral("[Desktop Action New]");

// The leading newline starts the group on a line of its own even when the entry does not end with
// one.
QByteArray newAction(const QString& exec) {
    return "\n" + kActionGroup + "\nName=新規作成\nExec=" + exec.toUtf8() + " /New\n";
}

} // namespace

QString desktopEntryPath() {
    return QDir(dataHome()).filePath(QStringLiteral("applications/tvane-lt.desktop"));
}

QString mimePackagePath() {
    return QDir(dataHome()).filePath(QStringLiteral("mime/packages/tvane-lt.xml"));
}

QString quoteExecArgument(const QString& program) {
    if (!program.startsWith(QLatin1Char('/'))) return {};
    QString out = QStringLiteral("\"");
    for (QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return {};
        // Inside quotes '"', '`', '$' and '\' take a backslash; the key's own escaping then
        // doubles every backslash. '%' would be a field code.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\\\");
        else if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        // The character follows its prefix: "/a$b" gives "/a\\$b" with two backslashes, "/50%"
        // gives "/50%%", and a backslash ends up as four.
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

int registerShellFileTypes(const QString& program) {
    const QString exec = quoteExecArgument(program);
    if (exec.isEmpty()) return 0;
    const QString mime = mimePackagePath();
    if (!QFileInfo::exists(mime) && !writeNew(mime, mimePackage())) return 0;
    const QString entry = desktopEntryPath();
    // An existing entry is kept as it is, even when it starts another program.
    if (QFileInfo::exists(entry)) return 1;
    QByteArray d;
    d += "[Desktop Entry]\nType=Application\nName=T-Vane LT\nIcon=tvane-lt\n";
    d += "Exec=" + exec.toUtf8() + " %F\n";
    d += "MimeType=" + QByteArray(kMimeDrawing) + ";" + QByteArray(kMimeSymbol) + ";\n";
    d += "Terminal=false\nCategories=Graphics;Engineering;\n";
    return writeNew(entry, d) ? 1 : 0;
}

int registerNewFileAction(const QString& program, const QString& extension) {
    const QString exec = quoteExecArgument(program);
    if (exec.isEmpty()) return 0;

    // The registry form: "<ext>\ShellNew" with its command, without "NullFile".
    plat::RegKey key;
    const QString keyPath = extension + QStringLiteral("\\ShellNew");
    if (key.open(plat::RegRoot::ClassesRoot, keyPath)) key.deleteValue(QStringLiteral("NullFile"));
    const QString command = program + QStringLiteral(" /New");
    if (!key.create(plat::RegRoot::ClassesRoot, keyPath)) return 0;
    if (key.queryString(QStringLiteral("command")) != command &&
        !key.setString(QStringLiteral("command"), command))
        return 0;

    const QString entry = desktopEntryPath();
    QByteArray bytes;
    // A missing entry ends here, with the registry command already set.
    if (plat::readRegularFile(entry, kMaxDesktopEntryBytes, &bytes) != plat::ReadStatus::Ok)
        return 0;
    if (bytes.contains(kActionGroup)) return 1;
    // "Actions=" belongs to the main group, which comes first.
    const qsizetype nextGroup = bytes.indexOf("\n[", 0);
    // In "[Desktop Entry]\nName=T\n[X]" the match is at 22, so the main group is the first 23
    // bytes, its newline included, and the rest starts at "[X]".
    const qsizetype mainEnd = nextGroup < 0 ? bytes.size() : nextGroup + 1;
    QByteArray main = bytes.left(mainEnd);
    const QByteArray rest = bytes.mid(mainEnd);
    if (!main.endsWith('\n')) main += '\n';
    // The newline in the pattern keeps keys that merely end in "Actions=" from matching.
    if (main.contains("\nActions=")) return 0; // other actions of someone else's making
    main += "Actions=New;\n";
    return writeNew(entry, main + rest + newAction(exec)) ? 1 : 0;
}

} // namespace tvshell
