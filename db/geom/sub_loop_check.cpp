// Chaining the pieces of a composite curve end to end.

#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"

#include <cmath>

namespace {

// Strict and per axis: a gap of 1e-6 or more in either x or y already separates two points.
bool samePt(const tagDVT2D& a, const tagDVT2D& b) { return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6; }

} // namespace

// The pointer leads into the piece itself. Lines keep their ends at indexes 0 and 1, both arc
// kinds at 1 and 2. A null answer also tells snLoopCheck that a piece cannot be chained.
tagDVT2D* CZlSubGrp::s_ckGetSubTermVt(CZlSubEnt* piece, int end) {
    if (!piece) return nullptr;
    switch (piece->ckType()) {
    case 257:
        return &static_cast<CZlSubLine*>(piece)->vt[end ? 1 : 0];
    case 260:
        return &static_cast<CZlSubArc*>(piece)->vt[end ? 2 : 1];
    case 262:
        return &static_cast<CZlSubEarc*>(piece)->vt[end ? 2 : 1];
    default:
        return nullptr;
    }
}

// The chain being built fills slots i to last and runs from head to tail; each pass of the inner
// loop searches the slots behind it for a piece touching tail.
void CZlSubGrp::snLoopCheck(int close) {
    auto chainable = [&](int k) { return s_ckGetSubTermVt(ckGetObj(k), 0) != nullptr; };
    // startOf and endOf dereference unchecked, so chainable must have held for the slot first.
    auto startOf = [&](int k) { return *s_ckGetSubTermVt(ckGetObj(k), 0); };
    auto endOf = [&](int k) { return *s_ckGetSubTermVt(ckGetObj(k), 1); };
    auto swapSlots = [&](int a, int b) {
        CZlSubEnt* pa = ckGetObj(a);
        ckSet(USHORT(a), ckGetObj(b));
        ckSet(USHORT(b), pa);
    };
    int i = 0;
    while (i < ckGetCn()) {
        if (!chainable(i)) {
            ++i;
            continue;
        }
        tagDVT2D head = startOf(i), tail = endOf(i);
        int last = i;
        bool rebuilt = false;
        for (;;) {
            int found = -1, other = -1;
            for (int j = last + 1; j < ckGetCn(); ++j) {
                if (!chainable(j)) {
                    other = j;
                    break;
                }
                if (samePt(startOf(j), tail)) {
                    found = j;
                    break;
                }
                if (samePt(endOf(j), tail)) {
                    ckGetObj(j)->ckReverseDir();
                    found = j;
                    break;
                }
            }
            if (found >= 0) {
                // The displaced piece takes the match's old slot, so no piece is lost and the
                // chain stays contiguous.
                swapSlots(last + 1, found);
                tail = endOf(++last);
                if (last == ckGetCn() - 1) {
                    if (close && !samePt(head, tail) && ckGetCn() < kMaxPieces) {
                        const int n = ckGetCn();
                        if (ckSetSizeEx(n + 1)) ckSet(USHORT(n), new CZlSubLine(tail, head));
                    }
                    return;
                }
                continue;
            }
            if (other >= 0) { // another kind ends the chain
                i = other + 1;
                break;
            }
            if (samePt(head, tail)) {
                i = last + 1;
                break;
            }
            // Pieces A B C become C B A with C reversed; the next passes pick up B and A again,
            // reversed, and continue from A's old start. The flag permits this once per chain,
            // otherwise the search would flip for ever.
            if (!rebuilt) { // rebuild the chain from its other end
                rebuilt = true;
                swapSlots(i, last);
                ckGetObj(i)->ckReverseDir();
                head = startOf(i);
                tail = endOf(i);
                last = i;
                continue;
            }
            // Join the chain's ends by a new line right after it.
            const int n = ckGetCn();
            if (n >= kMaxPieces || !ckSetSizeEx(n + 1)) return;
            // Shifting from the back keeps pointers from being overwritten: with last 2 and n 5,
            // slots 4 and 3 move to 5 and 4, and slot 3 takes the line.
            for (int k = n; k > last + 1; --k) ckSet(USHORT(k), ckGetObj(k - 1));
            ckSet(USHORT(last + 1), new CZlSubLine(tail, head));
            i = last + 2;
            break;
        }
    }
}
