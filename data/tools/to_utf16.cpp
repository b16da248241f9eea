// Build tool: writes a UTF-8 text file as UTF-16LE with the byte-order mark and CR LF line
// ends, the form of the program's settings files.
//   to_utf16 <input.utf8> <output>

#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: to_utf16 <input> <output>\n");
        return 2;
    }
    plat::ignoreFileSizeSignal();
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "to_utf16: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray bytes = in.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    QByteArray out("\xFF\xFE", 2);
    out.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    const QString outPath = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(outPath).absolutePath());
    int err = 0;
    if (!plat::writeFileAtomic(outPath, out, &err)) {
        std::fprintf(stderr, "to_utf16: cannot write %s: %s\n", argv[2], std::strerror(err));
        return 1;
    }
    return 0;
}
