#pragma once
// Shared set-up of the printing tests: a drawing with a root group, a recording printer of
// 800 x 600 dots at 4 dots per millimetre (world origin in the middle), and probe entities
// that note every time they are drawn, with the pen and text-clip switch in force.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "db/draw/record_dc.h"
#include "db/geom/mvar.h"
#include "db/select/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace printtest {

// One drawing of a probe: its id, the pen colour and the text-clip switch at the time.
struct Drawn {
    int id;
    COLORREF pen;
    int textClip;
};

// Where probes note their drawing (null: nowhere).
inline std::vector<Drawn>* g_drawn = nullptr;

// Attributes: colour index, pen number, layer 1, solid line type.
inline _CZlEntAttr attr(int colour, int pen = 1) {
    _CZlEntAttr a;
    a.m_mcColor1.setIndex(colour);
    a.m_mcColor2.setIndex(colour);
    a.m_wLayer = 1;
    a.m_byLType = 1;
    a.m_byPen1 = BYTE(pen);
    a.m_byPen2 = BYTE(pen);
    return a;
}

// A line reporting any type code; optionally a clip text with a clip box (the square of side
// 2 * half about the line's start) and a copy that fails or throws.
class Probe : public CZlLine {
public:
    enum DupMode { DUP_OK, DUP_NULL, DUP_THROW };

    Probe(int id, int type, const _CZlEntAttr& at, const tagDVT2D& a, const tagDVT2D& b)
        : CZlLine(at, a, b), m_id(id), m_type(type) {}
    int ckType() override { return m_type; }
    int ckIsClipText() override { return m_clipHalf > 0 ? 1 : 0; }
    int ckVGetClipTextBox(CKDC*, tagDVT2D* out) override {
        const tagDVT2D c = vt[0];
        const double h = m_clipHalf;
        out[0] = {c.x - h, c.y - h};
        out[1] = {c.x + h, c.y - h};
        out[2] = {c.x + h, c.y + h};
        out[3] = {c.x - h, c.y + h};
        return 1;
    }
    CKObjZil* ckDup(CZlEntGrp*) override {
        if (m_dup == DUP_NULL) return nullptr;
        if (m_dup == DUP_THROW) throw std::runtime_error("copy refused");
        return new Probe(*this);
    }
    int ckDraw(CKDC* dc) override {
        if (g_drawn) g_drawn->push_back({m_id, dc->ckGetPenColor(), dc->m_bTextClip});
        return CZlLine::ckDraw(dc);
    }

    int m_id;
    int m_type;
    double m_clipHalf = 0.0;
    DupMode m_dup = DUP_OK;
};

// The ids in drawing order.
inline std::vector<int> ids(const std::vector<Drawn>& drawn) {
    std::vector<int> out;
    for (const Drawn& d : drawn)
        out.push_back(d.id);
    return out;
}

// A drawing and a recording printer on it.
class PrintDb : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        g_drawn = &drawn;
        setUpPage(kdc, rec);
    }
    void TearDown() override {
        g_drawn = nullptr;
        CKUi::_ckResetStatics();
    }

    static CDeviceInfo printerInfo(int bitsPixel) {
        CDeviceInfo info;
        info.horzRes = 800;
        info.vertRes = 600;
        info.horzSizeMM = 200;
        info.vertSizeMM = 150;
        info.bitsPixel = bitsPixel;
        info.technology = DT_RASPRINTER;
        info.printing = true;
        return info;
    }
    // A page of the device: the mapping, the device and the page's world regions.
    void setUpPage(CKDC& dc, CDC& device) {
        dc.kInit(400, 300, 4, -4);
        dc.m_dPixelPerMM = 4; // the print set-up keeps the resolution it is given
        dc.kOnViewPrint(nullptr, &device, nullptr);
        dc.m_regClient = CKDReg2D(-100, -75, 100, 75);
        dc.m_regUpdate = dc.m_regClient;
        dc.m_regGuard = CKDReg2D(-8000, -8000, 8000, 8000);
        dc.coSetDbBase(&base);
        dc.coSetEntGrp(root());
    }
    CZlEntGrp* root() { return base.thisEntGrpRoot(); }
    Probe* probe(int id, int type, int colour = 2, int pen = 1, tagDVT2D a = {0, 0}, tagDVT2D b = {10, 0}) {
        return new Probe(id, type, attr(colour, pen), a, b);
    }
    // Adds an entity; its index.
    int add(CZlEnt* e) { return root()->ckInc(e, 1, 0, nullptr); }
    void select(int index) {
        CZlEnt* e = root()->ckGetEntAt(index);
        e->ckSelOn();
        root()->_ckIncSelCnAr(e, index);
    }
    // Prints the root group on the recording printer.
    int print() { return print(kdc); }
    int print(CKDC& dc) {
        dc.kBeginDraw();
        const int r = root()->ckPrint(&dc);
        dc.kEndDraw();
        return r;
    }
    static COLORREF paper(int colourIndex) { return MCOLOR(colourIndex).Rgb(1); }

    CZlBase base{1};
    CRecordDC rec{printerInfo(32)};
    CKDC kdc;
    std::vector<Drawn> drawn;
};

// The pieces of the horizontal line at device row 300 drawn in the colour.
inline std::vector<std::pair<LONG, LONG>> piecesOnRow(const std::vector<CDrawRecord>& recs, COLORREF colour) {
    std::vector<std::pair<LONG, LONG>> out;
    for (const CDrawRecord& r : recs)
        if (r.kind == CDrawRecord::LINE && r.pen.color() == colour && r.pts[0].y == 300 && r.pts[1].y == 300)
            out.emplace_back(std::min(r.pts[0].x, r.pts[1].x), std::max(r.pts[0].x, r.pts[1].x));
    return out;
}

} // namespace printtest
