// The owner-drawn popup menu: what the copy keeps of the menu, the title band's colours and
// width, and real clicks on the shown copy (the chosen command, nothing for the title).

#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/or_menu.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

QAction* item(QMenu& m, const QString& text, int id) {
    QAction* a = m.addAction(text);
    tvui::SetDlgCtrlID(a, id);
    return a;
}

// A: 101, separator, an owner-drawn and a picture-only item, "Sub" (C 103), D 104 disabled and
// checked.
struct SourceMenu {
    QMenu menu, sub;
    SourceMenu() {
        item(menu, "項目A", 101);
        menu.addSeparator();
        auto* drawn = new QWidgetAction(&menu);
        drawn->setDefaultWidget(new QWidget);
        menu.addAction(drawn);
        QPixmap pic(8, 8);
        pic.fill(Qt::red);
        menu.addAction(QIcon(pic), QString());
        sub.setTitle("Sub");
        item(sub, "C", 103);
        menu.addMenu(&sub);
        QAction* d = item(menu, "D", 104);
        d->setCheckable(true);
        d->setChecked(true);
        d->setEnabled(false);
    }
};

class OwnerWindow : public QWidget, public CKWnd {
public:
    OwnerWindow() : CKWnd(this) {}
    BOOL OnCommand(UINT id, UINT code, QWidget*) override {
        commands.push_back({id, code});
        return TRUE;
    }
    std::vector<std::pair<UINT, UINT>> commands;
};

struct ScopedPopupHandler {
    plat::PopupMenuHandler old;
    explicit ScopedPopupHandler(plat::PopupMenuHandler h) : old(plat::setPopupMenuHandler(std::move(h))) {}
    ~ScopedPopupHandler() { plat::setPopupMenuHandler(old); }
};

TEST(OwnerDrawnMenu, CopyKeepsSeparatorsAndLeavesOutPictureAndOwnerDrawnItems) {
    SourceMenu src;
    const int sourceCount = int(src.menu.actions().size());
    QStringList shape;
    QList<bool> enabled;
    UINT subId = 0;
    ScopedPopupHandler h([&](const plat::PopupMenuRequest& r) -> UINT {
        auto* m = dynamic_cast<CorMenu*>(r.menu);
        if (!m) return 0;
        for (QAction* a : m->actions()) {
            shape << (a->isSeparator() ? QString("-") : a->text() + ":" + QString::number(tvui::GetDlgCtrlID(a)));
            enabled << a->isEnabled();
        }
        EXPECT_EQ(m->GetTitle(), "題");
        EXPECT_EQ(m->GetChildren().size(), 1u);
        if (!m->GetChildren().empty()) subId = UINT(tvui::GetDlgCtrlID(m->GetChildren()[0]->actions().value(0)));
        EXPECT_TRUE(m->actions().last()->isChecked());
        return 103;
    });
    EXPECT_EQ(kTrackPopupMenu(&src.menu, "題", RGB(0, 0, 128), TPM_RETURNCMD, 10, 10, nullptr, nullptr), 103u);
    EXPECT_EQ(shape, QStringList({"題:0", "項目A:101", "-", "Sub:0", "D:104"}));
    EXPECT_EQ(enabled, QList<bool>({false, true, true, true, false}));
    EXPECT_EQ(subId, 103u);
    EXPECT_EQ(int(src.menu.actions().size()), sourceCount); // the source is not changed
    EXPECT_EQ(kTrackPopupMenu(nullptr, "題", 0, TPM_RETURNCMD, 0, 0, nullptr, nullptr), 0u);
    TPMPARAMS params;
    EXPECT_EQ(kTrackPopupMenuEx(&src.menu, "題", 0, TPM_RETURNCMD, 0, 0, nullptr, &params), 103u);
}

// The pixel of the band farthest from its colour: the title text's colour.
COLORREF titleInk(const QImage& img, int bandHeight, COLORREF band) {
    const QColor b = tvui::toQColor(band);
    int best = -1;
    COLORREF ink = band;
    for (int y = 3; y < bandHeight - 3; ++y)
        for (int x = 5; x < img.width() - 4; ++x) {
            const QColor c(img.pixel(x, y));
            const int d = std::abs(c.red() - b.red()) + std::abs(c.green() - b.green()) + std::abs(c.blue() - b.blue());
            if (d > best) {
                best = d;
                ink = tvui::toColorRef(c);
            }
        }
    return ink;
}

TEST(OwnerDrawnMenu, TitleBandTakesTheColourAndContrastingText) {
    SourceMenu src;
    struct Case {
        COLORREF colour;
        bool whiteText;
    } cases[] = {{RGB(0, 0, 128), true}, {RGB(255, 255, 0), false}, {RGB(127, 127, 129), true},
                 {RGB(128, 128, 128), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        CorMenu m;
        ASSERT_TRUE(m.CreateCopy(&src.menu, "タイトル", c.colour));
        m.InsertTitle();
        m.adjustSize();
        const QImage img = m.grab().toImage();
        const QRect title = m.actionGeometry(m.actions().first());
        EXPECT_EQ(tvui::toColorRef(QColor(img.pixel(img.width() - 6, title.height() / 2))), c.colour);
        const QColor ink = tvui::toQColor(titleInk(img, title.height(), c.colour));
        if (c.whiteText)
            EXPECT_GT(qGray(ink.rgb()), 200);
        else
            EXPECT_LT(qGray(ink.rgb()), 60);
        if (c.colour == RGB(0, 0, 128)) img.save(tvtest::artifactPath("or_menu_title_dark.png"));
    }
}

TEST(OwnerDrawnMenu, LongTitleWidensEveryItem) {
    SourceMenu src;
    int widths[2] = {0, 0};
    const QString titles[2] = {"T", QString(40, QChar(u'題'))};
    for (int i = 0; i < 2; ++i) {
        CorMenu m;
        ASSERT_TRUE(m.CreateCopy(&src.menu, titles[i], RGB(200, 0, 0)));
        m.InsertTitle();
        m.adjustSize();
        widths[i] = m.width();
        const QAction* a = m.actions()[1];
        EXPECT_EQ(m.MeasureItem(a).width(), m.MeasureItem(m.actions().last()).width());
        EXPECT_EQ(m.MeasureItem(m.actions().first()).height(), m.MeasureItem(a).height() + 4);
    }
    EXPECT_GT(widths[1], widths[0] + 200);
}

void whenMenuShown(std::function<void(CorMenu*)> act) { tvtest::whenShown<CorMenu>(std::move(act)); }

TEST(OwnerDrawnMenu, RealClicksChooseACommandAndTheTitleChoosesNothing) {
    SourceMenu src;
    OwnerWindow owner;
    owner.show();
    // A click on the title leaves the menu open; then item A is chosen.
    whenMenuShown([](CorMenu* m) {
        m->grab().save(tvtest::artifactPath("or_menu_shown.png"));
        const QRect title = m->actionGeometry(m->actions()[0]);
        QTest::mouseClick(m, Qt::LeftButton, {}, title.center());
        EXPECT_TRUE(m->isVisible());
        const QRect a = m->actionGeometry(m->actions()[1]);
        QTest::mouseMove(m, a.center());
        QTest::mouseClick(m, Qt::LeftButton, {}, a.center());
    });
    EXPECT_EQ(kTrackPopupMenu(&src.menu, "メニュー", RGB(0, 90, 160), TPM_RETURNCMD, 50, 50, &owner, nullptr), 101u);
    EXPECT_TRUE(owner.commands.empty());

    // The title, then Escape: nothing.
    whenMenuShown([](CorMenu* m) {
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(m->actions()[0]).center());
        QTest::keyClick(m, Qt::Key_Escape);
    });
    EXPECT_EQ(kTrackPopupMenu(&src.menu, "メニュー", RGB(0, 90, 160), TPM_RETURNCMD, 50, 50, &owner, nullptr), 0u);

    // Without TPM_RETURNCMD the owner gets the command.
    whenMenuShown([](CorMenu* m) {
        const QRect a = m->actionGeometry(m->actions()[1]);
        QTest::mouseMove(m, a.center());
        QTest::mouseClick(m, Qt::LeftButton, {}, a.center());
    });
    EXPECT_NE(kTrackPopupMenu(&src.menu, "メニュー", RGB(0, 90, 160), 0, 50, 50, &owner, nullptr), 0u);
    ASSERT_EQ(owner.commands.size(), 1u);
    EXPECT_EQ(owner.commands[0].first, 101u);
}

} // namespace

namespace {

// Placements of a 100 x 50 menu on a 1000 x 800 screen: aligned at the point, kept on the
// screen, and moved off the exclusion rectangle to the side that has room.
TEST(OwnerDrawnMenu, PlacementAvoidsTheExclusionRectangle) {
    const QRect screen(0, 0, 1000, 800);
    const QSize size(100, 50);
    const CRect around(180, 180, 220, 220), wide(0, 300, 1000, 340), nearRight(850, 100, 990, 200);
    const struct {
        QPoint at;
        UINT flags;
        const CRect* exclude;
        QPoint want;
    } rows[] = {
        {{200, 200}, 0, nullptr, {200, 200}},
        {{200, 200}, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, nullptr, {100, 150}},
        {{200, 200}, TPM_CENTERALIGN | TPM_VCENTERALIGN, nullptr, {150, 175}},
        {{950, 780}, 0, nullptr, {900, 750}},
        {{-20, -5}, 0, nullptr, {0, 0}},
        {{200, 200}, 0, &around, {220, 200}},
        {{200, 200}, TPM_VERTICAL, &around, {200, 220}},
        {{200, 200}, TPM_RIGHTALIGN, &around, {220, 200}},
        {{900, 150}, 0, &nearRight, {750, 150}},
        {{500, 320}, 0, &wide, {500, 340}},
        {{500, 780}, TPM_BOTTOMALIGN, &around, {500, 730}},
        {{500, 790}, 0, &wide, {500, 750}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.at.x() << "," << r.at.y() << " flags " << r.flags);
        const QPoint p = kPlacePopupMenu(size, r.at, r.flags, r.exclude, screen);
        EXPECT_EQ(p, r.want);
        if (r.exclude) {
            const QRect menu(p, size);
            const QRect ex(r.exclude->left, r.exclude->top, r.exclude->right - r.exclude->left,
                           r.exclude->bottom - r.exclude->top);
            EXPECT_FALSE(menu.intersects(ex));
        }
    }
    // A screen with no room on any side: the aligned place.
    const CRect all(0, 0, 1000, 800);
    EXPECT_EQ(kPlacePopupMenu(size, {300, 300}, 0, &all, screen), QPoint(300, 300));
}

// The tracked menu opens off the rectangle that kTrackPopupMenuEx is given.
TEST(OwnerDrawnMenu, TrackedMenuOpensOffTheExclusionRectangle) {
    SourceMenu src;
    QPoint shownAt(-1, -1);
    QSize shownSize;
    ScopedPopupHandler h([&](const plat::PopupMenuRequest& r) -> UINT {
        shownAt = r.screenPos;
        if (auto* m = dynamic_cast<QMenu*>(r.menu)) shownSize = m->sizeHint();
        return 0;
    });
    TPMPARAMS params;
    params.rcExclude = RECT{40, 40, 120, 70};
    kTrackPopupMenuEx(&src.menu, "題", 0, TPM_RETURNCMD, 50, 50, nullptr, &params);
    ASSERT_TRUE(shownSize.isValid());
    EXPECT_FALSE(QRect(shownAt, shownSize).intersects(QRect(40, 40, 80, 30)))
        << shownAt.x() << "," << shownAt.y() << " " << shownSize.width() << "x" << shownSize.height();
    params.rcExclude = RECT{0, 0, 0, 0};
    kTrackPopupMenuEx(&src.menu, "題", 0, TPM_RETURNCMD, 50, 50, nullptr, &params);
    EXPECT_EQ(shownAt, QPoint(50, 50)) << "an empty rectangle excludes nothing";
}

} // namespace
