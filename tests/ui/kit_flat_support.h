#pragma once
// A small host bar for the flat-control tests, and pixel and idle helpers.

#include "ui/kit/or_btn2part.h"
#include "ui/kit/sys_color.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace tvtest {

constexpr COLORREF kBar = RGB(20, 150, 60);

// A small bar of our own: paints its background in one colour and records notifications.
class HostBar : public QWidget, public CKWnd, public CorBarBackground {
public:
    HostBar() : CKWnd(this) { resize(320, 80); }
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override {
        seen.push_back({id, code, control});
        return TRUE;
    }
    void FillBarBackground(QPainter* dc, const QRect& r) override { dc->fillRect(r, tvui::toQColor(kBar)); }
    struct Note {
        UINT id, code;
        QWidget* control;
    };
    std::vector<Note> seen;
};

inline COLORREF at(const QImage& img, int x, int y) { return tvui::toColorRef(QColor(img.pixel(x, y))); }

inline void idle() { emit QAbstractEventDispatcher::instance()->aboutToBlock(); }
inline void cursorAway() { QCursor::setPos(-3000, -3000); }

// Runs act on the popup menu of type M once it is shown (the menu then runs its own loop).
template <class M = QMenu>
void whenShown(std::function<void(M*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* m = dynamic_cast<M*>(QApplication::activePopupWidget()); m && m->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(m);
        }
    });
    timer->start();
}

} // namespace tvtest
