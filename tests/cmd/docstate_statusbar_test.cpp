// The status bar of the real main window: the prompt after the command name, coordinates in
// any process locale, the scale and unit lists, temporary messages, quick-button tips and
// routing, the repaint timer and the layout after a resize.

#include "docstate_support.h"

#include "cmd/app/main_frame.h"
#include "cmd/app/status_bar.h"
#include "db/core/env.h"
#include "db/draw/kui.h"
#include "tests/support/test_env.h"
#include "ui/kit/or_button.h"
#include "ui/frame/frame_msgs.h"
#include "ui/kit/combo_ctrl.h"
#include "ui/kit/ctrl_id.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <clocale>
#include <map>
#include <cmath>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace docstate {

namespace {

class StatusBarTest : public DocStateTest {
protected:
    void SetUp() override {
        DocStateTest::SetUp();
        m_decL = CKUi::sm_nDecL;
        bar = dynamic_cast<CorStatusBar*>(doc->ckGetStatusBar());
        ASSERT_TRUE(bar);
    }
    void TearDown() override {
        CKUi::sm_nDecL = m_decL;
        DocStateTest::TearDown();
    }
    QString msg() const { return bar->GetPaneText(CorStatusBar::kPaneMsg); }
    CKComboCtrl* list(UINT id) const { return dynamic_cast<CKComboCtrl*>(bar->ckGetItem(id)); }

    CorStatusBar* bar = nullptr;
    int m_decL = 3;
};

// Restores the C and Qt locales of the process.
struct LocaleScope {
    explicit LocaleScope(const char* name) : saved(std::setlocale(LC_ALL, nullptr)) {
        std::setlocale(LC_ALL, name);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~LocaleScope() {
        std::setlocale(LC_ALL, saved.c_str());
        QLocale::setDefault(QLocale::c());
    }
    std::string saved;
};

} // namespace

TEST_F(StatusBarTest, PromptAfterTheCommandName) {
    struct Step {
        QString name, sub, prompt, want;
    } const steps[] = {
        {u"線分"_s, {}, u"始点を指示"_s, u"線分: 始点を指示"_s},
        {u"線分"_s, u"連続"_s, u"終点"_s, u"連続: 終点"_s},
        {{}, {}, u"始点を指示"_s, u"始点を指示"_s},
        {u"円"_s, {}, {}, u"円:  "_s},
    };
    for (const Step& s : steps) {
        _ckDispCmd(s.name, s.sub, bar);
        _ckDispMsg(s.prompt, bar);
        EXPECT_EQ(msg(), s.want);
    }
    // Through the frame's messages, as the libraries send them.
    zilmsg::DispCmd cmd;
    cmd.text = u"線分"_s;
    zilmsg::send(cmd);
    zilmsg::DispMsg m;
    m.text = u"終点"_s;
    zilmsg::send(m);
    EXPECT_EQ(msg(), u"線分: 終点"_s);
    // Not the program's bar: nothing happens.
    QStatusBar plain;
    _ckDispMsg(u"x"_s, &plain);
    _ckDispMsg(u"y"_s, nullptr);
    EXPECT_EQ(msg(), u"線分: 終点"_s);
}

// Six significant digits after rounding to the length decimals, with a point in any locale.
TEST_F(StatusBarTest, CoordinatesInAnyLocale) {
    LocaleScope german("de_DE.UTF-8");
    struct Case {
        double x, factor;
        int dec;
        const char* want;
    } const cases[] = {{1234.56789, 1, 3, "1234.57"}, {1234.56789, 1, 0, "1235"},     {-0.0004, 1, 3, "0"},
                       {0.0015, 1, 3, "0.002"},       {2469.13578, 2, 3, "1234.57"}, {1e7 + 0.25, 1, 1, "1e+07"},
                       {1.5e-3, 1, 6, "0.0015"},      {12.5, 0, 3, "12.5"}};
    for (const Case& c : cases) {
        CKUi::sm_nDecL = c.dec;
        _ckDispXY(c.x, -c.x, &c.factor, bar);
        EXPECT_EQ(bar->GetPaneText(CorStatusBar::kPaneX), QString::fromLatin1(c.want)) << c.x;
        const QString y = bar->GetPaneText(CorStatusBar::kPaneY);
        EXPECT_TRUE(y == QString::fromLatin1(c.want) || y == u'-' + QString::fromLatin1(c.want)) << y.toStdString();
    }
    // Random values at several scales read back within the rounding.
    std::mt19937 rng(7);
    CKUi::sm_nDecL = 3;
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> d(-scale, scale);
        for (int i = 0; i < 50; ++i) {
            const double x = d(rng);
            _ckDispXY(x, x, nullptr, bar);
            const QString t = bar->GetPaneText(CorStatusBar::kPaneX);
            EXPECT_FALSE(t.contains(u','));
            bool ok = false;
            const double back = t.toDouble(&ok);
            ASSERT_TRUE(ok) << t.toStdString();
            EXPECT_NEAR(back, x, std::max(0.0005, std::fabs(x) * 5e-6) + 1e-12) << x;
        }
    }
    // The second point of a two-point input.
    _ckDispXY2P(1, 2, 3, 4, nullptr, bar);
    EXPECT_EQ(bar->GetPaneText(CorStatusBar::kPaneX), u"3"_s);
    EXPECT_EQ(bar->GetPaneText(CorStatusBar::kPaneY), u"4"_s);
}

TEST_F(StatusBarTest, ScaleAddedOnceAndUnitsSelected) {
    CKComboCtrl* scale = list(CorStatusBar::kIdScale);
    ASSERT_TRUE(scale);
    ASSERT_EQ(scale->FindStringExact(-1, u"1/3"_s), CB_ERR);
    const int before = scale->count();
    for (int i = 0; i < 2; ++i) {
        _ckDispScale(u"1/3"_s, bar);
        EXPECT_EQ(scale->count(), before + 1);
        EXPECT_EQ(scale->currentText(), u"1/3"_s);
    }
    CKComboCtrl* len = list(CorStatusBar::kIdUnitL);
    CKComboCtrl* ang = list(CorStatusBar::kIdUnitA);
    ASSERT_TRUE(len && ang);
    ASSERT_GT(len->count(), 1);
    ASSERT_GT(ang->count(), 1);
    zilmsg::DispUnit u;
    u.lengthUnit = 1;
    u.angleUnit = 1;
    zilmsg::send(u);
    EXPECT_EQ(len->GetCurSel(), 1);
    EXPECT_EQ(ang->GetCurSel(), 1);
    _ckDispUnit(0, 1, bar);
    EXPECT_EQ(len->GetCurSel(), 0);
    EXPECT_EQ(ang->GetCurSel(), 1);
}

TEST_F(StatusBarTest, TemporaryMessageAndRestore) {
    _ckDispCmd({}, {}, bar);
    _ckDispMsg(u"指示"_s, bar);
    _ckDispRestoreMsg(bar);
    EXPECT_EQ(msg(), u"指示"_s);
    _ckDispTempMsg({}, bar);
    EXPECT_EQ(msg(), u"指示"_s);
    _ckDispTempMsg(u"一時保管処理中..."_s, bar);
    EXPECT_EQ(msg(), u"一時保管処理中..."_s);
    _ckDispRestoreMsg(bar);
    EXPECT_EQ(msg(), u"指示"_s);
    _ckDispMsg(u"次"_s, bar);
    _ckDispRestoreMsg(bar);
    EXPECT_EQ(msg(), u"次"_s);
}

TEST_F(StatusBarTest, QuickButtonTipsAndColours) {
    QString tip;
    ASSERT_TRUE(bar->ckGetToolTipText(4219, tip));
    EXPECT_EQ(tip, QString::fromUtf16(m_app->ckGetQBtnInfo(2)->name));
    EXPECT_FALSE(bar->ckGetToolTipText(CorStatusBar::kIdEditXY, tip));
    EXPECT_FALSE(bar->ckGetToolTipText(4096 + 129, tip));
    EXPECT_FALSE(bar->ckGetToolTipText(4096 + 120, tip));
    for (UINT i = 0; i < CorStatusBar::kQBtnCount; ++i) {
        auto* btn = dynamic_cast<CorBtnQ*>(bar->ckGetItem(CorStatusBar::kIdFirstQBtn + i));
        ASSERT_TRUE(btn) << i;
        const QBtnInfo* info = m_app->ckGetQBtnInfo(int(i));
        EXPECT_EQ(btn->GetWindowText(), QString::fromUtf16(info->label));
        if (info->commandId != -1) {
            EXPECT_EQ(btn->GetBkColor(), CKUi::sm_crQBtnFaceColor[size_t(info->colorIndex)]) << i;
        }
    }
    EXPECT_EQ(bar->ckDisableQuickButtons(), 1);
    EXPECT_FALSE(bar->ckGetItem(CorStatusBar::kIdFirstQBtn)->isEnabled());
    EXPECT_TRUE(bar->ckGetItem(CorStatusBar::kIdScale)->isEnabled());
    bar->ckEnableAll();
    EXPECT_TRUE(bar->ckGetItem(CorStatusBar::kIdFirstQBtn)->isEnabled());
}

// A click on a quick button reaches the current operation as item 121 + index.
TEST_F(StatusBarTest, QuickButtonClickReachesTheOperation) {
    struct RecOp : public CKOperate {
        BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override {
            if (cmdUI) {
                if (code == CN_UPDATE_COMMAND_UI && id == 123) cmdUI->Enable(FALSE);
                return id == 123;
            }
            got.push_back(id);
            return TRUE;
        }
        std::vector<UINT> got;
    };
    auto* op = start(new RecOp);
    frame->show();
    spin();
    QWidget* btn = bar->ckGetItem(CorStatusBar::kIdFirstQBtn + 1);
    ASSERT_TRUE(btn && btn->isVisible());
    QTest::mouseClick(btn, Qt::LeftButton);
    spin();
    ASSERT_EQ(op->got.size(), 1u);
    EXPECT_EQ(op->got[0], 122u);
    bar->OnUpdateCmdUI();
    EXPECT_FALSE(bar->ckGetItem(CorStatusBar::kIdFirstQBtn + 2)->isEnabled());
    EXPECT_TRUE(bar->ckGetItem(CorStatusBar::kIdFirstQBtn + 1)->isEnabled());
}

// After a resize the lists follow their panes; the quick buttons stay; timer 100 repaints.
TEST_F(StatusBarTest, ListsFollowTheirPanesAfterAResize) {
    frame->show();
    frame->resize(900, 650);
    spin();
    const QRect q0 = bar->ckGetItem(CorStatusBar::kIdFirstQBtn)->geometry();
    frame->resize(1300, 700);
    spin();
    for (auto [id, pane] : {std::pair{CorStatusBar::kIdScale, int(CorStatusBar::kPaneScale)},
                            std::pair{CorStatusBar::kIdUnitL, int(CorStatusBar::kPaneUnitL)},
                            std::pair{CorStatusBar::kIdUnitA, int(CorStatusBar::kPaneUnitA)},
                            std::pair{CorStatusBar::kIdEditXY, int(CorStatusBar::kPaneXYEdit)}}) {
        const CRect r = bar->GetItemRect(pane);
        EXPECT_EQ(bar->ckGetItem(id)->x(), r.left) << id;
        EXPECT_EQ(bar->ckGetItem(id)->width(), r.Width()) << id;
    }
    EXPECT_EQ(bar->ckGetItem(CorStatusBar::kIdFirstQBtn)->geometry(), q0);
    // The resize above may have let the real timer run out meanwhile on a busy machine: a
    // resize delivered now is checked at once.
    QResizeEvent resized(bar->size(), bar->size());
    QCoreApplication::sendEvent(bar, &resized);
    EXPECT_EQ(bar->TimerInterval(CorStatusBar::kTimerRepaint), 100u);
    EXPECT_TRUE(bar->FireTimer(CorStatusBar::kTimerRepaint));
    EXPECT_EQ(bar->TimerInterval(CorStatusBar::kTimerRepaint), 0u);
    _ckDispCmd(u"線分"_s, {}, bar);
    _ckDispMsg(u"始点を指示してください"_s, bar);
    _ckDispXY(1234.56789, -98.5, nullptr, bar);
    _ckDispScale(u"1/3"_s, bar);
    spin();
    bar->grab().save(tvtest::artifactPath("docstate_status_bar.png"));
}

// The pane widths in a narrowing bar: everything at its own width while it fits, then the
// filler, the message pane down to its minimum, the short coordinate panes, and whole panes in
// their order, the room they leave back to the message; the panes never take more than the bar.
TEST(StatusPaneWidths, NarrowBarsGiveUpWidthInOrder) {
    CorStatusPaneWidths w;
    //            qbtn msg  xyedit  X    Y  fill scale L   A
    w.natural = {130, 330, 250, 110, 110, 0, 60, 45, 45};
    w.messageMin = 80;
    w.coordShort = 90;
    const int gaps = 7 * CorStatusPaneWidths::kGap;
    const int full = 1080 + gaps;
    struct Case {
        int bar;
        std::vector<int> want;
    } const cases[] = {
        {full + 300, {130, 330, 250, 110, 110, 298, 60, 45, 45}},
        {full, {130, 330, 250, 110, 110, 0, 60, 45, 45}},
        {full - 100, {130, 230, 250, 110, 110, 0, 60, 45, 45}},
        {full - 250, {130, 80, 250, 110, 110, 0, 60, 45, 45}},
        {full - 260, {130, 110, 250, 90, 90, 0, 60, 45, 45}},
        {full - 300, {130, 322, 0, 90, 90, 0, 60, 45, 45}},
        {full - 600, {130, 116, 0, 90, 90, 0, 60, 0, 0}},
        {full - 640, {130, 138, 0, 90, 90, 0, 0, 0, 0}},
        {300, {130, 168, 0, 0, 0, 0, 0, 0, 0}},
        {200, {130, 68, 0, 0, 0, 0, 0, 0, 0}},
        {100, {130, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const std::vector<int> got = w.fit(c.bar);
        EXPECT_EQ(got, c.want);
        int used = 0, shown = 0;
        for (int v : got)
            if (v > 0) used += v, ++shown;
        if (got[0] + CorStatusPaneWidths::kGap < c.bar) { EXPECT_LE(used + CorStatusPaneWidths::kGap * (shown - 1), c.bar); }
    }
}

// At 1300, 900 and 600 pixels no control covers another, the message starts after the quick
// buttons, and the lists are whole or hidden with their panes; widening brings them back.
TEST_F(StatusBarTest, NarrowWindowsHidePanesInsteadOfOverlapping) {
    frame->show();
    _ckDispCmd(u"線分"_s, {}, bar);
    _ckDispMsg(u"始点を指示してください"_s, bar);
    _ckDispXY(1234.56789, -98.5, nullptr, bar);
    const UINT lists[] = {CorStatusBar::kIdScale, CorStatusBar::kIdUnitL, CorStatusBar::kIdUnitA};
    std::map<UINT, int> fitted;
    for (int width : {1300, 900, 600, 1300}) {
        SCOPED_TRACE(width);
        frame->resize(width, 600);
        spin();
        EXPECT_NEAR(bar->width(), width, 20);
        // Everything shown: the panes with width and the controls.
        std::vector<std::pair<QRect, QString>> shown;
        for (int p = 0; p < CorStatusBar::kPaneCount; ++p) {
            const CRect r = bar->GetItemRect(p);
            if (bar->IsPaneShown(p) && r.Width() > 0) shown.push_back({r.toQRect(), u"pane %1"_s.arg(p)});
        }
        for (QObject* o : bar->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isHidden() || !tvui::GetDlgCtrlID(w)) continue;
            EXPECT_GE(w->x(), 0);
            EXPECT_LE(w->geometry().right(), bar->width() - 1) << tvui::GetDlgCtrlID(w);
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].first.intersects(shown[j].first))
                    << shown[i].second.toStdString() << " and " << shown[j].second.toStdString();
        // Quick buttons stay inside pane 0, before the message.
        const CRect msgPane = bar->GetItemRect(CorStatusBar::kPaneMsg);
        EXPECT_TRUE(bar->IsPaneShown(CorStatusBar::kPaneMsg));
        EXPECT_GT(msgPane.Width(), 40);
        for (UINT i = 0; i < CorStatusBar::kQBtnCount; ++i) {
            EXPECT_LE(bar->ckGetItem(CorStatusBar::kIdFirstQBtn + i)->geometry().right(), msgPane.left) << i;
        }
        // A list is its pane's full fitted width, or hidden with its pane.
        for (UINT id : lists) {
            QWidget* list = bar->ckGetItem(id);
            const int pane = int(id - 4096 - 141) + CorStatusBar::kPaneScale;
            EXPECT_EQ(list->isVisible(), bar->IsPaneShown(pane)) << id;
            if (!list->isVisible()) continue;
            if (!fitted.count(id)) fitted[id] = list->width();
            EXPECT_EQ(list->width(), fitted[id]) << id;
            EXPECT_EQ(list->geometry(), QRect(bar->GetItemRect(pane).left, bar->GetItemRect(pane).top, fitted[id],
                                              list->height()));
        }
        if (width == 1300) {
            for (int p = 0; p < CorStatusBar::kPaneCount; ++p) { EXPECT_TRUE(bar->IsPaneShown(p)) << p; }
        }
        bar->grab().save(tvtest::artifactPath(u"docstate_status_bar_%1.png"_s.arg(width)));
        // A real click on a list that is shown opens it.
        for (UINT id : lists) {
            auto* list = dynamic_cast<CKComboCtrl*>(bar->ckGetItem(id));
            if (!list->isVisible()) continue;
            QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(list->width() - 4, list->height() / 2));
            spin();
            EXPECT_TRUE(list->GetDroppedState()) << id;
            list->hidePopup();
            spin();
        }
    }
}

// Activation and an environment change show the drawing's scale and units.
TEST_F(StatusBarTest, DrawingScaleAndUnitsFollowTheDocument) {
    doc->OnToolDefault(doc);
    CZlEnv* env = base()->ckGetCZlEnv();
    qstrcpy(env->m_szPScale, "1/7");
    env->kSetUnitLenth(2);
    env->kSetUnitAngle(1);
    doc->ckOnActivateDoc(1);
    EXPECT_EQ(list(CorStatusBar::kIdScale)->currentText(), u"1/7"_s);
    EXPECT_EQ(list(CorStatusBar::kIdUnitL)->GetCurSel(), 2);
    EXPECT_EQ(list(CorStatusBar::kIdUnitA)->GetCurSel(), 1);
    qstrcpy(env->m_szPScale, "1/9");
    doc->ckReDrawViews();
    EXPECT_EQ(list(CorStatusBar::kIdScale)->currentText(), u"1/7"_s) << "unchanged environment";
    base()->ckSetEnvModified(1);
    doc->ckReDrawViews();
    EXPECT_EQ(list(CorStatusBar::kIdScale)->currentText(), u"1/9"_s);
    EXPECT_FALSE(base()->ckIsEnvModified());
}

// Digits typed into the bar's coordinate entry stay there and start no command.
// At the first start's width and narrower, every quick button lies in pane 0 at the pane's
// height, before the message, and every unit and scale list is wide enough for its widest entry
// beside the style's arrow ("DEG" is not cut).
TEST_F(StatusBarTest, QuickButtonsAndListsFitTheirPanes) {
    frame->show();
    // A taller bar font than the bar was made with.
    QFont big = bar->font();
    big.setPointSize(big.pointSize() + 3);
    bar->setFont(big);
    for (int width : {960, 520}) {
        SCOPED_TRACE(width);
        frame->resize(width, 600);
        spin();
        const CRect q = bar->GetItemRect(CorStatusBar::kPaneQBtn), msg = bar->GetItemRect(CorStatusBar::kPaneMsg);
        for (UINT i = 0; i < CorStatusBar::kQBtnCount; ++i) {
            const QRect b = bar->ckGetItem(CorStatusBar::kIdFirstQBtn + i)->geometry();
            EXPECT_GE(b.top(), q.top) << i;
            EXPECT_EQ(b.height(), q.Height()) << i;
            EXPECT_LE(b.right(), msg.left) << i;
            EXPECT_LE(b.bottom(), bar->height() - 1) << i;
        }
        for (UINT id : {CorStatusBar::kIdScale, CorStatusBar::kIdUnitL, CorStatusBar::kIdUnitA}) {
            auto* list = qobject_cast<QComboBox*>(bar->ckGetItem(id));
            ASSERT_TRUE(list);
            if (!list->isVisible()) continue;
            int widest = 0;
            for (int k = 0; k < list->count(); ++k)
                widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(k)));
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = list->isEditable();
            option.frame = list->hasFrame();
            const int needed =
                list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, list->fontMetrics().height()), list).width();
            EXPECT_GE(list->width(), needed) << id;
            EXPECT_LE(list->geometry().right(), bar->width() - 1) << id;
        }
        bar->grab().save(tvtest::artifactPath(u"docstate_status_bar_fit_%1.png"_s.arg(width)));
    }
}

TEST_F(StatusBarTest, DigitsTypedIntoTheCoordinateEntryStayThere) {
    frame->show();
    frame->activateWindow();
    spin();
    QWidget* entry = bar->ckGetItem(CorStatusBar::kIdEditXY);
    ASSERT_TRUE(entry);
    auto* field = entry->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    field->setFocus();
    spin();
    const UINT before = doc->ckGetCurrCmdID();
    QTest::keyClicks(field, u"12.5"_s);
    spin();
    EXPECT_TRUE(field->text().contains(u"12.5"_s)) << field->text().toStdString();
    EXPECT_EQ(doc->ckGetCurrCmdID(), before);
}

} // namespace docstate
