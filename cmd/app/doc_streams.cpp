// The extra data of a drawing file held across a save. A save writes a new file, which would
// lose what the old one carried beside its contents: its "user." extended attributes. They
// are read before the save and put on the new file after it. Each attribute is held as two
// pieces, its name and its value, whole (the system's own caps bound both).

#include "cmd/app/doc.h"

#include "platform/xattr.h"

int CZilDoc::ckBackupStream(const QString& path) {
    // A backup that was neither restored nor cleared blocks a second one.
    if (!m_holdSizes.empty() || path.isEmpty()) return 0;
    std::vector<plat::Xattr> attrs;
    switch (plat::readUserXattrs(path, &attrs)) {
    case plat::XattrStatus::Ok:
        break;
    case plat::XattrStatus::Unsupported:
        // A file system without such attributes: the file was read, nothing to hold.
        return 1;
    default:
        return 0;
    }
    for (plat::Xattr& a : attrs) {
        m_holdSizes.push_back(DWORD(a.name.size()));
        m_holdBuffers.push_back(std::move(a.name));
        m_holdSizes.push_back(DWORD(a.value.size()));
        m_holdBuffers.push_back(std::move(a.value));
    }
    return 1;
}

int CZilDoc::ckRestoreStream(const QString& path) {
    if (m_holdBuffers.empty() || path.isEmpty()) return 0;
    std::vector<plat::Xattr> attrs;
    for (size_t i = 0; i + 1 < m_holdBuffers.size(); i += 2) attrs.push_back({m_holdBuffers[i], m_holdBuffers[i + 1]});
    const plat::XattrStatus st = plat::writeUserXattrs(path, attrs);
    // A file that cannot be opened keeps the pieces for another try.
    if (st == plat::XattrStatus::Missing || st == plat::XattrStatus::NotRegular) return 0;
    ckClearStream();
    return st == plat::XattrStatus::Ok ? 1 : 0;
}

void CZilDoc::ckClearStream() {
    m_holdSizes.clear();
    m_holdBuffers.clear();
}
