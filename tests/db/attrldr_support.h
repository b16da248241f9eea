#pragma once
// Helpers of the leader and tolerance attribute tests: stand-ins for leader-bearing and
// tolerancing kinds whose data is not built yet (derived from the real classes, carrying only
// the fields the edits touch), and a probe for the tolerance undo codes.

#include "tests/db/attrchg_support.h"

#include "db/edit/undo/cmd.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/special/datum.h"
#include "db/special/gt_attr.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/baln.h"
#include "db/text/baln2.h"
#include "db/text/font.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "db/text/marker2.h"
#include "db/text/ptr_attr.h"

#include <QStringList>

#include <vector>

namespace tvtest {

// Map bytes: not applicable, varies.
constexpr BYTE NA = ZLMAP_NA;
constexpr BYTE V = ZLMAP_VARIES;

// A leader-bearing entity of the real kind Base holding all six leader fields (only those of
// its kind take part) and, on request, a font in slot 0.
template <class Base>
class LeaderStandIn : public Base {
public:
    explicit LeaderStandIn(const _CZlPointrerAttr& a = {}) : ptr(a) {}
    int ckGetCZlPointrerAttr(_CZlPointrerAttr* a) override {
        a->ckTakeHeld(ptr, this->ckType());
        return 1;
    }
    int ckChxCZlPointrerAttr(const _CZlPointrerAttr& a, const _CZlPointerMap& m) override {
        ptr.ckTakeChecked(a, m);
        this->coInvalidate();
        return 1;
    }
    int ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& a, const _CZlPointerMap& m) override {
        return ptr.ckIsSameChecked(a, m);
    }
    _CZlFont* ckVGet_CZlFont(int slot) override { return slot == 0 && hasFont ? &font : nullptr; }

    _CZlPointrerAttr ptr;
    _CZlFont font;
    bool hasFont = false;
};

inline _CZlPointrerAttr ptrAttr(double termSize, BYTE termKind, double s2, double s3, BYTE k2, BYTE k3) {
    _CZlPointrerAttr a;
    a.m_dTermSize = termSize;
    a.m_byTermKind = termKind;
    a.m_dSize2 = s2;
    a.m_dSize3 = s3;
    a.m_byKind2 = k2;
    a.m_byKind3 = k3;
    return a;
}

// The leader fields of the entity at index i of a group of stand-ins.
template <class Base>
_CZlPointrerAttr& ptrOf(CZlEntGrp& g, int i) {
    return dynamic_cast<LeaderStandIn<Base>&>(*g.ckGetEntAt(i)).ptr;
}

inline bool samePtr(const _CZlPointrerAttr& a, const _CZlPointrerAttr& b) {
    return a.m_dTermSize == b.m_dTermSize && a.m_byTermKind == b.m_byTermKind && a.m_dSize2 == b.m_dSize2 &&
           a.m_dSize3 == b.m_dSize3 && a.m_byKind2 == b.m_byKind2 && a.m_byKind3 == b.m_byKind3;
}

// A tolerancing entity of the real kind Base (frame 60, leader 61, datum 62) with its four
// attribute parts, the mapping of the getters: a leader has no frame and no comment part, a
// datum no comment part and no box margin, the extension line only with hasH; a frame's and
// a leader's L part leaves out the datum fields, a datum's the tolerance fields.
template <class Base>
class GtStandIn : public Base {
public:
    int ckGetGtL(_CMaGtL* p, _CMmGtL* m) override {
        *p = parts.m_l;
        if (m) {
            m->ckSetAll(0);
            const bool datum = this->ckType() == 62;
            m->m_by[datum ? _CMmGtL::TOL_KIND : _CMmGtL::DATUM_KIND] = ZLMAP_NA;
            m->m_by[datum ? _CMmGtL::TOL_SIZE : _CMmGtL::DATUM_SIZE] = ZLMAP_NA;
        }
        return 1;
    }
    int ckGetGtK(_CMaGtK* p, _CMmGtK* m) override {
        if (this->ckType() == 61) return CZlGtEnt::ckGetGtK(p, m);
        *p = parts.m_k;
        if (m) {
            m->ckSetAll(0);
            if (this->ckType() == 62) m->m_by[_CMmGtK::VAL2] = ZLMAP_NA;
        }
        return 1;
    }
    int ckGetGtH(_CMaGtH* p, _CMmGtH* m) override {
        if (!hasH) return CZlGtEnt::ckGetGtH(p, m);
        *p = parts.m_h;
        if (m) m->ckSetAll(0);
        return 1;
    }
    int ckGetGtC(_CMaGtC* p, _CMmGtC* m) override {
        if (this->ckType() != 60) return CZlGtEnt::ckGetGtC(p, m);
        *p = parts.m_c;
        if (m) m->ckSetAll(0);
        return 1;
    }
    int ckChxGtL(const _CMaGtL& p, const _CMmGtL* m) override {
        _CMaGtL v;
        _CMmGtL own;
        ckGetGtL(&v, &own);
        auto on = [&](int i) { return !(own.m_by[i] & ZLMAP_NA) && (!m || m->ckIsOn(i)); };
        if (on(_CMmGtL::TOL_KIND)) parts.m_l.m_byTolKind = p.m_byTolKind;
        if (on(_CMmGtL::DATUM_KIND)) parts.m_l.m_byDatumKind = p.m_byDatumKind;
        if (on(_CMmGtL::LINK)) parts.m_l.m_dLink = p.m_dLink;
        if (on(_CMmGtL::TOL_SIZE)) parts.m_l.m_dTolSize = p.m_dTolSize;
        if (on(_CMmGtL::DATUM_SIZE)) parts.m_l.m_dDatumSize = p.m_dDatumSize;
        this->coInvalidate();
        return 1;
    }
    int ckChxGtK(const _CMaGtK& p, const _CMmGtK* m) override {
        if (this->ckType() == 61) return 0;
        return takeH(parts.m_k, p, m, this->ckType() == 62);
    }
    int ckChxGtH(const _CMaGtH& p, const _CMmGtH* m) override { return hasH ? takeH(parts.m_h, p, m, false) : 0; }
    int ckChxGtC(const _CMaGtC& p, const _CMmGtC* m) override {
        if (this->ckType() != 60) return 0;
        if (!m || m->ckIsOn(_CMmGtC::COLOR)) parts.m_c.m_mcColor = p.m_mcColor;
        if (!m || m->ckIsOn(_CMmGtC::PEN)) parts.m_c.m_byPen = p.m_byPen;
        this->coInvalidate();
        return 1;
    }

    _CMaGtBttr parts;
    bool hasH = true;

private:
    int takeH(_CMaGtH& to, const _CMaGtH& p, const _CMmGtH* m, bool noVal2) {
        if (!m || m->ckIsOn(_CMmGtH::COLOR)) to.m_mcColor = p.m_mcColor;
        if (!m || m->ckIsOn(_CMmGtH::PEN)) to.m_byPen = p.m_byPen;
        if (!m || m->ckIsOn(_CMmGtH::VAL1)) to.m_dVal1 = p.m_dVal1;
        if (!noVal2 && (!m || m->ckIsOn(_CMmGtH::VAL2))) to.m_dVal2 = p.m_dVal2;
        this->coInvalidate();
        return 1;
    }
};

// A tolerance frame whose rows hold the given datum labels (each appended once).
class FrameStandIn : public GtStandIn<CZlToler> {
public:
    int coGetDatumList(QStringList& list, QString&) override {
        int n = 0;
        for (const QString& l : labels)
            n += _ohIncDatum(list, l);
        return n;
    }
    QStringList labels;
};

// A datum with its label data.
class DatumStandIn : public GtStandIn<CZlDatum> {
public:
    explicit DatumStandIn(const QString& label = {}) { data.m_strLabel = label; }
    _CTvDatumD* thisDatumD() override { return &data; }
    _CTvDatumD data;
};

// Records of the tolerance undo codes 94 to 99 for the tests: every attempt to make one is
// noted; with enabled a record that writes nothing and replays as nothing is made, else none
// (as for a code without record class).
class GtProbe : public CKCmd {
public:
    GtProbe(CKCmdTree* tree, USHORT type) : CKCmd(tree), m_type(type) {}
    USHORT ckType() override { return m_type; }
    int ckUndo(CKCmdKnot& knot) override {
        _ckSetChxRegCn(0);
        _ckNoRedoData(knot);
        return 1;
    }
    int ckRedo(CKCmdKnot&) override {
        _ckSetChxRegCn(0);
        return 1;
    }

    static inline bool enabled = false;
    static inline std::vector<USHORT> tries;
    static CKCmd* make(CKCmdTree* tree, USHORT type) {
        tries.push_back(type);
        return enabled ? new GtProbe(tree, type) : nullptr;
    }
    // Registers the maker once; false when another maker holds a code.
    static bool install() {
        static const bool ok = [] {
            bool all = true;
            for (USHORT c = 94; c <= 99; ++c)
                all = _ckRegisterCmdMaker(c, &GtProbe::make) && all;
            return all;
        }();
        return ok;
    }

private:
    USHORT m_type;
};

// Enables the probe records for a scope and clears the noted attempts.
class ProbeScope {
public:
    explicit ProbeScope(bool enable) {
        GtProbe::install();
        GtProbe::enabled = enable;
        GtProbe::tries.clear();
    }
    ~ProbeScope() { GtProbe::enabled = false; }
};

// Types and child flags of the knots of the drawing's history.
inline std::vector<std::pair<int, int>> knotsOf(CZlBase& db) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < db.ckGetCmdCn(); ++i) {
        const CKCmdKnot& k = db.thisCmdTree()->ckGetKnot(i);
        out.push_back({k.ckGetType(), k.ckIsChildCmd()});
    }
    return out;
}

} // namespace tvtest
