#pragma once
// Shared set-up of the dimension record tests: a sample of every dimension class with every
// byte of its geometry, attribute record and texts set, and the parts of its state compared
// after a round trip.

#include "db/core/entity.h"
#include "db/text/dim.h"
#include "db/text/dim_image.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/dimz.h"
#include "platform/file.h"
#include "tests/db/file_records_support.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace dimrectest {

using DimPtr = std::unique_ptr<CZlDim, CKObjZilDel>;

// Type code, kind and size of the geometry image of each sample.
struct DimClass {
    int type;
    int kind;
    int image;
};

inline const std::vector<DimClass>& dimClasses() {
    static const std::vector<DimClass> v = {
        {12, 0, 320}, {12, 2, 320}, {12, 6, 320}, {13, 8, 256}, {13, 9, 256}, {19, 15, 256},
        {14, 7, 200}, {15, 10, 136}, {15, 19, 136}, {16, 12, 96}, {17, 13, 152}, {17, 16, 152},
        {18, 14, 136}, {20, 5, 192}, {71, 24, 104}, {71, 25, 104}, {71, 26, 104},
    };
    return v;
}

// The geometry image of a dimension (the coordinate dimension's laid out as its record).
inline std::vector<BYTE> geomImage(CZlDim& d) {
    std::vector<BYTE> b(320, 0);
    if (auto* p = dynamic_cast<CZlDiml*>(&d)) { p->m_diml.coToImage(b.data()); b.resize(320); }
    else if (auto* p = dynamic_cast<CZlDima*>(&d)) { p->m_dima.coToImage(b.data()); b.resize(256); }
    else if (auto* p = dynamic_cast<CZlDimo*>(&d)) { p->m_dimo.coToImage(b.data()); b.resize(200); }
    else if (auto* p = dynamic_cast<CZlDimr*>(&d)) { p->m_dimr.coToImage(b.data()); b.resize(136); }
    else if (auto* p = dynamic_cast<CZlDimb*>(&d)) { p->m_dimb.coToImage(b.data()); b.resize(96); }
    else if (auto* p = dynamic_cast<CZlDimd*>(&d)) { p->m_dimd.coToImage(b.data()); b.resize(152); }
    else if (auto* p = dynamic_cast<CZlDimc*>(&d)) { p->m_dimc.coToImage(b.data()); b.resize(136); }
    else if (auto* p = dynamic_cast<CZlDims*>(&d)) { p->m_dims.coToImage(b.data()); b.resize(192); }
    else if (auto* p = dynamic_cast<CZlDimz*>(&d)) {
        dimimage::Writer(b.data()).pts(p->m_pts, 5).d(p->m_termLength).d(p->m_markHeight).d(p->m_overshoot);
        b.resize(104);
    }
    return b;
}

// Sets the geometry from an image of the class's size.
inline void setGeomImage(CZlDim& d, const BYTE* b) {
    if (auto* p = dynamic_cast<CZlDiml*>(&d)) p->m_diml.coFromImage(b);
    else if (auto* p = dynamic_cast<CZlDima*>(&d)) p->m_dima.coFromImage(b);
    else if (auto* p = dynamic_cast<CZlDimo*>(&d)) p->m_dimo.coFromImage(b);
    else if (auto* p = dynamic_cast<CZlDimr*>(&d)) p->m_dimr.coFromImage(b);
    else if (auto* p = dynamic_cast<CZlDimb*>(&d)) p->m_dimb.coFromImage(b);
    else if (auto* p = dynamic_cast<CZlDimd*>(&d)) p->m_dimd.coFromImage(b);
    else if (auto* p = dynamic_cast<CZlDimc*>(&d)) p->m_dimc.coFromImage(b);
    else if (auto* p = dynamic_cast<CZlDims*>(&d)) p->m_dims.coFromImage(b);
    else if (auto* p = dynamic_cast<CZlDimz*>(&d))
        dimimage::Reader(b).pts(p->m_pts, 5).d(p->m_termLength).d(p->m_markHeight).d(p->m_overshoot);
}

// A dimension of the class with distinct values in every double of its geometry (scaled by
// scale), every attribute byte set, a value text, a scale text and font.
inline DimPtr sampleDim(const DimClass& c, double scale = 1.0, int salt = 0) {
    DimPtr d(dynamic_cast<CZlDim*>(CZlEnt::ckCreate(c.type, nullptr)));
    if (!d) return d;
    std::vector<BYTE> img(size_t(c.image), 0);
    for (int i = 0; i + 8 <= c.image; i += 8) {
        const double v = scale * (0.75 + 1.25 * (i / 8) + 0.03125 * salt) * ((i / 8) % 3 == 1 ? -1 : 1);
        std::memcpy(img.data() + i, &v, 8);
    }
    setGeomImage(*d, img.data());
    // The 32-bit words of the radius and diameter records hold a direction switch.
    if (auto* p = dynamic_cast<CZlDimr*>(d.get())) p->m_dimr.auxArcDir = 1;
    if (auto* p = dynamic_cast<CZlDimd*>(d.get())) p->m_dimd.auxArcDir = 0;
    // Revision 11 stores a negative span of a linear dimension as a reversed one.
    if (auto* p = dynamic_cast<CZlDiml*>(d.get())) p->m_diml.span = std::fabs(p->m_diml.span);
    CZlDimAttr& a = d->m_dimAttr;
    // Bit 1 is cleared and bit 7 set by the readers of old radius-family records: set the
    // state they leave.
    const bool radFamily = c.type == 15 || c.type == 16 || c.type == 17 || c.type == 18;
    a.m_byFlags = BYTE(radFamily ? 0xFD : 0x7D);
    a.m_byKind = BYTE(c.kind);
    a.m_byDecimals = 2;
    a.m_byTierNo = BYTE(1 + salt % 3);
    a.m_byLeaderMode = BYTE(c.type == 13 || c.type == 19 ? 3 : 4);
    a.m_byTermStart = 1;
    a.m_byTermEnd = 2;
    a.m_byLeaderTerm = 3;
    a.m_byChain = 2;
    a.m_byGroupMark = 1;
    a.m_byRes[0] = 0x5A;
    a.m_byRes[1] = 0xA5;
    a.m_dwEx = CZlDimAttr::FX_MLA;
    // The ordinate's second terminal byte follows its value in old records.
    if (c.type == 14) a.m_byTermEnd = 1;
    _CZlFont& f = d->m_strAttr.m_font;
    f.m_vtDir = {0.6, 0.8};
    f.m_dHeight = 3.5;
    f.m_dWidth = 3.0;
    f.m_dCharPitch = 0.5;
    f.m_dLinePitch = 1.0;
    f.m_dSlant = 1.5;
    f.m_dRefOffX = 0.25;
    f.m_dRefOffY = -1.0;
    f.m_byPlace = 2;
    f.m_iFont = 0;
    d->m_strAttr.m_str = salt % 2 ? QStringLiteral("寸法 Φ２５.0") : QStringLiteral("25.00");
    std::strcpy(d->m_szScale, "1/2");
    if (auto* z = dynamic_cast<CZlDimz*>(d.get())) z->m_yText = QStringLiteral("Y=１０.5");
    d->m_wLayer = WORD(3 + salt);
    d->m_mcColor1.setIndex(2);
    d->m_byPen1 = 2;
    return d;
}

inline QByteArray recordOf(CZlDim& d, int revision) {
    return tvtest::recordOf(d, revision);
}

// Reads the bytes as a record of the type; null when it fails or leaves bytes unread.
inline DimPtr readRecord(int type, const QByteArray& bytes, int revision) {
    DimPtr d(dynamic_cast<CZlDim*>(CZlEnt::ckCreate(type, nullptr)));
    tvtest::MemIn in(bytes);
    if (!d || !d->ckReadZil(&in.f, revision) || in.f.GetPosition() != in.f.GetLength()) return nullptr;
    return d;
}

// The offsets at which two records differ (for messages), at most 8 of them.
inline std::string diffOffsets(const QByteArray& a, const QByteArray& b) {
    std::string out = "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + " at";
    int n = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()) && n < 8; ++i)
        if (a[i] != b[i]) out += " " + std::to_string(i), ++n;
    return out;
}

inline std::vector<BYTE> attrBytes(const CZlDimAttr& a) {
    std::vector<BYTE> b(CZlDimAttr::kBytes);
    a.ckToBytes(b.data());
    return b;
}

} // namespace dimrectest
