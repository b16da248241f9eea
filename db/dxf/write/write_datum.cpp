// Writing datum symbols and stand-alone tolerance leaders: LEADER records, "DATUM%d" and
// "TOLER%d" blocks with their INSERTs, or loose geometry.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/draw/kdc.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/special/datum.h"
#include "db/special/tol_ln.h"
#include "db/text/atext.h"

#include <cmath>
#include <vector>

namespace {

// Slots of m_anOutBlockSeq, the converter's running block numbers. A writer takes its number while
// it forms the name, before the block header is written, so a write that then fails still uses the
// number up and no later block of this run gets it again.
constexpr int kDatumTolerSeq = 14;
constexpr int kDatumBlockSeq = 15;

tagDVT2D dtmMinus(const tagDVT2D& a, const tagDVT2D& o) { return {a.x - o.x, a.y - o.y}; }

// Copies the entity's attributes and replaces only the first colour and first pen. A datum keeps
// separate colours for box, letter and H line, but the line and text writers take a single
// attribute set.
_CZlEntAttr dtmAttrWith(const _CZlEntAttr& attr, const MCOLOR& color, BYTE pen) {
    _CZlEntAttr a = attr;
    a.m_mcColor1 = color;
    a.m_byPen1 = pen;
    return a;
}

// A LEADER without annotation through the vertices into the block.
int dtmLeaderRecord(CCnvDXF& cnv, CZlEnt* ent, const std::vector<tagDVT2D>& vts, const QString* block) {
    CDXFLeaderMember_t rec;
    cnv._coCDxf_CZlEntAttr2Dxf(ent, &rec, 1);
    // The style is asked for after the attribute copy, so both come from the same entity.
    rec.m_strStyle = cnv._coCDxfGetDimStyle(ent);
    // In DXF terms: arrowhead on, straight segments, and creation type 3, a leader without
    // annotation. The hook and text sizes stay zero because there is no text for them to fit.
    rec.m_nArrow = 1;
    rec.m_nPathType = 0;
    rec.m_nCreation = 3;
    rec.m_nHookDir = 0;
    rec.m_nHook = 0;
    rec.m_dTextHeight = rec.m_dTextWidth = 0.0;
    // The count has to agree with the vertex list, so both are taken from vts. Its first vertex is
    // the end that carries the arrowhead.
    rec.m_nVertices = int(vts.size());
    for (const tagDVT2D& v : vts) rec.m_pVertices.push_back(Pos3D_t{v.x, v.y, 0.0});
    rec.m_nColor77 = 0;
    // The record joins the owner only after its data has been written; on failure nothing is
    // appended here.
    if (!brWriteDxfLeaderData(cnv.m_hDb, cnv.m_hOwner, rec, block)) return 0;
    brAppendRecord(cnv.m_hDb, cnv.m_hOwner);
    return 1;
}

// The box (four LINEs) and the letter of a datum, moved by minus o.
int dtmBoxAndLetter(CCnvDXF& cnv, CZlDatum& datum, const tagDVT2D* box, double pad, const tagDVT2D& o, int withBox,
                    int withLetter, const QString* block) {
    if (withBox) {
        const _CZlEntAttr boxAttr = dtmAttrWith(datum, datum.m_mcBox, datum.m_byBoxPen);
        // The modulo closes the outline: side 3 runs from corner 3 back to corner 0.
        for (int i = 0; i < 4; ++i) {
            const tagDVT2D a = dtmMinus(box[i], o), b = dtmMinus(box[(i + 1) % 4], o);
            if (!cnv._coCDxf_CZlLine2DXF(&boxAttr, &a, &b, block)) return 0;
        }
    }
    // An empty label writes no text and still counts as success.
    if (withLetter && !datum.m_strLabel.isEmpty()) {
        const _CZlEntAttr letterAttr = dtmAttrWith(datum, datum.m_mcColor2, datum.m_byPen2);
        // Works on a copy, since the placement is changed for this text only.
        _CZlFont font = datum.m_font;
        font.m_byPlace = 2; // the letter's middle on the box's middle line, as drawn
        const tagDVT2D& u = font.m_vtDir;
        // Starts at the middle of the side between corners 0 and 3 and goes pad along the text
        // direction. With corners (0,0) and (0,4), pad 1 and direction (1,0) the letter is placed
        // at (1,2), less o.
        const tagDVT2D ref = dtmMinus(
            {(box[0].x + box[3].x) / 2 + pad * u.x, (box[0].y + box[3].y) / 2 + pad * u.y}, o);
        CZlAText text(letterAttr, ref, font, datum.m_strLabel);
        text.ckCalReg2D(nullptr, cnv.m_pEntGrp);
        if (!cnv._coCDxfEntText2DXF(&text, block, 0, 0)) return 0;
    }
    return 1;
}

// What both datum writers take from a datum: the font scale s, whether it has a box (the box
// needs the direction of the last segment: a datum of one point has none), the box's corners
// and the letter's margin in it.
struct DtmLayout {
    double s = 1.0;
    bool boxed = false;
    tagDVT2D box[4];
    double pad = 0.0;
};
// 0 when the box of a boxed datum cannot be formed.
int dtmLayoutOf(CZlBase* base, CZlDatum& datum, DtmLayout& out) {
    // ckScaleFont gets a copy, so the datum's own font keeps its size; only the returned factor is
    // kept. Without a base the factor is 1.
    _CZlFont F = datum.m_font;
    out.s = base ? base->ckScaleFont(&F) : 1.0;
    out.boxed = datum.coHasOffLine() && datum.m_pts.ckGetCn() >= 2;
    // A datum without a box succeeds at once with box and pad not filled in, so callers may read
    // those two only when boxed is set.
    return out.boxed ? (datum.coGetDatumBox(base, out.box, &out.pad) != 0 ? 1 : 0) : 1;
}

} // namespace

// ---- stand-alone tolerance leaders

int CCnvDXF::_coCDxfCZlTolLn2DXF(CZlEnt* ent, const QString* block) {
    // Null or another class fails with 0, while a leader with no points returns 1: having nothing
    // to write is not an error.
    auto* ln = dynamic_cast<CZlTolLn*>(ent);
    if (!ln) return 0;
    const int n = ln->m_pts.ckGetCn();
    // A leader without points leaves nothing to write.
    if (n == 0) return 1;
    switch (_coCDxfGetTolOutForm()) {
    case kDxfTolExploded:
        return _coCDxfCZlTolLnPart2DXF(ent, block);
    case kDxfTolBlock: {
        // The first point serves as block base and as insertion point, so the geometry can go into
        // the block in drawing coordinates. With base (10,5), a point at (12,5) lands at 12 - 10 +
        // 10 = 12 again.
        const tagDVT2D at = ln->m_pts.GetAt(0);
        const QString name = QStringLiteral("TOLER%1").arg(m_anOutBlockSeq[kDatumTolerSeq]++);
        // Header, contents and INSERT have to follow in this order, and the chain stops at the
        // first that fails.
        return _coCDxfWriteBlockData(name, &at, ln, 0) && _coCDxfCZlTolLnPart2DXF(ent, &name) &&
                       _coCDxfInsert2DXF(name, at, 1.0, ln, block)
                   ? 1
                   : 0;
    }
    default: {
        // A LEADER needs two vertices; a single point has no leader to show.
        if (n < 2) return 1;
        std::vector<tagDVT2D> vts(ln->m_pts.ckGetVts(), ln->m_pts.ckGetVts() + n);
        return dtmLeaderRecord(*this, ent, vts, block);
    }
    }
}

// ---- datums

int CCnvDXF::_coCDxfCZlDatum2DXF(CZlEnt* ent, const QString* block) {
    auto* datum = dynamic_cast<CZlDatum*>(ent);
    if (!datum) return 0;
    // Nothing to place without a point.
    if (datum->m_pts.ckGetCn() == 0) return 1;
    // Only the record form uses a LEADER. The block form and the exploded form share the parts
    // writer, which chooses between them itself from the output settings.
    return _coCDxfGetTolOutForm() == kDxfTolRecord ? _coCDxfCZlDatum2LeaderDXF(ent, block)
                                                   : _coCDxfCZlDatum2PartsDXF(ent, block);
}

// Splits the datum in two: box, letter and H line go into a numbered block placed by an INSERT,
// and the line to them becomes a LEADER beside that INSERT in the target block.
int CCnvDXF::_coCDxfCZlDatum2LeaderDXF(CZlEnt* ent, const QString* block) {
    auto* datum = dynamic_cast<CZlDatum*>(ent);
    if (!datum || !m_pEntGrp) return 0;
    const int n = datum->m_pts.ckGetCn();
    if (n == 0) return 1;
    bool figure = true, letter = true;
    // Only PDF output asks whether figure and letter are visible; otherwise both are written.
    if (kIsDxfPdfMode()) {
        CKDC dc;
        _coCDxfInitVisDC(dc);
        figure = datum->ckIsDrawFig(&dc) != 0;
        letter = datum->ckIsDrawStr(&dc) != 0;
    }
    DtmLayout lay;
    if (!dtmLayoutOf(m_pEntGrp->thisDbBase(), *datum, lay)) return 0;
    const double s = lay.s;
    const bool boxed = lay.boxed;
    const tagDVT2D* p = datum->m_pts.ckGetVts();
    std::vector<tagDVT2D> vts;
    // The off line stands in for the last two points of a boxed datum. Two points give off0, off1;
    // three give p0, off0, off1; four give p0, p1, off0, off1.
    if (boxed) {
        tagDVT2D off[2];
        if (!datum->coGetOffLine(s, off)) return 0;
        if (n > 2) vts.push_back(p[0]);
        for (int i = 1; i <= n - 3; ++i) vts.push_back(p[i]);
        vts.push_back(off[0]);
        vts.push_back(off[1]);
    } else {
        vts.assign(p, p + n);
    }
    // The leader's end is both block base and INSERT point. At least one point is certain here, so
    // back() is valid.
    const tagDVT2D B = vts.back();
    const QString name = QStringLiteral("DATUM%1").arg(m_anOutBlockSeq[kDatumBlockSeq]++);
    const _CZlEntAttr boxAttr = dtmAttrWith(*datum, datum->m_mcBox, datum->m_byBoxPen);
    if (!_coCDxfWriteBlockData(name, &B, &boxAttr, 0)) return 0;
    // Nothing is subtracted from the coordinates, because the block's base point B already
    // accounts for the shift.
    if (boxed && !dtmBoxAndLetter(*this, *datum, lay.box, lay.pad, {0.0, 0.0}, figure, letter, &name)) return 0;
    if (figure && datum->coHasHLine() && n > 1) {
        tagDVT2D h[2];
        // A zero result means there is no H line to draw and is not treated as a failure.
        if (datum->_coCalLineH(s, h)) {
            const _CZlEntAttr hAttr = dtmAttrWith(*datum, datum->m_mcH, datum->m_byHPen);
            if (!_coCDxf_CZlLine2DXF(&hAttr, &h[0], &h[1], &name)) return 0;
        }
    }
    if (!_coCDxfInsert2DXF(name, B, 1.0, datum, block)) return 0;
    // A datum of one point, or one whose figure is hidden, ends with the INSERT alone.
    if (figure && vts.size() >= 2 && !dtmLeaderRecord(*this, ent, vts, block)) return 0;
    return 1;
}

// Writes the datum as plain geometry: terminal mark, box, letter, leader segments and H line. They
// go into a new block or straight into the given one, and the same code serves both by subtracting
// o, which is zero for loose output.
int CCnvDXF::_coCDxfCZlDatum2PartsDXF(CZlEnt* ent, const QString* block) {
    auto* datum = dynamic_cast<CZlDatum*>(ent);
    if (!datum || !m_pEntGrp) return 0;
    const int n = datum->m_pts.ckGetCn();
    if (n == 0) return 1;
    DtmLayout lay;
    if (!dtmLayoutOf(m_pEntGrp->thisDbBase(), *datum, lay)) return 0;
    const double s = lay.s;
    const bool boxed = lay.boxed;
    const tagDVT2D* p = datum->m_pts.ckGetVts();
    const double size = s * datum->m_dTermSize;
    // The leader starts at the triangle's apex; a first segment without length has none.
    const bool tip = n >= 2 && std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) > 1e-6;
    // V stays on the first point when there is no terminal mark, so the leader then starts there.
    tagDVT2D V = p[0];
    if (tip) _CTvDatumL::_coGalFirstVt(p[0], p[1], size, &V, nullptr);
    std::vector<tagDVT2D> vts{V};
    if (boxed) {
        tagDVT2D off[2];
        if (!datum->coGetOffLine(s, off)) return 0;
        // V replaces the first point. A boxed datum of two points gives V, off1; three give V,
        // off0, off1; four give V, p1, off0, off1.
        for (int i = 1; i <= n - 3; ++i) vts.push_back(p[i]);
        if (n > 2) vts.push_back(off[0]);
        vts.push_back(off[1]);
    } else {
        for (int i = 1; i < n; ++i) vts.push_back(p[i]);
    }
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    // Switch 1 makes a block of it; switch 3 leaves the choice to the tolerance mode.
    const bool asBlock = out.m_nOutBlockSw == 1 || (out.m_nOutBlockSw == 3 && out.m_nOutTolerMode == 1);
    tagDVT2D o{0.0, 0.0};
    QString name;
    if (asBlock) {
        // Coordinates in this block are relative to the leader's end, unlike in the LEADER form.
        // With the end at (50,20), a point at (40,20) is stored as (-10,0), and the INSERT at
        // (50,20) brings it back.
        o = vts.back();
        name = QStringLiteral("DATUM%1").arg(m_anOutBlockSeq[kDatumBlockSeq]++);
        const _CZlEntAttr boxAttr = dtmAttrWith(*datum, datum->m_mcBox, datum->m_byBoxPen);
        if (!_coCDxfWriteBlockData(name, nullptr, &boxAttr, 0)) return 0;
    }
    const QString* target = asBlock ? &name : block;
    if (tip) {
        // The angle runs from the apex towards the first point: apex (0,3) and point (0,0) give
        // -90 degrees, in radians.
        const double angle = std::atan2(p[0].y - V.y, p[0].x - V.x);
        if (!_coCDxfDimTermDatum(datum->m_byTermKind, datum, dtmMinus(p[0], o), angle, size, target)) return 0;
    }
    if (boxed && !dtmBoxAndLetter(*this, *datum, lay.box, lay.pad, o, 1, 1, target)) return 0;
    // Starts at 1 because each line needs its predecessor; a single vertex draws none.
    for (size_t i = 1; i < vts.size(); ++i) {
        const tagDVT2D a = dtmMinus(vts[i - 1], o), b = dtmMinus(vts[i], o);
        if (!_coCDxf_CZlLine2DXF(datum, &a, &b, target)) return 0;
    }
    if (datum->coHasHLine() && n > 1) {
        tagDVT2D h[2];
        if (datum->_coCalLineH(s, h)) {
            const _CZlEntAttr hAttr = dtmAttrWith(*datum, datum->m_mcH, datum->m_byHPen);
            const tagDVT2D a = dtmMinus(h[0], o), b = dtmMinus(h[1], o);
            if (!_coCDxf_CZlLine2DXF(&hAttr, &a, &b, target)) return 0;
        }
    }
    // The INSERT goes into the caller's block, not into target, which is the new block itself.
    if (asBlock && !_coCDxfInsert2DXF(name, o, 1.0, datum, block)) return 0;
    return 1;
}
