// The entity loop of DXF writing, its dispatcher, the common attribute part and the writers of
// the curve entities (lines, points, circles, arcs, ellipses, NURBS, through-point splines and
// composite curves with their terminal marks).
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_fig.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/core/sub_nurbs.h"
#include "db/draw/kui.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/dxf/write/write_pending.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_marks.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/datum.h"
#include "db/special/plist.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/atext.h"
#include "db/text/dim.h"

#include "platform/msgbox.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kDxfRadToDeg = 180 / std::numbers::pi;
constexpr double kDxfTwoPi = 2 * std::numbers::pi;
constexpr int kSymbolsOpened = 8;
constexpr int kSymbolsClosed = 9;
constexpr int kMaxBlockDepth = 1000;

Pos3D_t p3(const tagDVT2D& p) { return Pos3D_t{p.x, p.y, 0.0}; }

double dxfDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The kinds the dispatch below has a writer for.
bool hasDxfWriter(int type) {
    switch (type) {
    case 21: case 22: case 23: case 24: case 56: case 57:
    case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 10: case 58: case 25: case 26: case 49:
    case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 71:
    case 7: case 27: case 28: case 29: case 46: case 99:
    case 60: case 61: case 62:
        return true;
    default:
        return false;
    }
}

// Deletes the duplicate a writer works on, on every path.
struct DupGuard {
    CZlEnt* ent;
    ~DupGuard() {
        if (ent) ent->ckDel();
    }
};

} // namespace

// ---- names converted once per write

const QString& CCnvDXF::_coCDxfEncLayer(int layer) {
    static const QString none;
    if (layer < 0 || layer > 256) return none;
    QString& slot = m_astrEncLayer[layer];
    if (slot.isEmpty()) slot = brEncodeDxfText(_coCDxfGetDxfLayer(layer));
    return slot;
}

const QString& CCnvDXF::_coCDxfEncLineType(uint8_t lineType) {
    const int i = lineType <= 16 ? lineType : 1;
    QString& slot = m_astrEncLineType[i];
    if (slot.isEmpty()) slot = brEncodeDxfText(_coCDxfGetDxfLineType(uint8_t(i)));
    return slot;
}

// ---- the entity loop

int CCnvDXF::_coCDxfEntGrp2DXF() {
    if (!m_pEntGrp) return 0;
    CZlBase* base = m_pEntGrp->thisDbBase();
    std::vector<int> order;
    if (base && base->m_bSelOnly) {
        const int n = m_pEntGrp->ckGetSelCn();
        if (n == 0) return 0;
        order.reserve(size_t(n));
        for (int i = 0; i < n; ++i) order.push_back(m_pEntGrp->ckGetSelAt(i));
    } else {
        const int n = m_pEntGrp->ckGetEntCn();
        order.reserve(size_t(n));
        for (int i = 0; i < n; ++i) order.push_back(i);
    }
    if (m_strBlockName.isEmpty()) brReserveDxfEntities(int64_t(order.size()));
    QString receiving = m_strBlockName;
    auto target = [&]() -> const QString* { return receiving.isEmpty() ? nullptr : &receiving; };
    const bool pdf = kIsDxfPdfMode() != 0;
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const bool popinShown = env && env->kIsEnvPopinDisp();
    for (int index : order) {
        CZlEnt* ent = m_pEntGrp->ckGetEntAt(index);
        if (!ent) continue;
        if (_CKMVar::sm_bDxfInterrupt.load()) {
            _CKMVar::sm_bDxfInterrupt = 0;
            return 0;
        }
        if (pdf && (ent->ckIsCLine() || !m_pEntGrp->ckExIsEnableDispEnt(ent, m_nPdfOutHideLayer ? 4 : 2)))
            continue;
        const int type = ent->ckType();
        if (m_anOutBlockSeq[kSymbolsOpened] != m_anOutBlockSeq[kSymbolsClosed] &&
            (!ent->ckIsSymbolized() || type == 27)) {
            if (!_coCDxfCZlSymbEnd()) return 0;
            receiving = m_strBlockName;
        }
        const int r = pdf ? _coCDxfPdfEntity2DXF(ent, target(), popinShown ? 1 : 0) : _coCDxfEntity2DXF(ent, target());
        if (type == 27 && !m_strBlockName.isEmpty()) receiving = m_strBlockName;
        if (!r) return 0;
    }
    if (m_anOutBlockSeq[kSymbolsOpened] != m_anOutBlockSeq[kSymbolsClosed]) _coCDxfCZlSymbEnd();
    return 1;
}

int CCnvDXF::sm_bPdfPopinBlock = 0;

int CCnvDXF::_coCDxfPdfEntity2DXF(CZlEnt* ent, const QString* block, int popinShown) {
    if (!ent) return 0;
    const int type = ent->ckType();
    const bool figure = type == 1 || type == 3 || type == 4 || type == 5 || type == 6 || type == 58;
    if (figure) {
        auto* fig = dynamic_cast<CZlEntFig*>(ent);
        if (fig && fig->m_pTrimGrp) return _coCDxfTrimPieces2DXF(fig, block, popinShown);
    }
    if ((ent->m_wFlag & _CZlEntAttr::POPIN) || sm_bPdfPopinBlock) {
        if (!popinShown) return 1;
        // Drawn in the navigation colour, dashed.
        auto* dup = static_cast<CZlEnt*>(ent->ckDup(m_pEntGrp));
        if (!dup) return 0;
        DupGuard guard{dup};
        _coCDxfSetPopinLook(dup);
        return _coCDxfEntity2DXF(dup, block);
    }
    if (type == 99) {
        const auto* blk = dynamic_cast<const _CTvBlock*>(ent);
        if (blk && blk->coGetBlkModeI() == 2) {
            if (!popinShown) return 1;
            sm_bPdfPopinBlock = 1;
            const int r = _coCDxfEntity2DXF(ent, block);
            sm_bPdfPopinBlock = 0;
            return r;
        }
    }
    return _coCDxfEntity2DXF(ent, block);
}

void CCnvDXF::_coCDxfSetPopinLook(CZlEnt* dup) {
    if (!dup) return;
    const COLORREF nav = CKUi::sm_rgbNavEnt;
    dup->setRgb1(nav, 2);
    dup->setRgb2(nav, 2);
    dup->m_byLType = 2;
    if (auto* line = dynamic_cast<CZlTolLn*>(dup)) line->m_mcH.setRgb(nav, 2, 0);
    if (auto* frame = dynamic_cast<CZlToler*>(dup)) {
        frame->m_mcFrame.setRgb(nav, 2, 0);
        frame->m_mcCmt.setRgb(nav, 2, 0);
    }
    if (auto* datum = dynamic_cast<CZlDatum*>(dup)) {
        datum->m_mcBox.setRgb(nav, 2, 0);
        datum->m_mcH.setRgb(nav, 2, 0);
    }
    if (CZlPlist* table = CZlPlist::s_ckAsPlist(dup)) {
        for (MCOLOR* c : {&table->m_mcVal, &table->m_mcRule, &table->m_mcBound})
            c->setRgb(nav, 2, 0);
        table->m_byFrameLType = table->m_byRuleLType = table->m_byBoundLType = 2;
    }
}

int CCnvDXF::_coCDxfTrimPieces2DXF(CZlEntFig* fig, const QString* block, int popinShown) {
    if (!fig || !fig->m_pTrimGrp) return 0;
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    if (out.m_nOutClineSw == 2 && fig->ckIsCLine()) return 1;
    CZlSubGrp& pieces = *fig->m_pTrimGrp;
    for (int i = 0; i < pieces.ckGetCn(); ++i) {
        CZlSubEnt* piece = pieces.ckGetObj(i);
        if (!piece) continue;
        _CZlEntAttr attr = *fig;
        if (piece->m_byFlag & 0x80) {
            if (!popinShown || out.m_nOutHiddenPictSw == 0) continue;
            attr.m_wFlag |= _CZlEntAttr::POPIN;
            attr.m_byLType = 2;
            attr.setRgb1(CKUi::sm_rgbNavEnt, 2);
            attr.setRgb2(CKUi::sm_rgbNavEnt, 2);
        } else {
            attr.m_mcColor2 = attr.m_mcColor1;
        }
        if (!_coCDxfCZlSubEnt2DXF(&attr, piece, block, 1)) return 0;
    }
    return 1;
}

int CCnvDXF::_coCDxfEntity2DXF(CZlEnt* ent, const QString* block) {
    if (!ent) return 0;
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    if (out.m_nOutClineSw == 2 && ent->ckIsCLine()) return 1;
    const int type = ent->ckType();
    const bool fill = type == 25 || type == 26 || type == 49;
    if (out.m_nOutHiddenPictSw == 0 && (ent->m_wFlag & _CZlEntAttr::POPIN) && !fill) return 1;
    // Kinds without a writer are skipped; deep block nesting is skipped with one warning.
    switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 9: case 10:
    case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 71:
    case 21: case 22: case 23: case 24: case 56: case 57: case 25: case 26: case 49:
    case 27: case 28: case 29: case 46: case 58: case 60: case 61: case 62:
        break;
    case 99:
        if (m_nBlockDepth < kMaxBlockDepth) break;
        if (!m_bNestWarned) {
            plat::messageBox(QStringLiteral("DXF出力時に処理できるブロックの階層は%1までです。%2以上の階層のブロックは出力されません。")
                                 .arg(kMaxBlockDepth)
                                 .arg(kMaxBlockDepth),
                             MB_OK | MB_ICONWARNING);
            m_bNestWarned = 1;
        }
        return 1;
    default:
        // No DXF record stands for the kind: left out and counted.
        return _coCDxfCZlPendingKind2DXF(ent, block);
    }
    if (!hasDxfWriter(type)) return _coCDxfCZlPendingKind2DXF(ent, block);
    if (type == 1) {
        // A line is written as it stands: its writer changes nothing of it, so no copy.
        const int r = _coCDxf_CZlLine2DXF(ent, static_cast<CZlLine*>(ent), block);
        if (!r) kDxfSetFailedKind(type);
        return r ? 1 : 0;
    }
    auto* dup = static_cast<CZlEnt*>(ent->ckDup(m_pEntGrp));
    if (!dup) {
        kDxfSetFailedKind(type);
        return 0;
    }
    DupGuard guard{dup};
    dup->ckCalReg2D(nullptr, m_pEntGrp);
    // Dimension texts of STD output and of versions before R13 use the stroke font.
    if (dup->ckIsDimEnt() && (out.m_nOutWinFontSw == 1 || out.m_nOutDataType < 2)) {
        if (auto* dim = dynamic_cast<CZlDim*>(dup); dim && dim->m_strAttr.m_font.m_iFont != 0) {
            dim->m_strAttr.m_font.m_iFont = 0;
            dim->ckCalReg2D(nullptr, m_pEntGrp);
        }
    }
    const int savedBlockSw = m_prms.m_out.m_nOutBlockSw;
    if (type >= 21 && type <= 24 && out.m_nOutDataType < 2) {
        const int sw = savedBlockSw;
        m_prms.m_out.m_nOutBlockSw = (sw == 0 || (sw == 3 && out.m_nOutPointerSw == 1)) ? 0 : 1;
    }
    int r = 0;
    switch (type) {
    case 1: r = _coCDxf_CZlLine2DXF(dup, static_cast<CZlLine*>(dup), block); break;
    case 2: r = _coCDxfCZlPoint2DXF(static_cast<CZlPoint*>(dup), block); break;
    case 3: r = _coCDxf_CZlCirc2DXF(dup, static_cast<CZlCirc*>(dup), block); break;
    case 4: r = _coCDxf_CZlArc2DXF(dup, static_cast<CZlArc*>(dup), block); break;
    case 5: r = _coCDxf_CZlOval2DXF(dup, static_cast<CZlOval*>(dup), block); break;
    case 6: r = _coCDxf_CZlEArc2DXF(dup, static_cast<CZlEarc*>(dup), block); break;
    case 9: r = _coCDxfCZlSpline2DXF(static_cast<CZlSpline*>(dup), block); break;
    case 10: r = _coCDxfCZlAText2DXF(static_cast<CZlAText*>(dup), block, 1); break;
    case 21: r = _coCDxfCZlLlin2DXF(dup, block); break;
    case 22: r = _coCDxfCZlLtext2DXF(dup, block); break;
    case 23: case 56: r = _coCDxfCZlBaln2DXF(dup, block); break;
    case 24: case 57: r = _coCDxfCZlMarker2DXF(dup, block); break;
    case 58: r = _coCDxfCZlNurbs2DXF(static_cast<CZlNurbs*>(dup), block); break;
    case 25: case 26: case 49: r = _coCDxfCZlFill2DXF(dup, block); break;
    case 12: r = _coCDxfCZlDiml2DXF(dup, block); break;
    case 13: r = _coCDxfCZlDima2DXF(dup, block); break;
    case 14: r = _coCDxfCZlDimo2DXF(dup, block); break;
    case 15: r = _coCDxfCZlDimr2DXF(dup, block); break;
    case 16: r = _coCDxfCZlDimb2DXF(dup, block); break;
    case 17: r = _coCDxfCZlDimd2DXF(dup, block); break;
    case 18: r = _coCDxfCZlDimc2DXF(dup, block); break;
    case 19: r = _coCDxfCZlDimk2DXF(dup, block); break;
    case 20: r = _coCDxfCZlDims2DXF(dup, block); break;
    case 71: r = _coCDxfCZlDimz2DXF(dup, block); break;
    case 7: r = _coCDxfCZlHole2DXF(dup, block); break;
    case 27: r = _coCDxfCZlSymb2DXF(dup, block); break;
    case 28: case 29: r = _coCDxfCZlRefEnt2DXF(dup, block); break;
    case 46: r = _coCDxfCZlPlist2DXF(dup, block); break;
    case 99: r = _coCDxfCZlBlock2DXF(dup, block); break;
    case 60: r = _coCDxfCZlToler2DXF(dup, block); break;
    case 61: r = _coCDxfCZlTolLn2DXF(dup, block); break;
    case 62: r = _coCDxfCZlDatum2DXF(dup, block); break;
    default: r = _coCDxfCZlPendingKind2DXF(dup, block); break;
    }
    m_prms.m_out.m_nOutBlockSw = savedBlockSw;
    if (!r) kDxfSetFailedKind(type);
    return r ? 1 : 0;
}

int CCnvDXF::_coCDxfCZlSymbEnd() {
    CDXFInsertMember_t rec;
    rec.resetForWrite(m_strBlockName, m_dSymbX, m_dSymbY);
    rec.m_strLayer = _coCDxfGetDxfLayer(m_nSymbLayer);
    rec.m_strLineType = QStringLiteral("BYBLOCK");
    const QString outer = m_strBlockName2;
    const int ok = brWriteDxfInsertData(m_hDb, m_hOwner, rec, outer.isEmpty() ? nullptr : &outer);
    if (ok) brAppendRecord(m_hDb, m_hOwner);
    m_strBlockName = outer;
    m_strBlockName2.clear();
    ++m_anOutBlockSeq[kSymbolsClosed];
    return ok ? 1 : 0;
}

// ---- the common part

int CCnvDXF::_coCDxf_CZlEntAttr2Dxf(const _CZlEntAttr* attr, CDXFAttr_t* rec, int selector) {
    if (!attr || !rec) return 1;
    MCOLOR color = selector == 1 ? attr->m_mcColor1 : attr->m_mcColor2;
    const uint8_t pen = selector == 1 ? attr->m_byPen1 : attr->m_byPen2;
    const int clineSw = m_prms.m_out.m_nOutClineSw;
    if ((attr->m_wFlag & _CZlEntAttr::CLINE) && (clineSw == 0 || clineSw == 1)) {
        rec->m_nColor = 3;
        rec->m_strLineType = QStringLiteral("BYLAYER");
        rec->m_strLayer = clineSw == 0 ? QStringLiteral("DEFPOINTS") : QStringLiteral("CONSTRUCTION_LINE");
        return 1;
    }
    if (kIsDxfPdfMode() && m_nPdfMonochrome) color.setRgb(0, 2, 0);
    const bool markup = (attr->m_wFlag & _CZlEntAttr::MARKUP) != 0;
    rec->m_nColor = _coCDxfGetDxfColor(color, pen, attr->m_wLayer, markup ? 1 : 0);
    rec->m_strLayer = markup ? QStringLiteral("MARKUP") : _coCDxfEncLayer(attr->m_wLayer);
    rec->m_strLineType = _coCDxfEncLineType(attr->m_byLType);
    if ((attr->m_wFlag & _CZlEntAttr::POPIN) && m_prms.m_out.m_nOutHiddenPictSw == 2) {
        rec->m_nColor = 6;
        rec->m_strLineType = _coCDxfEncLineType(3);
    }
    rec->m_nLineWeight = m_bDimStyleCtx ? -2 : _coCDxfGetDxfPenWeight(pen);
    return 1;
}

int CCnvDXF::_coCDxfWriteBlockData(const QString& name, const tagDVT2D* base, const _CZlEntAttr* attr, int flags) {
    CDXFBlockMember_t rec;
    if (attr) {
        const bool markup = (attr->m_wFlag & _CZlEntAttr::MARKUP) != 0;
        rec.m_nColor = _coCDxfGetDxfColor(attr->m_mcColor1, attr->m_byPen1, attr->m_wLayer, markup ? 1 : 0);
        rec.m_strLayer = markup ? QStringLiteral("MARKUP") : _coCDxfGetDxfLayer(attr->m_wLayer);
        rec.m_strLineType = _coCDxfEncLineType(attr->m_byLType);
    }
    rec.m_strName = name;
    rec.m_posBase = base ? Pos3D_t{base->x, base->y, 0.0} : Pos3D_t{0.0, 0.0, 0.0};
    rec.m_nFlags = flags;
    if (!brWriteDxfBlockData(m_hDb, m_hOwner, rec)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

// ---- lines, points, circles, arcs

int CCnvDXF::_coCDxf_CZlLine2DXF(const _CZlEntAttr* attr, const _CZlLine* line, const QString* block) {
    CDXFLineMember_t rec;
    _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
    rec.m_pos[0] = p3(line->vs());
    rec.m_pos[1] = p3(line->ve());
    if (!brWriteDxfLineData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

int CCnvDXF::_coCDxf_CZlLine2DXF(const _CZlEntAttr* attr, const tagDVT2D* p1, const tagDVT2D* p2,
                                 const QString* block) {
    return _coCDxf_CZlLine2DXF(attr, p1->x, p1->y, p2->x, p2->y, block);
}

int CCnvDXF::_coCDxf_CZlLine2DXF(const _CZlEntAttr* attr, double x1, double y1, double x2, double y2,
                                 const QString* block) {
    _CZlLine line;
    line.vs() = tagDVT2D{x1, y1};
    line.ve() = tagDVT2D{x2, y2};
    return _coCDxf_CZlLine2DXF(attr, &line, block);
}

int CCnvDXF::_coCDxfCZlPoint2DXF(CZlPoint* point, const QString* block) {
    CDXFCircMember_t rec;
    _coCDxf_CZlEntAttr2Dxf(point, &rec, 1);
    rec.m_pos = p3(point->vt);
    if (block && block->startsWith(QStringLiteral("*D"))) rec.m_strLayer = QStringLiteral("Defpoints");
    if (!brWriteDxfPointData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

int CCnvDXF::_coCDxf_CZlCirc2DXF(const _CZlEntAttr* attr, const _CZlCirc* circ, const QString* block) {
    return _coCDxf_CZlCirc2DXF(attr, circ->vc.x, circ->vc.y, circ->r, block);
}

int CCnvDXF::_coCDxf_CZlCirc2DXF(const _CZlEntAttr* attr, const tagDVT2D* centre, double r, const QString* block) {
    return _coCDxf_CZlCirc2DXF(attr, centre->x, centre->y, r, block);
}

int CCnvDXF::_coCDxf_CZlCirc2DXF(const _CZlEntAttr* attr, double x, double y, double r, const QString* block) {
    CDXFCircMember_t rec;
    _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
    rec.m_pos = Pos3D_t{x, y, 0.0};
    rec.m_dValue = r;
    if (!brWriteDxfCircData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

int CCnvDXF::_coCDxf_CZlArc2DXF(const _CZlEntAttr* attr, const tagDVT2D* centre, double r, double a1, double a2,
                                const QString* block) {
    CDXFLineMember_t rec;
    _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
    rec.m_pos[0] = p3(*centre);
    rec.m_pos[1] = Pos3D_t{r, a1, a2};
    if (!brWriteDxfArcData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

int CCnvDXF::_coCDxf_CZlArc2DXF(const _CZlEntAttr* attr, const _CZlArc* arc, const QString* block) {
    const tagDVT2D& c = arc->vc();
    const double a1 = std::atan2(arc->vs().y - c.y, arc->vs().x - c.x) * kDxfRadToDeg;
    const double a2 = std::atan2(arc->ve().y - c.y, arc->ve().x - c.x) * kDxfRadToDeg;
    return arc->dir ? _coCDxf_CZlArc2DXF(attr, &c, arc->r, a1, a2, block)
                    : _coCDxf_CZlArc2DXF(attr, &c, arc->r, a2, a1, block);
}

// ---- ellipses

namespace {

// The record's ellipse: the longer radius is the major one.
DxfEllipse axesOf(const tagDVT2D& c, double r1, double r2, double angle) {
    DxfEllipse e;
    e.c = c;
    e.a = std::max(r1, r2);
    e.b = std::min(r1, r2);
    e.theta = r2 > r1 ? angle - 1.5707963267948966 : angle;
    return e;
}

void fillEllipse(CDXFEllipseMember_t& rec, const DxfEllipse& e) {
    rec.m_posCentre = p3(e.c);
    rec.m_posMajor = p3(kDxfEllipseMajor(e));
    rec.m_dRatio = e.b / e.a;
}

} // namespace

int CCnvDXF::_coCDxf_CZlOval2DXF(const _CZlEntAttr* attr, const _CZlOval* oval, const QString* block) {
    const DxfEllipse e = axesOf(oval->vc, oval->a, oval->b, oval->angle);
    if (e.a - e.b < 1e-6) return _coCDxf_CZlCirc2DXF(attr, &oval->vc, e.a, block);
    CDXFEllipseMember_t rec;
    _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
    fillEllipse(rec, e);
    rec.m_dStart = 0.0;
    rec.m_dEnd = kDxfTwoPi;
    if (!brWriteDxfEllipseData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

int CCnvDXF::_coCDxf_CZlEArc2DXF(const _CZlEntAttr* attr, const _CZlEarc* earc, const QString* block) {
    const tagDVT2D& c = earc->vc();
    const DxfEllipse e = axesOf(c, earc->a, earc->b, earc->angle);
    if (e.a - e.b < 1e-6) {
        const double a1 = std::atan2(earc->vs().y - c.y, earc->vs().x - c.x) * kDxfRadToDeg;
        const double a2 = std::atan2(earc->ve().y - c.y, earc->ve().x - c.x) * kDxfRadToDeg;
        return earc->dir == 1 ? _coCDxf_CZlArc2DXF(attr, &c, e.a, a1, a2, block)
                              : _coCDxf_CZlArc2DXF(attr, &c, e.a, a2, a1, block);
    }
    CDXFEllipseMember_t rec;
    _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
    fillEllipse(rec, e);
    const tagDVT2D& first = earc->dir ? earc->vs() : earc->ve();
    const tagDVT2D& second = earc->dir ? earc->ve() : earc->vs();
    rec.m_dStart = kDxfEllipseParam(e, first);
    rec.m_dEnd = kDxfEllipseEndParam(e, second, rec.m_dStart);
    if (!brWriteDxfEllipseData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

// ---- NURBS and splines

int CCnvDXF::_coCDxf_CZlNurbs2DXF(const _CZlEntAttr* attr, const _CZlNurbs* nurbs, const QString* block) {
    const int nCtrl = nurbs->ctrlCount();
    if (nCtrl < 2 || nurbs->knotCount() != nCtrl + nurbs->degree() + 1) return 0;
    if (nurbs->isRational() && int(nurbs->m_weights.size()) != nCtrl) return 0;
    CDXFSplineMember_t rec;
    _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
    rec.m_nFlags = nurbs->m_wFlag;
    rec.m_nDegree = nurbs->degree();
    rec.m_nKnots = nurbs->knotCount();
    rec.m_aKnots = nurbs->m_knots;
    rec.m_nControls = nCtrl;
    rec.m_aControls.reserve(size_t(nCtrl));
    for (const tagDVT2D& p : nurbs->m_ctrl) rec.m_aControls.push_back(p3(p));
    rec.m_aWeights = nurbs->isRational() ? nurbs->m_weights : std::vector<double>(size_t(nCtrl), 1.0);
    rec.m_dKnotTol = nurbs->m_dReserved[0];
    rec.m_dControlTol = nurbs->m_dReserved[1];
    rec.m_dFitTol = nurbs->m_dReserved[2];
    rec.m_nFits = 0;
    auto unit = [](const tagDVT2D& from, const tagDVT2D& to) {
        const double d = dxfDist(from, to);
        return d > 0.0 ? Pos3D_t{(to.x - from.x) / d, (to.y - from.y) / d, 0.0} : Pos3D_t{0.0, 0.0, 0.0};
    };
    if (nurbs->m_wFlag & _CZlNurbs::F_CLOSE) {
        rec.m_posStartTan = unit(nurbs->m_ctrl[0], nurbs->m_ctrl[1]);
        rec.m_posEndTan = unit(nurbs->m_ctrl[size_t(nCtrl - 2)], nurbs->m_ctrl[size_t(nCtrl - 1)]);
    } else {
        rec.m_posStartTan = p3(nurbs->m_vTan0);
        rec.m_posEndTan = p3(nurbs->m_vTan1);
    }
    if (!brWriteDxfSplineData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

int CCnvDXF::_coCDxfPolyline2DXF(const _CZlEntAttr* attr, const std::vector<tagDVT2D>& pts, int closed,
                                 const QString* block) {
    CDXFPolylineMember_t rec;
    _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
    rec.m_nFlags = closed ? 1 : 0;
    rec.m_dStartWidth = rec.m_dEndWidth = 0.0;
    rec.m_pVertices.resize(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        rec.m_pVertices[i].m_strLayer = rec.m_strLayer;
        rec.m_pVertices[i].m_pos = p3(pts[i]);
    }
    if (!brWriteDxfSplnPolylineData(m_hDb, m_hOwner, rec, block)) return 0;
    brAppendRecord(m_hDb, m_hOwner);
    return 1;
}

int CCnvDXF::_coCDxfCZlNurbs2DXF(CZlNurbs* ent, const QString* block) {
    _CZlNurbs& nurbs = ent->m_nurbs;
    const int version = m_prms.m_out.m_nOutDataType;
    if (m_prms.m_out.m_nOutSplineMode == 0 && (version == 2 || version == 3))
        return _coCDxf_CZlNurbs2DXF(ent, &nurbs, block);
    const int c = nurbs.ctrlCount();
    if (c < 2 || nurbs.knotCount() != c + nurbs.degree() + 1) return 0;
    const bool closed = nurbs._ckIsCloseNurb();
    const int n = nurbs.ckGetDda(nullptr, nullptr);
    if (n < 2) return 0;
    std::vector<tagDVT2D> dda(static_cast<size_t>(n));
    if (nurbs.ckGetDda(dda.data(), nullptr) != n) return 0;

    // Key points: the fit points, else every third control point (cubic and above), else all.
    std::vector<tagDVT2D> keys;
    int keyCn = 0;
    const int nFit = std::min<int>(nurbs.m_nThrough, int(nurbs.m_through.size()));
    if (nFit > 0) {
        keys.assign(nurbs.m_through.begin(), nurbs.m_through.begin() + nFit);
        keyCn = nFit;
    } else if (nurbs.degree() >= 3) {
        const int last = closed ? c - 2 : c - 1;
        for (int i = 0; i <= last; i += 3) keys.push_back(nurbs.m_ctrl[size_t(i)]);
        if (closed) keys.push_back(nurbs.m_ctrl[size_t(c - 1)]);
        keyCn = closed ? c / 3 + 1 : c / 3;
    } else {
        keys.assign(nurbs.m_ctrl.begin(), nurbs.m_ctrl.end());
        keyCn = c;
        if (closed) {
            // The closing key point is the first control point.
            keys.push_back(nurbs.m_ctrl[0]);
            ++keyCn;
        }
    }
    keyCn = std::min<int>(keyCn, int(keys.size()));
    std::vector<int> keyIdx(keys.size(), 0);
    size_t next = 1;
    int matched = 0;
    for (int i = 1; i < n && next < keys.size(); ++i) {
        if (dxfDist(dda[size_t(i)], keys[next]) < 1e-6) {
            keyIdx[next] = i;
            ++matched;
            if (int(next) >= keyCn) keyCn = int(next) + 1;
            ++next;
        }
    }
    if (matched == 0) {
        keys[0] = dda[0];
        keyIdx[0] = 0;
        for (int k = 1; k < keyCn; ++k) {
            int best = -1;
            double bestD = 0.0;
            for (int i = keyIdx[size_t(k - 1)] + 1; i < n; ++i) {
                const double d = dxfDist(dda[size_t(i)], keys[size_t(k)]);
                if (best < 0 || d < bestD) best = i, bestD = d;
            }
            if (best < 0) {
                keyCn = k;
                break;
            }
            keyIdx[size_t(k)] = best;
            keys[size_t(k)] = dda[size_t(best)];
        }
    } else {
        keyCn = std::min<int>(keyCn, int(next));
    }
    // The polyline runs to the curve's end even when the key points stop short of it.
    keys.resize(size_t(std::max(keyCn, 1)));
    keyIdx.resize(keys.size());
    if (keyIdx.back() < n - 1) {
        keys.push_back(dda[size_t(n - 1)]);
        keyIdx.push_back(n - 1);
        keyCn = int(keys.size());
    }
    const int segs = m_prms.m_out.m_nOutSplineSegs + 1;
    std::vector<tagDVT2D> pts;
    for (int k = 1; k < keyCn; ++k) {
        pts.push_back(keys[size_t(k - 1)]);
        const int i0 = keyIdx[size_t(k - 1)], i1 = keyIdx[size_t(k)];
        // A step of at least 1, however few points lie between the two key points.
        const int step = std::max(1, int(double(i1 - i0) / segs + 0.5));
        for (int i = i0 + step; i < i1; i += step) pts.push_back(dda[size_t(i)]);
    }
    if (keyCn >= 1) pts.push_back(keys[size_t(keyCn - 1)]);
    return _coCDxfPolyline2DXF(ent, pts, closed ? 1 : 0, block);
}

int CCnvDXF::_coCDxfCZlSpline2DXF(CZlSpline* spline, const QString* block) {
    const int m = spline->ckGetCn();
    if (m < 1) return 0;
    std::vector<tagDVT2D> p(spline->ckGetPts(), spline->ckGetPts() + m);
    p.reserve(size_t(m) + 2);
    double shortest = -1.0, longest = 0.0;
    for (int i = 1; i < m; ++i) {
        const double d = dxfDist(p[size_t(i - 1)], p[size_t(i)]);
        if (shortest < 0.0 || d < shortest) shortest = d;
        longest = std::max(longest, d);
    }
    if (shortest < 0.0) shortest = 0.0;
    const int segs = m_prms.m_out.m_nOutSplineSegs;
    double step = segs == 0 ? longest : shortest / (segs + 1);
    if (step < 1.0) step = 1.0;
    const bool closed = spline->ckIsClosed();
    tagDVT2D t0{0.0, 0.0};
    int nSeg = m - 1;
    if (closed && m >= 2) {
        t0 = tagDVT2D{(p[1].x - p[size_t(m - 1)].x) / 2, (p[1].y - p[size_t(m - 1)].y) / 2};
        p.push_back(p[0]);
        p.push_back(p[1]);
        nSeg = m;
    } else {
        p.push_back(p[size_t(m - 1)]);
    }
    std::vector<tagDVT2D> out;
    auto take = [&](const tagDVT2D& q) {
        if (out.empty() || dxfDist(out.back(), q) > 1e-6) out.push_back(q);
    };
    for (int i = 0; i < nSeg; ++i) {
        const tagDVT2D P = p[size_t(i)], Q = p[size_t(i + 1)];
        const tagDVT2D t1{(p[size_t(i + 2)].x - P.x) / 2, (p[size_t(i + 2)].y - P.y) / 2};
        const tagDVT2D w{P.x - Q.x, P.y - Q.y};
        const double D = std::hypot(w.x, w.y);
        const tagDVT2D a3{2 * w.x + t0.x + t1.x, 2 * w.y + t0.y + t1.y};
        const tagDVT2D a2{-(3 * w.x + 2 * t0.x + t1.x), -(3 * w.y + 2 * t0.y + t1.y)};
        for (double u = 0.0; u < D; u += step) {
            const double s = u / D;
            take(tagDVT2D{s * s * s * a3.x + s * s * a2.x + s * t0.x + P.x, s * s * s * a3.y + s * s * a2.y + s * t0.y + P.y});
        }
        if (i + 1 < nSeg) take(Q);
        else out.push_back(Q); // the final point is always taken
        t0 = t1;
    }
    if (out.empty()) out.push_back(p[0]);
    return _coCDxfPolyline2DXF(spline, out, closed ? 1 : 0, block);
}

// ---- composite curves and terminal marks

int CCnvDXF::_coCDxfCZlSubGrp2DXF(const _CZlEntAttr* attr, CZlSubGrp* sub, const QString* block, int marksOnly,
                                  int explode) {
    if (!attr || !sub) return 0;
    for (int i = 0; i < sub->ckGetCn(); ++i) {
        CZlSubEnt* piece = sub->ckGetObj(i);
        if (!piece) continue;
        if (marksOnly && piece->ckType() != 263) continue;
        if (!_coCDxfCZlSubEnt2DXF(attr, piece, block, explode)) return 0;
    }
    return 1;
}

int CCnvDXF::_coCDxfCZlSubEnt2DXF(const _CZlEntAttr* attr, CZlSubEnt* piece, const QString* block, int explode) {
    if (!attr || !piece) return 0;
    int r = 1;
    switch (piece->ckType()) {
    case 257: r = _coCDxf_CZlLine2DXF(attr, static_cast<CZlSubLine*>(piece), block); break;
    case 259: r = _coCDxf_CZlCirc2DXF(attr, static_cast<CZlSubCirc*>(piece), block); break;
    case 260: r = _coCDxf_CZlArc2DXF(attr, static_cast<CZlSubArc*>(piece), block); break;
    case 261: r = _coCDxf_CZlOval2DXF(attr, static_cast<CZlSubOval*>(piece), block); break;
    case 262: r = _coCDxf_CZlEArc2DXF(attr, static_cast<CZlSubEarc*>(piece), block); break;
    case 263: r = _coCDxfCZlSubTerm2DXF(attr, static_cast<CKZlSubTerm*>(piece), block, explode); break;
    case 264: {
        const _CKZlPoly& poly = static_cast<CKZlSubPoly*>(piece)->m_poly;
        for (int k = 1; k < poly.m_n && r; ++k) r = _coCDxf_CZlLine2DXF(attr, &poly.pts()[k - 1], &poly.pts()[k], block);
        break;
    }
    case 314: r = _coCDxf_CZlNurbs2DXF(attr, &static_cast<CZlSubNurbs*>(piece)->m_nurbs, block); break;
    default: break;
    }
    return r ? 1 : 0;
}

int CCnvDXF::_coCDxfCZlSubTerm2DXF(const _CZlEntAttr* attr, CKZlSubTerm* term, const QString* block, int explode) {
    if (!term) return 0;
    const _CKZlTerm& t = term->m_term;
    const tagDVT2D& p0 = t.m_vt[0];
    const double r = t.radius();
    auto insert = [&](const char* name, const tagDVT2D& at, double scale, double rotation) {
        CDXFInsertMember_t rec;
        rec.resetForWrite(QString::fromLatin1(name), at.x, at.y);
        _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
        rec.m_dScaleX = rec.m_dScaleY = rec.m_dScaleZ = scale;
        rec.m_dRotation = rotation;
        if (!brWriteDxfInsertData(m_hDb, m_hOwner, rec, block)) return 0;
        brAppendRecord(m_hDb, m_hOwner);
        return 1;
    };
    switch (t.m_nKind) {
    case 1: {
        if (explode)
            return _coCDxf_CZlLine2DXF(attr, &p0, &t.m_vt[1], block) && _coCDxf_CZlLine2DXF(attr, &p0, &t.m_vt[2], block)
                       ? 1
                       : 0;
        const tagDVT2D mid{(t.m_vt[1].x + t.m_vt[2].x) / 2, (t.m_vt[1].y + t.m_vt[2].y) / 2};
        return insert("_OPEN30", p0, dxfDist(mid, p0), std::atan2(p0.y - mid.y, p0.x - mid.x) * kDxfRadToDeg);
    }
    case 2: {
        if (explode) return _coCDxf_CZlLine2DXF(attr, &p0, &t.m_vt[1], block);
        const tagDVT2D& p1 = t.m_vt[1];
        const tagDVT2D mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
        double n = std::atan2(p0.y - p1.y, p0.x - p1.x) * kDxfRadToDeg;
        if (n < 0.0) n += 360.0;
        if (n > 180.0) n -= 180.0;
        return insert("_OBLIQUE", mid, (dxfDist(p0, p1) / 2) / std::sqrt(2.0), n - 45.0);
    }
    case 3:
        if (explode) return _coCDxf_CZlCirc2DXF(attr, &p0, r, block);
        return insert("_SMALL", p0, r / 0.1666666666, 0.0);
    case 4: {
        const int paint = m_prms.m_out.m_nOutPaintSw;
        if (paint == 2) return insert("_DOTSMALL", p0, r / 0.1666666666, 0.0);
        if (paint == 0) {
            for (int k = 0; k < 24; ++k) {
                const double a0 = k * 0.2617993877991494, a1 = (k + 1) * 0.2617993877991494;
                CDXFSolidMember_t rec;
                _coCDxf_CZlEntAttr2Dxf(attr, &rec, 1);
                const Pos3D_t q0{p0.x - r * std::sin(a0), p0.y + r * std::cos(a0), 0.0};
                const Pos3D_t q1{p0.x - r * std::sin(a1), p0.y + r * std::cos(a1), 0.0};
                rec.m_pos[0] = p3(p0);
                rec.m_pos[1] = q0;
                rec.m_pos[2] = q1;
                rec.m_pos[3] = q1;
                if (!brWriteDxfSolidData(m_hDb, m_hOwner, rec, block)) return 0;
                brAppendRecord(m_hDb, m_hOwner);
            }
            return 1;
        }
        // ANA: a disc wider than the pattern spacing is hatched as loose lines, then outlined.
        if (2 * r > m_prms.m_out.m_dOutPatternSize) {
            CZlPaint disc;
            static_cast<_CZlEntAttr&>(disc) = *attr;
            disc.theSubGrp().ckSetEx(0, new CZlSubCirc(p0, r));
            disc.ckCheckChain();
            m_prms.m_out.m_nOutPaintSw = 1;
            const int ok = _coCDxfCZlFill2DXFPattern(&disc, block);
            m_prms.m_out.m_nOutPaintSw = paint;
            if (!ok) return 0;
        }
        _coCDxf_CZlCirc2DXF(attr, &p0, r, block);
        return 1;
    }
    default:
        return 0;
    }
}
