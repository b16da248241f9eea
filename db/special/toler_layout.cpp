// Layout and drawing of tolerance frames: cell widths (measured once, cached), frame width and
// height, the outline with its stepped right side, separators, symbols, values, datums and
// comments, the frame's place at the end of its leader and the boxes of hit tests, extents and
// text masking. Every size is taken at the drawing's plot scale.

#include "db/special/toler.h"

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/geom/reg2d.h"
#include "db/select/pick_state.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>

namespace {

// The result lies at distance len from p only if dir has unit length. A negative len goes
// backwards, which is how coGetFrameTopLeftVt shifts the corner by a whole frame width.
tagDVT2D tolAlong(const tagDVT2D& p, const tagDVT2D& dir, double len) { return {p.x + len * dir.x, p.y + len * dir.y}; }
// The down direction of a text direction u.
tagDVT2D tolDown(const tagDVT2D& u) { return {u.y, -u.x}; }
// p + a u + b d.
tagDVT2D tolUD(const tagDVT2D& p, const tagDVT2D& u, double a, double b) {
    const tagDVT2D d = tolDown(u);
    return {p.x + a * u.x + b * d.x, p.y + a * u.y + b * d.y};
}
// The mark width after a text: 1.1 h + g for a form code with a letter.
double tolMarkWidth(int form, const _CZlFont& F) {
    QString letter;
    return _CMbTolerD::s_coGetTolerForm(form, letter) ? 1.1 * F.m_dHeight + F.m_dCharPitch : 0.0;
}

// Without a database the scale stays 1.0, so callers may pass null and get sizes as stored.
double tolerPlotScale(CZlBase* db) {
    double s = 1.0;
    if (db) db->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}

} // namespace

// ---------------------------------------------------------------- datum cells

double _CMtDatum::_coGetWidthD(CZlBase* db, const _CZlFont& F, int dashed) const {
    // A leading dash counts only together with text, so an empty datum contributes no more than
    // its mark width.
    double w = 0.0;
    if (!m_str.isEmpty()) w = _kGtTextWidth(db, dashed ? QStringLiteral("-") + m_str : m_str, F);
    return w + tolMarkWidth(m_byForm, F);
}

// Draws the datum text and its mark from q and returns the width used. That sum has to stay equal
// to _coGetWidthD, because cells are sized by the one and filled by the other.
double _CMtDatum::_ckDrawKer(CKDC* dc, CZlBase* db, const tagDVT2D& q, const _CZlFont& F, int dashed) const {
    double w = 0.0;
    if (!m_str.isEmpty()) {
        const QString t = dashed ? QStringLiteral("-") + m_str : m_str;
        _kGtDrawText(dc, q, t, F);
        w = _kGtTextWidth(db, t, F);
    }
    QString letter;
    if (!_CMbTolerD::s_coGetTolerForm(m_byForm, letter)) return w;
    _CZlFont f = F;
    // The mark starts one character pitch after the text, the same gap that tolMarkWidth adds. The
    // local copy f stands in for F, which is const here.
    _CMbTolerD::s_ckDrawTolerForm(dc, db, m_byForm, tolAlong(q, F.m_vtDir, w + F.m_dCharPitch), f);
    return 1.1 * F.m_dHeight + F.m_dCharPitch + w;
}

// Cell width of one datum. m_dWidth is both cache and setting: 0 means not yet measured, and any
// other value is used by its absolute size, with a negative one also making ckDraw return that
// size. R is the row height and M the margin, both already scaled.
double _CMrDatum::coGetWidthK(CZlBase* db, const _CZlFont& F, double R, double M, double* pad) {
    const double g = F.m_dCharPitch;
    if (m_dWidth == 0.0) {
        const double f = _coGetWidthD(db, F, 0);
        double content = f, p = 0.0;
        // A compound datum is laid out as first text, one pitch, then the second text with its
        // dash, and it takes the plain margin on both sides.
        if (m_pCom) {
            content = m_pCom->_coGetWidthD(db, F, 1) + g + f;
            p = M;
        } else {
            // A single datum shorter than the row height gets a square cell. With R = 10 and text
            // width 4 the pad is 3 and the cell is 10 wide; with text width 12 and M = 2 the cell
            // is 16 wide.
            p = R > f ? (R - f) / 2.0 : M;
        }
        m_dWidth = content + 2.0 * p;
        if (pad) *pad = p;
        return m_dWidth;
    }
    const double w = std::fabs(m_dWidth);
    if (pad) {
        // The pad is not stored, so it is worked out again from the width. A single datum whose
        // cell is exactly R wide is taken as square and centred; other cells start at the margin.
        if (!m_pCom && std::fabs(w - R) < 1e-6)
            *pad = (w - _coGetWidthD(db, F, 0)) / 2.0;
        else
            *pad = M;
    }
    return w;
}

// Draws the cell contents from its left edge q and returns how far the next cell lies. pad must
// come from coGetWidthK with the same font, or the returned step will not match the separators.
double _CMrDatum::ckDraw(CKDC* dc, CZlBase* db, const tagDVT2D& q, const _CZlFont& F, double pad) const {
    const tagDVT2D& u = F.m_vtDir;
    const tagDVT2D start = tolAlong(q, u, pad);
    double a = _ckDrawKer(dc, db, start, F, 0);
    if (m_pCom) {
        const double g = F.m_dCharPitch;
        a += m_pCom->_ckDrawKer(dc, db, tolAlong(start, u, a + g), F, 1) + g;
    }
    // A negative stored width wins over the drawn contents; otherwise the step is the contents
    // plus both pads, the same sum that coGetWidthK caches.
    return m_dWidth < 0.0 ? std::fabs(m_dWidth) : 2.0 * pad + a;
}

// An empty list gives 0, so a row without datums ends at its value cell. Each call also fills the
// width cache of cells not yet measured.
double _CMrDatumAr::coGetWidthK(CZlBase* db, const _CZlFont& F, double R, double M) {
    double w = 0.0;
    for (_CMrDatum& d : m_ar)
        w += d.coGetWidthK(db, F, R, M, nullptr);
    return w;
}

// ---------------------------------------------------------------- value cells and rows

double _CMbTolerD::_coCalValWidthK(int line, CZlBase* db, const _CZlFont& F) const {
    const double g = F.m_dCharPitch;
    double w = 0.0;
    QString prefix;
    if (CZlToler::s_coGetTolerSyCirc(m_bySyCirc, prefix)) w += _kGtTextWidth(db, prefix, F) + g;
    const QString& text = line == 0 ? m_strVal : m_strVal2;
    if (line == 0 || coIsDblVal()) w += _kGtTextWidth(db, text, F);
    return w + tolMarkWidth(m_byForm, F);
}

double _CMbTolerD::coGetValWidthK(CZlBase* db, const _CZlFont& F, double M) {
    // Same convention as the datum width: 0 asks for measuring, and the sign is dropped on return.
    // A two-line cell takes the wider line, so widths 30 and 20 with M = 2 give 34.
    if (m_dValWidth == 0.0) {
        double c = _coCalValWidthK(0, db, F);
        if (coIsDblVal() && !m_strVal2.isEmpty()) c = std::max(c, _coCalValWidthK(1, db, F));
        m_dValWidth = c + 2.0 * M;
    }
    return std::fabs(m_dValWidth);
}

// Value cell plus datum cells, without the symbol cell. Callers add R for that one, since it is as
// wide as a row is high.
double _CMbTolerD::coGetWidthK(CZlBase* db, const _CZlFont& F, double R, double M, double* valueWidth) {
    const double v = coGetValWidthK(db, F, M);
    if (valueWidth) *valueWidth = v;
    return v + m_dtm.coGetWidthK(db, F, R, M);
}

// ---------------------------------------------------------------- frame measurements

double _CTvTolerD::coGetLayout(CZlBase* db, _CZlFont& F, double& R, double& M) const {
    F = m_font;
    F.m_byPlace = 2;
    const double s = db ? db->ckScaleFont(&F) : 1.0;
    R = s * m_dRowH;
    M = s * m_dMargin;
    return s;
}

double _CTvTolerD::coGetFrameW(CZlBase* db, int row) {
    _CZlFont F;
    double R = 0.0, M = 0.0;
    coGetLayout(db, F, R, M);
    _CMbTolerD* r = rowMbTolerD(row);
    // A row index that finds no row gives width 0.
    return r ? R + r->coGetWidthK(db, F, R, M, nullptr) : 0.0;
}

double _CTvTolerD::coGetFrameWmax(CZlBase* db, const _CZlFont& F, double R, double M) {
    double w = 0.0;
    for (_CMbTolerD* r = this; r; r = r->nextMbTolerD())
        w = std::max(w, R + r->coGetWidthK(db, F, R, M, nullptr));
    return w;
}

// Width of the frame at mid-height, where a leader coming from the right meets the stepped side.
// The row lookup goes by text line, because a two-line row counts twice.
double _CTvTolerD::coGetFrameWc(CZlBase* db) {
    const int L = coGetLnCn();
    if (L <= 0) return 0.0;
    const int i = indexLn2Row(L / 2);
    double w = coGetFrameW(db, i);
    if (L % 2 == 0) {
        const int j = indexLn2Row(L / 2 - 1);
        if (j != i) w = std::max(w, coGetFrameW(db, j));
    }
    return w;
}

// Stores for each row its full width and the depth of its bottom edge below the frame top, and
// counts runs of neighbouring rows with equal width. With R = 10, single-line rows 50, 50 and 40
// wide give (50,10), (50,20), (40,30) and 2 runs.
int _CTvTolerD::_coGetFrameWHs(CZlBase* db, const _CZlFont& F, double R, double M, std::vector<tagDVT2D>& out,
                               int& runs) {
    out.clear();
    runs = 0;
    double b = 0.0, prev = 0.0;
    for (_CMbTolerD* r = this; r; r = r->nextMbTolerD()) {
        const double w = R + r->coGetWidthK(db, F, R, M, nullptr);
        b += r->coIsDblVal() ? 2.0 * R : R;
        if (out.empty() || std::fabs(w - prev) >= 1e-6) ++runs;
        out.push_back({w, b});
        prev = w;
    }
    return int(out.size());
}

int _CTvTolerD::coGetFrameWHs(CZlBase* db, std::vector<tagDVT2D>& out, int& runs) {
    _CZlFont F;
    double R = 0.0, M = 0.0;
    coGetLayout(db, F, R, M);
    return _coGetFrameWHs(db, F, R, M, out, runs);
}

// Builds the closed outline from T: top right, top left, bottom left, bottom right, then up the
// stepped right side. wh and runs must come from the same _coGetFrameWHs call, since runs sets the
// point count.
int _CTvTolerD::_coGetFramePolygon(const tagDVT2D& T, const tagDVT2D& u, const std::vector<tagDVT2D>& wh, int runs,
                                   CKVt2Ds& out) {
    out.ckEmpty();
    const int m = int(wh.size());
    if (m < 1 || runs < 1) return 0;
    // Four corners and the closing point make 5 for one run, and each further run adds a step of
    // two points.
    const int N = 2 * runs + 3;
    out.SetSize(N);
    tagDVT2D* P = out.ckGetVts();
    P[0] = tolUD(T, u, wh[0].x, 0.0);
    P[1] = T;
    P[2] = tolUD(T, u, 0.0, wh[size_t(m - 1)].y);
    P[3] = tolUD(T, u, wh[size_t(m - 1)].x, wh[size_t(m - 1)].y);
    // Rows are read from the top but the right side is stored from the bottom, so steps fill the
    // array backwards. For widths 50, 50, 40 at R = 10, N is 7 and the step at depth 20 puts
    // (40,20) in slot 4 and (50,20) in slot 5. The bound of 4 protects the four corners.
    int slot = N - 3;
    for (int i = 1; i < m && slot >= 4; ++i) {
        // The tolerance must equal the one that counted the runs; otherwise steps and slots no
        // longer match and points stay unset.
        if (std::fabs(wh[size_t(i)].x - wh[size_t(i - 1)].x) < 1e-6) continue;
        const double y = wh[size_t(i - 1)].y;
        P[slot] = tolUD(T, u, wh[size_t(i)].x, y);
        P[slot + 1] = tolUD(T, u, wh[size_t(i - 1)].x, y);
        slot -= 2;
    }
    P[N - 1] = P[0];
    return N;
}

int _CTvTolerD::_coGetFramePolygon(CZlBase* db, const tagDVT2D& T, const _CZlFont& F, double R, double M,
                                   CKVt2Ds& out) {
    std::vector<tagDVT2D> wh;
    int runs = 0;
    _coGetFrameWHs(db, F, R, M, wh, runs);
    return _coGetFramePolygon(T, F.m_vtDir, wh, runs, out);
}

// Writes four corner points to box4 for comment 1 (above the frame) or 2 (below it). Returns 0 and
// leaves box4 alone when that comment is empty.
int _CTvTolerD::_coGetCmtBox(CZlBase* db, const tagDVT2D& T, int which, tagDVT2D* box4) {
    const QString& text = which == 1 ? m_strCmt1 : m_strCmt2;
    if (text.isEmpty()) return 0;
    const double s = tolerPlotScale(db);
    _CZlFont G = m_fontCmt;
    if (s != 1.0) G.ckScaleFont(s);
    G.m_byPlace = 3;
    double M = s * m_dMargin;
    tyTEXTVOL vol;
    vol.m_dWidth = _kGtTextWidth(db, text, G, &vol.m_dHeight);
    const tagDVT2D& u = G.m_vtDir;
    tagDVT2D ref;
    if (which == 1)
        ref = tolUD(T, u, M, -(vol.m_dHeight + G.m_dLinePitch));
    else
        ref = tolUD(T, u, M, coGetFrameH(s) + G.m_dLinePitch);
    // The frame's own direction places the comment; the comment font's turns its box.
    _kGetTextBox(box4, &ref, u.x, u.y, &vol, 3);
    return 1;
}

int _CTvTolerD::_coCalReg2D(CZlBase* db, const tagDVT2D& T, CKDReg2D* region) {
    _CZlFont F;
    double R = 0.0, M = 0.0;
    const double s = coGetLayout(db, F, R, M);
    const double W = coGetFrameWmax(db, F, R, M), H = coGetFrameH(s);
    const tagDVT2D& u = F.m_vtDir;
    // Room for the frame and two comment boxes of four points each. The frame counts as a full
    // rectangle of its widest row, so the gaps beside shorter rows belong to the extents too.
    tagDVT2D pts[12] = {T, tolUD(T, u, 0.0, H), tolUD(T, u, W, H), tolUD(T, u, W, 0.0)};
    int n = 4;
    for (int which = 1; which <= 2; ++which)
        if (_coGetCmtBox(db, T, which, pts + n)) n += 4;
    if (region) {
        region->kPreReg();
        region->kExpand(n, pts);
    }
    return 1;
}

// ---------------------------------------------------------------- frame drawing

void _CTvTolerD::_ckDrawSeparators(CKDC* dc, CZlBase* db, const tagDVT2D& T, const _CZlFont& F, double R,
                                   double M) {
    const tagDVT2D& u = F.m_vtDir;
    // Each line goes out twice, once to the drawing and once to the export.
    auto line = [dc](const tagDVT2D& a, const tagDVT2D& b) {
        dc->ckDrawLine(a, b, 0);
        dc->ckExportDrawLine(a, b);
    };
    // Horizontal separators.
    double y = 0.0;
    double Wp = R + coGetWidthK(db, F, R, M, nullptr);
    double total = 0.0;
    for (_CMbTolerD* r = this; r; r = r->nextMbTolerD()) {
        double V = 0.0;
        r->coGetWidthK(db, F, R, M, &V);
        if (r->coIsDblVal()) {
            // A two-line row is split across its value cell alone; symbol and datum cells span
            // both lines. With R = 10, a two-line row followed by a single one gives a split at
            // 10, a row border at 20 and a total of 30.
            y += R;
            line(tolUD(T, u, R, y), tolUD(T, u, R + V, y));
        }
        total = y + R;
        _CMbTolerD* next = r->nextMbTolerD();
        if (!next) break;
        y += R;
        const double Wn = R + next->coGetWidthK(db, F, R, M, nullptr);
        // Neighbouring rows with the same symbol share one symbol cell, so their border starts
        // after it. _ckDrawSym groups rows by the same test, and the two have to agree.
        const double x0 = next->m_bySymCode == r->m_bySymCode ? R : 0.0;
        // The border stops at the narrower row, because the rest of the step is already part of
        // the outline.
        line(tolUD(T, u, x0, y), tolUD(T, u, std::min(Wp, Wn), y));
        Wp = Wn;
    }
    // The symbol cell's right edge over the whole height.
    line(tolUD(T, u, R, 0.0), tolUD(T, u, R, total));
    // Vertical separators of each row.
    double y0 = 0.0;
    for (_CMbTolerD* r = this; r; r = r->nextMbTolerD()) {
        const double y1 = y0 + (r->coIsDblVal() ? 2.0 * R : R);
        double x = R + r->coGetValWidthK(db, F, M);
        line(tolUD(T, u, x, y0), tolUD(T, u, x, y1));
        const int n = r->coGetDtmCn();
        // The last datum gets no line, since its right edge is the frame outline.
        for (int k = 0; k + 1 < n; ++k) {
            x += r->m_dtm.ElementAt(k).coGetWidthK(db, F, R, M, nullptr);
            line(tolUD(T, u, x, y0), tolUD(T, u, x, y1));
        }
        y0 = y1;
    }
}

// Draws one symbol per group of neighbouring rows with equal code, centred in the merged cell. A
// two-line row and a single row with the same code give L = 3, so with R = 10 the centre lies 15
// below the group's top.
void _CTvTolerD::_ckDrawSym(CKDC* dc, const tagDVT2D& T, const _CZlFont& F, double R) const {
    const tagDVT2D& u = F.m_vtDir;
    double y = 0.0;
    for (const _CMbTolerD* r = this; r;) {
        const BYTE code = r->m_bySymCode;
        int L = 0;
        const _CMbTolerD* q = r;
        for (; q && q->m_bySymCode == code; q = q->nextMbTolerD())
            L += q->coIsDblVal() ? 2 : 1;
        s_ckDrawTolerSym(dc, tolUD(T, u, R / 2.0, y + L * R / 2.0), u, code, F.m_dHeight);
        y += L * R;
        r = q;
    }
}

namespace {

// One value line of a row from the cell's top-left X with the given left pad.
void tolDrawValLine(CKDC* dc, CZlBase* db, const _CMbTolerD& row, const QString& text, const tagDVT2D& X,
                 const _CZlFont& F, double R, double pad) {
    // An empty value suppresses its prefix and form mark as well.
    if (text.isEmpty()) return;
    const tagDVT2D& u = F.m_vtDir;
    const double g = F.m_dCharPitch;
    tagDVT2D q = tolUD(X, u, pad, R / 2.0);
    QString prefix;
    if (CZlToler::s_coGetTolerSyCirc(row.m_bySyCirc, prefix)) {
        _kGtDrawText(dc, q, prefix, F);
        // These advances repeat the sums in _coCalValWidthK; a change to one must be made in the
        // other, or centred lines shift and marks leave their cell.
        q = tolAlong(q, u, _kGtTextWidth(db, prefix, F) + g);
    }
    _kGtDrawText(dc, q, text, F);
    QString letter;
    if (_CMbTolerD::s_coGetTolerForm(row.m_byForm, letter)) {
        q = tolAlong(q, u, _kGtTextWidth(db, text, F) + g);
        _CZlFont f = F;
        _CMbTolerD::s_ckDrawTolerForm(dc, db, row.m_byForm, q, f);
    }
}

} // namespace

// X0 is the top left of the value column, one symbol cell to the right of the frame corner. X then
// moves down by each row's height.
void _CTvTolerD::_ckDrawValDtm(CKDC* dc, CZlBase* db, const tagDVT2D& X0, const _CZlFont& F, double R, double M) {
    const tagDVT2D& u = F.m_vtDir;
    tagDVT2D X = X0;
    for (_CMbTolerD* r = this; r; r = r->nextMbTolerD()) {
        const double V = r->coGetValWidthK(db, F, M);
        double height = R;
        if (r->coIsDblVal()) {
            // Both lines of a two-line value are centred in the shared cell: with V = 34, widths
            // 30 and 20 give pads 2 and 7. A single value starts at the margin, so extra room in a
            // wider cell stays at its right.
            const double c0 = r->_coCalValWidthK(0, db, F), c1 = r->_coCalValWidthK(1, db, F);
            tolDrawValLine(dc, db, *r, r->m_strVal, X, F, R, (V - c0) / 2.0);
            tolDrawValLine(dc, db, *r, r->m_strVal2, tolUD(X, u, 0.0, R), F, R, (V - c1) / 2.0);
            height = 2.0 * R;
        } else {
            tolDrawValLine(dc, db, *r, r->m_strVal, X, F, R, M);
        }
        // Datums sit on the middle of the whole row, which for a two-line row is the border
        // between its value lines.
        tagDVT2D q = tolUD(X, u, V, height / 2.0);
        const int n = r->coGetDtmCn();
        for (int k = 0; k < n; ++k) {
            _CMrDatum& d = r->m_dtm.ElementAt(k);
            double pad = 0.0;
            // Called here for the pad, which ckDraw needs to place the text and work out the step.
            d.coGetWidthK(db, F, R, M, &pad);
            const double w = d.ckDraw(dc, db, q, F, pad);
            if (k + 1 < n) q = tolAlong(q, u, w);
        }
        X = tolUD(X, u, 0.0, height);
    }
}

void _CTvTolerD::_ckDrawCmt(CKDC* dc, CZlBase* db, const tagDVT2D& T, double s, const _CZlFont& F, double M) {
    for (int which = 1; which <= 2; ++which) {
        const QString& text = which == 1 ? m_strCmt1 : m_strCmt2;
        if (text.isEmpty()) continue;
        _CZlFont G = m_fontCmt;
        if (s != 1.0) G.ckScaleFont(s);
        G.m_byPlace = 3;
        double th = 0.0;
        // The height is needed for the upper comment, which is raised by its own height plus one
        // line pitch: height 5 and pitch 2 put it 7 above the frame top. The lower one starts one
        // pitch under the frame.
        _kGtTextWidth(db, text, G, &th);
        const tagDVT2D ref = which == 1 ? tolUD(T, F.m_vtDir, M, -(th + G.m_dLinePitch))
                                        : tolUD(T, F.m_vtDir, M, coGetFrameH(s) + G.m_dLinePitch);
        _kGtDrawText(dc, ref, text, G);
    }
}

// ---------------------------------------------------------------- the frame at its leader

void CZlToler::checkScale(double s) {
    if (s == m_dCacheScale) return;
    m_dwValid &= ~VALID_CORNER;
    _CMbTolerD::_coInvalidTmp();
    m_dCacheScale = s;
}

// Finds whether the frame continues along or against the text direction, judged by the last leader
// segment. Returns 0 without a usable segment, but still fills out: (1,0) when there is no leader
// line, the text direction when the segment has no length.
int CZlToler::_coGetOffLineDir(tagDVT2D* out, int adjust) {
    tagDVT2D r{1.0, 0.0};
    const int n = m_pts.ckGetCn();
    if (!coHasOffLine() || n < 2) {
        if (out) *out = r;
        return 0;
    }
    const tagDVT2D u = m_font.m_vtDir;
    const tagDVT2D a = m_pts.GetAt(n - 2), b = m_pts.GetAt(n - 1);
    const tagDVT2D v{b.x - a.x, b.y - a.y};
    const double len = std::hypot(v.x, v.y);
    if (len < 1e-200) {
        if (out) *out = u;
        return 0;
    }
    const double t = (v.x * u.x + v.y * u.y) / len;
    // t is the cosine between segment and text direction. A perpendicular segment favours neither
    // side, so the stored left flag decides.
    const bool back = std::fabs(t) >= 1e-6 ? t < 0.0 : coIsOffLeft() != 0;
    r = back ? tagDVT2D{-u.x, -u.y} : u;
    if (out) *out = r;
    // Turns the last segment onto the chosen direction and keeps its length: a segment (3,4) with
    // horizontal text becomes (5,0). With two points nothing moves, so the first segment keeps its
    // slope.
    if (adjust && n > 2) {
        m_pts.ElementAt(n - 1) = tolAlong(a, r, len);
        coInvalidate();
    }
    return 1;
}

// Tests for a last segment perpendicular to the text direction, not vertical on the page. The
// tolerance matches the one in _coGetOffLineDir, so a 1 here means that the left flag chooses the
// side there.
int CZlToler::_coIsLineEndVert() {
    const int n = m_pts.ckGetCn();
    if (n < 2) return 0;
    const tagDVT2D a = m_pts.GetAt(n - 2), b = m_pts.GetAt(n - 1);
    const tagDVT2D v{b.x - a.x, b.y - a.y};
    const double len = std::hypot(v.x, v.y);
    if (len < 1e-200) return 0;
    const tagDVT2D& u = m_font.m_vtDir;
    return std::fabs((v.x * u.x + v.y * u.y) / len) < 1e-6 ? 1 : 0;
}

int CZlToler::_coGetFrameLinkVt(const tagDVT2D& dir, double length, tagDVT2D* out) {
    const int n = m_pts.ckGetCn();
    if (n < 1 || !out) return 0;
    *out = tolAlong(m_pts.GetAt(n - 1), dir, length);
    return 1;
}

// End of the short link between the last leader point and the frame. With nonZero set, a link of
// no length counts as none and gives 0.
int CZlToler::coGetFrameLinkVt(double s, tagDVT2D* out, int nonZero) {
    if (!coHasOffLine()) return 0;
    tagDVT2D dir;
    _coGetOffLineDir(&dir, 0);
    if (m_pts.ckGetCn() < 2) return 0;
    const double len = m_dLink * s;
    if (nonZero && std::fabs(len) < 1e-6) return 0;
    return _coGetFrameLinkVt(dir, len, out);
}

// out needs room for two points, the last leader point and the link's end. It stays untouched when
// there is no link to draw.
int CZlToler::coGetFrameLinkLn(double s, tagDVT2D* out) {
    tagDVT2D k;
    if (!out || !coGetFrameLinkVt(s, &k, 1)) return 0;
    out[0] = m_pts.GetAt(m_pts.ckGetCn() - 1);
    out[1] = k;
    return 1;
}

int CZlToler::coGetFrameLinkLn(CZlBase* db, tagDVT2D* out) { return coGetFrameLinkLn(tolerPlotScale(db), out); }

int CZlToler::coGetFrameTopLeftVt(CZlBase* db, tagDVT2D* T) {
    const double s = tolerPlotScale(db);
    // Has to come before the cache test, or a corner from another plot scale would be returned.
    checkScale(s);
    if (m_dwValid & VALID_CORNER) {
        if (T) *T = m_vtCorner;
        return 1;
    }
    tagDVT2D D;
    if (!_coGetOffLineDir(&D, 0)) return 0;
    tagDVT2D K;
    if (!_coGetFrameLinkVt(D, m_dLink * s, &K)) return 0;
    const tagDVT2D& u = m_font.m_vtDir;
    // The link ends at mid-height of the frame, so the corner lies half the height above it. If
    // the frame runs against the text direction, the link meets the right side and the corner
    // moves left by the mid-height width. With K = (100,50), height 20 and width 60, horizontal
    // text gives (100,60), then (40,60).
    tagDVT2D c = tolUD(K, u, 0.0, -coGetFrameH(s) / 2.0);
    if (D.x * u.x + D.y * u.y < 0.0) c = tolAlong(c, u, -coGetFrameWc(db));
    m_vtCorner = c;
    m_dwValid |= VALID_CORNER;
    if (T) *T = c;
    return 1;
}

// Returns the point count of the closed outline, or 0 with out emptied when the frame has no
// place. Fetching the corner first also brings the cached widths to the current scale.
int CZlToler::coGetFramePolygon(CZlBase* db, CKVt2Ds& out) {
    out.ckEmpty();
    tagDVT2D T;
    if (!coGetFrameTopLeftVt(db, &T)) return 0;
    _CZlFont F;
    double R = 0.0, M = 0.0;
    coGetLayout(db, F, R, M);
    return _CTvTolerD::_coGetFramePolygon(db, T, F, R, M, out);
}

int CZlToler::coGetFrameSideLn(CZlBase* db, int i, tagDVT2D* out) {
    CKVt2Ds poly;
    const int N = coGetFramePolygon(db, poly);
    // Side i runs from point i to i + 1, and the last point repeats the first, so valid sides are
    // 0 to N - 2. Side 0 is the top, 1 the left, 2 the bottom, and the rest climb the right side.
    if (N < 2 || i < 0 || i > N - 2 || !out) return 0;
    out[0] = poly.GetAt(i);
    out[1] = poly.GetAt(i + 1);
    return 1;
}

int CZlToler::ckVGetClipTextBox(CKDC* dc, tagDVT2D* out) {
    CKVt2Ds poly;
    // The zero box is what the caller gets when there is no outline; the method returns 1 in that
    // case too.
    CKDReg2D r{0.0, 0.0, 0.0, 0.0};
    if (coHasOffLine() && coGetFramePolygon(s_dcBase(dc), poly) > 0) {
        r.kPreReg();
        r.kExpand(poly.ckGetCn(), poly.ckGetVts());
    }
    if (out) {
        out[0] = {r.vmin.x, r.vmin.y};
        out[1] = {r.vmax.x, r.vmin.y};
        out[2] = {r.vmax.x, r.vmax.y};
        out[3] = {r.vmin.x, r.vmax.y};
    }
    return 1;
}

// Callers may pass a null out to learn the point count first. The buffer must hold the whole
// closed outline, which grows by two points for each change of row width.
int CZlToler::ckGetShapeClipArea(CKDC* dc, tagDVT2D* out, int) {
    CKVt2Ds poly;
    if (!coHasOffLine()) return 0;
    const int n = coGetFramePolygon(s_dcBase(dc), poly);
    if (out && n > 0) std::copy(poly.ckGetVts(), poly.ckGetVts() + n, out);
    return n;
}

// Appends four points per box to out without clearing it and returns the number of boxes added.
// The frame box is parallel to the axes, taken around the outline.
int CZlToler::coGetClipTextBoxes(CZlBase* base, std::vector<tagDVT2D>& out) {
    if (!coHasOffLine() || !ckIsClipText()) return 0;
    int n = 0;
    if (ckIsClipTextTol() || m_fontCmt.ckIsClipText()) {
        CKVt2Ds poly;
        if (coGetFramePolygon(base, poly) > 0) {
            CKDReg2D r;
            r.kPreReg();
            r.kExpand(poly.ckGetCn(), poly.ckGetVts());
            out.push_back({r.vmin.x, r.vmin.y});
            out.push_back({r.vmax.x, r.vmin.y});
            out.push_back({r.vmax.x, r.vmax.y});
            out.push_back({r.vmin.x, r.vmax.y});
            ++n;
        }
    }
    tagDVT2D T;
    if (ckIsClipTextCmt() && coGetFrameTopLeftVt(base, &T)) {
        for (int which = 1; which <= 2; ++which) {
            tagDVT2D box[4];
            if (!_coGetCmtBox(base, T, which, box)) continue;
            out.insert(out.end(), box, box + 4);
            ++n;
        }
    }
    return n;
}

// Draws the outline and then the inner lines from one corner and one layout, so both end on the
// same edges. Without a corner nothing is drawn.
void CZlToler::_ckDrawFrm(CKDC* dc) {
    CZlBase* db = s_dcBase(dc);
    tagDVT2D T;
    if (!coGetFrameTopLeftVt(db, &T)) return;
    _CZlFont F;
    double R = 0.0, M = 0.0;
    coGetLayout(db, F, R, M);
    CKVt2Ds poly;
    const int N = _CTvTolerD::_coGetFramePolygon(db, T, F, R, M, poly);
    if (N > 1) {
        dc->ckDrawPolyline(N, poly.ckGetVts());
        dc->ckExportDrawPolyline(N, poly.ckGetVts(), 0);
    }
    _ckDrawSeparators(dc, db, T, F, R, M);
}

// Colour and pen are set before drawing, as _ckDrawFrm chooses none itself. A 0 means that nothing
// was drawn.
int CZlToler::ckDrawFrame(CKDC* dc) {
    if (!dc || !coHasOffLine() || !dc->coIsVisCP(m_mcFrame, m_byFramePen)) return 0;
    if (!ckSetPenColorLType(dc, dc->thisDbBase(), m_byFramePen, m_mcFrame, 0)) return 0;
    _ckDrawFrm(dc);
    return 1;
}

int CZlToler::ckIsDrawStr(CKDC* dc) {
    if (ckIsCLine()) return 1;
    return dc->coIsVisCP(m_mcColor2, m_byPen2);
}

int CZlToler::ckDrawStr(CKDC* dc) {
    if (!dc) return 0;
    const bool clip = ckIsClipText() != 0;
    const bool navi = dc->ckIsDrawAsNavi() != 0;
    // Masked text is held back unless bit 2 of m_iDrawClipText is set. When printing there is no
    // exception; otherwise navigation drawing or ckIsCLine still lets it through.
    if (clip && !(dc->m_iDrawClipText & 2) && (dc->IsPrinting() || (!navi && !ckIsCLine()))) return 0;
    if (!coHasOffLine()) return 1;
    CZlBase* db = s_dcBase(dc);
    tagDVT2D T;
    if (!coGetFrameTopLeftVt(db, &T)) return 0;
    _CZlFont F;
    double R = 0.0, M = 0.0;
    const double s = coGetLayout(db, F, R, M);
    if (ckIsDrawStr(dc) && ckDrawAttrA(dc, dc->thisDbBase(), 2)) {
        // The circle is centred on the second leader point, so two points must exist. m_dTermSize
        // is a diameter, hence the half.
        if (coIsOutAll() && m_pts.ckGetCn() >= 2) {
            dc->_ckDrawCircle(m_pts.GetAt(1), m_dTermSize * s * 0.5);
            dc->ckExportDrawCircle(m_pts.GetAt(1), m_dTermSize * s * 0.5, 0);
        }
        _ckDrawSym(dc, T, F, R);
        _ckDrawValDtm(dc, db, tolUD(T, F.m_vtDir, R, 0.0), F, R, M);
    }
    if (m_strCmt1.isEmpty() && m_strCmt2.isEmpty()) return 1;
    // Comments have their own colour and pen and are tested apart from the values, so they can
    // appear while symbols and values are hidden.
    if (dc->coIsVisCP(m_mcCmt, m_byCmtPen)) {
        ckSetPenColorLType(dc, dc->thisDbBase(), m_byCmtPen, m_mcCmt, 0);
        _ckDrawCmt(dc, db, T, s, F, M);
    }
    return 1;
}

// Printing takes the same path; the difference is made inside ckDrawStr by asking the device
// whether it is printing.
int CZlToler::ckPrintStr(CKDC* dc) { return ckDrawStr(dc); }
