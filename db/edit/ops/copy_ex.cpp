// Copies and moves of another drawing's selection into this group: fonts, dimension text
// offsets, length units and OLE objects are adapted to this drawing on the way. The move
// records an add step here and a delete step in the source's own history.

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/ent_grp_db.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/edit/ops/symb_support.h"
#include "db/edit/ops/transform_util.h"
#include "db/special/ole_ent.h"
#include "db/text/dim.h"
#include "db/text/font.h"
#include "db/text/font_table.h"

#include <vector>

namespace {

using zledit::CurrentDb;
using zledit::TransCounter;

constexpr int kExSymbType = 27;
constexpr int kExOleType = 48;
constexpr int kExBlockType = 99;
constexpr BYTE kExModeAbove = 3;
// Flag bits a copy keeps: construction line, markup, popped in.
constexpr WORD kExKeep = _CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::POPIN;

// How the copies land: mirrors about base (horizontal line, then vertical line), scale and
// turn about base, then the move.
struct ExPlace {
    tagDVT2D base{0.0, 0.0};
    double dx = 0.0, dy = 0.0;
    double f = 1.0, sin = 0.0, cos = 1.0;
    bool turn = false, scale = false;
    int mirrorY = 0, mirrorX = 0;

    void apply(CZlEnt* c, CZlEntGrp* g) const {
        tagDVT2D b = base;
        if (mirrorY) c->ckMirror(&b, 0.0, 1.0, g);
        if (mirrorX) c->ckMirror(&b, 1.0, 0.0, g);
        if (scale) c->ckScale(&b, f, g);
        if (turn) c->ckRotate(&b, sin, cos, g);
        c->ckMove(dx, dy);
    }
};

ExPlace movePlace(double dx, double dy, const tagDVT2D* base, double angle) {
    ExPlace p;
    p.dx = dx;
    p.dy = dy;
    if (angle != 0.0) {
        p.turn = true;
        if (base) p.base = *base;
        zledit::turnOf(angle, p.sin, p.cos);
    }
    return p;
}

// One pass of copies of the listed entities of from (another drawing's group) appended to to.
class ExCopier {
public:
    ExCopier(CZlEntGrp& to, CZlBase* source, CZlEntGrp& from, const ExPlace& place, bool select)
        : m_to(to), m_dst(to.thisDbBase()), m_src(source), m_from(from), m_place(place), m_select(select) {
        m_offFrom = m_src->ckGetCZlEnv()->m_dDimTxtOff;
        m_offTo = m_dst->ckGetCZlEnv()->m_dDimTxtOff;
        m_unitFrom = zlgrp::envUnitLength(m_src);
        m_unitTo = zlgrp::envUnitLength(m_dst);
    }

    // With symbols a listed symbol takes its listed members along (they keep their state
    // byte, pop-in bit and drawing groups); other copies leave any symbol. copied (when
    // given) receives the source indexes whose copy was made.
    void run(int n, const int* list, bool symbols, CKIntAr* copied) {
        for (int k = 0; k < n; ++k) {
            CZlEnt* c = make(list[k], false);
            const bool symbol = symbols && c && c->ckType() == kExSymbType;
            if (c) {
                if (symbols && !symbol) {
                    c->m_wFlag &= WORD(~_CZlEntAttr::POPIN);
                    c->m_bySymb = 0;
                }
                append(c, list[k], copied);
            }
            if (!symbol) continue;
            for (int prev = list[k]; k + 1 < n && continuesRun(prev, list[k + 1]); prev = list[k]) {
                ++k;
                if (CZlEnt* m = make(list[k], true)) append(m, list[k], copied);
            }
        }
    }

private:
    // Every entity after prev up to next is a member and none is a symbol.
    bool continuesRun(int prev, int next) {
        if (next <= prev) return false;
        for (int k = prev + 1; k <= next; ++k) {
            CZlEnt* e = m_from.ckGetEntAt(k);
            if (!e || !e->m_bySymb || e->ckType() == kExSymbType) return false;
        }
        return true;
    }

    CZlEnt* duplicate(CZlEnt* e) {
        if (e->ckType() == kExOleType) return static_cast<CZlOleEnt*>(e)->ckDupOLE(m_dst->thisDbDoc(), 3);
        return e->ckDupZlEnt(&m_to);
    }

    CZlEnt* make(int index, bool member) {
        CZlEnt* e = m_from.ckGetEntAt(index);
        CZlEnt* c = e ? duplicate(e) : nullptr;
        if (!c) return nullptr;
        c->m_wFlag &= kExKeep;
        for (int which = 0; which < 2; ++which)
            if (_CZlFont* rec = c->ckVGet_CZlFont(which))
                CZlFont::s_ckGetDesZlFontType(m_dst->theZlFont(), m_src->theZlFont(), rec->m_iFont);
        if (m_offFrom != m_offTo && c->ckIsDimEnt()) static_cast<CZlDim*>(c)->ckOnEnvTextOffsetChx(m_offFrom, m_offTo);
        m_place.apply(c, &m_to);
        if (!member) {
            c->m_wGroup = 0;
            if (m_unitFrom != m_unitTo) newUnit(c);
        }
        return c;
    }

    void newUnit(CZlEnt* c) {
        if (c->ckIsDimEnt()) {
            static_cast<CZlDim*>(c)->ckReCalcNewUnitBase(&m_to, m_unitFrom);
        } else if (c->ckType() == kExBlockType) {
            if (CZlEntGrp* g = zlgrp::memberGrp(c)) g->ckReCalcDimNewUnitBase(m_unitFrom, 0);
        }
    }

    void append(CZlEnt* c, int from, CKIntAr* copied) {
        c->_ckSelOff();
        const int at = m_to.ckInc(c, 1, 0, nullptr);
        if (m_select) m_to.ckIncSel(at);
        if (copied) copied->kInc(from);
    }

    CZlEntGrp& m_to;
    CZlBase* m_dst;
    CZlBase* m_src;
    CZlEntGrp& m_from;
    ExPlace m_place;
    bool m_select;
    double m_offFrom = 0.0, m_offTo = 0.0, m_unitFrom = 1.0, m_unitTo = 1.0;
};

// The copy pass under the drawing's transform counter and identifier bracket.
void copyExPass(CZlEntGrp& to, CZlBase* source, CZlEntGrp& from, const CKIntAr& list, const ExPlace& place,
                bool select, bool symbols, CKIntAr* copied) {
    CurrentDb current(to.thisDbBase());
    TransCounter counter(to.thisDbBase(), true);
    to.ckAppendEntID_Begin(-1);
    ExCopier(to, source, from, place, select).run(list.ckGetCn(), list.ckGetData(), symbols, copied);
    to.ckAppendEntID_End();
}

bool sourceOk(CZlEntGrp& to, CZlBase* source) {
    return source && to.thisDbBase() && source->thisEntGrp() && (source != to.thisDbBase() || source->thisEntGrp() != &to);
}

// The source selection filtered for a copy or a move; false when nothing is left.
bool exList(CZlBase* source, int move, CKIntAr& list) {
    CKIntAr sorted;
    if (source->thisEntGrp()->ckSortGetSelAr(sorted) < 1) return false;
    return source->ckIsSymbEditAbleSatellite(sorted, &list, move) && list.ckGetCn() > 0;
}

// The add step here (refused, nothing copied, when it cannot begin); a move then deletes the
// source entities that were copied as a step of the source's history.
int exStep(CZlEntGrp& to, CZlBase* source, int child, int move, const ExPlace& place, bool select) {
    if (!sourceOk(to, source)) return 0;
    CKIntAr list;
    if (!exList(source, move, list)) return 0;
    if (!to.ckOnCmdBegin(1, child, nullptr)) {
        to.ckOnCmdEnd(0, nullptr);
        return 0;
    }
    CKIntAr copied;
    copyExPass(to, source, *source->thisEntGrp(), list, place, select, true, &copied);
    to.ckOnCmdEnd(1, nullptr);
    // An entity whose copy could not be made stays in the source.
    if (move && copied.ckGetCn() > 0) source->thisEntGrp()->ckCmdDel(&copied, 0, nullptr, child);
    return 1;
}

} // namespace

int CZlEntGrp::ckCopyMovEx(CZlBase* source, CZlEntGrp* from, int n, const int* list, double dx, double dy,
                           int select, const tagDVT2D* base, double angle) {
    if (!source || !from || !m_pBase || !zledit::validList(*from, n, list)) return 0;
    CKIntAr l;
    for (int k = 0; k < n; ++k) l.kInc(list[k]);
    copyExPass(*this, source, *from, l, movePlace(dx, dy, base, angle), select != 0, true, nullptr);
    return 1;
}

int CZlEntGrp::ckCmdCopyMovEx(CZlBase* source, const tagDVT2D& move, int child, int select, const tagDVT2D* base,
                              double angle) {
    if (!zledit::finite(move) || !zledit::finite(angle) || (base && !zledit::finite(*base))) return 0;
    return exStep(*this, source, child, 0, movePlace(move.x, move.y, base, angle), select != 0);
}

int CZlEntGrp::ckCmdMoveEx(CZlBase* source, const tagDVT2D& move, int child, const tagDVT2D* base, double angle) {
    if (!zledit::finite(move) || !zledit::finite(angle) || (base && !zledit::finite(*base))) return 0;
    return exStep(*this, source, child, 1, movePlace(move.x, move.y, base, angle), true);
}

namespace {

ExPlace transPlace(const tagDVT2D& base, const tagDVT2D& move, double f, double angle, int mirrorY, int mirrorX) {
    ExPlace p;
    p.base = base;
    p.dx = move.x;
    p.dy = move.y;
    p.f = f;
    p.scale = true;
    p.turn = true;
    zledit::turnOf(angle, p.sin, p.cos);
    p.mirrorY = mirrorY;
    p.mirrorX = mirrorX;
    return p;
}

bool transArgs(const tagDVT2D& base, const tagDVT2D& move, double f, double angle) {
    return zledit::finite(base) && zledit::finite(move) && zledit::invertibleScale(f) && zledit::finite(angle);
}

} // namespace

int CZlEntGrp::ckCmdCopyTransEx(CZlBase* source, const tagDVT2D& base, const tagDVT2D& move, double f, double angle,
                                int mirrorY, int mirrorX, int child) {
    if (!transArgs(base, move, f, angle)) return 0;
    return exStep(*this, source, child, 0, transPlace(base, move, f, angle, mirrorY, mirrorX), true);
}

int CZlEntGrp::ckCmdMoveTransEx(CZlBase* source, const tagDVT2D& base, const tagDVT2D& move, double f, double angle,
                                int mirrorY, int mirrorX, int child) {
    if (!transArgs(base, move, f, angle)) return 0;
    return exStep(*this, source, child, 1, transPlace(base, move, f, angle, mirrorY, mirrorX), true);
}

// ---- symbols in mode above ----

int CZlEntGrp::ckCmdCopyMovSymbEx(CZlBase* source, const CKIntAr& list, const tagDVT2D& move, int child,
                                  int select, const tagDVT2D* base, double angle) {
    if (!sourceOk(*this, source) || !zledit::finite(move) || !zledit::finite(angle) ||
        (base && !zledit::finite(*base)))
        return 0;
    CZlEntGrp& from = *source->thisEntGrp();
    if (list.ckGetCn() < 1 || !zledit::validList(from, list.ckGetCn(), list.ckGetData())) return 0;
    TransCounter counter(m_pBase, true);
    if (!ckOnCmdBegin(1, child, nullptr)) {
        ckOnCmdEnd(0, nullptr);
        return 0;
    }
    // Plain copies: the members keep their state byte and follow the symbol's copy.
    const int first = ckGetEntCn();
    copyExPass(*this, source, from, list, movePlace(move.x, move.y, base, angle), select != 0, false, nullptr);
    CKIntAr crossed;
    std::vector<CZlEnt*> outside, inside;
    zlsymb::trimCopies(*this, first, crossed, outside, inside);
    ckOnCmdEnd(1, nullptr);
    _ckSymbCopyFollowUp(crossed, outside, inside);
    return 1;
}

namespace {

// The source's sorted selection with the members of its symbols, without popped-in members,
// when its first entity is a symbol in mode above; false otherwise.
bool aboveSymbolList(CZlBase* source, CKIntAr& list) {
    CZlEntGrp& from = *source->thisEntGrp();
    from.ckSelSymbMembers();
    CKIntAr sorted;
    if (from.ckSortGetSelAr(sorted) < 1) return false;
    CZlEnt* e = from.ckGetEntAt(sorted[0]);
    if (!e || e->ckType() != kExSymbType || e->m_bySymb != kExModeAbove) return false;
    from._ckCopySymbPre(sorted.ckGetCn(), sorted.ckGetData(), list);
    return true;
}

} // namespace

int CZlEntGrp::ckCmdCopyMovSymbEx(CZlBase* source, const tagDVT2D& move, int child, int select,
                                  const tagDVT2D* base, double angle) {
    if (!sourceOk(*this, source)) return 0;
    CKIntAr list;
    if (!aboveSymbolList(source, list)) return ckCmdCopyMovEx(source, move, child, select, base, angle);
    return ckCmdCopyMovSymbEx(source, list, move, child, select, base, angle);
}

int CZlEntGrp::ckCmdMoveSymbEx(CZlBase* source, const tagDVT2D& move, int child, const tagDVT2D* base,
                               double angle) {
    if (!sourceOk(*this, source)) return 0;
    CKIntAr list;
    if (!aboveSymbolList(source, list)) return ckCmdMoveEx(source, move, child, base, angle);
    if (!ckCmdCopyMovSymbEx(source, list, move, child, 1, base, angle)) return 0;
    // The symbol leaves the source; the pieces it hid there become ordinary entities again.
    source->thisEntGrp()->ckCmdDelSymb(nullptr, child, nullptr);
    return 1;
}
