#pragma once
// Helpers of the dimension edit tests: a drawing with linear dimensions of a given length,
// their texts and the knots of the drawing's history.

#include "tests/db/attrldr_support.h"
#include "tests/db/copy_support.h"
#include "tests/db/text_diml_support.h"

#include "db/edit/undo/cmd_tree.h"
#include "db/text/dim.h"
#include "db/text/diml.h"

#include <QString>

#include <utility>
#include <vector>

namespace dimedittest {

// A linear dimension of kind 0 measuring len along +x (or -x with reversed) at height y, with
// the value text and decimals given; the text shows the automatic value unless fixed.
inline CZlDiml* addDiml(CZlEntGrp& g, double len, const QString& text, int decimals = 0, bool fixed = false,
                        bool reversed = false, double y = 0.0) {
    const tagDVT2D a{reversed ? len : 0.0, y}, b{reversed ? 0.0 : len, y};
    CZlDiml* d = dimltest::makeDiml(&g, a, b, {a.x, y + 10.0});
    d->m_dimAttr.m_byDecimals = BYTE(decimals);
    d->m_strAttr.m_str = text;
    d->m_dimAttr.ckSetDimA_textFlag(fixed ? 1 : 0);
    d->ckClearValPost(0);
    g.ckInc(d, 1, 0, nullptr);
    return d;
}

inline CZlDim* dimAt(CZlEntGrp& g, int i) { return dynamic_cast<CZlDim*>(g.ckGetEntAt(i)); }
inline QString textAt(CZlEntGrp& g, int i) { return dimAt(g, i)->m_strAttr.m_str; }
inline int fixedAt(CZlEntGrp& g, int i) { return dimAt(g, i)->m_dimAttr.kmDimA_textFlag(); }

// Types and child flags of the knots of the drawing's history.
using tvtest::knotsOf;

inline bool undo(CZlBase& db) {
    USHORT type = 0;
    return db.ckOnEditUndo(type) != 0;
}
inline bool redo(CZlBase& db) {
    USHORT type = 0;
    return db.ckOnEditRedo(type) != 0;
}

} // namespace dimedittest
