// SXF output of parts lists: the frame as one closed POLYLINE, the bound and ruled lines as
// LINE features and every cell line as a TEXT, placed and styled as the table draws them.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/special/plist.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/text/atext.h"
#include "outside/sxf/sxf_records.h"

#include <algorithm>

namespace {

// Header codes of a line of the table with the entity's layer.
sxffeat::Codes plistCodes(CZlEntGrp* grp, const CZlPlist& pl, const MCOLOR& colour, int pen, int ltype) {
    CZlBase* base = grp->thisDbBase();
    sxffeat::Codes c;
    c.layer = base->m_aSXFLayerCv.ckGetInt(int(pl.m_wLayer) - 1);
    c.colour = grp->_ckGetSXFColorCode(colour);
    c.ltype = base->m_aSXFLTypeCv.ckGetInt(std::clamp(ltype, 1, 16) - 1);
    c.width = base->m_aSXFWidthCv.ckGetInt(std::clamp(pen, 1, 8) - 1);
    return c;
}

bool plistLine(const sxffeat::Codes& c, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D* o) {
    sxf::LineRec r{c.layer, c.colour, c.ltype, c.width, a.x - o->x, a.y - o->y, b.x - o->x, b.y - o->y};
    if (SXF_WriteNextFeature(QStringLiteral("LINE"), &r) >= 0) return true;
    sxffeat::writeFailure();
    return false;
}

} // namespace

int CZlPlist::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* o) {
    CZlBase* db = grp->thisDbBase();
    const double s = s_ckDrawScale(db);
    tagDVT2D c[4];
    coCalCorners(s, c);
    if (m_byDisp & DISP_FRAME) {
        const sxffeat::Codes k = plistCodes(grp, *this, m_mcColor1, m_byPen1, m_byFrameLType);
        sxf::PolylineRec r{k.layer, k.colour, k.ltype, k.width, 5, {}, {}};
        for (int i = 0; i <= 4; ++i) {
            r.x.push_back(c[i % 4].x - o->x);
            r.y.push_back(c[i % 4].y - o->y);
        }
        if (SXF_WriteNextFeature(QStringLiteral("POLYLINE"), &r) < 0) return sxffeat::writeFailure();
    }
    if (m_byDisp & DISP_BOUND) {
        tagDVT2D b[2];
        coGetBoundLn(c, s, b);
        if (!plistLine(plistCodes(grp, *this, m_mcBound, m_byBoundPen, m_byBoundLType), b[0], b[1], o)) return 0;
    }
    if (m_byDisp & DISP_RULE) {
        const sxffeat::Codes k = plistCodes(grp, *this, m_mcRule, m_byRulePen, m_byRuleLType);
        std::vector<tagDVT2D> r;
        coGetRuleLns(c, s, r);
        for (size_t i = 0; i + 1 < r.size(); i += 2)
            if (!plistLine(k, r[i], r[i + 1], o)) return 0;
    }
    // Each cell as the one-line texts of the table's decomposition, written as texts are.
    _CZlEntAttr title, value;
    ckGet_CZlEntAttrTitleStr(&title);
    ckGet_CZlEntAttrValueStr(&value);
    for (const CellText& t : coGetCellTexts(db, (m_byDisp & DISP_TITLE) ? 1 : 0, (m_byDisp & DISP_VALUE) ? 1 : 0)) {
        CZlAText text(t.row == 0 ? title : value, t.ref, t.font, t.text);
        if (!text.ckWriteSXF(grp, o)) return 0;
    }
    return 1;
}
