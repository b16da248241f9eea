// A drawing of 200,000 entities (lines, arcs and circles over 20 layers) in a native file:
// - opened through the application and its document until the drawing window has painted
//   once (goal under 4 s); floor: the database's bare whole-file read of the same file;
// - saved through the document with backups on (goal under 3 s); floor: the database's bare
//   whole-file write.
// The program runs in a home folder of its own; the open-options dialog is answered OK.

#include "bench/support/gui_bench_main.h"
#include "cmd/app/app.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/view.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>

namespace {

// Measures opening and saving one large drawing through the application, and the bare database
// read and write of the same content. The first callback in main writes big.tvg, which the open,
// save and read benchmarks use; the application starts at the first benchmark that asks for it and
// is shared until the last callback ends it. Times come from timedMs and are reported as manual
// time, so building, closing and cleaning up between passes do not count.
constexpr int kEntities = 200000;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString drawingPath() { return folder().filePath(QStringLiteral("big.tvg")); }

void fill(CZlBase& db, int count) {
    // The fixed seed makes each call produce the same entities, so the floor write stores the same
    // drawing as the one in big.tvg.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> ux(0, 1189), uy(0, 841), len(1, 60), ang(0, 2 * std::numbers::pi);
    CZlEntGrp* root = db.thisEntGrpRoot();
    for (int i = 0; i < count; ++i) {
        const tagDVT2D p{ux(rng), uy(rng)};
        const double l = len(rng), a = ang(rng);
        CZlEnt* e = nullptr;
        // The kinds take turns: 200,000 entities give 66,667 lines, 66,667 arcs and 66,666
        // circles.
        switch (i % 3) {
        case 0: {
            auto* ln = new CZlLine();
            ln->vs() = p;
            ln->ve() = {p.x + l * std::cos(a), p.y + l * std::sin(a)};
            e = ln;
            break;
        }
        case 1: {
            auto* ar = new CZlArc();
            ar->vc() = p;
            ar->r = l / 2;
            // Both ends are computed from the centre and radius so that they lie on the circle,
            // one radian apart. With l = 20 and a = 0 the radius is 10, the start is (p.x + 10,
            // p.y) and the end about (p.x + 5.4, p.y + 8.4).
            ar->vs() = {p.x + ar->r * std::cos(a), p.y + ar->r * std::sin(a)};
            ar->ve() = {p.x + ar->r * std::cos(a + 1), p.y + ar->r * std::sin(a + 1)};
            ar->dir = 1;
            e = ar;
            break;
        }
        default: {
            auto* c = new CZlCirc();
            c->vc = p;
            c->r = l / 4;
            e = c;
            break;
        }
        }
        // Layers run 1 to 20, pens 1 to 4 and colours 1 to 8. Entity 41 is a circle on layer 2
        // with pen 2 and colour 2. As 3 and 20 have no common factor, each layer gets all three
        // kinds.
        e->m_wLayer = WORD(1 + i % 20);
        e->m_byPen1 = BYTE(1 + i % 4);
        e->m_mcColor1.setIndex(1 + i % 8);
        root->ckInc(e, 1, 0, nullptr);
    }
}

void writeDrawing(const QString& path) {
    CZlBase db(1);
    fill(db, kEntities);
    plat::CFile f(path, plat::CFile::modeCreate | plat::CFile::modeWrite);
    db.ckWrite(&f);
    f.Close();
}

// Kept apart from app() so that the clean-up in main can see whether an application exists without
// starting one.
std::unique_ptr<CZilApp>& appHolder() {
    static std::unique_ptr<CZilApp> a;
    return a;
}

// The application started once, without drawings.
CZilApp& app() {
    std::unique_ptr<CZilApp>& a = appHolder();
    if (!a) {
        a = std::make_unique<CZilApp>();
        a->ckSetArguments({});
        // Without a started application nothing here can be measured, so the program stops at
        // once.
        if (!a->InitInstance()) std::abort();
        a->ckGetMainFrame()->resize(1600, 1000);
        a->ckGetMainFrame()->show();
        a->CloseAllDocuments(FALSE);
        // Handles the events left by showing the window and closing documents, so they do not fall
        // into the first timed pass.
        QCoreApplication::processEvents();
    }
    return *a;
}

template <class F> double timedMs(F step) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_OpenToFirstPaint(benchmark::State& state) {
    CZilApp& a = app();
    for (auto _ : state) {
        CZilDoc* doc = nullptr;
        // Covers the load and the first paint. repaint() paints before it returns, where update()
        // would only queue the paint and leave it out of the time.
        const double ms = timedMs([&] {
            doc = a.OpenDocumentFile(drawingPath());
            if (CZilView* view = doc ? doc->ckGetFirstView() : nullptr) view->repaint();
        });
        if (!doc) {
            state.SkipWithError("the drawing did not open");
            break;
        }
        // The benchmark library expects seconds: 2500 ms is passed as 2.5.
        state.SetIterationTime(ms / 1000.0);
        // Read before the documents are closed, as doc must not be used after that.
        state.counters["entities"] = doc->ckGetDBase()->thisEntGrpRoot()->ckGetEntCn();
        doc->SetModifiedFlag(FALSE);
        a.CloseAllDocuments(FALSE);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_OpenToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveWithBackups(benchmark::State& state) {
    CZilApp& a = app();
    const QString target = folder().filePath(QStringLiteral("saved.tvg"));
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(target);
    QFile::copy(drawingPath(), target);
    CZilDoc* doc = a.OpenDocumentFile(target);
    if (!doc) {
        state.SkipWithError("the drawing did not open");
        return;
    }
    // Holds for the timed saves only. The value goes back to -1 after the loop, which a failed
    // save also reaches because it breaks instead of returning.
    CZilDoc::s_nBackUpSwForTests = 1;
    for (auto _ : state) {
        BOOL ok = FALSE;
        // Saves onto the file the document was opened from, so even the first save finds an
        // existing file at the target.
        const double ms = timedMs([&] { ok = doc->OnSaveDocument(target); });
        if (!ok) {
            state.SkipWithError("the drawing was not saved");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    CZilDoc::s_nBackUpSwForTests = -1;
    doc->SetModifiedFlag(FALSE);
    a.CloseAllDocuments(FALSE);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SaveWithBackups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor of the open: the bare whole-file read.
void BM_FloorRead(benchmark::State& state) {
    for (auto _ : state) {
        // A new database for each pass, so the read starts from an empty one; it is destroyed
        // outside the timed step.
        CZlBase db(1);
        int ok = 0;
        const double ms = timedMs([&] {
            plat::CFile f(drawingPath(), plat::CFile::modeRead);
            // Declared after the file it reads from, so it is destroyed first. Both end inside the
            // timed step.
            plat::CArchive ar(&f, plat::CArchive::load);
            ok = db.ckRead(ar, 1, 3, 1);
        });
        if (!ok) state.SkipWithError("the drawing was not read");
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_FloorRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor of the save: the bare whole-file write.
void BM_FloorWrite(benchmark::State& state) {
    CZlBase db(1);
    // Filled once, before any timing; each pass then writes this same content to a newly created
    // file.
    fill(db, kEntities);
    const QString target = folder().filePath(QStringLiteral("floor.tvg"));
    for (auto _ : state) {
        const double ms = timedMs([&] {
            plat::CFile f(target, plat::CFile::modeCreate | plat::CFile::modeWrite);
            db.ckWrite(&f);
            f.Close();
        });
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_FloorWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // A home of its own, so the user's settings are neither read nor changed.
    if (!tvbench::usePrivateHome(folder())) return 1;
    return tvbench::runGuiBenchmarks(
        argc, argv,
        [] {
            kZilLoadEnv(u"", 0);
            // This and the message box handler answer OK at once, so no open or save waits for a
            // user.
            plat::setModalDialogHandler([](const plat::ModalDialogRequest&) { return int(IDOK); });
            plat::setMessageBoxHandler([](const plat::MessageBoxRequest&) { return int(IDOK); });
            writeDrawing(drawingPath());
        },
        [] {
            // The holder is empty when only floor benchmarks were run. Otherwise the application
            // is ended and destroyed here and not left to static destruction after main.
            if (std::unique_ptr<CZilApp>& a = appHolder()) {
                a->CloseAllDocuments(FALSE);
                a->ExitInstance();
                a.reset();
            }
        });
}
