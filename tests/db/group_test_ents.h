#pragma once
// A small entity for the entity-group tests: any type code, a fixed box as its extent,
// up to two colours, and a length.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/reg2d.h"

namespace tvtest {

// Flag bits the group tests set and count.
constexpr WORD kCLine = _CZlEntAttr::CLINE;
constexpr WORD kSel = _CZlEntAttr::SELECTED;

// An entity with a given type code whose extent is a stored box.
class BoxEnt : public CZlEnt {
public:
    explicit BoxEnt(int type = 1, CKDReg2D box = CKDReg2D(0, 0, 1, 1)) : m_type(type), m_box(box) {}
    int ckType() override { return m_type; }
    void ckWrite(plat::CFile*) override {}
    int ckRead(plat::CFile*) override { return 0; }
    CKObjZil* ckDup(CZlEntGrp*) override { return new BoxEnt(*this); }
    void ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) override {
        m_cache = m_box;
        _coValidate();
        if (reg) *reg = m_cache;
    }
    int ckGetReg2D(CKDReg2D* reg) override {
        if (reg) *reg = m_cache;
        return 1;
    }
    void ckMove(double dx, double dy) override {
        m_box.ckMove(dx, dy);
        coInvalidate();
    }
    int ckIsClipText() override { return kIsClipTextEntity(m_type) ? 1 : 0; }
    int coGetColors(MCOLOR* out) override {
        if (out) {
            out[0] = m_mcColor1;
            if (m_twoColors) out[1] = m_mcColor2;
        }
        return m_twoColors ? 2 : 1;
    }
    double ckCalLength() override { return m_length; }
    int ckIsCloneZlEnt(CZlEnt* other, UINT) override {
        auto* o = dynamic_cast<BoxEnt*>(other);
        return o && o->m_length == m_length;
    }

    int m_type;
    CKDReg2D m_box;
    CKDReg2D m_cache{0, 0, 0, 0};
    bool m_twoColors = false;
    double m_length = 0.0;
};

// A new box entity with flags.
inline BoxEnt* box(int type, double x0, double y0, double x1, double y1, WORD flags = 0) {
    auto* e = new BoxEnt(type, CKDReg2D(x0, y0, x1, y1));
    e->m_wFlag = flags;
    return e;
}

} // namespace tvtest
