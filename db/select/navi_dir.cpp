// The direction guides of the pointer's navigation: horizontal and vertical through the base
// point, the same x or y as an alignment point of a nearby member, rays in whole steps of the
// angle pitch from the base point and extensions of nearby lines, each met with the entity the
// pointer was snapped onto when there is one. Two guides that meet fix the point.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/projection.h"
#include "db/geom/vec_angle.h"
#include "db/geom/vt2d.h"
#include "db/select/filter.h"
#include "db/select/nav_state.h"
#include "db/select/pick_state.h"
#include "db/select/sel_support.h"
#include "db/select/snap_scope.h"

#include <algorithm>
#include <cmath>
#include <vector>

// These switches start on, and the same-x/same-y and horizontal/vertical guides also need
// sm_bNavi. An operation with its own pitch gets its rays even with sm_bSnapAng or sm_bNavi off.
int _CKMVar::sm_bSnapEqXY = 1;
int _CKMVar::sm_bSnapHV = 1;
int _CKMVar::sm_bSnapAng = 1;

namespace zlnavi {

// One set of bits serves the requested options, the guides found and the held lock in m_uGuide, so
// the values must stay distinct and inside the 0x3F0 mask of s_czNaviComb.
constexpr UINT kSameX = 0x10, kSameY = 0x20, kAngle = 0x40, kLineEx = 0x80, kHorz = 0x100, kVert = 0x200;
constexpr UINT kLock = kHorz | kVert;
constexpr double kDegRad = 0.017453292519943295;

// The navigation tolerance: the pick tolerance times the region size factor (the pick
// tolerance itself is left alone).
double tolerance() {
    const double t = _kGetSelectTolr();
    if (_CKMVar::sm_iPmodeRegSize == 0) return 2.0 * t;
    if (_CKMVar::sm_iPmodeRegSize == 2) return 0.5 * t;
    return t;
}

// The view box: the client area of the pick surface; without one everything counts as seen.
CKDReg2D viewBox() {
    if (CKDC* dc = _kGetSelectKDC()) return dc->m_regClient;
    return CKDReg2D(-_CKMVar::sm_dMAX, -_CKMVar::sm_dMAX, _CKMVar::sm_dMAX, _CKMVar::sm_dMAX);
}

// Blanked members, members the display filter hides, on an unusable layer or in a hidden group
// give no guide.
bool guideEnt(CZlEntGrp* g, CZlEnt* e) { return !zlsel::isBlanked(e) && g->ckExIsEnableDispEnt(e, -1); }

// Cosine and sine of a whole number of degrees that are exact on the axes.
void axisExactDir(double deg, double* c, double* s) {
    // fmod keeps the sign of its argument, so -90 first becomes 270 and then gives exactly (0,
    // -1). Plain cos of 90 degrees leaves a tiny remainder instead of 0, and czNaviDir later
    // compares direction components with 0.0 exactly.
    double m = std::fmod(deg, 360.0);
    if (m < 0.0) m += 360.0;
    if (m == 0.0) *c = 1.0, *s = 0.0;
    else if (m == 90.0) *c = 0.0, *s = 1.0;
    else if (m == 180.0) *c = -1.0, *s = 0.0;
    else if (m == 270.0) *c = 0.0, *s = -1.0;
    else *c = std::cos(deg * kDegRad), *s = std::sin(deg * kDegRad);
}

// Calls visit(i) for the positions in cands (ascending), or for every member without them.
template <class Visit> void eachCandidate(const std::vector<int>* cands, int n, Visit visit) {
    // A null list means no preselection, so every member is visited; an empty list visits nothing.
    if (!cands) {
        for (int i = 0; i < n; ++i) visit(i);
        return;
    }
    for (int i : *cands)
        if (i >= 0 && i < n) visit(i);
}

// The same-x (axis 0) or same-y (axis 1) search.
int sameAxis(CZlEntGrp* g, int axis, const tagDVT2D& q, int* outIndex, tagDVT2D* out) {
    // Each member offers its alignment point nearest to q across the guide, and the members then
    // compete on that distance and on the distance along the guide. The outputs are written only
    // on success.
    const double tn = tolerance();
    const CKDReg2D v = viewBox();
    const auto along = [axis](const tagDVT2D& p) { return axis == 0 ? p.x : p.y; };
    const auto across = [axis](const tagDVT2D& p) { return axis == 0 ? p.y : p.x; };
    // Only points inside the view and within tn of q across the guide count: the members
    // whose extent meets that strip (an arc's extent holds its centre in the index).
    CKDReg2D strip = v;
    if (axis == 0) {
        strip.vmin.x = std::max(v.vmin.x, q.x - tn);
        strip.vmax.x = std::min(v.vmax.x, q.x + tn);
    } else {
        strip.vmin.y = std::max(v.vmin.y, q.y - tn);
        strip.vmax.y = std::min(v.vmax.y, q.y + tn);
    }
    // The strip is empty when q lies more than tn outside the view on the guide's axis. The
    // negated form also refuses coordinates that are not numbers.
    if (!(strip.vmin.x <= strip.vmax.x && strip.vmin.y <= strip.vmax.y)) return 0;
    std::vector<int> buf;
    // The slack grows with the size of the coordinates, so rounding far from the origin does not
    // lose a member on the edge of the strip.
    const double slack = 1e-9 * (1.0 + std::fabs(q.x) + std::fabs(q.y) + tn);
    const std::vector<int>* cands = zlsel::candidates(*g, strip, slack, buf);
    double bestD = _CKMVar::sm_dMAX, bestO = _CKMVar::sm_dMAX;
    int best = -1;
    tagDVT2D bestPt{0.0, 0.0};
    std::vector<tagDVT2D> pts;
    const bool limit = _CKMVar::sm_bNaviLimit != 0;
    eachCandidate(cands, g->ckGetEntCn(), [&](int i) {
        CZlEnt* e = g->ckGetEntAt(i);
        if (!e) return;
        // The first call, with null, only asks for the number of points; the second fills the
        // buffer sized from it.
        const int n = axis == 0 ? e->czGetAlignXVts(nullptr) : e->czGetAlignYVts(nullptr);
        if (n <= 0) return;
        pts.assign(size_t(n), tagDVT2D{0.0, 0.0});
        if (axis == 0) e->czGetAlignXVts(pts.data());
        else e->czGetAlignYVts(pts.data());
        int k = -1;
        double dk = 0.0;
        for (int j = 0; j < n; ++j) {
            if (!v.kIsInSide(pts[size_t(j)], 0.0)) continue;
            const double d = std::fabs(along(pts[size_t(j)]) - along(q));
            if (d < tn && (k < 0 || d < dk)) {
                k = j;
                dk = d;
            }
        }
        if (k < 0) return;
        const double dOther = std::fabs(across(pts[size_t(k)]) - across(q));
        // A member wins if it is less than half as far across as the best so far, or about as near
        // or nearer across and also nearer along the guide. With a best of 4 across and 50 along,
        // 1.9 across wins at any distance along, while 3 across wins only below 50 along. The rule
        // therefore depends on the ascending visiting order.
        if (!(dk < 0.5 * bestD || (dk <= bestD + _CKMVar::sm_dLenTolr && dOther < bestO))) return;
        // With the navigation limit on, a point far away along the guide counts only if its member
        // is on the touched list.
        if (limit && !(dOther < tn || g->coIsTouchedEnt(i))) return;
        // Visibility must be settled before the best values change, otherwise a hidden member
        // could displace a visible one.
        if (!guideEnt(g, e)) return;
        best = i;
        bestD = dk;
        bestO = dOther;
        bestPt = pts[size_t(k)];
    });
    if (best < 0) return 0;
    if (outIndex) *outIndex = best;
    if (out) *out = bestPt;
    return 1;
}

} // namespace zlnavi

using namespace zlnavi;

// Returns a nonzero number only for exactly two guides that cross, which tells czNaviDir that the
// point is fixed. Same x with horizontal (0x110) gives 4; same x with vertical are parallel and
// give 0, as does a single guide.
int CZlEntGrp::s_czNaviComb(UINT guide) {
    switch (guide & 0x3F0u) {
    case kSameX | kSameY: return 1;
    case kSameX | kAngle: return 2;
    case kSameX | kLineEx: return 3;
    case kSameX | kHorz: return 4;
    case kSameY | kAngle: return 5;
    case kSameY | kLineEx: return 6;
    case kSameY | kVert: return 7;
    case kAngle | kLineEx: return 8;
    case kLineEx | kHorz: return 9;
    case kLineEx | kVert: return 10;
    default: return 0;
    }
}

int CZlEntGrp::s_czSnapAngle(int unlimited, int xFixed, int yFixed, const tagDVT2D& b, const tagDVT2D& q,
                             tagDVT2D* out, double pitch, double tolr) {
    // With both coordinates fixed the ray has no freedom left. On every 0 return out stays
    // untouched.
    if (xFixed && yFixed) return 0;
    const double len = std::hypot(q.x - b.x, q.y - b.y);
    // Closer to the base than the tolerance, the pointer gives no usable direction.
    if (!(len >= tolr)) return 0;
    // A pitch of 0 becomes 180, which leaves only the two horizontal directions; the next test
    // then refuses infinite or undefined pitches.
    if (pitch == 0.0) pitch = 180.0;
    if (!(std::fabs(pitch) > 0.0) || !std::isfinite(pitch)) return 0;
    const double ang = std::atan2(q.y - b.y, q.x - b.x) / kDegRad;
    // Rounds to the nearest whole step, halves away from zero. With pitch 15 and an angle of 52
    // degrees, 3.47 + 0.5 truncates to 3, so the ray lies at 45 degrees.
    const double k = std::trunc(ang / pitch + (ang >= 0.0 ? 0.5 : -0.5));
    double c = 1.0, s = 0.0;
    axisExactDir(k * pitch, &c, &s);
    const tagDVT2D u{c, s};
    tagDVT2D f{0.0, 0.0};
    _kProjVtT_PD_Get(&b, &u, &q, &f, nullptr);
    const double off = std::hypot(q.x - f.x, q.y - f.y);
    // Besides the tolerance, the offset may be at most half the distance to the base, which means
    // at most 30 degrees off the ray. With len 10 and off 6 the ray is refused even if tolr is 8.
    // An unlimited call skips both tests.
    if (!unlimited && (off > tolr || len < 2.0 * off)) return 0;
    if (xFixed) {
        // A vertical ray has no single crossing with a fixed x, and the division by c would blow
        // up.
        if (std::fabs(c) < 1e-10) return 0;
        const double y = b.y + (q.x - b.x) * s / c;
        // Holding x moves the point along the guide rather than square to the ray, so this shift
        // needs its own tolerance test.
        if (!unlimited && std::fabs(y - q.y) > tolr) return 0;
        *out = {q.x, y};
    } else if (yFixed) {
        if (std::fabs(s) < 1e-10) return 0;
        const double x = b.x + (q.y - b.y) * c / s;
        if (!unlimited && std::fabs(x - q.x) > tolr) return 0;
        *out = {x, q.y};
    } else {
        *out = f;
    }
    return 1;
}

int CZlEntGrp::czSnapSameX(const tagDVT2D& q, int* outIndex, tagDVT2D* out) {
    return sameAxis(this, 0, q, outIndex, out);
}

int CZlEntGrp::czSnapSameY(const tagDVT2D& q, int* outIndex, tagDVT2D* out) {
    return sameAxis(this, 1, q, outIndex, out);
}

int CZlEntGrp::czSnapLineEx(int withDir, const tagDVT2D& dir, CZlEnt* excluded, const tagDVT2D& c, tagDVT2D& r,
                            int* outIndex) {
    // Picks the line whose infinite extension passes nearest to c. On success r receives the foot
    // of c on it or, with withDir, the crossing with the guide; otherwise r keeps its value.
    const double tn = tolerance(), tn2 = tn * tn;
    const CKDReg2D v = viewBox();
    const bool limit = _CKMVar::sm_bNaviLimit != 0;
    // The guide runs through the incoming r, so it must be built before r is overwritten with the
    // result.
    const tagDVT2D guide[2] = {r, {r.x + dir.x, r.y + dir.y}};
    // With the limit a line off the touched list must have the pointer's foot on it, so its
    // extent meets the box about the pointer; otherwise every line with an end in view counts.
    std::vector<int> buf;
    const std::vector<int>* cands = nullptr;
    if (limit) {
        const double slack = tn * (1.0 + 1e-9) + 1e-9 * (1.0 + std::fabs(c.x) + std::fabs(c.y));
        cands = zlsel::candidates(*this, CKDReg2D(c.x, c.y, c.x, c.y), slack, buf);
        if (cands) {
            // Touched lines are exempt from having the foot on them, so they may lie outside the
            // box and are added here. Sorting and removing duplicates restores the ascending order
            // eachCandidate expects.
            for (int32_t i : theTouchAr()) buf.push_back(i);
            std::sort(buf.begin(), buf.end());
            buf.erase(std::unique(buf.begin(), buf.end()), buf.end());
        }
    } else {
        cands = zlsel::candidates(*this, v, 0.0, buf);
    }
    int best = -1;
    double bestS = 0.0;
    tagDVT2D bestPt{0.0, 0.0};
    eachCandidate(cands, ckGetEntCn(), [&](int i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || e == excluded || e->ckType() != 1) return;
        const tagZlLINE* l = static_cast<const tagZlLINE*>(static_cast<CZlLine*>(e));
        // At least one end must be in view; a line that crosses the view with both ends outside
        // gives no extension.
        if (!v.kIsInSide(l->vt[0], 0.0) && !v.kIsInSide(l->vt[1], 0.0)) return;
        double s = 0.0;
        if (!zlsnap::perpD2(c, l->vt[0], l->vt[1], &s) || s > tn2) return;
        // Lines compete on squared distance from the pointer, and an equal distance keeps the
        // lower index.
        if (best >= 0 && !(s < bestS)) return;
        tagDVT2D f{0.0, 0.0};
        double t = 0.0;
        _kGetPrjVt_Line(&c, &l->vt[0], &l->vt[1], &f, &t);
        // t runs from 0 to 1 between the ends, so a value outside means the pointer is beside the
        // extension, not the line itself.
        if (limit && !(t >= 0.0 && t <= 1.0) && !coIsTouchedEnt(i)) return;
        if (withDir) {
            tagDVT2D x{0.0, 0.0};
            // The crossing may lie slightly farther from the pointer than the line: with tn 10 the
            // line must be within 10 and the crossing within about 12.2.
            if (!_kGetCrossVtP2LnLn(&x, guide, l->vt, 0) || zlsnap::dist2(x, c) > 1.5 * tn2) return;
            f = x;
        }
        if (!guideEnt(this, e)) return;
        best = i;
        bestS = s;
        bestPt = f;
    });
    if (best < 0) return 0;
    r = bestPt;
    if (outIndex) *outIndex = best;
    return 1;
}

// Tries the guides in a fixed order: own pitch or horizontal/vertical, same x, same y, angle ray,
// line extension. Each one moves q, and the search ends once two crossing guides, or a guide and
// the snapped entity, fix the point. The returned bits name the guides that hold.
UINT CZlEntGrp::czNaviDir(UINT opt, const tagDVT2D* b, const tagDVT2D& c, tagDVT2D& q, _CZtNavi& navi) {
    // Only a held horizontal or vertical lock carries over from the last move; the other guides
    // are found afresh.
    UINT f = navi.m_uGuide & kLock;
    const bool lock = f != 0;
    // Requiring b here is what allows the later branches to dereference it whenever own is set.
    const bool own = navi.m_bOwnPitch && b;
    if ((opt == 0 && !own) || (navi.m_iSnapKind != 0 && navi.m_iSnapKind != 4) || (navi.m_uNaviEnt & 0x3u)) {
        if (navi.m_uNaviEnt & 0xCu) q = navi.m_vtFixed;
        return f;
    }
    _COFilterModeStack mode(theFilter());
    const double tn = tolerance();
    const bool dual = navi.m_bDual != 0;
    CZlEnt* ent = nullptr;
    if (navi.m_iSnapKind == 4) {
        ent = navi.thisSnapEnt(0);
        if (!ent) navi.m_iSnapKind = 0;
    }
    // p0 keeps the incoming snapped point, both to choose the nearest crossing and to restore q
    // when a guide is given up.
    const tagDVT2D p0 = q;
    // In dual mode the guides start from the raw pointer, so a result without a crossing does not
    // inherit the snapped position.
    if (ent && dual && !lock) q = c;
    UINT allowed = opt & (kSameX | kSameY);
    // Letting go of the entity makes the remaining guides work as if nothing had been snapped.
    const auto drop = [&] {
        ent = nullptr;
        navi.m_iSnapKind = 0;
    };
    // The crossing of the snapped entity with the guide through at along d nearest the snapped
    // point, within tn of at.
    const auto meet = [&](const tagDVT2D& at, const tagDVT2D& d, tagDVT2D* x) {
        // The test segment reaches tn to both sides of at, so d must have unit length for the
        // tolerance to hold.
        const tagDVT2D seg[2] = {{at.x - tn * d.x, at.y - tn * d.y}, {at.x + tn * d.x, at.y + tn * d.y}};
        CKVt2Ds pts;
        const int found = ent->ckCalLnCrossVt(seg, pts, 1);
        // The reported count is capped by what the array really holds before the points are read.
        const int n = std::min(found, int(pts.GetSize()));
        const int k = n > 0 ? kGetNearVtOfPoly2D(p0, n, pts.GetData(), nullptr) : -1;
        if (k < 0) return false;
        *x = pts[k];
        return true;
    };
    // A same-x or same-y guide met with the snapped entity: true when they cross (q there).
    const auto meetSame = [&](const tagDVT2D& d, UINT bit) {
        tagDVT2D x{0.0, 0.0};
        if (meet(q, d, &x)) {
            q = x;
            return true;
        }
        // When guide and entity do not meet, one must go: dual mode keeps the guide and drops the
        // entity, otherwise the guide bit is cleared and q returns to p0.
        if (dual) {
            drop();
        } else {
            f &= ~bit;
            q = p0;
        }
        return false;
    };
    const double pitch = own ? navi.m_dAngPitch : _CKMVar::sm_dSnapAngPitch;

    if (own) {
        tagDVT2D o2{0.0, 0.0}, d{0.0, 0.0};
        if (s_czSnapAngle(1, 0, 0, *b, q, &o2, pitch, tn) && _kGet2dDirOf2P(&o2, b, &d)) {
            // A same-x guide parallel to a vertical ray could never fix a point, and likewise
            // same-y with a horizontal ray.
            if (std::fabs(d.x) < 1e-6) allowed &= ~kSameX;
            else if (std::fabs(d.y) < 1e-6) allowed &= ~kSameY;
            if (ent) {
                tagDVT2D x{0.0, 0.0};
                if (meet(o2, d, &x)) {
                    q = x;
                    return f | kAngle;
                }
                // q is not moved onto the ray yet; the angle step further down does that, so a
                // same-x or same-y guide can be found first.
                drop();
            }
        }
    } else {
        if (!lock && _CKMVar::sm_bNavi && _CKMVar::sm_bSnapHV && b && (opt & kLock)) {
            const double dx = std::fabs(c.x - b->x), dy = std::fabs(c.y - b->y);
            // The axis with the smaller offset wins. With the base at (0, 0), the pointer at (30,
            // 2) and tn 5, q.y becomes 0 and the guide is horizontal.
            if (dy <= dx && dy < tn) {
                q.y = b->y;
                f |= kHorz;
            } else if (dy > dx && dx < tn) {
                q.x = b->x;
                f |= kVert;
            }
        }
        if (f & kLock) {
            // A horizontal guide already fixes y, so a same-y guide could only contradict it;
            // vertical and same x likewise.
            if (f & kHorz) allowed &= ~kSameY;
            if (f & kVert) allowed &= ~kSameX;
            navi.m_uNaviEnt &= ~0xCu;
            if (ent) {
                tagDVT2D x{0.0, 0.0};
                if (meet(q, (f & kHorz) ? tagDVT2D{1.0, 0.0} : tagDVT2D{0.0, 1.0}, &x)) {
                    q = x;
                    return f;
                }
                // A held lock outranks the snapped entity, as a guide does in dual mode; a guide
                // merely found on this move gives way instead.
                if (lock || dual) {
                    drop();
                } else {
                    f &= ~kLock;
                    q = p0;
                }
            }
        }
    }

    if (_CKMVar::sm_bNavi && _CKMVar::sm_bSnapEqXY && allowed) {
        if (allowed & kSameX) {
            if (czSnapSameX(q, &navi.m_iSnapEnt[3], &navi.m_vtSameX)) {
                f |= kSameX;
                q.x = navi.m_vtSameX.x;
                if (ent && meetSame({0.0, 1.0}, kSameX)) return f;
            }
            // A horizontal guide found earlier plus same x is already a complete pair, so later
            // guides must not move q.
            if (s_czNaviComb(f)) return f;
        }
        // The own ray and a fixed x determine the point together; a same-y guide would leave the
        // ray no freedom.
        if (own && (f & kSameX)) allowed &= ~kSameY;
        if (allowed & kSameY) {
            if (czSnapSameY(q, &navi.m_iSnapEnt[4], &navi.m_vtSameY)) {
                f |= kSameY;
                q.y = navi.m_vtSameY.y;
                if (ent && meetSame({1.0, 0.0}, kSameY)) return f;
            }
            if (s_czNaviComb(f)) return f;
        }
    }

    if (!own && !_CKMVar::sm_bNavi) {
        // Each successful crossing returns at once, so in dual mode an entity snap still standing
        // here was never met and must not be reported.
        if (dual && navi.m_iSnapKind == 4) navi.m_iSnapKind = 0;
        return f;
    }
    if ((own || (_CKMVar::sm_bSnapAng && b && (opt & kAngle))) && !(f & kLock)) {
        tagDVT2D o2{0.0, 0.0}, d{0.0, 0.0};
        // The flags make the ray keep the coordinate a same-x or same-y guide has set, so the
        // result lies on both.
        if (s_czSnapAngle(own, (f & kSameX) != 0, (f & kSameY) != 0, *b, q, &o2, pitch, tn) &&
            _kGet2dDirOf2P(&o2, b, &d)) {
            f |= kAngle;
            if (ent) {
                tagDVT2D x{0.0, 0.0};
                if (meet(o2, d, &x)) {
                    q = x;
                    return f & ~(kSameX | kSameY);
                }
                if (dual) {
                    q = o2;
                    drop();
                } else {
                    f &= ~kAngle;
                }
            } else {
                q = o2;
            }
            if (!own && (f & kAngle)) {
                // Without an own pitch, a ray that falls on an axis is reported as the vertical or
                // horizontal guide, and the pair test below then sees it as such.
                if (d.x == 0.0) f = (f & ~kAngle) | kVert;
                else if (d.y == 0.0) f = (f & ~kAngle) | kHorz;
            }
            if (s_czNaviComb(f)) return f;
        }
    }

    if (_CKMVar::sm_bNavi && _CKMVar::sm_bSnapCrsEx && (opt & kLineEx)) {
        int withDir = 1;
        tagDVT2D d{1.0, 0.0};
        // A guide already found gives the direction to cross with the extension; without one, the
        // foot of the pointer on the line is taken.
        if (f & (kSameY | kHorz)) {
            d = {1.0, 0.0};
        } else if (f & (kSameX | kVert)) {
            d = {0.0, 1.0};
        } else if (f & kAngle) {
            if (!b || !_kGet2dDirOf2P(&q, b, &d)) {
                // With q on the base point the ray has no direction, so the angle guide is
                // withdrawn.
                f &= ~kAngle;
                withDir = 0;
            }
        } else {
            withDir = 0;
        }
        tagDVT2D r = q;
        int idx = -2;
        // The snapped entity is excluded, since a line's own extension cannot give a crossing with
        // itself.
        if (czSnapLineEx(withDir, d, ent, c, r, &idx)) {
            f |= kLineEx;
            navi.m_iSnapEnt[1] = idx;
            navi.m_pcGrpSnap[1] = this;
            q = r;
            if (ent) {
                const tagZlLINE* l = static_cast<const tagZlLINE*>(static_cast<CZlLine*>(ckGetEntAt(idx)));
                tagDVT2D ld{1.0, 0.0}, x{0.0, 0.0};
                if (_kGet2dDirOf2P(&l->vt[1], &l->vt[0], &ld) && meet(q, ld, &x)) {
                    q = x;
                    return f;
                }
                if (dual) {
                    drop();
                } else {
                    // The extension misses the entity, so q goes back to the snapped point and the
                    // entity snap stands.
                    f &= ~kLineEx;
                    q = p0;
                }
            }
        }
    }
    // As above, a dual entity snap that reaches the end without a crossing is withdrawn.
    if (dual && navi.m_iSnapKind == 4) navi.m_iSnapKind = 0;
    return f;
}
