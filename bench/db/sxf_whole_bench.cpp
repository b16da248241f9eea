// Writing a whole drawing as an SXF file and reading it back: at size n, n times 100,000
// primitives (lines, arcs, circles, ellipses, elliptic arcs, points, free curves), 2,000 texts,
// 200 fills (paints and hatchings) of a rectangle with ten circular holes each, and 50 blocks
// placed on the sheet, named after five blocks (ten lines each).
// Goals at size 1: the write under 3 s, the read under 5 s; size 10 within 12 times size 1.
// Beside them the library's parse of the same file (open for reading and close), the floor of
// the read: the tokenising and record building the reader cannot avoid.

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
#include "db/special/block.h"
#include "db/text/atext.h"
#include "outside/sxf/common_lib.h"
#include "platform/msgbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kWholePrims = 100000;
constexpr int kWholeTexts = 2000;
constexpr int kWholeFills = 200;
constexpr int kWholeHoles = 10;
constexpr int kWholeBlocks = 50;
constexpr int kWholeBlockNames = 5;
constexpr int kWholeBlockLines = 10;

int noPrinterWhole(ZlPrinterCaps&) { return 0; }

std::unique_ptr<CZlBase> newWholeDb() {
    const KPrinterQueryProc old = kSetPrinterQuery(noPrinterWhole);
    auto db = std::make_unique<CZlBase>();
    kSetPrinterQuery(old);
    return db;
}

template <class T>
T* makeWhole(CZlBase* db, CZlEntGrp* g, int type, int i) {
    auto* e = static_cast<T*>(CZlEnt::ckCreate(type, g));
    e->ckLoadDef(db, -1);
    e->ckLoadDefAttr(db, 0xFFFF);
    e->m_wLayer = WORD(1 + i % 5);
    e->m_byPen1 = BYTE(1 + i % 4);
    e->m_mcColor1.setIndex(1 + i % 7);
    return e;
}

void addWhole(CZlEntGrp* g, CZlEnt* e) {
    e->ckCalReg2D(nullptr, g);
    g->ckInc(e, 1, 0, nullptr);
}

// Primitive i: of every 100, 50 lines, 12 arcs, 12 circles, 6 ellipses, 6 elliptic arcs,
// 10 points and 4 free curves, on a grid of 2-unit cells.
CZlEnt* primitive(CZlBase* db, CZlEntGrp* g, int i) {
    const double x = (i % 500) * 2.0, y = (i / 500) * 2.0;
    const int k = i % 100;
    if (k < 50) {
        auto* l = makeWhole<CZlLine>(db, g, 1, i);
        l->vt[0] = {x, y};
        l->vt[1] = {x + 1.5, y + 0.7};
        return l;
    }
    if (k < 62) {
        auto* a = makeWhole<CZlArc>(db, g, 4, i);
        a->vt[0] = {x, y};
        a->r = 0.8;
        a->vt[1] = {x + 0.8, y};
        a->vt[2] = {x, y + 0.8};
        a->dir = i % 2;
        return a;
    }
    if (k < 74) {
        auto* c = makeWhole<CZlCirc>(db, g, 3, i);
        c->vc = {x, y};
        c->r = 0.6;
        return c;
    }
    if (k < 80) {
        auto* o = makeWhole<CZlOval>(db, g, 5, i);
        o->vc = {x, y};
        o->a = 0.9;
        o->b = 0.4;
        o->angle = 0.3;
        return o;
    }
    if (k < 86) {
        auto* a = makeWhole<CZlEarc>(db, g, 6, i);
        a->vc() = {x, y};
        a->a = 0.9;
        a->b = 0.4;
        a->angle = 0.0;
        a->vs() = {x + 0.9, y};
        a->ve() = {x, y + 0.4};
        return a;
    }
    if (k < 96) {
        auto* p = makeWhole<CZlPoint>(db, g, 2, i);
        p->vt = {x, y};
        p->byShape = 1;
        return p;
    }
    auto* n = makeWhole<CZlNurbs>(db, g, 58, i);
    const tagDVT2D pts[] = {{x, y}, {x + 0.4, y + 0.9}, {x + 0.8, y - 0.3}, {x + 1.2, y + 0.5}, {x + 1.6, y}};
    const double knots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    n->m_nurbs.ckSetCurve(3, 5, pts, nullptr, 9, knots);
    return n;
}

// Fill i below the primitives: a 25-unit square with ten holes, a paint or a hatching.
CZlEnt* holedFill(CZlBase* db, CZlEntGrp* g, int i) {
    const double x = (i % 40) * 30.0, y = -30.0 - (i / 40) * 30.0;
    auto* e = i % 2 ? static_cast<CZlEnt*>(makeWhole<CZlFill>(db, g, 49, i)) : makeWhole<CZlPaint>(db, g, 26, i);
    _CTvLoop* loop = i % 2 ? static_cast<_CTvLoop*>(static_cast<CZlFill*>(e)) : static_cast<CZlPaint*>(e);
    if (i % 2) {
        const double v[2] = {0.5, 2.0};
        static_cast<CZlFill*>(e)->ckSetPattern(1, v, 2);
    }
    CZlSubGrp& s = loop->theSubGrp();
    const tagDVT2D p[4] = {{x, y}, {x + 25, y}, {x + 25, y + 25}, {x, y + 25}};
    for (int k = 0; k < 4; ++k) s.ckSetEx(USHORT(s.ckGetCn()), new CZlSubLine(p[k], p[(k + 1) % 4]));
    for (int h = 0; h < kWholeHoles; ++h)
        s.ckSetEx(USHORT(s.ckGetCn()), new CZlSubCirc(tagDVT2D{x + 3 + (h % 5) * 4.5, y + 6 + (h / 5) * 10}, 1.5));
    return e;
}

// Block i left of the primitives: named after one of five blocks, ten lines about its base point.
CZlBlock* placedBlock(CZlBase* db, CZlEntGrp* g, int i) {
    auto* b = makeWhole<CZlBlock>(db, g, 99, i);
    b->m_strName = QStringLiteral("part%1").arg(i % kWholeBlockNames);
    b->m_vtIns = {-50.0 - (i % 10) * 40.0, (i / 10) * 40.0};
    CZlEntGrp* members = b->thisGrp();
    for (int k = 0; k < kWholeBlockLines; ++k) {
        auto* l = makeWhole<CZlLine>(db, members, 1, k);
        l->vt[0] = {b->m_vtIns.x, b->m_vtIns.y + k * 2.0};
        l->vt[1] = {b->m_vtIns.x + 20.0 + i % kWholeBlockNames, b->m_vtIns.y + k * 2.0};
        addWhole(members, l);
    }
    return b;
}

struct WholeCounts {
    int prims = 0, texts = 0, fills = 0, blocks = 0;
    int entities() const { return prims + texts + fills + blocks; }
};

WholeCounts countsOf(int n) {
    return {n * kWholePrims, n * kWholeTexts, n * kWholeFills, n * kWholeBlocks};
}

std::unique_ptr<CZlBase> wholeDrawing(const WholeCounts& c) {
    auto db = newWholeDb();
    CZlEntGrp* g = db->thisEntGrpRoot();
    for (int i = 0; i < c.prims; ++i) addWhole(g, primitive(db.get(), g, i));
    for (int i = 0; i < c.texts; ++i) {
        auto* t = makeWhole<CZlAText>(db.get(), g, 10, i);
        t->m_str = QString::fromUtf8("部品番号 %1").arg(i);
        t->m_vtRef = {(i % 100) * 12.0, -1000.0 - (i / 100) * 6.0};
        addWhole(g, t);
    }
    for (int i = 0; i < c.fills; ++i) addWhole(g, holedFill(db.get(), g, i));
    for (int i = 0; i < c.blocks; ++i) addWhole(g, placedBlock(db.get(), g, i));
    return db;
}

struct QuietWhole {
    plat::MessageBoxHandler prev = plat::setMessageBoxHandler([](const plat::MessageBoxRequest&) { return IDYES; });
    ~QuietWhole() { plat::setMessageBoxHandler(std::move(prev)); }
};

const QTemporaryDir& wholeFolder() {
    static QTemporaryDir dir;
    return dir;
}

// The file of the drawing of size n, written once.
QString wholePath(int n) {
    static std::map<int, QString> paths;
    auto it = paths.find(n);
    if (it != paths.end()) return it->second;
    QuietWhole quiet;
    const QString p = wholeFolder().filePath(QStringLiteral("whole%1.sfc").arg(n));
    auto db = wholeDrawing(countsOf(n));
    if (db->thisEntGrpRoot()->ckWriteSXF(p) != 1) throw std::runtime_error("write failed");
    db->ckClearSXFCvTab(1);
    return paths[n] = p;
}

void BM_SxfWholeWrite(benchmark::State& state) {
    QuietWhole quiet;
    const int n = int(state.range(0));
    auto db = wholeDrawing(countsOf(n));
    const QString path = wholeFolder().filePath(QStringLiteral("written%1.sfc").arg(n));
    for (auto _ : state) {
        if (db->thisEntGrpRoot()->ckWriteSXF(path) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
    }
    state.counters["entities"] = countsOf(n).entities();
    state.counters["MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_SxfWholeWrite)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SxfWholeRead(benchmark::State& state) {
    QuietWhole quiet;
    const int n = int(state.range(0));
    const QString path = wholePath(n);
    const WholeCounts c = countsOf(n);
    for (auto _ : state) {
        state.PauseTiming();
        // The figures' folder of an earlier read goes, so that every read makes its files anew.
        QDir(path + QStringLiteral(".Files")).removeRecursively();
        auto db = newWholeDb();
        state.ResumeTiming();
        if (db->thisEntGrpRoot()->ckReadSXF(path) != 1) throw std::runtime_error("read failed");
        db->ckClearSXFCvTab(0);
        state.PauseTiming();
        // Primitives and texts one each, the fills and the block placements one each.
        if (db->thisEntGrpRoot()->ckGetEntCn() != c.entities()) throw std::runtime_error("entities lost");
        db.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = c.entities();
}
BENCHMARK(BM_SxfWholeRead)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor of the read: the library parses the same file (open for reading, close).
void BM_SxfWholeParse(benchmark::State& state) {
    const QByteArray path = wholePath(int(state.range(0))).toLocal8Bit();
    for (auto _ : state) {
        if (SXFopen_part21(path.constData(), 0, 1e-6, 1e-6, 0.0, 2, 1, "", "", "", "") < 0)
            throw std::runtime_error("parse failed");
        SXFclose_part21();
        SXFclose_part21(); // nothing open: the kept records go too
        char t1[257], t2[257];
        int code = 0;
        SXFPopMsg(t1, &code, t2);
    }
}
BENCHMARK(BM_SxfWholeParse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
