// A control's rectangle on the screen: what the window system's mapping of its top-left corner
// gives, for controls nested in plain widgets, under a widget with a native window of its own,
// inside a widget shown scaled in a graphics scene, and for windows their frame.

#include "ui/kit/kit_wnd.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QRect mappedRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// A chain of plain widgets under parent, each offset from its parent; the innermost returned.
QWidget* nest(QWidget* parent, int depth, QPoint step) {
    QWidget* w = parent;
    for (int i = 0; i < depth; ++i) {
        w = new QWidget(w);
        w->setGeometry(QRect(step * (i + 1), QSize(300 - 20 * i, 200 - 20 * i)));
    }
    return w;
}

TEST(KitWindowRect, ScreenRectIsTheMappedCorner) {
    QWidget top;
    top.setGeometry(140, 90, 420, 300);
    QWidget* plain = nest(&top, 4, QPoint(7, 5));
    QWidget* nativeParent = nest(&top, 2, QPoint(3, 11));
    nativeParent->setAttribute(Qt::WA_NativeWindow);
    QWidget* underNative = nest(nativeParent, 2, QPoint(2, 2));
    QWidget* negative = new QWidget(&top);
    negative->setGeometry(-15, -9, 40, 30);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));

    QGraphicsScene scene;
    QGraphicsView view(&scene);
    view.setGeometry(600, 120, 320, 260);
    auto* embedded = new QWidget;
    embedded->resize(200, 150);
    QWidget* inScene = nest(embedded, 2, QPoint(6, 4));
    QGraphicsProxyWidget* proxy = scene.addWidget(embedded);
    proxy->setPos(30, 20);
    proxy->setScale(1.5);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    for (QPoint to : {QPoint(140, 90), QPoint(0, 0), QPoint(333, 17)}) {
        top.move(to);
        QCoreApplication::processEvents();
        for (QWidget* w : {plain, plain->parentWidget(), nativeParent, underNative, negative, inScene, inScene->parentWidget()})
            EXPECT_EQ(tvui::GetWindowRect(w).toQRect(), mappedRect(w)) << w << " window at " << to.x() << ',' << to.y();
        for (QWidget* w : {&top, embedded}) EXPECT_EQ(tvui::GetWindowRect(w).toQRect(), w->frameGeometry());
    }
}

} // namespace
