// The preview of an interactive move, rotation or scaling: transformed copies of entities in a
// work drawing, and the direct drawing of entities through the transform (texts as boxes).

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/geom/trans.h"
#include "db/text/font.h"
#include "db/text/dim.h"
#include "db/text/font_table.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "db/text/baln2.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"

#include <vector>

namespace {

bool isParamTypeTransformPreview(int type) { return type == 44 || type == 45 || type == 70; }

// Flag bits a copy keeps: construction line, markup, popped in.
constexpr WORD kCopyFlags = _CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::POPIN;

// Popped-in members stay visible behind a symbol that is not drawn above its figure: bit 1 is
// cleared unless the first symbol among the entities is in mode above (3).
template <class EntAt> UINT previewFlags(int n, EntAt entAt, UINT flags) {
    if (!(flags & 2)) return flags;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = entAt(i);
        if (e && e->ckType() == 27) {
            if (e->m_bySymb != 3) flags &= ~2u;
            break;
        }
    }
    return flags;
}

bool leftOutOfPreview(CZlEnt* e, UINT flags) {
    return !e || ((flags & 1) && isParamTypeTransformPreview(e->ckType())) ||
           ((flags & 2) && (e->m_wFlag & _CZlEntAttr::POPIN));
}

// Draws a text box (four corners about the text's base point) moved and turned by the
// surface's transform but not scaled; upright keeps it readable. The surface is told the
// corners are transformed already while it draws them.
void drawPreviewTextBox(CKDC& dc, const tagDVT2D& base, const tagDVT2D* box, int upright) {
    tagDVT2D at = base, c[4];
    for (int k = 0; k < 4; ++k) c[k] = box[k];
    if (dc.isNeedTrans()) dc.m_pcTrans->ckTransTxBox(base, box, at, c, upright);
    const int old = dc._setTransDone(1);
    dc._ckDrawBox(c);
    dc._setTransDone(old);
}

} // namespace

int CZlEntGrp::czCopyTrans(CZlBase* source, CZlEntGrp* from, int n, const int* list, const CKTrans& tr, UINT flags) {
    if (!from || n <= 0) return 1;
    auto entAt = [&](int i) { return from->ckGetEntAt(list ? list[i] : i); };
    // Popped-in members stay visible behind a symbol that is not drawn above its figure.
    flags = previewFlags(n, entAt, flags);
    if (!m_pBase) return 0;
    // Dimension texts move from the source's text offset to this drawing's.
    const double offFrom = source ? source->ckGetCZlEnv()->m_dDimTxtOff : 0.0;
    const double offTo = m_pBase->ckGetCZlEnv()->m_dDimTxtOff;
    m_pBase->ckUpdateEntBegin();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = entAt(i);
        if (!e) continue;
        if (leftOutOfPreview(e, flags)) continue;
        CZlEnt* copy = e->ckDupZlEnt(this);
        if (!copy) continue;
        copy->m_wFlag &= kCopyFlags;
        if (source && source != m_pBase)
            for (int which = 0; which < 2; ++which)
                if (_CZlFont* rec = copy->ckVGet_CZlFont(which))
                    CZlFont::s_ckGetDesZlFontType(m_pBase->theZlFont(), source->theZlFont(), rec->m_iFont);
        copy->ckTrans(tr, this);
        if (source && offFrom != offTo && copy->ckIsDimEnt())
            static_cast<CZlDim*>(copy)->ckOnEnvTextOffsetChx(offFrom, offTo);
        copy->ckCalReg2D(nullptr, this);
        ckInc(copy, 0, 0, nullptr);
    }
    m_pBase->ckUpdateEntEnd();
    ckReGetReg2D(nullptr, 1);
    return 1;
}

int CZlEntGrp::czCopyTrans(CZlBase* source, const CKTrans& tr, UINT flags) {
    CZlEntGrp* from = source ? source->thisEntGrp() : nullptr;
    if (!from || from->ckGetEntCn() == 0) return 0;
    return czCopyTrans(source, from, from->ckGetEntCn(), nullptr, tr, flags);
}

int CZlEntGrp::czCopySelTrans(CZlBase* source, const CKTrans& tr, UINT flags) {
    CZlEntGrp* from = source ? source->thisEntGrp() : nullptr;
    const int n = from ? from->ckGetSelCn() : 0;
    if (n == 0) return 0;
    // In selection order: the first copy is that of the first selected entity.
    std::vector<int> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        list[size_t(i)] = int(from->theSelCnAr().GetAt(i));
    return czCopyTrans(source, from, n, list.data(), tr, flags);
}

// ---------------------------------------------------------------- direct drawing

int CZlEntGrp::coDrawTrans(CKDC& dc, int n, const int* list, const CKTrans& tr, UINT flags) {
    auto entAt = [&](int i) { return ckGetEntAt(list ? list[i] : i); };
    flags = previewFlags(n, entAt, flags);
    CKTrans* const oldTrans = dc.m_pcTrans;
    const UINT oldTransBits = dc.m_uTrans;
    dc.setTrans(const_cast<CKTrans*>(&tr), 1);
    dc._setTransDone(0);
    const int oldOp = dc.ckSetDrawAsOp(1);
    CZlEntGrp* const oldGrp = dc.thisEntGrp();
    dc.coSetEntGrp(this);
    CDC* cdc = dc.thisDC();
    CPen* oldPen = nullptr;
    int oldRop = 0;
    if (cdc) {
        CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
        oldPen = cdc->SelectObject(pen ? pen : CDC::stockPen(BLACK_PEN));
        oldRop = cdc->SetROP2(R2_COPYPEN);
    }
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = entAt(i);
        if (!leftOutOfPreview(e, flags)) e->cvDrawTrans(dc);
    }
    if (cdc) {
        cdc->SetROP2(oldRop);
        if (oldPen) cdc->SelectObject(oldPen);
    }
    dc.coSetEntGrp(oldGrp);
    dc.ckSetDrawAsOp(oldOp);
    dc.m_pcTrans = oldTrans;
    dc.m_uTrans = oldTransBits;
    return 1;
}

void CZlBlock::cvDrawTrans(CKDC& dc) {
    CZlEntGrp* g = thisGrp();
    if (!g) return;
    CZlBlkMemberCtx members(g, &dc);
    for (CZlEnt* e : g->theEntAr())
        if (e && !e->ckIsCLine()) e->cvDrawTrans(dc);
}

void CZlDim::cvDrawTrans(CKDC& dc) {
    ckDrawFig(&dc);
    const tagDVT2D* at = ckGetVtVal();
    drawPreviewTextBox(dc, at ? *at : m_textBox[0], m_textBox, 1);
}

void CZlLtext::cvDrawTrans(CKDC& dc) {
    ckDrawFig(&dc);
    tagDVT2D at;
    if (_coGetTxPos(dc.thisDbBase(), &at)) drawPreviewTextBox(dc, at, m_vtBox, 1);
}

void CZlAText::cvDrawTrans(CKDC& dc) {
    if (!m_str.isEmpty()) drawPreviewTextBox(dc, m_vtRef, m_vtBox, 0);
}

void CZlBaln::cvDrawTrans(CKDC& dc) {
    ckDrawFig(&dc);
    if (!m_str.isEmpty()) drawPreviewTextBox(dc, m_vtCentre, m_vtBox, 1);
}

void CZlMarker::cvDrawTrans(CKDC& dc) {
    ckDrawFig(&dc);
    if (!m_str.isEmpty()) drawPreviewTextBox(dc, m_vtPos, m_vtBox, 1);
}

namespace {

void drawTwoRowPreview(CKDC& dc, const _CZlFont& font, const QString& text, const tagDVT2D& pt) {
    if (text.isEmpty()) return;
    tagDVT2D boxes[2][4];
    const int got = zlGetTwoRowTextBoxes(&dc, font, text, pt, boxes);
    for (int r = 0; r < 2; ++r)
        if (got & (1 << r)) drawPreviewTextBox(dc, pt, boxes[r], 1);
}

} // namespace

void CZlBaln2::cvDrawTrans(CKDC& dc) {
    ckDrawFig(&dc);
    drawTwoRowPreview(dc, m_font, m_str, m_vtCentre);
}

void CZlMarker2::cvDrawTrans(CKDC& dc) {
    ckDrawFig(&dc);
    drawTwoRowPreview(dc, m_font, m_str, m_vtPos);
}
