/*
 * Keeps an embedded OLE item as a rectangular drawing entity that owns the item and deletes it on
 * replacement, in ckDel or on destruction. The rectangle is stored as an origin with signed width
 * and height; moving, scaling, mirroring and ckSetPlace change these and then rebuild the cached
 * extent m_regOle through ckCalReg2D. Picking tests that cached extent, while drawing maps the
 * extent to device pixels and lets the item paint itself there. Hit tests, pen choice and state
 * outline are shared with the raster image entity.
 */
#include "db/special/ole_ent.h"

#include "db/core/base.h"
#include "db/core/cntr_item.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/geom/point_transform.h"
#include "db/special/img_ent.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

CZilDocBase* documentOfOle(CZlEntGrp* grp) {
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    return base ? base->thisDbDoc() : nullptr;
}

} // namespace

CZlOleEnt::CZlOleEnt() = default;

CZlOleEnt::CZlOleEnt(CZlEntGrp* grp) : m_pDoc(documentOfOle(grp)) {}

CZlOleEnt::~CZlOleEnt() { delete m_pItem; }

int CZlOleEnt::ckType() { return 48; }

// ---------------------------------------------------------------- item

void CZlOleEnt::ckSetCntrItem(CZilCntrItem* item) {
    // Setting the item already held must do nothing, since the next step would delete the very
    // item about to be attached.
    if (item == m_pItem) return;
    delete m_pItem;
    m_pItem = nullptr;
    // m_pItem is not assigned here; making the link is left to the item's ckSetOleEnt.
    if (item) item->ckSetOleEnt(this);
}

CZilCntrItem* CZlOleEnt::newItem(CZilDocBase* doc) {
    auto* item = new CZilCntrItem(doc);
    ckSetCntrItem(item);
    return item;
}

// ---------------------------------------------------------------- copies and defaults

CKObjZil* CZlOleEnt::ckDup(CZlEntGrp* grp) {
    CZilDocBase* doc = documentOfOle(grp);
    // Without a document from the target group, the clone is created in the source item's
    // document.
    if (!doc && m_pItem) doc = m_pItem->GetDocument();
    return ckDupOLE(doc, 1);
}

CZlOleEnt* CZlOleEnt::ckDupOLE(CZilDocBase* doc, int flags) {
    try {
        auto copy = std::make_unique<CZlOleEnt>();
        if (m_pItem) {
            auto item = std::make_unique<CZilCntrItem>(doc);
            // A failed clone abandons the whole copy; both unique_ptrs free what was built so far.
            if (!item->ckCloneFrom(*m_pItem)) return nullptr;
            copy->ckSetCntrItem(item.release());
        }
        _ckDup_CZlEnt(copy.get(), BYTE(flags & (OPT_PROP | OPT_PPP)));
        copy->m_vtOrg = m_vtOrg;
        copy->m_dWidth = m_dWidth;
        copy->m_dHeight = m_dHeight;
        copy->m_iOnTop = m_iOnTop;
        copy->m_pDoc = m_pDoc;
        copy->m_szExtent = m_szExtent;
        copy->m_regOle = m_regOle;
        copy->m_dwValid = m_dwValid;
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const plat::CException&) {
        return nullptr;
    }
}

void CZlOleEnt::ckDel() {
    delete m_pItem;
    m_pItem = nullptr;
    CZlEnt::ckDel();
}

void CZlOleEnt::ckLoadDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckLoadDefAttr(base, 0xFFFF);
    // The stored default 2 means on top; any other value loads as 0. ckSaveDef writes 2 or 1
    // accordingly.
    if ((part == -1 || part == 1) && base) m_iOnTop = base->thisDef()->ckGetDefOleInf() == 2 ? 1 : 0;
}

void CZlOleEnt::ckSaveDef(CZlBase* base, int part) {
    if (part == -1 || part == 0) ckSaveDefAttr(base);
    if ((part == -1 || part == 1) && base) base->thisDef()->ckSetDefOleInf(m_iOnTop ? 2 : 1);
}

// ---------------------------------------------------------------- geometry

void CZlOleEnt::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    // Width and height may be negative, so the corners are sorted: origin x 10 with width -4 gives
    // an extent from 6 to 10.
    const double x1 = m_vtOrg.x + m_dWidth;
    const double y1 = m_vtOrg.y + m_dHeight;
    m_regOle = CKDReg2D(std::min(m_vtOrg.x, x1), std::min(m_vtOrg.y, y1), std::max(m_vtOrg.x, x1),
                        std::max(m_vtOrg.y, y1));
    _coValidate();
    if (reg) *reg = m_regOle;
}

int CZlOleEnt::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_regOle;
    return 1;
}

void CZlOleEnt::ckSetPlace(const tagDVT2D& org, double width, double height) {
    m_vtOrg = org;
    m_dWidth = width;
    m_dHeight = height;
    ckCalReg2D(nullptr, nullptr);
}

int CZlOleEnt::ckGetFeatureVts(tagDVT2D* out) {
    if (out) out[0] = m_vtOrg;
    return 1;
}

tagDVT2D* CZlOleEnt::ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) {
    if (n) *n = 1;
    if (kinds) *kinds = nullptr;
    if (m) *m = 0;
    // The pointer leads into the entity itself, so the caller must not free it, and a write
    // through it leaves m_regOle stale until ckCalReg2D runs.
    return &m_vtOrg;
}

void CZlOleEnt::ckMove(double dx, double dy) {
    m_vtOrg.x += dx;
    m_vtOrg.y += dy;
    ckCalReg2D(nullptr, nullptr);
}

void CZlOleEnt::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    if (base) _kScaleVt2D(&m_vtOrg, base, f);
    m_dWidth *= f;
    m_dHeight *= f;
    // Adding 0.5 before the truncating cast rounds positive sizes to nearest: 101 scaled by 0.5
    // gives 51.
    m_szExtent.cx = LONG(f * m_szExtent.cx + 0.5);
    m_szExtent.cy = LONG(f * m_szExtent.cy + 0.5);
    ckCalReg2D(nullptr, nullptr);
}

// Only the position is mirrored, the height keeps its sign: with y 10, origin 2 and height 3, the
// upper edge 5 maps to 15, the new origin.
void CZlOleEnt::_ckMirror(double y) {
    // The new lower edge is the mirror image of the old upper edge.
    m_vtOrg.y = 2.0 * y - (m_vtOrg.y + m_dHeight);
    ckCalReg2D(nullptr, nullptr);
}

int CZlOleEnt::ckSelect(const tagDVT2D* pt, int*, double* dist) {
    return zlimg::selectInExtent(m_regOle, pt, dist);
}

int CZlOleEnt::ckSelectCross(const tagDVT2D* line) { return zlimg::crossesExtent(m_regOle, line); }

// ---------------------------------------------------------------- drawing

int CZlOleEnt::ckDraw(CKDC* dc) {
    if (!dc) return 0;
    CKDReg2D ext;
    coGetReg2D(&ext, dc->thisEntGrp());
    CRect r;
    dc->kMMtoIDC(ext, r);
    CDC* cdc = dc->thisDC();
    CZlBase* base = dc->thisDbBase();
    // In navigation mode the item is not painted; only the state outline below is drawn.
    if (!dc->ckIsDrawAsNavi() && cdc) {
        if (m_pItem) m_pItem->Draw(cdc, r);
        if (ckIsCLine()) {
            zlimg::selectCLinePen(this, dc, base);
            const POINT box[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                  {r.left, r.top}};
            cdc->Polyline(box, 5);
        }
    }
    if (!dc->IsPrinting()) zlimg::drawStateOutline(this, dc, base, r);
    return 1;
}
