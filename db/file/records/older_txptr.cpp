// Balloons and markers for older revisions: the plain entities that draw them, written as a
// symbol with members, or gathered into a block.

#include "db/file/records/older_write.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/marker.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

// Breaks balloons and markers down into outline pieces, a leader line and texts, then either
// writes them as records or gathers them in a block. txPointerParts builds the pieces for both
// paths; ckChxDTxPointer2Symb writes them behind a symbol record, and _ckDup2Block moves them into
// a new block. The symbol names draw on counters that last for the whole process, so
// ckChxDTxPointer2Symb must be called with a null file and null entity to restart the numbering.
std::map<int, int>& txSymbCounters() {
    static std::map<int, int> counters;
    return counters;
}

// The symbol name of the next conversion of the type, numbered from 0 per name.
QString txSymbName(int type) {
    const char* form = type == 23 ? "Baln_" : type == 24 ? "Makr_" : type == 56 ? "Baln2_" : "Makr2_";
    // The number is taken before the increment: the first two names of type 23 are Baln_0000 and
    // Baln_0001.
    const int n = txSymbCounters()[type]++;
    return QString::fromLatin1(form) + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

double paperScaleOf(CZlBase* base) {
    double s = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}

} // namespace

bool zlolder::txPointerParts(CZlBase* base, CZlEnt* e, std::vector<CZlEnt*>& out, bool forBlock,
                             tagDVT2D* tip) {
    auto* ptr = dynamic_cast<CZlTxPtrEnt*>(e);
    auto* baln = dynamic_cast<CZlBaln*>(e);
    auto* marker = dynamic_cast<CZlMarker*>(e);
    if (!ptr || (!baln && !marker)) return false;
    const double scale = paperScaleOf(base);
    CZlSubGrp outline;
    tagDVT2D textAt;
    if (baln) {
        baln->_ckGetMarkDrawSub(&outline, scale);
        textAt = baln->m_vtCentre;
        if (tip) *tip = baln->m_vtTip;
    } else {
        marker->_ckGetMarkDrawSub(&outline, scale);
        textAt = marker->m_vtPos;
        if (tip) *tip = marker->m_vtPos;
    }
    _CZlEntAttr lineAttr = *e;
    lineAttr.m_byLType = 1;
    if (forBlock) {
        lineAttr.m_wFlag &= WORD(~(_CZlEntAttr::CLINE | _CZlEntAttr::SELECTED));
        lineAttr.m_mcColor2 = MCOLOR();
        lineAttr.m_byPen2 = 0;
    }
    // Remembers where this call's entities begin, so that the marking at the end leaves alone what
    // the caller already had in out.
    const size_t first = out.size();
    outline.coDup2EntAr(out, lineAttr);
    if (baln) {
        const tagDVT2D t = baln->m_vtTip, c = baln->m_vtCentre;
        tagDVT2D end = baln->m_vtLeadEnd;
        // A leader drawn to the centre ends on the outline's circle.
        const double d = std::hypot(c.x - t.x, c.y - t.y);
        const double r = baln->m_dSize * scale * 0.5;
        // With the centre at (10, 0), the tip at (0, 0), size 8 and scale 1, r is 4 and d is 10,
        // so the end moves to (6, 0). A tip on or inside the circle leaves the end at the centre.
        if (std::hypot(end.x - c.x, end.y - c.y) <= 1e-6 && d > r)
            end = {c.x - (c.x - t.x) * r / d, c.y - (c.y - t.y) * r / d};
        // A leader whose ends coincide is left out.
        if (std::hypot(end.x - t.x, end.y - t.y) > 1e-6) {
            const tagDVT2D pts[2] = {t, end};
            out.push_back(new CZlLlin(lineAttr, 2, pts, baln->m_dTermSize, baln->m_byTermKind));
        }
    }
    _CZlEntAttr textAttr = lineAttr;
    // Taken from e and not from lineAttr, whose line type was forced to 1 and whose second colour
    // and pen are cleared for a block.
    textAttr.m_byLType = e->m_byLType;
    textAttr.m_mcColor1 = e->m_mcColor2;
    textAttr.m_byPen1 = e->m_byPen2;
    const QString& s = ptr->m_str;
    // A break mark at index 0, or none, gives a single text holding the whole string. For a mark
    // at index 2, left(2) and mid(3) drop the mark itself.
    const int brk = int(s.indexOf(QChar(0xE084)));
    if (brk > 0) {
        // The first row above the text point and the rest below, as the entity draws them.
        const double half = ptr->m_font.m_dLinePitch * scale / 2;
        _CZlFont upper = ptr->m_font, lower = ptr->m_font;
        upper.m_byPlace = 4;
        lower.m_byPlace = 6;
        out.push_back(new CZlAText(textAttr, {textAt.x, textAt.y + half}, upper, s.left(brk)));
        out.push_back(new CZlAText(textAttr, {textAt.x, textAt.y - half}, lower, s.mid(brk + 1)));
    } else {
        out.push_back(new CZlAText(textAttr, textAt, ptr->m_font, s));
    }
    for (size_t i = first; i < out.size(); ++i)
        out[i]->m_bySymb = forBlock ? 0 : 1;
    return true;
}

// Returns 2 once the records are written and 0 when nothing was written, in which case the caller
// still has to write the entity.
int CZlEntGrp::ckChxDTxPointer2Symb(plat::CFile* file, CZlEnt* ent, int rev, int symbMode) {
    if (!file && !ent) {
        txSymbCounters().clear();
        return 0;
    }
    if (!file || !ent) return 0;
    const int type = ent->ckType();
    auto* ptr = dynamic_cast<CZlTxPtrEnt*>(ent);
    if (!ptr || ((type == 23 || type == 24) && ptr->ckIsCompatible())) return 0;
    std::vector<CZlEnt*> made;
    tagDVT2D tip{0.0, 0.0};
    const bool ok = zlolder::txPointerParts(thisDbBase(), ent, made, false, &tip);
    // Takes ownership before the result is checked, so the pieces are freed on the early return
    // and also when a write throws.
    std::vector<std::unique_ptr<CZlEnt, CKObjZilDel>> parts;
    for (CZlEnt* p : made)
        parts.emplace_back(p);
    if (!ok) return 0;
    const int mode = zlOlderRecordMode(rev);
    // Here the pieces go out in member form without a symbol record of their own, and no name is
    // used up.
    if (symbMode == 2) {
        for (auto& p : parts)
            _ckWriteEntRecord(this, p.get(), mode, file, 2);
        return 2;
    }
    // An entity that is already symbolized gets no new symbol; its pieces follow as members only.
    if (!ent->ckIsSymbolized()) {
        std::unique_ptr<CZlEnt, CKObjZilDel> symb(zlolder::olderSymbol(*this, tip, txSymbName(type)));
        _ckWriteEntRecord(this, symb.get(), mode, file, 0);
    }
    // The members must come straight after the symbol record, since members are recognised by
    // their position and by the mark 1 set in txPointerParts.
    for (auto& p : parts)
        _ckWriteEntRecord(this, p.get(), mode, file, 0);
    return 2;
}

// Returns a new block that the caller owns, or null when the entity is compatible, of the slot
// type or cannot be taken apart.
CZlBlock* CZlTxPtrEnt::_ckDup2Block(CZlEntGrp* grp) {
    if (ckIsCompatible() || ckIsSlotType()) return nullptr;
    std::vector<CZlEnt*> made;
    tagDVT2D tip{0.0, 0.0};
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    const bool ok = zlolder::txPointerParts(base, this, made, true, &tip);
    if (!ok) {
        for (CZlEnt* p : made)
            p->ckDel();
        return nullptr;
    }
    auto* blk = new CZlBlock(grp);
    // Assigns the attribute part alone; the block's other fields are set one by one below.
    static_cast<_CZlEntAttr&>(*blk) = *this;
    blk->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
    blk->m_bySymb = m_bySymb;
    // The pieces already lie at their drawing coordinates, so the block needs no turn or scaling.
    // The insertion point is a balloon's tip or a marker's text position.
    blk->m_vtIns = tip;
    blk->m_dAngle = 0.0;
    blk->m_dScale = 1.0;
    blk->m_strName = s_ohGetAutoGtEntBlockName(ckType());
    // The block's group takes over each piece, so made must not be freed after this loop.
    for (CZlEnt* p : made)
        blk->thisGrp()->ckInc(p, 1, 0, nullptr);
    blk->ckCalReg2D(nullptr, grp);
    return blk;
}
