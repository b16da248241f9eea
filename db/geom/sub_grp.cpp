/*
 * Keeps a planar curve as an ordered list of pieces that the group owns and frees through ckDel;
 * slots may be null. ckCheckChain turns and trims the list so that consecutive pieces form closed
 * chains, and its piece counts per chain are what the polygon, area-copy, crossing and inside
 * methods take to find each chain's run. Those counts hold only while the list stays as it was. An
 * inside test cuts the chains with a horizontal line, merges the crossings by x and decides from
 * the gap the point falls in, either straight from the pieces or through a table of y ranges
 * sorted beforehand. The V4 methods do the same without chains or connectors.
 */
#include "db/geom/sub_grp.h"

#include "db/core/entity.h"
#include "db/core/pending.h"
#include "db/core/sub_ent.h"
#include "db/core/sub_nurbs.h"
#include "db/file/records/rec_io.h"
#include "db/geom/curve_cross.h"
#include "db/geom/distance.h"
#include "db/geom/geom_band.h"
#include "db/geom/karray.h"
#include "db/geom/polygon.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"
#include "db/geom/scan_table.h"
#include "db/geom/sub_marks.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/vt2d.h"
#include "db/select/pick_state.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Chain ends meet within this, per coordinate (shrunk with curves under 1 mm).
constexpr double kChainTolr = 0.001;
// Pieces a group stacked piece by piece has room for at once (a dimension's figure).
constexpr std::size_t kSubGrpFirstRoom = 8;
// Squared length below this: a piece whose ends coincide (shrunk likewise).
constexpr double kChainDegenerate2 = 1e-6;

// The tolerances of the chain analysis for a curve of the given size.
struct ChainTolr {
    // Both limits are worked out once per analysis from the larger side of the curve's extent. The
    // second is a squared length, so it compares without a root.
    double meet;
    double degenerate2;
};

// Each coordinate is tested by itself, so a diagonal gap may be somewhat longer than the
// tolerance: with 0.001, the points (0, 0) and (0.0009, 0.0009) meet although they are about
// 0.00127 apart.
bool meet(const tagDVT2D& a, const tagDVT2D& b, const ChainTolr& tol) {
    return _kCheckEqual1Px1P(&a, &b, tol.meet) != 0;
}

// Takes the start at t[0] and the end at t[1]. With the full limit of 1e-6 a piece whose ends are
// 0.0005 apart is degenerate (2.5e-7) and one with 0.002 between them is not (4e-6). An arc closed
// on itself also counts, since only the ends are looked at.
bool degenerate(const tagDVT2D* t, const ChainTolr& tol) {
    const double dx = t[1].x - t[0].x, dy = t[1].y - t[0].y;
    return dx * dx + dy * dy < tol.degenerate2;
}

// The polygon of a NURBS piece (built through its extent when missing), or null.
_CZlNurbs* subNurbsOf(CZlSubEnt* p) {
    // Null doubles as the answer "not a NURBS" for the callers, which then treat the piece as a
    // single unit. The polygon returned stays part of the piece and lives no longer than it does.
    if (!p || p->ckType() != 314) return nullptr;
    auto* n = dynamic_cast<CZlSubNurbs*>(p);
    if (!n) return nullptr;
    if (n->m_nurbs.ddaCount() == 0) {
        CKDReg2D r;
        n->m_nurbs.ckCalReg2D(&r);
    }
    return &n->m_nurbs;
}

// Copies out just the x and y of the polygon points, so a caller such as areaCopy can shift the
// ends without touching the piece itself.
std::vector<tagDVT2D> polygonOf(const _CZlNurbs& n) {
    std::vector<tagDVT2D> pts(size_t(n.ddaCount()));
    const tagDVT2DN* d = n.ddaPoints();
    for (size_t i = 0; i < pts.size(); ++i) pts[i] = {d[i].x, d[i].y};
    return pts;
}

// The run of chain k: its first piece index, or -1 when the counts pass the list.
bool chainRange(const int32_t* counts, int k, int total, int& first) {
    // The start is the sum of the counts before k: with counts {3, 1, 4} chain 2 starts at piece 4
    // and needs a list of at least 8. A negative count or a run past the end gives false, and
    // first must not be used for reading pieces then.
    first = 0;
    for (int i = 0; i < k; ++i) first += counts[i];
    return counts[k] >= 0 && first + counts[k] <= total;
}

// Sorts a batch by x (solvers need not give it in order), then merges it into out.
template <class Rec, class Ar> int mergeBatch(Ar& out, std::vector<Rec>& batch) {
    if (batch.empty()) return 0;
    std::stable_sort(batch.begin(), batch.end(), [](const Rec& a, const Rec& b) { return a.x < b.x; });
    // The batch has to be ascending here because it is merged into records that are already sorted
    // by x; the inside decision later relies on that order over the whole array.
    out.ckSortInc(int(batch.size()), batch.data());
    return int(batch.size());
}

// Scan-line crossings of a piece into records with M = chain (and K = key).
void pieceCrossings(CZlSubEnt* p, double y, int chain, std::vector<tagDVT2DMN>& out) {
    out.clear();
    if (!p) return;
    CKVt2DMNAr xs;
    p->ckCalCrossVt(y, xs);
    for (int i = 0; i < xs.GetSize(); ++i) {
        tagDVT2DMN r = xs[i];
        // Only m is overwritten with the chain. The n that the piece's solver delivered stays,
        // since insideOfCrossings compares both m and n of neighbouring records.
        r.m = chain;
        out.push_back(r);
    }
}

tagDVT2DMNK withKey(const tagDVT2DMN& r, int key) { return {r.x, r.y, r.m, r.n, key}; }

// Crossing of the line y with the straight connector from the end of one piece to the start
// of the next (M = chain); false when there is none.
bool connectorCrossing(CZlSubEnt* from, CZlSubEnt* to, double y, int chain, tagDVT2DMN& r) {
    // Index 1 is the end of a piece and index 0 its start. A piece without end points, such as a
    // full circle, therefore has no connector, and neither has a null slot.
    const tagDVT2D* tf = from ? from->ckGetTermVt() : nullptr;
    const tagDVT2D* tt = to ? to->ckGetTermVt() : nullptr;
    r = {};
    if (!tf || !tt || !_qnvGetLineVtmnX(y, &tf[1], &tt[0], &r)) return false;
    r.m = chain;
    return true;
}

// The inside decision over crossings sorted by x (both record kinds).
template <class Rec> int insideOfCrossings(double x, int n, const Rec* xs, double f) {
    if (n < 2) return 0;
    // A positive f widens the outer range by f times 1e-8, so points just off the border still
    // pass. A negative f narrows it, so points on the border fail. With zero, an exact hit on a
    // crossing counts as inside.
    const double e = f * 1e-8;
    if (x < xs[0].x - e || x > xs[n - 1].x + e) return 0;
    if (f == 0) {
        for (int i = 0; i < n; ++i)
            if (xs[i].x == x) return 1;
    }
    // c counts the gaps passed whose two bounding records differ in m or n; an even count means
    // inside. With such differing crossings at 0, 4, 6 and 10, x = 2 is found with c = 0 (inside),
    // x = 5 with c = 1 (outside) and x = 8 with c = 2 (inside). Two neighbours equal in m and n
    // leave the state unchanged.
    int c = 0;
    for (int j = 0; j + 1 < n; ++j) {
        double g = 0;
        // The widening is limited to a quarter of the gap, so with f = 1 or -1 a very narrow gap
        // is neither swamped nor closed: a gap of 1e-9 moves each side by 2.5e-10 instead of 1e-8.
        if (f != 0) g = std::clamp((xs[j + 1].x - xs[j].x) / 4, 0.0, 1e-8) * f;
        if (xs[j].x - g < x && x < xs[j + 1].x + g) return (c % 2 == 0) ? 1 : 0;
        if (xs[j].m != xs[j + 1].m || xs[j].n != xs[j + 1].n) ++c;
    }
    return 0;
}

} // namespace

// ---- construction and the list ----

CZlSubGrp::CZlSubGrp(USHORT n) : m_items(n, nullptr) {}

// Makes the rectangle as four lines in the order lower left, lower right, upper right, upper left.
// The modulo leads the last line from corner 3 back to corner 0, so the pieces already form one
// closed chain of count 4.
CZlSubGrp::CZlSubGrp(const CKDReg2D& reg) {
    const tagDVT2D c[4] = {{reg.vmin.x, reg.vmin.y}, {reg.vmax.x, reg.vmin.y}, {reg.vmax.x, reg.vmax.y},
                           {reg.vmin.x, reg.vmax.y}};
    m_items.reserve(4);
    for (int i = 0; i < 4; ++i) m_items.push_back(new CZlSubLine(c[i], c[(i + 1) % 4]));
}

CZlSubGrp::~CZlSubGrp() { ckEmpty(); }

// Frees the pieces and the list's storage and also clears the flags. Whoever wants to keep the
// flags across a refill has to save them first, as ckReadZil does.
void CZlSubGrp::ckEmpty() {
    for (CZlSubEnt* p : m_items)
        if (p) p->ckDel();
    m_items.clear();
    m_items.shrink_to_fit();
    m_wFlags = 0;
}

// The old pieces are gone before n is checked, so a refused size or a failed allocation leaves an
// empty group and not the former one. On success there are n null slots to be filled with ckSet.
int CZlSubGrp::ckInit(int n) {
    ckEmpty();
    if (n < 0 || n > kMaxPieces) return 0;
    try {
        m_items.assign(std::size_t(n), nullptr);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// An index outside the list goes to the fault handler, but a null result is normal: it is an empty
// slot, and callers have to test for it.
CZlSubEnt* CZlSubGrp::ckGetObj(int i) const {
    if (i < 0 || i >= ckGetCn()) tvdb::arrayIndexFault(i, ckGetCn());
    return m_items[std::size_t(i)];
}

// Overwrites the pointer without deleting what the slot held, so it suits slots that are empty, as
// after ckInit, or whose piece is owned elsewhere by then. The group owns p from here on.
int CZlSubGrp::ckSet(USHORT i, CZlSubEnt* p) {
    if (i >= ckGetCn()) tvdb::arrayIndexFault(i, ckGetCn());
    m_items[i] = p;
    return 1;
}

// Grows the list when i lies past its end and fills the slots between with null: setting slot 5 of
// a two-piece group gives six slots, with 2 to 4 empty. When 0 comes back the group has not taken
// p, and the caller still has to free it. A piece already in the slot is not deleted.
int CZlSubGrp::ckSetEx(USHORT i, CZlSubEnt* p) {
    if (int(i) >= kMaxPieces) return 0; // slot 65,535 would make 65,536 pieces
    if (int(i) >= ckGetCn()) {
        try {
            // Figures are stacked one piece at a time: room for a few at once.
            if (m_items.capacity() < kSubGrpFirstRoom) m_items.reserve(kSubGrpFirstRoom);
            m_items.resize(std::size_t(i) + 1, nullptr);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    m_items[i] = p;
    return 1;
}

// Shrinking deletes the pieces that are cut off; growing adds null slots. A refused size or a
// failed allocation leaves the list as it was.
int CZlSubGrp::ckSetSizeEx(int n) {
    if (n < 0 || n > kMaxPieces) return 0;
    if (n == ckGetCn()) return 1;
    if (n < ckGetCn()) {
        for (std::size_t i = std::size_t(n); i < m_items.size(); ++i)
            if (m_items[i]) m_items[i]->ckDel();
        m_items.resize(std::size_t(n));
        return 1;
    }
    try {
        m_items.resize(std::size_t(n), nullptr);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

// Moves the pieces over by pointer and empties the other list without ckDel, because the same
// pieces now belong to this group. The other group is cleared only after the insertion has worked,
// so on failure each keeps its own. Its flags are dropped, not merged.
int CZlSubGrp::coAppendMv(CZlSubGrp& other) {
    if (&other == this) return 0;
    if (ckGetCn() + other.ckGetCn() > kMaxPieces) return 0;
    try {
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    other.m_items.clear();
    other.m_items.shrink_to_fit();
    other.m_wFlags = 0;
    return 1;
}

// Deletes the piece and closes the gap, so later pieces move down by one. Indices and chain counts
// taken before the call no longer fit the list.
int CZlSubGrp::coRemoveAt(int i) {
    if (i < 0 || i >= ckGetCn()) return 0;
    if (m_items[std::size_t(i)]) m_items[std::size_t(i)]->ckDel();
    m_items.erase(m_items.begin() + i);
    return 1;
}

int CZlSubGrp::coGetCnOfType(int type) const {
    int n = 0;
    for (CZlSubEnt* p : m_items)
        if (p && p->ckType() == type) ++n;
    return n;
}

// ---- copies ----

CZlSubGrp* CZlSubGrp::ckDup() const {
    auto* copy = new (std::nothrow) CZlSubGrp();
    if (!copy) return nullptr;
    if (!_ckDup(*copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// On failure out is left empty, never half filled, and its former content is lost in any case
// unless it is this very group, which is left alone. Null slots are copied as null so that piece
// indices and chain counts hold for the copy too.
int CZlSubGrp::_ckDup(CZlSubGrp& out) const {
    if (&out == this) return 1;
    out.ckEmpty();
    try {
        // With the room reserved up front, the push_back below cannot throw while a fresh piece is
        // held only by a local pointer.
        out.m_items.reserve(m_items.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (CZlSubEnt* p : m_items) {
        CZlSubEnt* q = nullptr;
        if (p) {
            CKObjZil* d = p->ckDup(nullptr);
            q = dynamic_cast<CZlSubEnt*>(d);
            if (!q) {
                // An object that is not a piece cannot go into the list, so it is freed here
                // before the whole copy is given up.
                if (d) d->ckDel();
                out.ckEmpty();
                return 0;
            }
        }
        out.m_items.push_back(q);
    }
    out.m_wFlags = m_wFlags;
    return 1;
}

// ---- geometry of the whole list ----

void CZlSubGrp::ckRotate(const tagDVT2D* c, double sin, double cos) {
    for (CZlSubEnt* p : m_items)
        if (p) p->ckRotate(c, sin, cos, nullptr);
}

void CZlSubGrp::ckMove(double dx, double dy) {
    for (CZlSubEnt* p : m_items)
        if (p) p->ckMove(dx, dy);
}

void CZlSubGrp::ckScale(const tagDVT2D* c, double f) {
    for (CZlSubEnt* p : m_items)
        if (p) p->ckScale(c, f, nullptr);
}

void CZlSubGrp::_ckMirror(double y) {
    for (CZlSubEnt* p : m_items)
        if (p) p->_ckMirror(y);
}

// Turns the curve back by the axis angle so that the axis lies level, mirrors at the height of the
// base and turns it forward again. With base (0, 0) and sin 1, cos 0, the point (2, 3) goes to (3,
// -2), then (3, 2), and ends at (-2, 3). The three steps only work in this order.
void CZlSubGrp::ckMirror(const tagDVT2D& base, double sin, double cos) {
    ckRotate(&base, -sin, cos);
    _ckMirror(base.y);
    ckRotate(&base, sin, cos);
}

// Has each piece work out its extent and joins the results. The result is 1 even for a group
// without pieces; out is then just the prepared extent, whose minimum may not be taken for a real
// corner.
int CZlSubGrp::ckCalReg2D(CKDReg2D* out) {
    CKDReg2D all, r;
    all.kPreReg();
    for (CZlSubEnt* p : m_items) {
        if (!p) continue;
        r.kPreReg();
        p->ckCalReg2D(&r, nullptr);
        all.kExpand(r);
    }
    if (out) *out = all;
    return 1;
}

int CZlSubGrp::ckGetReg2D(CKDReg2D* out) {
    CKDReg2D all, r;
    all.kPreReg();
    for (CZlSubEnt* p : m_items) {
        if (!p) continue;
        r.kPreReg();
        // Unlike ckCalReg2D, this asks for the extent a piece has at hand and leaves out a piece
        // that reports none.
        if (p->ckGetReg2D(&r)) all.kExpand(r);
    }
    if (out) *out = all;
    return 1;
}

// With a null out it only counts, so a caller can ask for the number first, make room and call
// again. Each piece writes behind the points of those before it.
int CZlSubGrp::ckGetFeatureVts(tagDVT2D* out) const {
    int total = 0;
    for (CZlSubEnt* p : m_items) {
        if (!p) continue;
        total += p->ckGetFeatureVts(out ? out + total : nullptr);
    }
    return total;
}

double CZlSubGrp::ckCalLength() const {
    double len = 0;
    for (CZlSubEnt* p : m_items)
        if (p) len += p->ckCalLength();
    return len;
}

int CZlSubGrp::ckDraw(CKDC* dc) {
    for (CZlSubEnt* p : m_items)
        if (p) p->ckDraw(dc);
    return 1;
}

// ---- stacking ----

namespace {
// Takes over p in every case: it is either in the group afterwards or deleted, so the ckStack
// methods have nothing to clean up. A null p, from a failed allocation, gives 0. The flags go into
// m_nVal, which ckSelect adds to the piece index to form the part code.
int stack(CZlSubGrp& g, USHORT i, CZlSubEnt* p, UINT flags) {
    if (!p) return 0;
    p->m_nVal = int32_t(flags);
    if (!g.ckSetEx(i, p)) {
        p->ckDel();
        return 0;
    }
    return 1;
}
} // namespace

int CZlSubGrp::ckStackLine(USHORT i, const tagDVT2D& start, const tagDVT2D& end, UINT flags) {
    return stack(*this, i, new (std::nothrow) CZlSubLine(start, end), flags);
}

int CZlSubGrp::ckStackCircle(USHORT i, const tagDVT2D& centre, double r, UINT flags) {
    return stack(*this, i, new (std::nothrow) CZlSubCirc(centre, r), flags);
}

// Differs from ckStackArcNormal only in the last constructor argument, 1 here and 0 there.
int CZlSubGrp::ckStackArc(USHORT i, const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end, double r,
                          UINT flags) {
    return stack(*this, i, new (std::nothrow) CZlSubArc(centre, start, end, r, 1), flags);
}

int CZlSubGrp::ckStackArcNormal(USHORT i, const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end,
                                double r, UINT flags) {
    return stack(*this, i, new (std::nothrow) CZlSubArc(centre, start, end, r, 0), flags);
}

int CZlSubGrp::ckStackPolyline(USHORT i, int n, tagDVT2D* pts, int copy, UINT flags) {
    return stack(*this, i, new (std::nothrow) CKZlSubPoly(n, pts, copy), flags);
}

// The mark comes from a factory instead of a constructor; if that yields null, the shared helper
// returns 0 and the slot is not touched.
int CZlSubGrp::ckStackTermMark(USHORT i, int kind, const tagDVT2D& tip, const tagDVT2D& from, double size,
                               UINT flags) {
    return stack(*this, i, CKZlSubTerm::_ckCreate(kind, tip, from, size), flags);
}

// ---- chains ----

int CZlSubGrp::ckCheckChain(std::vector<int32_t>* counts) {
    // Empty slots take no part in a chain.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), nullptr), m_items.end());
    // The results are -1 for no pieces, -2 when the first chain met does not close, else the
    // number of closed chains. That number is 0 if the list held nothing but short lines that were
    // dropped. A triangle of three lines followed by a circle gives 2 with counts {3, 1}.
    if (m_items.empty()) return -1;
    CKDReg2D ext;
    ckCalReg2D(&ext);
    const double size = std::max(ext.vmax.x - ext.vmin.x, ext.vmax.y - ext.vmin.y);
    const ChainTolr tol{geomband::length(kChainTolr, size), geomband::area(kChainDegenerate2, size)};
    std::vector<int32_t> work;
    std::size_t closedEnd = 0; // one past the last closed chain
    std::size_t k = 0;
    bool open = false;
    std::vector<CZlSubEnt*> reversed; // pieces of the open chain turned on the way
    while (k < m_items.size()) {
        CZlSubEnt* p = m_items[k];
        tagDVT2D* t = p->ckGetTermVt();
        // A piece without end points is closed by nature and makes a chain of its own.
        if (!t) {
            work.push_back(1);
            closedEnd = ++k;
            continue;
        }
        // This test is made only where a chain would start; a short piece further along a chain is
        // joined like any other.
        if (degenerate(t, tol)) {
            if (p->ckType() == 257) {
                bool keep = false;
                if (k + 1 < m_items.size()) {
                    const tagDVT2D* tn = m_items[k + 1]->ckGetTermVt();
                    // A short line at the head survives if the next piece touches its end, because
                    // it may be the link that the chain needs. Either end of the next piece will
                    // do, as that piece can still be turned.
                    keep = tn && (meet(t[1], tn[0], tol) || meet(t[1], tn[1], tol));
                }
                if (!keep) {
                    p->ckDel();
                    // k is not advanced: after the erase the next piece stands at the same index.
                    m_items.erase(m_items.begin() + std::ptrdiff_t(k));
                    continue;
                }
            } else {
                // Any other piece with coinciding ends, such as an arc closed on itself, counts as
                // a closed chain of one.
                work.push_back(1);
                closedEnd = ++k;
                continue;
            }
        }
        // A chain from piece k.
        reversed.clear();
        CZlSubEnt* first = p;
        CZlSubEnt* prev = p;
        int cnt = 1;
        std::size_t j = k + 1;
        bool closed = false;
        // Extends the run piece by piece: each new piece must touch the end of the one before it,
        // with its start or, after being turned, with its end. The run stops at the first piece
        // that does neither, or as soon as it gets back to its start.
        while (j < m_items.size()) {
            CZlSubEnt* q = m_items[j];
            tagDVT2D* tq = q->ckGetTermVt();
            if (!tq) break;
            const tagDVT2D* tp = prev->ckGetTermVt();
            bool viaFirst = false;
            if (meet(tp[1], tq[0], tol)) {
            } else if (meet(tp[1], tq[1], tol)) {
                q->ckReverseDir();
                reversed.push_back(q);
            } else if (cnt == 1) {
                // While the run has a single piece, its direction is not yet fixed and it may be
                // turned itself. For a line from (0, 0) to (5, 0) followed by one from (0, 0) to
                // (0, 5), the first is turned to run from (5, 0) to (0, 0), and then the two join.
                const tagDVT2D fs = first->ckGetTermVt()[0];
                if (meet(fs, tq[0], tol)) {
                    first->ckReverseDir();
                    reversed.push_back(first);
                } else if (meet(fs, tq[1], tol)) {
                    first->ckReverseDir();
                    q->ckReverseDir();
                    reversed.push_back(first);
                    reversed.push_back(q);
                } else {
                    break; // the second piece meets neither end: the run ends here
                }
                viaFirst = true;
            } else {
                break;
            }
            ++cnt;
            prev = q;
            ++j;
            // After turning the first piece no closing test is needed: its start is now the former
            // end, which was just found to touch neither end of q. Stopping at the first closure
            // lets the next chain begin with the piece after it, even if that touches this chain
            // too.
            if (!viaFirst && meet(first->ckGetTermVt()[0], q->ckGetTermVt()[1], tol)) {
                closed = true;
                break;
            }
        }
        if (!closed) {
            // The first run that stays open ends the whole analysis; pieces behind it are not
            // looked at, even if they would close.
            open = true;
            break;
        }
        work.push_back(cnt);
        closedEnd = k = j;
    }
    if (open) {
        if (work.empty()) {
            // Nothing closes: the curve stays as it was, but for zero-length lines dropped.
            for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) (*it)->ckReverseDir();
            return -2;
        }
        // With at least one closed chain found, the open run and all pieces behind it are deleted,
        // so the counts returned cover the list exactly.
        for (std::size_t i = closedEnd; i < m_items.size(); ++i) m_items[i]->ckDel();
        m_items.resize(closedEnd);
    }
    if (counts) *counts = work;
    return int(work.size());
}

// Joins each piece to the next by moving the end of the one and the start of the other to their
// crossing. A line from (0, 0) to (10, 0) and one from (8, -2) to (8, 6) then meet at (8, 0).
// Pairs that do not cross, or that include a null slot or a piece without end points, stay as they
// are. With closed set, the last piece is joined to the first as well.
void CZlSubGrp::ckClipLink(int closed) {
    const int n = ckGetCn();
    if (n < 2) return;
    auto link = [](CZlSubEnt* a, CZlSubEnt* b) {
        if (!a || !b || !a->ckGetTermVt() || !b->ckGetTermVt()) return;
        CKVt2Ds xs;
        const int m = _kCalcCrossVts(a, b, xs, 0);
        if (m <= 0) return;
        int pick = 0;
        // Of several crossings, the one nearest to the start of the following piece is taken,
        // since that is the end about to be moved.
        if (m > 1) pick = kGetNearVtOfPoly2D(b->ckGetTermVt()[0], m, xs.GetData(), nullptr);
        const tagDVT2D x = xs[pick];
        a->ckChxTermVt(1, &x);
        b->ckChxTermVt(0, &x);
    };
    if (closed) link(m_items[std::size_t(n - 1)], m_items[0]);
    for (int i = 0; i + 1 < n; ++i) link(m_items[std::size_t(i)], m_items[std::size_t(i + 1)]);
}

// Neighbouring pieces share a point, so each writes its first point over the last one of the piece
// before. Three lines of two points each give 2, then 3, then 4 points. With a null out only the
// count is worked out. A null slot or a piece that yields no points adds nothing.
int CZlSubGrp::_ckGetPolygon(CKDC* dc, int n, CZlSubEnt* const* pieces, tagDVT2D* out) {
    int total = 0;
    for (int i = 0; i < n; ++i) {
        CZlSubEnt* p = pieces[i];
        if (!p) continue;
        const int at = total > 0 ? total - 1 : 0;
        const int m = p->ckGetDda(out ? out + at : nullptr, dc);
        if (m <= 0) continue;
        total = at + m;
    }
    return total;
}

int CZlSubGrp::_ckGetPolyPolygon(CKDC* dc, int nChains, const int32_t* counts, int* perChain, tagDVT2D* out) const {
    int total = 0, first = 0;
    for (int k = 0; k < nChains; ++k) {
        // The polygons of the chains lie one behind the other in out. Once the counts no longer
        // fit the list the loop ends, and the entries of perChain from there on are not written.
        if (!chainRange(counts, k, ckGetCn(), first)) break;
        const int m = _ckGetPolygon(dc, counts[k], m_items.data() + first, out ? out + total : nullptr);
        if (perChain) perChain[k] = m;
        total += m;
    }
    return total;
}

// ---- conversions ----

int CZlSubGrp::coDup2EntAr(std::vector<CZlEnt*>& out, const _CZlEntAttr& attr) const {
    for (CZlSubEnt* p : m_items) {
        if (!p) continue;
        if (p->ckType() == 264) {
            // A polyline piece adds its entities itself and may add several, so the number of new
            // entities need not equal the number of pieces.
            static_cast<CKZlSubPoly*>(p)->m_poly.coDup2EntAr(out, attr);
            continue;
        }
        CZlEnt* e = p->ckCreateCZlEnt();
        if (!e) continue;
        static_cast<_CZlEntAttr&>(*e) = attr;
        out.push_back(e);
    }
    // This is the size of the whole output list, including what it held before the call, not just
    // the entities added here.
    return int(out.size());
}

int CZlSubGrp::ckCalCrossVtAr(CZlEnt* ent, CKVt2Ds& out, int skipIndex, int skip) const {
    if (!ent) return 0;
    int added = 0;
    // Pieces whose extent stays apart from the entity's cannot cross it (the margin covers
    // the rounding of crossings found at an extent's edge).
    CKDReg2D er;
    er.kPreReg();
    if (ent->coIsValid()) ent->ckGetReg2D(&er); // a stale cached extent is not used
    // Without a usable extent for the entity no piece is sorted out beforehand and each goes to
    // the crossing solver. The margin grows with the coordinates: at 1000 it is 1e-6 + 1e-6 =
    // 2e-6.
    const bool boxed = er.vmin.x <= er.vmax.x && er.vmin.y <= er.vmax.y;
    const double margin = boxed ? 1e-6 + 1e-9 * std::max({std::abs(er.vmin.x), std::abs(er.vmin.y), std::abs(er.vmax.x),
                                                          std::abs(er.vmax.y)})
                                : 0.0;
    for (CZlSubEnt* p : m_items) {
        // skipIndex is compared with the piece's own m_nIdx, not with its place in the list, and
        // only counts when skip is set.
        if (!p || (skip && p->m_nIdx == skipIndex)) continue;
        if (boxed) {
            CKDReg2D pr;
            pr.kPreReg();
            p->ckGetReg2D(&pr);
            // A piece whose extent came back empty is not skipped, since nothing can be concluded
            // from it.
            if (pr.vmin.x <= pr.vmax.x && !er.kIsOverlapEx(pr, margin)) continue;
        }
        CKVt2Ds xs;
        const int m = _kCalcCrossVts(ent, p, xs, 1);
        // Crossings are entered with a tolerance of 1e-6, so a joint hit through both of its
        // pieces need not appear twice, and the result counts only what the insertions report.
        for (int i = 0; i < m; ++i) added += out.ckExInc(xs[i], 1e-6);
    }
    return added;
}

int CZlSubGrp::ckSelect(const tagDVT2D* pt, int* part, double* dist2) const {
    if (!pt) return 0;
    const double t = _kGetSelectTolr();
    bool hit = false;
    double best = 0.0;
    int bestPart = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        CZlSubEnt* p = m_items[i];
        int k = 0;
        double d = 0.0;
        if (!p || !p->ckSelect(pt, &k, &d)) continue;
        // Only a strictly smaller distance replaces the best so far, so on a tie the earlier piece
        // wins.
        if (hit && !(d < best)) continue;
        hit = true;
        best = d;
        // The code is the list index plus the flags given when stacking: piece 2 with flags
        // 0x01000000 gives 0x01000002. _coGetSelGtSubVt takes the index back from the low 16 bits,
        // so flags that use those bits would change it.
        bestPart = int(i) + p->m_nVal;
    }
    // Distances are squared here, hence the squared tolerance. On a miss neither part nor dist2 is
    // written.
    if (!hit || best > t * t) return 0;
    if (part) *part = bestPart;
    if (dist2) *dist2 = best;
    return 1;
}

int CZlSubGrp::_ckSelectCross(const tagDVT2D* seg, int limit) const {
    if (!seg) return 0;
    int sum = 0;
    for (CZlSubEnt* p : m_items) {
        if (!p) continue;
        sum += p->_ckSelectCross(seg, limit);
        // Stops as soon as the limit is reached; the sum can still pass it, because the last piece
        // adds all its crossings at once.
        if (sum >= limit) break;
    }
    return sum;
}

int CZlSubGrp::_coGetSelGtSubVt(DWORD code, const tagDVT2D& pick, int& n, tagDVT2D* pts, tagDVT2D* ends) const {
    // Only codes with a bit set above the low 24 name a piece here. The low 16 bits are its index
    // in the list.
    if (code <= 0xFFFFFF) return 0;
    const int i = int(code & 0xFFFF);
    if (i >= ckGetCn()) return 0;
    CZlSubEnt* p = m_items[std::size_t(i)];
    if (!p) return 0;
    switch (p->ckType()) {
    case 257: {
        const tagDVT2D* t = p->ckGetTermVt();
        pts[0] = ends[0] = t[0];
        pts[1] = ends[1] = t[1];
        n = 2;
        return 2;
    }
    case 264: {
        auto* poly = static_cast<CKZlSubPoly*>(p);
        int k = -1;
        double d = 0;
        if (!poly->ckSelect(&pick, &k, &d) || k < 0 || k + 1 >= poly->m_poly.m_n) return 0;
        // Copies the points from the start of the polyline through the end of the segment picked:
        // for segment 3 that is n = 5, points 0 to 4, with ends holding points 3 and 4. The return
        // value is the full point count of the polyline, not n.
        n = k + 2;
        std::copy(poly->m_poly.pts(), poly->m_poly.pts() + n, pts);
        ends[0] = pts[k];
        ends[1] = pts[k + 1];
        return poly->m_poly.m_n;
    }
    case 260: {
        auto* arc = static_cast<CZlSubArc*>(p);
        tagDVT2D prj{}, dir{};
        // For an arc, ends holds the foot point of the pick and the tangent direction there, so
        // the second entry is a direction and not a position. pts receives four entries although n
        // is 2, so it needs room for four.
        arc->ckGetNearPrjVt(&pick, &prj);
        arc->ckGetTangentDir(&prj, &dir);
        ends[0] = prj;
        ends[1] = dir;
        pts[0] = prj;
        pts[1] = arc->vc();
        pts[2] = arc->vs();
        pts[3] = arc->ve();
        n = 2;
        return 2;
    }
    default: return 0;
    }
}

// ---- area and older-format copies ----

int CZlSubGrp::_coGetAreaSubEntCn(int first, int n) const {
    int total = 0;
    for (int i = first; i < first + n && i < ckGetCn(); ++i) {
        CZlSubEnt* p = m_items[std::size_t(i)];
        if (!p) continue;
        // A NURBS piece counts as the lines of its polygon, so 5 points give 4, while other pieces
        // count as one. areaCopy sizes its output by this figure, so both must treat null slots
        // and short polygons alike.
        if (_CZlNurbs* nb = subNurbsOf(p)) total += std::max(0, nb->ddaCount() - 1);
        else ++total;
    }
    return total;
}

namespace {

// Shared body of the area and older-format copies. With exact, the lines of a NURBS piece in
// a chain of two or more start and end on the neighbouring pieces.
int areaCopy(const CZlSubGrp& src, int nChains, const int32_t* counts, CZlSubGrp& out,
             std::vector<int32_t>& outCounts, bool exact) {
    // Works in two passes: the first checks the counts and adds up the pieces needed, the second
    // fills exactly that many slots. A failure in the first leaves out and outCounts as they were.
    // out must not be the source group, because ckInit empties it while src is still to be read.
    std::vector<int32_t> cn(std::size_t(std::max(nChains, 0)));
    long total = 0;
    int first = 0;
    for (int k = 0; k < nChains; ++k) {
        if (!chainRange(counts, k, src.ckGetCn(), first)) return 0;
        cn[std::size_t(k)] = src._coGetAreaSubEntCn(first, counts[k]);
        total += cn[std::size_t(k)];
        if (total > CZlSubGrp::kMaxPieces) return 0;
    }
    if (!out.ckInit(int(total))) return 0;
    int at = 0;
    first = 0;
    for (int k = 0; k < nChains; ++k) {
        const int n = counts[k];
        for (int i = 0; i < n; ++i) {
            CZlSubEnt* p = src.ckGetObj(first + i);
            if (!p) continue;
            _CZlNurbs* nb = subNurbsOf(p);
            if (!nb) {
                out.ckSet(USHORT(at++), dynamic_cast<CZlSubEnt*>(p->ckDup(nullptr)));
                continue;
            }
            std::vector<tagDVT2D> poly = polygonOf(*nb);
            const int lines = int(poly.size()) - 1;
            if (lines <= 0) continue;
            if (exact && n >= 2) {
                // The neighbours are taken in a circle within the chain: for piece 0 of three, the
                // one before is piece 2 and the one after is piece 1. The polygon is only an
                // approximation with its own end points, so taking theirs lets the lines join
                // exactly.
                CZlSubEnt* before = src.ckGetObj(first + (i == 0 ? n - 1 : i - 1));
                CZlSubEnt* after = src.ckGetObj(first + (i == n - 1 ? 0 : i + 1));
                const tagDVT2D* tb = before ? before->ckGetTermVt() : nullptr;
                const tagDVT2D* ta = after ? after->ckGetTermVt() : nullptr;
                if (tb) poly.front() = tb[1];
                // A polygon of a single line has only its start moved; its end stays on the NURBS.
                if (ta && lines >= 2) poly.back() = ta[0];
            }
            for (int s = 0; s < lines; ++s)
                out.ckSet(USHORT(at++), new (std::nothrow) CZlSubLine(poly[std::size_t(s)], poly[std::size_t(s) + 1]));
        }
        first += n;
    }
    out.m_wFlags = src.m_wFlags;
    // Handed over only once the copy is filled. The new counts differ from the old ones wherever a
    // chain held a NURBS piece.
    outCounts = std::move(cn);
    return int(total);
}

} // namespace

int CZlSubGrp::coGetAreaCZlSubGrp(int nChains, const int32_t* counts, CZlSubGrp& out,
                                  std::vector<int32_t>& outCounts) const {
    return areaCopy(*this, nChains, counts, out, outCounts, false);
}

int CZlSubGrp::coGetZorpCZlSubGrp(int nChains, const int32_t* counts, CZlSubGrp& out,
                                  std::vector<int32_t>& outCounts) const {
    return areaCopy(*this, nChains, counts, out, outCounts, true);
}

// ---- key tables ----

int CZlSubGrp::_ckGet_CKyTbls(_CKyAr& keys, int) {
    const int n = ckGetCn();
    if (n == 0) return 0;
    // Room for the whole list and a reserve is made before adding, as a single NURBS piece can add
    // many keys. Keys already in the array are kept.
    if (keys.GetMaxSize() < keys.GetSize() + n + 1024) keys.SetMaxSize(keys.GetSize() + n + 1024, -1);
    for (int i = 0; i < n; ++i) {
        CZlSubEnt* p = m_items[std::size_t(i)];
        if (!p) continue;
        CKDReg2D reg;
        reg.kPreReg();
        p->ckGetReg2D(&reg);
        // The keys depend on what a piece offers: the polygon for a NURBS, the end points with the
        // extent for other open pieces, and the extent alone for pieces without ends. Each key
        // carries the list index of its piece.
        if (_CZlNurbs* nb = subNurbsOf(p)) {
            const std::vector<tagDVT2D> poly = polygonOf(*nb);
            _CKyTbl::s_ckAddDda(keys, int(poly.size()), poly.data(), i);
        } else if (const tagDVT2D* t = p->ckGetTermVt()) {
            _CKyTbl::s_ckAddTerm(keys, t, reg, i);
        } else {
            _CKyTbl::s_ckAddReg(keys, reg, i);
        }
    }
    // Gives the size of the whole array, including the keys that were there before.
    return keys.GetSize();
}

// regs must hold one extent per slot in list order, null slots included, as it is read with the
// piece indices. Each pair is solved once, with i below j, and only if the extents overlap.
int CZlSubGrp::_ckGet_CKyTblsCross(const CKDReg2D* regs, _CKyAr& keys) {
    const int n = ckGetCn();
    int added = 0;
    for (int i = 0; i < n; ++i) {
        CZlSubEnt* a = m_items[std::size_t(i)];
        if (!a) continue;
        for (int j = i + 1; j < n; ++j) {
            CZlSubEnt* b = m_items[std::size_t(j)];
            if (!b || !regs[i].kIsOverlap(regs[j])) continue;
            CKVt2Ds xs;
            const int m = _kCalcCrossVts(a, b, xs, 1);
            if (m <= 0) continue;
            // Crossings at an end of the second piece are no stops either.
            std::vector<tagDVT2D> kept;
            // Crossings within 1e-8 of an end of b, in both coordinates, are filtered out here.
            // The ends of a go along to s_ckAddCrossVt, and the keys are entered under index i
            // only.
            const tagDVT2D* tb = b->ckGetTermVt();
            for (int c = 0; c < m; ++c) {
                const tagDVT2D& x = xs[c];
                auto at = [&x](const tagDVT2D& e) { return std::abs(x.x - e.x) <= 1e-8 && std::abs(x.y - e.y) <= 1e-8; };
                if (tb && (at(tb[0]) || at(tb[1]))) continue;
                kept.push_back(x);
            }
            const tagDVT2D* ta = a->ckGetTermVt();
            added += _CKyTbl::s_ckAddCrossVt(keys, int(kept.size()), kept.data(), ta ? &ta[0] : nullptr,
                                             ta ? &ta[1] : nullptr, i);
        }
    }
    return added;
}

// ---- scan-line crossings ----

int CZlSubGrp::_ckCalCrossVtLoop(int chain, int n, CZlSubEnt* const* pieces, double y, CKVt2DMNAr& out) {
    out.SetSize(0);
    // The chain is treated as closed: besides the pieces themselves, the straight gaps between
    // neighbours and from the last back to the first are cut as well, so small openings at the
    // joints do not let the line slip through.
    int merged = 0;
    std::vector<tagDVT2DMN> batch;
    CZlSubEnt* prev = nullptr;
    CZlSubEnt* first = nullptr;
    for (int i = 0; i < n; ++i) {
        CZlSubEnt* p = pieces[i];
        if (!p) continue;
        if (!first) first = p;
        tagDVT2DMN r;
        if (prev && connectorCrossing(prev, p, y, chain, r)) {
            out.ckSortInc(1, &r);
            ++merged;
        }
        pieceCrossings(p, y, chain, batch);
        merged += mergeBatch<tagDVT2DMN>(out, batch);
        prev = p;
    }
    tagDVT2DMN r;
    // A chain of one piece has no closing connector, which the comparison of prev and first rules
    // out.
    if (prev && prev != first && connectorCrossing(prev, first, y, chain, r)) {
        out.ckSortInc(1, &r);
        ++merged;
    }
    // A closed outline is cut at least twice to enclose anything, so a lone crossing is thrown
    // away. The rest goes through _ckFilt, and its result is the count returned.
    if (merged >= 2) return out._ckFilt();
    out.SetSize(0);
    return 0;
}

int CZlSubGrp::_ckCalCrossVt(int nChains, const int32_t* counts, double y, CKVt2DMNAr& out) const {
    out.SetSize(0);
    CKVt2DMNAr one;
    int total = 0, first = 0;
    for (int k = 0; k < nChains; ++k) {
        if (!chainRange(counts, k, ckGetCn(), first)) break;
        if (counts[k] < 1) continue;
        const int m = _ckCalCrossVtLoop(k, counts[k], m_items.data() + first, y, one);
        // Each chain is sorted by itself and then merged, so out is ascending over all chains and
        // a hole's crossings fall between those of its outline.
        if (m > 0) out.ckSortInc(m, one.GetData());
        total += m;
    }
    return total;
}

int CZlSubGrp::_ckIsInSide(const tagDVT2D& pt, int nChains, const int32_t* counts, double f) const {
    const int n = ckGetCn();
    if (n == 0) return 0;
    // A lone piece decides for itself, and the counts and f play no part then. From two pieces on,
    // the scan line at the height of the point is used.
    if (n == 1) return m_items[0] ? m_items[0]->ckIsInSide(&pt, 0) : 0;
    CKVt2DMNAr xs;
    if (_ckCalCrossVt(nChains, counts, pt.y, xs) < 2 || xs.GetSize() < 2) return 0;
    return insideOfCrossings(pt.x, xs.GetSize(), xs.GetData(), f);
}

// Gives 1 only if all points are inside, and also for an empty set. The first point found outside
// ends the test.
int CZlSubGrp::_ckIsInSide(int m, const tagDVT2D* pts, int nChains, const int32_t* counts, double f) {
    if (m <= 0) return 1;
    const int n = ckGetCn();
    if (n <= 1) {
        for (int i = 0; i < m; ++i)
            if (!_ckIsInSide(pts[i], nChains, counts, f)) return 0;
        return 1;
    }
    // One scan table for all points, taken from the highest down.
    _CKdyAr table;
    if (_ckGet_CKdyTblYs(nChains, counts, table, nullptr) == 0) return 0;
    table.ckSort();
    std::vector<int> order(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) order[std::size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [pts](int a, int b) { return pts[a].y > pts[b].y; });
    // low and high carry over from one point to the next, so the window of table entries is
    // followed downwards. That is why the points are visited by falling y and the table has to be
    // sorted first.
    int low = 0, high = 0;
    CKVt2DMNKAr xs;
    for (int i : order) {
        const tagDVT2D& p = pts[i];
        if (!_CKdyTbl::s_ckSortGetCrossIndex01(p.y, table.GetSize(), table.GetData(), low, high)) return 0;
        // An empty window means that no piece or connector reaches this height, so the point is
        // outside.
        if (high <= low) return 0;
        if (_ckExCalCrossVt(high - low, table.GetData() + low, nChains, counts, p.y, xs) < 2 || xs.GetSize() < 2)
            return 0;
        if (!insideOfCrossings(p.x, xs.GetSize(), xs.GetData(), f)) return 0;
    }
    return 1;
}

// ---- scan tables ----

int CZlSubGrp::_ckGet_CKdyTblYs(int nChains, const int32_t* counts, _CKdyAr& table, CKDReg2D* reg) {
    table.SetSize(0);
    if (reg) reg->kPreReg();
    int total = 0;
    for (int k = 0; k < nChains; ++k) total += std::max(counts[k], 0);
    // Room for the pieces plus a reserve for the connectors, which add entries of their own.
    table.SetMaxSize(total + 256);
    int first = 0;
    for (int k = 0; k < nChains; ++k) {
        if (!chainRange(counts, k, ckGetCn(), first)) break;
        _ckGet_CKdyTblYsLoop(k, first, counts[k], table, reg);
    }
    return table.GetSize();
}

int CZlSubGrp::_ckGet_CKdyTblYsLoop(int chain, int first, int n, _CKdyAr& table, CKDReg2D* reg) {
    const int before = table.GetSize();
    CZlSubEnt* prev = nullptr;
    CZlSubEnt* head = nullptr;
    auto add = [&](CZlSubEnt* p, int i) {
        CKDReg2D r;
        r.kPreReg();
        p->ckGetReg2D(&r);
        // Each entry holds the chain, a key and the upper and lower y. For a piece the key is its
        // list index, so it is zero or more.
        table.Add(_CKdyTbl(chain, i, r.vmax.y, r.vmin.y));
        if (reg) reg->kExpand(r);
    };
    auto connect = [&](CZlSubEnt* from, CZlSubEnt* to, int item) {
        const tagDVT2D* tf = from->ckGetTermVt();
        const tagDVT2D* tt = to->ckGetTermVt();
        // A connector whose ends are at the same height gets no entry. This covers joints that
        // match exactly as well as level gaps, which a horizontal scan line does not cross at a
        // single point.
        if (!tf || !tt || tf[1].y == tt[0].y) return;
        table.Add(_CKdyTbl(chain, item, std::max(tf[1].y, tt[0].y), std::min(tf[1].y, tt[0].y)));
    };
    for (int i = first; i < first + n; ++i) {
        CZlSubEnt* p = m_items[std::size_t(i)];
        if (!p) {
            prev = nullptr; // no connector across an empty slot
            continue;
        }
        if (!head) head = p;
        // Connectors have negative keys: -i leads from piece i - 1 to piece i. As a piece comes
        // before it, i is at least 1, so the key cannot be mistaken for piece 0. A chain with
        // first = 3 and n = 4 has pieces 3 to 6 and connectors -4, -5 and -6.
        if (prev) connect(prev, p, -i);
        add(p, i);
        prev = p;
    }
    CZlSubEnt* last = n > 0 ? m_items[std::size_t(first + n - 1)] : nullptr;
    // The closing connector takes the next number, -7 for the chain above. _ckExCalCrossVtLoop
    // recognises it by its index being first + count.
    if (head && last && head != last) connect(last, head, -(first + n));
    return table.GetSize() - before;
}

int CZlSubGrp::_ckExCalCrossVtLoop(int n, const _CKdyTbl* entries, int chain, int first, int count,
                                   CZlSubEnt* const* all, double y, CKVt2DMNKAr& out) {
    out.SetSize(0);
    int merged = 0;
    std::vector<tagDVT2DMN> plain;
    std::vector<tagDVT2DMNK> batch;
    for (int e = 0; e < n; ++e) {
        const _CKdyTbl& t = entries[e];
        if (t.m_nChain != chain) continue;
        batch.clear();
        if (t.m_nPiece >= 0) {
            pieceCrossings(all[t.m_nPiece], y, chain, plain);
            for (const tagDVT2DMN& r : plain) batch.push_back(withKey(r, t.m_nPiece));
        } else {
            // Turns the key back into the two pieces. With first = 3 and count = 4, -5 joins
            // all[4] to all[5], while -7 gives i = 7, which is past the chain, so all[6] is joined
            // to all[3]. all has to be the start of the whole list, not of the chain.
            const int i = -t.m_nPiece;
            tagDVT2DMN r;
            if (connectorCrossing(all[i - 1], all[i < first + count ? i : first], y, chain, r))
                batch.push_back(withKey(r, t.m_nPiece));
        }
        merged += mergeBatch<tagDVT2DMNK>(out, batch);
    }
    // The same rule as in _ckCalCrossVtLoop: fewer than two crossings enclose nothing.
    if (merged >= 2) return out._ckFilt();
    out.SetSize(0);
    return 0;
}

int CZlSubGrp::_ckExCalCrossVt(int n, const _CKdyTbl* entries, int nChains, const int32_t* counts, double y,
                               CKVt2DMNKAr& out) const {
    out.SetSize(0);
    if (n <= 0) return 0;
    // The window's entries grouped by chain, so each chain reads only its own.
    std::vector<_CKdyTbl> byChain(entries, entries + n);
    std::stable_sort(byChain.begin(), byChain.end(),
                     [](const _CKdyTbl& a, const _CKdyTbl& b) { return a.m_nChain < b.m_nChain; });
    // Start index of each chain as a running sum: counts {3, 2, 4} give 0, 3 and 5. The counts
    // must be the ones the table was built with, or the closing connectors are read wrongly.
    std::vector<int> firsts(std::size_t(std::max(nChains, 0)), 0);
    for (int k = 1; k < nChains; ++k) firsts[std::size_t(k)] = firsts[std::size_t(k - 1)] + counts[k - 1];
    CKVt2DMNKAr one;
    int total = 0;
    for (std::size_t s = 0; s < byChain.size();) {
        std::size_t e = s;
        const int chain = byChain[s].m_nChain;
        while (e < byChain.size() && byChain[e].m_nChain == chain) ++e;
        // Groups whose chain number lies outside the counts are passed over, which keeps the two
        // array reads below in range.
        if (chain >= 0 && chain < nChains) {
            const int m = _ckExCalCrossVtLoop(int(e - s), byChain.data() + s, chain, firsts[std::size_t(chain)],
                                              counts[chain], m_items.data(), y, one);
            if (m > 0) out.ckSortInc(m, one.GetData());
            total += m;
        }
        s = e;
    }
    return total;
}

int CZlSubGrp::_ckGet_CKdyTblYsV4(_CKdyAr& table, CKDReg2D* reg) {
    table.SetSize(0);
    if (reg) reg->kPreReg();
    table.SetMaxSize(ckGetCn() + 256);
    for (int i = 0; i < ckGetCn(); ++i) {
        CZlSubEnt* p = m_items[std::size_t(i)];
        if (!p) continue;
        CKDReg2D r;
        r.kPreReg();
        p->ckGetReg2D(&r);
        // All pieces go in as chain 0 and there are no connectors, so gaps between pieces stay
        // open for this form of the test.
        table.Add(_CKdyTbl(0, i, r.vmax.y, r.vmin.y));
        if (reg) reg->kExpand(r);
    }
    return table.GetSize();
}

int CZlSubGrp::_ckExCalCrossVtV4(int n, const _CKdyTbl* entries, double y, CKVt2DMNKAr& out) const {
    out.SetSize(0);
    int total = 0;
    std::vector<tagDVT2DMN> plain;
    std::vector<tagDVT2DMNK> batch;
    for (int e = 0; e < n; ++e) {
        const int i = entries[e].m_nPiece;
        if (i < 0 || i >= ckGetCn() || !m_items[std::size_t(i)]) continue;
        CZlSubEnt* p = m_items[std::size_t(i)];
        pieceCrossings(p, y, 0, plain);
        const int type = p->ckType();
        // One crossing with a piece of these two types means that the line only touches it.
        // Counting it would shift the pairing that _kIsBetweenPairsX depends on.
        if (plain.size() == 1 && (type == 259 || type == 261)) continue; // a touch
        batch.clear();
        for (const tagDVT2DMN& r : plain) batch.push_back(withKey(r, i));
        total += mergeBatch<tagDVT2DMNK>(out, batch);
    }
    if (total >= 2) return total;
    out.SetSize(0);
    return 0;
}

int CZlSubGrp::_ckIsInSideV4(const tagDVT2D& pt) {
    _CKdyAr table;
    if (_ckGet_CKdyTblYsV4(table, nullptr) == 0) return 0;
    table.ckSort();
    int low = 0, high = 0;
    if (!_CKdyTbl::s_ckSortGetCrossIndex01(pt.y, table.GetSize(), table.GetData(), low, high) || high <= low)
        return 0;
    CKVt2DMNKAr xs;
    const int m = _ckExCalCrossVtV4(high - low, table.GetData() + low, pt.y, xs);
    if (m <= 0) return 0;
    // Pairs up the sorted crossings and ignores m and n, unlike insideOfCrossings. The border
    // counts as inside.
    return _kIsBetweenPairsX(pt.x, xs.GetSize(), xs.GetData());
}

// ---- records ----

namespace {

// Piece codes of the records: the low byte of the piece's type, which CZlSubEnt::ckCreate
// takes back. Terminal marks and polylines exist only in figures and have no record.
bool recordablePiece(int code) {
    // The codes are the low bytes of the types used above: 257 gives 1, 259 to 262 give 3 to 6,
    // and 314 gives 58. A polyline, 264, would give 8 and is refused.
    return code == 1 || (code >= 3 && code <= 6) || code == 58;
}

// A fixed straight-line distance, independent of the curve's size, unlike the limits of the chain
// analysis.
bool nearSubGrpRec(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y) < 1e-6;
}

// The piece a read piece stands for: null when it is dropped (a line whose ends meet), a
// circle or an oval for an arc or elliptic arc closed on itself, else the piece itself.
// Raises plat::CMemoryException (p kept) when the replacement cannot be made.
CZlSubEnt* repairedPiece(CZlSubEnt* p) {
    switch (p->ckType()) {
    case 257: {
        auto* l = static_cast<CZlSubLine*>(p);
        if (!nearSubGrpRec(l->vs(), l->ve())) return p;
        p->ckDel();
        return nullptr;
    }
    case 260: {
        auto* a = static_cast<CZlSubArc*>(p);
        if (!nearSubGrpRec(a->vs(), a->ve())) return p;
        // The replacement is made before p is deleted. If the allocation fails, p is still whole
        // and its owner in ckReadZil frees it.
        auto* c = new (std::nothrow) CZlSubCirc(a->vc(), a->r);
        if (!c) throw plat::CMemoryException();
        p->ckDel();
        return c;
    }
    case 262: {
        auto* e = static_cast<CZlSubEarc*>(p);
        if (!nearSubGrpRec(e->vs(), e->ve())) return p;
        auto* o = new (std::nothrow) CZlSubOval(e->vc(), e->a, e->b, e->angle);
        if (!o) throw plat::CMemoryException();
        p->ckDel();
        return o;
    }
    default:
        return p;
    }
}

} // namespace

// The oldest layout's form of the curve is with the readers of that layout
// (db/file/records/v4_io.cpp).

void CZlSubGrp::ckWriteZil(plat::CFile* file) {
    // The first pass checks and counts before a byte is written, so a curve that cannot be stored
    // leaves no partial record. Null slots are not stored, and the pieces close up when read back.
    int n = 0;
    for (CZlSubEnt* p : m_items) {
        if (!p) continue;
        // A piece no reader can make again would leave a file that does not open.
        if (!recordablePiece(p->ckType() & 0xFF)) throw plat::CFileException(plat::CFileException::genericException);
        ++n;
    }
    // The record is the count in two bytes, then for each piece its code byte and its own data.
    // ckReadZil reads in the same order.
    zlrec::writeU16(file, uint16_t(n));
    for (CZlSubEnt* p : m_items) {
        if (!p) continue;
        zlrec::writeU8(file, uint8_t(p->ckType() & 0xFF));
        p->ckWriteZil(file, 0);
    }
}

// Reads into a local list and replaces the group's pieces only at the end, so a short or invalid
// record leaves the curve as it was. The result is 0 for bad data, while lack of memory is raised
// as an exception.
int CZlSubGrp::ckReadZil(plat::CFile* file) {
    uint16_t n = 0;
    if (!zlrec::readU16(file, n)) return 0;
    // Every piece takes at least its code byte.
    if (n > zlrec::bytesLeft(file)) return 0;
    std::vector<CZlSubEnt*> pieces;
    // Frees the pieces read so far on each way out, by return or by exception. It calls ckDel
    // without a null test, so the list must not hold null when it runs.
    struct Owner {
        std::vector<CZlSubEnt*>& v;
        ~Owner() {
            for (CZlSubEnt* p : v) p->ckDel();
        }
    } owner{pieces};
    pieces.reserve(n);
    for (int i = 0; i < n; ++i) {
        uint8_t code = 0;
        if (!zlrec::readU8(file, code) || !recordablePiece(code)) return 0;
        CZlSubEnt* p = CZlSubEnt::ckCreate(code);
        if (!p) throw plat::CMemoryException();
        // Entered before its data is read, so that a failed read finds the piece already under the
        // owner's care.
        pieces.push_back(p);
        if (!p->ckReadZil(file, 0)) return 0;
        pieces.back() = repairedPiece(p);
        // A line without length is dropped, so the group can end up with fewer pieces than the
        // record's count.
        if (!pieces.back()) pieces.pop_back();
    }
    // The record holds no flags and ckEmpty clears them, so the present ones are carried across.
    const WORD flags = m_wFlags;
    ckEmpty();
    m_wFlags = flags;
    // The swap gives the local list the emptied one, so the owner has nothing left to delete.
    m_items.swap(pieces);
    return 1;
}

// ---- helpers ----

int _kSumIntAr(const int32_t* values, int n) {
    int s = 0;
    for (int i = 0; i < n; ++i) s += values[i];
    return s;
}

namespace {
template <class Rec> int betweenPairs(double x, int n, const Rec* recs) {
    // Takes the pairs from the right end: four records make (2, 3) and (0, 1), while five make (3,
    // 4) and (1, 2) and leave the leftmost alone. With x values 1, 3, 6 and 8, 7 and 3 are inside
    // and 5 is not. The records must be ascending.
    for (int i = n - 2; i >= 0; i -= 2)
        if (recs[i].x <= x && x <= recs[i + 1].x) return 1;
    return 0;
}
} // namespace

int _kIsBetweenPairsX(double x, int n, const tagDVT2DMN* recs) { return betweenPairs(x, n, recs); }
int _kIsBetweenPairsX(double x, int n, const tagDVT2DMNK* recs) { return betweenPairs(x, n, recs); }
