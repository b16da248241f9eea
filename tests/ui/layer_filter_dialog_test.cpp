// The layer dialog driven offscreen by control id: the active layer rules, the exclusive locks,
// OK and Cancel, the image list's paging and thumbnails, the range dialog, comment files and
// the layer-colour file.
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/draw/kui.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/ui/settings_test_env.h"
#include "ui/dialogs/layer_filter_dialog.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/profile_layer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <functional>
#include <span>
#include <vector>

namespace {
using namespace Qt::Literals::StringLiterals;

_CZlEntAttr attrOn(int colour, int layer) {
    _CZlEntAttr a;
    a.m_mcColor1.setIndex(colour);
    a.m_mcColor2.setIndex(colour);
    a.m_wLayer = WORD(layer);
    a.m_byLType = 1;
    a.m_byPen1 = 1;
    a.m_byPen2 = 1;
    a.m_byColorC = 18;
    return a;
}

// The layer table and environment fields the dialog may write, as bytes.
struct DrawingState {
    std::vector<unsigned char> layers;
    BYTE sw[4] = {};
    MCOLOR back, only;
    explicit DrawingState(CZlBase& base) {
        const CZlLayer* l = base.ckGetCZlPicInfo()->m_layers;
        for (int i = 0; i < 255; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(&l[i].m_byStatus);
            layers.insert(layers.end(), p, p + 1);
            const auto* n = reinterpret_cast<const unsigned char*>(l[i].m_szName);
            layers.insert(layers.end(), n, n + sizeof(l[i].m_szName));
            const auto* c = reinterpret_cast<const unsigned char*>(&l[i].m_dwColor);
            layers.insert(layers.end(), c, c + sizeof(DWORD));
        }
        const CZlEnv* e = base.ckGetCZlEnv();
        sw[0] = e->m_byBackSSw;
        sw[1] = e->m_byOnlySSw;
        sw[2] = e->m_byConfCSw;
        sw[3] = e->m_byMarkupSw;
        back = e->m_mcColBack;
        only = e->m_mcColOnly;
    }
    bool operator==(const DrawingState& o) const {
        return layers == o.layers && std::memcmp(sw, o.sw, 4) == 0 && back == o.back && only == o.only;
    }
};

class LayerDialog : public tvtest::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // Two members on layers 1-3, one on 200, a markup on layer 2 and an arc on layer 3.
        grp()->ckInc(new CZlLine(attrOn(2, 1), {0, 0}, {100, 0}), 1, 0, nullptr);
        grp()->ckInc(new CZlLine(attrOn(3, 2), {0, 0}, {0, 60}), 1, 0, nullptr);
        grp()->ckInc(new CZlLine(attrOn(4, 200), {0, 60}, {100, 0}), 1, 0, nullptr);
        auto* markup = new CZlLine(attrOn(5, 2), {10, 10}, {90, 50});
        markup->SetMarkupBit();
        grp()->ckInc(markup, 1, 0, nullptr);
        auto* a = new CZlArc();
        a->vt[0] = {50, 30};
        a->vt[1] = {70, 30};
        a->vt[2] = {30, 30};
        a->r = 20;
        a->dir = 1;
        static_cast<_CZlEntAttr&>(*a) = attrOn(6, 3);
        m_arc = a;
        grp()->ckInc(a, 1, 0, nullptr);
        CKDReg2D all;
        all.kPreReg();
        grp()->ckUpdateAllEnts(&all);
        grp()->ckReSetLayerStatus();
        m_messages.clear();
        m_previousBox = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_messages.push_back({r.messageId, r.text});
            return IDOK;
        });
    }
    void TearDown() override {
        plat::setMessageBoxHandler(m_previousBox);
        plat::setModalDialogHandler({});
        CKFileDialog::ckSetTestAnswer({});
        SettingsTest::TearDown();
    }
    CZlEntGrp* grp() { return m_base.thisEntGrpRoot(); }
    CZlLayer* layers() { return m_base.ckGetCZlPicInfo()->m_layers; }
    void prepare(CDlgLayerFilter& d, int active, int view) {
        d.m_pDrawing = &m_base;
        d.m_pLayers = layers();
        d.m_nLayerCount = 255;
        d.m_nActiveLayer = active;
        d.m_nView = view;
    }
    // Runs the dialog; inside answers the layer dialog, range answers the range dialog.
    int run(CDlgLayerFilter& d, const std::function<int(CDlgLayerFilter&)>& inside,
            const std::function<int(CDlgLayerRange&)>& range = {}) {
        plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
            if (r.templateId == CDlgLayerRange::IDD) {
                auto* rd = dynamic_cast<CDlgLayerRange*>(r.dialog);
                return range && rd ? range(*rd) : int(IDCANCEL);
            }
            EXPECT_EQ(r.templateId, CDlgLayerFilter::IDD);
            return inside(d);
        });
        const int result = d.DoModal();
        plat::setModalDialogHandler({});
        return result;
    }
    static CkEditListCtrl* list(CDlgLayerFilter& d) {
        return dynamic_cast<CkEditListCtrl*>(d.GetDlgItem(CDlgLayerFilter::IDC_LIST));
    }
    static void click(CDlgLayerFilter& d, int id) {
        QWidget* w = d.GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        QTest::mouseClick(w, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // A click on a check cell of the list, as a person makes it.
    static void clickCell(CDlgLayerFilter& d, int row, int col) {
        CkEditListCtrl* l = list(d);
        l->EnsureVisible(row, FALSE);
        CRect cell;
        ASSERT_TRUE(l->GetSubItemRect(row, col, &cell));
        const QPoint at =
            col == 0 ? QPoint(cell.left + 8, (cell.top + cell.bottom) / 2) : cell.toQRect().center();
        QTest::mouseClick(l, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    static QAbstractButton* box(CDlgLayerFilter& d, int k) {
        return dynamic_cast<QAbstractButton*>(d.GetDlgItem(CDlgLayerFilter::IDC_SHOW0 + k));
    }
    // Chooses the file for the next file dialog and records its request.
    void answerFile(const QString& path, int filterIndex) {
        CKFileDialog::ckSetTestAnswer([this, path, filterIndex](CKFileDialog& f) {
            m_fileFilters << f.GetFilter();
            m_fileDefExt << f.GetDefExt();
            f.ckChoose(path, filterIndex);
            return int(IDOK);
        });
    }
    std::vector<unsigned> messageIds() const {
        std::vector<unsigned> ids;
        for (const auto& m : m_messages)
            ids.push_back(m.first);
        return ids;
    }

    CZlBase m_base{1};
    CZlArc* m_arc = nullptr;
    std::vector<std::pair<unsigned, QString>> m_messages;
    plat::MessageBoxHandler m_previousBox;
    QStringList m_fileFilters, m_fileDefExt;
};

TEST_F(LayerDialog, ActiveLayerSurvivesHidingAndIsNeverLockedLocksExcludeEachOther) {
    layers()[4].m_byStatus = CZlLayer::ST_BACK; // the active layer comes in locked
    CDlgLayerFilter d;
    prepare(d, 5, 0);
    const int result = run(
        d,
        [&](CDlgLayerFilter& dlg) {
            CkEditListCtrl* l = list(dlg);
            EXPECT_EQ(l->GetItemCount(), 255);
            EXPECT_EQ(l->GetCheck(4, 2), 0); // unlocked on opening
            click(dlg, CDlgLayerFilter::IDC_HIDE_ALL);
            for (int r : {0, 3, 5, 254})
                EXPECT_EQ(l->GetCheck(r, 0), 0) << r;
            EXPECT_EQ(l->GetCheck(4, 0), 1);
            click(dlg, CDlgLayerFilter::IDC_INVERT);
            for (int r : {0, 3, 5, 254})
                EXPECT_EQ(l->GetCheck(r, 0), 1) << r;
            EXPECT_EQ(l->GetCheck(4, 0), 1);
            click(dlg, CDlgLayerFilter::IDC_HIDE_RANGE); // "3-9" through the range dialog
            for (int r = 0; r < 12; ++r)
                EXPECT_EQ(l->GetCheck(r, 0), (r >= 2 && r <= 8 && r != 4) ? 0 : 1) << r;
            // Its own check, and either lock.
            clickCell(dlg, 4, 0);
            EXPECT_EQ(l->GetCheck(4, 0), 1);
            clickCell(dlg, 4, 2);
            clickCell(dlg, 4, 3);
            EXPECT_EQ(l->GetCheck(4, 2), 0);
            EXPECT_EQ(l->GetCheck(4, 3), 0);
            // The two locks of another layer.
            clickCell(dlg, 20, 2);
            EXPECT_EQ(l->GetCheck(20, 2), 1);
            clickCell(dlg, 20, 3);
            EXPECT_EQ(l->GetCheck(20, 3), 1);
            EXPECT_EQ(l->GetCheck(20, 2), 0);
            clickCell(dlg, 20, 2);
            EXPECT_EQ(l->GetCheck(20, 2), 1);
            EXPECT_EQ(l->GetCheck(20, 3), 0);
            // Checks cleared in the list just before are inverted and kept by a range.
            clickCell(dlg, 30, 0);
            clickCell(dlg, 31, 0);
            EXPECT_EQ(l->GetCheck(30, 0), 0);
            click(dlg, CDlgLayerFilter::IDC_INVERT);
            EXPECT_EQ(l->GetCheck(30, 0), 1);
            EXPECT_EQ(l->GetCheck(32, 0), 0);
            clickCell(dlg, 33, 0);
            click(dlg, CDlgLayerFilter::IDC_SHOW_RANGE); // "9-3" again
            EXPECT_EQ(l->GetCheck(33, 0), 1);
            EXPECT_EQ(l->GetCheck(34, 0), 0);
            click(dlg, CDlgLayerFilter::IDC_INVERT);
            click(dlg, CDlgLayerFilter::IDC_HIDE_RANGE); // and hidden again
            click(dlg, IDOK);
            return 0;
        },
        [](CDlgLayerRange& r) {
            dynamic_cast<QLineEdit*>(r.GetDlgItem(CDlgLayerRange::IDC_RANGE))->setText(u"9-3"_s);
            QTest::mouseClick(r.GetDlgItem(IDOK), Qt::LeftButton);
            return 0;
        });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(d.m_bChanged, 1);
    EXPECT_EQ(layers()[4].m_byStatus, 0);
    EXPECT_EQ(layers()[2].m_byStatus, CZlLayer::ST_HIDDEN);
    EXPECT_EQ(layers()[20].m_byStatus, CZlLayer::ST_BACK);
    EXPECT_EQ(layers()[9].m_byStatus, 0);
    EXPECT_EQ(CDlgLayerRange::RememberedRange(), u"9-3"_s);
    CDlgLayerRange::RememberedRange() = u"1-255"_s;
}

TEST_F(LayerDialog, OkWithoutChangeAndCancelLeaveTheDrawing) {
    layers()[6].m_byStatus = CZlLayer::ST_ONLY;
    layers()[7].m_byStatus = CZlLayer::ST_HIDDEN;
    const char16_t name[] = u"外形";
    std::copy(std::begin(name), std::end(name), layers()[1].m_szName);
    m_base.ckGetCZlEnv()->m_byConfCSw = 1;
    for (int view : {0, 1}) {
        SCOPED_TRACE(view);
        const DrawingState before(m_base);
        CDlgLayerFilter ok;
        prepare(ok, 3, view);
        EXPECT_EQ(run(ok,
                      [](CDlgLayerFilter& dlg) {
                          click(dlg, IDOK);
                          return 0;
                      }),
                  IDOK);
        EXPECT_EQ(ok.m_bChanged, 0);
        EXPECT_TRUE(DrawingState(m_base) == before);

        CDlgLayerFilter cancel;
        prepare(cancel, 3, view);
        EXPECT_EQ(run(cancel,
                      [](CDlgLayerFilter& dlg) {
                          click(dlg, CDlgLayerFilter::IDC_HIDE_ALL);
                          click(dlg, CDlgLayerFilter::IDC_BACK_SW);
                          click(dlg, CDlgLayerFilter::IDC_MARKUP_SW);
                          dlg.ChangeActiveLayer(40);
                          click(dlg, IDCANCEL);
                          return 0;
                      }),
                  IDCANCEL);
        EXPECT_TRUE(DrawingState(m_base) == before);
    }
    // An active layer hidden at OK is refused with 2114.
    CDlgLayerFilter hidden;
    prepare(hidden, 3, 1);
    run(hidden, [](CDlgLayerFilter& dlg) {
        dlg.m_pWork[2].m_byStatus |= CZlLayer::ST_HIDDEN;
        dlg.DoScroll(16, 1); // the page no longer holds it
        click(dlg, IDOK);
        EXPECT_TRUE(dlg.isVisible());
        return int(IDCANCEL);
    });
    EXPECT_EQ(messageIds(), std::vector<unsigned>{2114});
}

TEST_F(LayerDialog, ImageListPagesByFourAndEightEndingAtTheMarkupPage) {
    CDlgLayerFilter d;
    prepare(d, 10, 1);
    run(d, [&](CDlgLayerFilter& dlg) {
        auto* bar = dynamic_cast<QScrollBar*>(dlg.GetDlgItem(CDlgLayerFilter::IDC_SCROLL));
        EXPECT_FALSE(list(dlg)->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.m_nTopRow, 8); // (10 - 1) rounded down to four
        EXPECT_EQ(dlg.m_nTopMax, 248);
        EXPECT_EQ(bar->maximum(), 248);
        struct Step {
            Qt::Key key;
            int top;
        } steps[] = {{Qt::Key_Home, 0},       {Qt::Key_PageDown, 8}, {Qt::Key_Down, 12}, {Qt::Key_Up, 8},
                     {Qt::Key_PageUp, 0},     {Qt::Key_Up, 0},       {Qt::Key_End, 248}, {Qt::Key_Down, 248},
                     {Qt::Key_PageDown, 248}, {Qt::Key_Up, 244}};
        for (const Step& s : steps) {
            QTest::keyClick(bar, s.key);
            EXPECT_EQ(dlg.m_nTopRow, s.top) << s.key;
        }
        dlg.OnVScroll(4, 101);
        EXPECT_EQ(dlg.m_nTopRow, 100);
        dlg.OnMouseWheel(0, -120, CPoint());
        EXPECT_EQ(dlg.m_nTopRow, 104);
        QTest::keyClick(bar, Qt::Key_End);
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(box(dlg, k)->text(), u"表示(%1)"_s.arg(249 + k));
        EXPECT_EQ(box(dlg, 7)->text(), u"ﾏｰｸｱｯﾌﾟ"_s);
        // The markup box drives the markup switch.
        EXPECT_TRUE(box(dlg, 7)->isChecked());
        QTest::mouseClick(box(dlg, 7), Qt::LeftButton);
        EXPECT_EQ(dlg.m_bHideMarkup, 1);

        // A range 1-3 while rows 8-15 are shown changes no box of the page.
        QTest::keyClick(bar, Qt::Key_Home);
        QTest::keyClick(bar, Qt::Key_PageDown);
        QTest::mouseClick(box(dlg, 3), Qt::LeftButton); // layer 12 hidden
        dlg.SetCheck(0, u"1-3"_s);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(box(dlg, k)->isChecked(), k != 3) << k;
        // Clicking layer 13's thumbnail makes it active and shows it.
        QTest::mouseClick(box(dlg, 4), Qt::LeftButton);
        EXPECT_FALSE(box(dlg, 4)->isChecked());
        QTest::mouseClick(dlg.GetDlgItem(CDlgLayerFilter::kImageIds[4]), Qt::LeftButton);
        EXPECT_EQ(dlg.m_nActiveLayer, 13);
        EXPECT_TRUE(box(dlg, 4)->isChecked());
        // The active layer's box cannot be cleared, not by hide all nor invert either.
        QTest::mouseClick(box(dlg, 4), Qt::LeftButton);
        EXPECT_TRUE(box(dlg, 4)->isChecked());
        click(dlg, CDlgLayerFilter::IDC_HIDE_ALL);
        click(dlg, CDlgLayerFilter::IDC_INVERT);
        EXPECT_TRUE(box(dlg, 4)->isChecked());
        click(dlg, CDlgLayerFilter::IDC_SHOW_ALL);
        QTest::mouseClick(box(dlg, 3), Qt::LeftButton); // layer 12 hidden again

        const QImage shot = dlg.grab().toImage();
        EXPECT_TRUE(shot.save(tvtest::artifactPath(u"layer_filter_images.png"_s)));

        // Switching to the comment list keeps the box's change.
        QTest::mouseClick(dlg.GetDlgItem(CDlgLayerFilter::IDC_VIEW_CMT), Qt::LeftButton);
        EXPECT_TRUE(list(dlg)->isVisibleTo(&dlg));
        EXPECT_EQ(list(dlg)->GetCheck(11, 0), 0);
        EXPECT_EQ(list(dlg)->GetCheck(12, 0), 1);
        const QImage listShot = dlg.grab().toImage();
        EXPECT_TRUE(listShot.save(tvtest::artifactPath(u"layer_filter_comments.png"_s)));
        click(dlg, IDOK);
        return 0;
    });
    EXPECT_EQ(layers()[11].m_byStatus, CZlLayer::ST_HIDDEN);
    EXPECT_EQ(layers()[12].m_byStatus, 0);
    EXPECT_EQ(m_base.ckGetCZlEnv()->m_byMarkupSw, 1);
}

TEST_F(LayerDialog, MarkupThumbnailLeavesTheDrawingUntouched) {
    CKDReg2D drawBefore, allBefore;
    drawBefore.kPreReg();
    allBefore.kPreReg();
    ASSERT_TRUE(grp()->ckGetReg2D_DrawLayer(&drawBefore));
    grp()->ckGetReg2D(&allBefore);
    const CKDReg2D arcBefore = m_arc->m_reg;
    ASSERT_GT(arcBefore.vmax.x - arcBefore.vmin.x, 39.0); // the arc's region is computed
    const DrawingState before(m_base);
    CDlgLayerFilter d;
    prepare(d, 1, 1);
    run(d, [&](CDlgLayerFilter& dlg) {
        const QImage markups = dlg.LayerImage(255, QSize(100, 80));
        const QImage layer2 = dlg.LayerImage(1, QSize(100, 80));
        const QImage empty = dlg.LayerImage(50, QSize(100, 80));
        // The markup picture holds the markup's colour only; an unused layer only the background.
        const QRgb bkg = tvui::toQColor(CKUi::sm_rgbBkg).rgb();
        const QRgb markupColour = tvui::toQColor(MCOLOR(5).Rgb(0)).rgb();
        auto count = [](const QImage& img, QRgb c) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += img.pixel(x, y) == c;
            return n;
        };
        EXPECT_GT(count(markups, markupColour), 20);
        EXPECT_EQ(count(markups, markupColour) + count(markups, bkg), 100 * 80);
        EXPECT_EQ(count(empty, bkg), 100 * 80);
        EXPECT_GT(count(layer2, tvui::toQColor(MCOLOR(3).Rgb(0)).rgb()), 20);
        // Layer 3's arc keeps its shape (the 100 x 60 extent at one pixel per millimetre puts
        // (x, y) at (x, 70 - y)): its top is drawn, the middle of its chord is not.
        const QImage layer3 = dlg.LayerImage(2, QSize(100, 80));
        const QRgb arcColour = tvui::toQColor(MCOLOR(6).Rgb(0)).rgb();
        auto arcNear = [&](int x, int y) {
            return count(layer3.copy(x - 1, y - 1, 3, 3), arcColour) > 0;
        };
        EXPECT_TRUE(arcNear(50, 20));
        EXPECT_TRUE(arcNear(36, 26));
        EXPECT_FALSE(arcNear(50, 40));
        EXPECT_FALSE(arcNear(40, 40));
        // The first page as a person sees it: layers 1-3 drawn, layer 1 active (sunken).
        QScrollBar* bar = dynamic_cast<QScrollBar*>(dlg.GetDlgItem(CDlgLayerFilter::IDC_SCROLL));
        QTest::keyClick(bar, Qt::Key_Home);
        EXPECT_TRUE(dlg.grab().toImage().save(tvtest::artifactPath(u"layer_filter_page0.png"_s)));
        QTest::keyClick(bar, Qt::Key_End);
        EXPECT_TRUE(dlg.grab().toImage().save(tvtest::artifactPath(u"layer_filter_markup_page.png"_s)));
        // Cached: the same picture is given back.
        EXPECT_EQ(dlg.LayerImage(255, QSize(10, 10)).size(), QSize(100, 80));
        return int(IDCANCEL);
    });
    EXPECT_TRUE(DrawingState(m_base) == before);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(layers()[i].m_byStatus, 0) << i;
    CKDReg2D drawAfter, allAfter;
    drawAfter.kPreReg();
    allAfter.kPreReg();
    grp()->ckGetReg2D_DrawLayer(&drawAfter);
    grp()->ckGetReg2D(&allAfter);
    auto same = [](const tagDREG2D& a, const tagDREG2D& b) {
        return a.vmin.x == b.vmin.x && a.vmin.y == b.vmin.y && a.vmax.x == b.vmax.x && a.vmax.y == b.vmax.y;
    };
    EXPECT_TRUE(same(drawAfter, drawBefore));
    EXPECT_TRUE(same(allAfter, allBefore));
    EXPECT_TRUE(same(m_arc->m_reg, arcBefore));
}

// While the drawing hides its markups the markup thumbnail still shows them, a layer's
// thumbnail never does, and the drawing keeps its switch.
TEST_F(LayerDialog, MarkupThumbnailWhileTheDrawingHidesMarkups) {
    m_base.ckGetCZlEnv()->m_byMarkupSw = 1;
    const DrawingState before(m_base);
    CDlgLayerFilter d;
    prepare(d, 1, 1);
    run(d, [&](CDlgLayerFilter& dlg) {
        const QRgb markupColour = tvui::toQColor(MCOLOR(5).Rgb(0)).rgb();
        auto count = [](const QImage& img, QRgb c) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    n += img.pixel(x, y) == c;
            return n;
        };
        EXPECT_GT(count(dlg.LayerImage(255, QSize(100, 80)), markupColour), 20);
        EXPECT_EQ(count(dlg.LayerImage(1, QSize(100, 80)), markupColour), 0);
        return int(IDCANCEL);
    });
    EXPECT_TRUE(DrawingState(m_base) == before);
    EXPECT_EQ(m_base.ckGetCZlEnv()->m_byMarkupSw, 1);
}

TEST_F(LayerDialog, RangeDialogRefusesBadTextsAndRemembersGoodOnes) {
    CDlgLayerRange::RememberedRange() = u"1-255"_s;
    struct Case {
        QString text;
        int result;
        std::vector<unsigned> messages;
        QString remembered;
    } cases[] = {
        {u"2-9,20-"_s, IDOK, {}, u"2-9,20-"_s}, {u"9-2"_s, IDOK, {}, u"9-2"_s},
        {u"a"_s, IDCANCEL, {2115}, u"9-2"_s},   {u"1--5"_s, IDCANCEL, {2115}, u"9-2"_s},
        {u"0"_s, IDCANCEL, {2116}, u"9-2"_s},   {u"3-256"_s, IDCANCEL, {2116}, u"9-2"_s},
        {u""_s, IDCANCEL, {}, u"9-2"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_messages.clear();
        CDlgLayerRange r;
        r.m_pszTitle = u"レイヤ任意非表示";
        plat::setModalDialogHandler([&](const plat::ModalDialogRequest&) {
            auto* e = dynamic_cast<QLineEdit*>(r.GetDlgItem(CDlgLayerRange::IDC_RANGE));
            EXPECT_EQ(e->text(), CDlgLayerRange::RememberedRange());
            EXPECT_EQ(r.windowTitle(), u"レイヤ任意非表示"_s);
            e->setText(c.text);
            QTest::mouseClick(r.GetDlgItem(IDOK), Qt::LeftButton);
            if (r.isVisible()) {
                EXPECT_EQ(e->text(), CDlgLayerRange::RememberedRange()); // shown again after a refusal
                return int(IDCANCEL);
            }
            return 0;
        });
        EXPECT_EQ(r.DoModal(), c.result);
        plat::setModalDialogHandler({});
        EXPECT_EQ(messageIds(), c.messages);
        EXPECT_EQ(CDlgLayerRange::RememberedRange(), c.remembered);
    }
    CDlgLayerRange::RememberedRange() = u"1-255"_s;
}

TEST_F(LayerDialog, CommentFilesInBothEncodingsReadTheLastLineWithoutLineEnd) {
    const QString fifty(50, u'字');
    const QString text = u"300,abc\r\nno comma\r\n12,a,b,c\r\n7,"_s + fifty + u"\r\n0,zero\r\n9,最後"_s;
    const QString dir = home();
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QByteArray sjis = plat::fromUnicode(text, plat::CP_SJIS);
    for (const auto& [name, bytes] : {std::pair{u"u16.csv"_s, utf16}, std::pair{u"sj.TXT"_s, sjis}}) {
        SCOPED_TRACE(name.toStdString());
        QFile f(dir + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        CDlgLayerFilter d;
        prepare(d, 1, 0);
        answerFile(f.fileName(), 1);
        run(d, [&](CDlgLayerFilter& dlg) {
            click(dlg, CDlgLayerFilter::IDC_CMT_READ);
            CkEditListCtrl* l = list(dlg);
            EXPECT_EQ(l->GetItemText(11, 5), u"a,b,c"_s);
            EXPECT_EQ(l->GetItemText(6, 5), fifty.left(40));
            EXPECT_EQ(l->GetItemText(8, 5), u"最後"_s);
            EXPECT_EQ(l->GetItemText(0, 5), QString());
            click(dlg, IDOK);
            return 0;
        });
        EXPECT_EQ(QString::fromUtf16(layers()[11].m_szName), u"a,b,c"_s);
        EXPECT_EQ(QString::fromUtf16(layers()[8].m_szName), u"最後"_s);
        EXPECT_EQ(messageIds(), std::vector<unsigned>{});
        for (CZlLayer& l : std::span(layers(), 255))
            std::fill(std::begin(l.m_szName), std::end(l.m_szName), u'\0');
    }
    EXPECT_EQ(m_fileFilters.value(0), u"CSVﾌｧｲﾙ(*.csv)|*.csv|ﾃｷｽﾄ ﾌｧｲﾙ(*.txt)|*.txt||"_s);

    // Writing: code page 932 for filters 1 and 2, UTF-16 with its mark for 3 and 4; one line per layer.
    const char16_t name[] = u"外形線";
    std::copy(std::begin(name), std::end(name), layers()[1].m_szName);
    for (int filter : {1, 3}) {
        const QString path = dir + u"/out%1.csv"_s.arg(filter);
        CDlgLayerFilter d;
        prepare(d, 1, 1);
        answerFile(path, filter);
        run(d, [&](CDlgLayerFilter& dlg) {
            click(dlg, CDlgLayerFilter::IDC_CMT_WRITE);
            return int(IDCANCEL);
        });
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString read =
            filter == 3 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                             (bytes.size() - 2) / 2)
                        : plat::toUnicode(bytes, plat::CP_SJIS);
        if (filter == 3) EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
        EXPECT_TRUE(read.startsWith(u"1,\r\n2,外形線\r\n3,\r\n"_s));
        EXPECT_TRUE(read.endsWith(u"255,\r\n"_s));
        EXPECT_EQ(read.count(u"\r\n"_s), 255);
    }
    // A folder, a file over the size cap and a missing file are refused with 1002.
    m_messages.clear();
    QFile big(dir + u"/big.csv"_s);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(17 * 1024 * 1024));
    big.close();
    for (const QString& bad : {dir, big.fileName(), dir + u"/missing.csv"_s}) {
        CDlgLayerFilter d;
        prepare(d, 1, 0);
        answerFile(bad, 1);
        run(d, [&](CDlgLayerFilter& dlg) {
            click(dlg, CDlgLayerFilter::IDC_CMT_READ);
            return int(IDCANCEL);
        });
    }
    EXPECT_EQ(messageIds(), (std::vector<unsigned>{1002, 1002, 1002}));
    // A write that fails is reported with 1002 too.
    m_messages.clear();
    CDlgLayerFilter w;
    prepare(w, 1, 0);
    answerFile(dir + u"/no/folder/out.csv"_s, 3);
    run(w, [&](CDlgLayerFilter& dlg) {
        click(dlg, CDlgLayerFilter::IDC_CMT_WRITE);
        return int(IDCANCEL);
    });
    EXPECT_EQ(messageIds(), std::vector<unsigned>{1002});
}

TEST_F(LayerDialog, CommentTextLines) {
    std::vector<CZlLayer> work(255);
    EXPECT_EQ(CDlgLayerFilter::ApplyCommentText(u"1,a\n2,b\r\n\r\n-3,c\n 4 ,d\n256,e\n5"_s, work.data()), 3);
    EXPECT_EQ(QString::fromUtf16(work[0].m_szName), u"a"_s);
    EXPECT_EQ(QString::fromUtf16(work[1].m_szName), u"b"_s);
    EXPECT_EQ(QString::fromUtf16(work[3].m_szName), u"d"_s);
    // A comment ending in a surrogate pair at the limit keeps the pair whole.
    const QString pairs = QString(39, u'x') + u"𠀋"_s;
    EXPECT_EQ(CDlgLayerFilter::ApplyCommentText(u"6,"_s + pairs, work.data()), 1);
    EXPECT_EQ(QString::fromUtf16(work[5].m_szName), QString(39, u'x'));
}

TEST_F(LayerDialog, LayerColourFileRoundTripDefaultsAndFailedWrite) {
    const QString path = home() + u"/colours.LC13"_s;
    CDlgLayerFilter w;
    prepare(w, 1, 0);
    run(w, [&](CDlgLayerFilter& dlg) {
        dlg.m_bBackColor = 1;
        dlg.m_bOnlyColor = 0;
        dlg.m_bConfColor = 1;
        dlg.m_bHideMarkup = 1;
        dlg.m_clrBack = MCOLOR(200);
        dlg.m_clrOnly = MCOLOR(260);
        dlg.UpdateData(FALSE);
        for (int r = 0; r < 255; ++r)
            list(dlg)->SetColor(r, 4, 1 + (r * 7) % 263);
        answerFile(path, 1);
        click(dlg, CDlgLayerFilter::IDC_COL_WRITE);
        return int(IDCANCEL);
    });
    EXPECT_EQ(m_fileFilters.value(0), u"ﾚｲﾔ色設定ﾌｧｲﾙ(*.lc13)|*.lc13||"_s);
    EXPECT_EQ(m_fileDefExt.value(0), u".LC13"_s);
    // The keys in the order of the file's table.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    f.close();
    const QString file =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
    qsizetype at = -1;
    for (const char16_t* key : {u"BackSSw=1", u"OnlySSw=0", u"ConfCSw=1", u"MarkupSw=1", u"ColBack=",
                                u"ColOnly=", u"ColConf001=1", u"ColConf255="}) {
        const qsizetype next = file.indexOf(QString::fromUtf16(key));
        EXPECT_GT(next, at) << QString::fromUtf16(key).toStdString();
        at = next;
    }

    // Read back into a dialog with other values: everything comes back, the drawing takes it on OK.
    CDlgLayerFilter r;
    prepare(r, 1, 1);
    run(r, [&](CDlgLayerFilter& dlg) {
        answerFile(path, 1);
        click(dlg, CDlgLayerFilter::IDC_COL_READ);
        EXPECT_EQ(dlg.m_bBackColor, 1);
        EXPECT_EQ(dlg.m_bOnlyColor, 0);
        EXPECT_EQ(dlg.m_bConfColor, 1);
        EXPECT_EQ(dlg.m_bHideMarkup, 1);
        EXPECT_TRUE(dlg.m_clrBack == MCOLOR(200));
        EXPECT_TRUE(dlg.m_clrOnly == MCOLOR(260));
        EXPECT_TRUE(dlg.GetDlgItem(CDlgLayerFilter::IDC_BACK_COLOR)->isEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(CDlgLayerFilter::IDC_ONLY_COLOR)->isEnabled());
        click(dlg, IDOK);
        return 0;
    });
    EXPECT_EQ(r.m_bChanged, 1);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(layers()[i].m_dwColor, DWORD(1 + (i * 7) % 263)) << i;
    const CZlEnv* env = m_base.ckGetCZlEnv();
    EXPECT_EQ(env->m_byBackSSw, 1);
    EXPECT_EQ(env->m_byOnlySSw, 0);
    EXPECT_TRUE(env->m_mcColOnly == MCOLOR(260));

    // A file without some keys: their defaults (layer 17: colour 9).
    const QString partial = home() + u"/partial.lc13"_s;
    QFile p(partial);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    const QString body = u"[LAYERC]\r\nOnlySSw=1\r\nColConf016=100\r\nColConf018=101\r\n"_s;
    p.write("\xFF\xFE", 2);
    p.write(reinterpret_cast<const char*>(body.utf16()), body.size() * 2);
    p.close();
    LayerColourSet set;
    CkProfileLayerValue reader;
    ASSERT_EQ(reader.ReadDialogData(partial, set), 1);
    EXPECT_EQ(set.backSw, 0);
    EXPECT_EQ(set.onlySw, 1);
    EXPECT_TRUE(set.colBack == MCOLOR(1));
    EXPECT_EQ(set.colours[15], 100u);
    EXPECT_EQ(set.colours[16], 9u);
    EXPECT_EQ(set.colours[17], 101u);
    EXPECT_EQ(set.colours[0], 1u);
    EXPECT_EQ(set.colours[8], 256u);
    EXPECT_EQ(set.colours[254], 247u);
    EXPECT_EQ(CkProfileLayerValue().ReadDialogData(home(), set), 0); // a folder is no file

    // A write that fails shows 2105 with the path.
    m_messages.clear();
    const QString blocked = home() + u"/no/such/folder/x.LC13"_s;
    CDlgLayerFilter bad;
    prepare(bad, 1, 0);
    run(bad, [&](CDlgLayerFilter& dlg) {
        answerFile(blocked, 1);
        click(dlg, CDlgLayerFilter::IDC_COL_WRITE);
        return int(IDCANCEL);
    });
    ASSERT_EQ(messageIds(), std::vector<unsigned>{2105});
    EXPECT_TRUE(m_messages[0].second.startsWith(blocked)) << m_messages[0].second.toStdString();
}

TEST_F(LayerDialog, CommentEditCutsLongTextsAndKeepsTheActiveLayersComment) {
    CDlgLayerFilter d;
    prepare(d, 4, 1);
    run(d, [&](CDlgLayerFilter& dlg) {
        QApplication::setActiveWindow(&dlg);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        auto* edit = dynamic_cast<CqnEdit*>(dlg.GetDlgItem(CDlgLayerFilter::IDC_COMMENT));
        edit->setFocus();
        edit->setText(QString(45, u'c'));
        dlg.GetDlgItem(CDlgLayerFilter::IDC_ACTIVE)->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(messageIds(), std::vector<unsigned>{2165});
        EXPECT_EQ(edit->text(), QString(40, u'c'));
        dlg.GetDlgItem(CDlgLayerFilter::IDC_ACTIVE)->setFocus();
        QCoreApplication::processEvents();
        click(dlg, IDOK);
        return 0;
    });
    EXPECT_EQ(QString::fromUtf16(layers()[3].m_szName), QString(40, u'c'));
}

TEST_F(LayerDialog, TypedNumberAndDoubleClickedRowBecomeActiveCommentsEditInPlace) {
    const char16_t name[] = u"寸法";
    std::copy(std::begin(name), std::end(name), layers()[76].m_szName);
    layers()[76].m_byStatus = CZlLayer::ST_HIDDEN | CZlLayer::ST_ONLY;
    CDlgLayerFilter d;
    prepare(d, 1, 1);
    run(d, [&](CDlgLayerFilter& dlg) {
        QApplication::setActiveWindow(&dlg);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        auto* active = dynamic_cast<QLineEdit*>(dlg.GetDlgItem(CDlgLayerFilter::IDC_ACTIVE));
        auto* comment = dynamic_cast<QLineEdit*>(dlg.GetDlgItem(CDlgLayerFilter::IDC_COMMENT));
        active->setFocus();
        active->selectAll();
        QTest::keyClicks(active, u"77"_s);
        comment->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.m_nActiveLayer, 77);
        EXPECT_EQ(comment->text(), u"寸法"_s);
        // Out of range: the active layer stays and the edit shows it again.
        active->setFocus();
        active->selectAll();
        QTest::keyClicks(active, u"999"_s);
        comment->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.m_nActiveLayer, 77);
        EXPECT_EQ(active->text(), u"77"_s);

        // In the comment list a double click on a comment makes its row active and edits it.
        QTest::mouseClick(dlg.GetDlgItem(CDlgLayerFilter::IDC_VIEW_CMT), Qt::LeftButton);
        CkEditListCtrl* l = list(dlg);
        EXPECT_EQ(l->GetCheck(76, 0), 1);
        EXPECT_EQ(l->GetCheck(76, 3), 0);
        l->EnsureVisible(30, FALSE);
        CRect cell;
        EXPECT_TRUE(l->GetSubItemRect(30, 5, &cell));
        QTest::mouseDClick(l, Qt::LeftButton, {}, cell.toQRect().center());
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.m_nActiveLayer, 31);
        if (!l->GetEdit() || !l->GetEdit()->isVisible()) {
            ADD_FAILURE() << "no editor";
            return int(IDCANCEL);
        }
        QTest::keyClicks(l->GetEdit(), u"CL-1"_s);
        QTest::keyClick(l->GetEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(l->GetItemText(30, 5), u"CL-1"_s);
        click(dlg, IDOK);
        return 0;
    });
    EXPECT_EQ(d.m_nActiveLayer, 31);
    EXPECT_EQ(QString::fromUtf16(layers()[30].m_szName), u"CL-1"_s);
    EXPECT_EQ(layers()[76].m_byStatus, 0); // made active once: shown and unlocked
}

} // namespace
