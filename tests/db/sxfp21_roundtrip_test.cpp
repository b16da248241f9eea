// A drawing written by the program as ".p21" (the AP202 library) reads back with the entities
// it gives when written as ".sfc" (the feature-comment library), at several scales.

#include "sxf_test_fixture.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/text/atext.h"
#include "tests/support/test_math.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace sxftest;

namespace {

// drawing() fills m_db, and throughFile() writes that one database and reads the file into a new
// one, so two calls give results with the same source. m_db is null until drawing() has run, and
// grp(), make() and add() depend on it.
class SxfP21RoundTrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The mode is static, so the 0 left by a ".p21" pass would carry over into later tests.
    void TearDown() override { CZlBase::sm_bSXF_APIMode = 1; }
    CZlEntGrp* grp() { return m_db->thisEntGrpRoot(); }
    // type must be the code of class T, or the cast gives null. Layer and colour are set after the
    // defaults, which would otherwise overwrite them. The entity joins the group only through
    // add().
    template <class T> T* make(int type, int layer, int colour) {
        auto* e = dynamic_cast<T*>(CZlEnt::ckCreate(type, grp()));
        e->ckLoadDef(m_db.get(), -1);
        e->ckLoadDefAttr(m_db.get(), 0xFFFF);
        e->m_wLayer = WORD(layer);
        e->m_mcColor1.setIndex(colour);
        return e;
    }
    void add(CZlEnt* e) { grp()->ckInc(e, 1, 0, nullptr); }

    // Points, curves and texts of every kind the writers have, scaled by s.
    void drawing(double s) {
        m_db = newDb();
        auto* l = make<CZlLine>(1, 2, 3);
        l->vt[0] = {s, 2 * s};
        l->vt[1] = {5 * s, 3 * s};
        add(l);
        for (int shape : {1, 2, 3}) {
            auto* p = make<CZlPoint>(2, 3, 4);
            p->vt = {2 * s * shape, 2 * s};
            p->byShape = BYTE(shape);
            add(p);
        }
        // Both arcs share centre, radius and end points (0.3 and 2.5 rad), so dir alone tells them
        // apart.
        for (int dir : {0, 1}) {
            auto* a = make<CZlArc>(4, 1, 5);
            a->vt[0] = {3 * s, 3 * s};
            a->r = s;
            a->vt[1] = {3 * s + s * std::cos(0.3), 3 * s + s * std::sin(0.3)};
            a->vt[2] = {3 * s + s * std::cos(2.5), 3 * s + s * std::sin(2.5)};
            a->dir = dir;
            add(a);
        }
        auto* c = make<CZlCirc>(3, 2, 2);
        c->vc = {4 * s, 4 * s};
        c->r = 0.5 * s;
        add(c);
        auto* o = make<CZlOval>(5, 1, 3);
        o->vc = {6 * s, 2 * s};
        o->a = 2 * s;
        o->b = s;
        o->angle = 0.4;
        add(o);
        auto* e = make<CZlEarc>(6, 1, 3);
        e->vc() = {6 * s, 6 * s};
        e->a = 2 * s;
        e->b = s;
        e->angle = 0.4;
        // The point at parameter t: taken on the unrotated ellipse, turned by 0.4, then moved to
        // the centre. For t = 0 that is about (7.84 s, 6.78 s). The constants must match the a, b,
        // angle and centre set above, or the ends leave the curve.
        auto onE = [&](double t) {
            const double x = 2 * s * std::cos(t), y = s * std::sin(t);
            return tagDVT2D{6 * s + x * std::cos(0.4) - y * std::sin(0.4), 6 * s + x * std::sin(0.4) + y * std::cos(0.4)};
        };
        e->vs() = onE(0.5);
        e->ve() = onE(4.0);
        add(e);
        for (bool closed : {false, true}) {
            auto* sp = make<CZlSpline>(9, 1, 1);
            const tagDVT2D pts[] = {{s, 7 * s}, {2 * s, 8 * s}, {3 * s, 7 * s}};
            // Three points have two spans when open and three when closed.
            sp->ckSetPoints(closed ? 3 : 2, pts, closed);
            add(sp);
        }
        auto* t = make<CZlAText>(10, 2, 6);
        t->m_str = QString::fromUtf8("日本語テキスト");
        t->m_vtRef = {2 * s, 5 * s};
        t->m_font.m_vtDir = {std::cos(0.2), std::sin(0.2)};
        // The text size stays 3.0 at every scale; only the reference point moves with s.
        t->m_font.m_dHeight = 3.0;
        t->m_font.m_dWidth = 3.0;
        t->m_font.m_dCharPitch = 0.0;
        t->m_font.m_byPlace = 5;
        add(t);
    }

    // The drawing written to name through the library the extension picks, then read back.
    std::unique_ptr<CZlBase> throughFile(const char* name) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        Boxes boxes; // chooses the feature-comment library
        // Must follow the construction of boxes, which sets the mode itself.
        CZlBase::sm_bSXF_APIMode = path.endsWith(QStringLiteral(".sfc")) ? 1 : 0;
        // EXPECT rather than ASSERT here, because a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_EQ(grp()->ckWriteSXF(path), 1) << name;
        m_db->ckClearSXFCvTab(1);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Proves which library wrote the file; otherwise two files from the same library would
        // compare equal and pass.
        EXPECT_EQ(f.readAll().contains("AP202_mode"), !path.endsWith(QStringLiteral(".sfc"))) << name;
        auto in = newDb();
        EXPECT_EQ(in->thisEntGrpRoot()->ckReadSXF(path), 1) << name;
        in->ckClearSXFCvTab(0);
        // A box shown by either the write or the read fails the test, even when both calls
        // returned 1.
        for (const QString& t : boxes.texts)
            ADD_FAILURE() << name << " box: " << t.toStdString();
        return in;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CZlBase> m_db;
};

TEST_F(SxfP21RoundTrip, P21GivesTheEntitiesOfSfcAtEveryScale) {
    for (const double s : tvtest::kScales) {
        SCOPED_TRACE(s);
        drawing(s);
        const auto sfc = throughFile("out.sfc");
        const auto p21 = throughFile("out.p21");
        CZlEntGrp* a = sfc->thisEntGrpRoot();
        CZlEntGrp* b = p21->thisEntGrpRoot();
        ASSERT_EQ(b->ckGetEntCn(), a->ckGetEntCn());
        // Comparing with the source too catches an entity lost on both paths. drawing() adds 12.
        ASSERT_EQ(a->ckGetEntCn(), grp()->ckGetEntCn());
        // Grows with the coordinates: 1e-8 for s = 1, 1e-5 for s = 1000, and never below 1e-9.
        const double tol = 1e-9 * std::max(1.0, 10 * s);
        for (int i = 0; i < a->ckGetEntCn(); ++i) {
            SCOPED_TRACE(i);
            CZlEnt* x = a->ckGetEntAt(i);
            CZlEnt* y = b->ckGetEntAt(i);
            // Fatal, since the text cast below relies on equal types.
            ASSERT_EQ(y->ckType(), x->ckType());
            EXPECT_EQ(y->m_wLayer, x->m_wLayer);
            EXPECT_EQ(y->m_mcColor1.Index(0), x->m_mcColor1.Index(0));
            EXPECT_EQ(y->m_byLType, x->m_byLType);
            EXPECT_EQ(y->m_byPen1, x->m_byPen1);
            CKDReg2D rx, ry;
            ASSERT_EQ(x->ckGetReg2D(&rx), y->ckGetReg2D(&ry));
            EXPECT_NEAR(ry.vmin.x, rx.vmin.x, tol);
            EXPECT_NEAR(ry.vmin.y, rx.vmin.y, tol);
            EXPECT_NEAR(ry.vmax.x, rx.vmax.x, tol);
            EXPECT_NEAR(ry.vmax.y, rx.vmax.y, tol);
            if (x->ckType() == 10)
                EXPECT_EQ(static_cast<CZlAText*>(y)->m_str, static_cast<CZlAText*>(x)->m_str);
        }
    }
}

} // namespace
