#include "db/special/ref_ent.h"

#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/prop.h"
#include "db/geom/reg2d.h"
#include "db/geom/vec_angle.h"
#include "res/zil_res.h"

#include <cmath>

namespace {

constexpr double kTolRefEnt = 1e-6;

bool takesRefEnt(BYTE b) { return (b & ZLMAP_CHECKED) && !(b & ZLMAP_NA); }

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// Position of the last separator; -1 when there is none.
qsizetype lastSeparator(const QString& path) {
    for (qsizetype i = path.size(); i-- > 0;)
        if (isSeparator(path[i])) return i;
    return -1;
}

} // namespace

bool _kGetDirectory(const QString& path, QString& folder) {
    const qsizetype at = lastSeparator(path);
    folder = at < 0 ? QString() : path.left(at);
    return !folder.isEmpty();
}

QString _kGetDirectoryPart(const QString& path) { return path.left(lastSeparator(path) + 1); }

CZlRefEnt::CZlRefEnt(CZlEntGrp* grp) : m_pGrpPa(grp) {}
CZlRefEnt::~CZlRefEnt() = default;

int CZlRefEnt::s_ckGetLabelStrWithProp(const QString& text, const CZlProp* props, QString& out,
                                       int withProps) {
    out = text;
    if (withProps && props) {
        QString extra;
        if (props->_ckGetDrawCZlProp(extra) && !extra.isEmpty()) out += QStringLiteral("\r\n") + extra;
    }
    return int(out.size());
}

void CZlRefEnt::coSetPathRef(const QString& path) {
    m_strPath = path;
    m_strPathRes.clear();
}

int CZlRefEnt::coGetPathRef(CZlBase*, QString& out) const {
    out = m_strPathRes.isEmpty() ? m_strPath : m_strPathRes;
    return out.isEmpty() ? 0 : 1;
}

CZlRefEnt* CZlRefEnt::s_ckCast(CZlEnt* e) {
    return e && (e->ckType() == 28 || e->ckType() == 29) ? static_cast<CZlRefEnt*>(e) : nullptr;
}

bool CZlRefEnt::s_ckIsOldVPath(const QString& path) {
    const QString tail = path.right(4);
    return tail.compare(u".pi3", Qt::CaseInsensitive) == 0 || tail.compare(u".sy3", Qt::CaseInsensitive) == 0;
}

int CZlRefEnt::coIsTransAble() { return 0; }

bool CZlRefEnt::ckIsSameDirectory(const QString& folder) const {
    QString own;
    return _kGetDirectory(m_strPath, own) && own.compare(folder, Qt::CaseInsensitive) == 0;
}

bool CZlRefEnt::ckIsSameCZlRefEx(double scale, double angle, BYTE scaleByte, BYTE angleByte) {
    if (!coIsTransAble()) return true;
    if (takesRefEnt(scaleByte) && !(std::fabs(scale - m_dScale) <= kTolRefEnt)) return false;
    if (takesRefEnt(angleByte) && !_kIsSameAngle(angle, m_dAngle, kTolRefEnt)) return false;
    return true;
}

int CZlRefEnt::ckChxCZlRefEx(double scale, double angle, BYTE scaleByte, BYTE angleByte) {
    const bool doScale = takesRefEnt(scaleByte), doAngle = takesRefEnt(angleByte);
    if (!coIsTransAble()) return 0;
    if (doScale && !(std::isfinite(scale) && scale > 0.0 && std::isfinite(m_dScale) && m_dScale > 0.0)) return 0;
    if (doAngle && !(std::isfinite(angle) && std::isfinite(m_dAngle))) return 0;
    const tagDVT2D at = m_vtIns;
    if (doScale) {
        const double f = scale / m_dScale;
        if (f != 1.0) ckScale(&at, f, m_pGrpPa);
    }
    if (doAngle && !_kIsSameAngle(angle, m_dAngle, kTolRefEnt)) {
        const double d = angle - m_dAngle;
        ckRotate(&at, std::sin(d), std::cos(d), m_pGrpPa);
    }
    coInvalidate();
    return 1;
}

int CZlRefEnt::ckChxDirectory(const QString& folder, CZlBase* base) {
    const qsizetype at = lastSeparator(m_strPath);
    const QString name = at < 0 ? m_strPath : m_strPath.mid(at + 1);
    // A reference whose path had no folder gets no separator in front of its name.
    QString path = folder;
    if (!path.isEmpty() && !isSeparator(path.back())) path += u'/';
    coSetPathRef(path + name);

    QString full;
    tagDVT2D basePt{0.0, 0.0};
    CKDReg2D extents;
    extents.kPreReg();
    int paramCn = 0;
    int read = 0;
    if (base && coGetPathRef(base, full))
        read = s_ckIsOldVPath(full) ? base->ckAppendPreOldV(full, &basePt, &paramCn, nullptr, &extents, 0, nullptr)
                                    : base->ckAppendPre(full, &basePt, &paramCn, nullptr, &extents, 0, nullptr);
    // A head read that stopped part-way (-1) is taken like a file that cannot be opened.
    if (read <= 0) {
        _ZilMessageBox(1002, 0);
        return 0;
    }
    s_ckCalRefBox(m_vtFrame, m_vtIns, basePt, extents, m_dScale, m_dAngle);
    coInvalidate();
    return 1;
}

void CZlRefEnt::s_ckCalRefBox(tagDVT2D out[4], const tagDVT2D& ins, const tagDVT2D& base, const CKDReg2D& reg,
                              double scale, double angle) {
    out[0] = {reg.vmin.x, reg.vmin.y};
    out[1] = {reg.vmax.x, reg.vmin.y};
    out[2] = {reg.vmax.x, reg.vmax.y};
    out[3] = {reg.vmin.x, reg.vmax.y};
    const double s = std::sin(angle), c = std::cos(angle);
    for (int i = 0; i < 4; ++i) {
        tagDVT2D d{out[i].x - base.x, out[i].y - base.y};
        if (scale != 1.0) d = {d.x * scale, d.y * scale};
        if (s != 0.0 || c != 1.0) d = {d.x * c - d.y * s, d.x * s + d.y * c};
        out[i] = {ins.x + d.x, ins.y + d.y};
    }
}
