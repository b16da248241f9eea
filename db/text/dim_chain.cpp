// Joined and layered chains of linear and half dimensions: the chain walks over an entity
// array, the split status of a point, and the dimensions a split, a layered insertion or a
// merge makes.

#include "db/text/dim.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/text/dim_geo.h"
#include "db/text/diml.h"
#include "db/text/dims.h"

#include <cmath>
#include <cstring>

using namespace dimgeo;

namespace {

// A linear (12) or half (20) dimension: the kinds that join into chains.
CZlDim* chainDimAt(CZlEnt* const* ents, int i) {
    // The index is not checked here, so callers keep i inside the array; a null slot or another
    // entity type gives null.
    CZlEnt* e = ents[i];
    if (!e || (e->ckType() != 12 && e->ckType() != 20)) return nullptr;
    return dynamic_cast<CZlDim*>(e);
}

// Null counts as join code 0, so a walk treats a foreign entity like an unjoined dimension and
// stops there.
int joinOf(CZlDim* d) { return d ? d->m_dimAttr.m_byChain : 0; }
// Unlike joinOf this takes no null; callers test the dimension first.
int layerOf(CZlDim* d) { return d->m_dimAttr.m_byTierNo; }

// Point k of the dimension's own point array (k 0 and 1: the definition points; 2 and 3 the
// ends of the line the span is measured on).
tagDVT2D chainPt(CZlDim* d, int k) {
    // A missing or too short point array reads as the origin instead of failing.
    int n = 0;
    const tagDVT2D* p = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
    return p && k < n ? p[k] : tagDVT2D{0.0, 0.0};
}

// The unit direction from the first end of the dimension line to the second.
tagDVT2D chainDir(CZlDim* d) {
    return dimUnit(sub(chainPt(d, 3), chainPt(d, 2)), {0.0, 0.0});
}

bool sameDirChain(CZlDim* a, CZlDim* b) {
    // The directions are compared with their sign, so parallel lines running opposite ways do not
    // match.
    return same(chainDir(a), chainDir(b));
}

bool isLinearChain(CZlDim* d) { return d->ckType() == 12; }

// The copy a layered insertion makes of the top: P as its second definition point, its
// second line end on the top's line.
template <class T>
T* layCopyOf(T& top, CZlEntGrp* grp, const tagDVT2D& pt, int update, CKDReg2D* reg, double* (*breakOf)(T&)) {
    auto* q = static_cast<T*>(top.ckDup(grp));
    if (!q) return nullptr;
    q->_ckClearSplitCopy(grp ? grp->thisDbBase() : nullptr, breakOf(*q), true);
    int n = 0;
    tagDVT2D* p = q->ckGetPaFeatureVts(&n, nullptr, nullptr);
    // Both line ends are read before p[3] is overwritten, since the foot must fall on the top's
    // line. Points 0 and 2 stay, so the copy measures from the same first point as the top.
    const tagDVT2D a = p[2], b = p[3];
    p[1] = pt;
    p[3] = foot(pt, a, b);
    if (update) {
        CKDReg2D r;
        r.kPreReg();
        q->ckUpdateEnt(&r, grp);
        if (reg) reg->kExpand(r);
    }
    return q;
}

// The two classes keep the break value in differently named members; these accessors let the one
// template reach either.
double* dimlBreakOf(CZlDiml& d) { return &d.m_diml.breakValue; }
double* dimsBreakOf(CZlDims& d) { return &d.m_dims.breakValue; }

} // namespace

// ---------------------------------------------------------------- chain walks

int CZlDim::s_ckGetDimJoinByte(CZlEnt* ent) {
    CZlEnt* one[1] = {ent};
    return joinOf(chainDimAt(one, 0));
}

int CZlDim::s_ckGetDimJoinTop(CZlEnt* const* ents, int index, int lowest) {
    if (!ents) return index;
    // Codes 1 and 3 carry the walk back and 2 is the head. Codes 0,1,1 from index 2 give 1, the
    // dimension after the break. If the walk passes lowest without finding a head, the answer is
    // index itself, whereas s_ckGetDimJoinTopLay gives lowest.
    for (int b = index; b >= lowest; --b) {
        const int j = joinOf(chainDimAt(ents, b));
        if (j == 2) return b;
        if (j != 1 && j != 3) return b + 1 < index ? b + 1 : index;
    }
    return index;
}

int CZlDim::s_ckGetDimJoinEnd(CZlEnt* const* ents, int start, int end) {
    // For an unjoined start the result is start - 1, which makes the range from start to the
    // result empty.
    if (!ents || start < 0 || start >= end || joinOf(chainDimAt(ents, start)) == 0) return start - 1;
    int last = start;
    for (int i = start + 1; i < end; ++i) {
        const int j = joinOf(chainDimAt(ents, i));
        // A further head belongs to the next chain: codes 2,1,3,2 from 0 with end 4 give 2. The
        // end index is exclusive.
        if (j == 0 || j == 2) break;
        last = i;
    }
    return last;
}

int CZlDim::s_ckIsThereDimJA(CZlEnt* const* ents, int from, int count, int join) {
    if (!ents) return 0;
    // Entities that are no chain dimension are skipped, so a search for join code 0 finds real
    // unjoined dimensions only.
    for (int i = from < 0 ? 0 : from; i < count; ++i)
        if (CZlDim* d = chainDimAt(ents, i); d && joinOf(d) == join) return 1;
    return 0;
}

int CZlDim::s_ckGetDimJoinTopLay(CZlEnt* const* ents, int index, int lowest, int withLayStart) {
    CZlDim* d = ents && index >= 0 ? chainDimAt(ents, index) : nullptr;
    if (!d) return index;
    // With withLayStart a code 3 also counts as a top: for codes 2,1,3,1 in one tier, index 3
    // leads to 2 with it and to 0 without it.
    auto isTop = [withLayStart](int j) { return j == 2 || (withLayStart && j == 3); };
    if (isTop(joinOf(d)) || joinOf(d) == 0) return index;
    for (int b = index - 1; b >= lowest; --b) {
        CZlDim* e = chainDimAt(ents, b);
        // The run breaks at a change of type, kind or tier. Direction counts only for linear
        // dimensions, and only when layer starts are not asked for.
        if (!e || e->ckType() != d->ckType() || e->m_dimAttr.m_byKind != d->m_dimAttr.m_byKind || joinOf(e) == 0 ||
            layerOf(e) != layerOf(d) || (isLinearChain(d) && !withLayStart && !sameDirChain(d, e)))
            return b + 1;
        if (isTop(joinOf(e))) return b;
    }
    return lowest < index ? lowest : index;
}

int CZlDim::s_ckGetDimJoinEndLay(CZlEnt* const* ents, int index, int count) {
    CZlDim* d = ents && index >= 0 && index < count ? chainDimAt(ents, index) : nullptr;
    if (!d) return index;
    int last = index;
    for (int i = index + 1; i < count; ++i) {
        CZlDim* e = chainDimAt(ents, i);
        // Reading the code before the null test is fine because joinOf accepts null; the test
        // below must still come before layerOf.
        const int j = joinOf(e);
        if (!e || j == 0 || j == 2 || layerOf(e) != layerOf(d) || (isLinearChain(e) && !sameDirChain(d, e))) break;
        last = i;
    }
    return last;
}

int CZlDim::s_ckGetDimJoinEndLayContinued(CZlEnt* const* ents, int index, int count) {
    CZlDim* d = ents && index >= 0 && index < count ? chainDimAt(ents, index) : nullptr;
    if (!d) return index;
    const int kind = d->m_dimAttr.m_byKind;
    // Code 3 is no top in this call, so the walk may go back past a layer start to the head, whose
    // first definition point is the origin the layers share.
    CZlDim* top = chainDimAt(ents, s_ckGetDimJoinTopLay(ents, index, 0, 0));
    const tagDVT2D origin = chainPt(top ? top : d, 0);
    const double span = d->ckGetDimSpan();
    int current = layerOf(d);
    int lastUp = -1, lastDown = -1;
    for (int i = index + 1; i < count; ++i) {
        CZlDim* e = chainDimAt(ents, i);
        if (!e || e->m_dimAttr.m_byKind != kind) return i - 1;
        const int j = joinOf(e);
        const bool atOrigin = same(chainPt(e, 0), origin);
        // An unjoined dimension ends the walk but is still included when it starts at the common
        // origin.
        if (j == 0) return atOrigin ? i : i - 1;
        if (j == 2) return i - 1;
        if (layerOf(e) != current) {
            // A new tier is accepted only for kind 5 or a layer start, and only from the common
            // origin.
            if (!(kind == 5 || j == 3) || !atOrigin) return i - 1;
            // Tiers are numbered separately for spans longer than the starting one and for the
            // rest. The first of each group may have any number, later ones must go up by one:
            // from span 100, spans 150 and 180 in tiers 2 and 3 pass, but 180 in tier 4 ends the
            // walk before it.
            int& last = e->ckGetDimSpan() > span ? lastUp : lastDown;
            if (last >= 0 && layerOf(e) != last + 1) return i - 1;
            last = current = layerOf(e);
        }
    }
    return count - 1;
}

// ---------------------------------------------------------------- split status and copies

int CZlDim::_ckGetSplitStatus(const tagDVT2D& pt, int isChainEnd, tagDVT2D* ft) {
    int n = 0;
    const tagDVT2D* p = ckGetPaFeatureVts(&n, nullptr, nullptr);
    if (!p) return 0;
    tagDVT2D a{0.0, 0.0}, b{0.0, 0.0};
    s_ckGetDimVtIts(_ckLinKind(), p, &a, &b);
    const double l = dist(a, b);
    // A line without length has no direction, so it is refused before the division.
    if (l < 1e-20) return 0;
    const tagDVT2D u = mul(sub(b, a), 1.0 / l);
    const double t = dot(sub(pt, a), u);
    // With a line of 100, t = 40 gives 1 and t = 130 gives 2 at the chain end, otherwise 3. Points
    // before the first end or on either end give 0 and leave ft unwritten.
    if (t < kDimTol || std::fabs(t - l) < kDimTol) return 0;
    if (ft) *ft = add(a, mul(u, t));
    if (t > l) return isChainEnd ? 2 : 3;
    return 1;
}

void CZlDim::_ckClearSplitCopy(CZlBase* base, double* breakValue, bool offsets) {
    m_dimAttr.m_byLeaderMode = 0;
    m_dimAttr.ckSetDimA_bflag(0);
    m_dimAttr.ckSetDimA_textFlag(0);
    if (breakValue) *breakValue = 0.0;
    if (offsets) m_strAttr.m_font.m_dRefOffX = m_strAttr.m_font.m_dRefOffY = 0.0;
    _ckTakeDefScaleText(base);
}

void CZlDim::_ckTakeDefScaleText(CZlBase* base) {
    if (!base) return;
    const tagTvDefDIM& def = base->thisDef()->m_dim;
    // At exactly 1.0 the copy keeps the scale text it was duplicated with.
    if (def.m_dV5 != 1.0) {
        std::memcpy(m_szScale, def.m_szValue, sizeof m_szScale);
        // The copy fills the whole buffer, so the last byte is forced to zero to keep the text
        // terminated.
        m_szScale[kScaleTextBytes - 1] = 0;
    }
}

// ---------------------------------------------------------------- linear and half dimensions

CZlDim* CZlDiml::ckSplitDim(CZlEntGrp* grp, tagDVT2D* pt, int update, CKDReg2D* reg, int side, int) {
    if (!pt) return nullptr;
    tagDVT2D* p = m_diml.pts;
    tagDVT2D a{0.0, 0.0}, b{0.0, 0.0};
    s_ckGetDimVtIts(_ckLinKind(), p, &a, &b);
    // The foot is taken before any point moves, because p belongs to this dimension and may be
    // rewritten below.
    const tagDVT2D f = foot(*pt, a, b);
    auto* n = static_cast<CZlDiml*>(ckDup(grp));
    if (!n) return nullptr;
    n->_ckClearSplitCopy(grp ? grp->thisDbBase() : nullptr, &n->m_diml.breakValue, true);
    // The part that comes first keeps a running dimension's head; the other follows it.
    CZlDiml* first = side == 1 ? n : this;
    CZlDiml* second = side == 1 ? this : n;
    // A single dimension (kind 0) turns both parts into kind 1 and makes the first the chain head.
    // For kind 3 only the later part becomes 4 and loses its start mark; other kinds stay as they
    // are.
    if (m_dimAttr.m_byKind == 0) {
        m_dimAttr.m_byKind = n->m_dimAttr.m_byKind = 1;
        first->m_dimAttr.m_byChain = 2;
    } else if (m_dimAttr.m_byKind == 3) {
        second->m_dimAttr.m_byKind = 4;
        second->m_dimAttr.m_byTermStart = 0;
    }
    tagDVT2D* q = n->m_diml.pts;
    q[1] = *pt;
    q[3] = f;
    // With side 1 a span 0 to 100 split at 40 leaves the new part 0 to 40 and this one 40 to 100.
    // Otherwise this one is not shortened: a point at 130 gives a new part from 100 to 130.
    if (side == 1) {
        m_dimAttr.m_byChain = 1;
        p[0] = *pt;
        p[2] = f;
    } else {
        n->m_dimAttr.m_byChain = 1;
        q[0] = p[1];
        q[2] = p[3];
    }
    if (update) {
        // Both parts are updated, as the split may have changed this dimension's points, kind or
        // chain code too.
        for (CZlDiml* d : {n, this}) {
            CKDReg2D r;
            r.kPreReg();
            d->ckUpdateEnt(&r, grp);
            if (reg) reg->kExpand(r);
        }
    }
    return n;
}

CZlDim* CZlDiml::ckInsertLayDim(CZlEntGrp* grp, tagDVT2D* pt, int update, CKDReg2D* reg) {
    return pt ? layCopyOf<CZlDiml>(*this, grp, *pt, update, reg, &dimlBreakOf) : nullptr;
}

CZlDim* CZlDims::ckInsertLayDim(CZlEntGrp* grp, tagDVT2D* pt, int update, CKDReg2D* reg) {
    CZlDims* q = pt ? layCopyOf<CZlDims>(*this, grp, *pt, update, reg, &dimsBreakOf) : nullptr;
    // A copied head code would start a second chain, so the copy becomes an ordinary member.
    if (q && q->m_dimAttr.m_byChain == 2) q->m_dimAttr.m_byChain = 1;
    return q;
}

void CZlDiml::ckMergeDim(const CZlDiml& other) {
    // Only the odd points, those of the second end, are taken over, so other must be the following
    // part: 0 to 40 merged with 40 to 100 gives 0 to 100. This dimension's kind and chain code
    // stay, and the caller has to update the figure and box.
    for (int k : {1, 3, 5, 7, 9})
        m_diml.pts[k] = other.m_diml.pts[k];
    m_dimAttr.m_byTermEnd = other.m_dimAttr.m_byTermEnd;
    m_dimAttr.ckSetDimA_sw2(other.m_dimAttr.kmDimA_sw2());
    m_diml.termLengthEnd = other.m_diml.termLengthEnd;
    m_diml.shaftLength2 = other.m_diml.shaftLength2;
    m_dimAttr.ckSetDimA_textFlag(0);
    m_dimAttr.ckSetDimA_bflag(0);
    m_dimAttr.m_byLeaderMode = 0;
    m_diml.breakValue = 0.0;
}
