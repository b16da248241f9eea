#pragma once
// Shared makers of the text entity tests: stroke-font records (font 0 of a drawing's list,
// whose layout rules need no glyphs) and texts of full-width letters, each W wide.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/text/atext.h"
#include "db/text/sytext.h"

#include <QString>

#include <numbers>

namespace texttest {

// Stroke font 0: height h, width w, character spacing s, line spacing ls, placement code,
// direction (1, 0), upright.
inline _CZlFont strokeFont(double h, double w, double s = 0.0, double ls = 0.0, int place = 1) {
    _CZlFont f;
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = h;
    f.m_dWidth = w;
    f.m_dCharPitch = s;
    f.m_dLinePitch = ls;
    f.m_dSlant = std::numbers::pi / 2;
    f.m_byPlace = BYTE(place);
    f.m_iFont = 0;
    return f;
}

// n full-width letters (each one cell of the font's width).
inline QString fullWidth(int n) {
    return QString(n, QChar(0xFF21));
}

// A text at the point with the record and string; its region computed in the group.
template <class T = CZlAText>
T* makeText(CZlEntGrp* grp, const tagDVT2D& at, const _CZlFont& f, const QString& s) {
    auto* t = new T();
    t->m_vtRef = at;
    t->m_font = f;
    t->m_str = s;
    t->m_wLayer = 1;
    t->ckCalReg2D(nullptr, grp);
    return t;
}

} // namespace texttest
