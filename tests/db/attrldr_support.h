#pragma once
// Helpers of the leader and tolerance attribute tests: leader-bearing entities of the real
// kinds with given leader fields, and the parts of the tolerancing kinds.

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

// Every field checked.
inline _CZlPointerMap allPtrFields() {
    _CZlPointerMap m;
    for (BYTE& b : m.m_by)
        b = ZLMAP_CHECKED;
    return m;
}

// A new entity of the leader-bearing kind E with the fields of a that its kind holds.
template <class E>
E* leaderEnt(const _CZlPointrerAttr& a) {
    auto* e = new E();
    _CZlPointrerAttr::s_ckChxCZlPointrerAttr(e, a, allPtrFields());
    return e;
}

// The leader fields of the entity at index i (fields its kind lacks are 0).
inline _CZlPointrerAttr ptrOf(CZlEntGrp& g, int i) {
    _CZlPointrerAttr a;
    g.ckGetEntAt(i)->ckGetCZlPointrerAttr(&a);
    return a;
}

// Changes the fields of a checked in map on the entity at index i, outside the history.
inline void setPtr(CZlEntGrp& g, int i, const _CZlPointrerAttr& a, const _CZlPointerMap& map) {
    _CZlPointrerAttr::s_ckChxCZlPointrerAttr(g.ckGetEntAt(i), a, map);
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
