// Copies and arrays of the entity group, without undo and as undoable steps; the
// selection-backup marks of the copies and the identifier bracket around appended entities.

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/pic_info.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_attr.h"
#include "db/edit/undo/cmd_copy.h"
#include "db/geom/mvar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Non-zero lets copies keep the group number of their source. copyPass reads it once per pass, so
// one pass treats all its copies alike.
int _CKMVar::sm_bHoldGrp = 0;
// Zero switches the backup marks off: neither the clearing nor the setting of marks records a
// step. The value 1 also keeps the tally in _ckRecountBackupSel.
int _CKMVar::sm_nMode_SelRestore = 0;

namespace {

using zledit::CurrentDb;
using zledit::TransCounter;

constexpr int kSymbType = 27;
// Flag bits a copy keeps: construction line, markup, popped in.
constexpr WORD kCopyKeep = _CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::POPIN;
// Most entities one array edit may add.
constexpr int64_t kMaxArrayCopies = 10'000'000;

// Brings a layer number into 1 to kLayerCn, both ends included, so 0 or a negative result of a
// relative shift lands on layer 1.
int clampLayer(int layer) {
    return std::clamp(layer, 1, int(CZlPicInfo::kLayerCn));
}

// Clears the hidden bit and leaves the other status bits alone. A null base or a layer that is not
// there is passed over.
void showLayer(CZlBase* base, int layer) {
    if (!base) return;
    if (CZlLayer* l = base->ckGetCZlPicInfo()->ckGetLayer(layer)) l->m_byStatus &= BYTE(~CZlLayer::ST_HIDDEN);
}

// Whether the listed entity at next continues the member run that reached prev: every entity
// after prev up to next is a member and none is a symbol.
bool continuesRun(CZlEntGrp& g, int prev, int next) {
    // A repeated or lower index ends the run, so members are picked up only where the list ascends
    // behind its symbol.
    if (next <= prev) return false;
    // Unlisted entities in between are checked too. With prev 5 and next 8, entities 6, 7 and 8
    // must all be members: an unlisted member at 6 is skipped over, but a plain entity or another
    // symbol there ends the run.
    for (int k = prev + 1; k <= next; ++k) {
        CZlEnt* e = g.ckGetEntAt(k);
        if (!e->m_bySymb || e->ckType() == kSymbType) return false;
    }
    return true;
}

// One pass of copies of the listed entities appended in list order. transform(copy, member)
// moves the copy into place. With symbols a listed symbol takes its listed members along;
// without, every entity is copied as it is.
template <class Fn>
int copyPass(CZlEntGrp& g, int n, const int* list, bool symbols, bool select, Fn transform) {
    if (!zledit::validList(g, n, list)) return 0;
    const bool holdGroups = _CKMVar::sm_bHoldGrp != 0;
    // Builds one copy without adding it to the group. The flags are cut down before transform runs
    // and the group number is dropped after it. A null result means the entity gave no copy, and
    // the callers below skip it.
    auto make = [&](int index, bool member) -> CZlEnt* {
        CZlEnt* c = g.ckGetEntAt(index)->ckDupZlEnt(&g);
        if (!c) return nullptr;
        c->m_wFlag &= kCopyKeep;
        transform(c, member);
        if (!holdGroups) c->m_wGroup = 0;
        return c;
    };
    // Only copies with top set can be selected. Members appended behind a symbol's copy stay out
    // of the selection even when select is on.
    auto append = [&](CZlEnt* c, bool top) {
        const int at = g.ckInc(c, 1, 0, nullptr);
        if (top && select) g.ckIncSel(at);
    };
    for (int k = 0; k < n; ++k) {
        CZlEnt* c = make(list[k], false);
        // Depends on the copy as well as the source: if a symbol gives no copy, no run starts, and
        // its listed members come up in the outer loop as ordinary entities.
        const bool symbol = symbols && c && c->ckType() == kSymbType;
        // A member reached here is copied without its symbol. It must lose its member byte, or
        // continuesRun would later count it as belonging to whichever symbol happens to stand
        // before it in the group.
        if (symbols && !symbol && c) {
            c->m_wFlag &= WORD(~_CZlEntAttr::POPIN);
            c->m_bySymb = 0;
        }
        if (c) append(c, true);
        if (!symbol) continue;
        // The members keep their byte and pop-in bit: they follow the symbol's copy.
        for (int prev = list[k]; k + 1 < n && continuesRun(g, prev, list[k + 1]); prev = list[k]) {
            // Moves the outer index along, so a member is not copied a second time on its own. For
            // the list 3, 4, 5, 9 with a symbol at 3 and its members at 4 and 5, the run takes 4
            // and 5 and the outer loop goes on with 9.
            ++k;
            if (CZlEnt* m = make(list[k], true)) append(m, false);
        }
    }
    // The result tells that the list was valid, not that each entity gave a copy. Callers that
    // need an exact number of copies ask allCopyable first.
    return 1;
}

// The identifier bracket around one pass of copies.
class AppendBracket {
public:
    // The destructor closes the bracket, so it is also closed when the pass returns early. Copying
    // is ruled out because a second object would close the same bracket twice.
    explicit AppendBracket(CZlEntGrp& g) : m_g(g) { m_g.ckAppendEntID_Begin(-1); }
    ~AppendBracket() { m_g.ckAppendEntID_End(); }
    AppendBracket(const AppendBracket&) = delete;
    AppendBracket& operator=(const AppendBracket&) = delete;

private:
    CZlEntGrp& m_g;
};

// Sets copies sets of n copies apart; false when that is more than an edit may add.
bool arrayFits(CZlEntGrp& g, int n, int64_t sets) { return g.ckIsArrayFit(n, sets) != 0; }

} // namespace

// The limit covers the entities already present plus the new ones: with 4,000,000 in the group and
// n at 1,000, 6,000 sets fit and 6,001 do not. Testing sets against the limit first keeps the
// 64-bit product from overflowing. Zero or fewer sets add nothing and fit.
int CZlEntGrp::ckIsArrayFit(int n, long long sets) const {
    return (sets <= 0 || (sets <= kMaxArrayCopies && int64_t(n) * sets <= kMaxArrayCopies - ckGetEntCn())) ? 1 : 0;
}

// ---- one pass ----

int CZlEntGrp::_ckCopyMov(int n, const int* list, double dx, double dy, int select) {
    return copyPass(*this, n, list, true, select != 0, [&](CZlEnt* c, bool) { c->ckMove(dx, dy); });
}

int CZlEntGrp::_ckCopyLayer(int n, const int* list, int layer, int relative, int show) {
    // Checked here as well as in copyPass, so a bad list does not unhide a layer and then copy
    // nothing.
    if (!zledit::validList(*this, n, list)) return 0;
    // An absolute target is one layer for the whole pass and is shown once up front. Relative
    // targets differ from copy to copy and are shown inside the transform.
    if (!relative && show) showLayer(m_pBase, clampLayer(layer));
    return copyPass(*this, n, list, true, false, [&](CZlEnt* c, bool member) {
        // The shift is added as int before clamping: layer 5 shifted by -9 gives -4, which becomes
        // layer 1 rather than wrapping round in the WORD.
        const int to = clampLayer(relative ? int(c->m_wLayer) + layer : layer);
        c->m_wLayer = WORD(to);
        if (relative && show && !member) showLayer(m_pBase, to);
    });
}

int CZlEntGrp::_ckCopyScale(int n, const int* list, const tagDVT2D* base, double f) {
    const tagDVT2D b = *base;
    CurrentDb current(m_pBase);
    TransCounter counter(m_pBase, true);
    return copyPass(*this, n, list, true, false, [&](CZlEnt* c, bool) { c->ckScale(&b, f, this); });
}

int CZlEntGrp::_ckCopyRot(int n, const int* list, const tagDVT2D* base, double sin, double cos,
                          const tagDVT2D* move) {
    zledit::exactQuarterTurn(sin, cos);
    const tagDVT2D b = *base;
    TransCounter counter(m_pBase, true);
    return copyPass(*this, n, list, true, false, [&](CZlEnt* c, bool) {
        c->ckRotate(&b, sin, cos, this);
        // The move comes after the rotation, as the other order would swing the move itself around
        // the base point.
        if (move) c->ckMove(move->x, move->y);
    });
}

int CZlEntGrp::_ckCopyTrans(int n, const int* list, const tagDVT2D* base, const tagDVT2D* move, double f,
                            double angle, int mirrorY, int mirrorX, int select) {
    const tagDVT2D b = *base, v = *move;
    double sin, cos;
    zledit::turnOf(angle, sin, cos);
    CurrentDb current(m_pBase);
    TransCounter counter(m_pBase, true);
    return copyPass(*this, n, list, true, select != 0, [&](CZlEnt* c, bool) {
        // Each copy starts from a fresh base point. The order of the steps matters: with base 0,
        // factor 2 and move 5, a point at x = 1 without mirror or turn goes to 2 and then to 7,
        // while moving first would give 12.
        tagDVT2D at = b;
        // The two numbers are the sine and cosine of the axis, as in ckCopyMirror. Sine 0 and
        // cosine 1 give a horizontal axis through the base, which flips y; the next line uses a
        // vertical one, which flips x.
        if (mirrorY) c->ckMirror(&at, 0.0, 1.0, this);
        if (mirrorX) c->ckMirror(&at, 1.0, 0.0, this);
        c->ckScale(&at, f, this);
        c->ckRotate(&at, sin, cos, this);
        c->ckMove(v.x, v.y);
    });
}

// Copies the entities one by one, each in its own identifier bracket. Symbols are not expanded
// here, so a listed member keeps its byte and pop-in bit and, if listed right after its symbol,
// follows the symbol's copy again.
int CZlEntGrp::_ckCopyMov_(int n, const int* list, double dx, double dy) {
    if (!zledit::validList(*this, n, list)) return 0;
    for (int i = 0; i < n; ++i) {
        AppendBracket bracket(*this);
        copyPass(*this, 1, list + i, false, false, [&](CZlEnt* c, bool) { c->ckMove(dx, dy); });
    }
    return 1;
}

int CZlEntGrp::_ckCopyRot_(int n, const int* list, const tagDVT2D* base, double sin, double cos,
                           const tagDVT2D* move) {
    // The whole list is checked before the first copy, so a bad index near its end does not leave
    // the earlier entities already copied.
    if (!zledit::validList(*this, n, list)) return 0;
    const tagDVT2D b = *base;
    TransCounter counter(m_pBase, true);
    for (int i = 0; i < n; ++i) {
        AppendBracket bracket(*this);
        copyPass(*this, 1, list + i, false, false, [&](CZlEnt* c, bool) {
            c->ckRotate(&b, sin, cos, this);
            if (move) c->ckMove(move->x, move->y);
        });
    }
    return 1;
}

// ---- bracketed passes ----

int CZlEntGrp::ckCopyMov(int n, const int* list, double dx, double dy) {
    // The underscored passes taking a whole list open no bracket themselves; whoever calls them
    // directly has to hold one around the pass, as the array functions do.
    AppendBracket bracket(*this);
    return _ckCopyMov(n, list, dx, dy, 0);
}

int CZlEntGrp::ckCopyLayer(int n, const int* list, int layer, int relative, int show) {
    AppendBracket bracket(*this);
    return _ckCopyLayer(n, list, layer, relative, show);
}

int CZlEntGrp::ckCopyScale(int n, const int* list, const tagDVT2D* base, double f) {
    AppendBracket bracket(*this);
    return _ckCopyScale(n, list, base, f);
}

int CZlEntGrp::ckCopyRot(int n, const int* list, const tagDVT2D* base, double sin, double cos,
                         const tagDVT2D* move) {
    AppendBracket bracket(*this);
    return _ckCopyRot(n, list, base, sin, cos, move);
}

int CZlEntGrp::ckCopyMirror(int n, const int* list, const tagDVT2D* p1, const tagDVT2D* p2) {
    if (!zledit::validList(*this, n, list)) return 0;
    const double dx = p2->x - p1->x, dy = p2->y - p1->y;
    // Two equal points define no axis. Leaving here counts as success with nothing added and
    // avoids dividing by a zero length below.
    if (dx == 0.0 && dy == 0.0) return 1;
    const double len = std::hypot(dx, dy);
    const tagDVT2D at = *p1;
    AppendBracket bracket(*this);
    TransCounter counter(m_pBase, true);
    return copyPass(*this, n, list, true, false, [&](CZlEnt* c, bool) {
        tagDVT2D b = at;
        // Passes the sine and then the cosine of the axis direction. For an axis from (0, 0) to
        // (3, 4) the length is 5, giving 0.8 and 0.6.
        c->ckMirror(&b, dy / len, dx / len, this);
    });
}

int CZlEntGrp::ckCopyTrans(int n, const int* list, const tagDVT2D* base, const tagDVT2D* move, double f,
                           double angle, int mirrorY, int mirrorX) {
    AppendBracket bracket(*this);
    return _ckCopyTrans(n, list, base, move, f, angle, mirrorY, mirrorX, 0);
}

// ---- arrays ----

int CZlEntGrp::ckCopyMovArray(int n, const int* list, int number, double dx, double dy, int select) {
    if (!zledit::validList(*this, n, list) || !arrayFits(*this, n, number)) return 0;
    // Here number counts the added sets, without the originals. Each offset is taken from the
    // originals, so with dx 10 the third set lies at 30 and rounding does not pile up from set to
    // set.
    for (int i = 1; i <= number; ++i) {
        AppendBracket bracket(*this);
        _ckCopyMov(n, list, i * dx, i * dy, select);
    }
    return 1;
}

int CZlEntGrp::ckCopyArrayRect(int n, const int* list, int columns, int rows, double dx, double dy) {
    if (!zledit::validList(*this, n, list)) return 0;
    if (columns < 1 || rows < 1) return 1;
    // The originals fill one cell, so one set fewer than the cells is added. The cast comes before
    // the product because columns times rows can exceed an int.
    if (!arrayFits(*this, n, int64_t(columns) * rows - 1)) return 0;
    // Completes the row of the originals, hence the start at 1. The further rows start at column
    // 0: for 3 columns and 2 rows that is 2 + 3 = 5 sets.
    for (int i = 1; i < columns; ++i) {
        AppendBracket bracket(*this);
        _ckCopyMov(n, list, i * dx, 0.0, 0);
    }
    for (int j = 1; j < rows; ++j)
        for (int k = 0; k < columns; ++k) {
            AppendBracket bracket(*this);
            _ckCopyMov(n, list, k * dx, j * dy, 0);
        }
    return 1;
}

int CZlEntGrp::ckCopyRotArray(int n, const int* list, int number, const tagDVT2D* base, double step) {
    if (!zledit::validList(*this, n, list) || !arrayFits(*this, n, number)) return 0;
    const tagDVT2D b = *base;
    for (int i = 1; i <= number; ++i) {
        double sin, cos;
        // The angle is worked out anew from the originals for each set, instead of turning the
        // previous set by one more step.
        zledit::turnOf(i * step, sin, cos);
        AppendBracket bracket(*this);
        _ckCopyRot(n, list, &b, sin, cos, nullptr);
    }
    return 1;
}

// ---- undoable copies ----

namespace {

// The caller's list (present: not empty, every index inside the group) or the sorted
// selection; false when there is none.
bool resolveListCopy(CZlEntGrp& g, const CKIntAr* list, CKIntAr& out) {
    // Only a null list falls back to the selection; a list that is given but empty or out of range
    // fails. The indices are copied to out, so the step does not depend on the caller's list or on
    // later changes to the selection.
    if (list) {
        if (list->ckGetCn() < 1 || !zledit::validList(g, list->ckGetCn(), list->ckGetData())) return false;
        out = *list;
        return true;
    }
    return g.ckSortGetSelAr(out) > 0;
}

// Whether every listed entity gives a copy (the records that remove as many entities as the
// list holds rely on it).
bool allCopyable(CZlEntGrp& g, const CKIntAr& list) {
    for (int i = 0; i < list.ckGetCn(); ++i) {
        // Makes a trial copy that is never added to the group and disposes of it at once.
        CZlEnt* c = g.ckGetEntAt(list.ckGetAt(i))->ckDupZlEnt(&g);
        if (!c) return false;
        c->ckDel();
    }
    return true;
}

// One undoable copy: the backup marks leave the previous copies, the step records param and
// runs copy, the marks go to the last set of copies made. Whether the step began.
template <class Param, class Copy>
int copyStep(CZlEntGrp& g, USHORT type, int child, Param& param, const CKIntAr& list, Copy copy) {
    // Must run before the new step begins, since it records a step of its own. If it did, the copy
    // step is begun with child set to 1 even when the caller passed 0, which ties it to the
    // clearing step.
    const int cleared = g.ckCmdClearSelBackupBit(child);
    if (!g.ckOnCmdBegin(type, cleared || child ? 1 : 0, &param)) {
        // A step that could not begin is still ended, with 0, and no copy is made. backupStep
        // follows the same pattern.
        g.ckOnCmdEnd(0, &param);
        return 0;
    }
    const int before = g.ckGetEntCn();
    copy();
    g.ckOnCmdEnd(1, nullptr);
    const int after = g.ckGetEntCn();
    // Marks only the last set. From 100 entities, four sets of 3 end at 112, so 109 to 111 are
    // marked. The maximum protects the originals when some entities gave no copy: ending at 102,
    // marking starts at 100 and not at 99.
    const int first = std::max(before, after - list.ckGetCn());
    if (after > first) g.ckCmdSetSelBackupBit(first, after - first, 1);
    return 1;
}

} // namespace

int CZlEntGrp::ckCmdCopyMov(const tagDVT2D& move, int child, const CKIntAr* list) {
    CKIntAr l;
    // The arguments are checked before copyStep, so a refused call neither clears the old marks
    // nor records anything. The parameter block points to l, which therefore has to live until
    // copyStep returns.
    if (!zledit::finite(move) || !resolveListCopy(*this, list, l)) return 0;
    CKCmdCopyMovParam param{move, &l};
    return copyStep(*this, CKCmdCopyMov::kType, child, param, l,
                    [&] { ckCopyMov(l.ckGetCn(), l.ckGetData(), move.x, move.y); });
}

int CZlEntGrp::ckCmdCopyRot(const tagDVT2D& base, double sin, double cos, int child, const tagDVT2D* move,
                            const CKIntAr* list) {
    CKIntAr l;
    if (!zledit::finite(base) || !zledit::unitTurn(sin, cos) || (move && !zledit::finite(*move)) ||
        !resolveListCopy(*this, list, l))
        return 0;
    // The record holds a plain vector, so a missing move is stored as (0, 0), which has the same
    // effect.
    CKCmdCopyRotParam param{base, move ? *move : tagDVT2D{0.0, 0.0}, sin, cos, &l};
    return copyStep(*this, CKCmdCopyRot::kType, child, param, l,
                    [&] { ckCopyRot(l.ckGetCn(), l.ckGetData(), &base, sin, cos, move); });
}

int CZlEntGrp::ckCmdCopyMirror(const tagDVT2D pts[2], int child, const CKIntAr* list) {
    CKIntAr l;
    if (!zledit::finite(pts[0]) || !zledit::finite(pts[1]) || !resolveListCopy(*this, list, l)) return 0;
    CKCmdCopyMirrorParam param{{pts[0], pts[1]}, &l};
    return copyStep(*this, CKCmdCopyMirror::kType, child, param, l,
                    [&] { ckCopyMirror(l.ckGetCn(), l.ckGetData(), &pts[0], &pts[1]); });
}

int CZlEntGrp::ckCmdCopyMovArray(int number, const tagDVT2D& step, int child, const CKIntAr* list) {
    CKIntAr l;
    // Fewer than one set is refused here, although ckCopyMovArray accepts zero, so that no step is
    // recorded for a copy that adds nothing.
    if (number < 1 || !zledit::finite(step) || !resolveListCopy(*this, list, l) ||
        !arrayFits(*this, l.ckGetCn(), number))
        return 0;
    CKCmdCopyMovArrayParam param{number, step, &l};
    return copyStep(*this, CKCmdCopyMovArray::kType, child, param, l,
                    [&] { ckCopyMovArray(l.ckGetCn(), l.ckGetData(), number, step.x, step.y, 0); });
}

int CZlEntGrp::ckCmdCopyRotArray(int number, const tagDVT2D& base, double step, int child,
                                 const CKIntAr* list) {
    CKIntAr l;
    if (number < 1 || !zledit::finite(base) || !zledit::finite(step) || !resolveListCopy(*this, list, l) ||
        !arrayFits(*this, l.ckGetCn(), number))
        return 0;
    CKCmdCopyRotArrayParam param{number, base, step, &l};
    return copyStep(*this, CKCmdCopyRotArray::kType, child, param, l,
                    [&] { ckCopyRotArray(l.ckGetCn(), l.ckGetData(), number, &base, step); });
}

int CZlEntGrp::ckCmdCopyArrayRect(int columns, int rows, const tagDVT2D& step, int child,
                                  const CKIntAr* list) {
    CKIntAr l;
    // A single cell is just the originals, so at least two cells are needed for there to be
    // something to copy.
    if (columns < 1 || rows < 1 || int64_t(columns) * rows < 2 || !zledit::finite(step) ||
        !resolveListCopy(*this, list, l) || !arrayFits(*this, l.ckGetCn(), int64_t(columns) * rows - 1))
        return 0;
    CKCmdCopyArrayRectParam param{columns, rows, step, &l};
    return copyStep(*this, CKCmdCopyArrayRect::kType, child, param, l,
                    [&] { ckCopyArrayRect(l.ckGetCn(), l.ckGetData(), columns, rows, step.x, step.y); });
}

int CZlEntGrp::ckCmdCopyScale(const tagDVT2D& base, double f, int child, const CKIntAr* list) {
    CKIntAr l;
    if (!zledit::finite(base) || !zledit::finite(f) || !resolveListCopy(*this, list, l)) return 0;
    CKCmdCopyScaleParam param{base, f, &l};
    return copyStep(*this, CKCmdCopyScale::kType, child, param, l,
                    [&] { ckCopyScale(l.ckGetCn(), l.ckGetData(), &base, f); });
}

int CZlEntGrp::ckCmdCopyLayer(int layer, int relative, int show, int child, const CKIntAr* list) {
    CKIntAr l;
    if (!resolveListCopy(*this, list, l)) return 0;
    CKCmdCopyLayerParam param{layer, relative ? 1 : 0, &l};
    return copyStep(*this, CKCmdCopyLayer::kType, child, param, l,
                    [&] { ckCopyLayer(l.ckGetCn(), l.ckGetData(), layer, relative, show); });
}

int CZlEntGrp::ckCmdCopyMagnify(const tagDVT2D& move, const tagDVT2D& base, double f, int child,
                                const CKIntAr* list) {
    CKIntAr l;
    // allCopyable stands last because it duplicates every listed entity; the cheaper checks get
    // the chance to refuse first.
    if (!zledit::finite(move) || !zledit::finite(base) || !zledit::invertibleScale(f) ||
        !resolveListCopy(*this, list, l) || !allCopyable(*this, l))
        return 0;
    CKCmdMagnifyParam param{move, base, f, &l};
    return copyStep(*this, CKCmdCopyMagnify::kType, child, param, l, [&] {
        // The count before copying is the index of the first new entity, so the scaling below
        // reaches the copies and leaves the originals as they are.
        const int first = ckGetEntCn(), n = l.ckGetCn();
        ckCopyMov(n, l.ckGetData(), move.x, move.y);
        std::vector<int> copies;
        for (int i = first; i < ckGetEntCn(); ++i)
            copies.push_back(i);
        // Scales after the move, so the move is magnified too: with base 0, move 5 and factor 2, a
        // point at x = 1 ends at 12. ckCmdCopyTrans scales first and would put it at 7.
        ckScale(int(copies.size()), copies.data(), &base, f);
    });
}

int CZlEntGrp::ckCmdCopyTrans(const tagDVT2D& base, const tagDVT2D& move, double f, double angle, int mirrorY,
                              int mirrorX, int child, const CKIntAr* list) {
    CKIntAr l;
    if (!zledit::finite(base) || !zledit::finite(move) || !zledit::invertibleScale(f) ||
        !zledit::finite(angle) || !resolveListCopy(*this, list, l) || !allCopyable(*this, l))
        return 0;
    CKCmdMoveTransParam param{base, move, f, angle, mirrorY, mirrorX, &l};
    return copyStep(*this, CKCmdCopyTrans::kType, child, param, l, [&] {
        ckCopyTrans(l.ckGetCn(), l.ckGetData(), &base, &move, f, angle, mirrorY, mirrorX);
    });
}

// ---- selection-backup marks ----

namespace {

// One step of the attribute record (type 48) that gives the listed entities the backup bit
// of flag; whether it began.
int backupStep(CZlEntGrp& g, const CKIntAr& list, WORD flag, int child) {
    _CZlEntAttr attr;
    attr.m_wFlag = flag;
    _CZlEntAttrMAP map;
    // The map confines the change to the backup bit; the flag in attr then says whether that bit
    // is set or cleared, so other attributes of the entities stay untouched.
    map.ckInitSelBackupBitOnly();
    map.m_by[_CZlEntAttrMAP::SELBACKUP] = ZLMAP_CHECKED;
    CKCmdEntAttrParam data{&attr, &map, &list};
    if (!g.ckOnCmdBegin(CKCmdEntAttrX::kType, child, &data)) {
        g.ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = g.ckChxCZlEntAttr(list.ckGetCn(), list.ckGetData(), attr, map);
    g.ckOnCmdEnd(ok, &data);
    return ok;
}

} // namespace

int CZlEntGrp::ckCmdClearSelBackupBit(int child) {
    if (!_CKMVar::sm_nMode_SelRestore) return 0;
    CKIntAr list;
    for (int i = 0; i < ckGetEntCn(); ++i)
        if (m_entAr[size_t(i)]->m_wFlag & _CZlEntAttr::SELBACKUP) list.kInc(i);
    // Zero also means there was nothing to clear. copyStep relies on this to tell whether a step
    // was recorded ahead of its own.
    if (list.ckGetCn() == 0 || !backupStep(*this, list, 0, child)) return 0;
    _ckRecountBackupSel();
    return 1;
}

int CZlEntGrp::ckCmdSetSelBackupBit(int first, int count, int child) {
    if (!_CKMVar::sm_nMode_SelRestore) return 0;
    // A start at or past the end counts as done, with no step recorded.
    if (first >= ckGetEntCn()) return 1;
    if (first < 0 || count < 1) return 0;
    // Adds in 64 bits, so a very large count is cut to the end of the group instead of
    // overflowing.
    const int end = int(std::min<int64_t>(int64_t(first) + count, ckGetEntCn()));
    CKIntAr list;
    for (int i = first; i < end; ++i)
        list.kInc(i);
    if (!backupStep(*this, list, _CZlEntAttr::SELBACKUP, child)) return 0;
    _ckRecountBackupSel();
    return 1;
}

// Rebuilds the tally from the flags: m_selWork1 gets the number of marked entities and m_selWork2
// the index of the first one, or -1 if there is none. Call it after each change to the marks.
void CZlEntGrp::_ckRecountBackupSel() {
    if (_CKMVar::sm_nMode_SelRestore != 1) return;
    m_selWork1 = 0;
    m_selWork2 = -1;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        if (!(m_entAr[size_t(i)]->m_wFlag & _CZlEntAttr::SELBACKUP)) continue;
        // The old count is compared, so the index is stored for the first marked entity only:
        // marks at 4, 7 and 9 give a count of 3 and index 4.
        if (m_selWork1++ == 0) m_selWork2 = i;
    }
    m_selPick.backupKind = m_selWork1 > 0 ? 2 : 0;
}

// The identifier bracket (ckAppendEntID_Begin, ckAppendEntID_End) is with the parameter
// numbering (db/special/param_grp.cpp).
