#include "tests/fuzz/fuzz_support.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvfuzz {
namespace {

char g_root[4096];

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

// Plain C only: Qt's own statics may already be gone at exit.
void removeRoot() {
    ::nftw(g_root, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

QString makeHome() {
    // TVAN_FUZZ_TMP may name a memory-backed folder: settings writes sync to disk.
    const char* base = std::getenv("TVAN_FUZZ_TMP");
    std::snprintf(g_root, sizeof g_root, "%s/tvan-fuzz-XXXXXX", base && *base ? base : "/tmp");
    if (!::mkdtemp(g_root)) {
        std::perror("mkdtemp");
        std::abort();
    }
    std::atexit(removeRoot);
    const QByteArray root(g_root);
    const struct {
        const char* var;
        const char* sub;
    } dirs[] = {{"HOME", ""}, {"XDG_CONFIG_HOME", "/config"}, {"XDG_DATA_HOME", "/data"},
                {"XDG_CACHE_HOME", "/cache"}, {"TMPDIR", "/tmp"}};
    for (const auto& d : dirs) {
        const QByteArray path = root + d.sub;
        if (*d.sub) ::mkdir(path.constData(), 0700);
        ::setenv(d.var, path.constData(), 1);
    }
    return QFile::decodeName(root);
}

} // namespace

const QString& tempHome() {
    static const QString home = makeHome();
    return home;
}

QString writeInput(const QString& name, const uint8_t* data, size_t size) {
    const QString path = tempHome() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

} // namespace tvfuzz
