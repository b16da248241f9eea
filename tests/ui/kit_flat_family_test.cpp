// The two-part button family apart from the colour button: captions of the layer, pen,
// coordinate-mode, line-type and text-menu buttons, the line-type table replaced, the pen and
// line-type menus' items, and the picture list with its face. Menus are chosen with real clicks.

#include "platform/key_state.h"
#include "tests/support/test_env.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/line_sample.h"
#include "ui/kit/or_btn_family.h"
#include "ui/kit/style_combos.h"
#include "ui/kit/win_msg.h"

#include <QAction>
#include <QFontDatabase>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace tvtest;

QStringList textsOf(const QMenu* m) {
    QStringList t;
    for (const QAction* a : m->actions()) t << a->text();
    return t;
}

class Family : public ::testing::Test {
protected:
    void SetUp() override {
        cursorAway();
        plat::clearKeyState();
        bar.show();
    }
    template <class B> B* make(int id, int width = 80, int height = 23) {
        auto* b = new B;
        b->Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + width, 10 + height), &bar, UINT(id));
        return b;
    }
    // Clicks the button (x: where) and then item `item` of the shown menu (-1: Escape).
    template <class M = QMenu> void choose(CorBtn2Part* b, int item, const char* png = nullptr, int x = -1) {
        whenShown<M>([item, png](M* m) {
            if (png) m->grab().save(artifactPath(png));
            if (item < 0 || item >= m->actions().size()) {
                QTest::keyClick(m, Qt::Key_Escape);
                return;
            }
            const QPoint at = m->actionGeometry(m->actions()[item]).center();
            QTest::mouseMove(m, at);
            QTest::mouseClick(m, Qt::LeftButton, {}, at);
        });
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(x < 0 ? b->width() - 3 : x, b->height() / 2));
        b->FireTimer(OR2_TIMER_MENULOCK);
    }
    size_t notes() {
        QCoreApplication::sendPostedEvents();
        return bar.seen.size();
    }
    HostBar bar;
};

TEST_F(Family, CaptionsFollowTheSelection) {
    std::unique_ptr<CorBtnLayer> layer(make<CorBtnLayer>(740));
    std::unique_ptr<CorBtnLinPen> pen(make<CorBtnLinPen>(741));
    std::unique_ptr<CorBtnRCMode> rc(make<CorBtnRCMode>(742));
    std::unique_ptr<CorBtnXYMode> xy(make<CorBtnXYMode>(743));
    EXPECT_EQ(layer->GetCaption(), "L1");
    EXPECT_EQ(pen->GetCaption(), "ペン１");
    EXPECT_EQ(rc->GetCaption(), "実");
    EXPECT_EQ(xy->GetCaption(), "絶対座標");
    EXPECT_EQ(textsOf(layer->GetMenu()), QStringList({"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9"}));
    EXPECT_EQ(textsOf(rc->GetMenu()), QStringList({"実要素", "仮要素"}));
    EXPECT_EQ(textsOf(xy->GetMenu()), QStringList({"絶対座標", "相対座標"}));
    EXPECT_EQ(tvui::GetDlgCtrlID(layer->GetMenu()->actions().last()), 108);

    const struct {
        CorBtn2Part* button;
        int index;
        const char* caption;
    } cases[] = {{layer.get(), 4, "L5"}, {layer.get(), 8, "L9"}, {pen.get(), 2, "ペン３"}, {pen.get(), 7, "ペン８"},
                 {rc.get(), 1, "仮"}, {rc.get(), 0, "実"}, {xy.get(), 1, "相対座標"}, {xy.get(), 0, "絶対座標"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(tvui::SendMessage(c.button, CB_SETCURSEL, WPARAM(c.index)), c.index);
        EXPECT_EQ(c.button->GetCaption(), c.caption);
    }
    // Out of range: no selection, the caption stays.
    EXPECT_EQ(tvui::SendMessage(layer.get(), CB_SETCURSEL, 9), -1);
    EXPECT_EQ(layer->GetCaption(), "L9");

    // A real choice in the plain menu of the coordinate mode.
    choose(rc.get(), 1, "flat_family_rc_menu.png");
    EXPECT_EQ(rc->GetCurSel(), 1);
    EXPECT_EQ(rc->GetCaption(), "仮");
    ASSERT_EQ(notes(), 1u);
    EXPECT_EQ(bar.seen[0].id, 742u);
    EXPECT_EQ(bar.seen[0].code, OR2N_COMMAND);
}

TEST_F(Family, TheLineTypeCaptionNamesTheChosenItemsLineType) {
    std::unique_ptr<CorBtnLinType> b(make<CorBtnLinType>(750, 110));
    EXPECT_EQ(b->GetCaption(), "実線");
    b->SetLineTypeTab(16);
    EXPECT_EQ(b->GetItemCount(), 16);
    // Called again the items are replaced, not added to.
    static const int table[4] = {3, 20, 9, -1};
    b->SetLineTypeTab(4, table);
    EXPECT_EQ(b->GetItemCount(), 4);
    ASSERT_EQ(b->GetMenu()->actions().size(), 4);
    EXPECT_EQ(textsOf(b->GetMenu()), QStringList({"短一点鎖線", "20", "ﾕｰｻﾞｰ定義2", "-1"}));
    EXPECT_EQ(tvui::GetDlgCtrlID(b->GetMenu()->actions()[3]), 103);

    // The caption is the name the chosen item shows (not the name at the item's position).
    const struct {
        int index;
        const char* caption;
    } cases[] = {{2, "ﾕｰｻﾞｰ定義2"}, {0, "短一点鎖線"}, {1, "20"}, {3, "-1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        tvui::SendMessage(b.get(), CB_SETCURSEL, WPARAM(c.index));
        EXPECT_EQ(b->GetCaption(), c.caption);
    }
    // With a real click on the shown menu.
    choose<CorMenuLinType>(b.get(), 2, "flat_family_lintype_menu.png");
    EXPECT_EQ(b->GetCurSel(), 2);
    EXPECT_EQ(b->GetCaption(), "ﾕｰｻﾞｰ定義2");
    EXPECT_EQ(notes(), 1u);
    b->grab().save(artifactPath("flat_family_lintype.png"));
}

TEST_F(Family, LineTypeItemsShowTheNameAndASampleLine) {
    CorMenuLinType menu;
    static const int numbers[3] = {0, 2, 17};
    for (int i = 0; i < 3; ++i) {
        QAction* a = menu.addAction(tvui::LineTypeName(numbers[i]));
        tvui::SetDlgCtrlID(a, 100 + i);
        a->setData(numbers[i]);
    }
    const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    int widest = 0;
    for (int i = 0; i < 16; ++i) widest = std::max(widest, fm.horizontalAdvance(tvui::LineTypeName(i)));
    EXPECT_EQ(menu.MeasureItem(menu.actions()[0]).width(), widest + 4 + CorMenuLinType::kSampleWidth);
    menu.adjustSize();
    const QImage img = menu.grab().toImage();
    img.save(artifactPath("flat_family_lintype_items.png"));
    const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(numbers[i]);
        const QRect r = menu.actionGeometry(menu.actions()[i]);
        // The sample: along the middle from 4 pixels right of the name area to 4 before the end.
        int inked = 0;
        const int x0 = r.right() + 1 - CorMenuLinType::kSampleWidth + 4, x1 = r.right() + 1 - 4;
        for (int x = x0; x < x1; ++x) inked += at(img, x, r.center().y()) == ink || at(img, x, r.top() + r.height() / 2) == ink;
        if (numbers[i] == 2)
            EXPECT_LT(inked, x1 - x0) << "dotted";
        else
            EXPECT_EQ(inked, x1 - x0) << "solid";
        EXPECT_NE(at(img, x0 - 2, r.top() + r.height() / 2), ink);
        EXPECT_NE(at(img, x1 + 1, r.top() + r.height() / 2), ink);
    }
}

TEST_F(Family, TextMenuLinesBecomeItemsAndTheCaptionStopsAtATab) {
    std::unique_ptr<CorBtnMenu> b(make<CorBtnMenu>(760));
    EXPECT_EQ(b->GetCaption(), "");
    ASSERT_EQ(b->GetMenu()->actions().size(), 1);
    EXPECT_EQ(tvui::GetDlgCtrlID(b->GetMenu()->actions()[0]), 100);

    const struct {
        const char* text;
        int selection;
        QStringList items;
        int sel;
        const char* caption;
    } steps[] = {
        {"一\tA\n二\tB\n", 1, {"一\tA", "二\tB"}, 1, "二"},
        {"三\n四\n", 5, {"三", "四"}, 1, "四"},      // out of range: the old selection stays
        {"五\n\n六", 0, {"五", "", "六"}, 0, "五"},  // an empty line in the middle stays
        {"七", 2, {"七"}, 0, "七"},
        {"", 0, {}, 0, " "},                          // nothing: no items, a blank caption
        {"\n", 0, {""}, 0, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        b->SetMenuText(QString::fromUtf8(s.text), s.selection);
        EXPECT_EQ(textsOf(b->GetMenu()), s.items);
        EXPECT_EQ(b->GetItemCount(), s.items.size());
        EXPECT_EQ(b->GetCurSel(), s.sel);
        EXPECT_EQ(b->GetCaption(), s.caption);
    }
    // A long line is cut at 1024 characters.
    b->SetMenuText(QString(1500, QChar(u'x')), 0);
    EXPECT_EQ(b->GetCaption().size(), 1024);

    b->SetMenuText(QStringLiteral("甲\n乙\n丙"), 0);
    choose(b.get(), 2, nullptr, 10);
    EXPECT_EQ(b->GetCaption(), "丙");
    EXPECT_EQ(notes(), 1u);
}

TEST_F(Family, PenItemsShowNameColourAndWidth) {
    std::unique_ptr<CorBtnLinPen> b(make<CorBtnLinPen>(770));
    MCOLOR colours[8];
    double widths[8];
    for (int i = 0; i < 8; ++i) {
        colours[i].setRgb(RGB(30 * i, 200 - 20 * i, 90), 0, 1);
        widths[i] = 0.13 + 0.1 * i;
    }
    b->SetPenInf(colours, widths);
    CorMenuPenList* menu = b->GetPenMenu();
    const QSize item = menu->MeasureItem(menu->actions()[0]);
    // The check-mark width the system adds to an owner-drawn item.
    EXPECT_EQ(item, CkPenComboBox::EntrySize(widths) +
                        QSize(menu->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, menu), 0));
    {
        // The width text drawn after the name box, the swatch and a gap fits in the item.
        const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        const int textLeft = 1 + fm.horizontalAdvance(QStringLiteral("ペン８X")) + fm.horizontalAdvance(QStringLiteral("XXX")) +
                             fm.horizontalAdvance(QStringLiteral("X"));
        EXPECT_GE(item.width(), textLeft + fm.horizontalAdvance(CkPenComboBox::WidthText(widths[7])));
    }
    // Widths across scales: shown "%2.15g", and the items as wide as the longest.
    const struct {
        double width;
        const char* text;
    } scales[] = {{0, " 0"}, {1e-7, "1e-07"}, {1e-3, "0.001"}, {0.35, "0.35"}, {12.5, "12.5"}, {1e7, "10000000"},
                  {1.0 / 3, "0.333333333333333"}};
    const QFontMetrics gui(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    for (const auto& c : scales) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(CkPenComboBox::WidthText(c.width), c.text);
        double one[8] = {c.width, c.width, c.width, c.width, c.width, c.width, c.width, c.width};
        EXPECT_EQ(CkPenComboBox::EntrySize(one).width(),
                  gui.horizontalAdvance(QStringLiteral("ペン８XXXXX") + c.text) + 2);
    }
    // Null arguments leave the pens as they are.
    b->SetPenInf(nullptr, nullptr);
    EXPECT_EQ(menu->m_widths[7], widths[7]);
    std::vector<COLORREF> boxes;
    whenShown<CorMenuPenList>([&](CorMenuPenList* m) {
        const QImage img = m->grab().toImage();
        img.save(artifactPath("flat_family_pen_menu.png"));
        const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        for (QAction* a : m->actions()) {
            const QRect r = m->actionGeometry(a);
            // The box starts a "ペン８X" right of the content's left edge + 1 (content: 1 in).
            const int x = r.left() + 1 + 1 + fm.horizontalAdvance(QStringLiteral("ペン８X")) + 3;
            boxes.push_back(at(img, x, r.center().y()));
        }
        const QPoint p = m->actionGeometry(m->actions()[5]).center();
        QTest::mouseMove(m, p);
        QTest::mouseClick(m, Qt::LeftButton, {}, p);
    });
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(boxes.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(boxes[size_t(i)], colours[i].Rgb(0)) << i;
    EXPECT_EQ(b->GetCaption(), "ペン６");
}

QImage* newPicture(int w, int h, QRgb colour) {
    auto* img = new QImage(w, h, QImage::Format_RGB32);
    img->fill(colour);
    img->setPixel(0, 0, qRgb(255, 0, 255)); // the transparent colour
    return img;
}

TEST_F(Family, PictureListOpensFromTheWholeButtonAndShowsTheChosenPicture) {
    CorBtnBmpList::ResetFaceSize();
    std::unique_ptr<CorBtnBmpList> b(make<CorBtnBmpList>(780, 40, 24));
    EXPECT_FALSE(b->GetStateWord() & ORBS_DROPPART);
    // Nothing for no pictures.
    b->SetBitmap(0, static_cast<QImage**>(nullptr));
    b->SetBitmap(2, static_cast<QImage**>(nullptr));
    EXPECT_EQ(b->GetMenu()->actions().size(), 0);

    QImage* pics[3] = {newPicture(16, 16, qRgb(200, 0, 0)), nullptr, newPicture(16, 16, qRgb(0, 0, 200))};
    const QString texts[3] = {"赤", "", "青"};
    b->SetBitmap(3, pics, texts);
    EXPECT_EQ(b->GetItemCount(), 3);
    std::vector<int> ids;
    for (QAction* a : b->GetMenu()->actions()) ids.push_back(tvui::GetDlgCtrlID(a));
    EXPECT_EQ(ids, (std::vector<int>{50, 51, 52}));
    EXPECT_EQ(b->GetBmpMenu()->Bitmap(0), pics[0]) << "the menu owns the pictures";
    EXPECT_EQ(b->GetBmpMenu()->Bitmap(1), nullptr);

    // Selection 0: the red picture on the face, remembered at 16 x 16.
    QImage face = b->Render();
    EXPECT_EQ(at(face, 20, 12), RGB(200, 0, 0));
    EXPECT_EQ(CorBtnBmpList::FaceSize(), QSize(16, 16));
    // A click anywhere opens the menu; the third item is chosen.
    choose<CorMenuBmpList>(b.get(), 2, "flat_family_bmp_menu.png", 5);
    EXPECT_EQ(b->GetCurSel(), 2);
    face = b->Render();
    EXPECT_EQ(at(face, 20, 12), RGB(0, 0, 200));
    face.save(artifactPath("flat_family_bmp_face.png"));
    EXPECT_EQ(notes(), 1u);
    // The null picture: no face.
    tvui::SendMessage(b.get(), CB_SETCURSEL, 1);
    face = b->Render();
    EXPECT_NE(at(face, 20, 12), RGB(200, 0, 0));
    EXPECT_NE(at(face, 20, 12), RGB(0, 0, 200));
    // Pictures by resource id: id 0 and an unknown id give none.
    const UINT resIds[3] = {26148, 0, 1};
    b->SetBitmap(3, resIds);
    EXPECT_NE(b->GetBmpMenu()->Bitmap(0), nullptr);
    EXPECT_EQ(b->GetBmpMenu()->Bitmap(1), nullptr);
    EXPECT_EQ(b->GetBmpMenu()->Bitmap(2), nullptr);
}

TEST_F(Family, PictureItemsAreMeasuredFromTheFirstPicture) {
    const QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const int th = fm.height();
    const struct {
        int w, h;
        bool text;
        QSize expected;
    } cases[] = {
        {16, 40, false, QSize(0 + 17, 17)},                      // higher than the text, square-ish
        {60, 40, false, QSize(15 * 60 / 40 + 2, 17)},            // higher than the text, wide
        {8, 8, true, QSize(th + fm.horizontalAdvance("文字列") + 2 + 2, th + 2)},
        {30, 6, true, QSize(fm.horizontalAdvance("文字列") + 2 + 15 * 30 / 6 + 2, th + 2)},
        {4, 1, false, QSize(15 * 4 / 1 + 2, th + 2)},           // near degenerate: one pixel high
        {3, 1, false, QSize(th + 2, th + 2)},                   // height = width - 2 counts as square
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CorMenuBmpList menu;
        menu.Append(nullptr, c.text ? QStringLiteral("文字列") : QString());
        auto first = std::unique_ptr<QImage>(newPicture(c.w, c.h, qRgb(0, 120, 0)));
        menu.Append(std::move(first), QString());
        menu.Append(std::unique_ptr<QImage>(newPicture(90, 90, qRgb(0, 0, 0))), QString());
        const QSize size = menu.MeasureItem(menu.actions()[1]);
        EXPECT_EQ(size, c.expected);
        EXPECT_EQ(menu.BitmapWidth(), c.w);
        EXPECT_EQ(menu.BitmapHeight(), c.h);
        EXPECT_EQ(menu.MeasureItem(menu.actions()[2]), size) << "one size for all items";
    }
    // No picture at all: the text alone.
    CorMenuBmpList empty;
    empty.Append(nullptr, QString());
    EXPECT_EQ(empty.MeasureItem(empty.actions()[0]), QSize(th + 2, th + 2));
}

} // namespace
