// LEADER records on reading: a short straight leader becomes a leader line; any other becomes
// an "LDR%04d" block of lines or one spline with the figure of its arrowhead.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/spline.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/read/read_util.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/vec_algebra.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "db/text/llin.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Deletes an entity not handed to a group.
struct LeaderEntDel {
    // Lets a part that is half built be deleted when a later step throws or returns early.
    void operator()(CZlEnt* e) const {
        if (e) e->ckDel();
    }
};
template <class T> using LeaderEntPtr = std::unique_ptr<T, LeaderEntDel>;

// Adds an entity to a group, its extent computed for the group.
void addLeaderPart(CZlEntGrp* group, CZlEnt* e) {
    e->ckCalReg2D(nullptr, group);
    // Callers have given up their pointer by now, so if the insertion throws, the entity must be
    // deleted here before the exception goes on.
    try {
        group->ckInc(e, 0, 0, nullptr);
    } catch (...) {
        e->ckDel();
        throw;
    }
}

} // namespace

void dxfAddLeaderTerminal(CZlEntGrp* group, const _CZlEntAttr& attr, const tagDVT2D& tip, const tagDVT2D& next,
                          int kind, double size) {
    if (!group) return;
    // The direction runs from the tip back along the leader, so the arms of an arrowhead lie on
    // the leader's side of the tip.
    const double a = _kVecCalcAngle2P(&tip, &next);
    const auto line = [&](const tagDVT2D& p, const tagDVT2D& q) { addLeaderPart(group, new CZlLine(attr, p, q)); };
    // Gives a vector of length size, turned by deg from the leader's direction. For a leader along
    // the x axis, size 2 and 15 degrees give about (1.93, 0.52).
    const auto turned = [&](double deg) {
        const double r = deg * std::numbers::pi / 180.0;
        const tagDVT2D v{size * std::cos(r), size * std::sin(r)};
        return _kVecCalcRotVec(a, &v);
    };
    switch (kind) {
    case 1:
        // Two open arms, 30 degrees apart, meet at the tip.
        for (double deg : {15.0, -15.0}) {
            const tagDVT2D v = turned(deg);
            line(tip, {tip.x + v.x, tip.y + v.y});
        }
        break;
    case 2: {
        // The stroke passes through the tip and reaches size to both sides, so its whole length is
        // twice size.
        const tagDVT2D v = turned(45.0);
        line({tip.x - v.x, tip.y - v.y}, {tip.x + v.x, tip.y + v.y});
        break;
    }
    case 3:
    case 4: {
        // Here size is the diameter, hence the half. Kinds 3 and 4 draw the same circle.
        auto* c = new CZlCirc(tip, size / 2.0);
        // The assignment goes through the base class, so it copies the shared attributes and not
        // the rest of the circle.
        static_cast<_CZlEntAttr&>(*c) = attr;
        addLeaderPart(group, c);
        break;
    }
    default:
        // Kind 0, which _coCDxfReadLeader sets for a leader without an arrowhead, ends here and
        // draws nothing.
        break;
    }
}

int CCnvDXF::_coCDxfReadLeader(int index, const QString* block) {
    CDXFLeaderMember_t rec;
    if (!brReadDxfLeader(index, rec, block)) return 0;
    if (!_coChkDxfConvertOnPaperView(rec.m_nSpace, block) || rec.m_bInvisible) return 1;
    // The vertices the record holds (never more than its array).
    const int n = int(rec.m_pVertices.size());
    if (n < 1) return 0;
    if (!m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    CZlDef* def = base ? base->thisDef() : nullptr;
    // Kind and size start from the drawing's defaults, or from 1 and 0.0 without them. The steps
    // below replace them in order, so moving one changes which source wins.
    int kind = def ? def->ckGetDefPointer()->m_byV4 : 1;
    double size = def ? def->ckGetDefPointer()->m_dV3 : 0.0;
    if (!rec.m_strStyle.isEmpty()) {
        CDXFTabDimStyleMember_t style;
        if (_coCDxfReadTabDimStyle(rec.m_strStyle, style, nullptr)) {
            if (!style.m_strDIMBLK.isEmpty()) rec.setArrowBlock(style.m_strDIMBLK);
            // The style's size fills in only where the record has none of its own.
            if (!rec.m_pArrowSize) rec.m_pArrowSize = style.m_dDIMASZ;
        }
    }
    if (!rec.m_strArrowBlock.isEmpty()) kind = _coGetDxfInTrmType(rec.m_strArrowBlock);
    // A scale that is zero, negative or not finite counts as 1, which keeps the division below
    // defined.
    const double paper = m_dPaperScale > 0.0 && std::isfinite(m_dPaperScale) ? m_dPaperScale : 1.0;
    if (rec.m_pArrowSize && *rec.m_pArrowSize / paper > 1e-6) size = *rec.m_pArrowSize;
    // This comes last, so a leader marked as having no arrowhead gets none whatever the style or
    // arrow block says.
    if (rec.m_nArrow == 0) kind = 0;

    std::vector<tagDVT2D> pts(static_cast<size_t>(n));
    _coSetDxfConvertVector(pts.data(), rec.m_pVertices.data(), n);
    // The leader of a tolerance frame read just before is that frame's.
    if (m_nTolerWaiting >= 0 && _coCDxfTakeTolerLeader(rec, pts, kind, size)) return 1;

    // Five vertices, that is four segments, still fit a leader line; a sixth vertex or a curved
    // path goes to a block.
    if (rec.m_nPathType == 0 && n <= 5) {
        LeaderEntPtr<CZlLlin> llin(static_cast<CZlLlin*>(dxfNewEntity(*this, 21, rec)));
        llin->m_dTermSize = size;
        llin->m_byTermKind = BYTE(kind);
        llin->m_pts = pts;
        addLeaderPart(m_pEntGrp, llin.release());
        return 1;
    }

    LeaderEntPtr<CZlBlock> blk(static_cast<CZlBlock*>(dxfNewEntity(*this, 99, rec)));
    blk->coSetBlkSymb(1);
    blk->coSetBlkModeI(_CTvSymb::s_ckSymbModeToIndex(1));
    blk->coSetBlkFrom(_CTvBlock::IndexFromOf(27));
    // With angle 0 and scale 1 the members can keep the converted coordinates of pts as they are.
    blk->m_vtIns = pts[0];
    blk->m_dAngle = 0.0;
    blk->m_dScale = 1.0;
    // The number has at least four digits and may grow longer: a counter at 6 gives LDR0007, one
    // at 9999 gives LDR10000.
    blk->m_strName = QString::asprintf("%s%04d", "LDR", ++m_nLtextSeq);
    CZlEntGrp* members = blk->thisGrp();
    if (!members) return 0;
    if (rec.m_nPathType != 0) {
        LeaderEntPtr<CZlSpline> spline(static_cast<CZlSpline*>(dxfNewEntity(*this, 9, rec)));
        spline->ckSetPoints(n, pts.data(), false);
        addLeaderPart(members, spline.release());
    } else {
        // Each line joins two neighbouring vertices, so 6 vertices give 5 lines. The test on i + 1
        // keeps the second index inside pts.
        for (int i = 0; i + 1 < n; ++i) {
            LeaderEntPtr<CZlLine> line(static_cast<CZlLine*>(dxfNewEntity(*this, 1, rec)));
            line->vt[0] = pts[size_t(i)];
            line->vt[1] = pts[size_t(i) + 1];
            addLeaderPart(members, line.release());
        }
    }
    // A single vertex gives no direction for the arrowhead.
    if (n >= 2) dxfAddLeaderTerminal(members, *blk, pts[0], pts[1], kind, size);
    // The block goes in after its members, because addLeaderPart computes its extent at that
    // moment.
    addLeaderPart(m_pEntGrp, blk.release());
    return 1;
}
