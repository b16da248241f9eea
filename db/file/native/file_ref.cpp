#include "db/file/native/file_ref.h"

#include "db/core/file_hooks.h"
#include "db/core/head.h"
#include "db/core/head_io.h"
#include "db/core/head_rec.h"
#include "db/file/native/oldv.h"
#include "platform/file.h"

#include <QFile>

#include <exception>
#include <memory>
#include <string>
#include <sys/stat.h>

int _kLoadZlFileRef(const QString& name, CZlRef* out) {
    if (!out || name.isEmpty()) return 0;
    // Old-version and foreign files are read through their converted copy.
    const QString path = kResolveReadName(name);
    if (path.isEmpty()) return 0;
    // Only regular files: a pipe or a device named by a drawing would block the reader.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    plat::CFile file;
    if (!file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone)) return 0;
    // Old-version files keep their base point and extents in their head.
    if (const zlnative::OldVKind kind = zlnative::ckOldVKind(path); kind != zlnative::OldVKind::None) {
        auto head = std::make_unique<CZlHead>();
        if (!zlnative::ckReadOldVHead(*head, &file, kind == zlnative::OldVKind::Symbol, nullptr, 0, 1, 0)) return 0;
        *out = head->m_ref;
        return 1;
    }
    try {
        CZlHead head;
        if (!head.m_tag.ckRead(&file)) return 0;
        char text[CZlHead::kRevisionTextMax + 1];
        const int len = CZlHead::s_ckRead_Revision(&file, head.m_tag, text);
        if (len <= 0 || CZlHead::s_ckRevisionStrToNum(std::string(text, size_t(len))) <= 0) return 0;
        // A file without a reference record leaves the caller's as it is.
        DWORD refLen = 0;
        const int found = CZlHead::s_ckFindSec(&file, head.m_tag, zlhead::SEC_REF, &refLen);
        if (found < 0) return 0;
        if (found == 0) return 1;
        CZlRef ref;
        if (!ref.ckRead(&file, &head)) return 0;
        *out = ref;
        return 1;
    } catch (const plat::CException&) {
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
}
