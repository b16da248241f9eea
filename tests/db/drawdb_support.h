#pragma once
// Shared set-up of the database drawing tests: a drawing with a root group, a recording
// surface of 800 x 600 pixels at 4 pixels per millimetre (world origin in the middle) and
// entity makers.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "db/geom/mvar.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace drawdbtest {

// Attributes: colour index, layer, line-type number, pen 1.
inline _CZlEntAttr attr(int colour, int layer = 1, int ltype = 1) {
    _CZlEntAttr a;
    a.m_mcColor1.setIndex(colour);
    a.m_mcColor2.setIndex(colour);
    a.m_wLayer = WORD(layer);
    a.m_byLType = BYTE(ltype);
    a.m_byPen1 = 1;
    a.m_byPen2 = 1;
    a.m_byColorC = 18;
    return a;
}

inline CZlLine* line(const tagDVT2D& a, const tagDVT2D& b, const _CZlEntAttr& at) {
    return new CZlLine(at, a, b);
}

inline CZlCirc* circle(const tagDVT2D& c, double r, const _CZlEntAttr& at) {
    auto* e = new CZlCirc(c, r);
    static_cast<_CZlEntAttr&>(*e) = at;
    return e;
}

inline CZlArc* arc(const tagDVT2D& c, double r, const tagDVT2D& s, const tagDVT2D& e, const _CZlEntAttr& at) {
    auto* a = new CZlArc();
    a->vt[0] = c;
    a->vt[1] = s;
    a->vt[2] = e;
    a->r = r;
    a->dir = 1;
    static_cast<_CZlEntAttr&>(*a) = at;
    return a;
}

// A printer of 800 x 600 pixels on 200 x 150 millimetres.
inline CDeviceInfo printerDevice() {
    CDeviceInfo info;
    info.horzRes = 800;
    info.vertRes = 600;
    info.horzSizeMM = 200;
    info.vertSizeMM = 150;
    info.technology = DT_RASPRINTER;
    info.printing = true;
    return info;
}

// A line that reports another type code (OLE, image, paint, symbol, texts ...), optionally a
// clip text; its duplicates keep both.
template <int Type> class TypedLine : public CZlLine {
public:
    TypedLine(const _CZlEntAttr& at, const tagDVT2D& a, const tagDVT2D& b, int clip = 0)
        : CZlLine(at, a, b), m_clip(clip) {}
    int ckType() override { return Type; }
    int ckIsClipText() override { return m_clip; }
    CKObjZil* ckDup(CZlEntGrp*) override { return new TypedLine(*this); }

private:
    int m_clip;
};

// A drawing and a recording surface on it.
class DrawDb : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        kdc.kInit(400, 300, 4, -4);
        view(CRect(0, 0, 800, 600));
    }
    void TearDown() override { CKUi::_ckResetStatics(); }

    // Sets the surface up for a repaint of the update rectangle.
    void view(const CRect& update) {
        rec.clear();
        kdc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), update);
        kdc.coSetDbBase(&base);
        kdc.coSetEntGrp(root());
    }
    CZlEntGrp* root() { return base.thisEntGrpRoot(); }
    // Draws the root group on a picture of the surface's size filled with the background and
    // keeps it as the PNG artefact of the name.
    QImage renderRoot(const QString& artefact) {
        QImage image(800, 600, QImage::Format_RGB32);
        const COLORREF bkg = CKUi::sm_rgbBkg;
        image.fill(qRgb(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg)));
        CImageDC painter(&image);
        kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        kdc.kBeginDraw();
        EXPECT_EQ(zldraw::ckDrawRoot(root(), &kdc), 1);
        kdc.kEndDraw();
        const QString png = tvtest::artifactPath(artefact);
        EXPECT_TRUE(image.save(png, "PNG")) << png.toStdString();
        return image;
    }
    // Pixels of the picture that are not background, and how many of them lie outside every
    // region (device boxes of the 4-pixels-per-millimetre view grown by margin pixels); the
    // first few outside are reported.
    static std::pair<int, int> paintedOutside(const QImage& image, const std::vector<CKDReg2D>& regions, int margin) {
        const COLORREF bkg = CKUi::sm_rgbBkg;
        std::vector<QRect> boxes;
        for (const CKDReg2D& r : regions)
            boxes.emplace_back(
                QPoint(int(std::floor(400 + 4 * r.vmin.x)) - margin, int(std::floor(300 - 4 * r.vmax.y)) - margin),
                QPoint(int(std::ceil(400 + 4 * r.vmax.x)) + margin, int(std::ceil(300 - 4 * r.vmin.y)) + margin));
        int painted = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (RGB(qRed(p), qGreen(p), qBlue(p)) == bkg) continue;
                ++painted;
                bool in = false;
                for (const QRect& b : boxes) in = in || b.contains(x, y);
                outside += !in;
                if (!in && outside <= 3) ADD_FAILURE() << "painted outside the regions at " << x << "," << y;
            }
        return {painted, outside};
    }
    // Adds an entity (extent computed); returns its index.
    int add(CZlEnt* e) { return root()->ckInc(e, 1, 0, nullptr); }
    const std::vector<CDrawRecord>& recs() const { return rec.records(); }
    // The pen colour of each recorded primitive, runs of one colour merged.
    std::vector<COLORREF> colourRuns() const {
        std::vector<COLORREF> out;
        for (const CDrawRecord& r : recs())
            if (out.empty() || out.back() != r.pen.color()) out.push_back(r.pen.color());
        return out;
    }
    static COLORREF rgb(int index) { return MCOLOR(index).Rgb(0); }

    CZlBase base{1};
    CRecordDC rec{800, 600};
    CKDC kdc;
};

} // namespace drawdbtest
