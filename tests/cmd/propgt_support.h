#pragma once
// Shared set-up of the tolerance dialog and page tests: tolerance frames and datum symbols as
// entities, an attribute record with its map as a caller hands it to the style dialog, and
// style files written for the file chooser.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/special/datum.h"
#include "db/special/gt_attr.h"
#include "db/special/toler.h"
#include "ui/settings/profile_init.h"

#include <QDir>
#include <QString>

#include <cstring>
#include <numbers>

namespace gttest {

// A stroke font of height h along (1, 0).
inline _CZlFont gtFont(double h, int font = 0) {
    _CZlFont f;
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = h;
    f.m_dWidth = h;
    f.m_dCharPitch = 0.5;
    f.m_dLinePitch = 1.0;
    f.m_dSlant = std::numbers::pi / 2;
    f.m_byPlace = 2;
    f.m_iFont = font;
    return f;
}

// A datum symbol with the letter on layer, at x along the leader.
inline CZlDatum* gtDatum(const QString& letter, WORD layer = 1, double x = 0.0) {
    auto* d = new CZlDatum();
    const tagDVT2D pts[] = {{x, 0.0}, {x, 10.0}};
    d->m_pts.ckSetData(2, pts);
    d->m_byTermKind = 0;
    d->m_dTermSize = 3;
    d->m_dLink = 4;
    d->m_font = gtFont(3.5);
    d->m_dBoxSize = 7;
    d->m_dBoxMargin = 1;
    d->m_strLabel = letter;
    d->m_wLayer = layer;
    d->m_byPen1 = d->m_byPen2 = 1;
    d->m_byColorC = 17;
    d->m_byBoxPen = 1;
    return d;
}

// A one-row tolerance frame on layer referring to the datum letters.
inline CZlToler* gtFrame(std::initializer_list<const char*> datums, WORD layer = 1, double y = 40.0) {
    auto* f = new CZlToler();
    const tagDVT2D pts[] = {{-20, y}, {0, y}};
    f->m_pts.ckSetData(2, pts);
    f->m_dLink = 5;
    f->m_dTermSize = 3;
    f->m_byTermKind = 1;
    f->m_font = gtFont(3.5);
    f->m_fontCmt = gtFont(2.5);
    f->m_dRowH = 7;
    f->m_dMargin = 2;
    f->m_wLayer = layer;
    f->m_byPen1 = f->m_byPen2 = 1;
    f->m_byColorC = 17;
    f->m_byFramePen = f->m_byCmtPen = 1;
    f->m_bySymCode = 1;
    f->m_strVal = QStringLiteral("0.05");
    for (const char* d : datums) {
        _CMrDatum r;
        r.ckSetDatum(QString::fromLatin1(d), 0, QString(), 0);
        f->m_dtm.Add(r);
    }
    return f;
}

// The record and map a caller hands the style dialog: every value set, every byte clear (all
// defined and applicable), both fonts the stroke font.
struct GtRecs {
    _CMaGtAttr attr;
    _CMmGtAttr map;

    GtRecs() {
        setAll(0);
        attr.m_attr.m_mcColor1 = MCOLOR(3);
        attr.m_attr.m_mcColor2 = MCOLOR(4);
        attr.m_attr.m_byPen1 = 2;
        attr.m_attr.m_byPen2 = 3;
        attr.m_attr.m_byColorC = 18;
        attr.m_attr.m_wLayer = 5;
        auto& l = attr.m_bttr.m_l;
        l.m_byTolKind = 1;
        l.m_byDatumKind = 2;
        l.m_dLink = 4;
        l.m_dTolSize = 3;
        l.m_dDatumSize = 2.5;
        attr.m_bttr.m_k.m_mcColor = MCOLOR(5);
        attr.m_bttr.m_k.m_byPen = 4;
        attr.m_bttr.m_k.m_dVal1 = 7;
        attr.m_bttr.m_k.m_dVal2 = 1;
        attr.m_bttr.m_h.m_mcColor = MCOLOR(6);
        attr.m_bttr.m_h.m_byPen = 5;
        attr.m_bttr.m_h.m_dVal1 = 2;
        attr.m_bttr.m_h.m_dVal2 = 1.5;
        attr.m_bttr.m_c.m_mcColor = MCOLOR(7);
        attr.m_bttr.m_c.m_byPen = 6;
        attr.m_font1 = gtFont(3.5);
        attr.m_font2 = gtFont(2.5);
    }
    BYTE& byte(int i) { return reinterpret_cast<BYTE*>(&map)[i]; }
    BYTE byte(int i) const { return reinterpret_cast<const BYTE*>(&map)[i]; }
    void setAll(BYTE v) { std::memset(reinterpret_cast<BYTE*>(&map), v, sizeof map); }
};

// The defaults of a tolerance file: frame, leader and comment values all unlike the drawing's.
inline CZlDef gtTolerDefaults(const CZlDef& from) {
    CZlDef def(from);
    ZlDefToler* t = def.ckGetDefToler();
    t->m_mcColor = MCOLOR(9);
    t->m_byPen = 7;
    t->m_dVal[0] = 11.0; // frame height
    t->m_dVal[1] = 2.25; // margin
    t->m_byV1 = 3;       // terminator kind
    t->m_dV3 = 6.5;      // offset distance
    t->m_byV4 = 1;       // datum triangle kind
    t->m_dV5 = 4.75;     // triangle height
    t->m_byV6 = 8;       // comment pen
    t->m_mcColor2 = MCOLOR(10);
    t->m_dwV = 0;        // comment font
    t->m_byE[0] = 2;
    t->m_byE[1] = 2;
    return def;
}

// Writes family (11 tolerances, 0 all items) of def into dir; the path.
inline QString gtStyleFile(CZlBase* base, const CZlDef& def, const QString& dir, int family) {
    const QString path =
        QDir(dir).filePath(family == 0 ? QStringLiteral("all.De13") : QStringLiteral("toler.Tr13"));
    CkProfileInitValue writer(base);
    return writer.WriteData(const_cast<CZlDef*>(&def), path, family) ? path : QString();
}

} // namespace gttest
