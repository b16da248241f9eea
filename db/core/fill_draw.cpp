// Drawing of fills: every family of the pattern hatched over the outline turned so that its
// lines run horizontally, scan line by scan line, the inside runs drawn as solid lines,
// dashes, random strokes or triangle marks and turned back into place.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/fill.h"
#include "db/core/sub_ent.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/geom/fill_pattern.h"
#include "db/geom/point_transform.h"
#include "db/geom/polygon.h"
#include "db/geom/scan_crs.h"
#include "db/geom/scan_table.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/vt2d.h"
#include "platform/winrand.h"
#include "res/zil_res.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

// The state of one drawing call: the surface, the collecting curve, the random sequence
// (reseeded at each fill) and the abort state.
struct ZlFillDrawCtx {
    CKDC* dc = nullptr;
    bool draws = false;          // the surface has a device context
    CZlSubGrp* collect = nullptr; // strokes appended here when set
    const std::function<int(CZlSubGrp&)>* full = nullptr; // takes collect when it is full
    bool* failed = nullptr;       // set when full failed: collecting stops
    plat::WinRand rnd{32767};
    double printAngle = 0;       // added to the angles of the print-corrected kinds
    bool aborted = false;
    unsigned strokes = 0;

    double rand() { return double(rnd.next()); }
    // Polls the abort hook.
    bool poll() {
        if (!aborted && __ZilAbortProc && __ZilAbortProc()) aborted = true;
        return aborted;
    }
    // Counts a stroke and polls the hook every 65,536 strokes, so a single run of very many
    // dashes can be stopped too.
    void counted() {
        if ((++strokes & 0xFFFFu) == 0) poll();
    }
};

namespace {

// A point of the turned frame back in place.
tagDVT2D fillTurnBack(const _CKFillPattern& pat, double x, double y) {
    // Undoes the turn drawFamily gave the outline: same base point and cosine, opposite sign of
    // the sine.
    tagDVT2D p;
    _kRotateVt2D(tagDVT2D{x, y}, &p, pat.m_vtBase, pat.m_dSin, pat.m_dCos);
    return p;
}

// Strokes and mark edges both leave through here: the device gets them only with a device context,
// the export with any dc, and the collecting curve when one is set.
void fillEmitLine(ZlFillDrawCtx& ctx, const tagDVT2D& a, const tagDVT2D& b) {
    ctx.counted();
    if (ctx.draws) ctx.dc->ckDrawLine(a, b, 0);
    if (ctx.dc) ctx.dc->ckExportDrawLine(a, b);
    if (!ctx.collect) return;
    if (ctx.full) {
        if (*ctx.failed) return;
        // A full curve is handed on and comes back empty.
        if (ctx.collect->ckGetCn() >= CZlSubGrp::kMaxPieces &&
            (!(*ctx.full)(*ctx.collect) || ctx.collect->ckGetCn() >= CZlSubGrp::kMaxPieces)) {
            *ctx.failed = true;
            return;
        }
    }
    ctx.collect->ckStackLine(USHORT(std::min(ctx.collect->ckGetCn(), 0xFFFF)), a, b, 0);
}

// One stroke of the turned frame (s_ckDrawPatSegLine): a zero-length stroke becomes a dot
// of the pattern's dot length, left out when it ends 1e-5 or more beyond limit.
void fillSegLine(ZlFillDrawCtx& ctx, const _CKFillPattern& pat, double x1, double y1, double x2, double y2,
                 double limit) {
    if (std::fabs(x1 - x2) < 1e-6) {
        x2 = x2 + pat.m_dDot;
        if (x2 - limit >= 1e-5) return;
    }
    fillEmitLine(ctx, fillTurnBack(pat, x1, y1), fillTurnBack(pat, x2, y2));
}

// A triangle mark about (x, y) of the turned frame (s_ckDrawTriShape).
void fillTriShape(ZlFillDrawCtx& ctx, double x, double y, const _CKFillPattern& pat) {
    const double angle = pat.m_nMark * std::numbers::pi / 4 + ctx.printAngle;
    const tagDVT2D c = fillTurnBack(pat, x, y);
    tagDVT2D t[3];
    if (_kGetPolygonInCirc(pat.m_dMarkR, 3, angle, &c, t) != 3) return;
    for (int i = 0; i < 3; ++i) fillEmitLine(ctx, t[i], t[(i + 1) % 3]);
}

} // namespace

// ---------------------------------------------------------------- drawing

int CZlFill::ckDraw(CKDC* dc) {
    ckCheckChain(); // analysed once; a negative count stays
    const int older = (m_nChain > 0 && !m_chainAr.empty()) ? 0 : 1;
    const bool solidLType = dc && ckIsCLine() && m_nType >= 4 && m_nType <= 8;
    const int ltype = solidLType ? dc->ckSetLType(0) : 0;
    _ckDrawPattern(dc, older);
    if (solidLType) dc->ckSetLType(ltype);
    return 1;
}

int CZlFill::ckIsNewDashDraw(int kind) const {
    // Both coordinates must be nonzero: a pass point of (5, 0) keeps the older dash rule even for
    // kind 8.
    return (m_vtPass.x != 0 && m_vtPass.y != 0 && (kind == 8 || kind == 12 || kind == 13)) ? 1 : 0;
}

int CZlFill::_ckGetEnumPattern(int& counter, _CKFillPattern& pat, double scale, double printAngle) const {
    pat.ckInit();
    pat.m_vtBase = m_vtPass;
    pat.m_nKind = m_nType;
    double v[kMaxVal];
    return pat.ckEnumPattern(counter, padValues(v), scale, printAngle);
}

void CZlFill::_ckDrawPattern(CKDC* dc, int older) {
    if (!hasPieces()) return;
    CZlBase* db = dc ? dc->thisDbBase() : nullptr;
    double scale = 1.0;
    if (db) db->ckGetCZlEnv()->ckGetPScale(&scale, nullptr);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
    // The member itself is changed because _ckGetEnumPattern reads the kind from it; a stored type
    // of, say, 20 is drawn as 1 and put back at the end.
    const int32_t saved = m_nType;
    if (m_nType < 1 || m_nType > 14) m_nType = 1;
    ZlFillDrawCtx ctx;
    ctx.dc = dc;
    ctx.draws = dc && dc->thisDC();
    ctx.collect = m_pCollect;
    ctx.full = m_pCollectFull;
    ctx.failed = &m_bCollectFailed;
    // A fixed seed makes a fill's random strokes repeat the same sequence at every redraw.
    ctx.rnd.seed(32767);
    if (dc && db && dc->IsPrinting()) {
        double a = 0;
        db->ckGetPrintAngle(&a);
        ctx.printAngle = -a;
    }
    _CKFillPattern pat;
    int counter = 0;
    while (!ctx.aborted && _ckGetEnumPattern(counter, pat, scale, ctx.printAngle)) drawFamily(ctx, pat, older);
    m_nType = saved;
}

void CZlFill::drawFamily(ZlFillDrawCtx& ctx, _CKFillPattern& pat, int older) {
    // Works on a copy so the fill's own outline stays in place; turned by the opposite angle, the
    // family's lines become horizontal and crossings reduce to a search along one y.
    CZlSubGrp* turned = m_subGrp.ckDup();
    if (!turned) return;
    turned->ckRotate(&pat.m_vtBase, -pat.m_dSin, pat.m_dCos);
    turned->ckCalReg2D(nullptr);
    _CKdyAr table;
    const int n = older ? turned->_ckGet_CKdyTblYsV4(table, &pat.m_reg)
                        : turned->_ckGet_CKdyTblYs(m_nChain, m_chainAr.data(), table, &pat.m_reg);
    if (n > 0) {
        // The single-family pass takes the first entry's top as the top of the outline, so the
        // table must be sorted first.
        table.ckSort();
        _ckDrawPatternSingle(ctx, n, table.GetData(), *turned, pat, older);
    }
    delete turned;
}

int CZlFill::_ckDrawPatternSingle(ZlFillDrawCtx& ctx, int n, _CKdyTbl* table, CZlSubGrp& turned,
                                  _CKFillPattern& pat, int older) {
    double pitch = pat.m_dPitch;
    const double factor = pat.m_dPitchFactor;
    // The negated comparisons turn away NaN as well. A factor below 1 would shrink the pitch line
    // by line until the scan hardly moved.
    if (!(pitch >= 1e-6) || !(factor >= 1) || !std::isfinite(pitch) || !std::isfinite(factor)) return 0;
    const bool randomPitch = !(std::fabs(pat.m_dPitchJit) < 1e-6);
    const double jit = randomPitch ? pat.m_dPitchJit / 32767.0 : 0.0;
    // Captures pitch by reference, so growth by factor shows in the next step. Without jitter no
    // random number is drawn, which leaves the sequence for the dashes untouched.
    auto step = [&] { return randomPitch ? pitch + ctx.rand() * jit : pitch; };

    const double margin = pat.m_dYJit / 2 + (pat.m_nMark != 0 ? pat.m_dMarkR : 0.0);
    const double top = table[0].m_dTop;
    // Wavy strokes reach half of m_dYJit above their scan line and marks their radius, hence a
    // first line below the top by that much.
    const double limit = top - margin;
    double y = top;
    // These kinds keep their lines on a grid through the base point: base 0, pitch 3 and top 10
    // give 3 * trunc(3.33) = 9. The others start from the top of the outline.
    if (s_ckIsSolid(pat.m_nKind) || ckIsNewDashDraw(pat.m_nKind))
        y = pat.m_vtBase.y + pitch * std::trunc((top - pat.m_vtBase.y) / pitch);
    y -= pat.m_dOffset;
    if (!std::isfinite(y)) return 0;

    // Just below the limit; the steps count against the family's budget of scan lines.
    int lines = 0;
    // Example without jitter, with limit 9, pitch 3 and y 4: up to 7 and 10 here, then down to 7
    // in the next loop, the first line under the limit. These three steps already use part of
    // kMaxScanLines.
    while (limit > y && lines < kMaxScanLines) {
        y += step();
        ++lines;
    }
    while (y >= limit && lines < kMaxScanLines) {
        y -= step();
        pitch *= factor;
        ++lines;
    }

    int low = 0, high = 0;
    CKVt2DMNKAr xs;
    for (; lines < kMaxScanLines; ++lines) {
        if (ctx.poll()) return 0;
        // low and high are kept between calls as the scan moves down; a zero result ends the
        // family, and the entries from low up to but not including high take part at this y.
        if (!_CKdyTbl::s_ckSortGetCrossIndex01(y, n, table, low, high)) break;
        if (high > low) {
            if (older)
                turned._ckExCalCrossVtV4(high - low, table + low, y, xs);
            else
                turned._ckExCalCrossVt(high - low, table + low, m_nChain, m_chainAr.data(), y, xs);
            if (xs.GetSize() > 1) _ckDrawPatternLine(ctx, xs.GetSize(), xs.GetData(), turned, pat, older);
        }
        // Marks are drawn only while the sign is positive, so they appear on every other scan
        // line; lines without crossings flip it too.
        pat.m_nMark = -pat.m_nMark;
        // The step is taken before the pitch grows: pitch 2 and factor 1.5 give gaps of 2, 3 and
        // 4.5 when there is no jitter.
        y -= step();
        pitch *= factor;
    }
    return 1;
}

void CZlFill::_ckDrawPatternLine(ZlFillDrawCtx& ctx, int n, const tagDVT2DMNK* xs, CZlSubGrp& turned,
                                 _CKFillPattern& pat, int fromEnd) {
    // Even-odd pairs: from the start, or (the older computation) from the end.
    const int first = fromEnd ? (n % 2) : 0;
    for (int i = first; i + 1 < n && !ctx.aborted; i += 2) {
        const tagDVT2DMNK& a = xs[i];
        const tagDVT2DMNK& b = xs[i + 1];
        if (b.x - a.x < 1e-6) continue;
        const double y = a.y;
        switch (pat.m_nDashMode) {
        case 0: fillSegLine(ctx, pat, a.x, y, b.x, y, b.x); break;
        case 1: _ckDrawDashedLine(ctx, a.x, b.x, y, pat, ckIsNewDashDraw(pat.m_nKind)); break;
        default: _ckDrawRandomLine(ctx, a, b, turned, pat); break;
        }
    }
}

// _ckDrawDashedLine (older rule, dashes anchored at the near edge of the turned outline's
// extent) and _ckDrawDashedLineNew (newer, anchored at the base point).
void CZlFill::_ckDrawDashedLine(ZlFillDrawCtx& ctx, double x1, double x2, double y, const _CKFillPattern& pat,
                                int newer) {
    const double D = pat.m_dDash;
    const double P = D + pat.m_dGap;
    const double O = pat.m_dAlong;
    const double f = pat.m_nDir == -1 ? -1.0 : 1.0;
    if (std::fabs(D) < 1e-6 && pat.m_nMark != 0) return;
    // A period that does not advance would never end: the run is drawn solid.
    if (!(P > 1e-9) || !std::isfinite(P)) {
        fillSegLine(ctx, pat, x1, y, x2, y, x2);
        return;
    }
    const double bx = pat.m_vtBase.x;
    const double shift = newer ? 0.0 : bx; // x = shift + f t
    // Run ends measured along the dash direction, so ts stays below te either way: x1 = 2, x2 = 10
    // and shift 0 give -10 and -2 when f is -1.
    const double ts = f * ((f > 0 ? x1 : x2) - shift);
    const double te = f * ((f > 0 ? x2 : x1) - shift);
    const double edge = f > 0 ? pat.m_reg.vmin.x : pat.m_reg.vmax.x;
    double a = 0;
    if (!newer) {
        a = f * (edge - bx) + O;
        // A dash start at or after the run's start moves back one period, so that an earlier dash
        // reaching into the run is not missed.
        if (ts - a < 1e-6) a -= P;
    } else {
        const double E = f * edge;
        // Snaps the edge to the grid through the base: without offset, edge 10, base 3 and period
        // 4 give 10 - fmod(7, 4) = 7. With edge and ts at -2 the result is -1, and the next line
        // moves it back to -5.
        a = E - std::fmod(E - f * bx, P) + O;
        if (ts - a < 1e-6) a -= P * (std::trunc((a - ts) / P) + 1);
    }
    if (a + D < ts) {
        // Jumps over whole periods at once, then the loop settles the rest: start 0, dash 1,
        // period 3 and ts 8 give 6, then 9.
        a += std::floor((ts - (a + D)) / P) * P;
        while (a + D < ts) a += P;
    }
    auto dash = [&](double t0, double t1) { fillSegLine(ctx, pat, shift + f * t0, y, shift + f * t1, y, x2); };
    if (!(te - a >= 1e-5)) return;
    const double s = std::max(ts, a);
    if (te - (a + D) >= 1e-5) {
        dash(s, a + D);
        double b = a + P;
        while (b + D < te && !ctx.aborted) {
            dash(b, b + D);
            b += P;
        }
        if (te - b >= 1e-5) dash(b, te);
    } else {
        dash(s, te);
    }
}

void CZlFill::_ckDrawRandomLine(ZlFillDrawCtx& ctx, const tagDVT2DMNK& left, const tagDVT2DMNK& right,
                                CZlSubGrp& turned, const _CKFillPattern& pat) {
    const double x1 = left.x;
    double x2 = right.x;
    const double y = left.y;
    const double R = pat.m_dMarkR;
    const double J = pat.m_dYJit;
    const double D = pat.m_dDash, G = pat.m_dGap;
    const double uJ = J / 32767.0, uD = pat.m_dDashJit / 32767.0, uG = pat.m_dGapJit / 32767.0;
    // A zero dash length leaves only the triangles when the pattern has marks; without marks it
    // still draws, as dots.
    const bool strokes = !(std::fabs(D) < 1e-6) || pat.m_nMark == 0;
    const bool marks = pat.m_nMark > 0;
    const bool wavy = !(J < 1e-6);
    const double x1m = x1 + R;
    auto mark = [&](double x, double yy) {
        if (marks && x > x1m && x < x2 - R) fillTriShape(ctx, x, yy, pat);
    };
    auto stroke = [&](double sx, double sy, double ex, double ey) {
        if (strokes) fillSegLine(ctx, pat, sx, sy, ex, ey, x2);
    };
    // Height on the line from (s, ys) to (n, yn) at x.
    auto at = [](double s, double ys, double n, double yn, double x) {
        return n != s ? ys + (yn - ys) * (x - s) / (n - s) : ys;
    };

    // The order of the random draws is part of the result: swapping or skipping one changes the
    // later random strokes of the fill.
    double s = x1 + ctx.rand() * uG;
    double e = s + D + ctx.rand() * uD;
    double n = e + G + ctx.rand() * uG;
    double ys = y - J / 2 + ctx.rand() * uJ;
    double yn = y - J / 2 + ctx.rand() * uJ;
    if (e - x1 >= 1e-5 && x2 - s >= 1e-5) {
        double ss = s, es = e;
        bool cut = false;
        if (!(x2 - es >= 1e-5)) {
            es = x2;
            cut = true;
        }
        if (!(ss - x1 >= 1e-5)) ss = x1;
        // Heights come from the whole line between (s, ys) and (n, yn), so clipping an end does
        // not change the slope of the stroke.
        double y0 = at(s, ys, n, yn, ss), y1 = at(s, ys, n, yn, es);
        if (wavy) {
            s_ckRoundShapeVt(ss, y0, es, y1, left, turned);
            if (cut) {
                s_ckRoundShapeVt(es, y1, ss, y0, right, turned);
                x2 = es;
            }
        }
        mark(ss, y0);
        stroke(ss, y0, es, y1);
        mark(es, y1);
    }
    // Each round starts where the last gap ended and reuses its height, which keeps the wave
    // continuous; the stroke that reaches x2 is left to the code after the loop.
    for (;;) {
        if (ctx.aborted) return;
        const double ps = s;
        s = n;
        ys = yn;
        e = s + D + ctx.rand() * uD;
        n = e + G + ctx.rand() * uG;
        yn = y - J / 2 + ctx.rand() * uJ;
        if (!(n > s) || !(s > ps)) return; // a pattern that cannot advance would never end
        if (!(e < x2)) break;
        const double ye = at(s, ys, n, yn, e);
        mark(s, ys);
        stroke(s, ys, e, ye);
        mark(e, ye);
        // Counted even when neither stroke nor mark was drawn, so the abort hook is still polled
        // on such runs.
        ctx.counted();
    }
    if (!(x2 - s >= 1e-5)) return;
    double es = x2;
    double ye = at(s, ys, n, yn, es);
    if (wavy) {
        s_ckRoundShapeVt(es, ye, s, ys, right, turned);
        if (!(es - s >= 1e-5)) return;
    }
    mark(s, ys);
    stroke(s, ys, es, ye);
}

// Moves (x, y) to where the stroke's line meets the outline near the crossing, since a wavy end
// leaves the scan line and would stop short of the boundary or overrun it. The point stays put
// when no candidate piece is met.
void CZlFill::s_ckRoundShapeVt(double& x, double& y, double ox, double oy, const tagDVT2DMNK& crossing,
                               CZlSubGrp& turned) const {
    const int cn = turned.ckGetCn();
    if (cn <= 0) return;
    const tagDVT2D seg[2] = {{x, y}, {ox, oy}};
    auto crossWith = [&](int i, tagDVT2D& out) {
        if (i < 0 || i >= cn) return 0;
        CZlSubEnt* p = turned.ckGetObj(i);
        if (!p) return 0;
        CKVt2Ds xs;
        const int m = p->ckCalLnCrossVt(seg, xs, 0);
        if (m <= 0) return 0;
        CKDReg2D r;
        r.kPreReg();
        p->ckGetReg2D(&r);
        int found = 0;
        double best = 0;
        for (int k = 0; k < xs.GetSize(); ++k) {
            const tagDVT2D& c = xs[k];
            if (!r.kIsInSide(c, 1e-9)) continue; // on the piece, not its carrier
            const double d = (c.x - x) * (c.x - x) + (c.y - y) * (c.y - y);
            if (!found || d < best) {
                best = d;
                out = c;
            }
            ++found;
        }
        return found;
    };
    tagDVT2D c;
    if (cn == 1) {
        CZlSubEnt* p = turned.ckGetObj(0);
        if (!p) return;
        CKVt2Ds xs;
        const int m = p->ckCalLnCrossVt(seg, xs, 0);
        if (m <= 0) return;
        int bi = 0;
        auto d2 = [](const tagDVT2D& a, double px, double py) { return (a.x - px) * (a.x - px) + (a.y - py) * (a.y - py); };
        for (int k = 1; k < xs.GetSize(); ++k)
            if (d2(xs[k], x, y) < d2(xs[bi], x, y)) bi = k;
        // A lone meeting point nearer the other end belongs to that end, so this one is left
        // alone.
        if (xs.GetSize() == 1 && !(d2(xs[0], x, y) < d2(xs[0], ox, oy))) return;
        x = xs[bi].x;
        y = xs[bi].y;
        return;
    }
    int order[3];
    int k = 0;
    if (crossing.k >= 0) {
        const int i = crossing.k;
        // The crossed piece comes first, then its neighbours, wrapping round: piece 0 of 4 tries
        // 0, 1 and 3. With two pieces only the crossed one is tried.
        order[k++] = i;
        if (cn >= 3) {
            order[k++] = (i + 1) % cn;
            order[k++] = (i + cn - 1) % cn;
        }
    } else {
        // A connector: the pieces it joins (the closing one returns to its chain's first).
        const int i = -crossing.k;
        int first = 0, chainEnd = cn;
        int run = 0;
        for (std::size_t ch = 0; ch < m_chainAr.size(); ++ch) {
            if (i - 1 < run + m_chainAr[ch]) {
                first = run;
                chainEnd = run + m_chainAr[ch];
                break;
            }
            run += m_chainAr[ch];
        }
        order[k++] = i - 1;
        order[k++] = i < chainEnd ? i : first;
    }
    for (int j = 0; j < k; ++j)
        if (crossWith(order[j], c)) {
            x = c.x;
            y = c.y;
            return;
        }
}

// ---------------------------------------------------------------- dialog preview

void _kDrawRectFillPattern(CDC* dc, CZlBase* db, const CRect& rect, int patIndex, int frame) {
    if (!dc) return;
    CKDC kdc;
    kdc.kInit(0.0, 0.0, 1.0, -1.0); // device units, y up
    kdc.kOnViewDraw(nullptr, dc, rect, rect);

    CZlFill fill;
    // The y axis points up, so device y is negated: top 0 and bottom 20 become t = 0 and b = -20.
    const double l = rect.left, r = rect.right, b = -double(rect.bottom), t = -double(rect.top);
    CZlSubGrp& outline = fill.theSubGrp();
    outline.ckStackLine(0, {l, b}, {r, b}, 0);
    outline.ckStackLine(1, {r, b}, {r, t}, 0);
    outline.ckStackLine(2, {r, t}, {l, t}, 0);
    outline.ckStackLine(3, {l, t}, {l, b}, 0);
    // Needed here because _ckDrawPattern is called directly below with older 0, which reads the
    // chain table that ckDraw would otherwise have prepared.
    fill.ckCheckChain();
    int type = 0;
    double values[CZlFill::kMaxVal] = {};
    int n = 0;
    if (db) n = db->thisDef()->ckGetFillPatData(patIndex, &type, values);
    fill.ckSetPattern(type, values, std::clamp(n, 0, int(CZlFill::kMaxVal)));

    CPen* oldPen = dc->SelectObject(CDC::stockPen(NULL_PEN));
    CBrush* oldBrush = dc->SelectObject(CDC::stockBrush(WHITE_BRUSH));
    dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    dc->SelectObject(CDC::stockPen(BLACK_PEN));
    if (frame) {
        dc->SelectObject(CDC::stockBrush(NULL_BRUSH));
        dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    }
    const int clip = kdc.ckSetBoundClip(1);
    fill._ckDrawPattern(&kdc, 0);
    kdc.ckSetBoundClip(clip);
    // The device context must go back to its caller with its own brush and pen selected, whatever
    // was selected in between.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}
