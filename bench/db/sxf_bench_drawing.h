#pragma once
// Drawings of the SXF benchmarks: a database without printer, message boxes answered without
// asking, and the entities the benchmarks fill their drawings with (primitives and texts of
// every kind the writer carries, rectangles with circular holes as paints or hatchings); the
// library's parse of a file as the floor of a read.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/point.h"
#include "db/core/printer_caps.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/text/atext.h"
#include "outside/sxf/common_lib.h"
#include "platform/msgbox.h"

#include <QByteArray>

#include <memory>
#include <stdexcept>

namespace sxfbench {

inline int noPrinter(ZlPrinterCaps&) { return 0; }

inline std::unique_ptr<CZlBase> newDb() {
    const KPrinterQueryProc old = kSetPrinterQuery(noPrinter);
    auto db = std::make_unique<CZlBase>();
    kSetPrinterQuery(old);
    return db;
}

// Every box answered with answer while the object lives.
struct Quiet {
    explicit Quiet(int answer = IDOK)
        : prev(plat::setMessageBoxHandler([answer](const plat::MessageBoxRequest&) { return answer; })) {}
    ~Quiet() { plat::setMessageBoxHandler(std::move(prev)); }
    plat::MessageBoxHandler prev;
};

// A new entity of the type in g with the drawing's defaults; layer, pen and colour cycle with i.
template <class T>
T* make(CZlBase* db, CZlEntGrp* g, int type, int i) {
    auto* e = static_cast<T*>(CZlEnt::ckCreate(type, g));
    e->ckLoadDef(db, -1);
    e->ckLoadDefAttr(db, 0xFFFF);
    e->m_wLayer = WORD(1 + i % 5);
    e->m_byPen1 = BYTE(1 + i % 4);
    e->m_mcColor1.setIndex(1 + i % 7);
    return e;
}

enum class Kind { Line, Arc, Circle, Ellipse, EllipticArc, Point, Text, FreeCurve };

// Entity i of the kind at (x, y), about two units across.
inline CZlEnt* primitive(CZlBase* db, CZlEntGrp* g, Kind kind, int i, double x, double y) {
    switch (kind) {
    case Kind::Line: {
        auto* l = make<CZlLine>(db, g, 1, i);
        l->vt[0] = {x, y};
        l->vt[1] = {x + 1.5, y + 0.7};
        return l;
    }
    case Kind::Arc: {
        auto* a = make<CZlArc>(db, g, 4, i);
        a->vt[0] = {x, y};
        a->r = 0.8;
        a->vt[1] = {x + 0.8, y};
        a->vt[2] = {x, y + 0.8};
        a->dir = i % 2;
        return a;
    }
    case Kind::Circle: {
        auto* c = make<CZlCirc>(db, g, 3, i);
        c->vc = {x, y};
        c->r = 0.6;
        return c;
    }
    case Kind::Ellipse: {
        auto* o = make<CZlOval>(db, g, 5, i);
        o->vc = {x, y};
        o->a = 0.9;
        o->b = 0.4;
        o->angle = 0.3;
        return o;
    }
    case Kind::EllipticArc: {
        auto* a = make<CZlEarc>(db, g, 6, i);
        a->vc() = {x, y};
        a->a = 0.9;
        a->b = 0.4;
        a->angle = 0.0;
        a->vs() = {x + 0.9, y};
        a->ve() = {x, y + 0.4};
        return a;
    }
    case Kind::Point: {
        auto* p = make<CZlPoint>(db, g, 2, i);
        p->vt = {x, y};
        p->byShape = 1;
        return p;
    }
    case Kind::Text: {
        auto* t = make<CZlAText>(db, g, 10, i);
        t->m_str = QString::fromUtf8("部品番号 %1").arg(i);
        t->m_vtRef = {x, y};
        return t;
    }
    case Kind::FreeCurve:
        break;
    }
    auto* n = make<CZlNurbs>(db, g, 58, i);
    const tagDVT2D pts[] = {{x, y}, {x + 0.4, y + 0.9}, {x + 0.8, y - 0.3}, {x + 1.2, y + 0.5}, {x + 1.6, y}};
    const double knots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    n->m_nurbs.ckSetCurve(3, 5, pts, nullptr, 9, knots);
    return n;
}

// Fill i with its lower-left corner at (x, y): a 25-unit square with ten holes of radius 1.5,
// a paint for even i, a hatching of one family for odd i.
inline CZlEnt* holedFill(CZlBase* db, CZlEntGrp* g, int i, double x, double y) {
    _CTvLoop* loop = nullptr;
    CZlEnt* e = nullptr;
    if (i % 2) {
        auto* f = make<CZlFill>(db, g, 49, i);
        const double v[2] = {0.5, 2.0};
        f->ckSetPattern(1, v, 2);
        loop = f;
        e = f;
    } else {
        auto* p = make<CZlPaint>(db, g, 26, i);
        loop = p;
        e = p;
    }
    CZlSubGrp& s = loop->theSubGrp();
    const tagDVT2D p[4] = {{x, y}, {x + 25, y}, {x + 25, y + 25}, {x, y + 25}};
    for (int k = 0; k < 4; ++k) s.ckSetEx(USHORT(s.ckGetCn()), new CZlSubLine(p[k], p[(k + 1) % 4]));
    for (int h = 0; h < 10; ++h)
        s.ckSetEx(USHORT(s.ckGetCn()), new CZlSubCirc(tagDVT2D{x + 3 + (h % 5) * 4.5, y + 6 + (h / 5) * 10}, 1.5));
    return e;
}

// Computes the entity's extent and adds it to the group.
inline void add(CZlEntGrp* g, CZlEnt* e) {
    e->ckCalReg2D(nullptr, g);
    g->ckInc(e, 1, 0, nullptr);
}

// The library parses the file (open for reading, close, and close once more with nothing open,
// so that the records it keeps go too): the floor of a read.
inline void parseOnly(const QByteArray& path) {
    if (SXFopen_part21(path.constData(), 0, 1e-6, 1e-6, 0.0, 2, 1, "", "", "", "") < 0)
        throw std::runtime_error("parse failed");
    SXFclose_part21();
    SXFclose_part21();
    char t1[257], t2[257];
    int code = 0;
    SXFPopMsg(t1, &code, t2);
}

} // namespace sxfbench
