#pragma once
// Helpers of the reference change tests: a reference that can be scaled and rotated (the
// references' own transforms are not built, so a test kind stands in with the fields they
// move), drawings of references and lines, and snapshots that include the reference fields.

#include "tests/db/attrchg_support.h"

#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/special/rpict.h"
#include "db/special/rsym.h"

#include <QString>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace tvtest {

// A text given in UTF-8.
inline QString S(const char* s) { return QString::fromUtf8(s); }

inline tagDVT2D scaledAbout(const tagDVT2D& p, const tagDVT2D& b, double f) {
    return {b.x + (p.x - b.x) * f, b.y + (p.y - b.y) * f};
}
inline tagDVT2D rotatedAbout(const tagDVT2D& p, const tagDVT2D& b, double s, double c) {
    const double dx = p.x - b.x, dy = p.y - b.y;
    return {b.x + dx * c - dy * s, b.y + dx * s + dy * c};
}

// A reference symbol whose scale and rotation move its insertion point and frame and keep
// its scale and angle, counting the calls; its extent is the frame's.
class StandInRef : public CZlRsym {
public:
    explicit StandInRef(CZlEntGrp* grp) : CZlRsym(grp) {}
    int coIsTransAble() override { return 1; }
    void ckScale(const tagDVT2D* base, double f, CZlEntGrp*) override {
        ++scaled;
        lastFactor = f;
        m_vtIns = scaledAbout(m_vtIns, *base, f);
        for (tagDVT2D& p : m_vtFrame) p = scaledAbout(p, *base, f);
        m_dScale *= f;
        coInvalidate();
    }
    void ckRotate(const tagDVT2D* base, double s, double c, CZlEntGrp*) override {
        ++rotated;
        m_vtIns = rotatedAbout(m_vtIns, *base, s, c);
        for (tagDVT2D& p : m_vtFrame) p = rotatedAbout(p, *base, s, c);
        m_dAngle += std::atan2(s, c);
        coInvalidate();
    }
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) override {
        if (reg) ckGetReg2D(reg);
        _coValidate();
    }
    int ckGetReg2D(CKDReg2D* reg) override {
        if (!reg) return 1;
        reg->kPreReg();
        reg->kExpand(4, m_vtFrame);
        return 1;
    }

    int scaled = 0, rotated = 0;
    double lastFactor = 0.0;
};

// A picture reference that cannot be scaled or turned (as one without member group).
class FixedRef : public CZlRpict {
public:
    explicit FixedRef(CZlEntGrp* grp) : CZlRpict(grp) {}
    int coIsTransAble() override { return 0; }
};

// Places a reference (path, insertion point, scale, angle) with a frame of size w x h whose
// corner 0 is the insertion point, unrotated.
template <class R>
R* placeRef(R* r, const QString& path, const tagDVT2D& ins, double scale, double angle, double w, double h) {
    r->coSetPathRef(path);
    r->m_vtIns = ins;
    r->m_dScale = scale;
    r->m_dAngle = angle;
    r->m_vtFrame[0] = ins;
    r->m_vtFrame[1] = {ins.x + w, ins.y};
    r->m_vtFrame[2] = {ins.x + w, ins.y + h};
    r->m_vtFrame[3] = {ins.x, ins.y + h};
    r->m_wLayer = 1;
    return r;
}

inline StandInRef* standIn(CZlEntGrp& g, const QString& path, const tagDVT2D& ins, double scale, double angle,
                           double size) {
    return placeRef(new StandInRef(&g), path, ins, scale, angle, size, 0.5 * size);
}

// The fields of every reference of a group, in entity order, beside the group's snapshot.
struct RefShot {
    QString path;
    std::vector<double> lens; // insertion point, scale, frame
    double angle = 0.0;
};
struct RefDrawingShot {
    DrawingShot group;
    std::vector<RefShot> refs;
};

inline RefDrawingShot refShot(CZlEntGrp& g) {
    RefDrawingShot d{copyShot(g), {}};
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        const CZlRefEnt* r = CZlRefEnt::s_ckCast(g.ckGetEntAt(i));
        if (!r) continue;
        RefShot s;
        s.path = r->coGetStoredPath();
        s.lens = {r->m_vtIns.x, r->m_vtIns.y, r->m_dScale};
        for (const tagDVT2D& p : r->m_vtFrame) s.lens.insert(s.lens.end(), {p.x, p.y});
        s.angle = r->m_dAngle;
        d.refs.push_back(s);
    }
    return d;
}

// Differences (empty when equal): lengths within tol (relative 1e-9 at least; exactly with
// tol 0), angles modulo 2 pi within 1e-9, paths exactly.
inline std::string refDiff(const RefDrawingShot& a, const RefDrawingShot& b, double tol) {
    std::ostringstream out;
    out << diff(a.group, b.group, tol);
    for (size_t i = 0; i < a.refs.size() && i < b.refs.size(); ++i) {
        const RefShot &x = a.refs[i], &y = b.refs[i];
        if (x.path != y.path)
            out << "reference " << i << ": path " << x.path.toStdString() << " vs " << y.path.toStdString() << "\n";
        for (size_t k = 0; k < x.lens.size(); ++k)
            if (!near(x.lens[k], y.lens[k], tol)) out << "reference " << i << ": length " << k << " " << x.lens[k] << " vs " << y.lens[k] << "\n";
        double d = std::fmod(std::fabs(x.angle - y.angle), 2 * M_PI);
        d = std::min(d, 2 * M_PI - d);
        if (tol == 0.0 ? x.angle != y.angle : d > 1e-9) out << "reference " << i << ": angle " << x.angle << " vs " << y.angle << "\n";
    }
    return out.str();
}

constexpr BYTE kOn = ZLMAP_CHECKED;
constexpr BYTE kOff = 0;

} // namespace tvtest
