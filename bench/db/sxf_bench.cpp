// Writing a drawing of 100,000 mixed entities (lines, arcs, circles, ellipses, elliptic arcs,
// points, texts and free curves) as an SXF file and reading it back, beside the library's
// parse of the same file (opening it for reading and closing it).
// Goals: the read within 3 times the parse, the write under 1 s.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/printer_caps.h"
#include "db/sxf/sxf_binding.h"
#include "db/text/atext.h"
#include "outside/sxf/common_lib.h"
#include "platform/msgbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kEntities = 100000;

int noPrinter(ZlPrinterCaps&) { return 0; }

std::unique_ptr<CZlBase> newDb() {
    const KPrinterQueryProc old = kSetPrinterQuery(noPrinter);
    auto db = std::make_unique<CZlBase>();
    kSetPrinterQuery(old);
    return db;
}

template <class T>
T* make(CZlBase* db, int type, int i) {
    auto* e = static_cast<T*>(CZlEnt::ckCreate(type, db->thisEntGrpRoot()));
    e->ckLoadDef(db, -1);
    e->ckLoadDefAttr(db, 0xFFFF);
    e->m_wLayer = WORD(1 + i % 5);
    e->m_byPen1 = BYTE(1 + i % 4);
    e->m_mcColor1.setIndex(1 + i % 7);
    return e;
}

// Of every 100 entities: 45 lines, 10 arcs, 10 circles, 4 ellipses, 4 elliptic arcs,
// 5 points, 20 texts and 2 free curves.
std::unique_ptr<CZlBase> sampleDrawing() {
    auto db = newDb();
    CZlEntGrp* g = db->thisEntGrpRoot();
    for (int i = 0; i < kEntities; ++i) {
        const double x = (i % 400) * 2.0, y = (i / 400) * 2.0;
        CZlEnt* e = nullptr;
        const int k = i % 100;
        switch (k < 45 ? 0 : k < 55 ? 1 : k < 65 ? 2 : k < 69 ? 3 : k < 73 ? 4 : k < 78 ? 5 : k < 98 ? 6 : 7) {
        case 0: {
            auto* l = make<CZlLine>(db.get(), 1, i);
            l->vt[0] = {x, y};
            l->vt[1] = {x + 1.5, y + 0.7};
            e = l;
            break;
        }
        case 1: {
            auto* a = make<CZlArc>(db.get(), 4, i);
            a->vt[0] = {x, y};
            a->r = 0.8;
            a->vt[1] = {x + 0.8, y};
            a->vt[2] = {x, y + 0.8};
            a->dir = i % 2;
            e = a;
            break;
        }
        case 2: {
            auto* c = make<CZlCirc>(db.get(), 3, i);
            c->vc = {x, y};
            c->r = 0.6;
            e = c;
            break;
        }
        case 3: {
            auto* o = make<CZlOval>(db.get(), 5, i);
            o->vc = {x, y};
            o->a = 0.9;
            o->b = 0.4;
            o->angle = 0.3;
            e = o;
            break;
        }
        case 4: {
            auto* a = make<CZlEarc>(db.get(), 6, i);
            a->vc() = {x, y};
            a->a = 0.9;
            a->b = 0.4;
            a->angle = 0.0;
            a->vs() = {x + 0.9, y};
            a->ve() = {x, y + 0.4};
            e = a;
            break;
        }
        case 5: {
            auto* p = make<CZlPoint>(db.get(), 2, i);
            p->vt = {x, y};
            p->byShape = 1;
            e = p;
            break;
        }
        case 6: {
            auto* t = make<CZlAText>(db.get(), 10, i);
            t->m_str = QString::fromUtf8("部品番号 %1").arg(i);
            t->m_vtRef = {x, y};
            e = t;
            break;
        }
        default: {
            auto* n = make<CZlNurbs>(db.get(), 58, i);
            const tagDVT2D pts[] = {{x, y}, {x + 0.4, y + 0.9}, {x + 0.8, y - 0.3}, {x + 1.2, y + 0.5}, {x + 1.6, y}};
            const double knots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};
            n->m_nurbs.ckSetCurve(3, 5, pts, nullptr, 9, knots);
            e = n;
            break;
        }
        }
        g->ckInc(e, 1, 0, nullptr);
    }
    return db;
}

struct Quiet {
    plat::MessageBoxHandler prev = plat::setMessageBoxHandler([](const plat::MessageBoxRequest&) { return IDOK; });
    ~Quiet() { plat::setMessageBoxHandler(std::move(prev)); }
};

const QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The file of the sample drawing, written once.
QString samplePath() {
    static const QString path = [] {
        Quiet quiet;
        const QString p = folder().filePath(QStringLiteral("bench.sfc"));
        auto db = sampleDrawing();
        if (db->thisEntGrpRoot()->ckWriteSXF(p) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
        return p;
    }();
    return path;
}

void BM_SxfWrite(benchmark::State& state) {
    Quiet quiet;
    auto db = sampleDrawing();
    const QString path = folder().filePath(QStringLiteral("written.sfc"));
    for (auto _ : state) {
        if (db->thisEntGrpRoot()->ckWriteSXF(path) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_SxfWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SxfRead(benchmark::State& state) {
    Quiet quiet;
    const QString path = samplePath();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = newDb();
        state.ResumeTiming();
        if (db->thisEntGrpRoot()->ckReadSXF(path) != 1) throw std::runtime_error("read failed");
        if (db->thisEntGrpRoot()->ckGetEntCn() != kEntities) throw std::runtime_error("entities lost");
        db->ckClearSXFCvTab(0);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SxfRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor of the read: the library parses the same file (open for reading, close).
void BM_LibraryParse(benchmark::State& state) {
    const QByteArray path = samplePath().toLocal8Bit();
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
BENCHMARK(BM_LibraryParse)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
