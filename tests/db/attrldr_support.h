#pragma once
// Helpers of the leader and tolerance attribute tests: stand-ins for leader-bearing kinds
// whose leader attributes are not built yet (derived from the real classes, carrying only the
// fields the edits touch) and the parts of the tolerancing kinds.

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

// Sets the parts a tolerancing entity has from p (every field of them), with or without an
// extension line.
inline void setGtParts(CZlGtEnt& e, const _CMaGtBttr& p, bool hline = true) {
    if (auto* l = dynamic_cast<_CTvTolerL*>(&e)) l->coSetHLine(hline ? 1 : 0);
    e.ckChxGtL(p.m_l, nullptr);
    e.ckChxGtK(p.m_k, nullptr);
    e.ckChxGtH(p.m_h, nullptr);
    e.ckChxGtC(p.m_c, nullptr);
}

// The four parts of a tolerancing entity as its getters give them.
inline _CMaGtBttr gtParts(CZlGtEnt& e) {
    _CMaGtBttr b;
    e.ckGetGtBttr(&b, nullptr);
    return b;
}

// A tolerance frame whose first row refers to the given datum labels, in order.
inline void setFrameLabels(CZlToler& f, const QStringList& labels) {
    for (const QString& l : labels) {
        _CMrDatum d;
        d.ckSetDatum(l, 0);
        f.m_dtm.Add(d);
    }
}

// A datum with a label.
inline CZlDatum* labelledDatum(const QString& label = {}) {
    auto* d = new CZlDatum();
    d->m_strLabel = label;
    return d;
}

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
