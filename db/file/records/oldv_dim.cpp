// Old-version records of the dimensions. Each class reads its body into its geometry image,
// attribute record and text, then brings what the old arrangement kept differently into the
// current model: the dimension-line form, the text placement, the text offsets and the
// fields the old record did not have. Every part is a checked read; a real that is not a
// number fails the record, which leaves the entity as it was.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/str_field.h"
#include "db/core/str_util.h"
#include "db/file/records/rec_io.h"
#include "db/geom/vec_angle.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dima.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/text_measure.h"

#include <cmath>
#include <cstring>
#include <numbers>

double CZlDim::sm_dOldVTextOffset = 0.0;

void CZlDim::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}

int CZlDim::s_ckIsKindOfClass(int type, int kind) {
    switch (type) {
    case 12:
        return (kind >= 0 && kind <= 4) || kind == 6;
    case 13:
        return kind == 8 || kind == 9;
    case 14:
        return kind == 7;
    case 20:
        return kind == 5 || kind == 18;
    default:
        return 1;
    }
}

namespace zloldvdim {

using namespace dimgeo;

constexpr double kOldTol = 1e-6;
constexpr char16_t kOldAutoMark = 0xE08B;

// Checked reads of one body: after the first short read or non-finite real every read gives
// 0 and ok() is false.
class OldDimIn {
public:
    explicit OldDimIn(plat::CFile* f) : m_f(f) {}
    bool ok() const { return m_ok; }
    plat::CFile* file() const { return m_f; }
    BYTE u8() {
        BYTE b = 0;
        if (m_ok && !zlrec::readExact(m_f, &b, 1)) m_ok = false;
        return m_ok ? b : 0;
    }
    double f64() {
        BYTE b[8];
        if (m_ok && !zlrec::readExact(m_f, b, 8)) m_ok = false;
        if (!m_ok) return 0.0;
        const double v = plat::getLEDouble(b);
        if (!std::isfinite(v)) m_ok = false;
        return m_ok ? v : 0.0;
    }
    tagDVT2D pt() {
        const double x = f64();
        return {x, f64()};
    }
    // The reals of image[from, to).
    void block(BYTE* image, int from, int to) {
        for (int at = from; at < to; at += 8)
            plat::putLEDouble(image + at, f64());
    }

private:
    plat::CFile* m_f;
    bool m_ok = true;
};

// The old text attribute over str (the font's flags, clip ratio and index stay): the text
// attribute record of the other old-version entities, its direction made a unit vector.
bool readOldText(OldDimIn& in, CZlStrAttr& str) { return in.ok() && str.ckReadOldV(in.file()); }

// What every class keeps of its record beside its geometry: W, the text offsets as read
// (x, y) and the drawing's scale and text offset.
struct OldDimCtx {
    CZlBase* base;
    tagDVT2D w{0.0, 0.0};
    tagDVT2D readOff{0.0, 0.0};
    double paper = 1.0;
    double textOff = 0.0;
};

OldDimCtx oldCtx(CZlDim& d, CZlEntGrp* grp, const tagDVT2D& w) {
    OldDimCtx c{grp ? grp->thisDbBase() : nullptr};
    c.w = w;
    c.readOff = {d.m_strAttr.m_font.m_dRefOffX, d.m_strAttr.m_font.m_dRefOffY};
    c.paper = dimenv::plotScale(c.base);
    c.textOff = dimenv::textOffset(c.base);
    return c;
}

// The dimension-line form of the current model from the old one.
int oldLineForm(int old, const tagDVT2D& w, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& s,
                const tagDVT2D& readOff) {
    switch (old) {
    case 0:
        return (readOff.x != 0.0 || readOff.y != 0.0) ? 1 : 0;
    case 1:
        return w.x - s.x >= -kOldTol ? 2 : 3;
    case 2:
        return dist(s, b) > dist(s, a) ? 5 : 4;
    default:
        return old;
    }
}

// The typed-text switch from the value text; without the old-text conversion the font width
// of a half-width text (and of the bare value mark) is doubled.
void oldTextSwitch(CZlDim& d, CZlBase* base) {
    const QString& t = d.m_strAttr.m_str;
    const bool mark = t.size() == 1 && t[0].unicode() == kOldAutoMark;
    bool typed = true;
    if (!t.isEmpty() && !mark) {
        const char16_t c = t[0].unicode();
        typed = muIsFullWidth(c) || (c >= 0xE082 && c <= 0xE090 && c != 0xE08D);
    }
    d.m_dimAttr.ckSetDimA_textFlag(typed ? 1 : 0);
    const bool convert = base && base->ckGetCZlEnv()->kGetEnvAntDosCv();
    if (!convert && (mark || !typed)) d.m_strAttr.m_font.m_dWidth *= 2;
}

BYTE oldPlaceCode(const tagDVT2D& w, const tagDVT2D& s) {
    if (std::fabs(w.x - s.x) >= kOldTol) return w.x >= s.x ? 1 : 7;
    return s.y <= w.y ? 1 : 7;
}

// The readable direction of a unit vector.
tagDVT2D oldReadable(const tagDVT2D& d) {
    const double e = std::fabs(d.x) < kOldTol ? std::fabs(d.y) : d.x < 0 ? -d.y : d.y;
    return {std::fabs(d.x), e};
}

// A text on a free line from s towards W: placement from W and s, the font direction
// readable; the unit direction W - s, and the normal of the reading side into n.
tagDVT2D oldFreeText(_CZlFont& f, const tagDVT2D& w, const tagDVT2D& s, tagDVT2D* n) {
    const tagDVT2D d = dimUnit(sub(w, s));
    f.m_byPlace = oldPlaceCode(w, s);
    f.m_vtDir = oldReadable(d);
    *n = {-f.m_vtDir.y, f.m_vtDir.x};
    return d;
}

// W one unit from s along x: kept at distance 1, s + (1, 0) on s, else s + (+-1, 0) by the side.
tagDVT2D oldUnitStep(const tagDVT2D& w, const tagDVT2D& s) {
    if (same(w, s, kOldTol)) return {s.x + 1.0, s.y};
    if (std::fabs(dist(w, s) - 1.0) < kOldTol) return w;
    const double dx = w.x - s.x;
    return {s.x + (std::fabs(dx) < kOldTol || dx > 0 ? 1.0 : -1.0), s.y};
}

void setOffsets(_CZlFont& f, const tagDVT2D& off) {
    f.m_dRefOffX = off.x;
    f.m_dRefOffY = off.y;
}

// The old file's text offset in force for a standard layout, when one was kept.
class OldOffsetInForce {
public:
    explicit OldOffsetInForce(CZlBase* base) : m_base(base) {
        if (!m_base || !(CZlDim::sm_dOldVTextOffset > kOldTol)) return;
        m_keep = dimenv::textOffset(m_base);
        m_on = true;
        dimenv::setTextOffset(m_base, CZlDim::sm_dOldVTextOffset);
    }
    ~OldOffsetInForce() {
        if (m_on) dimenv::setTextOffset(m_base, m_keep);
    }
    OldOffsetInForce(const OldOffsetInForce&) = delete;
    OldOffsetInForce& operator=(const OldOffsetInForce&) = delete;

private:
    CZlBase* m_base;
    double m_keep = 0.0;
    bool m_on = false;
};

// The radius family's standard layout: placement from the result, offsets the standard ones
// plus those read.
void oldRadStd(CZlDim& d, const OldDimCtx& c, const tagDVT2D* pts) {
    double ox = 0.0, oy = 0.0;
    int code;
    {
        OldOffsetInForce inForce(c.base);
        code = d._ckCalDimrStdTextRefOffset(c.base, &ox, &oy, pts);
    }
    _CZlFont& f = d.m_strAttr.m_font;
    f.m_byPlace = BYTE(code);
    setOffsets(f, add({ox, oy}, c.readOff));
}

// The standard layout along the dimension line (linear and half dimensions) with the line
// form 0 for the moment.
void oldLnStd(CZlDim& d, CZlEntGrp* grp, const OldDimCtx& c, const tagDVT2D* pts) {
    const BYTE lf = d.m_dimAttr.m_byLeaderMode;
    d.m_dimAttr.m_byLeaderMode = 0;
    tyTEXTVOL vol;
    d.ckGetDimTextVol(grp, &vol, 1);
    {
        OldOffsetInForce inForce(c.base);
        d.ckCalDimLnTextRefOffset(c.base, pts, vol.m_dWidth, nullptr, nullptr);
    }
    d.m_dimAttr.m_byLeaderMode = lf;
    _CZlFont& f = d.m_strAttr.m_font;
    setOffsets(f, add({f.m_dRefOffX, f.m_dRefOffY}, c.readOff));
}

// The attribute bytes every radius-family record holds: byte 2, zero omission, line form, the
// inside-direction switch (its byte given) and byte 5.
struct OldRadBytes {
    BYTE lineForm = 0;
    BYTE dir = 0;
};
OldRadBytes readRadBytes(OldDimIn& in, CZlDimAttr& a) {
    OldRadBytes r;
    a.m_byDecimals = in.u8();
    a.ckSetDimA_zomit(in.u8());
    r.lineForm = in.u8();
    r.dir = in.u8();
    a.m_byTermStart = in.u8();
    return r;
}

// Byte 2, zero omission, the old line form (returned) and byte 3, as the linear, angle,
// ordinate and half bodies hold them.
int readFormBytes(OldDimIn& in, CZlDimAttr& a) {
    a.m_byDecimals = in.u8();
    a.ckSetDimA_zomit(in.u8());
    const int form = in.u8();
    a.m_byTierNo = in.u8();
    return form;
}

// Overshoot and the first terminal length at image[at..at + 16), the length copied to the
// second terminal and the leader terminal.
void readTermLengths(OldDimIn& in, BYTE* image, int at) {
    in.block(image, at, at + 16);
    std::memcpy(image + at + 16, image + at + 8, 8);
    std::memcpy(image + at + 24, image + at + 8, 8);
}

// The switches sw1, sw2 and (byte exactly 1) the inside direction, then the two terminal
// kinds and the leader terminal (2 read as 3).
void readSwitchesAndTerms(OldDimIn& in, CZlDimAttr& a) {
    a.ckSetDimA_sw1(in.u8());
    a.ckSetDimA_sw2(in.u8());
    a.ckSetDimA_SideDir(in.u8());
    a.m_byTermStart = in.u8();
    a.m_byTermEnd = in.u8();
    const BYTE leaderTerm = in.u8();
    a.m_byLeaderTerm = leaderTerm == 2 ? 3 : leaderTerm;
}

// A free text of the linear and angle dimensions: its offsets (s - ref) / P + T n; the unit
// direction towards W.
tagDVT2D oldFreeLineText(_CZlFont& f, const OldDimCtx& c, const tagDVT2D& s, const tagDVT2D& ref) {
    tagDVT2D n;
    const tagDVT2D d = oldFreeText(f, c.w, s, &n);
    setOffsets(f, add(mul(sub(s, ref), 1.0 / c.paper), mul(n, c.textOff)));
    return d;
}

// The line form of the current model set from the old one, then the typed-text switch; the
// new line form.
int oldFormAndText(CZlDim& d, const OldDimCtx& c, int old, const tagDVT2D& a, const tagDVT2D& b,
                   const tagDVT2D& s) {
    const int lf = oldLineForm(old, c.w, a, b, s, c.readOff);
    d.m_dimAttr.m_byLeaderMode = BYTE(lf);
    oldTextSwitch(d, c.base);
    return lf;
}

// The text of the diameter and chamfer dimensions: on a free line W one unit from s along x,
// offsets T n (plus those read with addRead), the text point s copied to pts[copyTo]; the
// standard layout for forms 0 and 1 with the leader direction (1, 0).
void oldStepText(CZlDim& d, const OldDimCtx& c, int lf, tagDVT2D* pts, const tagDVT2D& s, int copyTo,
                 bool addRead, tagDVT2D* leaderDir) {
    _CZlFont& f = d.m_strAttr.m_font;
    if (lf == 2 || lf == 3) {
        tagDVT2D n;
        *leaderDir = oldFreeText(f, oldUnitStep(c.w, s), s, &n);
        const tagDVT2D off = mul(n, c.textOff);
        setOffsets(f, addRead ? add(off, c.readOff) : off);
        pts[copyTo] = s;
    } else if (lf <= 1) {
        oldRadStd(d, c, pts);
        *leaderDir = {1.0, 0.0};
    }
}

// The old text attribute and the commit of geometry, attributes and text; a kind foreign to
// the class fails the record.
template <class G> bool oldCommit(OldDimIn& in, CZlDim& d, G& geom, const BYTE* image, CZlDimAttr& a) {
    if (!CZlDim::s_ckIsKindOfClass(d.ckType(), a.m_byKind)) return false;
    a.m_byGroupMark = 0;
    CZlStrAttr str = d.m_strAttr;
    if (!in.ok() || !readOldText(in, str)) return false;
    geom.coFromImage(image);
    d.m_dimAttr = a;
    d.m_strAttr = str;
    d.coInvalidate();
    return true;
}

const tagDVT2D kOldOrigin{0.0, 0.0};

// The inside-direction switch of a byte that sets it when not 0.
void setOldDir(CZlDimAttr& a, bool on) {
    if (on) a.kmDimA_SetInsideDir();
    else a.kmDimA_SetOutsideDir();
}

// Radius, large-arc, diameter and chamfer dimensions show the unit and have no sw1.
void oldRadAlways(CZlDimAttr& a) {
    a.ckSetDimA_UnitDisp(1);
    a.ckSetDimA_sw1(0);
}

} // namespace zloldvdim

using namespace zloldvdim;

// ---------------------------------------------------------------- linear

int CZlDiml::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    OldDimIn in(file);
    BYTE image[_CZlDiml::kImageSize];
    m_diml.coToImage(image);
    CZlDimAttr a = m_dimAttr;
    in.block(image, 0, 160);
    in.block(image, 176, 208);
    const tagDVT2D w = in.pt();
    a.m_byKind = in.u8();
    in.block(image, 240, 256);
    const int oldForm = readFormBytes(in, a);
    readTermLengths(in, image, 256);
    readSwitchesAndTerms(in, a);
    plat::putLEDouble(image + 288, in.f64() * std::numbers::pi / 180.0);
    a.ckSetDimA_bflag(in.u8());
    in.block(image, 296, 320);
    a.m_byChain = in.u8();
    if (!oldCommit(in, *this, m_diml, image, a)) return 0;

    _CZlDiml& g = m_diml;
    tagDVT2D* p = g.pts;
    const OldDimCtx c = oldCtx(*this, grp, w);
    _CZlFont& f = m_strAttr.m_font;
    tagDVT2D s = p[12];
    p[10] = (a.m_byKind == 3 || a.m_byKind == 4) ? p[5] : mid(p[4], p[5]);
    const int lf = oldFormAndText(*this, c, oldForm, p[4], p[5], s);
    g.leaderDir = {1.0, 0.0};
    if (lf == 2 || lf == 3) {
        g.leaderDir = oldFreeLineText(f, c, s, p[10]);
    } else if (lf == 4 || lf == 5) {
        s = foot(s, p[4], p[5]);
        p[12] = s;
        const int r = s_ckCalLlinParlVt(p[4], p[5], s, nullptr, nullptr, nullptr);
        const tagDVT2D& e = lf == 5 ? p[4] : p[5];
        const tagDVT2D u = dimUnit(sub(s, mid(p[4], p[5])), {0.0, 0.0});
        const tagDVT2D off = add(sub(s, e), mul(u, r == 1 ? g.termLengthStart : 0.0));
        tagDVT2D nrm{-u.y, u.x};
        if (nrm.y < 0 || (nrm.x > 0 && std::fabs(nrm.y) < kOldTol)) {
            nrm = mul(nrm, -1.0);
            f.m_byPlace = 7;
        } else {
            f.m_byPlace = 1;
        }
        setOffsets(f, add(mul(nrm, c.textOff), mul(off, 1.0 / c.paper)));
    } else {
        oldLnStd(*this, grp, c, p);
    }
    _kGet2dDirOf2P(&p[8], &p[6], &g.extDir);
    return 1;
}

// ---------------------------------------------------------------- angle and arc length

int CZlDima::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    OldDimIn in(file);
    BYTE image[_CZlDima::kImageSize];
    m_dima.coToImage(image);
    CZlDimAttr a = m_dimAttr;
    in.block(image, 0, 144);
    in.block(image, 160, 176);
    const tagDVT2D w = in.pt();
    a.m_byKind = in.u8();
    in.block(image, 192, 208);
    const int oldForm = readFormBytes(in, a);
    readTermLengths(in, image, 208);
    readSwitchesAndTerms(in, a);
    in.block(image, 240, 256);
    if (!oldCommit(in, *this, m_dima, image, a)) return 0;

    _CZlDima& g = m_dima;
    tagDVT2D* p = g.pts;
    const OldDimCtx c = oldCtx(*this, grp, w);
    _CZlFont& f = m_strAttr.m_font;
    const tagDVT2D s = p[10];
    p[9] = turnAbout(p[3], p[0], _kGet2dAngleOf3P(&p[0], &p[3], &p[4]) / 2);
    const int lf = oldFormAndText(*this, c, oldForm, p[3], p[4], s);
    if (lf == 2 || lf == 3) {
        g.leaderDir = oldFreeLineText(f, c, s, p[9]);
    } else if (lf <= 1) {
        double ox = 0.0, oy = 0.0;
        {
            OldOffsetInForce inForce(c.base);
            f.m_byPlace = BYTE(_ckCalDimaStdTextRefOffset(c.base, &ox, &oy, p));
        }
        setOffsets(f, add({ox, oy}, c.readOff));
        g.leaderDir = {1.0, 0.0};
    }
    return 1;
}

int CZlDimk::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    if (!CZlDima::ckReadOldV(file, grp)) return 0;
    m_dimAttr.m_byKind = 15;
    m_dimAttr.ckSetDimA_atype(m_dimAttr.m_byTierNo == 1 ? 1 : 0);
    m_dimAttr.m_byTierNo = 0;
    return 1;
}

// ---------------------------------------------------------------- ordinate

int CZlDimo::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    OldDimIn in(file);
    BYTE image[_CZlDimo::kImageSize];
    m_dimo.coToImage(image);
    CZlDimAttr a = m_dimAttr;
    in.block(image, 0, 128);
    a.m_byKind = in.u8();
    in.block(image, 144, 160);
    const int oldForm = readFormBytes(in, a);
    in.block(image, 160, 184);
    a.m_byTermStart = in.u8();
    a.ckSetDimA_bflag(in.u8());
    in.block(image, 184, 192);
    a.m_byChain = in.u8();
    if (!oldCommit(in, *this, m_dimo, image, a)) return 0;

    const OldDimCtx c = oldCtx(*this, grp, kOldOrigin);
    _CZlFont& f = m_strAttr.m_font;
    const int lf = oldFormAndText(*this, c, oldForm, kOldOrigin, kOldOrigin, kOldOrigin);
    f.m_vtDir = oldReadable(dimUnit(f.m_vtDir));
    m_dimAttr.m_byLeaderMode = 0;
    tagDVT2D q[_CZlDimo::kPtCn];
    std::memcpy(q, m_dimo.pts, sizeof q);
    {
        OldOffsetInForce inForce(c.base);
        ckCalDimoVts(grp, q);
    }
    for (int i : {4, 5, 6, 8})
        m_dimo.pts[i] = q[i];
    m_dimAttr.m_byLeaderMode = BYTE(lf);
    if (lf == 1) setOffsets(f, add({f.m_dRefOffX, f.m_dRefOffY}, c.readOff));
    return 1;
}

// ---------------------------------------------------------------- radius

int CZlDimr::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    OldDimIn in(file);
    BYTE image[_CZlDimr::kImageSize];
    m_dimr.coToImage(image);
    CZlDimAttr a = m_dimAttr;
    in.block(image, 0, 64);
    const tagDVT2D w = in.pt();
    a.m_byKind = in.u8() == 16 ? 10 : 11;
    const OldRadBytes rb = readRadBytes(in, a);
    setOldDir(a, rb.dir != 0);
    in.block(image, 96, 112);
    if (!oldCommit(in, *this, m_dimr, image, a)) return 0;

    _CZlDimr& g = m_dimr;
    tagDVT2D* p = g.pts;
    const OldDimCtx c = oldCtx(*this, grp, w);
    _CZlFont& f = m_strAttr.m_font;
    const tagDVT2D s = p[3];
    const int lf = oldFormAndText(*this, c, rb.lineForm, kOldOrigin, kOldOrigin, s);
    const bool kind10 = m_dimAttr.m_byKind == 10;
    if (kind10 && (lf == 2 || lf == 3)) {
        tagDVT2D n;
        g.leaderDir = oldFreeText(f, w, s, &n);
        setOffsets(f, mul(n, c.textOff));
        p[2] = s;
    } else if (!kind10 || lf <= 1) {
        oldRadStd(*this, c, p);
        if (kind10) g.leaderDir = {1.0, 0.0};
    }
    oldRadAlways(m_dimAttr);
    g.dimDistance = g.overshoot = 1.0;
    g.auxPt = p[1];
    g.auxArcDir = 1;
    return 1;
}

// ---------------------------------------------------------------- large arc

int CZlDimb::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    OldDimIn in(file);
    BYTE image[_CZlDimb::kImageSize];
    m_dimb.coToImage(image);
    CZlDimAttr a = m_dimAttr;
    in.block(image, 0, 80);
    const OldRadBytes rb = readRadBytes(in, a);
    setOldDir(a, rb.dir != 0);
    in.block(image, 80, 96);
    a.m_byKind = 12;
    if (!oldCommit(in, *this, m_dimb, image, a)) return 0;

    const OldDimCtx c = oldCtx(*this, grp, kOldOrigin);
    const int lf = oldFormAndText(*this, c, rb.lineForm, kOldOrigin, kOldOrigin, kOldOrigin);
    if (lf < 2) oldRadStd(*this, c, m_dimb.pts);
    m_dimAttr.ckSetDimA_UnitDisp(1);
    return 1;
}

// ---------------------------------------------------------------- diameter

int CZlDimd::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    OldDimIn in(file);
    BYTE image[_CZlDimd::kImageSize];
    m_dimd.coToImage(image);
    CZlDimAttr a = m_dimAttr;
    in.block(image, 0, 64);
    const tagDVT2D w = in.pt();
    if (in.u8() == 19) {
        a.m_byKind = 13;
    } else {
        a.m_byKind = 16;
        std::memcpy(image + 32, image + 48, 16);
    }
    const OldRadBytes rb = readRadBytes(in, a);
    setOldDir(a, rb.dir != 0 && !a.ckIsDimDiamHole());
    in.block(image, 112, 128);
    if (!oldCommit(in, *this, m_dimd, image, a)) return 0;

    _CZlDimd& g = m_dimd;
    tagDVT2D* p = g.pts;
    const OldDimCtx c = oldCtx(*this, grp, w);
    const tagDVT2D s = p[3];
    const int lf = oldFormAndText(*this, c, rb.lineForm, kOldOrigin, kOldOrigin, s);
    oldStepText(*this, c, lf, p, s, 2, m_dimAttr.ckIsDimDiamHole() != 0, &g.leaderDir);
    oldRadAlways(m_dimAttr);
    g.dimDistance = g.overshoot = 1.0;
    g.auxPt[0] = p[1];
    g.auxPt[1] = sub(p[0], sub(p[1], p[0]));
    g.auxArcDir = 1;
    return 1;
}

// ---------------------------------------------------------------- chamfer

int CZlDimc::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    OldDimIn in(file);
    BYTE image[_CZlDimc::kImageSize];
    m_dimc.coToImage(image);
    CZlDimAttr a = m_dimAttr;
    in.block(image, 0, 80);
    const tagDVT2D w = in.pt();
    const OldRadBytes rb = readRadBytes(in, a);
    setOldDir(a, rb.dir != 0);
    in.block(image, 112, 120);
    a.m_byKind = 14;
    if (!oldCommit(in, *this, m_dimc, image, a)) return 0;

    _CZlDimc& g = m_dimc;
    tagDVT2D* p = g.pts;
    const OldDimCtx c = oldCtx(*this, grp, w);
    const tagDVT2D s = p[4];
    const int lf = oldFormAndText(*this, c, rb.lineForm, kOldOrigin, kOldOrigin, s);
    oldStepText(*this, c, lf, p, s, 3, false, &g.leaderDir);
    oldRadAlways(m_dimAttr);
    g.dimDistance = g.overshoot = 1.0;
    g.extBase = p[2];
    return 1;
}

// ---------------------------------------------------------------- half

int CZlDims::ckReadOldV(plat::CFile* file, CZlEntGrp* grp) {
    OldDimIn in(file);
    BYTE image[_CZlDims::kImageSize];
    m_dims.coToImage(image);
    CZlDimAttr a = m_dimAttr;
    in.block(image, 0, 128);
    a.m_byKind = in.u8();
    in.block(image, 144, 160);
    const int oldForm = readFormBytes(in, a);
    in.block(image, 160, 176);
    a.ckSetDimA_sw1(in.u8());
    a.ckSetDimA_SideDir(in.u8());
    a.m_byTermStart = in.u8();
    a.ckSetDimA_bflag(in.u8());
    in.block(image, 176, 192);
    a.m_byChain = in.u8();
    if (!oldCommit(in, *this, m_dims, image, a)) return 0;

    tagDVT2D* p = m_dims.pts;
    p[8] = add(p[2], sub(p[4], p[3]));
    const OldDimCtx c = oldCtx(*this, grp, kOldOrigin);
    const int lf = oldFormAndText(*this, c, oldForm, kOldOrigin, kOldOrigin, kOldOrigin);
    if (lf <= 1) {
        _CZlFont& f = m_strAttr.m_font;
        f.m_vtDir = oldReadable(dimUnit(f.m_vtDir));
        oldLnStd(*this, grp, c, p);
    }
    return 1;
}
