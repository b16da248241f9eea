/*
 * Keeps process-wide function pointers for the read-name resolver and the converter, and answers
 * which file to read for a path. Each setter swaps its pointer and hands back the old one, so a
 * caller can restore it later. Binding from a library puts the resolved C function in a second
 * pointer and an adapter in the converter slot, so users of the slot see one signature either way.
 */
#include "db/core/file_hooks.h"

#include "db/core/base.h"
#include "db/file/native/oldv.h"
#include "res/zil_res.h"

#include <QFileInfo>
#include <QLibrary>

namespace {

KReadNameResolver g_readNameResolver = nullptr;
KConvertToPiwProc g_convertToPiw = nullptr;

using BoundConvertProc = int (*)(const char16_t*, const char16_t*);
BoundConvertProc g_boundConvert = nullptr;

// The UTF-16 pointers belong to the two strings and are only good during the call.
int convertThroughBoundLibrary(const QString& source, const QString& destination) {
    return g_boundConvert ? g_boundConvert(reinterpret_cast<const char16_t*>(source.utf16()),
                                           reinterpret_cast<const char16_t*>(destination.utf16()))
                          : 0;
}

} // namespace

KReadNameResolver kSetReadNameResolver(KReadNameResolver proc) {
    const KReadNameResolver old = g_readNameResolver;
    g_readNameResolver = proc;
    return old;
}

KConvertToPiwProc kSetConvertToPiw(KConvertToPiwProc proc) {
    const KConvertToPiwProc old = g_convertToPiw;
    g_convertToPiw = proc;
    return old;
}

KConvertToPiwProc kGetConvertToPiw() { return g_convertToPiw; }

int kBindConvertToPiw(const QString& libraryPath) {
    const QFileInfo info(libraryPath);
    if (!info.isAbsolute() || !info.isFile()) return 0;
    // Loaded for the rest of the process: the converter may be called at any time.
    QLibrary library(info.absoluteFilePath());
    // The QLibrary destructor does not unload, so the function pointer outlives this local object.
    if (!library.load()) return 0;
    auto proc = reinterpret_cast<BoundConvertProc>(library.resolve("TvanConvertToPiw"));
    if (!proc) {
        library.unload();
        return 0;
    }
    // Set before the adapter is installed, since the adapter answers 0 while this pointer is null.
    g_boundConvert = proc;
    g_convertToPiw = &convertThroughBoundLibrary;
    return 1;
}

QString kResolveReadName(const QString& path) {
    if (path.isEmpty()) return {};
    if (CZlBase::sm_bConvertMode) return path;
    if (g_readNameResolver) return g_readNameResolver(path);
    // Only native and old-version files can be read without a converted copy.
    const bool oldVersion = zlnative::ckOldVKind(path) != zlnative::OldVKind::None;
    // The condition is the whole "or" expression, because ?: binds more loosely than ||.
    return _ZilIsSupportedExtent(path) == 0 || oldVersion ? path : QString();
}
