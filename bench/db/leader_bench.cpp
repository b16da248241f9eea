// A sheet of 1,000 leader texts and 1,000 balloons of mixed shapes, 200 of them clip texts,
// over 20,000 lines: the whole root drawn on a screen picture (the clip texts masked behind)
// and printed on a recording printer (lines cut around the clip boxes). Target: under 300 ms
// on screen.

#include "bench/support/db_draw_setup.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "db/geom/mvar.h"
#include "db/text/baln.h"
#include "db/text/ltext.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <numbers>
#include <random>

namespace {

// Leader texts and balloons share this font and differ only in the place code, 1 for the former
// and 5 for the latter. The slant is in radians, so pi / 2 is 90 degrees.
_CZlFont fontOf(int place) {
    _CZlFont f;
    f.m_vtDir = {1, 0};
    f.m_dHeight = f.m_dWidth = 2.5;
    f.m_dLinePitch = 1;
    f.m_dSlant = std::numbers::pi / 2;
    f.m_byPlace = BYTE(place);
    f.m_iFont = 2;
    return f;
}

// The fixed seed makes every Sheet the same, so the screen and the printer benchmark, which each
// hold their own, work on equal drawings.
struct Sheet {
    CZlBase base{1};
    Sheet() {
        CZlEntGrp* grp = base.thisEntGrpRoot();
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> pos(-280, 280), len(5, 60);
        for (int i = 0; i < 20000; ++i) {
            const tagDVT2D a{pos(rng), pos(rng)};
            // The angle is a whole number of degrees turned into radians. With starts within 280
            // and lengths below 60, a line can reach out to about 340, past the 300 that the views
            // show.
            const double l = len(rng), t = double(rng() % 360) * std::numbers::pi / 180;
            grp->ckInc(new CZlLine(tvbench::drawAttr(2), a, {a.x + l * std::cos(t), a.y + l * std::sin(t)}),
                       1, 0, nullptr);
        }
        // These entities join the group after all the lines. The index alone picks kind, shape and
        // clipping; the random numbers only place them.
        for (int i = 0; i < 2000; ++i) {
            const tagDVT2D at{pos(rng), pos(rng)};
            const bool clip = i % 10 == 0;
            if (i % 2 == 0) {
                auto* t = new CZlLtext();
                // Assigns the attribute base part alone; the text's own fields are filled below.
                static_cast<_CZlEntAttr&>(*t) = tvbench::drawAttr(3);
                t->m_vtTip = {at.x - 8, at.y - 6};
                t->m_vtKnee = at;
                t->m_vtEnd = {at.x + 1, at.y};
                t->m_font = fontOf(1);
                t->m_str = QStringLiteral("NOTE %1").arg(i);
                t->m_dTermSize = 2;
                // i is even here, so i % 4 is 0 or 2 and the kinds alternate between 1 and 3.
                t->m_byTermKind = BYTE(1 + i % 4);
                // Must follow the assignment of m_font, which would overwrite the setting, and
                // precede the extent calculation.
                if (clip) t->m_font._ckSetClipTextOn();
                t->ckCalReg2D(nullptr, grp);
                grp->ckInc(t, 1, 0, nullptr);
            } else {
                auto* b = new CZlBaln();
                static_cast<_CZlEntAttr&>(*b) = tvbench::drawAttr(4);
                b->m_vtTip = {at.x - 12, at.y - 10};
                b->m_vtCentre = at;
                b->m_dSize = 6;
                // i / 2 numbers the balloons 0 to 999. Every third has equal sizes and the kinds
                // cycle through 0 to 7, so the pairing repeats after 24 balloons: i = 7 is balloon
                // 3, with size 6 by 6 and kind 3.
                b->m_dSize2 = (i / 2) % 3 == 0 ? 6 : 12;
                b->m_byKind = BYTE((i / 2) % 8);
                b->m_byClip = BYTE(clip && (i / 2) % 2);
                b->m_dTermSize = 2;
                b->m_byTermKind = 1;
                b->m_font = fontOf(5);
                b->m_str = QString::number(i % 100);
                if (clip) b->m_font._ckSetClipTextOn();
                b->ckCalReg2D(nullptr, grp);
                grp->ckInc(b, 1, 0, nullptr);
            }
        }
    }
};

void BM_SheetOnScreen(benchmark::State& state) {
    tvbench::drawSetUp();
    // Static, so that repeated calls by the benchmark library with other iteration counts do not
    // build the sheet again.
    static Sheet sheet;
    CZlEntGrp* grp = sheet.base.thisEntGrpRoot();
    QImage image(1200, 1200, QImage::Format_RGB32);
    CImageDC painter(&image);
    CKDC kdc;
    // The origin falls on pixel (600, 600) at 2 pixels per unit with y upwards: the point (280,
    // 280) lands on pixel (1160, 40).
    kdc.kInit(600, 600, 2, -2);
    for (auto _ : state) {
        // Clearing the picture is part of the measured time.
        image.fill(Qt::white);
        kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 1200, 1200), CRect(0, 0, 1200, 1200));
        kdc.coSetDbBase(&sheet.base);
        kdc.coSetEntGrp(grp);
        kdc.kBeginDraw();
        benchmark::DoNotOptimize(zldraw::ckDrawRoot(grp, &kdc));
        kdc.kEndDraw();
    }
}
BENCHMARK(BM_SheetOnScreen)->Unit(benchmark::kMillisecond);

void BM_SheetOnRecordingPrinter(benchmark::State& state) {
    tvbench::drawSetUp();
    static Sheet sheet;
    CZlEntGrp* grp = sheet.base.thisEntGrpRoot();
    CDeviceInfo info;
    // 1200 dots over 600 mm give the 2 dots per mm that the scale and m_dPixelPerMM below repeat;
    // change them together.
    info.horzRes = info.vertRes = 1200;
    info.horzSizeMM = info.vertSizeMM = 600;
    info.technology = DT_RASPRINTER;
    info.printing = true;
    CRecordDC rec(info);
    CKDC kdc;
    for (auto _ : state) {
        // Without this the records would pile up from one iteration to the next.
        rec.clear();
        kdc.kInit(600, 600, 2, -2);
        kdc.m_dPixelPerMM = 2;
        kdc.kOnViewPrint(nullptr, &rec, nullptr);
        // 1200 dots at 2 per unit, centred on the origin, span -300 to 300. The guard region is
        // far wider, so even lines that leave the page stay inside it.
        kdc.m_regClient = CKDReg2D(-300, -300, 300, 300);
        kdc.m_regUpdate = kdc.m_regClient;
        kdc.m_regGuard = CKDReg2D(-8000, -8000, 8000, 8000);
        kdc.coSetDbBase(&sheet.base);
        kdc.coSetEntGrp(grp);
        kdc.kBeginDraw();
        benchmark::DoNotOptimize(grp->ckPrint(&kdc));
        kdc.kEndDraw();
    }
    // Counts the last print alone, since each iteration starts with an empty record.
    state.counters["records"] = double(rec.records().size());
}
BENCHMARK(BM_SheetOnRecordingPrinter)->Unit(benchmark::kMillisecond);

} // namespace
