// The offset, trim-to-point, trim-to-entity and part-erase commands.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/earc.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/core/sub_ent.h"
#include "db/geom/curve_cross.h"
#include "db/geom/distance.h"
#include "db/geom/segk.h"
#include "db/geom/sub_grp.h"
#include "db/geom/vt2d.h"
#include "db/select/pick_state.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kTwoPiTrim = 2 * std::numbers::pi;

// Compares each axis on its own with a strict limit, so the tolerance is a square; within uses the
// true distance and includes the limit.
bool meets(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::abs(a.x - b.x) < tol && std::abs(a.y - b.y) < tol;
}

bool within(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return std::hypot(a.x - b.x, a.y - b.y) <= tol;
}

} // namespace

// ------------------------------------------------------------------ offsets

int CZlSubGrp::_ckIsCloseForOffset() {
    // Relies on the pieces already running head to tail, so ckLinkPreForOffset calls it only after
    // turning them.
    const int n = ckGetCn();
    if (n < 1) return 0;
    const tagDVT2D* s = s_ckGetSubTermVt(ckGetObj(0), 0);
    const tagDVT2D* e = s_ckGetSubTermVt(ckGetObj(n - 1), 1);
    return s && e && meets(*s, *e, 0.001) ? 1 : 0;
}

// Returns 0 for a curve that can't be offset, 1 for an open one, 2 for a single piece of type 259
// and 3 for a closed chain. Pieces are reversed in place, so the caller's curve may change, even
// when the result is 0.
int CZlSubGrp::ckLinkPreForOffset() {
    const int n = ckGetCn();
    if (n == 0) return 0;
    for (int i = 0; i < n; ++i) {
        CZlSubEnt* p = ckGetObj(i);
        if (!p) return 0;
        const int t = p->ckType();
        if (t != 257 && t != 259 && t != 260) return 0;
    }
    if (n == 1) return ckGetObj(0)->ckType() == 259 ? 2 : 1;
    // A piece of type 259 is accepted only on its own, not as a link of a chain.
    for (int i = 0; i < n; ++i)
        if (ckGetObj(i)->ckType() == 259) return 0;
    for (int i = 1; i < n; ++i) {
        // Read after the previous piece was turned, so it is the chain's current end. After
        // (0,0)-(10,0), a piece (10,5)-(10,0) fails the start test, passes the end test and is
        // reversed to run from (10,0) to (10,5).
        const tagDVT2D prev = *s_ckGetSubTermVt(ckGetObj(i - 1), 1);
        CZlSubEnt* p = ckGetObj(i);
        if (meets(*s_ckGetSubTermVt(p, 0), prev, 0.001)) continue;
        if (!meets(*s_ckGetSubTermVt(p, 1), prev, 0.001)) return 0;
        p->ckReverseDir();
    }
    return _ckIsCloseForOffset() ? 3 : 1;
}

// Offsets duplicates and leaves the curve itself alone. It is all or nothing: one failing piece
// empties out and gives 0, and the copy in hand is released separately because out has not taken
// it.
int CZlSubGrp::_ckGetPreOffset(CZlSubGrp& out, int side, double distance) {
    out.ckEmpty();
    for (int i = 0; i < ckGetCn(); ++i) {
        CZlSubEnt* p = ckGetObj(i);
        if (!p) continue;
        auto* copy = dynamic_cast<CZlSubEnt*>(p->ckDup(nullptr));
        if (!copy || !copy->ckOffset(side, distance) || !out.ckSetEx(USHORT(out.ckGetCn()), copy)) {
            if (copy) copy->ckDel();
            out.ckEmpty();
            return 0;
        }
    }
    return out.ckGetCn();
}

int CZlEntGrp::ckPutOffset(CZlSubGrp* curve, int kind, int side, double distance, _CZlEntAttr* attr) {
    if (!curve) return 0;
    CZlSubGrp copies;
    if (curve->_ckGetPreOffset(copies, side, distance) == 0) return 0;
    // Pieces offset one by one no longer meet at their corners, so a chain is relinked; the flag
    // tells whether the last piece also links to the first.
    if (copies.ckGetCn() > 1) copies.ckClipLink(kind == 3 ? 1 : 0);
    return ckIncZlSubGrp(copies, attr, nullptr) > 0 ? 1 : 0;
}

// Every distance is measured from the original curve, not from the previous offset. The first
// failure ends the loop but keeps what was added: if the third of three distances fails, two
// offsets stay and the result is 1.
int CZlEntGrp::ckCmdPutOffset(CZlSubGrp* curve, int flip, short n, const double* distances, int child) {
    if (n <= 0 || !distances || !curve || curve->ckGetCn() == 0) return 0;
    curve->snLoopCheck(0);
    const int kind = curve->ckLinkPreForOffset();
    if (kind == 0) return 0;
    _CZlEntAttr attr{};
    attr.ckLoadDefAttr(thisDbBase(), 0xFFFF);
    // All argument checks come before this point, so each command that begins also reaches
    // ckOnCmdEnd.
    if (!ckOnCmdBegin(1, child, nullptr)) return 0;
    const int side = flip ? -1 : 1;
    int ok = 0;
    for (int i = 0; i < n; ++i) {
        if (!ckPutOffset(curve, kind, side, distances[i], &attr)) break;
        ok = 1;
    }
    ckOnCmdEnd(ok, nullptr);
    return ok;
}

// ------------------------------------------------------------------ trims

int CZlEntGrp::cxCmdTrimToPointAt(int index, const tagDVT2D* pick, const tagDVT2D* target, int child) {
    CZlEnt* e = ckGetEntAt(index);
    if (!e || !pick || !target) return 0;
    tagDVT2D* ends = e->ckGetTermVt();
    if (!ends) return 0;
    tagDVT2D prj;
    if (!e->ckGetNearPrjVt(target, &prj)) return 0;
    // A projection on either end would leave the entity as it is or shrink it to nothing.
    if (meets(prj, ends[0], 1e-6) || meets(prj, ends[1], 1e-6)) return 0;
    // pick chooses the end that moves and target where it goes. For a line (0,0)-(10,0), pick
    // (9,1) and target (6,3) move end 1 to (6,0).
    const int end = kGetNearVtOfPoly2D(*pick, 2, ends, nullptr);
    return ckCmdChxKnotVt(1, &index, &end, &prj, child);
}

// The boundary pick doubles as the side point, so of several crossings the one nearest to it is
// used.
int CZlEntGrp::cxCmdTrimToEntAtPoint(const tagDVT2D* pick, const tagDVT2D* boundaryPick, int child) {
    return cxCmdTrimToEntAtPoint2(pick, boundaryPick, boundaryPick, child);
}

int CZlEntGrp::cxCmdTrimToEntAtPoint2(const tagDVT2D* pick, const tagDVT2D* boundaryPick,
                                      const tagDVT2D* sidePoint, int child) {
    if (!pick || !boundaryPick || !sidePoint) return 0;
    // The selection tolerance is shared state that the wide search below changes, so it is put
    // back on every path after _kPreSelect.
    const double saved = _kGetSelectTolr();
    CZlBase* base = thisDbBase();
    _kPreSelect(base, 1e15, nullptr);
    CZlEnt* picked = nullptr;
    int index = -1, end = -1;
    if (!ckSelTermObj(pick, &picked, &index, &end, 0, 1, 0, 0) || !picked || index < 0 || end < 0) {
        _kSetSelectTolr(saved);
        return 0;
    }
    CZlEnt* boundary = nullptr;
    int bIndex = -1;
    // The extra flag bit is set only during the boundary search; the whole flag word is restored
    // before the result is tested.
    const WORD flag = picked->m_wFlag;
    picked->m_wFlag |= 0x20;
    const int found = ckSelObjTangent(boundaryPick, &boundary, &bIndex, 0, 1, 1, 0); // lines too
    picked->m_wFlag = flag;
    _kSetSelectTolr(saved);
    if (!found || !boundary || boundary == picked) return 0;
    CKVt2Ds xs;
    const int m = _kCalcCrossVts(boundary, picked, xs, 1);
    if (m <= 0) return 0;
    // A line crossing a circle at (-5,0) and (5,0) with side point (4,1) is taken to (5,0).
    const int k = m > 1 ? kGetNearVtOfPoly2D(*sidePoint, m, xs.GetData(), nullptr) : 0;
    tagDVT2D to = xs[k];
    return ckCmdChxKnotVt(1, &index, &end, &to, child);
}

// ------------------------------------------------------------------ part erase

int CZlEnt::cxGetTrimEnts(const tagDVT2D* first, const tagDVT2D* second, int& eraseAll, CZlEnt** out) {
    // The return value counts the pieces left over, at most two, so out needs two slots. A result
    // of 0 with eraseAll set means the whole entity goes; 0 with eraseAll clear means nothing
    // changes.
    eraseAll = 0;
    if (!first || !second || !out) return 0;
    const int type = ckType();
    if (type != 1 && type != 3 && type != 4 && type != 5 && type != 6) return 0;
    tagDVT2D a, b;
    if (!ckGetNearPrjVt(first, &a) || !ckGetNearPrjVt(second, &b)) return 0;
    const double dx = a.x - b.x, dy = a.y - b.y;
    // Two picks may differ yet project to the same spot, which leaves no span to erase.
    if (dx * dx + dy * dy <= 1e-12) return 0;
    int made = 0;
    auto piece = [&](BYTE attr, BYTE cut0, const tagDVT2D& p0, BYTE cut1, const tagDVT2D& p1) {
        _CZlSegk seg;
        seg.Set(attr, cut0, &p0, cut1, &p1);
        CZlEnt* e = ckGetSegEnt(seg, 0);
        if (!e) return;
        _ckDup_CZlEnt(e, 1);
        e->ckCalReg2D(nullptr, nullptr);
        out[made++] = e;
        eraseAll = 1;
    };
    const BYTE cut = _CZlSegk::E_CUT;
    // A closed curve keeps one piece, from the second point round to the first, so swapping the
    // picks keeps the other part.
    if (type == 3 || type == 5) {
        piece(0, cut, b, cut, a);
        return made;
    }
    tagDVT2D* ends = ckGetTermVt();
    if (!ends) return 0;
    int dir = 1;
    if (type == 4) dir = static_cast<_CZlArc&>(static_cast<CZlArc&>(*this)).dir;
    if (type == 6) dir = static_cast<_CZlEarc&>(static_cast<CZlEarc&>(*this)).dir;
    // For a dir other than 1 the ends are swapped and the distances measured in reverse, so that
    // the tests below can treat F as the start and G as the end in both cases.
    const bool cw = type != 1 && dir != 1;
    const tagDVT2D F = cw ? ends[1] : ends[0];
    const tagDVT2D G = cw ? ends[0] : ends[1];
    const BYTE reverse = cw ? 1 : 0;
    const double tF = ckGetT(&F);
    const double L = ckGetDT(reverse, tF, &G);
    double dA = ckGetDT(reverse, tF, &a);
    double dB = ckGetDT(reverse, tF, &b);
    bool wrapped = false;
    // On a line the order of the picks doesn't matter. On an arc it does: the erased span then
    // runs from a over the open gap to b, and taking a full turn off dA places a before F.
    if (dB < dA) {
        if (type == 1) {
            std::swap(a, b);
            std::swap(dA, dB);
        } else {
            wrapped = true;
            dA -= kTwoPiTrim;
        }
    }
    // A span that misses the entity (both points before its start or past its end) erases
    // nothing: no piece may reach beyond the entity's own ends.
    if (!wrapped && (dA >= L || within(a, G, 1e-6) || dB <= 0 || within(b, F, 1e-6))) return 0;
    // With L 10, dA 3 and dB 7, both F to a and b to G remain; with dA -2 and dB 4 only b to G
    // does.
    const bool aAtF = dA <= 0 || within(a, F, 1e-6);
    const bool bAtG = L <= dB || within(b, G, 1e-6);
    if (aAtF && bAtG) {
        eraseAll = 1;
        return 0;
    }
    const BYTE attr = cw ? _CZlSegk::A_INVERSE : 0;
    if (!aAtF) piece(attr, 0, F, cut, a);
    if (!bAtG) {
        // In a wrapped span the remainder starts at b. With L 3 and dB 1, an a at 2.5 lies on the
        // arc and ends the piece there, while an a at 4 lies in the gap and the piece runs to G.
        if (wrapped && L - 1e-6 > dA + kTwoPiTrim)
            piece(attr, cut, b, cut, a);
        else
            piece(attr, cut, b, 0, G);
    }
    return made;
}

// Pieces are tested first because cxGetTrimEnts sets eraseAll for them as well; only without
// pieces does it mean deleting the entity.
int CZlEntGrp::cxCmdPartEraseEntAt(int index, const tagDVT2D* first, const tagDVT2D* second, int child) {
    CZlEnt* e = ckGetEntAt(index);
    if (!e) return 0;
    CZlEnt* pieces[2] = {nullptr, nullptr};
    int eraseAll = 0;
    const int n = e->cxGetTrimEnts(first, second, eraseAll, pieces);
    if (n > 0) return ckCmdSplit(index, n, pieces, child); // the group takes the pieces
    if (!eraseAll) return 0;
    CKIntAr list;
    list.kInc(index);
    return ckCmdDel(&list, 0, nullptr, child);
}
