// Line pop: the lines a fence touches lose their parts inside closed outlines formed by the
// others (or are joined with the lines that continue them), their free ends inside the fence
// move onto the lines they meet, the stretch between their outermost crossings is removed, and
// they are replaced by the surviving pieces as one undo step.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/core/sub_ent.h"
#include "db/edit/undo/cmd_line_pop.h"
#include "db/geom/curve_cross.h"
#include "db/geom/join2.h"
#include "db/geom/popin_clip.h"
#include "db/geom/scan_crs.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/geom/vec_calc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace zlpop {
// Test hook: the append (0-based) of the replacement that fails; -1 none.
int g_failAppendAt = -1;
}

namespace {

constexpr WORD kPopMark = 0x100;  // taken up by line pop
constexpr WORD kPopSkip = 0x10;   // kept out of line pop
// Serves as a length in popSame and in the distance half of popOnSeg, but is compared with a dot
// product, a length squared, wherever popDot is tested.
constexpr double kPopTol = 1e-6;

// Compared per axis and strictly: points 0.9e-6 apart in both x and y still match, although their
// distance is about 1.27e-6.
bool popSame(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) < kPopTol && std::fabs(a.y - b.y) < kPopTol;
}

double popDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The sign tells where p stands on the line a-b: negative between the ends, zero at an end,
// positive beyond. With a = (0,0) and b = (10,0), p = (4,0) gives -4 * 6 = -24 and p = (12,0)
// gives -12 * -2 = 24.
double popDot(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    return (a.x - p.x) * (b.x - p.x) + (a.y - p.y) * (b.y - p.y);
}

// Distance from p to the infinite line a-b (the distance to a when a and b coincide).
double popLineDist(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const double l = popDist(a, b);
    if (l < 1e-300) return popDist(p, a);
    return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / l;
}

// p lies on the segment a-b within 1e-6.
bool popOnSeg(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    // The first test puts p on the infinite line, the second between the ends. The ends themselves
    // count, since the dot product is zero there.
    return popLineDist(p, a, b) < kPopTol && popDot(p, a, b) < kPopTol;
}

// The cast is unchecked, so it may be used only on groups filled with CZlSubLine pieces. The
// result points into the piece: writing through it moves the piece.
tagDVT2D* popVts(CZlSubEnt* s) { return static_cast<CZlSubLine*>(s)->vt; }
// A piece is removed by setting m_nVal to 0 while it keeps its slot, so the indexes of the other
// pieces stay valid during a pass.
bool popAlive(CZlSubEnt* s) { return s && s->m_nVal != 0; }

// idx is the group index of the source line. It follows the piece through clipping, joining and
// cutting, because ckPopLinePut duplicates that line to get the attributes.
CZlSubLine* popPiece(const tagDVT2D& a, const tagDVT2D& b, int idx) {
    auto* s = new CZlSubLine(a, b);
    s->m_nIdx = idx;
    s->m_nVal = 1;
    return s;
}

// Appends a piece; false when the curve is full.
bool popAppend(CZlSubGrp& g, CZlSubLine* s) {
    // The piece is given away in either case: on failure it is deleted here, so a caller must not
    // touch it after the call.
    if (g.ckGetCn() >= CZlSubGrp::kMaxPieces || !g.ckSetEx(USHORT(g.ckGetCn()), s)) {
        s->ckDel();
        return false;
    }
    return true;
}

bool popSameAttr(const CZlEnt& a, const CZlEnt& b) {
    if (!(a.m_mcColor1 == b.m_mcColor1 && a.m_mcColor2 == b.m_mcColor2 && a.m_byColorC == b.m_byColorC &&
          a.m_byLType == b.m_byLType && a.m_byPen1 == b.m_byPen1 && a.m_byPen2 == b.m_byPen2 &&
          a.m_wGroup == b.m_wGroup && a.m_wLayer == b.m_wLayer))
        return false;
    // Lines without properties match each other, but never a line that has some.
    if (!a.m_pProp || !b.m_pProp) return !a.m_pProp && !b.m_pProp;
    return a.m_pProp->ckIsSameProp(*b.m_pProp) != 0;
}

// Clears the take-up mark of every entity.
void popClearMarks(CZlEntGrp& g) {
    for (int i = 0; i < g.ckGetEntCn(); ++i)
        if (CZlEnt* e = g.ckGetEntAt(i)) e->m_wFlag = WORD(e->m_wFlag & ~kPopMark);
}

} // namespace

int CZlEntGrp::ckPopLine(const tagDVT2D* pts, int n, const BYTE* layers) {
    if (!pts || n < 2 || n > CZlSubGrp::kMaxPieces) return 0;
    CZlSubGrp fence;
    if (!fence.ckInit(n)) return 0;
    // The modulo closes the fence: with n = 3 the sides are 0-1, 1-2 and 2-0.
    for (int i = 0; i < n; ++i) fence.ckSet(USHORT(i), new CZlSubLine(pts[i], pts[(i + 1) % n]));
    return ckPopLine(fence, layers);
}

// Pickup marks the lines, Get turns the marked ones into working pieces, and ckDoPopLine reshapes
// these and replaces the lines. The pieces refer to lines by group index, so the group must not
// change between the steps.
int CZlEntGrp::ckPopLine(CZlSubGrp& fence, const BYTE* layers) {
    if (ckPopLinePickup(fence, layers) <= 0) return 0;
    CZlSubGrp work;
    int result = 0;
    if (ckPopLineGet(work)) result = ckDoPopLine(fence, work);
    // The mark is written with the flag word: none may stay, whatever happened.
    popClearMarks(*this);
    return result;
}

// Takes a line when one of its ends is inside the fence or when it crosses a side, and returns how
// many were marked.
int CZlEntGrp::ckPopLinePickup(CZlSubGrp& fence, const BYTE* layers) {
    const int n = ckGetEntCn();
    if (n <= 0) return 0;
    const int32_t cn = int32_t(fence.ckGetCn());
    int marked = 0;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e) continue;
        // Cleared before the filters below, so that a line they reject can't keep a mark from an
        // earlier run.
        e->m_wFlag = WORD(e->m_wFlag & ~kPopMark);
        // Only type 1 goes on, which the cast to CZlLine below and in ckPopLineGet relies on.
        if ((e->m_wFlag & kPopSkip) || e->ckType() != 1 || (e->m_wFlag & _CZlEntAttr::CLINE) || e->ckIsSymbolized())
            continue;
        if (!ckExIsEnableDispEnt(e, 2)) continue;
        // The table starts at layer 1, so layer 3 reads layers[2]. When a table is given, layers 0
        // and above 255 have no entry and are left out; a null table lets every layer through.
        if (layers && (e->m_wLayer == 0 || e->m_wLayer > 255 || !layers[e->m_wLayer - 1])) continue;
        const tagDVT2D* v = static_cast<CZlLine*>(e)->vt;
        bool take = cn > 0 && (fence._ckIsInSide(v[0], 1, &cn, 0.0) || fence._ckIsInSide(v[1], 1, &cn, 0.0));
        // Catches the line that runs right through the fence with both ends outside. A line
        // already taken by an end skips this loop.
        for (int k = 0; k < fence.ckGetCn() && !take; ++k) {
            tagDVT2D pts[100];
            CZlSubEnt* piece = fence.ckGetObj(k);
            take = piece && _kCalcEntSubCrossVt(e, piece, pts, 1) > 0;
        }
        if (!take) continue;
        e->m_wFlag = WORD(e->m_wFlag | kPopMark);
        ++marked;
    }
    return marked;
}

// Builds one piece for each marked line, then either clips the pieces by the loops they form or,
// if no loop clipped anything, joins those that continue each other. Only living pieces are copied
// to out; 0 means a piece didn't fit or an outline could not be set up.
int CZlEntGrp::ckPopLineGet(CZlSubGrp& out) {
    if (ckGetEntCn() <= 0) return 0;
    CZlSubGrp work;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || !(e->m_wFlag & kPopMark)) continue;
        const tagDVT2D* v = static_cast<CZlLine*>(e)->vt;
        if (!popAppend(work, popPiece(v[0], v[1], i))) return 0;
    }
    // Whether piece i shares an end point with another alive piece.
    auto sharesEnd = [&](int i) {
        const tagDVT2D* a = popVts(work.ckGetObj(i));
        for (int j = 0; j < work.ckGetCn(); ++j) {
            CZlSubEnt* o = work.ckGetObj(j);
            if (j == i || !popAlive(o)) continue;
            const tagDVT2D* b = popVts(o);
            if (popSame(a[0], b[0]) || popSame(a[0], b[1]) || popSame(a[1], b[0]) || popSame(a[1], b[1])) return true;
        }
        return false;
    };
    // Loops among the pieces clip the working set.
    bool clipped = false;
    // A clip changes the pieces the scan is walking over, so the search starts again from piece 0.
    // The limit of 1000 rounds ends it even if every round reports another clip.
    for (int round = 0, restart = 1; restart && round < 1000; ++round) {
        restart = 0;
        for (int s = 0; s < work.ckGetCn() && !restart; ++s) {
            if (!popAlive(work.ckGetObj(s)) || !sharesEnd(s)) continue;
            const tagDVT2D* sv = popVts(work.ckGetObj(s));
            std::vector<tagDVT2D> chain{sv[0], sv[1]};
            tagDVT2D lastStart = sv[0];
            bool closed = false;
            // The chain grows from its last point and looks only at later pieces, each once. For a
            // square with sides AB, BC, CD, DA at indexes 0 to 3 it becomes A B C D A and closes
            // at index 3.
            for (int j = s + 1; j < work.ckGetCn() && !closed; ++j) {
                CZlSubEnt* pj = work.ckGetObj(j);
                if (!popAlive(pj) || !sharesEnd(j)) continue;
                const tagDVT2D* v = popVts(pj);
                const tagDVT2D end = chain.back();
                const tagDVT2D last0 = lastStart;
                tagDVT2D far;
                bool atStart = false;
                if (popSame(v[0], end)) {
                    far = v[1];
                    atStart = true;
                } else if (popSame(v[1], end)) {
                    far = v[0];
                } else {
                    continue;
                }
                // Refuses a piece that leads straight back to where the last one began, such as a
                // duplicate line, or one that folds back onto it. Otherwise two lines on top of
                // each other would pass for a loop.
                if (popSame(far, last0) || (atStart && popOnSeg(far, last0, end))) continue;
                chain.push_back(far);
                lastStart = end;
                closed = popSame(far, chain.front());
            }
            if (!closed) continue;
            CZlSubGrp outline;
            // The last point of the chain repeats the first, so the square's five points give four
            // sides.
            const int m = int(chain.size()) - 1;
            if (!outline.ckInit(m)) return 0;
            for (int k = 0; k < m; ++k) outline.ckSet(USHORT(k), new CZlSubLine(chain[size_t(k)], chain[size_t(k + 1)]));
            if (_kPopinClipLine(work, work.ckGetCn(), outline, m, 0)) {
                clipped = true;
                restart = 1;
            }
        }
    }
    // Without clipping, lines of equal attributes that continue each other are joined.
    if (!clipped) {
        for (int a = 0; a < work.ckGetCn(); ++a) {
            CZlSubEnt* pa = work.ckGetObj(a);
            CZlEnt* ea = popAlive(pa) ? ckGetEntAt(pa->m_nIdx) : nullptr;
            if (!ea || ea->ckIsSymbolized()) continue;
            // Starts at 0 rather than a + 1: piece a grows with each join and may now reach a
            // piece with a lower index.
            for (int b = 0; b < work.ckGetCn(); ++b) {
                CZlSubEnt* pb = work.ckGetObj(b);
                if (b == a || !popAlive(pb) || !popAlive(pa)) continue;
                CZlEnt* eb = ckGetEntAt(pb->m_nIdx);
                if (!eb || eb->ckIsSymbolized() || !popSameAttr(*ea, *eb)) continue;
                // Points into piece a, so a successful join lengthens it at once and the next b is
                // tested against the new ends.
                tagDVT2D* va = popVts(pa);
                const tagDVT2D* vb = popVts(pb);
                CKDReg2D ra, rb;
                ra.kPreReg();
                ra.kExpand(2, va);
                rb.kPreReg();
                rb.kExpand(2, vb);
                // Lines whose boxes don't overlap are ruled out before the costlier join.
                if (!ra.kIsOverlapEx(rb)) continue;
                // The join gets copies with the pieces' present ends, since the entities in the
                // group still have their original ones and must stay untouched until the
                // replacement.
                CZlLine la(*static_cast<CZlLine*>(ea)), lb(*static_cast<CZlLine*>(eb));
                la.vt[0] = va[0];
                la.vt[1] = va[1];
                lb.vt[0] = vb[0];
                lb.vt[1] = vb[1];
                CZlEnt* joined = nullptr;
                if (!ckJoin2Ent(&la, &lb, &joined) || !joined) continue;
                std::unique_ptr<CZlEnt, CKObjZilDel> hold(joined);
                if (const tagDVT2D* jv = joined->ckGetTermVt()) {
                    va[0] = jv[0];
                    va[1] = jv[1];
                    // Piece a now covers both, so b is retired. Its source line is still marked
                    // and is removed with the others.
                    pb->m_nVal = 0;
                }
            }
        }
    }
    out.ckEmpty();
    for (int i = 0; i < work.ckGetCn(); ++i) {
        CZlSubEnt* p = work.ckGetObj(i);
        if (!popAlive(p)) continue;
        const tagDVT2D* v = popVts(p);
        // Positions in out differ from those in work once dead pieces are left out; from here on
        // m_nIdx is the only link to the source line.
        if (!popAppend(out, popPiece(v[0], v[1], p->m_nIdx))) return 0;
    }
    return 1;
}

namespace {

// The working pieces of line pop with the state of their ends.
struct PopWork {
    CZlSubGrp& g;
    // One entry for each end and piece, sized once at the start of ckDoPopLine. Pieces appended by
    // pass C have no entry, so that pass must not read these arrays or done.
    std::vector<char> freeEnd[2];
    std::vector<char> done;

    int cn() const { return g.ckGetCn(); }
    tagDVT2D* vt(int i) { return popVts(g.ckGetObj(i)); }
    bool alive(int i) { return popAlive(g.ckGetObj(i)); }
    void drop(int i) { g.ckGetObj(i)->m_nVal = 0; }
};

// The crossing of the infinite lines of two pieces; false when parallel.
bool popCross(const tagDVT2D* a, const tagDVT2D* b, tagDVT2D& out) { return kVecCalcCross2Lin(a, b, &out) != 0; }

} // namespace

// Works in three passes: A and B move the free ends onto crossings, C then cuts out the stretches
// between crossings. The order matters, as C must see the final ends. Up to ckPopLinePut only the
// pieces change, so a return of 0 before it leaves the lines as they were.
int CZlEntGrp::ckDoPopLine(CZlSubGrp& fence, CZlSubGrp& work) {
    if (work.ckGetCn() < 2) return 0;
    const int32_t fcn = int32_t(fence.ckGetCn());
    CKDReg2D freg;
    freg.kPreReg();
    for (int k = 0; k < fence.ckGetCn(); ++k)
        if (CZlSubEnt* p = fence.ckGetObj(k)) freg.kExpand(2, popVts(p));
    auto insideFence = [&](const tagDVT2D& p) { return fcn > 0 && fence._ckIsInSide(p, 1, &fcn, 0.0) != 0; };
    PopWork w{work, {}, {}};
    const int n = w.cn();
    w.freeEnd[0].assign(size_t(n), 0);
    w.freeEnd[1].assign(size_t(n), 0);
    w.done.assign(size_t(n), 0);
    // Free inside ends: between the fence's outermost crossings on their height, touching nothing.
    for (int i = 0; i < n; ++i)
        for (int e = 0; e < 2; ++e) {
            const tagDVT2D p = w.vt(i)[e];
            // Outside the fence's height range there is nothing to cross, so the crossings are not
            // calculated.
            if (p.y < freg.vmin.y || p.y > freg.vmax.y) continue;
            CKVt2DMNAr crs;
            if (fence._ckCalCrossVt(1, &fcn, p.y, crs) < 2 || crs.GetSize() < 2) continue;
            // A positive product means both crossings lie on the same side of p, so p is outside.
            // With crossings at x = 0 and 10, p.x = 4 gives -4 * 6 = -24 and goes on, p.x = 12
            // gives -12 * -2 = 24 and is skipped.
            if ((crs[0].x - p.x) * (crs[crs.GetSize() - 1].x - p.x) > 0) continue;
            bool touches = false;
            for (int j = 0; j < n && !touches; ++j) {
                if (j == i) continue;
                const tagDVT2D* v = w.vt(j);
                touches = popSame(p, v[0]) || popSame(p, v[1]) || popOnSeg(p, v[0], v[1]);
            }
            // The flags are set for all pieces before any end moves. The passes thus judge by the
            // original layout, and isFree still holds for a piece that has since been attached.
            w.freeEnd[e][size_t(i)] = touches ? 0 : 1;
        }
    auto isFree = [&](int i) { return w.freeEnd[0][size_t(i)] || w.freeEnd[1][size_t(i)]; };

    // Pass A: both ends free inside.
    for (int i = 0; i < n; ++i) {
        if (!w.alive(i) || !w.freeEnd[0][size_t(i)] || !w.freeEnd[1][size_t(i)]) continue;
        tagDVT2D* v = w.vt(i);
        bool fixed = false;
        // An earlier turn of this pass may have moved another piece onto one of these ends. The
        // flags don't show that, so the ends are compared again, and a piece that now has a
        // neighbour stays as it is.
        for (int j = 0; j < n && !fixed; ++j)
            if (j != i && w.alive(j))
                fixed = popSame(v[0], w.vt(j)[0]) || popSame(v[0], w.vt(j)[1]) || popSame(v[1], w.vt(j)[0]) ||
                        popSame(v[1], w.vt(j)[1]);
        if (fixed) continue;
        int found = 0;
        // Crossings are those of the infinite lines, so the piece may shrink or grow to reach
        // them. For a piece from 0 to 10 with crossings at 3, 8 and 12: the first gives 3 to 10,
        // the second 3 to 8, the third 3 to 12. A later one at 5 lies between the ends and changes
        // nothing.
        for (int j = 0; j < n; ++j) {
            tagDVT2D x;
            if (j == i || !w.alive(j) || !popCross(v, w.vt(j), x) || !insideFence(x)) continue;
            if (found == 0) {
                // X takes the nearer end; the piece runs from X to the farther (the start on a tie).
                const tagDVT2D farther = popDist(x, v[0]) < popDist(x, v[1]) ? v[1] : v[0];
                v[0] = x;
                v[1] = farther;
            } else if (found == 1) {
                // The second crossing sets the far end even if that shortens the piece; if it
                // falls on the first, the far end stays.
                if (!popSame(x, v[0])) v[1] = x;
            } else if (popSame(x, v[0]) || popSame(x, v[1])) {
                v[popSame(x, v[0]) ? 0 : 1] = x;
            } else if (popDot(x, v[0], v[1]) >= kPopTol) {
                v[popDist(x, v[0]) < popDist(x, v[1]) ? 0 : 1] = x;
            }
            ++found;
        }
        if (popSame(v[0], v[1])) w.drop(i);
        w.done[size_t(i)] = 1;
    }
    // Pass B: one end free inside.
    for (int i = 0; i < n; ++i) {
        // Equal flags mean that no end is free or that both are, and the latter belong to pass A.
        if (!w.alive(i) || w.done[size_t(i)] || w.freeEnd[0][size_t(i)] == w.freeEnd[1][size_t(i)]) continue;
        tagDVT2D* v = w.vt(i);
        const int fi = w.freeEnd[0][size_t(i)] ? 0 : 1;
        tagDVT2D& I = v[fi];
        tagDVT2D& O = v[1 - fi];
        bool finished = false;
        for (int j = 0; j < n && !finished; ++j) {
            if (j == i || !w.alive(j)) continue;
            // Pass A or an earlier turn may have brought another piece's end here. The free end
            // then only settles on the exact crossing, or stays put when the lines are parallel,
            // and the search below is skipped.
            if (popSame(I, w.vt(j)[0]) || popSame(I, w.vt(j)[1])) {
                tagDVT2D x;
                if (popCross(v, w.vt(j), x)) I = x;
                finished = true;
            }
        }
        if (finished) continue;
        int count = 0;
        bool fromFree = false;
        tagDVT2D choice{0.0, 0.0};
        for (int j = 0; j < n; ++j) {
            tagDVT2D x;
            if (j == i || !w.alive(j) || !popCross(v, w.vt(j), x) || !insideFence(x)) continue;
            // A crossing at the other end is no candidate, as moving the free end there would
            // leave no length. It only makes O exact.
            if (popSame(x, O)) {
                O = x;
                continue;
            }
            // Crossings with pieces that had a free end win over the rest: among them the farthest
            // from O is taken, otherwise the nearest. With O at 0 and crossings at 4 (not free), 6
            // and 9 (both free) the choice goes 4, 6, 9; with none free, 4 and 7 give 4.
            const bool candFree = isFree(j);
            if (count == 0) {
                choice = x;
                fromFree = candFree;
            } else if (!fromFree) {
                if (candFree) {
                    choice = x;
                    fromFree = true;
                } else if (popDist(x, O) < popDist(choice, O)) {
                    choice = x;
                }
            } else if (candFree && popDist(x, O) > popDist(choice, O)) {
                choice = x;
            }
            ++count;
        }
        if (count > 0) I = choice;
        if (popSame(v[0], v[1])) w.drop(i);
        w.done[size_t(i)] = 1;
    }
    // Pass C: the stretch between the outermost crossings with the other pieces goes.
    for (int i = 0; i < w.cn(); ++i) {
        if (!w.alive(i)) continue;
        tagDVT2D S = w.vt(i)[0], E = w.vt(i)[1];
        int crossings = 0;
        tagDVT2D xs{0.0, 0.0}, xe{0.0, 0.0};
        bool haveS = false, haveE = false;
        // Keeps the crossing nearest the start in xs and the one nearest the end in xe, and counts
        // towards the two needed for a cut.
        auto offer = [&](const tagDVT2D& x, int times) {
            crossings += times;
            if (!haveS || popSame(x, xs) || popDist(x, S) < popDist(xs, S)) {
                xs = x;
                haveS = true;
            }
            if (!haveE || popSame(x, xe) || popDist(x, E) < popDist(xe, E)) {
                xe = x;
                haveE = true;
            }
        };
        for (int j = 0; j < w.cn(); ++j) {
            if (j == i || !w.alive(j)) continue;
            const tagDVT2D* m = w.vt(j);
            const tagDVT2D l[2] = {S, E};
            tagDVT2D x;
            if (!popCross(l, m, x)) continue;
            // Here, unlike in passes A and B, the crossing must lie on both pieces themselves,
            // ends included.
            if (popDot(x, S, E) > kPopTol || popDot(x, m[0], m[1]) > kPopTol) continue;
            const bool onEndOfM = popSame(x, m[0]) || popSame(x, m[1]);
            if (popSame(x, S)) {
                S = x;
                // Ending on the middle of another piece counts twice, meeting it end to end only
                // once. Two lines that merely share a corner there thus don't reach the count of
                // two by that alone.
                offer(x, onEndOfM ? 1 : 2);
            } else if (popSame(x, E)) {
                E = x;
                offer(x, onEndOfM ? 1 : 2);
            } else {
                offer(x, 1);
            }
        }
        tagDVT2D* v = w.vt(i);
        v[0] = S;
        v[1] = E;
        if (crossings < 2) continue;
        const bool sAtXs = popSame(S, xs), eAtXe = popSame(xe, E);
        // Crossings inside at both sides split the piece: 0 to 10 with crossings at 3 and 7 leaves
        // 0 to 3 here and appends 7 to 10 with the same source index.
        if (!sAtXs && !eAtXe) {
            const int idx = work.ckGetObj(i)->m_nIdx;
            const tagDVT2D tailS = xe;
            v[1] = xs;
            if (!popAppend(work, popPiece(tailS, E, idx))) return 0;
        } else if (!sAtXs) {
            v[1] = xs;
        } else {
            v[0] = xe;
        }
    }
    return ckPopLinePut(work);
}

// Prepares the new lines and copies of the old ones first, and changes the group's contents only
// once the command has begun. Returns 1 when every new line was added and every old one deleted.
int CZlEntGrp::ckPopLinePut(CZlSubGrp& work) {
    std::vector<CZlEnt*> news;
    for (int i = 0; i < work.ckGetCn(); ++i) {
        CZlSubEnt* p = work.ckGetObj(i);
        CZlEnt* src = popAlive(p) ? ckGetEntAt(p->m_nIdx) : nullptr;
        if (!src || src->ckType() != 1) continue;
        CKObjZil* dup = src->ckDup(this);
        auto* line = dynamic_cast<CZlLine*>(dup);
        if (!line) {
            if (dup) dup->ckDel();
            continue;
        }
        line->vt[0] = popVts(p)[0];
        line->vt[1] = popVts(p)[1];
        // The duplicate can carry the source's mark, and a marked new line would count as one to
        // be replaced.
        line->m_wFlag = WORD(line->m_wFlag & ~kPopMark);
        line->coInvalidate();
        line->ckCalReg2D(nullptr, this);
        news.push_back(line);
    }
    std::vector<int> indexes;
    std::vector<CZlEnt*> olds;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || !(e->m_wFlag & kPopMark)) continue;
        // Cleared before the copy is made, so that a line brought back by undo has no mark.
        e->m_wFlag = WORD(e->m_wFlag & ~kPopMark);
        indexes.push_back(i);
        CKObjZil* copy = e->ckDup(this);
        // A failed copy is stored as null on purpose: the check below finds it and gives up before
        // anything has changed, since undo could not restore that line.
        olds.push_back(dynamic_cast<CZlEnt*>(copy));
    }
    auto freeAll = [&] {
        for (CZlEnt* e : news)
            if (e) e->ckDel();
        for (CZlEnt* e : olds)
            if (e) e->ckDel();
    };
    if (news.empty() || indexes.empty() || std::find(olds.begin(), olds.end(), nullptr) != olds.end()) {
        freeAll();
        return 0;
    }
    // The numbers are given before the command begins because it receives the first one, by which
    // ckPopLineUndo finds the new lines.
    for (CZlEnt* e : news) e->m_dwID = ckGetNewEntID();
    CKCmdLinePopParam param;
    param.firstIndex = ckGetEntCn();
    param.firstId = news.front()->m_dwID;
    param.news = &news;
    param.indexes = &indexes;
    param.olds = &olds;
    if (!ckOnCmdBegin(81, 0, &param)) {
        freeAll();
        return 0;
    }
    const int first = ckGetEntCn();
    size_t added = 0;
    for (; added < news.size(); ++added) {
        if (zlpop::g_failAppendAt == int(added) || ckInc(news[added], 1, 1, nullptr) < 0) break;
        news[added] = nullptr; // the group owns it
    }
    int ok = 0;
    if (added == news.size()) {
        ok = ckDel(int(indexes.size()), indexes.data(), 0, nullptr, nullptr, nullptr) == int(indexes.size()) ? 1 : 0;
    } else {
        // A failed append leaves the drawing as it was: what was appended goes again.
        _ckRemove(first, int(added), 1);
    }
    ckOnCmdEnd(ok, &param);
    // Deletes what the two lists still hold; lines taken by the group were set to null above.
    freeAll();
    return ok;
}

// Finds the block of new lines by the number of its first one, because deleting the old lines has
// shifted it. The new lines are expected to stand together from there; of news only the size is
// used.
int CZlEntGrp::ckPopLineUndo(const std::vector<CZlEnt*>& news, UINT firstNewId, std::vector<CZlEnt*>& olds,
                             const std::vector<int>& indexes, CKDReg2D* region) {
    if (olds.size() != indexes.size()) return 0;
    int pos = -1;
    for (int i = 0; i < ckGetEntCn() && pos < 0; ++i)
        if (CZlEnt* e = ckGetEntAt(i); e && e->ckGetID() == firstNewId) pos = i;
    const int n = int(news.size());
    if (pos < 0 || pos + n > ckGetEntCn()) return 0;
    CKDReg2D reg;
    reg.kPreReg();
    // Measured before the removal, while the lines are still in the group.
    if (n > 0) ckGetReg2D(pos, pos + n - 1, &reg);
    if (!_ckRemove(pos, n, 1)) return 0;
    for (size_t k = 0; k < olds.size(); ++k) {
        // Indexes must ascend: each is the original position, which is right only once all lower
        // ones are back in place.
        if (!_ckDoInsert(indexes[k], olds[k], 1)) return 0;
        // The group has the line now; the null keeps the owner of the list from deleting it.
        olds[k] = nullptr;
    }
    CKDReg2D back;
    _ckEndInsert(int(indexes.size()), indexes.data(), &back);
    reg.kExpand(back);
    if (region) *region = reg;
    return 1;
}

// Looks up every old line by its number before changing anything, so a missing one ends the call
// with the group untouched.
int CZlEntGrp::ckPopLineRedo(std::vector<CZlEnt*>& news, int firstNewIndex, const std::vector<CZlEnt*>& olds,
                             const std::vector<int>&, CKDReg2D* region) {
    std::vector<int> del;
    for (CZlEnt* o : olds) {
        int found = -1;
        for (int i = 0; i < ckGetEntCn() && found < 0; ++i)
            if (CZlEnt* e = ckGetEntAt(i); e && o && e->ckGetID() == o->ckGetID()) found = i;
        if (found < 0) return 0;
        del.push_back(found);
    }
    std::sort(del.begin(), del.end());
    if (firstNewIndex > ckGetEntCn()) return 0;
    CKDReg2D reg, r2;
    reg.kPreReg();
    // firstNewIndex was the end of the group when the command was recorded, so inserting there
    // doesn't shift the old lines collected in del.
    if (!_ckInsert(firstNewIndex, int(news.size()), news.data(), 1, 1, &reg)) return 0;
    std::fill(news.begin(), news.end(), nullptr);
    r2.kPreReg();
    for (int d : del) {
        CKDReg2D r;
        if (CZlEnt* e = ckGetEntAt(d)) {
            // The old lines' region has to be taken before ckDel removes them.
            e->coGetReg2D(&r, this);
            r2.kExpand(r);
        }
    }
    if (ckDel(int(del.size()), del.data(), 0, nullptr, nullptr, nullptr) != int(del.size())) return 0;
    reg.kExpand(r2);
    if (region) *region = reg;
    return 1;
}
