// Stroke-font text drawing: the character context, the per-character and per-control layout
// steps shared with Qt-font texts, decorations, and the stroke output of the glyphs.

#include "db/draw/kdc_text.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/str_util.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/text/text_string.h"
#include "font/tv_font.h"
#include "platform/codepage.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

// Turns a text string into polylines, arcs and box outlines on a drawing context, using stroke
// glyphs. The drawing entry point measures the text, settles the start point and the context, then
// a loop sends ordinary characters to the glyph step and control codes to the control step. Both
// change one shared context holding pen, baseline, sizes and pending or running decorations. The
// context must be set up after measuring and before the loop. Decorations begin at the first
// character after their control code and are drawn when a control, a line break or the end of the
// text closes them.
int kSymbolStrokeCell(char16_t c) {
    switch (c) {
    case 0xE080: return 0x8563;
    case 0xE081: return 0x8564;
    case 0xE08D: return 0x8565;
    case 0xE092: return 0x8567;
    case 0xE093: return 0x8568;
    case 0xE094: return 0x8569;
    default: return 0;
    }
}

namespace {

// run() treats kSup to kCentre as controls that go to _kDrawTextLeadMF. kSquareCell lies inside
// that range but is excluded, because it is drawn as a character; kJoin lies below the range and
// is drawn too.
constexpr char16_t kJoin = 0xE080, kSup = 0xE082, kSub = 0xE083, kStack = 0xE085, kNormal = 0xE086,
                   kReduce = 0xE087, kReduceEnd = 0xE088, kOver = 0xE089, kUnder = 0xE08A, kEnd = 0xE08C,
                   kSquareCell = 0xE08D, kArcMark = 0xE08E, kExact = 0xE08F, kCentre = 0xE090;
// Fraction of the lost height by which reduced text is lifted. With height 236 and factor 0.5 the
// lift is 236 * 37/236 * 0.5 = 18.5.
constexpr double kMarkFactor = 37.0 / 236.0;
// Glyph units that span one character cell; stroke coordinates are scaled by cell size / kCell.
constexpr double kCell = 236.0;

// Glyph code of a character in the stroke font: 0 none.
int lookUpStrokeCode(char16_t c) {
    // The private symbols are resolved before the code page conversion, so their codes do not
    // depend on it.
    if (const int cell = kSymbolStrokeCell(c)) return cell;
    // Half of a surrogate pair cannot be converted by itself, so it has no glyph.
    if (QChar::isSurrogate(c)) return 0;
    const QByteArray b = plat::fromUnicode(QStringView(&c, 1));
    if (b.size() == 1) {
        const int v = uint8_t(b[0]);
        // A '?' that came from some other character is taken as a failed conversion, not as a
        // question mark to draw.
        return (v == '?' && c != u'?') ? 0 : v;
    }
    if (b.size() != 2) return 0;
    const int lead = uint8_t(b[0]), trail = uint8_t(b[1]);
    if (lead != 0xF0) return (lead << 8) | trail;
    // The user-defined area: its index in the row of 188 trail bytes.
    const int index = trail - 0x40 - (trail >= 0x80 ? 1 : 0);
    // Must come before the index limits: trail 0xD3 has index 146, which the tests below would
    // turn into 0.
    if (trail >= 0xD3 && trail <= 0xD5) return 0x8567 + (trail - 0xD3);
    if (index < 0) return 0;
    // Index 0 (trail 0x40) gives 0x849F and index 93 (trail 0x9E) gives 0x84FC; the next range
    // goes on at 0x8540 for index 94.
    if (index <= 93) return 0x8400 | (index + 0x9F);
    if (index <= 127) return 0x8500 | (index - 30);
    if (index <= 140) return (lead << 8) | trail;
    return 0;
}

// The same through a table filled on first use of each character (-1: no glyph).
int strokeCode(char16_t c) {
    // Zero-initialised, so 0 means "not looked up yet"; that is why a missing glyph has to be
    // stored as -1. Relaxed order is enough because a slot is a self-contained number, and threads
    // that race on it merely repeat the lookup.
    static std::array<std::atomic<int>, 65536> table{};
    std::atomic<int>& slot = table[c];
    int v = slot.load(std::memory_order_relaxed);
    if (v == 0) {
        v = lookUpStrokeCode(c);
        if (v == 0) v = -1;
        slot.store(v, std::memory_order_relaxed);
    }
    return v > 0 ? v : 0;
}

// 0xE084 falls inside the range of control codes, so run() has to test for line ends before it
// tests for controls.
bool isLineEnd(char16_t c) { return c == u'\r' || c == u'\n' || c == 0xE084; }

// Class of a character: 1 full-width comma, 2 period, 3 and 5 squares, 4 joint.
int classOf(char16_t c) {
    switch (c) {
    case 0xFF0C: return 1;
    case u'.':
    case 0xFF0E: return 2;
    case 0x25A1: return 3;
    case kJoin: return 4;
    case kSquareCell: return 5;
    default: return 0;
    }
}

} // namespace

// ---- the character context ----

void _CKChInf::setUp(const tagDVT2D& start, int mirror, int useSlant) {
    m_cos = m_font.m_vtDir.x;
    m_sin = m_font.m_vtDir.y;
    m_code = m_font.m_byPlace;
    m_origin = {start.x + m_font.m_dRefOffX, start.y + m_font.m_dRefOffY};
    m_bMirror = mirror;
    m_off = {0.0, 0.0};
    _kGetTvTextOffset(m_code, m_vol.m_dWidth, m_vol.m_dHeight, &m_off, mirror);
    H = m_font.m_dHeight;
    W = m_font.m_dWidth;
    S = m_font.m_dCharPitch;
    LS = m_font.m_dLinePitch;
    // The ratios arrive as percentages: 70 becomes 0.7.
    r = zlRatioDecimal(m_ratio) / 100.0;
    t = zlRatioTolerance(m_ratio) / 100.0;
    m_bSlant = useSlant ? _kGetATextTanSlan(m_font.m_dSlant, &m_tan) : 0;
    m_slantShift = m_bSlant ? _kGetTextShiftLen(H, m_tan, 1, m_code, 1) : 0.0;
    m_extraShift = 0.0;
    m_decoH = H;
    m_full = true;
    m_X = 0.0;
    // The baseline is counted up from the bottom of the measured volume. With volume height 24, H
    // 10 and no top extra, the first baseline is at 14.
    m_BL = m_B = m_vol.m_dHeight - H - m_vol.m_dTopExtra;
    // Has to follow H, W, S, LS and m_full, which it multiplies.
    setSizes(1.0, 1.0);
    m_mode = M_NORMAL;
    m_lift = 0.0;
}

// Rotates by the text direction, then moves to the origin. m_cos and m_sin are the direction's
// components, so lengths survive only if that vector has length 1.
tagDVT2D _CKChInf::toWorld(double u, double v) const {
    return {m_origin.x + u * m_cos - v * m_sin, m_origin.y + u * m_sin + v * m_cos};
}

// Line spacing has its own factor because a superscript passes 0 for it while its characters still
// shrink by f. The factors apply to the full sizes, not the current ones, so repeated calls do not
// accumulate.
void _CKChInf::setSizes(double f, double lsFactor) {
    m_f = f;
    m_h = f * H;
    m_w = f * W * (m_full ? 1.0 : 0.5);
    m_s = f * S;
    m_ls = lsFactor * LS;
}

void _CKChInf::setFull(bool full) {
    // Without this return, two full-width characters in a row would double the width twice.
    if (full == m_full) return;
    m_full = full;
    m_w = full ? m_w * 2 : m_w / 2;
}

// End of the last drawn cell: the pen without the spacing that endChar() put after it. With two
// cells of 3 and spacing 1 the pen is at 8 and the end at 7; mirrored, -8 and -7. After a joint
// there is no spacing to take off.
double _CKChInf::endX() const {
    if (m_lastJoin) return m_X;
    return m_bMirror ? m_X + m_s : m_X - m_s;
}

// L is left alone, so a main line that lineBreak() set back to pending resumes on the new line.
// The part line P is dropped, and so must be drawn before this call.
void _CKChInf::newLine() {
    setSizes(1.0, 1.0);
    m_lift = 0.0;
    m_X = Xs = Xup = Xup2 = 0.0;
    m_mode = M_NORMAL;
    P = P_NONE;
    m_dec = false;
    m_lastJoin = false;
    m_extraShift = 0.0;
    // Steps from m_BL rather than m_B, so a raised part at the end of a line does not shift the
    // lines below it.
    m_BL -= H + LS;
    m_B = m_BL;
}

// ---- decorations ----

void _kDrawTextUnderLine(CKDC* dc, const tagDVT2D& origin, tagDVT2D start, tagDVT2D end, const tagDVT2D& offset,
                         int code, double height, const tagDVT2D& dir, int slanted, double tanSlant, int kind) {
    if (!dc) return;
    start.x += offset.x;
    start.y += offset.y;
    end.x += offset.x;
    end.y += offset.y;
    if (slanted) {
        const double d = _kGetTextShiftLen(height, tanSlant, 1, code, kind);
        start.x += d;
        end.x += d;
    }
    const tagDVT2D p{origin.x + start.x * dir.x - start.y * dir.y, origin.y + start.x * dir.y + start.y * dir.x};
    const tagDVT2D q{origin.x + end.x * dir.x - end.y * dir.y, origin.y + end.x * dir.y + end.y * dir.x};
    // While collecting, the line goes to the buffers and is neither drawn nor exported.
    if (dc->m_bCollectArc) {
        const tagDVT2D pts[2] = {p, q};
        textloop::collect(dc, 2, pts);
        return;
    }
    dc->ckDrawLine(p, q, 0);
    dc->ckExportDrawLine(p, q);
}

namespace textloop {

// Appends one polyline to two parallel buffers: its point count in one, its points in device
// coordinates in the other. A reader must walk the points by the counts, so both have to grow
// together.
void collect(CKDC* dc, int n, const tagDVT2D* world) {
    if (!dc->m_pcCollectCnts) dc->m_pcCollectCnts = std::make_unique<std::vector<UINT>>();
    if (!dc->m_pcCollectVts) dc->m_pcCollectVts = std::make_unique<std::vector<tagDVT2D>>();
    dc->m_pcCollectCnts->push_back(UINT(n));
    for (int i = 0; i < n; ++i) {
        tagDVT2D d;
        dc->coMMtoDC(world[i], d);
        dc->m_pcCollectVts->push_back(d);
    }
}

namespace {

// A main or part line from x0 to x1 at y (the mark lift added); kind 3 over, 4 under. A line
// never runs back past its start (a stack can leave the pen there): nothing is drawn then.
void drawDeco(CKDC* dc, const _CKChInf& c, double x0, double x1, double y, int kind) {
    // Mirrored text runs towards smaller x, so there the end must lie below the start.
    if (c.m_bMirror ? x1 >= x0 : x1 <= x0) return;
    const tagDVT2D off{c.m_off.x + c.m_lineShift, c.m_off.y};
    _kDrawTextUnderLine(dc, c.m_origin, {x0, y + c.m_lift}, {x1, y + c.m_lift}, off, c.m_code, c.m_decoH,
                        {c.m_cos, c.m_sin}, c.m_bSlant, c.m_tan, kind);
}

double startX(const _CKChInf& c) { return c.m_bMirror ? c.m_X + c.m_w : c.m_X; }

bool isOver(int l) { return l == _CKChInf::L_OVER_PEND || l == _CKChInf::L_OVER_RUN; }
bool isUnderKdcTextMf(int l) { return l == _CKChInf::L_UNDER_PEND || l == _CKChInf::L_UNDER_RUN; }

// Text point of the context (placement offset and line shift added) to world.
tagDVT2D textPoint(const _CKChInf& c, double u, double v) {
    return c.toWorld(u + c.m_off.x + c.m_lineShift, v + c.m_off.y);
}

void drawFrame(CKDC* dc, _CKChInf& c) {
    // State 1 means a frame was requested but no character followed, so the request is dropped
    // without drawing.
    if (c.m_frame != 2) {
        c.m_frame = 0;
        return;
    }
    c.m_frame = 0;
    // The frame holds a stacked upper part too.
    double x1 = c.endX();
    // After a stack the pen may stand short of a longer upper part. Xup is 0 when there is none.
    if (c.Xup != 0) x1 = c.m_bMirror ? std::min(x1, c.Xup) : std::max(x1, c.Xup);
    double top = std::max(c.Ftop, c.m_B + c.m_h + c.m_ls * 0.1);
    top = std::max(top, c.Fy) + c.Flift;
    double sl = 0.0, sr = 0.0;
    if (c.m_bSlant) {
        const double a = _kGetTextShiftLen(c.m_decoH, c.m_tan, 1, c.m_code, 3);
        const double b = _kGetTextShiftLen(c.m_decoH, c.m_tan, 1, c.m_code, 4);
        // The shifts at the top and bottom line are compared so the upright frame takes the
        // outermost one on either side.
        sl = c.m_bMirror ? std::max(a, b) : std::min(a, b);
        sr = c.m_bMirror ? std::min(a, b) : std::max(a, b);
    }
    const double xl = std::min(c.Fx, x1), xr = std::max(c.Fx, x1);
    const tagDVT2D pts[5] = {textPoint(c, xl + sl, c.Fy), textPoint(c, xr + sr, c.Fy), textPoint(c, xr + sr, top),
                             textPoint(c, xl + sl, top), textPoint(c, xl + sl, c.Fy)};
    if (dc->m_bCollectArc) collect(dc, 5, pts);
    else dc->_ckDrawPolyline(5, pts);
}

// Draws an arc above the characters since Ax through three points: the two ends and a middle point
// raised by 0.1 of the text height.
void drawArcSpan(CKDC* dc, _CKChInf& c) {
    if (c.m_arc != 2) {
        c.m_arc = 0;
        return;
    }
    c.m_arc = 0;
    const double y = std::max(c.Ay, c.m_B + c.m_h + c.m_ls * 0.1);
    double x0 = c.Ax, x1 = c.endX();
    if (c.m_bSlant && !c.m_bTrueType) {
        const double d = _kGetTextShiftLen(c.m_decoH, c.m_tan, 1, c.m_code, 3);
        x0 += d;
        x1 += d;
    }
    const tagDVT2D p = textPoint(c, x0, y), q = textPoint(c, x1, y);
    const tagDVT2D m = textPoint(c, (x0 + x1) / 2, y + 0.1 * c.H);
    // Centre: where the bisectors of p-m and m-q meet.
    const double ax = m.x - p.x, ay = m.y - p.y, bx = q.x - m.x, by = q.y - m.y;
    // Coinciding points, for example from a span of zero width, define no circle.
    if (std::hypot(ax, ay) < 1e-6 || std::hypot(bx, by) < 1e-6 || std::hypot(q.x - p.x, q.y - p.y) < 1e-6) return;
    // Solves the two bisector equations by Cramer's rule. For p (0,0), m (5,1), q (10,0): det -10,
    // c1 13, c2 37, centre (5,-12) and radius 13. A determinant near zero means the points lie on
    // one line.
    const double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-12 * std::hypot(ax, ay) * std::hypot(bx, by)) return;
    const double c1 = (ax * (p.x + m.x) + ay * (p.y + m.y)) / 2, c2 = (bx * (m.x + q.x) + by * (m.y + q.y)) / 2;
    const tagDVT2D ctr{(c1 * by - c2 * ay) / det, (ax * c2 - bx * c1) / det};
    const double rad = std::hypot(p.x - ctr.x, p.y - ctr.y);
    // The shorter of the two arcs, counter-clockwise.
    const double a0 = std::atan2(p.y - ctr.y, p.x - ctr.x), a1 = std::atan2(q.y - ctr.y, q.x - ctr.x);
    // Brought into 0 or more before the comparison. In the example above the sweep from p to q is
    // about 315 degrees, so the arc is drawn from q to p instead, about 45 degrees.
    double sweep = a1 - a0;
    while (sweep < 0) sweep += 2 * M_PI;
    if (sweep <= M_PI) dc->ckDrawArc(ctr, p, q, rad, 1);
    else dc->ckDrawArc(ctr, q, p, rad, 1);
}

// The arc-length mark in a cell of its own at the pen.
void drawArcMark(CKDC* dc, _CKChInf& c) {
    double sn = 1.0;
    // The slant stretches the mark along the text and flattens it across: at 30 degrees the half
    // axes are 0.8 of the width and 0.2 of the height, upright 0.4 of both.
    if (c.m_bSlant && !c.m_bTrueType) sn = std::fabs(std::sin(c.m_font.m_dSlant));
    // The sine is a divisor below.
    if (sn < 1e-6) return;
    const double along = 0.4 * c.m_w / sn, across = 0.4 * c.m_h * sn;
    const double x = c.m_X + c.m_extraShift + c.m_slantShift;
    double shift = 0.0;
    if (c.m_bSlant && !c.m_bTrueType) shift = _kGetTextShiftLen(c.m_decoH / 2, c.m_tan, 1, c.m_code, 3);
    const tagDVT2D ctr = textPoint(c, x + c.m_w / 2 + shift, c.m_B + c.m_lift + c.m_h / 2);
    const tagDVT2D right = textPoint(c, x + c.m_w / 2 + along + shift, c.m_B + c.m_lift + c.m_h / 2);
    const tagDVT2D left = textPoint(c, x + c.m_w / 2 - along + shift, c.m_B + c.m_lift + c.m_h / 2);
    if (!(along > 0) || !(across > 0)) return;
    dc->ckDrawEarc(ctr, right, left, along, across, std::atan2(c.m_sin, c.m_cos), 1);
}

} // namespace

// Prepares sizes, lift and baseline for the next character and must run before its cell width is
// read. In numeric text a '.' switches to the reduced decimal size, which lasts until a character
// that is neither a digit nor a period.
void beginChar(_CKChInf& c, char16_t ch) {
    c.m_class = classOf(ch);
    const bool full = muIsFullWidth(ch) != 0;
    if (c.m_numeric && c.m_dec && c.m_class != 2 && !_kIsDigitW(ch)) {
        // The first non-digit after the decimals returns to the sizes of the mode.
        c.m_dec = false;
        // In the other modes the size belongs to the control code, and the control that ends the
        // mode restores it.
        if (c.m_mode == _CKChInf::M_NORMAL) {
            c.setSizes(1.0, 1.0);
            c.m_lift = 0.0;
            c.m_B = c.m_BL;
        }
    }
    c.setFull(full);
    if (c.m_numeric && ch == u'.' && c.m_mode == _CKChInf::M_NORMAL && !c.m_dec) {
        c.setSizes(c.r, 1.0);
        // The lift goes into the drawn strokes and decorations but not into m_B.
        c.m_lift = c.H * kMarkFactor * (1 - c.r);
        c.m_B = c.m_BL;
        // Raises the decimals by the lost height less the lost spacing: H 10, S 2 and r 0.6 give 4
        // - 0.8 = 3.2.
        if (zlRatioDecPlace(c.m_ratio)) c.m_B += (c.H - c.r * c.H) - (c.S - c.r * c.S);
        c.m_dec = true;
    } else if (c.m_numeric && ch == u'.') {
        // Inside a superscript or other mode the flag is set but the sizes stay as the mode left
        // them.
        c.m_dec = true;
    }
}

// Advance width of the current character's cell.
double cellWidth(const _CKChInf& c) { return (c.m_class == 3 || c.m_class == 5) ? c.m_h : c.m_w; }

// Closes a character: turns pending decorations into running ones with this cell as their start,
// then moves the pen. It must see the baseline and sizes the character was drawn with.
void endChar(_CKChInf& c, char16_t ch, double advance) {
    // For mirrored text the caller has already moved the pen back by the advance, so the starting
    // edge is that much further right.
    const double sx = c.m_bMirror ? c.m_X + advance : c.m_X;
    if (c.L == _CKChInf::L_OVER_PEND) {
        c.L = _CKChInf::L_OVER_RUN;
        c.Lx = sx;
        c.Ly = c.m_B + c.m_h + c.m_ls / 2;
    } else if (c.L == _CKChInf::L_UNDER_PEND && c.P == _CKChInf::P_NONE) {
        c.L = _CKChInf::L_UNDER_RUN;
        c.Lx = sx;
        c.Ly = c.m_B - c.m_ls / 2;
    }
    if (c.m_arc == 1) {
        c.m_arc = 2;
        c.Ax = sx;
        c.Ay = c.m_B + c.m_h + c.m_ls * 0.1;
    }
    if (c.m_frame == 1) {
        c.m_frame = 2;
        c.Fx = sx;
        c.Fy = c.m_B - c.m_ls * 0.1;
        c.Ftop = c.Fy;
        c.Flift = 0.0;
    }
    if (c.m_frame == 2) {
        // The frame grows with the tallest character so far, so a superscript in the middle still
        // fits inside.
        c.Ftop = std::max(c.Ftop, c.m_B + c.m_h + c.t * c.m_ls);
        c.Flift = std::max(c.Flift, c.m_lift);
    }
    if (c.P == _CKChInf::P_OVER_PEND) c.P = _CKChInf::P_OVER_RUN;
    else if (c.P == _CKChInf::P_UNDER_PEND) c.P = _CKChInf::P_UNDER_RUN;
    const bool noSpacing = c.m_class == 4 || (c.m_numeric && ch == u'.');
    // The mirrored pen loses just the spacing here, since its advance was taken before drawing.
    if (c.m_bMirror) c.m_X -= noSpacing ? 0.0 : c.m_s;
    else c.m_X += advance + (noSpacing ? 0.0 : c.m_s);
    c.m_lastJoin = c.m_class == 4;
}

// Draws what is running on this line, then resets the context for the next one. The main line goes
// back to pending and continues there, while the part line, arc span and frame end here.
void lineBreak(CKDC* dc, _CKChInf& c) {
    const double e = c.endX();
    if (c.L == _CKChInf::L_OVER_RUN || c.L == _CKChInf::L_UNDER_RUN) {
        const double x1 = c.m_bMirror ? e : std::max({e, c.Xup, c.Xup2});
        // An overline takes the higher of its starting and current level, an underline the lower,
        // so neither cuts through text whose size changed on the way.
        if (c.L == _CKChInf::L_OVER_RUN) drawDeco(dc, c, c.Lx, x1, std::max(c.m_B + c.m_h + c.m_ls / 2, c.Ly), 3);
        else drawDeco(dc, c, c.Lx, x1, std::min(c.m_B - c.m_ls / 2, c.Ly), 4);
    }
    // Remembered before L changes, because the part underline below is left out when the main
    // underline already ran under a raised part.
    const bool underRun = c.L == _CKChInf::L_UNDER_RUN;
    if (c.L == _CKChInf::L_OVER_RUN) c.L = _CKChInf::L_OVER_PEND;
    else if (c.L == _CKChInf::L_UNDER_RUN) c.L = _CKChInf::L_UNDER_PEND;
    const double px = c.m_lastJoin ? c.m_X : c.m_X - c.m_s;
    if (c.P == _CKChInf::P_OVER_RUN) drawDeco(dc, c, c.Px, px, c.Py, 3);
    if (c.P == _CKChInf::P_UNDER_RUN &&
        !((c.m_mode == _CKChInf::M_SUPER || c.m_mode == _CKChInf::M_CENTRE) && underRun))
        drawDeco(dc, c, c.Px, px, c.Py, 4);
    drawArcSpan(dc, c);
    drawFrame(dc, c);
    c.newLine();
}

// Same closing steps as lineBreak(), but the main line ends for good and the pen stays where it
// is.
void finish(CKDC* dc, _CKChInf& c) {
    const double e = c.endX();
    const bool underRun = c.L == _CKChInf::L_UNDER_RUN;
    if (c.L == _CKChInf::L_OVER_RUN || underRun) {
        const double x1 = c.m_bMirror ? e : std::max(e, c.Xup);
        if (underRun) drawDeco(dc, c, c.Lx, x1, std::min(c.m_B - c.m_ls / 2, c.Ly), 4);
        else drawDeco(dc, c, c.Lx, x1, std::max(c.m_B + c.m_h + c.m_ls / 2, c.Ly), 3);
    }
    c.L = _CKChInf::L_NONE;
    if (c.P == _CKChInf::P_OVER_RUN) drawDeco(dc, c, c.Px, c.m_bMirror ? c.m_X + c.m_s : c.m_X - c.m_s, c.Py, 3);
    if (c.P == _CKChInf::P_UNDER_RUN &&
        !((c.m_mode == _CKChInf::M_SUPER || c.m_mode == _CKChInf::M_CENTRE) && underRun))
        drawDeco(dc, c, c.Px, e, c.Py, 4);
    c.P = _CKChInf::P_NONE;
    drawArcSpan(dc, c);
    drawFrame(dc, c);
}

// Walks the text up to n characters or a terminating zero and hands out line ends, controls and
// characters. The drawing and width callbacks are supplied by the caller, so the same steps serve
// different fonts.
void run(CKDC* dc, _CKChInf& c, int n, const char16_t* text, const LineWidthFn& lineWidth, const CharFn& drawChar,
         const LineShownFn& lineShown) {
    // Per-line alignment: each line moved by its share of the room left in the box.
    const int col = (c.m_code - 1) / 3;
    auto shiftOf = [&](int from) {
        if (!c.m_bPerLine || col == 0) return 0.0;
        int to = from;
        while (to < n && text[to] && !isLineEnd(text[to])) ++to;
        const double room = c.m_boxWidth - lineWidth(from, to - from);
        // With a box of 100 and a line of 60, column 1 moves the line by 20 and column 2 by 40.
        const double s = col == 2 ? room : room / 2;
        return c.m_bMirror ? -s : s;
    };
    bool shown = !lineShown || lineShown(c.m_BL);
    c.m_lineShift = shown ? shiftOf(0) : 0.0;
    for (int i = 0; i < n && text[i]; ++i) {
        const char16_t ch = text[i];
        if (isLineEnd(ch)) {
            // A CR LF pair counts as one line end.
            if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            lineBreak(dc, c);
            // Asked after lineBreak(), so that the callback gets the baseline of the new line.
            shown = !lineShown || lineShown(c.m_BL);
            c.m_lineShift = shown ? shiftOf(i + 1) : 0.0;
            continue;
        }
        // In a hidden line characters are skipped, but controls still run so that modes and
        // decorations are right in the next shown line.
        if (!shown && !(ch >= kSup && ch <= kCentre && ch != kSquareCell)) continue;
        if (ch >= kSup && ch <= kCentre && ch != kSquareCell) {
            dc->_kDrawTextLeadMF(&text[i], &c);
            continue;
        }
        drawChar(&text[i]);
    }
    finish(dc, c);
}

// Sets the height used for the slant shift of decorations to the mean line height. Volume height
// 24, line spacing 4 and one break give (24 - 4) / 2 = 10. setUp() resets it to H, so this call
// must come later.
void setDecorationHeight(_CKChInf& c, int n, const char16_t* text) {
    int len = 0;
    while (len < n && text[len]) ++len;
    const int breaks = muTxtGetLineCn(QStringView(text, len));
    c.m_decoH = breaks > 0 ? (c.m_vol.m_dHeight - c.m_vol.m_dTopExtra - breaks * c.LS) / (breaks + 1) : c.H;
}

} // namespace textloop

// ---- controls ----

void CKDC::_kDrawTextLeadMF(const char16_t* ch, _CKChInf* inf) {
    if (!ch || !inf) return;
    _CKChInf& c = *inf;
    using textloop::drawDeco;
    const double E = c.endX();
    const double sx = textloop::startX(c);
    const double top = c.m_B + c.m_h + c.m_ls / 2;
    // A tolerance factor of exactly one half is a special case: overlines then run on across
    // raised and lowered parts instead of being broken into segments.
    const double half = c.t == 0.5 ? 1.0 : 0.0;
    auto lift = [&](double f) { return c.H * kMarkFactor * (1 - f); };
    auto endOverAtTop = [&](double y) {
        if (c.L == _CKChInf::L_OVER_RUN && !half) {
            drawDeco(this, c, c.Lx, E, y, 3);
            // Pending rather than none, so the next character opens a new segment at its own
            // height.
            c.L = _CKChInf::L_OVER_PEND;
        }
    };
    // A running part underline becomes the main underline (from where it began unless the
    // main one waits with its start set).
    auto handOverPartUnderline = [&] {
        // Leaves P as it was; callers have to clear it themselves.
        if (c.P != _CKChInf::P_UNDER_RUN) return;
        if (c.L != _CKChInf::L_UNDER_PEND) {
            c.Lx = c.Px;
            c.Ly = c.Py;
        }
        c.L = _CKChInf::L_UNDER_RUN;
    };
    switch (*ch) {
    case kSup:
    case kCentre: {
        // A raised part: superscript, or centred between baseline and top.
        const bool sup = *ch == kSup;
        // Set even when the mode is already active, hence before the return below.
        c.m_extraShift = c.m_bSlant ? _kGetTextShiftLen(c.H, c.m_tan, 1, c.m_code, sup ? 6 : 7) : 0.0;
        const int mode = sup ? _CKChInf::M_SUPER : _CKChInf::M_CENTRE;
        if (c.m_mode == mode) return;
        endOverAtTop(top);
        // The start is fixed here because endChar() will not set it while the part underline
        // created below exists.
        if (c.L == _CKChInf::L_UNDER_PEND) {
            c.Lx = sx;
            c.Ly = c.m_BL - c.m_ls / (sup ? 2 : 4);
        }
        // With H 10 and t 0.5 a superscript sits on a baseline raised by 5 and a centred part on
        // one raised by 0.375 * 5 = 1.875.
        c.setSizes(c.t, sup ? 0.0 : c.t);
        c.m_B = c.m_BL + (sup ? c.t * c.H : 0.375 * (c.H - c.t * c.H));
        c.m_lift = lift(c.t);
        // Xs marks where the raised part begins; kStack returns the pen to it.
        c.Xs = c.m_X;
        c.Xup = 0.0;
        c.m_mode = mode;
        if (textloop::isUnderKdcTextMf(c.L)) {
            c.P = _CKChInf::P_UNDER_PEND;
            c.Px = textloop::startX(c);
            c.Py = c.m_B - (sup || half ? 0.0 : c.t * c.LS / 4);
        }
        return;
    }
    case kSub:
        if (c.m_mode == _CKChInf::M_SUB) return;
        // A running overline ends level at the current top.
        endOverAtTop(top);
        if (c.P == _CKChInf::P_UNDER_RUN) {
            handOverPartUnderline();
            c.P = _CKChInf::P_NONE;
        }
        c.setSizes(c.t, c.t);
        c.m_B = c.m_BL;
        c.m_lift = lift(c.t);
        c.Xs = c.m_X;
        // After a superscript the recorded end of the upper part is kept, since kNormal needs it
        // to clear both parts.
        if (c.m_mode != _CKChInf::M_SUPER) c.Xup = 0.0;
        c.m_mode = _CKChInf::M_SUB;
        return;
    case kStack:
        endOverAtTop(top);
        if (c.m_mode == _CKChInf::M_SUPER) {
            // The upper part's underline is drawn before the pen goes back, and the main underline
            // takes over from the left end of the stack.
            if (c.P == _CKChInf::P_UNDER_RUN) {
                drawDeco(this, c, c.Px, E, c.Py, 4);
                c.Lx = std::min(c.Xs, c.Lx);
                c.L = _CKChInf::L_UNDER_RUN;
                c.P = _CKChInf::P_NONE;
            } else if (c.P == _CKChInf::P_UNDER_PEND) {
                if (c.L == _CKChInf::L_UNDER_PEND) c.Lx = c.Xs;
                c.L = _CKChInf::L_UNDER_RUN;
                c.P = _CKChInf::P_NONE;
            }
        }
        // Recorded only if something was set in the upper part; otherwise the old values stay.
        if (c.m_bMirror ? c.m_X < c.Xs : c.m_X > c.Xs) c.Xup = c.Xup2 = E;
        c.m_X = c.Xs;
        c.m_B = c.m_BL;
        // The lower part keeps the small sizes set by kSup; just the baseline and the mode change.
        if (c.m_mode == _CKChInf::M_SUPER) c.m_mode = _CKChInf::M_SUB;
        if (textloop::isOver(c.L)) {
            c.P = _CKChInf::P_OVER_PEND;
            c.Px = c.Xs;
            c.Py = c.m_BL + c.m_h + c.m_ls / 2;
        }
        return;
    case kReduceEnd:
        // Ends a reduced part and nothing else; from there on it acts like kNormal.
        if (c.m_mode != _CKChInf::M_REDUCED) return;
        [[fallthrough]];
    case kNormal: {
        if (c.L == _CKChInf::L_OVER_RUN && !half) {
            drawDeco(this, c, c.Lx, E, c.Ly, 3);
            c.L = _CKChInf::L_OVER_PEND;
        }
        if (c.P == _CKChInf::P_OVER_RUN) drawDeco(this, c, c.Px, E, c.Py, 3);
        handOverPartUnderline();
        c.P = _CKChInf::P_NONE;
        const int was = c.m_mode;
        // The spacing behind the last small character, saved before setSizes() replaces it with
        // the full one.
        const double s = c.m_s;
        c.setSizes(1.0, 1.0);
        c.m_lift = 0.0;
        c.m_B = c.m_BL;
        c.m_mode = _CKChInf::M_NORMAL;
        // Swaps the small spacing for a full one and clears the longer part of a stack. Start 10,
        // small cells 4, spacing 1, full spacing 2: two characters above end at 19, one below
        // leaves the pen at 15, so the pen goes to max(14, 19) + 2 = 21.
        if (was != _CKChInf::M_NORMAL) {
            if (c.m_bMirror) c.m_X = c.m_X + s - c.S;
            else c.m_X = std::max(c.m_lastJoin ? c.m_X : c.m_X - s, c.Xup) + c.S;
        }
        c.Xup = c.Xup2 = 0.0;
        c.m_extraShift = 0.0;
        return;
    }
    case kReduce:
        // Reduction does not nest and does not apply inside a superscript, subscript or centred
        // part.
        if (c.m_mode != _CKChInf::M_NORMAL) return;
        c.setSizes(c.r, 1.0);
        c.m_lift = lift(c.r);
        c.m_B = c.m_BL;
        if (zlRatioDecPlace(c.m_ratio)) c.m_B += (c.H - c.r * c.H) - (c.S - c.r * c.S);
        c.m_mode = _CKChInf::M_REDUCED;
        return;
    case kOver:
        if (textloop::isOver(c.L)) return;
        // An underline is replaced by an overline without a kEnd between them, so the running one
        // is drawn up to here first.
        if (c.L == _CKChInf::L_UNDER_RUN && (c.m_bMirror ? c.m_X + c.m_s < c.Lx : c.m_X - c.m_s > c.Lx))
            drawDeco(this, c, c.Lx, E, std::min(c.m_B - c.m_ls / 2, c.Ly), 4);
        if (c.P == _CKChInf::P_UNDER_RUN) drawDeco(this, c, c.Px, E, c.Py, 4);
        c.L = _CKChInf::L_OVER_PEND;
        c.P = _CKChInf::P_NONE;
        return;
    case kUnder:
        if (textloop::isUnderKdcTextMf(c.L)) return;
        if (c.L == _CKChInf::L_OVER_RUN) {
            double to = E;
            // In the lower part of a stack the overline reaches to the end of the upper part; the
            // value is used once and cleared.
            if (c.Xup2 > 0 && c.m_mode == _CKChInf::M_SUB) {
                to = c.Xup2;
                c.Xup2 = 0.0;
            }
            drawDeco(this, c, c.Lx, to, half ? c.m_BL + c.H + c.LS / 2 : top, 3);
        }
        c.L = _CKChInf::L_UNDER_PEND;
        // Under a superscript both a part line and the main line are prepared, with the main
        // line's start fixed now. Elsewhere the next character sets the start.
        if (c.P != _CKChInf::P_NONE || c.m_mode != _CKChInf::M_SUPER) {
            if (c.P == _CKChInf::P_OVER_RUN) drawDeco(this, c, c.Px, E, c.Py, 3);
            c.P = _CKChInf::P_NONE;
        } else {
            c.P = _CKChInf::P_UNDER_PEND;
            c.Px = sx;
            c.Py = half ? c.m_B : c.m_B - c.m_ls / 2;
            c.Lx = sx;
            c.Ly = c.m_BL;
        }
        return;
    case kEnd: {
        const bool underRun = c.L == _CKChInf::L_UNDER_RUN;
        if (c.P == _CKChInf::P_OVER_RUN) drawDeco(this, c, c.Px, E, c.Py, 3);
        // Under a raised part the main underline drawn below takes the place of the part
        // underline.
        if (c.P == _CKChInf::P_UNDER_RUN &&
            !((c.m_mode == _CKChInf::M_SUPER || c.m_mode == _CKChInf::M_CENTRE) && underRun))
            drawDeco(this, c, c.Px, E, c.Py, 4);
        c.P = _CKChInf::P_NONE;
        // A line still pending has no character under it and is dropped without drawing.
        if (c.L == _CKChInf::L_OVER_RUN || underRun) {
            double to = E;
            if (c.m_mode == _CKChInf::M_SUB && c.Xup2 > c.m_X) {
                to = c.Xup2;
                c.Xup2 = 0.0;
            }
            if (underRun) drawDeco(this, c, c.Lx, to, std::min(c.m_B - c.m_ls / 2, c.Ly), 4);
            else drawDeco(this, c, c.Lx, to, std::max(top, c.Ly), 3);
        }
        c.L = _CKChInf::L_NONE;
        textloop::drawArcSpan(this, c);
        textloop::drawFrame(this, c);
        return;
    }
    case kExact:
        // Waits for the next character; a repeated code inside an open frame has no effect.
        if (c.m_frame == 0) c.m_frame = 1;
        return;
    case kArcMark:
        if (c.m_bArcAbove) {
            if (c.m_arc == 0) c.m_arc = 1;
            return;
        }
        // A cell of its own, as wide as a full-width character.
        textloop::beginChar(c, u'國');
        if (c.m_bMirror) c.m_X -= c.m_w;
        textloop::drawArcMark(this, c);
        textloop::endChar(c, *ch, c.m_w);
        return;
    default:
        return; // the lead mark draws nothing and does not move the pen
    }
}

// ---- characters ----

int CKDC::kIsSmallText(double height) const { return height * std::fabs(m_dScaleX) < 6.0 ? 1 : 0; }

// Draws one stroke glyph at the pen between beginChar() and endChar(). A character without a glyph
// leaves its cell empty, but the pen still advances and decorations still run under it.
void CKDC::_kDrawCharMF(const char16_t* ch, _CKChInf* inf, int mirror) {
    if (!ch || !inf) return;
    _CKChInf& c = *inf;
    textloop::beginChar(c, *ch);
    const bool square = c.m_class == 3 || c.m_class == 5;
    const double adv = textloop::cellWidth(c);
    // Mirrored cells lie before the pen, so it moves back first.
    if (mirror) c.m_X -= adv;
    int code = 0;
    // Both the plain and the full-width space skip the glyph lookup.
    if (*ch != u' ' && *ch != 0x3000) code = strokeCode(*ch);
    int strokes = 0;
    int* counts = nullptr;
    const double** pts = nullptr;
    if (code && TvGetFont(0, code, &strokes, &counts, &pts) && strokes > 0 && counts && pts) {
        const double sx = (square ? c.m_h : c.m_w) / kCell, sy = c.m_h / kCell;
        const double u0 = c.m_extraShift + c.m_slantShift + c.m_X + c.m_off.x + c.m_lineShift;
        const double v0 = c.m_B + c.m_off.y;
        // Kept per thread, so its storage is reused from stroke to stroke.
        static thread_local std::vector<tagDVT2D> buf;
        for (int k = 0; k < strokes; ++k) {
            const int m = counts[k];
            // One point makes no line.
            if (m < 2 || !pts[k]) continue;
            buf.resize(size_t(m));
            for (int j = 0; j < m; ++j) {
                double gx = pts[k][2 * j];
                const double gy = pts[k][2 * j + 1];
                // Flips the glyph about 127.5, so 10 becomes 245; 128 stays in place.
                if (mirror && gx != 128) gx = 255 - gx;
                // Glyph x 10 is the left edge and 246 the right one: (246 - 10) / 236 is one full
                // cell. Vertically, 8 is the baseline.
                double u = (gx - 10) * sx;
                const double v = c.m_lift + (gy - 8) * sy;
                // Shears the point by its height above the character's own baseline, which is why
                // v0 is added afterwards. At 45 degrees the tangent is 1 and a point at height 5
                // moves by 5.
                if (c.m_bSlant) u += v / c.m_tan;
                buf[size_t(j)] = c.toWorld(u + u0, v + v0);
            }
            if (m_bCollectArc) textloop::collect(this, m, buf.data());
            else _ckDrawPolyline(m, buf.data());
        }
    }
    textloop::endChar(c, *ch, adv);
}

// ---- sizes and boxes ----

double CKDC::_kGetEnvTextFont_And_RatioMF(int worldSizes, int plainRatio, int usePlotScale, DWORD* ratio,
                                           _CZlFont* font) const {
    if (!font) return 1.0;
    DWORD rt = kZlTextRatioDevice;
    double f = 1.0;
    if (!worldSizes) {
        const double ppu = std::fabs(m_dScaleX);
        // At scale 0 the sizes are left undivided.
        if (ppu > 0) {
            font->m_dHeight /= ppu;
            font->m_dWidth /= ppu;
            font->m_dCharPitch /= ppu;
            font->m_dLinePitch /= ppu;
            font->m_dRefOffX /= ppu;
            font->m_dRefOffY /= ppu;
        }
    } else if (!plainRatio) {
        if (!m_pcDbBase) {
            rt = kZlTextRatioNoBase;
        } else {
            rt = m_pcDbBase->ckGetEnvTextRatio();
            if (usePlotScale) f = m_pcDbBase->ckScaleFont(font);
        }
    }
    if (ratio) *ratio = rt;
    return f;
}

// Measures with a limited and scaled copy, so the caller's font is unchanged. Returns 0 without
// touching the volume if font or volume is null.
int CKDC::kGetTextVolumeMF(int lenPlus1, const char16_t* text, const _CZlFont* font, tyTEXTVOL* vol, int numeric,
                           int worldSizes, int slant) const {
    if (!font || !vol) return 0;
    _CZlFont f = *font;
    f.ckLimitFont();
    DWORD ratio = 0;
    _kGetEnvTextFont_And_RatioMF(worldSizes, 0, 1, &ratio, &f);
    if (slant) slant = _kGetATextTanSlan(f.m_dSlant, nullptr);
    const int arcAbove = m_pcDbBase ? m_pcDbBase->ckGetCZlEnv()->kGetEnvDimMode_alen() : 0;
    return _kGetTextVolumeMF(lenPlus1, text, &f, ratio, vol, numeric, slant, arcAbove);
}

// Must prepare the font in the same order as kDrawTextMF() (limit, scale, slant, measure) for the
// box to match the drawn text. A plain ratio also switches the slant off.
int CKDC::kGetTextBoxMF(const tagDVT2D* refPoint, int lenPlus1, const char16_t* text, const _CZlFont* font,
                        tagDVT2D* box4, int numeric, int worldSizes, int plainRatio) const {
    if (!refPoint || !font || !box4) return 0;
    _CZlFont f = *font;
    f.ckLimitFont();
    DWORD ratio = 0;
    _kGetEnvTextFont_And_RatioMF(worldSizes, plainRatio, 1, &ratio, &f);
    double tanSlant = 0.0;
    const int slant = plainRatio ? 0 : _kGetATextTanSlan(f.m_dSlant, &tanSlant);
    const int arcAbove = m_pcDbBase ? m_pcDbBase->ckGetCZlEnv()->kGetEnvDimMode_alen() : 0;
    tyTEXTVOL vol;
    _kGetTextVolumeMF(lenPlus1, text, &f, ratio, &vol, numeric, slant, arcAbove);
    const tagDVT2D origin{refPoint->x + f.m_dRefOffX, refPoint->y + f.m_dRefOffY};
    _kGetATextBox(box4, &origin, f.m_dHeight, f.m_vtDir.x, f.m_vtDir.y, &vol, f.m_byPlace, tanSlant, slant);
    return 1;
}

// ---- the text ----

void CKDC::kDrawTextMF(const tagDVT2D* refPoint, tagDVT2D* box4, int lenPlus1, const char16_t* text,
                       const _CZlFont* font, int numeric, int worldSizes, int plainRatio, int usePlotScale,
                       tagDVT2D* spareBox) {
    // The length includes the terminator, so 1 means an empty text.
    if (!refPoint || !text || !font || lenPlus1 <= 1 || !text[0]) return;
    _CKChInf c;
    c.m_font = *font;
    c.m_font.ckLimitFont();
    // Per-line alignment matters just for the centre and right columns; in codes 1 to 3 the lines
    // already start at the left.
    c.m_bPerLine = font->ckIsRefPerLine() && font->m_byPlace >= 4 && font->m_byPlace <= 9;
    _kGetEnvTextFont_And_RatioMF(worldSizes, plainRatio, usePlotScale, &c.m_ratio, &c.m_font);
    const int useSlant = plainRatio ? 0 : 1;
    c.m_bArcAbove = m_pcDbBase ? m_pcDbBase->ckGetCZlEnv()->kGetEnvDimMode_alen() : 0;
    c.m_numeric = numeric;
    double tanSlant = 0.0;
    const int slanted = useSlant ? _kGetATextTanSlan(c.m_font.m_dSlant, &tanSlant) : 0;
    // Follows the scaling above, because the volume has to be in the same units as the font that
    // setUp() reads.
    _kGetTextVolumeMF(lenPlus1, text, &c.m_font, c.m_ratio, &c.m_vol, numeric, slanted, c.m_bArcAbove);
    const tagDVT2D dir = c.m_font.m_vtDir;
    // The box as measured, unless given.
    tagDVT2D local[4];
    // A box in box4 is input and is used as given; spareBox merely receives the measured one.
    tagDVT2D* box = box4 ? box4 : (spareBox ? spareBox : local);
    if (!box4) {
        if (!(c.m_vol.m_dWidth > 0)) return;
        const tagDVT2D origin{refPoint->x + c.m_font.m_dRefOffX, refPoint->y + c.m_font.m_dRefOffY};
        _kGetATextBox(box, &origin, c.m_font.m_dHeight, dir.x, dir.y, &c.m_vol, c.m_font.m_byPlace, tanSlant, slanted);
    }
    // A mirrored text starts at the far end of its upright width and runs back.
    tagDVT2D start = *refPoint;
    const int mirror = c.m_font.ckIsMirror();
    if (mirror) {
        _CZlFont up = c.m_font;
        // Measured with an upright slant to get the plain run length, without the overhang of
        // slanted letters.
        up.m_dSlant = M_PI / 2;
        tyTEXTVOL v0;
        _kGetTextVolumeMF(lenPlus1, text, &up, c.m_ratio, &v0, numeric, 0, c.m_bArcAbove);
        const double w0 = v0.m_dWidth;
        // Slanted mirrored text is anchored to a box corner. The placement and offsets are already
        // contained in the box, so they are reset to code 1 and 0 to avoid counting them twice,
        // and the slant is mirrored: 75 degrees becomes 105.
        if (std::fabs(c.m_font.m_dSlant - M_PI / 2) > 1e-6) {
            const double a = c.m_font.m_dSlant;
            const tagDVT2D corner = a > M_PI / 2 ? tagDVT2D{box[0].x + dir.x * w0, box[0].y + dir.y * w0} : box[1];
            // The box's bottom lies the underline room below the first baseline's box.
            const double u = c.m_vol.m_dUnderExtra;
            start = {corner.x - dir.y * u, corner.y + dir.x * u};
            c.m_font.m_byPlace = 1;
            c.m_font.m_dSlant = M_PI - a;
            c.m_font.m_dRefOffX = c.m_font.m_dRefOffY = 0.0;
        } else {
            const int col = (c.m_font.m_byPlace - 1) / 3;
            // For width 50 a left-placed text starts 50 further on, a right-placed one 50 further
            // back, and a centred one stays.
            const double s = col == 0 ? w0 : col == 2 ? -w0 : 0.0;
            start = {start.x + dir.x * s, start.y + dir.y * s};
        }
    }
    // Comes after the mirror branch, which may have changed placement, slant and offsets.
    c.setUp(start, mirror, useSlant);
    c.m_boxWidth = std::hypot(box[1].x - box[0].x, box[1].y - box[0].y);
    // Operation drawing without the text part: the box only.
    if ((m_uDrawAs & DRAW_OP) && !(m_uDrawAs & (DRAW_NAVI | DRAW_OPTX))) {
        _ckDrawBox(box);
        return;
    }
    // When printing, a text whose box cannot be put out is skipped before export and strokes.
    if (IsPrinting() && !coIsTextOutAble(box)) return;
    if (ckIsExported()) {
        _CZlFont copy = c.m_font;
        // The mirror branch may have set placement 1, while the export passes the untouched
        // reference point and so needs the caller's placement.
        copy.m_byPlace = font->m_byPlace;
        const std::u16string whole(text, size_t(lenPlus1 - 1));
        ckExportDrawText(*refPoint, whole.c_str(), &copy, numeric, 0);
    }
    const int mode = m_pcDbBase ? m_pcDbBase->ckGetCZlEnv()->kGetEnvTextMode() : 0;
    // Strokes are required for collecting, device sizes, printing and export. Otherwise the text
    // mode decides: 1 draws strokes at every size, 0 replaces small text by its box, and other
    // values give the box.
    const bool strokes = m_bCollectArc || !worldSizes || IsPrinting() || ckIsExported() || mode == 1 ||
                         (mode == 0 && !kIsSmallText(c.H));
    if (!strokes) {
        _ckDrawBox(box);
        return;
    }
    textloop::setDecorationHeight(c, lenPlus1 - 1, text);
    const _CZlFont measured = c.m_font;
    const int arcAbove = c.m_bArcAbove;
    const DWORD ratio = c.m_ratio;
    const textloop::LineWidthFn lineWidth = [&](int from, int count) {
        // Measures one line with the same font, ratio and slant flag as the whole text; the count
        // gets 1 added to keep the length-with-terminator convention.
        tyTEXTVOL v;
        _kGetTextVolumeMF(count + 1, text + from, &measured, ratio, &v, numeric, c.m_bSlant, arcAbove);
        return v.m_dWidth;
    };
    const textloop::CharFn draw = [&](const char16_t* ch) { _kDrawCharMF(ch, &c, mirror); };
    textloop::run(this, c, lenPlus1 - 1, text, lineWidth, draw);
}
