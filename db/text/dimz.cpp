/*
 * Handles coordinate dimensions: kind 24 draws two axis marks with a text each at an origin, and
 * kinds 25 and 26 label a point through a leader. P0 to P3 are positions, but P4 is a direction,
 * so transforms move four points and treat P4 separately. The first value text lives in the base
 * class and the second in m_yText, and methods taking a selector switch between them. Transforms
 * that alter the measured values must read them before the points change, and _ckRewriteTexts then
 * carries the texts over. For kind 24, ckCalReg2D leaves the font in the state that
 * _ckDrawOrgTexts starts from.
 */
#include "db/text/dimz.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/kdc.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace dimgeo;

namespace {

CZlBase* dimzBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

// Both characters are in Unicode's private use area, so they do not clash with ordinary letters or
// digits. The end mark follows each formatted value; the placeholder in a stored text stands where
// the number is to be repeated.
constexpr char16_t kDimzEndMark = 0xE08C;
constexpr char16_t kDimzPlaceholder = 0xE08B;

// The reading direction of a leader direction: (|x|, y) with y turned with x, or |y| when
// the direction is vertical.
tagDVT2D dimzReadable(const tagDVT2D& d) {
    // A direction (-0.6,0.8) becomes (0.6,-0.8), the same line read from left to right, and (0,-1)
    // becomes (0,1).
    const double y = std::fabs(d.x) < kDimTol ? std::fabs(d.y) : (d.x < 0 ? -d.y : d.y);
    return {std::fabs(d.x), y};
}

// Value texts in full-width digits: the drawing's full-width display switch.
bool dimzFullWidth(CZlBase* base) { return base && base->ckGetCZlEnv()->kGetEnvAntDosCv(); }

QString dimzHalfWidth(const QString& s) {
    QString out;
    muStr2HalfWidth(s, out);
    return out;
}

} // namespace

// ---------------------------------------------------------------- construction

CZlDimz::CZlDimz() = default;

// The buffers behind ckGetPaFeatureVts are not copied here, since that method refills them on each
// call.
CZlDimz::CZlDimz(const CZlDimz& o)
    : CZlDim(o), m_termLength(o.m_termLength), m_markHeight(o.m_markHeight), m_overshoot(o.m_overshoot),
      m_yText(o.m_yText), m_yValPostTop(o.m_yValPostTop), m_yValPostLast(o.m_yValPostLast) {
    std::copy(o.m_pts, o.m_pts + 5, m_pts);
    std::copy(o.m_yTextBox, o.m_yTextBox + 4, m_yTextBox);
}

CZlDimz& CZlDimz::operator=(const CZlDimz& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    std::copy(o.m_pts, o.m_pts + 5, m_pts);
    m_termLength = o.m_termLength;
    m_markHeight = o.m_markHeight;
    m_overshoot = o.m_overshoot;
    m_yText = o.m_yText;
    std::copy(o.m_yTextBox, o.m_yTextBox + 4, m_yTextBox);
    m_yValPostTop = o.m_yValPostTop;
    m_yValPostLast = o.m_yValPostLast;
    return *this;
}

CZlDimz::~CZlDimz() = default;

int CZlDimz::ckType() {
    return 71;
}

CKObjZil* CZlDimz::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

// ---------------------------------------------------------------- value texts

QString* CZlDimz::ckValueText(int which) {
    // Callers get the live string, and _ckRewriteTexts writes through it.
    return which == 0 ? &m_strAttr.m_str : &m_yText;
}

const tagDVT2D* CZlDimz::_ckSecondTextBox() {
    // The box has no meaning without a second text, so null tells callers there is only one.
    return m_yText.isEmpty() ? nullptr : m_yTextBox;
}

int CZlDimz::ckGetValPostTop(int which) {
    return which ? m_yValPostTop : CZlDim::ckGetValPostTop(0);
}

int CZlDimz::ckGetValPostLast(int which) {
    return which ? m_yValPostLast : CZlDim::ckGetValPostLast(0);
}

void CZlDimz::ckSetValPost(int top, int last, int which) {
    // Selector 0 belongs to the base class and any other value to the second text; the other post
    // methods split the same way.
    if (!which) return CZlDim::ckSetValPost(top, last, 0);
    m_yValPostTop = top;
    m_yValPostLast = last;
}

void CZlDimz::ckClearValPost(int which) {
    if (!which) return CZlDim::ckClearValPost(0);
    m_yValPostTop = m_yValPostLast = -1;
}

int CZlDimz::ckIsValidValPost(int which) {
    if (!which) return CZlDim::ckIsValidValPost(0);
    // -1 in either position marks the post as unset, so both must be present.
    return m_yValPostTop != -1 && m_yValPostLast != -1 ? 1 : 0;
}

// Joins two ready values into one label. Formats 0, 1 and unknown ones break into two lines, the
// others stay on one: with 10 and 20, format 0 gives X=10 over Y=20, format 2 gives X=10 Y=20,
// format 4 gives (10, 20) and format 5 gives 10,20. The full-width switch changes prefixes and
// most separators only; the digits must come in the wanted width.
QString CZlDimz::s_ckFormatDimzText(int format, bool full, const QString& x, const QString& y, bool endMark) {
    QString px, py;
    switch (format) {
    case 0: case 2:
        px = full ? QStringLiteral("\uFF38\uFF1D") : QStringLiteral("X=");
        py = full ? QStringLiteral("\uFF39\uFF1D") : QStringLiteral("Y=");
        break;
    case 1: case 3:
        px = full ? QStringLiteral("\uFF38 ") : QStringLiteral("X ");
        py = full ? QStringLiteral("\uFF39 ") : QStringLiteral("Y ");
        break;
    case 4:
        px = full ? QStringLiteral("\uFF08") : QStringLiteral("(");
        break;
    default:
        break;
    }
    QString a = px + x, b = py + y;
    // The marks go in before the separators, so each sits directly behind its own number, ahead of
    // a comma or closing bracket.
    if (endMark) {
        a += QChar(kDimzEndMark);
        b += QChar(kDimzEndMark);
    }
    switch (format) {
    case 4: return a + QStringLiteral(", ") + b + (full ? QStringLiteral("\uFF09") : QStringLiteral(")"));
    case 5: return a + (full ? QStringLiteral("\uFF0C") : QStringLiteral(",")) + b;
    case 2: case 3: return a + (full ? QStringLiteral("\u3000") : QStringLiteral(" ")) + b;
    default: return a + QStringLiteral("\r\n") + b;
    }
}

QString CZlDimz::_ckGetFormatedDimText(CZlEntGrp* grp, const QString& x, const QString& y, int endMark) {
    return s_ckFormatDimzText(ckValueFormat(), dimzFullWidth(dimzBase(grp)), x, y, endMark != 0);
}

QString CZlDimz::ckCalDimzValueStr(CZlEntGrp* grp, int endMark) {
    QString x;
    ckCalDimnValueStr(grp, &x, 0);
    // Only kind 25 shows two values; for the others the first text is the whole label.
    if (m_dimAttr.m_byKind != 25) return x;
    QString y;
    ckCalDimnValueStrY(grp, &y);
    return _ckGetFormatedDimText(grp, x, y, endMark);
}

// Builds the second text from the present points. A fixed text is returned as converted; an empty
// or no longer matching one is replaced in m_yText by the new automatic text. A matching one keeps
// the user's words around the number, and that result goes to out only, leaving m_yText in its
// stored form.
int CZlDimz::ckCalDimnValueStrY(CZlEntGrp* grp, QString* out) {
    QString local;
    QString& res = out ? *out : local;
    CZlBase* base = dimzBase(grp);
    const bool full = dimzFullWidth(base);
    int n = 0;
    const tagDVT2D* pts = ckGetPaFeatureVts(&n, nullptr, nullptr);
    const double a = s_ckGetDimnAutoValue(m_dimAttr.m_byKind, pts, 1);
    CZlDimExAttr attr;
    ckGetCZlDimExAttr(base, &attr);
    const double factor = 1.0 / ckGetDimScale();
    // The conversion receives the stored text in the string that it also returns its result in, so
    // this has to precede the call.
    res = m_yText;
    const int len = ckDimValueToText(grp, a, res, &attr, factor);
    if (m_dimAttr.kmDimA_textFlag()) return len;
    if (m_yText.isEmpty()) {
        m_yText = res;
        return len;
    }
    // The comparison works on half-width characters, and f and g are positions in this converted
    // text, so the pieces are cut from it and not from m_yText.
    const QString work = dimzHalfWidth(m_yText);
    int f = 0, g = 0, mark = 0;
    if (!ckIsSameAutoValueStr(grp, work, &f, &g, &mark, 1)) {
        m_yText = res;
        return len;
    }
    const QString number = _ckMergeNumber(grp, a, res, attr, factor, full);
    // g is the last character of the number. For L12.5mm, f is 1 and g is 4, so a new number 13.0
    // gives L13.0mm; placeholders in the tail receive the same number.
    QString tail = g + 1 <= work.size() ? work.mid(g + 1) : QString();
    tail.replace(QChar(kDimzPlaceholder), number);
    QString result = work.left(f) + number + tail;
    if (full) {
        QString wide;
        if (muStr2FullWidthTvHarlo(result, wide) > 0) result = wide;
    }
    // The limit is applied last, after widening has given the text its final form.
    if (result.size() > kMaxValueText) result.truncate(kMaxValueText);
    res = result;
    return int(res.size());
}

// Takes a typed second text. Empty input stores the automatic text and leaves the fixed flag
// alone; other input is cut to the limit and compared with the measured value.
void CZlDimz::ckOpInDimValueStrY(CZlEntGrp* grp, const CZlDimExAttr* attr, const QString* typed) {
    if (!attr) return;
    if (attr->m_dBreakValue >= 1e-6) ckSetDimBreak(attr->m_dBreakValue, 1);
    CZlDimExAttr plain = *attr;
    // The fixed flag is cleared in a copy, so the automatic text is formed from the measurement
    // and the caller's attributes stay untouched.
    plain.m_byFixedText = 0;
    QString autoText;
    ckDimValueToText(grp, ckGetDimnAutoValue(1), autoText, &plain, 1.0 / ckGetDimScale());
    if (!typed || typed->isEmpty()) {
        m_yText = autoText;
        return;
    }
    m_yText = *typed;
    if (m_yText.size() > kMaxValueText) m_yText.truncate(kMaxValueText);
    const QString probe = dimzFullWidth(dimzBase(grp)) ? dimzHalfWidth(m_yText) : m_yText;
    int s = 0, e = 0, mk = 0;
    const bool same = ckIsSameAutoValueStr(grp, probe, &s, &e, &mk, 1) != 0;
    // Both texts share one fixed flag. It can only be switched on here, so a matching second text
    // does not undo a fixed first one.
    m_dimAttr.ckSetDimA_textFlag(m_dimAttr.kmDimA_textFlag() || !same);
}

QString CZlDimz::ckDimDisplayText(CZlEntGrp* grp, int selector) {
    // A hidden origin shows no text at all, whatever strings it still stores.
    if (ckIsHiddenOrigin()) return {};
    if (m_dimAttr.m_byKind == 25) return ckCalDimzValueStr(grp, 1);
    return CZlDim::ckDimDisplayText(grp, selector);
}

void CZlDimz::ckCalDimzTextBox(CZlEntGrp* grp, const tagDVT2D* anchor) {
    ckCalDimTextBox(grp, anchor, 0, m_textBox);
}

int CZlDimz::ckGetDimzOrgTextVt(CZlBase* base, tagDVT2D* out1, tagDVT2D* out2, const tagDVT2D* origin) {
    if (m_dimAttr.m_byKind != 24) return 0;
    const double s = dimenv::plotScale(base);
    const tagDVT2D o = origin ? *origin : m_pts[0];
    // These are the tips of the two axis arrows in ckCalcDrawFig and must follow the same
    // formulas. At scale 1 with terminal length 3, mark height 5 and origin (0,0), the first is
    // (10.5,-5) and the second (-5,10.5).
    if (out1) *out1 = {o.x + 3.5 * s * m_termLength, o.y - s * m_markHeight};
    if (out2) *out2 = {o.x - s * m_markHeight, o.y + 3.5 * s * m_termLength};
    return 1;
}

// Sets the place code and offset a text has before anyone moves it. They go straight into the
// font, so a caller that wants to keep its own values must save them first. Kind 24 returns with
// font and outputs untouched, so x and y must be initialised by the caller.
void CZlDimz::_ckCalDimzStdTextRefOffset(CZlBase* base, double* x, double* y) {
    const double e = dimenv::textOffset(base);
    const int kind = m_dimAttr.m_byKind;
    int code = 0;
    tagDVT2D o{0.0, 0.0};
    if (kind == 26) {
        // The text goes to the side the leader points to, with the change from sideways to up or
        // down at 30 degrees. Direction (0.8,0.6) gives code 4 and offset (0,e); a flatter
        // (0.96,0.28) gives code 2 and (e,0). The exact limits of 0.5 are split so that opposite
        // directions get opposite places.
        tagDVT2D d = dimUnit(sub(m_pts[2], m_pts[1]), {0.0, 0.0}, 0.0);
        if (d.x < 0) {
            if (d.y <= -0.5) code = 6, o = {0.0, -e};
            else if (d.y > 0.5) code = 4, o = {0.0, e};
            else code = 8, o = {-e, 0.0};
        } else {
            if (d.y < -0.5) code = 6, o = {0.0, -e};
            else if (d.y >= 0.5) code = 4, o = {0.0, e};
            else code = 2, o = {e, 0.0};
        }
    } else if (kind == 25) {
        code = m_dimAttr.m_byLeaderMode == 2 ? 1 : 7;
        const tagDVT2D r = dimzReadable(m_pts[4]);
        // The left normal of the readable direction lifts the text off its line: direction (1,0)
        // gives offset (0,e).
        tagDVT2D v{-r.y, r.x};
        // Rounding residue and a negative zero from -r.y are turned into a plain zero.
        if (std::fabs(v.x) < 1e-10) v.x = 0.0;
        if (std::fabs(v.y) < 1e-10) v.y = 0.0;
        o = mul(v, e);
    } else {
        return;
    }
    _CZlFont& f = m_strAttr.m_font;
    f.m_byPlace = BYTE(code);
    f.m_dRefOffX = o.x;
    f.m_dRefOffY = o.y;
    if (x) *x = o.x;
    if (y) *y = o.y;
}

// ---------------------------------------------------------------- geometry

int CZlDimz::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D*) {
    return _ckChxEntPntDimbdr(grp, q, keep, m_pts);
}

void CZlDimz::ckMakeDimText(CZlEntGrp* grp) {
    if (m_dimAttr.m_byKind == 24) return;
    CZlBase* base = dimzBase(grp);
    ckCalDimnValueStr(grp, nullptr, 0);
    // The leader computation gets copies of the mode and of P3; only the end point is taken back,
    // and only on success.
    int mode = m_dimAttr.m_byLeaderMode;
    tagDVT2D end = m_pts[3];
    if (ckGetDimnLlin(base, m_pts, &end, &mode, m_termLength)) {
        m_pts[3] = end;
        _ckCalDimzStdTextRefOffset(base, nullptr, nullptr);
    }
    // Kind 26 always reads horizontally; kind 25 takes its direction from the points.
    if (m_dimAttr.m_byKind == 26) m_strAttr.m_font.m_vtDir = {1.0, 0.0};
    else ckSetTextDir(base, m_pts);
}

CZlSubGrp* CZlDimz::ckCalcDrawFig(CZlEntGrp* grp) {
    const double s = dimenv::plotScale(dimzBase(grp));
    const double T = s * m_termLength, O = s * m_overshoot, M = s * m_markHeight;
    const tagDVT2D* p = m_pts;
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    const bool sw1 = m_dimAttr.kmDimA_sw1() != 0;
    auto fig = std::make_unique<CZlSubGrp>();
    USHORT i = 0;
    // i counts only the pieces that were really stacked and is the next free slot for the
    // following one.
    auto line = [&](const tagDVT2D& a, const tagDVT2D& b, UINT flags) {
        if (fig->ckStackLine(i, a, b, flags)) ++i;
    };
    auto circle = [&](const tagDVT2D& c, double r, UINT flags) {
        if (fig->ckStackCircle(i, c, r, flags)) ++i;
    };
    auto term = [&](int kind, const tagDVT2D& tip, const tagDVT2D& from, UINT flags) {
        if (fig->ckStackTermMark(i, kind, tip, from, T, flags)) ++i;
    };
    if (m_dimAttr.m_byKind == 24) {
        // The origin mark needs both switches; with either one off there is no figure.
        if (!sw1 || !m_dimAttr.kmDimA_sw2()) return nullptr;
        // With P0 (0,0), T 3, O 2 and M 5, A is (-5,0) and its arrow ends at (-5,10.5). The tail
        // runs to (-8.5,0), 2 past the circle of radius 1.5. B is the same construction below the
        // origin, pointing right.
        const tagDVT2D A{p[0].x - M, p[0].y};
        const tagDVT2D At{A.x, A.y + 3.5 * T};
        line(p[0], A, FIG_AXIS);
        line(A, At, FIG_AXIS);
        term(1, At, A, FIG_AXIS);
        line(A, {A.x - (O + T / 2), A.y}, FIG_AXIS);
        circle(A, T / 2, FIG_CIRCLE);
        const tagDVT2D B{p[0].x, p[0].y - M};
        const tagDVT2D Bt{B.x + 3.5 * T, B.y};
        line(p[0], B, FIG_AXIS);
        line(B, Bt, FIG_AXIS);
        term(1, Bt, B, FIG_AXIS);
        line(B, {B.x, B.y - (O + T / 2)}, FIG_AXIS);
        circle(B, T / 2, FIG_CIRCLE);
    } else {
        if (sw1) term(m_dimAttr.m_byTermStart, p[1], p[3], 0);
        // The mark at P1 does not depend on the leader switch, so a point can be marked without a
        // leader. M is the full size: the circle's diameter or the length of each cross stroke.
        if (M >= kDimTol) {
            if (ckMarkKind() == 1) {
                circle(p[1], M / 2, FIG_MARK);
            } else if (ckMarkKind() == 2) {
                line({p[1].x - M / 2, p[1].y}, {p[1].x + M / 2, p[1].y}, FIG_MARK);
                line({p[1].x, p[1].y - M / 2}, {p[1].x, p[1].y + M / 2}, FIG_MARK);
            }
        }
        if (sw1) {
            line(p[1], p[3], FIG_LINE);
            const int lm = m_dimAttr.m_byLeaderMode;
            // Modes 2 and 3 carry the leader on under the text: from P3 along P4 for the width of
            // the text.
            if (lm == 2 || lm == 3)
                line(p[3], add(p[3], mul(dimUnit(p[4], {0.0, 0.0}, 0.0), vol.m_dWidth)), FIG_LEADER);
        }
    }
    // No pieces means null; otherwise the caller owns the figure, as ckCalReg2D does through
    // m_pDrawFig.
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

void CZlDimz::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    if (m_dimAttr.m_byKind != 24) return _ckCalReg2DRad(reg, grp, m_pts[4], 255, m_pts, 1);
    CZlBase* base = dimzBase(grp);
    m_pDrawFig.reset();
    // Points are brought up to date before the figure is built from them, and the old figure is
    // dropped first so that it cannot outlast them.
    if (base && base->ckIsNeedUpdateEnt()) ckChxEntPnt(grp, nullptr, 1, nullptr);
    m_pDrawFig.reset(ckCalcDrawFig(grp));
    _CZlFont& f = m_strAttr.m_font;
    tagDVT2D t1, t2;
    ckGetDimzOrgTextVt(base, &t1, &t2, nullptr);
    // The offset's length is what is stored; its axis depends on the text. Taking the length makes
    // repeated calls agree, since an offset left at (0,2) by the last call again gives 2.
    const double r = std::hypot(f.m_dRefOffX, f.m_dRefOffY);
    f.m_dRefOffX = r;
    f.m_dRefOffY = 0.0;
    f.m_byPlace = 2;
    ckCalDimTextBox(grp, &t1, 0, m_textBox);
    // The second text sits above its arrow. The font stays like this, with place 4 and offset
    // (0,r), and _ckDrawOrgTexts relies on it.
    f.m_dRefOffX = 0.0;
    f.m_dRefOffY = r;
    f.m_byPlace = 4;
    ckCalDimTextBox(grp, &t2, 1, m_yTextBox);
    // Without a figure the region starts from a text corner, so it is valid before the expansions.
    if (m_pDrawFig) m_pDrawFig->ckCalReg2D(&m_reg);
    else m_reg.kInit(m_textBox[0]);
    m_reg.kExpand(4, m_textBox);
    m_reg.kExpand(4, m_yTextBox);
    m_reg.kExpand(m_pts[0]);
    if (reg) *reg = m_reg;
    _coValidate();
}

int CZlDimz::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

tagDVT2D* CZlDimz::ckGetVtVal() {
    return &m_pts[2];
}

int CZlDimz::ckGetHPDir(tagDVT2D* dir) {
    if (dir) *dir = m_pts[4];
    return 1;
}

int CZlDimz::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* pt, int) {
    if (m_dimAttr.m_byKind == 24 || !pt) return 0;
    tagDVT2D* p = m_pts;
    // P2 and P3 are swung about P1 and keep their distances. With P1 (0,0), P3 (5,5) and a target
    // (-4,4) the turn is 90 degrees and P3 becomes (-5,5).
    const double a = std::atan2(pt->y - p[1].y, pt->x - p[1].x) - std::atan2(p[3].y - p[1].y, p[3].x - p[1].x);
    if (m_dimAttr.m_byKind == 25) {
        const tagDVT2D u = dimUnit(sub(*pt, p[1]), {0.0, 0.0}, 0.0);
        // This compares the old leader direction with the new one, so it has to run before P2 is
        // turned.
        const tagDVT2D v = dimUnit(sub(p[2], p[1]), {0.0, 0.0}, 0.0);
        const tagDVT2D w = sub(v, u);
        if (len(w) > kDimTol) {
            auto flips = [](double uc, double vc, double wc) {
                const double pr = uc * vc;
                // A negative product means the component changed sign. From (0.7,0.7) to
                // (-0.7,0.7) x gives -0.49 and y 0.49, so only P4's x is reversed.
                if (std::fabs(pr) >= kDimTol) return pr < 0;
                // A component across zero: the side of u, or of v - u when u has none.
                const double side = std::fabs(uc) < kDimTol ? -wc : uc;
                return (side < 0) != (vc < 0);
            };
            if (flips(u.x, v.x, w.x)) p[4].x = -p[4].x;
            if (flips(u.y, v.y, w.y)) p[4].y = -p[4].y;
        }
    }
    p[2] = turnAbout(p[2], p[1], a);
    p[3] = turnAbout(p[3], p[1], a);
    if (m_dimAttr.m_byLeaderMode == 1) {
        _CZlFont& f = m_strAttr.m_font;
        // An individually set text offset swings with the leader and keeps its distance from the
        // reference.
        const tagDVT2D r = turnAbout({f.m_dRefOffX, f.m_dRefOffY}, {0.0, 0.0}, a);
        f.m_dRefOffX = r.x;
        f.m_dRefOffY = r.y;
    }
    // The points are already in place, so they are passed as their own source with keep set.
    ckChxEntPnt(grp, p, 1, nullptr);
    ckCalReg2D(nullptr, grp);
    return 1;
}

int CZlDimz::coIsSelPossible() {
    if (ckIsHiddenOrigin()) return 0;
    return CZlDim::coIsSelPossible();
}

int CZlDimz::ckDrawStr(CKDC* dc) {
    if (m_dimAttr.m_byKind != 24) return CZlDim::ckDrawStr(dc);
    return _ckDrawOrgTexts(dc, false);
}

int CZlDimz::ckPrintStr(CKDC* dc) {
    if (m_dimAttr.m_byKind != 24) return CZlDim::ckPrintStr(dc);
    return _ckDrawOrgTexts(dc, true);
}

int CZlDimz::_ckDrawOrgTexts(CKDC* dc, bool print) {
    // Having nothing to draw is not a failure: a missing context, hidden strings or the second
    // switch being off also return 1.
    if (!dc || !ckIsDrawStr(dc) || !m_dimAttr.kmDimA_sw2()) return 1;
    CZlBase* base = dc->thisDbBase();
    CZlEntGrp* grp = dc->thisEntGrp() ? dc->thisEntGrp() : (base ? base->thisEntGrp() : nullptr);
    // Besides the figure this prepares the font offset and place that the copy below starts from.
    if (!m_pDrawFig) ckCalReg2D(nullptr, grp);
    tagDVT2D t1, t2;
    ckGetDimzOrgTextVt(base, &t1, &t2, nullptr);
    // All turning and swapping is done on a copy, so printing leaves the stored font unchanged.
    _CZlFont f = m_strAttr.m_font;
    tagDVT2D org{0.0, 0.0};
    double sn = 0.0, cs = 1.0;
    if (print) {
        s_ckPrintTurn(base, &org, &sn, &cs);
        // Offset and text direction are vectors and turn about zero; the two anchors are positions
        // and turn about the print origin.
        const tagDVT2D r = turnAbout({f.m_dRefOffX, f.m_dRefOffY}, {0.0, 0.0}, std::atan2(sn, cs));
        f.m_dRefOffX = r.x;
        f.m_dRefOffY = r.y;
        f.m_vtDir = dimUnit(turnAbout(f.m_vtDir, {0.0, 0.0}, std::atan2(sn, cs)));
        _kRotateVt2Ds(1, &t1, &org, sn, cs);
        _kRotateVt2Ds(1, &t2, &org, sn, cs);
        if (!ckIsDrawFig(dc)) ckPrintCalcFig(&org, sn, cs, grp);
    }
    const int oldClip = dc->ckSetTextClip(0);
    const bool full = dimzFullWidth(base);
    // The string is taken by value because widening replaces it for this drawing only.
    auto draw = [&](QString s, const tagDVT2D& at, tagDVT2D* box) {
        if (s.isEmpty()) return;
        if (full) {
            QString wide;
            if (muStr2FullWidthTvHarlo(s, wide) > 0) s = wide;
        }
        tagDVT2D anchor = at;
        dc->kDrawText(&anchor, box, int(s.size()) + 1, dimenv::chars(s), &f, 1, 1, 0, 1, nullptr);
    };
    f.m_byPlace = 4;
    draw(m_yText, t2, m_yTextBox);
    if (print) {
        // The first text is offset along the printed text direction: length 2 and a sheet turned
        // by 90 degrees give (0,2). On screen the text is horizontal, so swapping (0,2) into (2,0)
        // is enough.
        const double r = std::hypot(f.m_dRefOffX, f.m_dRefOffY);
        f.m_dRefOffX = r * f.m_vtDir.x;
        f.m_dRefOffY = r * f.m_vtDir.y;
    } else {
        std::swap(f.m_dRefOffX, f.m_dRefOffY);
    }
    f.m_byPlace = 2;
    draw(m_strAttr.m_str, t1, m_textBox);
    dc->ckSetTextClip(oldClip);
    return 1;
}

// ckExecuteParam is with the other dimensions' executions (db/text/dim_param.cpp).

// ---------------------------------------------------------------- attributes

void CZlDimz::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    CZlDim::ckGetCZlDimExAttr(base, attr);
    attr->m_byCoordDimLine = BYTE(m_dimAttr.kmDimA_sw1() ? 1 : 0);
    // These two attribute bytes are reused by this type: the leader terminal holds the text format
    // and the second terminal the mark kind.
    attr->m_byCoordFormat = m_dimAttr.m_byLeaderTerm;
    attr->m_byCoordMark = m_dimAttr.m_byTermEnd;
    attr->m_dCoordMarkHeight = m_markHeight;
    attr->m_dTermLength = m_termLength;
    attr->m_dOvershoot = m_overshoot;
}

void CZlDimz::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    if (!attr) return;
    // The base class goes first, so that the assignments below have the last word on the shared
    // bytes.
    CZlDim::ckPutCZlDimExAttr(attr);
    m_dimAttr.ckSetDimA_textFlag(attr->m_byFixedText ? 1 : 0);
    m_dimAttr.m_byKind = attr->m_byKind;
    m_dimAttr.m_byDecimals = attr->m_byDecimals;
    m_dimAttr.m_byLeaderMode = attr->m_byLeaderMode;
    m_dimAttr.ckSetDimA_sw1(attr->m_byCoordDimLine ? 1 : 0);
    m_dimAttr.m_byLeaderTerm = attr->m_byCoordFormat;
    m_dimAttr.m_byTermEnd = attr->m_byCoordMark;
    m_termLength = attr->m_dTermLength;
    m_overshoot = attr->m_dOvershoot;
    m_markHeight = attr->m_dCoordMarkHeight;
}

int CZlDimz::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    if (!attr) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    // The second terminal and leader terminal bytes are the mark kind and format here.
    _CZlDimExMap baseMap = map;
    // With these two bits off the base class does not compare the reused bytes as terminals. The
    // table below uses the unreduced map and checks them under bytes 32 and 33.
    baseMap.m_by[14] &= BYTE(~1);
    baseMap.m_by[17] &= BYTE(~1);
    if (!CZlDim::ckIsSameCZlDimExAttr(attr, &baseMap)) return 0;
    const struct {
        int byte;
        bool same;
    } checks[] = {
        {31, (attr->m_byCoordDimLine != 0) == (m_dimAttr.kmDimA_sw1() != 0)},
        {32, attr->m_byCoordFormat == m_dimAttr.m_byLeaderTerm},
        {33, attr->m_byCoordMark == m_dimAttr.m_byTermEnd},
        {34, attr->m_dCoordMarkHeight == m_markHeight},
        {7, attr->m_dTermLength == m_termLength},
        {3, attr->m_dOvershoot == m_overshoot},
        {27, (attr->m_byFixedText != 0) == (m_dimAttr.kmDimA_textFlag() != 0)},
    };
    for (const auto& c : checks)
        if (map.ckIsOn(c.byte) && !c.same) return 0;
    return 1;
}

int CZlDimz::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    if (!attr) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    // The base class may change both reused bytes as terminals, so they are saved and put back,
    // and only map bytes 32 and 33 can alter them.
    const BYTE mark = m_dimAttr.m_byTermEnd, format = m_dimAttr.m_byLeaderTerm;
    CZlDim::ckChxCZlDimExAttr(grp, attr, &map);
    m_dimAttr.m_byTermEnd = mark;
    m_dimAttr.m_byLeaderTerm = format;
    if (map.ckIsOn(12)) m_dimAttr.m_byKind = attr->m_byKind;
    if (map.ckIsOn(31)) {
        // One byte carries both switches: the low seven bits turn the first on, the top bit turns
        // the second off. 0x01 sets both, 0x81 only the first, and 0x80 clears both.
        m_dimAttr.ckSetDimA_sw1((attr->m_byCoordDimLine & 0x7F) ? 1 : 0);
        m_dimAttr.ckSetDimA_sw2((attr->m_byCoordDimLine & 0x80) ? 0 : 1);
    }
    if (map.ckIsOn(32)) m_dimAttr.m_byLeaderTerm = attr->m_byCoordFormat;
    if (map.ckIsOn(33)) m_dimAttr.m_byTermEnd = attr->m_byCoordMark;
    if (map.ckIsOn(34)) m_markHeight = attr->m_dCoordMarkHeight;
    if (map.ckIsOn(7)) m_termLength = attr->m_dTermLength;
    if (map.ckIsOn(3)) m_overshoot = attr->m_dOvershoot;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- points

int CZlDimz::ckGetFeatureVts(tagDVT2D* out) {
    // A hidden origin offers no points and leaves out unwritten; otherwise null for out just asks
    // for the count.
    if (ckIsHiddenOrigin()) return 0;
    if (out) std::copy(m_pts, m_pts + 4, out);
    return 4;
}

tagDVT2D* CZlDimz::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    // The returned points are a member copy: changing them does not move the dimension, and the
    // next call overwrites them.
    std::copy(m_pts, m_pts + 4, m_paFeature);
    std::fill(m_paKinds, m_paKinds + 4, BYTE(0));
    if (m_dimAttr.m_byKind != 24) m_paKinds[0] = 255;
    if (n) *n = 4;
    if (kinds) *kinds = m_paKinds;
    if (flag) *flag = 1;
    return m_paFeature;
}

int CZlDimz::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    if (ckIsHiddenOrigin()) {
        if (count) *count = 0;
        return 0;
    }
    if (out) std::copy(m_pts, m_pts + 3, out);
    if (count) *count = 3;
    return 1;
}

// ---------------------------------------------------------------- transforms

void CZlDimz::_ckRewriteTexts(CZlEntGrp* grp, const double* before) {
    for (int which = 0; which < 2; ++which) {
        QString* t = ckValueText(which);
        const QString text = ckChxSameAutoValueStr(grp, *t, before[which], which);
        // An empty answer keeps the text as it was.
        if (!text.isEmpty()) *t = text;
    }
    // Positions inside the texts are found again only after both strings are final.
    ckReSetValPost(grp, 0);
    ckReSetValPost(grp, 1);
}

void CZlDimz::ckMove(double dx, double dy) {
    // P4 is a direction and is not affected by a shift.
    _kMoveVt2Ds(4, m_pts, dx, dy);
    coInvalidate();
}

void CZlDimz::ckScale(const tagDVT2D* c, double f, CZlEntGrp* grp) {
    const bool rewrite = m_dimAttr.m_byKind == 25 && !m_dimAttr.kmDimA_textFlag();
    // Measured here, because the scaled points no longer give the old values. Fixed texts and
    // kinds other than 25 are not rewritten.
    const double before[2] = {coGetDimnAutoValue(grp, 0, 0), coGetDimnAutoValue(grp, 0, 1)};
    _kScaleVt2Ds(4, m_pts, c, f);
    ckCalReg2D(nullptr, grp);
    if (rewrite) _ckRewriteTexts(grp, before);
}

void CZlDimz::ckRotate(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    // Turned, a coordinate dimension measures other values: its texts follow as they do when
    // it is mirrored or scaled.
    const bool rewrite = m_dimAttr.m_byKind == 25 && !m_dimAttr.kmDimA_textFlag();
    const double before[2] = {coGetDimnAutoValue(grp, 0, 0), coGetDimnAutoValue(grp, 0, 1)};
    if (m_dimAttr.m_byLeaderMode != 0) {
        _CZlFont& f = m_strAttr.m_font;
        const double x = f.m_dRefOffX, y = f.m_dRefOffY;
        f.m_dRefOffX = x * cs - y * sn;
        f.m_dRefOffY = x * sn + y * cs;
    }
    _kRotateVt2Ds(4, m_pts, c, sn, cs);
    coInvalidate();
    if (rewrite) _ckRewriteTexts(grp, before);
}

void CZlDimz::_ckMirror(double y) {
    tagDVT2D* p = m_pts;
    if (m_dimAttr.ckIsDlfFree()) {
        // A direction cannot be mirrored as a position, so the point one step along it from P3 is
        // mirrored and the difference taken. If P3 (5,2) lands on (5,-2) and q (5.6,2.8) on
        // (5.6,-2.8), P4 turns from (0.6,0.8) into (0.6,-0.8). q must be formed before P3 moves.
        tagDVT2D q = add(p[3], p[4]);
        _kMirrorVt2Ds(4, p, y);
        _kMirrorVt2Ds(1, &q, y);
        p[4] = dimUnit(sub(q, p[3]), {0.0, 0.0}, 0.0);
        m_strAttr.m_font.m_vtDir = dimzReadable(p[4]);
    } else {
        _kMirrorVt2Ds(4, p, y);
    }
    coInvalidate();
}

void CZlDimz::ckMirror(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    tagDVT2D* p = m_pts;
    if (m_dimAttr.m_byKind != 25) {
        _ckMirrorDimFontLfText(sn, cs);
        _kMirrorVT2Ds(4, p, c, sn, cs);
        coInvalidate();
        return;
    }
    // Both values are read while the points are still unmirrored, for the rewriting at the end.
    const double before[2] = {coGetDimnAutoValue(grp, 0, 0), coGetDimnAutoValue(grp, 0, 1)};
    _ckMirrorDimFontLfFree(sn, cs);
    tagDVT2D q = add(p[3], p[4]);
    _kMirrorVT2Ds(1, &q, c, sn, cs);
    _kMirrorVT2Ds(4, p, c, sn, cs);
    // q and P3 are both mirrored by now, so their difference is the mirrored leader direction.
    _ckSetFreeLeader(dimzBase(grp), &p[4], sub(q, p[3]), p[3], p[2]);
    coInvalidate();
    if (!m_dimAttr.kmDimA_textFlag()) _ckRewriteTexts(grp, before);
}

void CZlDimz::cvAnnScale(CZlEntGrp* grp, double f) {
    m_strAttr.m_font.ckAntScale_CZlFont(f);
    _ckMdfAnnScale(grp, f);
    coInvalidate();
}

void CZlDimz::_ckMdfAnnScale(CZlEntGrp* grp, double f) {
    if (m_dimAttr.m_byLeaderMode == 1) {
        _CZlFont& font = m_strAttr.m_font;
        // The standard placement writes into the same font fields, so offset and place are saved
        // across the call.
        const double x = font.m_dRefOffX, y = font.m_dRefOffY;
        const BYTE place = font.m_byPlace;
        double sx = 0.0, sy = 0.0;
        _ckCalDimzStdTextRefOffset(dimzBase(grp), &sx, &sy);
        font.m_byPlace = place;
        // Only the distance from the standard position is scaled: standard 2, present 5 and factor
        // 2 give 8. For kind 24 the standard stays 0 and the whole offset is scaled.
        font.m_dRefOffX = sx + f * (x - sx);
        font.m_dRefOffY = sy + f * (y - sy);
    }
    // The paper sizes are scaled in every leader mode, while the points stay where they are.
    m_termLength *= f;
    m_markHeight *= f;
    m_overshoot *= f;
}
