// tvane-batchconv: our stand-in for the outside host of the batch converter. It loads
// libTvaneCv.so from the library folder beside its own and drives its exports as a host does,
// binding the plain ones by name and the typed ones by their full names.
//
//   tvane-batchconv [--param PRY] SOURCE DEST KIND [LOG]   converts one file (exit 0 on success)
//   tvane-batchconv [--param PRY] --list LISTFILE           runs each line through TvConv
//   tvane-batchconv --revision FILE                         prints GetVersionPIW's answer
//   tvane-batchconv [--param PRY] --layouts FILE            prints the count, then each name

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

using InitFn = void (*)();
using CvDataFn = int (*)(const char16_t*, const char16_t*, int, const char16_t*);
using MakeListFn = int (*)(const char16_t*, char16_t*, int);
using KillListFn = void (*)();
using VersionFn = int (*)(const char16_t*);
using SetParamFn = void (*)(const char16_t*);
using LayoutCntFn = int (*)(const char16_t*);
using LayoutNameFn = void (*)(long, char*);

template <typename F>
F bind(void* lib, const char* name) {
    F f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f) std::fprintf(stderr, "tvane-batchconv: %s missing\n", name);
    return f;
}

void print(const QString& s) {
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fputc('\n', stdout);
}

// The two names of a list line: quoted texts, or unquoted ones up to a blank.
QStringList lineNames(const QString& line) {
    QStringList names;
    qsizetype pos = 0;
    while (pos < line.size() && names.size() < 2) {
        if (line[pos] == u'"') {
            const qsizetype end = line.indexOf(u'"', pos + 1);
            if (end < 0) break;
            names << line.mid(pos + 1, end - pos - 1);
            pos = end + 1;
        } else if (line[pos] != u' ' && line[pos] != u'\t') {
            qsizetype end = pos;
            while (end < line.size() && line[end] != u' ' && line[end] != u'\t') ++end;
            names << line.mid(pos, end - pos);
            pos = end;
        } else {
            ++pos;
        }
    }
    return names;
}

int usage() {
    std::fprintf(stderr, "usage: tvane-batchconv [--param PRY] SOURCE DEST KIND [LOG]\n"
                         "       tvane-batchconv [--param PRY] --list LISTFILE\n"
                         "       tvane-batchconv --revision FILE\n"
                         "       tvane-batchconv [--param PRY] --layouts FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString bin = QCoreApplication::applicationDirPath();
    const QString libPath = QDir(bin + QStringLiteral("/../lib")).absoluteFilePath(QStringLiteral("libTvaneCv.so"));
    void* lib = dlopen(QFile::encodeName(libPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "tvane-batchconv: %s\n", dlerror());
        return 3;
    }
    const auto init = bind<InitFn>(lib, "InitCvZil");
    const auto setParam = bind<SetParamFn>(lib, "SetDXFParam");
    if (!init || !setParam) return 3;
    init();
    if (args.size() >= 2 && args[0] == QStringLiteral("--param")) {
        setParam(args[1].toStdU16String().c_str());
        args = args.mid(2);
    }
    if (args.size() == 2 && args[0] == QStringLiteral("--revision")) {
        const auto version = bind<VersionFn>(lib, "GetVersionPIW");
        if (!version) return 3;
        std::printf("%d\n", version(args[1].toStdU16String().c_str()));
        return 0;
    }
    if (args.size() == 2 && args[0] == QStringLiteral("--layouts")) {
        const auto count = bind<LayoutCntFn>(lib, "_Z15GetDxfLayoutCntPKDs");
        const auto name = bind<LayoutNameFn>(lib, "_Z16GetDxfLayoutNamelPc");
        if (!count || !name) return 3;
        const int n = count(args[1].toStdU16String().c_str());
        std::printf("%d\n", n);
        for (long i = 0; i <= n; ++i) {
            char buf[260];
            name(i, buf);
            // Code page 932 from the library; printed as it came for the names of plain letters.
            print(QString::fromLocal8Bit(buf));
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == QStringLiteral("--list")) {
        const auto make = bind<MakeListFn>(lib, "MakeCvListN");
        const auto kill = bind<KillListFn>(lib, "KillCvList");
        if (!make || !kill) return 3;
        char16_t buf[4096] = {};
        const int n = make(args[1].toStdU16String().c_str(), buf, 4096);
        const QString list = n > 0 ? QString::fromUtf16(buf, n) : args[1];
        QFile f(list);
        if (!QFileInfo(list).isFile() || !f.open(QIODevice::ReadOnly)) return 1;
        const QStringList lines = QString::fromLocal8Bit(f.readAll()).split(u'\n');
        f.close();
        int failures = 0;
        for (QString line : lines) {
            while (line.endsWith(u'\r')) line.chop(1);
            const QStringList names = lineNames(line);
            if (names.size() < 2) continue;
            QProcess p;
            p.start(bin + QStringLiteral("/TvConv"), {names[0], names[1], QString(), QStringLiteral("0")});
            const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 1;
            print(QStringLiteral("%1 %2").arg(ok ? QStringLiteral("ok") : QStringLiteral("failed"), names[1]));
            if (!ok) ++failures;
        }
        if (n > 0) kill();
        return failures ? 1 : 0;
    }
    if (args.size() == 3 || args.size() == 4) {
        const auto convert = bind<CvDataFn>(lib, "CvDataZil");
        if (!convert) return 3;
        bool numeric = false;
        const int kind = args[2].toInt(&numeric);
        if (!numeric) return usage();
        const std::u16string log = args.size() == 4 ? args[3].toStdU16String() : std::u16string();
        const int ok = convert(args[0].toStdU16String().c_str(), args[1].toStdU16String().c_str(), kind,
                               args.size() == 4 ? log.c_str() : nullptr);
        return ok ? 0 : 1;
    }
    return usage();
}
