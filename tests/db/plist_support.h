#pragma once
// Makers of the parts-list tests: tables of given rows and columns with stroke fonts (font 0
// of a drawing's list, whose measurement needs no glyphs), and record round trips.

#include "db/special/plist.h"
#include "tests/db/file_records_support.h"
#include "tests/db/text_entity_support.h"

#include <QByteArray>

#include <memory>

namespace plisttest {

using Owned = std::unique_ptr<CZlPlist, CKObjZilDel>;

// Column widths w, alignments title / value.
inline std::vector<tagZlPLISTCOL> cols(std::initializer_list<double> widths, BYTE titleAlign = 1, BYTE valueAlign = 0) {
    std::vector<tagZlPLISTCOL> out;
    for (double w : widths)
        out.push_back({w, titleAlign, valueAlign});
    return out;
}

// A table of the rows and columns at the origin (placement 1: lower left), title row height
// 8, row pitch 6, every part shown, stroke fonts 3.5 (title) and 2.5 (values) high, with
// distinct colours and pens per part.
inline CZlPlist* table(int rows, const std::vector<tagZlPLISTCOL>& columns, const QString& text,
                       const tagDVT2D& org = {0.0, 0.0}) {
    auto* t = new CZlPlist();
    t->m_vtOrg = org;
    t->m_dTitleH = 8.0;
    t->m_dPitch = 6.0;
    t->m_wRows = USHORT(rows);
    t->ckSetCols(columns);
    t->m_byPlace = 1;
    t->m_byDisp = 0x1F;
    t->m_mcColor1.setIndex(1);
    t->m_mcColor2.setIndex(2);
    t->m_mcVal.setIndex(3);
    t->m_mcRule.setIndex(4);
    t->m_mcBound.setIndex(5);
    t->m_byPen1 = 1;
    t->m_byPen2 = 2;
    t->m_byValPen = 3;
    t->m_byRulePen = 4;
    t->m_byBoundPen = 5;
    t->m_byFrameLType = 1;
    t->m_byRuleLType = 1;
    t->m_byBoundLType = 1;
    t->m_byLType = 1;
    t->m_fontTitle = texttest::strokeFont(3.5, 3.5, 0.5, 1.0, 2);
    t->m_fontValue = texttest::strokeFont(2.5, 2.5, 0.5, 1.0, 2);
    t->m_str = text;
    return t;
}

// The 3 x 4 table of the drawing tests: titles and three value rows.
inline CZlPlist* table3x4(const tagDVT2D& org = {0.0, 0.0}) {
    return table(4, cols({12.0, 30.0, 16.0}),
                 QStringLiteral("No\tName\tQty\r\n1\tBolt\t4\r\n2\tNut\t8\r\n3\tWasher\t12"), org);
}

} // namespace plisttest
