// Lifetimes through real input: drawings made, handed over by a second start and closed, with
// the pointer moving over the views between the steps. Every document's operation draws only
// in a view of its own document, and nothing uses a window that is gone.

#include "input_support.h"

#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "cmd/ops/core/operate.h"

#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

using tvtest::InputTest;

#ifdef TVAN_SAMPLE_DRAWING

class LifeTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"a.tvg", "b.tvg", "c.tvg"}) {
            const QString path = m_dir.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(QStringLiteral(TVAN_SAMPLE_DRAWING), path));
            m_files << path;
        }
    }
    // Each open document's operation holds no view, or one of its own document's views.
    void expectOwnViews(const std::string& when) {
        for (CZilDoc* doc : docs(*m_app)) {
            const CKOperate* op = doc->ckGetOperate();
            if (!op || !op->ckGetView()) continue;
            EXPECT_TRUE(doc->ckIsValidView(op->ckGetView())) << when << ": " << doc->GetTitle().toStdString();
        }
    }
    QString openCommand(int i) const { return QStringLiteral("[open(\"%1\")]").arg(m_files[i]); }

    QTemporaryDir m_dir;
    QStringList m_files;
};

TEST_F(LifeTest, SecondHandOverAfterTheEmptyDrawingClosed) {
    // An empty 図面1, the pointer over it; a.tvg handed over (図面1 closes as empty), the
    // pointer over a.tvg; b.tvg handed over, the pointer over it.
    ASSERT_EQ(docs(*m_app).size(), 1u);
    movePointer();
    expectOwnViews("start");
    ASSERT_EQ(handOver(openCommand(0)), CZilInstanceLink::Reply::Ack);
    EXPECT_EQ(docs(*m_app).size(), 1u) << "the empty drawing closed";
    expectOwnViews("a handed over");
    movePointer();
    expectOwnViews("pointer over a");
    ASSERT_EQ(handOver(openCommand(1)), CZilInstanceLink::Reply::Ack);
    expectOwnViews("b handed over");
    movePointer();
    expectOwnViews("pointer over b");
    EXPECT_EQ(docs(*m_app).size(), 2u);
    // Both drawings still draw and take the pointer.
    for (CZilDoc* doc : docs(*m_app)) {
        CZilView* view = doc->ckGetFirstView();
        ASSERT_NE(view, nullptr);
        view->grab();
    }
}

// Sequences of new, hand-over, open again and close with pointer moves between them, from
// fixed seeds.
TEST_F(LifeTest, RandomSequencesOfNewOpenAndClose) {
    for (unsigned seed : {1u, 7u, 45u}) {
        std::mt19937 rng(seed);
        for (int step = 0; step < 14; ++step) {
            const int what = int(rng() % 5);
            const std::string label = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " +
                                      std::to_string(what);
            switch (what) {
            case 0:
                key(Qt::Key_N, Qt::ControlModifier);
                break;
            case 1:
            case 2:
                handOver(openCommand(int(rng() % 3)));
                break;
            case 3:
                // Close the active drawing (changed drawings: the question is answered No).
                if (frame()->MDIGetActive()) key(Qt::Key_F4, Qt::ControlModifier);
                break;
            default:
                if (frame()->MDIGetActive()) key(Qt::Key_F6, Qt::ControlModifier);
                break;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            spin(5);
            expectOwnViews(label);
            movePointer();
            expectOwnViews(label + " moved");
        }
    }
}

#endif

} // namespace
