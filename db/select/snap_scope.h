#pragma once
// Process-wide state of one snap: the search tolerance and box around the cursor, and the
// filter mode that keeps the selection filters out of snapping; the point rules shared by
// the snap searches.

#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "db/select/ent_box_index.h"

#include <cstdint>
#include <vector>

class CKIntAr;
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

// The bounds the group's index gave beside the candidates of the running snap, for the cursor
// p: for each position at[k] its low[k] (EntBoxIndex::queryNear). False when it gave none.
struct BoxLows {
    const int* at = nullptr;
    const zlsel::EntBoxIndex::NearLow* low = nullptr;
    int n = 0;
};
bool boxLows(CZlEntGrp* g, const tagDVT2D& p, BoxLows& out);

// Test hook: with it set the searches take every candidate through every check, as they did
// before they passed over the ones their extents rule out, and find the candidates anew.
extern bool g_plainSearch;

inline double dist2(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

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
