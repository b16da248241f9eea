// Converters of the SXF primitive and text features into the drawing's entities, and the
// text-placement helpers the converters and writers share.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/str_util.h"
#include "db/sxf/sxf_area.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/dima.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "db/text/dimr.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "outside/sxf/sxf_records.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kPiSxfReadPrim = 3.141592653589793;
constexpr double kTwoPiSxfReadPrim = 2.0 * kPiSxfReadPrim;
constexpr double kRad = kPiSxfReadPrim / 180.0;

// Which table codes a feature header carries.
struct Header {
    int layer = 1;
    // A null pointer means the feature carries no such code, and newEntity then keeps the
    // drawing's default for it. The pointers lead into the record itself, so a Header must not
    // outlive the record it was made from.
    const int* colour = nullptr;
    const int* ltype = nullptr;
    const int* width = nullptr;
};

using EntPtr = std::unique_ptr<CZlEnt, CKObjZilDel>;

// sxftab::lookup with the feature's name made only for the box of a code not in the table.
bool lookupCode(const CKSXFCvTab& tab, int code, const char* feature, int& out) {
    if (tab.ckIsIn(code)) {
        out = tab.ckGetInt(code);
        return true;
    }
    return sxftab::lookup(tab, code, QString::fromLatin1(feature), out);
}

// A new entity of the type with the drawing's defaults and the header's attributes; null
// after the reading box when a code lies outside its table or the entity cannot be made.
EntPtr newEntity(CZlEntGrp& grp, int type, const Header& h, const char* feature) {
    CZlBase* base = grp.thisDbBase();
    int colour = 1, ltype = 1, pen = 8;
    // All codes are looked up before the entity is made, so a refused code leaves nothing half
    // built.
    if (h.colour && !lookupCode(base->m_aSXFColorCv, *h.colour, feature, colour)) return nullptr;
    if (h.ltype && !lookupCode(base->m_aSXFLTypeCv, *h.ltype, feature, ltype)) return nullptr;
    if (h.width && !lookupCode(base->m_aSXFWidthCv, *h.width, feature, pen)) return nullptr;
    EntPtr e(CZlEnt::ckCreate(type, &grp));
    if (!e) {
        // Only memory can fail the types made here.
        CZlBase::ckSXFErrMsg(1, QString::fromLatin1(feature), sxf::ErrMemory, QString());
        return nullptr;
    }
    e->ckLoadDef(base, -1);
    e->ckLoadDefAttr(base, 0xFFFF);
    // Values the tables do not hold (a name not listed, a code the file left out) fall back
    // to colour 1, line type 1 and pen 8.
    e->m_wLayer = WORD(h.layer >= 1 && h.layer <= 255 ? h.layer : 1);
    if (h.colour) e->m_mcColor1.setIndex(colour >= 1 && colour <= MCOLOR::kMaxIndex ? colour : 1);
    if (h.ltype) e->m_byLType = BYTE(ltype >= 1 && ltype <= 16 ? ltype : 1);
    if (h.width) e->m_byPen1 = BYTE(pen >= 1 && pen <= 8 ? pen : 8);
    return e;
}

// Works for a record with layer, color, type and line_width fields. It keeps the addresses of
// those fields, so it must be given the record itself and not a temporary.
template <class Rec>
Header curveHeader(const Rec& r) {
    return Header{r.layer, &r.color, &r.type, &r.line_width};
}

// An allocation that fails in ckInc leaves the group as it was, and the entity is freed here.
void addSxfReadPrim(CZlEntGrp& grp, EntPtr e) {
    // The extent is worked out from the finished geometry, so a converter must have filled in
    // every coordinate before it calls this.
    e->ckCalReg2D(nullptr, &grp);
    grp.ckInc(e.get(), 0, 0, nullptr);
    (void)e.release(); // the group owns it now
}

// False after the reading box when an array holds fewer values than the count.
bool pointsFit(int n, const std::vector<double>& x, const std::vector<double>& y, const char* feature) {
    if (n <= int(x.size()) && n <= int(y.size())) return true;
    CZlBase::ckSXFErrMsg(1, QString::fromLatin1(feature), -1, QString());
    return false;
}

// The parameter t runs along the unrotated ellipse and the turn by rot comes after it, so t is in
// general not the direction from the centre. With a 2, b 1, rot 90 degrees and t 0 the point lies
// 2 above the centre.
tagDVT2D onEllipse(const tagDVT2D& c, double a, double b, double rot, double t) {
    const double x = a * std::cos(t), y = b * std::sin(t);
    return {c.x + x * std::cos(rot) - y * std::sin(rot), c.y + x * std::sin(rot) + y * std::cos(rot)};
}

} // namespace

// Like the other converters, it casts the record without checking its kind, so the caller must
// pass the record type of this very feature. The type number given to newEntity and the class cast
// to afterwards must agree too, since the static_cast checks nothing.
int CZlEntGrp::_ckConvPoint(void* record) {
    const auto& r = *static_cast<const sxf::PointMarkerRec*>(record);
    Header h;
    h.layer = r.layer;
    h.colour = &r.color;
    EntPtr e = newEntity(*this, 2, h, "POINT_MARKER");
    if (!e) return 0;
    auto* p = static_cast<CZlPoint*>(e.get());
    p->vt = {r.start_x, r.start_y};
    // Marker codes 2 and 5 have shapes of their own, 1 and 2; any other code becomes shape 3.
    p->byShape = BYTE(r.marker_code == 2 ? 1 : r.marker_code == 5 ? 2 : 3);
    addSxfReadPrim(*this, std::move(e));
    return 1;
}

int CZlEntGrp::_ckConvLine(void* record) {
    const auto& r = *static_cast<const sxf::LineRec*>(record);
    EntPtr e = newEntity(*this, 1, curveHeader(r), "LINE");
    if (!e) return 0;
    auto* l = static_cast<CZlLine*>(e.get());
    l->vt[0] = {r.start_x, r.start_y};
    l->vt[1] = {r.end_x, r.end_y};
    addSxfReadPrim(*this, std::move(e));
    return 1;
}

int CZlEntGrp::_ckConvPolyLine(void* record) {
    const auto& r = *static_cast<const sxf::PolylineRec*>(record);
    if (!pointsFit(r.number, r.x, r.y, "POLYLINE")) return 0;
    // Each pair of neighbouring points becomes a line of its own, so 4 points give 3 lines and
    // fewer than 2 give none. The codes are the same for all segments, so one outside its table
    // stops the loop before anything was added.
    for (int i = 0; i + 1 < r.number; ++i) {
        EntPtr e = newEntity(*this, 1, curveHeader(r), "POLYLINE");
        if (!e) return 0;
        auto* l = static_cast<CZlLine*>(e.get());
        l->vt[0] = {r.x[size_t(i)], r.y[size_t(i)]};
        l->vt[1] = {r.x[size_t(i) + 1], r.y[size_t(i) + 1]};
        addSxfReadPrim(*this, std::move(e));
    }
    return 1;
}

int CZlEntGrp::_ckConvCircle(void* record) {
    const auto& r = *static_cast<const sxf::CircleRec*>(record);
    EntPtr e = newEntity(*this, 3, curveHeader(r), "CIRCLE");
    if (!e) return 0;
    auto* c = static_cast<CZlCirc*>(e.get());
    c->vc = {r.center_x, r.center_y};
    c->r = r.radius;
    addSxfReadPrim(*this, std::move(e));
    return 1;
}

int CZlEntGrp::_ckConvArc(void* record) {
    const auto& r = *static_cast<const sxf::ArcRec*>(record);
    EntPtr e = newEntity(*this, 4, curveHeader(r), "ARC");
    if (!e) return 0;
    auto* a = static_cast<CZlArc*>(e.get());
    const double s = r.start_angle * kRad, t = r.end_angle * kRad;
    a->vt[0] = {r.center_x, r.center_y};
    a->vt[1] = {r.center_x + r.radius * std::cos(s), r.center_y + r.radius * std::sin(s)};
    a->vt[2] = {r.center_x + r.radius * std::cos(t), r.center_y + r.radius * std::sin(t)};
    a->r = r.radius;
    // The record's direction flag is turned over: 0 is stored as 1, and anything else as 0.
    a->dir = r.direction == 0 ? 1 : 0;
    addSxfReadPrim(*this, std::move(e));
    return 1;
}

int CZlEntGrp::_ckConvEllipse(void* record) {
    const auto& r = *static_cast<const sxf::EllipseRec*>(record);
    EntPtr e = newEntity(*this, 5, curveHeader(r), "ELLIPSE");
    if (!e) return 0;
    auto* o = static_cast<CZlOval*>(e.get());
    o->vc = {r.center_x, r.center_y};
    o->a = r.radius_x;
    o->b = r.radius_y;
    o->angle = r.rotation_angle * kRad;
    addSxfReadPrim(*this, std::move(e));
    return 1;
}

int CZlEntGrp::_ckConvEllipseArc(void* record) {
    const auto& r = *static_cast<const sxf::EllipseArcRec*>(record);
    EntPtr e = newEntity(*this, 6, curveHeader(r), "ELLIPSE_ARC");
    if (!e) return 0;
    auto* a = static_cast<CZlEarc*>(e.get());
    double s = sxffeat::tameAngle(r.start_angle * kRad);
    double t = sxffeat::tameAngle(r.end_angle * kRad);
    while (s < -1e-6) s += kTwoPiSxfReadPrim;
    if (std::fabs(s) < 1e-6) s = 0.0;
    // An end at about 0 is taken as the close of a turn and becomes 2 pi; an end still below the
    // start is then raised by whole turns. A start of 270 and an end of 90 degrees give 270 and
    // 450. Only whole turns and tiny snaps are applied, so both end points keep their place on the
    // ellipse.
    if (std::fabs(t) < 1e-6) t = kTwoPiSxfReadPrim;
    while (s > t) t += kTwoPiSxfReadPrim;
    const tagDVT2D c{r.center_x, r.center_y};
    const double rot = r.rotation_angle * kRad;
    a->vt[0] = c;
    a->vt[1] = onEllipse(c, r.radius_x, r.radius_y, rot, s);
    a->vt[2] = onEllipse(c, r.radius_x, r.radius_y, rot, t);
    a->a = r.radius_x;
    a->b = r.radius_y;
    a->angle = rot;
    a->dir = r.direction == 0 ? 1 : 0;
    addSxfReadPrim(*this, std::move(e));
    return 1;
}

int CZlEntGrp::_ckConvText(void* record) {
    const auto& r = *static_cast<const sxf::TextRec*>(record);
    // The field holds at most 256 bytes and its terminator.
    const QByteArray coded = sxffeat::codedField(r.str, sizeof r.str, sxf::kTextBytes - 1);
    const int n = int(coded.size());
    // Leaving here also keeps a zero n out of the divisions below. The result counts as success,
    // though no entity is made.
    if (n == 0) return 1; // an empty string has no character width
    CZlBase* base = thisDbBase();
    int font = 0;
    if (!sxftab::lookup(base->m_aSXFFontCv, r.font, QStringLiteral("TEXT"), font)) return 0;
    Header h;
    h.layer = r.layer;
    h.colour = &r.color;
    EntPtr e = newEntity(*this, 10, h, "TEXT");
    if (!e) return 0;
    auto* t = static_cast<CZlAText*>(e.get());
    t->m_byPen1 = 1;
    _CZlFont& f = t->m_font;
    f.m_iFont = font >= 0 ? font : 0;
    f.ckLocalizeFont(base);
    muStrTv2U(coded.constData(), t->m_str, 1);
    // n counts the bytes of the coded string, and each byte stands for half a character width. For
    // 8 bytes in a width of 40 with a spacing of 1, the 7 gaps take 7 and 33 / 4 gives a character
    // width of 8.25.
    const double gaps = double(n - 1);
    double angle = r.angle;
    // For vertical text the box is read the other way round: its width gives the character height,
    // and its height is shared out among the characters. The direction drops by 90 degrees, so an
    // angle of 0 runs along (0, -1).
    if (r.direct == 2) {
        f.m_dHeight = r.width;
        f.m_dWidth = (r.height - gaps * r.spc) / (0.5 * n);
        f.m_byPlace = BYTE(sxffeat::placeFromSxf(r.b_pnt, true));
        angle -= 90.0;
    } else {
        f.m_dHeight = r.height;
        f.m_dWidth = (r.width - gaps * r.spc) / (0.5 * n);
        f.m_byPlace = BYTE(sxffeat::placeFromSxf(r.b_pnt, false));
    }
    const double a = sxffeat::tameAngle(angle * kRad);
    f.m_vtDir = {std::cos(a), std::sin(a)};
    t->m_vtRef = {r.text_x, r.text_y};
    f.m_dLinePitch = 1.0;
    f.m_dCharPitch = r.spc;
    // Font 0 takes the slant as an angle, while the other fonts stay at 90 degrees and show a
    // slant through the italic setting. For font 0 a slant of 15 gives 75 degrees, and the clamp
    // holds the result between 45 and 135.
    if (f.m_iFont != 0) {
        f.m_dSlant = kPiSxfReadPrim / 2.0;
        if (r.slant != 0.0)
            f._ckSetItalicTextOn();
        else
            f._ckSetItalicTextOff();
    } else {
        f.m_dSlant = (90.0 - std::clamp(r.slant, -45.0, 45.0)) * kRad;
    }
    addSxfReadPrim(*this, std::move(e));
    return 1;
}

int CZlEntGrp::_ckConvSpline(void* record) {
    const auto& r = *static_cast<const sxf::SplineRec*>(record);
    EntPtr e = newEntity(*this, 58, curveHeader(r), "SPLINE");
    if (!e) return 0;
    if (!sxfarea::splineCurve(r, static_cast<CZlNurbs*>(e.get())->m_nurbs)) return 0;
    addSxfReadPrim(*this, std::move(e));
    return 1;
}

// ---- text placement ----

int CZlEntGrp::ckCalAngle0_TextBox(const char16_t* text, _CZlFont* font, CKDReg2D* box) {
    return thisDbBase()->ckCalAngle0_TextBox(text, font, box);
}

// The factor applies to the present sizes, so two calls with 2 make them four times as large.
// Selected entities without such a size are passed over, and the result counts those changed.
int CZlEntGrp::_ckReCalcTermLen(double factor) {
    int changed = 0;
    for (int k = 0; k < ckGetSelCn(); ++k) {
        CZlEnt* e = ckGetEntAt(ckGetSelAt(k));
        if (!e) continue;
        // Cleared when the type number has no such size or the object is not of the class expected
        // for its number, so only entities really changed are invalidated and counted.
        bool done = true;
        switch (e->ckType()) {
        case 12:
            if (auto* d = dynamic_cast<CZlDiml*>(e)) {
                d->m_diml.termLengthStart *= factor;
                d->m_diml.termLengthEnd *= factor;
            } else {
                done = false;
            }
            break;
        case 13:
        case 19:
            if (auto* d = dynamic_cast<CZlDima*>(e)) {
                d->m_dima.termLengthStart *= factor;
                d->m_dima.termLengthEnd *= factor;
            } else {
                done = false;
            }
            break;
        case 15:
            if (auto* d = dynamic_cast<CZlDimr*>(e)) d->m_dimr.termLength *= factor;
            else done = false;
            break;
        case 17:
            if (auto* d = dynamic_cast<CZlDimd*>(e)) d->m_dimd.termLength *= factor;
            else done = false;
            break;
        case 21:
            if (auto* l = dynamic_cast<CZlLlin*>(e)) l->m_dTermSize *= factor;
            else done = false;
            break;
        case 22:
            if (auto* l = dynamic_cast<CZlLtext*>(e)) l->m_dTermSize *= factor;
            else done = false;
            break;
        case 23:
            if (auto* b = dynamic_cast<CZlBaln*>(e)) b->m_dTermSize *= factor;
            else done = false;
            break;
        default:
            done = false;
            break;
        }
        if (!done) continue;
        e->coInvalidate();
        ++changed;
    }
    return changed;
}

tagDVT2D CZlEntGrp::ckCalChxTextRefVt(const tagDVT2D& pt, double angle, const char16_t* text, _CZlFont* font,
                                      int from, int to) {
    if (from == to) return pt;
    CKDReg2D box;
    if (!thisDbBase()->ckCalAngle0_TextBox(text, font, &box)) return pt;
    const double w = box.vmax.x - box.vmin.x, h = box.vmax.y - box.vmin.y;
    // References are numbered 1 to 9 in columns of three: (k - 1) / 3 is the column and (k - 1) %
    // 3 the row, each step being half the box. Going from 1 to 6 moves one column and two rows,
    // thus 0.5 w and a full h. Callers must keep to that range.
    const double dx = double((to - 1) / 3 - (from - 1) / 3) * 0.5 * w;
    const double dy = double((to - 1) % 3 - (from - 1) % 3) * 0.5 * h;
    // The offset is found along the text's own axes and must be turned by the text angle before it
    // is added to the point.
    const double c = std::cos(angle), s = std::sin(angle);
    return {pt.x + dx * c - dy * s, pt.y + dx * s + dy * c};
}
