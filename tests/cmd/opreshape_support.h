#pragma once
// Shared set-up of the reshaping command tests: the geometry fixture of the offset tests (the
// command started from its row, its option bar in pane 6, exact clicks), points compared
// within 1e-9, undo and redo through the document's commands, and a drawing read back from a
// saved file.

#include "opoffset_support.h"

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "platform/file.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace reshapetest {

using offsettest::kPi;

inline bool near(const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-9) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// The ends of a line as two points (either order) equal the expected ones within tol.
inline bool lineIs(CZlEnt* e, const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-9) {
    auto* l = dynamic_cast<CZlLine*>(e);
    if (!l) return false;
    return (near(l->vt[0], a, tol) && near(l->vt[1], b, tol)) || (near(l->vt[0], b, tol) && near(l->vt[1], a, tol));
}

class ReshapeTest : public offsettest::GeomTest {
protected:
    void SetUp() override {
        GeomTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(20.0, {5.0, 5.0});
    }
    void redo() { command(ID_EDIT_REDO); }
    // Deletes every entity (one undo step) so that a table case starts on an empty drawing.
    void clearDrawing() {
        if (entityCount() == 0) return;
        group()->ckSelectAll(1, 0, 0, 0, 0, 0);
        group()->ckCmdDel(nullptr, 0, nullptr, 0);
        doc->czInvalidDBDraw();
    }
    int addCircle(const tagDVT2D& c, double r) {
        auto* circle = new CZlCirc();
        circle->vc = c;
        circle->r = r;
        circle->m_wLayer = 1;
        circle->m_byLType = 1;
        return addEnt(circle);
    }
    // The index of the first line with these ends, -1 when none.
    int findLine(const tagDVT2D& a, const tagDVT2D& b) const {
        for (int i = 0; i < entityCount(); ++i)
            if (lineIs(entity(i), a, b)) return i;
        return -1;
    }
    // The drawing view as shown now, kept for people to look at (in $TVAN_ARTIFACT_DIR).
    void keepViewPng(const char* name) {
        doc->czInvalidDBDraw();
        view->repaint();
        spin(0);
        const QImage image = view->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(tvtest::artifactPath(QString::fromLatin1(name)), "PNG"));
    }
    QString tempFile(const QString& name) {
        if (!m_dir) m_dir = std::make_unique<QTemporaryDir>();
        return QDir(m_dir->path()).filePath(name);
    }
    // A saved native file read into a new database; null when it cannot be read.
    static std::unique_ptr<CZlBase> readDrawing(const QString& path) {
        plat::CFile file;
        if (!file.Open(path, plat::CFile::modeRead)) return nullptr;
        auto base = std::make_unique<CZlBase>();
        try {
            plat::CArchive ar(&file, plat::CArchive::load);
            if (!base->ckRead(ar, 1, 1, 1)) return nullptr;
        } catch (const plat::CException&) {
            return nullptr;
        }
        return base;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace reshapetest
