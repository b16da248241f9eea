#include "db/draw/kdc.h"

#include "db/core/entity.h"
#include "db/core/filter_state.h"
#include "db/core/int_array.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc_env.h"
#include "db/draw/mcolor.h"
#include "db/draw/sel_prints.h"

#include <algorithm>

CKDC* CKDC::sm_pcKDC = nullptr;
CKDC* CKDC::sm_pcRegKDC = nullptr;
int CKDC::sm_cnRegKDC = 0;
int CKDC::sm_iBkModeOrg = OPAQUE;
CKLType CKDC::sm_ckLType;
CKUi CKDC::sm_ckUI;

CKDC::CKDC() = default;

CKDC::~CKDC() {
    // The surface may still be the one of a drawing pass or the registered one.
    if (sm_pcKDC == this) sm_pcKDC = nullptr;
    if (sm_pcRegKDC == this) {
        sm_pcRegKDC = nullptr;
        sm_cnRegKDC = 0;
    }
    m_pcPen.reset();
    m_pcBitmap.reset();
    if (m_pcCollectCnts) m_pcCollectCnts->clear();
    m_pcCollectCnts.reset();
    if (m_pcCollectVts) m_pcCollectVts->clear();
    m_pcCollectVts.reset();
    ckExportRelease();
}

// ---- set-up ----

void CKDC::kInit(double orgX, double orgY, double scaleX, double scaleY) {
    m_dOrgX = orgX;
    m_dOrgY = orgY;
    m_dScaleX = scaleX;
    m_dScaleY = scaleY;
    m_uFlags |= 1;
}

void CKDC::kOnViewDraw(CZilViewBase* view, CDC* dc, const CRect& client, const CRect& update) {
    m_pcView = view;
    m_pcWndDC = m_pcDC = dc;
    m_rcClient = client;
    kDCtoMM(m_rcClient, m_regClient);
    m_rcUpdate = update;
    m_rcUpdate.InflateRect(1, 1);
    kDCtoMM(m_rcUpdate, m_regUpdate);
    m_regGuard = CKDReg2D((-32000 - m_dOrgX) / m_dScaleX, (32000 - m_dOrgY) / m_dScaleY, (32000 - m_dOrgX) / m_dScaleX,
                          (-32000 - m_dOrgY) / m_dScaleY);
    if (dc) dc->SelectObject(CDC::stockPen(BLACK_PEN));
    m_iPlotPen = -1;
    m_rgbPen = COLORREF(-1);
    m_iLType = 0;
    m_iPenWidth = -1;
    if (dc) {
        const int res = dc->GetDeviceCaps(HORZRES);
        const int size = dc->GetDeviceCaps(HORZSIZE);
        // A device that cannot tell its size keeps the resolution known so far.
        if (res > 0 && size > 0) m_dPixelPerMM = double(res) / double(size);
    }
    sm_ckLType.kSetDCLType(m_dPixelPerMM);
}

void CKDC::kOnViewPrint(CZilViewBase* view, CDC* dc, CPrintInfo*) {
    if (dc) {
        m_rcUpdate = dc->GetClipBox();
        m_rcUpdate.InflateRect(1, 1);
    }
    m_pcView = view;
    m_pcDC = dc;
    if (dc) dc->SelectObject(CDC::stockPen(BLACK_PEN));
    m_iPlotPen = -1;
    m_rgbPen = COLORREF(-1);
    m_iLType = 0;
    m_iPenWidth = -1;
    sm_ckLType.kSetDCLType(m_dPixelPerMM);
}

void CKDC::kBeginDraw() {
    if (m_pcDC) {
        sm_iBkModeOrg = m_pcDC->SetBkMode(TRANSPARENT);
        m_pcDC->SetBkColor(m_pcDC->IsPrinting() ? COLORREF(0xFFFFFF) : CKUi::sm_rgbBkg);
        m_pcDC->SelectObject(CDC::stockFont(SYSTEM_FIXED_FONT));
    }
    m_bFontSel = 0;
    sm_pcKDC = this;
}

void CKDC::kEndDraw() {
    if (m_pcDC) m_pcDC->SetBkMode(sm_iBkModeOrg);
    if (m_bFontSel) {
        if (m_pcDC) m_pcDC->SelectObject(CDC::stockFont(SYSTEM_FIXED_FONT));
        m_pcTextFont.reset();
        m_bFontSel = 0;
    }
    sm_pcKDC = nullptr;
}

void CKDC::ckOffsetDC(int dx, int dy) {
    m_dOrgX += dx;
    m_dOrgY += dy;
}

void CKDC::ckGetOffsetDC(int& x, int& y) const {
    x = kRoundDC(m_dOrgX);
    y = kRoundDC(m_dOrgY);
}

void CKDC::ckSetOffsetDC(int x, int y) {
    m_dOrgX = x;
    m_dOrgY = y;
}

void CKDC::ckOnChxZlBaseOrgVt(double dx, double dy) {
    m_dOrgX -= m_dScaleX * dx;
    m_dOrgY -= m_dScaleY * dy;
}

_CZlFilterECPLLG* CKDC::thisFilterDisp() const {
    return m_pcDbBase ? kdcenv::displayFilter(m_pcDbBase) : nullptr;
}

// ---- conversions ----

void CKDC::kMMtoIDC(const CKDReg2D& reg, CRect& out) const {
    out.left = kRoundDC(m_dOrgX + m_dScaleX * reg.vmin.x);
    out.top = kRoundDC(m_dOrgY + m_dScaleY * reg.vmax.y);
    out.right = kRoundDC(m_dOrgX + m_dScaleX * reg.vmax.x);
    out.bottom = kRoundDC(m_dOrgY + m_dScaleY * reg.vmin.y);
}

void CKDC::coMMtoDC(int n, const tagDVT2D* in, tagDVT2D* out) const {
    if (n <= 0) return;
    if (isNeedTrans()) {
        if (out != in) std::copy(in, in + n, out);
        m_pcTrans->ckTransVts(n, out);
        kMMtoDC(n, out, out);
    } else {
        kMMtoDC(n, in, out);
    }
}

void CKDC::coMMtoIDC(int n, const tagDVT2D* in, CPoint* out) const {
    if (n <= 0) return;
    if (isNeedTrans()) {
        std::vector<tagDVT2D> tmp(in, in + n);
        m_pcTrans->ckTransVts(n, tmp.data());
        kMMtoIDC(n, tmp.data(), out);
    } else {
        kMMtoIDC(n, in, out);
    }
}

void CKDC::kDCtoMM(const CRect& r, CKDReg2D& out) const {
    out.vmin.x = kXDCtoMM(r.left);
    out.vmin.y = kYDCtoMM(r.bottom);
    out.vmax.x = kXDCtoMM(r.right);
    out.vmax.y = kYDCtoMM(r.top);
}

// ---- flags ----

int CKDC::coSetDrawAsCline(int on, int colorIndex) {
    const int old = testAs(DRAW_CLINE);
    if (!old && on) m_iColorAsC = colorIndex;
    setAs(DRAW_CLINE, on);
    return old;
}

int CKDC::IsPrinting() const { return m_pcDC ? m_pcDC->IsPrinting() : 0; }

int CKDC::ckIsFixColorPloting() const { return (IsPrinting() && s_ckIsFixColor()) ? 1 : 0; }

void CKDC::ckSetTextColor() {
    if (m_pcDC) m_pcDC->SetTextColor(m_rgbPen);
}

// ---- visibility ----

int CKDC::coIsVisColor(const MCOLOR& colour) const {
    const _CZlFilterECPLLG* f = thisFilterDisp();
    return f ? f->coIsVisColor(colour) : 1;
}

int CKDC::coIsVisPen(int pen) const {
    const _CZlFilterECPLLG* f = thisFilterDisp();
    return f ? f->coIsVisPen(pen) : 1;
}

int CKDC::coIsVisLtype(int ltype) const {
    const _CZlFilterECPLLG* f = thisFilterDisp();
    return f ? f->coIsVisLtype(ltype) : 1;
}

int CKDC::coIsVisCP(const MCOLOR& colour, int pen) const { return coIsVisColor(colour) && coIsVisPen(pen) ? 1 : 0; }

int CKDC::coIsVisCPL(const MCOLOR& colour, int pen, int ltype) const {
    return coIsVisCP(colour, pen) && coIsVisLtype(ltype) ? 1 : 0;
}

int CKDC::coIsTextOutAble(const tagDVT2D* corners) const {
    if (!IsPrinting()) return 1;
    CKDReg2D reg;
    CKDReg2D::kGetPolyReg2D(4, corners, &reg);
    return coIsTextOutAble(reg);
}

int CKDC::coIsTextOutAble(const CKDReg2D& reg) const {
    if (!IsPrinting()) return 1;
    return reg.kIsOverlap(m_regUpdate) ? 1 : 0;
}

// ---- registration ----

namespace {
int beginRegistration(CKDC* found, int renew) {
    if (CKDC::sm_cnRegKDC == 0 || renew) {
        if (!found) {
            CKDC::sm_pcRegKDC = nullptr;
            CKDC::sm_cnRegKDC = 0;
            return 0;
        }
        CKDC::sm_pcRegKDC = found;
        CKDC::sm_cnRegKDC = 1;
        return 1;
    }
    ++CKDC::sm_cnRegKDC;
    return 1;
}
} // namespace

int CKDC::s_ckBeginGetReg2DAllViews(CZilDocBase* doc, int renew) {
    const bool ask = sm_cnRegKDC == 0 || renew;
    return beginRegistration(ask ? kdcenv::findRegKDC(doc) : nullptr, renew);
}

int CKDC::s_ckBeginGetReg2DAllViews(CZlBase* base, int renew) {
    const bool ask = sm_cnRegKDC == 0 || renew;
    return beginRegistration(ask ? kdcenv::findRegKDC(base) : nullptr, renew);
}

void CKDC::s_ckEndGetReg2DAllViews(int release) {
    if (sm_cnRegKDC > 0 && release) {
        if (--sm_cnRegKDC == 0) sm_pcRegKDC = nullptr;
    }
}

// ---- text-clip focus ----

CKIntAr* CKDC::ckFocusTextClipBegin(const CKDReg2D& reg, CKIntAr* list) {
    const int n = m_pcClipStack ? int(m_pcClipStack->size()) : 0;
    list->ckSetCn(0);
    list->ckAlloc(std::min(n, 16));
    for (int i = 0; i < n; ++i) {
        CZlEnt* ent = (*m_pcClipStack)[size_t(i)];
        if (!ent) continue;
        tagDVT2D box[4];
        ent->ckVGetClipTextBox(this, box);
        CKDReg2D r;
        CKDReg2D::kGetPolyReg2D(4, box, &r);
        if (r.kIsOverlap(reg)) list->kInc(i);
    }
    CKIntAr* prev = m_pcFocusTextClip;
    if (list->ckGetCn() == 0) m_bTextClip = 0;
    else m_pcFocusTextClip = list;
    return prev;
}

void CKDC::ckFocusTextClipEnd(CKIntAr* previous) {
    m_bTextClip = 1;
    m_pcFocusTextClip = previous;
}

bool CKDC::hasTextClipFocus() const {
    return ckIsNeedTextClip() && m_pcFocusTextClip && m_pcFocusTextClip->ckGetCn() > 0;
}

// ---- off-screen bitmap ----

CBitmap* CKDC::ckCreateBitmapOffDevice() {
    if (m_pcBitmap && m_rcBitmap == m_rcClient) return m_pcBitmap.get();
    if (m_pcSelPrints) m_pcSelPrints->invalidate();
    m_pcBitmap.reset();
    m_rcBitmap = m_rcClient;
    m_pcBitmap = mgCreateDIB(m_pcWndDC, m_rcClient.Width(), m_rcClient.Height());
    return m_pcBitmap.get();
}

void CKDC::ckDeleteBitmapOffDevice() {
    if (m_pcSelPrints) m_pcSelPrints->invalidate();
    m_pcBitmap.reset();
}

zldraw::SelPrints& CKDC::ckSelPrints() {
    if (!m_pcSelPrints) m_pcSelPrints = std::make_unique<zldraw::SelPrints>();
    return *m_pcSelPrints;
}

// ---- colours ----

COLORREF CKDC::_ckGetPlotPenColor(int plotPen) {
    const size_t i = size_t(std::clamp(plotPen, 0, 7));
    if (!CKUi::sm_iBlackWhite) return CKUi::sm_rgbsFix[i];
    if (CKUi::sm_bGrayScale) return s_ckRGBColor2Gray(CKUi::sm_rgbsFix[i]);
    return 0;
}

COLORREF CKDC::s_ckRGBColor2Gray(COLORREF c) {
    const COLORREF g = (77u * GetRValue(c) + 150u * GetGValue(c) + 29u * GetBValue(c)) >> 8;
    return g * 0x010101u;
}

// ---- pens ----

namespace {
// Pen numbers of the environment's tables: 1-8.
constexpr int kPenCount = 8;
} // namespace

int CKDC::ckGetPenWidth(int pen) const {
    if (pen <= 0) return 0;
    pen = std::min(pen, kPenCount);
    if (IsPrinting()) {
        int on = 0;
        double mm = 0.0;
        if (!kdcenv::plotPenSwitch(m_pcDbBase, on) || !on) return 0;
        if (!kdcenv::plotPenWidth(m_pcDbBase, pen - 1, mm)) return 0;
        return int(mm * m_dPixelPerMM + 0.5);
    }
    int w = 0;
    if (!kdcenv::dispPenWidth(m_pcDbBase, pen - 1, w)) return 0;
    return m_iDCType == 4 ? w * 10 : w;
}

void CKDC::_ckSelectNewPen(int width, COLORREF colour) {
    m_rgbPen = colour;
    m_iPenWidth = width;
    auto pen = std::make_unique<CPen>(PS_SOLID, width, colour);
    if (m_pcDC) m_pcDC->SelectObject(pen.get());
    m_pcPen = std::move(pen); // the previous pen is deleted now that it is no longer selected
}

void CKDC::_ckSelectPlotPen(int plotPen, int ltype) {
    m_iLType = ltype;
    if (plotPen == m_iPlotPen) return;
    m_iPlotPen = plotPen;
    _ckSelectNewPen(ckGetPenWidth(plotPen + 1), _ckGetPlotPenColor(plotPen));
}

void CKDC::_coSelectDrawPen(COLORREF colour, int width, int ltype) {
    m_iLType = ltype;
    if (colour != m_rgbPen || width != m_iPenWidth) _ckSelectNewPen(width, colour);
}

double CKDC::ckGetDdaTolr() const {
    if (IsPrinting() || ckIsExported()) return 0.0;
    return 0.5 / m_dScaleX;
}

double CKDC::ckGetDdaTolrp2() const {
    const double t = ckGetDdaTolr();
    return t * t;
}

int CKDC::_ckAdjustPattern(int n, const double* e, double pitch, double length, double& first) {
    if (n <= 1 || !(pitch > 0)) return 0;
    const double r = std::fmod(length, pitch) / pitch;
    const double last = e[n - 1];
    if (r > 1e-10) {
        first = e[0];
        double s = 0.0;
        int k = 0;
        for (; k < n; ++k) {
            s += std::abs(e[k]);
            if (s >= r) break;
        }
        if (k >= n) k = n - 1;
        if (e[k] >= 0) return 0;
        const double over = s - r;
        const double next = k + 1 < n ? e[k + 1] : 0.0;
        if (over < next) {
            first = (e[0] - over) * 0.5;
        } else {
            const double g = std::abs(e[k]) - over;
            if (last > 0 && g < last + e[0]) first = last + e[0] - g;
            else first = g + e[0];
        }
        return 1;
    }
    if (last < 0) {
        first = e[0] - e[n - 2] * 0.5;
        return 1;
    }
    return 0;
}
