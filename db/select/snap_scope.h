#pragma once
// Process-wide state of one snap: the search tolerance and box around the cursor, and the
// filter mode that keeps the selection filters out of snapping; the point rules shared by
// the snap searches.

#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

class CKIntAr;
class CZlEnt;
class CZlEntGrp;
class _CTvFilter;

// Sets up the search tolerance t, t squared and the search box B from the cursor and the
// pick state for its lifetime; the pick tolerance is put back on leaving. Does not nest.
class _COSnapTolrStack {
public:
    explicit _COSnapTolrStack(const tagDVT2D& p);
    _COSnapTolrStack(const _COSnapTolrStack&) = delete;
    _COSnapTolrStack& operator=(const _COSnapTolrStack&) = delete;
    ~_COSnapTolrStack();

    static int sm_bSnapping;
    static double sm_dTolr;
    static double sm_dTolr2;
    static CKDReg2D sm_regBox;
    // The cursor, while the box is the square of side 2t around it (the region switch on).
    static tagDVT2D sm_vtAround;
    static int sm_bAround;

private:
    double m_dTolr0;
    bool m_bChanged = false;
};

// Sets the drawing's filter mode for its lifetime (by default the snapping mode 1, which also
// turns the selection and property selection filters off); does nothing for a negative mode or
// while the mode is already the one asked.
class _COFilterModeStack {
public:
    explicit _COFilterModeStack(_CTvFilter* filter) : _COFilterModeStack(filter, 1) {}
    _COFilterModeStack(_CTvFilter* filter, int mode);
    _COFilterModeStack(const _COFilterModeStack&) = delete;
    _COFilterModeStack& operator=(const _COFilterModeStack&) = delete;
    ~_COFilterModeStack();

private:
    _CTvFilter* m_pFilter = nullptr;
    int32_t m_iMode = 0;
    int32_t m_bSelOn = 0;
    int32_t m_bPropOn = 0;
    bool m_bMasks = false; // the two filter switches were saved
};

namespace zlsnap {

// Clears the selection filter switch of a filter set (may be null) for its lifetime.
class SelFilterOff {
public:
    explicit SelFilterOff(_CTvFilter* f);
    SelFilterOff(const SelFilterOff&) = delete;
    SelFilterOff& operator=(const SelFilterOff&) = delete;
    ~SelFilterOff();

private:
    _CTvFilter* m_pFilter;
    int32_t m_bOn;
};

// The entities of the group whose extents meet the search box (ckRegClip without the display
// test), found once per snap and shared by the searches of that snap; outside a snap found
// anew each time. While the box lies around the cursor, the indexed lines, circles, arcs and
// points that have no point within the tolerance of it (neither curve nor centre) are left out:
// no hit, feature, middle or crossing point of theirs can be taken.
const CKIntAr& boxCandidates(CZlEntGrp* g);

// Test hook: with it set the searches take every candidate through every check, as they did
// before they passed over the ones their extents rule out, and find the candidates anew.
extern bool g_plainSearch;

inline double dist2(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Lower bounds of squared distances from p, short of the distances by far more than the
// rounding (big: a sum of the coordinates' sizes, never below the greatest of them); -1 when a
// value is not finite. lowOfSegment2: to the segment a-b; lowsOfRing2: to the ring about c
// between the radii lo and hi (ring), and to the nearer of that ring and c (withCentre).
inline double lowFromDistance2(double d, double big) {
    if (!std::isfinite(d) || !std::isfinite(big)) return -1.0;
    const double l = d * (1.0 - 1e-9) - 1e-12 * (1.0 + big);
    return l > 0.0 ? l * l * (1.0 - 1e-9) : 0.0;
}
inline double lowOfSegment2(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const double ux = b.x - a.x, uy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    const double len2 = ux * ux + uy * uy;
    const double s = len2 > 0.0 ? std::clamp((wx * ux + wy * uy) / len2, 0.0, 1.0) : 0.0;
    const double dx = wx - s * ux, dy = wy - s * uy;
    double big = std::fabs(p.x) + std::fabs(p.y);
    big += std::fabs(a.x) + std::fabs(a.y) + std::fabs(b.x) + std::fabs(b.y);
    return lowFromDistance2(std::sqrt(dx * dx + dy * dy), big);
}
inline void lowsOfRing2(const tagDVT2D& p, const tagDVT2D& c, double lo, double hi, double* ring,
                        double* withCentre) {
    const double wx = p.x - c.x, wy = p.y - c.y;
    const double r = std::sqrt(wx * wx + wy * wy);
    const double d = r < lo ? lo - r : (r > hi ? r - hi : 0.0);
    double big = std::fabs(p.x) + std::fabs(p.y);
    big += std::fabs(c.x) + std::fabs(c.y) + std::fabs(lo) + std::fabs(hi);
    if (ring) *ring = lowFromDistance2(d, big);
    if (withCentre) *withCentre = lowFromDistance2(r < d ? r : d, big);
}

// The bounds an index keeps of a position for a cursor (-1: not known), under the number of
// the query that kept them.
struct KeptLow {
    double ring, withCentre;
    uint32_t query;
};

// The bounds of the search box's candidates that the group's index kept for this snap (the
// lowsOfRing2 and lowOfSegment2 of the curves it holds), for a search at p over the group's
// own entity array ents: the snap's cursor. take gives the one of position i (withCentre as
// lowsOfRing2 says) or false where none was kept.
class SnapLows {
public:
    SnapLows(CZlEntGrp* g, CZlEnt* const* ents, const tagDVT2D& p);
    bool take(int i, bool withCentre, double& low) const {
        if (size_t(i) >= m_count) return false;
        const KeptLow& k = m_kept[size_t(i)];
        if (k.query != m_query) return false;
        low = withCentre ? k.withCentre : k.ring;
        return low >= 0.0;
    }

private:
    const KeptLow* m_kept = nullptr;
    size_t m_count = 0;
    uint32_t m_query = 0;
};

// Index of the point nearest p (the first on equal squared distances), -1 when none counts;
// while a snap runs with the region switch off only points inside the search box count.
int nearestOf(const tagDVT2D& p, const tagDVT2D* pts, int n, double* d2);
// Squared distance from p to the farthest corner of the search box.
double farCornerD2(const tagDVT2D& p);
// Squared distance from p to the infinite line a-b; 0 (and the end-point distance) when the
// line's squared length is not above 1e-200.
int perpD2(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b, double* d2);
// Rounds half away from zero to a whole number held as a double (no integer overflow).
double roundHalfAway(double v);
// The other groups of the group's drawing that the snaps and navigation pickers visit after it.
std::vector<CZlEntGrp*> otherGroups(CZlEntGrp* g);

} // namespace zlsnap
