// Tolerance frames, tolerance leaders and datums for older revisions: the plain entities that
// draw them, and the most records that conversion adds to a save.

#include "db/file/records/older_write.h"

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/geom/sub_grp.h"
#include "db/special/datum.h"
#include "db/special/gt_ent.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/atext.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths at or below this count as zero. gtLine drops such segments, and termMark2EntAr also uses
// it to tell whether a direction is vertical.
constexpr double kGtTol = 1e-6;

double gtDist(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The attributes of a made entity: the source's, flag bits 0 and 1 cleared, line type 1, no
// symbol-member mark.
_CZlEntAttr gtPartAttr(const CZlEnt& src) {
    // The assignment copies just the attribute base of the entity; its geometry stays behind.
    _CZlEntAttr a = src;
    a.m_wFlag &= WORD(~(_CZlEntAttr::CLINE | _CZlEntAttr::SELECTED));
    a.m_byLType = 1;
    return a;
}

void gtLine(std::vector<CZlEnt*>& out, const _CZlEntAttr& a, const tagDVT2D& p, const tagDVT2D& q) {
    // A segment no longer than kGtTol makes no entity, so callers must not expect one line per
    // call. What is appended is a raw pointer that the receiver of the array has to free.
    if (gtDist(p, q) <= kGtTol) return;
    auto* l = new CZlLine(a, p, q);
    l->m_bySymb = 0;
    out.push_back(l);
}

void gtCircle(std::vector<CZlEnt*>& out, const _CZlEntAttr& a, const tagDVT2D& c, double r, bool filled) {
    if (filled) {
        // A filled circle is a paint entity with the circle as its boundary. The attributes are
        // assigned through the base class so that the boundary and other paint members are
        // untouched, and the chain check comes after the boundary is stacked.
        auto* p = new CZlPaint();
        static_cast<_CZlEntAttr&>(*p) = a;
        p->m_bySymb = 0;
        p->theSubGrp().ckStackCircle(0, c, r, 0);
        p->ckCheckChain();
        out.push_back(p);
        return;
    }
    auto* e = new CZlCirc(c, r);
    static_cast<_CZlEntAttr&>(*e) = a;
    e->m_bySymb = 0;
    out.push_back(e);
}

void gtLeader(std::vector<CZlEnt*>& out, const _CZlEntAttr& a, const _CTvTolerL& l) {
    // n points give n - 1 lines; with no point or a single one the loop does not run.
    const int n = l.m_pts.ckGetCn();
    for (int i = 0; i + 1 < n; ++i)
        gtLine(out, a, l.m_pts.GetAt(i), l.m_pts.GetAt(i + 1));
}

// The extension line along the leader's direction, in its own colour and pen.
void gtHLine(std::vector<CZlEnt*>& out, const _CZlEntAttr& a, const _CTvTolerL& l, double s) {
    // Receives the two ends of the line, worked out by the leader itself for plot scale s. Nothing
    // is drawn when the leader has no such line or can't compute it.
    tagDVT2D h[2];
    if (!l.coHasHLine() || !l._coCalLineH(s, h)) return;
    _CZlEntAttr ha = a;
    ha.m_mcColor1 = l.m_mcH;
    ha.m_byPen1 = l.m_byHPen;
    gtLine(out, ha, h[0], h[1]);
}

double gtPaperScale(CZlEntGrp* grp) {
    // The scale stays 1.0 when there is no group or the group has no base.
    double s = 1.0;
    if (CZlBase* b = grp ? grp->thisDbBase() : nullptr) b->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}


// ---- the frame's separators and texts, placed as the frame draws them ----

tagDVT2D gtAlong(const tagDVT2D& p, const tagDVT2D& u, double len) { return {p.x + len * u.x, p.y + len * u.y}; }
// p + a u + b d, d the down direction of u.
tagDVT2D gtUD(const tagDVT2D& p, const tagDVT2D& u, double a, double b) {
    // With u = (1, 0), a = 2 and b = 3 the result is (p.x + 2, p.y - 3): a runs along the text and
    // b downwards. A negative b goes up, which gtComments uses for the text above the frame.
    return {p.x + a * u.x + b * u.y, p.y + a * u.y - b * u.x};
}

// Shared by the functions that draw the frame's content. gtFrameContent fills it by position, so
// the order of the members must match its initialiser list.
struct GtFrameCtx {
    std::vector<CZlEnt*>& out;
    CZlBase* db;
    _CZlFont F;       // layout font, at the plot scale
    _CZlFont paperF;  // the same unscaled, for the text members
    // R is the height of one text line of a row and also the width of the symbol column; M is the
    // left padding of a single value.
    double R = 0.0, M = 0.0;
    _CZlEntAttr frameAttr, textAttr;
};

// ref is computed with the scaled layout font, but the entity stores the unscaled one. Passing the
// layout font here would put the plot scale into the text itself.
void gtText(GtFrameCtx& c, const tagDVT2D& ref, const QString& text, const _CZlFont& paper) {
    if (text.isEmpty()) return;
    auto* t = new CZlAText(c.textAttr, ref, paper, text);
    t->m_bySymb = 0;
    c.out.push_back(t);
}

// The material-condition letter in its circle from pos; the width it takes.
double gtForm(GtFrameCtx& c, int code, const tagDVT2D& pos) {
    QString letter;
    // A code without a letter takes no room, so callers can add the result without testing the
    // code first.
    if (!_CMbTolerD::s_coGetTolerForm(code, letter)) return 0.0;
    const tagDVT2D& u = c.F.m_vtDir;
    const double r = 0.55 * c.F.m_dHeight;
    const tagDVT2D q = gtAlong(pos, u, r);
    _CZlFont lf = c.F, lp = c.paperF;
    // The letter is reduced to fit its circle. For a layout height of 3.3 the radius is 1.815 and
    // the letter is 3 high. Both fonts shrink together, so the measured width still matches the
    // text that is drawn.
    lf.m_dHeight /= 1.1;
    lf.m_dWidth /= 1.1;
    lp.m_dHeight /= 1.1;
    lp.m_dWidth /= 1.1;
    const double lw = _kGtTextWidth(c.db, letter, lf);
    // q is the centre of the circle, so the letter starts half its own width before it.
    gtText(c, gtAlong(q, u, -lw / 2.0), letter, lp);
    gtCircle(c.out, c.textAttr, q, r, false);
    // The circle's diameter plus one character pitch. The pitch stands for the gap that callers
    // leave before pos, so they must not add it again.
    return 1.1 * c.F.m_dHeight + c.F.m_dCharPitch;
}

// Works in frame coordinates: T is the top left corner, the first offset runs right and the second
// down. The first loop draws the horizontal lines between rows, the second the vertical lines
// inside them.
void gtSeparators(GtFrameCtx& c, _CTvTolerD& d, const tagDVT2D& T) {
    const tagDVT2D& u = c.F.m_vtDir;
    const double R = c.R, M = c.M;
    auto line = [&](const tagDVT2D& a, const tagDVT2D& b) { gtLine(c.out, c.frameAttr, a, b); };
    double y = 0.0, total = 0.0;
    // Width of the row above the current separator, symbol column included; it is carried from row
    // to row to be compared with the next one.
    double Wp = R + d.coGetWidthK(c.db, c.F, R, M, nullptr);
    for (_CMbTolerD* r = &d; r; r = r->nextMbTolerD()) {
        double V = 0.0;
        r->coGetWidthK(c.db, c.F, R, M, &V);
        // A row with two values is 2R high, and its inner line crosses just the value cell, from R
        // to R + V, leaving the datum cells undivided.
        if (r->coIsDblVal()) {
            y += R;
            line(gtUD(T, u, R, y), gtUD(T, u, R + V, y));
        }
        // With R = 5, a two-value row followed by a single one gives an inner line at 5, a
        // separator at 10 and a total of 15.
        total = y + R;
        _CMbTolerD* next = r->nextMbTolerD();
        if (!next) break;
        y += R;
        const double Wn = R + next->coGetWidthK(c.db, c.F, R, M, nullptr);
        // Rows with the same characteristic share one symbol cell, so their separator starts after
        // the symbol column. It ends at the narrower of the two rows.
        line(gtUD(T, u, next->m_bySymCode == r->m_bySymCode ? R : 0.0, y), gtUD(T, u, std::min(Wp, Wn), y));
        Wp = Wn;
    }
    line(gtUD(T, u, R, 0.0), gtUD(T, u, R, total));
    double y0 = 0.0;
    for (_CMbTolerD* r = &d; r; r = r->nextMbTolerD()) {
        const double y1 = y0 + (r->coIsDblVal() ? 2.0 * R : R);
        double x = R + r->coGetValWidthK(c.db, c.F, M);
        line(gtUD(T, u, x, y0), gtUD(T, u, x, y1));
        const int n = r->coGetDtmCn();
        // The last datum gets no line on its right. A row with three datums has three verticals
        // here: one after the value and one after each of the first two datums.
        for (int k = 0; k + 1 < n; ++k) {
            x += r->m_dtm.ElementAt(k).coGetWidthK(c.db, c.F, R, M, nullptr);
            line(gtUD(T, u, x, y0), gtUD(T, u, x, y1));
        }
        y0 = y1;
    }
}

// Characteristic symbols; consecutive rows of one characteristic share a symbol.
void gtSymbols(GtFrameCtx& c, _CTvTolerD& d, const tagDVT2D& T) {
    const tagDVT2D& u = c.F.m_vtDir;
    double y = 0.0;
    for (const _CMbTolerD* r = &d; r;) {
        const BYTE code = r->m_bySymCode;
        int L = 0;
        const _CMbTolerD* q = r;
        // Collects the run of rows with the same code. L counts text lines, not rows: a
        // single-value row followed by a two-value row gives L = 3, and with R = 5 the symbol is
        // centred 7.5 below y.
        for (; q && q->m_bySymCode == code; q = q->nextMbTolerD())
            L += q->coIsDblVal() ? 2 : 1;
        CZlSubGrp fig;
        if (_CMbTolerD::s_ckGetTolerSymSubGrp(fig, gtUD(T, u, c.R / 2.0, y + L * c.R / 2.0), u, code, c.F.m_dHeight)) {
            // The array already holds parts made earlier, so the mark is cleared from this index
            // on.
            const size_t from = c.out.size();
            fig.coDup2EntAr(c.out, c.textAttr);
            for (size_t i = from; i < c.out.size(); ++i)
                c.out[i]->m_bySymb = 0;
        }
        y += L * c.R;
        // Continues with the first row after the run; the loop header has no step of its own.
        r = q;
    }
}

void gtValLine(GtFrameCtx& c, const _CMbTolerD& row, const QString& text, const tagDVT2D& X, double pad) {
    // An empty value also suppresses its prefix and its material-condition letter.
    if (text.isEmpty()) return;
    const tagDVT2D& u = c.F.m_vtDir;
    const double g = c.F.m_dCharPitch;
    // X is the top left corner of this line's cell; the text sits half a line height below it,
    // moved right by pad.
    tagDVT2D q = gtUD(X, u, pad, c.R / 2.0);
    QString prefix;
    if (CZlToler::s_coGetTolerSyCirc(row.m_bySyCirc, prefix)) {
        gtText(c, q, prefix, c.paperF);
        q = gtAlong(q, u, _kGtTextWidth(c.db, prefix, c.F) + g);
    }
    gtText(c, q, text, c.paperF);
    gtForm(c, row.m_byForm, gtAlong(q, u, _kGtTextWidth(c.db, text, c.F) + g));
}

// One datum text (a common datum prefixed with "-") and its letter; the width it takes.
double gtDatumKer(GtFrameCtx& c, const _CMtDatum& d, const tagDVT2D& q, bool dashed) {
    double w = 0.0;
    if (!d.m_str.isEmpty()) {
        const QString t = dashed ? QStringLiteral("-") + d.m_str : d.m_str;
        gtText(c, q, t, c.paperF);
        w = _kGtTextWidth(c.db, t, c.F);
    }
    // With a text 4 wide, pitch 0.5 and height 2, the circle starts at 4.5 and ends at 6.7. The
    // result is also 6.7, because gtForm's width already contains the pitch.
    return w + gtForm(c, d.m_byForm, gtAlong(q, c.F.m_vtDir, w + c.F.m_dCharPitch));
}

void gtValDtm(GtFrameCtx& c, _CTvTolerD& d, const tagDVT2D& X0) {
    const tagDVT2D& u = c.F.m_vtDir;
    const double R = c.R, M = c.M;
    // The top left corner of the current row's value cell, moved down by the row's height at the
    // end of each pass.
    tagDVT2D X = X0;
    for (_CMbTolerD* r = &d; r; r = r->nextMbTolerD()) {
        const double V = r->coGetValWidthK(c.db, c.F, M);
        double height = R;
        if (r->coIsDblVal()) {
            // Each value of a pair is centred by its own width: in a cell 20 wide, a value 14 wide
            // starts at 3.
            const double c0 = r->_coCalValWidthK(0, c.db, c.F), c1 = r->_coCalValWidthK(1, c.db, c.F);
            gtValLine(c, *r, r->m_strVal, X, (V - c0) / 2.0);
            gtValLine(c, *r, r->m_strVal2, gtUD(X, u, 0.0, R), (V - c1) / 2.0);
            height = 2.0 * R;
        } else {
            gtValLine(c, *r, r->m_strVal, X, M);
        }
        // Start of the first datum cell at mid-height of the row, so beside a pair of values the
        // datums stand level with the line between them.
        tagDVT2D q = gtUD(X, u, V, height / 2.0);
        const int n = r->coGetDtmCn();
        for (int k = 0; k < n; ++k) {
            _CMrDatum& dm = r->m_dtm.ElementAt(k);
            double pad = 0.0;
            dm.coGetWidthK(c.db, c.F, R, M, &pad);
            const tagDVT2D start = gtAlong(q, u, pad);
            double a = gtDatumKer(c, dm, start, false);
            // A common datum follows the first after one character pitch, and that pitch is added
            // to the accumulated width as well.
            if (const _CMtDatum* com = dm.thisDatumCom())
                a += gtDatumKer(c, *com, gtAlong(start, u, a + c.F.m_dCharPitch), true) + c.F.m_dCharPitch;
            // A negative m_dWidth sets the cell width by its absolute value: -12 moves on by 12
            // whatever the text needs. Otherwise the width is the contents plus padding on both
            // sides.
            const double w = dm.m_dWidth < 0.0 ? std::fabs(dm.m_dWidth) : 2.0 * pad + a;
            if (k + 1 < n) q = gtAlong(q, u, w);
        }
        X = gtUD(X, u, 0.0, height);
    }
}

// The comments above and below the frame, in the comment colour and pen.
void gtComments(GtFrameCtx& c, _CTvTolerD& d, const tagDVT2D& T, double s, const _CZlEntAttr& cmtAttr) {
    for (int which = 1; which <= 2; ++which) {
        const QString& text = which == 1 ? d.m_strCmt1 : d.m_strCmt2;
        if (text.isEmpty()) continue;
        _CZlFont paper = d.m_fontCmt;
        paper.m_byPlace = 3;
        // G is for measuring at plot scale; the entity keeps the unscaled paper font.
        _CZlFont G = paper;
        if (s != 1.0) G.ckScaleFont(s);
        double th = 0.0;
        _kGtTextWidth(c.db, text, G, &th);
        // With a text height of 3 and a line pitch of 1, the upper comment's reference lies 4
        // above the frame's top edge. The lower one starts one line pitch below the frame.
        const tagDVT2D ref = which == 1 ? gtUD(T, c.F.m_vtDir, c.M, -(th + G.m_dLinePitch))
                                        : gtUD(T, c.F.m_vtDir, c.M, d.coGetFrameH(s) + G.m_dLinePitch);
        auto* t = new CZlAText(cmtAttr, ref, paper, text);
        t->m_bySymb = 0;
        c.out.push_back(t);
    }
}

// Separators, the all-around circle, symbols, values, datums and comments of a frame.
void gtFrameContent(std::vector<CZlEnt*>& out, CZlToler& t, CZlBase* db, const _CZlEntAttr& a,
                    const _CZlEntAttr& frameAttr, double s) {
    tagDVT2D T;
    if (!t.coHasOffLine() || !t.coGetFrameTopLeftVt(db, &T)) return;
    _CTvTolerD& d = t;
    GtFrameCtx c{out, db, {}, {}, 0.0, 0.0, frameAttr, a};
    // Must run before the drawing calls below, which take the font, R and M from the context.
    d.coGetLayout(db, c.F, c.R, c.M);
    c.paperF = d.m_font;
    c.paperF.m_byPlace = 2;
    c.textAttr.m_mcColor1 = t.m_mcColor2;
    c.textAttr.m_byPen1 = t.m_byPen2;
    gtSeparators(c, d, T);
    // The circle is centred on the second leader point, so a leader with fewer points has none.
    // Its diameter is the scaled terminator size.
    if (t.coIsOutAll() && t.m_pts.ckGetCn() >= 2)
        gtCircle(out, c.textAttr, t.m_pts.GetAt(1), t.m_dTermSize * s * 0.5, false);
    gtSymbols(c, d, T);
    // Values start to the right of the symbol column, which is R wide.
    gtValDtm(c, d, gtUD(T, c.F.m_vtDir, c.R, 0.0));
    _CZlEntAttr ca = a;
    ca.m_mcColor1 = d.m_mcCmt;
    ca.m_byPen1 = d.m_byCmtPen;
    gtComments(c, d, T, s, ca);
}

} // namespace

// Returns the size of the whole array, not the number of entities added. When tip and from
// coincide there is no direction and nothing is appended.
int zlolder::termMark2EntAr(int kind, const tagDVT2D& tip, const tagDVT2D& from, double size,
                            std::vector<CZlEnt*>& out, const _CZlEntAttr& attr) {
    const double d = gtDist(tip, from);
    if (d < kGtTol) return int(out.size());
    const tagDVT2D u{(tip.x - from.x) / d, (tip.y - from.y) / d};
    switch (kind) {
    case 1: {
        // Two strokes of length size, 10 degrees to either side of the leader. For a tip at the
        // origin, u = (1, 0) and size 3, they end near (-2.95, -0.52) and (-2.95, 0.52).
        const double c = std::cos(M_PI / 18), s = std::sin(M_PI / 18);
        const tagDVT2D a{u.x * c - u.y * s, u.x * s + u.y * c}, b{u.x * c + u.y * s, -u.x * s + u.y * c};
        gtLine(out, attr, tip, {tip.x - size * a.x, tip.y - size * a.y});
        gtLine(out, attr, tip, {tip.x - size * b.x, tip.y - size * b.y});
        break;
    }
    case 2: {
        tagDVT2D w = u;
        // Turns the direction to the right, or upwards when vertical, so the stroke leans the same
        // way whichever side the leader comes from.
        if (w.x < -kGtTol || (std::fabs(w.x) <= kGtTol && w.y < 0)) w = {-w.x, -w.y};
        const double k = std::sqrt(0.5);
        // w turned by 45 degrees and scaled to size. The stroke runs from tip + v to tip - v, so
        // it is twice size long.
        const tagDVT2D v{size * (w.x * k - w.y * k), size * (w.x * k + w.y * k)};
        gtLine(out, attr, {tip.x + v.x, tip.y + v.y}, {tip.x - v.x, tip.y - v.y});
        break;
    }
    case 3:
        gtCircle(out, attr, tip, size / 6, false);
        break;
    case 4:
        gtCircle(out, attr, tip, size / 6, true);
        break;
    default:
        break;
    }
    return int(out.size());
}

// Appends to out and returns how many entities were added; the caller owns them. Fewer than two
// leader points give 0, since the terminator needs a direction.
int CZlGtEnt::ckDup2Block(std::vector<CZlEnt*>& out, CZlEntGrp* grp) {
    const size_t first = out.size();
    const double s = gtPaperScale(grp);
    CZlBase* db = grp ? grp->thisDbBase() : nullptr;
    const _CZlEntAttr a = gtPartAttr(*this);
    const int type = ckType();
    if (type == 60 || type == 61) {
        auto* l = dynamic_cast<CZlTolLn*>(this);
        if (!l || l->m_pts.ckGetCn() < 2) return 0;
        gtLeader(out, a, *l);
        if (type == 60) {
            // The cast relies on type 60 being used for CZlToler alone; the check above proves
            // just CZlTolLn.
            auto* t = static_cast<CZlToler*>(l);
            tagDVT2D link[2];
            if (t->coGetFrameLinkLn(db, link)) gtLine(out, a, link[0], link[1]);
        }
        // The mark sits on point 0 and takes its direction from point 1.
        zlolder::termMark2EntAr(l->m_byTermKind, l->m_pts.GetAt(0), l->m_pts.GetAt(1), l->m_dTermSize * s,
                                out, a);
        gtHLine(out, a, *l, s);
        if (type == 60) {
            auto* t = static_cast<CZlToler*>(l);
            _CZlEntAttr fa = a;
            fa.m_mcColor1 = t->m_mcFrame;
            fa.m_byPen1 = t->m_byFramePen;
            CKVt2Ds poly;
            const int n = t->coGetFramePolygon(db, poly);
            // Bounded by both the returned count and the array's real size, so a mismatch can't
            // read past the end.
            for (int i = 0; i + 1 < n && i + 1 < poly.ckGetCn(); ++i)
                gtLine(out, fa, poly.GetAt(i), poly.GetAt(i + 1));
            gtFrameContent(out, *t, db, a, fa, s);
        }
    } else if (type == 62) {
        auto* d = dynamic_cast<CZlDatum*>(this);
        if (!d || d->m_pts.ckGetCn() < 2) return 0;
        gtLeader(out, a, *d);
        tagDVT2D tri[4];
        if (_CTvDatumL::_coGetTermPolygon(d->m_byTermKind, d->m_pts.GetAt(0), d->m_pts.GetAt(1),
                                          d->m_dTermSize * s, tri)) {
            // Bit 2 of the terminator kind selects a filled triangle. Either way the three edges
            // run from tri[i] to tri[i + 1], which is why tri has four entries.
            if (d->m_byTermKind & 2) {
                auto* p = new CZlPaint();
                static_cast<_CZlEntAttr&>(*p) = a;
                p->m_bySymb = 0;
                for (int i = 0; i < 3; ++i)
                    p->theSubGrp().ckStackLine(USHORT(i), tri[i], tri[i + 1], 0);
                p->ckCheckChain();
                out.push_back(p);
            } else {
                for (int i = 0; i < 3; ++i)
                    gtLine(out, a, tri[i], tri[i + 1]);
            }
        }
        tagDVT2D off[2];
        if (d->coGetOffLine(s, off)) gtLine(out, a, off[0], off[1]);
        tagDVT2D box[4];
        double pad = 0.0;
        if (d->coGetDatumBox(db, box, &pad)) {
            _CZlEntAttr ba = a;
            ba.m_mcColor1 = d->m_mcBox;
            ba.m_byPen1 = d->m_byBoxPen;
            // The modulo closes the box from corner 3 back to corner 0.
            for (int i = 0; i < 4; ++i)
                gtLine(out, ba, box[i], box[(i + 1) % 4]);
            _CZlEntAttr ta = a;
            ta.m_mcColor1 = m_mcColor2;
            ta.m_byPen1 = m_byPen2;
            _CZlFont f = d->m_font;
            f.m_byPlace = 5;
            // Midpoint between two opposite corners, hence the centre of the box even when it is
            // rotated.
            const tagDVT2D c{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
            if (!d->m_strLabel.isEmpty()) out.push_back(new CZlAText(ta, c, f, d->m_strLabel));
        }
    }
    return int(out.size() - first);
}

int CZlGtEnt::_coGetDiv2EntArCnExMax(CZlEntGrp*) {
    const int type = ckType();
    if (type == 60 || type == 61) {
        auto* l = dynamic_cast<CZlTolLn*>(this);
        const int n = l ? l->m_pts.ckGetCn() : 0;
        // For three leader points: two leader lines, two arrow strokes, one extension line and the
        // record of the enclosing symbol make 6, which is n + 3. Parts added to ckDup2Block must
        // be allowed for here too.
        if (type == 61) return n + 3;
        auto* t = static_cast<CZlToler*>(l);
        const int rows = t ? t->coGetLnCn() : 0;
        // Each row is allowed 40 records. Two leader points and two rows give 2 + 10 + 80 = 92.
        return n + 10 + rows * (10 * 3 + 10);
    }
    if (type == 62) {
        auto* d = dynamic_cast<CZlDatum*>(this);
        // With two points a datum needs at most one leader line, three triangle edges, one offset
        // line, four box sides, a label and a symbol: 11, within the 12 allowed.
        return (d ? d->m_pts.ckGetCn() : 0) + 10;
    }
    return 0;
}

int CZlEntGrp::_coGetGtEnt2EntArCnExMax(int rev, int selOnly) {
    if (rev >= 12) return 0;
    int n = 0;
    for (CZlEnt* e : m_entAr) {
        if (!e || (selOnly && !e->ckIsSelected()) || !CZlGtEnt::s_ckIsGtType(e->ckType())) continue;
        // In revision 11 an entity outside a symbol becomes a single block record in place of its
        // own, so just symbol members add records.
        if (rev == 11 && !e->ckIsSymbolized()) continue;
        if (auto* gt = dynamic_cast<CZlGtEnt*>(e)) n += gt->_coGetDiv2EntArCnExMax(this);
    }
    return n;
}

int CZlBase::_coGetGtEnt2EntArCnExMax(int rev, int selOnly) {
    // A base without a root group adds nothing.
    return m_pGrpRoot ? m_pGrpRoot->_coGetGtEnt2EntArCnExMax(rev, selOnly) : 0;
}
