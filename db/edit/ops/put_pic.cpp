// Placing every entity of another database (a loaded picture or symbol file) into this group,
// mirrored, scaled, turned and moved, without undo and as one add step.

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/ent_grp_db.h"
#include "db/core/entity.h"
#include "db/core/head.h"
#include "db/core/prop.h"
#include "db/edit/ops/transform_util.h"
#include "db/geom/point_transform.h"
#include "db/special/block.h"
#include "db/special/ole_ent.h"
#include "db/special/symb.h"
#include "db/text/dim.h"
#include "db/text/font.h"
#include "db/text/font_table.h"

#include <algorithm>

namespace {

using zledit::CurrentDb;
using zledit::TransCounter;

constexpr int kPutSymbType = 27;
constexpr int kPutOleType = 48;
constexpr int kPutBlockType = 99;
constexpr BYTE kPutModeNormal = 1;

// Left out of a symbol placement: references and parametric entities.
bool leftOutOfSymbol(int type) { return type == 28 || type == 29 || type == 44 || type == 45 || type == 70; }

// An OLE entity is duplicated for the document of the receiving group, the others for the group
// itself. The result may be null, which place checks.
CZlEnt* putDuplicate(CZlEnt* e, CZlEntGrp& to) {
    if (e->ckType() == kPutOleType) return static_cast<CZlOleEnt*>(e)->ckDupOLE(to.thisDbBase()->thisDbDoc(), 1);
    return static_cast<CZlEnt*>(e->ckDup(&to));
}

} // namespace

// Rewrites font numbers that refer to the table `from` into numbers of this drawing's table. Run
// it once per placed entity, as a second run would read the new number as one of `from`. Returns
// the changed records, not entities: one entity can have two.
int CZlEntGrp::ckModifyCZlFont(int first, int last, const CZlFont& from) {
    if (!m_pBase) return 0;
    // Both bounds are clamped to the group, so a range that lies outside it changes nothing and
    // returns 0.
    last = std::min(last, ckGetEntCn() - 1);
    int changed = 0;
    for (int i = std::max(first, 0); i <= last; ++i) {
        CZlEnt* e = ckGetEntAt(i);
        for (int which = 0; which < 2; ++which)
            if (_CZlFont* rec = e->ckVGet_CZlFont(which)) {
                const int old = rec->m_iFont;
                CZlFont::s_ckGetDesZlFontType(m_pBase->theZlFont(), from, rec->m_iFont);
                if (rec->m_iFont != old) ++changed;
            }
    }
    return changed;
}

// Appends transformed copies at the end of the group, so they form the run first to last that the
// later steps work on. Returns how many were added, or 0 when the input is refused.
int CZlEntGrp::ckPutPicSym(CZlBase* source, CZlEnt* symbol, const tagDVT2D& basePt, double scale, double sin,
                           double cos, double dx, double dy, int mirrorY, int mirrorX, int asSymbol, int setLayer,
                           USHORT layer, int select, double unitLen, CKDReg2D* region, int useOrigin) {
    CZlEntGrp* from = source ? source->thisEntGrp() : nullptr;
    // The group can't be its own source: the loop below would keep reading the entities it
    // appends.
    if (!from || !m_pBase || from == this || !zledit::finite(basePt) || !zledit::finite(dx) || !zledit::finite(dy) ||
        !zledit::invertibleScale(scale) || !zledit::unitTurn(sin, cos))
        return 0;
    tagDVT2D base = basePt;
    // Moves the source so that its own base point lands on basePt, and ignores the dx and dy
    // passed in. With origin (10,0) and basePt (50,20) the move is 40, 20 and the base is (10,0).
    if (useOrigin) {
        const tagDVT2D origin = source->theZlRef().m_vtBase;
        dx = basePt.x - origin.x;
        dy = basePt.y - origin.y;
        base = origin;
    }
    const int first = ckGetEntCn();
    {
        // This and the counter last until the end of the inner block; the font, layer and region
        // steps run after both are gone.
        CurrentDb current(m_pBase);
        ckAppendEntID_Begin(m_pBase->m_iParamCn);
        TransCounter counter(m_pBase, true);
        // Room for at least 1024 more entities, or for the whole source plus a symbol passed
        // separately. What isn't used is given back after the loop.
        m_entAr.reserve(m_entAr.size() + size_t(std::max(from->ckGetEntCn() + 1, 1024)));
        const int kind = _kGetTransType(scale, sin, cos, dx, dy, 1e-6);
        const double myUnit = zlgrp::envUnitLength(m_pBase);
        bool members = false;
        auto place = [&](CZlEnt* e, bool firstOfPass) {
            // Only the entity that opens the pass may be a symbol. If symbol is given it takes
            // that place, so a symbol found in the source is then skipped and can't be placed
            // twice.
            if (asSymbol) {
                const int type = e->ckType();
                if (type == kPutSymbType && !firstOfPass) return;
                if (leftOutOfSymbol(type)) return;
            }
            CZlEnt* c = putDuplicate(e, *this);
            if (!c) return;
            // Dimensions are converted only when a positive unit is given that differs from this
            // drawing's. One that can't be recalculated gets its text flag set instead, and a
            // block passes the change on to its members.
            if (unitLen > 0.0 && unitLen != myUnit) {
                if (c->ckIsDimEnt()) {
                    auto* d = static_cast<CZlDim*>(c);
                    if (!d->ckReCalcNewUnitBase(this, unitLen)) d->m_dimAttr.ckSetDimA_textFlag(1);
                } else if (c->ckType() == kPutBlockType) {
                    if (CZlEntGrp* g = zlgrp::memberGrp(c)) g->ckReCalcDimNewUnitBase(unitLen, 0);
                }
            }
            // A copy goes to the mirror calls, so base stays the same for the transformation below
            // and for the entities that follow. Mirroring is done first, before scale, turn and
            // move.
            tagDVT2D b = base;
            if (mirrorY) c->ckMirror(&b, 0.0, 1.0, this);
            if (mirrorX) c->ckMirror(&b, 1.0, 0.0, this);
            zledit::transSRM(c, kind, base, scale, sin, cos, dx, dy, this);
            // Once the symbol has been placed, everything after it is stamped as its member;
            // entities placed before keep what they had.
            if (asSymbol && c->ckType() == kPutSymbType) members = true;
            if (members) c->m_bySymb = c->ckType() == kPutSymbType ? kPutModeNormal : 1;
            c->_ckSelOff();
            ckInc(c, 1, 0, nullptr);
        };
        bool firstOfPass = true;
        if (asSymbol && symbol) {
            place(symbol, true);
            firstOfPass = false;
        }
        for (int i = 0; i < from->ckGetEntCn(); ++i) {
            place(from->ckGetEntAt(i), firstOfPass);
            firstOfPass = false;
        }
        m_entAr.shrink_to_fit();
        ckAppendEntID_End();
    }
    const int last = ckGetEntCn() - 1;
    if (last < first) return 0;
    // Must come before the regions are calculated, as the copied texts still have font numbers of
    // the source's table.
    ckModifyCZlFont(first, last, source->theZlFont());
    if (setLayer) ckSetLayer(first, last, layer);
    if (select) ckIncSel(first, last);
    // Texts measure with this drawing's fonts.
    CKDReg2D all;
    all.kPreReg();
    for (int i = first; i <= last; ++i) {
        CKDReg2D one;
        one.kPreReg();
        ckGetEntAt(i)->ckCalReg2D(&one, this);
        all.kExpand(one);
    }
    ckReGetReg2D(nullptr, 1);
    if (region) *region = all;
    return last - first + 1;
}

int CZlEntGrp::ckCmdPutPic(CZlBase* source, int child, int* count, const tagDVT2D& basePt, double scale, double sin,
                           double cos, double dx, double dy, int mirrorY, int mirrorX, int setLayer, USHORT layer,
                           int select, double unitLen, CKDReg2D* region, int useOrigin) {
    if (count) *count = 0;
    if (!source || !ckOnCmdBegin(1, child, nullptr)) {
        // Ends the command only if it was tried: with a null source ckOnCmdBegin was never called.
        if (source) ckOnCmdEnd(0, nullptr);
        return 0;
    }
    const int n = ckPutPicSym(source, nullptr, basePt, scale, sin, cos, dx, dy, mirrorY, mirrorX, 0, setLayer, layer,
                              select, unitLen, region, useOrigin);
    ckOnCmdEnd(n > 0 ? 1 : 0, nullptr);
    if (count) *count = n;
    return n > 0 ? 1 : 0;
}

// Places the source as one symbol and turns it into a block. Modes other than 1, 3 and 5 are
// refused before a command begins.
int CZlEntGrp::ckCmdPutSym(CZlBase* source, CZlEnt* symbol, const CZlProp* props, int mode, int child, int* count,
                           const tagDVT2D& basePt, double scale, double sin, double cos, double dx, double dy,
                           int mirrorY, int mirrorX, int setLayer, USHORT layer, int select, double unitLen,
                           CKDReg2D* region, int useOrigin) {
    if (count) *count = 0;
    if (mode != 1 && mode != 3 && mode != 5) return 0;
    // For modes 3 and 5 without a requested selection, the new entities are selected during the
    // work and the whole selection is cleared at the end.
    const bool forced = !select && mode != kPutModeNormal;
    if (!source || !ckOnCmdBegin(1, child, nullptr)) {
        if (source) ckOnCmdEnd(0, nullptr);
        return 0;
    }
    const int first = ckGetEntCn();
    const int n = ckPutPicSym(source, symbol, basePt, scale, sin, cos, dx, dy, mirrorY, mirrorX, 1, setLayer, layer,
                              select || forced, unitLen, region, useOrigin);
    if (count) *count = n;
    // A symbol, if there is one, is the first entity placed. Otherwise the copies stay as loose
    // entities, and the command still counts as done.
    auto* placed = n > 0 ? dynamic_cast<CZlSymb*>(ckGetEntAt(first)) : nullptr;
    if (placed) {
        // With useOrigin the source's base was moved exactly onto basePt; otherwise basePt itself
        // has moved along by dx, dy.
        placed->m_vtIns = useOrigin ? basePt : tagDVT2D{basePt.x + dx, basePt.y + dy};
        if (props && props->ckGetCn() > 0) {
            // The symbol gets its own copy, so the caller keeps props, and the option bit is set
            // along with it.
            placed->m_pProp = props->ckDup();
            placed->m_byOpt |= CZlEnt::OPT_PROP;
        }
        // The symbol and its members become a block (popped-in members stay in front of it),
        // which takes the requested mode in its mode bits.
        placed->m_bySymb = kPutModeNormal;
        placed->ckCalReg2D(nullptr, this);
        // The block is looked up at the end of the group, not at first, where the symbol stood
        // before the conversion.
        if (_coConvSymb2Block(first))
            if (CZlBlock* blk = CZlBlock::s_ckAsBlock(ckGetEntAt(ckGetEntCn() - 1)))
                if (mode != kPutModeNormal) blk->coSetBlkModeI(_CTvSymb::s_ckSymbModeToIndex(BYTE(mode)));
        ckReBuildGrpCnAr(1);
    }
    // Judged by the size of the group, since the conversion merges the entities. count still tells
    // how many were placed before it.
    const bool added = ckGetEntCn() > first;
    ckOnCmdEnd(added ? 1 : 0, nullptr);
    if (added && forced) ckSelOffAll();
    return added ? 1 : 0;
}

// Replaces each OLE entity by a duplicate made for doc and keeps the old one if that fails. The
// member stamp comes last so that the replacements get it too.
void CZlEntGrp::_ckPostReadSymb(CZilDocBase* doc, int member) {
    for (int i = 0, n = ckGetEntCn(); i < n; ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || e->ckType() != kPutOleType) continue;
        if (CZlOleEnt* copy = static_cast<CZlOleEnt*>(e)->ckDupOLE(doc, 3)) ckChxCZlEnt(i, copy, 0);
    }
    if (!member) return;
    for (CZlEnt* e : m_entAr)
        if (e) e->m_bySymb = 1;
}
