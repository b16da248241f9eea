#pragma once
// Old-version dimension bodies laid out by hand from their tables, at a scale k and an
// offset o of every coordinate, with the fields a test sets.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "platform/file.h"
#include "tests/db/file_head_support.h"

#include <QByteArray>

#include <memory>

namespace oldvdimtest {

using headtest::Bytes;

// The old text attribute: direction, sizes, slant (degrees), offsets y and x, placement and
// Shift-JIS value text.
struct OldText {
    tagDVT2D dir{2.0, 0.0};
    double height = 3.5, width = 3.0, linePitch = 1.0, charPitch = 0.5, slant = 90.0;
    double offY = 0.0, offX = 0.0;
    int place = 4;
    QByteArray text = "40";
};

inline void putText(Bytes& b, const OldText& t) {
    b.f64(t.dir.x).f64(t.dir.y).f64(t.height).f64(t.width).f64(t.linePitch).f64(t.charPitch).f64(t.slant);
    b.f64(t.offY).f64(t.offX).u8(t.place).u16(int(t.text.size())).raw(t.text);
}

// What a body holds beside its geometry. kind: the kind byte; lf: the old line form.
struct OldDim {
    double k = 1.0;
    tagDVT2D o{0.0, 0.0};
    int kind = 0;
    int lf = 0;
    int byte3 = 0;
    tagDVT2D s{20.0, 10.0}; // text point (before scale and offset)
    tagDVT2D w{30.0, 10.0}; // old text position
    OldText text;

    tagDVT2D at(double x, double y) const { return {o.x + k * x, o.y + k * y}; }
    tagDVT2D at(const tagDVT2D& p) const { return at(p.x, p.y); }
    Bytes& pt(Bytes& b, double x, double y) const {
        const tagDVT2D p = at(x, y);
        return b.f64(p.x).f64(p.y);
    }
};

// Linear: P0 (0, 0), P1 (40, 0), P2 = P0, P3 = P1, P4 (0, 10), P5 (40, 10), extension lines
// from (x, 1) to (x, 12), P11 (20, 10), text point s.
inline QByteArray linearBody(const OldDim& d) {
    Bytes b;
    const double xs[2] = {0.0, 40.0};
    d.pt(b, 0, 0);
    d.pt(b, 40, 0);
    d.pt(b, 0, 0);
    d.pt(b, 40, 0);
    d.pt(b, 0, 10);
    d.pt(b, 40, 10);
    for (double y : {1.0, 12.0})
        for (double x : xs) d.pt(b, x, y);
    d.pt(b, 20, 10);
    d.pt(b, d.s.x, d.s.y);
    d.pt(b, d.w.x, d.w.y);
    b.u8(d.kind).f64(1.0).f64(10.0 * d.k);
    b.u8(2).u8(1).u8(d.lf).u8(d.byte3).f64(2.0).f64(2.5);
    b.u8(1).u8(0).u8(1).u8(1).u8(1).u8(2).f64(30.0).u8(0).f64(0.0).f64(3.0).f64(3.0).u8(0);
    putText(b, d.text);
    return b.b;
}

// Angle (and arc length; kind 8 unless given): centre (0, 0), legs along x and y, arc ends (20, 0) and (0, 20), the
// extension points on the legs, text point s.
inline QByteArray angleBody(const OldDim& d) {
    Bytes b;
    d.pt(b, 0, 0);
    d.pt(b, 30, 0);
    d.pt(b, 0, 30);
    d.pt(b, 20, 0);
    d.pt(b, 0, 20);
    d.pt(b, 2, 0);
    d.pt(b, 0, 2);
    d.pt(b, 22, 0);
    d.pt(b, 0, 22);
    d.pt(b, d.s.x, d.s.y);
    d.pt(b, d.w.x, d.w.y);
    b.u8(d.kind == 0 ? 8 : d.kind).f64(1.0).f64(2.0).u8(1).u8(0).u8(d.lf).u8(d.byte3).f64(2.0).f64(2.5);
    b.u8(0).u8(0).u8(1).u8(1).u8(1).u8(2).f64(3.0).f64(3.0);
    putText(b, d.text);
    return b.b;
}

// Ordinate: origin (0, 0), measured point (30, 20), feet on the base line y = 0.
inline QByteArray ordinateBody(const OldDim& d) {
    Bytes b;
    d.pt(b, 0, 0);
    d.pt(b, 30, 20);
    d.pt(b, 0, 0);
    d.pt(b, 30, 0);
    d.pt(b, 30, -10);
    d.pt(b, 30, -1);
    d.pt(b, 30, -14);
    d.pt(b, 30, -10);
    b.u8(7).f64(1.0).f64(-10.0 * d.k).u8(1).u8(0).u8(d.lf).u8(d.byte3);
    b.f64(2.0).f64(3.0).f64(0.0).u8(1).u8(0).f64(0.0).u8(0);
    putText(b, d.text);
    return b.b;
}

// Radius and diameter: centre (0, 0), arc point (20, 0), points (10, 10) and s.
inline QByteArray radBody(const OldDim& d, bool diameter) {
    Bytes b;
    d.pt(b, 0, 0);
    d.pt(b, 20, 0);
    d.pt(b, 10, 10);
    d.pt(b, d.s.x, d.s.y);
    d.pt(b, d.w.x, d.w.y);
    b.u8(d.kind).u8(1).u8(0).u8(d.lf).u8(1).u8(1).f64(2.5).f64(3.0);
    (void)diameter;
    putText(b, d.text);
    return b.b;
}

// Large arc: centre (0, -100), arc point (0, 20), corners, end.
inline QByteArray largeArcBody(const OldDim& d) {
    Bytes b;
    d.pt(b, 0, -100);
    d.pt(b, 0, 20);
    d.pt(b, 10, 30);
    d.pt(b, 20, 30);
    d.pt(b, 20, 40);
    b.u8(1).u8(0).u8(d.lf).u8(1).u8(1).f64(2.5).f64(3.0);
    putText(b, d.text);
    return b.b;
}

// Chamfer: ends (0, 10), (10, 0), mark (5, 5), knee (15, 15), text point s.
inline QByteArray chamferBody(const OldDim& d) {
    Bytes b;
    d.pt(b, 0, 10);
    d.pt(b, 10, 0);
    d.pt(b, 5, 5);
    d.pt(b, 15, 15);
    d.pt(b, d.s.x, d.s.y);
    d.pt(b, d.w.x, d.w.y);
    b.u8(1).u8(0).u8(d.lf).u8(1).u8(1).f64(2.5);
    putText(b, d.text);
    return b.b;
}

// Half: mirrored point (-20, 0), measured point (20, 0), feet, terminal point (20, 10).
inline QByteArray halfBody(const OldDim& d) {
    Bytes b;
    d.pt(b, -20, 0);
    d.pt(b, 20, 0);
    d.pt(b, -20, 0);
    d.pt(b, 20, 0);
    d.pt(b, 20, 10);
    d.pt(b, 20, 1);
    d.pt(b, 20, 12);
    d.pt(b, 0, 10);
    b.u8(5).f64(1.0).f64(10.0 * d.k).u8(1).u8(0).u8(d.lf).u8(d.byte3).f64(2.0).f64(2.5);
    b.u8(1).u8(1).u8(1).u8(0).f64(0.0).f64(3.0).u8(0);
    putText(b, d.text);
    return b.b;
}

// The nine classes by current type code.
struct OldClass {
    int type;
    QByteArray (*body)(const OldDim&);
};
inline QByteArray radiusBody(const OldDim& d) { return radBody(d, false); }
inline QByteArray diameterBody(const OldDim& d) { return radBody(d, true); }
inline const OldClass kOldClasses[] = {
    {12, linearBody}, {13, angleBody}, {14, ordinateBody}, {15, radiusBody}, {16, largeArcBody},
    {17, diameterBody}, {18, chamferBody}, {19, angleBody}, {20, halfBody},
};

using EntPtr = std::unique_ptr<CZlEnt, CKObjZilDel>;

// A new dimension of the type read from body; null when the read fails.
inline EntPtr readOld(int type, const QByteArray& body, CZlEntGrp* grp, int* result = nullptr) {
    EntPtr e(CZlEnt::ckCreateForRead(type, grp));
    plat::CMemFile f(reinterpret_cast<const BYTE*>(body.constData()), UINT(body.size()), 0);
    const int r = e->ckReadOldV(&f, grp);
    if (result) *result = r;
    return r ? std::move(e) : EntPtr{};
}

template <class T> T* as(const EntPtr& e) { return dynamic_cast<T*>(e.get()); }

} // namespace oldvdimtest
