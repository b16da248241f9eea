#include "db/core/file_hooks.h"

#include "db/core/base.h"
#include "res/zil_res.h"

namespace {

KReadNameResolver g_readNameResolver = nullptr;
KConvertToPiwProc g_convertToPiw = nullptr;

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

QString kResolveReadName(const QString& path) {
    if (path.isEmpty()) return {};
    if (CZlBase::sm_bConvertMode) return path;
    if (g_readNameResolver) return g_readNameResolver(path);
    // Only a native file can be read without a converted copy.
    return _ZilIsSupportedExtent(path) == 0 ? path : QString();
}
