// Drawing of the raster image entity: the picture in its layer's or its own colour, grey or
// black on black-and-white prints, monochrome pictures on printers in bands of 1-bit rows,
// the outline of construction lines and of selected entities, and the picture handed to an
// export target.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/draw/kdc_image.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/special/img_ent.h"
#include "image/qn_image.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr COLORREF kWhiteImgEnt = 0xFFFFFF;
// Device kind of a print preview.
constexpr int kDCPreviewImgEnt = 1;

// One band of a banded print: a 1-bit bitmap whose set bits are ink. Segments in the ink
// colour set bits, others clear them; the last pixel of a segment is not painted.
class BandTargetImgEnt : public CqnDrawTarget {
public:
    BandTargetImgEnt(QImage& band, uint32_t ink) : m_band(band), m_ink(ink) {}
    void segment(int x0, int y0, int x1, int y1, uint32_t colour) override {
        const bool on = colour == m_ink;
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        while (x0 != x1 || y0 != y1) {
            put(x0, y0, on);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    void stretchImage(int, int, int, int, const QImage&) override {}
    void setClipPolygon(const QPoint*, int) override {}
    QRect clipBox() const override { return QRect(0, 0, m_band.width(), m_band.height()); }

private:
    void put(int x, int y, bool on) {
        if (x < 0 || y < 0 || x >= m_band.width() || y >= m_band.height()) return;
        uchar* row = m_band.scanLine(y);
        const uchar bit = uchar(0x80 >> (x & 7));
        if (on)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= uchar(~bit);
    }

    QImage& m_band;
    uint32_t m_ink;
};

QRgb qrgbOfImgEnt(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Prints a monochrome picture of w x h device pixels at (left, top) band by band; false when
// a band cannot be made.
bool printInBands(CqnImage& image, CDC* cdc, const CRect& r, double sx, double sy, COLORREF ink, COLORREF paper) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int rows = CZlImgEnt::s_ckPrintBandRows(w, h);
    if (rows <= 0) return false;
    CKImageTarget printer(cdc);
    for (int s = 0; s < h; s += rows) {
        const int n = std::min(rows, h - s);
        QImage band(w, n, QImage::Format_Mono);
        if (band.isNull()) return s > 0;
        band.setColorTable({qrgbOfImgEnt(paper), qrgbOfImgEnt(ink)});
        band.fill(0);
        BandTargetImgEnt target(band, ink);
        image.Draw(target, 0, -s, sx, sy, ink, paper, 0, s, n);
        printer.stretchImage(r.left, r.top + s, w, n, band);
    }
    return true;
}

} // namespace

int CZlImgEnt::s_ckPrintBandRows(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    if (uint64_t(w) * uint64_t(h) / 8 <= kPrintBandBytes) return h;
    const uint64_t rowBytes = (uint64_t(w) + 7) / 8;
    return int(std::max<uint64_t>(1, kPrintBandBytes / rowBytes));
}

void CZlImgEnt::drawPicture(CKDC* dc, const CRect& r) {
    CDC* cdc = dc->thisDC();
    CqnImage* image = m_pImage.get();
    if (!cdc || !image->GetWidth() || !image->GetHeight()) return;
    const double sx = double(r.right - r.left) / image->GetWidth();
    const double sy = double(r.bottom - r.top) / image->GetHeight();
    if (!(sx > 0.0) || !(sy > 0.0)) return;
    const bool mono = image->GetType() == kQnImgMono;
    int x = r.left, y = r.top;
    if (mono && image->GetAngle() != 0.0) {
        // The turned top-left corner of the unrotated picture centred in the rectangle.
        const double phi = -image->GetAngle() * M_PI / 180.0;
        const double hx = -double(image->GetWidthOrg()) * sx / 2.0, hy = -double(image->GetHeightOrg()) * sy / 2.0;
        const int cx = (r.right + r.left) / 2, cy = (r.top + r.bottom) / 2;
        x = cx + int(hx * std::cos(phi) - hy * std::sin(phi));
        y = cy + int(hy * std::cos(phi) + hx * std::sin(phi));
    }

    // Ink: the layer's colour when the drawing shows layer colours, else the entity's own.
    const int printing = dc->IsPrinting();
    CZlBase* base = dc->thisDbBase();
    COLORREF ink = 0;
    const int layer = int(m_wLayer) - 1;
    const bool layerColour =
        base && (printing ? base->coGetLayerConfirmRGB(layer, ink, 1) : base->coGetLayerLockRGB(layer, ink, 0));
    const bool hiddenShown = IsBlanked() && dc->thisEntGrp() && dc->thisEntGrp()->coIsShowBlanked();
    if (!layerColour || IsMarkuped() || hiddenShown) ink = m_mcColor1.Rgb(printing);
    COLORREF paper = CKUi::sm_rgbBkg;
    std::unique_ptr<CqnImage> grey;
    if (printing) {
        if (paper == 0) {
            paper = kWhiteImgEnt;
            if (ink == kWhiteImgEnt) ink = 0;
        }
        if (CKUi::sm_iBlackWhite) {
            ink = 0;
            if (CKUi::sm_bGrayScale && !mono) {
                grey.reset(image->Dup());
                if (grey) {
                    static_cast<CqnImgDIB*>(grey.get())->CnvGrayscale();
                    image = grey.get();
                }
            }
        }
    }

    // Printers that take bitmaps get monochrome pictures in bands of 1-bit rows.
    if (mono && printing && CKUi::sm_bRasterOut && dc->ckGetDCType() != kDCPreviewImgEnt &&
        dynamic_cast<CPainterDC*>(cdc) && image->GetAngle() == 0.0 &&
        printInBands(*image, cdc, r, sx, sy, ink, paper))
        return;
    CKImageTarget target(cdc);
    image->Draw(target, x, y, sx, sy, ink, paper, 0, -1, 0);
}

int CZlImgEnt::ckDraw(CKDC* dc) {
    if (!dc) return 0;
    CZlEntGrp* grp = dc->thisEntGrp();
    CKDReg2D ext(m_vtPos);
    coGetReg2D(&ext, grp);
    CRect r;
    dc->kMMtoIDC(ext, r);
    if (!dc->ckIsDrawAsNavi() && IsImageValid()) drawPicture(dc, r);
    CZlBase* base = dc->thisDbBase();
    if (ckIsCLine()) {
        zlimg::selectCLinePen(this, dc, base);
        tagDVT2D box[4] = {{ext.vmin.x, ext.vmin.y}, {ext.vmax.x, ext.vmin.y}, {ext.vmax.x, ext.vmax.y},
                           {ext.vmin.x, ext.vmax.y}};
        dc->_ckDrawBox(box);
    }
    if (!dc->IsPrinting()) zlimg::drawStateOutline(this, dc, base, r);
    if (dc->ckIsExported()) {
        coGetReg2D(&ext, grp);
        dc->ckExportDrawImage(this, ext.vmin.x, ext.vmin.y, ext.vmax.x, ext.vmax.y);
    }
    return 1;
}

void zlimg::selectCLinePen(CZlEnt* ent, CKDC* dc, CZlBase* base) {
    int lt = base ? base->ckGetCZlEnv()->m_byCLine : 0;
    if (lt > 0) lt -= 1;
    dc->_coSelectDrawPen(ent->rgbColorC(), 3, lt);
}

void zlimg::drawStateOutline(CZlEnt* ent, CKDC* dc, CZlBase* base, const CRect& r) {
    const bool navi = dc->ckIsDrawAsNavi() != 0;
    const bool selected = ent->ckIsSelected() != 0;
    if (navi)
        ent->ckDrawSelAttr(dc, base, 1, 2);
    else if (selected)
        ent->ckDrawSelAttr(dc, base, 1, 0);
    else
        ent->ckDrawAttr(dc, base, 1);
    if ((navi || selected) && dc->thisDC()) {
        const POINT outline[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                  {r.left, r.top}};
        dc->thisDC()->Polyline(outline, 5);
    }
}

// The export target takes the picture of an image entity through the image library's export
// interface, with the entity's angle and scale.
void CKDC::ckExportDrawImage(CZlEnt* ent, double xmin, double ymin, double xmax, double ymax) {
    auto* entity = dynamic_cast<CZlImgEnt*>(ent);
    if (!entity || !entity->IsImageValid() || !ckIsExported()) return;
    CqnImage* image = entity->thisImage();
    CKExportQnImage exported(image, image->GetAngle(), entity->m_dScale);
    kExportDrawImage(this, exported, CKDReg2D(xmin, ymin, xmax, ymax));
}
