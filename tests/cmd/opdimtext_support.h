#pragma once
// Shared helpers of the dimension value-text tests: a user-defined symbol written into the
// drawing defaults, and a text inside the exact-value box.

#include "cmd/ops/dim/op_dim_text.h"

#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/dim/op_dim.h"
#include "db/core/def.h"
#include "db/text/diml.h"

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

// A dimension command of the kind with two measuring steps; its work dimension is a linear
// dimension of kind code 2 over (0, 0) and (len, 0), line at y = 5.
class DimTextOp : public CKOpDim {
public:
    explicit DimTextOp(int kind, double len = 10.0) : CKOpDim(kind) {
        auto* d = new CZlDiml();
        d->m_dimAttr.m_byKind = 2;
        d->m_dimAttr.m_byTierNo = 1;
        _CZlDiml& r = d->m_diml;
        r.pts[0] = {0.0, 0.0};
        r.pts[1] = {len, 0.0};
        r.pts[2] = {0.0, 5.0};
        r.pts[3] = {len, 5.0};
        r.pts[5] = {0.0, 5.0};
        r.pts[11] = {0.0, 5.0};
        m_pWorkDim = d;
    }
    ~DimTextOp() override {
        CZlDim* d = m_pWorkDim;
        m_pWorkDim = nullptr;
        if (d) d->ckDel();
    }
    int ckGetMeasureStepCount() override { return 2; }
    BOOL ckUpdateWorkDim() override { return 1; }
    // The command's own remembered values: how many arrived and the first.
    int ckOnCmdParam(CKCmdPack* pack) override {
        if (pack && pack->m_pValues && pack->m_pValues->m_nCmdID == m_nCmdID) {
            if (pack->ckIsStore()) {
                pack->ckExchangeDouble(0, m_dOwn, 0.0, 0.0, 0.0);
                pack->ckExchangeDouble(1, m_dOwn2, 0.0, 0.0, 0.0);
            } else if (pack->ckIsLoad()) {
                m_nOwnCount = pack->m_pValues->m_nCount;
                m_dOwn = pack->m_pValues->ckGetValue(0);
            }
            return 1;
        }
        return CKOpDim::ckOnCmdParam(pack);
    }
    void ckOnValueShiftChanged() override { ++m_nShiftCalls; }
    void ckOnShapeChanged() override { ++m_nShapeCalls; }
    void ckApplyReadStyle(CZlDef* def) override {
        if (def) ++m_nOtherStyles;
    }
    void setMeasured(bool on) { m_nPoint = on ? 2 : 0; }
    double m_dOwn = 0.5;
    double m_dOwn2 = -3.25;
    int m_nOwnCount = -1;
    int m_nShiftCalls = 0;
    int m_nShapeCalls = 0;
    int m_nOtherStyles = 0;
};



} // namespace dimtexttest
