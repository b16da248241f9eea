/*
 * Lays out, draws, prints, picks and edits a text leader: a line from a marked tip to a knee, then
 * a shelf under the text. The centre is ckCalReg2D, which measures the text, sets the shelf
 * length, slides the text clear of the leader line and leaves the results in m_vtEnd, m_vtBox,
 * m_reg and the font's reference offset. Drawing and picking read those fields, so they need a
 * layout that matches the points and the font. Printing replaces box and region with page-turned
 * ones through ckCalcPrintFig, and ckPrintStr relies on them. Geometric edits change the points,
 * then invalidate or lay out again.
 */
#include "db/text/ltext.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/prim_frame.h"
#include "db/core/str_util.h"
#include "db/core/sub_ent.h"
#include "db/draw/draw_attr.h"
#include "db/draw/kdc.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/projection.h"
#include "db/geom/sub_grp.h"
#include "db/select/pick_state.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "db/text/llin.h"
#include "db/text/ptr_attr.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The pointer belongs to s and holds until s changes or dies, so callers pass a named string, not
// a temporary. The lengths given with it are size() + 1 because utf16() ends in a zero that is
// counted.
const char16_t* chLtext(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}

tagDVT2D addL(const tagDVT2D& a, const tagDVT2D& b) { return {a.x + b.x, a.y + b.y}; }
tagDVT2D subL(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }
tagDVT2D mulL(const tagDVT2D& a, double f) { return {a.x * f, a.y * f}; }
double distL(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Unit vector from a to b; false when they coincide.
bool unitL(const tagDVT2D& a, const tagDVT2D& b, tagDVT2D& out) {
    const double len = distL(a, b);
    // Written as a negated comparison so that a NaN length is refused too. On false, out keeps its
    // old value, which ckCalReg2D uses to keep a zero direction.
    if (!(len > 0.0)) return false;
    out = {(b.x - a.x) / len, (b.y - a.y) / len};
    return true;
}

// Tolerance per component, meant for unit vectors: two that agree point the same way, while
// opposite ones do not.
bool agreeL(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
}

// p turned about c by the direction (cos, sin) of dir (normalised).
tagDVT2D turnL(const tagDVT2D& p, const tagDVT2D& c, const tagDVT2D& dir) {
    const double len = std::hypot(dir.x, dir.y);
    // A zero direction means no turn, so the point comes back as it was instead of being divided
    // by zero.
    if (!(len > 0.0)) return p;
    tagDVT2D q = p;
    _kRotateVt2Ds(1, &q, &c, dir.y / len, dir.x / len);
    return q;
}

// The lines of a text: split at CR, CR LF and U+E084.
std::vector<QString> ltextLines(const QString& text) {
    // The result has at least one entry, even for an empty text, so front() on it is valid. A
    // break at the very end adds an empty last line.
    std::vector<QString> out;
    QString cur;
    for (int i = 0; i < int(text.size()); ++i) {
        const QChar c = text[i];
        if (c == QChar(u'\r') || c == QChar(0xE084)) {
            out.push_back(cur);
            cur.clear();
            // The LF of a CR LF pair is skipped here so that the pair makes one break. An LF
            // without a CR before it stays in the line.
            if (c == QChar(u'\r') && i + 1 < int(text.size()) && text[i + 1] == QChar(u'\n')) ++i;
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

double envTextOffset(CZlBase* base) { return base ? base->ckGetCZlEnv()->m_dDimTxtOff : 0.0; }

// One underline in upright coordinates relative to the start point.
struct ULine {
    tagDVT2D a, b;
    bool first;
};

// The underlines of the lines measured (world widths and heights): line i at y - step(i),
// from x0 to x0 + width; with placement 7 x0 moves back by the whole width.
std::vector<ULine> underlineSegs(const std::vector<QString>& lines, const std::vector<double>& widths,
                                 const std::vector<double>& steps, double whole, int place, bool firstOnly) {
    std::vector<ULine> out;
    const double x0 = place == 7 ? -whole : 0.0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (firstOnly && i > 0) break;
        // An empty line gets no underline, but its index still counts, so the lines below it keep
        // their step.
        if (lines[i].isEmpty()) continue;
        const double y = -steps[i];
        out.push_back({{x0, y}, {x0 + widths[i], y}, i == 0});
    }
    return out;
}

// Into world points: turned about centre by dir from the start point, shelf offset added to
// both ends of later lines and to the open end of the first.
void placeSegs(std::vector<ULine>& segs, const tagDVT2D& start, const tagDVT2D& centre, const tagDVT2D& dir,
               const tagDVT2D& off, int place) {
    // The offset is added after the turn because it is already a world vector. The end of the
    // first line at the knee stays put, which keeps the shelf joined to the leader: that is b with
    // placement 7 and a otherwise.
    for (ULine& u : segs) {
        u.a = turnL(addL(start, u.a), centre, dir);
        u.b = turnL(addL(start, u.b), centre, dir);
        if (!u.first || place == 7) u.a = addL(u.a, off);
        if (!u.first || place != 7) u.b = addL(u.b, off);
    }
}

} // namespace

// ---------------------------------------------------------------- construction

CZlLtext::CZlLtext() = default;

// The print figure is not copied; the new object starts without one until ckCalcPrintFig builds
// it.
CZlLtext::CZlLtext(const CZlLtext& o)
    : CZlTxPtrEnt(o), m_vtTip(o.m_vtTip), m_vtKnee(o.m_vtKnee), m_vtEnd(o.m_vtEnd), m_dTermSize(o.m_dTermSize),
      m_byTermKind(o.m_byTermKind), m_byMLA(o.m_byMLA), m_reg(o.m_reg), m_vtPrintTx(o.m_vtPrintTx) {
    std::copy(o.m_vtBox, o.m_vtBox + 4, m_vtBox);
}

CZlLtext& CZlLtext::operator=(const CZlLtext& o) {
    if (this == &o) return *this;
    CZlTxPtrEnt::operator=(o);
    m_vtTip = o.m_vtTip;
    m_vtKnee = o.m_vtKnee;
    m_vtEnd = o.m_vtEnd;
    m_dTermSize = o.m_dTermSize;
    m_byTermKind = o.m_byTermKind;
    m_byMLA = o.m_byMLA;
    m_reg = o.m_reg;
    std::copy(o.m_vtBox, o.m_vtBox + 4, m_vtBox);
    // The figure was built from the old points, so it is dropped and not carried over to the new
    // ones.
    m_pPrintFig.reset();
    m_vtPrintTx = o.m_vtPrintTx;
    return *this;
}

CZlLtext::~CZlLtext() = default;

int CZlLtext::ckType() { return 22; }
CKObjZil* CZlLtext::ckDup(CZlEntGrp*) { return zlDupPrimEnt(*this); }

// Text and mark grow together while the three points stay. The shelf length follows the new text
// width at the next ckCalReg2D.
void CZlLtext::cvAnnScale(CZlEntGrp*, double scale) {
    m_font.ckAntScale_CZlFont(scale);
    m_dTermSize *= scale;
    coInvalidate();
}

// ---------------------------------------------------------------- layout

tagDVT2D CZlLtext::unitShelfEnd() const {
    // A point one unit from the knee along the shelf, so that callers get its direction whatever
    // its length. When knee and end coincide the font direction decides, reversed for placement 7:
    // knee (10, 5) with direction (1, 0) gives (9, 5).
    tagDVT2D u;
    if (!unitL(m_vtKnee, m_vtEnd, u)) {
        u = m_font.m_vtDir;
        if (m_font.m_byPlace == 7) u = mulL(u, -1.0);
    }
    return addL(m_vtKnee, u);
}

void CZlLtext::ckGetTextVt(CZlBase* base, tagDVT2D* pt, tyTEXTVOL* vol) {
    if (!pt) return;
    // Without text or database the knee itself is the answer and vol is left as the caller passed
    // it.
    if (m_str.isEmpty() || !base) {
        *pt = m_vtKnee;
        return;
    }
    // A copy is scaled, so m_font keeps its paper sizes while the measured volume and the heights
    // below are in world units.
    _CZlFont f = m_font;
    base->ckScaleFont(&f);
    const double v = plotScale(base) * envTextOffset(base);
    // The point is upright, and callers turn it about the knee. It lies n line steps below the
    // knee, raised by the text offset: with knee y 100, offset 2, two lines, height 3 and pitch 1
    // it is 100 + 2 - 2 * 4 = 94.
    const int n = muTxtGetLineCn(m_str);
    tyTEXTVOL local;
    tyTEXTVOL* out = vol ? vol : &local;
    // The width found here becomes the shelf length in ckCalReg2D: the whole text with placement
    // 7, the first line otherwise.
    const QString measured = f.m_byPlace == 7 ? m_str : ltextLines(m_str).front();
    base->_ckGetTextVolume(int(measured.size()) + 1, chLtext(measured), &f, out, 0, 0);
    *pt = {m_vtKnee.x, m_vtKnee.y + v - n * (f.m_dHeight + f.m_dLinePitch)};
}

int CZlLtext::ckGetMLAOffset(CZlBase* base, double* x, double* y) {
    // On 0 the outputs are not written, so callers preset them to zero.
    if (!m_byMLA || !base) return 0;
    tyTEXTVOL vol;
    _CZlFont f = m_font;
    base->ckGetTextVolume(int(m_str.size()) + 1, chLtext(m_str), &f, &vol, 0, 1);
    // The measured height beyond one text height. It is applied at right angles to the text
    // direction: with an excess of 6, direction (1, 0) gives (0, 6) and direction (0, 1) gives
    // (-6, 0).
    const double H = vol.m_dHeight - m_font.m_dHeight * plotScale(base);
    const double len = std::hypot(m_font.m_vtDir.x, m_font.m_vtDir.y);
    const tagDVT2D d = len > 0.0 ? tagDVT2D{m_font.m_vtDir.x / len, m_font.m_vtDir.y / len} : tagDVT2D{1.0, 0.0};
    if (x) *x = -H * d.y;
    if (y) *y = H * d.x;
    return 1;
}

tagDVT2D CZlLtext::drawnTextPoint(CZlBase* base) {
    tagDVT2D ref;
    ckGetTextVt(base, &ref, nullptr);
    ref = turnL(ref, m_vtKnee, m_font.m_vtDir);
    double ox = 0.0, oy = 0.0;
    // The lift is computed along the turned direction, so it has to be added after the turn. The
    // shelf offset is not part of this point; it travels in the font's m_dRefOffX and m_dRefOffY.
    if (ckGetMLAOffset(base, &ox, &oy)) ref = addL(ref, {ox, oy});
    return ref;
}

int CZlLtext::_coGetTxPos(CZlBase* base, tagDVT2D* out) {
    if (m_str.isEmpty()) return 0;
    if (out) *out = drawnTextPoint(base);
    return 1;
}

tagDVT2D CZlLtext::ckCalOffsetHP() {
    // How far text and shelf must slide along the shelf to clear the leader line. It reads m_vtEnd
    // for the shelf direction and m_vtBox before any slide, so ckCalReg2D must have set both. A
    // shelf or leader of no length gives no slide.
    tagDVT2D u, d;
    if (!unitL(m_vtKnee, m_vtEnd, u) || !unitL(m_vtKnee, m_vtTip, d)) return {0.0, 0.0};
    const tagDVT2D* B = m_vtBox;
    const bool right = m_font.m_byPlace == 7;
    if (agreeL(d, u)) {
        // The leader comes back over the shelf: through the box side nearer the knee.
        const bool nearB0 = distL(m_vtKnee, B[1]) > distL(m_vtKnee, B[0]);
        const tagDVT2D side[2] = {nearB0 ? B[0] : B[1], nearB0 ? B[3] : B[2]};
        const tagDVT2D seg[2] = {m_vtTip, m_vtKnee};
        tagDVT2D x;
        // The tip lies on the shelf side, so the slide is the whole leader length and the text
        // starts beyond the tip.
        if (_kGetCrossVtP2LnLn(&x, side, seg, 1)) return mulL(u, distL(m_vtTip, m_vtKnee));
    }
    // The reach along the shelf where the leader line meets a box line.
    const auto reach = [&](const tagDVT2D& p, const tagDVT2D& q, const tagDVT2D& k) {
        const tagDVT2D line[2] = {p, q};
        const tagDVT2D lead[2] = {m_vtTip, m_vtKnee};
        tagDVT2D x;
        if (!_kGetCrossVtP2LnLn(&x, line, lead, 0)) return -1.0;
        tagDVT2D kx, nx;
        // The crossing counts only when it lies on the shelf side of the box corner k and on the
        // tip side of the knee; -1 stands for no crossing.
        if (!unitL(k, x, kx) || !agreeL(kx, u)) return -1.0;
        if (!unitL(m_vtKnee, x, nx) || !agreeL(nx, d)) return -1.0;
        // A box line above the tip is met by the leader's extension alone, so the reach stops at
        // the tip.
        if (distL(m_vtKnee, x) > distL(m_vtKnee, m_vtTip)) x = m_vtTip;
        tagDVT2D foot;
        const tagDVT2D shelfEnd = addL(m_vtKnee, u);
        _kGetPrjVt_Line(&x, &m_vtKnee, &shelfEnd, &foot, nullptr);
        return distL(m_vtKnee, foot);
    };
    // With knee (0, 0), tip (3, 4), a shelf to the right and box lines at heights 1 and 2, the
    // crossings (0.75, 1) and (1.5, 2) give reaches of 0.75 and 1.5. The larger wins, so the slide
    // is (1.5, 0).
    const double a = reach(B[0], B[1], right ? B[1] : B[0]);
    const double b = reach(B[2], B[3], right ? B[2] : B[3]);
    if (a < 0.0 && b < 0.0) return {0.0, 0.0};
    return mulL(u, std::max(a, b));
}

void CZlLtext::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    CZlBase* base = layoutBase(grp);
    const double s = plotScale(base);
    const int numeric = leaderNumeric(base);
    // 1-2: the reference point turned about the knee, the block lift.
    tyTEXTVOL vol;
    tagDVT2D ref;
    ckGetTextVt(base, &ref, &vol);
    ref = turnL(ref, m_vtKnee, m_font.m_vtDir);
    double ox = 0.0, oy = 0.0;
    if (ckGetMLAOffset(base, &ox, &oy)) ref = addL(ref, {ox, oy});
    // Text box and region at that point.
    CKDReg2D text(ref);
    const bool hasText = !m_str.isEmpty() && base;
    // The order of the test keeps a null database from being used. If the text cannot be laid out,
    // the box collapses to the reference point instead of keeping old corners.
    if (!hasText ||
        !base->ckCalReg2D_AText(&ref, int(m_str.size()) + 1, chLtext(m_str), &m_font, &text, m_vtBox, numeric, 1))
        std::fill(m_vtBox, m_vtBox + 4, ref);
    // 3: the shelf as long as the measured width.
    const double W = hasText ? vol.m_dWidth : 0.0;
    tagDVT2D u{};
    // A shelf of no length takes its direction from the font by way of unitShelfEnd. If that is
    // zero as well, u stays zero and the end falls on the knee.
    if (!unitL(m_vtKnee, m_vtEnd, u)) unitL(m_vtKnee, unitShelfEnd(), u);
    const tagDVT2D was = m_vtEnd;
    m_vtEnd = addL(m_vtKnee, mulL(u, W));
    // 4: the shelf offset.
    const tagDVT2D off = ckCalOffsetHP();
    m_vtEnd = addL(m_vtEnd, off);
    // An end already in place stays as it is: the direction taken afresh from it would move it
    // by rounding on every layout (and on every open).
    const double within = 8 * std::numeric_limits<double>::epsilon() *
                          (std::fabs(m_vtKnee.x) + std::fabs(m_vtKnee.y) + W + std::fabs(off.x) + std::fabs(off.y));
    // The allowance grows with the coordinates: for a knee at (1000, 1000), a width of 50 and no
    // offset it is about 3.6e-12.
    if (std::fabs(m_vtEnd.x - was.x) <= within && std::fabs(m_vtEnd.y - was.y) <= within) m_vtEnd = was;
    // The box moves only now because ckCalOffsetHP had to see it unshifted. The text region is
    // then rebuilt from the moved corners.
    for (tagDVT2D& c : m_vtBox) c = addL(c, off);
    text = CKDReg2D(m_vtBox[0]);
    text.kExpand(4, m_vtBox);
    // Stored in paper units, so readers multiply by the plot scale again: an offset of 150 at
    // scale 100 is kept as 1.5.
    m_font.m_dRefOffX = off.x / s;
    m_font.m_dRefOffY = off.y / s;
    // 5: tip, knee, the text region widened, the terminal mark.
    m_reg = CKDReg2D(m_vtTip);
    m_reg.kExpand(m_vtKnee);
    if (hasText) {
        text.kExpand(s);
        m_reg.kExpand(text);
    }
    if (m_byTermKind != 0) CZlDim::ckExpandReg2D_TermMark(&m_reg, m_byTermKind, m_vtTip, m_vtKnee, m_dTermSize * s);
    // 6: the underlines.
    if (hasText) {
        CZlSubGrp sub;
        // This has to follow the storing of the reference offset, since the underlines are shifted
        // by the values in m_font.
        const int n = _kStackTextUnderLines(base, m_vtKnee, m_vtKnee, &m_font, m_str, int(m_str.size()) + 1, &sub, 0);
        for (int i = 0; i < n; ++i)
            if (CZlSubEnt* p = sub.ckGetObj(i)) {
                CKDReg2D r;
                p->ckGetReg2D(&r);
                m_reg.kExpand(r);
            }
    }
    // 7: the box, grown by the clip margin.
    tagDVT2D box[4];
    // The margin goes into a copy, so m_vtBox stays the plain text box that drawing and picking
    // use.
    std::copy(m_vtBox, m_vtBox + 4, box);
    if (ckIsClipText() && m_font.m_dClipRatio > 1.0) _kGrowTextBox(box, clipMargin(base));
    m_reg.kExpand(4, box);
    if (reg) *reg = m_reg;
    _coValidate();
}

int CZlLtext::_kStackTextUnderLines(CZlBase* base, const tagDVT2D& start, const tagDVT2D& centre, _CZlFont* font,
                                   const QString& text, int, CZlSubGrp* sub, int first) {
    // The return value is the next free slot, so a caller can go on stacking from there; with
    // nothing to stack it is first unchanged.
    if (!base || !font || text.isEmpty()) return first;
    const double s = plotScale(base);
    const int numeric = leaderNumeric(base);
    const bool oneBlock = m_byMLA != 0;
    // With m_byMLA set the text is treated as one block and gets a single underline.
    std::vector<QString> lines = oneBlock ? std::vector<QString>{text} : ltextLines(text);
    _CZlFont f = *font;
    std::vector<double> widths(lines.size()), steps(lines.size());
    tyTEXTVOL whole;
    base->_ckGetTextVolume(int(text.size()) + 1, chLtext(text), &f, &whole, numeric, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        tyTEXTVOL v;
        // With placement 7 the first underline spans the whole text width, so it reaches from the
        // far edge to the knee.
        if (i == 0 && f.m_byPlace == 7) {
            v = whole;
        } else if (!lines[i].isEmpty()) {
            base->_ckGetTextVolume(int(lines[i].size()) + 1, chLtext(lines[i]), &f, &v, numeric, 0);
        }
        widths[i] = s * v.m_dWidth;
        steps[i] = (f.m_dLinePitch * s + v.m_dHeight * s) * double(i);
    }
    std::vector<ULine> segs = underlineSegs(lines, widths, steps, s * whole.m_dWidth, f.m_byPlace,
                                            text.contains(QChar(0xE08C)));
    placeSegs(segs, start, centre, f.m_vtDir, {f.m_dRefOffX * s, f.m_dRefOffY * s}, f.m_byPlace);
    int slot = first;
    for (const ULine& u : segs)
        if (sub && sub->ckStackLine(USHORT(slot), u.a, u.b, 0)) ++slot;
    return slot;
}

void CZlLtext::_kDrawTextUnderLines(CKDC* dc, const tagDVT2D& start, const tagDVT2D& centre, _CZlFont* font,
                                    const QString& text, int, CZlSubGrp* sub) {
    if (!dc || !font || text.isEmpty()) return;
    CZlBase* base = surfaceBase(dc);
    const double s = plotScale(base);
    const int numeric = leaderNumeric(base);
    const bool oneBlock = m_byMLA != 0;
    std::vector<QString> lines = oneBlock ? std::vector<QString>{text} : ltextLines(text);
    _CZlFont f = *font;
    static const char16_t kRef[] = u"\u9192";
    tyTEXTVOL ref;
    // One reference character sets the height for the steps, so the lines are evenly spaced
    // whatever characters they hold.
    dc->kGetTextVolume(2, kRef, &f, &ref, numeric, 1, 0);
    tyTEXTVOL whole;
    if (f.m_byPlace == 7) dc->kGetTextVolume(int(text.size()) + 1, chLtext(text), &f, &whole, numeric, 1, 0);
    std::vector<double> widths(lines.size()), steps(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        tyTEXTVOL v;
        if (!lines[i].isEmpty()) dc->kGetTextVolume(int(lines[i].size()) + 1, chLtext(lines[i]), &f, &v, numeric, 1, 0);
        // Widths measured through the drawing surface are used as they come; only the pitch and
        // the stored offset take the plot scale.
        widths[i] = v.m_dWidth;
        steps[i] = (ref.m_dHeight + f.m_dLinePitch * s) * double(i);
    }
    std::vector<ULine> segs =
        underlineSegs(lines, widths, steps, whole.m_dWidth, f.m_byPlace, text.contains(QChar(0xE08C)));
    placeSegs(segs, start, centre, f.m_vtDir, {f.m_dRefOffX * s, f.m_dRefOffY * s}, f.m_byPlace);
    int slot = sub ? sub->ckGetCn() : 0;
    for (const ULine& u : segs) {
        // The lines are drawn and exported only on a surface with a device, while a given group is
        // filled either way.
        if (dc->thisDC()) {
            dc->ckDrawLine(u.a, u.b, 0);
            dc->ckExportDrawLine(u.a, u.b);
        }
        if (sub && sub->ckStackLine(USHORT(slot), u.a, u.b, 0)) ++slot;
    }
}

void CZlLtext::ckCalcPrintFig(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    CZlBase* db = layoutBase(grp);
    const double s = plotScale(db);
    const int n = muTxtGetLineCn(m_str);
    // Room for one underline per text line plus the leader line and the mark, capped at the
    // group's limit. The group is cut to the slots really used once everything is stacked.
    m_pPrintFig = std::make_unique<CZlSubGrp>(USHORT(std::min(n + 4, CZlSubGrp::kMaxPieces)));
    CZlSubGrp* fig = m_pPrintFig.get();
    // The end is left one unit from the knee, and m_reg and m_vtBox end up in page position. The
    // next ckCalReg2D works all three out again from the points and the font.
    m_vtEnd = unitShelfEnd();
    fig->ckStackLine(0, m_vtTip, m_vtKnee, 0);
    int slot = 1;
    _CZlFont f = m_font;
    if (!m_str.isEmpty()) slot = _kStackTextUnderLines(db, m_vtKnee, m_vtKnee, &f, m_str, int(m_str.size()) + 1, fig, slot);
    if (m_byTermKind != 0 && fig->ckStackTermMark(USHORT(slot), m_byTermKind, m_vtTip, m_vtKnee, m_dTermSize * s, 0))
        ++slot;
    fig->ckSetSizeEx(slot);
    const tagDVT2D o = base ? *base : tagDVT2D{0.0, 0.0};
    // The group is turned as a whole, so tip, knee and m_font keep their unturned values and the
    // text position has to be turned separately.
    fig->ckRotate(&o, sin, cos);
    // The text position and direction turned for the page.
    tagDVT2D ref;
    ckGetTextVt(db, &ref, nullptr);
    ref = turnL(ref, m_vtKnee, m_font.m_vtDir);
    _kRotateVt2Ds(1, &ref, &o, sin, cos);
    // Kept without the block lift, which ckPrintStr adds once the direction has been turned as
    // well.
    m_vtPrintTx = ref;
    f.m_vtDir = {f.m_vtDir.x * cos - f.m_vtDir.y * sin, f.m_vtDir.x * sin + f.m_vtDir.y * cos};
    m_reg.kPreReg();
    fig->ckCalReg2D(&m_reg);
    if (!db || m_str.isEmpty()) return;
    // Scaled only after the underlines are stacked, because _kStackTextUnderLines applies the plot
    // scale itself and would otherwise count it twice.
    db->ckScaleFont(&f);
    double tanSlant = 0.0;
    const int slant = _kGetATextTanSlan(f.m_dSlant, &tanSlant);
    tyTEXTVOL vol;
    db->_ckGetTextVolume(int(m_str.size()) + 1, chLtext(m_str), &f, &vol, 1, slant);
    _kGetATextBox(m_vtBox, &m_vtPrintTx, f.m_dHeight, f.m_vtDir.x, f.m_vtDir.y, &vol, f.m_byPlace, tanSlant, slant);
    const tagDVT2D off{m_font.m_dRefOffX * s, m_font.m_dRefOffY * s};
    // The slide must turn with the page: for a quarter turn, sin 1 and cos 0, an offset of (1.5,
    // 0) becomes (0, 1.5).
    const tagDVT2D offT{off.x * cos - off.y * sin, off.x * sin + off.y * cos};
    for (tagDVT2D& c : m_vtBox) c = addL(c, offT);
    m_reg.kExpand(4, m_vtBox);
}

// ---------------------------------------------------------------- drawing

int CZlLtext::ckDraw(CKDC* dc) {
    if (!dc) return 1;
    CZlBase* base = dc->thisDbBase();
    // The figure goes first because ckDrawFig lays the text out again when not printing, and
    // ckDrawStr then uses that box and offset.
    if (ckIsDrawFig(dc) && ckDrawAttrA(dc, base, 1)) ckDrawFig(dc);
    if (ckDrawAttrA(dc, base, 2)) ckDrawStr(dc);
    return 1;
}

int CZlLtext::ckDrawFig(CKDC* dc) {
    if (!dc || !ckIsDrawFig(dc)) return 1;
    const tagDVT2D saved = m_vtEnd;
    // Put back at the end, so drawing leaves m_vtEnd as it was. No line to it is drawn: the
    // underline of the first text line forms the shelf, and an empty text shows just the leader
    // and its mark.
    m_vtEnd = unitShelfEnd();
    const double s = plotScale(surfaceBase(dc));
    if (m_byTermKind != 0) zldraw::ckDrawTermMark(dc, m_byTermKind, m_vtTip, m_vtKnee, m_dTermSize * s);
    dc->ckDrawLine(m_vtTip, m_vtKnee, 0);
    dc->ckExportDrawLine(m_vtTip, m_vtKnee);
    if (!m_str.isEmpty()) {
        _CZlFont f = m_font;
        _kDrawTextUnderLines(dc, m_vtKnee, m_vtKnee, &f, m_str, int(m_str.size()) + 1, nullptr);
        if (!dc->IsPrinting()) ckCalReg2D(nullptr, dc->thisEntGrp());
    }
    m_vtEnd = saved;
    return 1;
}

int CZlLtext::ckDrawStr(CKDC* dc) {
    if (!dc) return 1;
    // With the figure switched off, ckDrawFig has not run the layout, so it is done here before
    // m_vtBox and the offset are used.
    if (!ckIsDrawFig(dc)) ckCalReg2D(nullptr, dc->thisEntGrp());
    if (!ckIsDrawStr(dc) || m_str.isEmpty()) return 1;
    CZlBase* base = surfaceBase(dc);
    const tagDVT2D at = drawnTextPoint(base);
    _CZlFont f = m_font;
    // The clip setting belongs to the shared surface, so the old value is put back after the text.
    const int old = dc->ckSetTextClip(0);
    dc->kDrawText(&at, m_vtBox, int(m_str.size()) + 1, chLtext(m_str), &f, leaderNumeric(base), 1, 0, 1, nullptr);
    dc->ckSetTextClip(old);
    return 1;
}

int CZlLtext::ckPrintFig(CKDC* dc) {
    if (!dc || !ckIsDrawFig(dc)) return 1;
    CZlBase* base = surfaceBase(dc);
    double a = 0.0;
    tagDVT2D o{0.0, 0.0};
    if (base) {
        base->ckGetPrintAngle(&a);
        base->ckGetPrintOrgVt(&o);
    }
    // The page is turned by the negative print angle about the print origin. Without a database
    // both stay zero and the figure is not turned.
    ckCalcPrintFig(&o, std::sin(-a), std::cos(-a), dc->thisEntGrp());
    return m_pPrintFig ? m_pPrintFig->ckDraw(dc) : 0;
}

int CZlLtext::ckPrintStr(CKDC* dc) {
    if (!dc || !ckIsDrawStr(dc) || m_str.isEmpty()) return 1;
    CZlBase* base = surfaceBase(dc);
    double a = 0.0;
    tagDVT2D o{0.0, 0.0};
    if (base) {
        base->ckGetPrintAngle(&a);
        base->ckGetPrintOrgVt(&o);
    }
    // The text position and box come from ckCalcPrintFig. When the figure is printed, ckPrintFig
    // must have run before this; when it is switched off, they are built here.
    if (!ckIsDrawFig(dc)) ckCalcPrintFig(&o, std::sin(-a), std::cos(-a), dc->thisEntGrp());
    const tagDVT2D dir = m_font.m_vtDir;
    // The direction is changed in m_font itself because ckGetMLAOffset reads it there, and the
    // copy for drawing is taken afterwards. It must be restored before returning, or each print
    // would turn the text further.
    m_font.m_vtDir = zlTurnDir(dir, -a);
    tagDVT2D at = m_vtPrintTx;
    double ox = 0.0, oy = 0.0;
    if (ckGetMLAOffset(base, &ox, &oy)) at = addL(at, {ox, oy});
    _CZlFont f = m_font;
    const tagDVT2D off = zlTurnDir({f.m_dRefOffX, f.m_dRefOffY}, -a);
    f.m_dRefOffX = off.x;
    f.m_dRefOffY = off.y;
    const int old = dc->ckSetTextClip(0);
    dc->kDrawText(&at, m_vtBox, int(m_str.size()) + 1, chLtext(m_str), &f, leaderNumeric(base), 1, 0, 1, nullptr);
    dc->ckSetTextClip(old);
    m_font.m_vtDir = dir;
    return 1;
}

int CZlLtext::ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) { return clipTextBox(dc, m_vtBox, out); }

// ---------------------------------------------------------------- geometry

int CZlLtext::ckGetReg2D(CKDReg2D* reg) {
    // Hands out the region as last computed; nothing is measured here.
    if (reg) *reg = m_reg;
    return 1;
}

void CZlLtext::ckMove(double dx, double dy) {
    for (tagDVT2D* p : {&m_vtTip, &m_vtKnee, &m_vtEnd}) {
        p->x += dx;
        p->y += dy;
    }
    coInvalidate();
}

void CZlLtext::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    // The base point is copied first because it may be one of this leader's own points, which the
    // loop changes. Text height and mark size are not scaled.
    const tagDVT2D b = *base;
    for (tagDVT2D* p : {&m_vtTip, &m_vtKnee, &m_vtEnd}) _kScaleVt2D(p, &b, f);
    coInvalidate();
}

void CZlLtext::dirFromShelf() {
    tagDVT2D u;
    // With no shelf to read, direction and placement stay as they are.
    if (!unitL(m_vtKnee, m_vtEnd, u)) return;
    const double c = u.x, t = u.y;
    // Keeps the text readable: the direction never points left, and a vertical one points up. A
    // shelf along (-0.6, 0.8) gives direction (0.6, -0.8) with placement 7, so the text still runs
    // back from the knee along the shelf.
    const double t2 = std::fabs(c) < 1e-6 ? std::fabs(t) : (c < 0 ? -t : t);
    m_font.m_vtDir = {std::fabs(c), t2};
    const bool byY = std::fabs(m_vtKnee.x - m_vtEnd.x) < 1e-6;
    const bool forward = byY ? m_vtKnee.y <= m_vtEnd.y : m_vtKnee.x <= m_vtEnd.x;
    m_font.m_byPlace = forward ? 1 : 7;
}

void CZlLtext::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    const tagDVT2D b = *base;
    for (tagDVT2D* p : {&m_vtTip, &m_vtKnee, &m_vtEnd}) _kRotateVt2Ds(1, p, &b, sin, cos);
    dirFromShelf();
    coInvalidate();
}

void CZlLtext::_ckMirror(double a) {
    // Reflection in the horizontal line y = a: with a = 10, a point at 7 goes to 13. The
    // characters are not reversed; dirFromShelf chooses a readable direction for the new shelf.
    for (tagDVT2D* p : {&m_vtTip, &m_vtKnee, &m_vtEnd}) p->y = 2.0 * a - p->y;
    dirFromShelf();
    coInvalidate();
}

void CZlLtext::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    const tagDVT2D b = *base;
    for (tagDVT2D* p : {&m_vtTip, &m_vtKnee, &m_vtEnd}) {
        // The axis is turned level, the point reflected in it, and the turn undone. For an upright
        // axis through the origin, sin 1 and cos 0, the point (2, 0) goes to (0, -2), then (0, 2),
        // then (-2, 0).
        _kRotateVt2Ds(1, p, &b, -sin, cos);
        p->y = 2.0 * b.y - p->y;
        _kRotateVt2Ds(1, p, &b, sin, cos);
    }
    dirFromShelf();
    coInvalidate();
}

void CZlLtext::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    // The layout comes first because ckCalcPrintFig takes the shelf offset from m_font.
    ckCalReg2D(nullptr, grp);
    ckCalcPrintFig(base, sin, cos, grp);
}

tagDVT2D* CZlLtext::ckGetMovKnots(int* count) {
    if (count) *count = 3;
    // Callers reach all three points from this address, so m_vtTip, m_vtKnee and m_vtEnd must stay
    // next to each other and in this order in the class. The same holds for ckGetPaFeatureVts.
    return &m_vtTip;
}

int CZlLtext::ckGetFeatureVts(tagDVT2D* out) {
    // A given array needs room for three points; with null only the count is returned.
    if (out) {
        out[0] = m_vtTip;
        out[1] = m_vtKnee;
        out[2] = m_vtEnd;
    }
    return 3;
}

int CZlLtext::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    ckGetFeatureVts(out);
    if (count) *count = 3;
    return 1;
}

tagDVT2D* CZlLtext::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    // One array serves all leaders, so a change made through kinds would show in each of them.
    static BYTE s_kinds[3] = {0, 0, 0xFC};
    if (n) *n = 3;
    if (kinds) *kinds = s_kinds;
    if (flag) *flag = 0;
    return &m_vtTip;
}

int CZlLtext::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) {
    if (!pt || i < 0 || i > 2) return 0;
    tagDVT2D* pts[3] = {&m_vtTip, &m_vtKnee, &m_vtEnd};
    tagDVT2D& p = *pts[i];
    if (std::fabs(pt->x - p.x) < 1e-6 && std::fabs(pt->y - p.y) < 1e-6) return 0;
    const tagDVT2D moved = subL(*pt, p);
    p = *pt;
    // The shelf travels with the knee and keeps its length and direction.
    if (i == 1) m_vtEnd = addL(m_vtEnd, moved);
    if (i == 2) {
        const tagDVT2D d = subL(m_vtEnd, m_vtKnee);
        const double len = std::hypot(d.x, d.y);
        const double deg = std::atan2(d.y, d.x) * 57.29577951308232;
        const double q = deg / 90.0;
        // Rounds to the nearest quarter turn, halves away from zero, and keeps the length. A shelf
        // of (3, 4) is 5 long at about 53 degrees, so it becomes (0, 5). The layout below then
        // sets the length from the text width, so only the direction of the drag lasts.
        const double snapped = (q < 0 ? -std::floor(-q + 0.5) : std::floor(q + 0.5)) * 90.0;
        if (len >= 1e-6) {
            const double r = snapped * 0.017453292519943295;
            m_vtEnd = addL(m_vtKnee, {len * std::cos(r), len * std::sin(r)});
        }
    }
    if (i >= 1) {
        const tagDVT2D d = subL(m_vtEnd, m_vtKnee);
        // The text direction is level or upright, and placement 7 marks a shelf going left or
        // down. Equal extents count as upright.
        if (std::fabs(d.x) > std::fabs(d.y)) {
            m_font.m_vtDir = {1.0, 0.0};
            m_font.m_byPlace = d.x < 0 ? 7 : 1;
        } else {
            m_font.m_vtDir = {0.0, 1.0};
            m_font.m_byPlace = d.y < 0 ? 7 : 1;
        }
    }
    ckCalReg2D(nullptr, grp);
    return 1;
}

// ---------------------------------------------------------------- picking

int CZlLtext::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    if (!pt || !coIsSelPossible()) return 0;
    const double t = _kGetSelectTolr();
    // A cheap test against the stored region, widened by the tolerance, before the pieces are
    // built.
    if (!m_reg.kIsInSide(*pt, t)) return 0;
    double best = _CKMVar::sm_dMAX;
    int bestPart = 0;
    bool hit = false;
    const auto take = [&](double d, int code) {
        // A strict comparison, so on equal distances the earlier candidate wins and the text box
        // comes before the lines.
        if (d < best) {
            best = d;
            bestPart = code;
            hit = true;
        }
    };
    int p = 0;
    double d = 0.0;
    if (_kSelectBox(pt, m_vtBox, &p, &d)) take(d, 0x04000001);
    CZlSubGrp sub;
    sub.ckInit(4);
    sub.ckStackLine(0, m_vtTip, m_vtKnee, 0);
    sub.ckStackLine(1, m_vtEnd, m_vtKnee, 0);
    sub.ckStackLine(2, m_vtBox[0], m_vtBox[1], 0);
    // The shelf reports the same code as the leader line, and the lower box edge the same code as
    // the text. _coGetSelGtSubVt reads these codes.
    const int codes[3] = {0x04000000, 0x04000000, 0x04000001};
    for (int i = 0; i < 3; ++i)
        if (CZlSubEnt* s = sub.ckGetObj(i); s && s->ckSelect(pt, &p, &d)) take(d, codes[i]);
    if (CZlBase* base = _kGetSelectCZlBase(); base && m_byTermKind != 0 &&
        sub.ckStackTermMark(3, m_byTermKind, m_vtTip, m_vtKnee, m_dTermSize * plotScale(base), 0))
        if (sub.ckGetObj(3)->ckSelect(pt, &p, &d)) take(d, 2);
    // The distances are squares, hence the comparison with t * t, and dist is handed out squared
    // as well.
    if (!hit || !(best <= t * t)) return 0;
    if (part) *part = bestPart;
    if (dist) *dist = best;
    return 1;
}

int CZlLtext::ckSelectCross(const tagDVT2D* line) {
    if (!line || !coIsSelPossible()) return 0;
    tagDVT2D x[2];
    // The text box is tried first; the leader line and the mark are stacked only when it is not
    // crossed.
    if (_kGetCrossVtP2LnPoly(x, line, 4, m_vtBox, 1, 1) > 0) return 1;
    CZlSubGrp sub;
    sub.ckInit(2);
    sub.ckStackLine(0, m_vtTip, m_vtKnee, 0);
    if (CZlBase* base = _kGetSelectCZlBase(); base && m_byTermKind != 0)
        sub.ckStackTermMark(1, m_byTermKind, m_vtTip, m_vtKnee, m_dTermSize * plotScale(base), 0);
    return sub._ckSelectCross(line, 1) > 0 ? 1 : 0;
}

int CZlLtext::_coGetSelGtSubVt(DWORD part, const tagDVT2D&, int& n, tagDVT2D* pts, tagDVT2D* seg) {
    // Accepts the leader and text codes of ckSelect. The mark's code 2 has no 0x04 in its top byte
    // and is refused.
    if ((part >> 24) != 0x04 || (part & 0xFFFF) > 2) return 0;
    if (pts) {
        pts[0] = m_vtTip;
        pts[1] = m_vtKnee;
    }
    if ((part & 0xFFFF) > 0) {
        // The shelf is rebuilt from the lower box edge and set off from the knee, reversed for
        // placement 7. A box edge from (-30, 1) to (0, 1) with the knee at (0, 0) gives (-30, 0).
        tagDVT2D v = subL(m_vtBox[1], m_vtBox[0]);
        if (m_font.m_byPlace >= 7) v = mulL(v, -1.0);
        const tagDVT2D third = addL(m_vtKnee, v);
        if (pts) pts[2] = third;
        n = 3;
        if (seg) {
            seg[0] = m_vtKnee;
            seg[1] = third;
        }
    } else {
        n = 2;
        if (seg) {
            seg[0] = m_vtTip;
            seg[1] = m_vtKnee;
        }
    }
    return 3;
}

// ---------------------------------------------------------------- defaults and attributes

void CZlLtext::ckLoadDef(CZlBase* base, int part) {
    // Part -1 loads everything, 0 the general attributes and 1 the leader attributes. The block
    // flag is cleared whichever part is asked for.
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    m_byMLA = 0;
    if (!(part == -1 || part == 1)) return;
    _CZlPointrerAttr attr;
    // When the defaults cannot be loaded, the mark keeps its size and kind.
    if (!zlLoadPointerDef(base, m_font, 1, attr)) return;
    m_dTermSize = attr.m_dTermSize;
    m_byTermKind = attr.m_byTermKind;
}

int CZlLtext::ckGetCZlPointrerAttr(_CZlPointrerAttr* attr) { return zlGetTermAttr(m_dTermSize, m_byTermKind, attr); }

// Takes over just the mark's size and kind. The region depends on both and is not recomputed here.
void CZlLtext::setPointerAttr(const _CZlPointrerAttr& a) {
    m_dTermSize = a.m_dTermSize;
    m_byTermKind = a.m_byTermKind;
}
