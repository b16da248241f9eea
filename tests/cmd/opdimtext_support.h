#pragma once
// Shared helpers of the dimension value-text tests: a user-defined symbol written into the
// drawing defaults, and a text inside the exact-value box.

#include "cmd/ops/dim/op_dim_text.h"

#include "db/core/def.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace dimtexttest {

inline void setUser(CZlDef& def, int n, const QString& name, const QString& prefix, const QString& suffix) {
    ZlDefDimValTx* t = def.ckGetDefDimValTx();
    const QString cols[3] = {name, prefix, suffix};
    for (int k = 0; k < 3; ++k) {
        std::fill(std::begin(t->m_szTx[k][n]), std::end(t->m_szTx[k][n]), u'\0');
        std::copy(cols[k].utf16(), cols[k].utf16() + cols[k].size(), t->m_szTx[k][n]);
    }
}

inline QString box(const QString& s) { return QChar(dimtext::kBoxOpen) + s + QChar(dimtext::kBoxClose); }

} // namespace dimtexttest
