// Fills and paints written as HATCH entities, as pattern lines in a "*X%d" block with its
// INSERT, or as loose pattern lines.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/core/prim_records.h"
#include "db/core/sub_nurbs.h"
#include "db/draw/kdc.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/nurbs.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/to_arc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kFillDeg = 180.0 / std::numbers::pi;
constexpr double kFillPi = std::numbers::pi;
constexpr int kFillPatternSeq = 7; // index of the fill-pattern counter
// Points one NURBS piece of a boundary gives at most.
constexpr size_t kMaxNurbsPoints = 1u << 20;

// Indexed by the fill kind, so the order must follow the kind numbers. hatchPatternOf turns away
// kinds outside 1 to 14 before it reads the table, which keeps the index inside the 15 entries.
const char* const kPatternNames[15] = {"NO_NAME",     "_U",          "CLT_CROSS",  "CLT_DBL",
                                       "CLT_SAND_R",  "CLT_SAND_F",  "CLT_CONC_R", "CLT_CONC_F",
                                       "CLT_JIMEN",   "CLT_WOOD",    "CLT_ENCHYU", "CLT_WATER",
                                       "CLT_IMOMEJI", "CLT_UMAMEJI", "CLT_CNC_LIN"};

// A line of the fixed pattern tables: angle in degrees, base, offset, dashes.
struct FixedLine {
    // Bases, offsets and dashes are multiplied by the factor q worked out in hatchPatternOf. The
    // angle is in degrees and is not scaled.
    double angle, bx, by, ox, oy;
    // Entries of dash past nDash are zero filler and are not written. They must not be taken for
    // dots, because a written length of 0 is a dot in a DXF pattern.
    int nDash;
    // DXF signs apply: a positive length is drawn, a negative one is a gap and 0 is a dot. The
    // sand rows therefore give dots with uneven gaps.
    double dash[6];
};
// Rows used for kind 5, scaled by 0.125 times the pattern scale.
const FixedLine kSandFine[4] = {
    {37.5, 0, 0, -1.6, 48.92, 6, {0, -38.608, 0, -43.18, 0, -41.275}},
    {7.5, 0, 0, 44.952, 71.682, 6, {0, -20.828, 0, -34.798, 0, -13.335}},
    {-32.5, -31.242, 0, 79.0992, 0.1437, 6, {0, -12.7, 0, -45.72, 0, -59.69}},
    {-42.5, -31.242, 0, 76.3556, 22.293, 6, {0, -6.35, 0, -29.972, 0, -34.29}},
};
// Rows used for kind 4, scaled by 0.25 times the pattern scale.
const FixedLine kSandCoarse[3] = {
    {37.5, 0, 0, -1.6, 48.94, 6, {0, -38.608, 0, -43.18, 0, -41.275}},
    {7.5, 0, 0, 48.94, 71.68, 6, {0, -20.828, 0, -34.798, 0, -13.335}},
    {-32.5, -31.242, 0, 79.1, 0.144, 6, {0, -12.7, 0, -45.72, 0, -59.69}},
};

// Kind 7 takes all 13 rows and kind 6 takes rows 3 to 11, so moving a row changes what kind 6
// draws. The first nine rows are dashes and the last four are dots.
const FixedLine kConcrete[13] = {
    {50, 0, 0, 10.4896, -14.9807, 2, {1.905, -20.955}},
    {355, 0, 0, -5.17604, 18.7258, 2, {1.524, -16.764}},
    {100.451, 1.5182, -0.132825, 14.5557, -17.627, 2, {1.619, -17.809}},
    {46.1842, 0, 5.08, 15.7343, -22.471, 2, {2.8575, -31.4325}},
    {96.6356, 2.25899, 4.72965, 21.8335, -26.4405, 2, {2.4285, -26.7135}},
    {351.184, 0, 5.08, 19.6679, 28.0887, 2, {2.286, -25.146}},
    {21, 2.54, 3.81, 10.4896, -14.9807, 2, {1.905, -20.955}},
    {326, 2.54, 3.81, -5.17604, 18.7258, 2, {1.524, -16.764}},
    {71.4514, 3.80345, 2.95779, 14.5557, -17.627, 2, {1.619, -17.809}},
    {37.5, 0, 0, 5.39242, 6.52018, 6, {0, -16.5608, 0, -17.018, 0, -16.8275}},
    {7.5, 0, 0, 7.93242, 9.06018, 6, {0, -9.7028, 0, -16.1798, 0, -6.4135}},
    {-32.5, -5.6642, 0, 11.7434, 6.80212, 6, {0, -6.35, 0, -19.812, 0, -26.289}},
    {-42.5, -8.2042, 0, 9.20344, 11.8821, 6, {0, -8.255, 0, -13.1572, 0, -18.669}},
};

// Dash lengths are kept as text with ten decimals, so 0.75 becomes "0.7500000000".
QString dashText(double v) {
    return QString::asprintf("%.10f", v);
}

// Lets a unique_ptr own an entity that is released through ckDel instead of plain delete.
struct FillEntDel {
    void operator()(CZlEnt* e) const {
        if (e) e->ckDel();
    }
};

// Fills and paints share the boundary interface _CTvLoop. Another entity, or null, gives null, and
// the callers turn that into a return of 0.
_CTvLoop* loopOf(CZlEnt* ent) {
    if (auto* f = dynamic_cast<CZlFill*>(ent)) return f;
    if (auto* p = dynamic_cast<CZlPaint*>(ent)) return p;
    return nullptr;
}

// Turns (x, y) counter-clockwise about the origin by a radians, so (1, 0) turned by pi/2 becomes
// (0, 1).
tagDVT2D rot(double x, double y, double a) {
    return tagDVT2D{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
}

// ---- NURBS sampling of boundary pieces

struct NurbsEval {
    // Held by reference, so the curve must outlive the evaluator.
    const _CZlNurbs& n;
    int p;
    // Scratch row of degree + 1 basis values that at() overwrites on each evaluation, so one
    // evaluator must not be shared between threads.
    std::vector<double> N;

    explicit NurbsEval(const _CZlNurbs& nurbs) : n(nurbs), p(nurbs.degree()), N(size_t(nurbs.degree()) + 1) {}

    tagDVT2D at(double t) {
        const int c = n.ctrlCount();
        const std::vector<double>& U = n.m_knots;
        if (t >= U.back()) return n.m_ctrl[size_t(c - 1)];
        // The span holding t.
        int k = p;
        // The search stops at k = c - 1, which keeps control points k - p to k and knots up to k +
        // p inside their arrays. A cubic with 4 control points has the one span k = 3. Repeated
        // knots are stepped over because the test is "<=".
        while (k + 1 < c && U[size_t(k + 1)] <= t)
            ++k;
        // Cox-de Boor basis of degree p at t over the span k.
        std::vector<double> left(size_t(p) + 1), right(size_t(p) + 1);
        N[0] = 1.0;
        // Each round raises the degree by one in place. After the last round N[j] is the weight of
        // control point k - p + j.
        for (int j = 1; j <= p; ++j) {
            left[size_t(j)] = t - U[size_t(k + 1 - j)];
            right[size_t(j)] = U[size_t(k + j)] - t;
            double saved = 0.0;
            for (int r = 0; r < j; ++r) {
                const double den = right[size_t(r + 1)] + left[size_t(j - r)];
                // Repeated knots can make the denominator zero. The term then counts as 0, the
                // usual convention for this recursion, which keeps NaN out of the points.
                const double tmp = den != 0.0 ? N[size_t(r)] / den : 0.0;
                N[size_t(r)] = saved + right[size_t(r + 1)] * tmp;
                saved = left[size_t(j - r)] * tmp;
            }
            N[size_t(j)] = saved;
        }
        // Weights are used when there is one for each control point. Otherwise every weight is 1
        // and the curve is evaluated as a plain B-spline.
        const bool rational = n.isRational() && int(n.m_weights.size()) == c;
        double x = 0.0, y = 0.0, w = 0.0;
        for (int j = 0; j <= p; ++j) {
            const int i = k - p + j;
            const double wi = rational ? n.m_weights[size_t(i)] : 1.0;
            x += N[size_t(j)] * wi * n.m_ctrl[size_t(i)].x;
            y += N[size_t(j)] * wi * n.m_ctrl[size_t(i)].y;
            w += N[size_t(j)] * wi;
        }
        // Without a usable weight sum the division below is impossible, so a control point of the
        // span is returned in its place.
        if (w == 0.0) return n.m_ctrl[size_t(k)];
        return tagDVT2D{x / w, y / w};
    }
};

// Distance of q from the chord a-b (the segment, so that a curve running back along its
// chord is refined too); a chord shorter than 0.001 is taken as its start point.
double chordDist(const tagDVT2D& q, const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 < 1e-6) return std::hypot(q.x - a.x, q.y - a.y);
    // Clamping keeps the foot point on the segment. For a chord from (0, 0) to (10, 0) and q =
    // (12, 0), s goes from 1.2 to 1 and the distance is 2, where the endless line would give 0.
    const double s = std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(q.x - a.x - s * dx, q.y - a.y - s * dy);
}

} // namespace

// The points of a NURBS boundary piece within 0.05 (the last point is the curve's end); empty
// when its counts do not make a curve.
std::vector<tagDVT2D> kDxfHatchNurbsPoints(const _CZlNurbs& nurbs, double tol) {
    std::vector<tagDVT2D> out;
    const int c = nurbs.ctrlCount();
    const int nk = nurbs.knotCount();
    // The count rule is knots = control points + degree + 1, so a cubic with 4 control points
    // needs 8 knots. NurbsEval indexes without checks and relies on this test.
    if (c < 2 || nurbs.degree() < 1 || nk != c + nurbs.degree() + 1 || int(nurbs.m_knots.size()) != nk ||
        int(nurbs.m_ctrl.size()) != c)
        return out;
    // A zero, negative or tiny tolerance would drive nearly every span to the depth limit, so it
    // is replaced by 0.05.
    if (tol < 0.00001) tol = 0.05;
    NurbsEval ev(nurbs);
    const double t0 = nurbs.m_knots.front(), t1 = nurbs.m_knots.back();
    // Written as a negated comparison so that NaN knots are refused as well as an empty or
    // reversed range.
    if (!(t1 > t0) || !std::isfinite(t0) || !std::isfinite(t1)) return out;
    struct Span {
        double a, b;
        tagDVT2D pa, pb;
        int depth;
    };
    std::vector<Span> stack;
    std::vector<tagDVT2D> samples;
    samples.reserve(size_t(nk));
    // Samples are evenly spaced in the parameter, not placed on the knots. The counts accepted
    // above give at least 4 samples, so a closed curve starts from three or more spans and not
    // from one chord of zero length.
    for (int i = 0; i < nk; ++i)
        samples.push_back(ev.at(i == nk - 1 ? t1 : t0 + (t1 - t0) * i / (nk - 1)));
    out.push_back(samples[0]);
    // Pushed from the end backwards, so the stack hands out the spans from the curve's start and
    // the points are appended in curve order.
    for (int i = nk - 1; i >= 1; --i) {
        const double a = t0 + (t1 - t0) * (i - 1) / (nk - 1);
        const double b = i == nk - 1 ? t1 : t0 + (t1 - t0) * i / (nk - 1);
        stack.push_back(Span{a, b, samples[size_t(i - 1)], samples[size_t(i)], 0});
    }
    while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        bool split = false;
        double at = 0.0;
        // Two limits end the refinement: 40 splits deep, and the points written plus the spans
        // waiting. That sum never shrinks between turns, so once it reaches the limit no further
        // span is split and the stack just drains.
        if (s.depth < 40 && out.size() + stack.size() < kMaxNurbsPoints) {
            const double tm = (s.a + s.b) / 2;
            const tagDVT2D pm = ev.at(tm);
            const tagDVT2D p3 = ev.at((tm + s.b) / 2);
            // For a span from 0 to 1 this measures the point at 0.5 against the whole chord and
            // the point at 0.75 against the chord from 0.5 to 1. The branch below measures 0.25
            // against the chord from 0 to 0.5. Quarter points catch an S-shape whose middle lies
            // on the chord.
            if (chordDist(pm, s.pa, s.pb) > tol || chordDist(p3, pm, s.pb) > tol) {
                split = true;
                at = tm;
            } else if (chordDist(ev.at((s.a + tm) / 2), s.pa, pm) > tol) {
                split = true;
                // Just the first half bends too much here, so the cut goes to its middle: 0.25 for
                // a span from 0 to 1.
                at = s.a + (s.b - s.a) / 4;
            }
        }
        if (!split) {
            // Only the end point is added, since the start was written by the span before or by
            // the first push.
            out.push_back(s.pb);
            continue;
        }
        const tagDVT2D pat = ev.at(at);
        // The later part goes in first so that the earlier one is popped next and the output order
        // holds.
        stack.push_back(Span{at, s.b, pat, s.pb, s.depth + 1});
        stack.push_back(Span{s.a, at, s.pa, pat, s.depth + 1});
    }
    return out;
}

// ---- choosing the form

int CCnvDXF::_coCDxfCZlFill2DXF(CZlEnt* ent, const QString* block) {
    _CTvLoop* loop = loopOf(ent);
    if (!loop) return 0;
    _CZlDxfOutPrmStrs& out = m_prms.m_out;
    // sw below refers straight into the shared output settings and may be changed for this one
    // entity. Both switches are put back before the return, so the next entity sees the configured
    // values.
    const int savedHatch = out.m_nOutHatchSw, savedPaint = out.m_nOutPaintSw;
    // Type 26 is the paint. Paints and fills have a switch each, and the rest of the method works
    // through sw for either.
    const bool paint = ent->ckType() == 26;
    int& sw = paint ? out.m_nOutPaintSw : out.m_nOutHatchSw;
    // Loops: worked out once; a boundary that does not close is written as pattern lines.
    if (loop->theChainAr().empty() && loop->ckGetChainCn() >= 0) loop->ckCheckChain();
    // Switch 2 asks for a HATCH and 1 for loose lines; other values give a block with its INSERT.
    // A boundary without chains therefore falls back to the block form, because
    // _coCDxfCZlFill2DXFPattern reads this same switch again.
    if ((loop->ckGetChainCn() < 0 || loop->theChainAr().empty()) && sw == 2) sw = 0;
    int r = 0;
    if (sw == 2 && kIsDxfPdfMode()) {
        // PDF: every loop as straight lines.
        CZlSubGrp lines;
        std::vector<int32_t> counts;
        const CZlSubGrp& sub = loop->theSubGrp();
        const std::vector<int32_t>& chains = loop->theChainAr();
        std::vector<int32_t> per = chains.empty() ? std::vector<int32_t>{sub.ckGetCn()} : chains;
        int first = 0;
        for (int32_t n : per) {
            int made = 0;
            tagDVT2D start{}, last{};
            bool any = false;
            auto add = [&](const tagDVT2D& a, const tagDVT2D& b) {
                lines.ckSetEx(USHORT(std::min(lines.ckGetCn(), 0xFFFF)), new CZlSubLine(a, b));
                ++made;
            };
            for (int i = first; i < first + n && i < sub.ckGetCn(); ++i) {
                CZlSubEnt* piece = sub.ckGetObj(i);
                if (!piece) continue;
                // The first call, without a buffer, returns the point count, and the second fills
                // a buffer of that size.
                const int m = piece->ckGetDda(nullptr, nullptr);
                if (m < 1) continue;
                std::vector<tagDVT2D> pts(static_cast<size_t>(m));
                piece->ckGetDda(pts.data(), nullptr);
                if (!any) {
                    start = pts[0];
                    any = true;
                } else if (std::hypot(pts[0].x - last.x, pts[0].y - last.y) > 1e-6) {
                    // A gap over 1e-6 between two pieces is bridged by a line of its own. It is
                    // counted in made like the others, because the HATCH writer cuts the group
                    // into loops by these counts.
                    add(last, pts[0]);
                }
                for (size_t k = 1; k < pts.size(); ++k)
                    add(pts[k - 1], pts[k]);
                last = pts.back();
            }
            // Closes the loop when its last point does not meet its first.
            if (any && std::hypot(start.x - last.x, start.y - last.y) > 1e-6) add(last, start);
            counts.push_back(made);
            first += n;
        }
        // The lines and counts are locals that the call borrows, so the record must be finished
        // before it returns.
        r = _coCDxfCZlFill2DXFHatch(ent, block, &lines, &counts);
    } else if (sw == 2) {
        r = _coCDxfCZlFill2DXFHatch(ent, block);
    } else {
        r = _coCDxfCZlFill2DXFPattern(ent, block);
    }
    out.m_nOutHatchSw = savedHatch;
    out.m_nOutPaintSw = savedPaint;
    return r;
}

// ---- the HATCH form

namespace {

// The pattern definition of a fill kind; false when the kind has none.
bool hatchPatternOf(CZlFill* fill, double s, CDXFHatchMember_t& rec) {
    // Kinds 9, 10 and 11 have no line definition here. A false return makes the caller write
    // pattern lines instead.
    const int kind = fill->ckGetFillType();
    if (kind < 1 || kind > 14 || kind == 9 || kind == 10 || kind == 11) return false;
    // Zero-filled, so a value that the fill does not carry reads as 0.
    double v[CZlFill::kMaxVal] = {};
    const double* pv = fill->ckGetPatValues();
    for (int i = 0; i < std::min(fill->ckGetPatValueCn(), CZlFill::kMaxVal); ++i)
        v[i] = pv[i];
    const tagDVT2D B = fill->theBaseVt();
    const double th = v[0];
    const tagDVT2D u{std::cos(th), std::sin(th)};
    // u runs along the lines and n is u turned 90 degrees to the left. At angle 0 they are (1, 0)
    // and (0, 1), so a shift along n is a line spacing.
    const tagDVT2D n{-std::sin(th), std::cos(th)};
    rec.m_strPattern = QString::fromLatin1(kPatternNames[kind]);
    rec.m_dPatternAngle = th * kFillDeg;
    rec.m_dPatternScale = s;
    rec.m_nDouble = 0;
    // Base and offset are drawing coordinates, already turned and scaled. An empty dash list means
    // an unbroken line.
    auto line = [&](double angleDeg, tagDVT2D base, tagDVT2D off, std::initializer_list<double> dashes) {
        CDXFHatchPatternLine_t pl;
        pl.m_dAngle = angleDeg;
        pl.m_posBase = Pos2D_t{base.x, base.y};
        pl.m_posOffset = Pos2D_t{off.x, off.y};
        for (double d : dashes)
            pl.m_aDashes.push_back(dashText(d));
        rec.m_aPatternLines.push_back(pl);
    };
    auto plus = [](tagDVT2D a, tagDVT2D d, double k) { return tagDVT2D{a.x + d.x * k, a.y + d.y * k}; };
    switch (kind) {
    case 1:
        rec.m_dPatternScale = v[1] * s;
        line(th * kFillDeg, B, plus({0, 0}, n, v[1] * s), {});
        break;
    case 2: {
        const double a0 = v[0] * kFillDeg, a1 = v[1] * kFillDeg;
        const double diff = std::fabs(a0 - a1);
        // Two families at right angles with equal spacing can be written as a double user pattern.
        // Angles of 30 and 120 degrees with spacing 5 give "_U", angle 30 and scale 5 * s. A
        // difference of 270, as between 0 and 270, is also a right angle.
        if ((std::fabs(diff - 90.0) < 1e-6 || std::fabs(diff - 270.0) < 1e-6) &&
            std::fabs(v[2] - v[3]) < 1e-6) {
            rec.m_strPattern = QStringLiteral("_U");
            rec.m_nDouble = 1;
            rec.m_dPatternAngle = std::min(a0, a1);
            rec.m_dPatternScale = v[2] * s;
        } else {
            rec.m_dPatternAngle = 0.0;
        }
        // Each family is offset across its own direction by its own spacing: v[2] for the angle
        // v[0] and v[3] for v[1].
        line(a0, B, tagDVT2D{-std::sin(v[0]) * v[2] * s, std::cos(v[0]) * v[2] * s}, {});
        line(a1, B, tagDVT2D{-std::sin(v[1]) * v[3] * s, std::cos(v[1]) * v[3] * s}, {});
        break;
    }
    case 3: {
        const double p1 = v[1], p2 = v[2];
        // Brings the distance into one period. With p1 = 10, p2 = 3 stays 3 and p2 = 23 gives 10 *
        // 3 - 23 = 7. Testing p1 first avoids a division by zero.
        const double d = p2 < p1 || !(p1 > 0.0) ? p2 : p1 * (std::floor(p2 / p1) + 1) - p2;
        line(th * kFillDeg, B, plus({0, 0}, n, p1 * s), {});
        // The second family lies d from the first, measured across the lines.
        line(th * kFillDeg, plus(B, n, d * s), plus({0, 0}, n, p1 * s), {});
        break;
    }
    case 14: {
        const double p1 = v[1], p2 = v[2];
        double e1 = 0.0, e2 = 0.0;
        // The second and third families are placed within one period p1. With p1 = 10, p2 = 3
        // gives 3 and 6; p2 = 6 gives 6 and 10 - 2 = 8; p2 = 13 takes the other branch and gives 7
        // and 4.
        if (p2 < p1 || !(p1 > 0.0)) {
            e1 = p2;
            e2 = p1 < 2 * p2 && p1 > 0.0 ? std::fabs(p1 - std::fmod(2 * p2, p1)) : 2 * p2;
        } else {
            e1 = std::fabs(p1 - std::fmod(p2, p1));
            e2 = std::fabs(p1 - std::fmod(2 * p2, p1));
        }
        line(th * kFillDeg, B, plus({0, 0}, n, p1 * s), {});
        line(th * kFillDeg, plus(B, n, e1 * s), plus({0, 0}, n, p1 * s), {});
        line(th * kFillDeg, plus(B, n, e2 * s), plus({0, 0}, n, p1 * s), {});
        break;
    }
    case 12: {
        // Draws separate rectangles p2 long and p1 high with gaps p3 along and p4 across. The four
        // families are the two long and the two short edges. At angle 0 with p1 = 2, p2 = 5 and
        // both gaps 1, the first corner is at B + (1, 0), and the rectangles repeat every 6 along
        // and every 3 across.
        const double p1 = v[1] * s, p2 = v[2] * s, p3 = v[3] * s, p4 = v[4] * s;
        const double th90 = th + kFillPi / 2;
        const tagDVT2D n90{-std::sin(th90), std::cos(th90)};
        const tagDVT2D b1 = plus(B, u, p3);
        line(th * kFillDeg, b1, plus({0, 0}, n, p4 + p1), {p2, -p3});
        line(th * kFillDeg, plus(b1, n, p1), plus({0, 0}, n, p4 + p1), {p2, -p3});
        line(th90 * kFillDeg, plus(B, u, p3), plus({0, 0}, n90, p3 + p2), {p1, -p4});
        line(th90 * kFillDeg, plus(B, u, p3 + p2), plus({0, 0}, n90, p3 + p2), {p1, -p4});
        break;
    }
    case 13: {
        const double p1 = v[1] * s, p2 = v[2] * s, p3 = v[3] * s, p4 = v[4] * s;
        // The same rectangles, but each row is shifted by half a period: h is that shift and w the
        // row height. A short edge meets every second row, so its dash and gap add up to 2 * w.
        // With p1 = 2 and p4 = 1, w is 3, the dash 2 and the gap 4.
        const double h = (p3 + p2) / 2, w = p4 + p1;
        const double th90 = th + kFillPi / 2;
        const tagDVT2D b1 = plus(B, u, p3 / 2);
        line(th * kFillDeg, b1, rot(h, w, th), {p2, -p3});
        line(th * kFillDeg, plus(b1, n, p1), rot(h, w, th), {p2, -p3});
        line(th90 * kFillDeg, plus(B, u, p3 / 2), rot(w, h, th90), {p1, -(2 * p4 + p1)});
        line(th90 * kFillDeg, plus(B, u, p3 / 2 + p2), rot(w, h, th90), {p1, -(2 * p4 + p1)});
        break;
    }
    case 8: {
        // A basket weave on square cells of side a. With a = 4, four strokes 3 long lie 1 apart in
        // one cell and four upright ones fill the cell beside it. The offset is one cell along and
        // one across, (4, 4) at angle 0, so the two kinds of cell alternate like a chessboard.
        const double a = v[1] * s;
        const tagDVT2D off{std::cos(th + kFillPi / 4) * std::sqrt(2.0) * a,
                           std::sin(th + kFillPi / 4) * std::sqrt(2.0) * a};
        for (double k : {0.0, 0.25, 0.5, 0.75})
            line(th * kFillDeg, plus(B, n, k * a), off, {0.75 * a, -1.25 * a});
        for (double k : {1.0, 1.25, 1.5, 1.75})
            line(th * kFillDeg + 90.0, plus(B, u, k * a), off, {0.75 * a, -1.25 * a});
        break;
    }
    case 4:
    case 5:
    case 6:
    case 7: {
        // Fixed tables from the first corner of the extent; concrete offsets run along their
        // lines, sand offsets stand as they are.
        CKDReg2D reg(0, 0, 0, 0);
        fill->ckGetReg2D(&reg);
        const bool sand = kind <= 5, fine = kind == 5 || kind == 7;
        const double q = (sand ? (fine ? 0.125 : 0.25) : (fine ? 1.5 : 2.0)) * s;
        rec.m_dPatternAngle = 0.0;
        // The scale is the inverse of q, doubled for kind 6. At s = 1, kind 4 has q = 0.25 and
        // scale 4, and kind 6 has q = 2 and scale 1. The test keeps a zero q from dividing.
        rec.m_dPatternScale = q > 0.0 ? (sand || fine ? 1.0 : 2.0) / q : 0.0;
        const FixedLine* t = sand ? (fine ? kSandFine : kSandCoarse) : kConcrete;
        const int from = sand || fine ? 0 : 3;
        const int to = sand ? (fine ? 4 : 3) : (fine ? 13 : 12);
        for (int i = from; i < to; ++i) {
            const FixedLine& c = t[i];
            CDXFHatchPatternLine_t pl;
            pl.m_dAngle = c.angle;
            // These kinds start from the extent's corner and not from the fill's base point, so
            // the pattern moves when the boundary's extent does.
            pl.m_posBase = Pos2D_t{reg.vmin.x + c.bx * q, reg.vmin.y + c.by * q};
            const tagDVT2D off =
                sand ? tagDVT2D{c.ox * q, c.oy * q} : rot(c.ox * q, c.oy * q, c.angle / kFillDeg);
            pl.m_posOffset = Pos2D_t{off.x, off.y};
            for (int k = 0; k < c.nDash; ++k)
                pl.m_aDashes.push_back(dashText(c.dash[k] * q));
            rec.m_aPatternLines.push_back(pl);
        }
        break;
    }
    default:
        return false;
    }
    // DXF pattern types: 0 is user-defined and 2 is custom, which means that the line definitions
    // stored in the record describe the pattern.
    rec.m_nPatternType = rec.m_strPattern == QStringLiteral("_U") ? 0 : 2;
    return true;
}

// A point of the loop to test whether it lies inside another loop.
tagDVT2D testPointOf(CZlSubEnt* piece) {
    // Circles and arcs give a point on their outline directly. Other pieces, apart from ellipses,
    // give the first point of their polyline form, or (0, 0) when that form is empty.
    switch (piece->ckType()) {
    case 259: {
        auto* c = static_cast<CZlSubCirc*>(piece);
        return tagDVT2D{c->vc.x - c->r, c->vc.y};
    }
    case 260:
        return static_cast<CZlSubArc*>(piece)->vs();
    case 262:
        return static_cast<CZlSubEarc*>(piece)->vs();
    case 261: {
        auto* o = static_cast<CZlSubOval*>(piece);
        return tagDVT2D{o->vc.x - o->a * std::cos(o->angle), o->vc.y};
    }
    default:
        break;
    }
    const int m = piece->ckGetDda(nullptr, nullptr);
    if (m < 1) return tagDVT2D{0, 0};
    std::vector<tagDVT2D> pts(static_cast<size_t>(m));
    piece->ckGetDda(pts.data(), nullptr);
    return pts[0];
}

// Major axis (end point relative to the centre), ratio and the axis angle of an ellipse piece.
struct EdgeAxes {
    tagDVT2D major;
    double ratio, theta;
};
// DXF wants the longer axis and a ratio of at most 1, so the axes change places when r2 is the
// longer. For r1 = 2, r2 = 5 and angle 0, the axis turns to -90 degrees, major is (0, -5) and the
// ratio 0.4. theta goes back too, because elliptic arcs measure their ends from it.
EdgeAxes edgeAxesOf(double r1, double r2, double angle) {
    if (r2 > r1 && r2 > 0.0) {
        const double t = angle - kFillPi / 2;
        return EdgeAxes{{r2 * std::cos(t), r2 * std::sin(t)}, r1 / r2, t};
    }
    return EdgeAxes{{r1 * std::cos(angle), r1 * std::sin(angle)}, r1 > 0.0 ? r2 / r1 : 0.0, angle};
}

double angleOf(const tagDVT2D& p, const tagDVT2D& c) {
    return std::atan2(p.y - c.y, p.x - c.x);
}

// The swept angle from a to b counter-clockwise, in [0, 2 pi).
double sweepCcw(double a, double b) {
    // fmod keeps the sign of the difference, so a negative result gets a full turn added: from 350
    // to 10 degrees gives -340, then 20. Equal angles give 0, not a full turn.
    double d = std::fmod(b - a, 2 * kFillPi);
    if (d < 0.0) d += 2 * kFillPi;
    return d;
}

// Edges of one loop; false when a piece cannot be written.
void edgesOf(const std::vector<CZlSubEnt*>& pieces, CDXFHatchLoop_t& loop) {
    for (CZlSubEnt* piece : pieces) {
        CDXFHatchEdge_t e;
        switch (piece->ckType()) {
        case 257: {
            auto* l = static_cast<CZlSubLine*>(piece);
            e.m_nType = 1;
            e.m_pos[0] = Pos3D_t{l->vs().x, l->vs().y, 0.0};
            e.m_pos[1] = Pos3D_t{l->ve().x, l->ve().y, 0.0};
            break;
        }
        case 259: {
            auto* c = static_cast<CZlSubCirc*>(piece);
            e.m_nType = 2;
            e.m_pos[0] = Pos3D_t{c->vc.x, c->vc.y, 0.0};
            e.m_dRadius = c->r;
            e.m_dStart = 0.0;
            e.m_dEnd = 360.0;
            e.m_bCounterClockwise = 1;
            break;
        }
        case 260: {
            auto* a = static_cast<CZlSubArc*>(piece);
            // Angles of a clockwise edge are written negated, as DXF counts them in the edge's own
            // direction. A clockwise arc from 90 to 0 degrees is written as -90 to 0.
            const double f = a->dir == 1 ? 1.0 : -1.0;
            e.m_nType = 2;
            e.m_pos[0] = Pos3D_t{a->vc().x, a->vc().y, 0.0};
            e.m_dRadius = a->r;
            e.m_dStart = f * angleOf(a->vs(), a->vc()) * kFillDeg;
            e.m_dEnd = f * angleOf(a->ve(), a->vc()) * kFillDeg;
            e.m_bCounterClockwise = a->dir == 1 ? 1 : 0;
            break;
        }
        case 261: {
            auto* o = static_cast<CZlSubOval*>(piece);
            const EdgeAxes ax = edgeAxesOf(o->a, o->b, o->angle);
            e.m_nType = 3;
            e.m_pos[0] = Pos3D_t{o->vc.x, o->vc.y, 0.0};
            e.m_pos[1] = Pos3D_t{ax.major.x, ax.major.y, 0.0};
            // For an ellipse edge this field holds the axis ratio, and m_pos[1] holds the major
            // axis end relative to the centre.
            e.m_dRadius = ax.ratio;
            e.m_dStart = 0.0;
            e.m_dEnd = 360.0;
            e.m_bCounterClockwise = 1;
            break;
        }
        case 262: {
            auto* ea = static_cast<CZlSubEarc*>(piece);
            const EdgeAxes ax = edgeAxesOf(ea->a, ea->b, ea->angle);
            const double f = ea->dir == 1 ? 1.0 : -1.0;
            e.m_nType = 3;
            e.m_pos[0] = Pos3D_t{ea->vc().x, ea->vc().y, 0.0};
            e.m_pos[1] = Pos3D_t{ax.major.x, ax.major.y, 0.0};
            e.m_dRadius = ax.ratio;
            // Ends are measured from the major axis, so its angle is taken off first. With theta
            // at -90 degrees, a start direction of 0 is written as 90.
            e.m_dStart = f * (angleOf(ea->vs(), ea->vc()) - ax.theta) * kFillDeg;
            e.m_dEnd = f * (angleOf(ea->ve(), ea->vc()) - ax.theta) * kFillDeg;
            e.m_bCounterClockwise = ea->dir == 1 ? 1 : 0;
            break;
        }
        default:
            // Pieces of other kinds add no edge. Type 314 does not get here, since path sends a
            // loop that holds one to polylineOf.
            continue;
        }
        loop.m_aEdges.push_back(e);
    }
}

// One polyline path of the loop; false when an elliptic arc cannot be turned into arcs.
bool polylineOf(const std::vector<CZlSubEnt*>& pieces, CDXFHatchLoop_t& loop) {
    CDXFHatchEdge_t e;
    // The whole loop becomes one edge that carries all the vertices, where edgesOf makes an edge
    // for each piece.
    e.m_nType = 99;
    e.m_bClosed = 1;
    auto arcVertex = [&](const tagDVT2D& c, const tagDVT2D& from, const tagDVT2D& to, bool ccw) {
        const double a0 = angleOf(from, c), a1 = angleOf(to, c);
        const double d = ccw ? sweepCcw(a0, a1) : sweepCcw(a1, a0);
        // The bulge is the tangent of a quarter of the sweep, negative for clockwise. A quarter
        // circle gives tan(22.5 degrees), about 0.414, and a half circle 1. It travels in the z of
        // the start vertex; the end point comes from the next piece or from the closing of the
        // path.
        const double bulge = std::tan(d / 4) * (ccw ? 1.0 : -1.0);
        e.m_aVertices.push_back(Pos3D_t{from.x, from.y, bulge});
    };
    for (CZlSubEnt* piece : pieces) {
        switch (piece->ckType()) {
        case 257: {
            auto* l = static_cast<CZlSubLine*>(piece);
            e.m_aVertices.push_back(Pos3D_t{l->vs().x, l->vs().y, 0.0});
            break;
        }
        case 260: {
            auto* a = static_cast<CZlSubArc*>(piece);
            arcVertex(a->vc(), a->vs(), a->ve(), a->dir == 1);
            break;
        }
        case 262: {
            auto* ea = static_cast<CZlSubEarc*>(piece);
            // Works on a copy, so that turning a clockwise arc round below leaves the boundary
            // piece as it was.
            tagZlEARC rec = *static_cast<const tagZlEARC*>(ea);
            const bool ccw = rec.dir == 1;
            if (!ccw) {
                std::swap(rec.vt[1], rec.vt[2]);
                rec.dir = 1;
            }
            _CZlArcAr arcs;
            if (!_kConvertEarcToArc(&rec, arcs)) return false;
            const int m = arcs.GetSize();
            for (int k = 0; k < m; ++k) {
                // A clockwise piece was converted the other way round, so its arcs are read last
                // to first with their ends exchanged. Three arcs come out as 2, 1, 0, and the path
                // keeps the piece's own direction.
                const _CZlArc& a = arcs[ccw ? k : m - 1 - k];
                // An arc without a positive radius has no bulge to work out and goes in as a
                // straight segment.
                if (a.r <= 0.0) {
                    const tagDVT2D& from = ccw ? a.vs() : a.ve();
                    e.m_aVertices.push_back(Pos3D_t{from.x, from.y, 0.0});
                } else if (ccw) {
                    arcVertex(a.vc(), a.vs(), a.ve(), true);
                } else {
                    arcVertex(a.vc(), a.ve(), a.vs(), false);
                }
            }
            break;
        }
        case 314: {
            const std::vector<tagDVT2D> pts =
                kDxfHatchNurbsPoints(static_cast<CZlSubNurbs*>(piece)->m_nurbs, 0.05);
            // The last point is left out because the next piece starts there, or the closed path
            // returns to it. Writing the test as k + 1 < size also holds for an empty list, where
            // size - 1 would wrap round.
            for (size_t k = 0; k + 1 < pts.size(); ++k)
                e.m_aVertices.push_back(Pos3D_t{pts[k].x, pts[k].y, 0.0});
            break;
        }
        default:
            break;
        }
    }
    loop.m_aEdges.push_back(std::move(e));
    return true;
}

} // namespace

int CCnvDXF::_coCDxfCZlFill2DXFHatch(CZlEnt* ent, const QString* block, CZlSubGrp* boundary,
                                     const std::vector<int32_t>* counts) {
    _CTvLoop* loop = loopOf(ent);
    if (!loop) return 0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    const bool paint = ent->ckType() == 26;
    CDXFHatchMember_t rec;
    if (paint) {
        rec.m_strPattern = QStringLiteral("SOLID");
        rec.m_nSolid = 1;
        rec.m_nPatternType = 1;
    } else {
        auto* fill = dynamic_cast<CZlFill*>(ent);
        double s = 1.0;
        if (base) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
        // Falls back before anything of the HATCH is written. The pattern writer works from the
        // entity itself, so a boundary passed in here is not used by it.
        if (!fill || !hatchPatternOf(fill, s, rec)) return _coCDxfCZlFill2DXFPattern(ent, block);
    }
    // Loops: the given boundary, else the chain table (worked out when missing), else one.
    CZlSubGrp& sub = boundary ? *boundary : loop->theSubGrp();
    std::vector<int32_t> per;
    if (boundary && counts) {
        per = *counts;
    } else {
        if (loop->theChainAr().empty() && loop->ckGetChainCn() >= 0) loop->ckCheckChain();
        if (loop->ckGetChainCn() > 0) per = loop->theChainAr();
    }
    // With no loop table, all pieces together count as one loop.
    if (per.empty()) per.push_back(sub.ckGetCn());

    CDXFAttr_t attr;
    _coCDxf_CZlEntAttr2Dxf(ent, &attr, 1);
    // In monochrome PDF output the entity's colour is replaced, with separate settings for paints
    // and hatches. This must come before the attributes are copied into the record.
    if (kIsDxfPdfMode() && m_nPdfMonochrome) {
        const bool markup = (ent->m_wFlag & _CZlEntAttr::MARKUP) != 0;
        attr.m_nColor = _coCDxfGetDxfColor(MCOLOR(paint ? m_nPdfFillColor : m_nPdfHatchColor), ent->m_byPen1,
                                           ent->m_wLayer, markup ? 1 : 0);
    }
    rec.m_nSpace = attr.m_nSpace;
    rec.m_nColor = attr.m_nColor;
    rec.m_strLayer = attr.m_strLayer;
    rec.m_strLineType = attr.m_strLineType;
    rec.m_nLineWeight = attr.m_nLineWeight;

    // Pieces of each loop, in order.
    std::vector<std::vector<CZlSubEnt*>> loops;
    int first = 0;
    for (int32_t n : per) {
        std::vector<CZlSubEnt*> pieces;
        for (int i = first; i < first + n && i < sub.ckGetCn(); ++i)
            if (CZlSubEnt* p = sub.ckGetObj(i)) pieces.push_back(p);
        // Advances by the stated count even when some pieces were null, so later loops still start
        // at their own pieces. A negative count moves nothing.
        first += std::max(n, 0);
        // Loops without pieces are dropped, which lets the nesting test below read the first piece
        // of each loop unchecked.
        if (!pieces.empty()) loops.push_back(std::move(pieces));
    }
    // Nesting: -1 outer, else the outer loop that holds it.
    const int nLoops = int(loops.size());
    std::vector<tagDVT2D> test(static_cast<size_t>(nLoops));
    std::vector<int32_t> counts1(static_cast<size_t>(nLoops));
    for (int i = 0; i < nLoops; ++i) {
        // One point stands for the whole loop, which is enough as long as loops do not cross.
        test[size_t(i)] = testPointOf(loops[size_t(i)][0]);
        counts1[size_t(i)] = int32_t(loops[size_t(i)].size());
    }
    auto inside = [&](int i, int j) {
        // loops[j] as its own composite curve (pieces borrowed, slots cleared before it goes).
        CZlSubGrp one;
        for (size_t k = 0; k < loops[size_t(j)].size(); ++k)
            one.ckSetEx(USHORT(k), loops[size_t(j)][k]);
        const int32_t cn = counts1[size_t(j)];
        const int r = one._ckIsInSide(test[size_t(i)], 1, &cn, 1.0);
        for (size_t k = 0; k < loops[size_t(j)].size(); ++k)
            one.ckSet(USHORT(k), nullptr);
        return r != 0;
    };
    // in[i][j] is 1 when loop i lies inside loop j. Each ordered pair is tested, so the work grows
    // with the square of the loop count.
    std::vector<std::vector<char>> in(size_t(nLoops), std::vector<char>(size_t(nLoops), 0));
    for (int i = 0; i < nLoops; ++i)
        for (int j = 0; j < nLoops; ++j)
            if (i != j) in[size_t(i)][size_t(j)] = inside(i, j) ? 1 : 0;
    // -2 means not decided yet, -1 an outer loop, and 0 or more the index of the outer loop whose
    // hole it is. The variable outer must stay equal to the number of -1 entries, since it bounds
    // the writing below.
    std::vector<int> parent(size_t(nLoops), -2);
    int outer = 0;
    for (int i = 0; i < nLoops; ++i) {
        bool any = false;
        for (int j = 0; j < nLoops; ++j)
            any = any || in[size_t(i)][size_t(j)];
        if (!any) {
            parent[size_t(i)] = -1;
            ++outer;
        }
    }
    for (int i = 0; i < nLoops; ++i) {
        for (int j = 0; j < nLoops; ++j) {
            if (i == j || !in[size_t(i)][size_t(j)]) continue;
            // Inside an outer loop means a hole; inside a loop that is itself a hole means outer
            // again. With A holding B and B holding C, listed in that order, B becomes a hole of
            // A. C first becomes a hole of A too, then turns outer when compared with B, so outer
            // ends at 2.
            if (parent[size_t(j)] == -1) {
                if (parent[size_t(i)] == -1) --outer;
                parent[size_t(i)] = j;
            } else if (parent[size_t(i)] != -1) {
                parent[size_t(i)] = -1;
                ++outer;
            }
        }
    }
    // Paths: each outer loop, then its holes.
    std::vector<char> written(size_t(nLoops), 0);
    auto path = [&](int i, int flags) {
        CDXFHatchLoop_t l;
        const std::vector<CZlSubEnt*>& pieces = loops[size_t(i)];
        // One NURBS piece is enough to turn the whole loop into a polyline path, because a DXF
        // path is either a polyline or a list of edges.
        const bool poly =
            std::any_of(pieces.begin(), pieces.end(), [](CZlSubEnt* p) { return p->ckType() == 314; });
        // Bit 2 marks a polyline path. An outer loop written that way has flags 3 and a hole 18.
        l.m_nFlags = flags | (poly ? 2 : 0);
        if (poly) {
            if (!polylineOf(pieces, l)) return false;
        } else {
            edgesOf(pieces, l);
        }
        rec.m_aLoops.push_back(std::move(l));
        return true;
    };
    // Each round takes the first outer loop not yet written and puts its holes straight after it.
    for (int k = 0; k < outer; ++k) {
        int o = -1;
        for (int i = 0; i < nLoops && o < 0; ++i)
            if (parent[size_t(i)] == -1 && !written[size_t(i)]) o = i;
        if (o < 0) break;
        written[size_t(o)] = 1;
        // Paths are collected in rec and nothing is written until all of them exist, so a piece
        // that cannot be converted leaves no partial HATCH behind.
        if (!path(o, 1)) return 0;
        for (int i = 0; i < nLoops; ++i)
            if (parent[size_t(i)] == o && !path(i, 16)) return 0;
    }
    if (!brWriteDxfHatchData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

// ---- the pattern-line forms

int CCnvDXF::_coCDxfCZlFill2SubGrp(CZlFill* fill, CZlSubGrp* out, const std::function<int(CZlSubGrp&)>& full) {
    // A missing fill or target counts as success with no lines, so callers see 1 here and not an
    // error.
    if (!fill || !out) return 1;
    CKDC dc;
    dc.coSetDbBase(m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr);
    dc.coSetEntGrp(m_pEntGrp);
    // The fill draws its own pattern into out through the drawing context, which needs the
    // database and entity group set first. full is handed on so that out can be written and
    // emptied whenever it fills up.
    return fill->ckMakeDrawPtn2ZlSubGrp(&dc, out, full);
}

int CCnvDXF::_coCDxfCZlFill2DXFPattern(CZlEnt* ent, const QString* block) {
    if (!ent) return 0;
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    // Returns success because leaving out a hidden entity is a chosen setting, not a failure.
    if ((ent->m_wFlag & _CZlEntAttr::POPIN) && out.m_nOutHiddenPictSw == 0) return 1;
    // Owns the temporary fill made for a paint, so each early return releases it. It stays empty
    // when the entity is already a fill, which this method does not own.
    std::unique_ptr<CZlEnt, FillEntDel> temp;
    CZlFill* fill = nullptr;
    bool explode = false;
    if (auto* paint = dynamic_cast<CZlPaint*>(ent)) {
        // A paint as horizontal lines half the pattern size apart from its lower-left corner.
        auto* f = new CZlFill();
        temp.reset(f);
        static_cast<_CZlEntAttr&>(*f) = static_cast<const _CZlEntAttr&>(*paint);
        // The temporary fill needs the paint's boundary before the pattern is drawn, since the
        // lines are cut to it.
        if (!paint->_ckCopy_CTvLoop(*f)) return 0;
        f->m_byLType = 1;
        CKDReg2D reg(0, 0, 0, 0);
        paint->ckGetReg2D(&reg);
        f->theBaseVt() = reg.vmin;
        const double values[2] = {0.0, out.m_dOutPatternSize * 0.5};
        f->ckSetPattern(1, values, 2);
        fill = f;
        explode = out.m_nOutPaintSw == 1;
    } else {
        fill = dynamic_cast<CZlFill*>(ent);
        explode = out.m_nOutHatchSw == 1;
    }
    if (!fill) return 0;
    // Used both as the block's base point and as the insertion point, so the two cancel out and
    // the lines land where the fill lies.
    const tagDVT2D at = fill->theBaseVt();
    QString name;
    if (!explode) {
        // The counter moves on with each block, which keeps the names distinct: at 12 the name is
        // "*X12" and the next fill gets "*X13".
        name = QStringLiteral("*X%1").arg(m_anOutBlockSeq[kFillPatternSeq]++);
        if (!_coCDxfWriteBlockData(name, &at, fill, 0)) return 0;
    }
    // More strokes than one curve holds are written a curveful at a time.
    const QString* target = explode ? block : &name;
    CZlSubGrp lines;
    auto writeFull = [&](CZlSubGrp& full) {
        const int r = _coCDxfCZlSubGrp2DXF(fill, &full, target, 0, 0);
        // Emptied after writing, so the drawing can go on filling the same curve without the
        // strokes being written twice.
        full.ckEmpty();
        return r;
    };
    if (!_coCDxfCZlFill2SubGrp(fill, &lines, writeFull)) return 0;
    // Writes what is left since the last full curve. For a small pattern this is all of it.
    if (!_coCDxfCZlSubGrp2DXF(fill, &lines, target, 0, 0)) return 0;
    if (!explode) {
        CDXFInsertMember_t rec;
        rec.resetForWrite(name, at.x, at.y);
        _coCDxf_CZlEntAttr2Dxf(fill, &rec, 1);
        // The strokes went into the new block, while the INSERT goes to the caller's own target.
        // It comes last, after the block and its contents.
        if (!brWriteDxfInsertData(m_hDb, m_hOwner, rec, block)) return 0;
        brAppendRecord(m_hDb, m_hOwner);
    }
    return 1;
}
