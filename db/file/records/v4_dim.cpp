// Oldest-layout records (revisions 1 to 3) of the dimensions: a point group (the font
// direction, then the class's points), a value group (the font values, then the class's
// values), the font's first three bytes, the 10-byte attribute record, the direction-coding
// byte and the value text. Where the dimension line runs freely, its direction D1 is stored
// as a point: D1 added to a reference point, in the place of one of the class's own points.

#include "db/file/records/v4_io.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"

#include <cmath>
#include <cstring>
#include <numbers>

using namespace zlrec;

namespace {

constexpr BYTE kV4OptDim = 0x3C;

// Where a class's groups lie in its geometry image: the point group is bytes [aFrom, aTo),
// the point X (own point at byte xOwn; none when negative), bytes [bFrom, bTo); the value
// group bytes [vFrom, vTo) (absAt: a value stored as its absolute value). ref and d1: byte
// offsets of the reference point and of D1.
struct DimV4Form {
    int ptCount, aFrom, aTo, xOwn, bFrom, bTo;
    int valCount, vFrom, vTo, absAt;
    int ref, d1;
};

constexpr DimV4Form kFormDiml{14, 0, 160, 160, 176, 208, 17, 240, 320, 248, 192, 208};
constexpr DimV4Form kFormDima{12, 0, 144, 144, 160, 176, 15, 192, 256, -1, 160, 176};
constexpr DimV4Form kFormDimo{10, 0, 144, -1, 0, 0, 13, 144, 192, -1, -1, -1};
constexpr DimV4Form kFormDimr{5, 0, 32, 32, 48, 64, 9, 96, 112, -1, 48, 64};
constexpr DimV4Form kFormDimb{6, 0, 80, -1, 0, 0, 9, 80, 96, -1, -1, -1};
constexpr DimV4Form kFormDimd{5, 0, 32, 32, 48, 64, 9, 112, 128, -1, 48, 64};
constexpr DimV4Form kFormDimc{6, 0, 48, 48, 64, 80, 8, 112, 120, -1, 64, 80};

tagDVT2D v4ImagePt(const BYTE* image, int at) {
    double v[2];
    std::memcpy(v, image + at, 16);
    return {v[0], v[1]};
}

void v4WriteImageBytes(plat::CFile* file, const BYTE* image, int from, int to, int absAt = -1) {
    for (int at = from; at < to; at += 8) {
        double v;
        std::memcpy(&v, image + at, 8);
        writeF64(file, at == absAt ? std::fabs(v) : v);
    }
}

bool v4ReadImageBytes(plat::CFile* file, BYTE* image, int from, int to) {
    for (int at = from; at < to; at += 8) {
        double v;
        if (!zlv4::readVal(file, v)) return false;
        std::memcpy(image + at, &v, 8);
    }
    return true;
}

// Whether the writer codes D1 into point X: dimension-line forms 2 and up (the linear
// dimension: 2 and 3).
bool v4CodesDir(const CZlDim& d, const DimV4Form& form) {
    if (form.xOwn < 0) return false;
    const int lf = d.m_dimAttr.m_byLeaderMode;
    return &form == &kFormDiml ? (lf == 2 || lf == 3) : lf >= 2;
}

void writeDimV4(CZlDim& d, plat::CFile* file, const BYTE* image, const DimV4Form& form) {
    d.m_byOpt = BYTE((d.m_byOpt & (CZlEnt::OPT_PROP | CZlEnt::OPT_PPP)) | kV4OptDim);
    d.CZlEnt::ckWrite(file);
    const _CZlFont& font = d.m_strAttr.m_font;
    const bool coded = v4CodesDir(d, form);
    writeU16(file, uint16_t(form.ptCount));
    zlv4::writeFontDir(file, font);
    v4WriteImageBytes(file, image, form.aFrom, form.aTo);
    if (form.xOwn >= 0) {
        const tagDVT2D own = v4ImagePt(image, form.xOwn);
        const tagDVT2D dir = v4ImagePt(image, form.d1), ref = v4ImagePt(image, form.ref);
        zlv4::writePt(file, coded ? tagDVT2D{ref.x + dir.x, ref.y + dir.y} : own);
        v4WriteImageBytes(file, image, form.bFrom, form.bTo);
    }
    writeU16(file, uint16_t(form.valCount));
    zlv4::writeFontVals(file, font);
    v4WriteImageBytes(file, image, form.vFrom, form.vTo, form.absAt);
    writeU16(file, 4);
    zlv4::writeFontBytes(file, font, 3);
    d.m_dimAttr.ckWriteZil(file, zlv4::kFieldRevision);
    writeU8(file, coded ? 1 : 0);
    writeU8(file, 0);
    writeU8(file, 0);
    zlv4::writeStr(file, d.m_strAttr.m_str);
}

// What a record holds besides the image, read before any of it reaches the entity.
struct DimV4Read {
    CZlDimAttr attr;
    CZlStrAttr str;
    tagDVT2D x{0.0, 0.0};
    bool coded = false;
};

// Reads a record into image (cleared first) and r. The point group's count decides how many
// points follow the font direction; it must hold the class's points.
bool readDimV4(CZlDim& d, plat::CFile* file, BYTE* image, int size, const DimV4Form& form, DimV4Read& r) {
    std::memset(image, 0, size_t(size));
    r.attr = d.m_dimAttr;
    r.str = d.m_strAttr;
    _CZlFont& font = r.str.m_font;
    uint16_t n;
    if (!d.CZlEnt::ckRead(file) || !readU16(file, n) || n < form.ptCount || uint64_t(n) * 16 > bytesLeft(file) ||
        !zlv4::readFontDir(file, font) || !v4ReadImageBytes(file, image, form.aFrom, form.aTo))
        return false;
    if (form.xOwn >= 0 && (!zlv4::readPt(file, r.x) || !v4ReadImageBytes(file, image, form.bFrom, form.bTo))) return false;
    // Points beyond the class's own are skipped.
    for (int i = form.ptCount; i < n; ++i) {
        tagDVT2D extra;
        if (!zlv4::readPt(file, extra)) return false;
    }
    BYTE coding[3];
    if (!zlv4::skipCount(file) || !zlv4::readFontVals(file, font) || !v4ReadImageBytes(file, image, form.vFrom, form.vTo) ||
        !zlv4::skipCount(file) || !zlv4::readFontBytes(file, font, 3) || !r.attr.ckReadZil(file, zlv4::kFieldRevision) ||
        !readExact(file, coding, 3) || !zlv4::readStr(file, r.str.m_str))
        return false;
    r.coded = coding[0] == 1;
    return true;
}

void commitDimV4(CZlDim& d, const DimV4Read& r) {
    d.m_dimAttr = r.attr;
    d.m_strAttr = r.str;
    d.coInvalidate();
}

tagDVT2D subV4(const tagDVT2D& a, const tagDVT2D& b) {
    return {a.x - b.x, a.y - b.y};
}

tagDVT2D unitV4(const tagDVT2D& v) {
    const double l = std::hypot(v.x, v.y);
    return l > 0.0 && std::isfinite(l) ? tagDVT2D{v.x / l, v.y / l} : tagDVT2D{0.0, 0.0};
}

// D1 of a record without coding: (-1, 0) for dimension-line form 3, else (1, 0).
tagDVT2D v4PlainDir(const CZlDimAttr& a) {
    return a.m_byLeaderMode == 3 ? tagDVT2D{-1.0, 0.0} : tagDVT2D{1.0, 0.0};
}

// Radius, diameter and chamfer: switch 1 off, the unit shown.
void v4RadialSwitches(CZlDimAttr& a) {
    a.ckSetDimA_sw1(0);
    a.ckSetDimA_UnitDisp(1);
}

// Holes of radius and diameter dimensions: the inside switch when P2 lies nearer to P0 than
// P1 does (radius: also when P0->P1 and P0->P2 differ in x).
void v4HoleSide(CZlDimAttr& a, const tagDVT2D* p, bool radius) {
    const double d1 = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    const double d2 = std::hypot(p[2].x - p[0].x, p[2].y - p[0].y);
    bool inside = d2 < d1;
    if (radius && !inside) {
        const tagDVT2D u1 = unitV4(subV4(p[1], p[0])), u2 = unitV4(subV4(p[2], p[0]));
        inside = std::fabs(u1.x - u2.x) > 1e-6;
    }
    a.ckSetDimA_SideDir(inside ? 1 : 0);
}

// The class's image written in the layout.
template <class G> void v4WriteDimImage(CZlDim& d, plat::CFile* file, const G& g, const DimV4Form& form) {
    BYTE image[G::kImageSize];
    g.coToImage(image);
    writeDimV4(d, file, image, form);
}

// A record into a fresh geometry g (parts the layout does not store are zero) and r.
template <class G> bool v4ReadDimImage(CZlDim& d, plat::CFile* file, const DimV4Form& form, G& g, DimV4Read& r) {
    BYTE image[G::kImageSize];
    if (!readDimV4(d, file, image, sizeof image, form, r)) return false;
    g.coFromImage(image);
    return true;
}

// Radius and diameter dimensions: D1 and P2 from point X (coded: P2 takes P3's place), the
// hole side, the switches and the values the layout does not store.
template <class G> void v4DecodeRadial(G& g, DimV4Read& r, int holeKind, int secondHoleKind, bool radius) {
    CZlDimAttr& a = r.attr;
    if (r.coded) {
        g.leaderDir = subV4(r.x, g.pts[3]);
        g.pts[2] = g.pts[3];
    } else {
        g.pts[2] = r.x;
        g.leaderDir = a.m_byKind == secondHoleKind ? unitV4(subV4(g.pts[2], g.pts[1])) : v4PlainDir(a);
    }
    if (a.m_byKind == holeKind || a.m_byKind == secondHoleKind) v4HoleSide(a, g.pts, radius);
    v4RadialSwitches(a);
    g.dimDistance = g.overshoot = 1.0;
    g.auxArcDir = 1;
}

} // namespace

// ---------------------------------------------------------------- linear

void CZlDiml::ckWrite(plat::CFile* file) {
    v4WriteDimImage(*this, file, m_diml, kFormDiml);
}

int CZlDiml::ckRead(plat::CFile* file) {
    _CZlDiml g;
    DimV4Read r;
    if (!v4ReadDimImage(*this, file, kFormDiml, g, r)) return 0;
    const int lf = r.attr.m_byLeaderMode;
    if (r.coded || lf == 4 || lf == 5) g.leaderDir = subV4(r.x, g.pts[12]);
    else g.leaderDir = v4PlainDir(r.attr);
    g.pts[10] = {(g.pts[4].x + g.pts[5].x) / 2, (g.pts[4].y + g.pts[5].y) / 2};
    g.extDir = unitV4(subV4(g.pts[8], g.pts[6]));
    if (r.attr.m_byKind == 0 || r.attr.m_byKind == 1) g.pts[11] = g.pts[10];
    m_diml = g;
    commitDimV4(*this, r);
    return 1;
}

// ---------------------------------------------------------------- angle (and arc length)

void CZlDima::ckWrite(plat::CFile* file) {
    v4WriteDimImage(*this, file, m_dima, kFormDima);
}

int CZlDima::ckRead(plat::CFile* file) {
    _CZlDima g;
    DimV4Read r;
    if (!v4ReadDimImage(*this, file, kFormDima, g, r)) return 0;
    if (r.coded) {
        g.leaderDir = subV4(r.x, g.pts[10]);
        // P9 on the circle about P0 through P3, halfway between the directions to P3 and P4.
        const tagDVT2D c = g.pts[0];
        const double a3 = std::atan2(g.pts[3].y - c.y, g.pts[3].x - c.x);
        double a4 = std::atan2(g.pts[4].y - c.y, g.pts[4].x - c.x);
        if (a4 < a3) a4 += 2 * std::numbers::pi;
        const double mid = (a3 + a4) / 2;
        const double rad = std::hypot(g.pts[3].x - c.x, g.pts[3].y - c.y);
        g.pts[9] = {c.x + rad * std::cos(mid), c.y + rad * std::sin(mid)};
    } else {
        g.leaderDir = v4PlainDir(r.attr);
        g.pts[9] = r.x;
    }
    m_dima = g;
    commitDimV4(*this, r);
    return 1;
}

// ---------------------------------------------------------------- ordinate and half

void CZlDimo::ckWrite(plat::CFile* file) {
    v4WriteDimImage(*this, file, m_dimo, kFormDimo);
}

int CZlDimo::ckRead(plat::CFile* file) {
    _CZlDimo g;
    DimV4Read r;
    if (!v4ReadDimImage(*this, file, kFormDimo, g, r)) return 0;
    m_dimo = g;
    commitDimV4(*this, r);
    return 1;
}

void CZlDims::ckWrite(plat::CFile* file) {
    v4WriteDimImage(*this, file, m_dims, kFormDimo);
}

int CZlDims::ckRead(plat::CFile* file) {
    _CZlDims g;
    DimV4Read r;
    if (!v4ReadDimImage(*this, file, kFormDimo, g, r) || !s_ckIsKindOfClass(20, r.attr.m_byKind)) return 0;
    m_dims = g;
    commitDimV4(*this, r);
    return 1;
}

// ---------------------------------------------------------------- radius

void CZlDimr::ckWrite(plat::CFile* file) {
    v4WriteDimImage(*this, file, m_dimr, kFormDimr);
}

int CZlDimr::ckRead(plat::CFile* file) {
    _CZlDimr g;
    DimV4Read r;
    if (!v4ReadDimImage(*this, file, kFormDimr, g, r)) return 0;
    v4DecodeRadial(g, r, 19, 23, true);
    g.auxPt = g.pts[1];
    m_dimr = g;
    commitDimV4(*this, r);
    return 1;
}

// ---------------------------------------------------------------- large arc

void CZlDimb::ckWrite(plat::CFile* file) {
    v4WriteDimImage(*this, file, m_dimb, kFormDimb);
}

int CZlDimb::ckRead(plat::CFile* file) {
    _CZlDimb g;
    DimV4Read r;
    if (!v4ReadDimImage(*this, file, kFormDimb, g, r)) return 0;
    r.attr.ckSetDimA_UnitDisp(1);
    m_dimb = g;
    commitDimV4(*this, r);
    return 1;
}

// ---------------------------------------------------------------- diameter

void CZlDimd::ckWrite(plat::CFile* file) {
    v4WriteDimImage(*this, file, m_dimd, kFormDimd);
}

int CZlDimd::ckRead(plat::CFile* file) {
    _CZlDimd g;
    DimV4Read r;
    if (!v4ReadDimImage(*this, file, kFormDimd, g, r)) return 0;
    v4DecodeRadial(g, r, 16, 22, false);
    g.auxPt[0] = g.pts[1];
    g.auxPt[1] = {2 * g.pts[0].x - g.pts[1].x, 2 * g.pts[0].y - g.pts[1].y};
    m_dimd = g;
    commitDimV4(*this, r);
    return 1;
}

// ---------------------------------------------------------------- chamfer

void CZlDimc::ckWrite(plat::CFile* file) {
    v4WriteDimImage(*this, file, m_dimc, kFormDimc);
}

int CZlDimc::ckRead(plat::CFile* file) {
    _CZlDimc g;
    DimV4Read r;
    if (!v4ReadDimImage(*this, file, kFormDimc, g, r)) return 0;
    if (r.coded) {
        g.leaderDir = subV4(r.x, g.pts[4]);
        g.pts[3] = g.pts[4];
    } else {
        g.pts[3] = r.x;
        g.leaderDir = v4PlainDir(r.attr);
    }
    v4RadialSwitches(r.attr);
    g.dimDistance = g.overshoot = 1.0;
    g.extBase = g.pts[2];
    m_dimc = g;
    commitDimV4(*this, r);
    return 1;
}
