// Typed coordinates through real input: the line command chosen on the real menu bar takes
// points typed into the status bar's coordinate entry (absolute, relative and polar forms), the
// entry's two fields follow the bar's layout, and its mode menu offers every mode.

#include "input_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/status_bar.h"
#include "cmd/ops/core/operate.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "ui/kit/or_edit.h"

#include <QStatusBar>

namespace {

using tvtest::InputTest;

class CoordEntryTest : public InputTest {
protected:
    CorEditXY* entry() const {
        auto* bar = dynamic_cast<CorStatusBar*>(frame()->statusBar());
        return bar ? dynamic_cast<CorEditXY*>(bar->ckGetItem(CorStatusBar::kIdEditXY)) : nullptr;
    }
    // Types "x,y" and Enter into the entry as a person does: a click into the X field, the
    // text, the comma that moves to the Y field; an X text with a mode letter in front ends
    // with Enter, which sets the mode and moves to the Y field.
    void typePoint(const QString& x, const QString& y) {
        CorEditXY* e = entry();
        QTest::mouseClick(e->GetEditX(), Qt::LeftButton, {}, e->GetEditX()->rect().center());
        spin();
        QTest::keyClicks(QApplication::focusWidget(), x);
        QTest::keyClick(QApplication::focusWidget(), x.front().isLetter() ? Qt::Key_Return : Qt::Key_Comma);
        spin();
        QTest::keyClicks(QApplication::focusWidget(), y);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        spin();
    }
};

TEST_F(CoordEntryTest, TypedPointsDrawALineAtExactCoordinates) {
    CorEditXY* e = entry();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->isVisible());
    // The fields fill the pane the bar gave the entry (not the size it had when it was made).
    const QRect x = e->GetEditX()->geometry(), y = e->GetEditY()->geometry();
    EXPECT_GE(x.left(), e->LabelWidth());
    EXPECT_GT(x.width(), 40);
    EXPECT_GT(y.width(), 40);
    EXPECT_EQ(y.right(), e->width() - 4);
    EXPECT_GT(x.height(), 8);
    EXPECT_LT(x.bottom(), e->height());

    // The mode menu of the label offers the four modes, enabled; a resize lays the fields out
    // again.
    QStringList shown;
    QTimer::singleShot(50, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) shown << (a->isEnabled() ? a->text() : QStringLiteral("(off)"));
        menu->close();
    });
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(3, e->height() / 2));
    spin();
    EXPECT_EQ(shown, (QStringList{CorEditXY::ModeMenuText(0), CorEditXY::ModeMenuText(1), CorEditXY::ModeMenuText(2),
                                  CorEditXY::ModeMenuText(3)}));
    e->resize(e->width() + 40, e->height());
    EXPECT_EQ(e->GetEditY()->geometry().right(), e->width() - 4);
    frame()->statusBar()->resize(frame()->statusBar()->size() + QSize(1, 0));
    spin();

    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(clickMenu(ID_LINE));
    ASSERT_NE(doc->ckGetOperate(), nullptr);
    ASSERT_EQ(doc->ckGetOperate()->ckGetCmdID(), int(ID_LINE));
    CZlEntGrp* grp = doc->thisEntGrp();
    const int before = grp->ckGetEntCn();

    struct Step {
        QString x, y;
    };
    // Absolute, then relative to the last point ("D" in front of X and Enter); polar from the
    // last point ("P": length, angle), then absolute again ("A").
    const Step steps[] = {{QStringLiteral("100"), QStringLiteral("50")},
                          {QStringLiteral("D30"), QStringLiteral("40")},
                          {QStringLiteral("P50"), QStringLiteral("90")},
                          {QStringLiteral("A-20.5"), QStringLiteral("0")}};
    for (const Step& s : steps) typePoint(s.x, s.y);
    ASSERT_EQ(grp->ckGetEntCn(), before + 2);
    struct Want {
        double x0, y0, x1, y1;
    } const want[] = {{100, 50, 130, 90}, {130, 140, -20.5, 0}};
    for (int i = 0; i < 2; ++i) {
        const auto* line = dynamic_cast<const CZlLine*>(grp->ckGetEntAt(before + i));
        ASSERT_NE(line, nullptr) << i;
        EXPECT_NEAR(line->vs().x, want[i].x0, 1e-9) << i;
        EXPECT_NEAR(line->vs().y, want[i].y0, 1e-9) << i;
        EXPECT_NEAR(line->ve().x, want[i].x1, 1e-9) << i;
        EXPECT_NEAR(line->ve().y, want[i].y1, 1e-9) << i;
    }
    // The entry is empty again and keeps the focus for the next point; the mode is absolute.
    EXPECT_EQ(e->GetEditX()->text(), QString());
    EXPECT_EQ(e->GetMode(), 0);
    tvtest::keepPicture(frame(), QStringLiteral("input_coord_entry.png"));
}

} // namespace
