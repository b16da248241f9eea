#pragma once
// Small helpers the settings pages share: captions, page layouts and the class-wide copies of
// the initial-value sheet.

#include "db/core/def.h"
#include "db/text/dim.h"
#include "ui/sheets/settings_sheets.h"

#include <QChar>
#include <QGridLayout>
#include <QString>

#include <algorithm>
#include <initializer_list>

namespace tvsheet {

inline QString tr16(const char16_t* s) { return QString::fromUtf16(s); }
// A caption with its mnemonic group: text, U+001E, letter, U+001F, kana, rest.
inline QString mn(const char16_t* before, char16_t letter, char16_t kana, const char16_t* after) {
    return QString::fromUtf16(before) + QChar(0x1E) + QChar(letter) + QChar(0x1F) + QChar(kana) +
           QString::fromUtf16(after);
}

inline QGridLayout* pageGrid(QWidget* page, int margin = 12) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(margin > 6 ? 6 : 4);
    return grid;
}

inline CZlDef& W() { return CDlgSetInitValue::sm_cZlWrk; }
inline CZlDef& D() { return CDlgSetInitValue::sm_cZlDef; }
inline int entType() { return CDlgSetInitValue::ckEntType(); }
// The picked dimension's kind byte (0 for other entities).
inline int entSubKind() {
    CZlEnt* e = CDlgSetInitValue::sm_pcEnt;
    return e && e->ckIsDimEnt() ? static_cast<CZlDim*>(e)->m_dimAttr.ckGetDimKind() : 0;
}
inline bool inList(int v, std::initializer_list<int> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

} // namespace tvsheet

// A take-over item of one field: differs when unequal, taken by copying.
#define TVSHEET_PICK_FIELD(id, field)                                                                                  \
    addPick((id), [] { return !(tvsheet::W().field == tvsheet::D().field); },                                         \
            [] { tvsheet::D().field = tvsheet::W().field; })
// The same for reals that differ only beyond a tolerance.
#define TVSHEET_PICK_NEAR(id, field, tol)                                                                              \
    addPick((id), [] { return std::fabs(tvsheet::W().field - tvsheet::D().field) > (tol); },                          \
            [] { tvsheet::D().field = tvsheet::W().field; })
