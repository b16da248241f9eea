// Parts-list decomposition: the frame, bound and ruled lines as line entities and the cell
// texts as one-line texts, placed and styled as the table draws them, appended to the
// database's current group.

#include "db/special/plist.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/text/atext.h"

namespace {

// Appends a line of the template's attributes; the switches alone decide, not the display
// filter.
void plistAddLine(CZlEntGrp* grp, const _CZlEntAttr& attr, const tagDVT2D& a, const tagDVT2D& b) {
    grp->ckInc(new CZlLine(attr, a, b), 1, 0, nullptr);
}

} // namespace

int plstDecompose(CZlBase* db, CZlPlist* plist) {
    CZlEntGrp* grp = db ? db->thisEntGrp() : nullptr;
    if (!grp || !plist) return 1;
    const double s = CZlPlist::s_ckDrawScale(db);
    tagDVT2D c[4];
    plist->coCalCorners(s, c);
    _CZlEntAttr attr;
    if (plist->m_byDisp & tagZlPLIST::DISP_FRAME) {
        plist->ckGet_CZlEntAttrFrameLn(&attr);
        for (int k = 0; k < 4; ++k)
            plistAddLine(grp, attr, c[k], c[(k + 1) % 4]);
    }
    if (plist->m_byDisp & tagZlPLIST::DISP_BOUND) {
        plist->ckGet_CZlEntAttrBoundLn(&attr);
        tagDVT2D b[2];
        plist->coGetBoundLn(c, s, b);
        plistAddLine(grp, attr, b[0], b[1]);
    }
    if (plist->m_byDisp & tagZlPLIST::DISP_RULE) {
        plist->ckGet_CZlEntAttrRuleLn(&attr);
        std::vector<tagDVT2D> r;
        plist->coGetRuleLns(c, s, r);
        for (size_t k = 0; k + 1 < r.size(); k += 2)
            plistAddLine(grp, attr, r[k], r[k + 1]);
    }
    plist->_ckDecomposeString(db);
    return 1;
}

int CZlPlist::_ckDecomposeString(CZlBase* db) {
    CZlEntGrp* grp = db ? db->thisEntGrp() : nullptr;
    if (!grp) return 1;
    const int titles = (m_byDisp & DISP_TITLE) ? 1 : 0;
    const int values = (m_byDisp & DISP_VALUE) ? 1 : 0;
    _CZlEntAttr titleAttr, valueAttr;
    ckGet_CZlEntAttrTitleStr(&titleAttr);
    ckGet_CZlEntAttrValueStr(&valueAttr);
    for (const CellText& t : coGetCellTexts(db, titles, values))
        grp->ckInc(new CZlAText(t.row == 0 ? titleAttr : valueAttr, t.ref, t.font, t.text), 1, 0, nullptr);
    return 1;
}

int CZlEntGrp::ckDecomposePlist(int* index, CZlPlist** plist) {
    int i = -1;
    CZlPlist* pl = CZlPlist::s_ckAsPlist(ckGetFirstSelEnt(&i));
    if (!pl) return 0;
    if (index) *index = i;
    if (plist) *plist = pl;
    const WORD flags = pl->m_wFlag;
    pl->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
    const int r = plstDecompose(thisDbBase(), pl);
    pl->m_wFlag = flags;
    return r;
}
