// The environment sheet driven by control id through the modal hook over a test drawing: OK
// without a change, a pen width, a loaded environment file (its line styles alone, then
// Cancel), the plot scale text, the grid's angle and the record comparison; a picture of the
// first pages.

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/kui.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "tests/ui/setsheet_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_edit.h"
#include "ui/settings/free_space.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/pag_set_env.h"
#include "ui/sheets/pag_set_init.h"
#include "ui/sheets/settings_sheets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace setsheetenv {

using Act = std::function<int(CDlgSetEnvValue*)>;

using setsheettest::click;
using setsheettest::typeInto;

class EnvSheet : public ::testing::Test {
protected:
    void SetUp() override { base = std::make_unique<CZlBase>(1); }
    void TearDown() override {
        CDlgSetEnvValue::sm_pcZlBase = nullptr;
        plat::setFileChooseHandler({});
    }

    // Runs the sheet as the document does; act drives it and answers the button to press.
    int run(const Act& act, int startPage = -1) {
        CDlgSetEnvValue sheet(QStringLiteral(u"環境設定"), nullptr, startPage);
        CDlgSetEnvValue::sm_cZlWrk = *base->ckGetCZlEnv();
        CDlgSetEnvValue::sm_pcZlBase = base.get();
        auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) -> int {
            auto* s = dynamic_cast<CDlgSetEnvValue*>(r.dialog);
            return s ? act(s) : int(IDCANCEL);
        });
        const int rc = sheet.DoModal();
        plat::setModalDialogHandler(std::move(old));
        return rc;
    }
    // The file chooser answers path.
    void choose(const QString& path) {
        plat::setFileChooseHandler([path](const plat::FileChooseRequest&) {
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{path}, 0});
        });
    }

    std::unique_ptr<CZlBase> base;
};

TEST_F(EnvSheet, OkWithoutAChangeEndsAsCancel) {
    const CZlEnv before = *base->ckGetCZlEnv();
    EXPECT_EQ(run([](CDlgSetEnvValue* s) {
                  // Every page shown once, nothing typed.
                  for (int i = 0; i < s->GetPageCount(); ++i) EXPECT_TRUE(s->SetActivePage(i)) << i;
                  return int(IDOK);
              }),
              IDCANCEL);
    EXPECT_EQ(CDlgSetEnvValue::sm_bModify, 0);
    EXPECT_TRUE(tvsheet::envFixedEqual(before, *base->ckGetCZlEnv()));
}

TEST_F(EnvSheet, APenWidthChangesTheDrawingAndItsDisplayWidths) {
    base->ckGetCZlEnv()->m_dPlotPenWd[7] = 0.3;
    base->ckGetCZlEnv()->ckOnPenWidthChxed();
    const WORD shown = base->ckGetCZlEnv()->m_wDispPenWd[7];
    EXPECT_EQ(run([](CDlgSetEnvValue* s) {
                  s->SetActivePage(2);
                  typeInto(s->GetActivePage(), CPagSetEnv_Pen::IDC_WIDTH1 + 7, QStringLiteral("12"));
                  return int(IDOK);
              }),
              IDOK);
    EXPECT_EQ(CDlgSetEnvValue::sm_bModify, 1);
    EXPECT_EQ(base->ckGetCZlEnv()->m_dPlotPenWd[7], 12.0);
    EXPECT_GT(base->ckGetCZlEnv()->m_wDispPenWd[7], shown) << "the display widths follow";
}

// A file whose line styles alone differ from the drawing's is taken on OK; Cancel after a load
// leaves the drawing as it was.
TEST_F(EnvSheet, LoadedLineStylesAloneAreTakenAndCancelKeepsTheDrawing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString styles = dir.filePath(QStringLiteral("a.St13"));
    const QString file = dir.filePath(QStringLiteral("a.En13"));
    // The settings library starts on first use and then sets the current files: start it first.
    (void)Zilui_GetLinStyFile();
    Zilui_SetLinStyFileCurr(styles);
    CZlEnv other = *base->ckGetCZlEnv();
    CZlEnvLStyle extra;
    extra.m_strName = QStringLiteral(u"追加線");
    extra.m_byPen = 3;
    extra.m_byLType = 2;
    other.m_aLStyles.push_back(extra);
    CkProfileEnvValue writer;
    ASSERT_EQ(writer.WriteData(&other, file), 1);
    ASSERT_FALSE(tvsheet::envLStylesEqual(other, *base->ckGetCZlEnv()));
    ASSERT_TRUE(tvsheet::envFixedEqual(other, *base->ckGetCZlEnv()));
    choose(file);
    const CZlEnv before = *base->ckGetCZlEnv();
    // Cancel after the load: nothing reaches the drawing.
    EXPECT_EQ(run([](CDlgSetEnvValue* s) {
                  click(s, tvsheet::CSetSheetBase::IDC_LOAD);
                  return int(IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_TRUE(tvsheet::envLStylesEqual(before, *base->ckGetCZlEnv()));
    EXPECT_TRUE(tvsheet::envFixedEqual(before, *base->ckGetCZlEnv()));
    // OK after the load: the line styles are the file's.
    EXPECT_EQ(run([](CDlgSetEnvValue* s) {
                  click(s, tvsheet::CSetSheetBase::IDC_LOAD);
                  return int(IDOK);
              }),
              IDOK);
    EXPECT_TRUE(tvsheet::envLStylesEqual(other, *base->ckGetCZlEnv()));
    EXPECT_EQ(Zilui_GetEnvFileCurr(), file);
    Zilui_SetLinStyFileCurr({});
}

// The plot scale: a number becomes "n/1", a fraction of the list its preset, a value out of
// range gives message 2133 and the last valid text back.
TEST_F(EnvSheet, PlotScaleTexts) {
    struct Case {
        const char16_t* typed;
        const char* text;
        double value;
        bool refused;
    };
    const Case cases[] = {
        {u"50", "50/1", 0.02, false},
        {u"1/50", "1/50", 50.0, false},
        {u"2.5", "2.5/1", 0.4, false},
        {u"1/200000", "1/1", 1.0, true},
        {u"200000", "1/1", 1.0, true},
        {u"abc", "1/1", 1.0, true},
    };
    for (const Case& c : cases) {
        tvtest::MessageBoxRecorder boxes;
        base = std::make_unique<CZlBase>(1);
        QString shown;
        const int rc = run([&](CDlgSetEnvValue* s) {
            auto* combo = qobject_cast<QComboBox*>(tvui::GetDlgItem(s->GetActivePage(), CPagSetEnv_Comm::IDC_PSCALE));
            EXPECT_NE(combo, nullptr);
            if (!combo) return int(IDCANCEL);
            combo->lineEdit()->setFocus();
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), QString::fromUtf16(c.typed));
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
            shown = combo->currentText();
            return int(IDOK);
        });
        char text[CZlEnv::kPScaleTextMax + 1] = {};
        double value = 0.0;
        base->ckGetCZlEnv()->ckGetPScale(&value, text);
        EXPECT_EQ(shown, QString::fromLatin1(c.text)) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_STREQ(text, c.text) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_DOUBLE_EQ(value, c.value) << QString::fromUtf16(c.typed).toStdString();
        EXPECT_EQ(rc, c.refused ? IDCANCEL : IDOK) << QString::fromUtf16(c.typed).toStdString();
        ASSERT_EQ(boxes.requests().size(), c.refused ? 1u : 0u) << QString::fromUtf16(c.typed).toStdString();
        if (c.refused) EXPECT_EQ(boxes.requests()[0].messageId, 2133u);
    }
}

// A length unit chosen on the units page reaches the drawing with its size.
TEST_F(EnvSheet, LengthUnitAndItsSize) {
    EXPECT_EQ(run([](CDlgSetEnvValue* s) {
                  s->SetActivePage(5);
                  QWidget* unit = tvui::GetDlgItem(s->GetActivePage(), 26708);
                  unit->setFocus();
                  QTest::keyClick(unit, Qt::Key_Down); // cm
                  return int(IDOK);
              }),
              IDOK);
    EXPECT_EQ(base->ckGetCZlEnv()->kGetUnitLenSize(), 10.0);
}

// The isometric angle: untouched it keeps its radians exactly; a typed value is stored; the
// grid kind switches the edits.
TEST_F(EnvSheet, GridAngleAndKind) {
    const int decimals = CKUi::sm_nDecA;
    CKUi::sm_nDecA = 3;
    const double odd = 0.5235987755982988 + 3e-9; // shown rounded as 30
    base->ckGetCZlEnv()->m_dIGridAngle = odd;
    base->ckGetCZlEnv()->m_nGridMrkX = 4;
    EXPECT_EQ(run([](CDlgSetEnvValue* s) {
                  s->SetActivePage(3);
                  QWidget* page = s->GetActivePage();
                  QWidget* kind = tvui::GetDlgItem(page, CPagSetEnv_Grid::IDC_TYPE);
                  kind->setFocus();
                  QTest::keyClick(kind, Qt::Key_Down);
                  EXPECT_TRUE(tvui::GetDlgItem(page, CPagSetEnv_Grid::IDC_IANGLE)->isEnabled());
                  EXPECT_FALSE(tvui::GetDlgItem(page, CPagSetEnv_Grid::IDC_IX)->isEnabled());
                  QTest::keyClick(kind, Qt::Key_Up);
                  EXPECT_FALSE(tvui::GetDlgItem(page, CPagSetEnv_Grid::IDC_IANGLE)->isEnabled());
                  typeInto(page, CPagSetEnv_Grid::IDC_MRKX, QStringLiteral("7"));
                  return int(IDOK);
              }),
              IDOK);
    EXPECT_EQ(base->ckGetCZlEnv()->m_dIGridAngle, odd);
    EXPECT_EQ(base->ckGetCZlEnv()->m_nGridMrkX, 7);
    // 30.02 typed at three decimals is stored.
    EXPECT_EQ(run([](CDlgSetEnvValue* s) {
                  s->SetActivePage(3);
                  QWidget* kind = tvui::GetDlgItem(s->GetActivePage(), CPagSetEnv_Grid::IDC_TYPE);
                  kind->setFocus();
                  QTest::keyClick(kind, Qt::Key_Down);
                  typeInto(s->GetActivePage(), CPagSetEnv_Grid::IDC_IANGLE, QStringLiteral("30.02"));
                  return int(IDOK);
              }),
              IDOK);
    EXPECT_NEAR(base->ckGetCZlEnv()->m_dIGridAngle, 30.02 * std::numbers::pi / 180, 1e-12);
    CKUi::sm_nDecA = decimals;
}

// Unchecking the screen pen widths hides the pixel fit switch.
TEST_F(EnvSheet, ScreenPenWidthShowsThePixelFit) {
    run([](CDlgSetEnvValue* s) {
        s->SetActivePage(2);
        QWidget* page = s->GetActivePage();
        auto* sw = qobject_cast<QAbstractButton*>(tvui::GetDlgItem(page, CPagSetEnv_Pen::IDC_DISPPEN));
        if (!sw->isChecked()) click(page, CPagSetEnv_Pen::IDC_DISPPEN);
        EXPECT_TRUE(tvui::GetDlgItem(page, CPagSetEnv_Pen::IDC_DPENFIT)->isVisible());
        click(page, CPagSetEnv_Pen::IDC_DISPPEN);
        EXPECT_FALSE(tvui::GetDlgItem(page, CPagSetEnv_Pen::IDC_DPENFIT)->isVisible());
        return int(IDCANCEL);
    });
}

// "全保存...": written and made current; too little disk space gives message 2105 with the path,
// a name that cannot be written 2138.
TEST_F(EnvSheet, SaveAllAndItsFailures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto save = [this](const QString& path) {
        choose(path);
        run([](CDlgSetEnvValue* s) {
            click(s, tvsheet::CSetSheetBase::IDC_SAVE);
            return int(IDCANCEL);
        });
    };
    const QString good = dir.filePath(QStringLiteral("g.En13"));
    {
        tvtest::MessageBoxRecorder boxes;
        save(good);
        EXPECT_TRUE(boxes.requests().empty());
        EXPECT_TRUE(QFileInfo::exists(good));
        EXPECT_EQ(Zilui_GetEnvFileCurr(), good);
    }
    const QString full = dir.filePath(QStringLiteral("f.En13"));
    auto previous = tvui::setFreeSpaceQuery([](const QString&) -> std::optional<uint64_t> { return 100; });
    {
        tvtest::MessageBoxRecorder boxes;
        save(full);
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].messageId, 2105u);
        EXPECT_TRUE(boxes.requests()[0].text.startsWith(full + QLatin1Char('\n')));
    }
    tvui::setFreeSpaceQuery(std::move(previous));
    {
        tvtest::MessageBoxRecorder boxes;
        save(dir.filePath(QStringLiteral("none/x.En13")));
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].messageId, 2138u);
    }
    EXPECT_FALSE(QFileInfo::exists(full));
    EXPECT_EQ(Zilui_GetEnvFileCurr(), good);
}

TEST_F(EnvSheet, NoDrawingClosesAtOnce) {
    CDlgSetEnvValue sheet(QStringLiteral(u"環境設定"), nullptr, -1);
    int asked = 0;
    auto old = plat::setModalDialogHandler([&](const plat::ModalDialogRequest&) {
        ++asked;
        return int(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    plat::setModalDialogHandler(std::move(old));
    EXPECT_EQ(asked, 0);
}

// Records equal in every field compare equal however they were made; any field counts, the
// last ones too.
TEST(EnvRecords, FieldByFieldComparison) {
    CZlEnv a;
    CZlEnv b;
    b = a;
    b.m_dSnapFactor = 7.0; // computed, not compared
    EXPECT_TRUE(tvsheet::envFixedEqual(a, b));
    const std::function<void(CZlEnv&)> changes[] = {
        [](CZlEnv& e) { e.m_byMarkupSw = 1; },
        [](CZlEnv& e) { e.m_byConfCSw = 1; },
        [](CZlEnv& e) { e.m_dPlotPenWd[7] += 1e-9; },
        [](CZlEnv& e) { e.m_szPScale[2] = '2'; },
        [](CZlEnv& e) { e.m_regSheetMargin.vmax.y = 1; },
    };
    for (const auto& change : changes) {
        CZlEnv c = a;
        change(c);
        EXPECT_FALSE(tvsheet::envFixedEqual(a, c));
    }
    CZlEnv s = a;
    s.m_aLStyles.push_back({});
    EXPECT_FALSE(tvsheet::envLStylesEqual(a, s));
    EXPECT_TRUE(tvsheet::envFixedEqual(a, s));

    CZlDef d1, d2;
    EXPECT_TRUE(tvsheet::defEqual(d1, d2));
    d2.m_dimValTx.m_szTx[2][19][0] = u'x';
    EXPECT_FALSE(tvsheet::defEqual(d1, d2)) << "the last field of the defaults";
}

// Pictures of the sheet's pages.
TEST_F(EnvSheet, Pictures) {
    run([](CDlgSetEnvValue* s) {
        for (int i = 0; i < s->GetPageCount(); ++i) {
            s->SetActivePage(i);
            const QImage image = s->grab().toImage();
            EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("setsheet_env_%1.png").arg(i))));
        }
        return int(IDCANCEL);
    });
}

} // namespace setsheetenv
