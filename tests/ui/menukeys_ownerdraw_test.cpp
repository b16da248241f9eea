// The owner-drawn popup copy: what the tracked copy holds (texts, ids, separators as id 0,
// nested copies), its measuring and drawing, the text look-up by position and by command,
// and that nothing of the copy stays after tracking.

#include "tests/ui/menukeys_support.h"

#include "platform/dialogs.h"
#include "ui/frame/menu_owner_draw.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPointer>

namespace {

QAction* addCommand(QMenu* menu, const QString& text, int id) {
    QAction* a = menu->addAction(text);
    tvui::SetDlgCtrlID(a, id);
    return a;
}

class MenuKeysOwnerDraw : public ::testing::Test {
protected:
    void SetUp() override {
        addCommand(&m_source, QStringLiteral("選択"), 1011);
        m_source.addSeparator();
        addCommand(&m_source, QStringLiteral("とても長いコマンドの名前"), 1012)->setEnabled(false);
        QMenu* sub = m_source.addMenu(QStringLiteral("仮想線"));
        addCommand(sub, QStringLiteral("水平"), 1072);
    }
    ~MenuKeysOwnerDraw() override { plat::setPopupMenuHandler(m_previous); }

    // Tracks the source through the menu and runs check on the copy while it is open.
    UINT track(CqnMenu& menu, UINT answer, const std::function<void(CqnMenu*)>& check) {
        m_previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
            auto* copy = dynamic_cast<CqnMenu*>(r.menu);
            EXPECT_NE(r.menu, &m_source);
            EXPECT_NE(r.menu, &menu);
            EXPECT_NE(copy, nullptr);
            if (copy) {
                EXPECT_EQ(copy->GetType(), menu.GetType());
                check(copy);
                m_copy = copy;
            }
            return answer;
        });
        return menu.CreateTrackPopup(&m_source, TPM_RETURNCMD, 10, 20, nullptr);
    }

    QMenu m_source;
    plat::PopupMenuHandler m_previous;
    QPointer<QMenu> m_copy;
};

TEST_F(MenuKeysOwnerDraw, CopyTrackedAndEmptied) {
    for (int type : {1, 2, 7}) {
        CqnMenu menu;
        menu.SetType(type);
        bool seen = false;
        const UINT chosen = track(menu, 1072, [&](CqnMenu* copy) {
            seen = true;
            EXPECT_TRUE(copy->IsOwnerDrawn());
            const QList<QAction*> items = copy->actions();
            ASSERT_EQ(items.size(), 4);
            EXPECT_EQ(tvui::GetDlgCtrlID(items[0]), 1011);
            EXPECT_FALSE(items[1]->isSeparator()); // drawn as lines, with id 0
            EXPECT_EQ(tvui::GetDlgCtrlID(items[1]), 0);
            EXPECT_FALSE(items[2]->isEnabled());
            auto* nested = dynamic_cast<CqnMenu*>(items[3]->menu());
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(nested->GetType(), 0);
            EXPECT_TRUE(nested->IsOwnerDrawn());

            QString text;
            EXPECT_EQ(copy->GetMenuStringW(2, text, MF_BYPOSITION), 12);
            EXPECT_EQ(text, QStringLiteral("とても長いコマンドの名前"));
            EXPECT_EQ(copy->GetMenuStringW(4, text, MF_BYPOSITION), 0); // position = item count
            EXPECT_TRUE(text.isEmpty());
            EXPECT_EQ(copy->GetMenuStringW(1011, text, 0), 2);
            EXPECT_EQ(copy->GetMenuStringW(9999, text, 0), 0);
            char16_t buffer[5];
            EXPECT_EQ(copy->GetMenuStringW(2, buffer, 5, MF_BYPOSITION), 4);
            EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("とても長"));

            // Every item is as wide as the widest text; a separator is half as high.
            const QSize a = copy->MeasureItem(items[0]);
            const QSize s = copy->MeasureItem(items[1]);
            const QSize l = copy->MeasureItem(items[2]);
            EXPECT_EQ(a.width(), l.width());
            EXPECT_EQ(s.width(), l.width());
            EXPECT_LT(s.height(), a.height());
            EXPECT_EQ(s.height(), (a.height() - 4) / 2) << type;

            if (type == 1) {
                copy->adjustSize();
                const QImage image = copy->grab().toImage();
                EXPECT_FALSE(image.isNull());
                EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("menukeys_owner_drawn.png"))));
            }
        });
        EXPECT_TRUE(seen);
        EXPECT_EQ(chosen, 1072u);
        EXPECT_TRUE(m_copy.isNull()) << type; // dropped after tracking
        EXPECT_TRUE(menu.actions().isEmpty()) << type;
        EXPECT_FALSE(menu.IsOwnerDrawn());
        EXPECT_EQ(m_source.actions().size(), 4);
        QString text;
        EXPECT_EQ(menu.GetMenuStringW(0, text, MF_BYPOSITION), 0);
    }
}

TEST_F(MenuKeysOwnerDraw, PlainTypeTracksTheMenuItself) {
    CqnMenu menu;
    QObject* tracked = nullptr;
    m_previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest& r) {
        tracked = r.menu;
        return UINT(1011);
    });
    EXPECT_EQ(menu.CreateTrackPopup(&m_source, TPM_RETURNCMD, 0, 0, nullptr), 1011u);
    EXPECT_EQ(tracked, &m_source);
    EXPECT_EQ(menu.CreateTrackPopup(nullptr, TPM_RETURNCMD, 0, 0, nullptr), 0u);
}

} // namespace
