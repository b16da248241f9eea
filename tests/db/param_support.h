#pragma once
// Helpers of the parametric-entity tests: entities owned by the test, records in memory.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/ppp_tbl.h"
#include "db/special/param_a.h"
#include "db/special/paraml.h"
#include "db/special/param_order.h"
#include "db/special/paramr.h"
#include "db/geom/mvar.h"
#include "platform/file.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>

#include <memory>

namespace paramtest {

struct EntDel {
    void operator()(CZlEnt* e) const {
        if (e) e->ckDel();
    }
};
template <class T> using Own = std::unique_ptr<T, EntDel>;

inline QByteArray bytesOf(const plat::CMemFile& f) {
    return QByteArray(reinterpret_cast<const char*>(f.data()), qsizetype(f.GetLength()));
}

inline QByteArray recordOf(CZlEnt& e, int revision) {
    plat::CMemFile f;
    e.ckWriteZil(&f, revision);
    return bytesOf(f);
}

// The record read into a new entity of the type; null when it fails or leaves bytes unread.
inline Own<CZlEnt> readRecord(int type, const QByteArray& bytes, int revision) {
    Own<CZlEnt> e(CZlEnt::ckCreate(type, nullptr));
    plat::CMemFile f(reinterpret_cast<const BYTE*>(bytes.constData()), UINT(bytes.size()));
    if (!e || !e->ckReadZil(&f, revision) || f.GetPosition() != f.GetLength()) return nullptr;
    return e;
}

// A closed square polygon of side 2h about c.
inline void square(tagDVT2D* out5, const tagDVT2D& c, double h) {
    CZlParamEnt::_ckSetFilletRegVts(out5, {c.x - h, c.y - h}, {c.x + h, c.y + h});
}

// A length parameter measuring from a to b (dimension line offset by d), label named name.
inline CZlParaml* makeLength(const tagDVT2D& a, const tagDVT2D& b, double d, const QString& name, int number,
                             USHORT kind = 0) {
    auto* p = new CZlParaml();
    p->m_vt[3] = a;
    p->m_vt[4] = b;
    p->m_vt[1] = {a.x, a.y + d};
    p->m_vt[2] = {b.x, b.y + d};
    p->m_vt[0] = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    p->m_vt[5] = {(a.x + b.x) / 2, a.y + d};
    p->m_strAttr.m_str = name;
    p->m_nParam = number;
    p->m_wKind = kind;
    p->ckLoadDef(nullptr, -1);
    p->_ckCalTextRefOffset(p->m_vt[1], p->m_vt[2], nullptr);
    return p;
}

inline CZlParamr* makeRadius(const tagDVT2D& c, double r, const QString& name, int number, USHORT kind = 4) {
    auto* p = new CZlParamr();
    p->m_vt[0] = c;
    p->m_vt[1] = {c.x + r * 0.6, c.y + r * 0.8};
    p->m_vt[2] = {c.x + r * 0.9, c.y + r * 1.2};
    p->m_strAttr.m_str = name;
    p->m_nParam = number;
    p->m_wKind = kind;
    p->ckLoadDef(nullptr, -1);
    p->_ckCalTextRefOffset(p->m_vt[0], p->m_vt[2], nullptr);
    return p;
}

inline CZlParamA* makeAngle(const tagDVT2D& o, double a1, double a2, double r, const QString& name,
                            int number, USHORT kind = 8) {
    auto* p = new CZlParamA();
    p->m_vt[0] = o;
    p->m_vt[1] = {o.x + r * std::cos(a1), o.y + r * std::sin(a1)};
    p->m_vt[2] = {o.x + r * std::cos(a2), o.y + r * std::sin(a2)};
    const double m = (a1 + a2) / 2;
    p->m_vt[3] = {o.x + r * 0.7 * std::cos(m), o.y + r * 0.7 * std::sin(m)};
    p->m_strAttr.m_str = name;
    p->m_nParam = number;
    p->m_wKind = kind;
    p->ckLoadDef(nullptr, -1);
    p->_coCalTextPDO(nullptr);
    return p;
}

// An arc of centre c and radius r from angle a0 to a1, counter-clockwise.
inline CZlArc* makeArc(const tagDVT2D& c, double r, double a0, double a1) {
    auto* a = new CZlArc();
    a->vc() = c;
    a->r = r;
    a->vs() = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    a->ve() = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    a->dir = 1;
    return a;
}

// A drawing of the test's own; g() is its root group.
class ParamDb : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        db = std::make_unique<CZlBase>(1);
        db->ckSetWorkDB(0);
    }
    CZlEntGrp* g() { return db->thisEntGrpRoot(); }
    std::unique_ptr<CZlBase> db;
};

// A drawing whose parameters are executed: points bound to parameters, one parameter run.
class ExeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        db = std::make_unique<CZlBase>();
    }
    CZlEntGrp& g() { return *db->thisEntGrpRoot(); }
    int add(CZlEnt* e) { return g().ckInc(e, 1, 0, nullptr); }
    // Binds the codes (on piece sub) of e to parameter p.
    static void bind(CZlEnt* e, CZlParamEnt* p, std::initializer_list<int> codes, int sub = 0) {
        CZlPppTbl t;
        for (int c : codes) t.ckExInc({WORD(sub), WORD(c), p->ckGetID()});
        e->ckIncParamPnts(t);
    }
    int indexOf(CZlEnt* e) {
        for (int i = 0; i < g().ckGetEntCn(); ++i)
            if (g().ckGetEntAt(i) == e) return i;
        return -1;
    }
    // Executes parameter p with the new value (cur, when not negative, as the record's current
    // value); the undoable form chained to the open step with cmd.
    int run(CZlParamEnt* p, double value, double cur = -1.0, bool cmd = false) {
        _CKParamExe rec;
        rec.ckSet(indexOf(p), p);
        rec.m_dNewVal = value;
        if (cur >= 0.0) rec.m_dCurVal = cur;
        CZlExPppTblAr ar;
        g().ckGetParamPnts(p->ckGetID(), ar);
        if (cmd) return g().ckCmdExecuteParam(rec, ar, 0, 1, 1);
        return g().ckExecuteParam(rec, ar, 0, 1, g().theRmEntAr());
    }
    std::unique_ptr<CZlBase> db;
};

} // namespace paramtest
