/*
 * Draws a drawing's entity group to a PDF by replaying its normal display onto an in-memory raster
 * whose drawing surface also carries a PDF writer. The entry point checks its arguments and turns
 * exceptions into a 0 result, while the inner routine works out the raster extent, the page and
 * the drawing passes, then saves. The drawing base and its environment are shared state that the
 * output changes as it goes, so a snapshot object taken before the first change puts them back on
 * any exit. Layers and markups can go out in two passes, told apart by the markup switch and layer
 * visibility.
 */
#include "db/draw/pdf_drawing.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/draw/dib_preview.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/draw/pdf_env.h"
#include "db/geom/reg2d.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>

namespace zlpdf {

namespace {

// The static lives inside the function, so it is built on first use and both the output and the
// test setter reach the same hook.
WriterHook& writerHook() {
    static WriterHook h;
    return h;
}

bool finiteReg(const CKDReg2D& r) {
    return std::isfinite(r.vmin.x) && std::isfinite(r.vmin.y) && std::isfinite(r.vmax.x) && std::isfinite(r.vmax.y);
}

// The print and display settings the output changes, put back when it ends however it ends.
class KeptSettings {
public:
    KeptSettings(CZlBase* base, CZlEntGrp* grp) : m_base(base), m_grp(grp), m_env(*base->ckGetCZlEnv()) {
        CZlPicInfo* pic = base->ckGetCZlPicInfo();
        for (int i = 0; i < CZlPicInfo::kLayerCn; ++i)
            if (const CZlLayer* l = pic->ckGetLayer(i + 1)) m_layerStatus[size_t(i)] = l->m_byStatus;
        const CZlEnv& e = m_env;
        m_prnFlag = e.m_dwPrnFlag;
        m_prnOrg = e.m_vtPrnOrg;
        m_prnAngle = e.m_dPrnAngle;
        m_prnBaseType = e.m_dwPrnBaseType;
        m_markupSw = e.m_byMarkupSw;
        m_symbolDisp = e.kIsEnvSymbolDisp();
        m_winFontWd = e.kGetEnvWinFontWd();
    }
    // A copy would run the destructor twice, deleting the print copy and restoring the settings a
    // second time.
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;
    // Runs on early returns and during unwinding too. The display filter and the entities are
    // refreshed last, once the old values are back, so that they don't reflect the temporary ones.
    ~KeptSettings() {
        if (m_printCopy) m_grp->ckPrintDupDBDel(1);
        restoreLayers();
        m_env.m_dwPrnFlag = m_prnFlag;
        m_env.m_vtPrnOrg = m_prnOrg;
        m_env.m_dPrnAngle = m_prnAngle;
        m_env.m_dwPrnBaseType = m_prnBaseType;
        m_env.m_byMarkupSw = m_markupSw;
        m_env.kSetEnvSymbolDisp(m_symbolDisp);
        m_env.kSetEnvWinFontWd(m_winFontWd);
        m_base->ckSetFilterDisp();
        m_grp->ckUpdateEnts(0, nullptr);
    }
    void restoreLayers() {
        CZlPicInfo* pic = m_base->ckGetCZlPicInfo();
        for (int i = 0; i < CZlPicInfo::kLayerCn; ++i)
            if (CZlLayer* l = pic->ckGetLayer(i + 1)) l->m_byStatus = m_layerStatus[size_t(i)];
    }
    // Reads the saved status, not the live one, so the answer holds while the output has the
    // layers forced on or off.
    bool layerHidden(int index) const { return (m_layerStatus[size_t(index)] & CZlLayer::ST_HIDDEN) != 0; }
    BYTE markupSw() const { return m_markupSw; }
    void notePrintCopy() { m_printCopy = true; }

private:
    CZlBase* m_base;
    CZlEntGrp* m_grp;
    CZlEnv& m_env;
    // Zeroed, so a layer number without a layer keeps 0 and counts as not hidden.
    std::array<BYTE, CZlPicInfo::kLayerCn> m_layerStatus{};
    DWORD m_prnFlag;
    tagDVT2D m_prnOrg;
    double m_prnAngle;
    DWORD m_prnBaseType;
    BYTE m_markupSw;
    int m_symbolDisp;
    int m_winFontWd;
    // Set after the print copy was really created, so the destructor never deletes one that this
    // output did not make.
    bool m_printCopy = false;
};

void showAllLayers(CZlBase* base, bool shown) {
    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    for (int i = 0; i < CZlPicInfo::kLayerCn; ++i) pic->ckSetLayerDisp(i, shown ? 1 : 0);
}

// The extent the raster shows: the selection's (its construction lines only when nothing
// else is selected) while the selection is saved; else the construction lines' when the
// drawing holds nothing else, else what the displayed layers show. False when none.
bool rasterExtent(CZlEntGrp* grp, bool selOnly, CKDReg2D& ext) {
    ext.kPreReg();
    if (selOnly) {
        if (grp->ckGetSelCn() == 0) return false;
        if (!grp->ckGetReg2D_Sel(&ext, 0) || !ext.kIsValid()) grp->ckGetReg2D_Sel(&ext, 1);
    } else {
        grp->ckGetReg2D_ZoomAll(&ext, 0);
        if (!ext.kIsValid()) grp->ckGetReg2D_ZoomAll(&ext, 1);
    }
    return ext.kIsValid() && finiteReg(ext);
}

// The page: its origin (drawing units), the drawing units per paper millimetre and the size.
struct Page {
    tagDVT2D origin{0.0, 0.0};
    double scale = 1.0;
    tagDVT2D size{210.0, 297.0};
};

// The drawing's print sheet at the print scale k; a sheet beyond the largest page is scaled
// down to it. Without a sheet an upright A4 page at the extent's lower corner.
Page sheetPage(CZlBase* base, const CKDReg2D& ext) {
    Page page;
    page.origin = ext.vmin;
    double k = 1.0;
    tagDVT2D c[4];
    // The negated comparison also turns away a NaN scale, leaving the default page.
    if (!printSheetCorners(base, c, nullptr, &k) || !(k > 0.0)) return page;
    const double a = std::hypot(c[2].x - c[1].x, c[2].y - c[1].y);
    const double b = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
    const double larger = std::max(a / k, b / k);
    page.origin = c[0];
    page.scale = larger > kMaxPageMM ? k * (larger / k) / kMaxPageMM : k;
    // The 0.05 absorbs rounding noise before the cut to whole millimetres: 209.96 becomes 210,
    // while 209.9 becomes 209. A 420 by 594 unit sheet at scale 2, if within the limit, gives 210
    // by 297.
    page.size = {std::trunc(a / page.scale + 0.05), std::trunc(b / page.scale + 0.05)};
    return page;
}

// The extent E fitted at the plot scale s; a side beyond the largest page scales it down.
Page fitPage(const CKDReg2D& e, double s) {
    Page page;
    page.origin = e.vmin;
    const double larger = std::max(e.dx(), e.dy());
    // Beyond the limit s cancels out and the scale is larger / kMaxPageMM, so the longer side
    // becomes exactly kMaxPageMM and the proportions stay. Within it, 400 by 200 units at s = 2
    // give 200 by 100 mm.
    page.scale = larger / s > kMaxPageMM ? s * (larger / s) / kMaxPageMM : s;
    page.size = {e.dx() / page.scale, e.dy() / page.scale};
    return page;
}

// Draws the group once on the surface (markups hidden or not as the switch says).
void drawOnce(CZlEntGrp* grp, CKDC& dc, bool selOnly) {
    dc.kBeginDraw();
    grp->_ckDrawDIB(&dc, selOnly ? 1 : 0);
    dc.kEndDraw();
}

int write(CZlBase* base, CZlEntGrp* grp, const QString& path, const DrawingPdfOptions& opt) {
    // The raster the surface draws on (the format the surface sets pixels in directly).
    QImage raster(kRasterSide, kRasterSide, QImage::Format_RGB32);
    if (raster.isNull()) return 0;

    CZlEnv& env = *base->ckGetCZlEnv();
    // Must come before the first change below, as it records the values to return to. Being
    // declared before the surface, it is also destroyed after it.
    KeptSettings kept(base, grp);
    const bool withLayers = opt.layer != 0;
    if (withLayers && opt.outHideLayer) showAllLayers(base, true);
    // Zero is the state that shows markups, so the extent measured below takes them in.
    if (opt.outHideLayer) env.m_byMarkupSw = 0;
    base->ckSetFilterDisp();

    const bool selOnly = base->m_bSelOnly != 0;
    CKDReg2D ext;
    if (!rasterExtent(grp, selOnly, ext)) return 0;

    const COLORREF bkg = CKUi::sm_rgbBkg;
    raster.fill(QColor(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg)));
    const double w = ext.dx(), h = ext.dy();
    const double side = kRasterSide - 5;
    // Pixels per drawing unit, set by the tighter side: an extent of 200 by 100 gives side / 200.
    // A flat extent uses its other side; a single point divides by zero, and the infinite result
    // is refused next.
    const double d = w == 0 ? side / h : h == 0 ? side / w : std::min(side / w, side / h);
    if (!std::isfinite(d) || d <= 0) return 0;
    tagDVT2D centre;
    ext.kGetCenterVt(&centre);
    const double pixPerMM = zldib::screenPixelsPerMM();

    CImageDC cdc(&raster);
    CKDC dc;
    // Puts the extent's centre in the middle of the raster. The y scale is negative because image
    // rows grow downwards while drawing y grows upwards.
    dc.kInit(kRasterSide / 2 - d * centre.x, kRasterSide / 2 + d * centre.y, d, -d);
    dc.ckSetDCType(1);
    dc.coSetDbBase(base);
    dc.coSetEntGrp(grp);
    CRect box;
    dc.kMMtoIDC(ext, box);
    // The flipped y can leave top and bottom swapped; the extra pixel around keeps the border
    // inside the update box.
    box.NormalizeRect();
    box.InflateRect(1, 1);
    dc.kOnViewDraw(nullptr, &cdc, box, box);
    dc.m_rcUpdate = box;
    dc.m_regClient = ext;
    dc.m_regUpdate = ext;
    dc.m_dPixelPerMM = pixPerMM;
    CKDC::sm_ckLType.kSetDCLType(pixPerMM);

    env.kSetEnvSymbolDisp(0);
    env.kSetEnvWinFontWd(0);
    grp->ckUpdateEnts(0, nullptr);
    double plotScale = 1.0;
    env.ckGetPScale(&plotScale, nullptr);
    if (!(plotScale > 0.0) || !std::isfinite(plotScale)) plotScale = 1.0;

    Page page;
    CKDReg2D zoom;
    zoom.kPreReg();
    // The page follows what the whole drawing displays, even when only the selection is drawn; ext
    // stands in when that yields nothing valid.
    grp->ckGetReg2D_ZoomAll(&zoom, 0);
    if (!zoom.kIsValid()) zoom = ext;
    if (opt.paper) {
        page = sheetPage(base, zoom);
    } else {
        zoom.kExpand(0.025);
        page = fitPage(zoom, plotScale);
        env.m_dPrnAngle = 0.0;
    }
    if (!(page.size.x > 0.0) || !(page.size.y > 0.0) || !std::isfinite(page.size.x) || !std::isfinite(page.size.y))
        return 0;

    const int one = 1;
    base->ckSetPrintBaseType(&one);
    base->ckSetPrintOrgVt(&page.origin);
    if (!(opt.paper == 0 && opt.stroke2Poly)) {
        if (grp->ckPrintDupDBCreate(1)) kept.notePrintCopy();
    }
    // Undoes the switch set for measuring, so a run without layers draws markups as the user had
    // them.
    env.m_byMarkupSw = kept.markupSw();

    // The surface holds the writer from the next line until ckTakePdfEnv gives it back, so this
    // raw pointer serves only in between.
    auto* writer = new CABCPdfEnv;
    dc.ckSetPdfEnv(writer);
    writer->SetParamFile(opt.paramFile);
    if (!writer->Initialize(page.origin, page.scale, page.size, zoom)) return 0;
    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    writer->m_saLayerName.clear();
    for (int i = 1; i <= CZlPicInfo::kLayerCn; ++i) {
        const CZlLayer* l = pic->ckGetLayer(i);
        writer->m_saLayerName << (l ? QString::fromUtf16(l->m_szName) : QString());
    }
    // Follows the layer names, where layer n sits at index n - 1, so the markup name lands at
    // index kLayerCn.
    writer->m_saLayerName << QStringLiteral("Markup");
    if (const WriterHook& hook = writerHook()) hook(*writer);

    if (withLayers) {
        // First pass: the layers without markups. The second draws the markups alone, with all
        // layers switched off, and is skipped when there are none or when they were hidden and
        // hidden content was not asked for.
        env.m_byMarkupSw = 1;
        drawOnce(grp, dc, selOnly);
        writer->SetLayer(0);
        if (base->ckGetMarkupCn() > 0 && (!kept.markupSw() || opt.outHideLayer)) {
            writer->SetMarkupLayer();
            env.m_byMarkupSw = 0;
            showAllLayers(base, false);
            base->ckSetFilterDisp();
            drawOnce(grp, dc, selOnly);
            writer->SetLayer(1);
        }
        for (int i = 0; i < CZlPicInfo::kLayerCn; ++i)
            if (kept.layerHidden(i) && opt.offLayer) writer->SetLayerHide(i + 1);
        kept.restoreLayers();
        if (kept.markupSw() && opt.offLayer) writer->SetLayerHide(256);
        base->ckSetFilterDisp();
    } else {
        drawOnce(grp, dc, selOnly);
    }
    std::unique_ptr<CABCPdfEnv> owned(dc.ckTakePdfEnv());
    return owned && owned->SavePDF(path) ? 1 : 0;
}

} // namespace

int printSheetCorners(CZlBase* base, tagDVT2D sheet[4], tagDVT2D printable[4], double* scale) {
    double k = 1.0;
    base->ckGetPrintScale(&k);
    if (scale) *scale = k;
    double fx = 0.0, fy = 0.0;
    // Without both resolutions the factors stay 0. Otherwise they are drawing units per printer
    // pixel: 254 pixels an inch at scale 2 give 25.4 / 254 * 2 = 0.2.
    if (base->kGetPrintPixX() != 0.0 && base->kGetPrintPixY() != 0.0) {
        fx = 25.4 / base->kGetPrintPixX() * k;
        fy = 25.4 / base->kGetPrintPixY() * k;
    }
    return base->ckGetPrnSheetRect(sheet, printable, 1, fx, fy);
}

int writeDrawingPdf(CZlBase* base, CZlEntGrp* grp, const QString& path, const DrawingPdfOptions& options) {
    if (!base || !grp || path.isEmpty()) return 0;
    try {
        return write(base, grp, path, options);
    } catch (const std::exception&) {
        // By now unwinding has already restored the drawing's settings.
        return 0;
    } catch (...) {
        return 0;
    }
}

// Returns the previous hook so that a test can put it back; an empty one turns the call off.
WriterHook setWriterHookForTests(WriterHook hook) {
    WriterHook old = std::move(writerHook());
    writerHook() = std::move(hook);
    return old;
}

} // namespace zlpdf
