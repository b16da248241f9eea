// Entity records of the dimensions: the common header, the geometry image of the class (whole
// in current revisions, in parts in older ones, the rest filled in on reading), the dimension
// attribute record, the value text (written with special switch 1, read with 0 below revision
// 20), the coordinate dimension's second text and the raw 8-bit scale text. Every part is a
// checked read: a short record fails and leaves the entity as it was.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/str_field.h"
#include "db/file/records/rec_io.h"
#include "db/text/dim_geo.h"
#include "db/text/dim_image.h"
#include "db/text/dim_read_repair.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/dimz.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace zlrec;

namespace {

// Class value of the content-flag byte.
constexpr BYTE kOptDim = 0x3C;
// Value texts are written with special switch 1; the second text of a coordinate dimension is
// read with it too.
constexpr int kDimSpecialWrite = 1;

int dimReadSpecial(int revision) {
    return revision >= 20 ? 1 : 0;
}

// Length of the scale-text field: none before revision 12, 12 bytes up to 15, 255 from 16.
int dimScaleBytes(int revision) {
    return revision >= 16 ? CZlDim::kScaleTextBytes : revision >= 12 ? 12 : 0;
}

// A stored part of a geometry image: bytes [from, to), or (from < 0) to - from zero filler bytes
// that the reader skips.
struct DimPart {
    int from, to;
};

// The stored parts of a geometry image for one revision.
struct DimForm {
    DimPart parts[4];
    int n;
};

constexpr DimForm dimWhole(int size) {
    return DimForm{{{0, size}}, 1};
}

void writeDimForm(plat::CFile* file, const BYTE* image, const DimForm& form) {
    static const BYTE zeros[8] = {};
    for (int i = 0; i < form.n; ++i) {
        const DimPart& p = form.parts[i];
        if (p.from < 0)
            file->Write(zeros, UINT(p.to - p.from));
        else
            file->Write(image + p.from, UINT(p.to - p.from));
    }
}

// Reads the parts into image (cleared first); false when a part is short.
bool readDimForm(plat::CFile* file, BYTE* image, int size, const DimForm& form) {
    std::memset(image, 0, size_t(size));
    BYTE filler[8];
    for (int i = 0; i < form.n; ++i) {
        const DimPart& p = form.parts[i];
        if (!readExact(file, p.from < 0 ? filler : image + p.from, uint64_t(p.to - p.from))) return false;
    }
    return true;
}

// The direction D1 a revision-4 record leaves out: (-1, 0) for dimension-line forms 3 and 5.
tagDVT2D dimRev4Dir(const CZlDimAttr& attr) {
    return (attr.m_byLeaderMode == 3 || attr.m_byLeaderMode == 5) ? tagDVT2D{-1.0, 0.0} : tagDVT2D{1.0, 0.0};
}

// What a record holds after its geometry, read before any of it reaches the entity.
struct DimTail {
    CZlDimAttr attr;
    CZlStrAttr str;
    QString second;
    char scale[CZlDim::kScaleTextBytes];
};

void writeDimScale(plat::CFile* file, const char* text, int bytes) {
    if (bytes <= 0) return;
    // The text up to its terminator, the rest of the field zero.
    BYTE field[CZlDim::kScaleTextBytes] = {};
    const size_t n = strnlen(text, size_t(bytes));
    std::memcpy(field, text, n);
    file->Write(field, UINT(bytes));
}

// A field without terminator is cut at its length (one byte less for the full-length field,
// which must keep its terminator).
bool readDimScale(plat::CFile* file, char* text, int bytes) {
    BYTE field[CZlDim::kScaleTextBytes];
    if (!readExact(file, field, uint64_t(bytes))) return false;
    const size_t n = strnlen(reinterpret_cast<const char*>(field),
                             size_t(std::min(bytes, CZlDim::kScaleTextBytes - 1)));
    std::memset(text, 0, CZlDim::kScaleTextBytes);
    std::memcpy(text, field, n);
    return true;
}

// Everything after the geometry: attribute record, value text, second text, scale text.
void writeDimTail(CZlDim& dim, plat::CFile* file, int revision, const CZlDimAttr& attr, int scaleBytes,
                  const QString* second) {
    attr.ckWriteZil(file, revision);
    dim.m_strAttr.ckWriteZil(file, revision, kDimSpecialWrite);
    if (second) muWriteStr(file, *second, revision, kDimSpecialWrite);
    writeDimScale(file, dim.m_szScale, scaleBytes);
}

// The texts after the attribute record into tail (the value text over the entity's font).
bool readDimTexts(CZlDim& dim, plat::CFile* file, int revision, int scaleBytes, bool second, DimTail& tail) {
    tail.str = dim.m_strAttr;
    if (!tail.str.ckReadZil(file, revision, dimReadSpecial(revision))) return false;
    if (second && !muReadStr(file, tail.second, revision, kDimSpecialWrite)) return false;
    std::memcpy(tail.scale, dim.m_szScale, sizeof tail.scale);
    return scaleBytes <= 0 || readDimScale(file, tail.scale, scaleBytes);
}

void commitDimTail(CZlDim& dim, const DimTail& tail) {
    dim.m_dimAttr = tail.attr;
    dim.m_strAttr = tail.str;
    std::memcpy(dim.m_szScale, tail.scale, sizeof dim.m_szScale);
    dim.coInvalidate();
}

// Radius, large-arc, diameter and chamfer dimensions below revision 10 show the unit.
void dimOldUnit(int revision, CZlDimAttr& attr) {
    if (revision < 10) attr.ckSetDimA_UnitDisp(1);
}

// The second hole forms of revisions up to 12: a hole kind whose text lies along its leader
// direction from the centre.
bool dimSecondHoleForm(const tagDVT2D& centre, const tagDVT2D& text, const tagDVT2D& dir) {
    const tagDVT2D u = dimgeo::dimUnit(dimgeo::sub(text, centre));
    return dimgeo::len(dimgeo::sub(u, dir)) <= 1e-6;
}

// ---- forms of the geometry images by revision ----

DimForm dimlForm(int revision) {
    if (revision >= 11) return dimWhole(_CZlDiml::kImageSize);
    if (revision == 4) return DimForm{{{0, 208}, {240, 320}}, 2};
    return DimForm{{{0, 224}, {240, 320}}, 2};
}

DimForm dimaForm(int revision) {
    if (revision == 4) return DimForm{{{0, 176}, {192, 256}}, 2};
    return dimWhole(_CZlDima::kImageSize);
}

DimForm dimoForm(int revision) {
    return dimWhole(revision >= 16 ? _CZlDimo::kImageSize : _CZlDimo::kImageSizeOld);
}

DimForm dimrForm(int revision) {
    if (revision >= 11) return dimWhole(_CZlDimr::kImageSize);
    if (revision == 4) return DimForm{{{0, 64}, {96, 112}}, 2};
    return DimForm{{{0, 80}, {96, 112}}, 2};
}

DimForm dimdForm(int revision) {
    if (revision >= 12) return dimWhole(_CZlDimd::kImageSize);
    if (revision == 11) return DimForm{{{0, 96}, {112, 148}, {-4, 0}}, 3};
    if (revision == 4) return DimForm{{{0, 64}, {112, 128}}, 2};
    return DimForm{{{0, 80}, {112, 128}}, 2};
}

DimForm dimcForm(int revision) {
    if (revision >= 11) return dimWhole(_CZlDimc::kImageSize);
    if (revision == 4) return DimForm{{{0, 80}, {112, 120}}, 2};
    return DimForm{{{0, 96}, {112, 120}}, 2};
}

// The angle family carries a scale text only for the arc length (kind 15), from revision 13.
int dimaScaleBytes(int kind, int revision) {
    if (kind != 15 || revision < 13) return 0;
    return dimScaleBytes(revision);
}

// The coordinate dimension's image: p0-p3, the leader direction, the three sizes.
constexpr int kDimzImageSize = 104;

} // namespace

// ---------------------------------------------------------------- attribute record

void CZlDimAttr::ckWriteZil(plat::CFile* file, int version) const {
    BYTE b[kBytes];
    ckToBytes(b);
    if (version == 11 || version == 12) {
        if (b[1] == 22) b[1] = 16;
        else if (b[1] == 23) b[1] = 19;
    }
    file->Write(b, version >= 11 ? kBytes : kBytesOld);
}

int CZlDimAttr::ckReadZil(plat::CFile* file, int version) {
    BYTE b[kBytes] = {};
    const int n = version >= 11 ? kBytes : kBytesOld;
    if (!readExact(file, b, uint64_t(n))) return 0;
    ckFromBytes(b, n);
    return 1;
}

// ---------------------------------------------------------------- dimension base

void CZlDim::ckWriteZil(plat::CFile* file, int version) {
    _ckWriteZilHead(file, version, kOptDim);
    writeDimTail(*this, file, version, m_dimAttr, dimScaleBytes(version), nullptr);
}

int CZlDim::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    DimTail tail;
    if (!tail.attr.ckReadZil(file, version)) return 0;
    if (!readDimTexts(*this, file, version, dimScaleBytes(version), false, tail)) return 0;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- linear

void CZlDiml::ckWriteZil(plat::CFile* file, int version) {
    _CZlDiml g = m_diml;
    CZlDimAttr attr = m_dimAttr;
    // Revision 11 keeps no negative span: its absolute value, marked as reversed.
    if (version == 11 && g.span < 0.0) {
        g.span = -g.span;
        attr.ckSetDimAEx_SpanReverse(1);
    }
    BYTE image[_CZlDiml::kImageSize];
    g.coToImage(image);
    _ckWriteZilHead(file, version, kOptDim);
    writeDimForm(file, image, dimlForm(version));
    writeDimTail(*this, file, version, attr, dimScaleBytes(version), nullptr);
}

int CZlDiml::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    BYTE image[_CZlDiml::kImageSize];
    DimTail tail;
    if (!readDimForm(file, image, sizeof image, dimlForm(version)) || !tail.attr.ckReadZil(file, version)) return 0;
    _CZlDiml g;
    g.coFromImage(image);
    CZlDimAttr& a = tail.attr;
    if (a.m_byKind == 3 && a.m_byChain == 1) a.m_byKind = 4;
    if (version <= 10) {
        const tagDVT2D d = dimgeo::sub(g.pts[8], g.pts[6]);
        const double l = dimgeo::len(d);
        g.extDir = l > 0.0 ? tagDVT2D{d.x / l, d.y / l} : tagDVT2D{0.0, 0.0};
    }
    if (version == 4) g.leaderDir = dimRev4Dir(a);
    if (!readDimTexts(*this, file, version, dimScaleBytes(version), false, tail)) return 0;
    m_diml = g;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- angle and arc length

void CZlDima::ckWriteZil(plat::CFile* file, int version) {
    CZlDimAttr attr = m_dimAttr;
    if (version <= 15 && attr.m_byLeaderMode > 3) attr.m_byLeaderMode = 1;
    BYTE image[_CZlDima::kImageSize];
    m_dima.coToImage(image);
    _ckWriteZilHead(file, version, kOptDim);
    writeDimForm(file, image, dimaForm(version));
    writeDimTail(*this, file, version, attr, dimaScaleBytes(attr.m_byKind, version), nullptr);
}

int CZlDima::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    BYTE image[_CZlDima::kImageSize];
    DimTail tail;
    if (!readDimForm(file, image, sizeof image, dimaForm(version)) || !tail.attr.ckReadZil(file, version)) return 0;
    _CZlDima g;
    g.coFromImage(image);
    if (version == 4) g.leaderDir = dimRev4Dir(tail.attr);
    if (!readDimTexts(*this, file, version, dimaScaleBytes(tail.attr.m_byKind, version), false, tail)) return 0;
    m_dima = g;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- ordinate

void CZlDimo::ckWriteZil(plat::CFile* file, int version) {
    BYTE image[_CZlDimo::kImageSize];
    m_dimo.coToImage(image);
    _ckWriteZilHead(file, version, kOptDim);
    writeDimForm(file, image, dimoForm(version));
    writeDimTail(*this, file, version, m_dimAttr, dimScaleBytes(version), nullptr);
}

int CZlDimo::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    BYTE image[_CZlDimo::kImageSize];
    DimTail tail;
    if (!readDimForm(file, image, sizeof image, dimoForm(version)) || !tail.attr.ckReadZil(file, version)) return 0;
    _CZlDimo g;
    g.coFromImage(image);
    // Older revisions keep no terminal kind of the origin: it follows from the value.
    if (version <= 15)
        tail.attr.m_byTermEnd = std::fabs(s_ckGetDimnAutoValue(tail.attr.m_byKind, g.pts, 0)) <= 1e-6 ? 3 : 1;
    if (!readDimTexts(*this, file, version, dimScaleBytes(version), false, tail)) return 0;
    m_dimo = g;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- radius

void CZlDimr::ckWriteZil(plat::CFile* file, int version) {
    BYTE image[_CZlDimr::kImageSize];
    m_dimr.coToImage(image);
    _ckWriteZilHead(file, version, kOptDim);
    writeDimForm(file, image, dimrForm(version));
    writeDimTail(*this, file, version, m_dimAttr, dimScaleBytes(version), nullptr);
}

int CZlDimr::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    BYTE image[_CZlDimr::kImageSize];
    DimTail tail;
    if (!readDimForm(file, image, sizeof image, dimrForm(version)) || !tail.attr.ckReadZil(file, version)) return 0;
    _CZlDimr g;
    g.coFromImage(image);
    CZlDimAttr& a = tail.attr;
    if (version <= 10) {
        a.ckSetDimA_sw1(0);
        g.dimDistance = g.overshoot = 1.0;
        g.auxPt = g.pts[1];
        g.auxArcDir = 1;
    }
    if (version == 4) g.leaderDir = dimRev4Dir(a);
    dimOldUnit(version, a);
    if (!readDimTexts(*this, file, version, dimScaleBytes(version), false, tail)) return 0;
    if (version <= 12 && a.m_byKind == 19 && dimSecondHoleForm(g.pts[0], g.pts[2], g.leaderDir)) a.m_byKind = 23;
    m_dimr = g;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- large arc

void CZlDimb::ckWriteZil(plat::CFile* file, int version) {
    BYTE image[_CZlDimb::kImageSize];
    m_dimb.coToImage(image);
    _ckWriteZilHead(file, version, kOptDim);
    writeDimForm(file, image, dimWhole(_CZlDimb::kImageSize));
    writeDimTail(*this, file, version, m_dimAttr, dimScaleBytes(version), nullptr);
}

int CZlDimb::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    BYTE image[_CZlDimb::kImageSize];
    DimTail tail;
    if (!readDimForm(file, image, sizeof image, dimWhole(_CZlDimb::kImageSize)) ||
        !tail.attr.ckReadZil(file, version))
        return 0;
    _CZlDimb g;
    g.coFromImage(image);
    dimOldUnit(version, tail.attr);
    if (!readDimTexts(*this, file, version, dimScaleBytes(version), false, tail)) return 0;
    m_dimb = g;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- diameter

void CZlDimd::ckWriteZil(plat::CFile* file, int version) {
    BYTE image[_CZlDimd::kImageSize];
    m_dimd.coToImage(image);
    _ckWriteZilHead(file, version, kOptDim);
    writeDimForm(file, image, dimdForm(version));
    writeDimTail(*this, file, version, m_dimAttr, dimScaleBytes(version), nullptr);
}

int CZlDimd::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    BYTE image[_CZlDimd::kImageSize];
    DimTail tail;
    if (!readDimForm(file, image, sizeof image, dimdForm(version)) || !tail.attr.ckReadZil(file, version)) return 0;
    _CZlDimd g;
    g.coFromImage(image);
    CZlDimAttr& a = tail.attr;
    if (version <= 10) {
        a.ckSetDimA_sw1(0);
        g.dimDistance = g.overshoot = 1.0;
        g.auxPt[0] = g.pts[1];
        g.auxArcDir = 1;
    }
    if (version <= 11) g.auxPt[1] = {2 * g.pts[0].x - g.pts[1].x, 2 * g.pts[0].y - g.pts[1].y};
    if (version == 4) g.leaderDir = dimRev4Dir(a);
    dimOldUnit(version, a);
    if (!readDimTexts(*this, file, version, dimScaleBytes(version), false, tail)) return 0;
    if (version <= 12 && a.m_byKind == 16 && dimSecondHoleForm(g.pts[0], g.pts[2], g.leaderDir)) a.m_byKind = 22;
    m_dimd = g;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- chamfer

void CZlDimc::ckWriteZil(plat::CFile* file, int version) {
    BYTE image[_CZlDimc::kImageSize];
    m_dimc.coToImage(image);
    _ckWriteZilHead(file, version, kOptDim);
    writeDimForm(file, image, dimcForm(version));
    writeDimTail(*this, file, version, m_dimAttr, dimScaleBytes(version), nullptr);
}

int CZlDimc::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    BYTE image[_CZlDimc::kImageSize];
    DimTail tail;
    if (!readDimForm(file, image, sizeof image, dimcForm(version)) || !tail.attr.ckReadZil(file, version)) return 0;
    _CZlDimc g;
    g.coFromImage(image);
    CZlDimAttr& a = tail.attr;
    if (version <= 10) {
        a.ckSetDimA_sw1(0);
        g.dimDistance = g.overshoot = 1.0;
        g.extBase = g.pts[2];
    }
    if (version == 4) g.leaderDir = dimRev4Dir(a);
    dimOldUnit(version, a);
    if (!readDimTexts(*this, file, version, dimScaleBytes(version), false, tail)) return 0;
    m_dimc = g;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- half

void CZlDims::ckWriteZil(plat::CFile* file, int version) {
    BYTE image[_CZlDims::kImageSize];
    m_dims.coToImage(image);
    _ckWriteZilHead(file, version, kOptDim);
    writeDimForm(file, image, dimWhole(_CZlDims::kImageSize));
    writeDimTail(*this, file, version, m_dimAttr, dimScaleBytes(version), nullptr);
}

int CZlDims::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    BYTE image[_CZlDims::kImageSize];
    DimTail tail;
    if (!readDimForm(file, image, sizeof image, dimWhole(_CZlDims::kImageSize)) ||
        !tail.attr.ckReadZil(file, version))
        return 0;
    _CZlDims g;
    g.coFromImage(image);
    // Another class's kind would lay out points this class does not have.
    if (!s_ckIsKindOfClass(20, tail.attr.m_byKind)) return 0;
    if (!readDimTexts(*this, file, version, dimScaleBytes(version), false, tail)) return 0;
    m_dims = g;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- coordinate

void CZlDimz::ckWriteZil(plat::CFile* file, int version) {
    BYTE image[kDimzImageSize];
    dimimage::Writer(image).pts(m_pts, 5).d(m_termLength).d(m_markHeight).d(m_overshoot);
    _ckWriteZilHead(file, version, kOptDim);
    writeDimForm(file, image, dimWhole(kDimzImageSize));
    writeDimTail(*this, file, version, m_dimAttr, kScaleTextBytes, &m_yText);
}

int CZlDimz::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    BYTE image[kDimzImageSize];
    DimTail tail;
    if (!readDimForm(file, image, sizeof image, dimWhole(kDimzImageSize)) || !tail.attr.ckReadZil(file, version))
        return 0;
    if (!readDimTexts(*this, file, version, kScaleTextBytes, true, tail)) return 0;
    dimimage::Reader(image).pts(m_pts, 5).d(m_termLength).d(m_markHeight).d(m_overshoot);
    m_yText = tail.second;
    commitDimTail(*this, tail);
    return 1;
}

// ---------------------------------------------------------------- repairs of the group readers

namespace {

// An ordinate dimension of a record below revision 16 takes its terminal length from the
// drawing's defaults.
void dimOrdinateDefault(CZlDim* d, CZlEntGrp* grp, int revision) {
    if (revision >= 16 || d->m_dimAttr.m_byKind != 7) return;
    auto* o = dynamic_cast<CZlDimo*>(d);
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    if (!o || !base) return;
    CZlDimExAttr def;
    def.ckLoadDef(7, base);
    o->m_dimo.termLength = def.m_dTermLength;
}

CZlDim* dimOf(CZlEnt* ent) {
    return ent && ent->ckIsDimEnt() ? dynamic_cast<CZlDim*>(ent) : nullptr;
}

} // namespace

CZlDimReadRepair::CZlDimReadRepair(CZlEntGrp* grp, int revision, int form)
    : m_grp(grp), m_revision(revision), m_form(form) {}

void CZlDimReadRepair::ckAfterRecord(CZlEnt* ent) {
    const bool clipboard = m_form == CZlEntGrp::ZIL_FILE;
    CZlDim* d = dimOf(ent);
    if (d) {
        const int kind = d->m_dimAttr.m_byKind;
        // A value text other than the automatic one was typed by the user; the clipboard
        // block also clears the switch of an automatic one.
        if (kind != 26 && !(clipboard && (kind == 8 || kind == 9))) {
            const bool same = d->ckIsSameAutoValueStr(m_grp, d->m_strAttr.m_str, nullptr, nullptr, nullptr, 0) != 0;
            if (!same) d->m_dimAttr.ckSetDimA_textFlag(1);
            else if (clipboard) d->m_dimAttr.ckSetDimA_textFlag(0);
        }
        if (!clipboard) dimOrdinateDefault(d, m_grp, m_revision);
    }
    if (clipboard) return;
    if (m_revision == 11) chainRepair(ent);
    if (d && d->ckType() == 14) d->ckChxEntPnt(m_grp, nullptr, 1, nullptr);
}

// Revision 11 stored chains without their layers and the reversed spans as positive ones.
void CZlDimReadRepair::chainRepair(CZlEnt* ent) {
    CZlDim* d = dimOf(ent);
    const int type = ent->ckType();
    // Half dimensions in a row sharing their P7 are the levels of one chain.
    if (auto* h = type == 20 ? dynamic_cast<CZlDims*>(d) : nullptr) {
        const tagDVT2D p7 = h->m_dims.pts[7];
        if (m_halfChain && dimgeo::dist(p7, m_halfP7) <= 1e-8) {
            h->m_dimAttr.m_byTierNo = BYTE(++m_halfLevel);
            h->m_dimAttr.m_byChain = 1;
        } else {
            m_halfChain = true;
            m_halfP7 = p7;
            m_halfLevel = 0;
        }
    } else {
        m_halfChain = false;
    }
    // Linear chains of kind 2: the first member's reference point; members away from it
    // had their spans reversed.
    auto* l = type == 12 ? dynamic_cast<CZlDiml*>(d) : nullptr;
    if (!l || l->m_dimAttr.m_byKind != 2) {
        m_linRef = false;
        return;
    }
    auto reverse = [](CZlDiml* m) {
        m->m_diml.span = -m->m_diml.span;
        if (m->m_diml.span != 0.0) m->m_dimAttr.ckSetDimAEx_SpanReverse(0);
    };
    const tagDVT2D p11 = l->m_diml.pts[11];
    if (l->m_dimAttr.m_byChain == 2) {
        m_linRef = true;
        if (l->m_dimAttr.kmDimAEx_IsSpanReverse()) {
            const tagDVT2D f = dimgeo::foot(p11, l->m_diml.pts[2], l->m_diml.pts[3]);
            const tagDVT2D away = dimgeo::dimUnit(dimgeo::sub(f, p11), {0.0, 0.0}, 1e-12);
            m_linRefPt = dimgeo::add(f, away);
            reverse(l);
        } else {
            m_linRefPt = p11;
        }
    } else if (m_linRef && dimgeo::dist(p11, m_linRefPt) > 1e-6) {
        reverse(l);
    }
}

void CZlDimReadRepair::ckAfterPlacedRecord(CZlEnt* ent, double scale, bool symbolMode, int dimScale) {
    CZlDim* d = dimOf(ent);
    if (!d) return;
    d->ckReSetValPost(m_grp, 0);
    if (d->ckType() == 71) d->ckReSetValPost(m_grp, 1);
    if (!d->m_dimAttr.kmDimA_textFlag() && !symbolMode && dimScale == 1) {
        d->coBlockSepChxScale(m_grp, scale);
        if (d->m_dimAttr.kmDimA_bflag()) d->ckSetDimBreak(d->ckGetDimBreak() * scale, 1);
    }
    dimOrdinateDefault(d, m_grp, m_revision);
}

// ---------------------------------------------------------------- the scale text's fast path

bool CZlDim::s_ckPlainScaleFraction(const char* text, size_t len, double* value) {
    // Whole numbers of up to 15 digits are exact doubles, and so is the calculator's quotient.
    auto number = [&](size_t& i, double& out) {
        const size_t start = i;
        double v = 0.0;
        while (i < len && text[i] >= '0' && text[i] <= '9' && i - start < 15) v = v * 10 + (text[i++] - '0');
        out = v;
        return i > start && !(i < len && text[i] >= '0' && text[i] <= '9');
    };
    size_t i = 0;
    double a = 0.0, b = 1.0;
    if (!number(i, a)) return false;
    if (i < len) {
        if (text[i] != '/') return false;
        ++i;
        if (!number(i, b)) return false;
    }
    if (i != len || a == 0.0 || b == 0.0) return false;
    *value = a / b;
    return true;
}
