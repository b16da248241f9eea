/*
 * Keeps the shared state of one running snap: tolerance, search box and the cursor it surrounds,
 * set by a scoped object that puts the pick tolerance back when it ends. Two more scoped objects
 * switch filter settings and restore them the same way. A snap number, raised at the start and end
 * of each snap, ties the cached box search to the snap that made it, so boxCandidates can reuse
 * one result and boxLows can hand out the distance bounds stored beside it. The remaining
 * functions are small geometry rules that read the same box.
 */
#include "db/select/snap_scope.h"

#include "db/core/base.h"
#include "db/core/ent_read.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/select/filter.h"
#include "db/select/pick_state.h"
#include "db/select/sel_support.h"

#include <algorithm>
#include <cmath>
#include <optional>

unsigned _CKMVar::sm_uAutoOpt = 0x3F8;
int _CKMVar::sm_bAutoOld = 0;
int _CKMVar::sm_bAutoExCross = 1;
int _CKMVar::sm_bAutoDual = 1;
int _CKMVar::sm_bAutoOptFree = 1;
int _CKMVar::sm_bPmodeRegSw = 1;
int _CKMVar::sm_iPmodeRegSize = 1;
int _CKMVar::sm_bNavi = 1;
int _CKMVar::sm_bDispNavEnt = 1;
int _CKMVar::sm_bSnapCrsEx = 1;
int _CKMVar::sm_bNaviLimit = 1;
double _CKMVar::sm_dSnapAngPitch = 45.0;

int _COSnapTolrStack::sm_bSnapping = 0;
double _COSnapTolrStack::sm_dTolr = 0.0;
double _COSnapTolrStack::sm_dTolr2 = 0.0;
CKDReg2D _COSnapTolrStack::sm_regBox{0.0, 0.0, 0.0, 0.0};
tagDVT2D _COSnapTolrStack::sm_vtAround{0.0, 0.0};
int _COSnapTolrStack::sm_bAround = 0;

namespace {

// Counts the snaps, so that what one snap found is not taken for the next.
unsigned s_snapNo = 0;

} // namespace

_COSnapTolrStack::_COSnapTolrStack(const tagDVT2D& p) : m_dTolr0(_kGetSelectTolr()) {
    ++s_snapNo;
    double t = m_dTolr0;
    CKDC* dc = _kGetSelectKDC();
    // With the region switch off, the whole client area is the box and the tolerance grows to the
    // largest per-axis reach. A cursor at (100, 50) in an 800 by 600 area from the origin gives
    // max(100, 700, 50, 550) = 700.
    if (!_CKMVar::sm_bPmodeRegSw && dc) {
        const CKDReg2D& b = dc->m_regClient;
        sm_regBox = b;
        sm_bAround = 0;
        t = std::max({m_dTolr0, std::max(std::fabs(p.x - b.vmin.x), std::fabs(b.vmax.x - p.x)),
                      std::max(std::fabs(p.y - b.vmin.y), std::fabs(b.vmax.y - p.y))});
        m_bChanged = true;
    } else {
        // Without a surface the region switch is treated as on.
        if (_CKMVar::sm_iPmodeRegSize == 0) t = 2.0 * m_dTolr0;
        else if (_CKMVar::sm_iPmodeRegSize == 2) t = 0.5 * m_dTolr0;
        m_bChanged = t != m_dTolr0;
        sm_regBox = CKDReg2D(p.x - t, p.y - t, p.x + t, p.y + t);
        sm_vtAround = p;
        sm_bAround = 1;
    }
    if (m_bChanged) _kSetSelectTolr(t);
    sm_dTolr = t;
    sm_dTolr2 = t * t;
    sm_bSnapping = 1;
}

_COSnapTolrStack::~_COSnapTolrStack() {
    if (m_bChanged) _kSetSelectTolr(m_dTolr0);
    sm_bSnapping = 0;
    sm_bAround = 0;
    ++s_snapNo;
}

_COFilterModeStack::_COFilterModeStack(_CTvFilter* filter, int mode) {
    // Returning here leaves m_pFilter null, which tells the destructor that there is nothing to
    // restore.
    if (!filter || mode < 0 || filter->ckGetFilterMode() == mode) return;
    m_pFilter = filter;
    m_iMode = filter->ckGetFilterMode();
    filter->ckSetFilterMode(mode);
    if (mode != 1) return;
    m_bMasks = true;
    m_bSelOn = filter->m_bFilterSelOn;
    m_bPropOn = filter->m_bFilterPropOn;
    filter->m_bFilterSelOn = 0;
    filter->m_bFilterPropOn = 0;
}

_COFilterModeStack::~_COFilterModeStack() {
    if (!m_pFilter) return;
    // The switches go back before the mode does, and only if the filter is still in mode 1;
    // otherwise their current values stay.
    if (m_bMasks && m_pFilter->ckGetFilterMode() == 1) {
        m_pFilter->m_bFilterSelOn = m_bSelOn;
        m_pFilter->m_bFilterPropOn = m_bPropOn;
    }
    m_pFilter->ckSetFilterMode(m_iMode);
}

namespace zlsnap {

bool g_plainSearch = false;

namespace {

// Holds the latest search only: asking for another group replaces it, so alternating between
// groups searches again each time.
struct BoxFound {
    unsigned snapNo = 0;
    CZlEntGrp* grp = nullptr;
    CKIntAr list;
    // Beside list when the index gave them for the cursor at.
    std::vector<zlsel::EntBoxIndex::NearLow> low;
    tagDVT2D at{0.0, 0.0};
};
BoxFound g_boxFound;

bool boxFoundServes(const CZlEntGrp* g) {
    return _COSnapTolrStack::sm_bSnapping && !g_plainSearch && g_boxFound.snapNo == s_snapNo && g_boxFound.grp == g;
}

} // namespace

// The reference points at the shared list, which the next fresh search refills, so finish with it
// or copy it before asking for another group.
const CKIntAr& boxCandidates(CZlEntGrp* g) {
    BoxFound& found = g_boxFound;
    if (boxFoundServes(g)) return found.list;
    found.snapNo = s_snapNo;
    found.grp = g;
    // Within a snap around the cursor the members that nothing within the tolerance can come
    // from are left out (their hits and points lie farther).
    std::optional<zlsel::RegClipNear> nearTo;
    found.low.clear();
    found.at = _COSnapTolrStack::sm_vtAround;
    if (_COSnapTolrStack::sm_bSnapping && _COSnapTolrStack::sm_bAround && _CKMVar::sm_bPmodeRegSw && !g_plainSearch)
        nearTo.emplace(found.at, std::max(_COSnapTolrStack::sm_dTolr, _kGetSelectTolr()), &found.low);
    g->ckRegClip(zlReadEnts(*g), g->ckGetEntCn(), nullptr, found.list, &_COSnapTolrStack::sm_regBox, 0, 0);
    // The bounds are paired with the list by position. If the counts differ they are dropped, and
    // boxLows then reports none.
    if (found.low.size() != size_t(std::max(0, found.list.ckGetCn()))) found.low.clear();
    return found.list;
}

// The cursor must match exactly, since the bounds are distances from that one point. The pointers
// handed out last only until the next fresh search.
bool boxLows(CZlEntGrp* g, const tagDVT2D& p, BoxLows& out) {
    const BoxFound& found = g_boxFound;
    if (!boxFoundServes(g) || found.low.empty() || found.at.x != p.x || found.at.y != p.y) return false;
    out = {found.list.ckGetData(), found.low.data(), found.list.ckGetCn()};
    return true;
}

SelFilterOff::SelFilterOff(_CTvFilter* f) : m_pFilter(f), m_bOn(f ? f->m_bFilterSelOn : 0) {
    if (m_pFilter) m_pFilter->m_bFilterSelOn = 0;
}

SelFilterOff::~SelFilterOff() {
    if (m_pFilter) m_pFilter->m_bFilterSelOn = m_bOn;
}

// When no point counts, the result is -1 and *d2 is left untouched.
int nearestOf(const tagDVT2D& p, const tagDVT2D* pts, int n, double* d2) {
    const bool boxed = _COSnapTolrStack::sm_bSnapping && !_CKMVar::sm_bPmodeRegSw;
    int best = -1;
    double bd = 0.0;
    for (int i = 0; i < n; ++i) {
        if (boxed && !_COSnapTolrStack::sm_regBox.kIsInSide(pts[i], 0.0)) continue;
        const double d = dist2(p, pts[i]);
        if (best < 0 || d < bd) {
            best = i;
            bd = d;
        }
    }
    if (best >= 0 && d2) *d2 = bd;
    return best;
}

double farCornerD2(const tagDVT2D& p) {
    tagDVT2D c[4];
    _COSnapTolrStack::sm_regBox.kGetVt4(c);
    double m = 0.0;
    for (const tagDVT2D& v : c) m = std::max(m, dist2(p, v));
    return m;
}

int perpD2(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b, double* d2) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Written as a negated test so that a NaN length also takes the end-point branch.
    if (!(len2 > 1e-200)) {
        *d2 = std::min(dist2(p, a), dist2(p, b));
        return 0;
    }
    // The cross product is the distance times the line's length, hence the division by len2 below.
    // For p (3, 4) and a line from (0, 0) to (10, 0), c is -40 and 1600 / 100 gives 16.
    const double c = (p.x - a.x) * dy - (p.y - a.y) * dx;
    *d2 = c * c / len2;
    return 1;
}

// 2.5 gives 3 and -2.5 gives -3, because the half is added away from zero before truncating.
double roundHalfAway(double v) { return std::trunc(v >= 0.0 ? v + 0.5 : v - 0.5); }

std::vector<CZlEntGrp*> otherGroups(CZlEntGrp* g) {
    std::vector<CZlEntGrp*> out;
    if (CZlBase* b = g->thisDbBase()) b->coGetAllOtherGrp(g, out, 1);
    return out;
}

} // namespace zlsnap
