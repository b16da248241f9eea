#include "db/draw/dib_preview.h"

#include "db/core/base.h"
#include "db/core/ent_read.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/draw/dib_palette.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/reg2d.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

CZlDIBSection::CZlDIBSection(int width, int height, int bitCount)
    : m_width(width), m_height(height), m_bitCount(bitCount),
      m_bits(std::size_t(zldib::rowBytes(width, bitCount)) * std::size_t(height), 0) {}

namespace zldib {

double screenPixelsPerMM() {
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (screen && screen->physicalSize().width() > 0)
        return screen->geometry().width() / screen->physicalSize().width();
    return 96.0 / 25.4;
}

} // namespace zldib

namespace {

// The first revision whose files hold markup entities.
constexpr int kMarkupRevision = 18;

void putU16(BYTE* p, unsigned v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
void putU32(BYTE* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}

// A zero-filled header block with the information header filled in and, at 8 bits, the table.
BYTE* newHeaderBlock(int width, int height, int bitCount, double pixPerMM, const zldib::CZlPalette* table) {
    const std::size_t size = std::size_t(zldib::kHeaderBlockSize) + (bitCount == 8 ? zldib::kPaletteSize : 0);
    auto* h = static_cast<BYTE*>(std::calloc(size, 1));
    if (!h) return nullptr;
    const uint32_t resolution = uint32_t(std::trunc(pixPerMM)) * 1000u;
    putU32(h + 0, uint32_t(zldib::kInfoHeaderSize));
    putU32(h + 4, uint32_t(width));
    putU32(h + 8, uint32_t(height));
    putU16(h + 12, 1);
    putU16(h + 14, unsigned(bitCount));
    putU32(h + 16, 0);
    putU32(h + 20, uint32_t(zldib::rowBytes(width, bitCount) * height));
    putU32(h + 24, resolution);
    putU32(h + 28, resolution);
    if (table) zldib::writePalette(*table, h + zldib::kInfoHeaderSize);
    return h;
}

bool allCLines(CZlEntGrp* grp) {
    for (int i = 0; i < grp->ckGetEntCn(); ++i)
        if (CZlEnt* e = grp->ckGetEntAt(i); e && !e->ckIsCLine()) return false;
    return true;
}

// The extent of what a preview shows; false when nothing gives one.
bool previewExtent(CZlEntGrp* grp, bool selOnly, bool oldForm, CKDReg2D& ext) {
    ext.kPreReg();
    if (selOnly) {
        // The selected members; their construction lines only when nothing else is selected.
        CKDReg2D plain, all;
        plain.kPreReg();
        all.kPreReg();
        bool any = false, onlyCLines = true;
        for (int i = 0; i < grp->ckGetEntCn(); ++i) {
            CZlEnt* e = grp->ckGetEntAt(i);
            if (!e || !e->ckIsSelected()) continue;
            any = true;
            const bool cline = e->ckIsCLine() != 0;
            onlyCLines = onlyCLines && cline;
            CKDReg2D r;
            r.kPreReg();
            if (!e->coGetReg2D(&r, grp)) continue;
            all.kExpand(r);
            if (!cline) plain.kExpand(r);
        }
        if (!any) return false;
        ext = onlyCLines ? all : plain;
        return true;
    }
    if (oldForm) return grp->ckGetReg2D(&ext) != 0;
    if (grp->ckGetEntCn() == 0) return false;
    grp->ckCalReg2D(&ext, nullptr);
    // A group of construction lines alone shows its stored extent with them.
    if (allCLines(grp)) grp->ckGetReg2DCline(&ext);
    return true;
}

bool finiteDibPreview(const CKDReg2D& r) {
    return std::isfinite(r.vmin.x) && std::isfinite(r.vmin.y) && std::isfinite(r.vmax.x) && std::isfinite(r.vmax.y);
}

// The RGB32 rendering into the bitmap's bits: table indexes at 8 bits, blue, green, red at 24.
void storeBits(const QImage& image, CZlDIBSection& dib, const zldib::CZlPalette* table) {
    const int w = dib.width();
    const int h = dib.height();
    std::unique_ptr<zldib::CPaletteIndexer> indexer;
    if (table) indexer = std::make_unique<zldib::CPaletteIndexer>(*table);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        BYTE* dst = dib.bits() + std::size_t(h - 1 - y) * std::size_t(dib.rowBytes());
        for (int x = 0; x < w; ++x) {
            const QRgb p = src[x];
            if (indexer) {
                dst[x] = indexer->indexOf(RGB(qRed(p), qGreen(p), qBlue(p)));
            } else {
                dst[3 * x] = BYTE(qBlue(p));
                dst[3 * x + 1] = BYTE(qGreen(p));
                dst[3 * x + 2] = BYTE(qRed(p));
            }
        }
    }
}

// The rendering common to both forms; table is the colour table at 8 bits (null at 24).
std::unique_ptr<CZlDIBSection> renderDIB(CZlEntGrp* grp, int width, int height, int bitCount,
                                         const zldib::CZlPalette* table, bool oldForm, BYTE** header, BYTE** bits) {
    if (header) *header = nullptr;
    if (bits) *bits = nullptr;
    if (bitCount != 8 && bitCount != 24) return nullptr;
    if (width < 1 || height < 1 || width > zldib::kMaxSide || height > zldib::kMaxSide ||
        (long long)width * height > zldib::kMaxPixels)
        return nullptr;

    const double pixPerMM = zldib::screenPixelsPerMM();
    std::unique_ptr<BYTE, decltype(&std::free)> block(newHeaderBlock(width, height, bitCount, pixPerMM, table),
                                                      &std::free);
    if (!block) return nullptr;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return nullptr;
    auto dib = std::make_unique<CZlDIBSection>(width, height, bitCount);

    CZlBase* base = grp->thisDbBase();
    const bool selOnly = base && base->m_bSelOnly;
    CKDReg2D ext;
    if (!previewExtent(grp, selOnly, oldForm, ext) || !ext.kIsValid() || !finiteDibPreview(ext))
        return nullptr;
    const double dx = ext.dx();
    const double dy = ext.dy();
    if (dx < 0 || dy < 0) return nullptr;

    const COLORREF bkg = CKUi::sm_rgbBkg;
    image.fill(QColor(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg)));

    // Fitted with a margin of 5 pixels (at least one pixel is left to draw in).
    const double w = std::max(width - 5, 1);
    const double h = std::max(height - 5, 1);
    const double s = dx == 0 ? h / dy : dy == 0 ? w / dx : std::min(w / dx, h / dy);
    if (!std::isfinite(s) || s <= 0) return nullptr;
    tagDVT2D centre;
    ext.kGetCenterVt(&centre);
    // Truncated as integers are; a value beyond their range keeps its whole part.
    const double x0 = std::trunc(double(width / 2) - s * centre.x);
    const double y0 = std::trunc(s * centre.y + double(height / 2));

    {
        CImageDC cdc(&image);
        CKDC local;
        local.kInit(x0, y0, s, -s);
        local.ckSetDCType(1);
        local.coSetDbBase(base);
        local.coSetEntGrp(grp);
        tagDVT2D lo, hi;
        local.kMMtoDC(ext.vmin, lo);
        local.kMMtoDC(ext.vmax, hi);
        auto clampDC = [](double v) { return LONG(std::clamp(v, -2147483000.0, 2147483000.0)); };
        CRect box(clampDC(std::floor(std::min(lo.x, hi.x))), clampDC(std::floor(std::min(lo.y, hi.y))),
                  clampDC(std::ceil(std::max(lo.x, hi.x))), clampDC(std::ceil(std::max(lo.y, hi.y))));
        box.InflateRect(1, 1);
        // Device set-up as for a view: the guard region of the device range, the black pen and
        // no pen chosen yet; then the preview's own regions and resolution.
        local.kOnViewDraw(nullptr, &cdc, box, box);
        local.m_rcUpdate = box;
        local.m_regClient = ext;
        local.m_regUpdate = ext;
        local.m_dPixelPerMM = pixPerMM;
        CKDC::sm_ckLType.kSetDCLType(pixPerMM);
        local.ckSetBoundClip(1);
        local.kBeginDraw();
        grp->_ckDrawDIB(&local, selOnly ? 1 : 0);
        local.kEndDraw();
    }
    storeBits(image, *dib, table);

    if (bits) *bits = dib->bits();
    if (header) *header = block.release();
    return dib;
}

// The drawing's own switch that hides markups.
bool drawingHidesMarkups(CZlBase* base) { return base && base->ckGetCZlEnv()->m_byMarkupSw != 0; }

// Takes the markups out of a list.
void dropMarkups(CZlEnt** ents, CKIntAr& list) {
    CKIntAr kept;
    for (int i = 0; i < list.ckGetCn(); ++i)
        if (CZlEnt* e = ents[list[i]]; e && !e->IsMarkuped()) kept.kInc(list[i]);
    list = kept;
}

// The members (of list, or all) that the drawing displays; true when any.
bool dispClip(CZlEntGrp* grp, CZlEnt** ents, int count, CKIntAr& out) {
    out.ckSetCn(0);
    for (int i = 0; i < count; ++i)
        if (ents[i] && grp->ckExIsEnableDispEnt(ents[i], -1)) out.kInc(i);
    return out.ckGetCn() > 0;
}

} // namespace

std::unique_ptr<CZlDIBSection> CZlEntGrp::ckDrawToDIB(int width, int height, int bitCount, BYTE** header,
                                                      BYTE** bits) {
    return renderDIB(this, width, height, bitCount, bitCount == 8 ? &zldib::fixedPalette() : nullptr, false, header,
                     bits);
}

std::unique_ptr<CZlDIBSection> CZlEntGrp::ckDrawToDIBOldV(int width, int height, BYTE** header, BYTE** bits) {
    zldib::CZlPalette table;
    table[0] = CKUi::sm_rgbBkg;
    for (std::size_t k = 1; k < table.size(); ++k) table[k] = CKUi::sm_rgbs[k - 1];
    return renderDIB(this, width, height, 8, &table, true, header, bits);
}

int CZlEntGrp::_ckDrawDIB(CKDC* dc, int selOnly) {
    const int count = ckGetEntCn();
    if (count == 0) return 1;
    CZlBase* base = thisDbBase();
    // Files before the markup revision hold no markups: neither does their preview.
    const bool hideMarkups =
        base && (base->m_iRevTarget < kMarkupRevision || drawingHidesMarkups(base));
    const int oldShowBlanked = coIsShowBlanked();
    coSetShowBlanked(1);
    CZlEnt** ents = zlReadEnts(*this);

    zldraw::CZlClipStack stack;
    zldraw::ckClipStack(this, dc, stack, 0, 0, 0, -1);
    ckSetFilterDisp();
    const bool filtered = zldraw::ckDispSwitch(this) != 0;
    CKIntAr shown;
    if (!filtered || dispClip(this, ents, count, shown)) {
        CKIntAr lists[zldraw::CLASS_CN];
        zldraw::ckSplitGrp(this, ents, count, filtered ? &shown : nullptr, lists);
        if (hideMarkups)
            for (CKIntAr& l : lists) dropMarkups(ents, l);
        // Each class unselected (not while only the selection is drawn), then selected.
        auto drawClass = [&](CZlEnt** from, CKIntAr& unsel, CKIntAr& sel) {
            if (!selOnly) zldraw::ckDrawLayerEnts(this, dc, from, unsel);
            zldraw::ckDrawLayerEnts(this, dc, from, sel);
        };
        const int oldMode = dc->kSetDrawClipText(1);
        for (int cls : {zldraw::OLE_UNDER, zldraw::IMG_UNDER, zldraw::PAINT, zldraw::IMG_OVER, zldraw::OLE_OVER,
                        zldraw::OTHER, zldraw::SYMB})
            drawClass(ents, lists[cls], lists[cls + 1]);

        dc->kSetDrawClipText(2);
        CZlEnt** clips = stack.data();
        const int clipCn = int(stack.size());
        CKIntAr clipShown;
        CKIntAr clipUnsel, clipSel;
        if (!filtered || dispClip(this, clips, clipCn, clipShown))
            zldraw::ckSplitGrpClipTxt(this, clips, clipCn, filtered ? &clipShown : nullptr, clipUnsel, clipSel);
        if (hideMarkups) {
            dropMarkups(clips, clipUnsel);
            dropMarkups(clips, clipSel);
        }
        if (!selOnly) zldraw::ckDrawClipArea(this, dc, clips, clipUnsel);
        zldraw::ckDrawClipArea(this, dc, clips, clipSel);
        drawClass(clips, clipUnsel, clipSel);

        drawClass(ents, lists[zldraw::CLINE], lists[zldraw::CLINE_SEL]);
        dc->kSetDrawClipText(oldMode);
    }
    zldraw::ckClipStackFree(stack);
    coSetShowBlanked(oldShowBlanked);
    return 1;
}
