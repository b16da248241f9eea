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

#include <array>
#include <cstdint>
#include <cstring>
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

// X event numbers shared by core events and those of the input extension.
enum class XPointer : std::uint8_t { Press = 4, Release = 5, Motion = 6, Enter = 7, Leave = 8 };

// Feeds one event of an X server to the native filters, reporting the pointer at a root point:
// a core one (coordinates at byte 20), or one of the input extension (a generic event, 35, with
// its own type at byte 8 and 16.16 coordinates at byte 36, as libxcb hands it on).
inline void feedX(std::uint8_t kind, bool extension, QPoint at = QCursor::pos()) {
    std::array<std::uint8_t, 64> ev{};
    if (extension) {
        ev[0] = 35;
        ev[1] = 131;
        const std::uint16_t sub = kind;
        std::memcpy(ev.data() + 8, &sub, sizeof sub);
        const std::int32_t xy[2] = {std::int32_t(at.x() * 65536 + 0x8000), std::int32_t(at.y() * 65536)};
        std::memcpy(ev.data() + 36, xy, sizeof xy);
    } else {
        ev[0] = kind;
        const std::int16_t xy[2] = {std::int16_t(at.x()), std::int16_t(at.y())};
        std::memcpy(ev.data() + 20, xy, sizeof xy);
    }
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"),
                                                            ev.data(), &result);
}
inline void feedX(XPointer kind, bool extension = true, QPoint at = QCursor::pos()) {
    feedX(std::uint8_t(kind), extension, at);
}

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
