// Aligning the value texts of ordinate dimensions that measure from one origin: the texts are
// shifted sideways so that neighbours keep a minimum gap while the reference text stays.

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/undo/cmd_dim_chain.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dimo.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace dimgeo;

namespace {

// The index is not checked here, so callers working on the raw entity table validate their lists
// beforehand.
CZlDimo* alignDimoAt(CZlEnt* const* ents, int i) {
    CZlEnt* e = ents ? ents[i] : nullptr;
    return e && e->ckType() == 14 ? dynamic_cast<CZlDimo*>(e) : nullptr;
}

CZlDimo* alignDimoIn(CZlEntGrp& g, int i) {
    CZlEnt* e = g.ckGetEntAt(i);
    return e && e->ckType() == 14 ? dynamic_cast<CZlDimo*>(e) : nullptr;
}

} // namespace

int CZlEntGrp::ckIsDimoAlignAble() {
    if (ckGetSelCn() != 1) return 0;
    const int sel = int(ckGetSelData()[0]);
    CZlDimo* d = alignDimoIn(*this, sel);
    if (!d) return 0;
    int dimos = 0;
    for (int i = 0; i < ckGetEntCn(); ++i)
        if (alignDimoIn(*this, i)) ++dimos;
    // With fewer than two ordinate dimensions no partner can exist, so the pairwise tests are
    // skipped.
    if (dimos < 2) return 0;
    for (int i = sel + 1; i < ckGetEntCn(); ++i)
        if (CZlDimo* o = alignDimoIn(*this, i); o && d->ckIsAlignAble(o)) return 1;
    for (int i = sel - 1; i >= 0; --i)
        if (CZlDimo* o = alignDimoIn(*this, i); o && d->ckIsAlignAble(o)) return 1;
    return 0;
}

int CZlEntGrp::ckGetAllAlignAbleDimo(int& ref, CKIntAr& out) {
    out.ckEmpty();
    // A ref of -1 asks for the first selected entity, and its index is written back to the caller
    // through ref.
    if (ref == -1 && !ckGetFirstSelEnt(&ref)) return 0;
    CZlDimo* r = alignDimoIn(*this, ref);
    if (!r) return 0;
    // The reference is added without being tested against itself, so a result of 1 means that it
    // has no partner. The output is in group order, with the reference at its natural place.
    for (int i = 0; i < ckGetEntCn(); ++i)
        if (CZlDimo* o = alignDimoIn(*this, i); i == ref || (o && r->ckIsAlignAble(o))) out.kInc(i);
    return out.ckGetCn();
}

// The reference's leader is asked first, then the listed ones until one yields a direction; on
// failure dir is left unwritten. A leader (0.6, 0.8) gives (-0.8, 0.6) and (-0.6, 0.8) gives (0.8,
// 0.6), while opposite horizontal leaders both give (0, 1), so the sideways axis does not flip
// with the leader.
int CZlEntGrp::s_ckGetDimoAlignDir(CZlEnt* const* ents, int n, const int* list, tagDVT2D* dir, int ref) {
    tagDVT2D d{0.0, 0.0};
    CZlDimo* r = ref >= 0 ? alignDimoAt(ents, ref) : nullptr;
    bool found = r && r->_ckGetDimoDir(&d);
    for (int k = 0; !found && k < n; ++k)
        if (CZlDimo* o = alignDimoAt(ents, list[k])) found = o->_ckGetDimoDir(&d);
    if (!found) return 0;
    // The perpendicular of the leader that points to positive y.
    if (std::fabs(d.x) < kDimTol) *dir = {1.0, 0.0};
    else if (d.x > 0) *dir = {-d.y, d.x};
    else *dir = {d.y, -d.x};
    return 1;
}

void CZlEntGrp::s_ckGetDimoArrayDistances(const tagDVT2D& dir, CZlEnt* const* ents, int n, const int* list,
                                          double* out) {
    // Entities that are not ordinate dimensions get 0.0 rather than being left out, which keeps
    // out parallel to list.
    for (int k = 0; k < n; ++k) {
        CZlDimo* d = alignDimoAt(ents, list[k]);
        out[k] = d ? dot(sub(d->m_dimo.pts[1], d->m_dimo.pts[0]), dir) : 0.0;
    }
}

// The arrays d and aligned are indexed by list position, and order names those positions by
// ascending distance. The text at sorted place k stays; both passes compare with the neighbour
// already placed, so a push carries on outwards. With gap 5, k = 2 and distances 0, 3, 10, 12, 13
// the result is -2, 3, 10, 15, 20.
void CZlEntGrp::s_ckGetDimoArrayAlignedDistances(double gap, int k, int n, const int* order, const double* d,
                                                 double* aligned) {
    if (n < 1 || k < 0 || k >= n) return;
    aligned[order[k]] = d[order[k]];
    for (int p = k + 1; p < n; ++p) {
        const double prev = aligned[order[p - 1]], own = d[order[p]];
        aligned[order[p]] = own - prev >= gap ? own : prev + gap;
    }
    for (int p = k - 1; p >= 0; --p) {
        const double next = aligned[order[p + 1]], own = d[order[p]];
        aligned[order[p]] = next - own >= gap ? own : next - gap;
    }
}

void CZlEntGrp::s_ckGetAlignDimoArrayShiftsH(double gap, const tagDVT2D& dir, CZlEnt* const* ents, int refPos, int n,
                                             const int* list, double* shifts, double plotScale) {
    if (n < 1 || refPos < 0 || refPos >= n) return;
    std::vector<double> d(size_t(n), 0.0), a(size_t(n), 0.0);
    s_ckGetDimoArrayDistances(dir, ents, n, list, d.data());
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Positions are sorted instead of the distances themselves, so results can be written back in
    // list order. The stable sort keeps texts at equal distance in their list order.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return d[size_t(x)] < d[size_t(y)]; });
    // The sorted place of the reference: the first not below its distance, or the one before
    // when that is strictly nearer.
    const double dr = d[size_t(refPos)];
    int k = 0;
    while (k < n - 1 && d[size_t(order[size_t(k)])] < dr) ++k;
    if (k > 0 && std::fabs(d[size_t(order[size_t(k - 1)])] - dr) < std::fabs(d[size_t(order[size_t(k)])] - dr)) --k;
    s_ckGetDimoArrayAlignedDistances(gap, k, n, order.data(), d.data(), a.data());
    // Distances are measured at drawing size, but the stored shifts are free of the plot scale:
    // moving from 12 to 15 at scale 2 gives 1.5. The scale must not be zero.
    for (int i = 0; i < n; ++i)
        shifts[i] = (a[size_t(i)] - d[size_t(i)]) / plotScale;
}

int CZlEntGrp::ckGetAlignDimoArrayShifts(int ref, int n, const int* list, double* shiftBase, double* shifts) {
    // The shifts array needs room for n + 1 values. Validation comes before the raw entity table
    // is indexed with the list.
    if (n < 1 || !list || !zledit::validList(*this, n, list)) return 0;
    CZlEnt* const* ents = ckGetEntData();
    tagDVT2D dir{0.0, 0.0};
    if (!s_ckGetDimoAlignDir(ents, n, list, &dir, ref)) return 0;
    // A ref outside the list gives refPos equal to n; the first listed dimension then serves as
    // the fixed text and supplies font, shift length and overshoot.
    const int refPos = int(std::find(list, list + n, ref) - list);
    CZlDimo* r = alignDimoIn(*this, refPos < n ? ref : list[0]);
    if (!r) return 0;
    CZlBase* base = thisDbBase();
    const double s = dimenv::plotScale(base);
    const _CZlFont& f = r->m_strAttr.m_font;
    // The gap is one text line, widened by the text offset unless F_DIMORDD is set. Height 3,
    // pitch 1 and offset 0.5 make 4.5, which is passed on as 9 at plot scale 2.
    double gap = f.m_dHeight + f.m_dLinePitch;
    if (base && !(base->ckGetCZlEnv()->m_dwFlag & CZlEnv::F_DIMORDD)) gap += dimenv::textOffset(base);
    if (shiftBase) *shiftBase = r->m_dimo.shiftLength;
    s_ckGetAlignDimoArrayShiftsH(gap * s, dir, ents, refPos < n ? refPos : 0, n, list, shifts, s);
    // Every aligned text keeps the reference's distance from its shift line.
    shifts[n] = r->m_dimo.overshoot;
    return 1;
}

int CZlEntGrp::ckAlignDimo(int ref, int n, const int* list) {
    if (n < 1 || !list) return 0;
    // The extra slot receives the common overshoot, which ckChxDimoArrayShifts reads as shifts[n].
    // No dimension is changed unless all the shifts could be computed.
    std::vector<double> shifts(size_t(n) + 1, 0.0);
    double shiftBase = 0.0;
    if (!ckGetAlignDimoArrayShifts(ref, n, list, &shiftBase, shifts.data())) return 0;
    ckChxDimoArrayShifts(n, list, shiftBase, shifts.data());
    return 1;
}

void CZlEntGrp::ckChxDimoArrayShifts(int n, const int* list, double shiftBase, const double* shifts) {
    for (int k = 0; k < n; ++k)
        if (CZlDimo* d = alignDimoIn(*this, list[k])) {
            d->m_dimo.ckChxDimoShifts(shiftBase, shifts[k]);
            d->m_dimo.overshoot = shifts[n];
        }
    _ckPostChxDimoArrayShifts(n, list);
}

void CZlEntGrp::_ckPostChxDimoArrayShifts(int n, const int* list) {
    {
        // The inner block ends the counter's lifetime before the group extent is rebuilt from the
        // refreshed entities.
        zledit::TransCounter refresh(thisDbBase(), true);
        for (int k = 0; k < n; ++k)
            if (CZlEnt* e = ckGetEntAt(list[k])) e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
}

int CZlEntGrp::ckCmdAlignDimo(int ref, const CKIntAr& list, int child, int select) {
    const int n = list.ckGetCn();
    // Bad lists are turned away before recordStep, so they never reach the undo record. One text
    // alone has nothing to be aligned with.
    if (n < 2 || !zledit::validList(*this, n, list.ckGetData())) return 0;
    // The parameter holds addresses of this local and of the caller's list, so it is valid only
    // during this call.
    int32_t at = ref;
    CKCmdAlignDimoParam param{&at, &list};
    const int ok = zledit::recordStep(*this, CKCmdAlignDimo::kType, child, &param,
                                      [&] { return ckAlignDimo(ref, n, list.ckGetData()); });
    // The selection is replaced by the aligned dimensions only after success; a failed step leaves
    // it as it was.
    if (ok && select) {
        for (CZlEnt* e : theEntAr()) e->_ckSelOff();
        _ckSelOn(n, list.ckGetData(), 1);
    }
    return ok;
}
