// The file-reference record: the common header, from revision 15 the embedded flag, the five
// points, angle and scale, the path in use and, when embedded, the loaded entities as a member
// list. Below revision 11 a reference to a drawing or symbol file is written as a reference
// to a copy of that file in the older edition (ref_ent_zorp.cpp).

#include "db/special/ref_ent.h"

#include "db/core/ent_grp.h"
#include "db/core/str_field.h"
#include "db/file/records/rec_io.h"
#include "db/special/member_ctx.h"

#include <cmath>

using namespace zlrec;

namespace {

constexpr BYTE kRefOpt = 0x3C;
constexpr int kRefPathSwitch = 1;  // special switch of the path field
constexpr int kRefEmbedFrom = 15;  // first revision with the embedded flag
constexpr DWORD kRefEmbedded = 1;  // bit of the embedded flag: the entities follow

bool finiteRef(const tagDVT2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

bool CZlRefEnt::s_ckIsNativePath(const QString& path) {
    const QString tail = path.right(4);
    return tail.compare(u".tvg", Qt::CaseInsensitive) == 0 || tail.compare(u".syd", Qt::CaseInsensitive) == 0;
}

void CZlRefEnt::ckWriteZil(plat::CFile* file, int version) {
    if (version < 11 && s_ckIsNativePath(theZlPathRef())) {
        ckWriteAsZorp(file, version);
        return;
    }
    // Loading for the flag may resolve the path: the flag comes first.
    const bool embed = version >= kRefEmbedFrom && coIsEmbedContents();
    _ckWriteZilHead(file, version, kRefOpt);
    if (version >= kRefEmbedFrom) writeU32(file, embed ? kRefEmbedded : 0);
    for (const tagDVT2D& p : {m_vtIns, m_vtFrame[0], m_vtFrame[1], m_vtFrame[2], m_vtFrame[3]}) {
        writeF64(file, p.x);
        writeF64(file, p.y);
    }
    writeF64(file, m_dAngle);
    writeF64(file, m_dScale);
    const QString path = theZlPathRef();
    writeU32(file, uint32_t(path.size() + 1));
    muWriteStr(file, path, version, kRefPathSwitch);
    if (embed) m_pGrp->coWriteBlockEnt(file, version, 0);
}

void CZlRefEnt::takeReadRecord(const tagDVT2D (&pts)[5], double angle, double scale, const QString& path) {
    m_vtIns = pts[0];
    for (int i = 0; i < 4; ++i) m_vtFrame[i] = pts[i + 1];
    m_dAngle = angle;
    m_dScale = scale;
    coSetPathRef(path);
    m_tmFile = 0;
    m_dwLoad = LOAD_NONE;
    if (m_pGrp) {
        m_pGrp->ckEmpty();
        m_pGrp->theEntCn().ckEmpty();
    }
    coInvalidate();
}

int CZlRefEnt::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    uint32_t embed = 0;
    if (version >= kRefEmbedFrom && !readU32(file, embed)) return 0;
    tagDVT2D pts[5];
    double angle, scale;
    uint32_t pathLen;
    for (tagDVT2D& p : pts)
        if (!readF64(file, p.x) || !readF64(file, p.y) || !finiteRef(p)) return 0;
    if (!readF64(file, angle) || !readF64(file, scale) || !readU32(file, pathLen)) return 0;
    if (!std::isfinite(angle) || !std::isfinite(scale)) return 0;
    QString path;
    if (!muReadStr(file, path, version, kRefPathSwitch)) return 0;
    takeReadRecord(pts, angle, scale, path);
    if (!(embed & kRefEmbedded)) return 1;
    if (!m_pGrp) m_pGrp.reset(new CZlEntGrp(nullptr, nullptr, this));
    zlmember::Context ctx(m_pGrp.get(), nullptr);
    return m_pGrp->coReadBlockEnt(file, version, 1);
}
