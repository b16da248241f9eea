#pragma once
// Texts with a pointer (leader lines, leader texts, balloons, markers and their two-row kinds)
// and plain texts with every stored field away from its default, at any scale: the samples of
// the record tests and of the tests that save, reopen, undo and redo whole drawings.

#include "db/core/entity.h"
#include "db/text/atext.h"
#include "db/text/baln2.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"
#include "tests/db/text_entity_support.h"

#include <QString>

#include <cmath>
#include <memory>

namespace tvtest {

using LeaderEntPtr = std::unique_ptr<CZlEnt, CKObjZilDel>;

// A font with every stored value set: a TrueType index above 255, clip ratio and reference
// offsets, placement 7, bold and clip flags, the reserved byte.
inline _CZlFont leaderRecordFont(double angle) {
    _CZlFont f = texttest::strokeFont(3.5, 3.0, 0.5, 1.25, 7);
    f.m_vtDir = {std::cos(angle), std::sin(angle)};
    f.m_dSlant = 1.3;
    f.m_dRefOffY = 0.75;
    f.m_dRefOffX = -0.5;
    f.m_dClipRatio = 1.5;
    f.m_byFlags = _CZlFont::FL_BOLD | _CZlFont::FL_CLIP;
    f.m_byUnderline = 1;
    f.m_iFont = 300;
    return f;
}

inline void leaderRecordHeader(CZlEnt& e, int i) {
    e.m_wLayer = WORD(3 + i);
    e.m_mcColor1.setIndex(2 + i % 6);
    e.m_mcColor2.setIndex(1 + i % 7);
    e.m_byPen1 = BYTE(1 + i % 8);
    e.m_byLType = 2;
    e.m_dwID = DWORD(1000 + i);
}

// One entity of the kind (10, 21, 22, 23, 56, 24 or 57) with every field away from its
// default; i varies the values, k scales every coordinate and size.
inline LeaderEntPtr leaderRecordSample(int type, int i = 0, double k = 1.0) {
    LeaderEntPtr e(CZlEnt::ckCreate(type, nullptr));
    leaderRecordHeader(*e, i);
    const double s = 1.0 + 0.25 * i;
    switch (type) {
    case 10: {
        auto& t = static_cast<CZlAText&>(*e);
        t.m_vtRef = {12.5 * s * k, -3.25 * k};
        t.m_font = leaderRecordFont(0.4);
        t.m_str = QStringLiteral("図面 A-1");
        break;
    }
    case 21: {
        auto& l = static_cast<CZlLlin&>(*e);
        l.m_pts = {{0, 0}, {10 * s * k, 5 * k}, {20 * s * k, 5 * k}, {-4.5 * k, 1e6 * s * k}};
        l.m_dTermSize = 2.5 * s * k;
        l.m_byTermKind = 3;
        break;
    }
    case 22: {
        auto& t = static_cast<CZlLtext&>(*e);
        t.m_font = leaderRecordFont(0.3);
        t.m_vtTip = {-5 * s * k, -7 * k};
        t.m_vtKnee = {5 * k, 5 * s * k};
        t.m_vtEnd = {5 * k + 12 * s * k * t.m_font.m_vtDir.x, 5 * s * k + 12 * s * k * t.m_font.m_vtDir.y};
        t.m_dTermSize = 3 * s * k;
        t.m_byTermKind = 2;
        t.m_byMLA = 1;
        t.m_str = QStringLiteral("引出し φ10");
        break;
    }
    case 23:
    case 56: {
        auto& b = static_cast<CZlBaln&>(*e);
        b.m_font = leaderRecordFont(0.6);
        b.m_vtTip = {1 * k, 2 * s * k};
        b.m_vtCentre = {30 * s * k, 40 * k};
        b.m_dSize = 10 * s * k;
        b.m_dSize2 = 14 * s * k;
        b.m_dTermSize = 2 * k;
        b.m_byTermKind = 4;
        b.m_byKind = 3;
        b.m_byClip = 1;
        b.m_str = type == 56 ? QStringLiteral("上\uE084下") : QStringLiteral("12");
        break;
    }
    default: {
        auto& m = static_cast<CZlMarker&>(*e);
        m.m_font = leaderRecordFont(-0.6);
        m.m_vtPos = {-8 * s * k, 9 * k};
        m.m_dSize = 8 * s * k;
        m.m_dSize2 = 11 * s * k;
        m.m_byKind = 5;
        m.m_byClip = 1;
        m.m_str = type == 57 ? QStringLiteral("A\uE084B") : QStringLiteral("記号");
        break;
    }
    }
    return e;
}

} // namespace tvtest
