// Writing parts lists (always a "PLIST%d" block of lines and texts with its INSERT) and holes
// (a circle with two centre lines, in a "HOLE%d" block or exploded).
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/hole.h"
#include "db/draw/kdc.h"
#include "db/dxf/records/dxf_records.h"
#include "db/special/plist.h"
#include "db/text/atext.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Places in m_anOutBlockSeq, which holds the running number of the next block of each sort; a
// shared place would mix the numbering of the two.
constexpr int kHoleSeq = 0;
constexpr int kPlistSeq = 12;

// A drawing surface over the group's drawing for the visibility tests of PDF mode.
struct PlistSurface {
    // Nothing is drawn on it in this code; it is handed to the tests that ask whether a part is
    // visible.
    CKDC dc;
    PlistSurface(CZlBase* base, CZlEntGrp* grp) {
        dc.kInit(0.0, 0.0, 1.0, 1.0);
        dc.coSetDbBase(base);
        dc.coSetEntGrp(grp);
    }
};

} // namespace

// Works on a copy, so that the colour and line-type changes below do not reach the drawing's own
// entity. The block is opened first, then filled with lines and texts under its name, and the
// INSERT comes last. Any step that fails ends the work with 0.
int CCnvDXF::_coCDxfCZlPlist2DXF(CZlEnt* ent, const QString* block) {
    CZlPlist* src = CZlPlist::s_ckAsPlist(ent);
    if (!src) return 0;
    // The copy is released through ckDel on every way out, the early returns included.
    std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> dup(static_cast<CZlEnt*>(src->ckDup(nullptr)),
                                                   [](CZlEnt* e) { e->ckDel(); });
    CZlPlist* plist = CZlPlist::s_ckAsPlist(dup.get());
    if (!plist) return 0;
    // Line types and the colours of values, rules and bound line are replaced for such entities;
    // the frame and the title row keep their colours.
    if ((plist->m_wFlag & _CZlEntAttr::POPIN) && m_prms.m_out.m_nOutHiddenPictSw == 2) {
        plist->m_byFrameLType = plist->m_byRuleLType = plist->m_byBoundLType = 3;
        for (MCOLOR* c : {&plist->m_mcVal, &plist->m_mcRule, &plist->m_mcBound})
            c->setIndex(6);
    }
    const QString name = QStringLiteral("PLIST%1").arg(m_anOutBlockSeq[kPlistSeq]++);
    // Serves as the block's base point and as the insertion point. At scale 1.0 the two cancel
    // out, so the contents can be written in drawing coordinates and still land where they were.
    const tagDVT2D at = plist->m_vtOrg;
    if (!_coCDxfWriteBlockData(name, &at, plist, 0)) return 0;
    if (!_coCDxfCZlPlistFig2DXF(plist, &name)) return 0;
    if (!_coCDxfCZlPlistStr2DXF(plist, &name)) return 0;
    return _coCDxfInsert2DXF(name, at, 1.0, plist, block);
}

// Outside PDF mode the frame, bound line and rules are all written; in PDF mode each group is
// written only if its visibility test says so.
int CCnvDXF::_coCDxfCZlPlistFig2DXF(CZlPlist* plist, const QString* block) {
    if (!plist || !m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    const bool pdf = kIsDxfPdfMode() != 0;
    PlistSurface surface(base, m_pEntGrp);
    const double s = CZlPlist::s_ckDrawScale(base);
    tagDVT2D c[4];
    plist->coCalCorners(s, c);
    // Each line goes out with a copy of the list's attributes in which pen, line type and colour
    // are replaced, so one group's settings do not leak into the next.
    auto lineWith = [&](BYTE pen, BYTE lineType, const MCOLOR& color, const tagDVT2D& a, const tagDVT2D& b) {
        _CZlEntAttr attr = *plist;
        attr.m_byPen1 = pen;
        attr.m_byLType = lineType;
        attr.m_mcColor1 = color;
        return _coCDxf_CZlLine2DXF(&attr, &a, &b, block) != 0;
    };
    if (!pdf || plist->IsDrawFrame(&surface.dc))
        for (int k = 0; k < 4; ++k)
            if (!lineWith(plist->m_byPen1, plist->m_byFrameLType, plist->m_mcColor1, c[k], c[(k + 1) % 4]))
                return 0;
    if (!pdf || plist->IsDrawBound(&surface.dc)) {
        tagDVT2D b[2];
        plist->coGetBoundLn(c, s, b);
        if (!lineWith(plist->m_byBoundPen, plist->m_byBoundLType, plist->m_mcBound, b[0], b[1])) return 0;
    }
    if (!pdf || plist->IsDrawRuler(&surface.dc)) {
        std::vector<tagDVT2D> rules;
        plist->coGetRuleLns(c, s, rules);
        // The points come in pairs, one pair to a rule: six points give three lines. Testing k + 1
        // against the size handles an empty list and leaves out an unpaired last point.
        for (size_t k = 0; k + 1 < rules.size(); k += 2)
            if (!lineWith(plist->m_byRulePen, plist->m_byRuleLType, plist->m_mcRule, rules[k], rules[k + 1]))
                return 0;
    }
    return 1;
}

int CCnvDXF::_coCDxfCZlPlistStr2DXF(CZlPlist* plist, const QString* block) {
    if (!plist || !m_pEntGrp) return 0;
    // A list without text is a success, not a failure, so the INSERT still follows.
    if (plist->m_str.isEmpty()) return 1;
    CZlBase* base = m_pEntGrp->thisDbBase();
    const bool pdf = kIsDxfPdfMode() != 0;
    PlistSurface surface(base, m_pEntGrp);
    const int titles = !pdf || plist->IsDrawTitle(&surface.dc) ? 1 : 0;
    const int values = !pdf || plist->IsDrawStrVal(&surface.dc) ? 1 : 0;
    for (const CZlPlist::CellText& cell : plist->coGetCellTexts(base, titles, values)) {
        if (cell.text.isEmpty()) continue;
        _CZlEntAttr attr = *plist;
        // Row 0 is the title row and takes the second colour and pen of the list; the other rows
        // take those of the values.
        if (cell.row == 0) {
            attr.m_mcColor1 = plist->m_mcColor2;
            attr.m_byPen1 = plist->m_byPen2;
        } else {
            attr.m_mcColor1 = plist->m_mcVal;
            attr.m_byPen1 = plist->m_byValPen;
        }
        // Both colour and pen pairs are set alike, so the text gets the cell's look whichever pair
        // its writer reads.
        attr.m_mcColor2 = attr.m_mcColor1;
        attr.m_byPen2 = attr.m_byPen1;
        CZlAText text(attr, cell.ref, cell.font, cell.text);
        // The text object is new, so its extent is worked out before it is handed to the writer.
        text.ckCalReg2D(nullptr, m_pEntGrp);
        if (!_coCDxfCZlAText2DXF(&text, block, 0)) return 0;
    }
    return 1;
}

int CCnvDXF::_coCDxfCZlHole2DXF(CZlEnt* ent, const QString* block) {
    auto* hole = dynamic_cast<CZlHole*>(ent);
    if (!hole || !m_pEntGrp) return 0;
    const _CZlDxfOutPrmStrs& o = m_prms.m_out;
    // Exploded means that the circle and lines go straight into the caller's target, with no block
    // and no INSERT.
    const bool exploded = o.m_nOutBlockSw == 0 || (o.m_nOutBlockSw == 3 && o.m_nOutPointerSw == 1);
    const bool pdf = kIsDxfPdfMode() != 0;
    const tagDVT2D centre = hole->vc;
    QString name;
    if (!exploded) {
        name = QStringLiteral("HOLE%1").arg(m_anOutBlockSeq[kHoleSeq]++);
        if (!_coCDxfWriteBlockData(name, &centre, hole, 0)) return 0;
    }
    // From here on both cases share the same code; only the target differs.
    const QString* target = exploded ? block : &name;
    CZlBase* base = m_pEntGrp->thisDbBase();
    PlistSurface surface(base, m_pEntGrp);
    if ((!pdf || hole->ckIsDrawAttr1(&surface.dc)) && !_coCDxf_CZlCirc2DXF(hole, &centre, hole->r, target))
        return 0;
    if (!pdf || hole->ckIsDrawAttr2(&surface.dc)) {
        // Half length of a centre line. With radius 5 an extension of 2 gives 7; without an
        // extension it is a tenth over the radius, 5.5.
        const double L = hole->m_dExtLen > 0.0 ? hole->r + hole->m_dExtLen : 1.1 * hole->r;
        const double ca = std::cos(hole->m_dAngle), sa = std::sin(hole->m_dAngle);
        _CZlEntAttr attr = *hole;
        attr.m_mcColor1 = hole->m_mcColor2;
        attr.m_byPen1 = hole->m_byPen2;
        attr.m_byLType = 4;
        // The hole's direction and the one at right angles to it; each line runs L to both sides
        // of the centre.
        for (const tagDVT2D u : {tagDVT2D{ca, sa}, tagDVT2D{-sa, ca}})
            if (!_coCDxf_CZlLine2DXF(&attr, centre.x - L * u.x, centre.y - L * u.y, centre.x + L * u.x,
                                     centre.y + L * u.y, target))
                return 0;
    }
    if (exploded) return 1;
    return _coCDxfInsert2DXF(name, centre, 1.0, hole, block);
}
