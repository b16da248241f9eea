// The dimension commands' option bar as built controls: the symbol list with the drawing's
// user symbols chosen from its menu, typed spacing and slant values with their locks, the
// chain combo and the picture of the bar.

#include "opcurve_support.h"
#include "opdimtext_support.h"

#include "cmd/ops/dim/op_dim_opt.h"
#include "db/core/base.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>

namespace {

using dimtexttest::DimTextOp;
using dimtexttest::setUser;
using namespace Qt::Literals::StringLiterals;

class DimBarUi : public curvetest::CurveTest {
protected:
    void TearDown() override {
        if (base()) {
            for (int n = 0; n < dimtext::kUserSymbolMax; ++n) setUser(*base()->thisDef(), n, {}, {}, {});
            dimopt::loadUserSymbols(*base()->thisDef());
        }
        CurveTest::TearDown();
    }
    DimTextOp* startBar(int kind, UINT id) {
        auto* op = start(new DimTextOp(kind), id);
        spin();
        showBar(op);
        return op;
    }
};

TEST_F(DimBarUi, ControlsSetTheOptions) {
    setUser(*base()->thisDef(), 0, u"深さ"_s, u"深さ"_s, u""_s);
    DimTextOp* op = startBar(1, 1241);
    ASSERT_NE(ctrl(72), nullptr);
    ASSERT_NE(ctrl(167), nullptr);
    QPixmap picture = bar->grab();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(u"opdimtext_length_bar.png"_s)));
    // The symbol list's menu: built-in entries, then the user symbol.
    EXPECT_EQ(dimopt::symbolList(1)->count, 16);
    ASSERT_TRUE(pickFromButton(72, 15));
    EXPECT_EQ(op->m_nSymbolIndex, 15);
    EXPECT_EQ(op->ckSymbolCode(), 2048);
    // Not a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(pickFromButton(72, 7));
    EXPECT_EQ(op->m_nSymbolIndex, 7);
    EXPECT_EQ(op->ckSymbolCode(), 34);
    // The chain combo.
    auto* chain = qobject_cast<QComboBox*>(ctrl(43));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->count(), 2);
    // A choice from the drop-down list, as the list reports it.
    chain->setCurrentIndex(1);
    emit chain->activated(1);
    spin(0);
    EXPECT_EQ(op->m_nChainMode, 1);
    // A typed spacing sets the lock; text that does not read leaves value and lock.
    ASSERT_TRUE(typeBar(167, u"8"_s));
    EXPECT_DOUBLE_EQ(op->m_dSpacing, 8.0);
    EXPECT_EQ(op->m_bSpacingLock, 1);
    op->m_bSpacingLock = 0;
    answerBoxes(IDOK);
    typeBar(167, u"abc"_s);
    EXPECT_DOUBLE_EQ(op->m_dSpacing, 8.0);
    EXPECT_EQ(op->m_bSpacingLock, 0);
    // The exchange shows the options again.
    op->m_nChainMode = 0;
    op->ckUpdateRBar(0, 0);
    EXPECT_EQ(chain->currentIndex(), 0);
}

TEST_F(DimBarUi, ObliqueSlantTypedSetsItsLock) {
    DimTextOp* op = startBar(5, 1247);
    ASSERT_NE(ctrl(174), nullptr);
    ASSERT_TRUE(typeBar(174, u"30"_s));
    EXPECT_DOUBLE_EQ(op->m_dSlantAngle, 30.0);
    EXPECT_EQ(op->m_bSlantLock, 1);
    QPixmap picture = bar->grab();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(u"opdimtext_oblique_bar.png"_s)));
}

} // namespace
