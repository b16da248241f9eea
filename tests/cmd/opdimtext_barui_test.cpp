// The dimension commands' option bar as built controls: the symbol list with the drawing's
// user symbols chosen from its menu, typed spacing and slant values with their locks, the
// chain combo and the picture of the bar.

#include "opcurve_support.h"
#include "opdimtext_support.h"

#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/dim/op_dim_opt.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/text/diml.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/dim_value_dialog.h"
#include "ui/dialogs/sty_dim_dialog.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/profile_init.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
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
        // The old bar must not outlive the command it serves.
        if (bar) {
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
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
    // The right button on the spacing clears its lock: the value stays, the focus goes there.
    QWidget* spacing = ctrl(167);
    auto* spacingEdit = qobject_cast<QComboBox*>(spacing) ? qobject_cast<QComboBox*>(spacing)->lineEdit() : nullptr;
    ASSERT_NE(spacingEdit, nullptr);
    QTest::mouseClick(spacingEdit, Qt::RightButton, {}, spacingEdit->rect().center());
    spin(0);
    EXPECT_EQ(op->m_bSpacingLock, 0);
    EXPECT_FALSE(ckbar::isLocked(spacing));
    EXPECT_DOUBLE_EQ(op->m_dSpacing, 8.0);
    EXPECT_EQ(ckbar::text(spacing), u"8"_s);
    // Locked again by the right button: the text is read again.
    ckbar::setText(spacing, u"9"_s);
    QTest::mouseClick(spacingEdit, Qt::RightButton, {}, spacingEdit->rect().center());
    spin(0);
    EXPECT_EQ(op->m_bSpacingLock, 1);
    EXPECT_DOUBLE_EQ(op->m_dSpacing, 9.0);
    op->m_bSpacingLock = 0;
    answerBoxes(IDOK);
    typeBar(167, u"abc"_s);
    EXPECT_DOUBLE_EQ(op->m_dSpacing, 9.0);
    EXPECT_EQ(op->m_bSpacingLock, 0);
    // The measured value shows once measured.
    op->setMeasured(true);
    op->ckShowMeasuredValue();
    EXPECT_EQ(ckbar::text(ctrl(31)), u"10"_s);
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

// Answers the modal dialogs of the type with body while it lives; the count of those shown.
template <class D>
class DimDialogAnswer {
public:
    explicit DimDialogAnswer(std::function<int(D&)> body) : m_body(std::move(body)) {
        m_previous = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<D*>(r.dialog);
            if (!d) return IDCANCEL;
            ++shown;
            return m_body(*d);
        });
    }
    ~DimDialogAnswer() { plat::setModalDialogHandler(std::move(m_previous)); }
    int shown = 0;

private:
    std::function<int(D&)> m_body;
    plat::ModalDialogHandler m_previous;
};

void dimTypeValue(CDlgDimValue& d, const QString& text) {
    auto* e = qobject_cast<QLineEdit*>(tvui::GetDlgItem(&d, CDlgDimValue::IDC_VALUE));
    ASSERT_NE(e, nullptr);
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    QApplication::processEvents();
}

// The value dialog by its bar button: only once measured; a typed text becomes the user's
// value text, the symbol returns to "通常", text that is not the value sets the text flag.
TEST_F(DimBarUi, ValueDialogTakesTheTypedText) {
    struct Case {
        QString typed;
        int asText;
    } cases[] = {{u"L=10"_s, 0}, {u"abc"_s, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        DimTextOp* op = startBar(1, 1241);
        op->m_nSymbolIndex = 7;
        QString seen, seenAuto;
        DimDialogAnswer<CDlgDimValue> answer([&](CDlgDimValue& d) {
            seen = d.m_strValue;
            seenAuto = d.m_strAutoValue;
            dimTypeValue(d, c.typed);
            return IDOK;
        });
        // Not measured: nothing is shown.
        ASSERT_TRUE(clickBar(51));
        EXPECT_EQ(answer.shown, 0);
        op->setMeasured(true);
        op->ckApplyValueText();
        op->ckSetCmdValue(101, 0.0, 0);
        ASSERT_EQ(answer.shown, 1);
        EXPECT_EQ(seen, u"(R10)"_s);
        EXPECT_EQ(seenAuto, u"10"_s);
        ASSERT_NE(op->m_pValueText, nullptr);
        EXPECT_EQ(*op->m_pValueText, c.typed);
        EXPECT_EQ(op->m_nSymbolIndex, 0);
        EXPECT_EQ(op->m_bValueIsText, c.asText);
        EXPECT_EQ(op->ckGetWorkDim()->m_dimAttr.kmDimA_textFlag(), c.asText);
        EXPECT_EQ(*op->ckGetWorkDim()->ckValueText(0), c.typed);
    }
}

// The dimension style dialog gets the command's records; for the mould kind outside ordinate
// mode 2 map items 7 and 13 are not applicable.
TEST_F(DimBarUi, StyleDialogGetsTheRecords) {
    for (int kind : {1, 6}) {
        SCOPED_TRACE(kind);
        DimTextOp* op = startBar(kind, kind == 1 ? 1241 : 1248);
        base()->ckGetCZlEnv()->kSetEnvDimMode_ordd(1);
        BYTE item7 = 0, item13 = 0;
        bool given = false;
        DimDialogAnswer<CPdlgStyDim> answer([&](CPdlgStyDim& d) {
            given = d.m_pDimExAttr == &op->m_dimExAttr && d.m_pFont == &op->ckGetWorkDim()->m_strAttr.m_font &&
                    d.m_pAttr == op->ckGetEntAttr(0);
            item7 = d.m_pDimExMap->m_by[7];
            item13 = d.m_pDimExMap->m_by[13];
            return IDCANCEL;
        });
        ASSERT_TRUE(clickBar(52));
        ASSERT_EQ(answer.shown, 1);
        EXPECT_TRUE(given);
        if (kind == 6) {
            EXPECT_TRUE(item7 & 0x40);
            EXPECT_TRUE(item13 & 0x40);
        }
        base()->ckGetCZlEnv()->kSetEnvDimMode_ordd(0);
    }
}

// The style read takes a dimension initial-value file into the command's attribute,
// extended attribute and value font; a file of another family goes to the subclass.
TEST_F(DimBarUi, StyleReadTakesTheDimensionFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CZlDef def(*base()->thisDef());
    def.ckGetDefDim()->m_mcColor = MCOLOR(5);
    def.ckGetDefDim()->m_byPen = 3;
    def.ckGetDefDim()->m_dVal[0] = 12.0;
    def.ckGetDefDimTx()->m_mcColor = MCOLOR(6);
    def.ckGetDefDimTx()->m_byPen = 4;
    def.ckGetDefDimTx()->m_dVal[0] = 7.5;
    def.ckGetDefDimTx()->m_byE[0] = 2;
    const QString file = QDir(dir.path()).filePath(u"dims"_s + CkProfileInitValue::FamilyExt(5));
    CkProfileInitValue writer(base());
    ASSERT_TRUE(writer.WriteData(&def, file, 5));
    DimTextOp* op = startBar(1, 1241);
    op->ckGetWorkDim()->m_strAttr.m_font.m_dRefOffX = 3.0;
    {
        curvetest::ChosenFile chooser(file);
        ASSERT_TRUE(clickBar(53));
        ASSERT_EQ(chooser.requests.size(), 1u);
    }
    _CZlEntAttr* a = op->ckGetEntAttr(0);
    EXPECT_EQ(a->m_mcColor1.m_wIndex, 5);
    EXPECT_EQ(a->m_byPen1, 3);
    EXPECT_EQ(a->m_mcColor2.m_wIndex, 6);
    EXPECT_EQ(a->m_byPen2, 4);
    EXPECT_DOUBLE_EQ(op->m_dimExAttr.m_dSpacing, 12.0);
    EXPECT_DOUBLE_EQ(op->ckGetWorkDim()->m_strAttr.m_font.m_dHeight, 7.5);
    EXPECT_TRUE(op->ckGetWorkDim()->m_strAttr.m_font.ckIsBoldText());
    EXPECT_DOUBLE_EQ(op->ckGetWorkDim()->m_strAttr.m_font.m_dRefOffX, 3.0);
    EXPECT_EQ(op->m_nOtherStyles, 0);
    // A text file: the base takes nothing, the subclass is asked.
    const QString text = QDir(dir.path()).filePath(u"texts"_s + CkProfileInitValue::FamilyExt(4));
    ASSERT_TRUE(writer.WriteData(&def, text, 4));
    a->m_byPen1 = 1;
    {
        curvetest::ChosenFile chooser(text);
        ASSERT_TRUE(clickBar(53));
    }
    EXPECT_EQ(a->m_byPen1, 1);
    EXPECT_EQ(op->m_nOtherStyles, 1);
}

} // namespace
